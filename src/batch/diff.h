// The diff command: what changed between two versions of a tree, two folders or two revisions
// of the git repository the working folder lies in, file by file and line by line, in blank,
// comment and program lines, by the same counting as a tree run.
#pragma once

#include "batch/options.h"
#include "model/types.h"

#include <string>
#include <vector>

enum DiffStatus { DS_SAME, DS_MODIFIED, DS_ADDED, DS_REMOVED, DS_RENAMED };

// Lines of one category (LC_*): those in both versions, in a run of changed lines that has
// lines of this category on both sides (modified, as many as the smaller side), and the rest
// of the changed lines, added to the new version or removed from the old.
struct LineDelta {
    long lSame = 0;
    long lModified = 0;
    long lAdded = 0;
    long lRemoved = 0;
};

struct FunctionDelta {
    std::string szHeading; // the Functions list's title row, in the version that has it
    DiffStatus status;
    LineDelta lines[3]; // by LineCategory
};

struct DiffResult {
    std::string szPath;    // below the versions' roots; the new path of a renamed file
    std::string szOldPath; // of a renamed file
    DiffStatus status = DS_SAME;
    short nLanguage = 0;
    LineDelta lines[3];                   // by LineCategory
    std::string szError;                  // why it could not be compared; empty when it was
    std::vector<FunctionDelta> functions; // with --functions
    bool bSkipped = false; // a version is not text: passed by, as a walk passes it by
    bool bFolded = false;  // the old name of a renamed file, told under the new one
};

// Compares the versions szFrom and szTo and writes the output the options ask for (table, CSV
// or JSON); the exit status: 0, 1 when a file could not be compared or the output written, 2
// when the versions are neither two folders nor two revisions.
int fnRunDiff(const TreeOptions &opts, const std::string &szFrom, const std::string &szTo);

struct LineHunk;
// A file's lines lFirst to lLast, 1-based; none when lFirst > lLast.
struct LineRange {
    long lFirst, lLast;
};
// The deltas of the lines of oldRange and newRange between two versions of a file, from their
// lines' categories (LC_*) and the runs of changed lines between them, into aDeltas (added to).
void fnCountLineDeltas(const std::vector<char> &oldCategories,
                       const std::vector<char> &newCategories, const std::vector<LineHunk> &hunks,
                       LineRange oldRange, LineRange newRange, LineDelta aDeltas[3]);

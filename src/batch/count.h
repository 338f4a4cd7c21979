// Counting one file of a tree with the model, as the report of that file loaded alone counts
// it. Each counting thread has a counter of its own, whose loaded file takes every file the
// thread counts in turn.
#pragma once

#include "batch/result.h"
#include "model/loadedfile.h"
#include "model/options.h"

#include <string>

struct CountJob {
    std::string szPath; // as found, relative to the directory the run started in
    short nLanguage;    // FL_*; 0 for the one the name gives
    bool bNamed;        // named on the command line: a file that is not text fails, where a
                        // walk leaves it out
    std::string szLoadPath = {}; // where its bytes are read from when not szPath (standard
                                 // input)
};

struct CountSettings {
    Settings settings;    // the options every file is counted with
    bool bApplyGra;       // apply the file's .GRA file when it has one
    bool bFunctions;      // count every function as well
    bool bYes;            // questions answered OK (else Cancel)
    bool bUnique = false; // the bytes of every file counted are hashed
    // The counter's file keeps the lines it counted, for the caller to read (a diff); else a
    // file is counted as it is read, where it can be.
    bool bKeepLines = false;
};

struct Counter {
    LoadedFile file;
    const CountSettings *pSettings = nullptr;
};

// Prepares the counter's file; false when memory is out.
bool fnStartCounter(Counter *pCounter, const CountSettings *pSettings);
void fnCountFile(Counter *pCounter, const CountJob &job, FileResult *pResult);

// The file as the batch command reads it: its full path and bare name, and the folder its .GRA
// file lies in. The folder's links are resolved, the file's own name is kept: a linked source's
// masks lie beside the link under the link's name, where the desktop program saves them, since
// the name is the one the user works with and the target's folder may not be the user's to
// write.
struct FilePlace {
    std::string szPath;
    std::string szName;
    std::string szDir; // "/" for a file at the root; as given for a file that cannot be reached
    bool bResolved;    // the folder was resolved: szPath is absolute, szDir real
};
FilePlace fnFilePlace(const std::string &szFile);
// Whether the two files hold the same bytes.
bool fnSameBytes(const std::string &szPathA, const std::string &szPathB);

// The texts the batch command tells of a file's diagnostics, in order: a question with the
// answer it was given. A file that could not be opened says why.
std::string fnDiagnosticText(const Diagnostic &d);

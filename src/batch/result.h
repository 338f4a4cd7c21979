// What counting one file of a tree gives: its counts, its functions' counts, or why it failed.
#pragma once

#include "model/report.h"

#include <string>
#include <vector>

struct FunctionCount {
    std::string szHeading; // the Functions window's title row (two rows joined by "\n")
    LONG lFirst;           // 1-based first and last line a click on it masks
    LONG lLast;
    LineCounts counts; // of those lines
};

struct FileResult {
    std::string szPath;                   // as found
    short nLanguage = 0;                  // the language it was counted as (FL_*)
    bool bSkipped = false;                // not text, found by a walk: neither told nor counted
    LineCounts counts{};                  // the whole file
    std::string szError;                  // why it was not counted; empty when it was
    std::vector<std::string> notes;       // messages of a file counted all the same
    std::vector<FunctionCount> functions; // with --functions
    unsigned long long nHash = 0;         // with --unique: of the file's bytes
    long long llSize = -1;                // with --unique: the bytes' number; -1 unread
    std::string szDuplicateOf;            // with --unique: the first file of the same bytes
};

inline LONG fnCountsAll(const LineCounts &c, int nMasked) {
    return c.lBlank[nMasked] + c.lComment[nMasked] + c.lProgram[nMasked];
}

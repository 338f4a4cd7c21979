// Counting one file of a tree with the model, as the report of that file loaded alone counts
// it. Runs in a counting process; it owns the model's one loaded file.
#pragma once

#include "batch/result.h"

#include <string>

struct CountJob {
    std::string szPath; // as found, relative to the directory the run started in
    short nStyle;       // 0 for the one the name gives
};

struct CountSettings {
    bool bApplyGra;  // apply the file's .GRA file when it has one
    bool bFunctions; // count every function as well
};

// Prepares the model and the message capture of this process; false when memory is out.
bool fnStartCounting();
void fnCountFile(const CountJob &job, const CountSettings &settings, FileResult *pResult);

// The file's directory becomes the current one, as file selection makes it, so that its .GRA
// file lies beside it. Returns the full path and the bare name.
bool fnEnterFileDirectory(const std::string &szFile, std::string *pszPath, std::string *pszName);

// What a tree run is asked to do: the paths, which files count and how, and the output's form.
#pragma once

#include "model/filetype.h"
#include "model/options.h"

#include <string>
#include <vector>

// An extension and the language its files count as: "inc" and FL_FORTRAN77 for
// --ext inc=fortran.
struct ExtStyle {
    std::string szExt; // lower case, without the dot
    short nLanguage;   // FL_C, FL_CPP, FL_FORTRAN77, FL_FORTRAN90 or FL_NONE
};

enum TreeFormat { TF_TABLE, TF_JSON, TF_CSV, TF_MARKDOWN };

// The order of the rows: by path, or by a count, the largest first (ties by path).
enum TreeSort { TS_PATH, TS_BLANK, TS_COMMENT, TS_PROGRAM, TS_ALL };

struct TreeOptions {
    std::vector<std::string> paths;       // as given; a folder is walked, a file counted
    std::vector<ExtStyle> exts;           // --ext, in the order given; a later one wins
    std::vector<std::string> excludes;    // --exclude globs
    std::vector<std::string> excludeDirs; // --exclude-dir: folders' names or globs
    std::vector<std::string> listed;      // the paths the list names, once read
    std::string szFilesFrom;              // --files-from: the list of paths ("-" standard input)
    bool bNulList = false;                // -0: the list's paths end with a zero byte, not a line
    std::string szStdinName;              // --stdin-name: the name "-" is counted under
    std::string szStdinPath;              // where the bytes read from "-" are kept, once read
    bool bNoIgnore = false;               // --no-ignore: .gitignore files are not read
    short nLanguage = 0;                  // --style for every file (FL_*); 0 for the name's
    int nJobs = 0;                        // counting threads; 0 for one a processor
    TreeFormat format = TF_TABLE;
    bool bFunctions = false; // --functions: every function's counts (JSON only)
    bool bSummary = false;   // --summary: the totals alone
    int nByFolder = -1;      // --by-folder: totals per folder, this many deep (0: each file's
                             // own folder); -1 for the files
    short nSort = TS_PATH;   // --sort
    bool bUnique = false;    // --unique: files of the same bytes counted once
    bool bApplyGra = false;  // --apply-gra: each file's .GRA file, when it has one
    bool bYes = false;       // --yes: the .GRA files' questions answered OK
    Settings settings;       // what every file is counted with
};

// "c", "fortran", "none" to FL_C, FL_FORTRAN77, FL_NONE, and "c++", "fortran90" to FL_CPP,
// FL_FORTRAN90; 0 for anything else.
short fnLanguageFromName(const std::string &szName);
// "path", "blank", "comment", "program", "all" to TS_*; -1 for anything else.
short fnSortFromName(const std::string &szName);
// The languages only the modern rules count: C++ as such and free-form FORTRAN.
inline bool fnIsModernLanguage(short nLanguage) {
    return nLanguage == FL_CPP || nLanguage == FL_FORTRAN90;
}
// "inc=fortran" (a leading "." allowed) into *pExt; false when it is not of that form.
bool fnParseExtOption(const std::string &szValue, ExtStyle *pExt);
// The language --ext gives a file of this bare name (the last --ext that names its extension);
// 0 when none does.
short fnExtOptionLanguage(const TreeOptions &opts, const std::string &szName);
// The language a walk counts a file of this bare name as: --ext first (the last that names the
// extension), then the sources' extensions of the rules the run counts by (the modern rules
// take headers too); 0 when the walk passes it by.
short fnWalkLanguage(const TreeOptions &opts, const std::string &szName);

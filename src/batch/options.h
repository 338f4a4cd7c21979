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

enum TreeFormat { TF_TABLE, TF_JSON, TF_CSV };

struct TreeOptions {
    std::vector<std::string> paths;    // as given; a folder is walked, a file counted
    std::vector<ExtStyle> exts;        // --ext, in the order given; a later one wins
    std::vector<std::string> excludes; // --exclude globs
    bool bNoIgnore = false;            // --no-ignore: .gitignore files are not read
    short nLanguage = 0;               // --style for every file (FL_*); 0 for the name's
    int nJobs = 0;                     // counting threads; 0 for one a processor
    TreeFormat format = TF_TABLE;
    bool bFunctions = false; // --functions: every function's counts (JSON only)
    bool bApplyGra = false;  // --apply-gra: each file's .GRA file, when it has one
    bool bYes = false;       // --yes: the .GRA files' questions answered OK
    Settings settings;       // what every file is counted with
};

// "c", "fortran", "none" to FL_C, FL_FORTRAN77, FL_NONE, and "c++", "fortran90" to FL_CPP,
// FL_FORTRAN90; 0 for anything else.
short fnLanguageFromName(const std::string &szName);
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

// What a tree run is asked to do: the paths, which files count and how, and the output's form.
#pragma once

#include "model/options.h"

#include <string>
#include <vector>

// An extension and the style its files count with: "inc" and FS_FORTRAN for --ext inc=fortran.
struct ExtStyle {
    std::string szExt; // lower case, without the dot
    short nStyle;      // FS_C, FS_FORTRAN or FS_NONE
};

enum TreeFormat { TF_TABLE, TF_JSON, TF_CSV };

struct TreeOptions {
    std::vector<std::string> paths;    // as given; a folder is walked, a file counted
    std::vector<ExtStyle> exts;        // --ext, in the order given; a later one wins
    std::vector<std::string> excludes; // --exclude globs
    bool bNoIgnore = false;            // --no-ignore: .gitignore files are not read
    short nStyle = 0;                  // --style for every file; 0 for the extension's
    int nJobs = 0;                     // counting threads; 0 for one a processor
    TreeFormat format = TF_TABLE;
    bool bFunctions = false; // --functions: every function's counts (JSON only)
    bool bApplyGra = false;  // --apply-gra: each file's .GRA file, when it has one
    bool bYes = false;       // --yes: the .GRA files' questions answered OK
    Settings settings;       // what every file is counted with
};

// "c", "fortran", "none" to FS_C, FS_FORTRAN, FS_NONE; 0 for anything else.
short fnStyleFromName(const std::string &szName);
// "inc=fortran" (a leading "." allowed) into *pExt; false when it is not of that form.
bool fnParseExtOption(const std::string &szValue, ExtStyle *pExt);
// The style --ext gives a file of this bare name (the last --ext that names its extension); 0
// when none does.
short fnExtOptionStyle(const TreeOptions &opts, const std::string &szName);
// The style a walk counts a file of this bare name with: --ext first (the last that names the
// extension), then the C/C++ and FORTRAN 77 extensions; 0 when the walk passes it by.
short fnWalkStyle(const TreeOptions &opts, const std::string &szName);
// The report's name of a style: "C", "FORTRAN 77", "None".
const char *fnStyleText(short nStyle);

#include "batch/options.h"

#include "model/options.h"

#include <cctype>

// The extensions whose files are C/C++ or FORTRAN 77 source, as the name of a file loaded alone
// tells its style by the letter after its dot. Headers (.h) load with style None, so a walk
// counts them only when --ext says how.
static const ExtStyle s_aSourceExts[] = {
    {"c", FS_C},   {"cc", FS_C},      {"cp", FS_C},        {"cpp", FS_C},       {"cxx", FS_C},
    {"c++", FS_C}, {"f", FS_FORTRAN}, {"for", FS_FORTRAN}, {"f77", FS_FORTRAN}, {"ftn", FS_FORTRAN},
};

short fnStyleFromName(const std::string &szName) {
    if (szName == "c")
        return FS_C;
    if (szName == "fortran")
        return FS_FORTRAN;
    if (szName == "none")
        return FS_NONE;
    return 0;
}

static std::string lowered(std::string sz) {
    for (char &c : sz)
        c = (char)std::tolower((unsigned char)c);
    return sz;
}

bool fnParseExtOption(const std::string &szValue, ExtStyle *pExt) {
    size_t nEquals = szValue.find('=');
    if (nEquals == std::string::npos)
        return false;
    std::string szExt = szValue.substr(0, nEquals);
    if (!szExt.empty() && szExt[0] == '.')
        szExt.erase(0, 1);
    short nStyle = fnStyleFromName(szValue.substr(nEquals + 1));
    if (szExt.empty() || szExt.find_first_of("./") != std::string::npos || !nStyle)
        return false;
    *pExt = ExtStyle{lowered(szExt), nStyle};
    return true;
}

// The extension after the last dot, lower case; "" when there is none.
static std::string extensionOf(const std::string &szName) {
    size_t nDot = szName.rfind('.');
    if (nDot == std::string::npos)
        return "";
    return lowered(szName.substr(nDot + 1));
}

short fnExtOptionStyle(const TreeOptions &opts, const std::string &szName) {
    std::string szExt = extensionOf(szName);
    for (auto it = opts.exts.rbegin(); !szExt.empty() && it != opts.exts.rend(); ++it)
        if (it->szExt == szExt)
            return it->nStyle;
    return 0;
}

short fnWalkStyle(const TreeOptions &opts, const std::string &szName) {
    if (short nStyle = fnExtOptionStyle(opts, szName))
        return nStyle;
    std::string szExt = extensionOf(szName);
    for (const ExtStyle &ext : s_aSourceExts)
        if (ext.szExt == szExt)
            return ext.nStyle;
    return 0;
}

const char *fnStyleText(short nStyle) {
    if (nStyle == FS_C)
        return "C";
    if (nStyle == FS_FORTRAN)
        return "FORTRAN 77";
    return "None";
}

#include "batch/options.h"

#include "model/options.h"

#include <cctype>

// The extensions a walk by the classic rules counts, as the name of a file loaded alone tells
// its style by the letter after its dot. Headers (.h) load with style None, so such a walk
// counts them only when --ext says how.
static const ExtStyle s_aClassicExts[] = {
    {"c", FL_C},           {"cc", FL_C},          {"cp", FL_C},        {"cpp", FL_C},
    {"cxx", FL_C},         {"c++", FL_C},         {"f", FL_FORTRAN77}, {"for", FL_FORTRAN77},
    {"f77", FL_FORTRAN77}, {"ftn", FL_FORTRAN77},
};

short fnLanguageFromName(const std::string &szName) {
    static const ExtStyle s_aNames[] = {{"c", FL_C},
                                        {"c++", FL_CPP},
                                        {"fortran", FL_FORTRAN77},
                                        {"fortran90", FL_FORTRAN90},
                                        {"none", FL_NONE}};
    for (const ExtStyle &name : s_aNames)
        if (name.szExt == szName)
            return name.nLanguage;
    return 0;
}

short fnSortFromName(const std::string &szName) {
    static const char *const s_aszSorts[] = {"path", "blank", "comment", "program", "all"};
    for (short n = 0; n < (short)(sizeof s_aszSorts / sizeof *s_aszSorts); n++)
        if (szName == s_aszSorts[n])
            return n;
    return -1;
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
    short nLanguage = fnLanguageFromName(szValue.substr(nEquals + 1));
    if (szExt.empty() || szExt.find_first_of("./") != std::string::npos || !nLanguage)
        return false;
    *pExt = ExtStyle{lowered(szExt), nLanguage};
    return true;
}

// The extension after the last dot, lower case; "" when there is none.
static std::string extensionOf(const std::string &szName) {
    size_t nDot = szName.rfind('.');
    if (nDot == std::string::npos)
        return "";
    return lowered(szName.substr(nDot + 1));
}

short fnExtOptionLanguage(const TreeOptions &opts, const std::string &szName) {
    std::string szExt = extensionOf(szName);
    for (auto it = opts.exts.rbegin(); !szExt.empty() && it != opts.exts.rend(); ++it)
        if (it->szExt == szExt)
            return it->nLanguage;
    return 0;
}

short fnWalkLanguage(const TreeOptions &opts, const std::string &szName) {
    if (short nLanguage = fnExtOptionLanguage(opts, szName))
        return nLanguage;
    if (opts.settings.nRules == RS_MODERN) {
        short nLanguage = fnExtensionLanguage(szName.c_str());
        return nLanguage == FL_NONE ? 0 : nLanguage;
    }
    std::string szExt = extensionOf(szName);
    for (const ExtStyle &ext : s_aClassicExts)
        if (ext.szExt == szExt)
            return ext.nLanguage;
    return 0;
}

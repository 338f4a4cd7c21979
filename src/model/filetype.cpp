/*
 * Turns a file name into a language and keeps that language in step with the style the file is
 * counted in. Two mappings carry this: language to style merges C with C++ and both FORTRANs, so
 * going back from a style yields only C, FORTRAN 77 or None. A loaded file stores both values, and
 * the style decides when they disagree.
 */
#include "model/filetype.h"

#include "model/loadedfile.h"
#include "model/loader.h"

#include <cctype>
#include <cstring>

short fnLanguageStyle(short nLanguage) {
    switch (nLanguage) {
    case FL_C:
    case FL_CPP:
        return FS_C;
    case FL_FORTRAN77:
    case FL_FORTRAN90:
        return FS_FORTRAN;
    default:
        return FS_NONE;
    }
}

short fnStyleLanguage(short nStyle) {
    if (nStyle == FS_C)
        return FL_C;
    if (nStyle == FS_FORTRAN)
        return FL_FORTRAN77;
    return FL_NONE;
}

const char *fnLanguageText(short nLanguage) {
    switch (nLanguage) {
    case FL_C:
        return "C";
    case FL_CPP:
        return "C++";
    case FL_FORTRAN77:
        return "FORTRAN 77";
    case FL_FORTRAN90:
        return "FORTRAN 90";
    default:
        return "None";
    }
}

namespace {

struct Extension {
    const char *szExt; // lower case
    short nLanguage;
};

// What C, C++ and FORTRAN programmers name their sources and headers. ".cp" is an old C++
// extension the tree runs always counted.
const Extension s_aExtensions[] = {
    {"c", FL_C},           {"h", FL_C},           {"cc", FL_CPP},        {"cpp", FL_CPP},
    {"cxx", FL_CPP},       {"c++", FL_CPP},       {"cp", FL_CPP},        {"hh", FL_CPP},
    {"hpp", FL_CPP},       {"hxx", FL_CPP},       {"h++", FL_CPP},       {"ipp", FL_CPP},
    {"tcc", FL_CPP},       {"f", FL_FORTRAN77},   {"for", FL_FORTRAN77}, {"ftn", FL_FORTRAN77},
    {"f77", FL_FORTRAN77}, {"f90", FL_FORTRAN90}, {"f95", FL_FORTRAN90}, {"f03", FL_FORTRAN90},
    {"f08", FL_FORTRAN90},
};

// Must be at least the length of the longest entry in the table above: a longer extension is
// turned away before the table is searched.
#define LONGEST_EXTENSION 3

} // namespace

short fnExtensionLanguage(const char *szName) {
    const char *pDot = std::strrchr(szName, '.');
    if (!pDot)
        return FL_NONE;
    const char *szExt = pDot + 1;
    // Unix compilers take a capital C for C++, as they take a small one for C.
    if (std::strcmp(szExt, "C") == 0)
        return FL_CPP;
    size_t nLen = std::strlen(szExt);
    // Keeps the copy below within szLower; a name ending in a dot has length 0 and stops here too.
    if (nLen == 0 || nLen > LONGEST_EXTENSION)
        return FL_NONE;
    char szLower[LONGEST_EXTENSION + 1];
    // Runs to nLen inclusive so that the closing zero is copied as well: "F90" becomes "f90" and
    // matches FL_FORTRAN90. The cast is needed because tolower is undefined for negative char
    // values.
    for (size_t k = 0; k <= nLen; k++)
        szLower[k] = (char)std::tolower((unsigned char)szExt[k]);
    for (const Extension &ext : s_aExtensions)
        if (std::strcmp(ext.szExt, szLower) == 0)
            return ext.nLanguage;
    return FL_NONE;
}

short fnNameLanguage(const char *szName, short nRules) {
    if (nRules == RS_MODERN)
        return fnExtensionLanguage(szName);
    // Any rules value but RS_MODERN lands here, where C++ and FORTRAN 90 cannot result.
    return fnStyleLanguage(fnFileStyle(szName));
}

short fnFileLanguage(const LoadedFile *pFile) {
    // A file set to FL_CPP whose style becomes FS_FORTRAN reports FL_FORTRAN77; nFileLanguage is
    // left alone, so a return to FS_C gives C++ again.
    if (fnLanguageStyle(pFile->nFileLanguage) == pFile->nFileStyle)
        return pFile->nFileLanguage;
    return fnStyleLanguage(pFile->nFileStyle);
}

void fnSetFileLanguage(LoadedFile *pFile, short nLanguage) {
    pFile->nFileLanguage = nLanguage;
    pFile->nFileStyle = fnLanguageStyle(nLanguage);
}

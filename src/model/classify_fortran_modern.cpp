// Fixed-form FORTRAN as today's compilers read it: the modern rules' classifier and unit finder.
//
// Beyond the classic rules:
//   C, c, * or ! in column 1, or ! after leading blanks   a comment line
//   columns 1-6 only blanks, tabs, VT, FF or CR             never a continuation
//   END, END SUBROUTINE, ENDFUNCTION F, END PROGRAM MAIN    each ends its unit; blanks in the
//                                                          statement mean nothing, and columns
//                                                          73 on are the sequence field
// The kind of each line is fnFortranKindModern.
#include "model/classify_fortran.h"

#include "model/classify.h"
#include "model/loadedfile.h"

#include <cstring>

namespace {

#define STATEMENT_FIELD_END 72

inline char upper(char c) {
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

// The statement words a unit may be ended with, blanks removed.
const char *const s_aszUnitWords[] = {"SUBROUTINE", "FUNCTION", "PROGRAM",
                                      "BLOCKDATA",  "MODULE",   "SUBMODULE"};

bool isName(const char *p) {
    if (!((*p >= 'A' && *p <= 'Z')))
        return false;
    for (; *p; p++)
        if (!((*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '_' || *p == '$'))
            return false;
    return true;
}

} // namespace

// END, or END followed by a unit's keyword and maybe its name, in columns 7-72 with the blanks
// squeezed out and any ! comment dropped.
bool fnIsFortranEndModern(const char *szText, size_t nLen) {
    size_t nFirst = 6;
    while (nFirst < nLen && fnIsWhite((unsigned char)szText[nFirst]))
        nFirst++;
    if (nFirst >= nLen || upper(szText[nFirst]) != 'E')
        return false;
    char szWords[STATEMENT_FIELD_END + 1];
    size_t n = 0;
    size_t nStop = nLen < STATEMENT_FIELD_END ? nLen : STATEMENT_FIELD_END;
    for (size_t k = nFirst; k < nStop && szText[k] != '!'; k++)
        if (!fnIsWhite((unsigned char)szText[k]))
            szWords[n++] = upper(szText[k]);
    szWords[n] = '\0';
    if (n < 3 || std::memcmp(szWords, "END", 3) != 0)
        return false;
    const char *pRest = szWords + 3;
    if (*pRest == '\0')
        return true;
    for (const char *szWord : s_aszUnitWords) {
        size_t nWord = std::strlen(szWord);
        if (std::strncmp(pRest, szWord, nWord) == 0)
            return pRest[nWord] == '\0' || isName(pRest + nWord);
    }
    return false;
}

void fnClassifyFortranModern(LoadedFile *pFile, bool bUnits) {
    FortranUnit unit = {false, {0, 0, 0}};
    fnFortranPass<fnFortranKindModern>(&pFile->lineStore, 0, pFile->lineStore.lLineCount,
                                       [&](LONG l, bool bEnd) {
                                           if (bUnits)
                                               fnFortranUnitLine(pFile, &unit, l, bEnd);
                                       });
}

// Fixed-form FORTRAN as today's compilers read it: the modern rules' classifier and unit finder.
//
// Beyond the classic rules:
//   C, c, * or ! in column 1, or ! after leading blanks   a comment line
//   columns 1-6 only blanks, tabs, VT, FF or CR             never a continuation
//   END, END SUBROUTINE, ENDFUNCTION F, END PROGRAM MAIN    each ends its unit; blanks in the
//                                                          statement mean nothing, and columns
//                                                          73 on are the sequence field
#include "model/classify.h"
#include "model/linestore.h"

#include <cstring>

namespace {

#define STATEMENT_FIELD_END 72

// pFirst is the line's first byte that is not white space.
bool isCommentLine(const char *szText, const char *pFirst) {
    char c = szText[0];
    return c == 'C' || c == 'c' || c == '*' || *pFirst == '!';
}

// Column 6 holds something other than white space or '0' (a line whose columns 1-6 are white is
// an initial line whatever follows).
bool isContinuationLine(const char *szText, size_t nLen) {
    if (nLen < 6)
        return false;
    unsigned char c = (unsigned char)szText[5];
    return !fnIsWhite(c) && c != '0';
}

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

// END, or END followed by a unit's keyword and maybe its name, in columns 7-72 with the blanks
// squeezed out and any ! comment dropped.
bool isEndStatement(const char *szText, size_t nLen) {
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

bool isPiece(WORD wInfo) {
    return (wInfo & LI_CONTINUATION) && !(wInfo & LI_CONT_EXEMPT);
}

} // namespace

void fnClassifyFortranModern() {
    WORD *pInfo = g_lineStore.lhpLineInfoArr;
    LONG lCount = g_lineStore.lLineCount;
    FortranUnit unit = {false, {0, 0, 0}};
    for (LONG i = 0; i < lCount; i++) {
        const char *szText = g_lineStore.lhpLineArray[i];
        const char *pFirst = szText;
        while (fnIsWhite((unsigned char)*pFirst))
            pFirst++;
        if (*pFirst == '\0') {
            pInfo[i] |= LI_BLANK;
            continue;
        }
        // A wrapped piece of a printed line is the rest of its file line.
        if (i > 0 && isPiece(pInfo[i])) {
            if (pInfo[i - 1] & LI_COMMENT)
                pInfo[i] |= LI_COMMENT;
            continue;
        }
        if (isCommentLine(szText, pFirst)) {
            pInfo[i] |= LI_COMMENT;
            continue;
        }
        size_t nLen = std::strlen(szText);
        // Continuation lines are program lines but never open or close a unit.
        if (isContinuationLine(szText, nLen))
            continue;
        fnFortranUnitLine(&unit, i, isEndStatement(szText, nLen));
    }
}

// Free-form FORTRAN (FORTRAN 90 and on) as today's compilers read it: the modern rules' classifier
// and unit finder for .f90 files and their kin.
//
//   ! ...                  a comment, anywhere outside a character context; a line that is
//                          nothing else is a comment line
//   ... &                  the statement goes on on the next line, which may begin with '&';
//                          comment and white lines may stand between. A character context
//                          ('...' or "...", a doubled quote inside) goes on the same way
//   END, END SUBROUTINE s  ends the unit; so do END FUNCTION, PROGRAM, MODULE, SUBMODULE and
//                          BLOCK DATA, each with or without its name and the blank after END
//   # ...                  a preprocessor line: program, but it opens no unit
// A unit begins at the first statement outside one, as in fixed form, and units nest: a
// SUBROUTINE, FUNCTION, MODULE, SUBMODULE, PROGRAM or BLOCK DATA statement inside a unit (a
// module's procedures, an interface's) opens one that its own END closes. The outermost units
// are listed, as the outermost blocks of C are.
#include "model/classify.h"
#include "model/classify_fortran.h"
#include "model/loadedfile.h"

#include <cstring>

namespace {

// Between lines.
struct FreeScan {
    char cQuote;     // inside a character context a '&' carried over: its quote; 0 otherwise
    bool bContinued; // the statement goes on on the next line
    bool bComment;   // the file line's rest is a comment, for its wrapped pieces
};

inline char upper(char c) {
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

inline bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The word at p matches szWord (upper case) whatever its case; just after it, or NULL.
const char *keyword(const char *p, const char *szWord) {
    for (; *szWord; szWord++, p++)
        if (upper(*p) != *szWord)
            return nullptr;
    return p;
}

const char *skipBlanks(const char *p) {
    while (*p == ' ' || *p == '\t')
        p++;
    return p;
}

// Where the statement that starts at p ends: its end, a comment or a ';'.
inline bool statementEnds(const char *p) {
    return *p == '\0' || *p == '!' || *p == ';';
}

const char *const s_aszUnitWords[] = {"SUBROUTINE", "FUNCTION", "PROGRAM", "MODULE", "SUBMODULE"};

// The statement at p (its first byte that is not white space) ends a program unit.
bool isUnitEnd(const char *p) {
    while (*p >= '0' && *p <= '9') // a statement label
        p++;
    p = keyword(skipBlanks(p), "END");
    if (!p)
        return false;
    p = skipBlanks(p);
    if (statementEnds(p))
        return true;
    const char *pAfter = nullptr;
    for (const char *szWord : s_aszUnitWords)
        if ((pAfter = keyword(p, szWord)))
            break;
    if (!pAfter && (pAfter = keyword(p, "BLOCK")))
        pAfter = keyword(skipBlanks(pAfter), "DATA");
    if (!pAfter || isNameChar(*pAfter))
        return false;
    p = skipBlanks(pAfter);
    while (isNameChar(*p))
        p++;
    return statementEnds(skipBlanks(p));
}

// The name-like word at p, its length in *pn (0 when none starts there).
const char *word(const char *p, size_t *pn) {
    const char *q = p;
    while (isNameChar(*q))
        q++;
    *pn = (size_t)(q - p);
    return p;
}

bool isKeyword(const char *p, size_t n, const char *szWord) {
    return std::strlen(szWord) == n && keyword(p, szWord) != nullptr;
}

// Past a kind or length selector after a type's word: "(kind=8)", "*8", "*(*)".
const char *skipSelector(const char *p) {
    p = skipBlanks(p);
    if (*p == '*') {
        p = skipBlanks(p + 1);
        while (*p >= '0' && *p <= '9')
            p++;
    }
    if (*p != '(')
        return p;
    int nDepth = 0;
    for (; *p; p++) {
        if (*p == '(')
            nDepth++;
        else if (*p == ')' && --nDepth == 0)
            return p + 1;
    }
    return p;
}

const char *const s_aszPrefixWords[] = {
    "RECURSIVE", "PURE",    "ELEMENTAL", "IMPURE",    "NON_RECURSIVE",   "INTEGER",
    "REAL",      "LOGICAL", "COMPLEX",   "CHARACTER", "DOUBLEPRECISION", "DOUBLECOMPLEX",
    "TYPE",      "CLASS",   "DOUBLE",    "PRECISION"};

// The statement at p opens a program unit: SUBROUTINE or FUNCTION after their prefixes and
// type, or MODULE, SUBMODULE, PROGRAM, BLOCK DATA.
bool isUnitStart(const char *p) {
    while (*p >= '0' && *p <= '9')
        p++;
    bool bFirst = true;
    for (;;) {
        size_t n;
        p = word(skipBlanks(p), &n);
        if (!n)
            return false;
        const char *pNext = skipBlanks(p + n);
        size_t nNext;
        word(pNext, &nNext);
        if (isKeyword(p, n, "SUBROUTINE") || isKeyword(p, n, "FUNCTION"))
            return nNext > 0;
        if (bFirst && (isKeyword(p, n, "PROGRAM") || isKeyword(p, n, "BLOCKDATA")))
            return true;
        if (bFirst && isKeyword(p, n, "BLOCK"))
            return isKeyword(pNext, nNext, "DATA");
        if (bFirst && isKeyword(p, n, "SUBMODULE"))
            return *pNext == '(';
        if (isKeyword(p, n, "MODULE")) {
            if (isKeyword(pNext, nNext, "SUBROUTINE") || isKeyword(pNext, nNext, "FUNCTION")) {
                p = pNext;
                continue;
            }
            // MODULE PROCEDURE names procedures; it opens nothing.
            return bFirst && nNext > 0 && !isKeyword(pNext, nNext, "PROCEDURE") &&
                   statementEnds(skipBlanks(pNext + nNext));
        }
        bool bPrefix = false;
        for (const char *szWord : s_aszPrefixWords)
            bPrefix = bPrefix || isKeyword(p, n, szWord);
        if (!bPrefix)
            return false;
        p = skipSelector(p + n);
        bFirst = false;
    }
}

// Reads the code from p to the line's end: where a comment starts, whether a '&' ends it, and
// what is carried over.
void scanCode(const char *p, FreeScan *ps) {
    char cQuote = ps->cQuote;
    char cLast = '\0'; // the last byte of code that is not white space
    for (; *p; p++) {
        char c = *p;
        if (cQuote) {
            if (c == cQuote) {
                if (p[1] == cQuote)
                    p++;
                else
                    cQuote = '\0';
            }
        } else if (c == '!') {
            ps->bComment = true;
            break;
        } else if (c == '\'' || c == '"') {
            cQuote = c;
        }
        if (!fnIsWhite((unsigned char)c))
            cLast = c;
    }
    ps->bContinued = cLast == '&';
    // A character context not carried over by a '&' ends with its line.
    ps->cQuote = ps->bContinued ? cQuote : '\0';
}

// bPiece: a wrapped piece of the line before's file line; bPrevComment: that line is comment.
// *pbStart: an FK_STATEMENT opens a unit of its own.
FortranKind freeLine(const char *szText, bool bPiece, bool bPrevComment, FreeScan *ps,
                     bool *pbStart) {
    *pbStart = false;
    const char *pFirst = fnSkipWhite(szText);
    if (*pFirst == '\0')
        return FK_BLANK;
    if (bPiece) {
        if (!ps->bComment)
            scanCode(szText, ps);
        return bPrevComment ? FK_COMMENT : FK_PROGRAM;
    }
    ps->bComment = false;
    bool bContinuation = ps->bContinued || ps->cQuote;
    if (!ps->cQuote && *pFirst == '!')
        return FK_COMMENT;
    if (!bContinuation && *pFirst == '#') {
        ps->bContinued = false;
        return FK_PROGRAM;
    }
    const char *p = pFirst;
    if (bContinuation && *p == '&')
        p++;
    scanCode(p, ps);
    if (bContinuation)
        return FK_PROGRAM;
    if (isUnitEnd(pFirst))
        return FK_END;
    *pbStart = isUnitStart(pFirst);
    return FK_STATEMENT;
}

// The units being read: the outermost is queued when its END comes.
struct FreeUnits {
    LONG lDepth;           // units open, the outermost first; 0 outside any
    FunctionExtent extent; // the outermost's start and top
};

void unitLine(LoadedFile *pFile, FreeUnits *pUnits, LONG lLine, FortranKind kind, bool bStart) {
    if (pUnits->lDepth == 0) {
        pUnits->extent.lStart = pUnits->extent.lTop = lLine;
        pUnits->lDepth = 1;
    } else if (bStart) {
        pUnits->lDepth++;
    }
    if (kind == FK_END && --pUnits->lDepth == 0) {
        pUnits->extent.lEnd = lLine;
        fnQueueFunction(pFile, &pUnits->extent);
    }
}

} // namespace

void fnClassifyFortranFree(LoadedFile *pFile, bool bUnits) {
    LineStore *pStore = &pFile->lineStore;
    WORD *pInfo = pStore->lhpLineInfoArr;
    char **ppText = pStore->lhpLineArray;
    FreeUnits units = {0, {0, 0, 0}};
    FreeScan scan = {'\0', false, false};
    for (LONG l = 0; l < pStore->lLineCount; l++) {
        WORD w = pInfo[l];
        bool bPiece = l > 0 && fnIsFortranPiece(w);
        bool bPrevComment = bPiece && (pInfo[l - 1] & LI_COMMENT);
        const char *szText = l == 0 ? fnSkipByteOrderMark(ppText[l]) : ppText[l];
        bool bStart = false;
        FortranKind k = freeLine(szText, bPiece, bPrevComment, &scan, &bStart);
        if (k == FK_COMMENT)
            pInfo[l] = (WORD)(w | LI_COMMENT);
        else if (k == FK_BLANK)
            pInfo[l] = (WORD)(w | LI_BLANK);
        else if (k != FK_PROGRAM && bUnits)
            unitLine(pFile, &units, l, k, bStart);
    }
}

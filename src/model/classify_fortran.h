// What each line of a fixed-form FORTRAN file is under either rule set, and the pass that marks
// the lines and reports their statements. Shared by the one-thread run and the run in chunks.
#pragma once

#include "model/classify.h"
#include "model/linestore.h"

#include <cstring>

enum FortranKind : unsigned char {
    FK_COMMENT,   // marked LI_COMMENT
    FK_BLANK,     // marked LI_BLANK
    FK_PROGRAM,   // a program line that neither opens nor closes a unit (a continuation)
    FK_STATEMENT, // opens a unit when none is open
    FK_END,       // opens a unit when none is open, and ends it
};

// A wrapped piece of a printed line that the continuation rules apply to: the only lines whose
// kind depends on the line before.
inline bool fnIsFortranPiece(WORD wInfo) {
    return (wInfo & LI_CONTINUATION) && !(wInfo & LI_CONT_EXEMPT);
}

// Column 6's byte, or '\0' when the text is shorter; pFirst is its first byte that is not white
// space. Only a text indented less than six columns needs looking at.
inline char fnFortranColumn6(const char *szText, const char *pFirst) {
    if (pFirst - szText > 5)
        return szText[5];
    for (const char *p = pFirst; p < szText + 5; p++)
        if (*p == '\0')
            return '\0';
    return szText[5];
}

// The first byte from column 7 on that is not white space, for a text of at least six bytes.
inline const char *fnFortranStatementField(const char *szText, const char *pFirst) {
    return pFirst - szText >= 6 ? pFirst : fnSkipWhite(szText + 6);
}

// pField is the statement field's first byte that is not white space.
bool fnIsFortranEndClassic(const char *szText, const char *pField);
bool fnIsFortranEndModern(const char *szText, size_t nLen);

// bPiece: the line is a piece (fnIsFortranPiece) and not the first line; bPrevComment: it is one
// and the line before is comment.
inline FortranKind fnFortranKindClassic(const char *szText, bool bPiece, bool bPrevComment) {
    (void)bPiece;
    if (bPrevComment || szText[0] == '*' || szText[0] == 'C')
        return FK_COMMENT;
    const char *pFirst = fnSkipWhite(szText);
    char c6 = fnFortranColumn6(szText, pFirst);
    // Continuation lines are program lines but never open or close a unit.
    if (c6 != '\0' && c6 != ' ' && c6 != '0')
        return FK_PROGRAM;
    if (*pFirst == '\0')
        return FK_BLANK;
    if (c6 == '\0')
        return FK_STATEMENT; // too short to hold an END in the statement field
    return fnIsFortranEndClassic(szText, fnFortranStatementField(szText, pFirst)) ? FK_END
                                                                                  : FK_STATEMENT;
}

inline FortranKind fnFortranKindModern(const char *szText, bool bPiece, bool bPrevComment) {
    const char *pFirst = fnSkipWhite(szText);
    if (*pFirst == '\0')
        return FK_BLANK;
    // A wrapped piece of a printed line is the rest of its file line.
    if (bPiece)
        return bPrevComment ? FK_COMMENT : FK_PROGRAM;
    char c0 = szText[0];
    // A '!' in column 6 is a continuation mark like any other.
    if (c0 == 'C' || c0 == 'c' || c0 == '*' || (*pFirst == '!' && pFirst - szText != 5))
        return FK_COMMENT;
    // Column 6 holds something other than white space or '0' (a line whose columns 1-6 are white
    // is an initial line whatever follows).
    char c6 = fnFortranColumn6(szText, pFirst);
    if (c6 != '\0' && !fnIsWhite((unsigned char)c6) && c6 != '0')
        return FK_PROGRAM;
    if (c6 == '\0')
        return FK_STATEMENT;
    char cField = *fnFortranStatementField(szText, pFirst);
    if (cField != 'E' && cField != 'e')
        return FK_STATEMENT;
    return fnIsFortranEndModern(szText, std::strlen(szText)) ? FK_END : FK_STATEMENT;
}

typedef FortranKind (*FortranKindFn)(const char *szText, bool bPiece, bool bPrevComment);

// Marks lines lFrom to lTo - 1 of the store by kind(text, bPiece, bPrevComment) and calls
// onStatement(line, bEnd) for each statement line in order. A line's kind reads the line before
// only when the line is a piece, so a run that starts at a line that is not reads nothing before
// lFrom.
// The kind is a template argument so that it is compiled into the loop.
template <FortranKindFn kind, class OnStatement>
inline void fnFortranPass(LineStore *pStore, LONG lFrom, LONG lTo, OnStatement onStatement) {
    WORD *pInfo = pStore->lhpLineInfoArr;
    char **ppText = pStore->lhpLineArray;
    for (LONG l = lFrom; l < lTo; l++) {
        WORD w = pInfo[l];
        bool bPiece = l > 0 && fnIsFortranPiece(w);
        bool bPrevComment = bPiece && (pInfo[l - 1] & LI_COMMENT);
        const char *szText = ppText[l];
        // The modern rules read past a byte-order mark; the classic ones see it as text.
        if (kind == fnFortranKindModern && l == 0)
            szText = fnSkipByteOrderMark(szText);
        FortranKind k = kind(szText, bPiece, bPrevComment);
        if (k == FK_COMMENT)
            pInfo[l] = (WORD)(w | LI_COMMENT);
        else if (k == FK_BLANK)
            pInfo[l] = (WORD)(w | LI_BLANK);
        else if (k != FK_PROGRAM)
            onStatement(l, k == FK_END);
    }
}

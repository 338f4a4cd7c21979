// C/C++ pass 1: every line blank, comment or program, and the lexical state at its end.
//
// The scan is a state machine over three states; the state survives from one line to the next
// and starts PLAIN:
//
//   PLAIN   "//"          rest of the line is comment, LI_LINE_COMMENT; state stays PLAIN
//   PLAIN   "/*"          -> COMMENT, unless a "*/" follows on the same line (then skipped)
//   PLAIN   '"'           -> STRING (the quote is code)
//   PLAIN   other         code unless white space; a single quote is just code
//   COMMENT first "*/"    -> PLAIN; only "*/" is looked for, so comments do not nest and
//                            "/*", "//" and quotes inside them mean nothing
//   STRING  '\' + char    the character is skipped (a '\' ending the line keeps STRING)
//   STRING  '"'           -> PLAIN; comment marks inside a string mean nothing
//
// A line is a comment line when the part read in PLAIN state held nothing but white space and
// comments. Text read in COMMENT, or in a STRING carried over from the line before, is not
// code; a line that stays inside a carried-over string is a program line (unless blank).
// LI_OPEN_COMMENT and LI_OPEN_STRING record the state at the line's end, which lets the
// function finder resume at any line without rescanning from the top.
//
// A character literal holding a double quote opens a string here, and the lines after it are
// string text up to the next double quote: that is what users' counts have always shown.
#include "model/classify.h"

#include "model/loadedfile.h"

#include <cstring>

const char *fnStringEnd(const char *p) {
    for (;;) {
        p = fnSkipToAny<'"', '\\'>(p);
        if (*p == '"')
            return p + 1;
        if (*p == '\0' || p[1] == '\0')
            return nullptr;
        p += 2;
    }
}

// Inside a line white space comes in runs of one or two.
static const char *skipWhite(const char *p) {
    while (*p && fnIsWhite((unsigned char)*p))
        p++;
    return p;
}

WORD fnCodeScanFrom(const char *p, WORD wInfo, bool bCode, CPassState *pState) {
    for (;;) {
        // Once code was seen only comment starts and quotes can still change anything.
        p = bCode ? fnSkipToAny<'/', '"'>(p) : skipWhite(p);
        char c = *p;
        if (c == '\0')
            break;
        if (c == '/' && p[1] == '/') {
            wInfo |= LI_LINE_COMMENT;
            break;
        }
        if (c == '/' && p[1] == '*') {
            const char *pClose = fnFindCommentEnd(p + 2);
            if (!pClose) {
                pState->bInComment = true;
                break;
            }
            p = pClose + 2;
            continue;
        }
        bCode = true;
        if (c == '"') {
            p = fnStringEnd(p + 1);
            if (!p) {
                pState->bInString = true;
                break;
            }
            continue;
        }
        p++;
    }
    return bCode ? (WORD)(wInfo & ~LI_COMMENT) : (WORD)(wInfo | LI_COMMENT);
}

static WORD codeScan(const char *p, WORD wInfo, CPassState *pState) {
    return fnCodeScanFrom(p, wInfo, false, pState);
}

WORD fnClassifyCLine(const char *szText, WORD wInfo, WORD wPrev, CPassState *pState) {
    const char *pFirst = fnSkipWhite(szText);
    bool bBlank = *pFirst == '\0';
    wInfo = bBlank ? (WORD)(wInfo | LI_BLANK) : (WORD)(wInfo & ~LI_BLANK);
    if (pState->bInComment) {
        const char *pClose = fnFindCommentEnd(szText);
        if (!pClose) {
            wInfo |= LI_COMMENT;
        } else {
            pState->bInComment = false;
            wInfo = codeScan(pClose + 2, wInfo, pState);
        }
    } else if (pState->bInString) {
        const char *pAfter = fnStringEnd(szText);
        if (pAfter) {
            pState->bInString = false;
            wInfo = codeScan(pAfter, wInfo, pState);
        }
    } else if (fnIsCommentContinuation(wInfo, wPrev)) {
        wInfo |= LI_CONT_COMMENT | LI_LINE_COMMENT | LI_COMMENT;
    } else if (!bBlank) {
        wInfo = codeScan(pFirst, wInfo, pState);
    }
    return fnOpenBits(wInfo, pState);
}

void fnClassifyCPass1(LoadedFile *pFile) {
    WORD *pInfo = pFile->lineStore.lhpLineInfoArr;
    char **ppText = pFile->lineStore.lhpLineArray;
    LONG lCount = pFile->lineStore.lLineCount;
    CPassState state = {false, false};
    for (LONG i = 0; i < lCount; i++)
        pInfo[i] = fnClassifyCLine(ppText[i], pInfo[i], i > 0 ? pInfo[i - 1] : 0, &state);
}

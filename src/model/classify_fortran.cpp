// Fixed-form FORTRAN 77: comment lines by column 1, continuation lines by column 6, program
// units closed by END statements.
#include "model/classify.h"
#include "model/linestore.h"

#include <cstring>

// Statement-field test for END. The statement must be exactly END once columns 1-6 are
// blanked and the rest trimmed: a sequence number in columns 73-80 or anything else after END
// keeps the line from closing its unit, which is what FORTRAN users' counts have always shown.
static bool isEndStatement(const char *szText, size_t nLen) {
    if (nLen < 9)
        return false;
    // Most statements are ruled out by their first letter; only candidates pay for the copy.
    size_t nFirst = 6;
    while (nFirst < nLen && fnIsWhite((unsigned char)szText[nFirst]))
        nFirst++;
    if (szText[nFirst] != 'E' && szText[nFirst] != 'e')
        return false;
    char szCopy[MAX_LINE_CHARS + 1];
    // A text the copy cannot hold is treated like a copy that could not be made.
    if (nLen > MAX_LINE_CHARS || !PlatformAllocOk("END copy"))
        return false;
    std::memset(szCopy, ' ', 6);
    std::memcpy(szCopy + 6, szText + 6, nLen - 6 + 1);
    fnTrim(szCopy);
    fnUpcase(szCopy);
    return std::strcmp(szCopy, "END") == 0;
}

static bool isCommentContinuation(const WORD *pInfo, LONG i) {
    return i > 0 && (pInfo[i] & LI_CONTINUATION) && (pInfo[i - 1] & LI_COMMENT) &&
           !(pInfo[i] & LI_CONT_EXEMPT);
}

static bool isContinuationLine(const char *szText, size_t nLen) {
    return nLen >= 6 && szText[5] != ' ' && szText[5] != '0';
}

void fnFortranUnitLine(FortranUnit *pUnit, LONG lLine, bool bEndStatement) {
    if (!pUnit->bOpen) {
        pUnit->extent.lStart = lLine;
        pUnit->extent.lTop = lLine;
        pUnit->bOpen = true;
    }
    if (bEndStatement) {
        pUnit->bOpen = false;
        pUnit->extent.lEnd = lLine;
        fnQueuePush(&g_functionQueue, &pUnit->extent);
    }
}

void fnClassifyFortran() {
    WORD *pInfo = g_lineStore.lhpLineInfoArr;
    LONG lCount = g_lineStore.lLineCount;
    FortranUnit unit = {false, {0, 0, 0}};
    for (LONG i = 0; i < lCount; i++) {
        const char *szText = g_lineStore.lhpLineArray[i];
        if (isCommentContinuation(pInfo, i) || szText[0] == '*' || szText[0] == 'C') {
            pInfo[i] |= LI_COMMENT;
            continue;
        }
        size_t nLen = std::strlen(szText);
        // Continuation lines are program lines but never open or close a unit.
        if (isContinuationLine(szText, nLen))
            continue;
        if (fnIsBlankText(szText)) {
            pInfo[i] |= LI_BLANK;
            continue;
        }
        fnFortranUnitLine(&unit, i, isEndStatement(szText, nLen));
    }
}

#include "print/compose.h"

#include "model/linestore.h"
#include "platform/alert.h"
#include "platform/memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#define PRINT_BLOCK_SIZE 1021
#define FIT_LINE_LIMIT 1024
#define PRINT_WORK_EXTRA 20

static const char s_szLocalHeap[] = "Local heap cannot allocate space.";

// ---- Prefix --------------------------------------------------------------------------------

// Decimal digits of n, written by hand: prefixes and traces are made for every piece of every
// line of a print job, and formatting them through printf was a third of its time.
static int decimalText(long long n, char *szOut) {
    char aDigits[24];
    int nDigits = 0;
    unsigned long long u = n < 0 ? 0ULL - (unsigned long long)n : (unsigned long long)n;
    do {
        aDigits[nDigits++] = (char)('0' + u % 10);
        u /= 10;
    } while (u);
    int nLen = 0;
    if (n < 0)
        szOut[nLen++] = '-';
    while (nDigits)
        szOut[nLen++] = aDigits[--nDigits];
    return nLen;
}

void fnLinePrefix(LinePrefix *pPrefix, short nLineNum, LONG lLine, char szPrefix[PREFIX_SIZE]) {
    char *szMade = pPrefix->szPrefix;
    if (nLineNum == LN_ON) {
        int nLen = decimalText((long long)lLine + 1, szMade);
        szMade[nLen++] = '.';
        int nBlanks = nLen < 7 ? 7 - nLen : 1;
        std::memset(szMade + nLen, ' ', nBlanks);
        szMade[nLen + nBlanks] = '\0';
    } else if (nLineNum == LN_OFF) {
        szMade[0] = '\0';
    }
    // An unknown setting keeps the prefix; its length is restored with it, since a builder
    // zeroes nPrefixLen before it asks and the wrap rule must know how much to leave alone.
    pPrefix->nPrefixLen = (short)std::strlen(szMade);
    std::memcpy(szPrefix, szMade, pPrefix->nPrefixLen + 1);
}

const char *fnPageWithoutRoom(const PageMetrics &pm, short nLineNum, LONG lLines) {
    if (pm.nLinesPerPage == 0)
        return "The page has no room for one line: choose a smaller font or less vertical "
               "spacing.";
    LinePrefix prefix;
    char szPrefix[PREFIX_SIZE];
    fnLinePrefix(&prefix, nLineNum, lLines > 0 ? lLines - 1 : 0, szPrefix);
    if (pm.nCharsPerLine <= 0)
        return "The page has no room for one character: choose a smaller font.";
    if (pm.nCharsPerLine <= prefix.nPrefixLen)
        return "The page has no room for the text beside the line numbers: choose a smaller "
               "font, or switch line numbers off.";
    return nullptr;
}

// ---- Wrap rule -----------------------------------------------------------------------------

// Bytes of the cut of a candidate piece longer than W characters whose text after the P prefix
// characters is szRest (nRest bytes): after the last break character beyond the prefix, or hard
// at W characters when there is none. Positions count characters, and a cut never falls inside
// one; the break character is a blank, an ASCII byte that is always a character by itself, so
// the bytes can be searched for it.
static int cutAfterBreak(const char *szRest, int nRest, int nWidth, int nPrefix, char cBreak) {
    int nAtWidth = PlatformCharOffset(szRest, nRest, nWidth - nPrefix);
    if (szRest[nAtWidth] == cBreak)
        return nPrefix + nAtWidth;
    for (int i = nAtWidth - 1; i > 0; i--) {
        if (szRest[i] == cBreak)
            return nPrefix + i + 1;
    }
    return nPrefix + nAtWidth;
}

// Characters of a candidate's nBytes bytes as far as the wrap rule needs them: no more
// characters than bytes, so a candidate of at most W bytes fits without counting.
static int candidateChars(const char *sz, int nBytes, int nWidth) {
    return nBytes <= nWidth ? nBytes : PlatformCharCount(sz, nBytes);
}

// True when the candidate of nLen characters is the last piece: it fits, or there is no room
// for text beside the prefix and cutting would never get anywhere.
static bool isLastPiece(int nLen, int nWidth, int nPrefix) {
    return nLen <= nWidth || nWidth <= nPrefix;
}

int fnFitLine(HWND hwnd, const Composition *pComp, const char *lpLine, short *pnCut,
              short *pbLast) {
    size_t nLen = std::strlen(lpLine);
    if (nLen > FIT_LINE_LIMIT) {
        fnAlert(hwnd, "lpLine size off limits.");
        return 0;
    }
    int nWidth = pComp->pMetrics->nCharsPerLine;
    int nPrefix = pComp->prefix.nPrefixLen;
    if (isLastPiece(candidateChars(lpLine, (int)nLen, nWidth), nWidth, nPrefix)) {
        *pbLast = 1;
        *pnCut = (short)(nLen + 1);
    } else {
        *pbLast = 0;
        *pnCut = (short)cutAfterBreak(lpLine + nPrefix, (int)nLen - nPrefix, nWidth, nPrefix,
                                      pComp->cBreakChar);
    }
    return 1;
}

// The bytes of sz's first characters that fit in nRoom bytes.
static size_t wholeCharacters(const char *sz, size_t nBytes, size_t nRoom) {
    if (nBytes <= nRoom)
        return nBytes;
    size_t n = 0;
    while (n < nRoom) {
        size_t nNext = (size_t)(AnsiNext(sz + n) - sz);
        if (nNext > nRoom || nNext == n)
            break;
        n = nNext;
    }
    return n;
}

void fnRightJustify(HWND hwndOwner, short nCharsPerLine, char *szOut, int nCapacity,
                    const char *szLeft, const char *szRight) {
    long nWidth = nCharsPerLine;
    size_t nLeft = std::strlen(szLeft);
    size_t nRight = std::strlen(szRight);
    long nLeftChars = PlatformCharCount(szLeft, (int)nLeft);
    long nBlanks = nWidth - PlatformCharCount(szRight, (int)nRight) - nLeftChars;
    size_t nCap = nCapacity > 0 ? (size_t)nCapacity : 0;
    size_t nLeftKept = wholeCharacters(szLeft, nLeft, nCap);
    size_t nRightAt = nLeft + (nBlanks > 0 ? (size_t)nBlanks : 0);
    size_t nRightKept = nRightAt < nCap ? wholeCharacters(szRight, nRight, nCap - nRightAt) : 0;
    // Counted before the right text moves: it may be szOut itself.
    long nChars = PlatformCharCount(szLeft, (int)nLeftKept) +
                  (long)(std::min(nRightAt, nCap) - std::min(nLeft, nCap)) +
                  PlatformCharCount(szRight, (int)nRightKept);
    // The right text goes first: it may be szOut itself, and moving it out of the way before
    // the blanks are written keeps it whole.
    if (nRightKept > 0)
        std::memmove(szOut + nRightAt, szRight, nRightKept);
    size_t nBlankEnd = nRightAt < nCap ? nRightAt : nCap;
    if (nLeft < nBlankEnd)
        std::memset(szOut + nLeft, ' ', nBlankEnd - nLeft);
    std::memmove(szOut, szLeft, nLeftKept);
    size_t nLen = nRightKept > 0 ? nRightAt + nRightKept : std::max(nLeftKept, nBlankEnd);
    szOut[nLen] = '\0';
    if (nChars != nWidth)
        fnAlert(hwndOwner, "Righted line not proper size");
}

// ---- Print line queue ----------------------------------------------------------------------

struct PrintLineNode {
    char *pText;
    PrintLineNode *pNext;
};

bool fnPrintQueueEmpty(const PrintLineQueue *pQueue) {
    return pQueue->pHead == nullptr;
}

const char *fnPrintQueueFront(const PrintLineQueue *pQueue) {
    return pQueue->pHead->pText;
}

int fnPrintQueuePush(PrintLineQueue *pQueue, char *pText) {
    PrintLineNode *pNode = (PrintLineNode *)PlatformAlloc(sizeof(PrintLineNode));
    if (!pNode)
        return 0;
    pNode->pText = pText;
    pNode->pNext = nullptr;
    if (fnPrintQueueEmpty(pQueue))
        pQueue->pHead = pNode;
    else
        pQueue->pTail->pNext = pNode;
    pQueue->pTail = pNode;
    return 1;
}

void fnPrintQueuePop(PrintLineQueue *pQueue) {
    if (fnPrintQueueEmpty(pQueue))
        return;
    PrintLineNode *pHead = pQueue->pHead;
    pQueue->pHead = pHead->pNext;
    std::free(pHead->pText);
    std::free(pHead);
}

void fnPrintQueueClear(PrintLineQueue *pQueue) {
    while (!fnPrintQueueEmpty(pQueue))
        fnPrintQueuePop(pQueue);
}

// ---- Print builder -------------------------------------------------------------------------

// The three traces, "File %s;  file line %d; line_no %ld" and its like with the module name
// and the number filled in, then the trailing blanks that overwrite a longer entry before it.
static const char s_szTraceStart[] = "File printer;  file line 800; line_no ";
static const char s_szTraceLast[] = "File printer;  File line 835; line_no ";
static const char s_szTraceCut[] = "File printer;  file line 874; line_no ";

template <size_t nHead> static void trace(const char (&szHead)[nHead], LONG line_no, int nBlanks) {
    char szText[nHead + 48];
    std::memcpy(szText, szHead, nHead - 1);
    int nLen = (int)nHead - 1 + decimalText(line_no, szText + nHead - 1);
    std::memset(szText + nLen, ' ', nBlanks);
    szText[nLen + nBlanks] = '\0';
    fnDebugLog(PRINT_LOG_WINDOW, szText);
}

// The work buffer is sized by the line width, which covers every loaded line; a text longer
// than that (a caller's own) widens it rather than overrunning it.
static char *makeWorkBuffer(size_t nText, short nLineWidth) {
    size_t nWidth = nLineWidth > 0 ? (size_t)nLineWidth : 0;
    size_t nSize = (nText > nWidth ? nText : nWidth) + PRINT_WORK_EXTRA;
    return (char *)PlatformAlloc(nSize);
}

int fnBuildPrintLines(HWND hwnd, Composition *pComp, short nLineWidth, const char *szText,
                      LONG line_no) {
    PrintLineQueue *pQueue = &pComp->printLineQueue;
    if (!fnPrintQueueEmpty(pQueue))
        fnPrintQueueClear(pQueue);
    pComp->prefix.nPrefixLen = 0;
    std::free(pComp->pWork);
    pComp->pWork = nullptr;
    trace(s_szTraceStart, line_no, 14);

    int nText = (int)std::strlen(szText);
    pComp->pWork = makeWorkBuffer(nText, nLineWidth);
    if (!pComp->pWork) {
        fnAlert(hwnd, s_szLocalHeap);
        return 0;
    }
    char szPrefix[PREFIX_SIZE];
    fnLinePrefix(&pComp->prefix, pComp->pSettings->nLineNum, line_no, szPrefix);
    int nPrefix = pComp->prefix.nPrefixLen;
    std::memcpy(pComp->pWork, szPrefix, nPrefix);
    std::memcpy(pComp->pWork + nPrefix, szText, nText + 1);

    int nWidth = pComp->pMetrics->nCharsPerLine;
    const char *pRest = pComp->pWork + nPrefix; // text not yet placed
    int nRest = nText;
    int nResult = 1; // 0 once a piece is dropped: not every piece is in the queue
    for (bool bFirst = true;; bFirst = false) {
        bool bLast =
            isLastPiece(nPrefix + candidateChars(pRest, nRest, nWidth - nPrefix), nWidth, nPrefix);
        int nCut = bLast ? nPrefix + nRest
                         : cutAfterBreak(pRest, nRest, nWidth, nPrefix, pComp->cBreakChar);
        if (bLast)
            trace(s_szTraceLast, line_no, 11);
        else
            trace(s_szTraceCut, line_no, 11);
        char *pPiece = (char *)PlatformAlloc(nCut + 1);
        if (!pPiece) {
            fnAlert(hwnd, s_szLocalHeap);
            return 0;
        }
        if (bFirst)
            std::memcpy(pPiece, szPrefix, nPrefix);
        else
            std::memset(pPiece, ' ', nPrefix);
        std::memcpy(pPiece + nPrefix, pRest, nCut - nPrefix);
        pPiece[nCut] = '\0';
        if (!fnPrintQueuePush(pQueue, pPiece)) {
            fnAlert(hwnd, s_szLocalHeap);
            std::free(pPiece);
            nResult = 0;
        }
        if (bLast)
            return nResult;
        pRest += nCut - nPrefix;
        nRest -= nCut - nPrefix;
    }
}

// ---- Screen line list ----------------------------------------------------------------------

struct ScreenLineNode {
    ScreenLineEntry entry;
    ScreenLineNode *pNext;
};

bool fnScreenListEmpty(const ScreenLineList *pList) {
    return pList->pHead == nullptr;
}

int fnScreenListPush(ScreenLineList *pList, const ScreenLineEntry *pEntry) {
    ScreenLineNode *pNode = (ScreenLineNode *)PlatformAlloc(sizeof(ScreenLineNode));
    if (!pNode)
        return 0;
    pNode->entry = *pEntry;
    pNode->pNext = nullptr;
    if (fnScreenListEmpty(pList))
        pList->pHead = pNode;
    else
        pList->pTail->pNext = pNode;
    pList->pTail = pNode;
    return 1;
}

void fnScreenListPopKeep(ScreenLineList *pList, ScreenLineEntry *pOut) {
    if (fnScreenListEmpty(pList))
        return;
    ScreenLineNode *pHead = pList->pHead;
    *pOut = pHead->entry;
    pList->pHead = pHead->pNext;
    std::free(pHead);
}

void fnScreenListPopRelease(ScreenLineList *pList) {
    ScreenLineEntry entry = {nullptr, 0};
    fnScreenListPopKeep(pList, &entry);
    std::free(entry.lpText);
}

void fnScreenListClear(ScreenLineList *pList) {
    while (!fnScreenListEmpty(pList))
        fnScreenListPopRelease(pList);
}

void fnScreenListClearKeep(ScreenLineList *pList) {
    ScreenLineEntry entry;
    while (!fnScreenListEmpty(pList))
        fnScreenListPopKeep(pList, &entry);
}

// ---- Screen builder ------------------------------------------------------------------------

int fnAllocPrintBlocks(Composition *pComp) {
    fnFreePrintBlocks(pComp);
    pComp->pAssembly = (char *)PlatformCalloc(PRINT_BLOCK_SIZE, 1);
    pComp->pRemainder = (char *)PlatformCalloc(PRINT_BLOCK_SIZE, 1);
    if (!pComp->pAssembly || !pComp->pRemainder) {
        fnFreePrintBlocks(pComp);
        return 0;
    }
    return 1;
}

void fnFreePrintBlocks(Composition *pComp) {
    std::free(pComp->pAssembly);
    pComp->pAssembly = nullptr;
    std::free(pComp->pRemainder);
    pComp->pRemainder = nullptr;
    std::free(pComp->pWork);
    pComp->pWork = nullptr;
    fnPrintQueueClear(&pComp->printLineQueue);
    fnScreenListClear(&pComp->screenLineList);
}

int fnBuildScreenLines(HWND hwnd, Composition *pComp, const char *lpLine, LONG lLine) {
    if (pComp->pfnMeasure && !pComp->pfnMeasure(pComp->pMeasureContext, hwnd)) {
        fnAlert(hwnd, "No printer information.");
        return 0;
    }
    return fnComposeScreenLines(hwnd, pComp, lpLine, lLine, pComp->pSettings->nOrphanAdjust);
}

// One piece from the front of the assembly block into the list; *pnResult becomes 0 when the
// piece is dropped. 0 when building has to stop.
static int listPiece(HWND hwnd, Composition *pComp, int nCut, bool bFirst, short nOrphanAdjust,
                     int *pnResult) {
    short nWidth = pComp->pMetrics->nCharsPerLine;
    // Room for the piece's bytes and the blanks that right-justify it: the blanks make up
    // characters, and a character may be more than one byte.
    int nSize = nCut + (nWidth > 0 ? nWidth : 0) + 1;
    char *pPiece = (char *)PlatformAlloc(nSize);
    if (!pPiece) {
        fnAlert(hwnd, "Insufficient global memory");
        return 0;
    }
    std::memcpy(pPiece, pComp->pAssembly, nCut);
    pPiece[nCut] = '\0';
    // The piece's length decides, not the cut: a last piece's cut counts its terminating zero,
    // and a last piece one character short of the margin would otherwise stay where it is.
    if (nOrphanAdjust == OA_RIGHT && !bFirst && PlatformCharCount(pPiece, -1) < nWidth)
        fnRightJustify(hwnd, nWidth, pPiece, std::min(nSize - 1, RIGHT_JUSTIFY_CAPACITY), "",
                       pPiece);
    ScreenLineEntry entry = {pPiece, (WORD)(bFirst ? 0 : LI_CONTINUATION)};
    if (!fnScreenListPush(&pComp->screenLineList, &entry)) {
        fnAlert(hwnd, "Global heap full.  Error.");
        std::free(pPiece);
        *pnResult = 0;
    }
    return 1;
}

int fnComposeScreenLines(HWND hwnd, Composition *pComp, const char *lpLine, LONG lLine,
                         short nOrphanAdjust) {
    if (!fnScreenListEmpty(&pComp->screenLineList))
        fnScreenListClear(&pComp->screenLineList);
    if (!pComp->pAssembly || !pComp->pRemainder) {
        fnAlert(hwnd, "Insufficient global memory");
        return 0;
    }
    short nLineNum = pComp->pSettings->nLineNum;
    char szPrefix[PREFIX_SIZE];
    fnLinePrefix(&pComp->prefix, nLineNum, lLine, szPrefix);
    size_t nRemainder = std::strlen(lpLine);
    if (nRemainder + pComp->prefix.nPrefixLen >= PRINT_BLOCK_SIZE) {
        fnAlert(hwnd, "lpLine size off limits.");
        return 0;
    }
    std::memcpy(pComp->pRemainder, lpLine, nRemainder + 1);

    int nResult = 1;
    for (bool bFirst = true;; bFirst = false) {
        fnLinePrefix(&pComp->prefix, nLineNum, lLine, szPrefix);
        size_t nPrefix = pComp->prefix.nPrefixLen;
        if (!bFirst)
            std::memset(szPrefix, ' ', nPrefix);
        std::memcpy(pComp->pAssembly, szPrefix, nPrefix);
        std::memcpy(pComp->pAssembly + nPrefix, pComp->pRemainder, nRemainder + 1);
        short nCut = 0, bLast = 0;
        if (!fnFitLine(hwnd, pComp, pComp->pAssembly, &nCut, &bLast))
            return 0;
        if (!listPiece(hwnd, pComp, nCut, bFirst, nOrphanAdjust, &nResult))
            return 0;
        if (bLast)
            return nResult;
        nRemainder = nPrefix + nRemainder - nCut;
        std::memcpy(pComp->pRemainder, pComp->pAssembly + nCut, nRemainder + 1);
    }
}

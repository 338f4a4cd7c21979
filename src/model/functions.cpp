// The C/C++ function finder (outermost brace blocks and their heading tops) and the rows of the
// Functions window built from whatever the finders queued.
#include "model/functions.h"

#include "model/classify.h"
#include "model/loadedfile.h"
#include "model/parallel.h"
#include "platform/memory.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---- Phase 1: brace matching ----

static void giveTops(LoadedFile *pFile);

// Functions below which their tops are found on one thread.
#define TOPS_PARALLEL_MIN 4096

namespace {
struct FinderState {
    LoadedFile *pFile;     // where the blocks found are queued
    short nDepth;          // brace depth; a surplus '}' takes it below 0
    FunctionExtent extent; // the block being read; its top stays 0 until phase 2

    void open(LONG i) {
        if (++nDepth == 1)
            extent.lStart = i;
    }
    void close(LONG i) {
        if (--nDepth == 0) {
            extent.lEnd = i;
            fnQueueFunction(pFile, &extent);
        }
    }
};

// The braces of a stretch of lines as they come, for matching after the stretches before.
struct BraceList {
    BraceMarks *pBraces;
    void open(LONG i) { pBraces->push_back(i + 1); }
    void close(LONG i) { pBraces->push_back(-(i + 1)); }
};
} // namespace

// p is just after a character literal's opening quote. Without a closing quote the scan goes on
// right after the opening one, so a lone apostrophe hides nothing.
static const char *charLiteralEnd(const char *p) {
    const char *q = p;
    for (;;) {
        q = fnSkipToAny<'\'', '\\'>(q);
        if (*q == '\'')
            return q + 1;
        if (*q == '\0' || q[1] == '\0')
            return p;
        q += 2;
    }
}

// Counts the brace at p on line i; just after it.
template <class Braces> static const char *braceAt(const char *p, LONG i, Braces *pBraces) {
    if (*p == '{')
        pBraces->open(i);
    else
        pBraces->close(i);
    return p + 1;
}

template <class Braces> static void braceScan(const char *p, LONG i, Braces *pBraces) {
    for (;;) {
        p = fnSkipToAny<'/', '"', '\'', '{', '}'>(p);
        switch (*p) {
        case '\0':
            return;
        case '/':
            if (p[1] == '/')
                return;
            if (p[1] == '*') {
                const char *pClose = fnFindCommentEnd(p + 2);
                if (!pClose)
                    return;
                p = pClose + 2;
            } else {
                p++;
            }
            break;
        case '"':
            p = fnStringEnd(p + 1);
            if (!p)
                return;
            break;
        case '\'':
            p = charLiteralEnd(p + 1);
            break;
        case '{':
        case '}':
            p = braceAt(p, i, pBraces);
            break;
        }
    }
}

// The braces of line i outside comments, strings and character literals, by pass 1's words.
template <class Braces> static void lineBraces(const LineStore *pStore, LONG i, Braces *pBraces) {
    const WORD *pInfo = pStore->lhpLineInfoArr;
    const char *szText = pStore->lhpLineArray[i];
    WORD wPrev = i > 0 ? pInfo[i - 1] : 0;
    if (wPrev & LI_OPEN_COMMENT) {
        const char *pClose = fnFindCommentEnd(szText);
        if (pClose)
            braceScan(pClose + 2, i, pBraces);
    } else if (wPrev & LI_OPEN_STRING) {
        const char *pAfter = fnStringEnd(szText);
        if (pAfter)
            braceScan(pAfter, i, pBraces);
    } else if (!((pInfo[i] & LI_CONTINUATION) && (wPrev & LI_LINE_COMMENT) &&
                 !(pInfo[i] & LI_CONT_EXEMPT))) {
        braceScan(szText, i, pBraces);
    }
}

// Queues every completed outermost block.
static void matchBraces(LoadedFile *pFile) {
    LONG lCount = pFile->lineStore.lLineCount;
    FinderState finder = {pFile, 0, {0, 0, 0}};
    for (LONG i = 0; i < lCount; i++)
        lineBraces(&pFile->lineStore, i, &finder);
}

void fnCollectBraces(const LoadedFile *pFile, LONG lFrom, LONG lTo, BraceMarks *pBraces) {
    BraceList list = {pBraces};
    for (LONG i = lFrom; i < lTo; i++)
        lineBraces(&pFile->lineStore, i, &list);
}

// ---- Pass 1 and the brace scan in one walk ----

// The two scans read a line alike except for single quotes: pass 1 takes a quote for code, the
// brace scan passes over a character literal. They part only where a literal holds a '/' or a
// '"', which pass 1 would read as the start of a comment or a string; a literal without them,
// and a lone quote, leave both where the other would be.
static bool literalHoldsPassMarks(const char *p, const char *pEnd) {
    for (; p < pEnd; p++)
        if (*p == '/' || *p == '"')
            return true;
    return false;
}

// codeScan of pass 1 and braceScan at once from p: wInfo with LI_COMMENT set exactly when no
// code was seen, LI_LINE_COMMENT added when a // comment starts.
// wInfo with LI_COMMENT set exactly when the line held no code.
static WORD lineWord(WORD wInfo, bool bCode) {
    return bCode ? (WORD)(wInfo & ~LI_COMMENT) : (WORD)(wInfo | LI_COMMENT);
}

// pKnownStop, when the caller has it: p is the line's first non-white byte, and pKnownStop the
// first byte the scan stops at from there.
template <class Braces>
static WORD fusedScan(const char *p, WORD wInfo, CPassState *pState, LONG i, Braces *pBraces,
                      const char *pKnownStop = nullptr) {
    bool bCode = false;
    for (;;) {
        if (!bCode) {
            if (!pKnownStop)
                p = fnSkipWhite(p);
            if (*p == '\0')
                break;
            bCode = !(p[0] == '/' && (p[1] == '/' || p[1] == '*'));
        }
        p = pKnownStop ? pKnownStop : fnSkipToAny<'/', '"', '\'', '{', '}'>(p);
        pKnownStop = nullptr;
        switch (*p) {
        case '\0':
            return lineWord(wInfo, bCode);
        case '/':
            if (p[1] == '/') {
                wInfo |= LI_LINE_COMMENT;
                return lineWord(wInfo, bCode);
            }
            if (p[1] == '*') {
                const char *pClose = fnFindCommentEnd(p + 2);
                if (!pClose) {
                    pState->bInComment = true;
                    return lineWord(wInfo, bCode);
                }
                p = pClose + 2;
            } else {
                p++;
            }
            break;
        case '"':
            p = fnStringEnd(p + 1);
            if (!p) {
                pState->bInString = true;
                return (WORD)(wInfo & ~LI_COMMENT);
            }
            break;
        case '\'': {
            const char *pAfter = charLiteralEnd(p + 1);
            if (pAfter != p + 1 && literalHoldsPassMarks(p + 1, pAfter - 1)) {
                braceScan(p, i, pBraces);
                return fnCodeScanFrom(p + 1, wInfo, true, pState);
            }
            p = pAfter;
            break;
        }
        case '{':
        case '}':
            p = braceAt(p, i, pBraces);
            break;
        }
    }
    return (WORD)(wInfo | LI_COMMENT);
}

// A line's first non-white byte, and the first byte from there on that a scan stops at.
struct LineStart {
    const char *pFirst;
    const char *pStop;
};

// Lines start with two scans on the same sixteen bytes, for the first non-white byte and for
// the first of cStops: they are read once. As fnScanBlocks, aligned loads read no further than
// the zero's block.
template <char... cStops>
__attribute__((no_sanitize("address"))) static LineStart lineStart(const char *p) {
#ifdef __SSE2__
    unsigned nOffset = (unsigned)((uintptr_t)p & 15);
    const char *pBlock = p - nOffset;
    __m128i v = _mm_load_si128((const __m128i *)pBlock);
    unsigned nMask = fnNonWhiteBits(v) & (0xFFFFu << nOffset);
    while (!nMask) {
        pBlock += 16;
        v = _mm_load_si128((const __m128i *)pBlock);
        nMask = fnNonWhiteBits(v);
    }
    const char *pFirst = pBlock + __builtin_ctz(nMask);
    nMask = fnStopBits<cStops...>(v) & (0xFFFFu << __builtin_ctz(nMask));
    while (!nMask) {
        pBlock += 16;
        nMask = fnStopBits<cStops...>(_mm_load_si128((const __m128i *)pBlock));
    }
    return {pFirst, pBlock + __builtin_ctz(nMask)};
#else
    const char *pFirst = fnSkipWhite(p);
    return {pFirst, fnSkipToAny<cStops...>(pFirst)};
#endif
}

static WORD blankBit(WORD wInfo, bool bBlank) {
    return bBlank ? (WORD)(wInfo | LI_BLANK) : (WORD)(wInfo & ~LI_BLANK);
}

// fnClassifyCLine and lineBraces of line i in one walk; wPrev is the new word of the line before.
template <class Braces>
static WORD fusedLine(const LineStore *pStore, LONG i, WORD wInfo, WORD wPrev, CPassState *pState,
                      Braces *pBraces) {
    const char *szText = pStore->lhpLineArray[i];
    if (!pState->bInComment && !pState->bInString) {
        LineStart start = lineStart<'/', '"', '\'', '{', '}'>(szText);
        bool bBlank = *start.pFirst == '\0';
        wInfo = blankBit(wInfo, bBlank);
        if (fnIsCommentContinuation(wInfo, wPrev))
            wInfo |= LI_CONT_COMMENT | LI_LINE_COMMENT | LI_COMMENT;
        else if (!bBlank)
            wInfo = fusedScan(start.pFirst, wInfo, pState, i, pBraces, start.pStop);
        return fnOpenBits(wInfo, pState);
    }
    if (pState->bInComment) {
        // No white space is a '*': the first '*' from the first non-white byte on is the line's.
        LineStart start = lineStart<'*'>(szText);
        wInfo = blankBit(wInfo, *start.pFirst == '\0');
        const char *pClose = *start.pStop == '\0'    ? nullptr
                             : start.pStop[1] == '/' ? start.pStop
                                                     : fnFindCommentEnd(start.pStop + 1);
        if (!pClose) {
            wInfo |= LI_COMMENT;
        } else {
            pState->bInComment = false;
            wInfo = fusedScan(pClose + 2, wInfo, pState, i, pBraces);
        }
    } else {
        wInfo = blankBit(wInfo, *fnSkipWhite(szText) == '\0');
        const char *pAfter = fnStringEnd(szText);
        if (pAfter) {
            pState->bInString = false;
            wInfo = fusedScan(pAfter, wInfo, pState, i, pBraces);
        }
    }
    return fnOpenBits(wInfo, pState);
}

WORD fnClassifyCLineBraces(const LoadedFile *pFile, LONG i, WORD wInfo, WORD wPrev,
                           CPassState *pState, BraceMarks *pBraces) {
    BraceList list = {pBraces};
    return fusedLine(&pFile->lineStore, i, wInfo, wPrev, pState, &list);
}

WORD fnClassifyCCollect(LoadedFile *pFile, LONG lFrom, LONG lTo, WORD wPrev, CPassState *pState,
                        BraceMarks *pBraces) {
    const LineStore *pStore = &pFile->lineStore;
    WORD *pInfo = pStore->lhpLineInfoArr;
    BraceList list = {pBraces};
    for (LONG i = lFrom; i < lTo; i++)
        wPrev = pInfo[i] = fusedLine(pStore, i, pInfo[i], wPrev, pState, &list);
    return wPrev;
}

void fnClassifyCOneWalk(LoadedFile *pFile) {
    const LineStore *pStore = &pFile->lineStore;
    WORD *pInfo = pStore->lhpLineInfoArr;
    LONG lCount = pStore->lLineCount;
    CPassState state = {false, false};
    FinderState finder = {pFile, 0, {0, 0, 0}};
    WORD wPrev = 0;
    for (LONG i = 0; i < lCount; i++)
        wPrev = pInfo[i] = fusedLine(pStore, i, pInfo[i], wPrev, &state, &finder);
    giveTops(pFile);
}

// ---- Phase 2: heading tops ----

// What the top scan met first: '}', '=', or 0 for neither. Quotes are not special here. The
// line is scanned untrimmed: leading and trailing white space is passed over anyway and holds
// no "*/", so the result is that of the trimmed copy.
static char topScan(const char *p) {
    for (;;) {
        p = fnSkipToAny<'/', '{', '}', '='>(p);
        switch (*p) {
        case '}':
        case '=':
            return *p;
        case '\0':
        case '{':
            return 0;
        default: // '/'
            if (p[1] == '/')
                return 0;
            if (p[1] == '*') {
                const char *pClose = fnFindCommentEnd(p + 2);
                if (!pClose)
                    return 0;
                p = pClose + 2;
            } else {
                p++;
            }
        }
    }
}

// Whether the heading search stops at line j for a function starting at lStart; *plTop gets
// the top when it does.
static bool topStopsAt(const LineStore *pStore, LONG j, LONG lStart, LONG *plTop) {
    const char *szText = pStore->lhpLineArray[j];
    WORD wPrev = j > 0 ? pStore->lhpLineInfoArr[j - 1] : 0;
    if (j < lStart && fnIsBlankText(szText)) {
        *plTop = j + 1;
        return true;
    }
    if (wPrev & LI_OPEN_COMMENT) {
        *plTop = j;
        return true;
    }
    char cFound = topScan(szText);
    if (cFound == '}') {
        *plTop = j + 1 < lStart ? j + 1 : lStart;
        return true;
    }
    if ((wPrev & LI_COMMENT) || cFound == '=') {
        *plTop = j;
        return true;
    }
    return false;
}

// Below a function's start line, whether the search stops at a line depends on that line alone.
// Starts only grow, so the stretch a search walked through without stopping, and where it
// stopped, answer every later search that reaches it: a file of heading-less one-line
// functions would otherwise cost a walk to the file's top per function.
namespace {
struct TopMemo {
    LONG lFrom; // searches from any line in lStop..lFrom (below their start) end with lTop
    LONG lStop;
    LONG lTop;
};
} // namespace

static LONG headingTop(const LineStore *pStore, LONG lStart, TopMemo *pMemo) {
    LONG lTop = 0;
    if (lStart >= 0 && topStopsAt(pStore, lStart, lStart, &lTop))
        return lTop;
    LONG lFrom = lStart - 1;
    bool bMemoUsable = pMemo->lFrom < lStart;
    LONG j = lFrom;
    for (; j >= 0; j--) {
        if (bMemoUsable && j >= pMemo->lStop && j <= pMemo->lFrom) {
            lTop = pMemo->lTop;
            j = pMemo->lStop;
            break;
        }
        if (topStopsAt(pStore, j, lStart, &lTop))
            break;
    }
    if (j < 0)
        lTop = 0; // ran past the first line: the heading starts the file
    *pMemo = TopMemo{lFrom, j, lTop};
    return lTop;
}

static void giveTops(LoadedFile *pFile) {
    LONG lFunctions = fnQueueCount(&pFile->functionQueue);
    // Each part starts with an empty memo and may walk once through headings another part's
    // memo would have answered; with fewer functions the threads cost more than they save.
    size_t nParts = lFunctions < TOPS_PARALLEL_MIN ? 1 : std::min(fnProcessorsAllowed(), 8u);
    fnGiveTopsInParts(pFile, nParts);
}

// The tops are written into the queued extents where they lie.
void fnGiveTopsInParts(LoadedFile *pFile, size_t nParts) {
    const LineStore *pStore = &pFile->lineStore;
    if (nParts <= 1) {
        TopMemo memo = {-1, 0, 0}; // covers no line yet
        fnQueueForEach(&pFile->functionQueue,
                       [&](FunctionExtent *p) { p->lTop = headingTop(pStore, p->lStart, &memo); });
        return;
    }
    std::vector<FunctionExtent *> extents;
    extents.reserve((size_t)fnQueueCount(&pFile->functionQueue));
    fnQueueForEach(&pFile->functionQueue, [&](FunctionExtent *p) { extents.push_back(p); });
    // The memo only saves walks: a search answers alike from any memo or none.
    size_t n = extents.size();
    fnOnThreads(nParts, [&](size_t k) {
        TopMemo memo = {-1, 0, 0};
        for (size_t e = n * k / nParts; e < n * (k + 1) / nParts; e++)
            extents[e]->lTop = headingTop(pStore, extents[e]->lStart, &memo);
    });
}

void fnFindCFunctions(LoadedFile *pFile) {
    matchBraces(pFile);
    fnGiveTopsInParts(pFile, 1);
}

void fnFindCFunctionsFrom(LoadedFile *pFile, const std::vector<BraceMarks> &braces) {
    FinderState finder = {pFile, 0, {0, 0, 0}};
    for (const BraceMarks &stretch : braces)
        for (LONG n : stretch) {
            if (n > 0)
                finder.open(n - 1);
            else
                finder.close(-n - 1);
        }
    giveTops(pFile);
}

// ---- The Functions list ----

// Row texts come from large blocks handed out front to back and are released all together by
// the next build: a file of a million one-line functions would otherwise cost millions of
// small allocations per build.
struct RowBlock {
    RowBlock *pNext;
    size_t nUsed;
    size_t nSize;
    char aText[1];
};
static const size_t ROW_BLOCK_BYTES = 1 << 16;

static void releaseRows(FunctionsList *pList) {
    while (pList->pRowBlocks) {
        RowBlock *pNext = pList->pRowBlocks->pNext;
        std::free(pList->pRowBlocks);
        pList->pRowBlocks = pNext;
    }
    pList->nRowCount = 0;
    pList->nFunctionCount = 0;
}

// *ppBlocks is the list of blocks the row goes into, newest first.
static char *newRow(RowBlock **ppBlocks, const char *szText) {
    size_t nNeed = std::strlen(szText) + 1;
    RowBlock *pBlock = *ppBlocks;
    if (!pBlock || pBlock->nSize - pBlock->nUsed < nNeed) {
        size_t nSize = nNeed > ROW_BLOCK_BYTES ? nNeed : ROW_BLOCK_BYTES;
        pBlock = (RowBlock *)PlatformAlloc(sizeof(RowBlock) + nSize);
        if (!pBlock)
            return nullptr;
        pBlock->pNext = *ppBlocks;
        pBlock->nUsed = 0;
        pBlock->nSize = nSize;
        *ppBlocks = pBlock;
    }
    char *szRow = pBlock->aText + pBlock->nUsed;
    std::memcpy(szRow, szText, nNeed);
    pBlock->nUsed += nNeed;
    return szRow;
}

static const char *lineOrEmpty(const LineStore *pStore, LONG l) {
    return l >= 0 && l < pStore->lLineCount ? pStore->lhpLineArray[l] : "";
}

static char *appendNumber(char *p, long lValue) {
    char szDigits[24];
    int n = 0;
    unsigned long ulValue = lValue < 0 ? 0UL - (unsigned long)lValue : (unsigned long)lValue;
    do {
        szDigits[n++] = (char)('0' + ulValue % 10);
        ulValue /= 10;
    } while (ulValue);
    if (lValue < 0)
        *p++ = '-';
    while (n > 0)
        *p++ = szDigits[--n];
    return p;
}

// The text of "%s %ld %ld  " with "   Line limits:", written by hand: printf's parsing was a
// tenth of building the list for a file of a million small functions.
void fnLineLimitsRow(char *szOut, long lFirst, long lLast) {
    static const char szLabel[] = "   Line limits: ";
    std::memcpy(szOut, szLabel, sizeof szLabel - 1);
    char *p = appendNumber(szOut + sizeof szLabel - 1, lFirst);
    *p++ = ' ';
    p = appendNumber(p, lLast);
    std::memcpy(p, "  ", 3);
}

bool fnLineLimitsOfRow(const LoadedFile *pFile, const char *szRow, LONG *plFirst, LONG *plLast) {
    const char *p = szRow;
    while (*p && !std::isdigit((unsigned char)*p))
        p++;
    long lFirst, lLast;
    if (std::sscanf(p, "%ld %ld", &lFirst, &lLast) != 2)
        return false;
    *plFirst = std::max<LONG>((LONG)lFirst - 1, 0);
    *plLast = std::min<LONG>((LONG)lLast - 1, pFile->lineStore.lLineCount - 1);
    return true;
}

// Stores one function's rows from row lFirstRow on; 1, or 0 when a row could not be made (the
// rows made stay unused in their block until the next build).
static int storeGroup(const LoadedFile *pFile, const FunctionExtent *pExtent, LONG lFirstRow,
                      RowBlock **ppBlocks) {
    const LineStore *pStore = &pFile->lineStore;
    const FunctionsList &list = pFile->functionsList;
    char szLimits[64];
    fnLineLimitsRow(szLimits, pExtent->lTop + 1, pExtent->lEnd + 1);
    const char *aszRows[4];
    int nRows = 0;
    aszRows[nRows++] = lineOrEmpty(pStore, pExtent->lTop);
    if (list.nTwoLine)
        aszRows[nRows++] = lineOrEmpty(pStore, pExtent->lTop + 1);
    aszRows[nRows++] = szLimits;
    aszRows[nRows++] = "  ";
    char **ppRows = list.array_fctn + lFirstRow;
    for (int k = 0; k < nRows; k++) {
        ppRows[k] = newRow(ppBlocks, aszRows[k]);
        if (!ppRows[k])
            return 0;
    }
    return 1;
}

static void arrayRefused(LoadedFile *pFile, const char *szCaption) {
    fnDiagnose(&pFile->diagnostics, DG_NO_MEMORY, "Insufficient memory", szCaption);
    pFile->functionsList.nFunctionCount = pFile->functionsList.nRowCount = 0;
}

// Sizes both arrays for the counts just taken; on failure both counts become 0.
static void sizeArrays(LoadedFile *pFile) {
    FunctionsList &list = pFile->functionsList;
    char **ppRows =
        (char **)PlatformRealloc(list.array_fctn, (size_t)list.nRowCount * sizeof(char *));
    if (!ppRows)
        return arrayRefused(pFile, "Tallyquill, array_fctn");
    list.array_fctn = ppRows;
    WORD *pClicks =
        (WORD *)PlatformRealloc(list.bFline_click, (size_t)list.nRowCount * sizeof(WORD));
    if (!pClicks)
        return arrayRefused(pFile, "Tallyquill, bFline_click");
    list.bFline_click = pClicks;
}

// Stores the groups of extents lFrom..lTo-1 into *ppBlocks; the first group that could not be
// made, or lTo.
static LONG storeGroups(const LoadedFile *pFile, const std::vector<FunctionExtent> &extents,
                        LONG lFrom, LONG lTo, RowBlock **ppBlocks) {
    const LineStore *pStore = &pFile->lineStore;
    LONG lRowsPerGroup = 3 + pFile->functionsList.nTwoLine;
    // The heading lines lie all over the file: their texts are asked for some groups ahead, or
    // each group would wait for memory twice, for the line's address and for its text.
    const LONG lAhead = 8;
    char **ppText = pStore->lhpLineArray;
    auto topOf = [&](LONG l) {
        return std::clamp<LONG>(extents[l].lTop, 0, pStore->lLineCount - 1);
    };
    for (LONG l = lFrom; l < lTo; l++) {
        if (l + 2 * lAhead < lTo)
            __builtin_prefetch(ppText + topOf(l + 2 * lAhead));
        if (l + lAhead < lTo)
            __builtin_prefetch(ppText[topOf(l + lAhead)]);
        if (!storeGroup(pFile, &extents[l], l * lRowsPerGroup, ppBlocks))
            return l;
    }
    return lTo;
}

// From this many functions on, the groups are made in parts on several threads: most of the
// time goes in waiting for the heading lines' texts, which threads wait for side by side.
#define GROUPS_PARALLEL_MIN 4096L

// Fills the groups from the queue. A row that cannot be made ends the list after the groups
// completed so far, so every group shown has its line-limits row for a click to read.
static void fillGroups(LoadedFile *pFile) {
    FunctionsList &list = pFile->functionsList;
    LONG lRowsPerGroup = 3 + list.nTwoLine;
    std::vector<FunctionExtent> extents;
    extents.reserve((size_t)list.nFunctionCount);
    FunctionExtent extent;
    while (!fnQueueEmpty(&pFile->functionQueue) && (LONG)extents.size() < list.nFunctionCount) {
        fnQueuePop(&pFile->functionQueue, &extent);
        extents.push_back(extent);
    }
    LONG lCount = (LONG)extents.size();
    std::vector<LONG> starts = fnChunkStarts(lCount, GROUPS_PARALLEL_MIN / 4);
    if (lCount < GROUPS_PARALLEL_MIN || starts.empty())
        starts = {0};
    size_t nParts = starts.size();
    std::vector<RowBlock *> blocks(nParts, nullptr);
    std::vector<LONG> failed(nParts, lCount);
    fnOnThreads(nParts, [&](size_t k) {
        LONG lTo = k + 1 < nParts ? starts[k + 1] : lCount;
        LONG lStop = storeGroups(pFile, extents, starts[k], lTo, &blocks[k]);
        if (lStop < lTo)
            failed[k] = lStop;
    });
    // Every part's blocks join the list's, so that the next build releases them.
    for (RowBlock *pBlock : blocks)
        while (pBlock) {
            RowBlock *pNext = pBlock->pNext;
            pBlock->pNext = list.pRowBlocks;
            list.pRowBlocks = pBlock;
            pBlock = pNext;
        }
    LONG lDone = *std::min_element(failed.begin(), failed.end());
    if (lDone < lCount)
        fnDiagnose(&pFile->diagnostics, DG_NO_MEMORY, "Insufficient memory",
                   "Tallyquill, array_fctn");
    list.nFunctionCount = lDone;
    list.nRowCount = lDone * lRowsPerGroup;
}

void fnBuildFunctionsList(LoadedFile *pFile, const Settings &settings) {
    FunctionsList &list = pFile->functionsList;
    list.nTwoLine = settings.nTwoLine == FT_TWO_LINES ? 1 : 0;
    releaseRows(&list);
    list.nFunctionCount = fnQueueCount(&pFile->functionQueue);
    list.nRowCount = (3 + list.nTwoLine) * list.nFunctionCount;
    if (list.nFunctionCount != 0)
        sizeArrays(pFile);
    for (LONG r = 0; r < list.nRowCount; r++)
        list.bFline_click[r] = 0;
    fillGroups(pFile);
    // After a failed allocation records can remain; the list is their only lasting form, so the
    // queue is left empty in every case.
    fnQueueClear(&pFile->functionQueue);
    pFile->bFunctionsRebuilt = true;
}

int fnCreateFunctionsList(LoadedFile *pFile) {
    FunctionsList &list = pFile->functionsList;
    list.array_fctn = (char **)PlatformAlloc(sizeof(char *));
    list.bFline_click = (WORD *)PlatformAlloc(sizeof(WORD));
    list.nFunctionCount = list.nRowCount = 0;
    list.nTwoLine = 0;
    return list.array_fctn && list.bFline_click;
}

void fnDestroyFunctionsList(LoadedFile *pFile) {
    FunctionsList &list = pFile->functionsList;
    releaseRows(&list);
    std::free(list.array_fctn);
    std::free(list.bFline_click);
    list.array_fctn = nullptr;
    list.bFline_click = nullptr;
    list.nFunctionCount = list.nRowCount = 0;
}

void fnClearFunctionClicks(LoadedFile *pFile) {
    FunctionsList &list = pFile->functionsList;
    for (LONG r = 0; r < list.nRowCount; r++)
        list.bFline_click[r] = 0;
}

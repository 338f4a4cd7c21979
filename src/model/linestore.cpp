#include "model/loadedfile.h"

#include "model/parallel.h"
#include "platform/memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

// Blocks are aligned to 2 MiB and offered to the kernel for huge pages: a file of a million
// lines otherwise spends more time in page faults than in being split.
static const size_t HUGE_PAGE_BYTES = 2u << 20;
static const size_t TEXT_BLOCK_BYTES = 4u << 20;

// nExpected: the bytes of text still to come (SIZE_MAX: unknown); with bTouch the pages they
// will fill are faulted in here, so that another thread can pay for their clearing.
static TextBlock *newTextBlock(size_t nSize, size_t nExpected, bool bTouch = false) {
    size_t nBytes = (sizeof(TextBlock) + nSize + HUGE_PAGE_BYTES - 1) & ~(HUGE_PAGE_BYTES - 1);
    void *pMemory = PlatformAlignedAlloc(HUGE_PAGE_BYTES, nBytes);
    if (!pMemory)
        return nullptr;
    size_t nUsed = nBytes;
    if (nExpected < nBytes - sizeof(TextBlock))
        nUsed = sizeof(TextBlock) + nExpected;
    size_t nHuge = nUsed == nBytes ? nBytes : nUsed & ~(HUGE_PAGE_BYTES - 1);
    if (nHuge > 0)
        madvise(pMemory, nHuge, MADV_HUGEPAGE);
    if (bTouch)
        for (size_t i = 0; i < nUsed; i += 4096)
            ((volatile char *)pMemory)[i] = 0;
    TextBlock *pBlock = (TextBlock *)pMemory;
    pBlock->nSize = nBytes - sizeof(TextBlock);
    return pBlock;
}

// ---- The block made ahead --------------------------------------------------------------------
// The kernel clears every page of a large file's texts as it is first written, a third of a
// load on one thread. Where the file will need another block and another processor is free,
// that block is made and faulted in by a thread while the current one fills.

static TextBlock *takeAhead(TextSupply *pSupply) {
    if (pSupply->aheadThread.joinable())
        pSupply->aheadThread.join();
    TextBlock *pBlock = pSupply->pAhead;
    pSupply->pAhead = nullptr;
    return pBlock;
}

static bool otherProcessorFree() {
    static const bool bFree = fnProcessorsAllowed() > 1;
    return bFree;
}

static void prepareAhead(TextSupply *pSupply, size_t nExpected) {
    if (pSupply->aheadThread.joinable() || pSupply->pAhead || !otherProcessorFree())
        return;
    pSupply->aheadThread = std::thread([pSupply, nExpected] {
        pSupply->pAhead = newTextBlock(TEXT_BLOCK_BYTES, nExpected, true);
    });
}

void fnArenaExpect(TextArena *pArena, size_t nBytes) {
    pArena->nExpected = nBytes;
    if (nBytes == SIZE_MAX && pArena->pSupply)
        std::free(takeAhead(pArena->pSupply));
}

void fnFreeTextSupply(TextSupply *pSupply) {
    std::free(takeAhead(pSupply));
    std::free(pSupply->pSpareBlock);
    pSupply->pSpareBlock = nullptr;
}

void fnOfferHugePages(void *p, size_t nBytes) {
    uintptr_t nFrom = ((uintptr_t)p + HUGE_PAGE_BYTES - 1) & ~(uintptr_t)(HUGE_PAGE_BYTES - 1);
    uintptr_t nTo = ((uintptr_t)p + nBytes) & ~(uintptr_t)(HUGE_PAGE_BYTES - 1);
    if (nTo > nFrom)
        madvise((void *)nFrom, nTo - nFrom, MADV_HUGEPAGE);
}

// ---- Arenas ----------------------------------------------------------------------------------

// Bytes of text the arena's next block is expected to hold.
static size_t stillExpected(const TextArena *pArena) {
    if (pArena->nWhole == SIZE_MAX)
        return pArena->nExpected;
    size_t nHeld = 0;
    for (const TextBlock *p = pArena->pBlocks; p; p = p->pNext)
        nHeld += p->nUsed;
    return pArena->nWhole > nHeld ? pArena->nWhole - nHeld : 0;
}

// The spare block and the block made ahead serve the file's texts only: a loading thread's
// arena is filled while the others fill theirs, each clearing its own pages.
static TextBlock *fileTextBlock(TextArena *pArena, size_t nSize) {
    TextSupply *pSupply = pArena->pSupply;
    TextBlock *pBlock = nullptr;
    if (pSupply->pSpareBlock && pSupply->pSpareBlock->nSize >= nSize) {
        pBlock = pSupply->pSpareBlock;
        pSupply->pSpareBlock = nullptr;
        return pBlock;
    }
    if (pSupply->aheadThread.joinable() || pSupply->pAhead) {
        pBlock = takeAhead(pSupply);
        if (pBlock && pBlock->nSize < nSize) {
            std::free(pBlock);
            pBlock = nullptr;
        }
    }
    if (!pBlock)
        pBlock = newTextBlock(nSize, pArena->nExpected);
    return pBlock;
}

char *fnArenaRoom(TextArena *pArena, size_t nRoom) {
    TextBlock *pLast = pArena->pBlocks;
    if (!pLast || pLast->nSize - pLast->nUsed < nRoom) {
        size_t nSize = nRoom > TEXT_BLOCK_BYTES ? nRoom : TEXT_BLOCK_BYTES;
        TextBlock *pBlock = pArena->pSupply ? fileTextBlock(pArena, nSize)
                                            : newTextBlock(nSize, stillExpected(pArena));
        if (!pBlock)
            return nullptr;
        pBlock->pNext = pArena->pBlocks;
        pBlock->nUsed = 0;
        pArena->pBlocks = pBlock;
        if (pArena->pSupply && pArena->nExpected != SIZE_MAX && pArena->nExpected > pBlock->nSize)
            prepareAhead(pArena->pSupply, pArena->nExpected - pBlock->nSize);
    }
    return pArena->pBlocks->aText + pArena->pBlocks->nUsed;
}

char *fnArenaAllocText(TextArena *pArena, const char *szText, size_t nLen) {
    char *pText = fnArenaRoom(pArena, nLen + 1);
    if (!pText)
        return nullptr;
    std::memcpy(pText, szText, nLen);
    pText[nLen] = '\0';
    fnArenaCommit(pArena, nLen + 1);
    return pText;
}

void fnJoinTextArena(TextArena *pInto, TextArena *pArena) {
    while (TextBlock *pBlock = pArena->pBlocks) {
        pArena->pBlocks = pBlock->pNext;
        pBlock->pNext = pInto->pBlocks;
        pInto->pBlocks = pBlock;
    }
}

void fnFreeTextArena(TextArena *pArena) {
    TextSupply *pSupply = pArena->pSupply;
    while (TextBlock *pBlock = pArena->pBlocks) {
        pArena->pBlocks = pBlock->pNext;
        if (pSupply && !pSupply->pSpareBlock && pBlock->nSize <= 2 * TEXT_BLOCK_BYTES)
            pSupply->pSpareBlock = pBlock;
        else
            std::free(pBlock);
    }
}

// ---- The line store --------------------------------------------------------------------------

LoadedFile::~LoadedFile() {
    fnDestroyLineStore(this);
    fnDestroyFunctionsList(this);
    fnReleaseReport(this);
    fnFreeWorkBuffers(this);
    fnQueueFree(&functionQueue);
    if (reading.fdReading >= 0)
        close(reading.fdReading);
    if (reading.fdOpened >= 0)
        close(reading.fdOpened);
}

int fnCreateLineStore(LoadedFile *pFile) {
    LineStore &store = pFile->lineStore;
    store.lLineCount = 0;
    store.nLineWidth = 0;
    store.lhpLineInfoArr = (WORD *)PlatformAlloc(64);
    store.lhpLineArray = (char **)PlatformAlloc(128);
    return store.lhpLineInfoArr && store.lhpLineArray;
}

void fnDestroyLineStore(LoadedFile *pFile) {
    LineStore &store = pFile->lineStore;
    fnFreeTextArena(&pFile->texts);
    fnFreeTextSupply(&pFile->textSupply);
    std::free(store.lhpLineInfoArr);
    store.lhpLineInfoArr = nullptr;
    std::free(store.lhpLineArray);
    store.lhpLineArray = nullptr;
    store.lLineCount = 0;
}

int fnAllocWorkBuffers(LoadedFile *pFile) {
    pFile->pReadBuffer = (char *)PlatformAlloc(READ_BUFFER_SIZE);
    if (!pFile->pReadBuffer) {
        fnDiagnose(&pFile->diagnostics, DG_NO_MEMORY, "No space left in heap for file read!");
        return 0;
    }
    pFile->pScratch = (char **)PlatformAlloc(128);
    if (!pFile->pScratch) {
        fnDiagnose(&pFile->diagnostics, DG_NO_MEMORY, "global space problems");
        return 0;
    }
    return 1;
}

void fnFreeWorkBuffers(LoadedFile *pFile) {
    std::free(pFile->pReadBuffer);
    pFile->pReadBuffer = nullptr;
    std::free(pFile->pScratch);
    pFile->pScratch = nullptr;
}

// Fourfold, but never past what the file can hold (one slot spare, which the growth test needs)
// nor past what a 32-bit count reaches: from a billion lines on the product would overflow.
LONG fnNextLineCapacity(LONG lCapacity, LONG lHint) {
    long long lNew = (long long)lCapacity * 4;
    if (lHint < LINE_CAPACITY_MAX && lHint + 1 > lCapacity && lNew > (long long)lHint + 1)
        lNew = (long long)lHint + 1;
    if (lNew > LINE_CAPACITY_MAX)
        lNew = LINE_CAPACITY_MAX;
    return lNew > lCapacity ? (LONG)lNew : 0;
}

// realloc keeps the pointers, so the scratch block need not hold a copy of them while the
// array moves; it must still exist, since without it the growth fails as it always has.
int fnGlobalNew(LoadedFile *pFile, LONG *plCapacity) {
    LineStore &store = pFile->lineStore;
    if (!pFile->pScratch) {
        fnDiagnose(&pFile->diagnostics, DG_NO_MEMORY, "Insufficient memory in fnGlobalNew");
        store.lLineCount = 0;
        return 0;
    }
    LONG lNew = fnNextLineCapacity(*plCapacity, pFile->lLinesHint);
    if (!lNew) {
        fnDiagnose(&pFile->diagnostics, DG_TOO_MANY_LINES,
                   "Too many lines: at most 2147483646 can be loaded", "Tallyquill, lhpLineArray");
        store.lLineCount = 0;
        return 0;
    }
    char **pArray = (char **)PlatformRealloc(store.lhpLineArray, (size_t)lNew * sizeof(char *));
    if (!pArray) {
        fnDiagnose(&pFile->diagnostics, DG_NO_MEMORY, "Insufficient memory, fnGlobalNew");
        store.lLineCount = 0;
        return 0;
    }
    *plCapacity = lNew;
    store.lhpLineArray = pArray;
    return 1;
}

void fnHintLineCount(LoadedFile *pFile, LONG lMostLines) {
    pFile->lLinesHint =
        lMostLines > 0 && lMostLines < LINE_CAPACITY_MAX ? lMostLines : LINE_CAPACITY_MAX;
}

void fnClearLineInfo(LoadedFile *pFile, LONG n) {
    WORD *pInfo = pFile->lineStore.lhpLineInfoArr;
    for (LONG i = 0; i < n; i++)
        pInfo[i] &= LI_RESERVED;
}

void fnFreeLineStore(LoadedFile *pFile) {
    fnFreeTextArena(&pFile->texts);
    pFile->lineStore.lLineCount = 0;
}

char *fnAllocLineText(LoadedFile *pFile, const char *szText, size_t nLen) {
    return fnArenaAllocText(&pFile->texts, szText, nLen);
}

// ---- Function queue --------------------------------------------------------------------------

#define QUEUE_NODES_PER_BLOCK 1024
struct NodeBlock {
    NodeBlock *pNext;
    FunctionNode aNodes[QUEUE_NODES_PER_BLOCK];
};

static FunctionNode *newNode(FunctionQueue *pQueue) {
    if (!pQueue->pFree) {
        NodeBlock *pBlock = (NodeBlock *)PlatformAlloc(sizeof(NodeBlock));
        if (!pBlock)
            return nullptr;
        pBlock->pNext = pQueue->pBlocks;
        pQueue->pBlocks = pBlock;
        for (int i = QUEUE_NODES_PER_BLOCK - 1; i >= 0; i--) {
            pBlock->aNodes[i].pNext = pQueue->pFree;
            pQueue->pFree = &pBlock->aNodes[i];
        }
    }
    FunctionNode *pNode = pQueue->pFree;
    pQueue->pFree = pNode->pNext;
    return pNode;
}

bool fnQueueEmpty(const FunctionQueue *pQueue) {
    return pQueue->pHead == nullptr;
}

bool fnQueuePush(FunctionQueue *pQueue, const FunctionExtent *pExtent) {
    FunctionNode *pNode = newNode(pQueue);
    if (!pNode)
        return false;
    pNode->extent = *pExtent;
    pNode->pNext = nullptr;
    if (fnQueueEmpty(pQueue))
        pQueue->pHead = pNode;
    else
        pQueue->pTail->pNext = pNode;
    pQueue->pTail = pNode;
    return true;
}

void fnQueueFunction(LoadedFile *pFile, const FunctionExtent *pExtent) {
    if (!fnQueuePush(&pFile->functionQueue, pExtent))
        fnDiagnose(&pFile->diagnostics, DG_NO_MEMORY, "Global heap full.  Error.");
}

void fnQueuePop(FunctionQueue *pQueue, FunctionExtent *pOut) {
    if (fnQueueEmpty(pQueue))
        return;
    FunctionNode *pHead = pQueue->pHead;
    *pOut = pHead->extent;
    pQueue->pHead = pHead->pNext;
    pHead->pNext = pQueue->pFree;
    pQueue->pFree = pHead;
}

LONG fnQueueCount(const FunctionQueue *pQueue) {
    LONG n = 0;
    for (const FunctionNode *p = pQueue->pHead; p; p = p->pNext)
        n++;
    return n;
}

void fnQueueClear(FunctionQueue *pQueue) {
    FunctionExtent extent;
    while (!fnQueueEmpty(pQueue))
        fnQueuePop(pQueue, &extent);
}

void fnQueueFree(FunctionQueue *pQueue) {
    while (NodeBlock *pBlock = pQueue->pBlocks) {
        pQueue->pBlocks = pBlock->pNext;
        std::free(pBlock);
    }
    pQueue->pHead = pQueue->pTail = pQueue->pFree = nullptr;
}

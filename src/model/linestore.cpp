#include "model/linestore.h"

#include "model/alert.h"

#include "model/appwindows.h"
#include "model/parallel.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <thread>

static char *s_pReadBuffer;                   // the 8192-byte chunk buffer; NULL when not allocated
static char **s_pScratch;                     // copy of the line pointers while lhpLineArray grows
static LONG s_lLinesHint = LINE_CAPACITY_MAX; // the most lines the load in progress can make

// Line texts come from large blocks handed out front to back: a million small allocations
// would cost more than reading the file. Every text is released at once by the next load or
// Close File, which is the only way texts are ever released.
static TextArena s_texts;
// One block of the usual size outlives the release of the texts for the next load: a fresh
// block costs the kernel a cleared huge page, which for a run over thousands of small files
// was most of the time spent.
static TextBlock *s_pSpareBlock;

// Blocks are aligned to 2 MiB and offered to the kernel for huge pages: a file of a million
// lines otherwise spends more time in page faults than in being split.
static const size_t HUGE_PAGE_BYTES = 2u << 20;
static const size_t TEXT_BLOCK_BYTES = 4u << 20;

// nExpected: the bytes of text still to come (SIZE_MAX: unknown); with bTouch the pages they
// will fill are faulted in here, so that another thread can pay for their clearing.
static TextBlock *newTextBlock(size_t nSize, size_t nExpected, bool bTouch = false) {
    size_t nBytes = (sizeof(TextBlock) + nSize + HUGE_PAGE_BYTES - 1) & ~(HUGE_PAGE_BYTES - 1);
    void *pMemory = std::aligned_alloc(HUGE_PAGE_BYTES, nBytes);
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

// The kernel clears every page of a large file's texts as it is first written, a third of a
// load on one thread. Where the file will need another block and another processor is free,
// that block is made and faulted in by a thread while the current one fills.
static TextBlock *s_pAhead;
static std::thread s_aheadThread;

static TextBlock *takeAhead() {
    if (s_aheadThread.joinable())
        s_aheadThread.join();
    TextBlock *pBlock = s_pAhead;
    s_pAhead = nullptr;
    return pBlock;
}

static bool otherProcessorFree() {
    static const bool bFree = fnProcessorsAllowed() > 1;
    return bFree;
}

static void prepareAhead(size_t nExpected) {
    if (s_aheadThread.joinable() || s_pAhead || !otherProcessorFree())
        return;
    s_aheadThread =
        std::thread([nExpected] { s_pAhead = newTextBlock(TEXT_BLOCK_BYTES, nExpected, true); });
}

void fnLineTextExpect(size_t nBytes) {
    s_texts.nExpected = nBytes;
    if (nBytes == SIZE_MAX)
        std::free(takeAhead());
}

void fnOfferHugePages(void *p, size_t nBytes) {
    uintptr_t nFrom = ((uintptr_t)p + HUGE_PAGE_BYTES - 1) & ~(uintptr_t)(HUGE_PAGE_BYTES - 1);
    uintptr_t nTo = ((uintptr_t)p + nBytes) & ~(uintptr_t)(HUGE_PAGE_BYTES - 1);
    if (nTo > nFrom)
        madvise((void *)nFrom, nTo - nFrom, MADV_HUGEPAGE);
}

int fnCreateLineStore() {
    g_lineStore.lLineCount = 0;
    g_lineStore.nLineWidth = 0;
    g_lineStore.lhpLineInfoArr = (WORD *)std::malloc(64);
    g_lineStore.lhpLineArray = (char **)std::malloc(128);
    return g_lineStore.lhpLineInfoArr && g_lineStore.lhpLineArray;
}

void fnDestroyLineStore() {
    std::free(takeAhead());
    std::free(g_lineStore.lhpLineInfoArr);
    g_lineStore.lhpLineInfoArr = nullptr;
    fnReleaseLineTexts();
    std::free(s_pSpareBlock);
    s_pSpareBlock = nullptr;
    std::free(g_lineStore.lhpLineArray);
    g_lineStore.lhpLineArray = nullptr;
    g_lineStore.lLineCount = 0;
}

int fnAllocWorkBuffers(HWND hwnd) {
    s_pReadBuffer =
        PlatformAllocOk("read buffer") ? (char *)std::malloc(READ_BUFFER_SIZE) : nullptr;
    if (!s_pReadBuffer) {
        fnAlert(hwnd, "No space left in heap for file read!");
        return 0;
    }
    s_pScratch = PlatformAllocOk("scratch block") ? (char **)std::malloc(128) : nullptr;
    if (!s_pScratch) {
        fnAlert(hwnd, "global space problems");
        return 0;
    }
    return 1;
}

int fnFreeWorkBuffers(HWND) {
    std::free(s_pReadBuffer);
    s_pReadBuffer = nullptr;
    std::free(s_pScratch);
    s_pScratch = nullptr;
    return 1;
}

char *fnReadBuffer() {
    return s_pReadBuffer;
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
int fnGlobalNew(HWND hwnd, LONG *plCapacity) {
    if (!s_pScratch || !PlatformAllocOk("fnGlobalNew scratch")) {
        fnAlert(hwnd, "Insufficient memory in fnGlobalNew");
        g_lineStore.lLineCount = 0;
        return 0;
    }
    LONG lNew = fnNextLineCapacity(*plCapacity, s_lLinesHint);
    if (!lNew) {
        fnAlert(hwnd, "Too many lines: at most 2147483646 can be loaded",
                "Tallyquill, lhpLineArray");
        g_lineStore.lLineCount = 0;
        return 0;
    }
    char **pArray = nullptr;
    if (PlatformAllocOk("lhpLineArray"))
        pArray = (char **)std::realloc(g_lineStore.lhpLineArray, (size_t)lNew * sizeof(char *));
    if (!pArray) {
        fnAlert(hwnd, "Insufficient memory, fnGlobalNew");
        g_lineStore.lLineCount = 0;
        return 0;
    }
    *plCapacity = lNew;
    g_lineStore.lhpLineArray = pArray;
    return 1;
}

void fnHintLineCount(LONG lMostLines) {
    s_lLinesHint =
        lMostLines > 0 && lMostLines < LINE_CAPACITY_MAX ? lMostLines : LINE_CAPACITY_MAX;
}

void fnClearLineInfo(LONG n) {
    WORD *pInfo = g_lineStore.lhpLineInfoArr;
    for (LONG i = 0; i < n; i++)
        pInfo[i] &= LI_RESERVED;
}

void fnFreeLineStore() {
    fnReleaseLineTexts();
    g_lineStore.lLineCount = 0;
}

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
static TextBlock *fileTextBlock(size_t nSize) {
    TextBlock *pBlock = nullptr;
    if (s_pSpareBlock && s_pSpareBlock->nSize >= nSize) {
        pBlock = s_pSpareBlock;
        s_pSpareBlock = nullptr;
        return pBlock;
    }
    if (s_aheadThread.joinable() || s_pAhead) {
        pBlock = takeAhead();
        if (pBlock && pBlock->nSize < nSize) {
            std::free(pBlock);
            pBlock = nullptr;
        }
    }
    if (!pBlock)
        pBlock = newTextBlock(nSize, s_texts.nExpected);
    return pBlock;
}

char *fnArenaRoom(TextArena *pArena, size_t nRoom) {
    TextBlock *pLast = pArena->pBlocks;
    if (!pLast || pLast->nSize - pLast->nUsed < nRoom) {
        size_t nSize = nRoom > TEXT_BLOCK_BYTES ? nRoom : TEXT_BLOCK_BYTES;
        TextBlock *pBlock =
            pArena == &s_texts ? fileTextBlock(nSize) : newTextBlock(nSize, stillExpected(pArena));
        if (!pBlock)
            return nullptr;
        pBlock->pNext = pArena->pBlocks;
        pBlock->nUsed = 0;
        pArena->pBlocks = pBlock;
        if (pArena == &s_texts && s_texts.nExpected != SIZE_MAX &&
            s_texts.nExpected > pBlock->nSize)
            prepareAhead(s_texts.nExpected - pBlock->nSize);
    }
    return pArena->pBlocks->aText + pArena->pBlocks->nUsed;
}

char *fnArenaAllocText(TextArena *pArena, const char *szText, size_t nLen) {
    if (!PlatformAllocOk("line text"))
        return nullptr;
    char *pText = fnArenaRoom(pArena, nLen + 1);
    if (!pText)
        return nullptr;
    std::memcpy(pText, szText, nLen);
    pText[nLen] = '\0';
    fnArenaCommit(pArena, nLen + 1);
    return pText;
}

void fnJoinTextArena(TextArena *pArena) {
    while (TextBlock *pBlock = pArena->pBlocks) {
        pArena->pBlocks = pBlock->pNext;
        pBlock->pNext = s_texts.pBlocks;
        s_texts.pBlocks = pBlock;
    }
}

void fnFreeTextArena(TextArena *pArena) {
    while (TextBlock *pBlock = pArena->pBlocks) {
        pArena->pBlocks = pBlock->pNext;
        std::free(pBlock);
    }
}

TextArena *fnLineTexts() {
    return &s_texts;
}

char *fnLineTextRoom(size_t nRoom) {
    return fnArenaRoom(&s_texts, nRoom);
}

void fnLineTextCommit(size_t nBytes) {
    fnArenaCommit(&s_texts, nBytes);
}

size_t fnLineTextRoomLeft() {
    return fnArenaRoomLeft(&s_texts);
}

char *fnAllocLineText(const char *szText, size_t nLen) {
    return fnArenaAllocText(&s_texts, szText, nLen);
}

void fnReleaseLineTexts() {
    while (TextBlock *pBlock = s_texts.pBlocks) {
        s_texts.pBlocks = pBlock->pNext;
        if (!s_pSpareBlock && pBlock->nSize <= 2 * TEXT_BLOCK_BYTES)
            s_pSpareBlock = pBlock;
        else
            std::free(pBlock);
    }
}

// ---- Function queue ----

struct FunctionNode {
    FunctionExtent extent;
    FunctionNode *pNext;
};

// Nodes come from blocks of many and go back to a free list: a file of tens of thousands of
// small units spent as long in malloc and free for its queue as in reading its lines. The
// blocks stay for the next file; the queue is only ever used by the thread that classifies.
#define QUEUE_NODES_PER_BLOCK 1024
struct NodeBlock {
    NodeBlock *pNext;
    FunctionNode aNodes[QUEUE_NODES_PER_BLOCK];
};
static NodeBlock *s_pNodeBlocks;
static FunctionNode *s_pFreeNodes;

static FunctionNode *newNode() {
    if (!s_pFreeNodes) {
        NodeBlock *pBlock = (NodeBlock *)std::malloc(sizeof(NodeBlock));
        if (!pBlock)
            return nullptr;
        pBlock->pNext = s_pNodeBlocks;
        s_pNodeBlocks = pBlock;
        for (int i = QUEUE_NODES_PER_BLOCK - 1; i >= 0; i--) {
            pBlock->aNodes[i].pNext = s_pFreeNodes;
            s_pFreeNodes = &pBlock->aNodes[i];
        }
    }
    FunctionNode *pNode = s_pFreeNodes;
    s_pFreeNodes = pNode->pNext;
    return pNode;
}

bool fnQueueEmpty(const FunctionQueue *pQueue) {
    return pQueue->pHead == nullptr;
}

void fnQueuePush(FunctionQueue *pQueue, const FunctionExtent *pExtent) {
    FunctionNode *pNode = nullptr;
    if (PlatformAllocOk("queue node"))
        pNode = newNode();
    if (!pNode) {
        fnAlert(fnMainWindow(), "Global heap full.  Error.");
        return;
    }
    pNode->extent = *pExtent;
    pNode->pNext = nullptr;
    if (fnQueueEmpty(pQueue))
        pQueue->pHead = pNode;
    else
        pQueue->pTail->pNext = pNode;
    pQueue->pTail = pNode;
}

void fnQueuePop(FunctionQueue *pQueue, FunctionExtent *pOut) {
    if (fnQueueEmpty(pQueue))
        return;
    FunctionNode *pHead = pQueue->pHead;
    *pOut = pHead->extent;
    pQueue->pHead = pHead->pNext;
    pHead->pNext = s_pFreeNodes;
    s_pFreeNodes = pHead;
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

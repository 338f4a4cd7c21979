// The lines of a loaded file: one text and one LineInfo word per line, the room their texts
// come from, and the queue that carries the functions the finders find to the Functions list.
#pragma once

#include "model/types.h"

#include <cstddef>
#include <cstdint>
#include <thread>

// LineInfo bits.
#define LI_MASKED 0x0001       // committed mask: report, masked printing, .GRA file
#define LI_SHOWN_MASKED 0x0002 // painted as masked; the drag preview until the drag ends
#define LI_OPEN_COMMENT 0x0004 // C/C++: ends inside an unclosed block comment
#define LI_COMMENT 0x0008      // completely comment
#define LI_BLANK 0x0010        // nothing but white space (wins over LI_COMMENT)
#define LI_CONTINUATION 0x0020 // continued piece of the file line the previous line began
#define LI_CONT_EXEMPT 0x0040  // a continuation the continuation rules leave alone
#define LI_LINE_COMMENT 0x0080 // C/C++: a // comment starts on this line
#define LI_CONT_COMMENT 0x0100 // continuation that inherited the // comment above
#define LI_OPEN_STRING 0x0200  // C/C++: ends inside an unclosed string literal
#define LI_RESERVED 0xFC00     // kept by every operation

// Low-byte mask that clears LI_OPEN_COMMENT, LI_COMMENT and LI_BLANK before a classification.
#define LI_CLASSIFY_KEEP 0xFFE3

#define MAX_LINE_CHARS 1000
#define FIRST_LINE_CAPACITY 1000L

struct LineStore {
    LONG lLineCount = 0;            // lines loaded; 0 when no file is loaded
    char **lhpLineArray = nullptr;  // text of each line, zero-terminated; capacity runs ahead
                                    // while loading
    WORD *lhpLineInfoArr = nullptr; // LineInfo word of each line; exactly lLineCount entries
                                    // after a load
    short nLineWidth = 0;           // columns the views use (fnLineWidth); 0 with no file
};

// Line texts come from large blocks handed out front to back: a million small allocations
// would cost more than reading the file. A file's texts are one list of them; a loading thread
// fills an arena of its own, whose blocks join the file's texts when the load stands.
struct TextBlock {
    TextBlock *pNext;
    size_t nUsed;
    size_t nSize;
    char aText[1];
};

// Where the file's own arena gets its blocks: one of the usual size outlives the release of
// the texts for the next load (a fresh block costs the kernel a cleared huge page, which for a
// run over thousands of small files was most of the time spent), and the next block of a large
// file is made and faulted in by another thread while the current one fills.
struct TextSupply {
    TextBlock *pSpareBlock = nullptr;
    TextBlock *pAhead = nullptr;
    std::thread aheadThread;
};

struct TextArena {
    TextBlock *pBlocks = nullptr;
    // How many more bytes of text are expected (SIZE_MAX: unknown). Huge pages are offered only
    // for the part of a new block that will be filled, since a huge page once touched counts
    // whole.
    size_t nExpected = SIZE_MAX;
    // Where known (not SIZE_MAX): all the text the arena will hold. What its blocks hold is
    // subtracted when a block is made, which costs nothing a line.
    size_t nWhole = SIZE_MAX;
    // The file's arena only: where its blocks come from.
    TextSupply *pSupply = nullptr;
};

// Room for nRoom bytes of a line text assembled in place, so that loading copies each byte once;
// NULL when memory is out. fnArenaCommit keeps the first nBytes of it as a text.
char *fnArenaRoom(TextArena *pArena, size_t nRoom);
inline void fnArenaCommit(TextArena *pArena, size_t nBytes) {
    pArena->pBlocks->nUsed += nBytes;
}
// Bytes free after the committed ones where fnArenaRoom last made room; a loader may assemble
// its next lines there without asking again, as long as nothing else takes room meanwhile.
inline size_t fnArenaRoomLeft(const TextArena *pArena) {
    return pArena->pBlocks ? pArena->pBlocks->nSize - pArena->pBlocks->nUsed : 0;
}
// A zero-terminated copy of nLen bytes of szText in the arena; NULL when memory is out.
char *fnArenaAllocText(TextArena *pArena, const char *szText, size_t nLen);
// pArena's texts become pInto's, released with them; pArena is left empty.
void fnJoinTextArena(TextArena *pInto, TextArena *pArena);
// Releases the arena's texts (a load that is thrown away); a file's arena keeps one spare block.
void fnFreeTextArena(TextArena *pArena);
// nBytes more bytes of text are expected in the file's arena (SIZE_MAX: no more is known).
void fnArenaExpect(TextArena *pArena, size_t nBytes);
// Releases the supply's blocks; the arena must hold none of its own any more.
void fnFreeTextSupply(TextSupply *pSupply);
// Offers the kernel huge pages for the whole 2 MiB pages inside nBytes from p, for an array a
// load fills whole: a million lines' array is then faulted in a few times instead of thousands.
void fnOfferHugePages(void *p, size_t nBytes);

// A function found by a finder: 0-based line indexes.
struct FunctionExtent {
    LONG lStart; // C/C++: line of the { that opened depth 1; FORTRAN 77: first statement line
    LONG lEnd;   // C/C++: line of the } that closed depth 1; FORTRAN 77: the END line
    LONG lTop;   // first line of the heading; 0 unless a finder sets it
};

// Filled by classification, emptied by the Functions list. Its nodes come from blocks of many
// and go back to a free list: a file of tens of thousands of small units spent as long in
// malloc and free for its queue as in reading its lines. The blocks stay for the next file.
struct FunctionNode;
struct NodeBlock;
struct FunctionQueue {
    FunctionNode *pHead = nullptr; // NULL exactly when the queue is empty
    FunctionNode *pTail = nullptr; // meaningful only while the queue is not empty
    NodeBlock *pBlocks = nullptr;
    FunctionNode *pFree = nullptr;
};

bool fnQueueEmpty(const FunctionQueue *pQueue);
// false when no node could be had; the extent is then not queued.
bool fnQueuePush(FunctionQueue *pQueue, const FunctionExtent *pExtent);
void fnQueuePop(FunctionQueue *pQueue, FunctionExtent *pOut);
LONG fnQueueCount(const FunctionQueue *pQueue);
void fnQueueClear(FunctionQueue *pQueue);
// Each extent queued, front to back, to be changed in place.
template <class Fn> void fnQueueForEach(FunctionQueue *pQueue, Fn fn);
// Releases the blocks; the queue is left empty.
void fnQueueFree(FunctionQueue *pQueue);

struct FunctionNode {
    FunctionExtent extent;
    FunctionNode *pNext;
};

template <class Fn> void fnQueueForEach(FunctionQueue *pQueue, Fn fn) {
    for (FunctionNode *p = pQueue->pHead; p; p = p->pNext)
        fn(&p->extent);
}

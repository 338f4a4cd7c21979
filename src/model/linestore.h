// The loaded source file: one text and one LineInfo word per line.
#pragma once

#include "platform/win.h"

#include <cstddef>
#include <cstdint>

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
    LONG lLineCount;      // lines loaded; 0 when no file is loaded
    char **lhpLineArray;  // text of each line, zero-terminated; capacity runs ahead while loading
    WORD *lhpLineInfoArr; // LineInfo word of each line; exactly lLineCount entries after a load
    short nLineWidth;     // columns the views use (fnLineWidth); 0 with no file
};

extern LineStore g_lineStore;

// Text, word and count of the loaded file; callers keep 0 <= l < g_lineStore.lLineCount.
inline const char *fnLineText(LONG l) {
    return g_lineStore.lhpLineArray[l];
}
inline WORD fnLineInfo(LONG l) {
    return g_lineStore.lhpLineInfoArr[l];
}
inline LONG fnLineCount() {
    return g_lineStore.lLineCount;
}

// Both arrays with no lines, as the main window's creation makes them; 1 or 0.
int fnCreateLineStore();
// Releases the texts and both arrays (main-window destruction).
void fnDestroyLineStore();

int fnAllocWorkBuffers(HWND hwnd);
int fnFreeWorkBuffers(HWND hwnd);
// The 8192-byte buffer each chunk of a file is read into; NULL when it could not be made.
char *fnReadBuffer();
#define READ_BUFFER_SIZE 8192

// Grows lhpLineArray fourfold; *plCapacity is updated in place. 1 or 0 (line count then 0).
// The growth stops at the hint and at LINE_CAPACITY_MAX slots.
int fnGlobalNew(HWND hwnd, LONG *plCapacity);
// The most lines the file being loaded can give (its size + 1), so that the line array is not
// grown fourfold past what it can ever hold; a file that grows meanwhile still gets its room.
void fnHintLineCount(LONG lMostLines);
#define LINE_CAPACITY_MAX 0x7FFFFFFFL
// The capacity fnGlobalNew grows lCapacity to with that hint; 0 when it cannot grow.
LONG fnNextLineCapacity(LONG lCapacity, LONG lHint);
void fnClearLineInfo(LONG n);
// Releases every line text and sets the line count to 0; the arrays stay.
void fnFreeLineStore();

// Line texts come from large blocks handed out front to back; the file's texts are one list of
// them (the global arena). A loading thread fills an arena of its own, whose blocks join the
// file's texts when the load stands.
struct TextBlock {
    TextBlock *pNext;
    size_t nUsed;
    size_t nSize;
    char aText[1];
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
// The arena's texts become the file's, released with them; the arena is left empty.
void fnJoinTextArena(TextArena *pArena);
// Releases the arena's texts (a load that is thrown away).
void fnFreeTextArena(TextArena *pArena);
// The file's texts.
TextArena *fnLineTexts();

// The same for the file's texts. Line texts are released all together by fnFreeLineStore.
char *fnAllocLineText(const char *szText, size_t nLen);
char *fnLineTextRoom(size_t nRoom);
void fnLineTextCommit(size_t nBytes);
size_t fnLineTextRoomLeft();
void fnLineTextExpect(size_t nBytes);
// Offers the kernel huge pages for the whole 2 MiB pages inside nBytes from p, for an array a
// load fills whole: a million lines' array is then faulted in a few times instead of thousands.
void fnOfferHugePages(void *p, size_t nBytes);
// Releases every line text (the far heap's compaction).
void fnReleaseLineTexts();

// A function found by a finder: 0-based line indexes.
struct FunctionExtent {
    LONG lStart; // C/C++: line of the { that opened depth 1; FORTRAN 77: first statement line
    LONG lEnd;   // C/C++: line of the } that closed depth 1; FORTRAN 77: the END line
    LONG lTop;   // first line of the heading; 0 unless a finder sets it
};

struct FunctionNode;
struct FunctionQueue {
    FunctionNode *pHead; // NULL exactly when the queue is empty
    FunctionNode *pTail; // meaningful only while the queue is not empty
};

extern FunctionQueue g_functionQueue; // filled by classification, emptied by the Functions list

bool fnQueueEmpty(const FunctionQueue *pQueue);
void fnQueuePush(FunctionQueue *pQueue, const FunctionExtent *pExtent);
void fnQueuePop(FunctionQueue *pQueue, FunctionExtent *pOut);
LONG fnQueueCount(const FunctionQueue *pQueue);
void fnQueueClear(FunctionQueue *pQueue);

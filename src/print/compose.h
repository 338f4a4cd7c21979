// Printer lines: the line-number prefix, the wrap rule and the two builders.
//
// A file line becomes pieces of at most W = nCharsPerLine characters of the page metrics. The first
// piece starts with the line-number prefix (P = nPrefixLen characters), every later one with P
// blanks. A piece is cut after the last break character that lies beyond the prefix, or hard at
// W characters when there is none; a break character right after a full piece starts the next
// one. When W is not greater than P there is no room for text: the whole rest of the line is
// then one piece, longer than W, rather than pieces that make no progress.
#pragma once

#include "model/options.h"
#include "platform/win.h"
#include "print/metrics.h"

// The window printing's debug-log entries speak for: the main window, number 0 of the window set.
#define PRINT_LOG_WINDOW 0

// Room for any prefix: a 10-digit number, its period, a blank and the zero.
#define PREFIX_SIZE 16

// The line-number prefix as its maker made it last: a composition, or the file view.
struct LinePrefix {
    short nPrefixLen = 0;            // length of the prefix made last; 0 when line numbers are off
    char szPrefix[PREFIX_SIZE] = {}; // that prefix, repeated for an unknown setting
};

// Prefix of line lLine (0-based) into szPrefix by the line-number setting nLineNum: on (120)
// the 1-based number and a period, padded with blanks to 7 characters, or followed by one blank
// when that text is already 7 characters or more (line 1000000 gives "1000000. "; so do lines of
// any larger number). Off (121): empty. Any other setting repeats the prefix made last time, and
// nPrefixLen becomes its length again.
void fnLinePrefix(LinePrefix *pPrefix, short nLineNum, LONG lLine, char szPrefix[PREFIX_SIZE]);

// Why a page of pm has no room to print on, in words the user can act on; NULL when it has. A
// page needs one printer line, and a printer line one character of text beside the widest prefix
// nLineNum gives, that of the last of lLines lines: without them a job would print every line
// as a prefix with its text beyond the paper's edge, a page each.
const char *fnPageWithoutRoom(const PageMetrics &pm, short nLineNum, LONG lLines);

// szOut := szLeft, blanks, szRight, so that the result is nWidth characters long; at most
// nCapacity characters are written (plus the zero). szRight may be szOut itself. When the result
// is not nWidth characters long: "Righted line not proper size" (owned by hwndOwner), and the
// result stands.
void fnRightJustify(HWND hwndOwner, short nWidth, char *szOut, int nCapacity, const char *szLeft,
                    const char *szRight);
#define RIGHT_JUSTIFY_CAPACITY 1020

struct PrintLineNode;
struct PrintLineQueue {
    PrintLineNode *pHead = nullptr; // NULL exactly when empty
    PrintLineNode *pTail = nullptr; // meaningful only while not empty
};

struct ScreenLineEntry {
    char *lpText; // owned piece text, prefix or its blanks included
    WORD wInfo;   // LI_CONTINUATION on every piece after the first; nothing else
};

struct ScreenLineNode;
struct ScreenLineList {
    ScreenLineNode *pHead = nullptr; // NULL exactly when empty
    ScreenLineNode *pTail = nullptr; // meaningful only while not empty
};

// One composition of printer lines: what it reads, the prefix it made last, its work blocks and
// the two lists its builders fill. Printing and the Printer Lines mode use the main window's.
struct Composition {
    const Settings *pSettings = nullptr; // line numbers
    PageMetrics *pMetrics = nullptr;     // W is its nCharsPerLine
    // How fnBuildScreenLines measures the printer into *pMetrics: 1, or 0 when there is none.
    // NULL: the metrics stay as they are.
    int (*pfnMeasure)(void *pContext, HWND hwnd) = nullptr;
    void *pMeasureContext = nullptr;
    char cBreakChar = ' '; // the screen font's tmBreakChar; a blank until the font is measured
    LinePrefix prefix;
    char *pWork = nullptr;      // print work buffer of the file line being broken
    char *pAssembly = nullptr;  // screen builder: prefix or blanks, then the remainder
    char *pRemainder = nullptr; // screen builder: the text still to be placed
    PrintLineQueue printLineQueue;
    ScreenLineList screenLineList;
};

// Wrap rule on one candidate piece lpLine (prefix or its blanks included): *pnCut characters go
// into the piece; *pbLast 1 when it is the last, and *pnCut then counts the terminating zero.
// 0 after "lpLine size off limits." when lpLine is longer than 1024 characters.
int fnFitLine(HWND hwnd, const Composition *pComp, const char *lpLine, short *pnCut, short *pbLast);

// ---- Print builder -------------------------------------------------------------------------

bool fnPrintQueueEmpty(const PrintLineQueue *pQueue);
// Text of the head piece; only while the queue is not empty.
const char *fnPrintQueueFront(const PrintLineQueue *pQueue);
// Queues pText, which the queue then owns. 0 when no node could be had; pText is then still the
// caller's.
int fnPrintQueuePush(PrintLineQueue *pQueue, char *pText);
// Drops the head piece; nothing when empty.
void fnPrintQueuePop(PrintLineQueue *pQueue);
void fnPrintQueueClear(PrintLineQueue *pQueue);

// Breaks one file line into the composition's print queue, emptied first; leading blanks of the
// continuation pieces included. The work buffer is sized for nLineWidth, the loaded file's line
// width. 1 when every piece is queued, 0 after a reported allocation failure (owned by hwnd): a
// piece without room stops the building (the pieces made so far stay queued), a piece without
// a queue node is dropped and the building goes on.
int fnBuildPrintLines(HWND hwnd, Composition *pComp, short nLineWidth, const char *szText,
                      LONG line_no);

// ---- Screen builder ------------------------------------------------------------------------

bool fnScreenListEmpty(const ScreenLineList *pList);
// Lists the entry, whose text the list then owns. 0 when no node could be had; the text is then
// still the caller's.
int fnScreenListPush(ScreenLineList *pList, const ScreenLineEntry *pEntry);
// Takes the head entry out; the caller owns its text from then on. Nothing when empty.
void fnScreenListPopKeep(ScreenLineList *pList, ScreenLineEntry *pOut);
void fnScreenListPopRelease(ScreenLineList *pList);
void fnScreenListClear(ScreenLineList *pList);     // releasing the texts
void fnScreenListClearKeep(ScreenLineList *pList); // the texts stay with whoever took them

// The two 1021-byte blocks of the screen builder, made with the main window; 1 or 0 (the
// caller reports the failure).
int fnAllocPrintBlocks(Composition *pComp);
// Releases the blocks, the print work buffer and both lists.
void fnFreePrintBlocks(Composition *pComp);

// Measures the printer (pfnMeasure) and puts the pieces of one file line into the screen list,
// emptied first, with the settings' orphan adjustment. 1 when every piece is listed, 0 after a
// reported failure: as for the print builder, a piece without room stops the building and one
// without a list node is dropped. Messages are owned by hwnd.
int fnBuildScreenLines(HWND hwnd, Composition *pComp, const char *lpLine, LONG lLine);
// The same without measuring, and with the orphan adjustment given (OA_LEFT leaves the pieces
// unjustified): for a caller that measures once for a whole file.
int fnComposeScreenLines(HWND hwnd, Composition *pComp, const char *lpLine, LONG lLine,
                         short nOrphanAdjust);

#include "print/screenlines.h"

#include "model/commands.h"
#include "model/loadedfile.h"
#include "platform/alert.h"
#include "platform/memory.h"
#include "print/compose.h"
#include "print/metrics.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Why no piece is exempt from the continuation rules. A continuation piece always continues
// the file line the piece before it began, so both rules hold for every piece:
// - C/C++: when the piece before has LI_LINE_COMMENT, a // comment began on that file line and
//   runs to its end, so the piece is comment. Without the rule it would be scanned as code.
// - FORTRAN 77: when the piece before is a comment, the file line is a comment line, so the
//   piece is comment too. Without the rule its text would be judged by its own first column.
// Block comments and strings that run on into a piece need no rule: pass 1 carries its state
// from one stored line to the next. And the exempt bit also stops the view from justifying a
// continuation to the right margin, which every continuation of a printed line gets.

static const WORD PIECE_KEEP = LI_MASKED | LI_SHOWN_MASKED | LI_RESERVED;

// The new arrays, swapped into the store only once every piece is in them.
struct PieceStore {
    char **ppText;
    WORD *pInfo;
    LONG lCount;
    LONG lCapacity;
};

static int reserve(HWND hwnd, PieceStore *pStore, LONG lWanted) {
    if (lWanted <= pStore->lCapacity)
        return 1;
    char **ppText = (char **)PlatformRealloc(pStore->ppText, (size_t)lWanted * sizeof(char *));
    if (!ppText) {
        fnAlert(hwnd, "Insufficient memory", "Tallyquill, lhpLineArray");
        return 0;
    }
    pStore->ppText = ppText;
    WORD *pInfo = (WORD *)PlatformRealloc(pStore->pInfo, (size_t)lWanted * sizeof(WORD));
    if (!pInfo) {
        fnAlert(hwnd, "Insufficient memory", "Tallyquill, lhpLineInfoArr");
        return 0;
    }
    pStore->pInfo = pInfo;
    pStore->lCapacity = lWanted;
    return 1;
}

// Room for one more piece, doubling; a count that would pass the 32-bit line index is out of
// memory as far as the store is concerned.
static int roomForPiece(HWND hwnd, PieceStore *pStore) {
    if (pStore->lCount < pStore->lCapacity)
        return 1;
    // INT32_MAX, not LONG_MAX: the program's LONG is 32-bit, the C library's long is not.
    LONG lWanted = pStore->lCapacity <= INT32_MAX / 2 ? pStore->lCapacity * 2 : INT32_MAX;
    if (lWanted <= pStore->lCount) {
        fnAlert(hwnd, "Insufficient memory", "Tallyquill, lhpLineArray");
        return 0;
    }
    return reserve(hwnd, pStore, lWanted);
}

// Moves the listed pieces of one file line into the store, without their prefix area.
static int storePieces(HWND hwnd, LoadedFile *pFile, Composition *pComp, PieceStore *pStore,
                       WORD wFileLine) {
    short nPrefixLen = pComp->prefix.nPrefixLen;
    size_t nPrefix = nPrefixLen > 0 ? (size_t)nPrefixLen : 0;
    WORD wKeep = wFileLine & PIECE_KEEP;
    while (!fnScreenListEmpty(&pComp->screenLineList)) {
        ScreenLineEntry entry = {nullptr, 0};
        fnScreenListPopKeep(&pComp->screenLineList, &entry);
        if (!roomForPiece(hwnd, pStore)) {
            std::free(entry.lpText);
            return 0;
        }
        size_t nLen = std::strlen(entry.lpText);
        size_t nSkip = nPrefix < nLen ? nPrefix : nLen;
        char *pText = fnAllocLineText(pFile, entry.lpText + nSkip, nLen - nSkip);
        std::free(entry.lpText);
        if (!pText) {
            fnAlert(hwnd, "Insufficient memory");
            return 0;
        }
        pStore->ppText[pStore->lCount] = pText;
        pStore->pInfo[pStore->lCount] = wKeep | (entry.wInfo & LI_CONTINUATION);
        pStore->lCount++;
    }
    return 1;
}

static int buildPieces(HWND hwnd, const PrintRecords &records, PieceStore *pStore) {
    LineStore &lines = records.pFile->lineStore;
    LONG lLines = lines.lLineCount;
    if (!reserve(hwnd, pStore, lLines + lLines / 8 + 64))
        return 0;
    for (LONG l = 0; l < lLines; l++) {
        // Wrapped with the prefix of the index the first piece will have, which is the one
        // painting shows.
        if (!fnComposeScreenLines(hwnd, records.pComposition, lines.lhpLineArray[l], pStore->lCount,
                                  OA_LEFT))
            return 0;
        if (!storePieces(hwnd, records.pFile, records.pComposition, pStore,
                         lines.lhpLineInfoArr[l]))
            return 0;
    }
    return 1;
}

int fnBuildScreenLinesStore(HWND hwnd, const PrintRecords &records) {
    Composition *pComp = records.pComposition;
    PieceStore store = {nullptr, nullptr, 0, 0};
    int nOk = 1;
    // Measured once for the whole file: the printer does not change between two lines, and a
    // missing printer would otherwise be reported once for every line.
    if (pComp->pfnMeasure && !pComp->pfnMeasure(pComp->pMeasureContext, hwnd)) {
        fnAlert(hwnd, "No printer information.");
        nOk = 0;
    }
    // A line wider than the page is kept whole by the wrap rule; only a page without a line or
    // a character cannot be counted.
    const char *szNoRoom =
        nOk ? fnPageWithoutRoom(*records.pMetrics, LN_OFF, records.pFile->lineStore.lLineCount)
            : nullptr;
    if (szNoRoom) {
        fnAlert(hwnd, szNoRoom);
        nOk = 0;
    }
    if (nOk)
        nOk = buildPieces(hwnd, records, &store);
    fnScreenListClear(&pComp->screenLineList);
    LineStore &lines = records.pFile->lineStore;
    if (!nOk) {
        std::free(store.ppText);
        std::free(store.pInfo);
        fnFreeLineStore(records.pFile);
        return 0;
    }
    // The file's own texts stay in the text blocks beside the pieces until the next load or
    // Close File releases them all; the blocks hand out no single text back.
    std::free(lines.lhpLineArray);
    std::free(lines.lhpLineInfoArr);
    lines.lhpLineArray = store.ppText;
    lines.lhpLineInfoArr = store.pInfo;
    lines.lLineCount = store.lCount;
    records.pMetrics->nPageCount = fnPageCount(store.lCount, records.pMetrics->nLinesPerPage);
    return 1;
}

// The pieces replace the file lines and carry no classification, so the blank lines are found
// again on the pieces.
int fnReadPrinterLines(HWND hwnd, const PrintRecords &records) {
    if (!fnBuildScreenLinesStore(hwnd, records))
        return 0;
    Settings &settings = *records.pSettings;
    LoadedFile *pFile = records.pFile;
    settings.nRptFirstPage = 1;
    settings.nRptLastPage = (WORD)records.pMetrics->nPageCount;
    short nStyle = pFile->nFileStyle;
    pFile->nFileStyle = FS_NONE;
    fnShowFunctionsModel(pFile, settings);
    pFile->nFileStyle = nStyle;
    pFile->bFunctionsDone = 0;
    return 1;
}

#include "print/printjob.h"

#include "model/loadedfile.h"
#include "print/compose.h"
#include "print/metrics.h"
#include "print/printjobkit.h"
#include "print/screenfont.h"
#include "res/canceldlg.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

WORD bPrintAborted;
HWND hCancelBox;
LONG lPagesPrinted;
// The last job asked the printing system for a printer, so that its reason for a failure is
// this job's and not one an earlier job left.
static bool s_bAskedPrinter;
// Why the last job did not start although the printer was there: its pages had no room.
static const char *s_szNoRoom;
// How the job in progress disabled the program's windows, for the Cancel box to give them back.
static void (*s_pfnEnableWindows)(BOOL bEnable);

#define PRODUCT_NAME "Tallyquill"
#define LINE_BUFFER_SIZE 1024
#define LTGRAY_RGB RGB(192, 192, 192)

// ---- Shared with the report ----------------------------------------------------------------

static void enableAppWindows(BOOL bEnable) {
    if (s_pfnEnableWindows)
        s_pfnEnableWindows(bEnable);
}

BOOL ABORTPROC(HDC, int) {
    MSG msg;
    while (!bPrintAborted && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (hCancelBox && IsDialogMessage(hCancelBox, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return !bPrintAborted;
}

INT_PTR CANCELDLGPROC(HWND hDlg, UINT uMsg, WPARAM, LPARAM) {
    switch (uMsg) {
    case WM_INITDIALOG:
        SetWindowText(hDlg, PRODUCT_NAME);
        EnableMenuItem(GetSystemMenu(hDlg, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        return TRUE;
    case WM_COMMAND:
        bPrintAborted = 1;
        SendDlgItemMessage(hDlg, IDCANCEL, BM_SETSTATE, TRUE, 0);
        SendDlgItemMessage(hDlg, IDCANCEL, BM_SETSTATE, FALSE, 0);
        enableAppWindows(TRUE);
        DestroyWindow(hDlg);
        hCancelBox = nullptr;
        return TRUE;
    }
    return FALSE;
}

void fnStartPrintJob(HWND hwnd, HINSTANCE hInstance, HDC hdcPrn, const PrintRecords &records,
                     PrintJobProcs *pProcs) {
    s_pfnEnableWindows = records.pfnEnableWindows;
    enableAppWindows(FALSE);
    bPrintAborted = 0;
    pProcs->lpfnCancelDlg = MakeProcInstance<DLGPROC>(CANCELDLGPROC, hInstance);
    hCancelBox = CreateDialog(hInstance, CANCEL_TEMPLATE, hwnd, pProcs->lpfnCancelDlg);
    pProcs->lpfnAbort = MakeProcInstance<PRINTABORTPROC>(ABORTPROC, hInstance);
    Escape(hdcPrn, SETABORTPROC, 0, (const void *)pProcs->lpfnAbort, nullptr);
}

int fnStartDoc(HDC hdcPrn) {
    return Escape(hdcPrn, STARTDOC, (int)std::strlen(PRODUCT_NAME), PRODUCT_NAME, nullptr);
}

void fnFinishPrintJob(PrintJobProcs *pProcs) {
    // After a cancel the Cancel box has already given the windows back and gone.
    if (!bPrintAborted) {
        enableAppWindows(TRUE);
        if (hCancelBox)
            DestroyWindow(hCancelBox);
        hCancelBox = nullptr;
    }
    FreeProcInstance(pProcs->lpfnCancelDlg);
    FreeProcInstance(pProcs->lpfnAbort);
}

// ---- The page -------------------------------------------------------------------------------

void fnPageFrame(HDC hdcPrn, const PageMetrics &pm, const char *szHeader, LONG nPage) {
    SetBkColor(hdcPrn, RGB(255, 255, 255));
    SetTextAlign(hdcPrn, TA_CENTER | TA_TOP);
    int x = pm.nPrintWidth / 2 + pm.nOriginX;
    TextOut(hdcPrn, x, pm.nHeaderY, szHeader, (int)std::strlen(szHeader));
    char szNumber[16];
    int nLen = std::snprintf(szNumber, sizeof szNumber, "-%ld-", (long)nPage);
    TextOut(hdcPrn, x, pm.nFooterY, szNumber, nLen);
    SetTextAlign(hdcPrn, TA_LEFT | TA_TOP);
}

void fnAskingPrinter(bool bAsked) {
    s_bAskedPrinter = bAsked;
    s_szNoRoom = nullptr;
}

std::string fnPrintFailureText(const char *szMessage) {
    std::string szText = szMessage;
    const char *szWhy = s_szNoRoom ? s_szNoRoom : PlatformLastPrintError();
    if (s_bAskedPrinter && szWhy && *szWhy)
        szText += std::string("\n\n") + szWhy;
    return szText;
}

// Everything one print job of file lines keeps from its start to its end.
struct FileJob {
    HWND hwnd;
    const PrintRecords *pRecords;
    PRINTDLG printDlg; // filled anew before each job
    HDC hdc;
    HFONT hFont; // the screen font at this printer's resolution; NULL between pages
    const char *szHeader;
    int nMasked;          // 1 blacks masked lines out, 0 shades them
    LONG lLineBegin;      // first printer line to print, counted from the file's first
    LONG lLineEnd;        // last one
    LONG lCounter;        // printer lines made so far, printed or skipped
    WORD nLineOnPage;     // 0 .. nLinesPerPage - 1
    LONG nPage;           // number of the page last completed; beyond 65,535 when All is printed
    bool bContinuation;   // the piece is not the first of its file line
    bool bOk;             // no printing step failed
    bool bFrameFailed;    // a page advance failed: no page may follow
    NEXTFILEPROC pfnNext; // brings the job's next file; NULL for a job of one
    void *pNextContext;
    char szLine[LINE_BUFFER_SIZE];
};

// The printing system resets the context after each page, so the font is made for each.
static void selectScreenFont(FileJob *pJob) {
    SetMapMode(pJob->hdc, MM_TEXT);
    ScreenFont &font = *pJob->pRecords->pFont;
    LOGFONT &lf = font.lf;
    lf.lfHeight = (short)-MulDiv(font.nPntSizeTenths, GetDeviceCaps(pJob->hdc, LOGPIXELSY), 720);
    pJob->hFont = CreateFontIndirect(&lf);
    if (pJob->hFont)
        SelectObject(pJob->hdc, pJob->hFont);
}

static void releaseScreenFont(FileJob *pJob) {
    SelectObject(pJob->hdc, GetStockObject(DEVICE_DEFAULT_FONT));
    if (pJob->hFont)
        DeleteObject(pJob->hFont);
    pJob->hFont = nullptr;
}

static void completePage(FileJob *pJob) {
    pJob->nPage++;
    fnPageFrame(pJob->hdc, *pJob->pRecords->pMetrics, pJob->szHeader, pJob->nPage);
    releaseScreenFont(pJob);
    if (Escape(pJob->hdc, NEWFRAME, 0, nullptr, nullptr) < 0) {
        pJob->bOk = false;
        pJob->bFrameFailed = true;
        return;
    }
    pJob->nLineOnPage = 0;
    selectScreenFont(pJob);
}

static void fillRect(HDC hdc, int left, int top, int right, int bottom, int nBrush) {
    RECT rc = {left, top, right, bottom};
    FillRect(hdc, &rc, (HBRUSH)GetStockObject(nBrush));
}

// Blacked-out text is never put on paper: black on black would look the same, but a PDF
// keeps drawn text readable to any program, so only the prefix (Version 1) or blanks in its
// place (Version 2) are drawn under the cover.
static void printPiece(FileJob *pJob, bool bLineMasked) {
    const PageMetrics &pm = *pJob->pRecords->pMetrics;
    const Settings &settings = *pJob->pRecords->pSettings;
    short nPrefixLen = pJob->pRecords->pComposition->prefix.nPrefixLen;
    HDC hdc = pJob->hdc;
    char *szLine = pJob->szLine;
    if (settings.nOrphanAdjust == OA_RIGHT && pJob->bContinuation)
        fnRightJustify(pJob->hwnd, pm.nCharsPerLine, szLine, RIGHT_JUSTIFY_CAPACITY, "", szLine);
    int nLen = (int)std::strlen(szLine);
    int nDrawn = nLen;
    int nCells = PlatformCharCount(szLine, nLen); // a character may be more than one byte
    int y = pJob->nLineOnPage * pm.nPitch + pm.nOriginY;
    bool bCovered = bLineMasked && pJob->nMasked == 1;
    if (settings.nGdiVersion == GDI_VERSION1) {
        SetBkColor(hdc, RGB(255, 255, 255));
        // The band lies under the text: an opaque text background would paint it white again.
        SetBkMode(hdc, TRANSPARENT);
        int yTop = y - pm.nExtLeading;
        int xEnd = nCells * pm.nCharWidth + pm.nOriginX;
        if (bLineMasked)
            fillRect(hdc, pm.nOriginX, yTop, xEnd, yTop + pm.nLineHeight, LTGRAY_BRUSH);
        if (bCovered) {
            fillRect(hdc, nPrefixLen * pm.nCharWidth + pm.nOriginX, yTop, xEnd,
                     yTop + pm.nLineHeight, BLACK_BRUSH);
            nDrawn = nPrefixLen < nLen ? nPrefixLen : nLen;
        }
    } else {
        // Version 2, and any value a hand-edited INI file holds: a masked line printed
        // without cover would leak what Print Masked File exists to hide.
        SetBkMode(hdc, OPAQUE);
        SetBkColor(hdc, bCovered ? RGB(0, 0, 0) : bLineMasked ? LTGRAY_RGB : RGB(255, 255, 255));
        if (bCovered) {
            std::memset(szLine, ' ', (size_t)nCells);
            szLine[nCells] = '\0';
            nDrawn = nCells;
        }
    }
    TextOut(hdc, pm.nOriginX, y, szLine, nDrawn);
}

// One printer line of the job, in order: skipped before the range, printed within it. False
// once the job takes no more pieces (past the range, or a page could not be advanced).
static bool takePiece(FileJob *pJob, bool bLineMasked) {
    if (pJob->lCounter < pJob->lLineBegin) {
        pJob->lCounter++;
        return true;
    }
    if (pJob->lCounter > pJob->lLineEnd)
        return false;
    printPiece(pJob, bLineMasked);
    pJob->lCounter++;
    pJob->nLineOnPage++;
    if (pJob->nLineOnPage >= pJob->pRecords->pMetrics->nLinesPerPage)
        completePage(pJob);
    return pJob->bOk;
}

static void copyText(char *szOut, const char *szText) {
    std::snprintf(szOut, LINE_BUFFER_SIZE, "%s", szText);
}

// ---- The jobs -------------------------------------------------------------------------------

static void fillPrintDlg(PRINTDLG *pDlg, HWND hwnd) {
    *pDlg = PRINTDLG{};
    pDlg->lStructSize = sizeof(PRINTDLG);
    pDlg->hwndOwner = hwnd;
    pDlg->Flags = PD_RETURNDC | PD_NOSELECTION | PD_PAGENUMS;
    pDlg->nFromPage = 1;
    pDlg->nToPage = 1;
    pDlg->nMinPage = 1;
    pDlg->nMaxPage = 65534;
    pDlg->nCopies = 1;
}

typedef void (*PIECEFEEDER)(FileJob *pJob);

static void feedFileLines(FileJob *pJob) {
    const LineStore &lines = pJob->pRecords->pFile->lineStore;
    Composition *pComp = pJob->pRecords->pComposition;
    PrintLineQueue *pQueue = &pComp->printLineQueue;
    for (LONG l = 0; l < lines.lLineCount; l++) {
        copyText(pJob->szLine, lines.lhpLineArray[l]);
        fnBuildPrintLines(pJob->hwnd, pComp, lines.nLineWidth, pJob->szLine, l);
        bool bMasked = (lines.lhpLineInfoArr[l] & LI_MASKED) != 0;
        pJob->bContinuation = false;
        while (!fnPrintQueueEmpty(pQueue) && bPrintAborted != 1) {
            copyText(pJob->szLine, fnPrintQueueFront(pQueue));
            bool bGoOn = takePiece(pJob, bMasked);
            fnPrintQueuePop(pQueue);
            pJob->bContinuation = true;
            if (!bGoOn)
                break;
        }
        if (!pJob->bOk || pJob->lCounter > pJob->lLineEnd || bPrintAborted == 1)
            break;
    }
}

// Each stored line is a printer line already; it gets the prefix its own row shows.
static void feedScreenLines(FileJob *pJob) {
    const LineStore &lines = pJob->pRecords->pFile->lineStore;
    Composition *pComp = pJob->pRecords->pComposition;
    short nLineNum = pJob->pRecords->pSettings->nLineNum;
    for (LONG l = 0; l < lines.lLineCount && bPrintAborted != 1; l++) {
        WORD wInfo = lines.lhpLineInfoArr[l];
        char szPrefix[PREFIX_SIZE];
        fnLinePrefix(&pComp->prefix, nLineNum, l, szPrefix);
        pJob->bContinuation = (wInfo & LI_CONTINUATION) != 0;
        if (pJob->bContinuation)
            std::memset(szPrefix, ' ', (size_t)pComp->prefix.nPrefixLen);
        std::snprintf(pJob->szLine, LINE_BUFFER_SIZE, "%s%s", szPrefix, lines.lhpLineArray[l]);
        if (!takePiece(pJob, (wInfo & LI_MASKED) != 0))
            break;
    }
}

void fnPrinterLineRange(const PRINTDLG *pDlg, WORD nLinesPerPage, LONG *plBegin, LONG *plEnd) {
    long long lBegin = ((long long)pDlg->nFromPage - 1) * nLinesPerPage;
    // All is every page, however many: the dialog's greatest page number is no limit of a file.
    long long lEnd = (pDlg->Flags & PD_PAGENUMS) ? (long long)pDlg->nToPage * nLinesPerPage - 1
                                                 : (long long)INT32_MAX;
    *plBegin = (LONG)(lBegin < INT32_MAX ? lBegin : INT32_MAX);
    *plEnd = (LONG)(lEnd < INT32_MAX ? lEnd : INT32_MAX);
}

static void debugRange(const FileJob *pJob) {
    char szText[96];
    std::snprintf(szText, sizeof szText, "nFromPage %d nToPage %d              ",
                  pJob->printDlg.nFromPage, pJob->printDlg.nToPage);
    fnDebugLog(PRINT_LOG_WINDOW, szText);
    std::snprintf(szText, sizeof szText, "LineBegin %ld LineEnd %ld              ",
                  (long)pJob->lLineBegin, (long)pJob->lLineEnd);
    fnDebugLog(PRINT_LOG_WINDOW, szText);
}

// The pages of the file loaded, numbered from the first page of the range on; its last page is
// completed, so that the next file starts on a page of its own.
static void printFilePages(FileJob *pJob, PIECEFEEDER pfnFeed) {
    pJob->lCounter = 0;
    pJob->nLineOnPage = 0;
    pJob->nPage = (LONG)pJob->printDlg.nFromPage - 1;
    pfnFeed(pJob);
    if (!pJob->bFrameFailed && pJob->nLineOnPage != 0)
        completePage(pJob);
    lPagesPrinted += pJob->nPage - ((LONG)pJob->printDlg.nFromPage - 1);
}

// The job's next file, when it has one: false at the end of the job, or after a file that
// failed, which drops the document.
static bool nextFile(FileJob *pJob) {
    if (!pJob->pfnNext || !pJob->bOk || bPrintAborted == 1)
        return false;
    int nNext = pJob->pfnNext(pJob->pNextContext, &pJob->szHeader);
    if (nNext < 0) {
        Escape(pJob->hdc, ABORTDOC, 0, nullptr, nullptr);
        pJob->bOk = false;
    }
    return nNext > 0;
}

static void printPages(FileJob *pJob, PIECEFEEDER pfnFeed) {
    if (fnStartDoc(pJob->hdc) <= 0) {
        pJob->bOk = false;
        return;
    }
    do
        printFilePages(pJob, pfnFeed);
    while (nextFile(pJob));
    // A document the printing system could not take is not printed, whatever came before.
    if (pJob->bOk && Escape(pJob->hdc, ENDDOC, 0, nullptr, nullptr) <= 0)
        pJob->bOk = false;
}

static int runFileJob(HWND hwnd, HINSTANCE hInstance, const PrintRecords &records,
                      const char *szHeader, int nMasked, PIECEFEEDER pfnFeed,
                      NEXTFILEPROC pfnNext = nullptr, void *pNextContext = nullptr) {
    static FileJob s_job; // the line buffer is too big for the stack of a dispatch
    FileJob *pJob = &s_job;
    *pJob = FileJob{};
    pJob->pfnNext = pfnNext;
    pJob->pNextContext = pNextContext;
    PRINTDLG &dlg = pJob->printDlg;
    fillPrintDlg(&dlg, hwnd);
    fnAskingPrinter(false);
    if (fnLineCount(records.pFile) <= 0)
        return 1;
    fnAskingPrinter(true);
    if (!PrintDlg(&dlg))
        return 1;
    // Without a default printer the message says so and the previous metrics serve.
    fnPageMetrics(hwnd, records);
    // Printer lines carry their prefixes already, made to fit when they were built.
    short nLineNum = pfnFeed == feedFileLines ? records.pSettings->nLineNum : (short)LN_OFF;
    s_szNoRoom = fnPageWithoutRoom(*records.pMetrics, nLineNum, fnLineCount(records.pFile));
    if (s_szNoRoom) {
        DeleteDC(dlg.hDC);
        dlg.hDC = nullptr;
        return 1;
    }

    pJob->hwnd = hwnd;
    pJob->pRecords = &records;
    pJob->hdc = dlg.hDC;
    pJob->szHeader = szHeader ? szHeader : "";
    pJob->nMasked = nMasked;
    selectScreenFont(pJob);
    if (!(dlg.Flags & PD_PAGENUMS)) {
        dlg.nFromPage = dlg.nMinPage;
        dlg.nToPage = dlg.nMaxPage;
    }
    lPagesPrinted = 0;
    PrintJobProcs procs = {};
    fnStartPrintJob(hwnd, hInstance, pJob->hdc, records, &procs);
    pJob->bOk = true;
    fnPrinterLineRange(&dlg, records.pMetrics->nLinesPerPage, &pJob->lLineBegin, &pJob->lLineEnd);
    debugRange(pJob);
    printPages(pJob, pfnFeed);
    fnFinishPrintJob(&procs);
    fnPrintQueueClear(&records.pComposition->printLineQueue);
    releaseScreenFont(pJob);
    DeleteDC(pJob->hdc);
    dlg.hDC = nullptr;
    return pJob->bOk && !bPrintAborted ? 0 : 1;
}

int fnPrintFile(HWND hwnd, HINSTANCE hInstance, const PrintRecords &records, const char *szHeader,
                int nMasked) {
    return runFileJob(hwnd, hInstance, records, szHeader, nMasked, feedFileLines);
}

int fnPrintFiles(HWND hwnd, HINSTANCE hInstance, const PrintRecords &records, const char *szHeader,
                 int nMasked, NEXTFILEPROC pfnNext, void *pContext) {
    return runFileJob(hwnd, hInstance, records, szHeader, nMasked, feedFileLines, pfnNext,
                      pContext);
}

int fnPrintScreenLines(HWND hwnd, HINSTANCE hInstance, const PrintRecords &records,
                       const char *szHeader, int nMasked) {
    return runFileJob(hwnd, hInstance, records, szHeader, nMasked, feedScreenLines);
}

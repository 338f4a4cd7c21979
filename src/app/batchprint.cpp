// The print half of the batch command: print and print-report on a PDF printer, and the
// counting commands in the Printer Lines mode, which measure the printer. tallyquill-cli hands
// these over, so that counting never loads the window system.
#include "app/batchprint.h"

#include "app/batchrequest.h"
#include "model/commands.h"
#include "print/compose.h"
#include "print/metrics.h"
#include "print/printjob.h"
#include "print/screenfont.h"
#include "print/screenlines.h"
#include "res/canceldlg.h"
#include "settings/optiondlgs.h"
#include "settings/store.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Everything the print commands work with, as the main window keeps it on the desktop.
struct PrintRun {
    const BatchRequest &req;
    Settings settings;
    LoadedFile file;
    ScreenFont font;
    PageMetrics metrics;
    Composition composition;

    PrintRecords records() {
        return PrintRecords{&file, &settings, &font, &metrics, &composition, nullptr};
    }
};

int measure(void *pContext, HWND hwnd) {
    return fnPageMetrics(hwnd, ((PrintRun *)pContext)->records());
}

// The screen font as the desktop program starts with it: the system fixed font that
// "FontInfo" changes; its size in points makes its size on the printer.
void loadScreenFont(ScreenFont *pFont) {
    GetObject(GetStockObject(SYSTEM_FIXED_FONT), sizeof(LOGFONT), &pFont->lf);
    Settings_LoadFont(&pFont->lf, &pFont->nPntSizeTenths);
    pFont->lf.lfWidth = 0;
}

// The printer is measured with the screen font, and never through a desktop window: the Cancel
// box stays off screen, and the toolkit's remarks on that stay out of the message channel.
void prepareMeasuring(PrintRun *pRun) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_LOGGING_RULES", "default.warning=false", 0);
    loadScreenFont(&pRun->font);
    Composition &comp = pRun->composition;
    comp.pSettings = &pRun->settings;
    comp.pMetrics = &pRun->metrics;
    comp.pfnMeasure = measure;
    comp.pMeasureContext = pRun;
}

// The printer lines of the loaded file, on the default printer as the desktop program has it,
// and the report's page limits from --pages as the report page limits dialog takes them.
int readPrinterLines(PrintRun *pRun) {
    if (!fnAllocPrintBlocks(&pRun->composition)) {
        MessageBox(nullptr, "Insufficient memory, first call", "Tallyquill, lhpLineInfoArr",
                   MB_OK | MB_ICONEXCLAMATION);
        return EXIT_FILE_FAILED;
    }
    int nRead = fnReadPrinterLines(nullptr, pRun->records());
    fnTellBatchDiagnostics(&pRun->file);
    if (!nRead)
        return EXIT_FILE_FAILED;
    const BatchRequest &req = pRun->req;
    if (req.bPageRange) {
        WORD nFirst = (WORD)req.pages.lFirst, nLast = (WORD)req.pages.lLast;
        fnClampPageLimits(&nFirst, &nLast, pRun->metrics.nPageCount);
        pRun->settings.nRptFirstPage = nFirst;
        pRun->settings.nRptLastPage = nLast;
    }
    return EXIT_DONE;
}

// The batch's printer is a PDF printer writing the --to file; it is the default printer the
// page metrics are measured on, and the Print dialog is answered with it and --pages.
bool preparePrinter(PrintRun *pRun, std::string *pszError) {
    const BatchRequest &req = pRun->req;
    // Made absolute now: the load makes the file's directory the current one.
    char *szDir = realpath(".", nullptr);
    std::string szTo = req.szTo;
    if (szTo[0] != '/')
        szTo = std::string(szDir ? szDir : ".") + "/" + szTo;
    std::free(szDir);
    if (szTo.find_first_of(", ") != std::string::npos) {
        *pszError = "--to " + req.szTo + ": a printer's file name holds no \",\" or blank";
        return false;
    }
    PlatformSetPdfPaper(req.szPaper.c_str(), req.nDpi);
    PlatformSetDefaultPrinter(("Tallyquill PDF,PDF," + szTo).c_str());
    PlatformAnswerPrintDialogs(!req.bPageRange, (WORD)req.pages.lFirst, (WORD)req.pages.lLast);
    fnAddCancelDialog();
    prepareMeasuring(pRun);
    return true;
}

int runPrint(PrintRun *pRun, const char *szName) {
    const BatchRequest &req = pRun->req;
    if (req.nGdiVersion)
        pRun->settings.nGdiVersion = req.nGdiVersion;
    HINSTANCE hInstance = PlatformInstance();
    if (req.szCommand == "print-report") {
        fnShowReportModel(&pRun->file, pRun->settings, pRun->metrics.nLinesPerPage, szName);
        fnTellBatchDiagnostics(&pRun->file);
        if (fnPrintReport(nullptr, hInstance, pRun->records()) == 0)
            return EXIT_DONE;
        MessageBox(nullptr, "Could not print report", "Tallyquill", MB_OK | MB_ICONEXCLAMATION);
        return EXIT_FILE_FAILED;
    }
    if (fnPrintFile(nullptr, hInstance, pRun->records(), szName, req.bMasked ? 1 : 0) == 0) {
        if (lPagesPrinted > 0)
            return EXIT_DONE;
        // The printer was handed no page, so the --to file is as it was: saying nothing would
        // pass an old PDF, or none, for this file's.
        std::string szWhy;
        if (req.bPageRange)
            szWhy = ": pages " + std::to_string(req.pages.lFirst) + "-" +
                    std::to_string(req.pages.lLast) + " lie beyond the last page";
        std::fprintf(stderr, "tallyquill-cli: no page was printed%s; %s was left as it was\n",
                     szWhy.c_str(), req.szTo.c_str());
        return EXIT_FILE_FAILED;
    }
    MessageBox(nullptr, "Could not print file", "Tallyquill", MB_OK | MB_ICONEXCLAMATION);
    return EXIT_FILE_FAILED;
}

int runRequest(PrintRun *pRun) {
    const BatchRequest &req = pRun->req;
    LoadedFile *pFile = &pRun->file;
    std::string szError;
    if (fnIsPrintCommand(req) && !preparePrinter(pRun, &szError)) {
        std::fprintf(stderr, "tallyquill-cli: %s\n", szError.c_str());
        return EXIT_USAGE;
    }
    bool bPrinterLines = !fnIsPrintCommand(req) && pRun->settings.nScrLineStyle == SL_PRINTER_LINES;
    if (bPrinterLines)
        prepareMeasuring(pRun);
    std::string szPath, szName;
    int nStatus = fnEnterBatchFile(req, &szPath, &szName);
    if (nStatus != EXIT_DONE)
        return nStatus;
    // Printing and the printer lines start from the file as the desktop program leaves it.
    int nLoaded = fnReadFileModel(pFile, pRun->settings, szPath.c_str(), szName.c_str(), false);
    fnTellBatchDiagnostics(pFile);
    if (!nLoaded)
        return EXIT_FILE_FAILED;
    if (req.nLanguage)
        fnSetFileLanguage(pFile, req.nLanguage);
    if (bPrinterLines && readPrinterLines(pRun) != EXIT_DONE)
        return EXIT_FILE_FAILED;
    nStatus = fnApplyBatchMasks(pFile, pRun->settings, req, szName.c_str());
    if (nStatus != EXIT_DONE)
        return nStatus;
    if (fnIsPrintCommand(req))
        return runPrint(pRun, szName.c_str());
    return fnWriteBatchOutput(pFile, pRun->settings, req, szName.c_str(),
                              pRun->metrics.nLinesPerPage);
}

} // namespace

int fnRunBatchPrint(int argc, char **argv) {
    BatchRequest req;
    int nStatus = fnParseBatchArguments(argc, argv, &req);
    if (nStatus != EXIT_DONE)
        return nStatus;
    PrintRun run{req, {}, {}, {}, {}, {}};
    nStatus = fnBatchSettings(&req, &run.settings);
    if (nStatus != EXIT_DONE)
        return nStatus;
    PlatformUseConsoleMessages(req.bYes ? IDOK : IDCANCEL);
    LoadedFile *pFile = &run.file;
    if (!fnCreateLineStore(pFile) || !fnCreateFunctionsList(pFile)) {
        MessageBox(nullptr, "Insufficient memory", "Tallyquill", MB_OK | MB_ICONEXCLAMATION);
        return EXIT_FILE_FAILED;
    }
    fnAllocWorkBuffers(pFile);
    fnTellBatchDiagnostics(pFile);
    nStatus = runRequest(&run);
    fnFreePrintBlocks(&run.composition);
    return nStatus;
}

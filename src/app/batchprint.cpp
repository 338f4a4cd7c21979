// The print half of the batch command: print and print-report on a PDF printer, a CUPS queue or
// the default printer, and the counting commands in the Printer Lines mode, which measure the
// printer. tallyquill-cli hands these over, so that counting never loads the window system.
#include "app/batchprint.h"

#include "app/batchrequest.h"
#include "batch/names.h"
#include "model/commands.h"
#include "print/compose.h"
#include "print/metrics.h"
#include "print/printjob.h"
#include "print/screenfont.h"
#include "print/screenlines.h"
#include "res/canceldlg.h"
#include "settings/optiondlgs.h"
#include "settings/store.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

#define BATCH_PDF_PRINTER "Tallyquill PDF"

// Everything the print commands work with, as the main window keeps it on the desktop.
struct PrintRun {
    const BatchRequest &req;
    Settings settings;
    LoadedFile file;
    ScreenFont font;
    PageMetrics metrics;
    Composition composition;
    std::string szDevice, szDriver, szPort; // the printer the job goes to
    std::string szHeader;                   // the header of the file loaded
    size_t nNextFile = 1;                   // the job's next file in req.tree.paths
    int fdStartDir = -1;                    // where relative FILEs are found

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

// The file --to names, as the PDF printer writes it: "-" (or /dev/stdout, which a rename cannot
// replace) is standard output; any other name is made absolute now, since the load makes the
// file's directory the current one. A name may hold any byte: it never passes through a
// "device" entry, whose "," and blanks end a name.
// Empty when the folder the command started in has gone: a relative name then has no place.
std::string printToFile(const std::string &szTo) {
    if (szTo == "-" || szTo == "/dev/stdout")
        return "-";
    if (szTo[0] == '/')
        return szTo;
    char *szDir = realpath(".", nullptr);
    if (!szDir)
        return "";
    std::string szPath = std::string(szDir) + "/" + szTo;
    std::free(szDir);
    return szPath;
}

// The --to file that is one of the files to print, by another name, a link or the same name:
// writing it would replace the source with its own listing. NULL when it is none of them.
const std::string *printedOverItsSource(const std::string &szTo,
                                        const std::vector<std::string> &files) {
    struct stat stTo, st;
    if (szTo == "-" || stat(szTo.c_str(), &stTo) != 0)
        return nullptr;
    for (const std::string &szFile : files)
        if (stat(szFile.c_str(), &st) == 0 && st.st_dev == stTo.st_dev && st.st_ino == stTo.st_ino)
            return &szFile;
    return nullptr;
}

// What the options ask of the printer; false when they ask nothing.
bool requestedMode(const BatchRequest &req, DEVMODE *pdm) {
    *pdm = DEVMODE{};
    if (!req.szPaper.empty()) {
        pdm->dmFields |= DM_FORMNAME;
        std::snprintf(pdm->dmFormName, sizeof pdm->dmFormName, "%s", req.szPaper.c_str());
    }
    if (req.nCopies) {
        pdm->dmFields |= DM_COPIES | DM_COLLATE;
        pdm->dmCopies = req.nCopies;
        pdm->dmCollate = DMCOLLATE_TRUE;
    }
    if (req.nSides) {
        pdm->dmFields |= DM_DUPLEX;
        pdm->dmDuplex = req.nSides == SIDES_LONG    ? DMDUP_VERTICAL
                        : req.nSides == SIDES_SHORT ? DMDUP_HORIZONTAL
                                                    : DMDUP_SIMPLEX;
    }
    if (req.bTwoUp) {
        pdm->dmFields |= DM_NUP;
        pdm->dmNup = 2;
    }
    return pdm->dmFields != 0;
}

// The batch's printer: --printer's queue, a PDF printer on the port "FILE:" writing the --to
// file, or the default printer as the desktop has it. It is the default printer the page metrics
// are measured on, it keeps what the options ask of it, and the Print dialog is answered with it
// and --pages. EXIT_DONE, or EXIT_USAGE after saying why.
int preparePrinter(PrintRun *pRun) {
    const BatchRequest &req = pRun->req;
    if (!req.szPrinter.empty()) {
        if (req.szPrinter.find_first_of(", \t") != std::string::npos) {
            std::fprintf(stderr,
                         "tallyquill-cli: --printer %s: a CUPS queue's name holds no \",\" "
                         "or blank\n",
                         req.szPrinter.c_str());
            return EXIT_USAGE;
        }
        PlatformSetDefaultPrinter((req.szPrinter + ",CUPS," + req.szPrinter).c_str());
    } else if (!req.szTo.empty()) {
        std::string szTo = printToFile(req.szTo);
        if (szTo.empty()) {
            std::fprintf(stderr,
                         "tallyquill-cli: --to %s: the folder the command started in no longer "
                         "exists: name the file by its full path\n",
                         fnShellQuoted(req.szTo).c_str());
            return EXIT_USAGE;
        }
        if (const std::string *pszSource = printedOverItsSource(szTo, req.tree.paths)) {
            std::fprintf(stderr,
                         "tallyquill-cli: --to %s: this is the file %s, which would be replaced "
                         "by its listing: name another file\n",
                         fnShellQuoted(req.szTo).c_str(), fnShellQuoted(*pszSource).c_str());
            return EXIT_USAGE;
        }
        PlatformSetPrintToFile(szTo.c_str());
        PlatformSetDefaultPrinter(BATCH_PDF_PRINTER ",PDF,FILE:");
    }
    PlatformSetPdfPaper(nullptr, req.nDpi);
    char szEntry[4096];
    PlatformDefaultPrinter(szEntry, sizeof szEntry);
    if (!fnParseDeviceEntry(szEntry, &pRun->szDevice, &pRun->szDriver, &pRun->szPort)) {
        std::fprintf(stderr, "tallyquill-cli: there is no default printer: name one with --printer "
                             "QUEUE or --to OUT.pdf\n");
        return EXIT_USAGE;
    }
    bool bPdf = strcasecmp(pRun->szDriver.c_str(), "PDF") == 0;
    if (bPdf && (req.nCopies || req.nSides)) {
        std::fprintf(stderr,
                     "tallyquill-cli: --copies and --sides need a printer queue; the "
                     "default printer is a PDF printer that writes %s\n",
                     pRun->szPort.c_str());
        return EXIT_USAGE;
    }
    DEVMODE dm;
    if (requestedMode(req, &dm) && !PlatformSetPrinterMode(pRun->szDevice.c_str(), &dm)) {
        std::fprintf(stderr,
                     "tallyquill-cli: --paper %s: libpaper knows no such paper "
                     "(paperconf -a lists them)\n",
                     req.szPaper.c_str());
        return EXIT_USAGE;
    }
    PlatformAnswerPrintDialogs(!req.bPageRange, (WORD)req.pages.lFirst, (WORD)req.pages.lLast);
    fnAddCancelDialog();
    prepareMeasuring(pRun);
    return EXIT_DONE;
}

// Where a job went, when the command line did not name a file for it: the queue's job, which
// lpstat and cancel know by this name, or the default PDF printer's file.
void tellWhereItWent(const PrintRun &run) {
    if (!run.req.szTo.empty())
        return;
    int nJob = PlatformLastPrintJob();
    if (nJob > 0)
        std::printf("%s-%d sent to %s\n", run.szDevice.c_str(), nJob, run.szDevice.c_str());
    else
        std::printf("printed to %s\n", run.szPort.c_str());
    std::fflush(stdout);
}

// The page header: the file's name, and with --header-date the time it was last changed.
std::string headerOf(const BatchRequest &req, const std::string &szPath,
                     const std::string &szName) {
    struct stat st;
    if (!req.bHeaderDate || stat(szPath.c_str(), &st) != 0)
        return szName;
    char szDate[32];
    struct tm tmChanged;
    localtime_r(&st.st_mtime, &tmChanged);
    std::strftime(szDate, sizeof szDate, "%Y-%m-%d %H:%M", &tmChanged);
    return szName + "  " + szDate;
}

void tellFailure(const char *szMessage) {
    MessageBox(nullptr, fnPrintFailureText(szMessage).c_str(), "Tallyquill",
               MB_OK | MB_ICONEXCLAMATION);
}

int loadFile(PrintRun *pRun, const std::string &szFile, std::string *pszName);

// The job's next FILE, found from the folder the command started in.
int loadNextFile(void *pContext, const char **pszHeader) {
    PrintRun *pRun = (PrintRun *)pContext;
    const std::vector<std::string> &files = pRun->req.tree.paths;
    if (pRun->nNextFile >= files.size())
        return 0;
    if (fchdir(pRun->fdStartDir) != 0) {
        std::fprintf(stderr, "tallyquill-cli: cannot go back to the starting folder: %s\n",
                     std::strerror(errno));
        return -1;
    }
    std::string szName;
    if (loadFile(pRun, files[pRun->nNextFile++], &szName) != EXIT_DONE)
        return -1;
    *pszHeader = pRun->szHeader.c_str();
    return 1;
}

int runPrint(PrintRun *pRun, const char *szName) {
    const BatchRequest &req = pRun->req;
    if (req.nGdiVersion)
        pRun->settings.nGdiVersion = req.nGdiVersion;
    HINSTANCE hInstance = PlatformInstance();
    if (req.szCommand == "print-report") {
        fnShowReportModel(&pRun->file, pRun->settings, pRun->metrics.nLinesPerPage, szName);
        fnTellBatchDiagnostics(&pRun->file);
        if (fnPrintReport(nullptr, hInstance, pRun->records()) == 0) {
            tellWhereItWent(*pRun);
            return EXIT_DONE;
        }
        tellFailure("Could not print report");
        return EXIT_FILE_FAILED;
    }
    int nMasked = req.bMasked ? 1 : 0;
    int nFailed =
        req.tree.paths.size() > 1
            ? fnPrintFiles(nullptr, hInstance, pRun->records(), pRun->szHeader.c_str(), nMasked,
                           loadNextFile, pRun)
            : fnPrintFile(nullptr, hInstance, pRun->records(), pRun->szHeader.c_str(), nMasked);
    if (nFailed == 0) {
        if (lPagesPrinted > 0) {
            tellWhereItWent(*pRun);
            return EXIT_DONE;
        }
        // The printer was handed no page, so the --to file is as it was: saying nothing would
        // pass an old PDF, or none, for this file's.
        std::string szWhy;
        if (req.bPageRange)
            szWhy = ": pages " + std::to_string(req.pages.lFirst) + "-" +
                    std::to_string(req.pages.lLast) + " lie beyond the last page";
        std::string szKept =
            req.szTo.empty() ? "nothing was sent" : req.szTo + " was left as it was";
        std::fprintf(stderr, "tallyquill-cli: no page was printed%s; %s\n", szWhy.c_str(),
                     szKept.c_str());
        return EXIT_FILE_FAILED;
    }
    tellFailure("Could not print file");
    return EXIT_FILE_FAILED;
}

// One FILE entered, loaded, styled and masked as the request says; *pszName its bare name.
int loadFile(PrintRun *pRun, const std::string &szFile, std::string *pszName) {
    BatchRequest req = pRun->req;
    req.szFile = szFile;
    LoadedFile *pFile = &pRun->file;
    std::string szPath;
    int nStatus = fnEnterBatchFile(req, &szPath, pszName);
    if (nStatus != EXIT_DONE)
        return nStatus;
    // Printing and the printer lines start from the file as the desktop program leaves it.
    int nLoaded = fnReadFileModel(pFile, pRun->settings, szPath.c_str(), pszName->c_str(), false);
    fnTellBatchDiagnostics(pFile);
    if (!nLoaded)
        return EXIT_FILE_FAILED;
    if (req.nLanguage)
        fnSetFileLanguage(pFile, req.nLanguage);
    pRun->szHeader = headerOf(req, szPath, *pszName);
    return fnApplyBatchMasks(pFile, pRun->settings, req, pszName->c_str());
}

int runRequest(PrintRun *pRun) {
    const BatchRequest &req = pRun->req;
    LoadedFile *pFile = &pRun->file;
    if (fnIsPrintCommand(req)) {
        int nStatus = preparePrinter(pRun);
        if (nStatus != EXIT_DONE)
            return nStatus;
        pRun->fdStartDir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::string szName;
        nStatus = loadFile(pRun, req.szFile, &szName);
        return nStatus == EXIT_DONE ? runPrint(pRun, szName.c_str()) : nStatus;
    }
    bool bPrinterLines = pRun->settings.nScrLineStyle == SL_PRINTER_LINES;
    if (bPrinterLines)
        prepareMeasuring(pRun);
    std::string szPath, szName;
    int nStatus = fnEnterBatchFile(req, &szPath, &szName);
    if (nStatus != EXIT_DONE)
        return nStatus;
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
    return fnWriteBatchOutput(pFile, pRun->settings, req, szName.c_str(),
                              pRun->metrics.nLinesPerPage);
}

} // namespace

int fnRunBatchPrint(int argc, char **argv) {
    BatchRequest req;
    int nStatus = fnParseBatchArguments(argc, argv, &req);
    if (nStatus != EXIT_DONE)
        return nStatus;
    PrintRun run{req, {}, {}, {}, {}, {}, {}, {}, {}, {}, 1, -1};
    nStatus = fnBatchSettings(&req, &run.settings);
    if (nStatus != EXIT_DONE)
        return nStatus;
    PlatformUseConsoleMessages(req.bYes ? IDOK : IDCANCEL);
    PlatformSetConsoleSink(fnTellOnConsole);
    LoadedFile *pFile = &run.file;
    if (!fnCreateLineStore(pFile) || !fnCreateFunctionsList(pFile)) {
        MessageBox(nullptr, "Insufficient memory", "Tallyquill", MB_OK | MB_ICONEXCLAMATION);
        return EXIT_FILE_FAILED;
    }
    fnAllocWorkBuffers(pFile);
    fnTellBatchDiagnostics(pFile);
    nStatus = runRequest(&run);
    fnFreePrintBlocks(&run.composition);
    if (run.fdStartDir >= 0)
        close(run.fdStartDir);
    return nStatus;
}

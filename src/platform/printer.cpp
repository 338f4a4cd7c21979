// Printer DCs: CUPS queues and PDF files, both written by the program's own PDF writer, the
// printing escapes, the settings each printer keeps for the task, and the default printer.
//
// The document's PDF goes to its temporary through the writer's own descriptor, every write
// checked through the final fsync and close, so that a full disk is a failed job and not a
// truncated file renamed over the old one; and the path stays bytes, whatever encoding its
// name has.
#include "platform/printer.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/pdfwriter.h"
#include "platform/seam.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinterInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

struct Printing {
    std::string szDefaultOverride; // PlatformSetDefaultPrinter's entry; empty: WIN.INI
    bool bOverride = false;
    bool bPdfPaper = false; // pdfPaper was named; else the system's, read when first needed
    QPageSize pdfPaper;
    int nPdfDpi = 300;
    std::map<std::string, PrinterMode> modes; // what each printer keeps, by device name
    std::string szPrintToFile;                // the file of the port "FILE:"; "-" stdout
    std::string szLastError;                  // PlatformLastPrintError
    int nLastJob = 0;                         // PlatformLastPrintJob
};

Printing &pr() {
    static Printing *p = new Printing;
    return *p;
}

#define PDF_DRIVER "PDF"
#define CUPS_DRIVER "CUPS"
#define DEFAULT_PDF_NAME "Tallyquill PDF"
#define DEFAULT_PDF_FILE "tallyquill.pdf"
#define DEVICE_FONT_TENTHS 120 // the printer's own font: 12 points, ten characters an inch
#define CUPS_DPI 300
#define PRINT_TO_FILE_PORT "FILE:"
#define STANDARD_OUTPUT "-"

QPageSize pdfPaper() {
    if (!pr().bPdfPaper) {
        pr().pdfPaper = systemPaper();
        pr().bPdfPaper = true;
    }
    return pr().pdfPaper;
}

QPageLayout pdfLayout(const PrinterMode &mode) {
    return QPageLayout(mode.bPaper ? mode.paper : pdfPaper(), QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

bool modeOfDevmode(const DEVMODE *pdm, PrinterMode *pMode) {
    *pMode = PrinterMode{};
    if (pdm->dmFields & DM_FORMNAME) {
        std::string szName(pdm->dmFormName, strnlen(pdm->dmFormName, sizeof pdm->dmFormName));
        if (!paperByName(szName.c_str(), &pMode->paper))
            return false;
        pMode->bPaper = true;
    }
    if (pdm->dmFields & DM_COPIES)
        pMode->nCopies = std::clamp((int)pdm->dmCopies, 1, 999);
    if (pdm->dmFields & DM_COLLATE)
        pMode->nCollate = pdm->dmCollate == DMCOLLATE_TRUE ? 1 : 0;
    if ((pdm->dmFields & DM_DUPLEX) && pdm->dmDuplex >= DMDUP_SIMPLEX &&
        pdm->dmDuplex <= DMDUP_HORIZONTAL)
        pMode->nDuplex = pdm->dmDuplex;
    if (pdm->dmFields & DM_NUP)
        pMode->nUp = std::clamp((int)pdm->dmNup, 1, 2);
    return true;
}

std::string systemError(const std::string &szWhat, int nErrno) {
    return szWhat + ": " + std::strerror(nErrno ? nErrno : EIO);
}

QSize paperPixels(const PrinterJob *pJob) {
    return pJob->layout.pageSize().sizePixels(pJob->nDpi);
}

// Two pages on a sheet: the sheet is the paper turned on its side, and each page is drawn on
// its half, scaled down whole, so that it holds the very lines it holds alone.
bool twoUp(const PrinterJob *pJob) {
    return pJob->bPdf && pJob->mode.nUp == 2;
}

QPageLayout sheetLayout(const PrinterJob *pJob) {
    if (!twoUp(pJob))
        return pJob->layout;
    return QPageLayout(pJob->layout.pageSize(), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Point);
}

// Where the page about to be drawn lies on its sheet: two pages up, each inside a state of its
// own that scales and moves it.
void placePage(PrinterJob *pJob) {
    if (!twoUp(pJob))
        return;
    QSizeF page = paperPixels(pJob);
    double nHalf = page.height() / 2;
    double nScale = std::min(nHalf / page.width(), page.width() / page.height());
    int nSlot = pJob->nPages % 2;
    double x = nSlot * nHalf + (nHalf - page.width() * nScale) / 2;
    double y = (page.width() - page.height() * nScale) / 2;
    printerEndText(pJob);
    std::string &out = pJob->pDoc->content();
    if (pJob->page.bPlaced)
        out += "Q\n";
    out += "q ";
    pdfNumbers(out, {nScale, 0, 0, nScale, x, y});
    out += "cm\n";
    pJob->page = PrinterPage{};
    pJob->page.bPlaced = true;
}

// A sheet's content draws in the printer's pixels from the printable area's top left corner.
void beginSheet(PrinterJob *pJob) {
    QPageLayout layout = sheetLayout(pJob);
    QRectF full = layout.fullRectPoints();
    pJob->pDoc->beginPage(full.width(), full.height());
    pJob->page = PrinterPage{};
    std::string &out = pJob->pDoc->content();
    double dScale = 72.0 / pJob->nDpi;
    pdfNumbers(out, {dScale, 0, 0, -dScale, 0, full.height()});
    out += "cm\n";
    QRect paint = layout.paintRectPixels(pJob->nDpi);
    if (paint.left() != 0 || paint.top() != 0) {
        pdfNumbers(out, {1, 0, 0, 1, (double)paint.left(), (double)paint.top()});
        out += "cm\n";
    }
}

bool endSheet(PrinterJob *pJob) {
    printerEndText(pJob);
    if (pJob->page.bPlaced)
        pJob->pDoc->content() += "Q\n";
    pJob->page = PrinterPage{};
    return pJob->pDoc->endPage();
}

QRect printablePixels(const PrinterJob *pJob) {
    return pJob->layout.paintRectPixels(pJob->nDpi);
}

// The document's file: the replacement of the PDF printer's file, or, for standard output and
// a queue, a file in the temporary directory that is never named there. Neither outlives the
// process where the file system can make a file without a name; elsewhere a signal's handler
// removes it.
bool beginDocumentFile(PrinterJob *pJob) {
    std::string szBeside = pJob->szTarget.empty()
                               ? QDir::tempPath().toStdString() + "/tallyquill.pdf"
                               : pJob->szTarget;
    return beginReplacement(szBeside, &pJob->pdf);
}

// The document's file by a name another open can use, whether or not it has one of its own.
std::string documentFileName(const PrinterJob *pJob) {
    return pJob->pdf.szTemp.empty() ? "/proc/self/fd/" + std::to_string(pJob->pdf.fd)
                                    : pJob->pdf.szTemp;
}

void closeDocument(PrinterJob *pJob) {
    delete pJob->pDoc;
    pJob->pDoc = nullptr;
    pJob->fonts.clear();
    pJob->faces.clear();
}

void dropDocument(PrinterJob *pJob) {
    if (!pJob->bDocOpen)
        return;
    closeDocument(pJob);
    abandonReplacement(&pJob->pdf);
    pJob->bDocOpen = false;
    desktop().printNews(*pJob, PRINT_DROPPED);
}

// Starts the first page: the document is made only when something is printed, so that a
// document without pages writes nothing.
bool beginPages(PrinterJob *pJob) {
    pJob->pDoc = new PdfDocument(pJob->pdf.fd, pJob->szDocName);
    if (pJob->pDoc->error()) {
        setPrintError(systemError("cannot write the PDF", pJob->pDoc->error()));
        dropDocument(pJob);
        return false;
    }
    beginSheet(pJob);
    placePage(pJob);
    return true;
}

// The file a PDF printer writes: its port's, once the links are followed; the port "FILE:"
// writes the file the task named for it, "-" standard output.
bool chooseTarget(PrinterJob *pJob) {
    pJob->szTarget.clear();
    pJob->bStdout = false;
    if (!pJob->bPdf)
        return true;
    std::string szFile = pJob->szPort;
    if (szFile == PRINT_TO_FILE_PORT) {
        szFile = pr().szPrintToFile;
        if (szFile.empty()) {
            setPrintError("no file was named for the port " PRINT_TO_FILE_PORT);
            return false;
        }
        if (szFile == STANDARD_OUTPUT) {
            pJob->bStdout = true;
            return true;
        }
    }
    pJob->szTarget = replaceableTarget(szFile);
    if (pJob->szTarget.empty()) {
        setPrintError(systemError(szFile, errno));
        return false;
    }
    return true;
}

int startDoc(PrinterJob *pJob, int cbInput, const void *lpInData) {
    if (pJob->bDocOpen || desktop().escapeRefused(STARTDOC))
        return SP_ERROR;
    setPrintError(std::string());
    pr().nLastJob = 0;
    if (!chooseTarget(pJob))
        return SP_ERROR;
    if (!beginDocumentFile(pJob)) {
        setPrintError(systemError(
            "cannot make a temporary file beside " +
                (pJob->szTarget.empty() ? std::string("the temporary folder") : pJob->szTarget),
            errno));
        return SP_ERROR;
    }
    const char *szName = (const char *)lpInData;
    pJob->szDocName = szName ? std::string(szName, szName + std::max(cbInput, 0)) : std::string();
    pJob->szDocName = pJob->szDocName.c_str(); // up to a terminating zero within cbInput
    pJob->bDocOpen = true;
    pJob->bNewPagePending = false;
    pJob->nPages = 0;
    desktop().printNews(*pJob, PRINT_STARTED);
    return 1;
}

int newFrame(HDC hdc, PrinterJob *pJob) {
    if (!pJob->bDocOpen)
        return SP_ERROR;
    if (desktop().escapeRefused(NEWFRAME)) {
        dropDocument(pJob);
        return SP_ERROR;
    }
    // A page with nothing drawn on it still goes out, blank.
    if (!printerPage(hdc))
        return SP_ERROR;
    pJob->nPages++;
    pJob->bNewPagePending = true;
    desktop().printNews(*pJob, PRINT_PAGE);
    if (pJob->pfnAbort && !pJob->pfnAbort(hdc, 0)) {
        dropDocument(pJob);
        return SP_APPABORT;
    }
    return pJob->bDocOpen ? 1 : SP_ERROR;
}

// Standard output may be a pipe or a terminal, where no rename can put a file: the finished
// PDF is copied there whole.
bool copyToStandardOutput(const std::string &szFile) {
    int fd = ::open(szFile.c_str(), O_RDONLY | O_CLOEXEC);
    bool bOk = fd >= 0;
    char buf[65536];
    while (bOk) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            bOk = n == 0;
            break;
        }
        bOk = writeAllTo(STDOUT_FILENO, buf, (size_t)n);
    }
    int nErrno = errno;
    if (fd >= 0)
        close(fd);
    if (!bOk)
        setPrintError(systemError("cannot write the PDF on standard output", nErrno));
    return bOk;
}

// Sends the finished PDF where it belongs: over the PDF printer's file, on standard output, or
// to the CUPS queue with what the printer was asked.
bool deliver(PrinterJob *pJob) {
    if (pJob->bStdout)
        return copyToStandardOutput(documentFileName(pJob));
    if (pJob->bPdf) {
        if (commitReplacement(&pJob->pdf))
            return true;
        setPrintError(systemError("cannot replace " + pJob->szTarget, errno));
        return false;
    }
    pr().nLastJob =
        sendToQueue(pJob->szDevice, documentFileName(pJob), pJob->szDocName.c_str(), pJob->mode);
    return pr().nLastJob > 0;
}

int endDoc(PrinterJob *pJob) {
    if (!pJob->bDocOpen)
        return SP_ERROR;
    if (desktop().escapeRefused(ENDDOC)) {
        dropDocument(pJob);
        return SP_ERROR;
    }
    // A document without pages goes nowhere: a PDF printer's file of that name stays as it was.
    bool bPages = pJob->pDoc != nullptr;
    bool bOk = true;
    if (bPages) {
        bOk = endSheet(pJob);
        bOk = pJob->pDoc->finish() && bOk;
        if (!bOk)
            setPrintError(systemError("cannot write the PDF", pJob->pDoc->error()));
        closeDocument(pJob);
    }
    if (bOk && bPages)
        bOk = deliver(pJob);
    abandonReplacement(&pJob->pdf); // nothing left to do after a commit
    pJob->bDocOpen = false;
    desktop().printNews(*pJob, bOk ? PRINT_ENDED : PRINT_DROPPED);
    return bOk ? 1 : SP_ERROR;
}

PrinterJob *jobOf(HDC hdc) {
    return isLiveDC(hdc) && hdc->kind == DC::PRINTER ? hdc->pPrinter : nullptr;
}

} // namespace

HDC createPrinterDC(const char *szDriver, const char *szDevice, const char *szOutput,
                    const DEVMODE *pdm) {
    setPrintError(std::string());
    bool bPdf = strcasecmp(szDriver, PDF_DRIVER) == 0;
    if (!bPdf && strcasecmp(szDriver, CUPS_DRIVER) != 0) {
        setPrintError(std::string("no printer driver is called \"") + szDriver + "\"");
        return nullptr;
    }
    if (!szDevice || !*szDevice || (bPdf && (!szOutput || !*szOutput))) {
        setPrintError("the printer's name or file is missing");
        return nullptr;
    }
    PrinterMode mode;
    if (pdm && !modeOfDevmode(pdm, &mode)) {
        setPrintError("libpaper knows no such paper");
        return nullptr;
    }
    if (!pdm && keptMode(szDevice))
        mode = *keptMode(szDevice);
    ensureApp();
    PrinterJob *pJob = seamNew<PrinterJob>();
    if (!pJob)
        return nullptr;
    pJob->bPdf = bPdf;
    pJob->szDevice = szDevice;
    pJob->szDriver = szDriver;
    pJob->szPort = szOutput ? szOutput : "";
    pJob->mode = mode;
    if (bPdf) {
        pJob->layout = pdfLayout(mode);
        pJob->nDpi = pr().nPdfDpi;
    } else {
        if (!queueLayout(szDevice, mode, &pJob->layout)) {
            seamDelete(pJob);
            return nullptr;
        }
        pJob->nDpi = CUPS_DPI;
    }
    HDC hdc = makeDC(DC::PRINTER);
    hdc->pPrinter = pJob;
    return hdc;
}

PdfDocument *printerPage(HDC hdc) {
    PrinterJob *pJob = jobOf(hdc);
    if (!pJob || !pJob->bDocOpen)
        return nullptr;
    if (!pJob->pDoc && !beginPages(pJob))
        return nullptr;
    if (pJob->bNewPagePending) {
        pJob->bNewPagePending = false;
        bool bNewSheet = !twoUp(pJob) || pJob->nPages % 2 == 0;
        if (bNewSheet && !endSheet(pJob)) {
            setPrintError(systemError("cannot write the PDF", pJob->pDoc->error()));
            dropDocument(pJob);
            return nullptr;
        }
        if (bNewSheet)
            beginSheet(pJob);
        placePage(pJob);
    }
    return pJob->pDoc;
}

int printerDeviceCaps(HDC hdc, int nIndex) {
    PrinterJob *pJob = jobOf(hdc);
    if (!pJob)
        return 0;
    QRect rc = printablePixels(pJob);
    switch (nIndex) {
    case TECHNOLOGY:
        return DT_RASPRINTER;
    case HORZSIZE:
        return (int)std::lround(rc.width() * 25.4 / pJob->nDpi);
    case VERTSIZE:
        return (int)std::lround(rc.height() * 25.4 / pJob->nDpi);
    case HORZRES:
        return rc.width();
    case VERTRES:
        return rc.height();
    case BITSPIXEL:
        return 24;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_STRETCHBLT | RC_BANDING;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return pJob->nDpi;
    }
    return 0;
}

static FontImpl *deviceFont(PrinterJob *pJob) {
    if (!pJob->pDeviceFont) {
        LOGFONT lf{};
        lf.lfHeight = (short)-MulDiv(DEVICE_FONT_TENTHS, pJob->nDpi, 720);
        lf.lfWeight = FW_NORMAL;
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        FontImpl *pFont = new FontImpl;
        pFont->font = makeQFont(lf);
        pFont->lf = logFontOf(pFont->font);
        pFont->bStock = true;
        pJob->pDeviceFont = pFont;
    }
    return pJob->pDeviceFont;
}

// A font made without a height has the face's default size in points, which the display
// turned into its own pixels; the printer needs as many points in its pixels.
static FontImpl *defaultSizeFont(PrinterJob *pJob, FontImpl *pSelected) {
    FontImpl *&pScaled = pJob->pScaledFont;
    if (pScaled && std::memcmp(&pScaled->lf, &pSelected->lf, sizeof(LOGFONT)) == 0)
        return pScaled;
    delete pScaled;
    pScaled = new FontImpl;
    pScaled->lf = pSelected->lf;
    pScaled->font = pSelected->font;
    int nDisplayPixels = std::max(pSelected->font.pixelSize(), 1);
    pScaled->font.setPixelSize(std::max(1, MulDiv(nDisplayPixels, pJob->nDpi, displayDpi())));
    return pScaled;
}

FontImpl *printerFont(HDC hdc, FontImpl *pSelected) {
    PrinterJob *pJob = jobOf(hdc);
    if (!pSelected || pSelected->bStock)
        return deviceFont(pJob);
    if (pSelected->lf.lfHeight == 0)
        return defaultSizeFont(pJob, pSelected);
    return pSelected;
}

void freePrinter(HDC hdc) {
    PrinterJob *pJob = hdc->pPrinter;
    if (!pJob)
        return;
    dropDocument(pJob);
    delete pJob->pDeviceFont;
    delete pJob->pScaledFont;
    seamDelete(pJob);
    hdc->pPrinter = nullptr;
}

void setPrinterLayout(HDC hdc, const QPageLayout &layout) {
    PrinterJob *pJob = jobOf(hdc);
    if (pJob && layout.isValid() && !pJob->bDocOpen) {
        pJob->layout = layout;
        pJob->layout.setOrientation(QPageLayout::Portrait);
    }
}

const PrinterMode *keptMode(const std::string &szDevice) {
    auto it = pr().modes.find(szDevice);
    return it == pr().modes.end() ? nullptr : &it->second;
}

void keepMode(const std::string &szDevice, const PrinterMode &mode) {
    pr().modes[szDevice] = mode;
}

void setPrintError(const std::string &szWhy) {
    pr().szLastError = szWhy;
}

void resetPrinting() {
    pr().modes.clear();
    pr().szPrintToFile.clear();
    pr().szLastError.clear();
    pr().nLastJob = 0;
}

bool splitPrinterEntry(const char *szEntry, std::string *pDevice, std::string *pDriver,
                       std::string *pPort) {
    auto token = [](const char *p, const char *szDelims, std::string *pOut) -> const char * {
        p += std::strspn(p, szDelims);
        size_t n = std::strcspn(p, szDelims);
        if (n == 0)
            return nullptr;
        pOut->assign(p, n);
        return p + n;
    };
    const char *p = szEntry ? token(szEntry, ",", pDevice) : nullptr;
    if (p)
        p = token(p, ", ", pDriver);
    if (p)
        p = token(p, ", ", pPort);
    return p != nullptr;
}

} // namespace platform

using namespace platform;

int Escape(HDC hdc, int nEscape, int cbInput, const void *lpInData, void *lpOutData) {
    PrinterJob *pJob = jobOf(hdc);
    if (!pJob)
        return isLiveDC(hdc) ? 0 : SP_ERROR;
    switch (nEscape) {
    case STARTDOC:
        return startDoc(pJob, cbInput, lpInData);
    case NEWFRAME:
        return newFrame(hdc, pJob);
    case ENDDOC:
        return endDoc(pJob);
    case ABORTDOC:
        if (!pJob->bDocOpen)
            return SP_ERROR;
        dropDocument(pJob);
        return 1;
    case SETABORTPROC:
        pJob->pfnAbort = (PRINTABORTPROC)lpInData;
        return 1;
    case GETPHYSPAGESIZE: {
        if (!lpOutData)
            return SP_ERROR;
        QSize size = paperPixels(pJob);
        POINT *ppt = (POINT *)lpOutData;
        ppt->x = size.width();
        ppt->y = size.height();
        return 1;
    }
    }
    return 0;
}

// Two different defaults tell a missing key from one whose value happens to be the default.
static bool deviceKeyPresent(char *szOut, int nSize) {
    GetProfileString("windows", "device", "\x01", szOut, nSize);
    if (std::strcmp(szOut, "\x01") != 0)
        return true;
    GetProfileString("windows", "device", "\x02", szOut, nSize);
    return std::strcmp(szOut, "\x02") != 0;
}

static std::string systemDefaultPrinter() {
    ensureApp();
    QByteArray queue = QPrinterInfo::defaultPrinterName().toLocal8Bit();
    if (!queue.isEmpty())
        return queue.toStdString() + "," CUPS_DRIVER "," + queue.toStdString();
    return std::string(DEFAULT_PDF_NAME "," PDF_DRIVER ",") + PlatformWindowsDirectory() +
           "/" DEFAULT_PDF_FILE;
}

int PlatformDefaultPrinter(char *szOut, int nSize) {
    if (!szOut || nSize <= 0)
        return 0;
    std::string szEntry;
    if (pr().bOverride) {
        szEntry = pr().szDefaultOverride;
    } else {
        std::vector<char> buf(1024);
        if (deviceKeyPresent(buf.data(), (int)buf.size()))
            szEntry = buf.data();
        else
            szEntry = systemDefaultPrinter();
    }
    size_t n = std::min(szEntry.size(), (size_t)nSize - 1);
    std::memcpy(szOut, szEntry.data(), n);
    szOut[n] = '\0';
    return (int)n;
}

void PlatformSetDefaultPrinter(const char *szEntry) {
    pr().bOverride = szEntry != nullptr;
    pr().szDefaultOverride = szEntry ? szEntry : "";
}

BOOL PlatformSetPdfPaper(const char *szPaper, int nDpi) {
    QPageSize paper;
    if (szPaper ? !paperByName(szPaper, &paper) : false)
        return FALSE;
    if (nDpi < 72 || nDpi > 1200)
        return FALSE;
    pr().bPdfPaper = szPaper != nullptr;
    pr().pdfPaper = paper;
    pr().nPdfDpi = nDpi;
    return TRUE;
}

BOOL PlatformSetPrinterMode(const char *szDevice, const DEVMODE *pdm) {
    if (!szDevice)
        return FALSE;
    if (!pdm) {
        pr().modes.erase(szDevice);
        return TRUE;
    }
    PrinterMode mode;
    if (!modeOfDevmode(pdm, &mode))
        return FALSE;
    keepMode(szDevice, mode);
    return TRUE;
}

void PlatformSetPrintToFile(const char *szPath) {
    pr().szPrintToFile = szPath ? szPath : "";
}

const char *PlatformLastPrintError() {
    return pr().szLastError.c_str();
}

int PlatformLastPrintJob() {
    return pr().nLastJob;
}

// What the print dialog shares with the printer DCs, and what the desktops see of both. Private
// to src/platform.
#pragma once

#include "platform/files.h"
#include "platform/wnd.h"

#include <QPageLayout>
#include <QPageSize>

#include <QFont>
#include <QRawFont>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QPrintDialog;
class QPrinter;

namespace platform {

struct FontImpl;   // gdi.h
class PdfDocument; // pdfwriter.h
class PdfFace;     // pdffont.h

// What a printer's documents ask of it (DEVMODE, or the Print dialog's choices); unset fields
// leave the printer's own.
struct PrinterMode {
    bool bPaper = false; // paper holds a choice
    QPageSize paper;     // the sheet the pages are laid out for, upright
    int nCopies = 0;     // 0: the printer's own
    int nCollate = -1;   // 1 collated, 0 not, -1 the printer's own
    int nDuplex = 0;     // DMDUP_*; 0 the printer's own
    int nUp = 1;         // pages on one sheet
    // The dialog's other choices as CUPS options by name: the tray, banners, priority, ...
    std::vector<std::pair<std::string, std::string>> options;
};

// What the sheet being drawn has set last, so that the next drawing sets only what differs.
struct PrinterPage {
    std::string szFill; // the fill colour's operator; empty: none set yet
    std::string szFont; // the text font's resource name; empty: none set yet
    double dSize = 0;   // its size
    double dSpacing = 0; // the character spacing
    bool bPlaced = false; // a page is placed on the sheet inside a saved state (two up)
    bool bInText = false; // a text object is open
    double dLineX = 0, dLineY = 0; // where its last string started, in the page's pixels
    double dLeading = 0;           // its leading; 0: none set
};

// A font the document has drawn with, and how its text goes out.
struct PrinterFont {
    const FontImpl *pFont = nullptr;
    QFont font;
    int nCell = 0;            // the cell of its printable ASCII in whole pixels; 0: none
    PdfFace *pFace = nullptr; // its face in the document; NULL: drawn as outlines
    QRawFont raw;             // that face at the font's size
};

// A printer DC's printer and its document.
struct PrinterJob {
    bool bPdf = true;     // a PDF printer; else a CUPS queue
    std::string szDevice; // CreateDC's device: the queue of a CUPS printer
    std::string szDriver;
    std::string szPort; // the file of a PDF printer
    QPageLayout layout; // paper and printable area
    int nDpi = 300;
    PrinterMode mode;
    FontImpl *pDeviceFont = nullptr; // the printer's own font, made on first use
    FontImpl *pScaledFont = nullptr; // the last font without a height, at this resolution
    PRINTABORTPROC pfnAbort = nullptr;

    bool bDocOpen = false;        // between STARTDOC and ENDDOC or the document's drop
    std::string szDocName;        // STARTDOC's name
    Replacement pdf;              // the document's PDF until it goes out
    std::string szTarget;         // the PDF printer's file once its links are followed
    bool bStdout = false;         // the PDF printer writes standard output
    PdfDocument *pDoc = nullptr;  // written into the temporary from the first page to the end
    PrinterPage page;
    std::vector<PrinterFont> fonts;         // the last few fonts drawn with
    std::map<std::string, PdfFace *> faces; // the document's faces by key; NULL: not embeddable
    bool bNewPagePending = false; // NEWFRAME ended a page; the next drawing starts one
    int nPages = 0;               // pages completed by NEWFRAME
};

// What the user chose in the Print dialog.
struct PrintAnswer {
    bool bOk = false;
    bool bPageRange = false;
    WORD nFromPage = 1;
    WORD nToPage = 1;
    std::string szPrinter; // "name,driver,port"; empty: the default printer
    WORD nCopies = 1;
    QPageLayout layout; // the paper chosen in the dialog; invalid: the printer's own
    bool bMode = false; // the dialog chose mode: the printer keeps it (PlatformSetPrinterMode)
    PrinterMode mode;
};

// Qt's print dialog as the program opens it for pPd, on pPrinter, which it starts on the
// default printer; not yet shown.
std::unique_ptr<QPrintDialog> makePrintDialog(QPrinter *pPrinter, QWidget *pParent,
                                              const PRINTDLG *pPd);
// The dialog run modal over pPd's owner: false when the user cancels.
bool showPrintDialog(const PRINTDLG *pPd, PrintAnswer *pAnswer);

// The paper and printable area the user chose for the printer; before its document only.
void setPrinterLayout(HDC hdc, const QPageLayout &layout);
// The settings the printer szDevice keeps for this task (PlatformSetPrinterMode); NULL: none.
const PrinterMode *keptMode(const std::string &szDevice);
void keepMode(const std::string &szDevice, const PrinterMode &mode);
// Why the last printer DC or document failed; cleared by an empty text.
void setPrintError(const std::string &szWhy);

// ---- Paper and CUPS (paper.cpp, cupsjob.cpp) ----
// The size libpaper knows by szName (any case), upright; false for none.
bool paperByName(const char *szName, QPageSize *pPaper);
// The system's paper: libpaper's choice ($PAPERSIZE, $PAPERCONF, /etc/papersize), else its
// default.
QPageSize systemPaper();
// The queue's paper and printable area for the mode's paper (its own default without one);
// false with the reason told when there is no such queue or it offers neither that paper nor
// the sides the mode asks for.
bool queueLayout(const std::string &szQueue, const PrinterMode &mode, QPageLayout *pLayout);
// Hands the finished PDF to the queue with the mode's options; the job's id, or 0 with the
// reason told (the system's error and the queue's state).
int sendToQueue(const std::string &szQueue, const std::string &szFile, const std::string &szTitle,
                const PrinterMode &mode);
// "name,driver,port" as WIN.INI's "device" entries are split: the name up to the first ",",
// then two tokens delimited by "," or blank. False when one is missing.
bool splitPrinterEntry(const char *szEntry, std::string *pDevice, std::string *pDriver,
                       std::string *pPort);

} // namespace platform

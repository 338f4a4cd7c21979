// What the print dialog shares with the printer DCs, and what the desktops see of both. Private
// to src/platform.
#pragma once

#include "platform/wnd.h"

#include <QPageLayout>

#include <memory>
#include <string>

class QPainter;
class QPdfWriter;
class QPrintDialog;
class QPrinter;

namespace platform {

struct FontImpl; // gdi.h
class PdfOutput; // printer.cpp

// A printer DC's printer and its document.
struct PrinterJob {
    bool bPdf = true;     // a PDF printer; else a CUPS queue
    std::string szDevice; // CreateDC's device: the queue of a CUPS printer
    std::string szDriver;
    std::string szPort; // the file of a PDF printer
    QPageLayout layout; // paper and printable area
    int nDpi = 300;
    FontImpl *pDeviceFont = nullptr; // the printer's own font, made on first use
    FontImpl *pScaledFont = nullptr; // the last font without a height, at this resolution
    PRINTABORTPROC pfnAbort = nullptr;

    bool bDocOpen = false;        // between STARTDOC and ENDDOC or the document's drop
    std::string szDocName;        // STARTDOC's name
    std::string szTempPath;       // the document's PDF until it goes out
    std::string szTarget;         // the PDF printer's file once its links are followed
    PdfOutput *pOutput = nullptr; // the temporary, open from the first page to the end
    QPdfWriter *pQt = nullptr;    // made with the first page
    QPainter *pPainter = nullptr;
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
};

// Qt's print dialog as the program opens it for pPd, on pPrinter, which it starts on the
// default printer; not yet shown.
std::unique_ptr<QPrintDialog> makePrintDialog(QPrinter *pPrinter, QWidget *pParent,
                                              const PRINTDLG *pPd);
// The dialog run modal over pPd's owner: false when the user cancels.
bool showPrintDialog(const PRINTDLG *pPd, PrintAnswer *pAnswer);

// The paper and printable area the user chose for the printer; before its document only.
void setPrinterLayout(HDC hdc, const QPageLayout &layout);
// "name,driver,port" as WIN.INI's "device" entries are split: the name up to the first ",",
// then two tokens delimited by "," or blank. False when one is missing.
bool splitPrinterEntry(const char *szEntry, std::string *pDevice, std::string *pDriver,
                       std::string *pPort);

} // namespace platform

// The Print dialog on Qt's print dialog, and the batch front end's fixed answer. What the user
// chooses besides the printer and the pages (copies, collation, sides, paper, the queue's own
// options) stays with the printer chosen, for its DC and for every later one of the task.
#include "platform/printer.h"
#include "platform/wnd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <cstring>
#include <strings.h>

using platform::PrintAnswer;

namespace {

struct PrintDialogs {
    bool bConsole = false; // the batch front end answers every dialog
    PrintAnswer console;
};

PrintDialogs &pd() {
    static PrintDialogs *p = new PrintDialogs;
    return *p;
}

std::string defaultPrinter() {
    char szEntry[1024];
    PlatformDefaultPrinter(szEntry, sizeof szEntry);
    return szEntry;
}

// Qt keeps the choices its dialog makes for a CUPS queue beyond its own fields (the tray, the
// banners, the priority, the pages on a sheet, the queue's PPD options) under this key of the
// print engine, as alternating names and values: the key Qt's own CUPS engine reads them by.
const QPrintEngine::PrintEnginePropertyKey PPK_CUPS_OPTIONS =
    QPrintEngine::PrintEnginePropertyKey(0xfe00);

platform::PrinterMode modeOfPrinter(QPrinter *pPrinter) {
    platform::PrinterMode mode;
    mode.nCopies = pPrinter->copyCount();
    mode.nCollate = pPrinter->collateCopies() ? 1 : 0;
    switch (pPrinter->duplex()) {
    case QPrinter::DuplexNone:
        mode.nDuplex = DMDUP_SIMPLEX;
        break;
    case QPrinter::DuplexLongSide:
    case QPrinter::DuplexAuto:
        mode.nDuplex = DMDUP_VERTICAL;
        break;
    case QPrinter::DuplexShortSide:
        mode.nDuplex = DMDUP_HORIZONTAL;
        break;
    }
    QPageSize paper = pPrinter->pageLayout().pageSize();
    mode.bPaper = paper.isValid();
    mode.paper = paper;
    QStringList options = pPrinter->printEngine()->property(PPK_CUPS_OPTIONS).toStringList();
    for (int i = 0; i + 1 < options.size(); i += 2) {
        if (!options[i + 1].isEmpty())
            mode.options.emplace_back(options[i].toStdString(), options[i + 1].toStdString());
    }
    return mode;
}

// The dialog starts on the default printer: a CUPS queue by name, a PDF printer as Qt's own
// "print to file" with the file it writes.
void startOnDefault(QPrinter *pPrinter) {
    std::string szDevice, szDriver, szPort;
    if (!platform::splitPrinterEntry(defaultPrinter().c_str(), &szDevice, &szDriver, &szPort))
        return;
    if (strcasecmp(szDriver.c_str(), "PDF") == 0) {
        pPrinter->setOutputFormat(QPrinter::PdfFormat);
        pPrinter->setOutputFileName(QString::fromLocal8Bit(szPort.c_str()));
    } else {
        pPrinter->setPrinterName(QString::fromLocal8Bit(szDevice.c_str()));
    }
}

// Qt's dialog as the program means it to open. Qt keeps the page range behind "Options >>",
// where a user who presses Print never sees the range 1 to 1 chosen for him; and Qt's printer
// list starts on the system's default queue, whatever the printer the page metrics were
// measured on. Both are put right once Qt has filled the dialog, as it is shown.
class ProgramPrintDialog : public QPrintDialog {
  public:
    ProgramPrintDialog(QPrinter *pPrinter, QWidget *pParent, const std::string &szEntry)
        : QPrintDialog(pPrinter, pParent), m_szEntry(szEntry) {}

    void setVisible(bool bVisible) override {
        QPrintDialog::setVisible(bVisible);
        if (!bVisible || m_bPrepared)
            return;
        m_bPrepared = true;
        showOptions();
        selectDefaultPrinter();
        showKeptMode();
        if (QPushButton *pProperties = findChild<QPushButton *>(QStringLiteral("properties")))
            connect(pProperties, &QPushButton::clicked, this,
                    [this] { m_bPropertiesShown = true; });
    }

    // Whether the user opened Properties, where the paper, the tray and the queue's own options
    // are chosen.
    bool propertiesShown() const { return m_bPropertiesShown; }

  private:
    std::string m_szEntry; // the default printer, "name,driver,port"
    bool m_bPrepared = false;
    bool m_bPropertiesShown = false;

    void showOptions() {
        QTabWidget *pOptions = findChild<QTabWidget *>(QStringLiteral("tabs"));
        if (!pOptions || pOptions->isVisible())
            return;
        if (QMetaObject::invokeMethod(this, "_q_collapseOrExpandDialog"))
            return;
        for (QPushButton *pButton : findChildren<QPushButton *>()) {
            if (pButton->text().contains(QLatin1String(">>"))) {
                pButton->click();
                return;
            }
        }
    }

    // A PDF printer is Qt's "Print to File (PDF)", the list's last entry, with its file already
    // in the dialog's output field; a CUPS queue is the entry of its name.
    void selectDefaultPrinter() {
        QComboBox *pPrinters = findChild<QComboBox *>(QStringLiteral("printers"));
        std::string szDevice, szDriver, szPort;
        if (!pPrinters || pPrinters->count() == 0 ||
            !platform::splitPrinterEntry(m_szEntry.c_str(), &szDevice, &szDriver, &szPort))
            return;
        int nIndex = strcasecmp(szDriver.c_str(), "PDF") == 0
                         ? pPrinters->count() - 1
                         : pPrinters->findText(QString::fromLocal8Bit(szDevice.c_str()));
        if (nIndex >= 0)
            pPrinters->setCurrentIndex(nIndex);
    }

    // The dialog opens with what the default printer keeps from the last time it was chosen.
    // Qt puts the queue's own paper and sides in place whenever a printer is chosen, so this
    // comes after: the paper on the printer, from which the Properties take it, the rest in the
    // dialog's own fields, as the user would set them.
    void showKeptMode() {
        std::string szDevice, szDriver, szPort;
        if (!platform::splitPrinterEntry(m_szEntry.c_str(), &szDevice, &szDriver, &szPort))
            return;
        const platform::PrinterMode *pMode = platform::keptMode(szDevice);
        if (!pMode)
            return;
        if (pMode->bPaper)
            printer()->setPageSize(pMode->paper);
        if (QSpinBox *pCopies = findChild<QSpinBox *>(QStringLiteral("copies")))
            if (pMode->nCopies > 0)
                pCopies->setValue(pMode->nCopies);
        if (QCheckBox *pCollate = findChild<QCheckBox *>(QStringLiteral("collate")))
            if (pMode->nCollate >= 0)
                pCollate->setChecked(pMode->nCollate == 1);
        const char *szSides = pMode->nDuplex == DMDUP_SIMPLEX      ? "noDuplex"
                              : pMode->nDuplex == DMDUP_VERTICAL   ? "duplexLong"
                              : pMode->nDuplex == DMDUP_HORIZONTAL ? "duplexShort"
                                                                   : nullptr;
        QRadioButton *pSides =
            szSides ? findChild<QRadioButton *>(QLatin1String(szSides)) : nullptr;
        if (pSides && pSides->isEnabled())
            pSides->click();
    }
};

void configure(QPrintDialog *pDialog, const PRINTDLG *pPd) {
    pDialog->setOption(QAbstractPrintDialog::PrintSelection, !(pPd->Flags & PD_NOSELECTION));
    pDialog->setOption(QAbstractPrintDialog::PrintPageRange, !(pPd->Flags & PD_NOPAGENUMS));
    pDialog->setMinMax(pPd->nMinPage, pPd->nMaxPage);
    if (pPd->Flags & PD_PAGENUMS) {
        pDialog->setPrintRange(QAbstractPrintDialog::PageRange);
        pDialog->setFromTo(pPd->nFromPage, pPd->nToPage);
    }
}

} // namespace

std::unique_ptr<QPrintDialog> platform::makePrintDialog(QPrinter *pPrinter, QWidget *pParent,
                                                        const PRINTDLG *pPd) {
    startOnDefault(pPrinter);
    auto pDialog = std::make_unique<ProgramPrintDialog>(pPrinter, pParent, defaultPrinter());
    configure(pDialog.get(), pPd);
    return pDialog;
}

namespace {

// Qt's Properties start from the queue's own paper and options whatever the printer was set to,
// and give them to the printer even when the user never opened them. What the user did not
// touch there stays as the printer keeps it.
void keepUntouched(const QPrintDialog &dialog, QPrinter *pPrinter, PrintAnswer *pAnswer) {
    auto *pProgramDialog = dynamic_cast<const ProgramPrintDialog *>(&dialog);
    if (!pProgramDialog || pProgramDialog->propertiesShown() ||
        pPrinter->outputFormat() == QPrinter::PdfFormat)
        return;
    const platform::PrinterMode *pKept =
        platform::keptMode(pPrinter->printerName().toLocal8Bit().toStdString());
    if (!pKept)
        return;
    pAnswer->mode.options = pKept->options;
    if (pKept->bPaper) {
        pAnswer->mode.bPaper = true;
        pAnswer->mode.paper = pKept->paper;
        pAnswer->layout = QPageLayout(); // the queue's printable area on that paper
    }
}

} // namespace

bool platform::showPrintDialog(const PRINTDLG *pPd, PrintAnswer *pAnswer) {
    ensureApp();
    QPrinter printer(QPrinter::HighResolution);
    HWND hwndTop = topLevelOf(pPd->hwndOwner);
    std::unique_ptr<QPrintDialog> pDialog =
        makePrintDialog(&printer, hwndTop ? hwndTop->pWidget : nullptr, pPd);
    if (runQtModal(pDialog.get(), pPd->hwndOwner) != QDialog::Accepted)
        return false;
    pAnswer->bOk = true;
    pAnswer->bPageRange = printer.printRange() == QPrinter::PageRange;
    pAnswer->nFromPage = (WORD)printer.fromPage();
    pAnswer->nToPage = (WORD)printer.toPage();
    pAnswer->nCopies = (WORD)printer.copyCount();
    pAnswer->layout = printer.pageLayout();
    pAnswer->bMode = true;
    pAnswer->mode = modeOfPrinter(&printer);
    keepUntouched(*pDialog, &printer, pAnswer);

    QByteArray file = printer.outputFileName().toLocal8Bit();
    QByteArray queue = printer.printerName().toLocal8Bit();
    if (printer.outputFormat() == QPrinter::PdfFormat && !file.isEmpty())
        pAnswer->szPrinter = "PDF,PDF," + file.toStdString();
    else if (!queue.isEmpty())
        pAnswer->szPrinter = queue.toStdString() + ",CUPS," + queue.toStdString();
    return true;
}

namespace {

HDC openChosen(const PrintAnswer &answer) {
    std::string szEntry = answer.szPrinter.empty() ? defaultPrinter() : answer.szPrinter;
    std::string szDevice, szDriver, szPort;
    if (!platform::splitPrinterEntry(szEntry.c_str(), &szDevice, &szDriver, &szPort)) {
        platform::setPrintError("the printer \"" + szEntry + "\" is not named as name,driver,port");
        return nullptr;
    }
    if (answer.bMode)
        platform::keepMode(szDevice, answer.mode);
    HDC hdc = CreateDC(szDriver.c_str(), szDevice.c_str(), szPort.c_str(), nullptr);
    if (hdc && answer.layout.isValid())
        platform::setPrinterLayout(hdc, answer.layout);
    return hdc;
}

} // namespace

BOOL PrintDlg(PRINTDLG *pPd) {
    if (!pPd)
        return FALSE;
    platform::setPrintError(std::string());
    PrintAnswer answer;
    if (pd().bConsole)
        answer = pd().console;
    else if (!platform::desktop().printDialog(pPd, &answer))
        return FALSE;
    HDC hdc = openChosen(answer);
    if (!hdc)
        return FALSE;
    if (pPd->Flags & PD_RETURNDC)
        pPd->hDC = hdc;
    else
        DeleteDC(hdc);
    pPd->Flags &= ~(DWORD)(PD_PAGENUMS | PD_SELECTION);
    if (answer.bPageRange) {
        pPd->Flags |= PD_PAGENUMS;
        pPd->nFromPage = answer.nFromPage;
        pPd->nToPage = answer.nToPage;
    }
    pPd->nCopies = answer.nCopies;
    if (answer.bMode && answer.mode.nCollate == 1)
        pPd->Flags |= PD_COLLATE;
    else
        pPd->Flags &= ~(DWORD)PD_COLLATE;
    return TRUE;
}

void PlatformAnswerPrintDialogs(BOOL bAll, WORD nFromPage, WORD nToPage) {
    PrintDialogs &d = pd();
    d.bConsole = true;
    d.console = PrintAnswer{};
    d.console.bOk = true;
    d.console.bPageRange = !bAll;
    d.console.nFromPage = nFromPage;
    d.console.nToPage = nToPage;
}

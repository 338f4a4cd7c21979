// A CUPS queue as a printer: the paper and printable area it offers, the job that carries a
// document there with what the printer was asked (copies, sides, paper, pages on a sheet, and
// the Print dialog's other choices), and the words for a queue that would not take it.
#include "platform/printer.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>
#include <cups/pwg.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool sameSize(const QPageSize &a, const QPageSize &b) {
    QSizeF sa = a.size(QPageSize::Point), sb = b.size(QPageSize::Point);
    return std::fabs(sa.width() - sb.width()) < 1.5 && std::fabs(sa.height() - sb.height()) < 1.5;
}

std::string paperName(const QPageSize &paper) {
    return paper.name().toStdString();
}

// The queue's own account of itself, for a message that says why it took no job.
std::string queueState(const std::string &szQueue) {
    cups_dest_t *pDest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, szQueue.c_str(), nullptr);
    if (!pDest)
        return std::string();
    auto option = [&](const char *szName) {
        const char *sz = cupsGetOption(szName, pDest->num_options, pDest->options);
        return std::string(sz ? sz : "");
    };
    std::string szState = option("printer-state");
    std::string szText = "queue " + szQueue + " is " +
                         (szState == "5"   ? "stopped"
                          : szState == "4" ? "printing"
                                           : "idle");
    if (option("printer-is-accepting-jobs") == "false")
        szText += " and accepts no jobs";
    std::string szMessage = option("printer-state-message");
    if (!szMessage.empty())
        szText += ": " + szMessage;
    std::string szReasons = option("printer-state-reasons");
    if (!szReasons.empty() && szReasons != "none")
        szText += " (" + szReasons + ")";
    cupsFreeDests(1, pDest);
    return szText;
}

const char *sidesKeyword(int nDuplex) {
    switch (nDuplex) {
    case DMDUP_SIMPLEX:
        return "one-sided";
    case DMDUP_VERTICAL:
        return "two-sided-long-edge";
    case DMDUP_HORIZONTAL:
        return "two-sided-short-edge";
    }
    return nullptr;
}

// The paper as IPP names it ("iso_a4_210x297mm", "na_letter_8.5x11in"), which every CUPS queue
// understands, with or without a PPD.
std::string mediaKeyword(const QPageSize &paper) {
    QSizeF mm = paper.size(QPageSize::Millimeter);
    pwg_media_t *pMedia =
        pwgMediaForSize((int)std::lround(mm.width() * 100), (int)std::lround(mm.height() * 100));
    return pMedia && pMedia->pwg ? pMedia->pwg : paper.key().toStdString();
}

} // namespace

bool queueLayout(const std::string &szQueue, const PrinterMode &mode, QPageLayout *pLayout) {
    QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromLocal8Bit(szQueue.c_str()));
    if (info.isNull()) {
        std::string szWhy = "there is no CUPS queue named \"" + szQueue + "\"";
        if (!cupsGetNamedDest(CUPS_HTTP_DEFAULT, szQueue.c_str(), nullptr))
            szWhy += ": " + std::string(cupsLastErrorString());
        setPrintError(szWhy);
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    if (mode.bPaper) {
        QList<QPageSize> offered = info.supportedPageSizes();
        auto it = std::find_if(offered.begin(), offered.end(),
                               [&](const QPageSize &p) { return sameSize(p, mode.paper); });
        if (it == offered.end()) {
            std::string szList;
            for (const QPageSize &p : offered)
                szList += (szList.empty() ? "" : ", ") + paperName(p);
            setPrintError("queue " + szQueue + " has no " + paperName(mode.paper) +
                          " paper; it offers " + szList);
            return false;
        }
        printer.setPageSize(*it);
    }
    if (mode.nDuplex == DMDUP_VERTICAL || mode.nDuplex == DMDUP_HORIZONTAL) {
        QList<QPrinter::DuplexMode> duplex = info.supportedDuplexModes();
        if (!duplex.contains(mode.nDuplex == DMDUP_VERTICAL ? QPrinter::DuplexLongSide
                                                            : QPrinter::DuplexShortSide)) {
            setPrintError("queue " + szQueue + " prints on one side only");
            return false;
        }
    }
    *pLayout = printer.pageLayout();
    pLayout->setOrientation(QPageLayout::Portrait);
    return pLayout->isValid();
}

int sendToQueue(const std::string &szQueue, const std::string &szFile, const std::string &szTitle,
                const PrinterMode &mode) {
    cups_option_t *pOptions = nullptr;
    int nOptions = 0;
    for (const auto &option : mode.options)
        nOptions = cupsAddOption(option.first.c_str(), option.second.c_str(), nOptions, &pOptions);
    // Under them, as lp(1) sends them, the queue's options the user keeps with lpoptions(1).
    if (cups_dest_t *pDest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, szQueue.c_str(), nullptr)) {
        for (int i = 0; i < pDest->num_options; i++) {
            const cups_option_t &kept = pDest->options[i];
            if (!cupsGetOption(kept.name, nOptions, pOptions))
                nOptions = cupsAddOption(kept.name, kept.value, nOptions, &pOptions);
        }
        cupsFreeDests(1, pDest);
    }
    // The program's own fields come last, so that they win over a dialog option of that name.
    if (mode.nCopies > 0)
        nOptions = cupsAddIntegerOption("copies", mode.nCopies, nOptions, &pOptions);
    if (mode.nCollate >= 0)
        nOptions = cupsAddOption("collate", mode.nCollate ? "true" : "false", nOptions, &pOptions);
    if (const char *szSides = sidesKeyword(mode.nDuplex))
        nOptions = cupsAddOption("sides", szSides, nOptions, &pOptions);
    if (mode.bPaper)
        nOptions = cupsAddOption("media", mediaKeyword(mode.paper).c_str(), nOptions, &pOptions);
    if (mode.nUp > 1)
        nOptions = cupsAddIntegerOption("number-up", mode.nUp, nOptions, &pOptions);
    int nJob = cupsPrintFile2(CUPS_HTTP_DEFAULT, szQueue.c_str(), szFile.c_str(), szTitle.c_str(),
                              nOptions, pOptions);
    cupsFreeOptions(nOptions, pOptions);
    if (nJob <= 0) {
        std::string szWhy = cupsLastErrorString();
        std::string szState = queueState(szQueue);
        setPrintError("queue " + szQueue + " took no job: " + szWhy +
                      (szState.empty() ? "" : "; " + szState));
        return 0;
    }
    return nJob;
}

} // namespace platform

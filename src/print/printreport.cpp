#include "model/loadedfile.h"
#include "print/metrics.h"
#include "print/printjob.h"
#include "print/printjobkit.h"

#include <cstring>

// The report's rows on one page after another, 1.2 line heights apart from the top left
// corner of the printable area. False once a page could not be advanced.
static bool printReportPages(const ReportText &report, HDC hdc, int nPitch, int nLinesPerPage,
                             int nPages) {
    int nCount = report.nLineCount;
    for (int p = 0; p < nPages; p++) {
        for (int k = 0; k < nLinesPerPage; k++) {
            int i = p * nLinesPerPage + k;
            if (i >= nCount)
                break;
            const char *szLine = report.szLines[i] ? report.szLines[i] : "";
            TextOut(hdc, 0, k * nPitch, szLine, (int)std::strlen(szLine));
        }
        if (Escape(hdc, NEWFRAME, 0, nullptr, nullptr) < 0)
            return false;
        lPagesPrinted++;
        if (bPrintAborted == 1)
            break;
    }
    return true;
}

int fnPrintReport(HWND hwnd, HINSTANCE hInstance, const PrintRecords &records) {
    const ReportText &report = records.pFile->reportText;
    lPagesPrinted = 0;
    fnAskingPrinter(true);
    HDC hdc = fnPrinterDC();
    if (!hdc)
        return 1;
    if (report.nLineCount == 0) {
        DeleteDC(hdc);
        return 1;
    }
    SelectObject(hdc, GetStockObject(DEVICE_DEFAULT_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    short nLineHeight = (short)(tm.tmHeight + tm.tmExternalLeading);
    short nPitch = (short)(nLineHeight * 12 / 10);
    // A device too small for one row still gets one row a page rather than a division by 0.
    int nLinesPerPage = nPitch > 0 ? GetDeviceCaps(hdc, VERTRES) / nPitch : 0;
    if (nLinesPerPage < 1)
        nLinesPerPage = 1;
    int nPages = (report.nLineCount + nLinesPerPage - 1) / nLinesPerPage;

    PrintJobProcs procs = {};
    fnStartPrintJob(hwnd, hInstance, hdc, records, &procs);
    bool bOk = fnStartDoc(hdc) > 0;
    if (bOk)
        bOk = printReportPages(report, hdc, nPitch, nLinesPerPage, nPages);
    // A document the printing system could not take is not printed.
    if (bOk && Escape(hdc, ENDDOC, 0, nullptr, nullptr) <= 0)
        bOk = false;
    fnFinishPrintJob(&procs);
    DeleteDC(hdc);
    return bOk && !bPrintAborted ? 0 : 1;
}

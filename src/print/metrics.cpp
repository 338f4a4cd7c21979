#include "print/metrics.h"

#include "model/loadedfile.h"
#include "platform/alert.h"
#include "print/screenfont.h"

#include <climits>
#include <cstring>

// The printer-availability messages have always carried this spelling of the name.
#define SZ_PRINTER_CAPTION "Tallyquil"

int fnReportNoPrinter(HWND hwndOwner) {
    fnAlert(hwndOwner,
            "Printer information is not \n\ravailable.  Please install a \n\rprinter in Windows.",
            SZ_PRINTER_CAPTION);
    return 0;
}

short fnLinePitch(short nSpacing, short nLineHeight) {
    int nFactor = 10;
    switch (nSpacing) {
    case VS_120:
        nFactor = 12;
        break;
    case VS_150:
        nFactor = 15;
        break;
    case VS_200:
        nFactor = 20;
        break;
    }
    // In int: a tall printer font at double spacing would overflow 16 bits before the division.
    return (short)(nFactor * nLineHeight / 10);
}

WORD fnPageCount(LONG lLines, WORD nLinesPerPage) {
    if (nLinesPerPage == 0 || lLines <= 0)
        return 0;
    LONG lPages = lLines / nLinesPerPage + (lLines % nLinesPerPage != 0 ? 1 : 0);
    return lPages > 0xFFFF ? (WORD)0xFFFF : (WORD)lPages;
}

// A margin that is not greater than 0 (NaN included) is none; more than 2 inches is 2.
static double limitMargin(double dInches) {
    if (!(dInches > 0.0))
        return 0.0;
    return dInches > 2.0 ? 2.0 : dInches;
}

// Signed quotient truncated toward zero; no room or no divisor gives 0.
static int roomQuotient(int nRoom, int nUnit) {
    if (nUnit == 0)
        return 0;
    int nQuotient = nRoom / nUnit;
    return nQuotient > 0 ? nQuotient : 0;
}

// The unprintable border is taken as equal on both sides, so the margin counts from the paper's
// edge; a margin inside that border leaves the text at the printable area's edge.
// In 64 bits: a device may report a physical size beyond what 16 bits hold, and the difference
// of two ints can overflow an int. Held to half of 16 bits, so that the page less both origins
// is still a 16-bit width.
static short originFrom(int nRes, int nPhys, int nMarginPixels) {
    long long nOrigin = ((long long)nRes - nPhys) / 2 + nMarginPixels;
    if (nOrigin > SHRT_MAX / 2)
        nOrigin = SHRT_MAX / 2;
    return (short)(nOrigin > 0 ? nOrigin : 0);
}

void fnComputePageMetrics(HWND hwndOwner, const PrinterMeasure &m, Settings *pSettings,
                          LONG lLineCount, PageMetrics *pMetrics) {
    if (!m.bBitBlt)
        fnAlert(hwndOwner,
                "Printer cannot do certain (raster) operations. \r\nPlease install a laser or dot "
                "matrix printer as \r\nyour default printer in Windows.",
                SZ_PRINTER_CAPTION);
    PageMetrics &pm = *pMetrics;
    pm.nHorzRes = m.nHorzRes;
    pm.nVertRes = m.nVertRes;
    pm.nCharWidth = m.nAveCharWidth;
    pm.nExtLeading = m.nExternalLeading;
    pm.nLineHeight = (short)(m.nHeight + m.nExternalLeading);
    pm.nPitch = fnLinePitch(pSettings->nSpacing, pm.nLineHeight);

    pSettings->dMarginLR = limitMargin(pSettings->dMarginLR);
    pSettings->dMarginTB = limitMargin(pSettings->dMarginTB);
    int nLeft = (int)(m.nLogPixelsX * pSettings->dMarginLR);
    int nTop = (int)(m.nLogPixelsY * pSettings->dMarginTB);
    if (m.nPhysResult > 0) {
        pm.nOriginX = originFrom(pm.nHorzRes, m.nPhysWidth, nLeft);
        pm.nOriginY = originFrom(pm.nVertRes, m.nPhysHeight, nTop);
    }

    pm.nPrintHeight = (short)(pm.nVertRes - 2 * pm.nOriginY);
    pm.nPrintWidth = (short)(pm.nHorzRes - 2 * pm.nOriginX);
    pm.nCharsPerLine = (short)roomQuotient(pm.nPrintWidth, pm.nCharWidth);
    pm.nLinesPerPage = (WORD)roomQuotient(pm.nPrintHeight, pm.nPitch);

    int nBelowText = pm.nVertRes - pm.nOriginY + 2 * pm.nPitch;
    int nLastLine = pm.nVertRes - pm.nLineHeight;
    pm.nFooterY = (short)(nBelowText < nLastLine ? nBelowText : nLastLine);
    int nAboveText = pm.nOriginY - 2 * pm.nPitch;
    pm.nHeaderY = (short)(nAboveText > 0 ? nAboveText : 0);

    pm.nPageCount = fnPageCount(lLineCount, pm.nLinesPerPage);
}

// One token after the delimiters that precede it, as the system's tokenizer takes it.
static const char *token(const char *p, const char *szDelims, std::string *pOut) {
    p += std::strspn(p, szDelims);
    size_t n = std::strcspn(p, szDelims);
    if (n == 0)
        return nullptr;
    pOut->assign(p, n);
    return p + n;
}

bool fnParseDeviceEntry(const char *szEntry, std::string *pDevice, std::string *pDriver,
                        std::string *pPort) {
    if (!szEntry)
        return false;
    const char *p = token(szEntry, ",", pDevice);
    if (p)
        p = token(p, ", ", pDriver);
    if (p)
        p = token(p, ", ", pPort);
    return p != nullptr;
}

// ---- Printer glue ---------------------------------------------------------------------------

#define DEVICE_ENTRY_SIZE 80

HDC fnPrinterDC() {
    // The platform answers for the "device" entry: WIN.INI's, or the system's printer when
    // WIN.INI names none, so that a fresh install can print.
    char szEntry[DEVICE_ENTRY_SIZE];
    PlatformDefaultPrinter(szEntry, sizeof szEntry);
    std::string szDevice, szDriver, szPort;
    if (!fnParseDeviceEntry(szEntry, &szDevice, &szDriver, &szPort))
        return nullptr;
    return CreateDC(szDriver.c_str(), szDevice.c_str(), szPort.c_str(), nullptr);
}

static void measureScreenFont(HDC hdc, ScreenFont *pFont, PrinterMeasure *pMeasure) {
    LOGFONT &lf = pFont->lf;
    lf.lfHeight = (short)-MulDiv(pFont->nPntSizeTenths, GetDeviceCaps(hdc, LOGPIXELSY), 720);
    HFONT hFont = CreateFontIndirect(&lf);
    if (hFont)
        SelectObject(hdc, hFont);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    pMeasure->nAveCharWidth = (short)tm.tmAveCharWidth;
    pMeasure->nHeight = (short)tm.tmHeight;
    pMeasure->nExternalLeading = (short)tm.tmExternalLeading;
    SelectObject(hdc, GetStockObject(DEVICE_DEFAULT_FONT));
    if (hFont)
        DeleteObject(hFont);
}

int fnPageMetrics(HWND hwndOwner, const PrintRecords &records) {
    HDC hdc = fnPrinterDC();
    if (!hdc)
        return fnReportNoPrinter(hwndOwner);
    PrinterMeasure m = {};
    m.bBitBlt = (GetDeviceCaps(hdc, RASTERCAPS) & RC_BITBLT) != 0;
    SetMapMode(hdc, MM_TEXT);
    m.nHorzRes = (short)GetDeviceCaps(hdc, HORZRES);
    m.nVertRes = (short)GetDeviceCaps(hdc, VERTRES);
    m.nLogPixelsX = (short)GetDeviceCaps(hdc, LOGPIXELSX);
    m.nLogPixelsY = (short)GetDeviceCaps(hdc, LOGPIXELSY);
    measureScreenFont(hdc, records.pFont, &m);
    POINT ptPhys = {0, 0};
    m.nPhysResult = Escape(hdc, GETPHYSPAGESIZE, 0, nullptr, &ptPhys);
    m.nPhysWidth = ptPhys.x;
    m.nPhysHeight = ptPhys.y;
    fnComputePageMetrics(hwndOwner, m, records.pSettings, fnLineCount(records.pFile),
                         records.pMetrics);
    DeleteDC(hdc);
    return 1;
}

int fnMeasureForComposition(void *pRecords, HWND hwndOwner) {
    return fnPageMetrics(hwndOwner, *(const PrintRecords *)pRecords);
}

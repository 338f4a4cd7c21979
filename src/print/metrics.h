// Page metrics of the default printer: the arithmetic over what the printer reports, and the
// parsing of the "device" entry of WIN.INI. Opening the printer and measuring the font on it
// belong to the printer glue (fnPrinterDC, fnPageMetrics), which hands its readings here.
#pragma once

#include "model/options.h"
#include "model/pagemetrics.h"
#include "platform/win.h"

#include <string>

// What the printer glue reads off the default printer, with the screen font selected on it.
struct PrinterMeasure {
    short nHorzRes;         // HORZRES
    short nVertRes;         // VERTRES
    short nLogPixelsX;      // LOGPIXELSX
    short nLogPixelsY;      // LOGPIXELSY
    int nPhysWidth;         // GETPHYSPAGESIZE width, device pixels
    int nPhysHeight;        // GETPHYSPAGESIZE height
    int nPhysResult;        // what the GETPHYSPAGESIZE escape returned; <= 0: not answered
    short nAveCharWidth;    // tmAveCharWidth
    short nHeight;          // tmHeight
    short nExternalLeading; // tmExternalLeading
    bool bBitBlt;           // RASTERCAPS has RC_BITBLT
};

// Lays the page out from the readings into *pMetrics, warning first (owned by hwndOwner) when
// the printer cannot do raster operations. The margins in g_settings are limited to 0.0-2.0
// inches on the way; the INI file keeps what the user typed. Origins are only recomputed when
// the paper size was answered.
//
// Degenerate printers and fonts never divide by zero: a zero character width gives 0
// characters per line, a zero pitch 0 lines per page, and a text area with no room (negative
// width or height once the margins are taken off) gives 0 as well. With 0 lines per page the
// page count is 0. Readers of these numbers must cope with 0; the composition does (a printer
// line without room for text keeps the whole file line in one piece).
void fnComputePageMetrics(HWND hwndOwner, const PrinterMeasure &measure, PageMetrics *pMetrics);

// Pixels from one line to the next: the line height scaled by the vertical spacing (110 single,
// 111 1.20, 112 1.50, 113 2.00, anything else single), truncated.
short fnLinePitch(short nSpacing, short nLineHeight);

// Pages that lLines printer lines fill at nLinesPerPage a page; 0 when nLinesPerPage is 0. A
// count beyond 65535 pages stays at 65535 rather than wrapping to a small number.
WORD fnPageCount(LONG lLines, WORD nLinesPerPage);

// Splits a "device" entry "name,driver,port": the name runs to the first ",", the driver and the
// port are the next tokens delimited by "," or blank. Leading delimiters before a token are
// skipped, so no token is ever empty. False when any of the three is missing.
bool fnParseDeviceEntry(const char *szEntry, std::string *pDevice, std::string *pDriver,
                        std::string *pPort);

// The message for a missing default printer (caption "Tallyquil"); returns 0 so that the glue
// can end with it.
int fnReportNoPrinter(HWND hwndOwner);

// A device context on the default printer, or NULL when its entry is incomplete or the
// context cannot be made; the caller deletes it. The entry is the platform's default printer:
// WIN.INI's "device" when it has one, else the system's printer.
HDC fnPrinterDC();
// Measures the default printer with the screen font into g_pageMetrics: 1, or 0 after the
// no-printer message (owned by hwndOwner), the metrics then as they were.
int fnPageMetrics(HWND hwndOwner);
// Makes the composition and the model measure the real printer (g_pfnPageMetrics and
// g_pfnRefreshPageMetrics): for the desktop program's start-up and the batch print commands.
void fnInstallPrinterMetrics();

// How the composition measures the printer: set to fnPageMetrics by the program, to a fake by
// tests. When NULL the metrics stay as they are.
extern int (*g_pfnPageMetrics)(HWND hwndOwner);

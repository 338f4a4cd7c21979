// Page metrics of the default printer: the arithmetic over what the printer reports, and the
// parsing of the "device" entry of WIN.INI. Opening the printer and measuring the font on it
// belong to the printer glue (fnPrinterDC, fnPageMetrics), which hands its readings here.
#pragma once

#include "model/options.h"
#include "platform/win.h"

#include <string>

// The default printer's page layout in device pixels, measured again on every file read, before
// every print and after font or spacing changes.
struct PageMetrics {
    short nHorzRes = 0;      // printable width of the device
    short nVertRes = 0;      // printable height of the device
    short nOriginX = 0;      // left edge of the text area; kept when the paper size is unknown
    short nOriginY = 0;      // top edge of the text area; kept likewise
    short nPrintWidth = 0;   // width of the text area
    short nPrintHeight = 0;  // height of the text area
    short nCharWidth = 0;    // average character width of the font on the printer
    short nLineHeight = 0;   // tmHeight + tmExternalLeading of the font on the printer
    short nExtLeading = 0;   // tmExternalLeading of the font on the printer
    short nPitch = 0;        // from one printed line to the next, after the vertical spacing
    short nCharsPerLine = 0; // characters of one printer line; 0 when none fit
    WORD nLinesPerPage = 0;  // printer lines on one page; 0 when none fit
    short nHeaderY = 0;      // y of the page header line
    short nFooterY = 0;      // y of the page number line
    WORD nPageCount = 1;     // pages the loaded lines fill; 0 with no lines or no lines per page
};

struct Composition;
struct LoadedFile;
struct ScreenFont;

// The records printing reads and writes, all of them its caller's: the main window's, or the
// batch print command's.
struct PrintRecords {
    LoadedFile *pFile;     // the lines printed; their count gives the page count
    Settings *pSettings;   // the margins are limited to 0-2 inches whenever the page is laid out
    ScreenFont *pFont;     // measured on the printer at its point size
    PageMetrics *pMetrics; // the page as last measured
    Composition *pComposition; // where the printer lines are made
    // Disables the program's windows while a job runs (bEnable FALSE) and enables them again;
    // NULL where there are none.
    void (*pfnEnableWindows)(BOOL bEnable);
};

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

// Lays the page out from the readings into *pMetrics for lLineCount lines by the settings'
// spacing and margins, warning first (owned by hwndOwner) when the printer cannot do raster
// operations. The margins in *pSettings are limited to 0.0-2.0 inches on the way; the INI file
// keeps what the user typed. Origins are only recomputed when the paper size was answered.
//
// Degenerate printers and fonts never divide by zero: a zero character width gives 0
// characters per line, a zero pitch 0 lines per page, and a text area with no room (negative
// width or height once the margins are taken off) gives 0 as well. With 0 lines per page the
// page count is 0. Readers of these numbers must cope with 0; the composition does (a printer
// line without room for text keeps the whole file line in one piece).
void fnComputePageMetrics(HWND hwndOwner, const PrinterMeasure &measure, Settings *pSettings,
                          LONG lLineCount, PageMetrics *pMetrics);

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
// Measures the default printer with the screen font into the records' metrics: 1, or 0 after
// the no-printer message (owned by hwndOwner), the metrics then as they were.
int fnPageMetrics(HWND hwndOwner, const PrintRecords &records);
// The composition's measuring step, for the records given as its context.
int fnMeasureForComposition(void *pRecords, HWND hwndOwner);

// The default printer's page layout in device pixels. The printing subsystem computes it
// (print/metrics.h); the model reads the characters per line, the lines per page and the page
// count.
#pragma once

#include "platform/win.h"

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

extern PageMetrics g_pageMetrics;

// Installed by the printing subsystem; recomputes g_pageMetrics for the window. Without it the
// metrics stay as they are (the batch front end has no printer).
extern void (*g_pfnRefreshPageMetrics)(HWND hwnd);

// The default printer's page layout, as far as the model reads it. The printing subsystem
// computes it; the model uses the characters per line and the lines per page.
#pragma once

#include "platform/win.h"

struct PageMetrics {
    short nCharsPerLine;  // printer characters per line; 0 until measured
    short nLinesPerPage;  // printer lines per page; 0 until measured
    short nPageCount;     // pages of the loaded file; 0 until measured
};

extern PageMetrics g_pageMetrics;

// Installed by the printing subsystem; recomputes g_pageMetrics for the window. Without it the
// metrics stay as they are (the batch front end has no printer).
extern void (*g_pfnRefreshPageMetrics)(HWND hwnd);

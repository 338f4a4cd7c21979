// The fifteen report lines: counts by category for normal, masked and all lines.
#pragma once

#include "platform/win.h"

#define REPORT_LINES 15

struct ReportText {
    char *szLines[REPORT_LINES]; // each its own allocation
    WORD nLineCount;             // 0 while no report exists
};

extern ReportText g_reportText;

// clear 1: release the lines and leave the report empty; 0: rebuild it for the loaded file.
void fnBuildReport(const char *szFileName, int bClear);

// Lines of each category: index 0 normal, 1 masked. Totals are the sums of the two.
struct LineCounts {
    LONG lBlank[2];
    LONG lComment[2];
    LONG lProgram[2];
};

// Counts lines lFirst..lLast of the store (inclusive; none when lLast < lFirst). Under style
// None (132) no line is a comment line.
void fnCountLines(LONG lFirst, LONG lLast, short nStyle, LineCounts *pCounts);

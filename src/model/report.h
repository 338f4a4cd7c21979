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

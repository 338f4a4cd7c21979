// The fifteen report lines: counts by category for normal, masked and all lines.
#pragma once

#include "model/linestore.h"
#include "model/options.h"

#define REPORT_LINES 15

struct ReportText {
    char *szLines[REPORT_LINES] = {}; // each its own allocation
    WORD nLineCount = 0;              // 0 while no report exists
};

struct LoadedFile;

// clear 1: release the lines and leave the report empty; 0: rebuild it for the loaded file
// under szFileName, by the settings' screen lines and report page limits (the Printer Lines
// mode counts the pages of nLinesPerPage printer lines that the limits name).
void fnBuildReport(LoadedFile *pFile, const Settings &settings, WORD nLinesPerPage,
                   const char *szFileName, int bClear);
// The report's lines released; the report is empty.
void fnReleaseReport(LoadedFile *pFile);

enum LineCategory { LC_BLANK = 0, LC_COMMENT = 1, LC_PROGRAM = 2 };

// The category a line counts in: blank wins over comment (a blank line inside a block comment
// carries both bits), and under style None no line is a comment line.
inline LineCategory fnLineCategory(WORD wInfo, short nStyle) {
    if (wInfo & LI_BLANK)
        return LC_BLANK;
    if ((wInfo & LI_COMMENT) && (nStyle == FS_C || nStyle == FS_FORTRAN))
        return LC_COMMENT;
    return LC_PROGRAM;
}

// Lines of each category: index 0 normal, 1 masked. Totals are the sums of the two.
struct LineCounts {
    LONG lBlank[2];
    LONG lComment[2];
    LONG lProgram[2];
};

// Counts lines lFirst..lLast of the file (inclusive; none when lLast < lFirst). Under style
// None (132) no line is a comment line.
void fnCountLines(const LoadedFile *pFile, LONG lFirst, LONG lLast, short nStyle,
                  LineCounts *pCounts);
// The report of counts made without the line store (the File Lines mode): the lines
// fnBuildReport makes of the same counts.
void fnBuildReportOfCounts(LoadedFile *pFile, const Settings &settings, const char *szFileName,
                           const LineCounts &counts);

#include "model/report.h"

#include "model/alert.h"

#include "model/appwindows.h"
#include "model/linestore.h"
#include "model/options.h"
#include "model/pagemetrics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define LABEL_WIDTH 9

// The lines are tallied by the bits that decide their category and column, which costs no
// branch a line; four tallies in turn keep a run of alike lines from waiting on one counter.
#define COUNT_BITS (LI_BLANK | LI_COMMENT | LI_MASKED)

void fnCountLines(LONG lFirst, LONG lLast, short nStyle, LineCounts *pCounts) {
    LONG alTally[4][COUNT_BITS + 1] = {};
    const WORD *pInfo = g_lineStore.lhpLineInfoArr;
    LONG i = lFirst;
    for (; i + 3 <= lLast; i += 4)
        for (int k = 0; k < 4; k++)
            alTally[k][pInfo[i + k] & COUNT_BITS]++;
    for (; i <= lLast; i++)
        alTally[0][pInfo[i] & COUNT_BITS]++;
    LONG alCount[3][2] = {};
    for (WORD w = 0; w <= COUNT_BITS; w++)
        for (int k = 0; k < 4; k++)
            alCount[fnLineCategory(w, nStyle)][w & LI_MASKED] += alTally[k][w];
    for (int k = 0; k < 2; k++) {
        pCounts->lBlank[k] = alCount[LC_BLANK][k];
        pCounts->lComment[k] = alCount[LC_COMMENT][k];
        pCounts->lProgram[k] = alCount[LC_PROGRAM][k];
    }
}

static void releaseReportLines() {
    for (int i = 0; i < REPORT_LINES; i++) {
        std::free(g_reportText.szLines[i]);
        g_reportText.szLines[i] = nullptr;
    }
    g_reportText.nLineCount = 0;
}

static void logMemoryLeft() {
    char szEntry[80];
    std::snprintf(szEntry, sizeof szEntry, "Local Memory left:  %lu                       ",
                  PlatformMemoryAvailable());
    fnDebugLog(WINDOW_REPORT, szEntry);
}

static bool isPrinterLines() {
    return g_settings.nScrLineStyle == SL_PRINTER_LINES;
}

static void reportRange(LONG *plFirst, LONG *plLast) {
    LONG lLast = g_lineStore.lLineCount - 1;
    if (!isPrinterLines()) {
        *plFirst = 0;
        *plLast = lLast;
        return;
    }
    LONG lPerPage = g_pageMetrics.nLinesPerPage;
    LONG lFirst = ((LONG)g_settings.nRptFirstPage - 1) * lPerPage;
    LONG lPagesEnd = (LONG)g_settings.nRptLastPage * lPerPage - 1;
    // Close File leaves the page limits at 0, which would start the range before the file.
    *plFirst = lFirst < 0 ? 0 : lFirst;
    *plLast = lPagesEnd < lLast ? lPagesEnd : lLast;
}

static const char *styleText(short nStyle) {
    if (nStyle == FS_C)
        return "C";
    if (nStyle == FS_FORTRAN)
        return "FORTRAN 77";
    return "None";
}

// Said only of the modern rules, so that a classic report reads as it always has.
static const char *rulesText(short nStyle) {
    bool bClassified = nStyle == FS_C || nStyle == FS_FORTRAN;
    return bClassified && g_settings.nRules == RS_MODERN ? ", modern rules" : "";
}

// Formats one line into its own allocation and appends it; 0 when memory is out, after
// telling the user.
__attribute__((format(printf, 1, 2))) static int addLine(const char *szFormat, ...) {
    va_list args;
    va_start(args, szFormat);
    va_list argsAgain;
    va_copy(argsAgain, args);
    int nLen = std::vsnprintf(nullptr, 0, szFormat, args);
    va_end(args);
    char *szLine = nullptr;
    if (nLen >= 0 && PlatformAllocOk("report line"))
        szLine = (char *)std::malloc((size_t)nLen + 1);
    if (szLine)
        std::vsnprintf(szLine, (size_t)nLen + 1, szFormat, argsAgain);
    va_end(argsAgain);
    if (!szLine) {
        fnAlert(fnMainWindow(), "Local heap cannot allocate space.");
        return 0;
    }
    g_reportText.szLines[g_reportText.nLineCount++] = szLine;
    return 1;
}

static int addCountRow(const char *szLabel, LONG lNormal, LONG lMasked) {
    return addLine("%s%*s %8ld %8ld %8ld", szLabel, LABEL_WIDTH - (int)std::strlen(szLabel), " ",
                   (long)lNormal, (long)lMasked, (long)lNormal + lMasked);
}

static int addHeading(const char *szFileName) {
    if (!addLine("%s %s", "File Name:  ", szFileName) ||
        !addLine("%s %s%s", "File Style: ", styleText(g_settings.nFileStyle),
                 rulesText(g_settings.nFileStyle)))
        return 0;
    if (isPrinterLines())
        return addLine("%s %s %hu %s %hu", "Report on:  ", "Pages",
                       (unsigned short)g_settings.nRptFirstPage, "through",
                       (unsigned short)g_settings.nRptLastPage);
    return addLine("%s %s", "Report on:  ", "File lines for entire File");
}

static int addTable(const LineCounts *pCounts) {
    const LineCounts &c = *pCounts;
    return addLine(" ") &&
           addLine("%*s %8s %8s %8s", LABEL_WIDTH, " ", "Normal", "Masked", "Total") &&
           addLine("%*s %8s %8s %8s", LABEL_WIDTH, " ", "------", "------", "-----") &&
           addCountRow("Blank", c.lBlank[0], c.lBlank[1]) &&
           addCountRow("Comments", c.lComment[0], c.lComment[1]) &&
           addCountRow("Program", c.lProgram[0], c.lProgram[1]) &&
           addCountRow("All", c.lBlank[0] + c.lComment[0] + c.lProgram[0],
                       c.lBlank[1] + c.lComment[1] + c.lProgram[1]);
}

static int addNotes() {
    return addLine(" ") && addLine("%s", "Note that a Comment line is one that") &&
           addLine("%s", "   is completely comment.") &&
           addLine("%s", "Also note that a program line is one") &&
           addLine("%s", "   that includes any non-comment portion.");
}

void fnBuildReport(const char *szFileName, int bClear) {
    releaseReportLines();
    logMemoryLeft();
    if (bClear == 1)
        return;
    LONG lFirst, lLast;
    reportRange(&lFirst, &lLast);
    LineCounts counts;
    fnCountLines(lFirst, lLast, g_settings.nFileStyle, &counts);
    // A failed line ends the build with the lines made so far; nLineCount always says how many.
    if (addHeading(szFileName ? szFileName : ""))
        if (addTable(&counts))
            addNotes();
}

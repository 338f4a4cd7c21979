/*
 * Turns the per-line category bits of a loaded file into totals and then into the report's text.
 * fnBuildReport picks the range of lines, has fnCountLines tally it and passes the result to
 * fnBuildReportOfCounts, which formats heading, table and notes in that order; a caller that
 * already holds counts enters there directly. The lines are heap strings owned by the file's
 * report, and both builders release the old ones before they add new ones. When memory runs out,
 * the reason goes into the file's diagnostics and the report stays shorter.
 */
#include "model/report.h"

#include "model/loadedfile.h"
#include "platform/memory.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The longest label, "Comments", takes 8 columns, so 9 leaves at least one space before the
// numbers. A longer label would push its row out of line with the headings, which are padded by
// the same width.
#define LABEL_WIDTH 9

// Lines of each category in the normal and the masked column, eight words at a time where the
// processor allows: a category a line by its branches cost as much as reading the file's words.
static void countOneByOne(const WORD *pInfo, LONG lFrom, LONG lTo, LONG alBlank[2],
                          LONG alComment[2], LONG *plMasked) {
    for (LONG i = lFrom; i < lTo; i++) {
        WORD w = pInfo[i];
        // m is both added to the count and used as an index into two-element arrays, so LI_MASKED
        // has to be the bit of value 1.
        int m = w & LI_MASKED;
        *plMasked += m;
        if (w & LI_BLANK)
            alBlank[m]++;
        else if (w & LI_COMMENT)
            alComment[m]++;
    }
}

#ifdef __SSE2__
// Adds to the caller's totals rather than setting them, so they must start at zero. The range is
// half open: lTo itself is not counted.
static void countWords(const WORD *pInfo, LONG lFrom, LONG lTo, LONG alBlank[2], LONG alComment[2],
                       LONG *plMasked) {
    const __m128i vBlank = _mm_set1_epi16(LI_BLANK), vComment = _mm_set1_epi16(LI_COMMENT);
    const __m128i vMasked = _mm_set1_epi16(LI_MASKED);
    const __m128i vBoth = _mm_set1_epi16(LI_BLANK | LI_COMMENT);
    LONG i = lFrom;
    while (i + 8 <= lTo) {
        // Sixteen-bit sums, added up before they can overflow.
        __m128i aSum[5] = {};
        // Each round adds at most 1 to a lane, so 8192 rounds (65536 lines) stay well below the
        // 65535 a lane can hold.
        for (int n = 0; n < 8192 && i + 8 <= lTo; n++, i += 8) {
            // The range may start at any line, so the address need not be a multiple of 16 and the
            // unaligned load is required.
            __m128i v = _mm_loadu_si128((const __m128i *)(pInfo + i));
            __m128i mBlank = _mm_cmpeq_epi16(_mm_and_si128(v, vBlank), vBlank);
            // Masking with both bits and comparing with the comment bit alone leaves out lines
            // that are also blank, which matches the branch order in countOneByOne.
            __m128i mComment = _mm_cmpeq_epi16(_mm_and_si128(v, vBoth), vComment);
            __m128i mMasked = _mm_cmpeq_epi16(_mm_and_si128(v, vMasked), vMasked);
            // A matching lane is all ones, which is -1 as a number, so subtracting the mask adds
            // one.
            aSum[0] = _mm_sub_epi16(aSum[0], mBlank);
            aSum[1] = _mm_sub_epi16(aSum[1], _mm_and_si128(mBlank, mMasked));
            aSum[2] = _mm_sub_epi16(aSum[2], mComment);
            aSum[3] = _mm_sub_epi16(aSum[3], _mm_and_si128(mComment, mMasked));
            aSum[4] = _mm_sub_epi16(aSum[4], mMasked);
        }
        LONG alSum[5] = {};
        for (int k = 0; k < 5; k++) {
            alignas(16) uint16_t auLanes[8];
            _mm_store_si128((__m128i *)auLanes, aSum[k]);
            for (uint16_t u : auLanes)
                alSum[k] += u;
        }
        // Sums 0 and 2 include the masked lines, so the normal count is the difference: 10 blank
        // lines of which 3 are masked give 7 and 3.
        alBlank[0] += alSum[0] - alSum[1];
        alBlank[1] += alSum[1];
        alComment[0] += alSum[2] - alSum[3];
        alComment[1] += alSum[3];
        *plMasked += alSum[4];
    }
    // Fewer than eight lines are left here; a range shorter than eight is counted entirely by this
    // call.
    countOneByOne(pInfo, i, lTo, alBlank, alComment, plMasked);
}
#else
static void countWords(const WORD *pInfo, LONG lFrom, LONG lTo, LONG alBlank[2], LONG alComment[2],
                       LONG *plMasked) {
    countOneByOne(pInfo, lFrom, lTo, alBlank, alComment, plMasked);
}
#endif

// The limits are not checked against the line store: the caller must keep them inside it, as
// ReportBuild::range does for the report.
void fnCountLines(const LoadedFile *pFile, LONG lFirst, LONG lLast, short nStyle,
                  LineCounts *pCounts) {
    LONG alBlank[2] = {}, alComment[2] = {}, lMasked = 0;
    if (lLast >= lFirst)
        countWords(pFile->lineStore.lhpLineInfoArr, lFirst, lLast + 1, alBlank, alComment,
                   &lMasked);
    LONG alAll[2] = {lLast >= lFirst ? lLast - lFirst + 1 - lMasked : 0, lMasked};
    // Comment lines count as program lines of a file of no style.
    bool bComments = nStyle == FS_C || nStyle == FS_FORTRAN;
    // Program lines are what remains, so the three categories add up to the range. For 10 lines
    // with 2 masked, 3 normal blanks and 1 normal comment, the normal program count is 8 - 3 - 1 =
    // 4.
    LONG alCount[3][2];
    for (int k = 0; k < 2; k++) {
        alCount[LC_BLANK][k] = alBlank[k];
        alCount[LC_COMMENT][k] = bComments ? alComment[k] : 0;
        alCount[LC_PROGRAM][k] = alAll[k] - alCount[LC_BLANK][k] - alCount[LC_COMMENT][k];
    }
    for (int k = 0; k < 2; k++) {
        pCounts->lBlank[k] = alCount[LC_BLANK][k];
        pCounts->lComment[k] = alCount[LC_COMMENT][k];
        pCounts->lProgram[k] = alCount[LC_PROGRAM][k];
    }
}

void fnReleaseReport(LoadedFile *pFile) {
    ReportText &report = pFile->reportText;
    // Every slot is visited, whatever nLineCount says; unused ones are null, which free ignores.
    // Clearing the pointers lets the release run twice in a row, as it does when fnBuildReport
    // goes on to fnBuildReportOfCounts.
    for (int i = 0; i < REPORT_LINES; i++) {
        std::free(report.szLines[i]);
        report.szLines[i] = nullptr;
    }
    report.nLineCount = 0;
}

namespace {

// One build of the report: the lines go into the file's report, a refusal into its diagnostics.
struct ReportBuild {
    LoadedFile *pFile;
    const Settings &settings;
    WORD nLinesPerPage;

    bool isPrinterLines() const { return settings.nScrLineStyle == SL_PRINTER_LINES; }

    // Both ends are inclusive, and an empty range comes out as last below first. That happens for
    // a file without lines, for zero lines per page, and for a first page past the end of the
    // file.
    void range(LONG *plFirst, LONG *plLast) const {
        LONG lLast = pFile->lineStore.lLineCount - 1;
        if (!isPrinterLines()) {
            *plFirst = 0;
            *plLast = lLast;
            return;
        }
        LONG lPerPage = nLinesPerPage;
        LONG lFirst = ((LONG)settings.nRptFirstPage - 1) * lPerPage;
        LONG lPagesEnd = (LONG)settings.nRptLastPage * lPerPage - 1;
        // Close File leaves the page limits at 0, which would start the range before the file.
        *plFirst = lFirst < 0 ? 0 : lFirst;
        *plLast = lPagesEnd < lLast ? lPagesEnd : lLast;
    }

    // Said only of the modern rules, so that a classic report reads as it always has.
    const char *rulesText(short nStyle) const {
        bool bClassified = nStyle == FS_C || nStyle == FS_FORTRAN;
        return bClassified && settings.nRules == RS_MODERN ? ", modern rules" : "";
    }

    // Formats one line into its own allocation and appends it; 0 when memory is out, after
    // telling why.
    __attribute__((format(printf, 2, 3))) int addLine(const char *szFormat, ...) {
        va_list args;
        va_start(args, szFormat);
        // The measuring call below uses up args, so the call that writes the text needs a copy
        // taken beforehand.
        va_list argsAgain;
        va_copy(argsAgain, args);
        int nLen = std::vsnprintf(nullptr, 0, szFormat, args);
        va_end(args);
        char *szLine = nLen >= 0 ? (char *)PlatformAlloc((size_t)nLen + 1) : nullptr;
        if (szLine)
            std::vsnprintf(szLine, (size_t)nLen + 1, szFormat, argsAgain);
        va_end(argsAgain);
        if (!szLine) {
            fnDiagnose(&pFile->diagnostics, DG_NO_MEMORY, "Local heap cannot allocate space.");
            return 0;
        }
        ReportText &report = pFile->reportText;
        // There is no bounds check: heading, table and notes add 3, 7 and 5 lines, exactly
        // REPORT_LINES. Another line in any of them needs a larger REPORT_LINES.
        report.szLines[report.nLineCount++] = szLine;
        return 1;
    }

    int addCountRow(const char *szLabel, LONG lNormal, LONG lMasked) {
        // The single space is padded to fill the label's column: "Blank" has 5 letters, so the
        // field is 4 wide.
        return addLine("%s%*s %8ld %8ld %8ld", szLabel, LABEL_WIDTH - (int)std::strlen(szLabel),
                       " ", (long)lNormal, (long)lMasked, (long)lNormal + lMasked);
    }

    int addHeading(const char *szFileName) {
        short nStyle = pFile->nFileStyle;
        // The modern rules name the language; the classic report reads as it always has.
        const char *szStyle = settings.nRules == RS_MODERN ? fnLanguageText(fnFileLanguage(pFile))
                                                           : styleText(nStyle);
        if (!addLine("%s %s", "File Name:  ", szFileName) ||
            !addLine("%s %s%s", "File Style: ", szStyle, rulesText(nStyle)))
            return 0;
        // The limits are printed as set, even where range cut them to the lines the file has.
        if (isPrinterLines())
            return addLine("%s %s %hu %s %hu", "Report on:  ", "Pages",
                           (unsigned short)settings.nRptFirstPage, "through",
                           (unsigned short)settings.nRptLastPage);
        return addLine("%s %s", "Report on:  ", "File lines for entire File");
    }

    int addTable(const LineCounts *pCounts) {
        const LineCounts &c = *pCounts;
        // The chain stops at the first line that cannot be allocated, so the rows already made
        // stay in order without gaps.
        return addLine(" ") &&
               addLine("%*s %8s %8s %8s", LABEL_WIDTH, " ", "Normal", "Masked", "Total") &&
               addLine("%*s %8s %8s %8s", LABEL_WIDTH, " ", "------", "------", "-----") &&
               addCountRow("Blank", c.lBlank[0], c.lBlank[1]) &&
               addCountRow("Comments", c.lComment[0], c.lComment[1]) &&
               addCountRow("Program", c.lProgram[0], c.lProgram[1]) &&
               addCountRow("All", c.lBlank[0] + c.lComment[0] + c.lProgram[0],
                           c.lBlank[1] + c.lComment[1] + c.lProgram[1]);
    }

    int addNotes() {
        return addLine(" ") && addLine("%s", "Note that a Comment line is one that") &&
               addLine("%s", "   is completely comment.") &&
               addLine("%s", "Also note that a program line is one") &&
               addLine("%s", "   that includes any non-comment portion.");
    }

    static const char *styleText(short nStyle) {
        if (nStyle == FS_C)
            return "C";
        if (nStyle == FS_FORTRAN)
            return "FORTRAN 77";
        return "None";
    }
};

} // namespace

void fnBuildReport(LoadedFile *pFile, const Settings &settings, WORD nLinesPerPage,
                   const char *szFileName, int bClear) {
    fnReleaseReport(pFile);
    if (bClear == 1)
        return;
    ReportBuild build = {pFile, settings, nLinesPerPage};
    LONG lFirst, lLast;
    build.range(&lFirst, &lLast);
    LineCounts counts;
    fnCountLines(pFile, lFirst, lLast, pFile->nFileStyle, &counts);
    fnBuildReportOfCounts(pFile, settings, szFileName, counts);
}

void fnBuildReportOfCounts(LoadedFile *pFile, const Settings &settings, const char *szFileName,
                           const LineCounts &counts) {
    fnReleaseReport(pFile);
    // Lines per page matter only to range, which is not called here, so 0 will do. The heading
    // still follows the screen line mode in the settings, so the counts must have been made for
    // that same mode.
    ReportBuild build = {pFile, settings, 0};
    // A failed line ends the build with the lines made so far; nLineCount always says how many.
    if (build.addHeading(szFileName ? szFileName : ""))
        if (build.addTable(&counts))
            build.addNotes();
}

// Load, classify in the fuzzed style, find functions and count, on fuzzed bytes and options;
// every result is checked against a plain reference of the load and the counting rules.
#include "fuzz_support.h"

#include "model/classify.h"
#include "model/commands.h"
#include "model/functions.h"
#include "model/linestore.h"
#include "model/loader.h"
#include "model/options.h"
#include "model/report.h"

#include <cstring>
#include <vector>

namespace {

// The load as its rules say, written as plainly as possible: lines end at line feeds, one
// carriage return before a line feed (or the file's end) goes, a tab is n spaces, a line over
// 1000 characters fails the load, and the stored text ends at a zero byte.
bool referenceSplit(const std::string &szBytes, int nTabs, std::vector<std::string> *pLines) {
    std::string szLine;
    auto finish = [&]() {
        if (!szLine.empty() && szLine.back() == '\r')
            szLine.pop_back();
        if (szLine.size() > MAX_LINE_CHARS)
            return false;
        pLines->push_back(szLine.substr(0, std::strlen(szLine.c_str())));
        szLine.clear();
        return true;
    };
    for (char c : szBytes) {
        if (c == '\n') {
            if (!finish())
                return false;
        } else if (c == '\t') {
            szLine.append((size_t)nTabs, ' ');
        } else {
            szLine.push_back(c);
        }
        // A line that can no longer come back under the limit fails where it stands.
        if (szLine.size() > MAX_LINE_CHARS + 1)
            return false;
    }
    return szLine.empty() || finish();
}

bool allWhite(const char *sz) {
    for (; *sz; sz++)
        if (!fnIsWhite((unsigned char)*sz))
            return false;
    return true;
}

void checkCounts(LONG lFirstMasked, LONG lLastMasked) {
    LONG lLines = fnLineCount();
    LineCounts counts = {};
    fnCountLines(0, lLines - 1, g_settings.nFileStyle, &counts);
    LONG lMasked = counts.lBlank[1] + counts.lComment[1] + counts.lProgram[1];
    LONG lNormal = counts.lBlank[0] + counts.lComment[0] + counts.lProgram[0];
    FUZZ_CHECK(lMasked + lNormal == lLines, "every line counts once");
    FUZZ_CHECK(lMasked == (lLastMasked >= lFirstMasked ? lLastMasked - lFirstMasked + 1 : 0),
               "the masked lines are those masked");
    if (g_settings.nFileStyle == FS_NONE)
        FUZZ_CHECK(counts.lComment[0] + counts.lComment[1] == 0, "style None has no comments");
    LONG lBlank = 0;
    for (LONG l = 0; l < lLines; l++) {
        WORD w = fnLineInfo(l);
        const char *szText = fnLineText(l);
        bool bWhite = allWhite(szText);
        if (g_settings.nFileStyle == FS_FORTRAN) {
            // Fixed form: column 1 makes a comment, column 6 a continuation, which is a
            // program line whatever it holds; only then is white space a blank line.
            bool bComment = szText[0] == 'C' || szText[0] == '*';
            bool bContinuation = std::strlen(szText) >= 6 && szText[5] != ' ' && szText[5] != '0';
            FUZZ_CHECK(((w & LI_COMMENT) != 0) == bComment,
                       "a FORTRAN comment line has C or * in column 1");
            bWhite = bWhite && !bContinuation;
        }
        FUZZ_CHECK(((w & LI_BLANK) != 0) == bWhite, "a blank line is one of white space only");
        if (g_settings.nFileStyle == FS_C && (w & LI_COMMENT) && !(w & LI_BLANK)) {
            // Only a comment makes a comment line: one that starts here, or one (or a string)
            // that the line before left open.
            WORD wBefore = l > 0 ? fnLineInfo(l - 1) : 0;
            const char *szBefore = l > 0 ? fnLineText(l - 1) : "";
            size_t nBefore = std::strlen(szBefore);
            bool bOpenBefore = (wBefore & (LI_OPEN_COMMENT | LI_LINE_COMMENT | LI_OPEN_STRING |
                                           LI_CONT_COMMENT)) ||
                               (nBefore > 0 && szBefore[nBefore - 1] == '\\');
            FUZZ_CHECK(std::strchr(szText, '/') || bOpenBefore,
                       "a C comment line holds a comment or continues one");
        }
        FUZZ_CHECK(((w & LI_MASKED) != 0) == ((w & LI_SHOWN_MASKED) != 0),
                   "a masked line shows as masked");
        lBlank += bWhite;
    }
    FUZZ_CHECK(counts.lBlank[0] + counts.lBlank[1] == lBlank, "blank lines are counted");
}

void checkReport(LONG lLines) {
    FUZZ_CHECK(g_reportText.nLineCount == REPORT_LINES, "the report has its fifteen lines");
    long lNormal = -1, lMasked = -1, lTotal = -1;
    for (WORD n = 0; n < g_reportText.nLineCount; n++) {
        const char *sz = g_reportText.szLines[n];
        if (std::strncmp(sz, "All", 3) == 0)
            std::sscanf(sz + 3, "%ld %ld %ld", &lNormal, &lMasked, &lTotal);
    }
    FUZZ_CHECK(lTotal == lLines && lNormal + lMasked == lTotal, "the report's All row adds up");
}

void checkFunctions(LONG lLines) {
    const FunctionsList &list = g_functionsList;
    FUZZ_CHECK(list.nRowCount == (3 + list.nTwoLine) * list.nFunctionCount,
               "each function has its rows");
    long lPreviousLast = 0;
    for (LONG n = 0; n < list.nRowCount; n++) {
        const char *sz = list.array_fctn[n];
        FUZZ_CHECK(sz != nullptr, "every row has a text");
        long lFirst = 0, lLast = 0;
        if (std::sscanf(sz, "   Line limits: %ld %ld", &lFirst, &lLast) == 2) {
            FUZZ_CHECK(1 <= lFirst && lFirst <= lLast && lLast <= lLines,
                       "a function lies within the file");
            // The blocks follow one another; their heading tops need not: the classic top
            // scan runs up past a one-line body's brace into the lines above it.
            FUZZ_CHECK(lLast >= lPreviousLast, "functions end in the order they stand");
            lPreviousLast = lLast;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t nSize) {
    fuzz::prepareModel();
    TestReset();
    fuzz::Input in{pData, nSize};
    unsigned char bOptions = in.byte();
    static const char *const aszNames[] = {"fuzz.c", "fuzz.f", "fuzz.txt"};
    const char *szName = aszNames[bOptions % 3];
    fnDefaultSettings(&g_settings);
    g_settings.nTabs = (short)(1 + (bOptions / 3) % 16);
    g_settings.nTwoLine = (bOptions & 0x80) ? FT_TWO_LINES : FT_ONE_LINE;
    unsigned nMaskA = in.word(), nMaskB = in.word();
    std::string szBytes = in.rest();
    std::string szPath = fuzz::file(szName);
    fuzz::writeFile(szPath, szBytes.data(), szBytes.size());

    std::vector<std::string> expected;
    bool bExpected = referenceSplit(szBytes, g_settings.nTabs, &expected);
    int nLoaded = fnReadFileModel(nullptr, szPath.c_str(), szName, false);
    FUZZ_CHECK((nLoaded == 1) == bExpected, "the load succeeds exactly when the rules allow");
    if (!nLoaded) {
        FUZZ_CHECK(fnLineCount() == 0, "a failed load leaves no lines");
        FUZZ_CHECK(!TestMessageBoxLog().empty(), "a failed load says why");
        return 0;
    }
    FUZZ_CHECK(fnLineCount() == (LONG)expected.size(), "as many lines as the rules give");
    for (LONG l = 0; l < fnLineCount(); l++)
        FUZZ_CHECK(expected[(size_t)l] == fnLineText(l), "each line's text is the rules'");
    FUZZ_CHECK(g_settings.nFileStyle == fnFileStyle(szName), "the style comes from the name");

    LONG lLines = fnLineCount();
    LONG lFirst = 0, lLast = -1;
    if (lLines > 0) {
        lFirst = (LONG)(nMaskA % (unsigned)lLines);
        lLast = (LONG)(nMaskB % (unsigned)lLines);
        if (lLast >= lFirst)
            fnMaskLines(lFirst, lLast);
    }
    fnShowReportModel(szName);
    checkCounts(lFirst, lLast);
    checkReport(lLines);
    checkFunctions(lLines);
    return 0;
}

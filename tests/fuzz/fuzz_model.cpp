// Load, classify in the fuzzed style and rules, find functions and count, on fuzzed bytes and
// options; every result is checked against a plain reference of the load and the counting rules,
// and the tree runs' counting (its own file, no Functions list) against the desktop's.
#include "fuzz_support.h"

#include "model/classify.h"
#include "model/commands.h"
#include "model/functions.h"
#include "model/loadedfile.h"
#include "model/loader.h"
#include "model/options.h"
#include "model/report.h"
#include "model/streamcount.h"

#include <cstring>
#include <vector>

namespace {

// The load as its rules say, written as plainly as possible: lines end at line feeds, one
// carriage return before a line feed (or the file's end) goes, a tab is n spaces, a line over
// 1000 characters fails the load unless bAnyLength, and the stored text ends at a zero byte;
// bTextOnly (the modern rules): a zero byte in the first 8000 bytes fails it.
bool referenceSplit(const std::string &szBytes, int nTabs, std::vector<std::string> *pLines,
                    bool bTextOnly, bool bAnyLength = false) {
    if (bTextOnly && szBytes.substr(0, 8000).find('\0') != std::string::npos)
        return false;
    std::string szLine;
    auto finish = [&]() {
        if (!szLine.empty() && szLine.back() == '\r')
            szLine.pop_back();
        if (szLine.size() > MAX_LINE_CHARS && !bAnyLength)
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
        if (szLine.size() > MAX_LINE_CHARS + 1 && !bAnyLength)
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

// bRules: the classic rules' own line checks apply.
void checkCounts(const LoadedFile *pFile, LONG lFirstMasked, LONG lLastMasked, bool bRules) {
    LONG lLines = fnLineCount(pFile);
    short nStyle = pFile->nFileStyle;
    LineCounts counts = {};
    fnCountLines(pFile, 0, lLines - 1, nStyle, &counts);
    LONG lMasked = counts.lBlank[1] + counts.lComment[1] + counts.lProgram[1];
    LONG lNormal = counts.lBlank[0] + counts.lComment[0] + counts.lProgram[0];
    FUZZ_CHECK(lMasked + lNormal == lLines, "every line counts once");
    FUZZ_CHECK(lMasked == (lLastMasked >= lFirstMasked ? lLastMasked - lFirstMasked + 1 : 0),
               "the masked lines are those masked");
    if (nStyle == FS_NONE)
        FUZZ_CHECK(counts.lComment[0] + counts.lComment[1] == 0, "style None has no comments");
    LONG lBlank = 0;
    for (LONG l = 0; bRules && l < lLines; l++) {
        WORD w = fnLineInfo(pFile, l);
        const char *szText = fnLineText(pFile, l);
        bool bWhite = allWhite(szText);
        if (nStyle == FS_FORTRAN) {
            // Fixed form: column 1 makes a comment, column 6 a continuation, which is a
            // program line whatever it holds; only then is white space a blank line.
            bool bComment = szText[0] == 'C' || szText[0] == '*';
            bool bContinuation = std::strlen(szText) >= 6 && szText[5] != ' ' && szText[5] != '0';
            FUZZ_CHECK(((w & LI_COMMENT) != 0) == bComment,
                       "a FORTRAN comment line has C or * in column 1");
            bWhite = bWhite && !bContinuation;
        }
        FUZZ_CHECK(((w & LI_BLANK) != 0) == bWhite, "a blank line is one of white space only");
        if (nStyle == FS_C && (w & LI_COMMENT) && !(w & LI_BLANK)) {
            // Only a comment makes a comment line: one that starts here, or one (or a string)
            // that the line before left open.
            WORD wBefore = l > 0 ? fnLineInfo(pFile, l - 1) : 0;
            const char *szBefore = l > 0 ? fnLineText(pFile, l - 1) : "";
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
    if (bRules)
        FUZZ_CHECK(counts.lBlank[0] + counts.lBlank[1] == lBlank, "blank lines are counted");
}

void checkFunctions(const LoadedFile *pFile, LONG lLines);

// A tree run counts the file in a file of its own, without the Functions list, and must read
// every line as the desktop's classification did: no input may crash it or set it apart.
void checkCounter(const LoadedFile *pFile, const Settings &settings, const std::string &szPath,
                  const char *szName) {
    static LoadedFile *pCounter = fuzz::newPreparedFile();
    pCounter->diagnostics.clear();
    FUZZ_CHECK(fnReadFileToCount(pCounter, settings, szPath.c_str(), szName) == 1,
               "the counter loads what the desktop loaded");
    fnClassifyToCount(pCounter, pCounter->nFileStyle, settings.nRules);
    FUZZ_CHECK(fnLineCount(pCounter) == fnLineCount(pFile), "the counter has every line");
    const WORD wMasks = LI_MASKED | LI_SHOWN_MASKED;
    for (LONG l = 0; l < fnLineCount(pFile); l++)
        FUZZ_CHECK((fnLineInfo(pCounter, l) & ~wMasks) == (fnLineInfo(pFile, l) & ~wMasks),
                   "the counter reads each line as the desktop does");
    FUZZ_CHECK(pCounter->diagnostics.empty(), "the counter says nothing of a file that loads");
}

// A batch report counts the file as it reads it, without its lines, in one part or several:
// the same counts and the same refusal as a load, a classification and a count of its lines.
void checkStream(const Settings &settings, const std::string &szPath, const char *szName) {
    static LoadedFile *pLoaded = fuzz::newPreparedFile();
    static LoadedFile *pStreamed = fuzz::newPreparedFile();
    pLoaded->diagnostics.clear();
    pLoaded->bAnyLineLength = settings.nRules == RS_MODERN;
    int nLoaded = fnReadFileToCount(pLoaded, settings, szPath.c_str(), szName);
    if (!fnCanStreamCount(settings, pLoaded->nFileStyle))
        return;
    LineCounts loaded = {};
    if (nLoaded) {
        fnClassifyToCount(pLoaded, pLoaded->nFileStyle, settings.nRules);
        fnCountLines(pLoaded, 0, fnLineCount(pLoaded) - 1, pLoaded->nFileStyle, &loaded);
    }
    for (unsigned nRun : {0u, 1u, 2u}) {
        // One part and three, and one by the vectors every x86-64 processor has.
        unsigned nParts = nRun == 1 ? 3u : 1u;
        pStreamed->diagnostics.clear();
        pStreamed->tuning = {nParts, 0, nRun == 2};
        fnSetFileLanguage(pStreamed, fnFileLanguage(pLoaded));
        LineCounts streamed = {};
        int nStreamed = fnStreamCount(pStreamed, settings, szPath.c_str(), &streamed);
        FUZZ_CHECK(nStreamed == nLoaded, "the count as read fails exactly when the load fails");
        FUZZ_CHECK(std::memcmp(&streamed, &loaded, sizeof loaded) == 0 || !nLoaded,
                   "the count as read is the count of the lines");
        FUZZ_CHECK(pStreamed->diagnostics.size() == pLoaded->diagnostics.size() &&
                       (pLoaded->diagnostics.empty() ||
                        pStreamed->diagnostics[0].szText == pLoaded->diagnostics[0].szText),
                   "the count as read says what the load says");
    }
}

// The batch command's counts by the modern rules take lines of any length: every text file
// loads, with the lines the rules give, and classifies without a word.
void checkAnyLength(const Settings &settings, const std::string &szBytes, const std::string &szPath,
                    const char *szName) {
    static LoadedFile *pLong = fuzz::newPreparedFile();
    pLong->diagnostics.clear();
    pLong->bAnyLineLength = true;
    std::vector<std::string> expected;
    bool bExpected = referenceSplit(szBytes, settings.nTabs, &expected, true, true);
    int nLoaded = fnReadFileToCount(pLong, settings, szPath.c_str(), szName);
    FUZZ_CHECK((nLoaded == 1) == bExpected, "any length: every text file loads");
    if (!nLoaded)
        return;
    FUZZ_CHECK(fnLineCount(pLong) == (LONG)expected.size(), "any length: every line");
    for (LONG l = 0; l < fnLineCount(pLong); l++)
        FUZZ_CHECK(expected[(size_t)l] == fnLineText(pLong, l), "any length: each line's text");
    fnShowFunctionsModel(pLong, settings);
    checkFunctions(pLong, fnLineCount(pLong));
    FUZZ_CHECK(pLong->diagnostics.empty(), "any length: counting says nothing");
}

void checkReport(const LoadedFile *pFile, LONG lLines) {
    const ReportText &report = pFile->reportText;
    FUZZ_CHECK(report.nLineCount == REPORT_LINES, "the report has its fifteen lines");
    long lNormal = -1, lMasked = -1, lTotal = -1;
    for (WORD n = 0; n < report.nLineCount; n++) {
        const char *sz = report.szLines[n];
        if (std::strncmp(sz, "All", 3) == 0)
            std::sscanf(sz + 3, "%ld %ld %ld", &lNormal, &lMasked, &lTotal);
    }
    FUZZ_CHECK(lTotal == lLines && lNormal + lMasked == lTotal, "the report's All row adds up");
}

void checkFunctions(const LoadedFile *pFile, LONG lLines) {
    const FunctionsList &list = pFile->functionsList;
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
    LoadedFile *pFile = fuzz::preparedFile();
    pFile->diagnostics.clear();
    fuzz::Input in{pData, nSize};
    unsigned char bOptions = in.byte();
    static const char *const aszNames[] = {"fuzz.c", "fuzz.f", "fuzz.txt", "fuzz.f90"};
    const char *szName = aszNames[bOptions % 4];
    Settings settings;
    settings.nTabs = (short)(1 + (bOptions / 4) % 16);
    settings.nTwoLine = (bOptions & 0x80) ? FT_TWO_LINES : FT_ONE_LINE;
    unsigned nMaskA = in.word(), nMaskB = in.word();
    // The first mask word's top bit picks the modern rules.
    settings.nRules = (nMaskA & 0x8000) ? RS_MODERN : RS_CLASSIC;
    nMaskA &= 0x7FFF;
    std::string szBytes = in.rest();
    std::string szPath = fuzz::file(szName);
    fuzz::writeFile(szPath, szBytes.data(), szBytes.size());

    checkStream(settings, szPath, szName);
    std::vector<std::string> expected;
    bool bModern = settings.nRules == RS_MODERN;
    bool bExpected = referenceSplit(szBytes, settings.nTabs, &expected, bModern);
    if (bModern)
        checkAnyLength(settings, szBytes, szPath, szName);
    int nLoaded = fnReadFileModel(pFile, settings, szPath.c_str(), szName, false);
    FUZZ_CHECK((nLoaded == 1) == bExpected, "the load succeeds exactly when the rules allow");
    if (!nLoaded) {
        FUZZ_CHECK(fnLineCount(pFile) == 0, "a failed load leaves no lines");
        FUZZ_CHECK(!pFile->diagnostics.empty(), "a failed load says why");
        return 0;
    }
    FUZZ_CHECK(pFile->diagnostics.empty(), "a load that stands says nothing");
    FUZZ_CHECK(fnLineCount(pFile) == (LONG)expected.size(), "as many lines as the rules give");
    for (LONG l = 0; l < fnLineCount(pFile); l++)
        FUZZ_CHECK(expected[(size_t)l] == fnLineText(pFile, l), "each line's text is the rules'");
    FUZZ_CHECK(fnFileLanguage(pFile) == fnNameLanguage(szName, settings.nRules),
               "the style comes from the name");

    LONG lLines = fnLineCount(pFile);
    LONG lFirst = 0, lLast = -1;
    if (lLines > 0) {
        lFirst = (LONG)(nMaskA % (unsigned)lLines);
        lLast = (LONG)(nMaskB % (unsigned)lLines);
        if (lLast >= lFirst)
            fnMaskLines(pFile, lFirst, lLast);
    }
    fnShowReportModel(pFile, settings, 0, szName);
    checkCounts(pFile, lFirst, lLast, settings.nRules == RS_CLASSIC);
    checkReport(pFile, lLines);
    checkFunctions(pFile, lLines);
    FUZZ_CHECK(pFile->diagnostics.empty(), "counting a file says nothing");
    checkCounter(pFile, settings, szPath, szName);
    return 0;
}

/*
 * Runs one command line of the batch program from arguments to exit status. The arguments become a
 * BatchRequest, the stored settings are loaded into g_settings, and the request's own values are
 * laid over them. A tree run then goes to the tree counter, while a single file is loaded into the
 * shared line store, masked, and reported or printed. The file is built twice: the counting build
 * replaces itself with the printing build when a printer is needed, and that one parses the same
 * arguments again. Relative paths must be settled before the load, which changes the current
 * directory.
 */
#include "app/batch.h"

#include "app/infoopts.h"
#include "batch/count.h"
#include "batch/options.h"
#include "batch/tree.h"
#include "masks/gra.h"
#include "model/appwindows.h"
#include "model/commands.h"
#include "model/functions.h"
#include "model/linestore.h"
#include "model/options.h"
#include "model/report.h"
#include "settings/optiondlgs.h"
#include "settings/store.h"
#ifdef TQ_BATCH_PRINT
#include "model/pagemetrics.h"
#include "model/screenfont.h"
#include "print/compose.h"
#include "print/metrics.h"
#include "print/printjob.h"
#include "print/screenlines.h"
#include "res/canceldlg.h"
#endif

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#define EXIT_DONE 0
// Covers a failed load, print, .GRA step or output. A --mask range beyond the end of the file
// gives EXIT_USAGE instead, although it is found after the load.
#define EXIT_FILE_FAILED 1
#define EXIT_USAGE 2

static const char s_szUsage[] =
    "usage: tallyquill-cli report|functions|lines FILE [options]\n"
    "       tallyquill-cli report PATH... [options]   every source file of the folders\n"
    "       tallyquill-cli print FILE --to OUT.pdf [options]\n"
    "       tallyquill-cli print-report FILE --to OUT.pdf [options]\n"
    "  --style c|fortran|none   file style instead of the one the name gives\n"
    "  --rules classic|modern   the rules lines and functions are found by (default: the\n"
    "                           settings', classic unless TLYQUILL.INI says modern)\n"
    "  --tabs N                 spaces per tab, 1-16\n"
    "  --two-line               Function Top Two Lines\n"
    "  --mask FIRST-LAST        mask lines FIRST to LAST (1-based, inclusive); repeatable\n"
    "  --apply-gra              apply the file's .GRA file before counting\n"
    "  --save-gra               write the file's .GRA file after masking\n"
    "  --yes                    answer OK to questions (without it: Cancel)\n"
    "several files or a folder (a table of the files and totals):\n"
    "  --json | --csv           JSON or CSV in place of the table\n"
    "  --functions              with --json: every function's heading, lines and counts\n"
    "  --ext EXT=STYLE          count files ending .EXT too, STYLE c, fortran or none\n"
    "  --exclude GLOB           leave out files and folders matching GLOB; repeatable\n"
    "  --no-ignore              count what .gitignore files leave out\n"
    "  --jobs N                 counting processes (default: one a processor)\n"
    "printing on a PDF printer that writes OUT.pdf:\n"
    "  --to OUT.pdf             the PDF file to write\n"
    "  --masked                 Print Masked File: masked lines blacked out\n"
    "  --pages FIRST-LAST       the Print dialog's page range (default: all pages); for the\n"
    "                           report in the Printer Lines mode, the pages it counts\n"
    "  --shading 1|2            GDI version of the shading (default: the settings')\n"
    "  --paper letter|a4        the printer's paper (default: letter)\n"
    "  --dpi N                  the printer's resolution, 72-1200 (default: 300)\n"
    "  --help                   show this text and exit\n"
    "  --version                show the version and exit\n";

// Serves --mask and --pages alike. Both ends belong to the range, and parseRange lets through just
// those with 1 <= lFirst <= lLast.
struct MaskRange {
    LONG lFirst; // 1-based, as typed
    LONG lLast;
};

// What the arguments ask for, before the settings are known. The defaults of 0 or -1 mean "not
// given", so fnRunBatch and runRequest can tell which settings to leave alone.
struct BatchRequest {
    std::string szCommand;        // report, functions or lines
    std::string szFile;           // as given
    TreeOptions tree;             // the paths and the options of a tree run
    short nStyle = 0;             // FileStyle to use; 0 for the one the name gives
    // 0 cannot mark "not given" here, because it is the value of one of the two rule sets.
    short nRules = -1;            // RS_CLASSIC or RS_MODERN; -1 for the settings' rules
    short nTabs = 0;              // spaces per tab; 0 for the settings' value
    bool bTwoLine = false;        // Function Top Two Lines
    std::vector<MaskRange> masks; // in the order given
    bool bApplyGra = false;
    bool bSaveGra = false;
    bool bYes = false; // questions answered OK
    std::string szTo;  // print, print-report: the PDF file
    bool bMasked = false;
    bool bPageRange = false; // a --pages range; all pages without one
    MaskRange pages = {1, 1};
    short nGdiVersion = 0; // 0 for the settings' value
    std::string szPaper = "Letter";
    int nDpi = 300;
};

// Returns the status so that a caller can report and leave in one statement. With a null szProblem
// the usage text stands alone.
static int usage(const char *szProblem) {
    if (szProblem)
        std::fprintf(stderr, "tallyquill-cli: %s\n", szProblem);
    std::fputs(s_szUsage, stderr);
    return EXIT_USAGE;
}

// Takes a whole decimal number that fits 32 bits. An empty string, an overflow and trailing text
// all fail; "12x" fails too but has already stored 12, so *pl counts only when the result is true.
static bool parseLong(const char *sz, LONG *pl) {
    char *pEnd = nullptr;
    errno = 0;
    long n = std::strtol(sz, &pEnd, 10);
    if (pEnd == sz || errno != 0 || n < INT32_MIN || n > INT32_MAX)
        return false;
    *pl = (LONG)n;
    return *pEnd == '\0';
}

// Splits at the first dash: "10-20" gives 10 and 20, and "7-7" is a range of one. "-5" fails for
// want of a first number, "3-" for want of a last one, and "5--3" because -3 lies below 5. A
// failed call may leave *pRange partly written.
static bool parseRange(const char *sz, MaskRange *pRange) {
    const char *pDash = std::strchr(sz, '-');
    if (!pDash || pDash == sz)
        return false;
    std::string szFirst(sz, pDash - sz);
    return parseLong(szFirst.c_str(), &pRange->lFirst) && parseLong(pDash + 1, &pRange->lLast) &&
           pRange->lFirst >= 1 && pRange->lFirst <= pRange->lLast;
}

static bool isPrintCommand(const BatchRequest &req) {
    return req.szCommand == "print" || req.szCommand == "print-report";
}

// A report on several paths, a folder or in JSON or CSV counts as a tree; one file named alone
// gives its fifteen report lines.
static bool isTreeRun(const BatchRequest &req) {
    if (req.szCommand != "report")
        return false;
    if (req.tree.paths.size() != 1 || req.tree.format != TF_TABLE)
        return true;
    // stat resolves a relative path against the current directory, so this must be asked before
    // fnEnterFileDirectory moves it. A path that does not exist is no folder: it goes the
    // single-file way and fails at the load.
    struct stat st;
    return stat(req.tree.paths[0].c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static bool isShadingValue(const char *sz) {
    return std::strcmp(sz, "1") == 0 || std::strcmp(sz, "2") == 0;
}
#ifndef TQ_BATCH_PRINT
// In the Printer Lines mode the lines counted are the printer lines, as on the desktop, and
// making them measures the printer.
static bool needsPrinter(const BatchRequest &req) {
    // Asked after the settings are loaded, since the line style decides for the commands that do
    // not print. A tree run stays in the counting build even in the Printer Lines mode.
    return isPrintCommand(req) || (g_settings.nScrLineStyle == SL_PRINTER_LINES && !isTreeRun(req));
}
#endif

// Returns EXIT_DONE when the arguments make a request.
static int parseArguments(int argc, char **argv, BatchRequest *pReq) {
    // Names without a dash are gathered here, so options may stand before, between or after the
    // command and its paths.
    std::vector<std::string> positional;
    for (int i = 1; i < argc; i++) {
        std::string szArg = argv[i];
        bool bHasValue = i + 1 < argc;
        if (szArg == "--version" && bHasValue && argv[i + 1][0] != '-') {
            // The shading's option was once spelt --version; that name now answers the version.
            return usage("--version no longer takes a value: the shading is --shading 1|2");
        } else if (fnAnswerInfoOption(szArg.c_str(), "tallyquill-cli", s_szUsage)) {
            // Leaves at once, so later arguments are not looked at; a wrong option standing
            // earlier has already ended in a usage error.
            std::exit(fnInfoStatus());
        } else if (szArg == "--style") {
            // The value is read only after bHasValue holds, and ++i steps over it so that it is
            // not taken for a path. fnStyleFromName's 0 for an unknown name is also the "not
            // given" value, hence the test on the assignment.
            if (!bHasValue || !(pReq->nStyle = fnStyleFromName(argv[++i])))
                return usage("--style takes c, fortran or none");
        } else if (szArg == "--rules") {
            std::string szValue = bHasValue ? argv[++i] : "";
            if (szValue != "classic" && szValue != "modern")
                return usage("--rules takes classic or modern");
            pReq->nRules = szValue == "modern" ? RS_MODERN : RS_CLASSIC;
        } else if (szArg == "--tabs") {
            LONG l = 0;
            if (!bHasValue || !parseLong(argv[++i], &l) || l < 1 || l > 16)
                return usage("--tabs takes a number from 1 to 16");
            pReq->nTabs = (short)l;
        } else if (szArg == "--mask") {
            MaskRange range;
            if (!bHasValue || !parseRange(argv[++i], &range))
                return usage("--mask takes FIRST-LAST, 1-based, FIRST <= LAST");
            pReq->masks.push_back(range);
        } else if (szArg == "--two-line") {
            pReq->bTwoLine = true;
        } else if (szArg == "--apply-gra") {
            pReq->bApplyGra = true;
        } else if (szArg == "--save-gra") {
            pReq->bSaveGra = true;
        } else if (szArg == "--yes") {
            pReq->bYes = true;
        } else if (szArg == "--to") {
            // An empty name is refused here, so an empty szTo later on can mean only that --to was
            // not given.
            if (!bHasValue || !*argv[i + 1])
                return usage("--to takes the PDF file to write");
            pReq->szTo = argv[++i];
        } else if (szArg == "--masked") {
            pReq->bMasked = true;
        } else if (szArg == "--pages") {
            // The upper bound keeps both ends within a WORD, to which the printing code casts
            // them.
            if (!bHasValue || !parseRange(argv[++i], &pReq->pages) || pReq->pages.lLast > 65534)
                return usage("--pages takes FIRST-LAST, 1-based, FIRST <= LAST <= 65534");
            pReq->bPageRange = true;
        } else if (szArg == "--shading") {
            std::string szValue = bHasValue ? argv[++i] : "";
            if (!isShadingValue(szValue.c_str()))
                return usage("--shading takes 1 or 2");
            pReq->nGdiVersion = szValue == "1" ? GDI_VERSION1 : GDI_VERSION2;
        } else if (szArg == "--paper") {
            std::string szValue = bHasValue ? argv[++i] : "";
            if (strcasecmp(szValue.c_str(), "letter") != 0 &&
                strcasecmp(szValue.c_str(), "a4") != 0)
                return usage("--paper takes letter or a4");
            // Kept as typed: the comparison ignores case, so "A4" and "a4" both pass and reach the
            // platform layer in that spelling.
            pReq->szPaper = szValue;
        } else if (szArg == "--dpi") {
            LONG l = 0;
            if (!bHasValue || !parseLong(argv[++i], &l) || l < 72 || l > 1200)
                return usage("--dpi takes a number from 72 to 1200");
            pReq->nDpi = (int)l;
        } else if (szArg == "--json" || szArg == "--csv") {
            // When both are given, the last one wins.
            pReq->tree.format = szArg == "--json" ? TF_JSON : TF_CSV;
        } else if (szArg == "--functions") {
            pReq->tree.bFunctions = true;
        } else if (szArg == "--ext") {
            ExtStyle ext;
            if (!bHasValue || !fnParseExtOption(argv[++i], &ext))
                return usage("--ext takes EXT=STYLE, STYLE c, fortran or none (--ext inc=fortran)");
            pReq->tree.exts.push_back(ext);
        } else if (szArg == "--exclude") {
            if (!bHasValue || !*argv[i + 1])
                return usage("--exclude takes a glob (--exclude 'test*')");
            pReq->tree.excludes.push_back(argv[++i]);
        } else if (szArg == "--no-ignore") {
            pReq->tree.bNoIgnore = true;
        } else if (szArg == "--jobs") {
            LONG l = 0;
            if (!bHasValue || !parseLong(argv[++i], &l) || l < 1 || l > 1024)
                return usage("--jobs takes a number from 1 to 1024");
            pReq->tree.nJobs = (int)l;
        } else if (szArg.size() > 1 && szArg[0] == '-') {
            // A lone "-" does not come here; it is taken as a positional name.
            return usage(("unknown option " + szArg).c_str());
        } else {
            positional.push_back(szArg);
        }
    }
    // report takes one path or more, the other commands exactly one. A misspelt command with
    // several paths therefore gets the bare usage text, while one with a single path is named
    // further down.
    if (positional.size() < 2 || (positional[0] != "report" && positional.size() != 2))
        return usage(nullptr);
    pReq->szCommand = positional[0];
    pReq->szFile = positional[1];
    pReq->tree.paths.assign(positional.begin() + 1, positional.end());
    for (const std::string &szPath : pReq->tree.paths) {
        if (szPath.empty())
            return usage("FILE is empty: name the source file to read");
    }
    if (pReq->szCommand != "report" && pReq->szCommand != "functions" &&
        pReq->szCommand != "lines" && !isPrintCommand(*pReq))
        return usage(("unknown command " + pReq->szCommand).c_str());
    if (isPrintCommand(*pReq) && pReq->szTo.empty())
        return usage((pReq->szCommand + " needs --to OUT.pdf").c_str());
    // Checks that join two options wait until the loop is over, because the options may come in
    // either order.
    if (pReq->tree.bFunctions && pReq->tree.format != TF_JSON)
        return usage("--functions goes with --json");
    // Line numbers mean something in one file only. isTreeRun needs the paths and the format
    // filled in by now; with --json even a single file is a tree run, so --mask is refused there
    // as well.
    if (isTreeRun(*pReq) && (!pReq->masks.empty() || pReq->bSaveGra))
        return usage("--mask and --save-gra take one file");
    // The tree gets its own copies of these two. Tabs, rules and two-line headings are put into
    // g_settings by fnRunBatch instead.
    pReq->tree.nStyle = pReq->nStyle;
    pReq->tree.bApplyGra = pReq->bApplyGra;
    return EXIT_DONE;
}

static void appendLine(std::string *pOut, const char *szLine) {
    pOut->append(szLine);
    pOut->push_back('\n');
}

// The letters of the report's categories, in LineCategory order.
static const char s_szCategoryLetters[] = "BCP";

static void formatLines(std::string *pOut) {
    // Letter, blank, four hex digits, blank and the terminator take 8 bytes; a WORD has no more
    // than four hex digits.
    char szPrefix[16];
    for (LONG l = 0; l < fnLineCount(); l++) {
        WORD wInfo = fnLineInfo(l);
        std::snprintf(szPrefix, sizeof szPrefix, "%c %04X ",
                      s_szCategoryLetters[fnLineCategory(wInfo, g_settings.nFileStyle)], wInfo);
        pOut->append(szPrefix);
        appendLine(pOut, fnLineText(l));
    }
}

// The order matters: the .GRA file first, then the --mask ranges, then the save, so that a saved
// file holds both. A failure on the way returns before the save and leaves the .GRA file unwritten
// by this call.
static int applyMasks(const BatchRequest &req, const char *szName) {
    if (req.bApplyGra && fnApplyGraCommand(fnMainWindow(), szName) != 0)
        return EXIT_FILE_FAILED;
    for (const MaskRange &range : req.masks) {
        // Checked here because the length is known only once the file is loaded. In an empty file
        // every range fails.
        if (range.lLast > fnLineCount()) {
            std::fprintf(stderr, "tallyquill-cli: --mask %ld-%ld: the file has %ld lines\n",
                         (long)range.lFirst, (long)range.lLast, (long)fnLineCount());
            return EXIT_USAGE;
        }
        // From lines counted from 1 to indexes counted from 0: --mask 1-3 masks indexes 0 to 2.
        fnMaskLines(range.lFirst - 1, range.lLast - 1);
    }
    if (req.bSaveGra && fnSaveGraCommand(fnMainWindow(), szName) != 0)
        return EXIT_FILE_FAILED;
    return EXIT_DONE;
}

// ---- Printing -------------------------------------------------------------------------------
// Printing needs the window system and counting does not: tallyquill-cli counts without loading
// it and hands the print commands to tallyquill-cli-print, built from this same file with
// TQ_BATCH_PRINT, so that both run the same sequences.
#ifdef TQ_BATCH_PRINT

// The screen font as the desktop program starts with it: the system fixed font that
// "FontInfo" changes; its size in points makes its size on the printer.
static void loadScreenFont() {
    // The stock font fills the structure first, so the stored settings have a complete font to
    // change.
    GetObject(GetStockObject(SYSTEM_FIXED_FONT), sizeof(LOGFONT), &g_screenFont.lf);
    Settings_LoadFont(&g_screenFont.lf, &g_screenFont.nPntSizeTenths);
    // With a width of 0 the font mapper chooses the width that suits the height.
    g_screenFont.lf.lfWidth = 0;
}

// The printer is measured with the screen font, and never through a desktop window: the Cancel
// box stays off screen, and the toolkit's remarks on that stay out of the message channel.
static void prepareMeasuring() {
    // The last argument 0 keeps a value the user has already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_LOGGING_RULES", "default.warning=false", 0);
    loadScreenFont();
    fnInstallPrinterMetrics();
}

// The printer lines of the loaded file, on the default printer as the desktop program has it,
// and the report's page limits from --pages as the report page limits dialog takes them.
static int readPrinterLines(const BatchRequest &req) {
    // The blocks must be allocated before fnReadPrinterLines is called.
    if (!fnAllocPrintBlocks()) {
        MessageBox(nullptr, "Insufficient memory, first call", "Tallyquill, lhpLineInfoArr",
                   MB_OK | MB_ICONEXCLAMATION);
        return EXIT_FILE_FAILED;
    }
    if (!fnReadPrinterLines(nullptr))
        return EXIT_FILE_FAILED;
    // The limits are clamped to the page count in local WORDs and then stored. Without --pages the
    // limits in g_settings stay as they are.
    if (req.bPageRange) {
        WORD nFirst = (WORD)req.pages.lFirst, nLast = (WORD)req.pages.lLast;
        fnClampPageLimits(&nFirst, &nLast, g_pageMetrics.nPageCount);
        g_settings.nRptFirstPage = nFirst;
        g_settings.nRptLastPage = nLast;
    }
    return EXIT_DONE;
}

// The batch's printer is a PDF printer writing the --to file; it is the default printer the
// page metrics are measured on, and the Print dialog is answered with it and --pages.
static bool preparePrinter(const BatchRequest &req, std::string *pszError) {
    // Made absolute now: the load makes the file's directory the current one.
    char *szDir = realpath(".", nullptr);
    // If realpath fails, the name is built on "." and stays relative. szDir is freed after the
    // string has taken its copy; free accepts null.
    std::string szTo = req.szTo;
    if (szTo[0] != '/')
        szTo = std::string(szDir ? szDir : ".") + "/" + szTo;
    std::free(szDir);
    // The printer is named by a string with commas between its parts, so a comma in the path would
    // split it. The absolute path is tested, so a blank in the current directory's name also
    // fails, although the message shows the name as typed.
    if (szTo.find_first_of(", ") != std::string::npos) {
        *pszError = "--to " + req.szTo + ": a printer's file name holds no \",\" or blank";
        return false;
    }
    PlatformSetPdfPaper(req.szPaper.c_str(), req.nDpi);
    PlatformSetDefaultPrinter(("Tallyquill PDF,PDF," + szTo).c_str());
    // The first argument is true for all pages; the range then passed along is the default 1-1.
    PlatformAnswerPrintDialogs(!req.bPageRange, (WORD)req.pages.lFirst, (WORD)req.pages.lLast);
    fnAddCancelDialog();
    prepareMeasuring();
    return true;
}

static int runPrint(const BatchRequest &req, const char *szName) {
    if (req.nGdiVersion)
        g_settings.nGdiVersion = req.nGdiVersion;
    HINSTANCE hInstance = PlatformInstance();
    if (req.szCommand == "print-report") {
        // The report has to be built from the loaded, masked file before fnPrintReport is called.
        fnShowReportModel(szName);
        if (fnPrintReport(nullptr, hInstance) == 0)
            return EXIT_DONE;
        MessageBox(nullptr, "Could not print report", "Tallyquill", MB_OK | MB_ICONEXCLAMATION);
        return EXIT_FILE_FAILED;
    }
    if (fnPrintFile(nullptr, hInstance, szName, req.bMasked ? 1 : 0) == 0) {
        // A result of 0 alone does not prove that anything was printed, so the page count decides
        // between success and failure.
        if (lPagesPrinted > 0)
            return EXIT_DONE;
        // The printer was handed no page, so the --to file is as it was: saying nothing would
        // pass an old PDF, or none, for this file's.
        std::string szWhy;
        if (req.bPageRange)
            szWhy = ": pages " + std::to_string(req.pages.lFirst) + "-" +
                    std::to_string(req.pages.lLast) + " lie beyond the last page";
        std::fprintf(stderr, "tallyquill-cli: no page was printed%s; %s was left as it was\n",
                     szWhy.c_str(), req.szTo.c_str());
        return EXIT_FILE_FAILED;
    }
    MessageBox(nullptr, "Could not print file", "Tallyquill", MB_OK | MB_ICONEXCLAMATION);
    return EXIT_FILE_FAILED;
}

#else

// Looks for the printing program beside this one: the link's path up to its last slash, plus the
// name. Returns only when the start fails, since execv replaces the process on success.
static int runPrintBinary(char **argv) {
    char szSelf[PATH_MAX];
    // readlink writes no terminator; the byte held back leaves room for the one added below.
    ssize_t n = readlink("/proc/self/exe", szSelf, sizeof szSelf - 1);
    // Without the link the bare name is used, which execv takes from the current directory, as it
    // does not search PATH.
    std::string szPrint = "tallyquill-cli-print";
    if (n > 0) {
        szSelf[n] = '\0';
        std::string szDir(szSelf);
        szPrint = szDir.substr(0, szDir.rfind('/') + 1) + szPrint;
    }
    // execv discards what stdio still holds in its buffers.
    std::fflush(stdout);
    // Arguments, environment and current directory carry over, so the other program resolves the
    // same relative paths.
    execv(szPrint.c_str(), argv);
    std::fprintf(stderr, "tallyquill-cli: cannot run %s: %s\n", szPrint.c_str(),
                 std::strerror(errno));
    return EXIT_FILE_FAILED;
}

#endif

static int runRequest(const BatchRequest &req) {
    std::string szPath, szName;
#ifdef TQ_BATCH_PRINT
    std::string szError;
    // Must precede fnEnterFileDirectory, or a relative --to would land in the source file's
    // directory.
    if (isPrintCommand(req) && !preparePrinter(req, &szError)) {
        std::fprintf(stderr, "tallyquill-cli: %s\n", szError.c_str());
        return EXIT_USAGE;
    }
    bool bPrinterLines = !isPrintCommand(req) && g_settings.nScrLineStyle == SL_PRINTER_LINES;
    if (bPrinterLines)
        prepareMeasuring();
#endif
    // From here on szPath and szName name the file; req.szFile may no longer resolve from the new
    // directory.
    if (!fnEnterFileDirectory(req.szFile, &szPath, &szName)) {
        std::fprintf(stderr, "tallyquill-cli: cannot enter the directory of %s: %s\n",
                     req.szFile.c_str(), std::strerror(errno));
        return EXIT_FILE_FAILED;
    }
    // Printing and the printer lines start from the file as the desktop program leaves it;
    // counting file lines classifies right away.
    bool bDesktopLoad = isPrintCommand(req) || g_settings.nScrLineStyle == SL_PRINTER_LINES;
    // In the counting build the second call is the one taken: requests for printing or printer
    // lines have been handed over before this point.
    int nLoaded = bDesktopLoad
                      ? fnReadFileModel(fnMainWindow(), szPath.c_str(), szName.c_str(), false)
                      : fnReadFileToCount(fnMainWindow(), szPath.c_str(), szName.c_str());
    if (!nLoaded)
        return EXIT_FILE_FAILED;
    // Set after the load, so that --style has the last word over the style the file's name gives.
    if (req.nStyle)
        g_settings.nFileStyle = req.nStyle;
#ifdef TQ_BATCH_PRINT
    // The printer lines come before the masks, so --mask ranges are checked against the line count
    // as it stands after this step.
    if (bPrinterLines && readPrinterLines(req) != EXIT_DONE)
        return EXIT_FILE_FAILED;
#endif
    // Passes on either failure status, as a range beyond the end is a usage error and a failed
    // .GRA step is not.
    int nStatus = applyMasks(req, szName.c_str());
    if (nStatus != EXIT_DONE)
        return nStatus;

#ifdef TQ_BATCH_PRINT
    if (isPrintCommand(req))
        return runPrint(req, szName.c_str());
#endif

    // The whole output is collected before any of it is written, so a failure above leaves
    // standard output empty.
    std::string szOut;
    if (req.szCommand == "report") {
        fnShowCountReport(szName.c_str());
        for (WORD n = 0; n < g_reportText.nLineCount; n++)
            appendLine(&szOut, g_reportText.szLines[n]);
    } else if (req.szCommand == "functions") {
        fnShowFunctionsModel();
        for (LONG n = 0; n < g_functionsList.nRowCount; n++)
            appendLine(&szOut, g_functionsList.array_fctn[n]);
    } else {
        // This is the lines command: other names were refused while parsing, and the print
        // commands do not get this far.
        fnShowFunctionsModel();
        formatLines(&szOut);
    }
    // fwrite may succeed by filling a buffer alone; the flush brings out an error such as a full
    // disk while the status can still report it.
    if (std::fwrite(szOut.data(), 1, szOut.size(), stdout) != szOut.size() ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "tallyquill-cli: cannot write the output: %s\n", std::strerror(errno));
        return EXIT_FILE_FAILED;
    }
    return EXIT_DONE;
}

// The options a start-up reads, from TLYQUILL.INI in the Tallyquill home.
static void fnLoadBatchSettings() {
    // The defaults come first, as the base the stored options are laid over.
    fnDefaultSettings(&g_settings);
    Settings_LoadColorScheme();
    Settings_LoadOptions();
}

// Arguments are parsed before anything is loaded, so a usage error costs nothing and the counting
// build reports it without starting the printing one.
int fnRunBatch(int argc, char **argv) {
    BatchRequest req;
    int nStatus = parseArguments(argc, argv, &req);
    if (nStatus != EXIT_DONE)
        return nStatus;
    fnLoadBatchSettings();
    // This check cannot sit in parseArguments, because it depends on the line style read from the
    // settings.
    if (req.bPageRange && !isPrintCommand(req) &&
        !(req.szCommand == "report" && g_settings.nScrLineStyle == SL_PRINTER_LINES))
        return usage("--pages with report needs the Printer Lines mode (scrlinestylflag=141)");
#ifndef TQ_BATCH_PRINT
    // Handed over before the options below are laid over g_settings; the printing program parses
    // argv and does that itself.
    if (needsPrinter(req))
        return runPrintBinary(argv);
#endif

    PlatformUseConsoleMessages(req.bYes ? IDOK : IDCANCEL);
    // The command line's values go in after the stored ones, so they win for this run.
    if (req.nTabs)
        g_settings.nTabs = req.nTabs;
    if (req.nRules >= 0)
        g_settings.nRules = req.nRules;
    if (req.bTwoLine)
        g_settings.nTwoLine = FT_TWO_LINES;
    // The tree run gets just its own options, with the rest in g_settings, and leaves before the
    // line store is created here.
    if (isTreeRun(req))
        return fnRunTree(req.tree);
    if (!fnCreateLineStore() || !fnCreateFunctionsList()) {
        MessageBox(nullptr, "Insufficient memory", "Tallyquill", MB_OK | MB_ICONEXCLAMATION);
        return EXIT_FILE_FAILED;
    }
    fnAllocWorkBuffers(nullptr);
    // The status is held back so that the work buffers are freed on failure as well.
    nStatus = runRequest(req);
    fnFreeWorkBuffers(nullptr);
    return nStatus;
}

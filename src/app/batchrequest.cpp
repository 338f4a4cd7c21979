#include "app/batchrequest.h"

#include "app/infoopts.h"
#include "batch/count.h"
#include "batch/names.h"
#include "model/commands.h"
#include "model/functions.h"
#include "model/report.h"
#include "settings/store.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

static const char s_szUsage[] =
    "usage: tallyquill-cli report|functions|lines FILE [options]\n"
    "       tallyquill-cli report PATH... [options]   every source file of the folders\n"
    "       tallyquill-cli print FILE... [--to OUT.pdf | --printer QUEUE] [options]\n"
    "       tallyquill-cli print-report FILE [--to OUT.pdf | --printer QUEUE] [options]\n"
    "  --style c|fortran|none   file style instead of the one the name gives\n"
    "                           (--style and --ext: c++, fortran90 by the modern rules)\n"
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
    "  --jobs N                 counting threads (default: one a processor)\n"
    "printing (without --to or --printer: on the default printer, as the desktop prints):\n"
    "  --to OUT.pdf             a PDF printer that writes OUT.pdf (- for standard output)\n"
    "  --printer QUEUE          the CUPS queue QUEUE (lpstat -p lists them)\n"
    "  --copies N               copies the queue prints, collated, 1-999\n"
    "  --sides one|long|short   one side, or both turned on the long or short edge\n"
    "  --two-up                 two pages side by side on a landscape sheet\n"
    "  --line-numbers on|off    line numbers before the lines (default: the settings')\n"
    "  --header-date            the file's modification time beside its name\n"
    "  --masked                 Print Masked File: masked lines blacked out\n"
    "  --pages FIRST-LAST       the Print dialog's page range (default: all pages); for the\n"
    "                           report in the Printer Lines mode, the pages it counts\n"
    "  --shading 1|2            GDI version of the shading (default: the settings')\n"
    "  --paper NAME             a paper libpaper knows: a4, letter, legal, a3, ... (paperconf\n"
    "                           -a lists them; default: the system's, paperconf)\n"
    "  --dpi N                  the printer's resolution, 72-1200 (default: 300)\n"
    "  --help                   show this text and exit\n"
    "  --version                show the version and exit\n";

int fnBatchUsage(const char *szProblem) {
    if (szProblem)
        std::fprintf(stderr, "tallyquill-cli: %s\n", fnTerminalText(szProblem).c_str());
    std::fputs(s_szUsage, stderr);
    return EXIT_USAGE;
}

static bool parseLong(const char *sz, LONG *pl) {
    char *pEnd = nullptr;
    errno = 0;
    long n = std::strtol(sz, &pEnd, 10);
    if (pEnd == sz || errno != 0 || n < INT32_MIN || n > INT32_MAX)
        return false;
    *pl = (LONG)n;
    return *pEnd == '\0';
}

static bool parseRange(const char *sz, MaskRange *pRange) {
    const char *pDash = std::strchr(sz, '-');
    if (!pDash || pDash == sz)
        return false;
    std::string szFirst(sz, pDash - sz);
    return parseLong(szFirst.c_str(), &pRange->lFirst) && parseLong(pDash + 1, &pRange->lLast) &&
           pRange->lFirst >= 1 && pRange->lFirst <= pRange->lLast;
}

bool fnIsPrintCommand(const BatchRequest &req) {
    return req.szCommand == "print" || req.szCommand == "print-report";
}

// A report on several paths, a folder or in JSON or CSV counts as a tree; one file named alone
// gives its fifteen report lines.
bool fnIsTreeRun(const BatchRequest &req) {
    if (req.szCommand != "report")
        return false;
    if (req.tree.paths.size() != 1 || req.tree.format != TF_TABLE)
        return true;
    struct stat st;
    return stat(req.tree.paths[0].c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The options of the print commands that say where a job goes and how a listing looks.
static bool isListingOption(const std::string &szArg) {
    for (const char *sz :
         {"--printer", "--copies", "--sides", "--two-up", "--header-date", "--line-numbers"})
        if (szArg == sz)
            return true;
    return false;
}

// One of them at argv[*pi], with its value if it takes one; 0, or EXIT_USAGE after saying why.
static int parseListingOption(int argc, char **argv, int *pi, BatchRequest *pReq) {
    std::string szArg = argv[*pi];
    std::string szValue = *pi + 1 < argc ? argv[*pi + 1] : "";
    if (szArg == "--two-up") {
        pReq->bTwoUp = true;
        return 0;
    }
    if (szArg == "--header-date") {
        pReq->bHeaderDate = true;
        return 0;
    }
    if (*pi + 1 < argc)
        ++*pi;
    if (szArg == "--printer") {
        if (szValue.empty() || szValue[0] == '-')
            return fnBatchUsage("--printer takes the CUPS queue to print on (lpstat -p)");
        pReq->szPrinter = szValue;
    } else if (szArg == "--copies") {
        LONG l = 0;
        if (!parseLong(szValue.c_str(), &l) || l < 1 || l > 999)
            return fnBatchUsage("--copies takes a number from 1 to 999");
        pReq->nCopies = (short)l;
    } else if (szArg == "--sides") {
        pReq->nSides = szValue == "one"     ? SIDES_ONE
                       : szValue == "long"  ? SIDES_LONG
                       : szValue == "short" ? SIDES_SHORT
                                            : 0;
        if (!pReq->nSides)
            return fnBatchUsage("--sides takes one, long or short");
    } else if (szArg == "--line-numbers") {
        if (szValue != "on" && szValue != "off")
            return fnBatchUsage("--line-numbers takes on or off");
        pReq->nLineNum = szValue == "on" ? LN_ON : LN_OFF;
    }
    return 0;
}

// The print options that cannot go together, and those that need a print command.
static int checkPrintOptions(const BatchRequest &req, bool bSeveral) {
    bool bQueueOptions = req.nCopies || req.nSides;
    if (!fnIsPrintCommand(req)) {
        if (!req.szPrinter.empty() || !req.szTo.empty() || bQueueOptions || req.bTwoUp ||
            req.bHeaderDate)
            return fnBatchUsage("--to, --printer, --copies, --sides, --two-up and --header-date "
                                "go with print and print-report");
        return 0;
    }
    if (!req.szPrinter.empty() && !req.szTo.empty())
        return fnBatchUsage("--to and --printer: a job goes to a file or to a queue, not both");
    if (bQueueOptions && !req.szTo.empty())
        return fnBatchUsage("--copies and --sides go with a printer: a PDF file is one copy");
    if (bSeveral && (req.bPageRange || !req.masks.empty() || req.bSaveGra))
        return fnBatchUsage("--pages, --mask and --save-gra take one FILE");
    return 0;
}

static bool isShadingValue(const char *sz) {
    return std::strcmp(sz, "1") == 0 || std::strcmp(sz, "2") == 0;
}

int fnParseBatchArguments(int argc, char **argv, BatchRequest *pReq) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; i++) {
        std::string szArg = argv[i];
        bool bHasValue = i + 1 < argc;
        if (szArg == "--version" && bHasValue && argv[i + 1][0] != '-') {
            // The shading's option was once spelt --version; that name now answers the version.
            return fnBatchUsage("--version no longer takes a value: the shading is --shading 1|2");
        } else if (fnAnswerInfoOption(szArg.c_str(), "tallyquill-cli", s_szUsage)) {
            std::exit(fnInfoStatus());
        } else if (szArg == "--style") {
            if (!bHasValue || !(pReq->nLanguage = fnLanguageFromName(argv[++i])))
                return fnBatchUsage("--style takes c, fortran or none");
        } else if (szArg == "--rules") {
            std::string szValue = bHasValue ? argv[++i] : "";
            if (szValue != "classic" && szValue != "modern")
                return fnBatchUsage("--rules takes classic or modern");
            pReq->nRules = szValue == "modern" ? RS_MODERN : RS_CLASSIC;
        } else if (szArg == "--tabs") {
            LONG l = 0;
            if (!bHasValue || !parseLong(argv[++i], &l) || l < 1 || l > 16)
                return fnBatchUsage("--tabs takes a number from 1 to 16");
            pReq->nTabs = (short)l;
        } else if (szArg == "--mask") {
            MaskRange range;
            if (!bHasValue || !parseRange(argv[++i], &range))
                return fnBatchUsage("--mask takes FIRST-LAST, 1-based, FIRST <= LAST");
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
            if (!bHasValue || !*argv[i + 1])
                return fnBatchUsage("--to takes the PDF file to write (- for standard output)");
            pReq->szTo = argv[++i];
        } else if (isListingOption(szArg)) {
            if (int nStatus = parseListingOption(argc, argv, &i, pReq))
                return nStatus;
        } else if (szArg == "--masked") {
            pReq->bMasked = true;
        } else if (szArg == "--pages") {
            if (!bHasValue || !parseRange(argv[++i], &pReq->pages) || pReq->pages.lLast > 65534)
                return fnBatchUsage("--pages takes FIRST-LAST, 1-based, FIRST <= LAST <= 65534");
            pReq->bPageRange = true;
        } else if (szArg == "--shading") {
            std::string szValue = bHasValue ? argv[++i] : "";
            if (!isShadingValue(szValue.c_str()))
                return fnBatchUsage("--shading takes 1 or 2");
            pReq->nGdiVersion = szValue == "1" ? GDI_VERSION1 : GDI_VERSION2;
        } else if (szArg == "--paper") {
            // Which names libpaper knows, the print half asks it.
            if (!bHasValue || !*argv[i + 1])
                return fnBatchUsage("--paper takes a paper's name: a4, letter, legal, ...");
            pReq->szPaper = argv[++i];
        } else if (szArg == "--dpi") {
            LONG l = 0;
            if (!bHasValue || !parseLong(argv[++i], &l) || l < 72 || l > 1200)
                return fnBatchUsage("--dpi takes a number from 72 to 1200");
            pReq->nDpi = (int)l;
        } else if (szArg == "--json" || szArg == "--csv") {
            pReq->tree.format = szArg == "--json" ? TF_JSON : TF_CSV;
        } else if (szArg == "--functions") {
            pReq->tree.bFunctions = true;
        } else if (szArg == "--ext") {
            ExtStyle ext;
            if (!bHasValue || !fnParseExtOption(argv[++i], &ext))
                return fnBatchUsage(
                    "--ext takes EXT=STYLE, STYLE c, fortran or none (--ext inc=fortran)");
            pReq->tree.exts.push_back(ext);
        } else if (szArg == "--exclude") {
            if (!bHasValue || !*argv[i + 1])
                return fnBatchUsage("--exclude takes a glob (--exclude 'test*')");
            pReq->tree.excludes.push_back(argv[++i]);
        } else if (szArg == "--no-ignore") {
            pReq->tree.bNoIgnore = true;
        } else if (szArg == "--jobs") {
            LONG l = 0;
            if (!bHasValue || !parseLong(argv[++i], &l) || l < 1 || l > 1024)
                return fnBatchUsage("--jobs takes a number from 1 to 1024");
            pReq->tree.nJobs = (int)l;
        } else if (szArg.size() > 1 && szArg[0] == '-') {
            return fnBatchUsage(("unknown option " + szArg).c_str());
        } else {
            positional.push_back(szArg);
        }
    }
    bool bSeveral = positional.size() > 2;
    if (positional.size() < 2 ||
        (bSeveral && positional[0] != "report" && positional[0] != "print"))
        return fnBatchUsage(nullptr);
    pReq->szCommand = positional[0];
    pReq->szFile = positional[1];
    pReq->tree.paths.assign(positional.begin() + 1, positional.end());
    for (const std::string &szPath : pReq->tree.paths) {
        if (szPath.empty())
            return fnBatchUsage("FILE is empty: name the source file to read");
    }
    if (pReq->szCommand != "report" && pReq->szCommand != "functions" &&
        pReq->szCommand != "lines" && !fnIsPrintCommand(*pReq))
        return fnBatchUsage(("unknown command " + pReq->szCommand).c_str());
    if (int nStatus = checkPrintOptions(*pReq, bSeveral))
        return nStatus;
    if (pReq->tree.bFunctions && pReq->tree.format != TF_JSON)
        return fnBatchUsage("--functions goes with --json");
    if (fnIsTreeRun(*pReq) && (!pReq->masks.empty() || pReq->bSaveGra))
        return fnBatchUsage("--mask and --save-gra take one file");
    pReq->tree.nLanguage = pReq->nLanguage;
    pReq->tree.bApplyGra = pReq->bApplyGra;
    pReq->tree.bYes = pReq->bYes;
    return EXIT_DONE;
}

int fnBatchSettings(BatchRequest *pReq, Settings *pSettings) {
    fnDefaultSettings(pSettings);
    Settings_LoadColorScheme(pSettings);
    Settings_LoadOptions(pSettings);
    if (pReq->bPageRange && !fnIsPrintCommand(*pReq) &&
        !(pReq->szCommand == "report" && pSettings->nScrLineStyle == SL_PRINTER_LINES))
        return fnBatchUsage(
            "--pages with report needs the Printer Lines mode (scrlinestylflag=141)");
    if (pReq->nTabs)
        pSettings->nTabs = pReq->nTabs;
    if (pReq->nRules >= 0)
        pSettings->nRules = pReq->nRules;
    if (pSettings->nRules != RS_MODERN) {
        // The classic rules know the three styles; C++ and free form are the modern rules'.
        bool bModernLanguage = fnIsModernLanguage(pReq->nLanguage);
        for (const ExtStyle &ext : pReq->tree.exts)
            bModernLanguage = bModernLanguage || fnIsModernLanguage(ext.nLanguage);
        if (bModernLanguage)
            return fnBatchUsage(
                "c++ and fortran90 are styles of the modern rules (--rules modern)");
    }
    if (pReq->bTwoLine)
        pSettings->nTwoLine = FT_TWO_LINES;
    if (pReq->nLineNum)
        pSettings->nLineNum = pReq->nLineNum;
    pReq->tree.settings = *pSettings;
    return EXIT_DONE;
}

void fnTellBatchDiagnostics(LoadedFile *pFile) {
    for (const Diagnostic &d : fnTakeDiagnostics(pFile))
        fnTellOnConsole(d.szCaption.c_str(), d.szText.c_str(), nullptr);
}

static bool askOnConsole(void *pContext, const Diagnostic &question) {
    bool bYes = ((const BatchRequest *)pContext)->bYes;
    fnTellOnConsole(question.szCaption.c_str(), question.szText.c_str(), bYes ? "OK" : "Cancel");
    return bYes;
}

GraAsk fnBatchAsk(const BatchRequest *pReq) {
    return GraAsk{askOnConsole, (void *)pReq};
}

int fnEnterBatchFile(const BatchRequest &req, std::string *pszPath, std::string *pszName) {
    FilePlace place = fnFilePlace(req.szFile);
    if (place.bResolved && chdir(place.szDir.c_str()) != 0) {
        std::fprintf(stderr, "tallyquill-cli: cannot enter the directory of %s: %s\n",
                     fnShellQuoted(req.szFile).c_str(), std::strerror(errno));
        return EXIT_FILE_FAILED;
    }
    *pszPath = place.szPath;
    *pszName = place.szName;
    return EXIT_DONE;
}

int fnApplyBatchMasks(LoadedFile *pFile, const Settings &settings, const BatchRequest &req,
                      const char *szName) {
    GraAsk ask = fnBatchAsk(&req);
    if (req.bApplyGra) {
        int nFailed = fnApplyGraCommand(pFile, szName, ask);
        fnTellBatchDiagnostics(pFile);
        if (nFailed)
            return EXIT_FILE_FAILED;
    }
    for (const MaskRange &range : req.masks) {
        if (range.lLast > fnLineCount(pFile)) {
            std::fprintf(stderr, "tallyquill-cli: --mask %ld-%ld: the file has %ld lines\n",
                         (long)range.lFirst, (long)range.lLast, (long)fnLineCount(pFile));
            return EXIT_USAGE;
        }
        fnMaskLines(pFile, range.lFirst - 1, range.lLast - 1);
    }
    if (req.bSaveGra) {
        int nFailed = fnSaveGraCommand(pFile, settings, szName, ask);
        fnTellBatchDiagnostics(pFile);
        if (nFailed)
            return EXIT_FILE_FAILED;
    }
    return EXIT_DONE;
}

static void appendLine(std::string *pOut, const char *szLine) {
    pOut->append(szLine);
    pOut->push_back('\n');
}

// The letters of the report's categories, in LineCategory order.
static const char s_szCategoryLetters[] = "BCP";

static void formatLines(const LoadedFile *pFile, std::string *pOut) {
    char szPrefix[16];
    for (LONG l = 0; l < fnLineCount(pFile); l++) {
        WORD wInfo = fnLineInfo(pFile, l);
        std::snprintf(szPrefix, sizeof szPrefix, "%c %04X ",
                      s_szCategoryLetters[fnLineCategory(wInfo, pFile->nFileStyle)], wInfo);
        pOut->append(szPrefix);
        appendLine(pOut, fnLineText(pFile, l));
    }
}

int fnWriteBatchOutput(LoadedFile *pFile, const Settings &settings, const BatchRequest &req,
                       const char *szName, WORD nLinesPerPage) {
    std::string szOut;
    if (req.szCommand == "report") {
        fnShowCountReport(pFile, settings, nLinesPerPage, szName);
        fnTellBatchDiagnostics(pFile);
        const ReportText &report = pFile->reportText;
        for (WORD n = 0; n < report.nLineCount; n++)
            appendLine(&szOut, report.szLines[n]);
    } else if (req.szCommand == "functions") {
        fnShowFunctionsModel(pFile, settings);
        fnTellBatchDiagnostics(pFile);
        const FunctionsList &list = pFile->functionsList;
        for (LONG n = 0; n < list.nRowCount; n++)
            appendLine(&szOut, list.array_fctn[n]);
    } else {
        fnShowFunctionsModel(pFile, settings);
        fnTellBatchDiagnostics(pFile);
        formatLines(pFile, &szOut);
    }
    if (std::fwrite(szOut.data(), 1, szOut.size(), stdout) != szOut.size() ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "tallyquill-cli: cannot write the output: %s\n", std::strerror(errno));
        return EXIT_FILE_FAILED;
    }
    return EXIT_DONE;
}

/*
 * Turns the words of a tallyquill-cli command line into a BatchRequest and holds the steps that
 * turn one loaded file into output. fnParseBatchArguments comes first: it collects the options,
 * takes the remaining words as command and paths, then refuses combinations that make no sense.
 * fnBatchSettings then lays the request over the stored settings, and fnEnterBatchFile changes to
 * the file's folder. fnApplyBatchMasks and fnWriteBatchOutput work on a file the caller has
 * loaded. The int functions of these steps return EXIT_DONE to go on; with another status the
 * message is already on stderr and the caller has only to return it.
 */
#include "app/batchrequest.h"

#include "app/infoopts.h"
#include "batch/count.h"
#include "batch/names.h"
#include "model/commands.h"
#include "model/functions.h"
#include "model/report.h"
#include "settings/store.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

// parseOptions hands this text to fnAnswerInfoOption for --help. The ranges and words named here
// are checked separately in applyOption, applyPrintOption and applyTreeOption, and the names stand
// again in s_aOptions, so a changed limit or a new option has to be entered in all of these
// places.
static const char s_szUsage[] =
    "usage: tallyquill-cli report|functions|lines FILE [options]\n"
    "       tallyquill-cli report PATH... [options]   every source file of the folders\n"
    "       tallyquill-cli report --files-from LIST [-0] [PATH...] [options]\n"
    "       tallyquill-cli diff FROM TO [options]   two folders, or two revisions of the\n"
    "                           git repository here: the lines added, removed, modified\n"
    "       tallyquill-cli print FILE... [--to OUT.pdf | --printer QUEUE] [options]\n"
    "       tallyquill-cli print-report FILE [--to OUT.pdf | --printer QUEUE] [options]\n"
    "FILE or PATH - reads standard input; options may come anywhere, as --tabs 4 or\n"
    "--tabs=4, and -- ends them\n"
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
    "  --stdin-name NAME        the name standard input is counted under (its style too)\n"
    "several files or a folder (a table of the files and totals):\n"
    "  --json | --csv | --markdown   JSON, CSV or a Markdown table in place of the table\n"
    "  --functions              with --json: every function's heading, lines and counts\n"
    "  --summary                the totals per language alone\n"
    "  --by-folder[=DEPTH]      totals per folder, DEPTH folders below each PATH\n"
    "  --sort path|blank|comment|program|all   the rows' order (counts: largest first)\n"
    "  --unique                 files of the same bytes counted once\n"
    "  --files-from LIST        count the paths LIST names, one a line (- standard input)\n"
    "  -0, --null               the paths of LIST end with a zero byte (git ls-files -z)\n"
    "  --ext EXT=STYLE          count files ending .EXT too, STYLE c, fortran or none\n"
    "  --exclude GLOB           leave out files and folders matching GLOB; repeatable\n"
    "  --exclude-dir GLOB       leave out folders matching GLOB; repeatable\n"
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
    "  -h, --help               show this text and exit\n"
    "  --version                show the version and exit\n";

// Returns the status as well as printing, so that a caller can refuse in one statement, return
// fnBatchUsage(...). A null szProblem stands for a command line without any command and prints the
// list of forms. The message goes to stderr, which keeps a redirected standard output free of it.
int fnBatchUsage(const char *szProblem) {
    std::fprintf(stderr, "tallyquill-cli: %s (try --help)\n",
                 fnTerminalText(szProblem ? szProblem
                                          : "name a command and its files: report FILE, report "
                                            "PATH..., functions FILE, lines FILE, diff FROM TO, "
                                            "print FILE..., print-report FILE")
                     .c_str());
    return EXIT_USAGE;
}

// Accepts a whole decimal number and nothing after it: "12" gives 12, while "12x", "" and
// "99999999999" return false. *pl may already be written when the result is false, as for "12x",
// so callers must look at the result before the number.
static bool parseLong(const char *sz, LONG *pl) {
    char *pEnd = nullptr;
    errno = 0;
    long n = std::strtol(sz, &pEnd, 10);
    // pEnd == sz means no digits were found, as with an empty value. errno catches what overflows
    // a long, and the INT32 bounds catch what fits a 64-bit long but would be cut by the cast to
    // LONG.
    if (pEnd == sz || errno != 0 || n < INT32_MIN || n > INT32_MAX)
        return false;
    *pl = (LONG)n;
    return *pEnd == '\0';
}

// Splits at the first dash and lets parseLong judge both halves: "3-7" gives 3 and 7. "7-3" and
// "0-4" fail the final comparison, "3-" fails on its empty half, and "3-7-9" fails because "7-9"
// is not a number. The range may be partly written when the result is false.
static bool parseRange(const char *sz, MaskRange *pRange) {
    const char *pDash = std::strchr(sz, '-');
    // A dash in first place would leave FIRST empty, so "-5" is refused before the string is cut.
    if (!pDash || pDash == sz)
        return false;
    std::string szFirst(sz, pDash - sz);
    return parseLong(szFirst.c_str(), &pRange->lFirst) && parseLong(pDash + 1, &pRange->lLast) &&
           pRange->lFirst >= 1 && pRange->lFirst <= pRange->lLast;
}

bool fnIsPrintCommand(const BatchRequest &req) {
    return req.szCommand == "print" || req.szCommand == "print-report";
}

// A report on several paths, a folder, a list of files or in any form but the table counts as
// a tree; one file named alone gives its fifteen report lines.
bool fnIsTreeRun(const BatchRequest &req) {
    // The order of the tests matters: a wrong command or a tree option decides without touching
    // the disk, and a lone "-" is standard input, so it is not looked up as a file.
    if (req.szCommand != "report")
        return false;
    const TreeOptions &tree = req.tree;
    // A size other than 1 includes 0, which happens when the paths come from --files-from alone.
    // nByFolder is negative while --by-folder is not given; 0 already means it was given without a
    // depth.
    if (tree.paths.size() != 1 || tree.format != TF_TABLE || !tree.szFilesFrom.empty() ||
        tree.bSummary || tree.nByFolder >= 0 || tree.nSort != TS_PATH || tree.bUnique)
        return true;
    if (tree.paths[0] == "-")
        return false;
    struct stat st;
    // A path that stat cannot find counts as a single file, not as a tree. A relative path is
    // looked up from the current directory, so the answer belongs to the time before
    // fnEnterBatchFile changes it.
    return stat(tree.paths[0].c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The options' codes past any character, so that only -h and -0 have letters.
enum BatchOption {
    OPT_STYLE = 256,
    OPT_RULES,
    OPT_TABS,
    OPT_TWO_LINE,
    OPT_MASK,
    OPT_APPLY_GRA,
    OPT_SAVE_GRA,
    OPT_YES,
    OPT_TO,
    OPT_PRINTER,
    OPT_COPIES,
    OPT_SIDES,
    OPT_TWO_UP,
    OPT_HEADER_DATE,
    OPT_LINE_NUMBERS,
    OPT_MASKED,
    OPT_PAGES,
    OPT_SHADING,
    OPT_PAPER,
    OPT_DPI,
    OPT_JSON,
    OPT_CSV,
    OPT_MARKDOWN,
    OPT_FUNCTIONS,
    OPT_EXT,
    OPT_EXCLUDE,
    OPT_EXCLUDE_DIR,
    OPT_NO_IGNORE,
    OPT_JOBS,
    OPT_STDIN_NAME,
    OPT_FILES_FROM,
    OPT_SUMMARY,
    OPT_BY_FOLDER,
    OPT_SORT,
    OPT_UNIQUE,
    OPT_VERSION,
    // The long spellings --help and --null carry the same codes as -h and -0, so one case serves
    // both.
    OPT_HELP = 'h',
    OPT_NUL = '0',
};

// getopt_long takes any unambiguous abbreviation of these, as GNU tools do, and refuses an
// ambiguous one.
static const struct option s_aOptions[] = {
    {"style", required_argument, nullptr, OPT_STYLE},
    {"rules", required_argument, nullptr, OPT_RULES},
    {"tabs", required_argument, nullptr, OPT_TABS},
    {"two-line", no_argument, nullptr, OPT_TWO_LINE},
    {"mask", required_argument, nullptr, OPT_MASK},
    {"apply-gra", no_argument, nullptr, OPT_APPLY_GRA},
    {"save-gra", no_argument, nullptr, OPT_SAVE_GRA},
    {"yes", no_argument, nullptr, OPT_YES},
    {"to", required_argument, nullptr, OPT_TO},
    {"printer", required_argument, nullptr, OPT_PRINTER},
    {"copies", required_argument, nullptr, OPT_COPIES},
    {"sides", required_argument, nullptr, OPT_SIDES},
    {"two-up", no_argument, nullptr, OPT_TWO_UP},
    {"header-date", no_argument, nullptr, OPT_HEADER_DATE},
    {"line-numbers", required_argument, nullptr, OPT_LINE_NUMBERS},
    {"masked", no_argument, nullptr, OPT_MASKED},
    {"pages", required_argument, nullptr, OPT_PAGES},
    {"shading", required_argument, nullptr, OPT_SHADING},
    {"paper", required_argument, nullptr, OPT_PAPER},
    {"dpi", required_argument, nullptr, OPT_DPI},
    {"json", no_argument, nullptr, OPT_JSON},
    {"csv", no_argument, nullptr, OPT_CSV},
    {"markdown", no_argument, nullptr, OPT_MARKDOWN},
    {"functions", no_argument, nullptr, OPT_FUNCTIONS},
    {"ext", required_argument, nullptr, OPT_EXT},
    {"exclude", required_argument, nullptr, OPT_EXCLUDE},
    {"exclude-dir", required_argument, nullptr, OPT_EXCLUDE_DIR},
    {"no-ignore", no_argument, nullptr, OPT_NO_IGNORE},
    {"jobs", required_argument, nullptr, OPT_JOBS},
    {"stdin-name", required_argument, nullptr, OPT_STDIN_NAME},
    {"files-from", required_argument, nullptr, OPT_FILES_FROM},
    {"null", no_argument, nullptr, OPT_NUL},
    {"summary", no_argument, nullptr, OPT_SUMMARY},
    {"by-folder", optional_argument, nullptr, OPT_BY_FOLDER},
    {"sort", required_argument, nullptr, OPT_SORT},
    {"unique", no_argument, nullptr, OPT_UNIQUE},
    {"help", no_argument, nullptr, OPT_HELP},
    {"version", no_argument, nullptr, OPT_VERSION},
    {nullptr, 0, nullptr, 0},
};

// Finds the long spelling of a code for use in messages, so -0 is reported under its long name,
// null. The name test skips the closing entry of the table, whose name is null.
static const char *optionName(int nOpt) {
    for (const struct option &o : s_aOptions)
        if (o.name && o.val == nOpt)
            return o.name;
    return "?";
}

// The options of the print commands: where a job goes and how a listing looks. 0, or
// EXIT_USAGE after saying why.
static int applyPrintOption(int nOpt, const std::string &szValue, BatchRequest *pReq) {
    LONG l = 0;
    switch (nOpt) {
    case OPT_TO:
        if (szValue.empty())
            return fnBatchUsage("--to takes the PDF file to write (- for standard output)");
        pReq->szTo = szValue;
        return 0;
    case OPT_PRINTER:
        // getopt_long takes the next word as the value even when it starts with a dash. In
        // "--printer --to x.pdf" the queue would be "--to", so a leading dash is refused as a
        // forgotten name.
        if (szValue.empty() || szValue[0] == '-')
            return fnBatchUsage("--printer takes the CUPS queue to print on (lpstat -p)");
        pReq->szPrinter = szValue;
        return 0;
    case OPT_COPIES:
        // The lower limit also keeps 0 free to mean that --copies was not given, which is how
        // checkPrintOptions reads nCopies.
        if (!parseLong(szValue.c_str(), &l) || l < 1 || l > 999)
            return fnBatchUsage("--copies takes a number from 1 to 999");
        pReq->nCopies = (short)l;
        return 0;
    case OPT_SIDES:
        // 0 marks an unknown word here and an option not given elsewhere, so the SIDES_ values
        // have to be other than 0.
        pReq->nSides = szValue == "one"     ? SIDES_ONE
                       : szValue == "long"  ? SIDES_LONG
                       : szValue == "short" ? SIDES_SHORT
                                            : 0;
        return pReq->nSides ? 0 : fnBatchUsage("--sides takes one, long or short");
    case OPT_TWO_UP:
        pReq->bTwoUp = true;
        return 0;
    case OPT_HEADER_DATE:
        pReq->bHeaderDate = true;
        return 0;
    case OPT_LINE_NUMBERS:
        if (szValue != "on" && szValue != "off")
            return fnBatchUsage("--line-numbers takes on or off");
        pReq->nLineNum = szValue == "on" ? LN_ON : LN_OFF;
        return 0;
    case OPT_MASKED:
        pReq->bMasked = true;
        return 0;
    case OPT_PAGES:
        // parseRange has already made sure that 1 <= FIRST <= LAST, so testing LAST alone bounds
        // both ends. bPageRange is set only after that, and the other steps look at it before they
        // judge the range.
        if (!parseRange(szValue.c_str(), &pReq->pages) || pReq->pages.lLast > 65534)
            return fnBatchUsage("--pages takes FIRST-LAST, 1-based, FIRST <= LAST <= 65534");
        pReq->bPageRange = true;
        return 0;
    case OPT_SHADING:
        if (szValue != "1" && szValue != "2")
            return fnBatchUsage("--shading takes 1 or 2");
        pReq->nGdiVersion = szValue == "1" ? GDI_VERSION1 : GDI_VERSION2;
        return 0;
    case OPT_PAPER:
        // Which names libpaper knows, the print half asks it.
        if (szValue.empty())
            return fnBatchUsage("--paper takes a paper's name: a4, letter, legal, ...");
        pReq->szPaper = szValue;
        return 0;
    case OPT_DPI:
        if (!parseLong(szValue.c_str(), &l) || l < 72 || l > 1200)
            return fnBatchUsage("--dpi takes a number from 72 to 1200");
        pReq->nDpi = (int)l;
        return 0;
    }
    // No message has been printed at this point: -1 is a signal to applyOption, not an exit
    // status.
    return -1;
}

// The options of a tree run: which files, and the output's form.
static int applyTreeOption(int nOpt, const std::string &szValue, bool bHasValue,
                           BatchRequest *pReq) {
    TreeOptions &tree = pReq->tree;
    LONG l = 0;
    ExtStyle ext;
    switch (nOpt) {
    case OPT_JSON:
    case OPT_CSV:
    case OPT_MARKDOWN:
        // The three forms share one field, so the last one on the command line wins: "--json
        // --csv" writes CSV.
        tree.format = nOpt == OPT_JSON ? TF_JSON : nOpt == OPT_CSV ? TF_CSV : TF_MARKDOWN;
        return 0;
    case OPT_FUNCTIONS:
        tree.bFunctions = true;
        return 0;
    case OPT_EXT:
        // ext is appended only after it parsed, so a refused value leaves the list as it was.
        // Whether its style fits the rules in force is decided in fnBatchSettings, because --rules
        // may come later on the line.
        if (!fnParseExtOption(szValue, &ext))
            return fnBatchUsage(
                "--ext takes EXT=STYLE, STYLE c, fortran or none (--ext inc=fortran)");
        tree.exts.push_back(ext);
        return 0;
    case OPT_EXCLUDE:
        if (szValue.empty())
            return fnBatchUsage("--exclude takes a glob (--exclude 'test*')");
        tree.excludes.push_back(szValue);
        return 0;
    case OPT_EXCLUDE_DIR:
        if (szValue.empty())
            return fnBatchUsage("--exclude-dir takes a folder's name or glob (--exclude-dir "
                                "third_party)");
        tree.excludeDirs.push_back(szValue);
        return 0;
    case OPT_NO_IGNORE:
        tree.bNoIgnore = true;
        return 0;
    case OPT_JOBS:
        if (!parseLong(szValue.c_str(), &l) || l < 1 || l > 1024)
            return fnBatchUsage("--jobs takes a number from 1 to 1024");
        tree.nJobs = (int)l;
        return 0;
    case OPT_STDIN_NAME:
        // The name stands in for a file's name, not a path, so a slash is refused.
        if (szValue.empty() || szValue.find('/') != std::string::npos)
            return fnBatchUsage("--stdin-name takes a file's name without a folder (x.c)");
        tree.szStdinName = szValue;
        return 0;
    case OPT_FILES_FROM:
        if (szValue.empty())
            return fnBatchUsage("--files-from takes a file listing the paths (- for standard "
                                "input)");
        tree.szFilesFrom = szValue;
        return 0;
    case OPT_NUL:
        tree.bNulList = true;
        return 0;
    case OPT_SUMMARY:
        tree.bSummary = true;
        return 0;
    case OPT_BY_FOLDER:
        // The value of an optional argument has to be joined with "=". "--by-folder=2" gives depth
        // 2, while in "--by-folder 2" the 2 is left among the paths and the depth becomes 0, the
        // mark for given without a number.
        if (bHasValue && (!parseLong(szValue.c_str(), &l) || l < 1 || l > 1000))
            return fnBatchUsage("--by-folder takes a depth from 1 to 1000 (--by-folder=2)");
        tree.nByFolder = bHasValue ? (int)l : 0;
        return 0;
    case OPT_SORT:
        // The result is stored before it is tested; a negative one ends the run with a usage
        // error, so it goes no further.
        tree.nSort = fnSortFromName(szValue);
        if (tree.nSort < 0)
            return fnBatchUsage("--sort takes path, blank, comment, program or all");
        return 0;
    case OPT_UNIQUE:
        tree.bUnique = true;
        return 0;
    }
    return -1;
}

// One option and its value (empty when it has none); 0, or EXIT_USAGE after saying why.
static int applyOption(int nOpt, const char *szArg, BatchRequest *pReq) {
    std::string szValue = szArg ? szArg : "";
    LONG l = 0;
    switch (nOpt) {
    case OPT_STYLE:
        // The assignment is intended: 0 from fnLanguageFromName means an unknown name and is
        // refused.
        if (!(pReq->nLanguage = fnLanguageFromName(szValue)))
            return fnBatchUsage("--style takes c, fortran or none");
        return 0;
    case OPT_RULES:
        if (szValue != "classic" && szValue != "modern")
            return fnBatchUsage("--rules takes classic or modern");
        pReq->nRules = szValue == "modern" ? RS_MODERN : RS_CLASSIC;
        return 0;
    case OPT_TABS:
        if (!parseLong(szValue.c_str(), &l) || l < 1 || l > 16)
            return fnBatchUsage("--tabs takes a number from 1 to 16");
        pReq->nTabs = (short)l;
        return 0;
    case OPT_MASK: {
        MaskRange range;
        if (!parseRange(szValue.c_str(), &range))
            return fnBatchUsage("--mask takes FIRST-LAST, 1-based, FIRST <= LAST");
        pReq->masks.push_back(range);
        return 0;
    }
    case OPT_TWO_LINE:
        pReq->bTwoLine = true;
        return 0;
    case OPT_APPLY_GRA:
        pReq->bApplyGra = true;
        return 0;
    case OPT_SAVE_GRA:
        pReq->bSaveGra = true;
        return 0;
    case OPT_YES:
        pReq->bYes = true;
        return 0;
    }
    int nStatus = applyPrintOption(nOpt, szValue, pReq);
    // A status of 0 or more means the print half took the option, so only -1 goes on to the tree
    // options. An option new to s_aOptions needs a case in one of the three functions; without it
    // -1 would reach parseOptions as a non-zero status and end the run with no message.
    if (nStatus < 0)
        nStatus = applyTreeOption(nOpt, szValue, szArg != nullptr, pReq);
    return nStatus;
}

// What getopt_long could not take, in one line: the word as typed, and for an abbreviation
// the options it could stand for.
static int refuseOption(const char *szWord, int nOptopt) {
    std::string szOption = szWord ? szWord : "";
    if (nOptopt && szOption.rfind("--", 0) != 0)
        return fnBatchUsage((std::string("unknown option -") + (char)nOptopt).c_str());
    // Cuts the two dashes and any "=value": for "--tabz=4" the "=" is at 6, so 4 characters give
    // "tabz". Without "=" the count is still far beyond the word's length, and substr stops at its
    // end.
    std::string szName = szOption.substr(2, szOption.find('=') - 2);
    if (nOptopt && szOption.find('=') != std::string::npos)
        return fnBatchUsage(("--" + std::string(optionName(nOptopt)) + " takes no value").c_str());
    std::string szMatches;
    // Repeats the prefix comparison of getopt_long to list the candidates: "--ma" collects
    // "--mask, --masked, --markdown" in table order.
    for (const struct option &o : s_aOptions)
        if (o.name && !szName.empty() && std::strncmp(o.name, szName.c_str(), szName.size()) == 0)
            szMatches += (szMatches.empty() ? "--" : ", --") + std::string(o.name);
    // The separator is the test for more than one match, since no option name contains a comma.
    if (szMatches.find(',') != std::string::npos)
        return fnBatchUsage(("ambiguous option --" + szName + ": " + szMatches).c_str());
    return fnBatchUsage(("unknown option --" + szName).c_str());
}

// The options, parsed as GNU tools parse them: anywhere among the other words, "--opt=value"
// or "--opt value", "--" ending them; *pPositional gets the other words in order.
static int parseOptions(int argc, char **argv, BatchRequest *pReq,
                        std::vector<std::string> *pPositional) {
    // getopt_long reorders the words it is given and names argv[0] in its messages: it gets a
    // copy, so that the print half is handed the command line as typed.
    std::vector<char *> words(argv, argv + argc);
    // argc does not count this null. It ends the copied vector the way argv itself ends.
    words.push_back(nullptr);
    std::string szProgram = "tallyquill-cli";
    // szProgram owns the characters words[0] points to, so it has to live as long as words is in
    // use. The copy of the pointers is shallow: the other words are still the caller's strings.
    words[0] = szProgram.data();
    opterr = 0;
    // For glibc, 0 instead of 1 means a full restart of the scan, which clears what an earlier
    // call left behind. opterr = 0 silences the library's own messages, as refuseOption words them
    // here.
    optind = 0;
    int nOpt;
    // The leading ":" makes a missing value come back as ':' instead of '?', which would otherwise
    // be indistinguishable from an unknown option.
    while ((nOpt = getopt_long(argc, words.data(), ":h0", s_aOptions, nullptr)) != -1) {
        if (nOpt == '?')
            return refuseOption(words[optind - 1], optopt);
        if (nOpt == ':') {
            // A value missing at the end is told as a bad value is.
            if (int nStatus = applyOption(optopt, "", pReq))
                return nStatus;
            return fnBatchUsage(
                ("--" + std::string(optionName(optopt)) + " takes a value").c_str());
        }
        if (nOpt == OPT_VERSION && optind < argc && words[optind][0] != '-' &&
            std::strcmp(words[optind - 1], "--version") == 0)
            // The shading's option was once spelt --version; that name now answers the version.
            return fnBatchUsage("--version no longer takes a value: the shading is --shading 1|2");
        if (nOpt == OPT_HELP || nOpt == OPT_VERSION) {
            // The answer ends the process in the middle of the scan. Options before it have been
            // checked, so a bad one there is refused first; words after it are not looked at, and
            // no command is required.
            fnAnswerInfoOption(nOpt == OPT_HELP ? "--help" : "--version", "tallyquill-cli",
                               s_szUsage);
            std::exit(fnInfoStatus());
        }
        // optarg is null for an option without a value, and applyOption passes that difference on
        // to applyTreeOption.
        if (int nStatus = applyOption(nOpt, optarg, pReq))
            return nStatus;
    }
    // By now getopt_long has moved the options ahead of the other words, so those from optind up
    // to argc are the command and its paths in the order typed. The closing null is left out.
    pPositional->assign(words.begin() + optind, words.begin() + argc);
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
    // These options speak of the lines or pages of one file, so with several files it would not be
    // clear which one is meant.
    if (bSeveral && (req.bPageRange || !req.masks.empty() || req.bSaveGra))
        return fnBatchUsage("--pages, --mask and --save-gra take one FILE");
    // The comparison is with the exact word "-", which is why "./-" gets through as a file of that
    // name.
    if (std::find(req.tree.paths.begin(), req.tree.paths.end(), "-") != req.tree.paths.end())
        return fnBatchUsage("print and print-report read files: name the file (./- for one "
                            "named -)");
    return 0;
}

// The inputs and outputs of a tree run that need one, or that cannot go together.
static int checkTreeOptions(const BatchRequest &req) {
    const TreeOptions &tree = req.tree;
    bool bTree = fnIsTreeRun(req);
    if (tree.bFunctions && tree.format != TF_JSON)
        return fnBatchUsage("--functions goes with --json");
    // Needs fnIsTreeRun because a single path may be a folder, which only the disk can tell.
    // --apply-gra is not refused: a tree run receives it through tree.bApplyGra.
    if (bTree && (!req.masks.empty() || req.bSaveGra))
        return fnBatchUsage("--mask and --save-gra take one file");
    if (req.szCommand == "diff") {
        if (!tree.szFilesFrom.empty() || tree.bSummary || tree.nByFolder >= 0 || tree.bUnique ||
            tree.nSort != TS_PATH || tree.format == TF_MARKDOWN)
            return fnBatchUsage("diff writes a table, --csv or --json; --files-from, --summary, "
                                "--by-folder, --sort, --unique and --markdown go with report");
        // Both sides of a diff are folders or revisions, so "-" is refused as a path here, before
        // the standard input checks of the other commands.
        if (!req.masks.empty() || req.bSaveGra || req.bApplyGra ||
            std::count(tree.paths.begin(), tree.paths.end(), std::string("-")))
            return fnBatchUsage("diff compares versions as they are: no masks, .GRA files or "
                                "standard input");
        return 0;
    }
    if (req.szCommand != "report" &&
        (!tree.szFilesFrom.empty() || tree.bSummary || tree.nByFolder >= 0 || tree.bUnique ||
         tree.nSort != TS_PATH || tree.format != TF_TABLE))
        return fnBatchUsage("--files-from, --summary, --by-folder, --sort, --unique, --json, "
                            "--csv and --markdown go with report");
    // -0 only says how the entries of the list end, so it has no meaning without a list.
    if (tree.bNulList && tree.szFilesFrom.empty())
        return fnBatchUsage("-0 goes with --files-from");
    if (tree.bSummary && tree.nByFolder >= 0)
        return fnBatchUsage("--summary and --by-folder: totals per language or per folder, "
                            "not both");
    // Counts the "-" among the paths and adds one if the list itself comes from standard input:
    // "report - -" and "report --files-from - -" both give 2. A second reader would find the input
    // already used up.
    size_t nStdin = std::count(tree.paths.begin(), tree.paths.end(), std::string("-"));
    if (nStdin + (tree.szFilesFrom == "-" ? 1 : 0) > 1)
        return fnBatchUsage("standard input (-) can be read once");
    if (nStdin && (req.bApplyGra || req.bSaveGra))
        return fnBatchUsage("--apply-gra and --save-gra need a file: standard input has no "
                            ".GRA file");
    return 0;
}

// The options are applied before the command is known, because they may stand before it, and the
// paths have to be in place before the two check functions run, since these read tree.paths. pReq
// is expected to come with its defaults, against which the checks recognise an option not given.
int fnParseBatchArguments(int argc, char **argv, BatchRequest *pReq) {
    std::vector<std::string> positional;
    if (int nStatus = parseOptions(argc, argv, pReq, &positional))
        return nStatus;
    if (positional.empty())
        return fnBatchUsage(nullptr);
    pReq->szCommand = positional[0];
    if (pReq->szCommand != "report" && pReq->szCommand != "functions" &&
        pReq->szCommand != "lines" && pReq->szCommand != "diff" && !fnIsPrintCommand(*pReq))
        return fnBatchUsage(("unknown command " + pReq->szCommand).c_str());
    if (pReq->szCommand == "diff" && positional.size() != 3)
        return fnBatchUsage("diff takes two versions: two folders, or two revisions of the git "
                            "repository here");
    // positional[0] is the command, so a size above 2 means at least two paths.
    bool bSeveral = positional.size() > 2;
    // With --files-from a report needs no path on the command line; for the other commands a FILE
    // stays required.
    bool bListed = !pReq->tree.szFilesFrom.empty() && pReq->szCommand == "report";
    if (positional.size() < 2 && !bListed)
        return fnBatchUsage((pReq->szCommand + " takes a FILE").c_str());
    if (bSeveral && pReq->szCommand != "report" && pReq->szCommand != "print" &&
        pReq->szCommand != "diff")
        return fnBatchUsage((pReq->szCommand + " takes one FILE").c_str());
    // szFile is the first path and is left empty for a report that has only a list. The one-file
    // steps use szFile, a tree run tree.paths.
    pReq->szFile = positional.size() > 1 ? positional[1] : "";
    pReq->tree.paths.assign(positional.begin() + 1, positional.end());
    for (const std::string &szPath : pReq->tree.paths) {
        if (szPath.empty())
            return fnBatchUsage("FILE is empty: name the source file to read");
    }
    if (int nStatus = checkPrintOptions(*pReq, bSeveral))
        return nStatus;
    if (int nStatus = checkTreeOptions(*pReq))
        return nStatus;
    // The tree options carry their own copies of these three, so they are copied once the parsing
    // is over; changing pReq afterwards would not reach them.
    pReq->tree.nLanguage = pReq->nLanguage;
    pReq->tree.bApplyGra = pReq->bApplyGra;
    pReq->tree.bYes = pReq->bYes;
    return EXIT_DONE;
}

// The precedence is built up by order: built-in defaults, then the stored settings, then the
// command line. The checks here need the merged values, which is why they are not part of
// fnParseBatchArguments.
int fnBatchSettings(BatchRequest *pReq, Settings *pSettings) {
    fnDefaultSettings(pSettings);
    Settings_LoadColorScheme(pSettings);
    Settings_LoadOptions(pSettings);
    if (pReq->bPageRange && !fnIsPrintCommand(*pReq) &&
        !(pReq->szCommand == "report" && pSettings->nScrLineStyle == SL_PRINTER_LINES))
        return fnBatchUsage(
            "--pages with report needs the Printer Lines mode (scrlinestylflag=141)");
    // 0 means --tabs was not given and leaves the stored value, whereas nRules below uses a
    // negative number for that.
    if (pReq->nTabs)
        pSettings->nTabs = pReq->nTabs;
    if (pReq->nRules >= 0)
        pSettings->nRules = pReq->nRules;
    // Tests the rules after --rules was applied, so "--style c++" passes if either the command
    // line or the stored settings choose the modern rules. The styles given through --ext are held
    // to the same rule.
    if (pSettings->nRules != RS_MODERN) {
        // The classic rules know the three styles; C++ and free form are the modern rules'.
        bool bModernLanguage = fnIsModernLanguage(pReq->nLanguage);
        for (const ExtStyle &ext : pReq->tree.exts)
            bModernLanguage = bModernLanguage || fnIsModernLanguage(ext.nLanguage);
        if (bModernLanguage)
            return fnBatchUsage(
                "c++ and fortran90 are styles of the modern rules (--rules modern)");
    }
    // The option can only turn the two lines on; without it the stored setting stands.
    if (pReq->bTwoLine)
        pSettings->nTwoLine = FT_TWO_LINES;
    if (pReq->nLineNum)
        pSettings->nLineNum = pReq->nLineNum;
    // Has to stay last: the tree run gets a copy, and an override made after it would be missing
    // there.
    pReq->tree.settings = *pSettings;
    return EXIT_DONE;
}

// Taking the diagnostics out of the file and telling them at once puts them on the console at the
// step that caused them, so callers do this before they return a failure.
void fnTellBatchDiagnostics(LoadedFile *pFile) {
    for (const Diagnostic &d : fnTakeDiagnostics(pFile))
        fnTellOnConsole(d.szCaption.c_str(), d.szText.c_str(), nullptr);
}

// Does not wait for a reply: the answer is fixed by --yes, and the question is printed together
// with the button it stands for, so that the output shows what was decided.
static bool askOnConsole(void *pContext, const Diagnostic &question) {
    bool bYes = ((const BatchRequest *)pContext)->bYes;
    fnTellOnConsole(question.szCaption.c_str(), question.szText.c_str(), bYes ? "OK" : "Cancel");
    return bYes;
}

GraAsk fnBatchAsk(const BatchRequest *pReq) {
    // The GraAsk holds a plain pointer to the request, which therefore has to outlive it. The cast
    // drops const only to fit the void pointer; askOnConsole puts it back and just reads.
    return GraAsk{askOnConsole, (void *)pReq};
}

// Sets both strings on success and leaves them alone on failure. The change of directory holds for
// the whole process: relative paths used after it are resolved from the file's folder. For
// standard input the caller must have filled tree.szStdinPath beforehand.
int fnEnterBatchFile(const BatchRequest &req, std::string *pszPath, std::string *pszName) {
    if (req.szFile == "-") {
        // Standard input has no folder to enter and no .GRA file. The print half, which the
        // Printer Lines mode hands a report to, is not given it.
        if (req.tree.szStdinPath.empty()) {
            std::fprintf(stderr, "tallyquill-cli: standard input is counted outside the Printer "
                                 "Lines mode only\n");
            return EXIT_FILE_FAILED;
        }
        *pszPath = req.tree.szStdinPath;
        *pszName = req.tree.szStdinName.empty() ? "-" : req.tree.szStdinName;
        return EXIT_DONE;
    }
    FilePlace place = fnFilePlace(req.szFile);
    // A place that was not resolved skips the chdir and still succeeds here, so the caller has to
    // be ready for the file itself to fail.
    if (place.bResolved && chdir(place.szDir.c_str()) != 0) {
        std::fprintf(stderr, "tallyquill-cli: cannot enter the directory of %s: %s\n",
                     fnShellQuoted(req.szFile).c_str(), std::strerror(errno));
        return EXIT_FILE_FAILED;
    }
    *pszPath = place.szPath;
    *pszName = place.szName;
    return EXIT_DONE;
}

// The order is the .GRA file, the --mask ranges, then saving, so that a saved .GRA file is written
// with both sets of masks in place.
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
        // Testing LAST is enough, as parseRange keeps FIRST at or below it. Ranges before the
        // refused one are already masked in memory, but the return comes ahead of --save-gra, so
        // nothing is written.
        if (range.lLast > fnLineCount(pFile)) {
            std::fprintf(stderr, "tallyquill-cli: --mask %ld-%ld: the file has %ld lines\n",
                         (long)range.lFirst, (long)range.lLast, (long)fnLineCount(pFile));
            return EXIT_USAGE;
        }
        // The command line counts lines from 1 and fnMaskLines from 0, both ends included: "--mask
        // 3-5" masks indexes 2 to 4.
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

// Writes a category letter, the line's info word as four hex digits and the text. A line of
// category 0 with info 0x0012 starts with "B 0012 ". With a 16-bit WORD the prefix takes 7
// characters and a zero byte, well within the 16.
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

// The last branch takes any command other than report and functions, so the print commands and
// diff must not be sent here. nLinesPerPage matters to the report alone.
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
        // The lines command builds the functions model too, before formatLines reads the info
        // words, and its diagnostics are told ahead of the listing.
        fnShowFunctionsModel(pFile, settings);
        fnTellBatchDiagnostics(pFile);
        formatLines(pFile, &szOut);
    }
    // The text is gathered first and written in one call, so one comparison finds a short write.
    // The flush is part of the check: a full disk or closed pipe may show only when the buffered
    // bytes leave the process.
    if (std::fwrite(szOut.data(), 1, szOut.size(), stdout) != szOut.size() ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "tallyquill-cli: cannot write the output: %s\n", std::strerror(errno));
        return EXIT_FILE_FAILED;
    }
    return EXIT_DONE;
}

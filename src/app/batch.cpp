#include "app/batch.h"

#include "app/batchrequest.h"
#include "batch/diff.h"
#include "batch/inputs.h"
#include "batch/names.h"
#include "batch/tree.h"
#include "model/commands.h"
#include "model/streamcount.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

// In the Printer Lines mode the lines counted are the printer lines, as on the desktop, and
// making them measures the printer.
static bool needsPrinter(const BatchRequest &req, const Settings &settings) {
    return fnIsPrintCommand(req) || (settings.nScrLineStyle == SL_PRINTER_LINES &&
                                     !fnIsTreeRun(req) && req.szCommand != "diff");
}

// Printing needs the window system and counting does not: tallyquill-cli counts without loading
// it and hands the print commands to tallyquill-cli-print, which runs the same sequences.
static int runPrintBinary(char **argv) {
    char szSelf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", szSelf, sizeof szSelf - 1);
    std::string szPrint = "tallyquill-cli-print";
    if (n > 0) {
        szSelf[n] = '\0';
        std::string szDir(szSelf);
        szPrint = szDir.substr(0, szDir.rfind('/') + 1) + szPrint;
    }
    std::fflush(stdout);
    execv(szPrint.c_str(), argv);
    std::fprintf(stderr, "tallyquill-cli: cannot run %s: %s\n", szPrint.c_str(),
                 std::strerror(errno));
    return EXIT_FILE_FAILED;
}

// Standard input and the list of paths, read before any counting starts; 0, or 1 after saying
// why not.
static int readInputs(TreeOptions *pTree) {
    std::string szError;
    if (!pTree->szFilesFrom.empty() &&
        !fnReadPathList(pTree->szFilesFrom, pTree->bNulList, &pTree->listed, &szError)) {
        std::fprintf(stderr, "tallyquill-cli: %s\n", fnTerminalText(szError).c_str());
        return EXIT_FILE_FAILED;
    }
    if (std::find(pTree->paths.begin(), pTree->paths.end(), "-") != pTree->paths.end() &&
        !fnKeepStandardInput(&pTree->szStdinPath, &szError)) {
        std::fprintf(stderr, "tallyquill-cli: %s\n", fnTerminalText(szError).c_str());
        return EXIT_FILE_FAILED;
    }
    return 0;
}

static int writeReport(const ReportText &report) {
    for (WORD n = 0; n < report.nLineCount; n++)
        std::fprintf(stdout, "%s\n", report.szLines[n]);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "tallyquill-cli: cannot write the output: %s\n", std::strerror(errno));
        return EXIT_FILE_FAILED;
    }
    return EXIT_DONE;
}

// One file loaded and counted as the report command counts it.
static int countOneFile(const BatchRequest &req, const Settings &settings) {
    LoadedFile file;
    if (!fnCreateLineStore(&file) || !fnCreateFunctionsList(&file)) {
        std::fprintf(stderr, "Tallyquill: Insufficient memory\n");
        return EXIT_FILE_FAILED;
    }
    fnAllocWorkBuffers(&file);
    fnTellBatchDiagnostics(&file);
    // Counting by the modern rules takes a line of any length, as tree runs do.
    file.bAnyLineLength = settings.nRules == RS_MODERN;
    std::string szPath, szName;
    int nStatus = fnEnterBatchFile(req, &szPath, &szName);
    if (nStatus != EXIT_DONE)
        return nStatus;
    // A report of the file's lines alone needs their counts, not the lines.
    if (req.szCommand == "report" && !req.bApplyGra && !req.bSaveGra && req.masks.empty()) {
        fnSetFileLanguage(&file, req.nLanguage ? req.nLanguage
                                               : fnNameLanguage(szName.c_str(), settings.nRules));
        if (fnCanStreamCount(settings, file.nFileStyle)) {
            LineCounts counts;
            int nCounted = fnStreamCount(&file, settings, szPath.c_str(), &counts);
            if (nCounted >= 0) {
                fnTellBatchDiagnostics(&file);
                if (!nCounted)
                    return EXIT_FILE_FAILED;
                fnBuildReportOfCounts(&file, settings, szName.c_str(), counts);
                fnTellBatchDiagnostics(&file);
                return writeReport(file.reportText);
            }
        }
    }
    // Counting file lines classifies right away.
    int nLoaded = fnReadFileToCount(&file, settings, szPath.c_str(), szName.c_str());
    fnTellBatchDiagnostics(&file);
    if (!nLoaded)
        return EXIT_FILE_FAILED;
    if (req.nLanguage)
        fnSetFileLanguage(&file, req.nLanguage);
    nStatus = fnApplyBatchMasks(&file, settings, req, szName.c_str());
    if (nStatus != EXIT_DONE)
        return nStatus;
    return fnWriteBatchOutput(&file, settings, req, szName.c_str(), 0);
}

int fnRunBatch(int argc, char **argv) {
    BatchRequest req;
    int nStatus = fnParseBatchArguments(argc, argv, &req);
    if (nStatus != EXIT_DONE)
        return nStatus;
    Settings settings;
    nStatus = fnBatchSettings(&req, &settings);
    if (nStatus != EXIT_DONE)
        return nStatus;
    if (needsPrinter(req, settings))
        return runPrintBinary(argv);
    if (int nStatus = readInputs(&req.tree))
        return nStatus;
    if (req.szCommand == "diff")
        return fnRunDiff(req.tree, req.tree.paths[0], req.tree.paths[1]);
    if (fnIsTreeRun(req))
        return fnRunTree(req.tree);
    return countOneFile(req, settings);
}

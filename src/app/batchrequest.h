// What the batch commands share: the command line made into a request, the settings it runs
// with, and the steps both programs take on one file, so that tallyquill-cli and its print
// half count and mask by the same sequence.
#pragma once

#include "batch/options.h"
#include "masks/gra.h"
#include "model/loadedfile.h"

#include <string>
#include <vector>

#define EXIT_DONE 0
#define EXIT_FILE_FAILED 1
#define EXIT_USAGE 2

struct MaskRange {
    LONG lFirst; // 1-based, as typed
    LONG lLast;
};

struct BatchRequest {
    std::string szCommand;        // report, functions or lines
    std::string szFile;           // as given
    TreeOptions tree;             // the paths and the options of a tree run
    short nLanguage = 0;          // the language (FL_*) to count as; 0 for the one the name gives
    short nRules = -1;            // RS_CLASSIC or RS_MODERN; -1 for the settings' rules
    short nTabs = 0;              // spaces per tab; 0 for the settings' value
    bool bTwoLine = false;        // Function Top Two Lines
    std::vector<MaskRange> masks; // in the order given
    bool bApplyGra = false;
    bool bSaveGra = false;
    bool bYes = false; // questions answered OK
    std::string szTo;  // print, print-report: the PDF file ("-" standard output)
    bool bMasked = false;
    bool bPageRange = false; // a --pages range; all pages without one
    MaskRange pages = {1, 1};
    short nGdiVersion = 0; // 0 for the settings' value
    std::string szPaper;   // by libpaper's name; empty for the system's
    int nDpi = 300;
    // Print options. Without --printer and --to the job goes to the default printer.
    std::string szPrinter;    // the CUPS queue
    short nCopies = 0;        // 0 for the printer's own
    short nSides = 0;         // SIDES_*; 0 for the printer's own
    bool bTwoUp = false;      // two pages on a landscape sheet
    bool bHeaderDate = false; // the file's modification time beside its name
    short nLineNum = 0;       // LN_ON or LN_OFF; 0 for the settings' value
};

#define SIDES_ONE 1
#define SIDES_LONG 2  // both sides, turned on the long edge
#define SIDES_SHORT 3 // both sides, turned on the short edge

// The usage text after "tallyquill-cli: szProblem" (none when NULL), on standard error;
// EXIT_USAGE.
int fnBatchUsage(const char *szProblem);
// Returns EXIT_DONE when the arguments make a request; --help and --version answer and exit.
int fnParseBatchArguments(int argc, char **argv, BatchRequest *pReq);
bool fnIsPrintCommand(const BatchRequest &req);
// A report on several paths, a folder or in JSON or CSV counts as a tree; one file named alone
// gives its fifteen report lines.
bool fnIsTreeRun(const BatchRequest &req);

// The options a start-up reads, from TLYQUILL.INI in the Tallyquill home, with the request's
// own on top; EXIT_DONE, or EXIT_USAGE when the request does not fit them.
int fnBatchSettings(BatchRequest *pReq, Settings *pSettings);

// Every diagnostic of the file so far on standard error, as "caption: text", in order.
void fnTellBatchDiagnostics(LoadedFile *pFile);
// The questions of the .GRA commands, answered as --yes says and told on standard error.
GraAsk fnBatchAsk(const BatchRequest *pReq);

// The file's directory becomes the current one, as file selection makes it, so that its .GRA
// file lies beside it; *pszPath and *pszName are its full path and bare name. EXIT_DONE, or
// EXIT_FILE_FAILED after saying why.
int fnEnterBatchFile(const BatchRequest &req, std::string *pszPath, std::string *pszName);
// --apply-gra, --mask and --save-gra in that order; EXIT_DONE, or why not.
int fnApplyBatchMasks(LoadedFile *pFile, const Settings &settings, const BatchRequest &req,
                      const char *szName);
// report, functions or lines of the loaded file on standard output; the report's pages are
// those of nLinesPerPage printer lines.
int fnWriteBatchOutput(LoadedFile *pFile, const Settings &settings, const BatchRequest &req,
                       const char *szName, WORD nLinesPerPage);

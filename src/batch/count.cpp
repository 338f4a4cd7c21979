/*
 * Counts one source file at a time through the model's global state and gathers the message boxes
 * raised on the way as text for the result. fnStartCounting runs once beforehand: it installs the
 * message sink, remembers the starting directory and creates the model's lists. fnCountFile then
 * loads the file, settles its style, applies a .GRA file if asked, and counts the whole and
 * optionally its functions. Captured messages become the error on failure and notes on success.
 */
#include "batch/count.h"

#include "masks/gra.h"
#include "model/appwindows.h"
#include "model/commands.h"
#include "model/functions.h"
#include "model/linestore.h"
#include "model/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// The messages of the file being counted, caught instead of going to standard error.
static std::vector<std::string> s_messages;
static int s_fdStartDir = -1; // the directory the run started in

static void catchMessage(const char *, const char *szText, const char *szAnswer) {
    std::string szMessage = szText;
    if (szAnswer)
        szMessage += std::string(" [answered ") + szAnswer + "]";
    s_messages.push_back(szMessage);
}

bool fnStartCounting() {
    PlatformSetConsoleSink(catchMessage);
    s_fdStartDir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!fnCreateLineStore() || !fnCreateFunctionsList())
        return false;
    fnAllocWorkBuffers(nullptr);
    return true;
}

// When the path cannot be resolved, the directory stays as it was and the result is still true,
// with szFile itself as the path.
bool fnEnterFileDirectory(const std::string &szFile, std::string *pszPath, std::string *pszName) {
    char *szReal = realpath(szFile.c_str(), nullptr);
    std::string szPath = szReal ? szReal : szFile;
    std::free(szReal);
    size_t nSlash = szPath.rfind('/');
    *pszName = nSlash == std::string::npos ? szPath : szPath.substr(nSlash + 1);
    if (nSlash != std::string::npos) {
        // For "/a.c" the slash is at 0 and the part before it is empty, so the root is named
        // outright.
        std::string szDir = nSlash == 0 ? "/" : szPath.substr(0, nSlash);
        if (szReal && chdir(szDir.c_str()) != 0)
            return false;
    }
    *pszPath = szPath;
    return true;
}

static void countFunctions(short nStyle, FileResult *pResult) {
    const FunctionsList &list = g_functionsList;
    // Each function takes 3 rows, plus nTwoLine. With nTwoLine 1, function 2 starts at row 8, its
    // second heading line is row 9 and its limits are in row 10.
    LONG lRows = 3 + list.nTwoLine;
    for (LONG k = 0; k < list.nFunctionCount; k++) {
        LONG lTitle = k * lRows;
        FunctionCount fn{list.array_fctn[lTitle], 0, 0, {}};
        if (list.nTwoLine)
            fn.szHeading = fn.szHeading + "\n" + list.array_fctn[lTitle + 1];
        LONG lFirst, lLast;
        // A function whose limits cannot be had is left out, so the result may hold fewer than
        // nFunctionCount.
        if (!fnLineLimitsOfRow(list.array_fctn[lTitle + 1 + list.nTwoLine], &lFirst, &lLast))
            continue;
        fnCountLines(lFirst, lLast, nStyle, &fn.counts);
        // The model counts lines from 0, the result from 1.
        fn.lFirst = lFirst + 1;
        fn.lLast = lLast + 1;
        pResult->functions.push_back(std::move(fn));
    }
}

static std::string joined(const std::vector<std::string> &messages) {
    std::string sz;
    for (const std::string &szMessage : messages)
        sz += (sz.empty() ? "" : "; ") + szMessage;
    return sz;
}

// The same sequence as the report of one file: load, style, .GRA file, classification, count.
static bool countLoaded(const CountJob &job, const CountSettings &settings, FileResult *pResult) {
    std::string szPath = job.szPath, szName = job.szPath;
    size_t nSlash = szName.rfind('/');
    if (nSlash != std::string::npos)
        szName.erase(0, nSlash + 1);
    // The full path replaces the relative one, which would no longer resolve after the directory
    // change.
    if (settings.bApplyGra && !fnEnterFileDirectory(job.szPath, &szPath, &szName)) {
        s_messages.push_back("Cannot enter the file's directory");
        return false;
    }
    // Classified right below: the load's blank-only run would only be undone.
    if (!fnReadFileToCount(fnMainWindow(), szPath.c_str(), szName.c_str()))
        return false;
    if (job.nStyle)
        g_settings.nFileStyle = job.nStyle;
    if (settings.bApplyGra && fnGraExists(fnMainWindow(), szName.c_str()) &&
        fnApplyGraCommand(fnMainWindow(), szName.c_str()) != 0)
        return false;
    fnShowFunctionsModel();
    pResult->nStyle = g_settings.nFileStyle;
    fnCountLines(0, fnLineCount() - 1, g_settings.nFileStyle, &pResult->counts);
    if (settings.bFunctions)
        countFunctions(g_settings.nFileStyle, pResult);
    return true;
}

void fnCountFile(const CountJob &job, const CountSettings &settings, FileResult *pResult) {
    s_messages.clear();
    pResult->szPath = job.szPath;
    if (!countLoaded(job, settings, pResult)) {
        // The loader's message does not say why the file could not be opened; the reason is
        // asked once more, so that the user can tell a missing file from a forbidden one.
        if (s_messages.size() == 1 && s_messages[0] == "Not reading file") {
            // O_NONBLOCK keeps the open from waiting on a pipe that has no writer.
            int fd = open(job.szPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0)
                s_messages[0] += std::string(": ") + std::strerror(errno);
            else
                close(fd);
        }
        pResult->szError = s_messages.empty() ? "Not counted" : joined(s_messages);
        // A failure may come after a partial count, so no figures are left beside the error.
        pResult->counts = LineCounts{};
        pResult->functions.clear();
    } else {
        pResult->notes = s_messages;
    }
    // Done after failures too, since the directory may already have changed and the next job's
    // path is relative to the start.
    if (settings.bApplyGra && s_fdStartDir >= 0 && fchdir(s_fdStartDir) != 0)
        pResult->notes.push_back("Cannot return to the starting directory");
}

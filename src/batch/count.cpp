#include "batch/count.h"

#include "masks/gra.h"
#include "model/classify.h"
#include "model/commands.h"
#include "model/functions.h"
#include "model/streamcount.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool fnStartCounter(Counter *pCounter, const CountSettings *pSettings) {
    pCounter->pSettings = pSettings;
    LoadedFile *pFile = &pCounter->file;
    // The modern rules count a line of any length; the classic ones keep the desktop's limit.
    pFile->bAnyLineLength = pSettings->settings.nRules == RS_MODERN;
    return fnCreateLineStore(pFile) && fnCreateFunctionsList(pFile) && fnAllocWorkBuffers(pFile);
}

FilePlace fnFilePlace(const std::string &szFile) {
    size_t nSlash = szFile.rfind('/');
    std::string szFolder = nSlash == std::string::npos ? "."
                           : nSlash == 0               ? "/"
                                                       : szFile.substr(0, nSlash);
    FilePlace place;
    place.szName = nSlash == std::string::npos ? szFile : szFile.substr(nSlash + 1);
    // A file that cannot be reached is told of by the name given, as the load finds it.
    struct stat st;
    char *szReal = stat(szFile.c_str(), &st) == 0 ? realpath(szFolder.c_str(), nullptr) : nullptr;
    place.bResolved = szReal != nullptr;
    place.szDir = szReal ? szReal : szFolder;
    std::free(szReal);
    place.szPath = !place.bResolved     ? szFile
                   : place.szDir == "/" ? "/" + place.szName
                                        : place.szDir + "/" + place.szName;
    return place;
}

std::string fnDiagnosticText(const Diagnostic &d) {
    // The loader's message does not say why the file could not be opened; the reason is told
    // too, so that the user can tell a missing file from a forbidden one.
    if (d.nCode == DG_CANNOT_READ && d.nErrno)
        return d.szText + ": " + std::strerror(d.nErrno);
    return d.szText;
}

// The modern rules' loader refuses what is not text itself; a walk by the classic rules asks
// first, by git's test, so that archives and other binary files named like sources are passed
// by, as they would be by the modern rules, rather than counted as lines of noise.
static bool fnLooksBinary(const std::string &szPath) {
    int fd = open(szPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    char aStart[8000];
    ssize_t n = read(fd, aStart, sizeof aStart);
    close(fd);
    return n > 0 && std::memchr(aStart, '\0', (size_t)n) != nullptr;
}

namespace {

struct Answers {
    bool bYes;
    std::vector<std::string> *pMessages;
};

bool answer(void *pContext, const Diagnostic &question) {
    Answers *pAnswers = (Answers *)pContext;
    pAnswers->pMessages->push_back(question.szText + " [answered " +
                                   (pAnswers->bYes ? "OK" : "Cancel") + "]");
    return pAnswers->bYes;
}

void countFunctions(const LoadedFile *pFile, short nStyle, FileResult *pResult) {
    const FunctionsList &list = pFile->functionsList;
    LONG lRows = 3 + list.nTwoLine;
    for (LONG k = 0; k < list.nFunctionCount; k++) {
        LONG lTitle = k * lRows;
        FunctionCount fn{list.array_fctn[lTitle], 0, 0, {}};
        if (list.nTwoLine)
            fn.szHeading = fn.szHeading + "\n" + list.array_fctn[lTitle + 1];
        LONG lFirst, lLast;
        if (!fnLineLimitsOfRow(pFile, list.array_fctn[lTitle + 1 + list.nTwoLine], &lFirst, &lLast))
            continue;
        fnCountLines(pFile, lFirst, lLast, nStyle, &fn.counts);
        fn.lFirst = lFirst + 1;
        fn.lLast = lLast + 1;
        pResult->functions.push_back(std::move(fn));
    }
}

// The diagnostics so far into the messages, in order.
void takeMessages(LoadedFile *pFile, std::vector<std::string> *pMessages) {
    for (const Diagnostic &d : fnTakeDiagnostics(pFile))
        pMessages->push_back(fnDiagnosticText(d));
}

std::string joined(const std::vector<std::string> &messages) {
    std::string sz;
    for (const std::string &szMessage : messages)
        sz += (sz.empty() ? "" : "; ") + szMessage;
    return sz;
}

// A walk passes by what is not text, as it passes by files of other names.
bool passedBy(LoadedFile *pFile, const CountJob &job, FileResult *pResult) {
    if (job.bNamed || pFile->diagnostics.empty() || pFile->diagnostics.back().nCode != DG_NOT_TEXT)
        return false;
    fnTakeDiagnostics(pFile);
    pResult->bSkipped = true;
    return true;
}

// The same sequence as the report of one file: load, style, .GRA file, classification, count.
bool countLoaded(Counter *pCounter, const CountJob &job, FileResult *pResult,
                 std::vector<std::string> *pMessages) {
    LoadedFile *pFile = &pCounter->file;
    const CountSettings &cs = *pCounter->pSettings;
    std::string szPath = job.szLoadPath.empty() ? job.szPath : job.szLoadPath;
    std::string szName = job.szPath, szDir = ".";
    size_t nSlash = szName.rfind('/');
    if (nSlash != std::string::npos)
        szName.erase(0, nSlash + 1);
    bool bPassBinary = !job.bNamed && cs.settings.nRules != RS_MODERN;
    if (cs.bApplyGra && job.szLoadPath.empty()) {
        FilePlace place = fnFilePlace(job.szPath);
        szPath = place.szPath;
        szName = place.szName;
        szDir = place.szDir;
    }
    // Without functions or a .GRA file the counts are all there is to know: the lines are
    // counted as they are read, without storing them.
    if (!cs.bFunctions && !cs.bKeepLines &&
        !(cs.bApplyGra && fnGraExists(szName.c_str(), szDir.c_str()))) {
        fnSetFileLanguage(pFile, job.nLanguage ? job.nLanguage
                                               : fnNameLanguage(szName.c_str(), cs.settings.nRules));
        if (fnCanStreamCount(cs.settings, pFile->nFileStyle)) {
            int nCounted =
                fnStreamCount(pFile, cs.settings, szPath.c_str(), &pResult->counts, bPassBinary);
            if (nCounted == 2) {
                pResult->bSkipped = true;
                return false;
            }
            if (nCounted >= 0) {
                if (!nCounted && passedBy(pFile, job, pResult))
                    return false;
                takeMessages(pFile, pMessages);
                pResult->nLanguage = fnFileLanguage(pFile);
                return nCounted == 1;
            }
        }
    }
    if (bPassBinary && fnLooksBinary(szPath)) {
        pResult->bSkipped = true;
        return false;
    }
    // Classified right below: the load's blank-only run would only be undone.
    int nLoaded = fnReadFileToCount(pFile, cs.settings, szPath.c_str(), szName.c_str());
    if (!nLoaded && passedBy(pFile, job, pResult))
        return false;
    takeMessages(pFile, pMessages);
    if (!nLoaded)
        return false;
    if (job.nLanguage)
        fnSetFileLanguage(pFile, job.nLanguage);
    if (cs.bApplyGra && fnGraExists(szName.c_str(), szDir.c_str())) {
        Answers answers = {cs.bYes, pMessages};
        int nFailed =
            fnApplyGraCommand(pFile, szName.c_str(), GraAsk{answer, &answers}, szDir.c_str());
        takeMessages(pFile, pMessages);
        if (nFailed)
            return false;
    }
    // Without --functions the list is not built, as the report of one file does not build it:
    // the words, and so the counts, are the same.
    if (cs.bFunctions)
        fnShowFunctionsModel(pFile, cs.settings);
    else
        fnClassifyToCount(pFile, pFile->nFileStyle, cs.settings.nRules);
    takeMessages(pFile, pMessages);
    pResult->nLanguage = fnFileLanguage(pFile);
    fnCountLines(pFile, 0, fnLineCount(pFile) - 1, pFile->nFileStyle, &pResult->counts);
    if (cs.bFunctions)
        countFunctions(pFile, pFile->nFileStyle, pResult);
    return true;
}

} // namespace

// FNV-1a of the bytes: equal files are told by it and their size, then compared byte for byte.
static void hashFile(const std::string &szPath, FileResult *pResult) {
    int fd = open(szPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    unsigned long long nHash = 1469598103934665603ULL;
    long long llSize = 0;
    char aBuffer[1 << 16];
    ssize_t n;
    while ((n = read(fd, aBuffer, sizeof aBuffer)) > 0) {
        for (ssize_t k = 0; k < n; k++)
            nHash = (nHash ^ (unsigned char)aBuffer[k]) * 1099511628211ULL;
        llSize += n;
    }
    close(fd);
    if (n == 0) {
        pResult->nHash = nHash;
        pResult->llSize = llSize;
    }
}

bool fnSameBytes(const std::string &szPathA, const std::string &szPathB) {
    int fdA = open(szPathA.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    int fdB = open(szPathB.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    bool bSame = fdA >= 0 && fdB >= 0;
    char aA[1 << 15], aB[1 << 15];
    while (bSame) {
        ssize_t nA = read(fdA, aA, sizeof aA);
        ssize_t nB = nA > 0 ? read(fdB, aB, (size_t)nA) : read(fdB, aB, 1);
        bSame = nA >= 0 && nA == nB && std::memcmp(aA, aB, (size_t)nA) == 0;
        if (nA <= 0)
            break;
    }
    if (fdA >= 0)
        close(fdA);
    if (fdB >= 0)
        close(fdB);
    return bSame;
}

void fnCountFile(Counter *pCounter, const CountJob &job, FileResult *pResult) {
    std::vector<std::string> messages;
    pResult->szPath = job.szPath;
    if (!countLoaded(pCounter, job, pResult, &messages)) {
        pResult->szError = messages.empty() ? "Not counted" : joined(messages);
        pResult->counts = LineCounts{};
        pResult->functions.clear();
    } else {
        pResult->notes = std::move(messages);
        // Standard input is read once: it is never the same file as another.
        if (pCounter->pSettings->bUnique && job.szLoadPath.empty())
            hashFile(job.szPath, pResult);
    }
}

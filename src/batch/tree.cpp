#include "batch/tree.h"

#include "batch/names.h"
#include "batch/output.h"
#include "batch/walk.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <sched.h>
#include <unistd.h>

int fnProcessorCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? (int)n : 1;
}

namespace {

// The progress line on standard error, when that is a terminal: rewritten in place at most ten
// times a second and wiped before any message and at the end.
class Progress {
  public:
    Progress() : m_bShown(isatty(STDERR_FILENO) == 1) {}
    void update(long lFiles, long lFailures) {
        if (!m_bShown)
            return;
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long long llNow = (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
        if (m_llLast && llNow - m_llLast < 100)
            return;
        m_llLast = llNow;
        std::fprintf(stderr, "\r\033[K%ld files counted, %ld failed", lFiles, lFailures);
        m_bDrawn = true;
    }
    void wipe() {
        if (m_bDrawn)
            std::fputs("\r\033[K", stderr);
        m_bDrawn = false;
    }

  private:
    bool m_bShown;
    bool m_bDrawn = false;
    long long m_llLast = 0;
};

struct TreeRun {
    const TreeOptions &opts;
    TreeOutput &out;
    Progress progress;
    TreeTotals totals;
    int nWriteError = 0; // errno of the first failed write of the output
    // With --unique, the first file of each size and hash, by path order.
    std::multimap<std::pair<long long, unsigned long long>, std::string> firstOfBytes;
};

// With --unique: the file counted before with the same bytes, into r.szDuplicateOf.
void findDuplicate(TreeRun *pRun, FileResult *pResult) {
    if (!pRun->opts.bUnique || pResult->llSize < 0 || !pResult->szError.empty())
        return;
    auto key = std::make_pair(pResult->llSize, pResult->nHash);
    auto range = pRun->firstOfBytes.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        if (fnSameBytes(it->second, pResult->szPath)) {
            pResult->szDuplicateOf = it->second;
            return;
        }
    pRun->firstOfBytes.emplace(key, pResult->szPath);
}

void tellMessages(TreeRun *pRun, const FileResult &r) {
    if (r.szError.empty() && r.notes.empty())
        return;
    pRun->progress.wipe();
    std::string szName = fnShellQuoted(r.szPath);
    if (!r.szError.empty())
        std::fprintf(stderr, "tallyquill-cli: %s: %s\n", szName.c_str(),
                     fnTerminalText(r.szError).c_str());
    for (const std::string &szNote : r.notes)
        std::fprintf(stderr, "tallyquill-cli: %s: %s\n", szName.c_str(),
                     fnTerminalText(szNote).c_str());
}

// Writes the result whose turn has come; false once the output cannot be written.
bool writeResult(TreeRun *pRun, FileResult &r) {
    if (r.bSkipped) {
        pRun->totals.lSkipped++;
        return true;
    }
    tellMessages(pRun, r);
    findDuplicate(pRun, &r);
    pRun->totals.add(r);
    pRun->out.file(r);
    if (std::ferror(stdout) && !pRun->nWriteError)
        pRun->nWriteError = errno ? errno : EIO;
    pRun->progress.update(pRun->totals.all.lFiles, pRun->totals.lFailures);
    return !pRun->nWriteError;
}

} // namespace

int fnRunTree(const TreeOptions &opts) {
    int nJobs = opts.nJobs > 0 ? opts.nJobs : fnProcessorCount();
    TreeWalk walk(opts, nJobs,
                  CountSettings{opts.settings, opts.bApplyGra, opts.bFunctions, opts.bYes,
                                opts.bUnique});
    std::string szError;
    if (!walk.start(&szError)) {
        std::fprintf(stderr, "tallyquill-cli: %s\n", fnTerminalText(szError).c_str());
        return 1;
    }
    static char s_aOutBuffer[1 << 16];
    std::setvbuf(stdout, s_aOutBuffer, _IOFBF, sizeof s_aOutBuffer);
    std::unique_ptr<TreeOutput> pOut = fnMakeTreeOutput(opts, stdout);
    TreeRun run{opts, *pOut, {}, {}, 0, {}};
    pOut->begin();
    walk.run([&run](FileResult &r) { return writeResult(&run, r); });
    if (!run.nWriteError) {
        pOut->end(run.totals);
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            run.nWriteError = errno ? errno : EIO;
    }
    run.progress.wipe();
    if (run.totals.lDuplicates)
        std::fprintf(stderr, "tallyquill-cli: %ld file%s counted once: the same bytes as another\n",
                     run.totals.lDuplicates, run.totals.lDuplicates == 1 ? "" : "s");
    if (run.totals.lSkipped)
        std::fprintf(stderr, "tallyquill-cli: %ld file%s passed by: not text\n",
                     run.totals.lSkipped, run.totals.lSkipped == 1 ? "" : "s");
    // A reader that stopped reading (head, a pager that quit) ends the run without a word, as
    // it ends other commands.
    if (run.nWriteError == EPIPE)
        return 1;
    if (run.nWriteError) {
        std::fprintf(stderr, "tallyquill-cli: cannot write the output: %s\n",
                     std::strerror(run.nWriteError));
        return 1;
    }
    return run.totals.lFailures ? 1 : 0;
}

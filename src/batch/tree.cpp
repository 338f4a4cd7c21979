#include "batch/tree.h"

#include "batch/names.h"
#include "batch/output.h"
#include "batch/pool.h"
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
    std::map<uint64_t, FileResult> ready; // results that wait for those before them
    uint64_t nNextOut = 0;                // the sequence number to write next
    int nWriteError = 0;                  // errno of the first failed write of the output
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

// Writes every result whose turn has come.
void writeReady(TreeRun *pRun) {
    for (auto it = pRun->ready.begin(); it != pRun->ready.end() && it->first == pRun->nNextOut;
         it = pRun->ready.erase(it)) {
        if (it->second.bSkipped) {
            pRun->totals.lSkipped++;
            pRun->nNextOut++;
            continue;
        }
        tellMessages(pRun, it->second);
        findDuplicate(pRun, &it->second);
        pRun->totals.add(it->second);
        pRun->out.file(it->second);
        if (std::ferror(stdout) && !pRun->nWriteError)
            pRun->nWriteError = errno ? errno : EIO;
        pRun->nNextOut++;
        pRun->progress.update(pRun->totals.all.lFiles, pRun->totals.lFailures);
    }
}

} // namespace

int fnRunTree(const TreeOptions &opts) {
    int nJobs = opts.nJobs > 0 ? opts.nJobs : fnProcessorCount();
    CountingPool pool(nJobs, CountSettings{opts.settings, opts.bApplyGra, opts.bFunctions,
                                           opts.bYes, opts.bUnique});
    std::string szError;
    if (!pool.start(&szError)) {
        std::fprintf(stderr, "tallyquill-cli: %s\n", fnTerminalText(szError).c_str());
        return 1;
    }
    static char s_aOutBuffer[1 << 16];
    std::setvbuf(stdout, s_aOutBuffer, _IOFBF, sizeof s_aOutBuffer);
    std::unique_ptr<TreeOutput> pOut = fnMakeTreeOutput(opts, stdout);
    TreeRun run{opts, *pOut, {}, {}, {}, 0, 0, {}};
    pOut->begin();

    // Memory stays bounded by the files in flight: the walk waits while this many files are
    // handed out or wait for the ones before them.
    const uint64_t nWindow = (uint64_t)nJobs * 8;
    TreeWalk walk(opts);
    bool bWalkDone = false;
    uint64_t nSeq = 0;
    std::vector<CountingPool::Job> jobs;
    std::vector<CountingPool::Result> results;
    for (;;) {
        jobs.clear();
        size_t nRoom = pool.room();
        while (!bWalkDone && nSeq - run.nNextOut < nWindow && jobs.size() < nRoom) {
            WalkEntry entry;
            if (!walk.next(&entry)) {
                bWalkDone = true;
                break;
            }
            if (!entry.szError.empty()) {
                FileResult r;
                r.szPath = entry.szPath;
                r.szError = entry.szError;
                run.ready.emplace(nSeq++, std::move(r));
                continue;
            }
            jobs.emplace_back(
                nSeq++, CountJob{entry.szPath, entry.nLanguage, entry.bNamed, entry.szLoadPath});
        }
        pool.submit(std::move(jobs));
        writeReady(&run);
        if ((bWalkDone && run.nNextOut == nSeq) || run.nWriteError)
            break;
        if (pool.collect(&results))
            for (CountingPool::Result &r : results)
                run.ready.emplace(r.first, std::move(r.second));
    }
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

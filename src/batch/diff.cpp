/*
 * Lists both versions as maps from relative path to file, pairs the entries by path, folds
 * removals and additions of equal content into renames, and lets a pool of threads count what is
 * left. A thread counts the versions of a file, gets the runs of changed lines between their texts
 * and turns them into deltas by category, for the file and, when asked, for its functions. Jobs
 * point into the version maps and the result vector, so both stay unchanged in shape from pairing
 * until the output is written. Renames are found before any thread starts, and the results are
 * read after the last one is joined.
 */
#include "batch/diff.h"

#include "batch/count.h"
#include "batch/diffoutput.h"
#include "batch/gitrepo.h"
#include "batch/names.h"
#include "batch/tree.h"
#include "batch/walk.h"
#include "model/report.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Walks the hunks once, in ascending order, and takes whatever lies between them as unchanged.
// Line numbers are 1-based, so line l has its category at index l - 1. The ranges filter what is
// counted, not what is walked, which lets the same hunks serve a whole file or one function.
void fnCountLineDeltas(const std::vector<char> &oldCategories,
                       const std::vector<char> &newCategories, const std::vector<LineHunk> &hunks,
                       LineRange oldRange, LineRange newRange, LineDelta aDeltas[3]) {
    auto inRange = [](long l, LineRange range) { return l >= range.lFirst && l <= range.lLast; };
    long lNext = 1; // the new version's first line not yet counted as same or changed
    // Counts new lines from lNext up to, but not including, lUpTo. An unchanged line goes under
    // its category in the new version, even if the old version had the same text in another
    // category.
    auto countSame = [&](long lUpTo) {
        for (; lNext < lUpTo; lNext++)
            if (inRange(lNext, newRange))
                aDeltas[(int)newCategories[lNext - 1]].lSame++;
    };
    for (const LineHunk &hunk : hunks) {
        long aRemoved[3] = {0, 0, 0}, aAdded[3] = {0, 0, 0};
        for (long l = hunk.lOldStart; l < hunk.lOldStart + hunk.lOldLines; l++)
            if (inRange(l, oldRange))
                aRemoved[(int)oldCategories[l - 1]]++;
        // git names the line after which an insertion goes; its lines start one below.
        long lNewFirst = hunk.lNewLines ? hunk.lNewStart : hunk.lNewStart + 1;
        // The gap before the hunk must be counted before lNext moves past the hunk, or its
        // unchanged lines would be lost.
        countSame(lNewFirst);
        for (long l = lNewFirst; l < lNewFirst + hunk.lNewLines; l++)
            if (inRange(l, newRange))
                aAdded[(int)newCategories[l - 1]]++;
        lNext = lNewFirst + hunk.lNewLines;
        for (int c = 0; c < 3; c++) {
            // Lines are paired by number, not by content: a hunk with 3 program lines removed and
            // 5 added gives 3 modified, 2 added and 0 removed. A comment replaced by a program
            // line gives one removed comment and one added program line, since categories are
            // never paired with each other.
            long lModified = std::min(aRemoved[c], aAdded[c]);
            aDeltas[c].lModified += lModified;
            aDeltas[c].lAdded += aAdded[c] - lModified;
            aDeltas[c].lRemoved += aRemoved[c] - lModified;
        }
    }
    // The bound is exclusive, hence the 1 added to reach the last line after the final hunk. With
    // no hunks this counts the entire range as same.
    countSame((long)newCategories.size() + 1);
}

namespace {

// One file of one version.
struct VersionFile {
    std::string szShown; // its path as a tree run shows it
    std::string szLoad;  // in a folder: the path it is read from
    std::string szOid;   // in a revision: its blob
    short nLanguage;     // --ext or --style; 0 for the one its name gives
    std::string szError; // why the walk could not take it
};

struct Version {
    std::string szName; // as given
    bool bRevision = false;
    // Jobs keep pointers to these values, so nothing may be erased once the versions are paired.
    std::map<std::string, VersionFile> files; // by the path below the version's root
};

// A file's versions and what became of it.
struct DiffJob {
    // Null when the path is missing from that version; at least one of the two is set.
    const VersionFile *pOld;
    const VersionFile *pNew;
    DiffResult *pResult;
};

// A version's files as a tree run walks a folder: the same extensions, excludes and ignore
// rules. A failure of the folder itself comes back as the file "".
void listFolder(const TreeOptions &opts, const std::string &szRoot, Version *pVersion) {
    TreeOptions folderOpts = opts;
    folderOpts.paths = {szRoot};
    folderOpts.listed.clear();
    TreeWalk walk(folderOpts, 1, CountSettings{opts.settings, false, false, false}, false);
    std::string szError;
    if (!walk.start(&szError)) {
        // The failure takes the key "", and fnRunDiff turns it into a failed result under the
        // folder's own name.
        pVersion->files[""] = VersionFile{szRoot, szRoot, "", 0, szError};
        return;
    }
    // Length of the root with its slash, so that both versions get the same keys: for "old" and
    // "old/" alike it is 4, and "old/a/b.c" becomes "a/b.c".
    size_t nRoot = szRoot.size() + (szRoot.back() == '/' ? 0 : 1);
    walk.entries([&](const WalkEntry &entry) {
        std::string szRelative = entry.szPath.size() > nRoot ? entry.szPath.substr(nRoot) : "";
        pVersion->files[szRelative] =
            VersionFile{entry.szPath, entry.szPath, "", entry.nLanguage, entry.szError};
        return true;
    });
}

// A revision's files: those a walk of its tree would take, by extension and excludes.
void listRevision(const TreeOptions &opts, const std::vector<GitFile> &files, Version *pVersion) {
    for (const GitFile &file : files) {
        // For a path without a slash rfind gives npos, and adding 1 wraps it to 0, so the whole
        // path is the name.
        std::string szName = file.szPath.substr(file.szPath.rfind('/') + 1);
        short nLanguage = fnWalkLanguage(opts, szName);
        if (!nLanguage || fnExcludedFile(opts, file.szPath))
            continue;
        // The language from the name has decided whether the file is taken; one set in the options
        // then replaces it for the counting.
        pVersion->files[file.szPath] =
            VersionFile{pVersion->szName + ":" + file.szPath, "", file.szOid,
                        opts.nLanguage ? opts.nLanguage : nLanguage, ""};
    }
}

// What each counting thread holds: its counter, its own handle on the repository and the
// memory file a blob is read from.
struct DiffWorker {
    // One per thread, since counting overwrites the counter's file and reading a blob overwrites
    // the memory file. The file descriptor is owned here and stays -1 when two folders are
    // compared.
    Counter counter;
    GitRepo repo;
    int fdBlob = -1;
    std::string szBlobPath;
    ~DiffWorker() {
        if (fdBlob >= 0)
            close(fdBlob);
    }
};

// One version of a file counted, as a tree run counts it: its result, its lines' categories
// and its lines joined, for the line diff.
struct Counted {
    FileResult result;
    std::vector<char> categories;
    std::string szText;
};

// On false the reason is in the result: bSkipped or szError. The categories and text are copied
// out because the worker's next count reuses the same loaded file.
bool countVersion(DiffWorker *pWorker, const VersionFile &file, Counted *pCounted) {
    std::string szLoad = file.szLoad;
    if (!file.szOid.empty()) {
        std::string szBytes;
        if (!pWorker->repo.readBlob(file.szOid, &szBytes)) {
            pCounted->result.szError = "Cannot read the blob";
            return false;
        }
        // The file is emptied first, or a blob of 40 bytes after one of 100 would keep the last 60
        // bytes of the other. Writing at offset 0 does not depend on the file position, and a
        // short write counts as a failure.
        if (ftruncate(pWorker->fdBlob, 0) != 0 ||
            pwrite(pWorker->fdBlob, szBytes.data(), szBytes.size(), 0) != (ssize_t)szBytes.size()) {
            pCounted->result.szError = std::string("Cannot keep the blob: ") + std::strerror(errno);
            return false;
        }
        szLoad = pWorker->szBlobPath;
    }
    // The false is bNamed: a file that is not text is to be skipped, not reported as failed.
    // Errors and results carry the shown path, while the bytes come from szLoad.
    fnCountFile(&pWorker->counter, CountJob{file.szShown, file.nLanguage, false, szLoad},
                &pCounted->result);
    if (pCounted->result.bSkipped || !pCounted->result.szError.empty())
        return false;
    const LoadedFile *pFile = &pWorker->counter.file;
    LONG lLines = fnLineCount(pFile);
    pCounted->categories.resize((size_t)lLines);
    for (LONG l = 0; l < lLines; l++) {
        pCounted->categories[(size_t)l] =
            (char)fnLineCategory(fnLineInfo(pFile, l), pFile->nFileStyle);
        // One newline per counted line keeps the text in step with the categories, so a line
        // number in a hunk finds its category at that number minus 1. The lines are there to read
        // because fnRunDiff sets bKeepLines.
        pCounted->szText += fnLineText(pFile, l);
        pCounted->szText += '\n';
    }
    return true;
}

bool anyChange(const LineDelta aDeltas[3]) {
    for (int c = 0; c < 3; c++)
        if (aDeltas[c].lAdded || aDeltas[c].lRemoved || aDeltas[c].lModified)
            return true;
    return false;
}

// Functions are matched by their title rows, in order; a function found in one version only
// was added or removed.
void diffFunctions(const Counted *pOld, const Counted *pNew, const std::vector<LineHunk> &hunks,
                   DiffResult *pResult) {
    // Static because the references below may be bound to it when a version is missing.
    static const std::vector<char> s_none;
    const std::vector<FunctionCount> &oldFunctions =
        pOld ? pOld->result.functions : std::vector<FunctionCount>();
    // A queue for each heading, as headings may repeat: the first of two equal titles in the new
    // version takes the first in the old one, the second takes the second.
    std::map<std::string, std::deque<size_t>> unmatched;
    for (size_t k = 0; k < oldFunctions.size(); k++)
        unmatched[oldFunctions[k].szHeading].push_back(k);
    std::vector<bool> matched(oldFunctions.size(), false);
    const std::vector<char> &oldCategories = pOld ? pOld->categories : s_none;
    const std::vector<char> &newCategories = pNew ? pNew->categories : s_none;
    if (pNew)
        for (const FunctionCount &fn : pNew->result.functions) {
            FunctionDelta delta{fn.szHeading, DS_ADDED, {}};
            // An empty range, which stays so unless an old function is matched; the status below
            // is decided by it.
            LineRange oldRange = {1, 0};
            auto it = unmatched.find(fn.szHeading);
            if (it != unmatched.end() && !it->second.empty()) {
                size_t k = it->second.front();
                it->second.pop_front();
                matched[k] = true;
                oldRange = {oldFunctions[k].lFirst, oldFunctions[k].lLast};
            }
            // Without an old version there are no hunks to use, so one made-up insertion covers
            // the whole file and each line of the function counts as added.
            std::vector<LineHunk> allNew = {LineHunk{0, 0, 1, (long)newCategories.size()}};
            // With both versions present the file's hunks are used even for an unmatched function.
            // One that has merely changed its heading is thus listed as added, with its untouched
            // lines counted as same.
            fnCountLineDeltas(oldCategories, newCategories, pOld ? hunks : allNew, oldRange,
                              {fn.lFirst, fn.lLast}, delta.lines);
            if (oldRange.lFirst <= oldRange.lLast)
                delta.status = anyChange(delta.lines) ? DS_MODIFIED : DS_SAME;
            pResult->functions.push_back(std::move(delta));
        }
    // Whatever was not matched was removed; these follow the new version's functions in the list.
    // The empty new range leaves just their removed lines to count.
    for (size_t k = 0; k < oldFunctions.size(); k++) {
        if (matched[k])
            continue;
        FunctionDelta delta{oldFunctions[k].szHeading, DS_REMOVED, {}};
        std::vector<LineHunk> allOld = {LineHunk{1, (long)oldCategories.size(), 0, 0}};
        fnCountLineDeltas(oldCategories, newCategories, pNew ? hunks : allOld,
                          {oldFunctions[k].lFirst, oldFunctions[k].lLast}, {1, 0}, delta.lines);
        pResult->functions.push_back(std::move(delta));
    }
}

void diffFile(DiffWorker *pWorker, const TreeOptions &opts, const DiffJob &job) {
    DiffResult *pResult = job.pResult;
    Counted oldVersion, newVersion;
    // The same blob in both revisions is counted once.
    if (job.pOld && job.pNew && !job.pOld->szOid.empty() && job.pOld->szOid == job.pNew->szOid) {
        // Equal blob ids mean equal content, so no line diff is needed and every line is same.
        if (!countVersion(pWorker, *job.pNew, &newVersion)) {
            pResult->bSkipped = newVersion.result.bSkipped;
            if (!pResult->bSkipped)
                pResult->szError = newVersion.result.szError;
            return;
        }
        pResult->nLanguage = newVersion.result.nLanguage;
        for (char c : newVersion.categories)
            pResult->lines[(int)c].lSame++;
        // A renamed file also comes through here and must keep its status.
        if (pResult->status == DS_MODIFIED)
            pResult->status = DS_SAME;
        // The version is compared with itself: each heading finds its own function, and with no
        // hunks all functions come out as same.
        if (opts.bFunctions)
            diffFunctions(&newVersion, &newVersion, {}, pResult);
        return;
    }
    // Both calls use the same counter in turn, which works because countVersion copies what the
    // diff needs before the next call.
    bool bOld = job.pOld && countVersion(pWorker, *job.pOld, &oldVersion);
    bool bNew = job.pNew && countVersion(pWorker, *job.pNew, &newVersion);
    // Tested before the errors, so a file with one version that is not text is passed by even if
    // the other version failed.
    if (oldVersion.result.bSkipped || newVersion.result.bSkipped) {
        pResult->bSkipped = true;
        return;
    }
    for (const Counted *pCounted : {&oldVersion, &newVersion})
        if (!pCounted->result.szError.empty()) {
            pResult->szError = pCounted->result.szError;
            return;
        }
    pResult->nLanguage = bNew ? newVersion.result.nLanguage : oldVersion.result.nLanguage;
    std::vector<LineHunk> hunks;
    // Equal texts leave the hunks empty, which the counting below reads as no change at all.
    if (bOld && bNew && oldVersion.szText != newVersion.szText) {
        std::string szError;
        if (!fnDiffLines(oldVersion.szText, newVersion.szText, &hunks, &szError)) {
            pResult->szError = szError;
            return;
        }
    }
    if (bOld && bNew) {
        fnCountLineDeltas(oldVersion.categories, newVersion.categories, hunks,
                          {1, (long)oldVersion.categories.size()},
                          {1, (long)newVersion.categories.size()}, pResult->lines);
        // Files whose bytes differ but whose joined lines are equal end up here as same. A rename
        // keeps its status.
        if (pResult->status == DS_MODIFIED && !anyChange(pResult->lines))
            pResult->status = DS_SAME;
    } else {
        // With one version there is nothing to pair, so its lines are all added or all removed.
        const Counted &only = bNew ? newVersion : oldVersion;
        for (char c : only.categories)
            (bNew ? pResult->lines[(int)c].lAdded : pResult->lines[(int)c].lRemoved)++;
    }
    if (opts.bFunctions)
        diffFunctions(bOld ? &oldVersion : nullptr, bNew ? &newVersion : nullptr, hunks, pResult);
}

// Called for every worker before any thread runs. An empty szRepo means two folders, which need
// neither the memory file nor a repository.
bool startWorker(DiffWorker *pWorker, const CountSettings *pSettings, const std::string &szRepo,
                 std::string *pszError) {
    if (!fnStartCounter(&pWorker->counter, pSettings)) {
        *pszError = "Insufficient memory";
        return false;
    }
    if (szRepo.empty())
        return true;
    pWorker->fdBlob = memfd_create("tallyquill-blob", MFD_CLOEXEC);
    if (pWorker->fdBlob < 0) {
        *pszError = std::string("cannot keep a blob: ") + std::strerror(errno);
        return false;
    }
    // The counter reads files by path, and this path leads to the open memory file. It is good for
    // as long as the descriptor stays open, that is, until the worker is destroyed.
    pWorker->szBlobPath = "/proc/self/fd/" + std::to_string(pWorker->fdBlob);
    return pWorker->repo.open(szRepo, pszError);
}

// Files removed from one version and added to the other with the same bytes were renamed.
void findRenames(std::vector<DiffJob> *pJobs) {
    std::multimap<std::string, size_t> removedByContent;
    // A blob id settles equality by itself. A file in a folder has its size as key, a cheap first
    // sieve that avoids comparing the bytes of every pair.
    auto contentKey = [](const VersionFile &file) {
        if (!file.szOid.empty())
            return file.szOid;
        struct stat st;
        return stat(file.szLoad.c_str(), &st) == 0 ? std::to_string(st.st_size) : std::string();
    };
    for (size_t k = 0; k < pJobs->size(); k++)
        if ((*pJobs)[k].pOld && !(*pJobs)[k].pNew && (*pJobs)[k].pOld->szError.empty())
            removedByContent.emplace(contentKey(*(*pJobs)[k].pOld), k);
    std::vector<bool> dropped(pJobs->size(), false);
    for (DiffJob &job : *pJobs) {
        if (job.pOld || !job.pNew->szError.empty())
            continue;
        auto range = removedByContent.equal_range(contentKey(*job.pNew));
        for (auto it = range.first; it != range.second; ++it) {
            const VersionFile *pOld = (*pJobs)[it->second].pOld;
            // Equal size is not enough for files in folders, so their bytes are compared; a
            // candidate that differs leaves the next one to try.
            if (pOld->szOid.empty() && !fnSameBytes(pOld->szLoad, job.pNew->szLoad))
                continue;
            job.pOld = pOld;
            job.pResult->status = DS_RENAMED;
            job.pResult->szOldPath = (*pJobs)[it->second].pResult->szPath;
            dropped[it->second] = true;
            // A removed file can explain one added file only: if a.c was removed and x.c and y.c
            // were added with its bytes, x.c becomes the rename and y.c stays added. The erase
            // invalidates the iterator, so the loop must end here.
            removedByContent.erase(it);
            break;
        }
    }
    // The removed half leaves the job list, but its result stays in the vector, marked so that the
    // output passes over it.
    std::vector<DiffJob> kept;
    for (size_t k = 0; k < pJobs->size(); k++)
        if (!dropped[k])
            kept.push_back((*pJobs)[k]);
        else
            (*pJobs)[k].pResult->bFolded = true;
    *pJobs = std::move(kept);
}

} // namespace

int fnRunDiff(const TreeOptions &opts, const std::string &szFrom, const std::string &szTo) {
    Version versions[2];
    versions[0].szName = szFrom;
    versions[1].szName = szTo;
    struct stat st;
    // Both names must be folders; if either is not, both are looked up as revisions.
    bool bFolders = stat(szFrom.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
                    stat(szTo.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    GitRepo repo;
    std::string szError;
    if (bFolders) {
        listFolder(opts, szFrom, &versions[0]);
        listFolder(opts, szTo, &versions[1]);
    } else {
        if (!repo.open(".", &szError)) {
            std::fprintf(stderr,
                         "tallyquill-cli: diff compares two folders or two revisions of the git "
                         "repository here: %s\n",
                         fnTerminalText(szError).c_str());
            return 2;
        }
        for (Version &version : versions) {
            std::vector<GitFile> files;
            if (!repo.listRevision(version.szName, &files, &szError)) {
                std::fprintf(stderr, "tallyquill-cli: %s is neither a folder nor a revision: %s\n",
                             fnShellQuoted(version.szName).c_str(),
                             fnTerminalText(szError).c_str());
                return 2;
            }
            version.bRevision = true;
            listRevision(opts, files, &version);
        }
    }
    // Holds the union of both versions' paths in sorted order, with null on the side that lacks
    // the path. That order carries over to the results and the output.
    std::map<std::string, std::pair<const VersionFile *, const VersionFile *>> paired;
    for (int nSide = 0; nSide < 2; nSide++)
        for (const auto &file : versions[nSide].files)
            (nSide ? paired[file.first].second : paired[file.first].first) = &file.second;
    // Sized once in advance, because jobs keep pointers to the elements and growth would move
    // them.
    std::vector<DiffResult> results(paired.size());
    std::vector<DiffJob> jobs;
    size_t k = 0;
    for (const auto &pair : paired) {
        DiffResult &r = results[k++];
        r.szPath = pair.first;
        r.status = !pair.second.first ? DS_ADDED : !pair.second.second ? DS_REMOVED : DS_MODIFIED;
        const VersionFile *pFailed =
            pair.second.first && !pair.second.first->szError.empty()     ? pair.second.first
            : pair.second.second && !pair.second.second->szError.empty() ? pair.second.second
                                                                         : nullptr;
        // A file the walk could not take gets no job. The shown path replaces the key, which is
        // empty when the folder itself failed.
        if (pFailed) {
            r.szPath = pFailed->szShown;
            r.szError = pFailed->szError;
            continue;
        }
        jobs.push_back(DiffJob{pair.second.first, pair.second.second, &r});
    }
    findRenames(&jobs);

    // The .GRA files are not applied, questions are answered Cancel and no hashes are taken; the
    // last true is bKeepLines, without which there would be no lines to compare.
    CountSettings settings{opts.settings, false, opts.bFunctions, false, false, true};
    // No more threads than jobs, but at least one: 3 jobs on 8 processors get 3 threads, and 0
    // jobs get 1, which finds nothing to do.
    int nThreads = std::max(
        1, std::min<int>(opts.nJobs > 0 ? opts.nJobs : fnProcessorCount(), (int)jobs.size()));
    std::vector<std::unique_ptr<DiffWorker>> workers;
    for (int n = 0; n < nThreads; n++) {
        workers.push_back(std::make_unique<DiffWorker>());
        if (!startWorker(workers.back().get(), &settings, bFolders ? "" : repo.path(), &szError)) {
            std::fprintf(stderr, "tallyquill-cli: %s\n", fnTerminalText(szError).c_str());
            return 1;
        }
    }
    // The atomic increment gives each job to one thread, and each job has its own result, so no
    // lock is needed.
    std::atomic<size_t> nNext{0};
    auto serve = [&](DiffWorker *pWorker) {
        for (size_t n; (n = nNext++) < jobs.size();)
            diffFile(pWorker, opts, jobs[n]);
    };
    std::vector<std::thread> threads;
    for (int n = 1; n < nThreads; n++)
        threads.emplace_back(serve, workers[n].get());
    // The calling thread serves as worker 0, so the loop above starts at 1 and a single-threaded
    // run creates no thread.
    serve(workers[0].get());
    for (std::thread &t : threads)
        t.join();
    return fnWriteDiff(opts, szFrom, szTo, results, stdout);
}

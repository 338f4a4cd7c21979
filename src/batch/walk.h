// Walking and counting the paths of a tree run: each folder's entries in the order of their
// paths, the files whose extension gives a style, version-control folders and ignored or
// excluded entries left out; symbolic links followed only inside the tree they lie in, each
// file and folder taken once, so that no link leads out of the tree or round in a loop.
//
// The counting threads read the folders too: one thread walking for all of them was the run's
// bottleneck on a tree of small files. Whatever a thread finds or counts waits in the folder's
// list until the calling thread takes it in path order; which of two paths to one file or
// folder is taken is decided there too, so that the output never depends on the threads.
#pragma once

#include "batch/count.h"
#include "batch/ignore.h"
#include "batch/options.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

struct WalkEntry {
    std::string szPath;     // as found: the path as given, then "/" and each name below it
    short nLanguage;        // the language to count it as (FL_*); 0 for the one its name gives
    bool bNamed;            // named on the command line, not found by the walk
    std::string szError;    // why it cannot be counted; empty for a file to count
    std::string szLoadPath; // where its bytes are read from when not szPath (standard input)
};

// Whether --exclude or --exclude-dir leaves out the file at szRelative ("/"-separated, below
// the folder named): its name, its path, or one of its folders.
bool fnExcludedFile(const TreeOptions &opts, const std::string &szRelative);

struct WalkNode;
struct WalkRoot;
struct WalkTask;

class TreeWalk {
  public:
    // nThreads count, the calling thread among them; bCount false: the files are listed, not
    // counted (see entries).
    TreeWalk(const TreeOptions &opts, int nThreads, const CountSettings &settings,
             bool bCount = true);
    ~TreeWalk(); // ends the threads once they are done with what they took
    TreeWalk(const TreeWalk &) = delete;
    TreeWalk &operator=(const TreeWalk &) = delete;

    // Makes the counters and starts the threads; false with *pszError when not even the
    // calling thread's counter could be made.
    bool start(std::string *pszError);
    // Walks and counts every path, handing each result to pfnTake in path order (a failure
    // of the walk comes as a result with its error, a file passed by as not text with
    // bSkipped); stops early once pfnTake returns false.
    template <class Take> void run(Take take) {
        runWith([](void *p, FileResult &r, const WalkEntry &) { return (*static_cast<Take *>(p))(r); },
                &take);
    }
    // The entries in path order, for a walk that does not count: each file to count, and each
    // failure of the walk (szError).
    template <class Take> void entries(Take take) {
        runWith([](void *p, FileResult &, const WalkEntry &e) { return (*static_cast<Take *>(p))(e); },
                &take);
    }

  private:
    typedef bool (*TakeFn)(void *pContext, FileResult &r, const WalkEntry &entry);
    void runWith(TakeFn pfnTake, void *pContext);
    bool takeNode(WalkNode *pNode, TakeFn pfnTake, void *pContext, bool *pbSettled);
    void waitFor(const WalkNode *pNode, size_t nItem);
    // nThread: the thread's number, the calling thread's 0.
    bool runOneTask(Counter *pCounter, size_t nThread, std::unique_lock<std::mutex> &lock);
    void serve(Counter *pCounter, size_t nThread);
    void listFolder(WalkNode *pNode, size_t nThread);
    void pushTasksOf(WalkNode *pNode);
    bool firstVisit(dev_t dev, ino_t ino);

    const TreeOptions &m_opts;
    int m_nThreads;
    bool m_bCount;
    CountSettings m_settings;
    std::vector<std::unique_ptr<Counter>> m_counters; // the calling thread's first
    std::vector<std::thread> m_threads;
    std::vector<std::unique_ptr<WalkRoot>> m_roots;
    std::unique_ptr<WalkNode> m_pTop;         // the paths, in the order of their paths
    std::set<std::pair<dev_t, ino_t>> m_seen; // every file and folder taken so far, in order

    std::mutex m_mutex;
    std::condition_variable m_cvTasks; // a task waits, or the run ends
    std::condition_variable m_cvDone;  // what the calling thread waits for may be done
    std::vector<WalkTask> m_tasks;     // a stack: the first in path order on top
    bool m_bWaiting = false;           // the calling thread waits on m_cvDone
    bool m_bStopping = false;
};

// The threads the passes over a large file share. A command runs several passes, each split
// over the same processors; starting and joining a thread for every part of every pass cost
// more than some passes took, so the threads are started once and wait between passes.
#include "model/parallel.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <unistd.h>

namespace {

class PartThreads {
  public:
    // False when the threads are taken (a part running parts of its own): then the caller
    // starts threads for them.
    bool run(size_t nParts, void (*pfnPart)(void *, size_t), void *pContext) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_bBusy)
            return false;
        m_bBusy = true;
        while (m_nThreads + 1 < nParts) {
            std::thread(&PartThreads::serve, this, m_nThreads + 1).detach();
            m_nThreads++;
        }
        m_pfnPart = pfnPart;
        m_pContext = pContext;
        m_nParts = nParts;
        m_nRunning = nParts - 1;
        m_nRound++;
        lock.unlock();
        m_cvStart.notify_all();
        pfnPart(pContext, 0);
        lock.lock();
        m_cvDone.wait(lock, [this] { return m_nRunning == 0; });
        m_bBusy = false;
        return true;
    }

  private:
    // Thread k runs part k of every round that has one.
    void serve(size_t k) {
        uint64_t nSeen = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_cvStart.wait(lock, [&] { return m_nRound != nSeen; });
            nSeen = m_nRound;
            if (k >= m_nParts)
                continue;
            auto pfnPart = m_pfnPart;
            void *pContext = m_pContext;
            lock.unlock();
            pfnPart(pContext, k);
            lock.lock();
            if (--m_nRunning == 0)
                m_cvDone.notify_one();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cvStart, m_cvDone;
    size_t m_nThreads = 0; // started so far, each waiting for its part of the next round
    bool m_bBusy = false;
    uint64_t m_nRound = 0;
    void (*m_pfnPart)(void *, size_t) = nullptr;
    void *m_pContext = nullptr;
    size_t m_nParts = 0;
    size_t m_nRunning = 0;
};

// A forked child has none of its parent's threads, and its copy of their lock may be held: it
// makes threads of its own, and the parent's object is kept, untouched, behind the new one.
// None is ever destroyed, so that no thread waits on a destroyed lock at exit.
struct PartThreadsOfProcess {
    PartThreads threads;
    PartThreadsOfProcess *pParents;
    pid_t pid;
};

PartThreads *partThreads() {
    static PartThreadsOfProcess *s_pOwn;
    pid_t pid = getpid();
    if (!s_pOwn || s_pOwn->pid != pid)
        s_pOwn = new PartThreadsOfProcess{{}, s_pOwn, pid};
    return &s_pOwn->threads;
}

} // namespace

void fnRunParts(size_t nParts, void (*pfnPart)(void *pContext, size_t k), void *pContext) {
    if (nParts == 0)
        return;
    if (nParts == 1) {
        pfnPart(pContext, 0);
        return;
    }
    if (partThreads()->run(nParts, pfnPart, pContext))
        return;
    std::vector<std::thread> threads;
    for (size_t k = 1; k < nParts; k++)
        threads.emplace_back(pfnPart, pContext, k);
    pfnPart(pContext, 0);
    for (std::thread &t : threads)
        t.join();
}

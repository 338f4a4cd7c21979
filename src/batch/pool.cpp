#include "batch/pool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

// Each thread has at most this many jobs waiting for it, so that none waits for the next one.
static const size_t JOBS_AHEAD = 4;
// Jobs a thread takes at once: most files of a tree are counted in microseconds, and taking
// them one by one cost the run more in locking and waking than in counting.
static const size_t JOBS_TAKEN = 8;

CountingPool::CountingPool(int nThreads, const CountSettings &settings)
    : m_nThreads(nThreads < 1 ? 1 : nThreads), m_settings(settings) {}

CountingPool::~CountingPool() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
    }
    m_cvJobs.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

bool CountingPool::start(std::string *pszError) {
    errno = 0;
    for (int i = 0; i < m_nThreads; i++) {
        auto pCounter = std::make_unique<Counter>();
        if (!fnStartCounter(pCounter.get(), &m_settings))
            break;
        try {
            m_threads.emplace_back(&CountingPool::serve, this, pCounter.get());
        } catch (const std::system_error &e) {
            errno = e.code().value();
            break;
        }
        m_counters.push_back(std::move(pCounter));
    }
    if (m_threads.empty()) {
        *pszError = std::string("cannot start a counting thread: ") +
                    (errno ? std::strerror(errno) : "Insufficient memory");
        return false;
    }
    return true;
}

// Wakes are asked for only when someone sleeps: a run over thousands of small files spent most
// of its collecting thread's time waking others for work they would have found anyway.
void CountingPool::serve(Counter *pCounter) {
    std::vector<Job> taken;
    std::vector<Result> done;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_jobs.empty() && !m_bStopping) {
            m_nIdle++;
            m_cvJobs.wait(lock, [this] { return m_bStopping || !m_jobs.empty(); });
            m_nIdle--;
        }
        if (m_jobs.empty())
            return;
        // A fair share of what waits, so that the last files of a run are not left to one.
        size_t nTake = std::clamp<size_t>(m_jobs.size() / m_threads.size(), 1, JOBS_TAKEN);
        taken.clear();
        for (size_t k = 0; k < nTake; k++) {
            taken.push_back(std::move(m_jobs.front()));
            m_jobs.pop_front();
        }
        lock.unlock();
        done.clear();
        for (Job &job : taken) {
            done.emplace_back(job.first, FileResult{});
            fnCountFile(pCounter, job.second, &done.back().second);
        }
        lock.lock();
        for (Result &result : done)
            m_results.push_back(std::move(result));
        if (m_bCollecting)
            m_cvResults.notify_one();
    }
}

size_t CountingPool::room() {
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t nMost = JOBS_AHEAD * m_threads.size();
    return m_jobs.size() < nMost ? nMost - m_jobs.size() : 0;
}

void CountingPool::submit(std::vector<Job> &&jobs) {
    if (jobs.empty())
        return;
    size_t nWake;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Job &job : jobs)
            m_jobs.push_back(std::move(job));
        m_nInFlight += jobs.size();
        nWake = std::min(m_nIdle, (jobs.size() + JOBS_TAKEN - 1) / JOBS_TAKEN);
    }
    for (size_t k = 0; k < nWake; k++)
        m_cvJobs.notify_one();
}

bool CountingPool::collect(std::vector<Result> *pResults) {
    pResults->clear();
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_nInFlight == 0)
        return false;
    m_bCollecting = true;
    m_cvResults.wait(lock, [this] { return !m_results.empty(); });
    m_bCollecting = false;
    pResults->swap(m_results);
    m_nInFlight -= pResults->size();
    return true;
}

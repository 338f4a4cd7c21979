#include "batch/pool.h"

#include <cerrno>
#include <cstring>
#include <system_error>

// Each thread takes at most this many jobs ahead, so that none waits for the next one.
static const size_t JOBS_AHEAD = 2;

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

void CountingPool::serve(Counter *pCounter) {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_cvJobs.wait(lock, [this] { return m_bStopping || !m_jobs.empty(); });
        if (m_jobs.empty())
            return;
        std::pair<uint64_t, CountJob> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        FileResult result;
        fnCountFile(pCounter, job.second, &result);
        lock.lock();
        m_results.emplace_back(job.first, std::move(result));
        m_cvResults.notify_one();
    }
}

bool CountingPool::hasRoom() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_jobs.size() < JOBS_AHEAD * m_threads.size();
}

void CountingPool::submit(uint64_t nSeq, const CountJob &job) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.emplace_back(nSeq, job);
        m_nInFlight++;
    }
    m_cvJobs.notify_one();
}

bool CountingPool::collect(uint64_t *pnSeq, FileResult *pResult) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_nInFlight == 0)
        return false;
    m_cvResults.wait(lock, [this] { return !m_results.empty(); });
    *pnSeq = m_results.front().first;
    *pResult = std::move(m_results.front().second);
    m_results.pop_front();
    m_nInFlight--;
    return true;
}

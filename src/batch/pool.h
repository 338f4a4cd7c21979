// The counting threads of a tree run. Each counts with a counter of its own, so that no two
// files meet; the run hands out jobs in path order and takes the results back as they come,
// with the sequence number it gave each.
#pragma once

#include "batch/count.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CountingPool {
  public:
    CountingPool(int nThreads, const CountSettings &settings);
    ~CountingPool(); // ends the threads once they are done with what they took
    CountingPool(const CountingPool &) = delete;
    CountingPool &operator=(const CountingPool &) = delete;

    // Makes the counters and starts the threads; false with *pszError when not even one could
    // be started.
    bool start(std::string *pszError);
    typedef std::pair<uint64_t, CountJob> Job;
    typedef std::pair<uint64_t, FileResult> Result;
    // How many jobs can be handed out now without the queue running far ahead of the threads.
    size_t room();
    void submit(std::vector<Job> &&jobs);
    // Waits for results of any thread and takes all there are; false when nothing is in flight.
    bool collect(std::vector<Result> *pResults);

  private:
    void serve(Counter *pCounter);

    int m_nThreads;
    CountSettings m_settings;
    std::vector<std::unique_ptr<Counter>> m_counters;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_cvJobs;    // a job waits, or the run ends
    std::condition_variable m_cvResults; // a result waits
    std::deque<Job> m_jobs;
    std::vector<Result> m_results;
    size_t m_nInFlight = 0;     // jobs handed out and not taken
    size_t m_nIdle = 0;         // threads waiting for a job
    bool m_bCollecting = false; // the run waits for a result
    bool m_bStopping = false;
};

// The counting processes of a tree run. The model holds one loaded file per process, so the
// files are counted in forked processes, each with its own model, taking jobs and giving back
// results through pipes; a job is a path, a result the file's counts.
#pragma once

#include "batch/count.h"

#include <cstdint>
#include <deque>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class WorkerPool {
  public:
    WorkerPool(int nWorkers, const CountSettings &settings);
    ~WorkerPool(); // ends the processes and waits for them
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // Starts the processes; false with *pszError when not even one could be started.
    bool start(std::string *pszError);
    // Whether a job can be handed out now without waiting.
    bool hasRoom() const;
    void submit(uint64_t nSeq, const CountJob &job);
    size_t inFlight() const { return m_nInFlight + m_failed.size(); }
    // Waits for the next result of any process; false when nothing is in flight.
    bool collect(uint64_t *pnSeq, FileResult *pResult);

  private:
    struct Pending {
        uint64_t nSeq;
        CountJob job;
    };
    struct Worker {
        pid_t pid = -1;
        int fdJobs = -1;             // written by the run
        int fdResults = -1;          // read by the run
        std::deque<Pending> pending; // handed out, in the order the process counts them
    };
    bool spawn(Worker *pWorker);
    void stop(Worker *pWorker);
    bool send(Worker *pWorker, const Pending &p);
    void lost(Worker *pWorker, uint64_t *pnSeq, FileResult *pResult);

    int m_nWorkers;
    CountSettings m_settings;
    std::vector<Worker> m_workers;
    size_t m_nInFlight = 0;                               // jobs handed out and not collected
    std::deque<std::pair<uint64_t, FileResult>> m_failed; // results to give before waiting
};

#include "batch/pool.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// Each process takes at most this many jobs ahead, so that it never waits for the next one and
// a job's bytes always fit in the pipe: handing one out never blocks.
static const size_t JOBS_AHEAD = 2;

// ---- Messages through the pipes --------------------------------------------------------------
// A message is its length (4 bytes, the machine's order: both ends are the same program) and
// that many bytes. A job is its sequence number, its style and its path; a result is packed by
// the JSON library in MessagePack.

// Moves all nSize bytes through the pipe, whatever pieces the system takes them in; false at
// the end of the pipe or on an error.
static bool transferAll(int fd, char *p, size_t nSize, bool bWrite) {
    while (nSize > 0) {
        ssize_t n = bWrite ? write(fd, p, nSize) : read(fd, p, nSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        nSize -= (size_t)n;
    }
    return true;
}

static bool writeMessage(int fd, const std::string &szBytes) {
    uint32_t nSize = (uint32_t)szBytes.size();
    std::string szMessage((const char *)&nSize, sizeof nSize);
    szMessage += szBytes;
    return transferAll(fd, szMessage.data(), szMessage.size(), true);
}

static bool readMessage(int fd, std::string *pszBytes) {
    uint32_t nSize = 0;
    if (!transferAll(fd, (char *)&nSize, sizeof nSize, false))
        return false;
    pszBytes->resize(nSize);
    return transferAll(fd, pszBytes->data(), nSize, false);
}

using nlohmann::json;

static json countsToWire(const LineCounts &c) {
    return json::array(
        {c.lBlank[0], c.lBlank[1], c.lComment[0], c.lComment[1], c.lProgram[0], c.lProgram[1]});
}

static LineCounts countsFromWire(const json &j) {
    LineCounts c;
    c.lBlank[0] = j.at(0);
    c.lBlank[1] = j.at(1);
    c.lComment[0] = j.at(2);
    c.lComment[1] = j.at(3);
    c.lProgram[0] = j.at(4);
    c.lProgram[1] = j.at(5);
    return c;
}

// Texts from the files travel as binary values: they need not be UTF-8.
static json bytes(const std::string &sz) {
    return json::binary(std::vector<std::uint8_t>(sz.begin(), sz.end()));
}

static std::string text(const json &j) {
    const auto &v = j.get_binary();
    return std::string(v.begin(), v.end());
}

static std::string packResult(uint64_t nSeq, const FileResult &r) {
    json functions = json::array();
    for (const FunctionCount &fn : r.functions)
        functions.push_back(
            json::array({bytes(fn.szHeading), fn.lFirst, fn.lLast, countsToWire(fn.counts)}));
    json notes = json::array();
    for (const std::string &szNote : r.notes)
        notes.push_back(bytes(szNote));
    json j =
        json::array({nSeq, r.nStyle, countsToWire(r.counts), bytes(r.szError), notes, functions});
    std::vector<std::uint8_t> packed = json::to_msgpack(j);
    return std::string(packed.begin(), packed.end());
}

static bool unpackResult(const std::string &szBytes, uint64_t *pnSeq, FileResult *pResult) {
    try {
        json j = json::from_msgpack(szBytes);
        *pnSeq = j.at(0);
        pResult->nStyle = j.at(1);
        pResult->counts = countsFromWire(j.at(2));
        pResult->szError = text(j.at(3));
        for (const json &note : j.at(4))
            pResult->notes.push_back(text(note));
        for (const json &fn : j.at(5))
            pResult->functions.push_back(
                FunctionCount{text(fn.at(0)), fn.at(1), fn.at(2), countsFromWire(fn.at(3))});
        return true;
    } catch (const json::exception &) {
        return false;
    }
}

static std::string packJob(uint64_t nSeq, const CountJob &job) {
    std::string sz((const char *)&nSeq, sizeof nSeq);
    sz.append((const char *)&job.nStyle, sizeof job.nStyle);
    return sz + job.szPath;
}

static bool unpackJob(const std::string &sz, uint64_t *pnSeq, CountJob *pJob) {
    if (sz.size() < sizeof *pnSeq + sizeof pJob->nStyle)
        return false;
    std::memcpy(pnSeq, sz.data(), sizeof *pnSeq);
    std::memcpy(&pJob->nStyle, sz.data() + sizeof *pnSeq, sizeof pJob->nStyle);
    pJob->szPath = sz.substr(sizeof *pnSeq + sizeof pJob->nStyle);
    return true;
}

// ---- A counting process ----------------------------------------------------------------------

[[noreturn]] static void workerMain(int fdJobs, int fdResults, const CountSettings &settings) {
    if (!fnStartCounting())
        _exit(1);
    std::string szMessage;
    uint64_t nSeq;
    CountJob job;
    while (readMessage(fdJobs, &szMessage) && unpackJob(szMessage, &nSeq, &job)) {
        FileResult result;
        fnCountFile(job, settings, &result);
        if (!writeMessage(fdResults, packResult(nSeq, result)))
            break;
    }
    _exit(0);
}

// ---- The pool --------------------------------------------------------------------------------

WorkerPool::WorkerPool(int nWorkers, const CountSettings &settings)
    : m_nWorkers(nWorkers < 1 ? 1 : nWorkers), m_settings(settings) {}

WorkerPool::~WorkerPool() {
    for (Worker &w : m_workers)
        stop(&w);
}

bool WorkerPool::spawn(Worker *pWorker) {
    int aJobs[2], aResults[2];
    if (pipe2(aJobs, O_CLOEXEC) != 0)
        return false;
    if (pipe2(aResults, O_CLOEXEC) != 0) {
        close(aJobs[0]);
        close(aJobs[1]);
        return false;
    }
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(aJobs[1]);
        close(aResults[0]);
        // The pipes of the processes started before this one are the run's, not this one's.
        for (Worker &w : m_workers) {
            if (w.fdJobs >= 0)
                close(w.fdJobs);
            if (w.fdResults >= 0)
                close(w.fdResults);
        }
        workerMain(aJobs[0], aResults[1], m_settings);
    }
    close(aJobs[0]);
    close(aResults[1]);
    if (pid < 0) {
        close(aJobs[1]);
        close(aResults[0]);
        return false;
    }
    pWorker->pid = pid;
    pWorker->fdJobs = aJobs[1];
    pWorker->fdResults = aResults[0];
    return true;
}

void WorkerPool::stop(Worker *pWorker) {
    if (pWorker->fdJobs >= 0)
        close(pWorker->fdJobs);
    if (pWorker->fdResults >= 0)
        close(pWorker->fdResults);
    pWorker->fdJobs = pWorker->fdResults = -1;
    if (pWorker->pid > 0)
        while (waitpid(pWorker->pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    pWorker->pid = -1;
}

bool WorkerPool::start(std::string *pszError) {
    // A process that ends early must not end the run with it when its pipe is written.
    signal(SIGPIPE, SIG_IGN);
    m_workers.reserve((size_t)m_nWorkers);
    for (int i = 0; i < m_nWorkers; i++) {
        Worker w;
        if (!spawn(&w))
            break;
        m_workers.push_back(std::move(w));
    }
    if (m_workers.empty()) {
        *pszError = std::string("cannot start a counting process: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool WorkerPool::hasRoom() const {
    for (const Worker &w : m_workers)
        if (w.fdJobs >= 0 && w.pending.size() < JOBS_AHEAD)
            return true;
    return false;
}

bool WorkerPool::send(Worker *pWorker, const Pending &p) {
    pWorker->pending.push_back(p);
    m_nInFlight++;
    return writeMessage(pWorker->fdJobs, packJob(p.nSeq, p.job));
}

void WorkerPool::submit(uint64_t nSeq, const CountJob &job) {
    Worker *pBest = nullptr;
    for (Worker &w : m_workers)
        if (w.fdJobs >= 0 && w.pending.size() < JOBS_AHEAD &&
            (!pBest || w.pending.size() < pBest->pending.size()))
            pBest = &w;
    if (pBest)
        send(pBest, Pending{nSeq, job});
}

// A process ended or spoke nonsense: the file it was counting fails with the reason, the
// process is started again, and the files it had not begun go to it once more.
void WorkerPool::lost(Worker *pWorker, uint64_t *pnSeq, FileResult *pResult) {
    std::deque<Pending> pending = std::move(pWorker->pending);
    pWorker->pending.clear();
    int nStatus = 0;
    close(pWorker->fdJobs);
    close(pWorker->fdResults);
    pWorker->fdJobs = pWorker->fdResults = -1;
    while (waitpid(pWorker->pid, &nStatus, 0) < 0 && errno == EINTR) {
    }
    pWorker->pid = -1;
    m_nInFlight -= pending.size();
    Pending failed = pending.front();
    pending.pop_front();
    *pnSeq = failed.nSeq;
    *pResult = FileResult{};
    pResult->szPath = failed.job.szPath;
    pResult->szError = "The counting process stopped";
    if (WIFSIGNALED(nStatus))
        pResult->szError += std::string(": ") + strsignal(WTERMSIG(nStatus));
    if (!spawn(pWorker)) {
        // Without a process the files it held fail too, rather than wait for ever.
        for (Pending &p : pending) {
            FileResult r;
            r.szPath = p.job.szPath;
            r.szError = "No counting process could take the file";
            m_failed.emplace_back(p.nSeq, std::move(r));
        }
        return;
    }
    for (Pending &p : pending)
        send(pWorker, p);
}

bool WorkerPool::collect(uint64_t *pnSeq, FileResult *pResult) {
    if (!m_failed.empty()) {
        *pnSeq = m_failed.front().first;
        *pResult = std::move(m_failed.front().second);
        m_failed.pop_front();
        return true;
    }
    if (m_nInFlight == 0)
        return false;
    std::vector<pollfd> fds;
    std::vector<Worker *> owners;
    for (Worker &w : m_workers)
        if (!w.pending.empty() && w.fdResults >= 0) {
            fds.push_back(pollfd{w.fdResults, POLLIN, 0});
            owners.push_back(&w);
        }
    if (fds.empty())
        return false;
    while (poll(fds.data(), fds.size(), -1) < 0 && errno == EINTR) {
    }
    for (size_t i = 0; i < fds.size(); i++) {
        if (!fds[i].revents)
            continue;
        Worker *pWorker = owners[i];
        std::string szMessage;
        if (!readMessage(pWorker->fdResults, &szMessage) ||
            !unpackResult(szMessage, pnSeq, pResult) || *pnSeq != pWorker->pending.front().nSeq) {
            lost(pWorker, pnSeq, pResult);
            return true;
        }
        pResult->szPath = pWorker->pending.front().job.szPath;
        pWorker->pending.pop_front();
        m_nInFlight--;
        return true;
    }
    return true;
}

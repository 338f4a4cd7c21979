// The program's allocations refused as a test says, through the one allocator seam
// (platform/memory.h), for as long as the object lives: the program runs exactly the code it
// runs for its users, threaded paths included. Each allocation is offered to the test's choice
// first; among those it picks, the first nSkip go through and the next nTimes (< 0: all) are
// refused.
#pragma once

#include "platform/memory.h"

#include <cstdlib>
#include <functional>
#include <mutex>

class FailingMemory {
  public:
    enum Kind { MALLOC, REALLOC, ALIGNED };
    struct Request {
        Kind kind;
        size_t nBytes;
    };
    typedef std::function<bool(const Request &)> Choice;

    explicit FailingMemory(int nSkip = 0, int nTimes = -1, Choice fnChoice = {})
        : m_nSkip(nSkip), m_nTimes(nTimes), m_fnChoice(std::move(fnChoice)) {
        s_pActive = this;
        PlatformSetMemoryMethods(&s_methods);
    }
    ~FailingMemory() {
        PlatformSetMemoryMethods(nullptr);
        s_pActive = nullptr;
    }
    FailingMemory(const FailingMemory &) = delete;
    FailingMemory &operator=(const FailingMemory &) = delete;

    // Runs at every allocation the choice picks, before it is decided (a test that changes a
    // file while it is loaded waits for the allocation between the load's passes).
    void onChosen(std::function<void(const Request &)> fn) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_fnOnChosen = std::move(fn);
    }
    // Allocations refused so far, and allocations the choice picked.
    int refused() {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_nRefused;
    }
    int chosen() {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_nChosen;
    }

    // Choices by kind and size.
    static Choice any() { return {}; }
    static Choice kindOf(Kind kind) {
        return [kind](const Request &r) { return r.kind == kind; };
    }
    static Choice exactly(Kind kind, size_t nBytes) {
        return [kind, nBytes](const Request &r) { return r.kind == kind && r.nBytes == nBytes; };
    }
    static Choice atLeast(Kind kind, size_t nBytes) {
        return [kind, nBytes](const Request &r) { return r.kind == kind && r.nBytes >= nBytes; };
    }

  private:
    bool refuse(const Request &r) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_fnChoice && !m_fnChoice(r))
            return false;
        m_nChosen++;
        if (m_fnOnChosen)
            m_fnOnChosen(r);
        if (m_nSkip > 0) {
            m_nSkip--;
            return false;
        }
        if (m_nTimes == 0)
            return false;
        if (m_nTimes > 0)
            m_nTimes--;
        m_nRefused++;
        return true;
    }

    static void *failingMalloc(size_t nBytes) {
        return s_pActive && s_pActive->refuse({MALLOC, nBytes}) ? nullptr : std::malloc(nBytes);
    }
    static void *failingRealloc(void *p, size_t nBytes) {
        return s_pActive && s_pActive->refuse({REALLOC, nBytes}) ? nullptr
                                                                 : std::realloc(p, nBytes);
    }
    static void *failingAligned(size_t nAlign, size_t nBytes) {
        return s_pActive && s_pActive->refuse({ALIGNED, nBytes})
                   ? nullptr
                   : std::aligned_alloc(nAlign, nBytes);
    }

    static inline FailingMemory *s_pActive = nullptr;
    static inline const MemoryMethods s_methods = {failingMalloc, failingRealloc, failingAligned};

    std::recursive_mutex m_mutex;
    int m_nSkip;
    int m_nTimes;
    Choice m_fnChoice;
    std::function<void(const Request &)> m_fnOnChosen;
    int m_nRefused = 0;
    int m_nChosen = 0;
};

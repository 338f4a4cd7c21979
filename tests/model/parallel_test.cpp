// The threads shared by the passes: every part runs once, all parts of a round at the same
// time, round after round, from inside a part, and in a forked child.
#include "model/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs a round of nParts in which each part waits until every part has begun, as the loader's
// barrier does; true when every part ran once, part 0 on the caller, each on a thread of its own.
bool roundRunsTogether(size_t nParts) {
    std::mutex m;
    std::condition_variable cv;
    size_t nBegun = 0;
    bool bAllMet = true;
    std::vector<int> runs(nParts, 0);
    std::set<std::thread::id> threads;
    std::thread::id caller = std::this_thread::get_id();
    bool bZeroOnCaller = false;
    fnOnThreads(nParts, [&](size_t k) {
        std::unique_lock<std::mutex> lock(m);
        runs[k]++;
        threads.insert(std::this_thread::get_id());
        if (k == 0)
            bZeroOnCaller = std::this_thread::get_id() == caller;
        if (++nBegun == nParts)
            cv.notify_all();
        if (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return nBegun == nParts; }))
            bAllMet = false;
    });
    return bAllMet && bZeroOnCaller && threads.size() == nParts &&
           std::all_of(runs.begin(), runs.end(), [](int n) { return n == 1; });
}

} // namespace

TEST(PartThreadsTest, EveryPartOfEveryRoundRunsOnceAndAllAtTheSameTime) {
    for (size_t nParts : {2, 8, 1, 3, 8, 5, 12, 2})
        EXPECT_TRUE(roundRunsTogether(nParts)) << nParts << " parts";
    fnOnThreads(0, [](size_t) { ADD_FAILURE() << "no part to run"; });
}

TEST(PartThreadsTest, APartMayRunPartsOfItsOwn) {
    std::atomic<int> nInner{0};
    fnOnThreads(4, [&](size_t) {
        EXPECT_TRUE(roundRunsTogether(3));
        nInner++;
    });
    EXPECT_EQ(nInner.load(), 4);
    EXPECT_TRUE(roundRunsTogether(6));
}

TEST(PartThreadsTest, AForkedChildRunsPartsOfItsOwn) {
    ASSERT_TRUE(roundRunsTogether(4)); // the parent's threads exist before the fork
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        _exit(roundRunsTogether(4) && roundRunsTogether(7) ? 0 : 1);
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
    EXPECT_TRUE(roundRunsTogether(4));
}

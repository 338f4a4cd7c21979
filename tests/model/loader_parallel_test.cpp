// The load split on several threads against the serial load: the same texts, count, words and
// messages for every file, cut at every place, and the serial load whenever a slice fails.
#include "model/linestore.h"
#include "model/loader.h"
#include "model/options.h"
#include "support/failing_memory.h"
#include "support/loader_fixture.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Everything a load leaves that a user could see.
struct LoadResult {
    int nResult = 0;
    std::vector<std::string> texts;
    std::vector<WORD> words;
    std::vector<std::string> messages;

    bool operator==(const LoadResult &) const = default;
};

std::string describe(const LoadResult &r) {
    std::ostringstream out;
    out << "result " << r.nResult << ", " << r.texts.size() << " lines";
    for (const std::string &sz : r.messages)
        out << ", message \"" << sz << "\"";
    return out.str();
}

class LoaderSlicesTest : public LoaderFixture {
  protected:
    // The load's result and the diagnostics it gave.
    LoadResult loadPath(const std::string &szPath) {
        file()->diagnostics.clear();
        LoadResult r;
        r.nResult = LoaderFixture::loadPath(szPath);
        for (LONG l = 0; l < fnLineCount(file()); l++) {
            r.texts.push_back(fnLineText(file(), l));
            r.words.push_back(fnLineInfo(file(), l));
        }
        r.messages = fnTestTakeMessages(file());
        return r;
    }

    void tune(unsigned nSlices, long long lMinBytes) { file()->tuning = {nSlices, lMinBytes}; }

    LoadResult serial(const std::string &szPath) {
        tune(1, -1);
        LoadResult r = loadPath(szPath);
        EXPECT_EQ(file()->nSlicesUsed, 0u);
        return r;
    }

    // Loads the file in nSlices slices; bSplit: whether the slices must stand (not the serial
    // load after a failed slice).
    void expectAsSerial(const std::string &szPath, const std::string &szName, unsigned nSlices,
                        bool bSplit) {
        LoadResult expected = serial(szPath);
        // The words left by the file before must not show through.
        for (LONG l = 0; l < fnLineCount(file()); l++)
            file()->lineStore.lhpLineInfoArr[l] = 0xFFFF;
        tune(nSlices, 0);
        LoadResult got = loadPath(szPath);
        EXPECT_TRUE(got == expected) << szName << ", " << nSlices << " slices: " << describe(got)
                                     << " against " << describe(expected);
        EXPECT_EQ(file()->nSlicesUsed, bSplit ? nSlices : 0u)
            << szName << ", " << nSlices << " slices";
    }
};

struct SliceCase {
    const char *szName;
    std::string szBytes;
    bool bLoads; // the serial load succeeds, so the slices must stand too
};

const std::string s1000(1000, 'x');

// Small files, cut by every number of slices up to one past their length: the cuts then fall at
// every byte, and many slices are empty.
TEST_F(LoaderSlicesTest, SmallFilesCutAtEveryByteLoadAsOnOneThread) {
    const std::vector<SliceCase> cases = {
        {"line feeds", "a\nbb\nccc\n\nd\n", true},
        {"CR LF pairs", "a\r\nbb\r\n\r\nc\r\n", true},
        {"tabs", "\ta\t\n\t\tb\n\t\n\tc", true},
        {"no final line feed", "one\ntwo\nlast", true},
        {"final lone CR", "x\ny\n\r", true},
        {"CR alone is no line end", "a\rb\rc\r\rd", true},
        {"only line feeds", "\n\n\n\n\n", true},
        {"zero bytes", "", true},
        {"one byte", "q", true},
        {"zero byte inside lines", std::string("ab\0cd\nx\0\n\0\n", 11), true},
        {"bytes 128-255", "\x80\xff\n\xe9\xe9\n", true},
    };
    for (int nTabs : {8, 0, 3}) {
        m_settings.nTabs = (short)nTabs;
        for (const SliceCase &c : cases) {
            std::string szPath = m_dir.write("small.c", c.szBytes);
            std::string szName = std::string(c.szName) + ", tabs " + std::to_string(nTabs);
            for (unsigned n = 2; n <= c.szBytes.size() + 1 || n == 2; n++)
                expectAsSerial(szPath, szName, n, c.bLoads);
        }
    }
}

// Lines at the limit and past it where a cut falls inside them, and a line too large in a late
// slice: the message of the serial load, and no file.
TEST_F(LoaderSlicesTest, LinesAtTheLimitAcrossACutLoadAsOnOneThread) {
    std::string szShort;
    for (int i = 0; i < 300; i++)
        szShort += "line " + std::to_string(i) + "\n";
    const std::vector<SliceCase> cases = {
        {"1000 with lf", "a\n" + s1000 + "\nb\n", true},
        {"1000 with crlf", "a\r\n" + s1000 + "\r\nb\r\n", true},
        {"1000 with a tab in it",
         "a\n" + std::string(500, 'x') + "\t" + std::string(492, 'y') + "\n", true},
        {"1000 at the end of the file", "a\n" + s1000, true},
        {"1000 and a cr at the end of the file", "a\n" + s1000 + "\r", true},
        {"1001", "a\n" + s1000 + "y\nb\n", false},
        {"1001 at the end of the file", "a\n" + s1000 + "y", false},
        {"1000 and a cr kept by a second cr", "a\n" + s1000 + "\r\r\nb\n", false},
        {"993 and a tab", "a\n" + std::string(993, 'x') + "\t\n", false},
        {"too large in the last slice", szShort + s1000 + "yy\n" + szShort, false},
        {"too large at the very end", szShort + szShort + s1000 + "yy", false},
    };
    for (const SliceCase &c : cases) {
        std::string szPath = m_dir.write("limit.c", c.szBytes);
        for (unsigned n : {2u, 3u, 4u, 5u, 7u, 8u, 16u})
            expectAsSerial(szPath, c.szName, n, c.bLoads);
    }
    // At any length every one of them loads, on threads as on one.
    file()->bAnyLineLength = true;
    for (const SliceCase &c : cases) {
        std::string szPath = m_dir.write("limit.c", c.szBytes + std::string(70000, 'L') + "\n");
        for (unsigned n : {2u, 3u, 5u, 16u})
            expectAsSerial(szPath, std::string(c.szName) + ", any length", n, true);
    }
}

// A file that is not text is refused by the modern rules whatever the load's split: the slices
// leave it to the serial load, which says why.
TEST_F(LoaderSlicesTest, AFileThatIsNotTextIsRefusedOnThreadsAsOnOne) {
    m_settings.nRules = RS_MODERN;
    std::string szLines;
    for (int i = 0; i < 2000; i++)
        szLines += "line " + std::to_string(i) + "\n";
    std::string szPath = m_dir.write("bin.c", std::string("\x7f"
                                                          "ELF\0\0",
                                                          6) +
                                                  szLines);
    for (unsigned n : {2u, 4u})
        expectAsSerial(szPath, "binary", n, false);
    EXPECT_EQ(
        serial(szPath).messages,
        std::vector<std::string>{szPath + ": Not reading file: not text (it holds a zero byte)"});
}

// A million-line file needs several text blocks in every slice; the blocks of all slices must
// be joined and whole, and the usual dispatch must take the threads where there are several.
TEST_F(LoaderSlicesTest, LargeFilesLoadOnThreadsAsOnOneThread) {
    std::string szBytes;
    for (int i = 0; i < 300000; i++) {
        szBytes += std::to_string(i) + (i % 7 ? " text" : "\tx\t") + std::string(i % 61, 'a');
        szBytes += i % 11 ? "\n" : "\r\n";
    }
    std::string szPath = m_dir.write("large.c", szBytes);
    ASSERT_GT(szBytes.size(), 10u << 20);
    for (unsigned n : {2u, 8u, 13u})
        expectAsSerial(szPath, "large", n, true);

    LoadResult expected = serial(szPath);
    tune(0, -1);
    EXPECT_TRUE(loadPath(szPath) == expected);
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    unsigned nAllowed = (unsigned)CPU_COUNT(&set);
    unsigned nUsual = nAllowed > 1 ? std::min(nAllowed, 8u) : 0u;
    EXPECT_EQ(file()->nSlicesUsed, nUsual);

    // Below the threshold, and with one processor, the serial load runs.
    tune(0, (long long)szBytes.size() + 1);
    EXPECT_TRUE(loadPath(szPath) == expected);
    EXPECT_EQ(file()->nSlicesUsed, 0u);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int nCpu = 0; nCpu < CPU_SETSIZE; nCpu++)
        if (CPU_ISSET(nCpu, &set)) {
            CPU_SET(nCpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    tune(0, 0);
    LoadResult pinned = loadPath(szPath);
    unsigned nUsedPinned = file()->nSlicesUsed;
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
    EXPECT_TRUE(pinned == expected);
    EXPECT_EQ(nUsedPinned, 0u);

    // A test's allocator that refuses nothing leaves the load on its threads.
    tune(0, -1);
    FailingMemory none(0, 0);
    EXPECT_TRUE(loadPath(szPath) == expected);
    EXPECT_EQ(file()->nSlicesUsed, nUsual);
    EXPECT_GT(none.chosen(), 0);
}

// Allocations refused anywhere in a load on threads, one place after another: a slice that
// cannot go on gives way to the serial load, which then loads the file as ever or fails with its
// message; a refusal before the slices fails the load at once. Whatever happens, the file is the
// serial load's or none, and one message says why.
TEST_F(LoaderSlicesTest, RefusedAllocationsOnThreadsGiveTheSerialLoadOrNoFile) {
    std::string szBytes;
    for (int i = 0; i < 120000; i++)
        szBytes +=
            std::to_string(i) + (i % 5 ? " text " : "\tx\t") + std::string(i % 97, 'a') + "\n";
    ASSERT_GT(szBytes.size(), 6u << 20); // more than one text block in all
    std::string szPath = m_dir.write("refused.c", szBytes);
    LoadResult expected = serial(szPath);
    ASSERT_EQ(expected.nResult, 1);
    const std::string szFirstCall = "Tallyquill, lhpLineArray: Insufficient memory, first call";
    const std::vector<std::string> serialMessages = {
        szFirstCall, "Tallyquill: Insufficient memory",
        "Tallyquill: Insufficient memory, fnGlobalNew",
        "Tallyquill, lhpLineInfoArr: Insufficient memory, second call"};
    for (int nTimes : {1, 2}) {
        int nFellBack = 0;
        for (int nSkip = 0;; nSkip++) {
            ASSERT_LT(nSkip, 1000);
            std::string szWhat = std::to_string(nTimes) + " refused after " + std::to_string(nSkip);
            tune(4, 0);
            FailingMemory fail(nSkip, nTimes);
            LoadResult got = loadPath(szPath);
            if (fail.refused() == 0) {
                EXPECT_TRUE(got == expected) << szWhat << ": " << describe(got);
                EXPECT_EQ(file()->nSlicesUsed, 4u);
                break;
            }
            if (got.nResult == 1) {
                EXPECT_TRUE(got == expected) << szWhat << ": " << describe(got);
                nFellBack += file()->nSlicesUsed == 0;
                continue;
            }
            EXPECT_TRUE(got.texts.empty()) << szWhat;
            EXPECT_EQ(fnLineCount(file()), 0) << szWhat;
            ASSERT_EQ(got.messages.size(), 1u) << szWhat << ": " << describe(got);
            // One refusal fails only the line array's first room: any later one has the
            // serial load to fall back to.
            if (nTimes == 1)
                EXPECT_EQ(got.messages[0], szFirstCall) << szWhat;
            else
                EXPECT_NE(std::find(serialMessages.begin(), serialMessages.end(), got.messages[0]),
                          serialMessages.end())
                    << szWhat << ": " << describe(got);
        }
        EXPECT_GT(nFellBack, 0) << nTimes;
    }

    // Every text block refused: the slices give way, and the serial load says what it could not do.
    tune(4, 0);
    FailingMemory blocks(0, -1, FailingMemory::kindOf(FailingMemory::ALIGNED));
    LoadResult got = loadPath(szPath);
    EXPECT_TRUE(got == (LoadResult{0, {}, {}, {"Tallyquill: Insufficient memory"}}))
        << describe(got);
    EXPECT_EQ(file()->nSlicesUsed, 0u);
}

// Every source file the tests and samples hold, and any folder named in TQ_LOADER_CORPUS
// (colon-separated), in a few slice counts.
TEST_F(LoaderSlicesTest, EveryFixtureLoadsAsOnOneThread) {
    std::vector<std::string> files = fnFixtureFiles();
    for (const std::string &szPath : files)
        for (unsigned n : {2u, 3u, 8u})
            expectAsSerial(szPath, szPath, n, serial(szPath).nResult == 1);
    EXPECT_GT(files.size(), 50u);
}

// A file that grows or shrinks between the passes is read again on one thread, which reads
// what the file holds then. Between the passes the line array is made room for every line the
// first pass counted, and a slot more.
TEST_F(LoaderSlicesTest, AFileThatChangesSizeIsLoadedSerially) {
    std::string szBytes;
    const size_t nLines = 5000;
    for (size_t i = 0; i < nLines; i++)
        szBytes += "line " + std::to_string(i) + "\n";
    for (int nChange : {1, -1}) {
        std::string szPath = m_dir.write("changing.c", szBytes);
        LoadResult got;
        {
            FailingMemory between(
                INT_MAX / 2, 0,
                FailingMemory::exactly(FailingMemory::REALLOC, (nLines + 2) * sizeof(char *)));
            between.onChosen([&](const FailingMemory::Request &) {
                if (nChange > 0)
                    std::ofstream(szPath, std::ios::binary | std::ios::app) << "grown\n";
                else
                    std::filesystem::resize_file(szPath, std::filesystem::file_size(szPath) / 2);
            });
            tune(4, 0);
            got = loadPath(szPath);
            EXPECT_EQ(between.chosen(), 1) << nChange;
        }
        EXPECT_EQ(file()->nSlicesUsed, 0u) << nChange;
        LoadResult expected = serial(szPath);
        EXPECT_TRUE(got == expected)
            << nChange << ": " << describe(got) << " against " << describe(expected);
        EXPECT_EQ(got.nResult, 1);
        if (nChange > 0)
            EXPECT_EQ(got.texts.size(), nLines + 1);
        else
            EXPECT_LT(got.texts.size(), nLines);
    }
}

} // namespace

#include "model/linestore.h"
#include "model/loader.h"
#include "model/options.h"
#include "support/failing_memory.h"
#include "support/loader_fixture.h"
#include "support/odd_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

class LoaderTest : public LoaderFixture {
  protected:
    int load(const std::string &szBytes) { return loadPath(m_dir.write("src.c", szBytes)); }

    std::vector<std::string> lines() {
        std::vector<std::string> result;
        for (LONG l = 0; l < fnLineCount(file()); l++)
            result.push_back(fnLineText(file(), l));
        return result;
    }

    // The diagnostics so far, as the desktop shows them, are left for the next to read.
    const Diagnostics &diagnostics() { return file()->diagnostics; }
    std::string lastMessage() {
        const Diagnostics &d = diagnostics();
        return d.empty() ? "" : d.back().szCaption + ": " + d.back().szText;
    }
    void forgetMessages() { file()->diagnostics.clear(); }
};

struct SplitCase {
    const char *szName;
    std::string szBytes;
    std::vector<std::string> expected;
};

TEST_F(LoaderTest, SplitsAtLineFeeds) {
    const std::string sHigh = "\x80\xff\xe9";
    const std::vector<SplitCase> cases = {
        {"lf", "a\nbb\n", {"a", "bb"}},
        {"crlf loads like lf", "a\r\nbb\r\n", {"a", "bb"}},
        {"cr inside a line stays", "a\rb\n", {"a\rb"}},
        {"only one cr is dropped", "a\r\r\n", {"a\r"}},
        {"no final line feed", "a\nlast", {"a", "last"}},
        {"no extra line after final lf", "a\n\n", {"a", ""}},
        {"one line feed is one empty line", "\n", {""}},
        {"zero bytes are zero lines", "", {}},
        {"cr alone is no line end", "a\rb\rc", {"a\rb\rc"}},
        {"zero byte ends the stored text", std::string("ab\0cd\nx\n", 8), {"ab", "x"}},
        {"bytes 128-255 kept", sHigh + "\n", {sHigh}},
        {"tab is eight spaces", "a\tb\n", {"a        b"}},
    };
    for (const SplitCase &c : cases) {
        ASSERT_EQ(load(c.szBytes), 1) << c.szName;
        EXPECT_EQ(lines(), c.expected) << c.szName;
        EXPECT_TRUE(diagnostics().empty()) << c.szName;
    }
}

TEST_F(LoaderTest, TabIsAFixedNumberOfSpacesNotATabStop) {
    m_settings.nTabs = 4;
    ASSERT_EQ(load("abc\tb\n\t\tx\n"), 1);
    EXPECT_EQ(lines(), (std::vector<std::string>{"abc    b", "        x"}));
}

TEST_F(LoaderTest, NewFileStartsWithClearWordsAndReplacesPreviousFile) {
    ASSERT_EQ(load("one\ntwo\nthree\n"), 1);
    file()->lineStore.lhpLineInfoArr[0] = 0xFFFF;
    ASSERT_EQ(load("x\ny\n"), 1);
    EXPECT_EQ(lines(), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(fnLineInfo(file(), 0), 0);
    EXPECT_EQ(fnLineInfo(file(), 1), 0);
}

TEST_F(LoaderTest, ThousandCharactersIsTheLimit) {
    const std::string s1000(1000, 'x');
    struct LimitCase {
        const char *szName;
        std::string szBytes;
        int nResult;
    };
    const std::vector<LimitCase> cases = {
        {"1000 with lf", s1000 + "\n", 1},
        {"1000 with crlf", s1000 + "\r\n", 1},
        {"1000 with cr at end of file", s1000 + "\r", 1},
        {"1000 at end of file", "a\n" + s1000, 1},
        {"1001", s1000 + "y\n", 0},
        {"1001 at end of file", s1000 + "y", 0},
        {"1000 and a cr kept by a second cr", s1000 + "\r\r\n", 0},
        {"993 and a tab", std::string(993, 'x') + "\t\n", 0},
        {"cr-separated lines are one", std::string(600, 'a') + "\r" + std::string(600, 'b'), 0},
    };
    for (const LimitCase &c : cases) {
        forgetMessages();
        EXPECT_EQ(load(c.szBytes), c.nResult) << c.szName;
        if (c.nResult) {
            EXPECT_EQ(std::string(fnLineText(file(), fnLineCount(file()) - 1)), s1000) << c.szName;
        } else {
            EXPECT_EQ(lastMessage(), "Tallyquill, linesplit: Line too large.") << c.szName;
            EXPECT_EQ(diagnostics().back().nCode, DG_LINE_TOO_LARGE) << c.szName;
            EXPECT_EQ(fnLineCount(file()), 0) << c.szName;
        }
    }
}

TEST_F(LoaderTest, LineAcrossChunkBoundaryIsWhole) {
    // 90 lines of 90 bytes, then a line whose middle is the 8192nd byte.
    std::string szBytes;
    for (int i = 0; i < 90; i++)
        szBytes += std::string(89, 'a') + "\n";
    const std::string szAcross = std::string(80, 'p') + "MIDDLE" + std::string(60, 'q');
    szBytes += szAcross + "\n";
    ASSERT_EQ(load(szBytes), 1);
    EXPECT_EQ(fnLineCount(file()), 91);
    EXPECT_EQ(std::string(fnLineText(file(), 90)), szAcross);
}

TEST_F(LoaderTest, ArrayGrowsAtTheThousandthLine) {
    std::string s999, s1000;
    for (int i = 0; i < 999; i++)
        s999 += std::to_string(i) + "\n";
    s1000 = s999 + "999\n";
    // With growth made impossible (no scratch block, which the growth needs), 999 lines still
    // load and the 1000th needs it.
    fnFreeWorkBuffers(file());
    {
        FailingMemory fail(0, 1, FailingMemory::exactly(FailingMemory::MALLOC, 128));
        EXPECT_EQ(fnAllocWorkBuffers(file()), 0);
    }
    EXPECT_EQ(lastMessage(), "Tallyquill: global space problems");
    forgetMessages();
    EXPECT_EQ(load(s999), 1);
    EXPECT_EQ(fnLineCount(file()), 999);
    EXPECT_EQ(load(s1000), 0);
    EXPECT_EQ(lastMessage(), "Tallyquill: Insufficient memory in fnGlobalNew");
    EXPECT_EQ(diagnostics().size(), 1u);
    EXPECT_EQ(fnLineCount(file()), 0);

    fnFreeWorkBuffers(file());
    ASSERT_EQ(fnAllocWorkBuffers(file()), 1);
    std::string sMany;
    for (int i = 0; i < 20000; i++)
        sMany += "line " + std::to_string(i) + "\n";
    ASSERT_EQ(load(sMany), 1);
    EXPECT_EQ(fnLineCount(file()), 20000);
    EXPECT_EQ(std::string(fnLineText(file(), 19999)), "line 19999");
    EXPECT_EQ(std::string(fnLineText(file(), 3999)), "line 3999");
}

// Files of several text blocks, where the next block is made ahead by another thread from the
// file's size: the texts must be whole and in order whether the texts come out shorter than the
// file (CR LF), longer (tabs) or as long, and a second load over the first must not mix them.
TEST_F(LoaderTest, FilesOfSeveralBlocksKeepEveryLine) {
    struct BigCase {
        const char *szName;
        const char *szEnd; // what ends each line
        bool bTab;         // a tab in each line
    };
    const BigCase cases[] = {
        {"line feeds", "\n", false},
        {"CR LF, texts shorter than the file", "\r\n", false},
        {"tabs, texts longer than the file", "\n", true},
    };
    m_settings.nTabs = 16;
    for (const BigCase &c : cases) {
        for (int nLoad = 0; nLoad < 2; nLoad++) {
            std::string szBytes;
            std::vector<std::string> expected;
            for (int i = 0; i < 140000; i++) {
                std::string szLine = std::to_string(nLoad) + ":" + std::to_string(i) + " " +
                                     std::string(60 + i % 37, (char)('a' + i % 26));
                szBytes += szLine + (c.bTab ? "\t" : "") + "x" + c.szEnd;
                expected.push_back(szLine + (c.bTab ? std::string(16, ' ') : "") + "x");
            }
            ASSERT_GT(szBytes.size(), 10u << 20) << c.szName;
            ASSERT_EQ(load(szBytes), 1) << c.szName;
            EXPECT_TRUE(lines() == expected) << c.szName << ", load " << nLoad;
        }
    }
}

// The split as the rules say it, a byte at a time: what the loader must give however it copies.
// Empty with *pbTooLarge set for a file with a line over the limit, unless bAnyLength.
std::vector<std::string> splitByTheRules(const std::string &szBytes, int nTabs, bool *pbTooLarge,
                                         bool bAnyLength = false) {
    std::vector<std::string> lines;
    std::string szLine;
    *pbTooLarge = false;
    auto store = [&]() {
        if (!szLine.empty() && szLine.back() == '\r')
            szLine.pop_back();
        if (szLine.size() > 1000)
            *pbTooLarge = true;
        lines.push_back(szLine.substr(0, szLine.find('\0')));
        szLine.clear();
    };
    for (char c : szBytes) {
        if (c == '\n')
            store();
        else if (c == '\t')
            szLine.append((size_t)nTabs, ' ');
        else
            szLine += c;
        // One character beyond the limit stands only as the carriage return of a CR LF.
        if (szLine.size() > 1001)
            *pbTooLarge = true;
    }
    if (!szLine.empty())
        store();
    if (bAnyLength)
        *pbTooLarge = false;
    if (*pbTooLarge)
        lines.clear();
    return lines;
}

// Files of every mix of plain runs, tabs, carriage returns, zero bytes and line feeds, some
// lines near the limit, across the read chunks: plain stretches are taken many bytes at a time
// and the rest byte by byte, and where the two meet the lines must be the rules' lines.
// With lines of any length (the batch command's modern counts) the same files split alike, and
// the lines past the limit load whole.
TEST_F(LoaderTest, FilesOfEveryMixSplitAsTheRulesSay) {
    const std::string aszPieces[] = {"a",
                                     "bc",
                                     "defghijklmnopqrstuvwxyz0123456789",
                                     "\t",
                                     "\r",
                                     "\n",
                                     "\r\n",
                                     std::string(1, '\0'),
                                     "\x80\xff",
                                     std::string(300, 'w'),
                                     "\t\t\t\t"};
    const int anTabs[] = {0, 1, 3, 8, 16};
    for (bool bAnyLength : {false, true}) {
        std::mt19937 random(13);
        file()->bAnyLineLength = bAnyLength;
        int nTooLarge = 0;
        for (int nFile = 0; nFile < 300; nFile++) {
            forgetMessages();
            m_settings.nTabs = (short)anTabs[nFile % 5];
            // Mostly short lines of a few kinds, so that stretches of plain lines come up often;
            // every fourth file of long lines.
            bool bLong = nFile % 4 == 0;
            std::vector<int> weights = {
                20, 10, 30, 3, 1, bLong ? 1 : 25, bLong ? 0 : 8, 1, 1, bLong ? 1 : 0, 1};
            std::discrete_distribution<int> piece(weights.begin(), weights.end());
            std::string szBytes;
            size_t nSize = 2000 + random() % 30000;
            while (szBytes.size() < nSize)
                szBytes += aszPieces[piece(random)];
            bool bTooLarge = false;
            std::vector<std::string> expected =
                splitByTheRules(szBytes, m_settings.nTabs, &bTooLarge);
            nTooLarge += bTooLarge;
            if (bAnyLength)
                expected = splitByTheRules(szBytes, m_settings.nTabs, &bTooLarge, true);
            ASSERT_EQ(load(szBytes), bTooLarge ? 0 : 1) << "file " << nFile;
            ASSERT_TRUE(lines() == expected)
                << "file " << nFile << ", tabs " << m_settings.nTabs << ", any " << bAnyLength;
            if (bTooLarge) {
                EXPECT_EQ(lastMessage(), "Tallyquill, linesplit: Line too large.") << nFile;
            }
        }
        // Both outcomes came up.
        EXPECT_GT(nTooLarge, 5);
        EXPECT_LT(nTooLarge, 250);
    }
}

// The batch command's modern counts take lines of any length, their tabs and carriage returns
// treated as in any line; the desktop's limit stays where the file does not ask otherwise.
TEST_F(LoaderTest, LinesOfAnyLengthLoadWholeWhenAsked) {
    const std::string s1001(1001, 'x');
    const std::string sHuge = std::string(300000, 'y') + "z";
    struct LongCase {
        const char *szName;
        std::string szBytes;
        std::vector<std::string> expected;
    };
    const std::vector<LongCase> cases = {
        {"1001", s1001 + "\nb\n", {s1001, "b"}},
        {"1001 at end of file", "a\n" + s1001, {"a", s1001}},
        {"crlf after a long line", s1001 + "\r\n", {s1001}},
        {"tabs past the limit",
         std::string(999, 'x') + "\t\t\n",
         {std::string(1015, 'x').replace(999, 16, 16, ' ')}},
        {"a line of many read chunks", "a\n" + sHuge + "\nb\n", {"a", sHuge, "b"}},
        {"two long lines in turn", s1001 + "\n" + sHuge + "\n" + s1001, {s1001, sHuge, s1001}},
        {"cr-separated lines are one",
         std::string(600, 'a') + "\r" + std::string(600, 'b'),
         {std::string(600, 'a') + "\r" + std::string(600, 'b')}},
    };
    for (const LongCase &c : cases) {
        forgetMessages();
        file()->bAnyLineLength = true;
        EXPECT_EQ(load(c.szBytes), 1) << c.szName;
        EXPECT_TRUE(lines() == c.expected) << c.szName;
        EXPECT_TRUE(diagnostics().empty()) << c.szName;
        file()->bAnyLineLength = false;
        EXPECT_EQ(load(c.szBytes), 0) << c.szName;
        EXPECT_EQ(lastMessage(), "Tallyquill, linesplit: Line too large.") << c.szName;
    }
}

// The modern rules count text: a zero byte in a file's first 8000 bytes, as git looks for one,
// refuses it with a message that says why; the classic rules load it as they always have.
TEST_F(LoaderTest, FilesThatAreNotTextAreRefusedByTheModernRules) {
    struct TextCase {
        const char *szName;
        std::string szBytes;
        bool bText;
    };
    // n bytes of text in lines of 80.
    auto text = [](size_t n) {
        std::string sz;
        while (sz.size() < n)
            sz += sz.size() % 81 == 80 ? '\n' : 'a';
        return sz;
    };
    const std::vector<TextCase> cases = {
        {"a zero byte in the first line", std::string("ab\0cd\n", 6), false},
        {"an ELF header",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0",
                     10),
         false},
        {"a zero byte at 7999", text(7999) + std::string(1, '\0') + "\n", false},
        {"a zero byte at 8000", text(8000) + std::string(1, '\0') + "\n", true},
        {"bytes 128-255", "\x80\xff\xfe\n", true},
        {"empty", "", true},
    };
    for (const TextCase &c : cases) {
        forgetMessages();
        m_settings.nRules = RS_CLASSIC;
        EXPECT_EQ(load(c.szBytes), 1) << c.szName;
        m_settings.nRules = RS_MODERN;
        file()->bAnyLineLength = true;
        EXPECT_EQ(load(c.szBytes), c.bText ? 1 : 0) << c.szName;
        if (!c.bText) {
            EXPECT_EQ(diagnostics().back().nCode, DG_NOT_TEXT) << c.szName;
            EXPECT_EQ(diagnostics().back().szText,
                      "Not reading file: not text (it holds a zero byte)")
                << c.szName;
            EXPECT_EQ(fnLineCount(file()), 0) << c.szName;
        }
        file()->bAnyLineLength = false;
    }
}

TEST_F(LoaderTest, EveryFailureHasItsMessageAndLeavesNoFile) {
    using FM = FailingMemory;
    struct FailCase {
        const char *szWhat;
        FM::Choice choice;
        bool bLarge; // more text than the block the load before leaves for it
        const char *szMessage;
    };
    const std::vector<FailCase> cases = {
        {"the line array's first room",
         FM::exactly(FM::REALLOC, FIRST_LINE_CAPACITY * sizeof(char *)), false,
         "Tallyquill, lhpLineArray: Insufficient memory, first call"},
        {"a block for the line texts", FM::kindOf(FM::ALIGNED), true,
         "Tallyquill: Insufficient memory"},
        {"the line array's growth",
         FM::atLeast(FM::REALLOC, FIRST_LINE_CAPACITY * sizeof(char *) + 1), false,
         "Tallyquill: Insufficient memory, fnGlobalNew"},
        {"the words", FM::exactly(FM::REALLOC, 1500 * sizeof(WORD)), false,
         "Tallyquill, lhpLineInfoArr: Insufficient memory, second call"},
    };
    std::string szBytes;
    for (int i = 0; i < 1500; i++)
        szBytes += "x\n";
    std::string szLarge;
    for (int i = 0; i < 110000; i++)
        szLarge += std::string(63, 'x') + "\n";
    file()->tuning.nSlices = 1; // the serial load; the load on threads has tests of its own
    for (const FailCase &c : cases) {
        forgetMessages();
        ASSERT_EQ(load("previous\n"), 1);
        {
            FailingMemory fail(0, -1, c.choice);
            EXPECT_EQ(load(c.bLarge ? szLarge : szBytes), 0) << c.szWhat;
            EXPECT_GT(fail.refused(), 0) << c.szWhat;
        }
        ASSERT_EQ(diagnostics().size(), 1u) << c.szWhat;
        EXPECT_EQ(lastMessage(), c.szMessage) << c.szWhat;
        EXPECT_EQ(diagnostics()[0].nCode, DG_NO_MEMORY) << c.szWhat;
        EXPECT_EQ(fnLineCount(file()), 0) << c.szWhat;
    }
}

TEST_F(LoaderTest, FilesThatCannotBeRead) {
    std::string szMissing = m_dir.file("missing.c");
    EXPECT_EQ(loadPath(szMissing), 0);
    EXPECT_EQ(lastMessage(), szMissing + ": Not reading file");
    EXPECT_EQ(diagnostics().back().nCode, DG_CANNOT_READ);
    EXPECT_EQ(diagnostics().back().nErrno, ENOENT);

    EXPECT_EQ(loadPath(m_dir.path()), 0);
    EXPECT_EQ(lastMessage(), m_dir.path() + ": Not reading file: Is a directory");
    EXPECT_EQ(fnLineCount(file()), 0);

    forgetMessages();
    EXPECT_EQ(loadPath(""), 0);
    EXPECT_TRUE(diagnostics().empty());
}

constexpr long long GiB = 1LL << 30;

// Only plain files are read, and none is waited on: each case ends at once with its message.
TEST_F(LoaderTest, OddFilesEndAtOnceWithAMessage) {
    struct OddCase {
        const char *szName;
        std::function<bool(const std::string &szPath)> make;
        int nResult;
        std::string szReason; // after "Not reading file"; for a load, its lines
        std::vector<std::string> lines;
    };
    const std::vector<OddCase> cases = {
        {"fifo without a writer", odd::makeFifo, 0, ": not a regular file", {}},
        {"link to a device",
         [](const std::string &sz) { return odd::makeLink("/dev/zero", sz); },
         0,
         ": not a regular file",
         {}},
        {"link to a plain file",
         [this](const std::string &sz) {
             return odd::makeLink(m_dir.write("real.c", "a\nb\n"), sz);
         },
         1,
         "",
         {"a", "b"}},
        {"one byte beyond 2 GiB",
         [](const std::string &sz) { return odd::makeSparse(sz, 2 * GiB, "x\n"); },
         0,
         ": larger than 2 GiB",
         {}},
        {"4 GiB and 31 bytes, which 32 bits took for 31",
         [](const std::string &sz) { return odd::makeSparse(sz, 4 * GiB + 31, "x\n"); },
         0,
         ": larger than 2 GiB",
         {}},
    };
    int nCase = 0;
    for (const OddCase &c : cases) {
        SCOPED_TRACE(c.szName);
        forgetMessages();
        std::string szPath = m_dir.file("odd" + std::to_string(nCase++) + ".c");
        ASSERT_TRUE(c.make(szPath));
        EXPECT_EQ(loadPath(szPath), c.nResult);
        EXPECT_EQ(lines(), c.lines);
        if (c.nResult == 0)
            EXPECT_EQ(lastMessage(), szPath + ": Not reading file" + c.szReason);
        else
            EXPECT_TRUE(diagnostics().empty());
    }

    // A FIFO that holds data is no file either; and the largest file the loader takes is read,
    // here up to its first line's end.
    forgetMessages();
    std::string szFifo = m_dir.file("filled.c");
    odd::FilledFifo fifo(szFifo);
    ASSERT_TRUE(fifo.ok());
    EXPECT_EQ(loadPath(szFifo), 0);
    EXPECT_EQ(lastMessage(), szFifo + ": Not reading file: not a regular file");

    forgetMessages();
    std::string szLargest = m_dir.file("largest.c");
    ASSERT_TRUE(odd::makeSparse(szLargest, 2 * GiB - 1, "x\n"));
    EXPECT_EQ(loadPath(szLargest), 0);
    EXPECT_EQ(lastMessage(), "Tallyquill, linesplit: Line too large.") << "its zeros are one line";
}

// The line array grows fourfold, never past what the file can hold nor past a 32-bit count.
TEST(LineCapacityTest, GrowthStopsAtTheHintAndAtTheLargestCount) {
    struct GrowthCase {
        const char *szName;
        LONG lCapacity;
        LONG lHint;
        LONG lNext;
    };
    const std::vector<GrowthCase> cases = {
        {"fourfold", 1000, LINE_CAPACITY_MAX, 4000},
        {"fourfold below the hint", 1000, 5000, 4000},
        {"the hint and a spare slot", 4000, 5000, 5001},
        {"a file that grew goes on fourfold", 5001, 5000, 20004},
        {"a billion lines would overflow fourfold", 1048576000, LINE_CAPACITY_MAX,
         LINE_CAPACITY_MAX},
        {"the largest count cannot grow", LINE_CAPACITY_MAX, LINE_CAPACITY_MAX, 0},
    };
    for (const GrowthCase &c : cases)
        EXPECT_EQ(fnNextLineCapacity(c.lCapacity, c.lHint), c.lNext) << c.szName;
}

TEST_F(LoaderTest, TooManyLinesSaySoWithoutAllocating) {
    LONG lCapacity = LINE_CAPACITY_MAX;
    // Refused, were it tried: it would be reported as memory.
    FailingMemory fail(0, -1, FailingMemory::kindOf(FailingMemory::REALLOC));
    EXPECT_EQ(fnGlobalNew(file(), &lCapacity), 0);
    EXPECT_EQ(lastMessage(),
              "Tallyquill, lhpLineArray: Too many lines: at most 2147483646 can be loaded");
    EXPECT_EQ(diagnostics().back().nCode, DG_TOO_MANY_LINES);
    EXPECT_EQ(fail.chosen(), 0);
    EXPECT_EQ(lCapacity, LINE_CAPACITY_MAX);
    EXPECT_EQ(fnLineCount(file()), 0);
}

TEST_F(LoaderTest, WithoutReadBufferNothingLoads) {
    fnFreeWorkBuffers(file());
    {
        FailingMemory fail(0, -1, FailingMemory::exactly(FailingMemory::MALLOC, READ_BUFFER_SIZE));
        EXPECT_EQ(fnAllocWorkBuffers(file()), 0);
    }
    EXPECT_EQ(lastMessage(), "Tallyquill: No space left in heap for file read!");
    EXPECT_EQ(load("a\n"), 0);
    EXPECT_EQ(fnLineCount(file()), 0);
}

TEST(FileStyleTest, OnlyTheLetterAfterTheFirstDotCounts) {
    const std::vector<std::pair<const char *, short>> cases = {
        {"MAIN.C", FS_C},         {"main.cpp", FS_C},     {"x.cxx", FS_C},
        {"PROG.FOR", FS_FORTRAN}, {"a.f", FS_FORTRAN},    {"b.f77", FS_FORTRAN},
        {"README", FS_NONE},      {"util.h", FS_NONE},    {"x.h.c", FS_NONE},
        {"archive.c.h", FS_C},    {"trailing.", FS_NONE},
    };
    for (const auto &[szName, nStyle] : cases)
        EXPECT_EQ(fnFileStyle(szName), nStyle) << szName;
}

} // namespace

// Tree runs count on threads, each with a loaded file of its own: a tree of many files gives
// exactly what one thread gives, every count and message stays with the file it belongs to,
// and a thread that runs out of memory fails only the file it was counting.
#include "batch/walk.h"
#include "masks/gra.h"
#include "support/cli_run.h"
#include "support/failing_memory.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

typedef std::vector<long> Counts; // blank, comment, program, all; normal then masked

Counts jsonCounts(const json &object) {
    Counts counts;
    for (const char *szPart : {"normal", "masked"})
        for (const char *szKey : {"blank", "comment", "program", "all"})
            counts.push_back(object.at(szPart).at(szKey));
    return counts;
}

// What a file of the tree must give, worked out as it is made.
struct Expected {
    std::string szError;               // plain runs: why it fails; empty when it is counted
    Counts counts;                     // plain runs
    std::vector<std::string> headings; // --functions
    std::vector<long> firstLines;      // each function's first line
    bool bGra = false;                 // a .GRA file that fits: line 1 (a comment) masked
    bool bIncompatible = false;        // a .GRA file of one line fewer: asked about
    Counts masked;                     // with the .GRA file applied
};

const std::string QUESTION = "Incompatible .GRA file information";

// The .GRA file the desktop saves for lLines lines with the first one masked.
void saveGraMaskingLineOne(const std::string &szSource, LONG lLines) {
    LoadedFile file;
    std::vector<WORD> infos((size_t)lLines, 0);
    infos[0] = LI_MASKED | LI_SHOWN_MASKED;
    fnTestStoreLines(&file, std::vector<std::string>((size_t)lLines, "x"), infos);
    fs::path path(szSource);
    ASSERT_EQ(fnSaveGra(&file, Settings{}, path.filename().c_str(), path.parent_path().c_str()), 0);
    ASSERT_TRUE(fnTakeDiagnostics(&file).empty());
}

// 300 entries over 24 folders: C files of every mix of comments, blanks and functions,
// FORTRAN units, lines too long, dangling links, and .GRA files that fit or do not.
class ThreadsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int k = 0; k < 300; k++)
            make(k);
    }

    void make(int k) {
        char szName[64];
        std::string szFolder = "tree/d" + std::to_string(k % 24 / 10) + std::to_string(k % 24 % 10);
        Expected e;
        if (k % 17 == 3) {
            std::snprintf(szName, sizeof szName, "/link%03d.c", k);
            fs::create_directories(m_dir.file(szFolder));
            fs::create_symlink("nowhere.c", m_dir.file(szFolder + szName));
            e.szError = "Cannot follow the link: No such file or directory";
        } else if (k % 13 == 5) {
            std::snprintf(szName, sizeof szName, "/long%03d.c", k);
            m_dir.write(szFolder + szName, "int ok;\n" + std::string(1001, 'x') + "\n");
            e.szError = "Line too large.";
        } else if (k % 5 == 2) {
            std::snprintf(szName, sizeof szName, "/s%03d.f", k);
            std::string szUnit = "S" + std::to_string(k);
            m_dir.write(szFolder + szName, "C     " + szUnit + "\n      SUBROUTINE " + szUnit +
                                               "(X)\n      X = 1.0\n      END\n");
            e.counts = {0, 1, 3, 4, 0, 0, 0, 0};
            e.headings = {"      SUBROUTINE " + szUnit + "(X)"};
            e.firstLines = {2};
        } else {
            std::snprintf(szName, sizeof szName, "/c%03d.c", k);
            long nComment = 1 + k % 4, nBlank = k % 3, nFunctions = k % 5;
            std::string szText;
            for (long i = 0; i < nComment; i++)
                szText += "/* c */\n";
            szText += std::string((size_t)nBlank, '\n');
            for (long j = 0; j < nFunctions; j++) {
                std::string szHeading =
                    "int f" + std::to_string(k) + "_" + std::to_string(j) + "(void)";
                szText += szHeading + "\n{\n    return " + std::to_string(j) + ";\n}\n";
                e.headings.push_back(szHeading);
                e.firstLines.push_back(nComment + nBlank + 4 * j + 1);
            }
            long nProgram = 4 * nFunctions;
            e.bGra = k % 9 == 1;
            e.bIncompatible = k % 9 == 4;
            std::string szPath = m_dir.write(szFolder + szName, szText);
            if (e.bGra || e.bIncompatible)
                saveGraMaskingLineOne(szPath, (LONG)(nComment + nBlank + nProgram));
            if (e.bIncompatible) {
                m_dir.write(szFolder + szName, szText + "int more;\n");
                nProgram++;
            }
            long nAll = nComment + nBlank + nProgram;
            e.counts = {nBlank, nComment, nProgram, nAll, 0, 0, 0, 0};
            e.masked = {nBlank, nComment - 1, nProgram, nAll - 1, 0, 1, 0, 1};
        }
        m_expected[m_dir.file(szFolder + szName)] = e;
    }

    RunResult run(const std::string &szArgs) {
        return runCli(m_dir, szArgs + " '" + m_dir.file("tree") + "'");
    }

    // Checks every file of a --json --functions run against what it must give, and that
    // standard error tells the same messages, each after its own path, in the output's order.
    void expectEachFileItsOwn(const RunResult &r, bool bApplyGra, bool bYes) {
        json report = json::parse(r.szOut);
        std::string szErr;
        std::vector<std::string> paths;
        long nFailures = 0;
        for (const json &file : report.at("files")) {
            std::string szPath = file.at("path");
            paths.push_back(szPath);
            SCOPED_TRACE(szPath);
            ASSERT_EQ(m_expected.count(szPath), 1u);
            const Expected &e = m_expected.at(szPath);
            std::string szError = e.szError;
            std::string szNote; // told of a file counted all the same
            if (bApplyGra && e.bIncompatible && bYes)
                szNote = QUESTION + " [answered OK]";
            else if (bApplyGra && e.bIncompatible)
                szError = QUESTION + " [answered Cancel]";
            if (!szError.empty()) {
                EXPECT_EQ(file.value("error", ""), szError);
                EXPECT_FALSE(file.contains("functions"));
                szErr += "tallyquill-cli: " + szPath + ": " + szError + "\n";
                nFailures++;
                continue;
            }
            EXPECT_FALSE(file.contains("error")) << file.dump();
            bool bMasked = bApplyGra && (e.bGra || e.bIncompatible);
            EXPECT_EQ(jsonCounts(file), bMasked ? e.masked : e.counts);
            std::vector<std::string> headings;
            std::vector<long> firstLines;
            for (const json &fn : file.at("functions")) {
                headings.push_back(fn.at("heading"));
                firstLines.push_back(fn.at("first"));
            }
            EXPECT_EQ(headings, e.headings);
            EXPECT_EQ(firstLines, e.firstLines);
            if (!szNote.empty())
                szErr += "tallyquill-cli: " + szPath + ": " + szNote + "\n";
        }
        std::vector<std::string> sorted = paths;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(paths, sorted) << "path order";
        EXPECT_EQ(paths.size(), m_expected.size());
        EXPECT_EQ(r.szErr, szErr);
        EXPECT_EQ(report.at("totals").at("all").at("failures"), nFailures);
        EXPECT_EQ(r.nStatus, nFailures ? 1 : 0);
    }

    TempDir m_dir;
    std::map<std::string, Expected> m_expected; // by full path
};

TEST_F(ThreadsTest, EightThreadsGiveWhatOneGives) {
    for (const char *szForm : {"--json --functions", "", "--csv", "--json --functions --apply-gra",
                               "--apply-gra --yes", "--json --functions --two-line --tabs 3"}) {
        SCOPED_TRACE(szForm);
        RunResult one = run(std::string("report --jobs 1 ") + szForm);
        RunResult eight = run(std::string("report --jobs 8 ") + szForm);
        EXPECT_FALSE(one.szOut.empty());
        EXPECT_EQ(one.szOut, eight.szOut);
        EXPECT_EQ(one.szErr, eight.szErr);
        EXPECT_EQ(one.nStatus, eight.nStatus);
    }
}

TEST_F(ThreadsTest, EveryCountAndMessageStaysWithItsFile) {
    expectEachFileItsOwn(run("report --json --functions --jobs 8"), false, false);
}

// Each file's .GRA file is applied by the thread that counts it, in that file's folder; the
// question is asked of the files whose .GRA file does not fit, each on its own, and --yes
// answers it.
TEST_F(ThreadsTest, GraQuestionsAreAskedAndAnsweredFileByFile) {
    expectEachFileItsOwn(run("report --json --functions --apply-gra --jobs 8"), true, false);
    expectEachFileItsOwn(run("report --json --functions --apply-gra --yes --jobs 8"), true, true);
}

// ---- The counting threads in the process ----

// Files of k + 1 program lines each, and one of 3000 lines.
class WalkThreadsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int k = 0; k < 40; k++)
            m_paths.push_back(m_dir.write("f" + std::to_string(k) + ".c", lines(k + 1)));
        m_szBig = m_dir.write("big.c", lines(3000));
    }
    static std::string lines(int n) {
        std::string sz;
        for (int i = 0; i < n; i++)
            sz += "int x;\n";
        return sz;
    }

    // The results of a walk of the files on four threads, by path.
    std::map<std::string, FileResult> countAll(const std::vector<std::string> &paths) {
        TreeOptions opts;
        opts.paths = paths;
        TreeWalk walk(opts, 4, m_settings);
        std::string szError;
        std::map<std::string, FileResult> results;
        EXPECT_TRUE(walk.start(&szError)) << szError;
        walk.run([&](const FileResult &r) {
            results[r.szPath] = r;
            return true;
        });
        return results;
    }
    void expectCounted(const std::map<std::string, FileResult> &results) {
        for (size_t i = 0; i < m_paths.size(); i++) {
            SCOPED_TRACE(m_paths[i]);
            ASSERT_EQ(results.count(m_paths[i]), 1u);
            EXPECT_EQ(results.at(m_paths[i]).szError, "");
            EXPECT_EQ(results.at(m_paths[i]).counts.lProgram[0], (LONG)(i + 1));
        }
    }

    TempDir m_dir;
    std::vector<std::string> m_paths;
    std::string m_szBig;
    CountSettings m_settings{Settings{}, false, false, false};
};

// The room the big file is read into is refused once, on whichever thread counts it: that file
// fails with the model's message, every other file is counted, and the big file is counted the
// next time. (A count reads each file whole: only the big file's room holds its 21,000 bytes.)
TEST_F(WalkThreadsTest, ARefusedAllocationFailsOnlyTheFileItWasFor) {
    std::map<std::string, FileResult> results;
    {
        FailingMemory fail(0, 1, FailingMemory::atLeast(FailingMemory::MALLOC, 3000 * 7 + 1));
        std::vector<std::string> paths = m_paths;
        paths.insert(paths.begin() + 20, m_szBig);
        results = countAll(paths);
        EXPECT_EQ(fail.refused(), 1);
    }
    EXPECT_EQ(results[m_szBig].szError, "No space left in heap for file read!");
    EXPECT_EQ(results[m_szBig].counts.lProgram[0], 0);
    expectCounted(results);

    std::map<std::string, FileResult> again = countAll({m_szBig});
    EXPECT_EQ(again[m_szBig].szError, "");
    EXPECT_EQ(again[m_szBig].counts.lProgram[0], 3000);
}

// Counters whose read buffer is refused are not started; the threads that did start count
// every file.
TEST_F(WalkThreadsTest, ThreadsThatCannotStartLeaveTheWorkToTheOthers) {
    FailingMemory fail(1, -1, FailingMemory::exactly(FailingMemory::MALLOC, READ_BUFFER_SIZE));
    expectCounted(countAll(m_paths));
    EXPECT_EQ(fail.refused(), 1) << "the second counter fails and no more are tried";
}

} // namespace

// Two loaded files in one process never meet: each keeps its own lines, words, functions, report
// and diagnostics, worked on one after the other or on threads at once, as the batch command's
// counting threads work on theirs.
#include "model/commands.h"
#include "model/loadedfile.h"
#include "model_file.h"
#include "support/store_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Everything Read File, Show Functions and Show Report leave that a user could see.
struct Outcome {
    int nLoaded = 0;
    std::vector<std::string> texts;
    std::vector<WORD> words;
    std::vector<std::string> rows;
    std::vector<std::string> report;
    std::vector<std::string> messages;
    bool operator==(const Outcome &) const = default;
};

// A failed load leaves the list and the report of the file before for its caller to close, so
// only its lines and its messages are its own.
Outcome outcomeOf(LoadedFile *pFile, int nLoaded) {
    Outcome r;
    r.nLoaded = nLoaded;
    for (LONG l = 0; l < fnLineCount(pFile); l++) {
        r.texts.push_back(fnLineText(pFile, l));
        r.words.push_back(fnLineInfo(pFile, l));
    }
    r.messages = fnTestTakeMessages(pFile);
    if (!nLoaded)
        return r;
    for (LONG n = 0; n < pFile->functionsList.nRowCount; n++)
        r.rows.push_back(pFile->functionsList.array_fctn[n]);
    for (WORD n = 0; n < pFile->reportText.nLineCount; n++)
        r.report.push_back(pFile->reportText.szLines[n]);
    return r;
}

// One file to read, by the settings it is read with.
struct Job {
    std::string szPath;
    std::string szName;
    Settings settings;
};

Outcome readAndReport(LoadedFile *pFile, const Job &job) {
    int nLoaded =
        fnReadFileModel(pFile, job.settings, job.szPath.c_str(), job.szName.c_str(), false);
    if (nLoaded) {
        fnShowFunctionsModel(pFile, job.settings);
        fnShowReportModel(pFile, job.settings, 0, job.szName.c_str());
    }
    return outcomeOf(pFile, nLoaded);
}

class TwoFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        Settings twoLines;
        twoLines.nTwoLine = FT_TWO_LINES;
        twoLines.nTabs = 3;
        Settings modern;
        modern.nRules = RS_MODERN;
        // Large enough for the load and the classification to take threads of their own.
        std::string szLarge;
        for (int i = 0; i < 150000; i++)
            szLarge += "int f" + std::to_string(i) + "(void)\n{\n\treturn 0; /* " +
                       std::string(i % 23, 'c') + " */\n}\n";
        m_jobs = {
            {TQ_SAMPLES "/wordfreq.c", "wordfreq.c", twoLines},
            {TQ_SAMPLES "/trapez.f", "trapez.f", modern},
            {m_dir.file("missing.c"), "missing.c", Settings{}},
            {m_dir.write("large.c", szLarge), "large.c", Settings{}},
        };
        for (const Job &job : m_jobs) {
            ModelFile file;
            m_alone.push_back(readAndReport(&file, job));
        }
        ASSERT_EQ(m_alone[0].nLoaded, 1);
        ASSERT_FALSE(m_alone[0].rows.empty());
        ASSERT_FALSE(m_alone[1].rows.empty());
        ASSERT_EQ(m_alone[2].messages.size(), 1u);
        ASSERT_GT(m_alone[3].texts.size(), 500000u);
    }

    TempDir m_dir;
    std::vector<Job> m_jobs;
    std::vector<Outcome> m_alone; // each job's outcome in a file of its own
};

TEST_F(TwoFiles, StepsTakenInTurnKeepEachFilesOwn) {
    ModelFile first, second;
    EXPECT_TRUE(readAndReport(&first, m_jobs[0]) == m_alone[0]);
    EXPECT_TRUE(readAndReport(&second, m_jobs[1]) == m_alone[1]);
    // The second file's failed load tells only the second file, and leaves the first as it was.
    EXPECT_TRUE(readAndReport(&second, m_jobs[2]) == m_alone[2]);
    EXPECT_TRUE(outcomeOf(&first, 1) == m_alone[0]);
    EXPECT_TRUE(readAndReport(&second, m_jobs[3]) == m_alone[3]);
    EXPECT_TRUE(readAndReport(&first, m_jobs[1]) == m_alone[1]);
    EXPECT_TRUE(outcomeOf(&second, 1) == m_alone[3]);
}

TEST_F(TwoFiles, FilesOnThreadsAtOnceAsEachAlone) {
    std::atomic<int> nDiffering{0};
    std::vector<std::thread> threads;
    for (size_t k = 0; k < 2 * m_jobs.size(); k++)
        threads.emplace_back([&, k] {
            ModelFile file; // each thread's own, read again and again as a counting thread's is
            for (size_t nRound = 0; nRound < 3; nRound++) {
                size_t nJob = (k + nRound) % m_jobs.size();
                if (!(readAndReport(&file, m_jobs[nJob]) == m_alone[nJob]))
                    nDiffering++;
            }
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(nDiffering.load(), 0);
}

} // namespace

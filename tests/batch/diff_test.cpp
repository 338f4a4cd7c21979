// tallyquill-cli diff on a repository the test builds: two commits with every kind of change
// (files added, removed, renamed, modified, the same, a function changed and one added), read
// as revisions and as the two folders they check out to.
#include "support/cli_run.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

struct Change {
    std::string szPath;
    const char *szText; // nullptr: the file is gone in this commit
};

// Hand-checked, a.c from the first commit to the second, as git's line diff pairs its lines
// (f's closing brace stays with the last one): program lines 3 same ("int f(int x)", "{",
// "}"), 1 modified (the return), 4 added; comment 1 same, 1 added; blank 1 added.
const std::vector<Change> s_aFirst = {
    {"a.c", "/* a */\nint f(int x)\n{\n    return x;\n}\n"},
    {"gone.c", "int gone;\n"},
    {"old.c", "int moved;\n// moved\n"},
    {"keep.c", "int keep;\n\n"},
    {"prog/solve.f", "C     SOLVE\n      SUBROUTINE SOLVE\n      X = 1\n      END\n"},
    {"notes.txt", "not a source\n"},
};
const std::vector<Change> s_aSecond = {
    {"a.c", "/* a */\nint f(int x)\n{\n    return g(x) + 1;\n}\n\n// g\nint g(int y)\n{\n    "
            "return y;\n}\n"},
    {"gone.c", nullptr},
    {"old.c", nullptr},
    {"new.c", "int moved;\n// moved\n"},
    {"added.c", "int added;\n"},
    {"prog/solve.f", "C     SOLVE\nC     ONCE\n      SUBROUTINE SOLVE\n      X = 2\n      END\n"},
    {"packed.c", "\x1f\x8b\x08"},
};

class DiffTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (system("command -v git >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "git is needed to build the repository";
        commit(s_aFirst, "one");
        commit(s_aSecond, "two");
        for (const char *szRevision : {"HEAD~1", "HEAD"})
            git("worktree add -q --detach '" + m_dir.file(szRevision) + "' " + szRevision);
    }
    void git(const std::string &szArgs) {
        RunResult r = runShell(m_dir, "git -C '" + m_dir.file("repo") +
                                          "' -c user.name=t -c user.email=t@t " + szArgs);
        ASSERT_EQ(r.nStatus, 0) << szArgs << r.szErr;
    }
    void commit(const std::vector<Change> &changes, const char *szMessage) {
        if (changes.data() == s_aFirst.data()) {
            m_dir.write("repo/.gitignore", "");
            git("init -q .");
        }
        for (const Change &c : changes) {
            if (c.szText)
                m_dir.write("repo/" + c.szPath, c.szText);
            else
                git("rm -q '" + c.szPath + "'");
        }
        // The packed file holds a zero byte: written apart, as a literal cannot end in it.
        if (changes.data() == s_aSecond.data())
            m_dir.write("repo/packed.c", std::string("\x1f\x8b\x08\0\0", 5));
        git("add -A .");
        git(std::string("commit -qm ") + szMessage);
    }
    RunResult run(const std::string &szArgs) {
        return runShell(m_dir, "cd '" + m_dir.file("repo") + "' && TALLYQUILL_HOME='" +
                                   m_dir.file("home") + "' '" TQ_CLI "' " + szArgs);
    }
    TempDir m_dir;
};

// "status path" of each CSV file row, in order.
std::vector<std::string> statuses(const std::string &szCsv) {
    std::vector<std::string> rows;
    std::istringstream in(szCsv);
    std::string szLine;
    while (std::getline(in, szLine))
        if (szLine.rfind("file,", 0) == 0) {
            std::istringstream row(szLine);
            std::string szRow, szStatus, szPath;
            std::getline(row, szRow, ',');
            std::getline(row, szStatus, ',');
            std::getline(row, szPath, ',');
            rows.push_back(szStatus + " " + szPath);
        }
    return rows;
}

TEST_F(DiffTest, EveryFileIsToldWhatBecameOfIt) {
    RunResult r = run("diff --csv HEAD~1 HEAD");
    EXPECT_EQ(r.nStatus, 0) << r.szErr;
    EXPECT_EQ(r.szErr, "tallyquill-cli: 1 file passed by: not text\n");
    const std::vector<std::string> expected = {"modified a.c",   "added added.c",
                                               "removed gone.c", "same keep.c",
                                               "renamed new.c",  "modified prog/solve.f"};
    EXPECT_EQ(statuses(r.szOut), expected);
    // The folders the revisions check out to give the same rows.
    RunResult folders =
        run("diff --csv '" + m_dir.file("HEAD~1") + "' '" + m_dir.file("HEAD") + "'");
    EXPECT_EQ(folders.szOut, r.szOut);
    // The table lists what changed, and the renamed file's old name.
    RunResult table = run("diff HEAD~1 HEAD");
    EXPECT_EQ(table.szOut.find("keep.c"), std::string::npos);
    EXPECT_NE(table.szOut.find("  C           new.c (was old.c)\n"), std::string::npos)
        << table.szOut;
    EXPECT_NE(table.szOut.find("All         6 files: 1 added, 1 removed, 2 modified, 1 renamed, "
                               "1 same\n"),
              std::string::npos)
        << table.szOut;
}

TEST_F(DiffTest, LineCountsAreHandCheckedAndAddUpToEachVersionCountedAlone) {
    json diff = json::parse(run("diff --json HEAD~1 HEAD").szOut);
    EXPECT_EQ(diff.at("schema"), "tallyquill-diff");
    const json &a = diff.at("files").at(0);
    ASSERT_EQ(a.at("path"), "a.c");
    EXPECT_EQ(a.at("program"), json::parse(R"({"same":3,"added":4,"removed":0,"modified":1})"));
    EXPECT_EQ(a.at("comment"), json::parse(R"({"same":1,"added":1,"removed":0,"modified":0})"));
    EXPECT_EQ(a.at("blank"), json::parse(R"({"same":0,"added":1,"removed":0,"modified":0})"));
    // Each version's lines are the same and modified ones with those added, or removed.
    std::map<std::string, long> counted[2];
    for (int nSide = 0; nSide < 2; nSide++) {
        json report =
            json::parse(run("report --json '" + m_dir.file(nSide ? "HEAD" : "HEAD~1") + "'").szOut);
        for (const char *szCategory : {"blank", "comment", "program"})
            counted[nSide][szCategory] = report.at("totals").at("all").at("normal").at(szCategory);
    }
    for (const char *szCategory : {"blank", "comment", "program"}) {
        SCOPED_TRACE(szCategory);
        const json &lines = diff.at("totals").at("all").at(szCategory);
        long lKept = (long)lines.at("same") + (long)lines.at("modified");
        EXPECT_EQ(lKept + (long)lines.at("removed"), counted[0][szCategory]);
        EXPECT_EQ(lKept + (long)lines.at("added"), counted[1][szCategory]);
    }
}

TEST_F(DiffTest, TheJsonHoldsToItsSchema) {
    if (system("python3 -c 'import jsonschema' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-jsonschema checks the schema (scripts/setup.sh installs it)";
    for (const char *szArgs : {"--json", "--json --functions --rules modern"}) {
        run(std::string("diff ") + szArgs + " HEAD~1 HEAD >'" + m_dir.file("out.json") + "'");
        RunResult check =
            runShell(m_dir, "python3 -c 'import json, jsonschema, sys; jsonschema.validate("
                            "json.load(open(sys.argv[1])), json.load(open(sys.argv[2])))' '" +
                                m_dir.file("out.json") +
                                "' '" TQ_SAMPLES "/../docs/tallyquill-diff.schema.json'");
        EXPECT_EQ(check.nStatus, 0) << szArgs << check.szErr;
    }
}

TEST_F(DiffTest, FunctionsAreMatchedByTheirTitleRows) {
    json diff = json::parse(run("diff --json --functions HEAD~1 HEAD").szOut);
    const json &functions = diff.at("files").at(0).at("functions");
    ASSERT_EQ(functions.size(), 2u) << functions.dump();
    EXPECT_EQ(functions[0].at("heading"), "int f(int x)");
    EXPECT_EQ(functions[0].at("status"), "modified");
    EXPECT_EQ(functions[0].at("program"),
              json::parse(R"({"same":2,"added":1,"removed":0,"modified":1})"));
    EXPECT_EQ(functions[1].at("status"), "added");
    EXPECT_EQ(functions[1].at("program"),
              json::parse(R"({"same":1,"added":3,"removed":0,"modified":0})"));
    const json &solve = diff.at("files").at(5).at("functions");
    ASSERT_EQ(solve.size(), 1u);
    EXPECT_EQ(solve[0].at("status"), "modified");
}

TEST_F(DiffTest, BadVersionsAreUsageErrors) {
    struct Case {
        const char *szName;
        std::string szArgs;
        std::string szErr;
    };
    const std::vector<Case> cases = {
        {"one version", "diff HEAD", "tallyquill-cli: diff takes two versions"},
        {"no such revision", "diff HEAD nowhere",
         "tallyquill-cli: nowhere is neither a folder "
         "nor a revision"},
        {"markdown", "diff --markdown HEAD~1 HEAD", "tallyquill-cli: diff writes a table"},
    };
    for (const Case &c : cases) {
        RunResult r = run(c.szArgs);
        EXPECT_EQ(r.nStatus, 2) << c.szName;
        EXPECT_EQ(r.szOut, "") << c.szName;
        EXPECT_EQ(r.szErr.substr(0, c.szErr.size()), c.szErr) << c.szName;
    }
}

// cloc finds a change's program lines by the same kind of line diff (its blank and comment
// lines it takes from counts alone); where the rules meet (no file renamed, C files whose lines
// both classify alike) the program lines agree. cloc leaves out the files that did not change,
// which count here among the same lines.
TEST_F(DiffTest, ProgramLinesAgreeWithClocWhereTheRulesCoincide) {
    if (system("command -v cloc >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "cloc is the reference (bench/setup.sh installs it)";
    RunResult ours = run("diff --json --exclude '[nok]*.c' --exclude '*.f' "
                         "HEAD~1 HEAD");
    RunResult cloc = runShell(m_dir, "cd '" + m_dir.file("repo") +
                                         "' && cloc --quiet --json --git --diff --exclude-ext=f "
                                         "--not-match-f='^(new|old|keep)\\.c$' HEAD~1 HEAD");
    ASSERT_EQ(cloc.nStatus, 0) << cloc.szErr;
    json theirs = json::parse(cloc.szOut);
    json report = json::parse(ours.szOut);
    for (const char *szKind : {"same", "modified", "added", "removed"})
        EXPECT_EQ(report.at("totals").at("all").at("program").at(szKind),
                  theirs.at(szKind).at("C").at("code"))
            << szKind;
}

} // namespace

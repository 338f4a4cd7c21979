// The forms a tree run's output takes beyond the by-file table: the totals alone, per folder,
// sorted, in Markdown, and with files of the same bytes counted once; the JSON of each checked
// against the schema kept in the repository.
#include "support/cli_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reports one small tree in many output forms and compares the text with totals worked out by
// hand. SetUp() writes four C files, two of them with the same bytes, and run() starts the program
// inside the test folder with its arguments pasted into a shell line. csvRows() cuts a CSV report
// down to row kind and path, so that choice and order can be compared apart from the counts. A
// test that adds files to the tree changes the totals of its later runs.
class OutputsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Hand-checked counts (blank, comment, program): a.c 1 1 2, b.c 0 0 1, c.c 0 1 3.
        m_dir.write("tree/a.c", "/* a */\nint a;\n\nint b;\n");
        m_dir.write("tree/lib/b.c", "int b;\n");
        m_dir.write("tree/lib/deep/c.c", "// c\nint c;\nint d;\nint e;\n");
        m_dir.write("tree/copy/a.c", "/* a */\nint a;\n\nint b;\n");
    }
    RunResult run(const std::string &szArgs) {
        return runShell(m_dir, "cd '" + m_dir.path() + "' && TALLYQUILL_HOME='" +
                                   m_dir.file("home") + "' '" TQ_CLI "' " + szArgs);
    }
    // The first two fields of each CSV row but the header, as "row path".
    static std::vector<std::string> csvRows(const std::string &szCsv) {
        std::vector<std::string> rows;
        // Starts at the line end that closes the header and stops at the one with nothing after
        // it, so the text must end in \r\n. In "file,tree/a.c,1" the commas are at 4 and 13, which
        // gives 13 - 4 - 1 = 8 characters of path.
        for (size_t n = szCsv.find("\r\n"); n + 2 < szCsv.size(); n = szCsv.find("\r\n", n + 2)) {
            std::string szRow = szCsv.substr(n + 2, szCsv.find("\r\n", n + 2) - n - 2);
            size_t nComma = szRow.find(',');
            rows.push_back(szRow.substr(0, nComma) + " " +
                           szRow.substr(nComma + 1, szRow.find(',', nComma + 1) - nComma - 1));
        }
        return rows;
    }
    TempDir m_dir;
};

TEST_F(OutputsTest, RowsAreChosenAndOrderedAsAsked) {
    struct Case {
        const char *szName;
        std::string szArgs;
        std::vector<std::string> rows;
    };
    // The files are all C, so a single style row precedes the total row. Neither has a path, hence
    // the trailing blank.
    const std::vector<std::string> totals = {"style ", "total "};
    // Sorting puts the largest first and keeps path order among equals: program lines are 3 for
    // c.c, 2 for both a.c and 1 for b.c. With --by-folder=1, lib/deep folds into lib, whose 1 + 4
    // = 5 lines put it before tree and tree/copy with 4 each.
    const std::vector<Case> cases = {
        {"path order",
         "",
         {"file tree/a.c", "file tree/copy/a.c", "file tree/lib/b.c", "file tree/lib/deep/c.c"}},
        {"summary", "--summary", {}},
        {"sorted by program lines",
         "--sort program",
         {"file tree/lib/deep/c.c", "file tree/a.c", "file tree/copy/a.c", "file tree/lib/b.c"}},
        {"sorted by comments, ties in path order",
         "--sort=comment",
         {"file tree/a.c", "file tree/copy/a.c", "file tree/lib/deep/c.c", "file tree/lib/b.c"}},
        {"each file's folder",
         "--by-folder",
         {"folder tree", "folder tree/copy", "folder tree/lib", "folder tree/lib/deep"}},
        {"one folder deep",
         "--by-folder=1",
         {"folder tree", "folder tree/copy", "folder tree/lib"}},
        {"one deep, by all lines",
         "--by-folder=1 --sort all",
         {"folder tree/lib", "folder tree", "folder tree/copy"}},
        {"unique", "--unique", {"file tree/a.c", "file tree/lib/b.c", "file tree/lib/deep/c.c"}},
    };
    for (const Case &c : cases) {
        RunResult r = run("report --csv " + c.szArgs + " tree");
        EXPECT_EQ(r.nStatus, 0) << c.szName << r.szErr;
        std::vector<std::string> expected = c.rows;
        expected.insert(expected.end(), totals.begin(), totals.end());
        EXPECT_EQ(csvRows(r.szOut), expected) << c.szName;
    }
}

TEST_F(OutputsTest, FolderTotalsAndUniqueCountsAddUp) {
    // The row for tree leaves out the folders that have rows of their own, so the rows sum to the
    // totals: program 2 + 2 + 4 = 8, files 1 + 1 + 2 = 4.
    RunResult r = run("report --by-folder=1 tree");
    EXPECT_EQ(r.szOut, "   Blank Comments  Program      All  Files       Folder\n"
                       "       1        1        2        4  1           tree\n"
                       "       1        1        2        4  1           tree/copy\n"
                       "       0        1        4        5  2           tree/lib\n"
                       "---------------------------------------------------------------------\n"
                       "       2        3        8       13  C           4 files\n"
                       "       2        3        8       13  All         4 files\n");
    r = run("report --unique tree/a.c tree/copy");
    EXPECT_EQ(r.szErr, "tallyquill-cli: 1 file counted once: the same bytes as another\n");
    EXPECT_NE(r.szOut.find("       1        1        2        4  All         1 file\n"),
              std::string::npos)
        << r.szOut;
    // In JSON the duplicate keeps an entry, which points to the file counted in its place.
    r = run("report --unique --json tree");
    EXPECT_NE(r.szOut.find("\n{\"path\":\"tree/copy/a.c\",\"duplicate_of\":\"tree/a.c\"},\n"),
              std::string::npos)
        << r.szOut;
    EXPECT_NE(r.szOut.find("\"failures\":0,\"skipped\":0,\"duplicates\":1}"), std::string::npos);
}

TEST_F(OutputsTest, MarkdownIsAPipeTableWithItsTotalsInBold) {
    m_dir.write("tree/odd|name_*.c", "int x;\n");
    // The quotes keep the shell from reading | as a pipe and * as a wildcard. In the table |, _
    // and * take a backslash to stand as plain text.
    RunResult r = run("report --markdown tree/lib 'tree/odd|name_*.c'");
    EXPECT_EQ(r.nStatus, 0) << r.szErr;
    EXPECT_EQ(r.szOut, "| Blank | Comments | Program | All | Style | File |\n"
                       "|---:|---:|---:|---:|:---|:---|\n"
                       "| 0 | 0 | 1 | 1 | C | tree/lib/b.c |\n"
                       "| 0 | 1 | 3 | 4 | C | tree/lib/deep/c.c |\n"
                       "| 0 | 0 | 1 | 1 | C | tree/odd\\|name\\_\\*.c |\n"
                       "| **0** | **1** | **5** | **6** | **C** | **3 files** |\n"
                       "| **0** | **1** | **5** | **6** | **All** | **3 files** |\n");
    // The file added above makes it five files and 8 + 1 = 9 program lines. missing.c brings exit
    // 1 and a note under the table, but is not among the five.
    r = run("report --markdown --rules modern --summary tree missing.c");
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_NE(r.szOut.find("| **2** | **3** | **9** | **14** | **All** | **5 files** |\n\n"
                           "1 failed (see the messages)\n\nCounted by the modern rules.\n"),
              std::string::npos)
        << r.szOut;
}

TEST_F(OutputsTest, EveryJsonFormHoldsToTheSchema) {
    if (system("python3 -c 'import jsonschema' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-jsonschema checks the schema (scripts/setup.sh installs it)";
    m_dir.write("tree/bad.c", std::string(1001, 'x') + "\n");
    m_dir.write("tree/binary.c", std::string("a\0b\n", 4));
    m_dir.write("tree/caf\xE9.c", "int cafe;\n");
    for (const std::string &szArgs :
         {std::string(""), std::string("--functions --two-line"), std::string("--unique"),
          std::string("--by-folder=1 --sort=all"), std::string("--summary"),
          std::string("--rules modern --functions --unique")}) {
        RunResult r = run("report --json " + szArgs + " tree >out.json");
        // Exit 1 is let through, since a report with failures in it must fit the schema too.
        EXPECT_NE(r.nStatus, 2) << szArgs << r.szErr;
        // validate() takes the report, then the schema, and raises on a mismatch, which makes
        // python3 exit nonzero. out.json lies in the test folder because run() changes into it
        // before the redirection.
        RunResult check =
            runShell(m_dir, "python3 -c 'import json, jsonschema, sys; jsonschema.validate("
                            "json.load(open(sys.argv[1])), json.load(open(sys.argv[2])))' '" +
                                m_dir.file("out.json") +
                                "' '" TQ_SAMPLES "/../docs/tallyquill-report.schema.json'");
        EXPECT_EQ(check.nStatus, 0) << szArgs << check.szErr;
    }
}

} // namespace

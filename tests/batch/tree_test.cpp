// tallyquill-cli report on a tree, as a user runs it: a small fixture tree holding every kind
// of entry a walk meets, and the run's output checked against the one-file reports.
#include "support/cli_run.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Hand-checked: blank 2, comments 3, program 9; add() is lines 3-6, twice() lines 9-13.
const char s_szMainC[] = "/* demo */\n"
                         "\n"
                         "int add(int a, int b)\n"
                         "{\n"
                         "    return a + b;\n"
                         "}\n"
                         "\n"
                         "// twice\n"
                         "int twice(int x)\n"
                         "{\n"
                         "    /* doubled */\n"
                         "    return 2 * x;\n"
                         "}\n";

// Five lines under the classic rules: a comment marked by the C in column 1, the unit's heading, a
// blank line, one statement and END. Its one unit, SOLVE, is the fourth function that the
// functions test below counts.
const char s_szSolveF[] = "C     SOLVE ONE\n"
                          "      SUBROUTINE SOLVE(X)\n"
                          "\n"
                          "      X = 1.0\n"
                          "      END\n";

// The non-UTF-8 name: "café.c" in Latin-1.
const std::string s_szLatinName = "caf\xE9.c";

// The path is relative to the temporary folder, so it starts with tree/, and the text is written
// as it stands. std::string holds both, because one name is not UTF-8 and one text is built at
// start-up.
struct FixtureFile {
    std::string szPath;
    std::string szText;
};

// Every kind of entry a walk meets; the links and the pipe are made beside these.
const std::vector<FixtureFile> s_aFixture = {
    {"tree/.gitignore", "build/\n*.gen.c\n!keep.gen.c\n"},
    {"tree/main.c", s_szMainC},
    {"tree/lib/util.c", "int util;\n\n/* u */\n"},
    {"tree/lib/deep/more.cpp", "// more\nint more() { return 1; }\n"},
    {"tree/lib/.gitignore", "skip.c\n"},
    {"tree/lib/skip.c", "int skip;\n"},
    {"tree/lib/keep.gen.c", "int keep;\n"},
    {"tree/lib/drop.gen.c", "int drop;\n"},
    {"tree/prog/solve.f", s_szSolveF},
    {"tree/build/gen.c", "int generated;\n"},
    {"tree/README.txt", "no style\n"},
    {"tree/notes.h", "/* a header */\nint notes;\n"},
    {"tree/.hg/store.c", "int vcs;\n"},
    {"tree/long.c", "int ok;\n" + std::string(1001, 'x') + "\n"},
    {"tree/" + s_szLatinName, "int cafe;\n"},
};

// GoogleTest makes a new object for each test, so each one gets its own folder and tree. That is
// why tests below may add blob.c, a .GRA file or more sources without changing the file lists and
// totals that other tests expect.
class TreeTest : public ::testing::Test {
  protected:
    // The files come first: tree/ and tree/lib/ have to exist before links and a pipe can be put
    // in them.
    void SetUp() override {
        m_szTree = m_dir.file("tree");
        for (const FixtureFile &f : s_aFixture)
            m_dir.write(f.szPath, f.szText);
        // It lies beside the tree, not in it, and gives the link out a real folder to lead to. If
        // a walk followed that link, far.c would turn up in the path lists below.
        m_dir.write("outside/far.c", "int far;\n");
        // A relative target is resolved from the folder that holds the link, so loop leads to tree
        // itself and lib/up, one level down, leads to tree as well. A walk that kept following
        // either would not end.
        fs::create_symlink(".", m_szTree + "/loop");
        fs::create_symlink("..", m_szTree + "/lib/up");
        fs::create_symlink(m_dir.file("outside"), m_szTree + "/out");
        // Creating a link does not need its target. No nowhere.c is ever made, so this entry has
        // to come out as a failure and not vanish from the report.
        fs::create_symlink("nowhere.c", m_szTree + "/dangling.c");
        ::mkfifo((m_szTree + "/pipe.c").c_str(), 0600);
    }
    // The arguments form one shell string, so callers quote paths and patterns themselves; one
    // test below also puts a redirection in it.
    RunResult run(const std::string &szArgs) { return runCli(m_dir, szArgs); }
    // Quoted for use in a command line. Comparisons with output use m_szTree itself, which has no
    // quotes.
    std::string tree() const { return "'" + m_szTree + "'"; }
    TempDir m_dir;
    std::string m_szTree;
};

// The JSON form of a path back to its bytes.
std::string pathBytes(const json &file) {
    std::string szText = file.at("path");
    // Without the flag the text is the path already, and a backslash in it stands for itself.
    // Decoding it anyway would damage such a name, so this return has to come first.
    if (!file.value("path_escaped", false))
        return szText;
    std::string szBytes;
    for (size_t i = 0; i < szText.size(); i++) {
        // For \xE9 the two digits sit at i + 2 and i + 3 and give the single byte 0xE9. Adding 3
        // here and 1 in the loop header steps over all four characters. Looking at i + 1 is
        // defined even for a final backslash, since std::string has a null character at index
        // size().
        if (szText[i] == '\\' && szText[i + 1] == 'x') {
            szBytes += (char)std::stoi(szText.substr(i + 2, 2), nullptr, 16);
            i += 3;
        } else if (szText[i] == '\\') {
            // In escaped text a backslash that does not start \x is the first of a pair: one goes
            // into the result and the second is skipped.
            szBytes += '\\';
            i++;
        } else {
            szBytes += szText[i];
        }
    }
    return szBytes;
}

// Keeps the report's order and includes files that failed, since those have a path too. Each path
// must begin with szTree; the extra 1 drops the slash after it, so TREE/lib/util.c becomes
// lib/util.c.
std::vector<std::string> relativePaths(const json &report, const std::string &szTree) {
    std::vector<std::string> paths;
    for (const json &file : report.at("files"))
        paths.push_back(pathBytes(file).substr(szTree.size() + 1));
    return paths;
}

// Blank, comment, program and all, normal then masked, from the fifteen report lines.
std::vector<long> reportCounts(const std::string &szReport) {
    // Slots 0 to 3 are the normal counts and 4 to 7 the masked ones, the same layout as jsonCounts
    // gives, so the two vectors can be compared directly. A label that is not found leaves its
    // slots at 0.
    std::vector<long> counts(8, 0);
    std::istringstream in(szReport);
    std::string szLine;
    const char *aszLabels[] = {"Blank", "Comments", "Program", "All"};
    // A label counts only at the very start of a line, which is what rfind with position 0 tests;
    // the same word further along a line is passed over.
    while (std::getline(in, szLine))
        for (int k = 0; k < 4; k++)
            if (szLine.rfind(aszLabels[k], 0) == 0) {
                // Once the label is cut off, the stream skips spaces and reads two numbers. For
                // Comments k is 1, so the normal count goes to slot 1 and the masked one to slot
                // 5.
                std::istringstream row(szLine.substr(std::strlen(aszLabels[k])));
                row >> counts[k] >> counts[4 + k];
            }
    return counts;
}

// Works on any object with normal and masked parts: a file, a function or a total. A missing key
// makes at() throw, so an absent count fails the test and is not taken for 0.
std::vector<long> jsonCounts(const json &object) {
    std::vector<long> counts;
    for (const char *szPart : {"normal", "masked"})
        for (const char *szKey : {"blank", "comment", "program", "all"})
            counts.push_back(object.at(szPart).at(szKey));
    return counts;
}

// Turns the style name a report prints into the word --style accepts. Names other than these two
// become none, C++ among them, so it suits reports made by the classic rules only.
const char *styleOption(const std::string &szStyle) {
    return szStyle == "C" ? "c" : szStyle == "FORTRAN 77" ? "fortran" : "none";
}

TEST_F(TreeTest, WalkTakesSourcesInPathOrderAndLeavesOutWhatItShould) {
    RunResult r = run("report --json " + tree());
    // Files that fail still appear in the list, so the expected paths include dangling.c, long.c
    // and pipe.c even though they have no counts.
    EXPECT_EQ(r.nStatus, 1) << "the tree holds files that fail";
    json report = json::parse(r.szOut);
    EXPECT_EQ(report.at("schema"), "tallyquill-report");
    EXPECT_EQ(report.at("version"), 2);
    // Left out: build/, drop.gen.c and lib/skip.c (ignored), README.txt and notes.h (no style), .hg
    // (version control), loop and lib/up (back into the tree: already taken), out (leads out of
    // it).
    const std::vector<std::string> expected = {s_szLatinName,    "dangling.c", "lib/deep/more.cpp",
                                               "lib/keep.gen.c", "lib/util.c", "long.c",
                                               "main.c",         "pipe.c",     "prog/solve.f"};
    EXPECT_EQ(relativePaths(report, m_szTree), expected);
}

// Each case is written as a difference from a run without options, so a new fixture file normally
// changes the walk test's list and not these.
TEST_F(TreeTest, OptionsChangeWhatIsTaken) {
    struct Case {
        const char *szName;
        std::string szOptions;
        std::vector<std::string> added;   // beyond the plain run's files
        std::vector<std::string> removed; // of the plain run's files
    };
    const std::vector<Case> cases = {
        {"no-ignore", "--no-ignore", {"build/gen.c", "lib/drop.gen.c", "lib/skip.c"}, {}},
        {"ext for headers", "--ext h=c", {"notes.h"}, {}},
        {"exclude by name",
         "--exclude 'lib'",
         {},
         {"lib/deep/more.cpp", "lib/keep.gen.c", "lib/util.c"}},
        {"exclude by path", "--exclude 'lib/deep/*'", {}, {"lib/deep/more.cpp"}},
        {"exclude twice", "--exclude '*.f' --exclude 'main.*'", {}, {"main.c", "prog/solve.f"}},
    };
    std::vector<std::string> plain =
        relativePaths(json::parse(run("report --json " + tree()).szOut), m_szTree);
    for (const Case &c : cases) {
        std::vector<std::string> expected = plain;
        for (const std::string &sz : c.removed)
            std::erase(expected, sz);
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        // The added paths were appended at the end, so both lists are sorted before they are
        // compared. Path order is the business of the test above.
        std::sort(expected.begin(), expected.end());
        RunResult r = run("report --json " + c.szOptions + " " + tree());
        std::vector<std::string> got = relativePaths(json::parse(r.szOut), m_szTree);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << c.szName;
    }
}

TEST_F(TreeTest, TotalsAreTheSumOfTheOneFileReports) {
    // Mapping h to C brings in notes.h as a seventh counted file, so the totals also cover a file
    // taken through an option.
    RunResult r = run("report --json --ext h=c " + tree());
    json report = json::parse(r.szOut);
    std::vector<long> sum(8, 0);
    std::map<std::string, std::vector<long>> byStyle;
    int nCounted = 0;
    for (const json &file : report.at("files")) {
        // A failed file has no counts to add; it shows only in the failures total checked below.
        if (file.contains("error"))
            continue;
        std::string szStyle = file.at("style");
        // The style is passed on from the tree's report, so the single run counts notes.h as C too
        // and does not depend on what its extension would give. pathBytes is needed because the
        // shell must get the real bytes of the Latin-1 name, not its escaped form.
        RunResult one = run("report --style " + std::string(styleOption(szStyle)) + " '" +
                            pathBytes(file) + "'");
        ASSERT_EQ(one.nStatus, 0) << pathBytes(file) << one.szErr;
        std::vector<long> counts = reportCounts(one.szOut);
        EXPECT_EQ(jsonCounts(file), counts) << pathBytes(file);
        std::vector<long> &styleSum = byStyle[szStyle];
        // The first file of a style finds an empty vector, which this fills with eight zeros; for
        // later files it changes nothing, so the sums are kept.
        styleSum.resize(8);
        for (int k = 0; k < 8; k++) {
            sum[k] += counts[k];
            styleSum[k] += counts[k];
        }
        nCounted++;
    }
    // The café file, more.cpp, keep.gen.c, util.c, main.c, notes.h and solve.f. It also guards the
    // loop: if no file had been counted, the sums would agree at zero.
    EXPECT_EQ(nCounted, 7);
    const json &totals = report.at("totals");
    EXPECT_EQ(jsonCounts(totals.at("all")), sum);
    EXPECT_EQ(totals.at("all").at("files"), nCounted);
    EXPECT_EQ(totals.at("all").at("failures"), 3);
    for (const auto &style : byStyle)
        EXPECT_EQ(jsonCounts(totals.at("by_style").at(style.first)), style.second) << style.first;
    // Hand-checked: main.c.
    for (const json &file : report.at("files")) {
        if (pathBytes(file) == m_szTree + "/main.c") {
            EXPECT_EQ(jsonCounts(file), (std::vector<long>{2, 3, 8, 13, 0, 0, 0, 0}));
        }
    }
}

TEST_F(TreeTest, FailuresAreToldAndTheRestIsCounted) {
    RunResult r = run("report --json " + tree());
    EXPECT_EQ(r.nStatus, 1);
    json report = json::parse(r.szOut);
    // A map sorts its keys, so this comparison checks which files fail and why, but not their
    // order. The exact text of standard error does that next.
    std::map<std::string, std::string> errors;
    for (const json &file : report.at("files"))
        if (file.contains("error"))
            errors[pathBytes(file).substr(m_szTree.size() + 1)] = file.at("error");
    const std::map<std::string, std::string> expected = {
        {"dangling.c", "Cannot follow the link: No such file or directory"},
        {"long.c", "Line too large."},
        {"pipe.c", "Not a regular file"},
    };
    EXPECT_EQ(errors, expected);
    // Standard error tells each with its path, in the same order.
    EXPECT_EQ(r.szErr, "tallyquill-cli: " + m_szTree +
                           "/dangling.c: Cannot follow the link: No such "
                           "file or directory\n"
                           "tallyquill-cli: " +
                           m_szTree +
                           "/long.c: Line too large.\n"
                           "tallyquill-cli: " +
                           m_szTree + "/pipe.c: Not a regular file\n");

    // Paths named on the command line fail the same way.
    RunResult named = run("report --json '" + m_szTree + "/pipe.c' '" + m_szTree + "/gone.c' '" +
                          m_szTree + "/main.c'");
    EXPECT_EQ(named.nStatus, 1);
    // gone.c is named after pipe.c but told before it: paths from the command line are reported in
    // path order too. A missing file gets a different message from a dangling link met in the
    // walk.
    EXPECT_EQ(named.szErr, "tallyquill-cli: " + m_szTree +
                               "/gone.c: Not reading file: No such "
                               "file or directory\n"
                               "tallyquill-cli: " +
                               m_szTree + "/pipe.c: Not a regular file\n");
    // The files total holds counted files only, so of the three named just main.c is in it.
    EXPECT_EQ(json::parse(named.szOut).at("totals").at("all").at("files"), 1);

    // No entry in lib fails. The link lib/up is passed over silently and does not cost the run its
    // zero status.
    RunResult clean = run("report --json '" + m_szTree + "/lib'");
    EXPECT_EQ(clean.nStatus, 0) << clean.szErr;
    EXPECT_EQ(clean.szErr, "");
}

TEST_F(TreeTest, SameOutputWithOneAndSixteenThreads) {
    for (const char *szForm : {"", "--json --functions", "--csv"}) {
        // One thread sets the standard, and the run with sixteen must match it byte for byte on
        // both streams, in the table, JSON and CSV forms.
        RunResult one = run(std::string("report --jobs 1 ") + szForm + " " + tree());
        RunResult many = run(std::string("report --jobs 16 ") + szForm + " " + tree());
        EXPECT_EQ(one.szOut, many.szOut) << szForm;
        EXPECT_EQ(one.szErr, many.szErr) << szForm;
        EXPECT_EQ(one.nStatus, many.nStatus) << szForm;
        // Two empty outputs would be equal as well, so the comparison means something only if
        // there is output.
        EXPECT_FALSE(one.szOut.empty());
    }
}

// The threads may list a folder and count a file by any path to it; the run takes each by the
// first path in path order, whatever the threads did first: a link to a folder that sorts
// before the folder, a hard link before its other name, a diamond of links.
TEST(LinkedTree, EachFileAndFolderByItsFirstPath) {
    TempDir dir;
    std::string szTree = dir.file("t");
    dir.write("t/z/f.c", "int f;\n");
    dir.write("t/z/deep/g.c", "int g;\n\n");
    fs::create_directories(szTree + "/y");
    fs::create_hard_link(szTree + "/z/f.c", szTree + "/b.c");
    fs::create_symlink("z", szTree + "/a");
    fs::create_symlink("../z", szTree + "/y/one");
    // Relative to y/, so this leads straight to z/deep, a folder that can also be reached through
    // a, y/one and z.
    fs::create_symlink("../z/deep", szTree + "/y/two");
    // The link a sorts before b.c, y and z, so both files are taken through it and the other names
    // add nothing. Within a, deep/g.c comes before f.c.
    const std::vector<std::string> expected = {"a/deep/g.c", "a/f.c"};
    for (const char *szJobs : {"1", "3", "16"}) {
        RunResult r = runCli(dir, std::string("report --json --jobs ") + szJobs + " '" + szTree + "'");
        ASSERT_EQ(r.nStatus, 0) << r.szErr;
        EXPECT_EQ(relativePaths(json::parse(r.szOut), szTree), expected) << szJobs;
    }
}

TEST_F(TreeTest, FunctionCountsAddUpToTheirLines) {
    RunResult r = run("report --json --functions " + tree());
    json report = json::parse(r.szOut);
    int nFunctions = 0;
    for (const json &file : report.at("files")) {
        if (file.contains("error")) {
            // A failed file must have no functions key at all; an empty list would read as a
            // counted file without functions.
            EXPECT_FALSE(file.contains("functions"));
            continue;
        }
        for (const json &fn : file.at("functions")) {
            // Both ends belong to the function, hence the 1: add() runs from 3 to 6, which is 4
            // lines. Each line is either normal or masked, so the two sums together must give
            // exactly that number.
            long lLines = (long)fn.at("last") - (long)fn.at("first") + 1;
            EXPECT_EQ((long)fn.at("normal").at("all") + (long)fn.at("masked").at("all"), lLines)
                << fn.dump();
            nFunctions++;
        }
    }
    EXPECT_EQ(nFunctions, 4); // add, twice, more, SOLVE
    // Hand-checked, and the rows of the Functions list of the file loaded alone.
    for (const json &file : report.at("files")) {
        if (pathBytes(file) != m_szTree + "/main.c")
            continue;
        const json &fns = file.at("functions");
        // ASSERT stops the test here if the number is wrong, because the lines below index both
        // elements.
        ASSERT_EQ(fns.size(), 2u);
        EXPECT_EQ(fns[0].at("heading"), "int add(int a, int b)");
        EXPECT_EQ(fns[0].at("first"), 3);
        EXPECT_EQ(fns[0].at("last"), 6);
        EXPECT_EQ(jsonCounts(fns[0]), (std::vector<long>{0, 0, 4, 4, 0, 0, 0, 0}));
        EXPECT_EQ(fns[1].at("heading"), "int twice(int x)");
        EXPECT_EQ(jsonCounts(fns[1]), (std::vector<long>{0, 1, 4, 5, 0, 0, 0, 0}));
        RunResult rows = run("functions '" + m_szTree + "/main.c'");
        EXPECT_EQ(rows.szOut, "int add(int a, int b)\n   Line limits: 3 6  \n  \n"
                              "int twice(int x)\n   Line limits: 9 13  \n  \n");
    }
}

TEST_F(TreeTest, HeadingsAreTheTitleRowsAndKeepEveryByte) {
    // The parenthesis ends the hex escape in this literal. A letter from a to f or a digit in that
    // place would be read as part of the escape.
    std::string szFile = m_dir.write("heads/latin.c", "int caf\xE9(void)\n{\n    return 0;\n}\n");
    json report = json::parse(run("report --json --functions '" + m_dir.file("heads") + "'").szOut);
    const json &fn = report.at("files").at(0).at("functions").at(0);
    // The doubled backslash is C++ spelling: the parsed heading holds a backslash, an x and two
    // digits. The flag checked next tells a reader that the text has to be decoded, as
    // path_escaped does for paths.
    EXPECT_EQ(fn.at("heading"), "int caf\\xE9(void)");
    EXPECT_EQ(fn.at("heading_escaped"), true);
    report = json::parse(
        run("report --json --functions --two-line '" + m_dir.file("heads") + "'").szOut);
    // With --two-line the heading takes in the following source line too, joined by a real newline
    // that is not escaped.
    EXPECT_EQ(report.at("files").at(0).at("functions").at(0).at("heading"),
              "int caf\\xE9(void)\n{");
}

TEST_F(TreeTest, PathsThatAreNotUtf8AreEscapedNeverDropped) {
    RunResult r = run("report --json " + tree());
    json report = json::parse(r.szOut);
    const json &first = report.at("files").at(0);
    EXPECT_EQ(first.at("path"), m_szTree + "/caf\\xE9.c");
    EXPECT_EQ(first.at("path_escaped"), true);
    // For a plain name the flag is left out, not set to false, which is why pathBytes reads it
    // with a default.
    EXPECT_FALSE(report.at("files").at(1).contains("path_escaped"));
    // The table writes it as the shell quotes it, so that each name reads back as one; CSV,
    // which programs read, gives the bytes as found.
    EXPECT_NE(run("report " + tree()).szOut.find("$'" + m_szTree + "/caf\\xE9.c'\n"),
              std::string::npos);
    // The comma closes the path field, so this also shows that the raw byte is followed directly
    // by the end of the name.
    EXPECT_NE(run("report --csv " + tree()).szOut.find(m_szTree + "/" + s_szLatinName + ","),
              std::string::npos);
}

// Outside a repository the rules are the tree's own: the .gitignore above lib/ does not count
// when lib/ is the tree.
TEST_F(TreeTest, TableAndCsvCarryTheSameCounts) {
    std::string szLib = "'" + m_szTree + "/lib'";
    RunResult table = run("report " + szLib);
    EXPECT_EQ(table.nStatus, 0) << table.szErr;
    const std::string szTop = m_szTree + "/lib";
    EXPECT_EQ(table.szOut,
              "   Blank Comments  Program      All  Style       File\n"
              "       0        1        1        2  C           " +
                  szTop +
                  "/deep/more.cpp\n"
                  "       0        0        1        1  C           " +
                  szTop +
                  "/drop.gen.c\n"
                  "       0        0        1        1  C           " +
                  szTop +
                  "/keep.gen.c\n"
                  "       1        1        1        3  C           " +
                  szTop +
                  "/util.c\n"
                  "---------------------------------------------------------------------\n"
                  "       1        2        4        7  C           4 files\n"
                  "       1        2        4        7  All         4 files\n");
    RunResult csv = run("report --csv " + szLib);
    // Records end in CRLF. Rows of files that were counted end with a comma because the error
    // field is empty; the style row leaves the path empty, and the total row leaves the style
    // empty too. The masked columns are there even when they hold zeros.
    EXPECT_EQ(csv.szOut, "row,path,style,files,failures,blank,comment,program,all,masked_blank,"
                         "masked_comment,masked_program,masked_all,error\r\n"
                         "file," +
                             szTop +
                             "/deep/more.cpp,C,1,0,0,1,1,2,0,0,0,0,\r\n"
                             "file," +
                             szTop +
                             "/drop.gen.c,C,1,0,0,0,1,1,0,0,0,0,\r\n"
                             "file," +
                             szTop +
                             "/keep.gen.c,C,1,0,0,0,1,1,0,0,0,0,\r\n"
                             "file," +
                             szTop +
                             "/util.c,C,1,0,1,1,1,3,0,0,0,0,\r\n"
                             "style,,C,4,0,1,2,4,7,0,0,0,0,\r\n"
                             "total,,,4,0,1,2,4,7,0,0,0,0,\r\n");
}

TEST_F(TreeTest, GraFilesAreAppliedWhereTheyExist) {
    std::string szMain = m_szTree + "/main.c";
    // This run has to come first: it saves the .GRA file that the next two runs apply. ASSERT ends
    // the test if the save fails, since the counts below would then be those of an unmasked file.
    ASSERT_EQ(run("report --mask 3-6 --save-gra '" + szMain + "'").nStatus, 0);
    RunResult r = run("report --json --apply-gra " + tree());
    json report = json::parse(r.szOut);
    for (const json &file : report.at("files")) {
        if (file.contains("error"))
            continue;
        if (pathBytes(file) == szMain)
            EXPECT_EQ(jsonCounts(file), (std::vector<long>{2, 3, 4, 9, 0, 0, 4, 4}));
        else
            EXPECT_EQ(file.at("masked").at("all"), 0) << pathBytes(file);
    }
    RunResult table =
        run("report --apply-gra '" + m_szTree + "/main.c' '" + m_szTree + "/lib/util.c'");
    // Once lines are masked the table has eight number columns: the four normal counts, then the
    // four masked ones.
    EXPECT_NE(table.szOut.find("       2        3        4        9         0        0        4    "
                               "    4  C           " +
                               szMain + "\n"),
              std::string::npos)
        << table.szOut;
}

TEST(RulesTree, EveryFileCountsByTheRulesChosenAndTheOutputSaysSo) {
    TempDir dir;
    // Modern: 1 comment line in each file, and one unit in lower.f; classic: none of either.
    dir.write("src/quote.c", "char q = '\"';\n// remark\n");
    // The lower-case c in column 1 and the END are what tell the rules apart: the loop below
    // expects a comment here by the modern rules and none by the classic ones.
    dir.write("src/lower.f", "c     remark\n      END\n");
    std::string szTree = "'" + dir.file("src") + "'";
    for (const char *szRules : {"classic", "modern"}) {
        bool bModern = std::string(szRules) == "modern";
        RunResult r = runCli(dir, std::string("report --json --functions --jobs 2 --rules ") +
                                      szRules + " " + szTree);
        ASSERT_EQ(r.nStatus, 0) << r.szErr;
        json report = json::parse(r.szOut);
        // The key is there only for the modern rules, so a report without it was counted by the
        // classic ones. The table follows the same pattern with its extra line.
        EXPECT_EQ(report.contains("rules"), bModern) << szRules;
        if (bModern) {
            EXPECT_EQ(report.at("rules"), "modern");
        }
        for (const json &file : report.at("files")) {
            EXPECT_EQ(file.at("normal").at("comment"), bModern ? 1 : 0) << file.at("path");
            RunResult one = runCli(dir, std::string("report --rules ") + szRules + " '" +
                                            std::string(file.at("path")) + "'");
            // The same rules are given to the single run, so the tree and the one-file report must
            // agree under both sets.
            EXPECT_EQ(jsonCounts(file), reportCounts(one.szOut)) << file.at("path");
        }
        RunResult table = runCli(dir, std::string("report --rules ") + szRules + " " + szTree);
        EXPECT_EQ(table.szOut.find("Counted by the modern rules.\n") != std::string::npos, bModern);
    }
}

// The modern rules walk every file type a C, C++ or FORTRAN programmer keeps, headers too, and
// name each file's language; a line of any length is counted, and a file that is not text is
// passed by. The classic rules' walk is the one above.
TEST_F(TreeTest, TheModernRulesTakeEveryFileTypeAndEveryLineLength) {
    m_dir.write("tree/lib/api.hpp", "// api\ninline int api() { return 1; }\n");
    m_dir.write("tree/prog/free.f90", "! free\nsubroutine s\nend subroutine s\n");
    m_dir.write("tree/prog/lower.F", "c     fixed\n      END\n");
    // The literal is split after \x7f because the E that follows is a hex digit and would be read
    // into the escape. The explicit length is needed as well: without it the string would end at
    // the first zero byte.
    m_dir.write("tree/blob.c", std::string("\x7f"
                                           "ELF\0\0\0int x;\n",
                                           13));
    m_dir.write("tree/style.css", "a { }\n");
    RunResult r = run("report --json --rules modern " + tree());
    EXPECT_EQ(r.nStatus, 1) << "the link and the pipe still fail";
    json report = json::parse(r.szOut);
    std::map<std::string, std::string> styles;
    for (const json &file : report.at("files"))
        styles[pathBytes(file).substr(m_szTree.size() + 1)] = file.value("style", "failed");
    const std::map<std::string, std::string> expected = {
        {s_szLatinName, "C"},
        {"dangling.c", "failed"},
        {"lib/api.hpp", "C++"},
        {"lib/deep/more.cpp", "C++"},
        {"lib/keep.gen.c", "C"},
        {"lib/util.c", "C"},
        {"long.c", "C"},
        {"main.c", "C"},
        {"notes.h", "C"},
        {"pipe.c", "failed"},
        {"prog/free.f90", "FORTRAN 90"},
        {"prog/lower.F", "FORTRAN 77"},
        {"prog/solve.f", "FORTRAN 77"},
    };
    // Neither blob.c nor style.css has an entry, not even a failed one, while long.c, which the
    // classic rules refuse, is now counted as C.
    EXPECT_EQ(styles, expected);
    const json &byStyle = report.at("totals").at("by_style");
    EXPECT_EQ(byStyle.at("C++").at("files"), 2);
    EXPECT_EQ(byStyle.at("FORTRAN 90").at("normal").at("comment"), 1);
    EXPECT_EQ(r.szErr.find("long.c"), std::string::npos) << r.szErr;
    EXPECT_EQ(r.szErr.find("blob.c"), std::string::npos) << r.szErr;

    RunResult csv = run("report --csv --rules modern '" + m_szTree + "/prog'");
    // The leading line end ties the match to the start of a record. The 1 and 0 are the files
    // counted and the failures.
    EXPECT_NE(csv.szOut.find("\r\nstyle,,FORTRAN 90,1,0,"), std::string::npos) << csv.szOut;
    RunResult table = run("report --rules modern '" + m_szTree + "/lib'");
    EXPECT_NE(table.szOut.find("  C++         2 files\n"), std::string::npos) << table.szOut;
}

// A file that is not text, named on the command line, is refused with the reason under the
// modern rules, alone or in a tree run; the classic rules count it as they always have.
TEST_F(TreeTest, AFileThatIsNotTextIsRefusedWhenNamed) {
    // The length of 11 takes in the seven bytes of the first line and the four after it, zero byte
    // included. Without it the file would hold only plain text.
    std::string szBlob = m_dir.write("tree/blob.c", std::string("int x;\n\0\x01\x02\n", 11));
    RunResult alone = run("report --rules modern '" + szBlob + "'");
    EXPECT_EQ(alone.nStatus, 1);
    EXPECT_EQ(alone.szOut, "");
    // Alone, the message starts with the path and has no program name in front, unlike the
    // messages of tree runs.
    EXPECT_EQ(alone.szErr, szBlob + ": Not reading file: not text (it holds a zero byte)\n");
    RunResult named =
        run("report --json --rules modern '" + szBlob + "' '" + m_szTree + "/main.c'");
    EXPECT_EQ(named.nStatus, 1);
    // Index 0 is blob.c, which sorts before main.c. The file was asked for by name, so it is
    // listed with its error and not passed by as it is in a walk.
    EXPECT_EQ(json::parse(named.szOut).at("files").at(0).at("error"),
              "Not reading file: not text (it holds a zero byte)");
    EXPECT_EQ(run("report --rules classic '" + szBlob + "'").nStatus, 0);
}

TEST_F(TreeTest, OneFileAloneIsStillTheFifteenLines) {
    RunResult r = run("report '" + m_szTree + "/main.c'");
    EXPECT_EQ(r.nStatus, 0);
    // The expected text is 20 characters with its newline. The line shows the bare file name,
    // although the command was given a full path.
    EXPECT_EQ(r.szOut.substr(0, 20), "File Name:   main.c\n");
    // JSON has one shape only: a single file still comes as a files array, here with one element.
    RunResult j = run("report --json '" + m_szTree + "/main.c'");
    EXPECT_EQ(json::parse(j.szOut).at("files").size(), 1u);
}

TEST_F(TreeTest, UsageErrorsExitWithTwo) {
    struct Case {
        const char *szName;
        std::string szArgs;
        std::string szErrStart;
    };
    // The files a.c and b.c do not exist, yet the expected message is about usage, so the
    // arguments must be refused before a file is opened. The last two cases need --rules classic,
    // because their styles exist in the modern rules.
    const std::vector<Case> cases = {
        {"functions without json", "report --functions " + tree(),
         "tallyquill-cli: --functions goes with --json"},
        {"mask on a tree", "report --mask 1-2 " + tree(),
         "tallyquill-cli: --mask and --save-gra take one file"},
        {"save-gra on two files", "report --save-gra a.c b.c",
         "tallyquill-cli: --mask and --save-gra take one file"},
        {"no jobs", "report --jobs 0 " + tree(), "tallyquill-cli: --jobs takes"},
        {"bad ext", "report --ext inc " + tree(), "tallyquill-cli: --ext takes"},
        {"empty exclude", "report --exclude '' " + tree(), "tallyquill-cli: --exclude takes"},
        {"lines on two files", "lines a.c b.c", "tallyquill-cli: lines takes one FILE (try --help)\n"},
        {"c++ by the classic rules", "report --rules classic --style c++ " + tree(),
         "tallyquill-cli: c++ and fortran90 are styles of the modern rules"},
        {"fortran90 by the classic rules", "report --rules classic --ext inc=fortran90 " + tree(),
         "tallyquill-cli: c++ and fortran90 are styles of the modern rules"},
    };
    for (const Case &c : cases) {
        RunResult r = run(c.szArgs);
        EXPECT_EQ(r.nStatus, 2) << c.szName;
        EXPECT_EQ(r.szOut, "") << c.szName;
        // Only the beginning is compared, so the rest of a message may change. Nothing may reach
        // standard output, or a script could take a refused command for a result.
        EXPECT_EQ(r.szErr.substr(0, c.szErrStart.size()), c.szErrStart) << c.szName;
    }
}

TEST_F(TreeTest, OutputThatCannotBeWrittenFailsAloud) {
    // On Linux each write to /dev/full fails as if the disk were full, so the run must notice the
    // error and must not exit with 0.
    RunResult r = run("report '" + m_szTree + "/lib' >/dev/full");
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_EQ(r.szErr, "tallyquill-cli: cannot write the output: No space left on device\n");
}

TEST_F(TreeTest, ProgressOnlyWhenStandardErrorIsATerminal) {
    RunResult r = run("report --json " + tree());
    // A carriage return is what a progress line uses to go back and overwrite itself. Here
    // standard error is captured and is no terminal, so none may appear.
    EXPECT_EQ(r.szErr.find('\r'), std::string::npos);
    if (system("command -v script >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "script(1) is needed for a terminal";
    // script gives the command a terminal; its standard output still goes to a file.
    std::string szInner = "TALLYQUILL_HOME='" + m_dir.file("home") +
                          "' '" TQ_CLI "' report --json " + tree() + " >'" +
                          m_dir.file("out.json") + "'";
    // The inner command quotes its paths with single quotes so that the whole can stand in double
    // quotes for script. The typescript goes to /dev/null; what the terminal shows is read from
    // the pipe.
    std::string szCommand = "script -qec \"" + szInner + "\" /dev/null";
    FILE *pPipe = popen(szCommand.c_str(), "r");
    std::string szTerminal;
    char buf[4096];
    size_t n;
    // Reads until end of file before pclose, which waits for the command: a full pipe that nobody
    // read could keep the command from ending.
    while ((n = fread(buf, 1, sizeof buf, pPipe)) > 0)
        szTerminal.append(buf, n);
    pclose(pPipe);
    EXPECT_NE(szTerminal.find("files counted"), std::string::npos) << szTerminal;
    // Carriage return followed by the terminal code that erases to the end of the line: the
    // progress line is wiped and not left on the screen.
    EXPECT_NE(szTerminal.find("\r\033[K"), std::string::npos);
    // The JSON went to its own file, so parsing it shows that no progress text got mixed in. The 9
    // files are those listed in the walk test.
    EXPECT_EQ(json::parse(m_dir.read("out.json")).at("files").size(), 9u);
}

} // namespace

namespace {

// Inside a repository the rules are git's: those above the folder named, .git/info/exclude, and
// a folder named on the command line counted even though the repository ignores it.
TEST(RepositoryTree, RulesAreThoseOfTheRepository) {
    TempDir dir;
    // The repository must exist before the files are written, since .git/info/exclude belongs
    // inside it. Without git the test is skipped, not failed.
    if (system(("git init -q '" + dir.file("repo") + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "git is needed to make a repository";
    dir.write("repo/.gitignore", "*.gen.c\nout/\n");
    dir.write("repo/.git/info/exclude", "secret.c\n");
    dir.write("repo/src/a.c", "int a;\n");
    dir.write("repo/src/b.gen.c", "int b;\n");
    dir.write("repo/src/secret.c", "int s;\n");
    dir.write("repo/out/o.c", "int o;\n");
    struct Case {
        const char *szName;
        std::string szPath;
        std::vector<std::string> expected;
    };
    // The second case gives the same single file as the first only if repo/.gitignore and the
    // exclude file still count when the walk starts below them. In the third, out/ is ignored but
    // was named, so its file is counted.
    const std::vector<Case> cases = {
        {"whole repository", "repo", {"repo/src/a.c"}},
        {"rules above the folder", "repo/src", {"repo/src/a.c"}},
        {"ignored folder named", "repo/out", {"repo/out/o.c"}},
    };
    for (const Case &c : cases) {
        RunResult r = runCli(dir, "report --csv '" + dir.file(c.szPath) + "'");
        EXPECT_EQ(r.nStatus, 0) << c.szName << r.szErr;
        std::vector<std::string> got;
        std::istringstream in(r.szOut);
        std::string szLine;
        while (std::getline(in, szLine))
            if (szLine.rfind("file,", 0) == 0)
                got.push_back(szLine.substr(5 + dir.path().size() + 1,
                                            szLine.find(',', 5) - 5 - dir.path().size() - 1));
        EXPECT_EQ(got, c.expected) << c.szName;
    }
}

} // namespace

// The command line as GNU tools read it, and the inputs of a tree run that are not folders:
// standard input, lists of paths, folders left out by name, files that are not text.
#include "support/cli_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Hand-checked: blank 1, comments 1, program 2.
const char s_szSmallC[] = "/* small */\nint a;\n\nint b;\n";

// Runs the command-line program through a shell on a small tree written anew for each test, and
// checks its exit status, standard output and standard error. SetUp() writes the tree, run()
// enters its folder and starts the program, and csvFiles() reduces a CSV report to the paths the
// tests compare. The tests expect exit 0 of a complete run, 1 of one in which a path failed, and 2
// of a command line that cannot be used.
class InputsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir.write("-odd-name.c", s_szSmallC);
        m_dir.write("tree/a.c", s_szSmallC);
        m_dir.write("tree/lib/b.c", "int b;\n");
        m_dir.write("tree/lib.c", "int lib;\n");
        m_dir.write("tree/vendor/lib/c.c", "int c;\n");
        m_dir.write("tree/README", "no source\n");
        // The length 10 is needed because the bytes hold NULs: from the pointer alone the string
        // would stop after three. This is the file the walks pass by as not text, although its
        // name ends in .c.
        m_dir.write("tree/packed.c", std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10) + "x\n");
    }
    // Runs in the test's folder, so that paths are short and as typed.
    RunResult run(const std::string &szArgs, const std::string &szStdin = "") {
        // szStdin becomes the format string of the shell's printf, so a %, a backslash or a single
        // quote in it would not arrive as written. An empty one adds no pipe at all.
        std::string szInput = szStdin.empty() ? "" : "printf '" + szStdin + "' | ";
        // szArgs reaches the shell unquoted, so a test can add a redirection such as < list0 but
        // must quote its own wildcards. The pipe binds tighter than &&, so cd takes effect before
        // the program starts.
        return runShell(m_dir, "cd '" + m_dir.path() + "' && " + szInput + "TALLYQUILL_HOME='" +
                                   m_dir.file("home") + "' '" TQ_CLI "' " + szArgs);
    }
    // The paths of a CSV's file rows, in order.
    static std::vector<std::string> csvFiles(const std::string &szCsv) {
        std::vector<std::string> paths;
        // The newline ties the match to the start of a row, and 6 is the length of the search
        // text. With a match at 0 in "\nfile,tree/a.c,", the comma is at 14, so 14 - 0 - 6 = 8
        // characters are taken. A path holding a comma would be cut there.
        for (size_t n = szCsv.find("\nfile,"); n != std::string::npos;
             n = szCsv.find("\nfile,", n + 1))
            paths.push_back(szCsv.substr(n + 6, szCsv.find(',', n + 6) - n - 6));
        return paths;
    }
    TempDir m_dir;
};

TEST_F(InputsTest, OptionsAreReadAsGnuToolsReadThem) {
    std::string szReport = run("report -- -odd-name.c").szOut;
    ASSERT_EQ(szReport.rfind("File Name:   -odd-name.c\n", 0), 0u) << szReport;
    struct Case {
        const char *szName;
        std::string szArgs;
    };
    // Each gives the same report as the plain command line.
    const std::vector<Case> cases = {
        {"value after =", "report --tabs=4 -- -odd-name.c"},
        {"options after --", "report --tabs 4 -- -odd-name.c"},
        {"an unambiguous abbreviation", "report --ta=4 --rul=classic ./-odd-name.c"},
        {"options after the file", "report ./-odd-name.c --jobs=4 --tabs 4"},
    };
    for (const Case &c : cases) {
        RunResult r = run(c.szArgs);
        EXPECT_EQ(r.nStatus, 0) << c.szName << r.szErr;
        EXPECT_EQ(r.szOut, szReport) << c.szName;
    }
    RunResult r = run("report --csv --jobs=2 -- -odd-name.c tree/a.c");
    EXPECT_EQ(r.nStatus, 0) << r.szErr;
    EXPECT_EQ(csvFiles(r.szOut), (std::vector<std::string>{"-odd-name.c", "tree/a.c"}));
}

TEST_F(InputsTest, AUsageErrorIsOneLineNamingTheProblem) {
    struct Case {
        const char *szName;
        std::string szArgs;
        std::string szErr;
    };
    // The test folder has no a.c at its top, and a missing file gives exit 1 elsewhere, so exit 2
    // here also shows that the usage error comes first.
    const std::vector<Case> cases = {
        {"unknown", "report --frob a.c", "unknown option --frob"},
        {"unknown short", "report -x a.c", "unknown option -x"},
        {"a file like an option", "report -odd-name.c", "unknown option -o"},
        {"ambiguous", "report --tw a.c", "ambiguous option --tw: --two-line, --two-up"},
        {"a value where none is taken", "report --json=1 a.c", "--json takes no value"},
        {"a value missing", "report a.c --jobs", "--jobs takes a number from 1 to 1024"},
        {"a bad value after =", "report --jobs=0 a.c", "--jobs takes a number from 1 to 1024"},
        {"nothing", "",
         "name a command and its files: report FILE, report PATH..., functions FILE, lines "
         "FILE, diff FROM TO, print FILE..., print-report FILE"},
        {"two stdins", "report - --files-from -", "standard input (-) can be read once"},
        {"-0 alone", "report -0 a.c", "-0 goes with --files-from"},
        {"print of stdin", "print - --to x.pdf",
         "print and print-report read files: name the file (./- for one named -)"},
    };
    for (const Case &c : cases) {
        RunResult r = run(c.szArgs);
        EXPECT_EQ(r.nStatus, 2) << c.szName;
        EXPECT_EQ(r.szOut, "") << c.szName;
        EXPECT_EQ(r.szErr, "tallyquill-cli: " + c.szErr + " (try --help)\n") << c.szName;
    }
}

TEST_F(InputsTest, StandardInputIsCountedAsAFileOfItsName) {
    std::string szFile = run("report -- -odd-name.c").szOut;
    RunResult r = run("report --stdin-name=x.c -", s_szSmallC);
    EXPECT_EQ(r.nStatus, 0) << r.szErr;
    EXPECT_EQ(r.szOut.rfind("File Name:   x.c\n", 0), 0u) << r.szOut;
    EXPECT_EQ(r.szOut.substr(r.szOut.find('\n')), szFile.substr(szFile.find('\n')));
    // The doubled backslashes leave \n for printf to turn into line ends. The name x.f makes the
    // text FORTRAN, where a C in column 1 starts a comment, so the two output lines begin with C
    // and P.
    r = run("lines --stdin-name x.f -", "C     NOTE\\n      X = 1\\n");
    EXPECT_EQ(r.szOut.substr(0, 1) + r.szOut.substr(r.szOut.find('\n') + 1, 1), "CP");
    r = run("report -", s_szSmallC);
    EXPECT_EQ(r.szOut.rfind("File Name:   -\nFile Style:  None\n", 0), 0u) << r.szOut;
    r = run("report --csv --stdin-name=in.c - tree/a.c", s_szSmallC);
    EXPECT_EQ(r.nStatus, 0) << r.szErr;
    EXPECT_EQ(csvFiles(r.szOut), (std::vector<std::string>{"in.c", "tree/a.c"}));
    // The last four numbers, blank 2, comment 2, program 4 and all 8, are twice the 1, 1, 2 and 4
    // of one small file.
    EXPECT_NE(r.szOut.find("\ntotal,,,2,0,2,2,4,8,"), std::string::npos) << r.szOut;
}

TEST_F(InputsTest, AListNamesThePathsAndItsSourcesAreTakenAsAWalkTakesThem) {
    m_dir.write("list.txt", "tree/README\ntree/a.c\r\n\ntree/lib\ntree/packed.c\nmissing.c\n");
    // The five names with their NULs take 54 bytes, and the 55th is the literal's own terminator.
    // This list thus ends in an empty entry, as list.txt has an empty line; neither may give a
    // row.
    m_dir.write("list0",
                std::string("tree/README\0tree/a.c\0tree/lib\0tree/packed.c\0missing.c\0", 55));
    // Rows come in path order, not list order: missing.c is last in the lists and first here. It
    // keeps its row though it fails, while tree/README, not being a source, gets none.
    const std::vector<std::string> expected = {"missing.c", "tree/a.c", "tree/lib/b.c"};
    for (const std::string &szArgs :
         {std::string("--files-from list.txt"), std::string("--files-from=list0 -0"),
          std::string("-0 --files-from - < list0")}) {
        RunResult r = run("report --csv " + szArgs);
        EXPECT_EQ(r.nStatus, 1) << szArgs;
        EXPECT_EQ(csvFiles(r.szOut), expected) << szArgs;
        EXPECT_EQ(r.szErr, "tallyquill-cli: missing.c: Not reading file: No such file or "
                           "directory\ntallyquill-cli: 1 file passed by: not text\n")
            << szArgs;
    }
    RunResult r = run("report --csv --files-from list.txt tree/lib.c");
    EXPECT_EQ(csvFiles(r.szOut).size(), 4u);
}

TEST_F(InputsTest, FoldersAreLeftOutByNameAndBinaryFilesPassedBy) {
    struct Case {
        const char *szName;
        std::string szArgs;
        std::vector<std::string> expected;
    };
    // A bare lib drops both folders of that name but not the file lib.c; vendor/lib drops only the
    // one under vendor. tree/lib.c sorts before tree/lib/b.c because a dot is a lower byte than a
    // slash.
    const std::vector<Case> cases = {
        {"everything", "tree", {"tree/a.c", "tree/lib.c", "tree/lib/b.c", "tree/vendor/lib/c.c"}},
        {"a folder's name anywhere", "--exclude-dir lib tree", {"tree/a.c", "tree/lib.c"}},
        {"a folder's path",
         "--exclude-dir=vendor/lib tree",
         {"tree/a.c", "tree/lib.c", "tree/lib/b.c"}},
        {"by the modern rules",
         "--rules modern --exclude-dir 'v*' tree",
         {"tree/a.c", "tree/lib.c", "tree/lib/b.c"}},
    };
    for (const Case &c : cases) {
        RunResult r = run("report --csv " + c.szArgs);
        EXPECT_EQ(r.nStatus, 0) << c.szName << r.szErr;
        EXPECT_EQ(csvFiles(r.szOut), c.expected) << c.szName;
        EXPECT_EQ(r.szErr, "tallyquill-cli: 1 file passed by: not text\n") << c.szName;
    }
    // Named, it is counted as the user asked, by the classic rules.
    EXPECT_EQ(run("report --csv tree/packed.c").nStatus, 0);
}

#ifdef TQ_NO_LIBGIT2
// Without libgit2 the ignore rules cannot be read: a tree run says so and fails, where it once
// counted what they leave out and exited 0; --no-ignore counts without them, and a file named
// alone needs none.
TEST_F(InputsTest, ATreeWhoseIgnoreRulesCannotBeReadFailsAloud) {
    m_dir.write("tree/.gitignore", "lib/\n");
    const std::string szPreload = "LD_PRELOAD='" TQ_NO_LIBGIT2 "' ";
    RunResult r = run("report --csv tree");
    EXPECT_EQ(csvFiles(r.szOut), (std::vector<std::string>{"tree/a.c", "tree/lib.c"}));
    r = runShell(m_dir,
                 "cd '" + m_dir.path() + "' && " + szPreload + "'" TQ_CLI "' report --csv tree");
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_EQ(csvFiles(r.szOut), (std::vector<std::string>{"tree"}));
    EXPECT_EQ(r.szErr, "tallyquill-cli: tree: Cannot read the .gitignore rules (libgit2.so: cannot "
                       "open shared object file); --no-ignore counts without them\n");
    r = runShell(m_dir, "cd '" + m_dir.path() + "' && " + szPreload +
                            "'" TQ_CLI "' report --csv --no-ignore tree tree/a.c");
    EXPECT_EQ(r.nStatus, 0) << r.szErr;
    // These are the four sources of the unfiltered tree: tree/a.c, reached both by the walk and by
    // name, counts once.
    EXPECT_EQ(csvFiles(r.szOut).size(), 4u);
    r = runShell(m_dir, "cd '" + m_dir.path() + "' && " + szPreload +
                            "'" TQ_CLI "' report --csv tree/a.c");
    EXPECT_EQ(r.nStatus, 0) << r.szErr;
}
#endif

} // namespace

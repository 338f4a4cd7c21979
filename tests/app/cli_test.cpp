// The batch command as a user runs it on one file.
#include "support/cli_run.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Hand-checked: blank 2, comments 3, program 4.
const char s_szHandC[] = "/* demo */\n"
                         "\n"
                         "int main(void)\n"
                         "{\n"
                         "    return 0; // done\n"
                         "}\n"
                         "/*\n"
                         "\n"
                         " */\n";

// GoogleTest builds a new fixture object for each test, so the .GRA and ini files one test writes
// belong to its own m_dir and are not meant to carry over to the next.
class CliTest : public ::testing::Test {
  protected:
    // The path that write returns is kept, so a test may write hand.c again with other text and go
    // on using m_szFile.
    void SetUp() override { m_szFile = m_dir.write("hand.c", s_szHandC); }
    // The arguments are one string that is split as a shell would split it, which is why the tests
    // put single quotes around paths; '' passes an empty argument.
    RunResult run(const std::string &szArgs) { return runCli(m_dir, szArgs); }
    TempDir m_dir;
    std::string m_szFile;
};

TEST_F(CliTest, ReportIsTheFifteenLinesByteForByte) {
    RunResult r = run("report '" + m_szFile + "' --mask 1-2");
    EXPECT_EQ(r.nStatus, 0) << r.szErr;
    EXPECT_EQ(r.szErr, "");
    // The two separator lines hold one space each. The whole text is compared, so dropping that
    // space or changing the width of a column fails the test.
    EXPECT_EQ(r.szOut, "File Name:   hand.c\n"
                       "File Style:  C\n"
                       "Report on:   File lines for entire File\n"
                       " \n"
                       "            Normal   Masked    Total\n"
                       "            ------   ------    -----\n"
                       "Blank            1        1        2\n"
                       "Comments         2        1        3\n"
                       "Program          4        0        4\n"
                       "All              7        2        9\n"
                       " \n"
                       "Note that a Comment line is one that\n"
                       "   is completely comment.\n"
                       "Also note that a program line is one\n"
                       "   that includes any non-comment portion.\n");
}

TEST_F(CliTest, LinesShowCategoryWordAndText) {
    RunResult r = run("lines '" + m_szFile + "' --mask 5-5");
    ASSERT_EQ(r.nStatus, 0) << r.szErr;
    EXPECT_EQ(r.szOut, "C 0008 /* demo */\n"
                       "B 0010 \n"
                       "P 0000 int main(void)\n"
                       "P 0000 {\n"
                       "P 0083     return 0; // done\n"
                       "P 0000 }\n"
                       "C 000C /*\n"
                       "B 001C \n"
                       "C 0008  */\n");
}

TEST_F(CliTest, StyleOptionOverridesTheName) {
    RunResult r = run("lines --style none '" + m_szFile + "'");
    ASSERT_EQ(r.nStatus, 0) << r.szErr;
    // The first output line is 18 characters: 7 for "P 0000 ", 10 for the text and 1 for the
    // newline. Without a style the comment marks mean nothing, so the line is program.
    EXPECT_EQ(r.szOut.substr(0, 18), "P 0000 /* demo */\n");
    r = run("report --style fortran '" + m_szFile + "'");
    EXPECT_NE(r.szOut.find("File Style:  FORTRAN 77\n"), std::string::npos);
}

// A file the two rule sets count apart: a character literal holding a double quote, and a
// function inside a namespace.
const char s_szModernC[] = "namespace demo {\n"
                           "char quote() { return '\"'; }\n"
                           "// remark\n"
                           "}\n";

TEST_F(CliTest, RulesOptionChoosesTheRuleSet) {
    std::string szFile = m_dir.write("modern.cpp", s_szModernC);
    RunResult r = run("report --rules modern '" + szFile + "'");
    ASSERT_EQ(r.nStatus, 0) << r.szErr;
    EXPECT_NE(r.szOut.find("File Style:  C++, modern rules\n"), std::string::npos);
    EXPECT_NE(r.szOut.find("Comments         1        0        1\n"), std::string::npos);
    r = run("functions --rules modern '" + szFile + "'");
    EXPECT_EQ(r.szOut, "char quote() { return '\"'; }\n   Line limits: 2 2  \n  \n");
    // Classic treats the .cpp name as C and takes the quote in '"' for the start of a string. The
    // // on the next line then lies inside that string, so no comment is counted.
    r = run("report --rules classic '" + szFile + "'");
    EXPECT_NE(r.szOut.find("File Style:  C\n"), std::string::npos);
    EXPECT_NE(r.szOut.find("Comments         0        0        0\n"), std::string::npos);
    // The quote opens a string that never ends: the namespace block is never closed.
    r = run("functions '" + szFile + "'");
    // This run has neither --rules nor an ini file, so it also pins classic as the default: the
    // modern rules would have listed the function, as above.
    EXPECT_EQ(r.szOut, "");

    // A value that is not known is a usage error with status 2, and no report is printed under
    // some fallback rule set.
    r = run("report --rules newest '" + szFile + "'");
    EXPECT_EQ(r.nStatus, 2);
    EXPECT_EQ(r.szOut, "");
    // Only the first line of the error text is compared, so whatever follows it may change freely.
    EXPECT_EQ(r.szErr.substr(0, r.szErr.find('\n')),
              "tallyquill-cli: --rules takes classic or modern (try --help)");
}

// One file by the modern rules: its name's extension tells the language, a line of any length
// is counted and a function found across it; the classic rules keep the limit and the style of
// the letter after the first dot.
TEST_F(CliTest, TheModernRulesTakeLongLinesAndTellTheLanguage) {
    std::string szTable = "int t[] = {" + std::string(3000, '1') + "};\nint f(void) {\n}\n";
    // The two dots tell the rule sets apart: the modern rules go by the final .c, while the letter
    // after the first dot is a v.
    std::string szFile = m_dir.write("lib.v2.c", szTable);
    RunResult r = run("report --rules modern '" + szFile + "'");
    ASSERT_EQ(r.nStatus, 0) << r.szErr;
    EXPECT_NE(r.szOut.find("File Style:  C, modern rules\n"), std::string::npos);
    EXPECT_NE(r.szOut.find("Program          3        0        3\n"), std::string::npos);
    r = run("functions --rules modern '" + szFile + "'");
    EXPECT_NE(r.szOut.find("int f(void) {\n   Line limits: 2 3  \n"), std::string::npos);
    r = run("report --rules classic '" + szFile + "'");
    // Status 1 means that the work on the file failed; status 2 is kept for a command that cannot
    // be carried out as given.
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_EQ(r.szErr, "Tallyquill, linesplit: Line too large.\n");
    // Under the classic rules this name gives no style, so --style has to supply it. The modern
    // rules know .h by themselves, and the last run, with no options, reports None.
    r = run("report --rules classic --style c '" + m_dir.write("stdio.h", "/* c */\n") + "'");
    EXPECT_NE(r.szOut.find("File Style:  C\n"), std::string::npos);
    r = run("report --rules modern '" + m_dir.file("stdio.h") + "'");
    EXPECT_NE(r.szOut.find("Comments         1        0        1\n"), std::string::npos);
    r = run("report '" + m_dir.file("stdio.h") + "'");
    EXPECT_NE(r.szOut.find("File Style:  None\n"), std::string::npos);
}

TEST_F(CliTest, RulesComeFromTheIniFileUnlessTheOptionSaysOtherwise) {
    std::string szFile = m_dir.write("modern.cpp", s_szModernC);
    // The ini file is looked for in the home folder below the test's own folder. It stays in place
    // for both runs, so the second one shows the option winning over it.
    m_dir.write("home/TLYQUILL.INI", "[Rules]\nrules=modern\n");
    RunResult r = run("report '" + szFile + "'");
    EXPECT_NE(r.szOut.find("File Style:  C++, modern rules\n"), std::string::npos);
    r = run("report --rules classic '" + szFile + "'");
    EXPECT_NE(r.szOut.find("File Style:  C\n"), std::string::npos);
}

TEST_F(CliTest, FunctionsRows) {
    RunResult r = run("functions '" + m_szFile + "'");
    ASSERT_EQ(r.nStatus, 0) << r.szErr;
    // The limits are the lines of the function's header and of its closing brace, here 3 and 6.
    // With --two-line the line after the header is printed as well, but the limits stay the same.
    EXPECT_EQ(r.szOut, "int main(void)\n   Line limits: 3 6  \n  \n");
    r = run("functions --two-line '" + m_szFile + "'");
    EXPECT_EQ(r.szOut, "int main(void)\n{\n   Line limits: 3 6  \n  \n");
}

TEST_F(CliTest, FailuresGiveMessagesAndNoOutput) {
    // szErrStart is only the beginning of the expected error text, so a case can leave out an
    // ending such as the system's own reason. szName labels a failed check, since the cases share
    // one loop.
    struct FailCase {
        const char *szName;
        std::string szArgs;
        int nStatus;
        std::string szErrStart;
    };
    std::string szMissing = m_dir.file("missing.c");
    // A single line of 1001 characters is too long for the classic rules, which apply here because
    // no case names a rule set. The short first line shows that one good line does not lead to a
    // partial report.
    std::string szLong = m_dir.write("long.c", "ok\n" + std::string(1001, 'x') + "\n");
    const std::vector<FailCase> cases = {
        {"missing file", "report '" + szMissing + "'", 1, szMissing + ": Not reading file\n"},
        // A report on a folder walks it; the one-file commands still refuse one.
        {"directory", "lines '" + m_dir.path() + "'", 1, m_dir.path() + ": Not reading file: "},
        {"long line", "report '" + szLong + "'", 1, "Tallyquill, linesplit: Line too large.\n"},
        {"no gra file", "report --apply-gra '" + m_szFile + "'", 1,
         "Tallyquill: Cannot open .GRA file\n"},
        {"no command", "'" + m_szFile + "'", 2, "tallyquill-cli: unknown command "},
        {"bad option", "report --colour '" + m_szFile + "'", 2, "tallyquill-cli: unknown option"},
        {"bad range", "report --mask 5-2 '" + m_szFile + "'", 2, "tallyquill-cli: --mask takes"},
        {"range past end", "report --mask 5-20 '" + m_szFile + "'", 2,
         "tallyquill-cli: --mask 5-20: the file has 9 lines\n"},
        {"bad tabs", "report --tabs 0 '" + m_szFile + "'", 2, "tallyquill-cli: --tabs takes"},
        {"empty file name", "report ''", 2,
         "tallyquill-cli: FILE is empty: name the source file to read (try --help)\n"},
        {"fifo", "report '" + m_dir.path() + "/pipe.c'", 1,
         m_dir.path() + "/pipe.c: Not reading file: not a regular file\n"},
    };
    // The fifo must exist before the loop starts. Nothing writes to it, so a command that opened
    // it for plain reading would wait forever; the case expects the file type to be refused
    // instead.
    ASSERT_EQ(mkfifo(m_dir.file("pipe.c").c_str(), 0600), 0);
    for (const FailCase &c : cases) {
        RunResult r = run(c.szArgs);
        EXPECT_EQ(r.nStatus, c.nStatus) << c.szName;
        EXPECT_EQ(r.szOut, "") << c.szName;
        // Cutting the error text to the expected length makes this a test of how it starts; a
        // shorter text still fails.
        EXPECT_EQ(r.szErr.substr(0, c.szErrStart.size()), c.szErrStart) << c.szName;
    }
}

TEST_F(CliTest, MasksRoundTripThroughTheGraFile) {
    RunResult r = run("report --mask 3-6 --save-gra '" + m_szFile + "'");
    ASSERT_EQ(r.nStatus, 0) << r.szErr;
    // The file is named after the source, with .GRA in place of .c, and takes 32 bytes for these
    // nine lines.
    EXPECT_EQ(m_dir.read("hand.GRA").size(), 32u);
    // This run has no --mask, so the four masked program lines, 3 to 6, can only come from the
    // saved file.
    r = run("report --apply-gra '" + m_szFile + "'");
    ASSERT_EQ(r.nStatus, 0) << r.szErr;
    EXPECT_NE(r.szOut.find("Program          0        4        4\n"), std::string::npos);

    // Overwriting asks; without --yes the answer is Cancel and the old file stays.
    r = run("report --mask 1-1 --save-gra '" + m_szFile + "'");
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_EQ(r.szOut, "");
    EXPECT_EQ(r.szErr, "Tallyquill: Do you wish to overwrite previous .GRA file? "
                       "[answered Cancel]\n");
    r = run("report --apply-gra '" + m_szFile + "'");
    EXPECT_NE(r.szOut.find("Program          0        4        4\n"), std::string::npos);
    // With --yes the question still goes to standard error, together with the answer given for the
    // user, so standard output holds the report alone.
    r = run("report --yes --mask 1-1 --save-gra '" + m_szFile + "'");
    EXPECT_EQ(r.nStatus, 0) << r.szErr;
    EXPECT_EQ(r.szErr, "Tallyquill: Do you wish to overwrite previous .GRA file? "
                       "[answered OK]\n");
}

TEST_F(CliTest, IncompatibleGraFileAsksFirst) {
    // All nine lines are masked and saved first; hand.c then gains a tenth line, so the stored
    // information no longer fits the file.
    ASSERT_EQ(run("report --mask 1-9 --save-gra '" + m_szFile + "'").nStatus, 0);
    m_dir.write("hand.c", std::string(s_szHandC) + "int tail;\n");
    RunResult r = run("report --apply-gra '" + m_szFile + "'");
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_EQ(r.szOut, "");
    EXPECT_EQ(r.szErr, "Tallyquill: Incompatible .GRA file information [answered Cancel]\n");
    r = run("report --yes --apply-gra '" + m_szFile + "'");
    EXPECT_EQ(r.nStatus, 0);
    // The first nine lines take the stored masks; the new tenth keeps its own.
    EXPECT_NE(r.szOut.find("All              1        9       10\n"), std::string::npos);
}

TEST_F(CliTest, TabsAndTwoLineDefaultsComeFromTheIniFile) {
    std::string szTabbed = m_dir.write("tab.c", "\tx;\n");
    // With 3 spaces per tab the x comes after four spaces, one that ends the word column and three
    // from the tab. The --tabs 1 run then leaves two, so the option wins over the ini file. The
    // second section gives the same output as --two-line.
    m_dir.write("home/TLYQUILL.INI", "[Tabs]\ntabsflag=3\n[TwoLineTop]\ntwolineflag=151\n");
    RunResult r = run("lines '" + szTabbed + "'");
    EXPECT_EQ(r.szOut, "P 0000    x;\n");
    r = run("lines --tabs 1 '" + szTabbed + "'");
    EXPECT_EQ(r.szOut, "P 0000  x;\n");
    r = run("functions '" + m_szFile + "'");
    EXPECT_EQ(r.szOut, "int main(void)\n{\n   Line limits: 3 6  \n  \n");
}

// A hand-edited spaces per tab is held to 1-16 as the options dialog holds it: with 0 the tab
// would vanish, "/<tab>*" would open a comment, and the program line after it would count as
// comment.
TEST_F(CliTest, SpacesPerTabFromTheIniFileAreLimited) {
    std::string szTabbed = m_dir.write("slash.c", "a = b /\t*c;\nint x;\n");
    struct TabCase {
        const char *szValue;
        std::string szOut;
    };
    // Values below the range become 1 and values above it become 16, so 99999 and 16 give the same
    // text. The P on the second line of each result shows that no comment was opened.
    const std::vector<TabCase> cases = {
        {"0", "P 0000 a = b / *c;\nP 0000 int x;\n"},
        {"-3", "P 0000 a = b / *c;\nP 0000 int x;\n"}, // the profile reads no sign: 0
        {"99999", "P 0000 a = b /" + std::string(16, ' ') + "*c;\nP 0000 int x;\n"},
        {"16", "P 0000 a = b /" + std::string(16, ' ') + "*c;\nP 0000 int x;\n"},
        {"2", "P 0000 a = b /  *c;\nP 0000 int x;\n"},
    };
    for (const TabCase &c : cases) {
        // Each case replaces the ini file before its run, so the setting must be read afresh every
        // time the command starts.
        m_dir.write("home/TLYQUILL.INI", std::string("[Tabs]\ntabsflag=") + c.szValue + "\n");
        RunResult r = run("lines '" + szTabbed + "'");
        EXPECT_EQ(r.nStatus, 0) << c.szValue;
        EXPECT_EQ(r.szOut, c.szOut) << c.szValue;
    }
}

} // namespace

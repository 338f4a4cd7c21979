// Names and messages as a terminal shows them: each quoted name reads back through the shell as
// the very bytes it stands for, and nothing in a message is taken as a command by the terminal.
#include "batch/names.h"
#include "support/cli_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// What bash makes of szWord: its bytes as printf prints them.
std::string readBackByBash(const TempDir &dir, const std::string &szWord) {
    std::string szScript = dir.write("word.sh", "printf %s " + szWord);
    return runShell(dir, "bash '" + szScript + "'").szOut;
}

TEST(Names, EachQuotedNameReadsBackAsItsBytes) {
    struct Case {
        std::string szName, szShown;
    };
    const std::vector<Case> cases = {
        {"plain/main.c", "plain/main.c"},
        {"with blank.c", "with blank.c"},
        {"caf\xC3\xA9.c", "caf\xC3\xA9.c"}, // UTF-8 stands as it is
        {"it's\\here.c", "it's\\here.c"},   // nothing unsafe: the bytes as they are
        {"two\nlines.c", "$'two\\nlines.c'"},
        {"tab\t.c", "$'tab\\t.c'"},
        {"\x1B[31mred.c", "$'\\x1B[31mred.c'"},
        {"bell\x07'q'\\.c", "$'bell\\x07\\'q\\'\\\\.c'"},
        {"caf\xE9.c", "$'caf\\xE9.c'"}, // not UTF-8
        {"rtl\xE2\x80\xAE"
         "c.exe",
         "$'rtl\\u202Ec.exe'"}, // a direction override
        {"c1\xC2\x9B"
         "31m.c",
         "$'c1\\u009B31m.c'"}, // a C1 control
        {" lead.c", "$' lead.c'"},
        {"trail.c ", "$'trail.c '"},
        {"$'x'.c", "$'$\\'x\\'.c'"}, // else it would read as "x.c"
        {"del\x7F.c", "$'del\\x7F.c'"},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szShown);
        std::string szQuoted = fnShellQuoted(c.szName);
        EXPECT_EQ(szQuoted, c.szShown);
        if (szQuoted.compare(0, 2, "$'") == 0)
            EXPECT_EQ(readBackByBash(dir, szQuoted), c.szName);
    }
}

TEST(Names, MessagesKeepTheirLinesAndLoseTheirCommands) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Could not print file\n\nqueue took no job", "Could not print file\n\nqueue took no job"},
        {"col\tumn", "col\tumn"},
        {"\x1B]0;owned\x07 title", "\\x1B]0;owned\\x07 title"},
        {"over\rwritten", "over\\rwritten"},
        {"caf\xE9 \xE2\x80\x8F", "caf\\xE9 \\u200F"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fnTerminalText(c.first), c.second);
}

// A tree whose names hold a newline, an escape sequence and a direction override: one table row
// each, quoted; the failure of a link whose name holds a terminal command is told quoted.
TEST(Names, TheTableAndTheMessagesShowOddNamesQuoted) {
    TempDir dir;
    dir.write("tree/two\nlines.c", "int a;\n");
    dir.write("tree/\x1B[2Jclear.c", "int b;\n");
    dir.write("tree/rtl\xE2\x80\xAE"
              "h.c",
              "int c;\n");
    std::filesystem::create_symlink("nowhere.c", dir.file("tree/\x1B]0;owned\x07.c"));
    RunResult r = runCli(dir, "report '" + dir.file("tree") + "'");
    std::string szTree = dir.file("tree");
    for (const std::string &szRow :
         {"$'" + szTree + "/two\\nlines.c'\n", "$'" + szTree + "/\\x1B[2Jclear.c'\n",
          "$'" + szTree + "/rtl\\u202Eh.c'\n"})
        EXPECT_NE(r.szOut.find(szRow), std::string::npos) << szRow << "\n" << r.szOut;
    EXPECT_EQ(r.szOut.find('\x1B'), std::string::npos);
    EXPECT_EQ(r.szErr.find('\x1B'), std::string::npos) << r.szErr;
    EXPECT_NE(r.szErr.find("tallyquill-cli: $'" + szTree + "/\\x1B]0;owned\\x07.c': "),
              std::string::npos)
        << r.szErr;
}

} // namespace

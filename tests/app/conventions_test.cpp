// What a Linux user expects of the three programs before any window opens: --help and
// --version without a display, clear usage errors, manual pages that render cleanly and name
// every option, and a desktop entry that file managers accept.
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A program started as from a terminal without any display, its home in dir.
RunResult runWithoutDisplay(const TempDir &dir, const std::string &szProgram,
                            const std::string &szArgs) {
    // QT_QPA_PLATFORM goes too, because a value such as offscreen would let Qt start without a
    // display and hide the very case under test. The program's path is quoted, but szArgs is left
    // for the shell to split, so callers quote their own paths.
    return runShell(dir, "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM TALLYQUILL_HOME='" +
                             dir.path() + "' '" + szProgram + "' " + szArgs);
}

// The name serves as the expected text in the output and as the name of the manual page; the path
// is the built program that is run.
struct Program {
    const char *szName;
    const char *szPath;
};

// Tests loop over this table, so a program added here also needs a manual page with the expected
// sections and a --help that starts with its usage line.
const Program s_programs[] = {
    {"tallyquill", TQ_TALLYQUILL},
    {"tallyquill-cli", TQ_CLI},
    {"pickfile", TQ_PICKFILE},
};

TEST(ConventionsTest, HelpAndVersionAnswerOnStandardOutputWithoutADisplay) {
    TempDir dir;
    for (const Program &program : s_programs) {
        SCOPED_TRACE(program.szName);
        RunResult r = runWithoutDisplay(dir, program.szPath, "--version");
        EXPECT_EQ(r.nStatus, 0);
        // The version macro is joined to the literals on both sides of it by the compiler, so it
        // must itself be a string literal.
        EXPECT_EQ(r.szOut, std::string(program.szName) + " " TQ_VERSION_TEXT "\n");
        EXPECT_EQ(r.szErr, "");
        for (const char *szHelp : {"--help", "-h"}) {
            r = runWithoutDisplay(dir, program.szPath, szHelp);
            EXPECT_EQ(r.nStatus, 0) << szHelp;
            // Searching backwards from position 0 can only match at the very start, so this asks
            // whether the help begins with the usage line.
            EXPECT_EQ(r.szOut.rfind(std::string("usage: ") + program.szName, 0), 0u) << r.szOut;
            EXPECT_NE(r.szOut.find("--version"), std::string::npos) << szHelp;
            EXPECT_EQ(r.szErr, "") << szHelp;
        }
    }
}

TEST(ConventionsTest, UsageErrorsSayWhatIsWrong) {
    TempDir dir;
    std::string szFile = dir.write("a.c", "int a;\n");
    // As only the start of the error text is given, a case can check the message and leave the
    // usage text after it open.
    struct UsageCase {
        const char *szName;
        const char *szProgram;
        std::string szArgs;
        int nStatus;
        std::string szErrStart;
    };
    // Status 2 stands for a wrong command line and 1 for a correct one that cannot be carried out.
    // The case without a display passes one existing file, so that nothing but the display is left
    // to fail.
    const std::vector<UsageCase> cases = {
        {"desktop: unknown option", TQ_TALLYQUILL, "--colour", 2,
         "tallyquill: unknown option --colour\nusage: tallyquill"},
        {"desktop: two files", TQ_TALLYQUILL, "'" + szFile + "' b.c", 2,
         "tallyquill: one file at a time; also given: b.c\n"},
        {"desktop: no display", TQ_TALLYQUILL, "'" + szFile + "'", 1,
         "tallyquill: no display to show the windows on"},
        {"companion: an argument", TQ_PICKFILE, "a.c", 2, "pickfile: takes no arguments"},
        {"batch: the shading's old spelling", TQ_CLI,
         "print '" + szFile + "' --to x.pdf --version 2", 2,
         "tallyquill-cli: --version no longer takes a value: the shading is --shading 1|2 (try "
         "--help)\n"},
        {"batch: a bad shading", TQ_CLI, "print '" + szFile + "' --to x.pdf --shading 3", 2,
         "tallyquill-cli: --shading takes 1 or 2 (try --help)\n"},
    };
    for (const UsageCase &c : cases) {
        SCOPED_TRACE(c.szName);
        RunResult r = runWithoutDisplay(dir, c.szProgram, c.szArgs);
        EXPECT_EQ(r.nStatus, c.nStatus);
        EXPECT_EQ(r.szOut, "");
        EXPECT_EQ(r.szErr.substr(0, c.szErrStart.size()), c.szErrStart) << r.szErr;
    }
    // Both print cases name x.pdf as their output, so a bad option has to be noticed before that
    // file is created.
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.pdf")));
}

// The page as man shows it, on lines long enough that no word is broken.
RunResult renderManualPage(const TempDir &dir, const std::string &szPage) {
    // With --warnings, man passes on the formatter's complaints on standard error, where the
    // caller looks for them. The empty MAN_KEEP_FORMATTING and col -b take out bold and underline
    // marks, which would otherwise split the words that the tests search for.
    return runShell(
        dir, "MANWIDTH=2000 MAN_KEEP_FORMATTING= man --warnings -E UTF-8 -l '" TQ_MAN_DIR "/" +
                 szPage + ".1' | col -b");
}

TEST(ConventionsTest, ManualPagesRenderWithoutWarnings) {
    TempDir dir;
    for (const Program &program : s_programs) {
        SCOPED_TRACE(program.szName);
        RunResult r = renderManualPage(dir, program.szName);
        EXPECT_EQ(r.nStatus, 0);
        EXPECT_EQ(r.szErr, "");
        // The newline on both sides means that a heading counts only when it stands alone at the
        // left margin, not when the word turns up in running text.
        for (const char *szSection :
             {"NAME", "SYNOPSIS", "OPTIONS", "EXIT STATUS", "FILES", "ENVIRONMENT"})
            EXPECT_NE(r.szOut.find(std::string("\n") + szSection + "\n"), std::string::npos)
                << szSection;
        EXPECT_NE(r.szOut.find("TALLYQUILL_HOME"), std::string::npos);
    }
}

// Every option the program's --help lists is in its manual page, so neither falls behind.
TEST(ConventionsTest, ManualPagesNameEveryOptionOfTheHelp) {
    TempDir dir;
    // An option must not follow a lower-case letter or a hyphen, so the "-cli" in tallyquill-cli
    // is not taken for one, nor is the second half of "--help". The second group holds the option
    // without the character before it.
    const std::regex option("(^|[^a-z-])(--?[a-z][a-z0-9-]*)");
    for (const Program &program : s_programs) {
        SCOPED_TRACE(program.szName);
        std::string szHelp = runWithoutDisplay(dir, program.szPath, "--help").szOut;
        std::set<std::string> options;
        for (std::sregex_iterator it(szHelp.begin(), szHelp.end(), option), end; it != end; ++it)
            options.insert((*it)[2]);
        // Without this lower bound, an empty help text would give an empty set and the loop below
        // would pass with nothing checked.
        EXPECT_GE(options.size(), 2u) << szHelp;
        std::string szPage = renderManualPage(dir, program.szName).szOut;
        for (const std::string &szOption : options)
            EXPECT_NE(szPage.find(szOption), std::string::npos) << szOption;
    }
}

// The SYNOPSIS holds the command lines alone: an option's description there would read as part
// of the line above it.
TEST(ConventionsTest, TheSynopsisIsCommandLinesOnly) {
    TempDir dir;
    for (const Program &program : s_programs) {
        SCOPED_TRACE(program.szName);
        std::string szPage = renderManualPage(dir, program.szName).szOut;
        size_t nStart = szPage.find("\nSYNOPSIS\n");
        size_t nEnd = szPage.find("\nDESCRIPTION\n");
        ASSERT_NE(nStart, std::string::npos);
        ASSERT_NE(nEnd, std::string::npos);
        // The heading with its two newlines is 10 characters, so the text starts 10 after nStart,
        // and the length is reduced by the same 10.
        std::istringstream in(szPage.substr(nStart + 10, nEnd - nStart - 10));
        std::string szLine;
        std::string szStart = std::string(program.szName) + " ";
        while (std::getline(in, szLine)) {
            size_t nText = szLine.find_first_not_of(' ');
            if (nText != std::string::npos) {
                // The space added to the line lets a bare "tallyquill" match "tallyquill ", while
                // a line for tallyquill-cli does not pass as one for tallyquill. This relies on
                // the very wide page, because a wrapped command line would continue without the
                // program's name.
                EXPECT_EQ((szLine + " ").substr(nText, szStart.size()), szStart) << szLine;
            }
        }
    }
}

#ifdef TQ_CMAKE
// The shell completions installed where bash-completion and zsh look, offering every option
// of the help, and the values of an option after "=".
TEST(ConventionsTest, ShellCompletionsOfferEveryOptionOfTheHelp) {
    TempDir dir;
    std::string szPrefix = dir.file("usr");
    // The installation goes below the test's folder, so the completions are checked at the paths,
    // relative to the prefix, where the install step puts them.
    ASSERT_EQ(runShell(dir, "'" TQ_CMAKE "' --install '" TQ_BUILD_DIR "' --prefix '" + szPrefix +
                                "' >/dev/null")
                  .nStatus,
              0);
    std::string szBash = szPrefix + "/share/bash-completion/completions/tallyquill-cli";
    std::string szZsh =
        runShell(dir, "cat '" + szPrefix + "/share/zsh/vendor-completions/_tallyquill-cli'").szOut;
    // This does by hand what bash does on the Tab key: it fills COMP_WORDS, points COMP_CWORD at
    // the last word, calls the completion function and prints COMPREPLY one entry to a line. For
    // "tallyquill-cli report x.c -" the index is 3. The words sit inside a single-quoted script,
    // so they must not contain a single quote.
    auto complete = [&](const std::string &szWords) {
        return runShell(dir, "bash -c 'source \"" + szBash + "\"; COMP_WORDS=(" + szWords +
                                 "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _tallyquill_cli; "
                                 "printf \"%s\\n\" \"${COMPREPLY[@]}\"'")
            .szOut;
    };
    // A lone hyphen as the last word asks for everything that starts with one, so this one call
    // returns the whole list of options.
    std::string szOffered = complete("tallyquill-cli report x.c -");
    std::string szHelp = runWithoutDisplay(dir, TQ_CLI, "--help").szOut;
    // The long options, and the two that have a letter.
    const std::regex option("(^|[ ,|])(--[a-z][a-z0-9-]*|-[h0])(?=[ ,=\\[\n])");
    std::set<std::string> options;
    for (std::sregex_iterator it(szHelp.begin(), szHelp.end(), option), end; it != end; ++it)
        options.insert((*it)[2]);
    // The bound guards the pattern as much as the help: if it stopped matching, the loop below
    // would have little or nothing to compare.
    EXPECT_GE(options.size(), 40u);
    for (const std::string &szOption : options) {
        // Newlines around both texts make this a match of whole lines, so an option is not taken
        // as offered just because a longer one contains it. The one put in front of szOffered lets
        // its first entry match too.
        EXPECT_NE(("\n" + szOffered).find("\n" + szOption + "\n"), std::string::npos) << szOption;
        EXPECT_NE(szZsh.find(szOption), std::string::npos) << szOption;
    }
    // The entries repeat the option's name before each value, and the p already typed leaves only
    // the values that start with it.
    EXPECT_EQ(complete("tallyquill-cli report --sort=p"), "--sort=path\n--sort=program\n");
    EXPECT_EQ(complete("tallyquill-cli rep"), "report\n");
    EXPECT_EQ(complete("tallyquill-cli d"), "diff\n");
}
#endif

TEST(ConventionsTest, TheDesktopEntryOpensSourceFiles) {
    TempDir dir;
    RunResult r = runShell(dir, "desktop-file-validate '" TQ_DESKTOP_ENTRY "'");
    EXPECT_EQ(r.nStatus, 0);
    // Both streams must be empty, so even a remark that leaves the validator's status at 0 fails
    // the test.
    EXPECT_EQ(r.szOut + r.szErr, "");
    std::string szEntry = runShell(dir, "cat '" TQ_DESKTOP_ENTRY "'").szOut;
    // %f hands over a single file, in keeping with the desktop program, which refuses a second
    // one.
    EXPECT_NE(szEntry.find("\nExec=tallyquill %f\n"), std::string::npos) << szEntry;
    // The semicolon ends an entry in the list of types, so searching with it finds the full type
    // and not the beginning of a longer one.
    for (const char *szType :
         {"text/x-csrc;", "text/x-chdr;", "text/x-c++src;", "text/x-c++hdr;", "text/x-fortran;"})
        EXPECT_NE(szEntry.find(szType), std::string::npos) << szType;
}

// The README shows a report as the batch command prints it; the example stays true.
TEST(ConventionsTest, TheReadmesReportExampleIsWhatTheCommandPrints) {
    TempDir dir;
    std::string szReadme = runShell(dir, "cat '" TQ_README "'").szOut;
    // The four leading spaces are the README's code indentation. The path is the one a reader
    // would type; the run below takes the same sample from TQ_SAMPLES, which works because the
    // report shows the file's name without its folder.
    const std::string szPrompt = "    $ tallyquill-cli report samples/wordfreq.c --mask 21-36\n";
    size_t n = szReadme.find(szPrompt);
    ASSERT_NE(n, std::string::npos) << "no report example in the README";
    std::string szShown;
    // The example runs until the first line without the four-space indentation. A separator line
    // of the report is one space, so the README must hold five there; an editor that strips
    // trailing spaces would end the example early and fail the comparison.
    for (n += szPrompt.size(); n < szReadme.size();) {
        size_t nEnd = szReadme.find('\n', n);
        std::string szLine = szReadme.substr(n, nEnd - n);
        if (szLine.rfind("    ", 0) != 0)
            break;
        szShown += szLine.substr(4) + "\n";
        n = nEnd + 1;
    }
    RunResult r = runWithoutDisplay(dir, TQ_CLI, "report '" TQ_SAMPLES "/wordfreq.c' --mask 21-36");
    ASSERT_EQ(r.nStatus, 0) << r.szErr;
    EXPECT_EQ(szShown, r.szOut);
}

} // namespace

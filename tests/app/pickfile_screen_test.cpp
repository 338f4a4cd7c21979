// The file-selection companion on a real display, a name typed into its dialog by xdotool as a
// user types it. Runs on a desktop of its own (support/desktop.h):
//   TQ_DESKTOP=1 scripts/with-desktop.sh build/tests/test_app --gtest_filter='PickfileScreen*'
#include "support/desktop.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#ifdef TQ_PICKFILE

namespace {

// Text for the inside of a shell's single quotes.
std::string shellQuoted(const std::string &sz) {
    std::string szOut;
    for (char ch : sz)
        szOut += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return szOut;
}

// The companion's answer: the lines of its "FileName32" section, in the file's order.
std::string answer(const TempDir &dir) {
    std::string szIni = dir.read("home/TLYQUILL.INI");
    size_t n = szIni.find("[FileName32]");
    return n == std::string::npos ? std::string() : szIni.substr(n);
}

// A name without an extension that exists is taken as typed; one that does not exist gets the
// default extension.
TEST(PickfileScreenTest, ATypedNameThatExistsIsTakenAsItIs) {
    TQ_NEED_DESKTOP();
    struct Case {
        const char *szName;
        const char *szTyped;
        const char *szChosen; // "@" stands for the folder the dialog opens in
        const char *szTitle;
    };
    const Case cases[] = {
        {"an absolute name without a dot", "/bin/ls", "/bin/ls", "ls"},
        {"a Makefile in the folder", "Makefile", "@/Makefile", "Makefile"},
        {"a name only the default extension completes", "main", "@/main.c", "main.c"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szName);
        TempDir dir;
        dir.write("src/Makefile", "all:\n");
        dir.write("src/main.c", "int main;\n");
        dir.write("home/TLYQUILL.INI", "");
        // A dialog that does not take the name stays open; the time limit then ends it
        // without an answer, and the test fails rather than waits for ever.
        std::string szCommand = "cd '" + dir.file("src") + "' && TALLYQUILL_HOME='" +
                                dir.file("home") +
                                "' timeout 20 '" TQ_PICKFILE "' >/dev/null 2>&1 & "
                                "xdotool search --sync --onlyvisible --name '^Open$' "
                                "windowactivate --sync %1 type --delay 20 '" +
                                c.szTyped + "'; xdotool key Return; wait";
        std::system(szCommand.c_str());
        std::string szChosen = c.szChosen;
        if (szChosen[0] == '@')
            szChosen = dir.file("src") + szChosen.substr(1);
        EXPECT_EQ(answer(dir), "[FileName32]\nfilename=" + szChosen + "\ntitlename32=" + c.szTitle +
                                   "\nstatus=1\n");
    }
}

// The filter the user chose last stays for the session of the program that started the
// companion (its parent, here a shell), and for that session only: what another session left is
// not taken. The dialog opens on the filter, and a file chosen there leaves it as it was.
TEST(PickfileScreenTest, TheFilterChosenLastStaysForTheSession) {
    TQ_NEED_DESKTOP();
    struct Case {
        const char *szName;
        const char *szRemembered; // the memory before, for the parent's session ("$$:$st")
        const char *szFilter;     // the filter remembered afterwards
    };
    const Case cases[] = {
        {"the Fortran filter, in this session", "program=$$:$st\\nfilterindex=2", "2"},
        {"the Fortran filter, in another session", "program=1:1\\nfilterindex=2", "1"},
        {"nothing remembered", "", "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szName);
        TempDir dir;
        dir.write("src/prog.f", "      END\n");
        dir.write("home/TLYQUILL.INI", "");
        // The shell that starts the companion writes the memory of its own session first: its
        // id and its start time.
        std::string szParent = "st=$(cut -d' ' -f22 /proc/$$/stat); printf \"[Session]\\n" +
                               std::string(c.szRemembered) +
                               "\\n\" > \"$TALLYQUILL_HOME/PICKFILE.INI\"; '" TQ_PICKFILE "'; true";
        std::string szCommand = "cd '" + dir.file("src") + "' && TALLYQUILL_HOME='" +
                                dir.file("home") + "' timeout 20 sh -c '" + shellQuoted(szParent) +
                                "' >/dev/null 2>&1 & "
                                "xdotool search --sync --onlyvisible --name '^Open$' "
                                "windowactivate --sync %1 type --delay 20 prog.f; "
                                "xdotool key Return; wait";
        std::system(szCommand.c_str());
        EXPECT_EQ(answer(dir), "[FileName32]\nfilename=" + dir.file("src/prog.f") +
                                   "\ntitlename32=prog.f\nstatus=1\n");
        std::string szMemory = dir.read("home/PICKFILE.INI");
        EXPECT_NE(szMemory.find(std::string("filterindex=") + c.szFilter + "\n"), std::string::npos)
            << szMemory;
        EXPECT_EQ(szMemory.find("program=1:1"), std::string::npos) << szMemory;
    }
}

} // namespace

#endif

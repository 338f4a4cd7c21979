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

// The companion's answer: the lines of its "FileName32" section, in the file's order.
std::string answer(const TempDir &dir) {
    std::string szIni = dir.read("home/TLYQUILL.INI");
    size_t n = szIni.find("[FileName32]");
    return n == std::string::npos ? std::string() : szIni.substr(n);
}

// A name without an extension that exists is taken as typed; one that does not exist gets the
// default extension. The dialog opens on the filter the program hands over (a Fortran file is
// listed, and chosen, under the Fortran filter), and the answer gives it back.
TEST(PickfileScreenTest, ATypedNameThatExistsIsTakenAsItIs) {
    TQ_NEED_DESKTOP();
    struct Case {
        const char *szName;
        const char *szTyped;
        const char *szChosen; // "@" stands for the folder the dialog opens in
        const char *szTitle;
        const char *szFilter; // the filter handed over, and the one answered
    };
    const Case cases[] = {
        {"an absolute name without a dot", "/bin/ls", "/bin/ls", "ls", "1"},
        {"a Makefile in the folder", "Makefile", "@/Makefile", "Makefile", "1"},
        {"a name only the default extension completes", "main", "@/main.c", "main.c", "1"},
        {"with the Fortran filter the program handed over", "prog.f", "@/prog.f", "prog.f", "2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szName);
        TempDir dir;
        dir.write("src/Makefile", "all:\n");
        dir.write("src/main.c", "int main;\n");
        dir.write("src/prog.f", "      END\n");
        dir.write("home/TLYQUILL.INI",
                  std::string("[FileName32]\nstatus=0\nfilterindex=") + c.szFilter + "\n");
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
        EXPECT_EQ(answer(dir), std::string("[FileName32]\nstatus=1\nfilterindex=") + c.szFilter +
                                   "\nfilename=" + szChosen + "\ntitlename32=" + c.szTitle + "\n");
    }
}

} // namespace

#endif

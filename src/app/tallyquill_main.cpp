// tallyquill: the desktop program.
#include "app/infoopts.h"
#include "res/resources.h"
#include "shell/winmain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#define EXIT_NO_DISPLAY 1
#define EXIT_USAGE 2

static const char s_szUsage[] =
    "usage: tallyquill [FILE]\n"
    "Counts, masks and prints the lines of one C/C++ or FORTRAN 77 source file.\n"
    "  FILE         the source file to read once the windows are up, as Read File reads it\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n";

static int usage(const char *szProblem, const char *szArg) {
    std::fprintf(stderr, "tallyquill: %s%s\n", szProblem, szArg);
    std::fputs(s_szUsage, stderr);
    return EXIT_USAGE;
}

int main(int argc, char **argv) {
    const char *szFile = nullptr;
    bool bOptions = true;
    for (int i = 1; i < argc; i++) {
        const char *szArg = argv[i];
        if (bOptions && fnAnswerInfoOption(szArg, "tallyquill", s_szUsage))
            return fnInfoStatus();
        if (bOptions && std::strcmp(szArg, "--") == 0)
            bOptions = false;
        else if (bOptions && szArg[0] == '-' && szArg[1])
            return usage("unknown option ", szArg);
        else if (szFile)
            return usage("one file at a time; also given: ", szArg);
        else
            szFile = szArg;
    }
    // Qt would end the process with an abort; the user is told what is missing instead.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("QT_QPA_PLATFORM")) {
        std::fputs("tallyquill: no display to show the windows on (DISPLAY is not set); "
                   "tallyquill-cli counts and prints without one\n",
                   stderr);
        return EXIT_NO_DISPLAY;
    }
    fnAddResources();
    fnSetStartUpFile(szFile);
    // The file is not part of the program's command line: it is read through start-up.
    return PlatformRunWinMain(1, argv, WinMain);
}

// From the companion's exit to the first painted view: the desktop program reads a file through
// a scripted companion that answers, notes the time and exits; the time until the view is
// painted is printed in milliseconds, the best of a few reads. Runs on $DISPLAY when set (Xvfb),
// else on Qt's offscreen platform.
// bench_firstview FILE [READS]
#include "model/loadedfile.h"
#include "res/amenu.h"
#include "res/resources.h"
#include "shell/state.h"
#include "shell/winmain.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

HWND mainWindow() {
    return g_windowTable[WINDOW_MAIN].hwnd;
}

// Everything queued, the paints last, as the program's loop would run it.
void pump() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// The companion answers as pickfile does, then writes the moment of its exit.
std::string writeCompanion(const std::string &szDir, const std::string &szFile) {
    std::string szPath = szDir + "/companion.sh";
    std::ofstream(szPath)
        << "#!/bin/sh\n"
           "ini=\"$TALLYQUILL_HOME/TLYQUILL.INI\"\n"
           "{ awk '/^\\[/ { skip = (tolower($0) == \"[filename32]\") } !skip' "
           "\"$ini\" 2>/dev/null\n"
           "  printf '[FileName32]\\nfilename=%s\\ntitlename32=%s\\nstatus=1\\n' '"
        << szFile << "' '" << std::filesystem::path(szFile).filename().string()
        << "'; } > \"$ini.new\" && mv \"$ini.new\" \"$ini\"\n"
           "date +%s%N > '"
        << szDir << "/exit'\n";
    chmod(szPath.c_str(), 0755);
    return szPath;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fputs("usage: bench_firstview FILE [READS]\n", stderr);
        return 2;
    }
    std::string szFile = std::filesystem::absolute(argv[1]).string();
    int nReads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string szHome = "/tmp/tallyquill-firstview-" + std::to_string(getpid());
    std::filesystem::create_directories(szHome);
    setenv("TALLYQUILL_HOME", szHome.c_str(), 1);
    setenv("TALLYQUILL_PICKFILE", writeCompanion(szHome, szFile).c_str(), 1);
    fnAddResources();
    fnStartUp(PlatformInstance(), nullptr, SW_SHOWNORMAL);
    pump();
    double rBest = 1e9;
    for (int i = 0; i < nReads; i++) {
        SendMessage(mainWindow(), WM_COMMAND, IDM_READFILE, 0);
        UpdateWindow(mainWindow());
        pump();
        double rPainted = nowMs();
        std::ifstream in(szHome + "/exit");
        long long nExitNs = 0;
        in >> nExitNs;
        double rMs = rPainted - nExitNs / 1e6;
        std::printf("read %d: %ld lines, %.1f ms from the companion's exit to the painted view\n",
                    i + 1, (long)fnLineCount(fnMainFile()), rMs);
        rBest = std::min(rBest, rMs);
        SendMessage(mainWindow(), WM_COMMAND, IDM_CLOSEFILE, 0);
        pump();
    }
    std::printf("best %.1f ms\n", rBest);
    SendMessage(mainWindow(), WM_COMMAND, IDM_EXIT, 0);
    std::filesystem::remove_all(szHome);
    return 0;
}

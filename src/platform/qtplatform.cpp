// Which of Qt's platforms the windows go to, and the application made on it. The program places
// its window set itself, which only X lets it do: under a Wayland session XWayland serves
// wherever the session has it (DISPLAY is set), and Wayland itself only where it has not, with
// a line saying that the windows cannot be placed there. A platform named in $QT_QPA_PLATFORM
// comes first. One whose plugin is missing or that cannot reach its display gives way to the
// next, and the offscreen platform ends the list, so that Qt never ends the process with an
// abort when none of them works: the program is told instead.
#include "platform/wnd.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool isSet(const char *szVariable) {
    const char *sz = std::getenv(szVariable);
    return sz && *sz;
}

// "wayland" of "wayland:options".
std::string platformName(const std::string &szEntry) {
    return szEntry.substr(0, szEntry.find(':'));
}

struct Choice {
    std::vector<std::string> entries; // in the order they are tried
    bool bOffscreenAsked = false;     // $QT_QPA_PLATFORM names the offscreen platform
};

Choice choosePlatforms() {
    Choice choice;
    auto add = [&](const std::string &szEntry) {
        for (const std::string &sz : choice.entries)
            if (platformName(sz) == platformName(szEntry))
                return;
        choice.entries.push_back(szEntry);
    };
    std::string szAsked = isSet("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    for (size_t n = 0; n < szAsked.size();) {
        size_t nEnd = std::min(szAsked.find(';', n), szAsked.size());
        std::string szEntry = szAsked.substr(n, nEnd - n);
        if (!szEntry.empty()) {
            add(szEntry);
            choice.bOffscreenAsked |= platformName(szEntry) == "offscreen";
        }
        n = nEnd + 1;
    }
    if (isSet("DISPLAY"))
        add("xcb");
    if (isSet("WAYLAND_DISPLAY"))
        add("wayland");
    // Nothing to show windows on: they still work, unseen.
    choice.bOffscreenAsked |= choice.entries.empty();
    add("offscreen");
    return choice;
}

} // namespace

namespace platform {

bool makeApplication(int argc, char **argv, const char *szProgram) {
    Choice choice = choosePlatforms();
    std::string szList;
    for (const std::string &sz : choice.entries)
        szList += (szList.empty() ? "" : ";") + sz;
    // Qt keeps the arguments for the life of the application.
    static std::vector<std::string> s_args;
    static std::vector<char *> s_argv;
    static int s_argc = 0;
    s_args.assign(argv, argv + argc);
    s_args.push_back("-platform");
    s_args.push_back(szList);
    s_argv.clear();
    for (std::string &sz : s_args)
        s_argv.push_back(sz.data());
    s_argv.push_back(nullptr);
    s_argc = (int)s_args.size();
    QApplication *pApp = new QApplication(s_argc, s_argv.data());
    pApp->setQuitOnLastWindowClosed(false);
    QString szPlatform = QGuiApplication::platformName();
    if (szPlatform.startsWith(QLatin1String("wayland")))
        std::fprintf(stderr,
                     "%s: on Wayland the windows cannot be placed and the window set may come "
                     "apart; with XWayland (DISPLAY set) they are placed\n",
                     szProgram);
    if (szPlatform == QLatin1String("offscreen") && !choice.bOffscreenAsked) {
        std::fprintf(stderr, "%s: no display could be opened (tried %s)\n", szProgram,
                     szList.substr(0, szList.rfind(';')).c_str());
        return false;
    }
    return true;
}

} // namespace platform

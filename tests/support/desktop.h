// The tests that watch a real desktop. scripts/test.sh runs them through scripts/with-desktop.sh
// (an Xvfb server with openbox) with $TQ_DESKTOP set: then they run on $DISPLAY with Qt's xcb
// platform, and a missing display or xdotool fails them. Elsewhere they are skipped. Each runs
// in a process of its own (as ctest runs them), before the process has made its application.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define TQ_NEED_DESKTOP()                                                                          \
    do {                                                                                           \
        if (!std::getenv("TQ_DESKTOP"))                                                            \
            GTEST_SKIP() << "runs on a desktop: scripts/with-desktop.sh with $TQ_DESKTOP set";     \
        setenv("QT_QPA_PLATFORM", "xcb", 1);                                                       \
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "$TQ_DESKTOP without $DISPLAY";              \
        ASSERT_EQ(std::system("command -v xdotool >/dev/null 2>&1"), 0) << "xdotool is missing";   \
    } while (0)

// Runs xdotool with these arguments and waits for it: the events reach the X server before it
// returns, and the program sees them when it next looks.
inline int fnXdotool(const std::string &szArgs) {
    return std::system(("xdotool " + szArgs + " >/dev/null 2>&1").c_str());
}

// What a shell command printed, its last line breaks and blanks taken off.
inline std::string fnOutput(const std::string &szCommand) {
    std::string sz;
    if (FILE *pPipe = popen((szCommand + " 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, pPipe)) > 0)
            sz.append(buf, n);
        pclose(pPipe);
    }
    while (!sz.empty() && (sz.back() == '\n' || sz.back() == ' '))
        sz.pop_back();
    return sz;
}

// The desktop's view of a top-level window (an X window id): left, top, right and bottom of its
// outer rectangle, the window manager's frame included.
struct DesktopRect {
    int left, top, right, bottom;
};
inline DesktopRect fnDesktopRect(const std::string &szId) {
    std::string szInfo = fnOutput("xwininfo -id " + szId);
    auto field = [&](const char *szLabel) {
        size_t n = szInfo.find(szLabel);
        return n == std::string::npos ? 0 : std::atoi(szInfo.c_str() + n + std::strlen(szLabel));
    };
    std::string szExtents = fnOutput("xprop -id " + szId + " _NET_FRAME_EXTENTS");
    int l = 0, r = 0, t = 0, b = 0;
    size_t n = szExtents.find('=');
    if (n != std::string::npos)
        std::sscanf(szExtents.c_str() + n + 1, " %d, %d, %d, %d", &l, &r, &t, &b);
    int x = field("Absolute upper-left X:"), y = field("Absolute upper-left Y:");
    return DesktopRect{x - l, y - t, x + field("Width:") + r, y + field("Height:") + b};
}

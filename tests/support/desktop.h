// The tests that watch a real desktop. scripts/test.sh runs them through scripts/with-desktop.sh
// (an Xvfb server with openbox) with $TQ_DESKTOP set: then they run on $DISPLAY with Qt's xcb
// platform, and a missing display or xdotool fails them. Elsewhere they are skipped. Each runs
// in a process of its own (as ctest runs them), before the process has made its application.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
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

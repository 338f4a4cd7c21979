// The desktop program started as a user starts it, on whatever desktop the session has: X (the
// test's Xvfb with openbox), Wayland (a headless weston started here), both at once as under a
// Wayland session with XWayland, a platform named that is not installed, or a Wayland display
// that is not there. It never aborts: it runs where it can, placing its windows where X lets it,
// and otherwise says in a line on standard error why not. Runs on a desktop of its own
// (support/desktop.h):
//   TQ_DESKTOP=1 scripts/with-desktop.sh build/tests/test_app --gtest_filter='PlatformScreen*'
#include "support/desktop.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#ifdef TQ_TALLYQUILL

namespace {

// Waits for a condition on the real clock, looking every 50 ms, for at most nMs.
template <class Condition> bool waitFor(Condition condition, int nMs = 10000) {
    for (int n = 0; n < nMs / 50; n++) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

#define WESTON_SOCKET "wayland-tq"

// A headless Wayland compositor of the test's own, stopped again with the test.
class Weston {
  public:
    explicit Weston(const TempDir &dir) : m_dir(dir) {
        std::filesystem::create_directories(dir.file("xdg"));
        std::filesystem::permissions(dir.file("xdg"), std::filesystem::perms::owner_all);
        m_szPid = fnOutput("XDG_RUNTIME_DIR='" + dir.file("xdg") +
                           "' weston --backend=headless-backend.so --socket=" WESTON_SOCKET
                           " --idle-time=0 >'" +
                           dir.file("weston.log") + "' 2>&1 & echo $!");
        m_bUp = waitFor([&] { return std::filesystem::exists(dir.file("xdg/" WESTON_SOCKET)); });
    }
    ~Weston() {
        if (!m_szPid.empty())
            std::system(("kill " + m_szPid + "; while kill -0 " + m_szPid +
                         " 2>/dev/null; do sleep 0.05; done")
                            .c_str());
    }
    bool up() const { return m_bUp; }
    std::string log() const { return m_dir.read("weston.log"); }

  private:
    const TempDir &m_dir;
    std::string m_szPid;
    bool m_bUp = false;
};

// The program started in the background with these variables; its pid, its standard error and,
// once it has ended, its exit status are kept in the test's folder.
struct Started {
    std::string szPid;
    const TempDir *pDir;
    bool ended() const { return std::filesystem::exists(pDir->file("status")); }
    int status() const { return std::atoi(pDir->read("status").c_str()); }
    std::string err() const { return pDir->read("err"); }
    bool alive() const { return std::system(("kill -0 " + szPid + " 2>/dev/null").c_str()) == 0; }
    // The X window of the program with this title, in decimal; empty while there is none.
    std::string window(const std::string &szTitle) const {
        return fnOutput("xdotool search --all --onlyvisible --pid " + szPid + " --name '^" +
                        szTitle + "$' | head -1");
    }
    // Ends a program that runs, and waits for its end.
    void stop() const {
        if (alive())
            std::system(("kill " + szPid).c_str());
        waitFor([&] { return ended(); });
    }
};

Started start(const TempDir &dir, const std::string &szEnv) {
    std::filesystem::create_directories(dir.file("home"));
    // The test's own platform is not the user's.
    std::string szCommand = "cd '" + dir.path() + "' && (env -u QT_QPA_PLATFORM " + szEnv +
                            " TALLYQUILL_HOME='" + dir.file("home") +
                            "' '" TQ_TALLYQUILL
                            "' >out 2>err & pid=$!; echo $pid >pid; wait $pid; echo $? >status) "
                            ">/dev/null 2>&1 &";
    std::system(szCommand.c_str());
    waitFor([&] { return !dir.read("pid").empty(); });
    return Started{fnOutput("cat '" + dir.file("pid") + "'"), &dir};
}

std::string describe(const DesktopRect &rc) {
    return "(" + std::to_string(rc.left) + "," + std::to_string(rc.top) + ")-(" +
           std::to_string(rc.right) + "," + std::to_string(rc.bottom) + ")";
}

const char s_szPlacedLine[] = "tallyquill: on Wayland the windows cannot be placed";

} // namespace

// Where the session has an X display the windows are on it, placed: the main window at the
// top-left corner of the screen and the Functions window directly below it, whatever else the
// session names. A platform asked for that is not installed gives way to X.
TEST(PlatformScreenTest, WithAnXDisplayTheWindowSetIsPlacedThere) {
    TQ_NEED_DESKTOP();
    TempDir dirWeston;
    Weston weston(dirWeston);
    ASSERT_TRUE(weston.up()) << weston.log();
    std::string szWayland =
        "XDG_RUNTIME_DIR='" + dirWeston.file("xdg") + "' WAYLAND_DISPLAY=" + WESTON_SOCKET;
    struct Case {
        const char *szName;
        std::string szEnv;
    };
    const Case cases[] = {
        {"a Wayland session with XWayland", szWayland + " XDG_SESSION_TYPE=wayland"},
        {"a platform that is not installed", "QT_QPA_PLATFORM=nonesuch"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szName);
        TempDir dir;
        Started program = start(dir, c.szEnv);
        ASSERT_TRUE(waitFor([&] {
            return !program.window("Functions").empty() || program.ended();
        })) << program.err();
        ASSERT_FALSE(program.ended()) << "status " << program.status() << ": " << program.err();
        std::string szMain = program.window("Tallyquill"),
                    szFunctions = program.window("Functions");
        EXPECT_TRUE(waitFor([&] {
            DesktopRect rcMain = fnDesktopRect(szMain), rcFunctions = fnDesktopRect(szFunctions);
            return rcMain.left == 0 && rcMain.top == 0 && rcFunctions.left == 0 &&
                   rcFunctions.top == rcMain.bottom;
        })) << "main at "
            << describe(fnDesktopRect(szMain)) << ", Functions at "
            << describe(fnDesktopRect(szFunctions));
        EXPECT_EQ(program.err().find(s_szPlacedLine), std::string::npos) << program.err();
        program.stop();
    }
}

// Only Wayland: the program runs there, saying in one line that it cannot place its windows.
// A Wayland display that is not there, and no X: a line saying so, and the exit status 1.
TEST(PlatformScreenTest, OnWaylandAloneItRunsOrSaysWhyNot) {
    TQ_NEED_DESKTOP();
    TempDir dirWeston;
    Weston weston(dirWeston);
    ASSERT_TRUE(weston.up()) << weston.log();
    {
        TempDir dir;
        // The client's side of the protocol on standard error too (WAYLAND_DEBUG), to see the
        // windows made: their titles set.
        Started program =
            start(dir, "-u DISPLAY XDG_RUNTIME_DIR='" + dirWeston.file("xdg") +
                           "' WAYLAND_DISPLAY=" WESTON_SOCKET " WAYLAND_DEBUG=client");
        ASSERT_TRUE(waitFor([&] {
            return program.err().find("set_title(\"Functions\")") != std::string::npos ||
                   program.ended();
        })) << program.err();
        EXPECT_TRUE(program.alive()) << "status " << program.status() << ": " << program.err();
        // The program's own words: the one line, once.
        std::string szErr = program.err(), szOwn;
        for (size_t n = 0; n < szErr.size();) {
            size_t nEnd = std::min(szErr.find('\n', n), szErr.size());
            if (szErr.compare(n, 11, "tallyquill:") == 0)
                szOwn += szErr.substr(n, nEnd - n) + "\n";
            n = nEnd + 1;
        }
        EXPECT_EQ(szOwn.rfind(s_szPlacedLine, 0), 0u) << szOwn;
        EXPECT_EQ(std::count(szOwn.begin(), szOwn.end(), '\n'), 1) << szOwn;
        program.stop();
    }
    {
        TempDir dir;
        Started program = start(dir, "-u DISPLAY XDG_RUNTIME_DIR='" + dirWeston.file("xdg") +
                                         "' WAYLAND_DISPLAY=wayland-nonesuch");
        ASSERT_TRUE(waitFor([&] { return program.ended(); })) << program.err();
        EXPECT_EQ(program.status(), 1) << program.err();
        EXPECT_NE(program.err().find("tallyquill: no display could be opened (tried wayland)"),
                  std::string::npos)
            << program.err();
    }
}

#endif

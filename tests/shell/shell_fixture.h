// The desktop program started in the test process on the offscreen platform, with its home in
// a fresh directory and a scripted companion in place of the file dialog.
#pragma once

#include "platform/testing.h"
#include "res/amenu.h"
#include "res/resources.h"
#include "shell/state.h"
#include "shell/winmain.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class ShellTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::string szStartDir;

    void SetUp() override {
        char szCwd[PATH_MAX];
        szStartDir = getcwd(szCwd, sizeof szCwd) ? szCwd : "/";
        setenv("TALLYQUILL_HOME", dir.path().c_str(), 1);
        unsetenv("TALLYQUILL_PICKFILE");
        TestReset();
        static bool bResources = false;
        if (!bResources) {
            fnAddResources();
            bResources = true;
        }
        startUp();
    }

    void TearDown() override {
        if (IsWindow(mainWindow()))
            SendMessage(mainWindow(), WM_COMMAND, IDM_EXIT, 0);
        TestReset();
        unsetenv("TALLYQUILL_PICKFILE");
        // A test skipped in its SetUp never noted where it started.
        if (!szStartDir.empty() && chdir(szStartDir.c_str()) != 0)
            ADD_FAILURE() << "cannot go back to " << szStartDir;
    }

    virtual void startUp() {
        fnStartUp(PlatformInstance(), nullptr, SW_SHOWNORMAL);
        TestDispatchPending();
    }

    static HWND window(int n) { return g_windowTable[n].hwnd; }
    static HWND mainWindow() { return window(WINDOW_MAIN); }

    static void command(WORD nCommand) {
        SendMessage(mainWindow(), WM_COMMAND, nCommand, 0);
        TestDispatchPending();
    }

    static std::string caption(HWND hwnd) {
        char sz[600];
        GetWindowText(hwnd, sz, sizeof sz);
        return sz;
    }

    // A companion that answers through the profile file as the real one does, keeping the rest
    // of the file: status is written last, and the whole answer replaces the file at once.
    void scriptCompanion(const std::string &szPath, const std::string &szTitle,
                         const std::string &szStatus) {
        // It answers in the section the program names for the request, as pickfile does.
        std::string szScript =
            "#!/bin/sh\n"
            "ini=\"$TALLYQUILL_HOME/TLYQUILL.INI\"\n"
            "section=\"${TALLYQUILL_PICK_SECTION:-FileName32}\"\n"
            "{ awk -v s=\"[$section]\" '/^\\[/ { skip = (tolower($0) == tolower(s)) } !skip' "
            "\"$ini\" 2>/dev/null\n"
            "  printf '[%s]\\nfilename=%s\\ntitlename32=%s\\n"
            "status=%s\\n' \"$section\" '" +
            szPath + "' '" + szTitle + "' '" + szStatus +
            "'; } > \"$ini.new\" && mv \"$ini.new\" \"$ini\"\n";
        useCompanion(szScript);
    }

    // A companion with any body, for the ones that fail.
    void useCompanion(const std::string &szScript) {
        std::string szFile = dir.write("companion.sh", szScript);
        chmod(szFile.c_str(), 0755);
        setenv("TALLYQUILL_PICKFILE", szFile.c_str(), 1);
    }

    // Reads szPath through the companion, as the user's Read File does.
    void readFile(const std::string &szPath, const std::string &szTitle = "") {
        scriptCompanion(
            szPath, szTitle.empty() ? std::filesystem::path(szPath).filename().string() : szTitle,
            "1");
        command(IDM_READFILE);
    }
};

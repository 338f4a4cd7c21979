// Starting programs, the help window, cursors, the 3-D calls, the debug log's sink and the
// scripted file dialog.
#include "platform_fixture.h"

#include "support/temp_dir.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <utility>
#include <vector>

using ShellCallTest = PlatformTest;

namespace {

// Writes a shell script into the test's folder and returns its full path. The body goes in
// unchanged, so callers put their own quotes around paths.
std::string script(const TempDir &dir, const std::string &szName, const std::string &szBody) {
    std::string szPath = dir.write(szName, "#!/bin/sh\n" + szBody + "\n");
    // The script is started as a program by its path, which needs the execute bit.
    chmod(szPath.c_str(), 0755);
    return szPath;
}

// Waits on the real clock for a started program to end; tests never wait a fixed time.
bool ended(UINT uProgram) {
    // Asks up to 2000 times with 5 ms between, so it gives up after about ten seconds; a program
    // that ends early costs no more than one extra pause.
    for (int i = 0; i < 2000; i++) {
        if (GetModuleUsage(uProgram) == 0)
            return true;
        struct timespec ts {
            0, 5 * 1000 * 1000
        };
        nanosleep(&ts, nullptr);
    }
    return false;
}

} // namespace

TEST_F(ShellCallTest, WinExecStartsAProgramAndItsEndIsSeen) {
    TempDir dir;
    std::string szDone = dir.file("done");
    std::string szProgram = script(dir, "prog", "echo ran > '" + szDone + "'");
    UINT uProgram = WinExec(szProgram.c_str(), SW_HIDE);
    // As in Windows, a result above 31 stands for a started program and smaller ones are error
    // codes.
    ASSERT_GT(uProgram, 31u);
    EXPECT_TRUE(ended(uProgram));
    EXPECT_EQ(dir.read("done"), "ran\n");
    EXPECT_EQ(GetModuleUsage(uProgram), 0);
    // Code 2 means the file was not found.
    EXPECT_EQ(WinExec((dir.path() + "/missing").c_str(), SW_HIDE), 2u);
    // The log also holds the start that failed, so it has two entries.
    EXPECT_EQ(TestWinExecLog().size(), 2u);
    EXPECT_EQ(TestWinExecLog()[0], szProgram);
}

// The window has no timer of its own, so the only tick it can get is the one the end posts.
TEST_F(ShellCallTest, AProgramsEndIsPostedAsATimerTick) {
    TempDir dir;
    HWND hwnd = make();
    std::string szGo = dir.file("go");
    // The script loops until the file "go" appears, so it is sure to be running when the queue is
    // first checked for a tick.
    std::string szProgram =
        script(dir, "waiter", "while [ ! -e '" + szGo + "' ]; do sleep 0.01; done");
    UINT uProgram = WinExec(szProgram.c_str(), SW_HIDE);
    ASSERT_GT(uProgram, 31u);
    ASSERT_TRUE(NotifyProgramEnd(uProgram, hwnd, 7));
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE)); // still running
    dir.write("go", "");
    bool bTick = false;
    // The same ten-second bound as in ended, but the queue is read on each round, since the tick
    // itself is what is awaited.
    for (int i = 0; i < 2000 && !bTick; i++) {
        bTick = PeekMessage(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE);
        if (!bTick) {
            struct timespec ts {
                0, 5 * 1000 * 1000
            };
            nanosleep(&ts, nullptr);
        }
    }
    ASSERT_TRUE(bTick);
    EXPECT_EQ(msg.hwnd, hwnd);
    // The number given to NotifyProgramEnd comes back as the timer id.
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(GetModuleUsage(uProgram), 0);
    // Nothing more comes, and an ended or unknown program cannot be watched.
    EXPECT_FALSE(PeekMessage(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(NotifyProgramEnd(uProgram, hwnd, 7));
    EXPECT_FALSE(NotifyProgramEnd(12345, hwnd, 7));
}

TEST_F(ShellCallTest, TheCompanionCanBeReplaced) {
    TempDir dir;
    std::string szProgram = script(dir, "fake-pick", "echo \"$1\" > '" + dir.file("args") + "'");
    setenv("TALLYQUILL_PICKFILE", szProgram.c_str(), 1);
    UINT uProgram = WinExec("pickfile.exe", SW_HIDE);
    // Cleared before the assertion, which could leave the test early and hand the replacement on
    // to later tests.
    unsetenv("TALLYQUILL_PICKFILE");
    ASSERT_GT(uProgram, 31u);
    EXPECT_TRUE(ended(uProgram));
    // echo "$1" prints a bare line end when the first argument is missing or empty, so the
    // replacement was given no text there.
    EXPECT_EQ(dir.read("args"), "\n");
    // Without the replacement a missing companion cannot start.
    EXPECT_EQ(WinExec("no-such-companion.exe", SW_HIDE), 2u);
}

// The window id a program is given is that of the window starting it, never one this
// program was itself given; off the X desktop there is none to give.
TEST_F(ShellCallTest, AStartedProgramIsNotHandedAStaleParentWindow) {
    TempDir dir;
    // The form ${NAME-unset} gives "unset" just when the variable does not exist; an empty one
    // would print [].
    std::string szProgram = script(
        dir, "prog", "echo \"[${TALLYQUILL_PARENT_WINDOW-unset}]\" > '" + dir.file("env") + "'");
    // Plays the id this process was given by its own starter, which a child would inherit if
    // nothing removed it.
    setenv("TALLYQUILL_PARENT_WINDOW", "12345", 1);
    HWND hwnd = make();
    SetActiveWindow(hwnd);
    UINT uProgram = WinExec(szProgram.c_str(), SW_HIDE);
    unsetenv("TALLYQUILL_PARENT_WINDOW");
    ASSERT_GT(uProgram, 31u);
    EXPECT_TRUE(ended(uProgram));
    EXPECT_EQ(dir.read("env"), "[unset]\n");
}

TEST_F(ShellCallTest, HelpShowsItsPagesAndClosesForTheWindow) {
    TempDir dir;
    dir.write("contents.html", "<html><head><title>Contents</title></head><body>c</body></html>");
    dir.write("topic8.html", "<html><body>Using</body></html>");
    setenv("TALLYQUILL_HELP_DIR", dir.path().c_str(), 1);
    HWND hwnd = make();
    EXPECT_TRUE(WinHelp(hwnd, "tlyq.hlp", HELP_CONTENTS, 0));
    EXPECT_EQ(TestHelpPage(), dir.file("contents.html"));
    EXPECT_TRUE(WinHelp(hwnd, "tlyq.hlp", HELP_CONTEXT, 8));
    EXPECT_EQ(TestHelpPage(), dir.file("topic8.html"));
    // HELP_CONTEXT with number n shows topicn.html, and the folder has no topic9.html, so the call
    // fails.
    EXPECT_FALSE(WinHelp(hwnd, "tlyq.hlp", HELP_CONTEXT, 9));
    EXPECT_TRUE(WinHelp(hwnd, "tlyq.hlp", HELP_QUIT, 0));
    EXPECT_EQ(TestHelpPage(), "");
    unsetenv("TALLYQUILL_HELP_DIR");
}

// Escape in the help window closes it, as it closes a dialog.
TEST_F(ShellCallTest, EscapeClosesTheHelpWindow) {
    TempDir dir;
    dir.write("contents.html", "<html><head><title>Contents</title></head><body>c</body></html>");
    setenv("TALLYQUILL_HELP_DIR", dir.path().c_str(), 1);
    HWND hwnd = make();
    ASSERT_TRUE(WinHelp(hwnd, "tlyq.hlp", HELP_CONTENTS, 0));
    QTextBrowser *pHelp = nullptr;
    // Looks for a visible QTextBrowser among the top-level windows, since a closed help window may
    // still exist hidden.
    for (QWidget *p : QApplication::topLevelWidgets())
        if (qobject_cast<QTextBrowser *>(p) && p->isVisible())
            pHelp = qobject_cast<QTextBrowser *>(p);
    ASSERT_NE(pHelp, nullptr);
    QTest::keyClick(pHelp, Qt::Key_Escape);
    EXPECT_EQ(TestHelpPage(), "");
    // The widget is still asked after Escape, so closing has to hide it and not delete it.
    EXPECT_FALSE(pHelp->isVisible());
    // Opened again, it shows the page again.
    EXPECT_TRUE(WinHelp(hwnd, "tlyq.hlp", HELP_CONTENTS, 0));
    EXPECT_EQ(TestHelpPage(), dir.file("contents.html"));
    WinHelp(hwnd, "tlyq.hlp", HELP_QUIT, 0);
    unsetenv("TALLYQUILL_HELP_DIR");
}

// What a message about a program that failed needs: the program WinExec runs, why it could not
// start, and how one that started ended.
TEST_F(ShellCallTest, AFailedProgramCanBeToldOf) {
    TempDir dir;
    char sz[256];
    std::string szMissing = dir.file("no-such-program");
    EXPECT_EQ(WinExec(szMissing.c_str(), SW_HIDE), 2u);
    EXPECT_STREQ(PlatformExecFailure(), "No such file or directory");
    // The result is the length of the path, without the final null.
    EXPECT_EQ(PlatformProgramPath(szMissing.c_str(), sz, sizeof sz), (int)szMissing.size());
    EXPECT_EQ(std::string(sz), szMissing);
    setenv("TALLYQUILL_PICKFILE", "/bin/false", 1);
    // The environment's replacement counts here as it does in WinExec, so a message names the
    // program that really ran.
    PlatformProgramPath("pickfile.exe", sz, sizeof sz);
    EXPECT_STREQ(sz, "/bin/false");
    unsetenv("TALLYQUILL_PICKFILE");
    struct Case {
        const char *szBody;
        const char *szHow; // "" for a program that ended well
    };
    const Case cases[] = {
        {"exit 3", "exit status 3"},
        {"kill -9 $$", "killed by signal 9"},
        {"exit 0", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szBody);
        // The script is written under the same name in each case, which works because the loop
        // waits for the previous one to end.
        UINT uProgram = WinExec(script(dir, "prog", c.szBody).c_str(), SW_HIDE);
        ASSERT_GT(uProgram, 31u);
        // A start that works clears the reason left by the earlier failure.
        EXPECT_STREQ(PlatformExecFailure(), "");
        ASSERT_TRUE(ended(uProgram));
        EXPECT_EQ(PlatformProgramFailed(uProgram, sz, sizeof sz), *c.szHow ? TRUE : FALSE);
        // For exit 0 the buffer must be made empty, or it would still hold the text of the case
        // before.
        EXPECT_STREQ(sz, c.szHow);
    }
    EXPECT_FALSE(PlatformProgramFailed(12345, sz, sizeof sz));
}

namespace {

struct ColumnsSeen {
    bool bSeen = false;
    std::vector<std::pair<int, int>> widths; // per column: its width and what its texts need
};
ColumnsSeen s_columns;

// Once the real dialog lists the folder's files, notes its columns and cancels it.
void inspectFileDialog(HWND, UINT, UINT, DWORD) {
    QFileDialog *pDialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    QTreeView *pTree = pDialog ? pDialog->findChild<QTreeView *>("treeView") : nullptr;
    // The dialog's model fills in the background, so ticks are passed over until both files are
    // listed; measuring earlier would see no texts. After the first measurement, further ticks do
    // nothing.
    if (s_columns.bSeen || !pTree || !pTree->model() ||
        pTree->model()->rowCount(pTree->rootIndex()) < 2)
        return;
    s_columns.bSeen = true;
    const QAbstractItemModel *pModel = pTree->model();
    for (int i = 0; i < pTree->header()->count(); i++) {
        int nNeeded = 0;
        // Keeps the widest text of the column in the view's own font, to be set against the width
        // the header gives it.
        for (int nRow = 0; nRow < pModel->rowCount(pTree->rootIndex()); nRow++) {
            QString sz = pModel->index(nRow, i, pTree->rootIndex()).data().toString();
            nNeeded = std::max(nNeeded, pTree->fontMetrics().horizontalAdvance(sz));
        }
        s_columns.widths.push_back({pTree->header()->sectionSize(i), nNeeded});
    }
    // Cancelling ends the dialog's modal loop, which is why GetOpenFileName returns FALSE in the
    // test.
    pDialog->reject();
}

} // namespace

// The real file dialog's columns show their texts whole, the name's included.
TEST_F(ShellCallTest, TheFileDialogShowsItsColumnsWhole) {
    TempDir dir;
    // The long name and the large size give the columns wide texts, which narrow default widths
    // could cut.
    dir.write("a_source_file_with_a_long_name.c", std::string(78000, 'x'));
    dir.write("prog.f", "      END\n");
    TestUseRealDesktop();
    char szFile[260] = "";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    // The filter is a list of description and pattern pairs ended by an empty string; the
    // literal's own null supplies that second one.
    ofn.lpstrFilter = "Sources (*.c; *.f)\0*.c;*.f\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = szFile;
    ofn.nMaxFile = sizeof szFile;
    std::string szDir = dir.path();
    ofn.lpstrInitialDir = szDir.c_str();
    s_columns = ColumnsSeen();
    // Set before the dialog opens, because GetOpenFileName does not return until the dialog is
    // closed; the timer runs inside its loop.
    UINT uTimer = SetTimer(nullptr, 0, 50, inspectFileDialog);
    EXPECT_FALSE(GetOpenFileName(&ofn));
    KillTimer(nullptr, uTimer);
    ASSERT_TRUE(s_columns.bSeen);
    ASSERT_EQ(s_columns.widths.size(), 4u); // name, size, type, date
    for (size_t i = 0; i < s_columns.widths.size(); i++)
        EXPECT_GE(s_columns.widths[i].first, s_columns.widths[i].second) << "column " << i;
}

TEST_F(ShellCallTest, TheWaitCursorComesAndGoes) {
    HCURSOR hWait = LoadCursor(nullptr, IDC_WAIT);
    HCURSOR hArrow = LoadCursor(nullptr, IDC_ARROW);
    ASSERT_NE(hWait, nullptr);
    EXPECT_NE(hWait, hArrow);
    // Loading the same cursor twice gives the same handle, so handles can be compared.
    EXPECT_EQ(LoadCursor(nullptr, IDC_WAIT), hWait);
    SetCursor(hArrow);
    HCURSOR hOld = SetCursor(hWait);
    EXPECT_EQ(hOld, hArrow);
    EXPECT_EQ(GetCursor(), hWait);
    // ShowCursor returns a running count and not a state: it goes from 0 to 1 and back.
    EXPECT_EQ(ShowCursor(TRUE), 1);
    EXPECT_EQ(ShowCursor(FALSE), 0);
    SetCursor(hOld);
    EXPECT_EQ(GetCursor(), hArrow);
    EXPECT_NE(LoadIcon(nullptr, IDI_EXCLAMATION), nullptr);
    EXPECT_EQ(LoadIcon(PlatformInstance(), "NoSuchIcon"), nullptr);
}

TEST_F(ShellCallTest, TheThreeDLibraryCallsSucceed) {
    EXPECT_TRUE(Ctl3dRegister(PlatformInstance()));
    EXPECT_TRUE(Ctl3dAutoSubclass(PlatformInstance()));
    EXPECT_TRUE(Ctl3dUnregister(PlatformInstance()));
}

namespace {
// Kept outside the test because the sink is a lambda without captures.
std::vector<std::pair<int, std::string>> s_sunk;
}

TEST_F(ShellCallTest, TheDebugLogKeepsEveryEntryAndHandsItToTheSink) {
    s_sunk.clear();
    fnDebugLog(0, "before");
    PlatformSetDebugLogSink([](int n, const char *sz) { s_sunk.emplace_back(n, sz); });
    fnDebugLog(3, "stack available 100");
    fnDebugLog(1, nullptr);
    PlatformSetDebugLogSink(nullptr);
    fnDebugLog(0, "after");
    // The entries logged before the sink was set and after it was taken away are not among these.
    ASSERT_EQ(s_sunk.size(), 2u);
    EXPECT_EQ(s_sunk[0], (std::pair<int, std::string>{3, "stack available 100"}));
    // A null text reaches the sink as an empty string, which it can copy into a std::string.
    EXPECT_EQ(s_sunk[1].second, "");
    // The log itself holds all four entries, whether or not a sink was set.
    EXPECT_EQ(TestDebugLog().size(), 4u);
}

TEST_F(ShellCallTest, AScriptedFileDialogAnswersWithPathAndTitle) {
    char szFile[260] = "", szTitle[512] = "";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = "C/C++ Files (*.c; *.cpp)\0*.c;*.cpp;*.cxx\0Every File (*.*)\0*.*\0";
    ofn.lpstrFile = szFile;
    ofn.nMaxFile = sizeof szFile;
    ofn.lpstrFileTitle = szTitle;
    ofn.nMaxFileTitle = sizeof szTitle;
    EXPECT_FALSE(GetOpenFileName(&ofn)); // unscripted: cancelled
    TestScriptFileDialog("/src/main.c");
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_STREQ(szFile, "/src/main.c");
    EXPECT_STREQ(szTitle, "main.c");
    // In "/src/main.c" the title starts after the slash at index 4, so at 5; the dot is at 9, so
    // the extension starts at 10.
    EXPECT_EQ(ofn.nFileOffset, 5);
    EXPECT_EQ(ofn.nFileExtension, 10);
    // The path has 11 characters and needs 12 with its null, so a size of 5 makes the call fail.
    ofn.nMaxFile = 5;
    TestScriptFileDialog("/src/main.c");
    EXPECT_FALSE(GetOpenFileName(&ofn)); // the path does not fit
}

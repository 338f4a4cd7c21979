// The tests' desktops, installed behind the layer's seam (platform/hooks.h) by the calls of
// platform/testing.h. The watched desktop is the real one with what a test on a real display
// adds: dialog scripts and their log, the print jobs' log with refused escapes and a page hook,
// the programs started, the layer's shortcuts turned off. The scripted desktop is the one of the
// tests that run without a person: it also scripts the clock, the pointer, the message boxes,
// Qt's own dialogs, the frames and the screen, and keeps the logs of what the layer did. Private
// to the test library.
#pragma once

#include "platform/printer.h"
#include "platform/testing.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {

class WatchedDesktop : public QtDesktop {
  public:
    int messageBox(HWND hwndOwner, const char *szText, const char *szCaption, UINT uType) override;
    void dialogShown(HWND hDlg) override;
    void dialogEnded(const std::string &szTemplate, int nResult) override;
    void programStarted(const char *szCmdLine) override;
    bool escapeRefused(int nEscape) override;
    void printNews(const PrinterJob &job, PrintNews nNews) override;
    bool cachesTextCells() override;
    bool movesScrolledPixels() override;

    bool bRealBoxes = false; // message boxes are shown, as the program shows them; else they
                             // are answered with their first button, unseen

    struct DialogScript {
        std::string szTemplate; // "" for any
        std::function<void(HWND)> fn;
    };
    std::vector<DialogScript> dialogScripts;
    std::vector<TestDialog> dialogs; // every DialogBox, as it returned

    std::vector<std::string> programs; // every WinExec command line

    struct EscapeRefusal {
        int nEscape;
        int nSkip; // escapes of the kind still to take
    };
    std::vector<EscapeRefusal> refusals;
    std::function<void(int)> fnPage;               // told of every page completed
    std::vector<TestPrintJob> printJobs;           // every document opened
    std::map<const PrinterJob *, size_t> openJobs; // the row of each open document

    bool bShapeAllText = false;       // no text from a fixed font's cell cache
    bool bCopyScrolledPixels = false; // scrolled pixels copied out and drawn back
};

class ScriptedDesktop : public WatchedDesktop {
  public:
    int messageBox(HWND hwndOwner, const char *szText, const char *szCaption, UINT uType) override;
    void debugLog(int nWindow, const char *szText) override;
    DWORD now() override;
    bool virtualClock() override;
    void advanceClock(DWORD nMs) override;
    bool idle() override;
    int stalls() override;
    POINT cursor() override;
    void pollPointer(bool bMove) override;
    bool reportsNews() override;
    bool showsPopups() override;
    QMargins frameOf(HWND hwnd, QWindow *pWindow) override;
    QRect screen() override;
    bool realScreen() override;
    bool printDialog(const PRINTDLG *pPd, PrintAnswer *pAnswer) override;
    bool fontDialog(const CHOOSEFONT *pcf, QFont *pFont) override;
    bool fileDialog(OPENFILENAME *pOfn, bool bSave, QString *pszPath) override;
    void windowCall(const char *szCall, HWND hwnd, long nArg1, long nArg2) override;
    void drawCall(const DrawCall &call) override;

    std::vector<int> answers; // scripted message-box answers, next first
    size_t nNextAnswer = 0;
    std::vector<TestMessageBox> boxes; // every box shown
    std::vector<TestWindowCall> calls; // window calls made
    std::vector<TestDebugEntry> debug; // the latest debug log entries

    bool bVirtualClock = false;   // the real clock until a test resets
    DWORD nVirtualNow = 0;        // milliseconds on the virtual clock
    std::function<bool()> fnIdle; // what a wait with nothing to do asks
    int nStalls = 0;              // waits that found nothing that could ever end them
    QRect rcScreen;               // the screen a test asked for; empty: the real one

    POINT ptCursor{0, 0};
    std::vector<TestPointerStep> pointerSteps;
    size_t nNextStep = 0;
    std::function<void()> fnPoll;

    bool bRecordDrawing = false;
    std::vector<TestDrawCall> draws;
    std::vector<std::pair<HWND, QMargins>> frames; // frames the scripted window manager gave

    std::deque<TestPrintAnswer> printAnswers;
    std::vector<PRINTDLG> printDialogs; // every print dialog, as the program opened it
    bool bWatchPrintDialogs = false;    // each is also built and shown as the desktop would
    std::vector<TestPrintDialogShown> printDialogsShown;
    std::deque<TestFontAnswer> fontAnswers;
    std::vector<TestFontDialog> fontDialogs;
    std::deque<std::string> filePaths; // the file dialogs' answers; empty: cancelled
};

// The tests' desktop in use. watched() installs a watched desktop when neither of theirs is;
// script() installs the scripted one, which takes over what a watched one was told.
WatchedDesktop &watched();
ScriptedDesktop &script();
// The one or the other installed at its start.
ScriptedDesktop &freshScript();
WatchedDesktop &freshWatched();

// Puts back the frames the real desktop taught, when a test made up its own (TestDesktopFrame).
void forgetMadeUpFrames();

} // namespace platform

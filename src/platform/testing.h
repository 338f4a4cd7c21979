// Hooks that let tests drive the platform layer without a person at the screen. The tests'
// library (src/platform/testing, tq_platform_testing) carries them out behind the layer's seam
// with the desktop; tests, benchmarks and fuzz harnesses link it, the programs never do.
#pragma once

#include "platform/win.h"

#include <functional>
#include <string>
#include <vector>

// One message box as it was shown.
struct TestMessageBox {
    HWND hwndOwner;
    std::string szText;
    std::string szCaption;
    UINT uIcon;    // MB_ICON* bits of the type
    UINT uButtons; // MB_OK, MB_OKCANCEL, ...
    int nAnswer;   // what the box returned
};

// One window call made while no window existed, or on any window: what the model asked for.
struct TestWindowCall {
    std::string szCall; // "InvalidateRect", "ShowWindow", "SendMessage"
    HWND hwnd;
    long nArg1; // bErase, nCmdShow or the message
    long nArg2; // for SendMessage: wParam
};

struct TestDebugEntry {
    int nWindow;
    std::string szText;
};

// Puts every hook back to its start: no scripted answers, empty logs, no forced failures,
// message boxes answered IDOK (or IDCANCEL for OK/Cancel boxes when told so).
void TestReset();
// For tests that watch the real desktop: the window system back to its start, and the program's
// own desktop in place of the scripted one (the real clock, pointer, activation, message boxes
// and Qt's dialogs); the logs and scripts are gone until the next TestReset.
void TestUseRealDesktop();

// Answers for the next message boxes, in order; when the script is used up, every box is
// answered with its first button (IDOK for OK and OK/Cancel boxes).
void TestScriptMessageBoxes(const std::vector<int> &answers);
const std::vector<TestMessageBox> &TestMessageBoxLog();

const std::vector<TestWindowCall> &TestWindowCallLog();
const std::vector<TestDebugEntry> &TestDebugLog();

// ---- Windows, messages and painting ---------------------------------------------------------
// TestReset also destroys every window left by an earlier test (without messages), empties the
// queue, kills the timers and puts the clock, pointer and keyboard back to their start. Window
// classes stay registered, as they do for the life of a process.

// Dispatches every message there is (posted, input, WM_PAINT, due timers) without waiting and
// without moving the clock; returns how many were dispatched.
int TestDispatchPending();

// Called when a wait for a message finds nothing to do and no timer to wait for; returns whether
// it did something (posted a message, moved the pointer). Without one, or when it returns false,
// the wait gives up: GetMessage returns FALSE as for WM_QUIT, and the stall is counted.
void TestSetIdleHook(std::function<bool()> fnIdle);
int TestStallCount();

// A pixel of a window's backing image, in client coordinates; CLR_INVALID outside it.
COLORREF TestWindowPixel(HWND hwnd, int x, int y);
// The region a window's next WM_PAINT would cover (its bounding rectangle), empty when valid.
RECT TestInvalidRect(HWND hwnd);

// The recording DC: while on, every drawing call on any DC is logged with its coordinates and
// the DC's colours at that moment. Turning it on starts a fresh log.
struct TestDrawCall {
    std::string szCall; // "TextOut", "FillRect", "LineTo", "Rectangle", "DrawText", "SetPixel",
                        // "BitBlt", "StretchBlt"
    HWND hwnd;          // the window drawn on, NULL for other DCs
    int x, y, x2, y2;   // the call's coordinates (x2, y2: far corner or end point, else 0)
    std::string szText; // text drawn
    COLORREF crText;
    COLORREF crBk;
    int nBkMode;
    COLORREF crFill; // the brush of FillRect and Rectangle, the pen of LineTo; CLR_INVALID if none
};
void TestRecordDrawing(bool bOn);
const std::vector<TestDrawCall> &TestDrawLog();
// Every text measured and drawn by the text engine, none from a fixed font's cell cache, so that
// the two can be compared; off again at TestReset.
void TestShapeAllText(bool bOn);
// Scrolled pixels copied out and drawn back rather than moved in place, so that the two can be
// compared; off again at TestReset.
void TestCopyScrolledPixels(bool bOn);

// Pens, brushes, fonts, bitmaps and DCs that exist, stock objects left out: a paint that
// releases what it made leaves the count where it was.
int TestGdiObjectCount();

// The screen's size for placement (0, 0 gives back the real one), and its colour depth: 24 (the
// default) shows every colour; 8 and 4 make GetNearestColor pick from the 20 static colours of
// a palette display or the 16 of a VGA display.
void TestSetScreenSize(int nWidth, int nHeight);
void TestSetDisplayBits(int nBits);

// ---- Clock, pointer and keyboard ------------------------------------------------------------

// TestReset starts the virtual clock at 0; TestUseRealClock switches to the real one.
void TestUseRealClock();
void TestAdvanceClock(DWORD nMs);

// Input as a person makes it: the message is queued for hwnd (or the capture window) as the
// desktop would queue it, at client coordinates x, y, and the pointer and the buttons follow.
// Disabled windows get nothing; a press on an inactive window goes through WM_MOUSEACTIVATE.
void TestMouse(HWND hwnd, UINT uMsg, int x, int y);
// A key goes to the focus window (or the active one) as a real Qt key event, sent to the
// window's widget; ch is the character it types, if any. Tests of what a person types send
// their keys to QApplication::focusWidget() themselves (QTest::keyClick).
void TestKey(UINT uVirtKey, bool bDown, char ch = 0);
// The desktop's close request (its close button, Alt+F4 in the window manager).
void TestCloseRequest(HWND hwnd);

// The pointer and buttons as polling loops see them (GetCursorPos, GetAsyncKeyState).
void TestSetCursorPos(int x, int y);
void TestSetButton(UINT uVirtKey, bool bDown);

// A scripted pointer for polling loops: each GetCursorPos takes the next step (a position in
// hwnd's client coordinates, or the screen's when hwnd is NULL; the left button's state; then
// the clock moves nAdvanceMs). When the script is used up the left button is released, so that
// a loop waiting for the release ends.
struct TestPointerStep {
    HWND hwnd;
    int x, y;
    bool bLeftDown;
    DWORD nAdvanceMs;
};
void TestScriptPointer(const std::vector<TestPointerStep> &steps);
int TestPointerStepsLeft();
// Called on every GetCursorPos and GetAsyncKeyState, after the script's step.
void TestSetPollHook(std::function<void()> fnPoll);

// ---- Menus ----------------------------------------------------------------------------------

// The user chooses the item uId of the window's menu bar (or of its system menu): the command
// is posted as a click in the menu would post it, unless there is no such item or it is grayed
// or disabled; returns whether it was posted.
bool TestMenuCommand(HWND hwnd, UINT uId);
bool TestSystemMenuCommand(HWND hwnd, UINT uId);

// The window's menu bar as the desktop shows it: the titles of its menus.
std::vector<std::string> TestMenuBarTexts(HWND hwnd);
// Opens the bar's menu at nPos as a click would (the window gets WM_INITMENU and
// WM_INITMENUPOPUP first) and returns its items as shown; separators have empty texts.
struct TestMenuItem {
    std::string szText;
    bool bEnabled;
    bool bChecked;
};
std::vector<TestMenuItem> TestOpenMenu(HWND hwnd, int nPos);

// ---- Standard scroll bars -------------------------------------------------------------------

// Whether the window's standard bar (SB_VERT, SB_HORZ) is on screen.
bool TestScrollBarVisible(HWND hwnd, int nBar);
// The user works the bar: SB_LINEUP/DOWN and SB_PAGEUP/DOWN click it, SB_THUMBTRACK drags the
// thumb to nPos, SB_THUMBPOSITION drops it there. False when the bar is not shown.
bool TestScrollBarAction(HWND hwnd, int nBar, int nCode, int nPos = 0);

// ---- Dialogs --------------------------------------------------------------------------------

// The next dialog made from the template szTemplate ("" for any) runs fnScript once it has had
// WM_INITDIALOG and is shown: the script sets controls as the user would (TestTypeText,
// TestPressButton; or the program's own calls) and presses a button, whose command is then
// taken by the dialog's message loop. A modal dialog whose script leaves it with nothing more
// to do ends with -1.
void TestScriptDialog(const std::string &szTemplate, std::function<void(HWND hDlg)> fnScript);
// A click on the dialog's button nId (check boxes and radio buttons included); false when there
// is no such button or it is disabled.
bool TestPressButton(HWND hDlg, int nId);
// Replaces the text of the dialog's edit control nId as typing would.
bool TestTypeText(HWND hDlg, int nId, const std::string &szText);

// The window whose Qt widget holds Qt's keyboard focus (NULL for none or another's): where a
// real key event goes, to compare with the layer's GetFocus.
HWND TestQtFocus();

struct TestDialog {
    std::string szTemplate; // "#n" for a template named by number
    int nResult;            // what DialogBox returned
};
const std::vector<TestDialog> &TestDialogLog();

// ---- Programs and help ----------------------------------------------------------------------

// Every WinExec command line, as given.
const std::vector<std::string> &TestWinExecLog();
// The page the help window shows (when it was not found, where it was first looked for); empty
// while the window is closed.
std::string TestHelpPage();
// The text the help window shows; empty while it is closed.
std::string TestHelpText();

// ---- File dialogs ---------------------------------------------------------------------------

// The next file dialog answers szPath as if the user had chosen it (an empty path: the user
// cancels). Without a script a dialog in a test is cancelled.
void TestScriptFileDialog(const std::string &szPath);

// ---- The desktop's own changes --------------------------------------------------------------

// The window manager moves or sizes a top-level window (x, y, cx, cy its new outer rectangle),
// or minimizes or restores it, as a person dragging its frame or clicking its buttons would; the
// window hears of it as from the desktop, at the next wait for a message.
void TestDesktopMoveWindow(HWND hwnd, int x, int y, int cx, int cy);
void TestDesktopMinimize(HWND hwnd, bool bMinimized);
// The window manager maximizes a top-level window from the button it puts on every frame.
void TestDesktopMaximize(HWND hwnd);
// Whether an owned popup lies inside its owner's Qt window (as the frame controls do) rather
// than being a desktop window of its own.
bool TestEmbedded(HWND hwnd);
// The window manager frames a top-level window with these extents, as it does some time after
// the window is first shown, and publishes them; all zero stands for a desktop that has not
// framed the window (yet, or again after hiding it). The window hears of it at the next wait
// for a message, and of the real desktop's frames no more.
void TestDesktopFrame(HWND hwnd, int nLeft, int nTop, int nRight, int nBottom);
// Where Qt has put the window: the screen rectangle of its outermost widget, for a top-level
// window the part inside the desktop's frame.
RECT TestQtRect(HWND hwnd);
// How many Qt windows exist, shown or not: the layer's and Qt's own.
int TestQtWindowCount();

// ---- Printing -------------------------------------------------------------------------------

// The next print dialog is answered as a person would: bOk false cancels it; otherwise the
// printer szPrinter ("name,driver,port"; empty: the default printer) with all pages, or with
// bPageRange pages nFromPage to nToPage, and nCopies copies. Without a script a print dialog in
// a test is cancelled.
struct TestPrintAnswer {
    bool bOk;
    bool bPageRange;
    WORD nFromPage;
    WORD nToPage;
    std::string szPrinter;
    WORD nCopies = 1;
    short nDuplex = 0;                   // DMDUP_*; 0 leaves the printer's own
    short nCollate = -1;                 // DMCOLLATE_*; -1 leaves the printer's own
    std::string szPaper = std::string(); // by libpaper's name; empty leaves the printer's own
    // The queue's own options the dialog sets besides, by name ("InputSlot", "Lower").
    std::vector<std::pair<std::string, std::string>> options = {};
};
void TestScriptPrintDialog(const TestPrintAnswer &answer);
// Every print dialog as the program opened it: the record before the dialog changed it.
const std::vector<PRINTDLG> &TestPrintDialogLog();
// While on, each print dialog is also built and shown as the desktop would show it, before the
// scripted answer, and what it shows is logged. Turning it on or off starts a fresh log.
struct TestPrintDialogShown {
    std::string szPrinter;    // the printer chosen in its list, as the list names it
    std::string szOutputFile; // the file a file printer writes; empty for a queue
    bool bRangeVisible;       // the page range is in sight, not behind "Options >>"
    bool bPageRange;          // "Pages from ... to ..." is chosen
    int nFromPage;
    int nToPage;
    int nCopies;   // the copies box
    bool bCollate; // "Collate" ticked
    short nDuplex; // DMDUP_* the sides buttons show; 0 when none is checked
};
void TestWatchPrintDialogs(bool bOn);
const std::vector<TestPrintDialogShown> &TestPrintDialogShownLog();

// A person at the keyboard of the desktop's own dialogs on a real display (xdotool's keys):
// for each step in turn, once a window of the Qt class szWindow is active, Tab until the focus
// is on szTarget (an object name, or "text:T" for a button or list box that shows T), then the
// keys szKeys (xdotool key names, blank-separated, or "type:TEXT" for TEXT typed). A step that
// cannot be done within a while ends the dialog with Escape. Set before the command that opens the
// dialog.
struct TestQtKeyStep {
    std::string szWindow; // "QPrintDialog", "QPrintPropertiesDialog", ...
    std::string szTarget;
    std::string szKeys;
};
void TestTypeIntoQtDialogs(const std::vector<TestQtKeyStep> &steps);
// What the person did, a line a step, and why the person gave up if so; whether all was done.
const std::vector<std::string> &TestQtKeyLog();
bool TestQtKeysDone();

// The escape nEscape (STARTDOC, NEWFRAME, ENDDOC) fails with SP_ERROR after nSkip successful
// ones, once. A NEWFRAME that fails drops the document, as the printing system does.
void TestFailPrintEscape(int nEscape, int nSkip = 0);
// Called at every NEWFRAME with the number of pages completed so far (1 for the first),
// before the abort procedure: where a test lets the user act while the job spools.
void TestSetPrintPageHook(std::function<void(int nPage)> fnPage);

// Every document a printer DC opened, in order.
struct TestPrintJob {
    std::string szDevice; // CreateDC's device, driver and port
    std::string szDriver;
    std::string szPort;
    std::string szDocName; // STARTDOC's name
    int nPages;            // pages completed by NEWFRAME
    bool bEnded;           // ENDDOC sent it
    bool bDropped;         // dropped: aborted, failed or never ended
};
const std::vector<TestPrintJob> &TestPrintJobLog();

// ---- Font dialog ----------------------------------------------------------------------------

// The next font dialog is answered as a person would: bOk false cancels it; otherwise the face
// szFace at nPointSizeTenths, bold and italic as given. Without a script a font dialog in a
// test is cancelled.
struct TestFontAnswer {
    bool bOk;
    std::string szFace;
    int nPointSizeTenths;
    bool bBold = false;
    bool bItalic = false;
};
void TestScriptFontDialog(const TestFontAnswer &answer);

// Every font dialog as the program opened it: the record before the dialog changed it, the face
// and size the dialog started on, and the faces it offered.
struct TestFontDialog {
    CHOOSEFONT cf;
    LOGFONT lf;                     // *cf.lpLogFont as given
    std::string szStartFace;        // the face selected when the dialog opened
    int nStartPointSize;            // the size selected then, whole points
    bool bStartItalic;              // the style selected then is a slanted one
    std::vector<std::string> faces; // the faces listed
};
const std::vector<TestFontDialog> &TestFontDialogLog();

// The layer's own records behind the handles of win.h, and the functions its files share.
// Private to src/platform; the only header besides the widgets' that includes Qt.
#pragma once

#include "platform/hooks.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

class QDialog;

#include <bitset>
#include <functional>
#include <string>
#include <vector>

// A program WinExec starts finds the X window id of the window it works for here; the file
// dialog of such a program stays in front of that window.
#define PARENT_WINDOW_VARIABLE "TALLYQUILL_PARENT_WINDOW"

namespace platform {

class FrameWidget;
class SurfaceWidget;

struct WindowClass {
    std::string szName;
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    std::string szMenuName;
    int nControl = 0; // CONTROL_* for the layer's own control classes, else 0
};

// The control classes the layer provides with Qt widgets.
enum {
    CONTROL_NONE,
    CONTROL_BUTTON,
    CONTROL_EDIT,
    CONTROL_STATIC,
    CONTROL_DIALOG,
    CONTROL_DESKTOP
};

// A standard scroll bar of a window (WS_VSCROLL, WS_HSCROLL).
struct ScrollBarState {
    int nMin = 0;
    int nMax = 0;
    int nPos = 0;
};

// What a dialog window keeps besides its window record.
struct DialogState {
    DLGPROC pfnDlgProc = nullptr;
    std::string szTemplate; // the template's name, as resources are named
    bool bModal = false;
    bool bEnded = false; // EndDialog was called
    int nResult = 0;
    int nDefId = 0; // DM_SETDEFID's choice; 0: the BS_DEFPUSHBUTTON control's id
    int nBaseX = 0; // the dialog font's base units
    int nBaseY = 0;
    HWND hwndFocusSave =
        nullptr; // the control that had the focus last, given it back on activation
};

} // namespace platform

struct WND {
    // A destroyed window's address is never a window's again (handles.cpp).
    static void *operator new(size_t nBytes);
    static void operator delete(void *p, size_t nBytes);

    platform::WindowClass *pClass = nullptr;
    WNDPROC lpfnWndProc = nullptr;
    DWORD dwStyle = 0; // WS_VISIBLE, WS_DISABLED and WS_MINIMIZE are the window's state
    std::string szText;
    HWND hwndParent = nullptr; // WS_CHILD windows only
    HWND hwndOwner = nullptr;  // other windows only
    HMENU hMenu = nullptr;     // menu bar of a top-level window
    int nId = 0;               // control id of a child window
    HINSTANCE hInstance = nullptr;
    long nSerial = 0; // creation order

    // Outer rectangle: screen coordinates, or the parent's client coordinates for a child.
    RECT rcWindow{0, 0, 0, 0};
    // Client rectangle relative to rcWindow's top-left corner, as WM_NCCALCSIZE left it.
    RECT rcClient{0, 0, 0, 0};
    RECT rcNormal{0, 0, 0, 0};  // rcWindow before minimizing
    bool bSizeMoveSent = false; // WM_SIZE and WM_MOVE have been sent once
    bool bCreated = false;      // WM_CREATE has returned
    bool bDestroying = false;
    bool bCloseBlocked = false; // the system menu has no enabled Close

    // The window's words, from the allocator seam as the window is made: GWL_USERDATA's first,
    // then one for each index the class's cbWndExtra allows.
    LONG_PTR *pWords = nullptr;
    std::vector<std::pair<std::string, HANDLE>> props;

    QImage img; // the backing image of the client area
    QRegion rgnInvalid;
    bool bErase = false; // an invalidation asked for erasing

    QWidget *pWidget = nullptr;                  // outermost widget: frame, surface or control
    platform::FrameWidget *pFrame = nullptr;     // top-level windows: the Qt window
    platform::SurfaceWidget *pSurface = nullptr; // the client area's widget
    bool bEmbedded = false;      // an owned popup placed inside its owner's Qt window
    QPoint ptEmbed;              // its place relative to the owner's outer top-left
    QMargins mPlaced;            // the desktop's frame the Qt window was last placed with
    QMargins mFrame;             // the desktop's frame around this window, once bFrameKnown
    bool bFrameKnown = false;    // the desktop has framed the window and said how
    bool bFrameCheckDue = false; // the desktop's news about the frame waits to be looked at
    // The window manager resizes a framed window and moves its frame in two steps, and tells the
    // window its size at once but its place only when it is done: the place Qt holds with a new
    // size may be one step behind. bPlaceUnsure: the last news was such a size; bSizeUnsettled:
    // the last WM_SIZE from the desktop went out with such a place.
    bool bPlaceUnsure = false;
    bool bSizeUnsettled = false;

    HMENU hSysMenu = nullptr;
    platform::ScrollBarState sbVert, sbHorz;
    platform::DialogState *pDialog = nullptr; // dialogs and their controls' bookkeeping
};

namespace platform {

// ---- Application and windows (window.cpp) ----

// Makes sure a QApplication exists; without a display, the offscreen platform is used.
void ensureApp();
// Makes the QApplication on the first of Qt's platforms that works (qtplatform.cpp), telling
// on standard error, as szProgram, what cannot be done there. False when no display could be
// opened and only the offscreen platform, which nobody asked for, was left.
bool makeApplication(int argc, char **argv, const char *szProgram);
bool isLive(HWND hwnd);
// Every window that exists, in creation order.
const std::vector<HWND> &allWindows();
bool isTopLevel(HWND hwnd);
// The top-level window a window lies in (itself for a top-level one).
HWND topLevelOf(HWND hwnd);
// Destroys every window without a message, for the tests' reset.
void destroyAllSilently();
WindowClass *findClass(const char *szName);
LRESULT callProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// ---- Geometry (geometry.cpp) ----

int width(const RECT &rc);
int height(const RECT &rc);
// Client area's top-left corner in screen coordinates.
POINT clientOrigin(HWND hwnd);
QRect toQRect(const RECT &rc);
RECT toRECT(const QRect &rc);
// Puts the Qt widgets where the model says the window is.
void placeWidgets(HWND hwnd);
// Sends WM_NCCALCSIZE and lays out the frame; sends WM_SIZE when the client size changed or
// bForceSize, and WM_MOVE when the client origin moved or bForceMove.
void recalcFrame(HWND hwnd, bool bForceSize, bool bForceMove);
void sendSizeMove(HWND hwnd);
// The desktop changed a top-level window's geometry or state.
void frameChangedBySystem(HWND hwnd);
void defaultNcCalcSize(HWND hwnd, RECT *prc);
// The desktop's frame around a top-level window: its own once the desktop has framed it, else
// what the desktop last gave a window of the same kind.
QMargins frameMargins(HWND hwnd);
// What the desktop's frame around a new captioned window of this style will probably be.
QMargins expectedFrame(DWORD dwStyle);
// Lets the desktop's own news about our windows (framing, frame extents) reach the layer; on
// desktops the layer cannot watch, the widgets' move and resize events are all it hears.
void watchDesktopFrames();

// ---- The desktop's keyboard focus (focuswatch.cpp) ----

// Lets the server's focus events reach the layer where it can hear them (X11).
void watchDesktopFocus();
// Whether the layer follows the server's focus itself; elsewhere Qt's activation events are
// all it hears.
bool focusWatched();
// The task's Qt window the desktop has active, as far as the layer has heard (NULL: none).
QWidget *desktopFocus();
// Asks the desktop to activate pFrame (NULL: no window of the layer's is wanted any more).
void askDesktopActivation(QWidget *pFrame);
// Whether the desktop has yet to carry out the layer's last request; until it has, the changes
// it makes are its way there, not news.
bool desktopActivationAwaited();
void stopAwaitingActivation();
// What the desktop's frames around captioned windows were last seen to be: the guess for a
// window of the kind it has not framed yet.
struct SeenFrames {
    QMargins aKind[2]; // fixed-size [0] and sizable [1]
};
SeenFrames &seenFrames();
void showInternal(HWND hwnd, int nCmdShow);
// The owner, or the window shown last, takes the activation from hwnd when it goes.
void passActivation(HWND hwnd);
// A Qt window that stacks above the owner's Qt window (dialogs, message boxes).
void keepInFrontOf(QWidget *pWindow, HWND hwndOwner);
QRect screenRect();

// ---- Queue (queue.cpp) ----

struct QueuedMessage {
    MSG msg;
    bool bInput = false;      // made from the mouse or keyboard
    bool bActivating = false; // a button press that may have to activate its window first
    std::bitset<256> keys;    // input: the keys and buttons down when it was made
    QString szText;           // key-down: the text the key types
};
void postInput(const QueuedMessage &qm);
// Work the desktop asked for (geometry, activation, close requests); runs inside GetMessage and
// PeekMessage, where a window procedure may be called, as the system's sent messages are.
void deferSystem(std::function<void()> fn);
void removeMessagesFor(HWND hwnd);
void resetQueue();
// Dispatches every message that is there without waiting; returns how many.
int dispatchPending();
// Qt events that arrived are turned into queued messages; no window procedure runs.
void pumpQt();
DWORD messageTime();

// ---- Painting (paint.cpp) ----

void resizeImage(HWND hwnd, bool bHRedraw, bool bVRedraw);
// InvalidateRect without the record of the model's calls.
BOOL invalidate(HWND hwnd, const RECT *prc, BOOL bErase);
bool needsPaint(HWND hwnd);
void flushToScreen(HWND hwnd, const QRect &rc);

// ---- Input, focus, activation (input.cpp) ----

void enqueueMouse(HWND hwndHit, UINT uMsg, POINT ptScreen);
void enqueueKey(HWND hwnd, UINT uMsg, UINT uVk, const QString &szText);
// Asks the window that a button press taken off the queue would activate; false when the
// press is eaten.
bool mouseActivate(HWND hwnd, UINT uMsg);
void activate(HWND hwnd, int nCode);
// Asks the desktop to activate the Qt window of the active window (once it is shown).
void requestQtActivation(HWND hwnd);
// How many input messages have been made so far: what the desktop did after the nth.
long inputSerial();
// The desktop activated pNews, one of our Qt windows (NULL: one of them lost the activation),
// after nInputAtNews input messages, answering the layer's request or on its own.
void systemActivated(QWidget *pNews, long nInputAtNews);
// The desktop's own activation of pNews (NULL: none of the task's windows), once the layer's
// requests are through: followed while it still holds.
void desktopActivated(QWidget *pNews, long nInputAtNews);
void windowGone(HWND hwnd);
void setButtonState(UINT uVk, bool bDown);
// The pointer position without looking at new events.
POINT cursorNow();
// Key and button state as of the input message last taken (GetKeyState).
void noteInputTaken(const std::bitset<256> &keys);
std::bitset<256> keysDown();
void requestClose(HWND hwnd);
void pointerLeft();
// A click gave a control Qt's focus: the layer's focus follows, with its messages.
void noteQtFocus(HWND hwnd);
void resetInput();

// ---- Timers and the clock (timer.cpp) ----

DWORD now();
bool virtualClock();
// The earliest due timer matching the filter, made into a message; false when none is due.
bool takeTimer(MSG *pMsg, HWND hwndFilter, bool bRemove);
// Milliseconds until the next timer is due (-1: no timer).
long msToNextTimer(HWND hwndFilter);
void advanceToNextTimer(HWND hwndFilter);
void killTimersOf(HWND hwnd);
void resetTimers();

// ---- Menus (menu.cpp) ----

void buildMenuBar(HWND hwnd);
void destroyMenuOf(HWND hwnd);
bool closeAllowed(HWND hwnd);
void showSystemMenu(HWND hwnd);

// ---- Standard scroll bars (scrollbar.cpp) ----

void layoutScrollBars(HWND hwnd, const QRect &rcClientInFrame);
int scrollBarExtent();

// ---- Dialogs and controls (dialog.cpp, controls.cpp) ----

QWidget *createControlWidget(HWND hwnd, QWidget *pParent);
LRESULT controlProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT dialogFrameProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
void registerBuiltinClasses();
// The focus went to hwnd: a dialog it lies in remembers it, to give it back later.
void noteDialogFocus(HWND hwnd);
// The dialog's keyboard interface (dlgnav.cpp): true when pMsg was one of its keys, now done.
bool dialogKey(HWND hDlg, const MSG *pMsg);
// The focus goes to a control as the dialog manager gives it: an edit has its text selected.
void dialogSetFocus(HWND hwndCtl);
// Where a dialog's focus goes when the dialog is activated or asked to take the focus.
void restoreDialogFocus(HWND hDlg);
bool isDialog(HWND hwnd);
// The dialog's controls, in creation order (the tab order).
std::vector<HWND> dialogControls(HWND hDlg);
// The run of hwnd's siblings from the WS_GROUP one at or before it to the next WS_GROUP one.
std::vector<HWND> groupOf(HWND hwnd);

// ---- GDI (gdi.cpp, font.cpp) ----

QFont systemFixedFont();
// What a text with mnemonic marks shows: "&x" is x, "&&" one "&".
QString withoutPrefix(const QString &sz);
QColor toQColor(COLORREF cr);
COLORREF fromQColor(const QColor &c);
COLORREF sysColor(int nIndex);
// The colour of a brush handle, which may also be (HBRUSH)(COLOR_xxx + 1); false for none.
bool brushColor(HBRUSH hbr, QColor *pColor);
int displayDpi();
void endPaintersOn(QImage *pImage);
void resetGdi();

// ---- Cursors and icons (cursor.cpp) ----

Qt::CursorShape cursorShapeOf(HCURSOR hCursor);
QPixmap iconPixmap(HICON hIcon);

// ---- Qt's own modal dialogs (qtmodal.cpp) ----

// The one way the layer runs a Qt dialog (message box, print, file or font dialog): opened modal
// over hwndOwner's top-level window, which is disabled through the layer meanwhile, with the
// layer's messages dispatched until the dialog finishes; the owner is activated again after it,
// and a dialog owner gives its focused control the focus again. Returns the dialog's result.
int runQtModal(QDialog *pDialog, HWND hwndOwner);

// ---- The desktop's own dialogs, as the program's desktop shows them ----

int showMessageBox(HWND hwndOwner, const char *szText, const char *szCaption, UINT uType);
bool showFileDialog(OPENFILENAME *pOfn, bool bSave, QString *pszPath);

// ---- Programs and help (shell.cpp) ----

void resetShell();

// ---- What the layer did, told to the desktop ----

inline void drawn(const char *szCall, HDC hdc, int x, int y, int x2, int y2,
                  const QString *pText = nullptr, HBRUSH hbrFill = nullptr) {
    desktop().drawCall(DrawCall{szCall, hdc, x, y, x2, y2, pText, hbrFill});
}

} // namespace platform

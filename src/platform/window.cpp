// Window classes and windows: creation, destruction, words, properties, texts, relations.
#include "platform/handles.h"
#include "platform/seam.h"
#include "platform/text.h"
#include "platform/widgets.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unordered_set>

namespace platform {

namespace {

// The state the rest of this code shares. Each created window is in both windows, which gives
// creation order for walks, and live, which answers isLive. CreateWindow enters a handle in both
// and freeWindow takes it out of both. The handles made by phantom are in live alone, so they pass
// isLive, yet no walk over windows meets them.
struct Registry {
    std::vector<WindowClass *> classes; // never freed: classes live as long as the process
    std::vector<HWND> windows;          // creation order
    std::unordered_set<HWND> live;
    // Raised before use, so the first window gets serial 1. defaultPlace reads it before that
    // step, and destroyAllSilently sets it back to 0.
    long nSerial = 0;
    bool bBuiltins = false;
};

Registry &reg() {
    static Registry *p = new Registry; // outlives every static destructor that might ask
    return *p;
}

// Ignores case, for class names and property names alike. Neither name may be null here, so
// callers test for null first.
bool sameName(const std::string &a, const char *b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// In Win32 WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, and any one of them ends the match.
// A popup with just WS_BORDER is therefore not plain and gets a FrameWidget.
bool isPlainPopup(DWORD dwStyle) {
    return (dwStyle & WS_POPUP) && !(dwStyle & (WS_CAPTION | WS_THICKFRAME | WS_DLGFRAME));
}

Qt::WindowFlags frameFlags(HWND hwnd) {
    DWORD s = hwnd->dwStyle;
    Qt::WindowFlags f = hwnd->pClass->nControl == CONTROL_DIALOG ? Qt::Dialog : Qt::Window;
    // Both bits of WS_CAPTION must be set. A plain bit test would take a window with WS_BORDER
    // alone for a captioned one.
    if ((s & WS_CAPTION) != WS_CAPTION)
        return f | Qt::FramelessWindowHint;
    // CustomizeWindowHint turns off Qt's default title bar hints, so the window shows just the
    // buttons its style bits add below.
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (s & WS_SYSMENU)
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (s & WS_MINIMIZEBOX)
        f |= Qt::WindowMinimizeButtonHint;
    if (s & WS_MAXIMIZEBOX)
        f |= Qt::WindowMaximizeButtonHint;
    return f;
}

// Picks one of four shapes: a control widget, a child surface, a bare popup surface, or a frame
// with a surface inside. pWidget ends up as the outermost widget, the one to hide or delete. For a
// child or plain popup pSurface is that same widget; for a framed window it lies within pFrame.
void createWidgets(HWND hwnd) {
    if (hwnd->pClass->nControl != CONTROL_NONE && hwnd->pClass->nControl != CONTROL_DIALOG) {
        QWidget *pParent = hwnd->hwndParent ? hwnd->hwndParent->pWidget : nullptr;
        // A framed parent's pWidget is its frame, so the surface is preferred where there is one;
        // otherwise the control would lie over the frame and not in the client part.
        if (hwnd->hwndParent && hwnd->hwndParent->pSurface)
            pParent = hwnd->hwndParent->pSurface;
        hwnd->pWidget = createControlWidget(hwnd, pParent);
        return;
    }
    if (hwnd->dwStyle & WS_CHILD) {
        // hwndParent is used without a test: CreateWindow has already refused a WS_CHILD window
        // that has no parent.
        QWidget *pParent = hwnd->hwndParent->pSurface ? (QWidget *)hwnd->hwndParent->pSurface
                                                      : hwnd->hwndParent->pWidget;
        hwnd->pSurface = new SurfaceWidget(hwnd, pParent);
        hwnd->pWidget = hwnd->pSurface;
        return;
    }
    if (isPlainPopup(hwnd->dwStyle)) {
        // Placed later: inside the owner's Qt window when it lies over it, else on its own.
        hwnd->pSurface = new SurfaceWidget(hwnd, nullptr);
        hwnd->pSurface->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        hwnd->pWidget = hwnd->pSurface;
        return;
    }
    hwnd->pFrame = new FrameWidget(hwnd, frameFlags(hwnd));
    // Without a full caption Qt is told to draw no frame, so the FrameWidget is given the border
    // width itself. WS_POPUP with WS_BORDER, for example, fails isPlainPopup, gets here, has
    // neither WS_DLGFRAME nor WS_THICKFRAME, and ends with a border of 1.
    if ((hwnd->dwStyle & WS_CAPTION) != WS_CAPTION) {
        if (hwnd->dwStyle & (WS_DLGFRAME | WS_THICKFRAME))
            hwnd->pFrame->m_nOwnBorder = 3;
        else if (hwnd->dwStyle & WS_BORDER)
            hwnd->pFrame->m_nOwnBorder = 1;
    }
    hwnd->pFrame->setWindowTitle(decodeText(hwnd->szText.c_str(), -1));
    hwnd->pSurface = new SurfaceWidget(hwnd, hwnd->pFrame);
    hwnd->pWidget = hwnd->pFrame;
}

// Qt deletes a widget's children with it; the layer's records of those children were freed
// first, children before parents, so every widget is forgotten before it goes.
void dropWidgets(HWND hwnd) {
    // The back pointers are cleared before hide(), since hiding delivers Qt events and the widgets
    // live on until the event loop runs the deferred deletion. With m_hwnd still set they could
    // reach a record that is already freed.
    if (hwnd->pSurface)
        hwnd->pSurface->m_hwnd = nullptr;
    if (hwnd->pFrame)
        hwnd->pFrame->m_hwnd = nullptr;
    if (hwnd->pWidget) {
        hwnd->pWidget->hide();
        hwnd->pWidget->setParent(nullptr);
        // Deferred because the window may be destroyed from inside one of this widget's own event
        // handlers. A framed window's surface is a Qt child of the frame and goes with it.
        hwnd->pWidget->deleteLater();
    }
    hwnd->pWidget = nullptr;
    hwnd->pFrame = nullptr;
    hwnd->pSurface = nullptr;
}

// Direct children, in creation order, as a copy. Callers run window procedures while they loop,
// and those may create or destroy windows and so change the list underneath. A handle in the copy
// can thus be dead by its turn, which is why each caller tests isLive first.
std::vector<HWND> childrenOf(HWND hwnd) {
    std::vector<HWND> v;
    for (HWND w : reg().windows)
        if (w->hwndParent == hwnd && (w->dwStyle & WS_CHILD))
            v.push_back(w);
    return v;
}

std::vector<HWND> ownedBy(HWND hwnd) {
    std::vector<HWND> v;
    for (HWND w : reg().windows)
        if (w->hwndOwner == hwnd)
            v.push_back(w);
    return v;
}

// Goes from parent to children, so a window's WM_DESTROY handler still finds its children in
// place. Nothing is freed in this pass; ncDestroy does that afterwards.
void sendDestroy(HWND hwnd) {
    callProc(hwnd, WM_DESTROY, 0, 0);
    for (HWND w : childrenOf(hwnd))
        if (isLive(w))
            sendDestroy(w);
}

// Releases all that hangs on the record, then the record. Timers, queued messages, menu and
// widgets go while the handle is still live and its fields can be read. After this call hwnd must
// not be dereferenced, only tested with isLive.
void freeWindow(HWND hwnd) {
    killTimersOf(hwnd);
    removeMessagesFor(hwnd);
    destroyMenuOf(hwnd);
    dropWidgets(hwnd);
    seamDelete(hwnd->pDialog);
    hwnd->pDialog = nullptr;
    // The block came from PlatformCalloc in CreateWindow, so that allocator has to hand out memory
    // that std::free accepts.
    std::free(hwnd->pWords);
    Registry &r = reg();
    r.live.erase(hwnd);
    r.windows.erase(std::find(r.windows.begin(), r.windows.end(), hwnd));
    delete hwnd;
}

// Works from the bottom up: the children's records are freed before the parent's, so no child is
// left with a dangling hwndParent. bMessages is false for a silent reset, where no window
// procedure may run.
void ncDestroy(HWND hwnd, bool bMessages) {
    for (HWND w : childrenOf(hwnd))
        if (isLive(w))
            ncDestroy(w, bMessages);
    if (bMessages)
        callProc(hwnd, WM_NCDESTROY, 0, 0);
    freeWindow(hwnd);
}

// Fills in CW_USEDEFAULT. x decides for y too, and width for height, so the second value of a pair
// is overwritten whatever it was. Children and popups get 0.
void defaultPlace(HWND hwnd, int *px, int *py, int *pcx, int *pcy) {
    bool bOverlapped = !(hwnd->dwStyle & (WS_CHILD | WS_POPUP));
    QRect rcScreen = screenRect();
    // With the screen's corner at 0,0 the first window lands at 16,16. At serial 9 the step is 9 %
    // 8 * 24 = 24, giving 40,40; at serial 8 it is back to 16,16. Child windows raise the serial
    // as well, so steps can be skipped between two overlapped windows.
    if (*px == CW_USEDEFAULT) {
        // Each new window a little further down and right, as the system staggers them.
        int nStep = bOverlapped ? (int)(reg().nSerial % 8) * 24 : 0;
        *px = bOverlapped ? rcScreen.left() + 16 + nStep : 0;
        *py = bOverlapped ? rcScreen.top() + 16 + nStep : 0;
    }
    if (*pcx == CW_USEDEFAULT) {
        *pcx = bOverlapped ? rcScreen.width() * 2 / 3 : 0;
        *pcy = bOverlapped ? rcScreen.height() * 2 / 3 : 0;
    }
}

} // namespace

// Called for each CreateWindow, so once an application exists the two watch calls run again every
// time and must put up with being repeated.
void ensureApp() {
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // The program's entry may have made the application itself.
        watchDesktopFrames();
        watchDesktopFocus();
        return;
    }
    // Without a desktop (the batch front end, a test run outside ctest) windows still work,
    // unseen, on the offscreen platform rather than ending the process; so do programs started
    // from here.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static char szName[] = "tallyquill";
    char *argv[] = {szName, nullptr};
    makeApplication(1, argv, szName);
    watchDesktopFrames();
    watchDesktopFocus();
}

// Looks the pointer up without dereferencing it, so a handle whose window is gone can be tested
// too. Null is not live.
bool isLive(HWND hwnd) {
    return hwnd && reg().live.count(hwnd) != 0;
}

// This is the list itself, not a copy. A caller that sends messages while looping over it needs
// its own copy, since a handler may add or remove windows.
const std::vector<HWND> &allWindows() {
    return reg().windows;
}

bool isTopLevel(HWND hwnd) {
    return !(hwnd->dwStyle & WS_CHILD);
}

// Climbs while the window is a child and returns it unchanged if it is top-level already. A null
// or dead handle, at the start or on the way up, gives null.
HWND topLevelOf(HWND hwnd) {
    while (isLive(hwnd) && (hwnd->dwStyle & WS_CHILD))
        hwnd = hwnd->hwndParent;
    return isLive(hwnd) ? hwnd : nullptr;
}

WindowClass *findClass(const char *szName) {
    Registry &r = reg();
    if (!r.bBuiltins) {
        // Set before the registration, not after: RegisterClass calls findClass, and a
        // registration that comes back here must find the flag set or it would recurse without
        // end.
        r.bBuiltins = true;
        registerBuiltinClasses();
    }
    if (!szName)
        return nullptr;
    for (WindowClass *p : r.classes)
        if (sameName(p->szName, szName))
            return p;
    return nullptr;
}

// The direct way to a window's procedure, with no queue between. A dead handle yields 0, so
// callers may send several messages in a row although an earlier one destroyed the window.
LRESULT callProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (!isLive(hwnd))
        return 0;
    WNDPROC pfn = hwnd->lpfnWndProc;
    return pfn ? pfn(hwnd, uMsg, wParam, lParam) : DefWindowProc(hwnd, uMsg, wParam, lParam);
}

// Empties the window list without running any window procedure. Each turn takes the newest window,
// climbs to its top-level ancestor and frees that whole tree, so the list shrinks every time.
void destroyAllSilently() {
    Registry &r = reg();
    while (!r.windows.empty()) {
        HWND hwnd = r.windows.back();
        while (hwnd->hwndParent && (hwnd->dwStyle & WS_CHILD))
            hwnd = hwnd->hwndParent;
        // Unlike DestroyWindow this does not take the owned windows along. They stay listed until
        // their own turn, so their link to the owner about to be freed is cut first.
        for (HWND w : ownedBy(hwnd))
            w->hwndOwner = nullptr;
        ncDestroy(hwnd, false);
    }
    r.nSerial = 0;
}

} // namespace platform

using namespace platform;

// Copies the description into a record of its own. The name must be new, ignoring case, and names
// of built-in classes count as taken because findClass registers those first.
ATOM RegisterClass(const WNDCLASS *pClass) {
    if (!pClass || !pClass->lpszClassName || findClass(pClass->lpszClassName))
        return 0;
    WindowClass *p = new WindowClass;
    p->szName = pClass->lpszClassName;
    p->style = pClass->style;
    p->lpfnWndProc = pClass->lpfnWndProc;
    p->cbClsExtra = pClass->cbClsExtra;
    p->cbWndExtra = pClass->cbWndExtra;
    p->hInstance = pClass->hInstance;
    p->hIcon = pClass->hIcon;
    p->hCursor = pClass->hCursor;
    p->hbrBackground = pClass->hbrBackground;
    // A menu named by an integer id is no pointer to text, and copying it as a string would read a
    // meaningless address. Such a class keeps an empty szMenuName, so CreateWindow loads no menu
    // for it.
    if (pClass->lpszMenuName && !IS_INTRESOURCE(pClass->lpszMenuName))
        p->szMenuName = pClass->lpszMenuName;
    reg().classes.push_back(p);
    return (ATOM)reg().classes.size();
}

BOOL UnregisterClass(const char *szClassName, HINSTANCE) {
    WindowClass *p = findClass(szClassName);
    if (!p || p->nControl != CONTROL_NONE)
        return FALSE;
    // Windows hold a bare pointer to their class, so a class still in use cannot be deleted.
    for (HWND w : reg().windows)
        if (w->pClass == p)
            return FALSE;
    std::vector<WindowClass *> &v = reg().classes;
    v.erase(std::find(v.begin(), v.end(), p));
    delete p;
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE, const char *szClassName, WNDCLASS *pClass) {
    WindowClass *p = findClass(szClassName);
    if (!p || !pClass)
        return FALSE;
    pClass->style = p->style;
    pClass->lpfnWndProc = p->lpfnWndProc;
    pClass->cbClsExtra = p->cbClsExtra;
    pClass->cbWndExtra = p->cbWndExtra;
    pClass->hInstance = p->hInstance;
    pClass->hIcon = p->hIcon;
    pClass->hCursor = p->hCursor;
    pClass->hbrBackground = p->hbrBackground;
    // This pointer and lpszClassName lead into the class record itself. They hold until the class
    // is unregistered, so a caller that wants them longer has to copy the text.
    pClass->lpszMenuName = p->szMenuName.empty() ? nullptr : p->szMenuName.c_str();
    pClass->lpszClassName = p->szName.c_str();
    return TRUE;
}

// Refuses bad arguments before anything is allocated, then enters the record in the registry,
// makes the widgets and only then sends WM_NCCREATE and WM_CREATE. The registry must come before
// the messages, since callProc drops those for a handle that is not live. Handlers may destroy the
// window, hence the isLive tests near the end.
HWND CreateWindow(const char *szClassName, const char *szWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hwndParent, HMENU hMenu, HINSTANCE hInstance,
                  void *lpParam) {
    ensureApp();
    WindowClass *pClass = findClass(szClassName);
    if (!pClass)
        return nullptr;
    if (hwndParent && !isLive(hwndParent))
        return nullptr;
    if ((dwStyle & WS_CHILD) && !hwndParent)
        return nullptr;
    // What of a new window the program can be refused: its words. The record stays in the
    // handle arena, so that its address is never a window's again, and the widgets are Qt's.
    LONG_PTR *pWords =
        (LONG_PTR *)PlatformCalloc(1 + (size_t)std::max(pClass->cbWndExtra, 0), sizeof(LONG_PTR));
    if (!pWords)
        return nullptr;

    HWND hwnd = new WND;
    hwnd->pWords = pWords;
    hwnd->pClass = pClass;
    hwnd->lpfnWndProc = pClass->lpfnWndProc;
    // The window starts out hidden, so WM_CREATE handlers find WS_VISIBLE clear. The style as
    // asked for still reaches them in the CREATESTRUCT, and showInternal runs last.
    hwnd->dwStyle = dwStyle & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    hwnd->szText = szWindowName ? szWindowName : "";
    hwnd->hInstance = hInstance;
    // hMenu has two meanings: for a child it carries the control id, for other windows a menu
    // handle.
    if (dwStyle & WS_CHILD) {
        hwnd->hwndParent = hwndParent;
        hwnd->nId = (int)(intptr_t)hMenu;
    } else {
        // An owner is always a top-level window, whatever was named.
        hwnd->hwndOwner = topLevelOf(hwndParent);
        hwnd->hMenu = hMenu;
    }
    defaultPlace(hwnd, &x, &y, &nWidth, &nHeight);
    // Negative sizes become 0: x = 10 with nWidth = -5 gives left 10 and right 10, never an
    // inverted rectangle.
    hwnd->rcWindow = RECT{x, y, x + std::max(nWidth, 0), y + std::max(nHeight, 0)};
    Registry &r = reg();
    hwnd->nSerial = ++r.nSerial;
    r.windows.push_back(hwnd);
    r.live.insert(hwnd);
    createWidgets(hwnd);
    // The class menu is a fallback for when the caller passed none. Children are left out, as
    // their hMenu argument was an id.
    if (!hwnd->hMenu && !(dwStyle & WS_CHILD) && !pClass->szMenuName.empty())
        hwnd->hMenu = LoadMenu(hInstance, pClass->szMenuName.c_str());
    if (hwnd->hMenu)
        buildMenuBar(hwnd);

    // The fields run in CREATESTRUCT order, with height before width and y before x. Position and
    // size are those after defaultPlace, so handlers do not see a replaced CW_USEDEFAULT; hMenu is
    // the caller's argument, not a menu loaded from the class.
    CREATESTRUCT cs{lpParam, hInstance, hMenu,         hwndParent,   nHeight,    nWidth,
                    y,       x,         (LONG)dwStyle, szWindowName, szClassName};
    // A zero answer gives the window up before WM_CREATE, so it gets WM_NCDESTROY but no
    // WM_DESTROY.
    if (!callProc(hwnd, WM_NCCREATE, 0, (LPARAM)&cs)) {
        ncDestroy(hwnd, true);
        return nullptr;
    }
    recalcFrame(hwnd, false, false);
    // From here on the full teardown applies. If the handler already destroyed the window and then
    // returned -1, DestroyWindow finds it dead and returns at once.
    if (callProc(hwnd, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!isLive(hwnd))
        return nullptr;
    hwnd->bCreated = true;
    if (dwStyle & WS_VISIBLE)
        showInternal(hwnd, (dwStyle & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
    // Showing the window may run handlers that destroy it, so the handle is tested once more
    // before it is handed out.
    return isLive(hwnd) ? hwnd : nullptr;
}

// Takes the owned windows first, then hides the window and passes activation on, and then makes
// two passes over the tree: sendDestroy tells all of it while every record still exists, and
// ncDestroy frees it from the bottom up.
BOOL DestroyWindow(HWND hwnd) {
    if (!isLive(hwnd) || hwnd->bDestroying)
        return FALSE;
    // Set before anything else runs, so a handler that calls DestroyWindow again on this handle
    // gets FALSE instead of starting a second teardown.
    hwnd->bDestroying = true;
    for (HWND w : ownedBy(hwnd))
        DestroyWindow(w);
    // Remembered here because the style bit is cleared on the next line, while the widget is
    // hidden only after activation has been passed on.
    bool bShown = (hwnd->dwStyle & WS_VISIBLE) != 0;
    hwnd->dwStyle &= ~WS_VISIBLE;
    windowGone(hwnd);
    // Passed on while the window is still shown, as conceal() does.
    if (isTopLevel(hwnd))
        passActivation(hwnd);
    if (bShown && isLive(hwnd) && hwnd->pWidget)
        hwnd->pWidget->hide();
    sendDestroy(hwnd);
    // A WM_DESTROY handler may have led to the window being freed already.
    if (isLive(hwnd))
        ncDestroy(hwnd, true);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return isLive(hwnd);
}

// Calls the given procedure, not the window's current one, which is how a subclass passes messages
// on to the procedure that SetWindowLongPtr returned. A null there means the class had none, so
// the default applies as in callProc.
LRESULT CallWindowProc(WNDPROC lpfnWndProc, HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (!lpfnWndProc)
        return DefWindowProc(hwnd, uMsg, wParam, lParam);
    return lpfnWndProc(hwnd, uMsg, wParam, lParam);
}

// Goes through WM_SETTEXT so that the window's procedure, or a subclass, decides what is done with
// the text. Null is sent as an empty string.
BOOL SetWindowText(HWND hwnd, const char *szText) {
    if (!isLive(hwnd))
        return FALSE;
    return (BOOL)callProc(hwnd, WM_SETTEXT, 0, (LPARAM)(szText ? szText : ""));
}

int GetWindowText(HWND hwnd, char *szText, int nMaxCount) {
    if (!szText || nMaxCount <= 0)
        return 0;
    // Cleared before the handle is tested, so the caller has a terminated string even for a dead
    // window.
    szText[0] = '\0';
    if (!isLive(hwnd))
        return 0;
    return (int)callProc(hwnd, WM_GETTEXT, (WPARAM)nMaxCount, (LPARAM)szText);
}

int GetWindowTextLength(HWND hwnd) {
    if (!isLive(hwnd))
        return 0;
    return (int)callProc(hwnd, WM_GETTEXTLENGTH, 0, 0);
}

// For a popup the answer is the owner. An overlapped window gives null even if it has one;
// GetWindow with GW_OWNER tells that.
HWND GetParent(HWND hwnd) {
    if (!isLive(hwnd))
        return nullptr;
    if (hwnd->dwStyle & WS_CHILD)
        return hwnd->hwndParent;
    return (hwnd->dwStyle & WS_POPUP) ? hwnd->hwndOwner : nullptr;
}

BOOL IsChild(HWND hwndParent, HWND hwnd) {
    if (!isLive(hwndParent) || !isLive(hwnd))
        return FALSE;
    // Moves up before comparing, so a window is not its own child. The climb ends at the first
    // window without WS_CHILD, so owned windows do not count as children of their owner.
    while (hwnd->dwStyle & WS_CHILD) {
        hwnd = hwnd->hwndParent;
        if (hwnd == hwndParent)
            return TRUE;
    }
    return FALSE;
}

HWND GetWindow(HWND hwnd, UINT uCmd) {
    if (!isLive(hwnd))
        return nullptr;
    if (uCmd == GW_OWNER)
        return hwnd->hwndOwner;
    if (uCmd == GW_CHILD) {
        std::vector<HWND> v = childrenOf(hwnd);
        return v.empty() ? nullptr : v.front();
    }
    // Siblings follow in creation order. With A and C children of P and a top-level B made between
    // them, the next after A is C, and after C null. For top-level windows hwndParent is null on
    // both sides, so they form one chain.
    if (uCmd == GW_HWNDNEXT) {
        bool bFound = false;
        for (HWND w : reg().windows) {
            if (bFound && w->hwndParent == hwnd->hwndParent &&
                (w->dwStyle & WS_CHILD) == (hwnd->dwStyle & WS_CHILD))
                return w;
            // Updated after the comparison, so the window never returns itself.
            bFound = bFound || w == hwnd;
        }
    }
    return nullptr;
}

// Visits descendants at any depth, not just direct children. The list is taken before the first
// callback: windows made meanwhile are not visited, and those destroyed meanwhile are skipped. The
// result is TRUE even when the callback stops the walk.
BOOL EnumChildWindows(HWND hwndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!isLive(hwndParent) || !lpEnumFunc)
        return FALSE;
    std::vector<HWND> v;
    for (HWND w : reg().windows)
        if (IsChild(hwndParent, w))
            v.push_back(w);
    for (HWND w : v)
        if (isLive(w) && !lpEnumFunc(w, lParam))
            break;
    return TRUE;
}

namespace {

// The desktop and the panels' stand-in are windows the task never made: they are not listed,
// so no enumeration, reset or destruction meets them.
HWND phantom(HWND *phwnd, const char *szClass, const QRect &rc) {
    // The record is made on the first call and the same handle is returned from then on, while
    // both rectangles are renewed each time, so they follow a change of the screen or panels.
    Registry &r = reg();
    if (!*phwnd) {
        *phwnd = new WND;
        (*phwnd)->pClass = findClass(szClass);
        // Made once, whatever the seam would say, and never freed.
        (*phwnd)->pWords = (LONG_PTR *)std::calloc(
            1 + (size_t)std::max((*phwnd)->pClass->cbWndExtra, 0), sizeof(LONG_PTR));
        (*phwnd)->dwStyle = WS_POPUP | WS_VISIBLE;
        r.live.insert(*phwnd);
    }
    (*phwnd)->rcWindow = toRECT(rc);
    (*phwnd)->rcClient = RECT{0, 0, rc.width(), rc.height()};
    return *phwnd;
}

// The band the desktop's panels take at one whole edge of the screen, if any.
QRect panelBand() {
    if (!desktop().realScreen())
        return QRect();
    ensureApp();
    QScreen *pScreen = QGuiApplication::primaryScreen();
    if (!pScreen)
        return QRect();
    QRect rcAll = pScreen->geometry(), rcFree = pScreen->availableGeometry();
    // Equal rectangles mean that no panel reserves space.
    if (rcFree == rcAll || rcFree.isEmpty())
        return QRect();
    // The edges are tried in the order top, bottom, left, right, and the first one with a gap
    // wins, so panels on two edges yield one band.
    if (rcFree.top() > rcAll.top())
        return QRect(rcAll.left(), rcAll.top(), rcAll.width(), rcFree.top() - rcAll.top());
    // QRect's bottom() is the last row inside, one less than top plus height. On a 1920 by 1080
    // screen at 0,0 with 40 rows reserved below, rcFree.bottom() is 1039 and rcAll.bottom() 1079,
    // so the band starts at row 1040 and is 40 high.
    if (rcFree.bottom() < rcAll.bottom())
        return QRect(rcAll.left(), rcFree.bottom() + 1, rcAll.width(),
                     rcAll.bottom() - rcFree.bottom());
    if (rcFree.left() > rcAll.left())
        return QRect(rcAll.left(), rcAll.top(), rcFree.left() - rcAll.left(), rcAll.height());
    return QRect(rcFree.right() + 1, rcAll.top(), rcAll.right() - rcFree.right(), rcAll.height());
}

HWND s_hwndDesktop = nullptr;
HWND s_hwndPanels = nullptr;

} // namespace

HWND GetDesktopWindow() {
    findClass("#32769");
    return phantom(&s_hwndDesktop, "#32769", screenRect());
}

// Returns the earliest created top-level window that fits. A null argument matches anything; the
// class is compared without regard to case, the title exactly.
HWND FindWindow(const char *szClassName, const char *szWindowName) {
    for (HWND w : reg().windows) {
        if (w->dwStyle & WS_CHILD)
            continue;
        if (szClassName && !sameName(w->pClass->szName, szClassName))
            continue;
        if (szWindowName && w->szText != szWindowName)
            continue;
        return w;
    }
    // Reached only when no listed window matched, so a program's own window of that class comes
    // first.
    if (szClassName && strcasecmp(szClassName, "Shell_TrayWnd") == 0 && !szWindowName) {
        QRect rc = panelBand();
        if (!rc.isEmpty())
            return phantom(&s_hwndPanels, "#32769", rc);
    }
    return nullptr;
}

// nIndex is GWL_USERDATA or an index into the class's extra words.
static LONG_PTR *wordSlot(HWND hwnd, int nIndex) {
    if (!isLive(hwnd) || !hwnd->pWords)
        return nullptr;
    if (nIndex == GWL_USERDATA)
        return &hwnd->pWords[0];
    if (nIndex < 0 || nIndex >= hwnd->pClass->cbWndExtra)
        return nullptr;
    return &hwnd->pWords[1 + nIndex];
}

static LONG_PTR ownField(HWND hwnd, int nIndex) {
    switch (nIndex) {
    case GWL_WNDPROC:
        return (LONG_PTR)hwnd->lpfnWndProc;
    case GWL_HINSTANCE:
        return (LONG_PTR)hwnd->hInstance;
    // Follows GetParent, so a popup reports its owner. setOwnField has no case for this index.
    case GWL_HWNDPARENT:
        return (LONG_PTR)GetParent(hwnd);
    case GWL_ID:
        return hwnd->nId;
    case GWL_STYLE:
        return (LONG_PTR)(LONG)hwnd->dwStyle;
    case GWL_USERDATA: {
        LONG_PTR *p = wordSlot(hwnd, GWL_USERDATA);
        return p ? *p : 0;
    }
    }
    return 0;
}

static LONG_PTR setOwnField(HWND hwnd, int nIndex, LONG_PTR lNew) {
    // Read before the change, since callers get the former value back; a subclass needs it to
    // reach the earlier procedure.
    LONG_PTR lOld = ownField(hwnd, nIndex);
    switch (nIndex) {
    case GWL_WNDPROC:
        hwnd->lpfnWndProc = (WNDPROC)lNew;
        break;
    case GWL_ID:
        hwnd->nId = (int)lNew;
        break;
    case GWL_STYLE:
        // The state bits follow their own calls; the rest is taken as given.
        hwnd->dwStyle = (hwnd->dwStyle & (WS_VISIBLE | WS_MINIMIZE | WS_DISABLED)) |
                        ((DWORD)lNew & ~(WS_VISIBLE | WS_MINIMIZE | WS_DISABLED));
        break;
    case GWL_USERDATA:
        if (LONG_PTR *p = wordSlot(hwnd, GWL_USERDATA))
            *p = lNew;
        break;
    // The remaining fields can be read but not replaced. Nothing is changed and 0 is returned.
    default:
        return 0;
    }
    return lOld;
}

// Negative indexes name the window's own fields, the others its extra words. A result of 0 can
// mean a dead handle, a bad index or a stored 0.
LONG_PTR GetWindowLongPtr(HWND hwnd, int nIndex) {
    if (!isLive(hwnd))
        return 0;
    if (nIndex < 0)
        return ownField(hwnd, nIndex);
    LONG_PTR *p = wordSlot(hwnd, nIndex);
    return p ? *p : 0;
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int nIndex, LONG_PTR lNewLong) {
    if (!isLive(hwnd))
        return 0;
    if (nIndex < 0)
        return setOwnField(hwnd, nIndex, lNewLong);
    LONG_PTR *p = wordSlot(hwnd, nIndex);
    if (!p)
        return 0;
    LONG_PTR lOld = *p;
    *p = lNewLong;
    return lOld;
}

// Cuts the value to a LONG. Where LONG_PTR is wider, pointers such as the procedure need
// GetWindowLongPtr.
LONG GetWindowLong(HWND hwnd, int nIndex) {
    return (LONG)GetWindowLongPtr(hwnd, nIndex);
}

LONG SetWindowLong(HWND hwnd, int nIndex, LONG lNewLong) {
    return (LONG)SetWindowLongPtr(hwnd, nIndex, lNewLong);
}

WORD GetWindowWord(HWND hwnd, int nIndex) {
    return (WORD)GetWindowLongPtr(hwnd, nIndex);
}

// Replaces the whole slot, not just its low 16 bits: with 0x12345678 stored, setting 1 leaves 1
// and returns 0x5678.
WORD SetWindowWord(HWND hwnd, int nIndex, WORD wNewWord) {
    return (WORD)SetWindowLongPtr(hwnd, nIndex, wNewWord);
}

BOOL SetProp(HWND hwnd, const char *szName, HANDLE hData) {
    if (!isLive(hwnd) || !szName)
        return FALSE;
    // A name already present, in whatever case, has its value replaced, so each name occurs once
    // and GetProp and RemoveProp can stop at the first match.
    for (auto &prop : hwnd->props)
        if (sameName(prop.first, szName)) {
            prop.second = hData;
            return TRUE;
        }
    hwnd->props.emplace_back(szName, hData);
    return TRUE;
}

HANDLE GetProp(HWND hwnd, const char *szName) {
    if (!isLive(hwnd) || !szName)
        return nullptr;
    for (auto &prop : hwnd->props)
        if (sameName(prop.first, szName))
            return prop.second;
    return nullptr;
}

HANDLE RemoveProp(HWND hwnd, const char *szName) {
    if (!isLive(hwnd) || !szName)
        return nullptr;
    for (auto it = hwnd->props.begin(); it != hwnd->props.end(); ++it)
        if (sameName(it->first, szName)) {
            // Copied out first, because erase invalidates the iterator.
            HANDLE h = it->second;
            hwnd->props.erase(it);
            return h;
        }
    return nullptr;
}

// Makes new WND draw from the handle arena, where an address does not become a window's a second
// time. That is what lets isLive tell a stale handle from a newer window.
void *WND::operator new(size_t nBytes) {
    return platform::handleAlloc(nBytes);
}

void WND::operator delete(void *p, size_t nBytes) {
    platform::handleFree(p, nBytes);
}

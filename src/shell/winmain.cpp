/*
 * Builds a fixed set of four top-level windows, feeds both window classes through one procedure,
 * and keeps three text windows arranged around the main one. Everything meets in g_windowTable:
 * placement writes the geometry, creation reads it and stores the handles, and the procedure looks
 * a handle up there to pick the handler. Start-up therefore has to place before it creates. A
 * resize of the main window writes its real rectangle back into the table and runs the text half
 * of the placement again. Shutdown destroys the windows in table order.
 */
#include "shell/winmain.h"

#include "res/amenu.h"
#include "res/tlyqicon.h"
#include "shell/fileview.h"
#include "shell/mainwnd.h"
#include "shell/textwnd.h"

#include <algorithm>
#include <string>

WindowEntry g_windowTable[WINDOW_COUNT];
WORD g_bMinimized;

// The window start-up is creating; its messages arrive before its handle is known.
static int s_nCreating = -1;

struct WindowDef {
    const char *szClass;
    const char *szTitle;
    DWORD dwStyle;
};

#define MAIN_STYLE (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX)
#define TEXT_STYLE (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME)

// Indexed by the WINDOW_ numbers, so the rows must stay in that order.
static const WindowDef s_windowDefs[WINDOW_COUNT] = {
    {MAIN_CLASS, MAIN_TITLE, MAIN_STYLE},
    {AUX_CLASS, "Report", TEXT_STYLE},
    {AUX_CLASS, "Functions", TEXT_STYLE},
    {AUX_CLASS, "Debug", TEXT_STYLE},
};

int fnWindowNumber(HWND hwnd) {
    // Entries not yet created hold NULL, so without the test of hwnd a NULL handle would match the
    // first of them.
    for (int n = 0; n < WINDOW_COUNT; n++)
        if (hwnd && g_windowTable[n].hwnd == hwnd)
            return n;
    // Only an empty entry can be claimed. Once the new window has its handle here, a message for
    // some other unknown window during the same creation gets -1.
    if (s_nCreating >= 0 && !g_windowTable[s_nCreating].hwnd) {
        // The handle is known from the first message on, so that what the window's creation
        // reports is owned by the window itself.
        g_windowTable[s_nCreating].hwnd = hwnd;
        return s_nCreating;
    }
    return -1;
}

LRESULT TALLYQUILLWNDPROC(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    int n = fnWindowNumber(hwnd);
    if (n == WINDOW_MAIN)
        return fnMainWindowProc(hwnd, uMsg, wParam, lParam);
    // A window outside the table has number -1, fails both tests and gets the default handling.
    if (n > WINDOW_MAIN)
        return fnTextWindowProc(hwnd, uMsg, wParam, lParam, n);
    return DefWindowProc(hwnd, uMsg, wParam, lParam);
}

// ---- Placement ------------------------------------------------------------------------------

void fnPlacementMetrics(PlacementMetrics *pMetrics) {
    HDC hdc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
    // Zeroed so that a failed measurement gives sizes of 0 instead of stack contents.
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    DeleteDC(hdc);
    pMetrics->nAveCharWidth = (short)tm.tmAveCharWidth;
    pMetrics->nCharHeight = (short)tm.tmHeight;

    RECT rcDesktop;
    GetWindowRect(GetDesktopWindow(), &rcDesktop);
    pMetrics->rcWork = rcDesktop;
    HWND hwndTray = FindWindow("Shell_TrayWnd", nullptr);
    if (hwndTray) {
        RECT rcTray;
        GetWindowRect(hwndTray, &rcTray);
        // SubtractRect cuts only when the tray spans the desktop's full width or height; otherwise
        // the result is the whole desktop. A 1024 x 768 desktop with a tray 28 high along the
        // bottom leaves 1024 x 740.
        SubtractRect(&pMetrics->rcWork, &rcDesktop, &rcTray);
    }
}

static short workWidth(const PlacementMetrics *pMetrics) {
    return (short)(pMetrics->rcWork.right - pMetrics->rcWork.left);
}
static short workHeight(const PlacementMetrics *pMetrics) {
    return (short)(pMetrics->rcWork.bottom - pMetrics->rcWork.top);
}

// With 8 x 16 characters and a work area of 1024 x 740, the width is min(85 * 8, 1024) = 680 and
// the height min(50 * 16, 1480 / 3) = 493. The limit of two thirds leaves room below for the text
// windows.
void fnPlaceMainWindow(const PlacementMetrics *pMetrics) {
    WindowEntry &main = g_windowTable[WINDOW_MAIN];
    short nW = workWidth(pMetrics);
    WORD nT = (WORD)workHeight(pMetrics);
    main.width = std::min<short>((short)(85 * pMetrics->nAveCharWidth), nW);
    main.height = std::min<short>((short)(50 * pMetrics->nCharHeight), (short)((2u * nT) / 3u));
    main.x = (short)pMetrics->rcWork.left;
    main.y = (short)pMetrics->rcWork.top;
}

void fnPlaceTextWindows(const PlacementMetrics *pMetrics) {
    const WindowEntry &main = g_windowTable[WINDOW_MAIN];
    WORD nW = (WORD)workWidth(pMetrics);
    WORD nT = (WORD)workHeight(pMetrics);
    // Half the main window, but at least 40 characters and at most half the work area. With
    // 8-pixel characters a main window 680 wide gives 340; narrowed to 500 it gives 320, not 250.
    short nWidth =
        std::min<short>((short)(nW / 2u), std::max<short>((short)(40 * pMetrics->nAveCharWidth),
                                                          (short)(main.width / 2)));
    short nHeight = std::min<short>(
        {(short)(nT / 3u), (short)(35 * pMetrics->nCharHeight), (short)(main.height / 2)});
    for (int n = WINDOW_REPORT; n <= WINDOW_DEBUG; n++) {
        g_windowTable[n].width = nWidth;
        g_windowTable[n].height = nHeight;
    }
    // Debug stands beside the main window, not below it, so it takes the full height.
    g_windowTable[WINDOW_DEBUG].height = main.height;
}

// Needs the sizes already in the table, since each position is built from a neighbour's width or
// height. With a main window of 680 x 493 at the origin and text windows 340 wide, Functions goes
// to (0, 493) and Report to (340, 493).
void fnPositionTextWindows() {
    const WindowEntry &main = g_windowTable[WINDOW_MAIN];
    WindowEntry &functions = g_windowTable[WINDOW_FUNCTIONS];
    WindowEntry &report = g_windowTable[WINDOW_REPORT];
    WindowEntry &debug = g_windowTable[WINDOW_DEBUG];
    functions.x = main.x;
    functions.y = (short)(main.y + main.height);
    report.x = (short)(main.x + functions.width);
    report.y = (short)(main.y + main.height);
    debug.x = (short)(main.x + main.width);
    debug.y = (short)(main.height - debug.height);
}

// ---- Start-up -------------------------------------------------------------------------------

static void registerClasses(HINSTANCE hInstance) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = TALLYQUILLWNDPROC;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIcon(hInstance, MAKEINTRESOURCE(IDI_TLYQ));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszMenuName = "AMenu";
    wc.lpszClassName = MAIN_CLASS;
    RegisterClass(&wc);
    // The same structure serves the second class; only the menu and the name differ.
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = AUX_CLASS;
    RegisterClass(&wc);
}

static void placeWindows() {
    PlacementMetrics metrics;
    fnPlacementMetrics(&metrics);
    fnPlaceMainWindow(&metrics);
    fnPlaceTextWindows(&metrics);
    fnPositionTextWindows();
}

static void createWindows(HINSTANCE hInstance) {
    // fnWindowNumber hands out only empty entries, so a handle left from before would keep the new
    // window from being recognised during its creation.
    for (int n = 0; n < WINDOW_COUNT; n++)
        g_windowTable[n].hwnd = nullptr;
    // The main window has to come first: its creation measures the fixed font that the text
    // windows take their metrics from at their first message.
    for (int n = 0; n < WINDOW_COUNT; n++) {
        const WindowDef &def = s_windowDefs[n];
        WindowEntry &entry = g_windowTable[n];
        s_nCreating = n;
        HWND hwnd = CreateWindow(def.szClass, def.szTitle, def.dwStyle, entry.x, entry.y,
                                 entry.width, entry.height, nullptr, nullptr, hInstance, nullptr);
        // Also puts NULL back if the creation failed after its first messages had stored a handle.
        entry.hwnd = hwnd;
    }
    s_nCreating = -1;
}

// The text windows stay open as long as the program runs.
static void grayTextWindowClose() {
    for (int n = WINDOW_REPORT; n <= WINDOW_DEBUG; n++) {
        // FALSE gives this window's own copy of the system menu, so the change stays with it.
        HMENU hSysMenu = GetSystemMenu(g_windowTable[n].hwnd, FALSE);
        ModifyMenu(hSysMenu, SYSMENU_CLOSE_POS, MF_BYPOSITION | MF_GRAYED | MF_STRING,
                   IDM_SYSCLOSE_GRAYED, "Close");
    }
}

int fnMessageLoop() {
    MSG msg{};
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // A start-up that failed ends here with its windows still standing: they go the way Exit
    // takes them, so that the ratio bars' records and all the windows hold go with them.
    if (IsWindow(g_windowTable[WINDOW_MAIN].hwnd))
        fnShutdown();
    return (int)msg.wParam;
}

void fnStartUp(HINSTANCE hInstance, HINSTANCE hPrevInstance, int nCmdShow) {
    if (!hPrevInstance)
        registerClasses(hInstance);
    Ctl3dRegister(hInstance);
    Ctl3dAutoSubclass(hInstance);
    placeWindows();
    g_bMinimized = 0;
    // Must precede the creation, whose messages already fill this state, and the installing of the
    // Debug window, whose handle it clears.
    fnResetTextWindows();
    createWindows(hInstance);
    fnInstallDebugWindow(g_windowTable[WINDOW_DEBUG].hwnd);
    SetFocus(g_windowTable[WINDOW_MAIN].hwnd);
    // Stops at Functions, so Debug stays hidden.
    for (int n = WINDOW_MAIN; n <= WINDOW_FUNCTIONS; n++) {
        ShowWindow(g_windowTable[n].hwnd, nCmdShow);
        UpdateWindow(g_windowTable[n].hwnd);
    }
    // Sent, not posted, so the frame controls are made before a start-up file is read.
    SendMessage(g_windowTable[WINDOW_MAIN].hwnd, WM_COMMAND, IDM_TOOLBAR, 0);
    grayTextWindowClose();
}

// The file named on the command line; the program's own command line is not read.
static std::string s_szStartUpFile;

void fnSetStartUpFile(const char *szFile) {
    s_szStartUpFile = szFile ? szFile : "";
}

void fnReadStartUpFile() {
    if (!s_szStartUpFile.empty())
        fnReadGivenFile(g_windowTable[WINDOW_MAIN].hwnd, s_szStartUpFile.c_str());
}

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, char *, int nCmdShow) {
    fnStartUp(hInstance, hPrevInstance, nCmdShow);
    fnReadStartUpFile();
    return fnMessageLoop();
}

// ---- Resize and shutdown --------------------------------------------------------------------

static void showTextWindows(int nCmdShow, int nLast) {
    for (int n = WINDOW_REPORT; n <= nLast; n++)
        ShowWindow(g_windowTable[n].hwnd, nCmdShow);
}

void fnMainWindowResized(HWND hwnd, WPARAM nSizeType) {
    // Returns before the geometry is read, so the table keeps the last normal rectangle. The flag
    // makes a repeated minimize message harmless.
    if (nSizeType == SIZE_MINIMIZED) {
        if (!g_bMinimized) {
            g_bMinimized = 1;
            showTextWindows(SW_HIDE, WINDOW_DEBUG);
        }
        return;
    }
    if (g_bMinimized) {
        g_bMinimized = 0;
        // Hiding covered Debug too, but showing stops at Functions.
        showTextWindows(SW_SHOWNORMAL, WINDOW_FUNCTIONS);
    }
    RECT rc;
    // The table holds outer screen coordinates, which the client size in a size message does not
    // give.
    GetWindowRect(hwnd, &rc);
    WindowEntry &main = g_windowTable[WINDOW_MAIN];
    main.x = (short)rc.left;
    main.y = (short)rc.top;
    main.width = (short)(rc.right - rc.left);
    main.height = (short)(rc.bottom - rc.top);
    PlacementMetrics metrics;
    fnPlacementMetrics(&metrics);
    fnPlaceTextWindows(&metrics);
    fnPositionTextWindows();
    for (int n = WINDOW_REPORT; n <= WINDOW_DEBUG; n++) {
        const WindowEntry &e = g_windowTable[n];
        MoveWindow(e.hwnd, e.x, e.y, e.width, e.height, TRUE);
    }
}

void fnShutdown() {
    // The main window goes first, so text windows may still get messages after its file is
    // released; fnMainFile then gives them a file of no lines.
    fnFreeRatioBars();
    for (int n = 0; n < WINDOW_COUNT; n++)
        DestroyWindow(g_windowTable[n].hwnd);
}

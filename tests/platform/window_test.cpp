// Windows: the order of creation and destruction messages, words, properties, geometry,
// minimizing, and handles that no longer exist.
#include "platform_fixture.h"
#include "support/failing_memory.h"

#include <algorithm>

using WindowTest = PlatformTest;

TEST_F(WindowTest, CreationSendsNcCreateNcCalcSizeCreateWithTheNewHandle) {
    // Creation alone must put exactly three messages in the log, in this order, so one more
    // message sent while the window is made fails the test as well.
    HWND hwnd = make();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(messages(), (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE}));
    for (const Logged &m : g_logged)
        EXPECT_EQ(m.hwnd, hwnd);
    // Size and move come with the first showing, not before.
    g_logged.clear();
    // Showing sends further messages too, so the log is narrowed to the four whose relative order
    // counts here.
    ShowWindow(hwnd, SW_SHOWNORMAL);
    std::vector<UINT> v = only(messages(hwnd), {WM_SHOWWINDOW, WM_SIZE, WM_MOVE, WM_ACTIVATE});
    EXPECT_EQ(v, (std::vector<UINT>{WM_SHOWWINDOW, WM_SIZE, WM_MOVE, WM_ACTIVATE}));
    g_logged.clear();
    // Size and position do not change between hiding and showing again, so a second WM_SIZE or
    // WM_MOVE would be a repeat with nothing new to tell.
    ShowWindow(hwnd, SW_HIDE);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    EXPECT_TRUE(only(messages(hwnd), {WM_SIZE, WM_MOVE}).empty());
}

TEST_F(WindowTest, CreateStructCarriesTheParametersAndMinusOneRefusesTheWindow) {
    int nParam = 5;
    void *pSeen = nullptr;
    // An empty optional leaves a message to the usual handling. lParam may be read as a
    // CREATESTRUCT only after the message has been checked, because other messages put other
    // things there.
    g_fnHandle = [&](HWND, UINT uMsg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (uMsg != WM_CREATE)
            return std::nullopt;
        pSeen = ((CREATESTRUCT *)lParam)->lpCreateParams;
        // Answering WM_CREATE with -1 makes CreateWindow take the window down again and return
        // null.
        return -1;
    };
    HWND hwnd = CreateWindow(RECORDING_CLASS, "t", OVERLAPPED_STYLE, 0, 0, 100, 100, nullptr,
                             nullptr, nullptr, &nParam);
    EXPECT_EQ(hwnd, nullptr);
    EXPECT_EQ(pSeen, &nParam);
    // The window already existed when it was refused, so it goes through the full teardown:
    // WM_DESTROY somewhere in the log and WM_NCDESTROY as the very last message.
    std::vector<UINT> v = messages();
    EXPECT_EQ(v.back(), (UINT)WM_NCDESTROY);
    EXPECT_NE(std::find(v.begin(), v.end(), (UINT)WM_DESTROY), v.end());
}

TEST_F(WindowTest, CreationFailsForUnknownClassMissingParentAndForcedFailure) {
    EXPECT_EQ(CreateWindow("NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    // A child window cannot exist without a parent, so a null parent fails the creation.
    EXPECT_EQ(make(WS_CHILD | WS_VISIBLE, nullptr), nullptr);
    int nQtWindows = TestQtWindowCount();
    {
        // Skips no allocation and refuses one. The check on refused() shows that creation failed
        // because of that refusal and not for some other reason.
        FailingMemory fail(0, 1);
        EXPECT_EQ(make(), nullptr);
        EXPECT_EQ(fail.refused(), 1);
    }
    // None of the three failed creations may reach the window procedure, leave a window to be
    // found or leave a Qt window behind. The last make() shows that the class still works after
    // them.
    EXPECT_TRUE(g_logged.empty());
    EXPECT_EQ(FindWindow(RECORDING_CLASS, nullptr), nullptr);
    EXPECT_EQ(TestQtWindowCount(), nQtWindows);
    EXPECT_NE(make(), nullptr);
}

TEST_F(WindowTest, DestructionGoesOwnedFirstThenParentBeforeChildren) {
    HWND hwndOwner = make();
    // The same argument is an owner for a WS_POPUP window and a parent for a WS_CHILD one, and
    // this difference decides the order of destruction below.
    HWND hwndPopup = make(WS_POPUP, hwndOwner, 0, 0, 10, 10);
    HWND hwndChild = make(WS_CHILD | WS_VISIBLE, hwndOwner, 0, 0, 10, 10);
    HWND hwndGrandchild = make(WS_CHILD | WS_VISIBLE, hwndChild, 0, 0, 5, 5);
    g_logged.clear();
    // The owned popup still finds its owner alive when it is destroyed.
    bool bOwnerAlive = false;
    g_fnHandle = [&](HWND hwnd, UINT uMsg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (hwnd == hwndPopup && uMsg == WM_DESTROY)
            bOwnerAlive = IsWindow(hwndOwner) != 0;
        return std::nullopt;
    };
    EXPECT_TRUE(DestroyWindow(hwndOwner));
    std::vector<std::pair<HWND, UINT>> got;
    for (const Logged &m : g_logged)
        if (m.uMsg == WM_DESTROY || m.uMsg == WM_NCDESTROY)
            got.emplace_back(m.hwnd, m.uMsg);
    // The owned popup is finished completely before the owner hears anything. After that
    // WM_DESTROY runs down the tree, from owner to child to grandchild, and WM_NCDESTROY runs back
    // up, so a parent gets its last message after its children got theirs.
    std::vector<std::pair<HWND, UINT>> want = {
        {hwndPopup, WM_DESTROY},   {hwndPopup, WM_NCDESTROY},    {hwndOwner, WM_DESTROY},
        {hwndChild, WM_DESTROY},   {hwndGrandchild, WM_DESTROY}, {hwndGrandchild, WM_NCDESTROY},
        {hwndChild, WM_NCDESTROY}, {hwndOwner, WM_NCDESTROY}};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(bOwnerAlive);
    for (HWND hwnd : {hwndOwner, hwndPopup, hwndChild, hwndGrandchild})
        EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, HandlesThatAreGoneOrNullDoNothing) {
    HWND hwnd = make();
    DestroyWindow(hwnd);
    g_logged.clear();
    // The loop runs once with null and once with a handle that was valid until DestroyWindow; both
    // must be turned away without a message.
    for (HWND h : {(HWND) nullptr, hwnd}) {
        EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
        // With a null window PostMessage posts to the thread's own queue and may succeed, so "&&
        // h" limits the check to the destroyed handle.
        EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0) && h);
        EXPECT_FALSE(InvalidateRect(h, nullptr, TRUE));
        EXPECT_FALSE(ShowWindow(h, SW_SHOW));
        EXPECT_FALSE(DestroyWindow(h));
        EXPECT_FALSE(SetProp(h, "X", (HANDLE)1));
        EXPECT_EQ(GetProp(h, "X"), nullptr);
        EXPECT_EQ(GetWindowLongPtr(h, 0), 0);
        // GetDC with null gives the screen's device context, so here too only the destroyed handle
        // must fail.
        EXPECT_EQ(GetDC(h) && h, false);
        // The rectangle starts with an area, so finding it empty afterwards proves that the
        // failing GetClientRect cleared it.
        RECT rc{1, 2, 3, 4};
        EXPECT_FALSE(GetClientRect(h, &rc));
        EXPECT_TRUE(IsRectEmpty(&rc));
        // A timer without a window is valid, which again leaves only the destroyed handle to
        // check.
        EXPECT_EQ(SetTimer(h, 1, 100, nullptr) && h, false);
    }
    EXPECT_TRUE(g_logged.empty());
}

TEST_F(WindowTest, TheThreeModelCallsAreLoggedWhateverTheHandle) {
    HWND hwnd = make();
    InvalidateRect(nullptr, nullptr, TRUE);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    SendMessage(hwnd, WM_USER + 3, 9, 0);
    const std::vector<TestWindowCall> &log = TestWindowCallLog();
    // The exact count also shows that make() logs none of these calls. It is an ASSERT because the
    // indexing below needs three entries.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].szCall, "InvalidateRect");
    EXPECT_EQ(log[0].hwnd, nullptr);
    EXPECT_EQ(log[0].nArg1, TRUE);
    EXPECT_EQ(log[1].szCall, "ShowWindow");
    EXPECT_EQ(log[1].nArg1, SW_SHOWNORMAL);
    EXPECT_EQ(log[2].szCall, "SendMessage");
    // For SendMessage the two logged arguments are the message and wParam. For the other two calls
    // nArg1 is the erase flag or the show command.
    EXPECT_EQ(log[2].nArg1, WM_USER + 3);
    EXPECT_EQ(log[2].nArg2, 9);
}

TEST_F(WindowTest, WindowWordsHoldPointersAndStayWithinTheExtraBytes) {
    HWND hwnd = make();
    static int nTable[3];
    // The setters return the previous value, so 0 here also shows that the slot was empty.
    EXPECT_EQ(SetWindowLongPtr(hwnd, 0, (LONG_PTR)nTable), 0);
    // Offset 2 lies inside the bytes a pointer at offset 0 would cover. Both must read back whole,
    // so a window word may not be written over part of the pointer.
    EXPECT_EQ(SetWindowWord(hwnd, 2, 14), 0);
    EXPECT_EQ(GetWindowLongPtr(hwnd, 0), (LONG_PTR)nTable);
    EXPECT_EQ(GetWindowWord(hwnd, 2), 14);
    // The class asked for 4 extra bytes: offset 4 is outside them.
    EXPECT_EQ(SetWindowLongPtr(hwnd, 4, 99), 0);
    // The write outside the extra bytes is dropped, so this reads 0 and not 99.
    EXPECT_EQ(GetWindowLongPtr(hwnd, 4), 0);
    // WS_CAPTION is made of two style bits, so the masked value is compared with the whole
    // constant and not just tested for nonzero.
    EXPECT_EQ(GetWindowLong(hwnd, GWL_STYLE) & WS_CAPTION, (LONG)WS_CAPTION);
    EXPECT_EQ(GetWindowLongPtr(hwnd, GWL_WNDPROC), (LONG_PTR)RecordingProc);
    HWND hwndChild = make(WS_CHILD, hwnd);
    // A child's identifier can be read as a window long and through GetDlgCtrlID; both ways must
    // give the same number.
    EXPECT_EQ(GetWindowLong(hwndChild, GWL_ID), 7);
    EXPECT_EQ(GetDlgCtrlID(hwndChild), 7);
}

// The user data and the extra words are the window's own, apart from each other, and a window
// made where another's were set starts with nothing in them.
TEST_F(WindowTest, UserDataAndExtraWordsStartEmptyForEveryWindow) {
    // Both windows are destroyed at the end of each round, so a later round may get the same
    // handles or storage again, and a value left over would show up in its first reads.
    for (int nRound = 0; nRound < 3; nRound++) {
        SCOPED_TRACE(nRound);
        HWND hwnd = make();
        HWND hwndOther = make();
        for (int nIndex : {GWL_USERDATA, 0, 2})
            EXPECT_EQ(GetWindowLongPtr(hwnd, nIndex), 0) << nIndex;
        EXPECT_EQ(SetWindowLongPtr(hwnd, GWL_USERDATA, 0x1234), 0);
        EXPECT_EQ(SetWindowLongPtr(hwnd, 0, 0x55), 0);
        EXPECT_EQ(SetWindowWord(hwnd, 2, 0x66), 0);
        // Setting again returns the value it replaces, 0x1234, while the extra words at 0 and 2
        // keep theirs.
        EXPECT_EQ(SetWindowLongPtr(hwnd, GWL_USERDATA, 0x4321), 0x1234);
        EXPECT_EQ(GetWindowLongPtr(hwnd, GWL_USERDATA), 0x4321);
        EXPECT_EQ(GetWindowLongPtr(hwnd, 0), 0x55);
        EXPECT_EQ(GetWindowWord(hwnd, 2), 0x66);
        // The second window lived through all the writes to the first and must still be empty.
        EXPECT_EQ(GetWindowLongPtr(hwndOther, GWL_USERDATA), 0);
        EXPECT_EQ(GetWindowLongPtr(hwndOther, 0), 0);
        DestroyWindow(hwnd);
        DestroyWindow(hwndOther);
    }
    // The desktop, which the task never made, keeps user data too.
    HWND hwndDesktop = GetDesktopWindow();
    // The desktop is not this test's own window, so its old value is kept and put back at the end
    // for whatever runs next.
    LONG_PTR lOld = GetWindowLongPtr(hwndDesktop, GWL_USERDATA);
    EXPECT_EQ(SetWindowLongPtr(hwndDesktop, GWL_USERDATA, 9), lOld);
    EXPECT_EQ(GetWindowLongPtr(hwndDesktop, GWL_USERDATA), 9);
    SetWindowLongPtr(hwndDesktop, GWL_USERDATA, lOld);
}

TEST_F(WindowTest, PropertiesMatchWithoutCaseAndGoWithTheWindow) {
    HWND hwnd = make();
    EXPECT_TRUE(SetProp(hwnd, "NOTIFY", (HANDLE)hwnd));
    EXPECT_TRUE(SetProp(hwnd, "TALL", (HANDLE)(intptr_t)41));
    // The name differs from the one before only in case, so 42 replaces 41 and no second property
    // is made.
    EXPECT_TRUE(SetProp(hwnd, "tall", (HANDLE)(intptr_t)42));
    EXPECT_EQ((intptr_t)GetProp(hwnd, "Tall"), 42);
    EXPECT_EQ(GetProp(hwnd, "notify"), (HANDLE)hwnd);
    // RemoveProp returns the value it takes out. With a second entry under the other spelling, the
    // lookup after it would still find something.
    EXPECT_EQ((intptr_t)RemoveProp(hwnd, "TALL"), 42);
    EXPECT_EQ(GetProp(hwnd, "TALL"), nullptr);
    EXPECT_EQ(RemoveProp(hwnd, "WIDE"), nullptr);
    DestroyWindow(hwnd);
    EXPECT_EQ(GetProp(hwnd, "NOTIFY"), nullptr);
}

TEST_F(WindowTest, TextsRelationsAndLookups) {
    HWND hwnd = make();
    EXPECT_TRUE(SetWindowText(hwnd, "Report"));
    char sz[4];
    // Four bytes hold three characters and the terminating zero, so "Report" is cut to "Rep" and
    // the count returned leaves out the zero.
    EXPECT_EQ(GetWindowText(hwnd, sz, sizeof sz), 3);
    EXPECT_STREQ(sz, "Rep");
    EXPECT_EQ(GetWindowTextLength(hwnd), 6);
    EXPECT_EQ(FindWindow(RECORDING_CLASS, "Report"), hwnd);
    EXPECT_EQ(FindWindow("testrecording", nullptr), hwnd);
    EXPECT_EQ(FindWindow(nullptr, "Nothing"), nullptr);
    HWND hwndPopup = make(WS_POPUP, hwnd);
    HWND hwndChild = make(WS_CHILD, hwnd);
    EXPECT_EQ(GetParent(hwndPopup), hwnd);
    EXPECT_EQ(GetParent(hwndChild), hwnd);
    // GetParent gives the owner for a popup and the parent for a child, but null for a window that
    // has neither.
    EXPECT_EQ(GetParent(hwnd), nullptr);
    EXPECT_TRUE(IsChild(hwnd, hwndChild));
    // IsChild follows parents and not owners, so the owned popup does not count.
    EXPECT_FALSE(IsChild(hwnd, hwndPopup));
    EXPECT_EQ(GetWindow(hwndPopup, GW_OWNER), hwnd);
    std::vector<HWND> v;
    // The callback captures nothing, so that it converts to a plain function pointer, and reaches
    // the vector through lParam. Returning TRUE keeps the enumeration going.
    EnumChildWindows(
        hwnd,
        [](HWND h, LPARAM l) {
            ((std::vector<HWND> *)l)->push_back(h);
            return TRUE;
        },
        (LPARAM)&v);
    EXPECT_EQ(v, std::vector<HWND>{hwndChild});
}

TEST_F(WindowTest, MoveAndSizeSendClientSizeAndClientOrigin) {
    // A plain popup has no frame, so its client size and origin equal those of the window, and the
    // numbers given to MoveWindow come back unchanged in the messages.
    HWND hwnd = make(WS_POPUP, nullptr, 0, 0, 100, 80);
    ShowWindow(hwnd, SW_SHOWNA);
    g_logged.clear();
    MoveWindow(hwnd, 30, 40, 120, 90, TRUE);
    const Logged *pSize = last(hwnd, WM_SIZE);
    const Logged *pMove = last(hwnd, WM_MOVE);
    ASSERT_TRUE(pSize && pMove);
    EXPECT_EQ(pSize->wParam, (WPARAM)SIZE_RESTORED);
    EXPECT_EQ(LOWORD(pSize->lParam), 120);
    EXPECT_EQ(HIWORD(pSize->lParam), 90);
    EXPECT_EQ(GET_X_LPARAM(pMove->lParam), 30);
    EXPECT_EQ(GET_Y_LPARAM(pMove->lParam), 40);
    g_logged.clear();
    // SWP_NOSIZE makes the two zeros for the size count for nothing: the width stays 120, which
    // puts the right edge at 50 + 120 = 170, and only WM_MOVE is sent.
    SetWindowPos(hwnd, nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(only(messages(hwnd), {WM_SIZE, WM_MOVE}), std::vector<UINT>{WM_MOVE});
    RECT rc;
    GetWindowRect(hwnd, &rc);
    EXPECT_EQ(rc.left, 50);
    EXPECT_EQ(rc.right, 170);
    POINT pt{5, 6};
    ClientToScreen(hwnd, &pt);
    // The client origin is at (50, 60), so the client point (5, 6) is the screen point (55, 66).
    EXPECT_EQ(pt.x, 55);
    EXPECT_EQ(pt.y, 66);
    ScreenToClient(hwnd, &pt);
    EXPECT_EQ(pt.x, 5);
}

TEST_F(WindowTest, TheProgramsNcCalcSizeDecidesTheClientArea) {
    // A band of 30 pixels at the top and 12 at the right taken for the program's own frame.
    g_fnHandle = [](HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (uMsg != WM_NCCALCSIZE)
            return std::nullopt;
        LRESULT r = DefWindowProc(hwnd, uMsg, wParam, lParam);
        // The first rectangle comes in as the window's and goes out as the client area. The
        // default runs first, so the program's band is taken off what the default left.
        RECT &rc = ((NCCALCSIZE_PARAMS *)lParam)->rgrc[0];
        rc.top += 30;
        rc.right -= 12;
        return r;
    };
    // The handler has to be in place before this, because WM_NCCALCSIZE is sent during creation.
    HWND hwnd = make(WS_POPUP, nullptr, 0, 0, 100, 100);
    // 100 - 12 leaves a width of 88 and 100 - 30 a height of 70. The client origin moves down by
    // 30, and WM_SIZE and WM_MOVE must report the same numbers.
    EXPECT_EQ(client(hwnd).right, 88);
    EXPECT_EQ(client(hwnd).bottom, 70);
    ShowWindow(hwnd, SW_SHOWNA);
    POINT pt{0, 0};
    ClientToScreen(hwnd, &pt);
    EXPECT_EQ(pt.y, 30);
    EXPECT_EQ(HIWORD(last(hwnd, WM_SIZE)->lParam), 70);
    EXPECT_EQ(GET_Y_LPARAM(last(hwnd, WM_MOVE)->lParam), 30);
}

TEST_F(WindowTest, AMenuBarTakesTheTopOfTheFrame) {
    HMENU hMenu = CreateMenu();
    AppendMenu(hMenu, MF_STRING, 40, "&File");
    HWND hwndPlain = make(WS_OVERLAPPED | WS_CAPTION, nullptr, 0, 0, 300, 200);
    // Style and size equal those of the plain window, so the menu bar alone can account for the
    // difference in client height.
    HWND hwndMenu = CreateWindow(RECORDING_CLASS, "m", WS_OVERLAPPED | WS_CAPTION, 0, 0, 300, 200,
                                 nullptr, hMenu, nullptr, nullptr);
    EXPECT_EQ(client(hwndPlain).bottom - client(hwndMenu).bottom, GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(GetMenu(hwndMenu), hMenu);
}

TEST_F(WindowTest, MinimizeAndRestoreReportTheirSizes) {
    HWND hwnd = make(WS_OVERLAPPED | WS_CAPTION | WS_MINIMIZEBOX, nullptr, 0, 0, 300, 200);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    TestDispatchPending(); // the desktop's frame is known once the window is shown
    // Taken as the reference only after the pending events have run; restoring must bring back
    // exactly this rectangle.
    RECT rcNormal = client(hwnd);
    g_logged.clear();
    ShowWindow(hwnd, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(hwnd));
    const Logged *pSize = last(hwnd, WM_SIZE);
    ASSERT_NE(pSize, nullptr);
    EXPECT_EQ(pSize->wParam, (WPARAM)SIZE_MINIMIZED);
    EXPECT_EQ(pSize->lParam, 0);
    RECT rcMin = client(hwnd);
    EXPECT_TRUE(IsRectEmpty(&rcMin));
    // Lets the events left by minimizing run before the log is cleared, so that they are not
    // counted with the restoring.
    TestDispatchPending();
    g_logged.clear();
    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_FALSE(IsIconic(hwnd));
    // Looked up again because the log has been cleared since pSize was last set.
    pSize = last(hwnd, WM_SIZE);
    ASSERT_NE(pSize, nullptr);
    EXPECT_EQ(pSize->wParam, (WPARAM)SIZE_RESTORED);
    EXPECT_EQ(HIWORD(pSize->lParam), rcNormal.bottom);
    RECT rcBack = client(hwnd);
    EXPECT_TRUE(EqualRect(&rcNormal, &rcBack));
}

TEST_F(WindowTest, VisibilityFollowsTheParents) {
    HWND hwnd = make();
    HWND hwndChild = make(WS_CHILD | WS_VISIBLE, hwnd);
    // The child has WS_VISIBLE from the start, but a window counts as visible only when its
    // parents are visible too.
    EXPECT_FALSE(IsWindowVisible(hwndChild));
    ShowWindow(hwnd, SW_SHOWNORMAL);
    EXPECT_TRUE(IsWindowVisible(hwndChild));
    // ShowWindow returns whether the window was visible before the call, so hiding it twice gives
    // true and then false.
    EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
    EXPECT_FALSE(ShowWindow(hwnd, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(hwndChild));
}

TEST_F(WindowTest, RectangleArithmetic) {
    struct Case {
        const char *szName;
        RECT a, b, want;
    };
    // Something is cut off only when the overlap spans the full width or height, because the
    // result has to be one rectangle. A band 100 wide at the bottom leaves a height of 90, while
    // one 50 wide leaves the rectangle whole.
    const Case cases[] = {
        {"band along the whole bottom", {0, 0, 100, 100}, {0, 90, 100, 100}, {0, 0, 100, 90}},
        {"band along the whole top", {0, 0, 100, 100}, {-5, -5, 105, 20}, {0, 20, 100, 100}},
        {"band along the whole left", {0, 0, 100, 100}, {0, 0, 10, 100}, {10, 0, 100, 100}},
        {"piece of an edge stays", {0, 0, 100, 100}, {0, 90, 50, 100}, {0, 0, 100, 100}},
        {"no overlap stays", {0, 0, 100, 100}, {200, 0, 300, 100}, {0, 0, 100, 100}},
    };
    for (const Case &c : cases) {
        RECT rc;
        SubtractRect(&rc, &c.a, &c.b);
        EXPECT_TRUE(EqualRect(&rc, &c.want)) << c.szName;
    }
    struct MulCase {
        int a, b, c, want;
    };
    // MulDiv rounds to the nearest integer and halves away from zero: 9600 / 720 = 13.33 gives 13,
    // 5 / 2 gives 3 and -5 / 2 gives -3. Dividing by zero gives -1.
    const MulCase muls[] = {{100, 96, 720, 13}, {90, 96, 720, 12}, {-90, 96, 720, -12},
                            {5, 1, 2, 3},       {-5, 1, 2, -3},    {7, 3, 0, -1}};
    for (const MulCase &m : muls)
        EXPECT_EQ(MulDiv(m.a, m.b, m.c), m.want) << m.a << "*" << m.b << "/" << m.c;
    RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, rc;
    EXPECT_TRUE(IntersectRect(&rc, &a, &b));
    EXPECT_EQ(rc.left, 5);
    // The left and top edges belong to a rectangle, the right and bottom ones do not, so x = 9 is
    // inside and x = 10 is not.
    EXPECT_TRUE(PtInRect(&a, POINT{9, 9}));
    EXPECT_FALSE(PtInRect(&a, POINT{10, 9}));
}

TEST_F(WindowTest, TheDesktopIsTheScreen) {
    // The desktop's rectangle and the system metrics must both follow the size set here.
    TestSetScreenSize(1024, 768);
    RECT rc;
    GetWindowRect(GetDesktopWindow(), &rc);
    EXPECT_EQ(rc.right - rc.left, 1024);
    EXPECT_EQ(rc.bottom - rc.top, 768);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(FindWindow("Shell_TrayWnd", nullptr), nullptr);
}

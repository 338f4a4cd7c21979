// Menus from resources, the menu bar as the desktop shows it, and the system menu whose Close
// decides whether the close button and Alt+F4 reach the window.
#include "platform_fixture.h"

namespace {

// Loads one small menu from a resource table and checks the menu calls, the menu bar and the
// system menu against it. MenuTest registers the table with the platform layer, and withMenu hands
// a test a shown window that has a freshly loaded copy and an empty message log. The tests then
// open menus, choose commands or ask to close, and read either the menu's state or what the
// recording procedure logged. CloseTest repeats its cases for three ways of closing, which
// askToClose turns into input.
const MENUITEMRES s_aItems[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, 40, "&Read File ..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, 48, "E&xit"},
    {MF_POPUP | MF_END, 0, "&Options"},
    {MF_STRING, 300, "&Toolbar"},
    {MF_POPUP, 0, "&More"},
    {MF_STRING | MF_END, 301, "&Deep"},
    {MF_STRING | MF_END, 160, "Font&s ..."},
};
const MENURES s_aMenus[] = {{"TestMenu", s_aItems, (int)(sizeof s_aItems / sizeof s_aItems[0])}};

// SetUp runs this before each test, but the static flag lets the table through once per process.
// The later tests count on the registration outliving TestReset.
void addMenusOnce() {
    static bool bAdded = false;
    if (!bAdded)
        PlatformAddMenus(s_aMenus, 1);
    bAdded = true;
}

// uFlags says whether uItem is a position or a command id. The buffer holds 63 characters and the
// terminator, so longer text comes back cut.
std::string text(HMENU hMenu, UINT uItem, UINT uFlags) {
    char sz[64];
    GetMenuString(hMenu, uItem, sz, sizeof sz, uFlags);
    return sz;
}

} // namespace

class MenuTest : public PlatformTest {
  protected:
    // The base goes first: it resets the layer and registers the window class withMenu creates
    // from.
    void SetUp() override {
        PlatformTest::SetUp();
        addMenusOnce();
    }
    // The resource name is in lower case here and in mixed case in the table, so each use also
    // checks that the lookup ignores case. Pending messages are dispatched before the log is
    // cleared; the other way round, creation and first paint would show up in a test's log.
    HWND withMenu() {
        HWND hwnd = CreateWindow(RECORDING_CLASS, "m", OVERLAPPED_STYLE, 0, 0, 300, 200, nullptr,
                                 LoadMenu(nullptr, "testmenu"), nullptr, nullptr);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        TestDispatchPending();
        g_logged.clear();
        return hwnd;
    }
};

TEST_F(MenuTest, AResourceBecomesTheMenuItDescribes) {
    HMENU hMenu = LoadMenu(nullptr, "TESTMENU");
    ASSERT_NE(hMenu, nullptr);
    EXPECT_EQ(GetMenuItemCount(hMenu), 2);
    EXPECT_EQ(text(hMenu, 0, MF_BYPOSITION), "&File");
    HMENU hFile = GetSubMenu(hMenu, 0);
    // The table is flat: a popup's items follow it until one with MF_END. Read File, the separator
    // and Exit make three, and Exit's MF_END closes File.
    EXPECT_EQ(GetMenuItemCount(hFile), 3);
    EXPECT_EQ(GetMenuItemID(hFile, 0), 40u);
    EXPECT_EQ(GetMenuState(hFile, 1, MF_BYPOSITION) & MF_SEPARATOR, (UINT)MF_SEPARATOR);
    EXPECT_EQ(text(hMenu, 48, MF_BYCOMMAND), "E&xit");
    HMENU hOptions = GetSubMenu(hMenu, 1);
    // Options carries MF_END itself, which ends the bar at two entries. Its own items are Toolbar,
    // More and Fonts; Deep closes More and is not counted here.
    EXPECT_EQ(GetMenuItemCount(hOptions), 3);
    EXPECT_EQ(text(hMenu, 301, MF_BYCOMMAND), "&Deep");
    EXPECT_EQ(GetMenuItemID(hOptions, 2), 160u);
    EXPECT_EQ(LoadMenu(nullptr, "NoSuchMenu"), nullptr);
    EXPECT_TRUE(DestroyMenu(hMenu));
    // The count of -1 shows that the handle no longer names a menu.
    EXPECT_EQ(GetMenuItemCount(hMenu), -1);
}

TEST_F(MenuTest, ChecksAndGraysAreFoundByCommandAcrossSubmenus) {
    HMENU hMenu = LoadMenu(nullptr, "TestMenu");
    // Both calls return the state from before the change, so the second one proves that the first
    // took effect. An id found nowhere gives -1.
    EXPECT_EQ(CheckMenuItem(hMenu, 300, MF_CHECKED), (DWORD)MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(hMenu, 300, MF_UNCHECKED), (DWORD)MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(hMenu, 301, MF_GRAYED), (UINT)MF_ENABLED);
    EXPECT_EQ(GetMenuState(hMenu, 301, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
    EXPECT_EQ(CheckMenuItem(hMenu, 999, MF_CHECKED), (DWORD)-1);
    EXPECT_EQ(EnableMenuItem(hMenu, 999, MF_GRAYED), (UINT)-1);
    DestroyMenu(hMenu);
}

TEST_F(MenuTest, TheBarShowsTheMenuAndAChoiceIsACommand) {
    HWND hwnd = withMenu();
    EXPECT_EQ(TestMenuBarTexts(hwnd), (std::vector<std::string>{"&File", "&Options"}));
    EXPECT_TRUE(TestMenuCommand(hwnd, 40));
    TestDispatchPending();
    const Logged *p = last(hwnd, WM_COMMAND);
    ASSERT_NE(p, nullptr);
    // The whole wParam is compared: a zero high word is what marks a WM_COMMAND as coming from a
    // menu.
    EXPECT_EQ(p->wParam, 40u);
    EnableMenuItem(GetMenu(hwnd), 40, MF_GRAYED);
    EXPECT_FALSE(TestMenuCommand(hwnd, 40));
    EXPECT_FALSE(TestMenuCommand(hwnd, 12345));
}

TEST_F(MenuTest, OpeningAMenuAsksTheWindowFirstAndShowsItsState) {
    HWND hwnd = withMenu();
    // The window checks the toolbar item when the menu opens, as TBAR_CHECKMENU does.
    g_fnHandle = [](HWND h, UINT uMsg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (uMsg == WM_INITMENUPOPUP)
            CheckMenuItem((HMENU)wParam, 300, MF_CHECKED);
        (void)h;
        // An empty result passes the message on to DefWindowProc, so the hook only adds the check
        // mark.
        return std::nullopt;
    };
    std::vector<TestMenuItem> items = TestOpenMenu(hwnd, 1);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].szText, "&Toolbar");
    // The check was set during WM_INITMENUPOPUP, so the items must be read after that message has
    // been handled.
    EXPECT_TRUE(items[0].bChecked);
    EXPECT_EQ(only(messages(hwnd), {WM_INITMENU, WM_INITMENUPOPUP}),
              (std::vector<UINT>{WM_INITMENU, WM_INITMENUPOPUP}));
    EXPECT_EQ(last(hwnd, WM_INITMENUPOPUP)->wParam, (WPARAM)GetSubMenu(GetMenu(hwnd), 1));
    std::vector<TestMenuItem> file = TestOpenMenu(hwnd, 0);
    ASSERT_EQ(file.size(), 3u);
    EXPECT_EQ(file[1].szText, "");
}

TEST_F(MenuTest, DrawMenuBarLaysTheFrameOutAgain) {
    HWND hwnd = withMenu();
    // With MF_POPUP the id argument carries a submenu handle. Passing the present one back changes
    // the text alone.
    ModifyMenu(GetMenu(hwnd), 0, MF_BYPOSITION | MF_POPUP, (UINT_PTR)GetSubMenu(GetMenu(hwnd), 0),
               "&Datei");
    EXPECT_TRUE(DrawMenuBar(hwnd));
    EXPECT_EQ(TestMenuBarTexts(hwnd).front(), "&Datei");
    EXPECT_EQ(only(messages(hwnd), {WM_NCCALCSIZE, WM_NCPAINT}),
              (std::vector<UINT>{WM_NCCALCSIZE, WM_NCPAINT}));
    // Without a menu the client area grows by the bar.
    RECT rcBefore = client(hwnd);
    SetMenu(hwnd, nullptr);
    EXPECT_EQ(client(hwnd).bottom - rcBefore.bottom, GetSystemMetrics(SM_CYMENU));
}

TEST_F(MenuTest, TheSystemMenuHasCloseAtPositionSix) {
    HWND hwnd = withMenu();
    HMENU hSys = GetSystemMenu(hwnd, FALSE);
    ASSERT_NE(hSys, nullptr);
    EXPECT_EQ(GetMenuItemCount(hSys), 7);
    // Positions count from 0 and include the separator. The test that grays Close replaces the
    // item by this position, so the order matters as well as the ids.
    EXPECT_EQ(GetMenuItemID(hSys, 6), (UINT)SC_CLOSE);
    EXPECT_EQ(GetMenuItemID(hSys, 3), (UINT)SC_MINIMIZE);
    EXPECT_EQ(GetSystemMenu(hwnd, FALSE), hSys);
}

class CloseTest : public MenuTest, public ::testing::WithParamInterface<int> {};

// The ways a person asks to close a window.
enum { CLOSE_BUTTON, ALT_F4, SYSTEM_MENU };

// Makes one request in the given way, then dispatches what it left in the queue, so that the
// caller can look at once whether the window is still there.
static void askToClose(HWND hwnd, int nWay) {
    switch (nWay) {
    case CLOSE_BUTTON:
        TestCloseRequest(hwnd);
        break;
    case ALT_F4:
        // Keys go to the window with the focus. Alt has to be down before F4 and released after it
        // for the pair to count as Alt+F4.
        SetFocus(hwnd);
        TestKey(VK_MENU, true);
        TestKey(VK_F4, true);
        TestKey(VK_F4, false);
        TestKey(VK_MENU, false);
        break;
    case SYSTEM_MENU:
        TestSystemMenuCommand(hwnd, SC_CLOSE);
        break;
    }
    TestDispatchPending();
}

TEST_P(CloseTest, EveryCloseRequestIsSystemCommandClose) {
    HWND hwnd = withMenu();
    askToClose(hwnd, GetParam());
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_P(CloseTest, AGrayedCloseInTheSystemMenuKeepsTheRequestAway) {
    HWND hwnd = withMenu();
    // What the program does to its text windows: Close replaced by a grayed item of id 6.
    ModifyMenu(GetSystemMenu(hwnd, FALSE), 6, MF_BYPOSITION | MF_GRAYED, 6, "Close");
    askToClose(hwnd, GetParam());
    EXPECT_TRUE(IsWindow(hwnd));
    // The request is stopped before any WM_SYSCOMMAND reaches the procedure, not refused by it.
    EXPECT_EQ(last(hwnd, WM_SYSCOMMAND), nullptr);
    // Graying SC_CLOSE itself, as the Cancel box does, keeps it away too; reverting lets it in.
    GetSystemMenu(hwnd, TRUE);
    EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    askToClose(hwnd, GetParam());
    EXPECT_TRUE(IsWindow(hwnd));
    GetSystemMenu(hwnd, TRUE);
    askToClose(hwnd, GetParam());
    EXPECT_FALSE(IsWindow(hwnd));
}

static std::string wayName(const ::testing::TestParamInfo<int> &info) {
    // Indexed by the enum's values, 0 to 2, so both must keep the same order. Test names may hold
    // only letters, digits and underscores.
    static const char *const aszNames[] = {"CloseButton", "AltF4", "SystemMenu"};
    return aszNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseTest, ::testing::Values(CLOSE_BUTTON, ALT_F4, SYSTEM_MENU),
                         wayName);

TEST_F(MenuTest, AWindowsMenusGoWithIt) {
    HWND hwnd = withMenu();
    // Both handles are taken while the window exists, since it cannot be asked for them
    // afterwards.
    HMENU hMenu = GetMenu(hwnd);
    HMENU hSys = GetSystemMenu(hwnd, FALSE);
    DestroyWindow(hwnd);
    EXPECT_EQ(GetMenuItemCount(hMenu), -1);
    EXPECT_EQ(GetMenuItemCount(hSys), -1);
}

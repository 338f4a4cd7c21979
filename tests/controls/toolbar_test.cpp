// The toolbar and its one-liner, driven as a person would: presses and pointer paths through
// the layer's input, time on the virtual clock, and the pixels read back.
#include "controls_fixture.h"

#include "controls/oneliner.h"
#include "controls/toolbar.h"
#include "support/failing_memory.h"

#include <deque>

namespace {

// 8 x 8 pictures: a ring of red on the light gray ground, and its mask; a blue one for the
// down picture.
const char *const s_xpmRed[] = {
    "8 8 2 1",  ". c #C0C0C0", "r c #FF0000", "........", ".rrrrrr.", ".r....r.",
    ".r....r.", ".r....r.",    ".r....r.",    ".rrrrrr.", "........",
};
// Same ring as the red picture in another colour, so a pixel's colour tells which of the two
// pictures was drawn.
const char *const s_xpmBlue[] = {
    "8 8 2 1",  ". c #C0C0C0", "b c #0000FF", "........", ".bbbbbb.", ".b....b.",
    ".b....b.", ".b....b.",    ".b....b.",    ".bbbbbb.", "........",
};
// Black stands exactly where the rings have their colour, so this one mask serves both pictures.
const char *const s_xpmMask[] = {
    "8 8 2 1",  "k c #000000", "w c #FFFFFF", "wwwwwwww", "wkkkkkkw", "wkwwwwkw",
    "wkwwwwkw", "wkwwwwkw",    "wkwwwwkw",    "wkkkkkkw", "wwwwwwww",
};
// A blank 32 x 32 picture, the program's button size.
const char *const *blank32() {
    // Both the row and the list of pointers are static, because s_testBitmaps keeps the returned
    // address for the whole run. The 32 picture rows all point at this one string.
    static const std::string szRow(32, '.');
    static std::vector<const char *> rows = [] {
        std::vector<const char *> v = {"32 32 1 1", ". c #C0C0C0"};
        v.insert(v.end(), 32, szRow.c_str());
        return v;
    }();
    return rows.data();
}
// The tables below refer to these pictures by name. SetUp passes the count 4 by hand, so a picture
// added here needs that number changed too.
const IMAGERES s_testBitmaps[] = {
    {"TRED", s_xpmRed}, {"TBLUE", s_xpmBlue}, {"TMASK", s_xpmMask}, {"T32", blank32()}};

// Differs from the pictures' #C0C0C0 ground and from the white and dark gray of the button frames,
// so a pixel of this colour can only be the strip's ground showing through.
#define MENU_COLOR RGB(200, 220, 240)

// The parameters of one WM_COMMAND, as notifyProc received them.
struct CommandNote {
    WPARAM wParam;
    LPARAM lParam;
};

} // namespace

// Fixture for the strip, its buttons and the tip. The notify window owns the strip and the tip and
// records what the strip reports to it. A test builds a table, calls makeToolbar, installs a
// script with play if a press is to be held, then posts the input and dispatches it. Results are
// read from the recorded messages, from the pixels and from the table itself.
class ToolbarTest : public ControlsTest {
  protected:
    // Static because notifyProc is a window procedure and has no fixture object to reach; the
    // contents would carry over from test to test if SetUp did not clear them.
    static inline std::vector<CommandNote> s_commands;
    static inline std::vector<HWND> s_closed;
    // Steps not yet played. The idle hook captures nothing, so it too needs static storage.
    static inline std::deque<std::function<void()>> s_script;

    HWND hwndNotify = nullptr;
    HWND hwndToolbar = nullptr;
    HWND hwndTip = nullptr;

    void SetUp() override {
        ControlsTest::SetUp();
        // SetUp runs for each test, but the pictures and the window class belong to the process;
        // registering the class name a second time would fail.
        static bool bAdded = false;
        if (!bAdded) {
            PlatformAddBitmaps(s_testBitmaps, 4);
            WNDCLASS wc{};
            wc.lpfnWndProc = notifyProc;
            wc.hInstance = PlatformInstance();
            wc.lpszClassName = "ToolbarTestNotify";
            RegisterClass(&wc);
            bAdded = true;
        }
        s_commands.clear();
        s_closed.clear();
        s_script.clear();
        int anIndex[] = {COLOR_MENU};
        COLORREF acr[] = {MENU_COLOR};
        // Set before the notify window and the strip are made, so that their first painting
        // already uses the colour the pixel checks expect.
        SetSysColors(1, anIndex, acr);
        hwndNotify = CreateWindow("ToolbarTestNotify", "notify", WS_OVERLAPPEDWINDOW, 60, 60, 500,
                                  300, nullptr, nullptr, PlatformInstance(), nullptr);
        ShowWindow(hwndNotify, SW_SHOWNORMAL);
        SetActiveWindow(hwndNotify);
        // Tips depend on where the focus is (see NoTipWhileAnotherWindowHasTheFocus), so each test
        // starts with it on the notify window.
        SetFocus(hwndNotify);
        TestDispatchPending();
    }

    // The strip over the notify window's client area, with the table laid out and painted.
    void makeToolbar(ToolBarEntry *pTable, int nCount, int nTall = 0) {
        hwndToolbar = CreateToolBar(hwndNotify, WS_POPUP);
        ASSERT_NE(hwndToolbar, nullptr);
        // The properties go on ahead of TBAR_SETTABLE, so the notify window and any preset height
        // are in place when the table is laid out.
        SetProp(hwndToolbar, TBAR_PROP_NOTIFY, (HANDLE)hwndNotify);
        if (nTall)
            SetProp(hwndToolbar, TBAR_PROP_TALL, (HANDLE)(intptr_t)nTall);
        // The toolbar works in the caller's own array: the tests read each entry's window and
        // state back from it.
        SendMessage(hwndToolbar, TBAR_SETTABLE, (WPARAM)pTable, MAKELPARAM(nCount, 0));
        POINT pt{0, 0};
        ClientToScreen(hwndNotify, &pt);
        // The strip's corner is put on the notify window's client origin. Its 400 pixels leave
        // room for the widest table here, which ends at 380.
        MoveWindow(hwndToolbar, pt.x, pt.y, 400, 41, FALSE);
        ShowWindow(hwndToolbar, SW_SHOWNA);
        hwndTip = CreateOneLiner(hwndNotify);
        TestDispatchPending();
    }

    // Each time the layer runs out of input, the next step of the script acts.
    static void play(std::vector<std::function<void()>> steps) {
        // A press runs a loop of its own inside the button-down message, so code after the
        // dispatch cannot act while the button is held. The script must therefore be installed
        // before the press is dispatched.
        s_script.assign(steps.begin(), steps.end());
        TestSetIdleHook([] {
            // False tells the layer that nothing more is coming; true says that a step has acted
            // and there may be new input to serve.
            if (s_script.empty())
                return false;
            auto step = s_script.front();
            // The step is copied and taken off the queue before it runs, so if it brings the layer
            // back to this hook, the next step is played and not the same one again.
            s_script.pop_front();
            step();
            return true;
        });
    }

    static std::function<void()> mouse(HWND hwnd, UINT uMsg, int x, int y) {
        // The handle is captured by value when the step is built, so a button's window must
        // already exist: call makeToolbar first, then build the steps.
        return [=] { TestMouse(hwnd, uMsg, x, y); };
    }

    static short stateOf(HWND hwndToolbar, int nCommand) {
        return (short)SendMessage(hwndToolbar, TBAR_GETSTATE, (WPARAM)nCommand, 0);
    }

    // Serves the input there is, then moves the clock in the tip timer's ticks, serving what
    // is due, nMs in all.
    static void wait(DWORD nMs) {
        // Input posted just before the wait is served first, so a rest begins at the present time
        // and not one tick late.
        TestDispatchPending();
        // Whole ticks are taken, so an nMs that is no multiple of TIP_TICK_MS is rounded up. One
        // large jump of the clock would not give the timer a turn at each of its due times.
        for (DWORD n = 0; n < nMs; n += TIP_TICK_MS) {
            TestAdvanceClock(TIP_TICK_MS);
            TestDispatchPending();
        }
    }

    static RECT rectOf(HWND hwnd) {
        RECT rc{};
        GetWindowRect(hwnd, &rc);
        return rc;
    }

  private:
    static LRESULT notifyProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
        if (uMsg == WM_COMMAND) {
            s_commands.push_back({wParam, lParam});
            return 0;
        }
        if (uMsg == TBAR_CLOSED) {
            // The handle is kept for comparison alone; by the time a test looks at it the strip
            // has been destroyed.
            s_closed.push_back((HWND)wParam);
            return 0;
        }
        return DefWindowProc(hwnd, uMsg, wParam, lParam);
    }
};

// A spacer shares the button's record: its kind sits where a button has its command, dx where it
// has its state, and dy where it has its group.
#define SPACER(kind, dx, dy)                                                                       \
    { nullptr, nullptr, nullptr, BTN_SPACER, kind, dx, dy, nullptr, nullptr }
// The second field, the down picture, is left null, so these buttons have one picture for both
// states. The eighth is the window, which the toolbar fills in.
#define BUTTON(style, command, state, group, tip)                                                  \
    { "TRED", nullptr, "TMASK", style, command, state, group, nullptr, tip }

// The program's table shape, with 32 x 32 pictures: the places every user has seen.
TEST_F(ToolbarTest, TheProgramsTableLaysTheButtonsOutInItsFourGroups) {
    // Four spacers and ten buttons fill all 14 entries; the loop over the table below reads every
    // one, so none may be left unset.
    ToolBarEntry table[14];
    int n = 0;
    auto button = [&](short nCommand) {
        // The blank picture serves as its own mask, since this test looks at places and sizes and
        // not at what the buttons show.
        table[n++] = {"T32", nullptr, "T32", BTN_PUSH, nCommand, BTN_UP, 0, nullptr, "tip"};
    };
    table[n++] = SPACER(SPACER_MOVE, 15, 4);
    for (short c : {301, 302, 306, 307})
        button(c);
    table[n++] = SPACER(SPACER_MOVE, 15, 0);
    for (short c : {308, 304, 305})
        button(c);
    table[n++] = SPACER(SPACER_MOVE, 15, 0);
    button(303);
    table[n++] = SPACER(SPACER_MOVE, 15, 0);
    button(309);
    button(310);
    makeToolbar(table, n, 41);
    std::vector<int> xs;
    for (const ToolBarEntry &entry : table) {
        if (entry.style == BTN_SPACER) {
            EXPECT_EQ(entry.window, nullptr);
            continue;
        }
        ASSERT_TRUE(IsWindow(entry.window));
        RECT rc = rectOf(entry.window);
        POINT pt{rc.left, rc.top};
        // GetWindowRect answers in screen coordinates; the layout is checked in those of the
        // strip.
        ScreenToClient(hwndToolbar, &pt);
        xs.push_back(pt.x);
        // The first spacer's 4 moves the row down once; the later spacers add 0, so all four
        // groups keep that height.
        EXPECT_EQ(pt.y, 4);
        EXPECT_EQ(rc.right - rc.left, 32);
        EXPECT_EQ(rc.bottom - rc.top, 32);
        EXPECT_EQ(GetParent(entry.window), hwndToolbar);
    }
    // Buttons follow each other at 32 pixels and a spacer adds 15. The first group starts at 15
    // and ends at 111 + 32 = 143, so the second starts at 158; it ends at 254, giving 269, and
    // that lone button ends at 301, giving 316.
    EXPECT_EQ(xs, (std::vector<int>{15, 47, 79, 111, 158, 190, 222, 269, 316, 348}));
    EXPECT_EQ((intptr_t)GetProp(hwndToolbar, TBAR_PROP_TALL), 41);
    // The last button starts at 348 and ends at 380; the strip's width adds a border on either
    // side.
    EXPECT_EQ((intptr_t)GetProp(hwndToolbar, TBAR_PROP_WIDE),
              380 + 2 * GetSystemMetrics(SM_CXBORDER));
    // The separator under the strip.
    EXPECT_EQ(TestWindowPixel(hwndToolbar, 5, 40), RGB(0, 0, 0));
    // The column at 5 is left of the first button at 15, so it samples the strip itself.
    EXPECT_EQ(TestWindowPixel(hwndToolbar, 5, 39), MENU_COLOR);
}

TEST_F(ToolbarTest, WithoutAPresetTheStripIsAsTallAsItsRowsAndTheMenuBar) {
    ToolBarEntry table[] = {BUTTON(BTN_PUSH, 1, BTN_UP, 0, nullptr), SPACER(SPACER_NEWROW, 0, 0),
                            BUTTON(BTN_PUSH, 2, BTN_UP, 0, nullptr)};
    makeToolbar(table, 3);
    RECT rc = rectOf(table[2].window);
    POINT pt{rc.left, rc.top};
    ScreenToClient(hwndToolbar, &pt);
    EXPECT_EQ(pt.x, 0);
    // The new row goes back to the left edge and starts below the first row, whose pictures are 8
    // pixels high.
    EXPECT_EQ(pt.y, 8);
    // The 16 is the two rows of 8 pixels. No height was passed to makeToolbar, so the property
    // read here was set by the toolbar and not by the fixture.
    EXPECT_EQ((intptr_t)GetProp(hwndToolbar, TBAR_PROP_TALL),
              16 + GetSystemMetrics(SM_CYMENU) + 3 * GetSystemMetrics(SM_CYBORDER));
}

// Up: the picture one pixel up and left, white above and left, dark gray below and right.
// Down: one pixel down and right, the frame's colours swapped. The mask's white shows the
// menu colour, not the picture's own gray ground.
TEST_F(ToolbarTest, AButtonDrawsItsPictureThroughItsMaskInsideARaisedOrPressedFrame) {
    ToolBarEntry table[] = {{"TRED", "TBLUE", "TMASK", BTN_TOGGLE, 5, BTN_UP, 0, nullptr, nullptr}};
    makeToolbar(table, 1);
    HWND hwnd = table[0].window;
    EXPECT_EQ(TestWindowPixel(hwnd, 0, 0), RGB(255, 255, 255));
    // The lower left corner belongs to the white left edge, not to the dark bottom one.
    EXPECT_EQ(TestWindowPixel(hwnd, 0, 7), RGB(255, 255, 255));
    EXPECT_EQ(TestWindowPixel(hwnd, 7, 7), RGB(128, 128, 128));
    EXPECT_EQ(TestWindowPixel(hwnd, 7, 1), RGB(128, 128, 128));
    // With the shift, (5, 3) shows the picture's (6, 4), on the right side of the ring. Unshifted
    // it would be inside the ring and show the ground.
    EXPECT_EQ(TestWindowPixel(hwnd, 5, 3), RGB(255, 0, 0)); // the ring, one pixel up and left
    EXPECT_EQ(TestWindowPixel(hwnd, 3, 3), MENU_COLOR);     // inside the ring
    EXPECT_EQ(TestWindowPixel(hwnd, 6, 6), MENU_COLOR);     // where the ring was unshifted

    // The state is set by message, so the down look is checked without a press. The new look
    // reaches the pixels once the pending paint is dispatched.
    SendMessage(hwndToolbar, TBAR_SETSTATE, 5, BTN_DOWN);
    TestDispatchPending();
    EXPECT_EQ(TestWindowPixel(hwnd, 0, 0), RGB(128, 128, 128));
    EXPECT_EQ(TestWindowPixel(hwnd, 7, 7), RGB(255, 255, 255));
    // Shifted the other way, (2, 4) shows the picture's (1, 3), on the left side of the blue ring.
    EXPECT_EQ(TestWindowPixel(hwnd, 2, 4), RGB(0, 0, 255)); // the down picture, shifted
    // The ring's corner would be here if the picture were not shifted; shifted, this is the
    // picture's (0, 0), where the mask is white.
    EXPECT_EQ(TestWindowPixel(hwnd, 1, 1), MENU_COLOR);
}

TEST_F(ToolbarTest, APaintReleasesEverythingItMade) {
    ToolBarEntry table[] = {BUTTON(BTN_PUSH, 1, BTN_UP, 0, nullptr)};
    makeToolbar(table, 1);
    // Counted after makeToolbar has already painted once, so objects kept from the first painting
    // are in the baseline and a difference comes from the second painting.
    int nBefore = TestGdiObjectCount();
    InvalidateRect(table[0].window, nullptr, TRUE);
    TestDispatchPending();
    EXPECT_EQ(TestGdiObjectCount(), nBefore);
}

// One click: the button's style and state before it, where it is released, and what is expected of
// it.
struct ClickCase {
    const char *szName;
    short style;
    short stateBefore;
    bool bReleaseInside;
    int nCommandsSent;
    short stateAfter;
};

// The second base supplies GetParam for TEST_P, while ToolbarTest itself stays free of parameters
// for the TEST_F tests.
class ToolbarClickTest : public ToolbarTest, public ::testing::WithParamInterface<ClickCase> {};

// Press, slide off (the button pops up), slide back (down again), then release.
TEST_P(ToolbarClickTest, AClickCompletesOnlyWhenReleasedOverTheButton) {
    const ClickCase &c = GetParam();
    ToolBarEntry table[] = {
        {"TRED", nullptr, "TMASK", c.style, 42, c.stateBefore, 0, nullptr, nullptr},
        BUTTON(BTN_PUSH, 43, BTN_UP, 0, nullptr)};
    makeToolbar(table, 2);
    HWND hwnd = table[0].window;
    std::vector<short> statesSeen;
    auto look = [&] { statesSeen.push_back(table[0].state); };
    // The two buttons cover 0 to 7 and 8 to 15, so x = 30 is off both of them. The first look runs
    // once the press has been taken and its loop waits for input.
    std::vector<std::function<void()>> steps = {
        look, mouse(hwnd, WM_MOUSEMOVE, 30, 4), look, mouse(hwnd, WM_MOUSEMOVE, 4, 4), look,
    };
    if (c.bReleaseInside)
        steps.push_back(mouse(hwnd, WM_LBUTTONUP, 4, 4));
    else {
        // The pointer goes on to the neighbour, which must neither complete the click nor start
        // one of its own.
        steps.push_back(mouse(table[1].window, WM_MOUSEMOVE, 4, 4));
        steps.push_back(mouse(table[1].window, WM_LBUTTONUP, 4, 4));
    }
    play(steps);
    TestMouse(hwnd, WM_LBUTTONDOWN, 4, 4);
    TestDispatchPending();
    EXPECT_EQ(TestStallCount(), 0);
    if (c.style & BTN_RADIO && c.stateBefore == BTN_DOWN) {
        // The looks are played when the press waits for input, so an empty list shows that no
        // tracking loop ran.
        EXPECT_TRUE(statesSeen.empty()); // a down radio button is not tracked at all
    } else {
        ASSERT_EQ(statesSeen.size(), 3u);
        EXPECT_EQ(statesSeen[0], BTN_DOWN);
        // Off the button it shows its state from before the press. For a toggle that was down this
        // is BTN_DOWN too, so all three looks see the same state, and it goes up at the release.
        EXPECT_EQ(statesSeen[1], c.stateBefore);
        EXPECT_EQ(statesSeen[2], BTN_DOWN);
    }
    ASSERT_EQ((int)s_commands.size(), c.nCommandsSent);
    if (c.nCommandsSent) {
        EXPECT_EQ(s_commands[0].wParam, 42u);
        // LPARAM may be 64 bits wide; the cast compares the low 32 bits, all of them set.
        EXPECT_EQ((DWORD)s_commands[0].lParam, 0xFFFFFFFFu);
    }
    EXPECT_EQ(table[0].state, c.stateAfter);
    EXPECT_EQ(table[1].state, BTN_UP);
    EXPECT_EQ(GetCapture(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolbarClickTest,
    ::testing::Values(ClickCase{"PushReleasedInside", BTN_PUSH, BTN_UP, true, 1, BTN_UP},
                      ClickCase{"PushReleasedOverAnother", BTN_PUSH, BTN_UP, false, 0, BTN_UP},
                      ClickCase{"ToggleUpGoesDown", BTN_TOGGLE, BTN_UP, true, 1, BTN_DOWN},
                      ClickCase{"ToggleDownGoesUp", BTN_TOGGLE, BTN_DOWN, true, 1, BTN_UP},
                      ClickCase{"ToggleReleasedOutside", BTN_TOGGLE, BTN_DOWN, false, 0, BTN_DOWN},
                      ClickCase{"RadioUpStaysDown", BTN_RADIO, BTN_UP, true, 1, BTN_DOWN},
                      ClickCase{"RadioDownCannotBeClicked", BTN_RADIO, BTN_DOWN, true, 0, BTN_DOWN},
                      ClickCase{"FlatPush", BTN_PUSH | BTN_FLAT, BTN_UP, true, 1, BTN_UP}),
    [](const ::testing::TestParamInfo<ClickCase> &info) { return info.param.szName; });

TEST_F(ToolbarTest, ARadioGroupKeepsOneButtonDown) {
    ToolBarEntry table[] = {BUTTON(BTN_RADIO, 1, BTN_DOWN, 7, nullptr),
                            BUTTON(BTN_RADIO, 2, BTN_UP, 7, nullptr),
                            BUTTON(BTN_RADIO, 3, BTN_DOWN, 8, nullptr)};
    makeToolbar(table, 3);
    play({mouse(table[1].window, WM_LBUTTONUP, 2, 2)});
    TestMouse(table[1].window, WM_LBUTTONDOWN, 2, 2);
    TestDispatchPending();
    // Buttons 1 and 2 share group 7, so the click that puts 2 down raises 1.
    EXPECT_EQ(table[0].state, BTN_UP);
    EXPECT_EQ(table[1].state, BTN_DOWN);
    EXPECT_EQ(table[2].state, BTN_DOWN); // another group
    // Set down by message: the same release.
    EXPECT_EQ(SendMessage(hwndToolbar, TBAR_SETSTATE, 1, BTN_DOWN), 1);
    EXPECT_EQ(table[1].state, BTN_UP);
    // TBAR_PRESS acts on a radio button as a click does, moving the group's down state back to 2,
    // but sends no command.
    EXPECT_EQ(SendMessage(hwndToolbar, TBAR_PRESS, 2, 0), 1);
    EXPECT_EQ(table[0].state, BTN_UP);
    EXPECT_EQ(table[1].state, BTN_DOWN);
    EXPECT_EQ(s_commands.size(), 1u); // only the click sent one
}

TEST_F(ToolbarTest, TheTableMessagesAnswerForTheButtonsOnly) {
    ToolBarEntry table[] = {SPACER(SPACER_MOVE, 15, 4), BUTTON(BTN_PUSH, 301, BTN_UP, 0, nullptr),
                            BUTTON(BTN_TOGGLE, 309, BTN_UP, 0, nullptr)};
    makeToolbar(table, 3);
    EXPECT_EQ(SendMessage(hwndToolbar, TBAR_PRESS, 301, 0), 1);
    // A push button does not stay down after TBAR_PRESS, while the toggle pressed below changes
    // its state and keeps it.
    EXPECT_EQ(table[1].state, BTN_UP);
    EXPECT_EQ(stateOf(hwndToolbar, 309), BTN_UP);
    EXPECT_EQ(SendMessage(hwndToolbar, TBAR_PRESS, 309, 0), 1);
    EXPECT_EQ(stateOf(hwndToolbar, 309), BTN_DOWN);
    EXPECT_TRUE(s_commands.empty());
    // No button has these: nothing changes. A spacer's kind is not a command.
    for (int nId : {0, 1, 999}) {
        // The answer is 0 for a command that no button has, where the messages that change a
        // button answer 1 on success.
        EXPECT_EQ(stateOf(hwndToolbar, nId), 0) << nId;
        EXPECT_EQ(SendMessage(hwndToolbar, TBAR_SETSTATE, nId, BTN_DOWN), 0) << nId;
        EXPECT_EQ(SendMessage(hwndToolbar, TBAR_PRESS, nId, 0), 0) << nId;
    }
    // This is the spacer's dx, held in the field where a button has its state; a TBAR_SETSTATE
    // that matched the spacer by its kind would have overwritten it.
    EXPECT_EQ(table[0].state, 15);
    // The menu is checked as the buttons stand.
    HMENU hMenu = CreatePopupMenu();
    // Both items start out wrong: 301 is checked though its button is up, and 309 is unchecked
    // though its button is down. The message has to clear one and set the other.
    AppendMenu(hMenu, MF_STRING | MF_CHECKED, 301, "a");
    AppendMenu(hMenu, MF_STRING, 309, "b");
    SendMessage(hwndToolbar, TBAR_CHECKMENU, (WPARAM)hMenu, 0);
    EXPECT_EQ(GetMenuState(hMenu, 301, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(GetMenuState(hMenu, 309, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
    // The menu was never attached to a window, so nothing else would destroy it.
    DestroyMenu(hMenu);
}

TEST_F(ToolbarTest, DestructionTellsTheNotifyWindowOnceAndTakesThePropertiesAway) {
    ToolBarEntry table[] = {BUTTON(BTN_PUSH, 1, BTN_UP, 0, nullptr)};
    makeToolbar(table, 1, 41);
    HWND hwnd = hwndToolbar;
    DestroyWindow(hwnd);
    ASSERT_EQ(s_closed.size(), 1u);
    EXPECT_EQ(s_closed[0], hwnd);
    // The entry no longer names the dead button window, and the same table can be laid out again
    // below.
    EXPECT_EQ(table[0].window, nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
    // Destroying the owner takes the strip with it, with the same notice.
    s_closed.clear();
    makeToolbar(table, 1, 41);
    hwnd = hwndToolbar;
    DestroyWindow(hwndNotify);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(table[0].window, nullptr);
}

TEST_F(ToolbarTest, TheStripAndItsButtonsLeaveFocusAndActivationWithTheNotifyWindow) {
    ToolBarEntry table[] = {BUTTON(BTN_PUSH, 1, BTN_UP, 0, nullptr)};
    makeToolbar(table, 1);
    play({mouse(table[0].window, WM_LBUTTONUP, 2, 2)});
    TestMouse(table[0].window, WM_LBUTTONDOWN, 2, 2);
    TestDispatchPending();
    EXPECT_EQ(GetFocus(), hwndNotify);
    EXPECT_EQ(GetActiveWindow(), hwndNotify);
    // Focus given to the strip outright, without a click, has to go back to the notify window as
    // well, and likewise for the tip.
    SetFocus(hwndToolbar);
    EXPECT_EQ(GetFocus(), hwndNotify);
    SetFocus(hwndTip);
    EXPECT_EQ(GetFocus(), hwndNotify);
}

// ---- Tips -----------------------------------------------------------------------------------

TEST_F(ToolbarTest, ARestShowsTheTipAfterASecondAndAHalfAndHidesItAtSixSeconds) {
    // The spacer puts the button well in from the left, so the tip can be centred under it without
    // being held back by the screen's edge.
    ToolBarEntry table[] = {SPACER(SPACER_MOVE, 100, 4),
                            BUTTON(BTN_PUSH, 1, BTN_UP, 0, "Find String")};
    makeToolbar(table, 2, 41);
    HWND hwnd = table[1].window;
    TestMouse(hwnd, WM_MOUSEMOVE, 3, 3);
    TestDispatchPending();
    // The capture lets the button see the pointer leave: moves outside it still arrive here.
    EXPECT_EQ(GetCapture(), hwnd);
    wait(1500);
    EXPECT_FALSE(fnOneLinerShown()); // the tick at 1500 ms is not yet past it
    wait(300);
    ASSERT_TRUE(fnOneLinerShown());
    RECT rcTip = rectOf(hwndTip), rcButton = rectOf(hwnd);
    EXPECT_GT(rcTip.right - rcTip.left, 0);
    EXPECT_GT(rcTip.top, rcButton.bottom);
    // Left plus right is twice the centre, so a difference of 1 allows for half a pixel lost in
    // rounding.
    EXPECT_LE(std::abs((rcTip.left + rcTip.right) - (rcButton.left + rcButton.right)), 1);
    // The tip's ground is the light tint, framed in black.
    int cx = (rcTip.right - rcTip.left), cy = rcTip.bottom - rcTip.top;
    EXPECT_EQ(TestWindowPixel(hwndTip, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(TestWindowPixel(hwndTip, cx - 1, cy - 1), RGB(0, 0, 0));
    EXPECT_EQ(TestWindowPixel(hwndTip, 1, 1), RGB(248, 192, 160));
    // Over its owner the tip goes inside the owner's window, and stays there while hidden: a
    // tip must not flit between a window of its own and its owner's at every rest.
    EXPECT_TRUE(TestEmbedded(hwndTip));

    wait(4200); // 6000 ms from the start of the rest
    EXPECT_TRUE(fnOneLinerShown());
    wait(300);
    EXPECT_FALSE(fnOneLinerShown());
    // Hidden, the tip has no width; its window still exists and stays where it was embedded.
    EXPECT_EQ(rectOf(hwndTip).right - rectOf(hwndTip).left, 0);
    EXPECT_TRUE(TestEmbedded(hwndTip));
    // Still resting: it does not come back.
    TestMouse(hwnd, WM_MOUSEMOVE, 4, 4);
    wait(3000);
    EXPECT_FALSE(fnOneLinerShown());
    // Leave and come back: a new rest.
    TestMouse(hwnd, WM_MOUSEMOVE, 3, 60);
    TestDispatchPending();
    EXPECT_EQ(GetCapture(), nullptr);
    TestMouse(hwnd, WM_MOUSEMOVE, 3, 3);
    wait(1800);
    EXPECT_TRUE(fnOneLinerShown());
}

TEST_F(ToolbarTest, NoTipWhileAnotherWindowHasTheFocus) {
    ToolBarEntry table[] = {BUTTON(BTN_PUSH, 1, BTN_UP, 0, "Report")};
    makeToolbar(table, 1);
    HWND hwndOther = CreateWindow("ToolbarTestNotify", "other", WS_OVERLAPPEDWINDOW, 600, 60, 100,
                                  100, nullptr, nullptr, PlatformInstance(), nullptr);
    ShowWindow(hwndOther, SW_SHOWNORMAL);
    SetFocus(hwndOther);
    TestMouse(table[0].window, WM_MOUSEMOVE, 3, 3);
    // Longer than the 1800 ms after which a tip is up in the other tests, so its absence is not a
    // matter of time.
    wait(2100);
    EXPECT_FALSE(fnOneLinerShown());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ToolbarTest, PressingHidesTheTipBeforeTheClickIsTracked) {
    ToolBarEntry table[] = {BUTTON(BTN_PUSH, 1, BTN_UP, 0, "Report")};
    makeToolbar(table, 1);
    HWND hwnd = table[0].window;
    TestMouse(hwnd, WM_MOUSEMOVE, 3, 3);
    wait(1800);
    ASSERT_TRUE(fnOneLinerShown());
    // Starts as true so that the test fails if the script's first step never ran.
    bool bShownWhileHeld = true;
    play({[&] { bShownWhileHeld = fnOneLinerShown(); }, mouse(hwnd, WM_LBUTTONUP, 3, 3)});
    TestMouse(hwnd, WM_LBUTTONDOWN, 3, 3);
    TestDispatchPending();
    EXPECT_FALSE(bShownWhileHeld);
    EXPECT_EQ(s_commands.size(), 1u);
}

TEST_F(ToolbarTest, AButtonWithoutATipShowsNone) {
    ToolBarEntry table[] = {BUTTON(BTN_PUSH, 1, BTN_UP, 0, nullptr)};
    makeToolbar(table, 1);
    TestMouse(table[0].window, WM_MOUSEMOVE, 3, 3);
    wait(2100);
    EXPECT_FALSE(fnOneLinerShown());
    // A hide with nothing shown is harmless.
    SendMessage(hwndTip, ONELINER_HIDE, 0, 0);
    EXPECT_FALSE(fnOneLinerShown());
}

TEST_F(ToolbarTest, WithoutATimerTheUserIsToldAndNoTipComes) {
    ToolBarEntry table[] = {BUTTON(BTN_PUSH, 1, BTN_UP, 0, "Report")};
    makeToolbar(table, 1);
    {
        // Nothing at all can be had, the tip timer's entry among it.
        FailingMemory fail;
        TestMouse(table[0].window, WM_MOUSEMOVE, 3, 3);
        // The wait is inside the block, so each tick that falls due also meets the failing memory.
        wait(2100);
    }
    EXPECT_FALSE(fnOneLinerShown());
    const auto &log = TestMessageBoxLog();
    // The user is told once for the whole rest, not again at each tick.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].szText, "No more internal timers available!");
    EXPECT_EQ(log[0].szCaption, "Host");
    EXPECT_EQ(log[0].uIcon, (UINT)MB_ICONEXCLAMATION);
    EXPECT_EQ(GetCapture(), table[0].window); // the rest is still watched
}

// A tip that would stick out of the screen keeps inside it sideways.
TEST_F(ToolbarTest, TipsNearTheScreensEdgesStayOnTheScreen) {
    ToolBarEntry table[] = {BUTTON(BTN_PUSH, 1, BTN_UP, 0, "A rather long tip text here")};
    makeToolbar(table, 1);
    int nScreen = GetSystemMetrics(SM_CXSCREEN);
    // At -2 the button's centre is 2 pixels from the left edge, and at nScreen - 9 it is 5 from
    // the right. Half the long tip is wider than either, so centring alone would push it off the
    // screen.
    for (int x : {-2, nScreen - 9}) {
        MoveWindow(hwndToolbar, x, 100, 40, 41, TRUE);
        TestDispatchPending();
        // The tip is asked for directly, so neither the pointer nor the clock is needed.
        SendMessage(hwndTip, ONELINER_SHOW, (WPARAM)table[0].window, 0);
        RECT rc = rectOf(hwndTip);
        if (x < 0)
            EXPECT_EQ(rc.left, 0);
        else
            EXPECT_EQ(rc.right, nScreen);
        SendMessage(hwndTip, ONELINER_HIDE, 0, 0);
    }
}

TEST_F(ToolbarTest, WithoutTheTintTheTipIsInTheNearestColourToCyan) {
    // The depth is lowered before the tip window is made and shown; 4 bits allow 16 colours, too
    // few for the usual tint.
    TestSetDisplayBits(4);
    ToolBarEntry table[] = {BUTTON(BTN_PUSH, 1, BTN_UP, 0, "Report")};
    makeToolbar(table, 1);
    SendMessage(hwndTip, ONELINER_SHOW, (WPARAM)table[0].window, 0);
    TestDispatchPending();
    // The point (2, 2) is inside the black frame, so it samples the tip's ground.
    EXPECT_EQ(TestWindowPixel(hwndTip, 2, 2), RGB(0, 255, 255));
}

// Dialogs from templates: modal ones with their loop, owner and result, scripted as a person
// would work them; the keyboard interface; the control calls; modeless dialogs and
// IsDialogMessage; message boxes.
#include "platform_fixture.h"
#include "support/refusals.h"

#include <cstring>
#include <string>

namespace {

// The radio ids must stay consecutive: SearchProc recognises a radio click by the range 220 to
// 222, and CheckRadioButton clears that same range before it checks one of them.
enum { ID_EDIT = 125, ID_CHECK = 126, ID_RADIO_FIRST = 220, ID_RADIO_LAST = 222, ID_NUMBER = 170 };

// The order of the rows is the tab order. The label has no WS_TABSTOP, so ID_EDIT is the first
// stop and gets the initial focus. BS_RADIOBUTTON buttons do not move their own mark when clicked.
// Tests below count on there being nine rows and on the OK button's rectangle, so a change here
// has to be carried over to them.
const DLGITEMRES s_aItems[] = {
    {"STATIC", "String to find", -1, SS_LEFT, 16, 44, 54, 8},
    {"EDIT", "", ID_EDIT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 30, 56, 68, 12},
    {"BUTTON", "", ID_CHECK, BS_AUTOCHECKBOX | BS_LEFTTEXT | WS_TABSTOP, 90, 90, 8, 8},
    {"BUTTON", "", 220, BS_RADIOBUTTON | WS_GROUP, 18, 64, 8, 8},
    {"BUTTON", "", 221, BS_RADIOBUTTON, 18, 80, 8, 8},
    {"BUTTON", "", 222, BS_RADIOBUTTON, 18, 96, 8, 8},
    {"EDIT", "", ID_NUMBER, WS_BORDER | WS_TABSTOP, 80, 52, 25, 12},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 16, 110, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 72, 110, 40, 14},
};
const DLGITEMRES s_aCancelItems[] = {
    {"STATIC", "Printing", -1, SS_CENTER, 0, 8, 100, 8},
    {"BUTTON", "Cancel", IDCANCEL, BS_DEFPUSHBUTTON | WS_TABSTOP, 30, 24, 40, 14},
};
// SearchBox needs no WS_VISIBLE because running a modal dialog shows it. CancelBox is made with
// CreateDialog, which shows the window when the template has that style. The item count 2 is
// written by hand and must follow s_aCancelItems.
const DLGRES s_aDialogs[] = {
    {"SearchBox", "Search", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 20, 20, 128, 130,
     nullptr, 0, s_aItems, (int)(sizeof s_aItems / sizeof s_aItems[0])},
    {"CancelBox", "Cancel", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 40, 40, 100, 44,
     nullptr, 0, s_aCancelItems, 2},
};

// SetUp calls this before each test, and the static flag lets the templates be registered on the
// first call alone.
void addDialogsOnce() {
    static bool bAdded = false;
    if (!bAdded)
        PlatformAddDialogs(s_aDialogs, 2);
    bAdded = true;
}

// What the dialog procedure saw, for the test to look at afterwards.
struct Seen {
    // Stays 0 if WM_INITDIALOG never came; run() passes 77, so the two cases cannot be confused.
    LPARAM lInit = 0;
    std::string szText;
    UINT uChecked = 0;
    // The clicked ids in the order they came, repeats included.
    std::vector<WORD> commands;
    int nDestroys = 0; // WM_DESTROY
};
// A dialog procedure is given no pointer to the test, so it leaves its findings in this global. It
// has to be replaced by a fresh one before a run whose results are compared.
Seen s_seen;

INT_PTR SearchProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case WM_DESTROY:
        s_seen.nDestroys++;
        return FALSE;
    case WM_INITDIALOG:
        s_seen.lInit = lParam;
        // TRUE leaves the initial focus to the dialog manager, which gives it to the first tab
        // stop.
        return TRUE;
    case WM_COMMAND: {
        WORD wId = LOWORD(wParam);
        // Edits tell of their focus too; the commands are the buttons'.
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        s_seen.commands.push_back(wId);
        // A click on 222 arrives here as a command, and this call then clears 220 and 221 and
        // checks 222. Without it the old mark would stay.
        if (wId >= ID_RADIO_FIRST && wId <= ID_RADIO_LAST) {
            CheckRadioButton(hDlg, ID_RADIO_FIRST, ID_RADIO_LAST, wId);
            return TRUE;
        }
        if (wId == IDOK || wId == IDCANCEL) {
            char sz[128];
            // The controls are read before EndDialog, since their windows are gone once
            // DialogBoxParam has returned to the test.
            GetDlgItemText(hDlg, ID_EDIT, sz, sizeof sz);
            s_seen.szText = sz;
            s_seen.uChecked = IsDlgButtonChecked(hDlg, ID_CHECK);
            // OK gives 1 and Cancel 0, which leaves -1 free to mean that the dialog was not run to
            // an end.
            EndDialog(hDlg, wId == IDOK ? 1 : 0);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

} // namespace

class DialogTest : public PlatformTest {
  protected:
    HWND hwndOwner = nullptr;
    void SetUp() override {
        PlatformTest::SetUp();
        addDialogsOnce();
        s_seen = Seen();
        // The owner is shown and its messages are worked off before any dialog opens, so that a
        // test can see it disabled, enabled and made active again by the dialog alone.
        hwndOwner = make(OVERLAPPED_STYLE, nullptr, 100, 100, 400, 300);
        ShowWindow(hwndOwner, SW_SHOWNORMAL);
        TestDispatchPending();
    }
    // Blocks until the dialog has ended, so a script has to be registered before this is called.
    // The 77 reaches the procedure as the lParam of WM_INITDIALOG.
    int run() { return DialogBoxParam(nullptr, "SearchBox", hwndOwner, SearchProc, 77); }
};

TEST_F(DialogTest, AScriptedDialogTakesTheUsersInputAndEndsWithItsResult) {
    HWND hSeen = nullptr;
    // The script is named in small letters while the template is "SearchBox": the names match
    // whatever their case. The body runs inside run(), while the dialog's loop is going, so the
    // state that exists just then, such as the disabled owner, has to be checked here.
    TestScriptDialog("searchbox", [&](HWND hDlg) {
        hSeen = hDlg;
        EXPECT_FALSE(IsWindowEnabled(hwndOwner));
        EXPECT_TRUE(IsWindowVisible(hDlg));
        EXPECT_EQ(GetActiveWindow(), hDlg);
        EXPECT_TRUE(TestTypeText(hDlg, ID_EDIT, "abc"));
        EXPECT_TRUE(TestPressButton(hDlg, ID_CHECK));
        EXPECT_TRUE(TestPressButton(hDlg, IDOK));
    });
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(s_seen.lInit, 77);
    EXPECT_TRUE(IsWindowEnabled(hwndOwner));
    EXPECT_EQ(GetActiveWindow(), hwndOwner);
    EXPECT_EQ(s_seen.szText, "abc");
    EXPECT_EQ(s_seen.uChecked, (UINT)BST_CHECKED);
    // The handle kept from the script must be dead by now: DialogBoxParam destroys the window
    // before it returns.
    EXPECT_FALSE(IsWindow(hSeen));
    // An ASSERT, because the next lines index the log.
    ASSERT_EQ(TestDialogLog().size(), 1u);
    EXPECT_EQ(TestDialogLog()[0].szTemplate, "SearchBox");
    EXPECT_EQ(TestDialogLog()[0].nResult, 1);
}

TEST_F(DialogTest, InitDialogGivesTheFocusToTheFirstTabStop) {
    HWND hwndFocus = nullptr;
    TestScriptDialog("", [&](HWND hDlg) {
        hwndFocus = GetFocus();
        EXPECT_EQ(hwndFocus, GetDlgItem(hDlg, ID_EDIT));
        TestPressButton(hDlg, IDCANCEL);
    });
    EXPECT_EQ(run(), 0);
    // If the script had not run, or both calls in it had given null, the comparison above would
    // prove nothing; this rules that out.
    EXPECT_NE(hwndFocus, nullptr);
}

struct KeyCase {
    const char *szName;
    UINT uKey;
    // The id is looked up inside the running dialog, since the controls do not exist before.
    int nFocusId; // 0: the first tab stop keeps the focus
    int nResult;
};

class DialogKeyTest : public DialogTest, public ::testing::WithParamInterface<KeyCase> {};

// The result tells which button was pressed, 1 for OK and 0 for Cancel. In the third case OK is
// still the template's default button, but the focus is on Cancel, so Enter must give 0.
TEST_P(DialogKeyTest, EnterAndEscapeAreTheDialogsCommands) {
    const KeyCase &c = GetParam();
    TestScriptDialog("SearchBox", [&](HWND hDlg) {
        if (c.nFocusId)
            SetFocus(GetDlgItem(hDlg, c.nFocusId));
        TestKey(c.uKey, true);
    });
    EXPECT_EQ(run(), c.nResult);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DialogKeyTest,
    ::testing::Values(KeyCase{"EnterIsTheDefaultButton", VK_RETURN, 0, 1},
                      KeyCase{"EscapeIsCancel", VK_ESCAPE, 0, 0},
                      KeyCase{"EnterOnAFocusedPushButtonIsThatButton", VK_RETURN, IDCANCEL, 0}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.szName); });

TEST_F(DialogTest, RadioButtonsThatDoNotCheckThemselvesAreCheckedByTheProcedure) {
    TestScriptDialog("SearchBox", [](HWND hDlg) {
        // This sets the mark without a click, so 220 does not turn up in the recorded commands.
        CheckRadioButton(hDlg, ID_RADIO_FIRST, ID_RADIO_LAST, 220);
        TestPressButton(hDlg, 222);
        // Lets the click's command reach SearchProc, which moves the mark, before the marks are
        // read.
        TestDispatchPending();
        EXPECT_EQ(IsDlgButtonChecked(hDlg, 220), (UINT)BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(hDlg, 222), (UINT)BST_CHECKED);
        // A click is only a command: without the procedure nothing would change.
        TestPressButton(hDlg, 221);
        TestPressButton(hDlg, IDCANCEL);
    });
    run();
    EXPECT_EQ(s_seen.commands, (std::vector<WORD>{222, 221, IDCANCEL}));
}

TEST_F(DialogTest, EditsNumbersAndSelections) {
    TestScriptDialog("SearchBox", [](HWND hDlg) {
        struct Case {
            const char *szText;
            BOOL bSigned;
            UINT uWant;
            BOOL bWant;
        };
        // Blanks before a number are skipped. "-3" read as signed comes back as the UINT with the
        // same bits, while read as unsigned it is no number: the value is 0 and the flag FALSE.
        // The flag is what tells a failure from a real 0.
        const Case cases[] = {{" 12", FALSE, 12, TRUE},
                              {"-3", TRUE, (UINT)-3, TRUE},
                              {"-3", FALSE, 0, FALSE},
                              {"x", TRUE, 0, FALSE},
                              {"", TRUE, 0, FALSE}};
        for (const Case &c : cases) {
            SetDlgItemText(hDlg, ID_NUMBER, c.szText);
            // Neither TRUE nor FALSE, so a call that leaves the flag unwritten fails the check.
            BOOL bOk = 2;
            EXPECT_EQ(GetDlgItemInt(hDlg, ID_NUMBER, &bOk, c.bSigned), c.uWant) << c.szText;
            EXPECT_EQ(bOk, c.bWant) << c.szText;
        }
        SetDlgItemInt(hDlg, ID_NUMBER, 65535, FALSE);
        char sz[16];
        GetDlgItemText(hDlg, ID_NUMBER, sz, sizeof sz);
        EXPECT_STREQ(sz, "65535");
        // From 0 to -1 selects the whole text. EM_GETSEL packs the start into the low word and the
        // end into the high one, so the five digits of 65535 give 0 and 5.
        SendDlgItemMessage(hDlg, ID_NUMBER, EM_SETSEL, 0, -1);
        LRESULT r = SendDlgItemMessage(hDlg, ID_NUMBER, EM_GETSEL, 0, 0);
        EXPECT_EQ(LOWORD(r), 0);
        EXPECT_EQ(HIWORD(r), 5);
        // The limit holds for typing: of the six characters typed next, the first three are kept.
        SendDlgItemMessage(hDlg, ID_EDIT, EM_LIMITTEXT, 3, 0);
        TestTypeText(hDlg, ID_EDIT, "abcdef");
        GetDlgItemText(hDlg, ID_EDIT, sz, sizeof sz);
        EXPECT_STREQ(sz, "abc");
        TestPressButton(hDlg, IDOK);
    });
    EXPECT_EQ(run(), 1);
}

TEST_F(DialogTest, DialogUnitsFollowTheDialogFont) {
    LONG lBase = GetDialogBaseUnits();
    EXPECT_GT(LOWORD(lBase), 0);
    EXPECT_GT(HIWORD(lBase), 0);
    TestScriptDialog("SearchBox", [](HWND hDlg) {
        // The template gives 16, 110 with a size of 40 by 14, and MapDialogRect wants edges, hence
        // 16 + 40 = 56 and 110 + 14 = 124.
        RECT rcWant{16, 110, 56, 124}; // the OK button
        MapDialogRect(hDlg, &rcWant);
        RECT rcOk;
        GetWindowRect(GetDlgItem(hDlg, IDOK), &rcOk);
        // GetWindowRect answers in screen coordinates and the mapped rectangle is in the dialog's
        // client coordinates, so the corner is converted before they are compared.
        POINT pt{rcOk.left, rcOk.top};
        ScreenToClient(hDlg, &pt);
        EXPECT_EQ(pt.x, rcWant.left);
        EXPECT_EQ(pt.y, rcWant.top);
        EXPECT_EQ(rcOk.right - rcOk.left, rcWant.right - rcWant.left);
        RECT rcClient;
        GetClientRect(hDlg, &rcClient);
        // The template's size, 128 by 130, is that of the client area; the caption and frame come
        // on top of it.
        RECT rcDialog{0, 0, 128, 130};
        MapDialogRect(hDlg, &rcDialog);
        EXPECT_EQ(rcClient.right, rcDialog.right);
        EXPECT_EQ(rcClient.bottom, rcDialog.bottom);
        TestPressButton(hDlg, IDCANCEL);
    });
    run();
}

TEST_F(DialogTest, TheTemplatesClientAreaStaysWhateverFrameTheDesktopGives) {
    TestScriptDialog("SearchBox", [](HWND hDlg) {
        RECT rcClient;
        GetClientRect(hDlg, &rcClient);
        POINT ptOrigin{0, 0};
        ClientToScreen(hDlg, &ptOrigin);
        // The numbers are the widths of the left, top, right and bottom frame, as the expected
        // rectangle below uses them.
        TestDesktopFrame(hDlg, 3, 24, 3, 3);
        TestDispatchPending();
        RECT rcAfter;
        GetClientRect(hDlg, &rcAfter);
        EXPECT_TRUE(EqualRect(&rcAfter, &rcClient));
        POINT pt{0, 0};
        ClientToScreen(hDlg, &pt);
        EXPECT_EQ(pt.x, ptOrigin.x);
        EXPECT_EQ(pt.y, ptOrigin.y);
        RECT rcOuter;
        GetWindowRect(hDlg, &rcOuter);
        // The frame grows outwards: the client area keeps its place, and the window reaches 3
        // further left, right and down and 24 further up.
        RECT rcWant{pt.x - 3, pt.y - 24, pt.x + rcClient.right + 3, pt.y + rcClient.bottom + 3};
        EXPECT_TRUE(EqualRect(&rcOuter, &rcWant));
        TestPressButton(hDlg, IDCANCEL);
    });
    run();
}

TEST_F(DialogTest, AnEndedDialogLeavesNoQtWindowBehind) {
    int nBefore = TestQtWindowCount();
    // With three rounds, a window left behind by each dialog would show as a difference of three.
    for (int i = 0; i < 3; i++) {
        TestScriptDialog("SearchBox", [](HWND hDlg) { TestPressButton(hDlg, IDCANCEL); });
        run();
        TestDispatchPending();
    }
    EXPECT_EQ(TestQtWindowCount(), nBefore);
}

TEST_F(DialogTest, AMissingTemplateAndAScriptThatDoesNothingGiveMinusOne) {
    EXPECT_EQ(DialogBox(nullptr, "NoSuchBox", hwndOwner, SearchProc), -1);
    // The script neither presses a button nor ends the dialog, so the loop would wait for ever.
    // The layer counts this as a stall and ends the dialog with -1.
    TestScriptDialog("SearchBox", [](HWND) {});
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(TestStallCount(), 1);
    // An owner left disabled could not be used again, so this is checked after each way of
    // failing.
    EXPECT_TRUE(IsWindowEnabled(hwndOwner));
    // The first allocation is refused and the later ones are not.
    FailingMemory fail(0, 1);
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(fail.refused(), 1);
    EXPECT_TRUE(IsWindowEnabled(hwndOwner));
}

// A dialog is its state, its frame and a window for each control, each with memory of its own:
// whichever of them the system cannot give, the dialog either runs whole or is not made, leaving
// no window, Qt's or the layer's, and its procedure never hears of it.
TEST_F(DialogTest, WhicheverAllocationIsRefusedTheDialogRunsWholeOrNotAtAll) {
    int nQtWindows = TestQtWindowCount(), nObjects = TestGdiObjectCount();
    int nShown = 0;
    TestScriptDialog("SearchBox", [&](HWND hDlg) {
        // Counted over all the runs and never set back, so a 1 after a successful run also says
        // that no earlier run got as far as its script.
        nShown++;
        EXPECT_NE(GetDlgItem(hDlg, IDCANCEL), nullptr); // made whole
        TestTypeText(hDlg, ID_EDIT, "found");
        TestPressButton(hDlg, IDOK);
    });
    int nResult = 0;
    // The first function is run again and again, with another allocation refused each time, until
    // a run goes through without a refusal. The second looks at the outcome of each run and is
    // told whether something was refused in it.
    int nRefusedRuns = refuseEachInTurn(
        [&] {
            // Cleared for each run, or the findings of one would pass for those of the next.
            s_seen = Seen();
            nResult = run();
        },
        [&](bool bRefused) {
            TestDispatchPending();
            // A refused run may end either way, but one that got all its memory has no excuse.
            if (!bRefused) {
                EXPECT_EQ(nResult, 1);
            }
            if (nResult == 1) {
                EXPECT_EQ(nShown, 1);
                EXPECT_EQ(s_seen.lInit, 77);
                EXPECT_EQ(s_seen.szText, "found");
            } else {
                EXPECT_EQ(nResult, -1);
                EXPECT_EQ(nShown, 0);
                EXPECT_EQ(s_seen.lInit, 0);
                EXPECT_TRUE(s_seen.commands.empty());
                // No WM_DESTROY either: a half-made dialog is taken down without a word to the
                // procedure.
                EXPECT_EQ(s_seen.nDestroys, 0);
            }
            // "#32770" is the window class of dialogs, so this finds a frame that was left over.
            EXPECT_EQ(FindWindow("#32770", nullptr), nullptr);
            EXPECT_EQ(TestQtWindowCount(), nQtWindows);
            EXPECT_EQ(TestGdiObjectCount(), nObjects);
            EXPECT_TRUE(IsWindowEnabled(hwndOwner));
        });
    // The state, the frame and the nine controls at least.
    EXPECT_GE(nRefusedRuns, 11);
    EXPECT_EQ(nShown, 1);
    const std::vector<TestDialog> &log = TestDialogLog();
    // Refused calls are logged too, and the one extra entry is the last run, which was refused
    // nothing.
    ASSERT_EQ(log.size(), (size_t)nRefusedRuns + 1);
    EXPECT_EQ(log.back().nResult, 1);
}

TEST_F(DialogTest, TheCloseRequestOfADialogIsItsCancel) {
    // The request reaches SearchProc as a click of IDCANCEL, so the procedure needs no case of its
    // own for WM_CLOSE.
    TestScriptDialog("SearchBox", [](HWND hDlg) { TestCloseRequest(hDlg); });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(s_seen.commands, std::vector<WORD>{IDCANCEL});
}

namespace {

bool s_bAborted;
HWND s_hwndCancel;

// A modeless procedure: it ends with DestroyWindow, not EndDialog, and tells the loop outside
// through the two globals. WM_COMMAND is not looked at further, because Cancel is the one button
// in the template.
INT_PTR CancelProc(HWND hDlg, UINT uMsg, WPARAM, LPARAM) {
    switch (uMsg) {
    case WM_INITDIALOG:
        EnableMenuItem(GetSystemMenu(hDlg, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        return TRUE;
    case WM_COMMAND:
        s_bAborted = true;
        // BM_SETSTATE changes the pushed look alone and clicks nothing, so it sends no further
        // command back into this procedure.
        SendDlgItemMessage(hDlg, IDCANCEL, BM_SETSTATE, 1, 0);
        EXPECT_EQ(SendDlgItemMessage(hDlg, IDCANCEL, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
        SendDlgItemMessage(hDlg, IDCANCEL, BM_SETSTATE, 0, 0);
        DestroyWindow(hDlg);
        // The message loop tests this handle before it calls IsDialogMessage, so it must not keep
        // naming a destroyed window.
        s_hwndCancel = nullptr;
        return TRUE;
    }
    return FALSE;
}

} // namespace

TEST_F(DialogTest, AModelessDialogTakesItsMessagesThroughIsDialogMessage) {
    s_bAborted = false;
    s_hwndCancel = CreateDialog(nullptr, "CancelBox", hwndOwner, CancelProc);
    ASSERT_NE(s_hwndCancel, nullptr);
    EXPECT_TRUE(IsWindowVisible(s_hwndCancel));
    EXPECT_TRUE(IsWindowEnabled(hwndOwner)); // modeless: the program disables what it wants
    // Its Close is grayed: the close button does nothing.
    TestCloseRequest(s_hwndCancel);
    // A message for another window, which IsDialogMessage must leave for the loop to dispatch.
    PostMessage(hwndOwner, WM_USER, 0, 0);
    MSG msg;
    int nOwners = 0;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // TRUE means that the message has been dealt with, dispatching included; to dispatch it
        // again would deliver it twice.
        if (IsDialogMessage(s_hwndCancel, &msg))
            continue;
        nOwners += msg.hwnd == hwndOwner;
        DispatchMessage(&msg);
    }
    EXPECT_GE(nOwners, 1);
    EXPECT_FALSE(s_bAborted);
    // The abort procedure's loop: the button reaches the dialog through IsDialogMessage.
    TestPressButton(s_hwndCancel, IDCANCEL);
    // The handle is tested on every turn because CancelProc sets it to null while a message is
    // being handled.
    while (!s_bAborted && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        if (!s_hwndCancel || !IsDialogMessage(s_hwndCancel, &msg))
            DispatchMessage(&msg);
    EXPECT_TRUE(s_bAborted);
    EXPECT_EQ(s_hwndCancel, nullptr);
}

using MessageBoxTest = PlatformTest;

TEST_F(MessageBoxTest, BoxesAreAnsweredByScriptAndLoggedAsStored) {
    HWND hwnd = make();
    // One answer for three boxes: the first takes IDCANCEL, and the others fall back on IDOK for
    // MB_OK and IDYES for MB_YESNO.
    TestScriptMessageBoxes({IDCANCEL});
    EXPECT_EQ(MessageBox(hwnd, "In this case\r\nit must be read", "Tallyquill",
                         MB_OKCANCEL | MB_ICONEXCLAMATION),
              IDCANCEL);
    EXPECT_EQ(MessageBox(hwnd, "Could not find string", "Tallyquill", MB_OK | MB_ICONEXCLAMATION),
              IDOK);
    EXPECT_EQ(MessageBox(nullptr, "Sure?", "Q", MB_YESNO | MB_ICONQUESTION), IDYES);
    const std::vector<TestMessageBox> &log = TestMessageBoxLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].hwndOwner, hwnd);
    EXPECT_EQ(log[0].szText, "In this case\r\nit must be read");
    // The log keeps the icon and the button set apart, though the call passes them in a single
    // flags value.
    EXPECT_EQ(log[0].uIcon, (UINT)MB_ICONEXCLAMATION);
    EXPECT_EQ(log[0].uButtons, (UINT)MB_OKCANCEL);
    EXPECT_EQ(log[0].nAnswer, IDCANCEL);
    EXPECT_EQ(log[2].uButtons, (UINT)MB_YESNO);
    EXPECT_TRUE(IsWindowEnabled(hwnd));
}

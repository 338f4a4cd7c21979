// A dialog worked with the keyboard as a person works it: real Qt key events go to the widget
// that has Qt's focus, and the dialog manager moves the focus, checks the radio buttons, follows
// the mnemonics and answers Enter and Escape. A subclassed edit sees its keys first.
#include "keys_dialog.h"
#include "platform_fixture.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <string>
#include <vector>

namespace {

// A subclassed edit: it sees every key message, swallows the character 'x' and, when told to,
// keeps Tab for itself.
std::vector<std::pair<UINT, WPARAM>> s_subclassSeen;
// The edit's own procedure, kept when the subclass is put in. It has to be set before a message
// reaches subclassProc, which hands on to it whatever it does not swallow.
WNDPROC s_pfnEditProc = nullptr;
bool s_bWantTab = false;

LRESULT subclassProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // Recorded before anything is swallowed, so the 'x' that the edit never gets is still in the
    // list.
    if (uMsg == WM_KEYDOWN || uMsg == WM_CHAR)
        s_subclassSeen.push_back({uMsg, wParam});
    // Returning without calling the old procedure is what swallows the character. The WM_KEYDOWN
    // of the same key is a message of its own and still goes through.
    if (uMsg == WM_CHAR && wParam == 'x')
        return 0;
    // The flag is added to the edit's own answer, so the other things it asks for stay as they
    // were.
    if (uMsg == WM_GETDLGCODE && s_bWantTab)
        return CallWindowProc(s_pfnEditProc, hwnd, uMsg, wParam, lParam) | DLGC_WANTTAB;
    return CallWindowProc(s_pfnEditProc, hwnd, uMsg, wParam, lParam);
}

} // namespace

class DialogManagerTest : public PlatformTest {
  protected:
    // Helpers read this member at each call, so a test may destroy the dialog and put another in
    // its place.
    HWND hDlg = nullptr;
    void SetUp() override {
        PlatformTest::SetUp();
        addKeysDialog();
        s_heard = Heard();
        s_subclassSeen.clear();
        s_bWantTab = false;
        hDlg = CreateDialog(nullptr, "KeysBox", nullptr, keysProc);
        ASSERT_NE(hDlg, nullptr);
        pump();
        // Qt's focus can arrive later than the layer's, and a key sent before then would have no
        // widget to go to.
        ASSERT_TRUE(QTest::qWaitFor([] { return TestQtFocus() != nullptr; }));
    }

    void pump() { pumpDialog(hDlg); }

    // A key pressed and released where Qt's focus is, then the messages it made.
    void key(Qt::Key nKey, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Asked anew for each key, because the key before may have moved the focus.
        QWidget *pFocus = QApplication::focusWidget();
        // An ASSERT in a helper leaves the helper, not the test; the test goes on and fails at its
        // next check.
        ASSERT_NE(pFocus, nullptr);
        QTest::keyClick(pFocus, nKey, mods);
        pump();
    }

    void type(const char *szText) {
        QWidget *pFocus = QApplication::focusWidget();
        ASSERT_NE(pFocus, nullptr);
        // The whole string goes to the widget that had the focus at the start, and the messages
        // are pumped once at the end.
        QTest::keyClicks(pFocus, QString::fromLatin1(szText));
        pump();
    }

    int focusId() {
        // The layer's focus and Qt's agree, or real keys would go elsewhere.
        EXPECT_EQ(TestQtFocus(), GetFocus());
        return GetDlgCtrlID(GetFocus());
    }

    // Reads at most 63 characters, which is plenty for the short texts typed here.
    std::string text(int nId) {
        char sz[64];
        GetDlgItemText(hDlg, nId, sz, sizeof sz);
        return sz;
    }

    UINT checked(int nId) { return IsDlgButtonChecked(hDlg, nId); }
};

TEST_F(DialogManagerTest, TabAndShiftTabGoRoundTheTabStopsIntoEachGroupOnItsCheckedButton) {
    ASSERT_EQ(focusId(), ID_NAME);
    // Tab enters a group at its checked button, so with the mark on ID_BOTTOM the way round must
    // skip ID_TOP and ID_MIDDLE.
    CheckRadioButton(hDlg, ID_TOP, ID_BOTTOM, ID_BOTTOM);
    const int anForward[] = {ID_COUNT, ID_WRAP, ID_LEFT, ID_BOTTOM, IDOK, IDCANCEL, ID_NAME};
    for (int nId : anForward) {
        key(Qt::Key_Tab);
        EXPECT_EQ(focusId(), nId);
    }
    // The same stops in reverse. From ID_NAME, the first one, Shift+Tab wraps round to IDCANCEL,
    // the last.
    const int anBack[] = {IDCANCEL, IDOK, ID_BOTTOM, ID_LEFT, ID_WRAP, ID_COUNT, ID_NAME};
    for (int nId : anBack) {
        // Qt reports Tab with Shift held as a key of its own, Key_Backtab.
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focusId(), nId);
    }
    EXPECT_TRUE(s_heard.clicks.empty()) << "Tab clicks nothing";
}

// Wherever the focus came from, the control that has it shows the style's focus mark: its
// picture differs from the one it shows without the focus.
TEST_F(DialogManagerTest, TheControlWithTheFocusShowsItsMark) {
    const int anIds[] = {ID_WRAP, ID_LEFT, IDCANCEL};
    for (int nId : anIds) {
        SCOPED_TRACE(nId);
        // Every round starts from the same edit, so the control under test really gains the focus
        // and does not merely keep it.
        SendMessage(hDlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(hDlg, ID_NAME), TRUE);
        pump();
        SendMessage(hDlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(hDlg, nId), TRUE);
        pump();
        ASSERT_EQ(focusId(), nId);
        // The pointer is kept because the focus is elsewhere when the second picture is taken.
        QWidget *pControl = QApplication::focusWidget();
        ASSERT_NE(pControl, nullptr);
        QImage imgFocused = pControl->grab().toImage();
        SendMessage(hDlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(hDlg, ID_NAME), TRUE);
        pump();
        ASSERT_EQ(focusId(), ID_NAME);
        EXPECT_NE(imgFocused, pControl->grab().toImage()) << "no focus mark";
    }
}

TEST_F(DialogManagerTest, ArrowsStayInTheGroupAndMoveTheCheck) {
    struct Case {
        const char *szName;
        int nFrom;
        Qt::Key nKey;
        int nTo; // focused and checked afterwards
        int nUnchecked;
    };
    const Case aCases[] = {
        {"down on the first automatic button", ID_LEFT, Qt::Key_Down, ID_RIGHT, ID_LEFT},
        {"right wraps round the group", ID_RIGHT, Qt::Key_Right, ID_LEFT, ID_RIGHT},
        {"up wraps back", ID_LEFT, Qt::Key_Up, ID_RIGHT, ID_LEFT},
        {"down on a button the procedure checks", ID_TOP, Qt::Key_Down, ID_MIDDLE, ID_TOP},
        {"up from the first to the last", ID_TOP, Qt::Key_Up, ID_BOTTOM, ID_TOP},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.szName);
        // The group is chosen by number, which rests on the ids of the left and right buttons
        // being below those of the top, middle and bottom ones.
        if (c.nFrom <= ID_RIGHT)
            CheckRadioButton(hDlg, ID_LEFT, ID_RIGHT, c.nFrom);
        else
            CheckRadioButton(hDlg, ID_TOP, ID_BOTTOM, c.nFrom);
        // With TRUE as the last argument, the first one is the handle of the control that is to
        // get the focus.
        SendMessage(hDlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(hDlg, c.nFrom), TRUE);
        pump();
        ASSERT_EQ(focusId(), c.nFrom);
        key(c.nKey);
        EXPECT_EQ(focusId(), c.nTo);
        // In the second group the buttons do not check themselves, so the new mark also shows that
        // the arrow's click was told to the procedure. Going up from ID_TOP, for example, must end
        // with ID_BOTTOM checked and ID_TOP cleared.
        EXPECT_EQ(checked(c.nTo), (UINT)BST_CHECKED);
        EXPECT_EQ(checked(c.nUnchecked), (UINT)BST_UNCHECKED);
    }
}

TEST_F(DialogManagerTest, MnemonicsTakeTheFocusToTheLabelledControlOrClickTheButton) {
    struct Case {
        const char *szName;
        int nFrom;
        Qt::Key nKey;
        Qt::KeyboardModifiers mods;
        int nFocus;
    };
    // A label cannot take the focus, so its letter leads to the control that follows it. A
    // button's letter moves the focus and clicks as well. Alt is needed while an edit has the
    // focus, because the edit takes plain letters as text; from the check box the letter alone is
    // enough.
    const Case aCases[] = {
        {"Alt and a label's letter: the edit after it", ID_NAME, Qt::Key_C, Qt::AltModifier,
         ID_COUNT},
        {"back to the first label's edit", ID_COUNT, Qt::Key_N, Qt::AltModifier, ID_NAME},
        {"a check box's letter checks it", ID_NAME, Qt::Key_W, Qt::AltModifier, ID_WRAP},
        {"a radio button's letter alone where the focus takes no characters", ID_WRAP, Qt::Key_R,
         Qt::NoModifier, ID_RIGHT},
        {"a radio button the procedure checks", ID_NAME, Qt::Key_M, Qt::AltModifier, ID_MIDDLE},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.szName);
        SendMessage(hDlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(hDlg, c.nFrom), TRUE);
        pump();
        key(c.nKey, c.mods);
        EXPECT_EQ(focusId(), c.nFocus);
        // The two edits have no check mark to ask for.
        if (c.nFocus != ID_NAME && c.nFocus != ID_COUNT) {
            EXPECT_EQ(checked(c.nFocus), (UINT)BST_CHECKED);
        }
    }
    // Checking ID_RIGHT and ID_MIDDLE by their letters must have taken the mark from the button
    // that had it in each group.
    EXPECT_EQ(checked(ID_LEFT), (UINT)BST_UNCHECKED);
    EXPECT_EQ(checked(ID_TOP), (UINT)BST_UNCHECKED);
    // In an edit a letter is typed, not taken as a mnemonic.
    SendMessage(hDlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(hDlg, ID_NAME), TRUE);
    pump();
    // Both are typed into the edit as text, although w is the check box's letter.
    type("wt");
    EXPECT_EQ(focusId(), ID_NAME);
    EXPECT_EQ(text(ID_NAME), "wt");
}

TEST_F(DialogManagerTest, EnterIsTheDefaultOrFocusedButtonAndEscapeIsCancel) {
    struct Case {
        const char *szName;
        int nFocus;
        Qt::Key nKey;
        WORD wCommand;
    };
    // A check box is no push button, so Enter on it still goes to the default button, OK. On
    // Cancel, Enter means Cancel itself. Space is the focused button's own key and does not
    // involve the default button.
    const Case aCases[] = {
        {"Enter in an edit", ID_NAME, Qt::Key_Return, IDOK},
        {"Enter on a check box", ID_WRAP, Qt::Key_Return, IDOK},
        {"Enter on Cancel", IDCANCEL, Qt::Key_Return, IDCANCEL},
        {"Escape in an edit", ID_COUNT, Qt::Key_Escape, IDCANCEL},
        {"space on Cancel", IDCANCEL, Qt::Key_Space, IDCANCEL},
    };
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.szName);
        // Without this, the clicks of the case before would be compared too.
        s_heard.clicks.clear();
        SendMessage(hDlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(hDlg, c.nFocus), TRUE);
        pump();
        key(c.nKey);
        // The list must hold this one click, so a key that fired on press and again on release
        // would fail.
        EXPECT_EQ(s_heard.clicks, std::vector<WORD>{c.wCommand});
        EXPECT_EQ(text(ID_NAME), "") << "the key types nothing";
    }
}

TEST_F(DialogManagerTest, EditsTypeTheirKeysAndTellTheDialogOfTheirFocus) {
    // The character codes of the full stop and the hyphen are also the virtual key codes of Delete
    // and Insert. Code that mixed up characters and keys would edit here and not type.
    type("a.b-1");
    EXPECT_EQ(text(ID_NAME), "a.b-1");
    // Backspace turns "a.b-1" into "a.b-", Home goes to the front, and Delete takes the "a" away,
    // which leaves ".b-".
    key(Qt::Key_Backspace);
    key(Qt::Key_Home);
    key(Qt::Key_Delete);
    EXPECT_EQ(text(ID_NAME), ".b-");
    s_heard.edit.clear();
    key(Qt::Key_Tab);
    // The edit that loses the focus reports before the one that gains it.
    EXPECT_EQ(s_heard.edit, (std::vector<std::pair<WORD, WORD>>{{ID_NAME, EN_KILLFOCUS},
                                                                {ID_COUNT, EN_SETFOCUS}}));
    // Tabbing into an edit selects its text, so that typing replaces it.
    SetDlgItemText(hDlg, ID_NAME, "old");
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    // If the text were not selected, "old" would still be there beside the new characters.
    type("new");
    EXPECT_EQ(text(ID_NAME), "new");
}

TEST_F(DialogManagerTest, ASubclassedEditSeesItsKeysFirst) {
    HWND hwndCount = GetDlgItem(hDlg, ID_COUNT);
    // SetWindowLongPtr gives back the procedure it replaces, and subclassProc calls that one for
    // everything it lets through.
    s_pfnEditProc = (WNDPROC)SetWindowLongPtr(hwndCount, GWL_WNDPROC, (LONG_PTR)subclassProc);
    SendMessage(hDlg, WM_NEXTDLGCTL, (WPARAM)hwndCount, TRUE);
    pump();
    type("1x2");
    EXPECT_EQ(text(ID_COUNT), "12") << "the swallowed character is not typed";
    // WM_KEYDOWN carries the virtual key, which for a letter is its capital, and WM_CHAR carries
    // the character typed. Hence 'X' first and then 'x'.
    EXPECT_EQ(s_subclassSeen, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, '1'},
                                                                    {WM_CHAR, '1'},
                                                                    {WM_KEYDOWN, 'X'},
                                                                    {WM_CHAR, 'x'},
                                                                    {WM_KEYDOWN, '2'},
                                                                    {WM_CHAR, '2'}}));
    // A control that asks for Tab with WM_GETDLGCODE gets it, and the focus stays.
    s_bWantTab = true;
    s_subclassSeen.clear();
    key(Qt::Key_Tab);
    EXPECT_EQ(focusId(), ID_COUNT);
    ASSERT_FALSE(s_subclassSeen.empty());
    // The first message is enough: it shows that the key came to the control and was not used up
    // by the dialog manager.
    EXPECT_EQ(s_subclassSeen.front(), (std::pair<UINT, WPARAM>{WM_KEYDOWN, VK_TAB}));
}

TEST_F(DialogManagerTest, NextDialogControlMovesTheFocusAsTheDialogManagerDoes) {
    SetDlgItemText(hDlg, ID_COUNT, "42");
    // The message has two forms. With TRUE the first parameter is a control's handle; with FALSE
    // it is a direction, 0 for the next tab stop and anything else for the one before.
    PostMessage(hDlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(hDlg, ID_COUNT), TRUE);
    pump();
    EXPECT_EQ(focusId(), ID_COUNT);
    // Moving this way selects an edit's text just as Tab does: the two characters of "42" give a
    // start of 0 and an end of 2.
    EXPECT_EQ(SendDlgItemMessage(hDlg, ID_COUNT, EM_GETSEL, 0, 0), MAKELONG(0, 2));
    PostMessage(hDlg, WM_NEXTDLGCTL, 0, FALSE);
    pump();
    EXPECT_EQ(focusId(), ID_WRAP);
    PostMessage(hDlg, WM_NEXTDLGCTL, 1, FALSE);
    pump();
    EXPECT_EQ(focusId(), ID_COUNT);
}

TEST_F(DialogManagerTest, TheFocusedControlComesBackWhenTheDialogIsActiveAgain) {
    // The focus is moved off the first tab stop, so that coming back to ID_COUNT cannot be
    // mistaken for a fresh start at the first one.
    key(Qt::Key_Tab);
    ASSERT_EQ(focusId(), ID_COUNT);
    HWND hwndOther = make();
    ShowWindow(hwndOther, SW_SHOWNORMAL);
    SetActiveWindow(hwndOther);
    pump();
    EXPECT_NE(GetFocus(), GetDlgItem(hDlg, ID_COUNT));
    SetActiveWindow(hDlg);
    pump();
    EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, ID_COUNT));
    // Disabled and enabled again, as a message box does to its owner.
    EnableWindow(hDlg, FALSE);
    // A disabled window cannot keep the focus, so the dialog must remember the control by itself.
    EXPECT_EQ(GetFocus(), nullptr);
    EnableWindow(hDlg, TRUE);
    // Another window is made active first, so that activating the dialog is a real change and
    // brings the remembered control back.
    SetActiveWindow(hwndOther);
    SetActiveWindow(hDlg);
    EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, ID_COUNT));
    // The layer's focus is right at once, but the key below goes to Qt's focus, which has to catch
    // up.
    ASSERT_TRUE(QTest::qWaitFor([] { return TestQtFocus() == GetFocus(); }));
    type("7");
    EXPECT_EQ(text(ID_COUNT), "7");
}

// ---- Qt's own modal dialogs -----------------------------------------------------------------
// A real message box on the program's own desktop (offscreen here): the layer's loop runs on
// while it is up, its owner is disabled, and the dialog's edit has the focus back afterwards.

namespace {

// The test is stuck inside MessageBox while the box is up, so the timer procedure does the looking
// and leaves its findings here.
struct BoxWatch {
    HWND hDlg = nullptr;
    int nTicks = 0;
    bool bOwnerDisabled = false;
    bool bAnswered = false;
};
BoxWatch s_watch;

// Answers the box from inside its own loop. It waits for the box to be up and for a third tick,
// which shows that timers go on running, and then presses Enter once.
void boxTimerProc(HWND, UINT, UINT, DWORD) {
    s_watch.nTicks++;
    QWidget *pBox = QApplication::activeModalWidget();
    if (!pBox || s_watch.bAnswered || s_watch.nTicks < 3)
        return;
    // This has to be read before the key is sent, because the answer closes the box and enables
    // the owner again.
    s_watch.bOwnerDisabled = !IsWindowEnabled(s_watch.hDlg);
    // Set before the key goes out, so a tick that comes while the key is being handled does not
    // send a second one.
    s_watch.bAnswered = true;
    QTest::keyClick(pBox, Qt::Key_Return);
}

} // namespace

// A plain TEST without the fixture, so it adds the dialogs, waits for the focus and cleans up by
// itself.
TEST(QtModalTest, AMessageBoxKeepsTheLoopRunningAndGivesTheDialogItsFocusBack) {
    TestUseRealDesktop();
    addKeysDialog();
    s_watch = BoxWatch();
    HWND hDlg = CreateDialog(nullptr, "KeysBox", nullptr, keysProc);
    ASSERT_NE(hDlg, nullptr);
    s_watch.hDlg = hDlg;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        pumpDialog(hDlg);
        return TestQtFocus() != nullptr && TestQtFocus() == GetFocus();
    }));
    // Moves the focus to the second stop, so that getting it back there afterwards means it was
    // remembered.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    pumpDialog(hDlg);
    HWND hwndCount = GetDlgItem(hDlg, ID_COUNT);
    ASSERT_EQ(GetFocus(), hwndCount);

    // A timer of no window: its procedure is all it has.
    UINT uTimer = SetTimer(nullptr, 0, 20, boxTimerProc);
    // Does not return until boxTimerProc has pressed Enter, which takes the default button, OK.
    EXPECT_EQ(MessageBox(hDlg, "Go on?", "Keys", MB_OKCANCEL), IDOK);
    KillTimer(nullptr, uTimer);
    EXPECT_GE(s_watch.nTicks, 3) << "the layer's timers ran while the box was up";
    EXPECT_TRUE(s_watch.bOwnerDisabled);
    EXPECT_TRUE(IsWindowEnabled(hDlg));
    EXPECT_EQ(GetActiveWindow(), hDlg);
    EXPECT_EQ(GetFocus(), hwndCount);
    // Pumps while it waits, since the focus may depend on messages that are still queued.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        pumpDialog(hDlg);
        return TestQtFocus() == hwndCount;
    }));
    QTest::keyClicks(QApplication::focusWidget(), "5");
    pumpDialog(hDlg);
    char sz[8];
    GetDlgItemText(hDlg, ID_COUNT, sz, sizeof sz);
    EXPECT_STREQ(sz, "5");
    DestroyWindow(hDlg);
    TestReset();
}

// A group where every radio button is a tab stop, as in the colour dialog: Tab goes from button
// to button and checks nothing; the arrows still move the check.
namespace {

const DLGITEMRES s_aStopsItems[] = {
    {"BUTTON", "&One", 301, BS_RADIOBUTTON | WS_TABSTOP | WS_GROUP, 4, 4, 40, 10},
    {"BUTTON", "&Two", 302, BS_RADIOBUTTON | WS_TABSTOP, 4, 16, 40, 10},
    {"BUTTON", "T&hree", 303, BS_RADIOBUTTON | WS_TABSTOP, 4, 28, 40, 10},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 4, 44, 40, 14},
};
const DLGRES s_aStopsDialogs[] = {
    {"StopsBox", "Stops", WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE, 20, 20, 60, 64,
     nullptr, 0, s_aStopsItems, 4},
};

INT_PTR stopsProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM) {
    if (uMsg == WM_INITDIALOG) {
        // The middle button is checked, not the first, so the focus and the mark start on
        // different buttons and can be told apart.
        CheckRadioButton(hDlg, 301, 303, 302);
        return TRUE;
    }
    // These buttons do not check themselves; this call is what makes the arrows move the mark.
    if (uMsg == WM_COMMAND && LOWORD(wParam) >= 301 && LOWORD(wParam) <= 303) {
        CheckRadioButton(hDlg, 301, 303, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

} // namespace

TEST_F(DialogManagerTest, AGroupOfTabStopsIsTabbedThroughButtonByButton) {
    static bool bAdded = false;
    if (!bAdded)
        PlatformAddDialogs(s_aStopsDialogs, 1);
    bAdded = true;
    // The fixture's dialog must go first, or its handle would be lost when hDlg is set anew.
    DestroyWindow(hDlg);
    hDlg = CreateDialog(nullptr, "StopsBox", nullptr, stopsProc);
    ASSERT_NE(hDlg, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        pump();
        return TestQtFocus() != nullptr && TestQtFocus() == GetFocus();
    }));
    // The focus starts on the first button although 302 is the checked one: here each button is a
    // stop of its own.
    EXPECT_EQ(focusId(), 301);
    const int anTab[] = {302, 303, IDOK, 301};
    for (int nId : anTab) {
        key(Qt::Key_Tab);
        EXPECT_EQ(focusId(), nId);
    }
    // Tab has passed over every button by now and the mark has not moved from 302.
    EXPECT_EQ(checked(302), (UINT)BST_CHECKED) << "Tab checks nothing";
    // Starts from 301, where Tab ended, so two presses lead by 302 to 303 and take the mark along.
    key(Qt::Key_Down);
    EXPECT_EQ(focusId(), 302);
    key(Qt::Key_Down);
    EXPECT_EQ(focusId(), 303);
    EXPECT_EQ(checked(303), (UINT)BST_CHECKED);
    EXPECT_EQ(checked(302), (UINT)BST_UNCHECKED);
}

TEST_F(DialogManagerTest, TabFromTheDialogItselfGoesToItsFirstTabStop) {
    // The focus on the dialog's own window (no control has it): Tab is the dialog manager's too.
    SetFocus(nullptr);
    SetFocus(hDlg);
    SetFocus(nullptr);
    pump();
    ASSERT_EQ(GetFocus(), nullptr);
    // No control has the focus, so the key is sent to the window itself.
    QWidget *pWindow = QApplication::activeWindow();
    ASSERT_NE(pWindow, nullptr);
    QTest::keyClick(pWindow, Qt::Key_Tab);
    pump();
    EXPECT_EQ(focusId(), ID_NAME);
}

// A modal dialog's own loop is the dialog manager's too: real keys typed while it runs.
namespace {

// Kept outside the procedure, because the edit is gone by the time DialogBox returns.
std::string s_szTypedAtOk;

// Takes OK and Cancel for itself, to read the edit and end the modal loop, and leaves every other
// message to keysProc.
INT_PTR modalKeysProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        char sz[64];
        GetDlgItemText(hDlg, ID_NAME, sz, sizeof sz);
        s_szTypedAtOk = sz;
        EndDialog(hDlg, LOWORD(wParam) == IDOK ? 1 : 0);
        return TRUE;
    }
    return keysProc(hDlg, uMsg, wParam, lParam);
}

} // namespace

TEST_F(DialogManagerTest, AModalDialogTakesRealKeysInItsOwnLoop) {
    DestroyWindow(hDlg);
    s_szTypedAtOk.clear();
    TestScriptDialog("KeysBox", [](HWND hModal) {
        // The keys must wait until the edit has Qt's focus; the script may run before it does.
        ASSERT_TRUE(QTest::qWaitFor([&] { return TestQtFocus() == GetDlgItem(hModal, ID_NAME); }));
        QTest::keyClicks(QApplication::focusWidget(), "ab");
        // Enter in the edit presses the default button, which ends the dialog with 1.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(DialogBox(nullptr, "KeysBox", nullptr, modalKeysProc), 1);
    EXPECT_EQ(s_szTypedAtOk, "ab");
}

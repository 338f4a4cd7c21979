// The keyboard test dialog on a real desktop (Xvfb with openbox), worked with real keys sent by
// xdotool through the X server: what a person at the keyboard gets.
#include "keys_dialog.h"
#include "platform/testing.h"
#include "support/desktop.h"

#include <QApplication>
#include <QTest>

#include <functional>
#include <string>

namespace {

HWND s_hDlg;
bool s_bBoxAnswered;
bool s_bOwnerDisabledDuringBox;

// Waits, running the dialog's messages, until the condition holds (or Qt's patience ends).
bool waitFor(const std::function<bool()> &fnCondition) {
    return QTest::qWaitFor([&] {
        pumpDialog(s_hDlg);
        return fnCondition();
    });
}

std::string text(int nId) {
    char sz[64];
    GetDlgItemText(s_hDlg, nId, sz, sizeof sz);
    return sz;
}

bool focusOn(int nId) {
    HWND hwnd = GetDlgItem(s_hDlg, nId);
    return GetFocus() == hwnd && TestQtFocus() == hwnd;
}

// Answers the message box with the Return key once the box has the keyboard.
void answerBoxProc(HWND, UINT, UINT, DWORD) {
    QWidget *pBox = QApplication::activeModalWidget();
    if (s_bBoxAnswered || !pBox || QApplication::activeWindow() != pBox)
        return;
    s_bBoxAnswered = true;
    s_bOwnerDisabledDuringBox = !IsWindowEnabled(s_hDlg);
    fnXdotool("key Return");
}

} // namespace

TEST(DialogManagerScreenTest, RealKeysWorkTheDialogAsADesktopDialogIsWorked) {
    TQ_NEED_DESKTOP();
    TestUseRealDesktop();
    addKeysDialog();
    s_heard = Heard();
    s_hDlg = CreateDialog(nullptr, "KeysBox", nullptr, keysProc);
    ASSERT_NE(s_hDlg, nullptr);
    ASSERT_TRUE(waitFor([] { return QApplication::activeWindow() && focusOn(ID_NAME); }));

    fnXdotool("type ab.1");
    EXPECT_TRUE(waitFor([] { return text(ID_NAME) == "ab.1"; })) << text(ID_NAME);
    fnXdotool("key Tab");
    EXPECT_TRUE(waitFor([] { return focusOn(ID_COUNT); }));
    fnXdotool("key alt+w");
    EXPECT_TRUE(waitFor([] { return focusOn(ID_WRAP) && IsDlgButtonChecked(s_hDlg, ID_WRAP); }));
    // Into the first group on its checked button; Down moves the check, and stays in the group.
    fnXdotool("key Tab");
    EXPECT_TRUE(waitFor([] { return focusOn(ID_LEFT); }));
    fnXdotool("key Down");
    EXPECT_TRUE(waitFor([] { return focusOn(ID_RIGHT) && IsDlgButtonChecked(s_hDlg, ID_RIGHT); }));
    fnXdotool("key Down");
    EXPECT_TRUE(waitFor([] { return focusOn(ID_LEFT) && IsDlgButtonChecked(s_hDlg, ID_LEFT); }));
    fnXdotool("key shift+Tab");
    EXPECT_TRUE(waitFor([] { return focusOn(ID_WRAP); }));
    // A label's mnemonic: the edit after it.
    fnXdotool("key alt+c");
    EXPECT_TRUE(waitFor([] { return focusOn(ID_COUNT); }));

    // A real message box over the dialog, answered with Return: the focus is on the edit again.
    s_bBoxAnswered = false;
    UINT uTimer = SetTimer(nullptr, 0, 50, answerBoxProc);
    EXPECT_EQ(MessageBox(s_hDlg, "Go on?", "Keys", MB_OKCANCEL), IDOK);
    KillTimer(nullptr, uTimer);
    EXPECT_TRUE(s_bBoxAnswered) << "the box was up, with the keyboard";
    EXPECT_TRUE(s_bOwnerDisabledDuringBox);
    EXPECT_TRUE(waitFor([] { return QApplication::activeWindow() && focusOn(ID_COUNT); }));
    fnXdotool("type 42");
    EXPECT_TRUE(waitFor([] { return text(ID_COUNT) == "42"; })) << text(ID_COUNT);

    // A click on the other edit gives it the layer's focus, with the edits' notifications.
    s_heard.edit.clear();
    RECT rc;
    GetWindowRect(GetDlgItem(s_hDlg, ID_NAME), &rc);
    fnXdotool("mousemove " + std::to_string((rc.left + rc.right) / 2) + " " +
              std::to_string((rc.top + rc.bottom) / 2) + " click 1");
    EXPECT_TRUE(waitFor([] { return focusOn(ID_NAME); }));
    EXPECT_EQ(s_heard.edit, (std::vector<std::pair<WORD, WORD>>{{ID_COUNT, EN_KILLFOCUS},
                                                                {ID_NAME, EN_SETFOCUS}}));

    s_heard.clicks.clear();
    fnXdotool("key Return");
    EXPECT_TRUE(waitFor([] { return s_heard.clicks == std::vector<WORD>{IDOK}; }));
    s_heard.clicks.clear();
    fnXdotool("key Escape");
    EXPECT_TRUE(waitFor([] { return s_heard.clicks == std::vector<WORD>{IDCANCEL}; }));
    DestroyWindow(s_hDlg);
}

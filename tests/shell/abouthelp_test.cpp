// The About box and the help commands.
#include "shell_fixture.h"

#include "res/aboutbox.h"
#include "shell/filesel.h"

#include <string>

using AboutHelpTest = ShellTest;

// The dialog runs twice, ended once by the OK button and once by Escape. Both ways must give
// result 0, so a caller cannot tell them apart.
TEST_F(AboutHelpTest, AboutBoxShowsTheProductAndEndsOnOkOrEscape) {
    for (int nButton : {IDOK, IDCANCEL}) {
        std::string szName, szVersion;
        HWND hwndIcon = nullptr;
        // The script is registered before the command that opens the dialog, and it reads the
        // controls while they still exist; the strings are compared after the dialog has ended.
        TestScriptDialog("AboutBox", [&](HWND hDlg) {
            char sz[64];
            GetDlgItemText(hDlg, IDC_ABOUT_NAME, sz, sizeof sz);
            szName = sz;
            GetDlgItemText(hDlg, IDC_ABOUT_VERSION, sz, sizeof sz);
            szVersion = sz;
            hwndIcon = GetDlgItem(hDlg, IDC_ABOUT_ICON);
            if (nButton == IDOK)
                TestPressButton(hDlg, IDOK);
            else
                TestKey(VK_ESCAPE, true);
        });
        command(IDM_ABOUT);
        ASSERT_FALSE(TestDialogLog().empty());
        EXPECT_EQ(TestDialogLog().back().szTemplate, "AboutBox");
        EXPECT_EQ(TestDialogLog().back().nResult, 0) << nButton;
        EXPECT_EQ(szName, "Tallyquill");
        // With a start position of 0, rfind can match only at the very beginning, so this checks
        // the prefix and leaves the number open.
        EXPECT_EQ(szVersion.rfind("Version ", 0), 0u);
        EXPECT_NE(hwndIcon, nullptr);
    }
}

TEST_F(AboutHelpTest, HelpOpensTheContentsAndTopicEight) {
    command(IDM_HELP);
    EXPECT_EQ(std::filesystem::path(TestHelpPage()).filename(), "contents.html");
    command(IDM_HELPTOPIC);
    EXPECT_EQ(std::filesystem::path(TestHelpPage()).filename(), "topic8.html");
    command(IDM_EXIT);
    EXPECT_EQ(TestHelpPage(), "");
}

TEST_F(AboutHelpTest, TheCompanionIsStartedByItsOwnName) {
    useCompanion("#!/bin/sh\nexit 0\n");
    command(IDM_READFILE);
    ASSERT_EQ(TestWinExecLog().size(), 1u);
    EXPECT_EQ(TestWinExecLog()[0], PICKFILE_COMMAND);
}

// The colour schemes: letters and their colours on displays of every depth, the six schemes,
// the "ColorChoiceBox" dialog with the INI file behind it, and command 60.
#include "shell/colorscheme.h"

#include "model/options.h"
#include "platform/testing.h"
#include "res/colorchoice.h"
#include "res/resources.h"
#include "settings/store.h"
#include "shell/state.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// Works with two settings records. Tests that call ColorChoiceDlg pass the fixture's own record,
// while fnColorSchemeCommand works on the one in g_mainState. The letters in use are in
// g_mainState.colorScheme in both cases, so SetUp clears that and the global settings.
class ColorSchemeTest : public ::testing::Test {
  protected:
    TempDir dir;
    Settings settings; // the record the dialog and the scheme work on

    void SetUp() override {
        setenv("TALLYQUILL_HOME", dir.path().c_str(), 1);
        TestReset();
        // Static, so the resources and the dialog template are added once for the whole test
        // program and not again for each test.
        static bool bResources = false;
        if (!bResources) {
            fnAddResources();
            fnAddColorChoiceDialog();
            bResources = true;
        }
        // These globals outlive a test. Without the reset, a test that expects the starting
        // letters would see those of the scheme applied last.
        g_mainState.settings = Settings{};
        g_mainState.colorScheme = ColorScheme{};
    }

    void TearDown() override { TestReset(); }

    std::string ini() const { return dir.read(INI_FILE); }

    // Puts the current letters into one string in the order text, clicked, corona, backdrop, so
    // that a whole scheme compares as "PUe_".
    static std::string letters() {
        const ColorScheme &s = g_mainState.colorScheme;
        return std::string{(char)s.nText, (char)s.nClicked, (char)s.nCorona, (char)s.nBackdrop};
    }

    // The radio buttons checked in an open dialog, by id.
    static std::vector<int> checked(HWND hDlg) {
        // The buttons' ids are the scheme numbers themselves. The result is a list, so that two
        // checked buttons, or none, show up as well.
        std::vector<int> v;
        for (int nId = CS_FIRST_SCHEME; nId <= CS_LAST_SCHEME; nId++)
            if (IsDlgButtonChecked(hDlg, nId) == BST_CHECKED)
                v.push_back(nId);
        return v;
    }
};

// ---- Letters --------------------------------------------------------------------------------

TEST_F(ColorSchemeTest, EachLetterStandsForItsColour) {
    // Several letters share a colour because the schemes use separate letters for each part: P, Q
    // and R for text, U, V and W for clicked lines, and so on. 0x160 is among the unknown ones
    // because its low byte is 0x60, the letter for Off White: a lookup that cut the number to a
    // byte would wrongly find it.
    struct {
        short nLetter;
        const char *szName;
        COLORREF cr;
    } const cases[] = {
        {'P', "Black", RGB(0, 0, 0)},       {'U', "Black", RGB(0, 0, 0)},
        {'a', "Black", RGB(0, 0, 0)},       {'d', "Black", RGB(0, 0, 0)},
        {'Q', "Maroon", RGB(192, 64, 64)},  {'f', "Maroon", RGB(192, 64, 64)},
        {'R', "White", RGB(255, 255, 255)}, {'_', "White", RGB(255, 255, 255)},
        {'g', "White", RGB(255, 255, 255)}, {'V', "Gray", RGB(192, 192, 192)},
        {'e', "Gray", RGB(192, 192, 192)},  {'W', "Purple", RGB(128, 0, 128)},
        {0, nullptr, CLR_INVALID},          {'A', nullptr, CLR_INVALID},
        {'S', nullptr, CLR_INVALID},        {'b', nullptr, CLR_INVALID},
        {0x160, nullptr, CLR_INVALID},      {-1, nullptr, CLR_INVALID},
    };
    // Only "Off White" asks the device, so the others need none.
    for (const auto &c : cases) {
        EXPECT_EQ(ColorFromLetter(nullptr, c.nLetter), c.cr) << c.nLetter;
        EXPECT_STREQ(fnColorLetterName(c.nLetter), c.szName) << c.nLetter;
    }
    EXPECT_STREQ(fnColorLetterName(CL_OFFWHITE), "Off White");
}

// Off White depends on the device. The pale green is used where the display can show it, yellow
// where it cannot, and cyan if yellow fails too.
TEST_F(ColorSchemeTest, OffWhiteIsTheFirstPaleTintTheDisplayShowsExactly) {
    struct {
        const char *szName;
        int nBits;
        COLORREF cr;
    } const cases[] = {
        {"true colour", 24, RGB(192, 220, 192)},
        {"a palette display's 20 static colours hold the pale green", 8, RGB(192, 220, 192)},
        {"a VGA display has neither tint: yellow", 4, RGB(255, 255, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.szName);
        TestSetDisplayBits(c.nBits);
        // The device context is created after the depth is set, so it belongs to the display being
        // tested.
        HDC hdc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
        EXPECT_EQ(ColorFromLetter(hdc, CL_OFFWHITE), c.cr);
        DeleteDC(hdc);
    }
    // A monochrome memory DC shows none of the three: the last resort.
    TestSetDisplayBits(24);
    // A new memory DC holds a monochrome bitmap of one pixel until another is selected, so it
    // needs no bitmap of its own here.
    HDC hdcMono = CreateCompatibleDC(nullptr);
    EXPECT_EQ(ColorFromLetter(hdcMono, CL_OFFWHITE), RGB(0, 255, 255));
    DeleteDC(hdcMono);
    // With no device to ask, the answer is the same last resort.
    EXPECT_EQ(ColorFromLetter(nullptr, CL_OFFWHITE), RGB(0, 255, 255));
}

TEST_F(ColorSchemeTest, TheFoundLineTakesAColourDerivedFromItsTextAndBackground) {
    // The order of the arguments matters, text first: black on white gives blue, and the same two
    // colours exchanged give green.
    EXPECT_EQ(fnSearchTextColor(RGB(0, 0, 0), RGB(255, 255, 255)), RGB(0, 0, 255));
    EXPECT_EQ(fnSearchTextColor(RGB(255, 255, 255), RGB(0, 0, 0)), RGB(0, 255, 0));
    EXPECT_EQ(fnSearchTextColor(RGB(0, 0, 0), RGB(192, 192, 192)), RGB(63, 0, 255));
    // Scheme 225's masked lines: gray on maroon.
    EXPECT_EQ(fnSearchTextColor(RGB(192, 192, 192), RGB(192, 64, 64)), RGB(63, 128, 127));
}

// ---- Schemes --------------------------------------------------------------------------------

TEST_F(ColorSchemeTest, EachSchemeHasItsFourLetters) {
    // 219 and 226 lie just outside the range and have no letters. The lookup returns null for
    // them, which the test turns into an empty string.
    struct {
        short nScheme;
        const char *szLetters; // TEXT, CLICKED, CORONA, BACKDROP
    } const cases[] = {
        {220, "PUe_"}, {221, "PWe_"}, {222, "PUe`"}, {223, "PUf`"},
        {224, "QUfa"}, {225, "RVfa"}, {219, ""},     {226, ""},
    };
    for (const auto &c : cases) {
        const ColorScheme *p = fnSchemeLetters(c.nScheme);
        std::string sz =
            p ? std::string{(char)p->nText, (char)p->nClicked, (char)p->nCorona, (char)p->nBackdrop}
              : "";
        EXPECT_EQ(sz, c.szLetters) << c.nScheme;
    }
}

TEST_F(ColorSchemeTest, ApplyingASchemeSetsItsLettersAndAnUnknownOneLeavesThem) {
    // The loop has to end with 225: its letters "RVfa" are what the second half expects to find
    // untouched.
    for (short nScheme = 220; nScheme <= 225; nScheme++) {
        settings.nColorScheme = nScheme;
        EXPECT_EQ(ApplyColorScheme(settings.nColorScheme), TRUE);
        const ColorScheme *p = fnSchemeLetters(nScheme);
        EXPECT_EQ(letters(), (std::string{(char)p->nText, (char)p->nClicked, (char)p->nCorona,
                                          (char)p->nBackdrop}))
            << nScheme;
    }
    // A number outside the six leaves the letters as they are.
    for (short nScheme : {219, 226, 0, -220}) {
        // The return value is TRUE here too, so a caller cannot tell from it whether the letters
        // changed.
        settings.nColorScheme = nScheme;
        EXPECT_EQ(ApplyColorScheme(settings.nColorScheme), TRUE);
        EXPECT_EQ(letters(), "RVfa") << nScheme;
    }
}

TEST_F(ColorSchemeTest, AStartWithoutAColourSchemeKeyShowsBlackOnWhite) {
    // There is no INI file in the new directory, so the load gives the default 220, and the checks
    // below follow its letters P, U, e and _ to their colours.
    Settings_LoadColorScheme(&settings);
    ApplyColorScheme(settings.nColorScheme);
    EXPECT_EQ(settings.nColorScheme, 220);
    HDC hdc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(ColorFromLetter(hdc, g_mainState.colorScheme.nText), RGB(0, 0, 0));
    EXPECT_EQ(ColorFromLetter(hdc, g_mainState.colorScheme.nBackdrop), RGB(255, 255, 255));
    EXPECT_EQ(ColorFromLetter(hdc, g_mainState.colorScheme.nClicked), RGB(0, 0, 0));
    EXPECT_EQ(ColorFromLetter(hdc, g_mainState.colorScheme.nCorona), RGB(192, 192, 192));
    DeleteDC(hdc);
}

TEST_F(ColorSchemeTest, AHandEditedSchemeStartsInTheFirstSchemesColoursAndKeepsItsNumber) {
    dir.write(INI_FILE, "[Colors]\ncolorscheme=300\n");
    Settings_LoadColorScheme(&settings);
    ApplyColorScheme(settings.nColorScheme);
    EXPECT_EQ(settings.nColorScheme, 300);
    // Applying 300 changes no letters, so these are the ones that a fresh ColorScheme starts with.
    // They are the same as those of scheme 220.
    EXPECT_EQ(letters(), "PUe_");
}

TEST_F(ColorSchemeTest, Command60ShowsMaskedLinesPurpleAtOnce) {
    // The command reads and changes the global record, so the scheme is set there and not in the
    // fixture's settings.
    g_mainState.settings.nColorScheme = 220;
    ApplyColorScheme(g_mainState.settings.nColorScheme);
    TestScriptDialog("ColorChoiceBox", [](HWND hDlg) {
        TestPressButton(hDlg, 221);
        TestPressButton(hDlg, IDOK);
    });
    // Without a window there is nothing to repaint, but the letters must still change.
    fnColorSchemeCommand(nullptr);
    EXPECT_EQ(letters(), "PWe_");
    EXPECT_EQ(ColorFromLetter(nullptr, g_mainState.colorScheme.nClicked), RGB(128, 0, 128));
    EXPECT_EQ(ColorFromLetter(nullptr, g_mainState.colorScheme.nCorona), RGB(192, 192, 192));
}

TEST_F(ColorSchemeTest, Scheme222OnA16ColourDisplayHasAYellowBackdrop) {
    // The fourth letter of 222 is the one for Off White, so its colour depends on the display.
    short nBackdrop = fnSchemeLetters(222)->nBackdrop;
    TestSetDisplayBits(4);
    HDC hdc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(ColorFromLetter(hdc, nBackdrop), RGB(255, 255, 0));
    // Users of a low-colour display say so in the settings; the layer then answers the same.
    TestSetDisplayBits(24);
    // 16 colours are the same as 4 bits. The true-colour depth set just before proves that the
    // yellow comes from this call.
    PlatformSetDisplayColors(16);
    EXPECT_EQ(ColorFromLetter(hdc, nBackdrop), RGB(255, 255, 0));
    // The colour is asked for at every paint: the display in use decides.
    TestSetDisplayBits(8);
    // The same device context is used throughout, so the new answer shows that the depth is looked
    // up on each call and not kept from its creation.
    EXPECT_EQ(ColorFromLetter(hdc, nBackdrop), RGB(192, 220, 192));
    DeleteDC(hdc);
}

// ---- The dialog -----------------------------------------------------------------------------

TEST_F(ColorSchemeTest, TheDialogShowsEachSchemesColoursAndChecksTheCurrentOne) {
    settings.nColorScheme = 223;
    std::vector<int> seen;
    std::vector<std::string> rows;
    std::string szHeadings, szTitles;
    bool bFocusOnChecked = false;
    // The script only collects what the dialog shows. The comparisons follow once it has closed,
    // when the values in the captured variables are complete.
    TestScriptDialog("ColorChoiceBox", [&](HWND hDlg) {
        seen = checked(hDlg);
        bFocusOnChecked = GetFocus() == GetDlgItem(hDlg, 223);
        char sz[64];
        for (int nCol = 0; nCol < 4; nCol++) {
            GetDlgItemText(hDlg, IDC_CC_HEADING + nCol, sz, sizeof sz);
            szHeadings += std::string(sz) + "|";
        }
        GetDlgItemText(hDlg, IDC_CC_TITLE, sz, sizeof sz);
        szTitles = sz;
        GetDlgItemText(hDlg, IDC_CC_SUBTITLE, sz, sizeof sz);
        szTitles += std::string("|") + sz;
        for (int nRow = 0; nRow < 6; nRow++) {
            std::string szRow;
            for (int nCol = 0; nCol < 4; nCol++) {
                // The names have consecutive ids, four to a row: scheme 223 is row 3 and uses the
                // offsets 12 to 15.
                GetDlgItemText(hDlg, IDC_CC_NAME + 4 * nRow + nCol, sz, sizeof sz);
                szRow += std::string(sz) + "|";
            }
            rows.push_back(szRow);
        }
        TestPressButton(hDlg, IDCANCEL);
    });
    EXPECT_FALSE(ColorChoiceDlg(nullptr, &settings));
    EXPECT_EQ(seen, std::vector<int>{223});
    EXPECT_TRUE(bFocusOnChecked);
    EXPECT_EQ(szHeadings, "TEXT|CLICKED|CORONA|BACKDROP|");
    EXPECT_EQ(szTitles, "Tallyquill|Color Choices");
    // Each row names the colours its scheme sets.
    ASSERT_EQ(rows.size(), 6u);
    // The expected rows are built from the scheme table and the letter names, so a dialog text
    // that no longer fits its scheme is found.
    for (short nScheme = 220; nScheme <= 225; nScheme++) {
        const ColorScheme &s = *fnSchemeLetters(nScheme);
        std::string szExpected;
        for (short nLetter : {s.nText, s.nClicked, s.nCorona, s.nBackdrop})
            szExpected += std::string(fnColorLetterName(nLetter)) + "|";
        EXPECT_EQ(rows[(size_t)(nScheme - 220)], szExpected) << nScheme;
    }
}

TEST_F(ColorSchemeTest, ChoosingASchemeAndOkStoresIt) {
    std::vector<int> afterClick;
    TestScriptDialog("ColorChoiceBox", [&](HWND hDlg) {
        TestPressButton(hDlg, 221);
        // Lets the click take effect first, so that the check marks read next show that 221
        // replaced the old choice.
        TestDispatchPending();
        afterClick = checked(hDlg);
        TestPressButton(hDlg, IDOK);
    });
    EXPECT_TRUE(ColorChoiceDlg(nullptr, &settings));
    EXPECT_EQ(afterClick, std::vector<int>{221});
    EXPECT_EQ(settings.nColorScheme, 221);
    // OK has to reach both places, the record that the caller passed and the INI file.
    EXPECT_EQ(ini(), "[Colors]\ncolorscheme=221\n");
    ASSERT_FALSE(TestDialogLog().empty());
    EXPECT_EQ(TestDialogLog().back().nResult, 1);
}

// Clicks inside the dialog are only provisional. Neither the record nor the file may change until
// OK, so a second dialog must start from 224 again.
TEST_F(ColorSchemeTest, CancelAfterAnotherClickChangesNothingAndTheOldSchemeShowsAgain) {
    dir.write(INI_FILE, "[Colors]\ncolorscheme=224\n");
    Settings_LoadColorScheme(&settings);
    TestScriptDialog("ColorChoiceBox", [](HWND hDlg) {
        TestPressButton(hDlg, 225);
        TestPressButton(hDlg, 220);
        TestPressButton(hDlg, IDCANCEL);
    });
    EXPECT_FALSE(ColorChoiceDlg(nullptr, &settings));
    EXPECT_EQ(TestDialogLog().back().nResult, 0);
    EXPECT_EQ(settings.nColorScheme, 224);
    EXPECT_EQ(ini(), "[Colors]\ncolorscheme=224\n");
    std::vector<int> seen;
    TestScriptDialog("ColorChoiceBox", [&](HWND hDlg) {
        seen = checked(hDlg);
        TestPressButton(hDlg, IDCANCEL);
    });
    ColorChoiceDlg(nullptr, &settings);
    EXPECT_EQ(seen, std::vector<int>{224});
}

TEST_F(ColorSchemeTest, AHandEditedSchemeChecksNoButtonButTheDialogStillWorks) {
    settings.nColorScheme = 300;
    // Starts with an entry that no button can produce. An empty list at the end then proves that
    // the script ran and found nothing checked.
    std::vector<int> seen{0};
    TestScriptDialog("ColorChoiceBox", [&](HWND hDlg) {
        seen = checked(hDlg);
        TestPressButton(hDlg, 222);
        TestPressButton(hDlg, IDOK);
    });
    EXPECT_TRUE(ColorChoiceDlg(nullptr, &settings));
    EXPECT_TRUE(seen.empty());
    // An unknown number does not block the dialog: pressing 222 and OK replaces it like any other.
    EXPECT_EQ(settings.nColorScheme, 222);
}

TEST_F(ColorSchemeTest, ASchemeTheFileCannotTakeStillHoldsForThisRun) {
    // /dev/null is not a directory, so no file can be made below it, whatever rights the test runs
    // with.
    setenv("TALLYQUILL_HOME", "/dev/null/nowhere", 1);
    TestScriptDialog("ColorChoiceBox", [](HWND hDlg) {
        TestPressButton(hDlg, 225);
        TestPressButton(hDlg, IDOK);
    });
    // The result tells that the user chose a scheme, not that it was stored. The record changes,
    // and the failed write raises no message.
    EXPECT_TRUE(ColorChoiceDlg(nullptr, &settings));
    EXPECT_EQ(settings.nColorScheme, 225);
    EXPECT_TRUE(TestMessageBoxLog().empty());
    setenv("TALLYQUILL_HOME", dir.path().c_str(), 1);
}

// ---- Command 60 -----------------------------------------------------------------------------

static int s_nErases, s_nPaints;

// Counts the messages and then passes each one on. DefWindowProc must still see WM_PAINT, since it
// marks the window as painted; otherwise the area would stay invalid and the message would keep
// coming.
static LRESULT countingProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_ERASEBKGND)
        s_nErases++;
    if (uMsg == WM_PAINT)
        s_nPaints++;
    return DefWindowProc(hwnd, uMsg, wParam, lParam);
}

TEST_F(ColorSchemeTest, Command60AppliesAChosenSchemeAndRepaintsAtOnce) {
    // A window class stays registered after its window is destroyed, and a second registration
    // under the same name fails, so this is done once per process.
    static bool bRegistered = false;
    if (!bRegistered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = countingProc;
        wc.hInstance = PlatformInstance();
        wc.lpszClassName = "ColorSchemeTestMain";
        bRegistered = RegisterClass(&wc) != 0;
    }
    HWND hwnd = CreateWindow("ColorSchemeTestMain", "main", WS_OVERLAPPEDWINDOW, 40, 40, 300, 200,
                             nullptr, nullptr, PlatformInstance(), nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    // Works off the first paint of the new window, which would otherwise be counted as the
    // command's.
    TestDispatchPending();

    // Cancelled: nothing changes, nothing is repainted.
    s_nErases = s_nPaints = 0;
    TestScriptDialog("ColorChoiceBox", [](HWND hDlg) {
        TestPressButton(hDlg, 225);
        TestPressButton(hDlg, IDCANCEL);
    });
    fnColorSchemeCommand(hwnd);
    // Read without dispatching messages first, so it speaks for the command alone.
    EXPECT_EQ(s_nPaints, 0);

    // Confirmed: the new letters, and the window erased and painted before the command returns.
    TestScriptDialog("ColorChoiceBox", [](HWND hDlg) {
        TestPressButton(hDlg, 221);
        TestPressButton(hDlg, IDOK);
    });
    fnColorSchemeCommand(hwnd);
    // Nothing is dispatched between the command and these checks, so the counts can only come from
    // painting done inside it. At least one is asked for, as more than one would do no harm.
    EXPECT_GE(s_nErases, 1);
    EXPECT_GE(s_nPaints, 1);
    // An empty invalid area shows that no painting was left for later.
    RECT rc = TestInvalidRect(hwnd);
    EXPECT_TRUE(IsRectEmpty(&rc));
    EXPECT_EQ(ini(), "[Colors]\ncolorscheme=221\n");
    DestroyWindow(hwnd);
}

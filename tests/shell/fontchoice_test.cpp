// The font choice: the desktop's font dialog offering fixed-pitch faces only, the 15
// "FontInfo" keys it writes, the size kept over a restart, and command 160.
#include "shell_fixture.h"

#include "model/linestore.h"
#include "model/options.h"
#include "print/fontchoice.h"
#include "print/metrics.h"
#include "print/screenfont.h"
#include "settings/store.h"
#include "shell/fileview.h"

#include <string>
#include <strings.h>
#include <vector>

namespace {

// Compared whole with the text of the logged box, so the \n\r pairs and the blanks before them
// count; the literal is split only to fit the line width.
#define FONT_QUESTION                                                                              \
    "Changing the font with printer \n\rlines on the screen means the file \n\rmust be read in "   \
    "again."

// Runs the font command against a scripted dialog: a test queues an answer with
// TestScriptFontDialog, sends IDM_FONTS, then looks at the dialog log, g_mainState.screenFont and
// the INI text. A dialog without a script is cancelled but still logged, so the log counts those
// runs too.
class FontChoiceTest : public ShellTest {
  protected:
    void SetUp() override {
        // Goes in before the base set-up, so a printer is already named for whatever start-up
        // reads from WIN.INI.
        dir.write("WIN.INI", "[windows]\ndevice=Default PDF,PDF," + dir.file("default.pdf") + "\n");
        ShellTest::SetUp();
    }

    std::string ini() const { return dir.read(INI_FILE); }

    // A face the dialog offers other than the one on the screen, and no generic name that
    // the desktop resolves to a face of its choice.
    static std::string otherFace() {
        command(IDM_FONTS); // unscripted: cancelled, but logged
        // The cancelled run just added the last log entry, and its face list is what the dialog
        // would offer now. Callers that count log entries must allow for this extra one.
        const TestFontDialog &d = TestFontDialogLog().back();
        for (const std::string &sz : d.faces)
            if (sz != g_mainState.screenFont.lf.lfFaceName &&
                strcasecmp(sz.c_str(), "monospace") != 0)
                return sz;
        // With no better candidate the first face offered is returned, even if it is the one on
        // the screen; an empty result means the dialog offered no face at all.
        return d.faces.empty() ? "" : d.faces[0];
    }

    // Asks the font itself instead of trusting the dialog's filter: the face is created, selected
    // into a screen DC and measured.
    static bool fixedPitch(const std::string &szFace) {
        LOGFONT lf{};
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", szFace.c_str());
        lf.lfHeight = -20;
        HFONT hFont = CreateFontIndirect(&lf);
        HDC hdc = GetDC(nullptr);
        HGDIOBJ hOld = SelectObject(hdc, hFont);
        TEXTMETRIC tm{};
        GetTextMetrics(hdc, &tm);
        // The font has to leave the DC before DeleteObject, as a font still selected must not be
        // deleted.
        SelectObject(hdc, hOld);
        ReleaseDC(nullptr, hdc);
        DeleteObject(hFont);
        // The bit works against its name: Windows sets TMPF_FIXED_PITCH for variable-pitch fonts,
        // hence the negation.
        return !(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
    }

    // Ends the program and starts it again over the same test directory, so what was written to
    // the INI file is what the new start finds. SendMessage returns after the exit command is
    // handled, so TestReset does not run in the middle of it.
    void restart() {
        SendMessage(mainWindow(), WM_COMMAND, IDM_EXIT, 0);
        TestReset();
        startUp();
    }
};

} // namespace

TEST_F(FontChoiceTest, TheDialogOffersFixedPitchFacesFromTheFaceOnTheScreen) {
    std::string szFace = otherFace();
    ASSERT_FALSE(szFace.empty());
    // Script values are accepted or not, face, and size in tenths of a point: 140 is 14 points,
    // which the next dialog must report as nStartPointSize 14.
    TestScriptFontDialog({true, szFace, 140});
    command(IDM_FONTS);
    ASSERT_EQ(std::string(g_mainState.screenFont.lf.lfFaceName), szFace);
    command(IDM_FONTS);
    // Three runs: the cancelled one inside otherFace(), the scripted one that chose szFace, and
    // the unscripted one after it, whose entry shows what the dialog starts from.
    ASSERT_EQ(TestFontDialogLog().size(), 3u);
    const TestFontDialog &d = TestFontDialogLog()[2];
    EXPECT_EQ(d.cf.hwndOwner, mainWindow());
    EXPECT_NE(d.cf.hDC, nullptr);
    EXPECT_EQ(d.cf.Flags, (DWORD)(CF_SCREENFONTS | CF_PRINTERFONTS | CF_INITTOLOGFONTSTRUCT |
                                  CF_FIXEDPITCHONLY));
    EXPECT_EQ(d.cf.iPointSize, 140);
    EXPECT_EQ(d.lf.lfHeight, g_mainState.screenFont.nLfHeightCopy);
    EXPECT_EQ(d.nStartPointSize, 14);
    EXPECT_EQ(d.szStartFace, szFace);
    // An upright font starts on an upright style, whatever style the face lists first.
    EXPECT_FALSE(d.bStartItalic);
    ASSERT_FALSE(d.faces.empty());
    for (const std::string &sz : d.faces)
        EXPECT_TRUE(fixedPitch(sz)) << sz;
    // The last one was cancelled: nothing written, nothing changed.
    EXPECT_EQ(g_mainState.screenFont.nPntSizeTenths, 140);
}

TEST_F(FontChoiceTest, CancelWritesNothing) {
    // Set by hand to a known value, so a cancelled dialog that still touched the size would show.
    g_mainState.screenFont.nPntSizeTenths = 120;
    command(IDM_FONTS);
    ASSERT_EQ(TestFontDialogLog().size(), 1u);
    // The screen's face at start-up need not be one the dialog offers; it still starts upright.
    EXPECT_FALSE(TestFontDialogLog()[0].bStartItalic);
    EXPECT_EQ(ini(), "");
    EXPECT_EQ(g_mainState.screenFont.nPntSizeTenths, 120);
}

TEST_F(FontChoiceTest, AChosenFontIsStoredKeyByKeyAndKeptOverARestart) {
    std::string szFace = otherFace();
    ASSERT_FALSE(szFace.empty());
    // The fourth value asks for bold, which must come back as FW_BOLD in the LOGFONT and as 700 in
    // the file.
    TestScriptFontDialog({true, szFace, 100, true, false});
    command(IDM_FONTS);
    EXPECT_EQ(g_mainState.screenFont.nPntSizeTenths, 100);
    EXPECT_EQ(std::string(g_mainState.screenFont.lf.lfFaceName), szFace);
    EXPECT_EQ(g_mainState.screenFont.lf.lfWeight, FW_BOLD);
    std::string szIni = ini();
    // Listed in the order the keys must have in the file; the loop below checks the order as well
    // as the presence.
    const char *aszKeys[] = {
        "logicalf.height",         "logicalf.width",         "logicalf.escapement",
        "logicalf.orientation",    "logicalf.weight",        "logicalf.Italic",
        "logicalf.underline",      "logicalf.strikeout",     "logicalf.charset",
        "logicalf.outprecision",   "logicalf.clipprecision", "logicalf.quality",
        "logicalf.pitchandfamily", "logicalf.facename",      "logicalf.npntsizetenths",
    };
    size_t nAt = 0;
    for (const char *szKey : aszKeys) {
        // The leading newline ties the match to the start of a line. The first key has one too,
        // because the section header stands above it.
        size_t n = szIni.find(std::string("\n") + szKey + "=");
        ASSERT_NE(n, std::string::npos) << szKey;
        EXPECT_GT(n, nAt) << szKey << " out of order";
        nAt = n;
    }
    // The closing newline is part of the search, so 1000 would not pass for 100.
    EXPECT_NE(szIni.find("logicalf.npntsizetenths=100\n"), std::string::npos);
    EXPECT_NE(szIni.find("logicalf.facename=" + szFace + "\n"), std::string::npos);
    EXPECT_NE(szIni.find("logicalf.weight=700\n"), std::string::npos);
    short nLineHeight = g_mainState.screenFont.nLineHeight;

    // A stored height that no longer fits the size is not what the next start goes by.
    WritePrivateProfileString("FontInfo", "logicalf.height", "-77", INI_FILE);
    // The height on disk is now -77 while the size still says 100, so the checks below tell which
    // of the two the start uses.
    restart();
    EXPECT_EQ(g_mainState.screenFont.nPntSizeTenths, 100);
    EXPECT_EQ(std::string(g_mainState.screenFont.lf.lfFaceName), szFace);
    EXPECT_EQ(g_mainState.screenFont.nLineHeight, nLineHeight);
    // Tenths of a point to pixels: 720 tenths make an inch, so at 96 pixels per inch 100 gives 100
    // * 96 / 720 = 13.3, rounded to 13 and negated to mean character height.
    EXPECT_EQ(g_mainState.screenFont.lf.lfHeight,
              -MulDiv(100, GetDeviceCaps(GetDC(mainWindow()), LOGPIXELSY), 720));
}

TEST_F(FontChoiceTest, InFileLinesTheViewIsMeasuredAgainAndTheFileKept) {
    std::string szSource = dir.write("a.c", "int a;\nint b;\nint c;\n");
    readFile(szSource);
    // A mark set by hand on the second line, not present in the text. Reading the file again would
    // rebuild the line table and lose it, so its survival shows that the file was kept.
    fnMainFile()->lineStore.lhpLineInfoArr[1] |= LI_MASKED | LI_SHOWN_MASKED;
    std::string szFace = otherFace();
    TestScriptFontDialog({true, szFace, 240});
    size_t nBoxes = TestMessageBoxLog().size();
    command(IDM_FONTS);
    EXPECT_EQ(TestMessageBoxLog().size(), nBoxes);
    EXPECT_EQ(g_mainState.fileView.nLinePitch, g_mainState.screenFont.nLineHeight);
    EXPECT_GT(g_mainState.screenFont.nLineHeight, 24);
    EXPECT_TRUE(fnMainFile()->lineStore.lhpLineInfoArr[1] & LI_MASKED);
    EXPECT_EQ(fnLineCount(fnMainFile()), 3);
}

TEST_F(FontChoiceTest, InPrinterLinesItAsksFirstThenReadsTheFileAgain) {
    std::string szText;
    for (int i = 1; i <= 200; i++)
        szText += "int item" + std::to_string(i) + ";\n";
    std::string szSource = dir.write("b.c", szText);
    // Has to be set before readFile, since the lines are laid out for the printer while the file
    // is read.
    g_mainState.settings.nScrLineStyle = SL_PRINTER_LINES;
    readFile(szSource);
    for (int i = 0; i < 30; i++)
        SendMessage(mainWindow(), WM_VSCROLL, SB_LINEDOWN, 0);
    ASSERT_EQ(g_mainState.fileView.lTopLine, 30);
    WORD nPages = g_mainState.pageMetrics.nPageCount;

    // Cancel in the question: no dialog.
    TestScriptMessageBoxes({IDCANCEL});
    command(IDM_FONTS);
    EXPECT_TRUE(TestFontDialogLog().empty());
    ASSERT_EQ(TestMessageBoxLog().size(), 1u);
    EXPECT_EQ(TestMessageBoxLog()[0].szText, FONT_QUESTION);
    EXPECT_EQ(TestMessageBoxLog()[0].uButtons, (UINT)MB_OKCANCEL);

    // Two answers for two boxes: the question before the dialog, then the notice about pages after
    // the file is read again.
    TestScriptMessageBoxes({IDOK, IDOK});
    // Same face, larger size: 20-point lines leave fewer to a page, so the page count must rise.
    TestScriptFontDialog({true, g_mainState.screenFont.lf.lfFaceName, 200});
    size_t nCompanions = TestWinExecLog().size();
    command(IDM_FONTS);
    ASSERT_EQ(TestMessageBoxLog().size(), 3u);
    EXPECT_EQ(TestMessageBoxLog()[1].szText, FONT_QUESTION);
    EXPECT_EQ(TestMessageBoxLog()[2].szText,
              "Pages may have changed. Make sure that you \n\rare satisfied with pages chosen "
              "for the report \n\rin the Report window.");
    // Reading the file again for a new font must not start another program, so the log stays as
    // long as it was.
    EXPECT_EQ(TestWinExecLog().size(), nCompanions);
    EXPECT_GT(g_mainState.pageMetrics.nPageCount, nPages);
    EXPECT_EQ(g_mainState.settings.nRptLastPage, g_mainState.pageMetrics.nPageCount);
    EXPECT_EQ(g_mainState.fileView.lTopLine, 30);
    EXPECT_FALSE(g_mainState.bReRead);
}

TEST_F(FontChoiceTest, WithoutAPrinterTheDialogIsNotShown) {
    dir.write("WIN.INI", "[windows]\ndevice=\n");
    short nSize = g_mainState.screenFont.nPntSizeTenths;
    // Stays unused if the command works. Were the dialog shown, it would be logged and the size
    // would become 100.
    TestScriptFontDialog({true, "Anything", 100});
    command(IDM_FONTS);
    EXPECT_TRUE(TestFontDialogLog().empty());
    ASSERT_EQ(TestMessageBoxLog().size(), 1u);
    EXPECT_EQ(
        TestMessageBoxLog()[0].szText,
        "Printer information is not \n\ravailable.  Please install a \n\rprinter in Windows.");
    EXPECT_EQ(TestMessageBoxLog()[0].szCaption, "Tallyquil");
    EXPECT_EQ(g_mainState.screenFont.nPntSizeTenths, nSize);
    EXPECT_EQ(ini(), "");
}

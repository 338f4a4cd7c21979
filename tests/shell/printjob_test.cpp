// Print jobs on a PDF printer, read back from paper: pages, page range, header and page
// number, the shading of masked lines, the report, and every way a job can fail.
#include "model/loadedfile.h"
#include "model/options.h"
#include "model/report.h"
#include "platform/testing.h"
#include "print/compose.h"
#include "print/metrics.h"
#include "print/printjob.h"
#include "print/screenfont.h"
#include "print/screenlines.h"
#include "res/canceldlg.h"
#include "support/failing_memory.h"
#include "support/pdf_reader.h"
#include "support/print_records.h"
#include "support/store_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> numberedLines(int nCount) {
    std::vector<std::string> v;
    for (int i = 1; i <= nCount; i++)
        v.push_back("line " + std::to_string(i) + " text");
    return v;
}

// Each job prints the records of its own: a file, the settings, the font, the page and the
// composition, as a window or the batch command holds them.
class PrintJobTest : public ::testing::Test {
  protected:
    TempDir dir;
    TestPrintRecords print;
    LoadedFile &file = print.file;
    Settings &settings = print.settings;
    ScreenFont &font = print.font;
    PageMetrics &metrics = print.metrics;
    Composition &comp = print.comp;
    PrintRecords &records = print.records;

    void SetUp() override {
        setenv("TALLYQUILL_HOME", dir.path().c_str(), 1);
        TestReset();
        fnAddCancelDialog();
        ASSERT_TRUE(fnCreateLineStore(&file));
        useDefaultPrinter("Metrics PDF,PDF," + dir.file("metrics.pdf"));
        GetObject(GetStockObject(SYSTEM_FIXED_FONT), sizeof(LOGFONT), &font.lf);
        font.nPntSizeTenths = 100;
        PlatformSetPdfPaper("Letter", 300);
    }
    void TearDown() override {
        fnFreePrintBlocks(&comp);
        TestReset();
        unsetenv("TALLYQUILL_HOME");
    }

    void useDefaultPrinter(const std::string &szEntry) {
        dir.write("WIN.INI", "[windows]\ndevice=" + szEntry + "\n");
    }

    // Top and bottom margins that leave room for exactly nLines printer lines on the page.
    void linesPerPage(int nLines) {
        ASSERT_EQ(fnPageMetrics(nullptr, records), 1);
        double dRoom = (nLines + 0.5) * metrics.nPitch;
        settings.dMarginTB = (metrics.nVertRes - dRoom) / 2 / 300.0;
        ASSERT_EQ(fnPageMetrics(nullptr, records), 1);
        ASSERT_EQ(metrics.nLinesPerPage, nLines);
    }

    // A fresh start of the logs and scripts with each file, as a job's first step.
    void load(const std::vector<std::string> &lines, const std::vector<WORD> &infos = {}) {
        TestReset();
        fnTestStoreLines(&file, lines, infos);
        fnAddCancelDialog();
    }

    void buildReport() { fnBuildReport(&file, settings, metrics.nLinesPerPage, "demo.c", 0); }

    std::string out() const { return dir.file("out.pdf"); }

    // The Print dialog answered with the PDF printer writing out.pdf.
    void answerDialog(bool bPageRange = false, WORD nFrom = 0, WORD nTo = 0) {
        // The first field accepts the dialog; the tests for a cancelled dialog pass false there.
        // From and to matter only when bPageRange is true.
        TestScriptPrintDialog({true, bPageRange, nFrom, nTo, "Out,PDF," + out()});
    }

    // The lines of each page, runs of blanks as one: pdftotext places words by their position
    // and may make a run one blank shorter or longer.
    std::vector<std::vector<std::string>> pageLines() const {
        // In each inner vector element 0 is the header, the last is the page number, and the
        // printer lines lie between. Text row r of a page is therefore at index r counted from 1,
        // and a full page of 50 lines has 52 entries.
        std::vector<std::vector<std::string>> v;
        for (const std::string &szPage : pdf::pageTexts(out())) {
            v.emplace_back();
            for (const std::string &szLine : pdf::lines(szPage))
                v.back().push_back(squeezed(szLine));
        }
        return v;
    }

    // A blank is kept only at the start or after a non-blank, so "   a  b" becomes " a b". The one
    // leading blank that survives still tells an indented continuation from a line at the left
    // edge.
    static std::string squeezed(const std::string &sz) {
        std::string out;
        for (char c : sz)
            if (c != ' ' || out.empty() || out.back() != ' ')
                out += c;
        return out;
    }

    static std::string trimmed(const std::string &sz) {
        // A string of blanks alone gives npos, which substr would reject with an exception, so
        // that case returns an empty string. Trailing blanks are left in place.
        size_t n = sz.find_first_not_of(' ');
        return n == std::string::npos ? std::string() : sz.substr(n);
    }
};

TEST_F(PrintJobTest, AllPagesWithHeaderAboveAndPageNumberBelow) {
    load(numberedLines(120));
    linesPerPage(50);
    answerDialog();
    TestRecordDrawing(true);
    EXPECT_EQ(fnPrintFile(nullptr, nullptr, records, "demo.c", 0), 0);
    TestRecordDrawing(false);

    std::vector<std::vector<std::string>> pages = pageLines();
    ASSERT_EQ(pages.size(), 3u);
    for (size_t p = 0; p < pages.size(); p++) {
        SCOPED_TRACE(p);
        ASSERT_GE(pages[p].size(), 3u);
        EXPECT_EQ(trimmed(pages[p].front()), "demo.c");
        EXPECT_EQ(trimmed(pages[p].back()), "-" + std::to_string(p + 1) + "-");
    }
    EXPECT_EQ(pages[0][1], "1. line 1 text");
    EXPECT_EQ(pages[0][50], "50. line 50 text");
    EXPECT_EQ(pages[1][1], "51. line 51 text");
    EXPECT_EQ(pages[2].size(), 20u + 2);

    // Header and number centred over the text area, at the heights the metrics give.
    const PageMetrics &pm = metrics;
    int nFrames = 0;
    for (const TestDrawCall &d : TestDrawLog()) {
        if (d.szText == "demo.c" || d.szText == "-1-") {
            EXPECT_EQ(d.x, pm.nPrintWidth / 2 + pm.nOriginX);
            EXPECT_EQ(d.y, d.szText == "demo.c" ? pm.nHeaderY : pm.nFooterY);
            nFrames++;
        }
    }
    EXPECT_EQ(nFrames, 3 + 1); // a header on each page, and the first number
    EXPECT_TRUE(TestMessageBoxLog().empty());
}

TEST_F(PrintJobTest, TheDialogOpensOnPageOneToOne) {
    load(numberedLines(3));
    answerDialog();
    EXPECT_EQ(fnPrintFile(nullptr, nullptr, records, "demo.c", 0), 0);
    ASSERT_EQ(TestPrintDialogLog().size(), 1u);
    const PRINTDLG &pd = TestPrintDialogLog()[0];
    EXPECT_EQ(pd.Flags, (DWORD)(PD_RETURNDC | PD_NOSELECTION | PD_PAGENUMS));
    EXPECT_EQ(pd.nFromPage, 1);
    EXPECT_EQ(pd.nToPage, 1);
    EXPECT_EQ(pd.nMinPage, 1);
    EXPECT_EQ(pd.nMaxPage, 65534);
    EXPECT_EQ(pd.nCopies, 1);
    ASSERT_EQ(TestPrintJobLog().size(), 1u);
    EXPECT_EQ(TestPrintJobLog()[0].szDocName, "Tallyquill");
}

TEST_F(PrintJobTest, PagesTwoToThreePrintPrinterLines50To149) {
    std::vector<std::string> lines = numberedLines(200);
    // File line 50 makes printer lines 49 and 50: it straddles the start of page 2, which
    // begins with its continuation.
    lines[49] = "line 50 " + std::string(60, 'a') + " " + std::string(60, 'b');
    load(lines);
    linesPerPage(50);
    answerDialog(true, 2, 3);
    EXPECT_EQ(fnPrintFile(nullptr, nullptr, records, "demo.c", 0), 0);

    std::vector<std::vector<std::string>> pages = pageLines();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(trimmed(pages[0].back()), "-2-");
    EXPECT_EQ(trimmed(pages[1].back()), "-3-");
    EXPECT_EQ(pages[0][1], " " + std::string(60, 'b')); // indented by the prefix
    EXPECT_EQ(pages[0][2], "51. line 51 text");
    EXPECT_EQ(pages[1][1], "100. line 100 text");
    EXPECT_EQ(pages[1][50], "149. line 149 text");
    EXPECT_EQ(pages[0].size(), 52u);
    EXPECT_EQ(pages[1].size(), 52u);
}

TEST_F(PrintJobTest, ARangePastTheEndPrintsNoPageAndSucceeds) {
    load(numberedLines(30));
    linesPerPage(50);
    answerDialog(true, 4, 6);
    EXPECT_EQ(fnPrintFile(nullptr, nullptr, records, "demo.c", 0), 0);
    EXPECT_FALSE(std::filesystem::exists(out()));
    ASSERT_EQ(TestPrintJobLog().size(), 1u);
    EXPECT_TRUE(TestPrintJobLog()[0].bEnded);
    EXPECT_EQ(TestPrintJobLog()[0].nPages, 0);
}

TEST_F(PrintJobTest, OrphanRightPutsContinuationsAgainstTheRightMargin) {
    load({"short", std::string(20, 'w') + " " + std::string(120, 'z') + " tail"});
    settings.nOrphanAdjust = OA_RIGHT;
    answerDialog();
    TestRecordDrawing(true);
    EXPECT_EQ(fnPrintFile(nullptr, nullptr, records, "demo.c", 0), 0);
    TestRecordDrawing(false);
    int nWidth = metrics.nCharsPerLine;
    std::vector<std::string> texts;
    for (const TestDrawCall &d : TestDrawLog())
        if (d.szCall == "TextOut" && d.x == metrics.nOriginX)
            texts.push_back(d.szText);
    ASSERT_EQ(texts.size(), 4u); // "short" and three pieces
    EXPECT_EQ(texts[1].rfind("2.     www", 0), 0u);
    for (int n = 2; n <= 3; n++) {
        EXPECT_EQ((int)texts[n].size(), nWidth) << texts[n];
    }
    EXPECT_EQ(texts[3].substr(texts[3].size() - 4), "tail");
}

// UTF-8 text is printed as its characters, Latin-1 bytes as before: the header, and a line
// wrapped at W whose break falls between two multibyte characters, which the paper shows
// whole on either side; a right-justified continuation counts characters to the margin.
TEST_F(PrintJobTest, Utf8TextPrintsWholeCharactersAcrossTheBreak) {
    ASSERT_EQ(fnPageMetrics(nullptr, records), 1);
    int nWidth = metrics.nCharsPerLine;
    ASSERT_GT(nWidth, 20);
    const std::string szE = "\xc3\xa9", szU = "\xc3\xbc"; // e acute, u umlaut
    // Prefix, then W - 8 letters and an e acute: the piece is full; u umlaut starts the next.
    std::string szLong = std::string((size_t)(nWidth - 8), 'a') + szE + szU + "ber";
    load({"int caf" + szE + " = 1; /* na" + "\xc3\xaf" + "ve */", szLong, "caf\xe9 latin"});
    settings.nOrphanAdjust = OA_RIGHT;
    answerDialog();
    TestRecordDrawing(true);
    EXPECT_EQ(fnPrintFile(nullptr, nullptr, records, ("caf" + szE + ".c").c_str(), 0), 0);
    TestRecordDrawing(false);

    std::vector<std::vector<std::string>> pages = pageLines();
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_GE(pages[0].size(), 6u);
    EXPECT_EQ(trimmed(pages[0][0]), "caf" + szE + ".c");
    EXPECT_EQ(pages[0][1], "1. int caf" + szE + " = 1; /* na\xc3\xafve */");
    EXPECT_EQ(pages[0][2], "2. " + std::string((size_t)(nWidth - 8), 'a') + szE);
    EXPECT_EQ(trimmed(pages[0][3]), szU + "ber");
    EXPECT_EQ(pages[0][4], "3. caf" + szE + " latin"); // the Latin-1 byte, as Latin-1
    std::vector<std::string> continuations;
    for (const TestDrawCall &d : TestDrawLog())
        if (d.szCall == "TextOut" && d.szText.find(szU + "ber") != std::string::npos)
            continuations.push_back(d.szText);
    ASSERT_EQ(continuations.size(), 1u);
    EXPECT_EQ(PlatformCharCount(continuations[0].c_str(), -1), nWidth) << continuations[0];
    EXPECT_TRUE(TestMessageBoxLog().empty());
}

class ShadingTest : public PrintJobTest {
  protected:
    // Prints a file whose second line is masked and renders its page at 100 dpi: a third of
    // the device's pixels.
    pdf::Picture printMasked(short nVersion, int nMasked, const std::string &szPng) {
        load({"int visible = 1;", "int secret_value = 42;", "int after = 2;"}, {0, LI_MASKED, 0});
        settings.nGdiVersion = nVersion;
        answerDialog();
        EXPECT_EQ(fnPrintFile(nullptr, nullptr, records, "demo.c", nMasked), 0);
        // Kept for a person to look at: $TQ_PRINT_PICTURES, else a folder in /tmp.
        const char *szDir = std::getenv("TQ_PRINT_PICTURES");
        std::string szPictures = szDir ? szDir : "/tmp/tallyquill-print-pictures";
        std::filesystem::create_directories(szPictures);
        return pdf::render(out(), 1, 100, szPictures + "/" + szPng);
    }

    // The band of printer line r: from the first text column to the end of its text.
    struct Band {
        int x0, x1, y0, y1;
    };
    Band band(int nRow, int nFromColumn, int nLen) const {
        const PageMetrics &pm = metrics;
        int y = nRow * pm.nPitch + pm.nOriginY - pm.nExtLeading;
        return Band{(pm.nOriginX + nFromColumn * pm.nCharWidth) / 3 + 1,
                    (pm.nOriginX + nLen * pm.nCharWidth) / 3 - 1, y / 3 + 1,
                    (y + pm.nLineHeight) / 3 - 1};
    }
    static double gray(const pdf::Picture &pic, const Band &b) {
        return pdf::share(pic, b.x0, b.y0, b.x1, b.y1, 170, 215);
    }
    static double black(const pdf::Picture &pic, const Band &b) {
        return pdf::share(pic, b.x0, b.y0, b.x1, b.y1, 0, 40);
    }
    static double white(const pdf::Picture &pic, const Band &b) {
        return pdf::share(pic, b.x0, b.y0, b.x1, b.y1, 250, 255);
    }

    static const int nSecretLen = 7 + 22; // prefix and "int secret_value = 42;"
};

TEST_F(ShadingTest, Version1PrintFileShadesTheMaskedLineLightGray) {
    pdf::Picture pic = printMasked(GDI_VERSION1, 0, "v1_file.png");
    ASSERT_GT(pic.nWidth, 0);
    Band masked = band(1, 0, nSecretLen);
    EXPECT_GT(gray(pic, masked), 0.6); // the band, with the text on it
    EXPECT_LT(black(pic, masked), 0.3);
    // Not one white pixel may remain: the gray has to run on behind the letters and the blanks
    // between words.
    EXPECT_EQ(white(pic, masked), 0.0);
    // Column 16 is still inside the printed text, as the 7 characters of the prefix come before
    // the 16 of "int visible = 1;". The band holds letters as well as paper, hence a share well
    // below 1.
    EXPECT_GT(white(pic, band(0, 0, 16)), 0.6); // the unmasked line stays on white
    EXPECT_LT(gray(pic, band(0, 0, 16)), 0.1);
    EXPECT_NE(pdf::pageTexts(out())[0].find("secret_value"), std::string::npos);
}

TEST_F(ShadingTest, Version1PrintMaskedFileCoversAllButThePrefix) {
    pdf::Picture pic = printMasked(GDI_VERSION1, 1, "v1_masked.png");
    ASSERT_GT(pic.nWidth, 0);
    // The cover starts at column 7, just after the prefix, so the line number stays readable in
    // this version.
    EXPECT_GT(black(pic, band(1, 7, nSecretLen)), 0.98);
    Band prefix = band(1, 0, 3); // "2." on light gray, readable
    EXPECT_GT(gray(pic, prefix), 0.5);
    EXPECT_GT(black(pic, prefix), 0.02);
    std::string szText = pdf::pageTexts(out())[0];
    EXPECT_EQ(szText.find("secret"), std::string::npos); // nothing to read under the cover
    EXPECT_NE(szText.find("2."), std::string::npos);
    EXPECT_NE(szText.find("int after = 2;"), std::string::npos);
}

TEST_F(ShadingTest, Version2ShadesWithTheTextBackground) {
    pdf::Picture pic = printMasked(GDI_VERSION2, 0, "v2_file.png");
    ASSERT_GT(pic.nWidth, 0);
    EXPECT_GT(gray(pic, band(1, 0, nSecretLen)), 0.5);
    // This must come before the second printMasked, which replaces the PDF.
    EXPECT_NE(pdf::pageTexts(out())[0].find("secret_value"), std::string::npos);

    pic = printMasked(GDI_VERSION2, 1, "v2_masked.png");
    EXPECT_GT(black(pic, band(1, 0, nSecretLen)), 0.98); // prefix included
    std::string szText = pdf::pageTexts(out())[0];
    EXPECT_EQ(szText.find("secret"), std::string::npos);
    // The prefix is the only place where "2." could come from: the third line ends in "2;" and the
    // header is "demo.c". Its absence shows that the line number was left out along with the text.
    EXPECT_EQ(szText.find("2."), std::string::npos);
    EXPECT_NE(szText.find("3."), std::string::npos);
}

// A hand-edited "version" is no licence to print masked text readable: any value other than
// Version 1 shades and covers as Version 2 does.
TEST_F(ShadingTest, AnyOtherVersionShadesAndCoversAsVersion2Does) {
    // The casts give the list the element type short, the type of the setting. The values lie
    // above and below the valid ones, with zero between; the pictures share one name, so only
    // those of the last value are kept.
    for (short nVersion : {(short)212, (short)0, (short)-1}) {
        SCOPED_TRACE(nVersion);
        pdf::Picture pic = printMasked(nVersion, 0, "other_version_file.png");
        EXPECT_GT(gray(pic, band(1, 0, nSecretLen)), 0.5);
        EXPECT_GT(white(pic, band(0, 0, 16)), 0.6);

        pic = printMasked(nVersion, 1, "other_version_masked.png");
        EXPECT_GT(black(pic, band(1, 0, nSecretLen)), 0.98);
        std::string szText = pdf::pageTexts(out())[0];
        EXPECT_EQ(szText.find("secret"), std::string::npos);
        EXPECT_NE(szText.find("int after = 2;"), std::string::npos);
    }
}

// ---- Failures and the Cancel box -------------------------------------------------------------

TEST_F(PrintJobTest, NothingLoadedOrDialogCancelledPrintsNothing) {
    load({});
    answerDialog();
    EXPECT_EQ(fnPrintFile(nullptr, nullptr, records, "demo.c", 0), 1);
    EXPECT_TRUE(TestPrintDialogLog().empty()); // not even the dialog

    load(numberedLines(3));
    TestScriptPrintDialog({false, false, 0, 0, ""});
    EXPECT_EQ(fnPrintFile(nullptr, nullptr, records, "demo.c", 0), 1);
    EXPECT_EQ(TestPrintDialogLog().size(), 1u);
    EXPECT_TRUE(TestPrintJobLog().empty());
    EXPECT_TRUE(TestDialogLog().empty());
    EXPECT_EQ(TestGdiObjectCount(), 0);
}

TEST_F(PrintJobTest, CancellingStopsTheJobAndDropsTheDocument) {
    load(numberedLines(200));
    linesPerPage(50);
    answerDialog();
    std::string szCaption;
    UINT uCloseState = 0;
    TestSetPrintPageHook([&](int nPage) {
        if (nPage != 2)
            return;
        ASSERT_NE(hCancelBox, nullptr);
        char sz[64];
        GetWindowText(hCancelBox, sz, sizeof sz);
        szCaption = sz;
        uCloseState = GetMenuState(GetSystemMenu(hCancelBox, FALSE), SC_CLOSE, MF_BYCOMMAND);
        // The user presses Cancel; the abort procedure's loop hands it to the box.
        PostMessage(hCancelBox, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(fnPrintFile(nullptr, nullptr, records, "demo.c", 0), 1);
    EXPECT_EQ(szCaption, "Tallyquill");
    EXPECT_TRUE(uCloseState & MF_GRAYED);
    EXPECT_EQ(bPrintAborted, 1);
    EXPECT_EQ(hCancelBox, nullptr);
    ASSERT_EQ(TestPrintJobLog().size(), 1u);
    EXPECT_EQ(TestPrintJobLog()[0].nPages, 2);
    EXPECT_TRUE(TestPrintJobLog()[0].bDropped);
    EXPECT_FALSE(std::filesystem::exists(out()));
    EXPECT_TRUE(fnPrintQueueEmpty(&comp.printLineQueue));
    EXPECT_EQ(TestGdiObjectCount(), 0);
}

TEST_F(PrintJobTest, PrintingSystemFailures) {
    struct Row {
        const char *szName;
        int nEscape;
        int nSkip;
        int nPagesLogged; // -1: no document at all
    };
    const Row rows[] = {{"STARTDOC", STARTDOC, 0, -1},
                        {"NEWFRAME of page 2", NEWFRAME, 1, 1},
                        {"ENDDOC", ENDDOC, 0, 3}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.szName);
        load(numberedLines(120));
        linesPerPage(50);
        answerDialog();
        TestFailPrintEscape(r.nEscape, r.nSkip);
        EXPECT_EQ(fnPrintFile(nullptr, nullptr, records, "demo.c", 0), 1);
        EXPECT_FALSE(std::filesystem::exists(out()));
        EXPECT_EQ(hCancelBox, nullptr); // destroyed at the end of the job
        EXPECT_EQ(bPrintAborted, 0);
        if (r.nPagesLogged < 0) {
            EXPECT_TRUE(TestPrintJobLog().empty());
        } else {
            ASSERT_EQ(TestPrintJobLog().size(), 1u);
            EXPECT_EQ(TestPrintJobLog()[0].nPages, r.nPagesLogged);
            EXPECT_FALSE(TestPrintJobLog()[0].bEnded);
        }
        EXPECT_EQ(TestGdiObjectCount(), 0);
    }
}

TEST_F(PrintJobTest, WithoutADefaultPrinterThePreviousMetricsServe) {
    load(numberedLines(120));
    linesPerPage(50);
    useDefaultPrinter("");
    answerDialog();
    EXPECT_EQ(fnPrintFile(nullptr, nullptr, records, "demo.c", 0), 0);
    ASSERT_EQ(TestMessageBoxLog().size(), 1u);
    EXPECT_EQ(TestMessageBoxLog()[0].szCaption, "Tallyquil");
    EXPECT_EQ(
        TestMessageBoxLog()[0].szText,
        "Printer information is not \n\ravailable.  Please install a \n\rprinter in Windows.");
    EXPECT_EQ(pdf::pageCount(out()), 3);
}

TEST_F(PrintJobTest, PieceAllocationFailureStillPrintsWhatWasBuilt) {
    load(numberedLines(3));
    answerDialog();
    // The second piece: "2.     line 2 text" and its zero.
    FailingMemory fail(1, 1, FailingMemory::exactly(FailingMemory::MALLOC, 19));
    EXPECT_EQ(fnPrintFile(nullptr, nullptr, records, "demo.c", 0), 0);
    ASSERT_EQ(TestMessageBoxLog().size(), 1u);
    EXPECT_EQ(TestMessageBoxLog()[0].szText, "Local heap cannot allocate space.");
    std::vector<std::vector<std::string>> pages = pageLines();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].size(), 2u + 2); // line 2 lost its only piece
}

// ---- Printer Lines mode ----------------------------------------------------------------------

TEST_F(PrintJobTest, ScreenLinesPrintPageForPageLikeTheFile) {
    comp.pfnMeasure = fnMeasureForComposition;
    comp.pMeasureContext = &records;
    load(numberedLines(120), std::vector<WORD>(120, 0));
    ASSERT_TRUE(fnAllocPrintBlocks(&comp));
    linesPerPage(50);
    answerDialog();
    EXPECT_EQ(fnPrintFile(nullptr, nullptr, records, "demo.c", 0), 0);
    std::vector<std::vector<std::string>> filePages = pageLines();
    ASSERT_TRUE(fnBuildScreenLinesStore(nullptr, records));
    answerDialog();
    EXPECT_EQ(fnPrintScreenLines(nullptr, nullptr, records, "demo.c", 0), 0);
    comp.pfnMeasure = nullptr;
    fnFreePrintBlocks(&comp);
    EXPECT_EQ(pageLines(), filePages);
}

// ---- The report ------------------------------------------------------------------------------

TEST_F(PrintJobTest, ReportInThePrintersOwnFontFromTheTopLeftCorner) {
    useDefaultPrinter("Report,PDF," + out());
    load(numberedLines(5));
    buildReport();
    ASSERT_EQ(file.reportText.nLineCount, REPORT_LINES);
    TestRecordDrawing(true);
    EXPECT_EQ(fnPrintReport(nullptr, nullptr, records), 0);
    TestRecordDrawing(false);
    EXPECT_EQ(pdf::pageCount(out()), 1);
    std::vector<int> ys;
    for (const TestDrawCall &d : TestDrawLog()) {
        if (d.szCall == "TextOut") {
            EXPECT_EQ(d.x, 0);
            ys.push_back(d.y);
        }
    }
    ASSERT_EQ(ys.size(), (size_t)REPORT_LINES);
    // 1.2 line heights of the printer's 12-point font apart.
    int nPitch = ys[1] - ys[0];
    EXPECT_GE(nPitch, 60);
    for (size_t k = 0; k < ys.size(); k++)
        EXPECT_EQ(ys[k], (int)k * nPitch);
    std::string szText = pdf::pageTexts(out())[0];
    for (WORD n = 0; n < file.reportText.nLineCount; n++) {
        std::string szLine = trimmed(file.reportText.szLines[n]);
        if (!szLine.empty()) {
            EXPECT_NE(squeezed(szText).find(squeezed(szLine)), std::string::npos) << szText;
        }
    }
    fnReleaseReport(&file);
}

TEST_F(PrintJobTest, ReportFailures) {
    useDefaultPrinter("Report,PDF," + out());
    load(numberedLines(5));
    fnReleaseReport(&file); // no report yet
    EXPECT_EQ(fnPrintReport(nullptr, nullptr, records), 1);
    EXPECT_TRUE(TestPrintJobLog().empty());

    buildReport();
    useDefaultPrinter("");
    EXPECT_EQ(fnPrintReport(nullptr, nullptr, records), 1);
    EXPECT_TRUE(TestMessageBoxLog().empty()); // no message of its own

    useDefaultPrinter("Report,PDF," + out());
    for (int nEscape : {STARTDOC, NEWFRAME, ENDDOC}) {
        SCOPED_TRACE(nEscape);
        TestFailPrintEscape(nEscape);
        EXPECT_EQ(fnPrintReport(nullptr, nullptr, records), 1);
        EXPECT_FALSE(std::filesystem::exists(out()));
        EXPECT_EQ(hCancelBox, nullptr);
    }
    TestSetPrintPageHook(
        [](int) { PostMessage(hCancelBox, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
    EXPECT_EQ(fnPrintReport(nullptr, nullptr, records), 1);
    EXPECT_EQ(bPrintAborted, 1);
    EXPECT_FALSE(std::filesystem::exists(out()));
    fnReleaseReport(&file);
    EXPECT_EQ(TestGdiObjectCount(), 0);
}

} // namespace

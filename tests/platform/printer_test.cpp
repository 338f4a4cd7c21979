// Printer DCs read back from paper: the PDF printer's pages through pdftotext and pdftoppm,
// the escapes and their failures, the default printer, and the print dialog's answers.
#include "platform/testing.h"
#include "platform/win.h"
#include "support/failing_memory.h"
#include "support/pdf_reader.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Prints through printer DCs and reads the resulting PDF files back to check pages, text and
// positions. Each test works in its own temporary directory, which also serves as the home where
// WIN.INI is looked up. A document runs from STARTDOC through one NEWFRAME per page to ENDDOC, and
// the tests break that order, or make steps fail on purpose, to see what remains on disk and in
// the job log. The last tests cover the choice of default printer and scripted answers to the
// print dialog.
class PrinterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestReset();
        setenv("TALLYQUILL_HOME", dir.path().c_str(), 1);
        PlatformSetDefaultPrinter(nullptr);
        PlatformSetPdfPaper("Letter", 300);
    }
    void TearDown() override {
        TestReset();
        PlatformSetPdfPaper("Letter", 300);
        unsetenv("TALLYQUILL_HOME");
    }

    // For this driver the port argument is the path of the file to write. The caller deletes the
    // DC.
    HDC pdfDC(const std::string &szFile) {
        return CreateDC("PDF", "Tallyquill PDF", dir.file(szFile).c_str(), nullptr);
    }

    // The escape takes the name's length as its count, without the terminator. A positive result
    // means a document is open; failure gives SP_ERROR.
    static int startDoc(HDC hdc, const char *szName = "Tallyquill") {
        return Escape(hdc, STARTDOC, (int)std::strlen(szName), szName, nullptr);
    }

    static void line(HDC hdc, int y, const char *szText) {
        TextOut(hdc, 100, y, szText, (int)std::strlen(szText));
    }

    // Returns the entry in the form WIN.INI uses: name, driver and port, with commas between them.
    std::string defaultPrinter() {
        char sz[256];
        PlatformDefaultPrinter(sz, sizeof sz);
        return sz;
    }

    TempDir dir;
};

TEST_F(PrinterTest, PdfPrinterReportsItsPaperAndResolution) {
    struct Row {
        const char *szPaper;
        int nDpi;
        int nWidth, nHeight;
    };
    const Row rows[] = {{"Letter", 300, 2550, 3300},
                        {"A4", 300, 2479, 3508} /* Qt holds A4 as 595 x 842 points */,
                        {"letter", 150, 1275, 1650}};
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.szPaper) + " " + std::to_string(r.nDpi));
        ASSERT_TRUE(PlatformSetPdfPaper(r.szPaper, r.nDpi));
        HDC hdc = pdfDC("out.pdf");
        ASSERT_NE(hdc, nullptr);
        EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), r.nWidth);
        EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), r.nHeight);
        EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), r.nDpi);
        EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSY), r.nDpi);
        EXPECT_EQ(GetDeviceCaps(hdc, TECHNOLOGY), DT_RASPRINTER);
        EXPECT_TRUE(GetDeviceCaps(hdc, RASTERCAPS) & RC_BITBLT);
        POINT pt{0, 0};
        EXPECT_GT(Escape(hdc, GETPHYSPAGESIZE, 0, nullptr, &pt), 0);
        EXPECT_EQ(pt.x, r.nWidth); // the whole page is printable
        EXPECT_EQ(pt.y, r.nHeight);
        DeleteDC(hdc);
    }
    EXPECT_FALSE(PlatformSetPdfPaper("Folio Grande", 300));
    EXPECT_FALSE(PlatformSetPdfPaper("A4", 2400));
}

TEST_F(PrinterTest, PrintersThatCannotBeOpened) {
    EXPECT_EQ(CreateDC("LASERDRV", "Office Laser 4", "LPT1:", nullptr), nullptr);
    EXPECT_EQ(CreateDC("PDF", "Tallyquill PDF", "", nullptr), nullptr);
    EXPECT_EQ(CreateDC("CUPS", "no-such-queue-here", "no-such-queue-here", nullptr), nullptr);
    int nObjects = TestGdiObjectCount();
    {
        FailingMemory fail(0, 1);
        EXPECT_EQ(pdfDC("out.pdf"), nullptr);
        EXPECT_EQ(fail.refused(), 1);
    }
    EXPECT_EQ(TestGdiObjectCount(), nObjects);
    HDC hdc = pdfDC("out.pdf");
    ASSERT_NE(hdc, nullptr);
    EXPECT_EQ(TestGdiObjectCount(), nObjects + 1);
    DeleteDC(hdc);
}

TEST_F(PrinterTest, PagesGoOutAtTheEndOfTheDocument) {
    HDC hdc = pdfDC("out.pdf");
    ASSERT_GT(startDoc(hdc, "Job name"), 0);
    line(hdc, 100, "first page text");
    ASSERT_GT(Escape(hdc, NEWFRAME, 0, nullptr, nullptr), 0);
    line(hdc, 100, "second page text");
    ASSERT_GT(Escape(hdc, NEWFRAME, 0, nullptr, nullptr), 0);
    // Two pages are complete, yet the file appears only with ENDDOC. Until then a dropped document
    // can leave the target alone.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.pdf")));
    ASSERT_GT(Escape(hdc, ENDDOC, 0, nullptr, nullptr), 0);
    DeleteDC(hdc);

    EXPECT_EQ(pdf::pageCount(dir.file("out.pdf")), 2); // no empty page after the last NEWFRAME
    std::vector<std::string> pages = pdf::pageTexts(dir.file("out.pdf"));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pages[0].find("first page text"), std::string::npos);
    EXPECT_NE(pages[1].find("second page text"), std::string::npos);
    ASSERT_EQ(TestPrintJobLog().size(), 1u);
    const TestPrintJob &job = TestPrintJobLog()[0];
    EXPECT_EQ(job.szDriver, "PDF");
    EXPECT_EQ(job.szDocName, "Job name");
    EXPECT_EQ(job.nPages, 2);
    EXPECT_TRUE(job.bEnded);
    EXPECT_FALSE(job.bDropped);
    // Nothing of the temporary is left beside the file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(PrinterTest, DrawingLandsWhereTheDeviceCoordinatesSay) {
    HDC hdc = pdfDC("out.pdf");
    ASSERT_GT(startDoc(hdc), 0);
    RECT rc{300, 600, 900, 900}; // one inch by an inch at 300 dpi
    FillRect(hdc, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
    Escape(hdc, NEWFRAME, 0, nullptr, nullptr);
    Escape(hdc, ENDDOC, 0, nullptr, nullptr);
    DeleteDC(hdc);
    // Rendered at 100 dpi, the device coordinates shrink to a third: the rectangle spans 100 to
    // 300 across and 200 to 300 down, and the page is 850 wide. The dark probe stays 2 pixels
    // inside the edges so that smoothing there does not count. The light probe covers the strip
    // left of column 95.
    pdf::Picture pic = pdf::render(dir.file("out.pdf"), 1, 100);
    ASSERT_EQ(pic.nWidth, 850);
    EXPECT_GT(pdf::share(pic, 102, 202, 298, 298, 0, 40), 0.99);
    EXPECT_GT(pdf::share(pic, 0, 0, 95, 850, 215, 255), 0.99);
}

TEST_F(PrinterTest, StockFontsDrawInThePrintersOwnTwelvePointFont) {
    HDC hdc = pdfDC("out.pdf");
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(hdc, &tm));
    // 12 points at 300 dpi: 50 pixels of character height, ten characters to an inch.
    EXPECT_GE(tm.tmHeight, 50);
    EXPECT_LE(tm.tmHeight, 75);
    EXPECT_NEAR(tm.tmAveCharWidth, 30, 2);
    SelectObject(hdc, GetStockObject(DEVICE_DEFAULT_FONT));
    TEXTMETRIC tm2{};
    GetTextMetrics(hdc, &tm2);
    EXPECT_EQ(tm2.tmHeight, tm.tmHeight);
    DeleteDC(hdc);
}

// Nothing printed replaces nothing: the file of that name is what the user had.
TEST_F(PrinterTest, ADocumentWithoutPagesLeavesTheOldFile) {
    dir.write("out.pdf", "an old file");
    HDC hdc = pdfDC("out.pdf");
    // No NEWFRAME follows, so ENDDOC succeeds with zero pages: the job counts as ended, but the
    // old file stays.
    ASSERT_GT(startDoc(hdc), 0);
    EXPECT_GT(Escape(hdc, ENDDOC, 0, nullptr, nullptr), 0);
    DeleteDC(hdc);
    EXPECT_EQ(dir.read("out.pdf"), "an old file");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary is left behind";
    ASSERT_EQ(TestPrintJobLog().size(), 1u);
    EXPECT_EQ(TestPrintJobLog()[0].nPages, 0);
    EXPECT_TRUE(TestPrintJobLog()[0].bEnded);
}

// Every way a document can be dropped leaves the file that was there and no temporary.
TEST_F(PrinterTest, DroppedDocumentsLeaveTheOldFile) {
    enum Way { DELETED_OPEN, ABORTDOC_SENT, NEWFRAME_FAILS, ENDDOC_FAILS, ABORT_PROC_SAYS_STOP };
    // Static because a lambda that becomes a plain function pointer cannot capture a local.
    static int s_nAbortCalls;
    for (Way way :
         {DELETED_OPEN, ABORTDOC_SENT, NEWFRAME_FAILS, ENDDOC_FAILS, ABORT_PROC_SAYS_STOP}) {
        SCOPED_TRACE(way);
        // Starts each round with an empty job log, so the single entry checked at the end is this
        // round's.
        TestReset();
        dir.write("out.pdf", "an old file");
        HDC hdc = pdfDC("out.pdf");
        s_nAbortCalls = 0;
        if (way == ABORT_PROC_SAYS_STOP) {
            // Says go on at the first call, since 1 < 2, and stop at the second. The first page
            // goes through and the second NEWFRAME returns SP_APPABORT. The final count of 2 shows
            // that the procedure is not asked again after it said stop.
            PRINTABORTPROC pfn = [](HDC, int) -> BOOL { return ++s_nAbortCalls < 2; };
            EXPECT_GT(Escape(hdc, SETABORTPROC, 0, (const void *)pfn, nullptr), 0);
        }
        if (way == NEWFRAME_FAILS) {
            // The 1 lets one NEWFRAME pass, so the failure hits the second page, when there is
            // already output to drop.
            TestFailPrintEscape(NEWFRAME, 1);
        } else if (way == ENDDOC_FAILS) {
            TestFailPrintEscape(ENDDOC);
        }
        ASSERT_GT(startDoc(hdc), 0);
        line(hdc, 100, "page one");
        EXPECT_GT(Escape(hdc, NEWFRAME, 0, nullptr, nullptr), 0);
        line(hdc, 100, "page two");
        int nFrame = Escape(hdc, NEWFRAME, 0, nullptr, nullptr);
        EXPECT_EQ(nFrame, way == NEWFRAME_FAILS         ? SP_ERROR
                          : way == ABORT_PROC_SAYS_STOP ? SP_APPABORT
                                                        : 1);
        if (way == ABORTDOC_SENT) {
            EXPECT_GT(Escape(hdc, ABORTDOC, 0, nullptr, nullptr), 0);
        }
        // For DELETED_OPEN no ENDDOC is sent, and the 1 is only a filler that is not checked.
        // There DeleteDC has to drop the open document.
        int nEnd = way == DELETED_OPEN ? 1 : Escape(hdc, ENDDOC, 0, nullptr, nullptr);
        if (way != DELETED_OPEN) {
            EXPECT_EQ(nEnd, SP_ERROR); // nothing open any more, or the failure itself
        }
        DeleteDC(hdc);
        EXPECT_EQ(dir.read("out.pdf"), "an old file");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
        ASSERT_EQ(TestPrintJobLog().size(), 1u);
        EXPECT_TRUE(TestPrintJobLog()[0].bDropped);
        EXPECT_FALSE(TestPrintJobLog()[0].bEnded);
        if (way == ABORT_PROC_SAYS_STOP) {
            EXPECT_EQ(s_nAbortCalls, 2);
        }
    }
}

TEST_F(PrinterTest, StartDocFailureOpensNothing) {
    HDC hdc = pdfDC("out.pdf");
    TestFailPrintEscape(STARTDOC);
    EXPECT_EQ(startDoc(hdc), SP_ERROR);
    // A failed STARTDOC leaves no document open, so a page has nowhere to go.
    EXPECT_EQ(Escape(hdc, NEWFRAME, 0, nullptr, nullptr), SP_ERROR);
    EXPECT_GT(startDoc(hdc), 0);        // the failure was once
    EXPECT_EQ(startDoc(hdc), SP_ERROR); // one document at a time
    DeleteDC(hdc);
    // Of three STARTDOC calls one succeeded, and only that one is logged as a job.
    EXPECT_EQ(TestPrintJobLog().size(), 1u);
}

TEST_F(PrinterTest, PageHookSeesEveryCompletedPage) {
    std::vector<int> pages;
    // The hook writes to a local of this test, so no page may be completed once the test has
    // returned. Pages are numbered from 1.
    TestSetPrintPageHook([&](int nPage) { pages.push_back(nPage); });
    HDC hdc = pdfDC("out.pdf");
    startDoc(hdc);
    for (int i = 0; i < 3; i++)
        Escape(hdc, NEWFRAME, 0, nullptr, nullptr);
    Escape(hdc, ENDDOC, 0, nullptr, nullptr);
    DeleteDC(hdc);
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pdf::pageCount(dir.file("out.pdf")), 3); // blank pages go out too
}

TEST_F(PrinterTest, DefaultPrinterFromWinIni) {
    // The file is rewritten between the calls and each answer follows it, so the entry is not kept
    // from an earlier read.
    dir.write("WIN.INI", "[windows]\ndevice=Office Laser 4,LASERDRV,LPT1:\n");
    EXPECT_EQ(defaultPrinter(), "Office Laser 4,LASERDRV,LPT1:");
    dir.write("WIN.INI", "[windows]\ndevice=\n");
    EXPECT_EQ(defaultPrinter(), ""); // an empty entry: no printer
    // The entry comes back as it stands, without a check that it names a printer.
    dir.write("WIN.INI", "[windows]\ndevice=,,,\n");
    EXPECT_EQ(defaultPrinter(), ",,,");
    // A printer set by the program wins over WIN.INI, and null brings the file's entry back into
    // force.
    PlatformSetDefaultPrinter("Batch,PDF,/tmp/x.pdf");
    EXPECT_EQ(defaultPrinter(), "Batch,PDF,/tmp/x.pdf");
    PlatformSetDefaultPrinter(nullptr);
    EXPECT_EQ(defaultPrinter(), ",,,");
}

TEST_F(PrinterTest, WithoutADeviceKeyTheSystemsPrinterOrThePdfPrinter) {
    // The section exists but has no device key, which differs from an empty one: an empty key
    // means no printer, a missing key means a fallback is looked for. Which fallback comes depends
    // on the machine, so the test accepts either form.
    dir.write("WIN.INI", "[windows]\nload=\n");
    std::string szEntry = defaultPrinter();
    std::string szPdf = "Tallyquill PDF,PDF," + dir.path() + "/tallyquill.pdf";
    size_t nComma = szEntry.find(',');
    ASSERT_NE(nComma, std::string::npos);
    if (szEntry != szPdf) {
        // A CUPS queue: its name twice around the driver.
        std::string szQueue = szEntry.substr(0, nComma);
        EXPECT_EQ(szEntry, szQueue + ",CUPS," + szQueue);
    }
}

TEST_F(PrinterTest, PrintDialogAnswers) {
    PlatformSetDefaultPrinter(("Batch,PDF," + dir.file("default.pdf")).c_str());
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_PAGENUMS;
    pd.nFromPage = pd.nToPage = pd.nMinPage = 1;
    pd.nMaxPage = 65534;
    pd.nCopies = 1;

    EXPECT_FALSE(PrintDlg(&pd)); // no script: the person cancels

    // The script gives, in order, whether the dialog is accepted, whether a page range is chosen,
    // its first and last page, the printer entry and the copies. An empty entry takes the default
    // printer.
    TestScriptPrintDialog({true, false, 0, 0, ""});
    ASSERT_TRUE(PrintDlg(&pd));
    ASSERT_NE(pd.hDC, nullptr);
    EXPECT_FALSE(pd.Flags & PD_PAGENUMS); // all pages
    // 2550 is Letter's width at 300 dpi, as SetUp chose.
    EXPECT_EQ(GetDeviceCaps(pd.hDC, HORZRES), 2550);
    DeleteDC(pd.hDC);

    // The previous answer cleared PD_PAGENUMS in the same structure, so the flags are set again
    // before the next call.
    pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_PAGENUMS;
    TestScriptPrintDialog({true, true, 2, 3, "Other,PDF," + dir.file("other.pdf"), 4});
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_TRUE(pd.Flags & PD_PAGENUMS);
    EXPECT_EQ(pd.nFromPage, 2);
    EXPECT_EQ(pd.nToPage, 3);
    EXPECT_EQ(pd.nCopies, 4);
    ASSERT_GT(startDoc(pd.hDC), 0);
    Escape(pd.hDC, NEWFRAME, 0, nullptr, nullptr);
    Escape(pd.hDC, ENDDOC, 0, nullptr, nullptr);
    DeleteDC(pd.hDC);
    EXPECT_TRUE(std::filesystem::exists(dir.file("other.pdf")));

    TestScriptPrintDialog({false, false, 0, 0, ""});
    EXPECT_FALSE(PrintDlg(&pd));
    // Accepted by the person, but PrintDlg still returns FALSE because no DC can be made for that
    // driver.
    TestScriptPrintDialog({true, false, 0, 0, "Nowhere,LASERDRV,LPT1:"});
    EXPECT_FALSE(PrintDlg(&pd)); // a printer that cannot be opened

    // One entry for each PrintDlg call, cancelled and failed ones included: unscripted, default
    // printer, other printer, refused and unopenable make five.
    ASSERT_EQ(TestPrintDialogLog().size(), 5u);
    const PRINTDLG &first = TestPrintDialogLog()[0];
    EXPECT_EQ(first.Flags, (DWORD)(PD_RETURNDC | PD_NOSELECTION | PD_PAGENUMS));
    EXPECT_EQ(first.nFromPage, 1);
    EXPECT_EQ(first.nToPage, 1);
    // Both DCs the dialog handed out have been deleted, and the failed calls must not leave one
    // behind either.
    EXPECT_EQ(TestGdiObjectCount(), 0);
}

} // namespace

namespace {

DEVMODE modeOf(DWORD dwFields, const char *szPaper = "", short nUp = 1) {
    DEVMODE dm{};
    dm.dmFields = dwFields;
    std::snprintf(dm.dmFormName, sizeof dm.dmFormName, "%s", szPaper);
    dm.dmNup = nUp;
    return dm;
}

} // namespace

// The paper a DEVMODE names, or the one the printer keeps for the task, lays the pages out: the
// DC measures it, and the PDF's pages have its size.
TEST_F(PrinterTest, APrinterLaysOutOnThePaperItIsAskedFor) {
    DEVMODE dm = modeOf(DM_FORMNAME, "a5");
    HDC hdc = CreateDC("PDF", "Tallyquill PDF", dir.file("a5.pdf").c_str(), &dm);
    ASSERT_NE(hdc, nullptr);
    EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), 420 * 300 / 72);
    EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), 595 * 300 / 72);
    DeleteDC(hdc);
    DEVMODE legal = modeOf(DM_FORMNAME, "Legal");
    ASSERT_TRUE(PlatformSetPrinterMode("Tallyquill PDF", &legal));
    hdc = pdfDC("legal.pdf");
    EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), 14 * 300);
    ASSERT_GT(startDoc(hdc), 0);
    line(hdc, 100, "on legal paper");
    Escape(hdc, NEWFRAME, 0, nullptr, nullptr);
    Escape(hdc, ENDDOC, 0, nullptr, nullptr);
    DeleteDC(hdc);
    EXPECT_NE(pdf::run("pdfinfo " + pdf::shellQuoted(dir.file("legal.pdf"))).find("612 x 1008 pts"),
              std::string::npos);
    // Another printer keeps its own; forgetting gives the printer's own paper back.
    hdc = CreateDC("PDF", "Other PDF", dir.file("other.pdf").c_str(), nullptr);
    EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), 11 * 300);
    DeleteDC(hdc);
    ASSERT_TRUE(PlatformSetPrinterMode("Tallyquill PDF", nullptr));
    hdc = pdfDC("letter.pdf");
    EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), 11 * 300);
    DeleteDC(hdc);
    // A paper libpaper does not know changes nothing and makes no DC.
    DEVMODE unknown = modeOf(DM_FORMNAME, "grandfolio");
    EXPECT_FALSE(PlatformSetPrinterMode("Tallyquill PDF", &unknown));
    EXPECT_EQ(CreateDC("PDF", "Tallyquill PDF", dir.file("x.pdf").c_str(), &unknown), nullptr);
    EXPECT_NE(std::string(PlatformLastPrintError()), "");
    // The test's reset forgets what the printers keep.
    ASSERT_TRUE(PlatformSetPrinterMode("Tallyquill PDF", &legal));
    TestReset();
    hdc = pdfDC("letter.pdf");
    EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), 11 * 300);
    DeleteDC(hdc);
}

// Two pages a sheet: the DC measures one page as without it, and each pair of pages lands side
// by side on a landscape sheet, the first on the left.
TEST_F(PrinterTest, TwoPagesASheet) {
    DEVMODE dm = modeOf(DM_NUP, "", 2);
    HDC hdc = CreateDC("PDF", "Tallyquill PDF", dir.file("two.pdf").c_str(), &dm);
    ASSERT_NE(hdc, nullptr);
    EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), 2550);
    EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), 3300);
    POINT pt{0, 0};
    Escape(hdc, GETPHYSPAGESIZE, 0, nullptr, &pt);
    EXPECT_EQ(pt.x, 2550);
    ASSERT_GT(startDoc(hdc), 0);
    for (int n = 1; n <= 3; n++) {
        // A black inch at the page's top left corner.
        RECT rc{0, 0, 300, 300};
        FillRect(hdc, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
        std::string sz = "page " + std::to_string(n);
        line(hdc, 1000, sz.c_str());
        ASSERT_GT(Escape(hdc, NEWFRAME, 0, nullptr, nullptr), 0);
    }
    ASSERT_GT(Escape(hdc, ENDDOC, 0, nullptr, nullptr), 0);
    DeleteDC(hdc);
    std::string szPdf = dir.file("two.pdf");
    EXPECT_EQ(pdf::pageCount(szPdf), 2);
    EXPECT_NE(pdf::run("pdfinfo " + pdf::shellQuoted(szPdf)).find("792 x 612 pts"),
              std::string::npos);
    std::vector<std::string> sheets = pdf::pageTexts(szPdf);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_LT(sheets[0].find("page 1"), sheets[0].find("page 2"));
    EXPECT_NE(sheets[1].find("page 3"), std::string::npos);
    // Each half, 5.5 inches wide, holds a page of 8.5 by 11 inches scaled to its width and
    // centred in its height: the black inch is 0.647 of an inch, at the scaled page's corner.
    pdf::Picture sheet = pdf::render(szPdf, 1, 100);
    ASSERT_EQ(sheet.nWidth, 1100);
    double nScale = 5.5 / 8.5;
    int nInch = (int)(100 * nScale);
    int y = (int)((850 - 1100 * nScale) / 2);
    for (int x : {0, 550}) {
        SCOPED_TRACE(x);
        EXPECT_GT(pdf::share(sheet, x + 3, y + 3, x + nInch - 3, y + nInch - 3, 0, 40), 0.95);
        EXPECT_GT(pdf::share(sheet, x, 0, x + 550, y - 3, 215, 255), 0.999); // above the page
        EXPECT_GT(pdf::share(sheet, x + nInch + 3, y + 3, x + 540, y + nInch - 3, 215, 255), 0.99);
    }
    pdf::Picture last = pdf::render(szPdf, 2, 100);
    EXPECT_GT(pdf::share(last, 550, 0, 1100, 850, 215, 255), 0.999); // no fourth page
}

// The port "FILE:" writes the file the task named for it, "-" standard output; without a name
// the document cannot start, and says why.
TEST_F(PrinterTest, ThePrintToFilePort) {
    HDC hdc = CreateDC("PDF", "Tallyquill PDF", "FILE:", nullptr);
    ASSERT_NE(hdc, nullptr);
    EXPECT_EQ(startDoc(hdc), SP_ERROR);
    EXPECT_EQ(std::string(PlatformLastPrintError()), "no file was named for the port FILE:");
    std::string szOdd = dir.file("a, b\xff.pdf");
    PlatformSetPrintToFile(szOdd.c_str());
    ASSERT_GT(startDoc(hdc), 0);
    line(hdc, 100, "to the named file");
    Escape(hdc, NEWFRAME, 0, nullptr, nullptr);
    ASSERT_GT(Escape(hdc, ENDDOC, 0, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(PlatformLastPrintError()), "");
    EXPECT_NE(pdf::pageTexts(szOdd)[0].find("to the named file"), std::string::npos);
    DeleteDC(hdc);
    PlatformSetPrintToFile("/no/such/folder/x.pdf");
    hdc = CreateDC("PDF", "Tallyquill PDF", "FILE:", nullptr);
    EXPECT_EQ(startDoc(hdc), SP_ERROR);
    EXPECT_EQ(std::string(PlatformLastPrintError()),
              "cannot make a temporary file beside /no/such/folder/x.pdf: No such file or "
              "directory");
    DeleteDC(hdc);
    // A CUPS queue that is not there cannot be opened, and says so.
    EXPECT_EQ(CreateDC("CUPS", "tq-no-such-queue", "tq-no-such-queue", nullptr), nullptr);
    EXPECT_EQ(std::string(PlatformLastPrintError())
                  .rfind("there is no CUPS queue named "
                         "\"tq-no-such-queue\"",
                         0),
              0u);
}

// Pages are deflated on several threads and must still come out in the order they were drawn,
// each with its own text, however many are in flight at once.
TEST_F(PrinterTest, ManyPagesComeOutInTheOrderDrawn) {
    HDC hdc = pdfDC("many.pdf");
    ASSERT_GT(startDoc(hdc), 0);
    const int nPages = 150;
    for (int n = 1; n <= nPages; n++) {
        for (int k = 0; k < 40; k++) {
            std::string sz = "page " + std::to_string(n) + " line " + std::to_string(k);
            line(hdc, 100 + 60 * k, sz.c_str());
        }
        ASSERT_GT(Escape(hdc, NEWFRAME, 0, nullptr, nullptr), 0);
    }
    ASSERT_GT(Escape(hdc, ENDDOC, 0, nullptr, nullptr), 0);
    DeleteDC(hdc);
    std::vector<std::string> pages = pdf::pageTexts(dir.file("many.pdf"));
    ASSERT_EQ(pages.size(), (size_t)nPages);
    for (int n = 1; n <= nPages; n++) {
        std::vector<std::string> rows = pdf::lines(pages[n - 1]);
        ASSERT_EQ(rows.size(), 40u) << "page " << n;
        EXPECT_EQ(rows.front(), "page " + std::to_string(n) + " line 0");
        EXPECT_EQ(rows.back(), "page " + std::to_string(n) + " line 39");
    }
}

// What a PDF string must escape, characters of more than one byte, and characters that are
// no glyph of the printer's face all read back as they were written, each in its column.
TEST_F(PrinterTest, TextReadsBackAsWritten) {
    struct Row {
        const char *szName;
        const char *szText;
    };
    const Row rows[] = {
        {"string delimiters", "f(a) = g(b) \\ (x))( \\\\n"},
        {"UTF-8 in a fixed face", "int gr\xC3\xB6\xC3\x9F" "e = 1; // caf\xC3\xA9"},
        {"a fallback face", "/* \xE6\x97\xA5\xE6\x9C\xAC */ x"},
        {"box drawing", "/* \xE2\x94\x94\xE2\x94\x80\xE2\x94\x80 end \xE2\x94\x98 */"},
    };
    HDC hdc = pdfDC("text.pdf");
    ASSERT_GT(startDoc(hdc), 0);
    SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
    int y = 100;
    for (const Row &r : rows) {
        line(hdc, y, r.szText);
        y += 100;
    }
    ASSERT_GT(Escape(hdc, NEWFRAME, 0, nullptr, nullptr), 0);
    ASSERT_GT(Escape(hdc, ENDDOC, 0, nullptr, nullptr), 0);
    DeleteDC(hdc);
    std::vector<std::string> pages = pdf::pageTexts(dir.file("text.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    std::vector<std::string> got = pdf::lines(pages[0]);
    ASSERT_EQ(got.size(), std::size(rows));
    for (size_t i = 0; i < got.size(); i++) {
        SCOPED_TRACE(rows[i].szName);
        // Every line starts at the same x, so the text starts in the first column.
        EXPECT_EQ(got[i], rows[i].szText);
    }
}

// A face whose program a PDF cannot embed (a Type 1 font) still prints text a reader can find,
// not outlines alone, here through its OpenType twin; and a TrueType face goes in as a subset.
TEST_F(PrinterTest, EveryFacePrintsText) {
    struct Row {
        const char *szFace;
        const char *szFontType; // as pdffonts names the embedded font
    };
    const Row rows[] = {{"Nimbus Mono PS", "CID Type 0C"}, {"DejaVu Sans Mono", "CID TrueType"}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.szFace);
        if (pdf::run(std::string("fc-list ") + pdf::shellQuoted(r.szFace) + " family").empty())
            continue; // a machine without the face; Debian's ghostscript brings Nimbus Mono PS
        LOGFONT lf{};
        lf.lfHeight = -40;
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        std::strncpy(lf.lfFaceName, r.szFace, LF_FACESIZE - 1);
        HFONT hFont = CreateFontIndirect(&lf);
        std::string szPdf = dir.file("face.pdf");
        HDC hdc = pdfDC("face.pdf");
        ASSERT_GT(startDoc(hdc), 0);
        SelectObject(hdc, hFont);
        line(hdc, 100, "int main(void) { return 0; }");
        ASSERT_GT(Escape(hdc, NEWFRAME, 0, nullptr, nullptr), 0);
        ASSERT_GT(Escape(hdc, ENDDOC, 0, nullptr, nullptr), 0);
        DeleteDC(hdc);
        DeleteObject(hFont);
        std::vector<std::string> pages = pdf::pageTexts(szPdf);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pdf::lines(pages[0]), std::vector<std::string>{"int main(void) { return 0; }"});
        EXPECT_NE(pdf::run("pdffonts " + pdf::shellQuoted(szPdf)).find(r.szFontType),
                  std::string::npos);
    }
}

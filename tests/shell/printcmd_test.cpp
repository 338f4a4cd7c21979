// The mask-file and print commands of the running program, and one job through a real CUPS
// queue where the machine has one.
#include "shell_fixture.h"

#include "model/functions.h"
#include "model/linestore.h"
#include "model/options.h"
#include "print/metrics.h"
#include "print/printjob.h"
#include "support/cups_jobs.h"
#include "support/pdf_reader.h"

#include <chrono>
#include <cstring>
#include <map>
#include <thread>

namespace {

class PrintCommandTest : public ShellTest {
  protected:
    std::string szSource;

    void SetUp() override {
        ShellTest::SetUp();
        std::string szText;
        for (int i = 1; i <= 120; i++)
            szText += "int item" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
        szSource = dir.write("src/demo.c", szText);
    }

    void usePdfPrinter() {
        dir.write("WIN.INI", "[windows]\ndevice=Default PDF,PDF," + dir.file("default.pdf") + "\n");
    }

    std::string out() const { return dir.file("out.pdf"); }

    void answerDialog(const std::string &szPrinter) {
        TestScriptPrintDialog({true, false, 0, 0, szPrinter});
    }

    std::vector<std::string> boxTexts() const {
        std::vector<std::string> v;
        for (const TestMessageBox &box : TestMessageBoxLog())
            v.push_back(box.szText);
        return v;
    }
};

TEST_F(PrintCommandTest, PrintFileWithTheWindowsDisabledWhileItRuns) {
    usePdfPrinter();
    readFile(szSource, "Demo Title");
    answerDialog("Out,PDF," + out());
    std::vector<bool> enabled;
    bool bCancelBox = false;
    TestSetPrintPageHook([&](int) {
        for (int n = 0; n < WINDOW_COUNT; n++)
            enabled.push_back(IsWindowEnabled(window(n)) != 0);
        bCancelBox = hCancelBox && IsWindowVisible(hCancelBox);
    });
    command(IDM_PRINTFILE);
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_TRUE(bCancelBox);
    ASSERT_FALSE(enabled.empty());
    for (bool b : enabled)
        EXPECT_FALSE(b);
    for (int n = 0; n < WINDOW_COUNT; n++)
        EXPECT_TRUE(IsWindowEnabled(window(n)));
    EXPECT_EQ(hCancelBox, nullptr);
    std::vector<std::string> pages = pdf::pageTexts(out());
    ASSERT_GE(pages.size(), 2u);
    EXPECT_NE(pages[0].find("Demo Title"), std::string::npos); // the title heads each page
    EXPECT_NE(pages.back().find("int item120 = 120;"), std::string::npos);
}

TEST_F(PrintCommandTest, PrintMaskedFileBlacksOutTheMaskedLines) {
    usePdfPrinter();
    readFile(szSource);
    for (LONG l = 1; l <= 2; l++)
        fnMainFile()->lineStore.lhpLineInfoArr[l] |= LI_MASKED;
    answerDialog("Out,PDF," + out());
    SendMessage(mainWindow(), WM_COMMAND, IDT_PRINTMASKED, 0); // the toolbar's button
    TestDispatchPending();
    EXPECT_TRUE(boxTexts().empty());
    std::string szPage = pdf::pageTexts(out())[0];
    EXPECT_NE(szPage.find("int item1 = 1;"), std::string::npos);
    EXPECT_EQ(szPage.find("item2 "), std::string::npos);
    EXPECT_EQ(szPage.find("item3 "), std::string::npos);
    EXPECT_NE(szPage.find("int item4 = 4;"), std::string::npos);
}

TEST_F(PrintCommandTest, FailuresSayTheyCouldNotPrint) {
    usePdfPrinter();
    command(IDM_PRINTFILE);   // nothing loaded
    command(IDM_PRINTREPORT); // no report
    readFile(szSource);
    TestScriptPrintDialog({false, false, 0, 0, ""});
    command(IDM_PRINTMASKED); // the dialog cancelled
    EXPECT_EQ(boxTexts(),
              (std::vector<std::string>{"Could not print file", "Could not print report",
                                        "Could not print file"}));
    for (const TestMessageBox &box : TestMessageBoxLog()) {
        EXPECT_EQ(box.szCaption, "Tallyquill");
        EXPECT_EQ(box.uIcon, (UINT)MB_ICONEXCLAMATION);
        EXPECT_EQ(box.hwndOwner, mainWindow());
    }
    EXPECT_FALSE(std::filesystem::exists(out()));
}

TEST_F(PrintCommandTest, PrintReportGoesToTheDefaultPrinterUntilCloseFileEmptiesIt) {
    usePdfPrinter();
    readFile(szSource);
    command(IDM_SHOWREPORT);
    command(IDM_PRINTREPORT);
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(pdf::pageCount(dir.file("default.pdf")), 1);
    EXPECT_TRUE(TestPrintDialogLog().empty()); // no dialog for the report
    command(IDM_CLOSEFILE);
    command(IDM_PRINTREPORT);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Could not print report"});
}

TEST_F(PrintCommandTest, SaveGraAsksBeforeOverwritingAndApplyGraClearsTheClicks) {
    readFile(szSource);
    fnMainFile()->lineStore.lhpLineInfoArr[0] |= LI_MASKED;
    command(IDM_SAVEGRA);
    std::string szGra = dir.file("src/demo.GRA");
    ASSERT_TRUE(std::filesystem::exists(szGra));
    std::string szBefore = dir.read("src/demo.GRA");
    fnMainFile()->lineStore.lhpLineInfoArr[5] |= LI_MASKED;
    TestScriptMessageBoxes({IDCANCEL});
    command(IDM_SAVEGRA);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Do you wish to overwrite previous .GRA file?"});
    EXPECT_EQ(dir.read("src/demo.GRA"), szBefore);

    for (LONG l = 0; l < fnMainFile()->lineStore.lLineCount; l++)
        fnMainFile()->lineStore.lhpLineInfoArr[l] &= (WORD)~LI_MASKED;
    command(IDM_SHOWFUNCTIONS);
    for (LONG r = 0; r < fnMainFile()->functionsList.nRowCount; r++)
        fnMainFile()->functionsList.bFline_click[r] = 1;
    TestDispatchPending();
    command(IDM_APPLYGRA);
    EXPECT_TRUE(fnMainFile()->lineStore.lhpLineInfoArr[0] & LI_MASKED);
    EXPECT_FALSE(fnMainFile()->lineStore.lhpLineInfoArr[5] & LI_MASKED);
    for (LONG r = 0; r < fnMainFile()->functionsList.nRowCount; r++)
        EXPECT_EQ(fnMainFile()->functionsList.bFline_click[r], 0);
}

// With no file there are no masks: neither command may touch a hidden ".GRA" in the current
// folder, whether before the first file or after Close File.
TEST_F(PrintCommandTest, MaskFileCommandsWithoutAFileDoNothing) {
    struct Case {
        const char *szName;
        bool bCloseFirst;
    };
    const Case cases[] = {{"before any file", false}, {"after Close File", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szName);
        std::string szSub = std::string("cwd-") + (c.bCloseFirst ? "closed" : "fresh");
        std::string szFolder = dir.file(szSub);
        std::filesystem::create_directories(szFolder);
        if (c.bCloseFirst) {
            readFile(szSource);
            command(IDM_CLOSEFILE);
        }
        ASSERT_EQ(chdir(szFolder.c_str()), 0);
        size_t nBoxes = TestMessageBoxLog().size();
        command(IDM_SAVEGRA);
        EXPECT_FALSE(std::filesystem::exists(szFolder + "/.GRA"));
        EXPECT_TRUE(std::filesystem::is_empty(szFolder));
        // A stray mask file of that name is not applied to nothing either.
        dir.write(szSub + "/.GRA", "stray");
        command(IDM_APPLYGRA);
        EXPECT_EQ(dir.read(szSub + "/.GRA"), "stray");
        EXPECT_EQ(TestMessageBoxLog().size(), nBoxes);
    }
}

// The dialog as a person sees it open, for every print command: the printer the page metrics
// were measured on (WIN.INI's, a file printer as Qt's file entry) chosen, and the page range 1
// to 1 in sight rather than behind "Options >>".
TEST_F(PrintCommandTest, PrintDialogsOpenOnTheDefaultPrinterWithTheRangeInSight) {
    struct Printer {
        const char *szName;
        std::string szDevice; // WIN.INI's entry
        std::string szShown;  // the dialog's list entry
        std::string szFile;   // the output file it shows
    };
    std::vector<Printer> printers = {{"a PDF file printer",
                                      "Paper PDF,PDF," + dir.file("paper.pdf"),
                                      "Print to File (PDF)", dir.file("paper.pdf")}};
    // A CUPS queue other than the system's first choice needs a CUPS with that queue.
    if (std::system("lpstat -p TallyquillPDF >/dev/null 2>&1") == 0)
        printers.push_back(
            {"a CUPS queue", "TallyquillPDF,CUPS,TallyquillPDF", "TallyquillPDF", ""});
    struct Command {
        const char *szName;
        WORD nCommand;
        short nLineStyle;
    };
    const Command commands[] = {{"Print File", IDM_PRINTFILE, SL_FILE_LINES},
                                {"Print Masked File", IDM_PRINTMASKED, SL_FILE_LINES},
                                {"Print File in Printer Lines", IDM_PRINTFILE, SL_PRINTER_LINES}};
    readFile(szSource);
    for (const Printer &printer : printers) {
        dir.write("WIN.INI", "[windows]\ndevice=" + printer.szDevice + "\n");
        for (const Command &c : commands) {
            SCOPED_TRACE(std::string(printer.szName) + ", " + c.szName);
            g_mainState.settings.nScrLineStyle = c.nLineStyle;
            TestWatchPrintDialogs(true);
            TestScriptMessageBoxes({IDOK});
            command(c.nCommand); // the dialog is cancelled: unscripted
            ASSERT_EQ(TestPrintDialogShownLog().size(), 1u);
            const TestPrintDialogShown &shown = TestPrintDialogShownLog()[0];
            EXPECT_EQ(shown.szPrinter, printer.szShown);
            EXPECT_EQ(shown.szOutputFile, printer.szFile);
            EXPECT_TRUE(shown.bRangeVisible);
            EXPECT_TRUE(shown.bPageRange);
            EXPECT_EQ(shown.nFromPage, 1);
            EXPECT_EQ(shown.nToPage, 1);
        }
    }
    g_mainState.settings.nScrLineStyle = SL_FILE_LINES;
    TestWatchPrintDialogs(false);
}

// A real job through CUPS: the machine's default queue is a cups-pdf printer that writes its
// PDFs into $TQ_CUPS_PDF_DIR (.ci/run sets both up). WIN.INI names no printer, so the program
// prints on the system's default printer, as a fresh install does.
TEST_F(PrintCommandTest, PrintFileThroughTheDefaultCupsQueue) {
    const char *szSpool = std::getenv("TQ_CUPS_PDF_DIR");
    if (!szSpool)
        GTEST_SKIP() << "no cups-pdf queue (TQ_CUPS_PDF_DIR is not set)";
    char szEntry[256];
    PlatformDefaultPrinter(szEntry, sizeof szEntry);
    ASSERT_NE(std::string(szEntry).find(",CUPS,"), std::string::npos) << szEntry;

    // cups-pdf names a job's file by its title and number, and writes over a file of that name:
    // with the scheduler's job numbers started again, the new PDF can bear an old name.
    auto pdfsIn = [&]() {
        std::map<std::string, std::filesystem::file_time_type> pdfs;
        for (const auto &e : std::filesystem::directory_iterator(szSpool))
            if (e.path().extension() == ".pdf")
                pdfs[e.path().string()] = e.last_write_time();
        return pdfs;
    };
    std::map<std::string, std::filesystem::file_time_type> before = pdfsIn();
    readFile(szSource);
    int nPages = g_mainState.pageMetrics.nPageCount;
    ASSERT_GE(nPages, 2);
    fnMainFile()->lineStore.lhpLineInfoArr[0] |= LI_MASKED;
    answerDialog(""); // the dialog's own choice: the default printer
    command(IDM_PRINTFILE);
    ASSERT_TRUE(boxTexts().empty()) << boxTexts()[0];

    // The job is followed through the scheduler first: a job that ends without printing says
    // why, rather than leaving the test to wait for a file that never comes.
    int nJob = PlatformLastPrintJob();
    ASSERT_GT(nJob, 0) << PlatformLastPrintError();
    std::string szQueue = std::string(szEntry).substr(0, std::strcspn(szEntry, ","));
    std::string szState;
    for (int i = 0; i < 600; i++) {
        szState = cupsjobs::attributes(nJob)["job-state"];
        if (szState == "completed" || szState == "aborted" || szState == "canceled")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(szState, "completed") << "job " << nJob << "\n" << cupsjobs::queueReport(szQueue);
    std::string szPdf;
    for (int i = 0; i < 100 && szPdf.empty(); i++) {
        for (const auto &pdf : pdfsIn())
            if (!before.count(pdf.first) || before[pdf.first] != pdf.second)
                szPdf = pdf.first;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::string szListing;
    for (const auto &pdf : pdfsIn())
        szListing += pdf.first + "\n";
    ASSERT_FALSE(szPdf.empty()) << "job " << nJob << " completed, but no new PDF is in " << szSpool
                                << ":\n"
                                << szListing;
    // The file appears when the queue starts writing it; it is complete once poppler reads it.
    for (int i = 0; i < 100 && pdf::pageCount(szPdf) != nPages; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(pdf::pageCount(szPdf), nPages);
    // The queue rewrites the PDF through PostScript, which leaves its text unreadable to
    // pdftotext: the pages are read as pictures.
    // Line 1 masked: its light gray band is on the rendered page, beside white paper.
    pdf::Picture pic = pdf::render(szPdf, 1, 72);
    ASSERT_GT(pic.nWidth, 0);
    EXPECT_GT(pdf::share(pic, 0, 0, pic.nWidth, pic.nHeight, 170, 215), 0.001);
    EXPECT_GT(pdf::share(pic, 0, 0, pic.nWidth, pic.nHeight, 250, 255), 0.8);
    EXPECT_GT(pdf::share(pic, 0, 0, pic.nWidth, pic.nHeight / 2, 0, 100), 0.001); // text
    pdf::Picture last = pdf::render(szPdf, nPages, 72);
    EXPECT_EQ(pdf::share(last, 0, 0, last.nWidth, last.nHeight, 170, 215) < 0.0005, true);
}

// A failure says why under the Part's words when the printing system said; a print that never
// reached it (nothing loaded, the dialog cancelled) says only those words, whatever an earlier
// failure said.
TEST_F(PrintCommandTest, AFailedPrintSaysWhy) {
    usePdfPrinter();
    readFile(szSource);
    struct FailCase {
        const char *szName;
        std::string szPrinter;
        std::string szText;
    };
    const FailCase cases[] = {
        {"a file that cannot be written", "Out,PDF," + dir.file("no/such/folder/out.pdf"),
         "Could not print file\n\ncannot make a temporary file beside " +
             dir.file("no/such/folder/out.pdf") + ": No such file or directory"},
        {"a queue that is not there", "tq-no-such-queue,CUPS,tq-no-such-queue",
         "Could not print file\n\nthere is no CUPS queue named \"tq-no-such-queue\""},
    };
    for (const FailCase &c : cases) {
        SCOPED_TRACE(c.szName);
        size_t nBoxes = boxTexts().size();
        readFile(szSource);
        answerDialog(c.szPrinter);
        command(IDM_PRINTFILE);
        TestScriptPrintDialog({false, false, 0, 0, ""});
        command(IDM_PRINTFILE);
        command(IDM_CLOSEFILE);
        command(IDM_PRINTFILE);
        std::vector<std::string> texts = boxTexts();
        ASSERT_EQ(texts.size(), nBoxes + 3);
        EXPECT_EQ(texts[nBoxes].substr(0, c.szText.size()), c.szText);
        EXPECT_EQ(texts[nBoxes + 1], "Could not print file");
        EXPECT_EQ(texts[nBoxes + 2], "Could not print file");
    }
}

// The dialog's choices go with the job, stay with the printer for the jobs without a dialog
// and for the measuring, and the next dialog opens with them.
TEST_F(PrintCommandTest, TheDialogsChoicesGoWithTheJobsOfThePrinter) {
    std::string szQueue = cupsjobs::queue("TQ_CUPS_DUPLEX_QUEUE");
    if (szQueue.empty())
        GTEST_SKIP() << "no duplex queue (.ci/run sets TQ_CUPS_DUPLEX_QUEUE)";
    dir.write("WIN.INI", "[windows]\ndevice=" + szQueue + ",CUPS," + szQueue + "\n");
    readFile(szSource);
    WORD nLinesBefore = g_mainState.pageMetrics.nLinesPerPage;
    TestScriptPrintDialog({true,
                           false,
                           0,
                           0,
                           "",
                           2,
                           DMDUP_VERTICAL,
                           DMCOLLATE_FALSE,
                           "legal",
                           {{"InputSlot", "Lower"}, {"job-hold-until", "indefinite"}}});
    command(IDM_PRINTFILE);
    ASSERT_TRUE(boxTexts().empty()) << boxTexts()[0];
    const std::map<std::string, std::string> chosen = {{"copies", "2"},
                                                       {"collate", "false"},
                                                       {"sides", "two-sided-long-edge"},
                                                       {"media", "na_legal_8.5x14in"},
                                                       {"InputSlot", "Lower"}};
    auto expectJob = [&](const char *szWhat, const std::map<std::string, std::string> &want) {
        SCOPED_TRACE(szWhat);
        int nJob = PlatformLastPrintJob();
        ASSERT_GT(nJob, 0) << PlatformLastPrintError();
        std::map<std::string, std::string> attrs = cupsjobs::attributes(nJob);
        cupsjobs::cancel(nJob); // held, as the dialog's Job Options can ask: it never prints
        for (const auto &w : want)
            EXPECT_EQ(attrs[w.first], w.second) << w.first;
    };
    expectJob("Print File", chosen);
    // Measured on Legal now, between the PPD's quarter-inch margins: longer pages.
    EXPECT_EQ(g_mainState.pageMetrics.nVertRes, (990 - 18) * 300 / 72);
    EXPECT_GT(g_mainState.pageMetrics.nLinesPerPage, nLinesBefore);
    command(IDM_SHOWREPORT);
    command(IDM_PRINTREPORT);
    expectJob("Print Report", chosen);
    // In the Printer Lines mode too; the dialog opens on what the printer keeps.
    g_mainState.settings.nScrLineStyle = SL_PRINTER_LINES;
    TestWatchPrintDialogs(true);
    TestScriptPrintDialog({true,
                           false,
                           0,
                           0,
                           "",
                           3,
                           DMDUP_HORIZONTAL,
                           DMCOLLATE_TRUE,
                           "a5",
                           {{"job-hold-until", "indefinite"}}});
    command(IDM_PRINTMASKED);
    g_mainState.settings.nScrLineStyle = SL_FILE_LINES;
    ASSERT_EQ(TestPrintDialogShownLog().size(), 1u);
    EXPECT_EQ(TestPrintDialogShownLog()[0].nCopies, 2);
    EXPECT_FALSE(TestPrintDialogShownLog()[0].bCollate);
    EXPECT_EQ(TestPrintDialogShownLog()[0].nDuplex, DMDUP_VERTICAL);
    TestWatchPrintDialogs(false);
    expectJob("Print Masked File in Printer Lines",
              {{"copies", "3"}, {"sides", "two-sided-short-edge"}, {"media", "iso_a5_148x210mm"}});
    EXPECT_TRUE(boxTexts().empty());
}

} // namespace

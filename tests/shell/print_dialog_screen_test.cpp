// The Print dialog as a person uses it, with the keyboard alone on a real display, and what its
// choices make of the job a CUPS queue gets: read back from the job's attributes, for the
// queue whose PPD offers both sides and two trays and for the cups-pdf queue (.ci/run adds both).
// The person holds each job in the dialog's Job Options, and the test withdraws it once read.
// Runs on a desktop of its own (support/desktop.h):
//   TQ_DESKTOP=1 scripts/with-desktop.sh build/tests/test_shell --gtest_filter='PrintDialog*'
#include "shell_fixture.h"
#include "support/cups_jobs.h"
#include "support/desktop.h"
#include "support/pump.h"

#include "print/metrics.h"

#include <cstdlib>
#include <map>
#include <string>

namespace {

class PrintDialogScreenTest : public ShellTest {
  protected:
    std::string szDuplex, szPdf;

    void SetUp() override {
        char szCwd[PATH_MAX];
        szStartDir = getcwd(szCwd, sizeof szCwd) ? szCwd : "/";
        TQ_NEED_DESKTOP();
        szDuplex = cupsjobs::queue("TQ_CUPS_DUPLEX_QUEUE");
        szPdf = cupsjobs::queue("TQ_CUPS_PDF_QUEUE");
        if (szDuplex.empty() || szPdf.empty())
            GTEST_SKIP() << "no CUPS queues (.ci/run sets TQ_CUPS_PDF_QUEUE and "
                            "TQ_CUPS_DUPLEX_QUEUE)";
        setenv("TALLYQUILL_HOME", dir.path().c_str(), 1);
        dir.write("WIN.INI", "[windows]\ndevice=" + szDuplex + ",CUPS," + szDuplex + "\n");
        fnAddResources();
        fnStartUp(PlatformInstance(), nullptr, SW_SHOWNORMAL);
        fnTestPumpFor(500);
    }

    // The command, with the person's keys for the dialogs it opens; the job CUPS got, 0 for none.
    int printWithKeys(WORD nCommand, const std::vector<TestQtKeyStep> &steps) {
        TestTypeIntoQtDialogs(steps);
        command(nCommand);
        fnTestPumpFor(200);
        for (const std::string &szLine : TestQtKeyLog())
            EXPECT_EQ(szLine.rfind("gave up", 0), std::string::npos) << szLine;
        EXPECT_TRUE(TestQtKeysDone());
        return PlatformLastPrintJob();
    }

    static void expectJob(int nJob, const std::map<std::string, std::string> &want) {
        ASSERT_GT(nJob, 0) << PlatformLastPrintError();
        std::map<std::string, std::string> attrs = cupsjobs::attributes(nJob);
        cupsjobs::cancel(nJob); // held: it never prints
        for (const auto &w : want)
            EXPECT_EQ(attrs[w.first], w.second) << w.first << " of job " << nJob;
    }
};

} // namespace

TEST_F(PrintDialogScreenTest, EveryChoiceOfTheDialogReachesTheQueue) {
    readFile(TQ_SAMPLES "/wordfreq.c");
    fnTestPumpFor(300);

    // Copies 2, not collated, both sides turned on the short edge; in Properties, the second of
    // the PPD's papers (US Legal) from the second tray.
    int nJob =
        printWithKeys(IDM_PRINTFILE, {{"QPrintDialog", "copies", "ctrl+a 2"},
                                      {"QPrintDialog", "collate", "space"},
                                      {"QPrintDialog", "qt_tabwidget_tabbar", "Right"},
                                      {"QPrintDialog", "noDuplex", "Down Down"},
                                      {"QPrintDialog", "properties", "space"},
                                      {"QPrintPropertiesDialog", "pageSizeCombo", "Home Down"},
                                      {"QPrintPropertiesDialog", "qt_tabwidget_tabbar", "Right"},
                                      {"QPrintPropertiesDialog", "jobHoldComboBox", "Down"},
                                      {"QPrintPropertiesDialog", "qt_tabwidget_tabbar", "Right"},
                                      {"QPrintPropertiesDialog", "text:Tray 1", "Down"},
                                      {"QPrintPropertiesDialog", "text:OK", "space"},
                                      {"QPrintDialog", "text:&Print", "space"}});
    const std::map<std::string, std::string> chosen = {{"copies", "2"},
                                                       {"collate", "false"},
                                                       {"sides", "two-sided-short-edge"},
                                                       {"media", "na_legal_8.5x14in"},
                                                       {"InputSlot", "Lower"},
                                                       {"job-hold-until", "indefinite"}};
    expectJob(nJob, chosen);
    // The page metrics are those of the paper chosen for the default printer: Legal's printable
    // height at 300 dots an inch, between the PPD's margins of a quarter inch.
    EXPECT_EQ(g_mainState.pageMetrics.nVertRes, (990 - 18) * 300 / 72);

    // The printer keeps the choices: Print Report, which has no dialog, prints with them, and
    // the dialog opens with them.
    command(IDM_SHOWREPORT);
    int nBefore = PlatformLastPrintJob();
    command(IDM_PRINTREPORT);
    ASSERT_NE(PlatformLastPrintJob(), nBefore);
    expectJob(PlatformLastPrintJob(), chosen);
    expectJob(printWithKeys(IDM_PRINTMASKED, {{"QPrintDialog", "text:&Print", "space"}}), chosen);

    // The cups-pdf queue, chosen by typing its name in the printer list: three copies on A5.
    // It prints on one side only, which the dialog does not offer to change.
    nJob = printWithKeys(IDM_PRINTFILE, {{"QPrintDialog", "printers", "type:" + szPdf},
                                         {"QPrintDialog", "copies", "ctrl+a 3"},
                                         {"QPrintDialog", "properties", "space"},
                                         {"QPrintPropertiesDialog", "pageSizeCombo", "type:A5"},
                                         {"QPrintPropertiesDialog", "qt_tabwidget_tabbar", "Right"},
                                         {"QPrintPropertiesDialog", "jobHoldComboBox", "Down"},
                                         {"QPrintPropertiesDialog", "text:OK", "space"},
                                         {"QPrintDialog", "text:&Print", "space"}});
    expectJob(nJob, {{"copies", "3"},
                     {"sides", "one-sided"},
                     {"media", "iso_a5_148x210mm"},
                     {"job-hold-until", "indefinite"}});

    SendMessage(mainWindow(), WM_COMMAND, IDM_EXIT, 0);
    fnTestPumpFor(100);
}

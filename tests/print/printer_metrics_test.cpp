// The page metrics measured on a real printer: the PDF printer, whose numbers are known.
#include "model/options.h"
#include "model/pagemetrics.h"
#include "model/screenfont.h"
#include "platform/testing.h"
#include "print/metrics.h"
#include "support/store_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The printer is chosen by the device entry of a WIN.INI in a temporary home directory, so a test
// must call device before it measures. The metrics, screen font and PDF paper are shared state,
// set to known values here.
class PrinterMetricsTest : public ::testing::Test {
  protected:
    TempDir dir;
    void SetUp() override {
        setenv("TALLYQUILL_HOME", dir.path().c_str(), 1);
        fnTestStoreLines(std::vector<std::string>(100, "x"));
        fnDefaultSettings(&g_settings);
        g_pageMetrics = PageMetrics{};
        GetObject(GetStockObject(SYSTEM_FIXED_FONT), sizeof(LOGFONT), &g_screenFont.lf);
        // Tenths of a point, so 12 points: at 300 dpi that is 120 * 300 / 720 = 50 pixels.
        g_screenFont.nPntSizeTenths = 120;
        PlatformSetPdfPaper("Letter", 300);
    }
    void TearDown() override {
        fnTestStoreLines({});
        fnDefaultSettings(&g_settings);
        g_pageMetrics = PageMetrics{};
        PlatformSetPdfPaper("Letter", 300);
        unsetenv("TALLYQUILL_HOME");
    }
    // The entry has the form device,driver,port; for the PDF printer these tests give a file path
    // as the port.
    void device(const std::string &szEntry) {
        dir.write("WIN.INI", "[windows]\ndevice=" + szEntry + "\n");
    }
};

TEST_F(PrinterMetricsTest, ThePdfPrinterMeasuredWithTheScreenFont) {
    device("Tallyquill PDF,PDF," + dir.file("x.pdf"));
    ASSERT_EQ(fnPageMetrics(nullptr), 1);
    const PageMetrics &pm = g_pageMetrics;
    EXPECT_EQ(pm.nHorzRes, 2550);
    EXPECT_EQ(pm.nVertRes, 3300);
    EXPECT_EQ(pm.nOriginX, 180); // the whole page is printable: the margins from its edge
    EXPECT_EQ(pm.nOriginY, 240);
    // 12 points at 300 dpi: a 50-pixel character height in a fixed face.
    EXPECT_GE(pm.nLineHeight, 50);
    // The exact width depends on the font that is found, hence the tolerance. The counts below are
    // derived from the measured values for the same reason.
    EXPECT_NEAR(pm.nCharWidth, 30, 2);
    EXPECT_EQ(pm.nCharsPerLine, 2190 / pm.nCharWidth);
    EXPECT_EQ(pm.nLinesPerPage, 2820 / pm.nPitch);
    // Rounds up, so that a partly filled last page counts.
    EXPECT_EQ(pm.nPageCount, (100 + pm.nLinesPerPage - 1) / pm.nLinesPerPage);
    EXPECT_EQ(g_screenFont.lf.lfHeight, -50); // set for the printer, as every user does
    EXPECT_TRUE(TestMessageBoxLog().empty());
    // Measuring must release every GDI object it creates.
    EXPECT_EQ(TestGdiObjectCount(), 0);

    PlatformSetPdfPaper("A4", 300);
    ASSERT_EQ(fnPageMetrics(nullptr), 1);
    // A4 is 297 mm high: 297 / 25.4 * 300 = 3507.9, rounded to 3508.
    EXPECT_EQ(g_pageMetrics.nVertRes, 3508);
}

TEST_F(PrinterMetricsTest, NoPrinterKeepsThePreviousMetrics) {
    device("Tallyquill PDF,PDF," + dir.file("x.pdf"));
    ASSERT_EQ(fnPageMetrics(nullptr), 1);
    // A copy, since the global itself is what a failed measurement must leave unchanged.
    PageMetrics before = g_pageMetrics;
    // No entry, an entry without a port, and a complete entry for a printer that cannot be opened
    // all end the same way.
    for (const char *szEntry : {"", "Office Laser 4,LASERDRV", "Office Laser 4,LASERDRV,LPT1:"}) {
        SCOPED_TRACE(szEntry);
        TestReset();
        device(szEntry);
        EXPECT_EQ(fnPrinterDC(), nullptr);
        EXPECT_EQ(fnPageMetrics(nullptr), 0);
        // One message for both calls above, so asking for the device context and measuring do not
        // each report the failure.
        ASSERT_EQ(TestMessageBoxLog().size(), 1u);
        EXPECT_EQ(TestMessageBoxLog()[0].szCaption, "Tallyquil");
        EXPECT_EQ(std::memcmp(&g_pageMetrics, &before, sizeof before), 0);
    }
    TestReset();
    device("Tallyquill PDF,PDF," + dir.file("x.pdf"));
    // The entry is good this time, and the failure comes from creating the device context.
    TestFailAllocation("CreateDC");
    EXPECT_EQ(fnPageMetrics(nullptr), 0);
    EXPECT_EQ(TestMessageBoxLog().size(), 1u);
}

TEST_F(PrinterMetricsTest, InstalledMetricsFollowTheLoad) {
    device("Tallyquill PDF,PDF," + dir.file("x.pdf"));
    fnInstallPrinterMetrics();
    ASSERT_NE(g_pfnRefreshPageMetrics, nullptr);
    g_pfnRefreshPageMetrics(nullptr);
    EXPECT_EQ(g_pageMetrics.nHorzRes, 2550);
    // These hooks are globals that TearDown does not touch; left set, they would carry over into
    // later tests.
    g_pfnPageMetrics = nullptr;
    g_pfnRefreshPageMetrics = nullptr;
}

} // namespace

/*
 * Pins down the arithmetic that turns a printer's raw measurements, the margins and the line
 * spacing into the layout of a page, along with the page count and the splitting of a printer
 * entry into its parts. The layout tests share a fixture holding the settings and a line count;
 * each adjusts a hand-made printer, passes it through compute and checks the metrics that come
 * back. Messages go to the platform's test log, which is read after the calls that show them. No
 * real device is opened, so each expected number follows from the inputs beside it.
 */
#include "model/options.h"
#include "platform/testing.h"
#include "print/metrics.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A 300-dpi printer whose printable area is the whole Letter page, with a font of 25 x 50
// pixels: the numbers below can be checked by hand.
PrinterMeasure fullPagePrinter() {
    PrinterMeasure m = {};
    m.nHorzRes = 2550;
    m.nVertRes = 3300;
    m.nLogPixelsX = 300;
    m.nLogPixelsY = 300;
    m.nPhysWidth = 2550;
    m.nPhysHeight = 3300;
    // A positive result marks the physical page size as answered; with 0 or -1 the origins passed
    // in are kept instead.
    m.nPhysResult = 1;
    m.nAveCharWidth = 25;
    // The line height is this plus the external leading: 46 + 4 = 50.
    m.nHeight = 46;
    m.nExternalLeading = 4;
    m.bBitBlt = true;
    return m;
}

class PageMetricsTest : public ::testing::Test {
  protected:
    // The computation limits the margins in place, so a value set or clamped here stays for the
    // next compute in the same test.
    Settings m_settings;
    LONG m_lLines = 0; // the loaded file's line count

    void SetUp() override { TestReset(); }
    void storeLineCount(LONG n) { m_lLines = n; }

    // The copy is both input and output: its origins survive when the paper size is unknown, and
    // the default argument stands for a first computation.
    PageMetrics compute(const PrinterMeasure &m, PageMetrics before = PageMetrics{}) {
        fnComputePageMetrics(nullptr, m, &m_settings, m_lLines, &before);
        return before;
    }
};

TEST_F(PageMetricsTest, MarginsFromThePaperEdgeOnAFullPagePrinter) {
    storeLineCount(120);
    PageMetrics pm = compute(fullPagePrinter());
    EXPECT_EQ(pm.nHorzRes, 2550);
    EXPECT_EQ(pm.nVertRes, 3300);
    EXPECT_EQ(pm.nOriginX, 180); // 0.60 inch
    EXPECT_EQ(pm.nOriginY, 240); // 0.80 inch
    // The margin comes off both sides: 2550 - 2 * 180 = 2190.
    EXPECT_EQ(pm.nPrintWidth, 2550 - 360);
    EXPECT_EQ(pm.nPrintHeight, 3300 - 480);
    EXPECT_EQ(pm.nCharWidth, 25);
    EXPECT_EQ(pm.nExtLeading, 4);
    EXPECT_EQ(pm.nLineHeight, 50);
    EXPECT_EQ(pm.nPitch, 50);
    // Divisions truncate, so a partial character or line is not counted: 87.6 becomes 87, and 56.4
    // lines become 56.
    EXPECT_EQ(pm.nCharsPerLine, 2190 / 25);
    EXPECT_EQ(pm.nLinesPerPage, 2820 / 50);
    // Header and footer lie two pitches outside the text, at 140 and 3160.
    EXPECT_EQ(pm.nHeaderY, 240 - 100);
    EXPECT_EQ(pm.nFooterY, 3300 - 240 + 100);
    EXPECT_EQ(pm.nPageCount, 3); // 120 lines at 56 a page
    EXPECT_TRUE(TestMessageBoxLog().empty());
}

TEST_F(PageMetricsTest, UnprintableBorderCountsTowardTheMargin) {
    PrinterMeasure m = fullPagePrinter();
    // The border is half the difference between paper and printable size: (2550 - 2400) / 2 = 75.
    // Origins count from the printable edge, so it is taken off the margin.
    m.nHorzRes = 2400; // 75 pixels unprintable on each side
    m.nVertRes = 3150;
    PageMetrics pm = compute(m);
    EXPECT_EQ(pm.nOriginX, 180 - 75);
    EXPECT_EQ(pm.nOriginY, 240 - 75);

    m_settings.dMarginLR = 0.0;
    m_settings.dMarginTB = 0.0;
    pm = compute(m);
    EXPECT_EQ(pm.nOriginX, 0) << "a zero margin inside the border is the printable edge";
    EXPECT_EQ(pm.nOriginY, 0);
    EXPECT_EQ(pm.nPrintWidth, 2400);
    EXPECT_EQ(pm.nHeaderY, 0) << "never above the device";
    // Two pitches below the text would be 3150 + 100, so the footer is held one line height above
    // the bottom, at 3100.
    EXPECT_EQ(pm.nFooterY, 3150 - 50) << "never below the last full line of the device";
}

TEST_F(PageMetricsTest, MarginsAreLimitedInTheSettings) {
    struct Case {
        double dIn, dOut;
    };
    const Case cases[] = {{3.0, 2.0}, {2.0, 2.0}, {-0.5, 0.0}, {0.0, 0.0}, {1.25, 1.25}};
    for (const Case &c : cases) {
        m_settings.dMarginLR = c.dIn;
        m_settings.dMarginTB = c.dIn;
        PageMetrics pm = compute(fullPagePrinter());
        EXPECT_EQ(m_settings.dMarginLR, c.dOut) << c.dIn;
        EXPECT_EQ(m_settings.dMarginTB, c.dOut) << c.dIn;
        EXPECT_EQ(pm.nOriginX, (short)(300 * c.dOut)) << c.dIn;
    }
    // NaN compares false with everything, so a clamp made only of less-than and greater-than tests
    // would let it through.
    m_settings.dMarginLR = std::nan("");
    compute(fullPagePrinter());
    EXPECT_EQ(m_settings.dMarginLR, 0.0) << "a margin that is not a number is no margin";
}

TEST_F(PageMetricsTest, OriginsKeptWhenThePaperSizeIsNotAnswered) {
    PrinterMeasure m = fullPagePrinter();
    m.nPhysResult = 0;
    PageMetrics before;
    before.nOriginX = 11;
    before.nOriginY = 22;
    PageMetrics pm = compute(m, before);
    EXPECT_EQ(pm.nOriginX, 11);
    EXPECT_EQ(pm.nOriginY, 22);
    EXPECT_EQ(pm.nPrintWidth, 2550 - 22);
    m.nPhysResult = -1;
    EXPECT_EQ(compute(m).nOriginX, 0) << "0 before the first successful computation";
}

TEST_F(PageMetricsTest, PitchForEachSpacing) {
    struct Case {
        short nSpacing, nHeight, nPitch;
    };
    // An unknown spacing such as 999 falls back to single.
    const Case cases[] = {
        {VS_SINGLE, 50, 50},  {VS_120, 50, 60}, {VS_150, 50, 75},
        {VS_200, 50, 100},    {999, 50, 50},    {VS_150, 33, 49}, // truncated
        {VS_200, 2000, 4000},                                     // no 16-bit overflow on the way
    };
    for (const Case &c : cases)
        EXPECT_EQ(fnLinePitch(c.nSpacing, c.nHeight), c.nPitch) << c.nSpacing << " " << c.nHeight;

    m_settings.nSpacing = VS_200;
    PageMetrics pm = compute(fullPagePrinter());
    EXPECT_EQ(pm.nPitch, 100);
    EXPECT_EQ(pm.nLinesPerPage, 2820 / 100);
    EXPECT_EQ(pm.nHeaderY, 40);
    // The footer would be 3300 - 240 + 200 = 3260. The limit uses the line height of 50, not the
    // pitch of 100, which gives 3250.
    EXPECT_EQ(pm.nFooterY, 3250) << "two pitches below the text would leave the device";
}

TEST_F(PageMetricsTest, PageCounts) {
    struct Case {
        LONG lLines;
        WORD nPerPage, nPages;
    };
    // A started page counts as a whole one, and zero lines per page gives 0 rather than a division
    // by zero. A million pages is held at the WORD maximum; wrapping would give 16960.
    const Case cases[] = {{120, 60, 2}, {121, 60, 3}, {0, 60, 0},         {1, 60, 1},
                          {59, 60, 1},  {120, 0, 0},  {1000000, 1, 65535}};
    for (const Case &c : cases)
        EXPECT_EQ(fnPageCount(c.lLines, c.nPerPage), c.nPages) << c.lLines << "/" << c.nPerPage;
}

TEST_F(PageMetricsTest, DegenerateFontsAndPagesGiveZeroNotACrash) {
    storeLineCount(10);
    PrinterMeasure m = fullPagePrinter();
    m.nAveCharWidth = 0;
    PageMetrics pm = compute(m);
    EXPECT_EQ(pm.nCharsPerLine, 0);
    EXPECT_EQ(pm.nLinesPerPage, 56);

    m = fullPagePrinter();
    // Both parts must be zero, since the leading alone would still give a pitch.
    m.nHeight = 0;
    m.nExternalLeading = 0;
    pm = compute(m);
    EXPECT_EQ(pm.nPitch, 0);
    EXPECT_EQ(pm.nLinesPerPage, 0);
    EXPECT_EQ(pm.nPageCount, 0);

    // Two-inch margins on a page of a little over three inches leave no text area at all.
    m = fullPagePrinter();
    m.nHorzRes = m.nVertRes = 1000;
    m.nPhysWidth = m.nPhysHeight = 1000;
    // Each origin is 600, so the width is 1000 - 1200 = -200. Divided by the pitch of 50 that is
    // -4, which an unsigned 16-bit count would show as 65532.
    m_settings.dMarginLR = m_settings.dMarginTB = 2.0;
    pm = compute(m);
    EXPECT_LT(pm.nPrintWidth, 0);
    EXPECT_EQ(pm.nCharsPerLine, 0) << "no room is 0, not a negative count";
    EXPECT_EQ(pm.nLinesPerPage, 0) << "nor a huge unsigned one";
    EXPECT_EQ(pm.nPageCount, 0);
}

// A device may report any physical size; the origin is worked out without overflow, and held
// where the page less both origins is still a 16-bit width.
TEST_F(PageMetricsTest, PhysicalSizesBeyondSixteenBits) {
    struct PhysCase {
        const char *szName;
        int nPhys;
        short nOriginX;
    };
    // For 1 << 20 the border is 523013 pixels, far more than the 180 margin, so the origin stops
    // at 0. For the smallest int the origin would be huge; held at 16383 it leaves 2550 - 32766 =
    // -30216, which fits a short, whereas 32767 would give -62984 and wrap to 2552.
    const std::vector<PhysCase> cases = {
        {"beyond 16 bits: the border is negative, the origin the margin's", 1 << 20, 0},
        {"the largest int", INT32_MAX, 0},
        {"the smallest int: no text area", INT32_MIN, SHRT_MAX / 2},
    };
    for (const PhysCase &c : cases) {
        PrinterMeasure m = fullPagePrinter();
        m.nPhysWidth = c.nPhys;
        PageMetrics pm = compute(m);
        EXPECT_EQ(pm.nOriginX, c.nOriginX) << c.szName;
        EXPECT_LE(pm.nPrintWidth, 2550 - 2 * c.nOriginX) << c.szName << ": no width wrapped";
        EXPECT_GE(pm.nCharsPerLine, 0) << c.szName;
    }
}

TEST_F(PageMetricsTest, PrinterMessages) {
    PrinterMeasure m = fullPagePrinter();
    m.bBitBlt = false;
    PageMetrics pm = compute(m);
    EXPECT_EQ(pm.nCharsPerLine, 87) << "the metrics are still computed";
    EXPECT_EQ(fnReportNoPrinter(nullptr), 0);
    const auto &log = TestMessageBoxLog();
    // Asserted, not just expected, because the entries are indexed below.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].szText, "Printer cannot do certain (raster) operations. \r\nPlease install a "
                             "laser or dot matrix printer as \r\nyour default printer in Windows.");
    EXPECT_EQ(
        log[1].szText,
        "Printer information is not \n\ravailable.  Please install a \n\rprinter in Windows.");
    for (const TestMessageBox &box : log) {
        EXPECT_EQ(box.szCaption, "Tallyquil");
        EXPECT_EQ(box.uIcon, (UINT)MB_ICONEXCLAMATION);
        EXPECT_EQ(box.uButtons, (UINT)MB_OK);
    }
}

TEST(DeviceEntry, Parsing) {
    struct Case {
        const char *szEntry;
        bool bOk;
        const char *szDevice, *szDriver, *szPort;
    };
    // The device name runs to the first comma and keeps its blanks, while driver and port end at a
    // blank or comma. An entry lacking any of the three is refused.
    const Case cases[] = {
        {"Office Laser 4,LASERDRV,LPT1:", true, "Office Laser 4", "LASERDRV", "LPT1:"},
        {"Office Laser 4,LASERDRV", false, "", "", ""},
        {",,,", false, "", "", ""},
        {"", false, "", "", ""},
        {"Jet,DRV LPT2:", true, "Jet", "DRV", "LPT2:"},          // a blank ends the driver
        {"Jet, DRV,  FILE: extra", true, "Jet", "DRV", "FILE:"}, // blanks before tokens skipped
    };
    for (const Case &c : cases) {
        std::string szDevice, szDriver, szPort;
        EXPECT_EQ(fnParseDeviceEntry(c.szEntry, &szDevice, &szDriver, &szPort), c.bOk) << c.szEntry;
        // After a refusal the output strings are not checked, so callers should not rely on their
        // contents.
        if (c.bOk) {
            EXPECT_EQ(szDevice, c.szDevice) << c.szEntry;
            EXPECT_EQ(szDriver, c.szDriver) << c.szEntry;
            EXPECT_EQ(szPort, c.szPort) << c.szEntry;
        }
    }
}

} // namespace

// The page metrics measured on a real printer: the PDF printer, whose numbers are known.
#include "support/print_records.h"

#include "platform/testing.h"
#include "support/store_fixture.h"
#include "support/temp_dir.h"

#include "support/failing_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class PrinterMetricsTest : public ::testing::Test {
  protected:
    TempDir dir;
    TestPrintRecords m_print;

    void SetUp() override {
        TestReset();
        setenv("TALLYQUILL_HOME", dir.path().c_str(), 1);
        fnTestStoreLines(&m_print.file, std::vector<std::string>(100, "x"));
        GetObject(GetStockObject(SYSTEM_FIXED_FONT), sizeof(LOGFONT), &m_print.font.lf);
        m_print.font.nPntSizeTenths = 120;
        PlatformSetPdfPaper("Letter", 300);
    }
    void TearDown() override {
        PlatformSetPdfPaper("Letter", 300);
        unsetenv("TALLYQUILL_HOME");
    }
    void device(const std::string &szEntry) {
        dir.write("WIN.INI", "[windows]\ndevice=" + szEntry + "\n");
    }
};

TEST_F(PrinterMetricsTest, ThePdfPrinterMeasuredWithTheScreenFont) {
    device("Tallyquill PDF,PDF," + dir.file("x.pdf"));
    ASSERT_EQ(fnPageMetrics(nullptr, m_print.records), 1);
    const PageMetrics &pm = m_print.metrics;
    EXPECT_EQ(pm.nHorzRes, 2550);
    EXPECT_EQ(pm.nVertRes, 3300);
    EXPECT_EQ(pm.nOriginX, 180); // the whole page is printable: the margins from its edge
    EXPECT_EQ(pm.nOriginY, 240);
    // 12 points at 300 dpi: a 50-pixel character height in a fixed face.
    EXPECT_GE(pm.nLineHeight, 50);
    EXPECT_NEAR(pm.nCharWidth, 30, 2);
    EXPECT_EQ(pm.nCharsPerLine, 2190 / pm.nCharWidth);
    EXPECT_EQ(pm.nLinesPerPage, 2820 / pm.nPitch);
    EXPECT_EQ(pm.nPageCount, (100 + pm.nLinesPerPage - 1) / pm.nLinesPerPage);
    EXPECT_EQ(m_print.font.lf.lfHeight, -50); // set for the printer, as every user does
    EXPECT_TRUE(TestMessageBoxLog().empty());
    EXPECT_EQ(TestGdiObjectCount(), 0);

    PlatformSetPdfPaper("A4", 300);
    ASSERT_EQ(fnPageMetrics(nullptr, m_print.records), 1);
    EXPECT_EQ(m_print.metrics.nVertRes, 3508);
}

TEST_F(PrinterMetricsTest, NoPrinterKeepsThePreviousMetrics) {
    device("Tallyquill PDF,PDF," + dir.file("x.pdf"));
    ASSERT_EQ(fnPageMetrics(nullptr, m_print.records), 1);
    PageMetrics before = m_print.metrics;
    for (const char *szEntry : {"", "Office Laser 4,LASERDRV", "Office Laser 4,LASERDRV,LPT1:"}) {
        SCOPED_TRACE(szEntry);
        TestReset();
        device(szEntry);
        EXPECT_EQ(fnPrinterDC(), nullptr);
        EXPECT_EQ(fnPageMetrics(nullptr, m_print.records), 0);
        ASSERT_EQ(TestMessageBoxLog().size(), 1u);
        EXPECT_EQ(TestMessageBoxLog()[0].szCaption, "Tallyquil");
        EXPECT_EQ(std::memcmp(&m_print.metrics, &before, sizeof before), 0);
    }
    TestReset();
    device("Tallyquill PDF,PDF," + dir.file("x.pdf"));
    {
        // The printer's context cannot be made when nothing can be had.
        FailingMemory fail;
        EXPECT_EQ(fnPageMetrics(nullptr, m_print.records), 0);
    }
    EXPECT_EQ(TestMessageBoxLog().size(), 1u);
}

// The composition's measuring step is the real printer's, into the records it is given.
TEST_F(PrinterMetricsTest, TheCompositionMeasuresTheRecordsPrinter) {
    device("Tallyquill PDF,PDF," + dir.file("x.pdf"));
    m_print.comp.pfnMeasure = fnMeasureForComposition;
    m_print.comp.pMeasureContext = &m_print.records;
    ASSERT_EQ(m_print.comp.pfnMeasure(m_print.comp.pMeasureContext, nullptr), 1);
    EXPECT_EQ(m_print.metrics.nHorzRes, 2550);
    EXPECT_EQ(m_print.metrics.nPageCount,
              (100 + m_print.metrics.nLinesPerPage - 1) / m_print.metrics.nLinesPerPage);
}

} // namespace

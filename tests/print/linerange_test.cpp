#include "print/printjob.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The printer lines a job prints: All is every line of any file, however many pages that
// makes; a range beyond what 32 bits count is held there rather than wrapped.
TEST(PrinterLineRangeTest, AllIsEveryLineAndARangeNeverWraps) {
    struct RangeCase {
        const char *szName;
        DWORD dwFlags;
        WORD nFrom, nTo, nLinesPerPage;
        LONG lBegin, lEnd;
    };
    const std::vector<RangeCase> cases = {
        {"pages 2-3 of 60 lines", PD_PAGENUMS, 2, 3, 60, 60, 179},
        {"first page", PD_PAGENUMS, 1, 1, 60, 0, 59},
        {"all, past page 65,534", 0, 1, 65534, 60, 0, INT32_MAX},
        {"the last page the dialog offers", PD_PAGENUMS, 65534, 65534, 60, 65533 * 60,
         65534 * 60 - 1},
        {"a range beyond 32 bits", PD_PAGENUMS, 65534, 65534, 65535, INT32_MAX, INT32_MAX},
    };
    for (const RangeCase &c : cases) {
        PRINTDLG dlg = {};
        dlg.Flags = c.dwFlags;
        dlg.nFromPage = c.nFrom;
        dlg.nToPage = c.nTo;
        LONG lBegin = -1, lEnd = -1;
        fnPrinterLineRange(&dlg, c.nLinesPerPage, &lBegin, &lEnd);
        EXPECT_EQ(lBegin, c.lBegin) << c.szName;
        EXPECT_EQ(lEnd, c.lEnd) << c.szName;
    }
}

} // namespace

/*
 * Pins the exact word that pass 1 leaves on each line of short C/C++ texts, and what a whole
 * classification run does around that pass. A table gives lines, their words before and their
 * words after; one test runs it through pass 1 alone, another feeds it to the chunked check. The
 * remaining tests call fnClassificationRun, which clears some bits, classifies by style and turns
 * the queued functions into the functions list. The line store, the queue and the list are shared
 * by all tests, so each stores its own lines before it runs anything.
 */
#include "chunked_check.h"
#include "model/classify.h"
#include "model/functions.h"
#include "model/linestore.h"
#include "model/options.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace {

const WORD P = 0; // program line, nothing open
const WORD B = LI_BLANK;
const WORD C = LI_COMMENT;
const WORD OC = LI_OPEN_COMMENT;
const WORD OS = LI_OPEN_STRING;
const WORD LC = LI_LINE_COMMENT;
const WORD CONT = LI_CONTINUATION;
const WORD EXEMPT = LI_CONT_EXEMPT;

struct Pass1Case {
    const char *szName;
    std::vector<std::string> lines;
    std::vector<WORD> infos; // words before the pass; empty: all 0
    std::vector<WORD> words; // whole words after the pass
};

// Comparing rows as text makes a failure print all words in hex, and a missing word fails as well.
// setw holds for one output only and so is set again for each word; 0 prints as 0x0000.
std::string hexWords(const std::vector<WORD> &words) {
    std::ostringstream os;
    for (WORD w : words)
        os << " 0x" << std::hex << std::setw(4) << std::setfill('0') << w;
    return os.str();
}

// Calls the pass directly, without the clearing that fnClassificationRun does first, so old bits
// in infos reach it.
std::vector<WORD> runPass1(const std::vector<std::string> &lines, const std::vector<WORD> &infos) {
    fnTestStoreLines(lines, infos);
    fnClassifyCPass1();
    std::vector<WORD> words;
    for (LONG i = 0; i < fnLineCount(); i++)
        words.push_back(fnLineInfo(i));
    return words;
}

const std::vector<Pass1Case> kPass1Cases = {
    {"assignment then line comment is program", {"x = 1; // set x"}, {}, {LC}},
    {"only a line comment is comment", {"   // remark"}, {}, {C | LC}},
    {"comment marks inside a string open nothing", {"printf(\"/* not */ a //note\");"}, {}, {P}},
    {"escaped quote does not end the string",
     {"s = \"a\\\"b /* c\"; /* open", "still */"},
     {},
     {OC, C}},
    {"escaped backslash before the closing quote", {"s = \"x\\\\\"; // r"}, {}, {LC}},
    {"character literal quote opens a string",
     {"c = '\"'; /* x */ // y", "int y; // z", "z\"; /* open"},
     {},
     {OS, OS, OC}},
    {"two complete block comments", {"/* a */  /* b */"}, {}, {C}},
    {"block comment then code", {"/* a */ x++;"}, {}, {P}},
    {"block comments do not nest", {"/* a", "/* b */ x = 1; */"}, {}, {C | OC, P}},
    {"slash-star-slash does not close", {"/*/ x", "*/"}, {}, {C | OC, C}},
    {"comment across lines",
     {"/* begin", "inner \"quote", "", "end */", "/* again", "*/ y = 2;"},
     {},
     {C | OC, C | OC, B | C | OC, C, C | OC, P}},
    {"code before an opening comment", {"x = 1; /* begin", "end */"}, {}, {OC, C}},
    {"line comment after a closing comment", {"/* a", "*/ // b"}, {}, {C | OC, C | LC}},
    {"string continued by backslash, only its end after",
     {"s = \"abc\\", "more\\", "def\"   /* c */"},
     {},
     {OS, OS, C}},
    {"string continued, code after its end", {"s = \"abc\\", "def\"; x"}, {}, {OS, P}},
    {"blank line inside an open string", {"s = \"a\\", "", "b\";"}, {}, {OS, B | OS, P}},
    {"division is code", {"  /", "a = b / c;"}, {}, {P, P}},
    {"blank lines", {"", "   ", "\t\f\v\r"}, {}, {B, B, B}},
    {"bytes 128-255 are not white space", {"\xA0\xFF"}, {}, {P}},
    {"wrapped piece of a line comment inherits it",
     {"x = 1; // a long remark", "wrapped part", "y = 2;"},
     {0, CONT, 0},
     {LC, CONT | LI_CONT_COMMENT | LC | C, P}},
    {"exempt wrapped piece is scanned",
     {"x = 1; // remark", "z = 3;"},
     {0, CONT | EXEMPT},
     {LC, CONT | EXEMPT}},
    {"wrapped piece inside a comment stays comment",
     {"/* a // b", "wrapped"},
     {LC, CONT},
     {LC | C | OC, CONT | C | OC}},
    {"old line-comment bit stays, open-string bit is rewritten",
     {"x = 1;"},
     {LC | OS | LI_MASKED | 0x8000},
     {LC | LI_MASKED | 0x8000}},
};

TEST(CPass1, TableOfCases) {
    for (const Pass1Case &c : kPass1Cases) {
        TestReset();
        std::vector<WORD> words = runPass1(c.lines, c.infos);
        EXPECT_EQ(hexWords(words), hexWords(c.words)) << c.szName;
    }
}

// The rows have at most 6 lines, so each is cut in every possible way; the functions found are
// compared too, which the table does not do.
TEST(CPass1, ChunkedAsOnOneThreadOnEveryCase) {
    for (const Pass1Case &c : kPass1Cases)
        fnTestExpectChunkedAsOneThread(c.lines, c.infos, c.szName);
}

TEST(CPass1, FailedLineCopyStopsThePassAndTheFinderStillRuns) {
    fnTestStoreLines({"void f() {", "}", "/* open", "x = \"a"},
                     {C | B, OS, LI_MASKED | OS | B, OC | LC});
    TestFailAllocation("line copy", 2);
    fnClassificationRun(FS_C);

    ASSERT_EQ(TestMessageBoxLog().size(), 1u);
    const TestMessageBox &box = TestMessageBoxLog()[0];
    EXPECT_EQ(box.szText, "Local heap cannot allocate space.");
    EXPECT_EQ(box.szCaption, "Tallyquill");
    EXPECT_EQ(box.uIcon, (UINT)MB_ICONEXCLAMATION);
    EXPECT_EQ(box.uButtons, (UINT)MB_OK);
    // Visited lines got their bits; the rest keep what the clearing left.
    EXPECT_EQ(fnLineInfo(0), P);
    // This line shows that the pass got here: the clearing leaves the open-string bit alone, and
    // only the pass rewrites it.
    EXPECT_EQ(fnLineInfo(1), P);
    EXPECT_EQ(fnLineInfo(2), LI_MASKED | OS);
    EXPECT_EQ(fnLineInfo(3), LC);
    EXPECT_EQ(g_functionsList.nFunctionCount, 1);
}

TEST(ClassificationRun, ClearsOnlyTheCommentBlankAndOpenCommentBits) {
    const WORD wKept =
        0xFC00 | LI_MASKED | LI_SHOWN_MASKED | CONT | EXEMPT | LC | LI_CONT_COMMENT | OS;
    fnTestStoreLines({"x", ""}, {(WORD)(wKept | OC | C | B), (WORD)(OC | C | B)});
    // A leftover function must be dropped by the run, neither staying queued nor reaching the
    // list.
    FunctionExtent stale = {1, 1, 0};
    fnQueuePush(&g_functionQueue, &stale);
    fnClassificationRun(999); // a style without a classifier

    EXPECT_EQ(fnLineInfo(0), wKept);
    // The line is empty, yet its blank bit stays off, because no classifier ran to set it again.
    EXPECT_EQ(fnLineInfo(1), 0);
    EXPECT_TRUE(fnQueueEmpty(&g_functionQueue));
    EXPECT_EQ(g_functionsList.nFunctionCount, 0);
}

TEST(ClassificationRun, StyleNoneKnowsOnlyBlankAndProgram) {
    // The old comment and blank bits would show in the result if the run kept them.
    fnTestStoreLines({"", "  \t", "// remark", "/* c */", "\xC0\xFF", "int main() {", "}"},
                     {C, C, C, C | B, C | B, 0, 0});
    fnClassificationRun(FS_NONE);
    std::vector<WORD> words;
    for (LONG i = 0; i < fnLineCount(); i++)
        words.push_back(fnLineInfo(i));
    EXPECT_EQ(hexWords(words), hexWords({B, B, P, P, P, P, P}));
    EXPECT_EQ(g_functionsList.nFunctionCount, 0);
}

TEST(ClassificationRun, StyleCClassifiesAndListsFunctions) {
    fnTestStoreLines({"/* util */", "int one(void)", "{", "    return 1; // one", "}"});
    fnClassificationRun(FS_C);
    EXPECT_EQ(fnLineInfo(0), C);
    EXPECT_EQ(fnLineInfo(3), LC);
    EXPECT_EQ(g_functionsList.nFunctionCount, 1);
    // Stops the test before the first row is read from an empty list.
    ASSERT_GE(g_functionsList.nRowCount, 1);
    EXPECT_STREQ(g_functionsList.array_fctn[0], "int one(void)");
    EXPECT_TRUE(fnQueueEmpty(&g_functionQueue));
}

} // namespace

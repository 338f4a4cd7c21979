/*
 * Checks the words that C/C++ pass 1 and a whole classification run leave on short files. Each
 * table case stores its lines with their start words in a new file, runs pass 1 alone and compares
 * whole words, so a stray bit fails as surely as a missing one. The same table then goes through
 * the chunked check, which compares runs with each other instead of with the expected words. The
 * last tests call fnClassificationRun and also look at the function queue and list it leaves.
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
// The bits combine: C | OC is a comment line whose block comment is still open at its end, while
// OC alone is a line with code before such a comment.
const WORD B = LI_BLANK;
const WORD C = LI_COMMENT;
const WORD OC = LI_OPEN_COMMENT;
const WORD OS = LI_OPEN_STRING;
const WORD LC = LI_LINE_COMMENT;
const WORD CONT = LI_CONTINUATION;
const WORD EXEMPT = LI_CONT_EXEMPT;

// The expected words go one to a line of text, and so do the start words unless they are left out.
struct Pass1Case {
    const char *szName;
    std::vector<std::string> lines;
    std::vector<WORD> infos; // words before the pass; empty: all 0
    std::vector<WORD> words; // whole words after the pass
};

// The width holds for one number only and is set again for each word; the words 0 and 0x8000 give
// " 0x0000 0x8000".
std::string hexWords(const std::vector<WORD> &words) {
    std::ostringstream os;
    for (WORD w : words)
        os << " 0x" << std::hex << std::setw(4) << std::setfill('0') << w;
    return os.str();
}

// Reads the words only and leaves the queue alone, unlike fnTestResultOfStore, which empties it.
std::vector<WORD> lineWords(const LoadedFile *pFile) {
    std::vector<WORD> words;
    for (LONG i = 0; i < fnLineCount(pFile); i++)
        words.push_back(fnLineInfo(pFile, i));
    return words;
}

std::vector<WORD> runPass1(const std::vector<std::string> &lines, const std::vector<WORD> &infos) {
    ModelFile file;
    fnTestStoreLines(&file, lines, infos);
    fnClassifyCPass1(&file);
    return lineWords(&file);
}

// Code beside a comment keeps C off the line, but the tail of a string begun earlier is not
// counted as code, so the line that ends a string and then holds only a comment is C. A double
// quote in a character literal opens a string, and that string runs on without a backslash: in the
// case with three lines, the first two are OS with their comment marks ignored, and the quote
// after z closes it before the comment opens.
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

// Comparing the words as text makes a failure print every word of the case in hex.
TEST(CPass1, TableOfCases) {
    for (const Pass1Case &c : kPass1Cases) {
        std::vector<WORD> words = runPass1(c.lines, c.infos);
        EXPECT_EQ(hexWords(words), hexWords(c.words)) << c.szName;
    }
}

// The longest case has 6 lines, so at most 32 cuttings are tried. A case of one line still goes
// through the chunked code, as a single chunk starting at 0.
TEST(CPass1, ChunkedAsOnOneThreadOnEveryCase) {
    for (const Pass1Case &c : kPass1Cases)
        fnTestExpectChunkedAsOneThread(c.lines, c.infos, c.szName);
}

TEST(ClassificationRun, ClearsOnlyTheCommentBlankAndOpenCommentBits) {
    ModelFile file;
    const WORD wKept =
        0xFC00 | LI_MASKED | LI_SHOWN_MASKED | CONT | EXEMPT | LC | LI_CONT_COMMENT | OS;
    fnTestStoreLines(&file, {"x", ""}, {(WORD)(wKept | OC | C | B), (WORD)(OC | C | B)});
    // An extent left in the queue before the run must be gone after it and must not reach the
    // function list.
    FunctionExtent stale = {1, 1, 0};
    fnQueuePush(&file.functionQueue, &stale);
    fnClassificationRun(&file, Settings{}, 999); // a style without a classifier

    EXPECT_EQ(fnLineInfo(&file, 0), wKept);
    // The line is empty, yet its blank bit stays off: the run clears it and no classifier sets it
    // again.
    EXPECT_EQ(fnLineInfo(&file, 1), 0);
    EXPECT_TRUE(fnQueueEmpty(&file.functionQueue));
    EXPECT_EQ(file.functionsList.nFunctionCount, 0);
}

TEST(ClassificationRun, StyleNoneKnowsOnlyBlankAndProgram) {
    ModelFile file;
    fnTestStoreLines(&file, {"", "  \t", "// remark", "/* c */", "\xC0\xFF", "int main() {", "}"},
                     {C, C, C, C | B, C | B, 0, 0});
    fnClassificationRun(&file, Settings{}, FS_NONE);
    EXPECT_EQ(hexWords(lineWords(&file)), hexWords({B, B, P, P, P, P, P}));
    EXPECT_EQ(file.functionsList.nFunctionCount, 0);
}

TEST(ClassificationRun, StyleCClassifiesAndListsFunctions) {
    ModelFile file;
    fnTestStoreLines(&file, {"/* util */", "int one(void)", "{", "    return 1; // one", "}"});
    fnClassificationRun(&file, Settings{}, FS_C);
    EXPECT_EQ(fnLineInfo(&file, 0), C);
    EXPECT_EQ(fnLineInfo(&file, 3), LC);
    EXPECT_EQ(file.functionsList.nFunctionCount, 1);
    // Stops the test here if there is no row, since the next check reads row 0.
    ASSERT_GE(file.functionsList.nRowCount, 1);
    EXPECT_STREQ(file.functionsList.array_fctn[0], "int one(void)");
    // The function found has been taken out of the queue by the time the run ends; the list alone
    // keeps it.
    EXPECT_TRUE(fnQueueEmpty(&file.functionQueue));
}

} // namespace

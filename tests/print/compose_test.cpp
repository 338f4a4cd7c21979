/*
 * Checks how one line of text is cut into pieces of a limited width, for the printer and for the
 * screen, and what is left when memory or the printer fails. Most tests share a fixture whose
 * composition points at the fixture's settings and metrics, so a changed member counts from the
 * next build on. The builders leave their pieces in the composition's print queue or screen list,
 * and helpers drain these in order into strings to compare. Message boxes and traces are read from
 * logs that pile up until TestReset clears them. The screen builder needs the composition's blocks
 * allocated first.
 */
#include "model/linestore.h"
#include "model/options.h"
#include "platform/testing.h"
#include "print/compose.h"
#include "print/metrics.h"
#include "support/failing_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Texts;

// 33 characters. With the 7-character prefix that makes 40, which breaks into three pieces at W =
// 20; without line numbers it makes two.
const char szAlpha[] = "int alpha = beta + gamma + delta;";
HWND const hwndView = (HWND)0x1234; // any owner will do; the log records it

// W = 20 unless a test says otherwise; line numbers on, orphan adjustment Left; a composition
// of the test's own, reading the test's settings and metrics.
class Compose : public ::testing::Test {
  protected:
    Settings m_settings;
    PageMetrics m_metrics;
    Composition m_comp;
    short m_nLineWidth = 40; // the loaded file's line width, which sizes the work buffer

    void SetUp() override {
        TestReset();
        m_metrics.nCharsPerLine = 20;
        // The composition holds pointers and not copies, so these members must live as long as it
        // does, and a test may change them between two builds.
        m_comp.pSettings = &m_settings;
        m_comp.pMetrics = &m_metrics;
        // A failed ASSERT here keeps the test body from running without the blocks.
        ASSERT_EQ(fnAllocPrintBlocks(&m_comp), 1);
    }
    // ScreenBuilderWithoutItsBlocks frees the blocks itself, so this call must also work on a
    // composition that has none.
    void TearDown() override { fnFreePrintBlocks(&m_comp); }

    // Builds one line and drains the queue whatever the result was, so a failing build can be
    // compared by the pieces it had already queued.
    Texts printPieces(const char *szText, LONG lLine = 0, int nExpect = 1) {
        EXPECT_EQ(fnBuildPrintLines(hwndView, &m_comp, m_nLineWidth, szText, lLine), nExpect)
            << szText;
        Texts pieces;
        while (!fnPrintQueueEmpty(&m_comp.printLineQueue)) {
            // The text is copied into a string before the pop, which drops the piece from the
            // queue.
            pieces.push_back(fnPrintQueueFront(&m_comp.printLineQueue));
            fnPrintQueuePop(&m_comp.printLineQueue);
        }
        return pieces;
    }

    // Empties the list, keeping its order; the words go to *pWords when asked for.
    Texts listed(std::vector<WORD> *pWords = nullptr) {
        Texts pieces;
        while (!fnScreenListEmpty(&m_comp.screenLineList)) {
            // The pop hands the text over to the caller, which is why it is copied and then freed
            // here.
            ScreenLineEntry entry = {nullptr, 0};
            fnScreenListPopKeep(&m_comp.screenLineList, &entry);
            pieces.push_back(entry.lpText);
            if (pWords)
                pWords->push_back(entry.wInfo);
            std::free(entry.lpText);
        }
        return pieces;
    }

    // The screen counterpart of printPieces. It needs no line width, because the screen builder
    // works in the composition's blocks.
    Texts screenPieces(const char *szText, LONG lLine = 0, int nExpect = 1) {
        EXPECT_EQ(fnBuildScreenLines(hwndView, &m_comp, szText, lLine), nExpect) << szText;
        return listed();
    }

    std::string prefix(LONG lLine) {
        char szPrefix[PREFIX_SIZE];
        fnLinePrefix(&m_comp.prefix, m_settings.nLineNum, lLine, szPrefix);
        // The stored length must match the text on every call, also when an old prefix is
        // repeated, since wrapping relies on it to know where the text begins.
        EXPECT_EQ((size_t)m_comp.prefix.nPrefixLen, std::strlen(szPrefix));
        return szPrefix;
    }

    void rightJustify(char *szOut, int nCapacity, const char *szLeft, const char *szRight) {
        fnRightJustify(hwndView, m_metrics.nCharsPerLine, szOut, nCapacity, szLeft, szRight);
    }

    static std::vector<std::string> messages() {
        std::vector<std::string> texts;
        for (const TestMessageBox &box : TestMessageBoxLog())
            texts.push_back(box.szText);
        return texts;
    }
};

TEST_F(Compose, LinePrefix) {
    struct Case {
        LONG lLine;
        const char *szPrefix;
    };
    // Lines count from 0 and are printed from 1. The number and its period are filled up with
    // blanks to 7 characters, and at least one blank follows: "99999. " just fits in 7, while
    // "100000. " grows to 8. The last case is the highest line whose number still fits a LONG.
    const Case cases[] = {
        {0, "1.     "},
        {41, "42.    "},
        {99998, "99999. "},
        {99999, "100000. "},
        {999999, "1000000. "},
        {9999999, "10000000. "},
        {99999999, "100000000. "},
        {2147483646, "2147483647. "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(prefix(c.lLine), c.szPrefix) << c.lLine;

    m_settings.nLineNum = LN_OFF;
    EXPECT_EQ(prefix(41), "");
    EXPECT_EQ(m_comp.prefix.nPrefixLen, 0);

    // A hand-edited setting repeats the prefix made last, whatever the line.
    m_settings.nLineNum = LN_ON;
    prefix(41);
    m_settings.nLineNum = 0;
    // Cleared so that the 7 checked below must come from the repeating call and not from the one
    // before it.
    m_comp.prefix.nPrefixLen = 0;
    EXPECT_EQ(prefix(5000), "42.    ");
    EXPECT_EQ(m_comp.prefix.nPrefixLen, 7);
}

// A page must hold one printer line, and a line one character beside the widest prefix, that of
// the last line; anything less is refused before a page is printed.
TEST(PageRoom, APageWithoutRoomSaysWhy) {
    struct Case {
        WORD nLinesPerPage;
        short nCharsPerLine, nLineNum;
        LONG lLines;
        const char *szWords; // in the reason; NULL for room enough
    };
    const Case cases[] = {
        {0, 80, LN_OFF, 10, "no room for one line"},
        {1, 0, LN_OFF, 10, "no room for one character"},
        {1, 1, LN_OFF, 10, nullptr},
        {60, 7, LN_ON, 10, "beside the line numbers"},      // "10.    " fills all 7
        {60, 8, LN_ON, 10, nullptr},                        // one character of text
        {60, 9, LN_ON, 1000000, "beside the line numbers"}, // "1000000. " is 9 wide
        {60, 10, LN_ON, 1000000, nullptr},
        {60, 8, LN_ON, 0, nullptr}, // an empty file: line 1's prefix
    };
    for (const Case &c : cases) {
        PageMetrics pm;
        pm.nLinesPerPage = c.nLinesPerPage;
        pm.nCharsPerLine = c.nCharsPerLine;
        const char *szWhy = fnPageWithoutRoom(pm, c.nLineNum, c.lLines);
        SCOPED_TRACE(std::to_string(c.nCharsPerLine) + " chars, " + std::to_string(c.lLines));
        // A reason is streamed only when the check fails, and then it is not null. In the other
        // branch a null reason becomes an empty string, so the search fails instead of reading
        // through null.
        if (!c.szWords)
            EXPECT_EQ(szWhy, nullptr) << szWhy;
        else
            EXPECT_NE(std::string(szWhy ? szWhy : "").find(c.szWords), std::string::npos);
    }
}

// The prefix made last is each maker's own: the file view painting other lines in between does
// not change what a composition repeats for a hand-edited setting.
TEST_F(Compose, EachMakerRepeatsItsOwnPrefix) {
    LinePrefix view;
    char szPrefix[PREFIX_SIZE];
    prefix(41);
    fnLinePrefix(&view, LN_ON, 6, szPrefix);
    m_settings.nLineNum = 0;
    EXPECT_EQ(prefix(5000), "42.    ");
    fnLinePrefix(&view, 0, 5000, szPrefix);
    EXPECT_STREQ(szPrefix, "7.     ");
    EXPECT_EQ(view.nPrefixLen, 7);
}

// One text under one set of settings. The two lists can differ only with Right, where the screen
// builder moves the last piece to the margin and the print builder leaves it as it is.
struct WrapCase {
    const char *szName;
    short nLineNum, nOrphan, nWidth;
    const char *szText;
    Texts printed; // the print builder's pieces
    Texts screen;  // the screen builder's pieces (right-justified with Right)
};

TEST_F(Compose, WrapRule) {
    // 36 characters without a blank, so only hard cuts are possible: 13 + 13 + 10 at W = 20 with a
    // prefix of 7. The cases keep a pointer into this string, so it must outlive them.
    const std::string s36 = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
    // W is the width and P the length of the prefix. A piece ends after the last blank that fits.
    // At W = 20, "1.     int alpha = " stops at 19 because "beta " would reach 24. The next piece
    // is 7 blanks and 13 characters, exactly 20, and the rest is 15 long, which Right pads with 5
    // blanks. Without a usable blank the cut falls at W. If W is not greater than P, nothing is
    // cut.
    const std::vector<WrapCase> cases = {
        {"numbers on",
         LN_ON,
         OA_LEFT,
         20,
         szAlpha,
         {"1.     int alpha = ", "       beta + gamma ", "       + delta;"},
         {"1.     int alpha = ", "       beta + gamma ", "       + delta;"}},
        {"numbers on, Right: only the screen builder justifies",
         LN_ON,
         OA_RIGHT,
         20,
         szAlpha,
         {"1.     int alpha = ", "       beta + gamma ", "       + delta;"},
         {"1.     int alpha = ", "       beta + gamma ", "            + delta;"}},
        {"numbers off",
         LN_OFF,
         OA_LEFT,
         20,
         szAlpha,
         {"int alpha = beta + ", "gamma + delta;"},
         {"int alpha = beta + ", "gamma + delta;"}},
        {"hard cuts keep W - P text characters",
         LN_ON,
         OA_LEFT,
         20,
         s36.c_str(),
         {"1.     abcdefghijklm", "       nopqrstuvwxyz", "       ABCDEFGHIJ"},
         {"1.     abcdefghijklm", "       nopqrstuvwxyz", "       ABCDEFGHIJ"}},
        {"exactly W - P characters are one piece",
         LN_ON,
         OA_LEFT,
         20,
         "abcdefghijklm",
         {"1.     abcdefghijklm"},
         {"1.     abcdefghijklm"}},
        {"one more makes two",
         LN_ON,
         OA_LEFT,
         20,
         "abcdefghijklmn",
         {"1.     abcdefghijklm", "       n"},
         {"1.     abcdefghijklm", "       n"}},
        {"a break right after a full piece starts the next",
         LN_OFF,
         OA_LEFT,
         10,
         "abcdefghij klm",
         {"abcdefghij", " klm"},
         {"abcdefghij", " klm"}},
        {"blanks inside the prefix are no break",
         LN_ON,
         OA_LEFT,
         10,
         "abcdefghijkl",
         {"1.     abc", "       def", "       ghi", "       jkl"},
         {"1.     abc", "       def", "       ghi", "       jkl"}},
        {"nor is one at position P",
         LN_ON,
         OA_LEFT,
         10,
         " abcdefgh",
         {"1.      ab", "       cde", "       fgh"},
         {"1.      ab", "       cde", "       fgh"}},
        {"last piece one short of the margin is justified",
         LN_OFF,
         OA_RIGHT,
         10,
         "abcde ghijklmno",
         {"abcde ", "ghijklmno"},
         {"abcde ", " ghijklmno"}},
        {"W = P: the whole line is one piece",
         LN_ON,
         OA_RIGHT,
         7,
         szAlpha,
         {std::string("1.     ") + szAlpha},
         {std::string("1.     ") + szAlpha}},
        {"W < P",
         LN_ON,
         OA_LEFT,
         3,
         szAlpha,
         {std::string("1.     ") + szAlpha},
         {std::string("1.     ") + szAlpha}},
        {"W = 0 without line numbers", LN_OFF, OA_LEFT, 0, "a b c", {"a b c"}, {"a b c"}},
        {"empty line is the prefix alone", LN_ON, OA_LEFT, 20, "", {"1.     "}, {"1.     "}},
        // Positions count characters: a UTF-8 sequence is one, and no piece ends inside one.
        {"UTF-8: a hard cut keeps W characters whole",
         LN_OFF,
         OA_LEFT,
         10,
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
         {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
          "\xc3\xa9"},
         {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
          "\xc3\xa9"}},
        {"UTF-8: the break after ten characters, not ten bytes, and Right counts characters",
         LN_OFF,
         OA_RIGHT,
         10,
         "caf\xc3\xa9 caf\xc3\xa9 caf\xc3\xa9",
         {"caf\xc3\xa9 caf\xc3\xa9 ", "caf\xc3\xa9"},
         {"caf\xc3\xa9 caf\xc3\xa9 ", "      caf\xc3\xa9"}},
        {"UTF-8 after the prefix: continuations carry P blanks and W - P characters",
         LN_ON,
         OA_LEFT,
         10,
         "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac",
         {"1.     \xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", "       \xe2\x82\xac"},
         {"1.     \xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", "       \xe2\x82\xac"}},
        {"Latin-1 text is one character a byte, as ever",
         LN_OFF,
         OA_LEFT,
         10,
         "caf\xe9 caf\xe9 caf\xe9",
         {"caf\xe9 caf\xe9 ", "caf\xe9"},
         {"caf\xe9 caf\xe9 ", "caf\xe9"}},
        {"a lead byte without its continuation is a character of its own",
         LN_OFF,
         OA_LEFT,
         4,
         "\xc3(\xc3(\xc3",
         {"\xc3(\xc3(", "\xc3"},
         {"\xc3(\xc3(", "\xc3"}},
        {"form feed, carriage return and soft hyphen are one character each",
         LN_OFF,
         OA_RIGHT,
         4,
         "a\fb\rc\xad",
         {"a\fb\r", "c\xad"},
         {"a\fb\r", "  c\xad"}},
    };
    for (const WrapCase &c : cases) {
        m_settings.nLineNum = c.nLineNum;
        m_settings.nOrphanAdjust = c.nOrphan;
        m_metrics.nCharsPerLine = c.nWidth;
        // Both builders get the same text under the same settings, one after the other, so a
        // change to the wrapping of just one of them shows here.
        EXPECT_EQ(printPieces(c.szText), c.printed) << c.szName;
        EXPECT_EQ(screenPieces(c.szText), c.screen) << c.szName;
        // The log is not cleared between cases, so a box shown in one case also fails the cases
        // after it. The first name reported is the one to look at.
        EXPECT_EQ(messages(), Texts{}) << c.szName;
    }
}

TEST_F(Compose, BreakCharacterIsTheScreenFonts) {
    m_settings.nLineNum = LN_OFF;
    m_metrics.nCharsPerLine = 12;
    // Twelve characters reach as far as "one two_thre". The last underscore in them ends the piece
    // at "one two_", where a blank as the break would have ended it at "one ".
    m_comp.cBreakChar = '_';
    EXPECT_EQ(printPieces("one two_three four"), (Texts{"one two_", "three four"}));
}

TEST_F(Compose, ScreenPiecesAreMarkedAsContinuations) {
    std::vector<WORD> words;
    ASSERT_EQ(fnBuildScreenLines(hwndView, &m_comp, szAlpha, 0), 1);
    listed(&words);
    // The first piece of a line has no flag, and each later one is marked, which tells a wrapped
    // piece from the start of a file line.
    EXPECT_EQ(words, (std::vector<WORD>{0, LI_CONTINUATION, LI_CONTINUATION}));
}

TEST_F(Compose, EachBuildStartsAfresh) {
    printPieces(szAlpha);
    // These pieces are left in the queue on purpose. The next build must drop them, or they would
    // come out ahead of "42.    x". The screen list is checked in the same way below.
    ASSERT_EQ(fnBuildPrintLines(hwndView, &m_comp, m_nLineWidth, szAlpha, 0), 1);
    EXPECT_EQ(printPieces("x", 41), Texts{"42.    x"});
    ASSERT_EQ(fnBuildScreenLines(hwndView, &m_comp, szAlpha, 0), 1);
    EXPECT_EQ(screenPieces("x", 41), Texts{"42.    x"});
}

TEST_F(Compose, PrintTraces) {
    printPieces(szAlpha, 6);
    // The texts are compared character by character, so the trailing blanks and the capital F in
    // the last one count. The three pieces of this line leave four traces, each with the line
    // number as it was passed in, counted from 0.
    const std::vector<std::string> expected = {
        "File printer;  file line 800; line_no 6              ",
        "File printer;  file line 874; line_no 6           ",
        "File printer;  file line 874; line_no 6           ",
        "File printer;  File line 835; line_no 6           ",
    };
    const auto &log = TestDebugLog();
    ASSERT_EQ(log.size(), expected.size());
    for (size_t i = 0; i < log.size(); i++) {
        EXPECT_EQ(log[i].szText, expected[i]);
        EXPECT_EQ(log[i].nWindow, 0);
    }
}

TEST_F(Compose, PrintWorkBufferHoldsATextWiderThanTheLineWidth) {
    // The work buffer is sized as the line width and 20, so a width of 0 asks for just 20, while
    // prefix and text need 157 characters. The builder must make room by the text itself.
    m_nLineWidth = 0;
    // Wide enough that the text is not wrapped and has to pass through the buffer in one piece.
    m_metrics.nCharsPerLine = 200;
    std::string szLong(150, 'x');
    EXPECT_EQ(printPieces(szLong.c_str()), Texts{"1.     " + szLong});
}

TEST_F(Compose, FitLine) {
    short nCut = -1, bLast = -1;
    // fnFitLine gets the line with its prefix already in front and learns from this length where
    // the text begins.
    m_comp.prefix.nPrefixLen = 7;
    ASSERT_EQ(fnFitLine(hwndView, &m_comp, "1.     int alpha = beta", &nCut, &bLast), 1);
    // The line has 23 characters and W is 20, so the cut comes after the blank behind "=", at 7 +
    // 12 = 19, and more text follows.
    EXPECT_EQ(nCut, 19);
    EXPECT_EQ(bLast, 0);
    ASSERT_EQ(fnFitLine(hwndView, &m_comp, "1.     int alpha", &nCut, &bLast), 1);
    // 16 characters fit as a whole, and the zero makes the cut 17. A caller that takes the cut for
    // a character count has to allow for this on the last piece.
    EXPECT_EQ(nCut, 17) << "the last piece's cut counts the terminating zero";
    EXPECT_EQ(bLast, 1);

    std::string szTooLong(1025, 'x');
    // The values of -1 show whether a refused line leaves both outputs untouched.
    nCut = bLast = -1;
    EXPECT_EQ(fnFitLine(hwndView, &m_comp, szTooLong.c_str(), &nCut, &bLast), 0);
    EXPECT_EQ(nCut, -1);
    EXPECT_EQ(bLast, -1);
    ASSERT_EQ(TestMessageBoxLog().size(), 1u);
    EXPECT_EQ(TestMessageBoxLog()[0].szText, "lpLine size off limits.");
    EXPECT_EQ(TestMessageBoxLog()[0].hwndOwner, hwndView);
    // 1024 characters is the longest line accepted, one more is refused.
    EXPECT_EQ(fnFitLine(hwndView, &m_comp, std::string(1024, 'x').c_str(), &nCut, &bLast), 1);
}

TEST_F(Compose, RightJustify) {
    char szOut[64];
    // The 8 characters get 20 - 8 = 12 blanks in front. With a left part of 7 the blanks go
    // between the two: 20 - 7 - 8 = 5.
    rightJustify(szOut, RIGHT_JUSTIFY_CAPACITY, "", "+ delta;");
    EXPECT_STREQ(szOut, "            + delta;");
    rightJustify(szOut, RIGHT_JUSTIFY_CAPACITY, "1.     ", "+ delta;");
    EXPECT_STREQ(szOut, "1.          + delta;");
    std::strcpy(szOut, "       + delta;");
    // The output is also the right-hand text here, so it must not be overwritten before it has
    // been read. It is 15 long and moves 5 to the right.
    rightJustify(szOut, RIGHT_JUSTIFY_CAPACITY, "", szOut);
    EXPECT_STREQ(szOut, "            + delta;") << "in place";
    // The text would begin after 12 blanks, but the capacity ends at 10, so only blanks are
    // written. The line is then not the proper width, which brings up a box.
    rightJustify(szOut, 10, "", "+ delta;");
    EXPECT_STREQ(szOut, "          ") << "never beyond the capacity";
    EXPECT_TRUE(TestMessageBoxLog().size() == 1);

    // Characters are counted, bytes copied; a character that does not fit is left out whole.
    rightJustify(szOut, RIGHT_JUSTIFY_CAPACITY, "", "caf\xc3\xa9");
    EXPECT_STREQ(szOut, "                caf\xc3\xa9");
    // After 18 blanks one byte of the capacity is left. The next character needs two, so none of
    // it is written, and a second box is logged.
    rightJustify(szOut, 19, "", "\xc3\xa9\xc3\xa9");
    EXPECT_STREQ(szOut, "                  ");
    EXPECT_EQ(TestMessageBoxLog().size(), 2u);
    // Clears the two boxes logged so far, so that the next check can count from zero.
    TestReset();
    m_metrics.nCharsPerLine = 20;

    // 7 + 20 characters are more than W = 20, so there is no room for padding. Both parts are
    // joined as they are and the box reports it.
    rightJustify(szOut, RIGHT_JUSTIFY_CAPACITY, "1.     ", "twenty characters !!");
    EXPECT_STREQ(szOut, "1.     twenty characters !!") << "too long stands as made";
    ASSERT_EQ(TestMessageBoxLog().size(), 1u);
    EXPECT_EQ(TestMessageBoxLog()[0].szText, "Righted line not proper size");
    EXPECT_EQ(TestMessageBoxLog()[0].szCaption, "Tallyquill");
}

TEST_F(Compose, PrintQueueOperations) {
    // Two null pointers are a valid empty queue; no other setup is needed.
    PrintLineQueue queue = {nullptr, nullptr};
    EXPECT_TRUE(fnPrintQueueEmpty(&queue));
    fnPrintQueuePop(&queue); // nothing to drop
    // The queue gets heap copies which the test itself never frees: releasing them is left to pop
    // and clear.
    for (const char *sz : {"a", "b", "c"})
        ASSERT_EQ(fnPrintQueuePush(&queue, strdup(sz)), 1);
    EXPECT_STREQ(fnPrintQueueFront(&queue), "a");
    EXPECT_STREQ(fnPrintQueueFront(&queue), "a") << "front leaves the queue as it is";
    fnPrintQueuePop(&queue);
    EXPECT_STREQ(fnPrintQueueFront(&queue), "b");
    // Two pieces, "b" and "c", are still queued here, so the clear has more than one node to go
    // through.
    fnPrintQueueClear(&queue);
    EXPECT_TRUE(fnPrintQueueEmpty(&queue));
    ASSERT_EQ(fnPrintQueuePush(&queue, strdup("d")), 1);
    EXPECT_STREQ(fnPrintQueueFront(&queue), "d") << "a cleared queue takes new pieces";
    fnPrintQueueClear(&queue);
}

TEST_F(Compose, ScreenListOperations) {
    ScreenLineList list = {nullptr, nullptr};
    ScreenLineEntry out = {(char *)"untouched", 7};
    fnScreenListPopKeep(&list, &out);
    EXPECT_STREQ(out.lpText, "untouched") << "popping an empty list leaves the output";
    // The pointer is kept to compare addresses later: the list must give back this very block and
    // not a copy of the text.
    char *pKept = strdup("kept");
    ScreenLineEntry entries[] = {{pKept, 0}, {strdup("b"), LI_CONTINUATION}, {strdup("c"), 0}};
    for (const ScreenLineEntry &e : entries)
        ASSERT_EQ(fnScreenListPush(&list, &e), 1);
    fnScreenListPopKeep(&list, &out);
    EXPECT_EQ(out.lpText, pKept) << "the text is handed over, not copied";
    EXPECT_EQ(out.wInfo, 0);
    std::free(pKept);
    // This pop gives nothing back, so the caller has no text to free, unlike after PopKeep.
    fnScreenListPopRelease(&list);
    fnScreenListPopKeep(&list, &out);
    EXPECT_STREQ(out.lpText, "c");
    std::free(out.lpText);
    EXPECT_TRUE(fnScreenListEmpty(&list));

    char *pOwned = strdup("owned elsewhere");
    ScreenLineEntry e = {pOwned, 0};
    fnScreenListPush(&list, &e);
    // Clearing this way drops the entries but leaves their texts alone, so the owner can still
    // read the text and frees it once.
    fnScreenListClearKeep(&list);
    EXPECT_TRUE(fnScreenListEmpty(&list));
    EXPECT_STREQ(pOwned, "owned elsewhere");
    std::free(pOwned);
}

TEST_F(Compose, ScreenBuilderMeasuresThePrinterFirst) {
    struct Printer {
        PageMetrics *pMetrics;
        int nCalls;
    } printer = {&m_metrics, 0};
    m_comp.pMeasureContext = &printer;
    // The callback captures nothing, so that it converts to a function pointer; the counter and
    // the metrics reach it through the context pointer.
    m_comp.pfnMeasure = [](void *pContext, HWND) {
        Printer *pPrinter = static_cast<Printer *>(pContext);
        pPrinter->nCalls++;
        // The width changes from 20 to 10 during the call. Pieces of 10 characters therefore prove
        // that the builder measures before it cuts, and the counter shows that it does so once for
        // a build.
        pPrinter->pMetrics->nCharsPerLine = 10;
        return 1;
    };
    EXPECT_EQ(screenPieces("abcdefghijkl"),
              (Texts{"1.     abc", "       def", "       ghi", "       jkl"}));
    EXPECT_EQ(printer.nCalls, 1);

    // Without a printer nothing is built and the pieces listed before stay.
    ASSERT_EQ(fnBuildScreenLines(hwndView, &m_comp, "x", 0), 1);
    m_comp.pfnMeasure = [](void *, HWND) { return 0; };
    EXPECT_EQ(fnBuildScreenLines(hwndView, &m_comp, szAlpha, 0), 0);
    EXPECT_EQ(listed(), Texts{"1.     x"});
    ASSERT_EQ(TestMessageBoxLog().size(), 1u);
    EXPECT_EQ(TestMessageBoxLog()[0].szText, "No printer information.");
    EXPECT_EQ(TestMessageBoxLog()[0].hwndOwner, hwndView);
}

// ---- Failures ----

// szAlpha at W = 20 makes three pieces of 19, 20 and 15 characters; a queue node is two
// pointers, a list node three.
struct FailureCase {
    const char *szRefused;
    FailingMemory::Choice choice;
    // nSkip matching allocations pass before the refusals begin. nTimes is 1 where a later
    // allocation of the same size must succeed again.
    int nSkip, nTimes;
    int nResult;
    // What is still delivered after the failure; together with a result of 0 it shows how far the
    // builder went on.
    Texts pieces;
    const char *szMessage;
};

void expectOneBox(const char *szText, HWND hwndOwner) {
    const auto &log = TestMessageBoxLog();
    // The count must be exactly one, so a failure reported twice is caught too. In a helper this
    // ASSERT leaves only the helper, and the calling test goes on.
    ASSERT_EQ(log.size(), 1u) << szText;
    EXPECT_EQ(log[0].szText, szText);
    EXPECT_EQ(log[0].szCaption, "Tallyquill");
    EXPECT_EQ(log[0].uIcon, (UINT)MB_ICONEXCLAMATION);
    EXPECT_EQ(log[0].hwndOwner, hwndOwner);
}

TEST_F(Compose, PrintBuilderFailures) {
    const char *szLocal = "Local heap cannot allocate space.";
    const FailingMemory::Kind MALLOC = FailingMemory::MALLOC;
    // Each case picks its allocation by size. The pieces take 20, 21 and 16 bytes with their
    // zeros, so 21 meets only the second, and building stops after the first. Queue nodes are all
    // the same size, so there one is skipped and one refused: the second piece is lost, the third
    // is still queued, and the result is 0 all the same.
    const FailureCase cases[] = {
        {"work buffer: the line width and 20",
         FailingMemory::exactly(MALLOC, 40 + 20),
         0,
         -1,
         0,
         {},
         szLocal},
        {"second piece",
         FailingMemory::exactly(MALLOC, 20 + 1),
         0,
         -1,
         0,
         {"1.     int alpha = "},
         szLocal},
        {"second queue node",
         FailingMemory::exactly(MALLOC, 2 * sizeof(void *)),
         1,
         1,
         0,
         {"1.     int alpha = ", "       + delta;"},
         szLocal},
    };
    for (const FailureCase &c : cases) {
        // The boxes of the case before have to go, because expectOneBox accepts only one in the
        // log.
        TestReset();
        FailingMemory fail(c.nSkip, c.nTimes, c.choice);
        EXPECT_EQ(printPieces(szAlpha, 0, c.nResult), c.pieces) << c.szRefused;
        // Exactly one refusal shows that the size picked matched a real allocation. If the sizes
        // in the builder change, this check fails and the cases need new numbers.
        EXPECT_EQ(fail.refused(), 1) << c.szRefused;
        expectOneBox(c.szMessage, hwndView);
    }
}

TEST_F(Compose, ScreenBuilderFailures) {
    const FailingMemory::Kind MALLOC = FailingMemory::MALLOC;
    // A screen piece is allocated with room for W blanks, so the sizes are 19 + 21 = 40, 41 and
    // 36, and 41 meets only the second. A refused list node loses just its own piece, as in the
    // print queue, but has a message of its own.
    const FailureCase cases[] = {
        {"second piece: its 20 characters, W blanks to justify it and the zero",
         FailingMemory::exactly(MALLOC, 20 + 20 + 1),
         0,
         -1,
         0,
         {"1.     int alpha = "},
         "Insufficient global memory"},
        {"second list node",
         FailingMemory::exactly(MALLOC, 3 * sizeof(void *)),
         1,
         1,
         0,
         {"1.     int alpha = ", "       + delta;"},
         "Global heap full.  Error."},
    };
    for (const FailureCase &c : cases) {
        TestReset();
        FailingMemory fail(c.nSkip, c.nTimes, c.choice);
        EXPECT_EQ(screenPieces(szAlpha, 0, c.nResult), c.pieces) << c.szRefused;
        EXPECT_EQ(fail.refused(), 1) << c.szRefused;
        expectOneBox(c.szMessage, hwndView);
    }
}

TEST_F(Compose, ScreenBuilderWithoutItsBlocks) {
    fnFreePrintBlocks(&m_comp);
    {
        // The refusal ends with this inner block, before the build below. The builder therefore
        // fails because the composition has no blocks and not because of a new refusal.
        FailingMemory fail(0, -1, FailingMemory::exactly(FailingMemory::MALLOC, 1021));
        EXPECT_EQ(fnAllocPrintBlocks(&m_comp), 0);
    }
    // The missing blocks must be noticed before anything is written: the result is 0, nothing is
    // listed, and one box tells the user.
    EXPECT_EQ(screenPieces(szAlpha, 0, 0), Texts{});
    expectOneBox("Insufficient global memory", hwndView);
}

TEST_F(Compose, ScreenBuilderRefusesALineItsBlocksCannotHold) {
    std::string szLine(1014, 'x'); // with the 7-character prefix, one more than the block holds
    EXPECT_EQ(screenPieces(szLine.c_str(), 0, 0), Texts{});
    expectOneBox("lpLine size off limits.", hwndView);
    TestReset();
    // Now 1013 + 7 = 1020 characters and the zero fill the 1021 bytes exactly, the longest line
    // the screen builder takes.
    szLine.pop_back();
    // Wider than the whole line, so that it stays one piece and its full length can be compared.
    m_metrics.nCharsPerLine = 1100;
    EXPECT_EQ(screenPieces(szLine.c_str()), Texts{"1.     " + szLine});
}

} // namespace

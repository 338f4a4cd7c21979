// FORTRAN classification and the blank-only run in chunks on several threads: the same words and
// units as one thread, with chunks starting at every awkward place, on real and generated files.
#include "fortran_chunked.h"

#include "model/options.h"
#include "model/parallel.h"
#include "support/failing_memory.h"

#include <filesystem>
#include <random>

namespace {

// Marks a line as a wrapped piece of the line before. A piece of a comment is comment whatever its
// text, so an END there closes nothing and its class depends on lines that may lie before the cut.
const WORD CONT = LI_CONTINUATION;
// Still a piece, but one judged by its own text even after a comment, so an END here can close a
// unit.
const WORD EXEMPT = LI_CONTINUATION | LI_CONT_EXEMPT;

// Pads with blanks to 72 characters so that the sequence text starts in column 73: the nine
// characters of a bare END line get 63 blanks. A statement longer than 72 would make the unsigned
// subtraction wrap to a huge count.
std::string seqField(const std::string &statement, const char *szSequence) {
    return statement + std::string(72 - statement.size(), ' ') + szSequence;
}

const std::vector<ChunkedCase> kAwkwardCases = {
    {"a chunk starts at the wrapped piece of a comment line",
     {"C     A LONG COMMENT", "      END", "      X = 1", "      END"},
     {0, CONT, 0, 0}},
    {"a chunk starts inside a chain of pieces of a comment",
     {"      X = 1", "C     LONG", "      END", "      END", "  c  ", "      END", "      END"},
     {0, 0, CONT, CONT, CONT, 0, CONT}},
    {"a chain of pieces of a statement, then of a blank line",
     {"      X = 1", "      END", "C", "", "      END", "      END"},
     {0, CONT, 0, CONT, CONT, 0}},
    {"exempt pieces among pieces of a comment",
     {"C     A", "      END", "      END", "      Y = 2", "      END"},
     {0, CONT, EXEMPT, CONT, 0}},
    {"a unit's first line and its END in different chunks",
     {"      SUBROUTINE S", "      X = 1", "C     NOTE", "", "      Y = 2", "      END", "      Z"},
     {}},
    {"chunks start right at an END and just after one",
     {"      X = 1", "      END", "      END", "   10 END", "      END", "      Y = 2",
      "      END"},
     {}},
    {"a file with no END",
     {"      PROGRAM P", "      X = 1", "C", "     &  2", "      Y = 3", "", "      Z = 4"},
     {}},
    {"an END with a sequence number, which ends only under the modern rules",
     {"      X = 1", seqField("      END", "TRAP0010"), "      Y = 2", "      END",
      seqField("      END", "TRAP0020"), "      Z = 3"},
     {}},
    {"blank lines at the cuts and a unit opened after them",
     {"", "   ", "      X = 1", "", "      END", "", "\t", "      Y = 2", "      END", ""},
     {}},
    {"continuation lines after an END do not open the next unit",
     {"      X = 1", "      END", "     &  2", "     1  3", "      Y = 4", "      END"},
     {}},
    {"the first line is a piece and comments of either rule set",
     {"      END", "c     lower", "! bang", "      END", "*", "      X", "      END"},
     {CONT, CONT, 0, CONT, 0, CONT, 0}},
    {"words with old bits, comment ones among them",
     {"      X = 1", "      END", "C", "      END", "", "      END"},
     {LI_COMMENT | LI_MASKED, LI_COMMENT | CONT, 0x8000, LI_COMMENT | CONT, LI_BLANK | CONT,
      LI_COMMENT | LI_SHOWN_MASKED}},
};

TEST(FortranChunked, AwkwardPlacesGiveTheOneThreadResult) {
    for (const ChunkedCase &c : kAwkwardCases)
        fnTestExpectFortranChunkedAsOneThread(c.lines, c.infos, c.szName);
}

TEST(FortranChunked, TheSampleFilesGiveTheOneThreadResult) {
    int nFiles = 0;
    for (const auto &entry : std::filesystem::directory_iterator(TQ_SAMPLES)) {
        std::vector<std::string> lines = fnTestReadLines(entry.path().string());
        std::string szName = entry.path().filename().string();
        fnTestExpectFortranChunkedAsOneThread(lines, {}, szName, 3);
        // Every line a piece but the first: each cut moves on as far as the file's end.
        fnTestExpectFortranChunkedAsOneThread(lines, std::vector<WORD>(lines.size(), CONT),
                                              szName + " in pieces", 3);
        fnTestExpectChunkedAsOneThread(lines, {}, szName.c_str(), 3, fnTestRunNone);
        nFiles++;
    }
    // Without this check an empty sample directory would pass with nothing compared.
    EXPECT_GT(nFiles, 0);
}

// Lines that change what a line is or whether it ends a unit, with random piece bits and old
// bits, so that chunks start at every kind of line.
std::vector<std::string> randomLines(std::mt19937 &rng, size_t nLines) {
    // Three of the 21 entries, the bare, lower-case and labelled END, close a unit under the
    // classic rules. The rest are comments, blanks, continuations, statements and lines that
    // resemble an END.
    const char *aszLines[] = {
        "C     NOTE",  "c     note", "*",           "! bang",      "   ! bang",
        "      X = 1", "      END",  "      end",   "   10 END",   "      END SUBROUTINE",
        "      ENDIF", "     &  2",  "     0Y = 2", "    END",     "",
        "   ",         "\t",         "     \f",     "      E N D", "      END ! done",
        "      E"};
    std::vector<std::string> lines(nLines);
    for (std::string &sz : lines)
        sz = aszLines[rng() % (sizeof aszLines / sizeof *aszLines)];
    return lines;
}

std::vector<WORD> randomWords(std::mt19937 &rng, size_t nLines) {
    // Repeated entries are weights: three of nine leave the word at zero and four of nine make the
    // line a piece, one of them exempt. Comment, blank and masked bits are mixed in so that chunks
    // also meet words already in use.
    const WORD aWords[] = {0, 0, 0, CONT, CONT, EXEMPT, LI_COMMENT, LI_BLANK | CONT, LI_MASKED};
    std::vector<WORD> words(nLines);
    for (WORD &w : words)
        w = aWords[rng() % (sizeof aWords / sizeof *aWords)];
    return words;
}

TEST(FortranChunked, RandomLinesGiveTheOneThreadResult) {
    // A fixed seed with plain remainders gives the same files on every run and with every standard
    // library, since the standard fixes this generator's output but not that of its distributions.
    std::mt19937 rng(13);
    for (int nFile = 0; nFile < 30; nFile++) {
        std::vector<std::string> lines = randomLines(rng, 40);
        std::vector<WORD> words = randomWords(rng, 40);
        std::string szName = "random file " + std::to_string(nFile);
        fnTestExpectFortranChunkedAsOneThread(lines, words, szName, 2 + nFile % 5);
        fnTestExpectChunkedAsOneThread(lines, words, szName.c_str(), 3, fnTestRunNone);
    }
}

// The classifier that fnClassifyLines runs, with the rule set given; the result as it leaves it.
ChunkedResult classifyLines(LoadedFile *pFile, const std::vector<std::string> &lines,
                            short nRules) {
    fnTestStoreLines(pFile, lines);
    // Callers reuse one model for several runs, so the queue is emptied first to keep earlier
    // units out of this result.
    fnQueueClear(&pFile->functionQueue);
    fnClassifyLines(pFile, FS_FORTRAN, nRules);
    return fnTestResultOfStore(pFile);
}

TEST(FortranChunked, OnlyLargeFilesGoParallel) {
    ModelFile file;
    fnTestStoreLines(&file, {"      X = 1", "      END"});
    // Two lines are too few for threads whatever the number of processors, so this is checked
    // before the skip below.
    EXPECT_FALSE(fnClassifyFortranInParallel(&file, false));
    std::mt19937 rng(7);
    std::vector<std::string> lines = randomLines(rng, 300000);
    if (fnProcessorsAllowed() < 2)
        GTEST_SKIP() << "one processor";
    for (short nRules : {RS_CLASSIC, RS_MODERN}) {
        // The rule set is a template argument, so a run-time choice needs a branch. The empty list
        // of starts asks for the one-thread run, the reference for both calls below.
        ChunkedResult one = nRules == RS_MODERN ? fnTestRunFortran<true>(&file, lines, {}, {})
                                                : fnTestRunFortran<false>(&file, lines, {}, {});
        fnTestStoreLines(&file, lines);
        fnQueueClear(&file.functionQueue);
        EXPECT_TRUE(fnClassifyFortranInParallel(&file, nRules == RS_MODERN));
        EXPECT_TRUE(fnTestResultOfStore(&file) == one) << "rules " << nRules;
        EXPECT_TRUE(classifyLines(&file, lines, nRules) == one) << "rules " << nRules;
        // A unit takes three values in the result, so this asks for more than 10000 units, enough
        // for several queue blocks of 1024.
        EXPECT_GT(one.found.size(), 3u * 10000);
    }
}

// The units are queued while the chunks are read on other threads; a queue block refused there
// drops the one unit that needed it, which is told once.
TEST(FortranChunked, OnThreadsARefusedQueueBlockDropsOnlyItsUnit) {
    if (fnProcessorsAllowed() < 2)
        GTEST_SKIP() << "one processor";
    std::mt19937 rng(7);
    std::vector<std::string> lines = randomLines(rng, 300000);
    for (bool bModern : {false, true}) {
        ChunkedResult one;
        {
            ModelFile file;
            one = bModern ? fnTestRunFortran<true>(&file, lines, {}, {})
                          : fnTestRunFortran<false>(&file, lines, {}, {});
        }
        // Blocks needed at 1024 units each, rounded up: 2049 units give 3.
        size_t nBlocks = (one.found.size() / 3 + 1023) / 1024;
        // With at least three blocks, the first, middle and last chosen below are different ones.
        ASSERT_GT(nBlocks, 2u);
        for (size_t nSkip : {(size_t)0, nBlocks / 2, nBlocks - 1}) {
            ModelFile file; // a queue that has no blocks yet
            fnTestStoreLines(&file, lines);
            // Set up after the lines are stored. It lets nSkip requests of a queue block's size
            // through and refuses the next one.
            FailingMemory fail((int)nSkip, 1,
                               FailingMemory::exactly(FailingMemory::MALLOC, NODE_BLOCK_BYTES));
            EXPECT_TRUE(fnClassifyFortranInParallel(&file, bModern));
            EXPECT_EQ(fail.refused(), 1);
            ChunkedResult expected = one;
            // The unit that asked for the refused block is lost and the next unit asks again. With
            // nSkip 2 that is unit 2048, whose three values start at 6144.
            auto dropped = expected.found.begin() + (long)(3 * 1024 * nSkip);
            expected.found.erase(dropped, dropped + 3);
            EXPECT_TRUE(fnTestResultOfStore(&file) == expected)
                << (bModern ? "modern" : "classic") << ", block " << nSkip << " refused";
            EXPECT_EQ(fnTestTakeMessages(&file),
                      (std::vector<std::string>{"Tallyquill: Global heap full.  Error."}));
        }
    }
}

TEST(BlankOnlyRun, ALargeFileOnEveryProcessorAsOnOne) {
    std::mt19937 rng(11);
    std::vector<std::string> lines = randomLines(rng, 300000);
    std::vector<WORD> words = randomWords(rng, lines.size());
    ModelFile file;
    ChunkedResult one = fnTestRunNone(&file, lines, words, {0});
    fnTestStoreLines(&file, lines, words);
    fnClassifyNone(&file); // in chunks when more than one processor is allowed
    EXPECT_TRUE(fnTestResultOfStore(&file) == one);
}

} // namespace

// The batch report's classification leaves the words of the classification run and nothing in
// the queue, whether FORTRAN's units are skipped on one thread or in chunks, and C's functions,
// found all the same, are dropped; the Functions list stays as it was.
TEST(ClassifyToCount, TheWordsOfTheClassificationRunAndNoFunctions) {
    ModelFile file;
    std::mt19937 rng(17);
    std::vector<std::string> fortran = randomLines(rng, 2000);
    std::vector<WORD> words = randomWords(rng, 2000);
    for (short nRules : {RS_CLASSIC, RS_MODERN}) {
        bool bModern = nRules == RS_MODERN;
        ChunkedResult one = bModern ? fnTestRunFortran<true>(&file, fortran, words, {})
                                    : fnTestRunFortran<false>(&file, fortran, words, {});
        // Without units in the reference, the empty results below would prove nothing.
        ASSERT_GT(one.found.size(), 10u);
        for (const std::vector<LONG> &starts : {std::vector<LONG>{}, std::vector<LONG>{0, 1, 700},
                                                std::vector<LONG>{0, 999, 1000, 1999}}) {
            // The second template argument turns off the queueing of units; the words must not
            // depend on it.
            ChunkedResult without =
                bModern ? fnTestRunFortran<true, false>(&file, fortran, words, starts)
                        : fnTestRunFortran<false, false>(&file, fortran, words, starts);
            EXPECT_TRUE(without.words == one.words) << "rules " << nRules << ", " << starts.size();
            EXPECT_TRUE(without.found.empty()) << "rules " << nRules << ", " << starts.size();
        }
    }
    const std::vector<std::string> c = {"int f(void)", "{", "  return 0; /* a", " b */",
                                        "}",           "",  "// note",          "void g() { }"};
    for (const auto &[nStyle, lines] :
         {std::pair<short, std::vector<std::string>>{FS_FORTRAN, fortran}, {FS_C, c}}) {
        fnTestStoreLines(&file, lines);
        // The full run supplies the expected words and also fills the Functions list, whose row
        // count the counting run must then leave alone.
        fnClassificationRun(&file, Settings{}, nStyle);
        std::vector<WORD> expected = fnTestResultOfStore(&file).words;
        LONG lRows = file.functionsList.nRowCount;
        ASSERT_GT(lRows, 0);
        // Storing again puts the words back to zero, so the counting run has to produce them
        // itself.
        fnTestStoreLines(&file, lines);
        fnClassifyToCount(&file, nStyle, RS_CLASSIC);
        EXPECT_TRUE(fnTestResultOfStore(&file) == (ChunkedResult{expected, {}})) << nStyle;
        EXPECT_EQ(file.functionsList.nRowCount, lRows) << nStyle;
    }
}

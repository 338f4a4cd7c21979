// C/C++ pass 1 and the finder read in chunks on several threads: the same words and functions
// as one thread, with chunks starting at every awkward place, on real and generated files.
#include "chunked_check.h"

#include "model/loader.h"
#include "model/options.h"
#include "model/parallel.h"
#include "support/failing_memory.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// The helper tries every way of cutting a file of at most 12 lines, and each case here stays
// within that, so a case need not say where its chunks start. The 7 lines of the first case give
// 2^6 = 64 cuttings. A case that grew past 12 lines would get only single cuts and two regular
// cuttings. The start words are either left out or given one for each line.
const std::vector<ChunkedCase> kAwkwardCases = {
    {"a chunk starts inside a block comment",
     {"int a;", "/* one", "   two { ", "   three } */ int b;", "void f()", "{", "}"},
     {}},
    {"a chunk starts inside a comment that the next line closes and reopens",
     {"/*", "x */ /* y", "z */ void f() {", "}"},
     {}},
    {"a chunk starts inside a string continued by a backslash",
     {"const char *s = \"a\\", "b { \\", "c\"; void f() {", "}"},
     {}},
    {"a chunk starts after a carriage return left at a line's end",
     {"int a;\r", "/* x\r", "*/ void f()\r", "{\r", "}\r"},
     {}},
    {"a chunk starts at a continuation of a // comment",
     {"x = 1; // note that runs", "on { here", "void f() {", "}"},
     {0, LI_CONTINUATION, 0, 0}},
    {"a chunk starts at an exempt continuation",
     {"// a", "{ b", "}", ""},
     {0, LI_CONTINUATION | LI_CONT_EXEMPT, 0, 0}},
    {"a character literal holding a quote opens a string across chunks",
     {"char q = '\"';", "void f() {", "}\";", "void g() {", "}"},
     {}},
    {"braces deeper than one across chunks",
     {"void f()", "{", "  if (x) {", "    y;", "  }", "}", "}", "{", "void g() {", "}"},
     {}},
    {"words that carry bits from an earlier run",
     {"int a; // c", "/* open", "close */", "x"},
     {LI_LINE_COMMENT | LI_MASKED, LI_OPEN_STRING, LI_BLANK | 0x8000, LI_COMMENT}},
    {"a chunk starts on a line whose word a mend keeps but whose braces it changes",
     {"/* open", "} */ {", "}", "void f() {", "}"},
     {}},
    {"the same after a string left open", {"s = \"a\\", "} \" {", "}", "void f() {", "}"}, {}},
    {"character literals that pass 1 reads as a comment or a string start",
     {"c = '/'; {", "}", "c = '\"'; {", "} x\";", "c = '/*'; {", "} */ {", "}", "c = '//'; {", "}"},
     {}},
    {"character literals holding braces, quotes and backslashes",
     {"a = '{'; b = '}'; c = '\\''; {", "d = '\\\\'; }", "e = ''; { f = '", "}", "'{'"},
     {}},
    {"a mend reads again lines whose old words hold bits pass 1 keeps",
     {"s = \"a\\", "in string", "\"; /*", "", "*/", "", "x"},
     {0, LI_COMMENT | LI_LINE_COMMENT, 0, LI_COMMENT | LI_CONT_COMMENT, LI_LINE_COMMENT, LI_COMMENT,
      LI_COMMENT | LI_OPEN_STRING | LI_BLANK}},
    {"blank and white lines between states", {"/*", "", "   ", "*/", "", "\"a\\", "", "b\""}, {}},
};

TEST(ChunkedPass, AwkwardPlacesGiveTheOneThreadResult) {
    for (const ChunkedCase &c : kAwkwardCases)
        fnTestExpectChunkedAsOneThread(c.lines, c.infos, c.szName);
}

// The iterator does not go into subfolders, and the extensions are compared with case, so a file
// ending in ".H" is passed over.
TEST(ChunkedPass, TheSampleFilesGiveTheOneThreadResult) {
    int nFiles = 0;
    for (const auto &entry : std::filesystem::directory_iterator(TQ_SAMPLES)) {
        std::string szExt = entry.path().extension().string();
        if (szExt != ".c" && szExt != ".h" && szExt != ".cpp")
            continue;
        fnTestExpectChunkedAsOneThread(fnTestReadLines(entry.path().string()), {},
                                       entry.path().filename().c_str(), 3);
        nFiles++;
    }
    // With no matching sample the loop would check nothing and the test would still pass.
    EXPECT_GT(nFiles, 0);
}

// Text made of the characters that change the state, so that chunks start in every state.
TEST(ChunkedPass, RandomStateChangesGiveTheOneThreadResult) {
    const char *aPieces[] = {"/*", "*/", "//", "\"", "\\", "'", "{", "}", " ", "x", "\t", "\r"};
    // A fixed seed and plain remainders give the same files on every run, so the number in a
    // failure message is enough to build that file again.
    std::mt19937 rng(13);
    for (int nFile = 0; nFile < 20; nFile++) {
        // Sixty lines are past the limit for trying all cuttings, so each file gets 59 single
        // cuts, one cutting with a chunk for every line and one with a chunk for every second
        // line.
        std::vector<std::string> lines(60);
        std::vector<WORD> infos(60);
        for (size_t l = 0; l < lines.size(); l++) {
            // Zero to seven pieces; zero leaves an empty line, so blank lines turn up inside open
            // comments and strings too.
            int nPieces = (int)(rng() % 8);
            for (int k = 0; k < nPieces; k++)
                lines[l] += aPieces[rng() % 12];
            infos[l] = rng() % 5 == 0 ? LI_CONTINUATION : 0;
        }
        fnTestExpectChunkedAsOneThread(lines, infos,
                                       ("random file " + std::to_string(nFile)).c_str(), 2);
    }
}

// Character literals where the one walk must part the two scans, among the state changes, on
// words an earlier run left.
TEST(ChunkedPass, RandomLiteralsAndStateChangesGiveTheOneThreadResult) {
    // The lone quote can build a literal out of separate pieces: a quote, an opening brace and
    // another quote give the same text as the ready-made brace literal. Left unpaired, it tests a
    // literal that does not close.
    const char *aPieces[] = {"'/'", "'\"'", "'{'", "'}'", "'\\''", "'", "/*", "*/",
                             "//",  "\"",   "{",   "}",   " ",     "x", "\\"};
    const size_t nPieces = sizeof aPieces / sizeof aPieces[0];
    std::mt19937 rng(31);
    for (int nFile = 0; nFile < 20; nFile++) {
        std::vector<std::string> lines(40);
        std::vector<WORD> infos(40);
        for (size_t l = 0; l < lines.size(); l++) {
            int n = (int)(rng() % 8);
            for (int k = 0; k < n; k++)
                lines[l] += aPieces[rng() % nPieces];
            // Words from an earlier run, with the bits pass 1 keeps or overwrites.
            const WORD aOld[] = {0,
                                 0,
                                 LI_CONTINUATION,
                                 LI_COMMENT,
                                 LI_LINE_COMMENT,
                                 LI_CONT_COMMENT | LI_CONTINUATION,
                                 LI_OPEN_STRING | LI_BLANK};
            // The 7 is the count of the array above, where 0 stands twice so that two lines in
            // seven on average start with a clean word.
            infos[l] = aOld[rng() % 7];
        }
        fnTestExpectChunkedAsOneThread(lines, infos,
                                       ("random literals " + std::to_string(nFile)).c_str(), 2);
    }
}

// Headings of every shape the top search stops at, or walks through, between one-line and longer
// functions, so that parts of the queue start inside stretches an earlier search walked.
std::vector<std::string> manyHeadings(int nFunctions) {
    const std::vector<std::vector<std::string>> headings = {
        {""},           {"int x = 1;"},    {"/* note */"}, {"// note"}, {"struct s;"},
        {"s t = {0};"}, {"/* a", " b */"}, {"int"},        {"f(void)"}, {"  "}};
    std::mt19937 rng(7);
    std::vector<std::string> lines;
    for (int n = 0; n < nFunctions; n++) {
        // The count, zero to three, is drawn once; the heading is drawn anew each time round.
        for (int k = (int)(rng() % 4); k > 0; k--) {
            const std::vector<std::string> &heading = headings[rng() % headings.size()];
            lines.insert(lines.end(), heading.begin(), heading.end());
        }
        if (rng() % 2)
            lines.push_back("g() { }");
        else
            lines.insert(lines.end(), {"h()", "{", "  z;", "}"});
    }
    return lines;
}

TEST(ChunkedPass, TopsFoundInPartsAreThoseOfOnePart) {
    ModelFile file;
    std::vector<std::string> lines = manyHeadings(6000);
    ChunkedResult one = fnTestRunC(&file, lines, {}, {});
    // Three values are kept for each function, so this asks for more than 4096 functions out of
    // the 6000 generated. A short queue would make the comparison of parts below mean little.
    ASSERT_GT(one.found.size(), 3u * 4096);
    EXPECT_TRUE(fnTestRunCOneWalk(&file, lines, {}) == one);
    for (size_t nParts : {2, 3, 8, 1000}) {
        // Reading a result empties the queue, so each round starts from an empty one and puts the
        // functions back in their old order. The top goes in as 0, so a function whose top lies
        // further down matches only if fnGiveTopsInParts fills it in.
        for (size_t f = 0; f < one.found.size(); f += 3) {
            FunctionExtent e = {one.found[f], one.found[f + 1], 0};
            fnQueuePush(&file.functionQueue, &e);
        }
        fnGiveTopsInParts(&file, nParts);
        EXPECT_TRUE(fnTestResultOfStore(&file) == one) << nParts << " parts";
    }
}

// A file large enough for the threads: three lines a function.
std::vector<std::string> largeFile() {
    std::vector<std::string> lines;
    for (int i = 0; i < 300000; i++)
        lines.push_back(i % 3 == 0 ? "void f() {" : i % 3 == 1 ? "  /* x */ y;" : "}");
    return lines;
}

TEST(ChunkedPass, OnlyLargeFilesGoParallel) {
    ModelFile file;
    fnTestStoreLines(&file, {"void f() {", "}"});
    EXPECT_FALSE(fnClassifyCInParallel(&file));
    std::vector<std::string> lines = largeFile();
    ChunkedResult one = fnTestRunC(&file, lines, {}, {});
    // The lines are stored again because the one-thread run has already written its words into
    // this file.
    fnTestStoreLines(&file, lines);
    fnQueueClear(&file.functionQueue);
    // The refusal of the two-line file is checked before this point, so it is tested on one
    // processor too.
    if (fnProcessorsAllowed() < 2)
        GTEST_SKIP() << "one processor";
    EXPECT_TRUE(fnClassifyCInParallel(&file));
    ChunkedResult r = fnTestResultOfStore(&file);
    EXPECT_TRUE(r == one);
    // The count is checked against the text itself, since two runs that both missed the same
    // functions would still be equal.
    EXPECT_EQ(r.found.size(), 3u * 100000);
}

// Refused memory takes the threads' path as users' runs take it: the queue block refused drops
// the one function that needed it, which is told once, and every other word and function stands.
TEST(ChunkedPass, OnThreadsARefusedQueueBlockDropsOnlyItsFunction) {
    if (fnProcessorsAllowed() < 2)
        GTEST_SKIP() << "one processor";
    std::vector<std::string> lines = largeFile();
    ChunkedResult one;
    {
        ModelFile file;
        one = fnTestRunC(&file, lines, {}, {});
    }
    const size_t nFunctions = one.found.size() / 3;
    // Rounded up, so a part-filled last block counts: 100000 functions need 98 blocks, the last
    // holding 672.
    const size_t nBlocks = (nFunctions + 1023) / 1024;
    // For 98 blocks the refused ones are 0, 1, 49 and 97: the first, the second, one in the middle
    // and the last.
    for (size_t nSkip : {(size_t)0, (size_t)1, nBlocks / 2, nBlocks - 1}) {
        ModelFile file; // a queue that has no blocks yet
        fnTestStoreLines(&file, lines);
        // Set up after the lines are stored, so requests made while storing them do not count
        // towards nSkip.
        FailingMemory fail((int)nSkip, 1,
                           FailingMemory::exactly(FailingMemory::MALLOC, NODE_BLOCK_BYTES));
        EXPECT_TRUE(fnClassifyCInParallel(&file));
        // Shows that the refusal was really met; without a refused request the run would not have
        // tested anything.
        EXPECT_EQ(fail.refused(), 1) << nSkip;
        ChunkedResult expected = one;
        // A block takes 1024 functions of three values each, and the function lost is the one that
        // would have opened the refused block. For nSkip 1 that is function 1024, counted from 0,
        // at values 3072 to 3074. The next function asks for a block again and gets it, so only
        // one is erased.
        auto dropped = expected.found.begin() + (long)(3 * 1024 * nSkip);
        expected.found.erase(dropped, dropped + 3);
        EXPECT_TRUE(fnTestResultOfStore(&file) == expected) << "block " << nSkip << " refused";
        EXPECT_EQ(fnTestTakeMessages(&file),
                  (std::vector<std::string>{"Tallyquill: Global heap full.  Error."}))
            << nSkip;
    }
}

} // namespace

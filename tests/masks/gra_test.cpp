/*
 * Tests how line masks are saved to and applied from .GRA files: the byte substitution, the file's
 * name and layout, the questions asked on a mismatch or an overwrite, and what stays unchanged on
 * a failure. A GraTest runs in a fresh current directory; load() fills m_file with lines and
 * masks, a save or apply call works on it, and maskedLines(), get() and expectBoxes() compare the
 * outcome. Questions reach the fixture through ask(), which uses up scripted answers in order and
 * joins the questions to the diagnostics in m_told. Since load() drops boxes and answers,
 * answerNext() belongs between load() and the call it is meant for.
 */
#include "masks/gra.h"

#include "model/loadedfile.h"
#include "model/options.h"
#include "support/failing_memory.h"
#include "support/odd_files.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a step of the masks told or asked, as the desktop would show it in boxes: the text and
// the code, in the order they came.
typedef std::pair<std::string, DiagnosticCode> Box;

// Each test works in its own empty current directory, where the .GRA files lie, on a file of
// its own.
class GraTest : public ::testing::Test {
  protected:
    // The current directory belongs to the whole process, so TearDown goes back here before it
    // removes m_szDir; otherwise the next test would start in a folder that is gone.
    std::string m_szOldDir;
    std::string m_szDir;
    LoadedFile m_file;
    Settings m_settings;
    std::vector<Box> m_told;
    std::vector<bool> m_answers; // the next questions' answers, first first; then OK

    void SetUp() override {
        char szOld[4096];
        ASSERT_NE(getcwd(szOld, sizeof szOld), nullptr);
        m_szOldDir = szOld;
        // mkdtemp writes the generated name over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char szTemplate[] = "/tmp/tq_gra_XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        m_szDir = szTemplate;
        ASSERT_EQ(chdir(m_szDir.c_str()), 0);
        m_settings.nScrLineStyle = SL_FILE_LINES;
    }
    void TearDown() override {
        ASSERT_EQ(chdir(m_szOldDir.c_str()), 0);
        // The folder may already be gone, as after the test that removes it; rm -rf still returns
        // 0 for a path that does not exist.
        std::string szCommand = "rm -rf '" + m_szDir + "'";
        ASSERT_EQ(std::system(szCommand.c_str()), 0);
    }

    LoadedFile *file() { return &m_file; }
    // The context pointer is this fixture; ask() casts it back to GraTest, so nothing else may be
    // passed with that function.
    GraAsk asker() { return GraAsk{&GraTest::ask, this}; }
    void answerNext(bool bOk) { m_answers.push_back(bOk); }
    // What the file was told before a question comes before it, as its boxes would.
    static bool ask(void *pContext, const Diagnostic &question) {
        GraTest *pTest = static_cast<GraTest *>(pContext);
        pTest->takeDiagnostics();
        // The caption is checked here and in takeDiagnostics(), so a Box need not carry it.
        EXPECT_EQ(question.szCaption, "Tallyquill");
        pTest->m_told.push_back({question.szText, question.nCode});
        if (pTest->m_answers.empty())
            return true;
        bool bOk = pTest->m_answers.front();
        pTest->m_answers.erase(pTest->m_answers.begin());
        return bOk;
    }
    void takeDiagnostics() {
        for (const Diagnostic &d : fnTakeDiagnostics(file())) {
            EXPECT_EQ(d.szCaption, "Tallyquill") << d.szText;
            m_told.push_back({d.szText, d.nCode});
        }
    }
    // Boxes pile up until the next load(): a second call after more work returns the earlier boxes
    // too, and expected lists must count them.
    const std::vector<Box> &told() {
        takeDiagnostics();
        return m_told;
    }
    void expectBoxes(const std::vector<Box> &expected) { EXPECT_EQ(told(), expected); }

    // n lines; the lines in masked carry LI_MASKED and LI_SHOWN_MASKED, every line a
    // classification bit that no mask operation may touch. What was told and the answers
    // scripted so far go.
    void load(int n, const std::set<int> &masked = {}) {
        std::vector<std::string> lines(n, "x");
        std::vector<WORD> infos(n, LI_COMMENT | 0x0400);
        for (int k : masked)
            infos[k] |= LI_MASKED | LI_SHOWN_MASKED;
        fnTestStoreLines(file(), lines, infos);
        m_told.clear();
        m_answers.clear();
    }
    std::set<int> maskedLines() {
        std::set<int> masked;
        for (LONG k = 0; k < fnLineCount(file()); k++) {
            WORD w = fnLineInfo(file(), k);
            EXPECT_EQ(w & (LI_COMMENT | 0x0400), LI_COMMENT | 0x0400) << "line " << k;
            // The two flags are different bits, so each is reduced to a truth value before they
            // are compared: a committed mask must set or clear both together.
            EXPECT_EQ(!(w & LI_MASKED), !(w & LI_SHOWN_MASKED)) << "line " << k;
            if (w & LI_MASKED)
                masked.insert((int)k);
        }
        return masked;
    }
    // A file that cannot be opened reads as an empty string, just as an empty file does; tests
    // that care about a missing file use fileCount() or fnGraExists().
    static std::string get(const char *szFile = "MAIN.GRA") {
        std::ifstream in(szFile, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void put(const std::string &szData, const char *szFile = "MAIN.GRA") {
        std::ofstream(szFile, std::ios::binary) << szData;
    }
    // szCount must be ten characters to fill the count field at offsets 15 to 24. The four
    // characters after it stay blank, which applying accepts without a question when count and
    // size fit.
    static std::string header(const char *szCount) {
        std::string sz = std::string("Tallyquill00085") + szCount;
        sz.resize(GRA_HEADER_SIZE - 1, ' ');
        // The zero byte is appended as a char; inside a string literal it would end the text and
        // be lost.
        return sz + '\0';
    }
    // Counts directories as well as files, but no name that starts with a dot, which also leaves
    // out the entries "." and "..".
    int fileCount() {
        int n = 0;
        DIR *pDir = opendir(".");
        while (dirent *p = readdir(pDir))
            n += p->d_name[0] != '.';
        closedir(pDir);
        return n;
    }
};

// The buffer of a .GRA file for eight lines: its header and two mask bytes.
const size_t GRA_BYTES_OF_8 = GRA_HEADER_SIZE + 2;

// 256 distinct images of 256 bytes prove that no two bytes share a code, and the decoder is
// checked in both directions. The count of fixed bytes only rules out a substitution that changes
// nothing.
TEST(GraCodeTest, SubstitutionIsAPermutationWithItsExactInverse) {
    std::set<int> images;
    int nFixed = 0;
    for (int b = 0; b < 256; b++) {
        BYTE e = fnGraEncodeByte((BYTE)b);
        images.insert(e);
        nFixed += e == b;
        EXPECT_EQ(fnGraDecodeByte(e), b);
        EXPECT_EQ(fnGraEncodeByte(fnGraDecodeByte((BYTE)b)), b);
    }
    EXPECT_EQ(images.size(), 256u);
    EXPECT_LT(nFixed, 256);
    // The layout test needs this: a byte of eight unmasked lines must look different from the
    // plain 0 of the spare byte.
    EXPECT_NE(fnGraEncodeByte(0), 0);
}

// Folders go first, with either kind of slash, so the dot in "v1.2" does not cut the name. After
// that the first dot counts, not the last: "a.tar.gz" gives "a.GRA", and ".profile" keeps nothing
// but the extension.
TEST(GraNameTest, ExtensionReplacesEverythingFromTheFirstDot) {
    const char *cases[][2] = {
        {"MAIN.C", "MAIN.GRA"}, {"prog.for", "prog.GRA"},         {"Makefile", "Makefile.GRA"},
        {"a.tar.gz", "a.GRA"},  {"/src/v1.2/main.c", "main.GRA"}, {"C:\\SRC\\X.C", "X.GRA"},
        {".profile", ".GRA"},
    };
    for (auto &c : cases)
        EXPECT_EQ(fnGraFileName(c[0]), c[1]) << c[0];
}

TEST_F(GraTest, LayoutForLineCountsAroundAByte) {
    struct Case {
        int nLines;
        // Above zero lines the size is 30 + n / 8 + 1: 7 lines give 31 bytes, 8 give 32 and 100
        // give 43. A multiple of eight thus gets a spare byte at the end, while no lines at all
        // give the bare header.
        size_t nSize;
    } cases[] = {{0, 30}, {1, 31}, {7, 31}, {8, 32}, {9, 32}, {16, 33}, {100, 43}};
    for (const Case &c : cases) {
        load(c.nLines);
        ASSERT_EQ(fnSaveGra(file(), m_settings, "MAIN.C"), 0);
        std::string sz = get();
        ASSERT_EQ(sz.size(), c.nSize) << c.nLines;
        char szCount[16];
        // The count is right-aligned in ten characters, so with the 15 before it, the four of the
        // mode and the closing zero byte the header comes to 30.
        std::snprintf(szCount, sizeof szCount, "%10d", c.nLines);
        EXPECT_EQ(sz.substr(0, 30), std::string("Tallyquill00085") + szCount + "  14" + '\0');
        // Bytes holding line bits carry the substitution of 0, the spare one a plain 0.
        for (size_t i = 30; i < sz.size(); i++) {
            bool bHoldsLines = (int)(i - 30) * 8 < c.nLines;
            EXPECT_EQ((BYTE)sz[i], bHoldsLines ? fnGraEncodeByte(0) : 0) << c.nLines << " " << i;
        }
    }
    EXPECT_TRUE(told().empty());
}

TEST_F(GraTest, MaskBitsGoToTheirBytesBeforeSubstitution) {
    load(12, {0, 9});
    file()->lineStore.lhpLineInfoArr[5] |= LI_SHOWN_MASKED; // a drag preview is not committed
    ASSERT_EQ(fnSaveGra(file(), m_settings, "MAIN.C"), 0);
    std::string sz = get();
    ASSERT_EQ(sz.size(), 32u);
    EXPECT_EQ(fnGraDecodeByte((BYTE)sz[30]), 0x01);
    EXPECT_EQ(fnGraDecodeByte((BYTE)sz[31]), 0x02);
}

TEST_F(GraTest, PrinterLinesModeIsCutToItsFirstFourCharacters) {
    load(3);
    m_settings.nScrLineStyle = SL_PRINTER_LINES;
    ASSERT_EQ(fnSaveGra(file(), m_settings, "MAIN.C"), 0);
    // Offset 25 is where the mode starts, after 15 characters of name and version and 10 of count.
    // The same four characters stand there for file lines, so this field does not tell the two
    // modes apart.
    EXPECT_EQ(get().substr(25, 5), std::string("  14") + '\0');
}

TEST_F(GraTest, ApplyingTheSavedFileRestoresItsMasks) {
    std::set<int> masked = {0, 3, 7, 8, 15, 16, 22};
    load(23, masked);
    ASSERT_EQ(fnSaveGra(file(), m_settings, "MAIN.C"), 0);
    load(23, {1, 2, 4});
    EXPECT_EQ(fnApplyGraCommand(file(), "MAIN.C", asker()), 0);
    EXPECT_EQ(maskedLines(), masked);
    EXPECT_TRUE(told().empty());
}

TEST_F(GraTest, MoreLinesThanStoredAskAndApplyTheStoredOnes) {
    std::set<int> stored = {0, 50, 97, 99};
    load(100, stored);
    ASSERT_EQ(fnSaveGra(file(), m_settings, "MAIN.C"), 0);

    load(120, {1, 100, 119});
    answerNext(false);
    EXPECT_EQ(fnApplyGra(file(), "MAIN.C", asker()), 1);
    EXPECT_EQ(maskedLines(), (std::set<int>{1, 100, 119}));
    expectBoxes({{"Incompatible .GRA file information", DG_QUESTION}});

    load(120, {1, 100, 119});
    EXPECT_EQ(fnApplyGra(file(), "MAIN.C", asker()), 0);
    EXPECT_EQ(maskedLines(), (std::set<int>{0, 50, 97, 99, 100, 119}));
    expectBoxes({{"Incompatible .GRA file information", DG_QUESTION}});
}

TEST_F(GraTest, FewerLinesThanStoredApplyOnlyThoseLines) {
    load(100, {2, 40, 41, 60});
    ASSERT_EQ(fnSaveGra(file(), m_settings, "MAIN.C"), 0);
    load(41, {5});
    EXPECT_EQ(fnApplyGra(file(), "MAIN.C", asker()), 0);
    EXPECT_EQ(maskedLines(), (std::set<int>{2, 40}));
    EXPECT_EQ(told().size(), 1u);
}

// Files that do not fit: with Cancel nothing changes, with OK only mask bytes that lie in
// the file and belong to lines below both counts are used.
TEST_F(GraTest, BadFiles) {
    // Both bytes mask all their lines, so the lines masked after OK show exactly which bits were
    // used. A fitting file for 16 lines would have a third, spare byte.
    const std::string szMasks = {(char)fnGraEncodeByte(0xFF), (char)fnGraEncodeByte(0xFF)};
    struct Case {
        const char *szName;
        std::string szData;
        std::set<int> afterOk; // on 16 lines, lines 10 and 11 masked before
    } cases[] = {
        {"empty", "", {10, 11}},
        {"short header", "Tallyquill00085", {10, 11}},
        {"header without mask bytes", header("        16"), {10, 11}},
        {"one mask byte of two",
         header("        16") + szMasks.substr(0, 1),
         {0, 1, 2, 3, 4, 5, 6, 7, 10, 11}},
        {"trailing bytes",
         header("        16") + szMasks + '\0' + "more",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"count with letters", header("     abc16") + szMasks + '\0', {10, 11}},
        {"negative count", header("        -3") + szMasks + '\0', {10, 11}},
        {"another file's count", header("         5") + szMasks + '\0', {0, 1, 2, 3, 4, 10, 11}},
        {"huge count",
         header("9999999999") + szMasks,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const Case &c : cases) {
        put(c.szData);
        load(16, {10, 11});
        answerNext(false);
        EXPECT_EQ(fnApplyGra(file(), "MAIN.C", asker()), 1) << c.szName;
        EXPECT_EQ(maskedLines(), (std::set<int>{10, 11})) << c.szName;
        expectBoxes({{"Incompatible .GRA file information", DG_QUESTION}});

        load(16, {10, 11});
        // No answer is scripted, so the question gets OK. The call then returns 0 even if the file
        // offers no usable byte, as the empty one does; a count that reads as zero or less also
        // applies nothing.
        EXPECT_EQ(fnApplyGra(file(), "MAIN.C", asker()), 0) << c.szName;
        EXPECT_EQ(maskedLines(), c.afterOk) << c.szName;
    }
}

TEST_F(GraTest, CountFieldReadsLikeADecimalNumber) {
    const std::string szMasks = {(char)fnGraEncodeByte(0), (char)fnGraEncodeByte(0), '\0'};
    // Leading white space, a plus sign and leading zeros are accepted, and reading stops at the
    // first character that is no digit. Letters before the digits are another matter: BadFiles has
    // "abc16" apply nothing.
    const char *fitting[] = {"        16", "16        ", "\t\t+16 junk", "  16abcdef",
                             "0000000016"};
    for (const char *szCount : fitting) {
        put(header(szCount) + szMasks);
        load(16, {3});
        EXPECT_EQ(fnApplyGra(file(), "MAIN.C", asker()), 0) << szCount;
        EXPECT_TRUE(told().empty()) << szCount;
        EXPECT_TRUE(maskedLines().empty()) << szCount;
    }
}

TEST_F(GraTest, ApplyFailures) {
    load(8, {1});
    EXPECT_EQ(fnApplyGra(file(), "MAIN.C", asker()), 1);
    expectBoxes({{"Cannot open .GRA file", DG_MASK_FILE}});

    ASSERT_EQ(fnSaveGra(file(), m_settings, "MAIN.C"), 0);
    load(8, {2});
    {
        // Refuses the 32-byte buffer that eight lines need: a 30-byte header and two mask bytes.
        // The inner block ends the refusal before the boxes are compared.
        FailingMemory fail(0, -1, FailingMemory::exactly(FailingMemory::MALLOC, GRA_BYTES_OF_8));
        EXPECT_EQ(fnApplyGraCommand(file(), "MAIN.C", asker()), 1);
        EXPECT_EQ(fail.refused(), 1);
    }
    expectBoxes({{"Insufficient RAM memory to read .GRA file", DG_NO_MEMORY}});
    EXPECT_EQ(maskedLines(), (std::set<int>{2}));

    // A directory of that name opens but cannot be read.
    load(8, {2});
    ASSERT_EQ(mkdir("x.GRA", 0700), 0);
    EXPECT_EQ(fnApplyGra(file(), "x.c", asker()), 1);
    expectBoxes({{"Cannot open .GRA file", DG_MASK_FILE}});
    EXPECT_EQ(maskedLines(), (std::set<int>{2}));
}

TEST_F(GraTest, SaveCommandAsksBeforeOverwriting) {
    EXPECT_EQ(fnGraExists("MAIN.C"), 0);
    load(8, {1});
    EXPECT_EQ(fnSaveGraCommand(file(), m_settings, "MAIN.C", asker()), 0);
    EXPECT_TRUE(told().empty());
    EXPECT_EQ(fnGraExists("MAIN.C"), 1);
    const std::string szFirst = get();

    load(8, {2});
    answerNext(false);
    // Cancel returns 1 like a failure, but no error box follows the question, and the old file
    // stays as it was.
    EXPECT_EQ(fnSaveGraCommand(file(), m_settings, "MAIN.C", asker()), 1);
    expectBoxes({{"Do you wish to overwrite previous .GRA file?", DG_QUESTION}});
    EXPECT_EQ(get(), szFirst);

    load(8, {2});
    EXPECT_EQ(fnSaveGraCommand(file(), m_settings, "MAIN.C", asker()), 0);
    expectBoxes({{"Do you wish to overwrite previous .GRA file?", DG_QUESTION}});
    EXPECT_NE(get(), szFirst);
    EXPECT_EQ(fileCount(), 1);
}

TEST_F(GraTest, SaveWithoutMemoryWritesNothing) {
    load(8, {1});
    {
        FailingMemory fail(0, -1, FailingMemory::exactly(FailingMemory::MALLOC, GRA_BYTES_OF_8));
        EXPECT_EQ(fnSaveGra(file(), m_settings, "MAIN.C"), 1);
    }
    expectBoxes({{"Insufficient RAM memory to prepare .GRA file", DG_NO_MEMORY}});

    load(8, {1});
    {
        FailingMemory fail(0, -1, FailingMemory::exactly(FailingMemory::MALLOC, GRA_BYTES_OF_8));
        EXPECT_EQ(fnSaveGraCommand(file(), m_settings, "MAIN.C", asker()), 1);
    }
    // The command adds a box of its own to the one from fnSaveGra, which is the only one the
    // direct call above gives.
    expectBoxes({{"Insufficient RAM memory to prepare .GRA file", DG_NO_MEMORY},
                 {"Could not save .GRA file", DG_MASK_FILE}});
    EXPECT_EQ(fileCount(), 0);
}

TEST_F(GraTest, SaveThatCannotCreateItsFileReportsIt) {
    load(8, {1});
    // Works because the folder is still empty. The process keeps a current directory without a
    // name, in which no file can be created.
    ASSERT_EQ(rmdir(m_szDir.c_str()), 0); // the current directory is gone
    // For a file that cannot be created fnSaveGra still returns 0 and tells the failure by its
    // box; the command below returns 1 for the same case. Callers of fnSaveGra cannot go by the
    // result alone.
    EXPECT_EQ(fnSaveGra(file(), m_settings, "MAIN.C"), 0);
    expectBoxes({{"Could not open .GRA file", DG_MASK_FILE}});
    load(8, {1});
    EXPECT_EQ(fnSaveGraCommand(file(), m_settings, "MAIN.C", asker()), 1);
    expectBoxes({{"Could not open .GRA file", DG_MASK_FILE}});
}

TEST_F(GraTest, SaveFailingHalfWayKeepsThePreviousFile) {
    load(100, {4});
    ASSERT_EQ(fnSaveGra(file(), m_settings, "MAIN.C"), 0);
    const std::string szFirst = get();
    load(100, {5});
    // A file-size limit makes the write fail even for root.
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // 20 bytes is less than the 43 that 100 lines take, so the write breaks off inside the header.
    // The hard limit is left alone, which lets the old soft limit be set again.
    small.rlim_cur = 20;
    // By default SIGXFSZ ends the process; ignored, it lets the write return an error that the
    // save can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    int nResult = fnSaveGraCommand(file(), m_settings, "MAIN.C", asker());
    // Limit and handler are restored before any check, since a failing check may print to a file
    // that is itself past 20 bytes.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(nResult, 1);
    expectBoxes({{"Do you wish to overwrite previous .GRA file?", DG_QUESTION},
                 {"Could not open .GRA file", DG_MASK_FILE}});
    EXPECT_EQ(get(), szFirst);
    EXPECT_EQ(fileCount(), 1); // no temporary left behind
}

} // namespace

namespace {

// A 64-bit constant, so that 4 * GiB + 31 is not cut to 31 by the test itself.
const long long GiB = 1LL << 30;

// Deletes whatever the current directory holds, so call it from a GraTest, after SetUp has moved
// into the temporary folder. Links are removed themselves, not what they point to.
void emptyCurrentDirectory() {
    for (const auto &entry : std::filesystem::directory_iterator("."))
        std::filesystem::remove_all(entry.path());
}

// Odd files named like the .GRA file: none is waited on, none is read beyond what the loaded
// lines use, and only a plain file (or the one a link names) is ever replaced.
TEST_F(GraTest, OddFilesNamedLikeTheMaskFile) {
    const std::string szValid7 = header("         7") + (char)fnGraEncodeByte(0x05);
    struct OddCase {
        const char *szName;
        std::function<bool()> make;  // makes MAIN.GRA
        std::vector<Box> applyBoxes; // Cancel answers any question
        std::vector<Box> saveBoxes;  // OK answers the overwrite question
        int nSaveResult;
    };
    const Box QUESTION = {"Incompatible .GRA file information", DG_QUESTION};
    const Box OVERWRITE = {"Do you wish to overwrite previous .GRA file?", DG_QUESTION};
    const Box CANNOT_OPEN = {"Cannot open .GRA file", DG_MASK_FILE};
    const Box COULD_NOT = {"Could not open .GRA file", DG_MASK_FILE};
    const std::vector<OddCase> cases = {
        {"fifo",
         [] { return odd::makeFifo("MAIN.GRA"); },
         {CANNOT_OPEN},
         {OVERWRITE, COULD_NOT},
         1},
        {"link to a device",
         [] { return odd::makeLink("/dev/zero", "MAIN.GRA"); },
         {CANNOT_OPEN},
         {}, // never written: a rename would replace the device
         -1},
        {"link to a fifo",
         [] { return odd::makeFifo("pipe") && odd::makeLink("pipe", "MAIN.GRA"); },
         {CANNOT_OPEN},
         {OVERWRITE, COULD_NOT},
         1},
        {"4 GiB and 31 bytes, which 32 bits took for 31",
         [&] { return odd::makeSparse("MAIN.GRA", 4 * GiB + 31, szValid7); },
         {QUESTION},
         {OVERWRITE},
         0},
        {"6 GiB",
         [&] { return odd::makeSparse("MAIN.GRA", 6 * GiB, szValid7); },
         {QUESTION},
         {OVERWRITE},
         0},
    };
    for (const OddCase &c : cases) {
        SCOPED_TRACE(c.szName);
        emptyCurrentDirectory();
        ASSERT_TRUE(c.make());
        load(7, {6});
        // Where the file cannot be opened no question comes and this answer is left over; the
        // load() before the save drops it, so the overwrite question gets OK.
        answerNext(false);
        EXPECT_EQ(fnApplyGraCommand(file(), "MAIN.C", asker()), 1);
        expectBoxes(c.applyBoxes);
        EXPECT_EQ(maskedLines(), (std::set<int>{6}));
        if (c.nSaveResult < 0)
            continue;
        load(7, {6});
        EXPECT_EQ(fnSaveGraCommand(file(), m_settings, "MAIN.C", asker()), c.nSaveResult);
        expectBoxes(c.saveBoxes);
    }

    // OK to the question applies the mask byte the large file starts with, and reads no more.
    emptyCurrentDirectory();
    ASSERT_TRUE(odd::makeSparse("MAIN.GRA", 6 * GiB, szValid7));
    load(7, {6});
    EXPECT_EQ(fnApplyGraCommand(file(), "MAIN.C", asker()), 0);
    expectBoxes({QUESTION});
    EXPECT_EQ(maskedLines(), (std::set<int>{0, 2}));
}

// A .GRA file kept as a link (dotfiles in a repository are) is written through: the link stays
// and the file it names gets the masks.
TEST_F(GraTest, SaveWritesThroughALink) {
    ASSERT_EQ(mkdir("repo", 0700), 0);
    std::ofstream("repo/MAIN.GRA") << "old";
    ASSERT_TRUE(odd::makeLink("repo/MAIN.GRA", "MAIN.GRA"));
    load(9, {0, 8});
    EXPECT_EQ(fnSaveGraCommand(file(), m_settings, "MAIN.C", asker()), 0);
    expectBoxes({{"Do you wish to overwrite previous .GRA file?", DG_QUESTION}});
    struct stat st;
    // lstat looks at the link itself; stat would follow it and see a plain file even if the link
    // had been kept.
    ASSERT_EQ(lstat("MAIN.GRA", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(get("repo/MAIN.GRA").size(), (size_t)GRA_HEADER_SIZE + 2);
    load(9);
    EXPECT_EQ(fnApplyGraCommand(file(), "MAIN.C", asker()), 0);
    EXPECT_EQ(maskedLines(), (std::set<int>{0, 8}));
}

// A tree run's threads share one current directory, so each names the source's folder: the
// .GRA file is found, asked about and written there, and the current directory is not touched.
TEST_F(GraTest, AFolderGivenHoldsTheMaskFile) {
    ASSERT_EQ(mkdir("src", 0700), 0);
    const std::string szFolder = m_szDir + "/src";
    load(9, {0, 8});
    EXPECT_EQ(fnGraExists("main.c", szFolder.c_str()), 0);
    EXPECT_EQ(fnSaveGraCommand(file(), m_settings, "main.c", asker(), szFolder.c_str()), 0);
    EXPECT_EQ(fileCount(), 1); // the folder alone
    EXPECT_EQ(fnGraExists("main.c"), 0);
    // The folder given wins over the one in the source name, of which the last part alone is used,
    // and a slash at its end does no harm.
    EXPECT_EQ(fnGraExists("/elsewhere/main.c", (szFolder + "/").c_str()), 1);

    load(9, {1});
    answerNext(false);
    EXPECT_EQ(fnSaveGraCommand(file(), m_settings, "main.c", asker(), szFolder.c_str()), 1);
    expectBoxes({{"Do you wish to overwrite previous .GRA file?", DG_QUESTION}});

    load(9);
    EXPECT_EQ(fnApplyGraCommand(file(), "main.c", asker()), 1);
    expectBoxes({{"Cannot open .GRA file", DG_MASK_FILE}});
    EXPECT_EQ(fnApplyGraCommand(file(), "main.c", asker(), szFolder.c_str()), 0);
    // The one box is still that of the failed apply above, as no load() came between; applying
    // from the folder added none.
    EXPECT_EQ(told().size(), 1u);
    EXPECT_EQ(maskedLines(), (std::set<int>{0, 8}));
}

// Names up to the file system's limit are saved: the temporary's own name is short.
TEST_F(GraTest, NamesAtTheLengthLimitAreSaved) {
    for (size_t nLen : {249u, 255u}) {
        SCOPED_TRACE(nLen);
        // Swapping ".c" for ".GRA" makes the mask file's name exactly nLen long: 251 letters and 4
        // give 255. At 249, seven characters added for a temporary name would already pass that
        // limit.
        std::string szSource = std::string(nLen - 4, 'n') + ".c";
        load(3, {1});
        EXPECT_EQ(fnSaveGra(file(), m_settings, szSource.c_str()), 0);
        EXPECT_TRUE(told().empty());
        load(3);
        EXPECT_EQ(fnApplyGra(file(), szSource.c_str(), asker()), 0);
        EXPECT_EQ(maskedLines(), (std::set<int>{1}));
    }
}

// On a full disk the save fails and says so, and the previous masks stay byte for byte.
TEST_F(GraTest, SaveOnAFullDiskKeepsThePreviousFile) {
    ASSERT_EQ(mkdir("full", 0700), 0);
    std::string szOld;
    int nResult;
    {
        odd::FullDisk disk(m_szDir + "/full");
        ASSERT_EQ(chdir("full"), 0);
        load(100, {4});
        ASSERT_EQ(fnSaveGra(file(), m_settings, "MAIN.C"), 0);
        szOld = get();
        // Filled after the first save, which needs room to leave the previous file that the second
        // one must not harm.
        disk.fill();
        load(100, {5});
        nResult = fnSaveGraCommand(file(), m_settings, "MAIN.C", asker());
        std::string szNow = get();
        // The file is read before this step because get() looks in the current directory, and the
        // process leaves the folder before disk is destroyed at the end of the block.
        ASSERT_EQ(chdir(m_szDir.c_str()), 0);
        EXPECT_EQ(szNow, szOld);
    }
    EXPECT_EQ(nResult, 1);
    expectBoxes({{"Do you wish to overwrite previous .GRA file?", DG_QUESTION},
                 {"Could not open .GRA file", DG_MASK_FILE}});
}

} // namespace

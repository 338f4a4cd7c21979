/*
 * Saves line masks to .GRA files and applies them again, checking the bytes written, the masks
 * left in the line store, the return values and the message boxes. A test usually fills the store
 * with load, runs a save or apply, then compares maskedLines, get and expectBoxes with what it
 * expects. The line store, the settings, the box log and the current directory are shared by the
 * whole process, so each new step starts from a fresh load. A question without a scripted answer
 * counts as answered OK; Cancel has to be scripted after the load.
 */
#include "masks/gra.h"

#include "model/options.h"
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

// A made-up handle, there so that expectBoxes can tell that each box got the owner the caller
// passed.
HWND const HWND_MAIN = reinterpret_cast<HWND>(0x1234);

// Each test works in its own empty current directory, where the .GRA files lie.
class GraTest : public ::testing::Test {
  protected:
    std::string m_szOldDir;
    std::string m_szDir;

    // The old directory is noted before the change, because TearDown has to return to it. The
    // ASSERT lines end the set-up at the first failure, so later steps do not run in the wrong
    // directory.
    void SetUp() override {
        TestReset();
        char szOld[4096];
        ASSERT_NE(getcwd(szOld, sizeof szOld), nullptr);
        m_szOldDir = szOld;
        char szTemplate[] = "/tmp/tq_gra_XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        m_szDir = szTemplate;
        ASSERT_EQ(chdir(m_szDir.c_str()), 0);
        g_settings.nScrLineStyle = SL_FILE_LINES;
    }
    void TearDown() override {
        // Leaves the directory before deleting it. The path is absolute, and rm -rf also succeeds
        // when a test has already removed the directory.
        ASSERT_EQ(chdir(m_szOldDir.c_str()), 0);
        std::string szCommand = "rm -rf '" + m_szDir + "'";
        ASSERT_EQ(std::system(szCommand.c_str()), 0);
    }

    // n lines; the lines in masked carry LI_MASKED and LI_SHOWN_MASKED, every line a
    // classification bit that no mask operation may touch.
    static void load(int n, const std::set<int> &masked = {}) {
        std::vector<std::string> lines(n, "x");
        std::vector<WORD> infos(n, LI_COMMENT | 0x0400);
        // The numbers count from 0 and must be below n, as they index infos directly.
        for (int k : masked)
            infos[k] |= LI_MASKED | LI_SHOWN_MASKED;
        fnTestStoreLines(lines, infos);
    }
    // Besides collecting the masked lines, checks on each line that the classification bits
    // survived and that both mask bits agree, so every test that calls it checks these rules too.
    static std::set<int> maskedLines() {
        std::set<int> masked;
        for (LONG k = 0; k < fnLineCount(); k++) {
            WORD w = fnLineInfo(k);
            EXPECT_EQ(w & (LI_COMMENT | 0x0400), LI_COMMENT | 0x0400) << "line " << k;
            // The two flags are different bits, so each is first reduced to true or false.
            EXPECT_EQ(!(w & LI_MASKED), !(w & LI_SHOWN_MASKED)) << "line " << k;
            if (w & LI_MASKED)
                masked.insert((int)k);
        }
        return masked;
    }
    // A file that cannot be opened gives an empty string, so a missing file shows up as a wrong
    // size or text.
    static std::string get(const char *szFile = "MAIN.GRA") {
        std::ifstream in(szFile, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The stream is a temporary that closes at the end of the statement, so the data is in the
    // file before the next call reads it.
    static void put(const std::string &szData, const char *szFile = "MAIN.GRA") {
        std::ofstream(szFile, std::ios::binary) << szData;
    }
    // Fifteen characters of tag, then the count, which callers pass as ten characters to fill
    // bytes 15 to 24. Blanks pad to byte 28 and a zero byte ends the header. The field after the
    // count stays blank, and such files are still accepted as fitting.
    static std::string header(const char *szCount) {
        std::string sz = std::string("Tallyquill00085") + szCount;
        sz.resize(GRA_HEADER_SIZE - 1, ' ');
        return sz + '\0';
    }
    int fileCount() {
        int n = 0;
        DIR *pDir = opendir(".");
        // Skipping names that start with a dot leaves out the entries for the directory itself and
        // its parent.
        while (dirent *p = readdir(pDir))
            n += p->d_name[0] != '.';
        closedir(pDir);
        return n;
    }
};

// One box as the program shows it: caption, icon and owner are the same for every one.
void expectBoxes(const std::vector<std::pair<std::string, UINT>> &expected) {
    const std::vector<TestMessageBox> &log = TestMessageBoxLog();
    // The sizes are asserted first, since the loop indexes both lists. The log holds the boxes
    // since the last load, so callers list only those.
    ASSERT_EQ(log.size(), expected.size());
    for (size_t i = 0; i < log.size(); i++) {
        EXPECT_EQ(log[i].szText, expected[i].first);
        EXPECT_EQ(log[i].uButtons, expected[i].second) << log[i].szText;
        EXPECT_EQ(log[i].szCaption, "Tallyquill");
        EXPECT_EQ(log[i].uIcon, (UINT)MB_ICONEXCLAMATION);
        EXPECT_EQ(log[i].hwndOwner, HWND_MAIN);
    }
}

TEST(GraCodeTest, SubstitutionIsAPermutationWithItsExactInverse) {
    std::set<int> images;
    int nFixed = 0;
    for (int b = 0; b < 256; b++) {
        BYTE e = fnGraEncodeByte((BYTE)b);
        // 256 inputs with 256 different images leave no value out and none used twice.
        images.insert(e);
        nFixed += e == b;
        EXPECT_EQ(fnGraDecodeByte(e), b);
        EXPECT_EQ(fnGraEncodeByte(fnGraDecodeByte((BYTE)b)), b);
    }
    EXPECT_EQ(images.size(), 256u);
    EXPECT_LT(nFixed, 256);
    // The layout test depends on this: a mask byte with no masked line must differ from the plain
    // 0 of a spare byte.
    EXPECT_NE(fnGraEncodeByte(0), 0);
}

TEST(GraNameTest, ExtensionReplacesEverythingFromTheFirstDot) {
    // The folder part goes first, with either kind of slash, so the dot in v1.2 does not count.
    // The cut is at the first dot of what is left: a.tar.gz gives a.GRA, and .profile keeps
    // nothing before the extension.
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
        size_t nSize;
    } cases[] = {{0, 30}, {1, 31}, {7, 31}, {8, 32}, {9, 32}, {16, 33}, {100, 43}};
    for (const Case &c : cases) {
        load(c.nLines);
        ASSERT_EQ(fnSaveGra(HWND_MAIN, "MAIN.C"), 0);
        std::string sz = get();
        ASSERT_EQ(sz.size(), c.nSize) << c.nLines;
        char szCount[16];
        std::snprintf(szCount, sizeof szCount, "%10d", c.nLines);
        EXPECT_EQ(sz.substr(0, 30), std::string("Tallyquill00085") + szCount + "  14" + '\0');
        // Bytes holding line bits carry the substitution of 0, the spare one a plain 0.
        for (size_t i = 30; i < sz.size(); i++) {
            bool bHoldsLines = (int)(i - 30) * 8 < c.nLines;
            EXPECT_EQ((BYTE)sz[i], bHoldsLines ? fnGraEncodeByte(0) : 0) << c.nLines << " " << i;
        }
    }
    EXPECT_TRUE(TestMessageBoxLog().empty());
}

TEST_F(GraTest, MaskBitsGoToTheirBytesBeforeSubstitution) {
    load(12, {0, 9});
    g_lineStore.lhpLineInfoArr[5] |= LI_SHOWN_MASKED; // a drag preview is not committed
    ASSERT_EQ(fnSaveGra(HWND_MAIN, "MAIN.C"), 0);
    std::string sz = get();
    ASSERT_EQ(sz.size(), 32u);
    EXPECT_EQ(fnGraDecodeByte((BYTE)sz[30]), 0x01);
    EXPECT_EQ(fnGraDecodeByte((BYTE)sz[31]), 0x02);
}

TEST_F(GraTest, PrinterLinesModeIsCutToItsFirstFourCharacters) {
    load(3);
    g_settings.nScrLineStyle = SL_PRINTER_LINES;
    ASSERT_EQ(fnSaveGra(HWND_MAIN, "MAIN.C"), 0);
    // The layout test finds the same four characters under SL_FILE_LINES, so this field does not
    // tell the two modes apart.
    EXPECT_EQ(get().substr(25, 5), std::string("  14") + '\0');
}

TEST_F(GraTest, ApplyingTheSavedFileRestoresItsMasks) {
    // The set takes both sides of each byte edge, 7 and 8, 15 and 16, and the last line, 22.
    std::set<int> masked = {0, 3, 7, 8, 15, 16, 22};
    load(23, masked);
    ASSERT_EQ(fnSaveGra(HWND_MAIN, "MAIN.C"), 0);
    // None of these lines is in the saved set, so applying must clear masks as well as set them.
    load(23, {1, 2, 4});
    EXPECT_EQ(fnApplyGraCommand(HWND_MAIN, "MAIN.C"), 0);
    EXPECT_EQ(maskedLines(), masked);
    EXPECT_TRUE(TestMessageBoxLog().empty());
}

TEST_F(GraTest, MoreLinesThanStoredAskAndApplyTheStoredOnes) {
    std::set<int> stored = {0, 50, 97, 99};
    load(100, stored);
    ASSERT_EQ(fnSaveGra(HWND_MAIN, "MAIN.C"), 0);

    load(120, {1, 100, 119});
    TestScriptMessageBoxes({IDCANCEL});
    EXPECT_EQ(fnApplyGra(HWND_MAIN, "MAIN.C"), 1);
    EXPECT_EQ(maskedLines(), (std::set<int>{1, 100, 119}));
    expectBoxes({{"Incompatible .GRA file information", MB_OKCANCEL}});

    load(120, {1, 100, 119});
    EXPECT_EQ(fnApplyGra(HWND_MAIN, "MAIN.C"), 0);
    EXPECT_EQ(maskedLines(), (std::set<int>{0, 50, 97, 99, 100, 119}));
    expectBoxes({{"Incompatible .GRA file information", MB_OKCANCEL}});
}

TEST_F(GraTest, FewerLinesThanStoredApplyOnlyThoseLines) {
    load(100, {2, 40, 41, 60});
    ASSERT_EQ(fnSaveGra(HWND_MAIN, "MAIN.C"), 0);
    load(41, {5});
    EXPECT_EQ(fnApplyGra(HWND_MAIN, "MAIN.C"), 0);
    EXPECT_EQ(maskedLines(), (std::set<int>{2, 40}));
    EXPECT_EQ(TestMessageBoxLog().size(), 1u);
}

// Files that do not fit: with Cancel nothing changes, with OK only mask bytes that lie in
// the file and belong to lines below both counts are used.
TEST_F(GraTest, BadFiles) {
    // Two mask bytes with all bits set, enough for 16 lines. Any line the file reaches becomes
    // masked, which shows in the result how far the reading went.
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
        // Each case runs twice on the same file: first with a scripted Cancel, then, after a new
        // load, with the question answered OK.
        TestScriptMessageBoxes({IDCANCEL});
        EXPECT_EQ(fnApplyGra(HWND_MAIN, "MAIN.C"), 1) << c.szName;
        EXPECT_EQ(maskedLines(), (std::set<int>{10, 11})) << c.szName;
        expectBoxes({{"Incompatible .GRA file information", MB_OKCANCEL}});

        load(16, {10, 11});
        EXPECT_EQ(fnApplyGra(HWND_MAIN, "MAIN.C"), 0) << c.szName;
        EXPECT_EQ(maskedLines(), c.afterOk) << c.szName;
    }
}

TEST_F(GraTest, CountFieldReadsLikeADecimalNumber) {
    // Substituted bytes for 16 unmasked lines and the plain spare byte, which makes the size fit,
    // so only the count field can raise the question.
    const std::string szMasks = {(char)fnGraEncodeByte(0), (char)fnGraEncodeByte(0), '\0'};
    const char *fitting[] = {"        16", "16        ", "\t\t+16 junk", "  16abcdef",
                             "0000000016"};
    for (const char *szCount : fitting) {
        put(header(szCount) + szMasks);
        load(16, {3});
        EXPECT_EQ(fnApplyGra(HWND_MAIN, "MAIN.C"), 0) << szCount;
        EXPECT_TRUE(TestMessageBoxLog().empty()) << szCount;
        EXPECT_TRUE(maskedLines().empty()) << szCount;
    }
}

TEST_F(GraTest, ApplyFailures) {
    // No .GRA file exists yet in the new directory.
    load(8, {1});
    EXPECT_EQ(fnApplyGra(HWND_MAIN, "MAIN.C"), 1);
    expectBoxes({{"Cannot open .GRA file", MB_OK}});

    ASSERT_EQ(fnSaveGra(HWND_MAIN, "MAIN.C"), 0);
    load(8, {2});
    // The request names one allocation, so the failure hits the read buffer; the masks must stay
    // as loaded.
    TestFailAllocation("gra read buffer");
    EXPECT_EQ(fnApplyGraCommand(HWND_MAIN, "MAIN.C"), 1);
    expectBoxes({{"Insufficient RAM memory to read .GRA file", MB_OK}});
    EXPECT_EQ(maskedLines(), (std::set<int>{2}));

    // A directory of that name opens but cannot be read.
    load(8, {2});
    ASSERT_EQ(mkdir("x.GRA", 0700), 0);
    EXPECT_EQ(fnApplyGra(HWND_MAIN, "x.c"), 1);
    expectBoxes({{"Cannot open .GRA file", MB_OK}});
    EXPECT_EQ(maskedLines(), (std::set<int>{2}));
}

TEST_F(GraTest, SaveCommandAsksBeforeOverwriting) {
    EXPECT_EQ(fnGraExists(HWND_MAIN, "MAIN.C"), 0);
    load(8, {1});
    EXPECT_EQ(fnSaveGraCommand(HWND_MAIN, "MAIN.C"), 0);
    EXPECT_TRUE(TestMessageBoxLog().empty());
    EXPECT_EQ(fnGraExists(HWND_MAIN, "MAIN.C"), 1);
    const std::string szFirst = get();

    load(8, {2});
    TestScriptMessageBoxes({IDCANCEL});
    // Cancel gives 1, the same value as a failed save, and leaves the old file untouched.
    EXPECT_EQ(fnSaveGraCommand(HWND_MAIN, "MAIN.C"), 1);
    expectBoxes({{"Do you wish to overwrite previous .GRA file?", MB_OKCANCEL}});
    EXPECT_EQ(get(), szFirst);

    load(8, {2});
    EXPECT_EQ(fnSaveGraCommand(HWND_MAIN, "MAIN.C"), 0);
    expectBoxes({{"Do you wish to overwrite previous .GRA file?", MB_OKCANCEL}});
    EXPECT_NE(get(), szFirst);
    EXPECT_EQ(fileCount(), 1);
}

TEST_F(GraTest, SaveWithoutMemoryWritesNothing) {
    load(8, {1});
    TestFailAllocation("gra save buffer");
    EXPECT_EQ(fnSaveGra(HWND_MAIN, "MAIN.C"), 1);
    expectBoxes({{"Insufficient RAM memory to prepare .GRA file", MB_OK}});

    load(8, {1});
    TestFailAllocation("gra save buffer");
    EXPECT_EQ(fnSaveGraCommand(HWND_MAIN, "MAIN.C"), 1);
    // The command adds its own box when fnSaveGra returns 1, so one failure shows two boxes here
    // and a single one in the direct call above.
    expectBoxes({{"Insufficient RAM memory to prepare .GRA file", MB_OK},
                 {"Could not save .GRA file", MB_OK}});
    EXPECT_EQ(fileCount(), 0);
}

TEST_F(GraTest, SaveThatCannotCreateItsFileReportsIt) {
    load(8, {1});
    ASSERT_EQ(rmdir(m_szDir.c_str()), 0); // the current directory is gone
    // fnSaveGra returns 0 here although nothing was written: it has shown its box already. The
    // command still returns 1 and adds no second box, so a 0 from fnSaveGra alone does not prove
    // that a file exists.
    EXPECT_EQ(fnSaveGra(HWND_MAIN, "MAIN.C"), 0);
    expectBoxes({{"Could not open .GRA file", MB_OK}});
    load(8, {1});
    EXPECT_EQ(fnSaveGraCommand(HWND_MAIN, "MAIN.C"), 1);
    expectBoxes({{"Could not open .GRA file", MB_OK}});
}

TEST_F(GraTest, SaveFailingHalfWayKeepsThePreviousFile) {
    load(100, {4});
    ASSERT_EQ(fnSaveGra(HWND_MAIN, "MAIN.C"), 0);
    const std::string szFirst = get();
    load(100, {5});
    // A file-size limit makes the write fail even for root.
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // The file for 100 lines has 43 bytes, so a limit of 20 stops the write partway. Only the soft
    // limit is lowered, which lets the process raise it again.
    small.rlim_cur = 20;
    // By default this signal ends the process; ignored, it lets the write return an error.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    int nResult = fnSaveGraCommand(HWND_MAIN, "MAIN.C");
    // Limit and handler are restored before the checks, so that test output written to a file is
    // not cut off too.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(nResult, 1);
    expectBoxes({{"Do you wish to overwrite previous .GRA file?", MB_OKCANCEL},
                 {"Could not open .GRA file", MB_OK}});
    EXPECT_EQ(get(), szFirst);
    EXPECT_EQ(fileCount(), 1); // no temporary left behind
}

} // namespace

namespace {

// A long long, because sizes such as 4 * GiB do not fit in 32 bits.
const long long GiB = 1LL << 30;
typedef std::pair<std::string, UINT> Box;

// Deletes whatever the current directory holds, so it may run only inside the fixture's own
// directory. Links are removed themselves and not followed, which spares the device one case
// points to.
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
        // The value expected from the save command; a negative one means the case is not saved at
        // all.
        int nSaveResult;
    };
    const Box QUESTION = {"Incompatible .GRA file information", MB_OKCANCEL};
    const Box OVERWRITE = {"Do you wish to overwrite previous .GRA file?", MB_OKCANCEL};
    const Box CANNOT_OPEN = {"Cannot open .GRA file", MB_OK};
    const Box COULD_NOT = {"Could not open .GRA file", MB_OK};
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
        TestScriptMessageBoxes({IDCANCEL});
        EXPECT_EQ(fnApplyGraCommand(HWND_MAIN, "MAIN.C"), 1);
        expectBoxes(c.applyBoxes);
        EXPECT_EQ(maskedLines(), (std::set<int>{6}));
        if (c.nSaveResult < 0)
            continue;
        // The fifo cases ask no question on applying and leave the scripted Cancel unused. The new
        // load drops it, so the overwrite question below gets OK.
        load(7, {6});
        EXPECT_EQ(fnSaveGraCommand(HWND_MAIN, "MAIN.C"), c.nSaveResult);
        expectBoxes(c.saveBoxes);
    }

    // OK to the question applies the mask byte the large file starts with, and reads no more.
    emptyCurrentDirectory();
    ASSERT_TRUE(odd::makeSparse("MAIN.GRA", 6 * GiB, szValid7));
    load(7, {6});
    EXPECT_EQ(fnApplyGraCommand(HWND_MAIN, "MAIN.C"), 0);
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
    EXPECT_EQ(fnSaveGraCommand(HWND_MAIN, "MAIN.C"), 0);
    expectBoxes({{"Do you wish to overwrite previous .GRA file?", MB_OKCANCEL}});
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report the plain file behind it.
    ASSERT_EQ(lstat("MAIN.GRA", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(get("repo/MAIN.GRA").size(), (size_t)GRA_HEADER_SIZE + 2);
    load(9);
    EXPECT_EQ(fnApplyGraCommand(HWND_MAIN, "MAIN.C"), 0);
    EXPECT_EQ(maskedLines(), (std::set<int>{0, 8}));
}

// Names up to the file system's limit are saved: the temporary's own name is short.
TEST_F(GraTest, NamesAtTheLengthLimitAreSaved) {
    for (size_t nLen : {249u, 255u}) {
        SCOPED_TRACE(nLen);
        // The .c is replaced by .GRA, so nLen - 4 letters give a .GRA name of exactly nLen
        // characters: 251 letters make one of 255.
        std::string szSource = std::string(nLen - 4, 'n') + ".c";
        load(3, {1});
        EXPECT_EQ(fnSaveGra(HWND_MAIN, szSource.c_str()), 0);
        EXPECT_TRUE(TestMessageBoxLog().empty());
        load(3);
        EXPECT_EQ(fnApplyGra(HWND_MAIN, szSource.c_str()), 0);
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
        // The first save needs room, so it comes before fill(), and its bytes are the ones that
        // must survive.
        ASSERT_EQ(fnSaveGra(HWND_MAIN, "MAIN.C"), 0);
        szOld = get();
        disk.fill();
        load(100, {5});
        nResult = fnSaveGraCommand(HWND_MAIN, "MAIN.C");
        // get() takes a relative name, so the file is read before the directory changes back; the
        // change itself comes before disk goes out of scope.
        std::string szNow = get();
        ASSERT_EQ(chdir(m_szDir.c_str()), 0);
        EXPECT_EQ(szNow, szOld);
    }
    EXPECT_EQ(nResult, 1);
    expectBoxes({{"Do you wish to overwrite previous .GRA file?", MB_OKCANCEL},
                 {"Could not open .GRA file", MB_OK}});
}

} // namespace

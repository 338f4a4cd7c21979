// A file named on the command line (as a file manager's "Open With" does it) is read once the
// window set is up, exactly as Read File reads the file the companion chose.
#include "shell_fixture.h"

#include "model/linestore.h"
#include "model/report.h"

#include <string>
#include <vector>

namespace {

// What a read leaves for the user to see.
struct Outcome {
    std::string szCaption;
    std::string szCwd;
    std::string szFileName;
    std::string szFilePath;
    std::vector<std::string> report; // after Show Report
    std::vector<std::string> boxes;  // caption: text of each message box

    bool operator==(const Outcome &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Outcome &o) {
    os << "caption '" << o.szCaption << "', cwd '" << o.szCwd << "', file '" << o.szFilePath
       << "', " << o.report.size() << " report lines, boxes:";
    for (const std::string &sz : o.boxes)
        os << " [" << sz << "]";
    return os;
}

struct StartCase {
    const char *szName;
    const char *szGiven;    // as typed, relative to the test's directory unless it begins "/"
    const char *szAbsolute; // the same file, relative to the test's directory
    bool bLoads;
};

void PrintTo(const StartCase &c, std::ostream *pOs) {
    *pOs << c.szName;
}

const StartCase s_cases[] = {
    {"absolute", "", "src/Main.c", true},
    {"relative", "src/Main.c", "src/Main.c", true},
    {"dotted", "./src/../src/Main.c", "./src/../src/Main.c", true},
    {"missing", "src/missing.c", "src/missing.c", false},
    {"directory", "src", "src", false},
};

class StartUpFileTest : public ShellTest, public ::testing::WithParamInterface<StartCase> {
  protected:
    void startUp() override {}

    void TearDown() override {
        fnSetStartUpFile(nullptr);
        ShellTest::TearDown();
    }

    void startWith(const std::string &szFile) {
        fnSetStartUpFile(szFile.c_str());
        ShellTest::startUp();
        fnReadStartUpFile();
        TestDispatchPending();
    }

    Outcome outcome(size_t nBoxesBefore) {
        Outcome o;
        o.szCaption = caption(mainWindow());
        char szCwd[PATH_MAX];
        o.szCwd = getcwd(szCwd, sizeof szCwd) ? szCwd : "";
        o.szFileName = g_mainState.szFileName;
        o.szFilePath = g_mainState.szFilePath;
        command(IDM_SHOWREPORT);
        for (WORD i = 0; i < fnMainFile()->reportText.nLineCount; i++)
            o.report.push_back(fnMainFile()->reportText.szLines[i]);
        const std::vector<TestMessageBox> &log = TestMessageBoxLog();
        for (size_t n = nBoxesBefore; n < log.size(); n++)
            o.boxes.push_back(log[n].szCaption + ": " + log[n].szText);
        return o;
    }
};

TEST_P(StartUpFileTest, ReadsAsTheCompanionsChoiceIsRead) {
    const StartCase &c = GetParam();
    dir.write("src/Main.c", "/* main */\nint main(void)\n{\n    return 0;\n}\n\n");
    dir.write("elsewhere/keep", "");
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    std::string szAbsolute = dir.file(c.szAbsolute);
    startWith(*c.szGiven ? c.szGiven : szAbsolute);
    Outcome given = outcome(0);

    if (c.bLoads) {
        EXPECT_EQ(given.szCaption, "Main.c -- analysis via Tallyquill");
        EXPECT_EQ(given.szFileName, "Main.c");
        EXPECT_EQ(std::filesystem::path(given.szCwd), std::filesystem::path(dir.file("src")));
        ASSERT_GE(given.report.size(), 10u);
        EXPECT_EQ(given.report[0], "File Name:   Main.c");
        EXPECT_TRUE(given.boxes.empty()) << given;
    } else {
        // The program stays up with no file, having said why.
        EXPECT_TRUE(IsWindow(mainWindow()));
        EXPECT_EQ(given.szCaption, "Tallyquill");
        EXPECT_EQ(given.szFileName, "");
        EXPECT_EQ(fnMainFile()->lineStore.lLineCount, 0);
        ASSERT_EQ(given.boxes.size(), 1u) << given;
        EXPECT_NE(given.boxes[0].find("Not reading file"), std::string::npos) << given;
    }

    // The same file through the companion, from somewhere else, gives the same outcome.
    command(IDM_CLOSEFILE);
    ASSERT_EQ(chdir(dir.file("elsewhere").c_str()), 0);
    size_t nBoxes = TestMessageBoxLog().size();
    readFile(szAbsolute);
    TestDispatchPending();
    EXPECT_EQ(given, outcome(nBoxes));
}

INSTANTIATE_TEST_SUITE_P(Cases, StartUpFileTest, ::testing::ValuesIn(s_cases),
                         [](const ::testing::TestParamInfo<StartCase> &info) {
                             return std::string(info.param.szName);
                         });

class StartUpGraTest : public StartUpFileTest {};

// The file's folder is current, so its masks are saved and found beside it.
TEST_F(StartUpGraTest, TheMaskFileGoesBesideTheFile) {
    std::string szFile = dir.write("src/Main.c", "int a;\nint b;\nint c;\n");
    dir.write("elsewhere/keep", "");
    ASSERT_EQ(chdir(dir.file("elsewhere").c_str()), 0);
    startWith(szFile);
    ASSERT_EQ(fnMainFile()->lineStore.lLineCount, 3);
    fnMainFile()->lineStore.lhpLineInfoArr[1] |= LI_MASKED;
    command(IDM_SAVEGRA);
    EXPECT_TRUE(std::filesystem::exists(dir.file("src/Main.GRA")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere/Main.GRA")));
    command(IDM_CLEARALL);
    EXPECT_FALSE(fnMainFile()->lineStore.lhpLineInfoArr[1] & LI_MASKED);
    command(IDM_APPLYGRA);
    EXPECT_TRUE(TestMessageBoxLog().empty());
    EXPECT_FALSE(fnMainFile()->lineStore.lhpLineInfoArr[0] & LI_MASKED);
    EXPECT_TRUE(fnMainFile()->lineStore.lhpLineInfoArr[1] & LI_MASKED);
    EXPECT_FALSE(fnMainFile()->lineStore.lhpLineInfoArr[2] & LI_MASKED);
}

TEST_F(StartUpGraTest, APathTooLongForTheProgramIsRefusedWithAMessage) {
    std::string szGiven = dir.path() + "/" + std::string(300, 'x') + ".c";
    startWith(szGiven);
    ASSERT_EQ(TestMessageBoxLog().size(), 1u);
    EXPECT_EQ(TestMessageBoxLog()[0].szText, "Not reading file: its path is too long");
    EXPECT_EQ(caption(mainWindow()), "Tallyquill");
    EXPECT_EQ(std::string(g_mainState.szFileName), "");
}

} // namespace

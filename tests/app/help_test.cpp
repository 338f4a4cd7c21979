// Help as a new user meets it: from the build folder, from an installation under any prefix,
// from the folder $TALLYQUILL_HELP_DIR names, and, when the pages are nowhere, a window that
// says where it looked. A probe program beside the desktop program opens the contents as the
// Help command does.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#ifdef TQ_HELP_PROBE

namespace {

namespace fs = std::filesystem;

struct HelpShown {
    int nStatus;        // 0: the page was found
    std::string szPage; // the page's path
    std::string szText; // the window's text
};

HelpShown runProbe(const std::string &szProbe, const std::string &szEnv = "") {
    std::string szCommand = "env -u TALLYQUILL_HELP_DIR " + szEnv + " '" + szProbe + "'";
    HelpShown shown{-1, "", ""};
    FILE *pPipe = popen(szCommand.c_str(), "r");
    std::string szOut;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pPipe)) > 0)
        szOut.append(buf.data(), n);
    int nWait = pclose(pPipe);
    shown.nStatus = WIFEXITED(nWait) ? WEXITSTATUS(nWait) : -1;
    size_t nEnd = szOut.find('\n');
    shown.szPage = szOut.substr(0, nEnd);
    shown.szText = nEnd == std::string::npos ? "" : szOut.substr(nEnd + 1);
    return shown;
}

std::string contents(const std::string &szPath) {
    std::ifstream in(szPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string sourcePage() {
    return contents(TQ_HELP_SOURCES "/contents.html");
}

// A copy of the probe in a folder of its own, as a program moved there would be.
std::string probeIn(const std::string &szFolder) {
    fs::create_directories(szFolder);
    std::string szProbe = szFolder + "/help_probe";
    fs::copy_file(TQ_HELP_PROBE, szProbe, fs::copy_options::overwrite_existing);
    return szProbe;
}

TEST(HelpLookupTest, TheBuildFolderHasThePagesBesideTheProgram) {
    HelpShown shown = runProbe(TQ_HELP_PROBE);
    EXPECT_EQ(shown.nStatus, 0) << shown.szText;
    fs::path expected = fs::path(TQ_HELP_PROBE).parent_path() / "help" / "contents.html";
    EXPECT_EQ(shown.szPage, expected.string());
    EXPECT_EQ(contents(shown.szPage), sourcePage());
    EXPECT_NE(fs::path(TQ_HELP_PROBE).parent_path().string().find(TQ_BUILD_DIR), std::string::npos);
}

TEST(HelpLookupTest, AnInstallationUnderAnyPrefixFindsItsOwnPages) {
    struct Case {
        const char *szName;
        const char *szPrefix; // below the test's folder
    };
    const Case cases[] = {{"a usr tree", "usr"}, {"an opt folder", "opt/tallyquill-0.1"}};
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szName);
        std::string szPrefix = dir.file(c.szPrefix);
        std::string szInstall =
            "'" TQ_CMAKE "' --install '" TQ_BUILD_DIR "' --prefix '" + szPrefix + "' >/dev/null";
        ASSERT_EQ(std::system(szInstall.c_str()), 0) << szInstall;
        ASSERT_TRUE(fs::exists(szPrefix + "/bin/tallyquill"));
        HelpShown shown = runProbe(probeIn(szPrefix + "/bin"));
        EXPECT_EQ(shown.nStatus, 0) << shown.szText;
        EXPECT_EQ(shown.szPage, szPrefix + "/share/tallyquill/help/contents.html");
        EXPECT_EQ(contents(shown.szPage), sourcePage());
    }
}

TEST(HelpLookupTest, TheVariableNamesTheOnlyFolderLookedIn) {
    TempDir dir;
    std::string szPage = dir.write("pages/contents.html", "<html><body>Own pages</body></html>");
    HelpShown shown = runProbe(TQ_HELP_PROBE, "TALLYQUILL_HELP_DIR='" + dir.file("pages") + "'");
    EXPECT_EQ(shown.nStatus, 0);
    EXPECT_EQ(shown.szPage, szPage);
    EXPECT_NE(shown.szText.find("Own pages"), std::string::npos);

    // A folder without the page is reported, though the build folder has one.
    fs::create_directories(dir.file("empty"));
    shown = runProbe(TQ_HELP_PROBE, "TALLYQUILL_HELP_DIR='" + dir.file("empty") + "'");
    EXPECT_EQ(shown.nStatus, 1);
    EXPECT_NE(shown.szText.find("could not be found"), std::string::npos) << shown.szText;
    EXPECT_NE(shown.szText.find(dir.file("empty")), std::string::npos) << shown.szText;
    EXPECT_EQ(shown.szText.find(fs::path(TQ_HELP_PROBE).parent_path().string()), std::string::npos)
        << shown.szText;
}

TEST(HelpLookupTest, WithThePagesNowhereTheWindowSaysWhereItLooked) {
    TempDir dir;
    HelpShown shown = runProbe(probeIn(dir.file("tools/bin")));
    EXPECT_EQ(shown.nStatus, 1);
    for (const std::string &szLooked :
         {dir.file("tools/bin/help"), dir.file("tools/share/tallyquill/help")})
        EXPECT_NE(shown.szText.find(szLooked), std::string::npos) << shown.szText;
    EXPECT_NE(shown.szText.find("contents.html"), std::string::npos) << shown.szText;
    EXPECT_NE(shown.szText.find("TALLYQUILL_HELP_DIR"), std::string::npos) << shown.szText;
}

} // namespace

#endif

// The installation as a Debian package holds it: installed into a staging folder (DESTDIR, the
// prefix /usr) as cpack installs it, it has every program's manual page compressed as Debian
// ships them, the icons at every size, AppStream metadata that software centres accept, and
// none of the caches that the package's triggers make on the user's machine.
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#ifdef TQ_BUILD_DIR

namespace {

namespace fs = std::filesystem;

class InstallTest : public ::testing::Test {
  protected:
    static inline TempDir *s_pDir = nullptr;
    static inline std::string s_szUsr;
    static inline int s_nInstalled = -1;

    static void SetUpTestSuite() {
        s_pDir = new TempDir;
        s_szUsr = s_pDir->file("staging/usr");
        std::string szInstall = "DESTDIR='" + s_pDir->file("staging") +
                                "' '" TQ_CMAKE "' --install '" TQ_BUILD_DIR
                                "' --prefix /usr >/dev/null";
        s_nInstalled = std::system(szInstall.c_str());
    }
    static void TearDownTestSuite() {
        delete s_pDir;
        s_pDir = nullptr;
    }
    void SetUp() override { ASSERT_EQ(s_nInstalled, 0) << "cmake --install failed"; }

    static std::string usr(const std::string &szPath) { return s_szUsr + "/" + szPath; }
    static std::string bytes(const std::string &szPath) {
        std::ifstream in(szPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

unsigned bigEndian32(const std::string &sz, size_t n) {
    return (unsigned char)sz[n] << 24 | (unsigned char)sz[n + 1] << 16 |
           (unsigned char)sz[n + 2] << 8 | (unsigned char)sz[n + 3];
}

TEST_F(InstallTest, EveryProgramHasItsManualPageCompressedAsDebianShipsThem) {
    TempDir dir;
    for (const fs::directory_entry &program : fs::directory_iterator(usr("bin"))) {
        std::string szName = program.path().filename().string();
        SCOPED_TRACE(szName);
        std::string szPage = usr("share/man/man1/" + szName + ".1.gz");
        ASSERT_TRUE(fs::exists(szPage));
        RunResult r = runShell(dir, "man --warnings -l '" + szPage + "' | head -5");
        EXPECT_NE(r.szOut.find("NAME"), std::string::npos) << r.szOut;
        EXPECT_EQ(r.szErr, "");
    }
    for (const fs::directory_entry &page : fs::directory_iterator(usr("share/man/man1"))) {
        std::string szName = page.path().filename().string();
        SCOPED_TRACE(szName);
        EXPECT_EQ(szName.substr(szName.size() - 5), ".1.gz");
        if (page.is_symlink())
            continue;
        // gzip's header: no file name kept, no time, and the flag of the highest level.
        std::string sz = bytes(page.path().string());
        ASSERT_GE(sz.size(), 10u);
        EXPECT_EQ(sz.substr(0, 3), "\x1f\x8b\x08");
        EXPECT_EQ(sz[3] & 0x08, 0) << "the name of the uncompressed file is kept";
        EXPECT_EQ(bigEndian32(sz, 4), 0u) << "a time is kept";
        EXPECT_EQ(sz[8], 2) << "not compressed at the highest level";
    }
}

TEST_F(InstallTest, TheIconsComeAtEverySizeASoftwareCentreShows) {
    for (int nSize : {32, 64, 128, 256}) {
        SCOPED_TRACE(nSize);
        std::string szDir = std::to_string(nSize) + "x" + std::to_string(nSize);
        std::string sz = bytes(usr("share/icons/hicolor/" + szDir + "/apps/tallyquill.png"));
        ASSERT_GE(sz.size(), 24u);
        EXPECT_EQ(sz.substr(1, 3), "PNG");
        EXPECT_EQ(bigEndian32(sz, 16), (unsigned)nSize); // the header's width and height
        EXPECT_EQ(bigEndian32(sz, 20), (unsigned)nSize);
    }
}

TEST_F(InstallTest, TheAppStreamMetadataIsValidAndOffersWhatTheDesktopEntryOpens) {
    TempDir dir;
    fs::path metainfo;
    ASSERT_TRUE(fs::is_directory(usr("share/metainfo")));
    for (const fs::directory_entry &entry : fs::directory_iterator(usr("share/metainfo")))
        metainfo = entry.path();
    ASSERT_FALSE(metainfo.empty());
    RunResult r = runShell(dir, "appstreamcli validate --no-net '" + metainfo.string() + "'");
    EXPECT_EQ(r.nStatus, 0) << r.szOut << r.szErr;
    std::string szXml = bytes(metainfo.string());
    std::string szEntry = bytes(usr("share/applications/tallyquill.desktop"));

    std::smatch m;
    ASSERT_TRUE(std::regex_search(szXml, m, std::regex("<launchable type=\"desktop-id\">(.*)<")));
    EXPECT_TRUE(fs::exists(usr("share/applications/" + m[1].str()))) << m[1];
    EXPECT_TRUE(std::regex_search(szXml, m, std::regex("<release version=\"([^\"]*)\"")));
    EXPECT_EQ(m[1], TQ_VERSION_TEXT);
    EXPECT_TRUE(std::regex_search(szXml, std::regex("<screenshot type=\"default\">")));

    std::set<std::string> offered, opened;
    const std::regex mediatype("<mediatype>([^<]*)</mediatype>");
    for (std::sregex_iterator it(szXml.begin(), szXml.end(), mediatype), end; it != end; ++it)
        offered.insert((*it)[1]);
    ASSERT_TRUE(std::regex_search(szEntry, m, std::regex("\nMimeType=([^\n]*)")));
    std::string szTypes = m[1];
    for (size_t n = 0, nEnd; (nEnd = szTypes.find(';', n)) != std::string::npos; n = nEnd + 1)
        opened.insert(szTypes.substr(n, nEnd - n));
    EXPECT_FALSE(opened.empty());
    EXPECT_EQ(offered, opened);
}

TEST_F(InstallTest, TheStagingFolderHoldsOnlyThePackagesFiles) {
    // Outside /usr nothing; the desktop database of the staging folder is not refreshed, as the
    // user's machine refreshes its own from the entry.
    std::set<std::string> top;
    for (const fs::directory_entry &entry : fs::directory_iterator(s_pDir->file("staging")))
        top.insert(entry.path().filename().string());
    EXPECT_EQ(top, std::set<std::string>{"usr"});
    std::set<std::string> applications;
    for (const fs::directory_entry &entry : fs::directory_iterator(usr("share/applications")))
        applications.insert(entry.path().filename().string());
    EXPECT_EQ(applications, std::set<std::string>{"tallyquill.desktop"});
    EXPECT_TRUE(fs::exists(usr("share/doc/tallyquill/copyright")));
}

TEST_F(InstallTest, EveryFileIsWhereDebianPutsItsKind) {
    // A completion is found by the name of the command it completes, and zsh on Debian reads
    // vendor-completions, not site-functions: the first group of those two rows must be a program.
    struct Place {
        const char *szWhat;
        const char *szPattern;
        bool bNamesProgram;
    };
    static const Place places[] = {
        {"program", "bin/[^/]+", false},
        {"manual page", "share/man/man1/[^/]+\\.1\\.gz", false},
        {"desktop entry", "share/applications/tallyquill\\.desktop", false},
        {"icon", "share/icons/hicolor/[0-9]+x[0-9]+/apps/tallyquill\\.png", false},
        {"AppStream metadata", "share/metainfo/[^/]+\\.metainfo\\.xml", false},
        {"MIME type", "share/mime/packages/tallyquill\\.xml", false},
        {"package document", "share/doc/tallyquill/(copyright|changelog\\.gz)", false},
        {"help page", "share/tallyquill/help/[^/]+\\.html", false},
        {"bash completion", "share/bash-completion/completions/([^/]+)", true},
        {"zsh completion", "share/zsh/vendor-completions/_([^/]+)", true},
    };
    size_t nFiles = 0;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(s_szUsr)) {
        if (entry.is_directory())
            continue;
        std::string szPath = fs::relative(entry.path(), s_szUsr).string();
        SCOPED_TRACE(szPath);
        ++nFiles;
        const Place *pPlace = nullptr;
        std::smatch m;
        for (const Place &place : places)
            if (std::regex_match(szPath, m, std::regex(place.szPattern))) {
                pPlace = &place;
                break;
            }
        if (!pPlace) {
            ADD_FAILURE() << "installed where Debian puts nothing of this package's";
            continue;
        }
        if (pPlace->bNamesProgram) {
            EXPECT_TRUE(fs::exists(usr("bin/" + m[1].str())))
                << "a " << pPlace->szWhat << " for no program";
        }
    }
    EXPECT_GT(nFiles, 0u);
}

} // namespace

#endif

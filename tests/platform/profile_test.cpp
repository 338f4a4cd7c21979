/*
 * Checks the INI-file calls and the lookup of the Windows directory against real files on disk.
 * The fixture gives a test a new directory under /tmp and points TALLYQUILL_HOME at a home folder
 * inside it that does not exist until a test or a write makes it. Tests plant raw bytes with put,
 * go through the profile calls, then compare the value read back or the whole file from get. Later
 * tests bring in links, FIFOs, a full disk, parallel writers and killed processes. Environment,
 * working directory, signal handlers and resource limits belong to the whole process, so a change
 * left in place reaches the tests after it.
 */
#include "platform/testing.h"
#include "platform/win.h"
#include "support/odd_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A name without a directory, so the profile calls look for it in the Windows directory; path()
// joins the same name to m_szHome, and put and get depend on the two agreeing.
const char *const INI = "TLYQUILL.INI";

// Every test gets its own Windows directory; the variables are set before each call on
// purpose, since the functions must not remember an earlier directory.
class ProfileTest : public ::testing::Test {
  protected:
    // Files a test needs outside the home folder go directly under this root, so that TearDown
    // removes them as well.
    std::string m_szRoot;
    // SetUp names this folder but does not create it: the tests of a missing file and of the first
    // write need it absent.
    std::string m_szHome;

    void SetUp() override {
        TestReset();
        // mkdtemp writes the name it chose over the X characters, so the template must be a
        // writable array and not a pointer to a literal.
        char szTemplate[] = "/tmp/tq_profile_XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        m_szRoot = szTemplate;
        m_szHome = m_szRoot + "/home";
        setenv("TALLYQUILL_HOME", m_szHome.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("TALLYQUILL_HOME");
        std::string szCommand = "rm -rf '" + m_szRoot + "'";
        ASSERT_EQ(std::system(szCommand.c_str()), 0);
    }

    std::string path(const char *szName = INI) { return m_szHome + "/" + szName; }
    // Truncates and rewrites the file in place, so an existing file keeps its inode. A failing
    // mkdir is ignored because the folder is often there already, and the stream closes at the end
    // of its statement, so the bytes are written out before put returns.
    void put(const std::string &szContent, const char *szName = INI) {
        mkdir(m_szHome.c_str(), 0700);
        std::ofstream(path(szName), std::ios::binary) << szContent;
    }
    // A missing file gives an empty string, just as an empty file does. Binary mode keeps carriage
    // returns visible to the comparisons.
    std::string get(const char *szName = INI) {
        std::ifstream in(path(szName), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The default "?" tells a missing key from an empty value, which reads as "". A name with a
    // directory in it can be passed too.
    std::string readString(const char *szSection, const char *szKey, const char *szDefault = "?",
                           const char *szName = INI) {
        // Holds 199 characters and the final null, so a longer value would come back cut.
        char szOut[200];
        GetPrivateProfileString(szSection, szKey, szDefault, szOut, sizeof szOut, szName);
        return szOut;
    }
    // The files a user sees in the folder: the hidden ones (the writes' lock) left out.
    int fileCount() {
        // Leaving out names that start with a dot also drops the "." and ".." entries readdir
        // reports.
        return countEntries([](const char *sz) { return sz[0] != '.'; });
    }
    // The temporaries writes leave, which must be none.
    int tempCount() {
        return countEntries([](const char *sz) { return std::strncmp(sz, ".tq-", 4) == 0; });
    }
    // The pick's bool is added as 0 or 1. A folder that does not exist counts as empty, so a count
    // of 0 does not prove that the folder is there.
    template <class Pick> int countEntries(Pick pick) {
        int n = 0;
        DIR *pDir = opendir(m_szHome.c_str());
        if (!pDir)
            return 0;
        while (dirent *p = readdir(pDir))
            n += pick(p->d_name);
        closedir(pDir);
        return n;
    }
};

TEST_F(ProfileTest, WindowsDirectoryFollowsTheEnvironmentOnEveryCall) {
    const char *szOldHome = std::getenv("HOME");
    // Copied because a later setenv of HOME may invalidate the pointer getenv gave.
    std::string szSavedHome = szOldHome ? szOldHome : "";
    setenv("TALLYQUILL_HOME", "/a/b//", 1);
    // Trailing slashes are dropped, however many there are.
    EXPECT_STREQ(PlatformWindowsDirectory(), "/a/b");
    // An empty variable counts as unset, so the lookup moves on to XDG_CONFIG_HOME and adds the
    // program's own folder name.
    setenv("TALLYQUILL_HOME", "", 1);
    setenv("XDG_CONFIG_HOME", "/x/conf", 1);
    EXPECT_STREQ(PlatformWindowsDirectory(), "/x/conf/tallyquill");
    // A relative XDG_CONFIG_HOME is passed over, and the answer comes from HOME with .config below
    // it.
    setenv("XDG_CONFIG_HOME", "relative/conf", 1);
    setenv("HOME", "/home/u", 1);
    EXPECT_STREQ(PlatformWindowsDirectory(), "/home/u/.config/tallyquill");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("TALLYQUILL_HOME");
    EXPECT_STREQ(PlatformWindowsDirectory(), "/home/u/.config/tallyquill");
    setenv("HOME", szSavedHome.c_str(), 1);
}

TEST_F(ProfileTest, MissingFileGivesDefaults) {
    EXPECT_EQ(GetPrivateProfileInt("Colors", "colorscheme", 220, INI), 220u);
    // The result is unsigned; casting it back shows that a negative default comes through
    // unchanged.
    EXPECT_EQ((int)GetPrivateProfileInt("Colors", "colorscheme", -7, INI), -7);
    EXPECT_EQ(readString("Margins", "margintb", "0.80"), "0.80");
    // A null default reads as an empty string.
    EXPECT_EQ(readString("Margins", "margintb", nullptr), "");
    // Reading must not create the INI file as a side effect.
    EXPECT_EQ(fileCount(), 0);
}

TEST_F(ProfileTest, FirstWriteCreatesDirectoryFileAndSection) {
    EXPECT_EQ(WritePrivateProfileString("Colors", "colorscheme", "223", INI), TRUE);
    EXPECT_EQ(get(), "[Colors]\ncolorscheme=223\n");
    // Section and key are matched without regard to case, although the file keeps the spelling it
    // was written with.
    EXPECT_EQ(GetPrivateProfileInt("colors", "COLORSCHEME", 220, INI), 223u);
}

TEST_F(ProfileTest, WriteKeepsEveryOtherLineAsItWas) {
    put("; options of a colleague\n"
        "\n"
        "[VertSpace]\n"
        "  Spacing = 111   \n"
        "Unknown=keep me\n"
        "\n"
        "\n"
        "[Other]\n"
        "a=1\n");
    // The old line's place, the caller's spelling.
    EXPECT_TRUE(WritePrivateProfileString("Vertspace", "spacing", "113", INI));
    // A new key goes after the section's last line, before its trailing blank lines.
    EXPECT_TRUE(WritePrivateProfileString("VERTSPACE", "New", "x", INI));
    // A new section goes at the end.
    EXPECT_TRUE(WritePrivateProfileString("Tabs", "tabsflag", "4", INI));
    // The old "  Spacing = 111   " is replaced as a whole line, blanks included, while the header
    // keeps its own spelling. New lands after Unknown and ahead of the two blank lines, and the
    // added section gets one blank line before it.
    EXPECT_EQ(get(), "; options of a colleague\n"
                     "\n"
                     "[VertSpace]\n"
                     "spacing=113\n"
                     "Unknown=keep me\n"
                     "New=x\n"
                     "\n"
                     "\n"
                     "[Other]\n"
                     "a=1\n"
                     "\n"
                     "[Tabs]\n"
                     "tabsflag=4\n");
}

TEST_F(ProfileTest, CrLfFileKeepsItsLineEnds) {
    // The last line has no line end, so adding w to [B] must first finish y=2, or the two would
    // run together as one line.
    put("[A]\r\nx=1\r\n\r\n[B]\r\ny=2");
    EXPECT_TRUE(WritePrivateProfileString("A", "z", "3", INI));
    EXPECT_TRUE(WritePrivateProfileString("B", "w", "4", INI));
    EXPECT_TRUE(WritePrivateProfileString("C", "v", "5", INI));
    // New lines, and the blank line before [C], take the file's own CR LF ends instead of a bare
    // LF.
    EXPECT_EQ(get(), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\nw=4\r\n\r\n[C]\r\nv=5\r\n");
    // The value is "2" with no carriage return left on it.
    EXPECT_EQ(readString("b", "Y"), "2");
}

TEST_F(ProfileTest, FileWithoutFinalLineEndStaysUntouchedWhereNotWritten) {
    // The missing end after y=2 has to survive a change made in another section.
    put("[A]\nx=1\n[B]\ny=2");
    EXPECT_TRUE(WritePrivateProfileString("A", "x", "9", INI));
    EXPECT_EQ(get(), "[A]\nx=9\n[B]\ny=2");
}

TEST_F(ProfileTest, ValuesAreTrimmedAndUnquoted) {
    // Blanks around a value go first, then one pair of enclosing quotes, so blanks inside the
    // quotes stay: "  q " keeps its four. A lone quote is not a pair and remains. A number is the
    // run of leading digits, so 12abc gives 12, while -5 gives 0.
    struct Case {
        const char *szLine;
        const char *szText;
        unsigned uInt;
    } cases[] = {
        {"k=  v w \t", "v w", 0},
        {"k=\"  q \"", "  q ", 0},
        {"k=\"", "\"", 0},
        {"k=\"a", "\"a", 0},
        {"k=12abc", "12abc", 12},
        {"k=-5", "-5", 0},
        {"k=", "", 0},
        {"k = 007", "007", 7},
        {"k=\"42\"", "42", 42},
        {"k=65536", "65536", 65536u},
        {"k=a=b", "a=b", 0},
    };
    for (const Case &c : cases) {
        put(std::string("[S]\n") + c.szLine + "\n");
        EXPECT_EQ(readString("S", "k"), c.szText) << c.szLine;
        // The default 99 is expected in no case: once the key exists, text without leading digits
        // counts as 0, and so does an empty value.
        EXPECT_EQ(GetPrivateProfileInt("S", "k", 99, INI), c.uInt) << c.szLine;
    }
}

TEST_F(ProfileTest, TextReadCopiesAtMostSizeLessOne) {
    put("[S]\nk=abcdef\n");
    char szOut[8] = "zzzzzzz";
    // The size includes the final null and the result does not: size 4 copies "abc" and returns 3.
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", szOut, 4, INI), 3);
    EXPECT_STREQ(szOut, "abc");
    // Size 1 has room for the null alone, so the buffer becomes an empty string.
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", szOut, 1, INI), 0);
    EXPECT_STREQ(szOut, "");
    // A default is cut by the same rule as a value: size 5 leaves "defa".
    EXPECT_EQ(GetPrivateProfileString("S", "none", "defaults", szOut, 5, INI), 4);
    EXPECT_STREQ(szOut, "defa");
    // With size 0 there is no room even for the null, and the result is 0.
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", szOut, 0, INI), 0);
}

TEST_F(ProfileTest, HandEditedJunkIsKeptAndFirstDuplicateWins) {
    // Holds a key before any section, a line without an equals sign, an unclosed header, a
    // nameless value, a commented key, a repeated key and a repeated section. A write must carry
    // all of them along.
    const std::string szFile = "orphan=1\n"
                               "garbage line without equals\n"
                               "[broken\n"
                               "=nameless\n"
                               "[S]\n"
                               ";k=commented\n"
                               "k=first\n"
                               "k=second\n"
                               "[s]\n"
                               "k=third\n"
                               "only=in duplicate\n";
    put(szFile);
    EXPECT_EQ(readString("S", "k"), "first");
    // The search goes on into a later section of the same name when the first one lacks the key.
    EXPECT_EQ(readString("S", "only"), "in duplicate");
    // A key above the first header belongs to no section, so asking for it in S gives the default.
    EXPECT_EQ(readString("S", "orphan"), "?");
    EXPECT_EQ(readString("S", ";k"), "?");
    EXPECT_TRUE(WritePrivateProfileString("S", "K", "new", INI));
    std::string szExpected = szFile;
    // The one line that may differ is the first k, the same line the read picked; k=second and
    // k=third stay behind it. The new line takes the caller's capital K.
    szExpected.replace(szExpected.find("k=first"), 7, "K=new");
    EXPECT_EQ(get(), szExpected);
    EXPECT_EQ(readString("s", "k"), "new");
}

TEST_F(ProfileTest, NullValueRemovesKeyAndNullKeyRemovesSection) {
    put("[A]\nx=1\ny=2\n[B]\nz=3\n[a]\nx=4\n");
    // Takes x=1 out of [A] and x=4 out of [a]. Were the first alone removed, the later duplicate
    // would turn into the value that is read.
    EXPECT_TRUE(WritePrivateProfileString("a", "X", nullptr, INI));
    EXPECT_EQ(get(), "[A]\ny=2\n[B]\nz=3\n[a]\n");
    EXPECT_EQ(readString("A", "x"), "?");
    // Both sections spelled A or a go, headers included; [B] between them stays.
    EXPECT_TRUE(WritePrivateProfileString("A", nullptr, nullptr, INI));
    EXPECT_EQ(get(), "[B]\nz=3\n");
    // Removing what is not there changes nothing.
    EXPECT_TRUE(WritePrivateProfileString("Q", nullptr, nullptr, INI));
    EXPECT_TRUE(WritePrivateProfileString("B", "q", nullptr, INI));
    EXPECT_EQ(get(), "[B]\nz=3\n");
}

TEST_F(ProfileTest, TextThatWouldBreakTheFileIsRefused) {
    put("[A]\nx=1\n");
    // Written as it is, this value would end its line early and open a section [B].
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "1\n[B]", INI));
    // The line x=y=1 would read back as key x with the value y=1, since the first equals sign ends
    // the key.
    EXPECT_FALSE(WritePrivateProfileString("A", "x=y", "1", INI));
    // The bracket inside the name would close the header too soon.
    EXPECT_FALSE(WritePrivateProfileString("A]", "x", "1", INI));
    // A key of blanks trims to nothing and would leave a nameless line.
    EXPECT_FALSE(WritePrivateProfileString("A", " ", "1", INI));
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "x", "1", INI));
    EXPECT_EQ(get(), "[A]\nx=1\n");
}

TEST_F(ProfileTest, FailedWriteLeavesTheOldFile) {
    put("[A]\nx=1\n");
    // Any file-size limit makes the temporary's write fail, even for root.
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Lowers the soft limit to 4 bytes, below the 8 the file needs. The hard limit stays as it
    // was, so the old soft limit can be set again.
    small.rlim_cur = 4;
    // SIGXFSZ kills the process by default; while it is ignored, a write beyond the limit returns
    // an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    BOOL bResult = WritePrivateProfileString("A", "x", "2", INI);
    // The limit is lifted before the checks, whose output may itself go to a file, and before the
    // signal gets its old handling back.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(bResult, FALSE);
    EXPECT_EQ(get(), "[A]\nx=1\n");
    EXPECT_EQ(fileCount(), 1);
    EXPECT_EQ(tempCount(), 0);
}

TEST_F(ProfileTest, UncreatableDirectoryOrUnreadableFileFails) {
    // A plain file stands where a parent directory is needed, so the folder "sub" cannot be made
    // below it.
    std::ofstream(m_szRoot + "/plain") << "x";
    setenv("TALLYQUILL_HOME", (m_szRoot + "/plain/sub").c_str(), 1);
    EXPECT_EQ(WritePrivateProfileString("A", "x", "1", INI), FALSE);
    EXPECT_EQ(readString("A", "x"), "?");
    // A directory in the file's place cannot be read, so it must not be replaced.
    setenv("TALLYQUILL_HOME", m_szHome.c_str(), 1);
    mkdir(m_szHome.c_str(), 0700);
    mkdir(path().c_str(), 0700);
    EXPECT_EQ(WritePrivateProfileString("A", "x", "1", INI), FALSE);
    struct stat st;
    ASSERT_EQ(stat(path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(ProfileTest, WinIniAndNamesWithADirectory) {
    put("[windows]\ndevice=PDF,cups,\n", "WIN.INI");
    char szOut[64];
    // This call takes no file name and reads WIN.INI in the Windows directory. The result 9 is the
    // length of "PDF,cups,", whose final comma belongs to the value.
    EXPECT_EQ(GetProfileString("Windows", "Device", "", szOut, sizeof szOut), 9);
    EXPECT_STREQ(szOut, "PDF,cups,");
    EXPECT_EQ(GetProfileInt("windows", "missing", 5), 5u);
    // A name that carries a directory is used as it stands, so nothing new appears in the Windows
    // directory.
    std::string szElsewhere = m_szRoot + "/other.ini";
    EXPECT_TRUE(WritePrivateProfileString("S", "k", "v", szElsewhere.c_str()));
    EXPECT_EQ(readString("S", "k", "?", szElsewhere.c_str()), "v");
    EXPECT_EQ(fileCount(), 1); // only WIN.INI in the Windows directory
}

// Odd files in the INI file's place: none is waited on or read without end, a failed write
// leaves what was there, and a link is read and written through.
TEST_F(ProfileTest, OddFilesInTheFilesPlace) {
    struct OddCase {
        const char *szName;
        std::function<bool(const std::string &szPath)> make;
        bool bWrites; // whether a write is tried: never over a device
    };
    int fdHolder = -1; // keeps the data in the FIFO while the case runs
    const std::vector<OddCase> cases = {
        {"fifo", odd::makeFifo, true},
        {"fifo holding data",
         [&](const std::string &sz) {
             // Opening the FIFO for reading and writing does not wait for another process on
             // Linux, and the open descriptor keeps the 8 bytes in it. They spell x=1 in [A], so a
             // read that took them would answer "1" and not "?".
             return odd::makeFifo(sz) && (fdHolder = open(sz.c_str(), O_RDWR)) >= 0 &&
                    write(fdHolder, "[A]\nx=1\n", 8) == 8;
         },
         true},
        {"link to a device", [](const std::string &sz) { return odd::makeLink("/dev/zero", sz); },
         false},
        {"link to a fifo",
         [this](const std::string &sz) {
             // The FIFO is made under the root, outside the home folder, so that just the link
             // stands in the INI file's place.
             return odd::makeFifo(m_szRoot + "/pipe") && odd::makeLink(m_szRoot + "/pipe", sz);
         },
         true},
    };
    for (const OddCase &c : cases) {
        SCOPED_TRACE(c.szName);
        // Clears what the case before left. rm removes a link itself and not what it points to, so
        // /dev/zero is not touched.
        std::string szCommand = "rm -rf '" + m_szHome + "' '" + m_szRoot + "/pipe'";
        ASSERT_EQ(std::system(szCommand.c_str()), 0);
        mkdir(m_szHome.c_str(), 0700);
        ASSERT_TRUE(c.make(path()));
        EXPECT_EQ(GetPrivateProfileInt("Tabs", "tabsflag", 8, INI), 8u);
        EXPECT_EQ(readString("A", "x"), "?");
        if (c.bWrites) {
            EXPECT_EQ(WritePrivateProfileString("A", "x", "1", INI), FALSE);
        }
        struct stat st;
        // lstat looks at the entry itself; stat would follow a link and report on its target.
        ASSERT_EQ(lstat(path().c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode)) << "it was not replaced by a plain file";
        if (fdHolder >= 0)
            close(fdHolder);
        // Back to -1, so that a later case without a holder does not close a descriptor number
        // that may have been given out again.
        fdHolder = -1;
    }
}

// Dotfiles kept in a repository are links: reads and writes go to the file the link names,
// and the link stays.
TEST_F(ProfileTest, ALinkIsReadAndWrittenThrough) {
    mkdir(m_szHome.c_str(), 0700);
    std::string szReal = m_szRoot + "/dotfiles/TLYQUILL.INI";
    mkdir((m_szRoot + "/dotfiles").c_str(), 0700);
    std::ofstream(szReal) << "; mine\n[Tabs]\ntabsflag=4\n";
    // The target is relative to the folder that holds the link, here the home folder, and not to
    // the working directory.
    ASSERT_TRUE(odd::makeLink("../dotfiles/TLYQUILL.INI", path()));
    EXPECT_EQ(GetPrivateProfileInt("Tabs", "tabsflag", 8, INI), 4u);
    EXPECT_EQ(WritePrivateProfileString("Tabs", "tabsflag", "3", INI), TRUE);
    struct stat st;
    ASSERT_EQ(lstat(path().c_str(), &st), 0);
    // A write that renamed its temporary over the link would leave a regular file here and
    // dotfiles unchanged.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    std::ifstream in(szReal, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "; mine\n[Tabs]\ntabsflag=3\n");
    EXPECT_EQ(GetPrivateProfileInt("Tabs", "tabsflag", 8, INI), 3u);
}

// On a full disk a write fails and the file stays byte for byte.
TEST_F(ProfileTest, AFullDiskLeavesTheFileAsItWas) {
    mkdir(m_szHome.c_str(), 0700);
    odd::FullDisk disk(m_szHome);
    const std::string szOld = "[A]\r\nx=1\r\n; kept\r\n";
    // The old contents must be written before fill, while there is still room for them.
    put(szOld);
    disk.fill();
    // Replacing 1 by 2 keeps the file's length, so this write fails although the contents do not
    // grow; the next one would make them longer.
    EXPECT_EQ(WritePrivateProfileString("A", "x", "2", INI), FALSE);
    EXPECT_EQ(WritePrivateProfileString("B", "y", "long enough to need room", INI), FALSE);
    EXPECT_EQ(get(), szOld);
    EXPECT_EQ(readString("A", "x"), "1");
}

// A file is parsed once per change; whatever way it changes, the next read sees it, even a
// change that keeps its size within one tick of the file system's clock.
TEST_F(ProfileTest, EveryChangeIsSeenByTheNextRead) {
    // Moves access and modification time an hour back. The change time cannot be set this way: the
    // kernel moves it to the present.
    auto ageFile = [this] {
        timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        return utimensat(AT_FDCWD, path().c_str(), times, 0) == 0;
    };
    struct ChangeCase {
        const char *szName;
        std::function<void()> change;
        std::string szExpected;
    };
    // The contents differ in one digit and stay at 8 bytes, so size alone gives no change away.
    // With the old times put back, the modification time gives no sure sign either and the change
    // time has to tell. The rename puts a different inode in place.
    const std::vector<ChangeCase> cases = {
        {"rewritten in place, same size", [this] { put("[A]\nx=2\n"); }, "2"},
        {"rewritten in place with its old times put back",
         [&] {
             put("[A]\nx=3\n");
             ageFile();
         },
         "3"},
        {"replaced by a rename",
         [this] {
             std::ofstream(path() + ".new") << "[A]\nx=4\n";
             rename((path() + ".new").c_str(), path().c_str());
         },
         "4"},
        {"written by the program", [] { WritePrivateProfileString("A", "x", "5", INI); }, "5"},
        {"removed", [this] { unlink(path().c_str()); }, "?"},
    };
    for (const ChangeCase &c : cases) {
        SCOPED_TRACE(c.szName);
        put("[A]\nx=1\n");
        ASSERT_TRUE(ageFile()) << "an old file, which the index trusts";
        EXPECT_EQ(readString("A", "x"), "1");
        // A second read before the change, in the other case, so that the file has been parsed and
        // found unchanged by the time it is altered.
        EXPECT_EQ(readString("a", "X"), "1");
        c.change();
        EXPECT_EQ(readString("A", "x"), c.szExpected);
    }
}

} // namespace

namespace {

// What a user types may start or end with blanks or stand in quotes of its own: each reads back
// exactly as it was written.
TEST_F(ProfileTest, EveryValueReadsBackAsItWasWritten) {
    // Reading trims outer blanks and strips one pair of quotes, so values like " leading" or
    // "\"quoted\"" need a pair added when written, or they would come back shorter. The empty
    // string must read as "" and not as the default.
    const char *const aszValues[] = {
        "plain", " leading", "trailing ", "  both  ",     "\"quoted\"", "\"half", "half\"",
        "\"",    "\"\"",     "a \"b\" c", "\t tabbed \t", " \"both\" ", "",
    };
    for (const char *szValue : aszValues) {
        SCOPED_TRACE(std::string("[") + szValue + "]");
        ASSERT_EQ(WritePrivateProfileString("FileName32", "filename", szValue, INI), TRUE);
        EXPECT_EQ(readString("FileName32", "filename"), szValue);
    }
    // A plain value is written as it is, so that files stay as people have always edited them.
    WritePrivateProfileString("FileName32", "filename", "/home/u/a.c", INI);
    // Comparing the whole file shows that no quotes were added, and that the repeated writes to
    // one key left a single line.
    EXPECT_EQ(get(), "[FileName32]\nfilename=/home/u/a.c\n");
}

// A relative home is the folder below the one the program started in, wherever it goes since.
TEST_F(ProfileTest, ARelativeHomeIsResolvedWhereTheProgramStarted) {
    // With a null buffer getcwd allocates the string, which is freed at the end of the test.
    char *szStart = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(m_szRoot.c_str()), 0);
    setenv("TALLYQUILL_HOME", "rel-home", 1);
    // This lookup runs while the working folder is the root, and its answer has to hold after the
    // later chdir.
    std::string szFirst = PlatformWindowsDirectory();
    EXPECT_EQ(szFirst, m_szRoot + "/rel-home");
    mkdir((m_szRoot + "/elsewhere").c_str(), 0700);
    ASSERT_EQ(chdir((m_szRoot + "/elsewhere").c_str()), 0);
    EXPECT_EQ(PlatformWindowsDirectory(), szFirst);
    EXPECT_EQ(WritePrivateProfileString("A", "x", "1", INI), TRUE);
    struct stat st;
    EXPECT_EQ(stat((m_szRoot + "/rel-home/" + INI).c_str(), &st), 0);
    EXPECT_NE(stat((m_szRoot + "/elsewhere/rel-home").c_str(), &st), 0);
    // Goes back before TearDown removes the root, or the process would be left in a deleted
    // folder.
    ASSERT_EQ(chdir(szStart), 0);
    std::free(szStart);
}

// Two programs writing keys at the same time: every key of both is there afterwards.
TEST_F(ProfileTest, TwoWritersAtOnceKeepEveryKey) {
    // A write replaces one line in the contents it has read, so two unguarded writers could each
    // put back a file without the other's newest key.
    put("[Start]\nx=1\n");
    const int N_KEYS = 150;
    pid_t aChildren[2];
    for (int k = 0; k < 2; k++) {
        aChildren[k] = fork();
        ASSERT_GE(aChildren[k], 0);
        if (aChildren[k] == 0) {
            bool bOk = true;
            for (int i = 0; i < N_KEYS; i++) {
                // The writer's number is part of the key, so the 300 keys are all different and a
                // lost one cannot be hidden by the other writer.
                std::string szKey = "w" + std::to_string(k) + "_" + std::to_string(i);
                // The call stands left of the && so that writing goes on after a failure while the
                // failure is remembered.
                bOk = WritePrivateProfileString("Keys", szKey.c_str(), "v", INI) && bOk;
            }
            // _exit leaves at once, without running the test program's exit handlers or flushing
            // output buffers copied from the parent.
            _exit(bOk ? 0 : 1);
        }
    }
    for (pid_t pid : aChildren) {
        int nStatus = -1;
        ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
    }
    int nMissing = 0;
    for (int k = 0; k < 2; k++)
        for (int i = 0; i < N_KEYS; i++) {
            std::string szKey = "w" + std::to_string(k) + "_" + std::to_string(i);
            nMissing += readString("Keys", szKey.c_str(), "") != "v";
        }
    EXPECT_EQ(nMissing, 0);
    EXPECT_EQ(readString("Start", "x"), "1");
}

// A write the process does not live to finish leaves no temporary behind, however it ends.
TEST_F(ProfileTest, AWriteCutShortLeavesNoTemporary) {
    // Four MiB against the child's limit of one MiB: the write is certain to be stopped partway.
    std::string szBig(4 << 20, 'x');
    put("[A]\nbig=" + szBig + "\n");
    // SIGKILL cannot be caught, so in that case no cleanup code in the child can remove the
    // temporary.
    for (int nSignal : {SIGKILL, SIGTERM, SIGINT}) {
        SCOPED_TRACE(nSignal);
        int aPipe[2];
        ASSERT_EQ(pipe(aPipe), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(aPipe[0]);
            signal(nSignal == SIGKILL ? SIGTERM : nSignal, SIG_DFL);
            // Stop in the middle of the write: the file-size limit sends SIGXFSZ, which is
            // caught here and turned into the signal under test.
            static int s_nSignal;
            // Static, because a lambda used as a signal handler can capture nothing.
            static int s_fdTell;
            s_nSignal = nSignal;
            s_fdTell = aPipe[1];
            struct sigaction sa = {};
            // Handlers may use just a few calls; write and raise are among those allowed.
            sa.sa_handler = [](int) {
                char c = 1;
                (void)!write(s_fdTell, &c, 1);
                raise(s_nSignal);
            };
            sigaction(SIGXFSZ, &sa, nullptr);
            rlimit small = {1 << 20, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &small);
            WritePrivateProfileString("A", "x", "1", INI);
            // Reached if the write returns after all; the normal exit then fails the WIFSIGNALED
            // check.
            _exit(3);
        }
        // With the parent's copy of the write end closed, read returns 0 if the child dies without
        // sending its byte, instead of waiting forever.
        close(aPipe[1]);
        char c = 0;
        EXPECT_EQ(read(aPipe[0], &c, 1), 1); // the child was in the middle of its write
        close(aPipe[0]);
        int nStatus = 0;
        ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(nStatus));
        EXPECT_EQ(tempCount(), 0);
        // The 9 bytes around the value are "[A]" and its line end, "big=", and the last line end:
        // 4 + 4 + 1.
        EXPECT_EQ(get().size(), szBig.size() + 9);
    }
}

} // namespace

namespace {

// In a sticky folder that others may write to (/tmp, a shared project folder), a link that
// another user planted is not written through: the kernel would not open through it either.
TEST_F(ProfileTest, ALinkAnotherUserPlantedInASharedFolderIsNotWrittenThrough) {
    if (geteuid() != 0)
        GTEST_SKIP() << "making a link of another user takes root";
    std::string szShared = m_szRoot + "/shared";
    ASSERT_EQ(mkdir(szShared.c_str(), 0777), 0);
    // mkdir's mode is narrowed by the umask, so chmod sets the open permissions and the sticky bit
    // exactly.
    ASSERT_EQ(chmod(szShared.c_str(), 01777), 0);
    std::string szVictim = m_szRoot + "/victim-bashrc";
    std::ofstream(szVictim) << "alias ls='ls -F'\n";
    // An id that owns neither the folder nor this process; lchown takes a number without a
    // matching account.
    const uid_t OTHER_UID = 4242;
    struct Case {
        const char *szName;
        uid_t uidLink;
        bool bWritten;
    };
    const Case cases[] = {
        {"another user's link", OTHER_UID, false},
        {"the writer's own link", geteuid(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szName);
        // Restores the target's text, so that a case is not judged by what an earlier one wrote.
        std::ofstream(szVictim, std::ios::trunc) << "alias ls='ls -F'\n";
        std::string szLink = szShared + "/proj.GRA";
        unlink(szLink.c_str());
        ASSERT_EQ(symlink(szVictim.c_str(), szLink.c_str()), 0);
        // lchown changes the owner of the link itself, whereas chown would follow it to the
        // target.
        ASSERT_EQ(lchown(szLink.c_str(), c.uidLink, c.uidLink), 0);
        errno = 0;
        BOOL bWritten = PlatformReplaceFile(szLink.c_str(), "masks", 5);
        EXPECT_EQ(bWritten, c.bWritten ? TRUE : FALSE);
        std::ifstream in(szVictim, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        EXPECT_EQ(ss.str(), c.bWritten ? "masks" : "alias ls='ls -F'\n");
        if (!c.bWritten) {
            EXPECT_EQ(errno, EACCES);
            struct stat st;
            ASSERT_EQ(lstat(szLink.c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is left as it was";
        }
    }
}

} // namespace

// The batch print commands as a user runs them, read back from the PDF they write.
#include "support/odd_files.h"
#include "support/pdf_reader.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>

namespace {

// Each test gets a fresh directory with a demo.c of 300 numbered lines, long enough for several
// pages, and runs the command-line program as a process of its own.
class CliPrintTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::string szFile;

    void SetUp() override {
        std::string szText;
        for (int i = 1; i <= 300; i++)
            szText += "int value" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
        szFile = dir.write("demo.c", szText);
    }

    // Exit status; standard error into szErr.
    int run(const std::string &szArgs, std::string *pszErr = nullptr) {
        // The program's home lies in the test's directory, so settings of the user who runs the
        // tests stay out of it. szArgs goes to the shell as it stands: callers quote their paths
        // themselves.
        std::string szCommand = "TALLYQUILL_HOME=" + pdf::shellQuoted(dir.file("home")) + " " +
                                pdf::shellQuoted(TQ_CLI) + " " + szArgs + " 2>" +
                                pdf::shellQuoted(dir.file("err.txt")) + " >/dev/null";
        // std::system gives a wait status, not an exit code. Where there was no normal exit the
        // result is -1, which matches none of the codes 0, 1 and 2 that the tests expect.
        int nWait = std::system(szCommand.c_str());
        if (pszErr)
            *pszErr = dir.read("err.txt");
        return WIFEXITED(nWait) ? WEXITSTATUS(nWait) : -1;
    }

    std::string out(const char *szName = "out.pdf") const { return dir.file(szName); }
};

// Takes off leading blanks only, which the page layout puts before the name and the number; a
// string of blanks alone gives an empty one.
std::string trimmed(const std::string &sz) {
    size_t n = sz.find_first_not_of(' ');
    return n == std::string::npos ? std::string() : sz.substr(n);
}

TEST_F(CliPrintTest, PrintsEveryPageWithTheFilesNameAboveAndTheNumberBelow) {
    std::string szErr;
    ASSERT_EQ(run("print " + pdf::shellQuoted(szFile) + " --to " + pdf::shellQuoted(out()), &szErr),
              0)
        << szErr;
    EXPECT_EQ(szErr, "");
    std::vector<std::string> pages = pdf::pageTexts(out());
    ASSERT_GE(pages.size(), 2u);
    for (size_t p = 0; p < pages.size(); p++) {
        std::vector<std::string> lines = pdf::lines(pages[p]);
        // Three lines are the least for a name, some text and a number, and the check keeps
        // front() and back() off an empty list.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(trimmed(lines.front()), "demo.c");
        EXPECT_EQ(trimmed(lines.back()), "-" + std::to_string(p + 1) + "-");
    }
    // The file's last line on the last page shows that the text was not cut short.
    EXPECT_NE(pages.back().find("int value300 = 300;"), std::string::npos);
}

TEST_F(CliPrintTest, PagesAreThoseOfTheWholeJob) {
    ASSERT_EQ(
        run("print " + pdf::shellQuoted(szFile) + " --to " + pdf::shellQuoted(out("all.pdf"))), 0);
    ASSERT_EQ(
        run("print " + pdf::shellQuoted(szFile) + " --pages 2-3 --to " + pdf::shellQuoted(out())),
        0);
    std::vector<std::string> all = pdf::pageTexts(out("all.pdf"));
    std::vector<std::string> range = pdf::pageTexts(out());
    ASSERT_GE(all.size(), 3u);
    ASSERT_EQ(range.size(), 2u);
    // The compared texts include the number at the foot, so the first page of the range must still
    // read -2- and not start again at -1-.
    EXPECT_EQ(range[0], all[1]);
    EXPECT_EQ(range[1], all[2]);

    // A range past the end: a document without pages, which the user is told of; neither a
    // missing nor an old file of that name passes for this file's pages.
    std::string szErr;
    EXPECT_EQ(run("print " + pdf::shellQuoted(szFile) + " --pages 90-99 --to " +
                      pdf::shellQuoted(out("none.pdf")),
                  &szErr),
              1);
    EXPECT_NE(szErr.find("no page was printed: pages 90-99 lie beyond the last page"),
              std::string::npos)
        << szErr;
    EXPECT_FALSE(std::filesystem::exists(out("none.pdf")));
    // The same range again, now with a file already in place: the job must fail without emptying
    // or replacing it.
    dir.write("old.pdf", "an old PDF");
    EXPECT_EQ(run("print " + pdf::shellQuoted(szFile) + " --pages 90-99 --to " +
                  pdf::shellQuoted(out("old.pdf"))),
              1);
    EXPECT_EQ(dir.read("old.pdf"), "an old PDF");
}

TEST_F(CliPrintTest, MaskedPrintLeavesNothingOfTheMaskedLinesToRead) {
    for (const char *szVersion : {"1", "2"}) {
        SCOPED_TRACE(szVersion);
        ASSERT_EQ(run("print " + pdf::shellQuoted(szFile) + " --masked --mask 2-3 --shading " +
                      szVersion + " --to " + pdf::shellQuoted(out())),
                  0);
        std::string szPage = pdf::pageTexts(out())[0];
        EXPECT_NE(szPage.find("int value1 = 1;"), std::string::npos);
        EXPECT_EQ(szPage.find("value2 "), std::string::npos);
        EXPECT_EQ(szPage.find("value3 "), std::string::npos);
        EXPECT_NE(szPage.find("int value4 = 4;"), std::string::npos);
    }
}

TEST_F(CliPrintTest, PaperAndResolution) {
    ASSERT_EQ(run("print " + pdf::shellQuoted(szFile) + " --paper a4 --dpi 600 --to " +
                  pdf::shellQuoted(out())),
              0);
    std::string szInfo = pdf::run("pdfinfo " + pdf::shellQuoted(out()));
    // A4 is 210 x 297 mm, which at 72 points to the inch gives about 595 x 842. The resolution of
    // 600 must not change the size of the page.
    EXPECT_NE(szInfo.find("595 x 842 pts (A4)"), std::string::npos) << szInfo;
}

TEST_F(CliPrintTest, PrintReport) {
    ASSERT_EQ(run("print-report " + pdf::shellQuoted(szFile) + " --mask 1-10 --to " +
                  pdf::shellQuoted(out())),
              0);
    EXPECT_EQ(pdf::pageCount(out()), 1);
    std::string szPage = pdf::pageTexts(out())[0];
    EXPECT_NE(szPage.find("demo.c"), std::string::npos);
    // 300 is the number of lines in demo.c.
    EXPECT_NE(szPage.find("300"), std::string::npos);
}

// A faulty command line ends with 2 and a message, apart from the 1 of a job that was started and
// failed. The cases cover a missing target, an option without its value, values out of range or
// unknown, a reversed page range and a comma in the target's name.
TEST_F(CliPrintTest, UsageErrors) {
    std::string szQuoted = pdf::shellQuoted(szFile);
    for (const std::string &szArgs :
         {"print " + szQuoted, "print-report " + szQuoted, "print " + szQuoted + " --to",
          "print " + szQuoted + " --to x.pdf --shading 3",
          "print " + szQuoted + " --to x.pdf --pages 3-2",
          "print " + szQuoted + " --to x.pdf --paper legal",
          "print " + szQuoted + " --to x.pdf --dpi 20", "print " + szQuoted + " --to 'a,b.pdf'"}) {
        SCOPED_TRACE(szArgs);
        std::string szErr;
        EXPECT_EQ(run(szArgs, &szErr), 2);
        EXPECT_NE(szErr, "");
    }
}

// The directories on the way to the target do not exist, and the job is expected to fail, not to
// make them.
TEST_F(CliPrintTest, AFileThatCannotBeWrittenFailsTheJob) {
    std::string szErr;
    EXPECT_EQ(run("print " + pdf::shellQuoted(szFile) + " --to " +
                      pdf::shellQuoted(dir.file("no/such/dir/out.pdf")),
                  &szErr),
              1);
    EXPECT_NE(szErr.find("Tallyquill: Could not print file"), std::string::npos) << szErr;
}

// Where the --to name leads somewhere odd, a PDF goes where the name says, or the job fails,
// says so, and leaves what was there.
TEST_F(CliPrintTest, OddTargets) {
    struct TargetCase {
        const char *szName;
        std::string szTo;           // in dir
        std::function<bool()> make; // what is there before the job
        int nStatus;
        std::string szWrittenAt; // in dir: where the PDF must be; empty for none
    };
    // 251 letters and ".pdf" make 255 bytes, the longest file name common Linux file systems take.
    // A temporary named by adding to the target's name would not fit; the shorter case has 240 + 4
    // = 244 bytes.
    const std::string sz255(251, 'p');
    // The set-up steps are functions, so each runs just before its own job. The link targets are
    // relative and resolve from the directory that holds the link. The fifo has no reader, so a
    // plain open for writing would wait for one; the job has to give up with status 1.
    const std::vector<TargetCase> cases = {
        {"link to a plain file", "link.pdf",
         [&] {
             return dir.write("kept/real.pdf", "old").size() &&
                    odd::makeLink("kept/real.pdf", out("link.pdf"));
         },
         0, "kept/real.pdf"},
        {"link to a fifo", "pipe-link.pdf",
         [&] { return odd::makeFifo(out("pipe")) && odd::makeLink("pipe", out("pipe-link.pdf")); },
         1, ""},
        {"name of 255 bytes", sz255 + ".pdf", [] { return true; }, 0, sz255 + ".pdf"},
        {"name of 244 bytes", sz255.substr(0, 240) + ".pdf", [] { return true; }, 0,
         sz255.substr(0, 240) + ".pdf"},
        {"name that is not UTF-8", "out-\xff\xfe.pdf", [] { return true; }, 0, "out-\xff\xfe.pdf"},
    };
    for (const TargetCase &c : cases) {
        SCOPED_TRACE(c.szName);
        ASSERT_TRUE(c.make());
        std::string szErr;
        EXPECT_EQ(run("print " + pdf::shellQuoted(szFile) + " --to " +
                          pdf::shellQuoted(out(c.szTo.c_str())),
                      &szErr),
                  c.nStatus)
            << szErr;
        // For the link this reads the file it points to, so the test fails if the PDF replaced the
        // link and left the old text there.
        if (!c.szWrittenAt.empty()) {
            std::vector<std::string> pages = pdf::pageTexts(out(c.szWrittenAt.c_str()));
            ASSERT_GE(pages.size(), 2u);
            EXPECT_NE(pages[0].find("int value1 = 1;"), std::string::npos);
        } else {
            EXPECT_NE(szErr.find("Tallyquill: Could not print file"), std::string::npos) << szErr;
        }
    }
    struct stat st;
    // lstat looks at the link itself, where stat would follow it and report the plain file behind
    // it.
    ASSERT_EQ(lstat(out("link.pdf").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    ASSERT_EQ(lstat(out("pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the fifo stays a fifo";
    // rfind with start 0 can match only at the beginning of the name, so this tests for the prefix
    // ".tq-".
    for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".tq-", 0), std::string::npos)
            << "a temporary was left: " << entry.path();
}

// On a full disk neither print command reports success, and the old PDF stays byte for byte.
TEST_F(CliPrintTest, AFullDiskFailsTheJobAndKeepsTheOldFile) {
    std::filesystem::create_directories(dir.file("full"));
    // The directory has to exist before the disk object is set on it, and the old files are
    // written before fill() uses up the room.
    odd::FullDisk disk(dir.file("full"));
    const std::string szOld = "%PDF-1.4 an old PDF";
    dir.write("full/file.pdf", szOld);
    dir.write("full/report.pdf", szOld);
    disk.fill();
    std::string szErr;
    EXPECT_EQ(run("print " + pdf::shellQuoted(szFile) + " --to " +
                      pdf::shellQuoted(dir.file("full/file.pdf")),
                  &szErr),
              1);
    EXPECT_NE(szErr.find("Tallyquill: Could not print file"), std::string::npos) << szErr;
    // The second command runs on the same full disk and must fail in its own words, "report" in
    // place of "file".
    EXPECT_EQ(run("print-report " + pdf::shellQuoted(szFile) + " --to " +
                      pdf::shellQuoted(dir.file("full/report.pdf")),
                  &szErr),
              1);
    EXPECT_NE(szErr.find("Tallyquill: Could not print report"), std::string::npos) << szErr;
    // Both old files are compared only after both jobs, so neither job may have harmed the other's
    // file.
    EXPECT_EQ(dir.read("full/file.pdf"), szOld);
    EXPECT_EQ(dir.read("full/report.pdf"), szOld);
}

} // namespace

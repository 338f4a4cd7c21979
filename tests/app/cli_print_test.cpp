// The batch print commands as a user runs them, read back from the PDF they write and, where the
// machine has the CUPS queues .ci/run adds, from the jobs' attributes.
#include "support/cups_jobs.h"
#include "support/odd_files.h"
#include "support/pdf_reader.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <utime.h>

namespace {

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

    // Exit status; standard error into szErr, standard output into szOut; szEnv goes before the
    // command ("PAPERCONF=... ").
    int run(const std::string &szArgs, std::string *pszErr = nullptr, std::string *pszOut = nullptr,
            const std::string &szEnv = "") {
        std::string szCommand = "TALLYQUILL_HOME=" + pdf::shellQuoted(dir.file("home")) + " " +
                                szEnv + " " + pdf::shellQuoted(TQ_CLI) + " " + szArgs + " 2>" +
                                pdf::shellQuoted(dir.file("err.txt")) + " >" +
                                pdf::shellQuoted(dir.file("out.txt"));
        int nWait = std::system(szCommand.c_str());
        if (pszErr)
            *pszErr = dir.read("err.txt");
        if (pszOut)
            *pszOut = dir.read("out.txt");
        return WIFEXITED(nWait) ? WEXITSTATUS(nWait) : -1;
    }

    // A run whose printing must not meet the machine's CUPS: a server that is not there.
    static std::string noCups() { return "CUPS_SERVER=/nonexistent/tq-cups.sock"; }

    std::string out(const char *szName = "out.pdf") const { return dir.file(szName); }
};

// Takes off leading blanks only, which the page layout puts before the name and the number; a
// string of blanks alone gives an empty one.
std::string trimmed(const std::string &sz) {
    size_t n = sz.find_first_not_of(' ');
    return n == std::string::npos ? std::string() : sz.substr(n);
}

// pdftotext lays text out by its place on the page, so a run of blanks comes back one longer or
// shorter: a line compared word by word.
std::string squeezed(const std::string &sz) {
    std::string out;
    for (char c : trimmed(sz))
        if (c != ' ' || (!out.empty() && out.back() != ' '))
            out += c;
    return out;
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

// Every size libpaper knows can be named, and without --paper the system's choice holds: what
// $PAPERCONF (or, without it, /etc/papersize) names, as paperconf(1) reads it.
TEST_F(CliPrintTest, PaperByLibpapersNameOrTheSystemsChoice) {
    struct PaperCase {
        const char *szName;
        std::string szOption; // --paper's value; empty: none
        std::string szConf;   // what $PAPERCONF's file says; empty: no $PAPERCONF
        const char *szSize;   // as pdfinfo reports it
    };
    const PaperCase cases[] = {
        {"legal named", "legal", "", "612 x 1008 pts"},
        {"a3 named", "A3", "", "842 x 1191 pts (A3)"},
        {"a5 named", "a5", "", "420 x 595 pts (A5)"},
        {"executive named", "executive", "", "522 x 756 pts"},
        {"b5 named", "b5", "", "499 x 709 pts"},
        {"the system's a5", "", "a5\n", "420 x 595 pts (A5)"},
        {"the system's letter", "", "letter\n", "612 x 792 pts (letter)"},
        {"named over the system's", "a4", "letter\n", "595 x 842 pts (A4)"},
        {"a system's paper libpaper does not know", "", "grandfolio\n", "612 x 792 pts"},
    };
    for (const PaperCase &c : cases) {
        SCOPED_TRACE(c.szName);
        std::string szEnv = "env -u PAPERSIZE";
        if (!c.szConf.empty())
            szEnv += " PAPERCONF=" + pdf::shellQuoted(dir.write("papersize", c.szConf));
        std::string szPaper = c.szOption.empty() ? "" : " --paper " + c.szOption;
        std::string szErr;
        ASSERT_EQ(
            run("print " + pdf::shellQuoted(szFile) + szPaper + " --to " + pdf::shellQuoted(out()),
                &szErr, nullptr, szEnv),
            0)
            << szErr;
        std::string szInfo = pdf::run("pdfinfo " + pdf::shellQuoted(out()));
        EXPECT_NE(szInfo.find(c.szSize), std::string::npos) << szInfo;
    }
    std::string szErr;
    EXPECT_EQ(run("print " + pdf::shellQuoted(szFile) + " --paper tabloid-xl --to " +
                      pdf::shellQuoted(out("xl.pdf")),
                  &szErr),
              2);
    EXPECT_NE(szErr.find("--paper tabloid-xl: libpaper knows no such paper"), std::string::npos)
        << szErr;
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

TEST_F(CliPrintTest, UsageErrors) {
    std::string szQuoted = pdf::shellQuoted(szFile);
    std::string szTwo = szQuoted + " " + szQuoted;
    for (const std::string &szArgs :
         {"print " + szQuoted + " --to", "print " + szQuoted + " --to x.pdf --shading 3",
          "print " + szQuoted + " --to x.pdf --pages 3-2",
          "print " + szQuoted + " --to x.pdf --paper", "print " + szQuoted + " --to x.pdf --dpi 20",
          "print " + szQuoted + " --to x.pdf --printer q", "print " + szQuoted + " --printer",
          "print " + szQuoted + " --printer 'a b'", "print " + szQuoted + " --copies 0",
          "print " + szQuoted + " --copies 1000", "print " + szQuoted + " --sides both",
          "print " + szQuoted + " --to x.pdf --copies 2",
          "print " + szQuoted + " --to x.pdf --sides long",
          "print " + szQuoted + " --line-numbers yes", "print " + szTwo + " --pages 1-1",
          "print " + szTwo + " --mask 1-2", "print-report " + szTwo,
          "report " + szQuoted + " --two-up", "lines " + szQuoted + " --printer q"}) {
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

// --to takes any name a file can have, blanks and commas included, and "-" (or /dev/stdout) is
// standard output, where the PDF goes whole.
TEST_F(CliPrintTest, AnyFileNameAndStandardOutput) {
    // Relative names, in the folder the command starts in.
    std::string szInDir = "cd " + pdf::shellQuoted(dir.path()) + " &&";
    for (const char *szName : {"with blanks and, commas.pdf", " leading blank.pdf", "a,b.pdf",
                               "tab\there.pdf", "out-\xff\xfe, x.pdf"}) {
        SCOPED_TRACE(szName);
        std::string szErr;
        ASSERT_EQ(run("print " + pdf::shellQuoted(szFile) + " --to " + pdf::shellQuoted(szName),
                      &szErr, nullptr, szInDir),
                  0)
            << szErr;
        EXPECT_EQ(szErr, "");
        EXPECT_GE(pdf::pageCount(dir.file(szName)), 2);
    }
    for (const char *szTo : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(szTo);
        std::string szErr, szOut;
        ASSERT_EQ(run("print " + pdf::shellQuoted(szFile) + " --to " + szTo, &szErr, &szOut), 0)
            << szErr;
        EXPECT_EQ(szOut.rfind("%PDF-", 0), 0u);
        EXPECT_NE(szOut.find("%%EOF"), std::string::npos);
        EXPECT_GE(pdf::pageCount(dir.file("out.txt")), 2);
        EXPECT_FALSE(std::filesystem::exists(dir.file("-")));
        ASSERT_EQ(run("print-report " + pdf::shellQuoted(szFile) + " --to " + szTo, &szErr, &szOut),
                  0);
        EXPECT_EQ(pdf::pageCount(dir.file("out.txt")), 1);
    }
    // Through a pipe, where nothing can be renamed or sought.
    std::string szPiped = pdf::run("TALLYQUILL_HOME=" + pdf::shellQuoted(dir.file("home")) + " " +
                                   pdf::shellQuoted(TQ_CLI) + " print " + pdf::shellQuoted(szFile) +
                                   " --to - | head -c 5");
    EXPECT_EQ(szPiped, "%PDF-");
    // A long name goes whole to both commands: the report's once went to a file named by the
    // first 80 bytes of its printer's device entry.
    std::string szDeep = dir.file(std::string(100, 'd') + "/" + std::string(100, 'e') + ".pdf");
    std::filesystem::create_directories(std::filesystem::path(szDeep).parent_path());
    for (const char *szCommand : {"print ", "print-report "}) {
        SCOPED_TRACE(szCommand);
        std::filesystem::remove(szDeep);
        ASSERT_EQ(run(szCommand + pdf::shellQuoted(szFile) + " --to " + pdf::shellQuoted(szDeep)),
                  0);
        EXPECT_GE(pdf::pageCount(szDeep), 1);
    }
    // A file named "-" in the folder is reached as ./-.
    ASSERT_EQ(run("print " + pdf::shellQuoted(szFile) + " --to ./-", nullptr, nullptr, szInDir), 0);
    EXPECT_GE(pdf::pageCount(dir.file("-")), 2);
}

// Without --to or --printer the job goes to the default printer, as the desktop program's does:
// here, with no CUPS to ask, the PDF printer in the Tallyquill home, and the user is told where.
TEST_F(CliPrintTest, WithoutATargetTheDefaultPrinterPrints) {
    std::string szErr, szOut;
    std::filesystem::create_directories(dir.file("home"));
    ASSERT_EQ(run("print " + pdf::shellQuoted(szFile), &szErr, &szOut, noCups()), 0) << szErr;
    std::string szPdf = dir.file("home/tallyquill.pdf");
    EXPECT_EQ(szOut, "printed to " + szPdf + "\n");
    EXPECT_GE(pdf::pageCount(szPdf), 2);
    // The default printer named in WIN.INI.
    dir.write("home/WIN.INI", "[windows]\ndevice=Office PDF,PDF," + dir.file("office.pdf") + "\n");
    ASSERT_EQ(run("print-report " + pdf::shellQuoted(szFile), &szErr, &szOut, noCups()), 0);
    EXPECT_EQ(szOut, "printed to " + dir.file("office.pdf") + "\n");
    EXPECT_EQ(pdf::pageCount(dir.file("office.pdf")), 1);
    // A PDF file is one copy on one side: asking for more of the default PDF printer is refused.
    EXPECT_EQ(run("print " + pdf::shellQuoted(szFile) + " --copies 2", &szErr, &szOut, noCups()),
              2);
    EXPECT_NE(szErr.find("--copies and --sides need a printer queue"), std::string::npos) << szErr;
    // An empty device entry is no printer at all.
    dir.write("home/WIN.INI", "[windows]\ndevice=\n");
    EXPECT_EQ(run("print " + pdf::shellQuoted(szFile), &szErr, &szOut, noCups()), 2);
    EXPECT_NE(szErr.find("there is no default printer"), std::string::npos) << szErr;
}

// Several files in one job: each from a new page, under its own name, numbered from -1-.
TEST_F(CliPrintTest, SeveralFilesInOneJob) {
    std::string szSecond;
    for (int i = 1; i <= 70; i++)
        szSecond += "      X = " + std::to_string(i) + "\n";
    dir.write("sub/second.f", szSecond);
    dir.write("sub/third.c", "int only;\n");
    ASSERT_EQ(run("print " + pdf::shellQuoted(szFile) + " " +
                  pdf::shellQuoted(dir.file("sub/second.f")) + " " +
                  pdf::shellQuoted(dir.file("sub/third.c")) + " --to " +
                  pdf::shellQuoted(out("alone.pdf")) + " --pages 1-1"),
              2); // a page range is one file's
    ASSERT_EQ(
        run("print " + pdf::shellQuoted(szFile) + " --to " + pdf::shellQuoted(out("first.pdf"))),
        0);
    int nFirst = pdf::pageCount(out("first.pdf"));
    ASSERT_GE(nFirst, 2);
    // Relative names are found from where the command started, whatever folder a load enters.
    std::string szErr;
    ASSERT_EQ(run("print " + pdf::shellQuoted(szFile) + " sub/second.f sub/third.c --to " +
                      pdf::shellQuoted(out()),
                  &szErr, nullptr, "cd " + pdf::shellQuoted(dir.path()) + " &&"),
              0)
        << szErr;
    std::vector<std::string> pages = pdf::pageTexts(out());
    ASSERT_EQ(pages.size(), (size_t)nFirst + 2 + 1);
    struct Expect {
        size_t nPage;
        const char *szHeader;
        const char *szNumber;
        const char *szText;
    };
    const Expect expects[] = {{0, "demo.c", "-1-", "int value1 = 1;"},
                              {(size_t)nFirst - 1, "demo.c", "", "int value300 = 300;"},
                              {(size_t)nFirst, "second.f", "-1-", "X = 1"},
                              {(size_t)nFirst + 1, "second.f", "-2-", "X = 70"},
                              {(size_t)nFirst + 2, "third.c", "-1-", "int only;"}};
    for (const Expect &e : expects) {
        SCOPED_TRACE(e.nPage);
        std::vector<std::string> lines = pdf::lines(pages[e.nPage]);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(trimmed(lines.front()), e.szHeader);
        if (*e.szNumber) {
            EXPECT_EQ(trimmed(lines.back()), e.szNumber);
        }
        EXPECT_NE(pages[e.nPage].find(e.szText), std::string::npos);
    }
    // A file that cannot be read fails the whole job, which leaves nothing printed.
    dir.write("old.pdf", "an old PDF");
    EXPECT_EQ(run("print " + pdf::shellQuoted(szFile) + " " +
                      pdf::shellQuoted(dir.file("no-such.c")) + " --to " +
                      pdf::shellQuoted(out("old.pdf")),
                  &szErr),
              1);
    EXPECT_NE(szErr, "");
    EXPECT_EQ(dir.read("old.pdf"), "an old PDF");
}

// Two pages side by side on a landscape sheet of the same paper, each whole, as printed alone.
TEST_F(CliPrintTest, TwoUpPutsTwoPagesOnALandscapeSheet) {
    ASSERT_EQ(run("print " + pdf::shellQuoted(szFile) + " --paper a4 --to " +
                  pdf::shellQuoted(out("one-up.pdf"))),
              0);
    ASSERT_EQ(run("print " + pdf::shellQuoted(szFile) + " --paper a4 --two-up --to " +
                  pdf::shellQuoted(out())),
              0);
    int nPages = pdf::pageCount(out("one-up.pdf"));
    ASSERT_GE(nPages, 3);
    EXPECT_EQ(pdf::pageCount(out()), (nPages + 1) / 2);
    std::string szInfo = pdf::run("pdfinfo " + pdf::shellQuoted(out()));
    EXPECT_NE(szInfo.find("842 x 595 pts"), std::string::npos) << szInfo;
    // The first sheet holds pages -1- and -2-, side by side: each half has its text.
    std::vector<std::string> lines = pdf::lines(pdf::pageTexts(out())[0]);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines.back().find("-1-"), std::string::npos);
    EXPECT_NE(lines.back().find("-2-"), std::string::npos);
    EXPECT_LT(lines.back().find("-1-"), lines.back().find("-2-"));
    EXPECT_NE(lines[1].find("int value1 = 1;"), std::string::npos);
    pdf::Picture sheet = pdf::render(out(), 1, 50);
    ASSERT_GT(sheet.nWidth, sheet.nHeight);
    int nHalf = sheet.nWidth / 2;
    EXPECT_GT(pdf::share(sheet, 0, 0, nHalf, sheet.nHeight, 0, 128), 0.002);
    EXPECT_GT(pdf::share(sheet, nHalf, 0, sheet.nWidth, sheet.nHeight, 0, 128), 0.002);
    // An odd last page leaves the right half of its sheet blank.
    pdf::Picture last = pdf::render(out(), pdf::pageCount(out()), 50);
    if (nPages % 2 == 1) {
        EXPECT_EQ(pdf::share(last, nHalf, 0, last.nWidth, last.nHeight, 0, 128), 0.0);
    }
}

// The first file fontconfig knows for the pattern ("Nimbus Mono PS:fontformat=CFF"); empty when
// none.
std::string fontFile(const std::string &szPattern) {
    std::string sz = pdf::run("fc-list -f '%{file}\\n' " + pdf::shellQuoted(szPattern) + " | sort");
    return sz.substr(0, sz.find('\n'));
}

// The faces a user may choose print as text a reader finds as it was printed, each in a font the
// PDF carries: a Type 1 face through its OpenType twin where the system has one, else as a Type 3
// font whose lines a reader finds where the twin's are (once one blank line fewer came before
// the page number).
TEST_F(CliPrintTest, EveryFacePrintsItsTextAsPrinted) {
    std::string szType1 = fontFile("Nimbus Mono PS:style=Regular:fontformat=Type 1");
    std::string szTwin = fontFile("Nimbus Mono PS:style=Regular:fontformat=CFF");
    if (szType1.empty() || szTwin.empty() || fontFile("DejaVu Sans Mono").empty())
        GTEST_SKIP() << "no Nimbus Mono PS in both kinds or no DejaVu Sans Mono (Debian's "
                        "ghostscript and fonts-dejavu-core bring them)";
    // A fontconfig of the run's own that knows only the one file.
    auto alone = [&](const std::string &szFont, const std::string &szName) {
        std::string szFolder = dir.file(szName);
        std::filesystem::create_directories(szFolder + "/fonts");
        std::filesystem::copy_file(szFont, szFolder + "/fonts/" +
                                               std::filesystem::path(szFont).filename().string());
        dir.write(szName + "/fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + szFolder +
                                              "/fonts</dir><cachedir>" + szFolder +
                                              "/cache</cachedir></fontconfig>\n");
        return "FONTCONFIG_FILE=" + pdf::shellQuoted(szFolder + "/fonts.conf");
    };
    struct Row {
        const char *szName;
        const char *szFace;
        std::string szEnv;  // the fonts the run sees; empty: the system's
        const char *szType; // as pdffonts names the embedded font
        bool bLikeTwin;     // laid out as the face beside its twin: the same file's metrics
    };
    const Row rows[] = {
        {"a Type 1 face beside its twin", "Nimbus Mono PS", "", "CID Type 0C", false},
        {"the Type 1 file alone", "Nimbus Mono PS", alone(szType1, "t1"), "Type 3", true},
        {"the OpenType file alone", "Nimbus Mono PS", alone(szTwin, "otf"), "CID Type 0C", false},
        {"a TrueType face", "DejaVu Sans Mono", "", "CID TrueType", false},
    };
    // Past ASCII, a Type 3 font's glyphs take the codes ASCII leaves free.
    const std::string szFirst = "/* gr\xC3\xB6\xC3\x9F"
                                "e, na\xC3\xAFve caf\xC3\xA9 */";
    std::string szText = szFirst + "\n";
    for (int i = 2; i <= 300; i++)
        szText += "int value" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    std::string szFaces = dir.write("faces.c", szText);
    std::string szTwinPage;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.szName);
        dir.write("home/TLYQUILL.INI",
                  std::string("[FontInfo]\nlogicalf.facename=") + r.szFace + "\n");
        std::string szErr;
        ASSERT_EQ(run("print " + pdf::shellQuoted(szFaces) + " --paper letter --pages 1-1 --to " +
                          pdf::shellQuoted(out()),
                      &szErr, nullptr, r.szEnv),
                  0)
            << szErr;
        std::string szFonts = pdf::run("pdffonts " + pdf::shellQuoted(out()));
        EXPECT_NE(szFonts.find(r.szType), std::string::npos) << szFonts;
        if (std::string(r.szType) != "Type 3") {
            EXPECT_EQ(szFonts.find("Type 3"), std::string::npos) << szFonts;
        }
        std::vector<std::string> pages = pdf::pageTexts(out());
        ASSERT_EQ(pages.size(), 1u);
        std::vector<std::string> lines = pdf::lines(pages[0]);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(trimmed(lines.front()), "faces.c");
        EXPECT_EQ(trimmed(lines.back()), "-1-");
        EXPECT_EQ(squeezed(lines[1]), "1. " + szFirst);
        for (size_t i = 2; i + 1 < lines.size(); i++)
            EXPECT_EQ(squeezed(lines[i]), std::to_string(i) + ". int value" + std::to_string(i) +
                                              " = " + std::to_string(i) + ";");
        if (szTwinPage.empty()) {
            szTwinPage = pages[0];
        } else if (r.bLikeTwin) {
            EXPECT_EQ(pages[0], szTwinPage); // the blank lines too
        }
    }
}

// The header with the file's modification time beside its name, in the local time; line numbers
// on or off whatever the settings say.
TEST_F(CliPrintTest, HeaderDateAndLineNumbers) {
    struct utimbuf times = {981173100, 981173100}; // 2001-02-03 04:05 UTC
    ASSERT_EQ(utime(szFile.c_str(), &times), 0);
    ASSERT_EQ(
        run("print " + pdf::shellQuoted(szFile) + " --header-date --to " + pdf::shellQuoted(out()),
            nullptr, nullptr, "TZ=UTC"),
        0);
    std::vector<std::string> pages = pdf::pageTexts(out());
    ASSERT_GE(pages.size(), 2u);
    for (const std::string &szPage : pages)
        EXPECT_EQ(squeezed(pdf::lines(szPage).front()), "demo.c 2001-02-03 04:05");
    ASSERT_EQ(
        run("print " + pdf::shellQuoted(szFile) + " --header-date --to " + pdf::shellQuoted(out()),
            nullptr, nullptr, "TZ=Asia/Tokyo"),
        0);
    EXPECT_EQ(squeezed(pdf::lines(pdf::pageTexts(out())[0]).front()), "demo.c 2001-02-03 13:05");

    dir.write("home/TLYQUILL.INI", "[LineNum]\nlinenumflag=121\n");
    struct NumberCase {
        const char *szOption;
        const char *szFirstLine; // the first printed line, leading blanks left out
    };
    const NumberCase cases[] = {{"", "int value1 = 1;"},
                                {" --line-numbers on", "1. int value1 = 1;"},
                                {" --line-numbers off", "int value1 = 1;"}};
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(c.szOption);
        ASSERT_EQ(run("print " + pdf::shellQuoted(szFile) + c.szOption + " --to " +
                      pdf::shellQuoted(out())),
                  0);
        EXPECT_EQ(squeezed(pdf::lines(pdf::pageTexts(out())[0])[1]), c.szFirstLine);
    }
    EXPECT_EQ(dir.read("home/TLYQUILL.INI"), "[LineNum]\nlinenumflag=121\n"); // never written
}

// Through the CUPS queues .ci/run adds, read back from the jobs' attributes: what the options
// asked, and nothing a queue does not offer. The user's lpoptions(1) for a queue go with its jobs
// as lp sends them; here they hold every job, which the test withdraws once it has read it.
TEST_F(CliPrintTest, QueuesGetCopiesSidesAndPaperAsAsked) {
    std::string szDuplex = cupsjobs::queue("TQ_CUPS_DUPLEX_QUEUE");
    std::string szPdf = cupsjobs::queue("TQ_CUPS_PDF_QUEUE");
    if (szDuplex.empty() || szPdf.empty())
        GTEST_SKIP() << "no CUPS queues (.ci/run sets TQ_CUPS_PDF_QUEUE and TQ_CUPS_DUPLEX_QUEUE)";
    struct QueueCase {
        std::string szQueue;
        std::string szOptions;
        std::map<std::string, std::string> attrs; // what the job must carry
    };
    dir.write("user/.cups/lpoptions", "Dest " + szDuplex + " job-hold-until=indefinite\nDest " +
                                          szPdf + " job-hold-until=indefinite\n");
    std::string szHeld = "HOME=" + pdf::shellQuoted(dir.file("user"));
    const std::vector<QueueCase> cases = {
        {szDuplex,
         "--copies 2 --sides long --paper a4",
         {{"copies", "2"},
          {"collate", "true"},
          {"sides", "two-sided-long-edge"},
          {"media", "iso_a4_210x297mm"}}},
        {szDuplex,
         "--sides short --paper legal --two-up",
         {{"sides", "two-sided-short-edge"}, {"media", "na_legal_8.5x14in"}, {"number-up", "2"}}},
        {szPdf,
         "--copies 3 --paper a5 --sides one",
         {{"copies", "3"}, {"sides", "one-sided"}, {"media", "iso_a5_148x210mm"}}},
    };
    for (const QueueCase &c : cases) {
        SCOPED_TRACE(c.szQueue + " " + c.szOptions);
        std::string szErr, szOut;
        ASSERT_EQ(
            run("print " + pdf::shellQuoted(szFile) + " --printer " + c.szQueue + " " + c.szOptions,
                &szErr, &szOut, szHeld),
            0)
            << szErr;
        int nJob = cupsjobs::jobOfMessage(szOut, c.szQueue);
        ASSERT_GT(nJob, 0) << szOut;
        EXPECT_EQ(szOut, c.szQueue + "-" + std::to_string(nJob) + " sent to " + c.szQueue + "\n");
        std::map<std::string, std::string> attrs = cupsjobs::attributes(nJob);
        cupsjobs::cancel(nJob);
        EXPECT_EQ(attrs["job-name"], "Tallyquill");
        EXPECT_EQ(attrs["job-hold-until"], "indefinite");
        for (const auto &want : c.attrs)
            EXPECT_EQ(attrs[want.first], want.second) << want.first;
    }
    // Without options the queue's own settings stand: the job asks for none of the others.
    std::string szErr, szOut;
    ASSERT_EQ(run("print-report " + pdf::shellQuoted(szFile) + " --printer " + szDuplex, &szErr,
                  &szOut, szHeld),
              0)
        << szErr;
    int nJob = cupsjobs::jobOfMessage(szOut, szDuplex);
    std::map<std::string, std::string> attrs = cupsjobs::attributes(nJob);
    cupsjobs::cancel(nJob);
    EXPECT_EQ(attrs["copies"], "1");
    EXPECT_EQ(attrs.count("sides"), 0u);
    EXPECT_EQ(attrs.count("media"), 0u);

    // What a queue cannot do fails the job and says why, in the system's words.
    struct FailCase {
        std::string szArgs;
        std::string szWhy;
    };
    const std::vector<FailCase> failures = {
        {"--printer " + szPdf + " --sides long", "queue " + szPdf + " prints on one side only"},
        {"--printer " + szDuplex + " --paper a6", "queue " + szDuplex + " has no a6 paper"},
        {"--printer tq-no-such-queue", "there is no CUPS queue named \"tq-no-such-queue\""},
    };
    for (const FailCase &f : failures) {
        SCOPED_TRACE(f.szArgs);
        EXPECT_EQ(run("print " + pdf::shellQuoted(szFile) + " " + f.szArgs, &szErr, &szOut, szHeld),
                  1);
        EXPECT_NE(szErr.find("Tallyquill: Could not print file"), std::string::npos) << szErr;
        EXPECT_NE(szErr.find(f.szWhy), std::string::npos) << szErr;
        EXPECT_EQ(szOut, "");
    }
}

// A queue that takes no jobs: the failure tells the queue's state as CUPS reports it.
TEST_F(CliPrintTest, AQueueThatTakesNoJobsSaysSo) {
    if (cupsjobs::queue("TQ_CUPS_PDF_QUEUE").empty())
        GTEST_SKIP() << "no CUPS queues (.ci/run sets TQ_CUPS_PDF_QUEUE)";
    std::string szQueue = "TallyquillRejecting" + std::to_string(getpid());
    std::string szAdd = "lpadmin -p " + szQueue +
                        " -E -v cups-pdf:/ -m raw >/dev/null 2>&1 && "
                        "cupsreject -r 'closed for the test' " +
                        szQueue;
    if (std::system(szAdd.c_str()) != 0)
        GTEST_SKIP() << "cannot add a queue here (lpadmin needs the CUPS administrator)";
    std::string szErr;
    int nStatus = run("print " + pdf::shellQuoted(szFile) + " --printer " + szQueue, &szErr);
    std::system(("lpadmin -x " + szQueue).c_str());
    EXPECT_EQ(nStatus, 1);
    EXPECT_NE(szErr.find("queue " + szQueue + " took no job: "), std::string::npos) << szErr;
    EXPECT_NE(szErr.find("accepts no jobs"), std::string::npos) << szErr;
}

} // namespace

namespace {

// --to naming a file to print, by any name: the command refuses before anything is written,
// and the source is as it was. The second file of a job counts as much as the first.
TEST_F(CliPrintTest, ListingNeverReplacesItsSource) {
    std::string szOther = dir.write("other.c", "int other;\n");
    std::filesystem::create_hard_link(szFile, dir.file("hard.c"));
    std::filesystem::create_symlink(szFile, dir.file("soft.c"));
    std::string szSource = dir.read("demo.c");
    struct Case {
        std::string szFiles, szTo;
    };
    const std::vector<Case> cases = {
        {pdf::shellQuoted(szFile), szFile},
        {pdf::shellQuoted(szFile), dir.file("hard.c")},
        {pdf::shellQuoted(szFile), dir.file("soft.c")},
        {pdf::shellQuoted(dir.file("soft.c")), szFile},
        {pdf::shellQuoted(szOther) + " " + pdf::shellQuoted(szFile), dir.file("hard.c")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szFiles + " --to " + c.szTo);
        std::string szErr;
        EXPECT_EQ(run("print " + c.szFiles + " --to " + pdf::shellQuoted(c.szTo), &szErr), 2);
        EXPECT_NE(szErr.find("would be replaced by its listing"), std::string::npos) << szErr;
        EXPECT_EQ(dir.read("demo.c"), szSource);
    }
    std::string szErr;
    EXPECT_EQ(run("print-report " + pdf::shellQuoted(szFile) + " --to " + pdf::shellQuoted(szFile),
                  &szErr),
              2);
    EXPECT_EQ(dir.read("demo.c"), szSource);
}

// A relative --to in a folder removed under the command has no place to go: it says so and
// writes nothing, where it once wrote into whatever folder "." named later.
TEST_F(CliPrintTest, ARelativeOutputInAFolderThatIsGoneIsRefused) {
    std::string szGone = dir.file("gone");
    std::filesystem::create_directory(szGone);
    std::string szCommand = "cd " + pdf::shellQuoted(szGone) + " && rmdir " +
                            pdf::shellQuoted(szGone) +
                            " && TALLYQUILL_HOME=" + pdf::shellQuoted(dir.file("home")) + " " +
                            pdf::shellQuoted(TQ_CLI) + " print " + pdf::shellQuoted(szFile) +
                            " --to out.pdf 2>" + pdf::shellQuoted(dir.file("err.txt"));
    int nWait = std::system(szCommand.c_str());
    ASSERT_TRUE(WIFEXITED(nWait));
    EXPECT_EQ(WEXITSTATUS(nWait), 2);
    EXPECT_NE(dir.read("err.txt").find("the folder the command started in no longer exists"),
              std::string::npos)
        << dir.read("err.txt");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.pdf")));
}

} // namespace

namespace {

// Hand-edited fonts: at 512 points a page holds one line of a few characters, all of them taken
// by the line number; at 800 points not one line. Printing says so and writes nothing, where it
// once printed 300 pages of line numbers with the text beyond the paper; the Printer Lines
// report, which once said "Pages 1 through 0", says so too.
TEST_F(CliPrintTest, APageWithNoRoomForTextIsRefusedWithTheReason) {
    auto font = [](int nPoints) {
        return "[FontInfo]\nlogicalf.npntsizetenths=" + std::to_string(nPoints * 10) +
               "\nlogicalf.height=-" + std::to_string(nPoints) + "\n[VertSpace]\nspacing=2\n";
    };
    const std::string szPrinterLines = "[ScrLineStyle]\nscrlinestylflag=141\n";
    struct Case {
        std::string szIni, szArgs, szWhy;
    };
    const std::string szPrint =
        "print " + pdf::shellQuoted(szFile) + " --to " + pdf::shellQuoted(out());
    const std::vector<Case> cases = {
        {font(512), szPrint,
         "Could not print file\n\nThe page has no room for the text beside the line numbers"},
        {font(800), szPrint, "Could not print file\n\nThe page has no room for one line"},
        {font(800) + szPrinterLines, "report " + pdf::shellQuoted(szFile),
         "The page has no room for one line"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szArgs);
        dir.write("home/TLYQUILL.INI", c.szIni);
        std::string szErr, szOut;
        EXPECT_EQ(run(c.szArgs, &szErr, &szOut), 1);
        EXPECT_NE(szErr.find(c.szWhy), std::string::npos) << szErr;
        EXPECT_EQ(szOut, "");
        EXPECT_FALSE(std::filesystem::exists(out()));
    }
}

} // namespace

namespace {

// A print killed while it writes its PDF (here by the file-size limit, whose signal ends the
// process with no handler run) leaves the old PDF as it was and no temporary beside it: the file
// being written has no name until it is complete.
TEST_F(CliPrintTest, APrintKilledWhileWritingLeavesNoTemporary) {
    std::string szText;
    for (int i = 0; i < 20000; i++)
        szText += "int value" + std::to_string(i) + " = " + std::to_string(i) + "; /* filler */\n";
    std::string szBig = dir.write("big.c", szText);
    const std::string szOld = "%PDF-1.4 an old PDF";
    dir.write("out.pdf", szOld);
    std::string szCommand =
        "ulimit -f 64; exec env TALLYQUILL_HOME=" + pdf::shellQuoted(dir.file("home")) + " " +
        pdf::shellQuoted(TQ_CLI) + " print " + pdf::shellQuoted(szBig) + " --to " +
        pdf::shellQuoted(out()) + " 2>/dev/null";
    int nWait = std::system(("sh -c " + pdf::shellQuoted(szCommand)).c_str());
    ASSERT_TRUE(WIFEXITED(nWait));
    EXPECT_EQ(WEXITSTATUS(nWait), 128 + SIGXFSZ) << "the print was not cut short";
    EXPECT_EQ(dir.read("out.pdf"), szOld);
    for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".tq-", 0), std::string::npos)
            << "a temporary was left: " << entry.path();
}

} // namespace

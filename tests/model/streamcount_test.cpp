// The count made while reading against the load, the classification and the count of every
// stored line: the same counts and messages for every file, in one part and cut into many.
#include "model/classify.h"
#include "model/commands.h"
#include "model/filetype.h"
#include "model/streamcount.h"
#include "support/loader_fixture.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Outcome {
    int nResult = 0;
    LineCounts counts{};
    std::vector<std::string> messages;

    bool operator==(const Outcome &o) const {
        return nResult == o.nResult && messages == o.messages &&
               (nResult == 0 || (std::memcmp(&counts, &o.counts, sizeof counts) == 0));
    }
};

std::string describe(const Outcome &r) {
    std::ostringstream out;
    out << "result " << r.nResult << ", blank " << r.counts.lBlank[0] << ", comment "
        << r.counts.lComment[0] << ", program " << r.counts.lProgram[0];
    for (const std::string &sz : r.messages)
        out << ", \"" << sz << "\"";
    return out.str();
}

class StreamCountTest : public LoaderFixture {
  protected:
    void SetUp() override {
        LoaderFixture::SetUp();
        ASSERT_TRUE(fnCreateFunctionsList(file()));
    }

    // What a report of the loaded file counts.
    Outcome loaded(const std::string &szPath, short nLanguage) {
        file()->tuning = {1, -1};
        // As the batch command loads by the modern rules.
        file()->bAnyLineLength = m_settings.nRules == RS_MODERN;
        Outcome r;
        r.nResult = fnReadFileToCount(file(), m_settings, szPath.c_str(), "x");
        fnSetFileLanguage(file(), nLanguage);
        if (r.nResult) {
            fnClassifyToCount(file(), file()->nFileStyle, m_settings.nRules);
            fnCountLines(file(), 0, fnLineCount(file()) - 1, file()->nFileStyle, &r.counts);
        }
        r.messages = fnTestTakeMessages(file());
        return r;
    }

    Outcome streamed(const std::string &szPath, short nLanguage, unsigned nParts,
                     bool bNarrow = false) {
        file()->tuning = {nParts, 0, bNarrow};
        fnSetFileLanguage(file(), nLanguage);
        Outcome r;
        r.nResult = fnStreamCount(file(), m_settings, szPath.c_str(), &r.counts);
        r.messages = fnTestTakeMessages(file());
        return r;
    }

    void expectAsLoaded(const std::string &szPath, const std::string &szName) {
        m_settings.nRules = RS_CLASSIC;
        expectAsLoadedBy(szPath, szName, {FL_C, FL_FORTRAN77, FL_NONE});
        m_settings.nRules = RS_MODERN;
        expectAsLoadedBy(szPath, szName, {FL_C, FL_CPP, FL_NONE});
    }

    void expectAsLoadedBy(const std::string &szPath, const std::string &szName,
                          std::initializer_list<short> languages) {
        for (short nLanguage : languages) {
            ASSERT_TRUE(fnCanStreamCount(m_settings, fnLanguageStyle(nLanguage)));
            Outcome expected = loaded(szPath, nLanguage);
            // The processor's widest vectors and the narrow ones every x86-64 has, each
            // finding the bytes that matter in its own way.
            for (bool bNarrow : {false, true})
                for (unsigned nParts : {1u, 2u, 5u, 13u}) {
                    Outcome got = streamed(szPath, nLanguage, nParts, bNarrow);
                    EXPECT_TRUE(got == expected)
                        << szName << ", rules " << m_settings.nRules << ", language " << nLanguage
                        << ", " << nParts << " parts" << (bNarrow ? ", SSE2" : "") << ": "
                        << describe(got) << " against " << describe(expected);
                }
        }
    }
};

const std::string s_szLimit(MAX_LINE_CHARS, 'x');

// Each of these once broke, or could break, a count made without the stored lines.
TEST_F(StreamCountTest, EdgeFilesCountAsLoaded) {
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"empty", ""},
        {"one line feed", "\n"},
        {"no last line feed", "int a;\n/* b */"},
        {"carriage returns", "int a;\r\n\r\n/* c */\r\n\r"},
        {"a lone carriage return", "int a;\r/* b */\n"},
        {"a zero byte ends the text", std::string("/* a */ \0 int b;\nint c;\n", 24)},
        {"comment over lines", "int a; /* one\n\n two\n three */\n/* four */ int b;\n"},
        {"string over lines", "char *s = \"a\\\n// b\\\n\";\n// c\n"},
        {"quote in a comment", "/* \" */ int a;\n\"/*\" x;\n"},
        {"line at the limit", s_szLimit + "\n" + s_szLimit + "\r\n" + s_szLimit},
        {"line past the limit", "int a;\n" + s_szLimit + "y\n"},
        {"past the limit at the end", "int a;\n" + s_szLimit + "yz"},
        {"carriage return past the limit", s_szLimit + "\r\r\n"},
        {"tabs to the limit", std::string(125, '\t') + "\n"},
        {"tabs past the limit", std::string(125, '\t') + "x\n"},
        {"a very long line", std::string(3 << 20, 'y') + "\n"},
        {"blank only", " \t\n\n  \n"},
        {"tabs before FORTRAN's columns", "\tX = 1\n  \tEND\n\tEND\n    \t1 + 2\nC\tnote\n \t\n"},
        {"byte-order mark", "\xEF\xBB\xBF\n\xEF\xBB\xBF// x\nint a;\n"},
        {"not text", std::string("int a;\0\n", 8)},
        {"a zero byte past the probe", std::string(9000, '\n') + std::string("/* a */\0 int b;\n", 17)},
        // The text ends at the zero, and the backslash before it carries the comment on.
        {"a zero byte after a // comment's backslash",
         std::string(9000, '\n') + std::string("// a \\\0 b\nint c;\n// d\n", 22)},
        {"// comments before carriage returns",
         "int a;\r\n// b \\\r\nint c;\r\n//\r\nint d;\r\n  // e\\\r\r\nint f;\n"},
        {"raw strings", "auto s = R\"x(\n/* no\n)x\";\n// c\nauto t = u8R\"(a)\" \"b\";\n"},
        {"joined lines", "#define A \\\n  /* c */ \\\n  1\n// one \\\n two\nint b; \\\n\n"},
        {"directives", "#include \"a.h\"\n#define S R\"(\n#x\n)\" y\n#if 0 /* runs\n on */\n"
                       "  #define C '\\n' // c\n# error don't\n#define D \"/*\"\nint d;\n"},
        {"literals", "char c = '\"'; int n = 1'000'000; /* x */\nchar d = '/';\n"},
        // Read from the number's start, .5'0 is a number and the quote after it opens a
        // literal that hides the comment mark; inside a body as between bodies.
        {"a separator after a member's dot",
         "\nint f() {\nx = a.5'0' /* c\nx */\n}\ny = a.5'0' /* c\nx */\n"},
        {"block comment with backslashes", "/* a \\\n b \\\n*/ int c;\n\n"},
        {"FORTRAN's END at the limit", "      END" + std::string(MAX_LINE_CHARS - 9, ' ') + "\n"},
    };
    for (const auto &c : cases)
        expectAsLoaded(m_dir.write("case.c", c.second), c.first);
}

// Lines of every length from every place in the 64-byte blocks the count reads in: white
// runs, a word, comments and tabs across the blocks' edges, and lines long enough that their
// tabs could pass the limit.
TEST_F(StreamCountTest, LinesOfEveryLengthAndPlaceCountAsLoaded) {
    std::string szBytes;
    for (int nLength = 0; nLength < 200; nLength++)
        for (int nKind = 0; nKind < 7; nKind++) {
            std::string szLine(nLength, nKind == 1 ? '\t' : ' ');
            if (nKind == 2 && nLength > 0)
                szLine.back() = 'x';
            else if (nKind == 3 && nLength > 0)
                szLine[nLength / 2] = ';';
            else if (nKind == 4 && nLength > 2)
                szLine.replace(nLength / 3, 2, "//");
            else if (nKind == 5 && nLength > 3)
                szLine.replace(nLength - 2, 2, "*/").replace(0, 2, "/*");
            else if (nKind == 6)
                szLine = std::string((size_t)nLength % 130, '\t') + "x";
            szBytes += szLine + (nLength % 5 == 0 ? "\r\n" : "\n");
        }
    expectAsLoaded(m_dir.write("lengths.c", szBytes), "lengths");
}

// The modern rules answer a line of code and comments alone from its block's bits, outside
// anything and in a block comment: each of these at every place in a block, and across two.
TEST_F(StreamCountTest, CommentsAmongCodeCountAsLoaded) {
    const std::vector<std::string> pieces = {
        "int a; /* b */\n/* a */\n/* a */ /* b */\n/* a */ x\n/**/\n/*/ x */ y\n/*/ a\n*/\n",
        "/* a */ // b /* c\nint a; // b /* c\na / b; /* c */ d / e\nf /\r\n",
        "x; /* open\n still\nclose */\nclose */ y\n/* again\na */ /* b */ c\n",
        "/* open\na */ /* b\n*/\n**/ y\n/*\n* / not yet\n \\ a */ b\n",
        "/* a \\ b */ c\n/* \" */ x\n/* ' */\nx = \"/*\"; y\n/* x */ 'y'\n",
        "#define X 1 /* open\n still */ int y;\n#if 0 /* a */\n/* c */ #x\n",
        "x; /* a \\\nb */ c\n/* a */ b \\\nc\n/* open\nc */ d \\\ne\n",
        "/* open\nc */ /* d \\\ne */\n/* a\r\n*/\r\n/* a */\r\n",
        "x = \"a\\\"b /* c\"; /* d\nstill */\nputs(\"//\"); // x\nc = '\\''; /* open\n*/ d\n",
        "c = '/'; x\ns = \"abc /*\nt = \"a\\\\\" /* c\nd */\n#include \"a.h\" /* x */\n",
        "x = 1'0 /* c\n*/\nu8\"a\" /* c\n*/\nR\"(/* )\" x\nL'x' /* c\n*/\na = b-'0'; /* c\n*/\n",
        "/* a */ \"b\"\ns = \"\\/*\"; /* c\n*/\n/* \" */ /* ' */\n",
        "x = \"a\\\" // b\"; /* c\n*/\nx = 1.'a' /* c\n*/\n",
        "int aaaaaaaaaaaaaaaa; /* a comment of a longer line, still one */ b;\n",
        "int aaaaaaaaaaaaaaaa; /* a comment of a line longer than a block, /* */ b;\n",
        "/* a comment over most of a block, and a string \"x\" in it */ /* b\n*/\n",
    };
    std::string szBytes;
    for (size_t nPad = 0; nPad < 70; nPad++)
        for (const std::string &sz : pieces)
            szBytes += std::string(nPad, nPad % 3 ? ' ' : '\t') + sz + "\n";
    expectAsLoaded(m_dir.write("comments.c", szBytes), "comments among code");
}

// Large enough for a part counted again to meet its first count where that refilled its room.
TEST_F(StreamCountTest, CommentsOpenAtEveryCutCountAsLoaded) {
    std::string szBytes;
    for (int i = 0; i < 250000; i++)
        szBytes += i % 7 == 0    ? "/* open\n"
                   : i % 7 == 3  ? "close */ int a;\n"
                   : i % 11 == 0 ? "char *s = \"x\\\n"
                   : i % 13 == 0 ? "#define X \\\n"
                   : i % 17 == 0 ? "auto r = R\"(\n"
                   : i % 17 == 2 ? ")\";\n"
                                 : "  int b; // c\n";
    expectAsLoaded(m_dir.write("cuts.c", szBytes), "cuts");
}

// A walk by the classic rules passes by what git takes for binary: a zero byte in the first
// 8000 bytes, found in the count's own read.
TEST_F(StreamCountTest, BinaryFilesArePassedByWhenAsked) {
    const std::vector<std::pair<std::string, int>> cases = {
        {std::string("int a;\0\n", 8), 2},
        {std::string(7999, ' ') + std::string("\0\n", 2), 2},
        {std::string(8000, '\n') + std::string("\0\n", 2), 1},
        {std::string(9 << 20, '\n') + std::string("\0", 1), 1},
    };
    for (const auto &c : cases) {
        std::string szPath = m_dir.write("bin.c", c.first);
        for (unsigned nParts : {1u, 3u}) {
            file()->tuning = {nParts, 0};
            fnSetFileLanguage(file(), FL_C);
            LineCounts counts;
            EXPECT_EQ(fnStreamCount(file(), m_settings, szPath.c_str(), &counts, true), c.second)
                << c.first.size() << " bytes, " << nParts << " parts";
            EXPECT_TRUE(fnTestTakeMessages(file()).empty());
        }
    }
}

TEST_F(StreamCountTest, UnreadableFilesSayWhyAsTheLoadDoes) {
    expectAsLoaded(m_dir.file("missing.c"), "missing");
    expectAsLoaded(m_dir.path(), "a folder");
}

// Every source file the tests and samples hold, and any folder named in TQ_LOADER_CORPUS
// (colon-separated).
TEST_F(StreamCountTest, EveryFixtureCountsAsLoaded) {
    std::vector<std::string> files = fnFixtureFiles();
    for (const std::string &szPath : files)
        expectAsLoaded(szPath, szPath);
    EXPECT_GT(files.size(), 50u);
}

} // namespace

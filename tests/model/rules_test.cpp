// The two rule sets side by side: for each rule the modern set changes, what the classic rules
// count (unchanged) and what the modern ones count, on the smallest text that shows it.
#include "fortran_chunked.h"

#include "model/classify.h"
#include "model/filetype.h"
#include "model/functions.h"
#include "model/linestore.h"
#include "model/options.h"
#include "model/report.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

struct Unit {
    LONG lStart, lEnd, lTop;
    bool operator==(const Unit &) const = default;
};

// gtest uses this for the elements of a Units list too, so a mismatch prints the line numbers of
// both lists.
std::ostream &operator<<(std::ostream &os, const Unit &u) {
    return os << "{" << u.lStart << ", " << u.lEnd << ", " << u.lTop << "}";
}

using Units = std::vector<Unit>;

struct Counted {
    std::string szCategories; // one letter a line: B, C or P
    Units units;              // as the finder queued them
};

// Classifies the lines by one rule set and style, as a classification run does after clearing;
// nLanguage, where given, is what the file's name made it.
Counted count(short nRules, short nStyle, const std::vector<std::string> &lines,
              const std::vector<WORD> &infos = {}, short nLanguage = 0) {
    // A new file for each call, so the classic and the modern run of one case cannot see each
    // other's words or queue.
    ModelFile file;
    fnTestStoreLines(&file, lines, infos);
    file.nFileStyle = nStyle;
    // 0 means no language was given, and the style then decides. The free-form cases have to pass
    // theirs, because the style FS_FORTRAN does not say which form the text is in.
    file.nFileLanguage = nLanguage ? nLanguage : fnStyleLanguage(nStyle);
    fnClassifyLines(&file, nStyle, nRules);
    Counted c;
    // The category is used as an index into "BCP", so the letters must stay in the order of the
    // LC_ values: blank, comment, program. The style is passed along because the same word can
    // fall into another category under another style.
    for (LONG i = 0; i < fnLineCount(&file); i++)
        c.szCategories += "BCP"[fnLineCategory(fnLineInfo(&file, i), nStyle)];
    // Popping empties the queue and keeps its order, so the tables list units in the order they
    // were queued, which the comparison checks as well.
    while (!fnQueueEmpty(&file.functionQueue)) {
        FunctionExtent e;
        fnQueuePop(&file.functionQueue, &e);
        c.units.push_back({e.lStart, e.lEnd, e.lTop});
    }
    return c;
}

// Turns a case's description into a name gtest accepts, which may hold only letters, digits and
// underscores: "END = 1" becomes "END___1". Two descriptions in one table must not differ in
// punctuation alone, or their names would be the same. The cast is needed because isalnum is
// undefined for negative char values.
std::string testName(const char *szName) {
    std::string s;
    for (const char *p = szName; *p; p++)
        s += std::isalnum((unsigned char)*p) ? *p : '_';
    return s;
}

// Marks a stored line as the wrapped rest of the line before it, so a comment or string goes on
// into it without any mark in the text.
const WORD CONT = LI_CONTINUATION;

// ---- C and C++: lines ----

struct CLinesCase {
    const char *szName;
    std::vector<std::string> lines;
    // The words the lines carry before the run, one for each line; most cases leave the list
    // empty.
    std::vector<WORD> infos;
    // One letter for each line, so the string must be as long as the list of lines.
    const char *szClassic;
    const char *szModern;
};

const CLinesCase kCLines[] = {
    {"character literal holding a double quote",
     {"c = '\"';", "/* note */", "x = 1;"},
     {},
     "PPP",
     "PCP"},
    {"escaped double quote in a character literal",
     {"c = '\\\"';", "// note", "x = 1;"},
     {},
     "PPP",
     "PCP"},
    {"prefixed character literals", {"c = u8'\"'; d = L'x';", "// note"}, {}, "PP", "PC"},
    {"digit separators are no literal",
     {"n = 1'000'000; /* '", "*/ m = 0x1'F;", "// c"},
     {},
     "PPC",
     "PPC"},
    // A number is read from its start, in a body as between bodies: .5'0 is one, and the
    // quote after it opens a literal.
    {"a separator after a member's dot, in a body too",
     {"x = a.5'0' /* c", "x */", "int f() {", "y = a.5'0' /* c", "x */", "}"},
     {},
     "PCPPCP",
     "PPPPPP"},
    {"raw string holding quotes and comment marks",
     {"s = R\"(say \"hi /* there)\";", "int x;", "// c"},
     {},
     "PCC",
     "PPC"},
    {"raw string across lines ends only at its delimiter",
     {"s = LR\"x(", ")\" // not the end", "*/ )x\"; // end"},
     {},
     "PCP",
     "PPP"},
    {"raw string with a delimiter too long is an ordinary string",
     {"s = R\"12345678901234567(\"; // c", "// d"},
     {},
     "PC",
     "PC"},
    {"line comment continued by a backslash",
     {"// note \\", "   more note \\", "   and more", "x = 1;"},
     {},
     "CPPP",
     "CCCP"},
    {"white line joined to a directive", {"#define A \\", "", "int x;"}, {}, "PBP", "PPP"},
    {"comment-only line joined to a directive",
     {"#define A \\", "  /* empty */", "int x;"},
     {},
     "PCP",
     "PPP"},
    {"comment running on inside a directive stays comment",
     {"#define A \\", "  /* a \\", "   b */ \\", "  1"},
     {},
     "PCPP",
     "PCPP"},
    {"unterminated string ends with its line", {"s = \"abc", "/* c */", "x;"}, {}, "PPP", "PCP"},
    {"string continued by a backslash", {"s = \"a\\", "b /* c */\";", "x;"}, {}, "PPP", "PPP"},
    {"string text on a continued line is code", {"s = \"a\\", "b\" /* c */"}, {}, "PC", "PP"},
    {"blank lines, and blank inside a comment", {"/* a", "", "*/", "  \t"}, {}, "CBCB", "CBCB"},
    {"wrapped piece of a line comment stays comment",
     {"x = 1; // a long", "remark", "y;"},
     {0, CONT, 0},
     "PCP",
     "PCP"},
    {"wrapped piece of a string goes on with it",
     {"s = \"a long", "/* \";", "x;"},
     {0, CONT, 0},
     "PPP",
     "PPP"},
    {"a byte-order mark before a comment", {"\xEF\xBB\xBF// note", "x;"}, {}, "PP", "CP"},
    {"a line of only a byte-order mark is white", {"\xEF\xBB\xBF", "x;"}, {}, "PP", "BP"},
    {"a byte-order mark counts only where a file starts",
     {"x;", "\xEF\xBB\xBF// note"},
     {},
     "PP",
     "PP"},
};

// Holds nothing; it only ties the table's type to the tests that run on it.
class RulesCLinesTable : public testing::TestWithParam<CLinesCase> {};

TEST_P(RulesCLinesTable, ClassicAndModern) {
    // Both rule sets get the same lines and words, so the two expected strings differ only where
    // the rules do.
    const CLinesCase &c = GetParam();
    EXPECT_EQ(count(RS_CLASSIC, FS_C, c.lines, c.infos).szCategories, c.szClassic);
    EXPECT_EQ(count(RS_MODERN, FS_C, c.lines, c.infos).szCategories, c.szModern);
}

// Makes a test of its own out of each table entry, so one failing case does not stop the others.
INSTANTIATE_TEST_SUITE_P(Rules, RulesCLinesTable, testing::ValuesIn(kCLines),
                         [](const testing::TestParamInfo<CLinesCase> &info) {
                             return testName(info.param.szName);
                         });

// The words the rest of the program reads mean the same under both rule sets.
TEST(ModernRules, LineWordsKeepTheirMeaning) {
    // Bits the classifier does not own. They are set on each line beforehand and must all be there
    // afterwards.
    const WORD kKept = LI_MASKED | LI_SHOWN_MASKED | 0x8000;
    ModelFile file;
    fnTestStoreLines(&file, {"/* a", "", "b */ s = R\"(", ")\"; // c", "x = 1;"},
                     {kKept, kKept, kKept, kKept, (WORD)(kKept | LI_LINE_COMMENT)});
    Settings settings;
    settings.nRules = RS_MODERN;
    // The whole run is used here, not fnClassifyLines alone as in count, since clearing old bits
    // is part of what is tested.
    fnClassificationRun(&file, settings, FS_C);
    const WORD kWords[] = {
        kKept | LI_COMMENT | LI_OPEN_COMMENT,
        kKept | LI_BLANK | LI_COMMENT | LI_OPEN_COMMENT,
        kKept | LI_OPEN_STRING,
        kKept | LI_LINE_COMMENT,
        kKept, // a stale line-comment bit is not kept
    };
    for (LONG i = 0; i < fnLineCount(&file); i++)
        EXPECT_EQ(fnLineInfo(&file, i), kWords[i]) << "line " << i;
}

// ---- C and C++: functions ----

struct CFunctionsCase {
    const char *szName;
    std::vector<std::string> lines;
    // The classic rules list the outermost brace block whatever it is: the namespace of the first
    // case gives {0, 4, 0}, and the function inside it is not listed.
    Units classic;
    Units modern;
};

const CFunctionsCase kCFunctions[] = {
    {"namespace block is no function, the function inside is",
     {"namespace a {", "int f()", "{", "}", "}"},
     {{0, 4, 0}},
     {{2, 3, 1}}},
    {"extern C block is no function",
     {"extern \"C\" {", "void g(void) {}", "}"},
     {{0, 2, 0}},
     {{1, 1, 1}}},
    {"inline, nested and qualified namespaces",
     {"inline namespace v1 {", "namespace a::b {", "namespace {", "int h() { return 1; }", "}", "}",
      "}"},
     {{0, 6, 0}},
     {{3, 3, 3}}},
    {"a function with a linkage is a function",
     {"extern \"C\" int e(void) {", "}"},
     {{0, 1, 0}},
     {{0, 1, 0}}},
    {"a class body is one block, its members are not listed",
     {"class K {", "  int m() { return 0; }", "};"},
     {{0, 2, 0}},
     {{0, 2, 0}}},
    {"one-line bodies each get their own top",
     {"int a() { return 1; }", "int b() { return 2; }"},
     {{0, 0, 0}, {1, 1, 0}},
     {{0, 0, 0}, {1, 1, 1}}},
    {"the heading starts after the previous declaration's semicolon",
     {"int x;", "int f(void)", "{", "}"},
     {{2, 3, 0}},
     {{2, 3, 1}}},
    {"comments before a heading are not part of it",
     {"/* doc", " */", "static int", "f(void)", "{", "}"},
     {{4, 5, 2}},
     {{4, 5, 2}}},
    {"directive lines are never functions",
     {"#define M { x; }", "#define N \\", "  { y; }", "int f(void)", "{", "}"},
     {{0, 0, 0}, {2, 2, 0}, {4, 5, 0}},
     {{4, 5, 3}}},
    {"a directive ends the declaration before it",
     {"int x", "#include <y.h>", "int f(void)", "{", "}"},
     {{3, 4, 0}},
     {{3, 4, 2}}},
    {"braces right after directives keep the heading they cut off",
     {"int x;", "int f(void)", "#if X", "#endif", "{", "}"},
     {{4, 5, 0}},
     {{4, 5, 1}}},
    {"a character literal holding a quote hides no braces",
     {"int f() { return '\"'; }", "int g() {", "}"},
     {{0, 0, 0}},
     {{0, 0, 0}, {1, 2, 1}}},
    {"digit separators open no literal",
     {"int f() { return 1'000; } int g() { return 2'000; }"},
     {{0, 0, 0}},
     {{0, 0, 0}, {0, 0, 0}}},
    {"raw strings hide their braces",
     {"auto s = R\"(say \"{\" )\";", "int f() {", "}"},
     {},
     {{1, 2, 1}}},
    {"a surplus closing brace opens nothing", {"}", "int f() {", "}"}, {}, {{1, 2, 1}}},
    {"a macro line before a namespace hides none of its functions",
     {"BEGIN_NS", "namespace detail {", "int f(void) { return 1; }", "}"},
     {{1, 3, 0}},
     {{2, 2, 2}}},
    {"a macro line before extern C hides none of its functions",
     {"EXTERN_C_BEGIN(x)", "extern \"C\" {", "int f(void) { return 1; }", "}"},
     {{1, 3, 0}},
     {{2, 2, 2}}},
    {"a macro line after a namespace's brace stands alone",
     {"namespace absl {", "ABSL_NAMESPACE_BEGIN", "", "int f() {", "}", "ABSL_NAMESPACE_END", "}"},
     {{0, 6, 0}},
     {{3, 4, 3}}},
    {"an old-style definition's heading starts at its declarator",
     {"int x;", "int f(a, b)", "int a, b;", "{", "}"},
     {{3, 4, 0}},
     {{3, 4, 1}}},
    {"an old-style heading across lines, with a return type line",
     {"}", "void", "g(m,", "  n)", "  double *m;", "  int n;", "{", "}"},
     {},
     {{6, 7, 1}}},
    {"a macro line after a block does not join the next heading",
     {"int g() {", "}", "TEST_END", "", "TEST_BEGIN(t) {", "}", "TEST_END"},
     {{0, 1, 0}, {4, 5, 4}},
     {{0, 1, 0}, {4, 5, 4}}},
    {"a call standing alone right after a block does not join the next heading",
     {"}", "FMT_END(a,", "  b)", "int f() {", "}"},
     {},
     {{3, 4, 3}}},
    {"an attribute macro over a definition belongs to it",
     {"int g() {", "}", "", "/* doc */", "ATTR(1)", "NO_THROW", "int f() {", "}"},
     {{0, 1, 0}, {6, 7, 4}},
     {{0, 1, 0}, {6, 7, 4}}},
    {"a macro line heading a block, and a statement macro, stay as they are",
     {"}", "TEST_BEGIN(t)", "{", "}", "}", "MACRO", ";", "int f() {}"},
     {},
     {{2, 3, 1}, {7, 7, 7}}},
    {"braces of a later branch are not counted after an unbalanced first",
     {"void f() {", "#if X", "  for (;x;) {", "#else", "  for (;;) {", "#endif", "  }", "}",
      "int g() {", "}"},
     {},
     {{0, 7, 0}, {8, 9, 8}}},
    {"a lower-case call set apart by a white line stands alone after a block",
     {"}", "ph_gen(, heap, node)", "", "void f() {", "}"},
     {},
     {{3, 4, 3}}},
    {"a run of macro lines goes with the last of them",
     {"}", "", "DIAG_PUSH", "DIAG_IGNORE(\"-Wx\")", "", "EXTERN bool", "g(void) {", "}"},
     {},
     {{6, 7, 5}}},
    {"a declaration whose parentheses a directive interrupts goes on",
     {"size_t", "lzf(int a", "#if X", "  , int b", "#endif", "  )", "{", "}"},
     {{6, 7, 0}},
     {{6, 7, 0}}},
    {"braces inside a heading's parentheses or member initializers open no body",
     {"bool spin(S s = S{ }) {", "}", "A::A() noexcept : v{0, 0} {}", "int g(int x)",
      "  requires requires { { x } -> int; }", "{ return x; }"},
     {{0, 0, 0}, {0, 1, 0}, {2, 2, 2}, {2, 2, 2}, {4, 4, 2}, {5, 5, 2}},
     {{0, 1, 0}, {2, 2, 2}, {5, 5, 3}}},
    {"balanced branches are each counted",
     {"#ifdef X", "int f() { return 1; }", "#elif Y", "int f() { return 2; }", "#endif"},
     {{1, 1, 0}, {3, 3, 0}},
     {{1, 1, 1}, {3, 3, 3}}},
};

class RulesCFunctionsTable : public testing::TestWithParam<CFunctionsCase> {};

// Compares whole lists, so a unit too many, one missing or one out of order fails just like a
// wrong line number.
TEST_P(RulesCFunctionsTable, ClassicAndModern) {
    const CFunctionsCase &c = GetParam();
    EXPECT_EQ(count(RS_CLASSIC, FS_C, c.lines).units, c.classic);
    EXPECT_EQ(count(RS_MODERN, FS_C, c.lines).units, c.modern);
}

INSTANTIATE_TEST_SUITE_P(Rules, RulesCFunctionsTable, testing::ValuesIn(kCFunctions),
                         [](const testing::TestParamInfo<CFunctionsCase> &info) {
                             return testName(info.param.szName);
                         });

// ---- FORTRAN ----

std::string seqField(const std::string &statement, const char *szSequence) {
    // Pads the statement with blanks to column 72, so the sequence field starts in column 73. "
    // END" has 9 characters and gets 63 blanks. The statement must not be longer than 72
    // characters, because the subtraction is unsigned and would wrap round to a huge length.
    return statement + std::string(72 - statement.size(), ' ') + szSequence;
}

struct FortranCase {
    const char *szName;
    std::vector<std::string> lines;
    // As in the C table: empty, or one word for each line, with CONT for a wrapped piece.
    std::vector<WORD> infos;
    const char *szClassic;
    const char *szModern;
    // Units as well as letters are expected here, since what counts as a comment also decides
    // where a unit starts.
    Units classic;
    Units modern;
};

const FortranCase kFortran[] = {
    {"lower-case c in column 1 is a comment",
     {"c     note", "      X = 1", "      END"},
     {},
     "PPP",
     "CPP",
     {{0, 2, 0}},
     {{1, 2, 1}}},
    {"C and * in column 1 are comments in both",
     {"C     note", "*     note", "      END"},
     {},
     "CCP",
     "CCP",
     {{2, 2, 2}},
     {{2, 2, 2}}},
    {"! in column 1 or after blanks is a comment",
     {"! note", "   ! note", "      X = 1 ! why", "      END"},
     {},
     "PPPP",
     "CCPP",
     {{2, 3, 2}},
     {{2, 3, 2}}},
    {"a comment with text in column 6 is no continuation",
     {"c-----------", "      X = 1", "      END"},
     {},
     "PPP",
     "CPP",
     {{1, 2, 1}},
     {{1, 2, 1}}},
    {"END with a unit's keyword and name ends the unit",
     {"      SUBROUTINE A", "      END SUBROUTINE A", "      INTEGER FUNCTION F(X)",
      "      ENDFUNCTION", "      PROGRAM P", "      end program p", "      BLOCK DATA",
      "      END BLOCK DATA"},
     {},
     "PPPPPPPP",
     "PPPPPPPP",
     {},
     {{0, 1, 0}, {2, 3, 2}, {4, 5, 4}, {6, 7, 6}}},
    {"blanks inside END, a comment after it and a sequence field",
     {"      X = 1", "      E N D", "      Y = 2", seqField("      END", "SEQ00010"), "      Z = 3",
      "      END ! of Z"},
     {},
     "PPPPPP",
     "PPPPPP",
     {},
     {{0, 1, 0}, {2, 3, 2}, {4, 5, 4}}},
    {"ENDIF, END DO, ENDFILE, END BLOCK and END = 1 end nothing",
     {"      X = 1", "      ENDIF", "      END DO", "      ENDFILE 5", "      END BLOCK",
      "      END = 1", "      ENDFUNCTION = 2", "      END"},
     {},
     "PPPPPPPP",
     "PPPPPPPP",
     {{0, 7, 0}},
     {{0, 7, 0}}},
    {"white columns 1-6 make no continuation",
     {"     \fX = 1", "      END", "     \vY = 2", "      END", "     \f"},
     {},
     "PPPPP",
     "PPPPB",
     {{1, 1, 1}, {3, 3, 3}},
     {{0, 1, 0}, {2, 3, 2}}},
    {"a real continuation neither opens nor closes",
     {"      X = 1 +", "     &    2", "     1END", "      END"},
     {},
     "PPPP",
     "PPPP",
     {{0, 3, 0}},
     {{0, 3, 0}}},
    {"wrapped piece of a comment line is comment",
     {"c     a long comment", "wrapped", "      END"},
     {0, CONT, 0},
     "PPP",
     "CCP",
     {{0, 2, 0}},
     {{2, 2, 2}}},
    {"! in column 6 is a continuation mark",
     {"      X = 1 +", "     !    2", "      END"},
     {},
     "PPP",
     "PPP",
     {{0, 2, 0}},
     {{0, 2, 0}}},
    {"a byte-order mark before column 1",
     {"\xEF\xBB\xBF"
      "C     note",
      "      END"},
     {},
     "PP",
     "CP",
     {{0, 1, 0}},
     {{1, 1, 1}}},
};

class RulesFortranTable : public testing::TestWithParam<FortranCase> {};

TEST_P(RulesFortranTable, ClassicAndModern) {
    const FortranCase &c = GetParam();
    // Each rule set runs once and its result is kept, so letters and units are checked from the
    // same run.
    Counted classic = count(RS_CLASSIC, FS_FORTRAN, c.lines, c.infos);
    Counted modern = count(RS_MODERN, FS_FORTRAN, c.lines, c.infos);
    EXPECT_EQ(classic.szCategories, c.szClassic);
    EXPECT_EQ(modern.szCategories, c.szModern);
    EXPECT_EQ(classic.units, c.classic);
    EXPECT_EQ(modern.units, c.modern);
}

// The helper gets the lines, words and name but none of the expected results. This test is about
// agreement between the two ways of running, and the one above is about the results themselves.
TEST_P(RulesFortranTable, InChunksAsOnOneThreadWhereverCut) {
    const FortranCase &c = GetParam();
    fnTestExpectFortranChunkedAsOneThread(c.lines, c.infos, c.szName);
}

// Both tests above run on each entry, so a case added to the table is also tried in chunks.
INSTANTIATE_TEST_SUITE_P(Rules, RulesFortranTable, testing::ValuesIn(kFortran),
                         [](const testing::TestParamInfo<FortranCase> &info) {
                             return testName(info.param.szName);
                         });

// ---- FORTRAN 90: free form, the modern rules only ----

struct FreeFormCase {
    // There is a single set of expected values, because only the modern rules know free form.
    const char *szName;
    std::vector<std::string> lines;
    const char *szCategories;
    Units units;
};

const FreeFormCase kFreeForm[] = {
    {"! starts a comment anywhere outside a character context",
     {"x = 1 ! why", "   ! note", "s = 'a ! b' // \"c ! d\"", "end"},
     "PCPP",
     {{0, 3, 0}}},
    {"comment lines may stand between continued lines",
     {"subroutine s(a, &", "! the second", "", "  & b)", "end subroutine s"},
     "PCBPP",
     {{0, 4, 0}}},
    {"a character context goes on after its &",
     {"s = 'it''s &", "  &! not a comment'", "end"},
     "PPP",
     {{0, 2, 0}}},
    {"a continued statement ends no unit",
     {"program p", "call f(1, &", "end)", "end program p"},
     "PPPP",
     {{0, 3, 0}}},
    {"END with a unit's keyword, with or without its name and blank",
     {"subroutine a", "end subroutine a", "integer function f(x)", "endfunction", "program p",
      "END PROGRAM P", "block data", "end block data", "module m", "endmodule m"},
     "PPPPPPPPPP",
     {{0, 1, 0}, {2, 3, 2}, {4, 5, 4}, {6, 7, 6}, {8, 9, 8}}},
    {"END IF, END DO, END TYPE, END = 1 end nothing",
     {"program p", "if (x) then", "end if", "enddo", "end type", "end = 1", "100 end"},
     "PPPPPPP",
     {{0, 6, 0}}},
    {"a module's procedures and an interface's nest in their unit",
     {"module m", "interface", "subroutine t(a)", "end subroutine", "end interface", "contains",
      "recursive subroutine s", "end subroutine s", "module procedure q", "end module m"},
     "PPPPPPPPPP",
     {{0, 9, 0}}},
    {"preprocessor lines open no unit",
     {"#ifdef X", "subroutine s", "end", "#endif"},
     "PPPP",
     {{1, 2, 1}}},
    {"column 1 means nothing in free form", {"c = 1", "* note", "end"}, "PPP", {{0, 2, 0}}},
    {"a byte-order mark before a comment", {"\xEF\xBB\xBF! note", "end"}, "CP", {{1, 1, 1}}},
};

class RulesFreeFormTable : public testing::TestWithParam<FreeFormCase> {};

TEST_P(RulesFreeFormTable, ModernRules) {
    const FreeFormCase &c = GetParam();
    // The empty list stands in for the info words only so that the language after it can be given;
    // without FL_FORTRAN90 the language would come from the style alone.
    Counted modern = count(RS_MODERN, FS_FORTRAN, c.lines, {}, FL_FORTRAN90);
    EXPECT_EQ(modern.szCategories, c.szCategories);
    EXPECT_EQ(modern.units, c.units);
}

INSTANTIATE_TEST_SUITE_P(Rules, RulesFreeFormTable, testing::ValuesIn(kFreeForm),
                         [](const testing::TestParamInfo<FreeFormCase> &info) {
                             return testName(info.param.szName);
                         });

// The classic rules have no free form: a file named .f90 is fixed form to them.
TEST(ModernRules, FreeFormIsTheModernRulesOnly) {
    // The same kind of text with the same language as in the free-form table, where "! note" would
    // be a comment. Here all three lines count as program, so the language given has no effect on
    // the classic rules.
    Counted classic =
        count(RS_CLASSIC, FS_FORTRAN, {"x = 1 ! why", "! note", "end"}, {}, FL_FORTRAN90);
    EXPECT_EQ(classic.szCategories, "PPP");
}

// ---- File types ----

TEST(ModernRules, TheExtensionTellsTheLanguage) {
    // In these rows the classic answer follows the letter after the first dot: "style.css" is C,
    // "my.file.c" is FORTRAN because of the f in "file", and "lib.v2.c" is nothing. The modern
    // answer goes by the whole extension after the last dot, so "style.css" is nothing and both
    // names ending in ".c" are C. Letter case matters to it only between "x.c" and "x.C", which is
    // C++; "x.CPP" and "x.FOR" are known in capitals too.
    struct Case {
        const char *szName;
        short nClassic;
        short nModern;
    } cases[] = {
        {"stdio.h", FL_NONE, FL_C},
        {"style.css", FL_C, FL_NONE},
        {"a.cfg", FL_C, FL_NONE},
        {"my.file.c", FL_FORTRAN77, FL_C},
        {"lib.v2.c", FL_NONE, FL_C},
        {"x.C", FL_C, FL_CPP},
        {"x.c", FL_C, FL_C},
        {"x.CPP", FL_C, FL_CPP},
        {"x.tcc", FL_NONE, FL_CPP},
        {"x.h++", FL_NONE, FL_CPP},
        {"x.F", FL_FORTRAN77, FL_FORTRAN77},
        {"x.FOR", FL_FORTRAN77, FL_FORTRAN77},
        {"x.f90", FL_FORTRAN77, FL_FORTRAN90},
        {"x.F90", FL_FORTRAN77, FL_FORTRAN90},
        {"x.f08", FL_FORTRAN77, FL_FORTRAN90},
        {"x.fpp", FL_FORTRAN77, FL_NONE},
        {"Makefile", FL_NONE, FL_NONE},
        {"trailing.", FL_NONE, FL_NONE},
    };
    for (const Case &c : cases) {
        // The same name is asked under both rule sets, and the message names it, since all rows
        // share one test.
        EXPECT_EQ(fnNameLanguage(c.szName, RS_CLASSIC), c.nClassic) << c.szName;
        EXPECT_EQ(fnNameLanguage(c.szName, RS_MODERN), c.nModern) << c.szName;
    }
}

// A style chosen after the load (the General Options dialog) wins over the name's language; the
// name's counts again when its style comes back.
TEST(ModernRules, AChosenStyleWinsOverTheNamesLanguage) {
    ModelFile file;
    // Setting the language also sets the style that goes with it, as the next line checks.
    fnSetFileLanguage(&file, FL_FORTRAN90);
    EXPECT_EQ(file.nFileStyle, FS_FORTRAN);
    // Only the style is written, as a choice made after the load would do; the name's language
    // stays stored beneath it. While the two disagree, the style's own language is the answer.
    // Once the style is FORTRAN again they agree, and the more exact FORTRAN 90 comes back.
    file.nFileStyle = FS_C;
    EXPECT_EQ(fnFileLanguage(&file), FL_C);
    file.nFileStyle = FS_FORTRAN;
    EXPECT_EQ(fnFileLanguage(&file), FL_FORTRAN90);
}

// ---- The report ----

TEST(ModernRules, ReportSaysWhichRulesCountedOnlyWhenModern) {
    // The classic rows never mention a rule set, and C++ is plain C to them. The modern rows name
    // the exact language and add the rule set, except where there is no language: then no rules of
    // either kind apply to the text, and the row stays "None".
    struct Case {
        short nRules;
        short nLanguage;
        const char *szRow;
    } cases[] = {
        {RS_CLASSIC, FL_C, "File Style:  C"},
        {RS_CLASSIC, FL_FORTRAN77, "File Style:  FORTRAN 77"},
        {RS_CLASSIC, FL_CPP, "File Style:  C"},
        {RS_MODERN, FL_C, "File Style:  C, modern rules"},
        {RS_MODERN, FL_CPP, "File Style:  C++, modern rules"},
        {RS_MODERN, FL_FORTRAN77, "File Style:  FORTRAN 77, modern rules"},
        {RS_MODERN, FL_FORTRAN90, "File Style:  FORTRAN 90, modern rules"},
        {RS_MODERN, FL_NONE, "File Style:  None"},
    };
    for (const Case &c : cases) {
        // A new file for each row, so no language or report is carried over from the row before.
        ModelFile file;
        fnTestStoreLines(&file, {"x"});
        Settings settings;
        settings.nRules = c.nRules;
        // Must come before the build, which takes the style row from what the file holds at that
        // moment; the name "a.c" passed below does not change it.
        fnSetFileLanguage(&file, c.nLanguage);
        fnBuildReport(&file, settings, 0, "a.c", 0);
        // Guards the read of the second line. A failure here ends the whole test, so the rows
        // after it are not tried.
        ASSERT_GT(file.reportText.nLineCount, 1);
        // Wrapped in a string so that the texts are compared; two plain char pointers would be
        // compared by address.
        EXPECT_EQ(std::string(file.reportText.szLines[1]), c.szRow);
    }
}

} // namespace

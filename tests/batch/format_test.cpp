// The pieces of a tree run's output and selection that need no files: JSON text of any bytes,
// the --ext option and the styles a walk gives names.
#include "batch/options.h"
#include "batch/output.h"
#include "model/options.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

// Valid UTF-8 passes unchanged with the flag false. Otherwise each bad byte becomes a backslash, x
// and two hex digits, and the flag is true. Real backslashes are then doubled, so a reader can
// tell them from escapes: a, backslash, FF becomes a, two backslashes, \xFF.
TEST(JsonText, KeepsUtf8AndEscapesEveryOtherByteSoNoneIsLost) {
    struct Case {
        const char *szName;
        std::string szBytes;
        std::string szText;
        bool bEscaped;
    };
    // The invalid cases sit at the edges of UTF-8: C0 AF is a slash in two bytes, ED A0 80 would
    // be U+D800, and F4 90 80 80 would be U+110000, one past the last code point. In a new case,
    // split the literal if a hex digit follows an escape, or C++ reads it as part of the escape.
    const std::vector<Case> cases = {
        {"ascii", "src/a.c", "src/a.c", false},
        {"utf-8 kept", "caf\xC3\xA9.c", "caf\xC3\xA9.c", false},
        {"backslash alone is utf-8", "a\\b.c", "a\\b.c", false},
        {"latin-1 byte", "caf\xE9.c", "caf\\xE9.c", true},
        {"backslash doubled once escaping", "a\\\xFF", "a\\\\\\xFF", true},
        {"overlong slash", "\xC0\xAF", "\\xC0\\xAF", true},
        {"surrogate half", "\xED\xA0\x80", "\\xED\\xA0\\x80", true},
        {"cut sequence at the end", "ok\xE2\x82", "ok\\xE2\\x82", true},
        {"four-byte kept", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", true},
    };
    for (const Case &c : cases) {
        // Starting from the opposite value proves that the function sets the flag in both
        // directions.
        bool bEscaped = !c.bEscaped;
        EXPECT_EQ(fnJsonText(c.szBytes, &bEscaped), c.szText) << c.szName;
        EXPECT_EQ(bEscaped, c.bEscaped) << c.szName;
        // Whatever the bytes, the JSON library can write the text.
        EXPECT_NO_THROW(nlohmann::json(fnJsonText(c.szBytes, &bEscaped)).dump()) << c.szName;
    }
}

TEST(ExtOption, ParsesExtensionAndStyle) {
    struct Case {
        const char *szValue;
        bool bOk;
        const char *szExt;
        short nLanguage;
    };
    const std::vector<Case> cases = {
        {"inc=fortran", true, "inc", FL_FORTRAN77},
        {".H=c", true, "h", FL_C},
        {"txt=none", true, "txt", FL_NONE},
        {"inl=c++", true, "inl", FL_CPP},
        {"inc=fortran90", true, "inc", FL_FORTRAN90},
        {"inc", false, "", 0},
        {"=c", false, "", 0},
        {"inc=pascal", false, "", 0},
        {"a.b=c", false, "", 0},
        {"a/b=c", false, "", 0},
    };
    for (const Case &c : cases) {
        ExtStyle ext{"", 0};
        EXPECT_EQ(fnParseExtOption(c.szValue, &ext), c.bOk) << c.szValue;
        if (c.bOk) {
            EXPECT_EQ(ext.szExt, c.szExt) << c.szValue;
            EXPECT_EQ(ext.nLanguage, c.nLanguage) << c.szValue;
        }
    }
}

// What a walk counts, and as what, by each rule set: the classic walk keeps the extensions it
// always had, the modern one takes every file type of C, C++ and FORTRAN, headers included.
TEST(WalkLanguage, SourceExtensionsAndExtOptions) {
    struct Case {
        const char *szName;
        short nClassic;
        short nModern;
    };
    const std::vector<Case> cases = {
        {"a.c", FL_C, FL_C},
        {"a.CPP", FL_C, FL_CPP},
        {"a.cxx", FL_C, FL_CPP},
        {"a.c++", FL_C, FL_CPP},
        {"a.test.cc", FL_C, FL_CPP},
        {"lib.v2.c", FL_C, FL_C},
        {"a.C", FL_C, FL_CPP},
        {"a.f", FL_FORTRAN77, FL_FORTRAN77},
        {"A.FOR", FL_FORTRAN77, FL_FORTRAN77},
        {"a.f77", FL_FORTRAN77, FL_FORTRAN77},
        {"a.F", FL_FORTRAN77, FL_FORTRAN77},
        {"a.f90", 0, FL_FORTRAN90},
        {"a.F90", 0, FL_FORTRAN90},
        {"a.f08", 0, FL_FORTRAN90},
        {"a.h", 0, FL_C},
        {"a.hpp", 0, FL_CPP},
        {"a.ipp", 0, FL_CPP},
        {"a.inc", FL_FORTRAN77, FL_FORTRAN77}, // --ext
        {"a.hh", FL_NONE, FL_NONE},            // --ext: the last that names hh wins
        {"a.csv", 0, 0},
        {"a.cfg", 0, 0},
        {"style.css", 0, 0},
        {"Makefile", 0, 0},
        {"a.", 0, 0},
    };
    TreeOptions opts;
    opts.exts = {{"hh", FL_C}, {"inc", FL_FORTRAN77}, {"hh", FL_NONE}};
    for (short nRules : {RS_CLASSIC, RS_MODERN}) {
        opts.settings.nRules = nRules;
        for (const Case &c : cases)
            EXPECT_EQ(fnWalkLanguage(opts, c.szName), nRules == RS_MODERN ? c.nModern : c.nClassic)
                << c.szName << (nRules == RS_MODERN ? " (modern)" : " (classic)");
    }
}

} // namespace

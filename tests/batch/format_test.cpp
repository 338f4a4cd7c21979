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
        short nStyle;
    };
    // A leading dot is dropped and capitals are lowered, so ".H" is stored as "h". An empty
    // extension, a dot or slash inside it, a missing style and an unknown style are refused.
    const std::vector<Case> cases = {
        {"inc=fortran", true, "inc", FS_FORTRAN},
        {".H=c", true, "h", FS_C},
        {"txt=none", true, "txt", FS_NONE},
        {"inc", false, "", 0},
        {"=c", false, "", 0},
        {"inc=pascal", false, "", 0},
        {"a.b=c", false, "", 0},
        {"a/b=c", false, "", 0},
    };
    for (const Case &c : cases) {
        ExtStyle ext{"", 0};
        EXPECT_EQ(fnParseExtOption(c.szValue, &ext), c.bOk) << c.szValue;
        // After a refusal the contents of ext are not checked, so callers should rely on the
        // result alone.
        if (c.bOk) {
            EXPECT_EQ(ext.szExt, c.szExt) << c.szValue;
            EXPECT_EQ(ext.nStyle, c.nStyle) << c.szValue;
        }
    }
}

TEST(WalkStyle, SourceExtensionsAndExtOptions) {
    TreeOptions opts;
    // The entries have the form the option parser gives, lower case without a dot. The two for h
    // test their order: the later one decides.
    opts.exts = {{"h", FS_C}, {"inc", FS_FORTRAN}, {"h", FS_NONE}};
    struct Case {
        const char *szName;
        short nStyle;
    };
    const std::vector<Case> cases = {
        {"a.c", FS_C},         {"a.CPP", FS_C},       {"a.cxx", FS_C},
        {"a.c++", FS_C},       {"a.test.cc", FS_C},   {"a.f", FS_FORTRAN},
        {"A.FOR", FS_FORTRAN}, {"a.f77", FS_FORTRAN}, {"a.inc", FS_FORTRAN},
        {"a.h", FS_NONE}, // the last --ext naming h wins
        {"a.csv", 0},     // the letter after the dot is not enough in a walk
        {"a.cfg", 0},          {"Makefile", 0},       {"a.", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fnWalkStyle(opts, c.szName), c.nStyle) << c.szName;
    EXPECT_EQ(fnWalkStyle(TreeOptions{}, "a.h"), 0) << "headers need --ext";
}

} // namespace

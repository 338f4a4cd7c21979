/*
 * Checks how settings come out of and go into the INI file, using a real file in a temporary
 * directory made for each test. The fixture points TALLYQUILL_HOME there, so the store functions
 * work on that file and not on the user's own. Load tests write raw text with put and compare the
 * fields afterwards, which start out filled with a wrong pattern. Store tests compare the whole
 * text from get, so the order of the keys and the blank lines between sections count too. The last
 * two tests change the surroundings instead: a decimal-comma locale and a home directory that
 * cannot be created.
 */
#include "settings/store.h"

#include "platform/testing.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class StoreTest : public ::testing::Test {
  protected:
    std::string m_szHome;
    Settings m_settings;

    void SetUp() override {
        TestReset();
        // mkdtemp replaces the six X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char szTemplate[] = "/tmp/tq_store_XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        m_szHome = szTemplate;
        // The final 1 replaces a value already in the environment; with 0 a developer's own
        // setting would win and the tests would touch real settings.
        setenv("TALLYQUILL_HOME", m_szHome.c_str(), 1);
        // Every field wrong, so that a field the load forgets shows.
        std::memset(static_cast<void *>(&m_settings), 0x5A, sizeof m_settings);
    }
    void TearDown() override {
        unsetenv("TALLYQUILL_HOME");
        std::string szCommand = "rm -rf '" + m_szHome + "'";
        ASSERT_EQ(std::system(szCommand.c_str()), 0);
    }
    // Replaces the whole file. The temporary stream is closed at the end of the statement, so the
    // text is on disk before the next load.
    void put(const std::string &szContent) {
        std::ofstream(m_szHome + "/" INI_FILE, std::ios::binary) << szContent;
    }
    // A file that cannot be opened gives an empty string, just as an empty file does.
    std::string get() {
        std::ifstream in(m_szHome + "/" INI_FILE, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

// What the system fixed font's description gives before the file is read.
LOGFONT fixedFont() {
    // Zeroing the whole structure also clears the bytes behind the face name's terminator, which
    // the memcmp checks compare.
    LOGFONT lf = {};
    lf.lfHeight = -13;
    lf.lfWidth = 7;
    lf.lfWeight = 400;
    lf.lfCharSet = 0;
    lf.lfPitchAndFamily = 0x31;
    std::strcpy(lf.lfFaceName, "Monospace");
    return lf;
}

TEST_F(StoreTest, NoFileGivesTheDefaults) {
    LOGFONT lf = fixedFont();
    // Starts at 99 so that the 0 expected below proves that the load writes the size even without
    // a file.
    short nPntSize = 99;
    Settings_Load(&m_settings, &lf, &nPntSize);
    EXPECT_EQ(m_settings.nColorScheme, 220);
    EXPECT_EQ(m_settings.nSpacing, VS_SINGLE);
    EXPECT_EQ(m_settings.nLineNum, LN_ON);
    EXPECT_EQ(m_settings.nScrLineStyle, SL_FILE_LINES);
    EXPECT_EQ(m_settings.nTwoLine, FT_ONE_LINE);
    EXPECT_EQ(m_settings.nOrphanAdjust, OA_LEFT);
    EXPECT_EQ(m_settings.nTabs, 8);
    EXPECT_EQ(m_settings.nGdiVersion, GDI_VERSION1);
    EXPECT_DOUBLE_EQ(m_settings.dMarginTB, 0.80);
    EXPECT_DOUBLE_EQ(m_settings.dMarginLR, 0.60);
    EXPECT_EQ(m_settings.nRules, RS_CLASSIC);
    LOGFONT expected = fixedFont();
    EXPECT_EQ(std::memcmp(&lf, &expected, sizeof lf), 0);
    EXPECT_EQ(nPntSize, 0);
    EXPECT_EQ(access((m_szHome + "/" INI_FILE).c_str(), F_OK), -1); // reading writes nothing
}

// Values are converted and cut to the field's width but not checked against the known choices. The
// tab width is the one exception here.
TEST_F(StoreTest, HandEditedValuesAreTakenUnvalidated) {
    put("[Colors]\ncolorscheme=70000\n"
        "[Display]\ncolors=16\n"
        "[VertSpace]\nspacing=999\n"
        "[LineNum]\nlinenumflag=65535\n"
        "[ScrLineStyle]\nscrlinestylflag=141\n"
        "[TwoLineTop]\ntwolineflag=junk\n"
        "[OrphanAdj]\norphanadjustflag=191\n"
        "[Tabs]\ntabsflag=40\n"
        "[PrntrGDIVer]\nversion=-3\n"
        "[Margins]\nmargintb=abc\nmarginlr= 1.5x\n");
    Settings_LoadColorScheme(&m_settings);
    Settings_LoadOptions(&m_settings);
    // The low 16 bits count: 70000 - 65536 = 4464. In the same way 65535 comes back as -1 from the
    // signed line number flag below.
    EXPECT_EQ(m_settings.nColorScheme, (short)(70000 & 0xFFFF));
    EXPECT_EQ(m_settings.nDisplayColors, 16);
    EXPECT_EQ(m_settings.nSpacing, 999);
    EXPECT_EQ(m_settings.nLineNum, -1);
    EXPECT_EQ(m_settings.nScrLineStyle, SL_PRINTER_LINES);
    EXPECT_EQ(m_settings.nTwoLine, 0);
    EXPECT_EQ(m_settings.nOrphanAdjust, OA_RIGHT);
    EXPECT_EQ(m_settings.nTabs, 16) << "spaces per tab are limited as the dialog limits them";
    EXPECT_EQ(m_settings.nGdiVersion, 0); // no digits lead
    EXPECT_DOUBLE_EQ(m_settings.dMarginTB, 0.0);
    // The blank before the number is skipped and reading stops at the x, whereas "abc" above has
    // no number to start with and gives 0.
    EXPECT_DOUBLE_EQ(m_settings.dMarginLR, 1.5);
}

TEST_F(StoreTest, RulesAreModernOnlyWhenTheFileSaysSo) {
    struct Case {
        const char *szName;
        const char *szIni;
        short nRules;
    } cases[] = {
        {"no section", "[Tabs]\ntabsflag=4\n", RS_CLASSIC},
        {"modern", "[Rules]\nrules=modern\n", RS_MODERN},
        {"any case, section and key too", "[RULES]\nRules=Modern\n", RS_MODERN},
        {"classic", "[Rules]\nrules=classic\n", RS_CLASSIC},
        {"unknown word", "[Rules]\nrules=newest\n", RS_CLASSIC},
        {"a number", "[Rules]\nrules=1\n", RS_CLASSIC},
        {"empty", "[Rules]\nrules=\n", RS_CLASSIC},
    };
    // The wrong value is put back on each round; otherwise a load that left nRules alone could
    // pass with the result of the case before.
    for (const Case &c : cases) {
        put(c.szIni);
        m_settings.nRules = 0x5A5A;
        Settings_LoadOptions(&m_settings);
        EXPECT_EQ(m_settings.nRules, c.nRules) << c.szName;
    }
}

// The accepted form is narrower than strtod's, which would read "0x10" as 16 and take "nan" and
// "inf". Here "0x10" ends after its first 0. An exponent without digits is dropped, so "1e" is 1,
// while "1.5e-1x" is 0.15.
TEST_F(StoreTest, MarginTextsReadAsPlainDecimals) {
    struct Case {
        const char *szText;
        double dValue;
    } cases[] = {
        {"0.80", 0.80}, {"  \t2.25in", 2.25}, {"-.5", -0.5}, {"+3", 3.0},  {"1e1", 10.0},
        {"1e", 1.0},    {"1.5e-1x", 0.15},    {"7.", 7.0},   {".", 0.0},   {"", 0.0},
        {"0x10", 0.0},  {"nan", 0.0},         {"inf", 0.0},  {"- 1", 0.0}, {"1,5", 1.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(Settings_ParseDecimal(c.szText), c.dValue) << c.szText;
}

TEST_F(StoreTest, OtherSpellingsOfSectionsAndKeysAreFound) {
    // Three spellings that differ only in case from those used elsewhere: the section, a key with
    // a capital I, and a key all in capitals.
    put("[Vertspace]\nspacing=112\n[FontInfo]\nlogicalf.Italic=1\nLOGICALF.FACENAME=Courier\n");
    LOGFONT lf = fixedFont();
    short nPntSize;
    Settings_Load(&m_settings, &lf, &nPntSize);
    EXPECT_EQ(m_settings.nSpacing, VS_150);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_STREQ(lf.lfFaceName, "Courier");
}

TEST_F(StoreTest, FontKeysRoundTrip) {
    // The fields are given in LOGFONT's order, and the rest of the face name is filled with zeros,
    // which the memcmp below relies on.
    LOGFONT chosen = {-17, 9, 900, 450, 700, 1, 1, 1, 204, 3, 2, 1, 0x31, "DejaVu Sans Mono"};
    EXPECT_TRUE(Settings_StoreFont(&chosen, 105));
    EXPECT_EQ(get(), "[FontInfo]\n"
                     "logicalf.height=-17\n"
                     "logicalf.width=9\n"
                     "logicalf.escapement=900\n"
                     "logicalf.orientation=450\n"
                     "logicalf.weight=700\n"
                     "logicalf.Italic=1\n"
                     "logicalf.underline=1\n"
                     "logicalf.strikeout=1\n"
                     "logicalf.charset=204\n"
                     "logicalf.outprecision=3\n"
                     "logicalf.clipprecision=2\n"
                     "logicalf.quality=1\n"
                     "logicalf.pitchandfamily=49\n"
                     "logicalf.facename=DejaVu Sans Mono\n"
                     "logicalf.npntsizetenths=105\n");
    // A negative number has no leading digits: the stored height and width read as 0, which
    // does not matter since start-up recomputes both from the point size.
    LOGFONT lf = fixedFont();
    short nPntSize = 0;
    Settings_LoadFont(&lf, &nPntSize);
    LOGFONT expected = chosen;
    // Only the height differs after the round trip: "-17" reads as 0, while the width 9 starts
    // with a digit and comes back as it was.
    expected.lfHeight = 0;
    EXPECT_EQ(std::memcmp(&lf, &expected, sizeof lf), 0);
    EXPECT_EQ(nPntSize, 105);
}

TEST_F(StoreTest, FontFieldsKeepTheirWidth) {
    put("[FontInfo]\nlogicalf.charset=300\nlogicalf.weight=65936\n"
        "logicalf.facename=0123456789012345678901234567890123456789\n");
    LOGFONT lf = fixedFont();
    short nPntSize;
    Settings_LoadFont(&lf, &nPntSize);
    // Only the low byte fits: 300 - 256 = 44. The weight keeps 16 bits, so 65936 becomes 400. The
    // 40-character face name is cut to 31 characters and a terminator.
    EXPECT_EQ(lf.lfCharSet, 300 & 0xFF);
    EXPECT_EQ(lf.lfWeight, 65936 & 0xFFFF);
    EXPECT_STREQ(lf.lfFaceName, "0123456789012345678901234567890");
    EXPECT_EQ(lf.lfHeight, -13); // missing keys keep the system font's fields
}

TEST_F(StoreTest, FaceNameFillingTheWholeFieldIsStoredWhole) {
    LOGFONT lf = fixedFont();
    // The store has to stop at the field's size by itself, since looking for a terminator would
    // run past the end of the structure.
    std::memset(lf.lfFaceName, 'F', LF_FACESIZE); // no terminating zero
    EXPECT_TRUE(Settings_StoreFaceName(&lf));
    EXPECT_EQ(get(), "[FontInfo]\nlogicalf.facename=" + std::string(LF_FACESIZE, 'F') + "\n");
}

TEST_F(StoreTest, IntegersAndMarginsAreWrittenInTheirForms) {
    EXPECT_TRUE(Settings_StoreInt("Vertspace", "spacing", 113));
    EXPECT_TRUE(Settings_StoreInt(INI_SEC_TABS, INI_KEY_TABS, -4));
    EXPECT_TRUE(Settings_StoreMargins(0.8, 1.126));
    // The key exists by now, so its value is replaced where it stands and margintb stays ahead of
    // marginlr. Margins get two decimals: 1.126 is written as 1.13.
    EXPECT_TRUE(Settings_StoreMargin(INI_KEY_MARGINTB, 2.0));
    EXPECT_EQ(get(), "[Vertspace]\nspacing=113\n\n[Tabs]\ntabsflag=-4\n\n"
                     "[Margins]\nmargintb=2.00\nmarginlr=1.13\n");
    Settings_LoadOptions(&m_settings);
    EXPECT_EQ(m_settings.nSpacing, VS_200);
    EXPECT_DOUBLE_EQ(m_settings.dMarginTB, 2.0);
    EXPECT_DOUBLE_EQ(m_settings.dMarginLR, 1.13);
}

// Puts the numeric locale back however the test ends.
struct NumericLocaleGuard {
    // A copy, because a later setlocale call may overwrite the string that the query returned.
    std::string szSaved;
    NumericLocaleGuard() {
        const char *szOld = std::setlocale(LC_NUMERIC, nullptr);
        szSaved = szOld ? szOld : "C";
    }
    ~NumericLocaleGuard() { std::setlocale(LC_NUMERIC, szSaved.c_str()); }
};

TEST_F(StoreTest, MarginsUseAPointInEveryLocale) {
    {
        NumericLocaleGuard guard;
        // scripts/setup.sh generates de_DE.UTF-8: without a comma locale this test would prove
        // nothing, so its absence is a failure, not a skip.
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") &&
            !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
            FAIL() << "no locale with a decimal comma (de_DE.UTF-8): run scripts/setup.sh";
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        EXPECT_TRUE(Settings_StoreMargins(0.75, 1.5));
        // The load also runs under the comma locale. A conversion that followed the locale would
        // stop at the point and read 0.75 as 0.
        Settings_LoadOptions(&m_settings);
    }
    EXPECT_EQ(get(), "[Margins]\nmargintb=0.75\nmarginlr=1.50\n");
    EXPECT_DOUBLE_EQ(m_settings.dMarginTB, 0.75);
    EXPECT_DOUBLE_EQ(m_settings.dMarginLR, 1.5);
}

TEST_F(StoreTest, FailedWriteLeavesMemoryAlone) {
    std::ofstream(m_szHome + "/plain") << "x";
    // The new home lies below a regular file, so creating it fails even for root, which a test
    // built on file permissions could not promise. m_szHome is unchanged, and TearDown still
    // removes the real directory.
    setenv("TALLYQUILL_HOME", (m_szHome + "/plain/sub").c_str(), 1);
    m_settings.nSpacing = VS_120;
    EXPECT_FALSE(Settings_StoreInt(INI_SEC_VERTSPACE, INI_KEY_SPACING, VS_120));
    EXPECT_EQ(m_settings.nSpacing, VS_120);
}

} // namespace

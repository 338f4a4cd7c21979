#include "settings/store.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <strings.h>

#define MARGIN_TEXT_SIZE 150

// The one-key-a-section options, in the order the main window's creation reads them.
struct IntOption {
    const char *szSection;
    const char *szKey;
    short nDefault;
    short Settings::*pnField;
};

static const IntOption s_aOptions[] = {
    {INI_SEC_VERTSPACE, INI_KEY_SPACING, VS_SINGLE, &Settings::nSpacing},
    {INI_SEC_LINENUM, INI_KEY_LINENUM, LN_ON, &Settings::nLineNum},
    {INI_SEC_SCRLINESTYLE, INI_KEY_SCRLINESTYLE, SL_FILE_LINES, &Settings::nScrLineStyle},
    {INI_SEC_TWOLINETOP, INI_KEY_TWOLINE, FT_ONE_LINE, &Settings::nTwoLine},
    {INI_SEC_ORPHANADJ, INI_KEY_ORPHANADJUST, OA_LEFT, &Settings::nOrphanAdjust},
    {INI_SEC_TABS, INI_KEY_TABS, 8, &Settings::nTabs},
    {INI_SEC_GDIVERSION, INI_KEY_GDIVERSION, GDI_VERSION1, &Settings::nGdiVersion},
};

// The numeric "FontInfo" keys, in the order they are read and written. The font choice has
// always written the italic flag as "logicalf.Italic"; it is the same key to the reader.
struct FontKey {
    const char *szReadKey;
    const char *szStoreKey;
    short LOGFONT::*pnShort; // the 16-bit fields
    BYTE LOGFONT::*pbByte;   // or the byte fields
};

static const FontKey s_aFontKeys[] = {
    {"logicalf.height", "logicalf.height", &LOGFONT::lfHeight, nullptr},
    {"logicalf.width", "logicalf.width", &LOGFONT::lfWidth, nullptr},
    {"logicalf.escapement", "logicalf.escapement", &LOGFONT::lfEscapement, nullptr},
    {"logicalf.orientation", "logicalf.orientation", &LOGFONT::lfOrientation, nullptr},
    {"logicalf.weight", "logicalf.weight", &LOGFONT::lfWeight, nullptr},
    {"logicalf.italic", "logicalf.Italic", nullptr, &LOGFONT::lfItalic},
    {"logicalf.underline", "logicalf.underline", nullptr, &LOGFONT::lfUnderline},
    {"logicalf.strikeout", "logicalf.strikeout", nullptr, &LOGFONT::lfStrikeOut},
    {"logicalf.charset", "logicalf.charset", nullptr, &LOGFONT::lfCharSet},
    {"logicalf.outprecision", "logicalf.outprecision", nullptr, &LOGFONT::lfOutPrecision},
    {"logicalf.clipprecision", "logicalf.clipprecision", nullptr, &LOGFONT::lfClipPrecision},
    {"logicalf.quality", "logicalf.quality", nullptr, &LOGFONT::lfQuality},
    {"logicalf.pitchandfamily", "logicalf.pitchandfamily", nullptr, &LOGFONT::lfPitchAndFamily},
};

// The program's integers are 16-bit: whatever the file holds, only the low 16 bits count.
static short readShort(const char *szSection, const char *szKey, int nDefault) {
    return (short)(WORD)GetPrivateProfileInt(szSection, szKey, nDefault, INI_FILE);
}

void Settings_LoadFont(LOGFONT *plf, short *pnPntSizeTenths) {
    for (const FontKey &key : s_aFontKeys) {
        if (key.pnShort)
            plf->*key.pnShort = readShort(INI_SEC_FONTINFO, key.szReadKey, plf->*key.pnShort);
        else
            plf->*key.pbByte = (BYTE)GetPrivateProfileInt(INI_SEC_FONTINFO, key.szReadKey,
                                                          plf->*key.pbByte, INI_FILE);
    }
    // The default is the field itself, which the read overwrites: take a copy first, and
    // never trust the field to be terminated.
    char szDefault[LF_FACESIZE + 1];
    size_t nLen = strnlen(plf->lfFaceName, LF_FACESIZE);
    std::memcpy(szDefault, plf->lfFaceName, nLen);
    szDefault[nLen] = '\0';
    GetPrivateProfileString(INI_SEC_FONTINFO, INI_KEY_FACENAME, szDefault, plf->lfFaceName,
                            LF_FACESIZE, INI_FILE);
    *pnPntSizeTenths = readShort(INI_SEC_FONTINFO, INI_KEY_PNTSIZE, 0);
}

void Settings_LoadColorScheme(Settings *pSettings) {
    pSettings->nColorScheme = readShort(INI_SEC_COLORS, INI_KEY_COLORSCHEME, CS_FIRST_SCHEME);
    pSettings->nDisplayColors = readShort(INI_SEC_DISPLAY, INI_KEY_DISPLAYCOLORS, 0);
}

static double readMargin(const char *szKey, const char *szDefault) {
    char szText[MARGIN_TEXT_SIZE];
    GetPrivateProfileString(INI_SEC_MARGINS, szKey, szDefault, szText, sizeof szText, INI_FILE);
    return Settings_ParseDecimal(szText);
}

short Settings_LimitTabs(int nTabs) {
    if (nTabs == 0)
        return 1;
    return (unsigned)nTabs > 16 ? 16 : (short)nTabs;
}

void Settings_LoadOptions(Settings *pSettings) {
    for (const IntOption &option : s_aOptions)
        pSettings->*option.pnField = readShort(option.szSection, option.szKey, option.nDefault);
    // A hand-edited 0 or negative value would delete every tab, and "a /<tab>*b" would then
    // open a comment that swallows program lines.
    pSettings->nTabs = Settings_LimitTabs(pSettings->nTabs);
    pSettings->dMarginTB = readMargin(INI_KEY_MARGINTB, "0.80");
    pSettings->dMarginLR = readMargin(INI_KEY_MARGINLR, "0.60");
    char szRules[16];
    GetPrivateProfileString(INI_SEC_RULES, INI_KEY_RULES, "classic", szRules, sizeof szRules,
                            INI_FILE);
    pSettings->nRules = Settings_ParseRules(szRules);
}

short Settings_ParseRules(const char *szText) {
    return strcasecmp(szText, "modern") == 0 ? RS_MODERN : RS_CLASSIC;
}

void Settings_Load(Settings *pSettings, LOGFONT *plf, short *pnPntSizeTenths) {
    Settings_LoadFont(plf, pnPntSizeTenths);
    Settings_LoadColorScheme(pSettings);
    Settings_LoadOptions(pSettings);
}

BOOL Settings_StoreInt(const char *szSection, const char *szKey, int nValue) {
    char szValue[16];
    std::snprintf(szValue, sizeof szValue, "%d", nValue);
    return WritePrivateProfileString(szSection, szKey, szValue, INI_FILE);
}

static locale_t s_cLocale; // the C locale's numbers, made on first use

// Margins are written and read with a '.' whatever the user's locale, so that the file reads
// back the same everywhere: a desktop session may have switched the numbers to a ','.
static locale_t cLocale() {
    if (!s_cLocale)
        s_cLocale = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0);
    return s_cLocale;
}

void Settings_FormatMargin(char *szOut, size_t nSize, double dValue) {
    locale_t c = cLocale();
    locale_t old = c ? uselocale(c) : (locale_t)0;
    std::snprintf(szOut, nSize, "%.2f", dValue);
    if (c)
        uselocale(old);
}

BOOL Settings_StoreMargin(const char *szKey, double dValue) {
    char szValue[512]; // "%.2f" of the largest double is over 300 characters
    Settings_FormatMargin(szValue, sizeof szValue, dValue);
    return WritePrivateProfileString(INI_SEC_MARGINS, szKey, szValue, INI_FILE);
}

BOOL Settings_StoreMargins(double dMarginTB, double dMarginLR) {
    BOOL bTB = Settings_StoreMargin(INI_KEY_MARGINTB, dMarginTB);
    BOOL bLR = Settings_StoreMargin(INI_KEY_MARGINLR, dMarginLR);
    return bTB && bLR;
}

BOOL Settings_StoreFaceName(const LOGFONT *plf) {
    char szFace[LF_FACESIZE + 1];
    size_t nLen = strnlen(plf->lfFaceName, LF_FACESIZE);
    std::memcpy(szFace, plf->lfFaceName, nLen);
    szFace[nLen] = '\0';
    return WritePrivateProfileString(INI_SEC_FONTINFO, INI_KEY_FACENAME, szFace, INI_FILE);
}

BOOL Settings_StoreFont(const LOGFONT *plf, short nPntSizeTenths) {
    BOOL bOk = TRUE;
    for (const FontKey &key : s_aFontKeys) {
        int nValue = key.pnShort ? plf->*key.pnShort : plf->*key.pbByte;
        bOk = Settings_StoreInt(INI_SEC_FONTINFO, key.szStoreKey, nValue) && bOk;
    }
    bOk = Settings_StoreFaceName(plf) && bOk;
    return Settings_StoreInt(INI_SEC_FONTINFO, INI_KEY_PNTSIZE, nPntSizeTenths) && bOk;
}

static bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

static const char *skipWhiteSpace(const char *p) {
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    return p;
}

int Settings_ParseInteger(const char *szText) {
    const char *p = skipWhiteSpace(szText);
    bool bNegative = *p == '-';
    if (*p == '+' || *p == '-')
        p++;
    long long n = 0;
    for (; isDigit(*p); p++)
        if (n <= INT_MAX)
            n = n * 10 + (*p - '0');
    if (bNegative)
        n = -n;
    return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : (int)n;
}

static const char *copyDigits(const char *p, std::string *pOut) {
    while (isDigit(*p))
        *pOut += *p++;
    return p;
}

// Only a plain decimal number is taken: strtod would also read hexadecimal, "inf" and "nan",
// and a margin of "nan" would slip through every later range limit.
double Settings_ParseDecimal(const char *szText) {
    const char *p = skipWhiteSpace(szText);
    std::string szNumber;
    if (*p == '+' || *p == '-')
        szNumber += *p++;
    size_t nBefore = szNumber.size();
    p = copyDigits(p, &szNumber);
    bool bDigits = szNumber.size() > nBefore;
    if (*p == '.') {
        szNumber += *p++;
        size_t nPoint = szNumber.size();
        p = copyDigits(p, &szNumber);
        bDigits = bDigits || szNumber.size() > nPoint;
    }
    if (!bDigits)
        return 0.0;
    if (*p == 'e' || *p == 'E') {
        const char *pExp = p + 1;
        if (*pExp == '+' || *pExp == '-')
            pExp++;
        if (isDigit(*pExp)) {
            szNumber.append(p, pExp - p);
            copyDigits(pExp, &szNumber);
        }
    }
    locale_t c = cLocale();
    return c ? strtod_l(szNumber.c_str(), nullptr, c) : std::strtod(szNumber.c_str(), nullptr);
}

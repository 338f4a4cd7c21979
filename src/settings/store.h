// The options in TLYQUILL.INI: read once while the main window is created, then written key
// by key as each dialog is confirmed. Reads and writes go through the profile functions only,
// so section and key names match without regard to case.
#pragma once

#include "model/options.h"
#include "platform/win.h"

#define INI_FILE "TLYQUILL.INI"

#define INI_SEC_COLORS "Colors"
#define INI_KEY_COLORSCHEME "colorscheme"
// For users of low-colour displays: "colors=16" makes the colour schemes fall back as on VGA.
#define INI_SEC_DISPLAY "Display"
#define INI_KEY_DISPLAYCOLORS "colors"
#define INI_SEC_VERTSPACE "VertSpace"
// General Options has always written the spacing under this spelling; to the profile functions
// it is the same section.
#define INI_SEC_VERTSPACE_STORED "Vertspace"
#define INI_KEY_SPACING "spacing"
#define INI_SEC_LINENUM "LineNum"
#define INI_KEY_LINENUM "linenumflag"
#define INI_SEC_SCRLINESTYLE "ScrLineStyle"
#define INI_KEY_SCRLINESTYLE "scrlinestylflag"
#define INI_SEC_TWOLINETOP "TwoLineTop"
#define INI_KEY_TWOLINE "twolineflag"
#define INI_SEC_ORPHANADJ "OrphanAdj"
#define INI_KEY_ORPHANADJUST "orphanadjustflag"
#define INI_SEC_TABS "Tabs"
#define INI_KEY_TABS "tabsflag"
#define INI_SEC_GDIVERSION "PrntrGDIVer"
#define INI_KEY_GDIVERSION "version"
#define INI_SEC_MARGINS "Margins"
#define INI_KEY_MARGINTB "margintb"
#define INI_KEY_MARGINLR "marginlr"
#define INI_SEC_FONTINFO "FontInfo"
// "rules=modern" makes the classifiers count by the modern rules; anything else, or no key,
// keeps the classic ones.
#define INI_SEC_RULES "Rules"
#define INI_KEY_RULES "rules"
#define INI_KEY_FACENAME "logicalf.facename"
#define INI_KEY_PNTSIZE "logicalf.npntsizetenths"

// Overrides each field of *plf, which the caller has filled with the system fixed font, from
// "FontInfo" (the current field is each key's default), and reads the point size in tenths.
void Settings_LoadFont(LOGFONT *plf, short *pnPntSizeTenths);
// The colour scheme into *pSettings; the caller applies it.
void Settings_LoadColorScheme(Settings *pSettings);
// Spaces per tab as the General Options dialog keeps them: 0 becomes 1, and anything above 16
// in an unsigned comparison (so every negative value too) becomes 16.
short Settings_LimitTabs(int nTabs);
// Spacing, line numbers, screen lines, Function Top, orphans, tabs, GDI version, margins and
// the rule set into *pSettings. Only the spaces per tab are limited, as the dialog limits them;
// every other option's user copes with a hand-edited value.
void Settings_LoadOptions(Settings *pSettings);
// All three, in the order the main window's creation reads them.
void Settings_Load(Settings *pSettings, LOGFONT *plf, short *pnPntSizeTenths);

// Writes return whether the file took the value; the program carries on either way, with the
// value in memory in force until it ends.
BOOL Settings_StoreInt(const char *szSection, const char *szKey, int nValue);
// One margin key of "Margins", two decimals.
BOOL Settings_StoreMargin(const char *szKey, double dValue);
// Both margins: when either one changed both are written.
BOOL Settings_StoreMargins(double dMarginTB, double dMarginLR);
BOOL Settings_StoreFaceName(const LOGFONT *plf);
// The 15 "FontInfo" keys of a font choice, in the order the choice writes them.
BOOL Settings_StoreFont(const LOGFONT *plf, short nPntSizeTenths);

// A margin text as a decimal number: leading white space skipped, the number ends at the
// first character that cannot continue it, no number gives 0.0.
double Settings_ParseDecimal(const char *szText);
// RS_MODERN for "modern" (in any case), RS_CLASSIC for anything else.
short Settings_ParseRules(const char *szText);
// A margin as the file and the dialogs show it: two decimals, with a '.' whatever the locale.
void Settings_FormatMargin(char *szOut, size_t nSize, double dValue);
// A typed number as a signed decimal integer: leading white space skipped, an optional sign,
// then digits up to the first other character; no digits give 0. Values beyond the int range
// stop growing at its ends.
int Settings_ParseInteger(const char *szText);

// The options record and the program-wide values the model reads. The settings store fills it
// from TLYQUILL.INI; choice-valued options hold the id of the dialog control of the choice.
#pragma once

#include "platform/win.h"

#define FS_C 130
#define FS_FORTRAN 131
#define FS_NONE 132

#define SL_FILE_LINES 140
#define SL_PRINTER_LINES 141

#define VS_SINGLE 110
#define VS_120 111
#define VS_150 112
#define VS_200 113
#define LN_ON 120
#define LN_OFF 121
#define FT_ONE_LINE 150
#define FT_TWO_LINES 151
#define OA_LEFT 190
#define OA_RIGHT 191
#define GDI_VERSION1 210
#define GDI_VERSION2 211
#define CS_FIRST_SCHEME 220
#define CS_LAST_SCHEME 225
// The rule sets the classifiers count by: the classic rules, or the modern ones that read C,
// C++ and FORTRAN as today's compilers do.
#define RS_CLASSIC 0
#define RS_MODERN 1

struct Settings {
    short nColorScheme;   // 220-225; 220
    short nSpacing;       // 110-113; 110
    short nLineNum;       // 120 on, 121 off; 120
    short nScrLineStyle;  // ScreenLineMode, 140 File Lines or 141 Printer Lines; 140
    short nTwoLine;       // Function Top, 150 One Line or 151 Two Lines; 150
    short nOrphanAdjust;  // 190 Left, 191 Right; 190
    short nTabs;          // spaces per tab; 8 (a hand-edited INI may hold any value)
    short nGdiVersion;    // 210 Version 1, 211 Version 2; 210
    double dMarginTB;     // top and bottom margin, inches; 0.80
    double dMarginLR;     // left and right margin, inches; 0.60
    short nFileStyle;     // FileStyle, not stored; 132 at start
    WORD nRptFirstPage;   // report page limits, not stored; 1
    WORD nRptLastPage;    // 1
    short nDisplayColors; // colours the display is taken to show (16: VGA); 0, its own depth
    short nRules;         // RS_CLASSIC or RS_MODERN; RS_CLASSIC
};

extern Settings g_settings;

// The defaults of a fresh install, before TLYQUILL.INI is read.
void fnDefaultSettings(Settings *pSettings);

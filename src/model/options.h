// The options record. The settings store fills it from TLYQUILL.INI; choice-valued options hold
// the id of the dialog control of the choice. Whoever runs the model hands it the record.
#pragma once

#include "model/types.h"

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
    short nColorScheme = 220;            // 220-225
    short nSpacing = VS_SINGLE;          // 110-113
    short nLineNum = LN_ON;              // 120 on, 121 off
    short nScrLineStyle = SL_FILE_LINES; // ScreenLineMode, 140 File Lines or 141 Printer Lines
    short nTwoLine = FT_ONE_LINE;        // Function Top, 150 One Line or 151 Two Lines
    short nOrphanAdjust = OA_LEFT;       // 190 Left, 191 Right
    short nTabs = 8;                     // spaces per tab (a hand-edited INI may hold any value)
    short nGdiVersion = GDI_VERSION1;    // 210 Version 1, 211 Version 2
    double dMarginTB = 0.80;             // top and bottom margin, inches
    double dMarginLR = 0.60;             // left and right margin, inches
    WORD nRptFirstPage = 1;              // report page limits, not stored
    WORD nRptLastPage = 1;
    short nDisplayColors = 0;  // colours the display is taken to show (16: VGA); 0, its own
    short nRules = RS_CLASSIC; // RS_CLASSIC or RS_MODERN
};

// The defaults of a fresh install, before TLYQUILL.INI is read.
inline void fnDefaultSettings(Settings *pSettings) {
    *pSettings = Settings{};
}

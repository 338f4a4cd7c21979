/*
 * Describes the colour scheme dialog in constant tables, one row of controls for each scheme, and
 * hands the template to the platform layer. The ids carry the link to the schemes: a radio
 * button's id is the scheme number itself, and a colour name's id follows from its row and column.
 * Scheme 223 is row 3, so its names have the ids 240 + 4 x 3 = 252 to 255. Adding or moving a
 * scheme therefore means changing its button, its four names and their ids together.
 */
#include "res/colorchoice.h"
#include "res/restable.h"

#include "res/tlyqicon.h"

#include "platform/win.h"

// Dialog units. Radio button n (220 + n) and the names of its scheme share the row
// y = 64 + 16 n; the columns start at x = 40, 90, 140 and 190. The names repeat the schemes of
// shell/colorscheme.cpp; a test holds the two together.
#define CC_WIDTH 252
// The last row of names starts at 64 + 16 x 5 = 144 and ends at 156; OK and Cancel run from 176 to
// 190, which leaves 12 units below them. One more row, at 160, would end at 172 and still fit
// above the buttons; a second one would need a taller box and lower buttons.
#define CC_HEIGHT 202

// clang-format off
static const DLGITEMRES s_colorChoiceItems[] = {
    {"STATIC", "Tallyquill", IDC_CC_TITLE, SS_CENTER, 0, 12, CC_WIDTH, 8},
    {"STATIC", "Color Choices", IDC_CC_SUBTITLE, SS_CENTER, 0, 24, CC_WIDTH, 8},
    {"STATIC", "#" STRINGIZE(IDI_TLYQ), IDC_CC_ICON, SS_ICON, 8, 8, 20, 20},
    {"STATIC", "TEXT", IDC_CC_HEADING + 0, SS_LEFT, 40, 44, 36, 12},
    {"STATIC", "CLICKED", IDC_CC_HEADING + 1, SS_LEFT, 90, 44, 48, 12},
    {"STATIC", "CORONA", IDC_CC_HEADING + 2, SS_LEFT, 140, 44, 48, 12},
    {"STATIC", "BACKDROP", IDC_CC_HEADING + 3, SS_LEFT, 190, 44, 48, 12},
    {"BUTTON", "", IDC_CC_SCHEME + 0, BS_RADIOBUTTON | WS_TABSTOP | WS_GROUP, 18, 64, 8, 8},
    {"BUTTON", "", IDC_CC_SCHEME + 1, BS_RADIOBUTTON | WS_TABSTOP, 18, 80, 8, 8},
    {"BUTTON", "", IDC_CC_SCHEME + 2, BS_RADIOBUTTON | WS_TABSTOP, 18, 96, 8, 8},
    {"BUTTON", "", IDC_CC_SCHEME + 3, BS_RADIOBUTTON | WS_TABSTOP, 18, 112, 8, 8},
    {"BUTTON", "", IDC_CC_SCHEME + 4, BS_RADIOBUTTON | WS_TABSTOP, 18, 128, 8, 8},
    {"BUTTON", "", IDC_CC_SCHEME + 5, BS_RADIOBUTTON | WS_TABSTOP, 18, 144, 8, 8},
    {"STATIC", "Black", IDC_CC_NAME + 0, SS_LEFT | WS_GROUP, 40, 64, 40, 12},
    {"STATIC", "Black", IDC_CC_NAME + 1, SS_LEFT, 90, 64, 40, 12},
    {"STATIC", "Gray", IDC_CC_NAME + 2, SS_LEFT, 140, 64, 40, 12},
    {"STATIC", "White", IDC_CC_NAME + 3, SS_LEFT, 190, 64, 40, 12},
    {"STATIC", "Black", IDC_CC_NAME + 4, SS_LEFT, 40, 80, 40, 12},
    {"STATIC", "Purple", IDC_CC_NAME + 5, SS_LEFT, 90, 80, 40, 12},
    {"STATIC", "Gray", IDC_CC_NAME + 6, SS_LEFT, 140, 80, 40, 12},
    {"STATIC", "White", IDC_CC_NAME + 7, SS_LEFT, 190, 80, 40, 12},
    {"STATIC", "Black", IDC_CC_NAME + 8, SS_LEFT, 40, 96, 40, 12},
    {"STATIC", "Black", IDC_CC_NAME + 9, SS_LEFT, 90, 96, 40, 12},
    {"STATIC", "Gray", IDC_CC_NAME + 10, SS_LEFT, 140, 96, 40, 12},
    {"STATIC", "Off White", IDC_CC_NAME + 11, SS_LEFT, 190, 96, 40, 12},
    {"STATIC", "Black", IDC_CC_NAME + 12, SS_LEFT, 40, 112, 40, 12},
    {"STATIC", "Black", IDC_CC_NAME + 13, SS_LEFT, 90, 112, 40, 12},
    {"STATIC", "Maroon", IDC_CC_NAME + 14, SS_LEFT, 140, 112, 40, 12},
    {"STATIC", "Off White", IDC_CC_NAME + 15, SS_LEFT, 190, 112, 40, 12},
    {"STATIC", "Maroon", IDC_CC_NAME + 16, SS_LEFT, 40, 128, 40, 12},
    {"STATIC", "Black", IDC_CC_NAME + 17, SS_LEFT, 90, 128, 40, 12},
    {"STATIC", "Maroon", IDC_CC_NAME + 18, SS_LEFT, 140, 128, 40, 12},
    {"STATIC", "Black", IDC_CC_NAME + 19, SS_LEFT, 190, 128, 40, 12},
    {"STATIC", "White", IDC_CC_NAME + 20, SS_LEFT, 40, 144, 40, 12},
    {"STATIC", "Gray", IDC_CC_NAME + 21, SS_LEFT, 90, 144, 40, 12},
    {"STATIC", "Maroon", IDC_CC_NAME + 22, SS_LEFT, 140, 144, 40, 12},
    {"STATIC", "Black", IDC_CC_NAME + 23, SS_LEFT, 190, 144, 40, 12},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 58, 176, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 156, 176, 40, 14},
};
// clang-format on

static const DLGRES s_colorChoiceDialog[] = {
    {COLORCHOICE_TEMPLATE, "", DS_MODALFRAME | WS_POPUP | WS_DLGFRAME, 20, 20, CC_WIDTH, CC_HEIGHT,
     nullptr, 0, s_colorChoiceItems, COUNT(s_colorChoiceItems)},
};

// Each call hands the table over again, so the function belongs in the start-up sequence of
// fnAddResources, which calls it once.
void fnAddColorChoiceDialog() {
    PlatformAddDialogs(s_colorChoiceDialog, COUNT(s_colorChoiceDialog));
}

/*
 * Lays out the General Options dialog in one constant table and registers it with the platform
 * layer. Each radio button has its option value as its control id, so the dialog procedure can
 * keep a clicked id directly as the choice. The values of one group must be consecutive, because
 * the group is checked and cleared as a range of ids.
 */
#include "res/genoptions.h"
#include "res/restable.h"

#include "model/options.h"
#include "platform/win.h"

// Dialog units.
#define GO_WIDTH 229
// The Margins box reaches lowest, to 109 + 57 = 166, and the File Style box furthest right, to 159
// + 66 = 225. Both leave 4 units to the edge of the dialog, so a larger group box needs larger
// dimensions here.
#define GO_HEIGHT 170

#define GROUPBOX (BS_GROUPBOX | WS_GROUP)
// WS_GROUP opens a group that lasts until the next control with WS_GROUP, and the arrow keys move
// within it. The order of the table therefore matters: the first button of a group takes this
// style, the others NEXT_RADIO, and the group box after them closes the group.
#define FIRST_RADIO (BS_RADIOBUTTON | WS_TABSTOP | WS_GROUP)
#define NEXT_RADIO BS_RADIOBUTTON
// ES_AUTOHSCROLL lets the text scroll, so a number wider than the field can still be typed.
#define FIELD (ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP)

// The radio buttons do not check themselves: the dialog procedure checks the clicked one
// within its group. "FORTRAN 77" and "Left and Right" are a few units wider than they were
// first drawn: the desktop's dialog font and its wider radio marks clipped and wrapped them.
// clang-format off
static const DLGITEMRES s_genOptionsItems[] = {
    {"BUTTON", "&Screen Lines", IDC_GO_SCRLINES_BOX, GROUPBOX, 4, 8, 66, 46},
    {"BUTTON", "&File Lines", SL_FILE_LINES, FIRST_RADIO, 8, 22, 46, 12},
    {"BUTTON", "&Printer Lines", SL_PRINTER_LINES, NEXT_RADIO, 8, 38, 54, 12},
    {"BUTTON", "File St&yle", IDC_GO_STYLE_BOX, GROUPBOX, 159, 60, 66, 59},
    {"BUTTON", "&C, C++", FS_C, FIRST_RADIO, 165, 75, 40, 12},
    {"BUTTON", "FORTRAN &77", FS_FORTRAN, NEXT_RADIO, 165, 89, 58, 12},
    {"BUTTON", "&None", FS_NONE, NEXT_RADIO, 165, 103, 40, 12},
    {"BUTTON", "&Adjust Orphans", IDC_GO_ORPHANS_BOX, GROUPBOX, 4, 60, 70, 45},
    {"BUTTON", "&Left", OA_LEFT, FIRST_RADIO, 25, 72, 24, 12},
    {"BUTTON", "&Right", OA_RIGHT, NEXT_RADIO, 25, 85, 30, 12},
    {"BUTTON", "&Vertical Spacing", IDC_GO_SPACING_BOX, GROUPBOX, 76, 8, 84, 46},
    {"BUTTON", "Sin&gle", VS_SINGLE, FIRST_RADIO, 80, 22, 40, 12},
    {"BUTTON", "1.20", VS_120, NEXT_RADIO, 124, 22, 34, 12},
    {"BUTTON", "1.50", VS_150, NEXT_RADIO, 80, 38, 40, 12},
    {"BUTTON", "2.00", VS_200, NEXT_RADIO, 124, 38, 34, 12},
    {"BUTTON", "Function &Top", IDC_GO_FUNCTOP_BOX, GROUPBOX, 82, 60, 67, 45},
    {"BUTTON", "&One Line", FT_ONE_LINE, FIRST_RADIO, 89, 72, 46, 12},
    {"BUTTON", "T&wo Lines", FT_TWO_LINES, NEXT_RADIO, 89, 86, 54, 12},
    {"BUTTON", "&Margins", IDC_GO_MARGINS_BOX, GROUPBOX, 6, 109, 135, 57},
    {"STATIC", "Top and Bottom", IDC_GO_MARGINTB_LABEL, SS_LEFT | WS_GROUP, 15, 125, 63, 12},
    {"EDIT", "", IDC_GO_MARGINTB, FIELD, 93, 125, 25, 12},
    {"STATIC", "Left and Right", IDC_GO_MARGINLR_LABEL, SS_LEFT | WS_GROUP, 15, 143, 63, 12},
    {"EDIT", "", IDC_GO_MARGINLR, FIELD, 93, 143, 25, 12},
    {"STATIC", "Spaces per tab", IDC_GO_TABS_LABEL, SS_LEFT | WS_GROUP, 150, 149, 56, 12},
    {"EDIT", "", IDC_GO_TABS, FIELD, 209, 148, 14, 12},
    {"STATIC", "Line numbers on", IDC_GO_LINENUM_LABEL, SS_LEFT | WS_GROUP, 150, 130, 59, 8},
    {"BUTTON", "", IDC_GO_LINENUM, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 212, 130, 8, 8},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 177, 12, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 177, 30, 40, 14},
};
// clang-format on

static const DLGRES s_genOptionsDialog[] = {
    {GENOPTIONS_TEMPLATE, "Tallyquill - General Options",
     DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 20, GO_WIDTH, GO_HEIGHT, nullptr, 0,
     s_genOptionsItems, COUNT(s_genOptionsItems)},
};

void fnAddGenOptionsDialog() {
    PlatformAddDialogs(s_genOptionsDialog, COUNT(s_genOptionsDialog));
}

/*
 * Describes two modal-style dialogs, the advanced options and the report's page limits, as
 * constant tables. Each dialog record points to its item array, and one function hands both
 * records to the platform layer. The radio buttons use the GDI version constants as their control
 * ids, so changing those values renumbers the controls.
 */
#include "res/advoptions.h"
#include "res/restable.h"

#include "res/tlyqicon.h"

#include "model/options.h"
#include "platform/win.h"

// Dialog units.
#define ADV_WIDTH 170
#define ADV_HEIGHT 62
#define RPL_WIDTH 128
// The buttons end at 110 + 14 = 124, which leaves 6 units below them; a row added underneath needs
// a larger height.
#define RPL_HEIGHT 130

// ES_AUTOHSCROLL lets an entry run past the 25-unit box, so the width does not limit what is
// typed.
#define FIELD (ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP)

// clang-format off
static const DLGITEMRES s_advOptionsItems[] = {
    {"BUTTON", "&Printing GDI Calls", IDC_ADV_GDI_BOX, BS_GROUPBOX | WS_GROUP, 4, 8, 106, 38},
    {"BUTTON", "&Version 1", GDI_VERSION1, BS_RADIOBUTTON | WS_TABSTOP | WS_GROUP, 8, 22, 46, 12},
    {"BUTTON", "V&ersion 2", GDI_VERSION2, BS_RADIOBUTTON, 60, 22, 46, 12},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 124, 12, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 124, 30, 40, 14},
};

// Array order is the tab order. The icon's text is "#" plus the number, the Windows form for a
// resource named by integer.
static const DLGITEMRES s_rptPageLimsItems[] = {
    {"STATIC", "Tallyquill", IDC_RPL_TITLE, SS_CENTER, 0, 12, RPL_WIDTH, 8},
    {"STATIC", "Page Limits for Report", IDC_RPL_SUBTITLE, SS_CENTER, 0, 26, RPL_WIDTH, 8},
    {"STATIC", "#" STRINGIZE(IDI_TLYQ), IDC_RPL_ICON, SS_ICON, 8, 8, 20, 20},
    {"STATIC", "Starting page", IDC_RPL_FIRST_LABEL, SS_LEFT, 16, 52, 48, 12},
    {"EDIT", "", IDC_RPL_FIRST, FIELD, 80, 52, 25, 12},
    {"STATIC", "Ending page", IDC_RPL_LAST_LABEL, SS_LEFT | WS_GROUP, 16, 72, 48, 12},
    {"EDIT", "", IDC_RPL_LAST, FIELD, 80, 72, 25, 12},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 16, 110, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 72, 110, 40, 14},
};
// clang-format on

static const DLGRES s_advOptionsDialogs[] = {
    {ADVOPTIONS_TEMPLATE, "Tallyquill - Advanced Options",
     DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 20, ADV_WIDTH, ADV_HEIGHT, nullptr, 0,
     s_advOptionsItems, COUNT(s_advOptionsItems)},
    {RPTPAGELIMS_TEMPLATE, "", DS_MODALFRAME | WS_POPUP | WS_DLGFRAME, 20, 20, RPL_WIDTH,
     RPL_HEIGHT, nullptr, 0, s_rptPageLimsItems, COUNT(s_rptPageLimsItems)},
};

// COUNT follows the array, so a dialog added there is registered too.
void fnAddAdvOptionsDialogs() {
    PlatformAddDialogs(s_advOptionsDialogs, COUNT(s_advOptionsDialogs));
}

/*
 * Describes the search dialog in constant tables and hands it to the platform layer. The check box
 * toggles itself (BS_AUTOCHECKBOX), so a dialog procedure needs only to read its state; its own
 * caption is empty, and two static lines to its left carry the text.
 */
#include "res/searchbox.h"
#include "res/restable.h"

#include "res/tlyqicon.h"

#include "platform/win.h"

// Dialog units.
#define SB_WIDTH 128
// OK and Cancel end at 110 + 14 = 124, six units above the bottom. They keep 16 units to either
// side: Cancel ends at 72 + 40 = 112 of 128.
#define SB_HEIGHT 130

// clang-format off
static const DLGITEMRES s_searchItems[] = {
    {"STATIC", "Tallyquill", IDC_SEARCH_TITLE, SS_CENTER, 0, 12, SB_WIDTH, 8},
    {"STATIC", "Search", IDC_SEARCH_SUBTITLE, SS_CENTER, 0, 26, SB_WIDTH, 8},
    {"STATIC", "#" STRINGIZE(IDI_TLYQ), IDC_SEARCH_ICON, SS_ICON, 8, 8, 20, 20},
    {"STATIC", "String to find", IDC_SEARCH_PROMPT, SS_LEFT, 16, 44, 54, 8},
    {"EDIT", "", IDC_SEARCH_TEXT, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP,
     30, 56, 68, 12},
    {"STATIC", "Gray all further", IDC_SEARCH_GRAYLABEL1, SS_LEFT, 16, 80, 64, 8},
    {"STATIC", "lines that match", IDC_SEARCH_GRAYLABEL2, SS_LEFT, 16, 90, 56, 8},
    {"BUTTON", "", IDC_SEARCH_GRAYALL,
     BS_AUTOCHECKBOX | BS_LEFTTEXT | WS_TABSTOP | WS_GROUP, 90, 90, 8, 8},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 16, 110, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 72, 110, 40, 14},
};
// clang-format on

static const DLGRES s_searchDialog[] = {
    {SEARCHBOX_TEMPLATE, "", DS_MODALFRAME | WS_POPUP | WS_DLGFRAME, 20, 20, SB_WIDTH, SB_HEIGHT,
     nullptr, 0, s_searchItems, COUNT(s_searchItems)},
};

void fnAddSearchDialog() {
    PlatformAddDialogs(s_searchDialog, COUNT(s_searchDialog));
}

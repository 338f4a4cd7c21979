/*
 * Describes the print job's cancel box in constant tables and registers it with the platform
 * layer.
 */
#include "res/canceldlg.h"
#include "res/restable.h"

#include "platform/win.h"

// Dialog units.
#define CANCEL_WIDTH 128
#define CANCEL_HEIGHT 70

// Both texts span the full CANCEL_WIDTH, so SS_CENTER centres them in the box. The button is
// centred by its numbers: 44 + 40 + 44 = 128.
static const DLGITEMRES s_cancelItems[] = {
    {"STATIC", "Printing", IDC_CANCEL_LINE1, SS_CENTER, 0, 10, CANCEL_WIDTH, 8},
    {"STATIC", "report or file.", IDC_CANCEL_LINE2, SS_CENTER, 0, 22, CANCEL_WIDTH, 8},
    {"BUTTON", "Cancel", IDCANCEL, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 44, 44, 40, 14},
};

// The caption is the product's name, which the box's procedure sets when it opens.
static const DLGRES s_cancelDialog[] = {
    {CANCEL_TEMPLATE, "", DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 40, 40,
     CANCEL_WIDTH, CANCEL_HEIGHT, nullptr, 0, s_cancelItems, COUNT(s_cancelItems)},
};

void fnAddCancelDialog() {
    // Keeps its value between calls, so later calls return before registering.
    static bool s_bAdded = false;
    if (s_bAdded)
        return;
    s_bAdded = true;
    PlatformAddDialogs(s_cancelDialog, COUNT(s_cancelDialog));
}

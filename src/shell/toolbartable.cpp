/*
 * Keeps the rows of the main window's toolbar and builds the strip that shows them. The strip is
 * made first, then gets its notify window and its height as window properties, and is handed the
 * table last. The table goes over as an address and a count, so the toolbar works on this very
 * array and not on rows passed one at a time.
 */
#include "shell/toolbartable.h"

#include "controls/toolbar.h"
#include "res/amenu.h"
#include "res/restable.h"

// The table belongs to the main window and outlives the toolbar, which writes the buttons'
// states and windows back into it.
static ToolBarEntry s_toolbarTable[] = {
    {nullptr, nullptr, nullptr, BTN_SPACER, SPACER_MOVE, 15, 4, nullptr, nullptr},
    {"READFL", nullptr, "READFLM", BTN_PUSH, IDT_READFILE, BTN_UP, 0, nullptr, "Read File"},
    {"CLOSFL", nullptr, "CLOSFLM", BTN_PUSH, IDT_CLOSEFILE, BTN_UP, 0, nullptr, "Close File"},
    {"PRNTFL", nullptr, "PRNTM", BTN_PUSH, IDT_PRINTFILE, BTN_UP, 0, nullptr, "Print"},
    {"PRNMSK", nullptr, "PRNTM", BTN_PUSH, IDT_PRINTMASKED, BTN_UP, 0, nullptr, "Print Masked"},
    {nullptr, nullptr, nullptr, BTN_SPACER, SPACER_MOVE, 15, 0, nullptr, nullptr},
    {"REPORT", nullptr, "REPORTM", BTN_PUSH, IDT_SHOWREPORT, BTN_UP, 0, nullptr, "Report"},
    {"CLRALL", nullptr, "CLRALLM", BTN_PUSH, IDT_CLEARALL, BTN_UP, 0, nullptr, "Clear All"},
    {"CLRBNK", nullptr, "CLRBNKM", BTN_PUSH, IDT_CLEARBLANKS, BTN_UP, 0, nullptr, "Clear Blanks"},
    {nullptr, nullptr, nullptr, BTN_SPACER, SPACER_MOVE, 15, 0, nullptr, nullptr},
    {"GOPTS", nullptr, "GOPTSM", BTN_PUSH, IDT_GENOPTIONS, BTN_UP, 0, nullptr, "General Options"},
    {nullptr, nullptr, nullptr, BTN_SPACER, SPACER_MOVE, 15, 0, nullptr, nullptr},
    {"FIND", nullptr, "FINDM", BTN_PUSH, IDT_SEARCH, BTN_UP, 0, nullptr, "Find String"},
    {"ENDFND", nullptr, "ENDFNDM", BTN_PUSH, IDT_ENDSEARCH, BTN_UP, 0, nullptr, "End Search"},
};

HWND fnCreateMainToolbar(HWND hwndMain) {
    HWND hwnd = CreateToolBar(hwndMain, WS_POPUP);
    if (!hwnd)
        return nullptr;
    SetProp(hwnd, TBAR_PROP_NOTIFY, (HANDLE)hwndMain);
    SetProp(hwnd, TBAR_PROP_TALL, (HANDLE)(intptr_t)TOOLBAR_TALL);
    // The low word of lParam carries the number of rows, 14 with the spacers. The array is static,
    // so its address still holds after this function has returned.
    SendMessage(hwnd, TBAR_SETTABLE, (WPARAM)s_toolbarTable, MAKELPARAM(COUNT(s_toolbarTable), 0));
    return hwnd;
}

/*
 * Holds the menu, the About box and the icon as static tables and passes them to the platform
 * layer. Menu items and dialog controls sit in arrays of their own, which the menu and dialog
 * tables point to with a computed length. One function registers these tables and then calls the
 * functions that add the remaining dialogs and the toolbar pictures. The tables have static
 * storage, so pointers to them stay valid after that function returns.
 */
#include "res/resources.h"
#include "res/restable.h"

#include "res/aboutbox.h"
#include "res/advoptions.h"
#include "res/amenu.h"
#include "res/canceldlg.h"
#include "res/colorchoice.h"
#include "res/genoptions.h"
#include "res/searchbox.h"
#include "res/tlyqicon.h"
#include "res/toolbarbitmaps.h"

#include "platform/win.h"

#include "res/icons/tlyq.xpm"

// Texts as the menu has always shown them, mnemonics and all.
static const MENUITEMRES s_aMenuItems[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, IDM_READFILE, "&Read File ..."},
    {MF_STRING, IDM_APPLYGRA, "&Apply .GRA File"},
    {MF_STRING, IDM_SAVEGRA, "&Save .GRA File"},
    {MF_STRING, IDM_CLOSEFILE, "&Close File"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, IDM_PRINTFILE, "&Print File ..."},
    {MF_STRING, IDM_PRINTMASKED, "Pr&int Masked File ..."},
    {MF_STRING, IDM_PRINTREPORT, "Pri&nt Report"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, IDM_EXIT, "E&xit"},
    {MF_POPUP, 0, "&Report"},
    {MF_STRING, IDM_SHOWREPORT, "&Show Report"},
    {MF_STRING, IDM_SHOWFUNCTIONS, "S&how Functions"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, IDM_CLEARALL, "Clear &All"},
    {MF_STRING, IDM_CLEARBLANKS, "Clear &Blanks"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, IDM_RPTPAGELIMS, "Report &page limits ..."},
    {MF_POPUP, 0, "&Options"},
    {MF_STRING, IDM_GENOPTIONS, "&General Options ..."},
    {MF_STRING, IDM_ADVOPTIONS, "&Advanced Options ..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, IDM_COLORSCHEME, "&Color Scheme ..."},
    {MF_STRING, IDM_TOOLBAR, "&Toolbar"},
    {MF_STRING | MF_END, IDM_FONTS, "Font&s ..."},
    {MF_POPUP, 0, "&Search"},
    {MF_STRING, IDM_FINDSTRING, "&Find String ..."},
    {MF_STRING, IDM_NEXT, "&Next"},
    {MF_STRING | MF_END, IDM_ENDSEARCH, "&End Search"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_STRING, IDM_HELP, "&Help"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, IDM_ABOUT, "&About Tallyquill"},
};

// The item list is flat: MF_POPUP opens a submenu and MF_END marks the last entry of its level.
// Exit, for example, ends File, while MF_END on the Help popup ends the menu bar itself. An item
// added after a last one must take over its MF_END.
static const MENURES s_menus[] = {
    {"AMenu", s_aMenuItems, COUNT(s_aMenuItems)},
};

// The box is sized around its items: the OK button, 48 wide at x 56, leaves 56 on its right and so
// is centred.
#define ABOUT_WIDTH 160
#define ABOUT_HEIGHT 96

// STRINGIZE expands IDI_TLYQ before quoting it, giving "#1", which must match the name in the icon
// table.
static const DLGITEMRES s_aboutItems[] = {
    {"STATIC", "#" STRINGIZE(IDI_TLYQ), IDC_ABOUT_ICON, SS_ICON, 12, 10, 20, 20},
     {"STATIC", "Tallyquill", IDC_ABOUT_NAME, SS_LEFT, 44, 12, 104, 10},
     {"STATIC", "Version 1.0", IDC_ABOUT_VERSION, SS_LEFT, 44, 24, 104, 10},
     // Broken where it reads well: left to the wrapping, "77" went to a line of its own.
     {"STATIC", "Counts and prints C/C++ and\nFORTRAN 77 source lines", IDC_ABOUT_PURPOSE, SS_LEFT,
      12, 42, 136, 20},
     {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 56, 72, 48, 14},
};

static const DLGRES s_dialogs[] = {
    {"AboutBox", "About Tallyquill", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 40, 40,
     ABOUT_WIDTH, ABOUT_HEIGHT, nullptr, 0, s_aboutItems, COUNT(s_aboutItems)},
};

static const IMAGERES s_icons[] = {
    {"#" STRINGIZE(IDI_TLYQ), tlyq_xpm},
};

void fnAddResources() {
    PlatformAddMenus(s_menus, COUNT(s_menus));
    PlatformAddDialogs(s_dialogs, COUNT(s_dialogs));
    PlatformAddIcons(s_icons, COUNT(s_icons));
    fnAddColorChoiceDialog();
    fnAddCancelDialog();
    fnAddSearchDialog();
    fnAddGenOptionsDialog();
    fnAddAdvOptionsDialogs();
    fnAddToolbarBitmaps();
}

// Command ids of the menu AMenu, of the commands the program sends itself, and of the toolbar
// buttons that stand for menu commands.
#pragma once

// "&File"
#define IDM_READFILE 40
#define IDM_CLOSEFILE 41
#define IDM_SAVEGRA 42
#define IDM_APPLYGRA 44
#define IDM_PRINTFILE 45
#define IDM_PRINTMASKED 46
#define IDM_PRINTREPORT 47
#define IDM_EXIT 48

// "&Report"
#define IDM_SHOWREPORT 50
#define IDM_SHOWFUNCTIONS 51
#define IDM_CLEARALL 52
#define IDM_CLEARBLANKS 53
#define IDM_RPTPAGELIMS 67 // only for printer lines on the screen

// "&Options"
#define IDM_COLORSCHEME 60
#define IDM_FONTS 160
#define IDM_GENOPTIONS 161
#define IDM_ADVOPTIONS 162
#define IDM_TOOLBAR 300

// "&Search"
#define IDM_FINDSTRING 70
#define IDM_NEXT 71
#define IDM_ENDSEARCH 72

// "&Help"
#define IDM_HELP 30
#define IDM_HELPTOPIC 31 // the topic with context number 8
#define IDM_ABOUT 32

// Toolbar buttons; the main window turns each into its menu command.
#define IDT_READFILE 301
#define IDT_CLOSEFILE 302
#define IDT_GENOPTIONS 303
#define IDT_CLEARALL 304
#define IDT_CLEARBLANKS 305
#define IDT_PRINTFILE 306
#define IDT_PRINTMASKED 307
#define IDT_SHOWREPORT 308
#define IDT_SEARCH 309 // Next while a search highlight is on, else Find String
#define IDT_ENDSEARCH 310
#define IDT_FIRST IDT_READFILE
#define IDT_LAST IDT_ENDSEARCH

// The item that replaces Close in the text windows' system menus.
#define IDM_SYSCLOSE_GRAYED 6
#define SYSMENU_CLOSE_POS 6

// The help file and the topic command 31 opens.
#define HELP_FILE "tlyq.hlp"
#define HELP_TOPIC_USING 8

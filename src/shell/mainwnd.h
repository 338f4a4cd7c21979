// The main window: its messages, its creation and teardown, and its commands.
#pragma once

#include "platform/win.h"

LRESULT fnMainWindowProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// The main window's creation work; 0 lets the creation succeed, as it always does.
LRESULT fnMainCreate(HWND hwnd, const CREATESTRUCT *pCreate);
// Releases everything the creation made and posts the quit message with nExitCode.
void fnMainDestroy(HWND hwnd, int nExitCode);

// The screen font made again from its LOGFONT and point size on the main window's display:
// its height for the display, its character width, line height and break character.
void fnRebuildScreenFont(HWND hwnd);

// One command of the menu, of the toolbar or sent by the program to itself.
void fnMainCommand(HWND hwnd, WORD nCommand);

// Read File with szGiven in place of the companion's choice: the file named on the command line.
void fnReadGivenFile(HWND hwnd, const char *szGiven);

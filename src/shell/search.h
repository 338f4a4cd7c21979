// Search: "&Find String ..." (command 70), "&Next" (71) and "&End Search" (72). A match comes
// to the top of the file view in the highlight colour; with "Gray all further lines that match"
// ticked, every matching line from the top line on is masked instead.
#pragma once

#include "platform/win.h"

// Searches from line *plPosition (inclusive) to the last line for szSearch, ignoring the case of
// the letters a to z only. On a match stores its line in *plPosition and returns 1; otherwise
// returns 0 with *plPosition unchanged. An empty text matches the first line searched.
int fnFindString(const char *szSearch, LONG *plPosition);

// The dialog "SearchBox": 1 after OK (the text and the check box are kept for the search),
// 0 after Cancel.
INT_PTR SEARCHDLGPROC(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Commands 70, 71 and 72 of the main window.
void fnSearchCommand(HWND hwndMain, WORD nCommand);

// The search text as the last OK of the dialog left it; NULL before the first one.
const char *fnSearchText();
// Releases the search text; the main window's destruction calls it.
void fnFreeSearch();

// The file view's six colour schemes: the four colour letters of the scheme in force, their
// colours on a given device, and the dialog that picks a scheme (command 60).
#pragma once

#include "model/options.h"
#include "platform/win.h"

// Colour letters the erase of the main window's background tells apart.
#define CL_WHITE '_'
#define CL_OFFWHITE '`'
#define CL_BLACK 'a'

// The scheme's colours as letters, turned into colours at every paint by ColorFromLetter, so
// that "Off White" follows the display in use.
struct ColorScheme {
    short nText;     // TEXT: text of normal lines; 0 until a scheme is first applied
    short nClicked;  // CLICKED: text of lines shown masked; 0
    short nCorona;   // CORONA: background of lines shown masked; 0
    short nBackdrop; // BACKDROP: background of normal lines and of the empty window; 0
};

// The colour of a letter on hdc; CLR_INVALID for a value that is no letter. Only "Off White"
// asks the device: the first of three pale tints it shows exactly, else cyan.
COLORREF ColorFromLetter(HDC hdc, short nLetter);
// The name the dialog shows for a letter; NULL for a value that is no letter.
const char *fnColorLetterName(short nLetter);

// The letters of scheme nScheme; NULL for a number outside 220 to 225.
const ColorScheme *fnSchemeLetters(short nScheme);
// Sets the four letters from the scheme number nColorScheme; a number outside 220 to 225
// leaves them as they are. Returns TRUE.
BOOL ApplyColorScheme(short nColorScheme);

// The text colour of the line a search found, from the colours it would otherwise have.
COLORREF fnSearchTextColor(COLORREF crText, COLORREF crBk);

// The dialog "ColorChoiceBox" on the Settings record its WM_INITDIALOG's lParam names: ends
// with 1 when a scheme was chosen (and stored), 0 when cancelled.
INT_PTR COLORCHOICEDLGPROC(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Runs the dialog modally over hwndOwner on *pSettings; true when the user confirmed a scheme.
bool ColorChoiceDlg(HWND hwndOwner, Settings *pSettings);
// Command 60, "&Color Scheme ...": the dialog, then, when confirmed, the new letters and the
// main window repainted with erasing at once.
void fnColorSchemeCommand(HWND hwndMain);

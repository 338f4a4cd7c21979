// The one-liner: the toolbar's tip window, one line of text centred below the button the
// pointer rests on. It is hidden by moving it off the screen at size 0 x 0, never by hiding it.
#pragma once

#include "platform/win.h"

#define ONELINER_SHOW (WM_USER + 11) // wParam: the toolbar button whose tip to show
#define ONELINER_HIDE (WM_USER + 12)

// The tip texts' buffer, the zero included.
#define ONELINER_TEXT_SIZE 70

// Registers "OneLinerClass" on the first call and makes the one-liner, owned by hwndOwner,
// which gets the focus in its place. NULL when the window cannot be made.
HWND CreateOneLiner(HWND hwndOwner);
// The one-liner the toolbar's tip timer talks to; NULL when there is none.
HWND fnOneLinerWindow();
// Whether a tip is on the screen.
bool fnOneLinerShown();

LRESULT ONELINERWNDPROC(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

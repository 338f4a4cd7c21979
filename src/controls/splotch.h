// The splotch: the patch in the corner where the two ratio bars meet, drawn as the corner of a
// pair of standard scroll bars. Like the bars it never keeps the activation or the focus.
#pragma once

#include "platform/win.h"

// Registers "SplotchClass" on the first call; makes a hidden 0 x 0 popup owned by hwndOwner,
// which gets the focus in its place. NULL when the window cannot be made.
HWND CreateSplotch(HWND hwndOwner);

LRESULT SPLOTCHWNDPROC(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

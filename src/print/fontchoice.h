// The font of the screen and of printed files, chosen in the desktop's font dialog.
#pragma once

#include "platform/win.h"

struct ScreenFont;

// Offers the fixed-pitch faces, starting from the face and size on the screen. 1 when the user
// chose a font: the font's LOGFONT and point size are updated and the 15 "FontInfo" keys
// written. 0 when there is no default printer (after its message, owned by hwnd) or the user
// cancelled; nothing is changed or written then.
int fnChooseFont(HWND hwnd, ScreenFont *pFont);

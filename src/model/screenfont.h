// The font of the file view and of printed files, kept by the main window and read by the
// printing code.
#pragma once

#include "platform/win.h"

// Every user derives lfHeight for its own device from the point size, so the same point size
// has the same physical size everywhere.
struct ScreenFont {
    LOGFONT lf;           // the system fixed font overridden by "FontInfo"; filled at creation
    short nPntSizeTenths; // point size in tenths of a point; 0 (the face's default size)
    short nLfHeightCopy;  // lfHeight as last computed at creation or painting; 0
    short nCharWidth;     // tmAveCharWidth on the main window's display context; 0
    short nLineHeight;    // tmHeight + tmExternalLeading on that context; 0
    // The break character is the composition's own, g_cBreakChar (print/compose.h).
};

extern ScreenFont g_screenFont;

// The font of the file view and of printed files, kept by the main window and read by the
// printing code.
#pragma once

#include "platform/win.h"

// Every user derives lfHeight for its own device from the point size, so the same point size
// has the same physical size everywhere.
struct ScreenFont {
    LOGFONT lf = {};          // the system fixed font overridden by "FontInfo"; filled at creation
    short nPntSizeTenths = 0; // point size in tenths of a point; 0 (the face's default size)
    short nLfHeightCopy = 0;  // lfHeight as last computed at creation or painting
    short nCharWidth = 0;     // tmAveCharWidth on the main window's display context
    short nLineHeight = 0;    // tmHeight + tmExternalLeading on that context
    // The break character is the composition's own (print/compose.h).
};

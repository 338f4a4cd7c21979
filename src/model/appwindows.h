// The four top-level windows, in creation order. The shell creates them and fills the table;
// the model refreshes them and owns its message boxes by the main window. Handles stay NULL
// where there is no desktop (the batch front end), and calls on them then do nothing.
#pragma once

#include "platform/win.h"

#define WINDOW_MAIN 0
#define WINDOW_REPORT 1
#define WINDOW_FUNCTIONS 2
#define WINDOW_DEBUG 3
#define WINDOW_COUNT 4

struct WindowEntry {
    HWND hwnd;    // NULL until created
    short x;      // outer geometry, screen pixels
    short y;
    short width;
    short height;
};

extern WindowEntry g_windowTable[WINDOW_COUNT];

inline HWND fnMainWindow() { return g_windowTable[WINDOW_MAIN].hwnd; }

// How the model tells the Functions window that its rows changed: FW_REBUILT after a build
// (shown when there are functions, repainted when there are none, laid out for its size),
// FW_REPAINT when only the click marks changed. Installed by the desktop program; without it
// (the batch front end) nothing is shown.
#define FW_REBUILT 0
#define FW_REPAINT 1
extern void (*g_pfnFunctionsWindowChanged)(int nHow);

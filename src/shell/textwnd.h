// The Report, Functions and Debug windows: rows of text in the system fixed font; clicks on a
// function's title row mask and unmask its lines; the hidden Debug window takes the log.
#pragma once

#include "platform/win.h"

// Scroll state of one text window, as its messages leave it.
struct TextWindowState {
    short nClientWidth;  // as the last size message gave it; 0
    short nClientHeight; // 0
    LONG lRowCount;      // rows shown: report lines, Functions rows, 0 for Debug
    LONG lVertPos;       // first row shown; 0
    LONG lVertMax;       // largest lVertPos; 0
    short nHorzPos;      // first character column shown; 0
    short nHorzMax;      // largest nHorzPos; 0
};

LRESULT fnTextWindowProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam, int n);

// Forgets every text window's state and the font metrics, before the windows are created.
void fnResetTextWindows();

// Window n's state (1 Report, 2 Functions, 3 Debug).
const TextWindowState *fnTextWindowState(int n);

// The widest row of window n in characters, at most 60; 0 for the Debug window.
short fnTextWidth(int n);

// The click table of a Functions row: 0 never clicked, 1 masked, 2 unmasked again.
WORD fnNextClick(WORD nClick);

// Shows the Functions window's new rows: shown when there are functions, repainted when there
// are none, laid out for its size (FW_REBUILT); or only repainted (FW_REPAINT), when only the
// click marks changed.
#define FW_REBUILT 0
#define FW_REPAINT 1
void fnFunctionsWindowChanged(int nHow);

// From now on every debug-log entry is drawn in hwnd, the Debug window.
void fnInstallDebugWindow(HWND hwnd);

// Logs the free stack and the largest free block, for the main window.
void fnLogMemory();

// Start-up, the four top-level windows and their placement, and the shutdown.
#pragma once

#include "platform/win.h"

// The four top-level windows, in creation order. Start-up creates them and fills the table.
#define WINDOW_MAIN 0
#define WINDOW_REPORT 1
#define WINDOW_FUNCTIONS 2
#define WINDOW_DEBUG 3
#define WINDOW_COUNT 4

struct WindowEntry {
    HWND hwnd; // NULL until created
    short x;   // outer geometry, screen pixels
    short y;
    short width;
    short height;
};

extern WindowEntry g_windowTable[WINDOW_COUNT];

inline HWND fnMainWindow() {
    return g_windowTable[WINDOW_MAIN].hwnd;
}

#define MAIN_CLASS "Tallyquill"
#define AUX_CLASS "TallyquillAux"
#define MAIN_TITLE "Tallyquill"

// The program entry: registers the classes, places, creates and shows the windows and runs the
// message loop. Returns the wParam of the final quit message.
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, char *szCmdLine, int nCmdShow);

// A file for start-up to read once the window set is up, as Read File reads the companion's
// choice (the desktop opens a file with a program by naming it on the command line); NULL or
// "" for none. fnReadStartUpFile reads it, after fnStartUp.
void fnSetStartUpFile(const char *szFile);
void fnReadStartUpFile();

// The two halves of WinMain: start-up up to the message loop, and the loop, which returns the
// wParam of the quit message.
void fnStartUp(HINSTANCE hInstance, HINSTANCE hPrevInstance, int nCmdShow);
int fnMessageLoop();

// The one window procedure of both classes.
LRESULT TALLYQUILLWNDPROC(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// The window's number in the window table; while start-up creates a window, that window has
// the number being created. -1 for any other window.
int fnWindowNumber(HWND hwnd);

// What placement measures: the system fixed font and the work area.
struct PlacementMetrics {
    short nAveCharWidth; // A
    short nCharHeight;   // H
    RECT rcWork;         // the desktop less the panel that covers a whole edge of it
};
void fnPlacementMetrics(PlacementMetrics *pMetrics);
// Each fills the geometry of the window table.
void fnPlaceMainWindow(const PlacementMetrics *pMetrics);
void fnPlaceTextWindows(const PlacementMetrics *pMetrics);
void fnPositionTextWindows();

// Set while the main window is minimized and the text windows are hidden; 0 at start.
extern WORD g_bMinimized;

// The window-set part of the main window's size message: hides and shows the text windows
// with the main window and lays them out under it again.
void fnMainWindowResized(HWND hwnd, WPARAM nSizeType);

// Exit: releases the ratio bars' records and destroys the four windows in table order.
void fnShutdown();

// The file view: the main window's client area showing the loaded lines in the screen font and
// the colour scheme's colours, its scrolling by ratio bar and keyboard, and the frame room that
// the toolbar, the two ratio bars and the splotch are placed over.
#pragma once

#include "platform/win.h"
#include "shell/colorscheme.h"
#include "shell/toolbartable.h"

// The vertical ratio bar's fixed scale.
#define VIEW_BAR_SCALE 1600
// Columns the horizontal range allows beyond the widest line.
#define VIEW_EXTRA_COLUMNS 22
// Columns Left and Right move.
#define VIEW_PAGE_COLUMNS 8
// A vertical jump beyond this many pixels repaints the whole view.
#define VIEW_FULL_REPAINT_PIXELS 16383
// Characters of a painted line: the prefix, and the right-justified width at most.
#define VIEW_JUSTIFY_LIMIT 1020

// The line of the current search match, highlighted while g_mainState.bSearchOn is set; the
// search commands move it. 0.
extern LONG lSearchLine;

// Recomputes the scroll limits, clamps the positions and sets both ratio bars. Called after
// every change of the client size, the line pitch, the line count, the line width or lTopLine
// outside the scroll handlers.
void fnSyncScroll(WORD nClientWidth, WORD nClientHeight, WORD nLinePitch);

// The main window's messages that belong to the view.
void fnFileViewSize(HWND hwnd, WORD nClientWidth, WORD nClientHeight); // client part of WM_SIZE
void fnFileViewPaint(HWND hwnd);
LRESULT fnFileViewEraseBkgnd(HWND hwnd, HDC hdc);
void fnFileViewVScroll(HWND hwnd, WPARAM wParam, LPARAM lParam);
void fnFileViewHScroll(HWND hwnd, WPARAM wParam, LPARAM lParam);
// The view's keys (Page Up/Down, Home, End, the arrows) sent to hwnd as scroll messages; the
// text windows take the same keys.
void fnScrollByKey(HWND hwnd, WPARAM wParam);
LRESULT fnFileViewMouseActivate(HWND hwnd, LPARAM lParam);
LRESULT fnFileViewNcCalcSize(HWND hwnd, WPARAM wParam, LPARAM lParam);
LRESULT fnFileViewNcPaint(HWND hwnd, WPARAM wParam, LPARAM lParam);
void fnFileViewMove(HWND hwnd, int x, int y); // x, y: the client origin on the screen

// The frame controls of the first Toolbar command: the toolbar, the two ratio bars, the splotch
// and the one-liner.
void fnCreateFrameControls(HWND hwnd);
// Releases the ratio bars' records before the windows are destroyed.
void fnFreeRatioBars();

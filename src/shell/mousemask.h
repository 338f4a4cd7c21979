// Masking lines with the mouse: a press on a line of the file view and a drag over further
// lines toggle the mask of every line between, shown as a preview while the button is held and
// committed on release.
//
// LI_MASKED is the committed state and LI_SHOWN_MASKED what the view paints. Outside a drag the
// two are equal on every line; during one, LI_SHOWN_MASKED is the inverse of LI_MASKED exactly
// on the lines from the anchor to the drag end of the last update.
#pragma once

#include "platform/win.h"

// Drag state; g_mainState.bDragging says whether a drag is in progress at all.
struct DragState {
    WORD bDragLoop;   // the drag loop runs while it is 1; 0
    WORD bDragPaged;  // a page scroll happened since the last drag update; 0
    LONG lDragAnchor; // line pressed; 0
    LONG lDragPrev;   // drag end at the last update; 0
    LONG lDragEnd;    // current drag end; 0
};

// How long a pass of the drag loop rests while the pointer stays above or below the view, so
// that the view scrolls by itself at about 33 lines a second; and at most how long it waits for
// the pointer while it is over the view.
#define DRAG_SCROLL_REST_MS 30
#define DRAG_IDLE_REST_MS 50

// WM_LBUTTONDOWN in the main window's client area at client point x, y: starts a drag and runs
// the drag loop until the button is released.
void fnMaskButtonDown(HWND hwnd, int x, int y);
// WM_LBUTTONUP in the main window: commits the preview.
void fnMaskButtonUp(HWND hwnd);

// The drag loop, inside the button-down handling. Moves lTopLine through the view's scroll
// messages and updates lDragPrev, lDragEnd and the LineInfo words.
void fnDragLoop(HWND hwnd, WORD nClientHeight, WORD nLinePitch);

// While a drag is in progress and no page scroll has happened since it last moved, painting is
// limited to the lines between the previous and the current drag end: true, with that range.
bool fnDragPaintRange(LONG *plFirst, LONG *plLast);

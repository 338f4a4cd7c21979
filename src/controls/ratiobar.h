// The ratio bar: the program's own scroll bar, whose thumb is as long, against the track, as
// the visible share against the whole. It reports to its owner with WM_VSCROLL (vertical) or
// WM_HSCROLL (horizontal) and the standard scroll codes; it never moves by itself, and it
// never keeps the activation or the focus.
#pragma once

#include "platform/win.h"

#define RB_HORZ 0
#define RB_VERT 1

// RatioBarData flags.
#define RB_FIRSTUP 0x01     // first arrow drawn raised
#define RB_SECONDUP 0x02    // second arrow drawn raised
#define RB_INERT 0x04       // nothing to scroll: inactive arrows, no thumb, presses ignored
#define RB_SQUEEZED 0x08    // the arrows were shrunk to fit; no thumb
#define RB_TRACKING 0x10    // a press holds the mouse capture
#define RB_PAGEBACKLIT 0x20 // the track between first arrow and thumb is drawn dark
#define RB_PAGEFWDLIT 0x40  // the track between thumb and second arrow is drawn dark
#define RB_DRAGGING 0x80    // the thumb follows the pointer; thumbOffset is not taken from pos

// The parts of a bar a point can fall on.
#define HIT_NONE 0
#define HIT_FIRSTARROW 1
#define HIT_PAGEBACK 2
#define HIT_THUMB 3
#define HIT_PAGEFORWARD 4
#define HIT_SECONDARROW 5

// The program's timing: an arrow acts on the press, 300 ms later and then every 35 ms.
#define RB_DELAY_MS 300
#define RB_REPEAT_MS 35

// One bar's record, in the bar's only window word. Rectangles are in client coordinates.
struct RatioBarData {
    HWND hwndOwner;     // receives the notifications and the focus
    short nOrientation; // RB_HORZ or RB_VERT
    short nMin;         // lower end of the range; 0
    short nMax;         // upper end of the range; 0
    short nPage;        // visible amount in range units; 0
    short nPos;         // position in range units, as the owner set it (not clamped); 0
    short nDelay;       // ms from a press to the first repetition
    short nRepeat;      // ms between later repetitions
    RECT rcFirstArrow;  // top or left arrow as last drawn; empty
    RECT rcSecondArrow; // bottom or right arrow as last drawn; empty
    RECT rcThumb;       // thumb as last drawn; (-1, -1, -1, -1) while no thumb is shown
    short nThumbOffset; // pixels from the first arrow's inner edge to the thumb; 0
    WORD wFlags;        // RB_*; RB_FIRSTUP | RB_SECONDUP
    // What the last paint drew the bar for; the owner sets range, page and position on every
    // scroll, and a bar is drawn again only when they differ from these.
    bool bDrawn;     // a paint has drawn the bar; false
    short nDrawnMin; // min, max, page and pos as that paint took them; 0
    short nDrawnMax;
    short nDrawnPage;
    short nDrawnPos;
};

// Registers "RatioBarClass" on the first call; makes a hidden 0 x 0 popup owned by hwndOwner.
// NULL when the window or its record cannot be made.
HWND CreateRatioBar(HWND hwndOwner, short nOrientation, short nDelay, short nRepeat);
// Range and page are taken in 32 bits and held within 16 (a value beyond saturates), so that
// a page wider than the range still covers it. nOrientation is not used. Clears RB_INERT: the
// next paint decides again.
void SetRatioBarRange(HWND hwndBar, short nOrientation, int nMin, int nMax, int nPage,
                      BOOL bRedraw);
// Stores the position as it is (a position outside the range is drawn at the nearer end).
// With bRedraw, the bar is invalidated when its range, page or position differ from what it was
// last drawn for. nOrientation is not used. Returns 0.
int SetRatioBarPos(HWND hwndBar, short nOrientation, short nPos, BOOL bRedraw);
short GetRatioBarPos(HWND hwndBar);
// Writes the four values (any pointer may be NULL); returns the page.
short GetRatioBarInfo(HWND hwndBar, short *pnPos, short *pnMin, short *pnMax, short *pnPage);
// Releases the record; destroying the bar does not. The bar then does nothing but the default
// handling. Returns TRUE.
BOOL FreeRatioBar(HWND hwndBar);

LRESULT RATIOBARWNDWPROC(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// The part of the bar under pt, as last drawn.
int fnRatioBarHitTest(const RatioBarData *pBar, POINT pt);

// The frame of the file view that command 300 makes: the vertical and the horizontal ratio bar
// (with the program's timing), then the splotch, all owned by hwndOwner. A handle stays NULL
// when its window cannot be made.
struct FrameBars {
    HWND hwndVertBar;
    HWND hwndHorzBar;
    HWND hwndSplotch;
};
FrameBars fnCreateFrameBars(HWND hwndOwner);

// The toolbar: a strip of picture buttons along the top of the file view. A click sends the
// "NOTIFY" window a WM_COMMAND with the button's command; a rest on a button shows its tip in
// the one-liner. Neither the strip nor its buttons keep the activation or the focus.
#pragma once

#include "platform/win.h"

// ToolBarEntry styles; BTN_FLAT may be added to the first three.
#define BTN_RADIO 1
#define BTN_PUSH 2
#define BTN_TOGGLE 4
#define BTN_FLAT 8
#define BTN_SPACER ((short)0x8000)

// Button states.
#define BTN_DOWN 1
#define BTN_UP 2

// Spacer kinds, in a spacer's command field.
#define SPACER_MOVE 1
#define SPACER_NEWROW 2

// The toolbar's messages and its notice to the "NOTIFY" window.
#define TBAR_CLOSED (WM_USER + 1)    // wParam: the toolbar being destroyed
#define TBAR_SETTABLE (WM_USER + 2)  // wParam: the table; lParam's low word: its entries
#define TBAR_GETSTATE (WM_USER + 3)  // wParam: command; the state, 0 when no button has it
#define TBAR_SETSTATE (WM_USER + 4)  // wParam: command; lParam's low word: the state
#define TBAR_CHECKMENU (WM_USER + 5) // wParam: the menu to check as the buttons stand
#define TBAR_PRESS (WM_USER + 6)     // wParam: command; a click that sends nothing

// One row of the caller's button table, which lives as long as the toolbar. The toolbar writes
// only state and window.
struct ToolBarEntry {
    const char *bitmapName;     // picture resource; NULL for a spacer
    const char *downBitmapName; // drawn instead while down; NULL when there is none
    const char *maskName;       // monochrome mask: black = picture, white = ground
    short style;                // BTN_*; BTN_SPACER for a spacer
    short command;              // WM_COMMAND id; for a spacer its kind, SPACER_*
    short state;                // BTN_DOWN or BTN_UP; for a spacer dx in pixels
    short group;                // radio group; for a spacer dy in pixels
    HWND window;                // the button's window once laid out, NULL after its destruction
    const char *tipText;        // the one-liner's text; NULL: no tip
};

// Registers both classes on the first call and makes the strip "Tools" at (0, 0), 200 x 100,
// owned by hwndOwner. The caller sets "NOTIFY" (and "TALL" or "WIDE" when it wants them fixed)
// and then sends TBAR_SETTABLE. NULL when a class or the window cannot be made.
HWND CreateToolBar(HWND hwndOwner, DWORD dwStyle);

LRESULT TOOLWNDPROC(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Raises every other button of the group that is down; the buttons' and the strip's shared step.
void fnReleaseGroup(HWND hwndToolbar, HWND hwndPressed, short group);
LRESULT BUTTONPROC(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// The toolbar's properties.
#define TBAR_PROP_NOTIFY "NOTIFY"
#define TBAR_PROP_TALL "TALL"
#define TBAR_PROP_WIDE "WIDE"

// ---- The tip timer --------------------------------------------------------------------------
// One button at a time watches the pointer rest on it: it holds the capture and timer 1.

struct TipTimer {
    bool bActive;   // timer 1 is set on hwndOwner; false
    HWND hwndOwner; // the button that set it; NULL
    DWORD dwStart;  // the tick count when the rest began; 0
};
extern TipTimer g_tipTimer;

#define TIP_TIMER_ID 1
#define TIP_TICK_MS 300
#define TIP_SHOW_MS 1500
#define TIP_HIDE_MS 6000

// Sets timer 1 on hwndButton (killing the one running); false, after telling the user, when no
// timer can be had.
bool StartTipTimer(HWND hwndButton);
// Shows the tip after TIP_SHOW_MS of rest and hides it after TIP_HIDE_MS.
bool CheckTipTimer(HWND hwndButton);
// Hides the tip; the one-liner kills the timer.
void StopTipTimer();

// A button's only window word: its entry in the table.
#define BTW_ENTRY 0

// The file view, the colour schemes and the frame controls as far as the shell needs them
// today. These are stand-ins: the file view's own painting, scrolling and frame layout, the
// schemes and the toolbar, ratio bars, splotch and one-liner replace them.
#pragma once

#include "platform/win.h"

// The toolbar's notice to its owner that it is being destroyed; wParam is the toolbar.
#define TBAR_CLOSED (WM_USER + 1)

// Recomputes the scroll limits and clamps the positions after a change of size, pitch, line
// count or line width.
void fnSyncScroll(WORD nClientWidth, WORD nClientHeight, WORD nLinePitch);

// The client part of the main window's size message.
void fnFileViewSize(HWND hwnd, WORD nClientWidth, WORD nClientHeight);
void fnFileViewPaint(HWND hwnd);

// The frame controls that exist so far, made by the first Toolbar command.
void fnCreateFrameControls(HWND hwnd);
// Releases the ratio bars' records before the windows are destroyed.
void fnFreeRatioBars();

// Sets the scheme's colour letters from the scheme number.
BOOL ApplyColorScheme();

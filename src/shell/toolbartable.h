// The main window's toolbar: its button table and the making of the strip.
#pragma once

#include "platform/win.h"

// The band the toolbar takes at the top of the client area, its "TALL" property.
#define TOOLBAR_TALL 41

// Makes the toolbar for hwndMain with the program's buttons; NULL when it cannot be made.
HWND fnCreateMainToolbar(HWND hwndMain);

// The option commands: Fonts (160), General Options (161), Advanced Options (162) and the
// report page limits (67). Each runs its dialog, then brings the view, the page metrics and the
// text windows up to date with what changed.
#pragma once

#include "platform/win.h"

void fnOptionCommand(HWND hwndMain, WORD nCommand);

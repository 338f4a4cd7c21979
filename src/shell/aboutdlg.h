// The About box.
#pragma once

#include "platform/win.h"

// Accepts the initial focus and ends the box on OK or Escape.
INT_PTR EXITDLGPROC(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

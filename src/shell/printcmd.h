// The "&File" menu's mask-file and print commands: Save .GRA File (42), Apply .GRA File (44),
// Print File (45), Print Masked File (46) and Print Report (47).
#pragma once

#include "platform/win.h"

void fnMaskPrintCommand(HWND hwnd, WORD nCommand);

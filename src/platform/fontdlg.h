// The font dialog as the program opens it, for the desktops that show it. Private to
// src/platform.
#pragma once

#include "platform/wnd.h"

#include <memory>

class QFontDialog;

namespace platform {

// Qt's font dialog over the owner's window, started on the font pcf asks for; not yet shown.
std::unique_ptr<QFontDialog> makeFontDialog(const CHOOSEFONT *pcf);
// The dialog run modal: false when the user cancels, else the font chosen.
bool showFontDialog(const CHOOSEFONT *pcf, QFont *pFont);

} // namespace platform

// Lookup of the program's resource tables. Private to src/platform.
#pragma once

#include "platform/win.h"

#include <string>

namespace platform {

// A resource's name as the tables hold it: the text, or "#n" for MAKEINTRESOURCE(n).
std::string resourceName(const char *szName);
const MENURES *findMenuResource(const char *szName);
const DLGRES *findDialogResource(const char *szName);
const IMAGERES *findIconResource(const char *szName);
const IMAGERES *findBitmapResource(const char *szName);

} // namespace platform

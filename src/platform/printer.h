// What the print dialog shares with the printer DCs. Private to src/platform.
#pragma once

#include "platform/win.h"

#include <QPageLayout>

#include <string>

namespace platform {

// The paper and printable area the user chose for the printer; before its document only.
void setPrinterLayout(HDC hdc, const QPageLayout &layout);
// "name,driver,port" as WIN.INI's "device" entries are split: the name up to the first ",",
// then two tokens delimited by "," or blank. False when one is missing.
bool splitPrinterEntry(const char *szEntry, std::string *pDevice, std::string *pDriver,
                       std::string *pPort);

// Forgets the scripted answers and the log of the print dialog; for TestReset.
void resetPrintDialogs();

} // namespace platform

// The clipboard: text handed over in the program's own bytes, lines ended by CR LF, becomes the
// desktop's clipboard text with its lines ended as the desktop ends them.
#include "platform/text.h"
#include "platform/wnd.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstdlib>

namespace {

bool s_bOpen; // a window has opened the clipboard and not closed it yet

} // namespace

BOOL OpenClipboard(HWND) {
    if (s_bOpen)
        return FALSE;
    s_bOpen = true;
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!s_bOpen)
        return FALSE;
    platform::ensureApp();
    QGuiApplication::clipboard()->clear();
    return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem) {
    if (!s_bOpen || uFormat != CF_TEXT || !hMem) {
        std::free(hMem);
        return nullptr;
    }
    platform::ensureApp();
    QString sz = platform::decodeText(static_cast<const char *>(hMem), -1);
    sz.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QGuiApplication::clipboard()->setText(sz);
    std::free(hMem);
    return hMem; // a token of success only: the text is the clipboard's now
}

BOOL CloseClipboard() {
    if (!s_bOpen)
        return FALSE;
    s_bOpen = false;
    return TRUE;
}

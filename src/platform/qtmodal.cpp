// Qt's own modal dialogs (message boxes, the print, file and font dialogs) run the way the
// layer's modal windows run: on the layer's message loop, with the owner disabled through the
// layer, so that timers, painting and posted messages go on, and the owner gets the activation
// and its focused control back at the end.
#include "platform/wnd.h"

#include <QDialog>

namespace platform {

int runQtModal(QDialog *pDialog, HWND hwndOwner) {
    ensureApp();
    HWND hwndTop = topLevelOf(hwndOwner);
    // Not a Qt child of the owner, which is disabled while the dialog is up and would take the
    // dialog with it; it only stays in front of the owner.
    if (pDialog->parentWidget())
        pDialog->setParent(nullptr, pDialog->windowFlags());
    if (hwndTop)
        keepInFrontOf(pDialog, hwndTop);
    bool bDisabled = hwndTop && IsWindowEnabled(hwndTop);
    if (bDisabled)
        EnableWindow(hwndTop, FALSE);
    // The dialog is the active window now; the owner hears of it as of any other window's.
    bool bWasActive = hwndTop && GetActiveWindow() == hwndTop;
    if (bWasActive)
        activate(nullptr, WA_INACTIVE);
    bool bDone = false;
    int nResult = QDialog::Rejected;
    QMetaObject::Connection connection =
        QObject::connect(pDialog, &QDialog::finished, pDialog, [&bDone, &nResult](int n) {
            nResult = n;
            bDone = true;
            PostMessage(nullptr, WM_NULL, 0, 0); // wakes the loop below
        });
    pDialog->open();
    while (!bDone) {
        MSG msg;
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            // The quit request belongs to the program's own loop.
            PostQuitMessage((int)msg.wParam);
            pDialog->reject();
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    QObject::disconnect(connection);
    pDialog->hide();
    if (bDisabled && isLive(hwndTop))
        EnableWindow(hwndTop, TRUE);
    if (bWasActive && isLive(hwndTop) && IsWindowVisible(hwndTop))
        activate(hwndTop, WA_ACTIVE);
    return nResult;
}

} // namespace platform

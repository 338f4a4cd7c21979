// The program's desktop: Qt's clock, pointer and buttons, the window manager's frames and its
// news, the real screen, and the real message boxes and dialogs.
#include "platform/fontdlg.h"
#include "platform/printer.h"
#include "platform/wnd.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace platform {

int QtDesktop::messageBox(HWND hwndOwner, const char *szText, const char *szCaption, UINT uType) {
    return showMessageBox(hwndOwner, szText, szCaption, uType);
}

DWORD QtDesktop::now() {
    return realClock();
}

bool QtDesktop::virtualClock() {
    return false;
}

void QtDesktop::advanceClock(DWORD) {}

bool QtDesktop::idle() {
    return true;
}

int QtDesktop::stalls() {
    return 0;
}

POINT QtDesktop::cursor() {
    if (!QCoreApplication::instance())
        return POINT{0, 0};
    QPoint pt = QCursor::pos();
    return POINT{pt.x(), pt.y()};
}

void QtDesktop::pollPointer(bool) {
    // The loop that polls takes no messages; Qt's events still become queued messages so
    // that the buttons' state is current and the release waits in the queue.
    pumpQt();
    Qt::MouseButtons b = QGuiApplication::mouseButtons();
    setButtonState(VK_LBUTTON, b & Qt::LeftButton);
    setButtonState(VK_RBUTTON, b & Qt::RightButton);
    setButtonState(VK_MBUTTON, b & Qt::MiddleButton);
}

bool QtDesktop::reportsNews() {
    return true;
}

bool QtDesktop::showsPopups() {
    return QCoreApplication::instance() != nullptr;
}

QMargins QtDesktop::frameOf(HWND, QWindow *pWindow) {
    return pWindow->frameMargins();
}

QRect QtDesktop::screen() {
    ensureApp();
    QScreen *pScreen = QGuiApplication::primaryScreen();
    return pScreen ? pScreen->geometry() : QRect(0, 0, 800, 600);
}

bool QtDesktop::realScreen() {
    return true;
}

bool QtDesktop::printDialog(const PRINTDLG *pPd, PrintAnswer *pAnswer) {
    return showPrintDialog(pPd, pAnswer);
}

bool QtDesktop::fontDialog(const CHOOSEFONT *pcf, QFont *pFont) {
    return showFontDialog(pcf, pFont);
}

bool QtDesktop::fileDialog(OPENFILENAME *pOfn, bool bSave, QString *pszPath) {
    return showFileDialog(pOfn, bSave, pszPath);
}

DWORD realClock() {
    static QElapsedTimer *pClock = nullptr;
    if (!pClock) {
        pClock = new QElapsedTimer;
        pClock->start();
    }
    return (DWORD)pClock->elapsed();
}

QtDesktop &qtDesktop() {
    static QtDesktop *pQt = new QtDesktop; // outlives every static destructor that might ask
    return *pQt;
}

Desktop &desktop() {
    Desktop *pDesktop = installedDesktop();
    return pDesktop ? *pDesktop : qtDesktop();
}

} // namespace platform

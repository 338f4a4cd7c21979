// The program's desktop: Qt's clock, pointer and buttons, the window manager's frames and its
// news, the real screen.
#include "platform/wnd.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace platform {

namespace {

class QtDesktop : public Desktop {
  public:
    DWORD now() override { return realClock(); }
    bool virtualClock() override { return false; }
    void advanceClock(DWORD) override {}
    bool idle() override { return true; }
    int stalls() override { return 0; }

    POINT cursor() override {
        if (!QCoreApplication::instance())
            return POINT{0, 0};
        QPoint pt = QCursor::pos();
        return POINT{pt.x(), pt.y()};
    }

    void pollPointer(bool) override {
        // The loop that polls takes no messages; Qt's events still become queued messages so
        // that the buttons' state is current and the release waits in the queue.
        pumpQt();
        Qt::MouseButtons b = QGuiApplication::mouseButtons();
        setButtonState(VK_LBUTTON, b & Qt::LeftButton);
        setButtonState(VK_RBUTTON, b & Qt::RightButton);
        setButtonState(VK_MBUTTON, b & Qt::MiddleButton);
    }

    bool reportsNews() override { return true; }
    bool showsPopups() override { return QCoreApplication::instance() != nullptr; }
    QMargins frameOf(HWND, QWindow *pWindow) override { return pWindow->frameMargins(); }

    QRect screen() override {
        ensureApp();
        QScreen *pScreen = QGuiApplication::primaryScreen();
        return pScreen ? pScreen->geometry() : QRect(0, 0, 800, 600);
    }
    bool realScreen() override { return true; }
};

} // namespace

DWORD realClock() {
    static QElapsedTimer *pClock = nullptr;
    if (!pClock) {
        pClock = new QElapsedTimer;
        pClock->start();
    }
    return (DWORD)pClock->elapsed();
}

Desktop &desktop() {
    static QtDesktop *pQt = new QtDesktop; // outlives every static destructor that might ask
    if (ScriptedDesktop *p = scripted())
        return *p;
    return *pQt;
}

} // namespace platform

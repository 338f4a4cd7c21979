// Waiting for input inside a modal polling loop, so that a loop that only watches the pointer
// rests instead of keeping a processor busy.
#include "platform/hooks.h"
#include "platform/wnd.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>

namespace {

// Notes the kinds of input the wait was asked to wake for, as Qt delivers them to any of the
// task's widgets; the events themselves go on to the layer as usual.
class InputWatch : public QObject {
  public:
    explicit InputWatch(DWORD dwWakeMask) : m_dwWakeMask(dwWakeMask) {}
    bool bSeen = false;

  protected:
    bool eventFilter(QObject *pObject, QEvent *pEvent) override {
        switch (pEvent->type()) {
        case QEvent::MouseMove:
            bSeen = bSeen || (m_dwWakeMask & QS_MOUSEMOVE);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            bSeen = bSeen || (m_dwWakeMask & QS_MOUSEBUTTON);
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            bSeen = bSeen || (m_dwWakeMask & QS_KEY);
            break;
        default:
            break;
        }
        return QObject::eventFilter(pObject, pEvent);
    }

  private:
    DWORD m_dwWakeMask;
};

} // namespace

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE *, BOOL, DWORD dwMilliseconds,
                                DWORD dwWakeMask) {
    if (nCount != 0)
        return WAIT_FAILED; // the layer has no objects to wait for
    // A test's time is its own: the virtual clock moves only when the test moves it, and a
    // scripted pointer has its input ready at once.
    if (!platform::desktop().reportsNews() || platform::virtualClock() ||
        !QCoreApplication::instance())
        return WAIT_TIMEOUT;
    InputWatch watch(dwWakeMask);
    QCoreApplication::instance()->installEventFilter(&watch);
    QTimer wake;
    wake.setSingleShot(true);
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        if (watch.bSeen)
            break;
        qint64 nLeft =
            dwMilliseconds == INFINITE ? 1000 : (qint64)dwMilliseconds - elapsed.elapsed();
        if (nLeft <= 0)
            break;
        wake.start((int)nLeft);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::instance()->removeEventFilter(&watch);
    return watch.bSeen ? WAIT_OBJECT_0 + nCount : WAIT_TIMEOUT;
}

// The desktop's keyboard focus as the X server reports it: which of the task's Qt windows has
// it, and whether the desktop has carried out the layer's last request to activate a window.
//
// Qt's own activation events cannot say which activation answers which request: it reports
// more of them than the window manager makes (the window manager parks the focus between two
// windows, Qt waits to see where it goes), and a late one reads as news. The server's focus
// events come once a change, in the order they were made, each with the serial of the last
// request of ours the server had taken: a change is placed before or after a request of ours
// exactly. The window manager carries requests out in the order they come, so once the focus
// is where the last request asked for, the requests are through and every later change is the
// desktop's news (a click on a frame, a taskbar, another program). While the task has the
// focus, it moves the focus among its windows itself.
#include "platform/widgets.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>

#include <cstdlib>
#include <set>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define TQ_WATCH_FOCUS 1
#endif

namespace platform {

namespace {

#ifdef TQ_WATCH_FOCUS

QWidget *widgetWithId(xcb_window_t window) {
    if (window == XCB_WINDOW_NONE)
        return nullptr;
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (pWidget->internalWinId() == (WId)window)
            return pWidget;
    return nullptr;
}

// Whether an event's serial (the server keeps sixteen bits of it) comes before a request's.
bool madeBefore(uint16_t nEvent, uint32_t nRequest) {
    return (int16_t)(uint16_t)(nEvent - (uint16_t)nRequest) < 0;
}

class FocusWatch : public QAbstractNativeEventFilter {
  public:
    explicit FocusWatch(xcb_connection_t *pConnection) : m_pConnection(pConnection) { readFocus(); }

    bool nativeEventFilter(const QByteArray &eventType, void *pMessage, qintptr *) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const xcb_generic_event_t *pEvent = static_cast<const xcb_generic_event_t *>(pMessage);
        switch (pEvent->response_type & 0x7f) {
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT:
            focusEvent(reinterpret_cast<const xcb_focus_in_event_t *>(pEvent),
                       (pEvent->response_type & 0x7f) == XCB_FOCUS_IN);
            break;
        case XCB_MAP_NOTIFY:
            mapped(reinterpret_cast<const xcb_map_notify_event_t *>(pEvent)->window, true);
            break;
        case XCB_UNMAP_NOTIFY:
            mapped(reinterpret_cast<const xcb_unmap_notify_event_t *>(pEvent)->window, false);
            break;
        default:
            break;
        }
        return false;
    }

    QWidget *focus() const { return widgetWithId(m_focus); }

    bool awaiting() const { return m_bAwaiting; }

    void stopAwaiting() {
        m_bAwaiting = false;
        m_pAwaited = nullptr;
    }

    // The layer wants pFrame active on the desktop.
    void ask(QWidget *pFrame) {
        if (m_bAwaiting && m_pAwaited == pFrame)
            return; // asked already: the answer is on its way
        // An earlier request on its way may yet take the focus from the window.
        m_bAfterAnother = m_bAwaiting && !m_bUnsent;
        m_bAwaiting = true;
        m_pAwaited = pFrame;
        m_bUnsent = true;
        // A window not mapped yet cannot take the focus; Qt would keep the request until it
        // is mapped and send it then, after requests made since. It is sent here once the
        // window is mapped, if the layer still wants it.
        if (m_mapped.count((xcb_window_t)pFrame->internalWinId()))
            send();
    }

  private:
    void send() {
        m_bUnsent = false;
        // Asked of the server now: what it answers holds every change made before, and only
        // the changes after it are news to this request. When the window has the focus already
        // there is nothing to ask for, and nothing would come to say the request was carried out.
        readFocus();
        if (!m_bAfterAnother && widgetWithId(m_focus) == m_pAwaited) {
            stopAwaiting();
            return;
        }
        // While the focus is in one of the task's windows the task moves it among them itself,
        // as a client may that has it: the server does it at once, in the order of the task's
        // requests, so that a window hidden next no longer has the focus and the window manager
        // has none to hand on (its choice would come after the answer, and read as news).
        if (widgetWithId(m_focus)) {
            xcb_set_input_focus(m_pConnection, XCB_INPUT_FOCUS_PARENT,
                                (xcb_window_t)m_pAwaited->internalWinId(), XCB_CURRENT_TIME);
            m_pAwaited->raise();
            xcb_flush(m_pConnection);
            return;
        }
        m_pAwaited->activateWindow();
    }

    void readFocus() {
        xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(m_pConnection);
        xcb_get_input_focus_reply_t *pReply =
            xcb_get_input_focus_reply(m_pConnection, cookie, nullptr);
        if (pReply) {
            m_focus = pReply->focus;
            m_nRead = cookie.sequence;
        }
        free(pReply);
    }

    void focusEvent(const xcb_focus_in_event_t *pEvent, bool bIn) {
        // Grabs of the keyboard (a window manager's move, a menu) leave the focus where it is;
        // the pointer's part in it concerns no window of a window manager that sets the focus.
        if (pEvent->mode == XCB_NOTIFY_MODE_GRAB || pEvent->mode == XCB_NOTIFY_MODE_UNGRAB ||
            pEvent->detail == XCB_NOTIFY_DETAIL_INFERIOR ||
            pEvent->detail == XCB_NOTIFY_DETAIL_POINTER ||
            pEvent->detail == XCB_NOTIFY_DETAIL_POINTER_ROOT ||
            pEvent->detail == XCB_NOTIFY_DETAIL_NONE)
            return;
        // Already in what the server last told.
        if (madeBefore(pEvent->sequence, m_nRead))
            return;
        if (bIn)
            m_focus = pEvent->event;
        else if (m_focus == pEvent->event)
            m_focus = XCB_WINDOW_NONE;
        else
            return;
        changed();
    }

    void changed() {
        if (!desktop().reportsNews())
            return;
        QWidget *pFocus = widgetWithId(m_focus);
        if (m_bAwaiting) {
            if (!m_pAwaited)
                stopAwaiting(); // the window asked for is gone
            else if (!m_bUnsent && pFocus == m_pAwaited)
                stopAwaiting(); // the answer
            return;
        }
        // A window of Qt's own (a message box, a file dialog) takes the focus for a while; the
        // layer's windows wait behind it.
        if (pFocus && !dynamic_cast<FrameWidget *>(pFocus))
            return;
        QPointer<QWidget> pNews = pFocus;
        long nInput = inputSerial();
        deferSystem([pNews, nInput] { desktopActivated(pNews, nInput); });
    }

    void mapped(xcb_window_t window, bool bMapped) {
        if (!bMapped) {
            m_mapped.erase(window);
            return;
        }
        m_mapped.insert(window);
        if (!m_bAwaiting || !m_bUnsent || !m_pAwaited ||
            (xcb_window_t)m_pAwaited->internalWinId() != window)
            return;
        // Sent once Qt has taken the mapping in, or it would keep the request itself.
        QPointer<QWidget> pFrame = m_pAwaited;
        deferSystem([this, pFrame] {
            if (pFrame && m_bAwaiting && m_bUnsent && m_pAwaited == pFrame)
                send();
        });
    }

    xcb_connection_t *m_pConnection;
    xcb_window_t m_focus = XCB_WINDOW_NONE; // where the keyboard focus is, as last heard
    uint32_t m_nRead = 0;                   // the serial of the request that read it last
    std::set<xcb_window_t> m_mapped;        // the task's Qt windows mapped now
    bool m_bAwaiting = false;               // a request of the layer's is not carried out yet
    bool m_bUnsent = false;                 // it waits for its window to be mapped
    bool m_bAfterAnother = false;           // it follows one still on its way
    QPointer<QWidget> m_pAwaited;           // the window it asks for
};

FocusWatch *s_pWatch = nullptr;

#endif

} // namespace

void watchDesktopFocus() {
#ifdef TQ_WATCH_FOCUS
    if (s_pWatch || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *pX11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!pX11 || !pX11->connection())
        return;
    s_pWatch = new FocusWatch(pX11->connection());
    QCoreApplication::instance()->installNativeEventFilter(s_pWatch);
#endif
}

bool focusWatched() {
#ifdef TQ_WATCH_FOCUS
    // A scripted desktop makes every activation itself.
    return s_pWatch && desktop().reportsNews();
#else
    return false;
#endif
}

QWidget *desktopFocus() {
#ifdef TQ_WATCH_FOCUS
    if (focusWatched())
        return s_pWatch->focus();
#endif
    return QApplication::activeWindow();
}

void askDesktopActivation(QWidget *pFrame) {
#ifdef TQ_WATCH_FOCUS
    if (focusWatched()) {
        if (pFrame)
            s_pWatch->ask(pFrame);
        else
            s_pWatch->stopAwaiting();
        return;
    }
#endif
    if (pFrame)
        pFrame->activateWindow();
}

bool desktopActivationAwaited() {
#ifdef TQ_WATCH_FOCUS
    return focusWatched() && s_pWatch->awaiting();
#else
    return false;
#endif
}

void stopAwaitingActivation() {
#ifdef TQ_WATCH_FOCUS
    if (s_pWatch)
        s_pWatch->stopAwaiting();
#endif
}

} // namespace platform

// The frame and surface widgets: Qt's events become queued messages and desktop work.
#include "platform/widgets.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace platform {

namespace {

POINT globalPoint(QMouseEvent *pEvent) {
    QPoint pt = pEvent->globalPosition().toPoint();
    return POINT{pt.x(), pt.y()};
}

UINT buttonMessage(Qt::MouseButton button, int nKind) {
    // nKind: 0 down, 1 up, 2 double click
    UINT uBase = button == Qt::RightButton    ? WM_RBUTTONDOWN
                 : button == Qt::MiddleButton ? WM_MBUTTONDOWN
                                              : WM_LBUTTONDOWN;
    return uBase + (UINT)nKind;
}

struct KeyName {
    int nQt;
    UINT uVk;
};

const KeyName s_aKeys[] = {
    {Qt::Key_Backspace, VK_BACK},   {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},    {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},  {Qt::Key_Alt, VK_MENU},      {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},     {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},        {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},      {Qt::Key_Down, VK_DOWN},     {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
};

bool keepsText(UINT uVk) {
    return uVk == VK_RETURN || uVk == VK_BACK || uVk == VK_ESCAPE || uVk == VK_TAB;
}

// The modifiers as the event says they were: a menu opened with Alt keeps its release, so the
// state the layer last heard of would count every later key as typed with Alt held.
void followModifiers(UINT uVk, Qt::KeyboardModifiers mods) {
    if (uVk != VK_MENU)
        setButtonState(VK_MENU, (mods & Qt::AltModifier) != 0);
    if (uVk != VK_SHIFT)
        setButtonState(VK_SHIFT, (mods & Qt::ShiftModifier) != 0);
    if (uVk != VK_CONTROL)
        setButtonState(VK_CONTROL, (mods & Qt::ControlModifier) != 0);
}

// A press of Tab (or Shift+Tab), which Qt would take for its own focus chain.
QKeyEvent *tabPress(QEvent *pEvent) {
    if (pEvent->type() != QEvent::KeyPress)
        return nullptr;
    QKeyEvent *pKey = static_cast<QKeyEvent *>(pEvent);
    return pKey->key() == Qt::Key_Tab || pKey->key() == Qt::Key_Backtab ? pKey : nullptr;
}

} // namespace

static int s_nReplaying = 0; // keys being handed to a control by its window procedure

KeyReplay::KeyReplay() {
    s_nReplaying++;
}

KeyReplay::~KeyReplay() {
    s_nReplaying--;
}

bool replayingKey() {
    return s_nReplaying > 0;
}

void queueKeyEvent(HWND hwnd, QKeyEvent *pEvent, bool bDown, bool bControl) {
    if (replayingKey() || !isLive(hwnd))
        return;
    UINT uVk = virtualKeyOf(pEvent->key());
    QString szText = bDown ? pEvent->text() : QString();
    if (!szText.isEmpty() && szText[0].unicode() < 0x20 && !keepsText(uVk))
        szText.clear();
    if (!uVk && (!bControl || szText.isEmpty()))
        return;
    // The desktop's own Alt+F4 comes here only where no window manager took it.
    if (bDown && uVk == VK_F4 && (pEvent->modifiers() & Qt::AltModifier)) {
        requestClose(topLevelOf(hwnd));
        return;
    }
    // Alt with a letter types it for the mnemonics, whatever text the desktop gave.
    if (bDown && szText.isEmpty() && (pEvent->modifiers() & Qt::AltModifier) &&
        ((uVk >= 'A' && uVk <= 'Z') || (uVk >= '0' && uVk <= '9')))
        szText = QString(QChar((char16_t)((uVk >= 'A' && uVk <= 'Z') ? uVk - 'A' + 'a' : uVk)));
    followModifiers(uVk, pEvent->modifiers());
    enqueueKey(hwnd, bDown ? WM_KEYDOWN : WM_KEYUP, uVk, szText);
}

int qtKeyOf(UINT uVk) {
    if (uVk >= '0' && uVk <= '9')
        return Qt::Key_0 + (int)(uVk - '0');
    if (uVk >= 'A' && uVk <= 'Z')
        return Qt::Key_A + (int)(uVk - 'A');
    if (uVk >= VK_F1 && uVk <= VK_F12)
        return Qt::Key_F1 + (int)(uVk - VK_F1);
    for (const KeyName &k : s_aKeys)
        if (k.uVk == uVk)
            return k.nQt;
    return 0;
}

UINT virtualKeyOf(int nQtKey) {
    if (nQtKey >= Qt::Key_0 && nQtKey <= Qt::Key_9)
        return (UINT)('0' + (nQtKey - Qt::Key_0));
    if (nQtKey >= Qt::Key_A && nQtKey <= Qt::Key_Z)
        return (UINT)('A' + (nQtKey - Qt::Key_A));
    if (nQtKey >= Qt::Key_F1 && nQtKey <= Qt::Key_F12)
        return (UINT)(VK_F1 + (nQtKey - Qt::Key_F1));
    for (const KeyName &k : s_aKeys)
        if (k.nQt == nQtKey)
            return k.uVk;
    return 0;
}

SurfaceWidget::SurfaceWidget(HWND hwnd, QWidget *pParent) : QWidget(pParent), m_hwnd(hwnd) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    if (hwnd->pClass->hCursor)
        setCursor(cursorShapeOf(hwnd->pClass->hCursor));
}

void SurfaceWidget::paintEvent(QPaintEvent *pEvent) {
    QPainter p(this);
    if (!isLive(m_hwnd)) {
        p.fillRect(pEvent->rect(), Qt::white);
        return;
    }
    endPaintersOn(&m_hwnd->img);
    QRect rc = pEvent->rect();
    // The image is opaque: only what lies beyond it (while a resize catches up) needs a ground.
    if (!m_hwnd->img.rect().contains(rc))
        p.fillRect(rc, Qt::white);
    p.drawImage(rc.topLeft(), m_hwnd->img, rc);
}

void SurfaceWidget::mousePressEvent(QMouseEvent *pEvent) {
    setButtonState(pEvent->button() == Qt::RightButton    ? VK_RBUTTON
                   : pEvent->button() == Qt::MiddleButton ? VK_MBUTTON
                                                          : VK_LBUTTON,
                   true);
    enqueueMouse(m_hwnd, buttonMessage(pEvent->button(), 0), globalPoint(pEvent));
}

void SurfaceWidget::mouseReleaseEvent(QMouseEvent *pEvent) {
    setButtonState(pEvent->button() == Qt::RightButton    ? VK_RBUTTON
                   : pEvent->button() == Qt::MiddleButton ? VK_MBUTTON
                                                          : VK_LBUTTON,
                   false);
    enqueueMouse(m_hwnd, buttonMessage(pEvent->button(), 1), globalPoint(pEvent));
}

void SurfaceWidget::mouseDoubleClickEvent(QMouseEvent *pEvent) {
    enqueueMouse(m_hwnd, buttonMessage(pEvent->button(), 2), globalPoint(pEvent));
}

void SurfaceWidget::mouseMoveEvent(QMouseEvent *pEvent) {
    enqueueMouse(m_hwnd, WM_MOUSEMOVE, globalPoint(pEvent));
}

void SurfaceWidget::keyPressEvent(QKeyEvent *pEvent) {
    queueKeyEvent(m_hwnd, pEvent, true, false);
}

void SurfaceWidget::keyReleaseEvent(QKeyEvent *pEvent) {
    queueKeyEvent(m_hwnd, pEvent, false, false);
}

bool SurfaceWidget::event(QEvent *pEvent) {
    // Tab belongs to the window procedure here, not to Qt's focus chain.
    if (QKeyEvent *pTab = tabPress(pEvent)) {
        keyPressEvent(pTab);
        return true;
    }
    return QWidget::event(pEvent);
}

void SurfaceWidget::leaveEvent(QEvent *) {
    pointerLeft();
}

FrameWidget::FrameWidget(HWND hwnd, Qt::WindowFlags flags) : QWidget(nullptr, flags), m_hwnd(hwnd) {
    setFocusPolicy(Qt::NoFocus);
}

void FrameWidget::closeEvent(QCloseEvent *pEvent) {
    // The window decides about its own closing, through WM_SYSCOMMAND.
    pEvent->ignore();
    requestClose(m_hwnd);
}

void FrameWidget::resizeEvent(QResizeEvent *) {
    HWND hwnd = m_hwnd;
    deferSystem([hwnd] { frameChangedBySystem(hwnd); });
}

void FrameWidget::moveEvent(QMoveEvent *) {
    HWND hwnd = m_hwnd;
    deferSystem([hwnd] { frameChangedBySystem(hwnd); });
}

void FrameWidget::changeEvent(QEvent *pEvent) {
    HWND hwnd = m_hwnd;
    if (pEvent->type() == QEvent::WindowStateChange)
        deferSystem([hwnd] { frameChangedBySystem(hwnd); });
    else if (pEvent->type() == QEvent::ActivationChange && !focusWatched()) {
        // Each activation as it comes (the layer may look only after several), with the input
        // made until now, which came before it.
        QPointer<QWidget> pNews = isActiveWindow() ? this : nullptr;
        bool bLost = !isActiveWindow();
        long nInput = inputSerial();
        deferSystem([pNews, bLost, nInput] {
            if (bLost || pNews)
                systemActivated(pNews, nInput);
        });
    }
    QWidget::changeEvent(pEvent);
}

void FrameWidget::keyPressEvent(QKeyEvent *pEvent) {
    // Keys the dialog controls leave alone (Enter, Escape) reach the dialog as messages, which
    // IsDialogMessage turns into commands.
    if (!isLive(m_hwnd)) {
        pEvent->ignore();
        return;
    }
    queueKeyEvent(m_hwnd, pEvent, true, false);
}

bool FrameWidget::event(QEvent *pEvent) {
    // Tab belongs to the dialog manager, not to Qt's focus chain, which the layer would not hear
    // of.
    if (QKeyEvent *pTab = tabPress(pEvent)) {
        keyPressEvent(pTab);
        return true;
    }
    return QWidget::event(pEvent);
}

void FrameWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), toQColor(sysColor(COLOR_MENU)));
    if (m_nOwnBorder > 0) {
        p.setPen(toQColor(sysColor(COLOR_WINDOWFRAME)));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

} // namespace platform

// What a person does, made by a test: presses and moves of the mouse, keys, the desktop's close
// request, the pointer and buttons the polling loops see, menu choices, scroll bar clicks and
// drags, and clicks and typing in dialogs. Each takes the path the person's own would take.
#include "platform/testing/desktops.h"

#include "platform/widgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

using namespace platform;

namespace {

// The buttons follow the mouse messages a test makes, as they follow a person's hand.
struct ButtonMessage {
    UINT uMsg;
    UINT uVk;
    bool bDown;
};
const ButtonMessage s_aButtonMessages[] = {
    {WM_LBUTTONDOWN, VK_LBUTTON, true},   {WM_LBUTTONDBLCLK, VK_LBUTTON, true},
    {WM_LBUTTONUP, VK_LBUTTON, false},    {WM_RBUTTONDOWN, VK_RBUTTON, true},
    {WM_RBUTTONDBLCLK, VK_RBUTTON, true}, {WM_RBUTTONUP, VK_RBUTTON, false},
    {WM_MBUTTONDOWN, VK_MBUTTON, true},   {WM_MBUTTONDBLCLK, VK_MBUTTON, true},
    {WM_MBUTTONUP, VK_MBUTTON, false},
};

QScrollBar *shownBar(HWND hwnd, int nBar) {
    if (!isLive(hwnd) || !hwnd->pFrame || (nBar != SB_VERT && nBar != SB_HORZ))
        return nullptr;
    QScrollBar *pBar = nBar == SB_VERT ? hwnd->pFrame->m_pVScroll : hwnd->pFrame->m_pHScroll;
    return pBar && !pBar->isHidden() ? pBar : nullptr;
}

bool postIfEnabled(HWND hwnd, HMENU hMenu, UINT uId, UINT uMsg) {
    UINT uState = GetMenuState(hMenu, uId, MF_BYCOMMAND);
    if (!isLive(hwnd) || uState == (UINT)-1 || (uState & (MF_GRAYED | MF_DISABLED)))
        return false;
    PostMessage(hwnd, uMsg, uId, 0);
    return true;
}

} // namespace

// ---- Mouse and keys ----

void TestMouse(HWND hwnd, UINT uMsg, int x, int y) {
    if (!isLive(hwnd))
        return;
    POINT pt{x, y};
    ClientToScreen(hwnd, &pt);
    script().ptCursor = pt;
    for (const ButtonMessage &b : s_aButtonMessages)
        if (b.uMsg == uMsg)
            setButtonState(b.uVk, b.bDown);
    enqueueMouse(hwnd, uMsg, pt);
}

// The key is a real Qt key event, sent where the focus window's keys arrive, so that it takes
// the path a person's key takes.
void TestKey(UINT uVirtKey, bool bDown, char ch) {
    QString szText = (bDown && ch) ? QString(QLatin1Char(ch)) : QString();
    HWND hwnd = GetFocus() ? GetFocus() : GetActiveWindow();
    QWidget *pWidget = !isLive(hwnd)    ? nullptr
                       : hwnd->pSurface ? (QWidget *)hwnd->pSurface
                                        : hwnd->pWidget;
    int nKey = qtKeyOf(uVirtKey);
    if (!pWidget || !nKey) {
        enqueueKey(nullptr, bDown ? WM_KEYDOWN : WM_KEYUP, uVirtKey, szText);
        return;
    }
    std::bitset<256> keys = keysDown();
    Qt::KeyboardModifiers mods;
    if (keys[VK_SHIFT])
        mods |= Qt::ShiftModifier;
    if (keys[VK_CONTROL])
        mods |= Qt::ControlModifier;
    if (keys[VK_MENU])
        mods |= Qt::AltModifier;
    bool bRepeat = bDown && keys[uVirtKey & 0xFF];
    QKeyEvent event(bDown ? QEvent::KeyPress : QEvent::KeyRelease, nKey, mods, szText, bRepeat);
    QCoreApplication::sendEvent(pWidget, &event);
}

void TestCloseRequest(HWND hwnd) {
    requestClose(hwnd);
}

// ---- The pointer the polling loops see ----

void TestSetCursorPos(int x, int y) {
    script().ptCursor = POINT{x, y};
}

void TestSetButton(UINT uVirtKey, bool bDown) {
    setButtonState(uVirtKey, bDown);
}

void TestScriptPointer(const std::vector<TestPointerStep> &steps) {
    script().pointerSteps = steps;
    script().nNextStep = 0;
}

int TestPointerStepsLeft() {
    ScriptedDesktop &s = script();
    return (int)(s.pointerSteps.size() - s.nNextStep);
}

void TestSetPollHook(std::function<void()> fnPoll) {
    script().fnPoll = std::move(fnPoll);
}

// ---- Menus ----

bool TestMenuCommand(HWND hwnd, UINT uId) {
    return postIfEnabled(hwnd, GetMenu(hwnd), uId, WM_COMMAND);
}

bool TestSystemMenuCommand(HWND hwnd, UINT uId) {
    if (!isLive(hwnd))
        return false;
    return postIfEnabled(hwnd, GetSystemMenu(hwnd, FALSE), uId, WM_SYSCOMMAND);
}

std::vector<std::string> TestMenuBarTexts(HWND hwnd) {
    std::vector<std::string> v;
    if (!isLive(hwnd) || !hwnd->pFrame || !hwnd->pFrame->m_pMenuBar)
        return v;
    for (QAction *pAction : hwnd->pFrame->m_pMenuBar->actions())
        v.push_back(pAction->text().toLatin1().toStdString());
    return v;
}

std::vector<TestMenuItem> TestOpenMenu(HWND hwnd, int nPos) {
    std::vector<TestMenuItem> v;
    if (!isLive(hwnd) || !hwnd->pFrame || !hwnd->pFrame->m_pMenuBar)
        return v;
    QList<QAction *> actions = hwnd->pFrame->m_pMenuBar->actions();
    if (nPos < 0 || nPos >= actions.size() || !actions[nPos]->menu())
        return v;
    QMenu *pMenu = actions[nPos]->menu();
    emit pMenu->aboutToShow();
    for (QAction *pAction : pMenu->actions())
        v.push_back(TestMenuItem{pAction->isSeparator() ? std::string()
                                                        : pAction->text().toLatin1().toStdString(),
                                 pAction->isEnabled(), pAction->isChecked()});
    return v;
}

// ---- Standard scroll bars ----

bool TestScrollBarVisible(HWND hwnd, int nBar) {
    return shownBar(hwnd, nBar) != nullptr;
}

bool TestScrollBarAction(HWND hwnd, int nBar, int nCode, int nPos) {
    QScrollBar *pBar = shownBar(hwnd, nBar);
    if (!pBar)
        return false;
    switch (nCode) {
    case SB_LINEUP:
        pBar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case SB_LINEDOWN:
        pBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    case SB_PAGEUP:
        pBar->triggerAction(QAbstractSlider::SliderPageStepSub);
        return true;
    case SB_PAGEDOWN:
        pBar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return true;
    case SB_THUMBTRACK:
        pBar->setSliderDown(true);
        pBar->setSliderPosition(nPos);
        return true;
    case SB_THUMBPOSITION:
        pBar->setSliderPosition(nPos);
        pBar->setSliderDown(false);
        return true;
    }
    return false;
}

// ---- Dialogs ----

bool TestPressButton(HWND hDlg, int nId) {
    HWND hwnd = GetDlgItem(hDlg, nId);
    if (!hwnd || !IsWindowEnabled(hwnd) || hwnd->pClass->nControl != CONTROL_BUTTON)
        return false;
    callProc(hwnd, BM_CLICK, 0, 0);
    return true;
}

bool TestTypeText(HWND hDlg, int nId, const std::string &szText) {
    HWND hwnd = GetDlgItem(hDlg, nId);
    QLineEdit *pEdit = hwnd ? qobject_cast<QLineEdit *>(hwnd->pWidget) : nullptr;
    if (!pEdit || !IsWindowEnabled(hwnd))
        return false;
    pEdit->selectAll();
    pEdit->insert(QString::fromLatin1(szText.c_str()));
    return true;
}

HWND TestQtFocus() {
    QWidget *pFocus = QApplication::focusWidget();
    if (!pFocus)
        return nullptr;
    for (HWND w : allWindows())
        if (w->pWidget == pFocus || (QWidget *)w->pSurface == pFocus)
            return w;
    return nullptr;
}

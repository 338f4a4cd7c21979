// The tests' desktop: a virtual clock, a scripted pointer, the frames a test's window manager
// gives, a screen of the test's size; it hears no news of the real desktop and shows no popups.
#include "platform/wnd.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace platform {

ScriptedDesktop &script() {
    if (!scripted())
        setScripted(new ScriptedDesktop);
    return *scripted();
}

void dropScripted() {
    delete scripted();
    setScripted(nullptr);
}

DWORD ScriptedDesktop::now() {
    return bVirtualClock ? nVirtualNow : realClock();
}

bool ScriptedDesktop::virtualClock() {
    return bVirtualClock;
}

void ScriptedDesktop::advanceClock(DWORD nMs) {
    nVirtualNow += nMs;
}

bool ScriptedDesktop::idle() {
    if (fnIdle && fnIdle())
        return true;
    nStalls++;
    return false;
}

int ScriptedDesktop::stalls() {
    return nStalls;
}

POINT ScriptedDesktop::cursor() {
    return ptCursor;
}

// Each GetCursorPos takes the next step of the script; when it is used up the left button is
// released, so that a loop waiting for the release ends.
void ScriptedDesktop::pollPointer(bool bMove) {
    if (bMove && nNextStep < pointerSteps.size()) {
        const TestPointerStep &step = pointerSteps[nNextStep++];
        POINT pt{step.x, step.y};
        if (step.hwnd)
            ClientToScreen(step.hwnd, &pt);
        ptCursor = pt;
        setButtonState(VK_LBUTTON, step.bLeftDown);
        nVirtualNow += step.nAdvanceMs;
    } else if (bMove && !pointerSteps.empty()) {
        setButtonState(VK_LBUTTON, false);
    }
    if (fnPoll)
        fnPoll();
}

bool ScriptedDesktop::reportsNews() {
    return false;
}

bool ScriptedDesktop::showsPopups() {
    return false;
}

QMargins ScriptedDesktop::frameOf(HWND hwnd, QWindow *pWindow) {
    for (const auto &frame : frames)
        if (frame.first == hwnd)
            return frame.second;
    return pWindow->frameMargins();
}

QRect ScriptedDesktop::screen() {
    if (!rcScreen.isEmpty())
        return rcScreen;
    ensureApp();
    QScreen *pScreen = QGuiApplication::primaryScreen();
    return pScreen ? pScreen->geometry() : QRect(0, 0, 800, 600);
}

bool ScriptedDesktop::realScreen() {
    return rcScreen.isEmpty();
}

} // namespace platform

// The hover timing of the toolbar's tips: one timer for all buttons, on the button the pointer
// rests on.
#include "controls/oneliner.h"
#include "controls/toolbar.h"

TipTimer g_tipTimer;

bool StartTipTimer(HWND hwndButton) {
    if (g_tipTimer.bActive) {
        // A timer is known by its window and id together, so the old one is killed with the old
        // owner before hwndOwner is overwritten.
        KillTimer(g_tipTimer.hwndOwner, TIP_TIMER_ID);
        g_tipTimer.bActive = false;
    }
    // If this fails, bActive is already false, so the next start kills nothing.
    if (!SetTimer(hwndButton, TIP_TIMER_ID, TIP_TICK_MS, nullptr)) {
        MessageBox(hwndButton, "No more internal timers available!", "Host",
                   MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    g_tipTimer.bActive = true;
    g_tipTimer.hwndOwner = hwndButton;
    g_tipTimer.dwStart = GetTickCount();
    return true;
}

bool CheckTipTimer(HWND hwndButton) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
    // 0x20, 32 ms.
    DWORD dwElapsed = GetTickCount() - g_tipTimer.dwStart;
    if (dwElapsed > TIP_HIDE_MS)
        SendMessage(fnOneLinerWindow(), ONELINER_HIDE, 0, 0);
    else if (dwElapsed > TIP_SHOW_MS)
        SendMessage(fnOneLinerWindow(), ONELINER_SHOW, (WPARAM)hwndButton, 0);
    return true;
}

void StopTipTimer() {
    SendMessage(fnOneLinerWindow(), ONELINER_HIDE, 0, 0);
    g_tipTimer.bActive = false;
}

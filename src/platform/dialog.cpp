// Dialogs from templates: modal ones with their own message loop and EndDialog, modeless ones
// with IsDialogMessage, the keyboard interface, and the dialog-item helpers.
#include "platform/resources.h"
#include "platform/seam.h"
#include "platform/widgets.h"

#include <QApplication>
#include <QFontMetrics>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace platform {

namespace {

// The system's base units: the average width of the letters and the height of the font.
void baseUnits(const QFont &font, int *pnX, int *pnY) {
    // The alphabet holds 52 letters, so the width is halved in two steps that round the average to
    // the nearest pixel: a sum of 365 gives 365 / 26 = 14, then (14 + 1) / 2 = 7.
    QFontMetrics fm(font);
    static const char szLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int nWidth = fm.horizontalAdvance(QString::fromLatin1(szLetters));
    *pnX = (nWidth / 26 + 1) / 2;
    *pnY = fm.height();
}

// A null template, or one that names no face, gets the application's font unchanged, and its point
// size is then ignored. Otherwise points become pixels at 72 to the inch: 8 points at 96 dpi is
// 10.67, which MulDiv rounds to 11.
QFont dialogFont(const DLGRES *pRes) {
    ensureApp();
    QFont font = QApplication::font();
    if (pRes && pRes->szFace && pRes->szFace[0]) {
        font.setFamily(QString::fromLatin1(pRes->szFace));
        if (pRes->nPointSize > 0)
            font.setPixelSize(MulDiv(pRes->nPointSize, displayDpi(), 72));
    }
    return font;
}

// Dialog units are a quarter of the base width across and an eighth of the base height down. The
// size is scaled apart from the position, so equal controls stay equal wherever they stand: with a
// base width of 6, x = 7 becomes 11 and cx = 50 becomes 75.
RECT toPixels(const DialogState *pState, int x, int y, int cx, int cy) {
    int nLeft = MulDiv(x, pState->nBaseX, 4), nTop = MulDiv(y, pState->nBaseY, 8);
    return RECT{nLeft, nTop, nLeft + MulDiv(cx, pState->nBaseX, 4),
                nTop + MulDiv(cy, pState->nBaseY, 8)};
}

// The outer rectangle for a client area of rcClient (screen coordinates) with this style.
RECT outerFor(RECT rc, DWORD dwStyle) {
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together, so the test must compare for
    // both; a plain border alone would pass a simple mask.
    if ((dwStyle & WS_CAPTION) == WS_CAPTION) {
        QMargins m = expectedFrame(dwStyle);
        return RECT{rc.left - m.left(), rc.top - m.top(), rc.right + m.right(),
                    rc.bottom + m.bottom()};
    }
    int n = (dwStyle & (WS_DLGFRAME | WS_THICKFRAME | DS_MODALFRAME)) ? 3
            : (dwStyle & WS_BORDER)                                   ? 1
                                                                      : 0;
    InflateRect(&rc, n, n);
    return rc;
}

// False when a control of a known class could not be made: a dialog short of a control would
// leave the user a box that cannot be worked.
bool makeControls(HWND hDlg, const DLGRES *pRes, HINSTANCE hInstance) {
    DialogState *pState = hDlg->pDialog;
    // Controls are made in template order, which GetDlgItem, the tab order and the groups depend
    // on through the window list.
    for (int i = 0; i < pRes->nItems; i++) {
        const DLGITEMRES &item = pRes->pItems[i];
        RECT rc = toPixels(pState, item.x, item.y, item.cx, item.cy);
        DWORD dwStyle = item.dwStyle | WS_CHILD | WS_VISIBLE;
        HWND hwnd =
            CreateWindow(item.szClass, item.szText, dwStyle, rc.left, rc.top, rc.right - rc.left,
                         rc.bottom - rc.top, hDlg, (HMENU)(intptr_t)item.nId, hInstance, nullptr);
        // An item whose class is not registered is skipped and the dialog goes on without it;
        // failure in a registered class ends the whole dialog.
        if (!hwnd && findClass(item.szClass))
            return false;
        if (hwnd && strcasecmp(item.szClass, "STATIC") == 0 && (item.dwStyle & 0x1F) == SS_ICON &&
            hwnd->pWidget) {
            // An icon can be larger than the template's rectangle. The control then takes the
            // widget's size in both directions, keeping its top left corner.
            QSize size = hwnd->pWidget->size();
            if (size.width() > rc.right - rc.left || size.height() > rc.bottom - rc.top)
                MoveWindow(hwnd, rc.left, rc.top, size.width(), size.height(), FALSE);
        }
    }
    return true;
}

// Builds the dialog hidden, fills it with controls and then sends WM_INITDIALOG, so the procedure
// can reach each control that was made. Returns null when the template is not found, when creation
// fails, or when the procedure destroys the dialog while initialising it.
HWND createDialog(HINSTANCE hInstance, const char *szTemplate, HWND hwndOwner, DLGPROC pfnDlgProc,
                  LPARAM lInitParam, bool bModal) {
    const DLGRES *pRes = findDialogResource(szTemplate);
    if (!pRes)
        return nullptr;
    DialogState *pState = seamNew<DialogState>();
    if (!pState)
        return nullptr;
    pState->pfnDlgProc = pfnDlgProc;
    pState->szTemplate = resourceName(szTemplate);
    pState->bModal = bModal;
    QFont font = dialogFont(pRes);
    baseUnits(font, &pState->nBaseX, &pState->nBaseY);
    // The template places the dialog relative to its owner's client area.
    RECT rcClient = toPixels(pState, pRes->x, pRes->y, pRes->cx, pRes->cy);
    POINT ptOrigin = isLive(hwndOwner) ? clientOrigin(topLevelOf(hwndOwner)) : POINT{0, 0};
    OffsetRect(&rcClient, ptOrigin.x, ptOrigin.y);
    // The dialog must not appear before its controls exist and the procedure has set them up, so
    // WS_VISIBLE is held back here and looked up again in the template further down.
    DWORD dwStyle = (pRes->dwStyle & ~WS_VISIBLE) | WS_POPUP;
    if ((dwStyle & DS_MODALFRAME) && (dwStyle & WS_CAPTION) != WS_CAPTION)
        dwStyle |= WS_DLGFRAME;
    RECT rc = outerFor(rcClient, dwStyle);
    HWND hDlg =
        CreateWindow("#32770", pRes->szCaption, dwStyle, rc.left, rc.top, rc.right - rc.left,
                     rc.bottom - rc.top, hwndOwner, nullptr, hInstance, nullptr);
    if (!hDlg) {
        seamDelete(pState);
        return nullptr;
    }
    // Only now can dialogFrameProc find the procedure, so messages sent while CreateWindow ran did
    // not reach it. makeControls needs the state for its base units.
    hDlg->pDialog = pState;
    if (hDlg->pFrame)
        hDlg->pFrame->setFont(font);
    if (!makeControls(hDlg, pRes, hInstance)) {
        // The procedure never had the dialog, so it hears nothing of its end either.
        pState->pfnDlgProc = nullptr;
        DestroyWindow(hDlg);
        return nullptr;
    }
    // A nonzero answer to WM_INITDIALOG accepts the proposed first tab stop; zero means the
    // procedure has placed the focus itself. It may also have destroyed the control or the dialog,
    // hence the isLive tests.
    HWND hwndFocus = GetNextDlgTabItem(hDlg, nullptr, FALSE);
    if (callProc(hDlg, WM_INITDIALOG, (WPARAM)hwndFocus, lInitParam) && isLive(hwndFocus))
        SetFocus(hwndFocus);
    // A modal dialog is left hidden here; DialogBoxParam shows it after disabling the owner.
    if (isLive(hDlg) && !bModal && (pRes->dwStyle & WS_VISIBLE))
        showInternal(hDlg, SW_SHOW);
    return isLive(hDlg) ? hDlg : nullptr;
}

// Pumps messages for the whole program until EndDialog sets bEnded or the window is gone. The
// result is EndDialog's value, or -1 if the dialog was destroyed, the program is quitting or the
// desktop gave up waiting.
int runModal(HWND hDlg) {
    DialogState *pState = hDlg->pDialog;
    while (isLive(hDlg) && !pState->bEnded) {
        MSG msg;
        // GetMessage returns zero both for a quit and for an abandoned wait. The count taken
        // beforehand tells them apart, so that only a real quit is posted again.
        int nStalls = desktop().stalls();
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            if (desktop().stalls() != nStalls)
                return -1; // the desktop gave up the wait: nothing could end the dialog
            // The quit request belongs to the program's own loop.
            PostQuitMessage((int)msg.wParam);
            return -1;
        }
        // IsDialogMessage dispatches what belongs to the dialog. What it declines is for other
        // windows, which must go on working while the dialog is up.
        if (!IsDialogMessage(hDlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return isLive(hDlg) ? pState->nResult : -1;
}

// An id set through DM_SETDEFID wins over the template's default button, and IDOK is the answer
// when there is neither.
int defaultId(HWND hDlg) {
    if (hDlg->pDialog && hDlg->pDialog->nDefId)
        return hDlg->pDialog->nDefId;
    for (HWND w : allWindows())
        if (w->hwndParent == hDlg && w->pClass->nControl == CONTROL_BUTTON &&
            (w->dwStyle & 0x0F) == BS_DEFPUSHBUTTON)
            return w->nId;
    return IDOK;
}

} // namespace

LRESULT dialogFrameProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (!isLive(hwnd))
        return 0;
    DialogState *pState = hwnd->pDialog;
    if (pState && pState->pfnDlgProc) {
        INT_PTR bHandled = pState->pfnDlgProc(hwnd, uMsg, wParam, lParam);
        // The answer to WM_INITDIALOG is returned even when it is zero, because createDialog reads
        // it to decide about the focus. For other messages zero means unhandled, and the defaults
        // below apply.
        if (uMsg == WM_INITDIALOG || bHandled)
            return bHandled;
    }
    // The procedure may have destroyed the window, so neither it nor pState may be touched before
    // this test.
    if (!isLive(hwnd))
        return 0;
    switch (uMsg) {
    // Closing becomes a press of Cancel, which leaves the procedure to decide how to end. It is
    // posted, so it runs after the present message is done; a disabled Cancel button blocks it,
    // but a missing one does not.
    case WM_CLOSE: {
        HWND hwndCancel = GetDlgItem(hwnd, IDCANCEL);
        if (!hwndCancel || IsWindowEnabled(hwndCancel))
            PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)hwndCancel);
        return 0;
    }
    case DM_GETDEFID:
        return MAKELONG(defaultId(hwnd), DC_HASDEFID);
    case WM_NEXTDLGCTL:
        // With a nonzero low word in lParam, wParam is the control itself. Otherwise wParam is a
        // direction: zero for the next tab stop, nonzero for the previous one.
        dialogSetFocus(LOWORD(lParam) ? (HWND)wParam
                                      : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0));
        return 0;
    case WM_ACTIVATE:
        // The control that had the focus gets it back, whatever took it meanwhile (a message
        // box, the owner's disabling).
        if (LOWORD(wParam) != WA_INACTIVE && pState && GetFocus() != hwnd &&
            !IsChild(hwnd, GetFocus()))
            restoreDialogFocus(hwnd);
        return 0;
    case WM_SETFOCUS:
        if (pState)
            restoreDialogFocus(hwnd);
        return 0;
    case DM_SETDEFID:
        if (pState)
            pState->nDefId = (int)wParam;
        return TRUE;
    }
    return DefWindowProc(hwnd, uMsg, wParam, lParam);
}

} // namespace platform

using namespace platform;

// Runs a dialog from creation to destruction and returns its result. The desktop is told of the
// end in each case, with -1 when the dialog could not be made.
int DialogBoxParam(HINSTANCE hInstance, const char *szTemplate, HWND hwndOwner,
                   DLGPROC lpDialogFunc, LPARAM lInitParam) {
    HWND hDlg = createDialog(hInstance, szTemplate, hwndOwner, lpDialogFunc, lInitParam, true);
    std::string szName = resourceName(szTemplate);
    if (!hDlg) {
        desktop().dialogEnded(szName, -1);
        return -1;
    }
    HWND hwndTop = hDlg->hwndOwner;
    // Remembers whether this call is what disables the owner. An owner that was already disabled,
    // perhaps by an outer dialog, must stay so afterwards.
    bool bDisabled = isLive(hwndTop) && IsWindowEnabled(hwndTop);
    if (bDisabled)
        EnableWindow(hwndTop, FALSE);
    // The procedure may call EndDialog during WM_INITDIALOG; the dialog is then never shown, and
    // runModal returns its result at once.
    if (!hDlg->pDialog->bEnded)
        showInternal(hDlg, SW_SHOW);
    if (isLive(hDlg) && !hDlg->pDialog->bEnded)
        desktop().dialogShown(hDlg);
    int nResult = runModal(hDlg);
    // The owner comes back before the dialog goes, so that the activation returns to it.
    if (bDisabled && isLive(hwndTop))
        EnableWindow(hwndTop, TRUE);
    if (isLive(hDlg))
        DestroyWindow(hDlg);
    desktop().dialogEnded(szName, nResult);
    return nResult;
}

int DialogBox(HINSTANCE hInstance, const char *szTemplate, HWND hwndOwner, DLGPROC lpDialogFunc) {
    return DialogBoxParam(hInstance, szTemplate, hwndOwner, lpDialogFunc, 0);
}

HWND CreateDialogParam(HINSTANCE hInstance, const char *szTemplate, HWND hwndOwner,
                       DLGPROC lpDialogFunc, LPARAM lInitParam) {
    HWND hDlg = createDialog(hInstance, szTemplate, hwndOwner, lpDialogFunc, lInitParam, false);
    if (hDlg)
        desktop().dialogShown(hDlg);
    return isLive(hDlg) ? hDlg : nullptr;
}

HWND CreateDialog(HINSTANCE hInstance, const char *szTemplate, HWND hwndOwner,
                  DLGPROC lpDialogFunc) {
    return CreateDialogParam(hInstance, szTemplate, hwndOwner, lpDialogFunc, 0);
}

// Only marks the dialog as ended, so the procedure may go on using it until it returns. runModal
// then leaves its loop and DialogBoxParam destroys the window; a modeless dialog is just hidden
// and remains for its owner to destroy.
BOOL EndDialog(HWND hDlg, int nResult) {
    if (!isLive(hDlg) || !hDlg->pDialog)
        return FALSE;
    hDlg->pDialog->bEnded = true;
    hDlg->pDialog->nResult = nResult;
    if (!hDlg->pDialog->bModal)
        showInternal(hDlg, SW_HIDE);
    return TRUE;
}

// TRUE means the message has been dealt with, either as a dialog key or by dispatching it here, so
// the caller must not dispatch it again.
BOOL IsDialogMessage(HWND hDlg, MSG *pMsg) {
    if (!isLive(hDlg) || !pMsg)
        return FALSE;
    if (pMsg->hwnd != hDlg && !IsChild(hDlg, pMsg->hwnd))
        return FALSE;
    if (dialogKey(hDlg, pMsg))
        return TRUE;
    TranslateMessage(pMsg);
    DispatchMessage(pMsg);
    return TRUE;
}

// Searches direct children only, and the first match wins when several controls share an id.
HWND GetDlgItem(HWND hDlg, int nIdDlgItem) {
    if (!isLive(hDlg))
        return nullptr;
    for (HWND w : allWindows())
        if (w->hwndParent == hDlg && (w->dwStyle & WS_CHILD) && w->nId == nIdDlgItem)
            return w;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    return isLive(hwnd) ? hwnd->nId : 0;
}

BOOL SetDlgItemText(HWND hDlg, int nIdDlgItem, const char *szString) {
    return SetWindowText(GetDlgItem(hDlg, nIdDlgItem), szString);
}

UINT GetDlgItemText(HWND hDlg, int nIdDlgItem, char *szString, int nMaxCount) {
    HWND hwnd = GetDlgItem(hDlg, nIdDlgItem);
    if (!hwnd) {
        // The caller's buffer becomes an empty string when there is no such control, so it can be
        // read without testing the result.
        if (szString && nMaxCount > 0)
            szString[0] = '\0';
        return 0;
    }
    return (UINT)GetWindowText(hwnd, szString, nMaxCount);
}

BOOL SetDlgItemInt(HWND hDlg, int nIdDlgItem, UINT uValue, BOOL bSigned) {
    char sz[24];
    if (bSigned)
        std::snprintf(sz, sizeof sz, "%d", (int)uValue);
    else
        std::snprintf(sz, sizeof sz, "%u", uValue);
    return SetDlgItemText(hDlg, nIdDlgItem, sz);
}

// Accepts leading blanks, a sign if bSigned, digits and trailing spaces, and nothing else: "12a"
// and an empty text fail. Since failure returns 0 as well, only pbTranslated tells it from a real
// zero.
UINT GetDlgItemInt(HWND hDlg, int nIdDlgItem, BOOL *pbTranslated, BOOL bSigned) {
    char sz[64];
    if (pbTranslated)
        *pbTranslated = FALSE;
    if (!GetDlgItem(hDlg, nIdDlgItem))
        return 0;
    GetDlgItemText(hDlg, nIdDlgItem, sz, sizeof sz);
    const char *p = sz;
    while (*p == ' ' || *p == '\t')
        p++;
    bool bNegative = false;
    if (bSigned && (*p == '-' || *p == '+'))
        bNegative = *p++ == '-';
    if (!std::isdigit((unsigned char)*p))
        return 0;
    unsigned long long n = 0;
    while (std::isdigit((unsigned char)*p)) {
        n = n * 10 + (unsigned)(*p++ - '0');
        // Tested after each digit, so n stays far below the limit of its 64 bits however long the
        // text is.
        if (n > 0xFFFFFFFFull)
            return 0;
    }
    while (*p == ' ')
        p++;
    if (*p)
        return 0;
    if (pbTranslated)
        *pbTranslated = TRUE;
    // A negative number comes back as its two's complement: "-5" gives 4294967291, which the
    // caller casts to int.
    return bNegative ? (UINT)(-(long long)n) : (UINT)n;
}

BOOL CheckDlgButton(HWND hDlg, int nIdButton, UINT uCheck) {
    HWND hwnd = GetDlgItem(hDlg, nIdButton);
    if (!hwnd)
        return FALSE;
    callProc(hwnd, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIdButton) {
    HWND hwnd = GetDlgItem(hDlg, nIdButton);
    return hwnd ? (UINT)callProc(hwnd, BM_GETCHECK, 0, 0) : 0;
}

BOOL CheckRadioButton(HWND hDlg, int nIdFirst, int nIdLast, int nIdCheck) {
    if (!isLive(hDlg))
        return FALSE;
    // Ids in the range without a control are passed over. An nIdCheck outside the range clears the
    // whole group.
    for (int nId = nIdFirst; nId <= nIdLast; nId++)
        CheckDlgButton(hDlg, nId, nId == nIdCheck ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND hDlg, int nIdDlgItem, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = GetDlgItem(hDlg, nIdDlgItem);
    return hwnd ? SendMessage(hwnd, uMsg, wParam, lParam) : 0;
}

// These units are for the application's font; a dialog whose template names its own font has
// others, which MapDialogRect uses.
LONG GetDialogBaseUnits() {
    int nX = 0, nY = 0;
    baseUnits(dialogFont(nullptr), &nX, &nY);
    return MAKELONG(nX, nY);
}

BOOL MapDialogRect(HWND hDlg, RECT *prc) {
    if (!isLive(hDlg) || !hDlg->pDialog || !prc)
        return FALSE;
    *prc = toPixels(hDlg->pDialog, prc->left, prc->top, prc->right - prc->left,
                    prc->bottom - prc->top);
    return TRUE;
}

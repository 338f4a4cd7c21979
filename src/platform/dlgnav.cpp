// The dialog manager's keyboard interface: the tab order, groups of controls, mnemonics, the
// default and Cancel buttons, and where the focus goes when a dialog is activated again.
#include "platform/wnd.h"

#include <cctype>

namespace platform {

namespace {

bool usable(HWND hwnd) {
    return isLive(hwnd) && (hwnd->dwStyle & WS_VISIBLE) && !(hwnd->dwStyle & WS_DISABLED);
}

LRESULT codeOf(HWND hwnd, const MSG *pMsg) {
    return isLive(hwnd) ? SendMessage(hwnd, WM_GETDLGCODE, pMsg ? pMsg->wParam : 0, (LPARAM)pMsg)
                        : 0;
}

bool isRadio(HWND hwnd) {
    return (codeOf(hwnd, nullptr) & DLGC_RADIOBUTTON) != 0;
}

size_t indexOf(const std::vector<HWND> &v, HWND hwnd) {
    size_t n = 0;
    while (n < v.size() && v[n] != hwnd)
        n++;
    return n;
}

// The run of controls from the WS_GROUP one at or before nAt to the next WS_GROUP one.
void groupBounds(const std::vector<HWND> &v, size_t nAt, size_t *pnFirst, size_t *pnEnd) {
    size_t nFirst = nAt;
    while (nFirst > 0 && !(v[nFirst]->dwStyle & WS_GROUP))
        nFirst--;
    size_t nEnd = nAt + 1;
    while (nEnd < v.size() && !(v[nEnd]->dwStyle & WS_GROUP))
        nEnd++;
    *pnFirst = nFirst;
    *pnEnd = nEnd;
}

// A group of radio buttons of which only one is a tab stop is one stop, which lands on the
// button that is checked; in a group where every button is a tab stop (the colour dialog's),
// Tab goes from button to button.
bool isOneStop(const std::vector<HWND> &v, size_t nAt) {
    size_t nFirst, nEnd;
    groupBounds(v, nAt, &nFirst, &nEnd);
    int nStops = 0;
    for (size_t i = nFirst; i < nEnd; i++)
        nStops += isRadio(v[i]) && (v[i]->dwStyle & WS_TABSTOP);
    return nStops <= 1;
}

// Tabbing into a group of radio buttons that is one stop lands on the one that is checked.
HWND checkedOfGroup(const std::vector<HWND> &v, size_t nAt) {
    if (!isOneStop(v, nAt))
        return v[nAt];
    size_t nFirst, nEnd;
    groupBounds(v, nAt, &nFirst, &nEnd);
    for (size_t i = nFirst; i < nEnd; i++)
        if (usable(v[i]) && isRadio(v[i]) && SendMessage(v[i], BM_GETCHECK, 0, 0) == BST_CHECKED)
            return v[i];
    return v[nAt];
}

bool sameGroup(const std::vector<HWND> &v, size_t a, size_t b) {
    size_t nFirst, nEnd;
    groupBounds(v, a, &nFirst, &nEnd);
    return b >= nFirst && b < nEnd;
}

// The character after the single "&" of a control's text; 0 for none.
char mnemonicOf(HWND hwnd) {
    if (hwnd->pClass->nControl == CONTROL_STATIC && (hwnd->dwStyle & SS_NOPREFIX))
        return 0;
    if (hwnd->pClass->nControl != CONTROL_STATIC && hwnd->pClass->nControl != CONTROL_BUTTON)
        return 0;
    const std::string &sz = hwnd->szText;
    for (size_t i = 0; i + 1 < sz.size(); i++) {
        if (sz[i] != '&')
            continue;
        if (sz[i + 1] != '&')
            return (char)std::tolower((unsigned char)sz[i + 1]);
        i++;
    }
    return 0;
}

// A label, or a group box, hands the focus to the first control after it that can take it.
HWND afterLabel(const std::vector<HWND> &v, size_t nLabel) {
    for (size_t i = nLabel + 1; i < v.size(); i++) {
        if (!usable(v[i]) || (codeOf(v[i], nullptr) & DLGC_STATIC))
            continue;
        return isRadio(v[i]) ? checkedOfGroup(v, i) : v[i];
    }
    return nullptr;
}

bool mnemonic(HWND hDlg, char ch) {
    ch = (char)std::tolower((unsigned char)ch);
    std::vector<HWND> v = dialogControls(hDlg);
    if (v.empty())
        return false;
    size_t nFocus = indexOf(v, GetFocus());
    for (size_t k = 1; k <= v.size(); k++) {
        size_t i = nFocus >= v.size() ? k - 1 : (nFocus + k) % v.size();
        HWND hwnd = v[i];
        if (!usable(hwnd) || mnemonicOf(hwnd) != ch)
            continue;
        LRESULT code = codeOf(hwnd, nullptr);
        if (code & DLGC_STATIC) {
            if (HWND hwndNext = afterLabel(v, i))
                dialogSetFocus(hwndNext);
            return true;
        }
        // A push button is pressed where it is; a check box or radio button takes the focus too.
        if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
            dialogSetFocus(hwnd);
        SendMessage(hwnd, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

int defaultId(HWND hDlg) {
    return LOWORD(SendMessage(hDlg, DM_GETDEFID, 0, 0));
}

void command(HWND hDlg, int nId) {
    HWND hwndCtl = GetDlgItem(hDlg, nId);
    if (hwndCtl && !IsWindowEnabled(hwndCtl))
        return;
    SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), (LPARAM)hwndCtl);
}

void moveInGroup(HWND hDlg, HWND hwndFocus, bool bPrevious) {
    HWND hwnd = GetNextDlgGroupItem(hDlg, hwndFocus, bPrevious);
    if (!hwnd || hwnd == hwndFocus)
        return;
    dialogSetFocus(hwnd);
    // The arrows move the check with them: the button is clicked as it takes the focus.
    if (isRadio(hwnd) && SendMessage(hwnd, BM_GETCHECK, 0, 0) != BST_CHECKED)
        SendMessage(hwnd, BM_CLICK, 0, 0);
}

} // namespace

std::vector<HWND> groupOf(HWND hwnd) {
    std::vector<HWND> v = dialogControls(hwnd->hwndParent);
    size_t nAt = indexOf(v, hwnd);
    if (nAt >= v.size())
        return {};
    size_t nFirst, nEnd;
    groupBounds(v, nAt, &nFirst, &nEnd);
    return std::vector<HWND>(v.begin() + (long)nFirst, v.begin() + (long)nEnd);
}

bool isDialog(HWND hwnd) {
    return isLive(hwnd) && hwnd->pDialog;
}

std::vector<HWND> dialogControls(HWND hDlg) {
    std::vector<HWND> v;
    for (HWND w : allWindows())
        if (w->hwndParent == hDlg && (w->dwStyle & WS_CHILD))
            v.push_back(w);
    return v;
}

void noteDialogFocus(HWND hwnd) {
    for (HWND w = hwnd; isLive(w) && (w->dwStyle & WS_CHILD); w = w->hwndParent)
        if (isDialog(w->hwndParent))
            w->hwndParent->pDialog->hwndFocusSave = hwnd;
}

void dialogSetFocus(HWND hwndCtl) {
    if (!isLive(hwndCtl))
        return;
    SetFocus(hwndCtl);
    if (GetFocus() == hwndCtl && (codeOf(hwndCtl, nullptr) & DLGC_HASSETSEL))
        SendMessage(hwndCtl, EM_SETSEL, 0, -1);
}

void restoreDialogFocus(HWND hDlg) {
    HWND hwnd = hDlg->pDialog->hwndFocusSave;
    if (!usable(hwnd) || !IsChild(hDlg, hwnd))
        hwnd = GetNextDlgTabItem(hDlg, nullptr, FALSE);
    if (usable(hwnd) && GetFocus() != hwnd)
        SetFocus(hwnd);
}

bool dialogKey(HWND hDlg, const MSG *pMsg) {
    UINT uMsg = pMsg->message;
    if (uMsg != WM_KEYDOWN && uMsg != WM_CHAR && uMsg != WM_SYSCHAR)
        return false;
    HWND hwndFocus = GetFocus();
    if (hwndFocus != hDlg && !IsChild(hDlg, hwndFocus))
        hwndFocus = nullptr;
    LRESULT code = hwndFocus && hwndFocus != hDlg ? codeOf(hwndFocus, pMsg) : 0;
    if (code & DLGC_WANTMESSAGE)
        return false;
    if (uMsg == WM_SYSCHAR)
        return mnemonic(hDlg, (char)pMsg->wParam);
    if (uMsg == WM_CHAR) {
        // The keys the dialog manager took as key-downs type nothing.
        if (pMsg->wParam == '\r' || pMsg->wParam == 27 || pMsg->wParam == '\t')
            return true;
        if (code & DLGC_WANTCHARS)
            return false;
        return pMsg->wParam > ' ' && mnemonic(hDlg, (char)pMsg->wParam);
    }
    switch (pMsg->wParam) {
    case VK_RETURN: {
        bool bFocusedPush = (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
        command(hDlg, bFocusedPush ? hwndFocus->nId : defaultId(hDlg));
        return true;
    }
    case VK_ESCAPE:
        command(hDlg, IDCANCEL);
        return true;
    case VK_TAB:
        if (code & DLGC_WANTTAB)
            return false;
        dialogSetFocus(GetNextDlgTabItem(hDlg, hwndFocus, GetKeyState(VK_SHIFT) < 0));
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if ((code & DLGC_WANTARROWS) || !hwndFocus || hwndFocus == hDlg)
            return false;
        moveInGroup(hDlg, hwndFocus, pMsg->wParam == VK_LEFT || pMsg->wParam == VK_UP);
        return true;
    }
    return false;
}

} // namespace platform

using namespace platform;

HWND GetNextDlgTabItem(HWND hDlg, HWND hwndCtl, BOOL bPrevious) {
    if (!isLive(hDlg))
        return nullptr;
    std::vector<HWND> v = dialogControls(hDlg);
    if (v.empty())
        return nullptr;
    size_t nFrom = indexOf(v, hwndCtl);
    bool bFromRadio = nFrom < v.size() && isRadio(v[nFrom]) && isOneStop(v, nFrom);
    for (size_t k = 1; k <= v.size(); k++) {
        size_t i;
        if (nFrom >= v.size())
            i = bPrevious ? v.size() - k : k - 1;
        else
            i = bPrevious ? (nFrom + v.size() - k) % v.size() : (nFrom + k) % v.size();
        HWND hwnd = v[i];
        if (!usable(hwnd) || !(hwnd->dwStyle & WS_TABSTOP))
            continue;
        // Leaving a group of radio buttons leaves it whole.
        if (bFromRadio && i != nFrom && sameGroup(v, nFrom, i))
            continue;
        return isRadio(hwnd) ? checkedOfGroup(v, i) : hwnd;
    }
    return hwndCtl;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hwndCtl, BOOL bPrevious) {
    if (!isLive(hDlg))
        return nullptr;
    std::vector<HWND> v = dialogControls(hDlg);
    size_t nAt = indexOf(v, hwndCtl);
    if (nAt >= v.size())
        return nullptr;
    size_t nFirst, nEnd;
    groupBounds(v, nAt, &nFirst, &nEnd);
    size_t nCount = nEnd - nFirst;
    for (size_t k = 1; k < nCount; k++) {
        size_t i = nFirst + (bPrevious ? (nAt - nFirst + nCount - k) : (nAt - nFirst + k)) % nCount;
        if (usable(v[i]) && !(codeOf(v[i], nullptr) & DLGC_STATIC))
            return v[i];
    }
    return hwndCtl;
}

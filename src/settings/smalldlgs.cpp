// The work two kinds of small dialogs share: one group of radio buttons choosing a setting, and
// fields with OK and Cancel.
#include "settings/optiondlgs.h"

#include "settings/store.h"

static bool inGroup(const RadioChoice &choice, int nId) {
    return nId >= choice.nFirst && nId <= choice.nLast;
}

static INT_PTR onInitDialog(HWND hDlg, const RadioChoice &choice, const Settings *pSettings) {
    *choice.pnPending = pSettings->*choice.pnSetting;
    CheckRadioButton(hDlg, choice.nFirst, choice.nLast, *choice.pnPending);
    // A hand-edited value checks nothing; the dialog's first control takes the focus then, so
    // that the keyboard still reaches OK and Cancel.
    if (!inGroup(choice, *choice.pnPending))
        return TRUE;
    SetFocus(GetDlgItem(hDlg, *choice.pnPending));
    return FALSE;
}

static INT_PTR onCommand(HWND hDlg, WORD nId, const RadioChoice &choice, Settings *pSettings) {
    if (inGroup(choice, nId)) {
        *choice.pnPending = (short)nId;
        CheckRadioButton(hDlg, choice.nFirst, choice.nLast, nId);
        return TRUE;
    }
    switch (nId) {
    case IDOK:
        pSettings->*choice.pnSetting = *choice.pnPending;
        // The choice holds for this run even when the file cannot take it.
        Settings_StoreInt(choice.szSection, choice.szKey, *choice.pnPending);
        EndDialog(hDlg, 1);
        return TRUE;
    case IDCANCEL:
        EndDialog(hDlg, 0);
        return TRUE;
    }
    return FALSE;
}

INT_PTR fnRadioChoiceMessage(HWND hDlg, UINT uMsg, WPARAM wParam, const RadioChoice &choice,
                             Settings *pSettings) {
    if (!pSettings)
        return FALSE;
    switch (uMsg) {
    case WM_INITDIALOG:
        return onInitDialog(hDlg, choice, pSettings);
    case WM_COMMAND:
        return onCommand(hDlg, LOWORD(wParam), choice, pSettings);
    }
    return FALSE;
}

INT_PTR fnOkCancelMessage(HWND hDlg, UINT uMsg, WPARAM wParam, INT_PTR (*fnInit)(HWND hDlg),
                          void (*fnOk)(HWND hDlg)) {
    switch (uMsg) {
    case WM_INITDIALOG:
        return fnInit(hDlg);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            fnOk(hDlg);
            return TRUE;
        case IDCANCEL:
            EndDialog(hDlg, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

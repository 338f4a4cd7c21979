/*
 * Runs a dialog that reports result 0 whether OK or Cancel ends it.
 */
#include "shell/aboutdlg.h"

INT_PTR EXITDLGPROC(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM) {
    switch (uMsg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(hDlg, 0);
            return TRUE;
        }
        break;
    }
    // FALSE leaves other messages to the dialog manager's default handling.
    return FALSE;
}

// The dialog the keyboard tests work: two edits with labels, a check box, a group of automatic
// radio buttons and one of radio buttons the procedure checks, and OK and Cancel, all with
// mnemonics; and what its procedure heard.
#pragma once

#include "platform/win.h"

#include <utility>
#include <vector>

inline namespace keys_dialog {

enum {
    ID_NAME = 101,
    ID_COUNT = 102,
    ID_WRAP = 103,
    ID_LEFT = 110,
    ID_RIGHT = 111,
    ID_TOP = 120,
    ID_MIDDLE = 121,
    ID_BOTTOM = 122,
};

// Two edits with labels, a check box, a group of automatic radio buttons and one of radio
// buttons the procedure checks, and OK and Cancel.
inline const DLGITEMRES s_aKeysItems[] = {
    {"STATIC", "&Name:", -1, SS_LEFT, 4, 4, 40, 8},
    {"EDIT", "", ID_NAME, WS_BORDER | WS_TABSTOP, 48, 4, 80, 12},
    {"STATIC", "&Count:", -1, SS_LEFT, 4, 20, 40, 8},
    {"EDIT", "", ID_COUNT, WS_BORDER | WS_TABSTOP, 48, 20, 80, 12},
    {"BUTTON", "&Wrap lines", ID_WRAP, BS_AUTOCHECKBOX | WS_TABSTOP, 4, 36, 80, 10},
    {"BUTTON", "&Left", ID_LEFT, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 4, 50, 50, 10},
    {"BUTTON", "&Right", ID_RIGHT, BS_AUTORADIOBUTTON, 60, 50, 50, 10},
    {"BUTTON", "&Top", ID_TOP, BS_RADIOBUTTON | WS_GROUP | WS_TABSTOP, 4, 64, 40, 10},
    {"BUTTON", "&Middle", ID_MIDDLE, BS_RADIOBUTTON, 48, 64, 40, 10},
    {"BUTTON", "&Bottom", ID_BOTTOM, BS_RADIOBUTTON, 92, 64, 40, 10},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 20, 80, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 70, 80, 40, 14},
};
inline const DLGRES s_aKeysDialogs[] = {
    {"KeysBox", "Keys", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE, 20, 20,
     140, 100, nullptr, 0, s_aKeysItems, (int)(sizeof s_aKeysItems / sizeof s_aKeysItems[0])},
};

struct Heard {
    std::vector<WORD> clicks;                // BN_CLICKED ids
    std::vector<std::pair<WORD, WORD>> edit; // (id, EN_SETFOCUS or EN_KILLFOCUS)
};
inline Heard s_heard;

inline INT_PTR keysProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM) {
    switch (uMsg) {
    case WM_INITDIALOG:
        CheckRadioButton(hDlg, ID_LEFT, ID_RIGHT, ID_LEFT);
        CheckRadioButton(hDlg, ID_TOP, ID_BOTTOM, ID_TOP);
        return TRUE;
    case WM_COMMAND: {
        WORD wId = LOWORD(wParam), wCode = HIWORD(wParam);
        if (wCode == EN_SETFOCUS || wCode == EN_KILLFOCUS) {
            s_heard.edit.push_back({wId, wCode});
            return TRUE;
        }
        if (wCode != BN_CLICKED)
            return FALSE;
        s_heard.clicks.push_back(wId);
        if (wId >= ID_TOP && wId <= ID_BOTTOM)
            CheckRadioButton(hDlg, ID_TOP, ID_BOTTOM, wId);
        return TRUE;
    }
    }
    return FALSE;
}

inline void addKeysDialog() {
    static bool bAdded = false;
    if (!bAdded)
        PlatformAddDialogs(s_aKeysDialogs, 1);
    bAdded = true;
}

// The modeless dialog's part of the program's loop.
inline void pumpDialog(HWND hDlg) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessage(hDlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

} // namespace keys_dialog

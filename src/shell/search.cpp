#include "shell/search.h"

#include "shell/fileview.h"
#include "shell/state.h"

#include "model/loadedfile.h"
#include "platform/alert.h"
#include "platform/memory.h"
#include "res/amenu.h"
#include "res/searchbox.h"
#include "settings/optiondlgs.h"
#include "shell/winmain.h"

#include <cstdlib>
#include <cstring>

#define SEARCH_BUFFER_LIMIT 128 // the search text's buffer, terminating zero included
#define SEARCH_TEXT_LIMIT 126   // characters kept of what was typed

// The search as the last OK of the dialog left it; it lives to the end of the program.
struct SearchState {
    char *pSearchStr; // the text to find; NULL before the first OK or after a failed one
    WORD bGrayAll;    // the check box at that OK; 0
    HWND hwndEdit;    // the open dialog's edit field; NULL while no dialog is open
    HWND hwndMain;    // owner of the dialog's messages; NULL while no dialog is open
};

static SearchState s_search;

const char *fnSearchText() {
    return s_search.pSearchStr;
}

void fnFreeSearch() {
    std::free(s_search.pSearchStr);
    s_search = SearchState{};
}

// ---- Matching -------------------------------------------------------------------------------

// Only a to z: the other bytes, the upper half of Latin-1 included, must match exactly.
static void upperAsciiLetters(char *p) {
    for (; *p; p++)
        if (*p >= 'a' && *p <= 'z')
            *p = (char)(*p - 'a' + 'A');
}

static char *allocCopy(const char *szText, size_t nSize) {
    char *p = (char *)PlatformAlloc(nSize);
    if (!p)
        return nullptr;
    size_t nLen = strnlen(szText, nSize - 1);
    std::memcpy(p, szText, nLen);
    p[nLen] = '\0';
    return p;
}

int fnFindString(const char *szSearch, LONG *plPosition) {
    LONG lCount = fnLineCount(fnMainFile());
    if (lCount <= 0)
        return 0;
    HWND hwndMain = fnMainWindow();
    char *pTempStr = allocCopy(szSearch, std::strlen(szSearch) + 1);
    if (!pTempStr) {
        fnAlert(hwndMain, "Local heap cannot allocate space, pTempStr.");
        return 0;
    }
    upperAsciiLetters(pTempStr);
    // Every line fits the line width; the buffer's size is the same for all of them, so one
    // serves the whole search.
    size_t nLineSize =
        (size_t)(fnMainFile()->lineStore.nLineWidth > 0 ? fnMainFile()->lineStore.nLineWidth : 0) +
        20;
    char *pTempLine = (char *)PlatformAlloc(nLineSize);
    if (!pTempLine) {
        std::free(pTempStr);
        fnAlert(hwndMain, "Local heap cannot allocate space, pTempLine.");
        return 0;
    }
    int nFound = 0;
    for (LONG l = *plPosition < 0 ? 0 : *plPosition; l < lCount; l++) {
        const char *szLine = fnLineText(fnMainFile(), l);
        size_t nLen = strnlen(szLine, nLineSize - 1);
        std::memcpy(pTempLine, szLine, nLen);
        pTempLine[nLen] = '\0';
        upperAsciiLetters(pTempLine);
        if (std::strstr(pTempLine, pTempStr)) {
            *plPosition = l;
            nFound = 1;
            break;
        }
    }
    std::free(pTempLine);
    std::free(pTempStr);
    return nFound;
}

// ---- The dialog -----------------------------------------------------------------------------

static INT_PTR onInitDialog(HWND hDlg) {
    s_search.hwndEdit = GetDlgItem(hDlg, IDC_SEARCH_TEXT);
    SetFocus(s_search.hwndEdit);
    if (s_search.pSearchStr) {
        SetWindowText(s_search.hwndEdit, s_search.pSearchStr);
        SendMessage(s_search.hwndEdit, EM_SETSEL, 0, -1);
    }
    return FALSE;
}

static void onOk(HWND hDlg) {
    std::free(s_search.pSearchStr);
    s_search.pSearchStr = nullptr;
    int nSize = GetWindowTextLength(s_search.hwndEdit) + 1;
    if (nSize > SEARCH_BUFFER_LIMIT)
        nSize = SEARCH_BUFFER_LIMIT;
    s_search.pSearchStr = (char *)PlatformAlloc(nSize);
    if (!s_search.pSearchStr) {
        fnAlert(s_search.hwndMain, "Local heap cannot allocate space.");
        return;
    }
    int nKeep = nSize < SEARCH_TEXT_LIMIT + 1 ? nSize : SEARCH_TEXT_LIMIT + 1;
    GetWindowText(s_search.hwndEdit, s_search.pSearchStr, nKeep);
    s_search.bGrayAll = IsDlgButtonChecked(hDlg, IDC_SEARCH_GRAYALL) == BST_CHECKED;
    EndDialog(hDlg, 1);
}

INT_PTR SEARCHDLGPROC(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM) {
    return fnOkCancelMessage(hDlg, uMsg, wParam, onInitDialog, onOk);
}

// ---- Commands -------------------------------------------------------------------------------

static void showTopLine(HWND hwnd, LONG lLine) {
    g_mainState.fileView.lTopLine = lLine;
    fnSyncScroll(g_mainState.fileView.nClientWidth, g_mainState.fileView.nClientHeight,
                 g_mainState.fileView.nLinePitch);
    InvalidateRect(hwnd, nullptr, TRUE);
}

static void notFound(HWND hwnd) {
    g_mainState.bSearchOn = 0;
    fnAlert(hwnd, "Could not find string");
}

// Masks every matching line from lSearchLine on, as a drag over each of them would.
static void grayAllFurther(HWND hwnd) {
    WORD *pInfo = fnMainFile()->lineStore.lhpLineInfoArr;
    while (fnFindString(s_search.pSearchStr, &lSearchLine)) {
        pInfo[lSearchLine] |= LI_SHOWN_MASKED;
        pInfo[lSearchLine] |= LI_MASKED;
        lSearchLine++;
    }
    g_mainState.bSearchOn = 0;
    fnSyncScroll(g_mainState.fileView.nClientWidth, g_mainState.fileView.nClientHeight,
                 g_mainState.fileView.nLinePitch);
    InvalidateRect(hwnd, nullptr, TRUE);
}

static void cmdFindString(HWND hwnd) {
    s_search.hwndMain = hwnd;
    DLGPROC lpfn = g_mainState.lpfnSearchDlgProc ? g_mainState.lpfnSearchDlgProc : SEARCHDLGPROC;
    int nResult = DialogBox(g_mainState.hInstance, SEARCHBOX_TEMPLATE, hwnd, lpfn);
    s_search.hwndEdit = nullptr;
    s_search.hwndMain = nullptr;
    // -1, a dialog that could not be made, searched for nothing.
    if (nResult != 1 || !s_search.pSearchStr)
        return;
    g_mainState.bSearchOn = 1;
    lSearchLine = g_mainState.fileView.lTopLine;
    if (s_search.bGrayAll) {
        grayAllFurther(hwnd);
        return;
    }
    if (fnFindString(s_search.pSearchStr, &lSearchLine))
        showTopLine(hwnd, lSearchLine);
    else
        notFound(hwnd);
}

static void cmdNext(HWND hwnd) {
    if (!s_search.pSearchStr || !g_mainState.bSearchOn)
        return;
    if (lSearchLine < g_mainState.fileView.lTopLine)
        lSearchLine = g_mainState.fileView.lTopLine;
    lSearchLine++;
    if (fnFindString(s_search.pSearchStr, &lSearchLine))
        showTopLine(hwnd, lSearchLine);
    else
        notFound(hwnd);
}

static void cmdEndSearch(HWND hwnd) {
    g_mainState.bSearchOn = 0;
    InvalidateRect(hwnd, nullptr, TRUE);
}

void fnSearchCommand(HWND hwndMain, WORD nCommand) {
    switch (nCommand) {
    case IDM_FINDSTRING:
        cmdFindString(hwndMain);
        break;
    case IDM_NEXT:
        cmdNext(hwndMain);
        break;
    case IDM_ENDSEARCH:
        cmdEndSearch(hwndMain);
        break;
    }
}

// The Advanced Options dialog (the GDI version of the shading on paper) and the report page
// limits dialog.
#include "settings/optiondlgs.h"

#include "model/options.h"
#include "res/advoptions.h"
#include "settings/store.h"

#include <initializer_list>

#define FIELD_CHARS 9 // characters read from each field

static short s_nGdiChoice;       // the version checked in the open Advanced Options dialog
static Settings *s_pAdvSettings; // the open dialog's record, from its WM_INITDIALOG

static const RadioChoice s_gdiChoice = {GDI_VERSION1,  GDI_VERSION2,       &Settings::nGdiVersion,
                                        &s_nGdiChoice, INI_SEC_GDIVERSION, INI_KEY_GDIVERSION};

INT_PTR ADVOPTIONSDLGPROC(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_INITDIALOG)
        s_pAdvSettings = (Settings *)lParam;
    return fnRadioChoiceMessage(hDlg, uMsg, wParam, s_gdiChoice, s_pAdvSettings);
}

// ---- Report page limits ---------------------------------------------------------------------

void fnClampPageLimits(WORD *pnFirst, WORD *pnLast, WORD nPageCount) {
    // The exchange comes before the limits are applied. With 10 pages, 12 and 0 become 0 and 12,
    // and then 1 and 10.
    if (*pnLast < *pnFirst) {
        WORD n = *pnFirst;
        *pnFirst = *pnLast;
        *pnLast = n;
    }
    for (WORD *pn : {pnFirst, pnLast}) {
        if (*pn == 0)
            *pn = 1;
        // Tested after the zero case, so the page count has the last word: a count of 0 gives 0,
        // not 1.
        if (*pn > nPageCount)
            *pn = nPageCount;
    }
}

static void showPage(HWND hDlg, int nId, WORD nPage) {
    SetDlgItemInt(hDlg, nId, nPage, FALSE);
    // Selects the whole text, so that typing replaces the number.
    SendDlgItemMessage(hDlg, nId, EM_SETSEL, 0, -1);
}

static WORD readPage(HWND hDlg, int nId) {
    char sz[FIELD_CHARS + 1];
    GetDlgItemText(hDlg, nId, sz, sizeof sz);
    // The cast makes a negative number large: -1 becomes 65535, which fnClampPageLimits then
    // lowers to the page count.
    return (WORD)Settings_ParseInteger(sz);
}

static PageLimitsRecords s_limits; // the open dialog's, from its WM_INITDIALOG

static INT_PTR rplInitDialog(HWND hDlg) {
    SetFocus(GetDlgItem(hDlg, IDC_RPL_FIRST));
    showPage(hDlg, IDC_RPL_FIRST, s_limits.pSettings->nRptFirstPage);
    showPage(hDlg, IDC_RPL_LAST, s_limits.pSettings->nRptLastPage);
    return FALSE;
}

static void rplOk(HWND hDlg) {
    WORD nFirst = readPage(hDlg, IDC_RPL_FIRST);
    WORD nLast = readPage(hDlg, IDC_RPL_LAST);
    fnClampPageLimits(&nFirst, &nLast, s_limits.nPageCount);
    s_limits.pSettings->nRptFirstPage = nFirst;
    s_limits.pSettings->nRptLastPage = nLast;
    EndDialog(hDlg, 1);
}

INT_PTR RPTPAGELIMSDLGPROC(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_INITDIALOG)
        s_limits = lParam ? *(const PageLimitsRecords *)lParam : PageLimitsRecords{};
    if (!s_limits.pSettings)
        return FALSE;
    return fnOkCancelMessage(hDlg, uMsg, wParam, rplInitDialog, rplOk);
}

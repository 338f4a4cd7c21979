#include "shell/colorscheme.h"

#include "model/options.h"
#include "settings/optiondlgs.h"
#include "settings/store.h"
#include "shell/state.h"

// Several letters share a colour: the schemes were written with a letter per place.
struct ColorLetter {
    short nLetter;
    const char *szName;
    COLORREF cr; // CLR_INVALID for the one that asks the device
};

static const ColorLetter s_colorLetters[] = {
    {'P', "Black", RGB(0, 0, 0)},
    {'U', "Black", RGB(0, 0, 0)},
    {'a', "Black", RGB(0, 0, 0)},
    {'d', "Black", RGB(0, 0, 0)},
    {'Q', "Maroon", RGB(192, 64, 64)},
    {'f', "Maroon", RGB(192, 64, 64)},
    {'R', "White", RGB(255, 255, 255)},
    {'_', "White", RGB(255, 255, 255)},
    {'g', "White", RGB(255, 255, 255)},
    {'V', "Gray", RGB(192, 192, 192)},
    {'e', "Gray", RGB(192, 192, 192)},
    {'W', "Purple", RGB(128, 0, 128)},
    {CL_OFFWHITE, "Off White", CLR_INVALID},
};

// A display with few colours dithers a tint it cannot show, and a dithered backdrop behind
// text is unreadable; these come first in the palettes such displays reserve.
static const COLORREF s_acrOffWhite[] = {RGB(192, 220, 192), RGB(166, 202, 240), RGB(255, 255, 0)};
#define OFFWHITE_LAST_RESORT RGB(0, 255, 255)

struct SchemeRow {
    short nScheme;
    ColorScheme letters;
};

static const SchemeRow s_schemes[] = {
    {220, {'P', 'U', 'e', '_'}}, {221, {'P', 'W', 'e', '_'}}, {222, {'P', 'U', 'e', '`'}},
    {223, {'P', 'U', 'f', '`'}}, {224, {'Q', 'U', 'f', 'a'}}, {225, {'R', 'V', 'f', 'a'}},
};

static const ColorLetter *findLetter(short nLetter) {
    for (const ColorLetter &entry : s_colorLetters)
        if (entry.nLetter == nLetter)
            return &entry;
    return nullptr;
}

static COLORREF offWhite(HDC hdc) {
    for (COLORREF cr : s_acrOffWhite)
        if (GetNearestColor(hdc, cr) == cr)
            return cr;
    return OFFWHITE_LAST_RESORT;
}

COLORREF ColorFromLetter(HDC hdc, short nLetter) {
    const ColorLetter *pEntry = findLetter(nLetter);
    if (!pEntry)
        return CLR_INVALID;
    return pEntry->nLetter == CL_OFFWHITE ? offWhite(hdc) : pEntry->cr;
}

const char *fnColorLetterName(short nLetter) {
    const ColorLetter *pEntry = findLetter(nLetter);
    return pEntry ? pEntry->szName : nullptr;
}

const ColorScheme *fnSchemeLetters(short nScheme) {
    for (const SchemeRow &row : s_schemes)
        if (row.nScheme == nScheme)
            return &row.letters;
    return nullptr;
}

BOOL ApplyColorScheme(short nColorScheme) {
    const ColorScheme *pLetters = fnSchemeLetters(nColorScheme);
    // A hand-edited scheme number would leave the letters at 0, which are no colours at all:
    // the view starts in the first scheme's colours instead, the number itself kept as read.
    bool bNeverApplied =
        g_mainState.colorScheme.nText == 0 && g_mainState.colorScheme.nClicked == 0 &&
        g_mainState.colorScheme.nCorona == 0 && g_mainState.colorScheme.nBackdrop == 0;
    if (!pLetters && bNeverApplied)
        pLetters = fnSchemeLetters(CS_FIRST_SCHEME);
    if (pLetters)
        g_mainState.colorScheme = *pLetters;
    return TRUE;
}

COLORREF fnSearchTextColor(COLORREF crText, COLORREF crBk) {
    BYTE nRed = (BYTE) ~(GetRValue(crText) | GetRValue(crBk));
    BYTE nGreen = (BYTE)(GetGValue(crText) & ~GetGValue(crBk));
    BYTE nBlue = (BYTE)(GetBValue(crBk) | ~GetBValue(crText));
    return RGB(nRed, nGreen, nBlue);
}

// ---- The dialog -----------------------------------------------------------------------------

static short s_nPendingScheme;      // the scheme checked in the open dialog
static Settings *s_pSchemeSettings; // the open dialog's record, from its WM_INITDIALOG

static const RadioChoice s_schemeChoice = {CS_FIRST_SCHEME,         CS_LAST_SCHEME,
                                           &Settings::nColorScheme, &s_nPendingScheme,
                                           INI_SEC_COLORS,          INI_KEY_COLORSCHEME};

INT_PTR COLORCHOICEDLGPROC(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_INITDIALOG)
        s_pSchemeSettings = (Settings *)lParam;
    return fnRadioChoiceMessage(hDlg, uMsg, wParam, s_schemeChoice, s_pSchemeSettings);
}

bool ColorChoiceDlg(HWND hwndOwner, Settings *pSettings) {
    DLGPROC lpfnDlgProc = MakeProcInstance(COLORCHOICEDLGPROC, PlatformInstance());
    // The resource is named in capitals; names match without regard to case.
    int nResult = DialogBoxParam(PlatformInstance(), "ColorChoiceBox", hwndOwner, lpfnDlgProc,
                                 (LPARAM)pSettings);
    FreeProcInstance(lpfnDlgProc);
    // -1, a dialog that could not be made, chose nothing.
    return nResult == 1;
}

void fnColorSchemeCommand(HWND hwndMain) {
    if (!ColorChoiceDlg(hwndMain, &g_mainState.settings))
        return;
    ApplyColorScheme(g_mainState.settings.nColorScheme);
    InvalidateRect(hwndMain, nullptr, TRUE);
    UpdateWindow(hwndMain);
}

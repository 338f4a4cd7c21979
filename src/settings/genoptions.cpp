// The General Options dialog: eight options at once, applied in a fixed order on OK after the
// question about reading the file again.
#include "settings/optiondlgs.h"

#include "model/options.h"
#include "platform/alert.h"
#include "res/genoptions.h"
#include "settings/store.h"

#define FIELD_CHARS 9         // characters read from each field
#define MARGIN_SHOWN_SIZE 512 // "%.2f" of a hand-edited huge margin is long

// One run of the dialog: the choices as the user leaves them.
struct GenOptionsRun {
    OptionChanges *pChanges; // the flags to raise; from WM_INITDIALOG
    Settings *pSettings;     // the options; from WM_INITDIALOG
    short *pnFileStyle;      // the loaded file's style; from WM_INITDIALOG
    short nLineNum;          // 120 or 121
    short nOrphanAdjust;     // 190-191
    short nTwoLine;          // 150-151
    short nScrLineStyle;     // 140-141
    short nSpacing;          // 110-113
    short nFileStyle;        // 130-132
    short nTabs;             // as typed
    double dMarginTB;        // as typed
    double dMarginLR;
};

static GenOptionsRun s_run;

// A run of radio button ids, which are also the option values, and the member of GenOptionsRun
// that keeps the choice. The member pointer lets the same code serve every group.
struct RadioGroup {
    short nFirst;
    short nLast;
    short GenOptionsRun::*pnChoice;
};

static const RadioGroup s_groups[] = {
    {OA_LEFT, OA_RIGHT, &GenOptionsRun::nOrphanAdjust},
    {FT_ONE_LINE, FT_TWO_LINES, &GenOptionsRun::nTwoLine},
    {SL_FILE_LINES, SL_PRINTER_LINES, &GenOptionsRun::nScrLineStyle},
    {VS_SINGLE, VS_200, &GenOptionsRun::nSpacing},
    {FS_C, FS_NONE, &GenOptionsRun::nFileStyle},
};

// Finds the group a control id belongs to: 131 lies in 130 to 132 and gives the file style group,
// while OK, Cancel and the fields give null. The first match wins, so the ranges must not overlap.
static const RadioGroup *groupOf(int nId) {
    for (const RadioGroup &group : s_groups)
        if (nId >= group.nFirst && nId <= group.nLast)
            return &group;
    return nullptr;
}

static void showMargin(HWND hDlg, int nId, double dValue) {
    char sz[MARGIN_SHOWN_SIZE];
    Settings_FormatMargin(sz, sizeof sz, dValue);
    SetDlgItemText(hDlg, nId, sz);
    SendDlgItemMessage(hDlg, nId, EM_SETSEL, 0, -1);
}

// Takes a setting into s_run and shows it in its group. A hand-edited value that matches no button
// is kept in s_run all the same, so on OK it equals the setting and is left alone unless the user
// clicks a button.
static void checkChoice(HWND hDlg, short GenOptionsRun::*pnChoice, short nSetting) {
    s_run.*pnChoice = nSetting;
    for (const RadioGroup &group : s_groups)
        if (group.pnChoice == pnChoice)
            CheckRadioButton(hDlg, group.nFirst, group.nLast, nSetting);
}

static INT_PTR onInitDialog(HWND hDlg, const GenOptionsRecords &records) {
    s_run = GenOptionsRun{};
    s_run.pChanges = records.pChanges;
    s_run.pSettings = records.pSettings;
    s_run.pnFileStyle = records.pnFileStyle;
    const Settings &s = *s_run.pSettings;
    CheckDlgButton(hDlg, IDC_GO_LINENUM, s.nLineNum == LN_ON ? BST_CHECKED : BST_UNCHECKED);
    s_run.nLineNum = s.nLineNum;
    checkChoice(hDlg, &GenOptionsRun::nOrphanAdjust, s.nOrphanAdjust);
    showMargin(hDlg, IDC_GO_MARGINTB, s.dMarginTB);
    showMargin(hDlg, IDC_GO_MARGINLR, s.dMarginLR);
    s_run.dMarginTB = s.dMarginTB;
    s_run.dMarginLR = s.dMarginLR;
    checkChoice(hDlg, &GenOptionsRun::nTwoLine, s.nTwoLine);
    checkChoice(hDlg, &GenOptionsRun::nScrLineStyle, s.nScrLineStyle);
    HWND hwndScrLine = GetDlgItem(hDlg, s.nScrLineStyle);
    checkChoice(hDlg, &GenOptionsRun::nSpacing, s.nSpacing);
    checkChoice(hDlg, &GenOptionsRun::nFileStyle, *s_run.pnFileStyle);
    SetDlgItemInt(hDlg, IDC_GO_TABS, (UINT)(int)s.nTabs, TRUE);
    SendDlgItemMessage(hDlg, IDC_GO_TABS, EM_SETSEL, 0, -1);
    s_run.nTabs = s.nTabs;
    // A hand-edited screen-line value has no button; the first control then takes the focus,
    // so that the keyboard still reaches every control.
    if (!hwndScrLine)
        return TRUE;
    SetFocus(hwndScrLine);
    return FALSE;
}

static void readField(HWND hDlg, int nId, char szText[FIELD_CHARS + 1]) {
    // The size includes the terminating zero, so at most 9 characters arrive and longer text is
    // cut off.
    GetDlgItemText(hDlg, nId, szText, FIELD_CHARS + 1);
}

// Only the check box and the three fields are read on OK; onCommand has already recorded the radio
// buttons, click by click.
static void readTyped(HWND hDlg) {
    s_run.nLineNum = IsDlgButtonChecked(hDlg, IDC_GO_LINENUM) == BST_CHECKED ? LN_ON : LN_OFF;
    char sz[FIELD_CHARS + 1];
    readField(hDlg, IDC_GO_MARGINTB, sz);
    s_run.dMarginTB = Settings_ParseDecimal(sz);
    readField(hDlg, IDC_GO_MARGINLR, sz);
    s_run.dMarginLR = Settings_ParseDecimal(sz);
    readField(hDlg, IDC_GO_TABS, sz);
    s_run.nTabs = (short)Settings_ParseInteger(sz);
}

static bool marginsChanged() {
    const Settings &s = *s_run.pSettings;
    return s_run.dMarginTB != s.dMarginTB || s_run.dMarginLR != s.dMarginLR;
}

static bool needsReRead() {
    const Settings &s = *s_run.pSettings;
    if (s_run.nScrLineStyle != s.nScrLineStyle || s_run.nTabs != s.nTabs)
        return true;
    return s_run.nScrLineStyle == SL_PRINTER_LINES &&
           (s_run.nLineNum != s.nLineNum || marginsChanged());
}

// Spaces per tab are 1 to 16; a negative number, unsigned, is above 16.
static short clampTabs(short nTabs) {
    if (nTabs == 0)
        return 1;
    // As a WORD, -3 is 65533 and gives 16, as does 40; 8 comes back unchanged.
    return (WORD)nTabs > 16 ? 16 : nTabs;
}

// A choice that is applied as it was chosen: its flag, its setting and its key.
struct ChoiceKey {
    short GenOptionsRun::*pnChoice;
    short Settings::*pnSetting;
    WORD OptionChanges::*pbFlag;
    const char *szSection;
    const char *szKey;
};

static const ChoiceKey s_orphanKey = {&GenOptionsRun::nOrphanAdjust, &Settings::nOrphanAdjust,
                                      &OptionChanges::bChgOrphan, INI_SEC_ORPHANADJ,
                                      INI_KEY_ORPHANADJUST};
static const ChoiceKey s_twoLineKey = {&GenOptionsRun::nTwoLine, &Settings::nTwoLine,
                                       &OptionChanges::bChgTwoLine, INI_SEC_TWOLINETOP,
                                       INI_KEY_TWOLINE};
static const ChoiceKey s_scrLineKey = {&GenOptionsRun::nScrLineStyle, &Settings::nScrLineStyle,
                                       &OptionChanges::bChgScrLine, INI_SEC_SCRLINESTYLE,
                                       INI_KEY_SCRLINESTYLE};
static const ChoiceKey s_spacingKey = {&GenOptionsRun::nSpacing, &Settings::nSpacing,
                                       &OptionChanges::bChgSpacing, INI_SEC_VERTSPACE_STORED,
                                       INI_KEY_SPACING};
static const ChoiceKey s_lineNumKey = {&GenOptionsRun::nLineNum, &Settings::nLineNum,
                                       &OptionChanges::bChgLineNum, INI_SEC_LINENUM,
                                       INI_KEY_LINENUM};

static void applyChoice(const ChoiceKey &key) {
    short nChoice = s_run.*key.pnChoice;
    Settings &s = *s_run.pSettings;
    if (nChoice == s.*key.pnSetting)
        return;
    s_run.pChanges->*key.pbFlag = 1;
    s.*key.pnSetting = nChoice;
    Settings_StoreInt(key.szSection, key.szKey, nChoice);
}

// The style is the loaded file's: it lasts only as long as the file and is not written.
static void applyStyle() {
    if (s_run.nFileStyle == *s_run.pnFileStyle)
        return;
    s_run.pChanges->bChgStyle = 1;
    *s_run.pnFileStyle = s_run.nFileStyle;
}

static void applyMargins() {
    if (!marginsChanged())
        return;
    Settings &s = *s_run.pSettings;
    s_run.pChanges->bChgMargins = 1;
    s.dMarginTB = s_run.dMarginTB;
    s.dMarginLR = s_run.dMarginLR;
    Settings_StoreMargins(s.dMarginTB, s.dMarginLR);
}

static void applyTabs() {
    Settings &s = *s_run.pSettings;
    if (s_run.nTabs == s.nTabs)
        return;
    s_run.pChanges->bChgTabs = 1;
    s.nTabs = clampTabs(s_run.nTabs);
    Settings_StoreInt(INI_SEC_TABS, INI_KEY_TABS, s.nTabs);
}

// Every option whose choice differs from its setting, in this order, is applied, written and
// flagged.
static void applyChoices() {
    applyChoice(s_orphanKey);
    applyMargins();
    applyChoice(s_twoLineKey);
    applyChoice(s_scrLineKey);
    applyChoice(s_spacingKey);
    applyStyle();
    applyTabs();
    applyChoice(s_lineNumKey);
}

static void onOk(HWND hDlg) {
    // Must come first: needsReRead and applyChoices work on what is in s_run, not on the controls.
    readTyped(hDlg);
    if (needsReRead()) {
        // Asked before anything is applied, so a refusal leaves settings, flags and file as they
        // were. It also closes the dialog, and what was typed is dropped.
        if (!fnConfirm(GetWindow(hDlg, GW_OWNER),
                       "In this case changing margins, tabs, screen\r\nline style or the "
                       "inclusion of line numbers\r\nmeans the file must be read in again.")) {
            EndDialog(hDlg, 0);
            return;
        }
        s_run.pChanges->bReRead = 1;
    }
    applyChoices();
    EndDialog(hDlg, 1);
}

static INT_PTR onCommand(HWND hDlg, WORD nId) {
    if (const RadioGroup *pGroup = groupOf(nId)) {
        // The clicked id is the option value itself. It is recorded here as well as shown, because
        // OK doesn't ask the radio buttons for their state.
        s_run.*pGroup->pnChoice = (short)nId;
        CheckRadioButton(hDlg, pGroup->nFirst, pGroup->nLast, nId);
        return TRUE;
    }
    switch (nId) {
    case IDOK:
        onOk(hDlg);
        return TRUE;
    case IDCANCEL:
        EndDialog(hDlg, 0);
        return TRUE;
    }
    return FALSE;
}

INT_PTR GENOPTIONSDLGPROC(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case WM_INITDIALOG:
        // Without the records there is nothing to show: the dialog says so by ending at once.
        if (!lParam) {
            EndDialog(hDlg, 0);
            return TRUE;
        }
        return onInitDialog(hDlg, *(const GenOptionsRecords *)lParam);
    case WM_COMMAND:
        if (!s_run.pSettings)
            return FALSE;
        return onCommand(hDlg, LOWORD(wParam));
    }
    return FALSE;
}

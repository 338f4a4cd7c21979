// The option dialogs: General Options ("GenOptionsDlgBox"), Advanced Options
// ("AdvOptionsDlgBox") and the report page limits ("RptPageLimsBox"). Each writes the keys it
// owns to TLYQUILL.INI when the user confirms it; the main window acts on what changed.
#pragma once

#include "model/options.h"
#include "platform/win.h"

// What one run of General Options changed, one flag a setting; the main window clears them
// before the dialog opens and acts on them after it.
struct OptionChanges {
    WORD bChgSpacing; // vertical spacing
    WORD bChgStyle;   // file style
    WORD bChgTabs;    // spaces per tab
    WORD bChgScrLine; // screen line mode
    WORD bChgTwoLine; // Function Top
    WORD bChgMargins; // either margin
    WORD bChgOrphan;  // orphan adjustment
    WORD bChgLineNum; // line numbers
    WORD bReRead;     // the user agreed that the file be read again
};

// What General Options works on, the lParam of its WM_INITDIALOG: the main window's records.
struct GenOptionsRecords {
    OptionChanges *pChanges; // the flags to raise
    Settings *pSettings;     // the options shown and changed
    short *pnFileStyle;      // the loaded file's style, chosen with the options
};
// Ends with 1 when the options were applied, 0 when nothing was (Cancel, or Cancel in the
// re-read question, which is owned by the dialog's owner).
INT_PTR GENOPTIONSDLGPROC(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
// lParam of WM_INITDIALOG: the Settings record. Ends with 1 after OK, which writes "version"
// whether or not it changed; 0 after Cancel.
INT_PTR ADVOPTIONSDLGPROC(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
// What the report page limits dialog works on, the lParam of its WM_INITDIALOG.
struct PageLimitsRecords {
    Settings *pSettings; // its report page limits
    WORD nPageCount;     // the pages the printer lines fill
};
// Ends with 1 after OK, the limits then in order and within 1 and the page count; 0 after
// Cancel, which leaves them.
INT_PTR RPTPAGELIMSDLGPROC(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// A dialog choosing one setting with the radio buttons nFirst to nLast, whose ids are the values:
// the setting's button is checked and has the focus at the start; a click checks its button
// within the group; OK stores the choice in the setting and writes it (also when unchanged),
// ending with 1; Cancel ends with 0 and changes nothing.
struct RadioChoice {
    short nFirst;
    short nLast;
    short Settings::*pnSetting; // the setting in the dialog's record
    short *pnPending;           // the button checked in the open dialog
    const char *szSection;      // where OK writes it
    const char *szKey;
};
// The dialog procedure's work for such a dialog on the settings record of the open dialog; its
// procedure passes every message on.
INT_PTR fnRadioChoiceMessage(HWND hDlg, UINT uMsg, WPARAM wParam, const RadioChoice &choice,
                             Settings *pSettings);

// The dialog procedure's work for a dialog of fields and OK and Cancel: WM_INITDIALOG returns
// what fnInit does; OK runs fnOk, which ends the dialog or keeps it open; Cancel ends it with 0.
INT_PTR fnOkCancelMessage(HWND hDlg, UINT uMsg, WPARAM wParam, INT_PTR (*fnInit)(HWND hDlg),
                          void (*fnOk)(HWND hDlg));

// The report page limits as the dialog takes them from what was typed: exchanged when the last
// is before the first, 0 taken as 1, each then at most nPageCount (unsigned comparisons).
void fnClampPageLimits(WORD *pnFirst, WORD *pnLast, WORD nPageCount);

/*
 * Runs the option dialogs over the main window and carries their results into the shared
 * g_mainState. fnOptionCommand picks the handler; after a font or spacing change the line pitch is
 * set before the pages are measured again. Reading the file and showing the text windows are
 * requested through the main window's own WM_COMMAND messages, not by direct calls.
 */
#include "shell/optioncmd.h"

#include "shell/fileview.h"
#include "shell/mainwnd.h"
#include "shell/state.h"

#include "model/options.h"
#include "platform/alert.h"
#include "print/fontchoice.h"
#include "print/metrics.h"
#include "res/advoptions.h"
#include "res/amenu.h"
#include "res/genoptions.h"
#include "settings/optiondlgs.h"

static void sendCommand(HWND hwnd, WORD nCommand) {
    SendMessage(hwnd, WM_COMMAND, nCommand, 0);
}

static bool printerLines() {
    return g_mainState.settings.nScrLineStyle == SL_PRINTER_LINES;
}

static bool fileLoaded() {
    return g_mainState.szFileName[0] != '\0';
}

// Takes the line height from the screen font record, so after a font change fnRebuildScreenFont
// has to run first.
static void remeasureView() {
    FileView &view = g_mainState.fileView;
    view.nLinePitch =
        (WORD)fnLinePitch(g_mainState.settings.nSpacing, g_mainState.screenFont.nLineHeight);
    fnSyncScroll(view.nClientWidth, view.nClientHeight, view.nLinePitch);
}

// After a change of the printer lines' size the pages are measured again, the report's limits
// brought within them, the user warned, and the report made again for those pages.
static void pagesMayHaveChanged(HWND hwnd) {
    fnPageMetrics(hwnd, fnPrintRecords());
    WORD nPageCount = g_mainState.pageMetrics.nPageCount;
    // The limits are only ever lowered: with 7 pages, a range of 3 to 9 becomes 3 to 7, and 8 to 9
    // becomes 7 to 7.
    if (g_mainState.settings.nRptFirstPage > nPageCount)
        g_mainState.settings.nRptFirstPage = nPageCount;
    if (g_mainState.settings.nRptLastPage > nPageCount)
        g_mainState.settings.nRptLastPage = nPageCount;
    fnAlert(hwnd, "Pages may have changed. Make sure that you \n\rare satisfied with pages "
                  "chosen for the report \n\rin the Report window.");
    sendCommand(hwnd, IDM_SHOWREPORT);
}

// Read File again on the same path, keeping the scroll position. Without a file there is
// nothing to read again: the request would only end in a message about an empty path.
static bool requestReRead() {
    if (!fileLoaded())
        return false;
    g_mainState.bReRead = 1;
    return true;
}

static void cmdFonts(HWND hwnd) {
    // Asked before the font dialog opens, so a refusal leaves the font record untouched.
    if (printerLines() &&
        !fnConfirm(hwnd, "Changing the font with printer \n\rlines on the screen means the file "
                         "\n\rmust be read in again."))
        return;
    if (!fnChooseFont(hwnd, &g_mainState.screenFont))
        return;
    fnRebuildScreenFont(hwnd);
    remeasureView();
    if (printerLines()) {
        // Sent, not posted: the read command's handler returns before the pages are measured
        // below.
        if (requestReRead())
            sendCommand(hwnd, IDM_READFILE);
        pagesMayHaveChanged(hwnd);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

static void cmdGenOptions(HWND hwnd) {
    OptionChanges &chg = g_mainState.changes;
    // Flags left from an earlier run of the dialog would otherwise be acted on again.
    chg = OptionChanges{};
    // The records live on this stack frame, which is enough because DialogBoxParam returns only
    // once the dialog has ended.
    GenOptionsRecords records = {&chg, &g_mainState.settings, &fnMainFile()->nFileStyle};
    if (DialogBoxParam(g_mainState.hInstance, GENOPTIONS_TEMPLATE, hwnd,
                       g_mainState.lpfnGenOptionsDlgProc, (LPARAM)&records) != 1)
        return;
    if (chg.bReRead) {
        // Posted, so the read starts from the message loop after this command has returned. The
        // other change flags are not looked at on this path.
        if (requestReRead())
            PostMessage(hwnd, WM_COMMAND, IDM_READFILE, 0);
        return;
    }
    if (chg.bChgTwoLine)
        sendCommand(hwnd, IDM_SHOWFUNCTIONS);
    if (chg.bChgStyle) {
        sendCommand(hwnd, IDM_SHOWFUNCTIONS);
        sendCommand(hwnd, IDM_SHOWREPORT);
    }
    if (chg.bChgSpacing) {
        remeasureView();
        if (printerLines())
            pagesMayHaveChanged(hwnd);
    }
    // The orphan setting calls for a repaint only while printer lines are shown.
    if ((chg.bChgOrphan && printerLines()) || chg.bChgLineNum || chg.bChgSpacing)
        InvalidateRect(hwnd, nullptr, TRUE);
}

static void cmdRptPageLims(HWND hwnd) {
    if (!printerLines()) {
        fnAlert(hwnd, "Report page limits only with printer lines\n\ron the screen.");
        return;
    }
    PageLimitsRecords records = {&g_mainState.settings, g_mainState.pageMetrics.nPageCount};
    DialogBoxParam(g_mainState.hInstance, RPTPAGELIMS_TEMPLATE, hwnd,
                   g_mainState.lpfnRptPageLimsDlgProc, (LPARAM)&records);
}

void fnOptionCommand(HWND hwndMain, WORD nCommand) {
    switch (nCommand) {
    case IDM_FONTS:
        cmdFonts(hwndMain);
        break;
    case IDM_GENOPTIONS:
        cmdGenOptions(hwndMain);
        break;
    case IDM_ADVOPTIONS:
        // The dialog gets the live settings, and its result is not used: nothing is measured or
        // repainted here afterwards.
        DialogBoxParam(g_mainState.hInstance, ADVOPTIONS_TEMPLATE, hwndMain,
                       g_mainState.lpfnAdvOptionsDlgProc, (LPARAM)&g_mainState.settings);
        break;
    case IDM_RPTPAGELIMS:
        cmdRptPageLims(hwndMain);
        break;
    }
}

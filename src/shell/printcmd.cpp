#include "shell/printcmd.h"

#include "shell/state.h"

#include "masks/gra.h"
#include "model/alert.h"
#include "model/functions.h"
#include "model/options.h"
#include "print/printjob.h"
#include "res/amenu.h"
#include "res/canceldlg.h"

static void cmdApplyGra(HWND hwnd) {
    if (fnApplyGraCommand(hwnd, g_mainState.szFileName) == 0) {
        InvalidateRect(hwnd, nullptr, TRUE);
        fnClearFunctionClicks();
    }
}

static void cmdPrintFile(HWND hwnd, int nMasked) {
    fnAddCancelDialog();
    HINSTANCE hInstance = g_mainState.hInstance;
    const char *szTitle = g_mainState.szFileTitle;
    int nFailed = g_settings.nScrLineStyle == SL_PRINTER_LINES
                      ? fnPrintScreenLines(hwnd, hInstance, szTitle, nMasked)
                      : fnPrintFile(hwnd, hInstance, szTitle, nMasked);
    if (nFailed == 1)
        fnAlert(hwnd, "Could not print file");
}

static void cmdPrintReport(HWND hwnd) {
    fnAddCancelDialog();
    if (fnPrintReport(hwnd, g_mainState.hInstance) == 1)
        fnAlert(hwnd, "Could not print report");
}

// The masks belong to a loaded file: with none, the mask file's name would be the bare ".GRA",
// a hidden file in whatever folder is current.
static bool fileLoaded() {
    return g_mainState.szFileName[0] != '\0';
}

void fnMaskPrintCommand(HWND hwnd, WORD nCommand) {
    switch (nCommand) {
    case IDM_SAVEGRA:
        // The command asks before overwriting and reports a failed save itself.
        if (fileLoaded())
            fnSaveGraCommand(hwnd, g_mainState.szFileName);
        break;
    case IDM_APPLYGRA:
        if (fileLoaded())
            cmdApplyGra(hwnd);
        break;
    case IDM_PRINTFILE:
        cmdPrintFile(hwnd, 0);
        break;
    case IDM_PRINTMASKED:
        cmdPrintFile(hwnd, 1);
        break;
    case IDM_PRINTREPORT:
        cmdPrintReport(hwnd);
        break;
    }
}

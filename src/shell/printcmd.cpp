#include "shell/printcmd.h"

#include "shell/state.h"
#include "shell/textwnd.h"

#include "masks/gra.h"
#include "model/functions.h"
#include "model/options.h"
#include "platform/alert.h"
#include "print/printjob.h"
#include "res/amenu.h"
#include "res/canceldlg.h"

// The mask file's questions, asked of the user over the main window.
static bool askUser(void *pContext, const Diagnostic &question) {
    return fnConfirm((HWND)pContext, question.szText.c_str(), question.szCaption.c_str());
}

static void cmdSaveGra(HWND hwnd) {
    fnSaveGraCommand(fnMainFile(), g_mainState.settings, g_mainState.szFileName,
                     GraAsk{askUser, hwnd});
    fnTellFileNews(hwnd);
}

static void cmdApplyGra(HWND hwnd) {
    int nFailed = fnApplyGraCommand(fnMainFile(), g_mainState.szFileName, GraAsk{askUser, hwnd});
    fnTellFileNews(hwnd);
    if (nFailed == 0) {
        InvalidateRect(hwnd, nullptr, TRUE);
        fnClearFunctionClicks(fnMainFile());
        fnFunctionsWindowChanged(FW_REPAINT);
    }
}

static void cmdPrintFile(HWND hwnd, int nMasked) {
    fnAddCancelDialog();
    HINSTANCE hInstance = g_mainState.hInstance;
    const char *szTitle = g_mainState.szFileTitle;
    PrintRecords records = fnPrintRecords();
    int nFailed = g_mainState.settings.nScrLineStyle == SL_PRINTER_LINES
                      ? fnPrintScreenLines(hwnd, hInstance, records, szTitle, nMasked)
                      : fnPrintFile(hwnd, hInstance, records, szTitle, nMasked);
    if (nFailed == 1)
        fnAlert(hwnd, fnPrintFailureText("Could not print file").c_str());
}

static void cmdPrintReport(HWND hwnd) {
    fnAddCancelDialog();
    if (fnPrintReport(hwnd, g_mainState.hInstance, fnPrintRecords()) == 1)
        fnAlert(hwnd, fnPrintFailureText("Could not print report").c_str());
}

// The masks belong to a loaded file: with none, the mask file's name would be the bare ".GRA",
// a hidden file in whatever folder is current.
static bool fileLoaded() {
    return g_mainState.szFileName[0] != '\0';
}

void fnMaskPrintCommand(HWND hwnd, WORD nCommand) {
    switch (nCommand) {
    case IDM_SAVEGRA:
        // The command asks before overwriting and tells of a failed save itself.
        if (fileLoaded())
            cmdSaveGra(hwnd);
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

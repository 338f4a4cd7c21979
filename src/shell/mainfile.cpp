// The main window's loaded file as the shell meets it: what the model told of it, shown in the
// order it happened, and the records printing works with.
#include "shell/state.h"

#include "platform/alert.h"
#include "shell/textwnd.h"
#include "shell/winmain.h"

#include <cstdio>

LoadedFile *fnMainFile() {
    static LoadedFile s_noFile; // what there is to read of a file outside the window's lifetime
    return g_mainState.pFile ? g_mainState.pFile.get() : &s_noFile;
}

void fnTellFileNews(HWND hwnd) {
    LoadedFile *pFile = fnMainFile();
    for (const Diagnostic &d : fnTakeDiagnostics(pFile))
        fnAlert(hwnd, d.szText.c_str(), d.szCaption.c_str());
    if (pFile->bFunctionsRebuilt) {
        pFile->bFunctionsRebuilt = false;
        fnFunctionsWindowChanged(FW_REBUILT);
    }
}

void fnLogReportMemory() {
    char szEntry[80];
    std::snprintf(szEntry, sizeof szEntry, "Local Memory left:  %lu                       ",
                  PlatformMemoryAvailable());
    fnDebugLog(WINDOW_REPORT, szEntry);
}

static void enableWindowSet(BOOL bEnable) {
    for (const WindowEntry &entry : g_windowTable)
        EnableWindow(entry.hwnd, bEnable);
}

PrintRecords fnPrintRecords() {
    return PrintRecords{fnMainFile(),
                        &g_mainState.settings,
                        &g_mainState.screenFont,
                        &g_mainState.pageMetrics,
                        &g_mainState.composition,
                        enableWindowSet};
}

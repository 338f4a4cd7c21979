/*
 * Defines the program-wide model state; whatever has no initializer starts zeroed, so the function
 * queue is empty and both hooks are null until assigned.
 */
#include "model/appwindows.h"
#include "model/functions.h"
#include "model/linestore.h"
#include "model/options.h"
#include "model/pagemetrics.h"
#include "model/report.h"

LineStore g_lineStore;
FunctionQueue g_functionQueue;
FunctionsList g_functionsList;
ReportText g_reportText;
Settings g_settings = {220, 110, 120, 140, 150, 190, 8, 210, 0.80, 0.60, 132, 1, 1, 0, RS_CLASSIC};
PageMetrics g_pageMetrics;
WindowEntry g_windowTable[WINDOW_COUNT];
void (*g_pfnFunctionsWindowChanged)(int nHow);
void (*g_pfnRefreshPageMetrics)(HWND hwnd);

// Replaces every field; the values repeat g_settings' initializer, so change both lists together.
void fnDefaultSettings(Settings *pSettings) {
    *pSettings =
        Settings{220, 110, 120, 140, 150, 190, 8, 210, 0.80, 0.60, 132, 1, 1, 0, RS_CLASSIC};
}

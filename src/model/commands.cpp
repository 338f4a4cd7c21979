/*
 * Runs loading, classification and report building in order, with g_bFunctionsDone linking them. A
 * load clears the flag, so the next report classifies first. A full run sets it, and later reports
 * reuse that result.
 */
#include "model/commands.h"

#include "model/classify.h"
#include "model/functions.h"
#include "model/linestore.h"
#include "model/loader.h"
#include "model/options.h"
#include "model/report.h"

WORD g_bFunctionsDone;

int fnReadFileModel(HWND hwnd, const char *szPath, const char *szName, bool bKeepStyle) {
    fnResetFileRead();
    if (!linesplit(hwnd, szPath))
        return 0;
    short nStyle = g_settings.nFileStyle;
    g_settings.nFileStyle = FS_NONE;
    fnShowFunctionsModel();
    g_settings.nFileStyle = bKeepStyle ? nStyle : fnFileStyle(szName);
    // Must follow the run above, which set the flag for style None rather than the file's style.
    g_bFunctionsDone = 0;
    fnBuildReport(szName, 1);
    return 1;
}

int fnReadFileToCount(HWND hwnd, const char *szPath, const char *szName) {
    fnResetFileRead();
    if (!linesplit(hwnd, szPath))
        return 0;
    // With the queue empty, the build below leaves a list without rows.
    fnQueueClear(&g_functionQueue);
    fnBuildFunctionsList();
    g_settings.nFileStyle = fnFileStyle(szName);
    g_bFunctionsDone = 0;
    fnBuildReport(szName, 1);
    return 1;
}

void fnShowFunctionsModel() {
    fnClassificationRun(g_settings.nFileStyle);
    g_bFunctionsDone = 1;
}

void fnShowReportModel(const char *szName) {
    if (!g_bFunctionsDone)
        fnShowFunctionsModel();
    fnBuildReport(szName, 0);
}

void fnShowCountReport(const char *szName) {
    // The flag is not set here, so a later fnShowReportModel still builds the list.
    if (!g_bFunctionsDone)
        fnClassifyToCount(g_settings.nFileStyle);
    fnBuildReport(szName, 0);
}

void fnMaskLines(LONG lFirst, LONG lLast) {
    WORD *pInfo = g_lineStore.lhpLineInfoArr;
    for (LONG l = lFirst; l <= lLast; l++) {
        pInfo[l] |= LI_SHOWN_MASKED;
        // The shift needs LI_MASKED to be the bit just below LI_SHOWN_MASKED.
        pInfo[l] = (WORD)((pInfo[l] & ~LI_MASKED) | ((pInfo[l] & LI_SHOWN_MASKED) >> 1));
    }
}

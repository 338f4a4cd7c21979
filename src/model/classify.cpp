// The classification run and the choice of classifier by file style.
#include "model/classify.h"

#include "model/functions.h"
#include "model/linestore.h"
#include "model/options.h"

void fnClassificationRun(short nStyle) {
    fnQueueClear(&g_functionQueue);
    WORD *pInfo = g_lineStore.lhpLineInfoArr;
    LONG lCount = g_lineStore.lLineCount;
    for (LONG i = 0; i < lCount; i++)
        pInfo[i] &= LI_CLASSIFY_KEEP;
    fnClassifyLines(nStyle);
    fnBuildFunctionsList();
}

void fnClassifyLines(short nStyle) {
    switch (nStyle) {
    case FS_C:
        if (g_settings.nRules == RS_MODERN) {
            fnClassifyCModern();
            break;
        }
        if (fnClassifyCInParallel())
            break;
        if (!g_bPlatformAllocFailuresArmed) {
            fnClassifyCOneWalk();
            break;
        }
        fnClassifyCPass1();
        // The finder runs even when pass 1 stopped early, on the bits as they stand.
        fnFindCFunctions();
        break;
    case FS_FORTRAN:
        if (fnClassifyFortranInParallel(g_settings.nRules == RS_MODERN))
            break;
        if (g_settings.nRules == RS_MODERN)
            fnClassifyFortranModern();
        else
            fnClassifyFortran();
        break;
    case FS_NONE:
        fnClassifyNone();
        break;
    default:
        break;
    }
}

// The classification run and the choice of classifier by file style.
#include "model/classify.h"

#include "model/functions.h"
#include "model/linestore.h"
#include "model/options.h"

#include <cstdint>
#include <cstring>

// Four words at a time: word by word, the clearing took as long as counting the lines.
static void clearClassifyBits(WORD *pInfo, LONG lCount) {
    const uint64_t ullKeep = 0x0001000100010001ull * LI_CLASSIFY_KEEP;
    LONG i = 0;
    for (; i + 4 <= lCount; i += 4) {
        uint64_t ull;
        std::memcpy(&ull, pInfo + i, sizeof ull);
        ull &= ullKeep;
        std::memcpy(pInfo + i, &ull, sizeof ull);
    }
    for (; i < lCount; i++)
        pInfo[i] &= LI_CLASSIFY_KEEP;
}

void fnClassificationRun(short nStyle) {
    fnQueueClear(&g_functionQueue);
    clearClassifyBits(g_lineStore.lhpLineInfoArr, g_lineStore.lLineCount);
    fnClassifyLines(nStyle);
    fnBuildFunctionsList();
}

void fnClassifyToCount(short nStyle) {
    fnQueueClear(&g_functionQueue);
    clearClassifyBits(g_lineStore.lhpLineInfoArr, g_lineStore.lLineCount);
    fnClassifyLines(nStyle, false);
    fnQueueClear(&g_functionQueue);
}

void fnClassifyLines(short nStyle, bool bUnits) {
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
        if (fnClassifyFortranInParallel(g_settings.nRules == RS_MODERN, bUnits))
            break;
        if (g_settings.nRules == RS_MODERN)
            fnClassifyFortranModern(bUnits);
        else
            fnClassifyFortran(bUnits);
        break;
    case FS_NONE:
        fnClassifyNone();
        break;
    default:
        break;
    }
}

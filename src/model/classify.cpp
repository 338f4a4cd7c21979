// The classification run and the choice of classifier by file style.
#include "model/classify.h"

#include "model/filetype.h"
#include "model/functions.h"
#include "model/loadedfile.h"

#include <cstdint>
#include <cstring>

// Four words at a time: word by word, the clearing took as long as counting the lines.
static void clearClassifyBits(WORD *pInfo, LONG lCount) {
    // The multiplication copies the 16-bit mask into all four lanes of the 64-bit word: a mask of
    // 0x00F0 would give 0x00F000F000F000F0. The mask must fit in 16 bits, or it would spill into
    // the next lane.
    const uint64_t ullKeep = 0x0001000100010001ull * LI_CLASSIFY_KEEP;
    LONG i = 0;
    for (; i + 4 <= lCount; i += 4) {
        // Copying through memcpy keeps the access valid whatever the alignment of pInfo.
        uint64_t ull;
        std::memcpy(&ull, pInfo + i, sizeof ull);
        ull &= ullKeep;
        std::memcpy(pInfo + i, &ull, sizeof ull);
    }
    // Takes the zero to three words left over: with 10 lines the loop above stops at 8, leaving
    // words 8 and 9.
    for (; i < lCount; i++)
        pInfo[i] &= LI_CLASSIFY_KEEP;
}

void fnClassificationRun(LoadedFile *pFile, const Settings &settings, short nStyle) {
    // Must come before classifying, which appends to this queue; old extents would otherwise be
    // listed again.
    fnQueueClear(&pFile->functionQueue);
    clearClassifyBits(pFile->lineStore.lhpLineInfoArr, pFile->lineStore.lLineCount);
    fnClassifyLines(pFile, nStyle, settings.nRules);
    fnBuildFunctionsList(pFile, settings);
}

void fnClassifyToCount(LoadedFile *pFile, short nStyle, short nRules) {
    fnQueueClear(&pFile->functionQueue);
    clearClassifyBits(pFile->lineStore.lhpLineInfoArr, pFile->lineStore.lLineCount);
    fnClassifyLines(pFile, nStyle, nRules, false);
    // Needed although units are off: the C classifiers queue functions regardless.
    fnQueueClear(&pFile->functionQueue);
}

void fnClassifyLines(LoadedFile *pFile, short nStyle, short nRules, bool bUnits) {
    switch (nStyle) {
    case FS_C:
        if (nRules == RS_MODERN) {
            fnClassifyCModern(pFile);
            break;
        }
        if (!fnClassifyCInParallel(pFile))
            fnClassifyCOneWalk(pFile);
        break;
    case FS_FORTRAN:
        // Tested before the parallel attempt, which would otherwise read free-form source by the
        // other FORTRAN rules.
        if (nRules == RS_MODERN && fnFileLanguage(pFile) == FL_FORTRAN90) {
            fnClassifyFortranFree(pFile, bUnits);
            break;
        }
        if (fnClassifyFortranInParallel(pFile, nRules == RS_MODERN, bUnits))
            break;
        if (nRules == RS_MODERN)
            fnClassifyFortranModern(pFile, bUnits);
        else
            fnClassifyFortran(pFile, bUnits);
        break;
    case FS_NONE:
        fnClassifyNone(pFile);
        // A line holding only a byte-order mark is white.
        if (nRules == RS_MODERN && fnLineCount(pFile) > 0 &&
            fnIsBlankText(fnSkipByteOrderMark(fnLineText(pFile, 0))))
            pFile->lineStore.lhpLineInfoArr[0] |= LI_BLANK;
        break;
    // An unknown style leaves the words as the caller prepared them.
    default:
        break;
    }
}

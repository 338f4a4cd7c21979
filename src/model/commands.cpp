/*
 * Reads a file into the model, classifies its lines and builds its reports. Both readers leave
 * bFunctionsDone at 0, so the first report after a read classifies the lines under the style then
 * set; fnShowFunctionsModel sets it to 1, which lets later reports skip that step.
 */
#include "model/commands.h"

#include "model/classify.h"
#include "model/filetype.h"
#include "model/loadedfile.h"
#include "model/loader.h"

int fnReadFileModel(LoadedFile *pFile, const Settings &settings, const char *szPath,
                    const char *szName, bool bKeepStyle) {
    fnResetFileRead(pFile);
    if (!linesplit(pFile, settings, szPath))
        return 0;
    short nStyle = pFile->nFileStyle;
    // The run below takes its style from the file, so FS_NONE stands in for it and the real one is
    // put back afterwards, which is what bKeepStyle then keeps.
    pFile->nFileStyle = FS_NONE;
    fnShowFunctionsModel(pFile, settings);
    pFile->nFileStyle = nStyle;
    if (!bKeepStyle)
        fnSetFileLanguage(pFile, fnNameLanguage(szName, settings.nRules));
    // fnShowFunctionsModel has just set this to 1 for a run under FS_NONE, which no report may
    // reuse.
    pFile->bFunctionsDone = 0;
    fnReleaseReport(pFile);
    return 1;
}

int fnReadFileToCount(LoadedFile *pFile, const Settings &settings, const char *szPath,
                      const char *szName) {
    fnResetFileRead(pFile);
    if (!linesplit(pFile, settings, szPath))
        return 0;
    fnQueueClear(&pFile->functionQueue);
    fnBuildFunctionsList(pFile, settings);
    fnSetFileLanguage(pFile, fnNameLanguage(szName, settings.nRules));
    pFile->bFunctionsDone = 0;
    fnReleaseReport(pFile);
    return 1;
}

void fnShowFunctionsModel(LoadedFile *pFile, const Settings &settings) {
    fnClassificationRun(pFile, settings, pFile->nFileStyle);
    pFile->bFunctionsDone = 1;
}

void fnShowReportModel(LoadedFile *pFile, const Settings &settings, WORD nLinesPerPage,
                       const char *szName) {
    if (!pFile->bFunctionsDone)
        fnShowFunctionsModel(pFile, settings);
    fnBuildReport(pFile, settings, nLinesPerPage, szName, 0);
}

void fnShowCountReport(LoadedFile *pFile, const Settings &settings, WORD nLinesPerPage,
                       const char *szName) {
    if (!pFile->bFunctionsDone)
        fnClassifyToCount(pFile, pFile->nFileStyle, settings.nRules);
    fnBuildReport(pFile, settings, nLinesPerPage, szName, 0);
}

// Both ends are included: 3 to 5 masks three lines, and lLast below lFirst masks none.
void fnMaskLines(LoadedFile *pFile, LONG lFirst, LONG lLast) {
    WORD *pInfo = pFile->lineStore.lhpLineInfoArr;
    for (LONG l = lFirst; l <= lLast; l++) {
        pInfo[l] |= LI_SHOWN_MASKED;
        // The shift relies on LI_MASKED being the bit just below LI_SHOWN_MASKED.
        pInfo[l] = (WORD)((pInfo[l] & ~LI_MASKED) | ((pInfo[l] & LI_SHOWN_MASKED) >> 1));
    }
}

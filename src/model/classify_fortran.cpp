// Fixed-form FORTRAN 77: comment lines by column 1, continuation lines by column 6, program
// units closed by END statements. The kind of each line is fnFortranKindClassic.
#include "model/classify_fortran.h"

#include "model/classify.h"
#include "model/loadedfile.h"

#include <cstring>

// Statement-field test for END. The statement must be exactly END once columns 1-6 are
// blanked and the rest trimmed: a sequence number in columns 73-80 or anything else after END
// keeps the line from closing its unit, which is what FORTRAN users' counts have always shown.
bool fnIsFortranEndClassic(const char *szText, const char *pField) {
    // Most statements are ruled out by their first letter; only candidates pay for the length.
    if (*pField != 'E' && *pField != 'e')
        return false;
    size_t nLen = std::strlen(szText);
    // A text the END test's copy could not hold is treated like a copy that could not be made,
    // though it compares in place now.
    if (nLen < 9 || nLen > MAX_LINE_CHARS)
        return false;
    return (pField[1] == 'N' || pField[1] == 'n') && (pField[2] == 'D' || pField[2] == 'd') &&
           *fnSkipWhite(pField + 3) == '\0';
}

void fnFortranUnitLine(LoadedFile *pFile, FortranUnit *pUnit, LONG lLine, bool bEndStatement) {
    if (!pUnit->bOpen) {
        pUnit->extent.lStart = lLine;
        pUnit->extent.lTop = lLine;
        pUnit->bOpen = true;
    }
    if (bEndStatement) {
        pUnit->bOpen = false;
        pUnit->extent.lEnd = lLine;
        fnQueueFunction(pFile, &pUnit->extent);
    }
}

void fnClassifyFortran(LoadedFile *pFile, bool bUnits) {
    FortranUnit unit = {false, {0, 0, 0}};
    fnFortranPass<fnFortranKindClassic>(&pFile->lineStore, 0, pFile->lineStore.lLineCount,
                                        [&](LONG l, bool bEnd) {
                                            if (bUnits)
                                                fnFortranUnitLine(pFile, &unit, l, bEnd);
                                        });
}

// The FORTRAN classifiers and the blank-only run as runs for fnTestExpectChunkedAsOneThread.
#pragma once

#include "chunked_check.h"

// bUnits false: the words only, no units looked for.
template <bool bModern, bool bUnits = true>
inline ChunkedResult fnTestRunFortran(LoadedFile *pFile, const std::vector<std::string> &lines,
                                      const std::vector<WORD> &infos,
                                      const std::vector<LONG> &chunkStarts) {
    fnTestStoreLines(pFile, lines, infos);
    fnQueueClear(&pFile->functionQueue);
    if (!chunkStarts.empty())
        fnClassifyFortranChunked(pFile, chunkStarts, bModern, bUnits);
    else if (bModern)
        fnClassifyFortranModern(pFile, bUnits);
    else
        fnClassifyFortran(pFile, bUnits);
    return fnTestResultOfStore(pFile);
}

inline ChunkedResult fnTestRunNone(LoadedFile *pFile, const std::vector<std::string> &lines,
                                   const std::vector<WORD> &infos,
                                   const std::vector<LONG> &chunkStarts) {
    fnTestStoreLines(pFile, lines, infos);
    if (chunkStarts.empty())
        fnClassifyNone(pFile); // one thread below its threshold, which every test file is
    else
        fnClassifyNoneChunked(pFile, chunkStarts);
    return fnTestResultOfStore(pFile);
}

// Both rule sets, every cutting.
inline void fnTestExpectFortranChunkedAsOneThread(const std::vector<std::string> &lines,
                                                  const std::vector<WORD> &infos,
                                                  const std::string &szName, LONG nStep = 7) {
    fnTestExpectChunkedAsOneThread(lines, infos, (szName + ", classic").c_str(), nStep,
                                   fnTestRunFortran<false>);
    fnTestExpectChunkedAsOneThread(lines, infos, (szName + ", modern").c_str(), nStep,
                                   fnTestRunFortran<true>);
}

// Puts lines straight into a file's line store, as a load would leave them, so that a test of a
// later step needs no file on disk.
#pragma once

#include "model/loadedfile.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

inline void fnTestStoreLines(LoadedFile *pFile, const std::vector<std::string> &lines,
                             const std::vector<WORD> &infos = {}) {
    LineStore &store = pFile->lineStore;
    if (!store.lhpLineArray)
        fnCreateLineStore(pFile);
    fnFreeLineStore(pFile);
    pFile->diagnostics.clear();
    size_t n = lines.size();
    store.lhpLineArray = (char **)std::realloc(store.lhpLineArray, (n + 1) * sizeof(char *));
    store.lhpLineInfoArr = (WORD *)std::realloc(store.lhpLineInfoArr, (n + 1) * sizeof(WORD));
    for (size_t i = 0; i < n; i++) {
        store.lhpLineArray[i] = fnAllocLineText(pFile, lines[i].data(), lines[i].size());
        store.lhpLineInfoArr[i] = i < infos.size() ? infos[i] : 0;
    }
    store.lLineCount = (LONG)n;
}

// The file's diagnostics as "caption: text", in order, and none left.
inline std::vector<std::string> fnTestTakeMessages(LoadedFile *pFile) {
    std::vector<std::string> messages;
    for (const Diagnostic &d : fnTakeDiagnostics(pFile))
        messages.push_back(d.szCaption + ": " + d.szText);
    return messages;
}

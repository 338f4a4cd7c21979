// Puts lines straight into the line store, as a load would leave them, so that a test of a
// later step needs no file.
#pragma once

#include "model/linestore.h"
#include "platform/testing.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

inline void fnTestStoreLines(const std::vector<std::string> &lines,
                             const std::vector<WORD> &infos = {}) {
    TestReset();
    if (!g_lineStore.lhpLineArray)
        fnCreateLineStore();
    fnFreeLineStore();
    size_t n = lines.size();
    g_lineStore.lhpLineArray =
        (char **)std::realloc(g_lineStore.lhpLineArray, (n + 1) * sizeof(char *));
    g_lineStore.lhpLineInfoArr =
        (WORD *)std::realloc(g_lineStore.lhpLineInfoArr, (n + 1) * sizeof(WORD));
    for (size_t i = 0; i < n; i++) {
        g_lineStore.lhpLineArray[i] = fnAllocLineText(lines[i].data(), lines[i].size());
        g_lineStore.lhpLineInfoArr[i] = i < infos.size() ? infos[i] : 0;
    }
    g_lineStore.lLineCount = (LONG)n;
}

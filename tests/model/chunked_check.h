// Checks that pass 1 and the function finder (or another run in chunks) give the one-thread result
// when the lines are read in chunks, wherever the chunks start, and, for C/C++, when both read
// each line in one walk.
#pragma once

#include "model/classify.h"
#include "model/functions.h"
#include "model/linestore.h"
#include "model_file.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

struct ChunkedResult {
    std::vector<WORD> words;
    std::vector<LONG> found; // start, end and top of each function, in queue order
    bool operator==(const ChunkedResult &) const = default;
};

// The lines' words and the queue as a run left them.
inline ChunkedResult fnTestResultOfStore(LoadedFile *pFile) {
    ChunkedResult r;
    for (LONG i = 0; i < fnLineCount(pFile); i++)
        r.words.push_back(fnLineInfo(pFile, i));
    while (!fnQueueEmpty(&pFile->functionQueue)) {
        FunctionExtent e;
        fnQueuePop(&pFile->functionQueue, &e);
        r.found.insert(r.found.end(), {e.lStart, e.lEnd, e.lTop});
    }
    return r;
}

// The lines' words and the queue after one run; empty chunk starts run on one thread.
inline ChunkedResult fnTestRunC(LoadedFile *pFile, const std::vector<std::string> &lines,
                                const std::vector<WORD> &infos,
                                const std::vector<LONG> &chunkStarts) {
    fnTestStoreLines(pFile, lines, infos);
    fnQueueClear(&pFile->functionQueue);
    if (chunkStarts.empty()) {
        fnClassifyCPass1(pFile);
        fnFindCFunctions(pFile);
    } else {
        fnClassifyCChunked(pFile, chunkStarts);
    }
    return fnTestResultOfStore(pFile);
}

// Lines whose chunked run is checked, with their words before the run.
struct ChunkedCase {
    const char *szName;
    std::vector<std::string> lines;
    std::vector<WORD> infos; // empty: all 0
};

// A file's lines, as the tests store them.
inline std::vector<std::string> fnTestReadLines(const std::string &szPath) {
    std::ifstream in(szPath, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string sz; std::getline(in, sz);)
        lines.push_back(sz);
    return lines;
}

// The same lines read by pass 1 and the brace scan in one walk of each line on one thread.
inline ChunkedResult fnTestRunCOneWalk(LoadedFile *pFile, const std::vector<std::string> &lines,
                                       const std::vector<WORD> &infos) {
    fnTestStoreLines(pFile, lines, infos);
    fnQueueClear(&pFile->functionQueue);
    fnClassifyCOneWalk(pFile);
    return fnTestResultOfStore(pFile);
}

inline std::string fnTestStartsText(const std::vector<LONG> &starts) {
    std::string sz;
    for (LONG l : starts)
        sz += " " + std::to_string(l);
    return sz;
}

// A run on lines with their words before it, in chunks starting where given (empty: one thread).
typedef ChunkedResult (*ChunkedRun)(LoadedFile *pFile, const std::vector<std::string> &lines,
                                    const std::vector<WORD> &infos,
                                    const std::vector<LONG> &chunkStarts);

// For C/C++ the one walk; then every way of cutting a short file into chunks; for a longer one, a
// cut before each line, every line a chunk of its own, and cuts every nStep lines. C/C++ unless
// another run is given. Every run is on a file of the check's own.
inline void fnTestExpectChunkedAsOneThread(const std::vector<std::string> &lines,
                                           const std::vector<WORD> &infos, const char *szName,
                                           LONG nStep = 7, ChunkedRun run = fnTestRunC) {
    ModelFile file;
    ChunkedResult one = run(&file, lines, infos, {});
    if (run == fnTestRunC) {
        EXPECT_TRUE(fnTestRunCOneWalk(&file, lines, infos) == one) << szName << ", in one walk";
    }
    LONG n = (LONG)lines.size();
    std::vector<std::vector<LONG>> cuts;
    if (n <= 12) {
        for (unsigned nMask = 0; nMask < (1u << (n > 1 ? n - 1 : 0)); nMask++) {
            std::vector<LONG> starts = {0};
            for (LONG l = 1; l < n; l++)
                if (nMask & (1u << (l - 1)))
                    starts.push_back(l);
            cuts.push_back(starts);
        }
    } else {
        for (LONG l = 1; l < n; l++)
            cuts.push_back({0, l});
        std::vector<LONG> every, stepped;
        for (LONG l = 0; l < n; l++) {
            every.push_back(l);
            if (l % nStep == 0)
                stepped.push_back(l);
        }
        cuts.push_back(every);
        cuts.push_back(stepped);
    }
    for (const std::vector<LONG> &starts : cuts) {
        ChunkedResult r = run(&file, lines, infos, starts);
        EXPECT_TRUE(r == one) << szName << ", chunks starting at" << fnTestStartsText(starts);
        if (!(r == one))
            return; // one failing cut tells enough
    }
}

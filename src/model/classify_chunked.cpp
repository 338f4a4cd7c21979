// C/C++ pass 1 and the brace matching of a large file on every processor.
//
// Pass 1 carries its state from line to line, so a chunk of lines cannot know where it starts:
// each chunk is read as if the line before it ended in normal text (no comment or string open,
// no // comment to run on), which is where most lines end. The chunks are then mended in file
// order: a chunk's first lines are read again from the real end of the chunk before it until a
// line comes out with the word it already had. A word holds the whole state the next line
// starts from, so from there on the chunk was right. Braces are collected per chunk once the
// words stand and matched in file order, which is all the depth count needs.
#include "model/classify.h"

#include "model/functions.h"
#include "model/linestore.h"
#include "model/parallel.h"

#include <algorithm>

// Below this many lines one thread is done before more could start.
#define PARALLEL_MIN_LINES 200000L
#define PARALLEL_MAX_THREADS 8

namespace {

struct Chunk {
    LONG lFrom;
    LONG lTo;
};

void passChunk(const Chunk &chunk, const WORD *pIn, WORD *pOut) {
    char **ppText = g_lineStore.lhpLineArray;
    CPassState state = {false, false};
    WORD wPrev = 0;
    for (LONG l = chunk.lFrom; l < chunk.lTo; l++)
        wPrev = pOut[l] = fnClassifyCLine(ppText[l], pIn[l], wPrev, &state);
}

// Reads the chunk's lines again from the real end of the line before it, up to the first line
// whose word does not change.
void mendChunk(const Chunk &chunk, const WORD *pIn, WORD *pOut) {
    char **ppText = g_lineStore.lhpLineArray;
    WORD wPrev = pOut[chunk.lFrom - 1];
    CPassState state = {(wPrev & LI_OPEN_COMMENT) != 0, (wPrev & LI_OPEN_STRING) != 0};
    for (LONG l = chunk.lFrom; l < chunk.lTo; l++) {
        WORD w = fnClassifyCLine(ppText[l], pIn[l], wPrev, &state);
        if (w == pOut[l])
            return;
        wPrev = pOut[l] = w;
    }
}

} // namespace

void fnClassifyCChunked(const std::vector<LONG> &chunkStarts) {
    LONG lCount = g_lineStore.lLineCount;
    std::vector<Chunk> chunks;
    for (size_t k = 0; k < chunkStarts.size(); k++) {
        LONG lTo = k + 1 < chunkStarts.size() ? chunkStarts[k + 1] : lCount;
        if (chunkStarts[k] < lTo)
            chunks.push_back({chunkStarts[k], lTo});
    }
    WORD *pInfo = g_lineStore.lhpLineInfoArr;
    {
        // The words before the pass stay where they are until every chunk is mended: a mended
        // line is read again from its old word.
        std::vector<WORD> out((size_t)lCount);
        fnOnThreads(chunks.size(), [&](size_t k) { passChunk(chunks[k], pInfo, out.data()); });
        for (size_t k = 1; k < chunks.size(); k++)
            mendChunk(chunks[k], pInfo, out.data());
        std::copy(out.begin(), out.end(), pInfo);
    }
    std::vector<std::vector<LONG>> braces(chunks.size());
    fnOnThreads(chunks.size(),
                [&](size_t k) { fnCollectBraces(chunks[k].lFrom, chunks[k].lTo, &braces[k]); });
    fnFindCFunctionsFrom(braces);
}

bool fnClassifyCInParallel() {
    LONG lCount = g_lineStore.lLineCount;
    unsigned nThreads = std::min(fnProcessorsAllowed(), (unsigned)PARALLEL_MAX_THREADS);
    if (g_bPlatformAllocFailuresArmed || lCount < PARALLEL_MIN_LINES || nThreads < 2)
        return false;
    std::vector<LONG> starts;
    for (unsigned k = 0; k < nThreads; k++)
        starts.push_back((LONG)((long long)lCount * k / nThreads));
    fnClassifyCChunked(starts);
    return true;
}

// FORTRAN classification of a large file, and the blank-only run, on every processor.
//
// A FORTRAN line's kind depends on the line before only when it is a wrapped piece of a printed
// line (it is comment when the line before is). A chunk therefore starts at its first line that is
// not a piece; the pieces before it (usually none) go to the end of the chunk before, read by the
// same thread after the lines they follow. So every line is marked exactly as one thread marks it.
//
// Program units carry state across chunks: a unit opens at the first statement outside a unit
// and ends at its END. Each chunk records its first statement, and each END with the statement
// after it; played back in file order, on one thread, they open and end the units one thread
// would, and queue them in the same order.
#include "model/classify.h"
#include "model/classify_fortran.h"
#include "model/loadedfile.h"
#include "model/parallel.h"

#include <atomic>
#include <utility>

// A thread for every so many lines (bench_model's BM_ChunksOverOneThread shows where they pay).
#define FORTRAN_LINES_PER_CHUNK 25000L
#define BLANK_LINES_PER_CHUNK 50000L

namespace {

// The statements of a chunk as far as units are concerned.
struct UnitEvents {
    LONG lFirst = -1;                        // its first statement; -1 when it has none
    std::vector<std::pair<LONG, LONG>> ends; // each END, and the statement after it or -1

    void statement(LONG lLine, bool bEnd) {
        if (lFirst < 0)
            lFirst = lLine;
        else if (!ends.empty() && ends.back().second < 0)
            ends.back().second = lLine;
        if (bEnd)
            ends.push_back({lLine, -1});
    }

    // What the chunk's statements do to the unit being read: the first opens one if none is
    // open, each END ends the one open, the statement after an END opens the next.
    void playBack(LoadedFile *pFile, FortranUnit *pUnit) const {
        if (lFirst >= 0)
            fnFortranUnitLine(pFile, pUnit, lFirst, false);
        for (const std::pair<LONG, LONG> &end : ends) {
            fnFortranUnitLine(pFile, pUnit, end.first, true);
            if (end.second >= 0)
                fnFortranUnitLine(pFile, pUnit, end.second, false);
        }
    }
};

struct Chunk {
    UnitEvents events;
    std::atomic<bool> bDone{false}; // events stand
};

template <FortranKindFn kind>
void classifyChunked(LoadedFile *pFile, const std::vector<LONG> &chunkStarts, bool bUnits) {
    LineStore *pStore = &pFile->lineStore;
    const WORD *pInfo = pStore->lhpLineInfoArr;
    LONG lCount = pStore->lLineCount;
    // Each start moves on past the pieces there, so that no chunk reads the line before it.
    std::vector<LONG> starts;
    for (LONG l : chunkStarts) {
        if (!starts.empty() && l < starts.back())
            l = starts.back();
        while (l > 0 && l < lCount && fnIsFortranPiece(pInfo[l]))
            l++;
        starts.push_back(l);
    }
    std::vector<LONG> bounds; // chunk k is lines bounds[k] to bounds[k + 1] - 1
    for (size_t k = 0; k < starts.size(); k++)
        if (starts[k] < (k + 1 < starts.size() ? starts[k + 1] : lCount))
            bounds.push_back(starts[k]);
    bounds.push_back(lCount);
    if (!bUnits) {
        fnOnThreads(bounds.size() - 1, [&](size_t k) {
            fnFortranPass<kind>(pStore, bounds[k], bounds[k + 1], [](LONG, bool) {});
        });
        return;
    }
    std::vector<Chunk> chunks(bounds.size() - 1);
    fnOnThreads(chunks.size(), [&](size_t k) {
        // Recorded apart from the chunks, which share cache lines.
        UnitEvents events;
        fnFortranPass<kind>(pStore, bounds[k], bounds[k + 1],
                            [&](LONG l, bool bEnd) { events.statement(l, bEnd); });
        chunks[k].events = std::move(events);
        if (k > 0) {
            chunks[k].bDone.store(true, std::memory_order_release);
            chunks[k].bDone.notify_one();
            return;
        }
        // The calling thread queues the units while the other chunks are still being read:
        // queueing costs as much as reading.
        FortranUnit unit = {false, {0, 0, 0}};
        for (size_t j = 0; j < chunks.size(); j++) {
            if (j > 0)
                chunks[j].bDone.wait(false, std::memory_order_acquire);
            chunks[j].events.playBack(pFile, &unit);
        }
    });
}

void classifyNoneLines(LineStore *pStore, LONG lFrom, LONG lTo) {
    WORD *pInfo = pStore->lhpLineInfoArr;
    char **ppText = pStore->lhpLineArray;
    for (LONG i = lFrom; i < lTo; i++)
        pInfo[i] = (WORD)((pInfo[i] & ~(LI_COMMENT | LI_BLANK)) |
                          (fnIsBlankText(ppText[i]) ? LI_BLANK : 0));
}

} // namespace

void fnClassifyFortranChunked(LoadedFile *pFile, const std::vector<LONG> &chunkStarts, bool bModern,
                              bool bUnits) {
    if (bModern)
        classifyChunked<fnFortranKindModern>(pFile, chunkStarts, bUnits);
    else
        classifyChunked<fnFortranKindClassic>(pFile, chunkStarts, bUnits);
}

bool fnClassifyFortranInParallel(LoadedFile *pFile, bool bModern, bool bUnits) {
    std::vector<LONG> starts = fnChunkStarts(pFile->lineStore.lLineCount, FORTRAN_LINES_PER_CHUNK);
    if (starts.empty())
        return false;
    fnClassifyFortranChunked(pFile, starts, bModern, bUnits);
    return true;
}

void fnClassifyNoneChunked(LoadedFile *pFile, const std::vector<LONG> &chunkStarts) {
    LineStore *pStore = &pFile->lineStore;
    LONG lCount = pStore->lLineCount;
    fnOnThreads(chunkStarts.size(), [&](size_t k) {
        LONG lTo = k + 1 < chunkStarts.size() ? chunkStarts[k + 1] : lCount;
        classifyNoneLines(pStore, chunkStarts[k], lTo);
    });
}

void fnClassifyNone(LoadedFile *pFile) {
    std::vector<LONG> starts = fnChunkStarts(pFile->lineStore.lLineCount, BLANK_LINES_PER_CHUNK);
    if (starts.empty())
        classifyNoneLines(&pFile->lineStore, 0, pFile->lineStore.lLineCount);
    else
        fnClassifyNoneChunked(pFile, starts);
}

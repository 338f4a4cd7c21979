// C/C++ pass 1 and the brace matching of a large file on every processor.
//
// Pass 1 carries its state from line to line, so a chunk of lines cannot know where it starts:
// each chunk is read as if the line before it ended in normal text (no comment or string open,
// no // comment to run on), which is where most lines end. The chunks are then mended in file
// order: a chunk's first lines are read again from the real end of the chunk before it until a
// line comes out with the word it already had. A word holds the whole state the next line
// starts from, so from there on the chunk was right. Each chunk's walk collects its braces as
// pass 1 reads the lines; the lines a mend reads again have theirs collected again. The braces
// are then matched in file order, which is all the depth count needs.
#include "model/classify.h"

#include "model/functions.h"
#include "model/loadedfile.h"
#include "model/parallel.h"

#include <algorithm>
#include <cstdint>

// Below this many lines one thread is done before more could start.
#define PARALLEL_MIN_LINES 200000L
#define PARALLEL_MAX_THREADS 8

namespace {

struct Chunk {
    LONG lFrom;
    LONG lTo;
};

// A word's bits that pass 1 can leave as they were (a line that stays inside a string or a blank
// line keeps its LI_COMMENT; the // bits are only ever added), which a line read again must
// start from. Pass 1 keeps every bit outside LI_PASS_BITS, and what it writes there depends
// on nothing else of the old word.
const WORD KEPT_BITS = LI_COMMENT | LI_LINE_COMMENT | LI_CONT_COMMENT;

// The lines of a chunk whose words carried KEPT_BITS before the pass, in order: the line's
// place in the chunk times 8, plus its bits as three. Fresh from a load no word carries any;
// a copy of every word cost the file's peak memory a megabyte.
struct OldBits {
    std::vector<uint32_t> aEntries;

    static unsigned code(WORD w) {
        return (w & LI_COMMENT ? 1u : 0u) | (w & LI_LINE_COMMENT ? 2u : 0u) |
               (w & LI_CONT_COMMENT ? 4u : 0u);
    }
    static WORD bits(unsigned nCode) {
        return (WORD)((nCode & 1 ? LI_COMMENT : 0) | (nCode & 2 ? LI_LINE_COMMENT : 0) |
                      (nCode & 4 ? LI_CONT_COMMENT : 0));
    }
    void take(const WORD *pInfo, const Chunk &chunk) {
        for (LONG l = chunk.lFrom; l < chunk.lTo; l++)
            if (pInfo[l] & KEPT_BITS)
                aEntries.push_back((uint32_t)(l - chunk.lFrom) << 3 | code(pInfo[l]));
    }
};

// The old words of a chunk's lines front to back, from their new words and the bits kept.
struct OldWordReader {
    const OldBits &old;
    size_t nNext;

    WORD at(const Chunk &chunk, LONG l, WORD wNew) {
        uint32_t nPlace = (uint32_t)(l - chunk.lFrom);
        while (nNext < old.aEntries.size() && old.aEntries[nNext] >> 3 < nPlace)
            nNext++;
        WORD wKept = 0;
        if (nNext < old.aEntries.size() && old.aEntries[nNext] >> 3 == nPlace)
            wKept = OldBits::bits(old.aEntries[nNext] & 7);
        return (WORD)((wNew & ~LI_PASS_BITS) | wKept);
    }
};

// The braces of a chunk's lines after lLast.
BraceMarks::iterator bracesAfter(BraceMarks *pBraces, LONG lLast) {
    return std::partition_point(pBraces->begin(), pBraces->end(),
                                [lLast](LONG n) { return (n > 0 ? n : -n) - 1 <= lLast; });
}

// Reads the chunk's lines again from the real end of the line before it, up to the first line
// whose word does not change, from the words they had before the pass; the braces of the lines
// read again replace those the chunk's own pass found on them. That last line is read again
// too: its word is the same, but where its braces lie depends on the state it starts from.
void mendChunk(const LoadedFile *pFile, const Chunk &chunk, const OldBits &old,
               BraceMarks *pBraces) {
    WORD *pInfo = pFile->lineStore.lhpLineInfoArr;
    WORD wPrev = pInfo[chunk.lFrom - 1];
    CPassState state = {(wPrev & LI_OPEN_COMMENT) != 0, (wPrev & LI_OPEN_STRING) != 0};
    BraceMarks mended;
    OldWordReader reader = {old, 0};
    LONG l = chunk.lFrom;
    for (; l < chunk.lTo; l++) {
        WORD w =
            fnClassifyCLineBraces(pFile, l, reader.at(chunk, l, pInfo[l]), wPrev, &state, &mended);
        bool bSame = w == pInfo[l];
        wPrev = pInfo[l] = w;
        if (bSame)
            break;
    }
    auto after = bracesAfter(pBraces, std::min(l, chunk.lTo - 1));
    pBraces->erase(pBraces->begin(), after);
    pBraces->insert(pBraces->begin(), mended.begin(), mended.end());
}

} // namespace

void fnClassifyCChunked(LoadedFile *pFile, const std::vector<LONG> &chunkStarts) {
    LONG lCount = pFile->lineStore.lLineCount;
    std::vector<Chunk> chunks;
    for (size_t k = 0; k < chunkStarts.size(); k++) {
        LONG lTo = k + 1 < chunkStarts.size() ? chunkStarts[k + 1] : lCount;
        if (chunkStarts[k] < lTo)
            chunks.push_back({chunkStarts[k], lTo});
    }
    WORD *pInfo = pFile->lineStore.lhpLineInfoArr;
    // Each chunk keeps what its new words cannot tell of the old: a mended line is read again
    // from its old word. The first chunk starts where the file does and needs no mending.
    std::vector<OldBits> old(chunks.size());
    std::vector<BraceMarks> braces(chunks.size());
    fnOnThreads(chunks.size(), [&](size_t k) {
        const Chunk &chunk = chunks[k];
        if (k > 0)
            old[k].take(pInfo, chunk);
        CPassState state = {false, false};
        fnClassifyCCollect(pFile, chunk.lFrom, chunk.lTo, 0, &state, &braces[k]);
    });
    for (size_t k = 1; k < chunks.size(); k++)
        mendChunk(pFile, chunks[k], old[k], &braces[k]);
    fnFindCFunctionsFrom(pFile, braces);
}

bool fnClassifyCInParallel(LoadedFile *pFile) {
    LONG lCount = pFile->lineStore.lLineCount;
    if (lCount < PARALLEL_MIN_LINES)
        return false;
    unsigned nThreads = std::min(fnProcessorsAllowed(), (unsigned)PARALLEL_MAX_THREADS);
    if (nThreads < 2)
        return false;
    std::vector<LONG> starts;
    for (unsigned k = 0; k < nThreads; k++)
        starts.push_back((LONG)((long long)lCount * k / nThreads));
    fnClassifyCChunked(pFile, starts);
    return true;
}

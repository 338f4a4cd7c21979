#include "model/loader.h"

#include "model/loadedfile.h"
#include "model/parallel.h"
#include "platform/memory.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

// One line is assembled here. It holds a 1000-character line plus the carriage return that a
// following line feed drops, and room for a tab's spaces before the limit is checked.
#define WORK_BUFFER_SIZE 1051

void fnResetFileRead(LoadedFile *pFile) {
    pFile->reading.bFilePosTaken = false;
}

long long fnFileSize(int fd) {
    struct stat st = {};
    return fstat(fd, &st) == 0 ? (long long)st.st_size : -1;
}

// Line indexes and counts are 32-bit: a file longer than that many bytes could hold more lines
// than they count, so it is refused before anything is read.
#define MOST_SOURCE_BYTES 0x7FFFFFFFLL

int fnOpenRegularFile(const char *szPath, const char **pszWhyNot, long long *plSize) {
    // Without O_NONBLOCK a FIFO would stop the program in open() until someone writes to it.
    int fd = open(szPath, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *pszWhyNot = nullptr;
        return -1;
    }
    struct stat st = {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *pszWhyNot = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        close(fd);
        return -1;
    }
    // O_NONBLOCK stays: it changes nothing for a plain file, and clearing it cost two calls a
    // file in a tree run.
    if (plSize)
        *plSize = (long long)st.st_size;
    return fd;
}

int fnOpenToRead(LoadedFile *pFile, const char *szPath, long long *plSize) {
    const char *szWhyNot = nullptr;
    int fd = fnOpenRegularFile(szPath, &szWhyNot, plSize);
    if (fd < 0) {
        int nErrno = szWhyNot ? 0 : errno;
        std::string szText = "Not reading file";
        if (szWhyNot)
            szText = szText + ": " + szWhyNot;
        fnDiagnose(&pFile->diagnostics, DG_CANNOT_READ, szText.c_str(), szPath, nErrno);
    }
    return fd;
}

static void closeReading(FileReading *pReading) {
    if (pReading->fdReading >= 0)
        close(pReading->fdReading);
    pReading->fdReading = -1;
}

// "Not reading file" with the reason, the path as the caption.
static int notReading(LoadedFile *pFile, DiagnosticCode nCode, const std::string &szText,
                      const char *szPath, int nErrno = 0) {
    closeReading(&pFile->reading);
    fnDiagnose(&pFile->diagnostics, nCode, szText.c_str(), szPath, nErrno);
    return 0;
}

int fnReadFileChunk(LoadedFile *pFile, const char *szPath, int *pnRead) {
    FileReading &r = pFile->reading;
    char *pBuffer = pFile->pReadBuffer;
    if (!pBuffer) {
        fnDiagnose(&pFile->diagnostics, DG_NO_MEMORY, "No space left in heap for file read!");
        return 0;
    }
    if (r.fdOpened >= 0) {
        // The load opened the file already, to see whether to split it on threads.
        closeReading(&r);
        r.fdReading = r.fdOpened;
        r.fdOpened = -1;
    } else if (!r.bFilePosTaken || r.fdReading < 0) {
        closeReading(&r);
        r.fdReading = fnOpenToRead(pFile, szPath);
        if (r.fdReading < 0)
            return 0;
    }
    if (!r.bFilePosTaken) {
        r.lFilePos = 0;
        r.bFilePosTaken = true;
        long long lSize = fnFileSize(r.fdReading);
        if (lSize > MOST_SOURCE_BYTES)
            return notReading(pFile, DG_TOO_LARGE, "Not reading file: larger than 2 GiB", szPath);
        // A file of n bytes has at most n + 1 lines: the line array need not grow beyond.
        fnHintLineCount(pFile, lSize < 0 ? LINE_CAPACITY_MAX : (LONG)(lSize + 1));
    }
    ssize_t n;
    do
        n = pread(r.fdReading, pBuffer, READ_BUFFER_SIZE, r.lFilePos);
    while (n < 0 && errno == EINTR);
    // A directory opens like a file and fails here; the reason tells the user which.
    if (n < 0)
        return notReading(pFile, DG_CANNOT_READ,
                          std::string("Not reading file: ") + std::strerror(errno), szPath);
    // A file that grows while it is read is held to the same limit.
    if (r.lFilePos + n > MOST_SOURCE_BYTES)
        return notReading(pFile, DG_TOO_LARGE, "Not reading file: larger than 2 GiB", szPath);
    r.lFilePos += n;
    if (n == 0)
        closeReading(&r);
    *pnRead = (int)n;
    return 1;
}

short fnFileStyle(const char *szName) {
    const char *pDot = std::strchr(szName, '.');
    if (!pDot)
        return FS_NONE;
    switch (pDot[1]) {
    case 'C':
    case 'c':
        return FS_C;
    case 'F':
    case 'f':
        return FS_FORTRAN;
    }
    return FS_NONE;
}

int fnLineWidth(LoadedFile *pFile, short nCharsPerLine) {
    LineStore &store = pFile->lineStore;
    size_t nLongest = 0;
    if (store.lhpLineArray) {
        for (LONG l = 0; l < store.lLineCount; l++) {
            size_t n = std::strlen(store.lhpLineArray[l]);
            if (n > nLongest)
                nLongest = n;
        }
    }
    int nWidth = (int)nLongest;
    if (nCharsPerLine > nWidth)
        nWidth = nCharsPerLine;
    store.nLineWidth = (short)nWidth;
    return (int)nLongest;
}

// ---- Splitting ----

// A line is assembled where it will be stored, in the line texts' block, so that each byte is
// copied once; when no room can be had there it is assembled in the work buffer instead and
// copied at its end. Either place holds a 1000-character line, the carriage return that a line
// feed drops, and the terminating zero.
#define LINE_ROOM (MAX_LINE_CHARS + 2)

struct SplitState {
    LoadedFile *pFile; // whose lines these are; NULL for a slice, which tells nothing
    // The most characters the current line has room for, plus the carriage return a line feed
    // drops: MAX_LINE_CHARS, or a long line's room.
    int nLimit;
    char *pWork;       // the work buffer
    char *pLine;       // where the current line is assembled: the block or the work buffer
    int nLen;          // its length so far
    char *pRoomEnd;    // with pLine in the block: the end of the room the block had for it
    TextArena *pTexts; // where the texts go
    char **ppLines;    // where their pointers go: lhpLineArray, or a slice's place in it
    LONG lCount;       // lines stored there
    LONG lCapacity;    // slots there
    int nTabs;         // spaces a tab becomes
    bool bSlice;       // one slice of a load on several threads: a failure only ends the slice,
                       // and the serial load that follows tells the user
    bool bAnyLength;   // lines of any length load: one too long for its room moves to pLong
    char *pLong;       // where a long line is assembled; NULL until one is met
    size_t nLongRoom;  // its bytes
};

// Even a line of any length is held to this, so that its length fits the split's counts (a
// file of 2 GiB of tabs would make 32 GiB of spaces).
#define LONG_LINE_MAX (1 << 30)
// The long line's first room: most long lines are generated tables of tens of kilobytes.
#define LONG_LINE_FIRST_ROOM (64 * 1024)

// Bytes that end a run of plain characters: line feed and tab (and the end of a chunk).
static constexpr struct StopBytes {
    bool ab[256] = {};
    constexpr StopBytes() { ab[(unsigned char)'\n'] = ab[(unsigned char)'\t'] = true; }
} s_stop;

#ifdef __SSE2__
// A bit for each of the sixteen bytes of v that is a line feed or a tab.
static inline unsigned lineFeedOrTabMask(__m128i v) {
    return (unsigned)_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                                                    _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))));
}
#endif

// Copies bytes from *pp up to pEnd or the first line feed or tab, whichever comes first. Sixteen
// bytes at a time where the processor allows: source lines are long enough for that to halve
// the time of a load.
static inline void copyPlainRun(const unsigned char **pp, const unsigned char *pEnd, char **ppDst) {
    const unsigned char *p = *pp;
    char *pDst = *ppDst;
#ifdef __SSE2__
    while (pEnd - p >= 16) {
        __m128i v = _mm_loadu_si128((const __m128i *)p);
        _mm_storeu_si128((__m128i *)pDst, v);
        if (unsigned nMask = lineFeedOrTabMask(v)) {
            int n = __builtin_ctz(nMask);
            *pp = p + n;
            *ppDst = pDst + n;
            return;
        }
        p += 16;
        pDst += 16;
    }
#endif
    while (p < pEnd && !s_stop.ab[*p])
        *pDst++ = (char)*p++;
    *pp = p;
    *ppDst = pDst;
}

// pNext is where the line stored last ended in the block, or NULL. The block is asked for room
// only when the room it gave last runs out: asking for every line was a tenth of a load.
static void startLineInNewRoom(SplitState *ps);

__attribute__((always_inline)) static inline void startLine(SplitState *ps, char *pNext) {
    ps->nLen = 0;
    ps->nLimit = MAX_LINE_CHARS;
    if (pNext && ps->pRoomEnd - pNext >= LINE_ROOM) {
        ps->pLine = pNext;
        return;
    }
    startLineInNewRoom(ps);
}

static void startLineInNewRoom(SplitState *ps) {
    ps->pLine = fnArenaRoom(ps->pTexts, LINE_ROOM);
    if (!ps->pLine) {
        ps->pLine = ps->pWork;
        return;
    }
    ps->pRoomEnd = ps->pLine + fnArenaRoomLeft(ps->pTexts);
}

// The caller closes the file, as a line too large requires.
__attribute__((cold)) static int lineTooLarge(SplitState *ps) {
    if (ps->bSlice)
        return 0;
    if (ps->bAnyLength) {
        fnDiagnose(&ps->pFile->diagnostics, DG_LINE_TOO_LARGE, "Line too large: over 1 GiB.",
                   "Tallyquill, linesplit");
        ps->pFile->lineStore.lLineCount = 0;
        return 0;
    }
    fnDiagnose(&ps->pFile->diagnostics, DG_LINE_TOO_LARGE, "Line too large.",
               "Tallyquill, linesplit");
    ps->pFile->lineStore.lLineCount = 0;
    return 0;
}

// The current line, nNeed characters long at least, moves to (or grows in) the long line's
// room, which at least doubles each time: 1, or 0 when the line is too long or memory is out.
__attribute__((cold, noinline)) static int growLongLine(SplitState *ps, size_t nNeed) {
    if (!ps->bAnyLength || nNeed > LONG_LINE_MAX)
        return lineTooLarge(ps);
    size_t nRoom = ps->nLongRoom ? ps->nLongRoom : LONG_LINE_FIRST_ROOM;
    while (nRoom < nNeed + 2)
        nRoom *= 2;
    char *pLong = ps->pLong;
    bool bInLong = ps->pLine == pLong && pLong;
    if (nRoom > ps->nLongRoom) {
        pLong = (char *)PlatformRealloc(ps->pLong, nRoom);
        if (!pLong) {
            if (!ps->bSlice)
                fnDiagnose(&ps->pFile->diagnostics, DG_NO_MEMORY, "Insufficient memory");
            return 0;
        }
        ps->pLong = pLong;
        ps->nLongRoom = nRoom;
    }
    // realloc kept the text of a line already in the room, wherever it moved it.
    if (!bInLong)
        std::memcpy(pLong, ps->pLine, (size_t)ps->nLen);
    ps->pLine = pLong;
    ps->nLimit = (int)(ps->nLongRoom - 2);
    return 1;
}

// A slice has exactly the room its counted lines need: one line more means the file changed.
__attribute__((cold)) static int growLines(SplitState *ps) {
    if (ps->bSlice || !fnGlobalNew(ps->pFile, &ps->lCapacity))
        return 0;
    ps->ppLines = ps->pFile->lineStore.lhpLineArray;
    return 1;
}

__attribute__((cold)) static int noTextRoom(SplitState *ps) {
    if (!ps->bSlice)
        fnDiagnose(&ps->pFile->diagnostics, DG_NO_MEMORY, "Insufficient memory");
    return 0;
}

// The assembled line ends at a line feed: one carriage return before it is dropped. A zero
// byte inside ends the stored text, as it ends every reading of it.
__attribute__((always_inline)) static inline int storeLine(SplitState *ps) {
    int nLen = ps->nLen;
    if (nLen > 0 && ps->pLine[nLen - 1] == '\r')
        nLen--;
    if (__builtin_expect(nLen > MAX_LINE_CHARS, 0) && !ps->bAnyLength)
        return lineTooLarge(ps);
    if (__builtin_expect(ps->lCount >= ps->lCapacity - 1, 0) && !growLines(ps))
        return 0;
    char *pText = nullptr;
    char *pNext = nullptr;
    if (ps->pLine == ps->pWork || ps->pLine == ps->pLong) {
        pText = fnArenaAllocText(ps->pTexts, ps->pLine, nLen);
    } else {
        pText = ps->pLine;
        pText[nLen] = '\0';
        fnArenaCommit(ps->pTexts, nLen + 1);
        pNext = pText + nLen + 1;
    }
    if (__builtin_expect(!pText, 0))
        return noTextRoom(ps);
    ps->ppLines[ps->lCount++] = pText;
    startLine(ps, pNext);
    return 1;
}

// Lines are copied a window at a time and split where they lie: the line feed becomes the
// line's terminating zero and the next line starts just after it, where the byte loop would
// have assembled it too. Copying line by line, the branch at each line's end was mispredicted
// once a line, most of the split's time.
#define BULK_BYTES 256
// The most spaces a window writes for a tab in one store; the settings allow no more.
#define BULK_TAB_SPACES 16

#ifdef __SSE2__
// Whether the next BULK_BYTES bytes from p can be taken a window at a time: they are there, the
// line being assembled is in its block with room for all of them and a whole line after, no line
// ending among them can be too large, and there are slots for a line a byte.
static inline bool bulkFits(const SplitState *ps, const unsigned char *p,
                            const unsigned char *pEnd) {
    return pEnd - p >= BULK_BYTES && ps->pLine != ps->pWork && ps->pLine != ps->pLong &&
           ps->nLen + BULK_BYTES <= MAX_LINE_CHARS &&
           ps->pRoomEnd - (ps->pLine + ps->nLen) >= BULK_BYTES + LINE_ROOM &&
           ps->lCapacity - 1 - ps->lCount > BULK_BYTES;
}

// A bit for each of the 64 bytes at p that is a line feed or a tab.
static inline uint64_t lineFeedOrTabBits(const unsigned char *p) {
    auto bits = [p](int nAt) {
        return (uint64_t)lineFeedOrTabMask(_mm_loadu_si128((const __m128i *)(p + nAt)));
    };
    return bits(0) | bits(16) << 16 | bits(32) << 32 | bits(48) << 48;
}

// Takes the window at *pp (bulkFits said it may) and moves *pp past what it took: all of it, or
// up to the end of a CR LF line, whose dropped carriage return leaves the next line a byte
// earlier than the window lies. A tab becomes its spaces, and the rest of the window is copied
// again after them. False when that could take the line past the limit, the copy past the room
// or past pEnd, the chunk's end: the tab is then left at *pp for the byte loop, which takes the
// rest of that line.
static inline bool splitBulk(SplitState *ps, const unsigned char **pp, const unsigned char *pEnd) {
    const unsigned char *p = *pp;
    const int nTabs = ps->nTabs;
    // Held here rather than in *ps: any byte stored could be one of its fields for all the
    // compiler knows, and it would read them all again after each line.
    char *pLine = ps->pLine;
    char *pDst = pLine + ps->nLen; // where p's byte lands
    char **ppLines = ps->ppLines;
    LONG lCount = ps->lCount;
    size_t nCommitted = 0;
    enum { WHOLE, CR_LF, TAB } stop = WHOLE;
    int i = 0;
    std::memcpy(pDst, p, BULK_BYTES);
    for (int nBlock = 0; stop == WHOLE && nBlock < BULK_BYTES; nBlock += 64) {
        for (uint64_t ullBits = lineFeedOrTabBits(p + nBlock); ullBits; ullBits &= ullBits - 1) {
            i = nBlock + __builtin_ctzll(ullBits);
            char *pStop = pDst + i;
            if (p[i] == '\t') {
                char *pAfter = pStop + nTabs; // where the byte after the tab lands
                if ((unsigned)nTabs > BULK_TAB_SPACES ||
                    (pStop - pLine) + nTabs + (BULK_BYTES - i - 1) > MAX_LINE_CHARS ||
                    pEnd - (p + i + 1) < BULK_BYTES ||
                    ps->pRoomEnd - (pAfter + BULK_BYTES) < LINE_ROOM) {
                    stop = TAB;
                    break;
                }
                // Spaces beyond the tab's are written over by the copy.
                std::memset(pStop, ' ', BULK_TAB_SPACES);
                std::memcpy(pAfter, p + i + 1, BULK_BYTES);
                pDst += nTabs - 1;
                continue;
            }
            ppLines[lCount++] = pLine;
            if (pStop > pLine && pStop[-1] == '\r') {
                pStop[-1] = '\0';
                nCommitted += (size_t)(pStop - pLine);
                pLine = pStop;
                stop = CR_LF;
                break;
            }
            *pStop = '\0';
            nCommitted += (size_t)(pStop - pLine) + 1;
            pLine = pStop + 1;
        }
    }
    fnArenaCommit(ps->pTexts, nCommitted);
    ps->pLine = pLine;
    ps->lCount = lCount;
    switch (stop) {
    case WHOLE:
        *pp = p + BULK_BYTES;
        ps->nLen = (int)(pDst + BULK_BYTES - pLine);
        return true;
    case CR_LF:
        *pp = p + i + 1;
        ps->nLen = 0;
        return true;
    case TAB:
        break;
    }
    *pp = p + i;
    ps->nLen = (int)(pDst + i - pLine);
    return false;
}
#endif

// The line may hold one character beyond the limit, which only stands when it is the carriage
// return of a CR LF pair.
static int splitChunk(SplitState *ps, const unsigned char *p, int n) {
    const unsigned char *pEnd = p + n;
    // False from where a window stopped at a tab to the end of that line, which the byte loop
    // takes: the window would stop there again at once.
    bool bBulk = true;
    while (p < pEnd) {
#ifdef __SSE2__
        if (bBulk && bulkFits(ps, p, pEnd)) {
            if (splitBulk(ps, &p, pEnd))
                continue;
            bBulk = false;
        }
#endif
        size_t nRoom = ps->nLimit + 1 - ps->nLen;
        const unsigned char *pRunEnd = pEnd - p > (long)nRoom ? p + nRoom : pEnd;
        char *pDst = ps->pLine + ps->nLen;
        copyPlainRun(&p, pRunEnd, &pDst);
        ps->nLen = (int)(pDst - ps->pLine);
        if (p == pEnd)
            break;
        if (*p == '\n') {
            if (!storeLine(ps))
                return 0;
            bBulk = true;
        } else if (*p == '\t') {
            if (ps->nTabs > 0) {
                if (ps->nLen + ps->nTabs > ps->nLimit + 1 &&
                    !growLongLine(ps, (size_t)ps->nLen + ps->nTabs))
                    return 0;
                std::memset(ps->pLine + ps->nLen, ' ', ps->nTabs);
                ps->nLen += ps->nTabs;
            }
        } else {
            // The room is full: the byte at p is taken once there is more.
            if (!growLongLine(ps, (size_t)ps->nLen + 1))
                return 0;
            continue;
        }
        p++;
    }
    return 1;
}


static bool looksBinary(const char *pStart, size_t n) {
    return std::memchr(pStart, '\0', std::min<size_t>(n, TEXT_PROBE_BYTES)) != nullptr;
}

__attribute__((cold)) static int notText(LoadedFile *pFile, const char *szPath) {
    return notReading(pFile, DG_NOT_TEXT, "Not reading file: not text (it holds a zero byte)",
                      szPath);
}

// bTextOnly: a file whose start holds a zero byte is refused.
static int splitFile(SplitState *ps, const char *szPath, bool bTextOnly) {
    LoadedFile *pFile = ps->pFile;
    const FileReading &r = pFile->reading;
    const unsigned char *pChunk = (const unsigned char *)pFile->pReadBuffer;
    LONG lSize = -1;
    bool bStarted = false;
    for (;;) {
        int n = 0;
        if (!fnReadFileChunk(pFile, szPath, &n))
            return 0;
        if (bTextOnly && !bStarted && looksBinary(pFile->pReadBuffer, (size_t)n))
            return notText(pFile, szPath);
        if (lSize < 0 && r.fdReading >= 0)
            lSize = fnFileSize(r.fdReading);
        // The file may grow while it is read; then nothing is known.
        fnArenaExpect(&pFile->texts,
                      lSize >= r.lFilePos ? (size_t)(lSize - r.lFilePos + n) : SIZE_MAX);
        // The first line's room is asked for once the file's size is known: before, a file of
        // one line was given a whole huge page.
        if (!bStarted) {
            startLine(ps, nullptr);
            bStarted = true;
        }
        if (n == 0) {
            // The last line has no line feed: store it like the others.
            if (ps->nLen > 0 && !storeLine(ps))
                return 0;
            return 1;
        }
        if (!splitChunk(ps, pChunk, n))
            return 0;
    }
}

// ---- Splitting on several threads ----
//
// A large file is cut into byte slices, each beginning just after a line feed, so that every
// slice starts where the serial split starts a line. A first pass counts each slice's line
// feeds, which places its lines in lhpLineArray; the second splits each slice into that place
// and into texts of its own. Whatever goes wrong is left to the serial split to find and tell:
// the result is then thrown away and the file read again on one thread.

// Below this many bytes one thread is done before more could start, and a slice of less than
// the second gains less than its thread costs: a new process pays about 0.3 ms for each thread
// it starts (timed with tallyquill-cli report beside the serial load; bench_model's
// BM_LoadSlices shows the load alone, where threads pay from 2 MiB on).
#define PARALLEL_MIN_BYTES (4LL << 20)
#define SLICE_MIN_BYTES (1LL << 20)
#define PARALLEL_MAX_THREADS 8u
// What each slice is read through.
#define SLICE_BUFFER_SIZE (32 * 1024)

namespace {

struct Slice {
    off_t lFrom = 0;
    off_t lTo = 0;
    long long lLineFeeds = 0;
    size_t nTextBytes = 0; // no more than the text the slice makes
    LONG lFirst = 0;       // index of its first line
    LONG lStored = 0;      // lines it stored
    TextArena texts;
    bool bCounted = false;
    bool bSplit = false;
};

// Fills nWant bytes from lPos, or says it could not: a file that shrank or failed.
bool readFully(int fd, char *pBuffer, size_t nWant, off_t lPos) {
    while (nWant > 0) {
        ssize_t n = pread(fd, pBuffer, nWant, lPos);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        pBuffer += n;
        lPos += n;
        nWant -= (size_t)n;
    }
    return true;
}

struct ByteCounts {
    long long lLineFeeds = 0;
    long long lTabs = 0;
    long long lReturns = 0;
};

void countBytes(const unsigned char *p, size_t n, ByteCounts *pCounts) {
    const unsigned char *pEnd = p + n;
#ifdef __SSE2__
    const __m128i vLf = _mm_set1_epi8('\n');
    const __m128i vTab = _mm_set1_epi8('\t');
    const __m128i vCr = _mm_set1_epi8('\r');
    const __m128i vZero = _mm_setzero_si128();
    while (pEnd - p >= 16) {
        // Byte counters of 255 rounds at most, then summed into the totals.
        __m128i aLf = vZero, aTab = vZero, aCr = vZero;
        for (int nRound = 0; nRound < 255 && pEnd - p >= 16; nRound++, p += 16) {
            __m128i v = _mm_loadu_si128((const __m128i *)p);
            aLf = _mm_sub_epi8(aLf, _mm_cmpeq_epi8(v, vLf));
            aTab = _mm_sub_epi8(aTab, _mm_cmpeq_epi8(v, vTab));
            aCr = _mm_sub_epi8(aCr, _mm_cmpeq_epi8(v, vCr));
        }
        auto sum = [&](__m128i a) {
            __m128i s = _mm_sad_epu8(a, vZero);
            return (long long)_mm_cvtsi128_si32(s) + _mm_extract_epi16(s, 4);
        };
        pCounts->lLineFeeds += sum(aLf);
        pCounts->lTabs += sum(aTab);
        pCounts->lReturns += sum(aCr);
    }
#endif
    for (; p < pEnd; p++) {
        pCounts->lLineFeeds += *p == '\n';
        pCounts->lTabs += *p == '\t';
        pCounts->lReturns += *p == '\r';
    }
}

bool countSlice(int fd, Slice *pSlice, char *pBuffer, int nTabs) {
    ByteCounts counts;
    for (off_t lPos = pSlice->lFrom; lPos < pSlice->lTo;) {
        size_t nWant = (size_t)std::min<off_t>(SLICE_BUFFER_SIZE, pSlice->lTo - lPos);
        if (!readFully(fd, pBuffer, nWant, lPos))
            return false;
        countBytes((const unsigned char *)pBuffer, nWant, &counts);
        lPos += (off_t)nWant;
    }
    pSlice->lLineFeeds = counts.lLineFeeds;
    // Each line's line feed becomes its terminating zero; a carriage return may be dropped.
    long long lText =
        (long long)(pSlice->lTo - pSlice->lFrom) - counts.lReturns + counts.lTabs * (nTabs - 1);
    pSlice->nTextBytes = lText > 0 ? (size_t)lText : 0;
    return true;
}

// Splits the slice exactly as the serial split would; bEndsFile: its last line may lack the
// line feed.
// What a split is given: the file's settings of the load, for each slice alike.
struct SplitWay {
    int nTabs;
    bool bAnyLength;
};

bool splitSliceChunks(int fd, Slice *pSlice, SplitState *ps, char *pBuffer, bool bEndsFile) {
    for (off_t lPos = pSlice->lFrom; lPos < pSlice->lTo;) {
        size_t nWant = (size_t)std::min<off_t>(SLICE_BUFFER_SIZE, pSlice->lTo - lPos);
        if (!readFully(fd, pBuffer, nWant, lPos) ||
            !splitChunk(ps, (const unsigned char *)pBuffer, (int)nWant))
            return false;
        lPos += (off_t)nWant;
    }
    return bEndsFile ? ps->nLen == 0 || storeLine(ps) : ps->nLen == 0;
}

bool splitSlice(int fd, Slice *pSlice, char **ppLines, char *pBuffer, bool bEndsFile,
                SplitWay way) {
    char aWork[WORK_BUFFER_SIZE];
    LONG lMost = (LONG)pSlice->lLineFeeds + (bEndsFile ? 1 : 0);
    pSlice->texts.nWhole = pSlice->nTextBytes;
    SplitState state = {};
    state.pWork = aWork;
    state.pTexts = &pSlice->texts;
    state.ppLines = ppLines + pSlice->lFirst;
    state.lCapacity = lMost + 1;
    state.nTabs = way.nTabs;
    state.bSlice = true;
    state.bAnyLength = way.bAnyLength;
    startLine(&state, nullptr);
    bool bSplit = splitSliceChunks(fd, pSlice, &state, pBuffer, bEndsFile);
    std::free(state.pLong);
    if (!bSplit)
        return false;
    // Fewer lines than line feeds counted: the file changed between the passes.
    if (state.lCount < pSlice->lLineFeeds)
        return false;
    pSlice->lStored = state.lCount;
    return true;
}

// The first line start at or after lCut (a line starts at 0 and after each line feed).
bool lineStartFrom(int fd, off_t lCut, off_t lSize, off_t *plStart) {
    if (lCut <= 0) {
        *plStart = 0;
        return true;
    }
    char aBuffer[4096];
    for (off_t lPos = lCut - 1; lPos < lSize;) {
        size_t nWant = (size_t)std::min<off_t>(sizeof aBuffer, lSize - lPos);
        if (!readFully(fd, aBuffer, nWant, lPos))
            return false;
        if (const void *pLf = std::memchr(aBuffer, '\n', nWant)) {
            *plStart = lPos + ((const char *)pLf - aBuffer) + 1;
            return true;
        }
        lPos += (off_t)nWant;
    }
    *plStart = lSize;
    return true;
}

unsigned slicesWanted(const LoadTuning &tuning, long long lSize) {
    if (tuning.nSlices)
        return tuning.nSlices;
    long long lMin = tuning.lMinBytes >= 0 ? tuning.lMinBytes : PARALLEL_MIN_BYTES;
    if (lSize < lMin)
        return 1;
    unsigned nMost = (unsigned)std::min<long long>(PARALLEL_MAX_THREADS, lSize / SLICE_MIN_BYTES);
    // A slice a thread: smaller slices cost more than the balance they give, since a block
    // is offered huge pages only where its slice will fill them.
    return std::min(fnProcessorsAllowed(), std::max(nMost, 2u));
}

bool splitSlices(LineStore *pStore, int fd, long long lSize, std::vector<Slice> &slices,
                 size_t nThreads, SplitWay way) {
    int nTabs = way.nTabs;
    size_t nSlices = slices.size();
    off_t lStart = 0;
    for (size_t k = 0; k < nSlices; k++) {
        off_t lNext = lSize;
        if (k + 1 < nSlices &&
            !lineStartFrom(fd, (off_t)(lSize * (long long)(k + 1) / (long long)nSlices), lSize,
                           &lNext))
            return false;
        slices[k].lFrom = lStart;
        slices[k].lTo = std::max(lStart, lNext);
        lStart = slices[k].lTo;
    }

    bool bPlaced = false;
    auto placeLines = [&]() noexcept {
        long long lTotal = 0;
        for (Slice &slice : slices) {
            if (!slice.bCounted)
                return;
            slice.lFirst = (LONG)std::min<long long>(lTotal, LINE_CAPACITY_MAX);
            lTotal += slice.lLineFeeds;
        }
        // Room for the last line without a line feed and the one slot the array keeps spare.
        if (lTotal + 2 > LINE_CAPACITY_MAX)
            return;
        char **pArray =
            (char **)PlatformRealloc(pStore->lhpLineArray, (size_t)(lTotal + 2) * sizeof(char *));
        if (!pArray)
            return;
        pStore->lhpLineArray = pArray;
        fnOfferHugePages(pArray, (size_t)(lTotal + 2) * sizeof(char *));
        // The words too, so that the kernel clears their pages on every thread.
        WORD *pInfo =
            (WORD *)PlatformRealloc(pStore->lhpLineInfoArr, (size_t)(lTotal + 1) * sizeof(WORD));
        if (!pInfo)
            return;
        pStore->lhpLineInfoArr = pInfo;
        fnOfferHugePages(pInfo, (size_t)(lTotal + 1) * sizeof(WORD));
        bPlaced = true;
    };
    // Threads take the slices in turn (more slices than threads only where a test asks).
    std::atomic<size_t> nNextCount{0}, nNextSplit{0};
    std::barrier sync((std::ptrdiff_t)nThreads, placeLines);
    fnOnThreads(nThreads, [&](size_t) {
        char aBuffer[SLICE_BUFFER_SIZE];
        for (size_t k; (k = nNextCount++) < nSlices;)
            slices[k].bCounted = countSlice(fd, &slices[k], aBuffer, nTabs);
        sync.arrive_and_wait();
        if (!bPlaced)
            return;
        for (size_t k; (k = nNextSplit++) < nSlices;) {
            Slice &slice = slices[k];
            slice.bSplit =
                splitSlice(fd, &slice, pStore->lhpLineArray, aBuffer, slice.lTo == lSize, way);
            // The word of a last line without a line feed is the last slice's to clear.
            size_t nWords = (size_t)slice.lLineFeeds + (k + 1 == nSlices ? 1 : 0);
            std::memset(pStore->lhpLineInfoArr + slice.lFirst, 0, nWords * sizeof(WORD));
        }
    });
    if (!bPlaced)
        return false;
    for (const Slice &slice : slices)
        if (!slice.bSplit)
            return false;
    // A file that grew meanwhile has more to read than the slices held.
    char c;
    ssize_t n;
    do
        n = pread(fd, &c, 1, (off_t)lSize);
    while (n < 0 && errno == EINTR);
    return n == 0;
}

// 1 when the file was split on several threads; 0 when it is for the serial split to do,
// with nothing left of the attempt.
// fd is the file, open; it stays open for the serial split when this one does not split it.
int splitOnThreads(LoadedFile *pFile, int fd, int nTabs, bool bTextOnly) {
    if (!pFile->pReadBuffer)
        return 0;
    // A file that is not text is refused by the serial split, which reads the same start.
    if (bTextOnly) {
        ssize_t n = pread(fd, pFile->pReadBuffer, TEXT_PROBE_BYTES, 0);
        if (n < 0 || looksBinary(pFile->pReadBuffer, (size_t)n))
            return 0;
    }
    LineStore &store = pFile->lineStore;
    long long lSize = fnFileSize(fd);
    unsigned nSlices =
        lSize >= 0 && lSize <= MOST_SOURCE_BYTES ? slicesWanted(pFile->tuning, lSize) : 1;
    if (nSlices < 2)
        return 0;
    std::vector<Slice> slices(nSlices);
    bool bSplit =
        splitSlices(&store, fd, lSize, slices, std::min<size_t>(nSlices, PARALLEL_MAX_THREADS),
                    SplitWay{nTabs, pFile->bAnyLineLength});
    LONG lCount = 0;
    size_t nWords = 1; // made for the line feeds and a last line without one
    for (Slice &slice : slices) {
        if (bSplit)
            fnJoinTextArena(&pFile->texts, &slice.texts);
        else
            fnFreeTextArena(&slice.texts);
        lCount += slice.lStored;
        nWords += (size_t)slice.lLineFeeds;
    }
    if (!bSplit)
        return 0;
    store.lLineCount = lCount;
    // Exactly a word a line (one for a file of no lines), as the serial load leaves them.
    size_t nExact = lCount > 0 ? (size_t)lCount : 1;
    if (nExact < nWords)
        if (WORD *pInfo = (WORD *)PlatformRealloc(store.lhpLineInfoArr, nExact * sizeof(WORD)))
            store.lhpLineInfoArr = pInfo;
    // Where the serial reading would have left the file: read to its end.
    pFile->reading.bFilePosTaken = true;
    pFile->reading.lFilePos = (off_t)lSize;
    fnHintLineCount(pFile, (LONG)(lSize + 1));
    pFile->nSlicesUsed = nSlices;
    return 1;
}

} // namespace

int linesplit(LoadedFile *pFile, const Settings &settings, const char *szPath) {
    if (!szPath || !*szPath)
        return 0;
    LineStore &store = pFile->lineStore;
    fnFreeLineStore(pFile);
    pFile->nSlicesUsed = 0;

    LONG lCapacity = FIRST_LINE_CAPACITY;
    char **pArray =
        (char **)PlatformRealloc(store.lhpLineArray, (size_t)lCapacity * sizeof(char *));
    if (!pArray) {
        fnDiagnose(&pFile->diagnostics, DG_NO_MEMORY, "Insufficient memory, first call",
                   "Tallyquill, lhpLineArray");
        store.lLineCount = 0;
        return 0;
    }
    store.lhpLineArray = pArray;

    // The modern rules count text only: what git takes for binary is refused.
    bool bTextOnly = settings.nRules == RS_MODERN;
    // Opened once for both splits; whatever goes wrong with it, the serial split opens it again
    // and tells why.
    const char *szWhyNot = nullptr;
    int fd = fnOpenRegularFile(szPath, &szWhyNot);
    if (fd >= 0) {
        // The words of a file split on threads were made and cleared there.
        if (pFile->pReadBuffer && splitOnThreads(pFile, fd, settings.nTabs, bTextOnly)) {
            close(fd);
            return 1;
        }
        if (pFile->reading.bFilePosTaken)
            close(fd);
        else
            pFile->reading.fdOpened = fd;
    }
    char aWork[WORK_BUFFER_SIZE];
    SplitState state = {};
    state.pFile = pFile;
    state.pWork = aWork;
    state.pTexts = &pFile->texts;
    state.ppLines = store.lhpLineArray;
    state.lCapacity = lCapacity;
    state.nTabs = settings.nTabs;
    state.bAnyLength = pFile->bAnyLineLength;
    int nSplit = splitFile(&state, szPath, bTextOnly);
    std::free(state.pLong);
    fnArenaExpect(&pFile->texts, SIZE_MAX);
    closeReading(&pFile->reading);
    if (!nSplit) {
        // Whatever was stored before the failure must not stand as a file without its
        // LineInfo words.
        fnFreeLineStore(pFile);
        return 0;
    }
    store.lLineCount = state.lCount;
    // A file of no lines resizes the info array to nothing; that is not a failure.
    size_t nInfoBytes = (size_t)(store.lLineCount > 0 ? store.lLineCount : 1) * 2;
    WORD *pInfo = (WORD *)PlatformRealloc(store.lhpLineInfoArr, nInfoBytes);
    if (!pInfo) {
        fnDiagnose(&pFile->diagnostics, DG_NO_MEMORY, "Insufficient memory, second call",
                   "Tallyquill, lhpLineInfoArr");
        store.lLineCount = 0;
        return 0;
    }
    store.lhpLineInfoArr = pInfo;
    fnOfferHugePages(pInfo, nInfoBytes);
    // The reserved bits of a new file's words would otherwise be whatever the memory held.
    std::memset(pInfo, 0, nInfoBytes);
    fnClearLineInfo(pFile, store.lLineCount);
    return 1;
}

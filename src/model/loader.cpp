#include "model/loader.h"

#include "model/alert.h"

#include "model/linestore.h"
#include "model/options.h"
#include "model/pagemetrics.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

void (*g_pfnSendCloseFile)(HWND hwnd);

static off_t s_lFilePos;     // byte offset where the next chunk starts
static bool s_bFilePosTaken; // false until the first chunk of a load is read

// One line is assembled here. It holds a 1000-character line plus the carriage return that a
// following line feed drops, and room for a tab's spaces before the limit is checked.
#define WORK_BUFFER_SIZE 1051

void fnResetFileRead() {
    s_bFilePosTaken = false;
}

long long fnFileSize(int fd) {
    off_t nHere = lseek(fd, 0, SEEK_CUR);
    off_t nEnd = lseek(fd, 0, SEEK_END);
    lseek(fd, nHere, SEEK_SET);
    return (long long)nEnd;
}

// Line indexes and counts are 32-bit: a file longer than that many bytes could hold more lines
// than they count, so it is refused before anything is read.
#define MOST_SOURCE_BYTES 0x7FFFFFFFLL

int fnOpenRegularFile(const char *szPath, const char **pszWhyNot) {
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
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The file stays open from the first chunk of a load to its end: reopening it for every chunk
// would cost more than reading it, and a file saved over while it is read would give lines of
// two versions spliced at a chunk boundary.
static int s_fdReading = -1;

static void closeReading() {
    if (s_fdReading >= 0)
        close(s_fdReading);
    s_fdReading = -1;
}

int fnReadFileChunk(HWND hwnd, const char *szPath, int *pnRead) {
    char *pBuffer = fnReadBuffer();
    if (!pBuffer) {
        fnAlert(hwnd, "No space left in heap for file read!", "Tallyquill");
        return 0;
    }
    if (!s_bFilePosTaken || s_fdReading < 0) {
        closeReading();
        const char *szWhyNot = nullptr;
        s_fdReading = fnOpenRegularFile(szPath, &szWhyNot);
        if (s_fdReading < 0) {
            std::string szText = "Not reading file";
            if (szWhyNot)
                szText = szText + ": " + szWhyNot;
            fnAlert(hwnd, szText.c_str(), szPath);
            return 0;
        }
    }
    if (!s_bFilePosTaken) {
        s_lFilePos = 0;
        s_bFilePosTaken = true;
        long long lSize = fnFileSize(s_fdReading);
        if (lSize > MOST_SOURCE_BYTES) {
            closeReading();
            fnAlert(hwnd, "Not reading file: larger than 2 GiB", szPath);
            return 0;
        }
        // A file of n bytes has at most n + 1 lines: the line array need not grow beyond.
        fnHintLineCount(lSize < 0 ? LINE_CAPACITY_MAX : (LONG)(lSize + 1));
    }
    ssize_t n;
    do
        n = pread(s_fdReading, pBuffer, READ_BUFFER_SIZE, s_lFilePos);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        // A directory opens like a file and fails here; the reason tells the user which.
        std::string szText = std::string("Not reading file: ") + std::strerror(errno);
        closeReading();
        fnAlert(hwnd, szText.c_str(), szPath);
        return 0;
    }
    // A file that grows while it is read is held to the same limit.
    if (s_lFilePos + n > MOST_SOURCE_BYTES) {
        closeReading();
        fnAlert(hwnd, "Not reading file: larger than 2 GiB", szPath);
        return 0;
    }
    s_lFilePos += n;
    if (n == 0)
        closeReading();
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

int fnLineWidth(HWND hwnd) {
    size_t nLongest = 0;
    if (g_lineStore.lhpLineArray) {
        for (LONG l = 0; l < g_lineStore.lLineCount; l++) {
            size_t n = std::strlen(g_lineStore.lhpLineArray[l]);
            if (n > nLongest)
                nLongest = n;
        }
    }
    if (g_pfnRefreshPageMetrics)
        g_pfnRefreshPageMetrics(hwnd);
    int nWidth = (int)nLongest;
    if (g_pageMetrics.nCharsPerLine > nWidth)
        nWidth = g_pageMetrics.nCharsPerLine;
    g_lineStore.nLineWidth = (short)nWidth;
    return (int)nLongest;
}

// ---- Splitting ----

// A line is assembled where it will be stored, in the line texts' block, so that each byte is
// copied once; when no room can be had there it is assembled in the work buffer instead and
// copied at its end. Either place holds a 1000-character line, the carriage return that a line
// feed drops, and the terminating zero.
#define LINE_ROOM (MAX_LINE_CHARS + 2)

struct SplitState {
    HWND hwnd;
    char *pWork;    // the work buffer
    char *pLine;    // where the current line is assembled: the block or the work buffer
    int nLen;       // its length so far
    char *pRoomEnd; // with pLine in the block: the end of the room the block had for it
    LONG lCapacity; // slots in lhpLineArray
    int nTabs;      // spaces a tab becomes
};

// Bytes that end a run of plain characters: line feed and tab (and the end of a chunk).
static constexpr struct StopBytes {
    bool ab[256] = {};
    constexpr StopBytes() { ab[(unsigned char)'\n'] = ab[(unsigned char)'\t'] = true; }
} s_stop;

// Copies bytes from *pp up to pEnd or the first line feed or tab, whichever comes first. Sixteen
// bytes at a time where the processor allows: source lines are long enough for that to halve
// the time of a load.
static inline void copyPlainRun(const unsigned char **pp, const unsigned char *pEnd, char **ppDst) {
    const unsigned char *p = *pp;
    char *pDst = *ppDst;
#ifdef __SSE2__
    const __m128i vLf = _mm_set1_epi8('\n');
    const __m128i vTab = _mm_set1_epi8('\t');
    while (pEnd - p >= 16) {
        __m128i v = _mm_loadu_si128((const __m128i *)p);
        _mm_storeu_si128((__m128i *)pDst, v);
        int nMask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, vLf), _mm_cmpeq_epi8(v, vTab)));
        if (nMask) {
            int n = __builtin_ctz((unsigned)nMask);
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
static void startLine(SplitState *ps, char *pNext) {
    ps->nLen = 0;
    if (pNext && ps->pRoomEnd - pNext >= LINE_ROOM) {
        ps->pLine = pNext;
        return;
    }
    ps->pLine = fnLineTextRoom(LINE_ROOM);
    if (!ps->pLine) {
        ps->pLine = ps->pWork;
        return;
    }
    ps->pRoomEnd = ps->pLine + fnLineTextRoomLeft();
}

__attribute__((cold)) static int lineTooLarge(SplitState *ps) {
    fnAlert(ps->hwnd, "Line too large.", "Tallyquill, linesplit");
    if (g_pfnSendCloseFile)
        g_pfnSendCloseFile(ps->hwnd);
    g_lineStore.lLineCount = 0;
    return 0;
}

// The assembled line ends at a line feed: one carriage return before it is dropped. A zero
// byte inside ends the stored text, as it ends every reading of it.
__attribute__((always_inline)) static inline int storeLine(SplitState *ps) {
    int nLen = ps->nLen;
    if (nLen > 0 && ps->pLine[nLen - 1] == '\r')
        nLen--;
    if (__builtin_expect(nLen > MAX_LINE_CHARS, 0))
        return lineTooLarge(ps);
    if (__builtin_expect(g_lineStore.lLineCount >= ps->lCapacity - 1, 0) &&
        !fnGlobalNew(ps->hwnd, &ps->lCapacity))
        return 0;
    char *pText = nullptr;
    char *pNext = nullptr;
    if (ps->pLine == ps->pWork) {
        pText = fnAllocLineText(ps->pWork, nLen);
    } else if (PlatformAllocOk("line text")) {
        pText = ps->pLine;
        pText[nLen] = '\0';
        fnLineTextCommit(nLen + 1);
        pNext = pText + nLen + 1;
    }
    if (__builtin_expect(!pText, 0)) {
        fnAlert(ps->hwnd, "Insufficient memory", "Tallyquill");
        return 0;
    }
    g_lineStore.lhpLineArray[g_lineStore.lLineCount++] = pText;
    startLine(ps, pNext);
    return 1;
}

// The line may hold one character beyond the limit, which only stands when it is the carriage
// return of a CR LF pair.
static int splitChunk(SplitState *ps, const unsigned char *p, int n) {
    const unsigned char *pEnd = p + n;
    while (p < pEnd) {
        size_t nRoom = MAX_LINE_CHARS + 1 - ps->nLen;
        const unsigned char *pRunEnd = pEnd - p > (long)nRoom ? p + nRoom : pEnd;
        char *pDst = ps->pLine + ps->nLen;
        copyPlainRun(&p, pRunEnd, &pDst);
        ps->nLen = (int)(pDst - ps->pLine);
        if (p == pEnd)
            break;
        if (*p == '\n') {
            if (!storeLine(ps))
                return 0;
        } else if (*p == '\t') {
            if (ps->nTabs > 0) {
                if (ps->nLen + ps->nTabs > MAX_LINE_CHARS + 1)
                    return lineTooLarge(ps);
                std::memset(ps->pLine + ps->nLen, ' ', ps->nTabs);
                ps->nLen += ps->nTabs;
            }
        } else {
            return lineTooLarge(ps);
        }
        p++;
    }
    return 1;
}

static int splitFile(SplitState *ps, const char *szPath) {
    const unsigned char *pChunk = (const unsigned char *)fnReadBuffer();
    LONG lSize = -1;
    startLine(ps, nullptr);
    for (;;) {
        int n = 0;
        if (!fnReadFileChunk(ps->hwnd, szPath, &n))
            return 0;
        if (lSize < 0 && s_fdReading >= 0)
            lSize = fnFileSize(s_fdReading);
        // The file may grow while it is read; then nothing is known.
        fnLineTextExpect(lSize >= s_lFilePos ? (size_t)(lSize - s_lFilePos + n) : SIZE_MAX);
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

int linesplit(HWND hwnd, const char *szPath) {
    if (!szPath || !*szPath)
        return 0;
    fnFreeLineStore();

    SplitState state = {hwnd, nullptr, nullptr, 0, nullptr, FIRST_LINE_CAPACITY, g_settings.nTabs};
    char **pArray = nullptr;
    if (PlatformAllocOk("lhpLineArray first call"))
        pArray = (char **)std::realloc(g_lineStore.lhpLineArray,
                                       (size_t)state.lCapacity * sizeof(char *));
    if (!pArray) {
        fnAlert(hwnd, "Insufficient memory, first call", "Tallyquill, lhpLineArray");
        g_lineStore.lLineCount = 0;
        return 0;
    }
    g_lineStore.lhpLineArray = pArray;

    char aWork[WORK_BUFFER_SIZE];
    if (!PlatformAllocOk("work buffer")) {
        fnAlert(hwnd, "Work Buffer blown", "Tallyquill");
        g_lineStore.lLineCount = 0;
        return 0;
    }
    state.pWork = aWork;
    int nSplit = splitFile(&state, szPath);
    fnLineTextExpect(SIZE_MAX);
    closeReading();
    if (!nSplit) {
        // Whatever was stored before the failure must not stand as a file without its
        // LineInfo words.
        fnFreeLineStore();
        return 0;
    }

    // A file of no lines resizes the info array to nothing; that is not a failure.
    size_t nInfoBytes = (size_t)(g_lineStore.lLineCount > 0 ? g_lineStore.lLineCount : 1) * 2;
    WORD *pInfo = nullptr;
    if (PlatformAllocOk("lhpLineInfoArr"))
        pInfo = (WORD *)std::realloc(g_lineStore.lhpLineInfoArr, nInfoBytes);
    if (!pInfo) {
        fnAlert(hwnd, "Insufficient memory, second call", "Tallyquill, lhpLineInfoArr");
        g_lineStore.lLineCount = 0;
        return 0;
    }
    g_lineStore.lhpLineInfoArr = pInfo;
    // The reserved bits of a new file's words would otherwise be whatever the memory held.
    std::memset(pInfo, 0, nInfoBytes);
    fnClearLineInfo(g_lineStore.lLineCount);
    return 1;
}

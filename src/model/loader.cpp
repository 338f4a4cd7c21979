#include "model/loader.h"

#include "model/linestore.h"
#include "model/options.h"
#include "model/pagemetrics.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

void (*g_pfnSendCloseFile)(HWND hwnd);

static LONG s_lFilePos;      // byte offset where the next chunk starts
static bool s_bFilePosTaken; // false until the first chunk of a load is read

// One line is assembled here. It holds a 1000-character line plus the carriage return that a
// following line feed drops, and room for a tab's spaces before the limit is checked.
#define WORK_BUFFER_SIZE 1051

static void alert(HWND hwnd, const char *szText, const char *szCaption) {
    MessageBox(hwnd, szText, szCaption, MB_OK | MB_ICONEXCLAMATION);
}

void fnResetFileRead() {
    s_bFilePosTaken = false;
}

LONG fnFileSize(int fd) {
    off_t nHere = lseek(fd, 0, SEEK_CUR);
    off_t nEnd = lseek(fd, 0, SEEK_END);
    lseek(fd, nHere, SEEK_SET);
    return (LONG)nEnd;
}

int fnReadFileChunk(HWND hwnd, const char *szPath, int *pnRead) {
    char *pBuffer = fnReadBuffer();
    if (!pBuffer) {
        alert(hwnd, "No space left in heap for file read!", "Tallyquill");
        return 0;
    }
    int fd = open(szPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        alert(hwnd, "Not reading file", szPath);
        return 0;
    }
    if (!s_bFilePosTaken) {
        s_lFilePos = 0;
        s_bFilePosTaken = true;
    }
    ssize_t n = -1;
    if (lseek(fd, s_lFilePos, SEEK_SET) >= 0) {
        do
            n = read(fd, pBuffer, READ_BUFFER_SIZE);
        while (n < 0 && errno == EINTR);
    }
    if (n < 0) {
        // A directory opens like a file and fails here; the reason tells the user which.
        std::string szText = std::string("Not reading file: ") + std::strerror(errno);
        close(fd);
        alert(hwnd, szText.c_str(), szPath);
        return 0;
    }
    s_lFilePos += (LONG)n;
    close(fd);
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

struct SplitState {
    HWND hwnd;
    char *pWork;    // the line being assembled
    int nLen;       // its length so far
    LONG lCapacity; // slots in lhpLineArray
    int nTabs;      // spaces a tab becomes
};

static int lineTooLarge(SplitState *ps) {
    alert(ps->hwnd, "Line too large.", "Tallyquill, linesplit");
    if (g_pfnSendCloseFile)
        g_pfnSendCloseFile(ps->hwnd);
    g_lineStore.lLineCount = 0;
    return 0;
}

// The assembled line ends at a line feed: one carriage return before it is dropped, and a
// zero byte inside ends the stored text.
static int storeLine(SplitState *ps) {
    int nLen = ps->nLen;
    if (nLen > 0 && ps->pWork[nLen - 1] == '\r')
        nLen--;
    if (nLen > MAX_LINE_CHARS)
        return lineTooLarge(ps);
    const char *pZero = (const char *)std::memchr(ps->pWork, 0, nLen);
    if (pZero)
        nLen = (int)(pZero - ps->pWork);
    if (g_lineStore.lLineCount >= ps->lCapacity - 1 && !fnGlobalNew(ps->hwnd, &ps->lCapacity))
        return 0;
    char *pText = fnAllocLineText(ps->pWork, nLen);
    if (!pText) {
        alert(ps->hwnd, "Insufficient memory", "Tallyquill");
        return 0;
    }
    g_lineStore.lhpLineArray[g_lineStore.lLineCount++] = pText;
    ps->nLen = 0;
    return 1;
}

// Appends bytes that hold no line feed, replacing each tab. The buffer keeps one character
// beyond the limit, which is only allowed to stand when it is the CR of a CR LF pair.
static int appendBytes(SplitState *ps, const char *p, const char *pEnd) {
    while (p < pEnd) {
        const char *pTab = (const char *)std::memchr(p, '\t', pEnd - p);
        const char *pRun = pTab ? pTab : pEnd;
        size_t nRun = pRun - p;
        if (ps->nLen + nRun > MAX_LINE_CHARS + 1)
            return lineTooLarge(ps);
        std::memcpy(ps->pWork + ps->nLen, p, nRun);
        ps->nLen += (int)nRun;
        if (!pTab)
            break;
        if (ps->nTabs > 0) {
            if (ps->nLen + ps->nTabs > MAX_LINE_CHARS + 1)
                return lineTooLarge(ps);
            std::memset(ps->pWork + ps->nLen, ' ', ps->nTabs);
            ps->nLen += ps->nTabs;
        }
        p = pTab + 1;
    }
    return 1;
}

static int splitChunk(SplitState *ps, const char *pChunk, int n) {
    const char *p = pChunk;
    const char *pEnd = pChunk + n;
    while (p < pEnd) {
        const char *pLf = (const char *)std::memchr(p, '\n', pEnd - p);
        if (!appendBytes(ps, p, pLf ? pLf : pEnd))
            return 0;
        if (!pLf)
            break;
        if (!storeLine(ps))
            return 0;
        p = pLf + 1;
    }
    return 1;
}

static int splitFile(SplitState *ps, const char *szPath) {
    char *pChunk = fnReadBuffer();
    for (;;) {
        int n = 0;
        if (!fnReadFileChunk(ps->hwnd, szPath, &n))
            return 0;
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

    SplitState state = {hwnd, nullptr, 0, FIRST_LINE_CAPACITY, g_settings.nTabs};
    char **pArray = nullptr;
    if (PlatformAllocOk("lhpLineArray first call"))
        pArray = (char **)std::realloc(g_lineStore.lhpLineArray,
                                       (size_t)state.lCapacity * sizeof(char *));
    if (!pArray) {
        alert(hwnd, "Insufficient memory, first call", "Tallyquill, lhpLineArray");
        g_lineStore.lLineCount = 0;
        return 0;
    }
    g_lineStore.lhpLineArray = pArray;

    char aWork[WORK_BUFFER_SIZE];
    if (!PlatformAllocOk("work buffer")) {
        alert(hwnd, "Work Buffer blown", "Tallyquill");
        g_lineStore.lLineCount = 0;
        return 0;
    }
    state.pWork = aWork;
    if (!splitFile(&state, szPath)) {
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
        alert(hwnd, "Insufficient memory, second call", "Tallyquill, lhpLineInfoArr");
        g_lineStore.lLineCount = 0;
        return 0;
    }
    g_lineStore.lhpLineInfoArr = pInfo;
    // The reserved bits of a new file's words would otherwise be whatever the memory held.
    std::memset(pInfo, 0, nInfoBytes);
    fnClearLineInfo(g_lineStore.lLineCount);
    return 1;
}

#include "masks/gra.h"

#include "model/loadedfile.h"
#include "model/loader.h"
#include "platform/memory.h"
#include "platform/win.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#define GRA_COUNT_OFFSET 15
#define GRA_COUNT_WIDTH 10

// How a save ended: the command must tell a written file from one whose failure the save
// already reported.
enum GraSave { GRA_WRITTEN, GRA_FILE_FAILED, GRA_NO_MEMORY };

// An affine map of the byte values: 167 is odd, so it is a bijection, and 23 is its inverse
// modulo 256 (167 * 23 = 3841 = 15 * 256 + 1).
BYTE fnGraEncodeByte(BYTE b) {
    return (BYTE)(b * 167 + 89);
}
BYTE fnGraDecodeByte(BYTE b) {
    return (BYTE)((b - 89) * 23);
}

std::string fnGraFileName(const char *szName) {
    std::string szFile = szName ? szName : "";
    size_t nSlash = szFile.find_last_of("/\\");
    if (nSlash != std::string::npos)
        szFile.erase(0, nSlash + 1);
    size_t nDot = szFile.find('.');
    if (nDot != std::string::npos)
        szFile.erase(nDot);
    return szFile + ".GRA";
}

// One spare byte past the last line's whenever there are lines: the layout every existing
// .GRA file has, even when the line count is a multiple of eight.
static size_t maskBytes(LONG lLines) {
    return lLines >= 1 ? (size_t)lLines / 8 + 1 : 0;
}

// Where the .GRA file of szName lies.
static std::string graPath(const char *szName, const char *szDir) {
    std::string szFile = fnGraFileName(szName);
    if (!szDir)
        return szFile;
    std::string szIn = szDir;
    return szIn.empty() || szIn.back() == '/' ? szIn + szFile : szIn + "/" + szFile;
}

int fnGraExists(const char *szName, const char *szDir) {
    // Not blocking: a FIFO of that name would otherwise stop the program here.
    int fd = open(graPath(szName, szDir).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return 0;
    close(fd);
    return 1;
}

// The 30-character format keeps 29 characters and a zero: the screen-line mode loses its
// last digit, as in every file written so far.
static void formatHeader(BYTE *pBuffer, LONG lLines, short nScrLineStyle) {
    char szHeader[64];
    std::snprintf(szHeader, sizeof szHeader, "%10s%5s%10d%5d", "Tallyquill", "00085", (int)lLines,
                  (int)nScrLineStyle);
    std::memcpy(pBuffer, szHeader, GRA_HEADER_SIZE - 1);
    pBuffer[GRA_HEADER_SIZE - 1] = 0;
}

static void packMasks(const LoadedFile *pFile, BYTE *pMasks, LONG lLines) {
    for (LONG k = 0; k < lLines; k++)
        pMasks[k / 8] |= (BYTE)((fnLineInfo(pFile, k) & LI_MASKED) << (k % 8));
    for (LONG k = 0; k < lLines; k += 8)
        pMasks[k / 8] = fnGraEncodeByte(pMasks[k / 8]);
}

static void tell(LoadedFile *pFile, const char *szText) {
    fnDiagnose(&pFile->diagnostics, DG_MASK_FILE, szText);
}

static GraSave saveGra(LoadedFile *pFile, const Settings &settings, const char *szName,
                       const char *szDir) {
    std::string szFile = graPath(szName, szDir);
    LONG lLines = fnLineCount(pFile);
    size_t nSize = GRA_HEADER_SIZE + maskBytes(lLines);
    BYTE *pBuffer = (BYTE *)PlatformCalloc(nSize, 1);
    if (!pBuffer) {
        fnDiagnose(&pFile->diagnostics, DG_NO_MEMORY,
                   "Insufficient RAM memory to prepare .GRA file");
        return GRA_NO_MEMORY;
    }
    formatHeader(pBuffer, lLines, settings.nScrLineStyle);
    packMasks(pFile, pBuffer + GRA_HEADER_SIZE, lLines);
    // Written beside the old file and renamed over it, so that a save failing half-way leaves
    // the previous masks rather than a truncated file.
    bool bWritten = PlatformReplaceFile(szFile.c_str(), pBuffer, nSize);
    std::free(pBuffer);
    if (!bWritten) {
        tell(pFile, "Could not open .GRA file");
        return GRA_FILE_FAILED;
    }
    return GRA_WRITTEN;
}

int fnSaveGra(LoadedFile *pFile, const Settings &settings, const char *szName, const char *szDir) {
    return saveGra(pFile, settings, szName, szDir) == GRA_NO_MEMORY ? 1 : 0;
}

// Bytes read, up to nSize; -1 on a read error.
static long readAll(int fd, BYTE *pBuffer, size_t nSize) {
    size_t nDone = 0;
    while (nDone < nSize) {
        ssize_t n = read(fd, pBuffer + nDone, nSize - nDone);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        nDone += (size_t)n;
    }
    return (long)nDone;
}

// The count field read as a decimal number: spaces and tabs skipped, an optional sign, then
// digits; anything else ends it, and the field ends at the header string's zero.
static long long storedCount(const BYTE *pHeader) {
    const BYTE *p = pHeader + GRA_COUNT_OFFSET;
    const BYTE *pEnd = p + GRA_COUNT_WIDTH;
    while (p < pEnd && (*p == ' ' || *p == '\t'))
        p++;
    bool bNegative = false;
    if (p < pEnd && (*p == '+' || *p == '-'))
        bNegative = *p++ == '-';
    long long lCount = 0;
    while (p < pEnd && *p >= '0' && *p <= '9')
        lCount = lCount * 10 + (*p++ - '0');
    return bNegative ? -lCount : lCount;
}

// Lines 0 to lApply - 1 take their bits, as far as the file holds their mask bytes.
static void applyMasks(LoadedFile *pFile, const BYTE *pMasks, size_t nMaskBytes, long long lApply) {
    WORD *pInfo = pFile->lineStore.lhpLineInfoArr;
    BYTE bMask = 0;
    for (LONG k = 0; k < lApply && (size_t)k / 8 < nMaskBytes; k++) {
        if (k % 8 == 0)
            bMask = fnGraDecodeByte(pMasks[k / 8]);
        WORD wInfo = pInfo[k] & (WORD) ~(LI_MASKED | LI_SHOWN_MASKED);
        if ((bMask >> (k % 8)) & 1)
            wInfo |= LI_SHOWN_MASKED | LI_MASKED;
        pInfo[k] = wInfo;
    }
}

static bool ask(const GraAsk &asker, const char *szText) {
    return asker.pfnAsk(asker.pContext, Diagnostic{DG_QUESTION, szText, SZ_CAPTION});
}

// Only a plain file will do: a directory or a device of that name has no size to read, and a
// pipe would stop the program until someone writes to it.
static int openMaskFile(const std::string &szFile) {
    const char *szWhyNot = nullptr;
    return fnOpenRegularFile(szFile.c_str(), &szWhyNot);
}

int fnApplyGra(LoadedFile *pFile, const char *szName, const GraAsk &asker, const char *szDir) {
    std::string szFile = graPath(szName, szDir);
    LONG lLines = fnLineCount(pFile);
    long long lExpected = GRA_HEADER_SIZE + (long long)maskBytes(lLines);
    int fd = openMaskFile(szFile);
    long long lSize = fd < 0 ? -1 : fnFileSize(fd);
    if (lSize < 0) {
        if (fd >= 0)
            close(fd);
        tell(pFile, "Cannot open .GRA file");
        return 1;
    }
    // Only what the loaded file's lines can use is read: a larger file is incompatible, and
    // its excess is never needed.
    size_t nWanted = (size_t)(lSize < lExpected ? lSize : lExpected);
    // Never less than a header: the header bytes a short file lacks read as zero.
    size_t nBuffer = nWanted > GRA_HEADER_SIZE ? nWanted : GRA_HEADER_SIZE;
    BYTE *pBuffer = (BYTE *)PlatformCalloc(nBuffer, 1);
    if (!pBuffer) {
        close(fd);
        fnDiagnose(&pFile->diagnostics, DG_NO_MEMORY, "Insufficient RAM memory to read .GRA file");
        return 1;
    }
    long lRead = readAll(fd, pBuffer, nWanted);
    close(fd);
    if (lRead < 0) {
        std::free(pBuffer);
        tell(pFile, "Cannot open .GRA file");
        return 1;
    }
    long long lStored = storedCount(pBuffer);
    if ((lStored != lLines || lSize != lExpected || (size_t)lRead != nWanted) &&
        !ask(asker, "Incompatible .GRA file information")) {
        std::free(pBuffer);
        return 1;
    }
    size_t nMaskBytes = lRead > GRA_HEADER_SIZE ? (size_t)(lRead - GRA_HEADER_SIZE) : 0;
    applyMasks(pFile, pBuffer + GRA_HEADER_SIZE, nMaskBytes, lStored < lLines ? lStored : lLines);
    std::free(pBuffer);
    return 0;
}

int fnSaveGraCommand(LoadedFile *pFile, const Settings &settings, const char *szName,
                     const GraAsk &asker, const char *szDir) {
    if (fnGraExists(szName, szDir) && !ask(asker, "Do you wish to overwrite previous .GRA file?"))
        return 1;
    GraSave save = saveGra(pFile, settings, szName, szDir);
    if (save == GRA_NO_MEMORY)
        tell(pFile, "Could not save .GRA file");
    return save == GRA_WRITTEN ? 0 : 1;
}

int fnApplyGraCommand(LoadedFile *pFile, const char *szName, const GraAsk &asker,
                      const char *szDir) {
    return fnApplyGra(pFile, szName, asker, szDir);
}

#include "platform/win.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

static bool writeAll(int fd, const char *pData, size_t nSize) {
    size_t nDone = 0;
    while (nDone < nSize) {
        ssize_t n = write(fd, pData + nDone, nSize - nDone);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        nDone += (size_t)n;
    }
    return true;
}

// A replaced file keeps its permissions; a new one gets those a plain creation would give.
static void takeMode(int fd, const char *szPath) {
    struct stat st;
    if (stat(szPath, &st) == 0) {
        fchmod(fd, st.st_mode & 07777);
        return;
    }
    mode_t nMask = umask(0);
    umask(nMask);
    fchmod(fd, 0666 & ~nMask);
}

BOOL PlatformReplaceFile(const char *szPath, const void *pData, size_t nSize) {
    std::string szTemp = std::string(szPath) + ".XXXXXX";
    int fd = mkstemp(szTemp.data());
    if (fd < 0)
        return FALSE;
    takeMode(fd, szPath);
    bool bOk = writeAll(fd, (const char *)pData, nSize) && fsync(fd) == 0;
    bOk = close(fd) == 0 && bOk;
    if (bOk && rename(szTemp.c_str(), szPath) == 0)
        return TRUE;
    unlink(szTemp.c_str());
    return FALSE;
}

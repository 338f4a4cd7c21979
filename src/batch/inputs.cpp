#include "batch/inputs.h"

#include "batch/names.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

// Standard input may be a pipe, which can be read only once and has no size; the loader reads
// a regular file in chunks and may split it on threads. A memory file gives it one, on no disk,
// gone with the process.
bool fnKeepStandardInput(std::string *pszPath, std::string *pszError) {
    int fd = memfd_create("tallyquill-stdin", MFD_CLOEXEC);
    if (fd < 0) {
        *pszError = std::string("cannot keep standard input: ") + std::strerror(errno);
        return false;
    }
    char aBuffer[1 << 16];
    for (;;) {
        ssize_t n = read(STDIN_FILENO, aBuffer, sizeof aBuffer);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *pszError = std::string("cannot read standard input: ") + std::strerror(errno);
            close(fd);
            return false;
        }
        for (ssize_t nDone = 0; nDone < n;) {
            ssize_t nWritten = write(fd, aBuffer + nDone, (size_t)(n - nDone));
            if (nWritten < 0 && errno == EINTR)
                continue;
            if (nWritten < 0) {
                *pszError = std::string("cannot keep standard input: ") + std::strerror(errno);
                close(fd);
                return false;
            }
            nDone += nWritten;
        }
    }
    // The descriptor stays open for the run: the path reopens it.
    *pszPath = "/proc/self/fd/" + std::to_string(fd);
    return true;
}

bool fnReadPathList(const std::string &szList, bool bNul, std::vector<std::string> *pPaths,
                    std::string *pszError) {
    int fd = szList == "-" ? STDIN_FILENO : open(szList.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *pszError = "cannot read the list " + fnShellQuoted(szList) + ": " + std::strerror(errno);
        return false;
    }
    std::string szAll;
    char aBuffer[1 << 16];
    ssize_t n;
    while ((n = read(fd, aBuffer, sizeof aBuffer)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *pszError =
                "cannot read the list " + fnShellQuoted(szList) + ": " + std::strerror(errno);
            if (fd != STDIN_FILENO)
                close(fd);
            return false;
        }
        szAll.append(aBuffer, (size_t)n);
    }
    if (fd != STDIN_FILENO)
        close(fd);
    char cEnd = bNul ? '\0' : '\n';
    for (size_t nStart = 0; nStart < szAll.size();) {
        size_t nEnd = szAll.find(cEnd, nStart);
        if (nEnd == std::string::npos)
            nEnd = szAll.size();
        std::string szPath = szAll.substr(nStart, nEnd - nStart);
        // A list written on another system ends its lines with CR LF.
        if (!bNul && !szPath.empty() && szPath.back() == '\r')
            szPath.pop_back();
        if (!szPath.empty())
            pPaths->push_back(std::move(szPath));
        nStart = nEnd + 1;
    }
    return true;
}

/*
 * Replaces a file's contents by writing a temporary in the target's directory, syncing it and
 * renaming it over the target, so the old contents stay in place until the new are complete.
 * PlatformReplaceFile runs the steps in order: resolve links, create the temporary, set its mode,
 * write, sync, close, rename. Sharing a directory matters because rename cannot cross file
 * systems.
 */
#include "platform/files.h"
#include "platform/win.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

// As many links as the kernel itself follows before it calls the path a loop.
#define MOST_LINKS 40

std::string followLinks(const std::string &szPath) {
    std::string szHere = szPath;
    for (int nHops = 0; nHops < MOST_LINKS; nHops++) {
        struct stat st;
        if (lstat(szHere.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return szHere;
        // Some links, such as those in /proc, report size 0, hence PATH_MAX. The extra byte
        // exposes truncation: a 10-byte link gets 11 bytes, so reading 11 means it grew since
        // lstat.
        std::vector<char> buf((size_t)(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        ssize_t n = readlink(szHere.c_str(), buf.data(), buf.size());
        if (n < 0 || (size_t)n >= buf.size())
            return szHere;
        std::string szLink(buf.data(), (size_t)n);
        size_t nSlash = szHere.rfind('/');
        // A relative link counts from its own directory: /home/a/rc pointing to dots/rc becomes
        // /home/a/dots/rc.
        if (szLink[0] == '/' || nSlash == std::string::npos)
            szHere = szLink;
        else
            szHere = szHere.substr(0, nSlash + 1) + szLink;
    }
    errno = ELOOP;
    return std::string();
}

std::string replaceableTarget(const std::string &szPath) {
    std::string szTarget = followLinks(szPath);
    struct stat st;
    if (!szTarget.empty() && stat(szTarget.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return std::string();
    }
    return szTarget;
}

int makeTempBeside(const std::string &szTarget, std::string *pszTemp) {
    size_t nSlash = szTarget.rfind('/');
    std::string szPattern =
        (nSlash == std::string::npos ? std::string(".") : szTarget.substr(0, nSlash + 1)) +
        (nSlash == std::string::npos ? "/" : "") + ".tq-XXXXXX";
    int fd = mkostemp(szPattern.data(), O_CLOEXEC);
    if (fd >= 0)
        *pszTemp = szPattern;
    return fd;
}

bool writeAllTo(int fd, const char *pData, size_t nSize) {
    size_t nDone = 0;
    while (nDone < nSize) {
        // write may take fewer bytes than asked, so the loop resumes at nDone.
        ssize_t n = write(fd, pData + nDone, nSize - nDone);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        nDone += (size_t)n;
    }
    return true;
}

} // namespace platform

using namespace platform;

// A replaced file keeps its permissions; a new one gets those a plain creation would give.
static void takeMode(int fd, const char *szPath) {
    struct stat st;
    if (stat(szPath, &st) == 0) {
        fchmod(fd, st.st_mode & 07777);
        return;
    }
    // umask can be read only by setting it, so it is put back at once. A mask of 022 gives 0644.
    mode_t nMask = umask(0);
    umask(nMask);
    fchmod(fd, 0666 & ~nMask);
}

BOOL PlatformReplaceFile(const char *szPath, const void *pData, size_t nSize) {
    std::string szTarget = replaceableTarget(szPath);
    if (szTarget.empty())
        return FALSE;
    std::string szTemp;
    int fd = makeTempBeside(szTarget, &szTemp);
    if (fd < 0)
        return FALSE;
    takeMode(fd, szTarget.c_str());
    bool bOk = writeAllTo(fd, (const char *)pData, nSize) && fsync(fd) == 0;
    // close stands first so that the descriptor is released even after a failed write.
    bOk = close(fd) == 0 && bOk;
    if (bOk && rename(szTemp.c_str(), szTarget.c_str()) == 0)
        return TRUE;
    unlink(szTemp.c_str());
    return FALSE;
}

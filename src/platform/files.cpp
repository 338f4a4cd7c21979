#include "platform/files.h"
#include "platform/win.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

// As many links as the kernel itself follows before it calls the path a loop.
#define MOST_LINKS 40

static std::string folderOf(const std::string &szPath) {
    size_t nSlash = szPath.rfind('/');
    if (nSlash == std::string::npos)
        return ".";
    return nSlash == 0 ? "/" : szPath.substr(0, nSlash);
}

// The kernel's rule for following a link it finds in a sticky, world-writable folder: only when
// the link is the follower's own or the folder's owner's.
static bool mayFollow(const std::string &szLink, const struct stat &stLink) {
    struct stat stFolder;
    if (stat(folderOf(szLink).c_str(), &stFolder) != 0)
        return true;
    bool bShared = (stFolder.st_mode & S_ISVTX) && (stFolder.st_mode & S_IWOTH);
    return !bShared || stLink.st_uid == geteuid() || stLink.st_uid == stFolder.st_uid;
}

std::string followLinks(const std::string &szPath) {
    std::string szHere = szPath;
    for (int nHops = 0; nHops < MOST_LINKS; nHops++) {
        struct stat st;
        if (lstat(szHere.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return szHere;
        if (!mayFollow(szHere, st)) {
            errno = EACCES;
            return std::string();
        }
        std::vector<char> buf((size_t)(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        ssize_t n = readlink(szHere.c_str(), buf.data(), buf.size());
        if (n < 0 || (size_t)n >= buf.size())
            return szHere;
        std::string szLink(buf.data(), (size_t)n);
        size_t nSlash = szHere.rfind('/');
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

static std::string tempPattern(const std::string &szTarget) {
    size_t nSlash = szTarget.rfind('/');
    return (nSlash == std::string::npos ? std::string("./") : szTarget.substr(0, nSlash + 1)) +
           ".tq-XXXXXX";
}

int makeTempBeside(const std::string &szTarget, std::string *pszTemp) {
    std::string szPattern = tempPattern(szTarget);
    int fd = mkostemp(szPattern.data(), O_CLOEXEC);
    if (fd >= 0)
        *pszTemp = szPattern;
    return fd;
}

// ---- Temporaries a signal removes --------------------------------------------------------------
// Where a file cannot be made without a name, its temporary's name is kept here while it is
// written, so that an interrupting signal removes it before the process ends the way the signal
// says. The handler only unlinks fixed names, which is safe in a signal.

#define MOST_TEMPS 8

static char s_aszTemps[MOST_TEMPS][PATH_MAX];
static std::atomic<bool> s_abUsed[MOST_TEMPS];
static std::mutex s_tempsMutex;
static const int s_aSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
static struct sigaction s_aOld[sizeof s_aSignals / sizeof s_aSignals[0]];
static bool s_bHandlersSet;

static void removeTemps(int nSignal) {
    for (int k = 0; k < MOST_TEMPS; k++)
        if (s_abUsed[k].load())
            unlink(s_aszTemps[k]);
    for (size_t k = 0; k < sizeof s_aSignals / sizeof s_aSignals[0]; k++)
        if (s_aSignals[k] == nSignal)
            sigaction(nSignal, &s_aOld[k], nullptr);
    raise(nSignal);
}

static int keepTemp(const std::string &szTemp) {
    std::lock_guard<std::mutex> lock(s_tempsMutex);
    if (!s_bHandlersSet) {
        struct sigaction sa = {};
        sa.sa_handler = removeTemps;
        sigemptyset(&sa.sa_mask);
        for (size_t k = 0; k < sizeof s_aSignals / sizeof s_aSignals[0]; k++) {
            sigaction(s_aSignals[k], nullptr, &s_aOld[k]);
            // A signal the program ignores stays ignored.
            if (s_aOld[k].sa_handler != SIG_IGN)
                sigaction(s_aSignals[k], &sa, nullptr);
        }
        s_bHandlersSet = true;
    }
    if (szTemp.size() >= PATH_MAX)
        return -1;
    for (int k = 0; k < MOST_TEMPS; k++) {
        if (s_abUsed[k].load())
            continue;
        std::memcpy(s_aszTemps[k], szTemp.c_str(), szTemp.size() + 1);
        s_abUsed[k].store(true);
        return k;
    }
    return -1;
}

static void forgetTemp(const std::string &szTemp) {
    std::lock_guard<std::mutex> lock(s_tempsMutex);
    for (int k = 0; k < MOST_TEMPS; k++)
        if (s_abUsed[k].load() && szTemp == s_aszTemps[k])
            s_abUsed[k].store(false);
}

// ---- Replacements ------------------------------------------------------------------------------

// A replaced file keeps its permissions; a new one gets those a plain creation would give.
static void takeMode(int fd, const std::string &szTarget) {
    struct stat st;
    if (stat(szTarget.c_str(), &st) == 0) {
        fchmod(fd, st.st_mode & 07777);
        return;
    }
    mode_t nMask = umask(0);
    umask(nMask);
    fchmod(fd, 0666 & ~nMask);
}

bool beginReplacement(const std::string &szTarget, Replacement *pRepl) {
    *pRepl = Replacement{};
    pRepl->szTarget = szTarget;
    // No name at all: nothing is left of it should the process die, SIGKILL included.
    int fd = open(folderOf(szTarget).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string szTemp;
        fd = makeTempBeside(szTarget, &szTemp);
        if (fd < 0)
            return false;
        if (keepTemp(szTemp) < 0) {
            close(fd);
            unlink(szTemp.c_str());
            errno = EMFILE;
            return false;
        }
        pRepl->szTemp = szTemp;
    }
    takeMode(fd, szTarget);
    pRepl->fd = fd;
    return true;
}

// A file without a name gets a hidden one beside its target, for as long as the rename takes.
static bool nameReplacement(Replacement *pRepl) {
    std::string szProc = "/proc/self/fd/" + std::to_string(pRepl->fd);
    for (int nTry = 0; nTry < 100; nTry++) {
        std::string szTemp = tempPattern(pRepl->szTarget);
        int fd = mkostemp(szTemp.data(), O_CLOEXEC);
        if (fd < 0)
            return false;
        // mkostemp only found a free name; the link takes it.
        close(fd);
        unlink(szTemp.c_str());
        if (linkat(AT_FDCWD, szProc.c_str(), AT_FDCWD, szTemp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            pRepl->szTemp = szTemp;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool commitReplacement(Replacement *pRepl) {
    bool bNamed = !pRepl->szTemp.empty();
    bool bOk = fsync(pRepl->fd) == 0 && (bNamed || nameReplacement(pRepl));
    int nErrno = errno;
    bOk = close(pRepl->fd) == 0 && bOk;
    pRepl->fd = -1;
    if (bOk && rename(pRepl->szTemp.c_str(), pRepl->szTarget.c_str()) == 0) {
        if (bNamed)
            forgetTemp(pRepl->szTemp);
        pRepl->szTemp.clear();
        return true;
    }
    nErrno = errno ? errno : nErrno;
    abandonReplacement(pRepl);
    errno = nErrno;
    return false;
}

void abandonReplacement(Replacement *pRepl) {
    if (pRepl->fd >= 0)
        close(pRepl->fd);
    pRepl->fd = -1;
    if (!pRepl->szTemp.empty()) {
        unlink(pRepl->szTemp.c_str());
        forgetTemp(pRepl->szTemp);
    }
    pRepl->szTemp.clear();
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

BOOL PlatformReplaceFile(const char *szPath, const void *pData, size_t nSize) {
    std::string szTarget = replaceableTarget(szPath);
    Replacement repl;
    if (szTarget.empty() || !beginReplacement(szTarget, &repl))
        return FALSE;
    if (!writeAllTo(repl.fd, (const char *)pData, nSize)) {
        int nErrno = errno;
        abandonReplacement(&repl);
        errno = nErrno;
        return FALSE;
    }
    return commitReplacement(&repl) ? TRUE : FALSE;
}

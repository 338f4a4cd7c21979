// The odd files a careful user's worst day brings: FIFOs, symbolic links to files and to
// devices, files far larger than they should be, and a file system that is full.
#pragma once

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace odd {

inline bool makeFifo(const std::string &szPath) {
    return mkfifo(szPath.c_str(), 0600) == 0;
}

inline bool makeLink(const std::string &szTarget, const std::string &szPath) {
    return symlink(szTarget.c_str(), szPath.c_str()) == 0;
}

// A sparse file of nSize bytes whose first bytes are szStart: large to every reader, small on
// the disk.
inline bool makeSparse(const std::string &szPath, long long nSize, const std::string &szStart) {
    int fd = open(szPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    bool bOk = write(fd, szStart.data(), szStart.size()) == (ssize_t)szStart.size() &&
               ftruncate(fd, (off_t)nSize) == 0;
    return close(fd) == 0 && bOk;
}

// A FIFO that holds data: opened for reading and writing, so that neither end waits, with a
// few bytes in it. Closed by the destructor.
class FilledFifo {
  public:
    explicit FilledFifo(const std::string &szPath) {
        if (makeFifo(szPath))
            m_fd = open(szPath.c_str(), O_RDWR | O_NONBLOCK);
        if (m_fd >= 0 && write(m_fd, "int x;\n", 7) != 7) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~FilledFifo() {
        if (m_fd >= 0)
            close(m_fd);
    }
    FilledFifo(const FilledFifo &) = delete;
    FilledFifo &operator=(const FilledFifo &) = delete;
    bool ok() const { return m_fd >= 0; }

  private:
    int m_fd = -1;
};

// Writes into szDir fail as on a full disk: the folder becomes a tiny tmpfs, filled to the
// last byte by fill(), where the system lets us mount one (root); otherwise fill() sets a
// file-size limit that makes every write beyond a few bytes fail, for this process and the
// programs it starts. Files in szDir before the mount are hidden by it: put the old files in
// place between the constructor and fill().
class FullDisk {
  public:
    explicit FullDisk(const std::string &szDir) : m_szDir(szDir) {
        m_bMounted = mount("tallyquill-full", szDir.c_str(), "tmpfs", 0, "size=16k") == 0;
    }
    ~FullDisk() {
        if (m_bMounted)
            umount(m_szDir.c_str());
        if (m_bLimited) {
            setrlimit(RLIMIT_FSIZE, &m_old);
            std::signal(SIGXFSZ, m_oldHandler);
        }
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    // Fills what space is left, after the test has put its old files in place.
    void fill() {
        if (!m_bMounted) {
            getrlimit(RLIMIT_FSIZE, &m_old);
            rlimit small = m_old;
            small.rlim_cur = 16;
            m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            setrlimit(RLIMIT_FSIZE, &small);
            m_bLimited = true;
            return;
        }
        std::string szFiller = m_szDir + "/.filler";
        int fd = open(szFiller.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char aBlock[512] = {};
        while (fd >= 0 && write(fd, aBlock, sizeof aBlock) > 0) {
        }
        while (fd >= 0 && write(fd, aBlock, 1) > 0) {
        }
        if (fd >= 0)
            close(fd);
    }
    bool mounted() const { return m_bMounted; }

  private:
    std::string m_szDir;
    bool m_bMounted = false;
    bool m_bLimited = false;
    rlimit m_old = {};
    void (*m_oldHandler)(int) = SIG_DFL;
};

} // namespace odd

// The profile (INI) functions. A file is read and indexed once per change: every read asks the
// file system whether it is still the file indexed, so that a file edited by hand or by the
// companion program while we run is never shadowed by a stale copy, and a file of hundreds of
// megabytes is not read again for every key. A write rewrites the file through a temporary in
// the same directory and a rename, so a failure at any point leaves the previous file as it was.
// Only plain files are read: a FIFO would stop every command, and a link to a device such as
// /dev/zero would never end.
#include "platform/files.h"
#include "platform/win.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

static std::string s_szWindowsDirectory; // rebuilt by every PlatformWindowsDirectory call

// A relative $TALLYQUILL_HOME names a folder below the one the user started the program in,
// not below whichever folder the program has changed to since (file selection makes the loaded
// file's folder current): each value is made absolute the first time it is seen.
static std::string absoluteHome(const char *szHome) {
    static std::string s_szSeen, s_szAbsolute;
    if (szHome[0] == '/')
        return szHome;
    if (s_szSeen != szHome) {
        char *szCwd = getcwd(nullptr, 0);
        s_szSeen = szHome;
        s_szAbsolute = std::string(szCwd ? szCwd : ".") + "/" + szHome;
        std::free(szCwd);
    }
    return s_szAbsolute;
}

static const char *const SZ_BLANKS = " \t\r\v\f";

static std::string_view trim(std::string_view sz) {
    size_t nFirst = sz.find_first_not_of(SZ_BLANKS);
    if (nFirst == std::string_view::npos)
        return {};
    size_t nLast = sz.find_last_not_of(SZ_BLANKS);
    return sz.substr(nFirst, nLast - nFirst + 1);
}

static char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

static bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}

// "[name]" with any white space around; a "[" without its "]" is a junk line, not a header.
static bool sectionOfLine(std::string_view szLine, std::string_view *pName) {
    std::string_view sz = trim(szLine);
    if (sz.empty() || sz.front() != '[')
        return false;
    size_t nClose = sz.find(']');
    if (nClose == std::string_view::npos)
        return false;
    *pName = trim(sz.substr(1, nClose - 1));
    return true;
}

// "key=value"; comments (";"), headers and lines without "=" or without a name hold no key.
static bool keyOfLine(std::string_view szLine, std::string_view *pKey, std::string_view *pValue) {
    std::string_view sz = trim(szLine);
    if (sz.empty() || sz.front() == ';' || sz.front() == '[')
        return false;
    size_t nEqual = sz.find('=');
    if (nEqual == std::string_view::npos)
        return false;
    *pKey = trim(sz.substr(0, nEqual));
    *pValue = sz.substr(nEqual + 1);
    return !pKey->empty();
}

const char *PlatformWindowsDirectory() {
    const char *szHome = std::getenv("TALLYQUILL_HOME");
    const char *szXdg = std::getenv("XDG_CONFIG_HOME");
    if (szHome && *szHome) {
        s_szWindowsDirectory = absoluteHome(szHome);
    } else if (szXdg && szXdg[0] == '/') {
        // A relative XDG_CONFIG_HOME is to be ignored, as the base-directory rules say.
        s_szWindowsDirectory = std::string(szXdg) + "/tallyquill";
    } else {
        const char *szUserHome = std::getenv("HOME");
        if (!szUserHome || !*szUserHome) {
            const passwd *pPw = getpwuid(getuid());
            szUserHome = pPw && pPw->pw_dir ? pPw->pw_dir : ".";
        }
        s_szWindowsDirectory = std::string(szUserHome) + "/.config/tallyquill";
    }
    while (s_szWindowsDirectory.size() > 1 && s_szWindowsDirectory.back() == '/')
        s_szWindowsDirectory.pop_back();
    return s_szWindowsDirectory.c_str();
}

static bool inWindowsDirectory(const char *szFile) {
    return std::strchr(szFile, '/') == nullptr;
}

static std::string profilePath(const char *szFile) {
    if (!inWindowsDirectory(szFile))
        return szFile;
    return std::string(PlatformWindowsDirectory()) + "/" + szFile;
}

// 1 with the file's bytes (none when it does not exist), 0 when it exists but cannot be read:
// a write must then leave it alone rather than replace it by what little it knows. *pStat is
// what the file system said of the file read (st_ino 0 when there is none).
static int readProfileBytes(const std::string &szPath, std::string *pData, struct stat *pStat) {
    *pStat = {};
    int fd = open(szPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? 1 : 0;
    if (fstat(fd, pStat) != 0 || !S_ISREG(pStat->st_mode)) {
        close(fd);
        return 0;
    }
    // Room for the whole file at once: grown by doubling, a file of a hundred megabytes took
    // twice its size while it was read.
    pData->reserve((size_t)pStat->st_size);
    char aChunk[65536];
    for (;;) {
        ssize_t nRead = read(fd, aChunk, sizeof aChunk);
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead < 0) {
            close(fd);
            return 0;
        }
        if (nRead == 0)
            break;
        pData->append(aChunk, (size_t)nRead);
    }
    close(fd);
    return 1;
}

// ---- The read index --------------------------------------------------------------------------

namespace {

// One file's bytes with where each section's lines lie: a lookup reads only the sections of
// its name, so a file of hundreds of megabytes costs one pass and its own size in memory.
struct ProfileSection {
    std::string szName; // lower case
    size_t nBegin;      // the first byte after the header's line
    size_t nEnd;        // the first byte of the next header's line, or the file's end
};

struct ProfileIndex {
    struct stat st = {};   // the file as it was read; st_ino 0 for a file that did not exist
    bool bTrusted = false; // the file was old enough when read for its times to tell a change
    std::string szData;
    std::vector<ProfileSection> sections; // in file order
};

} // namespace

static std::unordered_map<std::string, ProfileIndex> s_indexes; // by path

static std::string lowerName(std::string_view sz) {
    std::string szLower(sz);
    for (char &c : szLower)
        c = lowerAscii(c);
    return szLower;
}

static void buildIndex(ProfileIndex *pIndex) {
    std::string_view szData = pIndex->szData;
    size_t nStart = 0;
    while (nStart < szData.size()) {
        size_t nLf = szData.find('\n', nStart);
        size_t nEnd = nLf == std::string_view::npos ? szData.size() : nLf;
        std::string_view szName;
        if (sectionOfLine(szData.substr(nStart, nEnd - nStart), &szName)) {
            if (!pIndex->sections.empty())
                pIndex->sections.back().nEnd = nStart;
            pIndex->sections.push_back(ProfileSection{lowerName(szName), nEnd + 1, szData.size()});
        }
        nStart = nEnd + 1;
    }
}

// The value of the key's first line in a section of that name, in file order.
static bool findValue(const ProfileIndex &index, std::string_view szSection, std::string_view szKey,
                      std::string_view *pValue) {
    std::string szLowerSection = lowerName(szSection);
    std::string_view szData = index.szData;
    for (const ProfileSection &section : index.sections) {
        if (section.szName != szLowerSection)
            continue;
        size_t nStart = section.nBegin;
        while (nStart < section.nEnd && nStart < szData.size()) {
            size_t nLf = szData.find('\n', nStart);
            size_t nEnd = nLf == std::string_view::npos || nLf > section.nEnd ? section.nEnd : nLf;
            std::string_view szName;
            if (keyOfLine(szData.substr(nStart, nEnd - nStart), &szName, pValue) &&
                sameName(szName, szKey))
                return true;
            nStart = nEnd + 1;
        }
    }
    return false;
}

static bool sameFile(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// A file's times may be coarse: a change within the same tick as the one read would keep
// them. So a file changed shortly before it was read is read again on every look, until it is
// older than any file system's tick.
#define PROFILE_RACY_SECONDS 3

static bool oldEnough(const struct stat &st) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - st.st_mtim.tv_sec > PROFILE_RACY_SECONDS &&
           now.tv_sec - st.st_ctim.tv_sec > PROFILE_RACY_SECONDS;
}

// The index of the file as it is now; NULL when it exists but cannot be read.
static const ProfileIndex *profileIndex(const std::string &szPath) {
    struct stat st = {};
    bool bExists = stat(szPath.c_str(), &st) == 0;
    auto it = s_indexes.find(szPath);
    if (it != s_indexes.end() && it->second.bTrusted && bExists && it->second.st.st_ino != 0 &&
        sameFile(it->second.st, st))
        return &it->second;
    if (it != s_indexes.end())
        s_indexes.erase(it);
    ProfileIndex index;
    if (!readProfileBytes(szPath, &index.szData, &index.st))
        return nullptr;
    index.bTrusted = index.st.st_ino != 0 && oldEnough(index.st);
    ProfileIndex &stored = s_indexes[szPath];
    stored = std::move(index);
    buildIndex(&stored);
    return &stored;
}

// The value as a reader sees it: trimmed, and without one pair of enclosing double quotes.
static bool lookupValue(const char *szSection, const char *szKey, const char *szFile,
                        std::string *pValue) {
    if (!szSection || !szKey || !szFile)
        return false;
    const ProfileIndex *pIndex = profileIndex(profilePath(szFile));
    if (!pIndex)
        return false;
    std::string_view szValue;
    if (!findValue(*pIndex, trim(szSection), trim(szKey), &szValue))
        return false;
    szValue = trim(szValue);
    if (szValue.size() >= 2 && szValue.front() == '"' && szValue.back() == '"')
        szValue = szValue.substr(1, szValue.size() - 2);
    *pValue = std::string(szValue);
    return true;
}

UINT GetPrivateProfileInt(const char *szSection, const char *szKey, int nDefault,
                          const char *szFile) {
    std::string szValue;
    if (!lookupValue(szSection, szKey, szFile, &szValue))
        return (UINT)nDefault;
    UINT uValue = 0;
    for (char c : szValue) {
        if (c < '0' || c > '9')
            break;
        uValue = uValue * 10 + (UINT)(c - '0');
    }
    return uValue;
}

int GetPrivateProfileString(const char *szSection, const char *szKey, const char *szDefault,
                            char *szOut, int nSize, const char *szFile) {
    if (!szOut || nSize <= 0)
        return 0;
    std::string szValue;
    if (!lookupValue(szSection, szKey, szFile, &szValue))
        szValue = szDefault ? szDefault : "";
    size_t nCopy = szValue.size() < (size_t)nSize - 1 ? szValue.size() : (size_t)nSize - 1;
    std::memcpy(szOut, szValue.data(), nCopy);
    szOut[nCopy] = '\0';
    return (int)nCopy;
}

UINT GetProfileInt(const char *szSection, const char *szKey, int nDefault) {
    return GetPrivateProfileInt(szSection, szKey, nDefault, "WIN.INI");
}

int GetProfileString(const char *szSection, const char *szKey, const char *szDefault, char *szOut,
                     int nSize) {
    return GetPrivateProfileString(szSection, szKey, szDefault, szOut, nSize, "WIN.INI");
}

static bool makeDirectories(const std::string &szDir) {
    for (size_t nSlash = 1; nSlash <= szDir.size(); nSlash++) {
        if (nSlash < szDir.size() && szDir[nSlash] != '/')
            continue;
        std::string szPart = szDir.substr(0, nSlash);
        if (mkdir(szPart.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return stat(szDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Names and values that would break the file's line structure cannot be written.
static bool fitsOnALine(const char *sz) {
    return !std::strpbrk(sz, "\r\n");
}

static bool canWrite(const char *szSection, const char *szKey, const char *szValue) {
    if (!fitsOnALine(szSection) || std::strchr(szSection, ']'))
        return false;
    if (szKey) {
        std::string_view szName = trim(szKey);
        if (szName.empty() || !fitsOnALine(szKey) || std::strchr(szKey, '=') ||
            szName.front() == ';' || szName.front() == '[')
            return false;
    }
    return !szValue || fitsOnALine(szValue);
}

// A value as it must stand in the file to read back as it was: the reader trims it and takes
// one pair of enclosing quotes away, so a value with blanks at either end, or one in quotes of
// its own, is written in a pair of quotes.
static std::string storedValue(std::string_view szValue) {
    bool bQuoted = szValue.size() >= 2 && szValue.front() == '"' && szValue.back() == '"';
    if (bQuoted || trim(szValue).size() != szValue.size())
        return "\"" + std::string(szValue) + "\"";
    return std::string(szValue);
}

// ---- Writing ---------------------------------------------------------------------------------
// A write changes a line or two of a file that may be hundreds of megabytes: the new file is
// written as pieces of the old one's bytes and the few new lines, never as a copy of it.

namespace {

struct Piece {
    size_t nFrom; // bytes of the old file, when szText is empty
    size_t nTo;
    std::string szText; // or these
};

struct Rewrite {
    std::string_view szData; // the old file
    std::string szNewline;   // the line end new lines get: the file's first one
    std::vector<Piece> pieces;
    bool bChanged = false;

    void keep(size_t nFrom, size_t nTo) {
        if (nTo <= nFrom)
            return;
        if (!pieces.empty() && pieces.back().szText.empty() && pieces.back().nTo == nFrom)
            pieces.back().nTo = nTo;
        else
            pieces.push_back(Piece{nFrom, nTo, {}});
    }
    void add(std::string szText) {
        bChanged = true;
        pieces.push_back(Piece{0, 0, std::move(szText)});
    }
};

// One line of the old file: its text and, after it, its line end ("\r\n", "\n", or none).
struct LineAt {
    size_t nBegin;
    size_t nTextEnd;
    size_t nEnd;
};

template <class Fn> void eachLine(std::string_view szData, Fn fn) {
    size_t nStart = 0;
    while (nStart < szData.size()) {
        size_t nLf = szData.find('\n', nStart);
        size_t nEnd = nLf == std::string_view::npos ? szData.size() : nLf + 1;
        size_t nTextEnd = nLf == std::string_view::npos             ? nEnd
                          : nLf > nStart && szData[nLf - 1] == '\r' ? nLf - 1
                                                                    : nLf;
        fn(LineAt{nStart, nTextEnd, nEnd});
        nStart = nEnd;
    }
}

std::string_view textOf(std::string_view szData, const LineAt &line) {
    return szData.substr(line.nBegin, line.nTextEnd - line.nBegin);
}

std::string firstNewline(std::string_view szData) {
    size_t nLf = szData.find('\n');
    if (nLf == std::string_view::npos)
        return "\n";
    return nLf > 0 && szData[nLf - 1] == '\r' ? "\r\n" : "\n";
}

// Every section of that name goes, so that a later read cannot find a duplicate's keys.
void removeSection(Rewrite *pRw, std::string_view szSection) {
    bool bInSection = false;
    eachLine(pRw->szData, [&](const LineAt &line) {
        std::string_view szName;
        if (sectionOfLine(textOf(pRw->szData, line), &szName))
            bInSection = sameName(szName, szSection);
        if (bInSection)
            pRw->bChanged = true;
        else
            pRw->keep(line.nBegin, line.nEnd);
    });
}

// Every line of the key in every section of that name goes, for the same reason.
void removeKey(Rewrite *pRw, std::string_view szSection, std::string_view szKey) {
    bool bInSection = false;
    eachLine(pRw->szData, [&](const LineAt &line) {
        std::string_view szText = textOf(pRw->szData, line), szName, szValue;
        if (sectionOfLine(szText, &szName))
            bInSection = sameName(szName, szSection);
        else if (bInSection && keyOfLine(szText, &szName, &szValue) && sameName(szName, szKey)) {
            pRw->bChanged = true;
            return;
        }
        pRw->keep(line.nBegin, line.nEnd);
    });
}

// The key's first line in a section of that name takes the new text; without one, the first
// section of the name gets it after its last line that is not blank; without the section, the
// file's end gets both, after a blank line.
void setKey(Rewrite *pRw, std::string_view szSection, const char *szHeaderName,
            std::string_view szKey, const std::string &szLine) {
    std::string_view szData = pRw->szData;
    long nKeyLine = -1; // the key's first line in a section of the name
    size_t nKeyAt = 0, nKeyTextEnd = 0;
    bool bSection = false; // a section of the name was seen
    bool bInSection = false, bInFirst = false;
    size_t nInsertAt = 0; // after the first such section's last line that is not blank
    bool bInsertNeedsEnd = false;
    long nLine = 0;
    size_t nLastEnd = 0;
    bool bLastEnds = true, bLastBlank = true;
    eachLine(szData, [&](const LineAt &line) {
        std::string_view szText = textOf(szData, line), szName, szValue;
        if (sectionOfLine(szText, &szName)) {
            bInSection = sameName(szName, szSection);
            bInFirst = bInSection && !bSection;
            if (bInFirst) {
                bSection = true;
                nInsertAt = line.nEnd;
                bInsertNeedsEnd = line.nEnd == line.nTextEnd;
            }
        } else if (bInSection && nKeyLine < 0 && keyOfLine(szText, &szName, &szValue) &&
                   sameName(szName, szKey)) {
            nKeyLine = nLine;
            nKeyAt = line.nBegin;
            nKeyTextEnd = line.nTextEnd;
        }
        if (bInFirst && !trim(szText).empty()) {
            nInsertAt = line.nEnd;
            bInsertNeedsEnd = line.nEnd == line.nTextEnd;
        }
        nLine++;
        nLastEnd = line.nEnd;
        bLastEnds = line.nEnd != line.nTextEnd;
        bLastBlank = trim(szText).empty();
    });
    const std::string &szNl = pRw->szNewline;
    if (nKeyLine >= 0) {
        pRw->keep(0, nKeyAt);
        pRw->add(szLine);
        pRw->keep(nKeyTextEnd, szData.size());
        return;
    }
    if (bSection) {
        pRw->keep(0, nInsertAt);
        pRw->add((bInsertNeedsEnd ? szNl : "") + szLine + szNl);
        pRw->keep(nInsertAt, szData.size());
        return;
    }
    pRw->keep(0, nLastEnd);
    std::string szAdded = nLastEnd > 0 && !bLastEnds ? szNl : "";
    if (nLastEnd > 0 && !bLastBlank)
        szAdded += szNl;
    pRw->add(szAdded + "[" + szHeaderName + "]" + szNl + szLine + szNl);
}

// Concurrent writers of one file each read, change and replace it whole: they take turns on a
// hidden lock file beside it, or one would replace the file with a copy that lacks the other's
// keys. The lock file stays: removing it would let a writer lock a file already gone.
static std::string lockPath(const std::string &szPath) {
    size_t nSlash = szPath.rfind('/');
    size_t nName = nSlash == std::string::npos ? 0 : nSlash + 1;
    return szPath.substr(0, nName) + "." + szPath.substr(nName) + ".lock";
}

class WriteLock {
  public:
    explicit WriteLock(const std::string &szPath) {
        m_fd = open(lockPath(szPath).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd >= 0)
            while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~WriteLock() {
        if (m_fd >= 0)
            close(m_fd);
    }
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

  private:
    int m_fd = -1;
};

BOOL writePieces(const std::string &szPath, const Rewrite &rw) {
    std::string szTarget = platform::replaceableTarget(szPath);
    platform::Replacement repl;
    if (szTarget.empty() || !platform::beginReplacement(szTarget, &repl))
        return FALSE;
    for (const Piece &piece : rw.pieces) {
        bool bOk = piece.szText.empty()
                       ? platform::writeAllTo(repl.fd, rw.szData.data() + piece.nFrom,
                                              piece.nTo - piece.nFrom)
                       : platform::writeAllTo(repl.fd, piece.szText.data(), piece.szText.size());
        if (!bOk) {
            platform::abandonReplacement(&repl);
            return FALSE;
        }
    }
    return platform::commitReplacement(&repl) ? TRUE : FALSE;
}

} // namespace

BOOL WritePrivateProfileString(const char *szSection, const char *szKey, const char *szValue,
                               const char *szFile) {
    if (!szSection || !szFile || !*szFile || !canWrite(szSection, szKey, szValue))
        return FALSE;
    std::string szPath = profilePath(szFile);
    if (inWindowsDirectory(szFile)) {
        struct stat stFolder;
        bool bFolder = stat(PlatformWindowsDirectory(), &stFolder) == 0;
        // Nothing to remove from a file that cannot exist yet.
        if (!bFolder && (!szKey || !szValue))
            return TRUE;
        if (!bFolder && !makeDirectories(PlatformWindowsDirectory()))
            return FALSE;
    }
    WriteLock lock(szPath);
    std::string szData;
    struct stat st;
    if (!readProfileBytes(szPath, &szData, &st))
        return FALSE;
    Rewrite rw;
    rw.szData = szData;
    rw.szNewline = firstNewline(szData);
    if (!szKey)
        removeSection(&rw, trim(szSection));
    else if (!szValue)
        removeKey(&rw, trim(szSection), trim(szKey));
    else
        setKey(&rw, trim(szSection), szSection, trim(szKey),
               std::string(szKey) + "=" + storedValue(szValue));
    if (!rw.bChanged)
        return TRUE;
    return writePieces(szPath, rw);
}

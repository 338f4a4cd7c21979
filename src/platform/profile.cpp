// The profile (INI) functions. A file is read and indexed once per change: every read asks the
// file system whether it is still the file indexed, so that a file edited by hand or by the
// companion program while we run is never shadowed by a stale copy, and a file of hundreds of
// megabytes is not read again for every key. A write rewrites the file through a temporary in
// the same directory and a rename, so a failure at any point leaves the previous file as it was.
// Only plain files are read: a FIFO would stop every command, and a link to a device such as
// /dev/zero would never end.
#include "platform/win.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

// One line of a profile file with its own line end ("\r\n", "\n", or "" for a last line
// without one), so that a rewrite gives back every untouched line byte for byte.
struct ProfileLine {
    std::string szText;
    std::string szEnd;
};

struct ProfileFile {
    std::vector<ProfileLine> lines;
    std::string szNewline = "\n"; // the line end new lines get: the file's first one
};

// Where a section and a key were found; -1 when not.
struct ProfileHit {
    long nHeader = -1;     // header line of the first section of that name
    long nSectionEnd = -1; // the line after that section's last line
    long nKey = -1;        // first line holding the key in a section of that name
};

} // namespace

static std::string s_szWindowsDirectory; // rebuilt by every PlatformWindowsDirectory call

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

static bool isBlankLine(const std::string &szLine) {
    return trim(szLine).empty();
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
        s_szWindowsDirectory = szHome;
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

static void splitLines(const std::string &szData, ProfileFile *pFile) {
    bool bNewlineTaken = false;
    size_t nStart = 0;
    while (nStart < szData.size()) {
        size_t nLf = szData.find('\n', nStart);
        ProfileLine line;
        if (nLf == std::string::npos) {
            line.szText = szData.substr(nStart);
            nStart = szData.size();
        } else {
            size_t nEnd = nLf > nStart && szData[nLf - 1] == '\r' ? nLf - 1 : nLf;
            line.szText = szData.substr(nStart, nEnd - nStart);
            line.szEnd = szData.substr(nEnd, nLf + 1 - nEnd);
            nStart = nLf + 1;
            if (!bNewlineTaken) {
                pFile->szNewline = line.szEnd;
                bNewlineTaken = true;
            }
        }
        pFile->lines.push_back(std::move(line));
    }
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

static int readProfile(const std::string &szPath, ProfileFile *pFile) {
    std::string szData;
    struct stat st;
    if (!readProfileBytes(szPath, &szData, &st))
        return 0;
    splitLines(szData, pFile);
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

static ProfileHit findKey(const ProfileFile &file, std::string_view szSection, const char *szKey) {
    ProfileHit hit;
    bool bInSection = false;
    for (size_t i = 0; i < file.lines.size(); i++) {
        std::string_view szName, szValue;
        const std::string &szText = file.lines[i].szText;
        if (sectionOfLine(szText, &szName)) {
            if (bInSection && hit.nSectionEnd < 0)
                hit.nSectionEnd = (long)i;
            bInSection = sameName(szName, szSection);
            if (bInSection && hit.nHeader < 0)
                hit.nHeader = (long)i;
        } else if (bInSection && szKey && hit.nKey < 0 && keyOfLine(szText, &szName, &szValue) &&
                   sameName(szName, trim(szKey))) {
            hit.nKey = (long)i;
        }
    }
    if (hit.nHeader >= 0 && hit.nSectionEnd < 0)
        hit.nSectionEnd = (long)file.lines.size();
    return hit;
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

static BOOL writeProfile(const std::string &szPath, const ProfileFile &file) {
    std::string szData;
    for (const ProfileLine &line : file.lines)
        szData += line.szText + line.szEnd;
    return PlatformReplaceFile(szPath.c_str(), szData.data(), szData.size());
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

static ProfileLine newLine(const ProfileFile &file, std::string szText) {
    return ProfileLine{std::move(szText), file.szNewline};
}

// The line before a new one must end; only the file's last line can lack its end.
static void endLineBefore(ProfileFile *pFile, long nAt) {
    if (nAt > 0 && pFile->lines[nAt - 1].szEnd.empty())
        pFile->lines[nAt - 1].szEnd = pFile->szNewline;
}

// Every section of that name goes, so that a later read cannot find a duplicate's keys.
static bool removeSection(ProfileFile *pFile, std::string_view szSection) {
    std::vector<ProfileLine> kept;
    bool bInSection = false;
    bool bChanged = false;
    for (ProfileLine &line : pFile->lines) {
        std::string_view szName;
        if (sectionOfLine(line.szText, &szName))
            bInSection = sameName(szName, szSection);
        if (bInSection)
            bChanged = true;
        else
            kept.push_back(std::move(line));
    }
    pFile->lines = std::move(kept);
    return bChanged;
}

// Every line of the key in every section of that name goes, for the same reason.
static bool removeKey(ProfileFile *pFile, std::string_view szSection, const char *szKey) {
    bool bChanged = false;
    for (;;) {
        ProfileHit hit = findKey(*pFile, szSection, szKey);
        if (hit.nKey < 0)
            return bChanged;
        pFile->lines.erase(pFile->lines.begin() + hit.nKey);
        bChanged = true;
    }
}

static void setKey(ProfileFile *pFile, const char *szSection, const char *szKey,
                   const char *szValue) {
    std::string szLine = std::string(szKey) + "=" + szValue;
    ProfileHit hit = findKey(*pFile, trim(szSection), szKey);
    if (hit.nKey >= 0) {
        pFile->lines[hit.nKey].szText = szLine;
        return;
    }
    if (hit.nHeader >= 0) {
        long nAt = hit.nSectionEnd;
        while (nAt - 1 > hit.nHeader && isBlankLine(pFile->lines[nAt - 1].szText))
            nAt--;
        endLineBefore(pFile, nAt);
        pFile->lines.insert(pFile->lines.begin() + nAt, newLine(*pFile, szLine));
        return;
    }
    long nAt = (long)pFile->lines.size();
    endLineBefore(pFile, nAt);
    if (nAt > 0 && !isBlankLine(pFile->lines[nAt - 1].szText))
        pFile->lines.push_back(newLine(*pFile, ""));
    pFile->lines.push_back(newLine(*pFile, "[" + std::string(szSection) + "]"));
    pFile->lines.push_back(newLine(*pFile, szLine));
}

BOOL WritePrivateProfileString(const char *szSection, const char *szKey, const char *szValue,
                               const char *szFile) {
    if (!szSection || !szFile || !*szFile || !canWrite(szSection, szKey, szValue))
        return FALSE;
    std::string szPath = profilePath(szFile);
    ProfileFile file;
    if (!readProfile(szPath, &file))
        return FALSE;
    if (!szKey) {
        if (!removeSection(&file, trim(szSection)))
            return TRUE;
    } else if (!szValue) {
        if (!removeKey(&file, trim(szSection), szKey))
            return TRUE;
    } else {
        setKey(&file, szSection, szKey, szValue);
    }
    if (inWindowsDirectory(szFile) && !makeDirectories(PlatformWindowsDirectory()))
        return FALSE;
    return writeProfile(szPath, file);
}

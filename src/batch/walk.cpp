#include "batch/walk.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

// Folders that hold a version-control system's own records, never sources to count.
static const char *const s_aszVcsFolders[] = {".git",   ".hg", ".svn", ".bzr",   "CVS",
                                              "_darcs", "RCS", "SCCS", ".pijul", ".jj"};

struct WalkChild {
    std::string szName;
    std::string szKey; // the name with "/" after a folder's: entries sort as whole paths do
    bool bLink;        // a symbolic link; the type below is its target's
    int nError;        // errno of following the link, 0 when it leads somewhere
    mode_t mode;       // the file type bits
    dev_t dev;         // with ino, the file's identity; a folder's is taken when entered
    ino_t ino;
};

struct WalkFolder {
    std::string szPath;     // as found
    std::string szRelative; // below the root, "" for the root itself
    bool bRules;            // ignore rules may apply here: a .gitignore here or above, or a
                            // repository's own rules
    std::vector<WalkChild> children;
    size_t nNext = 0;
};

TreeWalk::TreeWalk(const TreeOptions &opts) : m_opts(opts) {
    // Folders sort with a "/" after their name, so that the whole output is in path order.
    std::vector<std::pair<std::string, Root>> keyed;
    for (const std::vector<std::string> *pPaths : {&opts.paths, &opts.listed})
        for (const std::string &szPath : *pPaths) {
            struct stat st;
            bool bFolder = szPath != "-" && stat(szPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            std::string szKey = szPath;
            if (bFolder && (szKey.empty() || szKey.back() != '/'))
                szKey += '/';
            keyed.emplace_back(szKey, Root{szPath, pPaths == &opts.listed});
        }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &key : keyed)
        m_roots.push_back(key.second);
}

TreeWalk::~TreeWalk() = default;

bool TreeWalk::firstVisit(dev_t dev, ino_t ino) {
    return m_seen.insert({dev, ino}).second;
}

static std::string joinPath(const std::string &szFolder, const std::string &szName) {
    if (!szFolder.empty() && szFolder.back() == '/')
        return szFolder + szName;
    return szFolder + "/" + szName;
}

static bool matchesAny(const std::vector<std::string> &globs, const std::string &szName,
                       const std::string &szRelative) {
    for (const std::string &szGlob : globs) {
        bool bPath = szGlob.find('/') != std::string::npos;
        const std::string &szSubject = bPath ? szRelative : szName;
        if (fnmatch(szGlob.c_str(), szSubject.c_str(), bPath ? FNM_PATHNAME : 0) == 0)
            return true;
    }
    return false;
}

bool TreeWalk::excluded(const std::string &szName, const std::string &szRelative,
                        bool bFolder) const {
    return matchesAny(m_opts.excludes, szName, szRelative) ||
           (bFolder && matchesAny(m_opts.excludeDirs, szName, szRelative));
}

bool fnExcludedFile(const TreeOptions &opts, const std::string &szRelative) {
    size_t nSlash = szRelative.rfind('/');
    std::string szName = nSlash == std::string::npos ? szRelative : szRelative.substr(nSlash + 1);
    if (matchesAny(opts.excludes, szName, szRelative))
        return true;
    for (size_t n = szRelative.find('/'); n != std::string::npos; n = szRelative.find('/', n + 1)) {
        std::string szFolder = szRelative.substr(0, n);
        std::string szFolderName = szFolder.substr(szFolder.rfind('/') + 1);
        if (matchesAny(opts.excludes, szFolderName, szFolder) ||
            matchesAny(opts.excludeDirs, szFolderName, szFolder))
            return true;
    }
    return false;
}

// The entries of a folder in path order. The type readdir gives spares a stat of every file;
// links, and file systems that give no type, are asked.
static bool readChildren(DIR *pDir, dev_t dev, std::vector<WalkChild> *pChildren) {
    int fd = dirfd(pDir);
    bool bGitignore = false;
    while (struct dirent *pEnt = readdir(pDir)) {
        const char *szName = pEnt->d_name;
        if (std::strcmp(szName, ".") == 0 || std::strcmp(szName, "..") == 0)
            continue;
        bGitignore = bGitignore || std::strcmp(szName, ".gitignore") == 0;
        WalkChild child{szName, szName, false, 0, 0, dev, pEnt->d_ino};
        struct stat st;
        if (pEnt->d_type == DT_REG) {
            child.mode = S_IFREG;
        } else if (pEnt->d_type == DT_DIR) {
            child.mode = S_IFDIR;
        } else if (fstatat(fd, szName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            child.nError = errno;
        } else {
            child.bLink = S_ISLNK(st.st_mode);
            if (child.bLink && fstatat(fd, szName, &st, 0) != 0)
                child.nError = errno;
            child.mode = st.st_mode & S_IFMT;
            child.dev = st.st_dev;
            child.ino = st.st_ino;
        }
        if (!child.nError && S_ISDIR(child.mode))
            child.szKey += '/';
        pChildren->push_back(std::move(child));
    }
    std::sort(pChildren->begin(), pChildren->end(),
              [](const WalkChild &a, const WalkChild &b) { return a.szKey < b.szKey; });
    return bGitignore;
}

bool TreeWalk::enterFolder(const std::string &szPath, const std::string &szRelative, bool bRules,
                           WalkEntry *pEntry) {
    DIR *pDir = opendir(szPath.c_str());
    struct stat st;
    if (!pDir || fstat(dirfd(pDir), &st) != 0) {
        *pEntry = WalkEntry{szPath, 0, szRelative.empty(),
                            std::string("Cannot read the folder: ") + std::strerror(errno), ""};
        if (pDir)
            closedir(pDir);
        return true;
    }
    if (!firstVisit(st.st_dev, st.st_ino)) {
        closedir(pDir);
        return false;
    }
    auto pFolder = std::make_unique<WalkFolder>();
    pFolder->szPath = szPath;
    pFolder->szRelative = szRelative;
    pFolder->bRules = readChildren(pDir, st.st_dev, &pFolder->children) || bRules;
    closedir(pDir);
    m_stack.push_back(std::move(pFolder));
    return false;
}

static bool isVcsFolder(const std::string &szName) {
    for (const char *sz : s_aszVcsFolders)
        if (szName == sz)
            return true;
    return false;
}

// Whether the link at szPath resolves to the root or a place below it.
static bool insideRoot(const std::string &szPath, const std::string &szRootReal) {
    char *szReal = realpath(szPath.c_str(), nullptr);
    if (!szReal)
        return false;
    std::string szTarget = szReal;
    std::free(szReal);
    if (szRootReal == "/")
        return true;
    return szTarget == szRootReal || (szTarget.compare(0, szRootReal.size(), szRootReal) == 0 &&
                                      szTarget[szRootReal.size()] == '/');
}

// Returns true when *pEntry was filled.
bool TreeWalk::takeChild(WalkFolder &folder, const WalkChild &child, WalkEntry *pEntry) {
    std::string szPath = joinPath(folder.szPath, child.szName);
    std::string szRelative =
        folder.szRelative.empty() ? child.szName : folder.szRelative + "/" + child.szName;
    bool bFolder = !child.nError && S_ISDIR(child.mode);
    short nLanguage = bFolder ? 0 : fnWalkLanguage(m_opts, child.szName);
    if (bFolder ? isVcsFolder(child.szName) : !nLanguage)
        return false;
    if (excluded(child.szName, szRelative, bFolder) ||
        (folder.bRules && m_pIgnore && m_pIgnore->isIgnored(szRelative, bFolder)))
        return false;
    if (child.nError) {
        *pEntry =
            WalkEntry{szPath, nLanguage, false,
                      std::string(child.bLink ? "Cannot follow the link: " : "Cannot read: ") +
                          std::strerror(child.nError),
                      ""};
        return true;
    }
    if (child.bLink && !insideRoot(szPath, m_szRootReal))
        return false;
    if (bFolder)
        return enterFolder(szPath, szRelative, folder.bRules, pEntry);
    if (!S_ISREG(child.mode)) {
        *pEntry = WalkEntry{szPath, nLanguage, false, "Not a regular file", ""};
        return true;
    }
    if (!firstVisit(child.dev, child.ino))
        return false;
    *pEntry = WalkEntry{szPath, m_opts.nLanguage ? m_opts.nLanguage : nLanguage, false, "", ""};
    return true;
}

// A file named on the command line, or by the list: "-" is standard input, under the name
// --stdin-name gives it.
bool TreeWalk::startFile(const Root &root, WalkEntry *pEntry) {
    const std::string &szPath = root.szPath;
    bool bStdin = szPath == "-" && !root.bListed;
    std::string szShown = bStdin && !m_opts.szStdinName.empty() ? m_opts.szStdinName : szPath;
    struct stat st;
    bool bFound = !bStdin && stat(szPath.c_str(), &st) == 0;
    if (bFound && !firstVisit(st.st_dev, st.st_ino))
        return false;
    size_t nSlash = szShown.rfind('/');
    std::string szName = nSlash == std::string::npos ? szShown : szShown.substr(nSlash + 1);
    short nLanguage = m_opts.nLanguage ? m_opts.nLanguage : fnExtOptionLanguage(m_opts, szName);
    if (root.bListed) {
        // A list such as git ls-files names every file: its sources are taken as a walk takes
        // them, and the rest passed by.
        short nWalkLanguage = fnWalkLanguage(m_opts, szName);
        if (!nWalkLanguage || fnExcludedFile(m_opts, szShown))
            return false;
        nLanguage = m_opts.nLanguage ? m_opts.nLanguage : nWalkLanguage;
    }
    // A pipe would hold its counting process until someone writes to it.
    if (bFound && !S_ISREG(st.st_mode)) {
        *pEntry = WalkEntry{szShown, 0, true, "Not a regular file", ""};
        return true;
    }
    *pEntry = WalkEntry{szShown, nLanguage, !root.bListed, "", bStdin ? m_opts.szStdinPath : ""};
    return true;
}

// A path named on the command line: a folder is walked, anything else is counted, whatever its
// name, as a file loaded alone.
bool TreeWalk::startRoot(WalkEntry *pEntry) {
    const Root &root = m_roots[m_nNextRoot++];
    const std::string &szPath = root.szPath;
    m_pIgnore.reset();
    struct stat st;
    if ((szPath == "-" && !root.bListed) || stat(szPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return startFile(root, pEntry);
    char *szReal = realpath(szPath.c_str(), nullptr);
    m_szRootReal = szReal ? szReal : szPath;
    std::free(szReal);
    if (!m_opts.bNoIgnore) {
        m_pIgnore = std::make_unique<IgnoreRules>();
        std::string szError;
        if (!m_pIgnore->open(m_szRootReal, &szError)) {
            m_pIgnore.reset();
            *pEntry = WalkEntry{szPath, 0, true,
                                "Cannot read the .gitignore rules (" + szError +
                                    "); --no-ignore counts without them",
                                ""};
            return true;
        }
    }
    return enterFolder(szPath, "", m_pIgnore && m_pIgnore->inRepository(), pEntry);
}

bool TreeWalk::next(WalkEntry *pEntry) {
    for (;;) {
        if (m_stack.empty()) {
            if (m_nNextRoot >= m_roots.size())
                return false;
            if (startRoot(pEntry))
                return true;
            continue;
        }
        WalkFolder &folder = *m_stack.back();
        if (folder.nNext >= folder.children.size()) {
            m_stack.pop_back();
            continue;
        }
        const WalkChild &child = folder.children[folder.nNext++];
        if (takeChild(folder, child, pEntry))
            return true;
    }
}

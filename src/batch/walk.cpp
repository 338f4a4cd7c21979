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
#include <system_error>
#include <unistd.h>

// Folders that hold a version-control system's own records, never sources to count.
static const char *const s_aszVcsFolders[] = {".git",   ".hg", ".svn", ".bzr",   "CVS",
                                              "_darcs", "RCS", "SCCS", ".pijul", ".jj"};

// Files a thread counts at one take: most files of a tree are counted in microseconds, and
// taking them one by one cost the run more in locking and waking than in counting.
static const size_t FILES_TAKEN = 8;

namespace {

struct WalkChild {
    std::string szName;
    std::string szKey; // the name with "/" after a folder's: entries sort as whole paths do
    bool bLink;        // a symbolic link; the type below is its target's
    int nError;        // errno of following the link, 0 when it leads somewhere
    mode_t mode;       // the file type bits
    dev_t dev;         // with ino, the file's identity; a folder's is taken when entered
    ino_t ino;
};

// IK_SEEN: a path passed by that takes its file all the same, so that no later path to it does.
enum ItemKind { IK_FILE, IK_FOLDER, IK_ENTRY, IK_SEEN };

} // namespace

// One path a root holds: its real path and its ignore rules.
struct WalkRoot {
    std::string szRootReal; // absolute and resolved
    bool bIgnore = false;   // rules are read (no --no-ignore)
    // The rules as each thread reads them, opened by that thread when it first needs them: one
    // repository shared by all, behind a lock, held most of a tree run's threads waiting.
    std::vector<std::unique_ptr<IgnoreRules>> rules;

    IgnoreRules *rulesOf(size_t nThread) {
        std::unique_ptr<IgnoreRules> &pRules = rules[nThread];
        if (!pRules) {
            // The calling thread's opened before the walk began; another thread's cannot fail
            // but where the first could not have, and reads no rules then.
            std::string szError;
            pRules = std::make_unique<IgnoreRules>();
            pRules->open(szRootReal, &szError);
        }
        return pRules.get();
    }
};

struct WalkItem {
    ItemKind kind;
    WalkEntry entry;            // IK_FILE: the file to count; IK_ENTRY: why it cannot be
    bool bIdentity = false;     // taken only if dev and ino were not taken before it
    dev_t dev = 0;
    ino_t ino = 0;
    std::unique_ptr<WalkNode> pFolder; // IK_FOLDER
    FileResult result;          // IK_FILE, once counted
    bool bDone = false;         // counted (guarded by the walk's lock)
};

// A folder, found by one thread and listed by another; the top of a walk is the paths given.
struct WalkNode {
    std::string szPath;        // as found
    std::string szRelative;    // below the root, "" for the root itself
    bool bRules = false;       // ignore rules may apply here: a .gitignore here or above, or a
                               // repository's own rules
    WalkRoot *pRoot = nullptr; // null for the top
    const WalkNode *pParent = nullptr;
    bool bListed = false;      // the items are all there (guarded by the walk's lock)
    bool bFailed = false;      // could not be read: error says why
    bool bLoop = false;        // the same folder as one it lies in: taken already
    dev_t dev = 0;
    ino_t ino = 0;
    WalkEntry error;
    std::vector<WalkItem> items; // in path order
};

struct WalkTask {
    WalkNode *pNode;
    size_t nFirst; // the files nFirst to nEnd - 1 to count; nEnd 0 to list the folder
    size_t nEnd;
};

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

static bool excluded(const TreeOptions &opts, const std::string &szName,
                     const std::string &szRelative, bool bFolder) {
    return matchesAny(opts.excludes, szName, szRelative) ||
           (bFolder && matchesAny(opts.excludeDirs, szName, szRelative));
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

static std::unique_ptr<WalkNode> newFolder(const std::string &szPath,
                                           const std::string &szRelative, bool bRules,
                                           WalkRoot *pRoot, const WalkNode *pParent) {
    auto pNode = std::make_unique<WalkNode>();
    pNode->szPath = szPath;
    pNode->szRelative = szRelative;
    pNode->bRules = bRules;
    pNode->pRoot = pRoot;
    pNode->pParent = pParent;
    return pNode;
}

// The item a child of the folder gives; false when the walk passes it by.
static bool childItem(const TreeOptions &opts, const WalkNode &folder, const WalkChild &child,
                      size_t nThread, WalkItem *pItem) {
    std::string szPath = joinPath(folder.szPath, child.szName);
    std::string szRelative =
        folder.szRelative.empty() ? child.szName : folder.szRelative + "/" + child.szName;
    bool bFolder = !child.nError && S_ISDIR(child.mode);
    short nLanguage = bFolder ? 0 : fnWalkLanguage(opts, child.szName);
    if (bFolder ? isVcsFolder(child.szName) : !nLanguage)
        return false;
    if (excluded(opts, child.szName, szRelative, bFolder))
        return false;
    WalkRoot *pRoot = folder.pRoot;
    if (folder.bRules && pRoot->bIgnore && pRoot->rulesOf(nThread)->isIgnored(szRelative, bFolder))
        return false;
    if (child.nError) {
        pItem->kind = IK_ENTRY;
        pItem->entry =
            WalkEntry{szPath, nLanguage, false,
                      std::string(child.bLink ? "Cannot follow the link: " : "Cannot read: ") +
                          std::strerror(child.nError),
                      ""};
        return true;
    }
    if (child.bLink && !insideRoot(szPath, pRoot->szRootReal))
        return false;
    if (bFolder) {
        pItem->kind = IK_FOLDER;
        pItem->pFolder = newFolder(szPath, szRelative, folder.bRules, pRoot, &folder);
        return true;
    }
    if (!S_ISREG(child.mode)) {
        pItem->kind = IK_ENTRY;
        pItem->entry = WalkEntry{szPath, nLanguage, false, "Not a regular file", ""};
        return true;
    }
    pItem->kind = IK_FILE;
    pItem->bIdentity = true;
    pItem->dev = child.dev;
    pItem->ino = child.ino;
    pItem->entry = WalkEntry{szPath, opts.nLanguage ? opts.nLanguage : nLanguage, false, "", ""};
    return true;
}

// A file named on the command line, or by the list: "-" is standard input, under the name
// --stdin-name gives it. False when the walk passes it by; *pItem may still take its file.
static bool fileItem(const TreeOptions &opts, const std::string &szPath, bool bListed,
                     WalkItem *pItem) {
    bool bStdin = szPath == "-" && !bListed;
    std::string szShown = bStdin && !opts.szStdinName.empty() ? opts.szStdinName : szPath;
    struct stat st;
    bool bFound = !bStdin && stat(szPath.c_str(), &st) == 0;
    pItem->bIdentity = bFound;
    pItem->dev = bFound ? st.st_dev : 0;
    pItem->ino = bFound ? st.st_ino : 0;
    pItem->kind = IK_SEEN;
    size_t nSlash = szShown.rfind('/');
    std::string szName = nSlash == std::string::npos ? szShown : szShown.substr(nSlash + 1);
    short nLanguage = opts.nLanguage ? opts.nLanguage : fnExtOptionLanguage(opts, szName);
    if (bListed) {
        // A list such as git ls-files names every file: its sources are taken as a walk takes
        // them, and the rest passed by.
        short nWalkLanguage = fnWalkLanguage(opts, szName);
        if (!nWalkLanguage || fnExcludedFile(opts, szShown))
            return bFound;
        nLanguage = opts.nLanguage ? opts.nLanguage : nWalkLanguage;
    }
    // A pipe would hold its counting thread until someone writes to it.
    if (bFound && !S_ISREG(st.st_mode)) {
        pItem->kind = IK_ENTRY;
        pItem->entry = WalkEntry{szShown, 0, true, "Not a regular file", ""};
        return true;
    }
    pItem->kind = IK_FILE;
    pItem->entry = WalkEntry{szShown, nLanguage, !bListed, "", bStdin ? opts.szStdinPath : ""};
    return true;
}

TreeWalk::TreeWalk(const TreeOptions &opts, int nThreads, const CountSettings &settings,
                   bool bCount)
    : m_opts(opts), m_nThreads(nThreads < 1 ? 1 : nThreads), m_bCount(bCount),
      m_settings(settings) {
    // Folders sort with a "/" after their name, so that the whole output is in path order.
    struct Keyed {
        std::string szKey;
        std::string szPath;
        bool bListed; // named by --files-from: taken as a walk takes a file it finds
        bool bFolder;
    };
    std::vector<Keyed> keyed;
    for (const std::vector<std::string> *pPaths : {&opts.paths, &opts.listed})
        for (const std::string &szPath : *pPaths) {
            bool bListed = pPaths == &opts.listed;
            struct stat st;
            bool bFolder = !(szPath == "-" && !bListed) && stat(szPath.c_str(), &st) == 0 &&
                           S_ISDIR(st.st_mode);
            Keyed k{szPath, szPath, bListed, bFolder};
            if (bFolder && (k.szKey.empty() || k.szKey.back() != '/'))
                k.szKey += '/';
            keyed.push_back(std::move(k));
        }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed &a, const Keyed &b) { return a.szKey < b.szKey; });
    m_pTop = std::make_unique<WalkNode>();
    m_pTop->bListed = true;
    for (const Keyed &root : keyed) {
        WalkItem item;
        // A path named on the command line: a folder is walked, anything else is counted,
        // whatever its name, as a file loaded alone.
        if (!root.bFolder) {
            if (fileItem(opts, root.szPath, root.bListed, &item))
                m_pTop->items.push_back(std::move(item));
            continue;
        }
        auto pRoot = std::make_unique<WalkRoot>();
        char *szReal = realpath(root.szPath.c_str(), nullptr);
        pRoot->szRootReal = szReal ? szReal : root.szPath;
        std::free(szReal);
        pRoot->bIgnore = !opts.bNoIgnore;
        pRoot->rules.resize((size_t)m_nThreads);
        if (pRoot->bIgnore) {
            std::string szError;
            pRoot->rules[0] = std::make_unique<IgnoreRules>();
            if (!pRoot->rules[0]->open(pRoot->szRootReal, &szError)) {
                item.kind = IK_ENTRY;
                item.entry = WalkEntry{root.szPath, 0, true,
                                       "Cannot read the .gitignore rules (" + szError +
                                           "); --no-ignore counts without them",
                                       ""};
                m_pTop->items.push_back(std::move(item));
                continue;
            }
        }
        bool bRules = pRoot->bIgnore && pRoot->rulesOf(0)->inRepository();
        item.kind = IK_FOLDER;
        item.pFolder = newFolder(root.szPath, "", bRules, pRoot.get(), nullptr);
        m_pTop->items.push_back(std::move(item));
        m_roots.push_back(std::move(pRoot));
    }
}

TreeWalk::~TreeWalk() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
    }
    m_cvTasks.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

bool TreeWalk::start(std::string *pszError) {
    errno = 0;
    for (int i = 0; i < m_nThreads; i++) {
        auto pCounter = std::make_unique<Counter>();
        if (!fnStartCounter(pCounter.get(), &m_settings))
            break;
        if (i > 0) {
            try {
                m_threads.emplace_back(&TreeWalk::serve, this, pCounter.get(), (size_t)i);
            } catch (const std::system_error &e) {
                errno = e.code().value();
                break;
            }
        }
        m_counters.push_back(std::move(pCounter));
    }
    if (m_counters.empty()) {
        *pszError = std::string("cannot start a counting thread: ") +
                    (errno ? std::strerror(errno) : "Insufficient memory");
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    pushTasksOf(m_pTop.get());
    return true;
}

bool TreeWalk::firstVisit(dev_t dev, ino_t ino) {
    return m_seen.insert({dev, ino}).second;
}

// Opens and lists the folder; its items are published under the lock by the caller.
void TreeWalk::listFolder(WalkNode *pNode, size_t nThread) {
    DIR *pDir = opendir(pNode->szPath.c_str());
    struct stat st;
    if (!pDir || fstat(dirfd(pDir), &st) != 0) {
        pNode->bFailed = true;
        pNode->error = WalkEntry{pNode->szPath, 0, pNode->szRelative.empty(),
                                 std::string("Cannot read the folder: ") + std::strerror(errno),
                                 ""};
        if (pDir)
            closedir(pDir);
        return;
    }
    pNode->dev = st.st_dev;
    pNode->ino = st.st_ino;
    // A link back to a folder it lies in would lead round and round; that folder was taken
    // before this path to it in any order.
    for (const WalkNode *p = pNode->pParent; p; p = p->pParent)
        if (p->dev == st.st_dev && p->ino == st.st_ino) {
            pNode->bLoop = true;
            closedir(pDir);
            return;
        }
    std::vector<WalkChild> children;
    pNode->bRules = readChildren(pDir, st.st_dev, &children) || pNode->bRules;
    closedir(pDir);
    pNode->items.reserve(children.size());
    for (const WalkChild &child : children) {
        WalkItem item;
        if (childItem(m_opts, *pNode, child, nThread, &item))
            pNode->items.push_back(std::move(item));
    }
}

// Under the lock: the tasks of a folder just listed, the first in path order on top.
void TreeWalk::pushTasksOf(WalkNode *pNode) {
    std::vector<WalkTask> tasks;
    std::vector<WalkItem> &items = pNode->items;
    for (size_t k = 0; k < items.size();) {
        if (items[k].kind == IK_FOLDER) {
            tasks.push_back(WalkTask{items[k].pFolder.get(), 0, 0});
            k++;
            continue;
        }
        if (items[k].kind != IK_FILE) {
            k++;
            continue;
        }
        size_t nEnd = k + 1;
        while (nEnd < items.size() && nEnd - k < FILES_TAKEN && items[nEnd].kind == IK_FILE)
            nEnd++;
        tasks.push_back(WalkTask{pNode, k, nEnd});
        k = nEnd;
    }
    m_tasks.insert(m_tasks.end(), tasks.rbegin(), tasks.rend());
    if (tasks.size() > 1)
        m_cvTasks.notify_all();
    else if (!tasks.empty())
        m_cvTasks.notify_one();
}

// With the lock held on entry and exit: runs the task on top, if any.
bool TreeWalk::runOneTask(Counter *pCounter, size_t nThread, std::unique_lock<std::mutex> &lock) {
    if (m_tasks.empty() || m_bStopping)
        return false;
    WalkTask task = m_tasks.back();
    m_tasks.pop_back();
    lock.unlock();
    WalkNode *pNode = task.pNode;
    if (task.nEnd == 0) {
        listFolder(pNode, nThread);
    } else {
        for (size_t k = task.nFirst; k < task.nEnd && m_bCount; k++) {
            WalkItem &item = pNode->items[k];
            fnCountFile(pCounter,
                        CountJob{item.entry.szPath, item.entry.nLanguage, item.entry.bNamed,
                                 item.entry.szLoadPath},
                        &item.result);
        }
    }
    lock.lock();
    if (task.nEnd == 0) {
        pNode->bListed = true;
        pushTasksOf(pNode);
    } else {
        for (size_t k = task.nFirst; k < task.nEnd; k++)
            pNode->items[k].bDone = true;
    }
    if (m_bWaiting)
        m_cvDone.notify_one();
    return true;
}

void TreeWalk::serve(Counter *pCounter, size_t nThread) {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_cvTasks.wait(lock, [this] { return m_bStopping || !m_tasks.empty(); });
        if (m_bStopping)
            return;
        runOneTask(pCounter, nThread, lock);
    }
}

// The calling thread waits for a folder's listing (nItem SIZE_MAX) or a file's count, and
// counts what waits meanwhile.
void TreeWalk::waitFor(const WalkNode *pNode, size_t nItem) {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (nItem == SIZE_MAX ? pNode->bListed : pNode->items[nItem].bDone)
            return;
        if (runOneTask(m_counters[0].get(), 0, lock))
            continue;
        m_bWaiting = true;
        m_cvDone.wait(lock);
        m_bWaiting = false;
    }
}

// *pbSettled: no thread has anything of the folder, or of any folder in it, left to do, so
// that it may be freed; a folder passed by as taken before may still be walked by others.
bool TreeWalk::takeNode(WalkNode *pNode, TakeFn pfnTake, void *pContext, bool *pbSettled) {
    *pbSettled = false;
    waitFor(pNode, SIZE_MAX);
    if (pNode->bFailed) {
        *pbSettled = true;
        FileResult r;
        r.szPath = pNode->error.szPath;
        r.szError = pNode->error.szError;
        return pfnTake(pContext, r, pNode->error);
    }
    if (pNode->bLoop) {
        *pbSettled = true;
        return true;
    }
    if (pNode != m_pTop.get() && !firstVisit(pNode->dev, pNode->ino))
        return true;
    bool bAllSettled = true; // every folder in it
    for (size_t k = 0; k < pNode->items.size(); k++) {
        WalkItem &item = pNode->items[k];
        if (item.kind == IK_FOLDER) {
            bool bSettled;
            if (!takeNode(item.pFolder.get(), pfnTake, pContext, &bSettled))
                return false;
            // What the folder held is not needed again.
            if (bSettled)
                item.pFolder.reset();
            bAllSettled = bAllSettled && bSettled;
            continue;
        }
        bool bTaken = !item.bIdentity || firstVisit(item.dev, item.ino);
        if (item.kind == IK_SEEN)
            continue;
        if (item.kind == IK_ENTRY) {
            FileResult r;
            r.szPath = item.entry.szPath;
            r.szError = item.entry.szError;
            if (bTaken && !pfnTake(pContext, r, item.entry))
                return false;
            continue;
        }
        // A file passed by is waited for all the same: its thread still writes to it.
        waitFor(pNode, k);
        if (bTaken && !pfnTake(pContext, item.result, item.entry))
            return false;
        item.result = FileResult{};
    }
    *pbSettled = bAllSettled;
    return true;
}

void TreeWalk::runWith(TakeFn pfnTake, void *pContext) {
    bool bSettled;
    takeNode(m_pTop.get(), pfnTake, pContext, &bSettled);
}

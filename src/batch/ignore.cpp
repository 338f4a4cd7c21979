#include "batch/ignore.h"

#include <dlfcn.h>
#include <git2.h>
#include <git2/sys/repository.h>

namespace {

// libgit2 and the twenty libraries it pulls in cost every start of the batch command several
// times what counting a small file takes, so it is loaded only when a tree run reads ignore
// rules. The declarations still come from its header, so a changed signature fails the build.
// (Linked, a report on a one-line file took 3.4 times the processor time of wc -l on it, 3.7 ms
// against 1.1 ms; loaded late, 0.8 ms.) Since it may then be missing, a tree run that cannot
// read the rules fails rather than count what they leave out.
struct Git {
    void *pLibrary = nullptr;
    decltype(&git_libgit2_init) pfnInit = nullptr;
    decltype(&git_libgit2_shutdown) pfnShutdown = nullptr;
    decltype(&git_repository_open_ext) pfnOpenExt = nullptr;
    decltype(&git_repository_workdir) pfnWorkdir = nullptr;
    decltype(&git_repository_free) pfnFree = nullptr;
    decltype(&git_repository_new) pfnNew = nullptr;
    decltype(&git_repository_set_workdir) pfnSetWorkdir = nullptr;
    decltype(&git_ignore_path_is_ignored) pfnIsIgnored = nullptr;
    decltype(&git_error_last) pfnLastError = nullptr; // may be missing: only its message is lost
};

template <typename T> bool fnBind(void *pLibrary, T &pfn, const char *szName) {
    pfn = reinterpret_cast<T>(dlsym(pLibrary, szName));
    return pfn != nullptr;
}

// Why the library could not be loaded, once fnGit() has answered null.
std::string s_szGitError;

// The library once loaded, or null where it cannot be, with the reason in s_szGitError. It
// stays loaded: unloading it would save nothing at the end of a run.
const Git *fnGit() {
    static const Git *pGit = []() -> const Git * {
        static Git git;
        git.pLibrary = dlopen("libgit2.so." LIBGIT2_SOVERSION, RTLD_NOW | RTLD_LOCAL);
        if (!git.pLibrary) {
            const char *szWhy = dlerror();
            s_szGitError = szWhy ? szWhy : "libgit2.so." LIBGIT2_SOVERSION " cannot be loaded";
            return nullptr;
        }
        void *p = git.pLibrary;
        if (fnBind(p, git.pfnInit, "git_libgit2_init") &&
            fnBind(p, git.pfnShutdown, "git_libgit2_shutdown") &&
            fnBind(p, git.pfnOpenExt, "git_repository_open_ext") &&
            fnBind(p, git.pfnWorkdir, "git_repository_workdir") &&
            fnBind(p, git.pfnFree, "git_repository_free") &&
            fnBind(p, git.pfnNew, "git_repository_new") &&
            fnBind(p, git.pfnSetWorkdir, "git_repository_set_workdir") &&
            fnBind(p, git.pfnIsIgnored, "git_ignore_path_is_ignored")) {
            fnBind(p, git.pfnLastError, "git_error_last");
            return &git;
        }
        s_szGitError = "libgit2.so." LIBGIT2_SOVERSION " lacks a function the rules need";
        return nullptr;
    }();
    return pGit;
}

} // namespace

IgnoreRules::~IgnoreRules() {
    if (m_pRepo) {
        const Git *pGit = fnGit();
        pGit->pfnFree(m_pRepo);
        pGit->pfnShutdown();
    }
}

bool IgnoreRules::ignoredInRepository(const std::string &szPath) const {
    int bIgnored = 0;
    return fnGit()->pfnIsIgnored(&bIgnored, m_pRepo, szPath.c_str()) == 0 && bIgnored;
}

bool IgnoreRules::open(const std::string &szRootReal, std::string *pszError) {
    const Git *pGit = fnGit();
    if (!pGit) {
        *pszError = s_szGitError;
        return false;
    }
    pGit->pfnInit();
    git_repository *pRepo = nullptr;
    if (pGit->pfnOpenExt(&pRepo, szRootReal.c_str(), 0, nullptr) == 0) {
        const char *szWork = pGit->pfnWorkdir(pRepo);
        std::string szWorkDir = szWork ? szWork : "";
        std::string szRoot = szRootReal + "/";
        if (!szWorkDir.empty() && szRoot.compare(0, szWorkDir.size(), szWorkDir) == 0) {
            m_pRepo = pRepo;
            m_szPrefix = szRoot.substr(szWorkDir.size());
            // A folder named on the command line is counted even when its repository ignores
            // it; the rules inside it still hold.
            m_bRepository = true;
            if (m_szPrefix.empty() || !ignoredInRepository(m_szPrefix))
                return true;
            m_bRepository = false;
            m_pRepo = nullptr;
        }
        pGit->pfnFree(pRepo);
    }
    // Outside a repository git reads no rules at all; a counter is asked to honour the tree's
    // .gitignore files anyway, so they are read through a repository of no objects whose work
    // tree is the root. Nothing is written anywhere.
    m_szPrefix.clear();
    pRepo = nullptr;
    if (pGit->pfnNew(&pRepo) == 0 && pGit->pfnSetWorkdir(pRepo, szRootReal.c_str(), 0) == 0) {
        m_pRepo = pRepo;
        return true;
    }
    const git_error *pError = pGit->pfnLastError ? pGit->pfnLastError() : nullptr;
    *pszError = pError && pError->message ? pError->message : "libgit2 failed";
    if (pRepo)
        pGit->pfnFree(pRepo);
    pGit->pfnShutdown();
    return false;
}

bool IgnoreRules::isIgnored(const std::string &szRelative, bool bFolder) const {
    if (!m_pRepo)
        return false;
    std::string szPath = m_szPrefix + szRelative;
    if (bFolder)
        szPath += '/';
    return ignoredInRepository(szPath);
}

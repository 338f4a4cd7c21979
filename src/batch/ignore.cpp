#include "batch/ignore.h"

#include <dlfcn.h>
#include <git2.h>
#include <git2/sys/repository.h>

namespace {

// libgit2 and the twenty libraries it pulls in cost every start of the batch command several
// times what counting a small file takes, so it is loaded only when a tree run reads ignore
// rules. The declarations still come from its header, so a changed signature fails the build.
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
};

template <typename T> bool fnBind(void *pLibrary, T &pfn, const char *szName) {
    pfn = reinterpret_cast<T>(dlsym(pLibrary, szName));
    return pfn != nullptr;
}

// The library once loaded, or null where it cannot be (then nothing is ignored, as when
// libgit2 fails). It stays loaded: unloading it would save nothing at the end of a run.
const Git *fnGit() {
    static const Git *pGit = []() -> const Git * {
        static Git git;
        git.pLibrary = dlopen("libgit2.so." LIBGIT2_SOVERSION, RTLD_NOW | RTLD_LOCAL);
        if (!git.pLibrary)
            return nullptr;
        void *p = git.pLibrary;
        if (fnBind(p, git.pfnInit, "git_libgit2_init") &&
            fnBind(p, git.pfnShutdown, "git_libgit2_shutdown") &&
            fnBind(p, git.pfnOpenExt, "git_repository_open_ext") &&
            fnBind(p, git.pfnWorkdir, "git_repository_workdir") &&
            fnBind(p, git.pfnFree, "git_repository_free") &&
            fnBind(p, git.pfnNew, "git_repository_new") &&
            fnBind(p, git.pfnSetWorkdir, "git_repository_set_workdir") &&
            fnBind(p, git.pfnIsIgnored, "git_ignore_path_is_ignored"))
            return &git;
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

void IgnoreRules::open(const std::string &szRootReal) {
    const Git *pGit = fnGit();
    if (!pGit)
        return;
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
                return;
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
        return;
    }
    if (pRepo)
        pGit->pfnFree(pRepo);
    pGit->pfnShutdown();
}

bool IgnoreRules::isIgnored(const std::string &szRelative, bool bFolder) const {
    if (!m_pRepo)
        return false;
    std::string szPath = m_szPrefix + szRelative;
    if (bFolder)
        szPath += '/';
    return ignoredInRepository(szPath);
}

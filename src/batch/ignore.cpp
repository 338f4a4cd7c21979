#include "batch/ignore.h"

#include <git2.h>
#include <git2/sys/repository.h>

IgnoreRules::~IgnoreRules() {
    if (m_pRepo) {
        git_repository_free(m_pRepo);
        git_libgit2_shutdown();
    }
}

bool IgnoreRules::ignoredInRepository(const std::string &szPath) const {
    int bIgnored = 0;
    return git_ignore_path_is_ignored(&bIgnored, m_pRepo, szPath.c_str()) == 0 && bIgnored;
}

void IgnoreRules::open(const std::string &szRootReal) {
    git_libgit2_init();
    git_repository *pRepo = nullptr;
    if (git_repository_open_ext(&pRepo, szRootReal.c_str(), 0, nullptr) == 0) {
        const char *szWork = git_repository_workdir(pRepo);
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
        git_repository_free(pRepo);
    }
    // Outside a repository git reads no rules at all; a counter is asked to honour the tree's
    // .gitignore files anyway, so they are read through a repository of no objects whose work
    // tree is the root. Nothing is written anywhere.
    m_szPrefix.clear();
    if (git_repository_new(&pRepo) == 0 &&
        git_repository_set_workdir(pRepo, szRootReal.c_str(), 0) == 0) {
        m_pRepo = pRepo;
        return;
    }
    if (pRepo)
        git_repository_free(pRepo);
    git_libgit2_shutdown();
}

bool IgnoreRules::isIgnored(const std::string &szRelative, bool bFolder) const {
    if (!m_pRepo)
        return false;
    std::string szPath = m_szPrefix + szRelative;
    if (bFolder)
        szPath += '/';
    return ignoredInRepository(szPath);
}

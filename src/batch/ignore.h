// The .gitignore rules of a tree, as git itself reads them (libgit2): inside a repository its
// own rules, .git/info/exclude and the user's excludes file; elsewhere the tree's .gitignore
// files alone.
#pragma once

#include <string>

struct git_repository;

class IgnoreRules {
  public:
    IgnoreRules() = default;
    ~IgnoreRules();
    IgnoreRules(const IgnoreRules &) = delete;
    IgnoreRules &operator=(const IgnoreRules &) = delete;

    // Reads the rules for the folder szRootReal (absolute, links resolved); without rules
    // nothing is ignored. False, with *pszError, when they cannot be read (libgit2 cannot be
    // loaded or fails): counting on would count what the rules leave out, without a word.
    bool open(const std::string &szRootReal, std::string *pszError);
    // Whether the rules come from a repository (its own files and the user's), so that they may
    // apply where no .gitignore file lies.
    bool inRepository() const { return m_pRepo && m_bRepository; }
    // Whether the entry at szRelative (below the root, "/"-separated) is ignored.
    bool isIgnored(const std::string &szRelative, bool bFolder) const;

  private:
    bool ignoredInRepository(const std::string &szPath) const;
    git_repository *m_pRepo = nullptr;
    bool m_bRepository = false; // m_pRepo is a repository found around the root
    std::string m_szPrefix;     // the root's path below the repository's work tree, "" or "a/b/"
};

// Reading a git repository's revisions for the diff command, and the line diff of two texts,
// both through libgit2: its object store (nothing is checked out) and its diff of buffers. The
// library is loaded when the diff command runs, as the ignore rules load it.
#pragma once

#include <string>
#include <vector>

struct git_repository;

// A file of a revision: its path below the work tree and its blob's id.
struct GitFile {
    std::string szPath;
    std::string szOid; // the 20 bytes of the blob's id
};

class GitRepo {
  public:
    GitRepo() = default;
    ~GitRepo();
    GitRepo(const GitRepo &) = delete;
    GitRepo &operator=(const GitRepo &) = delete;

    // Opens the repository the folder szFolder lies in; false with *pszError.
    bool open(const std::string &szFolder, std::string *pszError);
    // The files of revision szRevision (a commit, tag or tree, as git rev-parse names them),
    // regular files and links alike, in path order; false with *pszError.
    bool listRevision(const std::string &szRevision, std::vector<GitFile> *pFiles,
                      std::string *pszError) const;
    // The bytes of the blob szOid; false when it cannot be read.
    bool readBlob(const std::string &szOid, std::string *pszBytes) const;
    const std::string &path() const { return m_szPath; } // the folder it was opened from

  private:
    git_repository *m_pRepo = nullptr;
    std::string m_szPath;
};

// A run of changed lines between two texts, 1-based: the old text's lines lOldStart to
// lOldStart + lOldLines - 1 became the new text's lNewStart to lNewStart + lNewLines - 1.
struct LineHunk {
    long lOldStart, lOldLines, lNewStart, lNewLines;
};
// The changed lines of szOld and szNew (lines ending in "\n"), by git's own line diff, no
// context lines; false with *pszError when libgit2 cannot be loaded.
bool fnDiffLines(const std::string &szOld, const std::string &szNew, std::vector<LineHunk> *pHunks,
                 std::string *pszError);

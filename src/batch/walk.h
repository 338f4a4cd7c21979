// Walking the paths of a tree run: each folder's entries in the order of their paths, the files
// whose extension gives a style, version-control folders and ignored or excluded entries left
// out; symbolic links followed only inside the tree they lie in, each file and folder taken
// once, so that no link leads out of the tree or round in a loop.
#pragma once

#include "batch/ignore.h"
#include "batch/options.h"

#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

struct WalkEntry {
    std::string szPath;     // as found: the path as given, then "/" and each name below it
    short nLanguage;        // the language to count it as (FL_*); 0 for the one its name gives
    bool bNamed;            // named on the command line, not found by the walk
    std::string szError;    // why it cannot be counted; empty for a file to count
    std::string szLoadPath; // where its bytes are read from when not szPath (standard input)
};

// Whether --exclude or --exclude-dir leaves out the file at szRelative ("/"-separated, below
// the folder named): its name, its path, or one of its folders.
bool fnExcludedFile(const TreeOptions &opts, const std::string &szRelative);

struct WalkChild;
struct WalkFolder;

class TreeWalk {
  public:
    explicit TreeWalk(const TreeOptions &opts);
    ~TreeWalk();
    // The next entry in path order; false when every path is done.
    bool next(WalkEntry *pEntry);

  private:
    struct Root {
        std::string szPath;
        bool bListed; // named by --files-from: taken as a walk takes a file it finds
    };
    bool startRoot(WalkEntry *pEntry);
    bool startFile(const Root &root, WalkEntry *pEntry);
    bool takeChild(WalkFolder &folder, const WalkChild &child, WalkEntry *pEntry);
    bool enterFolder(const std::string &szPath, const std::string &szRelative, bool bRules,
                     WalkEntry *pEntry);
    bool excluded(const std::string &szName, const std::string &szRelative, bool bFolder) const;
    bool firstVisit(dev_t dev, ino_t ino);

    const TreeOptions &m_opts;
    std::vector<Root> m_roots;                        // the paths, in the order of their paths
    size_t m_nNextRoot = 0;                           // the next of them to start
    std::string m_szRootReal;                         // the current root, absolute and resolved
    std::unique_ptr<IgnoreRules> m_pIgnore;           // its rules; null with --no-ignore
    std::vector<std::unique_ptr<WalkFolder>> m_stack; // the folders being walked, outermost first
    std::set<std::pair<dev_t, ino_t>> m_seen;         // every file and folder taken so far
};

/*
 * Loads libgit2 at run time and uses it to list the files of a revision, read their blobs and diff
 * two texts line by line. Calls into the library go through one table of function pointers, which
 * gitLibrary() fills on first use. A GitRepo must be opened successfully before listRevision() or
 * readBlob() is called, as these use the table and m_pRepo unchecked. The ids that listRevision()
 * hands out are the ones readBlob() takes. fnDiffLines() needs no repository, so it checks for
 * itself that the library loaded.
 */
#include "batch/gitrepo.h"

#include <dlfcn.h>
#include <git2.h>

namespace {

// libgit2, loaded late for the reason ignore.cpp gives; the declarations still come from its
// header, so a changed signature fails the build.
struct GitLibrary {
    decltype(&git_libgit2_init) pfnInit = nullptr;
    decltype(&git_libgit2_shutdown) pfnShutdown = nullptr;
    decltype(&git_error_last) pfnLastError = nullptr;
    decltype(&git_repository_open_ext) pfnOpenExt = nullptr;
    decltype(&git_repository_free) pfnFree = nullptr;
    decltype(&git_revparse_single) pfnRevparse = nullptr;
    decltype(&git_object_peel) pfnPeel = nullptr;
    decltype(&git_object_free) pfnObjectFree = nullptr;
    decltype(&git_tree_walk) pfnTreeWalk = nullptr;
    decltype(&git_tree_entry_name) pfnEntryName = nullptr;
    decltype(&git_tree_entry_id) pfnEntryId = nullptr;
    decltype(&git_tree_entry_type) pfnEntryType = nullptr;
    decltype(&git_blob_lookup) pfnBlobLookup = nullptr;
    decltype(&git_blob_rawcontent) pfnBlobContent = nullptr;
    decltype(&git_blob_rawsize) pfnBlobSize = nullptr;
    decltype(&git_blob_free) pfnBlobFree = nullptr;
    decltype(&git_diff_buffers) pfnDiffBuffers = nullptr;
};

// T is deduced from the field, so the untyped address from dlsym takes the signature the header
// declares. False when the library has no such symbol.
template <typename T> bool bind(void *pLibrary, T &pfn, const char *szName) {
    pfn = reinterpret_cast<T>(dlsym(pLibrary, szName));
    return pfn != nullptr;
}

std::string s_szLoadError; // why gitLibrary() answered null

// Loaded and initialised once for the process; it stays loaded to the end of the run.
const GitLibrary *gitLibrary() {
    // The initialiser runs once, whatever its outcome: a failed load is not tried again, and later
    // calls answer null with s_szLoadError still holding the reason.
    static const GitLibrary *pGit = []() -> const GitLibrary * {
        static GitLibrary git;
        void *p = dlopen("libgit2.so." LIBGIT2_SOVERSION, RTLD_NOW | RTLD_LOCAL);
        if (!p) {
            // dlerror() clears its message when read, so it is called once and the result kept.
            const char *szWhy = dlerror();
            s_szLoadError = szWhy ? szWhy : "libgit2.so." LIBGIT2_SOVERSION " cannot be loaded";
            return nullptr;
        }
        if (!(bind(p, git.pfnInit, "git_libgit2_init") &&
              bind(p, git.pfnShutdown, "git_libgit2_shutdown") &&
              bind(p, git.pfnLastError, "git_error_last") &&
              bind(p, git.pfnOpenExt, "git_repository_open_ext") &&
              bind(p, git.pfnFree, "git_repository_free") &&
              bind(p, git.pfnRevparse, "git_revparse_single") &&
              bind(p, git.pfnPeel, "git_object_peel") &&
              bind(p, git.pfnObjectFree, "git_object_free") &&
              bind(p, git.pfnTreeWalk, "git_tree_walk") &&
              bind(p, git.pfnEntryName, "git_tree_entry_name") &&
              bind(p, git.pfnEntryId, "git_tree_entry_id") &&
              bind(p, git.pfnEntryType, "git_tree_entry_type") &&
              bind(p, git.pfnBlobLookup, "git_blob_lookup") &&
              bind(p, git.pfnBlobContent, "git_blob_rawcontent") &&
              bind(p, git.pfnBlobSize, "git_blob_rawsize") &&
              bind(p, git.pfnBlobFree, "git_blob_free") &&
              bind(p, git.pfnDiffBuffers, "git_diff_buffers"))) {
            s_szLoadError = "libgit2.so." LIBGIT2_SOVERSION " lacks a function the diff needs";
            return nullptr;
        }
        // Must come before any other libgit2 call; callers get the table only after it.
        git.pfnInit();
        return &git;
    }();
    return pGit;
}

// Returns a copy, since the library owns the message and a later call may replace it; szDefault
// stands in when there is none.
std::string lastError(const GitLibrary *pGit, const char *szDefault) {
    const git_error *pError = pGit->pfnLastError();
    return pError && pError->message ? pError->message : szDefault;
}

struct Listing {
    const GitLibrary *pGit;
    std::vector<GitFile> *pFiles;
};

// Called by the tree walk for each entry. szRoot is the folder's path with its trailing slash, or
// empty at the top, so "src/" and "main.c" give "src/main.c".
int takeEntry(const char *szRoot, const git_tree_entry *pEntry, void *pPayload) {
    Listing *pListing = (Listing *)pPayload;
    const GitLibrary *pGit = pListing->pGit;
    // Folders and submodules are no blobs. Returning 0 still lets the walk go down into a folder,
    // so its files arrive in later calls.
    if (pGit->pfnEntryType(pEntry) != GIT_OBJECT_BLOB)
        return 0;
    const git_oid *pOid = pGit->pfnEntryId(pEntry);
    // The id is copied as raw bytes, not hex, and may contain zeros, hence the explicit length.
    pListing->pFiles->push_back(GitFile{std::string(szRoot) + pGit->pfnEntryName(pEntry),
                                        std::string((const char *)pOid->id, GIT_OID_RAWSZ)});
    return 0;
}

int takeHunk(const git_diff_delta *, const git_diff_hunk *pHunk, void *pPayload) {
    ((std::vector<LineHunk> *)pPayload)
        ->push_back(
            LineHunk{pHunk->old_start, pHunk->old_lines, pHunk->new_start, pHunk->new_lines});
    return 0;
}

} // namespace

GitRepo::~GitRepo() {
    if (m_pRepo)
        gitLibrary()->pfnFree(m_pRepo);
}

bool GitRepo::open(const std::string &szFolder, std::string *pszError) {
    const GitLibrary *pGit = gitLibrary();
    if (!pGit) {
        *pszError = s_szLoadError;
        return false;
    }
    // Flags of 0 let libgit2 search the parent folders too, so szFolder may lie deep inside the
    // work tree.
    if (pGit->pfnOpenExt(&m_pRepo, szFolder.c_str(), 0, nullptr) != 0) {
        // Keeps the destructor from freeing a repository that was never opened.
        m_pRepo = nullptr;
        *pszError = lastError(pGit, "not in a git repository");
        return false;
    }
    m_szPath = szFolder;
    return true;
}

bool GitRepo::listRevision(const std::string &szRevision, std::vector<GitFile> *pFiles,
                           std::string *pszError) const {
    const GitLibrary *pGit = gitLibrary();
    git_object *pObject = nullptr, *pTree = nullptr;
    // Peeling follows a tag or commit to its tree. It yields a second object even when the
    // revision is already a tree, so both are freed below.
    if (pGit->pfnRevparse(&pObject, m_pRepo, szRevision.c_str()) != 0 ||
        pGit->pfnPeel(&pTree, pObject, GIT_OBJECT_TREE) != 0) {
        *pszError = lastError(pGit, "not a revision");
        // Set when the name resolved but has no tree, as for a blob.
        if (pObject)
            pGit->pfnObjectFree(pObject);
        return false;
    }
    Listing listing{pGit, pFiles};
    int nWalked = pGit->pfnTreeWalk((const git_tree *)pTree, GIT_TREEWALK_PRE, takeEntry, &listing);
    // Entries gathered before the failure stay in *pFiles.
    if (nWalked != 0)
        *pszError = lastError(pGit, "the revision's tree cannot be read");
    pGit->pfnObjectFree(pTree);
    pGit->pfnObjectFree(pObject);
    return nWalked == 0;
}

bool GitRepo::readBlob(const std::string &szOid, std::string *pszBytes) const {
    const GitLibrary *pGit = gitLibrary();
    git_oid oid;
    // szOid must be the raw id of a GitFile, exactly as long as oid.id.
    std::copy(szOid.begin(), szOid.end(), oid.id);
    git_blob *pBlob = nullptr;
    if (pGit->pfnBlobLookup(&pBlob, m_pRepo, &oid) != 0)
        return false;
    // Copied by size, as a blob may hold zero bytes, and before the free that ends the buffer's
    // life.
    pszBytes->assign((const char *)pGit->pfnBlobContent(pBlob), (size_t)pGit->pfnBlobSize(pBlob));
    pGit->pfnBlobFree(pBlob);
    return true;
}

bool fnDiffLines(const std::string &szOld, const std::string &szNew, std::vector<LineHunk> *pHunks,
                 std::string *pszError) {
    const GitLibrary *pGit = gitLibrary();
    if (!pGit) {
        *pszError = s_szLoadError;
        return false;
    }
    git_diff_options options = GIT_DIFF_OPTIONS_INIT;
    // The default of three context lines would count unchanged lines into each hunk.
    options.context_lines = 0;
    options.interhunk_lines = 0;
    // The texts are the model's lines, never binary; git's guess must not drop a change.
    options.flags = GIT_DIFF_FORCE_TEXT;
    if (pGit->pfnDiffBuffers(szOld.data(), szOld.size(), nullptr, szNew.data(), szNew.size(),
                             nullptr, &options, nullptr, nullptr, takeHunk, nullptr, pHunks) != 0) {
        *pszError = lastError(pGit, "the diff failed");
        return false;
    }
    return true;
}

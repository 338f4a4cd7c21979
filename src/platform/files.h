// Replacing files whole and the temporaries that takes. Private to src/platform.
#pragma once

#include <string>

namespace platform {

// The file szPath names once every symbolic link on the way is followed: a link kept among a
// user's dotfiles must be written through, not replaced by a plain file. szPath itself when it
// is no link or does not exist. Empty, with errno set, when the links go round in a loop
// (ELOOP) or when a link lies in a sticky folder that others may write to and belongs neither
// to this user nor to the folder's owner (EACCES): the kernel would not follow such a link for
// an open (fs.protected_symlinks), and a write must not follow it through a rename either, or a
// link planted in /tmp would make the user overwrite a file of their own.
std::string followLinks(const std::string &szPath);
// The file a replacement of szPath writes: followLinks's, when that is a plain file or none
// yet. Empty for anything else, since a rename over a device, a FIFO or a folder would
// destroy what the name stood for.
std::string replaceableTarget(const std::string &szPath);

// A file being written to replace a target whole. Where the file system allows it, the file has
// no name until it is put in place, so that a process killed while it writes leaves nothing
// behind; elsewhere it is a hidden temporary beside the target, removed when it is abandoned
// and, should the process be interrupted by a signal, by the signal's handler.
struct Replacement {
    int fd = -1;          // open for writing; -1 when none could be made
    std::string szTarget; // what it replaces
    std::string szTemp;   // its name while it has one
};
// Begins the replacement of szTarget (a replaceableTarget); false with errno set.
bool beginReplacement(const std::string &szTarget, Replacement *pRepl);
// Flushes the file to the disk, gives it the target's name and closes it; false with errno set,
// the target then as it was.
bool commitReplacement(Replacement *pRepl);
// Throws the file away; the target stays as it was.
void abandonReplacement(Replacement *pRepl);

// A new, empty temporary in szTarget's directory with a short name of its own, so that a
// target whose name is near the file system's limit can still be replaced by a rename. The
// open descriptor, or -1 with errno set; *pszTemp is its path.
int makeTempBeside(const std::string &szTarget, std::string *pszTemp);

// Writes all of nSize bytes; false on the first failure, errno set.
bool writeAllTo(int fd, const char *pData, size_t nSize);

} // namespace platform

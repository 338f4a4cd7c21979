// Replacing files whole and the temporaries that takes. Private to src/platform.
#pragma once

#include <string>

namespace platform {

// The file szPath names once every symbolic link on the way is followed: a link kept among a
// user's dotfiles must be written through, not replaced by a plain file. szPath itself when it
// is no link or does not exist; empty when the links go round in a loop.
std::string followLinks(const std::string &szPath);
// The file a replacement of szPath writes: followLinks's, when that is a plain file or none
// yet. Empty for anything else, since a rename over a device, a FIFO or a folder would
// destroy what the name stood for.
std::string replaceableTarget(const std::string &szPath);
// A new, empty temporary in szTarget's directory with a short name of its own, so that a
// target whose name is near the file system's limit can still be replaced by a rename. The
// open descriptor, or -1 with errno set; *pszTemp is its path.
int makeTempBeside(const std::string &szTarget, std::string *pszTemp);
// Writes all of nSize bytes; false on the first failure, errno set.
bool writeAllTo(int fd, const char *pData, size_t nSize);

} // namespace platform

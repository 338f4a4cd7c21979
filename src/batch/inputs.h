// The inputs of the batch command that are not paths to read: standard input, kept where the
// loader can read it as it reads a file, and the lists of paths --files-from names.
#pragma once

#include <string>
#include <vector>

// Reads standard input to its end into an anonymous file of this process and gives the path
// the loader opens it by; false with *pszError when it cannot be read or kept.
bool fnKeepStandardInput(std::string *pszPath, std::string *pszError);

// The paths of the list szList ("-" for standard input): one a line, or each ending with a
// zero byte when bNul (as git ls-files -z writes them); empty entries are passed by, and a
// line's carriage return is part of the name only in a NUL-separated list. False with
// *pszError when the list cannot be read.
bool fnReadPathList(const std::string &szList, bool bNul, std::vector<std::string> *pPaths,
                    std::string *pszError);

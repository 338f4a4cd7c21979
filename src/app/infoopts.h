// The two options every program of the package answers before anything else starts, so that
// they work without a display: --help and --version, both on standard output.
#pragma once

#include <cstdio>
#include <cstring>

#ifndef TQ_VERSION
#error "the build gives every program TQ_VERSION"
#endif

// Answers szArg when it is --help (or -h) or --version; true when it was one of them.
inline bool fnAnswerInfoOption(const char *szArg, const char *szProgram, const char *szUsage) {
    if (std::strcmp(szArg, "--help") == 0 || std::strcmp(szArg, "-h") == 0) {
        std::fputs(szUsage, stdout);
        return true;
    }
    if (std::strcmp(szArg, "--version") == 0) {
        std::printf("%s %s\n", szProgram, TQ_VERSION);
        return true;
    }
    return false;
}

// The status of a program that answered an info option: 0, or 1 when standard output failed.
inline int fnInfoStatus() {
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

// A program run as from a terminal: a shell command line, with its standard output, its
// standard error (kept apart in a file of dir) and its exit status.
#pragma once

#include "support/temp_dir.h"

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

struct RunResult {
    int nStatus; // the exit status; -1 when the program did not exit
    std::string szOut;
    std::string szErr;
};

// The caller quotes the command line.
inline RunResult runShell(const TempDir &dir, const std::string &szCommand) {
    std::string szErrFile = dir.file("stderr.txt");
    RunResult result{-1, "", ""};
    FILE *pPipe = popen((szCommand + " 2>'" + szErrFile + "'").c_str(), "r");
    if (!pPipe)
        return result;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pPipe)) > 0)
        result.szOut.append(buf.data(), n);
    int nWait = pclose(pPipe);
    result.nStatus = WIFEXITED(nWait) ? WEXITSTATUS(nWait) : -1;
    result.szErr = dir.read("stderr.txt");
    return result;
}

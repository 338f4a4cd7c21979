// Running tallyquill-cli as a user does: a process with arguments, standard output, standard
// error and an exit status.
#pragma once

#include "support/temp_dir.h"

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

struct RunResult {
    int nStatus;
    std::string szOut;
    std::string szErr;
};

// Runs tallyquill-cli with its home in dir; arguments are passed to the shell quoted.
inline RunResult runCli(const TempDir &dir, const std::string &szArgs) {
    std::string szErrFile = dir.file("stderr.txt");
    std::string szCommand = "TALLYQUILL_HOME='" + dir.file("home") + "' '" TQ_CLI "' " + szArgs +
                            " 2>'" + szErrFile + "'";
    RunResult result{-1, "", ""};
    FILE *pPipe = popen(szCommand.c_str(), "r");
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pPipe)) > 0)
        result.szOut.append(buf.data(), n);
    int nWait = pclose(pPipe);
    result.nStatus = WIFEXITED(nWait) ? WEXITSTATUS(nWait) : -1;
    result.szErr = dir.read("stderr.txt");
    return result;
}

// Running tallyquill-cli as a user does: a process with arguments, standard output, standard
// error and an exit status.
#pragma once

#include "support/run_command.h"

#include <string>

// Runs tallyquill-cli with its home in dir; arguments are passed to the shell quoted.
inline RunResult runCli(const TempDir &dir, const std::string &szArgs) {
    return runShell(dir, "TALLYQUILL_HOME='" + dir.file("home") + "' '" TQ_CLI "' " + szArgs);
}

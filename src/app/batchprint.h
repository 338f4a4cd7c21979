// The print half of the batch command, run by tallyquill-cli-print.
#pragma once

// Runs one batch command that needs the printer; returns the process exit status (0 done, 1
// the file, its mask file or the job failed, 2 a usage error).
int fnRunBatchPrint(int argc, char **argv);

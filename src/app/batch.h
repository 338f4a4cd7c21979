// The batch front end: the program's own load, masking and counting sequences, with
// message boxes on standard error and the results on standard output.
#pragma once

// Runs one batch command; returns the process exit status (0 done, 1 the file or its mask
// file failed, 2 a usage error).
int fnRunBatch(int argc, char **argv);

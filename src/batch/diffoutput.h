// The forms of the diff command's output: a table of the changed files, CSV and JSON of every
// file, each with the totals per language and over all.
#pragma once

#include "batch/diff.h"

#include <cstdio>

// Writes the results (in path order) in the form the options ask for, the files that could
// not be compared on standard error; the exit status: 0, or 1 when a file failed or the output
// could not be written.
int fnWriteDiff(const TreeOptions &opts, const std::string &szFrom, const std::string &szTo,
                const std::vector<DiffResult> &results, FILE *pOut);

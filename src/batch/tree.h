// A tree run: the walk, the counting threads and the output, in path order.
#pragma once

#include "batch/options.h"

// Counts every file of the paths and writes the output; returns the exit status: 0 when every
// file was counted, 1 when one failed or the output could not be written.
int fnRunTree(const TreeOptions &opts);

// The processors this process may run on: the default number of counting threads.
int fnProcessorCount();

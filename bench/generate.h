// Deterministic source files of realistic shape for the benchmarks.
#pragma once

#include <string>

// About 30 bytes a line: functions with comments, strings, blank lines and nested blocks.
std::string fnGenerateC(long nLines);
// Fixed-form program units with comment, continuation and labelled lines.
std::string fnGenerateFortran(long nLines);

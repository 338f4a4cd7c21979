// Counting a file's lines for a report without keeping them: the lines are classified as they
// are read, a buffer at a time, and only their counts are kept. A batch report needs nothing
// else, and building the line store cost it more than reading and classifying did.
#pragma once

#include "model/options.h"
#include "model/report.h"

struct LoadedFile;

// Whether fnStreamCount counts files of this style by these settings: C and files of no style
// by either rule set, FORTRAN 77 by the classic rules; the caller loads anything else.
bool fnCanStreamCount(const Settings &settings, short nStyle);
// Counts szPath in the file's current style as fnReadFileToCount, the classification and
// fnCountLines over every line would: 1 with *pCounts (no line masked); 0 with the load's
// diagnostics in the file when it cannot be read, is not text (the modern rules) or a line is
// too large; -1, with nothing told, for a file or a line too large to be counted this way (the
// caller loads it); with bPassBinary, 2, with nothing told, for a file whose start holds a zero
// byte, as git tells binary files (the classic rules' walk passes such files by). The line
// store is left as it was.
int fnStreamCount(LoadedFile *pFile, const Settings &settings, const char *szPath,
                  LineCounts *pCounts, bool bPassBinary = false);

// The Printer Lines mode of the screen: the loaded file turned into its printer lines.
#pragma once

#include "platform/win.h"

struct PrintRecords;

// Replaces every line of the records' file by its printer lines, in order, measuring the printer
// once (the composition's measuring step). Nonzero on success; afterwards the line count and the
// metrics' page count describe the stored pieces. On failure (reported by message, owned by
// hwnd) the store is left empty: line count 0.
//
// Each stored piece holds its text without the line-number prefix or its blanks and without
// right justification: painting puts the prefix of the stored line's own index in front and
// justifies continuations itself. The prefix used for wrapping is that of the stored index of
// the file line's first piece, so that a painted row is as wide as the printer line.
// Every piece after the first of a file line has LI_CONTINUATION; no piece has
// LI_CONT_EXEMPT (see screenlines.cpp). The masks and the reserved bits of the file line's word
// go to each of its pieces; the classification bits are left for the next classification.
int fnBuildScreenLinesStore(HWND hwnd, const PrintRecords &records);

// Read File's step in the Printer Lines mode, after the load: the pieces stored, the report's
// page limits set to every page, the blank lines of the pieces marked and the classification in
// the file's style left for later. Nonzero on success; on failure the store is empty.
int fnReadPrinterLines(HWND hwnd, const PrintRecords &records);

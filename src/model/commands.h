// The model's part of the main window's file and report commands, shared by the desktop
// program and the batch front end so that both count by the same sequence. What went wrong is
// in the file's diagnostics; the caller shows it.
#pragma once

#include "model/options.h"
#include "model/types.h"

struct LoadedFile;

// Read File from the reset of the read position to the emptied report: load szPath, classify
// with style None (blank lines known, Functions list emptied), take the style from szName
// unless bKeepStyle, clear bFunctionsDone, empty the report. 1 when the file is loaded.
int fnReadFileModel(LoadedFile *pFile, const Settings &settings, const char *szPath,
                    const char *szName, bool bKeepStyle);

// Read File for a caller that classifies in the file's style before anything reads the lines'
// words (the batch's counting commands): the same, without the run in style None, whose blank
// bits the classification would clear again at once. It was a tenth of a count's time.
int fnReadFileToCount(LoadedFile *pFile, const Settings &settings, const char *szPath,
                      const char *szName);

// Show Functions: classify in the file's style and build the Functions list.
void fnShowFunctionsModel(LoadedFile *pFile, const Settings &settings);

// Show Report: classify first when not yet done, then build the report for szName; the
// printer's lines per page place the pages of the Printer Lines mode.
void fnShowReportModel(LoadedFile *pFile, const Settings &settings, WORD nLinesPerPage,
                       const char *szName);
// The same report for a caller that never shows the Functions list (the batch's report): the
// list is not built, nor FORTRAN's units looked for, which was a quarter of a FORTRAN count.
void fnShowCountReport(LoadedFile *pFile, const Settings &settings, WORD nLinesPerPage,
                       const char *szName);

// Masks lines lFirst..lLast (0-based, inclusive, within the file) the way direct masking does:
// the shown bit first, then the committed bit from it.
void fnMaskLines(LoadedFile *pFile, LONG lFirst, LONG lLast);

// The model's part of the main window's file and report commands, shared by the desktop
// program and the batch front end so that both count by the same sequence.
#pragma once

#include "platform/win.h"

// Set once the lines were classified and the Functions list built for the current file and
// style; cleared by every load. Starts 0.
extern WORD g_bFunctionsDone;

// Read File from the reset of the read position to the emptied report: load szPath, classify
// with style None (blank lines known, Functions list emptied), take the style from szName
// unless bKeepStyle, clear g_bFunctionsDone, empty the report. 1 when the file is loaded.
int fnReadFileModel(HWND hwnd, const char *szPath, const char *szName, bool bKeepStyle);

// Read File for a caller that classifies in the file's style before anything reads the lines'
// words (the batch's counting commands): the same, without the run in style None, whose blank
// bits the classification would clear again at once. It was a tenth of a count's time.
int fnReadFileToCount(HWND hwnd, const char *szPath, const char *szName);

// Show Functions: classify in the current style and build the Functions list.
void fnShowFunctionsModel();

// Show Report: classify first when not yet done, then build the report for szName.
void fnShowReportModel(const char *szName);
// The same report for a caller that never shows the Functions list (the batch's report): the
// list is not built, nor FORTRAN's units looked for, which was a quarter of a FORTRAN count.
void fnShowCountReport(const char *szName);

// Masks lines lFirst..lLast (0-based, inclusive, within the file) the way direct masking does:
// the shown bit first, then the committed bit from it.
void fnMaskLines(LONG lFirst, LONG lLast);

// Print jobs: the file, the masked file and the report on paper, with the Cancel box and the
// abort procedure they share.
#pragma once

#include "platform/win.h"
#include "print/metrics.h"

#include <string>

// The one print job a process runs at a time, whose abort procedure the printing system calls
// with no more than the printer's context: its state is the process's.
// 1 once the user cancelled in the Cancel box; cleared at the start of each job.
extern WORD bPrintAborted;
// The modeless Cancel box while it exists, otherwise NULL.
extern HWND hCancelBox;
// Pages the last job of the file or the report completed; 0 when it printed none, as a page
// range beyond the file's last page does.
extern LONG lPagesPrinted;

// Prints every line of the records' file as printer lines on the printer the Print dialog
// returns, masked lines shaded light gray (nMasked 0) or blacked out (nMasked 1) as the GDI
// version says, szHeader centred above each page and the page number below. 0 when the job
// was printed to its end; 1 with nothing loaded, the dialog cancelled, a failure of the
// printing system or the user's cancel.
int fnPrintFile(HWND hwnd, HINSTANCE hInstance, const PrintRecords &records, const char *szHeader,
                int nMasked);
// Loads the next file of a job into the records' file and names its header: 1 when it did, 0
// when the job has no more files, -1 when the file failed (it has said why).
typedef int (*NEXTFILEPROC)(void *pContext, const char **pszHeader);
// fnPrintFile for several files in one document: the first is loaded already and headed
// szHeader, pfnNext brings each next one. Every file starts on a page of its own, numbered -1-
// on; a file that fails drops the document, so that nothing is printed. lPagesPrinted counts
// the pages of all files.
int fnPrintFiles(HWND hwnd, HINSTANCE hInstance, const PrintRecords &records, const char *szHeader,
                 int nMasked, NEXTFILEPROC pfnNext, void *pContext);
// The same for the Printer Lines mode, where the line store already holds the printer lines:
// each stored line is one printed line, with the prefix of its own index (blanks for a
// continuation, which is pushed against the right margin when the orphan adjustment is Right).
int fnPrintScreenLines(HWND hwnd, HINSTANCE hInstance, const PrintRecords &records,
                       const char *szHeader, int nMasked);
// Prints the report's lines of the records' file plainly in the printer's default font on the
// default printer, without a dialog. 0 when printed to its end; 1 without a printer or a report,
// or after a failure or a cancel.
int fnPrintReport(HWND hwnd, HINSTANCE hInstance, const PrintRecords &records);
// szMessage ("Could not print file"), and after a blank line why the printing system failed the
// last job, when the job reached it and it said.
std::string fnPrintFailureText(const char *szMessage);

// The abort procedure: serves the Cancel box and the program's windows while the printing
// system spools; nonzero to go on printing.
BOOL ABORTPROC(HDC hdcPrn, int nError);
INT_PTR CANCELDLGPROC(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
// The header centred above the text area and "-nPage-" centred below it.
void fnPageFrame(HDC hdcPrn, const PageMetrics &pm, const char *szHeader, LONG nPage);
// The printer lines a job of the file prints, 0-based from the file's first: the dialog's page
// range, or every line when it chose All.
void fnPrinterLineRange(const PRINTDLG *pDlg, WORD nLinesPerPage, LONG *plBegin, LONG *plEnd);

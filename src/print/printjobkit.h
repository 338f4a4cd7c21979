// What the file and report jobs share: the windows, the Cancel box and the abort procedure
// around a job, and its document's start.
#pragma once

#include "platform/win.h"
#include "print/metrics.h"

struct PrintJobProcs {
    DLGPROC lpfnCancelDlg;    // the Cancel box's procedure instance
    PRINTABORTPROC lpfnAbort; // the abort procedure's
};

// Disables the program's windows (the records'), clears bPrintAborted, creates the Cancel box
// owned by hwnd and hands ABORTPROC to the printer.
void fnStartPrintJob(HWND hwnd, HINSTANCE hInstance, HDC hdcPrn, const PrintRecords &records,
                     PrintJobProcs *pProcs);
// Whether the job in progress has asked the printing system for its printer yet: only then is
// the system's reason for a failure the job's (fnPrintFailureText).
void fnAskingPrinter(bool bAsked);
// STARTDOC with the product's name as the document's.
int fnStartDoc(HDC hdcPrn);
// Unless the user cancelled: the windows enabled again and the Cancel box destroyed. The
// procedure instances are released.
void fnFinishPrintJob(PrintJobProcs *pProcs);

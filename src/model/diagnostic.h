// What went wrong in a step of the model, told the way the desktop has always told it: the
// exact text and caption of its message box, and a code for a caller that acts on the reason
// (the batch command tells a missing file from a file with a line too long). The model opens no
// window; whoever called it shows what it returned, in order.
#pragma once

#include <string>
#include <vector>

enum DiagnosticCode : short {
    DG_CANNOT_READ,    // the file is missing, cannot be opened, is no plain file or a read failed
    DG_TOO_LARGE,      // the file is larger than 2 GiB
    DG_LINE_TOO_LARGE, // a line is longer than 1000 characters once its tabs are spaces
    DG_TOO_MANY_LINES, // more lines than a 32-bit count holds
    DG_NO_MEMORY,      // an allocation was refused
    DG_MASK_FILE,      // the .GRA file could not be read or written
    DG_QUESTION,       // the caller must ask before the step goes on
    DG_NOT_TEXT,       // the modern rules: the file holds a zero byte near its start
};

struct Diagnostic {
    DiagnosticCode nCode;
    std::string szText;    // the message box's text
    std::string szCaption; // its caption
    int nErrno = 0;        // DG_CANNOT_READ: the system's reason when open() itself failed; 0
};

#define SZ_CAPTION "Tallyquill"

typedef std::vector<Diagnostic> Diagnostics;

inline void fnDiagnose(Diagnostics *pDiagnostics, DiagnosticCode nCode, const char *szText,
                       const char *szCaption = SZ_CAPTION, int nErrno = 0) {
    pDiagnostics->push_back(Diagnostic{nCode, szText, szCaption, nErrno});
}

// Classifying lines as blank, comment or program, and the classification run that the
// Show Functions command performs.
#pragma once

#include "platform/win.h"

// Space, tab, LF, VT, FF, CR. Bytes 128-255 are not white space.
inline bool fnIsWhite(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool fnIsBlankText(const char *szText);

// Removes leading and trailing white space in place.
void fnTrim(char *szText);
// a-z to A-Z, other bytes unchanged, in place.
void fnUpcase(char *szText);

// Queue clear, classification bits cleared, fnClassifyLines, fnBuildFunctionsList.
void fnClassificationRun(short nStyle);
void fnClassifyLines(short nStyle);

void fnClassifyNone();
// Blank, comment and program lines of a C/C++ file, and where each line ends inside an open
// block comment or string literal.
void fnClassifyCPass1();
// p is just after a string literal's opening quote (or at the start of a line that began
// inside one): returns just after the closing quote, or NULL when the line ends inside the
// literal. A backslash hides the character after it.
const char *fnStringEnd(const char *p);
void fnClassifyFortran();

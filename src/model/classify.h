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
void fnClassifyCPass1();
void fnClassifyFortran();

// The language a source file is written in, as its name tells. The classic rules know three
// styles by the letter after the name's first dot; the modern rules read the extension after
// its last dot and tell C from C++ and fixed-form FORTRAN from free form. Each language belongs
// to one style, whose line categories it shares; free-form FORTRAN has a classifier of its own.
#pragma once

#include "model/options.h"

struct LoadedFile;

// Languages in the order totals list them; the names are the reports' and tables'.
#define FL_C 1         // "C"
#define FL_CPP 2       // "C++"
#define FL_FORTRAN77 3 // "FORTRAN 77": fixed form
#define FL_FORTRAN90 4 // "FORTRAN 90": free form
#define FL_NONE 5      // "None"

// The style a language counts in: FS_C, FS_FORTRAN or FS_NONE.
short fnLanguageStyle(short nLanguage);
// A style's own language: FL_C, FL_FORTRAN77 or FL_NONE.
short fnStyleLanguage(short nStyle);
// "C", "C++", "FORTRAN 77", "FORTRAN 90" or "None".
const char *fnLanguageText(short nLanguage);
// The language of a bare file name by the extension after its last dot (case aside, except
// that ".C" is C++): FL_NONE for any other extension or none.
short fnExtensionLanguage(const char *szName);
// The language a file of this name loads as by the rules: under the classic rules the style's
// own, by the letter after the first dot.
short fnNameLanguage(const char *szName, short nRules);
// The file's language where it belongs to the file's style; the style's own where the style was
// chosen since (the General Options dialog chooses styles, not languages).
short fnFileLanguage(const LoadedFile *pFile);
// Sets the file's style and language together.
void fnSetFileLanguage(LoadedFile *pFile, short nLanguage);

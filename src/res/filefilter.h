// The filter pairs of the file dialogs: a description shown to the user, then its patterns,
// each zero-terminated, the list ended by an empty text.
#pragma once

// Every file is "*" here: "*.*" would hide the names without a dot (Makefile, programs).
static const char szSourceFileFilter[] = "C/C++ Files (*.c; *.cpp)\0*.c;*.cpp;*.cxx\0"
                                         "Fortran Files (*.f; *.for)\0*.f;*.for\0"
                                         "Every File (*)\0*\0";
#define SOURCE_DEFAULT_EXT "c"

// The .GRA mask file: the committed masks of the loaded file, one bit a line behind a 30-byte
// text header, beside the source file (the current directory) under the source's bare name
// with ".GRA" in place of everything from its first ".".
#pragma once

#include "platform/win.h"

#include <string>

#define GRA_HEADER_SIZE 30

// 1 when the .GRA file of szName can be opened for reading, else 0.
int fnGraExists(HWND hwnd, const char *szName);
// 1 when the file could not be prepared for lack of memory; 0 otherwise: written, or its own
// error message shown.
int fnSaveGra(HWND hwnd, const char *szName);
// 0 when masks were applied; 1 when an error was shown or the user cancelled.
int fnApplyGra(HWND hwnd, const char *szName);

// The fixed substitution every mask byte holding line bits is stored through, and its inverse.
BYTE fnGraEncodeByte(BYTE b);
BYTE fnGraDecodeByte(BYTE b);

// ".GRA" in place of everything from the first "." of the bare name; appended when none.
std::string fnGraFileName(const char *szName);

// The Save .GRA File command: asks before overwriting, saves, reports a failed save.
// 0 when the file was written, 1 when nothing was written (cancelled or failed).
int fnSaveGraCommand(HWND hwnd, const char *szName);
// The Apply .GRA File command's file part: fnApplyGra's result; 0 means the caller repaints
// the main window and clears the Functions list's click marks.
int fnApplyGraCommand(HWND hwnd, const char *szName);

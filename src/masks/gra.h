// The .GRA mask file: the committed masks of the loaded file, one bit a line behind a 30-byte
// text header, beside the source file (the current directory) under the source's bare name
// with ".GRA" in place of everything from its first ".".
#pragma once

#include "model/diagnostic.h"
#include "model/options.h"
#include "model/types.h"

#include <string>

#define GRA_HEADER_SIZE 30

struct LoadedFile;

// How a command asks before it goes on (DG_QUESTION, its text and caption): true to go on. The
// desktop asks the user; the batch command answers as its --yes says.
struct GraAsk {
    bool (*pfnAsk)(void *pContext, const Diagnostic &question);
    void *pContext;
};

// Each function finds the .GRA file of szName in the folder szDir, or in the current directory
// (the loaded file's, which file selection made current) when szDir is NULL.

// 1 when the .GRA file of szName can be opened for reading, else 0.
int fnGraExists(const char *szName, const char *szDir = nullptr);
// 1 when the file could not be prepared for lack of memory; 0 otherwise: written, or why not
// in the file's diagnostics. The header records the settings' screen-line mode.
int fnSaveGra(LoadedFile *pFile, const Settings &settings, const char *szName,
              const char *szDir = nullptr);
// 0 when masks were applied; 1 when the file's diagnostics say why not or the user cancelled.
int fnApplyGra(LoadedFile *pFile, const char *szName, const GraAsk &ask,
               const char *szDir = nullptr);

// The fixed substitution every mask byte holding line bits is stored through, and its inverse.
BYTE fnGraEncodeByte(BYTE b);
BYTE fnGraDecodeByte(BYTE b);

// ".GRA" in place of everything from the first "." of the bare name; appended when none.
std::string fnGraFileName(const char *szName);

// The Save .GRA File command: asks before overwriting, saves, tells of a failed save.
// 0 when the file was written, 1 when nothing was written (cancelled or failed).
int fnSaveGraCommand(LoadedFile *pFile, const Settings &settings, const char *szName,
                     const GraAsk &ask, const char *szDir = nullptr);
// The Apply .GRA File command's file part: fnApplyGra's result; 0 means the caller repaints
// the main window and clears the Functions list's click marks.
int fnApplyGraCommand(LoadedFile *pFile, const char *szName, const GraAsk &ask,
                      const char *szDir = nullptr);

// Reading a source file into the line store.
#pragma once

#include "model/options.h"
#include "model/types.h"

struct LoadedFile;

// How much of a file's start is looked at for a zero byte, as git looks to tell binary files
// from text (the modern rules count text only).
#define TEXT_PROBE_BYTES 8000

// Marks the saved file position as not taken: the next chunk starts at the file's beginning.
void fnResetFileRead(LoadedFile *pFile);
// Loads szPath into the file's line store, replacing what it held, with the settings' spaces
// per tab; 1 when loaded, 0 otherwise, with the reason in the file's diagnostics. A line too
// large (DG_LINE_TOO_LARGE) means the caller closes the file.
int linesplit(LoadedFile *pFile, const Settings &settings, const char *szPath);
// Reads the next chunk of szPath into the read buffer; 1 with *pnRead set, 0 on failure.
int fnReadFileChunk(LoadedFile *pFile, const char *szPath, int *pnRead);
// Size of an open file, its position kept.
long long fnFileSize(int fd);
// Opens szPath for reading when it is a plain file, without ever waiting on a FIFO or device;
// -1 otherwise, with *pszWhyNot the reason to show after "Not reading file: ", or NULL when
// open() itself failed (errno then says why).
// *plSize, when asked for, is the file's size then.
int fnOpenRegularFile(const char *szPath, const char **pszWhyNot, long long *plSize = nullptr);
// fnOpenRegularFile, with "Not reading file" and the reason in the file's diagnostics when it
// cannot be opened.
int fnOpenToRead(LoadedFile *pFile, const char *szPath, long long *plSize = nullptr);
// 130, 131 or 132, from the character after the first "." of the bare name.
short fnFileStyle(const char *szName);
// Longest line; sets the line width: that, or the printer's characters per line when more.
int fnLineWidth(LoadedFile *pFile, short nCharsPerLine);

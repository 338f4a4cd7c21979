// Reading a source file into the line store.
#pragma once

#include "platform/win.h"

// Marks the saved file position as not taken: the next chunk starts at the file's beginning.
void fnResetFileRead();
// Loads szPath into the line store, replacing what it held; 1 when loaded, 0 otherwise.
int linesplit(HWND hwnd, const char *szPath);
// Reads the next chunk of szPath into the read buffer; 1 with *pnRead set, 0 on failure.
int fnReadFileChunk(HWND hwnd, const char *szPath, int *pnRead);
// Size of an open file, its position kept.
long long fnFileSize(int fd);
// Opens szPath for reading when it is a plain file, without ever waiting on a FIFO or device;
// -1 otherwise, with *pszWhyNot the reason to show after "Not reading file: ", or NULL when
// open() itself failed.
int fnOpenRegularFile(const char *szPath, const char **pszWhyNot);
// 130, 131 or 132, from the character after the first "." of the bare name.
short fnFileStyle(const char *szName);
// Longest line; refreshes the page metrics and sets the line width.
int fnLineWidth(HWND hwnd);
// Sends Close File to the window, as a line too large requires; installed by the shell.
extern void (*g_pfnSendCloseFile)(HWND hwnd);

// For tests only: nSlices splits every load into that many slices, taken in turn by at most
// eight threads (0: a slice for each processor allowed, at most 8, for files of at least
// lMinBytes; lMinBytes < 0: the usual threshold), and pfnBetweenPasses (may be NULL) runs
// between counting the slices and splitting them.
void fnTestLoaderSlices(unsigned nSlices, long long lMinBytes, void (*pfnBetweenPasses)());
// For tests only: how many slices the last load was split into; 0 when it was split serially.
unsigned fnTestLoaderSlicesUsed();

// Choosing the source file through the companion program, which answers in "FileName32".
#pragma once

#include "platform/win.h"

#include <cstring>
#include <string>

#define INI_SEC_FILENAME32 "FileName32"
#define INI_KEY_STATUS "status"
#define INI_KEY_FILENAME "filename"
#define INI_KEY_TITLENAME "titlename32"
#define PICK_STATUS_RUNNING 0
#define PICK_STATUS_CANCELLED 2

// Each request has a section of its own, "FileName32.<process>.<request>", whose name the
// companion finds in this variable: two programs reading files at the same time then each take
// their own answer, and no answer of an earlier session is ever taken for a new one. The keys
// are the three of "FileName32".
#define PICK_SECTION_VARIABLE "TALLYQUILL_PICK_SECTION"

// The section a companion answers in: the one szTold names when it is a request's, else
// "FileName32" (a companion started by hand). Only a request's name is taken, so that the
// variable cannot aim an answer at the settings.
inline std::string fnAnswerSection(const char *szTold) {
    const size_t nPrefix = sizeof INI_SEC_FILENAME32; // with the "."
    if (!szTold || std::strncmp(szTold, INI_SEC_FILENAME32 ".", nPrefix) != 0 || !szTold[nPrefix] ||
        std::strspn(szTold + nPrefix, "0123456789.") != std::strlen(szTold + nPrefix))
        return INI_SEC_FILENAME32;
    return szTold;
}

#define PICK_TIMER_ID 10
#define PICK_TIMER_PERIOD 1000
// The companion's command; the layer looks for it beside this program and lets
// $TALLYQUILL_PICKFILE replace it.
#define PICKFILE_COMMAND "pickfile.exe"

// 1 when a file was chosen: the three buffers (260, 260 and 512 bytes) are filled and the
// file's directory is current. 0 when the user cancelled, the companion ended or could not
// start without answering, or no timer was available; the buffers are then unchanged.
int fnPickFile(HWND hwnd, char *szFilePath, char *szFileName, char *szFileTitle);

// What the companion delivers, for a file the user named otherwise (on the command line): the
// full path, the bare name and the title (the bare name), and the file's directory made current.
// 0, with a message, when the full path does not fit its buffer; the buffers are then unchanged.
int fnTakeGivenFile(HWND hwnd, const char *szGiven, char *szFilePath, char *szFileName,
                    char *szFileTitle);

// The bare name: what follows the last "/" or "\"; the whole text when it has neither.
const char *fnBareName(const char *szPath);

// The Open and Save As dialog descriptions, owned by hwnd. No command opens them.
void fnPrepareFileDialogs(HWND hwnd);

// The Windows-shaped layer the program is written against. Only what the program calls is
// declared here, with the meanings it relies on; the implementation lies behind this header.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Types ----------------------------------------------------------------------------------

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef int32_t LONG;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

#define TRUE 1
#define FALSE 0

struct WND;
typedef WND *HWND;

struct RECT {
    int left, top, right, bottom;
};

#define LF_FACESIZE 32

// A font description; the field meanings are those the program stores in TLYQUILL.INI.
struct LOGFONT {
    short lfHeight;
    short lfWidth;
    short lfEscapement;
    short lfOrientation;
    short lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};

// ---- Message boxes --------------------------------------------------------------------------

#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_YESNO 0x0004
#define MB_ICONHAND 0x0010
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_TYPEMASK 0x000F
#define MB_ICONMASK 0x00F0

#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

int MessageBox(HWND hwndOwner, const char *szText, const char *szCaption, UINT uType);

// Where message boxes go when there is no desktop: the batch front end writes each one to
// standard error as "caption: text" and answers questions with nConsoleAnswer (IDOK or IDCANCEL).
void PlatformUseConsoleMessages(int nConsoleAnswer);

// ---- Profile (INI) files --------------------------------------------------------------------
// A file name without "/" lies in the Windows directory (PlatformWindowsDirectory). Section and
// key names match without regard to case; the first write creates the file and the section;
// a write keeps every other line as it was.

UINT GetPrivateProfileInt(const char *szSection, const char *szKey, int nDefault,
                          const char *szFile);
int GetPrivateProfileString(const char *szSection, const char *szKey, const char *szDefault,
                            char *szOut, int nSize, const char *szFile);
// szValue NULL removes the key; szKey NULL removes the whole section.
BOOL WritePrivateProfileString(const char *szSection, const char *szKey, const char *szValue,
                               const char *szFile);

// The system's own WIN.INI, which the program only reads.
UINT GetProfileInt(const char *szSection, const char *szKey, int nDefault);
int GetProfileString(const char *szSection, const char *szKey, const char *szDefault, char *szOut,
                     int nSize);

// $TALLYQUILL_HOME, else $XDG_CONFIG_HOME/tallyquill, else ~/.config/tallyquill; no final "/".
const char *PlatformWindowsDirectory();

// ---- Memory ---------------------------------------------------------------------------------
// Every allocation whose failure the program reports is named, so that a test can make exactly
// that allocation fail. The program asks before allocating and treats a refusal like the
// allocator returning nothing.

bool PlatformAllocCheck(const char *szSite);
// Set while a test has scripted a failure; the check is then made by name.
extern bool g_bPlatformAllocFailuresArmed;
inline bool PlatformAllocOk(const char *szSite) {
    return !g_bPlatformAllocFailuresArmed || PlatformAllocCheck(szSite);
}

// Bytes the system could still give this process: the honest stand-in for the 16-bit heaps'
// "largest free block" and "stack available" figures.
unsigned long PlatformMemoryAvailable();

// ---- Debug log ------------------------------------------------------------------------------
// One entry a call: the number of the window it speaks for, and the text. The Debug window
// shows the entries; until it exists they are only kept.

void fnDebugLog(int nWindow, const char *szText);

// ---- Windows --------------------------------------------------------------------------------

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5

#define WM_SIZE 0x0005

BOOL InvalidateRect(HWND hwnd, const RECT *prc, BOOL bErase);
BOOL ShowWindow(HWND hwnd, int nCmdShow);
LRESULT SendMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
BOOL GetClientRect(HWND hwnd, RECT *prc);

#define MAKELPARAM(lo, hi) ((LPARAM)(((DWORD)(WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
#define LOWORD(l) ((WORD)((DWORD)(l)&0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))

// The Windows-shaped layer the program is written against. Only what the program calls is
// declared here, with the meanings it relies on; the implementation lies behind this header.
#pragma once

#include "platform/memory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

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
typedef intptr_t LONG_PTR;
typedef intptr_t INT_PTR;
typedef DWORD COLORREF;
typedef WORD ATOM;
typedef void *HANDLE;

#define TRUE 1
#define FALSE 0

// Handles are pointers to the layer's own records. A handle of a window or object that no
// longer exists is harmless: every call checks it and does nothing.
struct WND;
typedef WND *HWND;
struct DC;
typedef DC *HDC;
struct MENU;
typedef MENU *HMENU;
struct INSTANCE;
typedef INSTANCE *HINSTANCE;
struct CURSOR;
typedef CURSOR *HCURSOR;
struct ICON;
typedef ICON *HICON;

// GDI objects share a base so that SelectObject and DeleteObject take any of them. Like
// windows and DCs they are never made at the address of one that is gone.
struct GDIOBJ {
    virtual ~GDIOBJ() = default;
    static void *operator new(size_t nBytes);
    static void operator delete(void *p, size_t nBytes);
};
struct PENOBJ : GDIOBJ {};
struct BRUSHOBJ : GDIOBJ {};
struct FONTOBJ : GDIOBJ {};
struct BITMAPOBJ : GDIOBJ {};
typedef GDIOBJ *HGDIOBJ;
typedef PENOBJ *HPEN;
typedef BRUSHOBJ *HBRUSH;
typedef FONTOBJ *HFONT;
typedef BITMAPOBJ *HBITMAP;

struct POINT {
    int x, y;
};

struct SIZE {
    int cx, cy;
};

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

#define MAKELPARAM(lo, hi) ((LPARAM)(((DWORD)(WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
#define MAKEWPARAM(lo, hi) ((WPARAM)(((DWORD)(WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
#define MAKELONG(lo, hi) ((LONG)(((DWORD)(WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
#define LOWORD(l) ((WORD)((DWORD)(l)&0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
#define GET_X_LPARAM(l) ((int)(short)LOWORD(l))
#define GET_Y_LPARAM(l) ((int)(short)HIWORD(l))

// Resource names may be small integers, as the system's own cursors, icons and bitmaps are.
#define MAKEINTRESOURCE(i) ((const char *)(uintptr_t)(WORD)(i))
#define IS_INTRESOURCE(p) (((uintptr_t)(p)) >> 16 == 0)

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

// A modal box owned by hwndOwner (disabled while the box is up); returns the button pressed.
int MessageBox(HWND hwndOwner, const char *szText, const char *szCaption, UINT uType);

// Where message boxes go when there is no desktop: the batch front end writes each one to
// standard error as "caption: text" and answers questions with nConsoleAnswer (IDOK or IDCANCEL).
void PlatformUseConsoleMessages(int nConsoleAnswer);
// Console boxes go to pfnSink instead of standard error while it is set (NULL restores standard
// error): a tree run tells each file's messages with its path. szAnswer is NULL for a box that
// asked nothing, else the name of the answer given ("OK", "Cancel"...).
typedef void (*CONSOLESINK)(const char *szCaption, const char *szText, const char *szAnswer);
void PlatformSetConsoleSink(CONSOLESINK pfnSink);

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
// The program's allocations come from one seam (platform/memory.h), which tests swap to refuse
// them; the calls that make windows, dialogs, timers, GDI objects and printer DCs fail when it
// refuses what they need.

// Bytes the system could still give this process: the honest stand-in for the 16-bit heaps'
// "largest free block" and "stack available" figures.
unsigned long PlatformMemoryAvailable();

// ---- Debug log ------------------------------------------------------------------------------
// One entry a call: the number of the window it speaks for, and the text. Entries are kept;
// the sink, once set, also receives every new one (the Debug window draws them).

void fnDebugLog(int nWindow, const char *szText);
typedef void (*DEBUGLOGSINK)(int nWindow, const char *szText);
void PlatformSetDebugLogSink(DEBUGLOGSINK pfnSink);

// ---- Messages -------------------------------------------------------------------------------

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_NEXTDLGCTL                                                                              \
    0x0028 // lParam TRUE: focus to the control wParam; else the next (wParam 0)
           // or previous (wParam 1) tab stop
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_GETDLGCODE 0x0087
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSELAST 0x0209
#define WM_USER 0x0400

// WM_SIZE wParam.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// WM_ACTIVATE wParam.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// Mouse-message wParam bits.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// Hit codes (WM_NCHITTEST results; the low word of WM_MOUSEACTIVATE's lParam).
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTBORDER 18

// WM_MOUSEACTIVATE results.
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt; // pointer position in screen coordinates when the message was made
};

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Messages come in this order: messages sent by the system (size, move and activation changes
// the desktop made, close requests), then posted and input messages in the order they were
// made, then WM_QUIT once PostQuitMessage was called (only when hwnd is NULL), then WM_PAINT
// for a visible window with an invalid region, then WM_TIMER for a timer that is due.
// GetMessage waits for one; it returns FALSE for WM_QUIT.
BOOL GetMessage(MSG *pMsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax);
BOOL PeekMessage(MSG *pMsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax, UINT uRemove);
// Makes WM_CHAR (WM_SYSCHAR) from a key-down message that types a character; it comes next.
BOOL TranslateMessage(const MSG *pMsg);
LRESULT DispatchMessage(const MSG *pMsg);
// Calls the window procedure at once and returns its result.
LRESULT SendMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Queues the message; hwnd NULL makes a message for the task itself.
BOOL PostMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);
// Waits until a message is there (one GetMessage would return).
BOOL WaitMessage();

// ---- Window classes and windows -------------------------------------------------------------

typedef LRESULT (*WNDPROC)(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground; // a brush, or (HBRUSH)(COLOR_xxx + 1) for a system colour, or NULL
    const char *lpszMenuName;
    const char *lpszClassName;
};

// Class names match without regard to case. Returns 0 when the name is taken.
ATOM RegisterClass(const WNDCLASS *pClass);
BOOL UnregisterClass(const char *szClassName, HINSTANCE hInstance);
BOOL GetClassInfo(HINSTANCE hInstance, const char *szClassName, WNDCLASS *pClass);

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW                                                                        \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define CW_USEDEFAULT ((int)0x80000000)

// What WM_CREATE and WM_NCCREATE point lParam at.
struct CREATESTRUCT {
    void *lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy, cx, y, x;
    LONG style;
    const char *lpszName;
    const char *lpszClass;
};

// WM_NCCALCSIZE: rgrc[0] comes in as the window's outer rectangle and goes out as its client
// rectangle, both in screen coordinates (parent-client coordinates for a child window).
struct NCCALCSIZE_PARAMS {
    RECT rgrc[3];
};

// Creation sends, in this order: WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE (-1 from WM_CREATE
// destroys the window again and returns NULL); a WS_VISIBLE window is then shown. A window is
// sent WM_SIZE and WM_MOVE when it is first shown or first moved or sized, and on every later
// change. hwndParent is the parent of a WS_CHILD window and the owner of any other; for a child,
// hMenu is its id. Destruction destroys the owned windows first, then sends WM_DESTROY to the
// window and then to its children, and WM_NCDESTROY to the children and then to the window.
HWND CreateWindow(const char *szClassName, const char *szWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hwndParent, HMENU hMenu, HINSTANCE hInstance,
                  void *lpParam);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
LRESULT DefWindowProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC lpfnWndProc, HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

// Returns whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int nCmdShow);
BOOL IsWindowVisible(HWND hwnd); // the window and all its parents are shown
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);

// Returns whether the window was disabled before. A disabled window (or a child of one) gets
// no mouse or keyboard input.
BOOL EnableWindow(HWND hwnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hwnd);

// Outer rectangle in screen coordinates.
BOOL GetWindowRect(HWND hwnd, RECT *prc);
// Client rectangle: (0, 0) to the client size; all zero for a minimized window.
BOOL GetClientRect(HWND hwnd, RECT *prc);
BOOL ClientToScreen(HWND hwnd, POINT *ppt);
BOOL ScreenToClient(HWND hwnd, POINT *ppt);

// x, y are screen coordinates, or parent-client coordinates for a child window.
BOOL MoveWindow(HWND hwnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint);

#define HWND_TOP ((HWND)(intptr_t)0)
#define HWND_BOTTOM ((HWND)(intptr_t)1)
#define HWND_TOPMOST ((HWND)(intptr_t)-1)
#define HWND_NOTOPMOST ((HWND)(intptr_t)-2)

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020 // sends WM_NCCALCSIZE even when the size stays
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

// hwndInsertAfter: the window goes directly behind it in the Z order (or HWND_TOP/HWND_BOTTOM).
BOOL SetWindowPos(HWND hwnd, HWND hwndInsertAfter, int x, int y, int cx, int cy, UINT uFlags);

BOOL SetWindowText(HWND hwnd, const char *szText);
int GetWindowText(HWND hwnd, char *szText, int nMaxCount);
int GetWindowTextLength(HWND hwnd);

// The parent of a child window; the owner of any other.
HWND GetParent(HWND hwnd);
BOOL IsChild(HWND hwndParent, HWND hwnd);

#define GW_HWNDNEXT 2
#define GW_OWNER 4
#define GW_CHILD 5
HWND GetWindow(HWND hwnd, UINT uCmd);

// Enumeration goes in creation order and stops when the callback returns FALSE.
typedef BOOL (*WNDENUMPROC)(HWND hwnd, LPARAM lParam);
BOOL EnumChildWindows(HWND hwndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);

// A top-level window by class and title (either NULL for any). "Shell_TrayWnd", the taskbar,
// stands for the desktop's panels: its rectangle is the band they cover at one edge of the
// screen, so that subtracting it from the desktop leaves the work area.
HWND FindWindow(const char *szClassName, const char *szWindowName);
HWND GetDesktopWindow();

// Window words: every offset in 0 .. cbWndExtra - 1 is a slot of its own holding a whole
// pointer-sized value, so a pointer fits in a window word. Negative offsets read the window's
// own fields.
#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_USERDATA (-21)
WORD GetWindowWord(HWND hwnd, int nIndex);
WORD SetWindowWord(HWND hwnd, int nIndex, WORD wNewWord);
LONG GetWindowLong(HWND hwnd, int nIndex);
LONG SetWindowLong(HWND hwnd, int nIndex, LONG lNewLong);
LONG_PTR GetWindowLongPtr(HWND hwnd, int nIndex);
LONG_PTR SetWindowLongPtr(HWND hwnd, int nIndex, LONG_PTR lNewLong);

// Properties: names match without regard to case; a property left at destruction is dropped.
BOOL SetProp(HWND hwnd, const char *szName, HANDLE hData);
HANDLE GetProp(HWND hwnd, const char *szName);
HANDLE RemoveProp(HWND hwnd, const char *szName);

// ---- Rectangles and arithmetic --------------------------------------------------------------
// Rectangles are right- and bottom-exclusive.

BOOL SetRect(RECT *prc, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT *prc);
BOOL CopyRect(RECT *prcDst, const RECT *prcSrc);
BOOL InflateRect(RECT *prc, int dx, int dy);
BOOL OffsetRect(RECT *prc, int dx, int dy);
BOOL IsRectEmpty(const RECT *prc);
BOOL EqualRect(const RECT *prc1, const RECT *prc2);
BOOL PtInRect(const RECT *prc, POINT pt);
BOOL IntersectRect(RECT *prcDst, const RECT *prc1, const RECT *prc2);
BOOL UnionRect(RECT *prcDst, const RECT *prc1, const RECT *prc2);
// Removes prc2 from prc1 only where it covers a whole edge of it; otherwise prc1 stays.
BOOL SubtractRect(RECT *prcDst, const RECT *prc1, const RECT *prc2);
// nNumber * nNumerator / nDenominator in 64 bits, rounded half away from zero; -1 for a zero
// denominator.
int MulDiv(int nNumber, int nNumerator, int nDenominator);

// ---- Characters -----------------------------------------------------------------------------
// Text is bytes. A well-formed UTF-8 sequence is one character, and any other byte is one
// character of its own, read as Latin-1; every character takes one cell of a fixed-pitch font
// when drawn (a control character as a blank cell, a soft hyphen as a hyphen).

// The character after the one sz starts with; sz itself at the terminating zero.
const char *AnsiNext(const char *sz);
// Characters in the first nBytes bytes of sz (-1: up to the zero).
int PlatformCharCount(const char *sz, int nBytes);
// Bytes of the first nChars characters of sz's first nBytes bytes (-1: up to the zero), so that
// a cut there never falls inside a character.
int PlatformCharOffset(const char *sz, int nBytes, int nChars);

// ---- System metrics and colours -------------------------------------------------------------

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXFRAME 32
#define SM_CYFRAME 33
int GetSystemMetrics(int nIndex);

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_COUNT 21
// The desktop's colours, taken from the Qt palette; SetSysColors changes them for this task.
COLORREF GetSysColor(int nIndex);
BOOL SetSysColors(int nCount, const int *pnIndexes, const COLORREF *pcrValues);
HBRUSH GetSysColorBrush(int nIndex);

// ---- Painting -------------------------------------------------------------------------------
// Every window paints into its own backing image; the screen only ever shows that image. Client
// coordinates throughout.

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase; // TRUE when WM_ERASEBKGND did not erase and the painter must
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};

// Sends WM_ERASEBKGND first when an invalidation asked for erasing; the DC is clipped to the
// invalid region, which becomes valid.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT *pPaint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT *pPaint);
// prc NULL: the whole client area.
BOOL InvalidateRect(HWND hwnd, const RECT *prc, BOOL bErase);
BOOL ValidateRect(HWND hwnd, const RECT *prc);
BOOL GetUpdateRect(HWND hwnd, RECT *prc, BOOL bErase);
// Sends WM_PAINT at once when the window is visible and has an invalid region.
BOOL UpdateWindow(HWND hwnd);
// Moves the pixels of prcScroll (NULL: the client area; then the child windows move too) by
// dx, dy, changing only pixels inside prcClip (NULL: the client area); the band left uncovered
// becomes invalid, to be erased.
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT *prcScroll, const RECT *prcClip);
// A DC on the whole client area, drawing straight into the backing image.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);

// ---- GDI ------------------------------------------------------------------------------------

#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
#define CLR_INVALID 0xFFFFFFFF

// Device contexts. "DISPLAY" is the display's driver; an information context answers questions
// and draws nothing. The printers' drivers are "CUPS" and "PDF" (Printing, below), whose pInit
// may be a DEVMODE that asks the printer for more than it keeps for the task.
HDC CreateDC(const char *szDriver, const char *szDevice, const char *szOutput, const void *pInit);
HDC CreateIC(const char *szDriver, const char *szDevice, const char *szOutput, const void *pInit);
// A memory DC: a 1 x 1 monochrome bitmap until a bitmap is selected into it.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
// Stock objects are never deleted; DeleteObject on one does nothing.
HGDIOBJ GetStockObject(int nIndex);

// Returns the object of the same kind that was selected before.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hObject);
// Fails (FALSE) while the object is selected into a DC, as the program must deselect first.
BOOL DeleteObject(HGDIOBJ hObject);
// For a font, fills a LOGFONT (50 bytes); for a bitmap, a BITMAP. Returns the bytes written.
int GetObject(HGDIOBJ hObject, int cbBuffer, void *pvObject);

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_NULL 5
HPEN CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
HBRUSH CreateSolidBrush(COLORREF crColor);

// LOGFONT values.
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

// lfHeight < 0 asks for that character height in pixels, > 0 for that cell height (ascent plus
// descent), 0 for the face's default size. An empty face name takes the system fixed font's face
// when FIXED_PITCH is asked for, else the desktop's default face.
HFONT CreateFontIndirect(const LOGFONT *pLogFont);

struct TEXTMETRIC {
    int tmHeight; // ascent + descent
    int tmAscent;
    int tmDescent;
    int tmInternalLeading;
    int tmExternalLeading;
    int tmAveCharWidth; // the width of "x"
    int tmMaxCharWidth;
    int tmWeight;
    int tmOverhang;
    int tmDigitizedAspectX;
    int tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar; // always the blank
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily; // TMPF_FIXED_PITCH set for a proportional font, as the system has it
    BYTE tmCharSet;
};
#define TMPF_FIXED_PITCH 0x01
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC *ptm);

#define TRANSPARENT 1
#define OPAQUE 2
COLORREF SetTextColor(HDC hdc, COLORREF crColor);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF crColor);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int nBkMode);
int GetBkMode(HDC hdc);

#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
UINT SetTextAlign(HDC hdc, UINT uAlign);
UINT GetTextAlign(HDC hdc);

// In OPAQUE mode the text's cells (its extent by tmHeight) are filled with the background colour.
BOOL TextOut(HDC hdc, int x, int y, const char *szString, int nCount);
BOOL GetTextExtentPoint(HDC hdc, const char *szString, int nCount, SIZE *pSize);
DWORD GetTextExtent(HDC hdc, const char *szString, int nCount); // MAKELONG(cx, cy)

#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_SINGLELINE 0x0020
#define DT_NOCLIP 0x0100
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800
// One line of text placed in prc; "&" marks a mnemonic unless DT_NOPREFIX. Returns the height.
int DrawText(HDC hdc, const char *szString, int nCount, RECT *prc, UINT uFormat);

#define MM_TEXT 1
int SetMapMode(HDC hdc, int nMapMode);
int GetMapMode(HDC hdc);

// Lines leave out their end point, as the system's do; the current position moves to it.
BOOL MoveToEx(HDC hdc, int x, int y, POINT *pptOld);
DWORD MoveTo(HDC hdc, int x, int y); // MAKELONG of the previous position
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT *ppt, int nCount);
// Outline with the pen, inside filled with the brush; covers left .. right - 1, top .. bottom - 1.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
int FillRect(HDC hdc, const RECT *prc, HBRUSH hbr);
int FrameRect(HDC hdc, const RECT *prc, HBRUSH hbr);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF crColor);
COLORREF GetPixel(HDC hdc, int x, int y);

#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define TECHNOLOGY 2
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_STRETCHBLT 0x0800
int GetDeviceCaps(HDC hdc, int nIndex);
// The colour the device shows for crColor: itself on a true-colour display, the nearest of the
// system palette on a display with fewer colours.
COLORREF GetNearestColor(HDC hdc, COLORREF crColor);

// ---- Timers and the clock -------------------------------------------------------------------
// Tests run the clock virtually (testing.h): time then moves only when a test moves it or when
// a wait for a message jumps to the next due timer.

typedef void (*TIMERPROC)(HWND hwnd, UINT uMsg, UINT uIdEvent, DWORD dwTime);
// Returns the timer's id, or 0 when no timer is available: a new timer's entry could not be
// allocated. A timer already set is changed without one.
// One WM_TIMER at most is waiting for a timer; the period counts from when it is taken.
UINT SetTimer(HWND hwnd, UINT uIdEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hwnd, UINT uIdEvent);
// Milliseconds since the task started.
DWORD GetTickCount();
DWORD GetCurrentTime();
LONG GetMessageTime();

// ---- Mouse, keyboard, focus and activation --------------------------------------------------

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_NUMPAD0 0x60
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F10 0x79
#define VK_F12 0x7B
// Digits and letters are their own characters ('0'..'9', 'A'..'Z').

// The state right now, polled by modal loops: bit 0x8000 set while the key or button is down.
// Reading it lets Qt's new events in (as queued messages) so that the state is current.
short GetAsyncKeyState(int nVirtKey);
// The state as of the input message last taken off the queue.
short GetKeyState(int nVirtKey);
// The pointer in screen coordinates, right now.
BOOL GetCursorPos(POINT *ppt);

// Mouse input goes to the capture window, wherever the pointer is.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Keyboard input goes to the focus window. Giving the focus to a window of another top-level
// window activates that one first.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// A button press on a window whose top-level window is not the active one first sends it
// WM_MOUSEACTIVATE (wParam the top-level window, lParam MAKELPARAM(HTCLIENT, the message)); a
// child window passes it on to its parent by default. MA_ACTIVATE and MA_ACTIVATEANDEAT
// activate, MA_ACTIVATEANDEAT and MA_NOACTIVATEANDEAT discard the press.
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();

// ---- Clipboard ------------------------------------------------------------------------------

#define CF_TEXT 1
// One window at a time opens the clipboard; FALSE while it is open already.
BOOL OpenClipboard(HWND hwnd);
BOOL EmptyClipboard();
// CF_TEXT only: hMem is a zero-terminated text from PlatformAlloc, its lines ended by CR LF, and
// the clipboard takes it over (it is released, whatever the result). The desktop's clipboard
// then holds the text. Returns hMem, or NULL when the clipboard is not open or the format is
// another.
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
BOOL CloseClipboard();

// ---- Resources ------------------------------------------------------------------------------
// The program's resources are data tables (src/res) handed to the layer once at start-up. Names
// match without regard to case; a resource named by MAKEINTRESOURCE(n) is found as "#n".

// A menu: its items in order. MF_POPUP opens a submenu whose items follow it; MF_END marks the
// last item of a level (of a submenu, or of the menu itself).
struct MENUITEMRES {
    UINT uFlags;
    UINT uId;
    const char *szText;
};
struct MENURES {
    const char *szName;
    const MENUITEMRES *pItems;
    int nItems;
};

// A dialog template, in dialog units: a quarter of the dialog font's average character width
// across, an eighth of its height down. Each control is a child window of its class ("BUTTON",
// "EDIT", "STATIC") with WS_CHILD | WS_VISIBLE added to its style; an SS_ICON static names its
// icon resource as its text. szFace NULL: the desktop's dialog font.
struct DLGITEMRES {
    const char *szClass;
    const char *szText;
    int nId;
    DWORD dwStyle;
    short x, y, cx, cy;
};
struct DLGRES {
    const char *szName;
    const char *szCaption;
    DWORD dwStyle;
    short x, y, cx, cy;
    const char *szFace;
    short nPointSize;
    const DLGITEMRES *pItems;
    int nItems;
};

// Pictures (icons and bitmaps) as XPM text: the C arrays that XPM files are.
struct IMAGERES {
    const char *szName;
    const char *const *pXpm;
};

void PlatformAddMenus(const MENURES *pMenus, int nCount);
void PlatformAddDialogs(const DLGRES *pDialogs, int nCount);
void PlatformAddIcons(const IMAGERES *pIcons, int nCount);
void PlatformAddBitmaps(const IMAGERES *pBitmaps, int nCount);

// ---- Menus ----------------------------------------------------------------------------------
// Item texts mark their mnemonic with "&"; a "\t" puts the rest at the right (a key's name).

#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_STRING 0x0000
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_END 0x0080
#define MF_SEPARATOR 0x0800

// WM_SYSCOMMAND wParam: the system menu's commands.
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130

typedef uintptr_t UINT_PTR;

HMENU LoadMenu(HINSTANCE hInstance, const char *szMenuName);
HMENU CreateMenu();
HMENU CreatePopupMenu();
// A menu that belongs to a window is destroyed with it.
BOOL DestroyMenu(HMENU hMenu);
// For MF_POPUP, uIdNewItem is the submenu's handle.
BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIdNewItem, const char *szNewItem);
BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIdNewItem,
                const char *szNewItem);
BOOL ModifyMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIdNewItem,
                const char *szNewItem);
// DeleteMenu destroys a submenu it removes; RemoveMenu keeps it.
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
// MF_BYCOMMAND looks through the submenus too. Both return the previous state, or -1 (as UINT)
// when there is no such item.
UINT EnableMenuItem(HMENU hMenu, UINT uIdEnableItem, UINT uEnable);
DWORD CheckMenuItem(HMENU hMenu, UINT uIdCheckItem, UINT uCheck);
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
int GetMenuItemCount(HMENU hMenu);
UINT GetMenuItemID(HMENU hMenu, int nPos); // -1 (as UINT) for a submenu or nothing
HMENU GetSubMenu(HMENU hMenu, int nPos);
int GetMenuString(HMENU hMenu, UINT uIdItem, char *szString, int nMaxCount, UINT uFlag);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU hMenu);
// Shows the bar as it now is and lays the frame out again (WM_NCCALCSIZE, WM_NCPAINT).
BOOL DrawMenuBar(HWND hwnd);
// The window's own copy of the system menu: Restore, Move, Size, Minimize, Maximize, a
// separator and Close (position 6). While it holds no enabled Close item, the desktop's close
// button, Alt+F4 and Alt+Space's Close do not reach the window; otherwise each is
// WM_SYSCOMMAND SC_CLOSE. bRevert TRUE goes back to the standard menu and returns NULL.
HMENU GetSystemMenu(HWND hwnd, BOOL bRevert);

// ---- Cursors and icons ----------------------------------------------------------------------

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)

#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

// hInstance NULL: the system's cursors and icons; otherwise the program's icon resources.
HCURSOR LoadCursor(HINSTANCE hInstance, const char *szCursorName);
HICON LoadIcon(HINSTANCE hInstance, const char *szIconName);
// The shape the pointer shows until it is set again; returns the previous one.
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
// The pointer shows while the count is 0 or more; returns the new count.
int ShowCursor(BOOL bShow);

// ---- Scroll bars ----------------------------------------------------------------------------
// The standard scroll bars of a window. A range with nMin == nMax hides the bar (the client area
// grows, with WM_SIZE); any other range shows it. The bar reports the user's actions with
// WM_VSCROLL / WM_HSCROLL: the code in wParam, the thumb's position in lParam's low word for
// SB_THUMBTRACK and SB_THUMBPOSITION. It moves only when the program sets its position.

#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3

#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

// The position is kept within the range; returns the previous one.
int SetScrollPos(HWND hwnd, int nBar, int nPos, BOOL bRedraw);
int GetScrollPos(HWND hwnd, int nBar);
BOOL SetScrollRange(HWND hwnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw);
BOOL GetScrollRange(HWND hwnd, int nBar, int *pnMinPos, int *pnMaxPos);
BOOL ShowScrollBar(HWND hwnd, int nBar, BOOL bShow);

// ---- Bitmaps --------------------------------------------------------------------------------

struct BITMAP {
    int bmType;
    int bmWidth;
    int bmHeight;
    int bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    void *bmBits;
};

// ---- Dialogs and controls -------------------------------------------------------------------
// Controls are child windows of the classes "BUTTON", "EDIT" and "STATIC", carried out by real Qt
// controls. A control tells its parent what the user did with WM_COMMAND: wParam
// MAKEWPARAM(id, notification), lParam the control's handle.

// Returns TRUE for a message it handled (for WM_INITDIALOG: TRUE to give the focus away).
typedef INT_PTR (*DLGPROC)(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Procedure instances are the procedures themselves here.
template <class PROC> PROC MakeProcInstance(PROC pfn, HINSTANCE) {
    return pfn;
}
template <class PROC> void FreeProcInstance(PROC) {}

// Button styles (the low four bits choose the kind).
#define BS_PUSHBUTTON 0x0000L
#define BS_DEFPUSHBUTTON 0x0001L
#define BS_CHECKBOX 0x0002L
#define BS_AUTOCHECKBOX 0x0003L
#define BS_RADIOBUTTON 0x0004L
#define BS_3STATE 0x0005L
#define BS_AUTO3STATE 0x0006L
#define BS_GROUPBOX 0x0007L
#define BS_AUTORADIOBUTTON 0x0009L
#define BS_LEFTTEXT 0x0020L
// Edit styles.
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOHSCROLL 0x0080L
#define ES_READONLY 0x0800L
// Static styles.
#define SS_LEFT 0x0000L
#define SS_CENTER 0x0001L
#define SS_RIGHT 0x0002L
#define SS_ICON 0x0003L
#define SS_BLACKRECT 0x0004L
#define SS_GRAYRECT 0x0005L
#define SS_WHITERECT 0x0006L
#define SS_SIMPLE 0x000BL
#define SS_LEFTNOWORDWRAP 0x000CL
#define SS_NOPREFIX 0x0080L
// Dialog styles.
#define DS_SYSMODAL 0x0002L
#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L

// Notifications.
#define BN_CLICKED 0
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300

// Control messages.
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3 // wParam TRUE shows the button pressed, FALSE released
#define BM_CLICK 0x00F5
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1 // wParam the start, lParam the end (-1 or past the text: its end)
#define EM_LIMITTEXT 0x00C5
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

// What a control asks of the dialog manager (WM_GETDLGCODE): the keys it keeps for itself and
// what kind of control it is.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BST_INDETERMINATE 2
#define BST_PUSHED 4
#define BST_FOCUS 8

// A modal dialog from a template: the owner is disabled while it runs; the dialog gets
// WM_INITDIALOG (wParam the first tab-stop control, lParam lInitParam; TRUE gives that control
// the focus) and runs its own message loop until EndDialog. Returns EndDialog's result, or -1
// when the template is missing or the dialog, or one of its controls, could not be made. Enter
// is the command of the focused push button or the default one (IDOK without one), Escape
// IDCANCEL.
int DialogBox(HINSTANCE hInstance, const char *szTemplate, HWND hwndOwner, DLGPROC lpDialogFunc);
int DialogBoxParam(HINSTANCE hInstance, const char *szTemplate, HWND hwndOwner,
                   DLGPROC lpDialogFunc, LPARAM lInitParam);
// A modeless dialog, shown when its template has WS_VISIBLE; the program's loop hands its
// messages to IsDialogMessage, and DestroyWindow ends it.
HWND CreateDialog(HINSTANCE hInstance, const char *szTemplate, HWND hwndOwner,
                  DLGPROC lpDialogFunc);
HWND CreateDialogParam(HINSTANCE hInstance, const char *szTemplate, HWND hwndOwner,
                       DLGPROC lpDialogFunc, LPARAM lInitParam);
BOOL EndDialog(HWND hDlg, int nResult);
// Takes a message meant for the dialog or one of its controls and dispatches it; FALSE for a
// message of any other window. The keyboard interface, for keys the focused control does not
// claim with WM_GETDLGCODE: Tab and Shift+Tab move over the WS_TABSTOP controls (into a group of
// radio buttons on its checked one), the arrows within a WS_GROUP run (clicking a radio button
// they reach), a mnemonic ("&x", with Alt, or alone where the focus takes no characters) clicks
// its button or gives a label's focus to the control after it, Enter is the command of the
// focused push button or the default one, Escape IDCANCEL.
BOOL IsDialogMessage(HWND hDlg, MSG *pMsg);
// The next (or, bPrevious, the previous) control the Tab key would reach from hwndCtl.
HWND GetNextDlgTabItem(HWND hDlg, HWND hwndCtl, BOOL bPrevious);
// The next (previous) enabled control of hwndCtl's group, the run of controls from one with
// WS_GROUP to the next one with it; it wraps around.
HWND GetNextDlgGroupItem(HWND hDlg, HWND hwndCtl, BOOL bPrevious);

HWND GetDlgItem(HWND hDlg, int nIdDlgItem);
int GetDlgCtrlID(HWND hwnd);
BOOL SetDlgItemText(HWND hDlg, int nIdDlgItem, const char *szString);
UINT GetDlgItemText(HWND hDlg, int nIdDlgItem, char *szString, int nMaxCount);
BOOL SetDlgItemInt(HWND hDlg, int nIdDlgItem, UINT uValue, BOOL bSigned);
// Leading blanks are skipped; *pbTranslated is FALSE for text that is not a number.
UINT GetDlgItemInt(HWND hDlg, int nIdDlgItem, BOOL *pbTranslated, BOOL bSigned);
BOOL CheckDlgButton(HWND hDlg, int nIdButton, UINT uCheck);
UINT IsDlgButtonChecked(HWND hDlg, int nIdButton);
// Checks nIdCheck and clears every other button from nIdFirst to nIdLast.
BOOL CheckRadioButton(HWND hDlg, int nIdFirst, int nIdLast, int nIdCheck);
LRESULT SendDlgItemMessage(HWND hDlg, int nIdDlgItem, UINT uMsg, WPARAM wParam, LPARAM lParam);
// MAKELONG(average character width, height) of the desktop's dialog font.
LONG GetDialogBaseUnits();
BOOL MapDialogRect(HWND hDlg, RECT *prc);

// ---- Programs, help and the 3-D look --------------------------------------------------------

// The task's own instance (what WinMain is given).
HINSTANCE PlatformInstance();
typedef int (*WINMAINPROC)(HINSTANCE hInstance, HINSTANCE hPrevInstance, char *szCmdLine,
                           int nCmdShow);
// The desktop program's main(): makes the application, then runs pfnWinMain with this task's
// instance, no previous instance, the arguments joined as the command line and SW_SHOWNORMAL,
// and returns its result. Returns 1 at once, with a line on standard error, when no display
// could be opened. On Wayland without XWayland it runs, and says on standard error that the
// windows cannot be placed there.
int PlatformRunWinMain(int argc, char **argv, WINMAINPROC pfnWinMain);

// Starts a program and returns at once: a value above 31 on success (the program's id for
// GetModuleUsage), 2 when it cannot be found or started. A ".exe" name is the program of that
// name without it, looked for beside this program first, then on the PATH; $TALLYQUILL_PICKFILE,
// when set, is the command that replaces "pickfile". nCmdShow is ignored: the companion shows
// only the dialog it exists for.
UINT WinExec(const char *szCmdLine, UINT nCmdShow);
// 1 while a program WinExec started runs, 0 once it has ended (or for any other id).
int GetModuleUsage(UINT uProgram);
// For messages about a program: the path WinExec runs for szCmdLine (the program as found, or
// the name it looks for on the PATH), into szOut; returns its length.
int PlatformProgramPath(const char *szCmdLine, char *szOut, int nSize);
// Why the last WinExec could not start its program, as the system words it ("No such file or
// directory"); empty after one that started.
const char *PlatformExecFailure();
// Whether a program WinExec started ended in failure, once GetModuleUsage has seen it end: an
// exit status other than 0 or a signal, told in szHow ("exit status 1", "killed by signal 9").
// FALSE, and szHow empty, for a program that ended well, runs still, or was never started.
BOOL PlatformProgramFailed(UINT uProgram, char *szHow, int nSize);
// Posts WM_TIMER with uTimerId to hwnd as soon as the program WinExec started ends (at once when
// it already has), so that a loop polling for the program on its timer sees the end without
// waiting for the next tick. FALSE when the end cannot be watched: the timer alone tells then.
BOOL NotifyProgramEnd(UINT uProgram, HWND hwnd, UINT uTimerId);

#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
// Help is a help window showing HTML pages from the help directory: $TALLYQUILL_HELP_DIR, else
// "help" beside this program (a build folder) or the installation's share/tallyquill/help.
// HELP_CONTENTS shows "contents.html", HELP_CONTEXT n shows "topic<n>.html", HELP_QUIT closes
// the window. FALSE when the page cannot be found (the window then says where it looked).
BOOL WinHelp(HWND hwnd, const char *szHelpFile, UINT uCommand, DWORD dwData);

// The 3-D control library's calls. Qt's controls have the look already: they succeed and do
// nothing else.
BOOL Ctl3dRegister(HINSTANCE hInstance);
BOOL Ctl3dAutoSubclass(HINSTANCE hInstance);
BOOL Ctl3dUnregister(HINSTANCE hInstance);

// Raster operations: how source (S), the DC's brush (P) and destination (D) combine.
#define SRCCOPY 0x00CC0020L   // S
#define SRCPAINT 0x00EE0086L  // S | D
#define SRCAND 0x008800C6L    // S & D
#define SRCINVERT 0x00660046L // S ^ D
#define SRCERASE 0x00440328L  // S & ~D
#define NOTSRCCOPY 0x00330008L
#define PATCOPY 0x00F00021L   // P
#define PATINVERT 0x005A0049L // P ^ D
#define DSTINVERT 0x00550009L // ~D
#define BLACKNESS 0x00000042L
#define WHITENESS 0x00FF0062L

// A bitmap compatible with hdc: monochrome for a memory DC that still holds its first 1 x 1
// bitmap, as the system makes it, in colour otherwise.
HBITMAP CreateCompatibleBitmap(HDC hdc, int nWidth, int nHeight);
// nBitsPerPixel 1 makes a monochrome bitmap from rows of bits (each row a whole number of
// 16-bit words, the high bit leftmost, 1 white); pvBits NULL leaves it black.
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitsPerPixel, const void *pvBits);
// A bitmap resource (PlatformAddBitmaps); one that holds only black and white is monochrome.
HBITMAP LoadBitmap(HINSTANCE hInstance, const char *szBitmapName);
// Between a monochrome and a colour device, black stands for the destination DC's text colour
// and white for its background colour; from colour to monochrome, the source DC's background
// colour becomes white and every other colour black.
BOOL BitBlt(HDC hdcDest, int x, int y, int nWidth, int nHeight, HDC hdcSrc, int xSrc, int ySrc,
            DWORD dwRop);
BOOL StretchBlt(HDC hdcDest, int x, int y, int nWidth, int nHeight, HDC hdcSrc, int xSrc, int ySrc,
                int nWidthSrc, int nHeightSrc, DWORD dwRop);
BOOL PatBlt(HDC hdc, int x, int y, int nWidth, int nHeight, DWORD dwRop);

// ---- File dialogs ---------------------------------------------------------------------------

#define OFN_READONLY 0x00000001L
#define OFN_OVERWRITEPROMPT 0x00000002L
#define OFN_HIDEREADONLY 0x00000004L
#define OFN_NOCHANGEDIR 0x00000008L
#define OFN_PATHMUSTEXIST 0x00000800L
#define OFN_FILEMUSTEXIST 0x00001000L
#define OFN_CREATEPROMPT 0x00002000L
#define OFN_LONGNAMES 0x00200000L

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    const char *lpstrFilter; // pairs of texts: what the user reads, then "*.c;*.cpp"; "" ends
    char *lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // 1-based; the pair chosen comes back here
    char *lpstrFile;    // in: the name to start from; out: the full path chosen
    DWORD nMaxFile;
    char *lpstrFileTitle; // out: the chosen file's name without its directory
    DWORD nMaxFileTitle;
    const char *lpstrInitialDir;
    const char *lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;    // where the name starts in lpstrFile
    WORD nFileExtension; // where the extension starts (after the dot), 0 without one
    const char *lpstrDefExt;
    LPARAM lCustData;
    void *lpfnHook;
    const char *lpTemplateName;
};

// The desktop's file dialog, modal to its owner; FALSE when the user cancelled or the path does
// not fit in lpstrFile.
BOOL GetOpenFileName(OPENFILENAME *pOfn);
BOOL GetSaveFileName(OPENFILENAME *pOfn);

// ---- Files ----------------------------------------------------------------------------------

// Writes the bytes to a temporary beside szPath and renames it over szPath, so that a write
// failing half-way leaves the previous file as it was. A symbolic link is written through: the
// file it names is the one replaced. Only a plain file is replaced: FALSE for a device, a FIFO
// or a folder of that name, and whenever the file was not replaced.
BOOL PlatformReplaceFile(const char *szPath, const void *pData, size_t nSize);

// ---- Waiting in polling loops ---------------------------------------------------------------
// A modal loop that polls the pointer (a drag, a pressed scroll arrow) rests here between its
// passes, so that it takes no processor time while nothing changes.

#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_TIMEOUT 0x00000102L
#define WAIT_FAILED 0xFFFFFFFFL
#define INFINITE 0xFFFFFFFFL

// Waits until new input of the kinds in dwWakeMask arrives (input already queued does not
// count) or dwMilliseconds have passed; the desktop's events are taken in meanwhile, so that
// windows repaint and input is queued. No objects can be waited for: nCount must be 0.
// Returns WAIT_OBJECT_0 + nCount for input, WAIT_TIMEOUT otherwise. While a test drives the
// layer it returns WAIT_TIMEOUT at once and the clock stays where it is.
DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE *pHandles, BOOL bWaitAll,
                                DWORD dwMilliseconds, DWORD dwWakeMask);

// ---- Printing -------------------------------------------------------------------------------
// A printer DC draws the pages of one document at a time on a printer: CreateDC's driver "CUPS"
// opens the CUPS queue the device names, "PDF" a PDF printer that writes the file the port
// names. Coordinates are device pixels with (0, 0) at the top-left corner of the printable
// area. A page goes out only with the document: ENDDOC writes the PDF file or hands the job to
// CUPS, and a document that is dropped (ABORTDOC, a failed or aborted NEWFRAME, or the DC
// deleted with the document still open) leaves the PDF file as it was and sends CUPS nothing.
// While a stock font is selected into a printer DC it draws with the printer's own font, a
// 12-point fixed-pitch face at the printer's resolution; a font made with lfHeight 0 gets its
// face's default point size at the printer's resolution.

// Escapes.
#define NEWFRAME 1
#define ABORTDOC 2
#define SETABORTPROC 9
#define STARTDOC 10
#define ENDDOC 11
#define GETPHYSPAGESIZE 12
// Escape failures.
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

// The program's abort procedure: nonzero to go on printing.
typedef BOOL (*PRINTABORTPROC)(HDC hdc, int nError);

// STARTDOC: lpInData the document's name, cbInput characters long; opens the document.
// NEWFRAME: the page is complete; the abort procedure is called, and when it returns 0 the
//   document is dropped and the result is SP_APPABORT. The next drawing starts a new page.
// ENDDOC: the document goes out; SP_ERROR when the file could not be written or CUPS refused
//   the job. A document without a page leaves no PDF file at all (a PDF cannot hold none: one
//   written before is removed) and sends CUPS no job.
// ABORTDOC: drops the document.
// SETABORTPROC: lpInData is the PRINTABORTPROC.
// GETPHYSPAGESIZE: lpOutData is a POINT that receives the paper's width and height in pixels.
// Results above 0 mean success; 0 for an escape the DC does not know; SP_ERROR when the DC is
// not a printer's or the document is not in the state the escape needs.
int Escape(HDC hdc, int nEscape, int cbInput, const void *lpInData, void *lpOutData);

struct PRINTDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    HANDLE hDevMode;
    HANDLE hDevNames;
    HDC hDC; // out, with PD_RETURNDC: a DC on the printer chosen; the caller deletes it
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    void *lpfnPrintHook;
    void *lpfnSetupHook;
    const char *lpPrintTemplateName;
    const char *lpSetupTemplateName;
    HANDLE hPrintTemplate;
    HANDLE hSetupTemplate;
};

#define PD_ALLPAGES 0x00000000L
#define PD_SELECTION 0x00000001L
#define PD_PAGENUMS 0x00000002L
#define PD_NOSELECTION 0x00000004L
#define PD_NOPAGENUMS 0x00000008L
#define PD_COLLATE 0x00000010L
#define PD_PRINTTOFILE 0x00000020L
#define PD_NOWARNING 0x00000080L
#define PD_RETURNDC 0x00000100L

// The desktop's print dialog (Qt's), modal to its owner, opened on the default printer with
// the record's page range selected when Flags holds PD_PAGENUMS, and its limits. FALSE when the
// user cancelled or the chosen printer cannot be opened. On return Flags holds PD_PAGENUMS
// only when the user chose a page range, nFromPage and nToPage that range, nCopies the copies.
BOOL PrintDlg(PRINTDLG *pPrintDlg);

// The default printer as "name,driver,port" into szOut: the "device" entry of the "windows"
// section of WIN.INI, as it stands (empty: no printer); when WIN.INI has no such key, the
// system's default CUPS queue ("queue,CUPS,queue"), and without one the PDF printer
// "Tallyquill PDF,PDF,<Windows directory>/tallyquill.pdf". Returns the length.
int PlatformDefaultPrinter(char *szOut, int nSize);
// Makes szEntry the default printer of this task whatever WIN.INI says (the batch front end's
// PDF printer); NULL gives the choice back to WIN.INI.
void PlatformSetDefaultPrinter(const char *szEntry);
// The paper of PDF printers, any size libpaper knows by name ("a4", "letter", "legal", ...,
// matched without regard to case; NULL: the system's, as libpaper reads it from $PAPERSIZE,
// $PAPERCONF or /etc/papersize), and their resolution, 72 to 1200 dots per inch; the system's
// paper at 300 at start. FALSE, and nothing changed, for anything else.
BOOL PlatformSetPdfPaper(const char *szPaper, int nDpi);
// Where print dialogs go without a desktop: each is answered at once with the default printer
// and all pages (bAll), or pages nFromPage to nToPage.
void PlatformAnswerPrintDialogs(BOOL bAll, WORD nFromPage, WORD nToPage);

// What a printer is asked to do with the pages of a document beyond drawing them. The fields
// dmFields names hold a choice; the others leave the printer's own setting.
#define DM_NUP 0x00000040L
#define DM_COPIES 0x00000100L
#define DM_DUPLEX 0x00001000L
#define DM_COLLATE 0x00008000L
#define DM_FORMNAME 0x00010000L
#define DMDUP_SIMPLEX 1    // one side
#define DMDUP_VERTICAL 2   // both sides, turned on the long edge
#define DMDUP_HORIZONTAL 3 // both sides, turned on the short edge
#define DMCOLLATE_FALSE 0
#define DMCOLLATE_TRUE 1
struct DEVMODE {
    DWORD dmFields;
    char dmFormName[32]; // the paper, by the name libpaper knows it ("a4", "letter", ...)
    short dmCopies;      // copies the printer makes of the document, 1 to 999
    short dmCollate;     // DMCOLLATE_TRUE: each copy whole before the next
    short dmDuplex;      // DMDUP_SIMPLEX, DMDUP_VERTICAL or DMDUP_HORIZONTAL
    short dmNup;         // pages side by side on one sheet, 1 or 2
};
// The settings this task's DCs on the printer szDevice take from now on (pdm NULL: the printer's
// own again). The Print dialog keeps its choices the same way: its next opening shows them, and
// Print Report, which asks no dialog, prints with them. A PDF printer lays its pages out on the
// paper and puts two on a landscape sheet; copies and sides are for printers with paper. A DC
// on a CUPS queue that offers no such paper or no printing on both sides cannot be made (why:
// PlatformLastPrintError). FALSE, and nothing changed, for a paper libpaper does not know.
BOOL PlatformSetPrinterMode(const char *szDevice, const DEVMODE *pdm);
// The file PDF printers on the port "FILE:" write, as a print-to-file dialog would name it; "-"
// is standard output. A document on that port fails while none is named.
void PlatformSetPrintToFile(const char *szPath);
// Why the last printer DC could not be made, or the last document did not go out, in the
// system's words: the error CUPS or the file system gave, with the queue's state. Empty when it
// went out; each new DC and print dialog starts it anew.
const char *PlatformLastPrintError();
// The CUPS job the last document became; 0 when it went to a file or nowhere.
int PlatformLastPrintJob();

// ---- Font dialog ----------------------------------------------------------------------------

struct CHOOSEFONT {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;            // with CF_PRINTERFONTS: the printer the font is for
    LOGFONT *lpLogFont; // in with CF_INITTOLOGFONTSTRUCT: the font to start from; out: the choice
    int iPointSize;     // in: the size to start from, tenths of a point (0: from lfHeight); out
    DWORD Flags;
    COLORREF rgbColors;
    LPARAM lCustData;
    void *lpfnHook;
    const char *lpTemplateName;
    HINSTANCE hInstance;
    char *lpszStyle;
    WORD nFontType;
    int nSizeMin;
    int nSizeMax;
};

#define CF_SCREENFONTS 0x0001L
#define CF_PRINTERFONTS 0x0002L
#define CF_BOTH (CF_SCREENFONTS | CF_PRINTERFONTS)
#define CF_INITTOLOGFONTSTRUCT 0x0004L
#define CF_FIXEDPITCHONLY 0x0008L

// The desktop's font dialog, modal over hwndOwner. The faces offered are the desktop's own,
// which the display draws and every printer gets embedded in its pages, so screen and printer
// fonts are the same list; CF_FIXEDPITCHONLY leaves out every proportional face. TRUE when the
// user chose a font: *lpLogFont holds its face, weight, italic, underline and strike-out
// (the other fields as given), lfHeight its size on the display and lfWidth 0, and iPointSize
// its size in tenths of a point. FALSE when cancelled, with nothing changed.
BOOL ChooseFont(CHOOSEFONT *pChooseFont);

// ---- Display --------------------------------------------------------------------------------

// Makes GetNearestColor answer as a display of that many colours would (16: the VGA palette),
// for users of low-colour displays; 0 or less keeps the display's own depth.
void PlatformSetDisplayColors(int nColors);

// The layer's side of the seam with the desktop. The program gets the real desktop (Qt's clock,
// pointer, activation, message boxes and dialogs, the window manager's frames); the tests'
// library (src/platform/testing) installs a scripted one, which holds everything only they
// read: the virtual clock, the scripted pointer and answers, and the logs. The layer calls the
// desktop the same way whichever is installed and never asks which it is; nothing of the
// tests' exists, or grows, in the program users get. Private.
#pragma once

#include "platform/win.h"

#include <QMargins>
#include <QRect>

#include <string>

class QFont;
class QString;
class QWindow;

namespace platform {

struct PrintAnswer; // printer.h
struct PrinterJob;  // printer.h

// A drawing call on a DC, for a desktop that records them.
struct DrawCall {
    const char *szCall; // "TextOut", "FillRect", "LineTo", "Rectangle", "DrawText", ...
    HDC hdc;
    int x, y, x2, y2;     // the call's coordinates (x2, y2: far corner or end point, else 0)
    const QString *pText; // the text drawn; NULL for none
    HBRUSH hbrFill;       // the brush of FillRect and Rectangle; NULL for others
};

// What the printing system hears of a printer DC's document.
enum PrintNews { PRINT_STARTED, PRINT_PAGE, PRINT_ENDED, PRINT_DROPPED };

// The desktop the layer meets. The program's is Qt's (QtDesktop); the tests install theirs
// through setDesktop.
class Desktop {
  public:
    virtual ~Desktop() = default;

    // ---- Asked by the parts without Qt too (the batch command links them alone) ----
    // The user's answer to a message box; text and caption are never NULL.
    virtual int messageBox(HWND hwndOwner, const char *szText, const char *szCaption,
                           UINT uType) = 0;
    // An entry of the debug log.
    virtual void debugLog(int, const char *) {}

    // ---- The clock ----
    virtual DWORD now() = 0;
    // A clock that stands still until a wait with nothing to do moves it to the next timer.
    virtual bool virtualClock() = 0;
    virtual void advanceClock(DWORD nMs) = 0;
    // A wait that has nothing to do and no timer to move to: whether something was done that
    // may end it; false gives up the wait.
    virtual bool idle() = 0;
    // Waits given up so far.
    virtual int stalls() = 0;

    // ---- The pointer ----
    // In screen coordinates.
    virtual POINT cursor() = 0;
    // A polling loop looks at the pointer and buttons (bMove: GetCursorPos, which may move it).
    virtual void pollPointer(bool bMove) = 0;

    // ---- The window manager ----
    // Whether the desktop's own news reaches the layer: windows it activates, the pointer
    // leaving the task's windows. A scripted desktop makes all of that itself.
    virtual bool reportsNews() = 0;
    // Whether the layer's own popups (the system menu) and cursor shapes are shown.
    virtual bool showsPopups() = 0;
    // The frame the window manager gave the Qt window of hwnd; null margins: none (yet).
    virtual QMargins frameOf(HWND hwnd, QWindow *pWindow) = 0;
    // The screen windows are placed on, and whether it is the real one (with its panels).
    virtual QRect screen() = 0;
    virtual bool realScreen() = 0;

    // ---- The desktop's own dialogs: false when the user cancels ----
    virtual bool printDialog(const PRINTDLG *pPd, PrintAnswer *pAnswer) = 0;
    virtual bool fontDialog(const CHOOSEFONT *pcf, QFont *pFont) = 0;
    // The Open (or Save As) dialog; the path chosen in *pszPath.
    virtual bool fileDialog(OPENFILENAME *pOfn, bool bSave, QString *pszPath) = 0;

    // ---- What the layer did, for a desktop that watches it; the real one has no use for it --
    // What the model asked of a window: "InvalidateRect", "ShowWindow", "SendMessage".
    virtual void windowCall(const char *, HWND, long /*nArg1*/, long /*nArg2*/) {}
    virtual void drawCall(const DrawCall &) {}
    // A dialog from a template was made and shown; a modal one's loop starts next.
    virtual void dialogShown(HWND) {}
    // DialogBox returned nResult for the template (-1: the dialog could not be made).
    virtual void dialogEnded(const std::string & /*szTemplate*/, int /*nResult*/) {}
    // WinExec's command line, as given.
    virtual void programStarted(const char *) {}
    // Whether the printing system refuses the escape (STARTDOC, NEWFRAME, ENDDOC).
    virtual bool escapeRefused(int) { return false; }
    virtual void printNews(const PrinterJob &, PrintNews) {}

    // ---- The layer's shortcuts, which the tests turn off to compare them with the plain ways --
    // A fixed font's printable ASCII is measured and drawn from its cell cache.
    virtual bool cachesTextCells() { return true; }
    // Scrolled pixels are moved in place rather than copied out and drawn back.
    virtual bool movesScrolledPixels() { return true; }
};

// The program's desktop (desktop_qt.cpp), on which the tests' own build.
class QtDesktop : public Desktop {
  public:
    int messageBox(HWND hwndOwner, const char *szText, const char *szCaption, UINT uType) override;
    DWORD now() override;
    bool virtualClock() override;
    void advanceClock(DWORD nMs) override;
    bool idle() override;
    int stalls() override;
    POINT cursor() override;
    void pollPointer(bool bMove) override;
    bool reportsNews() override;
    bool showsPopups() override;
    QMargins frameOf(HWND hwnd, QWindow *pWindow) override;
    QRect screen() override;
    bool realScreen() override;
    bool printDialog(const PRINTDLG *pPd, PrintAnswer *pAnswer) override;
    bool fontDialog(const CHOOSEFONT *pcf, QFont *pFont) override;
    bool fileDialog(OPENFILENAME *pOfn, bool bSave, QString *pszPath) override;
};

// Installs the desktop the layer meets from now on (state.cpp); the layer keeps only the
// pointer. The batch command installs none: its boxes go to the console, and without a desktop
// they are answered with their first button.
void setDesktop(Desktop *pDesktop);
Desktop *installedDesktop();
// For the Qt files: the installed desktop, else Qt's.
Desktop &desktop();
QtDesktop &qtDesktop();
// The real clock, which both desktops may use.
DWORD realClock();

// What a box nobody answers returns: its first button.
int firstButton(UINT uType);

// Colour depth GetNearestColor answers for: the display's, or what [Display] colors asks.
extern int g_nDisplayBits;

// Puts the window system back to its start (windows, queue, timers, input, GDI, printing,
// help); for the tests' reset.
void resetWindowSystem();

} // namespace platform

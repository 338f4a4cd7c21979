// The main window's commands. Each is a fixed sequence of calls into the model and the other
// subsystems, followed by the refreshes of the windows the change touches.
#include "shell/filesel.h"
#include "shell/fileview.h"
#include "shell/mainwnd.h"
#include "shell/optioncmd.h"
#include "shell/printcmd.h"
#include "shell/search.h"
#include "shell/state.h"
#include "shell/textwnd.h"
#include "shell/winmain.h"

#include "model/commands.h"
#include "model/functions.h"
#include "model/loadedfile.h"
#include "model/loader.h"
#include "model/options.h"
#include "model/report.h"
#include "platform/alert.h"
#include "platform/memory.h"
#include "print/metrics.h"
#include "print/screenlines.h"
#include "res/amenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The %s takes the file title; the window shows MAIN_TITLE instead while no file is loaded.
#define CAPTION_FORMAT "%s -- analysis via Tallyquill"
#define REPORT_TOP_ROW 4 // Show Report brings the report's fifth row to the top

// SendMessage returns only after the command has run, so a caller can use its results on the next
// line. cmdShowReport depends on this when it needs the functions first.
static void sendCommand(HWND hwnd, WORD nCommand) {
    SendMessage(hwnd, WM_COMMAND, nCommand, 0);
}

// n is used as an index without a range check, so pass only the WINDOW_ constants.
static HWND textWindow(int n) {
    return g_windowTable[n].hwnd;
}

// Raises the cursor's display count by one and hands back the earlier cursor. Every path after
// this call must reach endWait once with that cursor, or the count stays raised and the hourglass
// is never taken back.
static HCURSOR beginWait() {
    HCURSOR hPrevious = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ShowCursor(TRUE);
    return hPrevious;
}

static void endWait(HCURSOR hPrevious) {
    ShowCursor(FALSE);
    SetCursor(hPrevious);
}

// The Report window takes a new row count through its size message.
static void resizeReportWindow() {
    HWND hwnd = textWindow(WINDOW_REPORT);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The window keeps its size: the message repeats the present client area, width in the low
    // word and height in the high word.
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
}

static void setCaption(HWND hwnd) {
    // The fixed text takes 27 characters and the terminator one more, so 32 spare bytes are enough
    // for a title of FILE_TITLE_SIZE characters; snprintf cuts off a longer one.
    char szCaption[FILE_TITLE_SIZE + 32];
    std::snprintf(szCaption, sizeof szCaption, CAPTION_FORMAT, g_mainState.szFileTitle);
    SetWindowText(hwnd, szCaption);
}

// Empties the path and the name but leaves szFileTitle alone; cmdCloseFile resets the caption by
// itself.
static void forgetFile() {
    g_mainState.szFilePath[0] = '\0';
    g_mainState.szFileName[0] = '\0';
}

// ---- Read File ------------------------------------------------------------------------------

static int allocLineBuff() {
    MainWindowState &st = g_mainState;
    std::free(st.pLineBuff);
    // The size follows the line store's width, so fnLineWidth has to run before this: a width of
    // 132 gives 152 bytes. If the allocation fails the size goes back to 0, so that it never
    // promises room behind a null pointer.
    st.nLineBuffSize = (WORD)(fnMainFile()->lineStore.nLineWidth + 20);
    st.pLineBuff = (char *)PlatformAlloc(st.nLineBuffSize);
    if (!st.pLineBuff)
        st.nLineBuffSize = 0;
    return st.pLineBuff != nullptr;
}

// The view after a load: the positions go back to the top unless the file is read again.
static void refreshView(HWND hwnd) {
    if (!g_mainState.bReRead) {
        g_mainState.fileView.lTopLine = 0;
        g_mainState.fileView.nHorzPos = 0;
        g_mainState.fileView.nVertBarPos = 0;
    }
    // The pitch combines the spacing setting with the font's line height and must be set before
    // fnSyncScroll, which takes it as an argument.
    g_mainState.fileView.nLinePitch =
        (WORD)fnLinePitch(g_mainState.settings.nSpacing, g_mainState.screenFont.nLineHeight);
    // After a re-read the old positions are still in place, and the file may have become shorter;
    // the clamping here brings them back into range.
    fnSyncScroll(g_mainState.fileView.nClientWidth, g_mainState.fileView.nClientHeight,
                 g_mainState.fileView.nLinePitch);
    // The match belonged to the lines as they were before the load. Clearing the flag removes the
    // highlight and makes the toolbar's Search button open a new search.
    g_mainState.bSearchOn = 0;
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Second half of a load, entered with the wait cursor on. It takes over hPrevious from
// readChosenFile, so each return here must call endWait and clear bReRead.
static void readFileLoaded(HWND hwnd, HCURSOR hPrevious) {
    MainWindowState &st = g_mainState;
    if (st.settings.nScrLineStyle == SL_PRINTER_LINES) {
        int nRead = fnReadPrinterLines(hwnd, fnPrintRecords());
        fnTellFileNews(hwnd);
        if (!nRead) {
            // The Close File command does the whole cleanup, names and caption included, so only
            // the flag and the cursor are left to do here.
            sendCommand(hwnd, IDM_CLOSEFILE);
            st.bReRead = 0;
            endWait(hPrevious);
            return;
        }
    }
    resizeReportWindow();
    InvalidateRect(textWindow(WINDOW_REPORT), nullptr, TRUE);
    setCaption(hwnd);
    // These steps build on each other: the page metrics supply the characters per line for
    // fnLineWidth, and the line width in turn sizes the buffer in allocLineBuff.
    fnPageMetrics(hwnd, fnPrintRecords());
    fnLineWidth(fnMainFile(), st.pageMetrics.nCharsPerLine);
    if (!allocLineBuff()) {
        fnAlert(hwnd, "Local heap cannot allocate space, pLineBuff.");
        st.bReRead = 0;
        endWait(hPrevious);
        return;
    }
    refreshView(hwnd);
    endWait(hPrevious);
    // Cleared only now because refreshView reads it to decide whether the scroll positions are
    // kept. Left set, it would make the next Read File skip the file dialog.
    st.bReRead = 0;
}

// The load of the chosen file, whoever chose it: the companion or the command line.
// A line too large closes the file, as any load that failed does; the close was once sent twice
// for it.
static void readChosenFile(HWND hwnd) {
    MainWindowState &st = g_mainState;
    HCURSOR hPrevious = beginWait();
    int nLoaded =
        fnReadFileModel(fnMainFile(), st.settings, st.szFilePath, st.szFileName, st.bReRead != 0);
    // Called before the result is tested, so that a failed load is reported too, ahead of the
    // close.
    fnTellFileNews(hwnd);
    if (!nLoaded) {
        st.bReRead = 0;
        forgetFile();
        sendCommand(hwnd, IDM_CLOSEFILE);
        endWait(hPrevious);
        return;
    }
    fnLogReportMemory();
    readFileLoaded(hwnd, hPrevious);
}

static void cmdReadFile(HWND hwnd) {
    MainWindowState &st = g_mainState;
    fnLogMemory();
    // A re-read skips the dialog and uses the stored path and name again. When fnPickFile returns
    // 0 the command ends without loading anything.
    if (!st.bReRead && !fnPickFile(hwnd, st.szFilePath, st.szFileName, st.szFileTitle))
        return;
    readChosenFile(hwnd);
}

void fnReadGivenFile(HWND hwnd, const char *szGiven) {
    MainWindowState &st = g_mainState;
    fnLogMemory();
    // A given file always counts as a new one, so its view starts at the top even if a re-read was
    // pending.
    st.bReRead = 0;
    if (!fnTakeGivenFile(hwnd, szGiven, st.szFilePath, st.szFileName, st.szFileTitle))
        return;
    readChosenFile(hwnd);
}

// ---- Close File, Show Report, Show Functions, Clear ------------------------------------------

static void cmdCloseFile(HWND hwnd) {
    forgetFile();
    // The page count and the report's page limits belong to the closed file and must not carry
    // over to the next one.
    g_mainState.pageMetrics.nPageCount = 0;
    g_mainState.settings.nRptFirstPage = 0;
    g_mainState.settings.nRptLastPage = 0;
    fnFreeLineStore(fnMainFile());
    fnMainFile()->nFileStyle = FS_NONE;
    // Sent after the line store is freed and the style is FS_NONE, so the functions model runs on
    // the empty file and the Functions window is repainted from that result.
    sendCommand(hwnd, IDM_SHOWFUNCTIONS);
    fnReleaseReport(fnMainFile());
    fnLogReportMemory();
    resizeReportWindow();
    InvalidateRect(textWindow(WINDOW_REPORT), nullptr, TRUE);
    SetWindowText(hwnd, MAIN_TITLE);
    // Positions and line width go to zero before fnSyncScroll, which works out the limits and both
    // ratio bars from them.
    g_mainState.fileView.lTopLine = 0;
    g_mainState.fileView.lMaxTopLine = 0;
    g_mainState.fileView.nVertBarPos = 0;
    g_mainState.fileView.nHorzPos = 0;
    fnMainFile()->lineStore.nLineWidth = 0;
    fnSyncScroll(g_mainState.fileView.nClientWidth, g_mainState.fileView.nClientHeight,
                 g_mainState.fileView.nLinePitch);
    InvalidateRect(hwnd, nullptr, TRUE);
}

static void cmdShowReport(HWND hwnd) {
    // The report needs the functions pass; it is run here if it has not been done for this file.
    if (!fnMainFile()->bFunctionsDone)
        sendCommand(hwnd, IDM_SHOWFUNCTIONS);
    fnLogReportMemory();
    fnShowReportModel(fnMainFile(), g_mainState.settings, g_mainState.pageMetrics.nLinesPerPage,
                      g_mainState.szFileName);
    fnTellFileNews(hwnd);
    resizeReportWindow();
    HWND hwndReport = textWindow(WINDOW_REPORT);
    // Position 4 travels in the low word of lParam, as a dragged scroll thumb would send it. The
    // resize above comes first because it gives the window its new row count to scroll within.
    SendMessage(hwndReport, WM_VSCROLL, SB_THUMBTRACK, MAKELPARAM(REPORT_TOP_ROW, 0));
    InvalidateRect(hwndReport, nullptr, TRUE);
}

static void cmdShowFunctions(HWND hwnd) {
    // Waits can nest: when a failed load closes the file, hPrevious is already the hourglass, and
    // endWait puts it back until the outer wait ends.
    HCURSOR hPrevious = beginWait();
    fnShowFunctionsModel(fnMainFile(), g_mainState.settings);
    fnTellFileNews(hwnd);
    InvalidateRect(textWindow(WINDOW_FUNCTIONS), nullptr, TRUE);
    endWait(hPrevious);
}

// Clears both mask bits of every line, or of the blank lines only.
static void clearMasks(bool bBlanksOnly) {
    // With a line count of 0 the pointer is never followed. Bits other than the two mask bits,
    // such as LI_BLANK, are kept.
    WORD *pInfo = fnMainFile()->lineStore.lhpLineInfoArr;
    for (LONG l = 0; l < fnMainFile()->lineStore.lLineCount; l++)
        if (!bBlanksOnly || (pInfo[l] & LI_BLANK))
            pInfo[l] &= (WORD) ~(LI_MASKED | LI_SHOWN_MASKED);
}

static void cmdClearAll(HWND hwnd) {
    // The masks are cleared before the report is made again, so that it reflects the new state. A
    // report is rebuilt only if one already has lines; clearing does not bring up a first one.
    clearMasks(false);
    if (fnMainFile()->reportText.nLineCount > 0)
        sendCommand(hwnd, IDM_SHOWREPORT);
    if (fnMainFile()->functionsList.nRowCount > 0) {
        fnClearFunctionClicks(fnMainFile());
        fnFunctionsWindowChanged(FW_REPAINT);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The Functions list keeps its click marks: a function's blank lines are only part of it.
static void cmdClearBlanks(HWND hwnd) {
    clearMasks(true);
    if (fnMainFile()->reportText.nLineCount > 0)
        sendCommand(hwnd, IDM_SHOWREPORT);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// ---- Help, About, Toolbar -------------------------------------------------------------------

static void cmdAbout(HWND hwnd) {
    DialogBox(g_mainState.hInstance, "AboutBox", hwnd, g_mainState.lpfnExitDlgProc);
}

static void cmdToolbar(HWND hwnd) {
    // The controls are created once, by the first command; from then on the command only flips
    // bToolbarOn.
    if (!g_mainState.bControlsMade) {
        g_mainState.bControlsMade = 1;
        fnCreateFrameControls(hwnd);
    }
    g_mainState.bToolbarOn = !g_mainState.bToolbarOn;
    DrawMenuBar(hwnd);
}

// Ties a toolbar button to the menu command it stands for, so that both run the same code.
struct ToolbarCommand {
    WORD nButton;
    WORD nCommand;
};

// IDT_SEARCH is left out because its command depends on the search state; toolbarButton handles it
// before looking here. A button found in neither place does nothing.
static const ToolbarCommand s_toolbarCommands[] = {
    {IDT_READFILE, IDM_READFILE},       {IDT_CLOSEFILE, IDM_CLOSEFILE},
    {IDT_GENOPTIONS, IDM_GENOPTIONS},   {IDT_CLEARALL, IDM_CLEARALL},
    {IDT_CLEARBLANKS, IDM_CLEARBLANKS}, {IDT_PRINTFILE, IDM_PRINTFILE},
    {IDT_PRINTMASKED, IDM_PRINTMASKED}, {IDT_SHOWREPORT, IDM_SHOWREPORT},
    {IDT_ENDSEARCH, IDM_ENDSEARCH},
};

static void toolbarButton(HWND hwnd, WORD nButton) {
    if (nButton == IDT_SEARCH) {
        // The first press asks for the string; while a search is on, further presses move to the
        // next match.
        sendCommand(hwnd, g_mainState.bSearchOn ? IDM_NEXT : IDM_FINDSTRING);
        return;
    }
    for (const ToolbarCommand &entry : s_toolbarCommands)
        if (entry.nButton == nButton)
            sendCommand(hwnd, entry.nCommand);
}

// Handlers reenter this function through sendCommand, so a command can run inside another one, as
// Show Functions does inside Close File.
void fnMainCommand(HWND hwnd, WORD nCommand) {
    switch (nCommand) {
    case IDM_READFILE:
        cmdReadFile(hwnd);
        break;
    case IDM_CLOSEFILE:
        cmdCloseFile(hwnd);
        break;
    case IDM_SAVEGRA:
    case IDM_APPLYGRA:
    case IDM_PRINTFILE:
    case IDM_PRINTMASKED:
    case IDM_PRINTREPORT:
        fnMaskPrintCommand(hwnd, nCommand);
        break;
    case IDM_EXIT:
        fnShutdown();
        break;
    case IDM_SHOWREPORT:
        cmdShowReport(hwnd);
        break;
    case IDM_SHOWFUNCTIONS:
        cmdShowFunctions(hwnd);
        break;
    case IDM_CLEARALL:
        cmdClearAll(hwnd);
        break;
    case IDM_CLEARBLANKS:
        cmdClearBlanks(hwnd);
        break;
    case IDM_HELP:
        WinHelp(hwnd, HELP_FILE, HELP_CONTENTS, 0);
        break;
    case IDM_HELPTOPIC:
        WinHelp(hwnd, HELP_FILE, HELP_CONTEXT, HELP_TOPIC_USING);
        break;
    case IDM_ABOUT:
        cmdAbout(hwnd);
        break;
    case IDM_TOOLBAR:
        cmdToolbar(hwnd);
        break;
    case IDM_COLORSCHEME:
        fnColorSchemeCommand(hwnd);
        break;
    case IDM_FONTS:
    case IDM_GENOPTIONS:
    case IDM_ADVOPTIONS:
    case IDM_RPTPAGELIMS:
        fnOptionCommand(hwnd, nCommand);
        break;
    case IDM_FINDSTRING:
    case IDM_NEXT:
    case IDM_ENDSEARCH:
        fnSearchCommand(hwnd, nCommand);
        break;
    default:
        // Toolbar buttons arrive as command numbers between IDT_FIRST and IDT_LAST; any other
        // unknown number is ignored.
        if (nCommand >= IDT_FIRST && nCommand <= IDT_LAST)
            toolbarButton(hwnd, nCommand);
        break;
    }
}

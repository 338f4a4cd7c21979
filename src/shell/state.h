// The program-wide state the main window keeps from its creation to its destruction.
#pragma once

#include "model/loadedfile.h"
#include "model/options.h"
#include "platform/win.h"
#include "print/compose.h"
#include "print/metrics.h"
#include "print/screenfont.h"
#include "settings/optiondlgs.h"
#include "shell/colorscheme.h"
#include "shell/mousemask.h"

#include <memory>

#define FILE_PATH_SIZE 260
#define FILE_TITLE_SIZE 512

// The system fixed font on the main window's display context; the text windows use it.
struct FixedFontMetrics {
    short nCharWidth;  // tmAveCharWidth; 0 until the main window is created
    short nLineHeight; // tmHeight + tmExternalLeading; 0 until then
};

// The file view's scroll state and the room the frame controls take.
struct FileView {
    LONG lTopLine;       // line painted in the first row; 0
    LONG lMaxTopLine;    // largest allowed lTopLine; 0
    WORD nVertBarPos;    // vertical ratio bar position, 0..1600; 0
    WORD nHorzPos;       // horizontal position in character columns; 0
    WORD nHorzMax;       // largest allowed nHorzPos; 0
    WORD nLinePitch;     // pixels from one screen line to the next; 0 until the first size
    WORD nClientWidth;   // client size in pixels as the last size message gave it; 0
    WORD nClientHeight;  // 0
    WORD nToolbarHeight; // toolbar band; 0 while the band is off
    WORD nToolbarWidth;  // 0
    WORD nVertBarWidth;  // vertical ratio bar; 0 until the frame is laid out
    WORD nVertBarHeight; // 0
    WORD nHorzBarWidth;  // horizontal ratio bar; 0
    WORD nHorzBarHeight; // 0
    WORD nSplotchWidth;  // the corner between the bars; 0
    WORD nSplotchHeight; // 0
};

// Everything else the main window owns.
struct MainWindowState {
    HINSTANCE hInstance; // from the creation parameters; NULL before creation

    // The loaded file: made by the creation, released by the destruction; NULL outside them.
    std::unique_ptr<LoadedFile> pFile;
    Settings settings;          // the options, read from TLYQUILL.INI by the creation
    PageMetrics pageMetrics;    // the default printer's page as last measured
    ScreenFont screenFont;      // the font of the view and of printed files
    Composition composition;    // the printer lines of printing and of the Printer Lines mode
    LinePrefix viewPrefix;      // the line-number prefix as the file view made it last
    FileView fileView;          // the view's scroll state and the frame controls' room
    FixedFontMetrics fixedFont; // the system fixed font, measured by the creation
    ColorScheme colorScheme;    // the letters of the scheme applied; all 0 until one is
    DragState dragState;        // the drag over the view, while the button is held

    // Filled by the file selection; an empty szFileName means no file is loaded.
    char szFilePath[FILE_PATH_SIZE];   // full path of the loaded file; ""
    char szFileName[FILE_PATH_SIZE];   // its last path component; ""
    char szFileTitle[FILE_TITLE_SIZE]; // the title the selection reported, for the caption; ""

    WORD bReRead; // the next Read File reloads szFilePath, keeping the scroll position; 0

    // Raised by the General Options dialog for each setting the user changed; cleared just
    // before it opens. All 0.
    OptionChanges changes;

    char *pLineBuff;    // one screen line is assembled here; NULL until the first Read File
    WORD nLineBuffSize; // its size, line width + 20; 0

    // Dialog procedure instances, made at creation; NULL for dialogs not yet in the program.
    DLGPROC lpfnExitDlgProc;
    DLGPROC lpfnColorChoiceDlgProc;
    DLGPROC lpfnSearchDlgProc;
    DLGPROC lpfnRptPageLimsDlgProc;
    DLGPROC lpfnGenOptionsDlgProc;
    DLGPROC lpfnAdvOptionsDlgProc;

    // Frame controls: owned popups made by the first Toolbar command; NULL until then.
    HWND hwndToolBar;
    HWND hwndVertBar;
    HWND hwndHorzBar;
    HWND hwndSplotch;
    HWND hwndOneLiner;
    WORD bControlsMade; // the controls exist; 0
    WORD bToolbarOn;    // the toolbar band is shown; 0 (start-up's Toolbar command makes it 1)

    WORD bDragging; // a mouse drag over the file view is in progress; 0
    WORD bSearchOn; // a search match is highlighted; 0
};

extern MainWindowState g_mainState;

// The main window's loaded file. Outside the window's lifetime (a paint of a text window
// during the shutdown, a creation that failed) it is a file of no lines, never NULL.
LoadedFile *fnMainFile();

// The records printing works with: the main window's, and the window set it disables.
PrintRecords fnPrintRecords();

// Shows what the model told of the main window's file, in order, owned by hwnd, and the
// Functions window's new rows when the list was built again.
void fnTellFileNews(HWND hwnd);

// The debug-log entry of every build of the report, for the Report window.
void fnLogReportMemory();

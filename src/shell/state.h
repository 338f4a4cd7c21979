// The program-wide state the main window keeps from its creation to its destruction.
#pragma once

#include "model/screenfont.h"
#include "platform/win.h"
#include "settings/optiondlgs.h"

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
extern FixedFontMetrics g_fixedFont;
extern FileView g_fileView;

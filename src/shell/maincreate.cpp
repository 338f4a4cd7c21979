// The main window's creation and teardown: the screen font, the work buffers, the options and
// the dialog procedure instances.
#include "shell/aboutdlg.h"
#include "shell/filesel.h"
#include "shell/fileview.h"
#include "shell/mainwnd.h"
#include "shell/search.h"
#include "shell/state.h"
#include "shell/textwnd.h"

#include "model/commands.h"
#include "model/functions.h"
#include "model/loadedfile.h"
#include "model/loader.h"
#include "model/options.h"
#include "platform/alert.h"
#include "print/compose.h"
#include "print/metrics.h"
#include "res/amenu.h"
#include "settings/optiondlgs.h"
#include "settings/store.h"
#include "shell/winmain.h"

#include <cstdlib>
#include <new>

// The one state record that the shell's commands and windows share; resetState replaces its
// contents when the main window is created.
MainWindowState g_mainState;

// Measures whatever font is selected in hdc, so the caller selects the fixed font first. The line
// height includes the external leading: 15 plus 1 gives 16.
static void measureFixedFont(HDC hdc) {
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    g_mainState.fixedFont.nCharWidth = (short)tm.tmAveCharWidth;
    g_mainState.fixedFont.nLineHeight = (short)(tm.tmHeight + tm.tmExternalLeading);
}

// The screen font's height from its point size, and its measures, on the main window's context.
static void measureScreenFont(HDC hdc) {
    ScreenFont &font = g_mainState.screenFont;
    font.lf.lfWidth = 0;
    // The size is in tenths of a point and an inch has 72 points, hence 720. At 96 dots per inch,
    // 100 tenths give 9600 / 720, rounded to 13, and lfHeight becomes -13. The minus sign asks for
    // character height rather than cell height.
    font.lf.lfHeight = (short)-MulDiv(font.nPntSizeTenths, GetDeviceCaps(hdc, LOGPIXELSY), 720);
    font.nLfHeightCopy = font.lf.lfHeight;

    HFONT hFont = CreateFontIndirect(&font.lf);
    SelectObject(hdc, hFont);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    font.nCharWidth = (short)tm.tmAveCharWidth;
    font.nLineHeight = (short)(tm.tmHeight + tm.tmExternalLeading);
    g_mainState.composition.cBreakChar = (char)tm.tmBreakChar;
    // A font must not be deleted while it is selected in a device context, so the stock font goes
    // back in first.
    SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
    DeleteObject(hFont);
}

// The system fixed font as "FontInfo" changes it.
static void measureFonts(HWND hwnd) {
    HDC hdc = GetDC(hwnd);
    SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
    measureFixedFont(hdc);
    GetObject(GetStockObject(SYSTEM_FIXED_FONT), sizeof(LOGFONT), &g_mainState.screenFont.lf);
    Settings_LoadFont(&g_mainState.screenFont.lf, &g_mainState.screenFont.nPntSizeTenths);
    measureScreenFont(hdc);
    ReleaseDC(hwnd, hdc);
}

// Change screenFont.lf or nPntSizeTenths before calling this. It renews the measures only; the
// line pitch, the scroll limits and the repaint are left to the caller.
void fnRebuildScreenFont(HWND hwnd) {
    HDC hdc = GetDC(hwnd);
    measureScreenFont(hdc);
    ReleaseDC(hwnd, hdc);
}

static int createInitialArrays() {
    // The nothrow form yields null when memory runs out, and the chain below then returns 0
    // without touching the file.
    g_mainState.pFile.reset(new (std::nothrow) LoadedFile);
    LoadedFile *pFile = fnMainFile();
    return pFile && fnCreateLineStore(pFile) && fnCreateFunctionsList(pFile);
}

// How the composition measures the printer: with the main window's records.
static int measureComposition(void *, HWND hwnd) {
    return fnPageMetrics(hwnd, fnPrintRecords());
}

static void makeDialogInstances(HINSTANCE hInstance) {
    g_mainState.lpfnExitDlgProc = MakeProcInstance<DLGPROC>(EXITDLGPROC, hInstance);
    g_mainState.lpfnSearchDlgProc = MakeProcInstance<DLGPROC>(SEARCHDLGPROC, hInstance);
    g_mainState.lpfnGenOptionsDlgProc = MakeProcInstance<DLGPROC>(GENOPTIONSDLGPROC, hInstance);
    g_mainState.lpfnAdvOptionsDlgProc = MakeProcInstance<DLGPROC>(ADVOPTIONSDLGPROC, hInstance);
    g_mainState.lpfnRptPageLimsDlgProc = MakeProcInstance<DLGPROC>(RPTPAGELIMSDLGPROC, hInstance);
}

// The program cannot run without these; it ends as soon as start-up reaches its message loop,
// and says so in its exit status.
static LRESULT failCreation(HWND hwnd, const char *szText, const char *szCaption) {
    fnAlert(hwnd, szText, szCaption);
    fnMainDestroy(hwnd, 1);
    // Zero lets the window's creation go through; the quit message already posted then ends the
    // program with status 1.
    return 0;
}

// Everything the main window owns starts afresh with it.
static void resetState() {
    // The assignment also destroys an earlier LoadedFile, but not a block held by a plain pointer
    // such as pLineBuff, which fnMainDestroy frees. The composition's pointers are set afterwards
    // because the assignment clears them.
    g_mainState = MainWindowState{};
    Composition &comp = g_mainState.composition;
    comp.pSettings = &g_mainState.settings;
    comp.pMetrics = &g_mainState.pageMetrics;
    comp.pfnMeasure = measureComposition;
}

LRESULT fnMainCreate(HWND hwnd, const CREATESTRUCT *pCreate) {
    // Must come first: the fonts, buffers and settings below are all stored in g_mainState and
    // would be wiped by a later reset.
    resetState();
    g_mainState.hInstance = pCreate ? pCreate->hInstance : nullptr;
    measureFonts(hwnd);
    fnPrepareFileDialogs(hwnd);
    if (!fnAllocPrintBlocks(&g_mainState.composition))
        return failCreation(hwnd, "Insufficient memory, first call", "Tallyquill, lhpLineInfoArr");
    if (!createInitialArrays())
        return failCreation(hwnd, "Insufficient memory", "Tallyquill");
    // Needs the LoadedFile that createInitialArrays has just made.
    fnAllocWorkBuffers(fnMainFile());
    fnTellFileNews(hwnd);
    Settings &settings = g_mainState.settings;
    // The settings are loaded before the two calls below, which read the display colours and the
    // scheme from them.
    Settings_LoadColorScheme(&settings);
    PlatformSetDisplayColors(settings.nDisplayColors);
    ApplyColorScheme(settings.nColorScheme);
    Settings_LoadOptions(&settings);
    makeDialogInstances(g_mainState.hInstance);
    return 0;
}

// Nulling the pointer makes a repeated teardown harmless, as freeing null does nothing.
static void freeBlock(char **ppBlock) {
    std::free(*ppBlock);
    *ppBlock = nullptr;
}

// Also runs after a failed creation, when pFile and pLineBuff may still be null; both releases
// accept that. PostQuitMessage only queues the end, so the message loop stops later with nExitCode
// as its result.
void fnMainDestroy(HWND hwnd, int nExitCode) {
    WinHelp(hwnd, HELP_FILE, HELP_QUIT, 0);
    Ctl3dUnregister(g_mainState.hInstance);
    fnFreePrintBlocks(&g_mainState.composition);
    freeBlock(&g_mainState.pLineBuff);
    g_mainState.nLineBuffSize = 0;
    g_mainState.pFile.reset();
    fnFreeSearch();
    PostQuitMessage(nExitCode);
}

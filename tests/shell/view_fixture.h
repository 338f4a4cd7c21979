// The desktop program with lines put straight into the line store, as a Read File leaves them,
// and helpers that read the file view's rows off the main window's backing image.
#pragma once

#include "shell_fixture.h"

#include "model/loadedfile.h"
#include "model/options.h"
#include "shell/colorscheme.h"
#include "shell/fileview.h"
#include "shell/mousemask.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#define WHITE RGB(255, 255, 255)
#define BLACK RGB(0, 0, 0)
#define GRAY RGB(192, 192, 192)
#define MAROON RGB(192, 64, 64)
#define PURPLE RGB(128, 0, 128)

// Lines into the store of a loaded file "view.c", as Read File leaves them, and the view at the
// top with its limits brought up to date.
inline void fnViewTestLoad(const std::vector<std::string> &lines,
                           const std::vector<WORD> &infos = {}) {
    LoadedFile *pFile = fnMainFile();
    LineStore &store = pFile->lineStore;
    fnFreeLineStore(pFile);
    size_t n = lines.size();
    store.lhpLineArray = (char **)std::realloc(store.lhpLineArray, (n + 1) * sizeof(char *));
    store.lhpLineInfoArr = (WORD *)std::realloc(store.lhpLineInfoArr, (n + 1) * sizeof(WORD));
    size_t nWidth = 0;
    for (size_t i = 0; i < n; i++) {
        store.lhpLineArray[i] = fnAllocLineText(pFile, lines[i].data(), lines[i].size());
        store.lhpLineInfoArr[i] = i < infos.size() ? infos[i] : 0;
        nWidth = std::max(nWidth, lines[i].size());
    }
    store.lLineCount = (LONG)n;
    store.nLineWidth = (short)nWidth;
    MainWindowState &st = g_mainState;
    std::free(st.pLineBuff);
    st.nLineBuffSize = (WORD)(nWidth + 20);
    st.pLineBuff = (char *)std::malloc(st.nLineBuffSize);
    std::snprintf(st.szFileName, sizeof st.szFileName, "view.c");
    FileView &view = g_mainState.fileView;
    view.lTopLine = 0;
    view.nHorzPos = 0;
    fnSyncScroll(view.nClientWidth, view.nClientHeight, view.nLinePitch);
}

class ViewTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Glyphs without smoothing have pixels of exactly the text colour.
        g_mainState.screenFont.lf.lfQuality = NONANTIALIASED_QUALITY;
        g_mainState.dragState = DragState{};
        lSearchLine = 0;
        savedMetrics = g_mainState.pageMetrics;
        // The user works in the main window; start-up leaves the last text window shown active.
        SetActiveWindow(mainWindow());
        TestDispatchPending();
    }

    void TearDown() override {
        ShellTest::TearDown();
        g_mainState.pageMetrics = savedMetrics;
    }

    PageMetrics savedMetrics;

    // Lines into the store of a loaded file "view.c", the view at the top, repainted.
    static void load(const std::vector<std::string> &lines, const std::vector<WORD> &infos = {}) {
        fnViewTestLoad(lines, infos);
        repaint();
    }

    // n lines "line i" (1-based), so that each row's text is known.
    static void loadNumbered(int n, const std::vector<WORD> &infos = {}) {
        std::vector<std::string> lines;
        for (int i = 1; i <= n; i++)
            lines.push_back("line " + std::to_string(i));
        load(lines, infos);
    }

    static void sync() {
        const FileView &v = g_mainState.fileView;
        fnSyncScroll(v.nClientWidth, v.nClientHeight, v.nLinePitch);
    }

    static void repaint() {
        InvalidateRect(mainWindow(), nullptr, TRUE);
        UpdateWindow(mainWindow());
        TestDispatchPending();
    }

    static void useScheme(short nScheme) {
        g_mainState.settings.nColorScheme = nScheme;
        ApplyColorScheme(nScheme);
        repaint();
    }

    static int pitch() { return g_mainState.fileView.nLinePitch; }
    static int cw() { return g_mainState.screenFont.nCharWidth; }
    static int rows() { return g_mainState.fileView.nClientHeight / pitch(); }
    static int yOfRow(int nRow) { return nRow * pitch() + pitch() / 2; }

    static COLORREF pixel(int x, int y) { return TestWindowPixel(mainWindow(), x, y); }

    // The colours of the pixels of a rectangle of the client area, with their counts.
    static std::map<COLORREF, int> colours(int x0, int y0, int x1, int y1) {
        std::map<COLORREF, int> m;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                m[pixel(x, y)]++;
        return m;
    }

    // The text cells of screen column nColumn of a row (column 0 is the margin left of the
    // text at horizontal position 0).
    static std::map<COLORREF, int> cell(int nRow, int nColumn) {
        int y = nRow * pitch();
        return colours(nColumn * cw(), y, (nColumn + 1) * cw(),
                       y + g_mainState.screenFont.nLineHeight);
    }

    // The background of a row where it has a blank cell at nColumn: every pixel of it.
    static COLORREF blankCell(int nRow, int nColumn) {
        std::map<COLORREF, int> m = cell(nRow, nColumn);
        return m.size() == 1 ? m.begin()->first : CLR_INVALID;
    }

    // Whether the row's first nColumns text columns show the colour anywhere.
    static bool rowShows(int nRow, int nColumns, COLORREF cr) {
        int y = nRow * pitch();
        return colours(cw(), y, (nColumns + 1) * cw(), y + g_mainState.screenFont.nLineHeight)
                   .count(cr) > 0;
    }

    // The whole row's width, and the whole row, in one colour.
    static bool rowIsAll(int nRow, COLORREF cr) {
        std::map<COLORREF, int> m =
            colours(0, nRow * pitch(), g_mainState.fileView.nClientWidth, (nRow + 1) * pitch());
        return m.size() == 1 && m.begin()->first == cr;
    }

    static WORD info(LONG l) { return fnMainFile()->lineStore.lhpLineInfoArr[l]; }
    static bool masked(LONG l) { return info(l) & LI_MASKED; }
    static bool shownMasked(LONG l) { return info(l) & LI_SHOWN_MASKED; }
};

// The file view's cost against the file's length: a full repaint and a one-line scroll of the
// desktop program's view, with a short and a very long file loaded. Both should cost the same
// whatever the length; run on Qt's offscreen platform unless a display is asked for.
#include "generate.h"

#include "model/loadedfile.h"
#include "platform/testing.h"
#include "res/amenu.h"
#include "res/resources.h"
#include "shell/fileview.h"
#include "shell/state.h"
#include "shell/winmain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string s_szHome;

HWND mainWindow() {
    return g_windowTable[WINDOW_MAIN].hwnd;
}

void startProgram() {
    static bool bStarted = false;
    if (bStarted)
        return;
    bStarted = true;
    s_szHome = "/tmp/tallyquill-view-bench-" + std::to_string(getpid());
    std::filesystem::create_directories(s_szHome);
    setenv("TALLYQUILL_HOME", s_szHome.c_str(), 1);
    fnAddResources();
    fnStartUp(PlatformInstance(), nullptr, SW_SHOWNORMAL);
}

// Everything the desktop would do meanwhile: queued messages, paints, the screen copy.
void pump() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Lines of the generated million-line file in the store, as a load leaves them, every seventh
// one masked, and the view in the middle. A shorter file is the same file's middle lines, so
// that every length shows the very same lines and only the length differs.
void loadLines(long nLines) {
    static long nLoaded = -1;
    if (nLoaded == nLines)
        return;
    nLoaded = nLines;
    static const std::string szWhole = fnGenerateC(1000000);
    const long lSkipped = (1000000 - nLines) / 2;
    size_t nFrom = 0;
    for (long l = 0; l < lSkipped && nFrom < szWhole.size(); l++)
        nFrom = szWhole.find('\n', nFrom) + 1;
    std::string szText = szWhole.substr(nFrom);
    LoadedFile *pFile = fnMainFile();
    LineStore &store = pFile->lineStore;
    fnFreeLineStore(pFile);
    store.lhpLineArray =
        (char **)std::realloc(store.lhpLineArray, (size_t)(nLines + 1) * sizeof(char *));
    store.lhpLineInfoArr =
        (WORD *)std::realloc(store.lhpLineInfoArr, (size_t)(nLines + 1) * sizeof(WORD));
    size_t nWidth = 0;
    LONG lCount = 0;
    for (size_t nStart = 0; nStart < szText.size() && lCount < nLines;) {
        size_t nEnd = szText.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = szText.size();
        store.lhpLineArray[lCount] = fnAllocLineText(pFile, szText.data() + nStart, nEnd - nStart);
        store.lhpLineInfoArr[lCount] = (lSkipped + lCount) % 7 ? 0 : LI_MASKED | LI_SHOWN_MASKED;
        nWidth = std::max(nWidth, nEnd - nStart);
        lCount++;
        nStart = nEnd + 1;
    }
    store.lLineCount = lCount;
    store.nLineWidth = (short)nWidth;
    MainWindowState &st = g_mainState;
    std::free(st.pLineBuff);
    st.nLineBuffSize = (WORD)(nWidth + 20);
    st.pLineBuff = (char *)std::malloc(st.nLineBuffSize);
    std::snprintf(st.szFileName, sizeof st.szFileName, "bench.c");
    FileView &view = g_mainState.fileView;
    view.lTopLine = lCount / 2;
    fnSyncScroll(view.nClientWidth, view.nClientHeight, view.nLinePitch);
    InvalidateRect(mainWindow(), nullptr, TRUE);
    pump();
}

// The second argument 1 takes the program's first ways: every text measured and drawn by the
// text engine, scrolled pixels copied out and drawn back.
// The two side by side give the ratio in one run.
void referencePaths(bool bOn) {
    TestShapeAllText(bOn);
    TestCopyScrolledPixels(bOn);
}

void BM_FullRepaint(benchmark::State &state) {
    startProgram();
    loadLines((long)state.range(0));
    referencePaths(state.range(1) != 0);
    for (auto _ : state) {
        InvalidateRect(mainWindow(), nullptr, TRUE);
        UpdateWindow(mainWindow());
        pump();
    }
    state.counters["lines"] = fnLineCount(fnMainFile());
    state.counters["rows"] =
        g_mainState.fileView.nClientHeight / std::max<int>(g_mainState.fileView.nLinePitch, 1);
    referencePaths(false);
}

// A line down, then a line up, so that the view stays where it is: each is one scroll.
void BM_LineScroll(benchmark::State &state) {
    startProgram();
    loadLines((long)state.range(0));
    referencePaths(state.range(1) != 0);
    bool bDown = true;
    for (auto _ : state) {
        SendMessage(mainWindow(), WM_VSCROLL, bDown ? SB_LINEDOWN : SB_LINEUP, 0);
        pump();
        bDown = !bDown;
    }
    state.counters["lines"] = fnLineCount(fnMainFile());
    referencePaths(false);
}

BENCHMARK(BM_FullRepaint)
    ->ArgsProduct({{100, 1000000}, {0, 1}})
    ->ArgNames({"lines", "shaped"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineScroll)
    ->ArgsProduct({{100, 1000000}, {0, 1}})
    ->ArgNames({"lines", "shaped"})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (IsWindow(mainWindow()))
        SendMessage(mainWindow(), WM_COMMAND, IDM_EXIT, 0);
    if (!s_szHome.empty())
        std::filesystem::remove_all(s_szHome);
    return 0;
}

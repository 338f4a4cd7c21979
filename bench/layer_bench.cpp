// The layer's memory over a long session: two million SendMessage and InvalidateRect calls, as
// hours of scrolling make, on the program's own layer and, side by side, on the layer with the
// tests' scripted desktop installed, which logs every call. The program's must stay flat.
#include "platform/testing.h"
#include "platform/win.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

namespace {

const long CALLS = 2000000;

long residentKiB() {
    long nPages = 0, nResident = 0;
    FILE *pFile = std::fopen("/proc/self/statm", "r");
    if (pFile) {
        if (std::fscanf(pFile, "%ld %ld", &nPages, &nResident) != 2)
            nResident = 0;
        std::fclose(pFile);
    }
    return nResident * (sysconf(_SC_PAGESIZE) / 1024);
}

LRESULT quietProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_USER)
        return 1;
    return DefWindowProc(hwnd, uMsg, wParam, lParam);
}

HWND makeWindow() {
    static bool bRegistered = false;
    if (!bRegistered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = quietProc;
        wc.lpszClassName = "LayerBench";
        RegisterClass(&wc);
        bRegistered = true;
    }
    return CreateWindow("LayerBench", "bench", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                        nullptr, nullptr, nullptr);
}

double s_adGrowthMiB[2];

void calls(benchmark::State &state, int nKind) {
    HWND hwnd = makeWindow();
    for (int i = 0; i < 1000; i++) { // warm up: first allocations, Qt's caches
        SendMessage(hwnd, WM_USER, 0, 0);
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    long nBefore = residentKiB();
    for (auto _ : state) {
        for (long i = 0; i < CALLS / 2; i++) {
            SendMessage(hwnd, WM_USER, (WPARAM)i, 0);
            RECT rc{0, (int)(i % 100), 10, (int)(i % 100) + 1};
            InvalidateRect(hwnd, &rc, FALSE);
        }
    }
    double dGrowth = (double)(residentKiB() - nBefore) / 1024.0;
    s_adGrowthMiB[nKind] = dGrowth;
    state.counters["calls"] = (double)CALLS;
    state.counters["rss_growth_MiB"] = dGrowth;
    DestroyWindow(hwnd);
}

// The program's layer: the real desktop, no test machinery.
void BM_ProgramLayer(benchmark::State &state) {
    calls(state, 0);
}

// The peer: the same calls with the scripted desktop the tests install.
void BM_ScriptedLayer(benchmark::State &state) {
    TestReset();
    calls(state, 1);
}

BENCHMARK(BM_ProgramLayer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptedLayer)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("memory growth over %ld calls: program %.1f MiB, scripted desktop %.1f MiB "
                "(program / scripted = %.3f)\n",
                CALLS, s_adGrowthMiB[0], s_adGrowthMiB[1],
                s_adGrowthMiB[1] != 0 ? s_adGrowthMiB[0] / s_adGrowthMiB[1] : 0.0);
    return 0;
}

// Load, classification and report of the generated files, in bytes a second.
#include "generate.h"

#include "model/classify.h"
#include "model/commands.h"
#include "model/functions.h"
#include "model/loadedfile.h"
#include "model/loader.h"
#include "model/options.h"
#include "model/report.h"

#include <algorithm>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

struct BenchFile {
    std::string szPath;
    size_t nBytes;
    bool bGenerated; // removed at the end
};

const BenchFile &benchFile(bool bFortran) {
    static BenchFile files[2];
    BenchFile &f = files[bFortran];
    // TQ_BENCH_C_FILE: a C file of one's own in place of the generated one, such as
    // bench/data/headers.c.
    const char *szOwn = bFortran ? nullptr : std::getenv("TQ_BENCH_C_FILE");
    if (f.szPath.empty() && szOwn && *szOwn) {
        std::ifstream in(szOwn, std::ios::binary | std::ios::ate);
        f.szPath = szOwn;
        f.nBytes = (size_t)in.tellg();
    }
    if (f.szPath.empty()) {
        std::string sz = bFortran ? fnGenerateFortran(200000) : fnGenerateC(1000000);
        f.szPath = std::string("/tmp/tallyquill-bench-") + std::to_string(getpid()) +
                   (bFortran ? ".f" : ".c");
        std::ofstream(f.szPath, std::ios::binary) << sz;
        f.nBytes = sz.size();
        f.bGenerated = true;
    }
    return f;
}

// The file every benchmark loads and works on, made as the main window makes its own, and the
// settings of a fresh install.
LoadedFile *theFile() {
    static LoadedFile file;
    static bool bReady =
        fnCreateLineStore(&file) && fnCreateFunctionsList(&file) && fnAllocWorkBuffers(&file);
    if (!bReady)
        std::abort();
    return &file;
}
Settings s_settings;

void loadFile(bool bFortran) {
    fnResetFileRead(theFile());
    linesplit(theFile(), s_settings, benchFile(bFortran).szPath.c_str());
}

void BM_Load(benchmark::State &state) {
    bool bFortran = state.range(0);
    for (auto _ : state)
        loadFile(bFortran);
    state.SetBytesProcessed(state.iterations() * benchFile(bFortran).nBytes);
    state.counters["lines"] = fnLineCount(theFile());
}

// The load of the first range(0) KiB of the C file in range(1) slices (1: the serial load),
// which is where the loader's threshold comes from.
void BM_LoadSlices(benchmark::State &state) {
    static std::string szPath;
    static long long lKiB = -1;
    if (lKiB != state.range(0)) {
        lKiB = state.range(0);
        std::ifstream in(benchFile(false).szPath, std::ios::binary);
        std::string sz((size_t)lKiB << 10, '\0');
        in.read(sz.data(), (std::streamsize)sz.size());
        sz.resize((size_t)in.gcount());
        szPath = benchFile(false).szPath + ".part";
        std::ofstream(szPath, std::ios::binary) << sz;
    }
    loadFile(false);
    LoadedFile *pFile = theFile();
    pFile->tuning = {(unsigned)state.range(1), 0};
    for (auto _ : state) {
        fnResetFileRead(pFile);
        linesplit(pFile, s_settings, szPath.c_str());
    }
    pFile->tuning = LoadTuning{};
    state.SetBytesProcessed(state.iterations() * (lKiB << 10));
    state.counters["lines"] = fnLineCount(pFile);
}

void BM_Classify(benchmark::State &state) {
    bool bFortran = state.range(0);
    loadFile(bFortran);
    for (auto _ : state)
        fnClassificationRun(theFile(), s_settings, bFortran ? FS_FORTRAN : FS_C);
    state.SetBytesProcessed(state.iterations() * benchFile(bFortran).nBytes);
    state.counters["functions"] = theFile()->functionsList.nFunctionCount;
}

// The C classification on one thread, beside BM_Classify's, which runs on every processor:
// pass 1 and the brace scan in one walk ("one_walk"), or one after the other.
void BM_ClassifyCOneThread(benchmark::State &state) {
    loadFile(false);
    LoadedFile *pFile = theFile();
    LineStore &store = pFile->lineStore;
    for (auto _ : state) {
        fnQueueClear(&pFile->functionQueue);
        for (LONG i = 0; i < store.lLineCount; i++)
            store.lhpLineInfoArr[i] &= LI_CLASSIFY_KEEP;
        if (state.range(0)) {
            fnClassifyCOneWalk(pFile);
        } else {
            fnClassifyCPass1(pFile);
            fnFindCFunctions(pFile);
        }
        fnBuildFunctionsList(pFile, s_settings);
    }
    state.SetBytesProcessed(state.iterations() * benchFile(false).nBytes);
    state.counters["functions"] = pFile->functionsList.nFunctionCount;
}

// Where chunks pay: FORTRAN classification (classic) and the blank-only run on the first range(0)
// lines of the FORTRAN file, as the classification runs them (on every processor from a size on)
// and on one thread, taking turns; "ratio" is the first's time over one thread's.
void BM_ChunksOverOneThread(benchmark::State &state) {
    bool bNone = state.range(1);
    loadFile(true);
    LoadedFile *pFile = theFile();
    LONG lAll = pFile->lineStore.lLineCount;
    pFile->lineStore.lLineCount = std::min(lAll, (LONG)state.range(0));
    double adSeconds[2] = {0, 0};
    for (auto _ : state) {
        for (int nWay = 0; nWay < 2; nWay++) {
            fnQueueClear(&pFile->functionQueue);
            auto start = std::chrono::steady_clock::now();
            if (bNone && nWay == 0)
                fnClassifyNone(pFile);
            else if (bNone)
                fnClassifyNoneChunked(pFile, {0});
            else if (nWay == 1 || !fnClassifyFortranInParallel(pFile, false))
                fnClassifyFortran(pFile);
            adSeconds[nWay] +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    fnQueueClear(&pFile->functionQueue);
    pFile->lineStore.lLineCount = lAll;
    double dIterations = (double)state.iterations();
    state.counters["run_us"] = 1e6 * adSeconds[0] / dIterations;
    state.counters["one_us"] = 1e6 * adSeconds[1] / dIterations;
    state.counters["ratio"] = adSeconds[0] / adSeconds[1];
}

void BM_Report(benchmark::State &state) {
    bool bFortran = state.range(0);
    loadFile(bFortran);
    LoadedFile *pFile = theFile();
    pFile->nFileStyle = bFortran ? FS_FORTRAN : FS_C;
    fnClassificationRun(pFile, s_settings, pFile->nFileStyle);
    for (auto _ : state)
        fnBuildReport(pFile, s_settings, 0, "bench", 0);
    state.SetBytesProcessed(state.iterations() * benchFile(bFortran).nBytes);
}

// What the batch report does after start-up: Read File, then Show Report.
void BM_ReadAndReport(benchmark::State &state) {
    bool bFortran = state.range(0);
    loadFile(bFortran);
    const std::string &szPath = benchFile(bFortran).szPath;
    LoadedFile *pFile = theFile();
    for (auto _ : state) {
        fnReadFileModel(pFile, s_settings, szPath.c_str(), bFortran ? "big.f" : "big.c", false);
        fnShowReportModel(pFile, s_settings, 0, "big");
    }
    state.SetBytesProcessed(state.iterations() * benchFile(bFortran).nBytes);
}

// The modern rules against the classic ones on the same loaded file, taking turns within each
// iteration so that both see the same machine; "ratio" is modern's time over classic's.
void BM_ModernOverClassic(benchmark::State &state) {
    bool bFortran = state.range(0);
    short nStyle = bFortran ? FS_FORTRAN : FS_C;
    loadFile(bFortran);
    double adSeconds[2] = {0, 0};
    for (auto _ : state) {
        for (short nRules : {RS_CLASSIC, RS_MODERN}) {
            s_settings.nRules = nRules;
            auto start = std::chrono::steady_clock::now();
            fnClassificationRun(theFile(), s_settings, nStyle);
            adSeconds[nRules] +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    s_settings.nRules = RS_CLASSIC;
    double dIterations = (double)state.iterations();
    state.counters["classic_ms"] = 1000 * adSeconds[RS_CLASSIC] / dIterations;
    state.counters["modern_ms"] = 1000 * adSeconds[RS_MODERN] / dIterations;
    state.counters["ratio"] = adSeconds[RS_MODERN] / adSeconds[RS_CLASSIC];
}

void BM_ClassifyNone(benchmark::State &state) {
    loadFile(false);
    for (auto _ : state)
        fnClassificationRun(theFile(), s_settings, FS_NONE);
    state.SetBytesProcessed(state.iterations() * benchFile(false).nBytes);
}

BENCHMARK(BM_ReadAndReport)->Arg(0)->Arg(1)->ArgName("fortran")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifyNone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->ArgName("fortran")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSlices)
    ->ArgsProduct({{1024, 1536, 2048, 3072, 4096, 8192, 32768}, {1, 2, 4, 6, 8}})
    ->ArgNames({"KiB", "slices"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Classify)->Arg(0)->Arg(1)->ArgName("fortran")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModernOverClassic)->Arg(0)->Arg(1)->ArgName("fortran")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifyCOneThread)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("one_walk")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChunksOverOneThread)
    ->ArgsProduct({{20000, 50000, 100000, 200000}, {0, 1}})
    ->ArgNames({"lines", "blank_only"});
BENCHMARK(BM_Report)->Arg(0)->Arg(1)->ArgName("fortran")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (bool bFortran : {false, true})
        if (benchFile(bFortran).bGenerated)
            std::remove(benchFile(bFortran).szPath.c_str());
    std::remove((benchFile(false).szPath + ".part").c_str());
    return 0;
}

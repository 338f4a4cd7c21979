// One loaded source file: its lines and their words, its style, the functions found in it, its
// report, and what went wrong since its diagnostics were last taken. Whoever loads a file owns
// one: the main window for its lifetime, each counting thread of a tree run, each test. Every
// step of the model is given the file it works on; two files never meet.
#pragma once

#include "model/diagnostic.h"
#include "model/filetype.h"
#include "model/functions.h"
#include "model/linestore.h"
#include "model/options.h"
#include "model/report.h"

#include <sys/types.h>

// Where the next chunk of the file being read lies. The file stays open from the first chunk
// of a load to its end: reopening it for every chunk would cost more than reading it, and a
// file saved over while it is read would give lines of two versions spliced at a chunk boundary.
struct FileReading {
    off_t lFilePos = 0;         // byte offset where the next chunk starts
    bool bFilePosTaken = false; // false until the first chunk of a load is read
    int fdReading = -1;         // the file being read; -1 between loads
    int fdOpened = -1;          // the file a load opened before its first chunk; -1 otherwise
};

// How a load splits a large file over threads. The defaults are the program's; a test cuts a
// file into more slices, or a small one into several, to see every cut.
struct LoadTuning {
    unsigned nSlices = 0;        // 0: a slice for each processor allowed (at most 8)
    long long lMinBytes = -1;    // files smaller than this load on one thread; < 0: 4 MiB
    bool bNarrowVectors = false; // a count read as it is read keeps to SSE2 on any processor
};

struct LoadedFile {
    LoadedFile() = default;
    ~LoadedFile(); // releases everything the file holds
    LoadedFile(const LoadedFile &) = delete;
    LoadedFile &operator=(const LoadedFile &) = delete;

    LineStore lineStore;
    short nFileStyle = FS_NONE;  // FileStyle: from the name at each load, or as the user chose
    // The language the name gave at the last load (FL_*); it counts only while it belongs to
    // nFileStyle (fnFileLanguage), so that a style chosen since wins.
    short nFileLanguage = FL_NONE;
    WORD bFunctionsDone = 0;     // classified and listed in the current style since the load
    FunctionQueue functionQueue; // filled by classification, emptied by the Functions list
    FunctionsList functionsList;
    ReportText reportText;
    // What went wrong, in the order it happened, until the caller takes it (fnTakeDiagnostics).
    Diagnostics diagnostics;
    // Set by every build of the Functions list, so that the desktop shows the new rows; the
    // caller clears it.
    bool bFunctionsRebuilt = false;

    LoadTuning tuning;
    unsigned nSlicesUsed = 0; // slices the last load was split into; 0 when split serially
    // Lines longer than 1000 characters load (the batch command's counts by the modern rules);
    // false keeps the desktop program's limit and its message.
    bool bAnyLineLength = false;

    // The room the lines are read and stored in.
    char *pReadBuffer = nullptr;   // the 8192-byte chunk buffer; NULL until the work buffers
    char **pScratch = nullptr;     // must exist for lhpLineArray to grow, as it always had to
    LONG lLinesHint = 0x7FFFFFFFL; // the most lines the load in progress can make
    TextSupply textSupply;
    TextArena texts = {nullptr, SIZE_MAX, SIZE_MAX, &textSupply};
    FileReading reading;
};

// The diagnostics so far, and none left.
inline Diagnostics fnTakeDiagnostics(LoadedFile *pFile) {
    Diagnostics taken;
    taken.swap(pFile->diagnostics);
    return taken;
}

// Text, word and count of the loaded lines; callers keep 0 <= l < lLineCount.
inline const char *fnLineText(const LoadedFile *pFile, LONG l) {
    return pFile->lineStore.lhpLineArray[l];
}
inline WORD fnLineInfo(const LoadedFile *pFile, LONG l) {
    return pFile->lineStore.lhpLineInfoArr[l];
}
inline LONG fnLineCount(const LoadedFile *pFile) {
    return pFile->lineStore.lLineCount;
}

// ---- The line store --------------------------------------------------------------------------

// Both arrays with no lines, as the main window's creation makes them; 1 or 0.
int fnCreateLineStore(LoadedFile *pFile);
// Releases the texts and both arrays (main-window destruction).
void fnDestroyLineStore(LoadedFile *pFile);

// The read buffer and the scratch block; 1, or 0 after telling which could not be made.
int fnAllocWorkBuffers(LoadedFile *pFile);
void fnFreeWorkBuffers(LoadedFile *pFile);
#define READ_BUFFER_SIZE 8192

// Grows lhpLineArray fourfold; *plCapacity is updated in place. 1 or 0 (line count then 0).
// The growth stops at the hint and at LINE_CAPACITY_MAX slots.
int fnGlobalNew(LoadedFile *pFile, LONG *plCapacity);
// The most lines the file being loaded can give (its size + 1), so that the line array is not
// grown fourfold past what it can ever hold; a file that grows meanwhile still gets its room.
void fnHintLineCount(LoadedFile *pFile, LONG lMostLines);
#define LINE_CAPACITY_MAX 0x7FFFFFFFL
// The capacity fnGlobalNew grows lCapacity to with that hint; 0 when it cannot grow.
LONG fnNextLineCapacity(LONG lCapacity, LONG lHint);
void fnClearLineInfo(LoadedFile *pFile, LONG n);
// Releases every line text and sets the line count to 0; the arrays stay.
void fnFreeLineStore(LoadedFile *pFile);
// A text in the file's arena, released with the file's other texts; NULL when memory is out.
char *fnAllocLineText(LoadedFile *pFile, const char *szText, size_t nLen);

// Queues a function found; a refused node is told (and the function is not listed).
void fnQueueFunction(LoadedFile *pFile, const FunctionExtent *pExtent);

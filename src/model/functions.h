// The C/C++ function finder and the rows of the Functions window.
#pragma once

#include "model/options.h"
#include "model/types.h"

#include <cstddef>
#include <deque>
#include <vector>

struct RowBlock;
struct FunctionsList {
    char **array_fctn = nullptr;    // rows shown in the Functions window, top to bottom
    WORD *bFline_click = nullptr;   // per row: 0 never clicked, 1 masked by last click, 2 unmasked
    LONG nFunctionCount = 0;        // row groups
    LONG nRowCount = 0;             // (3 + nTwoLine) x nFunctionCount
    WORD nTwoLine = 0;              // 1 when Function Top is Two Lines (151)
    RowBlock *pRowBlocks = nullptr; // the rows' texts, released all together by the next build
};

struct CPassState;
struct LoadedFile;

// Initial (empty) arrays, as the main window's creation makes them; 1 or 0.
int fnCreateFunctionsList(LoadedFile *pFile);
void fnDestroyFunctionsList(LoadedFile *pFile);

// Braces as the finder collects them, in order. A deque, not a vector: a file's braces grow
// by the hundred thousand, and a vector's doubling copies them and, at that moment, holds them
// twice, which counted in the peak memory of a large file's count.
using BraceMarks = std::deque<LONG>;

// Queues every outermost brace block and gives each its heading top.
void fnFindCFunctions(LoadedFile *pFile);
// The braces the finder counts on lines lFrom..lTo-1, after pass 1, appended in order: l + 1 for
// a '{' on line l, -(l + 1) for a '}'. Stretches may be collected at the same time.
void fnCollectBraces(const LoadedFile *pFile, LONG lFrom, LONG lTo, BraceMarks *pBraces);
// Pass 1 of line i (its word wInfo, wPrev the new word of the line before, the state at its
// start) with its braces appended as fnCollectBraces does, in one walk; the line's new word.
WORD fnClassifyCLineBraces(const LoadedFile *pFile, LONG i, WORD wInfo, WORD wPrev,
                           CPassState *pState, BraceMarks *pBraces);
// The same for lines lFrom..lTo-1, their words replaced in place; the last line's new word.
WORD fnClassifyCCollect(LoadedFile *pFile, LONG lFrom, LONG lTo, WORD wPrev, CPassState *pState,
                        BraceMarks *pBraces);
// fnFindCFunctions from the braces of the whole file, collected stretch after stretch in order.
void fnFindCFunctionsFrom(LoadedFile *pFile, const std::vector<BraceMarks> &braces);
// Gives every function queued its heading top, the queue cut into nParts parts in order, each
// part on a thread of its own; the tops are those of one part.
void fnGiveTopsInParts(LoadedFile *pFile, size_t nParts);
// Empties the queue into the list with the settings' Function Top; bFunctionsRebuilt is set.
void fnBuildFunctionsList(LoadedFile *pFile, const Settings &settings);
// The line-limits row of a function, as "%s %ld %ld  " makes it from "   Line limits:" and the
// 1-based first and last line; szOut holds at least 64 bytes.
void fnLineLimitsRow(char *szOut, long lFirst, long lLast);
// The lines a click on a function masks: the two numbers of its line-limits row from the first
// digit on, made 0-based and clamped to the loaded file, so that a list that outlived its file
// cannot reach outside the line store. false when the row holds no two numbers.
bool fnLineLimitsOfRow(const LoadedFile *pFile, const char *szRow, LONG *plFirst, LONG *plLast);
// Sets every click word to 0.
void fnClearFunctionClicks(LoadedFile *pFile);

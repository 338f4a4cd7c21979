// Classifying lines as blank, comment or program, and the classification run that the
// Show Functions command performs.
#pragma once

#include "model/linestore.h"
#include "model/options.h"

#include <cstdint>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Space, tab, LF, VT, FF, CR. Bytes 128-255 are not white space.
inline bool fnIsWhite(unsigned char c) {
    return c == ' ' || (c >= 9 && c <= 13);
}

#ifdef __SSE2__
// The first byte at or after p whose bit stopMask sets for a 16-byte aligned block. An aligned
// load never crosses into the next page, so reading past the terminating zero inside the same
// sixteen bytes is harmless; stopMask must stop at the zero.
template <class StopMask>
__attribute__((no_sanitize("address"))) inline const char *fnScanBlocks(const char *p,
                                                                        StopMask stopMask) {
    unsigned nOffset = (unsigned)((uintptr_t)p & 15);
    const char *pBlock = p - nOffset;
    unsigned nMask = stopMask(_mm_load_si128((const __m128i *)pBlock)) & (0xFFFFu << nOffset);
    while (!nMask) {
        pBlock += 16;
        nMask = stopMask(_mm_load_si128((const __m128i *)pBlock));
    }
    return pBlock + __builtin_ctz(nMask);
}
#endif

#ifdef __SSE2__
// The bits of a block's bytes that are one of cStops or zero.
template <char... cStops> inline unsigned fnStopBits(__m128i v) {
    __m128i m = _mm_cmpeq_epi8(v, _mm_setzero_si128());
    ((m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8(cStops)))), ...);
    return (unsigned)_mm_movemask_epi8(m);
}

// The bits of a block's bytes that are not white space (the zero among them).
inline unsigned fnNonWhiteBits(__m128i v) {
    __m128i vLow = _mm_sub_epi8(v, _mm_set1_epi8(9)); // 9-13 become 0-4
    __m128i vWhite = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                                  _mm_cmpeq_epi8(_mm_min_epu8(vLow, _mm_set1_epi8(4)), vLow));
    return ~(unsigned)_mm_movemask_epi8(vWhite) & 0xFFFFu;
}
#endif

// The first of the bytes cStops, or the terminating zero, at or after p. Sixteen bytes at a
// time where the processor allows.
template <char... cStops> inline const char *fnSkipToAny(const char *p) {
#ifdef __SSE2__
    return fnScanBlocks(p, [](__m128i v) { return fnStopBits<cStops...>(v); });
#else
    while (*p && ((*p != cStops) && ...))
        p++;
    return p;
#endif
}

// The first byte at or after p that is not white space: the terminating zero for a blank text.
// Sixteen bytes at a time, as fnSkipToAny: most lines open with a run of indentation.
inline const char *fnSkipWhite(const char *p) {
#ifdef __SSE2__
    return fnScanBlocks(p, [](__m128i v) { return fnNonWhiteBits(v); });
#else
    while (*p && fnIsWhite((unsigned char)*p))
        p++;
    return p;
#endif
}

// The text after a UTF-8 byte-order mark that opens it; the text itself without one. Editors
// write the mark at the start of a file, where the modern rules read past it.
inline const char *fnSkipByteOrderMark(const char *szText) {
    const unsigned char *p = (const unsigned char *)szText;
    return p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF ? szText + 3 : szText;
}

// Nothing but white space.
inline bool fnIsBlankText(const char *szText) {
    return *fnSkipWhite(szText) == '\0';
}

// The first "*/" from p on, or NULL.
inline const char *fnFindCommentEnd(const char *p) {
    for (;;) {
        p = fnSkipToAny<'*'>(p);
        if (*p == '\0')
            return nullptr;
        if (p[1] == '/')
            return p;
        p++;
    }
}

struct LoadedFile;

// Queue clear, classification bits cleared, fnClassifyLines, fnBuildFunctionsList, by the
// settings' rules and Function Top.
void fnClassificationRun(LoadedFile *pFile, const Settings &settings, short nStyle);
// bUnits false: FORTRAN's program units are not looked for (the words are the same; C's
// functions are found as the words are made, and queued all the same).
void fnClassifyLines(LoadedFile *pFile, short nStyle, short nRules, bool bUnits = true);
// The words of the classification run for a caller that never shows the Functions list: the
// queue is left empty and the list as it was.
void fnClassifyToCount(LoadedFile *pFile, short nStyle, short nRules);

// Marks blank lines and clears the comment bit: the files of no style, and the desktop program's
// load. On every processor for a large file.
void fnClassifyNone(LoadedFile *pFile);
// The same in chunks of lines starting at the given line indexes (the first 0), each on a thread.
void fnClassifyNoneChunked(LoadedFile *pFile, const std::vector<LONG> &chunkStarts);
// Blank, comment and program lines of a C/C++ file, and where each line ends inside an open
// block comment or string literal.
void fnClassifyCPass1(LoadedFile *pFile);

// The lexical state of C/C++ pass 1 between lines; it is what a line's word records in
// LI_OPEN_COMMENT and LI_OPEN_STRING, so the word alone resumes the pass after it.
struct CPassState {
    bool bInComment; // inside a block comment opened on an earlier line or earlier on this one
    bool bInString;  // inside a string literal
};
// The bits pass 1 writes; it leaves the others as they are.
#define LI_PASS_BITS                                                                               \
    (LI_BLANK | LI_COMMENT | LI_OPEN_COMMENT | LI_OPEN_STRING | LI_LINE_COMMENT | LI_CONT_COMMENT)
// Pass 1 on one line: its new word from its word wInfo, the word wPrev of the line before (0
// for the first line) and the state at its start, which it leaves at the line's end.
WORD fnClassifyCLine(const char *szText, WORD wInfo, WORD wPrev, CPassState *pState);

// From p to the line's end in normal text, code already seen on the line when bCode: wInfo with
// LI_COMMENT set exactly when no code was seen and LI_LINE_COMMENT added when a // comment
// starts; a comment or string left open is left in *pState.
WORD fnCodeScanFrom(const char *p, WORD wInfo, bool bCode, CPassState *pState);
// wInfo recording the state a line ends in.
inline WORD fnOpenBits(WORD wInfo, const CPassState *pState) {
    wInfo &= (WORD) ~(LI_OPEN_COMMENT | LI_OPEN_STRING);
    if (pState->bInComment)
        wInfo |= LI_OPEN_COMMENT;
    if (pState->bInString)
        wInfo |= LI_OPEN_STRING;
    return wInfo;
}
// A wrapped piece of a line whose // comment runs on into it.
inline bool fnIsCommentContinuation(WORD wInfo, WORD wPrev) {
    return (wInfo & LI_CONTINUATION) && (wPrev & LI_LINE_COMMENT) && !(wInfo & LI_CONT_EXEMPT);
}
// Pass 1 and the function finder in one walk of each line on one thread: the words and the
// functions queued are those of fnClassifyCPass1 and fnFindCFunctions.
void fnClassifyCOneWalk(LoadedFile *pFile);
// Pass 1 and the function finder on a file large enough to gain from more processors: false
// when it is not, and the caller runs them on one thread.
bool fnClassifyCInParallel(LoadedFile *pFile);
// The same on chunks of lines starting at the given line indexes (the first 0), each chunk on a
// thread of its own; the words and the functions queued are exactly the one-thread run's.
void fnClassifyCChunked(LoadedFile *pFile, const std::vector<LONG> &chunkStarts);
// p is just after a string literal's opening quote (or at the start of a line that began
// inside one): returns just after the closing quote, or NULL when the line ends inside the
// literal. A backslash hides the character after it.
const char *fnStringEnd(const char *p);
void fnClassifyFortran(LoadedFile *pFile, bool bUnits = true);
// A FORTRAN program unit being read: both rule sets open one at the first program line outside
// a unit and end it at its END statement, queueing its extent.
struct FortranUnit {
    bool bOpen;            // a unit has begun and not yet ended; false
    FunctionExtent extent; // its start and top so far
};
void fnFortranUnitLine(LoadedFile *pFile, FortranUnit *pUnit, LONG lLine, bool bEndStatement);
// The FORTRAN classifier of either rule set on a file large enough to gain from more processors:
// false when it is not, and the caller runs it on one thread.
bool fnClassifyFortranInParallel(LoadedFile *pFile, bool bModern, bool bUnits = true);
// The same on chunks of lines starting at the given line indexes (the first 0), each chunk on a
// thread of its own; the words and the units queued are exactly the one-thread run's.
void fnClassifyFortranChunked(LoadedFile *pFile, const std::vector<LONG> &chunkStarts, bool bModern,
                              bool bUnits = true);
// The modern rules' classifiers: the C/C++ one queues the functions it finds as it goes.
void fnClassifyCModern(LoadedFile *pFile);
void fnClassifyFortranModern(LoadedFile *pFile, bool bUnits = true);
// The modern rules' C scan fed a line at a time by a count that keeps no lines: the words are
// fnClassifyCModern's, and no function is queued. Started fresh, or from another's state;
// NULL when memory is out.
struct ModernLines;
ModernLines *fnStartModernLines(const ModernLines *pFrom = nullptr);
void fnEndModernLines(ModernLines *pLines);
// pEnd, where given, is the zero that ends szText (the caller knows of no zero before it);
// *pnRest, where given, is fnModernLinesRest after the line.
WORD fnModernLine(ModernLines *pLines, const char *szText, const char *pEnd = nullptr,
                  int *pnRest = nullptr);
// 0 outside anything, 1 inside a block comment, with nothing else carried on to the next line;
// -1 otherwise.
int fnModernLinesRest(const ModernLines *pLines);
// A count that answered a line itself, from a rest of 0 or 1, leaves the scan at the rest nRest
// (0 or 1) the line ended in.
void fnModernLinesAt(ModernLines *pLines, int nRest);
// Free-form FORTRAN, by the modern rules only.
void fnClassifyFortranFree(LoadedFile *pFile, bool bUnits = true);

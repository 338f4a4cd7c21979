#include "model/streamcount.h"

#include "model/classify.h"
#include "model/classify_fortran.h"
#include "model/loadedfile.h"
#include "model/loader.h"
#include "model/parallel.h"
#include "platform/memory.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef __SSE2__
#include <immintrin.h>
#endif

// What one thread reads through: the lines of a tree's small files in one read each.
#define STREAM_BUFFER_SIZE (1 << 20)
// A part of a large file split over threads reads through less, so that a batch report's memory
// stays far below the file's size.
#define PART_BUFFER_SIZE (256 * 1024)
// Past the text: a line's terminating zero, and the block of 64 bytes a scan may read.
#define BUFFER_SLACK 96
// Files at least this large are split over the processors, as a load splits them.
#define STREAM_PARALLEL_MIN_BYTES (4LL << 20)
#define STREAM_PART_MIN_BYTES (1LL << 20)
#define STREAM_MAX_PARTS 8u
// How much room a line of any length may take before its file is left to the load.
#define STREAM_LONGEST_LINE (64LL << 20)
// Larger files are loaded: the line counts would need more than the 32 bits a load counts in.
#define STREAM_MOST_BYTES (1LL << 30)

bool fnCanStreamCount(const Settings &settings, short nStyle) {
    if (settings.nTabs <= 0)
        return false;
    if (settings.nRules == RS_MODERN)
        return nStyle == FS_C || nStyle == FS_NONE;
    return nStyle == FS_C || nStyle == FS_FORTRAN || nStyle == FS_NONE;
}

namespace {

struct Totals {
    long long lLines = 0;
    long long lBlank = 0;
    long long lComment = 0;
};

// Where a part's scan stood at each refill of its buffer: a line start at the same place for
// every scan of the part, whatever state it began in.
struct Checkpoint {
    off_t lPos;
    CPassState state;
    int nModernRest;
    Totals totals; // of the lines before it
};

// One stretch of the file read and counted: its lines, the lexical state at its start and end.
struct Scan {
    short nStyle;
    int nTabs;
    CPassState start = {false, false};
    CPassState state = {false, false};
    Totals totals;
    bool bTooLarge = false; // a line is longer than the limit once its tabs are spaces
    int nReadErrno = 0;     // a read failed
    // The modern rules: their C scan (owned by whoever made the scan), whether the next line
    // is the file's first (whose byte-order mark they pass over), and what stops the count.
    bool bModern = false;
    ModernLines *pModern = nullptr;
    bool bFirstLine = false;
    int nModernRest = 0;   // fnModernLinesRest of the scan after the last line
    bool bZeroFree = false; // no zero byte in the buffer being counted (the modern rules)
    bool bWide = false;     // the processor's 32-byte vectors find each block's bytes
    bool bTextOnly = false; // a zero byte near the file's start stops the count
    bool bNotText = false;  // it did
    bool bTooLong = false; // a line too long for the room this count may take: the file loads
    // A part's first scan records where it stood; a second one, begun in the state the part
    // before really ended in, stops where it stands as the first did (nMet, its index).
    std::vector<Checkpoint> *pRecord = nullptr;
    const std::vector<Checkpoint> *pMeet = nullptr;
    size_t nMeetNext = 0;
    long nMet = -1;
};

// Whether the second scan of a part stands, at lPos, where the first stood: from there on the
// first one's counts hold.
bool meets(Scan *ps, off_t lPos) {
    const std::vector<Checkpoint> &points = *ps->pMeet;
    while (ps->nMeetNext < points.size() && points[ps->nMeetNext].lPos < lPos)
        ps->nMeetNext++;
    if (ps->nMeetNext >= points.size() || points[ps->nMeetNext].lPos != lPos)
        return false;
    const Checkpoint &point = points[ps->nMeetNext];
    // The modern rests name the whole lexical state where they are not -1, and a count's
    // lines depend on nothing else: inside the same comment the scans count alike too.
    bool bSame = ps->bModern ? point.nModernRest >= 0 && point.nModernRest == ps->nModernRest
                             : point.state.bInComment == ps->state.bInComment &&
                                   point.state.bInString == ps->state.bInString;
    if (bSame)
        ps->nMet = (long)ps->nMeetNext;
    return bSame;
}

// A FORTRAN line's columns are those of its text with the tabs made spaces, as the load makes
// them; the text of n bytes ends in a zero.
__attribute__((noinline)) void countFortranLine(Scan *ps, const char *p, size_t n) {
    alignas(16) char aText[MAX_LINE_CHARS + 2 + 16];
    const char *szText = p;
    if (std::memchr(p, '\t', n) && !ps->bTooLarge) {
        char *pTo = aText;
        for (const char *pFrom = p; *pFrom; pFrom++) {
            if (*pFrom != '\t') {
                *pTo++ = *pFrom;
                continue;
            }
            std::memset(pTo, ' ', (size_t)ps->nTabs);
            pTo += ps->nTabs;
        }
        *pTo = '\0';
        szText = aText;
    }
    FortranKind k = fnFortranKindClassic(szText, false, false);
    ps->totals.lBlank += k == FK_BLANK;
    ps->totals.lComment += k == FK_COMMENT;
}

// A line of any length by the modern rules, which read the file's first line past a
// byte-order mark. The text of n bytes ends in a zero.
__attribute__((noinline)) void countModernLine(Scan *ps, const char *szText, size_t n) {
    if (ps->bFirstLine) {
        ps->bFirstLine = false;
        const char *szFrom = szText;
        szText = fnSkipByteOrderMark(szText);
        n -= (size_t)(szText - szFrom);
    }
    ps->totals.lLines++;
    if (ps->nStyle == FS_C) {
        // Where the buffer holds no zero the text's end is known, and need not be looked for.
        WORD w = fnModernLine(ps->pModern, szText, ps->bZeroFree ? szText + n : nullptr,
                              &ps->nModernRest);
        ps->totals.lBlank += (w & LI_BLANK) != 0;
        ps->totals.lComment += (w & (LI_BLANK | LI_COMMENT)) == LI_COMMENT;
    } else {
        ps->totals.lBlank += fnIsBlankText(szText);
    }
}

// The line from p to pEnd (its line feed, or the end of the file), which may be written to.
__attribute__((always_inline)) inline void countLine(Scan *ps, char *p, char *pEnd) {
    size_t n = (size_t)(pEnd - p);
    // A carriage return before the line feed is dropped, as the load drops it.
    if (n > 0 && pEnd[-1] == '\r')
        n--;
    if (ps->bModern) {
        p[n] = '\0';
        countModernLine(ps, p, n);
        return;
    }
    if (n * (size_t)ps->nTabs > MAX_LINE_CHARS) {
        size_t nTabs = (size_t)std::count(p, p + n, '\t');
        if (n + nTabs * (size_t)(ps->nTabs - 1) > MAX_LINE_CHARS)
            ps->bTooLarge = true;
    }
    p[n] = '\0';
    ps->totals.lLines++;
    if (ps->nStyle == FS_FORTRAN) {
        countFortranLine(ps, p, n);
        return;
    }
    if (ps->nStyle == FS_C) {
        WORD w = fnClassifyCLine(p, 0, 0, &ps->state);
        ps->totals.lBlank += (w & LI_BLANK) != 0;
        ps->totals.lComment += (w & (LI_BLANK | LI_COMMENT)) == LI_COMMENT;
    } else {
        ps->totals.lBlank += fnIsBlankText(p);
    }
}

#ifndef __SSE2__
char *countEachLine(Scan *ps, char *p, char *pEnd, char *pStop) {
    while (p < pStop) {
        char *pLf = (char *)std::memchr(p, '\n', (size_t)(pEnd - p));
        if (!pLf)
            break;
        countLine(ps, p, pLf);
        p = pLf + 1;
    }
    return p;
}
#endif

#ifdef __SSE2__
// The bytes of v that may change a line's category in the lexical state nIndex (the zero that
// ends a stored text among them): outside anything, in a comment, in a string, or for a file
// of no style.
template <int nIndex> __attribute__((always_inline)) inline unsigned specialMask(__m128i v) {
    __m128i m = _mm_cmpeq_epi8(v, _mm_setzero_si128());
    if constexpr (nIndex == 8) // the modern rules outside anything, in a buffer with no zero
        m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('/')),
                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))),
                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\'')),
                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
    else if constexpr (nIndex == 0)
        m = _mm_or_si128(m, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('/')),
                                         _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
    else if constexpr (nIndex == 1)
        m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('*')));
    else if constexpr (nIndex == 2)
        m = _mm_or_si128(m, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                         _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
    else if constexpr (nIndex == 4) // the modern rules, outside anything; a directive's '#'
        // makes the line code all the same, and without a backslash it ends with the line
        m = _mm_or_si128(
            _mm_or_si128(m, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('/')),
                                         _mm_cmpeq_epi8(v, _mm_set1_epi8('"')))),
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\'')),
                         _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
    else if constexpr (nIndex == 5) // the modern rules, in a block comment
        m = _mm_or_si128(m, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('*')),
                                         _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
    else if constexpr (nIndex == 7) // FORTRAN: a tab moves the columns
        m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
    else if constexpr (nIndex == 6) // anything else: every line is looked at
        m = _mm_cmpeq_epi8(m, m);
    return (unsigned)_mm_movemask_epi8(m);
}

template <int nIndex> __attribute__((always_inline)) inline uint64_t specialBitsOf(const char *p) {
    uint64_t ull = 0;
#pragma GCC unroll 4
    for (int k = 0; k < 4; k++)
        ull |= (uint64_t)specialMask<nIndex>(_mm_loadu_si128((const __m128i *)(p + 16 * k)))
               << (16 * k);
    return ull;
}

// The 64 bytes at p: their line feeds, the bytes that are not white space, and those special
// in the lexical state nIndex.
struct BlockBits {
    uint64_t ullLf;
    uint64_t ullNonWhite;
    uint64_t ullSpecial;
};

// The usual state's special bytes (nUsual) are found with the others.
template <int nUsual> __attribute__((always_inline)) inline BlockBits usualBlockBits(const char *p) {
    BlockBits bits = {0, 0, 0};
#pragma GCC unroll 4
    for (int k = 0; k < 4; k++) {
        __m128i v = _mm_loadu_si128((const __m128i *)(p + 16 * k));
        int nShift = 16 * k;
        bits.ullLf |= (uint64_t)(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))
                      << nShift;
        bits.ullNonWhite |= (uint64_t)fnNonWhiteBits(v) << nShift;
        bits.ullSpecial |= (uint64_t)specialMask<nUsual>(v) << nShift;
    }
    return bits;
}

// The usual state's bits of nBlocks blocks from p, ahead of their lines: one pass over them
// with the widest vectors the processor has leaves the line loop less to hold.
#define MASK_BLOCKS 64
template <int nUsual> void usualBitsOf(const char *p, size_t nBlocks, BlockBits *pBits) {
    for (size_t k = 0; k < nBlocks; k++)
        pBits[k] = usualBlockBits<nUsual>(p + 64 * k);
}

template <char... cStops>
__attribute__((target("avx2"), always_inline)) inline __m256i anyOf256(__m256i v) {
    __m256i m = _mm256_setzero_si256();
    ((m = _mm256_or_si256(m, _mm256_cmpeq_epi8(v, _mm256_set1_epi8(cStops)))), ...);
    return m;
}

// specialMask's bytes, 32 at a time.
template <int nUsual>
__attribute__((target("avx2"), always_inline)) inline __m256i specialMask256(__m256i v) {
    if constexpr (nUsual == 8)
        return anyOf256<'/', '"', '\'', '\\'>(v);
    else if constexpr (nUsual == 0)
        return anyOf256<'\0', '/', '"'>(v);
    else if constexpr (nUsual == 4)
        return anyOf256<'\0', '/', '"', '\'', '\\'>(v);
    else if constexpr (nUsual == 7)
        return anyOf256<'\0', '\t'>(v);
    else
        return anyOf256<'\0'>(v);
}

template <int nUsual>
__attribute__((target("avx2"))) void usualBitsAvx2(const char *p, size_t nBlocks,
                                                   BlockBits *pBits) {
    for (size_t k = 0; k < nBlocks; k++, p += 64) {
        BlockBits bits = {0, 0, 0};
        for (int h = 0; h < 2; h++) {
            __m256i v = _mm256_loadu_si256((const __m256i *)(p + 32 * h));
            int nShift = 32 * h;
            __m256i vLow = _mm256_sub_epi8(v, _mm256_set1_epi8(9)); // 9-13 become 0-4
            __m256i vWhite = _mm256_or_si256(
                _mm256_cmpeq_epi8(v, _mm256_set1_epi8(' ')),
                _mm256_cmpeq_epi8(_mm256_min_epu8(vLow, _mm256_set1_epi8(4)), vLow));
            bits.ullLf |= (uint64_t)(uint32_t)_mm256_movemask_epi8(
                              _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')))
                          << nShift;
            bits.ullNonWhite |= (uint64_t)(uint32_t)~_mm256_movemask_epi8(vWhite) << nShift;
            bits.ullSpecial |= (uint64_t)(uint32_t)_mm256_movemask_epi8(specialMask256<nUsual>(v))
                               << nShift;
        }
        pBits[k] = bits;
    }
}

bool hasAvx2() {
    static const bool s_bAvx2 = __builtin_cpu_supports("avx2");
    return s_bAvx2;
}

// Inside a comment only a "*/" can change anything: the '*' of each pair (and a last '*',
// whose '/' would be the next block's), beside the state's other special bytes.
template <int nIndex> uint64_t commentBitsOf(const char *p) {
    uint64_t ullStar = 0, ullSlash = 0, ullOther = 0;
#pragma GCC unroll 4
    for (int k = 0; k < 4; k++) {
        __m128i v = _mm_loadu_si128((const __m128i *)(p + 16 * k));
        __m128i mOther = _mm_cmpeq_epi8(v, _mm_setzero_si128());
        if constexpr (nIndex == 5)
            mOther = _mm_or_si128(mOther, _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
        ullStar |= (uint64_t)(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('*')))
                   << (16 * k);
        ullSlash |= (uint64_t)(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('/')))
                    << (16 * k);
        ullOther |= (uint64_t)(unsigned)_mm_movemask_epi8(mOther) << (16 * k);
    }
    return (ullStar & ((ullSlash >> 1) | (1ull << 63))) | ullOther;
}

// The special bytes of a state, for a line that starts in it.
__attribute__((noinline)) uint64_t specialBits(const char *p, int nIndex) {
    switch (nIndex) {
    case 0:
        return specialBitsOf<0>(p);
    case 1:
        return commentBitsOf<1>(p);
    case 2:
        return specialBitsOf<2>(p);
    case 3:
        return specialBitsOf<3>(p);
    case 4:
        return specialBitsOf<4>(p);
    case 5:
        return commentBitsOf<5>(p);
    case 7:
        return specialBitsOf<7>(p);
    case 8:
        return specialBitsOf<8>(p);
    default:
        return specialBitsOf<6>(p);
    }
}

#endif

// The lexical state's index for specialMask, in a count whose lines mostly start in the state
// nUsual, which tells the style, the rules and (for the modern ones) whether the buffer holds
// a zero byte. Asked once a line, it asks no more than that leaves open.
template <int nUsual> inline int specialIndex(const Scan *ps) {
    if (ps->bFirstLine)
        return 6;
    if constexpr (nUsual == 4 || nUsual == 8)
        return ps->nModernRest == 0 ? nUsual : ps->nModernRest == 1 ? 5 : 6;
    else if constexpr (nUsual == 0)
        return ps->state.bInComment ? 1 : ps->state.bInString ? 2 : 0;
    else
        return nUsual; // FORTRAN, and files of no style: one state
}

// Whether a line counted from its bits alone starts in a comment.
inline bool inComment(int nIndex) {
    return nIndex == 1 || nIndex == 5;
}

#ifdef __SSE2__
// The first non-white byte of a special line (a special byte is not white: there is one before
// its line feed), where the bits of the block it ends in (ullNonWhite, of the line's bytes
// there) tell it when the line began in the block.
inline const char *firstNonWhite(const char *pLine, const char *pBlock, uint64_t ullNonWhite) {
    return pLine >= pBlock ? pBlock + __builtin_ctzll(ullNonWhite) : fnSkipWhite(pLine);
}

// The line from pLine to its line feed at pLf, special by the modern rules and starting outside
// anything, is a // comment and no more: a comment line that leaves the scan as it was, unless
// a backslash at its end carries the comment on. The commonest special line of all, it is
// answered here rather than by the scan, where the buffer holds no zero byte.
inline bool isPlainLineComment(const char *pLine, const char *pLf, const char *pBlock,
                               uint64_t ullNonWhite) {
    const char *pFirst = firstNonWhite(pLine, pBlock, ullNonWhite);
    const char *pLast = pLf[-1] == '\r' ? pLf - 2 : pLf - 1;
    return pFirst[0] == '/' && pFirst[1] == '/' && *pLast != '\\';
}
#endif

#ifdef __SSE2__
// The bits of a block above position n (63 at most).
inline uint64_t bitsAbove(int n) {
    return n >= 63 ? 0 : ~0ull << (n + 1);
}

// What the modern rules make of the line at pLine from its bytes from pBase on (the bits of
// ullSpecial: the usual state's special bytes there, read outside anything; ullNonWhite: those
// not white): MC_COMMENT for a comment line, with MC_OPEN where a block comment runs on past
// it; -1 where the scan must tell, for a quote that a word or number before it may make raw,
// prefixed or a digit separator. bCode: code seen before pBase. The caller makes sure no
// backslash ends the line.
#define MC_COMMENT 1
#define MC_OPEN 2
inline int modernCommentsOf(const char *pBase, const char *pLine, uint64_t ullSpecial,
                            uint64_t ullNonWhite, bool bCode) {
    while (ullSpecial) {
        int j = __builtin_ctzll(ullSpecial);
        ullSpecial &= ullSpecial - 1;
        const char *q = pBase + j;
        char c = *q;
        if (c == '\\')
            continue; // joins nothing but at the line's end
        if (c == '"' || c == '\'') {
            unsigned char cBefore = q > pLine ? (unsigned char)q[-1] : ' ';
            unsigned char cLetter = cBefore | 0x20;
            if (cBefore >= 0x80 || (cBefore >= '0' && cBefore <= '9') ||
                (cLetter >= 'a' && cLetter <= 'z') || cBefore == '_' || cBefore == '.' ||
                cBefore == '+' || cBefore == '-' || cBefore == '\'')
                return -1;
            // A literal is code; a backslash in it passes the byte after by, and one left open
            // ends with its line.
            bCode = true;
            for (;;) {
                if (!ullSpecial)
                    return 0;
                int k = __builtin_ctzll(ullSpecial);
                ullSpecial &= ullSpecial - 1;
                if (pBase[k] == '\\')
                    ullSpecial &= ~((1ull << k) << 1);
                else if (pBase[k] == c)
                    break;
            }
            continue;
        }
        char cNext = q[1]; // the line feed at most
        if (cNext != '/' && cNext != '*')
            continue; // a division: code, as its non-white bit says
        bCode = bCode || (ullNonWhite & ((1ull << j) - 1));
        if (cNext == '/')
            return bCode ? 0 : MC_COMMENT;
        // The '/' of the "*/" that closes it, two bytes on at least; quotes inside are text.
        for (;;) {
            if (!ullSpecial)
                return (bCode ? 0 : MC_COMMENT) | MC_OPEN;
            int k = __builtin_ctzll(ullSpecial);
            ullSpecial &= ullSpecial - 1;
            if (k >= j + 3 && pBase[k] == '/' && pBase[k - 1] == '*') {
                ullNonWhite &= bitsAbove(k);
                break;
            }
        }
    }
    return bCode || ullNonWhite ? 0 : MC_COMMENT;
}

// Where the "*/" that ends a modern block comment lies among a line's special bytes in it
// (ullSpecial, by commentBitsOf), as the position of its '/'; -1 for none. A backslash there
// is text, where none ends the line.
inline int modernCommentEnd(const char *pBlock, uint64_t ullSpecial) {
    for (; ullSpecial; ullSpecial &= ullSpecial - 1) {
        int s = __builtin_ctzll(ullSpecial);
        if (pBlock[s] == '*' && pBlock[s + 1] == '/')
            return s + 1;
        if (pBlock[s] != '\\')
            return -1;
    }
    return -1;
}
#endif

#ifdef __SSE2__
// The bits set in ull, without the library call the builtin becomes where the processor may
// lack an instruction for it.
inline int bitCount(uint64_t ull) {
#ifdef __POPCNT__
    return __builtin_popcountll(ull);
#else
    ull -= (ull >> 1) & 0x5555555555555555ull;
    ull = (ull & 0x3333333333333333ull) + ((ull >> 2) & 0x3333333333333333ull);
    ull = (ull + (ull >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return (int)((ull * 0x0101010101010101ull) >> 56);
#endif
}
#endif

#ifdef __SSE2__
// The line at pLine, special by the classic rules and starting outside anything, opens with a
// // comment: a comment line that leaves the scan as it was, whatever follows on it.
inline bool opensLineComment(const char *pLine, const char *pBlock, uint64_t ullNonWhite) {
    const char *pFirst = firstNonWhite(pLine, pBlock, ullNonWhite);
    return pFirst[0] == '/' && pFirst[1] == '/';
}
#endif

// Counts the lines from p (a line start) that end before pEnd, up to the first that starts at
// pStop or after; returns where the first line not counted starts. A line without a byte that
// could change its category is counted from the bits of its blocks alone, 64 bytes at a time
// as the fastest JSON parsers read their text; the others go through the line classifier.
#ifdef __SSE2__
// nUsual: the state most lines start in (outside anything, by the rules and style counted).
template <int nUsual>
__attribute__((always_inline)) inline char *countLinesFrom(Scan *ps, char *p, char *pEnd,
                                                           char *pStop) {
    char *pLine = p;
    bool bSpecial = false, bNonWhite = false; // seen on the line before this block
    // What the scan of a buffer does not change, held where the classifier's calls leave it.
    const bool bModern = ps->bModern;
    const size_t nTabs = (size_t)ps->nTabs;
    const bool bTogether = bModern || 63 * nTabs <= MAX_LINE_CHARS;
    // The lines counted together, added to the scan's totals when the buffer is done.
    struct Together {
        Scan *ps;
        Totals totals;
        ~Together() {
            ps->totals.lLines += totals.lLines;
            ps->totals.lBlank += totals.lBlank;
            ps->totals.lComment += totals.lComment;
        }
    } together{ps, {}};
    const bool bWide = ps->bWide;
    // Behind the stretch's first block, the last of the stretch before: the modern rules read
    // a line begun there from both blocks' bits.
    BlockBits aAhead[MASK_BLOCKS + 1];
    aAhead[MASK_BLOCKS] = BlockBits{0, 0, 0};
    size_t nAhead = MASK_BLOCKS + 1;
    char *pBlock = p;
    auto nextBits = [&]() __attribute__((always_inline)) {
        if (nAhead == MASK_BLOCKS + 1) {
            aAhead[0] = aAhead[MASK_BLOCKS];
            size_t nBlocks = std::min<size_t>(MASK_BLOCKS, (size_t)(pEnd - pBlock + 63) / 64);
            if (bWide)
                usualBitsAvx2<nUsual>(pBlock, nBlocks, aAhead + 1);
            else
                usualBitsOf<nUsual>(pBlock, nBlocks, aAhead + 1);
            nAhead = 1;
        }
        return aAhead[nAhead++];
    };
    for (; pBlock < pEnd; pBlock += 64) {
        int nIndex = specialIndex<nUsual>(ps);
        BlockBits bits = nextBits();
        // Most blocks hold nothing special in the usual state: one after the other, their
        // lines are counted from the line feeds and the non-white bytes alone.
        if constexpr (nUsual != 7) {
            if (nIndex == nUsual && bTogether && !bSpecial) {
                while (!bits.ullSpecial && pBlock + 64 <= pEnd && pStop >= pBlock + 64) {
                    uint64_t ullLfs = bits.ullLf;
                    if (ullLfs) {
                        // The line begun before may be too long to pass its tabs unchecked.
                        if (!bModern && (size_t)(pBlock + __builtin_ctzll(ullLfs) - pLine) * nTabs >
                                            MAX_LINE_CHARS)
                            break;
                        uint64_t ullFirsts =
                            ((ullLfs << 1) | !bNonWhite) + (~bits.ullNonWhite & ~ullLfs);
                        together.totals.lLines += bitCount(ullLfs);
                        together.totals.lBlank += bitCount(ullFirsts & ullLfs);
                        int nLast = 63 - __builtin_clzll(ullLfs);
                        pLine = pBlock + nLast + 1;
                        bNonWhite = (bits.ullNonWhite >> nLast >> 1) != 0;
                    } else {
                        bNonWhite = bNonWhite || bits.ullNonWhite;
                    }
                    pBlock += 64;
                    if (pBlock >= pEnd)
                        return pLine;
                    bits = nextBits();
                }
            }
        }
        if (nIndex != nUsual)
            bits.ullSpecial = specialBits(pBlock, nIndex);
        // The special bytes of the state a line starts in, when it is not the block's first.
        auto special = [&]() {
            int n = specialIndex<nUsual>(ps);
            if (n != nIndex) {
                nIndex = n;
                bits.ullSpecial = specialBits(pBlock, n);
            }
            return bits.ullSpecial;
        };
        size_t nValid = (size_t)(pEnd - pBlock);
        uint64_t ullValid = nValid >= 64 ? ~0ull : (1ull << nValid) - 1;
        uint64_t ullLf = bits.ullLf & ullValid;
        // A modern line starting outside anything (nIndex 8) or in a block comment (5), its
        // special bytes all in this block: the comments of its code, or -1 for the scan. A
        // directive whose comment runs on stays open past its line, which the scan keeps.
        auto modernLineKind = [&](const char *pLf, uint64_t ullLine) {
            uint64_t ullUsual = aAhead[nAhead - 1].ullSpecial & ullLine;
            uint64_t ullNonWhite = bits.ullNonWhite & ullLine;
            int nKind;
            if (nIndex == 8) {
                if (!bSpecial) {
                    nKind = modernCommentsOf(pBlock, pLine, ullUsual, ullNonWhite, bNonWhite);
                } else {
                    // Begun in the block before, with special bytes there: its bits from both
                    // blocks, counted from its start.
                    size_t nLen = (size_t)(pLf - pLine);
                    if (nLen >= 64 || pLine <= pBlock - 64)
                        return -1;
                    int nOff = (int)(pLine - (pBlock - 64)); // 1 to 63
                    const BlockBits &before = aAhead[nAhead - 2];
                    uint64_t ullIn = (1ull << nLen) - 1;
                    nKind = modernCommentsOf(
                        pLine, pLine,
                        ((before.ullSpecial >> nOff) | (ullUsual << (64 - nOff))) & ullIn,
                        ((before.ullNonWhite >> nOff) | (ullNonWhite << (64 - nOff))) & ullIn,
                        false);
                }
                if (nKind >= 0 && (nKind & MC_OPEN) &&
                    *firstNonWhite(pLine, pBlock, ullNonWhite) == '#')
                    return -1;
                return nKind;
            }
            if (bSpecial)
                return -1;
            int nClose = modernCommentEnd(pBlock, bits.ullSpecial & ullLine);
            if (nClose < 0)
                return -1;
            return modernCommentsOf(pBlock, pLine, ullUsual & bitsAbove(nClose),
                                    ullNonWhite & bitsAbove(nClose), false);
        };
        // The line ending at pBlock[i], by the classifier where it needs one, else from its bits.
        auto countOne = [&](int i) __attribute__((always_inline)) {
            char *pLf = pBlock + i;
            // The bits from the line's start (or the block's) to its line feed.
            size_t nFrom = pLine > pBlock ? (size_t)(pLine - pBlock) : 0;
            uint64_t ullLine = ((i == 63 ? ~0ull : (1ull << i) - 1) >> nFrom) << nFrom;
            // Every line of state 6 is looked at, even one of no bytes.
            bool bLineSpecial = bSpecial || (special() & ullLine) || nIndex == 6;
            bool bLineNonWhite = bNonWhite || (bits.ullNonWhite & ullLine);
            size_t nLen = (size_t)(pLf - pLine);
            // The modern rules' commonest special lines hold code and comments alone: they are
            // answered here, where the scan would cost several times what they do.
            int nKind = -1;
            if (nUsual == 8 && bLineSpecial && nIndex == 8 &&
                isPlainLineComment(pLine, pLf, pBlock, bits.ullNonWhite & ullLine)) {
                ps->totals.lLines++;
                ps->totals.lComment++;
            } else if (nUsual == 8 && bLineSpecial && (nIndex == 8 || nIndex == 5) &&
                       *(pLf[-1] == '\r' ? pLf - 2 : pLf - 1) != '\\' &&
                       (nKind = modernLineKind(pLf, ullLine)) >= 0) {
                int nRest = (nKind & MC_OPEN) ? 1 : 0;
                ps->totals.lLines++;
                ps->totals.lComment += (nKind & MC_COMMENT) != 0;
                if (nRest != ps->nModernRest) {
                    fnModernLinesAt(ps->pModern, nRest);
                    ps->nModernRest = nRest;
                }
            } else if (nUsual == 0 && bLineSpecial && nIndex == 0 &&
                       nLen * nTabs <= MAX_LINE_CHARS &&
                       opensLineComment(pLine, pBlock, bits.ullNonWhite & ullLine)) {
                ps->totals.lLines++;
                ps->totals.lComment++;
            } else if (bLineSpecial ||
                       (nLen * (size_t)ps->nTabs > MAX_LINE_CHARS && !ps->bModern)) {
                countLine(ps, pLine, pLf);
            } else if constexpr (nUsual == 7) {
                // A FORTRAN line without a tab is read where it lies, by its columns.
                size_t n = nLen > 0 && pLf[-1] == '\r' ? nLen - 1 : nLen;
                pLine[n] = '\0';
                FortranKind k = fnFortranKindClassic(pLine, false, false);
                ps->totals.lLines++;
                ps->totals.lBlank += k == FK_BLANK;
                ps->totals.lComment += k == FK_COMMENT;
            } else {
                ps->totals.lLines++;
                ps->totals.lBlank += !bLineNonWhite;
                ps->totals.lComment += bLineNonWhite && inComment(nIndex);
            }
            pLine = pLf + 1;
            bSpecial = bNonWhite = false;
        };
        // Most lines of a block hold nothing that could change their category or the state
        // they start in: they are counted together, from where the masks say each line's
        // first non-white and first special byte lie, and only the others one by one. A line
        // start added to a run of bits that are neither a line feed nor the byte looked for
        // carries to the line's end when the run reaches it.
        if constexpr (nUsual != 7) {
            if (bTogether && pStop >= pBlock + 64 && ullLf) {
                uint64_t ullStarts = bits.ullLf << 1;
                uint64_t ullBlankEnds =
                    ((ullStarts | !bNonWhite) + (~bits.ullNonWhite & ~bits.ullLf)) & ullLf;
                // The line begun before the block may be too long to pass its tabs unchecked.
                uint64_t ullLong =
                    !bModern && (size_t)(pBlock + __builtin_ctzll(ullLf) - pLine) * nTabs >
                                    MAX_LINE_CHARS
                        ? ullLf & (0 - ullLf)
                        : 0;
                while (ullLf && nIndex != 6) {
                    uint64_t ullOthers =
                        ullLf & ~((ullStarts | !bSpecial) + (~bits.ullSpecial & ~bits.ullLf));
                    uint64_t ullFirst = ullLf & (ullOthers | ullLong);
                    uint64_t ullPlain = ullLf & ((ullFirst & (0 - ullFirst)) - 1);
                    if (ullPlain) {
                        int nLines = bitCount(ullPlain);
                        int nBlank = bitCount(ullPlain & ullBlankEnds);
                        together.totals.lLines += nLines;
                        together.totals.lBlank += nBlank;
                        together.totals.lComment += inComment(nIndex) ? nLines - nBlank : 0;
                        ullLf ^= ullPlain;
                        pLine = pBlock + 64 - __builtin_clzll(ullPlain);
                        bSpecial = bNonWhite = false;
                    }
                    if (!ullFirst)
                        break;
                    countOne(__builtin_ctzll(ullLf));
                    ullLf &= ullLf - 1;
                    // The rest of the block by the special bytes of the state the line left.
                    special();
                }
            }
        }
        while (ullLf) {
            int i = __builtin_ctzll(ullLf);
            ullLf &= ullLf - 1;
            if (pLine >= pStop)
                return pLine;
            countOne(i);
        }
        if (pLine >= pStop)
            return pLine;
        if (pLine < pBlock + 64) {
            size_t nFrom = pLine > pBlock ? (size_t)(pLine - pBlock) : 0;
            uint64_t ullRest = (ullValid >> nFrom) << nFrom;
            bSpecial = bSpecial || (special() & ullRest);
            bNonWhite = bNonWhite || (bits.ullNonWhite & ullRest);
        }
    }
    return pLine;
}
#endif

#ifdef __SSE2__
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
char *countLines(Scan *ps, char *p, char *pEnd, char *pStop) {
#ifdef __SSE2__
    if (ps->nStyle == FS_FORTRAN)
        return countLinesFrom<7>(ps, p, pEnd, pStop);
    if (ps->nStyle != FS_C)
        return countLinesFrom<3>(ps, p, pEnd, pStop);
    if (ps->bModern)
        return ps->bZeroFree ? countLinesFrom<8>(ps, p, pEnd, pStop)
                             : countLinesFrom<4>(ps, p, pEnd, pStop);
    return countLinesFrom<0>(ps, p, pEnd, pStop);
#else
    return countEachLine(ps, p, pEnd, pStop);
#endif
}

bool readAt(int fd, char *pBuffer, size_t nWant, off_t lPos, ssize_t *pnRead) {
    ssize_t n;
    do
        n = pread(fd, pBuffer, nWant, lPos);
    while (n < 0 && errno == EINTR);
    *pnRead = n;
    return n >= 0;
}

struct ThreadBuffer {
    char *pBytes = nullptr;
    size_t nBytes = 0;
    ~ThreadBuffer() { std::free(pBytes); }
    // n bytes at least, the first nKeep of the old room kept; NULL (the old room kept) when
    // memory is out.
    char *grow(size_t n, size_t nKeep) {
        char *pNew = (char *)PlatformAlloc(n + BUFFER_SLACK);
        if (!pNew)
            return nullptr;
        std::memcpy(pNew, pBytes, nKeep);
        std::free(pBytes);
        pBytes = pNew;
        nBytes = n;
        return pBytes;
    }
    char *get(size_t n) {
        if (nBytes < n) {
            std::free(pBytes);
            pBytes = (char *)PlatformAlloc(n + BUFFER_SLACK);
            nBytes = pBytes ? n : 0;
        }
        return pBytes;
    }
};

// Each thread keeps its buffer from file to file.
ThreadBuffer &threadBuffers() {
    thread_local ThreadBuffer t_buffer;
    return t_buffer;
}

char *threadBuffer(size_t n) {
    return threadBuffers().get(n);
}

// Counts the lines that start from lStart (a line start) up to lTo, the last of them read to
// its end, through the buffer of nBuffer bytes (and its slack).
void scanLinesOf(int fd, off_t lStart, off_t lTo, char *pBuffer, size_t nBuffer, Scan *ps) {
    ps->state = ps->start;
    off_t lBase = lStart; // the file offset of pBuffer[0]
    size_t nCarry = 0;    // a line begun in the last read, at the buffer's start
    for (;;) {
        size_t nWant = nBuffer - nCarry;
        ssize_t n;
        if (!readAt(fd, pBuffer + nCarry, nWant, lBase + (off_t)nCarry, &n)) {
            ps->nReadErrno = errno;
            return;
        }
        char *pEnd = pBuffer + nCarry + n;
        // The modern rules count text only: what git takes for binary is refused.
        if (ps->bTextOnly && lBase == 0 && nCarry == 0 &&
            std::memchr(pBuffer, '\0', std::min<size_t>((size_t)n, TEXT_PROBE_BYTES))) {
            ps->bNotText = true;
            return;
        }
        // One look for a zero byte over the whole buffer costs less than a look for each
        // line's end.
        ps->bZeroFree = ps->bModern && !std::memchr(pBuffer, '\0', (size_t)(pEnd - pBuffer));
        // Lines that start at pStop or after are another part's.
        char *pStop = lTo - lBase <= pEnd - pBuffer ? pBuffer + (lTo - lBase) : pEnd + 1;
        char *p = countLines(ps, pBuffer, pEnd, pStop);
        if (p >= pStop)
            return;
        nCarry = (size_t)(pEnd - p);
        // Short of what was asked: the end of the file, where the last line may lack its line
        // feed.
        if ((size_t)n < nWant) {
            if (nCarry > 0)
                countLine(ps, p, pEnd);
            return;
        }
        // A line begun with more bytes than the limit is too large whatever follows (a
        // carriage return is the one byte that may be dropped).
        if (nCarry > MAX_LINE_CHARS + 1 && !ps->bModern) {
            ps->bTooLarge = true;
            return;
        }
        std::memmove(pBuffer, p, nCarry);
        lBase += p - pBuffer;
        if (ps->pRecord)
            ps->pRecord->push_back(Checkpoint{lBase, ps->state, ps->nModernRest, ps->totals});
        else if (ps->pMeet && meets(ps, lBase))
            return;
        // A line of any length: the room grows to hold it, as far as a count may take.
        if (nCarry > nBuffer / 2) {
            char *pGrown = nBuffer * 2 <= STREAM_LONGEST_LINE
                               ? threadBuffers().grow(nBuffer * 2, nCarry)
                               : nullptr;
            if (!pGrown) {
                ps->bTooLong = true;
                return;
            }
            pBuffer = pGrown;
            nBuffer *= 2;
        }
    }
}

// On a copy of its own: the scans of the threads lie side by side, and every line written to
// them took the cache line from the others.
void scanLines(int fd, off_t lStart, off_t lTo, char *pBuffer, size_t nBuffer, Scan *ps) {
    Scan scan = *ps;
    scanLinesOf(fd, lStart, lTo, pBuffer, nBuffer, &scan);
    *ps = scan;
}

// The first line start at or after lCut.
bool lineStartFrom(int fd, off_t lCut, off_t *plStart) {
    if (lCut <= 0) {
        *plStart = 0;
        return true;
    }
    char aBuffer[4096];
    for (off_t lPos = lCut - 1;;) {
        ssize_t n;
        if (!readAt(fd, aBuffer, sizeof aBuffer, lPos, &n))
            return false;
        if (n == 0) {
            *plStart = lPos;
            return true;
        }
        if (const void *pLf = std::memchr(aBuffer, '\n', (size_t)n)) {
            *plStart = lPos + ((const char *)pLf - aBuffer) + 1;
            return true;
        }
        lPos += n;
    }
}

// The parts of a large file, each from a line start, on a thread each. A part assumes it starts
// outside any comment or string, as nearly every line does; one that did not is counted again
// once the part before it is done.
bool scanParts(int fd, long long lSize, unsigned nParts, Scan *pWhole) {
    std::vector<off_t> starts(nParts + 1, (off_t)lSize);
    starts[0] = 0;
    for (unsigned k = 1; k < nParts; k++)
        if (!lineStartFrom(fd, (off_t)(lSize * k / nParts), &starts[k]))
            return false;
    const Scan fresh = *pWhole;
    std::vector<Scan> scans(nParts, fresh);
    // The modern rules' scans, each part's own: a part that began inside something is counted
    // again from a copy of the scan the part before ended with.
    std::vector<std::unique_ptr<ModernLines, void (*)(ModernLines *)>> owned;
    auto modernScan = [&](const ModernLines *pFrom) {
        owned.emplace_back(fnStartModernLines(pFrom), fnEndModernLines);
        return owned.back().get();
    };
    std::vector<std::vector<Checkpoint>> records(nParts);
    for (unsigned k = 1; k < nParts; k++)
        scans[k].pRecord = &records[k];
    for (unsigned k = 0; k < nParts && fresh.bModern; k++) {
        scans[k].pModern = modernScan(nullptr);
        scans[k].bFirstLine = k == 0;
        if (!scans[k].pModern)
            return false;
    }
    bool bNoMemory = false;
    fnOnThreads(nParts, [&](size_t k) {
        char *pBuffer = threadBuffer(PART_BUFFER_SIZE);
        if (!pBuffer) {
            bNoMemory = true;
            return;
        }
        // The last part reads to the end, however the file grew.
        scanLines(fd, starts[k], k + 1 == nParts ? LLONG_MAX : starts[k + 1], pBuffer,
                  PART_BUFFER_SIZE, &scans[k]);
    });
    if (bNoMemory)
        return false;
    CPassState state = {false, false};
    const ModernLines *pModernEnd = nullptr; // where the part before ended, by the modern rules
    for (unsigned k = 0; k < nParts; k++) {
        Scan &scan = scans[k];
        bool bAgain = fresh.bModern ? k > 0 && fnModernLinesRest(pModernEnd) != 0
                                    : scan.start.bInComment != state.bInComment ||
                                          scan.start.bInString != state.bInString;
        if (bAgain) {
            const Scan first = scan;
            scan = fresh;
            scan.start = state;
            scan.pMeet = &records[k];
            if (fresh.bModern) {
                if (!(scan.pModern = modernScan(pModernEnd)))
                    return false;
                scan.nModernRest = fnModernLinesRest(scan.pModern);
            }
            char *pBuffer = threadBuffer(PART_BUFFER_SIZE);
            if (!pBuffer)
                return false;
            scanLines(fd, starts[k], k + 1 == nParts ? LLONG_MAX : starts[k + 1], pBuffer,
                      PART_BUFFER_SIZE, &scan);
            if (scan.nMet >= 0) {
                // The lines before the meeting place as counted again, the rest as at first.
                const Totals &at = records[k][(size_t)scan.nMet].totals;
                scan.totals.lLines += first.totals.lLines - at.lLines;
                scan.totals.lBlank += first.totals.lBlank - at.lBlank;
                scan.totals.lComment += first.totals.lComment - at.lComment;
                scan.state = first.state;
                scan.pModern = first.pModern;
                scan.bNotText = scan.bNotText || first.bNotText;
                scan.bTooLong = scan.bTooLong || first.bTooLong;
                scan.bTooLarge = scan.bTooLarge || first.bTooLarge;
                if (!scan.nReadErrno)
                    scan.nReadErrno = first.nReadErrno;
            }
        }
        state = scan.state;
        pModernEnd = scan.pModern;
        pWhole->bNotText = pWhole->bNotText || scan.bNotText;
        pWhole->bTooLong = pWhole->bTooLong || scan.bTooLong;
        pWhole->totals.lLines += scan.totals.lLines;
        pWhole->totals.lBlank += scan.totals.lBlank;
        pWhole->totals.lComment += scan.totals.lComment;
        pWhole->bTooLarge = pWhole->bTooLarge || scan.bTooLarge;
        if (!pWhole->nReadErrno)
            pWhole->nReadErrno = scan.nReadErrno;
    }
    return true;
}

unsigned partsFor(const LoadedFile *pFile, long long lSize) {
    if (pFile->tuning.nSlices)
        return pFile->tuning.nSlices;
    long long lMin = pFile->tuning.lMinBytes >= 0 ? pFile->tuning.lMinBytes
                                                  : STREAM_PARALLEL_MIN_BYTES;
    if (lSize < lMin)
        return 1;
    unsigned nMost = (unsigned)std::min<long long>(STREAM_MAX_PARTS, lSize / STREAM_PART_MIN_BYTES);
    return std::min(fnProcessorsAllowed(), std::max(nMost, 2u));
}

} // namespace

int fnStreamCount(LoadedFile *pFile, const Settings &settings, const char *szPath,
                  LineCounts *pCounts, bool bPassBinary) {
    long long lSize = -1;
    int fd = fnOpenToRead(pFile, szPath, &lSize);
    if (fd < 0)
        return 0;
    if (lSize < 0 || lSize > STREAM_MOST_BYTES) {
        close(fd);
        return -1;
    }
    Scan whole;
    whole.nStyle = pFile->nFileStyle;
    whole.nTabs = settings.nTabs;
    whole.bModern = settings.nRules == RS_MODERN;
    whole.bTextOnly = whole.bModern || bPassBinary;
    whole.bWide = hasAvx2() && !pFile->tuning.bNarrowVectors;
    unsigned nParts = partsFor(pFile, lSize);
    std::unique_ptr<ModernLines, void (*)(ModernLines *)> pModern(nullptr, fnEndModernLines);
    if (whole.bModern && nParts <= 1) {
        pModern.reset(fnStartModernLines());
        whole.pModern = pModern.get();
        whole.bFirstLine = true;
    }
    bool bScanned;
    if (whole.bModern && nParts <= 1 && !whole.pModern) {
        bScanned = false;
    } else if (nParts > 1) {
        bScanned = scanParts(fd, lSize, nParts, &whole);
    } else {
        // One read for a file that fits, and one more to find its end only when it grew. A
        // larger one is read through a part's room, whose bytes are still in the processor's
        // cache when they are counted (a megabyte is not).
        size_t nBuffer = lSize + 1 <= STREAM_BUFFER_SIZE ? (size_t)lSize + 1 : PART_BUFFER_SIZE;
        char *pBuffer = threadBuffer(std::max<size_t>(nBuffer, 4096));
        bScanned = pBuffer != nullptr;
        if (pBuffer)
            scanLines(fd, 0, LLONG_MAX, pBuffer, std::max<size_t>(nBuffer, 4096), &whole);
    }
    int nReadErrno = whole.nReadErrno;
    close(fd);
    if (!bScanned) {
        fnDiagnose(&pFile->diagnostics, DG_NO_MEMORY, "No space left in heap for file read!");
        return 0;
    }
    if (whole.bTooLong)
        return -1;
    if (whole.bNotText && !whole.bModern)
        return 2;
    if (whole.bNotText) {
        fnDiagnose(&pFile->diagnostics, DG_NOT_TEXT,
                   "Not reading file: not text (it holds a zero byte)", szPath);
        return 0;
    }
    if (nReadErrno) {
        std::string szText = std::string("Not reading file: ") + std::strerror(nReadErrno);
        fnDiagnose(&pFile->diagnostics, DG_CANNOT_READ, szText.c_str(), szPath);
        return 0;
    }
    if (whole.bTooLarge) {
        fnDiagnose(&pFile->diagnostics, DG_LINE_TOO_LARGE, "Line too large.",
                   "Tallyquill, linesplit");
        return 0;
    }
    const Totals &t = whole.totals;
    bool bComments = whole.nStyle == FS_C || whole.nStyle == FS_FORTRAN;
    *pCounts = LineCounts{};
    pCounts->lBlank[0] = (LONG)t.lBlank;
    pCounts->lComment[0] = bComments ? (LONG)t.lComment : 0;
    pCounts->lProgram[0] = (LONG)(t.lLines - t.lBlank - pCounts->lComment[0]);
    return 1;
}

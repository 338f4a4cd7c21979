// C and C++ read the way today's compilers read them: the modern rules' classifier and function
// finder, in one pass over the file.
//
// Lexing, beyond the classic rules:
//   'x', L'x', u8'x'     character literals, escapes included; one left open ends with its line
//   1'000'000, 0x1'F     a quote inside a number is a digit separator, not a literal
//   R"d(...)d"           raw strings (any prefix) run to their own closing sequence, across
//                        lines, with no escapes inside
//   "...\ / // ...\      a backslash ending a line joins the next line to it: a // comment or a
//                        string goes on; an unterminated string ends with its line otherwise
//   # ...                a preprocessor directive, continued by backslashes
// Every byte that is neither white space nor comment is code, string text included: a line of
// a string carried over from the line before is a program line.
//
// Finding functions: an outermost brace block is a function, where "outermost" looks through
// namespace and extern "..." blocks, which are never functions themselves; braces inside a
// function (a class body included) or inside a directive belong to nothing new. A function's
// heading starts at the first code after the previous declaration's end: a ';', a '{' or '}',
// or a directive. Comments and blank lines before the heading are not part of it.
#include "model/classify.h"
#include "model/loadedfile.h"

#include <cstring>

namespace {

enum LexState : unsigned char {
    LX_CODE,
    LX_BLOCK_COMMENT,
    LX_LINE_COMMENT, // a // comment joined onto the next line
    LX_STRING,       // a string or character literal joined onto the next line
    LX_RAW,          // a raw string
};

// What the heading read so far makes of the block a '{' would open.
enum HeadingKind : unsigned char {
    HK_START,     // nothing yet (or only "inline")
    HK_NAMESPACE, // "namespace" and whatever names follow: a namespace block
    HK_EXTERN,    // "extern"
    HK_LINKAGE,   // "extern" and a string: a linkage block
    HK_OTHER,     // anything else: a function, should a '{' come
};

#define MAX_RAW_DELIMITER 16

struct ModernScan {
    LexState state;
    char cQuote;                            // LX_STRING: the literal's quote
    char szRawClose[MAX_RAW_DELIMITER + 3]; // LX_RAW: ')' delimiter '"'
    bool bDirective;                        // inside a preprocessor directive
    bool bCode;                             // the current line held code
    bool bLineComment;                      // a // comment started on it or runs through it
    bool bJoined;                           // a backslash joined the line to the one before
    const char *pResume; // where a scan that stopped early would look for the line's end
    LONG lLine;          // the current line
    LONG lOpenScopes;    // namespace and linkage blocks open
    LONG lDepth;         // brace depth inside the current function; 0 outside
    HeadingKind heading;
    LONG lHeadingLine; // first line of the current heading; -1 before its first code
    // The first heading a directive cut off since the last ';', '{' or '}', for a '{' that
    // follows the directives directly: "int f()", "#if X", "{" is one heading. -1 for none.
    HeadingKind cutHeading;
    LONG lCutHeadingLine;
    FunctionExtent extent;
    LoadedFile *pFile; // where the functions found are queued
};

constexpr bool identChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c >= 0x80;
}

// A table, not the comparisons: words are read a byte at a time, and the comparisons' branches
// cost more than the rest of the scan.
struct IdentTable {
    bool ab[256];
    constexpr IdentTable() : ab() {
        for (int c = 0; c < 256; c++)
            ab[c] = identChar((unsigned char)c);
    }
};
constexpr IdentTable kIdent;

inline bool isIdentChar(unsigned char c) {
    return kIdent.ab[c];
}

inline bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

const char *skipWhite(const char *p) {
    while (*p && fnIsWhite((unsigned char)*p))
        p++;
    return p;
}

// Just after a literal's closing quote, or NULL when the line ends inside it.
template <char cQuote> const char *literalEnd(const char *p) {
    for (;;) {
        p = fnSkipToAny<cQuote, '\\'>(p);
        if (*p == cQuote)
            return p + 1;
        if (*p == '\0' || p[1] == '\0')
            return nullptr;
        p += 2;
    }
}

const char *quotedEnd(const char *p, char cQuote) {
    return cQuote == '"' ? literalEnd<'"'>(p) : literalEnd<'\''>(p);
}

// The rest of a pp-number from p on: digits, letters, '_', '.', a quote between digits, and a
// sign after an exponent's letter.
const char *numberEnd(const char *p) {
    for (;;) {
        unsigned char c = (unsigned char)*p;
        if (isIdentChar(c) || c == '.') {
            p++;
            if ((c == 'e' || c == 'E' || c == 'p' || c == 'P') && (*p == '+' || *p == '-'))
                p++;
        } else if (c == '\'' && isIdentChar((unsigned char)p[1])) {
            p += 2;
        } else {
            return p;
        }
    }
}

// The encoding prefixes of character and string literals, and those of raw strings.
bool isLiteralPrefix(const char *p, size_t n) {
    return (n == 1 && (*p == 'L' || *p == 'u' || *p == 'U')) ||
           (n == 2 && p[0] == 'u' && p[1] == '8');
}

bool isRawPrefix(const char *p, size_t n) {
    return n >= 1 && p[n - 1] == 'R' && (n == 1 || isLiteralPrefix(p, n - 1));
}

// How the quote at p, met while skipping code, is to be read from what stands just before it
// on the line (which starts at pLine).
enum QuoteKind { QK_LITERAL, QK_RAW, QK_SEPARATOR };

QuoteKind quoteKind(const char *pLine, const char *p) {
    const char *q = p;
    while (q > pLine && isIdentChar((unsigned char)q[-1]))
        q--;
    if (q < p && (isDigit((unsigned char)*q) || (q > pLine && q[-1] == '.'))) {
        // Part of a number; a separator only between its characters.
        const char *s = q;
        while (s > pLine && (isIdentChar((unsigned char)s[-1]) || s[-1] == '.' || s[-1] == '\''))
            s--;
        while (s < q && !isIdentChar((unsigned char)*s) && *s != '.')
            s++;
        bool bNumber = isDigit((unsigned char)*s) || (*s == '.' && isDigit((unsigned char)s[1]));
        if (*p == '\'' && bNumber && isIdentChar((unsigned char)p[1]))
            return QK_SEPARATOR;
    }
    if (*p == '"' && isRawPrefix(q, (size_t)(p - q)))
        return QK_RAW;
    return QK_LITERAL;
}

// ---- The finder's events ----

void headingCode(ModernScan *ps) {
    if (ps->lHeadingLine < 0)
        ps->lHeadingLine = ps->lLine;
}

void headingStop(ModernScan *ps) {
    ps->heading = HK_START;
    ps->lHeadingLine = -1;
    ps->lCutHeadingLine = -1;
}

// The end of a directive ends the declaration before it too, but its heading is kept in case
// the braces come straight after the directives.
void headingCut(ModernScan *ps) {
    if (ps->lHeadingLine >= 0 && ps->lCutHeadingLine < 0) {
        ps->lCutHeadingLine = ps->lHeadingLine;
        ps->cutHeading = ps->heading;
    }
    ps->heading = HK_START;
    ps->lHeadingLine = -1;
}

void headingWord(ModernScan *ps, const char *p, size_t n) {
    switch (ps->heading) {
    case HK_START:
        if (n == 9 && std::memcmp(p, "namespace", 9) == 0)
            ps->heading = HK_NAMESPACE;
        else if (n == 6 && std::memcmp(p, "extern", 6) == 0)
            ps->heading = HK_EXTERN;
        else if (!(n == 6 && std::memcmp(p, "inline", 6) == 0))
            ps->heading = HK_OTHER;
        break;
    case HK_NAMESPACE:
        break;
    default:
        ps->heading = HK_OTHER;
    }
}

void headingString(ModernScan *ps) {
    if (ps->heading == HK_EXTERN)
        ps->heading = HK_LINKAGE;
    else if (ps->heading != HK_NAMESPACE)
        ps->heading = HK_OTHER;
}

void headingPunctuation(ModernScan *ps) {
    if (ps->heading != HK_NAMESPACE)
        ps->heading = HK_OTHER;
}

void openBrace(ModernScan *ps) {
    if (ps->lDepth > 0) {
        ps->lDepth++;
        return;
    }
    if (ps->lHeadingLine < 0 && ps->lCutHeadingLine >= 0) {
        // Nothing but directives since the heading they cut off: it is this block's heading.
        ps->lHeadingLine = ps->lCutHeadingLine;
        ps->heading = ps->cutHeading;
    }
    if (ps->heading == HK_NAMESPACE || ps->heading == HK_LINKAGE) {
        ps->lOpenScopes++;
    } else {
        ps->lDepth = 1;
        ps->extent.lStart = ps->lLine;
        ps->extent.lTop = ps->lHeadingLine >= 0 ? ps->lHeadingLine : ps->lLine;
    }
    headingStop(ps);
}

void closeBrace(ModernScan *ps) {
    if (ps->lDepth > 0) {
        if (--ps->lDepth > 0)
            return;
        ps->extent.lEnd = ps->lLine;
        fnQueueFunction(ps->pFile, &ps->extent);
    } else if (ps->lOpenScopes > 0) {
        ps->lOpenScopes--;
    }
    headingStop(ps);
}

// ---- The scan ----

// Opens the raw string whose quote is at p; returns where the scan goes on, or NULL when the
// string runs past the line. A delimiter that is not one makes an ordinary string.
const char *rawString(const char *p, ModernScan *ps) {
    const char *pDelim = p + 1;
    size_t n = 0;
    while (n <= MAX_RAW_DELIMITER && pDelim[n] && pDelim[n] != '(') {
        unsigned char c = (unsigned char)pDelim[n];
        if (c == ' ' || c == ')' || c == '\\' || c < 0x20 || c == 0x7F)
            break;
        n++;
    }
    if (pDelim[n] != '(' || n > MAX_RAW_DELIMITER) {
        const char *pEnd = literalEnd<'"'>(p + 1);
        if (!pEnd) {
            ps->state = LX_STRING;
            ps->cQuote = '"';
        }
        return pEnd;
    }
    ps->szRawClose[0] = ')';
    std::memcpy(ps->szRawClose + 1, pDelim, n);
    ps->szRawClose[n + 1] = '"';
    ps->szRawClose[n + 2] = '\0';
    const char *pClose = std::strstr(pDelim + n + 1, ps->szRawClose);
    if (!pClose) {
        ps->state = LX_RAW;
        return nullptr;
    }
    return pClose + n + 2;
}

// A literal opened by the quote at p (raw or not); where the scan goes on, or NULL.
const char *literal(const char *p, bool bRaw, ModernScan *ps) {
    ps->pResume = p;
    if (bRaw)
        return rawString(p, ps);
    const char *pEnd = quotedEnd(p + 1, *p);
    if (!pEnd) {
        ps->state = LX_STRING;
        ps->cQuote = *p;
    }
    return pEnd;
}

// A comment starting at p ("//" or "/*"): where the scan goes on, or NULL at the line's end.
const char *comment(const char *p, ModernScan *ps) {
    ps->pResume = p;
    if (p[1] == '/') {
        ps->bLineComment = true;
        ps->state = LX_LINE_COMMENT;
        return nullptr;
    }
    const char *pClose = fnFindCommentEnd(p + 2);
    if (!pClose) {
        ps->state = LX_BLOCK_COMMENT;
        return nullptr;
    }
    return pClose + 2;
}

bool startsComment(const char *p) {
    return p[0] == '/' && (p[1] == '/' || p[1] == '*');
}

// Code where no heading is being read: inside a function or a directive. Only comments,
// literals and braces matter.
const char *skimCode(const char *pLine, const char *p, ModernScan *ps) {
    for (;;) {
        if (!ps->bCode) {
            p = skipWhite(p);
            if (*p == '\0')
                return p;
            if (!startsComment(p))
                ps->bCode = true;
        }
        p = fnSkipToAny<'/', '"', '\'', '{', '}'>(p);
        switch (*p) {
        case '\0':
            return p;
        case '/':
            if (startsComment(p))
                return comment(p, ps);
            p++;
            break;
        case '"':
        case '\'': {
            QuoteKind kind = quoteKind(pLine, p);
            if (kind == QK_SEPARATOR) {
                p = numberEnd(p);
            } else if (!(p = literal(p, kind == QK_RAW, ps))) {
                return nullptr;
            }
            break;
        }
        default: // a brace
            if (ps->bDirective) {
                p++;
                break;
            }
            if (*p++ == '{')
                openBrace(ps);
            else
                closeBrace(ps);
            if (ps->lDepth == 0)
                return p; // back to reading headings
        }
    }
}

// Code between declarations, token by token, for the heading's kind and first line.
const char *readHeading(const char *p, ModernScan *ps) {
    for (;;) {
        p = skipWhite(p);
        unsigned char c = (unsigned char)*p;
        if (c == '\0')
            return p;
        if (startsComment(p))
            return comment(p, ps);
        ps->bCode = true;
        if (c != '{' && c != '}' && c != ';')
            headingCode(ps);
        if (isIdentChar(c) && !isDigit(c)) {
            const char *pWord = p;
            while (isIdentChar((unsigned char)*p))
                p++;
            size_t n = (size_t)(p - pWord);
            bool bRaw = *p == '"' && isRawPrefix(pWord, n);
            if (bRaw || ((*p == '"' || *p == '\'') && isLiteralPrefix(pWord, n))) {
                headingString(ps);
                if (!(p = literal(p, bRaw, ps)))
                    return nullptr;
            } else {
                headingWord(ps, pWord, n);
            }
        } else if (isDigit(c) || (c == '.' && isDigit((unsigned char)p[1]))) {
            headingPunctuation(ps);
            p = numberEnd(p + 1);
        } else if (c == '"' || c == '\'') {
            if (c == '"')
                headingString(ps);
            else
                headingPunctuation(ps);
            if (!(p = literal(p, false, ps)))
                return nullptr;
        } else if (c == ';') {
            headingStop(ps);
            p++;
        } else if (c == '{') {
            openBrace(ps);
            p++;
            if (ps->lDepth > 0)
                return p;
        } else if (c == '}') {
            closeBrace(ps);
            p++;
        } else {
            headingPunctuation(ps);
            p++;
        }
    }
}

// Scans code from p to the line's end (pLine is the line's start); returns the end, or NULL
// when a comment or literal runs to it.
const char *scanCode(const char *pLine, const char *p, ModernScan *ps) {
    while (p && *p) {
        if (ps->lDepth > 0 || ps->bDirective)
            p = skimCode(pLine, p, ps);
        else
            p = readHeading(p, ps);
    }
    return p;
}

// Goes on with a comment or literal carried over from the line before; returns where code
// starts, or NULL when the line ends inside it.
const char *carryOver(const char *szText, ModernScan *ps) {
    const char *pEnd = nullptr;
    switch (ps->state) {
    case LX_CODE:
        return szText;
    case LX_LINE_COMMENT:
        ps->bLineComment = true;
        return nullptr;
    case LX_BLOCK_COMMENT: {
        const char *pClose = fnFindCommentEnd(szText);
        pEnd = pClose ? pClose + 2 : nullptr;
        break;
    }
    case LX_STRING:
        pEnd = quotedEnd(szText, ps->cQuote);
        break;
    case LX_RAW: {
        const char *pClose = std::strstr(szText, ps->szRawClose);
        pEnd = pClose ? pClose + std::strlen(ps->szRawClose) : nullptr;
        break;
    }
    }
    if (ps->state == LX_STRING || ps->state == LX_RAW) {
        // String text is code.
        const char *pFirst = fnSkipWhite(szText);
        if (*pFirst && (!pEnd || pFirst < pEnd))
            ps->bCode = true;
    }
    if (pEnd)
        ps->state = LX_CODE;
    return pEnd;
}

// A wrapped piece of a printed line goes on with the file line the piece before began.
inline bool isPiece(WORD wInfo) {
    return (wInfo & LI_CONTINUATION) && !(wInfo & LI_CONT_EXEMPT);
}

const WORD MODERN_SETS =
    LI_BLANK | LI_COMMENT | LI_OPEN_COMMENT | LI_OPEN_STRING | LI_LINE_COMMENT | LI_CONT_COMMENT;

// bNextIsPiece: the next line is a wrapped piece of this one's file line.
WORD scanLine(const char *szText, WORD wInfo, bool bNextIsPiece, ModernScan *ps) {
    bool bPiece = isPiece(wInfo);
    bool bInheritsComment = bPiece && ps->state == LX_LINE_COMMENT;
    bool bStartsInComment = ps->state == LX_LINE_COMMENT || ps->state == LX_BLOCK_COMMENT;
    ps->bCode = false;
    ps->bLineComment = false;
    ps->pResume = szText;
    const char *p = carryOver(szText, ps);
    if (p && ps->state == LX_CODE && !ps->bDirective) {
        const char *pFirst = fnSkipWhite(p);
        if (*pFirst == '#' && p == szText)
            ps->bDirective = true;
    }
    const char *pEnd = p ? scanCode(szText, p, ps) : nullptr;
    // Most lines are scanned to their end; the others are measured from where the scan stopped.
    if (!pEnd)
        pEnd = ps->pResume + std::strlen(ps->pResume);
    bool bBackslash = pEnd > szText && pEnd[-1] == '\\';

    // A line that a backslash joins to code (a directive's body, mostly) belongs to that code
    // line, even when it is white or holds only a comment; a comment that starts in it and runs
    // on to the next line still makes a comment line.
    bool bBlank = *fnSkipWhite(szText) == '\0';
    bool bCommentRunsOn =
        ps->state == LX_BLOCK_COMMENT || (ps->state == LX_LINE_COMMENT && bBackslash);
    if (ps->bJoined && !bStartsInComment && !bCommentRunsOn) {
        bBlank = false;
        ps->bCode = true;
    }
    wInfo &= (WORD)~MODERN_SETS;
    if (bBlank)
        wInfo |= LI_BLANK;
    if (!ps->bCode && (!bBlank || bStartsInComment))
        wInfo |= LI_COMMENT;
    if (ps->bLineComment)
        wInfo |= LI_LINE_COMMENT;
    if (bInheritsComment)
        wInfo |= LI_CONT_COMMENT;

    // What goes on into the next line. Inside a raw string a backslash joins nothing.
    ps->bJoined = bBackslash && ps->state != LX_RAW;
    bool bJoinsNext = ps->bJoined || bNextIsPiece;
    if (!bJoinsNext) {
        if (ps->state == LX_LINE_COMMENT || ps->state == LX_STRING)
            ps->state = LX_CODE;
        if (ps->bDirective && ps->state == LX_CODE) {
            ps->bDirective = false;
            headingCut(ps);
        }
    }
    if (ps->state == LX_BLOCK_COMMENT)
        wInfo |= LI_OPEN_COMMENT;
    if (ps->state == LX_STRING || ps->state == LX_RAW)
        wInfo |= LI_OPEN_STRING;
    return wInfo;
}

} // namespace

void fnClassifyCModern(LoadedFile *pFile) {
    WORD *pInfo = pFile->lineStore.lhpLineInfoArr;
    char **ppText = pFile->lineStore.lhpLineArray;
    LONG lCount = pFile->lineStore.lLineCount;
    ModernScan scan = {};
    scan.lHeadingLine = -1;
    scan.lCutHeadingLine = -1;
    scan.pFile = pFile;
    for (LONG i = 0; i < lCount; i++) {
        bool bNextIsPiece = i + 1 < lCount && isPiece(pInfo[i + 1]);
        scan.lLine = i;
        pInfo[i] = scanLine(ppText[i], pInfo[i], bNextIsPiece, &scan);
    }
}

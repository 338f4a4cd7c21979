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
//
// Three kinds of line read differently from the heading they seem to open:
//   BEGIN_NS / namespace x {      a macro invocation on lines of its own (a name in capitals, or
//                                 a call of one, with no ';') before namespace or extern "..."
//                                 is dropped: the block is a namespace, looked through
//   } / TEST_END / int f() {      such an invocation right after a block's end or a namespace's
//                                 '{' stands alone: the next heading starts after it
//   int f(a, b) / int a, b; / {   an old-style definition: the parameter declarations' ';' do
//                                 not end its heading, which starts at its declarator
// A macro line after a block stands alone only where it is the next line after the brace or a
// white line follows it: attribute macros (JSON_HEDLEY_NON_NULL(1) above a definition) belong
// to the definition they stand over. A name not in capitals stands alone only where it is
// called and a white line follows (ph_gen(, heap, ...)), and a run of such lines goes with the
// last of them. A declaration whose parentheses a directive interrupts goes on after it.
//
// Conditional directives: where the first branch of an #if leaves the braces unbalanced
// (#if X / for (;x;) { / #else / for (;;) { / #endif), the braces of its other branches are not
// counted, so that the block ends where the code of any one branch ends it.
#include "model/classify.h"
#include "model/loadedfile.h"

#include <cstring>
#include <new>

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

// What ended the heading before the current one.
enum HeadingStop : unsigned char {
    HS_START,     // nothing: the file's start
    HS_SEMICOLON, // a ';'
    HS_SCOPE,     // the '{' of a namespace or linkage block
    HS_BLOCK_END, // a '}'
};

// The current heading read as a macro invocation on lines of its own: NAME or NAME(...) with
// no ';'.
enum MacroLine : unsigned char {
    ML_NONE,  // the heading is something else
    ML_EMPTY, // nothing read yet
    ML_NAME,  // a name
    ML_ARGS,  // its arguments, parentheses still open
    ML_CALL,  // its arguments closed
    ML_LINE,  // a name or call its line ended: an invocation, should no '(', '{' or ';' follow
};

#define MAX_RAW_DELIMITER 16
// Conditional directives nested deeper than this are followed no further.
#define MAX_CONDITIONALS 32

// An #if being read: the braces' state where it began.
struct Conditional {
    LONG lDepth;
    LONG lOpenScopes;
    bool bSkipBraces; // in a later branch of one whose first branch left the braces unbalanced
};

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
    HeadingStop lastStop; // what ended the heading before the current one
    MacroLine macro;
    bool bMacroCalled;      // ML_LINE: the name had its arguments
    LONG lMacroParens;      // ML_ARGS: parentheses open
    LONG lParens;           // parentheses open in the heading
    bool bAfterParens;      // the last token closed the heading's outermost parentheses
    bool bOldStyle;         // a name followed the heading's parameter list: int f(a) int a;
    LONG lOldStyleTop;      // first line of the last old-style declarator since a brace; -1
    LONG lStopLine;         // the line of the last ';', '{' or '}' that ended a heading
    const char *pMacroName; // the macro's name, nMacroName bytes, on line lMacroLine
    size_t nMacroName;
    LONG lMacroLine;
    bool bMacroSpaced; // ML_LINE: a white line followed the macro line
    LONG lInitBraces;  // braces of an initializer or requirement in the heading, still open
    bool bMemberInits; // a constructor's member initializers: A() : m{1} {
    Conditional aConditionals[MAX_CONDITIONALS];
    int nConditionals;   // #if being read, at most MAX_CONDITIONALS
    int nDeeper;         // those nested deeper, not followed
    int nSkippingBraces; // of aConditionals, those whose braces are not counted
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

bool isWord(const char *p, size_t n, const char *szWord) {
    return std::strlen(szWord) == n && std::memcmp(p, szWord, n) == 0;
}

// A macro's name by the convention that spells macros in capitals: no lower-case letter, and
// at least one upper-case one.
bool isCapitalsName(const char *p, size_t n) {
    bool bLetter = false;
    for (size_t k = 0; k < n; k++) {
        if (p[k] >= 'a' && p[k] <= 'z')
            return false;
        bLetter = bLetter || (p[k] >= 'A' && p[k] <= 'Z');
    }
    return bLetter;
}

// Words that may follow a declaration's parameter list: after anything else, the list was an
// old-style definition's names.
bool isQualifierWord(const char *p, size_t n) {
    static const char *const s_aszWords[] = {"const",    "volatile", "noexcept", "override",
                                             "final",    "throw",    "asm",      "try",
                                             "requires", "mutable",  "restrict"};
    if (n >= 2 && p[0] == '_' && p[1] == '_')
        return true; // __attribute__, __asm__, __THROW and their kin
    for (const char *szWord : s_aszWords)
        if (isWord(p, n, szWord))
            return true;
    return false;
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

// How a quote met while skipping code is to be read.
enum QuoteKind { QK_LITERAL, QK_RAW, QK_SEPARATOR };

// The quote at q, from pTok on: a place where the heading's reading would start a token, with
// no quote or comment between them. The tokens from there are read as the heading reads them,
// so that a line lexes the same inside a function as between functions, and a count that
// follows no braces still reads it as the load does. For a separator, *ppAfter is where its
// number ends.
QuoteKind quoteKind(const char *pTok, const char *q, const char **ppAfter) {
    const char *p = pTok;
    for (;;) {
        while (fnIsWhite((unsigned char)*p))
            p++;
        if (p == q)
            return QK_LITERAL;
        unsigned char c = (unsigned char)*p;
        if (isIdentChar(c) && !isDigit(c)) {
            const char *pWord = p;
            while (isIdentChar((unsigned char)*p))
                p++;
            if (p == q)
                return *q == '"' && isRawPrefix(pWord, (size_t)(q - pWord)) ? QK_RAW : QK_LITERAL;
        } else if (isDigit(c) || (c == '.' && isDigit((unsigned char)p[1]))) {
            p = numberEnd(p + 1);
            if (p > q) {
                *ppAfter = p;
                return QK_SEPARATOR;
            }
        } else {
            p++;
        }
    }
}

// ---- The finder's events ----

void headingCode(ModernScan *ps) {
    if (ps->lHeadingLine < 0)
        ps->lHeadingLine = ps->lLine;
}

void headingRestart(ModernScan *ps) {
    ps->lInitBraces = 0;
    ps->bMemberInits = false;
    ps->heading = HK_START;
    ps->lHeadingLine = -1;
    ps->macro = ML_EMPTY;
    ps->lParens = 0;
    ps->bAfterParens = false;
    ps->bOldStyle = false;
}

void headingStop(ModernScan *ps, HeadingStop stop) {
    headingRestart(ps);
    ps->lCutHeadingLine = -1;
    ps->lastStop = stop;
    ps->lStopLine = ps->lLine;
}

// The end of a directive ends the declaration before it too, but its heading is kept in case
// the braces come straight after the directives.
void headingCut(ModernScan *ps) {
    // A declaration whose parentheses are open goes on past the directive: f(a, / #if X / b /
    // #endif / ) {.
    if (ps->lParens > 0)
        return;
    if (ps->lHeadingLine >= 0 && ps->lCutHeadingLine < 0) {
        ps->lCutHeadingLine = ps->lHeadingLine;
        ps->cutHeading = ps->heading;
    }
    headingRestart(ps);
}

// A heading's first token, which may start a macro line.
inline void macroStart(ModernScan *ps, const char *p, size_t n) {
    ps->macro = n ? ML_NAME : ML_NONE;
    ps->pMacroName = p;
    ps->nMacroName = n;
    ps->lMacroLine = ps->lLine;
}

// Whether the macro line just ended stands alone before the token at p (n bytes for a word).
bool macroStandsAlone(const ModernScan *ps, const char *p, size_t n) {
    if (n && (isWord(p, n, "namespace") || isWord(p, n, "extern")))
        return true;
    if (ps->lastStop != HS_BLOCK_END && ps->lastStop != HS_SCOPE)
        return false;
    // A name in capitals is a macro's by convention; any other name only where it is called
    // and set apart by a white line, as no declaration's first line is.
    // A scan fed line by line keeps no line past its own: the name's text may be gone, and
    // the functions are not looked for anyway.
    if (!ps->pFile)
        return false;
    if (isCapitalsName(ps->pMacroName, ps->nMacroName))
        return ps->lMacroLine == ps->lStopLine + 1 || ps->bMacroSpaced;
    return ps->bMacroCalled && ps->bMacroSpaced;
}

// The macro-line reading of a token after a macro's name and arguments (headingToken).
__attribute__((noinline)) void macroToken(ModernScan *ps, const char *p, size_t n) {
    char c = *p;
    switch (ps->macro) {
    case ML_ARGS:
        if (c == '(')
            ps->lMacroParens++;
        else if (c == ')' && --ps->lMacroParens == 0)
            ps->macro = ML_CALL;
        break;
    case ML_CALL:
        ps->macro = ML_NONE;
        break;
    case ML_LINE:
        if (c == '(' && !ps->bMacroCalled) {
            // The call's arguments start on the next line.
            ps->macro = ML_ARGS;
            ps->lMacroParens = 1;
        } else if (c == '{' || c == ';') {
            ps->macro = ML_NONE; // it heads the block, or is a statement
        } else {
            if (macroStandsAlone(ps, p, n))
                headingRestart(ps);
            macroStart(ps, p, n); // a macro line after one kept may still stand alone
        }
        break;
    default:
        break;
    }
}

// A heading's token, before it is read for the heading's kind: the macro-line and old-style
// readings follow it. p is the token's first byte, n its length for a word (0 otherwise). Every
// token of a heading comes here, so that the little it does counts.
inline void headingToken(ModernScan *ps, const char *p, size_t n) {
    switch (ps->macro) {
    case ML_NONE:
        break;
    case ML_EMPTY:
        macroStart(ps, p, n);
        break;
    case ML_NAME:
        ps->macro = *p == '(' ? ML_ARGS : ML_NONE;
        ps->lMacroParens = 1;
        break;
    default:
        macroToken(ps, p, n);
    }
    bool bClosed = false;
    if (n) {
        if (ps->bAfterParens && ps->lParens == 0 && !isQualifierWord(p, n))
            ps->bOldStyle = true;
    } else if (*p == '(') {
        ps->lParens++;
    } else if (*p == ')' && ps->lParens > 0) {
        bClosed = --ps->lParens == 0;
    }
    ps->bAfterParens = bClosed;
}

// The last byte before p on its line (from pLine) that is not white space, at *ppAt; '\0'
// where there is none.
char byteBefore(const char *pLine, const char *p, const char **ppAt) {
    while (p > pLine && fnIsWhite((unsigned char)p[-1]))
        p--;
    *ppAt = p - 1;
    return p > pLine ? p[-1] : '\0';
}

// The word that ends at pLast (its last byte, on the line from pLine) is szWord.
bool wordEndsAt(const char *pLine, const char *pLast, const char *szWord) {
    size_t n = std::strlen(szWord);
    const char *pStart = pLast + 1 - n;
    return pLast + 1 - pLine >= (long)n && std::memcmp(pStart, szWord, n) == 0 &&
           (pStart == pLine || !isIdentChar((unsigned char)pStart[-1]));
}

// The ':' at p starts a constructor's member initializers: it follows the parameter list (or
// noexcept), and is no "::".
void colonToken(ModernScan *ps, const char *pLine, const char *p) {
    if (ps->lParens > 0 || p[1] == ':' || (p > pLine && p[-1] == ':'))
        return;
    const char *pAt;
    char c = byteBefore(pLine, p, &pAt);
    if (c == ')' || (c && wordEndsAt(pLine, pAt, "noexcept")))
        ps->bMemberInits = true;
}

// The end of a line read for headings: a name or call standing alone on it may be a macro
// invocation.
void headingLineEnd(ModernScan *ps) {
    if (ps->macro == ML_NAME || ps->macro == ML_CALL) {
        ps->bMacroCalled = ps->macro == ML_CALL;
        ps->bMacroSpaced = false;
        ps->macro = ML_LINE;
    }
}

// The ';' that ends a declaration; an old-style declarator's heading goes on through its
// parameters' declarations, for the '{' that may follow them.
void headingSemicolon(ModernScan *ps) {
    if (ps->bOldStyle && ps->lHeadingLine >= 0)
        ps->lOldStyleTop = ps->lHeadingLine;
    headingStop(ps, HS_SEMICOLON);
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
    if (ps->lHeadingLine < 0 && ps->lastStop == HS_SEMICOLON && ps->lOldStyleTop >= 0) {
        // A body right after declarations: those of an old-style definition's parameters.
        ps->lHeadingLine = ps->lOldStyleTop;
        ps->heading = HK_OTHER;
    }
    ps->lOldStyleTop = -1;
    bool bScope = ps->heading == HK_NAMESPACE || ps->heading == HK_LINKAGE;
    if (bScope) {
        ps->lOpenScopes++;
    } else {
        ps->lDepth = 1;
        ps->extent.lStart = ps->lLine;
        ps->extent.lTop = ps->lHeadingLine >= 0 ? ps->lHeadingLine : ps->lLine;
    }
    headingStop(ps, bScope ? HS_SCOPE : HS_BLOCK_END);
}

void closeBrace(ModernScan *ps) {
    if (ps->lDepth > 0) {
        if (--ps->lDepth > 0)
            return;
        ps->extent.lEnd = ps->lLine;
        if (ps->pFile)
            fnQueueFunction(ps->pFile, &ps->extent);
    } else if (ps->lOpenScopes > 0) {
        ps->lOpenScopes--;
    }
    ps->lOldStyleTop = -1;
    headingStop(ps, HS_BLOCK_END);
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
// Inlined, as carryOver is: a count calls them once a line, and the calls cost it more than
// what they do.
__attribute__((always_inline)) inline const char *comment(const char *p, ModernScan *ps) {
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

// The quote at q, with a token starting at pTok before it: where the scan goes on, or NULL
// when a literal runs past the line.
const char *codeQuote(const char *pTok, const char *q, ModernScan *ps) {
    const char *pAfter = nullptr;
    QuoteKind kind = quoteKind(pTok, q, &pAfter);
    return kind == QK_SEPARATOR ? pAfter : literal(q, kind == QK_RAW, ps);
}

// Code where no heading is being read: inside a function or a directive. Only comments,
// literals and braces matter; to a count (bCount) only comments and literals, which are all
// that decide a line's category.
template <bool bCount> const char *skimCode(const char *p, ModernScan *ps) {
    const char *pTok = p; // where a token starts, for the quotes
    for (;;) {
        if (!ps->bCode) {
            p = skipWhite(p);
            if (*p == '\0')
                return p;
            if (!startsComment(p))
                ps->bCode = true;
        }
        if constexpr (bCount)
            p = fnSkipToAny<'/', '"', '\''>(p);
        else
            p = fnSkipToAny<'/', '"', '\'', '{', '}'>(p);
        switch (*p) {
        case '\0':
            return p;
        case '/':
            if (!startsComment(p))
                p++;
            else if (!(p = comment(p, ps)))
                return nullptr;
            break;
        case '"':
        case '\'':
            if (!(p = codeQuote(pTok, p, ps)))
                return nullptr;
            break;
        default: // a brace
            if (ps->bDirective || ps->nSkippingBraces > 0) {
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
        pTok = p;
    }
}

// The directive whose '#' is at p, for the conditionals it opens, divides and closes.
void conditionalDirective(const char *p, ModernScan *ps) {
    p = skipWhite(p + 1);
    const char *pName = p;
    while (*p >= 'a' && *p <= 'z')
        p++;
    size_t n = (size_t)(p - pName);
    if (n >= 2 && std::memcmp(pName, "if", 2) == 0) {
        if (ps->nConditionals == MAX_CONDITIONALS) {
            ps->nDeeper++;
            return;
        }
        ps->aConditionals[ps->nConditionals++] = {ps->lDepth, ps->lOpenScopes, false};
    } else if (ps->nDeeper > 0 || ps->nConditionals == 0) {
        if (ps->nDeeper > 0 && isWord(pName, n, "endif"))
            ps->nDeeper--;
    } else if (isWord(pName, n, "endif")) {
        ps->nSkippingBraces -= ps->aConditionals[--ps->nConditionals].bSkipBraces;
    } else if (n >= 4 && (std::memcmp(pName, "elif", 4) == 0 || isWord(pName, n, "else"))) {
        Conditional &cond = ps->aConditionals[ps->nConditionals - 1];
        if (!cond.bSkipBraces &&
            (cond.lDepth != ps->lDepth || cond.lOpenScopes != ps->lOpenScopes)) {
            cond.bSkipBraces = true;
            ps->nSkippingBraces++;
        }
    }
}

// The '{' at p opens no body but a braced initializer inside the heading's parentheses
// (f(S s = S{})) or among a constructor's member initializers (A() : m{1} {}), or a requirement
// (requires requires { x; }); what stands before it on its line tells. After a ')' it is a body
// whatever the parentheses say: they may be left open by a directive's branch.
bool opensInitializer(const ModernScan *ps, const char *pLine, const char *p) {
    if (ps->lInitBraces > 0)
        return true;
    const char *pAt;
    char c = byteBefore(pLine, p, &pAt);
    bool bName = isIdentChar((unsigned char)c);
    if (bName && wordEndsAt(pLine, pAt, "requires"))
        return true;
    if (ps->bMemberInits && ps->lParens == 0)
        return bName || c == '>';
    return ps->lParens > 0 && (bName || c == '=' || c == ',' || c == '(' || c == ']');
}

// The ';', '{' or '}' at p between declarations; false when it opened a function, whose body
// is skimmed from just after it.
bool structureToken(const char *pLine, const char *p, ModernScan *ps) {
    char c = *p;
    if (ps->lInitBraces > 0 || (c == '{' && opensInitializer(ps, pLine, p))) {
        // Inside an initializer or requirement: punctuation of the heading.
        if (c != ';')
            ps->lInitBraces += c == '{' ? 1 : -1;
        headingPunctuation(ps);
    } else if (c == ';') {
        headingSemicolon(ps);
    } else if (ps->nSkippingBraces > 0) {
        headingPunctuation(ps);
    } else if (c == '{') {
        openBrace(ps);
        return ps->lDepth == 0;
    } else {
        closeBrace(ps);
    }
    return true;
}

// Code between declarations, token by token, for the heading's kind and first line; the line
// starts at pLine.
const char *readHeading(const char *pLine, const char *p, ModernScan *ps) {
    for (;;) {
        p = skipWhite(p);
        unsigned char c = (unsigned char)*p;
        if (c == '\0')
            return p;
        if (startsComment(p))
            return comment(p, ps);
        ps->bCode = true;
        bool bWord = isIdentChar(c) && !isDigit(c);
        const char *pWord = p;
        size_t n = 0;
        if (bWord) {
            while (isIdentChar((unsigned char)*p))
                p++;
            n = (size_t)(p - pWord);
        }
        bool bRaw = bWord && *p == '"' && isRawPrefix(pWord, n);
        bool bPrefixed = bRaw || (bWord && (*p == '"' || *p == '\'') && isLiteralPrefix(pWord, n));
        headingToken(ps, pWord, bPrefixed ? 0 : n);
        if (c != '{' && c != '}' && c != ';')
            headingCode(ps);
        if (bPrefixed) {
            headingString(ps);
            if (!(p = literal(p, bRaw, ps)))
                return nullptr;
        } else if (bWord) {
            headingWord(ps, pWord, n);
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
        } else if (c == ';' || c == '{' || c == '}') {
            if (!structureToken(pLine, p, ps))
                return p + 1;
            p++;
        } else {
            if (c == ':')
                colonToken(ps, pLine, p);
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
            p = skimCode<false>(p, ps);
        else
            p = readHeading(pLine, p, ps);
    }
    return p;
}

// Goes on with a comment or literal carried over from the line before (pFirst: the line's
// first byte that is not white space); returns where code starts, or NULL when the line ends
// inside it.
__attribute__((always_inline)) inline const char *carryOver(const char *szText, const char *pFirst,
                                                            ModernScan *ps) {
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

// bNextIsPiece: the next line is a wrapped piece of this one's file line. A count (bCount)
// lexes alone: no function is looked for, and no heading is read. pTextEnd, where the caller
// knows it, is the text's terminating zero.
template <bool bCount>
WORD scanLine(const char *szText, WORD wInfo, bool bNextIsPiece, ModernScan *ps,
              const char *pTextEnd = nullptr) {
    bool bPiece = isPiece(wInfo);
    bool bInheritsComment = bPiece && ps->state == LX_LINE_COMMENT;
    bool bStartsInComment = ps->state == LX_LINE_COMMENT || ps->state == LX_BLOCK_COMMENT;
    ps->bCode = false;
    ps->bLineComment = false;
    ps->pResume = szText;
    const char *pFirst = fnSkipWhite(szText);
    if (bCount && ps->state == LX_CODE && !ps->bJoined && !ps->bDirective && pFirst[0] == '/' &&
        pFirst[1] == '/') {
        // Most comment lines of a header: a // comment outside anything, which leaves the
        // scan as it was unless a backslash ends it.
        const char *pEnd = pTextEnd ? pTextEnd : pFirst + std::strlen(pFirst);
        if (pEnd[-1] != '\\')
            return (WORD)((wInfo & ~MODERN_SETS) | LI_COMMENT | LI_LINE_COMMENT);
    }
    const char *p = carryOver(szText, pFirst, ps);
    if (p == szText) { // the line starts in code
        if (*pFirst == '#' && !ps->bDirective) {
            ps->bDirective = true;
            if constexpr (!bCount)
                conditionalDirective(pFirst, ps);
        }
        p = pFirst;
    }
    const char *pEnd = nullptr;
    if constexpr (bCount)
        pEnd = p ? skimCode<true>(p, ps) : nullptr;
    else
        pEnd = p ? scanCode(szText, p, ps) : nullptr;
    if (!bCount && ps->macro != ML_NONE && ps->lDepth == 0 && !ps->bDirective)
        headingLineEnd(ps);
    // Most lines are scanned to their end; the others are measured from where the scan stopped.
    if (!pEnd)
        pEnd = pTextEnd ? pTextEnd : ps->pResume + std::strlen(ps->pResume);
    bool bBackslash = pEnd > szText && pEnd[-1] == '\\';

    // A line that a backslash joins to code (a directive's body, mostly) belongs to that code
    // line, even when it is white or holds only a comment; a comment that starts in it and runs
    // on to the next line still makes a comment line.
    bool bBlank = *pFirst == '\0';
    if (!bCount && bBlank && ps->macro == ML_LINE)
        ps->bMacroSpaced = true;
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
            if constexpr (!bCount)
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

static ModernScan freshScan(LoadedFile *pFile) {
    ModernScan scan = {};
    scan.lHeadingLine = -1;
    scan.lCutHeadingLine = -1;
    scan.lOldStyleTop = -1;
    scan.lStopLine = -1;
    scan.macro = ML_EMPTY;
    scan.pFile = pFile;
    return scan;
}

struct ModernLines {
    ModernScan scan;
};

ModernLines *fnStartModernLines(const ModernLines *pFrom) {
    return pFrom ? new (std::nothrow) ModernLines(*pFrom)
                 : new (std::nothrow) ModernLines{freshScan(nullptr)};
}

void fnEndModernLines(ModernLines *pLines) {
    delete pLines;
}

WORD fnModernLine(ModernLines *pLines, const char *szText, const char *pEnd, int *pnRest) {
    WORD w = scanLine<true>(szText, 0, false, &pLines->scan, pEnd);
    pLines->scan.lLine++;
    if (pnRest)
        *pnRest = fnModernLinesRest(pLines);
    return w;
}

int fnModernLinesRest(const ModernLines *pLines) {
    const ModernScan &scan = pLines->scan;
    if (scan.bJoined || scan.bDirective)
        return -1;
    return scan.state == LX_CODE ? 0 : scan.state == LX_BLOCK_COMMENT ? 1 : -1;
}

void fnModernLinesAt(ModernLines *pLines, int nRest) {
    pLines->scan.state = nRest == 1 ? LX_BLOCK_COMMENT : LX_CODE;
}

void fnClassifyCModern(LoadedFile *pFile) {
    WORD *pInfo = pFile->lineStore.lhpLineInfoArr;
    char **ppText = pFile->lineStore.lhpLineArray;
    LONG lCount = pFile->lineStore.lLineCount;
    ModernScan scan = freshScan(pFile);
    for (LONG i = 0; i < lCount; i++) {
        bool bNextIsPiece = i + 1 < lCount && isPiece(pInfo[i + 1]);
        scan.lLine = i;
        const char *szText = i == 0 ? fnSkipByteOrderMark(ppText[i]) : ppText[i];
        pInfo[i] = scanLine<false>(szText, pInfo[i], bNextIsPiece, &scan);
    }
}

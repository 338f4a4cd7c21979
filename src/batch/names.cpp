#include "batch/names.h"

#include <cstdio>

size_t fnUtf8Length(const unsigned char *p, size_t nLeft) {
    unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        lo = c == 0xE0 ? 0xA0 : 0x80;
        hi = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        lo = c == 0xF0 ? 0x90 : 0x80;
        hi = c == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    if (nLeft < n || p[1] < lo || p[1] > hi)
        return 0;
    for (size_t k = 2; k < n; k++)
        if (p[k] < 0x80 || p[k] > 0xBF)
            return 0;
    return n;
}

namespace {

// The code point of the valid sequence of n bytes at p.
unsigned codePoint(const unsigned char *p, size_t n) {
    if (n == 1)
        return p[0];
    unsigned u = p[0] & (0x7F >> n);
    for (size_t k = 1; k < n; k++)
        u = (u << 6) | (p[k] & 0x3F);
    return u;
}

// A code point a terminal obeys or that reorders the text around it: the C1 controls, and the
// marks, embeddings, overrides and isolates of bidirectional text.
bool isInvisibleControl(unsigned u) {
    return (u >= 0x80 && u <= 0x9F) || u == 0x061C || u == 0x200E || u == 0x200F ||
           (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

bool isControlByte(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

void appendHex(std::string *pOut, const char *szPrefix, unsigned u, int nDigits) {
    char sz[16];
    std::snprintf(sz, sizeof sz, "%s%0*X", szPrefix, nDigits, u);
    *pOut += sz;
}

// Calls fn(p, n, bSafe) for each character of szText: a valid UTF-8 sequence (n bytes), or one
// byte that starts none (bSafe false, as for a control).
template <typename Fn> void eachCharacter(const std::string &szText, Fn fn) {
    const unsigned char *p = (const unsigned char *)szText.data();
    size_t nSize = szText.size();
    for (size_t i = 0; i < nSize;) {
        size_t n = fnUtf8Length(p + i, nSize - i);
        if (n == 0) {
            fn(p + i, 1, false);
            i++;
            continue;
        }
        unsigned u = codePoint(p + i, n);
        fn(p + i, n, !(n == 1 && isControlByte(p[i])) && !isInvisibleControl(u));
        i += n;
    }
}

bool needsQuoting(const std::string &szName) {
    if (szName.empty() || szName.compare(0, 2, "$'") == 0 || szName.front() == ' ' ||
        szName.back() == ' ')
        return !szName.empty();
    bool bNeeds = false;
    eachCharacter(szName, [&](const unsigned char *, size_t, bool bSafe) { bNeeds |= !bSafe; });
    return bNeeds;
}

// The escape of one character that cannot stand as itself: \n \t \r by name, a stray byte or an
// ASCII control as \xHH, any other code point as \uHHHH.
void appendEscape(std::string *pOut, const unsigned char *p, size_t n) {
    if (n == 1 && p[0] == '\n')
        *pOut += "\\n";
    else if (n == 1 && p[0] == '\t')
        *pOut += "\\t";
    else if (n == 1 && p[0] == '\r')
        *pOut += "\\r";
    else if (n == 1)
        appendHex(pOut, "\\x", p[0], 2);
    else
        appendHex(pOut, "\\u", codePoint(p, n), 4);
}

} // namespace

std::string fnShellQuoted(const std::string &szName) {
    if (!needsQuoting(szName))
        return szName;
    std::string szOut = "$'";
    eachCharacter(szName, [&](const unsigned char *p, size_t n, bool bSafe) {
        if (!bSafe)
            appendEscape(&szOut, p, n);
        else if (p[0] == '\\' || p[0] == '\'')
            szOut += {'\\', (char)p[0]};
        else
            szOut.append((const char *)p, n);
    });
    return szOut + "'";
}

std::string fnTerminalText(const std::string &szText) {
    std::string szOut;
    eachCharacter(szText, [&](const unsigned char *p, size_t n, bool bSafe) {
        if (bSafe || (n == 1 && (p[0] == '\n' || p[0] == '\t')))
            szOut.append((const char *)p, n);
        else
            appendEscape(&szOut, p, n);
    });
    return szOut;
}

void fnTellOnConsole(const char *szCaption, const char *szText, const char *szAnswer) {
    std::string szLine = fnShellQuoted(szCaption) + ": " + fnTerminalText(szText);
    if (szAnswer)
        szLine += std::string(" [answered ") + szAnswer + "]";
    std::fprintf(stderr, "%s\n", szLine.c_str());
}

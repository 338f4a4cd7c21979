// Characters of the program's bytes: well-formed UTF-8 where there is any, Latin-1 elsewhere.
#include "platform/chars.h"
#include "platform/win.h"

#include <climits>
#include <cstring>

namespace platform {

char32_t charCode(const unsigned char *p, int nBytes) {
    if (nBytes == 1)
        return p[0];
    char32_t c = p[0] & (0x7F >> nBytes);
    for (int i = 1; i < nBytes; i++)
        c = (c << 6) | (p[i] & 0x3F);
    return c;
}

int charBytes(const unsigned char *p, const unsigned char *pEnd) {
    unsigned c = p[0];
    int nBytes;
    char32_t cMin;
    if (c >= 0xC2 && c <= 0xDF)
        nBytes = 2, cMin = 0x80;
    else if (c >= 0xE0 && c <= 0xEF)
        nBytes = 3, cMin = 0x800;
    else if (c >= 0xF0 && c <= 0xF4)
        nBytes = 4, cMin = 0x10000;
    else
        return 1;
    if (pEnd - p < nBytes)
        return 1;
    for (int i = 1; i < nBytes; i++)
        if ((p[i] & 0xC0) != 0x80)
            return 1;
    // Overlong forms and surrogates are not UTF-8: their bytes stay Latin-1 characters.
    char32_t cCode = charCode(p, nBytes);
    if (cCode < cMin || cCode > 0x10FFFF || (cCode >= 0xD800 && cCode <= 0xDFFF))
        return 1;
    return nBytes;
}

} // namespace platform

const char *AnsiNext(const char *sz) {
    if (!sz || !*sz)
        return sz;
    const unsigned char *p = (const unsigned char *)sz;
    // The zero ends the text, so no sequence can run past it: a zero is no continuation byte.
    return sz + platform::charBytes(p, p + 4);
}

// Walks at most nMaxChars characters of sz's first nBytes bytes (-1: up to the zero); returns
// the bytes walked and puts the characters in *pnChars.
static int walk(const char *sz, int nBytes, int nMaxChars, int *pnChars) {
    *pnChars = 0;
    if (!sz)
        return 0;
    if (nBytes < 0)
        nBytes = (int)std::strlen(sz);
    const unsigned char *p = (const unsigned char *)sz;
    const unsigned char *pEnd = p + nBytes;
    while (p < pEnd && *pnChars < nMaxChars) {
        p += platform::charBytes(p, pEnd);
        ++*pnChars;
    }
    return (int)(p - (const unsigned char *)sz);
}

int PlatformCharCount(const char *sz, int nBytes) {
    int nChars;
    walk(sz, nBytes, INT_MAX, &nChars);
    return nChars;
}

int PlatformCharOffset(const char *sz, int nBytes, int nChars) {
    int nWalked;
    return walk(sz, nBytes, nChars, &nWalked);
}

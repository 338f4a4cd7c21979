// Printer-line composition with fuzzed widths, prefixes, break characters and lines: the pieces
// give back the line, keep to the width and the wrap rule, and the screen builder makes the
// same pieces as the print builder.
#include "fuzz_support.h"

#include "model/linestore.h"
#include "model/options.h"
#include "print/compose.h"
#include "print/metrics.h"

#include <cstring>
#include <vector>

namespace {

// The composition every input is broken by, with the settings and the metrics it reads.
struct Composer {
    Settings settings;
    PageMetrics metrics;
    Composition comp;
};

Composer &composer() {
    static Composer *pComposer = [] {
        Composer *p = new Composer;
        p->comp.pSettings = &p->settings;
        p->comp.pMetrics = &p->metrics;
        if (!fnAllocPrintBlocks(&p->comp))
            std::abort();
        return p;
    }();
    return *pComposer;
}

std::vector<std::string> printPieces() {
    std::vector<std::string> pieces;
    while (!fnPrintQueueEmpty(&composer().comp.printLineQueue)) {
        pieces.push_back(fnPrintQueueFront(&composer().comp.printLineQueue));
        fnPrintQueuePop(&composer().comp.printLineQueue);
    }
    return pieces;
}

std::vector<std::string> screenPieces() {
    std::vector<std::string> pieces;
    while (!fnScreenListEmpty(&composer().comp.screenLineList)) {
        ScreenLineEntry entry;
        fnScreenListPopKeep(&composer().comp.screenLineList, &entry);
        pieces.push_back(entry.lpText);
        std::free(entry.lpText);
    }
    return pieces;
}

// The characters of sz as the platform reads them: a well-formed UTF-8 sequence is one, any
// other byte one of its own.
std::vector<std::string> characters(const std::string &sz) {
    std::vector<std::string> out;
    const char *p = sz.c_str();
    const char *pEnd = p + sz.size();
    while (p < pEnd) {
        const char *pNext = AnsiNext(p);
        FUZZ_CHECK(pNext > p && pNext <= pEnd, "every character moves on within the text");
        out.emplace_back(p, pNext);
        p = pNext;
    }
    return out;
}

int chars(const std::string &sz) {
    return PlatformCharCount(sz.data(), (int)sz.size());
}

// The text of the pieces from nFrom on, without their prefixes.
std::string szBackRest(const std::vector<std::string> &pieces, size_t nFrom, size_t nPrefix) {
    std::string sz;
    for (size_t i = nFrom; i < pieces.size(); i++)
        sz += pieces[i].substr(nPrefix);
    return sz;
}

// Widths count characters, and no cut falls inside one.
void checkPieces(const std::vector<std::string> &pieces, const std::string &szText,
                 const std::string &szPrefix, int nWidth) {
    size_t nPrefix = szPrefix.size();
    const std::string szBreak(1, composer().comp.cBreakChar);
    FUZZ_CHECK(!pieces.empty(), "a line makes at least one piece");
    std::string szBack;
    int nCharsBack = 0;
    for (size_t i = 0; i < pieces.size(); i++) {
        const std::string &sz = pieces[i];
        FUZZ_CHECK(sz.size() >= nPrefix, "a piece holds its prefix");
        FUZZ_CHECK(sz.compare(0, nPrefix, i == 0 ? szPrefix : std::string(nPrefix, ' ')) == 0,
                   "the first piece starts with the prefix, the others with its blanks");
        bool bLast = i + 1 == pieces.size();
        int nChars = chars(sz);
        if (nWidth > (int)nPrefix) {
            FUZZ_CHECK(nChars <= nWidth, "a piece keeps to the width");
            if (!bLast) {
                FUZZ_CHECK(sz.size() > nPrefix, "every piece but the last moves on");
                FUZZ_CHECK(nChars == nWidth || sz.back() == composer().comp.cBreakChar,
                           "a short piece ends after a break character");
                if (nChars < nWidth) {
                    // The candidate piece was this one and the rest of the line: no break
                    // character may lie after the cut up to the one right after a full piece.
                    std::vector<std::string> candidate =
                        characters(sz + szBackRest(pieces, i + 1, nPrefix));
                    for (int k = nChars; k <= nWidth && k < (int)candidate.size(); k++)
                        FUZZ_CHECK(candidate[(size_t)k] != szBreak,
                                   "the cut is after the last break character that fits");
                }
            }
        } else {
            FUZZ_CHECK(pieces.size() == 1, "without room beside the prefix the line is one piece");
        }
        szBack += sz.substr(nPrefix);
        nCharsBack += chars(sz.substr(nPrefix));
    }
    FUZZ_CHECK(szBack == szText, "the pieces give back the line");
    FUZZ_CHECK(nCharsBack == chars(szText), "no cut falls inside a character");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t nSize) {
    Composer &c = composer();
    TestReset();
    fnDefaultSettings(&c.settings);
    fuzz::Input in{pData, nSize};
    unsigned char bOptions = in.byte();
    int nWidth = (int)(in.word() % 1100);
    LONG lLine = (LONG)(in.word() * (unsigned)in.word() % 0x7FFFFFFFu);
    unsigned char cBreak = in.byte();
    c.settings.nLineNum = (bOptions & 1) ? LN_ON : LN_OFF;
    // The break character is the font's, an ASCII one (the blank in every font we meet).
    c.comp.cBreakChar = (bOptions & 2) && cBreak > ' ' && cBreak < 0x7F ? (char)cBreak : ' ';
    c.metrics.nCharsPerLine = (short)nWidth;
    std::string szText = in.rest();
    szText = szText.substr(0, std::strlen(szText.c_str()));
    if (szText.size() > MAX_LINE_CHARS)
        szText.resize(MAX_LINE_CHARS);

    char szPrefix[PREFIX_SIZE];
    fnLinePrefix(&c.comp.prefix, c.settings.nLineNum, lLine, szPrefix);
    std::string szThePrefix = szPrefix;

    FUZZ_CHECK(fnBuildPrintLines(nullptr, &c.comp, 0, szText.c_str(), lLine) == 1,
               "the print builder works");
    std::vector<std::string> printed = printPieces();
    checkPieces(printed, szText, szThePrefix, nWidth);

    int nScreen = fnComposeScreenLines(nullptr, &c.comp, szText.c_str(), lLine, OA_LEFT);
    bool bFits = szText.size() + szThePrefix.size() < 1021;
    FUZZ_CHECK(nScreen == (bFits ? 1 : 0), "the screen builder takes every line that fits");
    if (!bFits)
        return 0;
    std::vector<std::string> left = screenPieces();
    FUZZ_CHECK(left == printed, "screen and paper break a line alike");

    TestReset();
    FUZZ_CHECK(fnComposeScreenLines(nullptr, &c.comp, szText.c_str(), lLine, OA_RIGHT) == 1,
               "right-adjusted pieces are made");
    std::vector<std::string> right = screenPieces();
    FUZZ_CHECK(right.size() == left.size(), "adjusting keeps the pieces");
    for (size_t i = 0; i < right.size(); i++) {
        if (i == 0 || chars(left[i]) >= nWidth) {
            FUZZ_CHECK(right[i] == left[i], "only short continuations move");
        } else {
            FUZZ_CHECK(chars(right[i]) == nWidth &&
                           right[i].compare(right[i].size() - left[i].size(), left[i].size(),
                                            left[i]) == 0 &&
                           right[i].find_first_not_of(' ') >= right[i].size() - left[i].size(),
                       "a short continuation is pushed against the right margin");
        }
    }
    return 0;
}

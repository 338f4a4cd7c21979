// Reading printed paper back: a PDF's pages as text (poppler's pdftotext) and as pictures
// (pdftoppm), for tests that check what a print job put on paper.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace pdf {

inline std::string shellQuoted(const std::string &sz) {
    std::string out = "'";
    for (char c : sz)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline std::string run(const std::string &szCommand) {
    std::string out;
    FILE *p = popen(szCommand.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// The page count pdfinfo reports; -1 when the file is not a PDF it can read.
inline int pageCount(const std::string &szPdf) {
    std::string out = run("pdfinfo " + shellQuoted(szPdf) + " 2>/dev/null");
    size_t n = out.find("Pages:");
    return n == std::string::npos ? -1 : std::atoi(out.c_str() + n + 6);
}

// The text of each page, laid out as printed (-layout), one string per page.
inline std::vector<std::string> pageTexts(const std::string &szPdf) {
    std::string out = run("pdftotext -layout " + shellQuoted(szPdf) + " - 2>/dev/null");
    std::vector<std::string> pages;
    size_t nStart = 0;
    for (size_t n; (n = out.find('\f', nStart)) != std::string::npos; nStart = n + 1)
        pages.push_back(out.substr(nStart, n - nStart));
    return pages;
}

// The lines of a page's text without trailing blanks, blank lines left out.
inline std::vector<std::string> lines(const std::string &szPage) {
    std::vector<std::string> v;
    size_t nStart = 0;
    while (nStart <= szPage.size()) {
        size_t n = szPage.find('\n', nStart);
        if (n == std::string::npos)
            n = szPage.size();
        std::string sz = szPage.substr(nStart, n - nStart);
        while (!sz.empty() && (sz.back() == ' ' || sz.back() == '\r'))
            sz.pop_back();
        if (sz.find_first_not_of(' ') != std::string::npos)
            v.push_back(sz);
        nStart = n + 1;
    }
    return v;
}

// One page rendered in gray at nDpi: width, height and one byte a pixel (0 black, 255 white).
struct Picture {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<unsigned char> pixels;
    int at(int x, int y) const {
        if (x < 0 || y < 0 || x >= nWidth || y >= nHeight)
            return -1;
        return pixels[(size_t)y * nWidth + x];
    }
};

// Renders page nPage (1-based) of the PDF; also keeps it as szPng when one is named, for a
// person to look at.
inline Picture render(const std::string &szPdf, int nPage, int nDpi,
                      const std::string &szPng = std::string()) {
    Picture pic;
    std::string szBase = szPdf + ".page";
    std::string szPage = std::to_string(nPage);
    run("pdftoppm -gray -singlefile -r " + std::to_string(nDpi) + " -f " + szPage + " -l " +
        szPage + " " + shellQuoted(szPdf) + " " + shellQuoted(szBase) + " 2>/dev/null");
    std::ifstream in(szBase + ".pgm", std::ios::binary);
    std::string szMagic;
    int nMax = 0;
    in >> szMagic >> pic.nWidth >> pic.nHeight >> nMax;
    in.get();
    if (szMagic != "P5" || pic.nWidth <= 0 || pic.nHeight <= 0)
        return Picture{};
    pic.pixels.resize((size_t)pic.nWidth * pic.nHeight);
    in.read((char *)pic.pixels.data(), (std::streamsize)pic.pixels.size());
    in.close();
    if (!szPng.empty())
        run("pdftoppm -png -singlefile -r " + std::to_string(nDpi) + " -f " + szPage + " -l " +
            szPage + " " + shellQuoted(szPdf) + " " +
            shellQuoted(szPng.substr(0, szPng.size() - 4)) + " 2>/dev/null");
    std::remove((szBase + ".pgm").c_str());
    return pic;
}

// The share of pixels in the rectangle whose gray lies in nLow..nHigh.
inline double share(const Picture &pic, int x0, int y0, int x1, int y1, int nLow, int nHigh) {
    long nIn = 0, nAll = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            int v = pic.at(x, y);
            if (v < 0)
                continue;
            nAll++;
            nIn += v >= nLow && v <= nHigh;
        }
    return nAll ? (double)nIn / nAll : 0.0;
}

} // namespace pdf

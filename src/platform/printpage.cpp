// What the program draws on a printer DC, as the content of the document's page: a run of text
// as one string in its face's embedded font, a fill as a rectangle. The glyphs land where the
// display's drawing puts them: printable ASCII of a fixed-pitch font one cell apart, anything
// else where Qt's text layout places it, each odd character alone in its cell.
#include "platform/gdi.h"
#include "platform/pdffont.h"
#include "platform/pdfwriter.h"
#include "platform/printer.h"
#include "platform/text.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

void colourOperator(std::string &out, COLORREF cr) {
    int r = GetRValue(cr), g = GetGValue(cr), b = GetBValue(cr);
    if (r == g && g == b) {
        pdfNumbers(out, {r / 255.0});
        out += "g\n";
        return;
    }
    pdfNumbers(out, {r / 255.0, g / 255.0, b / 255.0});
    out += "rg\n";
}

void setFill(PrinterJob *pJob, std::string &out, COLORREF cr) {
    std::string sz;
    colourOperator(sz, cr);
    if (sz != pJob->page.szFill) {
        out += sz;
        pJob->page.szFill = sz;
    }
}

// A text object stays open from one string to the next, so that a page's lines go out as
// little more than their text; anything else ends it.
void endText(PrinterJob *pJob, std::string &out) {
    if (pJob->page.bInText)
        out += "ET\n";
    pJob->page.bInText = false;
}

void fill(PrinterJob *pJob, std::string &out, double x, double y, double w, double h,
          COLORREF cr) {
    endText(pJob, out);
    setFill(pJob, out, cr);
    pdfNumbers(out, {x, y, w, h});
    out += "re f\n";
}

// The text state of the page's last string: a text object changes only what differs.
void setText(PrinterJob *pJob, std::string &out, const std::string &szFont, double dSize,
             double dSpacing) {
    PrinterPage &page = pJob->page;
    if (szFont != page.szFont || dSize != page.dSize) {
        out += szFont + ' ';
        pdfNumber(out, dSize);
        out += " Tf ";
        page.szFont = szFont;
        page.dSize = dSize;
    }
    if (dSpacing != page.dSpacing) {
        pdfNumber(out, dSpacing);
        out += " Tc ";
        page.dSpacing = dSpacing;
    }
}

// The text matrix that puts a glyph upright on the page, whose y runs downwards.
void textMatrix(std::string &out, double dScaleX, double x, double y) {
    pdfNumbers(out, {dScaleX, 0, 0, -1, x, y});
    out += "Tm ";
}

PdfFace *faceOf(PrinterJob *pJob, const QRawFont &raw) {
    std::string szKey = PdfFace::keyOf(raw);
    auto it = pJob->faces.find(szKey);
    if (it != pJob->faces.end())
        return it->second;
    std::unique_ptr<PdfFace> pNew = PdfFace::make(raw, (int)pJob->faces.size());
    PdfFace *pFace = pNew ? pJob->pDoc->keepFace(std::move(pNew)) : nullptr;
    pJob->faces[szKey] = pFace;
    return pFace;
}

const PrinterFont &printerFontOf(PrinterJob *pJob, FontImpl *pFont) {
    for (const PrinterFont &f : pJob->fonts)
        if (f.pFont == pFont || f.font == pFont->font)
            return f;
    PrinterFont f;
    f.pFont = pFont;
    f.font = pFont->font;
    f.nCell = fontCellWidth(pFont);
    f.raw = QRawFont::fromFont(pFont->font, QFontDatabase::Latin);
    f.pFace = faceOf(pJob, f.raw);
    // A program that makes endless fonts keeps the last few.
    if (pJob->fonts.size() >= 16)
        pJob->fonts.erase(pJob->fonts.begin());
    pJob->fonts.push_back(f);
    return pJob->fonts.back();
}

// Moves an open text object to the start of the next string: true when that is the line below
// at the leading the page goes by, which the ' operator moves to itself; otherwise a move from
// the last string's start.
bool moveTo(PrinterJob *pJob, std::string &out, double x, double y) {
    PrinterPage &page = pJob->page;
    bool bBelow = x == page.dLineX && y > page.dLineY;
    if (bBelow && y - page.dLineY != page.dLeading) {
        page.dLeading = y - page.dLineY;
        pdfNumber(out, page.dLeading);
        out += " TL ";
    } else if (!bBelow) {
        pdfNumbers(out, {x - page.dLineX, page.dLineY - y}); // the text space's y runs upwards
        out += "Td ";
    }
    page.dLineX = x;
    page.dLineY = y;
    return bBelow;
}

// Opens the text object, or moves it, for a string from x on the baseline y; true when the
// string is to be shown on the line below at the page's leading (by ' or T*).
bool startString(PrinterJob *pJob, std::string &out, double x, double y) {
    PrinterPage &page = pJob->page;
    if (!page.bInText) {
        out += "BT ";
        textMatrix(out, 1, x, y);
        page.bInText = true;
        page.dLineX = x;
        page.dLineY = y;
        return false;
    }
    if (x == page.dLineX && y == page.dLineY)
        return false;
    return moveTo(pJob, out, x, y);
}

// Printable ASCII of a fixed-pitch face as one string: its codes are its bytes, and the
// character spacing makes each glyph's advance exactly the cell. False when the face cannot.
bool asciiString(PrinterJob *pJob, std::string &out, const PrinterFont &f, const char *sz, int n,
                 double x, double yBase) {
    PdfFace *pFace = f.pFace;
    if (!pFace || f.nCell <= 0 || pFace->asciiAdvance() < 0)
        return false;
    double dSize = f.font.pixelSize();
    bool bQuote = startString(pJob, out, x, yBase);
    setText(pJob, out, pFace->asciiFont(), dSize, f.nCell - dSize * pFace->asciiAdvance() / 1000);
    out += '(';
    for (int i = 0; i < n; i++) {
        if (sz[i] == '(' || sz[i] == ')' || sz[i] == '\\')
            out += '\\';
        out += sz[i];
    }
    out += bQuote ? ")'\n" : ") Tj\n";
    pFace->useAscii(sz, n);
    return true;
}

// A glyph the document cannot carry in a font is drawn as its outline.
void glyphOutline(std::string &out, const QRawFont &raw, quint32 nGlyph, double dScaleX, double x,
                  double y) {
    QPainterPath path = raw.pathForGlyph(nGlyph);
    if (path.elementCount() == 0)
        return;
    pdfPath(out, path, QTransform(dScaleX, 0, 0, 1, x, y));
    out += "f\n";
}

// The glyph each character has in the face by itself, before shaping.
QList<quint32> nominalGlyphs(const QRawFont &raw, const QList<uint> &chars) {
    QList<quint32> glyphs(chars.size(), 0);
    for (qsizetype i = 0; i < chars.size(); i++) {
        QString sz = QString::fromUcs4((const char32_t *)&chars[i], 1);
        quint32 aGlyph[2] = {};
        int n = 2;
        if (raw.glyphIndexesForChars(sz.constData(), (int)sz.size(), aGlyph, &n) && n == 1)
            glyphs[i] = aGlyph[0];
    }
    return glyphs;
}

// Where the characters glyph i stands for end, those before nChar taken: the next character
// when the glyph is that character's own; for a glyph shaping made (a ligature), up to the
// character whose own glyph comes next.
qsizetype charsEnd(const QList<quint32> &glyphs, const QList<quint32> &nominal, qsizetype i,
                   qsizetype nChar) {
    qsizetype nChars = nominal.size();
    if (nChar >= nChars)
        return nChars;
    if (glyphs[i] == nominal[nChar])
        return nChar + 1;
    if (i + 1 == glyphs.size())
        return nChars;
    for (qsizetype k = nChar + 1; k < nChars; k++)
        if (nominal[k] == glyphs[i + 1])
            return k;
    return nChar + 1;
}

// szText as Qt's text layout shapes and places it, its baseline at yBase from x, widened or
// narrowed by dScaleX: each glyph by its id, standing for the text it came from.
void glyphRuns(PrinterJob *pJob, std::string &out, const QFont &font, const QString &szText,
               double x, double yBase, double dScaleX) {
    endText(pJob, out);
    QTextLayout layout(szText, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    QList<uint> chars = szText.toUcs4();
    qsizetype nChar = 0; // the first character the glyphs so far do not stand for
    for (const QGlyphRun &run : layout.glyphRuns()) {
        QRawFont raw = run.rawFont();
        PdfFace *pFace = faceOf(pJob, raw);
        QList<quint32> glyphs = run.glyphIndexes();
        QList<QPointF> positions = run.positions();
        QList<quint32> nominal = nominalGlyphs(raw, chars);
        for (qsizetype i = 0; i < glyphs.size(); i++) {
            double gx = x + dScaleX * positions[i].x();
            double gy = yBase + positions[i].y() - line.ascent();
            qsizetype nEnd = charsEnd(glyphs, nominal, i, nChar);
            QString szFor = QString::fromUcs4((const char32_t *)chars.constData() + nChar,
                                              nEnd - nChar);
            nChar = nEnd;
            unsigned nGlyph = pFace && !pFace->glyphFont().empty() ? pFace->glyphOf(glyphs[i])
                                                                   : PdfFace::NO_GLYPH;
            unsigned char nCode = 0;
            if (nGlyph == PdfFace::NO_GLYPH && pFace &&
                pFace->type3Code(glyphs[i], szFor, &nCode)) {
                // A face drawn from its outlines shows the glyph by its code in that font.
                out += "BT ";
                setText(pJob, out, pFace->asciiFont(), raw.pixelSize(), 0);
                textMatrix(out, dScaleX, gx, gy);
                char sz[16];
                std::snprintf(sz, sizeof sz, "<%02X> Tj ET\n", nCode);
                out += sz;
                continue;
            }
            if (nGlyph == PdfFace::NO_GLYPH) {
                glyphOutline(out, raw, glyphs[i], dScaleX, gx, gy);
                continue;
            }
            pFace->useGlyph(nGlyph, szFor);
            out += "BT ";
            setText(pJob, out, pFace->glyphFont(), raw.pixelSize(), 0);
            textMatrix(out, dScaleX, gx, gy);
            char sz[16];
            std::snprintf(sz, sizeof sz, "<%04X> Tj ET\n", nGlyph & 0xFFFF);
            out += sz;
        }
    }
}

// Glyphs of the face's own, one cell apart, as one string of glyph ids: each advance is put
// right to the cell where the face's own differs.
void glyphString(PrinterJob *pJob, std::string &out, const PrinterFont &f,
                 const quint32 *pGlyphs, const QString &szText, double x, double yBase,
                 int nCell) {
    PdfFace *pFace = f.pFace;
    double dSize = f.font.pixelSize();
    bool bBelow = startString(pJob, out, x, yBase);
    setText(pJob, out, pFace->glyphFont(), dSize, 0);
    if (bBelow)
        out += "T* ";
    out += "[<";
    for (qsizetype i = 0; i < szText.size(); i++) {
        char sz[8];
        std::snprintf(sz, sizeof sz, "%04X", pGlyphs[i] & 0xFFFF);
        out += sz;
        pFace->useGlyph(pGlyphs[i], szText.mid(i, 1));
        double dAdjust = pFace->advance(pGlyphs[i]) - nCell * 1000.0 / dSize;
        if (std::fabs(dAdjust) >= 0.00005 && i + 1 < szText.size()) {
            out += "> ";
            pdfNumbers(out, {dAdjust});
            out += '<';
        }
    }
    out += ">] TJ\n";
}

bool isPrintableAscii(QChar c) {
    return c.unicode() >= 0x20 && c.unicode() <= 0x7E;
}

// A run of characters a cell wide, one cell apart as the display's text engine puts them:
// printable ASCII byte-coded, the face's other glyphs by id, and characters the face has not,
// which come from another, as the text layout places them.
void cellRun(PrinterJob *pJob, std::string &out, const PrinterFont &f, const QString &szRun,
             double x, double yBase, int nCell) {
    qsizetype n = szRun.size();
    QList<quint32> glyphs(n, 0);
    int nGlyphs = (int)n;
    bool bOwn = f.pFace && !f.pFace->glyphFont().empty() &&
                f.raw.glyphIndexesForChars(szRun.constData(), (int)n, glyphs.data(), &nGlyphs) &&
                nGlyphs == (int)n;
    if (!bOwn)
        glyphs.fill(0);
    // The face's glyphs as its embedded font numbers them; 0 for one it has not, which the text
    // layout then draws.
    for (quint32 &g : glyphs)
        if (bOwn && (g = f.pFace->glyphOf(g)) == PdfFace::NO_GLYPH)
            g = 0;
    auto kind = [&](qsizetype k) { return isPrintableAscii(szRun[k]) ? 0 : glyphs[k] ? 1 : 2; };
    for (qsizetype i = 0, j; i < n; i = j) {
        int nKind = kind(i);
        for (j = i + 1; j < n && kind(j) == nKind;)
            j++;
        double xPart = x + i * nCell;
        QString szPart = szRun.mid(i, j - i);
        QByteArray ascii = nKind == 0 ? szPart.toLatin1() : QByteArray();
        if (nKind == 1)
            glyphString(pJob, out, f, glyphs.constData() + i, szPart, xPart, yBase, nCell);
        else if (nKind == 2 ||
                 !asciiString(pJob, out, f, ascii.constData(), (int)ascii.size(), xPart, yBase))
            glyphRuns(pJob, out, f.font, szPart, xPart, yBase, 1);
    }
}

// The display's cells (walkCells), clipped, scaled and centred as the display draws them.
void cellText(PrinterJob *pJob, std::string &out, const PrinterFont &f, const char *sz, int n,
              double x, double yBase) {
    const QFont &font = f.font;
    QStringList cells = textCells(sz, n);
    int nCell = cellWidth(font);
    if (nCell <= 0) {
        glyphRuns(pJob, out, font, cells.join(QString()), x, yBase, 1);
        return;
    }
    QFontMetrics fm(font);
    auto run = [&](const QString &szRun, int nFirst) {
        cellRun(pJob, out, f, szRun, x + nFirst * nCell, yBase, nCell);
    };
    auto alone = [&](const QString &szCell, int i, int nAdvance) {
        double xCell = x + i * nCell;
        endText(pJob, out);
        PrinterPage saved = pJob->page;
        out += "q ";
        pdfNumbers(out, {xCell, yBase - fm.ascent(), (double)nCell, (double)fm.ascent() + fm.descent()});
        out += "re W n\n";
        if (nAdvance <= nCell)
            glyphRuns(pJob, out, font, szCell, xCell + (nCell - nAdvance) / 2, yBase, 1);
        else
            glyphRuns(pJob, out, font, szCell, xCell, yBase, (double)nCell / nAdvance);
        out += "Q\n";
        pJob->page = saved; // what the clip's state changed ends with it
    };
    walkCells(font, cells, nCell, run, alone);
}

void decorations(PrinterJob *pJob, std::string &out, const QFont &font, double x, double yBase,
                 int nWidth, COLORREF cr) {
    if (!font.underline() && !font.strikeOut())
        return;
    QFontMetricsF fm(font);
    double dLine = std::max(1.0, fm.lineWidth());
    if (font.underline())
        fill(pJob, out, x, yBase + fm.underlinePos() - dLine / 2, nWidth, dLine, cr);
    if (font.strikeOut())
        fill(pJob, out, x, yBase - fm.strikeOutPos() - dLine / 2, nWidth, dLine, cr);
}

} // namespace

void printerText(HDC hdc, FontImpl *pFont, const char *sz, int nCount, int x, int yTop,
                 int nWidth) {
    PdfDocument *pDoc = printerPage(hdc);
    if (!pDoc)
        return;
    PrinterJob *pJob = hdc->pPrinter;
    std::string &out = pDoc->content();
    const PrinterFont &f = printerFontOf(pJob, pFont);
    QFontMetrics fm(f.font);
    double yBase = yTop + fm.ascent();
    if (hdc->nBkMode == OPAQUE)
        fill(pJob, out, x, yTop, nWidth, fm.ascent() + fm.descent(), hdc->crBk);
    setFill(pJob, out, hdc->crText);
    int n = nCount < 0 ? (int)std::strlen(sz) : nCount;
    if (plainText(sz, n)) {
        if (!asciiString(pJob, out, f, sz, n, x, yBase))
            glyphRuns(pJob, out, f.font, QString::fromLatin1(sz, n), x, yBase, 1);
    } else {
        cellText(pJob, out, f, sz, n, x, yBase);
    }
    decorations(pJob, out, f.font, x, yBase, nWidth, hdc->crText);
}

void printerEndText(PrinterJob *pJob) {
    if (pJob->pDoc)
        endText(pJob, pJob->pDoc->content());
}

void printerFill(HDC hdc, const QRect &rc, COLORREF cr) {
    PdfDocument *pDoc = printerPage(hdc);
    if (!pDoc || rc.isEmpty())
        return;
    fill(hdc->pPrinter, pDoc->content(), rc.x(), rc.y(), rc.width(), rc.height(), cr);
}

} // namespace platform

// Fonts from LOGFONT descriptions, text metrics and text output.
#include "platform/gdi.h"
#include "platform/text.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QVarLengthArray>

#include <cmath>
#include <cstring>

namespace platform {

namespace {

QString latin1(const char *sz, int n) {
    if (!sz)
        return QString();
    if (n < 0)
        n = (int)std::strlen(sz);
    return QString::fromLatin1(sz, n);
}

int cellHeight(const QFont &font) {
    QFontMetrics fm(font);
    return fm.ascent() + fm.descent();
}

// The pixel size whose cell (ascent plus descent) comes closest to nCell without exceeding it.
int pixelSizeForCell(QFont font, int nCell) {
    int nSize = std::max(nCell, 1);
    for (int i = 0; i < 3; i++) {
        font.setPixelSize(nSize);
        int h = cellHeight(font);
        if (h == nCell || h <= 0)
            break;
        nSize = std::max(1, (int)std::lround((double)nSize * nCell / h));
    }
    font.setPixelSize(nSize);
    while (nSize > 1 && cellHeight(font) > nCell)
        font.setPixelSize(--nSize);
    return nSize;
}

// Whole-pixel advances without kerning, so that n characters of a fixed font take exactly n
// average widths, as the program's column arithmetic expects.
void plain(QFont &font) {
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferDefault);
    font.setHintingPreference(QFont::PreferFullHinting);
}

bool isPrintableAscii(const QString &sz) {
    for (QChar c : sz)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// The advance every printable ASCII character of the font shares when it is a whole number of
// pixels, else 0. Text of such characters is then exactly that many pixels a character, which
// a check of a few runs against the text engine confirms once.
int measureCellWidth(const QFont &font) {
    QFontMetricsF fmf(font);
    qreal rAdvance = fmf.horizontalAdvance(QLatin1Char('x'));
    if (rAdvance <= 0 || rAdvance != std::floor(rAdvance))
        return 0;
    QString szAll;
    for (char16_t c = 0x20; c <= 0x7E; c++) {
        if (fmf.horizontalAdvance(QChar(c)) != rAdvance)
            return 0;
        szAll += QChar(c);
    }
    int nCell = (int)rAdvance;
    QFontMetrics fm(font);
    const QString aszRuns[] = {szAll, szAll.repeated(11), QStringLiteral("fi ffl -> != <= === www"),
                               QStringLiteral("    /* x */"), QStringLiteral("W")};
    for (const QString &sz : aszRuns)
        if (fm.horizontalAdvance(sz) != nCell * (int)sz.size())
            return 0;
    return nCell;
}

// The glyphs of printable ASCII, so that a line of them is drawn without shaping it again.
void cacheGlyphs(FontImpl *pFont) {
    pFont->rawFont = QRawFont::fromFont(pFont->font, QFontDatabase::Latin);
    QString szAll;
    for (char16_t c = 0x20; c <= 0x7E; c++)
        szAll += QChar(c);
    int n = (int)szAll.size();
    if (!pFont->rawFont.isValid() ||
        !pFont->rawFont.glyphIndexesForChars(szAll.constData(), n, pFont->aGlyph, &n) || n != 95)
        pFont->rawFont = QRawFont();
}

// Draws a line of printable ASCII as its cached glyphs, one cell apart; false when it cannot.
bool drawGlyphCells(QPainter *p, FontImpl *pFont, const QString &szText, int x, int yBase) {
    if (pFont->nCellWidth <= 0 || !desktop().cachesTextCells() || !pFont->rawFont.isValid() ||
        !isPrintableAscii(szText))
        return false;
    qsizetype n = szText.size();
    QVarLengthArray<quint32, 256> aGlyphs(n);
    QVarLengthArray<QPointF, 256> aPos(n);
    for (qsizetype i = 0; i < n; i++) {
        aGlyphs[i] = pFont->aGlyph[szText[i].unicode() - 0x20];
        aPos[i] = QPointF(i * pFont->nCellWidth, 0);
    }
    QGlyphRun run;
    run.setRawFont(pFont->rawFont);
    run.setRawData(aGlyphs.constData(), aPos.constData(), (int)n);
    run.setUnderline(pFont->font.underline());
    run.setStrikeOut(pFont->font.strikeOut());
    p->drawGlyphRun(QPointF(x, yBase), run);
    return true;
}

// Width of szText in the font. The program's lines are printable ASCII in a fixed-pitch font;
// shaping each one only to learn it is as many cells long as it has characters cost more than
// drawing it.
// What measuring a font found, kept by the font's description: the file view makes its font
// anew for every paint, and measuring it each time cost more than a one-line scroll's drawing.
struct CellFacts {
    int nCellWidth;
    QRawFont rawFont;
    quint32 aGlyph[95];
};

QString cellFactsKey(const QFont &font) {
    return font.toString() + QLatin1Char('/') + QString::number(font.hintingPreference()) +
           QLatin1Char('/') + QString::number(font.kerning());
}

void measureFont(FontImpl *pFont) {
    static QHash<QString, CellFacts> s_facts;
    QString szKey = cellFactsKey(pFont->font);
    auto it = s_facts.constFind(szKey);
    if (it == s_facts.constEnd()) {
        pFont->nCellWidth = measureCellWidth(pFont->font);
        if (pFont->nCellWidth > 0)
            cacheGlyphs(pFont);
        // A program that makes endless sizes keeps the last few only.
        if (s_facts.size() >= 64)
            s_facts.clear();
        CellFacts facts{pFont->nCellWidth, pFont->rawFont, {}};
        std::memcpy(facts.aGlyph, pFont->aGlyph, sizeof facts.aGlyph);
        s_facts.insert(szKey, facts);
        return;
    }
    pFont->nCellWidth = it->nCellWidth;
    pFont->rawFont = it->rawFont;
    std::memcpy(pFont->aGlyph, it->aGlyph, sizeof pFont->aGlyph);
}

int textWidth(FontImpl *pFont, const QFontMetrics &fm, const QString &szText) {
    if (!desktop().cachesTextCells())
        return fm.horizontalAdvance(szText);
    if (pFont->nCellWidth < 0)
        measureFont(pFont);
    if (pFont->nCellWidth > 0 && isPrintableAscii(szText))
        return pFont->nCellWidth * (int)szText.size();
    return fm.horizontalAdvance(szText);
}

// The text's cells on its background: one call for printable ASCII, the common case, and the
// cell rules for anything else.
void drawTextCells(HDC hdc, QPainter *p, FontImpl *pFont, const QString &szText, int x, int yTop,
                   int nWidth) {
    const QFont &font = pFont->font;
    QFontMetrics fm(font);
    int nHeight = fm.ascent() + fm.descent();
    QRect rc(x, yTop, nWidth, nHeight);
    if (hdc->nBkMode == OPAQUE)
        p->fillRect(rc, toQColor(hdc->crBk));
    p->setFont(font);
    p->setPen(toQColor(hdc->crText));
    if (!drawGlyphCells(p, pFont, szText, x, yTop + fm.ascent()))
        p->drawText(QPoint(x, yTop + fm.ascent()), szText);
    markDirty(hdc, rc);
}

void drawCellText(HDC hdc, QPainter *p, const QFont &font, const QStringList &cells, int x,
                  int yTop) {
    QFontMetrics fm(font);
    QRect rc(x, yTop, cellsWidth(font, cells), fm.ascent() + fm.descent());
    if (hdc->nBkMode == OPAQUE)
        p->fillRect(rc, toQColor(hdc->crBk));
    p->setPen(toQColor(hdc->crText));
    drawCells(p, font, cells, x, yTop + fm.ascent());
    markDirty(hdc, rc);
}

} // namespace

int fontCellWidth(FontImpl *pFont) {
    if (pFont->nCellWidth < 0)
        measureFont(pFont);
    return std::max(pFont->nCellWidth, 0);
}

// Measured rather than asked: Qt calls some monospaced faces proportional.
bool isFixedPitch(const QFont &font) {
    QFontMetrics fm(font);
    int n = fm.horizontalAdvance(QLatin1Char('x'));
    return fm.horizontalAdvance(QLatin1Char('i')) == n &&
           fm.horizontalAdvance(QLatin1Char('W')) == n;
}

// Text with the mnemonic marks taken out ("&&" stays one "&").
QString withoutPrefix(const QString &sz) {
    QString out;
    for (int i = 0; i < sz.size(); i++) {
        if (sz[i] == '&' && i + 1 < sz.size())
            i++;
        else if (sz[i] == '&')
            continue;
        out += sz[i];
    }
    return out;
}

QFont systemFixedFont() {
    static QFont *pFont = nullptr;
    if (pFont)
        return *pFont;
    ensureApp();
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The face the generic name resolves to, so that its name can be stored and asked for again.
    font.setFamily(QFontInfo(font).family());
    if (font.pixelSize() <= 0)
        font.setPixelSize(std::max(1, (int)std::lround(font.pointSizeF() * displayDpi() / 72.0)));
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    plain(font);
    pFont = new QFont(font);
    return font;
}

// The faces the program names that this desktop does not have, by the kind of face they are,
// so that fontconfig picks one of that kind rather than its default.
static void substituteClassicFaces() {
    static bool bDone = false;
    if (bDone)
        return;
    bDone = true;
    static const char *const aszSans[] = {"MS Sans Serif", "Helv", "Arial", "MS Shell Dlg"};
    for (const char *szFace : aszSans)
        QFont::insertSubstitution(QString::fromLatin1(szFace), QStringLiteral("Sans Serif"));
}

QFont makeQFont(const LOGFONT &lf) {
    substituteClassicFaces();
    char szFace[LF_FACESIZE + 1] = {};
    std::memcpy(szFace, lf.lfFaceName, LF_FACESIZE);
    bool bFixed =
        (lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN;
    QFont base = bFixed ? systemFixedFont() : QApplication::font();
    QFont font(base);
    if (szFace[0])
        font.setFamily(QString::fromLatin1(szFace));
    if (bFixed) {
        font.setFixedPitch(true);
        font.setStyleHint(QFont::TypeWriter);
    }
    int nDefault = base.pixelSize() > 0 ? base.pixelSize()
                                        : (int)std::lround(base.pointSizeF() * displayDpi() / 72.0);
    if (lf.lfHeight < 0)
        font.setPixelSize(-lf.lfHeight);
    else if (lf.lfHeight > 0)
        font.setPixelSize(pixelSizeForCell(font, lf.lfHeight));
    else
        font.setPixelSize(std::max(nDefault, 1));
    font.setWeight(lf.lfWeight == 0 ? QFont::Normal
                                    : (QFont::Weight)std::clamp((int)lf.lfWeight, 1, 1000));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    plain(font);
    if (lf.lfQuality == NONANTIALIASED_QUALITY)
        font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

LOGFONT logFontOf(const QFont &font) {
    LOGFONT lf{};
    QFontMetrics fm(font);
    QFontInfo info(font);
    lf.lfHeight = (short)(fm.ascent() + fm.descent());
    lf.lfWidth = (short)fm.horizontalAdvance(QLatin1Char('x'));
    lf.lfWeight = (short)(font.weight() == QFont::Normal ? FW_NORMAL : (int)font.weight());
    lf.lfItalic = font.italic();
    lf.lfUnderline = font.underline();
    lf.lfStrikeOut = font.strikeOut();
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily =
        isFixedPitch(font) ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS);
    QByteArray face = info.family().toLatin1().left(LF_FACESIZE - 1);
    std::memcpy(lf.lfFaceName, face.constData(), (size_t)face.size());
    return lf;
}

QFont qfontOfObject(HFONT hFont) {
    if (isLiveObject(hFont) && objectKind(hFont) == GDI_FONT)
        return static_cast<FontImpl *>(hFont)->font;
    return qfontOf(nullptr);
}

} // namespace platform

using namespace platform;

HFONT CreateFontIndirect(const LOGFONT *pLogFont) {
    if (!pLogFont)
        return nullptr;
    stockInit();
    FontImpl *p = new FontImpl;
    if (!addObject(p))
        return nullptr;
    p->lf = *pLogFont;
    p->font = makeQFont(*pLogFont);
    return p;
}

int GetObject(HGDIOBJ hObject, int cbBuffer, void *pvObject) {
    if (!isLiveObject(hObject) || !pvObject || cbBuffer <= 0)
        return 0;
    switch (objectKind(hObject)) {
    case GDI_FONT: {
        int n = std::min(cbBuffer, (int)sizeof(LOGFONT));
        std::memcpy(pvObject, &static_cast<FontImpl *>(hObject)->lf, (size_t)n);
        return n;
    }
    case GDI_BITMAP: {
        BitmapImpl *p = static_cast<BitmapImpl *>(hObject);
        BITMAP bm{};
        bm.bmWidth = p->img.width();
        bm.bmHeight = p->img.height();
        bm.bmPlanes = 1;
        bm.bmBitsPixel = p->bMono ? 1 : 24;
        bm.bmWidthBytes = (bm.bmWidth * bm.bmBitsPixel + 15) / 16 * 2;
        int n = std::min(cbBuffer, (int)sizeof(BITMAP));
        std::memcpy(pvObject, &bm, (size_t)n);
        return n;
    }
    }
    return 0;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC *ptm) {
    if (!isLiveDC(hdc) || !ptm)
        return FALSE;
    FontImpl *pFont = fontOf(hdc);
    const QFont &font = pFont->font;
    QFontMetrics fm(font);
    QFontInfo info(font);
    *ptm = TEXTMETRIC{};
    ptm->tmAscent = fm.ascent();
    ptm->tmDescent = fm.descent();
    ptm->tmHeight = fm.ascent() + fm.descent();
    ptm->tmInternalLeading = std::max(0, ptm->tmHeight - info.pixelSize());
    ptm->tmExternalLeading = std::max(0, fm.leading());
    ptm->tmAveCharWidth = fm.horizontalAdvance(QLatin1Char('x'));
    ptm->tmMaxCharWidth = fm.maxWidth();
    ptm->tmWeight = pFont->lf.lfWeight ? pFont->lf.lfWeight : FW_NORMAL;
    ptm->tmDigitizedAspectX = ptm->tmDigitizedAspectY = displayDpi();
    ptm->tmFirstChar = 0x20;
    ptm->tmLastChar = 0xFF;
    ptm->tmDefaultChar = '?';
    ptm->tmBreakChar = ' ';
    ptm->tmItalic = font.italic();
    ptm->tmUnderlined = font.underline();
    ptm->tmStruckOut = font.strikeOut();
    // The system's odd convention: the bit is set for a proportional font.
    ptm->tmPitchAndFamily = isFixedPitch(font) ? FF_MODERN : (TMPF_FIXED_PITCH | FF_SWISS);
    ptm->tmCharSet = ANSI_CHARSET;
    return TRUE;
}

BOOL GetTextExtentPoint(HDC hdc, const char *szString, int nCount, SIZE *pSize) {
    if (!isLiveDC(hdc) || !pSize)
        return FALSE;
    FontImpl *pFont = fontOf(hdc);
    const QFont &font = pFont->font;
    QFontMetrics fm(font);
    pSize->cx = plainText(szString, nCount) ? textWidth(pFont, fm, latin1(szString, nCount))
                                            : cellsWidth(font, textCells(szString, nCount));
    pSize->cy = fm.ascent() + fm.descent();
    return TRUE;
}

DWORD GetTextExtent(HDC hdc, const char *szString, int nCount) {
    SIZE size{0, 0};
    GetTextExtentPoint(hdc, szString, nCount, &size);
    return (DWORD)MAKELONG(size.cx, size.cy);
}

BOOL TextOut(HDC hdc, int x, int y, const char *szString, int nCount) {
    if (!isLiveDC(hdc))
        return FALSE;
    bool bPlain = plainText(szString, nCount);
    QString szText = bPlain ? latin1(szString, nCount) : decodeText(szString, nCount);
    drawn("TextOut", hdc, x, y, 0, 0, &szText);
    FontImpl *pFont = fontOf(hdc);
    const QFont &font = pFont->font;
    QFontMetrics fm(font);
    QStringList cells = bPlain ? QStringList() : textCells(szString, nCount);
    int nWidth = bPlain ? textWidth(pFont, fm, szText) : cellsWidth(font, cells);
    UINT uH = hdc->uAlign & TA_CENTER;
    UINT uV = hdc->uAlign & TA_BASELINE;
    int xLeft = uH == TA_CENTER ? x - nWidth / 2 : uH == TA_RIGHT ? x - nWidth : x;
    int yTop = uV == TA_BASELINE ? y - fm.ascent()
               : uV == TA_BOTTOM ? y - (fm.ascent() + fm.descent())
                                 : y;
    if (hdc->kind == DC::PRINTER) {
        printerText(hdc, pFont, szString, nCount, xLeft, yTop, nWidth);
        return TRUE;
    }
    QPainter *p = painterOf(hdc);
    if (p && bPlain)
        drawTextCells(hdc, p, pFont, szText, xLeft, yTop, nWidth);
    else if (p)
        drawCellText(hdc, p, font, cells, xLeft, yTop);
    return TRUE;
}

int DrawText(HDC hdc, const char *szString, int nCount, RECT *prc, UINT uFormat) {
    if (!isLiveDC(hdc) || !prc)
        return 0;
    QString szText = decodeText(szString, nCount);
    if (!(uFormat & DT_NOPREFIX))
        szText = withoutPrefix(szText);
    FontImpl *pFont = fontOf(hdc);
    const QFont &font = pFont->font;
    QFontMetrics fm(font);
    int nWidth = textWidth(pFont, fm, szText);
    int nHeight = fm.ascent() + fm.descent();
    if (uFormat & DT_CALCRECT) {
        prc->right = prc->left + nWidth;
        prc->bottom = prc->top + nHeight;
        return nHeight;
    }
    drawn("DrawText", hdc, prc->left, prc->top, prc->right, prc->bottom, &szText);
    int x = prc->left;
    if (uFormat & DT_CENTER)
        x = (prc->left + prc->right - nWidth) / 2;
    else if (uFormat & DT_RIGHT)
        x = prc->right - nWidth;
    int y = prc->top;
    if ((uFormat & DT_SINGLELINE) && (uFormat & DT_VCENTER))
        y = (prc->top + prc->bottom - nHeight) / 2;
    else if ((uFormat & DT_SINGLELINE) && (uFormat & DT_BOTTOM))
        y = prc->bottom - nHeight;
    QPainter *p = painterOf(hdc);
    if (!p)
        return nHeight;
    p->save();
    if (!(uFormat & DT_NOCLIP))
        p->setClipRect(toQRect(*prc), Qt::IntersectClip);
    drawTextCells(hdc, p, pFont, szText, x, y, nWidth);
    p->restore();
    return nHeight;
}

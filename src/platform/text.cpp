// The characters of the program's bytes and the cells they take when drawn.
#include "platform/text.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>

#include <cstring>

namespace platform {

namespace {

QString shownInCell(char32_t c) {
    if (c == 0xAD)
        return QStringLiteral("-");
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return QStringLiteral(" ");
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return QChar(0xA0) + QString::fromUcs4(&c, 1);
    default:
        return QString::fromUcs4(&c, 1);
    }
}

int byteCount(const char *sz, int nCount) {
    if (!sz)
        return 0;
    return nCount < 0 ? (int)std::strlen(sz) : nCount;
}

} // namespace

bool plainText(const char *sz, int nCount) {
    int n = byteCount(sz, nCount);
    for (int i = 0; i < n; i++)
        if ((unsigned char)sz[i] < 0x20 || (unsigned char)sz[i] > 0x7E)
            return false;
    return true;
}

QString decodeText(const char *sz, int nCount) {
    int n = byteCount(sz, nCount);
    QString szText;
    szText.reserve(n);
    const unsigned char *p = (const unsigned char *)sz;
    const unsigned char *pEnd = p + n;
    while (p < pEnd) {
        int nBytes = charBytes(p, pEnd);
        char32_t c = charCode(p, nBytes);
        szText += QString::fromUcs4(&c, 1);
        p += nBytes;
    }
    return szText;
}

QStringList textCells(const char *sz, int nCount) {
    int n = byteCount(sz, nCount);
    QStringList cells;
    const unsigned char *p = (const unsigned char *)sz;
    const unsigned char *pEnd = p + n;
    while (p < pEnd) {
        int nBytes = charBytes(p, pEnd);
        cells << shownInCell(charCode(p, nBytes));
        p += nBytes;
    }
    return cells;
}

// Measured rather than asked: Qt calls some monospaced faces proportional.
int cellWidth(const QFont &font) {
    QFontMetrics fm(font);
    int n = fm.horizontalAdvance(QLatin1Char('x'));
    bool bFixed =
        fm.horizontalAdvance(QLatin1Char('i')) == n && fm.horizontalAdvance(QLatin1Char('W')) == n;
    return bFixed ? n : 0;
}

int cellsWidth(const QFont &font, const QStringList &cells) {
    int nCell = cellWidth(font);
    if (nCell > 0)
        return nCell * (int)cells.size();
    return QFontMetrics(font).horizontalAdvance(cells.join(QString()));
}

// Measuring a cell shapes it, and a file whose lines hold an accent here and there measured the
// same few characters millions of times: the last font's advances are kept.
int cellAdvance(const QFont &font, const QFontMetrics &fm, const QString &szCell) {
    static QFont *s_pFont = new QFont;
    static QHash<QString, int> *s_pAdvances = new QHash<QString, int>;
    if (!(*s_pFont == font)) {
        *s_pFont = font;
        s_pAdvances->clear();
    }
    auto it = s_pAdvances->constFind(szCell);
    if (it != s_pAdvances->constEnd())
        return *it;
    int nAdvance = fm.horizontalAdvance(szCell);
    if (s_pAdvances->size() < 4096)
        s_pAdvances->insert(szCell, nAdvance);
    return nAdvance;
}

void walkCells(const QFont &font, const QStringList &cells, int nCell,
               const std::function<void(const QString &szRun, int nFirstCell)> &fnRun,
               const std::function<void(const QString &szCell, int nCell, int nAdvance)> &fnAlone) {
    QFontMetrics fm(font);
    QString szRun;
    int nRunStart = 0;
    auto flush = [&](int nNext) {
        if (!szRun.isEmpty())
            fnRun(szRun, nRunStart);
        szRun.clear();
        nRunStart = nNext;
    };
    for (int i = 0; i < (int)cells.size(); i++) {
        const QString &szCell = cells[i];
        int nAdvance = cellAdvance(font, fm, szCell);
        if (nAdvance == nCell && szCell.size() == 1) {
            szRun += szCell;
            continue;
        }
        flush(i + 1);
        fnAlone(szCell, i, nAdvance);
    }
    flush((int)cells.size());
}

// Runs of characters as wide as a cell go out in one call; any other character is drawn alone,
// in the middle of its cell, squeezed into it when it is wider (a wide glyph, or one from a
// fallback font), so that the characters after it stay in their columns.
void drawCells(QPainter *p, const QFont &font, const QStringList &cells, int x, int yBaseline) {
    p->setFont(font);
    int nCell = cellWidth(font);
    if (nCell <= 0) {
        p->drawText(QPoint(x, yBaseline), cells.join(QString()));
        return;
    }
    QFontMetrics fm(font);
    auto run = [&](const QString &szRun, int nFirst) {
        p->drawText(QPoint(x + nFirst * nCell, yBaseline), szRun);
    };
    auto alone = [&](const QString &szCell, int i, int nAdvance) {
        int xCell = x + i * nCell;
        // Alone in its cell, and kept inside it: a mark on a blank may reach over its edge.
        p->save();
        p->setClipRect(QRect(xCell, yBaseline - fm.ascent(), nCell, fm.ascent() + fm.descent()),
                       Qt::IntersectClip);
        if (nAdvance <= nCell) {
            p->drawText(QPoint(xCell + (nCell - nAdvance) / 2, yBaseline), szCell);
        } else {
            p->translate(xCell, yBaseline);
            p->scale((double)nCell / nAdvance, 1.0);
            p->drawText(QPoint(0, 0), szCell);
        }
        p->restore();
    };
    walkCells(font, cells, nCell, run, alone);
}

} // namespace platform

// Bitmaps, monochrome and colour, and the block transfers between DCs with raster operations.
#include "platform/gdi.h"
#include "platform/resources.h"

namespace platform {

namespace {

// NULL when the seam refuses the bitmap's entry.
BitmapImpl *newBitmap(int nWidth, int nHeight, bool bMono) {
    BitmapImpl *p = new BitmapImpl;
    if (!addObject(p))
        return nullptr;
    // Sizes below 1 are raised to 1, since a QImage with no width or height is null. Monochrome
    // bitmaps are held in 32-bit pixels too; only bMono tells them apart.
    p->img = QImage(std::max(nWidth, 1), std::max(nHeight, 1), QImage::Format_RGB32);
    p->img.fill(bMono ? Qt::black : Qt::white);
    p->bMono = bMono;
    return p;
}

// A DC that isn't a memory DC, or has no bitmap selected, counts as colour.
bool isMono(HDC hdc) {
    return hdc->kind == DC::MEMORY && hdc->pBitmap && hdc->pBitmap->bMono;
}

bool onlyBlackAndWhite(const QImage &img) {
    for (int y = 0; y < img.height(); y++)
        for (int x = 0; x < img.width(); x++) {
            // RGB32 pixels read back with an opaque alpha byte, so it is masked off before
            // comparing.
            QRgb c = img.pixel(x, y) & 0x00FFFFFF;
            if (c != 0 && c != 0x00FFFFFF)
                return false;
        }
    return true;
}

// The source pixels as the destination takes them: a monochrome source in the destination's
// text and background colours, a colour source made monochrome by its background colour.
QImage sourcePixels(HDC hdcSrc, const QRect &rcSrc, HDC hdcDest) {
    QImage *pSrc = deviceOf(hdcSrc);
    // The copy is detached from the source, so a blit within one bitmap reads pixels the drawing
    // has not yet touched.
    QImage part = pSrc->copy(rcSrc).convertToFormat(QImage::Format_RGB32);
    bool bSrcMono = isMono(hdcSrc), bDestMono = isMono(hdcDest);
    if (bSrcMono == bDestMono)
        return part;
    QRgb rgbText = toQColor(hdcDest->crText).rgb(), rgbBk = toQColor(hdcDest->crBk).rgb();
    QRgb rgbSrcBk = toQColor(hdcSrc->crBk).rgb() & 0x00FFFFFF;
    for (int y = 0; y < part.height(); y++) {
        QRgb *pLine = reinterpret_cast<QRgb *>(part.scanLine(y));
        for (int x = 0; x < part.width(); x++) {
            QRgb c = pLine[x] & 0x00FFFFFF;
            // With red text on a yellow background, black source pixels turn red and all others
            // yellow. The other way, a source background of 0xC0C0C0 turns grey pixels white and
            // all others black, which makes a mask.
            if (bSrcMono)
                pLine[x] = c == 0 ? rgbText : rgbBk;
            else
                pLine[x] = c == rgbSrcBk ? 0xFFFFFFFF : 0xFF000000;
        }
    }
    return part;
}

// False means the operation isn't one of these source operations; *pMode is then left unset.
bool compositionFor(DWORD dwRop, QPainter::CompositionMode *pMode) {
    switch (dwRop) {
    case SRCCOPY:
        *pMode = QPainter::CompositionMode_Source;
        return true;
    case SRCPAINT:
        *pMode = QPainter::RasterOp_SourceOrDestination;
        return true;
    case SRCAND:
        *pMode = QPainter::RasterOp_SourceAndDestination;
        return true;
    case SRCINVERT:
        *pMode = QPainter::RasterOp_SourceXorDestination;
        return true;
    case SRCERASE:
        *pMode = QPainter::RasterOp_SourceAndNotDestination;
        return true;
    case NOTSRCCOPY:
        *pMode = QPainter::RasterOp_NotSource;
        return true;
    }
    return false;
}

BOOL blit(HDC hdcDest, const QRect &rcDest, HDC hdcSrc, const QRect &rcSrc, DWORD dwRop,
          bool bStretch) {
    if (!isLiveDC(hdcDest))
        return FALSE;
    QPainter::CompositionMode mode;
    // This precedes the source check because operations such as BLACKNESS need no source, so
    // hdcSrc may be null for them.
    if (!compositionFor(dwRop, &mode))
        return PatBlt(hdcDest, rcDest.x(), rcDest.y(), rcDest.width(), rcDest.height(), dwRop);
    if (!isLiveDC(hdcSrc) || !deviceOf(hdcSrc))
        return FALSE;
    // QRect's right() is the last column inside, so 1 is added for an exclusive edge: x 10 and
    // width 5 give 14, passed as 15.
    drawn(bStretch ? "StretchBlt" : "BitBlt", hdcDest, rcDest.x(), rcDest.y(), rcDest.right() + 1,
          rcDest.bottom() + 1);
    QImage part = sourcePixels(hdcSrc, rcSrc, hdcDest);
    QPainter *p = painterOf(hdcDest);
    if (!p)
        return TRUE;
    p->save();
    p->setCompositionMode(mode);
    // drawImage scales the part to rcDest when their sizes differ; bStretch only chooses the name
    // given to drawn.
    p->drawImage(rcDest, part);
    p->restore();
    markDirty(hdcDest, rcDest);
    return TRUE;
}

} // namespace

} // namespace platform

using namespace platform;

HBITMAP CreateCompatibleBitmap(HDC hdc, int nWidth, int nHeight) {
    if (!isLiveDC(hdc) || nWidth <= 0 || nHeight <= 0)
        return nullptr;
    return newBitmap(nWidth, nHeight, isMono(hdc));
}

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitsPerPixel,
                     const void *pvBits) {
    stockInit();
    if (nWidth <= 0 || nHeight <= 0)
        return nullptr;
    // Any other depth gives a white colour bitmap, and pvBits is ignored.
    bool bMono = nPlanes * nBitsPerPixel == 1;
    BitmapImpl *p = newBitmap(nWidth, nHeight, bMono);
    if (!p || !bMono || !pvBits)
        return p;
    const BYTE *pBits = static_cast<const BYTE *>(pvBits);
    // Rows are padded to 16-bit words: 16 pixels take 2 bytes, 17 take 4.
    int nRowBytes = (nWidth + 15) / 16 * 2;
    for (int y = 0; y < nHeight; y++)
        for (int x = 0; x < nWidth; x++) {
            // The leftmost pixel is the highest bit: x = 10 tests 0x20 in the row's second byte. A
            // set bit is white.
            bool bWhite = pBits[y * nRowBytes + x / 8] & (0x80 >> (x % 8));
            p->img.setPixel(x, y, bWhite ? 0xFFFFFFFF : 0xFF000000);
        }
    return p;
}

HBITMAP LoadBitmap(HINSTANCE, const char *szBitmapName) {
    const IMAGERES *pRes = findBitmapResource(szBitmapName);
    if (!pRes)
        return nullptr;
    ensureApp();
    QImage img(pRes->pXpm);
    if (img.isNull())
        return nullptr;
    BitmapImpl *p = newBitmap(img.width(), img.height(), false);
    if (!p)
        return nullptr;
    QPainter painter(&p->img); // transparent pixels of the picture come out white
    painter.drawImage(0, 0, img);
    painter.end();
    // A purely black and white picture becomes monochrome, so blits to a colour DC give it that
    // DC's text and background colours; one grey pixel keeps it colour.
    p->bMono = onlyBlackAndWhite(p->img);
    return p;
}

BOOL BitBlt(HDC hdcDest, int x, int y, int nWidth, int nHeight, HDC hdcSrc, int xSrc, int ySrc,
            DWORD dwRop) {
    return blit(hdcDest, QRect(x, y, nWidth, nHeight), hdcSrc, QRect(xSrc, ySrc, nWidth, nHeight),
                dwRop, false);
}

BOOL StretchBlt(HDC hdcDest, int x, int y, int nWidth, int nHeight, HDC hdcSrc, int xSrc, int ySrc,
                int nWidthSrc, int nHeightSrc, DWORD dwRop) {
    return blit(hdcDest, QRect(x, y, nWidth, nHeight), hdcSrc,
                QRect(xSrc, ySrc, nWidthSrc, nHeightSrc), dwRop, true);
}

BOOL PatBlt(HDC hdc, int x, int y, int nWidth, int nHeight, DWORD dwRop) {
    if (!isLiveDC(hdc))
        return FALSE;
    QRect rc(x, y, nWidth, nHeight);
    QPainter *p = painterOf(hdc);
    // An empty rectangle, including one of negative width or height, succeeds without painting.
    if (!p || rc.isEmpty())
        return TRUE;
    QColor c;
    bool bBrush = brushColor(hdc->hBrush, &c);
    p->save();
    switch (dwRop) {
    case BLACKNESS:
        p->fillRect(rc, Qt::black);
        break;
    case WHITENESS:
        p->fillRect(rc, Qt::white);
        break;
    case DSTINVERT:
        // This mode ignores the source colour; the white fill only marks which pixels to invert.
        p->setCompositionMode(QPainter::RasterOp_NotDestination);
        p->fillRect(rc, Qt::white);
        break;
    case PATINVERT:
        if (bBrush) {
            // Repeating the fill with the same brush restores the pixels: 0xFF0000 over white
            // gives 0x00FFFF, then white again.
            p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p->fillRect(rc, c);
        }
        break;
    // Codes that neither this switch nor compositionFor lists also end here as a plain brush fill.
    default:
        if (bBrush)
            p->fillRect(rc, c);
        break;
    }
    // The composition mode set above must not carry over into later drawing with this painter.
    p->restore();
    markDirty(hdc, rc);
    return TRUE;
}

// Device contexts and GDI objects behind their handles. Private to src/platform.
#pragma once

#include "platform/wnd.h"

#include <QPainter>
#include <QRawFont>

namespace platform {

enum { GDI_PEN, GDI_BRUSH, GDI_FONT, GDI_BITMAP };

struct PenImpl : PENOBJ {
    int nStyle = PS_SOLID;
    int nWidth = 1;
    COLORREF cr = 0;
    bool bStock = false;
};

struct BrushImpl : BRUSHOBJ {
    COLORREF cr = 0;
    bool bNull = false;
    int nSysColor = -1; // a system colour brush follows the colour
    bool bStock = false;
};

struct FontImpl : FONTOBJ {
    LOGFONT lf{};
    QFont font;
    bool bStock = false;
    int nCellWidth = -1;  // the one advance of every printable ASCII character in whole pixels;
                          // 0 when they differ, -1 until textWidth first measures the font
    QRawFont rawFont;     // with a cell width: the face the text engine would draw with
    quint32 aGlyph[95]{}; // with a cell width: the glyph of each printable ASCII character
};

struct BitmapImpl : BITMAPOBJ {
    QImage img;
    bool bMono = false;
    bool bStock = false;
};

struct PrinterJob; // printer.cpp
class PdfDocument; // pdfwriter.h

} // namespace platform

struct DC {
    // A released DC's address is never a DC's again (handles.cpp).
    static void *operator new(size_t nBytes);
    static void operator delete(void *p, size_t nBytes);

    enum Kind { WINDOW, PAINT, INFO, MEMORY, PRINTER };
    Kind kind = INFO;
    HWND hwnd = nullptr;                     // WINDOW and PAINT
    platform::BitmapImpl *pBitmap = nullptr; // MEMORY: the bitmap selected
    bool bClip = false;
    QRegion rgnClip; // device coordinates
    HFONT hFont = nullptr;
    HPEN hPen = nullptr;
    HBRUSH hBrush = nullptr;
    COLORREF crText = RGB(0, 0, 0);
    COLORREF crBk = RGB(255, 255, 255);
    int nBkMode = OPAQUE;
    UINT uAlign = TA_LEFT | TA_TOP;
    POINT ptCur{0, 0};
    int nMapMode = MM_TEXT;
    QPainter *pPainter = nullptr; // open while this DC holds its device
    QRect rcDirty;                // drawn on since the screen was last told
    // PRINTER: the printer and its document.
    platform::PrinterJob *pPrinter = nullptr;
};

namespace platform {

bool isLiveDC(HDC hdc);
HDC makeWindowDC(HWND hwnd, bool bPaint, const QRegion &rgnClip);
void freeDC(HDC hdc);
// The image a DC draws on; NULL for an information context.
QImage *deviceOf(HDC hdc);
// A painter on the DC's device with the DC's clip, or NULL when it draws nowhere.
QPainter *painterOf(HDC hdc);
void markDirty(HDC hdc, const QRect &rc);
FontImpl *fontOf(HDC hdc);
QFont qfontOf(HDC hdc);
// The font of a font handle (the system font for anything else).
QFont qfontOfObject(HFONT hFont);
PenImpl *penOf(HDC hdc);
bool isLiveObject(HGDIOBJ h);
int objectKind(HGDIOBJ h);
QFont makeQFont(const LOGFONT &lf);
LOGFONT logFontOf(const QFont &font);
// Measured rather than asked: whether i, x and W advance alike.
bool isFixedPitch(const QFont &font);
// The one advance of the font's printable ASCII in whole pixels, measured once; 0 when they differ.
int fontCellWidth(FontImpl *pFont);
void stockInit();
// The DCs that exist, and the objects the program made (every one but the stock ones): what
// the reset frees.
std::vector<HDC> liveDCs();
std::vector<HGDIOBJ> madeObjects();
BitmapImpl *defaultBitmap();
// Enters an object the program made in the table of live ones; when the seam refuses the entry
// the object is deleted and the call that made it fails.
bool addObject(HGDIOBJ h);
// A new DC of the kind, holding the stock objects a DC starts with.
HDC makeDC(DC::Kind kind);

// ---- Printer DCs (printer.cpp) ----

// A DC on the printer "driver" names, or NULL for a driver that is not a printer's.
HDC createPrinterDC(const char *szDriver, const char *szDevice, const char *szOutput,
                    const DEVMODE *pdm);
// The document, its current page begun; NULL outside a document or once it failed.
PdfDocument *printerPage(HDC hdc);
// Text of nCount bytes in the font, its cell box's top left corner at x, yTop, nWidth wide, on
// the DC's background when it is opaque (printpage.cpp).
void printerText(HDC hdc, FontImpl *pFont, const char *sz, int nCount, int x, int yTop,
                 int nWidth);
void printerFill(HDC hdc, const QRect &rc, COLORREF cr);
// Ends the page's open text object, before its state is saved or restored or the page ends.
void printerEndText(PrinterJob *pJob);
int printerDeviceCaps(HDC hdc, int nIndex);
// The font a printer DC draws with when pSelected is selected into it: the printer's own font
// for a stock font (or none), the face's default size at the printer's resolution for a font
// asked for without a height, else pSelected itself.
FontImpl *printerFont(HDC hdc, FontImpl *pSelected);
// Drops an open document and releases the printer.
void freePrinter(HDC hdc);
// Forgets what the printers keep for the task (modes, the print-to-file name, the last error).
void resetPrinting();

} // namespace platform

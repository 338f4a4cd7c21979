// Device contexts, GDI objects and their selection, colours, device capabilities.
#include "platform/gdi.h"
#include "platform/handles.h"
#include "platform/seam.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include <cmath>
#include <cstring>
#include <map>
#include <strings.h>
#include <unordered_set>

namespace platform {

namespace {

// Keeps the device contexts and drawing objects behind the drawing calls, with one Gdi instance as
// the shared state. Handles are plain pointers, so public calls look them up in the sets here
// before reading through them. Drawing goes from a DC to its image with deviceOf and on to a
// painter with painterOf, which opens it lazily and notes it in owners so that an image has one
// painter at a time. Window drawing collects a dirty rectangle that reaches the screen when freeDC
// closes the DC. stockInit must run before the stock array is read.
struct Gdi {
    std::unordered_set<HDC> dcs;
    // The stock objects, the system colour brushes and the default bitmap: made once, as they
    // are first asked for, and never refused.
    std::unordered_set<HGDIOBJ> stockObjects;
    HandleTable<HGDIOBJ> made;      // the objects the program made and has not deleted
    std::map<QImage *, HDC> owners; // the DC whose painter is open on an image
    HGDIOBJ stock[17] = {};
    BitmapImpl *pDefaultBitmap = nullptr; // what a new memory DC holds
    BrushImpl *sysBrushes[COLOR_COUNT] = {};
    bool abSysSet[COLOR_COUNT] = {};
    COLORREF acrSys[COLOR_COUNT] = {};
};

// Allocated on first use and never freed, so the tables outlive static destructors at exit.
Gdi &g() {
    static Gdi *p = new Gdi;
    return *p;
}

// Enters the object in the array for lookup by index and in the set that isLiveObject consults. It
// stays out of made, so resetGdi does not delete it.
template <class T> T *stockObject(int nIndex, T *p) {
    p->bStock = true;
    g().stock[nIndex] = p;
    g().stockObjects.insert(p);
    return p;
}

// The brush is not registered yet: until stockObject, addObject or GetSysColorBrush records it,
// isLiveObject does not know it.
BrushImpl *solidBrush(COLORREF cr) {
    BrushImpl *p = new BrushImpl;
    p->cr = cr;
    return p;
}

PenImpl *pen(int nStyle, COLORREF cr) {
    PenImpl *p = new PenImpl;
    p->nStyle = nStyle;
    p->cr = cr;
    return p;
}

FontImpl *stockFont(const QFont &font) {
    FontImpl *p = new FontImpl;
    p->font = font;
    p->lf = logFontOf(font);
    return p;
}

// Scans the live DCs, since objects keep no count of their selections. DeleteObject relies on it
// to avoid leaving a DC with a dangling pointer.
bool selectedAnywhere(HGDIOBJ h) {
    for (HDC hdc : g().dcs)
        if (hdc->hFont == h || hdc->hPen == h || hdc->hBrush == h || hdc->pBitmap == h)
            return true;
    return false;
}

// stockInit has to come first, because the default font, pen and brush are read from the stock
// array. No bitmap is set here; CreateCompatibleDC adds one for memory DCs.
HDC newDC(DC::Kind kind) {
    ensureApp();
    stockInit();
    HDC hdc = new DC;
    hdc->kind = kind;
    hdc->hFont = (HFONT)g().stock[SYSTEM_FONT];
    hdc->hPen = (HPEN)g().stock[BLACK_PEN];
    hdc->hBrush = (HBRUSH)g().stock[WHITE_BRUSH];
    g().dcs.insert(hdc);
    return hdc;
}

// The 20 colours a palette display always has, and the 16 of a VGA display.
const COLORREF s_acrStatic[20] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192),
    RGB(192, 220, 192), RGB(166, 202, 240), RGB(255, 251, 240), RGB(160, 160, 164),
    RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};
// Positions in s_acrStatic, leaving out 8 to 11, the four colours that only the 20-colour set has.
const int s_anVga[16] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19};

// Squared distance, enough for comparing. The largest value is 3 * 255 * 255 = 195075.
long distance(COLORREF a, COLORREF b) {
    long dr = (long)GetRValue(a) - GetRValue(b);
    long dg = (long)GetGValue(a) - GetGValue(b);
    long db = (long)GetBValue(a) - GetBValue(b);
    return dr * dr + dg * dg + db * db;
}

// A null pnIndexes means the first nCount entries of the table itself. The comparison is strict,
// so a tie keeps the earlier entry: RGB(64, 0, 0) is 4096 from both black and RGB(128, 0, 0), and
// black wins.
COLORREF nearestOf(COLORREF cr, const int *pnIndexes, int nCount) {
    COLORREF crBest = s_acrStatic[pnIndexes ? pnIndexes[0] : 0];
    for (int i = 0; i < nCount; i++) {
        COLORREF c = s_acrStatic[pnIndexes ? pnIndexes[i] : i];
        if (distance(cr, c) < distance(cr, crBest))
            crBest = c;
    }
    return crBest;
}

// The palette is read on each call, so a changed application palette shows without any refresh
// here.
COLORREF paletteColor(int nIndex) {
    ensureApp();
    QPalette pal = QApplication::palette();
    switch (nIndex) {
    case COLOR_BACKGROUND:
    case COLOR_APPWORKSPACE:
        return fromQColor(pal.color(QPalette::Mid));
    case COLOR_ACTIVECAPTION:
    case COLOR_HIGHLIGHT:
        return fromQColor(pal.color(QPalette::Highlight));
    case COLOR_INACTIVECAPTION:
        return fromQColor(pal.color(QPalette::Midlight));
    case COLOR_WINDOW:
        return fromQColor(pal.color(QPalette::Base));
    case COLOR_WINDOWFRAME:
    case COLOR_MENUTEXT:
    case COLOR_INACTIVECAPTIONTEXT:
        return fromQColor(pal.color(QPalette::WindowText));
    case COLOR_WINDOWTEXT:
        return fromQColor(pal.color(QPalette::Text));
    case COLOR_CAPTIONTEXT:
    case COLOR_HIGHLIGHTTEXT:
        return fromQColor(pal.color(QPalette::HighlightedText));
    case COLOR_BTNFACE:
        return fromQColor(pal.color(QPalette::Button));
    case COLOR_BTNSHADOW:
        return fromQColor(pal.color(QPalette::Dark));
    case COLOR_GRAYTEXT:
        return fromQColor(pal.color(QPalette::Disabled, QPalette::Text));
    case COLOR_BTNTEXT:
        return fromQColor(pal.color(QPalette::ButtonText));
    case COLOR_BTNHIGHLIGHT:
        return fromQColor(pal.color(QPalette::Light));
    }
    // The scroll bar, the menu and the borders share the window colour, as the system's
    // classic scheme has them share one gray.
    return fromQColor(pal.color(QPalette::Window));
}

} // namespace

// The WHITE_BRUSH slot doubles as the "done" mark and is filled first. Code reached from the rest
// of this function that calls stockInit again returns at once and may still find later slots null.
void stockInit() {
    Gdi &gdi = g();
    if (gdi.stock[WHITE_BRUSH])
        return;
    ensureApp();
    stockObject(WHITE_BRUSH, solidBrush(RGB(255, 255, 255)));
    stockObject(LTGRAY_BRUSH, solidBrush(RGB(192, 192, 192)));
    stockObject(GRAY_BRUSH, solidBrush(RGB(128, 128, 128)));
    stockObject(DKGRAY_BRUSH, solidBrush(RGB(64, 64, 64)));
    stockObject(BLACK_BRUSH, solidBrush(RGB(0, 0, 0)));
    // The colour is irrelevant: bNull makes brushColor return false, so there is nothing to fill
    // with.
    BrushImpl *pNull = solidBrush(0);
    pNull->bNull = true;
    stockObject(NULL_BRUSH, pNull);
    stockObject(WHITE_PEN, pen(PS_SOLID, RGB(255, 255, 255)));
    stockObject(BLACK_PEN, pen(PS_SOLID, RGB(0, 0, 0)));
    stockObject(NULL_PEN, pen(PS_NULL, 0));
    QFont fixed = systemFixedFont();
    QFont variable = QApplication::font();
    // A font set in points reports no pixel size, so it is worked out from 72 points to the inch:
    // 10 points at 96 dpi give 13.33, rounded to 13.
    if (variable.pixelSize() <= 0)
        variable.setPixelSize((int)std::lround(variable.pointSizeF() * displayDpi() / 72.0));
    stockObject(OEM_FIXED_FONT, stockFont(fixed));
    stockObject(ANSI_FIXED_FONT, stockFont(fixed));
    stockObject(SYSTEM_FIXED_FONT, stockFont(fixed));
    stockObject(ANSI_VAR_FONT, stockFont(variable));
    stockObject(SYSTEM_FONT, stockFont(variable));
    stockObject(DEVICE_DEFAULT_FONT, stockFont(variable));
    // The image is stored as RGB32, but bMono makes GetDeviceCaps and GetNearestColor treat it as
    // one bit deep. bStock lets any number of memory DCs hold it at once. It has no index in the
    // stock array, so DeleteObject tests for it separately.
    BitmapImpl *pBitmap = new BitmapImpl;
    pBitmap->img = QImage(1, 1, QImage::Format_RGB32);
    pBitmap->img.fill(Qt::white);
    pBitmap->bMono = true;
    pBitmap->bStock = true;
    gdi.pDefaultBitmap = pBitmap;
    gdi.stockObjects.insert(pBitmap);
}

// Only compares the pointer with the set and never reads through it, so a handle already deleted
// can be passed.
bool isLiveDC(HDC hdc) {
    return hdc && g().dcs.count(hdc) != 0;
}

bool isLiveObject(HGDIOBJ h) {
    return h && (g().made.contains(h) || g().stockObjects.count(h) != 0);
}

// Needs a live object, as dynamic_cast reads it. Whatever is not a pen, brush or font counts as a
// bitmap, null included, so callers check isLiveObject first.
int objectKind(HGDIOBJ h) {
    if (dynamic_cast<PENOBJ *>(h))
        return GDI_PEN;
    if (dynamic_cast<BRUSHOBJ *>(h))
        return GDI_BRUSH;
    if (dynamic_cast<FONTOBJ *>(h))
        return GDI_FONT;
    return GDI_BITMAP;
}

HDC makeDC(DC::Kind kind) {
    return newDC(kind);
}

// The clip region is only stored here; painterOf applies it whenever it opens a painter for this
// DC.
HDC makeWindowDC(HWND hwnd, bool bPaint, const QRegion &rgnClip) {
    HDC hdc = newDC(bPaint ? DC::PAINT : DC::WINDOW);
    hdc->hwnd = hwnd;
    if (bPaint) {
        hdc->bClip = true;
        hdc->rgnClip = rgnClip;
    }
    return hdc;
}

// The DC must be live; DeleteDC checks that first. The painter ends before the flush so that its
// drawing is complete in the image, and the owners entry goes too, or endPaintersOn would later
// reach a deleted DC.
void freeDC(HDC hdc) {
    Gdi &gdi = g();
    if (hdc->kind == DC::PRINTER)
        freePrinter(hdc);
    if (hdc->pPainter) {
        hdc->pPainter->end();
        delete hdc->pPainter;
        hdc->pPainter = nullptr;
        // The map is keyed by image, so the entry is searched for by its DC.
        for (auto it = gdi.owners.begin(); it != gdi.owners.end(); ++it)
            if (it->second == hdc) {
                gdi.owners.erase(it);
                break;
            }
    }
    if (hdc->hwnd && !hdc->rcDirty.isEmpty())
        flushToScreen(hdc->hwnd, hdc->rcDirty);
    gdi.dcs.erase(hdc);
    delete hdc;
}

// A window may be destroyed while a DC on it is still open, so its liveness is tested before its
// image is used. Printer and information DCs have no image and give null.
QImage *deviceOf(HDC hdc) {
    if (!isLiveDC(hdc))
        return nullptr;
    switch (hdc->kind) {
    case DC::WINDOW:
    case DC::PAINT:
        return isLive(hdc->hwnd) && hdc->hwnd->pSurface ? &hdc->hwnd->img : nullptr;
    case DC::MEMORY:
        return hdc->pBitmap ? &hdc->pBitmap->img : nullptr;
    default:
        return nullptr;
    }
}

// Closes the painter but leaves its DC live: the next painterOf call on that DC opens a new one.
void endPaintersOn(QImage *pImage) {
    Gdi &gdi = g();
    auto it = gdi.owners.find(pImage);
    if (it == gdi.owners.end())
        return;
    // The DC is copied out first because the erase invalidates the iterator.
    HDC hdc = it->second;
    gdi.owners.erase(it);
    if (hdc->pPainter) {
        hdc->pPainter->end();
        delete hdc->pPainter;
        hdc->pPainter = nullptr;
    }
}

// Returns the painter already open when the DC still owns its image, else opens one. A new painter
// starts with Qt's default pen, font and brush, so callers set what they need at each drawing
// call. Null means there is nothing to draw on, and callers have to test for it.
QPainter *painterOf(HDC hdc) {
    // Paper takes only what the print jobs draw (printpage.cpp), not pixels.
    if (isLiveDC(hdc) && hdc->kind == DC::PRINTER)
        return nullptr;
    QImage *pImage = deviceOf(hdc);
    if (!pImage || pImage->isNull())
        return nullptr;
    Gdi &gdi = g();
    auto it = gdi.owners.find(pImage);
    if (it != gdi.owners.end() && it->second == hdc && hdc->pPainter)
        return hdc->pPainter;
    endPaintersOn(pImage);
    // Only one painter can be open on an image: a DC that is not drawing gives it up.
    if (hdc->pPainter) {
        // The old painter is on a different image by now. If its entry stayed, a later
        // endPaintersOn for that image would close the painter opened below instead.
        for (auto jt = gdi.owners.begin(); jt != gdi.owners.end(); ++jt)
            if (jt->second == hdc) {
                gdi.owners.erase(jt);
                break;
            }
        hdc->pPainter->end();
        delete hdc->pPainter;
    }
    hdc->pPainter = new QPainter(pImage);
    if (hdc->bClip)
        hdc->pPainter->setClipRegion(hdc->rgnClip);
    gdi.owners[pImage] = hdc;
    return hdc->pPainter;
}

// Only window DCs collect a dirty area; freeDC passes their union to the screen in one flush.
void markDirty(HDC hdc, const QRect &rc) {
    if (hdc->hwnd)
        hdc->rcDirty |= rc;
}

// Outside the printer case a null or dead DC, or one whose font is gone, gets the system font.
// qfontOfObject depends on this when it asks with a null DC.
FontImpl *fontOf(HDC hdc) {
    stockInit();
    if (isLiveDC(hdc) && hdc->kind == DC::PRINTER)
        return printerFont(hdc, isLiveObject(hdc->hFont) ? static_cast<FontImpl *>(hdc->hFont)
                                                         : nullptr);
    if (isLiveDC(hdc) && isLiveObject(hdc->hFont))
        return static_cast<FontImpl *>(hdc->hFont);
    return static_cast<FontImpl *>(g().stock[SYSTEM_FONT]);
}

QFont qfontOf(HDC hdc) {
    return fontOf(hdc)->font;
}

// Unlike fontOf, this reads the DC unchecked, so it must be live.
PenImpl *penOf(HDC hdc) {
    if (isLiveObject(hdc->hPen))
        return static_cast<PenImpl *>(hdc->hPen);
    return static_cast<PenImpl *>(g().stock[BLACK_PEN]);
}

QColor toQColor(COLORREF cr) {
    return QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}

COLORREF fromQColor(const QColor &c) {
    return RGB(c.red(), c.green(), c.blue());
}

// A colour set through SetSysColors wins over the palette; an index out of range gives 0, which is
// black.
COLORREF sysColor(int nIndex) {
    if (nIndex < 0 || nIndex >= COLOR_COUNT)
        return 0;
    Gdi &gdi = g();
    return gdi.abSysSet[nIndex] ? gdi.acrSys[nIndex] : paletteColor(nIndex);
}

// Accepts a system colour index plus one in place of a real handle: the value 6 means sysColor(5).
// That range is tested before the handle is looked up. False means there is no colour to fill
// with, and pColor is left alone.
bool brushColor(HBRUSH hbr, QColor *pColor) {
    uintptr_t u = (uintptr_t)hbr;
    if (u >= 1 && u <= COLOR_COUNT) {
        *pColor = toQColor(sysColor((int)u - 1));
        return true;
    }
    if (!isLiveObject(hbr) || objectKind(hbr) != GDI_BRUSH)
        return false;
    BrushImpl *p = static_cast<BrushImpl *>(hbr);
    if (p->bNull)
        return false;
    *pColor = toQColor(p->nSysColor >= 0 ? sysColor(p->nSysColor) : p->cr);
    return true;
}

// Falls back to 96 without a screen or with a useless reading, so the result is always positive
// and can be divided by.
int displayDpi() {
    ensureApp();
    QScreen *pScreen = QGuiApplication::primaryScreen();
    int n = pScreen ? (int)std::lround(pScreen->logicalDotsPerInchY()) : 96;
    return n > 0 ? n : 96;
}

// DCs go before objects, since a DC may hold an open painter on a bitmap's image. Both loops run
// over copies because the originals shrink meanwhile. Stock objects survive.
void resetGdi() {
    Gdi &gdi = g();
    for (HDC hdc : liveDCs())
        freeDC(hdc);
    for (HGDIOBJ h : madeObjects()) {
        gdi.made.erase(h);
        delete h;
    }
    // Clearing the flags is enough: acrSys is read only where its flag is set.
    std::memset(gdi.abSysSet, 0, sizeof gdi.abSysSet);
}

std::vector<HDC> liveDCs() {
    return std::vector<HDC>(g().dcs.begin(), g().dcs.end());
}

std::vector<HGDIOBJ> madeObjects() {
    return std::vector<HGDIOBJ>(g().made.begin(), g().made.end());
}

BitmapImpl *defaultBitmap() {
    stockInit();
    return g().pDefaultBitmap;
}

// Takes ownership in either case: when the table refuses the object it is deleted here, and the
// caller must not touch it again.
bool addObject(HGDIOBJ h) {
    if (g().made.insert(h))
        return true;
    delete h;
    return false;
}

} // namespace platform

using namespace platform;

// Any driver name other than DISPLAY, in whatever case, is taken for a printer. The display gives
// an information DC, which answers metrics and capabilities but has no image, so painterOf returns
// null for it.
HDC CreateDC(const char *szDriver, const char *szDevice, const char *szOutput, const void *pInit) {
    if (!szDriver)
        return nullptr;
    if (strcasecmp(szDriver, "DISPLAY") != 0)
        return createPrinterDC(szDriver, szDevice, szOutput, (const DEVMODE *)pInit);
    return newDC(DC::INFO);
}

HDC CreateIC(const char *szDriver, const char *szDevice, const char *szOutput, const void *pInit) {
    return CreateDC(szDriver, szDevice, szOutput, pInit);
}

// The DC passed in is ignored. Until a bitmap is selected the new one draws on the shared 1 by 1
// bitmap and reports one bit per pixel.
HDC CreateCompatibleDC(HDC) {
    HDC hdc = newDC(DC::MEMORY);
    hdc->pBitmap = defaultBitmap();
    return hdc;
}

BOOL DeleteDC(HDC hdc) {
    if (!isLiveDC(hdc))
        return FALSE;
    freeDC(hdc);
    return TRUE;
}

// Some indexes within the array have no object, as stockInit does not fill them all, and these
// give null as well.
HGDIOBJ GetStockObject(int nIndex) {
    stockInit();
    if (nIndex < 0 || nIndex >= (int)(sizeof g().stock / sizeof g().stock[0]))
        return nullptr;
    return g().stock[nIndex];
}

// Returns the object replaced, so that the caller can select it back. Pens, brushes and fonts may
// be in several DCs at once.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hObject) {
    if (!isLiveDC(hdc) || !isLiveObject(hObject))
        return nullptr;
    HGDIOBJ hOld = nullptr;
    switch (objectKind(hObject)) {
    case GDI_PEN:
        hOld = hdc->hPen;
        hdc->hPen = static_cast<HPEN>(hObject);
        break;
    case GDI_BRUSH:
        hOld = hdc->hBrush;
        hdc->hBrush = static_cast<HBRUSH>(hObject);
        break;
    case GDI_FONT:
        hOld = hdc->hFont;
        hdc->hFont = static_cast<HFONT>(hObject);
        break;
    default: {
        if (hdc->kind != DC::MEMORY)
            return nullptr;
        BitmapImpl *pBitmap = static_cast<BitmapImpl *>(hObject);
        // A bitmap lives in one memory DC at a time.
        if (pBitmap != hdc->pBitmap && selectedAnywhere(pBitmap) && !pBitmap->bStock)
            return nullptr;
        // The painter is open on the outgoing bitmap's image and owners is keyed by that image, so
        // it has to close before pBitmap changes.
        if (hdc->pPainter && hdc->pBitmap)
            endPaintersOn(&hdc->pBitmap->img);
        hOld = hdc->pBitmap;
        hdc->pBitmap = pBitmap;
        break;
    }
    }
    return hOld;
}

// Deleting a stock object or a system colour brush reports success and does nothing. Those tests
// come before the selection test, so the answer is TRUE even while such an object is selected.
BOOL DeleteObject(HGDIOBJ hObject) {
    if (!isLiveObject(hObject))
        return FALSE;
    Gdi &gdi = g();
    for (HGDIOBJ s : gdi.stock)
        if (s == hObject)
            return TRUE;
    for (BrushImpl *b : gdi.sysBrushes)
        if (b == hObject)
            return TRUE;
    // An object the program made must be selected out of every DC before it can go.
    if (hObject == gdi.pDefaultBitmap || selectedAnywhere(hObject))
        return FALSE;
    gdi.made.erase(hObject);
    delete hObject;
    return TRUE;
}

HPEN CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    stockInit();
    PenImpl *p = pen(nPenStyle, crColor);
    // Set before addObject, which may delete the pen.
    p->nWidth = nWidth;
    return addObject(p) ? p : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF crColor) {
    stockInit();
    BrushImpl *p = solidBrush(crColor);
    return addObject(p) ? p : nullptr;
}

COLORREF GetSysColor(int nIndex) {
    return sysColor(nIndex);
}

// Indexes out of range are skipped and the call still succeeds. Brushes from GetSysColorBrush
// follow the change, because they hold the index and not the colour.
BOOL SetSysColors(int nCount, const int *pnIndexes, const COLORREF *pcrValues) {
    Gdi &gdi = g();
    for (int i = 0; i < nCount; i++) {
        int n = pnIndexes[i];
        if (n < 0 || n >= COLOR_COUNT)
            continue;
        gdi.abSysSet[n] = true;
        gdi.acrSys[n] = pcrValues[i];
    }
    return TRUE;
}

// One shared brush per index, made on first request. Its own colour of 0 is not used: brushColor
// looks up nSysColor at each use.
HBRUSH GetSysColorBrush(int nIndex) {
    if (nIndex < 0 || nIndex >= COLOR_COUNT)
        return nullptr;
    stockInit();
    Gdi &gdi = g();
    if (!gdi.sysBrushes[nIndex]) {
        BrushImpl *p = solidBrush(0);
        p->nSysColor = nIndex;
        p->bStock = true;
        gdi.sysBrushes[nIndex] = p;
        gdi.stockObjects.insert(p);
    }
    return gdi.sysBrushes[nIndex];
}

int GetDeviceCaps(HDC hdc, int nIndex) {
    if (!isLiveDC(hdc))
        return 0;
    if (hdc->kind == DC::PRINTER)
        return printerDeviceCaps(hdc, nIndex);
    int nBits = g_nDisplayBits;
    if (hdc->kind == DC::MEMORY && hdc->pBitmap && hdc->pBitmap->bMono)
        nBits = 1;
    QRect rcScreen = screenRect();
    int nDpi = displayDpi();
    switch (nIndex) {
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        // Pixels over dots per inch, times 25.4 millimetres: 1920 pixels at 96 dpi make 508.
        return (int)std::lround(rcScreen.width() * 25.4 / nDpi);
    case VERTSIZE:
        return (int)std::lround(rcScreen.height() * 25.4 / nDpi);
    case HORZRES:
        return rcScreen.width();
    case VERTRES:
        return rcScreen.height();
    case BITSPIXEL:
        return nBits;
    case PLANES:
        return 1;
    case NUMCOLORS:
        // At 8 bits only the 20 static colours count, though SIZEPALETTE reports 256 entries;
        // deeper displays give -1.
        return nBits == 1 ? 2 : nBits == 4 ? 16 : nBits == 8 ? 20 : -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_STRETCHBLT;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return nDpi;
    case SIZEPALETTE:
        return nBits == 8 ? 256 : 0;
    }
    return 0;
}

// Follows the depth that GetDeviceCaps reports for display and memory DCs. On one bit the choice
// comes down to the sum of the three components: up to 382 gives black, from 383 on white.
COLORREF GetNearestColor(HDC hdc, COLORREF crColor) {
    if (!isLiveDC(hdc))
        return CLR_INVALID;
    crColor &= 0x00FFFFFF;
    int nBits = g_nDisplayBits;
    if (hdc->kind == DC::MEMORY && hdc->pBitmap && hdc->pBitmap->bMono)
        nBits = 1;
    if (nBits == 1)
        return distance(crColor, 0) < distance(crColor, RGB(255, 255, 255)) ? RGB(0, 0, 0)
                                                                            : RGB(255, 255, 255);
    if (nBits <= 4)
        return nearestOf(crColor, s_anVga, 16);
    if (nBits <= 8)
        return nearestOf(crColor, nullptr, 20);
    return crColor;
}

int SetMapMode(HDC hdc, int nMapMode) {
    if (!isLiveDC(hdc))
        return 0;
    int nOld = hdc->nMapMode;
    hdc->nMapMode = nMapMode;
    return nOld;
}

int GetMapMode(HDC hdc) {
    return isLiveDC(hdc) ? hdc->nMapMode : 0;
}

// The top byte is dropped, so a colour stored here cannot be mistaken for CLR_INVALID when it is
// returned later.
COLORREF SetTextColor(HDC hdc, COLORREF crColor) {
    if (!isLiveDC(hdc))
        return CLR_INVALID;
    COLORREF crOld = hdc->crText;
    hdc->crText = crColor & 0x00FFFFFF;
    return crOld;
}

COLORREF GetTextColor(HDC hdc) {
    return isLiveDC(hdc) ? hdc->crText : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF crColor) {
    if (!isLiveDC(hdc))
        return CLR_INVALID;
    COLORREF crOld = hdc->crBk;
    hdc->crBk = crColor & 0x00FFFFFF;
    return crOld;
}

COLORREF GetBkColor(HDC hdc) {
    return isLiveDC(hdc) ? hdc->crBk : CLR_INVALID;
}

// With OPAQUE, text output fills the text's rectangle with crBk before drawing; 0 is returned for
// a dead DC.
int SetBkMode(HDC hdc, int nBkMode) {
    if (!isLiveDC(hdc))
        return 0;
    int nOld = hdc->nBkMode;
    hdc->nBkMode = nBkMode;
    return nOld;
}

int GetBkMode(HDC hdc) {
    return isLiveDC(hdc) ? hdc->nBkMode : 0;
}

// The flags are stored as given; TextOut masks out the horizontal and vertical parts when it
// places the text.
UINT SetTextAlign(HDC hdc, UINT uAlign) {
    if (!isLiveDC(hdc))
        return 0;
    UINT uOld = hdc->uAlign;
    hdc->uAlign = uAlign;
    return uOld;
}

UINT GetTextAlign(HDC hdc) {
    return isLiveDC(hdc) ? hdc->uAlign : 0;
}

// With these operators on the class, the plain new in newDC and delete in freeDC go through the
// handle allocator.
void *DC::operator new(size_t nBytes) {
    return platform::handleAlloc(nBytes);
}

void DC::operator delete(void *p, size_t nBytes) {
    platform::handleFree(p, nBytes);
}

void *GDIOBJ::operator new(size_t nBytes) {
    return platform::handleAlloc(nBytes);
}

// Objects are deleted through the base pointer, so nBytes matches the derived object only while
// the base destructor is virtual.
void GDIOBJ::operator delete(void *p, size_t nBytes) {
    platform::handleFree(p, nBytes);
}

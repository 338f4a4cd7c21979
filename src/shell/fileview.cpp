// Stand-ins for the file view, the colour schemes and the frame controls (see fileview.h).
#include "shell/fileview.h"

#include "shell/state.h"

#include "model/linestore.h"
#include "model/options.h"
#include "print/metrics.h"

#include <algorithm>
#include <cstring>

void fnSyncScroll(WORD nClientWidth, WORD nClientHeight, WORD nLinePitch) {
    FileView &view = g_fileView;
    LONG lRows = nLinePitch ? nClientHeight / nLinePitch : 0;
    view.lMaxTopLine = std::max<LONG>(g_lineStore.lLineCount - lRows + 2, 0);
    view.lTopLine = std::min(view.lTopLine, view.lMaxTopLine);
    LONG lDivisor = view.lMaxTopLine ? view.lMaxTopLine : 1;
    view.nVertBarPos = (WORD)((double)view.lTopLine / lDivisor * 1600.0);
    int nCharWidth = std::max<int>(g_screenFont.nCharWidth, 1);
    int nHorzMax = g_lineStore.nLineWidth - nClientWidth / nCharWidth + 22;
    view.nHorzMax = g_lineStore.nLineWidth ? (WORD)std::max(nHorzMax, 0) : 0;
    view.nHorzPos = std::min(view.nHorzPos, view.nHorzMax);
}

void fnFileViewSize(HWND, WORD nClientWidth, WORD nClientHeight) {
    g_fileView.nClientWidth = nClientWidth;
    g_fileView.nClientHeight = nClientHeight;
    g_fileView.nLinePitch = (WORD)fnLinePitch(g_settings.nSpacing, g_screenFont.nLineHeight);
    fnSyncScroll(nClientWidth, nClientHeight, g_fileView.nLinePitch);
}

// The lines in the screen font, masked ones on gray, without line numbers or schemes.
void fnFileViewPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    ScreenFont &font = g_screenFont;
    font.lf.lfHeight = (short)-MulDiv(font.nPntSizeTenths, GetDeviceCaps(hdc, LOGPIXELSY), 720);
    font.nLfHeightCopy = font.lf.lfHeight;
    HFONT hFont = CreateFontIndirect(&font.lf);
    SelectObject(hdc, hFont);
    const FileView &view = g_fileView;
    int nPitch = std::max<int>(view.nLinePitch, 1);
    LONG lFirst = std::max<LONG>(ps.rcPaint.top / nPitch + view.lTopLine - 1, 0);
    LONG lLast =
        std::min<LONG>(ps.rcPaint.bottom / nPitch + view.lTopLine, g_lineStore.lLineCount - 1);
    for (LONG l = lFirst; l <= lLast; l++) {
        bool bMasked = fnLineInfo(l) & LI_SHOWN_MASKED;
        SetBkColor(hdc, bMasked ? RGB(192, 192, 192) : RGB(255, 255, 255));
        const char *szLine = fnLineText(l);
        TextOut(hdc, (1 - view.nHorzPos) * font.nCharWidth, (int)((l - view.lTopLine) * nPitch),
                szLine, (int)std::strlen(szLine));
    }
    SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
    DeleteObject(hFont);
    EndPaint(hwnd, &ps);
}

// None of the frame controls exists yet.
void fnCreateFrameControls(HWND) {}

void fnFreeRatioBars() {}

BOOL ApplyColorScheme() {
    return TRUE;
}

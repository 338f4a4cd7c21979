#include "print/fontchoice.h"

#include "print/metrics.h"
#include "print/screenfont.h"
#include "settings/store.h"

int fnChooseFont(HWND hwnd, ScreenFont *pFont) {
    HDC hdcPrinter = fnPrinterDC();
    if (!hdcPrinter)
        return fnReportNoPrinter(hwnd);
    SetMapMode(hdcPrinter, MM_TEXT);
    ScreenFont &font = *pFont;
    // The dialog starts from the font as the screen shows it; the choice replaces the record
    // only when the user confirms.
    LOGFONT lf = font.lf;
    lf.lfHeight = font.nLfHeightCopy;
    CHOOSEFONT cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = hwnd;
    cf.hDC = hdcPrinter;
    cf.lpLogFont = &lf;
    cf.iPointSize = font.nPntSizeTenths;
    cf.Flags = CF_SCREENFONTS | CF_PRINTERFONTS | CF_INITTOLOGFONTSTRUCT | CF_FIXEDPITCHONLY;
    BOOL bChosen = ChooseFont(&cf);
    DeleteDC(hdcPrinter);
    if (!bChosen)
        return 0;
    font.lf = lf;
    font.nPntSizeTenths = (short)cf.iPointSize;
    Settings_StoreFont(&font.lf, font.nPntSizeTenths);
    return 1;
}

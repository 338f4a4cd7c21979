// The font dialog on Qt's.
#include "platform/fontdlg.h"
#include "platform/gdi.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The size the dialog starts on: the point size when there is one, else the height asked for on
// the display, else the face's own.
double startPoints(const CHOOSEFONT *pcf, const QFont &font) {
    if (pcf->iPointSize > 0)
        return pcf->iPointSize / 10.0;
    if (pcf->lpLogFont && pcf->lpLogFont->lfHeight < 0)
        return -pcf->lpLogFont->lfHeight * 72.0 / platform::displayDpi();
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    return font.pixelSize() * 72.0 / platform::displayDpi();
}

// The face's style nearest the font's weight with its slant. Without one the dialog would start
// on the face's first style, which may well be an oblique one, and OK would then choose it.
QString styleOf(const QFont &font) {
    QString szBest;
    int nBest = INT_MAX;
    for (const QString &szStyle : QFontDatabase::styles(font.family())) {
        // Oblique styles slant too, though the database calls only italic ones italic.
        bool bSlanted =
            QFontDatabase::font(font.family(), szStyle, 10).style() != QFont::StyleNormal;
        if (bSlanted != font.italic())
            continue;
        int nDistance = std::abs(QFontDatabase::weight(font.family(), szStyle) - font.weight());
        if (nDistance < nBest) {
            nBest = nDistance;
            szBest = szStyle;
        }
    }
    return szBest;
}

QFont startFont(const CHOOSEFONT *pcf) {
    LOGFONT lf{};
    if (pcf->lpLogFont && (pcf->Flags & CF_INITTOLOGFONTSTRUCT))
        lf = *pcf->lpLogFont;
    else
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    QFont font = platform::makeQFont(lf);
    double dPoints = startPoints(pcf, font);
    // The face Qt resolved, so that the dialog selects it in its list.
    font.setFamily(QFontInfo(font).family());
    font.setPointSizeF(std::max(1.0, std::round(dPoints)));
    QString szStyle = styleOf(font);
    if (!szStyle.isEmpty())
        font.setStyleName(szStyle);
    return font;
}

void setUp(QFontDialog *pDialog, const CHOOSEFONT *pcf) {
    QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
    if (pcf->Flags & CF_FIXEDPITCHONLY)
        options |= QFontDialog::MonospacedFonts;
    pDialog->setOptions(options);
    QFont start = startFont(pcf);
    pDialog->setCurrentFont(start);
    // A face the dialog does not offer (a proportional one, or one the desktop does not call
    // fixed-pitch) makes it start on another face, in that face's first style: the style is
    // chosen again for the face it shows.
    QFont shown = pDialog->currentFont();
    if (shown.family() != start.family() || shown.italic() != start.italic()) {
        start.setFamily(shown.family());
        start.setStyleName(styleOf(start));
        pDialog->setCurrentFont(start);
    }
}

void fillLogFont(LOGFONT *plf, const QFont &font, int nTenths) {
    QByteArray face = QFontInfo(font).family().toLatin1().left(LF_FACESIZE - 1);
    std::memset(plf->lfFaceName, 0, LF_FACESIZE);
    std::memcpy(plf->lfFaceName, face.constData(), (size_t)face.size());
    plf->lfHeight = (short)-MulDiv(nTenths, platform::displayDpi(), 720);
    plf->lfWidth = 0;
    plf->lfWeight = (short)std::clamp((int)font.weight(), 1, 1000);
    plf->lfItalic = font.italic();
    plf->lfUnderline = font.underline();
    plf->lfStrikeOut = font.strikeOut();
    plf->lfPitchAndFamily =
        platform::isFixedPitch(font) ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS);
}

} // namespace

namespace platform {

std::unique_ptr<QFontDialog> makeFontDialog(const CHOOSEFONT *pcf) {
    ensureApp();
    HWND hwndTop = topLevelOf(pcf->hwndOwner);
    auto pDialog = std::make_unique<QFontDialog>(hwndTop ? hwndTop->pWidget : nullptr);
    setUp(pDialog.get(), pcf);
    return pDialog;
}

bool showFontDialog(const CHOOSEFONT *pcf, QFont *pFont) {
    std::unique_ptr<QFontDialog> pDialog = makeFontDialog(pcf);
    if (runQtModal(pDialog.get(), pcf->hwndOwner) != QDialog::Accepted)
        return false;
    *pFont = pDialog->selectedFont();
    return true;
}

} // namespace platform

BOOL ChooseFont(CHOOSEFONT *pcf) {
    if (!pcf || !pcf->lpLogFont)
        return FALSE;
    QFont font;
    if (!platform::desktop().fontDialog(pcf, &font))
        return FALSE;
    int nTenths = (int)std::lround(font.pointSizeF() * 10);
    if (nTenths <= 0)
        nTenths = (int)std::lround(font.pixelSize() * 720.0 / platform::displayDpi());
    pcf->iPointSize = nTenths;
    fillLogFont(pcf->lpLogFont, font, nTenths);
    return TRUE;
}

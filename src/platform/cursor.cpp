// Cursors (the arrow, the hourglass the program shows while it works) and icons.
#include "platform/resources.h"
#include "platform/wnd.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QStyle>

struct CURSOR {
    Qt::CursorShape shape;
};

struct ICON {
    std::string szName;
    QPixmap pixmap;
};

namespace platform {

namespace {

struct Cursors {
    CURSOR arrow{Qt::ArrowCursor};
    CURSOR ibeam{Qt::IBeamCursor};
    CURSOR wait{Qt::WaitCursor};
    CURSOR cross{Qt::CrossCursor};
    CURSOR up{Qt::UpArrowCursor};
    HCURSOR hCurrent = nullptr; // what SetCursor last made current
    bool bOverride = false;     // the shape is forced on every window of the task
    int nShowCount = 0;
    std::vector<ICON *> icons;
};

Cursors &c() {
    static Cursors *p = new Cursors;
    return *p;
}

HCURSOR systemCursor(const char *szName) {
    Cursors &cursors = c();
    if (szName == IDC_IBEAM)
        return &cursors.ibeam;
    if (szName == IDC_WAIT)
        return &cursors.wait;
    if (szName == IDC_CROSS)
        return &cursors.cross;
    if (szName == IDC_UPARROW)
        return &cursors.up;
    if (szName == IDC_ARROW)
        return &cursors.arrow;
    return nullptr;
}

QStyle::StandardPixmap standardIcon(const char *szName) {
    if (szName == IDI_HAND)
        return QStyle::SP_MessageBoxCritical;
    if (szName == IDI_QUESTION)
        return QStyle::SP_MessageBoxQuestion;
    if (szName == IDI_EXCLAMATION)
        return QStyle::SP_MessageBoxWarning;
    if (szName == IDI_ASTERISK)
        return QStyle::SP_MessageBoxInformation;
    return QStyle::SP_DesktopIcon;
}

// Anything but the arrow is shown over every window until the arrow comes back, since the
// program sets it for the length of a piece of work and takes no messages meanwhile.
void applyShape(HCURSOR hCursor) {
    Cursors &cursors = c();
    if (!desktop().showsPopups())
        return;
    bool bArrow = !hCursor || hCursor->shape == Qt::ArrowCursor;
    Qt::CursorShape shape = cursors.nShowCount < 0 ? Qt::BlankCursor
                            : bArrow               ? Qt::ArrowCursor
                                                   : hCursor->shape;
    if (shape == Qt::ArrowCursor) {
        if (cursors.bOverride)
            QApplication::restoreOverrideCursor();
        cursors.bOverride = false;
        return;
    }
    if (cursors.bOverride)
        QApplication::changeOverrideCursor(QCursor(shape));
    else
        QApplication::setOverrideCursor(QCursor(shape));
    cursors.bOverride = true;
}

} // namespace

Qt::CursorShape cursorShapeOf(HCURSOR hCursor) {
    return hCursor ? hCursor->shape : Qt::ArrowCursor;
}

QPixmap iconPixmap(HICON hIcon) {
    return hIcon ? hIcon->pixmap : QPixmap();
}

} // namespace platform

using namespace platform;

HCURSOR LoadCursor(HINSTANCE hInstance, const char *szCursorName) {
    if (hInstance)
        return nullptr; // the program has no cursor resources
    return systemCursor(szCursorName);
}

HICON LoadIcon(HINSTANCE hInstance, const char *szIconName) {
    ensureApp();
    // One icon a name, as the system shares its icon resources.
    std::string szKey = (hInstance ? "res:" : "sys:") + resourceName(szIconName);
    for (ICON *p : c().icons)
        if (p->szName == szKey)
            return p;
    ICON *pIcon = new ICON;
    pIcon->szName = szKey;
    if (hInstance || !IS_INTRESOURCE(szIconName)) {
        const IMAGERES *pRes = findIconResource(szIconName);
        if (!pRes) {
            delete pIcon;
            return nullptr;
        }
        pIcon->pixmap = QPixmap(pRes->pXpm);
    } else {
        int n = GetSystemMetrics(SM_CXICON);
        pIcon->pixmap = QApplication::style()->standardIcon(standardIcon(szIconName)).pixmap(n, n);
    }
    c().icons.push_back(pIcon);
    return pIcon;
}

HCURSOR SetCursor(HCURSOR hCursor) {
    Cursors &cursors = c();
    HCURSOR hOld = cursors.hCurrent;
    cursors.hCurrent = hCursor;
    applyShape(hCursor);
    return hOld;
}

HCURSOR GetCursor() {
    return c().hCurrent;
}

int ShowCursor(BOOL bShow) {
    Cursors &cursors = c();
    cursors.nShowCount += bShow ? 1 : -1;
    applyShape(cursors.hCurrent);
    return cursors.nShowCount;
}

// Paper by name, through libpaper: the sizes it knows and the system's choice, which Debian
// keeps in /etc/papersize (paperconf(1)) and a user may change with $PAPERSIZE or $PAPERCONF.
#include "platform/printer.h"

#include <paper.h>

#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

// libpaper reads its table and the system's choice at paperinit; both are read anew for each
// question, so that a changed $PAPERCONF is seen as the next print job would see it.
struct PaperSession {
    PaperSession() { paperinit(); }
    ~PaperSession() { paperdone(); }
};

// Qt's own size of that name where it has one, so that a PDF of the paper's usual name holds
// the very numbers it always did (Qt's A4 is 595 x 842 points, libpaper's 595.28 x 841.89).
QPageSize pageSizeOf(const struct paper *pPaper) {
    double w = paperpswidth(pPaper), h = paperpsheight(pPaper);
    QPageSize::PageSizeId nId =
        QPageSize::id(QSize((int)std::lround(w), (int)std::lround(h)), QPageSize::ExactMatch);
    if (nId != QPageSize::Custom)
        return QPageSize(nId);
    return QPageSize(QSizeF(w, h), QPageSize::Point, QString::fromLatin1(papername(pPaper)),
                     QPageSize::ExactMatch);
}

} // namespace

bool paperByName(const char *szName, QPageSize *pSize) {
    if (!szName || !*szName)
        return false;
    PaperSession session;
    const struct paper *pPaper = paperinfo(szName);
    if (!pPaper)
        return false;
    *pSize = pageSizeOf(pPaper);
    return true;
}

QPageSize systemPaper() {
    PaperSession session;
    char *szName = systempapername();
    const struct paper *pPaper = szName ? paperinfo(szName) : nullptr;
    std::free(szName);
    if (!pPaper)
        pPaper = paperinfo(defaultpapername());
    return pPaper ? pageSizeOf(pPaper) : QPageSize(QPageSize::Letter);
}

} // namespace platform

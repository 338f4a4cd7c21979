// The real message box, for the desktop program.
#include "platform/text.h"
#include "platform/wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSpacerItem>

static QMessageBox::Icon qtIcon(UINT uIcon) {
    switch (uIcon) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// Texts break lines with "\n\r" or "\r\n" as stored; the box shows one line break for either.
static QString shownText(const char *szText) {
    QString sz = platform::decodeText(szText ? szText : "", -1);
    sz.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    sz.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    sz.remove(QLatin1Char('\r'));
    return sz;
}

// The window manager cuts a caption that is wider than the box ("Tal…plit" for "Tallyquill,
// linesplit"), and a box is only as wide as its text and buttons. A row across the box's grid
// holds it at least as wide as the caption in a bold title font, with room beside it for the
// frame's icon and buttons. QMessageBox sets its own size, so a minimum width would be lost.
static void widenForCaption(QMessageBox *pBox, const QString &szCaption) {
    QFont font = QApplication::font();
    font.setBold(true);
    QFontMetrics fm(font);
    int nFrameButtons = 4 * (fm.height() + 10); // the icon, minimize, maximize, close
    int nWidth = fm.horizontalAdvance(szCaption) + nFrameButtons + 2 * fm.height();
    QGridLayout *pGrid = qobject_cast<QGridLayout *>(pBox->layout());
    if (!pGrid)
        return;
    pGrid->addItem(new QSpacerItem(nWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                   pGrid->rowCount(), 0, 1, pGrid->columnCount());
}

// Ctrl+C copies the box as the system's boxes copy themselves: caption, text and buttons between
// rules, so that a user can pass a message on as it was shown.
static void copyOnCtrlC(QMessageBox *pBox) {
    QShortcut *pCopy = new QShortcut(QKeySequence::Copy, pBox);
    QObject::connect(pCopy, &QShortcut::activated, pBox, [pBox] {
        const QString szRule = QStringLiteral("---------------------------\n");
        QString szButtons;
        for (QAbstractButton *pButton : pBox->buttons())
            szButtons += pButton->text().remove(QLatin1Char('&')) + QStringLiteral("   ");
        QGuiApplication::clipboard()->setText(szRule + pBox->windowTitle() + "\n" + szRule +
                                              pBox->text() + "\n" + szRule + szButtons + "\n" +
                                              szRule);
    });
}

// A real box, modal the way the system's is: the owner is disabled and the task's messages go
// on being dispatched (timers, painting) until the box is answered.
int platform::showMessageBox(HWND hwndOwner, const char *szText, const char *szCaption,
                             UINT uType) {
    UINT uButtons = uType & MB_TYPEMASK;
    HWND hwndTop = platform::topLevelOf(hwndOwner);
    QMessageBox::StandardButtons buttons =
        uButtons == MB_OKCANCEL ? QMessageBox::Ok | QMessageBox::Cancel
        : uButtons == MB_YESNO  ? QMessageBox::Yes | QMessageBox::No
                                : QMessageBox::Ok;
    // Not a Qt child of the owner, which is disabled while the box is up and would take the box
    // with it; it only stays in front of the owner.
    QString szShownCaption = platform::decodeText(szCaption ? szCaption : "", -1);
    QMessageBox *pBox = new QMessageBox(qtIcon(uType & MB_ICONMASK), szShownCaption,
                                        shownText(szText), buttons, nullptr);
    widenForCaption(pBox, szShownCaption);
    copyOnCtrlC(pBox);
    platform::runQtModal(pBox, hwndTop);
    QMessageBox::StandardButton b = pBox->standardButton(pBox->clickedButton());
    int nAnswer = b == QMessageBox::Ok    ? IDOK
                  : b == QMessageBox::Yes ? IDYES
                  : b == QMessageBox::No  ? IDNO
                  : uButtons == MB_OK     ? IDOK
                  : uButtons == MB_YESNO  ? IDNO
                                          : IDCANCEL;
    pBox->disconnect();
    pBox->deleteLater();
    return nAnswer;
}

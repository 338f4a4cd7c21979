// The Open and Save As dialogs on Qt's file dialog.
#include "platform/wnd.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>
#include <QWindow>

#include <cstdlib>
#include <cstring>

namespace {

// "Text (*.c; *.cpp)" with "*.c;*.cpp;*.cxx" becomes "Text (*.c *.cpp *.cxx)": Qt takes the
// patterns from the parentheses, so the pair's own patterns go there.
QStringList nameFilters(const char *szFilter) {
    QStringList filters;
    for (const char *p = szFilter; p && *p;) {
        QString szText = QString::fromLatin1(p);
        p += std::strlen(p) + 1;
        if (!*p)
            break;
        QString szPatterns = QString::fromLatin1(p).replace(';', ' ');
        p += std::strlen(p) + 1;
        int n = szText.indexOf('(');
        if (n > 0)
            szText = szText.left(n).trimmed();
        filters << QStringLiteral("%1 (%2)").arg(szText, szPatterns.simplified());
    }
    return filters;
}

BOOL answer(OPENFILENAME *pOfn, const QString &szPath) {
    QByteArray path = QFile::encodeName(szPath);
    if (!pOfn->lpstrFile || (DWORD)path.size() + 1 > pOfn->nMaxFile)
        return FALSE;
    std::memcpy(pOfn->lpstrFile, path.constData(), (size_t)path.size() + 1);
    QByteArray name = QFile::encodeName(QFileInfo(szPath).fileName());
    pOfn->nFileOffset = (WORD)(path.size() - name.size());
    int nDot = name.lastIndexOf('.');
    pOfn->nFileExtension = nDot > 0 ? (WORD)(pOfn->nFileOffset + nDot + 1) : 0;
    if (pOfn->lpstrFileTitle && pOfn->nMaxFileTitle > 0) {
        size_t n = std::min((size_t)name.size(), (size_t)pOfn->nMaxFileTitle - 1);
        std::memcpy(pOfn->lpstrFileTitle, name.constData(), n);
        pOfn->lpstrFileTitle[n] = '\0';
    }
    return TRUE;
}

// The window of another program that an ownerless dialog stays in front of: the one that
// started this program, when it said so. Taken once, so that no program this one starts
// inherits it.
QWindow *startingWindow() {
    static QWindow *s_pWindow = nullptr;
    static bool s_bTaken = false;
    if (s_bTaken)
        return s_pWindow;
    s_bTaken = true;
    const char *szId = std::getenv(PARENT_WINDOW_VARIABLE);
    char *pEnd = nullptr;
    unsigned long long nId = szId ? std::strtoull(szId, &pEnd, 10) : 0;
    bool bValid = szId && *szId && pEnd && *pEnd == '\0' && nId != 0;
    unsetenv(PARENT_WINDOW_VARIABLE);
    if (bValid && QGuiApplication::platformName() == QLatin1String("xcb"))
        s_pWindow = QWindow::fromWinId((WId)nId);
    return s_pWindow;
}

// A name the user typed that names an existing file is taken as it is; only a name that does
// not exist gets the default extension, so that Makefile or /bin/ls can be opened.
class TypedNameDialog : public QFileDialog {
  public:
    using QFileDialog::QFileDialog;
    QString szTakenAsTyped; // the existing file taken as typed; empty: the dialog's own choice

    void accept() override {
        QString szSuffix = defaultSuffix();
        setDefaultSuffix(QString());
        QStringList typed = selectedFiles();
        setDefaultSuffix(szSuffix);
        if (typed.size() == 1 && QFileInfo(typed.front()).isFile()) {
            szTakenAsTyped = typed.front();
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

// The detail view's Size, Type and Date columns take what their texts need ("76.2 KiB", "C
// Source File" were cut to "76....KiB", "For...ode"), the name column the rest, and the dialog
// is wide enough for names of forty characters beside them.
void sizeColumns(QFileDialog *pDialog) {
    QTreeView *pTree = pDialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!pTree || !pTree->header())
        return;
    QHeaderView *pHeader = pTree->header();
    pHeader->setStretchLastSection(false);
    pHeader->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int i = 1; i < pHeader->count(); i++)
        pHeader->setSectionResizeMode(i, QHeaderView::ResizeToContents);
    int nChar = pTree->fontMetrics().horizontalAdvance(QLatin1Char('x'));
    int nWidth = std::max(pDialog->sizeHint().width(), 110 * nChar);
    if (QScreen *pScreen = QGuiApplication::primaryScreen())
        nWidth = std::min(nWidth, pScreen->availableGeometry().width() * 9 / 10);
    pDialog->resize(nWidth,
                    std::max(pDialog->sizeHint().height(), 30 * pTree->fontMetrics().height()));
}

} // namespace

bool platform::showFileDialog(OPENFILENAME *pOfn, bool bSave, QString *pszPath) {
    platform::ensureApp();
    HWND hwndTop = platform::topLevelOf(pOfn->hwndOwner);
    TypedNameDialog dialog(hwndTop ? hwndTop->pWidget : nullptr,
                           QString::fromLatin1(pOfn->lpstrTitle ? pOfn->lpstrTitle : ""));
    // A desktop's own dialog would not ask TypedNameDialog about the typed name.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode((pOfn->Flags & OFN_FILEMUSTEXIST) || !bSave ? QFileDialog::ExistingFile
                                                                   : QFileDialog::AnyFile);
    if (bSave && !(pOfn->Flags & OFN_OVERWRITEPROMPT))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList filters = nameFilters(pOfn->lpstrFilter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        int n = std::clamp((int)pOfn->nFilterIndex - 1, 0, (int)filters.size() - 1);
        dialog.selectNameFilter(filters[n]);
    }
    if (pOfn->lpstrInitialDir)
        dialog.setDirectory(QString::fromLocal8Bit(pOfn->lpstrInitialDir));
    if (pOfn->lpstrFile && pOfn->lpstrFile[0])
        dialog.selectFile(QString::fromLocal8Bit(pOfn->lpstrFile));
    if (pOfn->lpstrDefExt)
        dialog.setDefaultSuffix(QString::fromLatin1(pOfn->lpstrDefExt));
    sizeColumns(&dialog);
    if (!hwndTop && startingWindow()) {
        dialog.winId();
        if (dialog.windowHandle())
            dialog.windowHandle()->setTransientParent(startingWindow());
    }
    if (platform::runQtModal(&dialog, pOfn->hwndOwner) != QDialog::Accepted)
        return false;
    QString szChosen = dialog.szTakenAsTyped;
    if (szChosen.isEmpty() && !dialog.selectedFiles().isEmpty())
        szChosen = dialog.selectedFiles().front();
    if (szChosen.isEmpty())
        return false;
    pOfn->nFilterIndex = (DWORD)filters.indexOf(dialog.selectedNameFilter()) + 1;
    *pszPath = szChosen;
    return true;
}

static BOOL runDialog(OPENFILENAME *pOfn, bool bSave) {
    QString szPath;
    return pOfn && platform::desktop().fileDialog(pOfn, bSave, &szPath) && answer(pOfn, szPath);
}

BOOL GetOpenFileName(OPENFILENAME *pOfn) {
    return runDialog(pOfn, false);
}

BOOL GetSaveFileName(OPENFILENAME *pOfn) {
    return runDialog(pOfn, true);
}

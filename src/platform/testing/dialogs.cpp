// What the tests script and read of the dialogs and of what the program starts: dialogs from
// templates, the file, font and print dialogs, the print jobs, the programs WinExec started
// and the help window.
#include "platform/testing/desktops.h"

#include <QApplication>
#include <QTextBrowser>

using namespace platform;

// ---- Dialogs from templates ----

void TestScriptDialog(const std::string &szTemplate, std::function<void(HWND hDlg)> fnScript) {
    watched().dialogScripts.push_back(
        WatchedDesktop::DialogScript{szTemplate, std::move(fnScript)});
}

const std::vector<TestDialog> &TestDialogLog() {
    return watched().dialogs;
}

// ---- Programs and help ----

const std::vector<std::string> &TestWinExecLog() {
    return watched().programs;
}

// The help window is the one text browser of the layer; its file path is the page.
static QTextBrowser *helpWindow() {
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (QTextBrowser *pHelp = qobject_cast<QTextBrowser *>(pWidget))
            return pHelp;
    return nullptr;
}

std::string TestHelpPage() {
    QTextBrowser *pHelp = helpWindow();
    return pHelp ? pHelp->windowFilePath().toStdString() : std::string();
}

std::string TestHelpText() {
    QTextBrowser *pHelp = helpWindow();
    return pHelp && !pHelp->windowFilePath().isEmpty() ? pHelp->toPlainText().toStdString()
                                                       : std::string();
}

// ---- File and font dialogs ----

void TestScriptFileDialog(const std::string &szPath) {
    script().filePaths.push_back(szPath);
}

void TestScriptFontDialog(const TestFontAnswer &answer) {
    script().fontAnswers.push_back(answer);
}

const std::vector<TestFontDialog> &TestFontDialogLog() {
    return script().fontDialogs;
}

// ---- Printing ----

void TestScriptPrintDialog(const TestPrintAnswer &answer) {
    script().printAnswers.push_back(answer);
}

const std::vector<PRINTDLG> &TestPrintDialogLog() {
    return script().printDialogs;
}

void TestWatchPrintDialogs(bool bOn) {
    script().bWatchPrintDialogs = bOn;
    script().printDialogsShown.clear();
}

const std::vector<TestPrintDialogShown> &TestPrintDialogShownLog() {
    return script().printDialogsShown;
}

void TestFailPrintEscape(int nEscape, int nSkip) {
    watched().refusals.push_back(WatchedDesktop::EscapeRefusal{nEscape, nSkip});
}

void TestSetPrintPageHook(std::function<void(int nPage)> fnPage) {
    watched().fnPage = std::move(fnPage);
}

const std::vector<TestPrintJob> &TestPrintJobLog() {
    return watched().printJobs;
}

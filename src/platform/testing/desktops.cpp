// What the tests' desktops answer and keep: the watched one, the real desktop with the tests'
// dialog scripts and logs; the scripted one, where the clock, the pointer, the boxes and the
// dialogs are the test's. Each is made once and installed as the tests ask for it; neither is
// ever deleted, since static destructors and the logs' readers may still ask.
#include "platform/testing/desktops.h"

#include "platform/fontdlg.h"
#include "platform/gdi.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>

#include <cmath>
#include <cstring>
#include <strings.h>

namespace platform {

namespace {

// Answers the platform layer's questions from queues and flags a test has filled, and appends what
// the program did to vectors the test reads afterwards. ScriptedDesktop derives from
// WatchedDesktop, so dialog scripts, program starts and print jobs are handled by the same code
// under both, while clock, pointer, boxes and drawing are added on top. The two pointers here hold
// the one object of each kind. The functions at the end reset an object, make it the installed
// desktop and hand it out; watched() and script() compare these pointers with the installed
// desktop to decide whether that is needed.
WatchedDesktop *s_pWatched = nullptr;
ScriptedDesktop *s_pScripted = nullptr;

// Printing logs a few entries for every printed line; the kept log holds the latest only, so
// that a long print job does not grow a test's memory.
const size_t MAX_KEPT_ENTRIES = 4096;

// What a person would see in the print dialog as it opens, read from Qt's own widgets.
TestPrintDialogShown readShown(QPrintDialog *pDialog) {
    // Starts zeroed, so a widget that is not found by its object name leaves its field at 0, false
    // or empty instead of failing.
    TestPrintDialogShown shown{};
    if (QComboBox *p = pDialog->findChild<QComboBox *>(QStringLiteral("printers")))
        shown.szPrinter = p->currentText().toStdString();
    // The field may keep a file name while a queue is chosen; it counts only while enabled.
    if (QLineEdit *p = pDialog->findChild<QLineEdit *>(QStringLiteral("filename")))
        shown.szOutputFile = p->isEnabled() ? p->text().toStdString() : std::string();
    // isVisible is true only when the parents are shown too, so the dialog must be on screen
    // before this is read.
    if (QGroupBox *p = pDialog->findChild<QGroupBox *>(QStringLiteral("gbPrintRange")))
        shown.bRangeVisible = p->isVisible();
    if (QRadioButton *p = pDialog->findChild<QRadioButton *>(QStringLiteral("printRange")))
        shown.bPageRange = p->isChecked();
    if (QSpinBox *p = pDialog->findChild<QSpinBox *>(QStringLiteral("from")))
        shown.nFromPage = p->value();
    if (QSpinBox *p = pDialog->findChild<QSpinBox *>(QStringLiteral("to")))
        shown.nToPage = p->value();
    if (QSpinBox *p = pDialog->findChild<QSpinBox *>(QStringLiteral("copies")))
        shown.nCopies = p->value();
    if (QCheckBox *p = pDialog->findChild<QCheckBox *>(QStringLiteral("collate")))
        shown.bCollate = p->isChecked();
    // DMDUP_SIMPLEX is not 0, so one-sided printing stays distinct from no button being checked.
    const std::pair<const char *, short> sides[] = {{"noDuplex", DMDUP_SIMPLEX},
                                                    {"duplexLong", DMDUP_VERTICAL},
                                                    {"duplexShort", DMDUP_HORIZONTAL}};
    for (const auto &side : sides) {
        QRadioButton *p = pDialog->findChild<QRadioButton *>(QLatin1String(side.first));
        if (p && p->isChecked())
            shown.nDuplex = side.second;
    }
    return shown;
}

// Uses show() and not exec(), so no event loop runs and nobody has to close the dialog. The
// printer is declared before the dialog that points to it and therefore outlives it.
TestPrintDialogShown showPrintDialogOnce(const PRINTDLG *pPd) {
    ensureApp();
    QPrinter printer(QPrinter::HighResolution);
    std::unique_ptr<QPrintDialog> pDialog = makePrintDialog(&printer, nullptr, pPd);
    pDialog->show();
    TestPrintDialogShown shown = readShown(pDialog.get());
    pDialog->hide();
    return shown;
}

// The faces the font dialog lists: its first list view is the families'.
std::vector<std::string> listedFaces(QFontDialog *pDialog) {
    std::vector<std::string> faces;
    QList<QListView *> lists = pDialog->findChildren<QListView *>();
    if (lists.isEmpty() || !lists.first()->model())
        return faces;
    QAbstractItemModel *pModel = lists.first()->model();
    for (int i = 0; i < pModel->rowCount(); i++)
        faces.push_back(pModel->data(pModel->index(i, 0)).toString().toStdString());
    return faces;
}

// Copies both records, because they belong to the caller, who may change or free them before the
// test reads the log. The copied cf still holds the caller's lpLogFont pointer, so read lf
// instead; it stays zeroed when that pointer is null.
TestFontDialog fontDialogAsOpened(QFontDialog *pDialog, const CHOOSEFONT *pcf) {
    TestFontDialog entry{};
    entry.cf = *pcf;
    if (pcf->lpLogFont)
        entry.lf = *pcf->lpLogFont;
    QFont font = pDialog->currentFont();
    entry.szStartFace = font.family().toStdString();
    entry.bStartItalic = font.italic();
    // Rounds to whole points: 9.7 is logged as 10, and 8.5 as 9, since lround takes halves away
    // from zero.
    entry.nStartPointSize = (int)std::lround(font.pointSizeF());
    entry.faces = listedFaces(pDialog);
    return entry;
}

COLORREF brushColorOf(HBRUSH hbr) {
    QColor c;
    return hbr && brushColor(hbr, &c) ? fromQColor(c) : CLR_INVALID;
}

} // namespace

// ---- The watched desktop ----

int WatchedDesktop::messageBox(HWND hwndOwner, const char *szText, const char *szCaption,
                               UINT uType) {
    return bRealBoxes ? QtDesktop::messageBox(hwndOwner, szText, szCaption, uType)
                      : firstButton(uType);
}

// Runs the first script in the list whose template matches, ignoring case, or whose template is
// empty. With no match the dialog is left alone.
void WatchedDesktop::dialogShown(HWND hDlg) {
    for (size_t i = 0; i < dialogScripts.size(); i++) {
        const std::string &szTemplate = dialogScripts[i].szTemplate;
        if (!szTemplate.empty() &&
            strcasecmp(szTemplate.c_str(), hDlg->pDialog->szTemplate.c_str()) != 0)
            continue;
        // The script is taken out of the list before it runs: it may open another dialog, which
        // comes back into this function and must not find the same script again, or change the
        // list itself.
        std::function<void(HWND)> fn = std::move(dialogScripts[i].fn);
        dialogScripts.erase(dialogScripts.begin() + (long)i);
        fn(hDlg);
        return;
    }
}

void WatchedDesktop::dialogEnded(const std::string &szTemplate, int nResult) {
    dialogs.push_back(TestDialog{szTemplate, nResult});
}

void WatchedDesktop::programStarted(const char *szCmdLine) {
    programs.push_back(szCmdLine);
}

// Counts down the refusals for this escape and uses one up when its skip count has reached 0. An
// entry with nSkip 2 lets two calls pass (2 to 1, 1 to 0), refuses the third and is gone for the
// fourth.
bool WatchedDesktop::escapeRefused(int nEscape) {
    for (size_t i = 0; i < refusals.size(); i++) {
        if (refusals[i].nEscape != nEscape)
            continue;
        if (refusals[i].nSkip > 0) {
            refusals[i].nSkip--;
            continue;
        }
        refusals.erase(refusals.begin() + (long)i);
        return true;
    }
    return false;
}

void WatchedDesktop::printNews(const PrinterJob &job, PrintNews nNews) {
    if (nNews == PRINT_STARTED) {
        // Keeps an index and not a pointer, since printJobs may move its rows as it grows.
        openJobs[&job] = printJobs.size();
        printJobs.push_back(
            TestPrintJob{job.szDevice, job.szDriver, job.szPort, job.szDocName, 0, false, false});
        return;
    }
    // A job that started before the last reset has no row here; its news changes no log, but the
    // page hook below still runs.
    auto it = openJobs.find(&job);
    if (it != openJobs.end()) {
        TestPrintJob &row = printJobs[it->second];
        row.nPages = job.nPages;
        row.bEnded = nNews == PRINT_ENDED;
        row.bDropped = nNews == PRINT_DROPPED;
        // An ended or dropped job is forgotten, because a later job may be created at the same
        // address.
        if (nNews != PRINT_PAGE)
            openJobs.erase(it);
    }
    if (nNews == PRINT_PAGE && fnPage) {
        std::function<void(int)> fn = fnPage; // the hook may set another
        fn(job.nPages);
    }
}

bool WatchedDesktop::cachesTextCells() {
    return !bShapeAllText;
}

bool WatchedDesktop::movesScrolledPixels() {
    return !bCopyScrolledPixels;
}

// ---- The scripted desktop ----

int ScriptedDesktop::messageBox(HWND hwndOwner, const char *szText, const char *szCaption,
                                UINT uType) {
    // A scripted answer is returned as it stands, without checking that the box has such a button.
    int nAnswer = nNextAnswer < answers.size() ? answers[nNextAnswer++] : firstButton(uType);
    // The masks split the type: MB_OKCANCEL with MB_ICONQUESTION, 0x21, is logged as icon 0x20 and
    // buttons 0x1.
    boxes.push_back(TestMessageBox{hwndOwner, szText, szCaption, uType & MB_ICONMASK,
                                   uType & MB_TYPEMASK, nAnswer});
    return nAnswer;
}

void ScriptedDesktop::debugLog(int nWindow, const char *szText) {
    // Drops the oldest half at once, so that the shifting is not paid for at every entry: at 4096
    // entries 2048 go, and the new one makes 2049.
    if (debug.size() >= MAX_KEPT_ENTRIES)
        debug.erase(debug.begin(), debug.begin() + MAX_KEPT_ENTRIES / 2);
    debug.push_back(TestDebugEntry{nWindow, szText});
}

DWORD ScriptedDesktop::now() {
    return bVirtualClock ? nVirtualNow : realClock();
}

bool ScriptedDesktop::virtualClock() {
    return bVirtualClock;
}

void ScriptedDesktop::advanceClock(DWORD nMs) {
    nVirtualNow += nMs;
}

// A stall is counted only when there is no hook or the hook reports that it did nothing.
bool ScriptedDesktop::idle() {
    if (fnIdle && fnIdle())
        return true;
    nStalls++;
    return false;
}

int ScriptedDesktop::stalls() {
    return nStalls;
}

POINT ScriptedDesktop::cursor() {
    return ptCursor;
}

// Each GetCursorPos takes the next step of the script; when it is used up the left button is
// released, so that a loop waiting for the release ends.
void ScriptedDesktop::pollPointer(bool bMove) {
    // Calls with bMove false take no step and run the hook alone. With no script at all the button
    // keeps the state the test gave it.
    if (bMove && nNextStep < pointerSteps.size()) {
        const TestPointerStep &step = pointerSteps[nNextStep++];
        POINT pt{step.x, step.y};
        if (step.hwnd)
            ClientToScreen(step.hwnd, &pt);
        ptCursor = pt;
        setButtonState(VK_LBUTTON, step.bLeftDown);
        nVirtualNow += step.nAdvanceMs;
    } else if (bMove && !pointerSteps.empty()) {
        setButtonState(VK_LBUTTON, false);
    }
    if (fnPoll)
        fnPoll();
}

// The tests' desktop hears no news of the real one and shows no popups: a test makes all of it.
bool ScriptedDesktop::reportsNews() {
    return false;
}

bool ScriptedDesktop::showsPopups() {
    return false;
}

// A frame set by the test wins over the real desktop's; windows without one still get the real
// extents.
QMargins ScriptedDesktop::frameOf(HWND hwnd, QWindow *pWindow) {
    for (const auto &frame : frames)
        if (frame.first == hwnd)
            return frame.second;
    return QtDesktop::frameOf(hwnd, pWindow);
}

QRect ScriptedDesktop::screen() {
    return rcScreen.isEmpty() ? QtDesktop::screen() : rcScreen;
}

bool ScriptedDesktop::realScreen() {
    return rcScreen.isEmpty();
}

// Without a script a dialog is cancelled, as a person who is not there would leave it.
bool ScriptedDesktop::printDialog(const PRINTDLG *pPd, PrintAnswer *pAnswer) {
    printDialogs.push_back(*pPd);
    if (bWatchPrintDialogs)
        printDialogsShown.push_back(showPrintDialogOnce(pPd));
    if (printAnswers.empty())
        return false;
    TestPrintAnswer answer = printAnswers.front();
    printAnswers.pop_front();
    pAnswer->bOk = answer.bOk;
    pAnswer->bPageRange = answer.bPageRange;
    pAnswer->nFromPage = answer.nFromPage;
    pAnswer->nToPage = answer.nToPage;
    pAnswer->szPrinter = answer.szPrinter;
    pAnswer->nCopies = answer.nCopies;
    // The copies go into the answer and into its mode, which also carries collation, sides, paper
    // and the queue's options.
    pAnswer->bMode = true;
    pAnswer->mode.nCopies = answer.nCopies;
    pAnswer->mode.nCollate = answer.nCollate;
    pAnswer->mode.nDuplex = answer.nDuplex;
    pAnswer->mode.bPaper = paperByName(answer.szPaper.c_str(), &pAnswer->mode.paper);
    pAnswer->mode.options = answer.options;
    return answer.bOk;
}

bool ScriptedDesktop::fontDialog(const CHOOSEFONT *pcf, QFont *pFont) {
    // Built even when no answer is waiting, because the log needs the starting font and the faces
    // offered.
    std::unique_ptr<QFontDialog> pDialog = makeFontDialog(pcf);
    fontDialogs.push_back(fontDialogAsOpened(pDialog.get(), pcf));
    if (fontAnswers.empty())
        return false;
    TestFontAnswer answer = fontAnswers.front();
    fontAnswers.pop_front();
    if (!answer.bOk)
        return false;
    QFont font(QString::fromStdString(answer.szFace));
    // Tenths become points: 105 gives 10.5.
    font.setPointSizeF(answer.nPointSizeTenths / 10.0);
    font.setBold(answer.bBold);
    font.setItalic(answer.bItalic);
    *pFont = font;
    return true;
}

bool ScriptedDesktop::fileDialog(OPENFILENAME *, bool, QString *pszPath) {
    if (filePaths.empty())
        return false;
    std::string szPath = filePaths.front();
    filePaths.pop_front();
    *pszPath = QString::fromLocal8Bit(szPath.c_str());
    // An empty path is a scripted cancel; it uses up its place in the queue like any other answer.
    return !szPath.empty();
}

void ScriptedDesktop::windowCall(const char *szCall, HWND hwnd, long nArg1, long nArg2) {
    calls.push_back(TestWindowCall{szCall, hwnd, nArg1, nArg2});
}

void ScriptedDesktop::drawCall(const DrawCall &call) {
    if (!bRecordDrawing)
        return;
    HDC hdc = call.hdc;
    COLORREF crFill = brushColorOf(call.hbrFill);
    // A line takes its colour from the DC's pen. With a PS_NULL pen the brush colour from above
    // stays, CLR_INVALID when there is none.
    if (std::strcmp(call.szCall, "LineTo") == 0 && penOf(hdc)->nStyle != PS_NULL)
        crFill = penOf(hdc)->cr;
    draws.push_back(TestDrawCall{call.szCall, hdc->hwnd, call.x, call.y, call.x2, call.y2,
                                 call.pText ? call.pText->toStdString() : std::string(),
                                 hdc->crText, hdc->crBk, hdc->nBkMode, crFill});
}

// ---- Installing them ----

ScriptedDesktop &freshScript() {
    if (!s_pScripted)
        s_pScripted = new ScriptedDesktop;
    else
        *s_pScripted = ScriptedDesktop();
    setDesktop(s_pScripted);
    return *s_pScripted;
}

WatchedDesktop &freshWatched() {
    if (!s_pWatched)
        s_pWatched = new WatchedDesktop;
    else
        *s_pWatched = WatchedDesktop();
    setDesktop(s_pWatched);
    return *s_pWatched;
}

WatchedDesktop &watched() {
    // Read before freshWatched installs its own object, since the test for a program's desktop
    // below needs the one that was there.
    Desktop *pInstalled = installedDesktop();
    if (s_pScripted && pInstalled == s_pScripted)
        return *s_pScripted;
    if (s_pWatched && pInstalled == s_pWatched)
        return *s_pWatched;
    WatchedDesktop &w = freshWatched();
    // The program's desktop, once it runs, shows its boxes; without one they go unseen.
    w.bRealBoxes = pInstalled != nullptr;
    return w;
}

// Returns the scripted desktop with its state intact when it is already installed; otherwise
// resets and installs it first.
ScriptedDesktop &script() {
    Desktop *pInstalled = installedDesktop();
    if (s_pScripted && pInstalled == s_pScripted)
        return *s_pScripted;
    ScriptedDesktop &s = freshScript();
    // Scripts and logs set up while the watched desktop was installed move along, so a test may
    // queue a dialog script first and switch afterwards. Only the WatchedDesktop part is assigned;
    // the clock, pointer and answers stay fresh.
    if (s_pWatched && pInstalled == s_pWatched)
        static_cast<WatchedDesktop &>(s) = std::move(*s_pWatched);
    return s;
}

} // namespace platform

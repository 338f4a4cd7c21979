// A person at the keyboard of the desktop's own dialogs (Qt's print dialog and the dialogs it
// opens), on a real display: real key presses through xdotool, each made only once the person
// can see where the focus is, so that nothing waits a fixed time for the dialog to be ready.
#include "platform/testing/desktops.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <memory>

namespace {

// How often the person looks, and how long one step may take before the person gives up and
// presses Escape, so that a dialog that never shows what a step needs cannot hang the test.
const int LOOK_MS = 100;
const int STEP_LIMIT_MS = 20000;
// Tab presses one step may make: more than any of Qt's dialogs holds controls.
const int MAX_TABS = 60;

struct KeyPerson {
    std::vector<TestQtKeyStep> steps;
    size_t nStep = 0;
    int nTabs = 0;
    int nWaitedMs = 0;
    QWidget *pLastFocus = nullptr;
    bool bWaitingForFocusMove = false;
    bool bGivenUp = false;
    std::vector<std::string> log;
    QTimer timer;
};

KeyPerson *s_pPerson = nullptr;

// Key names, or "type:TEXT" for text typed as it stands.
void press(const std::string &szKeys) {
    std::string szCommand = szKeys.rfind("type:", 0) == 0
                                ? "xdotool type --delay 60 '" + szKeys.substr(5) + "'"
                                : "xdotool key --delay 60 " + szKeys;
    std::system((szCommand + " >/dev/null 2>&1").c_str());
}

std::string textOf(QWidget *p) {
    if (auto *pButton = qobject_cast<QAbstractButton *>(p))
        return pButton->text().toStdString();
    if (auto *pCombo = qobject_cast<QComboBox *>(p))
        return pCombo->currentText().toStdString();
    return std::string();
}

// "name" is a widget's object name, "text:T" a button or list box showing T.
bool isTarget(QWidget *p, const std::string &szTarget) {
    if (!p)
        return false;
    if (szTarget.rfind("text:", 0) == 0)
        return textOf(p) == szTarget.substr(5);
    return p->objectName().toStdString() == szTarget;
}

// A person who gives up leaves every dialog with Escape, the innermost first.
void giveUp(KeyPerson *pPerson, const std::string &szWhy) {
    pPerson->log.push_back("gave up: " + szWhy);
    pPerson->bGivenUp = true;
}

void look(KeyPerson *pPerson) {
    if (pPerson->bGivenUp) {
        if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
            press("Escape");
        else
            pPerson->timer.stop();
        return;
    }
    if (pPerson->nStep >= pPerson->steps.size()) {
        pPerson->timer.stop();
        return;
    }
    const TestQtKeyStep &step = pPerson->steps[pPerson->nStep];
    pPerson->nWaitedMs += LOOK_MS;
    if (pPerson->nWaitedMs > STEP_LIMIT_MS)
        return giveUp(pPerson, "no " + step.szTarget + " in " + step.szWindow);
    QWidget *pWindow = QApplication::activeWindow();
    QWidget *pFocus = QApplication::focusWidget();
    if (!pWindow || pWindow->metaObject()->className() != step.szWindow || !pFocus)
        return; // not up yet, or not active yet
    if (pPerson->bWaitingForFocusMove && pFocus == pPerson->pLastFocus)
        return; // the last Tab has not arrived yet
    pPerson->bWaitingForFocusMove = false;
    if (isTarget(pFocus, step.szTarget)) {
        pPerson->log.push_back(step.szWindow + " " + step.szTarget + ": " + step.szKeys);
        pPerson->nStep++;
        pPerson->nTabs = 0;
        pPerson->nWaitedMs = 0;
        press(step.szKeys);
        return;
    }
    if (++pPerson->nTabs > MAX_TABS)
        return giveUp(pPerson, "the focus never reached " + step.szTarget);
    pPerson->pLastFocus = pFocus;
    pPerson->bWaitingForFocusMove = true;
    press("Tab");
}

} // namespace

void TestTypeIntoQtDialogs(const std::vector<TestQtKeyStep> &steps) {
    platform::ensureApp();
    delete s_pPerson;
    s_pPerson = new KeyPerson;
    s_pPerson->steps = steps;
    QObject::connect(&s_pPerson->timer, &QTimer::timeout, [] { look(s_pPerson); });
    s_pPerson->timer.start(LOOK_MS);
}

const std::vector<std::string> &TestQtKeyLog() {
    static const std::vector<std::string> s_none;
    return s_pPerson ? s_pPerson->log : s_none;
}

bool TestQtKeysDone() {
    return s_pPerson && s_pPerson->nStep >= s_pPerson->steps.size();
}

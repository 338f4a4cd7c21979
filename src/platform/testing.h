// Hooks that let tests drive the platform layer without a person at the screen.
#pragma once

#include "platform/win.h"

#include <string>
#include <vector>

// One message box as it was shown.
struct TestMessageBox {
    HWND hwndOwner;
    std::string szText;
    std::string szCaption;
    UINT uIcon;    // MB_ICON* bits of the type
    UINT uButtons; // MB_OK, MB_OKCANCEL, ...
    int nAnswer;   // what the box returned
};

// One window call made while no window existed, or on any window: what the model asked for.
struct TestWindowCall {
    std::string szCall; // "InvalidateRect", "ShowWindow", "SendMessage"
    HWND hwnd;
    long nArg1; // bErase, nCmdShow or the message
    long nArg2; // for SendMessage: wParam
};

struct TestDebugEntry {
    int nWindow;
    std::string szText;
};

// Puts every hook back to its start: no scripted answers, empty logs, no forced failures,
// message boxes answered IDOK (or IDCANCEL for OK/Cancel boxes when told so).
void TestReset();

// Answers for the next message boxes, in order; when the script is used up, every box is
// answered with its first button (IDOK for OK and OK/Cancel boxes).
void TestScriptMessageBoxes(const std::vector<int> &answers);
const std::vector<TestMessageBox> &TestMessageBoxLog();

// The allocation named szSite fails after nSkip successful ones, nTimes times in a row
// (nTimes < 0: every time from then on).
void TestFailAllocation(const std::string &szSite, int nSkip = 0, int nTimes = -1);

const std::vector<TestWindowCall> &TestWindowCallLog();
const std::vector<TestDebugEntry> &TestDebugLog();

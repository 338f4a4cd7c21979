// Message boxes: on standard error for the batch front end, else the desktop's. This part needs
// no Qt, so that the batch front end starts without loading it.
#define QT_NO_VERSION_TAGGING // the batch front end links this without Qt
#include "platform/hooks.h"

#include <cstdio>

static bool s_bConsole = false;      // batch front end: boxes go to standard error
static int s_nConsoleAnswer = IDOK;  // its answer to questions
static CONSOLESINK s_pfnConsoleSink; // NULL: standard error

void PlatformUseConsoleMessages(int nConsoleAnswer) {
    s_bConsole = true;
    s_nConsoleAnswer = nConsoleAnswer;
}

void PlatformSetConsoleSink(CONSOLESINK pfnSink) {
    s_pfnConsoleSink = pfnSink;
}

int platform::firstButton(UINT uType) {
    return (uType & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
}

static bool isQuestion(UINT uButtons) {
    return uButtons != MB_OK;
}

static const char *answerName(int nAnswer) {
    switch (nAnswer) {
    case IDOK:
        return "OK";
    case IDCANCEL:
        return "Cancel";
    case IDYES:
        return "Yes";
    case IDNO:
        return "No";
    }
    return "?";
}

// The console's answer: the first button, or with "no" given the other one.
static int consoleAnswer(UINT uButtons) {
    if (!isQuestion(uButtons) || s_nConsoleAnswer == IDOK)
        return platform::firstButton(uButtons);
    return uButtons == MB_YESNO ? IDNO : IDCANCEL;
}

int MessageBox(HWND hwndOwner, const char *szText, const char *szCaption, UINT uType) {
    szText = szText ? szText : "";
    szCaption = szCaption ? szCaption : "";
    UINT uButtons = uType & MB_TYPEMASK;
    if (!s_bConsole) {
        platform::Desktop *pDesktop = platform::installedDesktop();
        return pDesktop ? pDesktop->messageBox(hwndOwner, szText, szCaption, uType)
                        : platform::firstButton(uType);
    }
    int nAnswer = consoleAnswer(uButtons);
    if (s_pfnConsoleSink)
        s_pfnConsoleSink(szCaption, szText, isQuestion(uButtons) ? answerName(nAnswer) : nullptr);
    else if (isQuestion(uButtons))
        std::fprintf(stderr, "%s: %s [answered %s]\n", szCaption, szText, answerName(nAnswer));
    else
        std::fprintf(stderr, "%s: %s\n", szCaption, szText);
    return nAnswer;
}

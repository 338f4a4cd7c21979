// Message boxes: scripted in tests, on standard error for the batch front end, real on the
// desktop. This part needs no Qt, so that the batch front end starts without loading it.
#define QT_NO_VERSION_TAGGING // the batch front end links this without Qt
#include "platform/hooks.h"

#include <cstdio>

int (*platform::g_pfnDesktopMessageBox)(HWND, const char *, const char *, UINT);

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

static int firstButton(UINT uButtons) {
    return uButtons == MB_YESNO ? IDYES : IDOK;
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

int MessageBox(HWND hwndOwner, const char *szText, const char *szCaption, UINT uType) {
    platform::ScriptedDesktop *pScripted = platform::scripted();
    UINT uButtons = uType & MB_TYPEMASK;
    int nAnswer = firstButton(uButtons);
    if (pScripted && pScripted->nNextAnswer < pScripted->answers.size())
        nAnswer = pScripted->answers[pScripted->nNextAnswer++];
    else if (s_bConsole && isQuestion(uButtons))
        nAnswer = s_nConsoleAnswer == IDOK ? firstButton(uButtons)
                                           : (uButtons == MB_YESNO ? IDNO : IDCANCEL);
    else if (!s_bConsole && !pScripted && platform::g_pfnDesktopMessageBox)
        nAnswer = platform::g_pfnDesktopMessageBox(hwndOwner, szText, szCaption, uType);
    if (pScripted)
        pScripted->boxes.push_back({hwndOwner, szText ? szText : "", szCaption ? szCaption : "",
                                    uType & MB_ICONMASK, uButtons, nAnswer});
    if (s_bConsole && s_pfnConsoleSink) {
        s_pfnConsoleSink(szCaption ? szCaption : "", szText ? szText : "",
                         isQuestion(uButtons) ? answerName(nAnswer) : nullptr);
    } else if (s_bConsole) {
        if (isQuestion(uButtons))
            std::fprintf(stderr, "%s: %s [answered %s]\n", szCaption, szText, answerName(nAnswer));
        else
            std::fprintf(stderr, "%s: %s\n", szCaption, szText);
    }
    return nAnswer;
}

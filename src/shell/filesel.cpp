// File selection: the companion program shows the file dialog and answers through the INI
// file, which is read when the companion ends, and polled once a second while the program's
// windows are disabled in case it answers and goes on running.
#include "shell/filesel.h"

#include "platform/alert.h"
#include "res/filefilter.h"
#include "settings/store.h"
#include "shell/state.h"
#include "shell/winmain.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

static OPENFILENAME s_ofnOpen;
static OPENFILENAME s_ofnSave;
static char s_szDialogFile[FILE_PATH_SIZE];
static char s_szDialogTitle[FILE_TITLE_SIZE];

static void prepareFileDialog(OPENFILENAME *pOfn, HWND hwnd, DWORD dwFlags) {
    *pOfn = OPENFILENAME{};
    pOfn->lStructSize = sizeof(OPENFILENAME);
    pOfn->hwndOwner = hwnd;
    pOfn->lpstrFilter = szSourceFileFilter;
    pOfn->nFilterIndex = 1;
    pOfn->lpstrFile = s_szDialogFile;
    pOfn->nMaxFile = sizeof s_szDialogFile;
    pOfn->lpstrFileTitle = s_szDialogTitle;
    pOfn->nMaxFileTitle = sizeof s_szDialogTitle;
    pOfn->lpstrDefExt = SOURCE_DEFAULT_EXT;
    pOfn->Flags = dwFlags;
}

void fnPrepareFileDialogs(HWND hwnd) {
    prepareFileDialog(&s_ofnOpen, hwnd, OFN_CREATEPROMPT | OFN_LONGNAMES);
    prepareFileDialog(&s_ofnSave, hwnd, OFN_OVERWRITEPROMPT | OFN_LONGNAMES);
}

const char *fnBareName(const char *szPath) {
    const char *szName = szPath;
    for (const char *p = szPath; *p; p++)
        if (*p == '/' || *p == '\\')
            szName = p + 1;
    return szName;
}

static void enableTopLevelWindows(BOOL bEnable) {
    for (const WindowEntry &entry : g_windowTable)
        EnableWindow(entry.hwnd, bEnable);
}

// The section of the request being answered; see PICK_SECTION_VARIABLE.
static std::string s_szSection;

static int readStatus() {
    return (int)GetPrivateProfileInt(s_szSection.c_str(), INI_KEY_STATUS, PICK_STATUS_RUNNING,
                                     INI_FILE);
}

// A new request's section, told to the companion through its environment.
static void beginRequest() {
    static unsigned s_nRequests;
    s_szSection = std::string(INI_SEC_FILENAME32) + "." + std::to_string(getpid()) + "." +
                  std::to_string(++s_nRequests);
    setenv(PICK_SECTION_VARIABLE, s_szSection.c_str(), 1);
}

// The user is told why no dialog came, or why it went without an answer, naming the program
// that was run: otherwise Read File would only seem to do nothing.
static void reportCompanion(HWND hwnd, const char *szWhat, const char *szWhy) {
    char szProgram[FILE_PATH_SIZE];
    PlatformProgramPath(PICKFILE_COMMAND, szProgram, sizeof szProgram);
    char szText[2 * FILE_PATH_SIZE];
    std::snprintf(szText, sizeof szText, "The file selection program %s %s: %s", szProgram, szWhat,
                  szWhy);
    fnAlert(hwnd, szText);
}

// Takes only the window's timer messages until "status" holds an answer. A companion that
// could not start, or that ended without answering, counts as a cancel: the program must not
// stay waiting with its windows disabled. One that ended in failure is reported; one that ended
// well without an answer had nothing to say.
static int waitForAnswer(HWND hwnd) {
    UINT uCompanion = WinExec(PICKFILE_COMMAND, SW_HIDE);
    if (uCompanion < 32) {
        reportCompanion(hwnd, "could not be started", PlatformExecFailure());
        return PICK_STATUS_CANCELLED;
    }
    // The companion answers and exits: waiting for the next tick after that was most of the time
    // between the user's choice and the file on the screen.
    NotifyProgramEnd(uCompanion, hwnd, PICK_TIMER_ID);
    MSG msg;
    while (GetMessage(&msg, hwnd, WM_TIMER, WM_TIMER)) {
        // Whether it ended is asked before the status is read, so an answer written just before
        // the end is still taken.
        bool bEnded = GetModuleUsage(uCompanion) == 0;
        int nStatus = readStatus();
        if (nStatus != PICK_STATUS_RUNNING)
            return nStatus;
        if (bEnded) {
            char szHow[64];
            if (PlatformProgramFailed(uCompanion, szHow, sizeof szHow))
                reportCompanion(hwnd, "ended without an answer", szHow);
            return PICK_STATUS_CANCELLED;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return PICK_STATUS_CANCELLED;
}

// The mask file is opened by bare name, so the source file's directory becomes current. A
// directory that cannot be entered is left alone: loading opens the file by its full path.
static void enterDirectory(const char *szFilePath) {
    const char *szName = fnBareName(szFilePath);
    if (szName == szFilePath)
        return;
    std::string szDirectory(szFilePath, (size_t)(szName - szFilePath));
    if (chdir(szDirectory.c_str()) != 0)
        return;
}

int fnPickFile(HWND hwnd, char *szFilePath, char *szFileName, char *szFileTitle) {
    if (!SetTimer(hwnd, PICK_TIMER_ID, PICK_TIMER_PERIOD, nullptr)) {
        fnAlert(hwnd, "No more internal timers available!");
        return 0;
    }
    beginRequest();
    // The companion answers in the same file: where this cannot be written, neither can its
    // answer, and the choice the user is about to make would be lost.
    errno = 0;
    if (!WritePrivateProfileString(s_szSection.c_str(), INI_KEY_STATUS, "0", INI_FILE)) {
        int nErrno = errno;
        KillTimer(hwnd, PICK_TIMER_ID);
        std::string szText = "The file selection could not be started: the settings file cannot "
                             "be written";
        if (nErrno)
            szText += std::string(" (") + std::strerror(nErrno) + ")";
        fnAlert(hwnd, szText.c_str());
        return 0;
    }
    enableTopLevelWindows(FALSE);
    int nStatus = waitForAnswer(hwnd);
    KillTimer(hwnd, PICK_TIMER_ID);
    enableTopLevelWindows(TRUE);
    if (nStatus != PICK_STATUS_CANCELLED) {
        GetPrivateProfileString(s_szSection.c_str(), INI_KEY_FILENAME, "", szFilePath,
                                FILE_PATH_SIZE, INI_FILE);
        GetPrivateProfileString(s_szSection.c_str(), INI_KEY_TITLENAME, "", szFileTitle,
                                FILE_TITLE_SIZE, INI_FILE);
    }
    // The answer is taken; its section would only pile up in the settings.
    WritePrivateProfileString(s_szSection.c_str(), nullptr, nullptr, INI_FILE);
    if (nStatus == PICK_STATUS_CANCELLED)
        return 0;
    std::strcpy(szFileName, fnBareName(szFilePath));
    enterDirectory(szFilePath);
    return 1;
}

int fnTakeGivenFile(HWND hwnd, const char *szGiven, char *szFilePath, char *szFileName,
                    char *szFileTitle) {
    std::string szPath = szGiven;
    if (szPath.empty() || szPath[0] != '/') {
        char szCwd[PATH_MAX];
        if (getcwd(szCwd, sizeof szCwd))
            szPath = std::string(szCwd) + (szPath.empty() ? "" : "/") + szPath;
    }
    if (szPath.size() >= FILE_PATH_SIZE) {
        fnAlert(hwnd, "Not reading file: its path is too long", szGiven);
        return 0;
    }
    std::strcpy(szFilePath, szPath.c_str());
    std::strcpy(szFileName, fnBareName(szFilePath));
    std::snprintf(szFileTitle, FILE_TITLE_SIZE, "%s", szFileName);
    enterDirectory(szFilePath);
    return 1;
}

// pickfile: the file-selection companion. It shows the file dialog and answers in the
// "FileName32" section of TLYQUILL.INI: the chosen file's path and title, and "status" last,
// since the waiting program takes any status other than 0 as the whole answer.
#include "app/infoopts.h"
#include "platform/win.h"
#include "res/filefilter.h"
#include "settings/store.h"
#include "shell/filesel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#define PICK_STATUS_CHOSEN "1"
#define PICK_STATUS_CANCEL "2"

static const char s_szUsage[] =
    "usage: pickfile\n"
    "The file-selection companion of tallyquill, which starts it for Read File: shows the file\n"
    "dialog and answers in the [FileName32] section of TLYQUILL.INI in the Tallyquill home.\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n";

static bool writeAnswer(const char *szKey, const char *szValue) {
    static const std::string s_szSection = fnAnswerSection(std::getenv(PICK_SECTION_VARIABLE));
    return WritePrivateProfileString(s_szSection.c_str(), szKey, szValue, INI_FILE) != FALSE;
}

// The filter the user chose last is this companion's own memory, kept for the session of the
// program that started it (its parent): the exchange with the program stays the three keys it
// has always been. A session is told by the parent's id and its start time, so that a later
// program given the same id is not taken for it.
#define PICK_MEMORY_FILE "PICKFILE.INI"
#define PICK_SEC_SESSION "Session"
#define PICK_KEY_PROGRAM "program"
#define PICK_KEY_FILTER "filterindex"

static std::string sessionOfParent() {
    pid_t pid = getppid();
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string szLine;
    std::getline(stat, szLine);
    // The fields after the command name, which is in parentheses and may hold anything; the
    // start time is the 22nd field of the line, the 20th after the name.
    size_t n = szLine.rfind(')');
    if (n == std::string::npos)
        return "";
    std::istringstream fields(szLine.substr(n + 1));
    std::string szField;
    for (int i = 0; i < 20 && fields >> szField; i++) {
    }
    return fields ? std::to_string(pid) + ":" + szField : "";
}

static DWORD rememberedFilter(const std::string &szSession) {
    char szStored[64];
    GetPrivateProfileString(PICK_SEC_SESSION, PICK_KEY_PROGRAM, "", szStored, sizeof szStored,
                            PICK_MEMORY_FILE);
    if (szSession.empty() || szSession != szStored)
        return 1;
    return std::max(GetPrivateProfileInt(PICK_SEC_SESSION, PICK_KEY_FILTER, 1, PICK_MEMORY_FILE),
                    1u);
}

// A memory that cannot be written costs only the filter: the answer goes out all the same.
static void rememberFilter(const std::string &szSession, DWORD nFilter) {
    if (szSession.empty())
        return;
    WritePrivateProfileString(PICK_SEC_SESSION, PICK_KEY_PROGRAM, szSession.c_str(),
                              PICK_MEMORY_FILE);
    WritePrivateProfileString(PICK_SEC_SESSION, PICK_KEY_FILTER, std::to_string(nFilter).c_str(),
                              PICK_MEMORY_FILE);
}

int main(int argc, char **argv) {
    if (argc > 1) {
        if (fnAnswerInfoOption(argv[1], "pickfile", s_szUsage))
            return fnInfoStatus();
        std::fprintf(stderr, "pickfile: takes no arguments, only --help or --version\n");
        std::fputs(s_szUsage, stderr);
        return 2;
    }
    static char szFile[260];
    static char szTitle[512];
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = szSourceFileFilter;
    std::string szSession = sessionOfParent();
    ofn.nFilterIndex = rememberedFilter(szSession);
    ofn.lpstrFile = szFile;
    ofn.nMaxFile = sizeof szFile;
    ofn.lpstrFileTitle = szTitle;
    ofn.nMaxFileTitle = sizeof szTitle;
    ofn.lpstrDefExt = SOURCE_DEFAULT_EXT;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_LONGNAMES;
    if (!GetOpenFileName(&ofn))
        return writeAnswer(INI_KEY_STATUS, PICK_STATUS_CANCEL) ? 0 : 1;
    rememberFilter(szSession, ofn.nFilterIndex);
    // Without the path and title the waiting program must not be told that a file was chosen;
    // it takes the missing status as a cancel once this program has ended.
    if (!writeAnswer(INI_KEY_FILENAME, szFile) || !writeAnswer(INI_KEY_TITLENAME, szTitle))
        return 1;
    return writeAnswer(INI_KEY_STATUS, PICK_STATUS_CHOSEN) ? 0 : 1;
}

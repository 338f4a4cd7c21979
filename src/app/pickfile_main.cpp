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
    // The filter the user chose last in the program's session, when it hands one over.
    ofn.nFilterIndex =
        std::max(GetPrivateProfileInt(INI_SEC_FILENAME32, INI_KEY_FILTER, 1, INI_FILE), 1u);
    ofn.lpstrFile = szFile;
    ofn.nMaxFile = sizeof szFile;
    ofn.lpstrFileTitle = szTitle;
    ofn.nMaxFileTitle = sizeof szTitle;
    ofn.lpstrDefExt = SOURCE_DEFAULT_EXT;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_LONGNAMES;
    if (!GetOpenFileName(&ofn))
        return writeAnswer(INI_KEY_STATUS, PICK_STATUS_CANCEL) ? 0 : 1;
    // Without the path and title the waiting program must not be told that a file was chosen;
    // it takes the missing status as a cancel once this program has ended.
    char szFilter[16];
    std::snprintf(szFilter, sizeof szFilter, "%lu", (unsigned long)ofn.nFilterIndex);
    if (!writeAnswer(INI_KEY_FILTER, szFilter) || !writeAnswer(INI_KEY_FILENAME, szFile) ||
        !writeAnswer(INI_KEY_TITLENAME, szTitle))
        return 1;
    return writeAnswer(INI_KEY_STATUS, PICK_STATUS_CHOSEN) ? 0 : 1;
}

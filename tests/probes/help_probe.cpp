// Opens the help contents as the Help command does and prints what the help window shows: the
// page's path on the first line, then its text. Exits 0 when the page was found. Built beside
// the desktop program, so that it looks for the pages from where the program does.
#include "platform/testing.h"

#include <cstdio>

int main() {
    BOOL bFound = WinHelp(nullptr, "tlyq.hlp", HELP_CONTENTS, 0);
    std::printf("%s\n%s\n", TestHelpPage().c_str(), TestHelpText().c_str());
    return bFound ? 0 : 1;
}

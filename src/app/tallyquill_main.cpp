// tallyquill: the desktop program.
#include "res/resources.h"
#include "shell/winmain.h"

int main(int argc, char **argv) {
    fnAddResources();
    return PlatformRunWinMain(argc, argv, WinMain);
}

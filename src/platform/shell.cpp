// The task's entry, starting other programs, the help window, and the 3-D library's calls.
#include "platform/widgets.h"
#include "platform/wnd.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QSocketNotifier>
#include <QTextBrowser>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

struct INSTANCE {
    int nUnused;
};

namespace {

INSTANCE s_instance{0};

struct Shell {
    std::set<pid_t> running;   // programs started and not yet seen to end
    std::map<pid_t, int> ends; // programs seen to end: their wait status
    std::string szExecFailure; // why the last WinExec could not start its program; empty
    // The help window; its file path is the page it shows (where it looked first for one it did
    // not find), empty while it is closed.
    QTextBrowser *pHelp = nullptr;
};

Shell &sh() {
    static Shell *p = new Shell;
    return *p;
}

void closeHelp();

// Escape closes the help window, as it closes the program's dialogs.
class HelpBrowser : public QTextBrowser {
  protected:
    void keyPressEvent(QKeyEvent *pEvent) override {
        if (pEvent->key() == Qt::Key_Escape && pEvent->modifiers() == Qt::NoModifier) {
            closeHelp();
            return;
        }
        QTextBrowser::keyPressEvent(pEvent);
    }
};

QString baseName(const QString &szProgram) {
    int n = std::max(szProgram.lastIndexOf('/'), szProgram.lastIndexOf('\\'));
    QString sz = szProgram.mid(n + 1);
    if (sz.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        sz.chop(4);
    return sz;
}

// The command as this system runs it: ".exe" names become the program beside this one (or on
// the PATH), and the companion can be replaced for a test or an installation.
QStringList resolve(const char *szCmdLine) {
    QStringList args = QProcess::splitCommand(QString::fromLocal8Bit(szCmdLine));
    if (args.isEmpty())
        return args;
    QString szName = baseName(args[0]);
    const char *szPick = std::getenv("TALLYQUILL_PICKFILE");
    if (szName.compare(QLatin1String("pickfile"), Qt::CaseInsensitive) == 0 && szPick && *szPick) {
        QStringList pick = QProcess::splitCommand(QString::fromLocal8Bit(szPick));
        return pick + args.mid(1);
    }
    if (args[0].contains('/') && !args[0].endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        return args;
    QString szBeside = QCoreApplication::applicationDirPath() + "/" + szName;
    args[0] = QFileInfo(szBeside).isExecutable() ? szBeside : szName;
    return args;
}

// The folders that may hold the help pages, in the order they are tried. $TALLYQUILL_HELP_DIR,
// when set, is the only one: whoever sets it means those pages. Otherwise "help" beside the
// program, where the build puts a copy in every build folder, then the data folder of the
// installation the program belongs to, found from its bin folder so that any prefix given to
// the installation works.
QStringList helpDirectories() {
    const char *szDir = std::getenv("TALLYQUILL_HELP_DIR");
    if (szDir && *szDir)
        return QStringList{QString::fromLocal8Bit(szDir)};
    QString szApp = QCoreApplication::applicationDirPath();
    return QStringList{QDir::cleanPath(szApp + "/help"),
                       QDir::cleanPath(szApp + "/" TQ_HELP_FROM_BIN)};
}

// What the window says when no folder has the page: every place looked in, and how to name
// another.
QString notFoundText(const QString &szPage, const QStringList &dirs) {
    QString sz = QStringLiteral("The help page %1 could not be found. Looked in:\n").arg(szPage);
    for (const QString &szDir : dirs)
        sz += QStringLiteral("    %1\n").arg(szDir);
    sz += QStringLiteral("\nSet TALLYQUILL_HELP_DIR to the folder that holds the help pages.");
    return sz;
}

void closeHelp() {
    Shell &shell = sh();
    if (shell.pHelp) {
        shell.pHelp->hide();
        shell.pHelp->setWindowFilePath(QString());
    }
}

BOOL showHelp(const QString &szPage) {
    Shell &shell = sh();
    if (!shell.pHelp) {
        shell.pHelp = new HelpBrowser;
        shell.pHelp->setWindowFlags(Qt::Window);
        shell.pHelp->resize(560, 480);
        shell.pHelp->setOpenExternalLinks(true);
    }
    QStringList dirs = helpDirectories();
    QString szPath = dirs.front() + "/" + szPage;
    for (const QString &szDir : dirs) {
        if (QFileInfo(szDir + "/" + szPage).isFile()) {
            szPath = szDir + "/" + szPage;
            break;
        }
    }
    BOOL bFound = QFileInfo(szPath).isFile();
    if (bFound) {
        shell.pHelp->setSearchPaths(QStringList{QFileInfo(szPath).path()});
        shell.pHelp->setSource(QUrl::fromLocalFile(szPath));
        QString szTitle = shell.pHelp->documentTitle();
        shell.pHelp->setWindowTitle(szTitle.isEmpty() ? QStringLiteral("Tallyquill Help")
                                                      : szTitle);
    } else {
        shell.pHelp->setPlainText(notFoundText(szPage, dirs));
        shell.pHelp->setWindowTitle(QStringLiteral("Tallyquill Help"));
    }
    shell.pHelp->setWindowFilePath(szPath);
    shell.pHelp->show();
    shell.pHelp->raise();
    return bFound;
}

} // namespace

HINSTANCE PlatformInstance() {
    return &s_instance;
}

int PlatformRunWinMain(int argc, char **argv, WINMAINPROC pfnWinMain) {
    if (!QCoreApplication::instance()) {
        QString szProgram = QFileInfo(QString::fromLocal8Bit(argc > 0 ? argv[0] : "")).fileName();
        if (!platform::makeApplication(argc, argv, szProgram.toLocal8Bit().constData()))
            return 1;
    }
    // The program meets the real desktop, message boxes included; a desktop installed before it
    // started (the tests') stays.
    if (!platform::installedDesktop())
        platform::setDesktop(&platform::qtDesktop());
    std::string szCmdLine;
    for (int i = 1; i < argc; i++) {
        if (i > 1)
            szCmdLine += ' ';
        szCmdLine += argv[i];
    }
    return pfnWinMain(PlatformInstance(), nullptr, szCmdLine.data(), SW_SHOWNORMAL);
}

// The started program learns which of our windows it works for, as the X window id in
// TALLYQUILL_PARENT_WINDOW, so that its own dialog can stay in front of that window while the
// window waits for it. Only X window ids mean anything to another program.
static std::vector<std::string> childEnvironment() {
    std::vector<std::string> env;
    for (char **p = environ; p && *p; p++)
        if (std::strncmp(*p, PARENT_WINDOW_VARIABLE "=", sizeof PARENT_WINDOW_VARIABLE) != 0)
            env.push_back(*p);
    HWND hwndTop = platform::topLevelOf(GetActiveWindow());
    if (hwndTop && hwndTop->pFrame && QGuiApplication::platformName() == QLatin1String("xcb"))
        env.push_back(PARENT_WINDOW_VARIABLE "=" + std::to_string(hwndTop->pFrame->winId()));
    return env;
}

UINT WinExec(const char *szCmdLine, UINT) {
    if (!szCmdLine)
        return 2;
    platform::ensureApp();
    platform::desktop().programStarted(szCmdLine);
    QStringList args = resolve(szCmdLine);
    if (args.isEmpty())
        return 2;
    std::vector<QByteArray> bytes;
    for (const QString &sz : args)
        bytes.push_back(sz.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = childEnvironment();
    std::vector<char *> envp;
    for (std::string &sz : env)
        envp.push_back(sz.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    int nError = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data());
    if (nError != 0) {
        sh().szExecFailure = std::strerror(nError);
        return 2;
    }
    sh().szExecFailure.clear();
    sh().running.insert(pid);
    return (UINT)pid;
}

int PlatformProgramPath(const char *szCmdLine, char *szOut, int nSize) {
    if (!szOut || nSize <= 0)
        return 0;
    QStringList args = resolve(szCmdLine ? szCmdLine : "");
    QByteArray bytes = args.isEmpty() ? QByteArray() : args[0].toLocal8Bit();
    int n = std::min((int)bytes.size(), nSize - 1);
    std::memcpy(szOut, bytes.constData(), (size_t)n);
    szOut[n] = '\0';
    return n;
}

const char *PlatformExecFailure() {
    return sh().szExecFailure.c_str();
}

BOOL PlatformProgramFailed(UINT uProgram, char *szHow, int nSize) {
    if (!szHow || nSize <= 0)
        return FALSE;
    szHow[0] = '\0';
    auto it = sh().ends.find((pid_t)uProgram);
    if (it == sh().ends.end())
        return FALSE;
    int nStatus = it->second;
    if (WIFSIGNALED(nStatus))
        std::snprintf(szHow, (size_t)nSize, "killed by signal %d", WTERMSIG(nStatus));
    else if (WIFEXITED(nStatus) && WEXITSTATUS(nStatus) != 0)
        std::snprintf(szHow, (size_t)nSize, "exit status %d", WEXITSTATUS(nStatus));
    else
        return FALSE;
    return TRUE;
}

int GetModuleUsage(UINT uProgram) {
    Shell &shell = sh();
    pid_t pid = (pid_t)uProgram;
    if (!shell.running.count(pid))
        return 0;
    int nStatus = 0;
    pid_t r = waitpid(pid, &nStatus, WNOHANG);
    if (r == 0)
        return 1;
    shell.running.erase(pid);
    if (r == pid)
        shell.ends[pid] = nStatus;
    return 0;
}

// The kernel makes a process descriptor readable when the process ends, which Qt's loop waits
// on with everything else; the waiting loop is then told at once instead of at its next tick.
BOOL NotifyProgramEnd(UINT uProgram, HWND hwnd, UINT uTimerId) {
    pid_t pid = (pid_t)uProgram;
    if (!sh().running.count(pid) || !IsWindow(hwnd))
        return FALSE;
#ifdef SYS_pidfd_open
    int fd = (int)syscall(SYS_pidfd_open, pid, 0);
    if (fd < 0)
        return FALSE;
    QSocketNotifier *pNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(pNotifier, &QSocketNotifier::activated, [pNotifier, fd, hwnd, uTimerId] {
        pNotifier->setEnabled(false);
        pNotifier->deleteLater();
        close(fd);
        if (IsWindow(hwnd))
            PostMessage(hwnd, WM_TIMER, uTimerId, 0);
    });
    return TRUE;
#else
    return FALSE;
#endif
}

BOOL WinHelp(HWND, const char *, UINT uCommand, DWORD dwData) {
    platform::ensureApp();
    switch (uCommand) {
    case HELP_QUIT:
        closeHelp();
        return TRUE;
    case HELP_CONTEXT:
        return showHelp(QStringLiteral("topic%1.html").arg(dwData));
    case HELP_CONTENTS:
    case HELP_HELPONHELP:
        return showHelp(QStringLiteral("contents.html"));
    }
    return FALSE;
}

BOOL Ctl3dRegister(HINSTANCE) {
    return TRUE;
}

BOOL Ctl3dAutoSubclass(HINSTANCE) {
    return TRUE;
}

BOOL Ctl3dUnregister(HINSTANCE) {
    return TRUE;
}

namespace platform {

void resetShell() {
    closeHelp();
}

} // namespace platform

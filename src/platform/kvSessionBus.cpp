#include "kvSessionBus.h"

#include <QStandardPaths>
#include <QStringList>

#include <sys/stat.h>

#include <cstdlib>

namespace kv {

namespace {

bool isSocket(const std::string &AFile)
{
    struct stat st
    {
    };
    return stat(AFile.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

} // namespace

bool sessionBusLaunchCannotSucceed(const char *AAddress, const char *ARuntimeDir, const char *APath,
                                   const std::string &ALauncherDir)
{
    if (AAddress)
        return false;
    if (ARuntimeDir && *ARuntimeDir && isSocket(std::string(ARuntimeDir) + "/bus"))
        return false;
    // The folders the library tries: its own first, then the search path as
    // the C library's execvp() reads it (an empty folder is the current one).
    QStringList dirs = QString::fromLocal8Bit(APath ? APath : "/bin:/usr/bin").split(QLatin1Char(':'));
    for (QString &dir : dirs)
        if (dir.isEmpty())
            dir = QStringLiteral(".");
    if (!ALauncherDir.empty())
        dirs.prepend(QString::fromStdString(ALauncherDir));
    return QStandardPaths::findExecutable(QStringLiteral("dbus-launch"), dirs).isEmpty();
}

void skipSessionBusLaunchThatCannotSucceed()
{
    if (sessionBusLaunchCannotSucceed(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"),
                                      std::getenv("PATH")))
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

} // namespace kv

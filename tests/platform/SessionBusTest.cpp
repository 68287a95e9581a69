// The session bus at a program's start: when asking for it would fork the
// process for dbus-launch in vain, and what the D-Bus library makes of the
// address the program then names (its own client, dbus-send, is the judge).
#include "kvSessionBus.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// A folder with a file named dbus-launch, executable or not.
void MakeLauncher(const QString &ADir, bool AExecutable)
{
    QFile f(ADir + QStringLiteral("/dbus-launch"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 1\n");
    f.close();
    f.setPermissions(AExecutable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                 : QFile::ReadOwner | QFile::WriteOwner);
}

// A listening socket named bus in ADir, as a user bus is; closed when the test ends.
struct TBusSocket
{
    int Fd = -1;
    explicit TBusSocket(const QString &ADir)
    {
        Fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray path = (ADir + QStringLiteral("/bus")).toLocal8Bit();
        std::strncpy(addr.sun_path, path.constData(), sizeof(addr.sun_path) - 1);
        if (Fd < 0 || bind(Fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0 || listen(Fd, 1) != 0)
            ADD_FAILURE() << "no socket at " << path.constData();
    }
    ~TBusSocket()
    {
        if (Fd >= 0)
            close(Fd);
    }
};

// An environment variable set or unset for one test, and put back after it.
struct TEnvVar
{
    std::string Name;
    std::optional<std::string> Old;
    TEnvVar(const char *AName, const char *AValue) : Name(AName)
    {
        if (const char *v = std::getenv(AName))
            Old = v;
        if (AValue)
            setenv(AName, AValue, 1);
        else
            unsetenv(AName);
    }
    ~TEnvVar()
    {
        if (Old)
            setenv(Name.c_str(), Old->c_str(), 1);
        else
            unsetenv(Name.c_str());
    }
};

bool LauncherInstalled()
{
    return access("/usr/bin/dbus-launch", X_OK) == 0;
}

TEST(SessionBusLaunch, IsInVainOnlyWithNoAddressNoUserBusAndNoLauncher)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();
    for (const char *d : {"launcher", "plain", "empty", "runtime", "fileruntime"})
        ASSERT_TRUE(QDir(root).mkpath(QString::fromLatin1(d)));
    MakeLauncher(root + QStringLiteral("/launcher"), true);
    MakeLauncher(root + QStringLiteral("/plain"), false);
    TBusSocket bus(root + QStringLiteral("/runtime"));
    QFile notSocket(root + QStringLiteral("/fileruntime/bus"));
    ASSERT_TRUE(notSocket.open(QIODevice::WriteOnly));
    notSocket.close();
    const std::string r = root.toStdString();
    const std::string empty = r + "/empty", launcher = r + "/launcher", plain = r + "/plain";
    const std::string runtime = r + "/runtime", fileRuntime = r + "/fileruntime";
    const std::string bothPaths = empty + ":" + launcher;
    struct TCase
    {
        const char *What;
        const char *Address;
        const char *RuntimeDir;
        const char *Path;
        std::string LauncherDir;
        bool InVain;
    };
    const TCase cases[] = {
        {"nothing to find the bus by", nullptr, nullptr, empty.c_str(), empty, true},
        {"an address named", "unix:path=/run/user/1000/bus", nullptr, empty.c_str(), empty, false},
        {"an empty address is the library's to read", "", nullptr, empty.c_str(), empty, false},
        {"a user bus in the runtime folder", nullptr, runtime.c_str(), empty.c_str(), empty, false},
        {"a file that is no socket in the runtime folder", nullptr, fileRuntime.c_str(), empty.c_str(), empty, true},
        {"dbus-launch in the library's folder", nullptr, nullptr, empty.c_str(), launcher, false},
        {"dbus-launch in a later folder of the search path", nullptr, nullptr, bothPaths.c_str(), empty, false},
        {"a dbus-launch that is not executable", nullptr, nullptr, plain.c_str(), plain, true},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(kv::sessionBusLaunchCannotSucceed(c.Address, c.RuntimeDir, c.Path, c.LauncherDir), c.InVain)
            << c.What;
}

TEST(SessionBusLaunch, TheStartNamesNoBusOnlyWhereTheLaunchCannotSucceed)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string emptyPath = tmp.path().toStdString();
    {
        const TEnvVar address("DBUS_SESSION_BUS_ADDRESS", nullptr);
        const TEnvVar runtime("XDG_RUNTIME_DIR", nullptr);
        const TEnvVar path("PATH", emptyPath.c_str());
        kv::skipSessionBusLaunchThatCannotSucceed();
        const char *now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (LauncherInstalled())
            EXPECT_EQ(now, nullptr) << "dbus-launch is installed: the library may start a bus";
        else
            EXPECT_STREQ(now, "disabled:");
    }
    {
        const TEnvVar address("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus");
        const TEnvVar path("PATH", emptyPath.c_str());
        kv::skipSessionBusLaunchThatCannotSucceed();
        EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/run/user/1000/bus");
    }
}

// What the library's own client says when asked for the session bus: with the
// address the start names, no bus at once; with none (and no launcher), the
// fork for dbus-launch that the start avoids.
TEST(SessionBusLaunch, TheLibraryRefusesTheAddressWithoutLaunching)
{
    const QString send = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    ASSERT_FALSE(send.isEmpty()) << "dbus-send (package dbus-bin) is not installed";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    auto ask = [&](const QString &AAddress) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        if (!AAddress.isEmpty())
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), AAddress);
        // A display to launch for (none is listening there) and no launcher on the path.
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":64999"));
        env.insert(QStringLiteral("PATH"), tmp.path());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(send, {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                       QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
                       QStringLiteral("org.freedesktop.DBus.Peer.Ping")});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_NE(p.exitCode(), 0);
        return QString::fromLocal8Bit(p.readAllStandardError());
    };
    const QString named = ask(QStringLiteral("disabled:"));
    EXPECT_TRUE(named.contains(QStringLiteral("address"))) << named.toStdString();
    EXPECT_FALSE(named.contains(QStringLiteral("dbus-launch"))) << named.toStdString();
    if (!LauncherInstalled()) {
        const QString none = ask(QString());
        EXPECT_TRUE(none.contains(QStringLiteral("dbus-launch"))) << none.toStdString();
    }
}

} // namespace

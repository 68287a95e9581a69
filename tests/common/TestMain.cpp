// Shared main of every test executable: one QApplication for widget and
// painting tests, a private settings folder, a private temporary folder.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Tests never touch the user's settings, data, trash or caches.
    QTemporaryDir configHome;
    QTemporaryDir dataHome;
    QTemporaryDir cacheHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    qputenv("XDG_CACHE_HOME", cacheHome.path().toLocal8Bit());
    // The program as started on the machine itself, whatever session runs the
    // tests (a remote session makes the main window warn at its start).
    for (const char *v : {"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY", "XRDP_SESSION"})
        qunsetenv(v);

    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Ekor"));
    QCoreApplication::setApplicationName(QStringLiteral("Kalvora3DTests"));
    return RUN_ALL_TESTS();
}

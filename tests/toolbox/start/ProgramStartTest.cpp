// Each program started as a new user would (empty home, settings and cache
// folders) on a virtual display of its own shows its main window. The screen is
// grabbed (ImageMagick) and the window found on it; the toolbox's and the well editor's
// windows are also compared with a reference picture, with a tolerance.
#include "TestUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QSize>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Bounding box of the pixels that differ from the empty (black) screen.
QRect ContentBox(const QImage &AImage)
{
    int x0 = AImage.width(), y0 = AImage.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < AImage.height(); y += 2) {
        const QRgb *line = reinterpret_cast<const QRgb *>(AImage.constScanLine(y));
        for (int x = 0; x < AImage.width(); x += 2)
            if ((line[x] & 0xFFFFFF) != 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

QImage Thumbnail(const QImage &AImage)
{
    return AImage.scaled(48, 36, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Grayscale8);
}

double MeanDifference(const QImage &A, const QImage &B)
{
    double sum = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x)
            sum += std::abs(qGray(A.pixel(x, y)) - qGray(B.pixel(x, y)));
    return sum / (A.width() * A.height());
}

// A virtual screen of this test's own, so the windows of tests running beside
// it cannot show on the grabbed screen. Xvfb takes the first free display
// number itself and writes it to its output once it accepts clients, so two
// tests starting at once never pick the same one. It runs without resetting
// when its last client leaves: a client that connects while the server resets
// is turned away, and the program under test would end without a window.
class TPrivateDisplay
{
public:
    TPrivateDisplay()
    {
        FServer.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!FServer.waitForStarted(5000))
            return;
        QByteArray number;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000 && FServer.state() == QProcess::Running && !number.contains('\n')) {
            FServer.waitForReadyRead(200);
            number += FServer.readAllStandardOutput();
        }
        bool ok = false;
        const int n = number.trimmed().toInt(&ok);
        if (ok && FServer.state() == QProcess::Running)
            FName = QStringLiteral(":%1").arg(n);
        else {
            FServer.kill();
            FServer.waitForFinished(2000);
        }
    }
    ~TPrivateDisplay()
    {
        FServer.terminate();
        if (!FServer.waitForFinished(5000)) {
            FServer.kill();
            FServer.waitForFinished(2000);
        }
    }
    // ":N", empty when no server could start.
    const QString &Name() const { return FName; }

private:
    QProcess FServer;
    QString FName;
};

struct Started
{
    QImage Window;
    QRect Box;
};

// The environment of a new user (empty home, settings and cache folders) on
// the display.
QProcessEnvironment NewUserEnvironment(const QTemporaryDir &AHome, const QString &ADisplay)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ADisplay);
    env.insert("HOME", AHome.path());
    for (const char *v : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        env.insert(v, AHome.filePath(QString::fromLatin1(v).toLower()));
    env.insert("TMPDIR", AHome.filePath("tmp"));
    QDir(AHome.path()).mkpath("tmp");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("LIBGL_ALWAYS_SOFTWARE", "1");
    return env;
}

// Starts AProgram (a path, or a program of the build by name) with AArgs as
// a new user on the display; true once it runs.
bool StartAsNewUser(QProcess &AProcess, const QString &AProgram, const QStringList &AArgs, const QTemporaryDir &AHome,
                    const QString &ADisplay)
{
    AProcess.setProcessEnvironment(NewUserEnvironment(AHome, ADisplay));
    AProcess.setProgram(AProgram.contains(u'/') ? AProgram : QDir(kvtest::binDir()).filePath(AProgram));
    AProcess.setArguments(AArgs);
    AProcess.start();
    return AProcess.waitForStarted(20000);
}

// Starts the program and waits (up to a minute) until a window of at least
// 400 x 300 pixels stands still on the screen.
Started StartAndGrab(const QString &AProgram, const QTemporaryDir &AHome, const QString &ADisplay)
{
    QProcess p;
    Started s;
    if (!StartAsNewUser(p, AProgram, {}, AHome, ADisplay))
        return s;
    const QString shotFile = AHome.filePath("shot.png");
    QRect last;
    int stable = 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000 && p.state() == QProcess::Running) {
        p.waitForFinished(300);
        // The screen as the X server has it (ImageMagick's import), whatever platform this test runs on.
        if (kvtest::runProgram("import", {"-display", ADisplay, "-window", "root", shotFile}) != 0)
            continue;
        const QImage shot = QImage(shotFile).convertToFormat(QImage::Format_RGB32);
        const QRect box = ContentBox(shot);
        if (box.width() >= 400 && box.height() >= 300 && box == last) {
            if (++stable >= 3) {
                s.Box = box;
                s.Window = shot.copy(box);
                break;
            }
        } else {
            stable = 0;
        }
        last = box;
    }
    p.kill();
    p.waitForFinished(5000);
    return s;
}

} // namespace

TEST(ProgramStart, EachProgramShowsItsMainWindow)
{
    if (!kvtest::haveProgram("Xvfb") || !kvtest::haveProgram("import"))
        GTEST_SKIP() << "needs Xvfb and ImageMagick's import";
    const TPrivateDisplay display;
    ASSERT_FALSE(display.Name().isEmpty()) << "no virtual display could start";
    struct Case
    {
        const char *Program;
        const char *Reference;
    } cases[] = {
        {"Kalvora3D", nullptr},
        {"Kalvora3DToolbox", "toolbox-start.png"},
        {"Mardoc", "mardoc-start.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Program);
        QTemporaryDir home;
        const Started s = StartAndGrab(QString::fromLatin1(c.Program), home, display.Name());
        ASSERT_FALSE(s.Window.isNull()) << "no main window appeared";
        // A window, not a flat area: it has several distinct shades.
        QSet<QRgb> shades;
        const QImage small = s.Window.scaled(64, 48);
        for (int y = 0; y < small.height(); ++y)
            for (int x = 0; x < small.width(); ++x)
                shades.insert(small.pixel(x, y) & 0xF0F0F0);
        EXPECT_GE(shades.size(), 4);
        if (!c.Reference)
            continue;
        const QString ref =
            QDir(kvtest::dataDir()).filePath(QStringLiteral("screens/") + QString::fromLatin1(c.Reference));
        const QString outDir = QDir::temp().filePath("kv-screens");
        QDir().mkpath(outDir);
        s.Window.save(QDir(outDir).filePath(QString::fromLatin1(c.Reference)));
        QImage expected(ref);
        ASSERT_FALSE(expected.isNull()) << "no reference " << ref.toStdString();
        EXPECT_NEAR(s.Box.width(), expected.width(), expected.width() * 0.15);
        EXPECT_NEAR(s.Box.height(), expected.height(), expected.height() * 0.15);
        const double diff = MeanDifference(Thumbnail(s.Window), Thumbnail(expected));
        EXPECT_LT(diff, 24.0) << "mean grey difference to the reference (the new picture is in " << outDir.toStdString()
                              << ")";
    }
}

namespace {

// xdotool on the display; its output, trimmed.
QString Xdo(const QString &ADisplay, const QStringList &AArgs)
{
    QProcess x;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ADisplay);
    x.setProcessEnvironment(env);
    x.start(QStringLiteral("xdotool"), AArgs);
    if (!x.waitForFinished(20000)) {
        x.kill();
        x.waitForFinished(2000);
        return {};
    }
    return QString::fromLocal8Bit(x.readAllStandardOutput()).trimmed();
}

// The first shown window titled ATitle whose size is at least AMinSize,
// waited for while the process runs (up to a minute); 0 when none came.
qulonglong WaitForWindow(QProcess &AProcess, const QString &ADisplay, const QString &ATitle, const QSize &AMinSize)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000 && AProcess.state() == QProcess::Running) {
        const QStringList ids =
            Xdo(ADisplay, {"search", "--onlyvisible", "--name", u'^' + ATitle + u'$'}).split(u'\n', Qt::SkipEmptyParts);
        for (const QString &id : ids) {
            const QString geometry = Xdo(ADisplay, {"getwindowgeometry", id});
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(geometry);
            if (m.hasMatch() && m.captured(1).toInt() >= AMinSize.width() && m.captured(2).toInt() >= AMinSize.height())
                return id.toULongLong();
        }
        AProcess.waitForFinished(200);
    }
    return 0;
}

// Ends the process if it still runs; true when it had ended by itself.
bool EndedByItself(QProcess &AProcess, int AMsecs)
{
    if (AProcess.state() == QProcess::NotRunning || AProcess.waitForFinished(AMsecs))
        return true;
    AProcess.kill();
    AProcess.waitForFinished(5000);
    return false;
}

// The lines of the program's output that tell of objects used from a thread
// that does not own them (Qt's warnings all name the thread).
QStringList ThreadWarnings(const QString &AOutput)
{
    QStringList lines;
    for (const QString &line : AOutput.split(u'\n'))
        if (line.contains(QStringLiteral("thread"), Qt::CaseInsensitive))
            lines << line;
    return lines;
}

} // namespace

// The toolbox as the modelling program starts it: with the hand-over file as
// its only argument it shows its tool window, and File > Exit ends the run
// normally. The toolbox is loaded while the program starts: nothing of it
// may have been made on the loading thread.
TEST(ProgramStart, ToolboxShowsItsToolWindowForTheHandOverAndEndsOnExit)
{
    if (!kvtest::haveProgram("Xvfb") || !kvtest::haveProgram("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool";
    const TPrivateDisplay display;
    ASSERT_FALSE(display.Name().isEmpty()) << "no virtual display could start";
    QTemporaryDir home;
    const QString handOver = home.filePath("~ToolboxObjects.xml");
    kvtest::writeFile(handOver,
                      "<?xml version=\"1.0\"?>\n<Root><DecimalSep>.</DecimalSep><Sources/><Objects/></Root>\n");
    QProcess p;
    ASSERT_TRUE(StartAsNewUser(p, QStringLiteral("Kalvora3DToolbox"), {handOver}, home, display.Name()));
    // A message box (a hand-over that cannot be read) is smaller than the tool window.
    const qulonglong window = WaitForWindow(p, display.Name(), QStringLiteral("Kalvora3D Toolbox"), QSize(600, 400));
    EXPECT_NE(window, 0u) << "no tool window appeared";
    if (window) {
        // File, the first menu of the menu bar; Up goes to its last command, Exit.
        Xdo(display.Name(), {"mousemove", "--window", QString::number(window), "20", "10", "click", "1"});
        QThread::msleep(500);
        Xdo(display.Name(), {"key", "Up", "Return"});
    }
    EXPECT_TRUE(EndedByItself(p, 30000)) << "the program did not end on File > Exit";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    const QString output = QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());
    EXPECT_EQ(ThreadWarnings(output), QStringList()) << output.toStdString();
}

// The program without its module (copied alone into a folder of its own)
// says which file it could not load and why, in a message box and on its
// error output, and ends with exit code 1 once the box is closed.
TEST(ProgramStart, ToolboxWithoutItsModuleSaysSoAndEndsWithAnError)
{
    if (!kvtest::haveProgram("Xvfb") || !kvtest::haveProgram("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool";
    const TPrivateDisplay display;
    ASSERT_FALSE(display.Name().isEmpty()) << "no virtual display could start";
    QTemporaryDir home, alone;
    const QString program = alone.filePath("Kalvora3DToolbox");
    ASSERT_TRUE(QFile::copy(QDir(kvtest::binDir()).filePath("Kalvora3DToolbox"), program));
    QProcess p;
    ASSERT_TRUE(StartAsNewUser(p, program, {}, home, display.Name()));
    const qulonglong box = WaitForWindow(p, display.Name(), QStringLiteral("Kalvora3D Toolbox"), QSize(100, 50));
    EXPECT_NE(box, 0u) << "no message box appeared";
    if (box)
        Xdo(display.Name(), {"windowfocus", QString::number(box), "key", "Return"});
    ASSERT_TRUE(EndedByItself(p, 30000)) << "the program did not end when its message box was closed";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    const QString output = QString::fromLocal8Bit(p.readAllStandardError());
    const QString module = alone.filePath("libkv_toolbox_program.so");
    EXPECT_TRUE(
        output.contains(QStringLiteral("The toolbox's module ") + module + QStringLiteral(" could not be loaded: ")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("No such file or directory"))) << output.toStdString();
}

namespace {

// The modelling program on a private display, in a build whose libraries of
// first use go through the stand-in.
class ProgramStartOnDemand : public ::testing::Test
{
protected:
    void SetUp() override
    {
#ifndef KV_LIBS_ON_DEMAND
        GTEST_SKIP() << "this build links those libraries themselves";
#endif
        if (!kvtest::haveProgram("Xvfb") || !kvtest::haveProgram("xdotool"))
            GTEST_SKIP() << "needs Xvfb and xdotool";
        Display = std::make_unique<TPrivateDisplay>();
        ASSERT_FALSE(Display->Name().isEmpty()) << "no virtual display could start";
    }
    std::unique_ptr<TPrivateDisplay> Display;
    QTemporaryDir Home;
};

} // namespace

// The modelling program shows its main window without the libraries it only
// calls once it reads or shows through them (the scene graph's utilities,
// readers, viewers, manipulators and fonts, Qt XML, SQLite, Qt SQL, the project
// archives, Windows metafiles, Qt Network with Kerberos, Qt SVG, the charts
// with QCustomPlot and Qt Print Support); a run file
// given on its command line is read as XML, which loads Qt XML then, and no
// other of them. (Qt SVG comes later anyway with the toolkit's SVG icon and
// image plug-ins, so it is looked for at the start only.)
TEST_F(ProgramStartOnDemand, ModellingProgramLoadsTheLibrariesOfFirstUseWhenItUsesThem)
{
    const TPrivateDisplay &display = *Display;
    QTemporaryDir &home = Home;
    // No run of a cloud project in it: the program goes on to its welcome dialog.
    const QString run = home.filePath("start.kvrun");
    kvtest::writeFile(run, "<?xml version=\"1.0\"?>\n<Root/>\n");
    const QStringList later = {"libosgUtil.", "libosgDB.",   "libosgViewer.", "libosgGA.",      "libosgText.",
                               "libQt6Xml.",  "libsqlite3.", "libquazip",     "libuemf.",       "libQt6Network.",
                               "libkrb5.",    "libQt6Sql.",  "libkv_charts.", "libQCustomPlot", "libQt6PrintSupport."};
    QProcess p;
    ASSERT_TRUE(StartAsNewUser(p, QStringLiteral("Kalvora3D"), {run}, home, display.Name()));
    // Until its start-up timer fires (200 ms after the window was made) the
    // program has read nothing. The look at its libraries comes between two
    // searches for the window: the window not there before it and there after
    // it, the search after it quick. Otherwise the look may have come after
    // the window's first paint (the toolkit's SVG plug-ins bring Qt SVG) or
    // after the timer (Qt XML), and only those two may have come with it.
    const auto shown = [&] {
        return !Xdo(display.Name(), {"search", "--onlyvisible", "--name", "^Kalvora3D$"}).isEmpty();
    };
    QStringList atStart;
    bool quickLook = false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000 && p.state() == QProcess::Running) {
        const bool before = shown();
        atStart = kvtest::mappedLibraries(p.processId(), later + QStringList{QStringLiteral("libQt6Svg.")});
        if (before)
            break;
        QElapsedTimer search;
        search.start();
        if (shown()) {
            quickLook = search.elapsed() < 150;
            break;
        }
        p.waitForFinished(20);
    }
    if (!quickLook)
        atStart.removeIf([](const QString &AFile) {
            return AFile.startsWith(QStringLiteral("libQt6Xml.")) || AFile.startsWith(QStringLiteral("libQt6Svg."));
        });
    EXPECT_EQ(atStart, QStringList()) << "loaded before the main window showed";
    QStringList afterRun;
    t.restart();
    while (t.elapsed() < 60000 && p.state() == QProcess::Running) {
        afterRun = kvtest::mappedLibraries(p.processId(), later);
        if (!afterRun.isEmpty())
            break;
        p.waitForFinished(100);
    }
    EXPECT_EQ(afterRun.size(), 1) << afterRun.join(u' ').toStdString();
    EXPECT_TRUE(!afterRun.isEmpty() && afterRun.front().startsWith(QStringLiteral("libQt6Xml.")))
        << afterRun.join(u' ').toStdString();
    EXPECT_EQ(p.state(), QProcess::Running) << "the program ended";
    p.kill();
    p.waitForFinished(5000);
}

// A run file that names a project of a web service: the download loads Qt
// Network (and its TLS plug-in, over https) through the stand-in, and a
// service that does not answer ends in the program's error message, the
// program running on.
TEST_F(ProgramStartOnDemand, ModellingProgramLoadsQtNetworkForADownload)
{
    const TPrivateDisplay &display = *Display;
    QTemporaryDir &home = Home;
    // A port nobody listens on: the connection is refused at once.
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    const QString run = home.filePath("cloud.kvrun");
    kvtest::writeFile(run, QStringLiteral("<?xml version=\"1.0\"?>\n<Root><KvRun Service=\"https://127.0.0.1:%1/KvWS/"
                                          "service.asmx\" Username=\"KvPublic\" Pwd=\"\" ProjectID=\"7\"/></Root>\n")
                               .arg(port)
                               .toUtf8());
    QProcess p;
    ASSERT_TRUE(StartAsNewUser(p, QStringLiteral("Kalvora3D"), {run}, home, display.Name()));
    const QStringList network = {"libQt6Network.", "libqopensslbackend."};
    QStringList loaded;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000 && p.state() == QProcess::Running) {
        loaded = kvtest::mappedLibraries(p.processId(), network);
        if (loaded.size() == network.size())
            break;
        p.waitForFinished(100);
    }
    EXPECT_EQ(loaded.size(), network.size()) << loaded.join(u' ').toStdString();
    // The program's error message of the refused connection.
    QString message;
    t.restart();
    while (t.elapsed() < 60000 && p.state() == QProcess::Running && message.isEmpty()) {
        message = Xdo(display.Name(), {"search", "--onlyvisible", "--name", "^Error$"}).trimmed();
        if (message.isEmpty())
            p.waitForFinished(100);
    }
    EXPECT_FALSE(message.isEmpty()) << "no error message";
    EXPECT_EQ(p.state(), QProcess::Running) << "the program ended";
    p.kill();
    p.waitForFinished(5000);
}

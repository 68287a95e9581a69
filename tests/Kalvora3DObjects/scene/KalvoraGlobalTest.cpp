// The program-wide object: temporary folders, links, flags, indicators.
#include "kvObjectEditors.h"
#include "kvKalvoraGlobal.h"
#include "qmRegistry.h"

#include "TestUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

// Starts two global objects of the same program under one root, beside folders with similar names,
// and checks what each creates and what is left when both have ended.
TEST(KalvoraGlobalTempDirs, EachInstanceHasItsOwnFolderRemovedAtExit)
{
    QTemporaryDir root;
    // What other instances and other users left: never touched.
    for (const char *name : {"Kalvora3D_1", "Kalvora3D_10", "Kalvora3D_abc"})
        QDir(root.path()).mkpath(QString::fromLatin1(name) + QStringLiteral("/Cache"));
    // A file deep inside a foreign folder shows that its contents survive too, not just the
    // folder.
    kvtest::writeFile(root.filePath(QStringLiteral("Kalvora3D_1/Cache/CA_x.kvdat")), "data");
    kvtest::writeFile(root.filePath(QStringLiteral("Kalvora3D_x.txt")), "x");

    QString first, second;
    {
        TekKalvoraGlobal a(QStringLiteral("Kalvora3D"), root.path());
        TekKalvoraGlobal b(QStringLiteral("Kalvora3D"), root.path());
        first = a.TempDir();
        second = b.TempDir();
        EXPECT_NE(first, second);
        for (const QString &dir : {first, second}) {
            EXPECT_TRUE(QFileInfo(dir).isDir());
            // The folder lies directly under the root that was passed in, not in a level between.
            EXPECT_EQ(QFileInfo(dir).absolutePath(), QFileInfo(root.path()).absoluteFilePath());
            EXPECT_TRUE(QFileInfo(dir).fileName().startsWith(QStringLiteral("Kalvora3D_")));
            struct stat st
            {
            };
            ASSERT_EQ(::stat(QFile::encodeName(dir).constData(), &st), 0);
            // The mask drops the file type and leaves the permission bits. 0700 means that the
            // owner may read, write and enter, and nobody else has access.
            EXPECT_EQ(st.st_mode & 0777, 0700u); // private to the user
        }
        EXPECT_EQ(a.TempDirCache(), QDir(first).filePath(QStringLiteral("Cache")));
        EXPECT_EQ(a.TempDirToolbox(), QDir(first).filePath(QStringLiteral("Toolbox")));
        EXPECT_EQ(a.TempDirTemp(), QDir(first).filePath(QStringLiteral("Temp")));
        for (const QString &sub : {a.TempDirCache(), a.TempDirToolbox(), a.TempDirTemp()})
            EXPECT_TRUE(QFileInfo(sub).isDir());
        // The refresh-error file is the instance's own, never one at the root.
        EXPECT_EQ(a.TempFileRefreshErrors(), QDir(a.TempDirTemp()).filePath(QStringLiteral("NimboraErrors.log")));
        EXPECT_TRUE(QFileInfo(a.TempDirDownload()).isDir());
        // Only the first instance of a program is the program's own.
        EXPECT_EQ(KalvoraGlobal(), &a);
        EXPECT_EQ(TekKalvoraGlobal::CacheFolder(), a.TempDirCache());

        // Files and nested folders are put in, so removal at the end has to work on folders that
        // are not empty.
        kvtest::writeFile(QDir(a.TempDirCache()).filePath(QStringLiteral("CA_a.kvdat")), "a");
        QDir(a.TempDirTemp()).mkpath(QStringLiteral("deep/er"));
    }
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(second));
    // Once its owner has ended, the global pointer must be null rather than point to a destroyed
    // object. CacheFolder is static and needs that pointer, so it throws instead of returning a
    // path that no longer exists.
    EXPECT_EQ(KalvoraGlobal(), nullptr);
    EXPECT_THROW(TekKalvoraGlobal::CacheFolder(), kv::EKvError);
    // Left alone.
    EXPECT_EQ(kvtest::readFile(root.filePath(QStringLiteral("Kalvora3D_1/Cache/CA_x.kvdat"))), QByteArray("data"));
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("Kalvora3D_10"))).isDir());
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("Kalvora3D_abc"))).isDir());
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("Kalvora3D_x.txt"))));
}

TEST(KalvoraGlobalTempDirs, ToolboxUsesItsOwnName)
{
    QTemporaryDir root;
    TekKalvoraGlobal g(QStringLiteral("Kalvora3DToolbox"), root.path());
    // The underscore belongs to the check: "Kalvora3DToolbox_" does not begin with "Kalvora3D_",
    // so folders of the two programs can be told apart by prefix.
    EXPECT_TRUE(QFileInfo(g.TempDir()).fileName().startsWith(QStringLiteral("Kalvora3DToolbox_")));
}

TEST(KalvoraGlobal, StartsWithTheDocumentedState)
{
    QTemporaryDir root;
    TekKalvoraGlobal g(QStringLiteral("Kalvora3D"), root.path());
    EXPECT_EQ(g.ReleaseDate(), QDate(2026, 6, 26));
    EXPECT_TRUE(g.EncryptDatafiles());
    EXPECT_TRUE(g.CheckOnline());
    EXPECT_FALSE(g.NavigationBlocked());
    EXPECT_FALSE(g.MovingSceneExtent());
    EXPECT_EQ(g.TextureUnits(), -1);
    EXPECT_EQ(g.KvMODBuild(), -1);
    EXPECT_TRUE(g.KvMODExeVer().isEmpty());
    EXPECT_EQ(g.AppType(), TAppType::atKalvora);
    // These links start as null, so code that runs before they are set has to test them.
    EXPECT_EQ(g.ActiveTool(), nullptr);
    EXPECT_EQ(g.Kalvora(), nullptr);
    EXPECT_EQ(g.KalvoraManager(), nullptr);
    EXPECT_EQ(g.NAME_OpenStreetMap_World(), QStringLiteral("OpenStreetMap"));
    // The address stops right after "dgunr=", so a value can be appended directly. The PDF address
    // ends the same way.
    EXPECT_TRUE(
        g.URL_GEUS_JupiterHTML().endsWith(QStringLiteral("JupiterWWW/borerapport.jsp?redel=borerapport&dgunr=")));
    EXPECT_TRUE(g.URL_GEUS_JupiterPDF().endsWith(QStringLiteral("cgi-bin/svgrapport.dll?format=pdf&dgunr=")));
    EXPECT_TRUE(g.URL_Ekor_WebService().endsWith(QStringLiteral("/KvWS/service.asmx")));
    EXPECT_TRUE(g.URL_Ekor_OpenStreetMap_SE().endsWith(QStringLiteral("/wms/osm/sweden")));
    // Later parts of the program are absent here and say so.
    EXPECT_THROW(g.KalvoraInterpolation(), kv::EKvError);
    EXPECT_THROW(g.ShowEditor(), kv::EKvError);
}

TEST(KalvoraGlobal, ProgressBarAndStatusText)
{
    QTemporaryDir root;
    TekKalvoraGlobal g(QStringLiteral("Kalvora3D"), root.path());
    // Nothing linked: nothing happens.
    g.InitProgressBar(0, 3);
    g.IncProgressbar();
    g.ResetProgressBar();

    QProgressBar bar;
    g.SetProgressBar(&bar);
    // Three steps follow on a range of 0 to 2, so the value goes 1, 2 and stays at 2.
    g.InitProgressBar(0, 2);
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 2);
    g.IncProgressbar();
    g.IncProgressbar();
    g.IncProgressbar(); // at the maximum: stays
    EXPECT_EQ(bar.value(), 2);
    g.ResetProgressBar();
    // Reset does not return to the range given before but to 0 to 100.
    EXPECT_EQ(bar.maximum(), 100);
    EXPECT_EQ(bar.value(), 0);

    QStatusBar status;
    // The labels are children of the status bar, which deletes them. The list only points to them.
    QList<QLabel *> panels;
    for (int i = 0; i < 5; ++i)
        panels << new QLabel(&status);
    g.SetStatusBar(&status);
    g.SetStatusPanels(panels);
    // Counted from zero, so 4 is the last of the five panels.
    g.SetStatusTextIndex(4);
    int fired = 0;
    g.OnShowStatusText = [&](TekKalvoraGlobal *sender) {
        EXPECT_EQ(sender, &g);
        ++fired;
    };
    g.ShowStatusText(QStringLiteral("Loading"));
    g.ShowStatusText(QStringLiteral("Loading"));
    EXPECT_EQ(panels[4]->text(), QStringLiteral("Loading"));
    EXPECT_EQ(g.StatusText(), QStringLiteral("Loading"));
    // The same text twice fires twice: the handler is called per call, not per change.
    EXPECT_EQ(fired, 2);
    g.SetStatusTextIndex(9); // beyond the panels: only stored
    g.ShowStatusText(QStringLiteral("Other"));
    EXPECT_EQ(panels[4]->text(), QStringLiteral("Loading"));
    EXPECT_EQ(g.StatusText(), QStringLiteral("Other"));
}

// Tests each colour limit from both sides, because the exact value at a limit decides which side
// it belongs to.
TEST(KalvoraGlobal, IndicatorColours)
{
    const TColor yellow = kv::rgbColor(255, 255, 0);
    struct SystemCase
    {
        qint64 avail, total;
        TColor colour;
    };
    // Of 100 in total, 9 is red, 10 to 29 yellow and 30 lime, so a limit belongs to the better
    // colour. A total of 0 gives red and must not lead to a division by zero.
    for (const SystemCase c : {SystemCase{9, 100, clRed}, SystemCase{10, 100, yellow}, SystemCase{29, 100, yellow},
                               SystemCase{30, 100, clLime}, SystemCase{5, 0, clRed}})
        EXPECT_EQ(TekKalvoraGlobal::SystemMemoryColorFor(c.avail, c.total), c.colour) << c.avail << "/" << c.total;

    struct ProcessCase
    {
        qint64 avail, totalVirtual, workingSet;
        TColor colour;
    };
    // The first four cases vary the available memory of 1000000: red below 10000, yellow from
    // there, lime from 100000. The last three keep it at the lime level and raise the working set,
    // which can then lower the colour alone: 700000 stays lime, 900000 is yellow, 900001 red.
    for (const ProcessCase c :
         {ProcessCase{9999, 1000000, 0, clRed}, ProcessCase{10000, 1000000, 0, yellow},
          ProcessCase{99999, 1000000, 0, yellow}, ProcessCase{100000, 1000000, 0, clLime},
          ProcessCase{100000, 1000000, 900001, clRed}, ProcessCase{100000, 1000000, 900000, yellow},
          ProcessCase{100000, 1000000, 700000, clLime}})
        EXPECT_EQ(TekKalvoraGlobal::ProcessMemoryColorFor(c.avail, c.totalVirtual, c.workingSet), c.colour)
            << c.avail << " " << c.workingSet;

    // Here a limit belongs to the worse colour: exactly 26 is still yellow and exactly 12 is
    // already red.
    EXPECT_EQ(TekKalvoraGlobal::FPSColorFor(26.01), clLime);
    EXPECT_EQ(TekKalvoraGlobal::FPSColorFor(26), yellow);
    EXPECT_EQ(TekKalvoraGlobal::FPSColorFor(12.5), yellow);
    EXPECT_EQ(TekKalvoraGlobal::FPSColorFor(12), clRed);
}

// --- general settings in the settings store -------------------------------------------

TEST(KalvoraGlobalSettings, FirstStartKeepsBuiltInAddressesThenStoredOnesWin)
{
    QTemporaryDir root;
    {
        TqmRegistry reg(QStringLiteral("Software\\Ekor\\Kalvora3D"));
        // Makes the next start count as the first one. The stored addresses below must then be
        // ignored in favour of the built-in ones.
        reg.SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("NewInstall"), true);
        reg.SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("URL_Ekor_Nimbora"),
                     QStringLiteral("stored.host"));
        reg.SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("URL_GEUS_JupiterSVG"),
                     QStringLiteral("https://stored/pdf"));
    }
    QString builtIn;
    {
        TekKalvoraGlobal g(QStringLiteral("Kalvora3D"), root.path());
        EXPECT_TRUE(g.NewInstall());
        EXPECT_NE(g.URL_Ekor_Nimbora(), QStringLiteral("stored.host"));
        // Taken before the setter below replaces it, for the check at the end that the built-in
        // address is not empty.
        builtIn = g.URL_Ekor_Nimbora();
        TqmRegistry reg(QStringLiteral("Software\\Ekor\\Kalvora3D"));
        // Already false while the object is alive, so the flag is cleared at start and not at
        // exit. The default passed is true, so a missing value would fail here too.
        EXPECT_FALSE(reg.GetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("NewInstall"), true));
        // The run writes its (built-in) addresses back when it ends.
        g.SetURL_Ekor_Nimbora(QStringLiteral("stored.host"));
        g.SetURL_GEUS_JupiterPDF(QStringLiteral("https://stored/pdf"));
    }
    {
        // The second start finds the flag cleared, so now the addresses written at the end of the
        // first run win.
        TekKalvoraGlobal g(QStringLiteral("Kalvora3D"), root.path());
        EXPECT_FALSE(g.NewInstall());
        EXPECT_EQ(g.URL_Ekor_Nimbora(), QStringLiteral("stored.host"));
        EXPECT_EQ(g.URL_GEUS_JupiterPDF(), QStringLiteral("https://stored/pdf"));
        // The survey's cloud host is written but never read back.
        TqmRegistry reg(QStringLiteral("Software\\Ekor\\Kalvora3D"));
        reg.SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("URL_GEUS_Nimbora"),
                     QStringLiteral("elsewhere"));
    }
    TekKalvoraGlobal g(QStringLiteral("Kalvora3D"), root.path());
    EXPECT_NE(g.URL_GEUS_Nimbora(), QStringLiteral("elsewhere"));
    EXPECT_NE(builtIn, QString());
}

// Sets values on one global object, lets it end, and expects the next one to load them. The second
// part covers the other moment of writing, when the settings dialog closes.
TEST(KalvoraGlobalSettings, ValuesSurviveARestartAndClosingTheDialogWritesThem)
{
    QTemporaryDir root;
    {
        TekKalvoraGlobal g(QStringLiteral("Kalvora3D"), root.path());
        // The fraction shows that the size is stored as a floating-point number.
        g.SetMouse3DSize(123.5);
        g.SetBackupKeep(9);
        g.SetSelectObjectOn3DClick(true);
        g.SetGridValueTypeKv(TGridValueType(1));
        g.SetOnlineTimeoutNb(30000);
        g.SetUserColorDir(QStringLiteral("/colours"));
        g.SetUSerSymbolDir(QStringLiteral("/symbols"));
    }
    {
        TekKalvoraGlobal g(QStringLiteral("Kalvora3D"), root.path());
        EXPECT_EQ(g.Mouse3DSize(), 123.5);
        EXPECT_EQ(g.BackupKeep(), 9);
        EXPECT_TRUE(g.SelectObjectOn3DClick());
        EXPECT_EQ(g.GridValueTypeKv(), TGridValueType(1));
        EXPECT_EQ(g.OnlineTimeoutNb(), 30000);
        EXPECT_EQ(g.UserColorDir(), QStringLiteral("/colours"));
        EXPECT_EQ(g.USerSymbolDir(), QStringLiteral("/symbols"));
        TqmRegistry shared(QStringLiteral("Software\\Ekor\\Shared"));
        // The symbol folder is also looked up under the shared key, outside the program's own one.
        EXPECT_EQ(shared.GetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("UserSymbolDir"), QString()),
                  QStringLiteral("/symbols"));

        // A dialog closed with "Close" changes nothing, yet everything is written.
        TqmRegistry reg(QStringLiteral("Software\\Ekor\\Kalvora3D"));
        // Changes the stored value behind the object's back, which still holds 9. Finding 9 again
        // after ShowEditor proves that the dialog's end wrote the settings.
        reg.SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("BackupKeep"), 1);
        int shown = 0;
        // Stands in for the dialog: it counts the call and returns null, so no window opens and no
        // setting changes.
        KvObjectEditors().RegisterPartOf<TekKalvoraGlobal>(
            TekKalvoraGlobal::GeneralSettingsEditorKey(),
            [&](TekKalvoraGlobal *, const TekKvApplyEvent &) -> QObject * {
                ++shown;
                return nullptr;
            });
        g.ShowEditor();
        // Replaces the counting function, which refers to locals of this test, before they go out
        // of scope.
        KvObjectEditors().RegisterPartOf<TekKalvoraGlobal>(TekKalvoraGlobal::GeneralSettingsEditorKey(), {});
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(reg.GetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("BackupKeep"), 0), 9);
        // The object writes its settings when it ends, so these five values replace the test's own
        // in the store for whatever starts next.
        g.SetBackupKeep(5);
        g.SetMouse3DSize(200);
        g.SetSelectObjectOn3DClick(false);
        g.SetGridValueTypeKv(TGridValueType(0));
        g.SetOnlineTimeoutNb(60000);
    }
}

TEST(KalvoraGlobalLog, LogFollowsTheSettingsAndTakesLines)
{
    QTemporaryDir root;
    const QString logName = root.filePath(QStringLiteral("run.log"));
    TqmRegistry reg(QStringLiteral("Software\\Ekor\\Kalvora3D"));
    // Written before the global object exists, because the log takes its name and state from the
    // settings.
    reg.SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("LogFileName"), logName);
    reg.SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("LogFileEnabled"), false);
    {
        TekKalvoraGlobal g(QStringLiteral("Kalvora3D"), root.path());
        WriteLogLine(QStringLiteral("before the log exists")); // nothing happens
        g.StartLogging();
        WriteLogLine(QStringLiteral("while disabled"));
        // A disabled log must not even create its file.
        EXPECT_FALSE(QFileInfo::exists(logName));
    }
    // Changed between the two runs. An object still alive would write its own log state over this
    // when it ends.
    reg.SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("LogFileEnabled"), true);
    {
        TekKalvoraGlobal g(QStringLiteral("Kalvora3D"), root.path());
        g.StartLogging();
        WriteLogLine(QStringLiteral("Project loaded"));
    }
    const QString text = QString::fromLatin1(kvtest::readFile(logName));
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Four lines: the title, a rule of 82 equals signs, the one logged line and a closing rule of
    // 82 dashes. The last one is there because the object has ended, so the file can be checked
    // only after the block.
    ASSERT_EQ(lines.size(), 4) << text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Kalvora3D log file"));
    EXPECT_EQ(lines[1], QString(82, QLatin1Char('=')));
    // Compares the end only, since the text before the colon varies from run to run.
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(": Project loaded")));
    EXPECT_FALSE(lines[2].contains(QStringLiteral("while disabled")));
    EXPECT_EQ(lines[3], QString(82, QLatin1Char('-')));
    // The log's state went back to the settings when the program ended.
    EXPECT_EQ(reg.GetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("LogFileName"), QString()), logName);
    // The default passed is false, so true can only come from the store.
    EXPECT_TRUE(reg.GetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("LogFileEnabled"), false));
}

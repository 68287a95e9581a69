// Import of profiles and regions from map files: shape files written by
// ogr2ogr (lines and polygons, in EPSG:4326 and in the project's EPSG:25832)
// give nodes equal to what ogrinfo reads, brought into the project's system by
// cs2cs (rings without their repeated closing point); names follow the shape number or the name field; a file without
// lines or polygons imports nothing; CSV runs of IDs become objects.
#include "SceneObjectFixtures.h"
#include "TestUtils.h"

#include "kvErrors.h"
#include "kvFenceImport.h"
#include "kvFenceProfile.h"
#include "kvFenceRegion.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

using TImportNodes = std::vector<std::pair<double, double>>;

// Runs a command line tool and returns its standard output. A non-zero exit code is recorded with
// EXPECT, since gtest's ASSERT macros need a function returning void; the caller therefore still
// goes on with whatever text came back.
QString ImportTestRun(const QString &AProgram, const QStringList &AArgs, const QString &AInput = QString())
{
    QString out;
    int rc = 0;
    if (AInput.isEmpty()) {
        rc = kvtest::runProgram(AProgram, AArgs, &out);
    } else {
        QProcess p;
        p.start(AProgram, AArgs);
        p.waitForStarted();
        p.write(AInput.toUtf8());
        // Closing the channel gives the tool its end of input. A filter such as cs2cs reads until
        // then, so without this line the wait below would run to its 60 seconds.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        rc = p.exitCode();
        out = QString::fromUtf8(p.readAllStandardOutput());
    }
    EXPECT_EQ(rc, 0) << AProgram.toStdString() << "\n" << out.toStdString();
    return out;
}

// A shape file of the WKT rows (one field "NAME") written by ogr2ogr.
QString WriteImportShapefile(const QString &ADir, const QString &AName, int AEpsg, const QStringList &AWkt,
                             const QStringList &ANames)
{
    const QString csv = QDir(ADir).filePath(AName + QStringLiteral(".csv"));
    {
        // The inner scope matters: the stream is destroyed first and flushes its text, then the
        // file closes, so ogr2ogr finds a complete CSV on disk.
        QFile f(csv);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream ts(&f);
        ts << "WKT,NAME\n";
        // The WKT is quoted because its own commas would otherwise split it into columns. ANames
        // may be shorter than AWkt, or empty: value(i) then gives an empty string and the NAME
        // cell stays blank.
        for (int i = 0; i < AWkt.size(); ++i)
            ts << '"' << AWkt[i] << "\"," << ANames.value(i) << '\n';
    }
    const QString shp = QDir(ADir).filePath(AName + QStringLiteral(".shp"));
    // -a_srs only labels the coordinates with the system and does not transform them. The WKT
    // column becomes the geometry and is dropped as an attribute, which leaves NAME as the one
    // field. ogr2ogr takes the target file before the source.
    ImportTestRun(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"),
                                              QStringLiteral("-a_srs"), QStringLiteral("EPSG:%1").arg(AEpsg),
                                              QStringLiteral("-oo"), QStringLiteral("GEOM_POSSIBLE_NAMES=WKT"),
                                              QStringLiteral("-oo"), QStringLiteral("KEEP_GEOM_COLUMNS=NO"), shp, csv});
    return shp;
}

// Every feature's points as ogrinfo prints them, in feature order.
std::vector<TImportNodes> OgrinfoNodes(const QString &AFile)
{
    const QString out = ImportTestRun(QStringLiteral("ogrinfo"),
                                      {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), AFile});
    std::vector<TImportNodes> features;
    // Every part's points, part after part.
    static const QRegularExpression geometry(QStringLiteral("^\\s*(?:MULTI)?(?:LINESTRING|POLYGON)\\s*(\\(.*\\))\\s*$"),
                                             QRegularExpression::MultilineOption);
    // One match is one feature, so a multi-part line gives a single node list. Points match
    // nothing and add no entry.
    for (auto it = geometry.globalMatch(out); it.hasNext();) {
        TImportNodes nodes;
        QString points = it.next().captured(1);
        // With the parentheses turned into blanks, the comma between two parts splits like one
        // between two points: ((9.1 55.9,9.2 55.95),(9.3 56,9.35 56.05)) gives four nodes.
        points.replace(QLatin1Char('('), QLatin1Char(' ')).replace(QLatin1Char(')'), QLatin1Char(' '));
        for (const QString &pair : points.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList xy = pair.trimmed().split(QLatin1Char(' '));
            nodes.emplace_back(xy.value(0).toDouble(), xy.value(1).toDouble());
        }
        features.push_back(nodes);
    }
    return features;
}

// The nodes transformed by cs2cs (EPSG:4326 takes latitude first).
TImportNodes Cs2cs(const TImportNodes &ANodes, int AFrom, int ATo)
{
    // 17 significant digits carry a double through text unchanged. A node (9.5, 56.1) in EPSG:4326
    // is written as "56.1 9.5".
    QString input;
    for (const auto &[x, y] : ANodes)
        input += AFrom == 4326 ? QStringLiteral("%1 %2\n").arg(y, 0, 'g', 17).arg(x, 0, 'g', 17)
                               : QStringLiteral("%1 %2\n").arg(x, 0, 'g', 17).arg(y, 0, 'g', 17);
    const QString out = ImportTestRun(QStringLiteral("cs2cs"),
                                      {QStringLiteral("-f"), QStringLiteral("%.10f"),
                                       QStringLiteral("EPSG:%1").arg(AFrom), QStringLiteral("EPSG:%1").arg(ATo)},
                                      input);
    TImportNodes result;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // cs2cs puts a tab between the first two numbers and adds a height. simplified() turns the
        // tab into a blank, and the height is ignored. The pair is taken in the order printed,
        // which suits a target with easting first, such as EPSG:25832.
        const QStringList v = line.simplified().split(QLatin1Char(' '));
        result.emplace_back(v.value(0).toDouble(), v.value(1).toDouble());
    }
    return result;
}

// Plan coordinates only, copied without rounding, so that results can be compared exactly as well
// as with a tolerance.
TImportNodes FenceNodesOf(const TekKvFence *AFence)
{
    TImportNodes n;
    for (int i = 0; i < AFence->FenceNodes()->Count(); ++i)
        n.emplace_back((*AFence->FenceNodes())[i]->Easting(), (*AFence->FenceNodes())[i]->Northing());
    return n;
}

// gtest builds a new fixture for each test, so every test starts with its own scene, folder and
// empty group.
class FenceImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no body meets the null group.
        if (!kvtest::haveProgram(QStringLiteral("ogr2ogr")) || !kvtest::haveProgram(QStringLiteral("cs2cs")))
            GTEST_SKIP() << "GDAL and PROJ command line tools are needed";
        group = new TekKvObject(fx.RootObject);
        fx.RootObject->AddChild(group);
    }
    scenetest::SceneFixture fx;
    QTemporaryDir dir;
    TekKvObject *group = nullptr;
};

TEST_F(FenceImport, ShapeNodesEqualOgrinfoAfterCs2csTransform)
{
    constexpr int project = 25832;
    struct Case
    {
        const char *name;
        int epsg;
        bool regions;
        QStringList wkt;
    };
    // Both kinds of shape appear once in a foreign system, where nodes must be transformed, and
    // once in the project's own, where they must come through as they are. The number of WKT rows
    // is the number of fences expected.
    const Case cases[] = {
        {"lines in 4326",
         4326,
         false,
         {QStringLiteral("LINESTRING(9.5 56.1,9.6 56.2,9.7 56.15)"),
          QStringLiteral("MULTILINESTRING((9.1 55.9,9.2 55.95),(9.3 56.0,9.35 56.05))")}},
        {"polygons in 4326", 4326, true, {QStringLiteral("POLYGON((9.5 56.1,9.6 56.1,9.6 56.2,9.5 56.2,9.5 56.1))")}},
        {"lines in the project's system",
         project,
         false,
         {QStringLiteral("LINESTRING(531103.123456 6217322.654321,532000.5 6218000.25)")}},
        {"polygons in the project's system",
         project,
         true,
         {QStringLiteral("POLYGON((500000 6200000,500400 6200000,500400 6200300,500000 6200000))"),
          QStringLiteral("POLYGON((501000 6201000,501100 6201000,501100 6201100,501000 6201000))")}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so the counter gives each its own file, f0 to f3. No names
        // are passed, which goes with the default names checked below.
        const QString shp = WriteImportShapefile(dir.path(), QStringLiteral("f%1").arg(n++), c.epsg, c.wkt, {});
        const std::vector<TImportNodes> expected = OgrinfoNodes(shp);
        // Guards the reference itself: if the pattern missed a feature in ogrinfo's text, the
        // comparison would be against too few nodes.
        ASSERT_EQ(expected.size(), std::size_t(c.wkt.size()));
        // The group keeps the objects of earlier cases, so the count is checked as a difference;
        // before is 0, 2, 3 and 4 in turn.
        const int before = group->Count();
        const std::vector<TekKvFence *> fences = ImportFencesFromShapeFile(group, shp, c.regions, QString(), project);
        ASSERT_EQ(fences.size(), expected.size());
        EXPECT_EQ(group->Count(), before + int(fences.size()));
        for (std::size_t i = 0; i < fences.size(); ++i) {
            TekKvFence *f = fences[i];
            EXPECT_EQ(dynamic_cast<TekKvFenceRegion *>(f) != nullptr, c.regions);
            // Numbering restarts at 1 with each file, whatever the group already holds.
            EXPECT_EQ(f->DisplayName(),
                      (c.regions ? QStringLiteral("Region_") : QStringLiteral("Profile_")) + QString::number(i + 1));
            EXPECT_EQ(f->Top(), 100);
            EXPECT_EQ(f->Bottom(), -100);
            // Each imported object goes first into the group.
            EXPECT_EQ(group->Children(0), fences.back());
            TImportNodes want = c.epsg == project ? expected[i] : Cs2cs(expected[i], c.epsg, project);
            // A polygon's ring gives its points without the repeated first one
            // (the region closes itself).
            if (c.regions && want.size() > 1)
                want.pop_back();
            const TImportNodes got = FenceNodesOf(f);
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t k = 0; k < got.size(); ++k) {
                EXPECT_NEAR(got[k].first, want[k].first, 1e-6) << "node " << k;
                EXPECT_NEAR(got[k].second, want[k].second, 1e-6) << "node " << k;
                EXPECT_EQ((*f->FenceNodes())[int(k)]->Elevation(), 0);
            }
            // A closed fence has one more segment, from the last node back to the first. The
            // three-point line gives 2 segments; the square is written with 5 points, keeps 4
            // nodes and, if closed, has 4 segments.
            EXPECT_EQ(f->SegmentCount(), int(got.size()) - 1 + (f->FenceClosed() ? 1 : 0));
        }
    }
}

TEST_F(FenceImport, NamesFromTheNameFieldAndTheFieldNameWhenEmpty)
{
    const QString shp =
        WriteImportShapefile(dir.path(), QStringLiteral("named"), 25832,
                             {QStringLiteral("LINESTRING(0 0,1 1)"), QStringLiteral("LINESTRING(0 1,1 2)"),
                              QStringLiteral("LINESTRING(0 2,1 3)")},
                             {QStringLiteral("North"), QStringLiteral("South"), QString()});
    std::vector<TekKvFence *> fences = ImportFencesFromShapeFile(group, shp, false, QStringLiteral("NAME"), 25832);
    ASSERT_EQ(fences.size(), 3u);
    EXPECT_EQ(fences[0]->DisplayName(), QStringLiteral("North"));
    EXPECT_EQ(fences[1]->DisplayName(), QStringLiteral("South"));
    // The third row has an empty name, so the field name and the shape number, counted from 1,
    // stand in for it.
    EXPECT_EQ(fences[2]->DisplayName(), QStringLiteral("NAME_3"));
    // A field the file does not have keeps the default names.
    fences = ImportFencesFromShapeFile(group, shp, true, QStringLiteral("NOPE"), 25832);
    // The same open lines are now imported with the region flag set, so the default names take the
    // region prefix although the file holds no polygon.
    ASSERT_EQ(fences.size(), 3u);
    EXPECT_EQ(fences[0]->DisplayName(), QStringLiteral("Region_1"));
    EXPECT_EQ(fences[2]->DisplayName(), QStringLiteral("Region_3"));
}

TEST_F(FenceImport, FileWithoutLinesOrPolygonsImportsNothing)
{
    const QString shp = WriteImportShapefile(dir.path(), QStringLiteral("points"), 25832,
                                             {QStringLiteral("POINT(1 2)"), QStringLiteral("POINT(3 4)")}, {});
    try {
        ImportFencesFromShapeFile(group, shp, false, QString(), 25832);
        // Reached only when the import returns without throwing.
        ADD_FAILURE() << "a file of points was imported";
    } catch (const kv::EKvError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("No lines or polygons found in")));
    }
    // The failed import must not leave a partly filled group behind.
    EXPECT_EQ(group->Count(), 0);
}

TEST_F(FenceImport, CsvRunsOfIdsBecomeObjectsInReverseOrder)
{
    const QString csv = QDir(dir.path()).filePath(QStringLiteral("runs.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        // The temporary stream flushes at the end of this statement, before the file closes with
        // the scope. The ID A returns after B on purpose: a run ends when the ID changes, so the
        // later A rows form a third object instead of joining the first.
        QTextStream(&f) << "ID;X;Y\nA;1.5;2\nA;3;4\nB;5;6\nB;7;8\nA;9;10\nA;11;12\n";
    }
    std::vector<TekKvFence *> fences;
    ASSERT_TRUE(ImportFencesFromCSVFile(group, csv, false, fences));
    ASSERT_EQ(fences.size(), 3u);
    ASSERT_EQ(group->Count(), 3);
    const QString names[] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")};
    // These values have exact binary forms, so the nodes can be compared with EXPECT_EQ and no
    // tolerance.
    const TImportNodes nodes[] = {{{1.5, 2}, {3, 4}}, {{5, 6}, {7, 8}}, {{9, 10}, {11, 12}}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fences[std::size_t(i)]->DisplayName(), names[i]);
        EXPECT_EQ(FenceNodesOf(fences[std::size_t(i)]), nodes[i]);
        // The returned vector keeps the file's order while the group holds the reverse: fences[0]
        // is child 2 and fences[2] is child 0.
        EXPECT_EQ(group->Children(2 - i), fences[std::size_t(i)]); // reverse order of reading
    }
    FinishImportedProfiles(fences);
    // The import returns base class pointers, and the buffer infos are read through the profile
    // class. The casts also prove that a false region flag gave profiles.
    auto *first = dynamic_cast<TekKvFenceProfile *>(fences[0]);
    auto *last = dynamic_cast<TekKvFenceProfile *>(fences[2]);
    ASSERT_TRUE(first && last);
    EXPECT_EQ(last->BufferInfosRead()->Count(), first->BufferInfosRead()->Count());
}

} // namespace

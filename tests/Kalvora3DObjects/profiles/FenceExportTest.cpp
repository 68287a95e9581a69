/*
 * Checks what fences write for other programs: geometry SQL, KML and CSV. The SQL text is compared
 * literally and then evaluated by SpatiaLite, while the KML and CSV files are read back with
 * ogrinfo and the KML coordinates compared with those of cs2cs. Tests that need these command line
 * tools skip when one is missing. The export dialogs take their file name from a TAnswers object,
 * which must be set up before the export is called.
 */
#include "FenceTestSupport.h"
#include "TestAnswers.h"
#include "TestUtils.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fencetest;

TEST(FenceExport, GeometrySqlIsClosedOrALineString)
{
    struct Case
    {
        std::vector<std::pair<double, double>> Nodes;
        bool Close;
        QString Expected;
    };
    // A ring needs three nodes and ends on its first one, so {1 2, 3 4, 5 6} is written with four
    // points. With fewer nodes Close has no effect. The centimetre case needs more than six
    // significant digits, since 512345.67 and 512345.68 would both become 512346.
    const Case cases[] = {
        {{{1, 2}, {3, 4}, {5, 6}}, true, "GeomFromText('POLYGON((1 2,3 4,5 6,1 2))', 25832)"},
        {{{1, 2}, {3, 4}, {5, 6}}, false, "GeomFromText('LINESTRING(1 2,3 4,5 6)', 25832)"},
        // Already closed: not closed twice.
        {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, true, "GeomFromText('POLYGON((0 0,10 0,10 10,0 0))', 25832)"},
        // Too few nodes for a ring.
        {{{1, 2}, {3, 4}}, true, "GeomFromText('LINESTRING(1 2,3 4)', 25832)"},
        {{{1, 2}}, true, "GeomFromText('POINT(1 2)', 25832)"},
        {{}, true, "GeomFromText('GEOMETRYCOLLECTION EMPTY', 25832)"},
        // Full precision: centimetres of a UTM northing and 1e-9 of a degree survive.
        {{{512345.67, 6123456.78}, {512345.68, 6123456.79}},
         false,
         "GeomFromText('LINESTRING(512345.67 6123456.78,512345.68 6123456.79)', 25832)"},
        {{{9.123456789, 55.000000001}, {9.2, 55.1}, {9.3, 55}},
         true,
         "GeomFromText('POLYGON((9.123456789 55.000000001,9.2 55.1,9.3 55,9.123456789 55.000000001))', 25832)"},
    };
    for (const Case &c : cases) {
        TekKvFenceRegion r;
        TqmCoords n;
        for (const auto &[x, y] : c.Nodes)
            n.AddNew(x, y, 0);
        r.SetNodes(n);
        EXPECT_EQ(r.GetGeometrySQL(c.Close, 25832), c.Expected);
    }
}

TEST(FenceExport, GeometrySqlIsValidInSpatiaLite)
{
    if (!kvtest::haveProgram(QStringLiteral("sqlite3")))
        GTEST_SKIP() << "sqlite3 missing";
    TekKvFenceRegion region;
    SetNodes(region, {{512345.67, 6123456.78}, {512545.67, 6123456.78}, {512545.67, 6123756.78}});
    TekKvFenceProfile open;
    SetNodes(open, {{512345.67, 6123456.78}, {512545.67, 6123456.78}, {512545.67, 6123756.78}});
    // The extension has to be loaded before the ST_ functions exist, so both statements go in one
    // call. %1 is the closed region and %2 the open profile, each put in wherever its number
    // occurs.
    const QString sql = QStringLiteral("select load_extension('mod_spatialite'); select ST_IsValid(%1), "
                                       "ST_GeometryType(%1), ST_NPoints(%1), ST_Area(%1), ST_IsValid(%2), "
                                       "ST_GeometryType(%2), ST_Length(%2), ST_Srid(%2);")
                            .arg(region.GetGeometrySQL(true, 25832), open.GetGeometrySQL(false, 25832));
    QString out;
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("sqlite3"), {QStringLiteral(":memory:"), sql}, &out), 0)
        << out.toStdString();
    // The nodes form a right angle with legs of 200 and 300: area 200 * 300 / 2 = 30000, open
    // length 200 + 300 = 500, and 4 points because the ring repeats its first node. Only the end
    // is compared, as load_extension prints a row of its own first.
    EXPECT_TRUE(out.trimmed().endsWith(QStringLiteral("1|POLYGON|4|30000.0|1|LINESTRING|500.0|25832")))
        << out.toStdString();
}

TEST(FenceExport, KmlWithAnEscapedUtf8NameReadsInGdal)
{
    if (!kvtest::haveProgram(QStringLiteral("ogrinfo")) || !kvtest::haveProgram(QStringLiteral("cs2cs")))
        GTEST_SKIP() << "GDAL or PROJ tools missing";
    QTemporaryDir dir;
    TekKvFenceProfile p;
    // The angle brackets and the ampersand must be escaped in XML, and the last letters take two
    // bytes each in UTF-8.
    const QString name = QStringLiteral("Line <A> & B æøå");
    p.SetSilentDisplayName(name);
    SetNodes(p, {{500000, 6100000}, {510000.5, 6105000.25}, {512000, 6090000}});
    const QString file = dir.filePath(QStringLiteral("fence.kml"));
    kvtest::TAnswers answers;
    answers.SetFileName(file);
    ASSERT_TRUE(p.ExportFenceNodesDialogKML(25832, 4326));
    ASSERT_EQ(answers.FileQuestions.size(), 1);
    EXPECT_EQ(answers.FileQuestions[0].Title, QStringLiteral("Export to KML"));

    QString out;
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), file}, &out),
              0)
        << out.toStdString();
    // The name keeps the blanks it is written with.
    EXPECT_TRUE(out.contains(QStringLiteral("Name (String) =  ") + name + QLatin1Char(' '))) << out.toStdString();
    // Captures the coordinate list between the brackets, one "longitude latitude" pair per comma.
    const QRegularExpression lineRe(QStringLiteral("LINESTRING\\s*\\(+([^)]*)\\)"));
    const auto m = lineRe.match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    const QStringList pts = m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    ASSERT_EQ(pts.size(), 3);

    // The same points through cs2cs (latitude first for EPSG:4326).
    const QString input = dir.filePath(QStringLiteral("in.txt"));
    {
        // The block closes the file, and so flushes it, before cs2cs reads it. The text must hold
        // the same three nodes as SetNodes above.
        QFile f(input);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("500000 6100000\n510000.5 6105000.25\n512000 6090000\n");
    }
    QString proj;
    // The shell is needed for the input redirection. arg() replaces just %1, because in %.12f no
    // digit follows the percent sign. Twelve decimals keep rounding of the printed text well below
    // the 1e-9 tolerance.
    ASSERT_EQ(kvtest::runProgram(
                  QStringLiteral("sh"),
                  {QStringLiteral("-c"), QStringLiteral("cs2cs -f %.12f EPSG:25832 EPSG:4326 < '%1'").arg(input)},
                  &proj),
              0);
    const QStringList lines = proj.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << proj.toStdString();
    for (int i = 0; i < 3; ++i) {
        const QStringList lonLat = pts[i].trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QStringList latLon = lines[i].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        ASSERT_GE(lonLat.size(), 2);
        ASSERT_GE(latLon.size(), 2);
        // The indices are crossed because KML puts longitude first. 1e-9 of a degree is about 0.1
        // mm on the ground.
        EXPECT_NEAR(lonLat[0].toDouble(), latLon[1].toDouble(), 1e-9) << i;
        EXPECT_NEAR(lonLat[1].toDouble(), latLon[0].toDouble(), 1e-9) << i;
    }
}

TEST(FenceExport, CsvNodesReadInGdal)
{
    if (!kvtest::haveProgram(QStringLiteral("ogrinfo")))
        GTEST_SKIP() << "ogrinfo missing";
    QTemporaryDir dir;
    TekKvFenceRegion r;
    // Fractions such as 0.125 and 0.25 are exact in binary, so the text searched for below has no
    // rounding in it.
    SetNodes(r, {{500000.125, 6100000.5}, {500100, 6100050.25}, {500200, 6100000}});
    const QString file = dir.filePath(QStringLiteral("nodes.csv"));
    kvtest::TAnswers answers;
    answers.SetFileName(file);
    ASSERT_TRUE(r.ExportFenceNodesDialogCSV());
    QString out;
    // The file separates its columns with semicolons, and without this option the X and Y fields
    // could depend on how the driver guesses the separator.
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("ogrinfo"),
                                 {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-oo"),
                                  QStringLiteral("SEPARATOR=SEMICOLON"), file},
                                 &out),
              0)
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Feature Count: 3"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("X (String) = 500000.125"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Y (String) = 6100050.25"))) << out.toStdString();
    // A cancelled dialog writes nothing.
    answers.SetFileName(QString());
    EXPECT_FALSE(r.ExportFenceNodesDialogCSV());
}

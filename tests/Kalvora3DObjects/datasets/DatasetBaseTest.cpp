// The dataset base class: preview geometry, the extent info text, the source
// extent taken from an extent statement, XML keys and Assign.
#include "DatasetTestTypes.h"

#include "kvKalvoraSettings.h"
#include "kvSqlConnection.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test starts from a scene 200 wide and 100 high. The settings are shared by the whole
// program, so without the reset in TearDown a scene changed by one test would reach the next.
class DatasetBase : public ::testing::Test
{
protected:
    void SetUp() override { ProjectSettings()->SceneExtent() = TqmExtent(0, 200, 0, 100); }
    void TearDown() override { ResetProjectSettings(); }
};

// The longer side of the scene gets 300 pixels and the other side keeps the proportion: 200 x 100
// gives 300 x 150, and 100 x 300 gives 100 x 300. A scene without size has no proportion to keep
// and gets the full square.
TEST_F(DatasetBase, PreviewSizeFollowsSceneExtent)
{
    struct Case
    {
        double w, h;
        int pw, ph;
    };
    const Case cases[] = {{200, 100, 300, 150}, {100, 300, 100, 300}, {50, 50, 300, 300}, {0, 0, 300, 300}};
    for (const Case &c : cases) {
        // The scene starts at x = 1000, so a picture size taken from MaxX instead of the width
        // would fail here.
        ProjectSettings()->SceneExtent() = TqmExtent(1000, 1000 + c.w, 0, c.h);
        TestDataset d(TekKvDatasetType::dstGrid, QStringLiteral("TekKvDatasetGrid"));
        d.ClearPreviewBitmap();
        EXPECT_EQ(d.PreviewBitmap().width(), c.pw) << c.w << "x" << c.h;
        EXPECT_EQ(d.PreviewBitmap().height(), c.ph) << c.w << "x" << c.h;
        EXPECT_EQ(d.PreviewBitmap().pixel(0, 0), qRgb(255, 255, 255));
    }
}

TEST_F(DatasetBase, PreviewCoordinatesAndPoints)
{
    TestDataset d(TekKvDatasetType::dstTabular, QStringLiteral("TekKvDatasetTabular"));
    // 300 x 150 pixels over 200 x 100 m: 1.5 pixels per metre, y downwards.
    EXPECT_EQ(d.PreviewX(0), 0);
    EXPECT_EQ(d.PreviewX(200), 300);
    EXPECT_EQ(d.PreviewX(1), 2); // 1.5 rounds to even
    EXPECT_EQ(d.PreviewX(3), 4); // 4.5 rounds to even
    // The row is (100 - y) * 1.5, so the top edge of the scene is row 0 and y = 0 gives 150, one
    // past the last row.
    EXPECT_EQ(d.PreviewY(100), 0);
    EXPECT_EQ(d.PreviewY(0), 150);
    d.DrawPreviewPoint(10, 10);
    // A point covers more than the pixel it is given: drawn at (10, 10), it also blackens (11,
    // 11).
    EXPECT_EQ(d.PreviewBitmap().pixel(11, 11), qRgb(0, 0, 0));
    // Outside the picture nothing is drawn (and nothing fails).
    d.DrawPreviewPoint(300, 10);
    d.DrawPreviewPoint(-1, 10);
    // Points far away (a data set in other coordinates than the scene) land far
    // outside the picture, never on a wrapped-around pixel.
    EXPECT_LT(d.PreviewX(-2e10), -300);
    // 2e10 m are 3e10 pixels, more than a 32-bit int holds, so the value has to be limited before
    // it is converted. The bounds ask for at least a picture's width or height beyond the edge.
    EXPECT_GT(d.PreviewX(2e10), 600);
    EXPECT_GT(d.PreviewY(-2e10), 300);
    const QImage before = d.PreviewBitmap();
    d.DrawPreviewPoint(d.PreviewX(-2e10), d.PreviewY(2e10));
    // NaN compares false with every limit, so a plain range check lets it through; it must still
    // end as a coordinate that paints nothing.
    d.DrawPreviewPoint(d.PreviewX(std::nan("")), d.PreviewY(10));
    EXPECT_EQ(d.PreviewBitmap(), before);
}

TEST_F(DatasetBase, InfoStringExtent)
{
    TestDataset d(TekKvDatasetType::dstGrid, QStringLiteral("TekKvDatasetGrid"));
    // The stored extent is set while the flag is still off, so the text has to name the scene and
    // ignore these numbers.
    d.ExtentFixed() = TqmExtent(1.24, 3, 4, 5);
    EXPECT_EQ(d.GetInfoStringExtent(), QStringLiteral("Extent=Scene"));
    d.SetExtentIsFixed(true);
    EXPECT_EQ(d.GetInfoStringExtent(), QStringLiteral(" MinX=1.2 MaxX=3.0 MinY=4.0 MaxY=5.0"));
    // X has no width while Y still runs from 4 to 5; one flat side is enough to empty the text.
    d.ExtentFixed() = TqmExtent(3, 3, 4, 5);
    EXPECT_TRUE(d.GetInfoStringExtent().isEmpty());
}

TEST_F(DatasetBase, SourceExtentFromExtentStatement)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("extent"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.open());
    struct Case
    {
        const char *sql;
        bool keep;
        TqmExtent before, expected;
    };
    // The first row is a single point and grows by one unit up and right, from 500 to 501 and from
    // 600 to 601. Zeros and NULLs both replace the old extent by an empty one. In the last row
    // each side takes the outer value: min(10, 5) = 5, max(20, 50) = 50, min(1, 7) = 1, max(30, 7)
    // = 30.
    const Case cases[] = {
        {"SELECT 500 AS MINX, 500 AS MAXX, 600 AS MINY, 600 AS MAXY", false, {}, {500, 501, 600, 601}},
        {"SELECT 0 AS MINX, 0 AS MAXX, 0 AS MINY, 0 AS MAXY", false, {1, 2, 3, 4}, {}},
        {"SELECT NULL AS MINX, NULL AS MAXX, NULL AS MINY, NULL AS MAXY", false, {1, 2, 3, 4}, {}},
        // Keeping widens only and never applies the single-point rule.
        {"SELECT 5 AS MINX, 50 AS MAXX, 7 AS MINY, 7 AS MAXY", true, {10, 20, 1, 30}, {5, 50, 1, 30}},
    };
    // The same through the source layer's connection and data set.
    TSqlConnection conn;
    conn.SetDriverName(QStringLiteral("QSQLITE"));
    conn.SetDatabaseName(QStringLiteral(":memory:"));
    conn.Open();
    // Both overloads of ExtentSourceFromDataSet run through the same cases, so a difference in how
    // they read NULL or a column name shows up. The statements use no table, so the two empty
    // in-memory databases are enough.
    for (int viaDataSet = 0; viaDataSet < 2; ++viaDataSet)
        for (const Case &c : cases) {
            TestDataset d(TekKvDatasetType::dstTabular, QStringLiteral("TekKvDatasetTabular"));
            d.ExtentSource() = c.before;
            if (viaDataSet) {
                std::unique_ptr<TSqlQuery> q = conn.OpenQuery(QString::fromLatin1(c.sql));
                ASSERT_TRUE(q);
                d.ExtentSourceFromDataSet(*q, c.keep);
            } else {
                QSqlQuery q(db);
                ASSERT_TRUE(q.exec(QString::fromLatin1(c.sql)));
                d.ExtentSourceFromDataSet(q, c.keep);
            }
            // The expected values are those after both calls, so an extent that has an area must
            // come through this one unchanged.
            d.ClearExtentSourceWithoutArea();
            EXPECT_DOUBLE_EQ(d.ExtentSource().MinX(), c.expected.MinX()) << c.sql;
            EXPECT_DOUBLE_EQ(d.ExtentSource().MaxX(), c.expected.MaxX()) << c.sql;
            EXPECT_DOUBLE_EQ(d.ExtentSource().MinY(), c.expected.MinY()) << c.sql;
            EXPECT_DOUBLE_EQ(d.ExtentSource().MaxY(), c.expected.MaxY()) << c.sql;
        }
    db.close();
    // Qt wants no QSqlDatabase handle left when a connection is removed, so the local one is
    // emptied first. The queries have already gone with the loop body.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("extent"));
}

TEST_F(DatasetBase, AssignCopiesEffectiveExtentAndXmlRoundTrip)
{
    TestDataset a(TekKvDatasetType::dstGrid, QStringLiteral("TekKvDatasetGrid"));
    a.SetDatasetName(QStringLiteral("Terrain"));
    a.SetSourceName(QStringLiteral("Grids"));
    a.ExtentFixed() = TqmExtent(1, 2, 3, 4);
    a.SetExtentBuffer(25);
    TestDataset b(TekKvDatasetType::dstGrid, QStringLiteral("TekKvDatasetGrid"));
    // While the flag of a is off, its effective extent is the scene, and that is what b stores as
    // its fixed extent: MaxX is 200, not 2.
    b.Assign(&a);
    EXPECT_FALSE(b.ExtentIsFixed());
    EXPECT_DOUBLE_EQ(b.ExtentFixed().MaxX(), 200); // the scene extent, not the stored one
    EXPECT_EQ(b.DatasetName(), QStringLiteral("Terrain"));
    EXPECT_DOUBLE_EQ(b.ExtentBuffer(), 0); // not copied

    // From here a uses its own extent. b was assigned earlier and is not looked at again.
    a.SetExtentIsFixed(true);
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Dataset"));
    doc.appendChild(node);
    a.SaveXML(doc, node);
    QStringList keys;
    for (QDomElement c = node.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        keys << c.tagName();
    // The order of the keys is checked as well as their names: these four come first and
    // Nb_Settings closes the node.
    EXPECT_EQ(keys.mid(0, 4), (QStringList{QStringLiteral("ClassName"), QStringLiteral("DatasetType"),
                                           QStringLiteral("DatasetSubType"), QStringLiteral("DatasetName")}));
    EXPECT_EQ(keys.last(), QStringLiteral("Nb_Settings"));
    TestDataset r(TekKvDatasetType::dstGrid, QStringLiteral("TekKvDatasetGrid"));
    r.LoadXML(doc, node, QLatin1Char('.'));
    EXPECT_EQ(r.SourceName(), QStringLiteral("Grids"));
    EXPECT_TRUE(r.ExtentIsFixed());
    // TqmExtent takes MinX, MaxX, MinY, MaxY, so the fourth number of (1, 2, 3, 4) comes back
    // here. The buffer, which Assign leaves out, does survive the XML.
    EXPECT_DOUBLE_EQ(r.ExtentFixed().MaxY(), 4);
    EXPECT_DOUBLE_EQ(r.ExtentBuffer(), 25);
}

TEST_F(DatasetBase, ErrorTextAndStatementEnd)
{
    TestDataset d(TekKvDatasetType::dstGrid, QStringLiteral("TekKvDatasetGrid"));
    d.SetDatasetName(QStringLiteral("Terrain"));
    // Without an error text the message stops after the dataset name, with no empty "Error:" part.
    EXPECT_EQ(d.GetDataErrorText(nullptr, QString()), QStringLiteral("Error reading dataset: Terrain"));
    EXPECT_EQ(d.GetDataErrorText(nullptr, QStringLiteral("boom")),
              QStringLiteral("Error reading dataset: Terrain, Error: boom"));
    QStringList sql{QStringLiteral("SELECT *"), QStringLiteral("FROM T")};
    TekKvDataset::EndSQLStatement(sql);
    EXPECT_EQ(sql.last(), QStringLiteral("FROM T;"));
}

TEST_F(DatasetBase, SQLLogLineNamesTheSourceAndJoinsTrimmedLines)
{
    TekKalvoraSourceManager sources;
    // The installed pointer refers to a local object, so it is taken back at the end of the test
    // before the manager is destroyed.
    SetKalvoraSourceManager(&sources);
    struct Case
    {
        TekKvSourceType type;
        QString sourceText;
    };
    const Case cases[] = {
        {TekKvSourceType::stAccess, SourceTypeToString(TekKvSourceType::stAccess)},
        {TekKvSourceType::stFirebird, SourceTypeToString(TekKvSourceType::stFirebird)},
    };
    // Blanks stand at both ends of the lines; each line is trimmed and the lines are joined by one
    // blank, so none are doubled.
    const QStringList sql{QStringLiteral("  SELECT * "), QStringLiteral(" FROM T "), QStringLiteral(" WHERE X>1  ")};
    for (const Case &c : cases) {
        // Both passes use the source name "Db", so the manager is emptied to leave one match for
        // the lookup by name.
        sources.Clear();
        TekKvSource *src = sources.AddNewSource(c.type);
        ASSERT_TRUE(src);
        src->SetSourceName(QStringLiteral("Db"));
        TestDataset d(TekKvDatasetType::dstTabular, QStringLiteral("TekKvDatasetTabular"));
        d.SetSourceName(QStringLiteral("Db"));
        EXPECT_EQ(d.SQLLogLine(sql, QStringLiteral("Points")),
                  QStringLiteral("SQL;Points;") + c.sourceText + QStringLiteral(";SELECT * FROM T WHERE X>1"));
    }
    // No source name is set, so there is no source type to log and the line stays empty.
    TestDataset noSource(TekKvDatasetType::dstTabular, QStringLiteral("TekKvDatasetTabular"));
    EXPECT_TRUE(noSource.SQLLogLine(sql, QStringLiteral("Points")).isEmpty());
    SetKalvoraSourceManager(nullptr);
}

} // namespace

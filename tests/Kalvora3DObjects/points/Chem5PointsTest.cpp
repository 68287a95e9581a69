// Water chemistry points read from the water-chemistry tables in SQLite
// through an Access-type source: which samples of a well and screen become
// points in each mode, rows that cannot be read, the screen's middle as the
// elevation, the information text, the cache file and project keys, and the
// online state taken from the dataset.
#include "SceneObjectFixtures.h"
#include "kvCacheManager.h"
#include "kvChem5.h"
#include "kvDatasetChem5.h"
#include "kvDatasetManager.h"
#include "kvDateTime.h"
#include "kvKalvoraSettings.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"

#include "TestAnswers.h"

#include <QDomDocument>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace chem5pointstest {

// Runs the statements in order and stops at the first that fails, with that statement and the
// driver's message in AError. AError must not be null; it is left untouched on success. Statements
// that ran before a failure are not undone.
bool LoadChem5PointsFixture(QSqlDatabase ADb, QString *AError)
{
    // The order matters: WATERANALYSES is filled by a SELECT from WATERSAMPLES, which must hold
    // its rows by then. Each analysis derives from its sample number: ID is ten times it and VALUE
    // one and a half times, so sample 3 gives ID 30 and VALUE 4.5. Sample 6 gets a null VALUE.
    const QStringList sql = {
        "CREATE TABLE WELLS (WELLID VARCHAR(10), X REAL, Y REAL, Z REAL)",
        "CREATE TABLE SCREENS (SCREENID INTEGER, WELLID VARCHAR(10), TOP REAL, BOTTOM REAL)",
        "CREATE TABLE WATERSAMPLES (SAMPLEID INTEGER, SCREENID INTEGER, WELLID VARCHAR(10), DATE DATETIME)",
        "CREATE TABLE WATERANALYSES (WELLID VARCHAR(10), SCREENID INTEGER, SAMPLEID INTEGER, PARAMETER VARCHAR(10), "
        "METHOD VARCHAR(10), ID INTEGER, VALUE REAL, UNIT VARCHAR(10))",
        "CREATE TABLE PARAMETERCODE (PARAMETER VARCHAR(10), DESCRIPTION VARCHAR(40))",
        "INSERT INTO WELLS VALUES ('W1', 1000, 2000, 50), ('W2', 1100, 2100, 20)",
        "INSERT INTO SCREENS VALUES (1, 'W1', 10, 20), (2, 'W1', 30, 40), (1, 'W2', 2, 4)",
        // W1 screen 1 sampled in 2001, 2005 and 2010; W2's newest sample has no value.
        "INSERT INTO WATERSAMPLES VALUES (1, 1, 'W1', '2001-06-01 00:00:00'), (2, 1, 'W1', '2005-06-01 00:00:00'), "
        "(3, 1, 'W1', '2010-06-01 00:00:00'), (4, 2, 'W1', '2003-01-01 00:00:00'), "
        "(5, 1, 'W2', '2002-01-01 00:00:00'), (6, 1, 'W2', '2004-01-01 00:00:00')",
        "INSERT INTO WATERANALYSES SELECT WELLID, SCREENID, SAMPLEID, 'NO3', 'M1', SAMPLEID * 10, "
        "CASE WHEN SAMPLEID = 6 THEN NULL ELSE SAMPLEID * 1.5 END, 'mg/l' FROM WATERSAMPLES",
        "INSERT INTO PARAMETERCODE VALUES ('NO3', 'Nitrate')",
    };
    QSqlQuery q(ADb);
    for (const QString &s : sql)
        if (!q.exec(s)) {
            *AError = s + ": " + q.lastError().text();
            return false;
        }
    return true;
}

// Builds the chain the point set reads through: the set names the dataset "Nitrate", the dataset
// names the source "Chem", and the source points to the SQLite file. The names are resolved
// through the global managers, which here are members of the fixture. The tests change the set and
// call RefreshData themselves; SetUp reads no points.
class Chem5Points : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both wells, at 1000, 2000 and 1100, 2100, lie inside this extent.
        ProjectSettings()->SceneExtent() = TqmExtent(0, 5000, 0, 5000);
        file = dir.filePath("chem.sqlite");
        conn.SetDatabaseName(file);
        conn.Open();
        QString err;
        // The tables must exist before a test refreshes the set; a failure here ends SetUp and
        // skips the test.
        ASSERT_TRUE(LoadChem5PointsFixture(conn.Database(), &err)) << err.toStdString();
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
        auto access = std::make_unique<TekKvSourceAccess>();
        access->SetSourceName("Chem");
        access->SetSourceSubType(TekKvSourceSubType::sstAccessChem5);
        access->SetSource(file);
        sources.Add(std::move(access));
        auto ds = std::make_unique<TekKvDatasetChem5>();
        ds->SetDatasetName("Nitrate");
        ds->SetSourceName("Chem");
        ds->Parameter = "NO3";
        ds->Description = "Nitrate";
        // The plain pointer is taken before the move, since ds is empty afterwards. It stays
        // usable as long as the manager keeps the dataset.
        dataset = ds.get();
        datasets.Add(std::move(ds));
        set = new TekKvChem5(fx.RootObject);
        fx.RootObject->AddChild(set);
        set->SetDatasetName("Nitrate");
    }
    void TearDown() override
    {
        // The globals point at members of this fixture, so they are cleared before those members
        // are destroyed. The scene in fx is declared ahead of the managers and therefore outlives
        // them.
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // Writes each point as well/screen/sample, such as "W1/1/3", in the order of the set, so a
    // comparison checks the order as well as the choice. Point and Chem5Point are read with the
    // same index and must describe the same sample.
    QStringList Points() const
    {
        QStringList out;
        for (int i = 0; i < set->PointCount(); ++i) {
            const TekChem5Point c = set->Chem5Point(i);
            out << set->Point(i).IDStr + "/" + c.ScreenID + "/" + c.SampleID;
        }
        return out;
    }
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    QTemporaryDir dir;
    QString file;
    TSqlConnection conn;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    TekKvDatasetChem5 *dataset = nullptr;
    TekKvChem5 *set = nullptr;
};

// Newest and oldest choose one sample for each pair of well and screen, not for each well: W1
// gives a point for screen 1 and another for screen 2. Screen 2 has a single sample, number 4,
// which therefore appears in both modes.
TEST_F(Chem5Points, SamplesModeAndUnreadableRowsChooseThePoints)
{
    using M = TekMultiSamplesMode;
    struct Case
    {
        const char *Name;
        M Mode;
        QString ScaleField;
        QStringList Expected;
    };
    // With "(none)" the value is not needed, so sample 6 counts although its VALUE is null. Once
    // VALUE is the scale field that row cannot be read and sample 5 takes its place. A column that
    // does not exist makes every row unreadable, which gives an empty set.
    const Case cases[] = {
        {"newest", M::msmNewest, "(none)", {"W1/1/3", "W1/2/4", "W2/1/6"}},
        {"oldest", M::msmOldest, "(none)", {"W1/1/1", "W1/2/4", "W2/1/5"}},
        {"all", M::msmAll, "(none)", {"W1/1/1", "W1/1/2", "W1/1/3", "W1/2/4", "W2/1/5", "W2/1/6"}},
        // W2's newest row has no value: the next row of that well and screen is taken.
        {"newest with a value", M::msmNewest, "VALUE", {"W1/1/3", "W1/2/4", "W2/1/5"}},
        {"a column the query lacks", M::msmAll, "NOSUCH", {}},
    };
    // The same set is used for all cases, so each refresh has to replace the points of the one
    // before.
    for (const Case &c : cases) {
        set->MultiSamplesMode = c.Mode;
        set->PointScaleFieldX = c.ScaleField;
        // Rows that are left out do not make the refresh fail: it returns true even when no point
        // remains.
        EXPECT_TRUE(set->RefreshData()) << c.Name;
        EXPECT_EQ(Points(), c.Expected) << c.Name;
    }
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
}

TEST_F(Chem5Points, PointSitsInTheScreenMiddleAndCarriesItsSample)
{
    set->MultiSamplesMode = TekMultiSamplesMode::msmNewest;
    // Needing VALUE for the scale is what drops W2's sample 6; the color and the X scale stay
    // without a field.
    set->PointScaleFieldY = "VALUE";
    ASSERT_TRUE(set->RefreshData());
    ASSERT_EQ(set->PointCount(), 3);
    EXPECT_EQ(set->Chem5Point(2).SampleID, "5") << "W2's newest row has no value: the older one stands";
    const TekXYZPoint &p = set->Point(0);
    EXPECT_EQ(p.Easting, 1000);
    EXPECT_EQ(p.Northing, 2000);
    // The middle of the screen is (10 + 20) / 2 = 15 below the well top, so 50 - 15 = 35.
    EXPECT_DOUBLE_EQ(p.OrigElevation, 35) << "Z 50, screen 10 to 20 below it";
    EXPECT_FLOAT_EQ(p.ValueScaleX, 1.0f) << "no field: 1";
    // Point 0 is sample 3, whose value is 3 * 1.5 = 4.5.
    EXPECT_FLOAT_EQ(p.ValueScaleY, 4.5f);
    EXPECT_FLOAT_EQ(p.ValueColor, 1.0f);
    const TekChem5Point c = set->Chem5Point(0);
    EXPECT_EQ(c.WellElevation, 50);
    // The analysis number is the sample number times ten.
    EXPECT_EQ(c.AnalysesID, 30);
    EXPECT_EQ(set->Parameter(), "NO3");
    EXPECT_EQ(set->Description(), "Nitrate");

    // The information box: depth is the screen's middle below the top.
    set->PointScaleFieldY = "(none)";
    // The text is built from the points already held; the scale field is taken away first because
    // the last check expects the text to end with the screen's bottom.
    const QString info = set->PointInfoText(0);
    EXPECT_TRUE(info.startsWith(set->DisplayName() + "\r\rParameter: NO3\rDescription: Nitrate\rDate: "))
        << info.toStdString();
    EXPECT_TRUE(info.contains("\rWellID: W1\rScreenID: 1\rSampleID: 3\rAnalysesID: 30\r\rX: 1000.0\rY: 2000.0\r"))
        << info.toStdString();
    // Screen top and bottom are depths below the well top, not elevations, and so is the depth of
    // 15.
    EXPECT_TRUE(info.contains("\rDepth: 15.0\rScreen Top: 10.0\r")) << info.toStdString();
    EXPECT_TRUE(info.endsWith("\rScreen Bottom: 20.0")) << "single colour, no scale fields: " << info.toStdString();
    set->PointColorMode = 0;
    set->PointColorField = "VALUE";
    // The line shows 1.0 and not the sample's 4.5: choosing a color field does not read the data
    // again, so the value from the last refresh stands.
    EXPECT_TRUE(set->PointInfoText(0).endsWith("Screen Bottom: 20.0\r\rColor Value (VALUE): 1.0"));
}

TEST_F(Chem5Points, CacheAndProjectKeysKeepTheChemistry)
{
    // Oldest differs from the start value newest, so finding it again after loading proves that
    // the key was saved and read.
    set->MultiSamplesMode = TekMultiSamplesMode::msmOldest;
    ASSERT_TRUE(set->RefreshData());
    ASSERT_EQ(set->PointCount(), 3);

    // Disabling empties the set; enabling reads the cache file back.
    set->SetEnabled(false);
    EXPECT_EQ(set->PointCount(), 0);
    set->SetEnabled(true);
    // Same points in the same order as before disabling, without another RefreshData call.
    EXPECT_EQ(Points(), QStringList({"W1/1/1", "W1/2/4", "W2/1/5"}));
    // The fields special to chemistry have to survive the cache too: point 1 is W1's screen 2,
    // which ends at 40, and point 2 is sample 5 with analysis 50.
    EXPECT_EQ(set->Chem5Point(1).ScreenBottom, 40);
    EXPECT_EQ(set->Chem5Point(2).AnalysesID, 50);
    // The date is kept as a number of days and has to be converted before comparing.
    EXPECT_EQ(kv::daysToDateTime(set->Chem5Point(0).DateTime).date(), QDate(2001, 6, 1));

    QDomDocument doc;
    QDomElement node = doc.createElement("Object");
    doc.appendChild(node);
    set->SaveXML(doc, node);
    TekKvChem5 loaded;
    // Checked before loading to show that the new object does not start with the saved mode.
    EXPECT_EQ(loaded.MultiSamplesMode, TekMultiSamplesMode::msmNewest);
    loaded.LoadXML(doc, node);
    EXPECT_EQ(loaded.MultiSamplesMode, TekMultiSamplesMode::msmOldest);
    EXPECT_EQ(loaded.Parameter(), "NO3");
    EXPECT_EQ(loaded.Description(), "Nitrate");
    EXPECT_EQ(loaded.DatasetName(), "Nitrate");
    EXPECT_FALSE(loaded.GetEditable());
}

TEST_F(Chem5Points, OnlineStateFollowsTheNamedDataset)
{
    set->UpdateOnline();
    // Compared with the dataset's own state, whichever that is, so the test does not depend on the
    // source being online.
    EXPECT_EQ(set->Online(), dataset->GetOnLine());
    set->SetDatasetName("Nowhere");
    set->UpdateOnline();
    EXPECT_FALSE(set->Online());
    // An invalid color stands for having no online state to show.
    EXPECT_FALSE(set->OnlineColor().isValid());
    // A missing dataset leaves the points as they are.
    EXPECT_FALSE(set->RefreshData());
}

} // namespace chem5pointstest

// Projects from before the cache file kept the points in the object's node,
// each with its chemistry keys after the plain point's; the node's decimal
// separator applies and a missing key keeps the start value.
TEST(Chem5OlderProjects, PointsOfThePointsNodeKeepTheirChemistry)
{
    QDomDocument doc;
    // The first point has every chemistry key, with decimal commas in some numbers. The second has
    // the screen number alone, to show what the missing keys leave behind.
    ASSERT_TRUE(doc.setContent(QStringLiteral(
        "<Object><DisplayName>Nitrate</DisplayName><Points>"
        "<Point><IDStr>W1</IDStr><Easting>1000,5</Easting><Northing>2000</Northing><Elevation>35</Elevation>"
        "<WellElevation>50,25</WellElevation><ScreenTop>10</ScreenTop><ScreenBottom>20,5</ScreenBottom>"
        "<ScreenID>1</ScreenID><SampleID>S7</SampleID><AnalysesID>42</AnalysesID><DateTime>37043,5</DateTime>"
        "</Point>"
        "<Point><IDStr>W2</IDStr><Easting>1100</Easting><Northing>2100</Northing><Elevation>17</Elevation>"
        "<ScreenID>2</ScreenID></Point>"
        "</Points></Object>")));
    TekKvChem5 loaded;
    // Has to be set before LoadXML, which reads the numbers with it: "1000,5" must become 1000.5.
    loaded.SetXMLDecimalSep(QLatin1Char(','));
    loaded.LoadXML(doc, doc.documentElement());
    ASSERT_EQ(loaded.PointCount(), 2);
    EXPECT_DOUBLE_EQ(loaded.Point(0).Easting, 1000.5);
    const TekChem5Point first = loaded.Chem5Point(0);
    EXPECT_FLOAT_EQ(first.WellElevation, 50.25f);
    EXPECT_FLOAT_EQ(first.ScreenTop, 10.f);
    EXPECT_FLOAT_EQ(first.ScreenBottom, 20.5f);
    EXPECT_EQ(first.ScreenID, QStringLiteral("1"));
    EXPECT_EQ(first.SampleID, QStringLiteral("S7"));
    EXPECT_EQ(first.AnalysesID, 42);
    // Days with a fraction: 37043 is 1 June 2001 and the half is noon, which the date check below
    // ignores.
    EXPECT_DOUBLE_EQ(first.DateTime, 37043.5);
    EXPECT_EQ(kv::daysToDateTime(first.DateTime).date(), QDate(2001, 6, 1));
    // The missing keys give zero or empty text, and nothing is carried over from the first point,
    // such as its sample S7 or analysis 42.
    const TekChem5Point second = loaded.Chem5Point(1);
    EXPECT_EQ(second.ScreenID, QStringLiteral("2"));
    EXPECT_EQ(second.WellElevation, 0.f);
    EXPECT_TRUE(second.SampleID.isEmpty());
    EXPECT_EQ(second.AnalysesID, 0);
    EXPECT_EQ(second.DateTime, 0.0);
}

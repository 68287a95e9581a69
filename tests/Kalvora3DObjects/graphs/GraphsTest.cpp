// Graphs of a measurement table in SQLite: the rows grouped by station give
// the graphs, positions and points the sqlite3 program counts (X as a number
// and as a date); each picture shows its own graph's range; settings, chart
// and graphs survive the project file and the cache; a refresh that reads
// nothing or stops on a bad value keeps the cache as it was.
#include "GraphsFixture.h"

#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvGLWrappers.h"
#include "kvGraphs.h"
#include "kvGraphsUi.h"
#include "kvCylinderStacks.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"

#include "TestAnswers.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// Checks the graphs object without the program's windows: a fixture fills a SQLite table and
// registers its source and dataset managers globally, each test configures a TekKvGraphs,
// refreshes it and looks at the graphs it holds. Expected points are asked from sqlite3 and turned
// into text with twelve significant digits, so that noise in the last digits of a double does not
// count as a difference. Other tests look at the painted pictures, the sizes of the planes, the
// project file and cache, and the reaction to a surface object. The last test needs no table and
// reads chart settings from a text stream.
QString N(double AValue)
{
    return QString::number(AValue, 'g', 12);
}

// Holds what a test needs around a graphs object. The managers belong to the fixture while the
// program sees them through global pointers, so SetUp and TearDown must stay a pair.
class GraphsData : public ::testing::Test
{
protected:
    // A skip or a failed assertion here leaves only SetUp, but the test framework then does not
    // run the test body. TearDown is still called.
    void SetUp() override
    {
        if (!kvtest::haveProgram(QStringLiteral("sqlite3")))
            GTEST_SKIP() << "the sqlite3 program is not installed";
        ProjectSettings()->SceneExtent() = TqmExtent(0, 10000, 0, 10000);
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
        db = dir.filePath(QStringLiteral("meas.sqlite"));
        ASSERT_TRUE(graphsfixture::Make(db, sources, datasets));
        // The painter is a hook shared by all graphs objects; the tests that look at pictures
        // depend on it being set.
        TekKvGraphs::ChartPainter() = &PaintGraphChart;
    }
    // Takes back the global state before the members are destroyed, so that no later test meets
    // pointers to dead managers. It must also work after a SetUp that stopped early, which holds
    // because it only resets values.
    void TearDown() override
    {
        TekKvGraphs::ChartPainter() = nullptr;
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // Prepares an object for RefreshData but does not read anything itself. The series are added
    // in the order of AY, and the cache goes into the fixture's temporary folder.
    void Configure(TekKvGraphs &AGraphs, const QString &AX, bool ADate, const QStringList &AY = {"temp", "cond"})
    {
        AGraphs.SetDatasetName(QStringLiteral("Meas"));
        AGraphs.FieldNameX = AX;
        AGraphs.XIsDate = ADate;
        for (const QString &y : AY)
            AGraphs.AddSeries(y);
        AGraphs.CacheManager()->SetCacheFolder(dir.path());
    }
    // Gives the raw content of the data cache, or an empty array when there is no cache file or it
    // cannot be opened. Two missing caches would therefore compare as equal, so a caller should
    // first check that its reference is not empty.
    QByteArray CacheBytes(TekKvGraphs &AGraphs)
    {
        TekKvCacheFile *f = AGraphs.CacheManager()->GetCacheFile(TekKvGraphs::DataCacheName(), false);
        QFile in(f ? f->FileNameFull() : QString());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    // "id|series" -> the points "x;y" in row order.
    static std::map<QString, QStringList> Points(const TekKvGraphs &AGraphs)
    {
        std::map<QString, QStringList> m;
        // Graphs without points add no key, as a key comes into being with its first point. For W1
        // the entry "W1|temp" becomes "1;10", "2;12", "3;15", "4;18" when X is t.
        for (int i = 0; i < AGraphs.GraphCount(); ++i) {
            const TekKvGraph *g = AGraphs.Graphs(i);
            for (const TekKvGraphValues &s : g->GraphValuesList)
                for (const TekKvGraphValue &v : s.Items)
                    m[g->IDStr + '|' + s.SeriesName] << N(v.X) + ';' + N(v.Y);
        }
        return m;
    }

    // Declared first and so destroyed last: the folder outlives the managers whose database lies
    // in it.
    QTemporaryDir dir;
    QString db;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    kvtest::TAnswers answers;
};

// Compares the whole result of a refresh with queries on the same table, once with a number and
// once with a date as X. Stations, positions, point order and values must all agree.
TEST_F(GraphsData, GroupsPositionsAndPointsEqualADirectCount)
{
    // For the date, X is the number of days since 1899-12-30 with the time as a fraction:
    // '2024-01-02 12:00:00' becomes 45293.5.
    struct Case
    {
        const char *Field;
        bool Date;
        const char *Expression; // X as the sqlite3 program computes it
    } cases[] = {{"t", false, "t"}, {"d", true, "julianday(d) - julianday('1899-12-30')"}};
    const QString positioned = QStringLiteral("id <> '' AND x IS NOT NULL AND y IS NOT NULL AND z IS NOT NULL");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Field);
        TekKvGraphs graphs;
        Configure(graphs, c.Field, c.Date);
        // Cleared for each case, so that a message of the first cannot be taken for one of the
        // second.
        answers.Texts.clear();
        ASSERT_TRUE(graphs.RefreshData()) << answers.Texts.join('\n').toStdString();
        EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
        // A graph per station with a position and at least one pair, at the
        // position of its first row, in the order the stations come.
        const QStringList stations = graphsfixture::Sqlite(
            db, QStringLiteral("SELECT id, x, y, z FROM MEAS m WHERE rowid = (SELECT min(rowid) FROM MEAS WHERE id "
                               "= m.id) AND %1 AND EXISTS (SELECT 1 FROM MEAS q WHERE q.id = m.id AND q.%2 IS NOT "
                               "NULL AND (q.temp IS NOT NULL OR q.cond IS NOT NULL)) ORDER BY rowid;")
                    .arg(positioned, c.Field));
        // W1, W2 and W3 remain. The fixed number guards against a query that finds nothing and
        // would agree with an object holding no graphs.
        ASSERT_EQ(stations.size(), 3);
        ASSERT_EQ(graphs.GraphCount(), stations.size());
        for (int i = 0; i < stations.size(); ++i) {
            const QStringList f = stations[i].split('|');
            const TekKvGraph *g = graphs.Graphs(i);
            EXPECT_EQ(g->IDStr, f[0]);
            EXPECT_EQ(g->Easting, f[1].toDouble());
            EXPECT_EQ(g->Northing, f[2].toDouble());
            EXPECT_EQ(g->OrigElevation, f[3].toFloat());
        }
        // Built with the same keys and the same text form as Points. A null in X or in the series
        // drops only that pair: W1 has no cond at t = 3, so "W1|cond" gets the points for 1, 2 and
        // 4 while "W1|temp" gets all four.
        std::map<QString, QStringList> expected;
        for (const char *series : {"temp", "cond"})
            for (const QString &r : graphsfixture::Sqlite(
                     db, QStringLiteral("SELECT id, %1, %2 FROM MEAS WHERE %3 AND %4 IS NOT NULL AND %2 IS NOT NULL "
                                        "ORDER BY rowid;")
                             .arg(c.Expression, series, positioned, c.Field))) {
                const QStringList f = r.split('|');
                expected[f[0] + '|' + series] << N(f[1].toDouble()) + ';' + N(f[2].toDouble());
            }
        const auto got = Points(graphs);
        if (c.Date) { // day numbers through a text: equal to well below a second
            // Equal sizes, together with the lookup of each expected key in the result, show that
            // both maps hold the same keys.
            ASSERT_EQ(got.size(), expected.size());
            for (const auto &[key, list] : expected) {
                ASSERT_EQ(got.at(key).size(), list.size()) << key.toStdString();
                for (int k = 0; k < list.size(); ++k) {
                    // X is allowed to differ by 1e-6 day, which is about 0.09 seconds. The Y part
                    // next to it must still match as text.
                    EXPECT_NEAR(got.at(key)[k].section(';', 0, 0).toDouble(), list[k].section(';', 0, 0).toDouble(),
                                1e-6)
                        << key.toStdString();
                    EXPECT_EQ(got.at(key)[k].section(';', 1), list[k].section(';', 1)) << key.toStdString();
                }
            }
        } else
            EXPECT_EQ(got, expected);
        // The placeholder is in this list too, and it has to follow the date setting like the real
        // series.
        for (const TekKvGraphChartSeries &s : graphs.KvGraphChart().Series)
            EXPECT_EQ(s.XDateTime, c.Date) << s.Title.toStdString();
    }
}

// Finds the curve by its colour in the painted picture. With one range for all graphs, W2 with
// temperatures from 5 to 7 would fill only a small part of a scale from 1 to 18; with its own
// range it reaches from the bottom to the top of the plotting area.
TEST_F(GraphsData, EachPictureShowsItsOwnGraphsRange)
{
    TekKvGraphs graphs;
    Configure(graphs, "t", false, {"temp"}); // temp rises with t at every station
    ASSERT_TRUE(graphs.RefreshData());
    ASSERT_EQ(graphs.GraphCount(), 3);
    for (int i = 0; i < graphs.GraphCount(); ++i) {
        TekKvGraph *g = graphs.Graphs(i);
        SCOPED_TRACE(g->IDStr.toStdString());
        QImage img;
        int mt = 0, mb = 0;
        // Besides the picture, the call gives back the heights of the margins above and below the
        // plotting area, which the checks below need to know where the curve may lie.
        g->PaintBitmap(1024, 512, img, mt, mb);
        ASSERT_EQ(img.size(), QSize(1024, 512));
        ASSERT_GT(mt, 0);
        ASSERT_GT(mb, 0);
        ASSERT_LT(mt + mb, 512);
        // The blue of the series: its leftmost column is at the bottom of the
        // plotting area (the smallest X with the smallest Y), its rightmost
        // at the top.
        int left = -1, right = -1;
        std::map<int, std::pair<int, int>> rows; // column -> first and last blue row
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y) {
                const QColor c = img.pixelColor(x, y);
                // Wide limits, so that pixels softened at the edge of the line are mostly still
                // taken as blue, while black text and grey lines are not.
                if (c.blue() > 150 && c.red() < 100 && c.green() < 100) {
                    if (left < 0)
                        left = x;
                    // Columns are visited from left to right, so the last one assigned is the
                    // rightmost.
                    right = x;
                    auto it = rows.find(x);
                    if (it == rows.end())
                        rows[x] = {y, y};
                    else
                        it->second.second = y;
                }
            }
        ASSERT_GE(left, 0) << "the series is drawn";
        EXPECT_GT(right - left, 900) << "the X range fills the width";
        // Picture rows count downwards, so the plotting area ends at the height less the bottom
        // margin, and the smallest Y is found in the largest row.
        const int bottom = img.height() - mb;
        // Eight pixels are allowed for the width of the line and its rounding.
        EXPECT_NEAR(rows[left].second, bottom, 8);
        EXPECT_NEAR(rows[right].first, mt, 8);
        // No column may leave the plotting area, not just the two ends.
        for (const auto &[x, r] : rows) {
            EXPECT_GE(r.first, mt - 8);
            EXPECT_LE(r.second, bottom + 8);
        }
        // The chart keeps its own (automatic) axes.
        EXPECT_TRUE(graphs.KvGraphChart().LeftAxis.Automatic);
        EXPECT_TRUE(graphs.KvGraphChart().BottomAxis.Automatic);
    }
    // A selected chart is framed in lime.
    graphs.KvGraphChart().Selected = true;
    QImage img;
    int mt = 0, mb = 0;
    graphs.Graphs(0)->PaintBitmap(300, 200, img, mt, mb);
    // One point near the corner and one in the last column, 299 of a picture 300 wide, so the
    // frame has to reach the right edge as well.
    EXPECT_EQ(img.pixelColor(1, 1), QColor(0, 255, 0));
    EXPECT_EQ(img.pixelColor(299, 100), QColor(0, 255, 0));
}

// Checks picture size and plane size for several settings. The height counts with the vertical
// scale: 100 by 50 at scale 2 is as high as it is wide, so the picture becomes a square of 1024.
// The two cases with low resolutions expect no side below 128.
TEST_F(GraphsData, PictureSizesFollowResolutionRatioAndScale)
{
    struct Case
    {
        int Resolution;
        double Width, Height, Scale;
        QSize Picture;
    } cases[] = {{128, 100, 50, 1, {256, 128}},
                 {1024, 100, 50, 1, {1024, 512}},
                 {100, 100, 200, 1, {128, 256}},
                 {1024, 100, 50, 2, {1024, 1024}}};
    for (const Case &c : cases) {
        TekKvGraphs graphs;
        Configure(graphs, "t", false, {"temp"});
        ASSERT_TRUE(graphs.RefreshData());
        // Changed after the refresh, so the size has to be worked out from the scale in force when
        // the chart is updated.
        ProjectSettings()->SetVerticalScale(c.Scale);
        graphs.GraphResolution = c.Resolution;
        graphs.GraphWidth = c.Width;
        graphs.GraphHeight = c.Height;
        TekKvGraph *g = graphs.Graphs(0);
        g->UpdateCharts3D(true);
        ASSERT_TRUE(g->IsUpdated());
        EXPECT_EQ(graphs.Bitmap().size(), c.Picture) << c.Resolution;
        // The plane stands on the point, its left edge the offset beside it.
        EXPECT_EQ(g->PlaneWidth, c.Width);
        EXPECT_EQ(g->PlaneHeight, c.Height * c.Scale);
        const osg::Vec3d at = g->GLPlane->Position();
        // Position is the centre of the plane: half the width plus the offset puts the left edge
        // at the offset itself, and half the scaled height puts the lower edge at zero.
        EXPECT_EQ(at.x(), c.Width / 2 + graphs.GraphCenterOffset);
        EXPECT_EQ(at.y(), c.Height * c.Scale / 2);
        g->SetIsUpdated(false);
        EXPECT_FALSE(g->IsUpdated());
        // The setting is shared by the whole project, so it is put back before the next case
        // refreshes its graphs.
        ProjectSettings()->SetVerticalScale(1);
    }
}

// A title of one space stands for no title. UpdateChart replaces it with the name of the series as
// long as there is exactly one, and leaves a title that was set otherwise alone.
TEST_F(GraphsData, TitleFollowsTheOnlySeriesUnlessTheUserSetOne)
{
    TekKvGraphs graphs;
    Configure(graphs, "t", false, {"temp"});
    ASSERT_TRUE(graphs.RefreshData());
    TekKvGraph *g = graphs.Graphs(0);
    TekKvGraphChart &chart = graphs.KvGraphChart();
    g->UpdateChart();
    EXPECT_EQ(chart.Title, "temp");
    graphs.AddSeries("cond");
    // The update before stored "temp" in the chart, so the blank title has to be put back by hand
    // before the case of two series can be seen.
    chart.Title = " ";
    g->UpdateChart();
    EXPECT_EQ(chart.Title, " ") << "two series: no title of its own";
    chart.Title = "Station";
    g->UpdateChart();
    EXPECT_EQ(chart.Title, "Station");
    graphs.RemoveSeries("temp");
    graphs.RemoveSeries("cond");
    EXPECT_TRUE(graphs.ChartIsEmpty());
    g->UpdateChart();
    // With no series left, even "Station" gives way to the blank title.
    EXPECT_EQ(chart.Title, " ");
}

// Writes an object to XML, loads it into a second and from there into a third. The chart and
// settings come from the XML, while the graphs themselves come from the cache file in the shared
// folder.
TEST_F(GraphsData, SettingsChartAndGraphsSurviveTheProjectAndTheCache)
{
    TekKvGraphs graphs;
    Configure(graphs, "d", true);
    ASSERT_TRUE(graphs.RefreshData());
    graphs.GraphWidth = 120.5;
    graphs.GraphResolution = 512;
    graphs.ProfilePosition = TekGraphProPosH::gppLeft;
    graphs.FitToSurfaceName = "Terrain";
    graphs.PreviewID = "W2";
    graphs.GetFieldNames(graphs.FieldNames);
    TekKvGraphChart &chart = graphs.KvGraphChart();
    chart.Title = "Stations";
    chart.LeftAxis = {false, 0, 20, "Temperature"};
    chart.GetSeries("cond")->Color = QColor(255, 0, 0);
    QDomDocument doc;
    QDomElement node = doc.createElement("Object");
    doc.appendChild(node);
    graphs.SaveXML(doc, node);
    // The cache manager writes its own part into the same node; the loading side has to call both
    // LoadXML methods to match.
    graphs.CacheManager()->SaveXML(doc, node);
    // The chart settings are stored as Base64 over UTF-8 text, so they are decoded before the
    // search for series names.
    const QString settings = QString::fromUtf8(
        QByteArray::fromBase64(node.firstChildElement("Chart").firstChildElement("ChartSettings").text().toLatin1()));
    EXPECT_TRUE(settings.contains("cond"));
    EXPECT_FALSE(settings.contains("~Dummy")) << "the file never holds the placeholder";

    TekKvGraphs again;
    // The same folder as the first object's, as LoadCache further down has to find the file that
    // object wrote.
    again.CacheManager()->SetCacheFolder(dir.path());
    again.LoadXML(doc, node);
    again.CacheManager()->LoadXML(doc, node);
    EXPECT_EQ(again.DatasetName(), "Meas");
    EXPECT_EQ(again.FieldNameX, "d");
    EXPECT_TRUE(again.XIsDate);
    EXPECT_EQ(again.GraphWidth, 120.5);
    EXPECT_EQ(again.GraphResolution, 512);
    EXPECT_EQ(again.ProfilePosition, TekGraphProPosH::gppLeft);
    EXPECT_EQ(again.FitToSurfaceName, "Terrain");
    EXPECT_EQ(again.PreviewID, "W2");
    EXPECT_EQ(again.FieldNames, graphs.FieldNames);
    EXPECT_TRUE(again.FieldNames.contains("temp"));
    const TekKvGraphChart &c2 = again.KvGraphChart();
    QStringList titles;
    for (const TekKvGraphChartSeries &s : c2.Series)
        titles << s.Title;
    // The placeholder is created anew on loading and comes first, which makes "cond" the series
    // with index 2 in the colour check.
    EXPECT_EQ(titles, QStringList({"~DummyLeft", "temp", "cond"}));
    EXPECT_EQ(c2.Title, "Stations");
    EXPECT_FALSE(c2.LeftAxis.Automatic);
    EXPECT_EQ(c2.LeftAxis.Maximum, 20);
    EXPECT_EQ(c2.LeftAxis.Title, "Temperature");
    EXPECT_EQ(c2.Series[2].Color, QColor(255, 0, 0));
    EXPECT_TRUE(c2.Series[0].XDateTime);

    // Saved and loaded once more: still one placeholder.
    QDomDocument doc2;
    QDomElement node2 = doc2.createElement("Object");
    doc2.appendChild(node2);
    again.SaveXML(doc2, node2);
    TekKvGraphs third;
    third.CacheManager()->SetCacheFolder(dir.path());
    third.LoadXML(doc2, node2);
    // Two real series and one placeholder. If the placeholder were saved along, its number would
    // grow with each round; SeriesNames leaves it out.
    EXPECT_EQ(third.KvGraphChart().SeriesCount(), 3);
    EXPECT_EQ(third.SeriesNames(), QStringList({"temp", "cond"}));

    // Up to here the second object has only its settings; its graphs are read by LoadCache.
    ASSERT_EQ(again.CacheManager()->VersionRead(), 1);
    again.LoadCache();
    ASSERT_EQ(again.GraphCount(), graphs.GraphCount());
    for (int i = 0; i < graphs.GraphCount(); ++i) {
        const TekKvGraph *a = graphs.Graphs(i), *b = again.Graphs(i);
        EXPECT_EQ(b->IDStr, a->IDStr);
        EXPECT_EQ(b->Easting, a->Easting);
        EXPECT_EQ(b->Northing, a->Northing);
        EXPECT_EQ(b->OrigElevation, a->OrigElevation);
    }
    EXPECT_EQ(Points(again), Points(graphs));
}

// Compares the cache file byte by byte after refreshes that fail in different ways, then after one
// that works again.
TEST_F(GraphsData, ARefreshThatReadsNothingOrStopsKeepsTheCache)
{
    // Must exist for the whole test, because the moving of the scene extent is switched through
    // it.
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), dir.path()};
    TekKvGraphs graphs;
    Configure(graphs, "t", false);
    ASSERT_TRUE(graphs.RefreshData());
    const QByteArray good = CacheBytes(graphs);
    // Without this check an unwritten cache would equal every other missing one and the test would
    // prove nothing.
    ASSERT_FALSE(good.isEmpty());
    const int count = graphs.GraphCount();

    // A value that is no number: the error is shown, the cache stays.
    graphs.SetDatasetName("Bad");
    answers.Texts.clear();
    graphs.RefreshData();
    ASSERT_FALSE(answers.Texts.isEmpty());
    // The first row of the table holds '7' and the second 'seven', so the refresh stops after it
    // has already begun reading. Those partial results must not reach the cache.
    EXPECT_TRUE(answers.Texts[0].contains("seven")) << answers.Texts[0].toStdString();
    EXPECT_EQ(CacheBytes(graphs), good);
    graphs.SetDatasetName("Meas");

    // The file goes away: the source is offline. With and without a move of
    // the scene extent the cache stays; while offline and not moving, the
    // graphs stay too.
    QFile::rename(db, db + ".gone");
    // The renamed file alone is not enough while the source may still hold it open; closing the
    // source makes the next refresh open it again.
    sources.Items(0)->SetOpen(false);
    ASSERT_TRUE(graphs.RefreshData() == false);
    EXPECT_EQ(CacheBytes(graphs), good);
    ASSERT_TRUE(graphs.RefreshData() == false);
    // Switched on for a single refresh and off again, so that the last refresh runs under normal
    // conditions.
    global.SetMovingSceneExtent(true);
    EXPECT_FALSE(graphs.RefreshData());
    global.SetMovingSceneExtent(false);
    EXPECT_EQ(CacheBytes(graphs), good);
    QFile::rename(db + ".gone", db);
    // Nobody opens the source by hand here: the refresh has to do it. The cache must come out
    // identical, so its content may depend on the data alone.
    ASSERT_TRUE(graphs.RefreshData());
    EXPECT_EQ(graphs.GraphCount(), count);
    EXPECT_EQ(CacheBytes(graphs), good);
}

// The shorter counterpart of the test above: here it is the graphs in memory, not the cache file,
// that must still be there after a failed refresh.
TEST_F(GraphsData, OfflineRefreshKeepsTheGraphsShown)
{
    TekKvGraphs graphs;
    Configure(graphs, "t", false);
    ASSERT_TRUE(graphs.RefreshData());
    const int count = graphs.GraphCount();
    QFile::rename(db, db + ".gone");
    sources.Items(0)->SetOpen(false);
    EXPECT_FALSE(graphs.RefreshData());
    EXPECT_EQ(graphs.GraphCount(), count);
}

// A surface object with elevations west of easting 1600 only.
class TWestSurface : public TekKvObject, public IekKvElevationSurface
{
public:
    QString ClassName() const override { return QStringLiteral("TekKvSurface"); }
    // Sets the elevation even where it returns false, so a caller that ignores the result would be
    // found out: W3 at easting 1800 would stand at the surface's level.
    bool ElevationAt(double AEasting, double, double &AElevation) override
    {
        AElevation = Level;
        return AEasting < 1600;
    }
    double Level = 55;
};

// Covers the two messages a graphs object gets about its surface, a new name and a change, and the
// return to the original elevations once fitting is switched off.
TEST_F(GraphsData, GraphsFollowTheirSurfaceThroughRenameAndChange)
{
    TWestSurface surface;
    surface.SetSilentDisplayName("Terrain");
    TekKvGraphs graphs;
    Configure(graphs, "t", false, {"temp"});
    // Looks the surface up by its current name without regard to case. The surface is captured by
    // reference and declared before the graphs, so it outlives them.
    graphs.FindSurface = [&](const QString &AName) -> IekKvElevationSurface * {
        return AName.compare(surface.DisplayName(), Qt::CaseInsensitive) == 0 ? &surface : nullptr;
    };
    graphs.FitToSurface = true;
    graphs.FitToSurfaceName = "terrain";
    ASSERT_TRUE(graphs.RefreshData());
    surface.SetSilentDisplayName("Ground");
    // The surface already has its new name at this point, so the object can only recognise it by
    // the old one passed along, which differs in case from the stored "terrain".
    graphs.ObjectNameChanged(&surface, "Terrain", "Ground");
    EXPECT_EQ(graphs.FitToSurfaceName, "Ground");
    // Changing the level tells nobody; the graphs take it over with ObjectChanged. W1 and W2 then
    // stand at 70, W3 at its own 15.5.
    surface.Level = 70;
    graphs.ObjectChanged(&surface);
    for (int i = 0; i < graphs.GraphCount(); ++i) {
        const TekKvGraph *g = graphs.Graphs(i);
        // East of the surface's values a graph stands at its own elevation.
        EXPECT_EQ(g->Elevation, g->Easting < 1600 ? 70.0 : double(g->OrigElevation)) << g->IDStr.toStdString();
        EXPECT_FALSE(g->IsUpdated()) << "far graphs get no plane";
    }
    graphs.FitToSurface = false;
    graphs.ObjectChanged(&surface);
    for (int i = 0; i < graphs.GraphCount(); ++i)
        EXPECT_EQ(graphs.Graphs(i)->Elevation, double(graphs.Graphs(i)->OrigElevation));
}

// Reads the text form of a Delphi component. Doubled quotes stand for one quote and #32 for a
// space, so the title becomes Water 'levels' and the axis title Level m.
TEST(GraphsChart, OldChartStreamsGiveTitlesAxesAndSeries)
{
    const QString stream = "object TChart\n"
                           "  Title.Text.Strings = (\n"
                           "    'Water ''levels''')\n"
                           "  LeftAxis.Automatic = False\n"
                           "  LeftAxis.Minimum = -5.500000000000000000\n"
                           "  LeftAxis.Maximum = 12.000000000000000000\n"
                           "  LeftAxis.Title.Caption = 'Level'#32'm'\n"
                           "  object Series1: TLineSeries\n"
                           "    SeriesColor = clRed\n"
                           "    Title = '~DummyLeft'\n"
                           "  end\n"
                           "  object Series2: TLineSeries\n"
                           "    SeriesColor = 16711680\n"
                           "    Title = 'Level'\n"
                           "  end\n"
                           "end\n";
    TekKvGraphChart c;
    ASSERT_TRUE(c.LoadSettingsText(stream));
    EXPECT_EQ(c.Title, "Water 'levels'");
    EXPECT_FALSE(c.LeftAxis.Automatic);
    EXPECT_EQ(c.LeftAxis.Minimum, -5.5);
    EXPECT_EQ(c.LeftAxis.Maximum, 12);
    EXPECT_EQ(c.LeftAxis.Title, "Level m");
    // Series1 carries the placeholder's title and is skipped, so Series2 ends up with index 0.
    ASSERT_EQ(c.SeriesCount(), 1) << "the placeholder is not taken over";
    EXPECT_EQ(c.Series[0].Title, "Level");
    // 16711680 is FF0000 in hexadecimal; with blue in the high byte this is pure blue, where the
    // usual order would give red.
    EXPECT_EQ(c.Series[0].Color, QColor(0, 0, 255)) << "colours are stored blue in the high byte";
    TekKvGraphChart d;
    // Text that is no chart is refused, and the chart is left without series.
    EXPECT_FALSE(d.LoadSettingsText("\x01\x02 not a chart"));
    EXPECT_EQ(d.SeriesCount(), 0);
}

} // namespace

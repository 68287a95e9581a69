// Logs of the geophysics fixture (SQLite, a log selection of a geophysics
// database read through Access-type sources) in the scene: every sample of the
// selection is a value of its borehole's log at its depth below the log top;
// a log near the camera gets its picture on a plane whose plotting area spans
// exactly the log's depth, turns to the camera and is picked; far away the
// plane is freed; without depth or series no plane divides by zero.
#include "LogsFixture.h"

#include "kvCacheManager.h"
#include "kvDatasetLogs.h"
#include "kvDatasetManager.h"
#include "kvFilerEditor.h"
#include "kvGLWrappers.h"
#include "kvKalvoraSettings.h"
#include "kvLogChart.h"
#include "kvLogs.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "qmXMLUtils.h"

#include "TestAnswers.h"

#include <QDomDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// Takes logs from a SQLite fixture through two sources and a dataset into log objects, then checks
// their values, charts, pictures and planes against figures worked out directly. SetUp registers
// the fixture's source and dataset managers, the project settings and the chart painter for the
// whole process, and TearDown takes them back. Tests that need the fixture's data call Read, which
// selects the one series and refreshes the logs. Planes come from UpdateLogPlanes by camera
// distance, or straight from UpdateCharts3D. The last test loads logs from XML instead, with the
// container version set by hand. VS is the vertical scale the plane heights are checked with.
constexpr double VS = 2.0;

class LogsScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallLogChartsUi();
        ProjectSettings()->SceneExtent() =
            TqmExtent(logsfixture::MinX, logsfixture::MaxX, logsfixture::MinY, logsfixture::MaxY);
        ProjectSettings()->SetVerticalScale(VS);
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
        file = dir.filePath("logs.sqlite");
        conn.SetDatabaseName(file);
        conn.Open();
        QString err;
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // half-loaded database.
        ASSERT_TRUE(logsfixture::Load(conn.Database(), logsfixture::Engine::SQLite, 0, &err)) << err.toStdString();
        // Both sources read the same file and differ in name and subtype; the dataset below takes
        // its logs from Gerda and names Jupiter as its second source.
        for (const auto &[name, sub] : {std::pair{"Gerda", TekKvSourceSubType::sstAccessGerda},
                                        std::pair{"Jupiter", TekKvSourceSubType::sstAccessJupiter}}) {
            auto access = std::make_unique<TekKvSourceAccess>();
            access->SetSourceName(name);
            access->SetSourceSubType(sub);
            access->SetSource(file);
            sources.Add(std::move(access));
        }
        auto ds = std::make_unique<TekKvDatasetLogs>();
        ds->SetDatasetName("Logs");
        ds->SetSourceName("Gerda");
        ds->JupiterSourceName = "Jupiter";
        ds->GerdaLogInfos().AddNew("GR", "gamma");
        datasets.Add(std::move(ds));
    }
    // The managers registered for the process are members of this fixture, so they are
    // unregistered before the fixture is destroyed; otherwise the next test would find dangling
    // pointers.
    void TearDown() override
    {
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
        TekKvLogs::ChartPainter() = nullptr;
    }
    // The series name joins the two parts given to GerdaLogInfos in SetUp, GR and gamma. The cache
    // folder is set before the refresh so that its files land in the temporary folder.
    void Read(TekKvLogs &ALogs)
    {
        ALogs.SetDatasetName("Logs");
        ALogs.SeriesNames = {"GR_gamma"};
        ALogs.CacheManager()->SetCacheFolder(dir.path());
        ASSERT_TRUE(ALogs.RefreshData()) << answers.Texts.join('\n').toStdString();
    }

    // Members are destroyed in reverse order, so the connection goes before the folder that holds
    // its file.
    QTemporaryDir dir;
    QString file;
    TSqlConnection conn;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    kvtest::TAnswers answers;
};

TEST_F(LogsScene, EverySampleIsAValueOfItsLog)
{
    TekKvLogs logs;
    Read(logs);
    // "BOREHOLE|DATASET|X|Y|Z|VALUE": the log top is the highest Z of a borehole.
    const QStringList rows = logsfixture::ExpectedRows("GR", "gamma", 0);
    ASSERT_FALSE(rows.isEmpty());
    std::map<QString, double> top;
    for (const QString &r : rows) {
        const QStringList f = r.split('|');
        auto it = top.find(f[0]);
        // Keeps the highest Z seen for the borehole so far. Samples at Z 30 and 28.5 give the top
        // 30, and the loop below turns them into the depths 0.00 and 1.50.
        top[f[0]] = it == top.end() ? f[4].toDouble() : std::max(it->second, f[4].toDouble());
    }
    QStringList expected, got;
    for (const QString &r : rows) {
        const QStringList f = r.split('|');
        expected << QStringLiteral("%1|%2|%3")
                        .arg(f[0].trimmed())
                        .arg(top[f[0]] - f[4].toDouble(), 0, 'f', 2)
                        .arg(f[5].toDouble(), 0, 'f', 2);
    }
    for (int i = 0; i < logs.LogCount(); ++i) {
        const TekKvLog *l = logs.Logs(i);
        // One selected series must give one value list in each log, even though the rows come from
        // a database.
        ASSERT_EQ(l->LogValuesList.size(), 1u);
        for (const TekKvLogValue &v : l->LogValuesList[0].Items)
            got << QStringLiteral("%1|%2|%3").arg(l->IDStr.trimmed()).arg(v.Depth, 0, 'f', 2).arg(v.Value, 0, 'f', 2);
    }
    // Sorting makes the comparison independent of the order of logs and samples, while a lost or
    // doubled sample still shows, since the lists keep duplicates.
    expected.sort();
    got.sort();
    EXPECT_EQ(got, expected);
    // A log without samples adds nothing to the list above, so the number of logs is compared
    // separately.
    EXPECT_EQ(int(top.size()), logs.LogCount());
}

TEST_F(LogsScene, AChartPreparedForAFixtureLogHoldsItsSamples)
{
    TekKvLogs logs;
    Read(logs);
    // The wizard's way: one chart for the one series, its value axis spanning
    // the values of the selection.
    ASSERT_EQ(logs.Charts3D().Count(), 1);
    TekKvLogChartDef &chart = *logs.Charts3D().Items(0);
    // The samples are in the third series, index 2, which is the one filled and checked for each
    // log below.
    ASSERT_EQ(chart.SeriesCount(), 3);
    double lo = 1e300, hi = -1e300;
    for (const QString &r : logsfixture::ExpectedRows("GR", "gamma", 0)) {
        lo = std::min(lo, r.split('|')[5].toDouble());
        hi = std::max(hi, r.split('|')[5].toDouble());
    }
    EXPECT_NEAR(chart.BottomAxis.Minimum, lo, 1e-4);
    EXPECT_NEAR(chart.BottomAxis.Maximum, hi, 1e-4);
    int painted = 0;
    for (int i = 0; i < logs.LogCount(); ++i) {
        TekKvLog *log = logs.Logs(i);
        SCOPED_TRACE(log->IDStr.toStdString());
        // The one chart is shared by the logs and refilled here, so its points and axes have to be
        // checked before the loop moves on to the next log.
        log->PrepareCharts3D();
        const TekKvLogValues &values = log->LogValuesList[0];
        const TekKvLogChartSeries &s = chart.Series[2];
        ASSERT_EQ(s.Points.size(), values.Items.size());
        // Points hold the value across and the depth down, and are compared exactly: preparing the
        // chart must not round or reorder the samples.
        for (size_t k = 0; k < s.Points.size(); ++k)
            EXPECT_EQ(s.Points[k], QPointF(values.Items[k].Value, values.Items[k].Depth));
        EXPECT_EQ(chart.LeftAxis.Maximum, double(log->LogDepth));
        EXPECT_EQ(chart.RightAxis.Maximum, log->Elevation);
        EXPECT_EQ(chart.TitleText, "GR_gamma");
        // Its picture shows the red curve.
        if (values.Items.size() < 2)
            continue;
        QImage picture;
        int mt = 0, mb = 0;
        log->PaintBitmap(200, 400, picture, mt, mb);
        int red = 0;
        // Counts red pixels between the top and bottom margins. A curve running down the whole
        // plot gives about one or more per row, so half the plot height leaves room for samples
        // that stop short of the ends.
        for (int y = mt; y < 400 - mb; ++y)
            for (int x = 0; x < 200; ++x)
                red += picture.pixelColor(x, y) == QColor(Qt::red);
        EXPECT_GT(red, (400 - mt - mb) / 2) << "the curve runs down the plot";
        ++painted;
    }
    // Logs with fewer than two samples are skipped above, as a single point draws no line; this
    // makes sure that at least one picture was examined.
    EXPECT_GT(painted, 0);
}

TEST_F(LogsScene, APictureNearTheCameraIsBuiltTurnedAndPicked)
{
    TekKvLogs logs;
    Read(logs);
    ASSERT_GT(logs.LogCount(), 0);
    TekKvLog *log = logs.Logs(0);
    ASSERT_GT(log->LogDepth, 0);
    const TekKalvoraSettings *p = ProjectSettings();
    // Easting maps to the scene's x and northing to its z, so y is the vertical axis in the checks
    // below.
    const double x = p->EastingToSceneX(log->Easting), z = p->NorthingToSceneZ(log->Northing);
    TekStackViewInfo v;
    v.CameraPosition = osg::Vec3d(x + 300, 50, z); // east of the log
    // The camera is 300 away horizontally, well inside the limit of 1000, so the update has to
    // build the plane.
    logs.LogMaxDist = 1000;
    logs.UpdateLogPlanes(v);
    ASSERT_TRUE(log->IsUpdated());
    // The plotting area spans the log's depth at the vertical scale, from the log top down.
    const QImage &bitmap = logs.Bitmap();
    ASSERT_FALSE(bitmap.isNull());
    EXPECT_EQ(bitmap.width(), logs.LogResolution);
    const int h = bitmap.height();
    int mt = 0, mb = 0;
    QImage again;
    // Painting again at the same size is how the test learns the margins; they are needed to
    // separate the plotting area from the whole picture.
    log->PaintBitmap(logs.LogResolution, h, again, mt, mb);
    // The plane is larger than the log because the margins are on it too. With a picture 600 high,
    // margins of 40 and 60 and a log 50 deep, the plot covers 100 units at scale 2, so the plane
    // is 120 high.
    EXPECT_NEAR(log->PlaneHeight * (h - mt - mb) / h, log->LogDepth * VS, 1e-9);
    // PlaneY is the middle of the plane and 0 the log top. In the same example the top margin
    // takes 8 units, so PlaneY is -52 and the plot begins at -52 + 60 - 8 = 0.
    EXPECT_NEAR(log->PlaneY + log->PlaneHeight / 2 - log->PlaneHeight * mt / h, 0, 1e-9);
    // Turned to the camera about the vertical axis only.
    const osg::Vec3d dir = log->GLNode->Direction();
    EXPECT_NEAR(dir.y(), 0, 1e-9);
    // The camera is due east, so the plane faces along x; its height of 50 must not tilt the
    // plane.
    EXPECT_GT(dir.x(), 0.99);
    // Picked: its information.
    answers.Texts.clear();
    log->GLPlane->MouseShowInfo();
    ASSERT_EQ(answers.Texts.size(), 1);
    const QString cr(QChar(13));
    EXPECT_EQ(answers.Texts[0], "New Well Logs" + cr + cr + "ID: " + log->IDStr + cr
                                    + "X: " + QString::number(log->Easting, 'f', 1) + cr
                                    + "Y: " + QString::number(log->Northing, 'f', 1) + cr
                                    + "Depth: " + QString::number(log->LogDepth, 'f', 1));
    // At the distance limit the plane is freed.
    v.CameraPosition = osg::Vec3d(x + 1000, 50, z);
    // With 1000 of horizontal distance the camera is at the limit or beyond it, whatever the
    // height adds.
    logs.UpdateLogPlanes(v);
    EXPECT_FALSE(log->IsUpdated());
    // A change of the vertical scale frees the pictures; the next frame makes them again.
    v.CameraPosition = osg::Vec3d(x + 300, 50, z);
    logs.UpdateLogPlanes(v);
    // The update just before has rebuilt the plane; without it the plane would already be free and
    // the check after this call would prove nothing.
    logs.UpdateVerticalScale();
    EXPECT_FALSE(log->IsUpdated());
}

TEST(LogPlanes, NoDepthOrNoSeriesMakesAnEmptyPlane)
{
    // This test does not use the fixture, so it installs the painter itself and clears it again at
    // the end, together with the project settings.
    InstallLogChartsUi();
    struct Case
    {
        const char *Name;
        float Depth;
        QStringList Series;
    } cases[] = {{"no depth", 0, {"GR"}}, {"no series", 50, {}}};
    for (const Case &c : cases) {
        TekKvLogs logs;
        logs.SeriesNames = c.Series;
        logs.MakeChartsForSeriesNames();
        auto l = std::make_unique<TekKvLog>(&logs);
        l->LogDepth = c.Depth;
        TekKvLog *log = logs.AddLog(std::move(l));
        log->UpdateCharts3D(true);
        // An empty plane still counts as updated; its height and width are plain zeros instead of
        // the result of a division by a zero depth or zero series.
        ASSERT_TRUE(log->IsUpdated()) << c.Name;
        EXPECT_EQ(log->PlaneHeight, 0) << c.Name;
        EXPECT_EQ(log->PlaneWidth, 0) << c.Name;
    }
    // Three series at 256 pixels: columns of 85 pixels.
    TekKvLogs logs;
    logs.SeriesNames = {"A", "B", "C"};
    logs.MakeChartsForSeriesNames();
    auto l = std::make_unique<TekKvLog>(&logs);
    l->LogDepth = 10;
    QImage img;
    int mt = 0, mb = 0;
    // The log is not in the list yet, but it was built with a pointer to logs and finds the charts
    // through it.
    l->PaintBitmap(256, 100, img, mt, mb);
    EXPECT_EQ(img.width(), 256);
    EXPECT_GT(mt, 0);
    // A very deep log at a large scale stays within the picture height limit.
    l->LogDepth = 5000;
    TekKvLog *deep = logs.AddLog(std::move(l));
    ProjectSettings()->SetVerticalScale(10);
    deep->UpdateCharts3D(true);
    // At scale 10 the log is 50000 units high. The limit cuts the pixels of the picture, not the
    // plane, whose plotting area still spans the full 50000 below.
    EXPECT_EQ(logs.Bitmap().height(), TekKvLogs::MaxPictureHeight);
    deep->PaintBitmap(logs.LogResolution, TekKvLogs::MaxPictureHeight, img, mt, mb);
    EXPECT_NEAR(deep->PlaneHeight * (TekKvLogs::MaxPictureHeight - mt - mb) / TekKvLogs::MaxPictureHeight, 5000 * 10.0,
                1e-6);
    ResetProjectSettings();
    TekKvLogs::ChartPainter() = nullptr;
}

} // namespace

namespace {

// The logs object of an older project: one chart stream on the object node
// whose value series is "Value", and the logs in the XML, one with the one
// series "Value", one with two series.
QDomElement OlderLogsNode(QDomDocument &ADoc)
{
    QDomElement node = ADoc.createElement("Object");
    // Attached to the document, which keeps the nodes together after the function returns.
    ADoc.appendChild(node);
    XMLWriteString(node, "DatasetName", "Logs");
    // The stream holds a single series, while the loaded chart is expected to have three with this
    // one at index 2.
    XMLWriteStream(node, "ChartSettings", QByteArray(R"(object LogChart: TekKvLogChart
  Title.Text.Strings = (
    'Logs')
  BottomAxis.Title.Caption = 'Value'
  object Series1: THorizLineSeries
    SeriesColor = clRed
    Title = 'Value'
  end
end
)"));
    QDomElement logs = ADoc.createElement("Logs");
    node.appendChild(logs);
    const struct
    {
        const char *ID;
        QStringList Series;
    } wells[] = {{"B1", {"Value"}}, {"B2", {"Value", "Other"}}};
    for (const auto &w : wells) {
        QDomElement log = ADoc.createElement("Log");
        logs.appendChild(log);
        XMLWriteString(log, "IDStr", w.ID);
        XMLWriteFloat(log, "LogDepth", 10);
        QDomElement list = ADoc.createElement("LogValuesList");
        log.appendChild(list);
        for (const QString &name : w.Series) {
            QDomElement s = ADoc.createElement("Series");
            list.appendChild(s);
            XMLWriteString(s, "SeriesName", name);
            QDomElement values = ADoc.createElement("Values");
            s.appendChild(values);
            // Gives the values 41 and 42 at the depths 1 and 2.
            for (const double z : {1.0, 2.0}) {
                QDomElement v = ADoc.createElement("Value");
                values.appendChild(v);
                XMLWriteFloat(v, "Z", z);
                XMLWriteFloat(v, "Value", 40 + z);
            }
        }
    }
    return node;
}

} // namespace

TEST_F(LogsScene, OlderProjectsOfAGerdaSourceNameTheirValueSeriesAfterTheLog)
{
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    ASSERT_NE(filer, nullptr);
    // The container version belongs to the shared filer, so it is kept here and put back at the
    // end for later tests.
    const int version = filer->KvMODVersionRead();
    const struct
    {
        const char *Name;
        int Version;
        const char *Source;
        bool Renamed;
    } cases[] = {{"container version 5", 5, "Gerda", true},
                 {"container version 6", 6, "Gerda", false},
                 {"not a GERDA source", 5, "Jupiter", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        datasets.GetDataset("Logs")->SetSourceName(c.Source);
        // Set before LoadXML, because the version decides how the same XML is read: up to the case
        // for 5 with a Gerda source the series is renamed, and with 6 it is not.
        filer->SetKvMODVersionRead(c.Version);
        QDomDocument doc;
        const QDomElement node = OlderLogsNode(doc);
        TekKvLogs logs;
        logs.CacheManager()->SetCacheFolder(dir.path());
        logs.LoadXML(doc, node);
        const QString name = c.Renamed ? QStringLiteral("GR_gamma") : QStringLiteral("Value");
        ASSERT_EQ(logs.Charts3D().Count(), 1);
        const TekKvLogChartDef &chart = *logs.Charts3D().Items(0);
        ASSERT_EQ(chart.SeriesCount(), 3);
        // The curve's title, the axis title, the log's series and the list of series names must
        // change together, since they refer to one another by name.
        EXPECT_EQ(chart.Series[2].Title, name);
        EXPECT_EQ(chart.BottomAxis.Title, name);
        ASSERT_EQ(logs.LogCount(), 2);
        ASSERT_EQ(logs.Logs(0)->LogValuesList.size(), 1u);
        EXPECT_EQ(logs.Logs(0)->LogValuesList[0].SeriesName, name);
        // With two series there is no telling which one the dataset's single name belongs to, so
        // both names stay, and neither adds to SeriesNames.
        EXPECT_EQ(logs.Logs(1)->LogValuesList[0].SeriesName, QStringLiteral("Value")) << "two series stay";
        EXPECT_EQ(logs.Logs(1)->LogValuesList[1].SeriesName, QStringLiteral("Other"));
        EXPECT_EQ(logs.SeriesNames, QStringList{name});
    }
    datasets.GetDataset("Logs")->SetSourceName("Gerda");
    filer->SetKvMODVersionRead(version);
}

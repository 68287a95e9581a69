// Logs of the geophysics fixture in the profile chart: every log within the
// buffer of a profile through the boreholes is one picture standing at its
// distance, its depth range on the elevation axis and its side set by the
// logs object; logs outside the buffer and the orthogonal chart show none.
#include "LogsFixture.h"
#include "SceneObjectFixtures.h"
#include "TestAnswers.h"
#include "kvDatasetLogs.h"
#include "kvDatasetManager.h"
#include "kvFenceProfile.h"
#include "kvKalvoraSettings.h"
#include "kvLogs.h"
#include "kvProfileChartCore.h"
#include "kvProfileSeriesNotes.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ProfileLogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProjectSettings()->SceneExtent() =
            TqmExtent(logsfixture::MinX, logsfixture::MaxX, logsfixture::MinY, logsfixture::MaxY);
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
        file = dir.filePath("logs.sqlite");
        conn.SetDatabaseName(file);
        conn.Open();
        QString err;
        ASSERT_TRUE(logsfixture::Load(conn.Database(), logsfixture::Engine::SQLite, 0, &err)) << err.toStdString();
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
        logs.SetDatasetName("Logs");
        logs.SeriesNames = {"GR_gamma"};
        logs.CacheManager()->SetCacheFolder(dir.path());
        ASSERT_TRUE(logs.RefreshData()) << answers.Texts.join('\n').toStdString();
        ASSERT_GT(logs.LogCount(), 1);
    }
    void TearDown() override
    {
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }

    QTemporaryDir dir;
    QString file;
    TSqlConnection conn;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    TekKvLogs logs;
};

std::vector<TekChartSeriesLog *> LogSeries(TekKvProfileSeriesLogs &ABuilder)
{
    std::vector<TekChartSeriesLog *> r;
    for (int i = 0; i < ABuilder.ChartSeriesList().Count(); ++i)
        if (auto *s = dynamic_cast<TekChartSeriesLog *>(ABuilder.ChartSeriesList().Items(i)))
            r.push_back(s);
    return r;
}

} // namespace

TEST_F(ProfileLogs, EachLogWithinTheBufferStandsAtItsDistanceAndDepth)
{
    // A straight profile west to east through the southernmost log, with a
    // buffer that takes in the log 100 north of it but not the one 200 north.
    double y = 1e9;
    for (int i = 0; i < logs.LogCount(); ++i)
        y = std::min(y, logs.Logs(i)->Northing);
    const double x0 = logsfixture::MinX - 100, x1 = logsfixture::MaxX + 100;
    double top = -1e9, bottom = 1e9;
    for (int i = 0; i < logs.LogCount(); ++i) {
        top = std::max(top, logs.Logs(i)->Elevation + 10);
        bottom = std::min(bottom, logs.Logs(i)->Elevation - double(logs.Logs(i)->LogDepth) - 10);
    }
    TekKvFenceProfile profile;
    TqmCoords nodes;
    nodes.AddNew(x0, y, 0);
    nodes.AddNew(x1, y, 0);
    profile.SetNodes(nodes);
    profile.SetTop(top);
    profile.SetBottom(bottom);
    const double buffer = 150;
    profile.BufferInfos()->AddNew(logs.ClassName(), logs.DisplayName(), buffer, QUuid());

    TekKvProfileChartCore chart;
    chart.SetPlotRect(QRect(0, 0, 1000, 400));
    chart.SetProfile(&profile);
    ASSERT_NE(dynamic_cast<TekKvProfileSeriesLogs *>(chart.CreateProfileSeries(&logs).get()), nullptr);
    TekKvProfileSeriesLogs builder;
    builder.ProfileChart = &chart;
    builder.Profile = &profile;
    builder.SetKvObject(&logs);
    logs.ProfilePosition = TekLogProPosH::lppRight;
    builder.SetVisible(true);

    // Which logs lie within the buffer of the line.
    std::map<const TekKvLog *, double> within;
    for (int i = 0; i < logs.LogCount(); ++i) {
        const TekKvLog *l = logs.Logs(i);
        if (std::abs(l->Northing - y) <= buffer && l->Easting >= x0 && l->Easting <= x1)
            within[l] = l->Easting - x0;
    }
    ASSERT_FALSE(within.empty());
    ASSERT_LT(within.size(), std::size_t(logs.LogCount())) << "the fixture should have a log outside the buffer";
    const auto series = LogSeries(builder);
    ASSERT_EQ(series.size(), within.size());
    for (TekChartSeriesLog *s : series) {
        SCOPED_TRACE(s->KvLog->IDStr.toStdString());
        ASSERT_TRUE(within.count(s->KvLog));
        EXPECT_NEAR(s->FencePos, within[s->KvLog], 1e-6);
        const auto map = chart.AxisMapFor(s);
        s->UpdateRects(*map);
        // The depth range on the elevation axis: top at the log's elevation.
        EXPECT_EQ(s->RectFull.top(), int(std::lround(map->YToPixel(s->KvLog->Elevation))));
        EXPECT_EQ(s->RectFull.bottom() + 1,
                  int(std::lround(map->YToPixel(s->KvLog->Elevation - double(s->KvLog->LogDepth)))));
        EXPECT_GT(s->RectFull.height(), 0);
    }

    // The side of the picture follows the logs object's setting.
    TekChartSeriesLog *s = series.front();
    const auto map = chart.AxisMapFor(s);
    const int c = int(std::lround(map->XToPixel(s->FencePos)));
    const int w = int(std::lround(std::abs(map->XToPixel(logs.ProfileWidth) - map->XToPixel(0))));
    const int o =
        int(std::lround(std::abs(map->XToPixel(s->FencePos) - map->XToPixel(s->FencePos - logs.ProfileCenterOffset))));
    struct Side
    {
        TekLogProPosH Position;
        int Left, Right;
    } sides[] = {{TekLogProPosH::lppLeft, c - o - w, c - o},
                 {TekLogProPosH::lppCenter, c - int(std::lround(w / 2.0)), c + int(std::lround(w / 2.0))},
                 {TekLogProPosH::lppRight, c + o, c + o + w},
                 {TekLogProPosH::lppNone, c, c + w}};
    for (const Side &side : sides) {
        logs.ProfilePosition = side.Position;
        s->UpdateRects(*map);
        EXPECT_EQ(s->RectFull.left(), side.Left) << int(side.Position);
        EXPECT_EQ(s->RectFull.right() + 1, side.Right) << int(side.Position);
    }
    // Pixel sizes: the width stays the same at any zoom.
    logs.ProfileScaleInSceneUnits = false;
    logs.ProfilePosition = TekLogProPosH::lppNone;
    s->UpdateRects(*map);
    EXPECT_EQ(s->RectFull.width(), int(std::lround(logs.ProfileWidth)));
    logs.ProfileScaleInSceneUnits = true;

    // The picture is painted and drawn over the depth range.
    bool updated = false;
    logs.ProfileTransparent = false;
    s->UpdateAfterResize(*map, updated);
    EXPECT_TRUE(updated);
    ASSERT_FALSE(s->Bitmap.isNull());
    EXPECT_EQ(s->Bitmap.width(), s->RectFull.width());
    QImage canvas(1000, 400, QImage::Format_RGB32);
    canvas.fill(Qt::blue);
    {
        QPainter p(&canvas);
        s->DrawValues(p, *map);
    }
    const QRect inside = s->RectFull.intersected(QRect(0, 0, 1000, 400));
    ASSERT_FALSE(inside.isEmpty());
    EXPECT_NE(canvas.pixelColor(inside.center()), QColor(Qt::blue));

    // Switched off in the logs object: no series; the orthogonal chart never has any.
    logs.ProfileVisible = false;
    builder.SetVisible(true);
    EXPECT_TRUE(LogSeries(builder).empty());
    logs.ProfileVisible = true;
    TekKvProfileChartCore ortho;
    ortho.SetOrthogonal(true);
    ortho.MainChart = &chart;
    ortho.SetProfile(&profile);
    TekKvProfileSeriesLogs orthoBuilder;
    orthoBuilder.ProfileChart = &ortho;
    orthoBuilder.Profile = &profile;
    orthoBuilder.SetKvObject(&logs);
    orthoBuilder.SetVisible(true);
    EXPECT_TRUE(LogSeries(orthoBuilder).empty());
}

// A point set of a million points read from a SpatiaLite table (written by the
// sqlite3 program) is drawn by the 3D viewer, and a click on a drawn point
// through the viewer's own mouse handling picks exactly that point: the
// viewer's picked object is the set's cloud, the set learns the point and the
// clicked position is the point's.
#include "../viewer/CameraTestFixtures.h"

#include "TestAnswers.h"
#include "TestUtils.h"
#include "kvCacheManager.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvKalvoraViewer.h"
#include "kvSource.h"
#include "kvSourceSpatiaLite.h"
#include "kvSpatiaLiteDB.h"
#include "kvXYZPoints.h"
#include "kvXYZPointsRender.h"
#include "scene/kvGLScene.h"
#include "kvRecordingSceneUi.h"

#include <QImage>
#include <QOpenGLContext>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cameratest;

namespace {

constexpr int kSide = 1000; // points per row and rows: a million points
constexpr double kStep = 2; // metres between neighbours

class XYZPointsViewerPick : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        if (!kvtest::haveProgram("sqlite3"))
            GTEST_SKIP() << "sqlite3 is not installed";
        QOpenGLContext probe;
        if (!probe.create())
            GTEST_SKIP() << "no OpenGL context here";
        SetKalvoraSourceManager(&FSources);
        SetKalvoraDatasetManager(&FDatasets);
        FDatasets.CacheManager()->SetCacheFolder(FDir.path());
        FCamera = new TekKvCamera;
        FViewer = std::make_unique<TekKalvoraViewer>();
        FViewer->SetSize(200, 200);
        FViewer->SetKvCamera(FCamera);
        FGlobal->SetKalvoraViewer(FViewer.get());
        FViewer->Buffer().BackgroundColor = kv::rgbColor(0, 0, 0);
        FScene.Objects()->AddChild(FCamera);
    }
    void TearDown() override
    {
        if (FSet)
            FScene.Objects()->Remove(FSet);
        delete FSet;
        if (FCamera)
            FScene.Objects()->Remove(FCamera);
        FViewer.reset();
        delete FCamera;
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        CameraTest::TearDown();
    }
    // Row r, column c: easting 500000 + c x 2, northing 6200000 + r x 2,
    // elevation (7c + 3r) mod 50, ID "r_c".
    bool MakeTable(const QString &APath)
    {
        TdmSpatiaLite dm;
        if (!dm.CreateInterpretationDBAndTables(APath, {"points"}, 25832))
            return false;
        const QString insert =
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO points (uid, z, zstd, remark, xypoint) "
                           "SELECT printf('%d_%d', i / %2, i % %2), (7 * (i % %2) + 3 * (i / %2)) % 50, 0.5, "
                           "printf('%d_%d', i / %2, i % %2), "
                           "MakePoint(500000 + (i % %2) * %3, 6200000 + (i / %2) * %3, 25832) FROM n;")
                .arg(kSide * kSide - 1)
                .arg(kSide)
                .arg(kStep);
        QString out;
        const int rc = kvtest::runProgram(
            "sqlite3", {APath, "SELECT load_extension('mod_spatialite');", "BEGIN;", insert, "COMMIT;"}, &out);
        if (rc != 0)
            ADD_FAILURE() << out.toStdString();
        return rc == 0;
    }
    void AddDataset(const QString &ADB)
    {
        auto sl = std::make_unique<TekKvSourceSpatiaLite>();
        sl->SetSourceName(QStringLiteral("Interp"));
        sl->SetSourceSubType(TekKvSourceSubType::sstSpatiaLiteInterpretation);
        sl->SetSource(ADB);
        FSources.Add(std::move(sl));
        auto ds = std::make_unique<TekKvDatasetTabular>();
        ds->SetDatasetName(QStringLiteral("Picks"));
        ds->SetSourceName(QStringLiteral("Interp"));
        ds->From = QStringLiteral("POINTS");
        ds->FieldNameUID = QStringLiteral("uid");
        ds->FieldNameX = QStringLiteral("X");
        ds->FieldNameY = QStringLiteral("Y");
        ds->FieldNameZ = QStringLiteral("z");
        ds->FieldNameID = QStringLiteral("remark");
        ds->EPSG = 25832;
        FDatasets.Add(std::move(ds));
    }
    // The pixel (column, row from the top) where a scene point is drawn.
    QPointF ScreenOf(const osg::Vec3d &AScene)
    {
        const osg::Vec3d ndc = AScene * FViewer->ViewMatrix() * FViewer->ProjectionMatrix();
        return QPointF((ndc.x() + 1) / 2 * FViewer->Width(), (1 - ndc.y()) / 2 * FViewer->Height());
    }

    kvtest::TAnswers FAnswers;
    QTemporaryDir FDir;
    TekKalvoraSourceManager FSources;
    TekKalvoraDatasetManager FDatasets;
    TGLScene FScene;
    TekKvCamera *FCamera = nullptr;
    TekKvXYZPoints *FSet = nullptr;
    std::unique_ptr<TekKalvoraViewer> FViewer;
};

} // namespace

TEST_F(XYZPointsViewerPick, MillionPointsLoadShowAndAClickPicksTheRightOne)
{
    const QString db = FDir.filePath(QStringLiteral("interp.sqlite"));
    ASSERT_TRUE(MakeTable(db));
    AddDataset(db);
    FSet = new TekKvXYZPoints;
    FScene.Objects()->AddChild(FSet);
    FSet->SetDatasetName(QStringLiteral("Picks"));
    FSet->PointColor = kv::rgbColor(255, 255, 0);
    FSet->GLPointsSimple()->SetPointSize(3);
    ASSERT_TRUE(FSet->RefreshData()) << FAnswers.Texts.join('|').toStdString();
    ASSERT_EQ(FSet->PointCount(), kSide * kSide);
    ASSERT_EQ(FSet->GLPointsSimple()->PointCount(), kSide * kSide);

    // Looking down from 60 m above the middle of the cloud.
    FCamera->SetEasting(500000 + 500 * kStep + 0.7);
    FCamera->SetNorthing(6200000 + 500 * kStep + 0.3);
    FCamera->SetElevation(110);
    FCamera->SetCompasAngle(0);
    FCamera->SetVerticalAngle(-89.9);
    FViewer->show();
    const QImage image = FViewer->grabFramebuffer();
    if (image.isNull() || !FViewer->context() || !FViewer->context()->isValid())
        GTEST_SKIP() << "the view got no GL context";
    // The cloud is drawn: yellow dots over the whole view.
    int yellow = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            const QColor c = image.pixelColor(x, y);
            yellow += (c.red() > 200 && c.green() > 200 && c.blue() < 80) ? 1 : 0;
        }
    EXPECT_GT(yellow, 40);

    TekKvRecordingSceneUi ui;
    // Points near the middle and towards the corners of the view.
    const std::pair<int, int> targets[] = {{500, 500}, {497, 503}, {506, 495}, {491, 509}, {508, 508}};
    int picked = 0;
    for (const auto &[row, col] : targets) {
        SCOPED_TRACE(row * 10000 + col);
        const int index = row * kSide + col;
        const TekXYZPoint &p = FSet->Point(index);
        ASSERT_EQ(p.IDStr, QStringLiteral("%1_%2").arg(row).arg(col));
        const QPointF at = ScreenOf(FSet->PointScenePosition(index));
        ASSERT_TRUE(at.x() >= 0 && at.x() < 200 && at.y() >= 0 && at.y() < 200) << at.x() << "," << at.y();
        const int x = int(std::lround(at.x())), y = int(std::lround(at.y()));
        ui.Selected.clear();
        FViewer->MouseDown(Qt::LeftButton, TShiftState{TShiftStateItem::ssLeft}, x, y);
        FViewer->MouseUp(Qt::LeftButton, TShiftState{}, x, y);
        ASSERT_EQ(FViewer->PickedObject(), FSet->GLPointsSimple());
        EXPECT_EQ(FSet->GLPointsSimple()->PickedIndex(), index);
        EXPECT_EQ(ui.Selected, std::vector<TekKvObject *>{FSet});
        // The clicked position is the point's own.
        EXPECT_NEAR(FViewer->ClickedKvX(), p.Easting, 1e-3);
        EXPECT_NEAR(FViewer->ClickedKvY(), p.Northing, 1e-3);
        EXPECT_NEAR(FViewer->ClickedKvZ(), p.Elevation, 1e-3);
        ++picked;
    }
    EXPECT_EQ(picked, 5);
    FViewer->hide();
}

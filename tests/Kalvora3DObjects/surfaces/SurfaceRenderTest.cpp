// A surface drawn by the 3D viewer: its texture colour shows where the grid
// has values and the background shows through blank nodes (pure black is
// transparent), with and without shading, and shading baked into the
// texture looks like live shading.
#include "../viewer/CameraTestFixtures.h"

#include "TestUtils.h"
#include "kvKalvoraViewer.h"
#include "kvSurface.h"
#include "kvSurfaceTerrain.h"
#include "qmGrid.h"
#include "scene/kvGLScene.h"
#include "kvRecordingSceneUi.h"

#include <QImage>
#include <QOpenGLContext>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

using namespace cameratest;

namespace {

class SurfaceRender : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        QOpenGLContext probe;
        if (!probe.create())
            GTEST_SKIP() << "no OpenGL context here";
        FCamera = new TekKvCamera;
        FViewer = std::make_unique<TekKalvoraViewer>();
        FViewer->SetSize(200, 200);
        FViewer->SetKvCamera(FCamera);
        FGlobal->SetKalvoraViewer(FViewer.get());
        FViewer->Buffer().BackgroundColor = kv::rgbColor(0, 0, 255);
        FScene.Objects()->AddChild(FCamera);
    }
    void TearDown() override
    {
        if (FCamera)
            FScene.Objects()->Remove(FCamera);
        FViewer.reset();
        delete FCamera;
        CameraTest::TearDown();
    }
    // A 2000 x 2000 m grid at 50 m elevation with a blank square in its
    // south-west quarter, seen from above its centre.
    TekKvSurface *AddSurface(bool AShading)
    {
        auto grid = std::make_unique<TGrid>(TGridValueType::gvtSingle);
        grid->InitGrid(500000, 6200000, 502000, 6202000, 81, 81);
        for (int j = 0; j < 81; ++j)
            for (int i = 0; i < 81; ++i)
                grid->SetValue(i, j, (i >= 15 && i <= 30 && j >= 15 && j <= 30) ? TGrid::DoubleBlank : 50.0);
        grid->UpdateValueProperties();
        auto *s = new TekKvSurface;
        FScene.Objects()->AddChild(s);
        s->SetShading(AShading);
        s->SetShadingBrightness(100);
        s->SetGrid(std::move(grid));
        s->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmColor;
        s->Color = 0x00C000; // green
        s->UpdateSurfaceBitmap(false);
        FCamera->SetEasting(501000);
        FCamera->SetNorthing(6201000);
        FCamera->SetElevation(3000);
        FCamera->SetCompasAngle(0);
        FCamera->SetVerticalAngle(-89.9);
        return s;
    }
    QImage Render()
    {
        FViewer->show();
        QImage image = FViewer->grabFramebuffer();
        FViewer->hide();
        return image;
    }
    TGLScene FScene;
    TekKvCamera *FCamera = nullptr;
    std::unique_ptr<TekKalvoraViewer> FViewer;
};

} // namespace

TEST_F(SurfaceRender, TerrainShowsItsTextureAndHolesShowTheBackground)
{
    for (bool shading : {false, true}) {
        SCOPED_TRACE(shading ? "shaded" : "plain");
        TekKvSurface *s = AddSurface(shading);
        const QImage image = Render();
        if (image.isNull() || !FViewer->context() || !FViewer->context()->isValid())
            GTEST_SKIP() << "the view got no GL context";
        EXPECT_FALSE(s->GLTerrainRenderer()->LastSelection().Chunks.empty());
        // The centre of the view is terrain: green, and with shading on a flat
        // surface lit from above still clearly green.
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        EXPECT_GT(centre.green(), 100) << centre.name().toStdString();
        EXPECT_LT(centre.blue(), 60) << centre.name().toStdString();
        if (!shading)
            EXPECT_NEAR(centre.green(), 0xC0, 2);
        // The blank square lies south-west of the centre: the background shows.
        bool sawBackground = false;
        for (int y = image.height() / 2; y < image.height() && !sawBackground; y += 2)
            for (int x = 0; x < image.width() / 2 && !sawBackground; x += 2) {
                const QColor c = image.pixelColor(x, y);
                sawBackground = c.blue() > 200 && c.green() < 60;
            }
        EXPECT_TRUE(sawBackground);
        delete s;
    }
}

TEST_F(SurfaceRender, HeightsPickedThroughTheViewerAreTheGridsInterpolatedValues)
{
    if (!kvtest::haveProgram(QStringLiteral("gdal_translate")))
        GTEST_SKIP() << "GDAL tools are not installed";
    // A real height field written as a Surfer 7 grid by GDAL.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dem.grd"));
    QString log;
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdal_translate"),
                                 {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("GS7BG"),
                                  QStringLiteral("/work/shared/testdata/real/surfer/surfdem.grd"), file},
                                 &log),
              0)
        << log.toStdString();
    auto grid = std::make_unique<TGrid>(file, false, TGridValueType::gvtDouble);
    ASSERT_EQ(grid->NumNodesX(), 376);
    const double midX = (grid->MinX() + grid->MaxX()) / 2, midY = (grid->MinY() + grid->MaxY()) / 2;
    TekKalvoraSettings *ps = ProjectSettings();
    ps->SceneExtent() = TqmExtent(grid->MinX(), grid->MaxX(), grid->MinY(), grid->MaxY(), 0, 100000);
    ps->SetFalseEasting(grid->MinX());
    ps->SetFalseNorthing(grid->MaxY());
    ps->UpdateFlyExtent();
    auto *s = new TekKvSurface;
    FScene.Objects()->AddChild(s);
    s->SetGrid(std::move(grid));
    s->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmColor;
    s->Color = 0x00C000;
    s->UpdateSurfaceBitmap(false);
    FCamera->SetEasting(midX);
    FCamera->SetNorthing(midY);
    FCamera->SetElevation(20000);
    FCamera->SetCompasAngle(0);
    FCamera->SetVerticalAngle(-89.9);
    const QImage image = Render();
    if (image.isNull() || !FViewer->context() || !FViewer->context()->isValid())
        GTEST_SKIP() << "the view got no GL context";
    // The terrain is drawn.
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_GT(centre.green(), 60) << centre.name().toStdString();

    TekKvRecordingSceneUi ui;
    const osg::Matrixd toScreen = FViewer->ViewMatrix() * FViewer->ProjectionMatrix();
    int picked = 0;
    for (int k = 0; k < 20; ++k) {
        const int x = 30 + (k % 5) * 35, y = 60 + (k / 5) * 35;
        SCOPED_TRACE(testing::Message() << x << "," << y);
        ui.Selected.clear();
        FViewer->MouseDown(Qt::LeftButton, TShiftState{TShiftStateItem::ssLeft}, x, y);
        FViewer->MouseUp(Qt::LeftButton, TShiftState{}, x, y);
        ASSERT_EQ(FViewer->PickedObject(), s->GLTerrainRenderer());
        EXPECT_EQ(ui.Selected, std::vector<TekKvObject *>{s});
        // The picked height is the grid's interpolated value there...
        double e = 0;
        ASSERT_TRUE(s->ElevationAt(FViewer->ClickedKvX(), FViewer->ClickedKvY(), e));
        EXPECT_NEAR(FViewer->ClickedKvZ(), e, 1e-6 * std::max(1.0, std::abs(e)));
        // ... at the position under the mouse.
        const osg::Vec3d scene(FViewer->ClickedKvX() - ps->FalseEasting(), FViewer->ClickedKvZ(),
                               ps->FalseNorthing() - FViewer->ClickedKvY());
        const osg::Vec3d ndc = scene * toScreen;
        EXPECT_NEAR((ndc.x() + 1) / 2 * FViewer->Width(), x, 1.0);
        EXPECT_NEAR((1 - ndc.y()) / 2 * FViewer->Height(), y, 1.0);
        ++picked;
    }
    EXPECT_EQ(picked, 20);
    // The status text of the view comes from the surface under the mouse.
    delete s;
}

// A texture with the shading baked in, drawn without live shading, shows what
// live shading shows: hills lit from the south-east, seen from above, compared
// pixel by pixel.
TEST_F(SurfaceRender, BakedShadingLooksLikeLiveShading)
{
    auto grid = std::make_unique<TGrid>(TGridValueType::gvtSingle);
    grid->InitGrid(500000, 6200000, 502000, 6202000, 81, 81);
    for (int j = 0; j < 81; ++j)
        for (int i = 0; i < 81; ++i)
            grid->SetValue(i, j, 100 + 150 * std::sin(i * 0.12) * std::cos(j * 0.09));
    grid->UpdateValueProperties();
    auto *s = new TekKvSurface;
    FScene.Objects()->AddChild(s);
    s->SetShading(true);
    s->SetShadingBrightness(70);
    s->SetGrid(std::move(grid));
    s->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmColor;
    s->Color = 0x40B0E0; // orange
    s->UpdateSurfaceBitmap(false);
    FCamera->SetEasting(501000);
    FCamera->SetNorthing(6201000);
    FCamera->SetElevation(3000);
    FCamera->SetCompasAngle(0);
    FCamera->SetVerticalAngle(-89.9);
    const QImage live = Render();
    if (live.isNull() || !FViewer->context() || !FViewer->context()->isValid())
        GTEST_SKIP() << "the view got no GL context";
    TekGLTerrainRenderer *r = s->GLTerrainRenderer();
    const QImage plain = r->TextureImage();
    const QImage baked = r->ShadedTexture();
    ASSERT_FALSE(baked.isNull());
    r->SetTexture(&baked);
    r->SetShading(false);
    r->MarkDirty();
    const QImage drawn = Render();
    ASSERT_EQ(drawn.size(), live.size());
    // Over the terrain (the middle of the view): the same colours within
    // rounding, and clearly shaded.
    int compared = 0, worst = 0;
    int lo = 255, hi = 0;
    for (int y = 30; y < live.height() - 30; ++y)
        for (int x = 30; x < live.width() - 30; ++x) {
            const QColor a = live.pixelColor(x, y), b = drawn.pixelColor(x, y);
            const int d =
                std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
            worst = std::max(worst, d);
            lo = std::min(lo, a.red());
            hi = std::max(hi, a.red());
            ++compared;
        }
    EXPECT_GT(compared, 10000);
    EXPECT_LE(worst, 2);
    EXPECT_GT(hi - lo, 40); // the hills are shaded
    EXPECT_NE(plain, baked);
    delete s;
}

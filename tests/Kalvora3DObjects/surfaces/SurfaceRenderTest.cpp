// A surface drawn by the 3D viewer: its texture colour shows where the grid
// has values and the background shows through blank nodes (pure black is
// transparent), with and without shading.
#include "../viewer/CameraTestFixtures.h"

#include "kvKalvoraViewer.h"
#include "kvSurface.h"
#include "qmGrid.h"
#include "scene/kvGLScene.h"

#include <QImage>
#include <QOpenGLContext>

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

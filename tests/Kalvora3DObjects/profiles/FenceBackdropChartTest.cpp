// The backdrop in the profile window: opening the window renders it, and the
// main chart draws it under its axes so that what stands on the wall shows
// at its fence position and elevation.
#include "FenceTestSupport.h"
#include "SceneObjectFixtures.h"
#include "kvFenceProfileWindow.h"
#include "kvKalvoraSettings.h"
#include "scene/kvGLMemoryViewer.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace fencetest;

namespace {

constexpr double kFE = 500000, kFN = 6200000;

class WallBox : public scenetest::TestObject, public IekKvProfileBackdropObject
{
public:
    WallBox(TComponent *AOwner, double AEasting, double ANorthing, double AElevation)
        : TestObject(AOwner, QStringLiteral("Box"))
    {
        FImageIndex = 31;
        auto *cube = new TGLCube(this);
        AddChild(cube);
        cube->SetCubeWidth(20);
        cube->SetCubeHeight(20);
        cube->SetCubeDepth(20);
        cube->Material().SetNoLighting(true);
        cube->Material().FrontProperties().SetDiffuse(clRed);
        cube->SetPosition(AEasting - kFE, AElevation, kFN - ANorthing);
        UpdateOnline();
    }
    bool ShownOnProfileBackdrop() const override { return true; }
    // A blankable object: the profile's buffer list takes it in.
    bool GetBlankable() override { return true; }
};

bool IsRed(QRgb APixel)
{
    return qRed(APixel) > 200 && qGreen(APixel) < 80 && qBlue(APixel) < 80;
}

} // namespace

TEST(FenceBackdropChart, TheMainChartShowsTheBackdropUnderItsAxes)
{
    if (!TGLMemoryViewer::Available())
        GTEST_SKIP() << "no OpenGL context here";
    ASSERT_TRUE(TekKvFenceProfile::HasProfileWindowFactory());
    scenetest::SceneFixture fx;
    ResetProjectSettings();
    TekKalvoraSettings *s = ProjectSettings();
    s->SceneExtent() = TqmExtent(499000, 502000, 6199000, 6202000, 0, 0);
    s->SetFalseEasting(kFE);
    s->SetFalseNorthing(kFN);
    s->SetVerticalScale(1);

    auto *profile = new TekKvFenceProfile(fx.RootObject);
    fx.RootObject->AddChild(profile);
    profile->SetTop(100);
    profile->SetBottom(-100);
    SetNodes(*profile, {{500000, 6200000}, {500200, 6200000}});
    auto *box = new WallBox(fx.RootObject, 500050, 6200000, 20);
    fx.RootObject->AddChild(box);
    // The box gets the default buffer (200) and lies within it.
    profile->SetProfileWindowVisible(true);
    auto *w = dynamic_cast<TfKvFenceProfileWindow *>(profile->ProfileWindow());
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(profile->BitmapWin().isNull());
    w->resize(1000, 700);
    QApplication::processEvents();
    TekKvFenceProfileChart *c = w->Chart1();
    c->SetBottomRange(-20, 220);
    c->SetLeftRange(-120, 120);
    c->replot();
    const QImage img = c->toPixmap(c->width(), c->height()).toImage();
    auto px = [&](double APos, double AElevation) {
        return img.pixel(int(std::lround(c->xAxis->coordToPixel(APos))),
                         int(std::lround(c->yAxis->coordToPixel(AElevation))));
    };
    // The box spans positions 40..60 and elevations 10..30.
    EXPECT_TRUE(IsRed(px(50, 20))) << std::hex << px(50, 20);
    const double left = c->xAxis->coordToPixel(40), top = c->yAxis->coordToPixel(30);
    const int y = int(std::lround(c->yAxis->coordToPixel(20)));
    const int x = int(std::lround(c->xAxis->coordToPixel(50)));
    EXPECT_TRUE(IsRed(img.pixel(int(std::ceil(left)) + 2, y)));
    EXPECT_FALSE(IsRed(img.pixel(int(std::floor(left)) - 2, y)));
    EXPECT_TRUE(IsRed(img.pixel(x, int(std::ceil(top)) + 2)));
    EXPECT_FALSE(IsRed(img.pixel(x, int(std::floor(top)) - 2)));
    // Nowhere else.
    EXPECT_FALSE(IsRed(px(150, 20)));
    EXPECT_FALSE(IsRed(px(50, -50)));

    // The grid setters reach both charts of the open window.
    profile->SetChartGridBottom(true);
    profile->SetChartGridLeft(false);
    for (TekKvFenceProfileChart *chart : {w->Chart1(), w->Chart2()}) {
        EXPECT_TRUE(chart->xAxis->grid()->visible());
        EXPECT_FALSE(chart->yAxis->grid()->visible());
    }

    // Closing the window lets the backdrop go and hides the orthogonal profile.
    w->close();
    QApplication::processEvents();
    EXPECT_TRUE(profile->BitmapWin().isNull());
    EXPECT_FALSE(profile->GLOrtho()->Visible());
    ResetProjectSettings();
}

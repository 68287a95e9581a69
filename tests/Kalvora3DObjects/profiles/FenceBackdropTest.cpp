// The profile backdrop rendered off screen: what stands on the wall appears
// at its place along the profile and elevation, what lies beyond the buffer
// does not, and the scene's visibility is as before.
#include "FenceTestSupport.h"
#include "SceneObjectFixtures.h"
#include "kvKalvoraSettings.h"
#include "scene/kvGLMemoryViewer.h"

#include <QColor>

#include <gtest/gtest.h>

using namespace fencetest;

namespace {

constexpr double kFE = 500000, kFN = 6200000;

// An object that profile backdrops show: a coloured box at a world point.
class BackdropBox : public scenetest::TestObject, public IekKvProfileBackdropObject
{
public:
    BackdropBox(TComponent *AOwner, double AEasting, double ANorthing, double AElevation, TColor AColor)
        : TestObject(AOwner, QStringLiteral("Box"))
    {
        FImageIndex = 31;
        auto *cube = new TGLCube(this);
        AddChild(cube);
        cube->SetCubeWidth(20);
        cube->SetCubeHeight(20);
        cube->SetCubeDepth(20);
        cube->Material().SetNoLighting(true);
        cube->Material().FrontProperties().SetDiffuse(AColor);
        cube->SetPosition(AEasting - kFE, AElevation, kFN - ANorthing);
        UpdateOnline();
    }
    bool ShownOnProfileBackdrop() const override { return Shown; }
    bool Shown = true;
};

class FenceBackdrop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TGLMemoryViewer::Available())
            GTEST_SKIP() << "no OpenGL context here";
        ResetProjectSettings();
        TekKalvoraSettings *s = ProjectSettings();
        s->SceneExtent() = TqmExtent(499000, 502000, 6199000, 6202000, 0, 0);
        s->SetFalseEasting(kFE);
        s->SetFalseNorthing(kFN);
        s->SetVerticalScale(1);
    }
    void TearDown() override { ResetProjectSettings(); }
    scenetest::SceneFixture fx;
};

bool IsColor(QRgb APixel, int AR, int AG, int AB)
{
    return qAbs(qRed(APixel) - AR) < 40 && qAbs(qGreen(APixel) - AG) < 40 && qAbs(qBlue(APixel) - AB) < 40
           && qAlpha(APixel) > 200;
}

} // namespace

TEST_F(FenceBackdrop, ObjectsOnTheWallShowAtTheirPositionAndElevation)
{
    auto *profile = new TekKvFenceProfile(fx.RootObject);
    fx.RootObject->AddChild(profile);
    // Along the east: fence position = easting - 500000.
    profile->SetTop(100);
    profile->SetBottom(-100);
    SetNodes(*profile, {{500000, 6200000}, {500100, 6200000}, {500200, 6200000}});
    profile->Settings().MaxBuffer = 50;
    // Red on the wall at position 50, elevation 20; green 30 m behind it at
    // position 150, elevation -40; blue 80 m behind (beyond the buffer).
    auto *red = new BackdropBox(fx.RootObject, 500050, 6200000, 20, clRed);
    auto *green = new BackdropBox(fx.RootObject, 500150, 6200030, -40, clLime);
    auto *blue = new BackdropBox(fx.RootObject, 500100, 6200080, 60, clBlue);
    for (TekKvObject *o : std::initializer_list<TekKvObject *>{red, green, blue})
        fx.RootObject->AddChild(o);
    // A plain object that the charts draw as series is hidden during the
    // render and visible again afterwards; a hidden one stays hidden.
    auto *series = new scenetest::TestObject(fx.RootObject, QStringLiteral("Series"));
    fx.RootObject->AddChild(series);
    auto *hidden = new BackdropBox(fx.RootObject, 500050, 6200000, 20, clBlue);
    fx.RootObject->AddChild(hidden);
    hidden->SetVisible(false);

    profile->UpdateBitmapWin();
    const QImage &b = profile->BitmapWin();
    // 3 pixels per unit of length, the section height in proportion.
    ASSERT_EQ(b.width(), 600);
    ASSERT_EQ(b.height(), 600);
    auto at = [&b](double APos, double AElevation) { return b.pixel(int(APos * 3), int((100 - AElevation) * 3)); };
    EXPECT_TRUE(IsColor(at(50, 20), 255, 0, 0)) << std::hex << at(50, 20);
    EXPECT_TRUE(IsColor(at(150, -40), 0, 255, 0)) << std::hex << at(150, -40);
    // Nothing where nothing stands, and nothing beyond the buffer.
    for (const auto &[pos, elevation] : {std::pair{100.0, 60.0}, std::pair{50.0, -60.0}, std::pair{150.0, 20.0}})
        EXPECT_FALSE(qAlpha(at(pos, elevation)) > 200 && !IsColor(at(pos, elevation), 255, 255, 255))
            << pos << " " << elevation << " " << std::hex << at(pos, elevation);
    // The box edges land within a pixel of the world position (half width 10).
    EXPECT_TRUE(IsColor(b.pixel(int(41 * 3), int(80 * 3)), 255, 0, 0));
    EXPECT_FALSE(IsColor(b.pixel(int(38 * 3), int(80 * 3)), 255, 0, 0));

    EXPECT_TRUE(series->Visible());
    EXPECT_FALSE(hidden->Visible());
    EXPECT_TRUE(red->Visible());
    EXPECT_TRUE(profile->GLFreeform()->Visible());
    EXPECT_FALSE(ProfileBitmapRendering());

    // An object that asks not to be shown on profiles is left out.
    red->Shown = false;
    profile->UpdateBitmapWin();
    EXPECT_FALSE(IsColor(profile->BitmapWin().pixel(150, 240), 255, 0, 0));
    EXPECT_TRUE(red->Visible());
}

TEST_F(FenceBackdrop, WidthIsThreePixelsPerUnitUpTo1024)
{
    const std::pair<double, int> cases[] = {{200, 600}, {1000, 1024}, {100, 300}};
    for (const auto &[length, width] : cases) {
        auto *profile = new TekKvFenceProfile(fx.RootObject);
        fx.RootObject->AddChild(profile);
        SetNodes(*profile, {{500000, 6200000}, {500000 + length, 6200000}});
        profile->Settings().MaxBuffer = 10;
        auto *box = new BackdropBox(fx.RootObject, 500010, 6200000, 0, clRed);
        fx.RootObject->AddChild(box);
        profile->UpdateBitmapWin();
        EXPECT_EQ(profile->BitmapWin().width(), width) << length;
        // Height in proportion: 200 m of section.
        EXPECT_EQ(profile->BitmapWin().height(), int(std::lround(width * 200 / length))) << length;
        delete box;
        delete profile;
    }
    // Nothing to show: no backdrop.
    auto *profile = new TekKvFenceProfile(fx.RootObject);
    fx.RootObject->AddChild(profile);
    SetNodes(*profile, {{500000, 6200000}, {500100, 6200000}});
    profile->Settings().MaxBuffer = 10;
    profile->UpdateBitmapWin();
    EXPECT_TRUE(profile->BitmapWin().isNull());
}

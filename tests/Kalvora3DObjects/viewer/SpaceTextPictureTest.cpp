// A text drawn from the shared drawables of its letters looks, on screen, as
// the same text drawn whole.
#include "kvColor.h"
#include "scene/kvGLCamera.h"
#include "scene/kvGLMemoryViewer.h"
#include "scene/kvGLScene.h"
#include "scene/kvGLSpaceText.h"

#include <QImage>
#include <QtGlobal>
#include <QString>

#include <gtest/gtest.h>

namespace {

// Draws the same text twice into off-screen pictures, once as a whole drawable and once from
// shared letters, and compares them by gray level. Each case supplies a text with its alignment,
// extrusion and slant; TextPicture builds a new scene for it, and Compare counts lit and differing
// pixels. The limits on differences follow the number of lit pixels, so they suit sparse and dense
// texts alike. A further picture with one letter changed makes sure that the comparison can fail
// at all.
struct TTextCase
{
    const char *Text;
    TGLTextHorzAdjust Horz;
    double Extrusion, Oblique;
};

// The text alone, white on black, seen straight on through an orthogonal camera.
QImage TextPicture(const TTextCase &ACase, bool AShared, const QString &AText)
{
    TGLScene scene;
    auto *text = new TGLSpaceText(&scene);
    scene.Objects()->AddChild(text);
    text->SetShareGlyphs(AShared);
    text->SetHorzAdjust(ACase.Horz);
    text->SetVertAdjust(TGLTextVertAdjust::vaCenter);
    text->SetTextHeight(1);
    text->SetExtrusion(ACase.Extrusion);
    text->SetOblique(ACase.Oblique);
    text->Material().SetNoLighting(true);
    text->Material().FrontProperties().SetDiffuse(clWhite);
    text->SetText(AText);
    // Confirms that the requested way of drawing is in effect once the text is set; otherwise both
    // pictures could come from the same path and their match would prove nothing.
    EXPECT_EQ(text->GlyphsShared(), AShared);
    auto *camera = new TGLCamera(&scene);
    scene.Objects()->AddChild(camera);
    camera->SetCameraStyle(TGLCameraStyle::csOrthogonal);
    camera->SetNearPlaneBias(-1);
    camera->SetDepthOfView(100);
    // Tilted a little, so the letters' depth shows as well.
    const double middle = ACase.Horz == TGLTextHorzAdjust::haLeft    ? 2.2
                          : ACase.Horz == TGLTextHorzAdjust::haRight ? -2.2
                                                                     : 0;
    // The offset and the direction cancel out at the text: over 20 units the view moves by 20 *
    // -0.025 = -0.5 and 20 * -0.04 = -0.8, so the axis meets the plane z = 0 at (middle, 0).
    // Changing one without the other moves the text off centre.
    camera->SetAbsolutePosition(osg::Vec3d(middle + 0.5, 0.8, 20));
    camera->SetUp(osg::Vec3d(0, 1, 0));
    camera->SetDirection(osg::Vec3d(-0.025, -0.04, -1));
    camera->SetFocalLength(100.0 / 8);
    TGLMemoryViewer viewer;
    viewer.SetCamera(camera);
    viewer.SetSize(420, 120);
    viewer.BackgroundColor = clBlack;
    viewer.Samples = 0;
    EXPECT_TRUE(viewer.Render());
    return viewer.Snapshot().convertToFormat(QImage::Format_RGB32);
}

struct TCompared
{
    int Lit = 0;       // pixels of the whole text's picture off the background
    int Differing = 0; // pixels whose colour differs by more than a shade
};

// Both pictures must have the same size, since the loop follows AWhole alone; the test asserts
// this before the first call.
TCompared Compare(const QImage &AWhole, const QImage &AOther)
{
    TCompared c;
    for (int y = 0; y < AWhole.height(); ++y)
        for (int x = 0; x < AWhole.width(); ++x) {
            const QRgb a = AWhole.pixel(x, y), b = AOther.pixel(x, y);
            // Adds 0 or 1 per pixel. A gray level of 8 still counts as background and 9 as lit.
            c.Lit += qGray(a) > 8;
            c.Differing += std::abs(qGray(a) - qGray(b)) > 8;
        }
    return c;
}

} // namespace

TEST(SpaceTextPicture, SharedLettersDrawTheTextAsItsWholeDrawableDoes)
{
    if (!TGLMemoryViewer::Available())
        GTEST_SKIP() << "no off-screen OpenGL here";
    const TTextCase cases[] = {
        {"B 10345", TGLTextHorzAdjust::haCenter, 0, 0},
        {"AV To Wa", TGLTextHorzAdjust::haLeft, 0.3, 0},
        {"gjy 12,5", TGLTextHorzAdjust::haRight, 0.1, 15},
    };
    for (const TTextCase &c : cases) {
        SCOPED_TRACE(c.Text);
        const QString text = QString::fromUtf8(c.Text);
        const QImage whole = TextPicture(c, false, text), shared = TextPicture(c, true, text);
        ASSERT_FALSE(whole.isNull());
        ASSERT_EQ(whole.size(), shared.size());
        if (qEnvironmentVariableIsSet("KV_KEEP_PICTURES")) {
            // The loop variable is a reference into the array, so the pointer difference is the
            // index of the case.
            whole.save(QStringLiteral("/tmp/spacetext-%1-whole.png").arg(&c - cases));
            shared.save(QStringLiteral("/tmp/spacetext-%1-shared.png").arg(&c - cases));
        }
        const TCompared same = Compare(whole, shared);
        // At 420 by 120 pixels the picture has 50400, so more than 1008 must be lit. An empty
        // picture would otherwise match another empty one.
        EXPECT_GT(same.Lit, whole.width() * whole.height() / 50) << "the text is hardly seen";
        // One lit pixel in a hundred may differ: with 3000 lit, up to 30 pass.
        EXPECT_LE(same.Differing, same.Lit / 100) << "of " << same.Lit << " lit pixels";
        // One letter changed shows: the comparison sees the letters.
        QString changed = text;
        // Replaces the second character, so "AV To Wa" becomes "Ax To Wa". The other letter is
        // there for a text that already has an x in that place. Each text needs at least two
        // characters.
        changed[1] = changed[1] == QLatin1Char('x') ? QLatin1Char('z') : QLatin1Char('x');
        const QImage other = TextPicture(c, true, changed);
        // More than a twentieth must differ, well above the hundredth allowed for an unchanged
        // text.
        EXPECT_GT(Compare(whole, other).Differing, same.Lit / 20);
    }
}

// The level of detail over a flight: the per-frame pass decides again only
// what can have changed, so after any flight every stack must hold the parts
// the rule gives it, and the meshes must hold what the stacks show.
#include "kvCylinderStacks.h"

#include "kvKalvoraSettings.h"
#include "qmMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A field of stacks 50 m apart (every 7th with jitter, every 13th without
// layers where asked) over 2 km x 2 km, with rows and columns through the
// cameras below so that stacks lie exactly ahead, beside and on the diagonals.
void FillField(TekKvCylinderStacks &c, bool AWithoutLayers)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> jitter(-20, 20);
    int n = 0;
    for (int row = 0; row <= 40; ++row)
        for (int col = 0; col <= 40; ++col, ++n) {
            auto s = c.CreateStack();
            s->SetIDStr(QString::number(n));
            double e = col * 50.0, north = row * 50.0;
            if (n % 7 == 3) {
                e += jitter(rng);
                north += jitter(rng);
            }
            s->SetEasting(e);
            s->SetNorthing(north);
            s->SetElevation(10);
            if (!AWithoutLayers || n % 13 != 5)
                for (int l = 0; l < 3; ++l) {
                    TekKvCylinderLayerInfo *i = s->CylinderLayerInfos()->Add(s.get());
                    i->Top = float(l * 4);
                    i->Bottom = float(l * 4 + 4);
                    i->LayerNumber = std::uint16_t(l + 1);
                }
            c.AddStack(std::move(s));
        }
}

struct Camera
{
    double X, Z, Heading;
};

TekStackViewInfo View(const Camera &ACamera)
{
    TekStackViewInfo v;
    v.CameraPosition = osg::Vec3d(ACamera.X, 50, ACamera.Z);
    v.Heading = ACamera.Heading;
    return v;
}

// A flight from AFrom to ATo in AFrames steps, turning twice round on the way.
std::vector<Camera> Flight(const Camera &AFrom, const Camera &ATo, int AFrames)
{
    std::vector<Camera> r;
    for (int f = 0; f <= AFrames; ++f) {
        const double t = double(f) / AFrames;
        r.push_back({AFrom.X + (ATo.X - AFrom.X) * t, AFrom.Z + (ATo.Z - AFrom.Z) * t,
                     f == AFrames ? ATo.Heading : std::fmod(AFrom.Heading + 720.0 * t, 360.0)});
    }
    return r;
}

std::string StateText(const TekKvCylinderStacks &c, int i)
{
    const TekStackDisplayState &st = c.Stacks(i)->DisplayState();
    return std::string("stack ") + std::to_string(i) + (st.Indicator ? " indicator" : "") + (st.Layers ? " layers" : "")
           + (st.TopLabel ? " top label" : "") + (st.DepthLabels ? " depth labels" : "")
           + (c.Stacks(i)->DetailNode() ? " detail node" : "");
}

// MaxDist 800, LayersDist 300, top labels.
void Prepare(TekKvCylinderStacks &c, bool AWithoutLayers)
{
    c.MaxDist = 800;
    c.LayersDist = 300;
    c.LabelTopSettings()->Visible = true;
    c.LabelLayerSettings()->Visible = false;
    FillField(c, AWithoutLayers);
}

class StacksFlight : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProjectSettings()->SetFalseEasting(0);
        ProjectSettings()->SetFalseNorthing(0);
    }
    void TearDown() override { ResetProjectSettings(); }

    TekKvCylinderStacks flown;
};

// Scene X is easting, scene Z minus northing: the field spans X 0 .. 2000 and
// Z -2000 .. 0. Headings: 0 north, 90 east; 400 and -30 lie outside one turn.
TEST_F(StacksFlight, AfterAFlightEveryStackShowsWhatAFreshDecisionGives)
{
    const Camera cases[] = {
        {1000, -1000, 0},   // on a column and a row of stacks, looking north
        {1000, -1000, 90},  // looking east: the stacks of its column lie exactly beside it
        {1000, -1000, 45},  // the diagonals lie exactly beside it
        {250, -1730, 225},  // near a corner, looking south-west
        {1000, 200, 0},     // south of the field: the near rows in detail
        {2600, -1000, 270}, // east of the field: only indicators
        {1000, -1000, 400}, // a heading beyond one turn
        {1012.5, -987.5, -30},
    };
    // A stack without layers keeps a label it once got, so all have layers here.
    Prepare(flown, false);
    const Camera start{-500, 500, 10};
    for (const Camera &k : cases) {
        SCOPED_TRACE(testing::Message() << "camera " << k.X << " " << k.Z << " heading " << k.Heading);
        for (const Camera &cam : Flight(start, k, 60))
            flown.UpdateLevelOfDetail(View(cam));
        // At rest: an indicator follows the detail of a stack one frame later.
        flown.UpdateLevelOfDetail(View(k));
        TekKvCylinderStacks reference;
        Prepare(reference, false);
        reference.UpdateLevelOfDetail(View(k));
        int shown = 0;
        for (int i = 0; i < flown.StackCount(); ++i) {
            ASSERT_EQ(StateText(flown, i), StateText(reference, i));
            shown += reference.Stacks(i)->DisplayState().Layers;
        }
        EXPECT_EQ(flown.MeshVertexCount(), reference.MeshVertexCount()) << "the meshes hold what the stacks show";
        if (k.X < 2000)
            EXPECT_GT(shown, 0) << "a case that shows nothing tests nothing";
    }
}

// The rule as stated, applied to every stack alone in every frame: the
// reference for a flight in which details, once built, stay (ShowEvery with
// ShowAllClose), settings change between frames and stacks are hidden.
struct RuleState
{
    bool Indicator = false, Layers = false, TopLabel = false;
};

void ApplyRule(TekKvCylinderStacks &c, const TekKvCylinderStack *s, const Camera &cam, RuleState &st)
{
    if (!s->Visible())
        return;
    const TekKalvoraSettings *p = ProjectSettings();
    const double dx = cam.X - p->EastingToSceneX(s->Easting()), dz = cam.Z - p->NorthingToSceneZ(s->Northing());
    const double d = std::sqrt(dx * dx + dz * dz);
    const double angle = std::fabs(AngleDifference(cam.Heading, 360.0 - AzimuthDeg(dx, dz)));
    const bool selected = s->Index() % c.ShowEveryValid() == 0;
    const bool layers = s->CylinderLayerInfos()->Count() > 0;
    auto indicatorOn = [&] { st.Indicator = st.Indicator || !st.Layers; };
    if (d < c.MaxDist && angle < 90 && selected)
        indicatorOn();
    else
        st.Indicator = false;
    if (d < c.LayersDist && angle < 90) {
        if (selected || (d < c.LayersDist / 4 && c.ShowAllClose)) {
            if (c.ProAttribOffset != 0)
                st.TopLabel = false;
            st.Layers = st.Layers || layers;
            if (c.ProAttribOffset == 0 && !s->HideLabels() && c.LabelTopSettings()->Visible)
                st.TopLabel = true;
        }
        st.Indicator = false;
    } else if (st.Layers)
        st.Layers = st.TopLabel = false;
}

TEST_F(StacksFlight, AFlightWithChangesKeepsEveryStackToTheRule)
{
    Prepare(flown, true);
    flown.ShowEvery = 3;
    flown.ShowAllClose = true;
    std::vector<RuleState> want(size_t(flown.StackCount()));
    std::vector<Camera> path = Flight({300, -300, 100}, {1700, -1600, 200}, 90);
    const std::vector<Camera> back = Flight({1700, -1600, 200}, {900, -900, 0}, 40);
    path.insert(path.end(), back.begin(), back.end());
    for (size_t f = 0; f < path.size(); ++f) {
        // Changes between frames, as the forms and the blanking make them.
        if (f == 30)
            flown.ProAttribOffset = 2;
        if (f == 45)
            flown.ProAttribOffset = 0;
        if (f == 60)
            for (int i = 0; i < flown.StackCount(); i += 5)
                flown.Stacks(i)->SetVisible(false);
        if (f == 70)
            flown.Stacks(1094)->SetHideLabels(true);
        if (f == 100)
            for (int i = 0; i < flown.StackCount(); i += 10)
                flown.Stacks(i)->SetVisible(true);
        if (f == 70 && want[1094].Layers) // the setter drops the detail at once
            want[1094] = RuleState();
        if (f == 110) {
            flown.LayersDist = 250;
            flown.ShowAllClose = false;
            flown.UpdateCommonSettings(); // drops every detail at once
            for (RuleState &w : want)
                if (w.Layers)
                    w.Layers = w.TopLabel = false;
        }
        if (f == 120) {
            flown.MaxDist = 600; // read at the next frame, as the forms leave it
            flown.LabelTopSettings()->Visible = false;
        }
        flown.UpdateLevelOfDetail(View(path[f]));
        for (int i = 0; i < flown.StackCount(); ++i)
            ApplyRule(flown, flown.Stacks(i), path[f], want[size_t(i)]);
        int wrong = 0;
        for (int i = 0; i < flown.StackCount() && wrong < 5; ++i) {
            const TekStackDisplayState &st = flown.Stacks(i)->DisplayState();
            const RuleState &w = want[size_t(i)];
            if (st.Indicator != w.Indicator || st.Layers != w.Layers || st.TopLabel != w.TopLabel) {
                ++wrong;
                ADD_FAILURE() << "frame " << f << ": " << StateText(flown, i) << "; the rule gives"
                              << (w.Indicator ? " indicator" : "") << (w.Layers ? " layers" : "")
                              << (w.TopLabel ? " top label" : "");
            }
        }
        ASSERT_EQ(wrong, 0);
    }
}

} // namespace

// The stack model (depth queries, layer order, infinite layers), the level of
// detail decided per frame over the grid of cells, the meta table and the
// report.
#include "kvCylinderStacks.h"

#include "kvFormatSettings.h"
#include "kvKalvoraSettings.h"

#include "TestAnswers.h"
#include "kvRecordingSceneUi.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/NodeVisitor>
#include <osg/PolygonMode>

#include <cmath>
#include <vector>

namespace {

// Depth bounds of one layer, counted downwards from the elevation of the stack, so a stack at
// elevation 100 with the layer {0, 10} has it between elevations 100 and 90. Infinite defaults to
// false, so a short initializer gives an ordinary layer.
struct LayerSpec
{
    float Top, Bottom;
    int Number;
    bool Infinite = false;
};

// Builds a stack and moves it into the collection, which owns it from then on. The pointer handed
// back is for looking at the stack while it stays in the collection; after Clear() it must not be
// used. Stacks get their index in the order of these calls, which several tests rely on when they
// compare stack i with case i.
TekKvCylinderStack *AddStack(TekKvCylinderStacks &c, const QString &id, double e, double n, double z,
                             const std::vector<LayerSpec> &layers)
{
    auto s = c.CreateStack();
    s->SetIDStr(id);
    s->SetTopLabelText(id);
    s->SetEasting(e);
    s->SetNorthing(n);
    s->SetElevation(z);
    // The original elevation is set beside the current one because fitting to a surface overwrites
    // the current one.
    s->SetOrigElevation(float(z));
    for (const auto &l : layers) {
        TekKvCylinderLayerInfo *i = s->CylinderLayerInfos()->Add(s.get());
        i->Top = l.Top;
        i->Bottom = l.Bottom;
        i->LayerNumber = std::uint16_t(l.Number);
        i->Infinite = l.Infinite;
    }
    return c.AddStack(std::move(s));
}

class Stacks : public ::testing::Test
{
protected:
    // The project settings are shared by the whole process, and some tests here move the false
    // origin or change the vertical scale. The reset keeps such a change from shifting the scene
    // positions in the next test.
    void TearDown() override { ResetProjectSettings(); }
};

TEST_F(Stacks, DepthAndElevationQueriesAtLayerBounds)
{
    TekKvCylinderStacks c;
    // The layers join without gaps, and 57.5 has an exact value in both float and double, so the
    // query at the lower end really hits the bound instead of landing beside it through rounding.
    TekKvCylinderStack *s = AddStack(c, "A", 0, 0, 100, {{0, 10, 1}, {10, 25, 2}, {25, 57.5f, 3}});
    struct Case
    {
        // A layer holds its top but not its bottom: depth 10 is the bottom of the first layer and
        // the top of the second, and answers the second. Depth 57.5 has no layer below it and
        // answers none.
        double Depth;
        int Layer; // -1: none
    } depthCases[] = {{-0.1, -1}, {0, 0}, {9.99, 0}, {10, 1}, {25, 2}, {57.49, 2}, {57.5, -1}};
    for (const auto &c1 : depthCases) {
        const TekKvCylinderLayerInfo *l = s->GetLayerFromDepth(c1.Depth);
        // Turns the record pointer into an index for the comparison. A pointer that is neither of
        // the first two records counts as 2, and null as -1.
        const int got = l ? (l == s->CylinderLayerInfos()->Items(0)   ? 0
                             : l == s->CylinderLayerInfos()->Items(1) ? 1
                                                                      : 2)
                          : -1;
        EXPECT_EQ(got, c1.Layer) << "depth " << c1.Depth;
    }
    // Elevation 100 - top belongs to the layer, 100 - bottom to the next one.
    EXPECT_EQ(s->GetLayer(100), s->CylinderLayerInfos()->Items(0));
    // Elevation 90 is depth 100 - 90 = 10, the shared bound, and so goes to the second layer just
    // as the depth query does.
    EXPECT_EQ(s->GetLayer(90), s->CylinderLayerInfos()->Items(1));
    // One centimetre above the top is a negative depth, where there is no layer.
    EXPECT_EQ(s->GetLayer(100.01), nullptr);
    EXPECT_DOUBLE_EQ(s->Depth(), 57.5);

    // Without layers the depth is 0 and both queries answer null, even at depth 0, which would
    // belong to the first layer of a filled stack.
    TekKvCylinderStack *empty = AddStack(c, "B", 0, 0, 0, {});
    EXPECT_EQ(empty->Depth(), 0);
    EXPECT_EQ(empty->GetLayer(0), nullptr);
    EXPECT_EQ(empty->GetLayerFromDepth(0), nullptr);
}

TEST_F(Stacks, DepthIsTheLastLayersBottomAndInfiniteLayerUsesTheThickness)
{
    TekKvCylinderStacks c;
    // The first layer reaches deeper (80) than the last one (57.5). The different numbers show
    // that Depth() takes the bottom of the last record and not the largest bottom.
    TekKvCylinderStack *s = AddStack(c, "A", 0, 0, 0, {{0, 80, 1}, {40, 57.5f, 2}});
    EXPECT_DOUBLE_EQ(s->Depth(), 57.5);
    // The bottom of 0 given for the infinite layer is a placeholder above its own top.
    // UpdateInfiniteLayer replaces it by top plus thickness, 40 + 5 = 45.
    TekKvCylinderStack *inf = AddStack(c, "B", 0, 0, 0, {{0, 40, 1}, {40, 0, 2, true}});
    c.SetInifiniteThickness(5);
    c.UpdateInfiniteLayer();
    EXPECT_FLOAT_EQ(inf->CylinderLayerInfos()->Last()->Bottom, 45);
}

TEST_F(Stacks, LayerOrderIsAStableSortByNumber)
{
    TekKvCylinderStacks c;
    // Two layers share the number 1, with the tops 10 and 12 in that order. A sort that is not
    // stable could swap them, which the wanted order 10, 12, 20, 30 would show.
    TekKvCylinderStack *s = AddStack(c, "A", 0, 0, 0, {{30, 31, 3}, {10, 11, 1}, {20, 21, 2}, {12, 13, 1}});
    s->UpdateLayerOrder();
    const float want[] = {10, 12, 20, 30};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(s->CylinderLayerInfos()->Items(i)->Top, want[i]) << i;
}

TEST_F(Stacks, LayerRecordsKeepTheirPlaceAndOrderAcrossBlocks)
{
    // A reserved count, more records than reserved (a second block), a sort
    // that moves records and a clear: every record stays where it was made
    // and the list answers them in order.
    TekKvCylinderStacks c;
    // This stack is never added to the collection; the local pointer owns it together with its
    // list of layers for the whole test.
    auto s = c.CreateStack();
    TekKvCylinderLayerInfos *l = s->CylinderLayerInfos();
    // The same list serves all three rounds, so each later round also checks that a cleared list
    // can be reserved and filled again. With 25 records, 0 and 3 are too small a reserve and 40 is
    // more than enough.
    for (const int reserved : {0, 3, 40}) {
        SCOPED_TRACE(reserved);
        l->Reserve(reserved);
        std::vector<TekKvCylinderLayerInfo *> made;
        for (int i = 0; i < 25; ++i) {
            TekKvCylinderLayerInfo *info = l->Add(s.get());
            // The numbers fall from 25 to 1 while the tops rise from 0 to 24. Sorting by number
            // therefore turns the list round exactly: place 0 gets the record made last, made[24].
            info->LayerNumber = std::uint16_t(25 - i);
            info->Top = float(i);
            made.push_back(info);
        }
        ASSERT_EQ(l->Count(), 25);
        for (int i = 0; i < 25; ++i) {
            // Addresses are compared, not contents: callers fill a record through the pointer Add
            // returned, so growing the list must not move the records made earlier.
            EXPECT_EQ(l->Items(i), made[size_t(i)]);
            EXPECT_FLOAT_EQ(l->Items(i)->Top, float(i));
        }
        EXPECT_EQ(l->Last(), made.back());
        // An index equal to the count and a negative one both throw. Last() is different: on an
        // empty list it answers null, as checked after the clear.
        EXPECT_THROW(l->Items(25), kv::EKvError);
        EXPECT_THROW(l->Items(-1), kv::EKvError);
        l->SortByLayerNumber();
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(l->Items(i), made[size_t(24 - i)]);
        l->Clear();
        EXPECT_EQ(l->Count(), 0);
        EXPECT_EQ(l->Last(), nullptr);
    }
}

// ---- level of detail ----

TekStackViewInfo LookingNorthFrom(double x, double z)
{
    // The arguments are scene coordinates, where Z is minus the northing (less the false
    // northing). A camera at northing 90000 is therefore passed as z = -90000, and a positive z
    // stands south of the origin.
    TekStackViewInfo v;
    v.CameraPosition = osg::Vec3d(x, 0, z);
    v.Heading = 0;
    return v;
}

TEST_F(Stacks, DecisionAtExactDistancesAndAngles)
{
    TekKvCylinderStacks c;
    // Both distances are strict upper limits: 4999 shows the indicator and 5000 nothing, 1999
    // shows the layers and 2000 still the indicator. The angle limit is strict too, so a stack at
    // exactly 90 degrees shows neither.
    c.MaxDist = 5000;
    c.LayersDist = 2000;
    c.LabelTopSettings()->Visible = false;
    c.LabelLayerSettings()->Visible = false;
    // Camera at the origin, looking north (scene -Z). Stacks north of it at
    // various distances, one exactly beside it (90 degrees), one behind.
    struct Case
    {
        const char *Id;
        double E, N;
        bool Indicator, Layers;
    } cases[] = {
        {"at MaxDist", 0, 5000, false, false},     {"inside MaxDist", 0, 4999, true, false},
        {"at LayersDist", 0, 2000, true, false},   {"inside LayersDist", 0, 1999, false, true},
        {"exactly beside", 1000, 0, false, false}, {"behind", 0, -1000, false, false},
    };
    for (const auto &k : cases)
        AddStack(c, k.Id, k.E, k.N, 0, {{0, 10, 1}});
    c.DecideLevelOfDetail(LookingNorthFrom(0, 0));
    // The stacks were added in the order of the cases, so index i stands for the same entry in
    // both.
    for (int i = 0; i < c.StackCount(); ++i) {
        const auto &st = c.Stacks(i)->DisplayState();
        EXPECT_EQ(st.Indicator, cases[i].Indicator) << cases[i].Id;
        EXPECT_EQ(st.Layers, cases[i].Layers) << cases[i].Id;
    }
}

// With a detail distance beyond MaxDist the stacks between the two hold their
// layers and labels, but nothing of them is drawn or picked until the camera
// comes within MaxDist.
TEST_F(Stacks, NothingIsDrawnBeyondMaxDist)
{
    TekKvCylinderStacks c;
    c.MaxDist = 1000;
    c.LayersDist = 3000;
    c.LabelTopSettings()->Visible = true;
    c.LabelLayerSettings()->Visible = false;
    TekKvCylinderStack *s = AddStack(c, "A", 0, 2000, 0, {{0, 10, 1}, {10, 30, 2}});
    // A point on the eastern side of the cylinder, 20 scene units below its top. It tests whether
    // picking follows what is drawn, since the layers exist in all four cases.
    const osg::Vec3d wall = s->StackScenePosition() + osg::Vec3d(c.Radius, -20, 0);
    struct Case
    {
        // The stack is at northing 2000, so the four cameras are 2000, 1000, 500 and 1500 away
        // from it. Exactly MaxDist still draws the layers, whereas an indicator needs a distance
        // below MaxDist. The cases build on one another: the last one checks that drawn parts are
        // hidden again.
        const char *Where;
        double CameraNorthing;
        bool Drawn;
    } cases[] = {{"between MaxDist and LayersDist", 0, false},
                 {"at MaxDist", 1000, true},
                 {"inside MaxDist", 1500, true},
                 {"back beyond MaxDist", 500, false}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.Where);
        // UpdateLevelOfDetail is used where meshes, detail nodes or picking are checked; the tests
        // that look at the display state alone call DecideLevelOfDetail.
        c.UpdateLevelOfDetail(LookingNorthFrom(0, -k.CameraNorthing));
        EXPECT_TRUE(s->DisplayState().Layers) << "the parts are kept within LayersDist";
        EXPECT_FALSE(s->DisplayState().Indicator);
        EXPECT_EQ(c.MeshVertexCount() > 0, k.Drawn);
        ASSERT_TRUE(s->DetailNode());
        EXPECT_TRUE(s->TopLabel());
        EXPECT_EQ(s->DetailNode()->Visible(), k.Drawn);
        int si = -1, li = -1;
        EXPECT_EQ(c.FindLayerAt(wall, si, li), k.Drawn);
    }
    // Without a limit every distance is drawn.
    c.MaxDist = -1;
    // The camera of the first case again, 2000 away, where nothing was drawn under the limit of
    // 1000.
    c.UpdateLevelOfDetail(LookingNorthFrom(0, 0));
    EXPECT_GT(c.MeshVertexCount(), 0u);
}

// The common material (blending, polygon mode) is the layer cylinders': the
// indicators keep their own, opaque and filled.
TEST_F(Stacks, IndicatorsKeepTheirOwnMaterial)
{
    TekKvCylinderStacks c;
    c.LabelTopSettings()->Visible = false;
    c.LabelLayerSettings()->Visible = false;
    c.IndicatorColor = TColor(0x0000FF); // red
    c.StacksMaterial().SetPolygonMode(TPolygonMode::pmLines);
    c.StacksMaterial().SetBlendingMode(TBlendingMode::bmTransparency);
    c.UpdateCommonMaterial();
    // With the default distances the stack at 100 shows layers and the one at 3000 an indicator,
    // so both kinds of mesh exist at the same time.
    AddStack(c, "near", 0, 100, 0, {{0, 10, 1}});
    AddStack(c, "far", 0, 3000, 0, {{0, 10, 1}});
    c.UpdateLevelOfDetail(LookingNorthFrom(0, 0));
    ASSERT_TRUE(c.Stacks(0)->DisplayState().Layers);
    ASSERT_TRUE(c.Stacks(1)->DisplayState().Indicator);
    // The drawables of the merged meshes, told apart by their colour.
    struct Collect : osg::NodeVisitor
    {
        // Visiting all children, and not just the active ones, keeps a part from being missed
        // because a node above it is switched off.
        Collect() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        void apply(osg::Geode &AGeode) override
        {
            // Drawables that are not geometry answer null from asGeometry() and are passed over.
            // The pointers kept in Found do not own anything and are good while the scene graph
            // stands.
            for (unsigned i = 0; i < AGeode.getNumDrawables(); ++i)
                if (osg::Geometry *g = AGeode.getDrawable(i)->asGeometry())
                    Found.push_back(g);
        }
        std::vector<osg::Geometry *> Found;
    } collect;
    c.GLStacks()->Node()->accept(collect);
    int indicators = 0, layers = 0;
    for (osg::Geometry *g : collect.Found) {
        const auto *colours = dynamic_cast<const osg::Vec4ubArray *>(g->getColorArray());
        // The check for an empty array has to stop the test here, because the first colour is read
        // below to tell the two kinds apart.
        ASSERT_TRUE(colours && colours->size() > 0);
        const osg::StateSet *ss = g->getStateSet();
        // A geometry may have no state set at all, in which case it has no polygon mode of its own
        // either and mode stays null.
        const auto *mode =
            ss ? dynamic_cast<const osg::PolygonMode *>(ss->getAttribute(osg::StateAttribute::POLYGONMODE)) : nullptr;
        // TColor keeps red in its lowest byte, so 0x0000FF set above arrives here as (255, 0, 0,
        // 255).
        if ((*colours)[0] == osg::Vec4ub(255, 0, 0, 255)) {
            ++indicators;
            // This has to be an ASSERT: mode is null whenever ss is null, so passing it also makes
            // the use of ss below valid.
            ASSERT_TRUE(mode) << "the indicators' own polygon mode";
            EXPECT_EQ(mode->getMode(osg::PolygonMode::FRONT), osg::PolygonMode::FILL);
            EXPECT_EQ(ss->getMode(GL_BLEND), osg::StateAttribute::OFF);
        } else {
            ++layers;
            // Without an attribute of its own a drawable inherits the state set above it in the
            // graph, which is how a change of the common material reaches the layers.
            EXPECT_FALSE(mode) << "the layers take the common material's polygon mode";
        }
    }
    // One geometry of each kind, as there is one stack of each kind.
    EXPECT_EQ(indicators, 1);
    EXPECT_EQ(layers, 1);
}

TEST_F(Stacks, ShowEveryPicksChildIndicesAndCloseStacksShowAll)
{
    TekKvCylinderStacks c;
    // The selection goes by index: 0, 3 and 6 of the first seven are shown. Index 7 leaves a
    // remainder of 1 and is not selected, but at 100 m it lies within LayersDist / 4 = 500 m and
    // shows its layers through ShowAllClose.
    c.ShowEvery = 3;
    c.LayersDist = 2000;
    c.LabelTopSettings()->Visible = false;
    c.LabelLayerSettings()->Visible = false;
    // Seven stacks at 1000 m (beyond LayersDist/4) and one at 100 m (index 7).
    for (int i = 0; i < 7; ++i)
        AddStack(c, QString::number(i), i, 1000, 0, {{0, 10, 1}});
    AddStack(c, "close", 0, 100, 0, {{0, 10, 1}});
    c.DecideLevelOfDetail(LookingNorthFrom(0, 0));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(c.Stacks(i)->DisplayState().Layers, i % 3 == 0) << i;
    EXPECT_TRUE(c.Stacks(7)->DisplayState().Layers) << "closer than LayersDist/4 with ShowAllClose";
    c.ShowAllClose = false;
    // Needed between the two decisions: a detail once built stays while its stack is within
    // LayersDist, even if the stack is no longer selected. UpdateCommonSettings drops the built
    // details, so the next decision starts without them.
    c.UpdateCommonSettings();
    c.DecideLevelOfDetail(LookingNorthFrom(0, 0));
    EXPECT_FALSE(c.Stacks(7)->DisplayState().Layers);
}

TEST_F(Stacks, StacksLeftBehindAreFreedAndNothingChangesWhileSkipped)
{
    TekKvCylinderStacks c;
    c.LabelTopSettings()->Visible = false;
    c.LabelLayerSettings()->Visible = false;
    // A long row of stacks; the camera moves along it far beyond the grid cells.
    for (int i = 0; i < 200; ++i)
        AddStack(c, QString::number(i), 0, i * 500.0, 0, {{0, 10, 1}});
    // From northing 0, stack 2 stands 1000 m ahead and gets its layers. The later checks need this
    // state as something to keep and then to lose.
    c.DecideLevelOfDetail(LookingNorthFrom(0, 0));
    EXPECT_TRUE(c.Stacks(2)->DisplayState().Layers);
    // The camera is already at the far end, so a decision taken in spite of Skip would remove the
    // layers of stack 2.
    TekStackViewInfo skip = LookingNorthFrom(0, -90000);
    skip.Skip = true;
    c.DecideLevelOfDetail(skip);
    EXPECT_TRUE(c.Stacks(2)->DisplayState().Layers) << "nothing is decided while navigating";
    c.DecideLevelOfDetail(LookingNorthFrom(0, -90000)); // northing 90000
    EXPECT_FALSE(c.Stacks(2)->DisplayState().Layers);
    EXPECT_FALSE(c.Stacks(2)->DisplayState().Indicator);
    EXPECT_TRUE(c.Stacks(181)->DisplayState().Layers);
    // The count of visits guards the cost: 200 stacks exist, and a pass over all of them would
    // give the same display states but fail here.
    EXPECT_LT(c.LastDecisionVisits(), 60) << "only the cells near the camera are visited";
    // Every stack's state equals the rule applied to it alone.
    for (int i = 0; i < c.StackCount(); ++i) {
        const double d = std::fabs(i * 500.0 - 90000);
        // Stack 180 stands at the camera itself and does not count as in front. Of those ahead,
        // 181 to 183 show layers, 184 (exactly 2000 m) to 189 indicators, and 190 at exactly 5000
        // m nothing.
        const bool front = i * 500.0 > 90000;
        EXPECT_EQ(c.Stacks(i)->DisplayState().Layers, front && d < 2000) << i;
        EXPECT_EQ(c.Stacks(i)->DisplayState().Indicator, front && d >= 2000 && d < 5000) << i;
    }
}

TEST_F(Stacks, HiddenLabelsAndAttributeOffsetKeepLabelsAway)
{
    TekKvCylinderStacks c;
    c.LabelTopSettings()->Visible = true;
    c.LabelLayerSettings()->Visible = true;
    // Both stacks have the same place and layers and differ in the hidden labels alone, so a
    // difference in the top label can have no other cause.
    TekKvCylinderStack *a = AddStack(c, "A", 0, 100, 0, {{0, 10, 1}});
    TekKvCylinderStack *b = AddStack(c, "B", 0, 100, 0, {{0, 10, 1}});
    b->SetHideLabels(true);
    c.DecideLevelOfDetail(LookingNorthFrom(0, 0));
    EXPECT_TRUE(a->DisplayState().TopLabel);
    EXPECT_FALSE(b->DisplayState().TopLabel);
    EXPECT_TRUE(b->DisplayState().Layers);
    // An offset other than 0 takes the top label away at the next decision, while the layers stay.
    c.ProAttribOffset = 2;
    c.DecideLevelOfDetail(LookingNorthFrom(0, 0));
    EXPECT_FALSE(a->DisplayState().TopLabel) << "labels go at the next build";
    EXPECT_TRUE(a->DisplayState().Layers);
    // A stack without layers keeps a label: detail off needs layer cylinders.
    c.ProAttribOffset = 0;
    TekKvCylinderStack *e = AddStack(c, "E", 0, 100, 0, {});
    c.DecideLevelOfDetail(LookingNorthFrom(0, 0));
    EXPECT_TRUE(e->DisplayState().TopLabel);
    // Z = 90000 is far to the south: the stack is still ahead, but about 90 km away and well
    // outside both distances.
    c.DecideLevelOfDetail(LookingNorthFrom(0, 90000));
    EXPECT_TRUE(e->DisplayState().TopLabel);
}

TEST_F(Stacks, ShowEveryBelowOneFromAFileIsClamped)
{
    TekKvCylinderStacks c;
    QDomDocument doc;
    QDomElement node = doc.createElement("Object");
    doc.appendChild(node);
    QDomElement se = doc.createElement("ShowEvery");
    // The value comes in through LoadXML, not by assignment, because the clamp to 1 is expected of
    // the loading. A ShowEvery of 1 selects every index, so stack 0 must show its layers below.
    se.appendChild(doc.createTextNode("0"));
    node.appendChild(se);
    c.LoadXML(doc, node);
    EXPECT_EQ(c.ShowEvery, 1);
    AddStack(c, "A", 0, 1000, 0, {{0, 10, 1}});
    c.DecideLevelOfDetail(LookingNorthFrom(0, 0)); // no division by zero
    EXPECT_TRUE(c.Stacks(0)->DisplayState().Layers);
}

TEST_F(Stacks, MeshesHoldTheDrawnLayersAtScenePositions)
{
    ProjectSettings()->SetFalseEasting(500000);
    ProjectSettings()->SetFalseNorthing(6100000);
    // The vertical scale stretches heights but not plan distances. The stack at 500100, 6100200
    // and elevation 40 lies at X = 100, Y = 40 * 3 = 120, Z = -200, and depths have to be
    // multiplied by 3 as well to get scene offsets.
    ProjectSettings()->SetVerticalScale(3);
    TekKvCylinderStacks c;
    c.Slices = 6;
    TekKvCylinderStack *s = AddStack(c, "A", 500100, 6100200, 40, {{10, 30, 1}, {30, 50, 2}});
    const osg::Vec3d top(100, 120, -200);
    EXPECT_NEAR((s->StackScenePosition() - top).length(), 0, 1e-9);
    c.UpdateLevelOfDetail(LookingNorthFrom(100, 0));
    EXPECT_TRUE(s->DisplayState().Layers);
    EXPECT_GT(c.MeshVertexCount(), 0u);
    // A point on the cylinder wall at depth 20 (scene Y 120 - 60) is layer 0,
    // at depth 40 it is layer 1; beside the radius it is nothing.
    int si = -1, li = -1;
    // On success FindLayerAt gives the index of the stack and of the layer through its last two
    // arguments.
    ASSERT_TRUE(c.FindLayerAt(top + osg::Vec3d(c.Radius, -20 * 3, 0), si, li));
    EXPECT_EQ(si, 0);
    EXPECT_EQ(li, 0);
    // Half a radius from the axis still hits: the whole inside of the cylinder counts, not just
    // its wall.
    ASSERT_TRUE(c.FindLayerAt(top + osg::Vec3d(0, -40 * 3, c.Radius * 0.5), si, li));
    EXPECT_EQ(li, 1);
    EXPECT_FALSE(c.FindLayerAt(top + osg::Vec3d(c.Radius * 2, -40 * 3, 0), si, li));
    // Depth 5 is on the axis but above the top of the first layer, which starts at 10.
    EXPECT_FALSE(c.FindLayerAt(top + osg::Vec3d(0, -5 * 3, 0), si, li)) << "above the first layer";
}

TEST_F(Stacks, AMovedSceneOriginKeepsTheDecisionAndThePickingAtTheNewPositions)
{
    ProjectSettings()->SetFalseEasting(500000);
    ProjectSettings()->SetFalseNorthing(6100000);
    TekKvCylinderStacks c;
    c.LabelTopSettings()->Visible = false;
    c.LabelLayerSettings()->Visible = false;
    // A row of stacks 1 km north of the camera's ground point, 20 km east of the origin.
    for (int i = 0; i < 40; ++i)
        AddStack(c, QString::number(i), 520000 + i * 100.0, 6101000, 0, {{0, 10, 1}});
    // Seen first from far away: nothing shows.
    c.UpdateLevelOfDetail(LookingNorthFrom(20000, 90000));
    EXPECT_FALSE(c.Stacks(0)->DisplayState().Layers);
    // The scene extent moves 20 km east, the origin with it; the camera stands
    // at the same ground point, now scene X 0.
    ProjectSettings()->SetFalseEasting(520000);
    c.UpdateLevelOfDetail(LookingNorthFrom(0, 0));
    for (int i = 0; i < c.StackCount(); ++i) {
        // The distance runs from the camera at scene X 0: stack 17 is about 1972 m away and shows
        // layers, stack 18 about 2059 m and shows an indicator. The last one, at about 4026 m, is
        // still within 5000.
        const double d = std::hypot(i * 100.0, 1000.0);
        EXPECT_EQ(c.Stacks(i)->DisplayState().Layers, d < 2000) << i;
        EXPECT_EQ(c.Stacks(i)->DisplayState().Indicator, d >= 2000 && d < 5000) << i;
    }
    int si = -1, li = -1;
    ASSERT_TRUE(c.FindLayerAt(c.Stacks(3)->StackScenePosition() + osg::Vec3d(c.Radius, -5, 0), si, li));
    EXPECT_EQ(si, 3);
}

// ---- meta table and report ----

TEST_F(Stacks, DecisionsSurviveARebuildThroughTheMetaTable)
{
    TekKvCylinderStacks c;
    TekKvCylinderStack *a = AddStack(c, "A", 1, 2, 0, {});
    AddStack(c, "B", 3, 4, 0, {});
    a->SetDisabled(true);
    a->SetIncExcRemark("salt water");
    c.UpdateMetaTable();
    EXPECT_EQ(c.MetaTable()->Count(), 1) << "only stacks with a decision get a row";
    // Clear() removes the stacks but not the rows of the meta table. The pointer a is no longer
    // valid from here on.
    c.Clear();
    AddStack(c, "B", 3, 4, 0, {});
    // The stacks come back in the other order and the ID in lower case, so the decision has to
    // find its stack without relying on the index or the case.
    TekKvCylinderStack *a2 = AddStack(c, "a", 1, 2, 0, {});
    c.UpdateFromMetaTable();
    EXPECT_TRUE(a2->Disabled());
    EXPECT_EQ(a2->IncExcRemark(), "salt water");
    EXPECT_FALSE(c.Stacks(0)->Disabled());
    // Taking the decision back deletes the row.
    a2->SetDisabled(false);
    // Flag and remark are both taken back, so nothing is left that would need a row.
    a2->SetIncExcRemark("");
    c.UpdateMetaTable();
    EXPECT_EQ(c.MetaTable()->Count(), 0);
}

TEST_F(Stacks, LegacyMetaLines)
{
    TekMetaTableItemCylinderStack item;
    QStringList scratch;
    TFormatSettings fs;
    // Set explicitly so that 512000.5 is read the same way whatever the locale of the machine is.
    fs.DecimalSeparator = '.';
    // The fields are ID, disabled flag, easting, northing and remark. The ID is the return value,
    // the rest goes into the item. The flag is set by "1"; "yes" below leaves it off.
    EXPECT_EQ(item.InitFromStr("W1;1;512000.5;6100000.25;bad data", scratch, fs), "W1");
    EXPECT_TRUE(item.Disabled);
    EXPECT_DOUBLE_EQ(item.Easting, 512000.5);
    EXPECT_DOUBLE_EQ(item.Northing, 6100000.25);
    EXPECT_EQ(item.Remark, "bad data");
    // The same item is filled again, so fields absent from a short line must be reset; otherwise
    // the easting and the remark of W1 would remain.
    EXPECT_EQ(item.InitFromStr("W2;yes", scratch, fs), "W2");
    EXPECT_FALSE(item.Disabled);
    EXPECT_EQ(item.Easting, 0);
    EXPECT_EQ(item.Remark, "");
    // The flag stands before the bad number and is kept; the remark stands after it and stays
    // empty, not left over from an earlier line.
    EXPECT_EQ(item.InitFromStr("W3;1;abc;5;r", scratch, fs), "W3") << "parsing stops at the bad number";
    EXPECT_TRUE(item.Disabled);
    EXPECT_EQ(item.Remark, "");
}

TEST_F(Stacks, ReportQuotesRemarksThatHoldTheSeparator)
{
    QTemporaryDir dir;
    TekKvCylinderStacks c;
    TekKvCylinderStack *a = AddStack(c, "A", 512000.5, 6100000, 12.25, {});
    a->SetDisabled(true);
    // The remark holds both the separator and quotes. It is written in quotes with the inner ones
    // doubled, so that the semicolon does not start a new column.
    a->SetIncExcRemark("pumped; see \"log\"");
    AddStack(c, "B", 1, 2, 3, {});
    const QString f = dir.filePath("r.csv");
    c.WriteReport(f);
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Lines end with CR LF; splitting at the LF leaves the CR at the end of each expected line.
    const QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_EQ(lines[0], "ID;X;Y;Z;Fitted;Disabled;Remark\r");
    EXPECT_EQ(lines[1], "A;512000.5;6100000;12.25;0;1;\"pumped; see \"\"log\"\"\"\r");
    EXPECT_EQ(lines[2], "B;1;2;3;0;0;\r");

    // Written over the same file: the rows of the first report must be gone, leaving just the
    // header.
    TekKvCylinderStacks none;
    none.WriteReport(f);
    QFile f2(f);
    ASSERT_TRUE(f2.open(QIODevice::ReadOnly));
    EXPECT_EQ(f2.readAll(), "ID;X;Y;Z;Fitted;Disabled;Remark\r\n");
}

// ---- fitting and lookup ----

class FakeSurface : public IekKvElevationSurface
{
public:
    bool ElevationAt(double AEasting, double, double &AElevation) override
    {
        if (AEasting > 100)
            return false;
        AElevation = 7;
        return true;
    }
};

TEST_F(Stacks, FitTakesTheSurfaceWhereItHasValues)
{
    // Declared before the collection, which gets a pointer to it, so that it is destroyed after
    // the collection.
    FakeSurface surface;
    TekKvCylinderStacks c;
    c.FitToSurfaceName = "Terrain";
    c.FitToSurface = true;
    c.FindFitSurface = [&](const QString &name) -> IekKvElevationSurface * {
        // Null stands for a name that is not found. The comparison ignores case, so "Terrain"
        // finds the surface here.
        return name.compare("terrain", Qt::CaseInsensitive) == 0 ? &surface : nullptr;
    };
    TekKvCylinderStack *in = AddStack(c, "in", 50, 0, 20, {});
    TekKvCylinderStack *out = AddStack(c, "out", 500, 0, 30, {});
    c.UpdateFit();
    EXPECT_EQ(in->Elevation(), 7);
    EXPECT_TRUE(in->Fitted());
    // The surface has no value at easting 500: the stack keeps its elevation and is not marked as
    // fitted.
    EXPECT_EQ(out->Elevation(), 30);
    EXPECT_FALSE(out->Fitted());
    c.FitToSurfaceOnlyNull = true;
    c.UpdateFit();
    // The first fit had written 7. Getting 20 back means the elevation from before the fit is kept
    // and restored, not that the fit is merely skipped.
    EXPECT_EQ(in->Elevation(), 20) << "a stack with an elevation of its own keeps it";
    in->SetNullElevation(true);
    c.UpdateFit();
    EXPECT_EQ(in->Elevation(), 7);
}

TEST_F(Stacks, LookupWithAndWithoutTrimming)
{
    TekKvCylinderStacks c;
    AddStack(c, "B 12", 0, 0, 0, {});
    // Case is ignored either way. The inner space counts unless trimming is asked for, when "b12"
    // finds "B 12".
    EXPECT_EQ(c.GetCylinderStack("b12", false), nullptr);
    ASSERT_NE(c.GetCylinderStack("b12", true), nullptr);
    EXPECT_NE(c.GetCylinderStack("b 12", false), nullptr);
    c.UpdateExtentObject();
    TekKvCylinderStacks empty;
    empty.UpdateExtentObject();
    // Without stacks the extent must be 0 and not the start values of a search for minimum and
    // maximum.
    EXPECT_EQ(empty.ExtentObject()->MinX(), 0);
}

} // namespace

namespace {

TEST(StacksDialogs, ReportDialogAndLocate)
{
    QTemporaryDir dir;
    TekKvCylinderStacks c;
    AddStack(c, "A 1", 10, 20, 30, {});
    kvtest::TAnswers answers;
    // The prepared answer stands in for the file dialog, and the object records the questions and
    // messages, so the test runs without a user.
    answers.SetFileName(dir.filePath("report.csv"));
    c.ExportReportDialog();
    ASSERT_EQ(answers.FileQuestions.size(), 1);
    EXPECT_EQ(answers.FileQuestions[0].Title, "Export Report");
    EXPECT_TRUE(QFile::exists(dir.filePath("report.csv")));
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_EQ(answers.Texts[0], "Export complete");

    // Locate: an empty answer asks again; an unknown ID ends without a
    // message or a flight; a known one (found after trimming) flies there.
    QStringList replies{"", "nope", "a1"};
    int asked = 0;
    TekKvRecordingSceneUi ui;
    ui.TextAnswer = [&](const QString &ACaption, const QString &, QString &AValue) {
        EXPECT_EQ(ACaption, "ID");
        // value() answers an empty string beyond the end of the list, and the lambda then returns
        // false like a cancelled dialog. A dialog that kept asking would therefore come to an end
        // and fail the count instead of hanging.
        AValue = replies.value(asked++);
        return asked <= replies.size();
    };
    c.LocateStackDlg();
    // The empty answer and "nope" are used up in one call, leaving "a1" for the second call.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(ui.Flights.empty());
    c.LocateStackDlg();
    ASSERT_EQ(ui.Flights.size(), 1u);
    // The flight gets easting, northing and elevation as they are stored in the stack.
    EXPECT_EQ(ui.Flights[0], std::make_tuple(10.0, 20.0, 30.0));
    // The one text is still that of the export.
    EXPECT_EQ(answers.Texts.size(), 1) << "nothing is reported";
}

} // namespace

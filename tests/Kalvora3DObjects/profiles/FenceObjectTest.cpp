/*
 * Exercises fence regions and profiles as objects: point and side tests, area and info text, node
 * editing, the orthogonal segment, the buffer list, blanking on hide and show, and links to map
 * shapes and wells. Most tests set nodes on a fence and read back what it derives from them. Some
 * swap process-wide hooks, namely the log writer, the retry sleeper and the dataset manager, for
 * local objects and put them back before those objects die. Messages to the user are collected by
 * a TAnswers object that must exist before the call.
 */
#include "FenceTestSupport.h"
#include "SceneObjectFixtures.h"
#include "TestAnswers.h"
#include "kvCacheFile.h"
#include "kvDatasetManager.h"
#include "kvDatasetWells.h"
#include "kvFormatSettings.h"
#include "kvLog.h"
#include "kvODVModels.h"
#include "kvWells.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace fencetest;

TEST(FenceRegion, PointWithinFollowsTheCrossingRule)
{
    TekKvFenceRegion forward, reverse;
    SetNodes(forward, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    SetNodes(reverse, {{0, 10}, {10, 10}, {10, 0}, {0, 0}});
    // Four nodes give four segments in a region, where an open profile would have three.
    EXPECT_EQ(forward.SegmentCount(), 4); // the closing segment included
    struct Case
    {
        double X, Y;
        bool Inside;
    };
    // The rule is half-open: the west and south edges belong to the square, the east and north
    // edges do not. Thus (0, 5) and (5, 0) are inside while (10, 5) and (5, 10) are outside, and
    // the direction of the nodes makes no difference.
    const Case cases[] = {{5, 5, true},   {0, 5, true},    {5, 0, true},   {0, 0, true},      {10, 5, false},
                          {5, 10, false}, {10, 10, false}, {-1, 5, false}, {5, -0.001, false}};
    for (const Case &c : cases) {
        EXPECT_EQ(forward.PointWithin(c.X, c.Y), c.Inside) << c.X << "," << c.Y;
        EXPECT_EQ(reverse.PointWithin(c.X, c.Y), c.Inside) << c.X << "," << c.Y;
    }
    // The point tested lies on the line between the two nodes, yet fewer than three nodes contain
    // nothing.
    TekKvFenceRegion two;
    SetNodes(two, {{0, 0}, {10, 10}});
    EXPECT_FALSE(two.PointWithin(5, 5));
    EXPECT_EQ(two.GetArea(), 0);
    EXPECT_DOUBLE_EQ(forward.GetArea(), 100);
    EXPECT_DOUBLE_EQ(reverse.GetArea(), 100);
}

TEST(FenceRegion, InformationShowsTheAreaInTheUnitFormat)
{
    TekKvFenceRegion big, square;
    big.SetSilentDisplayName(QStringLiteral("Big"));
    SetNodes(big, {{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}});
    SetNodes(square, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    const QString text = big.InfoText();
    // The length is the whole outline, 2 * (2000 + 1000) = 6000, closing segment included, and the
    // height is 100 - (-100) = 200. An area of 2000000 is shown with an exponent, while the
    // 1000000 of the smaller square is still written out.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Big\r\rTop Elevation: 100.0\rBottom Elevation: -100.0\rHeight: "
                                               "200.0\rLength: 6000.0\rSegments: 4\rArea: 2.00000E+06")))
        << text.toStdString();
    EXPECT_TRUE(square.InfoText().contains(QStringLiteral("Area: 1000000"))) << square.InfoText().toStdString();
    // With a comma as the user's decimal separator.
    TScopedDecimalSeparator comma(QLatin1Char(','));
    const QString withComma = big.InfoText();
    EXPECT_TRUE(withComma.contains(QStringLiteral("\rHeight: 200,0\rLength: 6000,0\r"))) << withComma.toStdString();
    EXPECT_TRUE(withComma.contains(QStringLiteral("\rArea: 2,00000E+06"))) << withComma.toStdString();
}

TEST(FenceProfile, SideTestOfATwoNodeProfile)
{
    TekKvFenceProfile p;
    SetNodes(p, {{0, 0}, {10, 0}});
    struct Case
    {
        double X, Y, Offset;
        bool Invert, Expected;
    };
    // The profile runs east, and the result without Invert is true to the south of it, false to
    // the north and false on the line itself. Invert negates the answer, so a point on the line
    // then gives true. A positive offset shifts the line north: with 2 it lies at Y 2 and (5, 1)
    // is south of it, and with -2 it lies at Y -2 and (5, -1) is north of it.
    const Case cases[] = {
        {5, -1, 0, false, true},
        {5, 1, 0, false, false},
        {5, 0, 0, false, false},
        {5, -1, 0, true, false},
        {5, 1, 0, true, true},
        {5, 0, 0, true, true},
        // The line moved 2 to the left (north): (5, 1) is now on its right.
        {5, 1, 2, false, true},
        {5, -1, -2, false, false},
    };
    kvtest::TAnswers answers;
    for (const Case &c : cases)
        EXPECT_EQ(p.GetIsPointOnLeftSide(c.X, c.Y, c.Offset, c.Invert), c.Expected) << c.X << "," << c.Y;
    // A usable profile must answer without a message, so that the texts compared below come from
    // the two short profiles alone, one per call.
    EXPECT_TRUE(answers.Texts.isEmpty());

    // Fewer than two nodes: told about, and no out-of-range access.
    TekKvFenceProfile one;
    SetNodes(one, {{1, 1}});
    EXPECT_FALSE(one.GetIsPointOnLeftSide(5, -1, 0, false));
    TekKvFenceProfile none;
    EXPECT_FALSE(none.GetIsPointOnLeftSide(5, -1, 0, false));
    EXPECT_EQ(answers.Texts, QStringList({QStringLiteral("Function is not usable for this profile"),
                                          QStringLiteral("Function is not usable for this profile")}));
}

TEST(FenceProfile, OrthogonalPositionStaysOnTheProfile)
{
    TekKvFenceProfile p;
    SetNodes(p, {{0, 0}, {100, 0}});
    p.Settings().MaxBuffer = 20;
    // Positions off the profile are pulled to 0.1 inside the nearer end: -5 becomes 0.1 and 150
    // becomes 100 - 0.1 = 99.9. Exactly 0 is on the profile and stays 0.
    const std::pair<double, double> cases[] = {{-5, 0.1}, {0, 0}, {50, 50}, {150, 99.9}};
    for (const auto &[in, out] : cases) {
        p.SetOrthoPos(in);
        EXPECT_DOUBLE_EQ(p.OrthoPos(), out) << in;
    }
    p.SetOrthoPos(50);
    // The segment crosses the profile at the position and reaches MaxBuffer to both sides,
    // starting on the north side: from Y 20 to Y -20, 40 in all.
    const TekKvFenceSegmentOrtho *o = p.OrthoSegment();
    EXPECT_NEAR(o->BeginX(), 50, 1e-9);
    EXPECT_NEAR(o->BeginY(), 20, 1e-9);
    EXPECT_NEAR(o->EndY(), -20, 1e-9);
    EXPECT_NEAR(o->LengthSegment(), 40, 1e-9);
    // Hidden: the position is kept, the segment stays.
    p.SetOrthoVisible(false);
    // While hidden, the new position is stored but the segment is not moved, so its X is still 50.
    p.SetOrthoPos(10);
    EXPECT_DOUBLE_EQ(p.OrthoPos(), 10);
    EXPECT_NEAR(o->BeginX(), 50, 1e-9);
}

TEST(FenceProfile, BufferListLooksUpIgnoringCaseAndKeepsTheLargest)
{
    TekKvBufferInfos b;
    b.AddNew(QStringLiteral("TekKvWells"), QStringLiteral("Wells North"), -5);
    b.AddNew(QStringLiteral("TekKvSurface"), QStringLiteral("Top"), -1);
    // The maximum is 0 here and rises once SetBuffer gives an entry a positive value.
    EXPECT_EQ(b.GetMaxBuffer(), 0);
    int index = -1;
    EXPECT_EQ(b.Find(QStringLiteral("tekkvwells"), QStringLiteral("WELLS NORTH"), &index), b.Items(0));
    EXPECT_EQ(index, 0);
    b.Items(1)->SetBuffer(250);
    EXPECT_EQ(b.GetMaxBuffer(), 250);
    // Remove returns the index the entry had. The entries after it move down, so the surface is
    // now item 0 instead of item 1.
    EXPECT_EQ(b.Remove(b.Items(0)), 0);
    EXPECT_EQ(b.Find(QStringLiteral("TekKvSurface"), QStringLiteral("top"), &index), b.Items(0));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(b.Find(QStringLiteral("TekKvWells"), QStringLiteral("Wells North")), nullptr);
}

TEST(FenceObject, NodeEditingRebuildsTheSegments)
{
    TekKvFenceProfile p;
    p.SetHandlesSize(1);
    // Adding to an empty profile must work without a last node to measure from, and one node makes
    // no segment.
    p.AddNode();
    EXPECT_EQ(p.FenceNodes()->Count(), 1);
    EXPECT_EQ(p.SegmentCount(), 0);
    SetNodes(p, {{0, 0}, {10, 0}});
    p.AddNode(); // 3 west and south of the last
    ASSERT_EQ(p.FenceNodes()->Count(), 3);
    EXPECT_DOUBLE_EQ((*p.FenceNodes())[2]->Easting(), 7);
    EXPECT_DOUBLE_EQ((*p.FenceNodes())[2]->Northing(), -3);
    // The new node takes index 1, halfway between (0, 0) and (10, 0), and the later nodes move up
    // by one.
    p.InsertNode(1); // midpoint
    EXPECT_DOUBLE_EQ((*p.FenceNodes())[1]->Easting(), 5);
    EXPECT_EQ(p.SegmentCount(), 3);
    p.DeleteNode(7); // ignored
    p.DeleteNode(-1);
    EXPECT_EQ(p.FenceNodes()->Count(), 4);
    p.DeleteNode(0);
    EXPECT_EQ(p.SegmentCount(), 2);
    // Three nodes are left. An index out of range throws here, whereas DeleteNode ignores it.
    EXPECT_THROW(p.InsertNode(5), EListError);
}

TEST(FenceObject, RetryLogsEachFailureAndGivesUpAfterTheLast)
{
    QStringList log;
    const TLogWriter oldWriter = SetLogWriter([&log](const QString &l) { log << l; });
    std::vector<std::chrono::milliseconds> waited;
    // The replaced sleeper records the delays instead of waiting, so the test does not take seven
    // seconds.
    const TRetrySleeper oldSleeper = SetRetrySleeper([&waited](std::chrono::milliseconds d) { waited.push_back(d); });

    int calls = 0;
    // Two failures, then success: 2000 ms after the first, 5000 ms after the second, and one log
    // line for each failure.
    Retry(3, {std::chrono::milliseconds(2000), std::chrono::milliseconds(5000)}, [&calls] {
        if (++calls < 3)
            throw std::runtime_error("disk busy");
    });
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(waited, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(2000),
                                                              std::chrono::milliseconds(5000)}));
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].contains(QStringLiteral("CircuitBreak at retry 1: disk busy"))) << log[0].toStdString();

    try {
        // Three tries with an empty list of delays must still work. When the last one fails, its
        // message is wrapped in an ECacheFileException.
        Retry(3, {}, [] { throw std::runtime_error("no space"); });
        ADD_FAILURE() << "no exception";
    } catch (const ECacheFileException &e) {
        EXPECT_STREQ(e.what(), "Operation failed after 3 tries: no space");
    }
    // Both replacements hold references to locals of this test and must be gone before it returns.
    SetRetrySleeper(oldSleeper);
    SetLogWriter(oldWriter);
}

TEST(FenceObject, HidingABlankingFenceLiftsAndShowingRestoresIt)
{
    TekKvFenceRegion r;
    SetNodes(r, {{0, 0}, {10, 0}, {10, 10}});
    r.SetBlankingActive(true);
    EXPECT_TRUE(r.BlankingActive());
    r.SetVisible(false);
    // Hiding notes that the fence was blanking, and showing uses that note to switch blanking on
    // again and clears it.
    EXPECT_TRUE(r.HiddenActive());
    r.SetVisible(true);
    EXPECT_FALSE(r.HiddenActive());
    EXPECT_TRUE(r.BlankingActive());
}

TEST(FenceObject, NodesReadFromAMapShapeFollowItsPartsAtElevationZero)
{
    struct Case
    {
        QList<QPolygonF> Parts;
        std::vector<std::pair<double, double>> Expected;
    };
    const Case cases[] = {
        {{}, {}},
        {{QPolygonF(QList<QPointF>{QPointF(1, 2), QPointF(3, 4)})}, {{1, 2}, {3, 4}}},
        // Parts one after the other, an empty part contributes nothing.
        {{QPolygonF(QList<QPointF>{QPointF(1, 2)}), QPolygonF(),
          QPolygonF(QList<QPointF>{QPointF(5, 6), QPointF(7, 8)})},
         {{1, 2}, {5, 6}, {7, 8}}},
    };
    for (const Case &c : cases) {
        TekKvFenceProfile p;
        // Three old nodes, one at elevation 50, show that reading replaces the nodes completely,
        // even when the shape has no parts.
        SetNodes(p, {{100, 100}, {200, 200}, {300, 300}});
        (*p.FenceNodes())[0]->SetElevation(50);
        p.ReadNodesFromShape(c.Parts);
        ASSERT_EQ(p.FenceNodes()->Count(), int(c.Expected.size()));
        for (int i = 0; i < p.FenceNodes()->Count(); ++i) {
            EXPECT_DOUBLE_EQ((*p.FenceNodes())[i]->Easting(), c.Expected[std::size_t(i)].first);
            EXPECT_DOUBLE_EQ((*p.FenceNodes())[i]->Northing(), c.Expected[std::size_t(i)].second);
            EXPECT_DOUBLE_EQ((*p.FenceNodes())[i]->Elevation(), 0);
        }
    }
}

namespace {

// Stands in for a map shape and writes its id to a list shared by several shapes, which gives the
// order of the calls across them. The list is not owned and must outlive the shape.
class FakeShape : public IekKvFenceShape
{
public:
    explicit FakeShape(std::vector<int> *AOrder, int AId, bool ASelected = false, bool AFails = false)
        : FOrder(AOrder), FId(AId), Selected(ASelected), Fails(AFails)
    {
    }
    bool ShapeSelected() const override { return Selected; }
    void SetShapeSelected(bool Value, bool AUpdateViewer) override
    {
        // Noted before the throw, so that a failed attempt appears in the order too, while
        // Selected and ViewerUpdated keep their values.
        FOrder->push_back(FId);
        if (Fails)
            throw kv::EKvError("shape is read only");
        Selected = Value;
        ViewerUpdated = AUpdateViewer;
    }

private:
    std::vector<int> *FOrder;
    int FId;

public:
    bool Selected;
    bool Fails;
    bool ViewerUpdated = false;
};

} // namespace

TEST(FenceObject, SelectingMapShapesChangesOnlyThoseThatDifferLastFirst)
{
    std::vector<int> order;
    FakeShape a(&order, 1), b(&order, 2, true), c(&order, 3), broken(&order, 4, false, true);
    TekKvFenceProfile p;
    p.AddShape(&a);
    p.AddShape(&b);
    p.AddShape(&broken);
    p.AddShape(&c);
    p.AddShape(&a); // kept once
    EXPECT_EQ(p.Shapes().size(), 4u);

    // The list is a, b, broken, c and is walked from the end: 3, then 4, which throws, then b is
    // passed over as already selected, then 1.
    p.SelectShapes(true, true);
    // The already selected shape is left alone; the failing one is skipped
    // without stopping the others.
    EXPECT_EQ(order, (std::vector<int>{3, 4, 1}));
    EXPECT_TRUE(a.Selected && b.Selected && c.Selected);
    EXPECT_FALSE(broken.Selected);
    EXPECT_TRUE(a.ViewerUpdated);

    order.clear();
    p.RemoveShape(&broken);
    p.RemoveShape(&b);
    p.SelectShapes(false, false);
    EXPECT_EQ(order, (std::vector<int>{3, 1}));
    EXPECT_FALSE(a.Selected || c.Selected);
    // A removed shape is out of reach of SelectShapes and keeps its state.
    EXPECT_TRUE(b.Selected);
    EXPECT_FALSE(c.ViewerUpdated);
}

TEST(FenceProfile, WellsShowingAttributeWellsShareTheirParentsLinkInTheBufferList)
{
    TekKalvoraDatasetManager datasets;
    for (bool attribute : {false, true}) {
        auto ds = std::make_unique<TekKvDatasetWells>();
        ds->SetDatasetName(attribute ? QStringLiteral("Attribute wells") : QStringLiteral("Wells"));
        // The flag sits on the dataset, and the wells objects below refer to their dataset by
        // name. The names must therefore match for the flag to be found.
        ds->FieldInfoLayers()->IsAttributeWell = attribute;
        datasets.Add(std::move(ds));
    }
    SetKalvoraDatasetManager(&datasets);
    {
        TekKvFenceProfile group;
        group.SetUid(QUuid::createUuid());
        auto *attributeWells = new TekKvWells(&group);
        attributeWells->SetDatasetName(QStringLiteral("Attribute wells"));
        group.AddChild(attributeWells);
        auto *plainWells = new TekKvWells(&group);
        plainWells->SetDatasetName(QStringLiteral("Wells"));
        group.AddChild(plainWells);
        TekKvWells orphan;
        orphan.SetDatasetName(QStringLiteral("Attribute wells"));
        TekKvODVModels models;

        TekKvFenceProfile p;
        struct Case
        {
            TekKvObject *Object;
            QUuid Expected;
        };
        // A link needs both an attribute dataset and a parent. Only the first object has both and
        // gets the uid of its group; the orphan shows the same dataset but has no parent, so its
        // link is the null uid.
        for (const Case &c : {Case{attributeWells, group.Uid()}, Case{plainWells, QUuid()}, Case{&orphan, QUuid()},
                              Case{&models, QUuid()}, Case{&group, QUuid()}})
            EXPECT_EQ(p.GetBufferLink(c.Object), c.Expected) << c.Object->ClassName().toStdString();
    }
    // The global pointer refers to a local manager, so it is cleared before that goes away, and
    // after the wells in the block above are destroyed.
    SetKalvoraDatasetManager(nullptr);
}

TEST(FenceProfile, AttributeGroupsLinkByTheirOwnUid)
{
    TekKvFenceProfile p;
    struct Case
    {
        const char *ClassName;
        bool Linked;
    };
    for (const Case &c : {Case{"TekKvAttributeGroup", true}, Case{"TekKvObject", false}}) {
        // Both objects have the type otAttributeGroup and differ in class name alone, so the case
        // shows that the class name decides the link.
        scenetest::TestObject group(nullptr, QStringLiteral("Chemistry"), TekKvObjectType::otAttributeGroup,
                                    QLatin1String(c.ClassName));
        group.SetUid(QUuid::createUuid());
        EXPECT_EQ(p.GetBufferLink(&group), c.Linked ? group.Uid() : QUuid()) << c.ClassName;
    }
    // No object gives the null uid rather than a crash.
    EXPECT_EQ(p.GetBufferLink(nullptr), QUuid());
}

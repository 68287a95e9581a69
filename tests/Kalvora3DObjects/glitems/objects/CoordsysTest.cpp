// Coordinate axes: the arrows and grids of a new object, the vertical scale,
// the grid lines (bounded whatever the step), the project XML and the handle
// drag.
#include "DecorationFixture.h"

#include "kvCoordsys.h"
#include "kvObjectUtils.h"
#include "qmXMLUtils.h"
#include "kvFormatSettings.h"

using decorationfixture::TDecorationTest;

namespace {

class CoordsysTest : public TDecorationTest
{
protected:
    void TearDown() override
    {
        SetScreenPlaneIntersector({});
        TDecorationTest::TearDown();
    }
};

// Where the arrow's shaft runs in the object's frame: its two end points.
std::pair<osg::Vec3d, osg::Vec3d> CoordsysEnds(const TekCordsysAxis *AAxis)
{
    const osg::Matrixd m = AAxis->LocalMatrix();
    const double h = AAxis->Height() / 2;
    return {osg::Vec3d(0, 0, -h) * m, osg::Vec3d(0, 0, h) * m};
}

void ExpectNearVec(const osg::Vec3d &A, const osg::Vec3d &B, const char *AWhat)
{
    EXPECT_NEAR(A.x(), B.x(), 1e-6) << AWhat;
    EXPECT_NEAR(A.y(), B.y(), 1e-6) << AWhat;
    EXPECT_NEAR(A.z(), B.z(), 1e-6) << AWhat;
}

} // namespace

// Three arrows of 1000 scene units (east, north, up; red, green, blue), the
// horizontal 100-step grid over 0..1000 both ways, no vertical grids; with
// vertical scale 2 the Z arrow keeps its drawn length and its Maximum halves.
TEST_F(CoordsysTest, NewObjectShowsArrowsAndTheHorizontalGrid)
{
    for (double vs : {1.0, 2.0}) {
        ProjectSettings()->SetVerticalScale(vs);
        auto *o = Add<TekKvCoordsys>();
        ExpectNearVec(CoordsysEnds(o->AxisX()).first, {0, 0, 0}, "X start");
        ExpectNearVec(CoordsysEnds(o->AxisX()).second, {1000, 0, 0}, "X head east");
        ExpectNearVec(CoordsysEnds(o->AxisY()).second, {0, 0, -1000}, "Y head north");
        ExpectNearVec(CoordsysEnds(o->AxisZ()).first, {0, 0, 0}, "Z start");
        ExpectNearVec(CoordsysEnds(o->AxisZ()).second, {0, 1000, 0}, "Z head up");
        EXPECT_DOUBLE_EQ(o->AxisZ()->Maximum(), 1000 / vs);
        EXPECT_EQ(o->AxisX()->Color(), kv::rgbColor(255, 0, 0));
        EXPECT_EQ(o->AxisY()->Color(), kv::rgbColor(0, 128, 0));
        EXPECT_EQ(o->AxisZ()->Color(), kv::rgbColor(0, 0, 255));
        EXPECT_TRUE(o->GridXY()->Visible());
        EXPECT_FALSE(o->GridXZ()->Visible());
        EXPECT_FALSE(o->GridYZ()->Visible());
        EXPECT_EQ(o->GridXY()->LineCount(), 22) << "11 lines each way";
        EXPECT_DOUBLE_EQ(o->GridXY()->MinZ, -1000);
        EXPECT_DOUBLE_EQ(o->GridXY()->MaxZ, 0);
        EXPECT_DOUBLE_EQ(o->GridXZ()->Scale().y(), vs);
        EXPECT_TRUE(o->Handle()->MouseMovable());
    }
}

struct TGridCase
{
    double Min, Max, Step;
    int Lines; // each way over a square range
};

// Lines at the multiples of the step inside the range; a step of zero or
// below is raised to the minimum step and the count stays bounded.
TEST_F(CoordsysTest, GridLinesFollowRangeAndStep)
{
    const TGridCase cases[] = {
        {-500, 500, 100, 11},
        {0, 1000, 300, 4},
        {50, 150, 100, 1},
        {10, 90, 100, 0},
        {0, 0, 100, 1},
        {0, 1000, 0, TekCordsysGrid::MaxLines()},
        {0, 1000, -5, TekCordsysGrid::MaxLines()},
    };
    auto *o = Add<TekKvCoordsys>();
    for (const TGridCase &c : cases) {
        o->AxisX()->SetMinimum(c.Min);
        o->AxisX()->SetMaximum(c.Max);
        o->AxisY()->SetMinimum(c.Min);
        o->AxisY()->SetMaximum(c.Max);
        o->GridXY()->StepX = c.Step;
        o->GridXY()->StepZ = c.Step;
        o->UpdateSettings();
        EXPECT_EQ(o->GridXY()->LineCount(), 2 * c.Lines) << c.Min << ".." << c.Max << " step " << c.Step;
    }
    // An axis centred on the origin.
    o->AxisX()->SetMinimum(-500);
    o->AxisX()->SetMaximum(500);
    ExpectNearVec(o->AxisX()->Position(), {0, 0, 0}, "centre");
}

// Everything survives the XML; a node without "GridYZ" leaves that grid at its
// defaults.
TEST_F(CoordsysTest, ProjectXmlRoundTripAndMissingGrid)
{
    auto *o = Add<TekKvCoordsys>();
    o->SetDisplayName(QStringLiteral("Origin"));
    o->SetEasting(568000);
    o->SetElevation(-25);
    o->Handle()->SetRadius(7.5);
    o->AxisY()->SetMinimum(-300);
    o->AxisY()->SetColor(clPurple);
    o->AxisZ()->SetSlices(9);
    o->AxisX()->SetTopArrowHeadHeight(80);
    o->GridYZ()->SetVisible(true);
    o->GridYZ()->StepY = 25;
    o->GridYZ()->SetColor(clYellow);
    o->UpdateSettings();
    const QString before = XmlOf(o);
    TekKvCoordsys *copy = ReloadCopy(o);
    EXPECT_EQ(XmlOf(copy), before);
    EXPECT_DOUBLE_EQ(copy->GridXY()->MinZ, -1000);
    EXPECT_DOUBLE_EQ(copy->GridXY()->MaxZ, 300) << "ranges recomputed after loading";
    EXPECT_EQ(copy->GridYZ()->Color(), clYellow);

    QDomDocument doc;
    QDomElement n;
    XmlOf(o, &doc, &n);
    n.removeChild(XMLFindChildNode(n, QStringLiteral("GridYZ")));
    auto *partial = Add<TekKvCoordsys>();
    partial->LoadXML(doc, n);
    EXPECT_FALSE(partial->GridYZ()->Visible());
    EXPECT_EQ(partial->GridYZ()->Color(), clWhite);
    EXPECT_DOUBLE_EQ(partial->GridYZ()->StepY, 100);
    EXPECT_EQ(partial->AxisY()->Color(), clPurple);
}

// Dragging the handle moves the origin over the horizontal plane; with Alt the
// picks are taken again and the origin moves only vertically, without a jump.
TEST_F(CoordsysTest, HandleDragMovesHorizontallyThenVerticallyWithAlt)
{
    // A viewer whose pixel (x, y) meets every horizontal plane at scene (x, ., y)
    // and every vertical plane at scene (x, -y, .).
    SetScreenPlaneIntersector([](int AX, int AY, bool AHorizontal, double APlane, osg::Vec3d &P) {
        P = AHorizontal ? osg::Vec3d(AX, APlane, AY) : osg::Vec3d(AX, -AY, APlane);
        return true;
    });
    auto *o = Add<TekKvCoordsys>();
    auto *h = static_cast<IekKvMouseObjectEvents *>(o->Handle());
    const osg::Vec3d start = o->Position();
    h->MouseDown(Qt::LeftButton, TShiftState{TShiftStateItem::ssLeft}, 10, 10);
    h->MouseMove(TShiftState{TShiftStateItem::ssLeft}, 40, 30);
    ExpectNearVec(o->Position(), start + osg::Vec3d(30, 0, 20), "horizontal step");
    h->MouseMove(TShiftState{TShiftStateItem::ssLeft, TShiftStateItem::ssAlt}, 90, 90);
    ExpectNearVec(o->Position(), start + osg::Vec3d(30, 0, 20), "no jump when Alt comes");
    h->MouseMove(TShiftState{TShiftStateItem::ssLeft, TShiftStateItem::ssAlt}, 200, 70);
    ExpectNearVec(o->Position(), start + osg::Vec3d(30, 20, 20), "vertical only");
    h->MouseUp(Qt::LeftButton, {}, 200, 70);

    o->SetEasting(567000.25);
    o->SetNorthing(6210000);
    o->SetElevation(3);
    // The numbers "0.0" in the program's number format.
    for (const auto &[separator, want] :
         {std::pair{QLatin1Char('.'), "Coordinate System\r\rX: 567000.3\rY: 6210000.0\rZ: 3.0"},
          std::pair{QLatin1Char(','), "Coordinate System\r\rX: 567000,3\rY: 6210000,0\rZ: 3,0"}}) {
        const TScopedDecimalSeparator format(separator);
        FMessages.clear();
        h->MouseShowInfo();
        EXPECT_EQ(FMessages, QStringList({QString::fromLatin1(want)}));
    }
}

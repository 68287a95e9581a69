// What a point set shows: shapes only for points nearer than the set's
// distance and in front of the camera, the point cloud and the lines without
// blanked points, the vertical placement of the fit modes, the vertical scale.
#include "SceneObjectFixtures.h"
#include "XYZPointsTestSupport.h"
#include "kvXYZPointsRender.h"

#include "TestAnswers.h"
#include "kvFormatSettings.h"
#include "kvGLWrappers.h"
#include "kvRecordingSceneUi.h"

#include <gtest/gtest.h>

#include <cmath>

using xyztest::SetPoints;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A set in a fresh scene (false origin 0, vertical scale 1).
struct TSetFixture
{
    kvtest::TAnswers Answers;
    scenetest::SceneFixture Fx;
    TekKvXYZPoints *Set = nullptr;
    TSetFixture()
    {
        ProjectSettings()->SetFalseEasting(0);
        ProjectSettings()->SetFalseNorthing(0);
        Set = new TekKvXYZPoints(Fx.RootObject);
        Fx.RootObject->AddChild(Set);
    }
};

} // namespace

TEST(XYZPointsDetail, DistanceAndViewDirectionDecideTheShapes)
{
    struct TCase
    {
        const char *Name;
        double Easting, Northing, Compass;
        bool Shape;
    };
    // Camera at the origin; scene Z is south, so a positive northing is in front of a camera looking north (0).
    const double a89 = 89 * kPi / 180;
    const TCase cases[] = {
        {"9999 ahead (east)", 9999, 0, 90, true},
        {"10000 ahead is not below the distance", 10000, 0, 90, false},
        {"behind", -50, 0, 90, false},
        {"exactly to the side", 50, 0, 0, false},
        {"89 degrees to the side", 100 * std::sin(a89), 100 * std::cos(a89), 0, true},
        {"north of a camera looking north", 0, 30, 0, true},
        {"north of a camera looking south", 0, 30, 180, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TSetFixture f;
        SetPoints(*f.Set, {{c.Easting, c.Northing, 5}});
        f.Set->UpdateDetailVisibility(osg::Vec3d(0, 100, 0), c.Compass);
        EXPECT_EQ(f.Set->Shape(0) != nullptr, c.Shape);
        EXPECT_EQ(f.Set->ShapeCount(), c.Shape ? 1 : 0);
    }
}

TEST(XYZPointsDetail, TurningAroundSwapsShapesAndKindFollowsPointType)
{
    TSetFixture f;
    SetPoints(*f.Set, {{0, 100, 0}, {0, -100, 0}, {100000, 0, 0}});
    f.Set->UpdateDetailVisibility(osg::Vec3d(0, 0, 0), 0);
    EXPECT_NE(f.Set->Shape(0), nullptr);
    EXPECT_EQ(f.Set->Shape(1), nullptr);
    EXPECT_EQ(f.Set->Shape(2), nullptr);
    EXPECT_TRUE(dynamic_cast<TekGLCube *>(f.Set->Shape(0)));
    // The shape stands at the point, scaled by the scale settings.
    EXPECT_EQ(f.Set->Shape(0)->Position(), osg::Vec3d(0, 0, -100));
    EXPECT_EQ(f.Set->Shape(0)->Scale(), osg::Vec3d(20, 20, 20));
    f.Set->UpdateDetailVisibility(osg::Vec3d(0, 0, 0), 180);
    EXPECT_EQ(f.Set->Shape(0), nullptr);
    EXPECT_NE(f.Set->Shape(1), nullptr);
    // A new kind replaces the shape once details are switched off.
    f.Set->PointType = pskSphere;
    f.Set->SetVisible_Detail_Off();
    EXPECT_EQ(f.Set->ShapeCount(), 0);
    f.Set->UpdateDetailVisibility(osg::Vec3d(0, 0, 0), 180);
    EXPECT_TRUE(dynamic_cast<TekGLSphere *>(f.Set->Shape(1)));
    EXPECT_EQ(f.Set->GLPoints()->Count(), 1);
    // A kind outside the list builds nothing; the point stays in the cloud.
    f.Set->PointType = 11;
    f.Set->SetVisible_Detail_Off();
    f.Set->UpdateDetailVisibility(osg::Vec3d(0, 0, 0), 180);
    EXPECT_EQ(f.Set->ShapeCount(), 0);
    EXPECT_EQ(f.Set->GLPointsSimple()->PointCount(), 3);
}

TEST(XYZPointsDetail, BlankedPointsGetNoShapeAndLeaveCloudAndLines)
{
    TSetFixture f;
    SetPoints(*f.Set, {{0, 10, 1}, {5, 20, 2}, {0, 30, 3}});
    TqmCoords square;
    square.AddNew(-1, 15, 0);
    square.AddNew(10, 15, 0);
    square.AddNew(10, 25, 0);
    square.AddNew(-1, 25, 0);
    f.Set->Blank(nullptr, &square, false);
    EXPECT_TRUE(f.Set->Point(1).Blanked);
    EXPECT_EQ(f.Set->GLPointsSimple()->PointCount(), 2);
    ASSERT_EQ(f.Set->GLLines()->Count(), 1);
    auto *line = dynamic_cast<TekXYZPointLine *>(f.Set->GLLines()->Children(0));
    ASSERT_TRUE(line);
    ASSERT_EQ(line->NodeCount(), 2); // the line runs from the first to the third point
    EXPECT_EQ(line->NodeAt(1), osg::Vec3f(0, 3, -30));
    f.Set->UpdateDetailVisibility(osg::Vec3d(0, 0, 0), 0);
    EXPECT_NE(f.Set->Shape(0), nullptr);
    EXPECT_EQ(f.Set->Shape(1), nullptr);
    QString info;
    std::unique_ptr<TqmCoords> data(f.Set->GetPointData(false, info));
    EXPECT_EQ(data->Count(), 2);
    f.Set->BlankUnBlank();
    EXPECT_EQ(f.Set->GLPointsSimple()->PointCount(), 3);
    // Along a polyline: the points within the radius.
    TqmCoords path;
    path.AddNew(-100, 20, 0);
    path.AddNew(100, 20, 0);
    f.Set->Blank(nullptr, &path, false, 6, false);
    EXPECT_EQ(f.Set->GLPointsSimple()->PointCount(), 2);
    EXPECT_TRUE(f.Set->Point(1).Blanked);
}

TEST(XYZPointsDetail, LimitByIDHidesTheOtherPointsWhenLinesAreRebuilt)
{
    TSetFixture f;
    SetPoints(*f.Set, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    f.Set->Point(1).IDStr = QStringLiteral("7");
    f.Set->LinesLimitByID = true;
    f.Set->LinesLimitID = QStringLiteral("7");
    f.Set->UpdateLines();
    EXPECT_FALSE(f.Set->Point(0).Visible);
    EXPECT_TRUE(f.Set->Point(1).Visible);
    auto *line = dynamic_cast<TekXYZPointLine *>(f.Set->GLLines()->Children(0));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->NodeCount(), 1);
    f.Set->UpdatePointsSimple();
    EXPECT_EQ(f.Set->GLPointsSimple()->PointCount(), 1);
}

TEST(XYZPointsFit, FormulasOfTheFitModes)
{
    using M = TekXYZPointFitMode;
    struct TCase
    {
        M Mode;
        int Kind;
        double Offset;
        double Expected;
    };
    // Height 20 (scale value 1 x 20), vertical scale 2, elevation 100.
    const TCase cases[] = {
        {M::pfmTopElevation, pskSphere, 0, 95},
        {M::pfmBottomElevation, pskSphere, 0, 105},
        {M::pfmCenterElevation, pskSphere, 0, 100},
        {M::pfmTopElevation, pskSphere, 3, 98},
        {M::pfmBottomElevation, pskSphere, 3, 108},
        {M::pfmCenterElevation, pskSphere, 3, 103},
        {M::pfmTopElevation, pskExtrusionSolid, 0, 90},
        {M::pfmBottomElevation, pskExtrusionSolid, 0, 100},
        {M::pfmCenterElevation, pskExtrusionSolid, 0, 95},
        {M::pfmPointElevation, pskSphere, 3, 13},
        {M::pfmCenterField, pskSphere, 3, 3}, // the field value stays 0 in a plain set
        {M::pfmTopSurface, pskSphere, 3, 13}, // no surface: the data elevation plus the offset
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(int(c.Mode) * 100 + c.Kind);
        TSetFixture f;
        ProjectSettings()->SetVerticalScale(2);
        f.Set->PointType = c.Kind;
        f.Set->PointFitMode = c.Mode;
        f.Set->FitToElevation = 100;
        f.Set->PointOffsetZ = c.Offset;
        SetPoints(*f.Set, {{0, 0, 10}});
        EXPECT_DOUBLE_EQ(f.Set->Point(0).Elevation, c.Expected);
        f.Set->UpdateFit();
        EXPECT_DOUBLE_EQ(f.Set->Point(0).Elevation, c.Expected); // fitting twice adds nothing
    }
}

TEST(XYZPointsFit, VerticalScaleReachesCloudLinesAndShapes)
{
    TSetFixture f;
    SetPoints(*f.Set, {{0, 10, 10}, {0, 20, 10}});
    f.Set->UpdateDetailVisibility(osg::Vec3d(0, 0, 0), 0);
    ProjectSettings()->SetVerticalScale(2);
    f.Set->UpdateVerticalScale();
    TekXYZPointCloud *cloud = f.Set->GLPointsSimple();
    EXPECT_EQ(cloud->PositionAt(0).y() * cloud->Scale().y(), 20);
    auto *line = dynamic_cast<TekXYZPointLine *>(f.Set->GLLines()->Children(0));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->NodeAt(0).y(), 20);
    ASSERT_NE(f.Set->Shape(0), nullptr);
    EXPECT_EQ(f.Set->Shape(0)->Position().y(), 20);
}

TEST(XYZPointsColors, ColourModesOfCloudAndSymbols)
{
    TSetFixture f;
    SetPoints(*f.Set, {{0, 0, 0}, {1, 0, 0}});
    f.Set->Point(0).ValueColor = 2.5f;
    f.Set->Point(1).ValueColor = 3.5f;
    f.Set->Symbols().AddNew(2, QStringLiteral("2"), QStringLiteral("two"), clRed);
    f.Set->Symbols().AddNew(4, QStringLiteral("4"), QStringLiteral("four"), clLime);
    f.Set->PointColorMode = 2;
    f.Set->UpdateColors();
    EXPECT_EQ(f.Set->Point(0).Color, clRed); // halves go to the even integer
    EXPECT_EQ(f.Set->Point(1).Color, clLime);
    f.Set->UpdatePointsSimple();
    EXPECT_EQ(f.Set->GLPointsSimple()->ColorAt(0), osg::Vec4ub(255, 0, 0, 255));
    f.Set->PointColorMode = 1;
    f.Set->PointColor = kv::rgbColor(1, 2, 3);
    f.Set->UpdateColors();
    f.Set->UpdatePointsSimple();
    EXPECT_EQ(f.Set->GLPointsSimple()->ColorAt(1), osg::Vec4ub(1, 2, 3, 255));
}

TEST(XYZPointsInfo, InformationTextLinesFollowTheSettings)
{
    TSetFixture f;
    TScopedDecimalSeparator dot(QLatin1Char('.'));
    f.Set->SetSilentDisplayName(QStringLiteral("Set"));
    SetPoints(*f.Set, {{10.26, 20, 3}});
    f.Set->Point(0).SnapType = pstX | pstZ;
    const QString text = f.Set->PointInfoText(0);
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("Set\r\rID: P0\rX: 10.3\rY: 20.0\rZ: 3.0\rHeight: 0.0\r\rPointType: 0\r")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\rSnapType: XZ\r")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("ImportDescription: ")));
    f.Set->PointColorMode = 0;
    f.Set->PointColorField = QStringLiteral("v");
    f.Set->PointScaleFieldY = QStringLiteral("s");
    EXPECT_TRUE(f.Set->PointInfoText(0).contains(
        QStringLiteral("Height: 0.0\rColor Value (v): 0.0\rY Scale Value (s): 1.0\r\rPointType")));
}

TEST(XYZPointsPick, RayPicksTheRightPointOfALargeCloud)
{
    TSetFixture f;
    ProjectSettings()->SetVerticalScale(2);
    // A 100 x 100 grid, 10 apart, elevations varying per point.
    std::vector<TekXYZPoint> points;
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 100; ++c) {
            TekXYZPoint p;
            p.IDStr = QStringLiteral("%1-%2").arg(r).arg(c);
            p.Easting = c * 10.0;
            p.Northing = r * 10.0;
            p.OrigElevation = float((r * 7 + c * 3) % 11);
            points.push_back(p);
        }
    f.Set->SetPoints(std::move(points));
    struct TCase
    {
        int Row, Col;
        osg::Vec3d From; // offset of the camera from the point (scene units)
    };
    const TCase cases[] = {{0, 0, {0, 500, 0}},
                           {37, 61, {0, 300, 0}},
                           {99, 99, {-50, 40, 80}},
                           {50, 2, {200, 100, -30}},
                           {12, 88, {3, 1000, 4}}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Row * 1000 + c.Col);
        const int index = c.Row * 100 + c.Col;
        const TekXYZPoint &p = f.Set->Point(index);
        const osg::Vec3d target(p.Easting, p.Elevation * 2, -p.Northing);
        const osg::Vec3d start = target + c.From;
        // Aim a little off the point: the nearest point to the ray is still this one.
        const osg::Vec3d dir = (target + osg::Vec3d(0.4, 0, 0.3)) - start;
        EXPECT_EQ(f.Set->PickPoint(start, dir, 0.05), index);
    }
    // Nothing within the cone; the ray pointing away.
    EXPECT_EQ(f.Set->PickPoint(osg::Vec3d(5, 100, -5), osg::Vec3d(0, -1, 0), 0.01), -1);
    EXPECT_EQ(f.Set->PickPoint(osg::Vec3d(0, 100, 0), osg::Vec3d(0, 1, 0), 0.5), -1);
    // A blanked point is not picked.
    f.Set->Point(0).Visible = false;
    f.Set->UpdatePointsSimple();
    EXPECT_NE(f.Set->PickPoint(osg::Vec3d(0, 500, 0), osg::Vec3d(0, -1, 0), 0.05), 0);
}

TEST(XYZPointsDetail, LabelsComeWithTheDetailAndShowTheLabelField)
{
    TSetFixture f;
    SetPoints(*f.Set, {{0, 10, 5}, {0, 20, 6}});
    f.Set->Point(0).LabelText = QStringLiteral("ten");
    f.Set->LabelSettings().Visible = true;
    f.Set->LabelSettings().PositionY = 4;
    ProjectSettings()->SetVerticalScale(2);
    f.Set->UpdateDetailVisibility(osg::Vec3d(0, 0, 0), 0);
    TekKvLabelTop *label = f.Set->Label(0);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Parent(), f.Set->GLLabels());
    EXPECT_DOUBLE_EQ(label->Elevation(), 5 + 4 / 2.0);
    QString text;
    label->OnGetLabelText(label, text);
    EXPECT_EQ(text, QString()); // the label field is "(none)"
    f.Set->LabelField = QStringLiteral("name");
    label->OnGetLabelText(label, text);
    EXPECT_EQ(text, QStringLiteral("ten"));
    // Off with the shape; a point turned away loses both.
    f.Set->UpdateDetailVisibility(osg::Vec3d(0, 0, 0), 180);
    EXPECT_EQ(f.Set->Label(0), nullptr);
    EXPECT_EQ(f.Set->GLLabels()->Count(), 0);
}

TEST(XYZPointsLines, SplineModeRunsThroughEveryNodeAndStraightModeKeepsThem)
{
    TSetFixture f;
    ProjectSettings()->SetVerticalScale(1);
    f.Set->LinesSeparate = false;
    auto lineOf = [&]() { return dynamic_cast<TekXYZPointLine *>(f.Set->GLLines()->Children(0)); };
    struct TCase
    {
        int SplineMode;
        std::initializer_list<std::tuple<double, double, double>> Points;
        int Drawn;
    };
    const TCase cases[] = {
        {0, {{0, 0, 0}, {10, 0, 5}, {20, 0, 0}, {30, 0, 5}, {40, 0, 0}}, 5},
        {1, {{0, 0, 0}, {10, 0, 5}, {20, 0, 0}, {30, 0, 5}, {40, 0, 0}}, 41},
        {1, {{0, 0, 0}, {10, 0, 5}}, 2}, // two nodes: a straight segment
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.SplineMode * 100 + c.Drawn);
        f.Set->LinesSplineMode = c.SplineMode;
        SetPoints(*f.Set, c.Points);
        f.Set->UpdateLines();
        TekXYZPointLine *line = lineOf();
        ASSERT_TRUE(line);
        ASSERT_EQ(line->NodeCount(), int(c.Points.size()));
        ASSERT_EQ(line->DrawnVertexCount(), c.Drawn);
        // The drawn line passes through every node.
        const int step = c.Drawn == line->NodeCount() ? 1 : TekXYZPointLine::SplineDivisions;
        for (int k = 0; k < line->NodeCount(); ++k) {
            const osg::Vec3f d = line->DrawnVertexAt(k * step), n = line->NodeAt(k);
            EXPECT_NEAR((d - n).length(), 0, 1e-4) << k;
        }
    }
    // Between the nodes: the natural spline through heights 0, 5, 0, 5, 0 has
    // the second derivatives 0, -150/7, 180/7, -150/7, 0 at the nodes, so
    // half-way from the first node to the second it stands at
    // 2.5 + 0.375 x 150/7 / 6 = 3.8393 (the chord: 2.5).
    TekXYZPointLine *line = lineOf();
    f.Set->LinesSplineMode = 1;
    SetPoints(*f.Set, {{0, 0, 0}, {10, 0, 5}, {20, 0, 0}, {30, 0, 5}, {40, 0, 0}});
    f.Set->UpdateLines();
    line = lineOf();
    ASSERT_EQ(line->DrawnVertexCount(), 41);
    EXPECT_NEAR(line->DrawnVertexAt(5).y(), 2.5 + 0.375 * 150.0 / 7 / 6, 1e-4);
    EXPECT_NEAR(line->DrawnVertexAt(5).x(), 5, 1e-4);
    // The middle node's neighbourhood is symmetric: equal heights either side.
    EXPECT_NEAR(line->DrawnVertexAt(17).y(), line->DrawnVertexAt(23).y(), 1e-4);
    // Nodes on one straight line at equal steps give the straight line.
    const std::vector<osg::Vec3f> straight =
        NaturalCubicSpline({{0, 0, 0}, {10, 2, 0}, {20, 4, 0}, {30, 6, 0}}, TekXYZPointLine::SplineDivisions);
    ASSERT_EQ(straight.size(), 31u);
    EXPECT_NEAR((straight[15] - osg::Vec3f(15, 3, 0)).length(), 0, 1e-4);
}

TEST(XYZPointsPick, CloudHandsTheMouseEventsOfThePickedPointToTheSet)
{
    TSetFixture f;
    ProjectSettings()->SetVerticalScale(1);
    SetPoints(*f.Set, {{0, 0, 1}, {100, 0, 2}, {200, 0, 3}});
    TekKvRecordingSceneUi ui;
    int pressed = -1, doubled = -1;
    f.Set->OnPointMouseDown = [&](int AIndex, Qt::MouseButton, TShiftState, int, int) { pressed = AIndex; };
    f.Set->OnPointMouseDblClick = [&](int AIndex) { doubled = AIndex; };
    TekXYZPointCloud *cloud = f.Set->GLPointsSimple();
    auto *events = dynamic_cast<IekKvMouseObjectEvents *>(cloud);
    ASSERT_TRUE(events);
    EXPECT_FALSE(events->MouseMovable());

    // Straight down onto the second point, a little beside it.
    osg::Vec3d hit;
    ASSERT_TRUE(cloud->RayPick(osg::Vec3d(100.5, 500, 0.5), osg::Vec3d(0, -1, 0), 0.01, hit));
    EXPECT_EQ(cloud->PickedIndex(), 1);
    EXPECT_NEAR((hit - osg::Vec3d(100, 2, 0)).length(), 0, 1e-9);
    events->MouseDown(Qt::LeftButton, TShiftState{TShiftStateItem::ssLeft}, 10, 10);
    EXPECT_EQ(ui.Selected, std::vector<TekKvObject *>{f.Set});
    EXPECT_EQ(pressed, 1);
    events->MouseShowInfo();
    ASSERT_FALSE(f.Answers.Texts.isEmpty());
    EXPECT_TRUE(f.Answers.Texts.last().contains(QStringLiteral("ID: P1\r"))) << f.Answers.Texts.last().toStdString();
    events->MouseDblClick();
    EXPECT_EQ(doubled, 1);

    // A miss forgets the point: the events go nowhere.
    pressed = -1;
    EXPECT_FALSE(cloud->RayPick(osg::Vec3d(50, 500, 0), osg::Vec3d(0, -1, 0), 0.01, hit));
    EXPECT_EQ(cloud->PickedIndex(), -1);
    events->MouseDown(Qt::LeftButton, TShiftState{TShiftStateItem::ssLeft}, 10, 10);
    EXPECT_EQ(pressed, -1);
}

// The displays and figures of a 3D grid object: the visibility rule and the
// column walk that every display uses, the node-cube mesh, slice meshes and
// slice pictures, iso surfaces against the grid library's marching cubes,
// node counts and volumes.
#include "Grid3DTestGrids.h"
#include "kvFenceProfile.h"
#include "kvFormatSettings.h"
#include "kvGLWrappers.h"
#include "kvKalvoraSettings.h"
#include "kvMessages.h"
#include "kvSurface.h"
#include "kvXYZPointsRender.h"
#include "qmMarchingCubes.h"
#include "kvRecordingSceneUi.h"
#include "kvGrid3DMesh.h"

#include <osg/Drawable>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/NodeVisitor>

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace grid3dtest;

namespace {

osg::Vec3f Scene(double AEasting, double ANorthing, double AElevation)
{
    const TekKalvoraSettings *s = ProjectSettings();
    const double fe = s ? s->FalseEasting() : 0, fn = s ? s->FalseNorthing() : 0;
    return osg::Vec3f(float(AEasting - fe), float(AElevation), float(fn - ANorthing));
}

// A surface object named AName at a constant elevation over the grid's area.
TekKvSurface *FlatSurface(TekKvObject *AParent, const QString &AName, double AElevation)
{
    auto *s = new TekKvSurface(AParent);
    s->SetSilentDisplayName(AName);
    AParent->AddChild(s);
    auto g = std::make_unique<TGrid>(TGridValueType::gvtDouble);
    g->InitGrid(900, 1900, 1200, 2200, 5, 5);
    g->Fill(AElevation);
    s->SetGrid(std::move(g));
    return s;
}

} // namespace

TEST(Grid3DVisibility, ColumnWalkAgreesWithTheRuleForEveryNode)
{
    TProject p;
    const TekKalvoraSettings *settings = ProjectSettings();
    ASSERT_NE(settings, nullptr);
    auto *g = new TekKvGrid3D(p.Root());
    p.Root()->AddChild(g);
    g->SetGrid(MakeGrid(12, 9, 7, [](int i, int j, int k) {
        if ((i + 2 * j + k) % 11 == 0)
            return double(TGrid::SingleBlank);
        return double(i * 3 + j - k);
    }));
    FlatSurface(p.Root(), QStringLiteral("Top"), -94.0);
    FlatSurface(p.Root(), QStringLiteral("Base"), -98.0);
    TqmCoords polygon;
    for (auto [e, n] : {std::pair{1015.0, 2005.0}, {1085.0, 2005.0}, {1085.0, 2065.0}, {1015.0, 2065.0}})
        polygon.AddNew(e, n, 0);
    TqmCoords line;
    line.AddNew(1000, 2080, 0);
    line.AddNew(1110, 2080, 0);
    QObject fenceA, fenceB;

    struct Case
    {
        const char *Name;
        bool Values, Upper, Lower, Blank, Polyline, UseValue, UseSurface;
    };
    const Case cases[] = {
        {"nothing", false, false, false, false, false, true, true},
        {"values", true, false, false, false, false, true, true},
        {"values switched off", true, false, false, false, false, false, true},
        {"upper surface", false, true, false, false, false, true, true},
        {"both surfaces", false, true, true, false, false, true, true},
        {"surfaces switched off", false, true, true, false, false, true, false},
        {"blank polygon", true, false, false, true, false, true, true},
        {"blank polygon and corridor", false, true, true, true, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        g->LimitsValuesActive = c.Values;
        g->LimitsValueMin = 4;
        g->LimitsValueMax = 20;
        g->LimitsSurfaceUpperActive = c.Upper;
        g->LimitsSurfaceUpperName = QStringLiteral("Top");
        g->LimitsSurfaceOffset = 1.0;
        g->LimitsSurfaceLowerActive = c.Lower;
        g->LimitsSurfaceLowerName = QStringLiteral("Base");
        g->BlankPolygons().Clear();
        g->BlankUnBlank();
        if (c.Blank) {
            g->SetBlanked(true);
            g->BlankPolygons().AddBlankPolygon(&fenceA, &polygon, true);
            if (c.Polyline)
                g->BlankPolygons().AddBlankPolygon(&fenceB, &line, true, 12.0, true);
        }
        g->UpdateLimitObjects();
        const TGrid &grid = *g->Grid();
        const TekGrid3DColumnLimits L = g->ColumnLimits({c.UseValue, c.UseSurface, true, true});
        std::vector<std::uint8_t> visible;
        const std::int64_t shown = FillVisibleNodes(grid, L, visible);
        std::int64_t expected = 0;
        for (int k = 0; k < grid.NumNodesZ(); ++k)
            for (int j = 0; j < grid.NumNodesY(); ++j)
                for (int i = 0; i < grid.NumNodesX(); ++i) {
                    const bool rule = g->NodeIsVisible(grid.CellMidX(i), grid.CellMidY(j), grid.CellMidZ(k),
                                                       grid.GetValue(i, j, k), c.UseValue, c.UseSurface, true, true);
                    ASSERT_EQ(bool(visible[std::size_t(grid.NodeIndex(i, j, k))]), rule) << i << "," << j << "," << k;
                    expected += rule;
                }
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(g->GetLimitedNodeCount(c.UseValue, c.UseSurface, true), expected);
    }
}

TEST(Grid3DVisibility, BoundsAndSurfacesAtTheirEdges)
{
    TProject p;
    auto *g = new TekKvGrid3D(p.Root());
    p.Root()->AddChild(g);
    g->SetGrid(MakeGrid(2, 2, 5, [](int, int, int) { return 10.0; }));
    FlatSurface(p.Root(), QStringLiteral("Top"), -94.0);
    FlatSurface(p.Root(), QStringLiteral("Base"), -98.0);
    g->LimitsValuesActive = true;
    g->LimitsValueMin = 5;
    g->LimitsValueMax = 20;
    // Within 1e-7 below the minimum a value still shows.
    EXPECT_TRUE(g->NodeIsVisible(1000, 2000, -100, 5 - 0.5e-7));
    EXPECT_FALSE(g->NodeIsVisible(1000, 2000, -100, 5 - 2e-7));
    EXPECT_TRUE(g->NodeIsVisible(1000, 2000, -100, 20 + 0.5e-7));
    EXPECT_FALSE(g->NodeIsVisible(1000, 2000, -100, 20 + 2e-7));
    // Layers at -100, -98, -96, -94, -92: below Top - 1 = -95 and above Base = -98.
    g->LimitsSurfaceUpperActive = g->LimitsSurfaceLowerActive = true;
    g->LimitsSurfaceUpperName = QStringLiteral("Top");
    g->LimitsSurfaceLowerName = QStringLiteral("Base");
    g->LimitsSurfaceOffset = 2.0; // Top - 2 = -96: a node exactly there shows
    g->UpdateLimitObjects();
    EXPECT_FALSE(g->NodeIsVisible(1000, 2000, -98, 10)); // exactly on the lower surface
    EXPECT_TRUE(g->NodeIsVisible(1000, 2000, -96, 10));
    EXPECT_FALSE(g->NodeIsVisible(1000, 2000, -94, 10));
    EXPECT_EQ(g->GetLimitedNodeCount(true, true, true), 4);
    // A deleted region (GUID found nowhere) limits nothing.
    g->LimitsRegionActive = true;
    g->LimitRegionUID = QUuid::createUuid();
    EXPECT_EQ(g->GetLimitedNodeCount(true, true, true), 4);
    // Blank values never show, whatever the switches.
    EXPECT_FALSE(g->NodeIsVisible(1000, 2000, -96, TGrid::DoubleBlank, false, false, false, false));
}

TEST(Grid3DVisibility, BlankingListsCombineAsTheProjectSays)
{
    TProject p;
    TqmCoords square;
    for (auto [e, n] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}})
        square.AddNew(e, n, 0);
    QObject show, hide;
    TekGrid3DBlankPolygons list;
    EXPECT_FALSE(list.NodeIsBlanked(5, 5, false));
    list.AddBlankPolygon(&hide, &square, false);
    // Only hiding entries: without inverted blanking every point is hidden.
    EXPECT_TRUE(list.NodeIsBlanked(50, 50, false));
    EXPECT_TRUE(list.NodeIsBlanked(5, 5, true));
    EXPECT_FALSE(list.NodeIsBlanked(50, 50, true));
    list.AddBlankPolygon(&show, &square, true);
    EXPECT_FALSE(list.NodeIsBlanked(5, 5, false));
    EXPECT_TRUE(list.NodeIsBlanked(50, 50, false));
    // The same blanker replaces its entry.
    list.AddBlankPolygon(&show, &square, true, 1.0, false);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.GetBlankPolygon(&show)->IsPolyline());
    // Corridor along the open polyline of the square: the end discs only when rounded.
    const TekGrid3DBlankPolygon *corridor = list.GetBlankPolygon(&show);
    EXPECT_FALSE(corridor->NodeIsBlanked(5, 0.5));    // inside the corridor: shown
    EXPECT_TRUE(corridor->NodeIsBlanked(5, 5));       // the middle of the square is outside
    EXPECT_TRUE(corridor->NodeIsBlanked(-0.8, -0.8)); // beyond the first vertex, no disc
    list.AddBlankPolygon(&show, &square, true, 1.0, true);
    EXPECT_FALSE(list.GetBlankPolygon(&show)->NodeIsBlanked(-0.6, -0.6));
}

TEST(Grid3DVisibility, AveragingTestAndSingleLayerGrids)
{
    TekKvGrid3D g;
    g.SetGrid(MakeGrid(4, 3, 3, [](int i, int j, int k) { return double(i + 10 * j + 100 * k); }));
    // On a node every candidate is that node: the mean is its value (111).
    EXPECT_TRUE(g.NodeIsVisibleAveraged(1010, 2010, -98, 110.5, 111.5, true, true));
    EXPECT_FALSE(g.NodeIsVisibleAveraged(1010, 2010, -98, 111, 112, true, true)); // strict bounds
    EXPECT_TRUE(g.NodeIsVisibleAveraged(1010, 2010, -98, 111, 0, false, false) == false);
    // Between two nodes in X (halfway rounds to even: 1.5 -> 2): mean of 1 and 2 = 1.5.
    EXPECT_TRUE(g.NodeIsVisibleAveraged(1015, 2000, -100, 1.4, 1.6, true, true));
    // Outside the grid: no node, never visible.
    EXPECT_FALSE(g.NodeIsVisibleAveraged(5000, 2000, -100, -1e9, 1e9, true, true));
    // One layer and one column: no spacing to divide by.
    TekKvGrid3D flat;
    auto one = std::make_unique<TGrid>(TGridValueType::gvtSingle);
    one->InitGrid(1000, 2000, -50, 1000, 2040, -50, 1, 5, 1, TGridValueType::gvtSingle);
    one->Fill(7);
    flat.SetGrid(std::move(one));
    EXPECT_TRUE(flat.NodeIsVisibleAveraged(1000, 2020, -50, 6, 8, true, true));
    EXPECT_EQ(flat.GetLimitedNodeCount(true, true, true), 5);
}

TEST(Grid3DNodeCubes, FacesFollowTheVisibilityMode)
{
    TProject p;
    auto *g = new TekKvGrid3D(p.Root());
    p.Root()->AddChild(g);
    g->SetNodeCubesVisible(true);
    g->SetGrid(MakeGrid(1, 1, 1, [](int, int, int) { return 3.0; }));
    TekGrid3DMesh *mesh = g->GLNodeMesh();
    // One node: one cube of six faces, six strip vertices each.
    EXPECT_EQ(mesh->Vertices.size(), 36u);
    EXPECT_EQ(mesh->TriangleCount(), 12);
    EXPECT_EQ(g->GetNodeCubesCount(TekNodeCubesVisibility::ncvNotHiddenFace), 1);
    // Every normal points away from the cube's centre.
    const osg::Vec3f centre = Scene(1000, 2000, -100);
    for (std::size_t f = 0; f < 6; ++f) {
        const osg::Vec3f faceCentre = (mesh->Vertices[f * 6 + 1] + mesh->Vertices[f * 6 + 4]) / 2;
        const osg::Vec3f out = faceCentre - centre, n = mesh->Normals[f * 6];
        EXPECT_GT(out * n, 0.0f) << f << " " << out.x() << "," << out.y() << "," << out.z() << " n " << n.x() << ","
                                 << n.y() << "," << n.z();
    }
    // Three nodes in a row: the middle one is enclosed on two sides.
    struct Case
    {
        TekNodeCubesVisibility Mode;
        std::size_t Faces;
        std::int64_t Cubes;
    };
    for (const Case &c :
         {Case{TekNodeCubesVisibility::ncvNotHiddenFace, 14, 3}, Case{TekNodeCubesVisibility::ncvNotHidden, 18, 3},
          Case{TekNodeCubesVisibility::ncvAll, 18, 3}}) {
        g->NodeCubesVisibility = c.Mode;
        g->SetGrid(MakeGrid(3, 1, 1, [](int, int, int) { return 3.0; }));
        EXPECT_EQ(mesh->Vertices.size(), c.Faces * 6) << int(c.Mode);
        EXPECT_EQ(g->GetNodeCubesCount(c.Mode), c.Cubes);
    }
    // A node enclosed on every side gets no cube unless all nodes are asked for.
    auto block = MakeGrid(3, 3, 3, [](int, int, int) { return 1.0; });
    g->NodeCubesVisibility = TekNodeCubesVisibility::ncvNotHidden;
    g->SetGrid(std::move(block));
    EXPECT_EQ(g->GetNodeCubesCount(TekNodeCubesVisibility::ncvNotHidden), 26);
    EXPECT_EQ(g->GetNodeCubesCount(TekNodeCubesVisibility::ncvAll), 27);
    EXPECT_EQ(mesh->Vertices.size(), 26u * 36u);
    // Hiding the cubes empties the mesh; showing alone builds nothing.
    g->SetNodeCubesVisible(false);
    EXPECT_TRUE(mesh->Empty());
    g->SetNodeCubesVisible(true);
    EXPECT_TRUE(mesh->Empty());
}

// Single cubes come in blocks of 16 x 16 x 16 nodes, one drawable each, with
// the faces the mesh would have; a block shows only while the camera is
// within the visible distance of it.
TEST(Grid3DNodeCubes, SingleCubesComeInBlocksShownWithinTheVisibleDistance)
{
    TProject p;
    auto *g = new TekKvGrid3D(p.Root());
    p.Root()->AddChild(g);
    g->SetNodeCubesVisible(true);
    auto grid = [] {
        return MakeGrid(20, 18, 5, [](int i, int j, int k) { return (i + j + k) % 7 == 0 ? -1.0 : 2.0; });
    };
    auto blockTriangles = [&] {
        int n = 0;
        for (TekGridNodeCubeBlock *b : g->GLNodeCubeBlocks())
            n += b->TriangleCount();
        return n;
    };
    for (const TekNodeCubesVisibility mode : {TekNodeCubesVisibility::ncvAll, TekNodeCubesVisibility::ncvNotHidden,
                                              TekNodeCubesVisibility::ncvNotHiddenFace}) {
        SCOPED_TRACE(int(mode));
        g->NodeCubesVisibility = mode;
        g->NodeCubesGeometry = TekNodeCubesGeometry::ncgMesh;
        g->SetGrid(grid());
        const int meshTriangles = g->GLNodeMesh()->TriangleCount();
        ASSERT_GT(meshTriangles, 0);
        EXPECT_TRUE(g->GLNodeCubeBlocks().empty());
        g->NodeCubesGeometry = TekNodeCubesGeometry::ncgCubes;
        g->UpdateAll(true);
        EXPECT_TRUE(g->GLNodeMesh()->Empty()) << "the mesh is for the mesh geometry only";
        EXPECT_EQ(g->GLNodeCubeBlocks().size(), 4u) << "2 x 2 x 1 blocks";
        EXPECT_EQ(blockTriangles(), meshTriangles);
    }
    // The visible distance, from the block's nearest point.
    TekGridNodeCubeBlock *first = g->GLNodeCubeBlocks().front();
    g->NodeCubesVisibleDist = 100;
    const osg::Vec3f corner = first->BoxMin;
    struct Case
    {
        const char *Name;
        osg::Vec3d Camera;
        bool Shown;
    };
    const double vs = first->Scale().y();
    const Case cases[] = {
        {"inside", osg::Vec3d(corner.x() + 1, corner.y() * vs, corner.z() + 1), true},
        {"99 off", osg::Vec3d(corner.x() - 99, corner.y() * vs, corner.z()), true},
        {"101 off", osg::Vec3d(corner.x() - 101, corner.y() * vs, corner.z()), false},
        {"far", osg::Vec3d(1e6, 0, 1e6), false},
    };
    for (const Case &c : cases) {
        TRenderContextInfo rci;
        rci.cameraPosition = c.Camera;
        EXPECT_EQ(first->DetermineVisibility(rci), c.Shown) << c.Name;
    }
    // Hiding the cubes frees the blocks.
    g->SetNodeCubesVisible(false);
    EXPECT_TRUE(g->GLNodeCubeBlocks().empty());
}

TEST(Grid3DNodeCubes, PressSelectsTheGridAndDoubleClickOpensItsEditor)
{
    TProject p;
    auto *g = new TekKvGrid3D(p.Root());
    p.Root()->AddChild(g);
    g->SetNodeCubesVisible(true);
    g->SetGrid(MakeGrid(2, 2, 2, [](int, int, int) { return 3.0; }));
    TekKvRecordingSceneUi ui;
    QObject receiver;
    std::vector<unsigned> messages;
    RegisterMessageWindow(&receiver, [&](unsigned AMsg, quintptr, qintptr) { messages.push_back(AMsg); });
    auto *mesh = dynamic_cast<IekKvMouseObjectEvents *>(g->GLNodeMesh());
    ASSERT_NE(mesh, nullptr);
    mesh->MouseDown(Qt::LeftButton, TShiftState(), 0, 0);
    mesh->MouseDblClick();
    QCoreApplication::processEvents();
    UnregisterMessageWindow(&receiver);
    EXPECT_EQ(ui.Selected, std::vector<TekKvObject *>({g}));
    EXPECT_EQ(messages, std::vector<unsigned>({KV_WM_USER + 6}));
}

TEST(Grid3DNodePoints, OnePointPerVisibleNodeWithItsColour)
{
    TProject p;
    auto *g = new TekKvGrid3D(p.Root());
    p.Root()->AddChild(g);
    g->SetGrid(MakeGrid(5, 4, 3, [](int i, int j, int k) { return double(i + j + k); }));
    EXPECT_EQ(g->GLNodePoints()->PointCount(), 0);
    g->SetNodePointsVisible(true);
    ASSERT_EQ(g->GLNodePoints()->PointCount(), 60);
    g->LimitsValuesActive = true;
    g->LimitsValueMin = 3;
    g->LimitsValueMax = 4;
    g->UpdateNodePoints();
    ASSERT_EQ(g->GLNodePoints()->PointCount(), int(g->GetLimitedNodeCount(true, true, true)));
    const TColor c = g->ColorScale()->GetColor(3.0);
    bool seen = false;
    for (int n = 0; n < g->GLNodePoints()->PointCount(); ++n)
        if (g->GLNodePoints()->PositionAt(n) == Scene(1030, 2000, -100)) {
            EXPECT_EQ(g->GLNodePoints()->ColorAt(n), osg::Vec4ub(kv::redOf(c), kv::greenOf(c), kv::blueOf(c), 255));
            seen = true;
        }
    EXPECT_TRUE(seen);
    g->SetNodePointsVisible(false);
    EXPECT_EQ(g->GLNodePoints()->PointCount(), 0);
}

TEST(Grid3DSlices, PictureIsTheGridsValuesThroughTheColourScale)
{
    TProject p;
    auto *g = new TekKvGrid3D(p.Root());
    p.Root()->AddChild(g);
    g->SetGrid(Ball(200, 200, 100));
    g->ColorScale()->FitToMinMax(0, 150);
    const TGrid &grid = *g->Grid();
    using O = TGrid::TGridSliceOrientation;
    struct Case
    {
        O Orientation;
        int Index, Width, Height;
    };
    g->LimitsValuesActive = true;
    g->LimitsValueMin = 20;
    g->LimitsValueMax = 90;
    for (const Case &c : {Case{O::gsoXY, 37, 200, 200}, Case{O::gsoZX, 120, 200, 100}, Case{O::gsoZY, 9, 200, 100}}) {
        for (bool useValues : {false, true}) {
            SCOPED_TRACE(int(c.Orientation) * 10 + useValues);
            QImage picture;
            g->GetSliceBmp(picture, c.Orientation, c.Index, useValues, true, true);
            ASSERT_EQ(picture.size(), QSize(c.Width, c.Height));
            int black = 0;
            for (int row = 0; row < c.Height; ++row)
                for (int col = 0; col < c.Width; ++col) {
                    int i = col, j = c.Index, k = c.Height - 1 - row;
                    if (c.Orientation == O::gsoXY)
                        j = c.Height - 1 - row, k = c.Index;
                    else if (c.Orientation == O::gsoZY)
                        i = c.Index, j = col;
                    const double v = grid.GetValue(i, j, k);
                    QRgb expected = qRgb(0, 0, 0);
                    if (!useValues || (v >= 20 - 1e-7 && v <= 90 + 1e-7)) {
                        const TColor color = g->ColorScale()->GetColor(v);
                        expected = qRgb(kv::redOf(color), kv::greenOf(color), kv::blueOf(color));
                    } else {
                        ++black;
                    }
                    ASSERT_EQ(picture.pixel(col, row), expected) << col << "," << row;
                }
            EXPECT_EQ(black > 0, useValues);
        }
    }
    // An index past the slice axis leaves the picture as it was.
    QImage untouched(3, 3, QImage::Format_RGB32);
    untouched.fill(Qt::red);
    g->GetSliceBmp(untouched, O::gsoXY, 100, true, true, true);
    EXPECT_EQ(untouched.size(), QSize(3, 3));
    EXPECT_EQ(untouched.pixel(1, 1), QColor(Qt::red).rgb());
}

TEST(Grid3DSlices, MeshHasOneSquarePerVisibleCellAndKeepsItsListPlace)
{
    TProject p;
    auto *g = new TekKvGrid3D(p.Root());
    p.Root()->AddChild(g);
    g->SetGrid(MakeGrid(6, 5, 5, [](int i, int j, int k) {
        return i == 2 && j == 1 ? double(TGrid::SingleBlank) : double(i + j + k);
    }));
    TekGrid3DSlice *xy = g->SlicesXY().AddNew();
    TekGrid3DSlice *zx = g->SlicesZX().AddNew();
    TekGrid3DSlice *zy = g->SlicesZY().AddNew();
    EXPECT_EQ(xy->SliceIndex(), 2); // five layers
    EXPECT_EQ(zx->SliceIndex(), 2);
    EXPECT_EQ(zy->SliceIndex(), 3);
    EXPECT_DOUBLE_EQ(xy->SlicePosition(), -96);
    g->UpdateSlices();
    EXPECT_EQ(xy->TriangleCount(), 2 * (30 - 1)); // one blank cell is a hole
    EXPECT_EQ(zx->TriangleCount(), 2 * 30);
    EXPECT_EQ(zy->TriangleCount(), 2 * 25);
    // The first cell of the horizontal slice: square around (1000, 2000) at the layer.
    const osg::Vec3f mid = Scene(1000, 2000, -96);
    osg::Vec3f sum(0, 0, 0);
    for (int v : {0, 1, 2, 5})
        sum += xy->Vertices[std::size_t(v)];
    EXPECT_NEAR((sum / 4 - mid).length(), 0.0f, 1e-3f);
    const TColor c = g->ColorScale()->GetColor(2.0);
    EXPECT_EQ(xy->Colors[0], osg::Vec4ub(kv::redOf(c), kv::greenOf(c), kv::blueOf(c), 255));
    // Inactive: no mesh, but the slice stays in its list.
    xy->SetActive(false);
    g->UpdateSlices();
    EXPECT_TRUE(xy->Empty());
    EXPECT_EQ(g->SlicesXY().Count(), 1);
    // A grid smaller than the slice index: nothing drawn, nothing raised.
    zy->SetSliceIndex(40);
    g->UpdateSlices();
    EXPECT_TRUE(zy->Empty());
    g->SlicesZY().DeleteSlice(zy);
    EXPECT_EQ(g->SlicesZY().Count(), 0);
}

TEST(Grid3DIsoSurfaces, TrianglesAreThoseOfTheGridLibrarysMarchingCubes)
{
    TProject p;
    auto *g = new TekKvGrid3D(p.Root());
    p.Root()->AddChild(g);
    g->SetGrid(Ball(200, 200, 100));
    TekGrid3DIsoSurface *iso = g->AddNewIsoSurface();
    iso->SetValue(60.5);
    g->UpdateIsoSurfaces();

    std::vector<osg::Vec3f> expected;
    TMarchingCubes direct;
    direct.SetValue(60.5);
    direct.Initialize(g->Grid());
    direct.OnTriangleCreated = [&](double X1, double Y1, double Z1, double X2, double Y2, double Z2, double X3,
                                   double Y3, double Z3) {
        expected.push_back(Scene(X1, Y1, Z1));
        expected.push_back(Scene(X2, Y2, Z2));
        expected.push_back(Scene(X3, Y3, Z3));
    };
    direct.Execute();
    ASSERT_GT(expected.size(), 30000u);
    ASSERT_EQ(iso->Vertices.size(), expected.size());
    for (std::size_t v = 0; v < expected.size(); ++v)
        ASSERT_EQ(iso->Vertices[v], expected[v]) << v;
    ASSERT_EQ(iso->Normals.size(), expected.size());
    // The surface carries the colour of its value; hiding and updating clears it.
    const TColor c = g->ColorScale()->GetColor(60.5);
    EXPECT_EQ(iso->Material().FrontProperties().Diffuse().r(), float(kv::redOf(c)) / 255.0f);
    iso->SetVisible(false);
    g->UpdateIsoSurfaces();
    EXPECT_TRUE(iso->Empty());

    // TIN: one "t" line of nine numbers per triangle, in world coordinates.
    iso->SetVisible(true);
    g->UpdateIsoSurfaces();
    QTemporaryDir dir;
    const QString tin = dir.filePath(QStringLiteral("iso.tin"));
    iso->ExportToFile_TIN(tin);
    QFile f(tin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size() - 1, qsizetype(expected.size() / 3));
    ASSERT_TRUE(lines[0].startsWith("t "));
    const QList<QByteArray> n = lines[0].mid(2).split(',');
    ASSERT_EQ(n.size(), 9);
    EXPECT_NEAR(Scene(n[0].toDouble(), n[1].toDouble(), n[2].toDouble()).x(), expected[0].x(), 1e-3);
}

TEST(Grid3DIsoSurfaces, LimitsAndDiscreteValues)
{
    TProject p;
    auto *g = new TekKvGrid3D(p.Root());
    p.Root()->AddChild(g);
    // Symbols 1, 2, 3 in slabs along X; a surface of 2 encloses the 2s only.
    g->SetGrid(MakeGrid(
        9, 4, 4, [](int i, int, int) { return double(i < 3   ? 1
                                                     : i < 6 ? 2
                                                             : 3); }, TGridValueType::gvtByte));
    ASSERT_TRUE(g->Discrete());
    TekGrid3DIsoSurface *iso = g->AddNewIsoSurface();
    iso->SetValue(2);
    g->UpdateIsoSurfaces();
    const TGrid &work = *g->IsoGrid();
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(work.GetValue(i, 1, 1), i >= 3 && i < 6 ? 2.0 : 1.0) << i;
    ASSERT_FALSE(iso->Empty());
    for (const osg::Vec3f &v : iso->Vertices) {
        EXPECT_GE(v.x() + ProjectSettings()->FalseEasting(), 1020.0 - 1e-3);
        EXPECT_LE(v.x() + ProjectSettings()->FalseEasting(), 1060.0 + 1e-3);
    }
    // The value limit does not cut iso surfaces; surfaces and blanking do.
    g->LimitsValuesActive = true;
    g->LimitsValueMin = g->LimitsValueMax = 3;
    g->UpdateIsoSurfaces();
    EXPECT_EQ(g->IsoGrid()->GetValue(4, 1, 1), 2.0);
    auto *top = new TekKvSurface(p.Root());
    top->SetSilentDisplayName(QStringLiteral("Top"));
    p.Root()->AddChild(top);
    auto tg = std::make_unique<TGrid>(TGridValueType::gvtDouble);
    tg->InitGrid(900, 1900, 1200, 2200, 5, 5);
    tg->Fill(-97);
    top->SetGrid(std::move(tg));
    g->LimitsSurfaceUpperActive = true;
    g->LimitsSurfaceUpperName = QStringLiteral("Top");
    g->UpdateIsoSurfaces();
    EXPECT_TRUE(TGrid::IsSurferBlankValue(g->IsoGrid()->GetValue(4, 1, 2)));
    EXPECT_EQ(g->IsoGrid()->GetValue(4, 1, 1), 2.0);
}

TEST(Grid3DVolumes, VolumeAboveAnIsoValueIsTheNodeCountTimesTheCellVolume)
{
    TProject p;
    auto *g = new TekKvGrid3D(p.Root());
    p.Root()->AddChild(g);
    g->SetGrid(Ball(200, 200, 100));
    const TGrid &grid = *g->Grid();
    const double cell = 10.0 * 10.0 * 2.0;
    ASSERT_DOUBLE_EQ(grid.VoxelVolume(), cell);
    for (double value : {0.0, 35.25, 80.0, 1e6}) {
        SCOPED_TRACE(value);
        std::int64_t above = 0, aboveInRange = 0;
        for (std::int64_t n = 0; n < grid.NumNodes(); ++n) {
            const double v = double(grid.ValuesSingle()[n]);
            above += v >= value;
            aboveInRange += v >= value && v >= 30 - 1e-7 && v <= 70 + 1e-7;
        }
        double all = -1, shown = -1;
        g->LimitsValuesActive = false;
        g->GetIsoVolume(value, all, shown, true, true);
        EXPECT_DOUBLE_EQ(all, double(above) * cell);
        EXPECT_DOUBLE_EQ(shown, all);
        EXPECT_EQ(g->GetLimitedNodeCountFromValue(value, true, true, true), above);
        g->LimitsValuesActive = true;
        g->LimitsValueMin = 30;
        g->LimitsValueMax = 70;
        g->GetIsoVolume(value, all, shown, true, true);
        EXPECT_DOUBLE_EQ(all, double(above) * cell);
        EXPECT_DOUBLE_EQ(shown, double(aboveInRange) * cell);
        EXPECT_LE(shown, all);
    }
    EXPECT_DOUBLE_EQ(g->GetLimitedVolume(true, true, true),
                     double(g->GetLimitedNodeCount(true, true, true)) * cell * TekKvGrid3D::VolumeFactor());
}

// A profile limit needs a profile of exactly two nodes: with three, every walk
// over the nodes tells the user once, never once per node.
TEST(Grid3DVisibility, ProfileOfThreeNodesIsRefusedOncePerWalk)
{
    TProject p;
    auto *profile = new TekKvFenceProfile(p.Root());
    p.Root()->AddChild(profile);
    profile->SetDisplayName(QStringLiteral("Bent"));
    TqmCoords nodes;
    for (const auto &[e, n] : {std::pair{990.0, 1990.0}, std::pair{1050.0, 2030.0}, std::pair{1100.0, 2100.0}})
        nodes.AddNew(e, n, 0);
    profile->SetNodes(nodes);
    auto *g = new TekKvGrid3D(p.Root());
    p.Root()->AddChild(g);
    g->SetGrid(MakeGrid(8, 6, 4, [](int i, int j, int k) { return double(i + j + k); }));
    g->LimitsProfileActive = true;
    g->LimitsProfileName = QStringLiteral("Bent");
    g->SetNodePointsVisible(true);
    g->SetNodeCubesVisible(true);
    const QString refused = QStringLiteral("Function is not usable for this profile");
    struct TWalk
    {
        const char *Name;
        std::function<void()> Run;
    };
    const std::vector<TWalk> walks = {
        {"node points", [&] { g->UpdateNodePoints(); }},
        {"node count", [&] { g->GetLimitedNodeCount(true, true, true); }},
        {"node cubes", [&] { g->UpdateNodeCubesFreeform(); }},
        {"rule per node",
         [&] {
             g->UpdateLimitObjects();
             const TGrid &grid = *g->Grid();
             for (int k = 0; k < grid.NumNodesZ(); ++k)
                 for (int j = 0; j < grid.NumNodesY(); ++j)
                     for (int i = 0; i < grid.NumNodesX(); ++i)
                         g->NodeIsVisible(grid.CellMidX(i), grid.CellMidY(j), grid.MinZ() + k * grid.NodeSpacingZ(),
                                          grid.GetValue(i, j, k));
         }},
    };
    for (const TWalk &w : walks) {
        SCOPED_TRACE(w.Name);
        p.Answers.Texts.clear();
        w.Run();
        EXPECT_EQ(p.Answers.Texts, QStringList({refused}));
    }
}

namespace {

// The drawables a visitor of one kind reaches under a node.
class TGrid3DMeshDrawVisitor : public osg::NodeVisitor
{
public:
    explicit TGrid3DMeshDrawVisitor(osg::NodeVisitor::VisitorType AType)
        : osg::NodeVisitor(AType, osg::NodeVisitor::TRAVERSE_ALL_CHILDREN)
    {
    }
    void apply(osg::Drawable &ADrawable) override { Reached.push_back(&ADrawable); }
    std::vector<const osg::Drawable *> Reached;
};

// A flat mesh of AQuads x AQuads squares of side 10 with a colour per corner.
void Grid3DFlatMesh(TekGrid3DMesh &AMesh, int AQuads)
{
    AMesh.Clear();
    for (int j = 0; j < AQuads; ++j)
        for (int i = 0; i < AQuads; ++i) {
            const osg::Vec3f a(10.f * i, 0, 10.f * j), b(10.f * (i + 1), 0, 10.f * j),
                c(10.f * (i + 1), 0, 10.f * (j + 1)), d(10.f * i, 0, 10.f * (j + 1));
            for (const osg::Vec3f &v : {a, b, c, a, c, d}) {
                AMesh.Vertices.push_back(v);
                AMesh.Colors.emplace_back(std::uint8_t(i % 256), 0, 200, 255);
            }
        }
    AMesh.Commit();
}

std::vector<const osg::Drawable *> Grid3DMeshReached(TekGrid3DMesh &AMesh, osg::NodeVisitor::VisitorType AType)
{
    TGrid3DMeshDrawVisitor v(AType);
    AMesh.Node()->accept(v);
    return v.Reached;
}

} // namespace

TEST(Grid3DMeshes, LargeMeshesDrawACoarseCopyWhileTheCameraIsNavigated)
{
    TProject p;
    TekKalvoraGlobal *g = KalvoraGlobal();
    ASSERT_NE(g, nullptr);
    using VT = osg::NodeVisitor::VisitorType;
    TekGrid3DMesh mesh(nullptr, TekGrid3DMesh::TMeshMode::Triangles);
    Grid3DFlatMesh(mesh, 200); // 80,000 triangles
    ASSERT_EQ(mesh.TriangleCount(), 80000);
    const int coarse = mesh.CoarseTriangleCount();
    EXPECT_GT(coarse, TekGrid3DMesh::CoarseTargetTriangles / 4);
    EXPECT_LT(coarse, TekGrid3DMesh::CoarseTargetTriangles * 2);
    // The coarse copy covers the same area.
    const osg::BoundingBox full = mesh.Geometry()->getBoundingBox(), rough = mesh.CoarseGeometry()->getBoundingBox();
    EXPECT_GE(rough.xMin(), full.xMin());
    EXPECT_LE(rough.xMax(), full.xMax());
    EXPECT_GT(rough.xMax() - rough.xMin(), 0.9f * (full.xMax() - full.xMin()));
    EXPECT_EQ(mesh.CoarseGeometry()->getColorArray()->getNumElements(),
              mesh.CoarseGeometry()->getVertexArray()->getNumElements());

    struct Case
    {
        const char *Name;
        bool Navigating, Mouse;
        VT Visitor;
        const osg::Drawable *Drawn;
    };
    const Case cases[] = {
        {"still: the full mesh", false, false, VT::CULL_VISITOR, mesh.Geometry()},
        {"flying: the coarse copy", true, false, VT::CULL_VISITOR, mesh.CoarseGeometry()},
        {"dragging with the mouse: the coarse copy", false, true, VT::CULL_VISITOR, mesh.CoarseGeometry()},
        {"a pick while flying: the full mesh", true, false, VT::NODE_VISITOR, mesh.Geometry()},
    };
    for (const Case &c : cases) {
        g->SetNavigating(c.Navigating);
        g->SetNavigatingMouse(c.Mouse);
        EXPECT_EQ(Grid3DMeshReached(mesh, c.Visitor), std::vector<const osg::Drawable *>{c.Drawn}) << c.Name;
    }

    // A small mesh has no coarse copy: it is drawn in full while flying.
    g->SetNavigating(true);
    Grid3DFlatMesh(mesh, 20);
    EXPECT_EQ(mesh.CoarseTriangleCount(), 0);
    EXPECT_EQ(Grid3DMeshReached(mesh, VT::CULL_VISITOR), std::vector<const osg::Drawable *>{mesh.Geometry()});
    g->SetNavigating(false);
    g->SetNavigatingMouse(false);
}

// The information tool on a slice, an iso surface and a node cube: positions,
// values and the statistics lines in the number format of the user's settings.
TEST(Grid3DInfoTexts, NumbersAreInTheUsersNumberFormat)
{
    TProject p;
    auto *g = new TekKvGrid3D(p.Root());
    p.Root()->AddChild(g);
    g->SetSilentDisplayName(QStringLiteral("Block"));
    g->SetNodeCubesVisible(true);
    g->SetGrid(MakeGrid(6, 5, 5, [](int i, int j, int k) { return i * 0.42 + j + k; }));
    TekGrid3DSlice *slice = g->SlicesXY().AddNew();
    TekGrid3DIsoSurface *iso = g->AddNewIsoSurface();
    iso->SetValue(2.5);
    g->UpdateSlices();
    g->UpdateIsoSurfaces();
    auto *node = dynamic_cast<IekKvMousePickPoint *>(g->GLNodeMesh());
    ASSERT_NE(node, nullptr);
    node->MousePickPoint(osg::Vec3d(Scene(1012.34, 2021.56, -95.27)));

    struct Case
    {
        const char *Name;
        TGLBaseSceneObject *Item;
        QStringList Point, Comma; // lines the message holds with "." and with ","
    };
    const Case cases[] = {
        {"slice",
         slice,
         {"Slice Position: -96.0", "Cell size X: 10", "Max value: 10.1"},
         {"Slice Position: -96,0", "Cell size X: 10", "Max value: 10,1"}},
        {"iso surface", iso, {"Value: 2.5", "MinX - MaxX: 1000 - 1050"}, {"Value: 2,5", "MinX - MaxX: 1000 - 1050"}},
        {"node cube", g->GLNodeMesh(), {"X: 1012.3", "Y: 2021.6"}, {"X: 1012,3", "Y: 2021,6"}},
    };
    for (const Case &c : cases) {
        for (const QChar separator : {QLatin1Char('.'), QLatin1Char(',')}) {
            SCOPED_TRACE(std::string(c.Name) + " " + QString(separator).toStdString());
            TScopedDecimalSeparator format(separator);
            p.Answers.Texts.clear();
            auto *events = dynamic_cast<IekKvMouseObjectEvents *>(c.Item);
            ASSERT_NE(events, nullptr);
            events->MouseShowInfo();
            ASSERT_EQ(p.Answers.Texts.size(), 1);
            const QStringList lines = p.Answers.Texts[0].split(QLatin1Char('\r'));
            for (const QString &want : separator == QLatin1Char('.') ? c.Point : c.Comma)
                EXPECT_TRUE(lines.contains(want)) << want.toStdString() << " in " << p.Answers.Texts[0].toStdString();
        }
    }
}

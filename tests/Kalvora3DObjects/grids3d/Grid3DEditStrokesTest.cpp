// Node editing of 3D grids by strokes: the tool applied at points (as the
// profile chart does) and the preview shape dragged with the mouse and
// double-clicked change exactly the nodes of the shape at each place, and
// undo brings every node back; linked discrete grids follow with their own
// symbol; the eye dropper's node pick selects by value or region.
#include "Grid3DTestGrids.h"
#include "kvAnsweredRequest.h"
#include "kvObjectUtils.h"
#include "kvToolBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

using namespace grid3dtest;

namespace {

QString WriteStrokeGrid(TProject &AProject, TGrid &AGrid, const QString &AName)
{
    const QString file = AProject.Dir.filePath(AName);
    AGrid.SaveGRD3Binary(file);
    return file;
}

// Gives a test a tool that carries a type and no behaviour of its own, so that it can choose which
// tool type is active while it sends mouse events to the preview shape.
class StrokeTool : public TekKvToolBase
{
public:
    explicit StrokeTool(TekKvToolType AType) : TekKvToolBase(AType, 0) {}
};

// An edit log with undo and redo through the grid editor engine.
class TTestLog : public IekGridEditLog
{
public:
    // Each entry owns the settings and node changes of one edit, since Replay needs both to apply
    // the edit again in either direction.
    struct TEntry
    {
        std::unique_ptr<TekGridEditorSettings> Settings;
        std::unique_ptr<TekEditNodeChanges> Changes;
    };
    std::vector<TEntry> Entries;
    // Number of entries now applied. Entries before it can be undone and entries from it onwards
    // can be redone, so it stays between 0 and Entries.size().
    std::size_t Done = 0;

    void AddGridEntry(std::unique_ptr<TekGridEditorSettings> ASettings, std::unique_ptr<TekEditNodeChanges> AChanges,
                      bool AUndoing, bool ARedoing) override
    {
        // An edit reported as an undo or redo is already in Entries. Recording it would cut off
        // the entries still to be redone and move Done a second time.
        if (AUndoing || ARedoing)
            return;
        // A new edit discards what was undone before it. With three entries and Done at 1, the
        // list shrinks to one entry, the new edit becomes the second and Done becomes 2.
        Entries.resize(Done);
        Entries.push_back({std::move(ASettings), std::move(AChanges)});
        Done = Entries.size();
    }
    // Undo takes the entry just before Done, redo the one at Done. It returns false and leaves the
    // grid alone when there is no entry in that direction.
    bool Replay(TGrid &AGrid, bool ARedo)
    {
        if (ARedo ? Done >= Entries.size() : Done == 0)
            return false;
        const TEntry &e = Entries[ARedo ? Done : Done - 1];
        // ApplyEditNodeChanges takes ownership of both objects, so it gets copies. Moving the
        // stored ones out would leave the entry empty for the next step in the opposite direction.
        auto s = std::make_unique<TekGridEditorSettings>();
        s->Assign(e.Settings.get());
        auto c = std::make_unique<TekEditNodeChanges>();
        c->Assign(e.Changes.get());
        GridEditor()->ApplyEditNodeChanges(AGrid, std::move(s), std::move(c), !ARedo, ARedo, false);
        // For undo, -1 is converted to the unsigned type and wraps, which subtracts one. The check
        // at the top has made sure that Done is above 0 then.
        Done += ARedo ? 1 : -1;
        return true;
    }
};

// Installs the log for the lifetime of the object. The hooks are static, so they serve every 3D
// grid of the test, and they hold the address of this object, which therefore must not be copied
// or moved while installed.
struct TLogInstalled
{
    TTestLog Log;
    TLogInstalled()
    {
        TekKvGrid3D::SetGridEditLog(&Log);
        TekKvGrid3D::SetGridEditReplay([this](TGrid &AGrid, bool ARedo) { return Log.Replay(AGrid, ARedo); });
    }
    // Both hooks are cleared because they point into this object; left in place, an edit in a
    // later test would reach a destroyed log.
    ~TLogInstalled()
    {
        TekKvGrid3D::SetGridEditLog(nullptr);
        TekKvGrid3D::SetGridEditReplay(nullptr);
    }
};

// Pixels: X and Y add metres to easting 1000 and northing 2000 on the
// horizontal plane; on the vertical plane Y gives elevation -100 + Y / 2.
struct TPixelWorld
{
    TPixelWorld()
    {
        // The scene has Y up, so a horizontal plane fixes scene Y at APlane and a vertical one
        // fixes scene Z. Pixel (20, 10) is easting 1020, northing 2010 on the horizontal plane,
        // and easting 1020, elevation -95 on the vertical one.
        SetScreenPlaneIntersector([](int AX, int AY, bool AHorizontal, double APlane, osg::Vec3d &APoint) {
            APoint = AHorizontal ? osg::Vec3d(EastingToSceneX(1000 + AX), APlane, NorthingToSceneZ(2000 + AY))
                                 : osg::Vec3d(EastingToSceneX(1000 + AX), ElevationToSceneY(-100 + AY * 0.5), APlane);
            return true;
        });
    }
    ~TPixelWorld() { SetScreenPlaneIntersector(nullptr); }
};

// A shape centre in world coordinates: easting, northing and elevation, not scene coordinates.
struct TCentre
{
    double E, N, Z;
};

// The nodes of a shape by its definition (node positions of the test grids).
bool InShape(TekGridEditGeometry AGeometry, const double R[3], const TCentre &C, int i, int j, int k)
{
    // Offset of the node from the centre, for nodes spaced 10, 10 and 2 from (1000, 2000, -100).
    // Node (3, 4, 3), for example, lies at (1030, 2040, -94).
    const double dx = 1000 + 10.0 * i - C.E, dy = 2000 + 10.0 * j - C.N, dz = -100 + 2.0 * k - C.Z;
    const double qx = dx / R[0], qy = dy / R[1], qz = dz / R[2];
    switch (AGeometry) {
    // The box faces and the cylinder's ends are exclusive, while the curved surfaces include their
    // edge. A box of radii 12, 8 and 2.5 on node (3, 4, 3) holds i 2 to 4, j 4 and k 2 to 4, which
    // is 9 nodes.
    case TekGridEditGeometry::gegBox: return std::abs(dx) < R[0] && std::abs(dy) < R[1] && std::abs(dz) < R[2];
    case TekGridEditGeometry::gegEllipsoid: return qx * qx + qy * qy + qz * qz <= 1;
    case TekGridEditGeometry::gegCylinder: return qx * qx + qy * qy <= 1 && std::abs(dz) < R[2];
    default: return false;
    }
}

} // namespace

TEST(Grid3DEditStrokes, StrokesChangeExactlyTheNodesOfTheShapeAndUndoRestoresThem)
{
    TProject p;
    TLogInstalled log;
    TPixelWorld pixels;
    // The preview shape moves with the mouse only while a tool of the default type is active, so
    // this has to be set before the mouse cases run.
    KalvoraGlobal()->SetActiveTool(std::make_shared<StrokeTool>(TekKvToolType::ttDefault));
    // The steps 1, 0.5 and 0.25 give neighbouring nodes different values that single precision
    // holds exactly, so an edit applied one node off shows up.
    auto grid = MakeGrid(12, 10, 8, [](int i, int j, int k) { return i + 0.5 * j + 0.25 * k; });
    const QString file = WriteStrokeGrid(p, *grid, QStringLiteral("field.grd3"));
    TekKvGrid3D *g = CreateGrid3DFromGridFile(file, QStringLiteral("Field"));
    ASSERT_NE(g, nullptr);
    g->StartEditing();
    ASSERT_TRUE(g->EditBackupOK());

    // A stroke: points given to the tool, or mouse steps on the preview
    // shape ('d' press, 'm' move, 'a' move with Alt, 'c' double click).
    struct TStep
    {
        char Op;
        int X, Y;
    };
    struct Case
    {
        const char *Name;
        TekGridEditGeometry Geometry;
        double R[3];
        TekGridEditAlgorithm Algorithm;
        double Value;
        TCentre Start;
        std::vector<TStep> Mouse;       // empty: the points below go to EditApplyAtPoints
        std::vector<TCentre> AppliedAt; // where the edits are expected
    };
    using G = TekGridEditGeometry;
    using A = TekGridEditAlgorithm;
    // Expected centres follow from the pixels. In the ellipsoid case the move to (20, 10) adds 20
    // and 10 metres, the first Alt step only changes plane, and the next four pixels up add 2 to
    // the elevation, from -92 to -90. In the last case each change of plane takes a new grab
    // point, so only (5, 5) to (5, 9) and (40, 40) to (45, 35) count: +2 in elevation, then +5
    // east and -5 north.
    const Case cases[] = {
        {"box set at three points",
         G::gegBox,
         {12, 8, 2.5},
         A::geaSetValue,
         99,
         {1030, 2040, -94},
         {},
         {{1030, 2040, -94}, {1050, 2040, -94}, {1070, 2045, -92}}},
        {"ellipsoid add, dragged and double-clicked",
         G::gegEllipsoid,
         {15, 12, 3},
         A::geaAddValue,
         10,
         {1040, 2030, -92},
         {{'d', 0, 0}, {'c', 0, 0}, {'m', 20, 10}, {'c', 0, 0}, {'a', 20, 10}, {'a', 20, 14}, {'c', 0, 0}},
         {{1040, 2030, -92}, {1060, 2040, -92}, {1060, 2040, -90}}},
        {"cylinder multiply at overlapping points",
         G::gegCylinder,
         {11, 11, 2.5},
         A::geaMulValue,
         2,
         {1040, 2040, -96},
         {},
         {{1040, 2040, -96}, {1041, 2041, -96}}},
        {"box add, Alt released mid-drag without a jump",
         G::gegBox,
         {10, 10, 1.5},
         A::geaAddValue,
         -3,
         {1050, 2050, -90},
         {{'d', 5, 5}, {'a', 5, 5}, {'a', 5, 9}, {'m', 40, 40}, {'m', 45, 35}, {'c', 0, 0}},
         {{1055, 2045, -88}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TGrid before(TGridValueType::gvtSingle);
        // A full copy, because the session edits the grid in place and the undo check at the end
        // needs the old values.
        before.Assign(*g->Grid());
        TGrid expected(TGridValueType::gvtSingle);
        expected.Assign(before);
        // The edits are applied one after another to the same expected grid, so overlaps compound.
        // In the cylinder case the first point takes five nodes per layer; the second, one metre
        // off, takes three of them again, and those end at four times their value, the other two
        // at twice.
        for (const TCentre &at : c.AppliedAt)
            for (int k = 0; k < 8; ++k)
                for (int j = 0; j < 10; ++j)
                    for (int i = 0; i < 12; ++i) {
                        if (!InShape(c.Geometry, c.R, at, i, j, k))
                            continue;
                        const double v = expected.GetValue(i, j, k);
                        // Every algorithm is written as an amount to add: setting 99 on a node of
                        // 4 adds 95, multiplying it by 2 adds 4.
                        const double change = c.Algorithm == A::geaSetValue   ? c.Value - v
                                              : c.Algorithm == A::geaAddValue ? c.Value
                                                                              : c.Value * v - v;
                        expected.SetValue(i, j, k, v + change);
                    }
        TekGridEditorSettings &s = *g->EditSettings();
        s.Geometry = c.Geometry;
        s.Algorithm = c.Algorithm;
        s.SetValue = c.Value;
        s.SetBlanksOnly = false;
        // The single value and the radii of a case go into the fields of every algorithm and
        // shape, so nothing left by the previous case can take part whichever one is selected.
        s.AddValue = c.Value;
        s.MulValue = c.Value;
        s.BoxRadiusX = s.EllipsoidRadiusX = s.CylinderRadiusX = c.R[0];
        s.BoxRadiusY = s.EllipsoidRadiusY = s.CylinderRadiusY = c.R[1];
        s.BoxRadiusZ = s.EllipsoidRadiusZ = s.CylinderRadiusZ = c.R[2];
        // The log is shared by all cases, so the count is checked against its state before the
        // strokes. The undos at the end of a case bring Done back to this number.
        const std::size_t logged = log.Log.Done;
        if (c.Mouse.empty()) {
            std::vector<osg::Vec3d> points;
            for (const TCentre &at : c.AppliedAt)
                points.emplace_back(at.E, at.N, at.Z);
            EXPECT_EQ(g->EditApplyAtPoints(points), int(points.size()));
        } else {
            // The shape is placed before it is fetched, and the first press measures its grab
            // offset from this centre.
            g->EditMoveTo(c.Start.E, c.Start.N, c.Start.Z);
            auto *shape = dynamic_cast<IekKvMouseObjectEvents *>(g->EditPreviewObject());
            ASSERT_NE(shape, nullptr);
            TShiftState none, alt;
            alt += TShiftStateItem::ssAlt;
            for (const TStep &step : c.Mouse) {
                switch (step.Op) {
                case 'd': shape->MouseDown(Qt::LeftButton, none, step.X, step.Y); break;
                case 'm': shape->MouseMove(none, step.X, step.Y); break;
                case 'a': shape->MouseMove(alt, step.X, step.Y); break;
                case 'c': shape->MouseDblClick(); break;
                default: break;
                }
            }
            // Ends the drag, so that the next mouse case starts from its own press and not from
            // this grab point.
            shape->MouseUp(Qt::LeftButton, none, 0, 0);
        }
        EXPECT_EQ(log.Log.Done, logged + c.AppliedAt.size());
        // Both ways of editing leave the centre in the settings at the place of the last edit.
        const TCentre &last = c.AppliedAt.back();
        EXPECT_DOUBLE_EQ(s.CenterX, last.E);
        EXPECT_DOUBLE_EQ(s.CenterY, last.N);
        EXPECT_DOUBLE_EQ(s.CenterZ, last.Z);
        int changed = 0;
        for (int k = 0; k < 8; ++k)
            for (int j = 0; j < 10; ++j)
                for (int i = 0; i < 12; ++i) {
                    // Compared in single precision, the type the grid stores. The assertion stops
                    // at the first wrong node instead of reporting up to 960 of them.
                    ASSERT_FLOAT_EQ(float(g->Grid()->GetValue(i, j, k)), float(expected.GetValue(i, j, k)))
                        << i << "," << j << "," << k;
                    // Counts nodes that differ from the start, so a case whose shape misses the
                    // grid can't pass by having nothing to compare.
                    changed += g->Grid()->GetValue(i, j, k) != before.GetValue(i, j, k);
                }
        EXPECT_GT(changed, 0);
        // Every stroke step is one undo step.
        for (std::size_t n = 0; n < c.AppliedAt.size(); ++n)
            g->EditUndo();
        // Exact equality on the stored values: undo must bring back the old number, not one close
        // to it. This also gives the next case the same starting grid.
        for (std::int64_t n = 0; n < before.NumNodes(); ++n)
            ASSERT_EQ(g->Grid()->ValuesSingle()[n], before.ValuesSingle()[n]) << n;
    }
    g->StopEditing();
}

TEST(Grid3DEditStrokes, PreviewShapeDragsOnlyWithTheDefaultToolAndStaysInTheScene)
{
    TProject p;
    TPixelWorld pixels;
    auto grid = MakeGrid(6, 6, 4, [](int i, int, int) { return double(i); });
    TekKvGrid3D *g = CreateGrid3DFromGridFile(WriteStrokeGrid(p, *grid, QStringLiteral("g.grd3")), QStringLiteral("G"));
    ASSERT_NE(g, nullptr);
    g->StartEditing();
    TekGridEditorSettings &s = *g->EditSettings();
    s.Geometry = TekGridEditGeometry::gegBox;
    g->EditMoveTo(1020, 2020, -97);
    auto *shape = dynamic_cast<IekKvMouseObjectEvents *>(g->EditPreviewObject());
    ASSERT_NE(shape, nullptr);
    TShiftState none;
    // With a tool of another type active, the move to (10, 10) must leave the centre at 1020.
    KalvoraGlobal()->SetActiveTool(std::make_shared<StrokeTool>(TekKvToolType::ttInfo));
    shape->MouseDown(Qt::LeftButton, none, 0, 0);
    shape->MouseMove(none, 10, 10);
    EXPECT_DOUBLE_EQ(s.CenterX, 1020); // not the default tool
    KalvoraGlobal()->SetActiveTool(std::make_shared<StrokeTool>(TekKvToolType::ttDefault));
    // Far beyond the scene extent: the shape stops at its edge.
    const TqmExtent &e = ProjectSettings()->SceneExtent();
    // There is no second press. The offset expected below is the one from the press at pixel 0, at
    // easting 1000: 1020 - 1000 = 20.
    shape->MouseMove(none, 10, 10);
    shape->MouseMove(none, int(e.MaxX()) + 5000000, 10);
    EXPECT_DOUBLE_EQ(s.CenterX, e.MaxX() + 20); // the mouse point stops at the edge; the grab offset stays
    // Only the first 22 characters are compared: the title with the grid's name, 20 characters
    // long, and two line ends. The rest of the text is left open.
    EXPECT_EQ(g->EditPreviewInfoText().left(22), QStringLiteral("Grid Editor Tool (G)\r\r"));
    // The cylinder's centre is its middle, not its foot: dragging keeps its elevation.
    s.Geometry = TekGridEditGeometry::gegCylinder;
    g->EditMoveTo(1020, 2020, -97);
    // Fetched again after the change of geometry, since the pointer taken for the box need not
    // belong to the shape now shown.
    auto *cylinder = dynamic_cast<IekKvMouseObjectEvents *>(g->EditPreviewObject());
    ASSERT_NE(cylinder, nullptr);
    cylinder->MouseDown(Qt::LeftButton, none, 0, 0);
    cylinder->MouseMove(none, 3, 0);
    // A second step matters here: an elevation taken from the foot instead of the middle would
    // shift the shape again at every move. Pixel 6 gives 1020 + 6 = 1026.
    cylinder->MouseMove(none, 6, 0);
    EXPECT_DOUBLE_EQ(s.CenterZ, -97);
    EXPECT_DOUBLE_EQ(s.CenterX, 1026);
    g->StopEditing();
    EXPECT_EQ(g->EditGLPreviewRoot(), nullptr);
}

TEST(Grid3DEditStrokes, LinkedGridsFollowWithTheirOwnSymbols)
{
    TProject p;
    TLogInstalled log;
    // Units 1 and 2 alternate like a chessboard, so neither equals the symbols 7 and 5 that the
    // edit writes to A and B.
    auto units = [](int i, int j, int) { return double(1 + (i + j) % 2); };
    auto a = MakeGrid(8, 6, 4, units, TGridValueType::gvtByte);
    auto b = MakeGrid(8, 6, 4, units, TGridValueType::gvtByte);
    auto c = MakeGrid(8, 6, 4, units, TGridValueType::gvtByte);
    auto other = MakeGrid(7, 6, 4, units, TGridValueType::gvtByte);     // another geometry
    auto smooth = MakeGrid(8, 6, 4, [](int, int, int) { return 1.5; }); // not discrete
    TekKvGrid3D *ga = CreateGrid3DFromGridFile(WriteStrokeGrid(p, *a, QStringLiteral("a.grd3")), QStringLiteral("A"));
    TekKvGrid3D *gb = CreateGrid3DFromGridFile(WriteStrokeGrid(p, *b, QStringLiteral("b.grd3")), QStringLiteral("B"));
    TekKvGrid3D *gc = CreateGrid3DFromGridFile(WriteStrokeGrid(p, *c, QStringLiteral("c.grd3")), QStringLiteral("C"));
    TekKvGrid3D *go =
        CreateGrid3DFromGridFile(WriteStrokeGrid(p, *other, QStringLiteral("o.grd3")), QStringLiteral("Other"));
    TekKvGrid3D *gs =
        CreateGrid3DFromGridFile(WriteStrokeGrid(p, *smooth, QStringLiteral("s.grd3")), QStringLiteral("Smooth"));
    // All five grids get the same symbols 1 to 7, so the two that can't be linked are told apart
    // by their geometry or value type and not by their symbols.
    for (TekKvGrid3D *g : {ga, gb, gc, go, gs}) {
        ASSERT_NE(g, nullptr);
        g->Symbols()->Clear();
        for (int v = 1; v <= 7; ++v)
            g->Symbols()->AddNew(v, QString::number(v), QStringLiteral("Unit ") + QString::number(v), clRed);
    }
    const std::vector<TekKvGrid3D *> linkable = ga->LinkableGrids();
    // The edited grid counts as linkable to itself and comes first, followed by B and C. The size
    // is asserted because the next line indexes the list.
    ASSERT_EQ(linkable.size(), 3u);
    EXPECT_EQ(linkable[0], ga);

    ga->StartEditing();
    EXPECT_TRUE(gb->EditIsLinked());
    EXPECT_TRUE(gc->EditIsLinked());
    EXPECT_FALSE(go->EditIsLinked());
    EXPECT_FALSE(gs->EditIsLinked());
    EXPECT_EQ(GridEditor()->LinkedGrids().size(), 3u);
    gb->SetEditLinkedSymbol(5); // C gets no symbol: it is left alone

    TekGridEditorSettings &s = *ga->EditSettings();
    s.Geometry = TekGridEditGeometry::gegBox;
    s.Algorithm = TekGridEditAlgorithm::geaSetValue;
    s.SetValue = 7;
    s.SetBlanksOnly = false;
    // Around (1030, 2020, -98), which is node (3, 2, 1), these radii take i 2 to 4, j 1 to 3 and
    // only k 1, as the layers are 2 apart: 9 nodes.
    s.BoxRadiusX = s.BoxRadiusY = 12;
    s.BoxRadiusZ = 1;
    ga->EditMoveTo(1030, 2020, -98);
    ga->EditApply();
    EXPECT_EQ(ga->EditLastSymbol(), 7);
    EXPECT_EQ(gb->EditLastSymbol(), 5);
    EXPECT_EQ(log.Log.Done, 1u); // only the edited grid's edit is logged
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i < 8; ++i) {
                // The same box worked out from node (0, 0, 0), where the centre is at offsets 30,
                // 20 and 2.
                const bool in =
                    std::abs(10.0 * i - 30) < 12 && std::abs(10.0 * j - 20) < 12 && std::abs(2.0 * k - 2) < 1;
                const double old = units(i, j, k);
                ASSERT_EQ(ga->Grid()->GetValue(i, j, k), in ? 7 : old) << i << j << k;
                ASSERT_EQ(gb->Grid()->GetValue(i, j, k), in ? 5 : old) << i << j << k;
                ASSERT_EQ(gc->Grid()->GetValue(i, j, k), old);
            }
    EXPECT_TRUE(gb->Edited());
    EXPECT_FALSE(gc->Edited());

    // Saving writes the linked grid too; stopping ends every linked grid.
    ga->SaveEdits();
    // Read back from disk, so this checks the saved file and not the grid in memory. Node (3, 2,
    // 1) is the centre of the box and holds B's symbol; node (0, 0, 0) lies outside and keeps its
    // unit.
    TGrid written(p.Dir.filePath(QStringLiteral("b.grd3")), false, TGridValueType::gvtByte);
    EXPECT_EQ(written.GetValue(3, 2, 1), 5.0);
    EXPECT_EQ(written.GetValue(0, 0, 0), units(0, 0, 0));
    ga->StopEditing();
    EXPECT_FALSE(gb->EditIsLinked());
    EXPECT_FALSE(gc->EditIsLinked());
    EXPECT_TRUE(GridEditor()->LinkedGrids().empty());
    EXPECT_TRUE(gb->EditBackupFilename().isEmpty());
}

TEST(Grid3DEditStrokes, EyeDropperPicksNodesByValueOrRegion)
{
    TProject p;
    TLogInstalled log;
    // Two blocks of value 3 separated by a wall of 9.
    auto grid = MakeGrid(9, 5, 3, [](int i, int, int) { return i == 4 ? 9.0 : 3.0; });
    TekKvGrid3D *g = CreateGrid3DFromGridFile(WriteStrokeGrid(p, *grid, QStringLiteral("w.grd3")), QStringLiteral("W"));
    auto other = MakeGrid(8, 5, 3, [](int, int, int) { return 3.0; });
    TekKvGrid3D *go =
        CreateGrid3DFromGridFile(WriteStrokeGrid(p, *other, QStringLiteral("o.grd3")), QStringLiteral("O"));
    ASSERT_NE(g, nullptr);
    ASSERT_NE(go, nullptr);
    g->StartEditing();
    int dialogs = 0;
    // Answers the pick request in place of the user: the range 3 to 3 matches both blocks but not
    // the wall, and returning true accepts it. The count shows how often the request was made.
    TekKvAnsweredRequest<TekKvGrid3DPickRequest> pick(TekKvGrid3DPickRequest::Key(),
                                                      [&](TekKvGrid3DPickRequest &APick) {
                                                          ++dialogs;
                                                          EXPECT_EQ(APick.Grid3D, g);
                                                          APick.Settings->ValueMin = APick.Settings->ValueMax = 3;
                                                          return true;
                                                      });
    struct Case
    {
        const char *Name;
        int Mode;
        int Expected; // nodes set
    };
    // Of the nine columns, the wall takes one. That leaves 8 * 5 * 3 = 120 nodes by value and 4 *
    // 5 * 3 = 60 grown from a seed in the west block.
    const Case cases[] = {{"all", 1, 8 * 5 * 3}, {"grown from the west block", 2, 4 * 5 * 3}, {"none", 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TekGridEditorSettings &s = *g->EditSettings();
        s.EyeDropSettings.EyeDropMode = c.Mode;
        // Node (1, 1, 1), the one at the clicked position (1010, 2010, -98), lies west of the
        // wall.
        s.EyeDropSettings.SeedIndexX = s.EyeDropSettings.SeedIndexY = s.EyeDropSettings.SeedIndexZ = 1;
        s.Algorithm = TekGridEditAlgorithm::geaAddValue;
        // Adding 100 turns 3 into 103 while untouched nodes hold at most 9, so the test for values
        // above 50 finds exactly the changed ones.
        s.AddValue = 100;
        g->EditSelectNodes(1010, 2010, -98, g);
        EXPECT_EQ(s.Geometry, TekGridEditGeometry::gegEyeDropper);
        // The pick alone already fills the node changes; EditApply then writes them to the grid.
        EXPECT_EQ(g->EditNodeChanges()->Count(), c.Expected);
        g->EditApply();
        int changed = 0;
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 5; ++j)
                for (int i = 0; i < 9; ++i) {
                    const double v = g->Grid()->GetValue(i, j, k);
                    changed += v > 50;
                    // The east block holds 3 as well, so only growth that stops at the wall leaves
                    // i 5 to 8 unchanged.
                    if (c.Mode == 2)
                        ASSERT_EQ(v > 50, i < 4) << i;
                }
        EXPECT_EQ(changed, c.Expected);
        // Takes the added 100 back so that the next case counts from an unedited grid. When
        // nothing was picked there is nothing to take back.
        if (c.Expected > 0)
            g->EditUndo();
    }
    // Another geometry: a message, nothing picked.
    const int asked = int(p.Answers.Texts.size());
    g->EditSelectNodes(1010, 2010, -98, go);
    ASSERT_EQ(int(p.Answers.Texts.size()), asked + 1);
    EXPECT_EQ(p.Answers.Texts.last(),
              QStringLiteral("The edited grid does not have the same geometry as the clicked grid"));
    // One request for each of the three cases: the click on the grid of another geometry is
    // refused before the user is asked.
    EXPECT_EQ(dialogs, 3);
    // The pick answer refers to local variables of this test, so an empty registration replaces it
    // before they go.
    KvObjectEditors().RegisterPartOf<TekKvGrid3DPickRequest>(TekKvGrid3DPickRequest::Key(), {});
    g->StopEditing();
}

TEST(Grid3DEditStrokes, DraggingRecomputesTheNodeChangesWhenTheMouseRests)
{
    TProject p;
    TPixelWorld pixels;
    auto grid = MakeGrid(12, 10, 8, [](int i, int j, int k) { return double(i + j + k); });
    TekKvGrid3D *g = CreateGrid3DFromGridFile(WriteStrokeGrid(p, *grid, QStringLiteral("g.grd3")), QStringLiteral("G"));
    ASSERT_NE(g, nullptr);
    g->StartEditing();
    KalvoraGlobal()->SetActiveTool(std::make_shared<StrokeTool>(TekKvToolType::ttDefault));
    TekGridEditorSettings &s = *g->EditSettings();
    s.Geometry = TekGridEditGeometry::gegBox;
    s.Algorithm = TekGridEditAlgorithm::geaSmooth;
    s.BoxRadiusX = s.BoxRadiusY = s.BoxRadiusZ = 15;
    g->EditMoveTo(1020, 2020, -97);
    // EditMoveTo computes the changes at once, so the node list read below belongs to the starting
    // centre and not to an earlier one.
    ASSERT_FALSE(g->EditPreviewPending());
    // Reduces the changes to sorted node indices, so two results compare equal whatever order the
    // nodes were found in. The new values are not compared.
    const auto nodes = [](const TekEditNodeChanges &AChanges) {
        std::vector<std::array<int, 3>> n;
        for (int q = 0; q < AChanges.Count(); ++q)
            n.push_back({AChanges.Items(q).NodeIndexX, AChanges.Items(q).NodeIndexY, AChanges.Items(q).NodeIndexZ});
        std::sort(n.begin(), n.end());
        return n;
    };
    const auto atStart = nodes(*g->EditNodeChanges());
    // With an empty list, the comparison during the drag would hold without showing anything.
    ASSERT_FALSE(atStart.empty());

    // A drag moves the centre at every step; the changes wait for the timer.
    auto *shape = dynamic_cast<IekKvMouseObjectEvents *>(g->EditPreviewObject());
    ASSERT_NE(shape, nullptr);
    TShiftState none;
    shape->MouseDown(Qt::LeftButton, none, 0, 0);
    for (int x : {10, 20, 30, 40})
        shape->MouseMove(none, x, 0);
    // The press at pixel 0 and the last move to pixel 40 add 40 to 1020. The centre is already
    // there while the node list is still that of the start.
    EXPECT_DOUBLE_EQ(s.CenterX, 1060);
    EXPECT_TRUE(g->EditPreviewPending());
    EXPECT_EQ(nodes(*g->EditNodeChanges()), atStart);
    // Does the waiting work directly, so the test depends neither on the timer nor on an event
    // loop.
    g->EditRunPendingPreview();
    EXPECT_FALSE(g->EditPreviewPending());
    const auto afterDrag = nodes(*g->EditNodeChanges());
    EXPECT_NE(afterDrag, atStart);
    shape->MouseUp(Qt::LeftButton, none, 0, 0);
    // The same as an immediate preview at the centre the drag ended at.
    g->EditMoveTo(s.CenterX, s.CenterY, s.CenterZ);
    EXPECT_EQ(nodes(*g->EditNodeChanges()), afterDrag);
    g->StopEditing();
}

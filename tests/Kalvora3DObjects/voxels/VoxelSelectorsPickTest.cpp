// Pick selectors (the nodes of a 3D grid or the voxels of a model that an eye
// dropper picked) select exactly the cells a brute-force walk over the grid
// or the voxels gives; the selector meshes stand in the scene, and a drag of
// the file mesh moves what it selects.
#include "VoxelsTestSupport.h"
#include "kvGridEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvObject.h"
#include "kvObjectUtils.h"
#include "kvToolBase.h"
#include "kvVoxelEditParams.h"
#include "kvVoxelSelectorsScene.h"
#include "kvVoxels.h"
#include "qmGrid.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>

namespace {

// A 3D grid object as the pick selector sees it: a grid behind the grid-edit
// role.
class TFakeGrid3D : public TekKvObject, public IekKvGridObject
{
public:
    // The object owns this grid and EditGrid hands out a bare pointer to it, so the pointer is
    // good only while the object lives. The test declares the source before the selector that
    // refers to it, so it is destroyed after that selector.
    std::unique_ptr<TGrid> G = std::make_unique<TGrid>(TGridValueType::gvtSingle);
    TekGridEditorSettings S;
    TekGridEditorSettings *EditGetSettings() override { return &S; }
    void EditSettingsChanged() override {}
    void EditUpdatePreview() override {}
    void EditShowSelection() override {}
    void EditClearSelection() override {}
    void EditApply() override {}
    void EditUndo() override {}
    void EditRedo() override {}
    void EditMoveTo(double, double, double) override {}
    bool EditPreviewFormGetVisible() override { return false; }
    void EditPreviewFormSetVisible(bool) override {}
    bool EditLinkedFormGetVisible() override { return false; }
    void EditLinkedFormSetVisible(bool) override {}
    void EditSelectNodes(double, double, double, TekKvObject *) override {}
    void EditPickValue(double) override {}
    void EditPickSymbol(const TqmSymbol *) override {}
    TGrid *EditGrid() override { return G.get(); }
};

// 6 x 5 x 4 nodes from (100, 200, 10), spacings 10, 10, 5.
constexpr int NX = 6, NY = 5, NZ = 4;
// The values are whole numbers from 0 to 9, so comparing them with whole range ends is exact. Node
// (2, 1, 1) gives 14 + 3 + 5 = 22, hence 2.
double NodeValue(int i, int j, int k)
{
    return (i * 7 + j * 3 + k * 5) % 10;
}

// A tool that carries nothing but its type. The scene test makes it the active tool, because the
// type decides whether a mouse drag moves the mesh.
class PickTestTool : public TekKvToolBase
{
public:
    explicit PickTestTool(TekKvToolType AType) : TekKvToolBase(AType, 0) {}
};

// The picked nodes by their definition: the value range, or the region grown
// from the seed through face (6), face and edge (18) or all 26 neighbours.
std::vector<std::uint8_t> BrutePick(int AMode, double AMin, double AMax, std::array<int, 3> ASeed, int AGrow)
{
    // One flag per node, with east running fastest, then north, then up. The test takes its flat
    // index n apart in the same order, so the two must change together.
    std::vector<std::uint8_t> picked(NX * NY * NZ, 0);
    // Both ends belong to the range, so a range from 7 to 7 picks the nodes of value 7.
    auto in = [&](int i, int j, int k) { return NodeValue(i, j, k) >= AMin && NodeValue(i, j, k) <= AMax; };
    auto at = [&](int i, int j, int k) -> std::uint8_t & { return picked[std::size_t((k * NY + j) * NX + i)]; };
    // Mode 0 matches neither this branch nor the next one, and the result stays all zero whatever
    // the range is.
    if (AMode == 1)
        for (int k = 0; k < NZ; ++k)
            for (int j = 0; j < NY; ++j)
                for (int i = 0; i < NX; ++i)
                    at(i, j, k) = in(i, j, k);
    // The seed (the clicked node) is picked as it is; the region grows over
    // neighbours in the range.
    if (AMode == 2) {
        // A breadth-first flood. The order of the visits does not affect which nodes end up
        // picked.
        std::deque<std::array<int, 3>> queue{ASeed};
        at(ASeed[0], ASeed[1], ASeed[2]) = 1;
        while (!queue.empty()) {
            const auto [i, j, k] = queue.front();
            queue.pop_front();
            for (int dk = -1; dk <= 1; ++dk)
                for (int dj = -1; dj <= 1; ++dj)
                    for (int di = -1; di <= 1; ++di) {
                        // The number of axes on which the neighbour differs: 1 across a face, 2
                        // across an edge, 3 across a corner. With AGrow 0 only 1 passes, with
                        // AGrow 1 also 2, and with AGrow 2 all 26 neighbours.
                        const int order = std::abs(di) + std::abs(dj) + std::abs(dk);
                        if (order == 0 || order > AGrow + 1)
                            continue;
                        const int a = i + di, b = j + dj, c = k + dk;
                        // The bounds come first: at() indexes the vector unchecked, and the short
                        // circuit keeps it from being called with an index off the grid.
                        if (a < 0 || b < 0 || c < 0 || a >= NX || b >= NY || c >= NZ || at(a, b, c) || !in(a, b, c))
                            continue;
                        // Flagged when queued, not when taken out, so that no node enters the
                        // queue twice and the loop comes to an end.
                        at(a, b, c) = 1;
                        queue.push_back({a, b, c});
                    }
        }
    }
    return picked;
}

// The cell (node index) holding a point, or false outside the cells.
bool CellOf(double E, double N, double Z, int &i, int &j, int &k)
{
    // A cell reaches half a spacing to each side of its node, so the first one starts at 100 - 5 =
    // 95, 200 - 5 = 195 and 10 - 2.5 = 7.5. East 104 gives floor(0.9) = 0 and 106 gives floor(1.1)
    // = 1. The floor matters below the start: a plain cast would turn -0.4 into 0 and count a
    // point outside as part of the first cell.
    i = int(std::floor((E - 95) / 10));
    j = int(std::floor((N - 195) / 10));
    k = int(std::floor((Z - 7.5) / 5));
    return i >= 0 && j >= 0 && k >= 0 && i < NX && j < NY && k < NZ;
}

// Open intervals: ranges that only share an end do not overlap, such as 145 to 155 and 155 to 162.
bool Overlap(double a0, double a1, double b0, double b1)
{
    return a0 < b1 && b0 < a1;
}

} // namespace

TEST(PickSelectors, GridNodePickSelectsExactlyThePickedCells)
{
    TFakeGrid3D source;
    source.SetSilentDisplayName(QStringLiteral("Units"));
    // The far corner is the last node, not the end of the last cell: 5 steps of 10 from 100 give
    // 150, 4 steps of 10 from 200 give 240, and 3 steps of 5 from 10 give 25.
    source.G->InitGrid(100, 200, 10, 150, 240, 25, NX, NY, NZ, TGridValueType::gvtSingle);
    for (int k = 0; k < NZ; ++k)
        for (int j = 0; j < NY; ++j)
            for (int i = 0; i < NX; ++i)
                source.G->SetValue(i, j, k, NodeValue(i, j, k));
    source.G->UpdateValueProperties();

    TekKvVoxelEditParams params;
    TekVoxelSelectorGrid3Ds selector(params);
    TekVoxelSelectors list;
    list.Add(&selector);
    list.SetSceneExtent(TqmExtent(0, 1000, 0, 1000));
    auto *record = selector.Param();
    ASSERT_NE(record, nullptr);
    record->Active = true;
    record->SrcGrid3D = &source;

    struct Case
    {
        const char *Name;
        int Mode;
        double Min, Max;
        std::array<int, 3> Seed;
        int Grow;
    };
    // "none" has a range that covers every value, so only its mode can empty the pick. In the last
    // case the seed has the value 2, outside 8..9, yet it is picked and the growth starts from it.
    const Case cases[] = {
        {"all in 3..5", 1, 3, 5, {0, 0, 0}, 0},
        {"all exactly 7", 1, 7, 7, {0, 0, 0}, 0},
        {"none", 0, 0, 9, {0, 0, 0}, 0},
        {"no value in range", 1, 10.5, 11, {0, 0, 0}, 0},
        {"grown through faces", 2, 0, 5, {0, 0, 0}, 0},
        {"grown through edges", 2, 0, 5, {0, 0, 0}, 1},
        {"grown through corners", 2, 0, 5, {0, 0, 0}, 2},
        {"seed outside the range", 2, 8, 9, {2, 1, 1}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The one record serves all the cases, so each case sets every field it depends on, or
        // values of the case before would leak in. The pick is brought up to date by
        // UpdateSelection, after the last field is set.
        TekKvGrid3DEyeDropSettings &s = record->EyeDropSettings();
        s.EyeDropMode = c.Mode;
        s.ValueMin = c.Min;
        s.ValueMax = c.Max;
        s.SeedIndexX = c.Seed[0];
        s.SeedIndexY = c.Seed[1];
        s.SeedIndexZ = c.Seed[2];
        s.GrowMode = c.Grow;
        selector.UpdateSelection();
        const std::vector<std::uint8_t> expected = BrutePick(c.Mode, c.Min, c.Max, c.Seed, c.Grow);
        int count = 0;
        // The box of the picked nodes' positions, not of their cells: with all nodes picked it
        // would run from 100 to 150 in east, while the cells cover 95 to 155.
        TqmExtent centres;
        centres.MinMaxInit3D();
        for (int n = 0; n < NX * NY * NZ; ++n)
            if (expected[std::size_t(n)]) {
                ++count;
                // The inverse of the flat index: n = 37 gives i = 1, j = 1, k = 1, and back again
                // 1 * 30 + 1 * 6 + 1 = 37.
                const int i = n % NX, j = (n / NX) % NY, k = n / (NX * NY);
                centres.ExpandToContain(100 + 10.0 * i, 200 + 10.0 * j, 10 + 5.0 * k);
            }
        EXPECT_EQ(record->SelectedCount, count);
        // Each cell counts with its full 10 x 10 x 5 = 500, those at the rim of the grid included.
        EXPECT_DOUBLE_EQ(record->SelectedVolume, count * 500.0);
        EXPECT_EQ(int(selector.PickedCentres().size()), count);
        // Points: inside exactly the picked cells.
        for (double z = 3.3; z < 32; z += 1.7)
            for (double y = 187.1; y < 255; y += 3.9)
                for (double x = 86.3; x < 165; x += 3.7) {
                    // Left unset here: CellOf fills them before the right side of the && reads
                    // them, and a point off the cells never reaches the index.
                    int i, j, k;
                    const bool want = CellOf(x, y, z, i, j, k) && expected[std::size_t((k * NY + j) * NX + i)];
                    // Starts as true, so a selector that leaves the answer untouched fails at the
                    // points that are not picked.
                    bool in = true;
                    list.PointInside(x, y, z, in);
                    ASSERT_EQ(in, want) << x << "," << y << "," << z;
                }
        // Boxes: they touch a picked cell (within the box of the picked centres).
        const bool populated = count > 0 && centres.Width() > 0 && centres.Height() > 0 && centres.Depth() > 0;
        // The boxes start before the first cells and run past the last ones, so that hits, misses
        // and partial overlaps all occur.
        for (double z = 2; z < 30; z += 6)
            for (double y = 190; y < 250; y += 11)
                for (double x = 90; x < 160; x += 13) {
                    const TqmExtent box(x, x + 7, y, y + 7, z, z + 3);
                    // Stays false for every box when the picked centres have no volume, as with a
                    // single node or one flat layer, even though points in those cells are still
                    // selected.
                    bool want = false;
                    // The box must reach into the box of the centres as well as into a cell. East
                    // 90 to 97 touches the cell from 95 to 105 but ends before the first centre at
                    // 100, so it does not count.
                    if (populated && Overlap(x, x + 7, centres.MinX(), centres.MaxX())
                        && Overlap(y, y + 7, centres.MinY(), centres.MaxY())
                        && Overlap(z, z + 3, centres.MinZ(), centres.MaxZ()))
                        for (int n = 0; n < NX * NY * NZ && !want; ++n) {
                            const int i = n % NX, j = (n / NX) % NY, k = n / (NX * NY);
                            want = expected[std::size_t(n)] && Overlap(x, x + 7, 95 + 10.0 * i, 105 + 10.0 * i)
                                   && Overlap(y, y + 7, 195 + 10.0 * j, 205 + 10.0 * j)
                                   && Overlap(z, z + 3, 7.5 + 5.0 * k, 12.5 + 5.0 * k);
                        }
                    bool straddles = false, overlaps = false;
                    // Both answers are expected to equal want: a box that touches a picked cell is
                    // reported as overlapping and as straddling at once.
                    list.ExtentOverlapAll(box, overlaps, straddles);
                    ASSERT_EQ(overlaps, want) << x << "," << y << "," << z;
                    ASSERT_EQ(straddles, want) << x << "," << y << "," << z;
                }
        // The working box: the picked centres' box when it has volume.
        TqmExtent limited;
        // For a pick whose centres have no volume, the expected Z range is still as good as open,
        // not a box collapsed to a plane or a point.
        list.LimitExtent(limited);
        if (populated) {
            EXPECT_DOUBLE_EQ(limited.MinX(), centres.MinX());
            EXPECT_DOUBLE_EQ(limited.MaxZ(), centres.MaxZ());
        } else
            EXPECT_LT(limited.MinZ(), -1e99);
    }
    QStringList status;
    selector.GetStatusText(status);
    ASSERT_EQ(status.size(), 3);
    EXPECT_EQ(status[0], QStringLiteral("3D Grid:         Units"));
    // Switched off: no restriction.
    record->Active = false;
    // Starts as false at a point far outside the grid, so only an answer of true written by the
    // list passes.
    bool in = false;
    list.PointInside(500, 500, 500, in);
    EXPECT_TRUE(in);
}

TEST(PickSelectors, VoxelPickSelectsTheVoxelsWhoseFieldMatches)
{
    // The expected identifiers below follow the block's order: 1 + i + 4j + 12k, which runs from 1
    // to 36.
    TekKvVoxels source;
    source.SetSilentDisplayName(QStringLiteral("Model"));
    // 4 x 3 x 3 voxels of 10 x 10 x 5 from (0, 0, 0); VAL is the layer.
    voxeltest::Fill(source.Voxels(), voxeltest::Block(4, 3, 3, 10, 5));
    TekKvVoxelEditParams params;
    TekVoxelSelectorVoxels selector(params);
    TekVoxelSelectors list;
    list.Add(&selector);
    auto *record = selector.Param();
    ASSERT_NE(record, nullptr);
    record->Active = true;
    // The settings keep a pointer to the model, which is declared first and so outlives the
    // record.
    record->EyeDropSettings().SrcVoxels = &source;

    // A float field is matched by Min and Max, an integer field by Value alone. The cases show it
    // by setting the unused side to 0, which would pick something else if it were read.
    struct Case
    {
        const char *Name;
        const char *Field;
        double Value, Min, Max;
        std::function<bool(int AId, int ALayer)> Picked;
    };
    // The two halves are needed together: rounding half up would turn 2.5 into 3, and cutting off
    // the fraction would turn 3.5 into 3. The missing field has a wide range and still must pick
    // nothing.
    const Case cases[] = {
        {"float range holding one layer", "VAL", 0, 1, 1, [](int, int l) { return l == 1; }},
        {"float range with its bounds", "VAL", 0, 1, 2, [](int, int l) { return l >= 1; }},
        {"integer, half to even (2.5 is 2)", "ID", 2.5, 0, 0, [](int id, int) { return id == 2; }},
        {"integer, half to even (3.5 is 4)", "ID", 3.5, 0, 0, [](int id, int) { return id == 4; }},
        {"missing field", "NOPE", 1, 0, 10, [](int, int) { return false; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TekKvVoxelsEyeDropSettings &s = record->EyeDropSettings();
        s.FieldName = QString::fromLatin1(c.Field);
        s.Value = c.Value;
        s.ValueMin = c.Min;
        s.ValueMax = c.Max;
        selector.UpdateSelection();
        int count = 0;
        for (double z = -2.3; z < 17; z += 1.1)
            for (double y = -3.1; y < 33; y += 2.3)
                for (double x = -4.3; x < 44; x += 2.9) {
                    // The lower sides are tested on the coordinates and the upper ones on the
                    // indices. Point (12, 5, 3) gives i = 1, j = 0, k = 0 and so the identifier 2.
                    // The steps of the loops never land on a voxel face, where the right answer
                    // would be open.
                    const int i = int(std::floor(x / 10)), j = int(std::floor(y / 10)), k = int(std::floor(z / 5));
                    const bool inBlock = x > 0 && y > 0 && z > 0 && i < 4 && j < 3 && k < 3;
                    const bool want = inBlock && c.Picked(1 + i + 4 * j + 12 * k, k);
                    bool in = true;
                    list.PointInside(x, y, z, in);
                    ASSERT_EQ(in, want) << x << "," << y << "," << z;
                }
        // Counted over the identifiers, not over the sample points, since several points fall into
        // one voxel. Layers hold 12 voxels, so identifier 12 is in layer 0 and 13 in layer 1.
        for (int id = 1; id <= 36; ++id)
            count += c.Picked(id, (id - 1) / 12);
        EXPECT_EQ(record->SelectedCount, count);
        EXPECT_DOUBLE_EQ(record->SelectedVolume, count * 500.0);
    }
}

TEST(SelectorScene, TheFileMeshStandsInTheSceneAndADragMovesWhatItSelects)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cube.obj"));
    {
        // A 20 x 20 x 20 cube, outward faces, in the file's axes (x east, y up, z south).
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        // The stream is destroyed before the file at the end of this block, so the text is flushed
        // and the file closed before the selector reads it.
        QTextStream out(&f);
        // The second number is up and the third is minus north. Corner v = 6 has the bits for
        // north and up, so it is written as 0 20 -20.
        for (int v = 0; v < 8; ++v)
            out << "v " << (v & 1 ? 20 : 0) << ' ' << (v & 4 ? 20 : 0) << ' ' << (v & 2 ? -20 : 0) << '\n';
        // Corners: bit 0 east, bit 1 north, bit 2 up (1-based in the file).
        const int faces[6][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5}, {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
        // Each square is cut along the diagonal from its first to its third corner, and both
        // triangles keep its turning direction, so the faces stay outward. Six squares give 12
        // triangles.
        for (const auto &q : faces) {
            out << "f " << q[0] << ' ' << q[1] << ' ' << q[2] << '\n';
            out << "f " << q[0] << ' ' << q[2] << ' ' << q[3] << '\n';
        }
    }
    QTemporaryDir root;
    TekKalvoraGlobal global(QStringLiteral("Kalvora3DTest"), root.path());
    global.SetActiveTool(std::make_shared<PickTestTool>(TekKvToolType::ttVoxelMoveFreeform));
    // Pixels are world metres: X easting, Y northing (or elevation on the
    // vertical plane).
    SetScreenPlaneIntersector([](int AX, int AY, bool AHorizontal, double APlane, osg::Vec3d &APoint) {
        // A scene point has elevation on Y and northing on Z, so the fixed plane fills Y for a
        // horizontal pick and Z for a vertical one.
        APoint = AHorizontal ? osg::Vec3d(EastingToSceneX(AX), APlane, NorthingToSceneZ(AY))
                             : osg::Vec3d(EastingToSceneX(AX), ElevationToSceneY(AY), APlane);
        return true;
    });
    // The intersector is set globally. A destructor clears it even when a failed ASSERT leaves the
    // test early, so it cannot leak into later tests.
    struct TRestore
    {
        ~TRestore() { SetScreenPlaneIntersector(nullptr); }
    } restore;

    TekKvVoxelEditParams params;
    TekVoxelSelectors list;
    // Declared before the set, as are the parameters and the list, so that all of them are still
    // there when the set is destroyed.
    TGLDummyCube sceneRoot(nullptr);
    TekVoxelSelectorSet set(params, list, &sceneRoot);
    // The set's constructor has filled the list itself, in a fixed order with the file selector
    // first and the surfaces last.
    ASSERT_EQ(list.Count(), 8);
    EXPECT_EQ(list.GetItem(0), &set.FreeformFile());
    EXPECT_EQ(list.GetItem(7), &set.Surfaces());
    auto *record = params.SelectorParamsFreeformFile().Item<TekVoxelSelectorParamFreeformFile>(0);
    ASSERT_NE(record, nullptr);
    record->Active = true;
    record->FileName = file;
    record->CenterX = 100;
    record->CenterY = 200;
    record->CenterZ = 10;
    // The cube's own size, so the mesh is used without stretching.
    record->SizeX = record->SizeY = record->SizeZ = 20;
    // Writing to the record alone moves nothing; this call carries its fields over to the selector
    // and its mesh in the scene.
    set.UpdateFreeformFile();
    TekGLSelectorFreeform *mesh = set.GLFile();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Parent(), set.GLRoot());
    EXPECT_EQ(set.GLRoot()->Parent(), &sceneRoot);
    EXPECT_TRUE(mesh->Visible());
    EXPECT_TRUE(mesh->MouseMovable());
    // 12 triangles with 3 vertices each; corners are not shared between them.
    EXPECT_EQ(mesh->VertexCount(), 36);
    EXPECT_FALSE(set.GLHori()->Visible()); // nothing digitised, record off

    // The file's origin stands at the record's centre: the cube spans 20 from it.
    auto expectSelects = [&](double AE, double AN, double AZ) {
        // The samples begin outside the cube on the low sides, end 5 or less short of 15 beyond
        // the high sides, and miss the faces. A failed ASSERT in here leaves only the lambda, and
        // the test goes on after the call.
        for (double z = AZ - 5.3; z < AZ + 25; z += 2.1)
            for (double y = AN - 15.7; y < AN + 35; y += 3.3)
                for (double x = AE - 15.9; x < AE + 35; x += 3.1) {
                    const bool want = x > AE && x < AE + 20 && y > AN && y < AN + 20 && z > AZ && z < AZ + 20;
                    bool in = false;
                    list.PointInside(x, y, z, in);
                    ASSERT_EQ(in, want) << x << "," << y << "," << z;
                }
    };
    expectSelects(100, 200, 10);
    const osg::Vec3d at0 = mesh->Position();
    EXPECT_DOUBLE_EQ(at0.x(), EastingToSceneX(100));
    EXPECT_DOUBLE_EQ(at0.z(), NorthingToSceneZ(200));

    // A drag in the map, then with Alt in elevation (taking Alt adds no jump).
    TShiftState none, alt;
    alt += TShiftStateItem::ssAlt;
    mesh->MouseDown(Qt::LeftButton, none, 100, 200);
    // The two moves add up to the whole shift from the button press: 20 + 10 = 30 east and -5 - 5
    // = -10 north, so the centre goes from (100, 200) to (130, 190).
    mesh->MouseMove(none, 120, 195);
    mesh->MouseMove(none, 130, 190);
    mesh->MouseMove(alt, 500, 40); // new reference point on the vertical plane
    // Only the 47 - 40 = 7 since the new reference point counts, so the elevation goes from 10 to
    // 17. The jump to pixel 500 leaves the easting at 130.
    mesh->MouseMove(alt, 500, 47);
    mesh->MouseUp(Qt::LeftButton, alt, 500, 47);
    EXPECT_DOUBLE_EQ(record->CenterX, 130);
    EXPECT_DOUBLE_EQ(record->CenterY, 190);
    EXPECT_DOUBLE_EQ(record->CenterZ, 17);
    EXPECT_DOUBLE_EQ(mesh->Position().x(), EastingToSceneX(130));
    EXPECT_DOUBLE_EQ(mesh->Position().y(), ElevationToSceneY(17));
    expectSelects(130, 190, 17);

    // Another tool: the mesh stays.
    global.SetActiveTool(std::make_shared<PickTestTool>(TekKvToolType::ttInfo));
    // The same gesture as before, with the mesh still visible and only the active tool changed.
    // Were the tool ignored, the centre would shift by 50.
    mesh->MouseDown(Qt::LeftButton, none, 0, 0);
    mesh->MouseMove(none, 50, 50);
    EXPECT_DOUBLE_EQ(record->CenterX, 130);
}

TEST(SelectorScene, TheVoxelModelHandsItsSelectorsToTheOctree)
{
    TekKvVoxels model;
    voxeltest::Fill(model.Voxels(), voxeltest::Block(2, 1, 1, 10, 10));
    // With false the selectors are made without scene objects, hence the null root below, while
    // the list still gets all eight.
    TekVoxelSelectorSet *set = model.Edit_CreateSelectors(false);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(model.Edit_Selectors().Count(), 8);
    EXPECT_EQ(set->GLRoot(), nullptr);
    // AddNew returns a more general type, and the static_cast is not checked at run time, so it
    // relies on this list holding coordinate records.
    auto *z = static_cast<TekVoxelSelectorParamCoord *>(model.Edit_Params().SelectorParamsCoords().AddNew());
    z->Active = true;
    // Neither axis nor comparison is set, so the defaults of a new record apply: with the value 4,
    // elevation 5 is selected and 3 is not.
    z->Value = 4;
    EXPECT_TRUE(model.Edit_PointSelected(1, 1, 5));
    EXPECT_FALSE(model.Edit_PointSelected(1, 1, 3));
    bool inside = false;
    // The octree asks through this handler, which must give the same answer as Edit_PointSelected
    // above.
    model.Voxels().OnPointInside(1, 1, 5, inside);
    EXPECT_TRUE(inside);
    model.Edit_FreeSelectors();
    EXPECT_EQ(model.Edit_Selectors().Count(), 0);
}

TEST(PickSelectors, GridPickRecordStoresItsEyeDropSettings)
{
    // A new record saves "all" (1), the profile buffer on and face growth (0).
    TekVoxelSelectorParamGrid3D fresh;
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("SelectorParam"));
    doc.appendChild(node);
    fresh.SaveXML(doc, node);
    const QDomElement eye = node.firstChildElement(QStringLiteral("EyeDropSettings"));
    ASSERT_FALSE(eye.isNull());
    EXPECT_EQ(eye.firstChildElement(QStringLiteral("EyeDropMode")).text(), QStringLiteral("1"));
    EXPECT_EQ(eye.firstChildElement(QStringLiteral("GrowMode")).text(), QStringLiteral("0"));
    EXPECT_FALSE(eye.firstChildElement(QStringLiteral("UseProfile")).isNull());

    TekVoxelSelectorParamGrid3D edited;
    edited.Active = true;
    // Mode 2 differs from the 1 that a new record saves, so the check after loading cannot pass on
    // a default.
    edited.EyeDropSettings().EyeDropMode = 2;
    edited.EyeDropSettings().ValueMin = 1.5;
    edited.EyeDropSettings().SeedIndexY = 4;
    QDomDocument doc2;
    QDomElement node2 = doc2.createElement(QStringLiteral("SelectorParam"));
    doc2.appendChild(node2);
    edited.SaveXML(doc2, node2);
    TekVoxelSelectorParamGrid3D loaded;
    // Read from the very element written above, into a separate record, so the values can only
    // have come through the XML.
    loaded.LoadXML(doc2, node2, QChar('.'));
    EXPECT_TRUE(loaded.Active);
    EXPECT_EQ(loaded.EyeDropSettings().EyeDropMode, 2);
    EXPECT_DOUBLE_EQ(loaded.EyeDropSettings().ValueMin, 1.5);
    EXPECT_EQ(loaded.EyeDropSettings().SeedIndexY, 4);
}

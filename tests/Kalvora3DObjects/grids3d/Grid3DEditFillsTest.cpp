// The grid editor's selection fills through the 3D grid object: a polygon
// digitized in the scene, the eye dropper reading another grid, a vector
// theme blended by covered fraction and Blend Multiple on Apply; each edit
// changes exactly the expected nodes and undo brings them back.
#include "Grid3DTestGrids.h"
#include "kvAnsweredRequest.h"
#include "kvGridEditorFills.h"
#include "kvKalvoraSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

using namespace grid3dtest;

namespace {

using TNode = std::tuple<int, int, int>;

// Saves the grid under the project's directory and returns the path. The 3D object is then created
// from that file, while the caller keeps its own grid to compute expectations from.
QString WriteFillGrid(TProject &AProject, TGrid &AGrid, const QString &AName)
{
    const QString file = AProject.Dir.filePath(AName);
    AGrid.SaveGRD3Binary(file);
    return file;
}

// An edit log with undo through the grid editor engine.
class TFillLog : public IekGridEditLog
{
public:
    // Oldest edit first. Each pair owns the settings and the node changes of one applied edit,
    // which is what is needed to reverse it.
    std::vector<std::pair<std::unique_ptr<TekGridEditorSettings>, std::unique_ptr<TekEditNodeChanges>>> Entries;
    void AddGridEntry(std::unique_ptr<TekGridEditorSettings> ASettings, std::unique_ptr<TekEditNodeChanges> AChanges,
                      bool AUndoing, bool ARedoing) override
    {
        // Changes reported during an undo or redo are dropped, so replaying an entry never logs a
        // new one.
        if (!AUndoing && !ARedoing)
            Entries.emplace_back(std::move(ASettings), std::move(AChanges));
    }
    bool Undo(TGrid &AGrid)
    {
        if (Entries.empty())
            return false;
        // Both pointers are moved out of the last entry, which leaves it hollow. It has to be
        // popped right after, and each entry can be undone only once.
        GridEditor()->ApplyEditNodeChanges(AGrid, std::move(Entries.back().first), std::move(Entries.back().second),
                                           true, false, false);
        Entries.pop_back();
        return true;
    }
};

// Installs process-wide editor hooks for one test. They point at this object's own log, so the
// session must stay alive while the grid is edited.
struct TFillSession
{
    TFillLog Log;
    TFillSession()
    {
        TekKvGrid3D::SetGridEditLog(&Log);
        // Redo is refused with false. Undo reports whether there was an entry left to take back.
        TekKvGrid3D::SetGridEditReplay([this](TGrid &AGrid, bool ARedo) { return !ARedo && Log.Undo(AGrid); });
    }
    ~TFillSession()
    {
        TekKvGrid3D::SetGridEditLog(nullptr);
        TekKvGrid3D::SetGridEditReplay(nullptr);
        // The tests set these hooks themselves, with lambdas that capture their local variables by
        // reference. Clearing them here keeps a later test in the same process from calling into
        // dead locals.
        SetGridEditDigitizedPoints({});
        KvObjectEditors().RegisterPartOf<TekMultiBlendRun>(TekMultiBlendRun::Key(), {});
        SetVectorThemeFinder({});
        KvObjectEditors().RegisterPartOf<TekKvGrid3DPickRequest>(TekKvGrid3DPickRequest::Key(), {});
    }
};

// The nodes whose value differs from the start, with their new values.
std::map<TNode, double> Changed(const TGrid &AGrid, const TGrid &AStart)
{
    // Compares exactly, without tolerance, so even a tiny unwanted change counts. Both grids must
    // have the same dimensions, because the indices of the first are used to read the second.
    std::map<TNode, double> m;
    for (int k = 0; k < AGrid.NumNodesZ(); ++k)
        for (int j = 0; j < AGrid.NumNodesY(); ++j)
            for (int i = 0; i < AGrid.NumNodesX(); ++i)
                if (AGrid.GetValue(i, j, k) != AStart.GetValue(i, j, k))
                    m[{i, j, k}] = AGrid.GetValue(i, j, k);
    return m;
}

// Equal sizes plus every expected node being found means that the two node sets are identical, so
// a stray changed node fails as surely as a missing one. A failed assertion leaves only this
// helper and the test carries on.
void ExpectNear(const std::map<TNode, double> &AExpected, const std::map<TNode, double> &AActual, const char *ACase)
{
    SCOPED_TRACE(ACase);
    ASSERT_EQ(AExpected.size(), AActual.size());
    for (const auto &[node, v] : AExpected) {
        auto it = AActual.find(node);
        ASSERT_NE(it, AActual.end()) << std::get<0>(node) << "," << std::get<1>(node) << "," << std::get<2>(node);
        EXPECT_NEAR(v, it->second, 1e-4) << std::get<0>(node) << "," << std::get<1>(node) << "," << std::get<2>(node);
    }
}

// Even-odd test: counts the edges crossed by a ray going right from the point. For (1040, 2030) in
// the test's triangle, the edge from (1013, 2004) to (1094, 2031) is crossed at x = 1091, which
// lies to the right and toggles. The edge from (1041, 2087) to (1013, 2004) is met at about
// 1021.8, to the left, so the point is inside.
bool InTriangle(double x, double y, const std::vector<std::pair<double, double>> &P)
{
    bool in = false;
    // b trails a and starts at the last vertex, which closes the polygon. The first condition
    // skips horizontal edges, so the division below never has a zero denominator.
    for (size_t a = 0, b = P.size() - 1; a < P.size(); b = a++)
        if ((P[a].second > y) != (P[b].second > y)
            && x < (P[b].first - P[a].first) * (y - P[a].second) / (P[b].second - P[a].second) + P[a].first)
            in = !in;
    return in;
}

// A theme of slabs: rectangles extruded from AElevation by AHeight.
class SlabTheme : public TekKvObject, public IekGridEditVectorTheme
{
public:
    SlabTheme() : TekKvObject(nullptr) {}
    QObject *CreateEditor() override { return nullptr; }
    // Returned as the point type. The blend test switches it between 8 and 9 to run the same slab
    // as an extruded solid and as a freeform.
    int Type = 8;
    std::vector<TekVectorThemeFeature> Features;
    TekVectorShapeType ShapeType() const override { return TekVectorShapeType::stPolygon; }
    double PipeRadius() const override { return 1; }
    int PointType() const override { return Type; }
    double PointScaleX() const override { return 1; }
    double PointScaleY() const override { return 1; }
    double PointScaleZ() const override { return 1; }
    int FeatureCount() const override { return static_cast<int>(Features.size()); }
    // The index is not checked, and the reference is valid only until another slab is added.
    const TekVectorThemeFeature &Feature(int AIndex) const override { return Features[static_cast<size_t>(AIndex)]; }
    std::shared_ptr<const IekVectorThemeAttributes> Attributes() const override { return nullptr; }
    // Adds a feature with a single part of four corners, in order around the rectangle and without
    // repeating the first. The bounds are taken from the arguments as given, so the lower corner
    // must come first.
    void Slab(double X0, double Y0, double X1, double Y1, double AElevation, double AHeight)
    {
        TekVectorThemeFeature f;
        f.Parts = {0};
        for (auto [x, y] : {std::pair{X0, Y0}, {X1, Y0}, {X1, Y1}, {X0, Y1}}) {
            f.Coords.push_back(float(x));
            f.Coords.push_back(float(y));
            f.ZFitted.push_back(0);
        }
        f.MinX = float(X0);
        f.MaxX = float(X1);
        f.MinY = float(Y0);
        f.MaxY = float(Y1);
        f.Elevation = AElevation;
        f.ValueScaleZ = AHeight;
        Features.push_back(f);
    }
};

} // namespace

TEST(Grid3DEditFills, DigitizedPolygonAndEyeDropperChangeExactlyTheirNodes)
{
    TProject p;
    // Declared after the project, so it is destroyed first and the hooks are cleared while the
    // project still exists.
    TFillSession session;
    // Nodes from (1000, 2000, -100), spacings 10, 10, 2.
    auto grid = MakeGrid(12, 10, 4, [](int i, int j, int k) { return 1000.0 + i * 100 + j * 10 + k; });
    TekKvGrid3D *g = CreateGrid3DFromGridFile(WriteFillGrid(p, *grid, QStringLiteral("e.grd3")), QStringLiteral("E"));
    // The grid the eye dropper reads: same geometry, other values.
    auto source = MakeGrid(12, 10, 4, [](int i, int j, int k) { return double((i + 2 * j + k) % 5); });
    TekKvGrid3D *src =
        CreateGrid3DFromGridFile(WriteFillGrid(p, *source, QStringLiteral("s.grd3")), QStringLiteral("S"));
    ASSERT_NE(g, nullptr);
    ASSERT_NE(src, nullptr);
    g->StartEditing();
    TGrid start(TGridValueType::gvtSingle);
    // Snapshot taken before the first edit. Every later comparison, including the ones after undo,
    // is made against it.
    start.Assign(*g->Grid());
    TekGridEditorSettings &s = *g->EditSettings();

    // A triangle digitized in the scene selects whole columns.
    const std::vector<std::pair<double, double>> triangle = {{1013, 2004}, {1094, 2031}, {1041, 2087}};
    SetGridEditDigitizedPoints([&] { return triangle; });
    s.Geometry = TekGridEditGeometry::gegPolyHori;
    s.Algorithm = TekGridEditAlgorithm::geaAddValue;
    s.AddValue = 0.5;
    std::map<TNode, double> expected;
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 12; ++i)
                if (InTriangle(1000 + 10.0 * i, 2000 + 10.0 * j, triangle))
                    expected[{i, j, k}] = start.GetValue(i, j, k) + 0.5;
    // Guards against a vacuous pass. Each selected column adds four nodes, so more than 40 means
    // at least 11 columns.
    ASSERT_GT(expected.size(), 40u);
    g->EditApply();
    ExpectNear(expected, Changed(*g->Grid(), start), "digitized polygon");
    g->EditUndo();
    EXPECT_TRUE(Changed(*g->Grid(), start).empty());

    // The eye dropper picks by the clicked grid's values, not the edited one's.
    TekKvAnsweredRequest<TekKvGrid3DPickRequest> pick(TekKvGrid3DPickRequest::Key(),
                                                      [&](TekKvGrid3DPickRequest &APick) {
                                                          EXPECT_EQ(APick.Grid3D, src);
                                                          APick.Settings->EyeDropMode = 1;
                                                          // The source holds whole numbers from 0 to 4, so
                                                          // this range picks the nodes with 1 and 2. The
                                                          // limits fall between values, so it does not matter
                                                          // whether they are inclusive.
                                                          APick.Settings->ValueMin = 0.5;
                                                          APick.Settings->ValueMax = 2.5;
                                                          return true;
                                                      });
    s.Algorithm = TekGridEditAlgorithm::geaSetValue;
    s.SetValue = 7;
    s.SetBlank = s.SetBlanks = s.SetBlanksOnly = false;
    // The click hits node (1, 1, 1), whose source value is (1 + 2 + 1) % 5 = 4. That is outside
    // the range, so the selection has to come from the answered settings and not from the clicked
    // value.
    g->EditSelectNodes(1010, 2010, -98, src);
    EXPECT_EQ(s.Geometry, TekGridEditGeometry::gegEyeDropper);
    EXPECT_EQ(s.EyeDropSettings.SrcGrid3D, src);
    expected.clear();
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 12; ++i)
                if (const double v = source->GetValue(i, j, k); v > 0.5 && v < 2.5)
                    expected[{i, j, k}] = 7;
    // The selection is already computed before Apply. All edited values start at 1000 or more, so
    // writing 7 makes every picked node count as changed.
    EXPECT_EQ(g->EditNodeChanges()->Count(), int(expected.size()));
    g->EditApply();
    ExpectNear(expected, Changed(*g->Grid(), start), "eye dropper");
    g->EditUndo();
    EXPECT_TRUE(Changed(*g->Grid(), start).empty());
    g->StopEditing();
}

TEST(Grid3DEditFills, VectorThemesBlendByCoveredFractionAndBlendMultipleRunsOnApply)
{
    TProject p;
    TFillSession session;
    // With a constant 10 everywhere, a blended value depends only on the covered fraction.
    auto grid = MakeGrid(8, 6, 3, [](int, int, int) { return 10.0; });
    TekKvGrid3D *g = CreateGrid3DFromGridFile(WriteFillGrid(p, *grid, QStringLiteral("b.grd3")), QStringLiteral("B"));
    ASSERT_NE(g, nullptr);
    g->StartEditing();
    TGrid start(TGridValueType::gvtSingle);
    start.Assign(*g->Grid());
    // Every layer whole; in X the slab ends two thirds into the cell of node 2
    // (cells 1015..1025, the sub-cell centres of the default sample factor 3
    // at 1016.7, 1020 and 1023.3).
    SlabTheme theme;
    // Without project settings the scale is 1 and the slab reaches from -101 to -91, past the
    // cells of the layers at -100, -98 and -96.
    const double vs = ProjectSettings() ? ProjectSettings()->VerticalScale() : 1.0;
    theme.Slab(985, 1985, 1022, 2100, -101, 10 * vs);
    SetVectorThemeFinder(
        [&](const QString &AName) -> TekKvObject * { return AName == QStringLiteral("slabs") ? &theme : nullptr; });
    TekGridEditorSettings &s = *g->EditSettings();
    s.Geometry = TekGridEditGeometry::gegVector;

    // Blend Value with a solid theme: by covered fraction, the stored setting
    // untouched; other algorithms change whole nodes.
    s.BlendMode = TekGridEditValueMode::gevmValue;
    s.BlendValue = 70;
    s.VectorSettings.SrcObject = &theme;
    s.VectorSettings.Relative = false;
    struct Case
    {
        const char *Name;
        int Type;
        TekGridEditAlgorithm Algorithm;
        // Two of the three sample centres lie below 1022, so blending 10 towards 70 gives 10 + 60
        // * 2 / 3 = 50. The exact length fraction of 0.7 would give 52, so the sampling itself is
        // checked.
        double Node2; // the value of the two-thirds covered column
    };
    using A = TekGridEditAlgorithm;
    const Case cases[] = {{"extruded solid", 8, A::geaBlendValue, 10 + 60 * 2.0 / 3},
                          {"freeform", 9, A::geaBlendValue, 10 + 60 * 2.0 / 3},
                          {"set value: whole nodes", 8, A::geaSetValue, 70}};
    // Same number as the blend value, so fully covered columns end at 70 in every case and only
    // column 2 tells the cases apart.
    s.SetValue = 70;
    s.SetBlank = s.SetBlanks = s.SetBlanksOnly = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        theme.Type = c.Type;
        s.Algorithm = c.Algorithm;
        g->EditApply();
        std::map<TNode, double> expected;
        // Only columns 0 to 2 are expected to change, because the cell of node 3 begins at 1025,
        // beyond the slab's edge at 1022.
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 6; ++j)
                for (int i = 0; i < 3; ++i)
                    expected[{i, j, k}] = i == 2 ? c.Node2 : 70;
        ExpectNear(expected, Changed(*g->Grid(), start), c.Name);
        EXPECT_FALSE(s.VectorSettings.Relative);
        g->EditUndo();
        EXPECT_TRUE(Changed(*g->Grid(), start).empty());
    }

    // Blend Multiple asks on Apply only; a cancelled run changes nothing.
    theme.Type = 8;
    s.Algorithm = TekGridEditAlgorithm::geaBlendMultiple;
    s.GridBlendSettings.Clear();
    // The theme is given by name and resolved through the finder set above. Blending towards 40
    // makes the partly covered column 10 + 30 * 2 / 3 = 30.
    s.GridBlendSettings.Add(std::make_unique<TekKvGridBlendSetting>(QStringLiteral("slabs"), 0, 40, "(none)", "(none)",
                                                                    TekGridEditPipeMode::gepmPipe, 0, 0, 0));
    int asked = 0;
    // Captured by reference, so changing it later turns the same handler from cancelling to
    // accepting.
    bool proceed = false;
    TekKvAnsweredRequest<TekMultiBlendRun> blend(TekMultiBlendRun::Key(), [&](TekMultiBlendRun &ARun) {
        ++asked;
        ARun.SampleFactor = 3;
        ARun.BlockSize = 30;
        return proceed;
    });
    g->EditUpdatePreview();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(g->EditNodeChanges()->Count(), 0);
    g->EditApply();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Changed(*g->Grid(), start).empty());
    // The earlier cases were all undone and their entries popped, so an empty log shows that the
    // cancelled run recorded nothing.
    EXPECT_TRUE(session.Log.Entries.empty());
    proceed = true;
    g->EditApply();
    EXPECT_EQ(asked, 2);
    std::map<TNode, double> expected;
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i < 3; ++i)
                expected[{i, j, k}] = i == 2 ? 10 + 30 * 2.0 / 3 : 40;
    ExpectNear(expected, Changed(*g->Grid(), start), "blend multiple");
    // The whole run is logged as one entry, so a single undo must restore every node.
    ASSERT_EQ(session.Log.Entries.size(), 1u);
    g->EditUndo();
    EXPECT_TRUE(Changed(*g->Grid(), start).empty());
    g->StopEditing();
}

// Blend Multiple: the features of several vector themes blended into a 3D
// grid. Every row of the blend list marks its nodes with the vector fill; the
// grid is then cut into square blocks in plan that worker threads compute:
// every node touched by a row is sampled by n^3 sub-samples, each taking the
// value of the contained feature with the highest sort value, and the node
// gets their mean blended with its old value by the covered fraction.
//
// Attribute values are read once per feature on the calling thread; the
// workers only read the prepared features, the grid and the marks.
#include "kvGridEditor.h"
#include "kvGridEditorFills.h"

#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvObject.h"
#include "kvObjectEditors.h"
#include "kvWaitCursor.h"
#include "qmGrid.h"
#include "qmProgress.h"

#include <QDateTime>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace kvgridfill;

namespace {

// One slot serves both SetVectorThemeFinder and FindTheme. As a local static it is constructed on
// first use, so it does not depend on the initialization order of globals.
TVectorThemeFinder &FinderSlot()
{
    static TVectorThemeFinder slot;
    return slot;
}

TekKvObject *FindTheme(const QString &AName)
{
    // An installed finder replaces the default lookup entirely: if it returns null, the scene is
    // not searched as well. Setting an empty function brings the default back.
    if (FinderSlot())
        return FinderSlot()(AName);
    return TekKalvoraManager::GetKvObject(
        AName, [](TekKvObject *o) { return dynamic_cast<IekGridEditVectorTheme *>(o) != nullptr; });
}

// A field name equal to this text is treated like an empty one: the row then keeps its fixed
// value, or its features stay unsorted.
const QString kNoField = QStringLiteral("(none)");
constexpr double kNoSort = -657434.0; // below every sort value

enum class TContain { None, Pipe, Box, Polygon };

// One feature of one row, ready for the workers.
struct TBlendFeature
{
    // Index of the blend row; it selects the mark array in TBlendInput::RowMarks, so it must match
    // the row order used there.
    int Row = 0;
    double Value = 0;
    // A feature without a sort value keeps kNoSort. It can still win a sub-sample, but only where
    // no contained feature has a higher value.
    double Sort = kNoSort;
    TContain Contain = TContain::None;
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0; // plan reach
    double MinZ = -1e300, MaxZ = 1e300;            // vertical reach
    // Half-open index range into TBlendInput::Segments. Indices stay valid while that vector grows
    // during preparation, which pointers would not.
    int SegBegin = 0, SegEnd = 0;                  // segments
    int PartBegin = 0, PartEnd = 0;                // polygon parts
    double R2 = 0, HW = 0, U = 0, D = 0;           // pipe and box
    // The default range is empty (ZHi below ZLo), so the polygon test rejects every height until
    // the real range is filled in.
    double ZLo = 0, ZHi = -1;                      // polygon
};

// One polygon ring, borrowed and not copied: XY points into the Coords of a theme's feature, so
// that vector must stay alive and unchanged until the workers have finished.
struct TPart
{
    const float *XY;
    int Count;
};

// What the workers share. The calling thread fills it completely before the parallel part starts;
// from then on it is only read, which is why BlendBlock needs no locks.
struct TBlendInput
{
    const TGrid *Grid = nullptr;
    const TekGridEditNodeSink *Sink = nullptr;
    std::vector<TBlendFeature> Features;
    std::vector<TSegment> Segments;
    std::vector<TPart> Parts;
    std::vector<std::vector<std::uint8_t>> RowMarks; // empty: the row marks nothing
    // Per node, the number of rows that mark it, capped at 255. BlendBlock only tests it for zero,
    // to skip untouched nodes before doing any costlier work.
    std::vector<std::uint8_t> Global;
    int N = 1;
    double DX = 0, DY = 0, DZ = 0;
};

// Exact test of one point against one feature. It assumes the caller has already discarded
// features out of reach, and it stops at the first segment or part that holds the point.
bool Contains(const TBlendInput &I, const TBlendFeature &F, double AX, double AY, double AZ)
{
    switch (F.Contain) {
    case TContain::Pipe:
        for (int s = F.SegBegin; s < F.SegEnd; ++s) {
            // InSpan sets d2 only when it returns true, so the comparison must come second. For a
            // segment from (0,0,0) to (10,0,0) and the point (4,1,1), t is 40 and d2 is 18 -
            // 1600/100 = 2, which is inside a pipe of radius 2 (R2 = 4).
            double d2 = 0;
            if (I.Segments[static_cast<size_t>(s)].InSpan(AX, AY, AZ, d2) && d2 < F.R2)
                return true;
        }
        return false;
    case TContain::Box:
        for (int s = F.SegBegin; s < F.SegEnd; ++s)
            if (I.Segments[static_cast<size_t>(s)].InBox(AX, AY, AZ, F.HW, F.U, F.D))
                return true;
        return false;
    case TContain::Polygon:
        // Both height limits are inclusive. The cheap height check comes before the edge loop,
        // whose cost grows with the vertex count.
        if (AZ < F.ZLo || AZ > F.ZHi)
            return false;
        for (int p = F.PartBegin; p < F.PartEnd; ++p) {
            const TPart &part = I.Parts[static_cast<size_t>(p)];
            if (InPolygon(part.XY, part.Count, AX, AY))
                return true;
        }
        return false;
    default: return false;
    }
}

struct TBlock
{
    // Node index ranges with both ends included, unlike the half-open ranges of the features.
    int X0, X1, Y0, Y1;
    double MinX, MaxX, MinY, MaxY; // plan extent for picking features
};

// One block: the changes of its nodes in node order.
void BlendBlock(const TBlendInput &I, const TBlock &B, std::vector<TekEditNodeChange> &AOut)
{
    const TGrid &G = *I.Grid;
    // Features whose plan reach touches the block, found once so that the node loop does not scan
    // the whole feature list. They are collected in ascending order, and the tie rule further down
    // relies on that order.
    std::vector<int> near;
    for (int k = 0; k < static_cast<int>(I.Features.size()); ++k) {
        const TBlendFeature &f = I.Features[static_cast<size_t>(k)];
        if (f.Contain != TContain::None && f.MaxX >= B.MinX && f.MinX <= B.MaxX && f.MaxY >= B.MinY && f.MinY <= B.MaxY)
            near.push_back(k);
    }
    if (near.empty())
        return;
    // Reused for every node; the reserve covers the largest possible count, so the inner loops do
    // not allocate.
    std::vector<const TBlendFeature *> active;
    active.reserve(near.size());
    const int n = I.N;
    const double n3 = static_cast<double>(n) * n * n;
    for (int iz = 0; iz < G.NumNodesZ(); ++iz) {
        const double z = G.CellMidZ(iz);
        for (int iy = B.Y0; iy <= B.Y1; ++iy) {
            const double y = G.CellMidY(iy);
            for (int ix = B.X0; ix <= B.X1; ++ix) {
                const std::int64_t node = G.NodeIndex(ix, iy, iz);
                if (I.Global[static_cast<size_t>(node)] == 0)
                    continue;
                const double x = G.CellMidX(ix);
                const double v = G.GetValue(ix, iy, iz);
                // The limits are tested against the node's centre and old value, not per
                // sub-sample: a node is either blended as a whole or left alone.
                if (!I.Sink->NodeWithinLimits(x, y, z, v))
                    continue;
                active.clear();
                for (int k : near) {
                    const TBlendFeature &f = I.Features[static_cast<size_t>(k)];
                    // A feature counts only at nodes its own row has marked, even when another row
                    // has marked the node. An empty array means the row marked nothing, so it must
                    // be checked before it is indexed.
                    const std::vector<std::uint8_t> &marks = I.RowMarks[static_cast<size_t>(f.Row)];
                    // Only features that reach the node's cell can hold a sub-sample.
                    if (!marks.empty() && marks[static_cast<size_t>(node)] != 0 && f.MaxX >= x - I.DX / 2
                        && f.MinX <= x + I.DX / 2 && f.MaxY >= y - I.DY / 2 && f.MinY <= y + I.DY / 2
                        && f.MaxZ >= z - I.DZ / 2 && f.MinZ <= z + I.DZ / 2)
                        active.push_back(&f);
                }
                if (active.empty())
                    continue;
                int covered = 0;
                double sum = 0;
                for (int a = 0; a < n; ++a) {
                    // Sub-samples sit at the centres of n equal slices of the cell. With n = 2, DZ
                    // = 10 and z = 100 they lie at 97.5 and 102.5; with n = 1 the single sample is
                    // the node itself.
                    const double pz = z - I.DZ / 2 + I.DZ * (2 * a + 1) / (2.0 * n);
                    for (int b = 0; b < n; ++b) {
                        const double py = y - I.DY / 2 + I.DY * (2 * b + 1) / (2.0 * n);
                        for (int c = 0; c < n; ++c) {
                            const double px = x - I.DX / 2 + I.DX * (2 * c + 1) / (2.0 * n);
                            double best = kNoSort;
                            const TBlendFeature *winner = nullptr;
                            // Using >= lets features without a sort value win at all, since best
                            // starts at kNoSort, and gives ties to the later feature, meaning the
                            // later row or the later feature within a row. With sort values 5, 7
                            // and 7 all containing the point, the third wins. The sort comparison
                            // comes first because it is far cheaper than Contains.
                            for (const TBlendFeature *f : active)
                                if (f->Sort >= best && Contains(I, *f, px, py, pz)) {
                                    winner = f;
                                    best = f->Sort;
                                }
                            if (winner) {
                                ++covered;
                                sum += winner->Value;
                            }
                        }
                    }
                }
                // A marked node whose sub-samples all miss gets no change record, so its old value
                // stands.
                if (covered == 0)
                    continue;
                // The mean covers only the hit sub-samples; the misses act through the weight
                // instead. With n = 2 and two hits of values 10 and 20, the mean is 15 and the
                // weight 2/8 = 0.25.
                const double mean = sum / covered;
                const double w = std::min(covered / n3, 1.0);
                TekEditNodeChange ch;
                I.Sink->MakeNodeChange(ch, ix, iy, iz, x, y, z, v, I.DX, I.DY, I.DZ, 0.0, mean, w);
                AOut.push_back(ch);
            }
        }
    }
}

} // namespace

void SetVectorThemeFinder(TVectorThemeFinder AFinder)
{
    FinderSlot() = std::move(AFinder);
}

// Interactive entry: asks for the run parameters, then hands over to the overload below. The
// changes are cleared first, so a cancelled run returns false with an empty list. True means the
// run was carried out, not that any node changed.
bool TekKvGridEditor::BlendMultiFillEditNodeChanges(const TGrid &AGrid, const TekGridEditorSettings &ASettings,
                                                    TekEditNodeChanges &AEditNodeChanges)
{
    AEditNodeChanges.Clear();
    TekMultiBlendRun run;
    if (!KvObjectEditors().RunRequest(TekMultiBlendRun::Key(), &run))
        return false;
    BlendMultiFillEditNodeChanges(AGrid, ASettings, AEditNodeChanges, run);
    return true;
}

// Runs in a fixed order: mark the nodes of each row, prepare the features, cut the blocks, compute
// them in parallel, then join the results. The first two steps use members of this editor and the
// theme objects, so they stay on the calling thread.
void TekKvGridEditor::BlendMultiFillEditNodeChanges(const TGrid &AGrid, const TekGridEditorSettings &ASettings,
                                                    TekEditNodeChanges &AEditNodeChanges, const TekMultiBlendRun &ARun)
{
    WriteLogLine(QStringLiteral("Multi blend start"));
    const QDateTime start = QDateTime::currentDateTime();
    AEditNodeChanges.Clear();
    // Returns before any member is touched, so there is nothing to restore; the caller gets an
    // empty change list.
    if (!AGrid.Is3D() || AGrid.Empty() || !AGrid.HasValues())
        return;
    // Out-of-range factors are pulled in, not rejected: 0 becomes 1 and 9 becomes 5. The cost
    // grows with the cube, up to 125 sub-samples per node.
    const int n = std::clamp(ARun.SampleFactor, 1, 5);
    // The sample factor holds n for the run and 3 again afterwards, however
    // the run ends.
    struct TRestore
    {
        // The destructor also runs when a fill throws, so mark-only mode cannot leak into later
        // fills. Filled holds the flag as it was before the first row reset it.
        TekKvGridEditor *E;
        bool Filled;
        ~TRestore()
        {
            E->FSampleFactor = 3;
            E->FMarkOnly = false;
            E->FOnOffGridFilled = Filled;
        }
    } restore{this, FOnOffGridFilled};
    FSampleFactor = n;

    const TekKvGridBlendSettings &rows = ASettings.GridBlendSettings;
    const int rowCount = rows.Count();
    const std::size_t nodes = static_cast<std::size_t>(AGrid.NumNodes());
    TBlendInput I;
    I.Grid = &AGrid;
    I.N = n;
    // Spacings are used as cell sizes from here on, so their sign is dropped.
    I.DX = std::abs(AGrid.NodeSpacingX());
    I.DY = std::abs(AGrid.NodeSpacingY());
    I.DZ = std::abs(AGrid.NodeSpacingZ());
    I.RowMarks.resize(static_cast<size_t>(rowCount));
    std::vector<const IekGridEditVectorTheme *> themes(static_cast<size_t>(rowCount), nullptr);

    // The nodes each row selects, by the vector fill (its changes are not
    // used). A row without theme marks nothing and keeps its place.
    {
        TekEditNodeChanges scratch;
        for (int r = 0; r < rowCount; ++r) {
            const TekKvGridBlendSetting *row = rows.Items(r);
            TekKvObject *object = FindTheme(row->VectorThemeName);
            // Gives null both for a name that was not found and for an object that is no vector
            // theme; later loops test this entry to skip the row.
            themes[static_cast<size_t>(r)] = dynamic_cast<const IekGridEditVectorTheme *>(object);
            if (!themes[static_cast<size_t>(r)])
                continue;
            // Each row starts from a fresh copy of the run's settings, so nothing carries over
            // from the previous row. Geometry and mode are set after FillFromMultiBlend so that
            // they hold whatever the row brings.
            TekGridEditorSettings copy;
            copy.Assign(&ASettings);
            copy.FillFromMultiBlend(row);
            copy.Geometry = TekGridEditGeometry::gegVector;
            copy.SetMode = TekGridEditValueMode::gevmValue; // the marks need no attribute values
            copy.VectorSettings.SrcObject = object;
            // Reset for every row, so that the flag left by the previous row's fill does not count
            // for this one.
            FOnOffGridFilled = false;
            FMarkOnly = true; // only the marks count
            FillEditNodeChanges(AGrid, copy, scratch);
            FMarkOnly = false;
            // The marks are copied out because the next row's fill works with the same FOnOffGrid
            // member. One byte per node is read, in the node order that BlendBlock uses for its
            // index.
            if (FOnOffGrid && FOnOffGrid->HasValues())
                I.RowMarks[static_cast<size_t>(r)].assign(FOnOffGrid->ValuesByte(), FOnOffGrid->ValuesByte() + nodes);
        }
    }
    I.Global.assign(nodes, 0);
    for (const auto &marks : I.RowMarks)
        if (!marks.empty())
            for (std::size_t i = 0; i < nodes; ++i)
                I.Global[i] = static_cast<std::uint8_t>(std::min(255, I.Global[i] + (marks[i] != 0)));

    // The features of every row, with their values and sort values read once.
    const double verticalScale =
        ProjectSettings() && ProjectSettings()->VerticalScale() != 0 ? ProjectSettings()->VerticalScale() : 1.0;
    for (int r = 0; r < rowCount; ++r) {
        const IekGridEditVectorTheme *theme = themes[static_cast<size_t>(r)];
        if (!theme)
            continue;
        const TekKvGridBlendSetting *row = rows.Items(r);
        const bool useValue = !row->BlendValueField.isEmpty() && row->BlendValueField != kNoField;
        const bool useSort = !row->BlendSortField.isEmpty() && row->BlendSortField != kNoField;
        std::shared_ptr<const IekVectorThemeAttributes> attributes;
        // The table is fetched only when a field is really used. Without it, features also stay
        // unsorted.
        if (useValue || useSort)
            attributes = theme->Attributes(); // offline: every feature keeps the row's value
        const bool pipeTheme = theme->PointType() == 10 || theme->ShapeType() == TekVectorShapeType::stPolylineBox;
        const bool polygonTheme = theme->PointType() == 8 || theme->PointType() == 9;
        for (int k = 0; k < theme->FeatureCount(); ++k) {
            const TekVectorThemeFeature &src = theme->Feature(k);
            TBlendFeature f;
            f.Row = r;
            f.Value = row->BlendValue;
            if (attributes) {
                // The try block is per feature: a failed look-up is logged and the feature stays
                // in the blend with what it has so far. If reading the value throws, its sort
                // value is not read either, and the loop goes on with the next feature.
                try {
                    double v = 0;
                    if (useValue && attributes->NumberById(src.IDStr, row->BlendValueField, v))
                        f.Value = v;
                    if (useSort && attributes->NumberById(src.IDStr, row->BlendSortField, v))
                        f.Sort = v;
                } catch (const kv::EKvError &e) {
                    LogCaught(QStringLiteral("TekKvGridEditor"), QStringLiteral("Blend Multiple look-up"));
                    if (TekKalvoraGlobal *g = KalvoraGlobal())
                        g->ShowStatusText(e.Message());
                }
            }
            // How far the shape extends sideways beyond its vertices. It stays 0 for polygons,
            // which lie within theirs.
            double reach = 0;
            // When neither this branch nor the polygon branch applies, Contain stays None. The
            // feature is still added to the list, but BlendBlock never picks it.
            if (pipeTheme && row->PipeMode != TekGridEditPipeMode::gepmNone) {
                f.Contain = row->PipeMode == TekGridEditPipeMode::gepmPipe ? TContain::Pipe : TContain::Box;
                const double R = theme->PipeRadius() * src.ValueRadius;
                // Squared once here, because InSpan delivers a squared distance and no root is
                // then needed per sub-sample.
                f.R2 = R * R;
                f.HW = row->BoxHalfWidth;
                f.U = row->BoxUp;
                f.D = row->BoxDown;
                reach = f.Contain == TContain::Pipe ? std::abs(R) : std::abs(f.HW);
                f.SegBegin = static_cast<int>(I.Segments.size());
                for (int p = 0; p < static_cast<int>(src.Parts.size()); ++p) {
                    int b = 0, e = 0;
                    src.PartRange(p, b, e);
                    // Each part yields one segment fewer than it has vertices, and parts are not
                    // joined to each other. A part with a single vertex yields none.
                    for (int j = b; j + 1 < e; ++j) {
                        // A vertex without a fitted Z counts as 0 before the offset is added,
                        // which keeps the index within ZFitted.
                        const auto zAt = [&](int AIndex) {
                            return (AIndex < static_cast<int>(src.ZFitted.size()) ? src.ZFitted[AIndex] : 0.0)
                                   + src.Offset;
                        };
                        I.Segments.emplace_back(src.Coords[2 * j], src.Coords[2 * j + 1], zAt(j), src.Coords[2 * j + 2],
                                                src.Coords[2 * j + 3], zAt(j + 1));
                    }
                }
                f.SegEnd = static_cast<int>(I.Segments.size());
                // Vertical reach: the segment ends widened by the radius or by
                // the box's height (its faces follow the segment).
                double z0 = 1e300, z1 = -1e300;
                // A feature without segments keeps the inverted start values, so MinZ ends up
                // above MaxZ and no cell can reach it.
                for (int k2 = f.SegBegin; k2 < f.SegEnd; ++k2) {
                    const TSegment &g = I.Segments[static_cast<size_t>(k2)];
                    z0 = std::min({z0, g.Z1, g.Z1 + g.DZ});
                    z1 = std::max({z1, g.Z1, g.Z1 + g.DZ});
                }
                // Negative box heights are taken as 0 here. That can only make the reach too
                // large, which is harmless, since InBox decides with the real values.
                const double up = f.Contain == TContain::Pipe ? std::abs(R) : std::max(f.U, 0.0);
                const double down = f.Contain == TContain::Pipe ? std::abs(R) : std::max(f.D, 0.0);
                f.MinZ = z0 - down;
                f.MaxZ = z1 + up;
            } else if (polygonTheme) {
                f.Contain = TContain::Polygon;
                f.ZLo = src.Elevation;
                // The height is divided by the project's vertical scale. With elevation 10, scales
                // 2 and 15 and a vertical scale of 3, the top is 10 + 30/3 = 20. A negative height
                // puts the top below the elevation, hence the swap, without which the range would
                // be empty.
                f.ZHi = src.Elevation + src.ValueScaleZ * theme->PointScaleZ() / verticalScale;
                if (f.ZHi < f.ZLo)
                    std::swap(f.ZLo, f.ZHi);
                f.PartBegin = static_cast<int>(I.Parts.size());
                for (int p = 0; p < static_cast<int>(src.Parts.size()); ++p) {
                    int b = 0, e = 0;
                    src.PartRange(p, b, e);
                    // Fewer than three vertices enclose no area. Coordinates come in X, Y pairs,
                    // so vertex b starts at element 2 * b.
                    if (e - b >= 3)
                        I.Parts.push_back({src.Coords.data() + 2 * b, e - b});
                }
                f.PartEnd = static_cast<int>(I.Parts.size());
                f.MinZ = f.ZLo;
                f.MaxZ = f.ZHi;
            }
            // Plan reach from the vertices themselves (the stored extent may
            // be stale after a scale change).
            if (src.VertexCount() > 0) {
                f.MinX = f.MaxX = src.Coords[0];
                f.MinY = f.MaxY = src.Coords[1];
                for (int j = 1; j < src.VertexCount(); ++j) {
                    f.MinX = std::min<double>(f.MinX, src.Coords[2 * j]);
                    f.MaxX = std::max<double>(f.MaxX, src.Coords[2 * j]);
                    f.MinY = std::min<double>(f.MinY, src.Coords[2 * j + 1]);
                    f.MaxY = std::max<double>(f.MaxY, src.Coords[2 * j + 1]);
                }
                // The reach must not be smaller than the real shape: BlendBlock discards features
                // by this box before any exact test.
                f.MinX -= reach;
                f.MaxX += reach;
                f.MinY -= reach;
                f.MaxY += reach;
            } else
                f.Contain = TContain::None;
            I.Features.push_back(f);
        }
    }

    // Blocks of B x B in plan (all layers): block k owns the nodes at
    // k*B <= node - MinX < (k+1)*B, so blocks are disjoint and gap-free.
    const double B =
        ARun.BlockSize > 0 && std::isfinite(ARun.BlockSize) ? std::max(ARun.BlockSize, std::min(I.DX, I.DY)) : 1.0e300;
    // Widens only the choice of candidate features. Each node still checks the feature against its
    // own cell, so the buffer affects the work done and not the result. A block size that is not
    // positive or not finite gives one block for the whole grid, which needs no buffer.
    const double buffer = B < 1.0e299 ? B * std::max(ARun.BufferPercentage, 0.0) / 100 : 0.0;
    // Returns the first node of each block, with ACount as the closing entry. For B = 100, a
    // spacing of 30 and 10 nodes it gives 0, 4, 7, 10. The 1e-9 keeps a node lying on a block edge
    // from being pushed into the previous block by rounding.
    auto starts = [&](int ACount, double ASpacing) {
        std::vector<int> s;
        if (!(ASpacing > 0)) {
            s = {0, ACount};
            return s;
        }
        for (int k = 0;; ++k) {
            const double first = std::ceil(k * B / ASpacing - 1e-9);
            // Compared as a double before the cast, because with the huge single-block size the
            // quotient does not fit an int.
            const int i = first >= ACount ? ACount : static_cast<int>(first);
            s.push_back(i);
            if (i >= ACount)
                break;
        }
        return s;
    };
    const std::vector<int> cols = starts(AGrid.NumNodesX(), I.DX), rowsY = starts(AGrid.NumNodesY(), I.DY);
    std::vector<TBlock> blocks;
    for (size_t bx = 0; bx + 1 < cols.size(); ++bx)
        for (size_t by = 0; by + 1 < rowsY.size(); ++by) {
            TBlock b;
            b.X0 = cols[bx];
            b.X1 = cols[bx + 1] - 1;
            b.Y0 = rowsY[by];
            b.Y1 = rowsY[by + 1] - 1;
            // Where a block is narrower than the spacing of one axis, neighbouring starts can be
            // equal: B = 10 with a spacing of 50 gives 0, 1, 1 and so on. Such blocks own no
            // nodes.
            if (b.X0 > b.X1 || b.Y0 > b.Y1)
                continue;
            // The block's cells, widened by the buffer.
            b.MinX = AGrid.CellMidX(b.X0) - I.DX / 2 - buffer;
            b.MaxX = AGrid.CellMidX(b.X1) + I.DX / 2 + buffer;
            b.MinY = AGrid.CellMidY(b.Y0) - I.DY / 2 - buffer;
            b.MaxY = AGrid.CellMidY(b.Y1) + I.DY / 2 + buffer;
            blocks.push_back(b);
        }

    // Lives on this stack frame while the workers use it through I.Sink; that holds because
    // blockingMap returns only after the last block is done.
    const TekGridEditNodeSink sink(AGrid, ASettings, FOrigGrid.get());
    I.Sink = &sink;
    kv::TWaitCursor wait;
    fProgress->Initialize(
        QStringLiteral("Please wait while searching voxels from your vector data in %1 Blocks.").arg(blocks.size()),
        static_cast<int>(blocks.size()), 1, true, false);
    // Sized up front, one list per block. Each task writes only to its own list, so no lock is
    // needed and the vector must not be resized while the workers run.
    std::vector<std::vector<TekEditNodeChange>> results(blocks.size());
    std::vector<int> order(blocks.size());
    std::iota(order.begin(), order.end(), 0);
    auto work = [&](const int &AIndex) {
        BlendBlock(I, blocks[static_cast<size_t>(AIndex)], results[static_cast<size_t>(AIndex)]);
    };
    // A given thread count gets a pool of its own for this run, leaving the limit of the shared
    // global pool unchanged.
    if (ARun.Threads > 0) {
        QThreadPool pool;
        pool.setMaxThreadCount(ARun.Threads);
        QtConcurrent::blockingMap(&pool, order, work);
    } else
        QtConcurrent::blockingMap(QThreadPool::globalInstance(), order, work);
    fProgress->Hide();

    std::size_t total = 0;
    for (const auto &r : results)
        total += r.size();
    TekEditNodeChangeVector &out = AEditNodeChanges.Data();
    out.reserve(total);
    // Joined in block order, not in order of completion, so the list does not depend on the number
    // or timing of threads. Nodes are ordered within a block, not across the whole grid.
    for (auto &r : results) {
        out.insert(out.end(), r.begin(), r.end());
        std::vector<TekEditNodeChange>().swap(r); // keeps the peak near one copy
    }
    // Whole minutes by integer division: a run of 150 seconds is logged as 2, one below a minute
    // as 0.
    WriteLogLine(
        QStringLiteral("Multi blend slut. Tid i minutter: %1").arg(start.secsTo(QDateTime::currentDateTime()) / 60));
}

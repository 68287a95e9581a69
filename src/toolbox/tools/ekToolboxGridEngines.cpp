/*
 * Computes new grids from existing ones node by node: value operations, blanking by a second grid
 * or by plan geometry, and counts of order violations between two grids. The value and blanking
 * tools first copy the input into the result, then overwrite the nodes their rule touches, so a
 * stopped run leaves a complete grid with the remaining nodes unchanged. All of them run a row
 * lambda through TekToolboxNodeLoop, which calls Tick after every 1000 nodes to refresh the
 * progress form and pick up Stop. StartProgress has to come before Run, since the loop itself does
 * not initialize the form. Small helpers for layer elevations, file names and operation captions
 * complete the set.
 */
#include "ekToolboxGridEngines.h"

#include "qmGrid.h"
#include "qmProgress.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>

// ---- The node loop ---------------------------------------------------------------

void TekToolboxNodeLoop::StartProgress(TfProgress *AProgress, std::int64_t ANumNodes)
{
    if (!AProgress)
        return;
    // The form takes an int total, so the 64-bit node count is capped: 3,000,000,000 nodes are
    // announced as 2,147,483,647.
    AProgress->Initialize(QStringLiteral("Applying grid operation"),
                          static_cast<int>(std::min<std::int64_t>(ANumNodes, std::numeric_limits<int>::max())),
                          UpdateInterval, true, true);
}

// Run calls this when a chunk of UpdateInterval nodes is full. Chunks carry over from row to row,
// so a grid of 400 nodes never gets here and cannot be stopped.
void TekToolboxNodeLoop::Tick()
{
    // Counted before the null check so that Visited() is right without a form too.
    FDone += UpdateInterval;
    // The position is capped at 2,147,483,000, the largest multiple of 1000 an int holds; the
    // plain int maximum would not be a multiple of the interval.
    if (!FProgress)
        return;
    // The form refreshes (and lets the Stop button through) at multiples of its interval.
    FProgress->Update(static_cast<int>(std::min<std::int64_t>(FDone, std::numeric_limits<int>::max() / UpdateInterval
                                                                         * std::int64_t(UpdateInterval))));
    // Read after Update, which is where a click on Stop gets handled. FStopped is not reset, so a
    // new run needs a new loop object.
    if (FProgress->Stopped())
        FStopped = true;
}

// ---- Value operations of one grid -----------------------------------------------

namespace {

struct TekValueOpCaption
{
    TekGridValueOperation Op;
    const char *Caption;
};

// The captions double as lookup keys, so they must stay distinct, and the order of the rows is the
// order in which the operations are offered. A new operation needs a row here as well as a case in
// ToolboxGridValueOperation.
constexpr TekValueOpCaption kValueOpCaptions[] = {
    {TekGridValueOperation::gvoNone, "(none)"},
    {TekGridValueOperation::gvoSetValue, "Set Value"},
    {TekGridValueOperation::gvoAddValue, "Add Fixed Value"},
    {TekGridValueOperation::gvoMultiply, "Multiply With Value"},
    {TekGridValueOperation::gvoBlankAbove, "Blank Above"},
    {TekGridValueOperation::gvoBlankBelow, "Blank Below"},
    {TekGridValueOperation::gvoFillBlanks, "Fill Blanks"},
    {TekGridValueOperation::gvoSmooth, "Smooth"},
    {TekGridValueOperation::gvoReplace, "Replace"},
    {TekGridValueOperation::gvoFillDown, "Fill Down"},
    {TekGridValueOperation::gvoFillUp, "Fill Up"},
};

// Sums and counts of the non-blank source nodes within the box of radius R
// around every node, built axis by axis with sliding windows (linear in the
// node count whatever the radius).
void valueOpsBoxSums(const TGrid &ASource, std::int32_t R, std::vector<double> &ASum, std::vector<std::int32_t> &ACount)
{
    // A box sum is separable: summing along x, then the x sums along y, then those along z gives
    // the sum over the whole box. Each pass therefore works on the output of the one before it.
    const std::int32_t nx = ASource.NumNodesX(), ny = ASource.NumNodesY(), nz = ASource.NumNodesZ();
    const std::int64_t n = ASource.NumNodes();
    ASum.assign(static_cast<std::size_t>(n), 0.0);
    ACount.assign(static_cast<std::size_t>(n), 0);
    // Values relative to the first non-blank one keep the sums exact enough.
    double offset = 0;
    // If every node is blank the offset stays 0 and all counts stay 0, which the caller turns back
    // into blanks.
    bool haveOffset = false;
    for (std::int32_t z = 0; z < nz && !haveOffset; ++z)
        for (std::int32_t y = 0; y < ny && !haveOffset; ++y)
            for (std::int32_t x = 0; x < nx; ++x) {
                const double v = ASource.GetValue(x, y, z);
                if (!ASource.IsBlankValue(v)) {
                    offset = v;
                    haveOffset = true;
                    break;
                }
            }
    for (std::int32_t z = 0; z < nz; ++z)
        for (std::int32_t y = 0; y < ny; ++y) {
            // Adding x to the index of the row's first node relies on x neighbours being adjacent
            // in the node order.
            const std::int64_t row = ASource.NodeIndex(0, y, z);
            for (std::int32_t x = 0; x < nx; ++x) {
                const double v = ASource.GetValue(x, y, z);
                // A blank node keeps sum 0 and count 0, so it adds nothing to any window. With
                // nodes 1000, 1002 and blank the offset is 1000, the sums start as 0, 2, 0 and the
                // counts as 1, 1, 0.
                if (!ASource.IsBlankValue(v)) {
                    ASum[static_cast<std::size_t>(row + x)] = v - offset;
                    ACount[static_cast<std::size_t>(row + x)] = 1;
                }
            }
        }
    // Copies of the line being summed: a pass writes its results over ASum and ACount while the
    // window still has to subtract the old entries.
    std::vector<double> lineS;
    std::vector<std::int32_t> lineC;
    // One pass along an axis of length L whose nodes lie AStride apart.
    auto pass = [&](std::int64_t AStart, std::int32_t L, std::int64_t AStride) {
        lineS.resize(static_cast<std::size_t>(L));
        lineC.resize(static_cast<std::size_t>(L));
        for (std::int32_t i = 0; i < L; ++i) {
            lineS[static_cast<std::size_t>(i)] = ASum[static_cast<std::size_t>(AStart + i * AStride)];
            lineC[static_cast<std::size_t>(i)] = ACount[static_cast<std::size_t>(AStart + i * AStride)];
        }
        double s = 0;
        std::int64_t c = 0;
        // Preloads the entries 0 to R-1, so that the step at i = 0 completes the first window by
        // adding entry R. The min covers a radius longer than the line.
        for (std::int32_t i = 0; i < std::min(R, L); ++i) {
            s += lineS[static_cast<std::size_t>(i)];
            c += lineC[static_cast<std::size_t>(i)];
        }
        for (std::int32_t i = 0; i < L; ++i) {
            if (i + R < L) {
                s += lineS[static_cast<std::size_t>(i + R)];
                c += lineC[static_cast<std::size_t>(i + R)];
            }
            if (i - R - 1 >= 0) {
                s -= lineS[static_cast<std::size_t>(i - R - 1)];
                c -= lineC[static_cast<std::size_t>(i - R - 1)];
            }
            ASum[static_cast<std::size_t>(AStart + i * AStride)] = s;
            ACount[static_cast<std::size_t>(AStart + i * AStride)] = static_cast<std::int32_t>(c);
        }
    };
    // Strides of a layout with x fastest, then y, then z. They must agree with NodeIndex, which
    // places the values above and looks the sums up later.
    const std::int64_t sx = 1, sy = nx, sz = std::int64_t(nx) * ny;
    for (std::int32_t z = 0; z < nz; ++z)
        for (std::int32_t y = 0; y < ny; ++y)
            pass(z * sz + y * sy, nx, sx);
    for (std::int32_t z = 0; z < nz; ++z)
        for (std::int32_t x = 0; x < nx; ++x)
            pass(z * sz + x, ny, sy);
    // A single layer has no neighbours in z, and the pass would leave it unchanged.
    if (nz > 1)
        for (std::int32_t y = 0; y < ny; ++y)
            for (std::int32_t x = 0; x < nx; ++x)
                pass(y * sy + x, nz, sz);
    // Back to absolute sums.
    for (std::size_t i = 0; i < ASum.size(); ++i)
        ASum[i] += offset * ACount[i];
}

} // namespace

QString GridValueOperationCaption(TekGridValueOperation AOperation)
{
    for (const TekValueOpCaption &c : kValueOpCaptions)
        if (c.Op == AOperation)
            return QString::fromLatin1(c.Caption);
    return {};
}

// The comparison is exact, including case. An unknown text gives the same answer as "(none)", so a
// caller cannot tell the two apart.
TekGridValueOperation GridValueOperationOfCaption(const QString &ACaption)
{
    for (const TekValueOpCaption &c : kValueOpCaptions)
        if (ACaption == QLatin1String(c.Caption))
            return c.Op;
    return TekGridValueOperation::gvoNone;
}

std::vector<TekGridValueOperation> GridValueOperationsOffered(bool ADiscrete)
{
    // "(none)" is put in by hand and code 0 skipped below, so it appears once: a discrete grid
    // gets 4 entries, a continuous one 8.
    std::vector<TekGridValueOperation> ops{TekGridValueOperation::gvoNone};
    for (const TekValueOpCaption &c : kValueOpCaptions) {
        const int code = static_cast<int>(c.Op);
        if (code != 0 && (ADiscrete ? code >= 8 : code <= 7))
            ops.push_back(c.Op);
    }
    return ops;
}

bool ToolboxGridValueOperation(const TGrid &ASource, const TekGridValueOperationSettings &ASettings, TGrid &AResult,
                               TfProgress *AProgress)
{
    using Op = TekGridValueOperation;
    // The copy comes first because the loop skips some nodes and may be stopped. AResult has to be
    // a grid other than ASource: the rules go on reading source values while results are written.
    AResult.InitGrid(ASource);
    AResult.SetGridValuesCopy(ASource, true);
    const Op op = ASettings.Operation;
    const double c = ASettings.Value;
    const double blank = ASource.BlankValue();
    const bool applyToBlanks = op == Op::gvoSetValue && ASettings.ApplyToBlanks;
    // Smoothing fills a blank node from the values around it.
    const bool fills = op == Op::gvoFillBlanks || op == Op::gvoFillDown || op == Op::gvoFillUp || op == Op::gvoSmooth;
    const std::int32_t nz = ASource.NumNodesZ();
    std::vector<double> sums;
    std::vector<std::int32_t> counts;
    // The sums are computed in full before the progress starts, so this part cannot be stopped. A
    // negative radius counts as 0, which leaves each value its own mean.
    if (op == Op::gvoSmooth)
        valueOpsBoxSums(ASource, std::max<std::int32_t>(0, ASettings.BoxRadius), sums, counts);
    const double newSymbol = ASettings.NewSymbolBlank ? blank : ASettings.NewSymbol;

    TekToolboxNodeLoop::StartProgress(AProgress, AResult.NumNodes());
    TekToolboxNodeLoop loop(AProgress);
    return loop.Run(ASource.NumNodesX(), ASource.NumNodesY(), nz,
                    [&](std::int32_t y, std::int32_t z, std::int32_t x0, std::int32_t x1) {
                        for (std::int32_t x = x0; x < x1; ++x) {
                            const double v = ASource.GetValue(x, y, z);
                            const bool b = ASource.IsBlankValue(v);
                            // Other operations must not calculate with the blank marker as if it
                            // were a value; the node keeps the blank it was copied with.
                            if (b && !applyToBlanks && !fills)
                                continue;
                            double r = v;
                            switch (op) {
                            case Op::gvoNone: break;
                            case Op::gvoSetValue: r = c; break;
                            case Op::gvoAddValue: r = v + c; break;
                            case Op::gvoMultiply: r = v * c; break;
                            // Both limits are strict: a value equal to c survives "Blank Above"
                            // and "Blank Below" alike.
                            case Op::gvoBlankAbove: r = v > c ? blank : v; break;
                            case Op::gvoBlankBelow: r = v < c ? blank : v; break;
                            case Op::gvoFillBlanks: r = b ? c : v; break;
                            case Op::gvoSmooth: {
                                const auto i = static_cast<std::size_t>(ASource.NodeIndex(x, y, z));
                                // The mean is over the non-blank nodes of the box, so a blank
                                // beside 4 and 6 becomes 5. Without any value in the box the node
                                // is blank, which also avoids dividing by zero.
                                r = counts[i] > 0 ? sums[i] / counts[i] : blank;
                                break;
                            }
                            // The stored value is rounded for the comparison, so 4.9 matches
                            // symbol 5. OldSymbol is not rounded, and a node that does not match
                            // keeps its value unrounded.
                            case Op::gvoReplace: r = std::nearbyint(v) == ASettings.OldSymbol ? newSymbol : v; break;
                            // Takes the nearest value above, as layers count upward. A column of
                            // blank, blank, 7, blank from the bottom becomes 7, 7, 7, blank: with
                            // nothing above it the top node stays blank.
                            case Op::gvoFillDown:
                                if (b)
                                    for (std::int32_t k = z + 1; k < nz; ++k)
                                        if (const double w = ASource.GetValue(x, y, k); !ASource.IsBlankValue(w)) {
                                            r = w;
                                            break;
                                        }
                                break;
                            // The mirror case, searching downward: the same column becomes blank,
                            // blank, 7, 7.
                            case Op::gvoFillUp:
                                if (b)
                                    for (std::int32_t k = z - 1; k >= 0; --k)
                                        if (const double w = ASource.GetValue(x, y, k); !ASource.IsBlankValue(w)) {
                                            r = w;
                                            break;
                                        }
                                break;
                            }
                            AResult.SetValue(x, y, z, r);
                        }
                    });
}

// ---- Blanking by grid ---------------------------------------------------------------

bool ToolboxBlankGridByGrid(const TGrid &AModify, const TGrid &ADecide, bool ABlankWhereGrid2Below, TGrid &AResult,
                            TfProgress *AProgress)
{
    // A 2D node has no elevation of its own with which to pick a layer of the 3D grid.
    if (AModify.Is2D() && ADecide.Is3D())
        throw EToolboxToolError(QStringLiteral("A 2D grid can not be blanked with a 3D grid"));
    AResult.InitGrid(AModify);
    AResult.SetGridValuesCopy(AModify, true);
    // Grids of equal dimension compare value with value; a 3D grid against a 2D one compares the
    // node's elevation with the surface.
    const bool byElevation = AModify.Is3D() && ADecide.Is2D();
    const double blank = AResult.BlankValue();
    TekToolboxNodeLoop::StartProgress(AProgress, AResult.NumNodes());
    TekToolboxNodeLoop loop(AProgress);
    return loop.Run(AModify.NumNodesX(), AModify.NumNodesY(), AModify.NumNodesZ(),
                    [&](std::int32_t y, std::int32_t z, std::int32_t x0, std::int32_t x1) {
                        const double py = AModify.CellMidY(y), pz = AModify.CellMidZ(z);
                        // Row and layer are the same for the whole run of x, so they are looked up
                        // once outside the inner loop.
                        const std::int32_t row = ADecide.GetValueRow(py);
                        const std::int32_t layer = ADecide.Is3D() ? ADecide.GetValueLayer(pz) : 0;
                        for (std::int32_t x = x0; x < x1; ++x) {
                            const double v = AModify.GetValue(x, y, z);
                            if (AModify.IsBlankValue(v))
                                continue;
                            const double px = AModify.CellMidX(x);
                            const std::int32_t col = ADecide.GetValueColumn(px);
                            // The index test has to come first, as it keeps NodeIsBlank from being
                            // asked about a position outside the deciding grid.
                            if (!ADecide.NodeIndexValid(col, row, layer) || ADecide.NodeIsBlank(col, row, layer))
                                continue;
                            const double g1 = byElevation ? pz : v;
                            const double g2 =
                                ADecide.Is3D() ? ADecide.GetValueAt(px, py, pz) : ADecide.GetValueAt(px, py);
                            // The value at the exact position is tested besides the node whose
                            // cell holds it, since a blank marker would otherwise enter the
                            // comparison as a number.
                            if (ADecide.IsBlankValue(g2))
                                continue;
                            // Equal values blank nothing. With ABlankWhereGrid2Below, a 3D node at
                            // elevation 12 over a surface at 10 is blanked and one at 8 stays.
                            if (ABlankWhereGrid2Below ? g1 > g2 : g2 > g1)
                                AResult.SetValue(x, y, z, blank);
                        }
                    });
}

// ---- Order consistency ----------------------------------------------------------------

bool ToolboxConsistencyAddPair(const TGrid &AUpper, const TGrid &ALower, bool ASameGeometry,
                               const TekConsistencyLimits &ALimits, TGrid &ACount, TfProgress *AProgress)
{
    // ACount is added to, not initialized, so the caller prepares it once and calls this for each
    // pair. Repeating a pair, even after a stopped run, counts its visited nodes again.
    TekToolboxNodeLoop::StartProgress(AProgress, ACount.NumNodes());
    TekToolboxNodeLoop loop(AProgress);
    return loop.Run(ACount.NumNodesX(), ACount.NumNodesY(), ACount.NumNodesZ(),
                    [&](std::int32_t y, std::int32_t z, std::int32_t x0, std::int32_t x1) {
                        const double py = ACount.CellMidY(y), pz = ACount.CellMidZ(z);
                        for (std::int32_t x = x0; x < x1; ++x) {
                            double u, l;
                            // The caller vouches for the equal geometry; nothing here checks it.
                            // Otherwise both grids are sampled at the centre of the count grid's
                            // cell.
                            if (ASameGeometry) {
                                u = AUpper.GetValue(x, y, z);
                                l = ALower.GetValue(x, y, z);
                            } else {
                                const double px = ACount.CellMidX(x);
                                u = AUpper.Is3D() ? AUpper.GetValueAt(px, py, pz) : AUpper.GetValueAt(px, py);
                                l = ALower.Is3D() ? ALower.GetValueAt(px, py, pz) : ALower.GetValueAt(px, py);
                            }
                            if (AUpper.IsBlankValue(u) || ALower.IsBlankValue(l))
                                continue;
                            const double d = u - l;
                            int k = 0;
                            // The 0.001 forgives rounding: with Min 0, an upper surface 0.0005
                            // below the lower one passes, while one 0.5 below counts. Both limits
                            // can count at one node when Min exceeds Max.
                            if (ALimits.UseMin && ALimits.Min > d + 0.001)
                                ++k;
                            if (ALimits.UseMax && d > ALimits.Max + 0.001)
                                ++k;
                            if (k > 0)
                                ACount.SetValue(x, y, z, ACount.GetValue(x, y, z) + k);
                        }
                    });
}

// ---- Stacking and unstacking ----------------------------------------------------------

double StackLayerElevation(int ARow, int ACount, double ABottom, double ASpacing)
{
    // Row 0 lies ACount - 1 spacings above the bottom: with 4 grids, bottom -10 and spacing 2.5,
    // row 0 is at -2.5 and row 3 at -10.
    return ABottom + (ACount - 1 - ARow) * ASpacing;
}

QString UnstackLayerFileName(const QString &AFolder, const QString &AGridFileName, const TGrid &AGrid, std::int32_t AZ)
{
    const QString base = QFileInfo(AGridFileName).completeBaseName();
    double elev = AGrid.CellMidZ(AZ);
    if (elev == 0)
        elev = 0; // no "-0.00"
    // The number is filled in before the base name is joined, so a "%1" in the file's own name is
    // left alone. Layer 0 of 5 in "geo.grd3" at elevation -12.5 gives "geo_5_-12.50.grd".
    return QDir(AFolder).filePath(base + QStringLiteral("_%1_").arg(AGrid.NumNodesZ() - AZ)
                                  + QString::number(elev, 'f', 2) + QStringLiteral(".grd"));
}

// ---- Blanking by geometry -------------------------------------------------------------

bool BlankGeometryNear(const std::vector<TekPlanPoint> &APoints, TekBlankGeometryMode AMode, double ARadius, double AX,
                       double AY)
{
    const std::size_t n = APoints.size();
    switch (AMode) {
    case TekBlankGeometryMode::bgmPoints: {
        double d = 1e100;
        for (const TekPlanPoint &p : APoints)
            d = std::min(d, std::hypot(AX - p.X, AY - p.Y));
        return d < ARadius;
    }
    case TekBlankGeometryMode::bgmLine:
        // Written as i + 1 < n because n is unsigned: n - 1 would wrap around for an empty list.
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const TekPlanPoint &a = APoints[i], &b = APoints[i + 1];
            const double dx = b.X - a.X, dy = b.Y - a.Y, len2 = dx * dx + dy * dy;
            // Repeated points give a segment without direction, and the division by len2 below
            // would fail.
            if (len2 <= 0)
                continue;
            // t is the foot's place along the segment, 0 at a and 1 at b, and is not clamped; the
            // rectangle test does the limiting. From (0,0) to (10,0), position (5,3) has t = 0.5,
            // foot (5,0) and distance 3.
            const double t = ((AX - a.X) * dx + (AY - a.Y) * dy) / len2;
            const double fx = a.X + t * dx, fy = a.Y + t * dy;
            // The widening matters for segments parallel to an axis, whose rectangle has no width
            // in one direction, so that rounding could push the foot out. It also lets the foot
            // pass an end slightly: 10.4 is accepted on that segment, 11 is not.
            if (fx >= std::min(a.X, b.X) - 0.5 && fx <= std::max(a.X, b.X) + 0.5 && fy >= std::min(a.Y, b.Y) - 0.5
                && fy <= std::max(a.Y, b.Y) + 0.5 && std::hypot(AX - fx, AY - fy) < ARadius)
                return true;
        }
        // Closes the wedge on the outer side of a bend, where the perpendicular feet miss both
        // segments.
        for (std::size_t i = 1; i + 1 < n; ++i)
            if (std::hypot(AX - APoints[i].X, AY - APoints[i].Y) < ARadius)
                return true;
        return false;
    case TekBlankGeometryMode::bgmPolygon: {
        bool inside = false;
        // j trails i and starts at the last point, so the polygon closes itself without a repeated
        // first point. With no points n - 1 wraps, but the loop does not run.
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const TekPlanPoint &a = APoints[i], &b = APoints[j];
            // Counts edges crossed to the right of the position. Comparing with > at both ends
            // counts a shared vertex once and drops horizontal edges, so b.Y - a.Y is not zero in
            // the division. In a square from 0 to 10, position (5,5) crosses the edge at x = 10
            // alone and is inside.
            if ((a.Y > AY) != (b.Y > AY) && AX < (b.X - a.X) * (AY - a.Y) / (b.Y - a.Y) + a.X)
                inside = !inside;
        }
        return inside;
    }
    }
    return false;
}

bool ToolboxBlankGridByGeometry(const TGrid &AGrid, const std::vector<TekPlanPoint> &APoints,
                                TekBlankGeometryMode AMode, bool AInside, double ARadius, TGrid &AResult,
                                TfProgress *AProgress)
{
    AResult.InitGrid(AGrid);
    AResult.SetGridValuesCopy(AGrid, true);
    const std::int32_t nx = AGrid.NumNodesX(), ny = AGrid.NumNodesY();
    // The decision of every column, once: a 3D grid is blanked in whole columns.
    std::vector<char> blankColumn(static_cast<std::size_t>(nx) * ny, 0);
    for (std::int32_t y = 0; y < ny; ++y)
        for (std::int32_t x = 0; x < nx; ++x) {
            const double px = AGrid.CellMidX(x), py = AGrid.CellMidY(y);
            // Without points nothing is near: AInside then blanks no node, and the opposite choice
            // blanks the whole grid.
            const bool near = !APoints.empty() && BlankGeometryNear(APoints, AMode, ARadius, px, py);
            bool blank = AInside ? near : !near;
            // The distance test is strict, so a node exactly at the radius is not near and would
            // be blanked here. With radius 5 and a point 3 and 4 away, d is 5 and the node stays.
            if (!AInside && AMode == TekBlankGeometryMode::bgmPoints && blank) {
                double d = 1e100;
                for (const TekPlanPoint &p : APoints)
                    d = std::min(d, std::hypot(px - p.X, py - p.Y));
                blank = d != ARadius;
            }
            blankColumn[static_cast<std::size_t>(y) * nx + x] = blank;
        }
    const double blankValue = AResult.BlankValue();
    TekToolboxNodeLoop::StartProgress(AProgress, AResult.NumNodes());
    TekToolboxNodeLoop loop(AProgress);
    return loop.Run(nx, ny, AGrid.NumNodesZ(), [&](std::int32_t y, std::int32_t z, std::int32_t x0, std::int32_t x1) {
        // Widened before multiplying, so that the offset of a row in a large grid does not
        // overflow 32 bits.
        const char *row = blankColumn.data() + static_cast<std::size_t>(y) * nx;
        for (std::int32_t x = x0; x < x1; ++x)
            if (row[x])
                AResult.SetValue(x, y, z, blankValue);
    });
}

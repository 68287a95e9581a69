/*
 * Estimates the value at one grid node from scattered points, by inverse-distance weighting or by
 * the nearest point, in plan or in 3D. The list form works on a candidate list: GetCandidates2D or
 * GetCandidates3D fills it from a tree with a box around the node, and the estimators then drop
 * what lies outside the search ellipse or ellipsoid. The flat form needs Build first, which copies
 * the points into arrays ordered by cell; its estimators then read just the cells that CellRange
 * names. Both inverse-distance paths reduce to weighted sums divided by the sum of weights, and
 * give the blank value when no point contributes.
 */
#include "kvInterpolationEstimators.h"

#include "qmMath.h"
#include "qmSpatialIndex.h"
#include "qmTypes.h"

#include <algorithm>
#include <cmath>

namespace {

// Stands in for 1/0 when a point lies on the node and there is no smoothing. It is finite, so the
// division still works: two points on the node with values 4 and 6 give the mean 5, while ordinary
// weights vanish beside it.
constexpr double CoincidentWeight2D = 1e100;
constexpr double CoincidentWeight3D = 1e101;

// Takes the squared distance, so the root is never needed: the power uses half the exponent. For a
// squared distance of 25 and exponent 3 this is 1 / 25^1.5 = 1/125, the same as 1 / 5^3.
double Weight(double AD2Smoothed, double AExponent, double ACoincidentWeight)
{
    if (AD2Smoothed == 0)
        return ACoincidentWeight;
    if (AExponent == 2)
        return 1.0 / AD2Smoothed;
    return 1.0 / std::pow(AD2Smoothed, AExponent * 0.5);
}

// Offsets are node minus point, so a negative ADZ means a point above the node, which moves
// quadrants 1 to 4 to 5 to 8. A point straight above or below the node has no quadrant and stays 0
// whatever its ADZ.
int Octant(double ADX, double ADY, double ADZ)
{
    const int q = TKalvoraInterpolateUtils::Quadrant(ADX, ADY);
    return q == 0 ? 0 : (ADZ < 0 ? q + 4 : q);
}

// The list form's count rules on candidates sorted by distance: AOctant
// gives the quadrant/octant of a candidate (0 for none), ANumQ their number.
template <class Offsets>
double WeighSorted(const TqmCoords *ACoordsUse, const TekIDWParameters &AParams, double ABlankValue, int ANumQ,
                   double ACoincidentWeight, Offsets AOffsets)
{
    double sumW = 0, sumV = 0;
    // Indexed by quadrant or octant number, hence nine entries for 1 to 8; entry 0 is not used
    // because candidates without a quadrant are not counted.
    int counts[9] = {0};
    bool full[9] = {false};
    int inside = 0;
    for (int i = 0; i < ACoordsUse->Count(); ++i) {
        const TqmCoord *c = (*ACoordsUse)[i];
        double d2 = 0;
        int q = 0;
        if (!AOffsets(c, d2, q))
            continue;
        // The quadrant rule takes precedence: MaxCount is looked at only when QuadrantCount is
        // zero or less.
        if (AParams.QuadrantCount > 0) {
            bool allFull = true;
            for (int k = 1; k <= ANumQ; ++k)
                allFull = allFull && full[k];
            // Ending here relies on the list being sorted: what follows is farther away and would
            // be refused by its quadrant anyway. A candidate with q 0 is not counted, but it is
            // reached only while some quadrant is still open.
            if (allFull)
                break;
            if (q != 0) {
                if (full[q])
                    continue;
                // A quadrant becomes full on the first candidate too many, not on the last one
                // accepted. With QuadrantCount 2 the third candidate sets the flag and is skipped
                // itself.
                if (++counts[q] > AParams.QuadrantCount) {
                    full[q] = true;
                    continue;
                }
            }
        } else if (AParams.MaxCount > 0) {
            // Counts only candidates that AOffsets accepted, so points outside the search shape do
            // not use up MaxCount.
            if (++inside > AParams.MaxCount)
                break;
        }
        const double d = std::sqrt(d2 + AParams.Smooth * AParams.Smooth);
        const double w = d != 0 ? 1.0 / std::pow(d, AParams.Exponent) : ACoincidentWeight;
        sumW += w;
        sumV += w * c->Value();
    }
    return sumW > 0 ? sumV / sumW : ABlankValue;
}

} // namespace

// Each quadrant owns one of the half axes, so a non-zero offset falls in exactly one of them and
// points due north or east are not counted twice. For example (5, 0) gives 1, (0, 5) gives 2, (-5,
// 0) gives 3 and (0, -5) gives 4. Only a point at the node's own position gives 0.
int TKalvoraInterpolateUtils::Quadrant(double ADX, double ADY)
{
    if (ADX > 0 && ADY <= 0)
        return 1;
    if (ADX >= 0 && ADY > 0)
        return 2;
    if (ADX < 0 && ADY >= 0)
        return 3;
    if (ADX <= 0 && ADY < 0)
        return 4;
    return 0;
}

double TKalvoraInterpolateUtils::GetInterpolateValueIDW(int ANMaxCoords, int AQCount, double ASearchRadX,
                                                        double ASearchRadY, double AIDWSmooth, double AIDWExponent,
                                                        double AXPos, double AYPos, double ABlankValue,
                                                        TqmCoords *ACoordsUse, double &ADX, double &ADY)
{
    // Sorting reorders the caller's list and is needed only for the count rules, which stop at the
    // first candidates; without a limit the whole list is summed and the order does not matter.
    if (ANMaxCoords > 0 || AQCount > 0)
        ACoordsUse->SortDistance(true, AXPos, AYPos);
    TekIDWParameters p;
    p.SearchRadX = ASearchRadX;
    p.SearchRadY = ASearchRadY;
    p.Smooth = AIDWSmooth;
    p.Exponent = AIDWExponent;
    p.MaxCount = ANMaxCoords;
    p.QuadrantCount = AQCount;
    return WeighSorted(ACoordsUse, p, ABlankValue, 4, CoincidentWeight2D, [&](const TqmCoord *c, double &d2, int &q) {
        // The offsets go to the caller's variables, which end up holding those of the last
        // candidate tested, even one outside the ellipse. An empty list leaves them unchanged.
        ADX = AXPos - c->Easting();
        ADY = AYPos - c->Northing();
        if (!PointInEllipse(ADX, ADY, ASearchRadX, ASearchRadY))
            return false;
        d2 = ADX * ADX + ADY * ADY;
        q = Quadrant(ADX, ADY);
        return true;
    });
}

// The box reaches one unit beyond the radii, so that points on the rim of the ellipse are not
// lost: AX 100 with radius 50 searches 49 to 151. The result is therefore a superset, and the
// estimators must still test the ellipse. Both ACoordsUse and ASearchExtent are working objects of
// the caller and are overwritten.
void GetCandidates2D(double AX, double AY, const TekIDWParameters &AParams, TqmCoords *ACoordsUse,
                     TqmExtent *ASearchExtent, TqmQuadTree *AQuadTree)
{
    *ASearchExtent = TqmExtent(AX - (AParams.SearchRadX + 1), AX + (AParams.SearchRadX + 1),
                               AY - (AParams.SearchRadY + 1), AY + (AParams.SearchRadY + 1));
    ACoordsUse->Clear();
    AQuadTree->GetCoords(ASearchExtent, ACoordsUse);
}

void GetCandidates3D(double AX, double AY, double AZ, const TekIDWParameters &AParams, TqmCoords *ACoordsUse,
                     TqmExtent *ASearchExtent, TqmOcTree *AOcTree)
{
    *ASearchExtent =
        TqmExtent(AX - (AParams.SearchRadX + 1), AX + (AParams.SearchRadX + 1), AY - (AParams.SearchRadY + 1),
                  AY + (AParams.SearchRadY + 1), AZ - (AParams.SearchRadZ + 1), AZ + (AParams.SearchRadZ + 1));
    ACoordsUse->Clear();
    AOcTree->GetCoords(ASearchExtent, ACoordsUse);
}

// Needs no sorted list, as it scans all candidates. When none lies in the ellipse, the blank value
// set at the start is returned.
double EstimateNN2D(double AX, double AY, const TekIDWParameters &AParams, double ABlankValue,
                    const TqmCoords *ACoordsUse)
{
    bool found = false;
    double best = 0, value = ABlankValue;
    for (int i = 0; i < ACoordsUse->Count(); ++i) {
        const TqmCoord *c = (*ACoordsUse)[i];
        const double dx = AX - c->Easting(), dy = AY - c->Northing();
        if (!PointInEllipse(dx, dy, AParams.SearchRadX, AParams.SearchRadY))
            continue;
        const double d = std::sqrt(dx * dx + dy * dy + AParams.Smooth * AParams.Smooth);
        // Reached only without smoothing, since Smooth otherwise keeps the distance above zero. It
        // returns the first coincident point; no averaging takes place.
        if (d == 0)
            return c->Value();
        // The strict comparison keeps the earlier point in the list when two are equally far.
        if (!found || d < best) {
            found = true;
            best = d;
            value = c->Value();
        }
    }
    return value;
}

double EstimateIDW3D(double AX, double AY, double AZ, const TekIDWParameters &AParams, double ABlankValue,
                     TqmCoords *ACoordsUse)
{
    // For 3D, QuadrantCount applies per octant, so a limit of 2 can admit up to 16 points plus
    // those straight above or below the node.
    if (AParams.MaxCount > 0 || AParams.QuadrantCount > 0)
        ACoordsUse->SortDistance(true, AX, AY, AZ);
    return WeighSorted(
        ACoordsUse, AParams, ABlankValue, 8, CoincidentWeight3D, [&](const TqmCoord *c, double &d2, int &q) {
            const double dx = AX - c->Easting(), dy = AY - c->Northing(), dz = AZ - c->Elevation();
            if (!PointInEllipsoid(dx, dy, dz, AParams.SearchRadX, AParams.SearchRadY, AParams.SearchRadZ))
                return false;
            d2 = dx * dx + dy * dy + dz * dz;
            q = Octant(dx, dy, dz);
            return true;
        });
}

double EstimateNN3D(double AX, double AY, double AZ, const TekIDWParameters &AParams, double ABlankValue,
                    const TqmCoords *ACoordsUse)
{
    bool found = false;
    double best = 0, value = ABlankValue;
    for (int i = 0; i < ACoordsUse->Count(); ++i) {
        const TqmCoord *c = (*ACoordsUse)[i];
        const double dx = AX - c->Easting(), dy = AY - c->Northing(), dz = AZ - c->Elevation();
        if (!PointInEllipsoid(dx, dy, dz, AParams.SearchRadX, AParams.SearchRadY, AParams.SearchRadZ))
            continue;
        // The radii decide only who takes part; the distance itself is not scaled by them. With
        // radii of 500 in plan and 50 in Z, a point 40 above the node still beats one 41 to the
        // side.
        const double d = std::sqrt(dx * dx + dy * dy + dz * dz + AParams.Smooth * AParams.Smooth);
        if (d == 0)
            return c->Value();
        if (!found || d < best) {
            found = true;
            best = d;
            value = c->Value();
        }
    }
    return value;
}

// ---------------------------------------------------------------- flat form

double IDWFromCandidates(TekEstimatorScratch &AScratch, const TekIDWParameters &AParams, double ABlankValue,
                         int AQuadrants, double ACoincidentWeight)
{
    auto &c = AScratch.Candidates;
    // Added to the squared distance, it acts as a minimum distance: Smooth 3 and a point 4 away
    // give 9 + 16 = 25, an effective distance of 5.
    const double s2 = AParams.Smooth * AParams.Smooth;
    double sumW = 0, sumV = 0;
    auto weigh = [&](const TekEstimatorScratch::Candidate &k) {
        const double w = Weight(k.D2 + s2, AParams.Exponent, ACoincidentWeight);
        sumW += w;
        sumV += w * k.Value;
    };
    if (AParams.QuadrantCount > 0) {
        // Points at the node's plan position always count; each quadrant its
        // QuadrantCount nearest.
        std::sort(c.begin(), c.end(), [](const auto &a, const auto &b) {
            return a.Quadrant != b.Quadrant ? a.Quadrant < b.Quadrant : a.D2 < b.D2;
        });
        std::size_t i = 0;
        for (int q = 0; q <= AQuadrants; ++q) {
            int taken = 0;
            // The loop walks through the whole group even after its quota is used, so that i
            // stands at the start of the next quadrant. With QuadrantCount 2 and five points in a
            // quadrant, two are weighed and three passed over.
            for (; i < c.size() && c[i].Quadrant == q; ++i)
                if (q == 0 || taken++ < AParams.QuadrantCount)
                    weigh(c[i]);
        }
    } else if (AParams.MaxCount > 0) {
        const auto by = [](const auto &a, const auto &b) { return a.D2 < b.D2; };
        std::size_t n = c.size();
        if (n > std::size_t(AParams.MaxCount)) {
            n = std::size_t(AParams.MaxCount);
            // Brings the MaxCount nearest to the front without sorting the rest, which matters
            // when a node has many candidates.
            std::nth_element(c.begin(), c.begin() + std::ptrdiff_t(n), c.end(), by);
        }
        // Fixes the order of summation to nearest first, as in the list form; floating-point sums
        // depend on the order of their terms.
        std::sort(c.begin(), c.begin() + std::ptrdiff_t(n), by);
        for (std::size_t i = 0; i < n; ++i)
            weigh(c[i]);
    } else {
        for (const auto &k : c)
            weigh(k);
    }
    return sumW > 0 ? sumV / sumW : ABlankValue;
}

// Lays the points out by a counting sort: cell b owns the entries from FStart[b] up to, not
// including, FStart[b + 1]. Coordinates and values are copied, so later changes to ACoords need a
// new Build. The radii given here only set the cell size; the estimators find their cells from the
// radii they are passed.
void TekInterpolationPoints::Build(const TqmCoords &ACoords, bool A3D, const TekIDWParameters &AParams)
{
    F3D = A3D;
    const int n = ACoords.Count();
    double minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
    ACoords.GetExtent(minX, maxX, minY, maxY, minZ, maxZ);
    if (!A3D)
        minZ = maxZ = 0;
    FMinX = minX;
    FMinY = minY;
    FMinZ = minZ;
    // Cells about as wide as the search box's half width, fewer when that
    // would give more cells than a few per point.
    FCellX = std::max(AParams.SearchRadX + 1, 1e-9);
    FCellY = std::max(AParams.SearchRadY + 1, 1e-9);
    FCellZ = A3D ? std::max(AParams.SearchRadZ + 1, 1e-9) : 1;
    // At least 1024 cells are allowed, otherwise two per point: 10000 points allow 20000. The
    // total is compared as a double, before conversion, so a huge extent with small radii cannot
    // overflow an int.
    const double maxCells = std::max(1024.0, 2.0 * n);
    // The extra cell takes the points on the upper edge: a width of 100 with cells of 50 gives 3
    // cells, and the point at 100 falls in the third.
    auto cells = [&](double w, double c) { return std::floor(w / c) + 1; };
    for (;;) {
        const double total =
            cells(maxX - minX, FCellX) * cells(maxY - minY, FCellY) * (A3D ? cells(maxZ - minZ, FCellZ) : 1.0);
        if (total <= maxCells)
            break;
        FCellX *= 1.5;
        FCellY *= 1.5;
        if (A3D)
            FCellZ *= 1.5;
    }
    FNX = int(cells(maxX - minX, FCellX));
    FNY = int(cells(maxY - minY, FCellY));
    FNZ = A3D ? int(cells(maxZ - minZ, FCellZ)) : 1;
    const std::size_t nb = std::size_t(FNX) * FNY * FNZ;
    std::vector<std::int64_t> cellOf(static_cast<std::size_t>(n));
    FStart.assign(nb + 1, 0);
    auto clampIdx = [](double v, int nMax) { return int(std::clamp(std::floor(v), 0.0, double(nMax - 1))); };
    for (int i = 0; i < n; ++i) {
        const TqmCoord *c = ACoords[i];
        const int ix = clampIdx((c->Easting() - FMinX) / FCellX, FNX);
        const int iy = clampIdx((c->Northing() - FMinY) / FCellY, FNY);
        const int iz = A3D ? clampIdx((c->Elevation() - FMinZ) / FCellZ, FNZ) : 0;
        // X runs fastest, then Y, then Z. Neighbouring cells along X are therefore contiguous in
        // the arrays, which lets the estimators read a whole row of cells as one run.
        cellOf[std::size_t(i)] = (std::int64_t(iz) * FNY + iy) * FNX + ix;
        // Counted one slot higher, so that the running sum below turns counts into starts: cells
        // with 2, 0 and 3 points give 0, 2, 0, 3 and then 0, 2, 2, 5.
        ++FStart[std::size_t(cellOf[std::size_t(i)]) + 1];
    }
    for (std::size_t b = 0; b < nb; ++b)
        FStart[b + 1] += FStart[b];
    FX.assign(std::size_t(n), 0);
    FY.assign(std::size_t(n), 0);
    FZ.assign(A3D ? std::size_t(n) : 0, 0);
    FValue.assign(std::size_t(n), 0);
    FListIndex.assign(std::size_t(n), 0);
    // A separate write position per cell, since FStart itself must keep the starts.
    std::vector<std::int64_t> fill(FStart.begin(), FStart.end() - 1);
    for (int i = 0; i < n; ++i) {
        const TqmCoord *c = ACoords[i];
        const std::size_t k = std::size_t(fill[std::size_t(cellOf[std::size_t(i)])]++);
        FX[k] = c->Easting();
        FY[k] = c->Northing();
        if (A3D)
            FZ[k] = c->Elevation();
        FValue[k] = c->Value();
        // Remembers the place in ACoords, because the cell order differs from it; masks are
        // indexed by that original place.
        FListIndex[k] = i;
    }
}

// Gives inclusive cell ranges for the search box, with the same margin of one unit as the tree
// search. With origin 0, ten cells of 51 and a radius of 50, a node at 20 covers -31 to 71, that
// is cells -1 to 1, cut to 0 to 1.
void TekInterpolationPoints::CellRange(double AX, double AY, double AZ, const TekIDWParameters &AParams, int &AX0,
                                       int &AX1, int &AY0, int &AY1, int &AZ0, int &AZ1) const
{
    auto range = [](double c, double r, double origin, double cell, int n, int &lo, int &hi) {
        const double a = std::floor((c - r - origin) / cell), b = std::floor((c + r - origin) / cell);
        if (b < 0 || a > n - 1) {
            // The box misses the points' extent. The pair 1 and 0 is an empty range for the Y and
            // Z loops, and for X it makes both ends of the run the same FStart entry, so nothing
            // is read.
            lo = 1;
            hi = 0;
            return;
        }
        lo = int(std::max(a, 0.0));
        hi = int(std::min(b, double(n - 1)));
    };
    range(AX, AParams.SearchRadX + 1, FMinX, FCellX, FNX, AX0, AX1);
    range(AY, AParams.SearchRadY + 1, FMinY, FCellY, FNY, AY0, AY1);
    if (F3D)
        range(AZ, AParams.SearchRadZ + 1, FMinZ, FCellZ, FNZ, AZ0, AZ1);
    else
        AZ0 = AZ1 = 0;
}

// Refills AScratch on each call, so calls running at the same time need a scratch each; the points
// themselves are only read.
double TekInterpolationPoints::EstimateIDW2D(double AX, double AY, const TekIDWParameters &AParams, double ABlankValue,
                                             TekEstimatorScratch &AScratch, const std::uint8_t *AMask) const
{
    int x0, x1, y0, y1, z0, z1;
    CellRange(AX, AY, 0, AParams, x0, x1, y0, y1, z0, z1);
    auto &c = AScratch.Candidates;
    c.clear();
    const double rx2 = AParams.SearchRadX * AParams.SearchRadX, ry2 = AParams.SearchRadY * AParams.SearchRadY;
    for (int iy = y0; iy <= y1; ++iy) {
        const std::size_t row = std::size_t(iy) * FNX;
        // One run covers cells x0 to x1 of this row, as the end of a cell is the start of the
        // next.
        const std::int64_t b = FStart[row + std::size_t(x0)], e = FStart[row + std::size_t(x1) + 1];
        for (std::int64_t k = b; k < e; ++k) {
            const double dx = AX - FX[std::size_t(k)], dy = AY - FY[std::size_t(k)];
            // Written as a negated test so that NaN is rejected too, as from 0 / 0 when a radius
            // and the offset are both zero.
            if (!(dx * dx / rx2 + dy * dy / ry2 <= 1))
                continue;
            // A zero byte leaves the point out before the count rules see it, so the next nearest
            // takes its place. Without a mask all points take part.
            if (AMask && !AMask[FListIndex[std::size_t(k)]])
                continue;
            c.push_back({dx * dx + dy * dy, FValue[std::size_t(k)], TKalvoraInterpolateUtils::Quadrant(dx, dy)});
        }
    }
    return IDWFromCandidates(AScratch, AParams, ABlankValue, 4, CoincidentWeight2D);
}

double TekInterpolationPoints::EstimateNN2D(double AX, double AY, const TekIDWParameters &AParams,
                                            double ABlankValue) const
{
    int x0, x1, y0, y1, z0, z1;
    CellRange(AX, AY, 0, AParams, x0, x1, y0, y1, z0, z1);
    const double rx2 = AParams.SearchRadX * AParams.SearchRadX, ry2 = AParams.SearchRadY * AParams.SearchRadY;
    const double s2 = AParams.Smooth * AParams.Smooth;
    bool found = false;
    double best = 0, value = ABlankValue;
    for (int iy = y0; iy <= y1; ++iy) {
        const std::size_t row = std::size_t(iy) * FNX;
        const std::int64_t b = FStart[row + std::size_t(x0)], e = FStart[row + std::size_t(x1) + 1];
        for (std::int64_t k = b; k < e; ++k) {
            const double dx = AX - FX[std::size_t(k)], dy = AY - FY[std::size_t(k)];
            if (!(dx * dx / rx2 + dy * dy / ry2 <= 1))
                continue;
            const double d2 = dx * dx + dy * dy + s2;
            if (d2 == 0)
                return FValue[std::size_t(k)];
            // Squared distances rank the points as distances do. On a tie the first in cell order
            // wins, which need not be the first in the original list.
            if (!found || d2 < best) {
                found = true;
                best = d2;
                value = FValue[std::size_t(k)];
            }
        }
    }
    return value;
}

double TekInterpolationPoints::EstimateIDW3D(double AX, double AY, double AZ, const TekIDWParameters &AParams,
                                             double ABlankValue, TekEstimatorScratch &AScratch) const
{
    int x0, x1, y0, y1, z0, z1;
    CellRange(AX, AY, AZ, AParams, x0, x1, y0, y1, z0, z1);
    auto &c = AScratch.Candidates;
    c.clear();
    const double rx2 = AParams.SearchRadX * AParams.SearchRadX, ry2 = AParams.SearchRadY * AParams.SearchRadY,
                 rz2 = AParams.SearchRadZ * AParams.SearchRadZ;
    for (int iz = z0; iz <= z1; ++iz)
        for (int iy = y0; iy <= y1; ++iy) {
            // Skips the full layers below iz and then the rows below iy; this must match the cell
            // numbering in Build.
            const std::size_t row = (std::size_t(iz) * FNY + std::size_t(iy)) * FNX;
            const std::int64_t b = FStart[row + std::size_t(x0)], e = FStart[row + std::size_t(x1) + 1];
            for (std::int64_t k = b; k < e; ++k) {
                const std::size_t u = std::size_t(k);
                const double dx = AX - FX[u], dy = AY - FY[u], dz = AZ - FZ[u];
                if (!(dx * dx / rx2 + dy * dy / ry2 + dz * dz / rz2 <= 1))
                    continue;
                c.push_back({dx * dx + dy * dy + dz * dz, FValue[u], Octant(dx, dy, dz)});
            }
        }
    return IDWFromCandidates(AScratch, AParams, ABlankValue, 8, CoincidentWeight3D);
}

double TekInterpolationPoints::EstimateNN3D(double AX, double AY, double AZ, const TekIDWParameters &AParams,
                                            double ABlankValue) const
{
    int x0, x1, y0, y1, z0, z1;
    CellRange(AX, AY, AZ, AParams, x0, x1, y0, y1, z0, z1);
    const double rx2 = AParams.SearchRadX * AParams.SearchRadX, ry2 = AParams.SearchRadY * AParams.SearchRadY,
                 rz2 = AParams.SearchRadZ * AParams.SearchRadZ;
    const double s2 = AParams.Smooth * AParams.Smooth;
    bool found = false;
    double best = 0, value = ABlankValue;
    for (int iz = z0; iz <= z1; ++iz)
        for (int iy = y0; iy <= y1; ++iy) {
            const std::size_t row = (std::size_t(iz) * FNY + std::size_t(iy)) * FNX;
            const std::int64_t b = FStart[row + std::size_t(x0)], e = FStart[row + std::size_t(x1) + 1];
            for (std::int64_t k = b; k < e; ++k) {
                const std::size_t u = std::size_t(k);
                const double dx = AX - FX[u], dy = AY - FY[u], dz = AZ - FZ[u];
                if (!(dx * dx / rx2 + dy * dy / ry2 + dz * dz / rz2 <= 1))
                    continue;
                // Smoothing shifts all distances alike, so it does not change which point wins; it
                // only turns off the early return for a point on the node.
                const double d2 = dx * dx + dy * dy + dz * dz + s2;
                if (d2 == 0)
                    return FValue[u];
                if (!found || d2 < best) {
                    found = true;
                    best = d2;
                    value = FValue[u];
                }
            }
        }
    return value;
}

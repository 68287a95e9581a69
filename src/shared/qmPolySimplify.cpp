/*
 * Thins a polyline by repeatedly splitting spans at their farthest point. One template does the
 * splitting and leaves a 0/1 mark per input point; the integer and floating-point entry points
 * differ only in the point type and the distance function they hand it. Each then copies the
 * marked points out and returns their number.
 */
#include "qmPolySimplify.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// Marks the points to keep. The spans are worked off an explicit stack, so
// long polylines need no deep recursion. distance2(i, j, k) is the squared
// distance of point i to the segment j-k.
template <typename Dist> int simplify(std::size_t n, double tol, std::vector<char> &marker, Dist distance2)
{
    if (n < 2)
        return 0;
    // Squared distances are compared with the squared tolerance, which saves the square roots.
    // With tol 3, a span whose farthest point has squared distance 9 is not split; at 10 it is.
    const double t = tol * tol;
    marker.assign(n, 0);
    marker[0] = 1;
    marker[n - 1] = 1;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    spans.emplace_back(0, n - 1);
    while (!spans.empty()) {
        const auto [j, k] = spans.back();
        spans.pop_back();
        if (k <= j + 1)
            continue;
        // Since maxD starts at 0 and t is not negative, a split has j < maxI < k. Both halves are
        // shorter than the span, so the loop ends.
        double maxD = 0;
        std::size_t maxI = j;
        for (std::size_t i = j + 1; i < k; ++i) {
            const double d = distance2(i, j, k);
            if (d > maxD) {
                maxD = d;
                maxI = i;
            }
        }
        if (maxD > t) {
            marker[maxI] = 1;
            // The second span is pushed first so the first is worked first.
            spans.emplace_back(maxI, k);
            spans.emplace_back(j, maxI);
        }
    }
    int count = 0;
    for (char m : marker)
        count += m;
    return count;
}

} // namespace

int TPolySimplify::PolySimplifyInt2D(double Tol, const std::vector<QPoint> &Orig, std::vector<QPoint> &Simple)
{
    std::vector<char> marker;
    const int count = simplify(Orig.size(), Tol, marker, [&](std::size_t i, std::size_t j, std::size_t k) {
        const QPoint &pi = Orig[i], &pj = Orig[j], &pk = Orig[k];
        const std::int64_t sx = std::int64_t(pk.x()) - pj.x(), sy = std::int64_t(pk.y()) - pj.y();
        const std::int64_t w = sx * sx + sy * sy;
        const std::int64_t c = (std::int64_t(pi.x()) - pj.x()) * sx + (std::int64_t(pi.y()) - pj.y()) * sy;
        double nx, ny;
        // Also takes a segment whose ends coincide (c and w both 0), which keeps the division
        // below from seeing w = 0.
        if (c <= 0) {
            nx = pj.x();
            ny = pj.y();
        } else if (c > w) {
            nx = pk.x();
            ny = pk.y();
        } else {
            const double b = double(c) / double(w);
            // For point (1,1) and segment (0,0)-(3,1), c = 4 and w = 10, so (1.2, 0.4) rounds to
            // (1, 0) and the squared distance is 1, not 0.4.
            nx = std::nearbyint(pj.x() + b * double(sx));
            ny = std::nearbyint(pj.y() + b * double(sy));
        }
        const double dx = pi.x() - nx, dy = pi.y() - ny;
        return dx * dx + dy * dy;
    });
    if (count == 0)
        return 0;
    if (Simple.size() < Orig.size())
        Simple.resize(Orig.size());
    // Orig and Simple may be the same vector: o never passes i, so each point is read before its
    // slot is overwritten.
    std::size_t o = 0;
    for (std::size_t i = 0; i < Orig.size(); ++i)
        if (marker[i])
            Simple[o++] = Orig[i];
    return count;
}

int TPolySimplify::PolySimplifyFloat3D(double Tol, const std::vector<TPointFloat3D> &Orig,
                                       std::vector<TPointFloat3D> &Simple)
{
    std::vector<char> marker;
    const int count = simplify(Orig.size(), Tol, marker, [&](std::size_t i, std::size_t j, std::size_t k) {
        const TPointFloat3D &pi = Orig[i], &pj = Orig[j], &pk = Orig[k];
        const double sx = pk.X - pj.X, sy = pk.Y - pj.Y, sz = pk.Z - pj.Z;
        const double w = sx * sx + sy * sy + sz * sz;
        const double c = (pi.X - pj.X) * sx + (pi.Y - pj.Y) * sy + (pi.Z - pj.Z) * sz;
        double nx, ny, nz;
        if (c <= 0) {
            nx = pj.X, ny = pj.Y, nz = pj.Z;
        } else if (c > w) {
            nx = pk.X, ny = pk.Y, nz = pk.Z;
        } else {
            const double b = c / w;
            nx = pj.X + b * sx, ny = pj.Y + b * sy, nz = pj.Z + b * sz;
        }
        const double dx = pi.X - nx, dy = pi.Y - ny, dz = pi.Z - nz;
        return dx * dx + dy * dy + dz * dz;
    });
    if (count == 0)
        return 0;
    // Entries past the returned count are old or default points, so callers must go by the count.
    if (Simple.size() < Orig.size())
        Simple.resize(Orig.size());
    std::size_t o = 0;
    for (std::size_t i = 0; i < Orig.size(); ++i)
        if (marker[i])
            Simple[o++] = Orig[i];
    return count;
}

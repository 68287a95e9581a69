/*
 * Converts coordinates with PROJ, using transformations that are built once per thread and code
 * pair and then reused. Points and extents both go through TransformPoint, which turns a failed
 * conversion into an exception. Equal codes return early without touching PROJ.
 */
#include "kvCoordUtils.h"

#include "qmTypes.h"

#include <proj.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace {

// One PROJ context and the transformations made so far, per thread: PROJ
// objects must not be shared between threads.
class TTransformCache
{
public:
    TTransformCache() : FContext(proj_context_create()) {}
    ~TTransformCache()
    {
        // The transformations have to go before the context they were created in.
        for (auto &entry : FTransforms)
            proj_destroy(entry.second);
        proj_context_destroy(FContext);
    }
    // A copy would destroy the same PROJ handles a second time.
    TTransformCache(const TTransformCache &) = delete;
    TTransformCache &operator=(const TTransformCache &) = delete;

    // The cache keeps ownership, so callers must not destroy the result. The key has a direction:
    // A to B and B to A are separate entries. A failure is not stored, and the next call tries
    // again.
    PJ *Get(int AFrom, int ATo)
    {
        const auto key = std::make_pair(AFrom, ATo);
        auto it = FTransforms.find(key);
        if (it != FTransforms.end())
            return it->second;
        const QByteArray from = QByteArray("EPSG:") + QByteArray::number(AFrom);
        const QByteArray to = QByteArray("EPSG:") + QByteArray::number(ATo);
        PJ *raw = proj_create_crs_to_crs(FContext, from.constData(), to.constData(), nullptr);
        if (!raw)
            throw ECoordTransformError(
                QStringLiteral("No coordinate transformation from EPSG:%1 to EPSG:%2: %3")
                    .arg(AFrom)
                    .arg(ATo)
                    .arg(QString::fromUtf8(proj_context_errno_string(FContext, proj_context_errno(FContext)))));
        // Puts easting or longitude first whatever the EPSG definition says. The result is a new
        // object, so the raw one is freed on both paths.
        PJ *normalized = proj_normalize_for_visualization(FContext, raw);
        proj_destroy(raw);
        if (!normalized)
            throw ECoordTransformError(
                QStringLiteral("No coordinate transformation from EPSG:%1 to EPSG:%2").arg(AFrom).arg(ATo));
        FTransforms.emplace(key, normalized);
        return normalized;
    }

private:
    PJ_CONTEXT *FContext;
    std::map<std::pair<int, int>, PJ *> FTransforms;
};

TTransformCache &Cache()
{
    // Created at a thread's first conversion and destroyed when that thread ends.
    thread_local TTransformCache cache;
    return cache;
}

void TransformPoint(PJ *P, double &X, double &Y, int AFrom, int ATo)
{
    PJ_COORD c = proj_coord(X, Y, 0, 0);
    PJ_COORD r = proj_trans(P, PJ_FWD, c);
    // PROJ marks a failed point with HUGE_VAL. X and Y are assigned only after this test, so they
    // keep their values when it throws.
    if (!std::isfinite(r.xy.x) || !std::isfinite(r.xy.y) || r.xy.x == HUGE_VAL || r.xy.y == HUGE_VAL)
        throw ECoordTransformError(QStringLiteral("The point (%1, %2) cannot be converted from EPSG:%3 to EPSG:%4")
                                       .arg(X, 0, 'g', 15)
                                       .arg(Y, 0, 'g', 15)
                                       .arg(AFrom)
                                       .arg(ATo));
    X = r.xy.x;
    Y = r.xy.y;
}

} // namespace

void TKalvoraCoordUtils::TransformCoords(double &X, double &Y, int AFromEPSG, int AToEPSG)
{
    if (AFromEPSG == AToEPSG)
        return;
    TransformPoint(Cache().Get(AFromEPSG, AToEPSG), X, Y, AFromEPSG, AToEPSG);
}

void TKalvoraCoordUtils::TransformExtent(TqmExtent &AExtent, int AFromEPSG, int AToEPSG)
{
    if (AFromEPSG == AToEPSG)
        return;
    PJ *P = Cache().Get(AFromEPSG, AToEPSG);
    const double x0 = AExtent.MinX(), x1 = AExtent.MaxX();
    const double y0 = AExtent.MinY(), y1 = AExtent.MaxY();
    double minX = std::numeric_limits<double>::max(), maxX = std::numeric_limits<double>::lowest();
    double minY = minX, maxY = maxX;
    // x and y are taken by value, so the conversion overwrites copies and not the edge
    // coordinates.
    auto add = [&](double x, double y) {
        TransformPoint(P, x, y, AFromEPSG, AToEPSG);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    // 21 points make 20 steps, so t runs 0, 0.05, ... 1 and both corners of an edge are hit
    // exactly.
    const int n = ExtentEdgePoints - 1;
    for (int k = 0; k <= n; ++k) {
        const double t = static_cast<double>(k) / n;
        const double x = x0 + (x1 - x0) * t;
        const double y = y0 + (y1 - y0) * t;
        add(x, y0); // bottom edge
        add(x, y1); // top edge
        add(x0, y); // left edge
        add(x1, y); // right edge
    }
    // Written only after all points were converted, so an exception leaves the extent unchanged.
    AExtent.SetMinX(minX);
    AExtent.SetMaxX(maxX);
    AExtent.SetMinY(minY);
    AExtent.SetMaxY(maxY);
}

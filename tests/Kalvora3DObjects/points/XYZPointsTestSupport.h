#pragma once
// Point sets made from coordinate lists, for the point-set tests.
#include "kvXYZPoints.h"

#include <initializer_list>
#include <tuple>
#include <vector>

namespace xyztest {

// Points at (easting, northing, elevation), with scale values 1 and the IDs "P0", "P1", ...
inline void SetPoints(TekKvXYZPoints &ASet, std::initializer_list<std::tuple<double, double, double>> APoints)
{
    std::vector<TekXYZPoint> points;
    for (const auto &[x, y, z] : APoints) {
        TekXYZPoint p = ASet.CreatePoint();
        p.IDStr = QStringLiteral("P%1").arg(points.size());
        p.Easting = x;
        p.Northing = y;
        p.Elevation = z;
        p.OrigElevation = float(z);
        p.ValueScaleX = p.ValueScaleY = p.ValueScaleZ = 1;
        points.push_back(p);
    }
    ASet.SetPoints(std::move(points));
}

} // namespace xyztest

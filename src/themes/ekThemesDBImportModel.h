#pragma once
// The database import of points: the interpretation point set open in the
// point editor (the base set, by UID) receives new points, each with its edit
// record, from another point set or from the nodes of a surface resampled on
// a regular spacing or from the lines of a vector theme, optionally only inside a region, tagged with their origin,
// the import description and the time of the import.
#include <QString>
#include <QUuid>

#include <vector>

class TekKvXYZPoints;

namespace DBImport {

struct TVertex
{
    double E = 0, N = 0, Z = 0;
};

// The positions a polyline gives at a resample spacing: the first vertex,
// then per segment the points k / I of the way (k = 1 .. I, I the whole number
// of spacings in its length, at least 1), so every vertex comes exactly once
// and a feature of two vertices gives a line. One vertex gives itself.
std::vector<TVertex> DensifyPolyline(const std::vector<TVertex> &AVertices, double AResample);

// The sample positions of one axis: from AMin by repeated addition of
// AStep while not beyond AMax (a last node beyond the maximum is not sampled).
std::vector<double> ResampleAxis(double AMin, double AMax, double AStep);

} // namespace DBImport

class TDBImportModel
{
public:
    // The points of the point set APointsDB; nothing when its dataset is
    // missing or off line. A region name of no region means no region.
    void ExecutePointsDBImport(const QUuid &APointsBaseUid, const QString &APointsDB, const QString &ARegionConstraints,
                               const QString &ADescription);
    // The interpolated surface values at the resampled nodes (blank: no point).
    void ExecuteSurfaceDBImport(const QUuid &APointsBaseUid, const QString &ASurface, const QString &ARegionConstraints,
                                double AXResample, double AYResample, const QString &ADescription, int APointType);
    // The vertices of every part of the vector theme's features at their fitted
    // elevations (plus the vertical offset), densified at the resample
    // spacing: every vertex once, points in between on longer segments.
    void ExecuteVectorThemeDBImport(const QUuid &APointsBaseUid, const QString &AVectorTheme,
                                    const QString &ARegionConstraints, double AResample, const QString &ADescription,
                                    int APointType);

    // The base point set of a UID; nil when none.
    static TekKvXYZPoints *BasePoints(const QUuid &APointsBaseUid);
};

#pragma once
// The 3D grid thickness QC theme: a map of cumulated thickness from a 3D grid.
// For every column of nodes it counts the nodes whose value lies in an
// interval (continuous grids) or whose lithology is one of a set (discrete
// grids), optionally only nodes whose centre lies between two surfaces and
// columns inside a region, and multiplies the count by the grid's layer
// thickness. The result is a 2D grid file added as a surface (and a map layer).
#include "qmColorScale.h"

#include <QString>
#include <QStringList>

#include <cfloat>
#include <vector>

class TGrid;
class TqmCoords;

namespace ThickQC {

// The settings of one run, as the wizard collects them.
struct TCalcParams
{
    int FCalcMode = 1; // 1: floating values (resistivities); 2: discrete values (lithologies)
    QString FFloatGrid;
    QString FByteGrid;
    double FMinRes = DBL_TRUE_MIN; // exclusive
    double FMaxRes = DBL_MAX;      // inclusive
    QStringList FSymbolList;       // legend texts "value_CODE"
    QString FUpperSurface;         // empty when not used
    QString FLowerSurface;
    QString FRegionIn;
    QString FSurfaceName;
    QString FSurfaceGroup;
    QString FSurfaceDir;
    QString FMapName; // empty for none
    TqmColorScale FColorScale;

    void SetColorScale(const TqmColorScale *AValue) { FColorScale.Assign(AValue); }
    // The result grid file: the folder, the name and ".grd".
    QString GetSurfaceFileName() const;
};

// The lithology values of legend texts: the text before the first "_" (the
// whole text without one) as an integer, sorted ascending.
std::vector<int> LithologyValuesOf(const QStringList &ASymbolList);

// The cumulated thickness of every column of AGrid (a single-precision 2D grid
// with the 3D grid's nodes and bounds in X and Y, blank where no node took
// part). Surfaces and region are optional (nullptr); mode 2 uses ALithology.
void CountThickness(const TGrid &AGrid, int AMode, double AMinRes, double AMaxRes, const std::vector<int> &ALithology,
                    const TGrid *AUpper, const TGrid *ALower, const TqmCoords *ARegion, TGrid &AResult);

} // namespace ThickQC

class TThickQCModel
{
public:
    // One run: writes the grid file (replacing one that exists: the wizard
    // asks first) and adds the surface and the map layer. False with a
    // message, and nothing written, when the 3D grid, a surface or the region
    // named is missing.
    bool ExecuteThickQCCalc(const ThickQC::TCalcParams &AParams);

private:
    const ThickQC::TCalcParams *FCalcParams = nullptr;
};

#pragma once
// The aquifer vulnerability theme: from a layer model (aquifer and aquitard
// layers) or a lithology voxel model (aquifer and aquitard codes) two 2D grids
// node by node — whether enough aquitard lies on top of enough aquifer
// (1 protected, 0 not, blank no result) and the cumulated aquitard thickness
// above the protected aquifer — saved as grid files and added to the project
// as surfaces (and map layers).
#include "qmColorScale.h"
#include "qmGrid.h"
#include "qmTypes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TAquiferParams
{
public:
    TAquiferParams();
    TAquiferParams(const TAquiferParams &) = delete;
    TAquiferParams &operator=(const TAquiferParams &) = delete;

    int CalcMode = 1; // 1 layer model, 2 lithology voxel model
    QString LowerSurface;
    TqmColorScale ColorScale;          // of the thickness result
    TqmColorScale ColorScaleTrueFalse; // of the vulnerability result
    QString UpperSurface;
    QString RegionIn;
    QString ByteGrid;
    QStringList AqiferList;
    QStringList NonAqiferList;
    double MinNonAquiferThick = 10;
    double MinAquiferThick = 0.01;
    QString Map;
    QString GridPrefix;
    QString GridGroup;
    QString GridFolder;

    // GridPrefix + "_Thick.grd" or "_Vuln.grd".
    QString GetSurfaceName(bool AIsThickMap) const;
    QString GetSurfaceFileName(bool AIsThickMap) const;
    QString GetRemark() const;
};

using TOnExecuteAquifer = std::function<bool(TAquiferParams &AParams)>;

// An interval of one layer at one node: top and bottom elevation.
struct TAquiferInterval
{
    double Top = 0;
    double Bottom = 0;
    double Thickness() const { return Top - Bottom; }
};

class TAquiferModel
{
public:
    // The whole run: false (with a message, nothing written) when a named
    // layer, surface, region or 3D grid is missing or the layers do not overlap.
    bool ExecuteAquiferCalc(TAquiferParams &AParams);

    // One node of the layer model: the kept intervals (highest first) of the
    // aquifers and the aquitards; the vulnerability (1 or 0) and the thickness
    // (blank unless protected). False when the node stays blank.
    static bool LayerNodeResult(const std::vector<TAquiferInterval> &AAquifers,
                                const std::vector<TAquiferInterval> &AAquitards, double AMinAquifer,
                                double AMinAquitard, double &AVulnerability, double &AThickness);

    const TGrid &VulnerabilityGrid() const { return FVulnerabilityGrid2D; }
    const TGrid &ThicknessGrid() const { return FThicknessGrid2D; }

private:
    bool InitConstrains(QString &AError);
    bool GetInputModelData(QString &AError);
    bool GetResultSettings(QString &AError);
    void InitResultGrids();
    void CalcLayerModelResult();
    void CalcVoxelModelResult();
    void SaveAndAddResults();
    void AddResultObjects(bool AIsThickMap);
    bool Limits(double AX, double AY, double &AUpper, double &ALower) const;
    void GetLayerIntervals(const std::vector<std::unique_ptr<TGrid>> &AUpper,
                           const std::vector<std::unique_ptr<TGrid>> &ALower, const std::vector<double> &AFixed,
                           double AX, double AY, double AU, double AL, std::vector<TAquiferInterval> &AOut) const;

    TAquiferParams *FCalcParams = nullptr;
    std::vector<std::unique_ptr<TGrid>> FAqiferUpperList, FAqiferLowerList;
    std::vector<double> FAqiferFixedBottoms;
    std::vector<std::unique_ptr<TGrid>> FNonAqiferUpperList, FNonAqiferLowerList;
    std::vector<double> FNonAqiferFixedBottoms;
    TGrid FGrid3D;
    std::vector<int> FAquiferLithologyValues, FNonAquiferLithologyValues;
    bool FUpperConstrain = false, FLowerConstrain = false, FRegionConstrain = false;
    TGrid FUpperGrid2D, FLowerGrid2D;
    TqmCoords FFenceCoordsRegion;
    double FMinX = 0, FMaxX = 0, FMinY = 0, FMaxY = 0;
    int FXNumberNodes = 0, FYNumberNodes = 0;
    TGrid FVulnerabilityGrid2D{TGridValueType::gvtSingle};
    TGrid FThicknessGrid2D{TGridValueType::gvtSingle};
};

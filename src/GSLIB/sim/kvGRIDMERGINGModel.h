#pragma once
// Grid merging: two or more 3D grids, each limited by its own regions and
// surfaces, combined node by node on a chosen output geometry by priority,
// sum, mean or product, or normalised so that their values sum to 1.
#include "kvSimInterfaces.h"

#include <QString>

#include <map>
#include <vector>

class TekKvFenceRegion;
class TekKvGrid3D;
class TekKvSurface;
class TGrid;

// The merging rules (the wizard's radio buttons, in order).
enum TGridMergeRule { gmrPriority = 0, gmrSum = 1, gmrMean = 2, gmrMultiply = 3, gmrNormalize = 4 };

struct TGridMergeParameters
{
    std::vector<TekKvGrid3D *> Grids; // priority order, first highest
    int OverlapsedRule = gmrPriority;
    int GridSizeX = 1, GridSizeY = 1, GridSizeZ = 1;
    double GridWorldMinX = 0, GridWorldMinY = 0, GridWorldMinZ = 0;
    double GridCellSizeX = 1, GridCellSizeY = 1, GridCellSizeZ = 1;
    QString Folder, Prefix, Group;
    // Per input grid (same index; null for none).
    std::vector<TekKvFenceRegion *> RegionsInside, RegionsOutside;
    std::vector<TekKvSurface *> SurfacesAbove, SurfacesBelow;
};

using TOnExecuteGridMerge = std::function<void(const TGridMergeParameters &)>;

class TGRIDMERGINGModel
{
public:
    void AddCalculationCompleteListener(const QString &AKey, TBooleanCallBack ACallBack);
    void RemoveCalculationCompleteListener(const QString &AKey);
    void SetOnStdTextChanged(TStringCallBack ACallBack) { FOnSTDTextChanged = std::move(ACallBack); }
    TekKvGrid3D *Grid3D() const { return FGrid3D; }
    void SetGrid3D(TekKvGrid3D *AGrid3D) { FGrid3D = AGrid3D; }
    // The merge cannot be stopped.
    void CancelSimulation(bool) {}

    // Merges, saves the result grids in the folder and adds them to the scene.
    void ExecuteCalculation(const TGridMergeParameters &AParams);
    // The merged grid of rules 0 to 3 (for rule 4 the sum) and, for rule 4,
    // the normalised grids, of the input grids AGrids (in place of the
    // objects' grids of AParams.Grids), without saving. AProgress receives the
    // percentages of rule 4.
    static TGrid MergedGrid(const std::vector<const TGrid *> &AGrids, const TGridMergeParameters &AParams,
                            std::vector<TGrid> *ANormalized = nullptr, const TStringCallBack &AProgress = nullptr);

private:
    std::map<QString, TBooleanCallBack> FCalcCompleteListeners;
    TStringCallBack FOnSTDTextChanged;
    TekKvGrid3D *FGrid3D = nullptr;
};

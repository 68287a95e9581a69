#pragma once
// Manual transfer functions: one 3D grid of values (for example
// resistivities) turned into one probability grid per material category,
// each category a normal (or log-normal) distribution of the grid value; at
// every node the categories' densities are divided by their sum.
#include "kvSimInterfaces.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

class TekKvGrid3D;
class TekKvFenceRegion;
class TGrid;

class TKvTRANSCategorie
{
public:
    TKvTRANSCategorie(double AValue, const QString &AName, double AMean, double ASTD, bool ALog)
        : Value(AValue), Name(AName), Mean(AMean), STD(ASTD), Log(ALog)
    {
    }
    double Value;
    QString Name;
    double Mean;
    double STD;
    bool Log;
};

using TKvTRANSCategories = std::vector<std::unique_ptr<TKvTRANSCategorie>>;
using TOnDataChange = std::function<void(const std::vector<double> &AHistogram, bool AHistogramCompleted,
                                         const TKvTRANSCategories &ACategories, TekKvGrid3D *AGrid3D)>;

// Fractions of the grid's nodes per unit value bin, from the minimum
// truncated to the maximum rounded half to even (blank nodes left out).
std::vector<double> ComputeUnitHistogram(const TGrid &AGrid);

class TSGTRANSModel
{
public:
    void AddDataChangeListener(const QString &AKey, TOnDataChange ACallBack);
    void RemoveDataChangeListener(const QString &AKey);
    void AddCalculationCompleteListener(const QString &AKey, TBooleanCallBack ACallBack);
    void RemoveCalculationCompleteListener(const QString &AKey);

    // A different grid drops every category and the histogram.
    void AsignGrid3D(TekKvGrid3D *AGrid3D);
    void AsignRegionInside(TekKvFenceRegion *ARegion) { FRegionInside = ARegion; }
    void AsignRegionOutside(TekKvFenceRegion *ARegion) { FRegionOutside = ARegion; }
    void AddCategorie(std::unique_ptr<TKvTRANSCategorie> ACategorie);
    void RemoveCategorie(const TKvTRANSCategorie *ACategorie);
    void AssignDestintation(const QString &AFolder, const QString &APrefix, const QString &AGroup);
    void ComputeHistogram();
    // One probability grid per category, written as prefix + "_" + name +
    // ".grd3" into the folder and added under the group.
    void ExecuteCalculation();

    TekKvGrid3D *Grid3D() const { return FGrid3D; }
    const TKvTRANSCategories &Categories() const { return FCategories; }
    const std::vector<double> &Histogram() const { return FHistogram; }
    bool HistogramComputed() const { return FHistogramComputed; }

private:
    void NotifyDataChange();

    std::map<QString, TOnDataChange> FDataChangeListeners;
    std::map<QString, TBooleanCallBack> FCalcCompleteListeners;
    TekKvGrid3D *FGrid3D = nullptr;
    TekKvFenceRegion *FRegionInside = nullptr;
    TekKvFenceRegion *FRegionOutside = nullptr;
    std::vector<double> FHistogram;
    bool FHistogramComputed = false;
    TKvTRANSCategories FCategories;
    QString FOutputFolder, FPrefix, FGroup;
};

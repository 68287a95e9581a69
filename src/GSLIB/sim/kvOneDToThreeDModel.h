#pragma once
// Borehole 3D grids: the lithology layers of a wells object become a 3D grid
// of categories (each category a group of lithology symbols with an integer
// value), every node taking the category of the layer at its elevation in the
// nearest well; or, as soft data, one probability grid per category from a
// table of the probability of each category given the node's category.
#include "kvSimInterfaces.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

class TekKvObject;
class TGrid;

struct TOneDToThreeDParameters
{
    TekKvObject *OneDObject = nullptr; // a wells object; any other object does nothing
    int GridSizeX = 1, GridSizeY = 1, GridSizeZ = 1;
    double GridWorldMinX = 0, GridWorldMinY = 0, GridWorldMinZ = 0;
    double GridCellSizeX = 1, GridCellSizeY = 1, GridCellSizeZ = 1;
    double SearchRadius = 0;
    double MinWellDepth = 0;
    double MinLayerThickness = 0; // shown in the summary; changes no node
    QStringList Categories;       // "value:symbol value;symbol value;..."
    QString Folder, Prefix, Group;
    int HardOrSoftData = 0; // 0 hard data, 1 soft data
    // Soft data: [k][g] the probability in percent of category k where the hard category is g.
    std::vector<std::vector<double>> CategoriesProbability;
};

using TOnExecuteOneDToThreeD = std::function<void(const TOneDToThreeDParameters &)>;

class TOneDToThreeDModel
{
public:
    void AddCalculationCompleteListener(const QString &AKey, TBooleanCallBack ACallBack);
    void RemoveCalculationCompleteListener(const QString &AKey);
    void SetOnStdTextChanged(TStringCallBack ACallBack) { FOnSTDTextChanged = std::move(ACallBack); }
    TekKvObject *Grid3D() const { return FGrid3D; }
    void SetGrid3D(TekKvObject *AGrid3D) { FGrid3D = AGrid3D; }
    void CancelSimulation(bool) {}

    // Computes the grids, saves them in the folder and adds them to the scene.
    // kv::EKvError for a category or symbol value that is not a whole number
    // (nothing saved) and when a file cannot be written.
    void ExecuteCalculation(const TOneDToThreeDParameters &AParams);
    // The hard grid of categories (Word, blank where no layer decides), as the
    // run computes it; the wells object's symbols give the layers' values.
    static TGrid HardGrid(const TOneDToThreeDParameters &AParams);
    // One Double grid per category: at every non-blank node of the hard grid
    // the probability of the category given the node's category.
    static std::vector<TGrid> ProbabilityGrids(const TGrid &AHard, const TOneDToThreeDParameters &AParams);

private:
    void ReportText(const QString &AText);
    std::map<QString, TBooleanCallBack> FCalcCompleteListeners;
    TStringCallBack FOnSTDTextChanged;
    TekKvObject *FGrid3D = nullptr;
};

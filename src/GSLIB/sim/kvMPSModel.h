#pragma once
// Multiple-point statistics simulation of a categorical 3D grid with our
// snesim program (ekorsnesim in the program folder): the training image, the
// optional hard-data and soft-data grids and a mask of the simulated nodes go
// to GRD3 files in the temporary folder with the parameter file
// "mps_snesim_tree.txt"; the program's lines are relayed as they come, and
// after a successful run every realization becomes a 3D grid object.
#include "kvSimInterfaces.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class TekKvGrid3D;

// The parameters of one run, in the order the wizard passes them.
struct TMPSParameters
{
    int NumberOfRealizations = 1;
    int RandomSeed = 0; // 0: no fixed seed
    int NumberOfMultipleGrids = 5;
    int SearchTemplateSizeXMin = 3, SearchTemplateSizeYMin = 3, SearchTemplateSizeZMin = 3;
    int SearchTemplateSizeXMax = 5, SearchTemplateSizeYMax = 5, SearchTemplateSizeZMax = 5;
    int SimGridSizeX = 1, SimGridSizeY = 1, SimGridSizeZ = 1;
    int MinNodeCount = 0;       // 0: no limit
    int MaxConditionNodes = -1; // -1: not used
    int DebugMode = 0;
    double SimGridWorldMinX = 0, SimGridWorldMinY = 0, SimGridWorldMinZ = 0;
    double SimGridCellSizeX = 1, SimGridCellSizeY = 1, SimGridCellSizeZ = 1;
    int Entropy = 4;
    bool UseHardData = false;
    bool UseSoftData = false;
    int SimulationPath = 1; // 0 sequential, 1 random, 2 preferential
    TekKvGrid3D *TrainingImage = nullptr;
    TekKvGrid3D *HardDataGrid = nullptr;
    // One item per soft-data grid: "category value;grid display name" and the grid.
    std::vector<std::pair<QString, TekKvGrid3D *>> SoftDataGrids;
    QString Folder; // as on the parameter file's line: in single quotes, an inner quote doubled
    QString Prefix;
    QString Group;
    QString RegionInside, RegionOutside, SurfaceTop, SurfaceBottom; // display names; "(none)" for none
};

using TOnExecuteMPS = std::function<void(const TMPSParameters &)>;

class TMPSModel
{
public:
    // The files of a run go to ATempDir (the program's temporary folder when empty).
    explicit TMPSModel(const QString &ATempDir = QString());
    TMPSModel(const TMPSModel &) = delete;
    TMPSModel &operator=(const TMPSModel &) = delete;

    void AddCalculationCompleteListener(const QString &AKey, TBooleanCallBack ACallBack);
    void RemoveCalculationCompleteListener(const QString &AKey);
    void SetOnStdTextChanged(TStringCallBack ACallBack) { FOnSTDTextChanged = std::move(ACallBack); }
    // Called about every 100 ms while the program runs and prints nothing.
    void SetOnWaiting(TEmptyCallBack ACallBack) { FOnWaiting = std::move(ACallBack); }
    TekKvGrid3D *Grid3D() const { return FGrid3D; }
    void SetGrid3D(TekKvGrid3D *AGrid3D) { FGrid3D = AGrid3D; }

    // The run; returns after the program ended and the results were added.
    // kv::EKvError when a file cannot be written (nothing started then).
    void ExecuteCalculation(const TMPSParameters &AParams);
    // Stops a running program (the run then fails).
    void CancelSimulation(bool AAbort) { FAbortSimulation = AAbort; }
    void ReportText(const QString &AText);

    // The mask of the simulation geometry (1 where a node is simulated) saved
    // as tmpMaskGrid.grd3 in the temporary folder; its path.
    QString BuildMaskGrid(const TMPSParameters &AParams) const;
    // The 28 lines of the parameter file for the given file paths.
    static QStringList ParameterLines(const TMPSParameters &AParams, const QString &ATrainingImage,
                                      const QString &AHardData, const QString &ASoftCategories,
                                      const QString &ASoftFiles, const QString &AMaskGrid);
    // The folder of the parameter file's line without the quotes.
    static QString UnquotedFolder(const QString &AFolder);
    // The folder as the parameter file takes it: in single quotes, an inner quote doubled.
    static QString QuotedFolder(const QString &AFolder);
    QString TempDir() const { return FTempDir; }
    // The objects the last run added, in order.
    const std::vector<TekKvGrid3D *> &AddedObjects() const { return FAdded; }

private:
    void NotifyCalculationComplete(bool ASuccess);
    QString SaveGrid(TekKvGrid3D *AGrid) const;
    int RunProgram(const QString &AProgram, const QString &AParFile);

    std::map<QString, TBooleanCallBack> FCalcCompleteListeners;
    TStringCallBack FOnSTDTextChanged;
    TEmptyCallBack FOnWaiting;
    TekKvGrid3D *FGrid3D = nullptr;
    bool FAbortSimulation = false;
    QString FTempDir;
    std::vector<TekKvGrid3D *> FAdded;
};

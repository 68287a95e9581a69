#pragma once
// Sequential Gaussian simulation onto the node geometry of a 3D grid object:
// any number of unconditional realizations of the session's variogram model,
// each saved as a 3D grid file in a chosen folder and added to the scene as a
// 3D grid object.
#include "kvGSLibSession.h"
#include "kvSimInterfaces.h"
#include "kvVariogramEditorModel.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class TekKvGrid3D;

class TSGSIMModel
{
public:
    // The session works in AWorkingDir (the program's temporary folder when
    // empty), in 3D mode and without points.
    explicit TSGSIMModel(const QString &AWorkingDir = QString());
    ~TSGSIMModel();
    TSGSIMModel(const TSGSIMModel &) = delete;
    TSGSIMModel &operator=(const TSGSIMModel &) = delete;

    void AddCalculationCompleteListener(const QString &AKey, TBooleanCallBack ACallBack);
    void RemoveCalculationCompleteListener(const QString &AKey);
    // Passed on to the variogram editor's model.
    void AddVariogramUpdatedListener(const QString &AKey, TGSLibSessionCallBack ACallBack);
    void RemoveVariogramUpdatedListener(const QString &AKey);
    void AddModelUpdatedListener(const QString &AKey, TGSLibSessionCallBack ACallBack);
    void RemoveModelUpdatedListener(const QString &AKey);

    // A 3D grid object whose grid has at least two nodes along each axis:
    // the node geometry a simulation needs.
    static bool UsableTarget(const TekKvGrid3D *AGrid3D);
    // What the simulation needs of its target, for the user.
    static QString TargetNeed();
    // True when the session's variogram model has a structure with a sill
    // above 0 (without one every realization is 0 at every node).
    bool ModelHasSill() const;
    TekKvGrid3D *Grid3D() const { return FGrid3D; }
    void SetGrid3D(TekKvGrid3D *AGrid3D) { FGrid3D = AGrid3D; }
    TekGSLibSession *GSLibSession() const { return FGSLibSession.get(); }
    TVariogramEditorModel *VariogramEditorModel() const { return FVariogramEditorModel.get(); }
    // Polled while sgsim runs; true stops the run within a fraction of a
    // second and removes what this calculation added.
    void SetAbort(std::function<bool()> AAbort) { FAbort = std::move(AAbort); }
    // Receives a line for the user for each failure (program message and
    // parameter file).
    void SetOnMessage(TStringCallBack AOnMessage) { FOnMessage = std::move(AOnMessage); }

    // The realization loop. kv::EKvError without a usable grid or a
    // variogram model with a sill, for a target file that exists, a result
    // that is missing or one without variation (nothing usable); realizations
    // added before stay, loaded and shown. True when every realization was
    // made; false when stopped.
    bool ExecuteCalculation(TekGSLibSimulationType AType, bool ARandomSeed, int ANumberOfRealizations,
                            const QString &AObjectName, const QString &AGroupName, const QString &AGridFolder);

    // The objects the last calculation added, in order.
    const std::vector<TekKvGrid3D *> &AddedObjects() const { return FAdded; }

private:
    void NotifyCalculationComplete(bool ASuccess);
    void RollBack();

    std::map<QString, TBooleanCallBack> FCalcCompleteListeners;
    TekKvGrid3D *FGrid3D = nullptr;
    std::unique_ptr<TekGSLibSession> FGSLibSession;
    std::unique_ptr<TVariogramEditorModel> FVariogramEditorModel;
    std::function<bool()> FAbort;
    TStringCallBack FOnMessage;
    std::vector<TekKvGrid3D *> FAdded;
    QStringList FAddedFiles;
};

#include "kvSGSIMModel.h"

#include "kvDataset.h"
#include "kvDatasetManager.h"
#include "kvErrors.h"
#include "kvGSLibPrograms.h"
#include "kvGrid3D.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvSimHelpers.h"
#include "qmGrid.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <cmath>

namespace {

QString SgsimTempDir(const QString &AWorkingDir)
{
    if (!AWorkingDir.isEmpty())
        return AWorkingDir;
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && !g->TempDir().isEmpty())
        return g->TempDir();
    return QDir::tempPath();
}

QString WithDelimiter(QString APath)
{
    if (!APath.endsWith('/'))
        APath += '/';
    return APath;
}

} // namespace

TSGSIMModel::TSGSIMModel(const QString &AWorkingDir)
    : FGSLibSession(std::make_unique<TekGSLibSession>(nullptr, SgsimTempDir(AWorkingDir)))
{
    FGSLibSession->SetMode(TekGSLibMode::gsli3D);
    FVariogramEditorModel = std::make_unique<TVariogramEditorModel>(QString(), FGSLibSession.get());
}

TSGSIMModel::~TSGSIMModel()
{
    FCalcCompleteListeners.clear();
    FVariogramEditorModel.reset();
    FGSLibSession.reset();
}

void TSGSIMModel::AddCalculationCompleteListener(const QString &AKey, TBooleanCallBack ACallBack)
{
    if (FCalcCompleteListeners.count(AKey))
        throw kv::EKvError(QString("Duplicate listener key \"%1\"").arg(AKey));
    FCalcCompleteListeners.emplace(AKey, std::move(ACallBack));
}

void TSGSIMModel::RemoveCalculationCompleteListener(const QString &AKey)
{
    FCalcCompleteListeners.erase(AKey);
}

void TSGSIMModel::AddVariogramUpdatedListener(const QString &AKey, TGSLibSessionCallBack ACallBack)
{
    FVariogramEditorModel->AddVariogramUpdatedListener(AKey, std::move(ACallBack));
}

void TSGSIMModel::RemoveVariogramUpdatedListener(const QString &AKey)
{
    FVariogramEditorModel->RemoveVariogramUpdatedListener(AKey);
}

void TSGSIMModel::AddModelUpdatedListener(const QString &AKey, TGSLibSessionCallBack ACallBack)
{
    FVariogramEditorModel->AddModelUpdatedListener(AKey, std::move(ACallBack));
}

void TSGSIMModel::RemoveModelUpdatedListener(const QString &AKey)
{
    FVariogramEditorModel->RemoveModelUpdatedListener(AKey);
}

void TSGSIMModel::NotifyCalculationComplete(bool ASuccess)
{
    const auto copy = FCalcCompleteListeners;
    for (const auto &[key, callback] : copy)
        if (callback)
            callback(ASuccess);
}

void TSGSIMModel::RollBack()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    TekKalvoraManager *m = g ? g->KalvoraManager() : nullptr;
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    for (TekKvGrid3D *o : FAdded) {
        const QString dataset = o->GridDatasetName();
        if (m)
            m->DeleteObject(o);
        else
            delete o;
        if (dm)
            if (TekKvDataset *d = dm->GetDataset(dataset))
                dm->DeleteDataset(d);
    }
    FAdded.clear();
    for (const QString &f : FAddedFiles)
        QFile::remove(f);
    FAddedFiles.clear();
    if (m)
        m->RefreshTree();
}

bool TSGSIMModel::ExecuteCalculation(TekGSLibSimulationType AType, bool ARandomSeed, int ANumberOfRealizations,
                                     const QString &AObjectName, const QString &AGroupName, const QString &AGridFolder)
{
    FAdded.clear();
    FAddedFiles.clear();
    const TGrid *grid = FGrid3D ? FGrid3D->Grid() : nullptr;
    if (!grid || grid->NumNodesX() < 2 || grid->NumNodesY() < 2 || grid->NumNodesZ() < 2)
        throw kv::EKvError("The simulation needs a 3D grid object with at least two nodes along each axis.");
    const QString resultPath = WithDelimiter(FGSLibSession->WorkingDir()) + "sgsim.grd3";
    TekGSLibSimSpecs *ss = FGSLibSession->SimSpecs();
    ss->GridMinX = grid->MinX();
    ss->GridMinY = grid->MinY();
    ss->GridMinZ = grid->MinZ();
    ss->GridSizeX = std::abs(grid->MaxX() - grid->MinX()) / (grid->NumNodesX() - 1);
    ss->GridSizeY = std::abs(grid->MaxY() - grid->MinY()) / (grid->NumNodesY() - 1);
    ss->GridSizeZ = std::abs(grid->MaxZ() - grid->MinZ()) / (grid->NumNodesZ() - 1);
    ss->GridNodesX = grid->NumNodesX();
    ss->GridNodesY = grid->NumNodesY();
    ss->GridNodesZ = grid->NumNodesZ();
    ss->UseRandomSeed = ARandomSeed;
    ss->SimulationType = AType;

    bool success = false;
    for (int i = 1; i <= ANumberOfRealizations; ++i) {
        const QString name = AObjectName + "_" + QString::number(i);
        const QString target = WithDelimiter(AGridFolder) + name + ".grd3";
        {
            TekGSLibProgramSGSIM sgsim(FGSLibSession->WorkingDir());
            ss->UpdateRandomSeed();
            ss->ResultFileName = resultPath;
            sgsim.SetGSLibSession(FGSLibSession.get());
            sgsim.SetSimSpecs(ss);
            sgsim.SetVarioMod(FGSLibSession->VarioMod());
            sgsim.SetAbort(FAbort);
            QFile::remove(resultPath);
            const bool ok = sgsim.Execute();
            if (sgsim.Aborted()) {
                QFile::remove(resultPath);
                RollBack();
                return false;
            }
            if (ok)
                success = true;
            else if (FOnMessage && !sgsim.LastError().isEmpty())
                FOnMessage(sgsim.LastError());
            NotifyCalculationComplete(success);
        }
        if (QFile::exists(target))
            throw kv::EKvError(QString("Cannot copy the simulation result: the file \"%1\" exists.").arg(target));
        if (!QFile::copy(resultPath, target))
            throw kv::EKvError(QString("Cannot copy the simulation result \"%1\" to \"%2\".").arg(resultPath, target));
        FAddedFiles << target;
        FAdded.push_back(Add3DGridFromFile(target, name, AGridFolder, AGroupName, "Simulation created using SGSIM",
                                           nullptr, nullptr, false));
    }
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
    return true;
}

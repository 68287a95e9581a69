/*
 * Runs SGSIM once per realization on the nodes of a target 3D grid and turns each result file into
 * a 3D grid object in the scene. A caller sets the target grid and fits a variogram in the editor
 * model, which works on the same session the run reads. The run copies the grid geometry and
 * search radii into the session's specs, then for each realization executes the program, checks
 * the result, notifies listeners, copies the file and loads it. Objects and files added so far are
 * recorded in two lists, which a stopped run uses to undo its work.
 */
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

#include <algorithm>
#include <cmath>

namespace {

QString SgsimTempDir(const QString &AWorkingDir)
{
    // An explicit folder wins, then the program's temporary folder, and the system's only when
    // neither gives a path.
    if (!AWorkingDir.isEmpty())
        return AWorkingDir;
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && !g->TempDir().isEmpty())
        return g->TempDir();
    return QDir::tempPath();
}

QString WithDelimiter(QString APath)
{
    // Avoids a doubled separator: "C:/tmp" and "C:/tmp/" both give "C:/tmp/". An empty path
    // becomes "/", so pass a real folder.
    if (!APath.endsWith('/'))
        APath += '/';
    return APath;
}

} // namespace

TSGSIMModel::TSGSIMModel(const QString &AWorkingDir)
    : FGSLibSession(std::make_unique<TekGSLibSession>(nullptr, SgsimTempDir(AWorkingDir)))
{
    // The session must exist before the editor model, which is handed a plain pointer to it.
    FGSLibSession->SetMode(TekGSLibMode::gsli3D);
    FVariogramEditorModel = std::make_unique<TVariogramEditorModel>(QString(), FGSLibSession.get());
}

TSGSIMModel::~TSGSIMModel()
{
    FCalcCompleteListeners.clear();
    // The editor model goes before the session it points to, the reverse of construction.
    FVariogramEditorModel.reset();
    FGSLibSession.reset();
}

void TSGSIMModel::AddCalculationCompleteListener(const QString &AKey, TBooleanCallBack ACallBack)
{
    // emplace would silently keep the old callback under a key already in use, so a duplicate is
    // reported instead.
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

bool TSGSIMModel::UsableTarget(const TekKvGrid3D *AGrid3D)
{
    const TGrid *grid = AGrid3D ? AGrid3D->Grid() : nullptr;
    // Two nodes are the minimum because the spacing is later divided by the node count less one.
    return grid && grid->NumNodesX() >= 2 && grid->NumNodesY() >= 2 && grid->NumNodesZ() >= 2;
}

QString TSGSIMModel::TargetNeed()
{
    return QStringLiteral("The simulation needs a 3D grid object with at least two nodes along each axis: its nodes "
                          "are the nodes simulated.");
}

bool TSGSIMModel::ModelHasSill() const
{
    const TekVarioModStructures *st = FGSLibSession->VarioMod()->Structures();
    for (int i = 0; i < st->Count(); ++i) {
        // Power structures are passed over because a power model grows without bound and has no
        // sill. A model made of power structures alone therefore returns false, as does an empty
        // one.
        const TekVarioModStructure *s = st->GetItem(i);
        if (s->StructureType() != TekVarioStructureType::vstPower && s->Contribution() > 0)
            return true;
    }
    return false;
}

namespace {

// Empty when the realization file holds values that vary; else why not.
QString UnusableRealization(const QString &AFileName)
{
    TGrid g(TGridValueType::gvtSingle);
    try {
        g.Open(AFileName);
    } catch (const kv::EKvError &e) {
        // A read failure becomes a reason in the returned text, so the caller handles it like any
        // other unusable result.
        qWarning() << "sgsim result unreadable:" << e.Message();
        return QStringLiteral("its file cannot be read (%1)").arg(e.Message());
    }
    double lo = 0, hi = 0;
    bool any = false;
    for (int z = 0; z < g.NumNodesZ(); ++z)
        for (int y = 0; y < g.NumNodesY(); ++y)
            for (int x = 0; x < g.NumNodesX(); ++x) {
                // Blank nodes take no part in the range, so a grid with some blanks still counts
                // as usable if its other nodes differ.
                if (g.NodeIsBlank(x, y, z))
                    continue;
                const double v = g.GetValue(x, y, z);
                // The first value found seeds both ends; starting from 0 would make a grid holding
                // 5 everywhere look like a range of 0 to 5.
                lo = any ? std::min(lo, v) : v;
                hi = any ? std::max(hi, v) : v;
                any = true;
            }
    if (!any)
        return QStringLiteral("every node is blank");
    // The comparison is exact: any difference between two nodes, however small, counts as
    // variation.
    if (hi == lo)
        return QStringLiteral("every node has the value %1").arg(lo);
    return {};
}

} // namespace

void TSGSIMModel::NotifyCalculationComplete(bool ASuccess)
{
    // The loop runs over a copy so that a callback may add or remove listeners without
    // invalidating the iteration.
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
        // The dataset name is read first because the object is gone after the next step. Objects
        // are deleted before their datasets, and the files come last, when nothing added here uses
        // them any more.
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
    // The lists describe the current calculation only, so a later stop cannot remove the
    // realizations of an earlier one.
    FAdded.clear();
    FAddedFiles.clear();
    if (!UsableTarget(FGrid3D))
        throw kv::EKvError(TargetNeed());
    if (!ModelHasSill())
        throw kv::EKvError("The variogram model has no structure with a sill above 0, so every realization would be "
                           "0 at every node: fit a model with Edit... on the Variogram page.");
    const TGrid *grid = FGrid3D->Grid();
    const QString resultPath = WithDelimiter(FGSLibSession->WorkingDir()) + "sgsim.grd3";
    TekGSLibSimSpecs *ss = FGSLibSession->SimSpecs();
    ss->GridMinX = grid->MinX();
    ss->GridMinY = grid->MinY();
    ss->GridMinZ = grid->MinZ();
    // Nodes sit on the grid's limits, so there is one interval fewer than nodes: 0 to 100 with 11
    // nodes gives a spacing of 10.
    ss->GridSizeX = std::abs(grid->MaxX() - grid->MinX()) / (grid->NumNodesX() - 1);
    ss->GridSizeY = std::abs(grid->MaxY() - grid->MinY()) / (grid->NumNodesY() - 1);
    ss->GridSizeZ = std::abs(grid->MaxZ() - grid->MinZ()) / (grid->NumNodesZ() - 1);
    ss->GridNodesX = grid->NumNodesX();
    ss->GridNodesY = grid->NumNodesY();
    ss->GridNodesZ = grid->NumNodesZ();
    // The search reaches as far as the model is correlated: a neighbourhood
    // shorter than the range cannot reproduce the model's variance.
    double reach = 0;
    const TekVarioModStructures *structures = FGSLibSession->VarioMod()->Structures();
    for (int i = 0; i < structures->Count(); ++i) {
        const TekVarioModStructure *st = structures->GetItem(i);
        if (st->StructureType() != TekVarioStructureType::vstPower)
            reach = std::max({reach, st->HMax(), st->HMin(), st->HVert()});
    }
    // The longest range of the model is applied to all three axes, and a radius that is already
    // larger stays. With ranges 50, 20 and 5, a radius of 30 becomes 50 and one of 80 stays 80.
    ss->SearchRadX = std::max(ss->SearchRadX, reach);
    ss->SearchRadY = std::max(ss->SearchRadY, reach);
    ss->SearchRadZ = std::max(ss->SearchRadZ, reach);
    ss->UseRandomSeed = ARandomSeed;
    ss->SimulationType = AType;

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
            // Every realization writes to the same path. Without this removal, a run that fails
            // without writing a file would leave the previous realization to be copied under the
            // new name; now the copy below throws.
            QFile::remove(resultPath);
            const bool ok = sgsim.Execute();
            // A stop is handled before the result is examined: listeners are not called, and
            // realizations finished earlier in this calculation are removed too.
            if (sgsim.Aborted()) {
                QFile::remove(resultPath);
                RollBack();
                return false;
            }
            // A result without variation is nothing the user can use.
            const QString unusable = ok ? UnusableRealization(resultPath) : QString();
            const bool success = ok && unusable.isEmpty();
            if (!ok && FOnMessage && !sgsim.LastError().isEmpty())
                FOnMessage(sgsim.LastError());
            // Listeners hear the outcome of each realization, not of the whole calculation, and
            // before the file is copied. They are also told of an unusable result before the
            // exception leaves.
            NotifyCalculationComplete(success);
            if (!unusable.isEmpty()) {
                QFile::remove(resultPath);
                throw kv::EKvError(
                    QString("The simulation produced nothing usable: in realization %1 %2.").arg(i).arg(unusable));
            }
        }
        // QFile::copy does not overwrite, so an existing target is tested separately to give the
        // user the real cause.
        if (QFile::exists(target))
            throw kv::EKvError(QString("Cannot copy the simulation result: the file \"%1\" exists.").arg(target));
        if (!QFile::copy(resultPath, target))
            throw kv::EKvError(QString("Cannot copy the simulation result \"%1\" to \"%2\".").arg(resultPath, target));
        FAddedFiles << target;
        // Loaded and shown at once: the user sees each realization in the scene.
        FAdded.push_back(Add3DGridFromFile(target, name, AGridFolder, AGroupName, "Simulation created using SGSIM",
                                           nullptr, nullptr, true));
    }
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
    return true;
}

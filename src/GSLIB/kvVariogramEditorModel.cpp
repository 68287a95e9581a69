/*
 * Connects an editor's views to one geostatistics session: edits write straight into the session's
 * specs and structures, and the variogram calculations run a GSLIB program and copy its lags back
 * into the session. Listeners, kept under a key in one list per kind of result, are then called
 * with that session. Structure edits and imports recalculate the model at once, while the setters
 * for specs only store values, so a caller runs the matching calculation afterwards. A fit builds
 * on the output file of the last successful experimental run, which ties ModFitCalculate to
 * ExpCalculate. The session is held by plain pointer and is not deleted here, so it has to outlive
 * this object.
 */
#include "kvVariogramEditorModel.h"

#include "kvErrors.h"
#include "kvGSLibPrograms.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>

TVariogramEditorModel::TVariogramEditorModel(const QString &ADataFileName, TekGSLibSession *AGSLibSession)
    : FDataFileName(ADataFileName), FGSLibSession(AGSLibSession)
{
    // This check has to come before SetDefaultLags, which uses the session without testing it, as
    // do the accessors in the header.
    if (!FGSLibSession)
        throw kv::EKvError("GSLibsession undefined in TVariogramEditorModel.Create. Please report this problem.");
    SetDefaultLags();
}

// Uses the horizontal diagonal of the points' extent as the maximum lag offset of both variograms.
// An extent of 300 by 400 gives 500; one of 30000 by 40000 gives 50000, which is cut to 20000. On
// an early return the session keeps the specs it had.
void TVariogramEditorModel::SetDefaultLags()
{
    double minE, maxE, minN, maxN, minZ, maxZ;
    FGSLibSession->GetExtent(minE, maxE, minN, maxN, minZ, maxZ);
    // Written as a negated test so that a NaN bound also ends the method. The vertical bounds play
    // no part.
    if (!(minE > 0 && maxE > 0 && minN > 0 && maxN > 0))
        return;
    double d = std::sqrt((maxE - minE) * (maxE - minE) + (maxN - minN) * (maxN - minN));
    // A single point, or points that coincide in plan, give a diagonal of 0, which is no usable
    // lag range.
    if (!(d > 0))
        return;
    d = std::min(d, 20000.0);
    VarioExpSpecs()->SetLags(30);
    VarioExpSpecs()->SetMaxLagOffset(d);
    VarioModSpecs()->SetLags(30);
    VarioModSpecs()->SetMaxLagOffset(d);
}

// Throws before the list is touched, so the listener registered first stays in place. A view that
// registers again has to remove its key first.
void TVariogramEditorModel::AddListener(TListeners &AList, const QString &AKey, TGSLibSessionCallBack ACallBack)
{
    if (AList.count(AKey))
        throw kv::EKvError(QString("Duplicate listener key \"%1\"").arg(AKey));
    AList.emplace(AKey, std::move(ACallBack));
}

void TVariogramEditorModel::AddVariogramUpdatedListener(const QString &AKey, TGSLibSessionCallBack ACallBack)
{
    AddListener(FVariogramUpdatedListeners, AKey, std::move(ACallBack));
}

void TVariogramEditorModel::AddModelUpdatedListener(const QString &AKey, TGSLibSessionCallBack ACallBack)
{
    AddListener(FModelUpdatedListeners, AKey, std::move(ACallBack));
}

void TVariogramEditorModel::AddSimulationUpdatedListener(const QString &AKey, TGSLibSessionCallBack ACallBack)
{
    AddListener(FSimulationUpdatedListeners, AKey, std::move(ACallBack));
}

void TVariogramEditorModel::RemoveVariogramUpdatedListener(const QString &AKey)
{
    FVariogramUpdatedListeners.erase(AKey);
}

void TVariogramEditorModel::RemoveModelUpdatedListener(const QString &AKey)
{
    FModelUpdatedListeners.erase(AKey);
}

void TVariogramEditorModel::RemoveSimulationUpdatedListener(const QString &AKey)
{
    FSimulationUpdatedListeners.erase(AKey);
}

// Listeners run in key order, because the map is sorted, and not in the order of registration. One
// that is removed by another during the walk is still called from the copy, so whatever its
// callback uses has to survive until the walk ends. One added during the walk waits for the next
// notification.
void TVariogramEditorModel::Notify(const TListeners &AList)
{
    // A listener may remove itself (a closing window): walk a copy.
    const TListeners copy = AList;
    for (const auto &[key, callback] : copy)
        if (callback) {
            TekGSLibSession *session = FGSLibSession;
            callback(session);
        }
}

// After a failed gamv run the earlier lags and the earlier output file name both stay. The
// listeners are told either way, so being called does not prove that new lags arrived.
void TVariogramEditorModel::ExpCalculate()
{
    TekGSLibProgramGAMV gamv(FGSLibSession);
    gamv.SetDataFileName(FDataFileName);
    if (gamv.Execute()) {
        FLatestGamvOutFile = gamv.OutFilName();
        VarioExp()->VarioLags()->Assign(gamv.VarioLagList());
    }
    Notify(FVariogramUpdatedListeners);
}

// An empty model has no curve, so its lags are cleared without running vmodel. When vmodel fails
// the previous lags stay; the listeners are called in each of these cases.
void TVariogramEditorModel::ModCalculate()
{
    if (StructureCount() == 0) {
        VarioMod()->VarioLags()->Clear();
    } else {
        TekGSLibProgramVMODEL vmodel(FGSLibSession->WorkingDir());
        vmodel.SetGSLibSession(FGSLibSession);
        if (vmodel.Execute())
            VarioMod()->VarioLags()->Assign(vmodel.VarioLagList());
    }
    Notify(FModelUpdatedListeners);
}

// Asking for a fit can start a gamv run, which also notifies the variogram listeners through
// ExpCalculate. If that run fails, the name stored before is returned.
QString TVariogramEditorModel::GamvOutFileForFit()
{
    // The name is stored relative to the working folder. The isEmpty test must come first: an
    // empty name would resolve to the folder itself, which exists.
    if (FLatestGamvOutFile.isEmpty() || !QFile::exists(QDir(FGSLibSession->WorkingDir()).filePath(FLatestGamvOutFile)))
        ExpCalculate();
    return FLatestGamvOutFile;
}

// After a successful fit ModCalculate runs vmodel on the session's model, and its lags replace
// those of varfit; varfit's lags remain only if vmodel fails. The model listeners are then called
// twice, once inside ModCalculate and once at the end, so they have to tolerate a repeated call.
void TVariogramEditorModel::ModFitCalculate()
{
    if (StructureCount() == 0) {
        VarioMod()->VarioLags()->Clear();
    } else {
        const QString gamvOut = GamvOutFileForFit();
        TekGSLibProgramVarfit varfit(gamvOut, FGSLibSession);
        if (varfit.Execute()) {
            VarioMod()->VarioLags()->Assign(varfit.VarioLagList());
            ModCalculate();
        }
    }
    Notify(FModelUpdatedListeners);
}

QString TVariogramEditorModel::SimResultFileName() const
{
    // The folder may come with or without a final slash: outside 3D mode, "run" and "run/" both
    // give "run/sgsim.grd".
    QString path = FGSLibSession->WorkingDir();
    if (!path.endsWith('/'))
        path += '/';
    return path + (Mode() == TekGSLibMode::gsli3D ? "sgsim.grd3" : "sgsim.grd");
}

// The seed and the result file name are set before sgsim receives the specs object that holds
// them. A failed run is silent, so a view cannot rely on its listener to learn that the simulation
// ended.
void TVariogramEditorModel::SimCalculate()
{
    TekGSLibSimSpecs *ss = FGSLibSession->SimSpecs();
    ss->UpdateRandomSeed();
    ss->ResultFileName = SimResultFileName();
    TekGSLibProgramSGSIM sgsim(FGSLibSession->WorkingDir());
    sgsim.SetGSLibSession(FGSLibSession);
    sgsim.SetSimSpecs(ss);
    sgsim.SetVarioMod(VarioMod());
    if (sgsim.Execute())
        Notify(FSimulationUpdatedListeners);
}

// Runs no program: it has the views read the session's present values again.
void TVariogramEditorModel::UpdateChart()
{
    Notify(FVariogramUpdatedListeners);
}

void TVariogramEditorModel::AddModelStructure(int AIndex, TekVarioStructureType AType, double AContribution)
{
    // In GSLIB a power structure carries an exponent between 0 and 2 where other structures carry
    // a range, so a length such as 2000 has no meaning for it.
    const double range = AType == TekVarioStructureType::vstPower ? 0.1 : 2000.0;
    AddModelStructure(AIndex, AType, AContribution, 90, 0, 0, range, range, range);
}

void TVariogramEditorModel::AddModelStructure(int AIndex, TekVarioStructureType AType, double AContribution,
                                              double AAngle1, double AAngle2, double AAngle3, double AHMax,
                                              double AHMin, double AHVert)
{
    TekVarioModStructure *s = nullptr;
    if (AIndex < 0) {
        // The structure enters the list before its fields are set, and it is not deleted here.
        s = new TekVarioModStructure;
        Structures()->Add(s);
    } else {
        // AIndex has to be below StructureCount(), as the returned pointer is used at once.
        s = Structures()->GetItem(AIndex);
    }
    s->SetStructureType(AType);
    s->SetContribution(AContribution);
    s->SetAngle1(AAngle1);
    s->SetAngle2(AAngle2);
    s->SetAngle3(AAngle3);
    // AHMax alone decides. If it is no valid power scale, all three ranges become 0.1 and AHMin
    // and AHVert are dropped; if it is valid, the other two are stored as given.
    if (AType == TekVarioStructureType::vstPower && !IsValidPowerScale(AHMax)) {
        s->SetHMax(0.1);
        s->SetHMin(0.1);
        s->SetHVert(0.1);
    } else {
        s->SetHMax(AHMax);
        s->SetHMin(AHMin);
        s->SetHVert(AHVert);
    }
    ModCalculate();
}

// Deleting the last structure makes ModCalculate clear the model's lags.
void TVariogramEditorModel::DeleteModelStructure(int AIndex)
{
    Structures()->Delete(AIndex);
    ModCalculate();
}

// Stores every argument as it comes; no value means "keep", unlike in SetVarioModSpecs. Nothing is
// recalculated or notified until ExpCalculate is called.
void TVariogramEditorModel::SetVarioExpSpecs(double AAzimuth, double AAzimuthTolerance, double AHorizontalBandwidth,
                                             double ADip, double ADipTolerance, double AVerticalBandwidth,
                                             double ALagSeparation, double ALagTolerance, double ALowerTrim,
                                             double AUpperTrim, int ALags)
{
    TekVarioExpSpecs *es = VarioExpSpecs();
    es->SetAzimuth(AAzimuth);
    es->SetAzimuthTolerance(AAzimuthTolerance);
    es->SetHorizontalBandwidth(AHorizontalBandwidth);
    es->SetDip(ADip);
    es->SetDipTolerance(ADipTolerance);
    es->SetVerticalBandwidth(AVerticalBandwidth);
    es->SetLagSeparation(ALagSeparation);
    es->SetLagTolerance(ALagTolerance);
    es->SetTrimLow(ALowerTrim);
    es->SetTrimHigh(AUpperTrim);
    es->SetLags(ALags);
}

// Each field is tested by itself, so one call can change a single value. Zero is a real value: a
// nugget of 0 replaces an earlier 0.2, while -9999 leaves it.
void TVariogramEditorModel::SetVarioModSpecs(double AAzimuth, double ADip, double ALagSeparation, double ANugget,
                                             int ALags)
{
    TekVarioModSpecs *ms = VarioModSpecs();
    if (AAzimuth >= 0)
        ms->SetAzimuth(AAzimuth);
    if (ADip >= 0)
        ms->SetDip(ADip);
    if (ALagSeparation >= 0)
        ms->SetLagSeparation(ALagSeparation);
    if (ANugget >= 0)
        ms->SetNugget(ANugget);
    if (ALags >= 0)
        ms->SetLags(ALags);
}

void TVariogramEditorModel::SetSimSpecs(int ANodesX, int ANodesY, int ANodesZ, double ASizeX, double ASizeY,
                                        double ASizeZ, bool ARandomSeed)
{
    TekGSLibSimSpecs *ss = FGSLibSession->SimSpecs();
    ss->GridNodesX = ANodesX;
    ss->GridNodesY = ANodesY;
    ss->GridSizeX = ASizeX;
    ss->GridSizeY = ASizeY;
    // The grid minimum is the centre of the first cell, so half a cell puts the outer edge at 0: a
    // cell size of 50 places the first node at 25.
    ss->GridMinX = ASizeX / 2;
    ss->GridMinY = ASizeY / 2;
    // Outside 3D mode ANodesZ and ASizeZ are ignored and the Z settings keep their earlier values.
    if (Mode() == TekGSLibMode::gsli3D) {
        ss->GridNodesZ = ANodesZ;
        ss->GridSizeZ = ASizeZ;
        ss->GridMinZ = ASizeZ / 2;
    }
    ss->UseRandomSeed = ARandomSeed;
}

void TVariogramEditorModel::ImportVariogramModel(const QString &AFileName)
{
    VarioMod()->LoadFromFile(AFileName);
    // Replaces the lags with ones that match the loaded model and tells the model views.
    ModCalculate();
}

void TVariogramEditorModel::ExportVariogramModel(const QString &AFileName)
{
    VarioMod()->SaveToFile(AFileName);
}

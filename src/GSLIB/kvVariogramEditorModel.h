#pragma once
// The model behind the interactive variogram editor: it works directly on a
// geostatistics session's experimental and model variograms and simulation
// settings, runs gamv, vmodel, varfit and sgsim for them and tells the
// registered views after each step that the session changed. There is no
// copy and no undo: what the editor leaves in the session is what its caller
// uses afterwards.
#include "kvGSLibSession.h"

#include <QString>

#include <map>

class TVariogramEditorModel
{
public:
    // kv::EKvError when there is no session. Sets the default lags from the
    // extent of the session's points.
    TVariogramEditorModel(const QString &ADataFileName, TekGSLibSession *AGSLibSession);
    TVariogramEditorModel(const TVariogramEditorModel &) = delete;
    TVariogramEditorModel &operator=(const TVariogramEditorModel &) = delete;

    // A key that is present is refused (kv::EKvError); removing an absent key
    // does nothing.
    void AddVariogramUpdatedListener(const QString &AKey, TGSLibSessionCallBack ACallBack);
    void AddModelUpdatedListener(const QString &AKey, TGSLibSessionCallBack ACallBack);
    void AddSimulationUpdatedListener(const QString &AKey, TGSLibSessionCallBack ACallBack);
    void RemoveVariogramUpdatedListener(const QString &AKey);
    void RemoveModelUpdatedListener(const QString &AKey);
    void RemoveSimulationUpdatedListener(const QString &AKey);

    // ---- calculations (each ends with its notification) ----
    void ExpCalculate();
    void ModCalculate();
    void ModFitCalculate();
    // The result file: "sgsim.grd" (2D) or "sgsim.grd3" (3D) in the working
    // folder. Notifies only on success.
    void SimCalculate();
    void UpdateChart();
    QString SimResultFileName() const;

    // ---- edits ----
    // Angles 90, 0, 0; ranges 2000 (0.1 for a power structure).
    void AddModelStructure(int AIndex, TekVarioStructureType AType, double AContribution);
    // Below 0 appends, else changes the structure at AIndex; then ModCalculate.
    void AddModelStructure(int AIndex, TekVarioStructureType AType, double AContribution, double AAngle1,
                           double AAngle2, double AAngle3, double AHMax, double AHMin, double AHVert);
    void DeleteModelStructure(int AIndex);
    void SetVarioExpSpecs(double AAzimuth, double AAzimuthTolerance, double AHorizontalBandwidth, double ADip,
                          double ADipTolerance, double AVerticalBandwidth, double ALagSeparation, double ALagTolerance,
                          double ALowerTrim, double AUpperTrim, int ALags);
    // Negative values (the views pass -9999) keep the field.
    void SetVarioModSpecs(double AAzimuth, double ADip, double ALagSeparation, double ANugget, int ALags);
    void SetSimSpecs(int ANodesX, int ANodesY, int ANodesZ, double ASizeX, double ASizeY, double ASizeZ,
                     bool ARandomSeed);
    void ImportVariogramModel(const QString &AFileName);
    void ExportVariogramModel(const QString &AFileName);

    // ---- read access ----
    TekGSLibSession *GSLibSession() const { return FGSLibSession; }
    TekVarioExp *VarioExp() const { return FGSLibSession->VarioExp(); }
    TekVarioExpSpecs *VarioExpSpecs() const { return FGSLibSession->VarioExp()->VarioExpSpecs(); }
    TekVarioMod *VarioMod() const { return FGSLibSession->VarioMod(); }
    TekVarioModSpecs *VarioModSpecs() const { return FGSLibSession->VarioMod()->VarioModSpecs(); }
    TekVarioModStructures *Structures() const { return FGSLibSession->VarioMod()->Structures(); }
    int StructureCount() const { return Structures()->Count(); }
    const QString &DataFileName() const { return FDataFileName; }
    const QString &LatestGamvOutFile() const { return FLatestGamvOutFile; }
    TekGSLibMode Mode() const { return FGSLibSession->Mode(); }

private:
    using TListeners = std::map<QString, TGSLibSessionCallBack>;
    static void AddListener(TListeners &AList, const QString &AKey, TGSLibSessionCallBack ACallBack);
    void Notify(const TListeners &AList);
    void SetDefaultLags();
    QString GamvOutFileForFit();

    QString FDataFileName;
    QString FLatestGamvOutFile;
    TekGSLibSession *FGSLibSession = nullptr;
    TListeners FVariogramUpdatedListeners;
    TListeners FModelUpdatedListeners;
    TListeners FSimulationUpdatedListeners;
};

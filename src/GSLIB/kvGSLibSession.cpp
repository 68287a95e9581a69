/*
 * Holds the points, settings and variograms of a geostatistics job and starts kriging or
 * simulation runs from them. A run sets FDataFileName, builds a program object on the stack, gives
 * it pointers to this session's settings and model variogram, and executes it. The points are then
 * cleared, so they have to be supplied again before the next run that writes them. The data file
 * name is fixed, so two sessions sharing a folder would use the same file;
 * CreatePrivateWorkingFolder makes a separate folder to prevent that.
 */
#include "kvGSLibSession.h"

#include "kvGSLibDataFile.h"
#include "kvGSLibPrograms.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {
// Defaults the kriging and simulation settings share: search radii 150,
// angles 0, trimming limits that keep every realistic value (not +-1e-20,
// which would drop every datum that is not nearly 0), no minimum, no octant
// rule, origin 0 and one layer.
template <typename TSpecs> void SetSearchAndGridDefaults(TSpecs &s)
{
    // The two settings classes share no base class; the template relies on both having fields with
    // exactly these names.
    s.KrigingDebugLevel = 0;
    s.SearchRadX = s.SearchRadY = s.SearchRadZ = 150;
    s.SearchAngle1 = s.SearchAngle2 = s.SearchAngle3 = 0;
    s.SearchTrimLower = -1e21;
    s.SearchTrimUpper = 1e21;
    s.SearchMinData = 0;
    s.SearchMaxOctant = 0;
    s.GridMinX = s.GridMinY = s.GridMinZ = 0;
    s.GridNodesZ = 1;
}
} // namespace

// Result file names, kriging type, transform, variance flag and block counts keep their values, so
// calling this on a used object is not a full reset.
void TekGSLibKrigingSpecs::SetDefault()
{
    SetSearchAndGridDefaults(*this);
    SearchMaxData = 100;
    GridNodesX = 100;
    GridNodesY = 100;
    GridSizeX = GridSizeY = GridSizeZ = 100;
}

void TekGSLibSimSpecs::SetDefault()
{
    SetSearchAndGridDefaults(*this);
    SearchMaxData = 8;
    GridNodesX = 101;
    GridNodesY = 101;
    GridSizeX = GridSizeY = GridSizeZ = 10;
    NumberOfRealizations = 1;
    NumberOfSimulatedNodesToUse = 18;
    // Both seeds start equal, so UpdateRandomSeed leaves 690690 in place while UseRandomSeed is
    // off.
    FConstantNumberSeed = 690690;
    RandomNumberSeed = 690690;
    ResultFileName = "sgsimout.grd";
    SimulationType = TekGSLibSimulationType::stSK;
}

void TekGSLibSimSpecs::InitFromKrigingSpecs(const TekGSLibKrigingSpecs *AValue)
{
    NumberOfRealizations = 1;
    NumberOfSimulatedNodesToUse = 18;
    RandomNumberSeed = 690690;
    // value(0) yields an empty name when the list is empty, where indexing would be out of range.
    // Only the first name, the estimate, is taken over.
    ResultFileName = AValue->ResultFileNames.value(0);
    KrigingDebugLevel = AValue->KrigingDebugLevel;
    SimulationType =
        AValue->KrigingType == TekGSLibKrigingType::ktOK ? TekGSLibSimulationType::stOK : TekGSLibSimulationType::stSK;
    SearchRadX = AValue->SearchRadX;
    SearchRadY = AValue->SearchRadY;
    SearchRadZ = AValue->SearchRadZ;
    SearchAngle1 = AValue->SearchAngle1;
    SearchAngle2 = AValue->SearchAngle2;
    SearchAngle3 = AValue->SearchAngle3;
    SearchTrimLower = AValue->SearchTrimLower;
    SearchTrimUpper = AValue->SearchTrimUpper;
    SearchMinData = AValue->SearchMinData;
    SearchMaxData = AValue->SearchMaxData;
    SearchMaxOctant = AValue->SearchMaxOctant;
    GridMinX = AValue->GridMinX;
    GridMinY = AValue->GridMinY;
    GridMinZ = AValue->GridMinZ;
    GridNodesX = AValue->GridNodesX;
    GridNodesY = AValue->GridNodesY;
    GridNodesZ = AValue->GridNodesZ;
}

void TekGSLibSimSpecs::UpdateRandomSeed()
{
    // bounded excludes its limit, so the drawn seed lies between 0 and 699999.
    if (UseRandomSeed)
        RandomNumberSeed = int(QRandomGenerator::global()->bounded(700000));
    else
        RandomNumberSeed = FConstantNumberSeed;
}

// ---------------------------------------------------------------- session

TekGSLibSession::TekGSLibSession(void *, const QString &ADirectory) : FWorkingDir(ADirectory)
{
    FWorkingPath = ADirectory;
    // File names are appended directly to FWorkingPath, so it must end in a slash: "runs/a"
    // becomes "runs/a/", while "runs/a/" stays as it is. An empty folder stays empty, since a lone
    // slash would point to the root.
    if (!FWorkingPath.isEmpty() && !FWorkingPath.endsWith('/'))
        FWorkingPath += '/';
}

TekGSLibSession::~TekGSLibSession() = default;

// Takes over the variograms, folder and mode only; points, kriging and simulation settings, data
// file name and abort callback stay as they were. Null changes nothing.
void TekGSLibSession::Assign(const TekGSLibSession *ASource)
{
    if (!ASource)
        return;
    FVarioExp.Assign(&ASource->FVarioExp);
    FVarioMod.Assign(&ASource->FVarioMod);
    FWorkingDir = ASource->FWorkingDir;
    FWorkingPath = ASource->FWorkingPath;
    FMode = ASource->FMode;
}

TqmCoord *TekGSLibSession::CoordAddNew(const TqmCoord *AValue)
{
    auto *c = new TqmCoord(AValue);
    FCoords.Add(c);
    return c;
}

TqmCoord *TekGSLibSession::CoordAddNew(double AEasting, double ANorthing, double AElevation, double AValue)
{
    return FCoords.AddNew(AEasting, ANorthing, AElevation, AValue);
}

void TekGSLibSession::CoordsAddNew(const TqmCoords *ACoords)
{
    // Clearing comes before the null check, so passing null empties the list.
    FCoords.Clear();
    if (!ACoords)
        return;
    for (const TqmCoord *c : *ACoords)
        CoordAddNew(c);
}

void TekGSLibSession::SaveGslibDataFile(const QString &FileName)
{
    TekGSLibDataFile::SaveGslibDataFile(FileName, &FCoords);
}

void TekGSLibSession::ReadGslibDataFile(const QString &FileName)
{
    TekGSLibDataFile::ReadFile(&FCoords, FileName);
}

void TekGSLibSession::SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode) const
{
    // QDomElement is a shared handle, so appending to the by-value parent still changes the
    // caller's document.
    QDomElement e = AXMLDocument.createElement("Experimental");
    AParentNode.appendChild(e);
    FVarioExp.SaveXML(AXMLDocument, e);
    QDomElement m = AXMLDocument.createElement("Model");
    AParentNode.appendChild(m);
    FVarioMod.SaveXML(AXMLDocument, m);
}

// Elements are looked up by name, so their order is irrelevant; a missing one leaves the current
// variogram untouched.
void TekGSLibSession::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AParentNode, QChar AXMLDecimalSep)
{
    QDomElement e = AParentNode.firstChildElement("Experimental");
    if (!e.isNull())
        FVarioExp.LoadXML(AXMLDocument, e, AXMLDecimalSep);
    QDomElement m = AParentNode.firstChildElement("Model");
    if (!m.isNull())
        FVarioMod.LoadXML(AXMLDocument, m, AXMLDecimalSep);
}

bool TekGSLibSession::RunKriging(TBackTransCallBack ABackTrans)
{
    // kt3d borrows pointers to members of this session and lives only for this call. FAbort is
    // copied, not moved, so it still serves later runs.
    TekGSLibProgramKT3D kt3d(FWorkingDir);
    kt3d.SetGSLibSession(this);
    kt3d.SetDataFileName(FDataFileName);
    kt3d.SetKrigingSpecs(&FKrigingSpecs);
    kt3d.SetVarioMod(&FVarioMod);
    kt3d.SetBackTrans(std::move(ABackTrans));
    kt3d.SetAbort(FAbort);
    return kt3d.Execute();
}

bool TekGSLibSession::ExecuteKriging(TBackTransCallBack ABackTrans)
{
    // The name must be set before RunKriging, which passes FDataFileName on to the program.
    FDataFileName = FWorkingPath + "GSLIBData.dat";
    SaveGslibDataFile(FDataFileName);
    const bool result = RunKriging(std::move(ABackTrans));
    // Reached whether the run returned true or false, so a failed run also loses its points.
    CoordsClear();
    return result;
}

// Unlike ExecuteKriging, this writes no data file: GSLIBData.dat must already be in the working
// folder. The session's points are not used but are still cleared, and no back-transform is
// passed.
bool TekGSLibSession::ExecuteGCKriging()
{
    FDataFileName = FWorkingPath + "GSLIBData.dat";
    const bool result = RunKriging(nullptr);
    CoordsClear();
    return result;
}

bool TekGSLibSession::ExecuteSimulation()
{
    FDataFileName = FWorkingPath + "GSLIBData.dat";
    SaveGslibDataFile(FDataFileName);
    TekGSLibProgramSGSIM sgsim(FWorkingDir);
    sgsim.SetGSLibSession(this);
    sgsim.SetDataFileName(FDataFileName);
    sgsim.SetSimSpecs(&FSimSpecs);
    sgsim.SetVarioMod(&FVarioMod);
    sgsim.SetAbort(FAbort);
    const bool result = sgsim.Execute();
    CoordsClear();
    return result;
}

QString TekGSLibSession::GetKrigingTypeAsString(TekGSLibKrigingType AKrigingType)
{
    return AKrigingType == TekGSLibKrigingType::ktSK ? "Simple Kriging" : "Ordinary Kriging";
}

std::unique_ptr<TekVarioExp> TekGSLibSession::CreateDefaultExp()
{
    return std::make_unique<TekVarioExp>();
}

std::unique_ptr<TekVarioMod> TekGSLibSession::CreateDefaultMod()
{
    auto m = std::make_unique<TekVarioMod>();
    m->Structures()->Add(new TekVarioModStructure());
    return m;
}

// Compares the model variograms alone; sessions with different points, settings or experimental
// variograms can still count as identical. Null gives false.
bool TekGSLibSession::IdenticalTo(const TekGSLibSession *ASource) const
{
    return ASource && FVarioMod.IdenticalTo(&ASource->FVarioMod);
}

void TekGSLibSession::GetExtent(double &AMinEasting, double &AMaxEasting, double &AMinNorthing, double &AMaxNorthing,
                                double &AMinElevation, double &AMaxElevation) const
{
    FCoords.GetExtent(AMinEasting, AMaxEasting, AMinNorthing, AMaxNorthing, AMinElevation, AMaxElevation);
}

QString CreatePrivateWorkingFolder(const QString &ABase)
{
    QDir().mkpath(ABase);
    // Qt replaces the XXXXXX with random characters, giving each call its own folder. The absolute
    // path stays valid if the current folder changes later.
    QTemporaryDir dir(QDir(ABase).absoluteFilePath("gslib-XXXXXX"));
    if (!dir.isValid())
        return QString();
    // Without this, dir's destructor would delete the folder on return. Removing it is therefore
    // left to the caller.
    dir.setAutoRemove(false);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir.path();
}

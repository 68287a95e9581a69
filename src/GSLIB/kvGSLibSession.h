#pragma once
// The session through which the system does kriging, sequential Gaussian
// simulation and variogram work: points, a working folder, 2D or 3D mode,
// kriging and simulation settings, experimental and model variograms.
#include "kvGSLibVariograms.h"
#include "qmTypes.h"

#include <QDomDocument>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

enum class TekGSLibMode { gsli2D, gsli3D };
enum class TekGSLibKrigingType { ktSK, ktOK };
enum class TekGSLibSimulationType { stSK, stOK, stLVM, stEXDR, stCOLC };
enum class TekDataTransformType { TransformNone, TransformLog10, TransformNormalScore };

// Back-transforms the kriging output AInFileName into AOutFileName.
using TBackTransCallBack = std::function<void(const QString &AInFileName, const QString &AOutFileName)>;
class TekGSLibSession;
using TGSLibSessionCallBack = std::function<void(TekGSLibSession *&GSLibSession)>;

class TekGSLibKrigingSpecs
{
public:
    // Zeros, empty names, simple kriging, no transform, no variance grid.
    TekGSLibKrigingSpecs() = default;
    void SetDefault();

    QString ResultFileNameVar;
    QStringList ResultFileNames; // estimate, lower bound, upper bound
    int KrigingDebugLevel = 0;
    TekGSLibKrigingType KrigingType = TekGSLibKrigingType::ktSK;
    TekDataTransformType DataTransform = TekDataTransformType::TransformNone;
    bool KrigingVariance = false;
    double SearchRadX = 0, SearchRadY = 0, SearchRadZ = 0;
    double SearchAngle1 = 0, SearchAngle2 = 0, SearchAngle3 = 0;
    double SearchTrimLower = 0, SearchTrimUpper = 0;
    int SearchBlockX = 0, SearchBlockY = 0, SearchBlockZ = 0;
    int SearchMinData = 0, SearchMaxData = 0;
    int SearchMaxOctant = 0;
    double GridMinX = 0, GridMinY = 0, GridMinZ = 0;
    int GridNodesX = 0, GridNodesY = 0, GridNodesZ = 0;
    double GridSizeX = 0, GridSizeY = 0, GridSizeZ = 0;
};

class TekGSLibSimSpecs
{
public:
    TekGSLibSimSpecs() { SetDefault(); }
    void SetDefault();
    void InitFromKrigingSpecs(const TekGSLibKrigingSpecs *AValue);
    // A new random seed (below 700000) when UseRandomSeed, else the constant one.
    void UpdateRandomSeed();
    int ConstantNumberSeedValue() const { return FConstantNumberSeed; }

    QString ResultFileName;
    int KrigingDebugLevel = 0;
    TekGSLibSimulationType SimulationType = TekGSLibSimulationType::stSK;
    int NumberOfRealizations = 1;
    int NumberOfSimulatedNodesToUse = 18;
    int RandomNumberSeed = 690690;
    bool UseRandomSeed = false;
    double SearchRadX = 0, SearchRadY = 0, SearchRadZ = 0;
    double SearchAngle1 = 0, SearchAngle2 = 0, SearchAngle3 = 0;
    double SearchTrimLower = 0, SearchTrimUpper = 0;
    int SearchMinData = 0, SearchMaxData = 0, SearchMaxOctant = 0;
    double GridMinX = 0, GridMinY = 0, GridMinZ = 0;
    int GridNodesX = 0, GridNodesY = 0, GridNodesZ = 0;
    double GridSizeX = 0, GridSizeY = 0, GridSizeZ = 0;

private:
    int FConstantNumberSeed = 690690;
};

class TekGSLibSession
{
public:
    TekGSLibSession(void *AOwner, const QString &ADirectory);
    ~TekGSLibSession();
    TekGSLibSession(const TekGSLibSession &) = delete;
    TekGSLibSession &operator=(const TekGSLibSession &) = delete;

    TekGSLibMode Mode() const { return FMode; }
    void SetMode(TekGSLibMode v) { FMode = v; }
    TekGSLibKrigingSpecs *KrigingSpecs() { return &FKrigingSpecs; }
    TekGSLibSimSpecs *SimSpecs() { return &FSimSpecs; }
    TekVarioExp *VarioExp() { return &FVarioExp; }
    TekVarioMod *VarioMod() { return &FVarioMod; }
    const TekVarioMod *VarioMod() const { return &FVarioMod; }
    TqmCoords *Coords() { return &FCoords; }
    const QString &WorkingDir() const { return FWorkingDir; }
    const QString &WorkingPath() const { return FWorkingPath; }
    const QString &DataFileName() const { return FDataFileName; }

    double DataSum() const { return FCoords.ValueSum(); }
    double DataMin() const { return FCoords.ValueMin(); }
    double DataMax() const { return FCoords.ValueMax(); }
    double DataMean() const { return FCoords.ValueMean(); }
    double DataStdDev() const { return FCoords.ValueStdDev(); }
    double DataSampVar() const { return FCoords.ValueVariance(); }

    void Assign(const TekGSLibSession *ASource);
    TqmCoord *CoordAddNew(const TqmCoord *AValue);
    TqmCoord *CoordAddNew(double AEasting, double ANorthing, double AElevation, double AValue);
    void CoordsAddNew(const TqmCoords *ACoords);
    void CoordsClear() { FCoords.Clear(); }
    void SaveGslibDataFile(const QString &FileName);
    void ReadGslibDataFile(const QString &FileName);
    void SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode) const;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AParentNode, QChar AXMLDecimalSep);

    // Runs: the points written as "GSLIBData.dat", then the program; the
    // points are cleared afterwards. True when the program succeeded and
    // the result files were written.
    bool ExecuteKriging(TBackTransCallBack ABackTrans);
    bool ExecuteGCKriging();
    bool ExecuteSimulation();
    // Polled while a program runs; true stops it (the run then fails and
    // leaves no files of its own).
    void SetAbort(std::function<bool()> AAbort) { FAbort = std::move(AAbort); }

    static QString GetKrigingTypeAsString(TekGSLibKrigingType AKrigingType);
    static std::unique_ptr<TekVarioExp> CreateDefaultExp();
    static std::unique_ptr<TekVarioMod> CreateDefaultMod();
    bool IdenticalTo(const TekGSLibSession *ASource) const;
    void GetExtent(double &AMinEasting, double &AMaxEasting, double &AMinNorthing, double &AMaxNorthing,
                   double &AMinElevation, double &AMaxElevation) const;

private:
    bool RunKriging(TBackTransCallBack ABackTrans);

    TekGSLibMode FMode = TekGSLibMode::gsli2D;
    TekGSLibKrigingSpecs FKrigingSpecs;
    TekGSLibSimSpecs FSimSpecs;
    TekVarioExp FVarioExp;
    TekVarioMod FVarioMod;
    TqmCoords FCoords;
    QString FWorkingDir;
    QString FWorkingPath;
    QString FDataFileName;
    std::function<bool()> FAbort;
};

// A new folder (owner-only access) below ABase for the files of one run.
// Empty when it cannot be created.
QString CreatePrivateWorkingFolder(const QString &ABase);

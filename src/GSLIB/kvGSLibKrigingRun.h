#pragma once
// One kriging run of an interpolation: the grid geometry and the search and
// kriging settings handed to a session, the session's kriging, the result
// grids read back, saved beside the destination file and handed to the
// result objects.
//
// The interpolation settings and result objects are reached only through
// IKrigingRunHost, which the kriging interpolators implement.
#include "kvGSLibSession.h"

#include <QString>

#include <map>
#include <memory>

class TGrid;
class TqmCoords;

// What a kriging run needs from its interpolation.
struct TekKrigingRunSettings
{
    bool Is3D = false;
    TekGSLibKrigingType KrigingType = TekGSLibKrigingType::ktOK;
    TekDataTransformType DataTransform = TekDataTransformType::TransformNone;
    bool KrigingVariance = false;
    double SearchTrimLower = -1e21, SearchTrimUpper = 1e21;
    int SearchBlockX = 1, SearchBlockY = 1, SearchBlockZ = 1;
    int SearchMinData = 0, SearchMaxData = 100, SearchMaxOctant = 0;
    double SearchRadX = 150, SearchRadY = 150, SearchRadZ = 150;
    double SearchAngle1 = 0, SearchAngle2 = 0, SearchAngle3 = 0;
    // Full geometry: the grid extent and node counts.
    double MinX = 0, MinY = 0, MinZ = 0, MaxX = 0, MaxY = 0, MaxZ = 0;
    int GridNumNodesX = 0, GridNumNodesY = 0, GridNumNodesZ = 0;
    // The destination grid file.
    QString FileName;
    // Partial update of an existing destination: the sub-grid in plan (the
    // node counts in Z and the Z extent stay those of the full geometry).
    // Without a target grid (PartialTargetFound false) no geometry is set.
    bool PartialUpdate = false;
    bool PartialTargetFound = false;
    double PartialMinX = 0, PartialMinY = 0, PartialMaxX = 0, PartialMaxY = 0;
    int PartialNodesX = 0, PartialNodesY = 0;
};

class IKrigingRunHost
{
public:
    virtual ~IKrigingRunHost() = default;
    virtual TekKrigingRunSettings KrigingRunSettings() const = 0;
    virtual const TqmCoords *CoordsAll() const = 0;
    // The back-transform routine of the settings' data transform (empty
    // without a transform).
    virtual TBackTransCallBack BackTransRoutine() = 0;
    // The saved results: the estimate and the extra grids by key
    // ("Variance", "NSC025", "NSC975"), each already saved to its file.
    virtual void ResultsReady(TGrid *AEstimate, const std::map<QString, TGrid *> &AExtras) = 0;
    virtual void InterpolationStop() = 0;
    // After the results are in place (the toolbox reports the file).
    virtual void FileSaved(const QString &AFileName) { (void)AFileName; }
    // Writes the nodes of a partial result into the existing grid file
    // AFileName. This form updates Surfer 7 and GRD3 binary files in place and
    // rewrites Surfer ASCII files; any other format is refused (kv::EKvError)
    // with the file untouched.
    virtual void WriteIntoDestination(const TGrid &ASubGrid, const QString &AFileName);
};

class TekGSLibKrigingRun
{
public:
    TekGSLibKrigingRun(TekGSLibSession *ASession, IKrigingRunHost *AHost) : FSession(ASession), FHost(AHost) {}
    // True when results were read and saved.
    bool Execute();
    // Working result files of the run (estimate, bounds) and the variance.
    QStringList WorkingResultFiles() const;

private:
    bool ReadResults(const TekKrigingRunSettings &s);
    void UpdateDestinations(const TekKrigingRunSettings &s, TGrid &AEstimate, TGrid *AVariance, TGrid *ALower,
                            TGrid *AUpper);
    TekGSLibSession *FSession;
    IKrigingRunHost *FHost;
};

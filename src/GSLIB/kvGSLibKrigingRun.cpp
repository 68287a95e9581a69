/*
 * Carries one kriging run from the interpolation's settings to grids at the destination. Execute
 * copies the settings into the session's kriging specs, lets the session krige into working files,
 * and ReadResults loads those files, saves or merges them and hands them to the host. The specs
 * object is the shared state: WorkingResultFiles derives its list from the names stored there, so
 * the names are set before old results are deleted or new ones read. The two ways to place a
 * result are a full save under the destination name and a partial update through the host's
 * WriteIntoDestination.
 */
#include "kvGSLibKrigingRun.h"

#include "kvErrors.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmTypes.h"
#include "qmUtils.h"

#include <QDebug>
#include <QFile>

namespace {

// A type of its own lets Execute turn a refused geometry into a message and a false result, while
// other kv::EKvError exceptions pass on to the caller.
class EGridGeometry : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

// Execute divides the extent by the node count minus one, so a count of 1 would divide by zero.
void CheckNodes(int AX, int AY, int AZ)
{
    if (AX <= 1)
        throw EGridGeometry("Number of Gridnodes in X must be larger than 1");
    if (AY <= 1)
        throw EGridGeometry("Number of Gridnodes in Y must be larger than 1");
    if (AZ <= 1)
        throw EGridGeometry("Number of Gridnodes in Z must be larger than 1");
}

} // namespace

void IKrigingRunHost::WriteIntoDestination(const TGrid &ASubGrid, const QString &AFileName)
{
    TGrid header(AFileName, true);
    // The format is settled before anything is written, so a refused file stays as it was.
    switch (header.GridFileFormat()) {
    case TGridFileFormat::gffSurferBin7:
    case TGridFileFormat::gffGRD3Binary: header.UpdateSource(ASubGrid); return;
    case TGridFileFormat::gffSurferASCII: {
        // A text grid has no in-place update here: the complete grid is loaded, the sub-grid is
        // merged in memory, and the whole is written back under the same name.
        TGrid whole(AFileName);
        whole.UpdateSource(ASubGrid);
        whole.SaveSurferASCII(AFileName);
        return;
    }
    default:
        throw kv::EKvError(
            QStringLiteral("The grid file \"%1\" cannot be updated partially in its format").arg(AFileName));
    }
}

QStringList TekGSLibKrigingRun::WorkingResultFiles() const
{
    const TekGSLibKrigingSpecs *ks = FSession->KrigingSpecs();
    QStringList l = ks->ResultFileNames;
    // An empty variance name is left out, so the callers that delete these files never pass an
    // empty path.
    if (!ks->ResultFileNameVar.isEmpty())
        l << ks->ResultFileNameVar;
    return l;
}

bool TekGSLibKrigingRun::Execute()
{
    const TekKrigingRunSettings s = FHost->KrigingRunSettings();
    TekGSLibKrigingSpecs *ks = FSession->KrigingSpecs();
    try {
        // The Z count is checked for 2D kriging too.
        if (!s.PartialUpdate) {
            CheckNodes(s.GridNumNodesX, s.GridNumNodesY, s.GridNumNodesZ);
            ks->GridMinX = s.MinX;
            ks->GridMinY = s.MinY;
            ks->GridNodesX = s.GridNumNodesX;
            ks->GridNodesY = s.GridNumNodesY;
            // The extent runs from the first node to the last, so n nodes span n - 1 cells: 0 to
            // 500 with 101 nodes gives a size of 5.
            ks->GridSizeX = (s.MaxX - s.MinX) / (s.GridNumNodesX - 1);
            ks->GridSizeY = (s.MaxY - s.MinY) / (s.GridNumNodesY - 1);
        } else if (s.PartialTargetFound) {
            CheckNodes(s.PartialNodesX, s.PartialNodesY, s.GridNumNodesZ);
            ks->GridMinX = s.PartialMinX;
            ks->GridMinY = s.PartialMinY;
            ks->GridNodesX = s.PartialNodesX;
            ks->GridNodesY = s.PartialNodesY;
            ks->GridSizeX = (s.PartialMaxX - s.PartialMinX) / (s.PartialNodesX - 1);
            ks->GridSizeY = (s.PartialMaxY - s.PartialMinY) / (s.PartialNodesY - 1);
        } else {
            // Without a target grid the specs keep the geometry they already hold. It is only
            // checked here, and the Z values below are left alone as well.
            CheckNodes(ks->GridNodesX, ks->GridNodesY, ks->GridNodesZ);
        }
        if (!s.PartialUpdate || s.PartialTargetFound) {
            ks->GridMinZ = s.MinZ;
            ks->GridNodesZ = s.GridNumNodesZ;
            ks->GridSizeZ = (s.MaxZ - s.MinZ) / (s.GridNumNodesZ - 1);
        }
        ks->KrigingType = s.KrigingType;
        ks->DataTransform = s.DataTransform;
        ks->KrigingVariance = s.KrigingVariance;
        ks->KrigingDebugLevel = 1;
        ks->SearchTrimLower = s.SearchTrimLower;
        ks->SearchTrimUpper = s.SearchTrimUpper;
        ks->SearchBlockX = s.SearchBlockX;
        ks->SearchBlockY = s.SearchBlockY;
        ks->SearchBlockZ = s.SearchBlockZ;
        ks->SearchMinData = s.SearchMinData;
        ks->SearchMaxData = s.SearchMaxData;
        ks->SearchMaxOctant = s.SearchMaxOctant;
        ks->SearchRadX = s.SearchRadX;
        ks->SearchRadY = s.SearchRadY;
        ks->SearchRadZ = s.SearchRadZ;
        ks->SearchAngle1 = s.SearchAngle1;
        ks->SearchAngle2 = s.SearchAngle2;
        ks->SearchAngle3 = s.SearchAngle3;
        const QString ext = s.Is3D ? ".grd3" : ".grd";
        const QString base = FSession->WorkingPath() + "~Grid";
        // The specs outlive a run, so names of the last run are dropped first. The order is fixed:
        // index 0 is the estimate, 1 the lower bound and 2 the upper bound, and ReadResults relies
        // on it.
        ks->ResultFileNames.clear();
        ks->ResultFileNames << base + ext;
        if (s.DataTransform == TekDataTransformType::TransformNormalScore)
            ks->ResultFileNames << base + "_025" + ext << base + "_975" + ext;
        // The name is set even when no variance is wanted; ReadResults therefore looks for the
        // file instead of trusting the name.
        ks->ResultFileNameVar = base + "_var" + ext;
    } catch (const EGridGeometry &e) {
        qWarning().noquote() << "kriging run refused:" << e.Message();
        AskUser(QString("Exception error raised, with message : ") + e.Message(), TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
        return false;
    }
    // Results of an earlier run must never pass for this run's.
    for (const QString &f : WorkingResultFiles())
        QFile::remove(f);
    FSession->CoordsAddNew(FHost->CoordsAll());
    bool ok = FSession->ExecuteKriging(FHost->BackTransRoutine());
    try {
        // A successful session run is not enough: the estimate file must exist too. With an empty
        // name list value(0) is an empty string, which counts as no file.
        if (ok)
            ok = QFile::exists(ks->ResultFileNames.value(0)) && ReadResults(s);
    } catch (const kv::EKvError &) {
        // A destination that cannot take the results: no working result
        // stays behind, the end is still announced, the error goes on.
        for (const QString &f : WorkingResultFiles())
            QFile::remove(f);
        FHost->InterpolationStop();
        throw;
    }
    FHost->InterpolationStop();
    return ok;
}

bool TekGSLibKrigingRun::ReadResults(const TekKrigingRunSettings &s)
{
    const TekGSLibKrigingSpecs *ks = FSession->KrigingSpecs();
    // A saved grid is known by its new file from then on: the objects made
    // of it read that file, not the working file that is deleted below.
    auto save = [&](TGrid &g, const QString &AFile) {
        // The format follows the dimension, not the extension of the destination name: GRD3 binary
        // for 3D, Surfer 7 for 2D.
        if (s.Is3D)
            g.SaveGRD3Binary(AFile);
        else
            g.SaveSurferBinary7(AFile);
        g.SetFileName(AFile);
    };
    TGrid estimate(ks->ResultFileNames.value(0));
    std::unique_ptr<TGrid> variance, lower, upper;
    if (QFile::exists(ks->ResultFileNameVar))
        variance = std::make_unique<TGrid>(ks->ResultFileNameVar);
    // The bounds are loaded as a pair or not at all, so the code below can test both together.
    if (s.DataTransform == TekDataTransformType::TransformNormalScore && ks->ResultFileNames.size() == 3
        && QFile::exists(ks->ResultFileNames.at(1)) && QFile::exists(ks->ResultFileNames.at(2))) {
        lower = std::make_unique<TGrid>(ks->ResultFileNames.at(1));
        upper = std::make_unique<TGrid>(ks->ResultFileNames.at(2));
    }
    // Holds plain pointers; the grids belong to this method and die when it returns, so they are
    // valid only during ResultsReady.
    std::map<QString, TGrid *> extras;
    if (s.PartialUpdate) {
        UpdateDestinations(s, estimate, variance.get(), lower.get(), upper.get());
    } else {
        save(estimate, s.FileName);
        if (variance)
            save(*variance, GetVarianceFileName(s.FileName));
        if (lower && upper) {
            save(*lower, AddFileNameSuffix(s.FileName, "_025"));
            save(*upper, AddFileNameSuffix(s.FileName, "_975"));
        }
    }
    if (variance)
        extras["Variance"] = variance.get();
    if (lower && upper) {
        extras["NSC025"] = lower.get();
        extras["NSC975"] = upper.get();
    }
    FHost->ResultsReady(&estimate, extras);
    FHost->FileSaved(s.FileName);
    // The working files go last, after the host has been handed the grids.
    for (const QString &f : WorkingResultFiles())
        QFile::remove(f);
    return true;
}

void TekGSLibKrigingRun::UpdateDestinations(const TekKrigingRunSettings &s, TGrid &AEstimate, TGrid *AVariance,
                                            TGrid *ALower, TGrid *AUpper)
{
    // The host writes each grid into its file; a format it cannot update is
    // refused at the estimate, before any file is changed.
    auto update = [&](TGrid &ASub, const QString &ADestination) { FHost->WriteIntoDestination(ASub, ADestination); };
    update(AEstimate, s.FileName);
    const QString varFile = GetVarianceFileName(s.FileName);
    // A partial update never creates side files: the variance is written only where the
    // destination already has a variance grid.
    if (AVariance && QFile::exists(varFile))
        update(*AVariance, varFile);
    const QString lowFile = AddFileNameSuffix(s.FileName, "_025"), upFile = AddFileNameSuffix(s.FileName, "_975");
    // Both bound files must exist, so one bound is not updated while the other keeps old nodes.
    if (ALower && AUpper && QFile::exists(lowFile) && QFile::exists(upFile)) {
        update(*ALower, lowFile);
        update(*AUpper, upFile);
    }
}

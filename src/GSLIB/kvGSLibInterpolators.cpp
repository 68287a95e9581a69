/*
 * Connects the interpolation settings with the GSLIB kriging run. Each interpolator keeps a
 * session with its variograms, loaded from the settings and exchanged through XML or Assign.
 * Execute copies that session into a temporary one in a private folder and starts the kriging run
 * with this object as its partner; the methods after it supply settings, points and
 * back-transform, and pass on results and events. Normal-score transforms are shared per settings
 * object through a map guarded by a mutex, so that the back-transform uses the same object as the
 * forward one.
 */
#include "kvGSLibInterpolators.h"

#include "kvClassRegistry.h"
#include "kvErrors.h"
#include "kvGSLibTransforms.h"
#include "qmGrid.h"
#include "qmTypes.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <map>
#include <mutex>

namespace {

// The normal-score transform objects of the settings objects, made on the
// first forward transform of each.
std::mutex gNormalScoreMutex;
// The pointers are weak, so the map does not keep a transform alive; the function stored in the
// settings owns it.
std::map<const TekKalvoraInterpolation *, std::weak_ptr<TekGSLibNormalScoreDataTransform>> gNormalScore;

} // namespace

void InstallInterpolationNormalScore(TekKalvoraInterpolation *ASettings, const QString &AFolder)
{
    // A second call for the same settings keeps the first transform, whose state a later
    // back-transform may need.
    if (ASettings->NormalScoreTransform)
        return;
    auto transform = std::make_shared<TekGSLibNormalScoreDataTransform>(AFolder);
    {
        // The lock covers the map access alone and is released before the settings are changed.
        std::lock_guard<std::mutex> lock(gNormalScoreMutex);
        gNormalScore[ASettings] = transform;
    }
    // Capturing the shared pointer by value ties the transform's life to this function: once the
    // function and its copies are gone, the map entry expires.
    ASettings->NormalScoreTransform = [transform](TqmCoords *ACoords, QString &AMessage) {
        // The check comes first and gets AMessage to fill, so the general failure text below is
        // used just for a failing transform.
        if (!TekGSLibNormalScoreDataTransform::CheckCanBeTransformed(ACoords, AMessage))
            return false;
        if (!transform->ForwardTrans(ACoords)) {
            AMessage = QStringLiteral("The normal score transform failed");
            return false;
        }
        return true;
    };
}

namespace {

TekDataTransformType TransformOf(int ATransform)
{
    switch (ATransform) {
    case DataTransformLog10: return TekDataTransformType::TransformLog10;
    case DataTransformNormalScore: return TekDataTransformType::TransformNormalScore;
    default: return TekDataTransformType::TransformNone;
    }
}

// Removes a run's private folder with everything in it when the run ends.
class TRunFolder
{
public:
    explicit TRunFolder(const QString &ABase) : FPath(CreatePrivateWorkingFolder(ABase))
    {
        // Throwing here also keeps the destructor from running, so removeRecursively is not called
        // with an empty path, which QDir takes as the current directory.
        if (FPath.isEmpty())
            throw kv::EKvError(QStringLiteral("Cannot create a working folder below \"%1\"").arg(ABase));
    }
    ~TRunFolder() { QDir(FPath).removeRecursively(); }
    // A copy would remove the folder while the other object still uses it.
    TRunFolder(const TRunFolder &) = delete;
    TRunFolder &operator=(const TRunFolder &) = delete;
    const QString &Path() const { return FPath; }

private:
    QString FPath;
};

} // namespace

// Gives null when no transform was installed for the settings or when its owner is gone. A
// non-null result shares ownership, so it stays valid after the lock is released.
std::shared_ptr<TekGSLibNormalScoreDataTransform>
InterpolationNormalScoreTransform(const TekKalvoraInterpolation *ASettings)
{
    std::lock_guard<std::mutex> lock(gNormalScoreMutex);
    auto it = gNormalScore.find(ASettings);
    return it == gNormalScore.end() ? nullptr : it->second.lock();
}

TekKvInterpolatorGSLIBBase::TekKvInterpolatorGSLIBBase(TekKalvoraInterpolation *ASettings, const QString &AFolder,
                                                       TekGSLibMode AMode)
    : TekKvInterpolator(ASettings, AFolder), FSession(std::make_unique<TekGSLibSession>(nullptr, AFolder))
{
    FSession->SetMode(AMode);
    // The variograms kept by the settings for this algorithm.
    const QDomElement kept = AMode == TekGSLibMode::gsli2D ? ASettings->Kriging2DNode() : ASettings->Kriging3DNode();
    // Without a kept node the session stays as constructed. The decimal separator is asked for by
    // dimension, matching the node chosen above.
    if (!kept.isNull())
        FSession->LoadXML(kept.ownerDocument(), kept, ASettings->KrigingNodeDecimalSep(AMode == TekGSLibMode::gsli3D));
}

TekKvInterpolatorGSLIBBase::~TekKvInterpolatorGSLIBBase() = default;

void TekKvInterpolatorGSLIBBase::ClearExperimentalLags()
{
    FSession->VarioExp()->VarioLags()->Clear();
}

// The experimental points come straight from the lags, and the model is sampled over the same
// distance range. Without usable lags or structures a list may stay empty, yet the result is still
// true.
bool TekKvInterpolatorGSLIBBase::VariogramCurves(std::vector<QPointF> &AExperimental,
                                                 std::vector<QPointF> &AModel) const
{
    AExperimental.clear();
    AModel.clear();
    double range = 0;
    for (const TekVarioLag *lag : *FSession->VarioExp()->VarioLags()) {
        AExperimental.emplace_back(lag->Lag(), lag->Variance());
        range = std::max(range, lag->Lag());
    }
    const TekVarioMod *model = FSession->VarioMod();
    // With no lags, or with all of them at distance zero, the model's own largest lag offset sets
    // the length of the curve.
    if (range <= 0)
        range = model->VarioModSpecs()->MaxLagOffset();
    if (model->Structures()->Count() > 0 && range > 0) {
        const int samples = 100;
        // Both ends are included, giving 101 points: a range of 500 is sampled at 0, 5, 10 and so
        // on up to 500.
        for (int i = 0; i <= samples; ++i) {
            const double h = range * i / samples;
            AModel.emplace_back(h, model->Semivariance(h));
        }
    }
    return true;
}

void TekKvInterpolatorGSLIBBase::Assign(const TekKvInterpolator *ASource)
{
    // A source of another interpolator kind, or null, leaves this session unchanged.
    if (auto *k = dynamic_cast<const TekKvInterpolatorGSLIBBase *>(ASource))
        FSession->Assign(k->FSession.get());
}

void TekKvInterpolatorGSLIBBase::SaveXML(QDomDocument &AXMLDocument, QDomElement AAlgorithmNode) const
{
    FSession->SaveXML(AXMLDocument, AAlgorithmNode);
}

void TekKvInterpolatorGSLIBBase::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AAlgorithmNode,
                                         QChar ADecimalSep)
{
    FSession->LoadXML(AXMLDocument, AAlgorithmNode, ADecimalSep);
}

// One modelled structure is enough to run; AReason is written just when the answer is false.
bool TekKvInterpolatorGSLIBBase::CanRunLocal(QString &AReason) const
{
    if (FSession->VarioMod()->Structures()->Count() > 0)
        return true;
    AReason = QStringLiteral("Variogram has not been modelled");
    return false;
}

bool TekKvInterpolatorGSLIBBase::IdenticalTo(const TekKvInterpolatorGSLIBBase *ASource) const
{
    return ASource && FSession->IdenticalTo(ASource->FSession.get());
}

void TekKvInterpolatorGSLIBBase::Execute()
{
    // Every run works in a folder of its own, so that neither a run of
    // another interpolation nor an earlier run can hand over its files.
    const TRunFolder folder(Folder().isEmpty() ? QDir::tempPath() : Folder());
    // Declared after the folder, the session and the kriging run are destroyed before it, so the
    // folder is removed last, also when an exception ends the run.
    TekGSLibSession run(nullptr, folder.Path());
    run.SetMode(FSession->Mode());
    // The run works on copies of both variograms, so FSession keeps its own folder.
    run.VarioExp()->Assign(FSession->VarioExp());
    run.VarioMod()->Assign(FSession->VarioMod());
    TekGSLibKrigingRun kriging(&run, this);
    kriging.Execute();
}

// Flattens the settings into a plain value for one run. The dimension comes from the session's
// mode, not from the settings.
TekKrigingRunSettings TekKvInterpolatorGSLIBBase::KrigingRunSettings() const
{
    const TekKalvoraInterpolation &s = *FSettings;
    TekKrigingRunSettings r;
    r.Is3D = FSession->Mode() == TekGSLibMode::gsli3D;
    // Any type other than simple kriging is run as ordinary kriging.
    r.KrigingType = s.KrigingType == KrigingTypeSK ? TekGSLibKrigingType::ktSK : TekGSLibKrigingType::ktOK;
    r.DataTransform = TransformOf(s.DataTransform());
    r.KrigingVariance = s.KrigingVariance;
    r.SearchTrimLower = s.SearchTrimLower;
    r.SearchTrimUpper = s.SearchTrimUpper;
    r.SearchBlockX = s.SearchBlockX;
    r.SearchBlockY = s.SearchBlockY;
    r.SearchBlockZ = s.SearchBlockZ;
    r.SearchMinData = s.SearchMinData;
    r.SearchMaxData = s.SearchMaxData;
    r.SearchMaxOctant = s.SearchMaxOctant;
    r.SearchRadX = s.SearchRadX;
    r.SearchRadY = s.SearchRadY;
    r.SearchRadZ = s.SearchRadZ;
    r.SearchAngle1 = s.SearchAngle1;
    r.SearchAngle2 = s.SearchAngle2;
    r.SearchAngle3 = s.SearchAngle3;
    r.MinX = s.GridExtent.MinX();
    r.MinY = s.GridExtent.MinY();
    r.MinZ = s.GridExtent.MinZ();
    r.MaxX = s.GridExtent.MaxX();
    r.MaxY = s.GridExtent.MaxY();
    r.MaxZ = s.GridExtent.MaxZ();
    r.GridNumNodesX = s.GridNumNodesX;
    r.GridNumNodesY = s.GridNumNodesY;
    r.GridNumNodesZ = s.GridNumNodesZ;
    r.FileName = s.FileName;
    // A partial update counts just when an existing object is replaced; for other destinations the
    // flag is dropped.
    r.PartialUpdate = s.DestinationMode == TekInterpolationDest::idReplace && s.PartialUpdate;
    if (r.PartialUpdate) {
        IekInterpolationResultObjects *objects = InterpolationResultObjects();
        // PartialUpdate stays true when no target grid is found, so PartialTargetFound tells the
        // two cases apart. The target grid is released at the end of this block, hence the copied
        // numbers.
        if (std::unique_ptr<TGrid> target = objects ? objects->ReplaceTargetGrid(r.Is3D, s.ReplaceName) : nullptr) {
            const TekPartialGridGeometry p = GetPartialGridGeometry(*target, s.PartialExtent);
            r.PartialTargetFound = true;
            r.PartialMinX = p.MinX;
            r.PartialMinY = p.MinY;
            r.PartialMaxX = p.MaxX;
            r.PartialMaxY = p.MaxY;
            r.PartialNodesX = p.NumNodesX;
            r.PartialNodesY = p.NumNodesY;
        }
    }
    return r;
}

const TqmCoords *TekKvInterpolatorGSLIBBase::CoordsAll() const
{
    return FSettings->CoordsAll();
}

TBackTransCallBack TekKvInterpolatorGSLIBBase::BackTransRoutine()
{
    switch (FSettings->DataTransform()) {
    case DataTransformLog10:
        return [](const QString &AIn, const QString &AOut) { TekGSLibLog10DataTransform::BackTrans(AIn, AOut); };
    case DataTransformNormalScore:
        // The returned function holds the shared pointer, so the transform outlives a change of
        // the settings while the function is kept.
        if (auto ns = InterpolationNormalScoreTransform(FSettings))
            return [ns](const QString &AIn, const QString &AOut) { ns->BackTrans(AIn, AOut); };
        // Without its transform object nothing can be back-transformed, and
        // the run fails rather than show normal scores as values.
        return [](const QString &, const QString &AOut) { QFile::remove(AOut); };
    default:
        // The program's output is used as it is.
        return [](const QString &, const QString &AOut) { QFile::remove(AOut); };
    }
}

void TekKvInterpolatorGSLIBBase::ResultsReady(TGrid *AEstimate, const std::map<QString, TGrid *> &AExtras)
{
    TekKalvoraInterpolation &s = *FSettings;
    // In modes other than imObject no result object is touched.
    if (s.InterpolationMode != TekInterpolationMode::imObject)
        return;
    IekInterpolationResultObjects *objects = InterpolationResultObjects();
    const bool is3D = FSession->Mode() == TekGSLibMode::gsli3D;
    if (!objects)
        throw EClassNotRegistered(is3D ? QStringLiteral("TekKvGrid3D") : QStringLiteral("TekKvSurface"));
    // AEstimate is used for 2D alone and must not be null there; a 3D update works from LocalRun
    // and the extra grids.
    if (is3D)
        objects->Update3D(s, LocalRun, AExtras);
    else
        objects->Update2D(s, LocalRun, *AEstimate, AExtras);
}

void TekKvInterpolatorGSLIBBase::InterpolationStop()
{
    if (OnInterpolationStop)
        OnInterpolationStop(this);
}

void TekKvInterpolatorGSLIBBase::FileSaved(const QString &AFileName)
{
    if (OnFileSaved)
        OnFileSaved(AFileName);
}

void TekKvInterpolatorGSLIBBase::WriteIntoDestination(const TGrid &ASubGrid, const QString &AFileName)
{
    WriteGridIntoFile(ASubGrid, AFileName);
}

void InstallKrigingInterpolators()
{
    SetKrigingInterpolatorMaker([](TekKalvoraInterpolation *ASettings, TekInterpolationType AType,
                                   const QString &AFolder) -> std::unique_ptr<TekKvInterpolator> {
        // Installed before the interpolator is made, so that BackTransRoutine can find the
        // transform under the same settings pointer.
        InstallInterpolationNormalScore(ASettings, AFolder);
        if (AType == TekInterpolationType::it3DKriging)
            return std::make_unique<TekKvInter3DKriging>(ASettings, AFolder);
        // Every type other than it3DKriging ends up here as 2D kriging.
        return std::make_unique<TekKvInter2DKriging>(ASettings, AFolder);
    });
}

/*
 * Runs interpolation jobs from settings to saved grid. A run resets the settings' Stop flag,
 * rebuilds the points, resynchronizes the regions and calls the algorithm's Execute. That creates
 * an empty result grid, indexes the points, lets RunNodes fill the nodes from several threads,
 * writes the file and, in object mode, passes the result to the registered result objects. The
 * settings object is shared throughout: the calling thread writes its status text and reads its
 * Stop flag, while the workers read its search parameters. Result objects, thread count and
 * kriging maker are process-wide hooks, to be set before the run that needs them.
 */
#include "kvInterpolationRuns.h"

#include "kvClassRegistry.h"
#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvObject.h"
#include "kvLog.h"
#include "kvSceneLookups.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmMath.h"
#include "qmProgress.h"
#include "qmSpatialIndex.h"
#include "qmTypes.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A function-local static is built on first use, so a hook can be registered even from another
// file's static initializer, whatever the initialization order.
std::shared_ptr<IekInterpolationResultObjects> &ResultObjectsSlot()
{
    static std::shared_ptr<IekInterpolationResultObjects> slot;
    return slot;
}

TekInterpolatorMaker &KrigingMakerSlot()
{
    static TekInterpolatorMaker slot;
    return slot;
}

// 0 means automatic: InterpolationThreadCount then asks Qt for the ideal count.
std::atomic<int> gThreadCount{0};

const QString SurfaceClassName = QStringLiteral("TekKvSurface");
const QString Grid3DClassName = QStringLiteral("TekKvGrid3D");

std::int32_t ClampIndex(std::int32_t AValue, std::int32_t ACount)
{
    // std::clamp needs its lower bound not above the upper one. The inner max ensures that for an
    // empty axis: with a count of 0 the range is 0..0 and the result is 0.
    return std::clamp(AValue, std::int32_t(0), std::max(ACount - 1, std::int32_t(0)));
}

bool IsKriging(TekInterpolationType AType)
{
    return AType == TekInterpolationType::it2DKriging || AType == TekInterpolationType::it3DKriging;
}

// Drops the constraints whose region is gone (only when regions can be
// looked up at all).
void ResynchronizeRegions(TekKalvoraInterpolation &ASettings)
{
    // Without lookups no region could be found, and the call below would take every constraint for
    // an orphan and drop it.
    if (!KvSceneLookupsAvailable())
        return;
    // The lookup's result alone decides whether a constraint stays; the polygon it fills is thrown
    // away here. PrepareRegions fetches the polygons again for the run itself.
    ASettings.ResynchronizeRegionConstraint([&](const QUuid &AID, QString &AName) {
        TqmCoords polygon;
        return KvRegionPolygon(AID, AName, polygon);
    });
}

} // namespace

// ---------------------------------------------------------------- hooks

void SetInterpolationResultObjects(std::shared_ptr<IekInterpolationResultObjects> AObjects)
{
    ResultObjectsSlot() = std::move(AObjects);
}

// The raw pointer stays owned by the slot and is null when nothing is registered. Replacing the
// registered object can end its life, so callers fetch the pointer anew instead of keeping it.
IekInterpolationResultObjects *InterpolationResultObjects()
{
    return ResultObjectsSlot().get();
}

void SetInterpolationThreadCount(int ACount)
{
    // Negative counts are stored as 0 and so also select the automatic count.
    gThreadCount = std::max(ACount, 0);
}

int InterpolationThreadCount()
{
    // The atomic is read once, so the test and the returned value agree even if another thread
    // changes the count in between.
    const int n = gThreadCount;
    return n > 0 ? n : std::max(QThread::idealThreadCount(), 1);
}

void SetKrigingInterpolatorMaker(TekInterpolatorMaker AMaker)
{
    KrigingMakerSlot() = std::move(AMaker);
}

TGridValueType InterpolationGridValueType()
{
    return KalvoraGlobal() ? KalvoraGlobal()->GridValueTypeKv() : TGridValueType::gvtSingle;
}

// ---------------------------------------------------------------- grid files

TekPartialGridGeometry GetPartialGridGeometry(const TGrid &AGrid, const TqmExtent &AExtent)
{
    const std::int32_t nx = AGrid.NumNodesX(), ny = AGrid.NumNodesY();
    // One node before the cell of the lower corner, but never before the
    // first column or row; the upper corner's node at most the last.
    const std::int32_t c1 = ClampIndex(AGrid.GetValueColumn(AExtent.MinX()) - 1, nx);
    // An extent reaching past the grid is cut to it. With 100 columns, a lower corner in column 0
    // gives -1 and is raised to 0, while an upper corner in column 120 is lowered to 99.
    const std::int32_t c2 = ClampIndex(AGrid.GetValueColumn(AExtent.MaxX()), nx);
    const std::int32_t r1 = ClampIndex(AGrid.GetValueRow(AExtent.MinY()) - 1, ny);
    const std::int32_t r2 = ClampIndex(AGrid.GetValueRow(AExtent.MaxY()), ny);
    TekPartialGridGeometry g;
    g.MinX = AGrid.CellMidX(c1);
    // The max keeps the upper bound from falling below the lower one; the smallest result is a
    // single column or row.
    g.MaxX = AGrid.CellMidX(std::max(c1, c2));
    g.MinY = AGrid.CellMidY(r1);
    g.MaxY = AGrid.CellMidY(std::max(r1, r2));
    // Nodes are one more than the steps between them: columns 4 to 9 at spacing 10 span 50, so 50
    // / 10 + 1 = 6. lround absorbs the floating-point error of the division, which a plain cast
    // could turn into 5. A spacing of 0 means a single node.
    g.NumNodesX = AGrid.NodeSpacingX() != 0 ? int(std::lround((g.MaxX - g.MinX) / AGrid.NodeSpacingX() + 1)) : 1;
    g.NumNodesY = AGrid.NodeSpacingY() != 0 ? int(std::lround((g.MaxY - g.MinY) / AGrid.NodeSpacingY() + 1)) : 1;
    return g;
}

// Puts a partial result back into the existing grid file. The format found in the file decides
// how: both binary formats are updated through the object opened first, while the ASCII formats
// load the grid again, merge the part and save under the same name. Any other format throws,
// leaving the file as it was.
void WriteGridIntoFile(const TGrid &ASubGrid, const QString &AFileName)
{
    TGrid header(AFileName, true);
    const TGridFileFormat format = header.GridFileFormat();
    switch (format) {
    case TGridFileFormat::gffSurferBin7:
    case TGridFileFormat::gffGRD3Binary: header.UpdateSource(ASubGrid); return;
    case TGridFileFormat::gffSurferASCII: {
        TGrid whole(AFileName);
        whole.UpdateSource(ASubGrid);
        whole.SaveSurferASCII(AFileName);
        return;
    }
    case TGridFileFormat::gffArcASCII:
    case TGridFileFormat::gffGRD3ASCII: {
        // No in-place update for these: the whole file is written again.
        TGrid whole(AFileName);
        whole.PasteGrid(ASubGrid);
        whole.Save(format, AFileName, false);
        return;
    }
    default:
        throw EGridError(QStringLiteral("The grid file \"%1\" cannot be updated partially in its format; "
                                        "run the interpolation without partial update")
                             .arg(AFileName)
                             .toStdString());
    }
}

// ---------------------------------------------------------------- base classes

TekKvInterpolator::TekKvInterpolator(TekKalvoraInterpolation *ASettings, const QString &AFolder)
    : FSettings(ASettings), FFolder(AFolder)
{
}

TekKvInterpolator::~TekKvInterpolator() = default;

// The base versions of the three settings methods do nothing, so an algorithm without settings of
// its own need not supply them.
void TekKvInterpolator::SaveXML(QDomDocument &AXMLDocument, QDomElement AAlgorithmNode) const
{
    (void)AXMLDocument;
    (void)AAlgorithmNode;
}

void TekKvInterpolator::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AAlgorithmNode, QChar ADecimalSep)
{
    (void)AXMLDocument;
    (void)AAlgorithmNode;
    (void)ADecimalSep;
}

void TekKvInterpolator::AddInterpolationSettings(QStringList &AStrings) const
{
    (void)AStrings;
}

// Copies the search and weighting settings into a plain struct. The Estimate methods call this for
// every node on the worker threads, so these settings must not change while RunNodes is working,
// not even from a progress callback.
TekIDWParameters TekKvInterpolatorIDWBase::Parameters() const
{
    TekIDWParameters p;
    p.SearchRadX = FSettings->SearchRadX;
    p.SearchRadY = FSettings->SearchRadY;
    p.SearchRadZ = FSettings->SearchRadZ;
    p.Exponent = FSettings->IDWExponent;
    p.Smooth = FSettings->IDWSmooth;
    p.MaxCount = FSettings->IDWMaxCount;
    p.QuadrantCount = FSettings->IDWQuadrantCount;
    return p;
}

void TekKvInterpolatorIDWBase::CheckParameters() const
{
    const bool is3D = FSettings->Is3D();
    // The negated comparisons also reject NaN, which a test for <= 0 would let through. The
    // vertical radius matters only to 3D runs.
    if (!(FSettings->SearchRadX > 0) || !(FSettings->SearchRadY > 0) || (is3D && !(FSettings->SearchRadZ > 0)))
        throw kv::EKvError(QStringLiteral("The search radii must be larger than 0"));
}

// Builds the empty grid the run fills. A null result means there is nothing to compute, either
// because the job only stores settings or because the object to replace was not found; Execute
// then ends without touching a file. The node count is checked for new grids.
std::unique_ptr<TGrid> TekKvInterpolatorIDWBase::CreateResultGrid(bool A3D) const
{
    const TekKalvoraInterpolation &s = *FSettings;
    const TqmExtent &e = s.GridExtent;
    switch (s.DestinationMode) {
    case TekInterpolationDest::idSettings: return nullptr;
    case TekInterpolationDest::idNew: {
        if (s.GridNumNodesX < 1 || s.GridNumNodesY < 1 || (A3D && s.GridNumNodesZ < 1))
            throw kv::EKvError(QStringLiteral("The result grid has no nodes"));
        // A new 3D grid is always single precision; a new 2D grid takes the value type from the
        // program's settings.
        auto g = std::make_unique<TGrid>();
        if (A3D)
            g->InitGrid(e.MinX(), e.MinY(), e.MinZ(), e.MaxX(), e.MaxY(), e.MaxZ(), s.GridNumNodesX, s.GridNumNodesY,
                        s.GridNumNodesZ, true, TGridValueType::gvtSingle);
        else
            g->InitGrid(e.MinX(), e.MinY(), 0, e.MaxX(), e.MaxY(), 0, s.GridNumNodesX, s.GridNumNodesY, 1, true,
                        InterpolationGridValueType());
        return g;
    }
    case TekInterpolationDest::idReplace: break;
    }
    IekInterpolationResultObjects *objects = InterpolationResultObjects();
    std::unique_ptr<TGrid> target = objects ? objects->ReplaceTargetGrid(A3D, s.ReplaceName) : nullptr;
    if (!target) {
        qWarning().noquote() << "interpolation: no object to replace named" << s.ReplaceName;
        return nullptr;
    }
    auto g = std::make_unique<TGrid>();
    // The replaced grid's value type is kept, for a partial as well as a full update.
    const TGridValueType type = target->GridValueType();
    if (!s.PartialUpdate) {
        if (A3D)
            g->InitGrid(e.MinX(), e.MinY(), e.MinZ(), e.MaxX(), e.MaxY(), e.MaxZ(), s.GridNumNodesX, s.GridNumNodesY,
                        s.GridNumNodesZ, true, type);
        else
            g->InitGrid(e.MinX(), e.MinY(), 0, e.MaxX(), e.MaxY(), 0, s.GridNumNodesX, s.GridNumNodesY, 1, true, type);
        return g;
    }
    // The partial grid's corners are taken from nodes of the target, so its nodes coincide with
    // the target's and can be written back one to one. In 3D only the plan extent is cut; the
    // layers stay those of the target.
    const TekPartialGridGeometry p = GetPartialGridGeometry(*target, s.PartialExtent);
    if (A3D)
        g->InitGrid(p.MinX, p.MinY, target->MinZ(), p.MaxX, p.MaxY, target->MaxZ(), p.NumNodesX, p.NumNodesY,
                    target->NumNodesZ(), true, type);
    else
        g->InitGrid(p.MinX, p.MinY, 0, p.MaxX, p.MaxY, 0, p.NumNodesX, p.NumNodesY, 1, true, type);
    return g;
}

QString LayerStatusText(int ALayer, int ALayerCount)
{
    // ALayer counts from 0 and the text from 1, so layer 2 of 3 reads "layer 3 of 3".
    return QStringLiteral("Interpolating nodes in layer ") + QString::number(ALayer + 1) + QStringLiteral(" of ")
           + QString::number(ALayerCount);
}

// Computes every node with ANode on a pool of threads while the calling thread serves progress and
// Stop. ANode runs on several threads at once and may change nothing but its scratch. Returns
// false when a stop left nodes undone; the grid is then still filled, with blanks in the missing
// rows. An exception from ANode is thrown again here and leaves the grid's values unwritten.
bool TekKvInterpolatorIDWBase::RunNodes(TGrid &AGrid,
                                        const std::function<double(int, int, int, TekEstimatorScratch &)> &ANode)
{
    const int nx = AGrid.NumNodesX(), ny = AGrid.NumNodesY(), nz = std::max(AGrid.NumNodesZ(), 1);
    const std::int64_t rows = std::int64_t(ny) * nz;
    const std::int64_t total = rows * nx;
    // Workers write here instead of into the grid. Each row belongs to one worker, so the values
    // need no lock, and rows never reached keep the blank value.
    std::vector<double> values(std::size_t(total), AGrid.BlankValue());
    std::atomic<std::int64_t> nextRow{0}, nodesDone{0};
    std::atomic<bool> abort{false};
    std::mutex m;
    std::condition_variable cv;
    int running = 0;
    std::exception_ptr failure;

    auto work = [&]() {
        // One scratch per thread, reused for all its nodes, so the candidate buffer keeps its
        // capacity instead of being allocated for every node.
        TekEstimatorScratch scratch;
        try {
            for (;;) {
                // Abort is looked at only between rows, so a row that was begun is finished unless
                // ANode throws.
                if (abort)
                    break;
                // The atomic increment hands each row to exactly one worker. Rows are numbered
                // through all layers: with ny = 20 and nz = 3 there are 60, and row 45 is j = 45 %
                // 20 = 5 in layer k = 45 / 20 = 2.
                const std::int64_t r = nextRow++;
                if (r >= rows)
                    break;
                const int j = int(r % ny), k = int(r / ny);
                double *out = values.data() + r * nx;
                for (int i = 0; i < nx; ++i)
                    out[i] = ANode(i, j, k, scratch);
                // Counted only after the whole row is written, so nodesDone equals the total only
                // when nothing is missing.
                nodesDone += nx;
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(m);
            // Only the first exception is kept; the abort flag makes the other workers end after
            // their current row.
            if (!failure)
                failure = std::current_exception();
            abort = true;
        }
        // Reached on normal end, abort and failure alike. The waiting loop below relies on each
        // worker counting itself out exactly once.
        std::lock_guard<std::mutex> lock(m);
        --running;
        cv.notify_all();
    };

    // Never more threads than rows, and at least one even for a grid without rows, so that the
    // waiting loop and the join work unchanged.
    const int threads = int(std::min<std::int64_t>(InterpolationThreadCount(), std::max<std::int64_t>(rows, 1)));
    fProgress->Initialize(QStringLiteral("Interpolating"), int(std::min<std::int64_t>(total, INT32_MAX)), 1000, true,
                          true);
    fProgress->SetStopped(false);
    // A Stop pressed before the loop leaves every node undone.
    if (FSettings->Stop)
        abort = true;
    std::vector<std::thread> pool;
    // Set before the first thread starts, because a worker may finish and decrement it while the
    // others are still being created.
    running = threads;
    pool.reserve(std::size_t(threads));
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work);
    {
        std::unique_lock<std::mutex> lock(m);
        while (running > 0) {
            // The timeout makes this a poll about every 25 ms, so progress and Stop are served
            // even while no worker ends. A notification sent while the mutex is released is not
            // lost, since the loop tests running again under the lock.
            cv.wait_for(lock, std::chrono::milliseconds(25));
            // The mutex is released while callbacks run; workers need it to report their end and
            // would otherwise wait for a slow callback.
            lock.unlock();
            const std::int64_t done = nodesDone;
            fProgress->Update(int(std::min<std::int64_t>(done, INT32_MAX)));
            if (nz > 1) {
                // Layers are taken in order; the lowest unfinished one is shown.
                const std::int64_t layer = std::min<std::int64_t>(done / (std::int64_t(nx) * ny), nz - 1);
                FSettings->StatusText = LayerStatusText(int(layer), nz);
            }
            if (FSettings->Stop || fProgress->Stopped())
                abort = true;
            else if (FSettings->OnProgress)
                FSettings->OnProgress(FSettings);
            lock.lock();
        }
    }
    // Joined before anything is thrown: destroying a joinable std::thread terminates the program,
    // and the workers hold references to this function's locals.
    for (std::thread &t : pool)
        t.join();
    fProgress->Hide();
    FSettings->StatusText.clear();
    if (failure)
        std::rethrow_exception(failure);
    // Decided by the nodes done, not by the abort flag: a Stop that comes after the last row was
    // computed still counts as a complete run.
    const bool stopped = nodesDone < total;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j) {
            // The same row numbering as in the workers: layer 2, row 5 with ny = 20 is 2 * 20 + 5
            // = 45. The grid is written by this thread alone.
            const double *row = values.data() + (std::int64_t(k) * ny + j) * nx;
            for (int i = 0; i < nx; ++i)
                AGrid.SetValue(i, j, k, row[i]);
        }
    return !stopped;
}

namespace {

// While a result grid is written: the hourglass and "Saving grid file: " with
// the file name, in the run's status line (for whoever watches its progress)
// and in the program's status bar; both cleared afterwards.
class TSavingGridStatus
{
public:
    explicit TSavingGridStatus(TekKalvoraInterpolation &ASettings) : FSettings(ASettings)
    {
        const QString text = QStringLiteral("Saving grid file: ") + ASettings.FileName;
        FSettings.StatusText = text;
        if (FSettings.OnProgress)
            FSettings.OnProgress(&FSettings);
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->ShowStatusText(text);
    }
    ~TSavingGridStatus()
    {
        FSettings.StatusText.clear();
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->ShowStatusText(QString());
    }
    TSavingGridStatus(const TSavingGridStatus &) = delete;
    TSavingGridStatus &operator=(const TSavingGridStatus &) = delete;

private:
    TekKalvoraInterpolation &FSettings;
    // Being a member, the hourglass is set before the constructor's body calls OnProgress and is
    // removed after the destructor's body has cleared the texts.
    kv::TWaitCursor FCursor;
};

} // namespace

// Asked by Execute only after an incomplete run. Any answer but Yes discards the result, and then
// neither the file nor the object is updated.
bool TekKvInterpolatorIDWBase::SaveStoppedGrid()
{
    return AskUser(QStringLiteral("The result grid has not been finished. Do you want to save the result grid anyway?"),
                   TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
           == TModalResult::mrYes;
}

// ---------------------------------------------------------------- 2D

void TekKvInter2DIDW::PrepareRegions()
{
    // Rebuilds the region list for the current constraints and points. It must be complete before
    // RunNodes starts, since the workers read it without a lock.
    FRegions.clear();
    TekKalvoraInterpolation &s = *FSettings;
    if (!s.UseRegionConstraints || s.RegionList().empty())
        return;
    if (!KvSceneLookupsAvailable())
        throw kv::EKvError(QStringLiteral("Region constraints cannot be applied: the regions are not available"));
    const TqmCoords *points = s.CoordsAll();
    for (const auto &c : s.RegionList()) {
        auto polygon = std::make_shared<TqmCoords>();
        // The lookup takes the name by reference, so a copy protects the name stored in the
        // constraint.
        QString name = c->RegionName;
        // A constraint without a polygon is left out, so no node can fall into it.
        if (!KvRegionPolygon(c->RegionID, name, *polygon))
            continue;
        // The constraint pointer is not owned; the settings' region list must stay unchanged as
        // long as FRegions is used.
        Region r{c.get(), polygon, {}};
        if (points) {
            // One flag per point, in the order of CoordsAll, so that the membership test is done
            // once per point and not again for every node. EstimateIDW2D reads the flags by list
            // index, so they fit only an index built from that same list.
            r.Members.resize(std::size_t(points->Count()));
            for (int i = 0; i < points->Count(); ++i)
                r.Members[std::size_t(i)] =
                    PointInPolygon((*points)[i]->Easting(), (*points)[i]->Northing(), *polygon) ? 1 : 0;
        }
        FRegions.push_back(std::move(r));
    }
}

// Where regions overlap, the first one in list order wins.
const TekKvInter2DIDW::Region *TekKvInter2DIDW::RegionAt(double X, double Y) const
{
    for (const Region &r : FRegions)
        if (PointInPolygon(X, Y, *r.Polygon))
            return &r;
    return nullptr;
}

double TekKvInter2DIDW::GetInterpolatedValue(double X, double Y, double ABlankValue, TqmCoords *ACoordsUse, double &ADX,
                                             double &ADY, TqmExtent *ASearchExtent, TqmQuadTree *AQuadTree)
{
    const TekIDWParameters p = Parameters();
    GetCandidates2D(X, Y, p, ACoordsUse, ASearchExtent, AQuadTree);
    if (FSettings->UseRegionConstraints) {
        // Callers that go point by point do not pass through Execute, so the regions are prepared
        // here when none are held yet.
        if (FRegions.empty())
            PrepareRegions();
        if (const Region *r = RegionAt(X, Y))
            for (int i = ACoordsUse->Count() - 1; i >= 0; --i)
                if (!PointInPolygon((*ACoordsUse)[i]->Easting(), (*ACoordsUse)[i]->Northing(), *r->Polygon))
                    ACoordsUse->Delete(i);
    }
    return TKalvoraInterpolateUtils::GetInterpolateValueIDW(p.MaxCount, p.QuadrantCount, p.SearchRadX, p.SearchRadY,
                                                            p.Smooth, p.Exponent, X, Y, ABlankValue, ACoordsUse, ADX,
                                                            ADY);
}

double TekKvInter2DIDW::Estimate(const TekInterpolationPoints &APoints, double X, double Y, double ABlankValue,
                                 TekEstimatorScratch &AScratch, const std::uint8_t *ARegionMask) const
{
    return APoints.EstimateIDW2D(X, Y, Parameters(), ABlankValue, AScratch, ARegionMask);
}

double TekKvInter2DNN::GetInterpolatedValue(double X, double Y, double ABlankValue, TqmCoords *ACoordsUse, double &ADX,
                                            double &ADY, TqmExtent *ASearchExtent, TqmQuadTree *AQuadTree)
{
    (void)ADX;
    (void)ADY;
    const TekIDWParameters p = Parameters();
    GetCandidates2D(X, Y, p, ACoordsUse, ASearchExtent, AQuadTree);
    if (ACoordsUse->IsEmpty())
        return ABlankValue;
    return EstimateNN2D(X, Y, p, ABlankValue, ACoordsUse);
}

// The nearest-neighbour search takes no mask, so a point outside the node's region can still give
// the value.
double TekKvInter2DNN::Estimate(const TekInterpolationPoints &APoints, double X, double Y, double ABlankValue,
                                TekEstimatorScratch &AScratch, const std::uint8_t *ARegionMask) const
{
    (void)AScratch;
    (void)ARegionMask;
    return APoints.EstimateNN2D(X, Y, Parameters(), ABlankValue);
}

void TekKvInter2DIDW::Execute()
{
    TekKalvoraInterpolation &s = *FSettings;
    auto finish = [&]() {
        if (OnInterpolationStop)
            OnInterpolationStop(this);
    };
    std::unique_ptr<TGrid> grid = CreateResultGrid(false);
    if (!grid) {
        finish();
        return;
    }
    // Checked only once there is a grid to compute, so a job that only stores settings passes with
    // any radii.
    CheckParameters();
    PrepareRegions();
    TekInterpolationPoints points;
    TqmCoords empty;
    // A run without points is valid: the index is built on an empty list and the estimates return
    // the blank value.
    const TqmCoords *all = s.CoordsAll() ? s.CoordsAll() : &empty;
    const TekIDWParameters p = Parameters();
    points.Build(*all, false, p);
    const double blank = grid->BlankValue();
    TGrid &g = *grid;
    // Follows the settings' list, not FRegions. If constraints exist but none has a polygon,
    // RegionAt finds nothing and every node becomes blank.
    const bool useRegions = s.UseRegionConstraints && !s.RegionList().empty();
    const bool filter = UsesRegionFilter();
    // This lambda runs on several threads at once; it reads the grid's geometry, the regions and
    // the point index, and changes only the scratch.
    const bool ok = RunNodes(g, [&](int i, int j, int, TekEstimatorScratch &scratch) {
        const double x = g.CellMidX(i), y = g.CellMidY(j);
        if (!useRegions)
            return Estimate(points, x, y, blank, scratch, nullptr);
        const Region *r = RegionAt(x, y);
        if (!r)
            return blank;
        // With constraints in use, a node in no region is blank, a node in a limit region is
        // interpolated, and one in a fixed region gets the region's value without any search.
        switch (r->Constraint->RegionType) {
        case RegionTypeLimit:
            return Estimate(points, x, y, blank, scratch, filter && !r->Members.empty() ? r->Members.data() : nullptr);
        case RegionTypeFixed: return r->Constraint->RegionValue;
        default: return blank;
        }
    });
    // The user is asked only if the run is incomplete, thanks to the short-circuit.
    if (ok || SaveStoppedGrid()) {
        {
            // Its own scope ends the hourglass and the status text before OnFileSaved and the
            // object update run.
            const TSavingGridStatus saving(s);
            if (OnFileHide)
                OnFileHide(s.FileName);
            if (s.PartialUpdate)
                WriteGridIntoFile(g, s.FileName);
            else
                g.SaveSurferBinary7(s.FileName);
        }
        if (OnFileSaved)
            OnFileSaved(s.FileName);
        if (s.InterpolationMode == TekInterpolationMode::imObject) {
            IekInterpolationResultObjects *objects = InterpolationResultObjects();
            // The file has already been saved at this point; a missing registration fails only the
            // object update.
            if (!objects)
                throw EClassNotRegistered(SurfaceClassName);
            objects->Update2D(s, LocalRun, g, {});
        }
    }
    finish();
}

// ---------------------------------------------------------------- 3D

double TekKvInter3DIDW::GetInterpolatedValue(double X, double Y, double Z, double ABlankValue, TqmCoords *ACoordsUse,
                                             TqmExtent *ASearchExtent, TqmOcTree *AOcTree)
{
    const TekIDWParameters p = Parameters();
    GetCandidates3D(X, Y, Z, p, ACoordsUse, ASearchExtent, AOcTree);
    return EstimateIDW3D(X, Y, Z, p, ABlankValue, ACoordsUse);
}

double TekKvInter3DIDW::Estimate(const TekInterpolationPoints &APoints, double X, double Y, double Z,
                                 double ABlankValue, TekEstimatorScratch &AScratch) const
{
    return APoints.EstimateIDW3D(X, Y, Z, Parameters(), ABlankValue, AScratch);
}

double TekKvInter3DNN::GetInterpolatedValue(double X, double Y, double Z, double ABlankValue, TqmCoords *ACoordsUse,
                                            TqmExtent *ASearchExtent, TqmOcTree *AOcTree)
{
    const TekIDWParameters p = Parameters();
    GetCandidates3D(X, Y, Z, p, ACoordsUse, ASearchExtent, AOcTree);
    if (ACoordsUse->IsEmpty())
        return ABlankValue;
    return EstimateNN3D(X, Y, Z, p, ABlankValue, ACoordsUse);
}

double TekKvInter3DNN::Estimate(const TekInterpolationPoints &APoints, double X, double Y, double Z, double ABlankValue,
                                TekEstimatorScratch &AScratch) const
{
    (void)AScratch;
    return APoints.EstimateNN3D(X, Y, Z, Parameters(), ABlankValue);
}

void TekKvInter3DIDW::Execute()
{
    TekKalvoraInterpolation &s = *FSettings;
    auto finish = [&]() {
        if (OnInterpolationStop)
            OnInterpolationStop(this);
    };
    std::unique_ptr<TGrid> grid = CreateResultGrid(true);
    if (!grid) {
        finish();
        return;
    }
    CheckParameters();
    // 3D runs leave the margin points out.
    TqmCoords empty;
    // Unlike in 2D, no region constraints are applied here: each node goes straight to the
    // estimate.
    const TqmCoords *coords = s.Coords() ? s.Coords() : &empty;
    TekInterpolationPoints points;
    points.Build(*coords, true, Parameters());
    const double blank = grid->BlankValue();
    TGrid &g = *grid;
    const bool ok = RunNodes(g, [&](int i, int j, int k, TekEstimatorScratch &scratch) {
        return Estimate(points, g.CellMidX(i), g.CellMidY(j), g.CellMidZ(k), blank, scratch);
    });
    if (ok || SaveStoppedGrid()) {
        {
            const TSavingGridStatus saving(s);
            if (s.PartialUpdate)
                WriteGridIntoFile(g, s.FileName);
            else
                g.SaveGRD3Binary(s.FileName);
        }
        if (OnFileSaved)
            OnFileSaved(s.FileName);
        if (s.InterpolationMode == TekInterpolationMode::imObject) {
            IekInterpolationResultObjects *objects = InterpolationResultObjects();
            if (!objects)
                throw EClassNotRegistered(Grid3DClassName);
            // In contrast to Update2D, the computed grid is not passed along.
            objects->Update3D(s, LocalRun, {});
        }
    }
    finish();
}

// ---------------------------------------------------------------- runs

bool KrigingInterpolatorsAvailable()
{
    return static_cast<bool>(KrigingMakerSlot());
}

std::unique_ptr<TekKvInterpolator> CreateInterpolator(TekKalvoraInterpolation *ASettings)
{
    return CreateInterpolator(ASettings, ASettings->InterpolationType);
}

std::unique_ptr<TekKvInterpolator> CreateInterpolator(TekKalvoraInterpolation *ASettings, TekInterpolationType AType)
{
    const QString folder = ASettings->Directory();
    switch (AType) {
    case TekInterpolationType::it2DIDW: return std::make_unique<TekKvInter2DIDW>(ASettings, folder);
    case TekInterpolationType::it2DNN: return std::make_unique<TekKvInter2DNN>(ASettings, folder);
    case TekInterpolationType::it3DIDW: return std::make_unique<TekKvInter3DIDW>(ASettings, folder);
    case TekInterpolationType::it3DNN: return std::make_unique<TekKvInter3DNN>(ASettings, folder);
    case TekInterpolationType::it2DKriging:
    case TekInterpolationType::it3DKriging: break;
    }
    // Both kriging types leave the switch and come here. They are made by the registered maker,
    // and without one the request fails with an error instead of returning null.
    if (!KrigingMakerSlot())
        throw kv::EKvError(QStringLiteral("Kriging is not available in this program"));
    return KrigingMakerSlot()(ASettings, AType, folder);
}

// The settings' own object of their type; kv::EKvError when there is none.
static TekKvInterpolator &OwnAlgorithm(TekKalvoraInterpolation &ASettings)
{
    if (TekKvInterpolator *a = ASettings.Interpolator())
        return *a;
    throw kv::EKvError(QStringLiteral("Kriging is not available in this program"));
}

void ExecuteInterpolation(TekKalvoraInterpolation &ASettings, TekKvInterpolator *AAlgorithm)
{
    // The order matters: a Stop left from an earlier run would abort this one at once, and Execute
    // reads the rebuilt points and the remaining regions.
    ASettings.Stop = false;
    ASettings.RebuildCoordsAll();
    ResynchronizeRegions(ASettings);
    if (!AAlgorithm)
        AAlgorithm = &OwnAlgorithm(ASettings);
    ASettings.SetLocalRun(false);
    // An algorithm object may be reused after a local run, which leaves this flag set.
    AAlgorithm->LocalRun = false;
    AAlgorithm->Execute();
    // A job without a grid file (settings only) has no side-car either.
    if (!ASettings.FileName.isEmpty())
        ASettings.SaveXML(ASettings.FileName);
}

// Runs without the wizard, for an existing object only. Returns false after a message when no
// algorithm is available, when kriging cannot run locally, when the destination is not a replaced
// object, or when the run throws kv::EKvError.
bool ExecuteInterpolationLocal(TekKalvoraInterpolation &ASettings, TekKvInterpolator *AAlgorithm)
{
    ASettings.Stop = false;
    ASettings.RebuildCoordsAll();
    ResynchronizeRegions(ASettings);
    try {
        if (!AAlgorithm)
            AAlgorithm = &OwnAlgorithm(ASettings);
    } catch (const kv::EKvError &) {
        LogCaught(QStringLiteral("TekKalvoraInterpolation"), QStringLiteral("ExecuteLocal"));
        AskUser(QStringLiteral("An error occurred while performing automatic local interpolation\r"
                               "Run interpolation wizard from Object Manager to check settings"),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    QString reason;
    if (IsKriging(ASettings.InterpolationType) && !AAlgorithm->CanRunLocal(reason)) {
        AskUser(QStringLiteral("Variogram has not been modelled\rRun interpolation wizard from Object Manager to "
                               "configure or turn off automatic interpolation"),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    if (ASettings.DestinationMode != TekInterpolationDest::idReplace) {
        AskUser(
            QStringLiteral("Automatic local interpolation is valid only when updating existing object\rRun "
                           "interpolation wizard from Object Manager to configure or turn off automatic interpolation"),
            TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    // Sets the settings' local-run flag for the rest of the function. The destructor resets it on
    // every way out, including exceptions that the handler below does not catch.
    struct TLocalFlag
    {
        TekKalvoraInterpolation &S;
        explicit TLocalFlag(TekKalvoraInterpolation &AS) : S(AS) { S.SetLocalRun(true); }
        ~TLocalFlag() { S.SetLocalRun(false); }
    } localFlag(ASettings);
    try {
        AAlgorithm->LocalRun = true;
        AAlgorithm->Execute();
        ASettings.SaveXML(ASettings.FileName);
    } catch (const kv::EKvError &) {
        LogCaught(QStringLiteral("TekKalvoraInterpolation"), QStringLiteral("ExecuteLocal"));
        AskUser(QStringLiteral("An error occurred while performing automatic local interpolation\r"
                               "Run interpolation wizard from Object Manager to check settings"),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- settings' runs

void TekKalvoraInterpolation::Execute()
{
    ExecuteInterpolation(*this);
}

bool TekKalvoraInterpolation::ExecuteLocal()
{
    return ExecuteInterpolationLocal(*this);
}

void TekKalvoraInterpolation::ReInterpolate(const QString &AGridFileName)
{
    // The settings are looked for beside the grid before anything is loaded, so these settings
    // stay untouched when there are none.
    if (!QFileInfo::exists(GetInterpolationSettingsFileName(AGridFileName))) {
        AskUser(QStringLiteral("No saved interpolation settings are found for: ") + AGridFileName,
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    // Loading supplies the source's class and display name, which the search below needs. The
    // object pointer is cleared because it may belong to the settings held before.
    LoadXML(AGridFileName);
    SourceObject = nullptr;
    const TekKvObjectClass *cls = GetKvObjectClassByName(SourceClassName);
    if (!cls)
        return;
    const QString className = cls->ClassName;
    // The display name alone is not enough: the class must match too, so an object of another kind
    // with the same name is not taken.
    TekKvObject *source = TekKalvoraManager::GetKvObject(
        SourceDisplayName, [&](TekKvObject *AObject) { return AObject->ClassName() == className; });
    if (!source) {
        AskUser(QStringLiteral("Source object not found: ") + SourceDisplayName, TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        return;
    }
    // Nothing is computed here; the editor opens with the loaded settings and the source found.
    ShowEditor(source);
}

void ReInterpolateGrid(const QString &AGridFileName)
{
    // The settings object lives only for this call, with the program's temporary folder or,
    // without a program object, the system's.
    TekKalvoraInterpolation tmp(KalvoraGlobal() ? KalvoraGlobal()->TempDir() : QDir::tempPath());
    tmp.ReInterpolate(AGridFileName);
}

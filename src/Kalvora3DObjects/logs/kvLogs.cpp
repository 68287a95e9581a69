/*
 * Keeps the well logs of one scene object and moves them between a dataset, the project XML, the
 * cache files and the charts. A refresh parks the print headers in the meta table, reads the
 * records into logs, fits new chart axes, resamples, smooths and then updates the display and the
 * cache. The charts decide which series are read, so series names are rebuilt from them before a
 * read. Logs belong to the object's list, while an update callback on the dummy cube's node places
 * their pictures each frame, using the camera recorded while drawing.
 */
#include "kvLogs.h"
#include "qmMetafile.h"

#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "dataset/kvDataSet.h"
#include "kvDatasetLogs.h"
#include "kvDatasetManager.h"
#include "kvFilerEditor.h"
#include "kvFitSurfaceLinks.h"
#include "kvFormatSettings.h"
#include "kvMaterialSettings.h"
#include "kvObjectEditors.h"
#include "kvSceneUi.h"
#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvSource.h"
#include "kvSourceLAS.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmMath.h"
#include "qmProgress.h"
#include "qmTypes.h"
#include "qmXMLUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

#include <osg/MatrixTransform>
#include <osg/NodeCallback>
#include <osg/NodeVisitor>

#include <algorithm>
#include <cmath>
#include <numeric>

// Runs the per-frame pass of the log pictures in the update traversal.
class TekKvLogsUpdatePass : public osg::NodeCallback
{
public:
    // The log object is borrowed, not owned. The callback is attached to the node of that object's
    // dummy cube, and it must not run once the object is gone, because the pointer is not checked.
    explicit TekKvLogsUpdatePass(TekKvLogs *ALogs) : FLogs(ALogs) {}
    void operator()(osg::Node *node, osg::NodeVisitor *nv) override
    {
        // An exception must not leave the callback, since it would unwind through the scene
        // graph's update traversal and the frame loop. It is logged here and the traversal goes
        // on.
        try {
            FLogs->UpdateLogPlanes(FLogs->LogViewInfo());
        } catch (...) {
            LogCaughtOnce(QStringLiteral("TekKvLogs"), QStringLiteral("UpdateLogPlanes"));
        }
        // A node callback replaces the node's own traversal, so without this call the nodes below
        // would get no update pass.
        traverse(node, nv);
    }
    TekKvLogs *FLogs;
};

// ================================================================= values

void TekKvLogValues::Resample(double AInterval, double ALogDepth)
{
    // The negated test also turns away NaN, which a plain comparison with zero or less would let
    // through. The values then stay as they were.
    if (!(AInterval > 0))
        return;
    const double r = AInterval;
    // The number of bins is rounded up, so a last partial bin is still covered, and is at least
    // one. A log 1.2 deep at interval 0.5 gives ceil(2.4) = 3 bins: 0 to 0.5, 0.5 to 1.0 and 1.0
    // to 1.5.
    const qint64 n = std::max<qint64>(1, qint64(std::ceil(ALogDepth / r)));
    std::vector<double> sum(size_t(n), 0.0);
    std::vector<int> count(size_t(n), 0);
    for (const TekKvLogValue &v : Items) {
        const double d = v.Depth;
        if (d < 0)
            continue;
        // The bin i with i r <= d < (i + 1) r, exactly as the products say.
        qint64 i = qint64(std::floor(d / r));
        // The division can round across a bin edge, so the guess is corrected against the products
        // i * r. These are the same products that give the bin centres below, so a value on an
        // edge lands in the bin that starts there: depth 0.5 at interval 0.5 belongs to bin 1.
        while (i > 0 && double(i) * r > d)
            --i;
        while (double(i + 1) * r <= d)
            ++i;
        // A log exactly 2.0 deep at interval 0.5 has bins 0 to 3, yet its deepest value computes
        // to bin 4. That value is moved into bin 3. Values deeper than the log depth are dropped.
        if (i >= n) {
            if (i == n && d <= ALogDepth)
                i = n - 1; // the deepest value, at the bottom of the last bin
            else
                continue;
        }
        sum[size_t(i)] += v.Value;
        ++count[size_t(i)];
    }
    // Each filled bin becomes one value, the mean placed at the bin's centre: 10 and 20 in the bin
    // from 0.5 to 1.0 give 15 at 0.75. Empty bins yield nothing, so gaps in the log stay gaps. The
    // result is in rising depth order, whatever the order before.
    std::vector<TekKvLogValue> out;
    for (qint64 i = 0; i < n; ++i)
        if (count[size_t(i)] > 0)
            out.push_back({float((double(i) * r + double(i + 1) * r) / 2), float(sum[size_t(i)] / count[size_t(i)])});
    Items.swap(out);
}

// Replaces each value by the mean of the values within half a window above and below it. The
// number of values, their depths and their order in the list do not change. The means are taken
// from the unsmoothed values, because the results are collected in a separate list.
void TekKvLogValues::Smooth(double AWindow)
{
    if (!(AWindow > 0) || Items.empty())
        return;
    const size_t n = Items.size();
    // Sorted by depth with running sums: each window is two searches.
    std::vector<size_t> order(n);
    // An index list is sorted instead of the values themselves, so that the results can be written
    // back in the original order.
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return Items[a].Depth < Items[b].Depth; });
    std::vector<double> depth(n), prefix(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i) {
        depth[i] = Items[order[i]].Depth;
        // prefix[i] is the sum of the first i values in depth order, so the sum over lo up to but
        // not including hi is prefix[hi] - prefix[lo]. This is why the list has one element more
        // than there are values.
        prefix[i + 1] = prefix[i] + Items[order[i]].Value;
    }
    const double half = AWindow / 2;
    std::vector<TekKvLogValue> out(n);
    for (size_t k = 0; k < n; ++k) {
        const double d = Items[k].Depth;
        // The window includes its upper edge and excludes its lower one. With depths 1, 2, 3,
        // values 10, 20, 60 and window 2, the value at depth 2 averages depths 1 and 2 and becomes
        // 15, and the one at depth 3 averages depths 2 and 3 and becomes 40.
        const size_t lo = size_t(std::lower_bound(depth.begin(), depth.end(), d - half) - depth.begin());
        const size_t hi = size_t(std::lower_bound(depth.begin(), depth.end(), d + half) - depth.begin());
        out[k].Depth = Items[k].Depth;
        // A window too small to change the depth in floating point finds no values at all. The
        // value is then kept, which also avoids dividing by zero.
        out[k].Value = hi > lo ? float((prefix[hi] - prefix[lo]) / double(hi - lo)) : Items[k].Value;
    }
    Items.swap(out);
}

// ================================================================= one log

void TekKvLog::AddLogData(const QString &ASeriesName, double ADepth, double ADataValue)
{
    // The name must match exactly, including case. A value whose series is not in the list is
    // dropped without a message, so the series have to be set up before reading, as
    // ReadLogsFromDataSet does when it makes a log.
    for (TekKvLogValues &v : LogValuesList)
        if (v.SeriesName == ASeriesName)
            v.AddNew(ADepth, ADataValue);
}

// Sets the top of the log from the surface chosen in the object, or puts the original elevation
// back. The fit starts from OrigElevation and not from the last fitted value, so it can be
// repeated and undone.
void TekKvLog::UpdateElevationFit()
{
    if (!KvLogs || !KvLogs->FitToSurface) {
        Elevation = OrigElevation;
        return;
    }
    // With fitting on but no surface named, the elevation stays as it is. A named surface that is
    // not found, or that has no elevation at this position, gives the original elevation instead.
    if (KvLogs->FitToSurfaceName.isEmpty())
        return;
    double e = 0;
    IekKvElevationSurface *s = FindFitSurface(KvLogs->FitToSurfaceName, KvLogs->FindSurface);
    Elevation = (s && s->ElevationAt(Easting, Northing, e)) ? e : OrigElevation;
}

// The order and width of the fields must match LoadStream exactly, since the stream carries no
// field names. A change here needs a matching version test there.
void TekKvLog::SaveStream(TekKvCacheFile *ACacheFile) const
{
    ACacheFile->WriteStr(IDStr);
    ACacheFile->WriteDbl(Easting);
    ACacheFile->WriteDbl(Northing);
    ACacheFile->WriteSin(float(Elevation));
    // This zero is a count that LoadStream checks: for cache versions above 8 it refuses a log
    // where the number is not zero.
    ACacheFile->WriteInt(0); // sub-items
    ACacheFile->WriteSin(OrigElevation);
    ACacheFile->WriteSin(LogDepth);
    ACacheFile->WriteStr(PrintHeader);
    ACacheFile->WriteStL(PrintHdrCaptions);
    ACacheFile->WriteStL(PrintHdrTexts);
    // The series count is stored in 16 bits. A larger count would wrap round, 65536 becoming 0,
    // and the reader would then lose its place in the stream.
    if (LogValuesList.size() > 65535)
        throw ECacheFileException(QStringLiteral("Log %1 has more than 65535 series").arg(IDStr));
    ACacheFile->WriteWor(std::uint16_t(LogValuesList.size()));
    for (const TekKvLogValues &s : LogValuesList) {
        ACacheFile->WriteStr(s.SeriesName);
        ACacheFile->WriteInt(s.Count());
        for (const TekKvLogValue &v : s.Items) {
            ACacheFile->WriteSin(v.Depth);
            ACacheFile->WriteDbl(v.Value);
        }
    }
}

// Reads the fields in the order SaveStream writes them, with branches for older cache versions.
// The series list is replaced, not extended.
void TekKvLog::LoadStream(TekKvCacheFile *ACacheFile)
{
    const int ver = ACacheFile->VersionRead();
    IDStr = ACacheFile->ReadStr();
    // Versions up to 3 stored coordinates in single precision. Near 6 000 000 such a number can
    // step only by 0.5, so positions from those files are no finer than that.
    if (ver <= 3) {
        Easting = ACacheFile->ReadSin();
        Northing = ACacheFile->ReadSin();
    } else {
        Easting = ACacheFile->ReadDbl();
        Northing = ACacheFile->ReadDbl();
    }
    Elevation = ACacheFile->ReadSin();
    if (ver > 8 && ACacheFile->ReadInt() != 0)
        throw ECacheFileException(QStringLiteral("Log %1 carries sub-items, which logs do not read").arg(IDStr));
    OrigElevation = ACacheFile->ReadSin();
    LogDepth = ACacheFile->ReadSin();
    PrintHeader = ACacheFile->ReadStr();
    PrintHdrCaptions.clear();
    ACacheFile->ReadStL(PrintHdrCaptions);
    PrintHdrTexts.clear();
    ACacheFile->ReadStL(PrintHdrTexts);
    const int series = ACacheFile->ReadWor();
    LogValuesList.assign(size_t(series), TekKvLogValues());
    for (TekKvLogValues &s : LogValuesList) {
        s.SeriesName = ACacheFile->ReadStr();
        const int n = ACacheFile->ReadInt();
        // Bytes per value: a depth of 4 and a value of 4 in versions up to 3, or of 8 later. A
        // claim of 1000 values in a newer file thus needs 12000 bytes to be left.
        const int size = 4 + (ver <= 3 ? 4 : 8);
        const qint64 left = QFileInfo(ACacheFile->FileNameFull()).size() - ACacheFile->StreamPosition();
        // The count is checked before the list is resized, so a damaged file ends in a clear error
        // and not in a huge allocation. The product is formed in 64 bits, where it cannot
        // overflow.
        if (n < 0 || qint64(n) * size > left)
            throw ECacheFileException(
                QStringLiteral("Log %1 claims %2 values, more than its cache file holds").arg(IDStr).arg(n));
        s.Items.resize(size_t(n));
        for (TekKvLogValue &v : s.Items) {
            v.Depth = ACacheFile->ReadSin();
            // Newer files hold the value as a double although it is kept in memory as a float, so
            // it has to be read as 8 bytes and narrowed.
            v.Value = ver <= 3 ? ACacheFile->ReadSin() : float(ACacheFile->ReadDbl());
        }
    }
}

// ================================================================= meta table rows

QString TekMetaTableItemLog::InitFromStr(const QString &AStr, QStringList &AStrs, const TFormatSettings &)
{
    // Fields are reset first, so a line that is refused leaves an empty header and nine empty
    // captions and texts, not the content of an earlier line.
    PrintHeader.clear();
    PrintHdrCaptions = QStringList(9, QString());
    PrintHdrTexts = QStringList(9, QString());
    AStrs = AStr.split(QLatin1Char(';'));
    // A line has exactly 20 parts: the key, the header, nine captions from part 2 and nine texts
    // from part 11. Any other count returns an empty key. A semicolon inside a text adds a part,
    // so such a line is refused as well.
    if (AStrs.size() != 20)
        return QString();
    PrintHeader = AStrs[1];
    for (int i = 0; i < 9; ++i) {
        PrintHdrCaptions[i] = AStrs[2 + i];
        PrintHdrTexts[i] = AStrs[11 + i];
    }
    return AStrs[0];
}

// Writes the three print fields in the order in which LoadStream below takes them back. The key of
// the row is not among them.
void TekMetaTableItemLog::SaveStream(TekKvCacheFile *ACacheFile)
{
    ACacheFile->WriteStr(PrintHeader);
    ACacheFile->WriteStL(PrintHdrCaptions);
    ACacheFile->WriteStL(PrintHdrTexts);
}

void TekMetaTableItemLog::LoadStream(TekKvCacheFile *ACacheFile)
{
    PrintHeader = ACacheFile->ReadStr();
    PrintHdrCaptions.clear();
    ACacheFile->ReadStL(PrintHdrCaptions);
    PrintHdrTexts.clear();
    ACacheFile->ReadStL(PrintHdrTexts);
}

// ================================================================= the object

TekKvLogs::TekKvLogs(TComponent *AOwner)
    : TekKvObject(AOwner),
      FDSLogs(std::make_unique<TekDatasetHandle>()),
      FMetaTable(std::make_unique<TekMetaTable>(this))
{
    FObjectType = TekKvObjectType::otLogs;
    FDisplayName = QStringLiteral("New Well Logs");
    FImageIndex = 28;
    FEnabledSupported = true;
    // The handle list receives a plain pointer while the object keeps ownership. The destructor
    // therefore has to take the handle out again before the member is destroyed.
    DatasetHandles().Add(FDSLogs.get());
    // Registers the short names of the logo and data files with the cache manager. SaveCache and
    // LoadCache ask for their files by these same names.
    CacheManager()->FileNamesShort().append(LogoCacheName());
    CacheManager()->FileNamesShort().append(DataCacheName());
    FMaterial.SetBlendingMode(TBlendingMode::bmOpaque);
    FMaterial.Texture().SetTextureMode(TGLTextureMode::tmDecal);
    FGLLogs = new TGLDummyCube(this);
    AddChild(FGLLogs);
    // The frame's camera is taken in the draw pass; the planes follow in the
    // next update pass.
    FGLLogs->SetOnVisibilityDetermination([this](TGLBaseSceneObject *, const TRenderContextInfo &rci) {
        const TekKalvoraGlobal *g = KalvoraGlobal();
        if (g && g->KalvoraViewer() && g->RenderingBuffer()) {
            FView.CameraPosition = rci.cameraPosition;
            FViewRecorded = true;
        }
        // The handler is used only to observe the camera. Returning true leaves the cube visible,
        // and with it the log planes below it.
        return true;
    });
    FGLLogs->Node()->addUpdateCallback(new TekKvLogsUpdatePass(this));
}

TekKvLogs::~TekKvLogs()
{
    FLogs.clear(); // their nodes are children of GLLogs
    DatasetHandles().Remove(FDSLogs.get());
}

// The dataset is looked up by name on each call and not kept, so a renamed or removed dataset
// leaves no stale pointer here. The result is null without a manager, for an unknown name or for a
// dataset of another kind, and callers have to test it.
TekKvDatasetLogs *TekKvLogs::Dataset() const
{
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    return dm ? dynamic_cast<TekKvDatasetLogs *>(dm->GetDataset(GetDatasetName())) : nullptr;
}

// Takes ownership and returns a plain pointer for further filling. The pointer stays valid when
// the list grows, because the list moves only the owning pointers, and ends with Clear. Duplicate
// IDs are not checked; a caller that wants one log per ID asks GetLog first.
TekKvLog *TekKvLogs::AddLog(std::unique_ptr<TekKvLog> ALog)
{
    FLogs.push_back(std::move(ALog));
    return FLogs.back().get();
}

// Searches from the front with an exact, case-sensitive match. With duplicate IDs the first log
// added is returned, and null when there is none.
TekKvLog *TekKvLogs::GetLog(const QString &AIDStr) const
{
    for (const auto &l : FLogs)
        if (l->IDStr == AIDStr)
            return l.get();
    return nullptr;
}

// Pointers from AddLog and GetLog are dead after this. The print headers go with the logs, so
// UpdateMetaTable has to run before it where they are to survive, as in RefreshData.
void TekKvLogs::Clear()
{
    for (auto &l : FLogs)
        l->FreePlane();
    FLogs.clear();
}

IekKvElevationSurface *TekKvLogs::Surface(const QString &AName) const
{
    return FindFitSurface(AName, FindSurface);
}

// ---- charts ----

TekKvLogChartSeries *TekKvLogs::AddSeries(TekKvLogChartDef &ALogChart, const QString &ASeriesName)
{
    TekKvLogChartSeries s;
    s.Title = ASeriesName;
    s.Kind = TekKvLogSeriesKind::lskHorizLine;
    s.Color = clRed;
    s.PointerVisible = false;
    ALogChart.Series.push_back(std::move(s));
    return &ALogChart.Series.back();
}

void TekKvLogs::RemoveSeries(TekKvLogChartDef &ALogChart, const QString &ASeriesName)
{
    auto &list = ALogChart.Series;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto &s) { return s.Title == ASeriesName; });
    if (it != list.end())
        list.erase(it);
}

TekKvLogChartSeries *TekKvLogs::GetSeries(TekKvLogChartDef &ALogChart, const QString &ASeriesName)
{
    return ALogChart.GetSeries(ASeriesName);
}

// A chart counts as empty when it holds the two dummy axis series and nothing else. A chart
// without its dummies is not empty by this test, even if it has no series at all.
bool TekKvLogs::ChartIsEmpty(const TekKvLogChartDef &ALogChart)
{
    return ALogChart.SeriesCount() == 2 && ALogChart.SeriesExists(DummyLeftTitle())
           && ALogChart.SeriesExists(DummyRightTitle());
}

// Puts an invisible series for the left and the right axis at the front of the chart. Titles
// already present are skipped without regard to case, so repeated calls add nothing.
void TekKvLogs::DummySeriesAdd(TekKvLogChartDef &ALogChart)
{
    auto &list = ALogChart.Series;
    auto has = [&](const QString &ATitle) {
        return std::any_of(list.begin(), list.end(),
                           [&](const auto &s) { return s.Title.compare(ATitle, Qt::CaseInsensitive) == 0; });
    };
    // The right one goes first because each is inserted at the front. When both were absent the
    // order becomes left, right, then the real series, which puts the first real series at index
    // 2. RenameOlderGerdaSeries depends on that position.
    for (const bool right : {true, false}) {
        const QString &title = right ? DummyRightTitle() : DummyLeftTitle();
        if (has(title))
            continue;
        TekKvLogChartSeries d;
        d.Title = title;
        d.Kind = TekKvLogSeriesKind::lskLine;
        d.Color = clNone;
        d.ShowInLegend = false;
        d.RightAxis = right;
        list.insert(list.begin(), std::move(d));
    }
}

void TekKvLogs::DummySeriesRemove(TekKvLogChartDef &ALogChart)
{
    auto &list = ALogChart.Series;
    list.erase(
        std::remove_if(list.begin(), list.end(),
                       [](const auto &s) { return s.Title == DummyLeftTitle() || s.Title == DummyRightTitle(); }),
        list.end());
}

// Adds to the list given, in order of first appearance and without duplicates, so several charts
// can be collected into one list. The dummy titles are left out because they name no data.
void TekKvLogs::CollectSeriesNames(const TekKvLogChartDef &ALogChart, QStringList &AList)
{
    for (const TekKvLogChartSeries &s : ALogChart.Series)
        if (s.Title != DummyLeftTitle() && s.Title != DummyRightTitle() && !AList.contains(s.Title))
            AList << s.Title;
}

// Rebuilds the names from the charts, the 3D ones first. A name that no chart uses is lost here,
// so MakeChartsForSeriesNames has to run before it when only names are known.
void TekKvLogs::UpdateSeriesNames()
{
    QStringList names;
    for (const TekKvLogCharts *list : {&FCharts3D, &FChartsPrint})
        for (int i = 0; i < list->Count(); ++i)
            CollectSeriesNames(*list->Items(i), names);
    SeriesNames = names;
}

// Gives each known series name a 3D chart of its own, but only when there is no chart of either
// sort. The returned pointers belong to the chart list; RefreshData uses them to fit the value
// axes of just these new charts.
std::vector<TekKvLogChartDef *> TekKvLogs::MakeChartsForSeriesNames()
{
    std::vector<TekKvLogChartDef *> made;
    if (FCharts3D.Count() > 0 || FChartsPrint.Count() > 0)
        return made;
    for (const QString &name : SeriesNames) {
        TekKvLogChartDef *c = FCharts3D.AddNew();
        DummySeriesAdd(*c);
        AddSeries(*c, name);
        made.push_back(c);
    }
    return made;
}

// ---- reading ----

bool TekKvLogs::RefreshData()
{
    if (!TekKvObject::RefreshData())
        return false;
    TekKvDatasetLogs *ds = Dataset();
    if (!ds)
        return false;
    ClearExtents();
    FLastLoadComplete = true;
    bool result = false;
    bool reread = false;
    // When the scene extent moves, the logs are emptied even if the dataset is offline. Their
    // print headers are stored in the meta table first, because they live in the logs.
    if (KalvoraGlobal() && KalvoraGlobal()->MovingSceneExtent()) {
        UpdateMetaTable();
        Clear();
    }
    if (ds->GetOnLine()) {
        UpdateMetaTable();
        Clear();
        if (Enabled()) {
            if (ds->ZIsDepth && !Surface(ProjectSettings()->TerrainModelName())) {
                AskUser(QStringLiteral("Z in log dataset is depth but terrain model can not be found!\rSet name of "
                                       "terrain surface in \"Project Settings\""),
                        TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
                return false;
            }
            // Charts come before names, and names before the data: the names handed to GetData are
            // those the charts show. In the other order an object with names but no charts would
            // lose its names and read no series.
            const std::vector<TekKvLogChartDef *> made = MakeChartsForSeriesNames();
            UpdateSeriesNames();
            std::unique_ptr<TekDataSetList> list = ds->GetData(&SeriesNames);
            if (list) {
                reread = true;
                {
                    kv::TWaitCursor wait;
                    for (const auto &data : *list)
                        if (data)
                            ReadLogsFromDataSet(data.get(), ds);
                }
                // The new charts span the values as read (a portal's logs
                // keep automatic axes).
                const TekKvSource *source = ds->GetSource();
                // Axes are fitted before resampling and smoothing, since averaging pulls in the
                // extremes and the axis would then not span the values as read.
                if (!source || source->SourceType() != TekKvSourceType::stNbPostGreSQL)
                    FitValueAxes(made);
                ResampleAll();
                SmoothAll();
                result = true;
            }
        }
    }
    UpdateCommonSettings();
    UpdateCommonMaterial();
    UpdateCharts3D();
    // The new logs have no print headers yet. They get back what was parked in the meta table
    // under the same key, and this has to happen before SaveCache, which writes the headers with
    // the logs.
    UpdateFromMetaTable();
    UpdateExtentObject();
    // The cache holds the last complete read: a refresh that read nothing
    // (offline dataset, moved extent, failed or stopped read) keeps it.
    if (reread && result && FLastLoadComplete)
        SaveCache();
    if (reread && !FLastLoadComplete)
        AskUser(QStringLiteral("The load of %1 was stopped after %2 logs. The logs read are shown; the logs saved "
                               "with the project stay as they were.")
                    .arg(DisplayName())
                    .arg(LogCount()),
                TMsgDlgType::mtWarning, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    return result && FLastLoadComplete;
}

// Turns the records into logs. Records of one log are expected to follow each other: a change of
// key starts a group, whose first record gives the position and top. Portal records carry one
// series value each, named by the record, while other datasets have one column per series. Logs
// already read are extended, so several data sets can feed the same log.
void TekKvLogs::ReadLogsFromDataSet(TDataSet *d, TekKvDatasetLogs *ADataset)
{
    TekKvSource *source = ADataset->GetSource();
    const bool portal = source && source->SourceType() == TekKvSourceType::stNbPostGreSQL;
    bool lasNull = false;
    double nullValue = 0;
    // LAS files name a number that stands for no measurement. If that text is not a number, no
    // value is filtered out. The comparison allows 0.001, so with a null of -999.25 a stored
    // -999.2504 is also skipped.
    if (auto *las = dynamic_cast<TekKvSourceLAS *>(source))
        nullValue = QLocale::c().toDouble(las->Null().trimmed(), &lasNull);
    auto valid = [&](double v) { return !lasNull || std::abs(v - nullValue) >= 0.001; };
    auto fieldOf = [d](const QString &n) { return n.isEmpty() ? -1 : d->FindFieldIndex(n); };
    int fKey1 = -1, fKey2 = -1, fX = -1, fY = -1, fZ = -1, fDepth = -1, fValue = -1;
    std::vector<int> fSeries;
    if (portal) {
        fKey1 = fieldOf(QStringLiteral("lgName"));
        fKey2 = fieldOf(QStringLiteral("name"));
        fX = fieldOf(ADataset->NbSettings().X_Field());
        fY = fieldOf(ADataset->NbSettings().Y_Field());
        fZ = fieldOf(QStringLiteral("elevation"));
        fDepth = fieldOf(QStringLiteral("depth"));
        fValue = fieldOf(QStringLiteral("value"));
    } else {
        // Log selections of a geophysics database come with their own
        // column names where the dataset names none.
        auto named = [&](const QString &AName, const QString &AFixed) {
            // The fixed name is used only when the dataset names no field. A named field that does
            // not exist stays -1 and is not replaced by the fixed one.
            return AName.isEmpty() ? fieldOf(AFixed) : fieldOf(AName);
        };
        fKey1 = named(ADataset->FieldNameID, QStringLiteral("BOREHOLENO"));
        fX = named(ADataset->FieldNameX, QStringLiteral("X"));
        fY = named(ADataset->FieldNameY, QStringLiteral("Y"));
        fZ = named(ADataset->FieldNameZ, QStringLiteral("Z"));
        // One entry is kept for each series name, -1 for a column that is not there, so that index
        // k below means the same series in both lists.
        for (const QString &n : SeriesNames)
            fSeries.push_back(fieldOf(n));
    }
    // Reads a field as a finite number. Text columns are accepted too, trimmed and read with a
    // decimal point whatever the user's locale. A field that is absent, null, unreadable or
    // infinite gives false, and the callers then skip the value.
    auto number = [d](int f, double &v) {
        if (f < 0 || d->IsNull(f))
            return false;
        bool ok = false;
        const QVariant x = d->Value(f);
        v = x.toDouble(&ok);
        if (!ok)
            v = QLocale::c().toDouble(x.toString().trimmed(), &ok);
        return ok && std::isfinite(v);
    };
    IekKvElevationSurface *terrain = ADataset->ZIsDepth ? Surface(ProjectSettings()->TerrainModelName()) : nullptr;
    fProgress->Initialize(QStringLiteral("Refreshing ") + DisplayName(), ADataset->LogCount(), 1, true, true);
    d->DisableControls();
    try {
        QString prevKey;
        bool first = true;
        TekKvLog *log = nullptr;
        for (d->First(); !d->Eof(); d->Next()) {
            const QString id = (fKey1 < 0 || d->IsNull(fKey1)) ? QString() : d->AsString(fKey1);
            // The zero character keeps the two parts apart: without it "A1" with "2" and "A" with
            // "12" would form the same key. For a portal, a new series name under the same log
            // also starts a group, but GetLog finds the log again, so both series end up in one
            // log.
            const QString key =
                portal ? id + QChar(0) + ((fKey2 < 0 || d->IsNull(fKey2)) ? QString() : d->AsString(fKey2)) : id;
            if (first || key != prevKey) {
                first = false;
                prevKey = key;
                // Stays null when the group's first record has no usable position. The remaining
                // records of the group are then skipped by the test further down, until the key
                // changes.
                log = nullptr;
                double x = 0, y = 0, top = 0;
                bool ok = number(fX, x) && number(fY, y);
                if (ok) {
                    if (portal)
                        number(fZ, top); // 0 when null
                    else
                        ok = number(fZ, top);
                }
                if (ok) {
                    double e = 0;
                    if (ADataset->ZIsDepth && terrain && terrain->ElevationAt(x, y, e))
                        top = e - top;
                    log = GetLog(id);
                    if (!log) {
                        auto l = std::make_unique<TekKvLog>(this);
                        l->IDStr = id;
                        l->Easting = x;
                        l->Northing = y;
                        l->Elevation = top;
                        l->OrigElevation = float(top);
                        // Every new log gets an empty list for each series name, in the same
                        // order. AddLogData fills existing lists only, so values would be dropped
                        // without this.
                        for (const QString &n : SeriesNames) {
                            TekKvLogValues v;
                            v.SeriesName = n;
                            l->LogValuesList.push_back(std::move(v));
                        }
                        log = AddLog(std::move(l));
                    }
                }
                // Progress counts groups, not records, so a stop takes effect at the next change
                // of key. RefreshData sees the flag, leaves the cache alone and tells the user.
                fProgress->UpdateStatus();
                if (fProgress->Stopped()) {
                    FLastLoadComplete = false;
                    break;
                }
            }
            if (!log)
                continue;
            double depth = 0;
            if (portal) {
                if (!number(fDepth, depth))
                    continue;
                double v = 0;
                if (number(fValue, v) && valid(v))
                    log->AddLogData(d->AsString(fKey2), depth, v);
            } else {
                double z = 0;
                if (!number(fZ, z))
                    continue;
                // Elevations are turned into depths below the top of the log: a top at 50.0 and a
                // record at 48.5 give depth 1.5. Where the dataset gives depths, they are used as
                // they are.
                depth = ADataset->ZIsDepth ? z : log->Elevation - z;
                for (size_t k = 0; k < fSeries.size(); ++k) {
                    double v = 0;
                    if (number(fSeries[k], v) && valid(v))
                        log->AddLogData(SeriesNames[int(k)], depth, v);
                }
            }
            // The depth grows even when the record held no valid value, so the log reaches down to
            // its last record. Resample takes this as the bottom of its last bin.
            if (depth > log->LogDepth)
                log->LogDepth = float(depth);
        }
    } catch (const kv::EKvError &e) {
        // The controls and the progress window are put back before the message opens, so the user
        // does not face it with a frozen view. Logs read up to the error stay in the list.
        d->EnableControls();
        fProgress->Hide();
        LogCaught(QStringLiteral("TekKvLogs"), QStringLiteral("ReadLogsFromDataSet"));
        AskUser(e.Message(), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    } catch (const std::exception &e) {
        d->EnableControls();
        fProgress->Hide();
        LogCaught(QStringLiteral("TekKvLogs"), QStringLiteral("ReadLogsFromDataSet"));
        AskUser(QString::fromUtf8(e.what()), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    d->EnableControls();
    fProgress->Hide();
}

// Sets the bottom axis of each given chart to the range of its series over all logs, so that the
// logs can be compared at one scale. Values of 12, 30 and 18 spread over several logs give an axis
// from 12 to 30.
void TekKvLogs::FitValueAxes(const std::vector<TekKvLogChartDef *> &ACharts)
{
    for (TekKvLogChartDef *c : ACharts) {
        const TekKvLogChartSeries *s = c->FillSeries();
        if (!s)
            continue;
        double lo = 0, hi = 0;
        bool any = false;
        for (const auto &l : FLogs)
            for (const TekKvLogValues &v : l->LogValuesList)
                if (v.SeriesName == s->Title)
                    for (const TekKvLogValue &x : v.Items) {
                        // The first value found sets both ends. Starting from zero instead would
                        // pull zero into the range of a series that never comes near it.
                        lo = any ? std::min(lo, double(x.Value)) : double(x.Value);
                        hi = any ? std::max(hi, double(x.Value)) : double(x.Value);
                        any = true;
                    }
        // One value (or none) leaves the axis automatic.
        if (!any || !(hi > lo))
            continue;
        c->BottomAxis.Automatic = false;
        c->BottomAxis.Minimum = lo;
        c->BottomAxis.Maximum = hi;
    }
}

// Works on the stored values in place, so the readings themselves are gone afterwards; other
// settings need a new read of the dataset. Each log uses its own depth, and so its own number of
// bins.
void TekKvLogs::ResampleAll()
{
    if (Resample && ResampleInterval > 0)
        for (auto &l : FLogs)
            for (TekKvLogValues &v : l->LogValuesList)
                v.Resample(ResampleInterval, l->LogDepth);
    // Smoothing follows separately (SmoothAll), always after resampling.
}

void TekKvLogs::SmoothAll()
{
    if (Smooth && SmoothInterval > 0)
        for (auto &l : FLogs)
            for (TekKvLogValues &v : l->LogValuesList)
                v.Smooth(SmoothInterval);
}

void TekKvLogs::UpdateFit()
{
    for (auto &l : FLogs)
        l->UpdateElevationFit();
}

// Lists the fields that can serve as series. A portal offers its log names instead of columns.
// Otherwise numeric and text fields are taken, text because ReadLogsFromDataSet can read numbers
// from it, less those used for position and ID. On an error the list is empty.
void TekKvLogs::GetFieldNames(QStringList &AStrings)
{
    AStrings.clear();
    TekKvDatasetLogs *ds = Dataset();
    if (!ds)
        return;
    try {
        TekKvSource *s = ds->GetSource();
        if (s && s->SourceType() == TekKvSourceType::stNbPostGreSQL) {
            AStrings = ds->NbSettings().LogNames();
            return;
        }
        using F = TFieldType;
        ds->GetFieldNames(AStrings, TFieldTypeSet{F::ftString, F::ftSmallint, F::ftInteger, F::ftWord, F::ftFloat,
                                                  F::ftBCD, F::ftWideString, F::ftLargeint, F::ftLongWord,
                                                  F::ftShortint, F::ftByte, F::ftExtended, F::ftSingle});
        for (const QString &n : {ds->FieldNameX, ds->FieldNameY, ds->FieldNameZ, ds->FieldNameID})
            AStrings.removeIf([&](const QString &a) { return a.compare(n, Qt::CaseInsensitive) == 0; });
    } catch (...) {
        LogCaught(QStringLiteral("TekKvLogs"), QStringLiteral("GetFieldNames"));
        AStrings.clear();
    }
}

// False only for a portal dataset. Without a dataset or source the answer is true.
bool TekKvLogs::UpdateOnAddSerie()
{
    TekKvDatasetLogs *ds = Dataset();
    TekKvSource *s = ds ? ds->GetSource() : nullptr;
    return !(s && s->SourceType() == TekKvSourceType::stNbPostGreSQL);
}

// ---- the object's life ----

void TekKvLogs::SetEnabled(bool Value)
{
    SetEnabledFromCache(Value);
}

void TekKvLogs::ClearWhenDisabled()
{
    Clear();
}

// Makes the same display updates as RefreshData. The print headers come last and are taken from
// the meta table, replacing those read with the logs.
void TekKvLogs::AfterEnabledFromCache()
{
    UpdateCommonSettings();
    UpdateCommonMaterial();
    UpdateCharts3D();
    UpdateFromMetaTable();
}

void TekKvLogs::AfterLoadProject()
{
    TekKvObject::AfterLoadProject();
    UpdateFit();
    UpdateCommonSettings();
    UpdateCommonMaterial();
}

void TekKvLogs::UpdateOnline()
{
    TekKvObject::UpdateOnline();
    if (GetDatasetName().isEmpty())
        return;
    OnlineStateFromDataset(Dataset(), FOnline, FOnlineColor);
}

void TekKvLogs::UpdateExtentObject()
{
    // Only the plan position counts: the logs are added at height 0, so neither their tops nor
    // their depths affect the extent.
    UpdateExtentObjectInPlan(*this, FUpdatingExtent, [this](TqmExtent &e) {
        for (const auto &l : FLogs)
            e.ExpandToContain(l->Easting, l->Northing, 0);
    });
}

void TekKvLogs::UpdateExtentSource()
{
    UpdateExtentSourceFromDataset(*this, FUpdatingExtent, [this]() -> TekKvDataset * { return Dataset(); });
}

void TekKvLogs::ReloadDatasets()
{
    TekKvObject::ReloadDatasets();
    RefreshData();
}

void TekKvLogs::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName)
{
    TekKvObject::ObjectNameChanged(AKvObject, AOldName, ANewName);
    FollowFitSurfaceRename(FitToSurfaceName, AKvObject, TekKvFitSurfaceMatch::fsmSurfaceClass, AOldName, ANewName);
}

void TekKvLogs::ObjectChanged(TekKvObject *AKvObject)
{
    TekKvObject::ObjectChanged(AKvObject);
    // Reacts only when the changed object is the surface the logs are fitted to. The tops are
    // moved first, because the 3D charts are updated from them.
    if (IsNamedFitSurface(AKvObject, TekKvFitSurfaceMatch::fsmElevationSurface, FitToSurfaceName)) {
        UpdateFit();
        UpdateCharts3D();
    }
}

void TekKvLogs::Blank()
{
    TekKvObject::Blank();
    // Blanking hides logs without removing them. This gives all logs the same starting state:
    // visible when blanking is inversed, hidden otherwise.
    for (auto &l : FLogs)
        l->Visible = ProjectSettings()->BlankingInversed();
    UpdateCommonSettings();
}

void TekKvLogs::BlankUnBlank()
{
    TekKvObject::BlankUnBlank();
    for (auto &l : FLogs)
        l->Visible = true;
    UpdateCommonSettings();
}

void TekKvLogs::Blank(QObject *Blanker, TqmCoords *PolygonCoords, bool ASetVisible)
{
    TekKvObject::Blank(Blanker, PolygonCoords, ASetVisible);
    if (!PolygonCoords)
        return;
    // Only logs inside the polygon are changed and the others keep their state, so calls with
    // several polygons add up. The overload for polylines works the same way, with the distance to
    // the line as the test.
    for (auto &l : FLogs)
        if (PointInPolygon(l->Easting, l->Northing, *PolygonCoords))
            l->Visible = ASetVisible;
    UpdateCommonSettings();
}

void TekKvLogs::Blank(QObject *Blanker, TqmCoords *PolylineCoords, bool ASetVisible, double Radius,
                      bool RoundedPolylineEnds)
{
    TekKvObject::Blank(Blanker, PolylineCoords, ASetVisible, Radius, RoundedPolylineEnds);
    if (!PolylineCoords)
        return;
    for (auto &l : FLogs)
        if (KvPointNearPolyline(l->Easting, l->Northing, *PolylineCoords, Radius, RoundedPolylineEnds))
            l->Visible = ASetVisible;
    UpdateCommonSettings();
}

// ---- meta table ----

void TekKvLogs::UpdateMetaTable()
{
    // Copies the print fields of each log into the row with its key, making the row when needed.
    // Rows without a log are kept, so the headers of a log that is not read this time are there
    // when it comes back. The cast requires the table to hold only rows of the logs' own type.
    for (const auto &l : FLogs) {
        auto *item = static_cast<TekMetaTableItemLog *>(FMetaTable->GetMetaTableItem(l->GetMetaTableKey()));
        if (!item) {
            auto fresh = std::make_unique<TekMetaTableItemLog>();
            item = fresh.get();
            FMetaTable->Add(l->GetMetaTableKey(), std::move(fresh));
        }
        item->PrintHeader = l->PrintHeader;
        item->PrintHdrCaptions = l->PrintHdrCaptions;
        item->PrintHdrTexts = l->PrintHdrTexts;
    }
}

void TekKvLogs::UpdateFromMetaTable()
{
    for (const auto &l : FLogs) {
        if (auto *item = static_cast<TekMetaTableItemLog *>(FMetaTable->GetMetaTableItem(l->GetMetaTableKey()))) {
            l->PrintHeader = item->PrintHeader;
            l->PrintHdrCaptions = item->PrintHdrCaptions;
            l->PrintHdrTexts = item->PrintHdrTexts;
        } else {
            // A log without a row gets empty texts. The strings are cleared one by one so that the
            // lists keep their length and the positions of captions and texts still match.
            l->PrintHeader.clear();
            for (QString &s : l->PrintHdrCaptions)
                s.clear();
            for (QString &s : l->PrintHdrTexts)
                s.clear();
        }
    }
}

// ---- persistence ----

void TekKvLogs::LoadLogoImage(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw kv::EKvError(QStringLiteral("The logo could not be read from %1: %2").arg(AFileName, file.errorString()));
    QString error;
    if (!SetLogoData(file.readAll(), &error))
        throw kv::EKvError(QStringLiteral("The logo could not be read from %1: %2").arg(AFileName, error));
}

// Takes the logo from the bytes of a picture file. A metafile is kept twice, as an image and as
// its original bytes; any other picture clears the bytes, so non-empty bytes mean that the current
// logo is a metafile. On failure the previous logo stays untouched.
bool TekKvLogs::SetLogoData(const QByteArray &AData, QString *AError)
{
    if (MetafileKindOf(AData) != TqmMetafileKind::mkNone) {
        TqmMetafilePicture metafile;
        if (!metafile.Load(AData, AError))
            return false;
        PrintLogoImage = metafile.ToImage();
        PrintLogoMetafile = AData;
        return true;
    }
    QBuffer buffer;
    // The data has to be set before the buffer is opened, because an open buffer does not accept
    // new data.
    buffer.setData(AData);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the picture, so that a photo taken sideways is upright in
    // the report.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        if (AError)
            *AError = reader.errorString();
        return false;
    }
    PrintLogoImage = picture;
    PrintLogoMetafile.clear();
    return true;
}

QString TekKvLogs::PointDataDialogKey()
{
    return TekKvObjectEditors::WindowKey(QStringLiteral("TekKvLogs"), QStringLiteral("GetPointData"));
}

// Gives one point per value of the series, at the log's position and the elevation of the value: a
// top of 50.0 and depth 1.5 give 48.5. Logs without the series are passed over. The caller owns
// the result, which may be empty but is not null.
TqmCoords *TekKvLogs::SeriesPointData(const QString &ASeriesName) const
{
    auto *r = new TqmCoords;
    for (const auto &log : FLogs) {
        const auto series =
            std::find_if(log->LogValuesList.begin(), log->LogValuesList.end(), [&](const TekKvLogValues &v) {
                return v.SeriesName.compare(ASeriesName, Qt::CaseInsensitive) == 0;
            });
        if (series == log->LogValuesList.end())
            continue;
        for (const TekKvLogValue &v : series->Items)
            r->AddNew(log->Easting, log->Northing, log->Elevation - double(v.Depth), double(v.Value), log->IDStr);
    }
    return r;
}

TqmCoords *TekKvLogs::GetPointData(bool ShowValueDialog, QString &GetPointDataInfo)
{
    // Without the dialog each log gives one point, its top. The caller owns this list too.
    if (!ShowValueDialog) {
        auto *r = new TqmCoords;
        for (const auto &log : FLogs)
            r->AddNew(log->Easting, log->Northing, log->Elevation, log->IDStr);
        return r;
    }
    std::unique_ptr<QObject> dialog(KvObjectEditors().Create(PointDataDialogKey(), this));
    if (!dialog)
        throw kv::EKvError(QStringLiteral("This program has no dialog to choose a log value"));
    dialog->setProperty("getPointDataInfo", GetPointDataInfo);
    IekKvSceneUi *ui = SceneUi();
    const bool ok = ui && ui->RunDialog(dialog.get());
    // The dialog's text is handed back even when the user cancels, so the caller keeps it for next
    // time. The null result is what marks the cancel.
    GetPointDataInfo = dialog->property("getPointDataInfo").toString();
    const QString series = dialog->property("seriesName").toString();
    if (!ok)
        return nullptr;
    GetPointDataInfo = series;
    return SeriesPointData(series);
}

// Writes the settings and charts, but not the logs: those go to the cache file. The node names
// have to match those read in LoadXML.
void TekKvLogs::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvObject::SaveXML(XMLDocument, ObjectNode);
    QDomElement &n = ObjectNode;
    XMLWriteMaterial(XMLDocument, n, FMaterial, QStringLiteral("Material"));
    auto strings = [&](const QString &AName, const QStringList &AList) {
        QDomElement e = XMLDocument.createElement(AName);
        n.appendChild(e);
        // Entries are numbered from Text0 to Count - 1, and LoadXML relies on the count. An empty
        // list is written with count 0, which LoadXML treats like an absent list and leaves its
        // current texts in place.
        XMLWriteInteger(e, QStringLiteral("Count"), int(AList.size()));
        for (int i = 0; i < AList.size(); ++i)
            XMLWriteString(e, QStringLiteral("Text") + QString::number(i), AList[i]);
    };
    XMLWriteString(n, QStringLiteral("DatasetName"), GetDatasetName());
    XMLWriteInteger(n, QStringLiteral("ZScaleMode"), int(ZScaleMode));
    XMLWriteString(n, QStringLiteral("VertTitleDepth"), VertTitleDepth);
    XMLWriteString(n, QStringLiteral("VertTitleElev"), VertTitleElev);
    XMLWriteBool(n, QStringLiteral("ShowRightAxis"), ShowRightAxis);
    XMLWriteBool(n, QStringLiteral("Resample"), Resample);
    XMLWriteFloat(n, QStringLiteral("ResampleInterval"), ResampleInterval);
    XMLWriteBool(n, QStringLiteral("Smooth"), Smooth);
    XMLWriteFloat(n, QStringLiteral("SmoothInterval"), SmoothInterval);
    XMLWriteBool(n, QStringLiteral("FitToSurface"), FitToSurface);
    XMLWriteString(n, QStringLiteral("FitToSurfaceName"), FitToSurfaceName);
    XMLWriteFloatDecimals(n, QStringLiteral("LogCenterOffset"), LogCenterOffset, 2);
    XMLWriteFloatDecimals(n, QStringLiteral("LogWidth"), LogWidth, 2);
    XMLWriteInteger(n, QStringLiteral("LogResolution"), LogResolution);
    XMLWriteFloatDecimals(n, QStringLiteral("LogMaxDist"), LogMaxDist, 2);
    XMLWriteFloatDecimals(n, QStringLiteral("LogMinTurnDist"), LogMinTurnDist, 2);
    XMLWriteString(n, QStringLiteral("PreviewID"), PreviewID);
    XMLWriteFloat(n, QStringLiteral("PrintSameDepth"), PrintSameDepth);
    XMLWriteBool(n, QStringLiteral("PrintSameDepthUse"), PrintSameDepthUse);
    XMLWriteFloat(n, QStringLiteral("PrintLogoLeft"), PrintLogoLeft);
    XMLWriteFloat(n, QStringLiteral("PrintLogoTop"), PrintLogoTop);
    XMLWriteFloat(n, QStringLiteral("PrintLogoWidth"), PrintLogoWidth);
    XMLWriteFloat(n, QStringLiteral("PrintLogoHeight"), PrintLogoHeight);
    XMLWriteBool(n, QStringLiteral("PrintLogoStretch"), PrintLogoStretch);
    strings(QStringLiteral("PrintFtrTexts"), PrintFtrTexts);
    XMLWriteFloatDecimals(n, QStringLiteral("ProfileCenterOffset"), ProfileCenterOffset, 2);
    XMLWriteFloatDecimals(n, QStringLiteral("ProfileWidth"), ProfileWidth, 2);
    XMLWriteBool(n, QStringLiteral("ProfileVisible"), ProfileVisible);
    XMLWriteBool(n, QStringLiteral("ProfileTransparent"), ProfileTransparent);
    XMLWriteInteger(n, QStringLiteral("ProfilePositionH"), int(ProfilePosition));
    XMLWriteBool(n, QStringLiteral("ProfileScaleInSceneUnits"), ProfileScaleInSceneUnits);
    XMLWriteBool(n, QStringLiteral("ProfilePosInSceneUnits"), ProfilePosInSceneUnits);
    // The series names follow from the charts; kept for builds that knew no charts.
    strings(QStringLiteral("SeriesNames"), SeriesNames);
    for (const auto &[name, list] :
         {std::pair{QStringLiteral("Charts3D"), &FCharts3D}, std::pair{QStringLiteral("ChartsPrint"), &FChartsPrint}}) {
        QDomElement node = XMLDocument.createElement(name);
        n.appendChild(node);
        for (int i = 0; i < list->Count(); ++i) {
            TekKvLogChartDef &c = *list->Items(i);
            // The title is changed in the chart itself and not only in the file, so the chart in
            // use shows the new title after saving.
            if (c.TitleText.compare(QLatin1String("PID max"), Qt::CaseInsensitive) == 0)
                c.TitleText = QStringLiteral("PID max.");
            QDomElement chart = XMLDocument.createElement(QStringLiteral("Chart"));
            node.appendChild(chart);
            // The dummy series are helpers and stay out of the project file. They are taken off
            // for writing and put back at once, as the chart is still in use; LoadXML adds them
            // again after reading.
            DummySeriesRemove(c);
            c.SaveXML(XMLDocument, chart);
            DummySeriesAdd(c);
        }
    }
    // The interpolation settings belong to the interpolation tools; they are
    // written back as they were read.
    const QDomElement interp = FInterpolationDoc.documentElement();
    if (!interp.isNull())
        n.appendChild(XMLDocument.importNode(interp, true));
}

// Each setting is read with its present value as the default, so a node an older project does not
// have leaves the setting unchanged. Charts and logs are read before the series names, because the
// last steps work on both.
void TekKvLogs::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvObject::LoadXML(XMLDocument, ObjectNode);
    const QChar sep = XMLDecimalSep();
    const QDomElement &n = ObjectNode;
    XMLReadMaterial(XMLDocument, n, FMaterial, QStringLiteral("Material"), sep);
    auto strings = [&](const QString &AName, QStringList &AList) {
        const QDomElement e = XMLFindChildNode(n, AName);
        if (e.isNull())
            return;
        const int count = XMLReadInteger(e, QStringLiteral("Count"), 0);
        if (count == 0)
            return;
        AList.clear();
        for (int i = 0; i < count; ++i)
            AList << XMLReadString(e, QStringLiteral("Text") + QString::number(i), QString());
    };
    SetDatasetName(XMLReadString(n, QStringLiteral("DatasetName"), GetDatasetName()));
    // Any number other than 1 is taken as the depth mode, so an unknown value cannot give an
    // invalid mode.
    ZScaleMode = XMLReadInteger(n, QStringLiteral("ZScaleMode"), int(ZScaleMode)) == 1 ? TekKvZScaleMode::zsmElevation
                                                                                       : TekKvZScaleMode::zsmDepth;
    VertTitleDepth = XMLReadString(n, QStringLiteral("VertTitleDepth"), VertTitleDepth);
    VertTitleElev = XMLReadString(n, QStringLiteral("VertTitleElev"), VertTitleElev);
    ShowRightAxis = XMLReadBool(n, QStringLiteral("ShowRightAxis"), ShowRightAxis);
    Resample = XMLReadBool(n, QStringLiteral("Resample"), Resample);
    ResampleInterval = XMLReadFloat(n, QStringLiteral("ResampleInterval"), ResampleInterval, sep);
    Smooth = XMLReadBool(n, QStringLiteral("Smooth"), Smooth);
    SmoothInterval = XMLReadFloat(n, QStringLiteral("SmoothInterval"), SmoothInterval, sep);
    FitToSurface = XMLReadBool(n, QStringLiteral("FitToSurface"), FitToSurface);
    FitToSurfaceName = XMLReadString(n, QStringLiteral("FitToSurfaceName"), FitToSurfaceName);
    LogCenterOffset = XMLReadFloat(n, QStringLiteral("LogCenterOffset"), LogCenterOffset, sep);
    LogWidth = XMLReadFloat(n, QStringLiteral("LogWidth"), LogWidth, sep);
    LogResolution = XMLReadInteger(n, QStringLiteral("LogResolution"), LogResolution);
    LogMaxDist = XMLReadFloat(n, QStringLiteral("LogMaxDist"), LogMaxDist, sep);
    LogMinTurnDist = XMLReadFloat(n, QStringLiteral("LogMinTurnDist"), LogMinTurnDist, sep);
    PreviewID = XMLReadString(n, QStringLiteral("PreviewID"), PreviewID);
    PrintSameDepth = XMLReadFloat(n, QStringLiteral("PrintSameDepth"), PrintSameDepth, sep);
    PrintSameDepthUse = XMLReadBool(n, QStringLiteral("PrintSameDepthUse"), PrintSameDepthUse);
    PrintLogoLeft = XMLReadFloat(n, QStringLiteral("PrintLogoLeft"), PrintLogoLeft, sep);
    PrintLogoTop = XMLReadFloat(n, QStringLiteral("PrintLogoTop"), PrintLogoTop, sep);
    PrintLogoWidth = XMLReadFloat(n, QStringLiteral("PrintLogoWidth"), PrintLogoWidth, sep);
    PrintLogoHeight = XMLReadFloat(n, QStringLiteral("PrintLogoHeight"), PrintLogoHeight, sep);
    PrintLogoStretch = XMLReadBool(n, QStringLiteral("PrintLogoStretch"), PrintLogoStretch);
    strings(QStringLiteral("PrintFtrTexts"), PrintFtrTexts);
    ProfileCenterOffset = XMLReadFloat(n, QStringLiteral("ProfileCenterOffset"), ProfileCenterOffset, sep);
    ProfileWidth = XMLReadFloat(n, QStringLiteral("ProfileWidth"), ProfileWidth, sep);
    ProfileVisible = XMLReadBool(n, QStringLiteral("ProfileVisible"), ProfileVisible);
    ProfileTransparent = XMLReadBool(n, QStringLiteral("ProfileTransparent"), ProfileTransparent);
    const int pos = XMLReadInteger(n, QStringLiteral("ProfilePositionH"), int(ProfilePosition));
    // A position outside the known range is ignored and the present one kept, since the cast would
    // accept any number.
    if (pos >= 0 && pos <= int(TekLogProPosH::lppRight))
        ProfilePosition = TekLogProPosH(pos);
    ProfileScaleInSceneUnits = XMLReadBool(n, QStringLiteral("ProfileScaleInSceneUnits"), ProfileScaleInSceneUnits);
    ProfilePosInSceneUnits = XMLReadBool(n, QStringLiteral("ProfilePosInSceneUnits"), ProfilePosInSceneUnits);
    // Older projects: one chart stream on the object node and no chart lists.
    const QDomElement charts3D = XMLFindChildNode(n, QStringLiteral("Charts3D"));
    QByteArray old;
    if (charts3D.isNull() && XMLReadStream(n, QStringLiteral("ChartSettings"), old)) {
        auto c = std::make_unique<TekKvLogChartDef>();
        if (!c->SetDefinitionText(old))
            WriteLog(QStringLiteral("TekKvLogs: the chart stream of %1 could not be read; its chart keeps the "
                                    "default layout")
                         .arg(DisplayName()));
        // Set after the stream has been read, so these values replace whatever colour and title
        // the stream carried. The chart is added even if the stream failed.
        c->Color = clWhite;
        c->TitleText = QStringLiteral(" ");
        c->TitleVisible = true;
        DummySeriesAdd(*c);
        FCharts3D.Add(std::move(c));
    }
    auto readCharts = [&](const QDomElement &AList, TekKvLogCharts &ACharts) {
        for (QDomElement e = AList.firstChildElement(QStringLiteral("Chart")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("Chart"))) {
            auto c = std::make_unique<TekKvLogChartDef>();
            c->LoadXML(XMLDocument, e, sep);
            DummySeriesAdd(*c);
            ACharts.Add(std::move(c));
        }
    };
    if (!charts3D.isNull()) {
        FCharts3D.Clear();
        readCharts(charts3D, FCharts3D);
    }
    if (const QDomElement print = XMLFindChildNode(n, QStringLiteral("ChartsPrint")); !print.isNull())
        readCharts(print, FChartsPrint);
    // Older projects kept the logs themselves in the XML.
    if (const QDomElement list = XMLFindChildNode(n, QStringLiteral("Logs")); !list.isNull())
        for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            auto log = std::make_unique<TekKvLog>(this);
            log->LoadXML(e, sep);
            AddLog(std::move(log));
        }
    // Has to come after the charts and logs are read, because it renames in both, and before
    // UpdateSeriesNames, which collects the new title from the chart.
    if (const TfKalvoraFilerEditor *filer = KalvoraFilerEditor(); filer && filer->KvMODVersionRead() < 6)
        RenameOlderGerdaSeries();
    // Projects saved before the charts kept only the series names.
    strings(QStringLiteral("SeriesNames"), SeriesNames);
    // The names just read matter only for a project without charts. Otherwise this makes nothing,
    // and the next line replaces the names by those of the charts.
    MakeChartsForSeriesNames();
    UpdateSeriesNames();
    const QDomElement interp = XMLFindChildNode(n, QStringLiteral("InterpolationSettings"));
    // Starts with an empty document, so settings of an earlier load are not written into this
    // project. The node is copied deeply into a document of the object's own, to be there for
    // SaveXML.
    FInterpolationDoc = QDomDocument();
    if (!interp.isNull())
        FInterpolationDoc.appendChild(FInterpolationDoc.importNode(interp, true));
}

void TekKvLogs::RenameOlderGerdaSeries()
{
    // Older projects of a GERDA logs dataset named their one value series
    // "Value"; it takes the name of the dataset's log.
    TekKvDatasetLogs *ds = Dataset();
    const TekKvSource *src = ds ? ds->GetSource() : nullptr;
    if (!src
        || (src->SourceSubType() != TekKvSourceSubType::sstFirebirdGerda
            && src->SourceSubType() != TekKvSourceSubType::sstAccessGerda)
        || FCharts3D.Count() != 1)
        return;
    TekKvLogChartDef *chart = FCharts3D.Items(0);
    // Three series are the two dummies at index 0 and 1 and one real series at index 2, the order
    // DummySeriesAdd makes. Any other layout is left alone.
    if (chart->SeriesCount() != 3 || chart->Series[2].Title.compare(QLatin1String("Value"), Qt::CaseInsensitive) != 0)
        return;
    if (ds->GerdaLogInfos().Count() == 0)
        return;
    const TekGerdaLogInfo *info = ds->GerdaLogInfos().Items(0);
    // A type "A" with name "B" gives "A_B". Chart and logs must get the same name, because values
    // find their chart by the series title. Logs with more or fewer than one series are not
    // renamed.
    const QString name = info->LogType + QLatin1Char('_') + info->LogName;
    chart->Series[2].Title = name;
    for (const auto &log : FLogs)
        if (log->LogValuesList.size() == 1)
            log->LogValuesList.front().SeriesName = name;
    chart->BottomAxis.Title = name;
}

// Reads one log from an older project into a new log object: series are appended, so a second call
// would double them. The node named Z of each value is taken as its depth, and an absent or
// unreadable number becomes 0.
void TekKvLog::LoadXML(const QDomElement &ALogNode, QChar AXMLDecimalSep)
{
    const QDomElement &n = ALogNode;
    IDStr = XMLReadString(n, QStringLiteral("IDStr"), IDStr);
    Easting = XMLReadFloat(n, QStringLiteral("KvX"), Easting, AXMLDecimalSep);
    Northing = XMLReadFloat(n, QStringLiteral("KvY"), Northing, AXMLDecimalSep);
    Elevation = XMLReadFloat(n, QStringLiteral("KvZ"), Elevation, AXMLDecimalSep);
    LogDepth = float(XMLReadFloat(n, QStringLiteral("LogDepth"), LogDepth, AXMLDecimalSep));
    OrigElevation = float(XMLReadFloat(n, QStringLiteral("OrigElevation"), OrigElevation, AXMLDecimalSep));
    PrintHeader = XMLReadString(n, QStringLiteral("PrintHeader"), PrintHeader);
    auto strings = [&](const QString &AName, QStringList &AList) {
        const QDomElement e = XMLFindChildNode(n, AName);
        if (e.isNull())
            return;
        const int count = XMLReadInteger(e, QStringLiteral("Count"), 0);
        if (count == 0)
            return;
        AList.clear();
        for (int i = 0; i < count; ++i)
            AList << XMLReadString(e, QStringLiteral("Text") + QString::number(i), QString());
    };
    strings(QStringLiteral("PrintHdrCaptions"), PrintHdrCaptions);
    strings(QStringLiteral("PrintHdrTexts"), PrintHdrTexts);
    const QDomElement list = XMLFindChildNode(n, QStringLiteral("LogValuesList"));
    for (QDomElement s = list.firstChildElement(); !s.isNull(); s = s.nextSiblingElement()) {
        TekKvLogValues values;
        values.SeriesName = XMLReadString(s, QStringLiteral("SeriesName"), QString());
        const QDomElement items = XMLFindChildNode(s, QStringLiteral("Values"));
        for (QDomElement v = items.firstChildElement(); !v.isNull(); v = v.nextSiblingElement())
            values.AddNew(XMLReadFloat(v, QStringLiteral("Z"), 0, AXMLDecimalSep),
                          XMLReadFloat(v, QStringLiteral("Value"), 0, AXMLDecimalSep));
        LogValuesList.push_back(std::move(values));
    }
}

void TekKvLogs::SaveLogsStream(TekKvCacheFile *ACacheFile) const
{
    ACacheFile->WriteInt(LogCount());
    for (const auto &l : FLogs)
        l->SaveStream(ACacheFile);
}

void TekKvLogs::LoadLogsStream(TekKvCacheFile *ACacheFile)
{
    const int n = ACacheFile->ReadInt();
    const qint64 left = QFileInfo(ACacheFile->FileNameFull()).size() - ACacheFile->StreamPosition();
    // A plausibility test before reading starts: 1000 logs are believed only if at least 20000
    // bytes are left in the file. It keeps a damaged count from starting a long and useless loop.
    if (n < 0 || qint64(n) * 20 > left)
        throw ECacheFileException(QStringLiteral("The logs cache claims %1 logs, more than it holds").arg(n));
    for (int i = 0; i < n; ++i) {
        auto l = std::make_unique<TekKvLog>(this);
        l->LoadStream(ACacheFile);
        // Logs are added to those already in the list. If a later log cannot be read, the
        // exception leaves the earlier ones in place.
        AddLog(std::move(l));
    }
}

void TekKvLogs::SaveCache()
{
    TekKvObject::SaveCache();
    TekKvCacheManager *cm = CacheManager();
    // The logo as a picture file of its own; an empty file without a logo.
    if (TekKvCacheFile *logo = cm->GetCacheFile(LogoCacheName(), true)) {
        const QString file = logo->FileNameFull();
        // The new logo is written beside the old file and replaces it only at commit, so a failed
        // write leaves the old logo whole.
        QSaveFile out(file);
        const bool opened = out.open(QIODevice::WriteOnly);
        const bool written =
            opened
            && (PrintLogoMetafile.isEmpty() ? PrintLogoImage.isNull() || PrintLogoImage.save(&out, "PNG")
                                            : out.write(PrintLogoMetafile) == PrintLogoMetafile.size());
        if (!written || !out.commit())
            throw kv::EKvError(QStringLiteral("The logo could not be saved to ") + file);
    }
    TekKvCacheFile *f = cm->GetCacheFile(DataCacheName(), true);
    {
        TekKvCacheStreamGuard guard(f);
        f->StreamCreate();
        f->WriteHeader();
        SaveLogsStream(f);
        f->StreamFree();
    }
    // The table is brought up to date with the logs' present headers just before it is written, or
    // changes made since the last refresh would be missing from its file.
    UpdateMetaTable();
    TekKvCacheFile *m = cm->GetCacheFile(MetaTableCacheName(), true);
    TekKvCacheStreamGuard guard(m);
    m->StreamCreate();
    m->WriteHeader();
    FMetaTable->SaveStream(m);
    m->StreamFree();
}

void TekKvLogs::LoadCache()
{
    TekKvObject::LoadCache();
    TekKvCacheManager *cm = CacheManager();
    if (cm->VersionRead() == 0) {
        // Projects from before the cache files: the print headers in a text
        // file of the object's folder, read once into the meta table. The
        // logo of that time (a metafile) is taken when it can be read, and
        // then deleted; one that cannot be read stays where it is.
        // Whatever was taken from the old files is written in the current
        // form at once: the old files are gone after this.
        bool taken = false;
        const QString oldLogo = QDir(LocalDir()).filePath(QStringLiteral("~LogoFile.wmf"));
        // The folder is tested as well, because an empty path would mean the program's current
        // folder, and a file of that name there does not belong to this object.
        if (!LocalDir().isEmpty() && QFileInfo::exists(oldLogo)) {
            QFile old(oldLogo);
            if (old.open(QIODevice::ReadOnly) && SetLogoData(old.readAll())) {
                // Closed before it is deleted, since Windows does not delete a file that is still
                // open.
                old.close();
                QFile::remove(oldLogo);
                taken = true;
            } else {
                WriteLogLine(
                    QStringLiteral("TekKvLogs: the old logo %1 cannot be read here; left in place").arg(oldLogo));
            }
        }
        const QString legacy = QDir(LocalDir()).filePath(QStringLiteral("~MetaTable.txt"));
        if (!LocalDir().isEmpty() && QFileInfo::exists(legacy)) {
            try {
                FMetaTable->LoadFromFile(legacy);
            } catch (...) {
                LogCaught(QStringLiteral("TekKvLogs"), QStringLiteral("LoadCache"));
            }
            QFile::remove(legacy);
            taken = true;
        }
        if (taken)
            SaveCache();
        return;
    }
    // Only cache version 1 is read here. A disabled object loads nothing, which leaves its logs
    // out of memory until it is enabled.
    if (cm->VersionRead() != 1 || !Enabled())
        return;
    // An unreadable logo is left out.
    if (TekKvCacheFile *logo = cm->GetCacheFile(LogoCacheName(), false);
        logo && QFileInfo(logo->FileNameFull()).size() > 0) {
        QFile in(logo->FileNameFull());
        QString error;
        const bool opened = in.open(QIODevice::ReadOnly);
        if (!opened)
            error = in.errorString();
        if (!opened || !SetLogoData(in.readAll(), &error))
            WriteLogLine(
                QStringLiteral("TekKvLogs: the logo %1 could not be read: %2").arg(logo->FileNameFull(), error));
    }
    if (TekKvCacheFile *f = cm->GetCacheFile(DataCacheName(), false); f && QFileInfo::exists(f->FileNameFull())) {
        TekKvCacheStreamGuard guard(f);
        // The header has to be read first: it stands before the logs in the file, just as
        // SaveCache writes it. A cache file that does not exist is passed over, and the object
        // then has no logs from it.
        f->StreamOpen();
        f->ReadHeader();
        LoadLogsStream(f);
        f->StreamFree();
    }
    if (TekKvCacheFile *m = cm->GetCacheFile(MetaTableCacheName(), false); m && QFileInfo::exists(m->FileNameFull())) {
        TekKvCacheStreamGuard guard(m);
        m->StreamOpen();
        m->ReadHeader();
        FMetaTable->LoadStream(m);
        m->StreamFree();
    }
}

// The logs form when the program registered one; the group form otherwise.
QObject *TekKvLogs::CreateEditor()
{
    if (KvObjectEditors().Has(QStringLiteral("TekKvLogs")))
        return KvObjectEditors().Create(QStringLiteral("TekKvLogs"), this);
    return TekKvObject::CreateEditor();
}

void RegisterLogsKvObjectClasses()
{
    // The registered function makes a new object for the given owner. The name has to stay the
    // same as the one CreateEditor uses to find the form.
    RegisterKvObjectClass(QStringLiteral("TekKvLogs"), [](TComponent *o) -> TekKvObject * { return new TekKvLogs(o); });
}

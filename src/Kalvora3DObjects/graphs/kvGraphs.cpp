/*
 * Reads graphs from a tabular dataset, one for each ID, and stores them in the project XML and a
 * cache file. RefreshData runs the query, ReadGraphsFromDataSet turns the rows into graphs, and a
 * complete read is written to the cache, from which LoadCache can restore them without the
 * dataset. All graphs of an object share one chart, whose series titles double as the names of the
 * value fields to read. The draw pass records the camera position, and a callback in the update
 * pass hands it on to the handling of the planes.
 */
#include "kvGraphs.h"

#include "kvObjectEditors.h"
#include "dataset/kvDataSet.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvCylinderStacks.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvDateTime.h"
#include "kvFitSurfaceLinks.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMaterialSettings.h"
#include "kvUserQuestion.h"
#include "kvSqlConnection.h"
#include "kvWaitCursor.h"
#include "qmMath.h"
#include "qmProgress.h"
#include "qmTypes.h"
#include "qmXMLUtils.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <osg/MatrixTransform>
#include <osg/NodeCallback>
#include <osg/NodeVisitor>

#include <algorithm>
#include <cmath>

namespace {

// A value of the data that is not a number (nor, for dates, a date).
class EGraphValueError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

// Date texts as databases and CSV files give them.
bool TextToDays(const QString &AText, double &ADays)
{
    // The first format that fits the whole text wins, and ADays is left untouched when none does.
    const QString t = AText.trimmed();
    for (const Qt::DateFormat f : {Qt::ISODateWithMs, Qt::ISODate}) {
        const QDateTime dt = QDateTime::fromString(t, f);
        if (dt.isValid()) {
            ADays = kv::dateTimeToDays(dt);
            return true;
        }
    }
    // In the patterns that begin with the day, the month comes second: 03-04-2020 is the third of
    // April. A text with a time does not match a pattern without one, so both kinds are listed.
    for (const char *f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "dd-MM-yyyy HH:mm:ss", "dd-MM-yyyy",
                          "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy", "yyyy/MM/dd", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid()) {
            ADays = kv::dateTimeToDays(dt);
            return true;
        }
    }
    return false;
}

} // namespace

// Runs the per-frame pass of the graph pictures in the update traversal.
class TekKvGraphsUpdatePass : public osg::NodeCallback
{
public:
    explicit TekKvGraphsUpdatePass(TekKvGraphs *AGraphs) : FGraphs(AGraphs) {}
    void operator()(osg::Node *node, osg::NodeVisitor *nv) override
    {
        // Nothing may be thrown into the scene graph's traversal. The pass runs for every frame,
        // hence the logging that does not repeat itself.
        try {
            FGraphs->UpdateGraphPlanes(FGraphs->GraphViewInfo());
        } catch (...) {
            LogCaughtOnce(QStringLiteral("TekKvGraphs"), QStringLiteral("UpdateGraphPlanes"));
        }
        // A node callback has to continue the traversal itself; without this the nodes below would
        // get no update.
        traverse(node, nv);
    }
    // Not owned: the graphs object makes this pass and hangs it on the node of its own group.
    TekKvGraphs *FGraphs;
};

// ================================================================= one graph

TekKvGraph::~TekKvGraph()
{
    // The plane's info handler holds a pointer to this graph, so the plane has to go first.
    FreePlane();
}

// Adds a point to the list with exactly this name. A name without a list is ignored, which is why
// ReadGraphsFromDataSet gives a new graph a list for each series before adding values.
void TekKvGraph::AddGraphValue(const QString &ASeriesName, double AX, double AY)
{
    for (TekKvGraphValues &v : GraphValuesList)
        if (v.SeriesName == ASeriesName)
            v.Items.push_back({AX, AY});
}

void TekKvGraph::UpdateChart()
{
    FillChartSeries();
    UpdateChartTitle();
}

void TekKvGraph::FillChartSeries()
{
    // The limits start reversed so that the first point sets both ends. If no point follows, MinY
    // stays at 1e100, which PaintBitmap takes as having no range.
    MinX = MinY = 1e100;
    MaxX = MaxY = -1e100;
    if (!KvGraphs)
        return;
    TekKvGraphChart &chart = KvGraphs->KvGraphChart();
    for (const TekKvGraphValues &list : GraphValuesList) {
        TekKvGraphChartSeries *s = chart.GetSeries(list.SeriesName);
        // The graph can hold a list whose series is no longer in the chart; its points are kept
        // but neither drawn nor counted in the range.
        if (!s)
            continue;
        // An empty list is assigned as well, otherwise the points of the graph painted before
        // would still stand in the shared chart.
        s->Points = list.Items;
        for (const TekKvGraphValue &v : list.Items) {
            MinX = std::min(MinX, v.X);
            MaxX = std::max(MaxX, v.X);
            MinY = std::min(MinY, v.Y);
            MaxY = std::max(MaxY, v.Y);
        }
    }
}

void TekKvGraph::UpdateChartTitle()
{
    if (!KvGraphs)
        return;
    TekKvGraphChart &chart = KvGraphs->KvGraphChart();
    // A single blank stands for no title here and in the test below.
    if (KvGraphs->ChartIsEmpty()) {
        chart.Title = QStringLiteral(" ");
        return;
    }
    if (!chart.Title.isEmpty() && chart.Title != QLatin1String(" "))
        return; // the user's own title
    // Two series are the placeholder, which DummySeriesAdd keeps at index 0, and one real series,
    // whose name then serves as the title. With more series no single name would fit, so the title
    // stays blank.
    if (chart.SeriesCount() == 2)
        chart.Title = chart.Series[1].Title;
}

// The order and the widths written here must match what LoadStream reads for the current version.
void TekKvGraph::SaveStream(TekKvCacheFile *ACacheFile) const
{
    ACacheFile->WriteStr(IDStr);
    ACacheFile->WriteDbl(Easting);
    ACacheFile->WriteDbl(Northing);
    ACacheFile->WriteSin(float(Elevation));
    // LoadStream expects this count in versions above 8 and refuses a graph where it is not 0.
    ACacheFile->WriteInt(0); // sub-items
    ACacheFile->WriteSin(OrigElevation);
    ACacheFile->WriteInt(int(GraphValuesList.size()));
    for (const TekKvGraphValues &s : GraphValuesList) {
        ACacheFile->WriteStr(s.SeriesName);
        ACacheFile->WriteInt(s.Count());
        for (const TekKvGraphValue &v : s.Items) {
            ACacheFile->WriteDbl(v.X);
            ACacheFile->WriteDbl(v.Y);
        }
    }
}

// Reads one graph in the order of SaveStream, with branches for older versions, so the file's
// header must have been read before. Throws when a count cannot be true; the graph is then only
// partly filled and LoadGraphsStream discards it.
void TekKvGraph::LoadStream(TekKvCacheFile *ACacheFile)
{
    const int ver = ACacheFile->VersionRead();
    auto left = [ACacheFile]() { return QFileInfo(ACacheFile->FileNameFull()).size() - ACacheFile->StreamPosition(); };
    IDStr = ACacheFile->ReadStr();
    // Early versions hold the position in single precision, which is coarse for large coordinates:
    // near 5,000,000 the steps are 0.5, so 5,000,000.3 becomes 5,000,000.5.
    if (ver <= 3) {
        Easting = ACacheFile->ReadSin();
        Northing = ACacheFile->ReadSin();
    } else {
        Easting = ACacheFile->ReadDbl();
        Northing = ACacheFile->ReadDbl();
    }
    Elevation = ACacheFile->ReadSin();
    if (ver > 8 && ACacheFile->ReadInt() != 0)
        throw ECacheFileException(QStringLiteral("Graph %1 carries sub-items, which graphs do not read").arg(IDStr));
    OrigElevation = ACacheFile->ReadSin();
    GraphValuesList.clear();
    const int lists = ACacheFile->ReadInt();
    // The count is checked before the resize, so that a damaged file cannot ask for a huge amount
    // of memory. Each series is taken to need at least 6 bytes: with 600 bytes left, 100 series
    // pass and 101 do not. The 64-bit product cannot overflow.
    if (lists < 0 || qint64(lists) * 6 > left())
        throw ECacheFileException(
            QStringLiteral("Graph %1 claims %2 series, more than its cache file holds").arg(IDStr).arg(lists));
    GraphValuesList.resize(size_t(lists));
    for (TekKvGraphValues &s : GraphValuesList) {
        s.SeriesName = ACacheFile->ReadStr();
        const int n = ACacheFile->ReadInt();
        // A value is two doubles of 8 bytes, so 160 bytes left can hold at most 10 values.
        if (n < 0 || qint64(n) * 16 > left())
            throw ECacheFileException(
                QStringLiteral("Graph %1 claims %2 values, more than its cache file holds").arg(IDStr).arg(n));
        s.Items.resize(size_t(n));
        for (TekKvGraphValue &v : s.Items) {
            v.X = ACacheFile->ReadDbl();
            v.Y = ACacheFile->ReadDbl();
        }
    }
}

// ================================================================= the object

TekKvGraphs::TekKvGraphs(TComponent *AOwner) : TekKvObject(AOwner), FDS(std::make_unique<TekDatasetHandle>())
{
    FObjectType = TekKvObjectType::otGraphs;
    FDisplayName = QStringLiteral("New Graphs");
    FImageIndex = 39;
    FEnabledSupported = true;
    // The handle is registered by its plain pointer and has to be removed again before it is
    // freed, as the destructor does.
    DatasetHandles().Add(FDS.get());
    CacheManager()->FileNamesShort().append(DataCacheName());
    FMaterial.SetBlendingMode(TBlendingMode::bmOpaque);
    FMaterial.Texture().SetTextureMode(TGLTextureMode::tmDecal);
    // From here on the chart has its placeholder at index 0, which ChartIsEmpty and
    // UpdateChartTitle count on.
    DummySeriesAdd();
    FGLGraphs = new TGLDummyCube(this);
    AddChild(FGLGraphs);
    // The frame's camera is taken in the draw pass; the planes follow in the
    // next update pass.
    FGLGraphs->SetOnVisibilityDetermination([this](TGLBaseSceneObject *, const TRenderContextInfo &rci) {
        const TekKalvoraGlobal *g = KalvoraGlobal();
        if (g && g->KalvoraViewer() && g->RenderingBuffer()) {
            FView.CameraPosition = rci.cameraPosition;
            // Until this is set, GraphViewInfo tells the update pass to skip the planes, so they
            // are never judged by a camera position that was not recorded.
            FViewRecorded = true;
        }
        // The handler is only used to get at the camera; it does not hide the group.
        return true;
    });
    FGLGraphs->Node()->addUpdateCallback(new TekKvGraphsUpdatePass(this));
}

TekKvGraphs::~TekKvGraphs()
{
    FGraphs.clear(); // their nodes are children of GLGraphs
    // Has to happen here, while FDS still owns the handle; the member is freed after this body.
    DatasetHandles().Remove(FDS.get());
}

// One painter serves all graphs objects. It is empty until other code assigns it, and PaintBitmap
// then leaves the picture as a plain background.
TekKvGraphs::TChartPainter &TekKvGraphs::ChartPainter()
{
    static TChartPainter painter;
    return painter;
}

QObject *TekKvGraphs::CreateEditor()
{
    if (KvObjectEditors().Has(QStringLiteral("TekKvGraphs")))
        return KvObjectEditors().Create(QStringLiteral("TekKvGraphs"), this);
    return TekKvObject::CreateEditor();
}

// Looks the dataset up by name on each call and does not keep the pointer. The result is null when
// there is no manager, when the name is not found or when the dataset is not a tabular one, so
// callers have to test it.
TekKvDatasetTabular *TekKvGraphs::Dataset() const
{
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    return dm ? dynamic_cast<TekKvDatasetTabular *>(dm->GetDataset(DatasetName())) : nullptr;
}

// ---- the chart ----

TekKvGraphChartSeries *TekKvGraphs::AddSeries(const QString &ASeriesName)
{
    // The title is also the name of the field the values are read from. The pointer returned leads
    // into the chart's own list and should not be kept once series are added or removed.
    TekKvGraphChartSeries s;
    s.Title = ASeriesName;
    s.XDateTime = XIsDate;
    FChart.Series.push_back(std::move(s));
    return &FChart.Series.back();
}

void TekKvGraphs::RemoveSeries(const QString &ASeriesName)
{
    const int i = FChart.IndexOfSeries(ASeriesName);
    if (i >= 0)
        FChart.Series.erase(FChart.Series.begin() + i);
}

// True only when the placeholder is the sole series; a chart without any series does not count as
// empty here.
bool TekKvGraphs::ChartIsEmpty() const
{
    return FChart.SeriesCount() == 1 && FChart.Series[0].Title == TekKvGraphChart::PlaceholderTitle();
}

// Makes sure there is a placeholder, that it is the first series and that its date setting follows
// XIsDate. An existing one is taken out and put back in front with its settings, so repeated calls
// do not add a second.
void TekKvGraphs::DummySeriesAdd()
{
    auto it = std::find_if(FChart.Series.begin(), FChart.Series.end(), [](const TekKvGraphChartSeries &s) {
        return s.Title.compare(TekKvGraphChart::PlaceholderTitle(), Qt::CaseInsensitive) == 0;
    });
    TekKvGraphChartSeries dummy;
    if (it != FChart.Series.end()) {
        dummy = std::move(*it);
        FChart.Series.erase(it);
    } else {
        dummy.Title = TekKvGraphChart::PlaceholderTitle();
        dummy.Color = QColor(); // none
        dummy.ShowInLegend = false;
        dummy.Pointer = false;
    }
    dummy.Placeholder = true;
    dummy.XDateTime = XIsDate;
    FChart.Series.insert(FChart.Series.begin(), std::move(dummy));
}

// Takes out the placeholders of both the left and the right axis, while DummySeriesAdd puts back
// only the first.
void TekKvGraphs::DummySeriesRemove()
{
    std::erase_if(FChart.Series, [](const TekKvGraphChartSeries &s) {
        return s.Title == TekKvGraphChart::PlaceholderTitle() || s.Title == TekKvGraphChart::PlaceholderRightTitle();
    });
}

QStringList TekKvGraphs::SeriesNames() const
{
    QStringList names;
    for (const TekKvGraphChartSeries &s : FChart.Series) {
        if (s.Title == TekKvGraphChart::PlaceholderTitle() || s.Title == TekKvGraphChart::PlaceholderRightTitle())
            continue;
        // Names that differ only in case are listed once, in the first spelling: Level and level
        // give Level. The field is then read only once.
        if (!names.contains(s.Title, Qt::CaseInsensitive))
            names << s.Title;
    }
    return names;
}

// ---- the graphs ----

TekKvGraph *TekKvGraphs::AddGraph(std::unique_ptr<TekKvGraph> AGraph)
{
    // The object takes over the graph. The pointer returned stays valid while further graphs are
    // added, because the list holds pointers to the graphs and not the graphs themselves.
    FGraphs.push_back(std::move(AGraph));
    return FGraphs.back().get();
}

// Searches from the front for an exact match. It is called for each value read, so its cost grows
// with the number of graphs.
TekKvGraph *TekKvGraphs::GetGraph(const QString &AIDStr) const
{
    for (const auto &g : FGraphs)
        if (g->IDStr == AIDStr)
            return g.get();
    return nullptr;
}

// Destroying the graphs also frees their planes. The cache file is not touched.
void TekKvGraphs::Clear()
{
    FGraphs.clear();
}

IekKvElevationSurface *TekKvGraphs::Surface(const QString &AName) const
{
    return FindFitSurface(AName, FindSurface);
}

// ---- reading ----

bool TekKvGraphs::RefreshData()
{
    if (!TekKvObject::RefreshData())
        return false;
    TekKvDatasetTabular *ds = Dataset();
    if (!ds)
        return false;
    ClearExtents();
    FLastLoadComplete = true;
    bool result = false;
    bool reread = false;
    // When the extent of the scene is being moved, the graphs held are dropped even if the dataset
    // is offline and cannot supply new ones.
    if (KalvoraGlobal() && KalvoraGlobal()->MovingSceneExtent())
        Clear();
    // With an offline dataset the graphs already held stay and are only updated below. With an
    // online one they are dropped first, so a disabled object ends up without graphs.
    if (ds->GetOnLine()) {
        Clear();
        if (Enabled()) {
            // A depth can only be turned into an elevation with the terrain above it, so nothing
            // is read without one. This return comes before SaveCache, which leaves the cached
            // graphs as they are.
            if (ds->ZIsDepth && !Surface(ProjectSettings()->TerrainModelName())) {
                AskUser(QStringLiteral("Z in dataset is depth but terrain model can not be found!\rSet name of "
                                       "terrain surface in \"Project Settings\""),
                        TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
                return false;
            }
            std::unique_ptr<TSqlQuery> query = ds->GetData(false);
            if (query) {
                kv::TWaitCursor wait;
                reread = true;
                FLastLoadComplete = ReadGraphsFromDataSet(query.get(), ds);
                result = true;
            }
        }
    }
    // Applies place, visibility and material first, then repaints the planes that exist, and takes
    // the extent from the new graphs last.
    UpdateCommonSettings();
    UpdateCommonMaterial();
    UpdateCharts3D();
    UpdateExtentObject();
    // The cache holds the last complete read: a refresh that read nothing
    // (offline dataset, moved extent) or ended early keeps the one there is.
    if (reread && FLastLoadComplete)
        SaveCache();
    else if (reread)
        AskUser(QStringLiteral("The data of %1 were not read to the end; %2 graphs are shown. The graphs saved with "
                               "the project stay as they were.")
                    .arg(DisplayName())
                    .arg(GraphCount()),
                TMsgDlgType::mtWarning, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    return result;
}

// Makes the graphs from the rows and returns true when the data were read to the end, false when
// the user stopped or an error occurred; graphs made until then are kept. The position of an ID
// comes from the first row of its run. If the ID comes back after another one, its values go to
// the graph that already exists, whose position does not change.
bool TekKvGraphs::ReadGraphsFromDataSet(TDataSet *d, TekKvDatasetTabular *ADataset)
{
    const QStringList series = SeriesNames();
    const int fX = FieldNameX == NoneFieldName() || FieldNameX.isEmpty() ? -1 : d->FindFieldIndex(FieldNameX);
    if (fX < 0)
        return true; // nothing to read
    // Runs parallel to series, with the same index in both. A field that is not in the data gives
    // a negative index here and is passed over for each row.
    std::vector<int> fSeries;
    for (const QString &n : series)
        fSeries.push_back(d->FindFieldIndex(n));
    const int fID = ADataset->FieldNameID.isEmpty() ? -1 : d->FindFieldIndex(ADataset->FieldNameID);
    const int fPosX = ADataset->FieldNameX.isEmpty() ? -1 : d->FindFieldIndex(ADataset->FieldNameX);
    const int fPosY = ADataset->FieldNameY.isEmpty() ? -1 : d->FindFieldIndex(ADataset->FieldNameY);
    const int fPosZ = ADataset->FieldNameZ.isEmpty() ? -1 : d->FindFieldIndex(ADataset->FieldNameZ);
    // A position: false when null, missing or not a number.
    auto position = [d](int f, double &v) {
        if (f < 0 || d->IsNull(f))
            return false;
        bool ok = false;
        const QVariant x = d->Value(f);
        v = x.toDouble(&ok);
        if (!ok)
            v = QLocale::c().toDouble(x.toString().trimmed(), &ok);
        // Texts such as nan or inf convert without an error but are no usable coordinate.
        return ok && std::isfinite(v);
    };
    // A value to draw (not null): raises when it is no number (no date).
    auto value = [d, this](int f, bool ADate) {
        const QVariant x = d->Value(f);
        bool ok = false;
        double v = 0;
        if (ADate) {
            // Real date types are taken directly, and a date without a time counts from the start
            // of its day. A text is first tried as a date. Whatever is left is tried as a number
            // and used as the count of days itself, so 44000.5 stays 44000.5.
            const auto type = x.metaType().id();
            if (type == QMetaType::QDateTime) {
                v = kv::dateTimeToDays(x.toDateTime());
                ok = true;
            } else if (type == QMetaType::QDate) {
                v = kv::dateTimeToDays(x.toDate().startOfDay());
                ok = true;
            } else if (type == QMetaType::QString)
                ok = TextToDays(x.toString(), v);
            if (!ok)
                v = x.toDouble(&ok);
        } else {
            v = x.toDouble(&ok);
            if (!ok)
                v = QLocale::c().toDouble(x.toString().trimmed(), &ok);
        }
        // One bad value ends the whole read: the handlers below report it with its field, and the
        // remaining rows are not read.
        if (!ok || !std::isfinite(v))
            throw EGraphValueError(QStringLiteral("\"%1\" in the field %2 of %3 is not a valid %4")
                                       .arg(x.toString(), d->FieldName(f), DisplayName(),
                                            ADate ? QStringLiteral("date") : QStringLiteral("number")));
        return v;
    };
    IekKvElevationSurface *terrain = ADataset->ZIsDepth ? Surface(ProjectSettings()->TerrainModelName()) : nullptr;
    const bool wasVisible = Visible();
    // The object is hidden while its graphs are incomplete; finish gives back the visibility saved
    // here.
    SetVisible(false);
    d->DisableControls();
    fProgress->Initialize(QStringLiteral("Refreshing ") + DisplayName(), int(std::max<qint64>(0, d->RecordCount())), 1,
                          true, true);
    bool complete = true;
    // Undoes the preparations above. It is called at the normal end and in both handlers, so that
    // a failed read does not leave the object hidden or the dataset's controls disabled.
    auto finish = [&]() {
        d->EnableControls();
        SetVisible(wasVisible);
        fProgress->Hide();
        for (TekKvGraphChartSeries &s : FChart.Series)
            s.XDateTime = XIsDate;
    };
    try {
        // Thrown inside the try so that a missing ID field is cleaned up after and reported in the
        // same way as a bad value.
        if (fID < 0)
            throw EGraphValueError(QStringLiteral("The ID field \"%1\" is not in the data of %2")
                                       .arg(ADataset->FieldNameID, DisplayName()));
        QString prevID;
        QString groupID;
        bool hasPosition = false;
        double east = 0, north = 0, elev = 0;
        for (d->First(); !d->Eof(); d->Next()) {
            const QString id = d->IsNull(fID) ? QString() : d->AsString(fID);
            // A new run of rows begins. Rows at the start without an ID equal the empty prevID and
            // do not come in here; the test of groupID below passes them over.
            if (id != prevID) {
                prevID = id;
                groupID = id;
                double z = 0;
                // The tests stop at the first failure, so all three coordinates must be usable.
                // Otherwise the whole run has no position and makes no graph.
                hasPosition = position(fPosX, east) && position(fPosY, north) && position(fPosZ, z);
                elev = z;
                if (hasPosition && ADataset->ZIsDepth && terrain) {
                    double t = 0;
                    // Depth counts down from the terrain: terrain at 120 and a depth of 15 give an
                    // elevation of 105.
                    if (terrain->ElevationAt(east, north, t))
                        elev = t - z;
                }
                fProgress->UpdateStatus();
                // Stopping is only looked at when the ID changes, so the run of rows before it has
                // been read completely.
                if (fProgress->Stopped()) {
                    complete = false;
                    break;
                }
            }
            if (groupID.isEmpty() || d->IsNull(fX))
                continue;
            for (size_t k = 0; k < fSeries.size(); ++k) {
                const int f = fSeries[k];
                if (f < 0 || d->IsNull(f))
                    continue;
                // X is converted only once a value is present, so an unusable X in a row without
                // values does not end the read.
                const double x = value(fX, XIsDate);
                const double y = value(f, false);
                // Comes after both conversions, so a bad value is reported even for an ID without
                // a position.
                if (!hasPosition)
                    continue;
                TekKvGraph *g = GetGraph(groupID);
                // The graph is made at its first value; an ID whose value fields are all null
                // leaves no empty graph behind.
                if (!g) {
                    auto fresh = std::make_unique<TekKvGraph>(this);
                    fresh->IDStr = groupID;
                    fresh->Easting = east;
                    fresh->Northing = north;
                    fresh->Elevation = elev;
                    // Kept apart from Elevation, which fitting to a surface overwrites, so that
                    // UpdateElevationFit can go back to it.
                    fresh->OrigElevation = float(elev);
                    for (const QString &n : series) {
                        TekKvGraphValues v;
                        v.SeriesName = n;
                        fresh->GraphValuesList.push_back(std::move(v));
                    }
                    g = AddGraph(std::move(fresh));
                }
                g->AddGraphValue(series[int(k)], x, y);
            }
        }
    } catch (const kv::EKvError &e) {
        // The cleaning up comes before the message, so the progress display is gone and the
        // controls work again while the message is open.
        finish();
        LogCaught(QStringLiteral("TekKvGraphs"), QStringLiteral("ReadGraphsFromDataSet"));
        AskUser(e.Message(), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        // False keeps RefreshData from writing the incomplete graphs over the cache.
        return false;
    } catch (const std::exception &e) {
        finish();
        LogCaught(QStringLiteral("TekKvGraphs"), QStringLiteral("ReadGraphsFromDataSet"));
        AskUser(QString::fromUtf8(e.what()), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return false;
    }
    finish();
    return complete;
}

// Offers text, number and date fields of the dataset. The list is cleared first and again after an
// error, so the caller never gets old or half-filled names.
void TekKvGraphs::GetFieldNames(QStringList &AStrings)
{
    AStrings.clear();
    try {
        TekKvDatasetTabular *ds = Dataset();
        if (!ds)
            return;
        using F = TFieldType;
        ds->GetFieldNames(AStrings,
                          TFieldTypeSet{F::ftString, F::ftWideString, F::ftSmallint, F::ftInteger, F::ftWord,
                                        F::ftLargeint, F::ftLongWord, F::ftShortint, F::ftByte, F::ftFloat, F::ftSingle,
                                        F::ftExtended, F::ftBCD, F::ftDate, F::ftTime, F::ftDateTime});
    } catch (...) {
        LogCaught(QStringLiteral("TekKvGraphs"), QStringLiteral("GetFieldNames"));
        AStrings.clear();
    }
}

// ---- the object's life ----

void TekKvGraphs::SetEnabled(bool Value)
{
    SetEnabledFromCache(Value);
}

void TekKvGraphs::ClearWhenDisabled()
{
    Clear();
}

void TekKvGraphs::AfterEnabledFromCache()
{
    UpdateCommonSettings();
    UpdateCommonMaterial();
    UpdateCharts3D();
}

// Planes are not painted here; the pass that follows the camera sees to them once a view has been
// recorded.
void TekKvGraphs::AfterLoadProject()
{
    TekKvObject::AfterLoadProject();
    UpdateCommonSettings();
    UpdateCommonMaterial();
}

void TekKvGraphs::UpdateOnline()
{
    TekKvObject::UpdateOnline();
    // Without a dataset name the state set by the base class stands.
    if (DatasetName().isEmpty())
        return;
    OnlineStateFromDataset(Dataset(), FOnline, FOnlineColor);
}

void TekKvGraphs::UpdateExtentObject()
{
    // Only the graphs' points count, with 0 for the height; the width of the planes beside them is
    // left out.
    UpdateExtentObjectInPlan(*this, FUpdatingExtent, [this](TqmExtent &e) {
        for (const auto &g : FGraphs)
            e.ExpandToContain(g->Easting, g->Northing, 0);
    });
}

void TekKvGraphs::UpdateExtentSource()
{
    UpdateExtentSourceFromDataset(*this, FUpdatingExtent, [this]() -> TekKvDataset * { return Dataset(); });
}

void TekKvGraphs::ReloadDatasets()
{
    TekKvObject::ReloadDatasets();
    RefreshData();
}

void TekKvGraphs::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName)
{
    TekKvObject::ObjectNameChanged(AKvObject, AOldName, ANewName);
    // Keeps the link alive when the surface is renamed, since it is held by name only.
    FollowFitSurfaceRename(FitToSurfaceName, AKvObject, TekKvFitSurfaceMatch::fsmSurfaceClass, AOldName, ANewName);
}

void TekKvGraphs::ObjectChanged(TekKvObject *AKvObject)
{
    TekKvObject::ObjectChanged(AKvObject);
    if (IsNamedFitSurface(AKvObject, TekKvFitSurfaceMatch::fsmSurfaceClass, FitToSurfaceName)) {
        // Graphs without a plane take the new elevation when they get one.
        for (auto &g : FGraphs)
            g->UpdateElevationFit();
        UpdateCommonSettings();
        UpdateCharts3D();
    }
}

void TekKvGraphs::Blank()
{
    TekKvObject::Blank();
    // Gives all graphs the same starting state: hidden in normal blanking, shown when blanking is
    // inverted. The version with a polygon then changes only the graphs it contains.
    for (auto &g : FGraphs)
        g->Visible = ProjectSettings()->BlankingInversed();
    UpdateCommonSettings();
}

void TekKvGraphs::BlankUnBlank()
{
    TekKvObject::BlankUnBlank();
    for (auto &g : FGraphs)
        g->Visible = true;
    UpdateCommonSettings();
}

void TekKvGraphs::Blank(QObject *Blanker, TqmCoords *PolygonCoords, bool ASetVisible)
{
    TekKvObject::Blank(Blanker, PolygonCoords, ASetVisible);
    if (!PolygonCoords)
        return;
    // Graphs outside the polygon keep their state, so the effects of several polygons add up.
    for (auto &g : FGraphs)
        if (PointInPolygon(g->Easting, g->Northing, *PolygonCoords))
            g->Visible = ASetVisible;
    UpdateCommonSettings();
}

// ---- persistence ----

void TekKvGraphs::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    // LoadXML looks the elements up by these names, so a name changed on one side only makes the
    // setting silently fall back to its default. Measures are stored with two decimals, and finer
    // digits are lost on saving.
    TekKvObject::SaveXML(XMLDocument, ObjectNode);
    QDomElement &n = ObjectNode;
    XMLWriteMaterial(XMLDocument, n, FMaterial, QStringLiteral("Material"));
    XMLWriteString(n, QStringLiteral("DatasetName"), DatasetName());
    XMLWriteString(n, QStringLiteral("FieldNameX"), FieldNameX);
    XMLWriteBool(n, QStringLiteral("FitToSurface"), FitToSurface);
    XMLWriteString(n, QStringLiteral("FitToSurfaceName"), FitToSurfaceName);
    XMLWriteFloatDecimals(n, QStringLiteral("GraphCenterOffset"), GraphCenterOffset, 2);
    XMLWriteFloatDecimals(n, QStringLiteral("GraphWidth"), GraphWidth, 2);
    XMLWriteFloatDecimals(n, QStringLiteral("GraphHeight"), GraphHeight, 2);
    XMLWriteInteger(n, QStringLiteral("GraphResolution"), GraphResolution);
    XMLWriteFloatDecimals(n, QStringLiteral("GraphMaxDist"), GraphMaxDist, 2);
    XMLWriteFloatDecimals(n, QStringLiteral("GraphMinTurnDist"), GraphMinTurnDist, 2);
    XMLWriteString(n, QStringLiteral("PreviewID"), PreviewID);
    XMLWriteFloatDecimals(n, QStringLiteral("ProfileCenterOffset"), ProfileCenterOffset, 2);
    XMLWriteFloatDecimals(n, QStringLiteral("ProfileWidth"), ProfileWidth, 2);
    XMLWriteFloatDecimals(n, QStringLiteral("ProfileHeight"), ProfileHeight, 2);
    XMLWriteBool(n, QStringLiteral("ProfileVisible"), ProfileVisible);
    XMLWriteBool(n, QStringLiteral("ProfileTransparent"), ProfileTransparent);
    XMLWriteInteger(n, QStringLiteral("ProfilePositionH"), int(ProfilePosition));
    XMLWriteBool(n, QStringLiteral("ProfileScaleInSceneUnits"), ProfileScaleInSceneUnits);
    XMLWriteBool(n, QStringLiteral("ProfilePosInSceneUnits"), ProfilePosInSceneUnits);
    XMLWriteBool(n, QStringLiteral("XIsDate"), XIsDate);
    // The settings are one block of text; Base64 keeps its line breaks and special characters from
    // being altered by the XML.
    QDomElement chart = XMLDocument.createElement(QStringLiteral("Chart"));
    n.appendChild(chart);
    // The stored chart never holds the placeholder (SettingsText leaves it out).
    XMLWriteString(chart, QStringLiteral("ChartSettings"),
                   QString::fromLatin1(FChart.SettingsText().toUtf8().toBase64()));
    QDomElement names = XMLDocument.createElement(QStringLiteral("FieldNames"));
    n.appendChild(names);
    // The numbers in the element names keep the order of the fields, which LoadXML restores by
    // counting up from 0.
    for (int i = 0; i < FieldNames.size(); ++i)
        XMLWriteString(names, QStringLiteral("FieldName") + QString::number(i), FieldNames[i]);
}

// Each setting is read with its present value as the default, so projects that lack an element
// keep what the object already has.
void TekKvGraphs::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvObject::LoadXML(XMLDocument, ObjectNode);
    const QChar sep = XMLDecimalSep();
    const QDomElement &n = ObjectNode;
    XMLReadMaterial(XMLDocument, n, FMaterial, QStringLiteral("Material"), sep);
    SetDatasetName(XMLReadString(n, QStringLiteral("DatasetName"), DatasetName()));
    FieldNameX = XMLReadString(n, QStringLiteral("FieldNameX"), FieldNameX);
    FitToSurface = XMLReadBool(n, QStringLiteral("FitToSurface"), FitToSurface);
    FitToSurfaceName = XMLReadString(n, QStringLiteral("FitToSurfaceName"), FitToSurfaceName);
    GraphCenterOffset = XMLReadFloat(n, QStringLiteral("GraphCenterOffset"), GraphCenterOffset, sep);
    GraphWidth = XMLReadFloat(n, QStringLiteral("GraphWidth"), GraphWidth, sep);
    GraphHeight = XMLReadFloat(n, QStringLiteral("GraphHeight"), GraphHeight, sep);
    GraphResolution = XMLReadInteger(n, QStringLiteral("GraphResolution"), GraphResolution);
    GraphMaxDist = XMLReadFloat(n, QStringLiteral("GraphMaxDist"), GraphMaxDist, sep);
    GraphMinTurnDist = XMLReadFloat(n, QStringLiteral("GraphMinTurnDist"), GraphMinTurnDist, sep);
    PreviewID = XMLReadString(n, QStringLiteral("PreviewID"), PreviewID);
    ProfileCenterOffset = XMLReadFloat(n, QStringLiteral("ProfileCenterOffset"), ProfileCenterOffset, sep);
    ProfileWidth = XMLReadFloat(n, QStringLiteral("ProfileWidth"), ProfileWidth, sep);
    ProfileHeight = XMLReadFloat(n, QStringLiteral("ProfileHeight"), ProfileHeight, sep);
    ProfileVisible = XMLReadBool(n, QStringLiteral("ProfileVisible"), ProfileVisible);
    ProfileTransparent = XMLReadBool(n, QStringLiteral("ProfileTransparent"), ProfileTransparent);
    const int pos = XMLReadInteger(n, QStringLiteral("ProfilePositionH"), int(ProfilePosition));
    // A number outside the enumeration is ignored and the present position stays, as casting it
    // would give a value no code expects.
    if (pos >= 0 && pos <= int(TekGraphProPosH::gppRight))
        ProfilePosition = TekGraphProPosH(pos);
    ProfileScaleInSceneUnits = XMLReadBool(n, QStringLiteral("ProfileScaleInSceneUnits"), ProfileScaleInSceneUnits);
    ProfilePosInSceneUnits = XMLReadBool(n, QStringLiteral("ProfilePosInSceneUnits"), ProfilePosInSceneUnits);
    XIsDate = XMLReadBool(n, QStringLiteral("XIsDate"), XIsDate);
    const QDomElement chart = XMLFindChildNode(n, QStringLiteral("Chart"));
    // A project without stored chart settings keeps the present chart. Settings that cannot be
    // read are logged and do not stop the loading.
    if (!chart.isNull() && !XMLFindChildNode(chart, QStringLiteral("ChartSettings")).isNull()) {
        const QByteArray text = QByteArray::fromBase64(
            XMLReadString(chart, QStringLiteral("ChartSettings"), QString()).trimmed().toLatin1());
        if (!FChart.LoadSettingsText(QString::fromUtf8(text)))
            LogCaughtOnce(QStringLiteral("TekKvGraphs"), QStringLiteral("LoadXML: chart settings not readable"));
    }
    // Set after the settings are loaded, so the background is white whatever they held.
    FChart.Color = QColor(255, 255, 255);
    // The stored chart has no placeholder, so it has to be put back in front before titles and
    // emptiness are judged.
    DummySeriesAdd();
    // XIsDate is stored once for the object, and the series just loaded have to follow it.
    for (TekKvGraphChartSeries &s : FChart.Series)
        s.XDateTime = XIsDate;
    const QDomElement names = XMLFindChildNode(n, QStringLiteral("FieldNames"));
    if (!names.isNull()) {
        FieldNames.clear();
        const int count = int(names.childNodes().count());
        for (int i = 0; i < count; ++i) {
            const QString name = XMLReadString(names, QStringLiteral("FieldName") + QString::number(i), QString());
            if (!name.isEmpty())
                FieldNames << name;
        }
    }
}

void TekKvGraphs::SaveGraphsStream(TekKvCacheFile *ACacheFile) const
{
    ACacheFile->WriteInt(GraphCount());
    for (const auto &g : FGraphs)
        g->SaveStream(ACacheFile);
}

void TekKvGraphs::LoadGraphsStream(TekKvCacheFile *ACacheFile)
{
    const int n = ACacheFile->ReadInt();
    const qint64 left = QFileInfo(ACacheFile->FileNameFull()).size() - ACacheFile->StreamPosition();
    // Refuses an impossible count before any graph is made. Each graph is taken to need at least
    // 20 bytes: 400 bytes left allow 20 graphs, and 21 are refused.
    if (n < 0 || qint64(n) * 20 > left)
        throw ECacheFileException(QStringLiteral("The graphs cache claims %1 graphs, more than it holds").arg(n));
    fProgress->Initialize(QStringLiteral("Loading ") + DisplayName(), n, 1, true, true);
    // Its destructor hides the progress display on each way out, including an exception from
    // LoadStream.
    struct THide
    {
        ~THide() { fProgress->Hide(); }
    } hide;
    for (int i = 0; i < n; ++i) {
        auto g = std::make_unique<TekKvGraph>(this);
        g->LoadStream(ACacheFile);
        // Added only after it was read in full; if LoadStream throws, the unfinished graph is
        // freed and those before it stay.
        AddGraph(std::move(g));
        fProgress->UpdateStatus();
        // Stopping here keeps the graphs loaded so far and does not raise an error.
        if (fProgress->Stopped())
            break;
    }
}

void TekKvGraphs::SaveCache()
{
    TekKvObject::SaveCache();
    TekKvCacheFile *f = CacheManager()->GetCacheFile(DataCacheName(), true);
    TekKvCacheStreamGuard guard(f);
    f->StreamCreate();
    // The header has to come first: LoadStream chooses its branches by the version read from the
    // file.
    f->WriteHeader();
    SaveGraphsStream(f);
    f->StreamFree();
}

void TekKvGraphs::LoadCache()
{
    TekKvObject::LoadCache();
    TekKvCacheManager *cm = CacheManager();
    if (cm->VersionRead() != 1 || !Enabled())
        return;
    TekKvCacheFile *f = cm->GetCacheFile(DataCacheName(), false);
    // A missing file is no error; the object simply starts without graphs until the next refresh.
    if (!f || !QFileInfo::exists(f->FileNameFull()))
        return;
    TekKvCacheStreamGuard guard(f);
    f->StreamOpen();
    // Same order as in SaveCache; the version must be known before the first graph is read.
    f->ReadHeader();
    LoadGraphsStream(f);
    f->StreamFree();
}

// Makes a graphs object below AParent, or below the root of the scene when that is null, and sets
// its fields and series. It reads no graph data; that is left to RefreshData. If there is no scene
// either, the object has no parent and belongs to the caller.
TekKvGraphs *CreateGraphsObject(TekKvObject *AParent, const QString &ADatasetName, const QString &ADisplayName,
                                const QString &AFieldNameX, bool AXIsDate, const QStringList &AYFields)
{
    TekKvObject *parent = AParent;
    if (!parent)
        if (TekKalvora *scene = TekKalvoraManager::Scene())
            parent = scene->KvRootObject();
    auto *o = new TekKvGraphs(parent);
    if (parent)
        parent->AddChild(o);
    if (!ADisplayName.trimmed().isEmpty())
        o->SetSilentDisplayName(ADisplayName.trimmed());
    o->SetDatasetName(ADatasetName);
    // Needs the dataset name set just before; if the dataset is not found the list is empty.
    o->GetFieldNames(o->FieldNames);
    o->FieldNameX = AFieldNameX.isEmpty() ? TekKvGraphs::NoneFieldName() : AFieldNameX;
    // Has to be set before the series are added, since AddSeries copies it into each one. The
    // placeholder from the constructor was made earlier, and the next call brings it into line.
    o->XIsDate = AXIsDate;
    o->DummySeriesAdd();
    // Empty names and names the chart already has are passed over, so a field listed twice gives
    // one series.
    for (const QString &y : AYFields)
        if (!y.isEmpty() && !o->KvGraphChart().SeriesExists(y))
            o->AddSeries(y);
    return o;
}

void RegisterGraphsKvObjectClasses()
{
    // Registered under the class name; objects made this way have only the constructor's defaults
    // until their settings are loaded.
    RegisterKvObjectClass(QStringLiteral("TekKvGraphs"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvGraphs(o); });
}

/*
 * Draws a seismic section from a SEG-Y dataset onto a fence profile. RefreshData drives the work:
 * it reads trace headers and samples, derives elevations and pixel shifts, renders the texture and
 * then rebuilds top, bottom, nodes and segments. Rendering also records the time, trace and value
 * ranges that later steps use, so the order of these calls matters. A zoom window is plotted
 * separately and may read the section again with more traces. The ranges are saved as XML and the
 * nodes in a cache file, so geometry can be rebuilt while the dataset is offline.
 */
#include "kvFenceProfileSegy.h"

#include "kvObjectEditors.h"
#include "ekSeisSection.h"
#include "kvCacheFile.h"
#include "kvClassRegistry.h"
#include "kvDatasetClient.h"
#include "kvDatasetManager.h"
#include "kvDatasetSegy.h"
#include "kvFenceGeometry.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmColorScale.h"
#include "qmMath.h"
#include "qmXMLUtils.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Registered with the cache manager in the constructor and used again for saving and loading, so
// all three must use the same name.
const char kNodesSegyFile[] = "FEN_NodesSegy.kvdat";
// Start values for a running minimum and maximum, chosen so far out that the first real elevation
// replaces both.
constexpr double kStartMin = 1.7e308;
constexpr double kStartMax = -1.7e308;
// The largest texture side.
constexpr int kMaxTextureSide = 2048;

// Doubles from 1 until AValue or ALimit is reached, so the result is rounded up and then capped:
// with a limit of 2048, 1000 gives 1024 and 5000 gives 2048. The cap is exact only when ALimit is
// itself a power of two.
int PowerOfTwoAtMost(int AValue, int ALimit)
{
    int p = 1;
    while (p < AValue && p < ALimit)
        p *= 2;
    return p;
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundInt(double AValue)
{
    return int(RoundHalfEven(AValue));
}

} // namespace

TekKvFenceProfileSegy::TekKvFenceProfileSegy(TComponent *AOwner)
    : TekKvFenceProfile(AOwner),
      FDSSegy(std::make_unique<TekDatasetHandle>()),
      FColorScale(std::make_unique<TqmColorScale>()),
      FSeisSection(std::make_unique<TekSeisSection>())
{
    FObjectType = TekKvObjectType::otFenceProfileSegy;
    FImageIndex = 38;
    FDisplayName = QStringLiteral("New Segy Profile");
    FDSGraphicInUse = false;
    // The list receives a raw pointer to the handle; the destructor takes it out again.
    DatasetHandles().Add(FDSSegy.get());
    FColorScale->InitPredefined(QStringLiteral("Seismic Gray Scale"));
    CacheManager()->FileNamesShort() << QString::fromLatin1(kNodesSegyFile);
}

TekKvFenceProfileSegy::~TekKvFenceProfileSegy()
{
    // Must happen here, before the member is destroyed, or the list would keep a pointer to a
    // freed handle.
    DatasetHandles().Remove(FDSSegy.get());
}

QString TekKvFenceProfileSegy::DatasetName() const
{
    return FDSSegy->DatasetName;
}

void TekKvFenceProfileSegy::SetDatasetName(const QString &Value)
{
    FDSSegy->DatasetName = Value;
}

// Looks the dataset up by name on each call and keeps no pointer to it. The result is null for an
// empty name, without a dataset manager, or when the name belongs to no SEG-Y dataset, so callers
// have to test it.
TekKvDatasetSegy *TekKvFenceProfileSegy::SegyDataset() const
{
    if (FDSSegy->DatasetName.isEmpty())
        return nullptr;
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    return dm ? dynamic_cast<TekKvDatasetSegy *>(dm->GetDataset(FDSSegy->DatasetName)) : nullptr;
}

// Tells how many traces to advance per trace kept, so that about one or more remain per pixel. For
// 1024 pixels, 2000 traces are below 2048 and give 1, while 10000 give 9.77, cut to 9. The negated
// test also sends NaN to step 1.
int TekKvFenceProfileSegy::TraceStepFor(int ATraceCount, double APixels)
{
    if (!(APixels >= 1) || ATraceCount < 2 * APixels)
        return 1;
    return std::max(1, int(ATraceCount / APixels));
}

// ---------------------------------------------------------------- reading

bool TekKvFenceProfileSegy::ReadSection(TekKvDatasetSegy *ADataset, double APixels)
{
    // Everything from an earlier read is dropped first, so a failed read leaves no mixture of old
    // and new data.
    FSeisSection->Clear();
    FTraceElevations.clear();
    FSegyNodes.Clear();
    // Every trace header: the nodes stand at every trace, whatever the plot keeps.
    TekSeisSection headers;
    // The first pass reads headers only; the samples follow below, thinned to the resolution.
    ADataset->GetData(headers, true);
    if (headers.GetNumberOfTraces() == 0)
        return false;
    FTraceElevations.reserve(size_t(headers.GetNumberOfTraces()));
    for (const auto &t : headers.Traces()) {
        const TekSeisSegyTraceHeader &h = t->TraceHeader();
        // Nodes and elevations are added in pairs, so one index means the same trace in both.
        FSegyNodes.AddNew(h.CoordX(), h.CoordY(), h.ReceiverGroupElevation_Scaled());
        FTraceElevations.push_back(h.ReceiverGroupElevation_Scaled());
    }
    // Frees the headers before the samples are loaded, so that both are not held at once.
    headers.Clear();
    // The step follows from the full trace count collected above: 10000 traces for 1024 pixels are
    // read with step 9.
    ADataset->GetData(*FSeisSection, false, TraceStepFor(int(FTraceElevations.size()), APixels));
    return FSeisSection->GetNumberOfTraces() > 0;
}

void TekKvFenceProfileSegy::ReadSegyNodes()
{
    // The nodes were read with the trace headers (ReadSection); here come
    // their elevation range and the pixel shift of every plotted trace.
    double lo = kStartMin, hi = kStartMax;
    for (const double e : FTraceElevations) {
        lo = std::min(lo, e);
        hi = std::max(hi, e);
    }
    // Without traces there is no elevation range (rather than the start values).
    if (FTraceElevations.empty())
        lo = hi = 0;
    FSegyMaxElevation = hi;
    FSegyMinElevation = lo;
    const double h = FTop - FBottom;
    // Pixels per unit of elevation; a profile without height gets no shift instead of a division
    // by zero. With 1024 pixels over a height of 512 the factor is 2, so a trace 30 below the
    // highest one moves down by 60 pixels.
    const double d = h > 0 ? BitmapResolution / h : 0.0;
    const int n = FSeisSection->GetNumberOfTraces();
    // One entry per loaded trace, even when elevations are not used, because the plot receives
    // this list together with the traces. It must be rebuilt after each ReadSection.
    FPixelDepths.assign(size_t(n), 0.0);
    FMaxPixelDepth = 0;
    if (!UseSegyElevation)
        return;
    for (int i = 0; i < n; ++i)
        FPixelDepths[size_t(i)] =
            (hi - FSeisSection->Traces()[size_t(i)]->TraceHeader().ReceiverGroupElevation_Scaled()) * d;
    FMaxPixelDepth = int(std::trunc((hi - lo) * d));
}

void TekKvFenceProfileSegy::UpdateTopBottom()
{
    // Manual mode takes the user's limits. The other branch uses the elevation and times recorded
    // by RenderSectionBitmap or loaded from XML, so after a read it must run once the texture has
    // been rendered.
    if (SegyScaleMode == TekSegyScaleMode::scmManual) {
        FTop = TopManual;
        FBottom = BottomManual;
    } else {
        FTop = FSegyMaxElev + 100;
        FBottom = FSegyMaxElev - (FSegyMaxTWT - FSegyMinTWT) / 750;
    }
}

// Rebuilds the fence from the nodes of all traces, thinned when SimplifyPrecision is positive.
// FSegyNodes itself is not changed, so another precision can later start again from the full line.
void TekKvFenceProfileSegy::UpdateNodes()
{
    TqmCoords nodes;
    if (SimplifyPrecision > 0)
        SimplifyFenceNodes(FSegyNodes, nodes, SimplifyPrecision);
    else
        nodes.Assign(&FSegyNodes);
    FFenceNodes.Clear();
    for (int i = 0; i < nodes.Count(); ++i)
        FFenceNodes.AddNew(nodes[i]->Easting(), nodes[i]->Northing(), nodes[i]->Elevation());
}

void TekKvFenceProfileSegy::UpdateSegments()
{
    TekKvFenceProfile::UpdateSegments();
    // The section always spans the whole wall and the whole backdrop: the
    // next backdrop render places the texture from position 0 to the length
    // and from Top to Bottom.
    Settings().BitmapLeft = 0;
    Settings().BitmapRigth = 0;
}

// Returns true only when the dataset was online, which does not promise that it held traces. When
// it is offline, reading is skipped and the geometry is rebuilt from the nodes and ranges already
// held.
bool TekKvFenceProfileSegy::RefreshData()
{
    if (!TekKvFenceProfile::RefreshData() || FDSSegy->DatasetName.isEmpty())
        return false;
    TekKvDatasetSegy *ds = SegyDataset();
    if (!ds)
        return false;
    ExtentObject()->Clear();
    ExtentSource()->Clear();
    FSeisSection->Clear();
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->MovingSceneExtent())
        FSeisSection = std::make_unique<TekSeisSection>();
    const bool online = ds->GetOnLine();
    if (online) {
        kv::TWaitCursor wait;
        // The order is fixed: ReadSegyNodes needs the loaded traces, and UpdateTexture needs both
        // the traces and their pixel shifts.
        ReadSection(ds, BitmapResolution);
        ReadSegyNodes();
        UpdateTexture();
        // The samples are kept only for zoomed plots; the texture no longer needs them.
        if (!BitmapWinZoomed())
            FSeisSection->Clear();
    }
    // Each step builds on the one before: limits, then fence nodes, then segments. The cache is
    // saved after all of them so that it holds the new state.
    UpdateTopBottom();
    UpdateNodes();
    UpdateSegments();
    UpdateSettings();
    SaveCache();
    if (ProfileWindow()) {
        UpdateBitmapWin();
        // The section changed: plot the zoom window again.
        if (FZoomValid) {
            // Without this reset UpdateBitmapWinZoom would see the same window again and return
            // without plotting.
            FZoomValid = false;
            UpdateBitmapWinZoom(FZoomMinX, FZoomMaxX, FZoomMinY, FZoomMaxY, FZoomWidth, FZoomHeight);
        }
        SetOrthoPos(0);
    }
    return online;
}

// ---------------------------------------------------------------- plotting

QImage TekKvFenceProfileSegy::RenderSectionBitmap(double AMinX, double AMaxX, double AMinY, double AMaxY, int AWidth,
                                                  int AHeight)
{
    // Plots the loaded traces into a picture of the given size. A window without width or height
    // means the whole section. The ranges are stored in members as a side effect, and a null image
    // is returned when there is nothing to plot or plotting fails.
    const TekSeisSection &s = *FSeisSection;
    if (s.GetNumberOfTraces() <= 0)
        return {};
    FSegyMaxElev = s.GetMaxElevation();
    FSegyMinValue = s.MinValue();
    FSegyMaxValue = s.MaxValue();
    // Fits the colours only during the first read, started by CreateSegyProfile; later renders
    // keep the scale as it has been set.
    if (JustCreated)
        FColorScale->FitToMinMax(FSegyMinValue, FSegyMaxValue);
    if (!ColorActive && !WiggleActive)
        return {};
    std::unique_ptr<IekSegySectionPlot> plot = CreateSegySectionPlot(AWidth, AHeight);
    if (!plot)
        return {};
    TekSegyPlotData data;
    // The plot data holds its own samples through a shared pointer, so it does not depend on
    // FSeisSection staying loaded.
    data.Data = std::make_shared<std::vector<double>>(s.GetData());
    data.PixelDepths = FPixelDepths;
    data.MaxPixelDepth = FMaxPixelDepth;
    data.N1 = s.n1();
    data.F1 = 0;
    data.D1 = s.d1();
    data.N2 = s.n2();
    data.F2 = 0;
    // Kept traces stand TraceStep apart, so the axis still counts in traces of the full line: with
    // step 4, the third kept trace lies at 8.
    data.D2 = s.TraceStep();
    data.MinValue = s.MinValue();
    data.MaxValue = s.MaxValue();
    data.MeanValue = s.MeanValue();
    // Records the extent the plot reports. With colour and wiggles both active, the wiggle extent
    // comes last and is the one that stays.
    auto take = [this](const TekSegyActorExtent &AExtent) {
        FSegyMinTWT = AExtent.MinTWT;
        FSegyMaxTWT = AExtent.MaxTWT;
        FSegyMinCdp = AExtent.MinTrace;
        FSegyMaxCdp = AExtent.MaxTrace;
    };
    try {
        if (ColorActive)
            take(plot->AddColorActor(data, *FColorScale));
        if (WiggleActive)
            take(plot->AddWiggleActor(data));
    } catch (const kv::EKvError &e) {
        LogCaughtOnce(ClassName(), QStringLiteral("RenderSectionBitmap"));
        AskUser(QStringLiteral("The seismic section of %1 cannot be plotted: %2").arg(DisplayName(), e.Message()),
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return {};
    }
    QImage result;
    if (plot->ActorCount() > 0) {
        if (AMaxX - AMinX <= 0 || AMaxY - AMinY <= 0) {
            result = plot->RenderFull();
        } else {
            const double l = GetLengthFence();
            const double h = FTop - FBottom;
            // Turns profile positions into trace numbers by proportion. On a length of 2000 with a
            // last trace of 400, the window from 500 to 1000 becomes traces 100 to 200.
            double c0 = RoundHalfEven(FSegyMaxCdp * AMinX / l), c1 = RoundHalfEven(FSegyMaxCdp * AMaxX / l);
            // Time grows downwards from FTop, so the upper edge AMaxY gives the start time and
            // AMinY the end time. With top 600, height 1000 and a maximum time of 3000, the window
            // from 100 to 600 covers times 0 to 1500.
            double t0 = RoundHalfEven(FSegyMaxTWT * (FTop - AMaxY) / h);
            double t1 = RoundHalfEven(FSegyMaxTWT * (FTop - AMinY) / h);
            // A profile without length or height, or a window narrower than
            // one trace or one time unit, gives no picture.
            if (l > 0 && h > 0 && c1 > c0 && t1 > t0) {
                // Pixels per trace and per time unit over the requested window, taken before
                // clipping. The blocks below cut the window to the section and move the target
                // edges by the same amount. For 800 pixels over traces -100 to 300, px is 2: with
                // a section from 0 to 250, left becomes 200 and right 800 - 2 * 50 = 700.
                const double px = AWidth / (c1 - c0), py = AHeight / (t1 - t0);
                int left = 0, top = 0, right = AWidth, bottom = AHeight;
                if (FSegyMinCdp > c0) {
                    left = RoundInt(-px * c0);
                    c0 = FSegyMinCdp;
                }
                if (c1 > FSegyMaxCdp) {
                    right = RoundInt(AWidth - px * (c1 - FSegyMaxCdp));
                    c1 = FSegyMaxCdp;
                }
                if (FSegyMinTWT > t0) {
                    top = RoundInt(-py * t0);
                    t0 = FSegyMinTWT;
                }
                if (t1 > FSegyMaxTWT) {
                    bottom = RoundInt(AHeight - py * (t1 - FSegyMaxTWT));
                    t1 = FSegyMaxTWT;
                }
                // The picture always has the requested size; parts of the window outside the
                // section stay white.
                result = QImage(AWidth, AHeight, QImage::Format_ARGB32);
                result.fill(Qt::white);
                // A window wholly beside the section leaves the picture empty.
                if (c1 > c0 && t1 > t0 && right > left && bottom > top) {
                    const QImage window = plot->RenderWindow(t0, t1, c0, c1);
                    QPainter p(&result);
                    // Without smoothing, samples are not blended when the plotted window is
                    // stretched to the target rectangle.
                    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
                    p.drawImage(QRect(left, top, right - left, bottom - top), window);
                }
            }
        }
    }
    plot->RemoveAllActors();
    return result;
}

// The four zeros form an empty window, which RenderSectionBitmap takes as a request for the whole
// section.
QImage TekKvFenceProfileSegy::RenderFullBitmap()
{
    return RenderSectionBitmap(0, 0, 0, 0, BitmapResolution, BitmapResolution);
}

// Renders the section and brings both sides to a power of two of at most 2048: 1000 is scaled up
// to 1024 and 3000 down to 2048. If nothing could be rendered, the former texture stays.
void TekKvFenceProfileSegy::UpdateTexture()
{
    QImage bitmap = RenderFullBitmap();
    if (bitmap.isNull())
        return;
    const int w = PowerOfTwoAtMost(bitmap.width(), kMaxTextureSide);
    const int h = PowerOfTwoAtMost(bitmap.height(), kMaxTextureSide);
    if (w != bitmap.width() || h != bitmap.height())
        bitmap = bitmap.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    SetFenceBitmap(&bitmap);
}

// Plots one window of the profile, reading the section again if too few traces are loaded. It
// works only while zoomed plots are switched on and does nothing for an empty window or an
// unchanged request.
void TekKvFenceProfileSegy::UpdateBitmapWinZoom(double AMinX, double AMaxX, double AMinY, double AMaxY, int ABitWidth,
                                                int ABitHeight)
{
    if (!BitmapWinZoomed())
        return;
    kv::TWaitCursor wait;
    if (!(AMaxX > AMinX) || !(AMaxY > AMinY) || ABitWidth <= 0 || ABitHeight <= 0)
        return;
    // An exact comparison is enough here, because it only has to recognise the same request coming
    // again.
    if (FZoomValid && AMinX == FZoomMinX && AMaxX == FZoomMaxX && AMinY == FZoomMinY && AMaxY == FZoomMaxY
        && ABitWidth == FZoomWidth && ABitHeight == FZoomHeight)
        return;
    // The old picture goes first, so it cannot remain on show for the new window when no plot
    // follows.
    ClearBitmapWinZoom();
    FZoomMinX = AMinX;
    FZoomMaxX = AMaxX;
    FZoomMinY = AMinY;
    FZoomMaxY = AMaxY;
    FZoomWidth = ABitWidth;
    FZoomHeight = ABitHeight;
    // Set before plotting, so a window that gave no picture is not tried again until RefreshData
    // or SetBitmapWinZoomed resets the flag.
    FZoomValid = true;
    StoreBitmapWinZoomExtent(AMinX, AMaxX, AMinY, AMaxY, ABitWidth, ABitHeight);
    // The columns the whole section would span at this zoom decide how many
    // traces are needed; the section is read again when it holds too few.
    const double l = GetLengthFence();
    // With 800 pixels showing 500 of a length of 2000, the whole line would take 3200 pixels. For
    // 10000 traces that asks for step 3, so a section loaded with step 9 is too coarse. A section
    // finer than needed is kept when zooming out.
    const double pixels = l > 0 ? ABitWidth * l / (AMaxX - AMinX) : ABitWidth;
    const int traces = int(FTraceElevations.size());
    const bool tooCoarse =
        FSeisSection->GetNumberOfTraces() > 0 && traces > 0 && TraceStepFor(traces, pixels) < FSeisSection->TraceStep();
    // If the profile is disabled or the dataset offline, a loaded but coarse section is plotted as
    // it is.
    if ((FSeisSection->GetNumberOfTraces() == 0 || tooCoarse) && Enabled())
        if (TekKvDatasetSegy *ds = SegyDataset(); ds && ds->GetOnLine()) {
            ReadSection(ds, pixels);
            // The new read may hold another number of traces, and the pixel shifts have to match
            // them one to one.
            ReadSegyNodes();
        }
    if (FSeisSection->GetNumberOfTraces() > 0)
        SetBitmapWinZoom(RenderSectionBitmap(FZoomMinX, FZoomMaxX, FZoomMinY, FZoomMaxY, FZoomWidth, FZoomHeight));
}

void TekKvFenceProfileSegy::SetBitmapWinZoomed(bool Value)
{
    TekKvFenceProfile::SetBitmapWinZoomed(Value);
    // Resets the remembered window in both directions, so the next request is plotted even if its
    // limits have not changed.
    FZoomValid = false;
    // Without zoomed plots the trace data is not needed any more.
    if (!Value)
        FSeisSection->Clear();
}

// ---------------------------------------------------------------- extents and state

void TekKvFenceProfileSegy::UpdateExtentObject()
{
    // Stops the call from entering itself while ExtentObject() below is being used to fill the
    // extent.
    if (FUpdatingExtent)
        return;
    TekKvFenceProfile::UpdateExtentObject();
    FUpdatingExtent = true;
    TqmExtent *e = ExtentObject();
    e->Clear();
    // Uses the nodes of all traces and not the simplified fence, so thinning does not shrink the
    // extent. Without nodes the extent stays empty.
    if (!FSegyNodes.IsEmpty()) {
        e->MinMaxInit2D();
        for (int i = 0; i < FSegyNodes.Count(); ++i)
            e->ExpandToContain(FSegyNodes[i]->Easting(), FSegyNodes[i]->Northing(), 0);
        e->MinMaxFinalize2D();
    }
    FUpdatingExtent = false;
}

void TekKvFenceProfileSegy::UpdateExtentSource()
{
    if (FUpdatingSource)
        return; // ExtentSource() below asks again while the extent is empty
    TekKvFenceProfile::UpdateExtentSource();
    // Without a dataset the result of the base class stands.
    TekKvDatasetSegy *ds = SegyDataset();
    if (!ds)
        return;
    FUpdatingSource = true;
    *ExtentSource() = ds->ExtentSource();
    FUpdatingSource = false;
}

void TekKvFenceProfileSegy::UpdateOnline()
{
    TekKvFenceProfile::UpdateOnline();
    // A profile that names no dataset has nothing that could be missing, so it counts as online.
    // One whose named dataset cannot be found is offline and has no colour.
    if (FDSSegy->DatasetName.isEmpty()) {
        FOnline = true;
        return;
    }
    FOnline = false;
    FOnlineColor = QColor();
    if (TekKvDatasetSegy *ds = SegyDataset()) {
        FOnline = ds->GetOnLine();
        FOnlineColor = kv::toQColor(ds->GetOnLineColor());
    }
}

QObject *TekKvFenceProfileSegy::CreateEditor()
{
    // A registered editor for this class comes first; otherwise the base class provides one.
    if (KvObjectEditors().Has(QStringLiteral("TekKvFenceProfileSegy")))
        return KvObjectEditors().Create(QStringLiteral("TekKvFenceProfileSegy"), this);
    return TekKvFenceProfile::CreateEditor();
}

// ---------------------------------------------------------------- persistence

void TekKvFenceProfileSegy::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    SaveCacheFenceNodesSegy(); // before the cache list is written
    TekKvFenceProfile::SaveXML(XMLDocument, ObjectNode);
    FColorScale->SaveXML(XMLDocument, ObjectNode, QStringLiteral("ColorScale"));
    XMLWriteString(ObjectNode, QStringLiteral("DatasetNameSegy"), FDSSegy->DatasetName);
    // Written as a number that LoadXML compares with 1, so the numeric values of the enum are part
    // of the file format.
    XMLWriteInteger(ObjectNode, QStringLiteral("SegyScaleMode"), int(SegyScaleMode));
    XMLWriteFloat(ObjectNode, QStringLiteral("TopManual"), TopManual);
    XMLWriteFloat(ObjectNode, QStringLiteral("BottomManual"), BottomManual);
    XMLWriteFloat(ObjectNode, QStringLiteral("SimplifyPrecision"), SimplifyPrecision);
    XMLWriteInteger(ObjectNode, QStringLiteral("BitmapResolution"), BitmapResolution);
    XMLWriteBool(ObjectNode, QStringLiteral("ColorEnabled"), ColorActive);
    XMLWriteBool(ObjectNode, QStringLiteral("WiggleEnabled"), WiggleActive);
    // These ranges come from the last plot. Saving them lets UpdateTopBottom work after loading,
    // even if the dataset is offline.
    XMLWriteFloat(ObjectNode, QStringLiteral("SegyMinTWT"), FSegyMinTWT);
    XMLWriteFloat(ObjectNode, QStringLiteral("SegyMaxTWT"), FSegyMaxTWT);
    XMLWriteFloat(ObjectNode, QStringLiteral("SegyMinCdp"), FSegyMinCdp);
    XMLWriteFloat(ObjectNode, QStringLiteral("SegyMaxCdp"), FSegyMaxCdp);
    XMLWriteFloat(ObjectNode, QStringLiteral("SegyMaxElev"), FSegyMaxElev);
    XMLWriteFloat(ObjectNode, QStringLiteral("SegyMinValue"), FSegyMinValue);
    XMLWriteFloat(ObjectNode, QStringLiteral("SegyMaxValue"), FSegyMaxValue);
    XMLWriteBool(ObjectNode, QStringLiteral("UseSegyElevation"), UseSegyElevation);
    XMLWriteFloat(ObjectNode, QStringLiteral("SegyMaxElevation"), FSegyMaxElevation);
    XMLWriteFloat(ObjectNode, QStringLiteral("SegyMinElevation"), FSegyMinElevation);
    XMLWriteFloat(ObjectNode, QStringLiteral("BandThickness"), BandThickness);
}

void TekKvFenceProfileSegy::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvFenceProfile::LoadXML(XMLDocument, ObjectNode);
    const QChar sep = XMLDecimalSep();
    // Each read passes the member's present value as its default, so a key absent from the file
    // leaves that setting unchanged.
    auto f = [&](const char *AKey, double ADefault) {
        return XMLReadFloat(ObjectNode, QString::fromLatin1(AKey), ADefault, sep);
    };
    FColorScale->LoadXML(XMLDocument, ObjectNode, QStringLiteral("ColorScale"), sep);
    FDSSegy->DatasetName = XMLReadString(ObjectNode, QStringLiteral("DatasetNameSegy"), FDSSegy->DatasetName);
    // Only 1 selects the automatic mode; any other number is read as manual.
    SegyScaleMode = XMLReadInteger(ObjectNode, QStringLiteral("SegyScaleMode"), int(SegyScaleMode)) == 1
                        ? TekSegyScaleMode::scmAuto
                        : TekSegyScaleMode::scmManual;
    TopManual = f("TopManual", TopManual);
    BottomManual = f("BottomManual", BottomManual);
    SimplifyPrecision = f("SimplifyPrecision", SimplifyPrecision);
    BitmapResolution = XMLReadInteger(ObjectNode, QStringLiteral("BitmapResolution"), BitmapResolution);
    // A resolution the plot cannot have falls back to the default.
    if (BitmapResolution < 1 || BitmapResolution > 16384)
        BitmapResolution = 1024;
    ColorActive = XMLReadBool(ObjectNode, QStringLiteral("ColorEnabled"), ColorActive);
    WiggleActive = XMLReadBool(ObjectNode, QStringLiteral("WiggleEnabled"), WiggleActive);
    FSegyMinTWT = f("SegyMinTWT", FSegyMinTWT);
    FSegyMaxTWT = f("SegyMaxTWT", FSegyMaxTWT);
    FSegyMinCdp = f("SegyMinCdp", FSegyMinCdp);
    FSegyMaxCdp = f("SegyMaxCdp", FSegyMaxCdp);
    FSegyMaxElev = f("SegyMaxElev", FSegyMaxElev);
    FSegyMinValue = f("SegyMinValue", FSegyMinValue);
    FSegyMaxValue = f("SegyMaxValue", FSegyMaxValue);
    UseSegyElevation = XMLReadBool(ObjectNode, QStringLiteral("UseSegyElevation"), UseSegyElevation);
    FSegyMaxElevation = f("SegyMaxElevation", FSegyMaxElevation);
    FSegyMinElevation = f("SegyMinElevation", FSegyMinElevation);
    BandThickness = f("BandThickness", BandThickness);
}

void TekKvFenceProfileSegy::SaveCache()
{
    TekKvFenceProfile::SaveCache();
    SaveCacheFenceNodesSegy();
}

void TekKvFenceProfileSegy::SaveCacheFenceNodesSegy()
{
    SaveCacheCoords(CacheManager()->GetCacheFile(QString::fromLatin1(kNodesSegyFile), true), FSegyNodes);
}

// Brings back the nodes but not the per-trace elevations, which stay empty until the next
// ReadSection. A missing cache file is no error and leaves the node list empty.
void TekKvFenceProfileSegy::LoadCache()
{
    TekKvFenceProfile::LoadCache();
    FSegyNodes.Clear();
    FTraceElevations.clear();
    TekKvCacheFile *cf = CacheManager()->GetCacheFile(QString::fromLatin1(kNodesSegyFile), false);
    if (!cf || !QFileInfo::exists(cf->FileNameFull()))
        return;
    LoadCacheCoords(cf, FSegyNodes);
}

// ---------------------------------------------------------------- creation and registration

TekKvFenceProfileSegy *CreateSegyProfile(const QString &ADisplayName, const QString &ADatasetName,
                                         const std::function<void(TekKvFenceProfileSegy *)> &ABeforeRead, bool *ARead)
{
    // Without a scene nothing is created: the result is null and ARead is left as it was. In other
    // cases the profile is returned even when reading failed, so the caller learns about the data
    // only from ARead.
    TekKalvora *scene = TekKalvoraManager::Scene();
    TekKvRootObject *root = scene ? scene->KvRootObject() : nullptr;
    if (!root)
        return nullptr;
    TekKvObject *group = nullptr;
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            group = m->GetKvObjectGroup(QStringLiteral("Profiles"), false);
    // The name is made unique among profiles of this class, as the filter accepts no others.
    const QString name = TekKalvoraManager::GetUniqueObjectName(
        ADisplayName, [](TekKvObject *o) { return dynamic_cast<TekKvFenceProfileSegy *>(o) != nullptr; });
    // The owner passed to the constructor is the same object that receives the profile as a child
    // below: the "Profiles" group, or the root when there is no such group.
    TekKvObject *owner = group ? group : static_cast<TekKvObject *>(root);
    auto *profile = new TekKvFenceProfileSegy(owner);
    profile->SetSilentDisplayName(name);
    if (group)
        group->AddChild(profile);
    else
        root->AddChild(profile);
    profile->SetDatasetName(ADatasetName);
    // Runs after the dataset name is set and before the first read, so settings made here already
    // shape the first plot.
    if (ABeforeRead)
        ABeforeRead(profile);
    // The first plot fits the colour scale to the section's values.
    profile->JustCreated = true;
    const bool read = profile->RefreshData();
    // Reset at once, or the next refresh would fit the colour scale again and overwrite changes to
    // it.
    profile->JustCreated = false;
    if (ARead)
        *ARead = read;
    // The tree is refreshed last, when name, parent and data are in place.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager()) {
            m->RefreshTree();
            m->ObjectChanged(profile);
        }
    return profile;
}

// Lets the class registry create a profile from its class name; the owner passed in goes on to the
// constructor.
void RegisterSegyProfileKvObjectClasses()
{
    RegisterKvObjectClass(QStringLiteral("TekKvFenceProfileSegy"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvFenceProfileSegy(o); });
}

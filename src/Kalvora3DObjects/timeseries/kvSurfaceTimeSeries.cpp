/*
 * Shows a dataset of dated grids as a sequence of terrains. ShowStep drives it: Initialize reads
 * the step list and takes the virtual grid from the first step, CreateTimeStep reads one grid,
 * colours it and hangs a hidden terrain under the series, and ShowStep makes that terrain visible.
 * Loaded steps sit in a hash keyed by their position in the step list, whereas cache files are
 * named by the dataset's own step number; the two must not be mixed up. SaveCache copies the grids
 * and the list, so that steps can still be read while the dataset is offline.
 */
#include "kvSurfaceTimeSeries.h"

#include "kvFormatSettings.h"
#include "kvObjectEditors.h"

#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvDatasetFiles.h"
#include "kvDatasetManager.h"
#include "kvDateTime.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMaterialSettings.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmGrid.h"
#include "qmGridColorFactory.h"
#include "qmProgress.h"
#include "qmXMLUtils.h"
#include "kvSceneUi.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

using kv::dateTimeToDays;
using kv::daysToDateTime;

const QString kClass = QStringLiteral("TekKvSurfaceTimeSeries");
constexpr TColor kNoColor = 0x1FFFFFFF;

TGridValueType GridValueType()
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        return g->GridValueTypeKv();
    return TGridValueType::gvtSingle;
}

double VerticalScale()
{
    const TekKalvoraSettings *s = ProjectSettings();
    return s ? s->VerticalScale() : 1.0;
}

// A grid written as Surfer 7 binary through a temporary name, so a failed
// write leaves the earlier file in place.
void SaveGridReplacing(TGrid &AGrid, const QString &AFileName)
{
    const QString tmp = AFileName + QStringLiteral(".tmp");
    QFile::remove(tmp);
    // The grid's name is noted before the write and set again after it, so the temporary name
    // cannot stay with the grid. InfoText shows this name as the source.
    const QString oldName = AGrid.FileName();
    AGrid.SaveSurferBinary7(tmp);
    AGrid.SetFileName(oldName);
    QFile::remove(AFileName);
    if (!QFile::rename(tmp, AFileName)) {
        QFile::remove(tmp);
        throw kv::EKvError(QStringLiteral("The grid cache could not be written: ") + AFileName);
    }
}

std::unique_ptr<TGrid> OpenGridFile(const QString &AFileName, bool AHeaderOnly)
{
    // A missing file is an ordinary case and gives null, while errors met in opening an existing
    // file reach the caller as exceptions.
    if (AFileName.isEmpty() || !QFileInfo::exists(AFileName))
        return nullptr;
    auto g = std::make_unique<TGrid>(GridValueType());
    g->Open(AFileName, AHeaderOnly);
    return g;
}

} // namespace

// ================================================================= step

TekSurfaceTimeStep::TekSurfaceTimeStep(TComponent *AOwner) : TekKvObjectBase(AOwner)
{
    // The cast gives null when the owner is not a series, which is why the handlers below and the
    // other methods test the pointer before using it.
    FSurfaceTimeSeries = dynamic_cast<TekKvSurfaceTimeSeries *>(AOwner);
    // The terrain's local frame is turned by the renderer itself; the step
    // is always drawn while its series is.
    SetMaxCameraDistance(-1);
    FGLTerrainRenderer = new TekGLTerrainRenderer(this);
    AddChild(FGLTerrainRenderer);
    FGLTerrainRenderer->SetBumpScale(0.3);
    FGLTerrainRenderer->OnMouseShowInfo = [this] {
        // The handler is called from the viewer's mouse events, so exceptions end here and are
        // handed to LogCaught instead of passing through the event code.
        try {
            ShowInfo();
        } catch (...) {
            LogCaught(QStringLiteral("TekSurfaceTimeStep"), QStringLiteral("ShowInfo"));
        }
    };
    FGLTerrainRenderer->OnMouseDown = [this] {
        try {
            if (IekKvSceneUi *ui = SceneUi(); ui && FSurfaceTimeSeries)
                ui->SelectInObjectManager(FSurfaceTimeSeries);
        } catch (...) {
            LogCaught(QStringLiteral("TekSurfaceTimeStep"), QStringLiteral("MouseDown"));
        }
    };
    FGLTerrainRenderer->OnMouseDblClick = [this] {
        try {
            if (FSurfaceTimeSeries)
                FSurfaceTimeSeries->ShowEditor();
        } catch (...) {
            LogCaught(QStringLiteral("TekSurfaceTimeStep"), QStringLiteral("MouseDblClick"));
        }
    };
}

TekSurfaceTimeStep::~TekSurfaceTimeStep()
{
    // The renderer's height source points into the grid: it goes first.
    delete FGLTerrainRenderer;
    FGLTerrainRenderer = nullptr;
}

double TekSurfaceTimeStep::ShadingContrast() const
{
    // Contrast is the bump scale times 128 and SetShadingContrast is the inverse. The bump scale
    // 0.3 set in the constructor reads as contrast 38.4, and contrast 12.8 gives the bump scale
    // 0.1, at which slopes are shaded as drawn.
    return FGLTerrainRenderer->BumpScale() * 128;
}

void TekSurfaceTimeStep::SetShadingContrast(double Value)
{
    FGLTerrainRenderer->SetBumpScale(Value / 128);
}

// Takes ownership of the grid and rebuilds what depends on its values, in a fixed order: the value
// range first, then the height scale from that range, then the height source with that scale. The
// scaling of the node is not touched here, so UpdateVerticalScale has to follow.
void TekSurfaceTimeStep::SetGrid(std::unique_ptr<TGrid> AGrid, int AVirtualNodeCount)
{
    FGrid = std::move(AGrid);
    const bool empty = !FGrid || FGrid->Empty() || !FGrid->HasValues();
    if (!empty)
        FGrid->UpdateValueProperties();
    // An all-zero grid gives the scale 1 (no division by zero).
    FHDSScale = empty ? 1 : SurfaceHeightScale(FGrid->MinValue(), FGrid->MaxValue(), false);
    // The source keeps a bare pointer to the grid, and until this call it still points to the
    // former grid, which the assignment above has destroyed. Nothing may read heights between the
    // two.
    FGLTerrainRenderer->HeightSource().Reset(FGrid.get(), FHDSScale, AVirtualNodeCount);
    // Chunks already in the pool were built from the former heights.
    FGLTerrainRenderer->MarkDirty();
}

void TekSurfaceTimeStep::UpdateVerticalScale()
{
    TekKvObjectBase::UpdateVerticalScale();
    if (FHDSScale == 0 || !FGrid || FGrid->Empty())
        return;
    // Dividing by the height scale undoes the factor that the heights carry. With values from 0 to
    // 200 the height scale is 32767 / 200 = 163.835; a node at 200 is held as 32767 and, at
    // vertical scale 2, drawn at 32767 * 2 / 163.835 = 400.
    FGLTerrainRenderer->SetScaling(FGrid->NodeSpacingX(), FGrid->NodeSpacingX(), VerticalScale() / FHDSScale);
}

void TekSurfaceTimeStep::ConnectToHDS()
{
    FGLTerrainRenderer->SetShading(FSurfaceTimeSeries && FSurfaceTimeSeries->Shading);
    FGLTerrainRenderer->MarkDirty();
}

// Multiplies the shading into the texture and then turns the live shading off, since otherwise the
// light would be applied twice. The picture is computed from the light, contrast and scaling in
// force at the time of the call, so all of these must be set before, and later changes to them do
// not alter the baked picture.
void TekSurfaceTimeStep::BakeShading()
{
    const QImage shaded = FGLTerrainRenderer->ShadedTexture();
    // The image is null when the step has no texture or no grid; the terrain is then simply drawn
    // without shading.
    if (!shaded.isNull())
        FGLTerrainRenderer->SetTexture(&shaded);
    FGLTerrainRenderer->SetShading(false);
    MarkDirty();
}

void TekSurfaceTimeStep::MarkDirty()
{
    FGLTerrainRenderer->MarkDirty();
}

QString TekSurfaceTimeStep::InfoText() const
{
    const QString cr = QStringLiteral("\r");
    // "0.0" in the program's number format.
    auto f = [](double v) {
        return QString::number(v, 'f', 1).replace(QLatin1Char('.'), ProgramFormatSettings().DecimalSeparator);
    };
    QString s = (FSurfaceTimeSeries ? FSurfaceTimeSeries->DisplayName() : QString()) + cr + cr;
    // A step without a grid reports just the name of its series.
    if (!FGrid)
        return s;
    TGrid &g = *FGrid;
    s += QStringLiteral("Columns: ") + QString::number(g.NumNodesX()) + cr;
    s += QStringLiteral("Rows: ") + QString::number(g.NumNodesY()) + cr;
    s += QStringLiteral("Cell size: ") + f(g.NodeSpacingX()) + cr;
    s += QStringLiteral("Min value: ") + f(g.MinValue()) + cr;
    s += QStringLiteral("Max value: ") + f(g.MaxValue()) + cr;
    s += QStringLiteral("MinX - MaxX: ") + f(g.MinX()) + QStringLiteral(" - ") + f(g.MaxX()) + cr;
    s += QStringLiteral("MinY - MaxY: ") + f(g.MinY()) + QStringLiteral(" - ") + f(g.MaxY()) + cr;
    s += QStringLiteral("Source: ") + g.FileName() + cr;
    return s;
}

void TekSurfaceTimeStep::ShowInfo()
{
    AskUser(InfoText(), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// ================================================================= series

TekKvSurfaceTimeSeries::TekKvSurfaceTimeSeries(TComponent *AOwner)
    : TekKvObject(AOwner), FColorScale(std::make_unique<TqmColorScale>())
{
    FColorScale->InitPredefined(QStringLiteral("Terrain"));
    // The handles registered here are members of this object, so the destructor has to take them
    // out of the list again.
    DatasetHandles().Add(&FDSGridTS);
    DatasetHandles().Add(&FDSGraphic);
    if (const TekKalvoraSettings *s = ProjectSettings()) {
        FGraphicExtent.Assign(&s->SceneExtent());
        FGridExtent.Assign(&s->SceneExtent());
    }
    // A negative count means that the number of texture units is not known, and shading is then
    // allowed. With a known count it starts enabled from 4 units on; LoadXML applies the same
    // limit.
    const int units = TextureUnits();
    Shading = units < 0 || units > 3;
    FObjectType = TekKvObjectType::otSurfaceTimeSeries;
    FDisplayName = QStringLiteral("New Surface Time Series");
    FImageIndex = 20;
    FUseFalseCoords = false;
    SetMaxCameraDistance(1000000);
    TerrainSettings.QualityDistance = 10000;
    TerrainSettings.MaxCLODTriangles = 65536;
    TerrainSettings.CLODPrecision = 100;

    FMaterial.SetBlendingMode(TBlendingMode::bmTransparency);
    FMaterial.Texture().SetDisabled(false);
    FMaterial.Texture().SetTextureMode(TGLTextureMode::tmReplace);
    FMaterial.Texture().SetImageAlpha(TGLTextureImageAlpha::tiaSuperBlackTransparent);
    FMaterial.SetPolygonMode(TPolygonMode::pmFill);
    FMaterial.FrontProperties().SetDiffuseAlpha(1);

    // Parent node of the step terrains. CreateTimeStep adds each new step under it.
    FGLTimeSteps = new TGLDummyCube(this);
    AddChild(FGLTimeSteps);
    QStringList &names = CacheManager()->FileNamesShort();
    names << StepListShortName();
}

TekKvSurfaceTimeSeries::~TekKvSurfaceTimeSeries()
{
    // The editor works on this object, so it is deleted while the series is still whole. The steps
    // follow before the members they refer to go away.
    delete Editor();
    FreeAllSteps();
    DatasetHandles().Remove(&FDSGridTS);
    DatasetHandles().Remove(&FDSGraphic);
}

int TekKvSurfaceTimeSeries::TextureUnits() const
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        return g->TextureUnits();
    return -1;
}

int TekKvSurfaceTimeSeries::Resolution() const
{
    using M = TekKvSurfaceBitmapMode;
    // Picks the texture size that belongs to the current colouring. Modes without a size of their
    // own use 1024.
    switch (SurfaceBitmapMode) {
    case M::sbmDataset: return ResolBitmapDataset;
    case M::sbmColorScale: return ResolColorScale;
    case M::sbmColor: return ResolSingleColor;
    default: return 1024;
    }
}

QObject *TekKvSurfaceTimeSeries::CreateEditor()
{
    return KvObjectEditors().Create(QStringLiteral("TekKvSurfaceTimeSeries"), this);
}

// ---------------------------------------------------------------- dataset and steps

void TekKvSurfaceTimeSeries::SetGridTSDatasetName(const QString &Value)
{
    // Only a real change of the name marks the cache as outdated; setting the same name again
    // costs nothing. LoadXML writes the handle directly and so leaves the mark alone.
    if (Value != FDSGridTS.DatasetName)
        CacheManager()->SetMustUpdateCache(true);
    FDSGridTS.DatasetName = Value;
}

// Finds the dataset by name again on each call and stores the result in FTSDataset. The result is
// null without a manager, with an empty name, or when the name belongs to a dataset of another
// kind, so callers can rely on the type of a pointer that is not null.
TekKvDatasetGridTS *TekKvSurfaceTimeSeries::LookupDataset()
{
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    FTSDataset = dm && !GridTSDatasetName().isEmpty()
                     ? dynamic_cast<TekKvDatasetGridTS *>(dm->GetDataset(GridTSDatasetName()))
                     : nullptr;
    return FTSDataset;
}

void TekKvSurfaceTimeSeries::RefreshStepList()
{
    TekKvDatasetGridTS *ds = LookupDataset();
    // Without a dataset the known steps are dropped. Callers that want to keep a list read from
    // the cache must therefore check LookupDataset first, as SaveCache does.
    if (!ds) {
        FStepList.clear();
        return;
    }
    if (!ds->GetOnLine())
        return; // the list read from the cache stays
    TekGridTimeStepList list;
    ds->GetData(list);
    // A dataset that answers with no steps while steps are known (a table that
    // could not be read) leaves the known list: the cache is not emptied by a
    // failed read.
    if (list.empty() && !FStepList.empty())
        return;
    FStepList = std::move(list);
}

// Reads the dataset's steps into the caller's list and leaves FStepList as it is, unlike
// RefreshStepList. The caller's list comes back empty when the dataset is not found.
void TekKvSurfaceTimeSeries::GetStepList(TekGridTimeStepList &AList)
{
    AList.clear();
    if (TekKvDatasetGridTS *ds = LookupDataset())
        ds->GetData(AList);
}

TekSurfaceTimeStep *TekKvSurfaceTimeSeries::LoadedStep(int APosition) const
{
    return FTimeStepsHash.value(APosition, nullptr);
}

QString TekKvSurfaceTimeSeries::CacheGridShortName(int AStepNumber)
{
    // Step number 7 gives STS_Grid_7.grd. SaveCache writes under this name and StepGrid looks for
    // it, so a change here loses touch with caches already saved.
    return QStringLiteral("STS_Grid_") + QString::number(AStepNumber) + QStringLiteral(".grd");
}

QString TekKvSurfaceTimeSeries::CacheGridFileName(int AStepNumber, bool ACreate) const
{
    TekKvCacheFile *cf = CacheManager()->GetCacheFile(CacheGridShortName(AStepNumber), ACreate);
    return cf ? cf->FileNameFull() : QString();
}

// Reads the grid at a position of the step list, from the dataset when it is online and otherwise
// from a file. The position is turned into the step number before a cache file is looked up: in a
// list that starts at step 10, position 2 has number 12 and is found in STS_Grid_12.grd. Null
// means an invalid position or no file; read errors may come as exceptions.
std::unique_ptr<TGrid> TekKvSurfaceTimeSeries::StepGrid(int APosition)
{
    if (APosition < 0 || APosition >= int(FStepList.size()))
        return nullptr;
    const TekGridTimeStepInfo &info = *FStepList[std::size_t(APosition)];
    TekKvDatasetGridTS *ds = FTSDataset ? FTSDataset : LookupDataset();
    if (ds && ds->GetOnLine())
        return ds->GetData(info);
    // Offline: the cached copy of the step, else the file the entry names.
    const QString cached = CacheGridFileName(info.StepIndex, false);
    if (!cached.isEmpty() && QFileInfo::exists(cached))
        return OpenGridFile(cached, false);
    return OpenGridFile(info.Filename, false);
}

std::unique_ptr<TqmGridColorFactory> TekKvSurfaceTimeSeries::GetGridColorFactory(TGrid *AGrid) const
{
    using M = TekKvSurfaceBitmapMode;
    // The scale factory gets a bare pointer to the series' colour scale, and both factories get
    // one to the grid, so the result is meant for use while these exist. Null tells the caller
    // that the mode does not colour by grid.
    if (SurfaceBitmapMode == M::sbmColorScale)
        return std::make_unique<TqmGridColorFactoryScale>(AGrid, FColorScale.get());
    if (SurfaceBitmapMode == M::sbmColor)
        return std::make_unique<TqmGridColorFactorySingle>(AGrid, Color);
    return nullptr;
}

void TekKvSurfaceTimeSeries::LoadSourceBitmap()
{
    // The former picture is dropped first, so that a failure in any of the steps below leaves a
    // null image, which CreateTimeStep takes as no picture.
    FSourceBitmap = QImage();
    if (SurfaceBitmapMode != TekKvSurfaceBitmapMode::sbmDataset)
        return;
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    auto *ds = dm ? dynamic_cast<TekKvDatasetGraphic *>(dm->GetDataset(GraphicDatasetName())) : nullptr;
    if (!ds)
        return;
    if (std::unique_ptr<QImage> img = ds->GetData(); img && !img->isNull()) {
        // The picture is brought to 32-bit ARGB, and its extent is taken over only together with a
        // usable picture, so the two stay matched.
        FSourceBitmap = img->convertToFormat(QImage::Format_ARGB32);
        FGraphicExtent.Assign(&ds->GetExtent());
    }
}

// Builds the terrain of one step: reads the grid, makes its texture, sets up the renderer and
// registers the step in the hash. The step comes back hidden, and showing it is left to the
// caller. Null is returned for a position outside the list or a grid that cannot be read; the
// latter is reported to the user. The virtual node count and extent are those Initialize took from
// the first step, so it should have run before.
TekSurfaceTimeStep *TekKvSurfaceTimeSeries::CreateTimeStep(int APosition)
{
    if (APosition < 0 || APosition >= int(FStepList.size()))
        return nullptr;
    const TekGridTimeStepInfo &info = *FStepList[std::size_t(APosition)];
    std::unique_ptr<TGrid> grid;
    // A failed read is logged and then treated like a missing grid, so that one bad step does not
    // end an animation or the preprocessing of the rest.
    try {
        grid = StepGrid(APosition);
    } catch (const std::exception &) {
        LogCaught(DisplayName(), QStringLiteral("CreateTimeStep"));
        grid.reset();
    }
    if (!grid || grid->Empty()) {
        const QString text = QStringLiteral("Could not read grid ") + info.Filename;
        // While an animation plays the message goes to the status bar and the
        // log: a message box at every tick would stop the animation.
        if (FAnimating) {
            WriteLog(DisplayName() + QStringLiteral(": ") + text);
            if (TekKalvoraGlobal *g = KalvoraGlobal())
                g->ShowStatusText(text);
        } else {
            AskUser(text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        }
        return nullptr;
    }

    // The texture of the step.
    using M = TekKvSurfaceBitmapMode;
    QImage texture;
    if (SurfaceBitmapMode == M::sbmDataset) {
        // With ApplyTransparent the picture is loaded anew for each step; otherwise the one
        // already loaded is shared by the steps.
        if (ApplyTransparent || FSourceBitmap.isNull())
            LoadSourceBitmap();
        if (!FSourceBitmap.isNull())
            texture = GetSurfaceBitmap(*grid, &FSourceBitmap, Resolution(), int(SurfaceBitmapMode), FGraphicExtent,
                                       FVirtualExtent, nullptr, Color, TransparentColor, ApplyTransparent,
                                       BlankAreaMargin, ColorScaleSubSamp, nullptr);
    } else if (SurfaceBitmapMode == M::sbmColorScale || SurfaceBitmapMode == M::sbmColor) {
        // The colours come from the grid itself here, so the picture covers the extent of the
        // grid's cells and not that of a graphic dataset.
        TqmExtent cells;
        grid->GetExtentCells(&cells);
        std::unique_ptr<TqmGridColorFactory> provider = GetGridColorFactory(grid.get());
        texture = GetSurfaceBitmap(*grid, nullptr, Resolution(), int(SurfaceBitmapMode), cells, FVirtualExtent,
                                   provider.get(), Color, TransparentColor, ApplyTransparent, BlankAreaMargin,
                                   ColorScaleSubSamp, nullptr);
    }

    auto *step = new TekSurfaceTimeStep(this);
    step->SetVisible(false);
    step->StepIndex = APosition;
    TekGLTerrainRenderer *r = step->GLTerrainRenderer();
    r->Settings() = TerrainSettings;
    r->SetShadingBrightness(ShadingBrightness);
    r->SetShadingVector(ShadingVectorX, ShadingVectorY, ShadingVectorZ);
    step->SetShadingContrast(ShadingContrast);
    // The pool bound grows with the grid, at 64 * 8 = 512 bytes a node: a grid of 100 x 100 nodes
    // may keep 5,120,000 bytes of prepared chunks. The 64-bit factor comes first so that the
    // product of large node counts does not overflow an int.
    r->SetMaxPoolSize(std::int64_t(64) * grid->NumNodesX() * std::int64_t(grid->NumNodesY()) * 8);
    r->SetTileSize(FVirtualTileSize > 0 ? FVirtualTileSize : 128);
    if (!texture.isNull())
        r->SetTexture(&texture);
    // The origin is read before the grid is moved into the step, because the local pointer is null
    // afterwards.
    const double minX = grid->MinX(), minY = grid->MinY();
    step->SetGrid(std::move(grid), FVirtualNodeCount);
    step->SetEasting(minX);
    step->SetNorthing(minY);
    step->ConnectToHDS();
    // From here on LoadedStep finds the step, and ReleaseStep or FreeAllSteps has to delete it.
    FTimeStepsHash.insert(APosition, step);
    FGLTimeSteps->AddChild(step);
    step->UpdateVerticalScale();
    // The shading follows the vertical scale just set.
    if (BakesShading())
        step->BakeShading();
    return step;
}

bool TekKvSurfaceTimeSeries::BakesShading() const
{
    // During an animation Shading itself is switched off, so the value saved by BeforeAnimation
    // decides. Without this, steps created while the animation runs would come out unshaded beside
    // the baked ones.
    return PreProcessedMode && PreProcessShades && (FShadingSuspended ? FOldShading : Shading);
}

void TekKvSurfaceTimeSeries::ReleaseStep(TekSurfaceTimeStep *AStep)
{
    if (!AStep)
        return;
    // The hash entry and the two step pointers are cleared before the delete, so that none of them
    // is left pointing at a destroyed step.
    FTimeStepsHash.remove(AStep->StepIndex);
    if (FNewTS == AStep)
        FNewTS = nullptr;
    if (FOldTS == AStep)
        FOldTS = nullptr;
    delete AStep;
}

void TekKvSurfaceTimeSeries::FreeAllSteps()
{
    // The hash is emptied before the steps are deleted, so code reached from their destructors
    // finds no half-deleted step in it. The list holds the pointers meanwhile.
    const QList<TekSurfaceTimeStep *> steps = FTimeStepsHash.values();
    FTimeStepsHash.clear();
    for (TekSurfaceTimeStep *s : steps)
        delete s;
    FNewTS = FOldTS = nullptr;
}

// Creates the steps that are not loaded yet, so that an animation only switches their visibility.
// The user can stop it; the series still counts as preprocessed then, and ShowStep creates the
// remaining steps when they are needed. The progress display is hidden on an exception as well,
// and the exception is passed on.
void TekKvSurfaceTimeSeries::PreProcessSteps()
{
    const int count = int(FStepList.size());
    if (count == 0) {
        FPreProcessed = true;
        return;
    }
    kv::TWaitCursor wait;
    fProgress->Initialize(QStringLiteral("Processing ") + DisplayName(), count, 1, true, true);
    try {
        for (int i = 0; i < count; ++i) {
            if (!LoadedStep(i))
                CreateTimeStep(i);
            if (TekKalvoraGlobal *g = KalvoraGlobal())
                g->ShowStatusText(QStringLiteral("Processing ") + DisplayName() + QStringLiteral(": Step ")
                                  + QString::number(i + 1) + QStringLiteral(" of ") + QString::number(count));
            fProgress->UpdateStatus();
            if (fProgress->Stopped())
                break;
        }
    } catch (...) {
        fProgress->Hide();
        throw;
    }
    fProgress->Hide();
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->ShowStatusText(QString());
    FPreProcessed = true;
}

// ---------------------------------------------------------------- time series

void TekKvSurfaceTimeSeries::Initialize()
{
    if (FInitialized)
        return;
    // CleanUp resets FInitialized, so it has to run before the flag is set at the end. It also
    // drops steps that were built for an earlier virtual grid.
    CleanUp();
    if (LookupDataset()) {
        RefreshStepList();
        if (!FStepList.empty()) {
            std::unique_ptr<TGrid> first;
            if (FTSDataset->GetOnLine()) {
                first = FTSDataset->GetData(*FStepList.front());
            } else {
                // Offline: the header of the cached first step is enough.
                QString file = CacheGridFileName(FStepList.front()->StepIndex, false);
                if (file.isEmpty() || !QFileInfo::exists(file))
                    file = FStepList.front()->Filename;
                try {
                    first = OpenGridFile(file, true);
                } catch (const std::exception &) {
                    LogCaught(DisplayName(), QStringLiteral("Initialize"));
                }
            }
            if (first && !first->Empty()) {
                // The first step sets the virtual grid for the whole series. CreateTimeStep uses
                // this extent, node count and tile size for the later steps too, without working
                // them out again.
                CalculateVirtualGridExtent(first.get(), &FVirtualExtent, FVirtualNodeCount, FVirtualTileSize,
                                           FVirtualTileCount);
                FGridExtent.Clear();
                FGridExtent.SetMinX(first->MinX());
                FGridExtent.SetMaxX(first->MaxX());
                FGridExtent.SetMinY(first->MinY());
                FGridExtent.SetMaxY(first->MaxY());
            }
        }
        LoadSourceBitmap();
        // Preprocessing comes last because the steps need the virtual grid and the source picture
        // prepared above.
        if (PreProcessedMode)
            PreProcessSteps();
    }
    // The flag is set even when the dataset or the first grid was not found, so ShowStep does not
    // repeat the attempt at each call. CleanUp clears it for a new try.
    FInitialized = true;
    FNewTS = FOldTS = nullptr;
}

// Makes the step at a list position visible, creating it if needed. Despite the parameter's name
// this is the position and not the dataset's step number. The new step is shown before the former
// one goes. Outside an animation the former step is left as it is, so several steps can be visible
// together; in an animation it is hidden in preprocessed mode and deleted otherwise.
void TekKvSurfaceTimeSeries::ShowStep(int StepIndex, bool IsAnimating)
{
    if (!FInitialized)
        Initialize();
    const int position = StepIndex;
    FNewTS = LoadedStep(position);
    if (!FNewTS && position >= 0 && position < int(FStepList.size())) {
        // The flag only covers the creation, where it sends a read error to the status bar instead
        // of a message box.
        FAnimating = IsAnimating;
        FNewTS = CreateTimeStep(position);
        FAnimating = false;
    }
    if (FNewTS) {
        FNewTS->SetVisible(true);
        if (ShowStepText)
            if (TekKalvoraGlobal *g = KalvoraGlobal())
                g->ShowScreenText(FStepList[std::size_t(position)]->Text);
    }
    // The test for the same step matters: showing a position twice would otherwise hide or delete
    // the step just made visible. If the new step could not be created, the former one still goes
    // and nothing is drawn for that tick.
    if (FOldTS && FOldTS != FNewTS && IsAnimating) {
        if (PreProcessedMode)
            FOldTS->SetVisible(false);
        else
            ReleaseStep(FOldTS);
    }
    // ReleaseStep may have cleared FOldTS; it now becomes the step to replace at the next call, or
    // null after a failed one.
    FOldTS = FNewTS;
    ClearExtents();
    NotifyChanged();
}

void TekKvSurfaceTimeSeries::HideLoadedSteps()
{
    for (TekSurfaceTimeStep *s : std::as_const(FTimeStepsHash))
        s->SetVisible(false);
    NotifyChanged();
}

// Makes all loaded steps visible at once, not just the one shown before HideLoadedSteps.
void TekKvSurfaceTimeSeries::ShowLoadedSteps()
{
    for (TekSurfaceTimeStep *s : std::as_const(FTimeStepsHash))
        s->SetVisible(true);
    NotifyChanged();
}

int TekKvSurfaceTimeSeries::GetNumberOfSteps()
{
    LookupDataset();
    RefreshStepList();
    return int(FStepList.size());
}

void TekKvSurfaceTimeSeries::CleanUp()
{
    kv::TWaitCursor wait;
    FreeAllSteps();
    FSourceBitmap = QImage();
    // The list is dropped only when an online dataset can deliver it again. Offline it may have
    // come from the cache and is kept.
    if (TekKvDatasetGridTS *ds = LookupDataset(); ds && ds->GetOnLine())
        FStepList.clear();
    FInitialized = false;
    FPreProcessed = false;
    ClearExtents();
    NotifyChanged();
}

void TekKvSurfaceTimeSeries::BeforeAnimation()
{
    // The third condition keeps a second call without AfterAnimation from saving the value already
    // switched off, which would lose the user's setting.
    if (PreProcessShades && PreProcessedMode && !FShadingSuspended) {
        FOldShading = Shading;
        Shading = false;
        FShadingSuspended = true;
    }
}

void TekKvSurfaceTimeSeries::AfterAnimation()
{
    if (FShadingSuspended) {
        Shading = FOldShading;
        FShadingSuspended = false;
    }
}

double TekKvSurfaceTimeSeries::GetStartDateTime()
{
    RefreshStepList();
    return FStepList.empty() ? 0.0 : dateTimeToDays(FStepList.front()->DateTime);
}

double TekKvSurfaceTimeSeries::GetInterval()
{
    RefreshStepList();
    if (FStepList.size() < 2)
        return 0.0;
    // The interval, in days, is taken from the first two steps alone: steps at 06:00 and 18:00 of
    // one day give 0.5. Later steps may lie at other distances.
    return dateTimeToDays(FStepList[1]->DateTime) - dateTimeToDays(FStepList[0]->DateTime);
}

// ---------------------------------------------------------------- value range

void TekKvSurfaceTimeSeries::ScanValueRange()
{
    kv::TWaitCursor wait;
    // The starting values lie outside any expected range, so the first grid with values replaces
    // both. They also serve as the mark for a range not yet scanned: if no step has values they
    // stay, and MinValue and MaxValue scan again at the next call.
    FMinValue = 1e100;
    FMaxValue = -1e100;
    if (!LookupDataset())
        throw kv::EKvError(QStringLiteral("The grid time series dataset ") + GridTSDatasetName()
                           + QStringLiteral(" was not found"));
    RefreshStepList();
    for (int i = 0; i < int(FStepList.size()); ++i) {
        // Each grid is read in full and released at the end of its turn, so only one is held in
        // memory at a time, but the scan takes as long as reading the whole series.
        std::unique_ptr<TGrid> g = StepGrid(i);
        if (!g || g->Empty() || !g->HasValues())
            continue;
        g->UpdateValueProperties();
        FMinValue = std::min(FMinValue, g->MinValue());
        FMaxValue = std::max(FMaxValue, g->MaxValue());
    }
}

double TekKvSurfaceTimeSeries::MinValue()
{
    if (FMinValue == 1e100)
        ScanValueRange();
    return FMinValue;
}

double TekKvSurfaceTimeSeries::MaxValue()
{
    if (FMaxValue == -1e100)
        ScanValueRange();
    return FMaxValue;
}

void TekKvSurfaceTimeSeries::GetFirstGridExtent(TqmExtent &AExtent)
{
    kv::TWaitCursor wait;
    RefreshStepList();
    std::unique_ptr<TGrid> g = StepGrid(0);
    // A first step that cannot be had leaves the caller's extent untouched, which is why it is
    // cleared only after this test.
    if (!g || g->Empty())
        return;
    AExtent.Clear();
    AExtent.SetMinX(g->MinX());
    AExtent.SetMaxX(g->MaxX());
    AExtent.SetMinY(g->MinY());
    AExtent.SetMaxY(g->MaxY());
}

// ---------------------------------------------------------------- scene object

void TekKvSurfaceTimeSeries::UpdateVerticalScale()
{
    TekKvObject::UpdateVerticalScale();
    for (TekSurfaceTimeStep *s : std::as_const(FTimeStepsHash))
        s->UpdateVerticalScale();
}

void TekKvSurfaceTimeSeries::UpdateExtentObject()
{
    // Guards against the method being entered again while it is running, for instance through the
    // base class call or the changes to the extent.
    if (FUpdatingExtent)
        return;
    FUpdatingExtent = true;
    TekKvObject::UpdateExtentObject();
    TqmExtent *e = ExtentObject();
    e->Clear();
    bool any = false;
    for (TekSurfaceTimeStep *s : std::as_const(FTimeStepsHash)) {
        const TGrid *g = s->Grid();
        if (!g || g->Empty())
            continue;
        // The extent is prepared for the running minimum and maximum only when the first usable
        // grid turns up. Without loaded steps it stays cleared.
        if (!any)
            e->MinMaxInit2D();
        any = true;
        e->SetMinX(std::min(e->MinX(), g->MinX()));
        e->SetMaxX(std::max(e->MaxX(), g->MaxX()));
        e->SetMinY(std::min(e->MinY(), g->MinY()));
        e->SetMaxY(std::max(e->MaxY(), g->MaxY()));
    }
    FUpdatingExtent = false;
}

void TekKvSurfaceTimeSeries::UpdateExtentSource()
{
    if (FUpdatingExtent)
        return;
    FUpdatingExtent = true;
    TekKvObject::UpdateExtentSource();
    if (TekKvDatasetGridTS *ds = LookupDataset())
        ExtentSource()->Assign(&ds->ExtentSource());
    FUpdatingExtent = false;
}

void TekKvSurfaceTimeSeries::UpdateOnline()
{
    TekKvObject::UpdateOnline();
    FOnline = true;
    FOnlineColor = QColor();
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    auto colorOf = [](TColor c) { return c == kNoColor ? QColor() : QColor::fromRgb(SurfaceRgb(c)); };
    // The series is online only if the datasets it uses are. A named dataset that is not found
    // counts as offline, while an empty name leaves the state online. The graphic dataset is asked
    // only in the mode that draws it, and its colour then replaces that of the grids.
    if (!GridTSDatasetName().isEmpty()) {
        FOnline = false;
        if (TekKvDataset *ds = dm ? dm->GetDataset(GridTSDatasetName()) : nullptr) {
            FOnline = ds->GetOnLine();
            FOnlineColor = colorOf(ds->GetOnLineColor());
        }
    }
    if (FOnline && SurfaceBitmapMode == TekKvSurfaceBitmapMode::sbmDataset && !GraphicDatasetName().isEmpty()) {
        FOnline = false;
        FOnlineColor = QColor();
        if (TekKvDataset *g = dm ? dm->GetDataset(GraphicDatasetName()) : nullptr) {
            FOnline = g->GetOnLine();
            FOnlineColor = colorOf(g->GetOnLineColor());
        }
    }
}

void TekKvSurfaceTimeSeries::SetLegendVisible(bool Value)
{
    TekKvObject::SetLegendVisible(Value);
    if (IekKvSceneUi *ui = SceneUi(); ui && Value)
        ui->ShowColorScaleLegend(this, FColorScale.get());
}

bool TekKvSurfaceTimeSeries::RefreshData()
{
    // The base class can refuse the refresh; nothing has been changed at that point.
    if (!TekKvObject::RefreshData())
        return false;
    // The known steps stay when the dataset answers with none.
    TekGridTimeStepList known = std::move(FStepList);
    // A moved-from list has no guaranteed content, so it is cleared explicitly. It must be empty
    // when SaveCache runs: what is in it afterwards then comes from the dataset, and if nothing
    // came, the steps put aside are taken back.
    FStepList.clear();
    CleanUp();
    SaveCache();
    if (FStepList.empty())
        FStepList = std::move(known);
    if (LookupDataset())
        ClearExtents();
    return true;
}

void TekKvSurfaceTimeSeries::ReloadDatasets()
{
    TekKvObject::ReloadDatasets();
    RefreshData();
}

// ---------------------------------------------------------------- project XML

void TekKvSurfaceTimeSeries::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvObject::SaveXML(XMLDocument, ObjectNode);
    // The element is a handle onto the document's node, so writing through this copy changes the
    // document itself.
    QDomElement &n = ObjectNode;
    const TekTerrainLodSettings &r = TerrainSettings;
    FColorScale->SaveXML(XMLDocument, n, QStringLiteral("ColorScale"));
    XMLWriteInteger(n, QStringLiteral("ColorScaleSubSamp"), ColorScaleSubSamp);
    // Some keys differ from the field names, such as BackColor for Color and TerrainBitmapMode for
    // SurfaceBitmapMode. LoadXML reads the same keys, so renaming one means that saved projects
    // lose the setting.
    XMLWriteInteger(n, QStringLiteral("BackColor"), int(Color));
    XMLWriteInteger(n, QStringLiteral("TransparentColor"), int(TransparentColor));
    XMLWriteBool(n, QStringLiteral("ApplyTransparent"), ApplyTransparent);
    XMLWriteInteger(n, QStringLiteral("BlankAreaMargin"), BlankAreaMargin);
    XMLWriteBool(n, QStringLiteral("PreProcessedMode"), PreProcessedMode);
    XMLWriteBool(n, QStringLiteral("ShowStepText"), ShowStepText);
    XMLWriteBool(n, QStringLiteral("PreprocessShades"), PreProcessShades);
    XMLWriteString(n, QStringLiteral("GridTSDatasetName"), GridTSDatasetName());
    XMLWriteFloatDecimals(n, QStringLiteral("QualityDistance"), r.QualityDistance, 2);
    XMLWriteInteger(n, QStringLiteral("QualityStyle"), int(r.QualityStyle));
    XMLWriteInteger(n, QStringLiteral("MaxCLODTriangles"), r.MaxCLODTriangles);
    XMLWriteInteger(n, QStringLiteral("CLODPrecision"), r.CLODPrecision);
    XMLWriteInteger(n, QStringLiteral("OcclusionFrameSkip"), r.OcclusionFrameSkip);
    XMLWriteInteger(n, QStringLiteral("OcclusionTesselate"), int(r.OcclusionTesselate));
    XMLWriteInteger(n, QStringLiteral("ResolBitmapDataset"), ResolBitmapDataset);
    XMLWriteInteger(n, QStringLiteral("ResolColorScale"), ResolColorScale);
    XMLWriteInteger(n, QStringLiteral("ResolSingleColor"), ResolSingleColor);
    FGraphicExtent.SaveXML(XMLDocument, n, QStringLiteral("GraphicExtent"));
    XMLWriteString(n, QStringLiteral("GraphicDatasetName"), GraphicDatasetName());
    XMLWriteInteger(n, QStringLiteral("TerrainBitmapMode"), int(SurfaceBitmapMode));
    XMLWriteMaterial(XMLDocument, n, FMaterial, QStringLiteral("Material"));
    XMLWriteInteger(n, QStringLiteral("ShadingBrightness"), ShadingBrightness);
    // One decimal is kept, so a contrast of 38.46 comes back as 38.5.
    XMLWriteFloatDecimals(n, QStringLiteral("ShadingContrast"), ShadingContrast, 1);
    XMLWriteFloatDecimals(n, QStringLiteral("ShadingVectorX"), ShadingVectorX, 1);
    XMLWriteFloatDecimals(n, QStringLiteral("ShadingVectorY"), ShadingVectorY, 1);
    XMLWriteFloatDecimals(n, QStringLiteral("ShadingVectorZ"), ShadingVectorZ, 1);
    XMLWriteBool(n, QStringLiteral("Shading"), Shading);
    XMLWriteInteger(n, QStringLiteral("CacheFirst"), FCacheFirst);
    XMLWriteInteger(n, QStringLiteral("CacheLast"), FCacheLast);
    XMLWriteInteger(n, QStringLiteral("ProColor"), int(ProColor));
    XMLWriteInteger(n, QStringLiteral("ProLineWidth"), ProLineWidth);
}

// Reads the settings with the present values as defaults, so a key that is missing leaves its
// field unchanged. The cache range read near the end is needed by LoadCache for the earlier file
// layout, so LoadCache has to come after this.
void TekKvSurfaceTimeSeries::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvObject::LoadXML(XMLDocument, ObjectNode);
    const QChar sep = XMLDecimalSep().isNull() ? QLatin1Char('.') : XMLDecimalSep();
    const QDomElement &n = ObjectNode;
    TekTerrainLodSettings &r = TerrainSettings;
    // Returns the stored number only if it is a valid index below ACount. With a count of 2, a
    // stored 5 leaves the current value in place instead of becoming an enum value that does not
    // exist.
    auto readEnum = [&](const QString &AName, int ACurrent, int ACount) {
        const int v = XMLReadInteger(n, AName, ACurrent);
        return v >= 0 && v < ACount ? v : ACurrent;
    };
    if (!XMLFindChildNode(n, QStringLiteral("ColorScale")).isNull())
        FColorScale->LoadXML(XMLDocument, n, QStringLiteral("ColorScale"), sep);
    ColorScaleSubSamp = XMLReadInteger(n, QStringLiteral("ColorScaleSubSamp"), ColorScaleSubSamp);
    Color = TColor(XMLReadInteger(n, QStringLiteral("BackColor"), int(Color)));
    TransparentColor = TColor(XMLReadInteger(n, QStringLiteral("TransparentColor"), int(TransparentColor)));
    ApplyTransparent = XMLReadBool(n, QStringLiteral("ApplyTransparent"), ApplyTransparent);
    BlankAreaMargin = XMLReadInteger(n, QStringLiteral("BlankAreaMargin"), BlankAreaMargin);
    PreProcessedMode = XMLReadBool(n, QStringLiteral("PreProcessedMode"), PreProcessedMode);
    ShowStepText = XMLReadBool(n, QStringLiteral("ShowStepText"), ShowStepText);
    PreProcessShades = XMLReadBool(n, QStringLiteral("PreprocessShades"), PreProcessShades);
    FDSGridTS.DatasetName = XMLReadString(n, QStringLiteral("GridTSDatasetName"), GridTSDatasetName());
    r.QualityDistance = XMLReadFloat(n, QStringLiteral("QualityDistance"), r.QualityDistance, sep);
    r.QualityStyle = TekTerrainQualityStyle(readEnum(QStringLiteral("QualityStyle"), int(r.QualityStyle), 2));
    r.MaxCLODTriangles = XMLReadInteger(n, QStringLiteral("MaxCLODTriangles"), r.MaxCLODTriangles);
    r.CLODPrecision = XMLReadInteger(n, QStringLiteral("CLODPrecision"), r.CLODPrecision);
    r.OcclusionFrameSkip = XMLReadInteger(n, QStringLiteral("OcclusionFrameSkip"), r.OcclusionFrameSkip);
    r.OcclusionTesselate =
        TekTerrainOcclusionTesselate(readEnum(QStringLiteral("OcclusionTesselate"), int(r.OcclusionTesselate), 2));
    ResolBitmapDataset = XMLReadInteger(n, QStringLiteral("ResolBitmapDataset"), ResolBitmapDataset);
    ResolColorScale = XMLReadInteger(n, QStringLiteral("ResolColorScale"), ResolColorScale);
    ResolSingleColor = XMLReadInteger(n, QStringLiteral("ResolSingleColor"), ResolSingleColor);
    if (!XMLFindChildNode(n, QStringLiteral("GraphicExtent")).isNull())
        FGraphicExtent.LoadXML(XMLDocument, n, QStringLiteral("GraphicExtent"), sep);
    else if (const TekKalvoraSettings *s = ProjectSettings())
        FGraphicExtent.Assign(&s->SceneExtent());
    SetGraphicDatasetName(XMLReadString(n, QStringLiteral("GraphicDatasetName"), GraphicDatasetName()));
    SurfaceBitmapMode =
        TekKvSurfaceBitmapMode(readEnum(QStringLiteral("TerrainBitmapMode"), int(SurfaceBitmapMode), 6));
    // Older projects keep one texture size for the mode just read.
    if (const int size = XMLReadInteger(n, QStringLiteral("GroundBitmapSize"), 0); size != 0) {
        using M = TekKvSurfaceBitmapMode;
        // This has to stay behind the reading of the mode and of the separate sizes, since it
        // overrides the one that belongs to the mode.
        if (SurfaceBitmapMode == M::sbmDataset)
            ResolBitmapDataset = size;
        else if (SurfaceBitmapMode == M::sbmColorScale)
            ResolColorScale = size;
        else if (SurfaceBitmapMode == M::sbmColor)
            ResolSingleColor = size;
    }
    XMLReadMaterial(XMLDocument, n, FMaterial, QStringLiteral("Material"), sep);
    ShadingBrightness = XMLReadInteger(n, QStringLiteral("ShadingBrightness"), ShadingBrightness);
    ShadingContrast = XMLReadFloat(n, QStringLiteral("ShadingContrast"), ShadingContrast, sep);
    ShadingVectorX = XMLReadFloat(n, QStringLiteral("ShadingVectorX"), ShadingVectorX, sep);
    ShadingVectorY = XMLReadFloat(n, QStringLiteral("ShadingVectorY"), ShadingVectorY, sep);
    ShadingVectorZ = XMLReadFloat(n, QStringLiteral("ShadingVectorZ"), ShadingVectorZ, sep);
    const int units = TextureUnits();
    // With fewer than 4 known texture units shading is turned off whatever the project says.
    if (units < 0 || units >= 4)
        Shading = XMLReadBool(n, QStringLiteral("Shading"), Shading);
    else
        Shading = false;
    FCacheFirst = XMLReadInteger(n, QStringLiteral("CacheFirst"), FCacheFirst);
    FCacheLast = XMLReadInteger(n, QStringLiteral("CacheLast"), FCacheLast);
    ProColor = TColor(XMLReadInteger(n, QStringLiteral("ProColor"), int(ProColor)));
    ProLineWidth = XMLReadInteger(n, QStringLiteral("ProLineWidth"), ProLineWidth);
}

// ---------------------------------------------------------------- caches

void TekKvSurfaceTimeSeries::WriteStepListCache()
{
    TekKvCacheFile *cf = CacheManager()->GetCacheFile(StepListShortName(), true);
    if (!cf)
        return;
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
    QDomElement root = doc.createElement(QStringLiteral("StepList"));
    doc.appendChild(root);
    for (const auto &s : FStepList) {
        QDomElement step = doc.createElement(QStringLiteral("Step"));
        root.appendChild(step);
        XMLWriteFloat(step, QStringLiteral("DateTime"), dateTimeToDays(s->DateTime));
        XMLWriteString(step, QStringLiteral("Text"), s->Text);
        // The dataset's number of the step (equal to the position when all
        // steps are used).
        XMLWriteInteger(step, QStringLiteral("StepIndex"), s->StepIndex);
    }
    const QString file = cf->FileNameFull();
    // The list is written to a temporary file and put in place only once that could be opened and
    // written out, so an error in opening leaves the earlier list alone.
    const QString tmp = file + QStringLiteral(".tmp");
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw kv::EKvError(QStringLiteral("The step list cache could not be written: ") + file);
    f.write(doc.toByteArray(2));
    f.close();
    QFile::remove(file);
    if (!QFile::rename(tmp, file)) {
        QFile::remove(tmp);
        throw kv::EKvError(QStringLiteral("The step list cache could not be written: ") + file);
    }
}

// Rebuilds the step list from its XML file. A file that cannot be opened or parsed leaves the
// present list as it is, since it is cleared only after both succeeded.
void TekKvSurfaceTimeSeries::ReadStepListCache(const QString &AFileName, bool AOlderLayout, const QString &AOlderPrefix)
{
    QFile f(AFileName);
    QDomDocument doc;
    if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f))
        return;
    const QChar sep = XMLDecimalSep().isNull() ? QLatin1Char('.') : XMLDecimalSep();
    FStepList.clear();
    int j = 0;
    // The element counter j supplies the number of a step that has none stored. In the earlier
    // layout with FCacheFirst = 5, the third element has j = 2 and gets number 7, hence a file
    // name ending in 7.grd; in the present layout it gets 2.
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement(), ++j) {
        auto info = std::make_unique<TekGridTimeStepInfo>();
        // The earlier layout wrote the steps FCacheFirst to FCacheLast in
        // order, each file named by its number.
        info->StepIndex = XMLReadInteger(e, QStringLiteral("StepIndex"), AOlderLayout ? FCacheFirst + j : j);
        info->DateTime = daysToDateTime(XMLReadFloat(e, QStringLiteral("DateTime"), 0, sep));
        info->Text = XMLReadString(e, QStringLiteral("Text"), QString());
        if (AOlderLayout)
            info->Filename = AOlderPrefix + QString::number(info->StepIndex) + QStringLiteral(".grd");
        else
            info->Filename = CacheGridFileName(info->StepIndex, false);
        FStepList.push_back(std::move(info));
    }
}

// Writes the grids and then the step list to the cache. An online dataset is copied grid by grid;
// otherwise, for a project with cache version 0, the files of the earlier layout are carried over.
// In the remaining case the grids already cached are left alone and only the list is written.
void TekKvSurfaceTimeSeries::SaveCache()
{
    TekKvObject::SaveCache();
    // Counted before the refresh, because the test at the end asks whether the series had steps
    // when the call began.
    const std::size_t knownSteps = FStepList.size();
    // Without its dataset the series keeps the steps it has (from the cache).
    if (LookupDataset())
        RefreshStepList();
    TekKvDatasetGridTS *ds = FTSDataset;
    if (ds && ds->GetOnLine()) {
        // The range is stored with the project. With all steps in use, a count of 0 from the
        // dataset and 12 steps in the list give 0 to 11.
        FCacheFirst = ds->UseAllSteps ? 0 : ds->FirstStep;
        // The dataset's count is that of its last metadata refresh; the list
        // just read counts too.
        FCacheLast = ds->UseAllSteps ? std::max(ds->GridCount(), int(FStepList.size())) - 1 : ds->LastStep;
        // Every step of the list by its entry (positions, not numbers); the
        // file is named by the step's number. A grid that cannot be read
        // keeps its cached copy.
        for (int i = 0; i < int(FStepList.size()); ++i) {
            std::unique_ptr<TGrid> g = ds->GetData(*FStepList[std::size_t(i)]);
            if (!g || g->Empty())
                continue;
            const QString file = CacheGridFileName(FStepList[std::size_t(i)]->StepIndex, true);
            if (!file.isEmpty())
                SaveGridReplacing(*g, file);
        }
    } else if (CacheManager()->VersionRead() == 0) {
        const QString prefix = LocalDir() + QStringLiteral("/~") + DisplayName() + QStringLiteral("_Grid_");
        for (const auto &s : FStepList) {
            const QString old = prefix + QString::number(s->StepIndex) + QStringLiteral(".grd");
            if (!QFileInfo::exists(old))
                continue;
            try {
                std::unique_ptr<TGrid> g = OpenGridFile(old, false);
                if (g && !g->Empty()) {
                    const QString file = CacheGridFileName(s->StepIndex, true);
                    SaveGridReplacing(*g, file);
                    // The entry now names the copy in the cache, so StepGrid no longer depends on
                    // the old file.
                    s->Filename = file;
                }
            } catch (const std::exception &) {
                LogCaught(DisplayName(), QStringLiteral("SaveCache ") + old);
            }
        }
    }
    // An empty list never replaces a cached one.
    if (FStepList.empty() && knownSteps == 0 && CacheManager()->CacheFileExists(StepListShortName()))
        return;
    WriteStepListCache();
}

void TekKvSurfaceTimeSeries::LoadCache()
{
    TekKvObject::LoadCache();
    const int version = CacheManager()->VersionRead();
    if (version == 0) {
        // The earlier layout: "~<name>_Grid_<n>" files beside the project.
        const QString prefix = LocalDir() + QStringLiteral("/~") + DisplayName() + QStringLiteral("_Grid_");
        for (int n = FCacheFirst; n <= FCacheLast; ++n) {
            const QString old = prefix + QString::number(n);
            if (QFileInfo::exists(old)) {
                // QFile::rename does not overwrite an existing file, so a .grd file of that name
                // has to go first. This happens only when a file without the extension is there to
                // take its place.
                QFile::remove(old + QStringLiteral(".grd"));
                QFile::rename(old, old + QStringLiteral(".grd"));
            }
        }
        const QString xml = LocalDir() + QStringLiteral("/~") + DisplayName() + QStringLiteral(".xml");
        if (QFileInfo::exists(xml))
            ReadStepListCache(xml, true, prefix);
        // The list has to be read before this call, which carries the old grids over by its
        // entries and writes the list in the present form.
        SaveCache();
        return;
    }
    // Caches of any other version are left unread, and the step list stays as it is.
    if (version != 1)
        return;
    if (TekKvCacheFile *cf = CacheManager()->GetCacheFile(StepListShortName(), false))
        ReadStepListCache(cf->FileNameFull(), false, QString());
}

// ---------------------------------------------------------------- registration

void RegisterSurfaceTimeSeriesKvObjectClasses()
{
    // The class name is the key under which the factory is registered; the caller of the factory
    // receives a new object with the given owner.
    RegisterKvObjectClass(kClass, [](TComponent *o) -> TekKvObject * { return new TekKvSurfaceTimeSeries(o); });
}

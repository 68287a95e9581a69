#pragma once
// A surface time series: a grid time-series dataset shown as a terrain surface
// whose steps an animation shows one after another.
//
// Every step of the dataset is one 2D grid. A step that is needed becomes a
// TekSurfaceTimeStep child: a terrain of the step's grid drawn by the surface
// terrain renderer, with its own texture. Steps are built on demand and, while
// an animation plays in normal mode, released as soon as the next one is
// shown; in pre-processed mode all steps are built in advance and only
// switched visible. With PreProcessShades the shading is baked into the
// textures of pre-processed steps, which then draw without live shading;
// like every setting it reaches steps that are built after it changed
// (after CleanUp or a refresh).
//
// Steps are addressed by their position in the step list (0-based). Each
// entry also keeps the number the dataset gave it (StepIndex: its row in the
// file table), which differs from the position when the dataset lists a range
// of its steps. Cache files are named by that number; the cached step list
// keeps it, so a range that does not start at 0 comes back paired with the
// right grids.
//
// A copy of every step grid is kept in the object's cache ("STS_Grid_<n>.grd",
// Surfer 7 binary) with the step list ("STS_StepList.xml"), so the series
// still shows when the dataset's source is offline. A refresh never replaces
// a cached grid by nothing: a grid that cannot be read keeps its cached copy,
// and an online dataset that lists no steps leaves a cached list in place.
#include "kvDatasetGridTS.h"
#include "kvObject.h"
#include "kvSurfaceBitmap.h"
#include "kvSurfaceTerrain.h"
#include "qmColorScale.h"
#include "scene/kvGLMaterial.h"

#include <QHash>
#include <QImage>

#include <functional>
#include <memory>

class TekKvSurfaceTimeSeries;
class TqmGridColorFactory;

// One time step: the terrain of one step grid.
class TekSurfaceTimeStep : public TekKvObjectBase
{
public:
    explicit TekSurfaceTimeStep(TComponent *AOwner = nullptr);
    ~TekSurfaceTimeStep() override;
    QString ClassName() const override { return QStringLiteral("TekSurfaceTimeStep"); }

    TekGLTerrainRenderer *GLTerrainRenderer() const { return FGLTerrainRenderer; }
    TekKvSurfaceTimeSeries *SurfaceTimeSeries() const { return FSurfaceTimeSeries; }
    const TGrid *Grid() const { return FGrid.get(); }
    // The step's position in the step list.
    int StepIndex = 0;
    double HDSScale() const { return FHDSScale; }
    // The bump scale x 128.
    double ShadingContrast() const;
    void SetShadingContrast(double Value);

    // Takes the step's grid and computes the height scale (32767 over the
    // larger magnitude of minimum and maximum; 1 for an all-zero grid).
    void SetGrid(std::unique_ptr<TGrid> AGrid, int AVirtualNodeCount);
    void UpdateVerticalScale() override;
    // The renderer shades when the series' Shading is on.
    void ConnectToHDS();
    // Multiplies the shading as drawn into the step's texture, then draws
    // the step without live shading.
    void BakeShading();
    void MarkDirty();
    QString InfoText() const;
    void ShowInfo();

private:
    TekGLTerrainRenderer *FGLTerrainRenderer = nullptr; // child of the step
    TekKvSurfaceTimeSeries *FSurfaceTimeSeries = nullptr;
    std::unique_ptr<TGrid> FGrid;
    double FHDSScale = 1;
};

class TekKvSurfaceTimeSeries : public TekKvObject, public IekKvTimeSeries
{
public:
    explicit TekKvSurfaceTimeSeries(TComponent *AOwner = nullptr);
    ~TekKvSurfaceTimeSeries() override;
    QString ClassName() const override { return QStringLiteral("TekKvSurfaceTimeSeries"); }

    // ---- settings ----
    TqmColorScale *ColorScale() const { return FColorScale.get(); }
    int ColorScaleSubSamp = 1;
    TColor Color = 0xF0F0F0; // button face
    TColor TransparentColor = 0;
    bool ApplyTransparent = false;
    int BlankAreaMargin = 0;
    TekKvSurfaceBitmapMode SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmColor;
    int ResolBitmapDataset = 1024;
    int ResolColorScale = 1024;
    int ResolSingleColor = 256;
    // The texture size of the current mode (1024 for modes this object does
    // not paint).
    int Resolution() const;
    QString GridTSDatasetName() const { return FDSGridTS.DatasetName; }
    // A new dataset makes the cache due (written at the next project save).
    void SetGridTSDatasetName(const QString &Value);
    QString GraphicDatasetName() const { return FDSGraphic.DatasetName; }
    void SetGraphicDatasetName(const QString &Value) { FDSGraphic.DatasetName = Value; }
    TqmExtent &GraphicExtent() { return FGraphicExtent; }
    const TqmExtent &GridExtent() const { return FGridExtent; }
    const TqmExtent &VirtualExtent() const { return FVirtualExtent; }
    int VirtualNodeCount() const { return FVirtualNodeCount; }
    int VirtualTileSize() const { return FVirtualTileSize; }
    int VirtualTileCount() const { return FVirtualTileCount; }
    TGLMaterial &Material() { return FMaterial; }
    bool Shading = true;
    int ShadingBrightness = 70;
    double ShadingContrast = 30;
    double ShadingVectorX = 30, ShadingVectorY = -100, ShadingVectorZ = -130;
    int ShadingSubSampling = 0;
    // Renderer settings of new steps.
    TekTerrainLodSettings TerrainSettings;
    bool PreProcessedMode = false;
    bool PreProcessShades = false;
    bool ShowStepText = false;
    TColor ProColor = 0x1FFFFFFF; // none
    int ProLineWidth = 2;
    int CacheFirst() const { return FCacheFirst; }
    int CacheLast() const { return FCacheLast; }
    bool Initialized() const { return FInitialized; }
    bool PreProcessed() const { return FPreProcessed; }

    // ---- steps ----
    const TekGridTimeStepList &StepList() const { return FStepList; }
    // The loaded step at a position, or null.
    TekSurfaceTimeStep *LoadedStep(int APosition) const;
    int LoadedStepCount() const { return int(FTimeStepsHash.size()); }
    TGLDummyCube *GLTimeSteps() const { return FGLTimeSteps; }
    // The dataset named by GridTSDatasetName, or null.
    TekKvDatasetGridTS *LookupDataset();
    // Online: the dataset's steps; offline: the list as it is; no dataset:
    // empty.
    void RefreshStepList();
    // The caller's list filled by the dataset (left empty without one).
    void GetStepList(TekGridTimeStepList &AList);
    // The grid of a position: from the dataset when online, else from the
    // step's cached copy (or its file); null when there is none.
    std::unique_ptr<TGrid> StepGrid(int APosition);
    // Builds the step of a position (hidden), or null when its grid cannot be
    // read (reported).
    TekSurfaceTimeStep *CreateTimeStep(int APosition);
    // Builds every step in advance, with progress (Stop ends it; steps not
    // built then are built when shown).
    void PreProcessSteps();
    // Pre-processed steps get the shading baked into their textures:
    // pre-processed mode with PreProcessShades while shading is on (the
    // shading an animation switches off counts as on).
    bool BakesShading() const;
    void LoadSourceBitmap();
    const QImage &SourceBitmap() const { return FSourceBitmap; }
    // The colour provider of a mode that colours by grid (null otherwise).
    std::unique_ptr<TqmGridColorFactory> GetGridColorFactory(TGrid *AGrid) const;
    // The node extent of the first step's grid (hourglass cursor).
    void GetFirstGridExtent(TqmExtent &AExtent);
    // Value range over all steps; scanned once on first use. Raises without a
    // dataset.
    double MinValue();
    double MaxValue();

    // ---- IekKvTimeSeries ----
    void ShowStep(int StepIndex, bool IsAnimating) override;
    void HideLoadedSteps() override;
    void ShowLoadedSteps() override;
    int GetNumberOfSteps() override;
    void Initialize() override;
    void CleanUp() override;
    void BeforeAnimation() override;
    void AfterAnimation() override;
    double GetStartDateTime() override;
    double GetInterval() override;

    // ---- scene object ----
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void SaveCache() override;
    void LoadCache() override;
    bool RefreshData() override;
    void ReloadDatasets() override;
    void UpdateOnline() override;
    void UpdateVerticalScale() override;
    void UpdateExtentObject() override;
    void UpdateExtentSource() override;
    bool GetLegendEnabled() override { return SurfaceBitmapMode == TekKvSurfaceBitmapMode::sbmColorScale; }
    // Showing the legend shows the colour scale's legend window (through the
    // shower the user interface installs).
    void SetLegendVisible(bool Value) override;
    QObject *CreateEditor() override;

    // The full name of the cached grid of a step number; empty when the
    // cache holds none (with ACreate the entry is made).
    QString CacheGridFileName(int AStepNumber, bool ACreate) const;
    static QString CacheGridShortName(int AStepNumber);
    static QString StepListShortName() { return QStringLiteral("STS_StepList.xml"); }

private:
    friend class TekSurfaceTimeStep;
    void ReleaseStep(TekSurfaceTimeStep *AStep);
    void FreeAllSteps();
    void ScanValueRange();
    void WriteStepListCache();
    void ReadStepListCache(const QString &AFileName, bool AOlderLayout, const QString &AOlderPrefix);
    int TextureUnits() const;

    TGLDummyCube *FGLTimeSteps = nullptr; // owned child
    std::unique_ptr<TqmColorScale> FColorScale;
    TekDatasetHandle FDSGridTS, FDSGraphic;
    TqmExtent FGraphicExtent, FGridExtent, FVirtualExtent;
    int FVirtualNodeCount = 0, FVirtualTileSize = 0, FVirtualTileCount = 0;
    TGLMaterial FMaterial;
    double FMinValue = 1e100, FMaxValue = -1e100;
    int FCacheFirst = 0, FCacheLast = 0;
    bool FInitialized = false, FPreProcessed = false;
    TekSurfaceTimeStep *FNewTS = nullptr, *FOldTS = nullptr;
    bool FOldShading = true;
    bool FShadingSuspended = false;                  // Shading is switched off while animating
    QHash<int, TekSurfaceTimeStep *> FTimeStepsHash; // position -> loaded step
    QImage FSourceBitmap;
    TekGridTimeStepList FStepList;
    TekKvDatasetGridTS *FTSDataset = nullptr;
    bool FUpdatingExtent = false; // the extents ask again while they are empty
    bool FAnimating = false;      // a step is built for a running animation
};

// Registers the series class with the scene's class registry.
void RegisterSurfaceTimeSeriesKvObjectClasses();

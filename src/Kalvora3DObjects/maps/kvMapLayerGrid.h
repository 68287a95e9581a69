#pragma once
// Map layers whose GIS layer holds a picture: the common picture cache, grids
// of datasets and scene objects painted by value.
#include "kvMapLayer.h"

#include <QUuid>

class TGrid;
class TqmSymbols;

// Layers with a pixel GIS layer share the picture cache: the part of the
// picture that overlaps the project's scene extent, at the picture's own
// resolution (at most 2048 pixels on the longer side), with transparency kept.
class TekKvMapLayerPixelBase : public TekKvMapLayer
{
public:
    using TekKvMapLayer::TekKvMapLayer;
    void InitGISLayer() override;
    void SaveCache() override;
    void LoadCache() override;
    void SaveXML(QDomDocument &XMLDocument, QDomElement LayerNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &LayerNode, QChar AXMLDecimalSep) override;
    TkvGisLayerPixel *GISLayerPixel() const { return dynamic_cast<TkvGisLayerPixel *>(FGISLayer.get()); }
    // Where the cached picture lies.
    const TkvGisExtent &CacheExtent() const { return FCacheExtent; }
    // Size the cache picture gets for a layer picture of APicW x APicH pixels
    // over ALayer when the scene covers AScene.
    static void CacheBitmapSize(const TkvGisExtent &ALayer, int APicW, int APicH, const TkvGisExtent &AScene,
                                TkvGisExtent &AOverlap, int &AW, int &AH);

protected:
    bool LoadCachePicture(const QString &AFileName);
    TkvGisExtent FCacheExtent;
};

class TekKvMapLayerGrid : public TekKvMapLayerPixelBase
{
public:
    explicit TekKvMapLayerGrid(TekKvMap *AKvMap);
    ~TekKvMapLayerGrid() override;
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerGrid"); }
    void RefreshDataDataset() override;
    bool GetEditorEnabled() const override { return true; }
    // Dataset layers paint with their own colour scale; object layers take the object's.
    bool ColorScaleEnabled() const override { return FMapLayerBase != TekKvMapLayerBase::mlbObject; }
    void SaveXML(QDomDocument &XMLDocument, QDomElement LayerNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &LayerNode, QChar AXMLDecimalSep) override;

    // Paints the grid into a new pixel layer over its cell extent: by the colour
    // scale (at least 2 nodes), else by symbols (byte and word grids), else
    // grey; blank nodes are transparent by alpha.
    virtual void SetGISLayerGrid(TGrid *AGrid, const TqmColorScale *AColorScale, int ASubSamp,
                                 const TqmSymbols *ASymbols);
    // The picture SetGISLayerGrid installs (exposed for the layer dialogs).
    static QImage PaintGrid(TGrid *AGrid, const TqmColorScale *AColorScale, int ASubSamp, const TqmSymbols *ASymbols);

    TqmSymbols *Symbols() const { return FSymbols.get(); }
    double GridMinValue() const { return FGridMinValue; }
    double GridMaxValue() const { return FGridMaxValue; }
    double GridExtentMinX() const { return FGridExtentMinX; }
    double GridExtentMinY() const { return FGridExtentMinY; }
    double GridExtentMaxX() const { return FGridExtentMaxX; }
    double GridExtentMaxY() const { return FGridExtentMaxY; }

protected:
    void StoreGridRange(TGrid *AGrid);
    std::unique_ptr<TqmSymbols> FSymbols;
    double FGridMinValue = 0, FGridMaxValue = 0;
    double FGridExtentMinX = 0, FGridExtentMinY = 0, FGridExtentMaxX = 0, FGridExtentMaxY = 0;
};

// A scene object that offers a grid (surfaces, freeform layers).
class TekKvMapLayerGridObject : public TekKvMapLayerGrid
{
public:
    using TekKvMapLayerGrid::TekKvMapLayerGrid;
    void RefreshDataObject() override;
};

// The grid editor's tools in a map, on a layer of the grid object it edits:
// a left click with the move tool (or with Ctrl held) moves the tool's centre
// there, keeping its elevation AElevation; the move-and-apply tool applies it
// there as well, and its centre follows the pointer. Nothing unless the
// session edits AObject. True when the centre moved.
bool KvMapGridEditMouseDown(TekKvObject *AObject, int AButton, int AShift, double AEasting, double ANorthing,
                            double AElevation);
bool KvMapGridEditMouseMove(TekKvObject *AObject, double AEasting, double ANorthing, double AElevation);

// A surface: its texture as the 3D view drapes it, or, when the surface is
// itself textured with a map picture, its grid by the surface's colour scale.
class TekKvMapLayerSurface : public TekKvMapLayerGridObject
{
public:
    using TekKvMapLayerGridObject::TekKvMapLayerGridObject;
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerSurface"); }
    void RefreshDataObject() override;
    // Editing the surface from the map (the grid editor's move tools).
    void GISMouseDown(int Button, int Shift, int X, int Y, double Easting, double Northing) override;
    void GISMouseMove(int Shift, int X, int Y, double Easting, double Northing) override;
    // Bilinear resampling of a picture to AW x AH pixels (alpha kept).
    static QImage ResampleBitmap(const QImage &ASource, int AW, int AH);
};

class TekKvMapLayerFreeformLayer : public TekKvMapLayerGridObject
{
public:
    using TekKvMapLayerGridObject::TekKvMapLayerGridObject;
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerFreeformLayer"); }
    bool ColorScaleEnabled() const override { return true; }
};

class TekKvMapLayerGridTS : public TekKvMapLayerGrid
{
public:
    using TekKvMapLayerGrid::TekKvMapLayerGrid;
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerGridTS"); }
    void RefreshDataDataset() override;
    void SetGISLayerGrid(TGrid *AGrid, const TqmColorScale *AColorScale, int ASubSamp,
                         const TqmSymbols *ASymbols) override;
    void SaveXML(QDomDocument &XMLDocument, QDomElement LayerNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &LayerNode, QChar AXMLDecimalSep) override;
    int StepIndex() const { return FStepIndex; }
    void SetStepIndex(int v) { FStepIndex = v; }
    int FirstStep() const { return FFirstStep; }
    int LastStep() const { return FLastStep; }
    // The time of the shown step (days since 1899-12-30).
    double StepDateTime() const { return FStepDateTime; }

private:
    int FStepIndex = 0;
    double FStepDateTime = 0;
    int FFirstStep = 0, FLastStep = 0;
};

class TekKvGrid3D;

// One horizontal layer of a 3D grid (of a dataset or a scene object), painted
// by value like a grid; nodes that the object hides are transparent.
class TekKvMapLayerGrid3D : public TekKvMapLayerGrid
{
public:
    explicit TekKvMapLayerGrid3D(TekKvMap *AKvMap);
    ~TekKvMapLayerGrid3D() override;
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerGrid3D"); }
    void RefreshDataDataset() override;
    void RefreshDataObject() override;
    void SetGISLayerGrid(TGrid *AGrid, const TqmColorScale *AColorScale, int ASubSamp,
                         const TqmSymbols *ASymbols) override;
    void SaveXML(QDomDocument &XMLDocument, QDomElement LayerNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &LayerNode, QChar AXMLDecimalSep) override;
    // Editing the 3D grid from the map (the grid editor's move tools) at the
    // tool's present elevation.
    void GISMouseDown(int Button, int Shift, int X, int Y, double Easting, double Northing) override;
    void GISMouseMove(int Shift, int X, int Y, double Easting, double Northing) override;

    // The 2D grid of layer ASlice of a 3D grid; with AVisibility, nodes the
    // object does not show (value, region and surface limits) are blank.
    static std::unique_ptr<TGrid> SliceGrid(TGrid *AGrid, int ASlice, TekKvGrid3D *AVisibility);
    // The 2D grid of the 3D grid's values at AOffsetDepth below a slicing
    // surface (the layer holding that level at each node; blank where the
    // surface is blank or the level lies outside the grid).
    static std::unique_ptr<TGrid> SurfaceSliceGrid(TGrid *AGrid, TGrid *ASlicing, double AOffsetDepth,
                                                   TekKvGrid3D *AVisibility);

    TekKvGrid3D *KvGrid3D() const { return FKvGrid3D; }
    int GridSlice() const { return FGridSlice; }
    // Shows layer Value; with a 3D grid object, the edit session's windows
    // are told that layer's elevation.
    void SetGridSlice(int Value);
    int GridMinSlice() const { return FGridMinSlice; }
    int GridMaxSlice() const { return FGridMaxSlice; }
    double GridSliceElevation() const { return FGridSliceElevation; }
    bool GridDiscrete() const { return FGridDiscrete; }
    bool ElevationMode() const { return FElevationMode; }
    double OffsetDepth() const { return FOffsetDepth; }
    double StepInterval() const { return FStepInterval; }
    void SetStepInterval(double v) { FStepInterval = v; }
    bool EditorModal() const override { return false; }
    void SetElevationMode(bool v) { FElevationMode = v; }
    void SetOffsetDepth(double v) { FOffsetDepth = v; }
    QUuid Slicing2DGridGUID() const { return FSlicing2DGridGUID; }
    void SetSlicing2DGridGUID(const QUuid &v) { FSlicing2DGridGUID = v; }

private:
    void StoreGridProperties(TGrid *AGrid);
    TekKvGrid3D *FKvGrid3D = nullptr;
    int FGridSlice = 0, FGridMinSlice = 0, FGridMaxSlice = 0;
    double FGridSliceElevation = 0;
    bool FGridDiscrete = false;
    double FStepInterval = 1.0;
    double FOffsetDepth = 0;
    bool FElevationMode = true;
    QUuid FSlicing2DGridGUID, FCurrent2DGridGUID;
    std::unique_ptr<TGrid> FSlicing2DGrid;
    void UpdateSlicing2DGrid();
};

// A layer group of solid layers: at every node of a 2D grid the solid layer
// that holds the slicing level (a fixed elevation, or a surface lowered by a
// depth offset) paints its colour.
class TekKvMapLayerModelGroup : public TekKvMapLayerGrid
{
public:
    explicit TekKvMapLayerModelGroup(TekKvMap *AKvMap);
    ~TekKvMapLayerModelGroup() override;
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerModelGroup"); }
    bool EditorModal() const override { return false; }
    void RefreshDataObject() override;
    void SaveXML(QDomDocument &XMLDocument, QDomElement LayerNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &LayerNode, QChar AXMLDecimalSep) override;
    // The classification of the last refresh: node value k + 0.5 for solid
    // layer k, blank where no solid layer holds the level (nil before).
    TGrid *Classification() const { return FClassification.get(); }

    QUuid LayerGroupGUID() const { return FLayerGroupGUID; }
    void SetLayerGroupGUID(const QUuid &v) { FLayerGroupGUID = v; }
    QUuid Slicing2DGridGUID() const { return FSlicing2DGridGUID; }
    void SetSlicing2DGridGUID(const QUuid &v) { FSlicing2DGridGUID = v; }
    bool ElevationMode() const { return FElevationMode; }
    void SetElevationMode(bool v) { FElevationMode = v; }
    double ElevStep() const { return FElevStep; }
    void SetElevStep(double v) { FElevStep = v; }
    double Elevation() const { return FElevation; }
    void SetElevation(double v) { FElevation = v; }
    double DepthStep() const { return FDepthStep; }
    void SetDepthStep(double v) { FDepthStep = v; }
    double DepthOffset() const { return FDepthOffset; }
    void SetDepthOffset(double v) { FDepthOffset = v; }

private:
    void UpdateSlicing2DGrid();
    QUuid FLayerGroupGUID, FSlicing2DGridGUID, FCurrent2DGridGUID;
    std::unique_ptr<TGrid> FSlicing2DGrid;
    std::unique_ptr<TGrid> FClassification;
    bool FElevationMode = true;
    double FElevStep = 10, FElevation = 0, FDepthStep = 10, FDepthOffset = 0;
};

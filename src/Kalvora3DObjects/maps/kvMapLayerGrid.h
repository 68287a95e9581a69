#pragma once
// Map layers whose GIS layer holds a picture: the common picture cache, grids
// of datasets and scene objects painted by value.
#include "kvMapLayer.h"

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

// A surface: its texture as the 3D view drapes it, or, when the surface is
// itself textured with a map picture, its grid by the surface's colour scale.
class TekKvMapLayerSurface : public TekKvMapLayerGridObject
{
public:
    using TekKvMapLayerGridObject::TekKvMapLayerGridObject;
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerSurface"); }
    void RefreshDataObject() override;
    // Bilinear resampling of a picture to AW x AH pixels (alpha kept).
    static QImage ResampleBitmap(const QImage &ASource, int AW, int AH);
};

class TekKvMapLayerFreeformLayer : public TekKvMapLayerGridObject
{
public:
    using TekKvMapLayerGridObject::TekKvMapLayerGridObject;
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerFreeformLayer"); }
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

private:
    int FStepIndex = 0;
    double FStepDateTime = 0;
    int FFirstStep = 0, FLastStep = 0;
};

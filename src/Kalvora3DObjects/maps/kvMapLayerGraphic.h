#pragma once
// Picture layers of external files (images with world files, Arc ASCII and
// Surfer grids, USGS DEM, ECW) and of web map services.
#include "kvMapLayerGrid.h"

// What the "World File Editor" starts from: the picture whose world file it
// may write (a part form of the editor registry, key KvWorldFileEditorKey).
struct TekKvWorldFileRequest
{
    QString GraphicFileName;
};
inline QString KvWorldFileEditorKey()
{
    return QStringLiteral("TfWorldFileEditor");
}

// The layer of a picture dataset (its picture where its georeference puts
// it), and the base of the layers of picture files and web map services.
class TekKvMapLayerGraphic : public TekKvMapLayerPixelBase
{
public:
    using TekKvMapLayerPixelBase::TekKvMapLayerPixelBase;
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerGraphic"); }
    // The dataset's picture over its extent; a picture without its place is
    // offered to be georeferenced first. Black stays black (no transparent
    // colour). Nothing changes when the picture cannot be read or placed.
    void RefreshDataDataset() override;
    // Pictures are read only with their world file (grids need none).
    void RefreshDataExternal() override;
    // True when the picture has its world file: one written from a raster
    // ".tab" file beside it, else, when the user agrees, one made in the
    // "World File Editor".
    bool CheckWorldFile(const QString &AFileName);
    // The cache extent as four floats of the layer's node; projects that
    // kept it in a node of its own are read as well.
    void SaveXML(QDomDocument &XMLDocument, QDomElement LayerNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &LayerNode, QChar AXMLDecimalSep) override;
};

class TekKvMapLayerGraphicBMP : public TekKvMapLayerGraphic
{
public:
    using TekKvMapLayerGraphic::TekKvMapLayerGraphic;
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerGraphicBMP"); }
};

class TekKvMapLayerGraphicJPG : public TekKvMapLayerGraphic
{
public:
    using TekKvMapLayerGraphic::TekKvMapLayerGraphic;
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerGraphicJPG"); }
};

class TekKvMapLayerGraphicTIF : public TekKvMapLayerGraphic
{
public:
    using TekKvMapLayerGraphic::TekKvMapLayerGraphic;
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerGraphicTIF"); }
};

// ECW files: this platform has no ECW decoder. The layer is offline (its file
// cannot be read) and shows the picture cached when the project was saved
// where the decoder existed.
class TekKvMapLayerGraphicECW : public TekKvMapLayerGraphic
{
public:
    using TekKvMapLayerGraphic::TekKvMapLayerGraphic;
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerGraphicECW"); }
    static bool DecoderAvailable();
    bool GetOnline() const override;
    void RefreshDataExternal() override;
};

// Grids of Arc ASCII and Surfer files, coloured by value zones (grey by default).
class TekKvMapLayerGraphicASC : public TekKvMapLayerGraphic
{
public:
    using TekKvMapLayerGraphic::TekKvMapLayerGraphic;
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerGraphicASC"); }
    bool GetEditorEnabled() const override { return true; }
    void RefreshDataExternal() override;
};

class TekKvMapLayerGraphicGRD : public TekKvMapLayerGraphicASC
{
public:
    using TekKvMapLayerGraphicASC::TekKvMapLayerGraphicASC;
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerGraphicGRD"); }
    // A grid without colour zones of its own gets them from the layer's
    // colour scale when set, else the grey ramp. Not stored in the project:
    // the zones are kept with the GIS layer's configuration.
    bool UseColorScale = false;
    void RefreshDataExternal() override;
};

class TekKvMapLayerGraphicWMS : public TekKvMapLayerGraphic
{
public:
    explicit TekKvMapLayerGraphicWMS(TekKvMap *AKvMap);
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerGraphicWMS"); }
};

// The image a MapInfo raster .tab file names, confined to the .tab file's
// folder: empty when the file is not a raster .tab (at most 3000 bytes with
// Type "RASTER"), names no image, or names one outside its folder.
QString KvMapRasterTabImage(const QString &ATabFileName);

// What a .tab file means for a new map layer: not a raster reference (a
// vector TAB layer), a raster reference to an image that can be shown, or a
// raster reference that cannot be shown (Problem says why, for the user).
struct TKvMapRasterTab
{
    bool Raster = false;
    QString Image;
    QString Problem;
};
TKvMapRasterTab KvMapReadRasterTab(const QString &ATabFileName);

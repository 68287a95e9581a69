/*
 * Turns grids, surface textures and cached image files into the picture a map layer shows, and
 * keeps that picture with the project. A refresh fetches a grid or texture from the dataset
 * provider or the scene object, records its value range and extent, makes an ARGB image with
 * blanks transparent, and installs it in a fresh pixel layer. SaveCache writes the part inside the
 * scene extent as PNG, and LoadCache brings it back while the layer has no live picture. The saved
 * extent ties both together: SaveCache must run before SaveXML, and LoadXML before LoadCache.
 */
#include "kvMapLayerGrid.h"

#include "kvMap.h"
#include "kvMapDataSources.h"
#include "qmColorScale.h"
#include "qmGrid.h"
#include "qmMath.h"
#include "qmSymbols.h"
#include "qmXMLUtils.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvGridEditor.h"
#include "kvGridEditorSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvObject.h"
#include "kvSurface.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

#include <cmath>

namespace {
// Borrowed pointer, not deleted here, so the provider must outlive its use by the layers. While it
// is null, dataset refreshes return without touching the layer.
IekKvMapDatasets *g_datasets = nullptr;

// The element is passed by value, but a QDomElement is a handle to shared data, so the child still
// lands in the caller's document.
void WriteExtent(QDomElement node, const QString &name, const TkvGisExtent &e)
{
    QDomElement n = node.ownerDocument().createElement(name);
    node.appendChild(n);
    XMLWriteFloatDecimals(n, QStringLiteral("XMin"), e.XMin, -1);
    XMLWriteFloatDecimals(n, QStringLiteral("YMin"), e.YMin, -1);
    XMLWriteFloatDecimals(n, QStringLiteral("XMax"), e.XMax, -1);
    XMLWriteFloatDecimals(n, QStringLiteral("YMax"), e.YMax, -1);
}

// Numbers are read with a dot whatever decimal separator the project uses. A missing child element
// gives a default extent.
TkvGisExtent ReadExtent(const QDomElement &node, const QString &name)
{
    const QDomElement n = XMLFindChildNode(node, name);
    if (n.isNull())
        return {};
    return {XMLReadFloat(n, QStringLiteral("XMin"), 0, QLatin1Char('.')),
            XMLReadFloat(n, QStringLiteral("YMin"), 0, QLatin1Char('.')),
            XMLReadFloat(n, QStringLiteral("XMax"), 0, QLatin1Char('.')),
            XMLReadFloat(n, QStringLiteral("YMax"), 0, QLatin1Char('.'))};
}
} // namespace

IekKvMapDatasets *KvMapDatasets()
{
    return g_datasets;
}

void SetKvMapDatasets(IekKvMapDatasets *ADatasets)
{
    g_datasets = ADatasets;
}

// Default for providers without 3D grids: null means there is none, so they need not override it.
std::unique_ptr<TGrid> IekKvMapDatasets::GetGrid3D(const QString &)
{
    return nullptr;
}

std::unique_ptr<TkvGisLayerVector> IekKvMapDatasets::GetShapes(const QString &)
{
    return nullptr;
}

namespace {
TekKvMapShapesReader &ShapesReader()
{
    // A local static is built on the first call, so a reader can be set even during the static
    // initialisation of another source file.
    static TekKvMapShapesReader reader;
    return reader;
}
} // namespace

void SetKvMapShapesReader(TekKvMapShapesReader AReader)
{
    ShapesReader() = std::move(AReader);
}

// Returns a reference to the one stored reader, so a reader set later shows through a reference
// taken earlier.
const TekKvMapShapesReader &KvMapShapesReader()
{
    return ShapesReader();
}

// ---- picture cache ------------------------------------------------------------

void TekKvMapLayerPixelBase::InitGISLayer()
{
    // An existing GIS layer is kept; a pixel layer is made just when there is none, before the
    // base class sets it up.
    if (!FGISLayer)
        SetGISLayer(std::make_unique<TkvGisLayerPixel>());
    TekKvMapLayer::InitGISLayer();
}

// Scales the picture size by the share of the layer inside the scene. A 500 x 500 picture over
// 1000 x 1000 units, of which the scene covers 400 x 200, gives 200 x 100 pixels. A scene without
// width or height counts as unset, and the whole layer is taken.
void TekKvMapLayerPixelBase::CacheBitmapSize(const TkvGisExtent &ALayer, int APicW, int APicH,
                                             const TkvGisExtent &AScene, TkvGisExtent &AOverlap, int &AW, int &AH)
{
    AW = AH = 0;
    const bool scene = AScene.Width() > 0 && AScene.Height() > 0;
    AOverlap = scene ? ALayer.Intersected(AScene) : ALayer;
    // No overlap leaves the size at 0 x 0, which SaveCache takes as nothing to store.
    if (AOverlap.Width() <= 0 || AOverlap.Height() <= 0 || ALayer.Width() <= 0 || ALayer.Height() <= 0)
        return;
    // The overlap keeps the picture's own resolution.
    AW = std::max(1, static_cast<int>(RoundHalfEven(AOverlap.Width() / ALayer.Width() * APicW)));
    // An overlap of 0.3 pixel would round to 0; raising it to 1 keeps 0 as the sign of no overlap.
    AH = std::max(1, static_cast<int>(RoundHalfEven(AOverlap.Height() / ALayer.Height() * APicH)));
    LimitBitmapSize(AW, AH);
}

// Without a map or a picture it returns before touching the cache, so the file of an earlier save
// survives for a layer that could not be loaded this time.
void TekKvMapLayerPixelBase::SaveCache()
{
    TkvGisLayerPixel *p = GISLayerPixel();
    if (!p || !FKvMap || p->Picture().isNull())
        return;
    // Pictures are cached as PNG: blanks stay transparent by alpha.
    FKvMap->InitCacheFileNameShort(FCacheFileNameShort, QStringLiteral(".png"));
    TekKvCacheManager *cm = FKvMap->CacheManager();
    if (!cm)
        return;
    TekKvCacheFile *cf = cm->GetCacheFile(FCacheFileNameShort, true);
    TkvGisExtent overlap;
    int w = 0, h = 0;
    CacheBitmapSize(p->Extent(), p->Picture().width(), p->Picture().height(), GetSceneExtent(), overlap, w, h);
    // The old file goes before the size is tested, so a layer that has left the scene does not
    // keep a picture of its former overlap.
    QFile::remove(cf->FileNameFull());
    if (w <= 0 || h <= 0)
        return;
    const QImage img = p->GetBitmap(overlap, w, h);
    // QSaveFile writes to a temporary file and renames it on commit, so a failed encoding leaves
    // no half-written PNG under the cache name.
    QSaveFile out(cf->FileNameFull());
    if (!out.open(QIODevice::WriteOnly) || !img.save(&out, "PNG") || !out.commit()) {
        KvMapLog(QStringLiteral("Map layer %1: cache picture not written").arg(FDisplayName));
        return;
    }
    // Set after the commit, because the extent must describe the file just written;
    // LoadCachePicture stretches the image over it.
    FCacheExtent = overlap;
}

// Needs FCacheExtent from LoadXML, as the image file's position is taken from nowhere else. An
// unreadable image or an extent without area returns false and leaves the present layer alone.
bool TekKvMapLayerPixelBase::LoadCachePicture(const QString &AFileName)
{
    QImageReader reader(AFileName);
    const QImage img = reader.read();
    if (img.isNull() || FCacheExtent.Width() <= 0 || FCacheExtent.Height() <= 0)
        return false;
    auto p = std::make_unique<TkvGisLayerPixel>();
    p->SetPicture(img, FCacheExtent);
    // Ownership passes to the base class here and p is empty afterwards, so the following steps go
    // through FGISLayer.
    SetGISLayer(std::move(p));
    InitGISLayerNames(FGISLayer.get());
    AddGISLayerToViewer(FGISLayer.get());
    LoadGISConfig();
    RestoreHierarchyGroup();
    return true;
}

// A layer that already exists wins over the cache. Without a cache manager the version counts as
// 1, and that branch then loads nothing, so the old-format branch is entered just for a manager
// that reports version 0.
void TekKvMapLayerPixelBase::LoadCache()
{
    if (FGISLayer || !FKvMap)
        return;
    TekKvCacheManager *cm = FKvMap->CacheManager();
    const int version = cm ? cm->VersionRead() : 1;
    if (version == 1) {
        if (cm && !FCacheFileNameShort.isEmpty() && cm->CacheFileExists(FCacheFileNameShort))
            LoadCachePicture(cm->GetCacheFile(FCacheFileNameShort, false)->FileNameFull());
    } else if (version == 0) {
        const QString old = GetCacheFileName(QStringLiteral(".bmp"));
        if (QFileInfo::exists(old) && LoadCachePicture(old)) {
            // The BMP can go once its pixels are in the layer and the reader has closed it;
            // SaveCache then writes them again as PNG through the cache manager.
            QFile::remove(old);
            SaveCache();
        }
    }
}

void TekKvMapLayerPixelBase::SaveXML(QDomDocument &XMLDocument, QDomElement LayerNode)
{
    TekKvMapLayer::SaveXML(XMLDocument, LayerNode);
    WriteExtent(LayerNode, QStringLiteral("CacheExtent"), FCacheExtent);
}

void TekKvMapLayerPixelBase::LoadXML(const QDomDocument &XMLDocument, const QDomElement &LayerNode,
                                     QChar AXMLDecimalSep)
{
    TekKvMapLayer::LoadXML(XMLDocument, LayerNode, AXMLDecimalSep);
    // Must precede LoadCache, which refuses a picture while the extent has no area.
    FCacheExtent = ReadExtent(LayerNode, QStringLiteral("CacheExtent"));
}

// ---- grid layers ------------------------------------------------------------------

TekKvMapLayerGrid::TekKvMapLayerGrid(TekKvMap *AKvMap)
    : TekKvMapLayerPixelBase(AKvMap), FSymbols(std::make_unique<TqmSymbols>())
{
}

// Defined here because the header only forward-declares TqmSymbols, and unique_ptr needs the
// complete type to delete it.
TekKvMapLayerGrid::~TekKvMapLayerGrid() = default;

// Picks one colouring, with a usable colour scale ahead of symbols, then rebuilds the alpha
// channel from the grid's blank nodes. A null or empty grid gives a null image.
QImage TekKvMapLayerGrid::PaintGrid(TGrid *AGrid, const TqmColorScale *AColorScale, int ASubSamp,
                                    const TqmSymbols *ASymbols)
{
    QImage img;
    if (!AGrid || AGrid->Empty())
        return img;
    const bool useScale = AColorScale && AColorScale->ColorNodes().Count() >= 2;
    const bool useSymbols = !useScale && ASymbols && ASymbols->Count() >= 1;
    // Symbols are painted at factor 1 whatever ASubSamp says; otherwise a factor below 1 is raised
    // to 1.
    const int subSamp = useSymbols ? 1 : std::max(1, ASubSamp);
    AGrid->PaintToBitmap(img, 0, useScale ? AColorScale : nullptr, subSamp, useSymbols ? ASymbols : nullptr);
    // The loop below writes scan lines as QRgb with alpha, which needs this 32-bit format.
    img = img.convertToFormat(QImage::Format_ARGB32);
    const int nx = AGrid->NumNodesX(), ny = AGrid->NumNodesY();
    const int w = img.width(), h = img.height();
    // Alpha: blank nodes, and pixels interpolated from a blank node, are transparent.
    for (int py = 0; py < h; ++py) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(py));
        const int row = h - 1 - py;
        // Maps the pixel row to a fractional node row. With 3 node rows and 5 lines, row 1 gives 1
        // * 2 / 4 = 0.5, between nodes 0 and 1; row 2 gives exactly 1, so y0 and y1 are both 1.
        const double fy = h > 1 ? static_cast<double>(row) * (ny - 1) / (h - 1) : 0;
        const int y0 = static_cast<int>(std::floor(fy)), y1 = std::min(ny - 1, static_cast<int>(std::ceil(fy)));
        for (int px = 0; px < w; ++px) {
            bool blank;
            // One pixel per node: the node itself decides, with no neighbours involved.
            if (w == nx && h == ny) {
                blank = AGrid->NodeIsBlank(px, row);
            } else {
                const double fx = w > 1 ? static_cast<double>(px) * (nx - 1) / (w - 1) : 0;
                const int x0 = static_cast<int>(std::floor(fx)), x1 = std::min(nx - 1, static_cast<int>(std::ceil(fx)));
                // One blank corner hides the pixel, since its colour would be mixed from a node
                // without a value. On an exact node the four corners coincide.
                blank = AGrid->NodeIsBlank(x0, y0) || AGrid->NodeIsBlank(x1, y0) || AGrid->NodeIsBlank(x0, y1)
                        || AGrid->NodeIsBlank(x1, y1);
            }
            line[px] = blank ? qRgba(0, 0, 0, 0) : (line[px] | 0xFF000000u);
        }
    }
    return img;
}

// AGrid must not be null: PaintGrid accepts that, but the extent is read from the grid directly.
// The picture is painted before the old layer is unloaded, so the old one stays until its
// successor is ready.
void TekKvMapLayerGrid::SetGISLayerGrid(TGrid *AGrid, const TqmColorScale *AColorScale, int ASubSamp,
                                        const TqmSymbols *ASymbols)
{
    const QImage img = PaintGrid(AGrid, AColorScale, ASubSamp, ASymbols);
    const TkvGisExtent extent{AGrid->CellsLeft(), AGrid->CellsBottom(), AGrid->CellsRight(), AGrid->CellsTop()};
    UnloadData();
    InitGISLayer();
    if (!img.isNull() && img.width() > 0 && img.height() > 0)
        GISLayerPixel()->SetPicture(img, extent);
    AddGISLayerToViewer(FGISLayer.get());
}

// The statistics are updated first because the minimum and maximum are read from them. The extent
// is that of the cells, the same rectangle SetGISLayerGrid places the picture over.
void TekKvMapLayerGrid::StoreGridRange(TGrid *AGrid)
{
    AGrid->UpdateValueProperties(false);
    FGridMinValue = AGrid->MinValue();
    FGridMaxValue = AGrid->MaxValue();
    FGridExtentMinX = AGrid->CellsLeft();
    FGridExtentMinY = AGrid->CellsBottom();
    FGridExtentMaxX = AGrid->CellsRight();
    FGridExtentMaxY = AGrid->CellsTop();
}

// A missing or offline dataset, or one that returns no grid, leaves the layer unchanged, so a
// picture from the cache stays visible. An exception goes to UnloadAfterError instead. The grid is
// freed on return; the layer works from the painted picture.
void TekKvMapLayerGrid::RefreshDataDataset()
{
    IekKvMapDatasets *d = KvMapDatasets();
    if (!d || !d->DatasetExists(FDatasetName) || !d->DatasetOnline(FDatasetName))
        return;
    try {
        std::unique_ptr<TGrid> grid = d->GetGrid(FDatasetName);
        if (!grid)
            return;
        StoreGridRange(grid.get());
        SetGISLayerGrid(grid.get(), FColorScale.get(), FColorScaleSubSamp, FSymbols.get());
    } catch (const std::exception &e) {
        UnloadAfterError(QStringLiteral("grid of ") + FDatasetName, e);
    }
}

// Range and extent are stored so that the getters can answer after loading even if the dataset or
// object cannot be refreshed.
void TekKvMapLayerGrid::SaveXML(QDomDocument &XMLDocument, QDomElement LayerNode)
{
    TekKvMapLayerPixelBase::SaveXML(XMLDocument, LayerNode);
    XMLWriteFloatDecimals(LayerNode, QStringLiteral("GridMinValue"), FGridMinValue, -1);
    XMLWriteFloatDecimals(LayerNode, QStringLiteral("GridMaxValue"), FGridMaxValue, -1);
    XMLWriteFloatDecimals(LayerNode, QStringLiteral("GridExtentMinX"), FGridExtentMinX, -1);
    XMLWriteFloatDecimals(LayerNode, QStringLiteral("GridExtentMinY"), FGridExtentMinY, -1);
    XMLWriteFloatDecimals(LayerNode, QStringLiteral("GridExtentMaxX"), FGridExtentMaxX, -1);
    XMLWriteFloatDecimals(LayerNode, QStringLiteral("GridExtentMaxY"), FGridExtentMaxY, -1);
}

void TekKvMapLayerGrid::LoadXML(const QDomDocument &XMLDocument, const QDomElement &LayerNode, QChar AXMLDecimalSep)
{
    TekKvMapLayerPixelBase::LoadXML(XMLDocument, LayerNode, AXMLDecimalSep);
    const QChar dot = QLatin1Char('.');
    // The present value serves as the default, so a project without these entries leaves the
    // members as they are.
    FGridMinValue = XMLReadFloat(LayerNode, QStringLiteral("GridMinValue"), FGridMinValue, dot);
    FGridMaxValue = XMLReadFloat(LayerNode, QStringLiteral("GridMaxValue"), FGridMaxValue, dot);
    FGridExtentMinX = XMLReadFloat(LayerNode, QStringLiteral("GridExtentMinX"), FGridExtentMinX, dot);
    FGridExtentMinY = XMLReadFloat(LayerNode, QStringLiteral("GridExtentMinY"), FGridExtentMinY, dot);
    FGridExtentMaxX = XMLReadFloat(LayerNode, QStringLiteral("GridExtentMaxX"), FGridExtentMaxX, dot);
    FGridExtentMaxY = XMLReadFloat(LayerNode, QStringLiteral("GridExtentMaxY"), FGridExtentMaxY, dot);
}

// An object that offers no grid interface leaves the layer alone, while one that offers it but has
// no grid at present clears the layer.
void TekKvMapLayerGridObject::RefreshDataObject()
{
    auto *src = dynamic_cast<IekKvMapGridObject *>(FindKvObject());
    if (!src)
        return;
    try {
        std::unique_ptr<TGrid> grid = src->MapGrid();
        if (!grid) {
            UnloadData();
            return;
        }
        StoreGridRange(grid.get());
        const TqmColorScale *scale = src->MapColorScale();
        // Two nodes are the least PaintGrid accepts as a scale; with fewer, the layer goes on with
        // the scale it already holds.
        if (scale && scale->ColorNodes().Count() >= 2)
            FColorScale->Assign(scale);
        SetGISLayerGrid(grid.get(), FColorScale.get(), FColorScaleSubSamp, FSymbols.get());
    } catch (const std::exception &e) {
        UnloadAfterError(QStringLiteral("grid of ") + FObjectDisplayName, e);
    }
}

// ---- surfaces ---------------------------------------------------------------------

QImage TekKvMapLayerSurface::ResampleBitmap(const QImage &ASource, int AW, int AH)
{
    // Non-premultiplied ARGB lets the colour channels be blended independently of alpha.
    const QImage src = ASource.convertToFormat(QImage::Format_ARGB32);
    const int w = src.width(), h = src.height();
    if (w < 1 || h < 1 || AW < 1 || AH < 1)
        return {};
    QImage dst(AW, AH, QImage::Format_ARGB32);
    for (int y = 0; y < AH; ++y) {
        // Dividing by AH keeps the sample short of the last source row: 3 rows stretched to 4
        // sample at 0, 0.5, 1 and 1.5. The clamp on y1 matters for a source of one row, where y0 +
        // 1 does not exist.
        const float sy = static_cast<float>(y) * (h - 1) / AH;
        const int y0 = static_cast<int>(sy), y1 = std::min(h - 1, y0 + 1);
        const float fy = sy - y0;
        const auto *l0 = reinterpret_cast<const QRgb *>(src.constScanLine(y0));
        const auto *l1 = reinterpret_cast<const QRgb *>(src.constScanLine(y1));
        auto *out = reinterpret_cast<QRgb *>(dst.scanLine(y));
        for (int x = 0; x < AW; ++x) {
            const float sx = static_cast<float>(x) * (w - 1) / AW;
            const int x0 = static_cast<int>(sx), x1 = std::min(w - 1, x0 + 1);
            const float fx = sx - x0;
            // The four weights sum to 1, so a blended channel stays within 0 to 255. With fx =
            // 0.25 and fy = 0.5 they are 0.375, 0.125, 0.375 and 0.125.
            const float w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
            auto blend = [&](int (*channel)(QRgb)) {
                return static_cast<int>(std::lround(w00 * channel(l0[x0]) + w10 * channel(l0[x1])
                                                    + w01 * channel(l1[x0]) + w11 * channel(l1[x1])));
            };
            // A hidden pixel stays hidden: transparency is that of the nearest source pixel.
            const QRgb nearest = (fy < 0.5f ? l0 : l1)[fx < 0.5f ? x0 : x1];
            out[x] = qRgba(blend(qRed), blend(qGreen), blend(qBlue), qAlpha(nearest));
        }
    }
    return dst;
}

namespace {
// Gate for both mouse handlers: null unless the object is being edited, the session is not paused
// and the object is a grid object. A null argument is accepted.
IekKvGridObject *EditedGridObject(TekKvObject *AObject)
{
    if (!AObject || !AObject->Editing() || AObject->EditingPaused())
        return nullptr;
    return dynamic_cast<IekKvGridObject *>(AObject);
}
} // namespace

bool KvMapGridEditMouseDown(TekKvObject *AObject, int AButton, int AShift, double AEasting, double ANorthing,
                            double AElevation)
{
    IekKvGridObject *grid = EditedGridObject(AObject);
    if (!grid || AButton != int(Qt::LeftButton))
        return false;
    // Without the global object no tool counts as active, and just a Ctrl click can still move the
    // centre.
    const TekKvToolType tool = KalvoraGlobal() ? KalvoraGlobal()->GetActiveToolType() : TekKvToolType::ttNone;
    // Tested before the move-and-apply tool, so holding Ctrl with that tool moves the centre
    // without applying.
    if ((AShift & Qt::ControlModifier) != 0 || tool == TekKvToolType::ttGridMove) {
        grid->EditMoveTo(AEasting, ANorthing, AElevation);
        return true;
    }
    if (tool == TekKvToolType::ttGridMoveApply) {
        // The move comes first because EditApply takes no position of its own.
        grid->EditMoveTo(AEasting, ANorthing, AElevation);
        grid->EditApply();
        return true;
    }
    return false;
}

// Follows the pointer for the move-and-apply tool alone; with the plain move tool the centre stays
// where it was clicked.
bool KvMapGridEditMouseMove(TekKvObject *AObject, double AEasting, double ANorthing, double AElevation)
{
    IekKvGridObject *grid = EditedGridObject(AObject);
    if (!grid || !KalvoraGlobal() || KalvoraGlobal()->GetActiveToolType() != TekKvToolType::ttGridMoveApply)
        return false;
    grid->EditMoveTo(AEasting, ANorthing, AElevation);
    return true;
}

void TekKvMapLayerSurface::GISMouseDown(int Button, int Shift, int X, int Y, double Easting, double Northing)
{
    TekKvMapLayerGridObject::GISMouseDown(Button, Shift, X, Y, Easting, Northing);
    // If the object is not a surface the cast gives null, which EditedGridObject turns into no
    // action.
    if (FGISLayer)
        KvMapGridEditMouseDown(dynamic_cast<TekKvSurface *>(FindKvObject()), Button, Shift, Easting, Northing, 0);
}

void TekKvMapLayerSurface::GISMouseMove(int Shift, int X, int Y, double Easting, double Northing)
{
    TekKvMapLayerGridObject::GISMouseMove(Shift, X, Y, Easting, Northing);
    if (FGISLayer)
        KvMapGridEditMouseMove(dynamic_cast<TekKvSurface *>(FindKvObject()), Easting, Northing, 0);
}

// The grid belongs to the surface and is just borrowed during the call, unlike the owned grids of
// the other refreshes. An empty grid, an offline texture dataset or a missing texture clears the
// layer.
void TekKvMapLayerSurface::RefreshDataObject()
{
    auto *surface = dynamic_cast<TekKvSurface *>(FindKvObject());
    if (!surface)
        return;
    try {
        TGrid *grid = surface->Grid();
        if (!grid || grid->Empty()) {
            UnloadData();
            return;
        }
        // Done before the bitmap mode is looked at, so the range getters describe the grid even
        // when no texture can be shown.
        StoreGridRange(grid);
        using M = TekKvSurfaceBitmapMode;
        if (surface->SurfaceBitmapMode == M::sbmMap) {
            // Draped with a map picture: the map shows the grid itself, so
            // that the surface never shows its own picture again.
            FColorScale->Assign(surface->ColorScale());
            SetGISLayerGrid(grid, FColorScale.get(), FColorScaleSubSamp, FSymbols.get());
            return;
        }
        if (surface->SurfaceBitmapMode == M::sbmDataset && !surface->Online()) {
            UnloadData();
            return;
        }
        const TkvGisExtent extent{grid->CellsLeft(), grid->CellsBottom(), grid->CellsRight(), grid->CellsTop()};
        // TqmExtent takes both X limits and then both Y limits, while TkvGisExtent above takes the
        // minimum corner and then the maximum corner.
        const TqmExtent virtualExtent(extent.XMin, extent.XMax, extent.YMin, extent.YMax);
        QImage texture = surface->CreateSurfaceBitmap(true, virtualExtent);
        if (texture.isNull() || texture.width() < 1 || texture.height() < 1) {
            UnloadData();
            return;
        }
        // Textures mark the area they hide with pure black (a black that
        // shows is written as RGB(1, 0, 0)); here that area is transparent.
        texture = texture.convertToFormat(QImage::Format_ARGB32);
        // The mask ignores the alpha the texture came with: 0xFF000000 becomes transparent,
        // 0xFF010000 stays and is made opaque.
        for (int y = 0; y < texture.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(texture.scanLine(y));
            for (int x = 0; x < texture.width(); ++x)
                line[x] = (line[x] & 0x00FFFFFFu) == 0 ? qRgba(0, 0, 0, 0) : (line[x] | 0xFF000000u);
        }
        // Enlarges just when the texture is smaller both ways: 50 x 50 on a 200 x 100 grid becomes
        // 200 x 100, but 300 x 50 stays. It must follow the black test, because blending would
        // turn black edge pixels into dark colours that the test no longer recognises.
        if (texture.width() < grid->NumNodesX() && texture.height() < grid->NumNodesY())
            texture = ResampleBitmap(texture, grid->NumNodesX(), grid->NumNodesY());
        UnloadData();
        InitGISLayer();
        GISLayerPixel()->SetPicture(texture, extent);
        AddGISLayerToViewer(FGISLayer.get());
    } catch (const std::exception &e) {
        UnloadAfterError(QStringLiteral("surface ") + FObjectDisplayName, e);
    }
}

// Drops the symbols whoever calls it, so a grid series is painted by its colour scale or in grey.
void TekKvMapLayerGridTS::SetGISLayerGrid(TGrid *AGrid, const TqmColorScale *AColorScale, int ASubSamp,
                                          const TqmSymbols *)
{
    TekKvMapLayerGrid::SetGISLayerGrid(AGrid, AColorScale, ASubSamp, nullptr);
}

// Shows one step of the series. A series without steps clears the layer, while a step whose grid
// cannot be had leaves the shown picture in place.
void TekKvMapLayerGridTS::RefreshDataDataset()
{
    IekKvMapDatasets *d = KvMapDatasets();
    if (!d || !d->DatasetExists(FDatasetName) || !d->DatasetOnline(FDatasetName))
        return;
    try {
        std::vector<TekKvMapGridStep> steps;
        int first = 0, last = 0;
        if (!d->GetGridSteps(FDatasetName, steps, first, last) || steps.empty()) {
            UnloadData();
            return;
        }
        // The wanted step may come from a saved project and lie outside the present series. With
        // steps 3 to 7, a wanted 10 becomes 7 and pos becomes 4, the fifth entry. std::clamp
        // requires first <= last.
        FStepIndex = std::clamp(FStepIndex, first, last);
        const std::size_t pos = static_cast<std::size_t>(FStepIndex - first);
        // Guards against a list shorter than the reported range.
        if (pos >= steps.size())
            return;
        std::unique_ptr<TGrid> grid = d->GetGridStep(FDatasetName, steps[pos].Index);
        if (!grid)
            return;
        StoreGridRange(grid.get());
        // Taken from the list entry that supplied the grid. Time and range are also set just now,
        // so they keep describing the shown step when no grid arrives.
        FStepIndex = steps[pos].Index;
        FStepDateTime = steps[pos].DateTime;
        FFirstStep = first;
        FLastStep = last;
        SetGISLayerGrid(grid.get(), FColorScale.get(), FColorScaleSubSamp, nullptr);
    } catch (const std::exception &e) {
        UnloadAfterError(QStringLiteral("grid series ") + FDatasetName, e);
    }
}

void TekKvMapLayerGridTS::SaveXML(QDomDocument &XMLDocument, QDomElement LayerNode)
{
    TekKvMapLayerGrid::SaveXML(XMLDocument, LayerNode);
    // The step alone is stored; its time and the range of steps come from the dataset at the next
    // refresh.
    XMLWriteInteger(LayerNode, QStringLiteral("StepIndex"), FStepIndex);
}

void TekKvMapLayerGridTS::LoadXML(const QDomDocument &XMLDocument, const QDomElement &LayerNode, QChar AXMLDecimalSep)
{
    TekKvMapLayerGrid::LoadXML(XMLDocument, LayerNode, AXMLDecimalSep);
    // Not checked here, since the range of the series is unknown until RefreshDataDataset clamps
    // it.
    FStepIndex = XMLReadInteger(LayerNode, QStringLiteral("StepIndex"), FStepIndex);
}

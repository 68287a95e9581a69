/*
 * Turns a horizontal cut through a voxel model into a picture for the map's pixel layer.
 * RefreshDataObject looks the model up again and calls SetGISLayerVoxels, which has PaintVoxels
 * draw the cut over the dataset's extent at FElevation and puts the result into a fresh GIS layer.
 * FElevation and FMapBmpParams are kept between paintings and stored with the layer in XML.
 * SetElevation does not repaint by itself, so SetGISLayerVoxels has to run afterwards for the map
 * to show the new plane.
 */
#include "kvMapLayerVoxels.h"

#include "kvDataset.h"
#include "kvDatasetManager.h"
#include "kvKalvoraGlobal.h"
#include "kvSceneUi.h"
#include "kvVoxelSelectorsScene.h"
#include "kvVoxelEditParams.h"
#include "kvVoxels.h"
#include "qmVoxels.h"
#include "qmXMLUtils.h"

#include <QPainter>

#include <cmath>

TekKvMapLayerVoxels::TekKvMapLayerVoxels(TekKvMap *AKvMap)
    : TekKvMapLayerPixelBase(AKvMap), FMapBmpParams(std::make_unique<TekKvVoxelMapBmpParams>())
{
}

// Defaulted here because the header just forward declares TekKvVoxelMapBmpParams, and unique_ptr
// needs the complete type to delete it.
TekKvMapLayerVoxels::~TekKvMapLayerVoxels() = default;

// Returns a null image without a model or when the model paints nothing, so callers have to test
// for that.
QImage TekKvMapLayerVoxels::PaintVoxels(TekKvVoxels *AVoxels, double AMinX, double AMaxX, double AMinY, double AMaxY,
                                        double AElevation, const TekKvVoxelMapBmpParams &AParams)
{
    QImage img;
    if (!AVoxels)
        return img;
    AVoxels->PaintToBitmap(img, AMinX, AMaxX, AMinY, AMaxY, AElevation, AParams);
    if (img.isNull())
        return img;
    // Coverage of the same rectangles (outlines included), so that only the
    // background becomes transparent.
    QImage mask(img.size(), QImage::Format_Grayscale8);
    // 0 stands for background. Without a root node or a cut voxel the mask stays 0 and the whole
    // picture ends up transparent.
    mask.fill(0);
    TqmVoxels &voxels = AVoxels->Voxels();
    TqmVoxelDict dict(false);
    if (TqmVoxelOctreeNode *root = voxels.RootNode())
        voxels.QueryVoxelsV_HorizontalPlane(dict, root, AMinX, AMaxX, AMinY, AMaxY, AElevation);
    if (dict.Count() > 0) {
        QPainter p(&mask);
        // Pixels per map unit, from the size PaintToBitmap gave the picture; the maxima must
        // differ from the minima. With 200 pixels over 100 units sx is 2, so a voxel from 10 to 15
        // units right of AMinX gets x1 = 20 and x2 = 30.
        const double sx = img.width() / (AMaxX - AMinX), sy = img.height() / (AMaxY - AMinY);
        const int pen = AParams.NodePenWidth;
        p.setBrush(Qt::white);
        // A pen of width 0 is cosmetic in Qt and still draws one pixel, so the outline counts as
        // covered in either case.
        p.setPen(pen == 0 ? QPen(Qt::white, 0) : QPen(Qt::white, pen));
        auto round = [](double v) { return static_cast<int>(std::nearbyint(v)); };
        dict.ForEach([&](TqmVoxel *v) {
            const TqmExtent &e = v->Extent();
            const int x1 = round((e.MinX() - AMinX) * sx), x2 = round((e.MaxX() - AMinX) * sx);
            // Image rows run downwards while northing runs upwards, so rows are measured from
            // AMaxY and the voxel's MaxY gives its top row.
            const int y1 = round((AMaxY - e.MaxY()) * sy), y2 = round((AMaxY - e.MinY()) * sy);
            // Both corner points belong to a QRect, hence the minus 1: edges 20 and 30 give a
            // rectangle of pixels 20 to 29.
            p.drawRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
        });
    }
    // The loop below reads each row as 32-bit QRgb values and writes alpha, so the format must be
    // ARGB32 before the cast.
    img = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        const uchar *m = mask.constScanLine(y);
        for (int x = 0; x < img.width(); ++x)
            if (m[x] == 0)
                line[x] = qRgba(0, 0, 0, 0);
    }
    return img;
}

void TekKvMapLayerVoxels::SetElevation(double AElevation)
{
    FElevation = AElevation;
    if (FKvVoxels)
        if (IekKvSceneUi *ui = SceneUi())
            ui->ElevationMoved(AElevation);
}

void TekKvMapLayerVoxels::GISMouseDown(int Button, int Shift, int X, int Y, double Easting, double Northing)
{
    TekKvMapLayerPixelBase::GISMouseDown(Button, Shift, X, Y, Easting, Northing);
    // Past this test there is a running, unpaused edit session and the left button was pressed
    // with the freeform move tool. The base class has already handled the press, whatever the
    // outcome here.
    if (!FGISLayer || !FKvVoxels || !FKvVoxels->Editing() || FKvVoxels->EditingPaused() || Button != int(Qt::LeftButton)
        || !KalvoraGlobal() || KalvoraGlobal()->GetActiveToolType() != TekKvToolType::ttVoxelMoveFreeform)
        return;
    TekVoxelSelectorSet *set = FKvVoxels->Edit_SelectorSet();
    FKvVoxels->Edit_SelectorFreeformFileMoveTo(Easting, Northing, set ? set->FreeformFile().Elevation : 0);
}

void TekKvMapLayerVoxels::SetGISLayerVoxels()
{
    if (!FKvVoxels)
        return;
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    TekKvDataset *ds = dm ? dm->GetDataset(FKvVoxels->DatasetName()) : nullptr;
    if (!ds)
        return; // the picture stays
    const TqmExtent &e = ds->GetExtent();
    // Painted before UnloadData, so the old layer is still in place while the model draws.
    const QImage img = PaintVoxels(FKvVoxels, e.MinX(), e.MaxX(), e.MinY(), e.MaxY(), FElevation, *FMapBmpParams);
    UnloadData();
    InitGISLayer();
    // Without a usable picture the new, empty layer is still added to the viewer.
    if (!img.isNull() && img.width() > 0 && img.height() > 0)
        GISLayerPixel()->SetPicture(img, TkvGisExtent{e.MinX(), e.MinY(), e.MaxX(), e.MaxY()});
    AddGISLayerToViewer(FGISLayer.get());
}

void TekKvMapLayerVoxels::RefreshDataObject()
{
    // Looked up anew on each refresh; the pointer becomes null when the object is gone or is not a
    // voxel model.
    FKvVoxels = dynamic_cast<TekKvVoxels *>(FindKvObject());
    try {
        if (!FKvVoxels) {
            UnloadData();
            return;
        }
        // These members record the model's own extent and keep their last values when it has none.
        // The painting does not use them; it takes the dataset's extent.
        if (const TqmExtent *e = FKvVoxels->ExtentObject()) {
            FExtentMinX = e->MinX();
            FExtentMaxX = e->MaxX();
            FExtentMinY = e->MinY();
            FExtentMaxY = e->MaxY();
        }
        SetGISLayerVoxels();
    } catch (const std::exception &e) {
        UnloadAfterError(QStringLiteral("object ") + FObjectDisplayName, e);
    }
}

void TekKvMapLayerVoxels::SaveXML(QDomDocument &XMLDocument, QDomElement LayerNode)
{
    TekKvMapLayerPixelBase::SaveXML(XMLDocument, LayerNode);
    XMLWriteFloat(LayerNode, QStringLiteral("ExtentMinX"), FExtentMinX);
    XMLWriteFloat(LayerNode, QStringLiteral("ExtentMaxX"), FExtentMaxX);
    XMLWriteFloat(LayerNode, QStringLiteral("ExtentMinY"), FExtentMinY);
    XMLWriteFloat(LayerNode, QStringLiteral("ExtentMaxY"), FExtentMaxY);
    XMLWriteFloat(LayerNode, QStringLiteral("Elevation"), FElevation);
    FMapBmpParams->SaveXML(XMLDocument, LayerNode, QStringLiteral("MapBmpParams"));
}

void TekKvMapLayerVoxels::LoadXML(const QDomDocument &XMLDocument, const QDomElement &LayerNode, QChar AXMLDecimalSep)
{
    TekKvMapLayerPixelBase::LoadXML(XMLDocument, LayerNode, AXMLDecimalSep);
    FExtentMinX = XMLReadFloat(LayerNode, QStringLiteral("ExtentMinX"), FExtentMinX, AXMLDecimalSep);
    FExtentMaxX = XMLReadFloat(LayerNode, QStringLiteral("ExtentMaxX"), FExtentMaxX, AXMLDecimalSep);
    FExtentMinY = XMLReadFloat(LayerNode, QStringLiteral("ExtentMinY"), FExtentMinY, AXMLDecimalSep);
    FExtentMaxY = XMLReadFloat(LayerNode, QStringLiteral("ExtentMaxY"), FExtentMaxY, AXMLDecimalSep);
    FElevation = XMLReadFloat(LayerNode, QStringLiteral("Elevation"), FElevation, AXMLDecimalSep);
    // A layer node without this element leaves the current paint parameters as they are.
    if (!LayerNode.firstChildElement(QStringLiteral("MapBmpParams")).isNull())
        FMapBmpParams->LoadXML(XMLDocument, LayerNode, QStringLiteral("MapBmpParams"));
}

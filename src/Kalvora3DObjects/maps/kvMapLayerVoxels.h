#pragma once
// The map layer of a voxel model: the voxels cut by a horizontal plane, as
// rectangles in their colours over a transparent background.
#include "kvMapLayerGrid.h"

#include <memory>

class TekKvVoxels;
class TekKvVoxelMapBmpParams;

class TekKvMapLayerVoxels : public TekKvMapLayerPixelBase
{
public:
    explicit TekKvMapLayerVoxels(TekKvMap *AKvMap);
    ~TekKvMapLayerVoxels() override;
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerVoxels"); }
    void RefreshDataObject() override;
    bool GetEditorEnabled() const override { return true; }
    void SaveXML(QDomDocument &XMLDocument, QDomElement LayerNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &LayerNode, QChar AXMLDecimalSep) override;

    // Paints the cut at Elevation over the voxel dataset's extent into the
    // GIS layer; the picture stays when the model has no voxel dataset.
    void SetGISLayerVoxels();
    // The cut of the model over the rectangle: the model's own picture, with
    // every pixel that no cut voxel covers transparent (a black voxel shows).
    static QImage PaintVoxels(TekKvVoxels *AVoxels, double AMinX, double AMaxX, double AMinY, double AMaxY,
                              double AElevation, const TekKvVoxelMapBmpParams &AParams);

    TekKvVoxels *KvVoxels() const { return FKvVoxels; }
    double Elevation() const { return FElevation; }
    // The cutting plane; with a voxel model, the edit session's windows are
    // told the elevation.
    void SetElevation(double AElevation);
    // "Move Freeform Tool" in the map, during the session on this layer's
    // model: the freeform file's mesh moves to the click, at its elevation.
    void GISMouseDown(int Button, int Shift, int X, int Y, double Easting, double Northing) override;
    TekKvVoxelMapBmpParams &MapBmpParams() { return *FMapBmpParams; }
    double ExtentMinX() const { return FExtentMinX; }
    double ExtentMaxX() const { return FExtentMaxX; }
    double ExtentMinY() const { return FExtentMinY; }
    double ExtentMaxY() const { return FExtentMaxY; }

private:
    TekKvVoxels *FKvVoxels = nullptr;
    double FExtentMinX = 0, FExtentMaxX = 0, FExtentMinY = 0, FExtentMaxY = 0;
    double FElevation = 0;
    std::unique_ptr<TekKvVoxelMapBmpParams> FMapBmpParams;
};

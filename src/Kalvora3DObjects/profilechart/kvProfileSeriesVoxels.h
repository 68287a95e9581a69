#pragma once
// Voxel models in the profile: one filled rectangle per voxel cut by the
// vertical plane of each profile segment, as wide as the part of the segment
// inside the voxel and as high as the voxel. Each polygon carries its voxel's
// ID as text, by which it is mapped back to the voxel.
#include "kvProfileSeries.h"

#include <cstdint>

class TekKvVoxels;
class TqmVoxel;

class TekChartSeriesVoxels : public TekChartSeriesPolygons
{
public:
    using TekChartSeriesPolygons::TekChartSeriesPolygons;
    TekKvVoxels *KvVoxels = nullptr;
};

class TekKvProfileSeriesVoxels : public TekKvProfileSeries
{
public:
    TekKvVoxels *KvVoxels() const { return FKvVoxels; }
    void SetKvObject(TekKvObject *AObject) override;
    void UpdateSeries() override;
    void SeriesMouseDown(TekChartSeries *ASeries, int AValueIndex, Qt::MouseButton AButton,
                         Qt::KeyboardModifiers AShift, int X, int Y) override;
    // Edits of the voxel model in a session: moves the mesh-file selector to
    // the mouse, or picks 3D-grid nodes or voxels below the mouse for the
    // pick selectors.
    void ChartMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int X, int Y, double ADistance,
                        double AElevation) override;
    void ShowMouseStatus() override;
    void ShowInfo() override;
    int SeriesOrderGroup(const TekChartSeries *ASeries, const TekKvObject *AEdited) const override;

    // The voxel of a polygon; nullptr when there is none.
    TqmVoxel *GetVoxel(int AValueIndex, const TekChartSeries *AChartSeries) const;
    // Recolours the polygons by the voxels' selection (shapes stay, no new query).
    void VoxelSelectionChanged(const TekKvVoxels *AKvVoxels);

    TekChartSeriesVoxels *CellSeries() const;
    TqmVoxel *ClickedVoxel = nullptr;

private:
    TColor VoxelColor(const TqmVoxel &AVoxel) const;
    TekKvVoxels *FKvVoxels = nullptr;
};

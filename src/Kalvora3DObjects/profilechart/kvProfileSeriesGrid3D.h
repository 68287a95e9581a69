#pragma once
// 3D grids in the profile: one filled rectangle per grid cell on the vertical
// plane of each profile segment, sampled along the segment in steps of the
// grid's X node spacing in every layer (only the cells the profile line
// crosses are read), coloured like the grid's node points; plus the grid
// editor's preview of the nodes it would change.
#include "kvProfileSeries.h"

class TGrid;
class TekKvGrid3D;
class TqmCoords;

class TekChartSeriesGrid3D : public TekChartSeriesPolygons
{
public:
    using TekChartSeriesPolygons::TekChartSeriesPolygons;
    TekKvGrid3D *KvGrid3D = nullptr;
};

class TekKvProfileSeriesGrid3D : public TekKvProfileSeries
{
public:
    TekKvGrid3D *KvGrid3D() const { return FKvGrid3D; }
    void SetKvObject(TekKvObject *AObject) override;
    void UpdateSeries() override;
    void ShowMouseStatus() override;
    void ShowInfo() override;
    int GetTransparency() override;
    // Editing from the chart while the session edits this grid (left button):
    // the grid editor's shape moved to the mouse (and applied with the
    // move-and-apply tool), a value or symbol picked from what lies under
    // the mouse, or the nodes of another grid selected.
    void ChartMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int X, int Y, double ADistance,
                        double AElevation) override;
    // The shape follows the mouse with the move-and-apply tool; with the
    // left button held it is applied at every step (painting by dragging).
    void ChartMouseMove() override;
    void EditorStopping(TekKvObject *AEditedObject) override;
    int SeriesOrderGroup(const TekChartSeries *ASeries, const TekKvObject *AEdited) const override;
    // Redraws the grid editor's preview while it edits this grid.
    void Grid3DPreviewChanged(TekKvGrid3D *AGrid3D);

    // Marks with 1 in AOnOffGrid (a grid of the 3D grid's geometry) every
    // cell of the profile band and returns the index box examined; false
    // when the profile has no node.
    bool GetGrid3DProfile(TGrid *AOnOffGrid, int &AStartX, int &AStopX, int &AStartY, int &AStopY, int &AStartZ,
                          int &AStopZ);
    // The same for the cells of the band whose position in the profile
    // (distance, elevation) lies inside APolygon (easting the distance,
    // elevation the elevation); the layers examined are
    // those of the polygon's elevation range. Nothing is marked without a
    // polygon.
    bool GetGrid3DPolygon(const TGrid *AGrid, TGrid *AOnOffGrid, const TqmCoords *APolygon, int &AStartX, int &AStopX,
                          int &AStartY, int &AStopY, int &AStartZ, int &AStopZ);

    // The cell series (nullptr before the first update).
    TekChartSeriesGrid3D *CellSeries() const;
    // The edit preview (nullptr until a preview was shown).
    TekChartSeriesLine *PreviewSeries() const;

private:
    bool EditingThis() const;
    void MoveShapeToMouse(bool AApply);
    void PickFromBelowMouse();
    bool MarkBand(const TGrid *AGrid, TGrid *AOnOffGrid, const TqmCoords *APolygon, bool AUsePolygon, int &AStartX,
                  int &AStopX, int &AStartY, int &AStopY, int &AStartZ, int &AStopZ);
    TekKvGrid3D *FKvGrid3D = nullptr;
};

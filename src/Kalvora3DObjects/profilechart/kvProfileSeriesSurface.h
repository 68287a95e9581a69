#pragma once
// Surfaces in the profile: the surface's grid sampled along the profile as a
// line at its elevation, coloured like the surface (one colour or its 3D
// colours), with gaps where the grid is blank; in the top plot when the
// surface is a top-plot object.
#include "kvProfileSeries.h"

class TekKvSurface;

class TekChartSeriesSurface : public TekChartSeriesLine
{
public:
    using TekChartSeriesLine::TekChartSeriesLine;
    TekKvSurface *KvSurface = nullptr;
};

class TekKvProfileSeriesSurface : public TekKvProfileSeries
{
public:
    TekKvSurface *KvSurface() const { return FKvSurface; }
    void SetKvObject(TekKvObject *AObject) override;
    void UpdateSeries() override;
    void ShowMouseStatus() override;
    void ShowInfo() override;
    // Editing from the chart while the session edits this surface (left
    // button): the grid editor's tool moved to the mouse, and applied there
    // with the move-and-apply tool, whose tool then follows the mouse.
    void ChartMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int X, int Y, double ADistance,
                        double AElevation) override;
    void ChartMouseMove() override;
    int SeriesOrderGroup(const TekChartSeries *ASeries, const TekKvObject *AEdited) const override;
    void EditorStopping(TekKvObject *AEditedObject) override;
    // Shows the nodes the grid editor would change, while it edits this surface.
    void SurfacePreviewChanged(TekKvSurface *ASurface);
    // The line series (nullptr before the first update).
    TekChartSeriesSurface *LineSeries() const;
    // The edit preview (nullptr until a preview was shown).
    TekChartSeriesLine *PreviewSeries() const;

private:
    bool EditingThis() const;
    void MoveToolToMouse(bool AApply);
    TekKvSurface *FKvSurface = nullptr;
};

/*
 * Samples one surface's grid along the profile into a coloured line and, while that surface is
 * being edited, lays points over it at the heights its changed nodes would get. UpdateSeries fills
 * the line and then calls SurfacePreviewChanged, which builds the points as a second series from
 * the surface's pending node changes. Both series are found again by their position in the series
 * list, line first. The chart's mouse handlers pass the mouse position to the surface's editing
 * tool, then either apply the edit or refresh the points.
 */
#include "kvProfileSeriesSurface.h"

#include "kvFenceProfile.h"
#include "kvProfileChartCore.h"
#include "kvSceneUi.h"
#include "kvSurface.h"
#include "qmGrid.h"
#include "qmGridColorFactory.h"
#include "qmMath.h"
#include "qmTypes.h"

#include <cmath>

namespace {
Qt::PenStyle PenStyleOf(int AStyle)
{
    switch (AStyle) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}
} // namespace

// An object of another type leaves FKvSurface null; the other methods test for that and do
// nothing, apart from UpdateSeries, which still empties an existing line.
void TekKvProfileSeriesSurface::SetKvObject(TekKvObject *AObject)
{
    TekKvProfileSeries::SetKvObject(AObject);
    FKvSurface = dynamic_cast<TekKvSurface *>(AObject);
}

// Item 0 is the line because UpdateSeries adds it before it asks for the preview; a series
// inserted ahead of it would make the cast fail or find the wrong one.
TekChartSeriesSurface *TekKvProfileSeriesSurface::LineSeries() const
{
    return ChartSeriesList().Count() > 0 ? dynamic_cast<TekChartSeriesSurface *>(ChartSeriesList().Items(0)) : nullptr;
}

void TekKvProfileSeriesSurface::UpdateSeries()
{
    TekChartSeriesSurface *line = LineSeries();
    if (line)
        line->Clear();
    if (!FKvSurface)
        return;
    // The left or right flag counts only for a top-plot surface; otherwise the line goes to the
    // main profile whatever the flag says.
    const TekChartSeriesPlace place = !FKvSurface->IsTopPlot()      ? TekChartSeriesPlace::Profile
                                      : FKvSurface->IsTopPlotLeft() ? TekChartSeriesPlace::TopPlotLeft
                                                                    : TekChartSeriesPlace::TopPlotRight;
    if (!line) {
        auto made = std::make_unique<TekChartSeriesSurface>(this);
        made->KvSurface = FKvSurface;
        made->Title = FKvSurface->DisplayName();
        made->Place = place;
        line = ChartSeriesList().Add(std::move(made));
    }
    // Set again for a line kept from an earlier update, since the surface may have moved between
    // the profile and a top plot since then.
    line->Place = place;
    line->Color = FKvSurface->Color;
    line->PenWidth = FKvSurface->ProLineWidth;
    line->Active = FKvSurface->ProLineVisible;
    line->PenStyle = PenStyleOf(FKvSurface->ProLineStyle);

    TGrid *grid = FKvSurface->Grid();
    if (!grid || !Profile)
        return;
    TqmCoords samples;
    SampleGridAlongProfile(grid, Profile, samples, Orthogonal());
    std::unique_ptr<TqmGridColorFactory> colors;
    if (FKvSurface->ProColorMode == TekKvSurfaceProColorMode::spc3D)
        colors = FKvSurface->GetGridColorFactory();
    // Covers both the one-colour mode and a 3D mode for which no factory was returned, so the loop
    // below can use colors without a test.
    if (!colors)
        colors = std::make_unique<TqmGridColorFactorySingle>(grid, FKvSurface->Color);
    for (const TqmCoord *c : samples) {
        // A blank sample is added without a colour instead of being skipped; leaving it out would
        // join its neighbours across the hole.
        const bool blank = grid->IsBlankValue(c->Elevation());
        line->AddXY(c->Value(), c->Elevation(), blank ? clNone : colors->GetColor(c->Easting(), c->Northing()));
    }
    SurfacePreviewChanged(FKvSurface);
}

TekChartSeriesLine *TekKvProfileSeriesSurface::PreviewSeries() const
{
    return ChartSeriesList().Count() > 1 ? dynamic_cast<TekChartSeriesLine *>(ChartSeriesList().Items(1)) : nullptr;
}

// Passes its own surface, so the points are cleared if the scene no longer reports an edited
// object, and rebuilt if it still reports this one.
void TekKvProfileSeriesSurface::EditorStopping(TekKvObject *)
{
    SurfacePreviewChanged(FKvSurface);
}

// With nothing being edited the points are cleared, with another object being edited they are left
// alone, and with this surface being edited they are rebuilt from its current changes.
void TekKvProfileSeriesSurface::SurfacePreviewChanged(TekKvSurface *ASurface)
{
    if (!FKvSurface || ASurface != FKvSurface)
        return;
    TekKvObject *edited = SceneUi() ? SceneUi()->EditedObject() : nullptr;
    TekChartSeriesLine *preview = PreviewSeries();
    if (!edited) {
        if (preview)
            preview->Clear();
        return;
    }
    if (edited != FKvSurface)
        return;
    if (preview)
        preview->Clear();
    else {
        auto made = std::make_unique<TekChartSeriesLine>(this);
        made->Title = FKvSurface->DisplayName();
        made->Color = 0xFFFF00;
        made->LineVisible = false;
        made->PointSize = 3;
        if (TekChartSeriesSurface *line = LineSeries())
            made->Place = line->Place;
        preview = ChartSeriesList().Add(std::move(made));
    }
    if (TekChartSeriesSurface *line = LineSeries())
        preview->Place = line->Place;
    const TGrid *grid = FKvSurface->Grid();
    const TekEditNodeChanges *changes = FKvSurface->EditNodeChanges();
    if (!grid || !changes || !Profile)
        return;
    // How far a node may lie from the profile and still be shown. Without orthogonal sampling it
    // is one X node spacing: at a spacing of 10, a node 9.9 away is shown and one exactly 10 away
    // is not.
    const double band = Orthogonal() ? Profile->OrthoBuffer() : grid->NodeSpacingX();
    const double shift = XShift();
    for (const TekKvFenceSegment *seg : Segments()) {
        // A segment without length gives no direction to project on; written this way round, the
        // test also skips a length that is not a number.
        if (!(seg->LengthSegment() > 0))
            continue;
        const TCoordDblXY b{seg->BeginX(), seg->BeginY()}, e{seg->EndX(), seg->EndY()};
        for (const TekEditNodeChange &c : changes->Data()) {
            if (!c.CanPreview)
                continue;
            TCoordDblXY foot{};
            bool onSegment = false;
            double dist = 0;
            ProjectPointOnLine(TCoordDblXY{c.NodeX, c.NodeY}, b, e, foot, onSegment, dist, 0.5);
            // The point sits at the foot of the node's perpendicular, measured along the whole
            // profile. For a segment beginning at 100 with the foot 18 and 24 away in X and Y,
            // hypot gives 30, so the point lands at 130 less the shift. A node near a bend can
            // match two segments and is then added for each.
            if (onSegment && std::abs(dist) < band)
                preview->AddXY(seg->BeginOnFence() + std::hypot(foot.X - b.X, foot.Y - b.Y) - shift, c.NodeZPreview);
        }
    }
}

void TekKvProfileSeriesSurface::ShowMouseStatus()
{
    if (!IsBelowMouse || !FKvSurface || !ProfileChart)
        return;
    ProfileChart->MouseObject = FKvSurface;
    QString text = ProfileChart->GetMouseCoordString() + QStringLiteral("  ") + FKvSurface->DisplayName();
    const QString more = FKvSurface->GetMouseStatusText(ProfileChart->MouseEasting, ProfileChart->MouseNorthing);
    if (!more.isEmpty())
        text += QStringLiteral("  ") + more;
    ShowStatusText(text);
}

// Also guarantees that FKvSurface and ProfileChart are set, which MoveToolToMouse relies on
// without testing.
bool TekKvProfileSeriesSurface::EditingThis() const
{
    return FKvSurface && ProfileChart && FKvSurface->Editing() && !FKvSurface->EditingPaused();
}

// Call only after EditingThis has returned true. EditApply is given no position, so the tool has
// to be moved first.
void TekKvProfileSeriesSurface::MoveToolToMouse(bool AApply)
{
    FKvSurface->EditMoveTo(ProfileChart->MouseEasting, ProfileChart->MouseNorthing, ProfileChart->MouseElevation);
    if (AApply)
        FKvSurface->EditApply();
    else
        SurfacePreviewChanged(FKvSurface);
    ProfileChart->InvalidateChart();
}

void TekKvProfileSeriesSurface::ChartMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers, int, int, double, double)
{
    if (AButton != Qt::LeftButton || !EditingThis())
        return;
    using T = TekKvProfileChartCore::TEditTool;
    if (ProfileChart->EditTool == T::etGridMove)
        MoveToolToMouse(false);
    else if (ProfileChart->EditTool == T::etGridMoveApply)
        MoveToolToMouse(true);
}

void TekKvProfileSeriesSurface::ChartMouseMove()
{
    // Passes false, so moving the mouse shifts the tool and its preview but never applies the
    // edit; that takes a click.
    if (EditingThis() && ProfileChart->EditTool == TekKvProfileChartCore::TEditTool::etGridMoveApply)
        MoveToolToMouse(false);
}

void TekKvProfileSeriesSurface::ShowInfo()
{
    if (FKvSurface)
        FKvSurface->ShowInfo();
}

int TekKvProfileSeriesSurface::SeriesOrderGroup(const TekChartSeries *, const TekKvObject *AEdited) const
{
    // The null test keeps a missing surface from matching a null AEdited and being ranked as the
    // edited one.
    return FKvSurface && FKvSurface == AEdited ? 11 : 10;
}

/*
 * Places the cylinder by its plan position and builds its one bar anew on each update; an object
 * of another type leaves the cast null and the chart without a bar.
 */
#include "kvProfileSeriesCylinderZ.h"

#include "kvCylinders.h"
#include "kvFence.h"
#include "kvFenceProfile.h"

#include <cmath>

void TekKvProfileSeriesCylinderZ::SetKvObject(TekKvObject *AObject)
{
    TekKvProfileSeries::SetKvObject(AObject);
    FKvCylinderZ = dynamic_cast<TekKvCylinderZ *>(AObject);
}

void TekKvProfileSeriesCylinderZ::UpdateSeries()
{
    // Cleared before the checks, so a cylinder that has left the band loses its old bar.
    ChartSeriesList().Clear();
    if (!FKvCylinderZ || !Profile)
        return;
    // The default buffer on the main chart: a cylinder has no buffer entry.
    const double buffer = Orthogonal() ? Profile->OrthoBuffer() : Profile->GetDefaultBuffer();
    const TekProfilePlacement p =
        PlaceOnProfile(Segments(), FKvCylinderZ->Easting(), FKvCylinderZ->Northing(), buffer, XShift());
    if (!p.Placed)
        return;
    auto made = std::make_unique<TekChartSeriesBars>(this);
    made->Title = FKvCylinderZ->DisplayName();
    made->BarWidth = int(std::lround(FKvCylinderZ->Radius()));
    made->PenVisible = true;
    // The bar hangs from this origin down to the MinZ value added below.
    made->YOrigin = FKvCylinderZ->MaxZ();
    made->Transparency = 0;
    TekChartSeriesBars *s = ChartSeriesList().Add(std::move(made));
    s->AddBar(p.X, FKvCylinderZ->MinZ(), FKvCylinderZ->ProfileColor());
}

/*
 * Rebuilds the lines of a surface time series from scratch on each update, sampling the grid of
 * each usable step along the profile. Every line carries a pointer to its step, which a click
 * stores for a later information request. That pointer is checked against the steps the series
 * still holds before it is used, because a step may be gone by then.
 */
#include "kvProfileSeriesSurfaceTS.h"

#include "kvProfileChartCore.h"
#include "kvSurfaceTimeSeries.h"
#include "qmGrid.h"
#include "qmTypes.h"

namespace {
// The automatic colours, by the builder's place in the chart.
const TColor kAutoColors[] = {0x0000FF, 0x008000, 0x00FFFF, 0xFF0000, 0x808000,
                              0x800080, 0x008080, 0x000080, 0x800000, 0x00FF00};
} // namespace

void TekKvProfileSeriesSurfaceTS::SetKvObject(TekKvObject *AObject)
{
    TekKvProfileSeries::SetKvObject(AObject);
    FKvSeries = dynamic_cast<TekKvSurfaceTimeSeries *>(AObject);
}

void TekKvProfileSeriesSurfaceTS::SeriesMouseDown(TekChartSeries *ASeries, int, Qt::MouseButton, Qt::KeyboardModifiers,
                                                  int, int)
{
    auto *line = dynamic_cast<TekChartSeriesSurfaceTS *>(ASeries);
    // A click on anything but a step's line, or on no series, forgets the earlier step.
    FClickedTS = line ? line->KvSurfaceTS : nullptr;
}

// The stored pointer is only compared by address and never followed until a match is found, so a
// step that has been deleted meanwhile does no harm here.
TekSurfaceTimeStep *TekKvProfileSeriesSurfaceTS::ClickedTS() const
{
    if (!FClickedTS || !FKvSeries)
        return nullptr;
    // Steps come and go as the series loads them: only one it still holds.
    for (int p = 0; p < int(FKvSeries->StepList().size()); ++p)
        if (FKvSeries->LoadedStep(p) == FClickedTS)
            return FClickedTS;
    return nullptr;
}

void TekKvProfileSeriesSurfaceTS::ShowMouseStatus()
{
    if (!IsBelowMouse || !FKvSeries || !ProfileChart)
        return;
    ProfileChart->MouseObject = FKvSeries;
    ShowStatusText(ProfileChart->GetMouseCoordString() + QStringLiteral("  ") + FKvSeries->DisplayName());
}

void TekKvProfileSeriesSurfaceTS::ShowInfo()
{
    if (TekSurfaceTimeStep *step = ClickedTS())
        step->ShowInfo();
}

void TekKvProfileSeriesSurfaceTS::UpdateSeries()
{
    // Emptied before the test below, so a missing series object or profile leaves no old lines
    // behind.
    ChartSeriesList().Clear();
    if (!FKvSeries || !Profile)
        return;
    // The colour is stored in the series object, so later updates find it set and skip this block,
    // even if the builder's place changes. Places beyond the table wrap round: with ten colours,
    // place 12 takes entry 2. Without a chart, place 0 is used.
    if (FKvSeries->ProColor == clNone) {
        int place = 0;
        if (ProfileChart)
            for (int i = 0; i < ProfileChart->ProfileSeriesList().Count(); ++i)
                if (ProfileChart->ProfileSeriesList().Items(i) == this)
                    place = i;
        FKvSeries->ProColor = kAutoColors[place % int(std::size(kAutoColors))];
    }
    const int count = int(FKvSeries->StepList().size());
    for (int p = 0; p < count; ++p) {
        TekSurfaceTimeStep *step = FKvSeries->LoadedStep(p);
        // LoadedStep can give null for a step in the list, so that is tested before the step is
        // asked for anything.
        if (!step || !step->Visible() || !step->Grid())
            continue;
        const TGrid *grid = step->Grid();
        auto made = std::make_unique<TekChartSeriesSurfaceTS>(this);
        made->KvSurfaceTS = step;
        made->Title = FKvSeries->DisplayName() + QStringLiteral(": ") + FKvSeries->StepList()[std::size_t(p)]->Text;
        made->Color = FKvSeries->ProColor;
        made->PenWidth = FKvSeries->ProLineWidth;
        TekChartSeriesSurfaceTS *line = ChartSeriesList().Add(std::move(made));
        TqmCoords samples;
        SampleGridAlongProfile(grid, Profile, samples, Orthogonal());
        // Blank samples stay in the line as colourless points, which leaves a gap there.
        for (const TqmCoord *c : samples)
            line->AddXY(c->Value(), c->Elevation(), grid->IsBlankValue(c->Elevation()) ? clNone : clSeriesColor);
    }
}

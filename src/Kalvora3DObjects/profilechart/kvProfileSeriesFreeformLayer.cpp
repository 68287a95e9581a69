/*
 * Cuts a layer along the profile and fills the area between its top surface and its bottom, which
 * is a second surface or a constant elevation. UpdateSeries looks the surfaces up by name, samples
 * the top grid and turns each unbroken run of samples into one polygon. The surface pointers are
 * kept between updates, and the object notifications drop them so that the next update looks them
 * up again.
 */
#include "kvProfileSeriesFreeformLayer.h"

#include "kvFenceProfile.h"
#include "kvFreeformLayer.h"
#include "kvProfileChartCore.h"
#include "kvProfileChartSeries.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmTypes.h"

#include <algorithm>
#include <cmath>

void TekKvProfileSeriesFreeformLayer::SetKvObject(TekKvObject *AObject)
{
    TekKvProfileSeries::SetKvObject(AObject);
    FLayer = dynamic_cast<TekKvFreeformLayer *>(AObject);
    // These were found by the names of the previous layer.
    FTop = FBottom = nullptr;
}

int TekKvProfileSeriesFreeformLayer::GetTransparency()
{
    // Opacity 0.25 gives transparency 75.
    return FLayer ? int(std::lround(100 - FLayer->ProOpacity * 100)) : 0;
}

TekChartSeriesPolygons *TekKvProfileSeriesFreeformLayer::PolygonSeries() const
{
    return ChartSeriesList().Count() > 0 ? dynamic_cast<TekChartSeriesPolygons *>(ChartSeriesList().Items(0)) : nullptr;
}

void TekKvProfileSeriesFreeformLayer::UpdateSeries()
{
    TekChartSeriesPolygons *poly = PolygonSeries();
    if (poly)
        poly->Clear();
    if (!FLayer)
        return;
    if (!FTop)
        FTop = TekKvFreeformLayer::GetSurface(FLayer->TopSurfaceName());
    // An empty bottom name is a valid case: the layer then reaches down to the constant bottom.
    if (!FBottom && !FLayer->BotSurfaceName().isEmpty())
        FBottom = TekKvFreeformLayer::GetSurface(FLayer->BotSurfaceName());
    if (!poly) {
        auto made = std::make_unique<TekChartSeriesPolygons>(this);
        made->Title = FLayer->DisplayName();
        poly = ChartSeriesList().Add(std::move(made));
    }
    poly->Title = FLayer->DisplayName();
    poly->Color = FLayer->Color();
    poly->OutlineColor = FLayer->Color();
    poly->Transparency = GetTransparency();
    TGrid *grid = FTop ? FTop->Grid() : nullptr;
    if (!grid || !Profile)
        return;
    TqmCoords samples;
    SampleGridAlongProfile(grid, Profile, samples, Orthogonal());
    const TGrid *bottomGrid = FBottom ? FBottom->Grid() : nullptr;
    std::vector<double> xs, tops, bottoms;
    // Ends a run: the tops from left to right, then the bottoms back. Distances 0 and 10 with tops
    // 5, 6 and bottoms 1, 2 give (0, 5), (10, 6), (10, 2), (0, 1). A single sample encloses no
    // area and is dropped.
    auto flush = [&] {
        if (xs.size() > 1) {
            std::vector<double> px(xs), py(tops);
            for (std::size_t k = xs.size(); k-- > 0;) {
                px.push_back(xs[k]);
                py.push_back(bottoms[k]);
            }
            poly->AddPolygon(px.data(), py.data(), int(px.size()), FLayer->Color());
        }
        xs.clear();
        tops.clear();
        bottoms.clear();
    };
    for (const TqmCoord *c : samples) {
        // A blank top ends the run, so a gap in the surface stays a gap instead of being bridged.
        if (grid->IsBlankValue(c->Elevation())) {
            flush();
            continue;
        }
        // Remains the lower edge when there is no bottom surface.
        double bottom = FLayer->InifiniteBottom;
        if (FBottom) {
            if (!bottomGrid || !FBottom->ElevationAt(c->Easting(), c->Northing(), bottom, true)
                || bottomGrid->IsBlankValue(bottom)) {
                flush();
                continue;
            }
        }
        xs.push_back(c->Value());
        tops.push_back(c->Elevation());
        // A bottom above the top is pulled down to it, giving zero thickness instead of a crossed
        // outline: top 10 and bottom 12 give 10.
        bottoms.push_back(std::min(bottom, c->Elevation()));
    }
    // The last run has no blank sample after it to end it.
    flush();
}

void TekKvProfileSeriesFreeformLayer::ShowMouseStatus()
{
    if (!IsBelowMouse || !FLayer || !ProfileChart)
        return;
    ProfileChart->MouseObject = FLayer;
    ShowStatusText(ProfileChart->GetMouseCoordString() + QStringLiteral("  ") + FLayer->DisplayName());
}

void TekKvProfileSeriesFreeformLayer::ShowInfo()
{
    if (FLayer)
        AskUser(FLayer->InfoText(), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

void TekKvProfileSeriesFreeformLayer::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName,
                                                        const QString &ANewName)
{
    TekKvProfileSeries::ObjectNameChanged(AKvObject, AOldName, ANewName);
    // Any renamed surface may be one of the two, so both are looked up again at the next update.
    if (dynamic_cast<TekKvSurface *>(AKvObject))
        FTop = FBottom = nullptr;
}

void TekKvProfileSeriesFreeformLayer::ObjectChanged(TekKvObject *AKvObject)
{
    if (!AKvObject || !FLayer)
        return;
    // Matched by class and name rather than by pointer, unlike in the base class.
    const bool self = AKvObject->ClassName() == ObjectClassName()
                      && AKvObject->DisplayName().compare(ObjectName(), Qt::CaseInsensitive) == 0;
    if (!self) {
        if (!dynamic_cast<TekKvSurface *>(AKvObject))
            return;
        // A surface of another name is ignored only once the surfaces the layer needs are found.
        // While one is lacking, any surface change triggers a new lookup.
        if (FTop && (FBottom || FLayer->BotSurfaceName().isEmpty())
            && AKvObject->DisplayName().compare(FLayer->TopSurfaceName(), Qt::CaseInsensitive) != 0
            && AKvObject->DisplayName().compare(FLayer->BotSurfaceName(), Qt::CaseInsensitive) != 0)
            return;
    }
    FTop = FBottom = nullptr;
    if (FLayer->Visible() && !FLayer->Hidden())
        UpdateSeries();
    // "Move to front" may have changed with the layer.
    if (self && ProfileChart)
        ProfileChart->UpdateSeriesOrder();
}

int TekKvProfileSeriesFreeformLayer::SeriesOrderGroup(const TekChartSeries *, const TekKvObject *) const
{
    // Puts the filled area at the back, where it does not cover the series of later groups.
    return 1;
}

bool TekKvProfileSeriesFreeformLayer::SeriesOverStacks(const TekChartSeries *) const
{
    return FLayer && FLayer->ProfileOnTopODM;
}

/*
 * Carries points both ways between the digitizer and the chart. UpdateDigiSeries asks the
 * installed source for the digitized and then the measured points, finds or makes the builder for
 * each, projects the vertices into FCoordsFence and fills the series from there. After a drag,
 * UpdateCoordsFromSeries goes the other way, from series values to plan positions. Points left out
 * of the projection shift the indexes, so the identifiers are what links both sides.
 */
#include "kvProfileSeriesDigi.h"

#include "kvFenceProfile.h"
#include "kvProfileChartCore.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

TekProfileDigiSourceFn &DigiSource()
{
    // Created on first use, so a source can be installed at any time; it is empty until then.
    static TekProfileDigiSourceFn f;
    return f;
}

} // namespace

TekProfileDigiSourceFn SetProfileDigiSource(TekProfileDigiSourceFn ASource)
{
    // The former source is handed back, which lets the caller put it back later.
    TekProfileDigiSourceFn old = std::move(DigiSource());
    DigiSource() = std::move(ASource);
    return old;
}

void TekChartSeriesDigi::AfterDrawValues(QPainter &APainter, const IekChartAxisMap &AMap) const
{
    // With two points the closing line would only retrace the line between them.
    if (!ShowClosingLine || !CoordsFence || CoordsFence->Count() <= 2)
        return;
    const TqmCoord *first = (*CoordsFence)[0];
    const TqmCoord *last = (*CoordsFence)[CoordsFence->Count() - 1];
    APainter.save();
    APainter.setClipRect(AMap.PlotRect(), Qt::IntersectClip);
    APainter.setPen(QPen(kv::toQColor(TColor(0x8080FF)), 1, Qt::DotLine));
    APainter.drawLine(QPointF(AMap.XToPixel(last->Easting()), AMap.YToPixel(last->Elevation())),
                      QPointF(AMap.XToPixel(first->Easting()), AMap.YToPixel(first->Elevation())));
    APainter.restore();
}

TekChartSeriesDigi *TekKvProfileSeriesDigi::DigiSeries() const
{
    return ChartSeriesList().Count() > 0 ? dynamic_cast<TekChartSeriesDigi *>(ChartSeriesList().Items(0)) : nullptr;
}

void TekKvProfileSeriesDigi::UpdateSeries()
{
    // An existing series is refilled rather than replaced, which keeps settings made on it, such
    // as ShowClosingLine. Its labels are a separate list and must be emptied too, so that label i
    // belongs to value i.
    TekChartSeriesDigi *s = DigiSeries();
    if (s) {
        s->Clear();
        s->Labels.clear();
    } else {
        auto made = std::make_unique<TekChartSeriesDigi>(this);
        made->PointSize = 4;
        made->PenWidth = 2;
        s = ChartSeriesList().Add(std::move(made));
    }
    s->Title = QStringLiteral("Digitized Points");
    s->Color = SeriesColor;
    s->CoordsFence = &FCoordsFence;
    for (int i = 0; i < FCoordsFence.Count(); ++i) {
        const TqmCoord *c = FCoordsFence[i];
        // Northing holds the elevation here, as UpdateCoordsFenceFromKvDigiCoords stores it.
        s->AddXY(c->Easting(), c->Northing(), SeriesColor);
        s->Labels.push_back(c->IDStr());
    }
}

void TekKvProfileSeriesDigi::UpdateCoordsFenceFromKvDigiCoords()
{
    // Emptied before the checks, so a missing source or profile leaves no stale points.
    FCoordsFence.Clear();
    if (!DigiCoords.CoordsVert || !Profile)
        return;
    const double maxBuffer = Profile->MaxBuffer();
    for (int i = 0; i < DigiCoords.CoordsVert->Count(); ++i) {
        const TqmCoord *v = (*DigiCoords.CoordsVert)[i];
        double pos = 0;
        if (Orthogonal()) {
            if (!Profile->OrthoSegment()->GetFencePos(v->Easting(), v->Northing(), Profile->OrthoBuffer(), pos))
                continue;
            // Moves the zero from the start of the orthogonal segment to its middle: with
            // MaxBuffer 200, 230 becomes 30.
            pos -= maxBuffer;
        } else {
            TekKvFenceSegment *segment = nullptr;
            TCoordDblXY cross{};
            if (!Profile->GetFenceSegmentAt(v->Easting(), v->Northing(), maxBuffer, segment, cross, pos))
                continue;
        }
        TqmCoord *c = FCoordsFence.AddNew(pos, v->Elevation(), v->Elevation(), 0);
        c->SetIDStr(v->IDStr());
    }
}

void TekKvProfileSeriesDigi::UpdateCoordsFromSeries()
{
    // Where the chart showed each point before: only points that moved get
    // a new 3D position (a point beside the profile is not pulled onto it).
    std::vector<std::pair<double, double>> before;
    for (int i = 0; i < FCoordsFence.Count(); ++i)
        before.emplace_back(FCoordsFence[i]->Easting(), FCoordsFence[i]->Elevation());
    // Compares the raw series values, so the rounding of the pixel trip below does not count as a
    // move. The tolerance grows with the value: about 1e-6 at 999. An index without an earlier
    // position counts as moved.
    auto moved = [&before](int AIndex, double AX, double AY) {
        if (AIndex >= int(before.size()))
            return true;
        const auto &[x, y] = before[std::size_t(AIndex)];
        return std::abs(AX - x) > 1e-9 * (1 + std::abs(x)) || std::abs(AY - y) > 1e-9 * (1 + std::abs(y));
    };
    // Must follow the copy into before, which would otherwise be empty.
    FCoordsFence.Clear();
    const TekChartSeriesDigi *s = DigiSeries();
    if (s && Profile && ProfileChart) {
        const std::unique_ptr<IekChartAxisMap> map = ProfileChart->AxisMapFor(s);
        const double maxBuffer = Profile->MaxBuffer();
        for (int i = 0; i < s->Count(); ++i) {
            // Through pixels and back, as the chart shows the point.
            const double d = std::max(map->PixelToX(map->XToPixel(s->XValue(i))), -maxBuffer);
            const double elevation = map->PixelToY(map->YToPixel(s->YValue(i)));
            double e = 0, n = 0;
            // Adding maxBuffer undoes the shift of the orthogonal chart: 30 with MaxBuffer 200 is
            // 230 along the segment. The lower limit on d keeps this sum from going below zero.
            if (Orthogonal())
                Profile->OrthoSegment()->GetPositionAt(d + maxBuffer, e, n);
            else
                Profile->GetPositionAt(d, e, n);
            const QString id = i < int(s->Labels.size()) ? s->Labels[std::size_t(i)] : QString();
            FCoordsFence.AddNew(d, elevation, elevation, 0)->SetIDStr(id);
            // A value without its 3D point is kept in the chart only.
            if (!DigiCoords.Coords || id.isEmpty() || !moved(i, s->XValue(i), s->YValue(i)))
                continue;
            // The first point with the identifier takes the new position, and the search ends
            // there.
            for (int k = 0; k < DigiCoords.Coords->Count(); ++k) {
                TqmCoord *c = (*DigiCoords.Coords)[k];
                if (c->IDStr() != id)
                    continue;
                c->SetEasting(e);
                c->SetNorthing(n);
                c->SetElevation(elevation);
                break;
            }
        }
        // Called once after the loop, even when no point turned out to have moved.
        if (DigiCoords.Changed)
            DigiCoords.Changed();
    }
    PointDragged = false;
}

TekKvProfileSeriesDigi *DigiSeriesOf(const TekKvProfileChartCore &AChart, bool AMeasure)
{
    auto &list = const_cast<TekKvProfileChartCore &>(AChart).ProfileSeriesList();
    for (int i = 0; i < list.Count(); ++i)
        if (auto *b = dynamic_cast<TekKvProfileSeriesDigi *>(list.Items(i)); b && b->Measure == AMeasure)
            return b;
    return nullptr;
}

void UpdateDigiSeries(TekKvProfileChartCore &AChart)
{
    for (const bool measure : {false, true}) {
        TekProfileDigiSource source;
        // Without a source the builder is left as it was, with the points it already has.
        if (!DigiSource() || !DigiSource()(measure, source))
            continue;
        TekKvProfileSeriesDigi *b = DigiSeriesOf(AChart, measure);
        if (!b) {
            auto made = std::make_unique<TekKvProfileSeriesDigi>();
            made->ProfileChart = &AChart;
            made->Measure = measure;
            // Taken before ownership passes to the chart's list.
            b = made.get();
            AChart.ProfileSeriesList().Add(std::move(made));
        }
        b->Profile = AChart.Profile();
        b->DigiCoords = source;
        b->SeriesColor = source.Color;
        b->DragEnabled = source.DragEnabled;
        // The order matters: UpdateSeries draws what this call puts into FCoordsFence.
        b->UpdateCoordsFenceFromKvDigiCoords();
        b->UpdateSeries();
    }
}

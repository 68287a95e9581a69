/*
 * Holds what the profile series builders share: ownership of their chart series, the reaction to
 * object changes, and the geometry that turns plan positions into profile distances. A change of
 * the builder's object goes through SetVisible, which either rebuilds the series through the
 * virtual UpdateSeries or empties them. Segments, XShift and GetBuffer hide the difference between
 * main and orthogonal chart, and PlaceOnProfile takes such values to place point-like items.
 */
#include "kvProfileSeries.h"

#include "kvFenceProfile.h"
#include "kvKalvoraGlobal.h"
#include "kvObject.h"
#include "kvProfileChartCore.h"
#include "qmMath.h"

#include <cmath>

// ---- series list --------------------------------------------------------------------

void TekChartSeriesList::AddSeries(std::unique_ptr<TekChartSeries> ASeries)
{
    // The raw pointer is taken before ownership moves into the list. ProfileChart must be set
    // before series are added, or they are not registered.
    TekChartSeries *s = ASeries.get();
    FItems.push_back(std::move(ASeries));
    if (FOwner && FOwner->ProfileChart)
        FOwner->ProfileChart->RegisterSeries(s);
}

void TekChartSeriesList::Clear()
{
    // Each series leaves the chart before it is freed.
    while (!FItems.empty()) {
        // The local pointer keeps the series alive until the chart has let go of it, while the
        // list no longer holds it.
        std::unique_ptr<TekChartSeries> s = std::move(FItems.back());
        FItems.pop_back();
        if (FOwner && FOwner->ProfileChart)
            FOwner->ProfileChart->UnregisterSeries(s.get());
    }
}

// ---- builder ------------------------------------------------------------------------

TekKvProfileSeries::TekKvProfileSeries() : FChartSeriesList(this) {}

TekKvProfileSeries::~TekKvProfileSeries()
{
    // ProfileChart must be null or still alive here, because the series are unregistered from it.
    FChartSeriesList.Clear();
}

void TekKvProfileSeries::SetKvObject(TekKvObject *AObject)
{
    FKvObject = AObject;
    // A null object leaves the last class and display name in place.
    if (AObject) {
        FObjectClassName = AObject->ClassName();
        FObjectName = AObject->DisplayName();
    }
}

void TekKvProfileSeries::SetVisible(bool AValue)
{
    // There is no early return for an unchanged value: setting True again rebuilds, which
    // ObjectChanged uses as its refresh.
    FVisible = AValue;
    if (AValue)
        UpdateSeries();
    else
        Clear();
}

void TekKvProfileSeries::SeriesCtrlDblClick(TekChartSeries *, int, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    if (FKvObject)
        FKvObject->ShowEditorProfile();
}

void TekKvProfileSeries::Clear()
{
    for (int i = 0; i < FChartSeriesList.Count(); ++i)
        FChartSeriesList.Items(i)->Clear();
}

void TekKvProfileSeries::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName)
{
    if (AKvObject == FKvObject && FObjectName.compare(AOldName, Qt::CaseInsensitive) == 0)
        FObjectName = ANewName;
}

void TekKvProfileSeries::ObjectChanged(TekKvObject *AKvObject)
{
    if (AKvObject && AKvObject == FKvObject)
        SetVisible(AKvObject->Visible() && !AKvObject->Hidden());
}

bool TekKvProfileSeries::Orthogonal() const
{
    return ProfileChart && ProfileChart->Orthogonal();
}

double TekKvProfileSeries::XShift() const
{
    // With MaxBuffer 200, a distance of 230 along the orthogonal segment is shown at 30.
    return Orthogonal() && Profile ? Profile->MaxBuffer() : 0.0;
}

double TekKvProfileSeries::GetBuffer() const
{
    if (!Profile)
        return 0;
    if (Orthogonal())
        return Profile->OrthoBuffer();
    // Stays null without an object or when no entry is found, and then the default buffer applies.
    TekKvBufferInfo *info = nullptr;
    int index = -1;
    if (FKvObject)
        Profile->BufferInfosRead()->GetBufferInfo(FKvObject, info, index);
    return info ? info->Buffer() : Profile->GetDefaultBuffer();
}

std::vector<const TekKvFenceSegment *> TekKvProfileSeries::Segments() const
{
    std::vector<const TekKvFenceSegment *> r;
    if (!Profile)
        return r;
    if (Orthogonal()) {
        r.push_back(Profile->OrthoSegment());
        return r;
    }
    for (int i = 0; i < Profile->SegmentCount(); ++i)
        r.push_back(Profile->Segment(i));
    return r;
}

void TekKvProfileSeries::ShowStatusText(const QString &AText) const
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->ShowStatusText(AText);
}

// ---- placing items ------------------------------------------------------------------

TekProfilePlacement PlaceOnProfile(const std::vector<const TekKvFenceSegment *> &ASegments, double AEasting,
                                   double ANorthing, double ABuffer, double AXShift)
{
    TekProfilePlacement r;
    const TCoordDblXY p{AEasting, ANorthing};
    for (std::size_t i = 0; i < ASegments.size(); ++i) {
        const TekKvFenceSegment &s = *ASegments[i];
        // Written as a negation so that a length that is not a number is skipped as well.
        if (!(s.LengthSegment() > 0))
            continue;
        TCoordDblXY foot{};
        bool onSegment = false;
        double dist = 0;
        ProjectPointOnLine(p, TCoordDblXY{s.BeginX(), s.BeginY()}, TCoordDblXY{s.EndX(), s.EndY()}, foot, onSegment,
                           dist, 0.5);
        // An item exactly ABuffer away is outside. This also skips the bend test for the segment.
        if (std::abs(dist) >= ABuffer)
            continue;
        if (onSegment) {
            r.Placed = true;
            // A foot 30 from the start of a segment that begins at 100 lies at 130, less the
            // shift.
            r.X = s.BeginOnFence() + std::hypot(foot.X - s.BeginX(), foot.Y - s.BeginY()) - AXShift;
            r.Distance = dist;
            r.SegmentIndex = int(i);
            return r;
        }
        // The bend tested with segment i is the node it shares with segment i - 1, so the first
        // segment has none.
        if (i == 0)
            continue;
        // Just outside a bend: at the node, on the outer side of the turn.
        const TekKvFenceSegment &prev = *ASegments[i - 1];
        double nodeDist = 0;
        if (prev.LengthSegment() > 0 && IsPointInNodeWedge(p, prev, s, ABuffer, nodeDist)) {
            r.Placed = true;
            r.AtBend = true;
            // Items in the wedge share the distance of the node itself, whatever side of it they
            // lean to.
            r.X = prev.EndOnFence() - AXShift;
            r.Distance = nodeDist;
            r.SegmentIndex = int(i);
            return r;
        }
    }
    return r;
}

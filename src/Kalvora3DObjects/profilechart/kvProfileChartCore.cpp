/*
 * Keeps the content, axis ranges and mouse state of a chart that shows a vertical section along a
 * fence profile, or across it in orthogonal mode. FProfileSeriesList owns one builder for each
 * scene object of a supported class. The chart series are entered in FSeries, whose order is the
 * drawing order. UpdateProfile runs the whole chain: builders are found or made, series are
 * sorted, titles are set and a repaint is asked for. Hit testing walks FSeries from the end, so
 * the topmost series wins, and leaves its result in the shared mouse fields. Notifications of
 * object changes and edit sessions are passed on to the builders, and the functions at the end
 * sample grids or mark grid cells along the same profile.
 */
#include "kvProfileChartCore.h"

#include "kvFenceProfile.h"
#include "kvFormatSettings.h"
#include "kvGrid3D.h"
#include "kvGridEditor.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvObject.h"
#include "kvProfileSeriesCylinderZ.h"
#include "kvProfileSeriesSurfaceTS.h"
#include "kvProfileSeriesDigi.h"
#include "kvProfileSeriesGrid3D.h"
#include "kvProfileSeriesNotes.h"
#include "kvProfileSeriesPoints.h"
#include "kvProfileSeriesSections.h"
#include "kvProfileSeriesStacks.h"
#include "kvProfileSeriesVoxels.h"
#include "kvProfileSeriesSurface.h"
#include "kvProfileSeriesFreeformLayer.h"
#include "kvSceneUi.h"
#include "kvSurface.h"
#include "kvVoxelEditParams.h"
#include "kvVoxels.h"
#include "kvWells.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"
#include "qmTypes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>

TekKvProfileChartCore::TekKvProfileChartCore() = default;

TekKvProfileChartCore::~TekKvProfileChartCore()
{
    // Set before anything is torn down: UnregisterSeries reads this flag and, when it is set,
    // still takes the series out of FSeries but no longer calls SeriesRemoved.
    FDestroying = true;
    // Grid edit settings keep the chart of their profile polygon between
    // sessions: none of them may keep this one.
    std::vector<TekKvObject *> grids;
    TekKalvoraManager::GetKvObjects(grids,
                                    [](TekKvObject *o) { return dynamic_cast<IekKvGridObject *>(o) != nullptr; });
    // The edited object is added on its own in case the manager's list does not hold it. If it is
    // listed twice, the second pass finds the pointer already reset and does nothing.
    if (TekKvObject *edited = SceneUi() ? SceneUi()->EditedObject() : nullptr)
        grids.push_back(edited);
    // Only settings that point at this very chart are reset; a profile polygon that belongs to
    // another chart keeps its pointer.
    for (TekKvObject *o : grids)
        if (auto *grid = dynamic_cast<IekKvGridObject *>(o))
            if (TekGridEditorSettings *settings = grid->EditGetSettings();
                settings && settings->EditedProfileChart == this)
                settings->EditedProfileChart = nullptr;
    // Voxel edit parameters likewise.
    for (TekKvVoxels *voxels : TekKalvoraManager::GetKvObjectsOf<TekKvVoxels>())
        if (voxels->Edit_Params().EditedProfileChart == this)
            voxels->Edit_Params().EditedProfileChart = nullptr;
    // The hover state goes first, because BelowClear writes to the builders and
    // FMouseProfileSeries points at one of them. After the list is cleared both would touch
    // deleted objects.
    BelowClear();
    FProfileSeriesList.Clear();
    // Made on first use by UpdateXYZSnap and owned by the chart. If no snap was ever needed the
    // pointer is null and the delete does nothing.
    delete FSnapObject;
}

void TekKvProfileChartCore::SetProfile(TekKvFenceProfile *AProfile)
{
    // Only the pointer and the axis ranges change here. Existing builders keep their earlier
    // profile until UpdateSeriesList hands them the new one, so a call of UpdateProfile has to
    // follow.
    FProfile = AProfile;
    ResetScale();
}

void TekKvProfileChartCore::SetOrthogonalPos(double AValue)
{
    FOrthogonalPos = AValue;
    // In orthogonal mode the position is part of the title and of what is drawn, so everything is
    // rebuilt. Otherwise the value is just stored and a repaint is enough.
    if (FOrthogonal)
        UpdateProfile();
    else
        InvalidateChart();
}

void TekKvProfileChartCore::SetSurfacesOnly(bool AValue)
{
    FSurfacesOnly = AValue;
    // All builders are thrown away because UpdateSeriesList only adds missing ones and never
    // removes those of a kind that is no longer wanted. The hover state is dropped before the
    // builders it points to.
    BelowClear();
    FProfileSeriesList.Clear();
    UpdateProfile();
}

TekKvProfileSeries *TekKvProfileChartCore::FindProfileSeries(const TekKvObject *AObject) const
{
    // Without this test a null argument would match a builder that has no object of its own.
    if (!AObject)
        return nullptr;
    for (int i = 0; i < FProfileSeriesList.Count(); ++i)
        if (FProfileSeriesList.Items(i)->KvObject() == AObject)
            return FProfileSeriesList.Items(i);
    return nullptr;
}

std::unique_ptr<TekKvProfileSeries> TekKvProfileChartCore::CreateProfileSeries(TekKvObject *AObject)
{
    if (!AObject)
        return nullptr;
    // The exact class: a subclass of a known class gets no builder.
    const QString cls = AObject->ClassName();
    std::unique_ptr<TekKvProfileSeries> b;
    if (cls == QLatin1String("TekKvSurface"))
        b = std::make_unique<TekKvProfileSeriesSurface>();
    else if (cls == QLatin1String("TekKvODVModels"))
        b = std::make_unique<TekKvProfileSeriesODV>();
    else if (cls == QLatin1String("TekKvWells"))
        b = std::make_unique<TekKvProfileSeriesWells>();
    else if (cls == QLatin1String("TekKvLogs"))
        b = std::make_unique<TekKvProfileSeriesLogs>();
    else if (cls == QLatin1String("TekKvGraphs"))
        b = std::make_unique<TekKvProfileSeriesGraphs>();
    else if (cls == QLatin1String("TekKvXYZPoints") || cls == QLatin1String("TekKvChem5"))
        b = std::make_unique<TekKvProfileSeriesXYZPoints>();
    else if (cls == QLatin1String("TekKvGrid3D"))
        b = std::make_unique<TekKvProfileSeriesGrid3D>();
    else if (cls == QLatin1String("TekKvVoxels"))
        b = std::make_unique<TekKvProfileSeriesVoxels>();
    else if (cls == QLatin1String("TekKvTDVModels"))
        b = std::make_unique<TekKvProfileSeriesTDV>();
    else if (cls == QLatin1String("TekKvCylinderZ") || cls == QLatin1String("TekKvPseudoWell"))
        b = std::make_unique<TekKvProfileSeriesCylinderZ>();
    else if (cls == QLatin1String("TekKvSurfaceTimeSeries"))
        b = std::make_unique<TekKvProfileSeriesSurfaceTS>();
    else if (cls == QLatin1String("TekKvFreeformLayer"))
        b = std::make_unique<TekKvProfileSeriesFreeformLayer>();
    // An object of any other class gives null, which UpdateSeriesList takes as "nothing to draw"
    // and skips.
    if (!b)
        return nullptr;
    // The new builder is bound to this chart but not yet in FProfileSeriesList; the caller owns it
    // and has to add it.
    b->ProfileChart = this;
    b->SetKvObject(AObject);
    b->Profile = FProfile;
    return b;
}

void TekKvProfileChartCore::ApplyVisible(TekKvProfileSeries *ABuilder)
{
    TekKvObject *o = ABuilder->KvObject();
    // Both conditions count: an object that is switched on but hidden is not drawn.
    // ObjectVisibleChanged applies the same rule, so the two must be changed together.
    ABuilder->SetVisible(o && o->Visible() && !o->Hidden());
}

void TekKvProfileChartCore::UpdateSeriesList()
{
    // This empties the builders but leaves them in the list, so that an object met before gets its
    // old builder back from FindProfileSeries below.
    Clear();
    std::vector<TekKvObject *> objects;
    // Objects of the named classes, in the object manager's order.
    auto collect = [&objects](std::initializer_list<const char *> AClasses) {
        std::vector<TekKvObject *> found;
        TekKalvoraManager::GetKvObjects(found, [&AClasses](TekKvObject *o) {
            const QString cls = o->ClassName();
            // Names are compared exactly, as in CreateProfileSeries. A new class has to be named
            // in both places: here to be collected, there to get a builder.
            return std::any_of(AClasses.begin(), AClasses.end(),
                               [&cls](const char *c) { return cls == QLatin1String(c); });
        });
        objects.insert(objects.end(), found.begin(), found.end());
    };
    // In the order the builders are made (series of no drawing group keep
    // it): surfaces always, the other kinds unless only surfaces are shown.
    if (!FSurfacesOnly) {
        // Classes named in one call stay mixed in the manager's order, while separate calls put
        // one kind after the other. Cylinders and pudo wells may therefore alternate, but all of
        // them come before the freeform layers.
        collect({"TekKvCylinderZ", "TekKvPseudoWell"});
        collect({"TekKvFreeformLayer"});
        collect({"TekKvGrid3D"});
        collect({"TekKvVoxels"});
        collect({"TekKvXYZPoints", "TekKvChem5"});
    }
    collect({"TekKvSurface"});
    collect({"TekKvSurfaceTimeSeries"});
    if (!FSurfacesOnly) {
        collect({"TekKvODVModels", "TekKvTDVModels"});
        collect({"TekKvWells"});
        collect({"TekKvLogs"});
        collect({"TekKvGraphs"});
    }
    // Builders whose object is not in this list are not removed here; ObjectDeleting takes care of
    // deleted objects.
    for (TekKvObject *o : objects) {
        TekKvProfileSeries *b = FindProfileSeries(o);
        if (!b) {
            std::unique_ptr<TekKvProfileSeries> made = CreateProfileSeries(o);
            if (!made)
                continue;
            // The plain pointer is taken before the move, since the unique_ptr is empty
            // afterwards.
            b = made.get();
            FProfileSeriesList.Add(std::move(made));
        }
        // Reused builders need this too, because SetProfile changes only the chart's own pointer.
        b->Profile = FProfile;
        ApplyVisible(b);
    }
    UpdateDigiSeries(*this);
    UpdateAnnotationSeries(*this);
}

void TekKvProfileChartCore::UpdateProfile()
{
    if (!FProfile)
        return;
    // A fixed buffer from the settings is put into the profile before the series are built, so
    // that they are built with it.
    if (FProfile->Settings().OrthoFixedBuffer)
        FProfile->SetOrthoBuffer(FProfile->Settings().OrthoBufferFixed);
    // The position is rounded to a whole number: 1234.6 gives "Position: 1235". Outside orthogonal
    // mode the title is the plain profile name, which ObjectNameChanged relies on to recognise it.
    FTitleText = FOrthogonal ? QStringLiteral("Position: %1").arg(std::round(FOrthogonalPos), 0, 'f', 0)
                             : FProfile->DisplayName();
    // The order of these calls matters: sorting works on the series that the list update has left
    // in FSeries, and the repaint comes when both are done.
    UpdateSeriesList();
    UpdateSeriesOrder();
    UpdateTitlesAndFonts();
    InvalidateChart();
}

void TekKvProfileChartCore::UpdateSeriesOrder()
{
    if (FSeries.size() < 2)
        return;
    const TekKvObject *edited = SceneUi() ? SceneUi()->EditedObject() : nullptr;
    auto group = [edited](const TekChartSeries *s) {
        // A series with no builder, or with a group of 0 or less, counts as group 1000 and so
        // lands after the numbered groups below that. Groups 3, 0 and 1 are sorted as 1, 3, 0.
        const int g = s->Tag() ? s->Tag()->SeriesOrderGroup(s, edited) : 0;
        return g > 0 ? g : 1000;
    };
    // The sort must be stable: series of equal group keep their present order, which is how the
    // collecting order of UpdateSeriesList reaches the drawing.
    std::stable_sort(FSeries.begin(), FSeries.end(),
                     [&group](const TekChartSeries *a, const TekChartSeries *b) { return group(a) < group(b); });
    // Series drawn over the wells and 1D models go right after the last of
    // them (the sections share the 1D models' group).
    auto over = [](const TekChartSeries *s) { return s->Tag() && s->Tag()->SeriesOverStacks(s); };
    std::vector<TekChartSeries *> lifted;
    std::copy_if(FSeries.begin(), FSeries.end(), std::back_inserter(lifted), over);
    if (!lifted.empty()) {
        // The lifted series leave the list before the insert position is searched, so that the
        // index found below is valid for the shortened list.
        FSeries.erase(std::remove_if(FSeries.begin(), FSeries.end(), over), FSeries.end());
        // Ends up one past the last cylinder stack. For a list of surface, stack, stack, points it
        // becomes 3, and the lifted series go between the second stack and the points, in their
        // own order.
        std::size_t at = 0;
        for (std::size_t i = 0; i < FSeries.size(); ++i)
            if (dynamic_cast<const TekChartSeriesCylinderStack *>(FSeries[i]))
                at = i + 1;
        FSeries.insert(FSeries.begin() + std::ptrdiff_t(at), lifted.begin(), lifted.end());
    }
    SeriesOrderChanged();
}

void TekKvProfileChartCore::UpdateAfterResize(bool &AUpdated)
{
    // The same flag goes by reference through every builder, so a single one can report that it
    // has changed something.
    for (int i = 0; i < FProfileSeriesList.Count(); ++i)
        FProfileSeriesList.Items(i)->UpdateAfterResize(AUpdated);
}

void TekKvProfileChartCore::Clear()
{
    for (int i = 0; i < FProfileSeriesList.Count(); ++i)
        FProfileSeriesList.Items(i)->Clear();
}

void TekKvProfileChartCore::BeforePrint()
{
    for (int i = 0; i < FProfileSeriesList.Count(); ++i)
        FProfileSeriesList.Items(i)->BeforePrint();
}

void TekKvProfileChartCore::AfterPrint()
{
    for (int i = 0; i < FProfileSeriesList.Count(); ++i)
        FProfileSeriesList.Items(i)->AfterPrint();
}

void TekKvProfileChartCore::RegisterSeries(TekChartSeries *ASeries)
{
    // FSeries holds plain pointers and does not own them, so a series must be unregistered before
    // it dies. A new one goes to the end, on top of the others, until UpdateSeriesOrder sorts the
    // list.
    FSeries.push_back(ASeries);
    SeriesAdded(ASeries);
}

void TekKvProfileChartCore::UnregisterSeries(TekChartSeries *ASeries)
{
    // The value index only has meaning together with its series, so both are reset.
    // FMouseProfileSeries is left alone here; RemoveBuilder looks after that one.
    if (ASeries == FMouseChartSeries) {
        FMouseChartSeries = nullptr;
        FMouseValueIndex = -1;
    }
    std::erase(FSeries, ASeries);
    if (!FDestroying)
        SeriesRemoved(ASeries);
}

// ---- axes -----------------------------------------------------------------------------

void TekKvProfileChartCore::ResetScale()
{
    if (!FProfile)
        return;
    if (!FOrthogonal) {
        SetLeftRange(FProfile->Bottom(), FProfile->Top());
        SetBottomRange(0, FProfile->GetLengthFence());
        return;
    }
    // The cross section takes its height range from the main chart when there is one, so both show
    // the same elevations. Without a main chart the limits of the profile are used.
    double lo = FProfile->Bottom(), hi = FProfile->Top();
    if (MainChart)
        MainChart->GetLeftRange(lo, hi);
    SetLeftRange(lo, hi);
    // Distance 0 lies in the middle, where the section crosses the profile: a buffer of 50 gives
    // an axis from -50 to 50. SetMousePixel and SampleGridAlongProfile depend on this offset.
    SetBottomRange(-FProfile->MaxBuffer(), FProfile->MaxBuffer());
}

bool TekKvProfileChartCore::ContentRangeY(double &ALow, double &AHigh) const
{
    // The first usable series sets the range and later ones widen it: 2 to 5 followed by -1 to 3
    // gives -1 to 5. If none is usable the result is false and both outputs stay untouched.
    bool any = false;
    for (const TekChartSeries *series : FSeries) {
        if (!series->Active || series->Place != TekChartSeriesPlace::Profile || series->Count() == 0)
            continue;
        double lo = 0, hi = 0;
        if (!series->ValueRangeY(lo, hi))
            continue;
        ALow = any ? std::min(ALow, lo) : lo;
        AHigh = any ? std::max(AHigh, hi) : hi;
        any = true;
    }
    return any;
}

bool FitProfileRangeToContent(TekKvFenceProfile *AProfile, double AMargin)
{
    if (!AProfile)
        return false;
    double lo = 0, hi = 0;
    {
        // The builders of a chart without window place what the window would draw.
        TekKvProfileChartCore chart;
        // The profile has to be set first, since UpdateProfile returns at once without one. The
        // block also ends the temporary chart before the profile is changed below.
        chart.SetProfile(AProfile);
        chart.UpdateProfile();
        if (!chart.ContentRangeY(lo, hi))
            return false;
    }
    // The range can grow but never shrink. With a profile from 0 to 10, content from 2 to 14 and a
    // margin of 1, the top becomes 15 and the bottom stays 0.
    const double top = std::max(AProfile->Top(), hi + AMargin);
    const double bottom = std::min(AProfile->Bottom(), lo - AMargin);
    // Comparing doubles for equality works here because max and min return one of their arguments
    // unchanged. False tells the caller that the profile was not modified.
    if (top == AProfile->Top() && bottom == AProfile->Bottom())
        return false;
    AProfile->SetTop(top);
    AProfile->SetBottom(bottom);
    AProfile->UpdateSegments();
    return true;
}

double TekKvProfileChartCore::GetVerticalScale() const
{
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    GetBottomRange(x0, x1);
    GetLeftRange(y0, y1);
    // Written as negated comparisons so that NaN is refused along with empty and reversed ranges.
    // A result of 0 means that there is no scale.
    if (!(x1 > x0) || !(y1 > y0))
        return 0;
    const QRect r = PlotRect();
    if (r.width() <= 0 || r.height() <= 0)
        return 0;
    // Pixels per unit upwards divided by pixels per unit sideways. 400 pixels for 100 units is 4,
    // 800 pixels for 1600 units is 0.5, so heights are drawn 8 times exaggerated.
    return (r.height() / (y1 - y0)) / (r.width() / (x1 - x0));
}

void TekKvProfileChartCore::SetBottomRange(double AMin, double AMax)
{
    FBottomMin = AMin;
    FBottomMax = AMax;
}

void TekKvProfileChartCore::SetLeftRange(double AMin, double AMax)
{
    FLeftMin = AMin;
    FLeftMax = AMax;
}

void TekKvProfileChartCore::GetBottomRange(double &AMin, double &AMax) const
{
    AMin = FBottomMin;
    AMax = FBottomMax;
}

void TekKvProfileChartCore::GetLeftRange(double &AMin, double &AMax) const
{
    AMin = FLeftMin;
    AMax = FLeftMax;
}

std::unique_ptr<IekChartAxisMap> TekKvProfileChartCore::AxisMapFor(const TekChartSeries *) const
{
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    GetBottomRange(x0, x1);
    GetLeftRange(y0, y1);
    // The map is built from the ranges and plot area of this moment, so it must not be kept across
    // a resize or a change of scale.
    return std::make_unique<TekLinearAxisMap>(PlotRect(), x0, x1, y0, y1);
}

// ---- mouse ----------------------------------------------------------------------------

QString TekKvProfileChartCore::GetMouseCoordString() const
{
    return QStringLiteral("X: %1  Y: %2  Z: %3")
        .arg(FloatToStrFixed(MouseEasting, 1), FloatToStrFixed(MouseNorthing, 1), FloatToStrFixed(MouseElevation, 1));
}

bool TekKvProfileChartCore::GetMouseObjectCenter(double &AEasting, double &ANorthing) const
{
    // A centre counts only until the next BelowClear and only while there is a mouse object. When
    // the result is false the outputs are not written.
    if (FOrthogonal || !FMouseCenterAvail || !MouseObject)
        return false;
    AEasting = FMouseCenterEasting;
    ANorthing = FMouseCenterNorthing;
    return true;
}

void TekKvProfileChartCore::SetMouseObjectCenter(double AEasting, double ANorthing)
{
    FMouseCenterAvail = true;
    FMouseCenterEasting = AEasting;
    FMouseCenterNorthing = ANorthing;
}

void TekKvProfileChartCore::BelowClear()
{
    // The mark is taken off every builder, not just the hovered one. The builders must still exist
    // at this point, so callers that delete them call this first.
    FMouseCenterAvail = false;
    for (int i = 0; i < FProfileSeriesList.Count(); ++i)
        FProfileSeriesList.Items(i)->IsBelowMouse = false;
    FMouseChartSeries = nullptr;
    FMouseProfileSeries = nullptr;
    MouseObject = nullptr;
    FMouseValueIndex = -1;
}

void TekKvProfileChartCore::SetMousePixel(int X, int Y)
{
    const std::unique_ptr<IekChartAxisMap> m = AxisMapFor(nullptr);
    // Fence position and elevation need only the axes and are set even without a profile; easting
    // and northing then keep their last values.
    MouseFencePos = m->PixelToX(X);
    MouseElevation = m->PixelToY(Y);
    if (!FProfile)
        return;
    if (FOrthogonal) {
        // The segment measures from its own start while the axis starts at minus the buffer. With
        // a buffer of 50, an axis position of -20 is 30 along the segment.
        if (FProfile->Settings().OrthoVisible)
            FProfile->OrthoSegment()->GetPositionAt(MouseFencePos + FProfile->MaxBuffer(), MouseEasting, MouseNorthing);
    } else {
        FProfile->GetPositionAt(MouseFencePos, MouseEasting, MouseNorthing);
    }
}

bool TekKvProfileChartCore::BelowUpdate(int X, int Y, bool ADoMouseStop, bool ADoUpdateXYZSnap, bool AForceMouseSnap)
{
    // The search comes first because it also sets the mouse coordinates that UpdateXYZSnap reads.
    const bool found = FindBelow(X, Y, ADoMouseStop);
    if (ADoUpdateXYZSnap)
        UpdateXYZSnap(AForceMouseSnap);
    return found;
}

TekKvXYZPoints *TekKvProfileChartCore::EditedXYZPoints() const
{
    auto *set = SceneUi() ? dynamic_cast<TekKvXYZPoints *>(SceneUi()->EditedObject()) : nullptr;
    // A paused session counts as none, so the caller gets null and no snapping takes place.
    return set && set->Editing() && !set->EditingPaused() ? set : nullptr;
}

void TekKvProfileChartCore::UpdateXYZSnap(bool AForce)
{
    // The previous snap ends before any test, so none is left over when the method returns early,
    // for instance after a change of tool.
    XYZSnapStop();
    try {
        TekKvXYZPoints *set = EditedXYZPoints();
        // Holding Ctrl suspends snapping, unless the caller forces it.
        if (!set || EditTool != TEditTool::etXYZInsert || (MouseCtrlDown && !AForce))
            return;
        if (!FSnapObject)
            FSnapObject = new TekProfileSnapObject;
        // If the chart gives nothing to snap to, null is passed on, and the point set still
        // receives the mouse position.
        TGLBaseSceneObject *snap = FSnapObject->SetFromChart(*this) ? FSnapObject : nullptr;
        set->EditSetMouseSnapPosition(XYZSnapSender(), snap, MouseEasting, MouseNorthing, MouseElevation);
        XYZSnapRefresh(AForce);
    } catch (...) {
        // Any exception ends here and is logged, so a failed snap does not break the mouse
        // handling that called it.
        LogCaught(QStringLiteral("TekKvProfileChartCore"), QStringLiteral("UpdateXYZSnap"));
    }
}

bool TekKvProfileChartCore::FindBelow(int X, int Y, bool ADoMouseStop)
{
    // Old hover results go first, so that a miss leaves the fields empty instead of showing the
    // previous hit.
    BelowClear();
    SetMousePixel(X, Y);
    // Notes lie over everything but are never what the mouse acts on; while
    // a session edits, surfaces are passed over too.
    const bool editing = SceneUi() && SceneUi()->EditedObject();
    for (auto it = FSeries.rbegin(); it != FSeries.rend(); ++it) {
        TekChartSeries *s = *it;
        if (!s->Active || s->Place != TekChartSeriesPlace::Profile || !s->Tag() || !s->Tag()->Visible())
            continue;
        if (dynamic_cast<const TekChartSeriesAnnotation *>(s)
            || (editing && dynamic_cast<const TekChartSeriesSurface *>(s)))
            continue;
        // A negative index means that the mouse misses this series, and the search goes on to the
        // one beneath it.
        const int index = s->GetCursorValueIndex(*AxisMapFor(s), X, Y);
        if (index < 0)
            continue;
        FMouseChartSeries = s;
        FMouseProfileSeries = s->Tag();
        FMouseValueIndex = index;
        FMouseProfileSeries->IsBelowMouse = true;
        // Called only after all hover fields are set, so the builder can read its own hit from the
        // chart.
        if (ADoMouseStop)
            FMouseProfileSeries->ShowMouseStatus();
        return true;
    }
    return false;
}

// ---- notifications --------------------------------------------------------------------

void TekKvProfileChartCore::RemoveBuilder(int AIndex)
{
    // The hover state must be dropped while the builder still exists, because BelowClear writes to
    // it and FMouseProfileSeries would otherwise point at a deleted object.
    if (FProfileSeriesList.Items(AIndex) == FMouseProfileSeries)
        BelowClear();
    FProfileSeriesList.Delete(AIndex);
}

void TekKvProfileChartCore::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName)
{
    // The title follows the profile's name only while it still shows the old one, ignoring case;
    // any other text is kept. In orthogonal mode the title holds a position and no name.
    if (!FOrthogonal && AKvObject && AKvObject == FProfile && FTitleText.compare(AOldName, Qt::CaseInsensitive) == 0) {
        FTitleText = ANewName;
        UpdateTitlesAndFonts();
    }
    for (int i = 0; i < FProfileSeriesList.Count(); ++i)
        FProfileSeriesList.Items(i)->ObjectNameChanged(AKvObject, AOldName, ANewName);
}

void TekKvProfileChartCore::ObjectChanged(TekKvObject *AKvObject)
{
    // Any fence, not just the shown profile, can change the crossings, so these are updated for
    // each. Only a change of the profile itself resets the scale and rebuilds the series.
    if (FProfile && dynamic_cast<TekKvFence *>(AKvObject)) {
        FProfile->UpdateCrossings(!FOrthogonal, FOrthogonal);
        InvalidateChart();
        if (AKvObject == FProfile) {
            ResetScale();
            UpdateProfile();
        }
    }
    for (int i = 0; i < FProfileSeriesList.Count(); ++i)
        FProfileSeriesList.Items(i)->ObjectChanged(AKvObject);
    InvalidateChart();
}

// The loop runs backwards because RemoveBuilder shortens the list: after entry 3 of 5 is removed,
// entries 2, 1 and 0 are still where the loop expects them.
void TekKvProfileChartCore::ObjectDeleting(TekKvObject *AKvObject)
{
    // The builder of that very object goes; another object of the same class
    // and name keeps its own.
    for (int i = FProfileSeriesList.Count() - 1; i >= 0; --i)
        if (FProfileSeriesList.Items(i)->KvObject() == AKvObject)
            RemoveBuilder(i);
    InvalidateChart();
}

void TekKvProfileChartCore::ObjectVisibleChanged(TekKvObject *AKvObject)
{
    if (!AKvObject)
        return;
    const QString cls = AKvObject->ClassName();
    // A change on one of these grouping classes can affect objects below it, so every builder is
    // checked. For any other class only the builder of that object is.
    const bool group = cls == QLatin1String("TekKvObject") || cls == QLatin1String("TekKvRootObject")
                       || cls == QLatin1String("TekKvAttributeGroup");
    for (int i = FProfileSeriesList.Count() - 1; i >= 0; --i) {
        TekKvProfileSeries *b = FProfileSeriesList.Items(i);
        TekKvObject *o = b->KvObject();
        if (!o || (!group && o != AKvObject))
            continue;
        const bool visible = o->Visible() && !o->Hidden();
        // Builders whose state already fits are left alone, which keeps a change on a group from
        // redoing all of them.
        if (visible == b->Visible())
            continue;
        b->SetVisible(visible);
        if (visible)
            UpdateSeriesOrder();
    }
    InvalidateChart();
}

void TekKvProfileChartCore::EditorStarting(TekKvObject *AEditedObject)
{
    for (int i = 0; i < FProfileSeriesList.Count(); ++i)
        FProfileSeriesList.Items(i)->EditorStarting(AEditedObject);
    // The sort groups depend on which object is edited, so the order is set up again. It asks
    // SceneUi() for that object and not the argument, so the scene has to be up to date by now.
    UpdateSeriesOrder();
}

void TekKvProfileChartCore::EditorStopping(TekKvObject *AEditedObject)
{
    for (int i = 0; i < FProfileSeriesList.Count(); ++i)
        FProfileSeriesList.Items(i)->EditorStopping(AEditedObject);
    UpdateSeriesOrder();
}

void TekKvProfileChartCore::SurfacePreviewChanged(TekKvSurface *ASurface)
{
    // Every surface builder is told, whichever surface changed; the argument lets each of them
    // find out whether it is concerned.
    for (int i = 0; i < FProfileSeriesList.Count(); ++i)
        if (auto *b = dynamic_cast<TekKvProfileSeriesSurface *>(FProfileSeriesList.Items(i)))
            b->SurfacePreviewChanged(ASurface);
    InvalidateChart();
}

void TekKvProfileChartCore::ChartBoxSelect(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int X, int Y,
                                           double AMinDistance, double AMaxDistance, double AMinElevation,
                                           double AMaxElevation)
{
    for (int i = 0; i < FProfileSeriesList.Count(); ++i)
        FProfileSeriesList.Items(i)->ChartBoxSelect(AButton, AShift, X, Y, AMinDistance, AMaxDistance, AMinElevation,
                                                    AMaxElevation);
}

void TekKvProfileChartCore::ChartMouseUp(Qt::MouseButton, Qt::KeyboardModifiers AShift)
{
    // Only the builders of point sets get this event, while ChartBoxSelect goes to all kinds.
    for (int i = 0; i < FProfileSeriesList.Count(); ++i)
        if (auto *b = dynamic_cast<TekKvProfileSeriesXYZPoints *>(FProfileSeriesList.Items(i)))
            b->ChartMouseUp(AShift);
}

void TekKvProfileChartCore::DoMouseDeleteSelected()
{
    for (int i = 0; i < FProfileSeriesList.Count(); ++i)
        FProfileSeriesList.Items(i)->DoMouseDeleteSelected();
}

void TekKvProfileChartCore::DoMouseInsertPoint()
{
    for (int i = 0; i < FProfileSeriesList.Count(); ++i)
        if (auto *b = dynamic_cast<TekKvProfileSeriesXYZPoints *>(FProfileSeriesList.Items(i)))
            b->DoMouseInsertPoint();
}

void TekKvProfileChartCore::XYZPointAdded(const TekXYZPoint *APoint)
{
    for (int i = 0; i < FProfileSeriesList.Count(); ++i)
        if (auto *b = dynamic_cast<TekKvProfileSeriesXYZPoints *>(FProfileSeriesList.Items(i)))
            b->XYZPointAdded(APoint);
}

void TekKvProfileChartCore::XYZPointChanged(const TekXYZPoint *APoint)
{
    for (int i = 0; i < FProfileSeriesList.Count(); ++i)
        if (auto *b = dynamic_cast<TekKvProfileSeriesXYZPoints *>(FProfileSeriesList.Items(i)))
            b->XYZPointChanged(APoint);
}

void TekKvProfileChartCore::XYZPointDeleted(const TekKvXYZPoints *AXYZPoints)
{
    for (int i = 0; i < FProfileSeriesList.Count(); ++i)
        if (auto *b = dynamic_cast<TekKvProfileSeriesXYZPoints *>(FProfileSeriesList.Items(i)))
            b->XYZPointDeleted(AXYZPoints);
}

void TekKvProfileChartCore::XYZSelectionChanged(const TekKvXYZPoints *AXYZPoints)
{
    for (int i = 0; i < FProfileSeriesList.Count(); ++i)
        if (auto *b = dynamic_cast<TekKvProfileSeriesXYZPoints *>(FProfileSeriesList.Items(i)))
            b->XYZSelectionChanged(AXYZPoints);
    InvalidateChart();
}

void TekKvProfileChartCore::Grid3DPreviewChanged(TekKvGrid3D *AGrid3D)
{
    for (int i = 0; i < FProfileSeriesList.Count(); ++i)
        if (auto *b = dynamic_cast<TekKvProfileSeriesGrid3D *>(FProfileSeriesList.Items(i)))
            b->Grid3DPreviewChanged(AGrid3D);
    InvalidateChart();
}

void TekKvProfileChartCore::VoxelSelectionChanged(const TekKvVoxels *AKvVoxels)
{
    for (int i = 0; i < FProfileSeriesList.Count(); ++i)
        if (auto *b = dynamic_cast<TekKvProfileSeriesVoxels *>(FProfileSeriesList.Items(i)))
            b->VoxelSelectionChanged(AKvVoxels);
}

// ---- sampling -------------------------------------------------------------------------

void SampleGridAlongProfile(const TGrid *AGrid, TekKvFenceProfile *AProfile, TqmCoords &ACoords, bool AOrthogonal)
{
    // Samples are appended to ACoords and nothing is cleared, so a missing grid or profile leaves
    // it as it was.
    if (!AGrid || !AProfile)
        return;
    std::vector<const TekKvFenceSegment *> segments;
    if (AOrthogonal)
        segments.push_back(AProfile->OrthoSegment());
    else
        for (int i = 0; i < AProfile->SegmentCount(); ++i)
            segments.push_back(AProfile->Segment(i));
    // Moves orthogonal distances onto the chart's axis: with a buffer of 50, the start of the
    // segment is stored as -50.
    const double shift = AOrthogonal ? AProfile->MaxBuffer() : 0.0;
    const double s = AGrid->NodeSpacingX();
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const TekKvFenceSegment &seg = *segments[k];
        const double length = seg.LengthSegment();
        // Segments without length are skipped; the negated test also catches NaN.
        if (!(length > 0))
            continue;
        const bool last = k + 1 == segments.size();
        auto sample = [&](double d) {
            double e = 0, n = 0;
            seg.GetPositionAt(d, e, n);
            ACoords.AddNew(e, n, AGrid->GetValueAt(e, n, true), d - shift);
        };
        // A one-column grid has no spacing: the segment's ends only.
        if (!(s > 0) || !std::isfinite(s)) {
            // The end of each segment is the start of the next, so only the last one adds its end.
            sample(seg.BeginOnFence());
            if (last)
                sample(seg.EndOnFence());
            continue;
        }
        // Steps of one node spacing, starting anew at each segment. A length of 10 with a spacing
        // of 3 gives samples at 0, 3, 6 and 9; the last segment gets one more at 12, so that its
        // end is covered.
        long n = long(std::trunc(length / s));
        if (last)
            ++n;
        for (long i = 0; i <= n; ++i)
            sample(seg.BeginOnFence() + double(i) * s);
    }
}

// ---- grid editor selections ---------------------------------------------------------------

namespace {

TekKvProfileSeriesGrid3D *Grid3DBuilderOf(TekKvProfileSeriesList &AList, const TGrid &AGrid)
{
    // The grid is recognised by its address, so a copy with equal values finds no builder.
    for (int i = 0; i < AList.Count(); ++i)
        if (auto *b = dynamic_cast<TekKvProfileSeriesGrid3D *>(AList.Items(i));
            b && b->KvGrid3D() && b->KvGrid3D()->Grid() == &AGrid)
            return b;
    return nullptr;
}

} // namespace

bool TekKvProfileChartCore::GetGrid3DProfile(const TGrid &AGrid, TGrid &AOnOffGrid, TekGridIndexBox &ABox)
{
    // Without a builder for this grid the result is false, and neither the on/off grid nor the box
    // is touched.
    TekKvProfileSeriesGrid3D *b = Grid3DBuilderOf(FProfileSeriesList, AGrid);
    return b
           && b->GetGrid3DProfile(&AOnOffGrid, ABox.StartX, ABox.StopX, ABox.StartY, ABox.StopY, ABox.StartZ,
                                  ABox.StopZ);
}

bool TekKvProfileChartCore::GetGrid3DPolygon(const TGrid &AGrid, TGrid &AOnOffGrid, TekGridIndexBox &ABox)
{
    // Fewer than three points enclose nothing: refused rather than read as
    // the whole band.
    TekKvProfileSeriesDigi *digi = DigiSeriesOf(*this, false);
    if (!digi || digi->CoordsFence().Count() < 3)
        return false;
    TekKvProfileSeriesGrid3D *b = Grid3DBuilderOf(FProfileSeriesList, AGrid);
    return b
           && b->GetGrid3DPolygon(&AGrid, &AOnOffGrid, &digi->CoordsFence(), ABox.StartX, ABox.StopX, ABox.StartY,
                                  ABox.StopY, ABox.StartZ, ABox.StopZ);
}

int TekKvProfileChartCore::GetPolygonPointCount() const
{
    TekKvProfileSeriesDigi *digi = DigiSeriesOf(*this, false);
    // Zero stands both for no polygon series and for one without points.
    return digi ? digi->CoordsFence().Count() : 0;
}

bool MarkGrid3DProfileBand(void *AProfileChart, TekKvObject *AGrid3D, TGrid &AOnOffGrid)
{
    // The cast is unchecked: the pointer must have been made from a TekKvProfileChartCore pointer,
    // since one converted from another base class could hold a different address.
    auto *chart = static_cast<TekKvProfileChartCore *>(AProfileChart);
    auto *grid = dynamic_cast<IekKvGridObject *>(AGrid3D);
    const TGrid *g = grid ? grid->EditGrid() : nullptr;
    if (!chart || !g)
        return false;
    // Receives the index range because the call demands it; the caller only gets the marked cells.
    TekGridIndexBox box;
    return chart->GetGrid3DProfile(*g, AOnOffGrid, box);
}

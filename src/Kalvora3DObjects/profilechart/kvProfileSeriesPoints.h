#pragma once
// Point sets in the profile: the points within the buffer at their distance
// along the profile and their elevation, an optional line joining them in
// distance order, optional error bars of the elevation's standard deviation,
// and labels with the point's text and its distance from the profile.
#include "scene/kvGLScene.h"
#include "kvProfileSeries.h"
#include "kvXYZPoints.h"

#include <QUuid>

#include <cstdint>
#include <functional>
#include <vector>

class TekKvProfileChartCore;

// Which point of the set a value of the point series shows.
struct TekXYZPointInfo
{
    int Index = -1;      // the point's index among the set's points
    double ProjDist = 0; // its signed distance from the profile
};

// The points: each value a pointer of the set's profile style; the labels
// are painted after every series.
class TekChartSeriesXYZ : public TekChartSeriesLine
{
public:
    explicit TekChartSeriesXYZ(TekKvProfileSeries *ATag);
    TekKvXYZPoints *KvXYZPoints = nullptr;

    void Clear() override;
    void SavePointInfo(int AIndex, double AProjDist);
    void ClearPointInfos() { FInfos.clear(); }
    const std::vector<TekXYZPointInfo> &XYZPointInfos() const { return FInfos; }
    // The point of a value; nullptr when the value or the point does not exist.
    TekXYZPoint *GetXYZPoint(int AValueIndex) const;
    int GetCursorValueIndex(const IekChartAxisMap &AMap, int X, int Y) const override;
    void AfterDrawValues(QPainter &APainter, const IekChartAxisMap &AMap) const override;

    // Pointer: style 0 rectangle, 1 circle, 2 triangle, 3 down triangle,
    // 4 cross, 5 diagonal cross, 6 star, 7 diamond, 8 small dot; sizes are
    // half sizes in pixels.
    int PointerStyle = 0;
    int PointerHSize = 4;
    int PointerVSize = 4;
    bool PointerPenVisible = true;
    int PointerPenWidth = 1;
    TColor PointerPenColor = clBlack;

protected:
    void Draw(QPainter &APainter, const IekChartAxisMap &AMap) const override;

private:
    std::vector<TekXYZPointInfo> FInfos;
};

// The line through the points, in ascending distance.
class TekChartSeriesXYZLine : public TekChartSeriesLine
{
public:
    using TekChartSeriesLine::TekChartSeriesLine;
    TekKvXYZPoints *KvXYZPoints = nullptr;
};

// Vertical error bars: from value - error to value + error, with end ticks.
class TekChartSeriesErrorBars : public TekChartSeriesLine
{
public:
    explicit TekChartSeriesErrorBars(TekKvProfileSeries *ATag);
    void Clear() override;
    int AddErrorBar(double AX, double AY, double AError, TColor AColor = clSeriesColor);
    double ErrorValue(int AIndex) const { return FError.at(std::size_t(AIndex)); }
    // Width of the end ticks in pixels.
    int ErrorWidth = 6;

protected:
    void Draw(QPainter &APainter, const IekChartAxisMap &AMap) const override;

private:
    std::vector<double> FError;
};

class TekKvProfileSeriesXYZPoints : public TekKvProfileSeries
{
public:
    TekKvXYZPoints *KvXYZPoints() const { return FKvXYZPoints; }
    void SetKvObject(TekKvObject *AObject) override;
    void SetVisible(bool AValue) override;
    void UpdateSeries() override;
    void SeriesMouseDown(TekChartSeries *ASeries, int AValueIndex, Qt::MouseButton AButton,
                         Qt::KeyboardModifiers AShift, int X, int Y) override;
    // With Ctrl: the sub-item editors of the point of the value (the image
    // plane editor); on other values the base behaviour.
    void SeriesCtrlDblClick(TekChartSeries *ASeries, int AValueIndex, Qt::MouseButton AButton,
                            Qt::KeyboardModifiers AShift, int X, int Y) override;
    // The sub-item editors of the point last clicked (nothing without one).
    void ShowClickedPointSubItemEditor();
    void ChartMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int X, int Y, double ADistance,
                        double AElevation) override;
    void ChartMouseMove() override;
    void ChartBoxSelect(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int X, int Y, double AMinDistance,
                        double AMaxDistance, double AMinElevation, double AMaxElevation) override;
    void DoMouseDeleteSelected() override;
    // A point of the edited set at the chart's mouse position, at most one
    // within the insertion interval.
    void DoMouseInsertPoint();
    // Ends a move of the selected points (one undo step per drag).
    void ChartMouseUp(Qt::KeyboardModifiers AShift);
    void ShowMouseStatus() override;
    void ShowInfo() override;
    void EditorStarting(TekKvObject *AEditedObject) override;
    void EditorStopping(TekKvObject *AEditedObject) override;
    int SeriesOrderGroup(const TekChartSeries *ASeries, const TekKvObject *AEdited) const override;

    // Rebuild when the point belongs to this set / the set is this one.
    void XYZPointAdded(const TekXYZPoint *APoint);
    void XYZPointChanged(const TekXYZPoint *APoint);
    void XYZPointDeleted(const TekKvXYZPoints *AXYZPoints);
    // Recolours the values by the points' selection.
    void XYZSelectionChanged(const TekKvXYZPoints *AXYZPoints);

    TekChartSeriesXYZ *PointSeries() const;
    TekChartSeriesXYZLine *LineSeries() const;
    TekChartSeriesErrorBars *ErrorSeries() const;

    TekXYZPoint *ClickedPoint = nullptr;
    int ClickedIndex = -1;
    double MouseDownFencePos = 0;
    double MouseDownElevation = 0;
    // The colour of selected points: the point set's edit settings.
    TColor SelectedColor() const;
    // True within one drag step that moves points.
    bool IsMovingPoints = false;
    // Millisecond tick of the last insertion.
    std::uint32_t LastInsertTick = 0;
    // Insertions closer together than this (ms) are one.
    static constexpr std::uint32_t InsertInterval = 200;
    // The millisecond clock insertions are timed by (replaceable in tests).
    static std::function<std::uint32_t()> &InsertClock();
    // An edit session edits this point set (and is not paused).
    bool EditingThis() const;
    // The point belongs to this builder's set.
    bool OwnsPoint(const TekXYZPoint *APoint) const;

private:
    // What insertion snaps to under the mouse: a point of another set
    // (ATarget, ATargetIndex) or a layer of a well or 1D model (AStack, with
    // ATarget nullptr); false when nothing there can be snapped to.
    bool SnapTargetBelowMouse(TekKvXYZPoints *&ATarget, int &ATargetIndex, TekXYZStackSnapTarget &AStack) const;
    void UpdateSelectionColors();
    void UpdateLineAndErrorBars();
    TekChartSeriesPlace Place() const;

    TekKvXYZPoints *FKvXYZPoints = nullptr;
    bool FInserted = false;
    bool FMovePrepared = false;
};

// What the insert marker snaps to when a profile chart moves it: the point
// of another set or the well or 1D-model layer under the chart's mouse, as
// the point set's snapping asks for it.
class TekProfileSnapObject : public TGLBaseSceneObject, public IekXYZSnapSource
{
public:
    TekProfileSnapObject() = default;
    ~TekProfileSnapObject() override;
    QString ClassName() const override { return QStringLiteral("TekProfileSnapObject"); }
    // Takes what lies under the chart's mouse (its mouse object); false, and
    // standing for nothing, when nothing there can be snapped to.
    bool SetFromChart(const TekKvProfileChartCore &AChart);
    void Clear();
    bool XYZSnapTarget(TekKvXYZPoints *&ASet, int &AIndex, TekXYZStackSnapTarget &AStack) const override;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    void Watch(TComponent *AComponent);
    TekKvXYZPoints *FSet = nullptr; // a point of this set (by its UID) ...
    QUuid FPointUid;
    bool FHasStack = false; // ... or this layer
    TekXYZStackSnapTarget FStack;
    TComponent *FWatched = nullptr;
};

#pragma once
// What a profile chart is without its widget: the profile it shows, one
// builder per scene object that a profile can cut, the chart series in
// drawing order, the axis ranges and the scale, the forwarding of scene and
// editor notifications, and the builder under the mouse. The chart widget
// (TekKvFenceProfileChart) derives from it and supplies the axes; without a
// widget the core keeps the ranges itself over a fixed pixel rectangle.
#include "kvGridEditProfileChart.h"
#include "kvProfileSeries.h"

#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class TGrid;
class TqmCoords;
class TekKvObject;
class TekKvSurface;
class TekKvGrid3D;
class TekKvVoxels;
class TekKvXYZPoints;
class TekXYZPoint;
class TekProfileSnapObject;
class QObject;

class TekKvProfileChartCore : public IekGridEditProfileChart
{
public:
    TekKvProfileChartCore();
    ~TekKvProfileChartCore() override;
    TekKvProfileChartCore(const TekKvProfileChartCore &) = delete;
    TekKvProfileChartCore &operator=(const TekKvProfileChartCore &) = delete;

    // ---- what the chart shows ----
    TekKvFenceProfile *Profile() const { return FProfile; }
    // Stores the profile and resets the scale.
    void SetProfile(TekKvFenceProfile *AProfile);
    bool Orthogonal() const { return FOrthogonal; }
    void SetOrthogonal(bool AValue) { FOrthogonal = AValue; }
    double OrthogonalPos() const { return FOrthogonalPos; }
    void SetOrthogonalPos(double AValue);
    bool SurfacesOnly() const { return FSurfacesOnly; }
    // Frees every builder and builds them again.
    void SetSurfacesOnly(bool AValue);
    // The main chart of the window (the orthogonal chart takes its vertical range).
    TekKvProfileChartCore *MainChart = nullptr;
    QString TitleText() const { return FTitleText; }

    // ---- builders ----
    TekKvProfileSeriesList &ProfileSeriesList() { return FProfileSeriesList; }
    // The builder of that object (by identity); nullptr when none.
    TekKvProfileSeries *FindProfileSeries(const TekKvObject *AObject) const;
    // A builder for the object by its exact class name; nullptr for a class
    // without one (subclasses included).
    std::unique_ptr<TekKvProfileSeries> CreateProfileSeries(TekKvObject *AObject);
    void UpdateProfile();
    void UpdateSeriesList();
    void UpdateSeriesOrder();
    void UpdateAfterResize(bool &AUpdated);
    // Empties the series of every builder (the builders stay).
    void Clear();
    void BeforePrint();
    void AfterPrint();

    // ---- series in drawing order (the first lies at the back) ----
    const std::vector<TekChartSeries *> &Series() const { return FSeries; }
    void RegisterSeries(TekChartSeries *ASeries);
    void UnregisterSeries(TekChartSeries *ASeries);

    // The lowest and highest elevation the series on the chart's own axes
    // draw (the top plots' series left out); false when they draw nothing.
    bool ContentRangeY(double &ALow, double &AHigh) const;

    // ---- axes ----
    void ResetScale();
    // The vertical exaggeration on screen; 0 when an axis range is empty.
    double GetVerticalScale() const;
    virtual void SetBottomRange(double AMin, double AMax);
    virtual void SetLeftRange(double AMin, double AMax);
    virtual void GetBottomRange(double &AMin, double &AMax) const;
    virtual void GetLeftRange(double &AMin, double &AMax) const;
    virtual QRect PlotRect() const { return FPlotRect; }
    void SetPlotRect(const QRect &ARect) { FPlotRect = ARect; }
    // The axes a series is drawn on.
    virtual std::unique_ptr<IekChartAxisMap> AxisMapFor(const TekChartSeries *ASeries) const;

    // ---- mouse ----
    // The chart tool as far as editing from the chart is concerned; the
    // widget keeps it current with its own tool.
    enum class TEditTool {
        etOther,
        etDefault,
        etXYZInsert,
        etXYZMove,
        etGridMove,
        etGridMoveApply,
        etEyeDropper,
        etGridEyeDropper,
        etGridPolyHori,
        etGridPolyVert,
        etVoxelMoveFreeform,
        etVoxelEyeDropperGrid,
        etVoxelEyeDropperVoxels
    };
    TEditTool EditTool = TEditTool::etDefault;
    // The left button is held (a drag is under way).
    bool MouseLeftDown = false;
    double MouseFencePos = 0;
    double MouseEasting = 0, MouseNorthing = 0, MouseElevation = 0;
    TekChartSeries *MouseChartSeries() const { return FMouseChartSeries; }
    TekKvProfileSeries *MouseProfileSeries() const { return FMouseProfileSeries; }
    int MouseValueIndex() const { return FMouseValueIndex; }
    // What the status line speaks of (a layer, a cell, the object); builders set it.
    const void *MouseObject = nullptr;
    QString GetMouseCoordString() const;
    // The map position of the thing under the mouse that a profile can be
    // centred on (a well's position for one of its layers); the main chart
    // only. Builders set it with the mouse object.
    bool GetMouseObjectCenter(double &AEasting, double &ANorthing) const;
    void SetMouseObjectCenter(double AEasting, double ANorthing);
    // Forgets the builder, series, object and value under the mouse.
    void BelowClear();
    // Finds the series and builder under the pixel (the series drawn last
    // first); with ADoMouseStop that builder writes its status (and names
    // the mouse object); with ADoUpdateXYZSnap the insert marker follows
    // (UpdateXYZSnap). False when nothing is under the pixel.
    bool BelowUpdate(int X, int Y, bool ADoMouseStop = true, bool ADoUpdateXYZSnap = false,
                     bool AForceMouseSnap = false);
    // Ctrl was held at the last mouse event (the widget keeps it current).
    bool MouseCtrlDown = false;
    // The point set an edit session edits (not paused); nullptr when none.
    TekKvXYZPoints *EditedXYZPoints() const;
    // With the insert tool during point editing, and unless Ctrl is held
    // (AForce overrides that): the set's insert marker moves to the mouse,
    // snapping to the point of another set or the well or 1D-model layer
    // under it. AForce refreshes the chart at once, else a little later.
    void UpdateXYZSnap(bool AForce);
    // The scene position under a pixel (profile distance to map position).
    void SetMousePixel(int X, int Y);

    // ---- notifications ----
    void ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName);
    void ObjectChanged(TekKvObject *AKvObject);
    void ObjectDeleting(TekKvObject *AKvObject);
    void ObjectVisibleChanged(TekKvObject *AKvObject);
    void EditorStarting(TekKvObject *AEditedObject);
    void EditorStopping(TekKvObject *AEditedObject);
    void SurfacePreviewChanged(TekKvSurface *ASurface);
    // Relayed to every point-set, 3D-grid or voxel builder.
    void XYZPointAdded(const TekXYZPoint *APoint);
    void XYZPointChanged(const TekXYZPoint *APoint);
    void XYZPointDeleted(const TekKvXYZPoints *AXYZPoints);
    void XYZSelectionChanged(const TekKvXYZPoints *AXYZPoints);
    void Grid3DPreviewChanged(TekKvGrid3D *AGrid3D);
    void VoxelSelectionChanged(const TekKvVoxels *AKvVoxels);
    // A drag box of the default tool: profile distances and elevations of its edges.
    void ChartBoxSelect(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int X, int Y, double AMinDistance,
                        double AMaxDistance, double AMinElevation, double AMaxElevation);
    // Mouse up: a move of points by dragging ends.
    void ChartMouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift);
    void DoMouseDeleteSelected();
    // Inserts a point of the edited point set at the mouse position.
    void DoMouseInsertPoint();

    // ---- grid editor selections ----
    // The cells of AGrid along the profile within the buffer, and those
    // inside the polygon digitized in this chart (in distance and elevation),
    // marked by the chart's first builder of the 3D grid that holds AGrid.
    // Refused without such a builder; the polygon also with fewer than three
    // points.
    bool GetGrid3DProfile(const TGrid &AGrid, TGrid &AOnOffGrid, TekGridIndexBox &ABox) override;
    bool GetGrid3DPolygon(const TGrid &AGrid, TGrid &AOnOffGrid, TekGridIndexBox &ABox) override;
    int GetPolygonPointCount() const override;

    // ---- widget hooks ----
    virtual void SeriesAdded(TekChartSeries *) {}
    virtual void SeriesRemoved(TekChartSeries *) {}
    virtual void SeriesOrderChanged() {}
    virtual void UpdateTitlesAndFonts() {}
    virtual void InvalidateChart() {}
    // The sender the insert marker's updates name (the chart widget).
    virtual QObject *XYZSnapSender() { return nullptr; }
    // After a snap update: a refresh now (AForce) or a delayed one; the
    // pending one is dropped by XYZSnapStop.
    virtual void XYZSnapRefresh(bool AForce)
    {
        if (AForce)
            InvalidateChart();
    }
    virtual void XYZSnapStop() {}

private:
    void RemoveBuilder(int AIndex);
    bool FindBelow(int X, int Y, bool ADoMouseStop);
    void ApplyVisible(TekKvProfileSeries *ABuilder);

    TekKvFenceProfile *FProfile = nullptr;
    bool FOrthogonal = false;
    double FOrthogonalPos = 0;
    bool FSurfacesOnly = false;
    QString FTitleText;
    TekKvProfileSeriesList FProfileSeriesList;
    std::vector<TekChartSeries *> FSeries;
    double FBottomMin = 0, FBottomMax = 0, FLeftMin = 0, FLeftMax = 0;
    QRect FPlotRect{0, 0, 800, 600};
    TekChartSeries *FMouseChartSeries = nullptr;
    TekKvProfileSeries *FMouseProfileSeries = nullptr;
    int FMouseValueIndex = -1;
    bool FMouseCenterAvail = false;
    double FMouseCenterEasting = 0, FMouseCenterNorthing = 0;
    bool FDestroying = false;
    TekProfileSnapObject *FSnapObject = nullptr;
};

// Widens the vertical range of a profile (its top and bottom) so that it
// holds everything its window draws, the wells, surfaces and points within
// its buffers, with AMargin above and below; a range that holds it all
// already stays. True when the range changed.
bool FitProfileRangeToContent(TekKvFenceProfile *AProfile, double AMargin);

// Samples a 2D grid along the profile: along every segment of positive
// length (the orthogonal segment alone on the orthogonal chart) from its
// start in steps of the grid's X node spacing, Trunc(length / spacing) + 1
// samples, one more on the last segment. Each sample is the map position, the
// grid's interpolated value as elevation and the profile distance as value
// (minus MaxBuffer on the orthogonal chart). A grid without spacing gives the
// ends of each segment only.
void SampleGridAlongProfile(const TGrid *AGrid, TekKvFenceProfile *AProfile, TqmCoords &ACoords, bool AOrthogonal);

// The voxel editor's 3D-grid picks along the profile: marks with 1 the nodes
// of AOnOffGrid (the geometry of AGrid3D's grid) within the buffer of the
// chart's profile (AProfileChart a TekKvProfileChartCore). False when the
// chart does not show that grid.
bool MarkGrid3DProfileBand(void *AProfileChart, TekKvObject *AGrid3D, TGrid &AOnOffGrid);

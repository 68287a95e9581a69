#pragma once
// The window of one profile: the main chart along the profile, the
// orthogonal chart across it at the slider's position, the two top plots
// above them, tool bars, actions and the two context menus. The profile makes
// it through the factory this library installs and tells it about changes in
// the scene.
#include "kvEditor.h"
#include "kvFenceProfile.h"
#include "kvFenceProfileChart.h"
#include "kvGrid3D.h"
#include "kvProfileNavigation.h"
#include "kvSurface.h"
#include "kvToolBase.h"
#include "kvVoxels.h"
#include "kvXYZPoints.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <map>

class QAction;
class QMenu;
class QPainter;
class QSlider;
class QScrollArea;
class QSplitter;
class QToolBar;
class QWidget;

class TfKvFenceProfileWindow : public QMainWindow,
                               public IekKvProfileWindow,
                               public IekXYZPointEditor,
                               public IekEditorForm,
                               public IekKvVoxelsEditor,
                               public IekSurfaceEditor,
                               public IekGrid3DEditor
{
    Q_OBJECT
public:
    explicit TfKvFenceProfileWindow(TekKvFenceProfile *AProfile, QWidget *AParent = nullptr);
    ~TfKvFenceProfileWindow() override;

    TekKvFenceProfile *Profile() const { return FProfile; }
    TekKvFenceProfileChart *Chart1() const { return FChart1; }
    TekKvFenceProfileChart *Chart2() const { return FChart2; }
    TqmCustomChart *TopPlotChartLeft() const { return FTopPlotChartLeft; }
    TqmCustomChart *TopPlotChartRight() const { return FTopPlotChartRight; }
    // The chart the object commands act on.
    TekKvFenceProfileChart *ClickedChart() const { return FClickedChart; }
    void SetClickedChart(TekKvFenceProfileChart *AChart) { FClickedChart = AChart; }
    QAction *Action(const QString &AName) const;

    // Updates the state of every action.
    void EnableDisable();
    void UpdateSlider();
    // Sizes the main chart for the profile's fixed vertical scale (pixels per
    // unit of elevation and vertical exaggeration); the window then scrolls.
    void UpdateFixedScale();
    QWidget *MainChartPanel() const { return FPChart1; }
    // One step of a movable profile; false when the profile cannot move.
    bool Navigate(TekKvProfileNaviType AType);
    void RefreshTopPlot();
    // After every change of the main chart's axes: the top plot, the
    // slider, the orthogonal buffer and chart follow.
    void Chart1Zoom();
    // The main chart's extent goes into the profile's zoom history.
    void AddExtentToHistory();
    // The profile renders its backdrop again for the main chart's extent.
    void UpdateBitmapZoom();
    // The main chart shows the profile's full extent again ("View All").
    void ViewAll();
    // One step back or forward in the zoom history; false when there is none.
    bool HistoryStep(bool AForward);
    // Shows the previous or next profile of the object tree in a window of
    // this one's size and closes this one; false when there is none.
    bool SwitchProfile(bool ANext);
    // The point deletion of the window: the selected points of the edited
    // point set go, through its edit session.
    void DeleteSelectedPoints();
    // How often the window refreshed its charts (each refresh rebuilds every builder).
    int ChartRefreshCount() const { return FChartRefreshCount; }
    // The edit session's commands for profile windows (hidden without a session).
    QToolBar *EditorToolBar() const { return FEditorBar; }
    // The top plots over the charts below them: the same widths as the
    // charts, one room for the left axes' labels in all four, room for the
    // top plots' right axes, and the slider under the main chart's plotting
    // area.
    void LayoutCharts();
    // The main tool bar first; the navigation tool bar beside it puts the
    // edit session's tool bar in a second row, else that stands beside it.
    void LayoutToolbars();

    // ---- what the profile tells ----
    void ProfileObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName) override;
    void ProfileObjectChanged(TekKvObject *AKvObject) override;
    void ProfileObjectDeleting(TekKvObject *AKvObject) override;
    void ProfileObjectVisibleChanged(TekKvObject *AKvObject) override;
    void RefreshProfileWindow() override;
    bool MainChartPixel(double AFencePos, double AElevation, double &X, double &Y) override;
    void RepaintMainChart() override;
    bool MainChartAxisRange(double &AMinX, double &AMaxX, double &AMinY, double &AMaxY) override;
    int DigitizedPointCount(bool AOrtho) const override;
    void ProfileChartSettingsChanged() override;
    void ProfileFixedScaleChanged() override { UpdateFixedScale(); }

    // ---- what the edit session tells ----
    void EditorStarting(TekKvObject *AEditedObject) override;
    void EditorStopping(TekKvObject *AEditedObject) override;
    // The cursor and the elevation of other views are marked in both charts
    // until they rest for 2 s.
    void CursorMoved(QObject *ASender, double AEasting, double ANorthing, double AElevation,
                     bool AElevationKnown) override;
    void ElevationMoved(QObject *ASender, double AElevation) override;
    void ProfileAction(TekKvFenceProfile *, TekKvProfileAction) override {}
    // IekKvVoxelsEditor: the voxel cells follow the selection of a voxel edit.
    void VoxelAdded(TqmVoxel *) override {}
    void VoxelChanged(TqmVoxel *) override {}
    void VoxelDeleted(TekKvVoxels *, std::uint32_t) override {}
    void VoxelSelectionChanged(TekKvVoxels *AKvVoxels) override
    {
        for (TekKvFenceProfileChart *c : {FChart1, FChart2})
            if (c)
                c->VoxelSelectionChanged(AKvVoxels);
    }
    void VoxelPreviewChanged() override {}
    // The grid editor's preview of the edited surface or 3D grid is drawn
    // again in both charts after every update, before anything is applied.
    void SurfacePreviewChanged(TekKvSurface *ASurface) override;
    void Grid3DPreviewChanged(TekKvGrid3D *AGrid3D) override;

    // ---- what point editing tells (both charts follow) ----
    void XYZPointAdded(TekKvXYZPoints *AXYZPoints, const QString &AUID) override;
    void XYZPointChanged(TekKvXYZPoints *AXYZPoints, const QString &AUID) override;
    void XYZPointDeleted(TekKvXYZPoints *AXYZPoints, const QString &AUID) override;
    void XYZSelectionChanged(TekKvXYZPoints *AXYZPoints, const QStringList &AUIDs) override;
    void XYZPreviewChanged(QObject *ASender, TekKvXYZPoints *AXYZPoints, double, double, double) override;
    void XYZPointMoved(TekKvXYZPoints *, const QString &) override {}

    // Gives both charts the chart tool of the program's active tool.
    void ApplyTool(TekKvToolType ATool);

protected:
    bool event(QEvent *AEvent) override;
    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void keyReleaseEvent(QKeyEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    // Each disabled command's reason in its tool tip (after each state update).
    void ShowStateReasons();
    QAction *AddAction(const QString &AName, const QString &ACaption, std::function<void()> AWork = {});
    // An action whose work lies in a part of the program not built yet.
    QAction *AddLater(const QString &AName, const QString &ACaption, const QStringList &ANeeds);
    void BuildActions();
    // "Annotation Draw": a note drawn over the picture of the main chart.
    void DrawNote();
    void BuildLayout();
    // The left top plot scrolls with the main chart's scroll box.
    void SyncTopPlotScroll();
    // The slider's ends under the ends of the main chart's plotting area.
    void PlaceSlider();
    // The orthogonal profile's place and band on the left top plot.
    void PaintTopPlotMarker(QPainter *APainter);
    // The chart the mouse is over (or moved over last).
    TekKvFenceProfileChart *ChartBelowMouse() const;
    TekKvFenceProfileChart *FChartBelowMouse = nullptr;
    bool FCtrlIsDown = false;
    void BuildMenus();
    void SetChartTool(TqmChartTool ATool, const QString &AActionName);
    void HandleMessage(unsigned AMsg, quintptr AWParam);
    void ShowContextMenu(TekKvFenceProfileChart *AChart, QMenu *AMenu, const QPoint &APos);
    TekKvProfileSeries *ClickedBuilder() const;
    void RefreshCharts();
    void AddEditorToolbar();
    void RemoveEditorToolbar();
    // Gives the running grid or voxel edit session this profile and its
    // chart of digitized points for the program's tool.
    void HandOffEditing(TekKvToolType ATool);
    // After the digitized points changed, while the grid editor edits with
    // the polygon of one of this window's charts.
    void GridPolygonChanged();
    QString SettingsKey() const;

    TekKvFenceProfile *FProfile;
    TekKvFenceProfileChart *FChart1 = nullptr;
    TekKvFenceProfileChart *FChart2 = nullptr;
    TqmCustomChart *FTopPlotChartLeft = nullptr;
    TqmCustomChart *FTopPlotChartRight = nullptr;
    TekKvFenceProfileChart *FClickedChart = nullptr;
    QWidget *FTopPlot = nullptr;
    QWidget *FPChart1 = nullptr;
    QWidget *FPChart2 = nullptr;
    QScrollArea *FScrollBox = nullptr;
    QSlider *FOrthoSlider = nullptr;
    QWidget *FPTrackBar = nullptr;
    QSplitter *FMainSplitter = nullptr;
    QSplitter *FChartSplitter = nullptr;
    QSplitter *FTopPlotSplitter = nullptr;
    QScrollArea *FTopPlotScrollBox = nullptr;
    QWidget *FPTopPlotLeft = nullptr;
    QWidget *FPTopPlotRight = nullptr;
    // The layout is done again once sizes have come to rest.
    QTimer FResizeTimer;
    QTimer FResizeToolbarTimer;
    bool FLayingOut = false;
    // The main chart's plotting area the zoomed backdrop was last rendered for.
    QSize FBitmapZoomSize;
    QMenu *FPumChart1 = nullptr;
    QMenu *FPumChart2 = nullptr;
    QMenu *FNavigateMenu = nullptr;
    QToolBar *FNavigateBar = nullptr;
    std::map<QString, QAction *> FActions;
    std::map<QString, QStringList> FLater;
    QTimer FOrthoTimer;
    QToolBar *FEditorBar = nullptr;
    int FChartRefreshCount = 0;
    // A pan or zoom ended; its extent goes into the history when the view rests.
    bool FSaveExtent = false;
    QTimer FWheelTimer;
    // Renders the zoomed backdrop once the visible extent has settled.
    QTimer FBitmapZoomTimer;
    QTimer FRefreshTimer;
    QTimer FMouseUpTimer;
    // After a click of the grid editor's value picker the tool it was
    // chosen from comes back.
    QTimer FResetToolTimer;
    // The window fades in when it is shown and out when another profile's
    // window takes its place (17 of 255 per millisecond).
    QTimer FFadeInTimer;
    QTimer FFadeOutTimer;
    int FAlpha = 255;
    void FadeIn();
    void FadeOut();
};

#pragma once
// The map window: the canvas of one map object with its toolbars, legend,
// right-click menu, scale bar and north arrow.
#include "kvEditor.h"
#include "kvGisViewerWnd.h"
#include "kvGrid3D.h"
#include "kvMap.h"
#include "kvMapEditorLayers.h"
#include "kvSurface.h"
#include "kvToolBase.h"
#include "kvXYZPoints.h"

#include <QMainWindow>
#include <QPoint>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QAction;
class TekKvObject;
class QActionGroup;
class QComboBox;
class QLabel;
class QPainter;
class TekKvMapControl;
class TekKvMapExtent;
class TekKvMapFeatureEditing;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

class TfKvMapWindow : public QMainWindow,
                      public IekKvMapWindow,
                      public IekEditorForm,
                      public IekXYZPointEditor,
                      public IekSurfaceEditor,
                      public IekGrid3DEditor
{
    Q_OBJECT
public:
    explicit TfKvMapWindow(TekKvMap *AKvMap, QWidget *AParent = nullptr);
    ~TfKvMapWindow() override;

    TekKvMap *KvMap() const { return FKvMap; }
    TkvGisViewerWnd *Canvas() const { return FGISWnd; }
    QTreeWidget *Legend() const { return FLegend; }
    QAction *Action(const QString &AName) const;

    // ---- the map's view of its window ----
    TkvGisViewer *GIS() override { return FGISWnd->Viewer(); }
    void Show() override;
    void Hide() override;
    bool IsVisible() const override { return isVisible(); }
    bool IsMinimized() const override { return isMinimized(); }
    void Restore() override { showNormal(); }
    void BringToFront() override;
    void SetCaption(const QString &ACaption) override { setWindowTitle(ACaption); }
    void PlaceCentered(int AWidth, int AHeight) override;
    bool ShowScale() const override { return FGISWnd->ShowScale(); }
    void SetShowScale(bool v) override { FGISWnd->SetShowScale(v); }
    bool ShowToolbars() const override;
    void SetShowToolbars(bool v) override;
    void DrawExtentObject(const TqmExtent *AExtent) override;
    void DrawExtentSource(const TqmExtent *AExtent) override;
    void ClearTmpCoords() override { FGISWnd->ClearTmpCoords(); }
    void SetTmpCoords(const TqmCoords *ACoords) override;
    void LayersChanged() override;
    // "Zoom to Camera Position": the map centres on the 3D view's camera.
    void ZoomToCamera();
    // The print dialog and the export dialog of the map (modal).
    void PrintPreview() override;
    void ShowEditorExportFile() override;
    bool ExtentVisible() const override;
    void SetExtentVisible(bool AValue) override;
    // One symbol per camera and light source of the scene, at their plan
    // positions, with the map's scales and visibility.
    void UpdateMapControls() override;
    const std::vector<std::unique_ptr<TekKvMapControl>> &MapControls() const { return FMapControls; }
    // The scene-extent frame, present exactly while the move-extent mode is on.
    TekKvMapExtent *MapControlExtent() const { return FMapControlExtent.get(); }

    // ---- a window of the edit sessions: the point editor's notices reach
    // the map's layers ----
    void EditorStarting(TekKvObject *AEditedObject) override;
    void EditorStopping(TekKvObject *) override;
    // The session's tool buttons for map windows on "tbEditor", when the
    // general setting "Map Windows" (editor tool bars) is on; taken off when
    // the session ends or the window closes.
    void AddEditorToolbar();
    void RemoveEditorToolbar();
    // Lays the toolbars out in rows so that every button shows: in the order
    // tools, extent, cylinder, pseudo well, zoom, map, graticules, feature
    // editor and the edit session's bar, a toolbar that no longer fits beside
    // the ones before it starts a new row. Only where each toolbar fits the
    // window's width; a narrower window keeps them in one row. Runs on every
    // change of the window's width, again 200 ms after the last resize, and
    // when the toolbars or the session's bar come or go. It never sizes the
    // window: further rows take their height from the map.
    void UpdateToolbarSizes();
    // The cross of the pointer of another map window or of the 3D view.
    void CursorMoved(QObject *ASender, double AEasting, double ANorthing, double, bool) override;
    void ElevationMoved(QObject *, double) override {}
    // A profile window was clicked or its orthogonal profile moved: the map
    // shows the orthogonal segment while the profile's window is shown.
    void ProfileAction(TekKvFenceProfile *AProfile, TekKvProfileAction AActionType) override;
    void XYZPointAdded(TekKvXYZPoints *AXYZPoints, const QString &AUID) override;
    void XYZPointChanged(TekKvXYZPoints *AXYZPoints, const QString &AUID) override;
    void XYZPointDeleted(TekKvXYZPoints *AXYZPoints, const QString &AUID) override;
    void XYZSelectionChanged(TekKvXYZPoints *AXYZPoints, const QStringList &AUIDs) override;
    // The insert marker of the edited point set moved.
    void XYZPreviewChanged(QObject *, TekKvXYZPoints *, double, double, double) override { FGISWnd->update(); }
    void XYZPointMoved(TekKvXYZPoints *AXYZPoints, const QString &AUID) override;
    // The grid editor's preview of a surface or 3D grid changed: the tool's
    // outline is drawn again where it now is.
    void SurfacePreviewChanged(TekKvSurface *) override { FGISWnd->update(); }
    void Grid3DPreviewChanged(TekKvGrid3D *) override { FGISWnd->update(); }

    // The registry key of the window's placement: "\Maps\" and the map's name.
    QString PlacementKey() const;
    // The move-extent mode (its frame comes with the map controls); switched
    // off by message 0x410.
    bool MoveExtentMode() const { return FMoveExtentMode; }
    void SetMoveExtentMode(bool AValue);
    // A scene object made from digitized points or a drawn feature: shown as
    // an object layer (profiles are shown by the profiles layer).
    void ObjectAdded(TekKvObject *AObject);
    // The window's share of the posted messages.
    void HandleMessage(unsigned Msg, quintptr WParam, qintptr LParam);
    // The layer manager of this map (non-modal, one at a time); nil when closed.
    TfKvMapEditorLayers *LayerManager() const { return FLayerManager; }
    TfKvMapEditorLayers *ShowLayerManager();
    bool LayerManagerShown() const override { return FLayerManager != nullptr; }
    bool SelectMode() const override;
    // The open map windows.
    static QList<TfKvMapWindow *> Windows();

    // Writes the map's picture of the visible extent with a world file.
    void ExportVisible(const QString &AFileName, int ALongerSide);
    // Adds layers from files (as the add-layer command does after its dialog).
    void AddLayerFiles(const QStringList &AFiles);
    void UpdateActionStates();
    void UpdateLegend();
    void AddExtentToHistory();
    // The space bar in the viewer: while a point set is edited whose settings
    // allow it, a point is inserted at the pointer's map position; otherwise
    // the status line says why not.
    void SpaceInsertPoint();
    // The popup's object commands: shown only for a clicked object layer
    // whose scene object exists, named after it.
    void UpdatePopupStates();
    // The scene object behind the layer last clicked; nil when none.
    TekKvObject *ClickedObject() const;
    // A click selected a shape: the profile it stands for shows its window,
    // and the scene object of an object layer is selected in the object
    // manager.
    void ShapeClicked(TkvGisShape *AShape, TkvGisLayerVector *ALayer);
    // Feature editing: the layer combo, the edit commands and the attribute windows.
    TekKvMapFeatureEditing *FeatureEditing() const { return FFeatureEditing; }

signals:
    // A camera or light source that the map shows moved in plan (its symbol
    // on the map follows).
    void ControlObjectMoved(TekKvObject *AObject);

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    // The window's own tools (pan, zoom) switch the shared tool off first.
    void SwitchToOwnTool(QAction *AAction);
    // The window follows a switch of the program's active tool.
    void ActiveToolChanged(TekKvToolType AType);
    // A left release with a digitizing or the measure tool adds a point there.
    void DigitizeAt(const QPoint &APos);
    double TerrainElevation(double AEasting, double ANorthing) const;
    // A click on the map with the default tool: the viewer's camera flies
    // (the map's "Animate") or jumps there; with a fly-to surface and
    // animation 50 above it, else at its own elevation.
    void MoveCameraTo(double AEasting, double ANorthing);
    void PaintDigitizedPoints(QPainter &APainter);
    // Each disabled command's reason in its tool tip (after each state update).
    void ShowStateReasons();
    QAction *MakeAction(const QString &AName, const QString &ACaption, const QString &AHint, bool ACheckable = false);
    void Disable(QAction *AAction, const QString &ANeed);
    void CreateActions();
    void CreateToolbars();
    void LegendItemChanged(QTreeWidgetItem *AItem, int AColumn);
    // The layer of the legend's current entry; nullptr for a group or none.
    TkvGisLayer *LegendSelectedLayer() const;
    void UpdateLegendActions();
    // Moves the legend's layer up (ADelta 1: drawn later, over the next) or down.
    void LegendMoveLayer(int ADelta);
    void GoHistory(int ADelta);
    void StorePlacement();
    // A map window or scene object named by a message parameter, when it still exists.
    static TfKvMapWindow *LiveWindow(quintptr AParam);
    static TekKvObject *LiveObject(quintptr AParam);

    TekKvMap *FKvMap;
    TkvGisViewerWnd *FGISWnd = nullptr;
    QTreeWidget *FLegend = nullptr;
    QLabel *FStatus = nullptr;
    QActionGroup *FToolGroup = nullptr;
    std::vector<QToolBar *> FToolbars;
    QToolBar *FEditorBar = nullptr;
    QTimer *FResizeTimer = nullptr;
    QMap<QString, QAction *> FActions;
    int FHistoryIndex = -1;
    bool FUpdatingLegend = false;
    bool FClosingFromMap = false;
    bool FMoveExtentMode = false;
    bool FSpaceIsDown = false;
    double FMouseMapX = 0, FMouseMapY = 0;
    std::optional<QPoint> FLastMouseUp;
    std::optional<QPoint> FLastPress;
    std::vector<std::unique_ptr<TekKvMapControl>> FMapControls;
    std::unique_ptr<TekKvMapExtent> FMapControlExtent;
    // The circle of the circle selection and the new scene extent outline
    // while they are dragged.
    enum class TMapDrag { None, Circle, Outline, Box };
    TMapDrag FDrag = TMapDrag::None;
    QPoint FDragStart, FDragEnd;
    bool FEscapeIsDown = false;
    bool DragFilter(QEvent *AEvent);
    // The rectangle selection of the default tool (the events go on to the viewer).
    void BoxFilter(QEvent *AEvent);
    // Press, move and release handed to the layers and the edited point set.
    void LayerMouseFilter(QEvent *AEvent);
    TekKvXYZPoints *EditedPointSet() const;
    QString StatusText(double AEasting, double ANorthing) const;
    std::optional<TkvGisPoint> FCursorCross;
    void PaintCoordsPanel(QPainter &APainter, const TqmCoords &ACoords, const QString &ATitle);
    // The markers that follow other views: the orthogonal segment of the
    // profile last acted on, the insert marker of the edited point set and
    // the outline of the grid editor's tool.
    void DrawProfileOrtho(QPainter &APainter);
    void DrawXYZSnap(QPainter &APainter);
    void DrawGridToolPreview(QPainter &APainter);

public:
    // The orthogonal segment shown (map coordinates); none while no profile
    // window that acted is shown.
    struct TOrthoLine
    {
        double X1, Y1, X2, Y2;
    };
    const std::optional<TOrthoLine> &ProfileOrtho() const { return FProfileOrtho; }

private:
    std::optional<TOrthoLine> FProfileOrtho;
    TekKvFenceProfile *FProfileOrthoOf = nullptr;
    void UpdateMapControlPositions();
    QPointer<TfKvMapEditorLayers> FLayerManager;
    TekKvMapFeatureEditing *FFeatureEditing = nullptr;
    friend class TekKvMapFeatureEditing;
};

// Makes the map objects open real windows.
void RegisterMapWindowFactory();

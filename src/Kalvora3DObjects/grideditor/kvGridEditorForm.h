#pragma once
// "Grid Editor": the tool window of a grid edit session. It shows the edited
// object's grid-edit settings in its controls, takes them back when the
// object previews or applies (the object asks through IekGridEditorWindow),
// and drives the object's preview, apply, undo and redo. It holds no grid
// data: the object and the grid editor engine do the work.
#include "kvGLWrappers.h"
#include "kvGridEditor.h"
#include "kvGridEditorSettings.h"
#include "kvToolBase.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QToolBar;
class TGrid;
class TekKvObject;
class TekKvSurface;
class TqmCoords;

// Moves the map layers of a 3D grid object to the slice at an elevation; the
// maps install it. "Link Map Layer Slices" calls it for every 3D grid.
std::function<void(TekKvObject *AGrid3D, double AElevation)> &GridEditorElevationListener();

// The "Grid Operations" dialog of 3D grid sessions, modal over AOwner (the 3D
// grid user-interface library installs it).
using TGridOperationDialog = std::function<void(TekKvObject *AEditedObject, QWidget *AOwner)>;
TGridOperationDialog &GridOperationDialog();

// The selection fills the grid editor engine has: the polygon and 3D-grid
// choices are offered only with their fill (otherwise they are disabled with
// the reason in their tool tip).
struct TGridEditorSelectionFills
{
    bool MapPolygon = false;     // "Map Polygon" and the Horizontal Polygon Tool
    bool ProfilePolygon = false; // "Profile Polygon" and the Vertical Polygon Tool
    bool Grid3D = false;         // "3D Grid"
};
TGridEditorSelectionFills &GridEditorSelectionFills();

// Keeps a copy of the digitized polygon after each Apply Edit for the map
// windows (the maps install it).
std::function<void(const TqmCoords *ACoords)> &GridEditorAppliedPolygonListener();

// Told when the Set Value symbol of a discrete 3D grid session is chosen in
// the window, so that the linked-grids window selects it too.
std::function<void(TekKvObject *AEditedObject, int ASymbol)> &GridEditorSymbolListener();

class TfKvGridEditorForm : public QDialog, public IekGridEditorWindow, public IekKvMouseEditorEvents
{
    Q_OBJECT
public:
    explicit TfKvGridEditorForm(QWidget *AParent = nullptr);
    ~TfKvGridEditorForm() override;

    // Binds the window to the edited object (a surface or another object with
    // the grid-editing interface) and shows its settings.
    void SetEditedObject(TekKvObject *AObject);
    TekKvObject *EditedObject() const { return FEditedObject; }
    IekKvGridObject *GridObject() const { return FGridObject; }
    bool Initializing() const { return FInitializing; }
    void SetInitializing(bool AValue) { FInitializing = AValue; }
    TekGridEditGeometry PreviousGeometry() const { return FPrevGeometry; }

    // ---- IekGridEditorWindow ----
    void ReadControls(TekGridEditorSettings &ASettings) override;
    void InitControls(const TekGridEditorSettings &ASettings) override;
    void EnableDisable() override;
    void SetNonPolygonGeometry() override;
    void SetCenter(double AEasting, double ANorthing, double AElevation) override;
    QObject *WindowObject() override { return this; }
    void PreviewWindowClosed() override;
    void SetShowLinkedGrids(bool AChecked) override;
    // "3D Preview Settings", modal (the window owns one).
    void ShowPreviewSettings();
    // "Save Snapshot...": the file written, or "" (surfaces).
    QString SaveSnapshot();
    // "Grid Operation..." (3D grids).
    void GridOperation();
    // Selects the symbol of that value in the Set Value symbol combo as if
    // the user had chosen it.
    void SelectSymbol(int AValue);
    // Moves the map layers of every 3D grid to the middle of the elevation
    // boundaries when "Link Map Layer Slices" is on.
    void LinkMapLayerSlices();
    // Why a geometry cannot be chosen in this version ("" when it can).
    static QString GeometryUnavailableReason(TekGridEditGeometry AGeometry);
    class TfKvGridEditorFormSettings *SettingsForm = nullptr;

    // ---- IekKvMouseEditorEvents ----
    void ViewerMouseMove(TShiftState Shift, int X, int Y, TGLBaseSceneObject *APickedObject) override;
    void ViewerMouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y, double AEasting, double ANorthing,
                       double AElevation, TGLBaseSceneObject *APickedObject) override;

    // The file answers of the settings and multi-blend files come through
    // AskFileName; these run the commands.
    void SaveSettingsToFile();
    void LoadSettingsFromFile();
    void BlendAdd();
    void BlendDelete();
    void BlendSave();
    void BlendLoad();

    // ---- controls ----
    QTabWidget *pcPages;
    // Tools
    QComboBox *cbGeometry;
    QStackedWidget *pgGeometry;
    QDoubleSpinBox *seSizeX[5], *seSizeY[5], *seSizeZ[5]; // by shape page; Z for the 3D shapes
    QPushButton *bBoxAll;
    QLabel *lbPolyVert, *lbPolyHori, *lbEyeDropper; // instructions
    // Vector page
    QComboBox *cbVectorTheme;
    QRadioButton *rbPipe, *rbBox;
    QDoubleSpinBox *seVectorHoriz, *seVectorUp, *seVectorDown;
    QLabel *lbVectorHoriz, *lbVectorUp, *lbVectorDown;
    QCheckBox *cbVectorRel;
    // 3D grid page
    QComboBox *cbGrid3D;
    QCheckBox *cbUpperLimit, *cbLowerLimit;
    QDoubleSpinBox *seUpperLimit, *seLowerLimit;
    // Position
    QDoubleSpinBox *seCenterX, *seCenterY, *seCenterZ, *seIncXY, *seIncZ;
    QPushButton *bEast, *bWest, *bNorth, *bSouth, *bUp, *bDown, *bMoveTool, *bMoveApplyTool, *bPreviewSettings;
    // Algorithm
    QComboBox *cbAlgorithm;
    QStackedWidget *pgAlgorithm;
    QDoubleSpinBox *seSetValue, *seAddValue, *seMulValue, *seBlendValue, *seMultiValue;
    QCheckBox *cbBlank;
    QComboBox *cbSymbol;
    QRadioButton *rbSetValue, *rbSetField, *rbAddValue, *rbAddField, *rbMulValue, *rbMulField, *rbBlendValue,
        *rbBlendField, *rbMultiValue, *rbMultiField;
    QComboBox *cbSetField, *cbAddField, *cbMulField, *cbBlendField, *cbMultiField, *cbBlendOrder;
    QGroupBox *gbOverwrite;
    QRadioButton *rbOverwriteAll, *rbOverwriteNonBlanks, *rbOverwriteBlanks;
    QListWidget *lbBlendMultiple;
    QPushButton *bBlendAdd, *bBlendDelete, *bBlendLoad, *bBlendSave;
    QDoubleSpinBox *seGaussVariance, *seGaussScale, *seSmoothVariance, *seSmoothScale;
    // Boundaries
    QComboBox *cbRegionInside, *cbRegionOutside, *cbSurfaceTop, *cbSurfaceBottom;
    QGroupBox *gbSurfaces, *gbValues, *gbElevations;
    QCheckBox *cbValueAbove, *cbValueBelow, *cbElevationBottom, *cbElevationTop;
    QDoubleSpinBox *seValueAbove, *seValueBelow, *seElevationBottom, *seElevationTop, *seElevationStep;
    QPushButton *bIntervalUp, *bIntervalDown;
    // Settings
    QCheckBox *cbLinkSlices, *cbShowLinked, *cbLog, *cbPreview;
    QPushButton *bToolsMaterial;
    // Bottom
    QPushButton *bActions, *bShowSelection, *bClearSelection;
    QToolBar *tbTools;
    QMenu *pmActions;
    QAction *aEditUndo, *aEditRedo, *aEditApply, *aEditGridOperation, *aFileSaveSnapShot, *aSettingsPreview,
        *aSettingsElevationUp, *aSettingsElevationDown, *aSettingsSave, *aSettingsLoad, *aSettingsShortcuts, *aToolNone,
        *aToolDefault, *aToolGridMove, *aToolGridMoveApply, *aToolGridPolyHori, *aToolGridPolyVert,
        *aToolGridEyeDropper, *aToolGridEyeDropperGrid, *aDigiClear;

protected:
    void showEvent(QShowEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void BuildControls();
    QWidget *BuildToolsPage();
    QWidget *BuildPositionPage();
    QWidget *BuildAlgorithmPage();
    QWidget *BuildBoundariesPage();
    QWidget *BuildSettingsPage();
    void BuildActions();

    bool Is3D() const;
    bool IsDiscrete() const;
    static TekGridEditGeometry GeometryOfText(const QString &AText, bool A3D);
    static TekGridEditAlgorithm AlgorithmOfText(const QString &AText);
    static int GeometryPage(TekGridEditGeometry AGeometry);
    static bool IsShape(TekGridEditGeometry AGeometry);

    // Events of the controls.
    void ValueChanged();
    void GeometryChanged();
    void PipeModeClicked();
    void AlgorithmChanged();
    void ModeClicked();
    void MoveCenter(double ADX, double ADY, double ADZ);
    void MoveInterval(double ASign);
    void ToolChanged(TekKvToolType ATool);
    void FillObjectCombo(QComboBox *ACombo, const QString &AClassName, const QString &ASelect);
    void FillSourceCombos();
    void SymbolChanged();
    void BoxAll();
    TekKvObject *ObjectOfName(const QString &AClassName, const QString &AName) const;

    TekKvObject *FEditedObject = nullptr;
    IekKvGridObject *FGridObject = nullptr;
    TekKvSurface *FSurface = nullptr;
    TGrid *FGrid = nullptr;
    TekGridEditorSettings *FEditSettings = nullptr; // the object's; not owned
    TekGridEditGeometry FPrevGeometry = TekGridEditGeometry::gegEllipsis;
    QString FBaseCaption;
    bool FInitializing = false;
    bool FUpdatingSlice = false;
    bool FStartUp = true;
};

// Lets surfaces (and other grid objects) open this window when their edit
// session starts, and lets the 3D viewer pass its mouse events to it.
void InstallGridEditorForm();

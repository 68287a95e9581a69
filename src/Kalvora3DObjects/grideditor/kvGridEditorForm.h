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

// Told when the edit elevation (Center Z) of a 3D grid session changes; the
// maps install it so that their 3D grid layers follow the edited level.
std::function<void(TekKvObject *AEditedObject, double AElevation)> &GridEditorElevationListener();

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
    // "3D Preview Settings", modal (the window owns one).
    void ShowPreviewSettings();
    // "Save Snapshot...": the file written, or "" (surfaces).
    QString SaveSnapshot();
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
    void AlgorithmChanged();
    void ModeClicked();
    void MoveCenter(double ADX, double ADY, double ADZ);
    void MoveInterval(double ASign);
    void ToolChanged(TekKvToolType ATool);
    void FillObjectCombo(QComboBox *ACombo, const QString &AClassName, const QString &ASelect);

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

#pragma once
// The tool window of a point set's edit session ("XYZ Points Editor"): the
// properties of new points, the move steps, the snap switches and the map
// insertion settings (all four kept), the commands on the selection, undo
// and redo, saving, import and export. It inserts points where the viewer
// is clicked with the insert tool (Ctrl held) or where the 3D cursor is when
// the space bar is pressed. It holds no point data of its own.
#include "kvGLWrappers.h"
#include "kvXYZPoints.h"

#include <QDialog>
#include <QPointer>

#include <map>
#include <memory>

class IWaterLevelInterface;
class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QTimer;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;

class TfKvYZPointsEditorForm : public QDialog,
                               public IekXYZPointEditor,
                               public IekKvMouseEditorEvents,
                               public IekKvKeyEditorEvents
{
    Q_OBJECT
public:
    explicit TfKvYZPointsEditorForm(QWidget *AParent = nullptr);
    ~TfKvYZPointsEditorForm() override;

    TekKvXYZPoints *KvXYZPoints() const { return FKvXYZPoints; }
    void SetKvXYZPoints(TekKvXYZPoints *AValue);
    QAction *Action(const QString &AName) const;
    QMenu *ActionsMenu() const { return FPopup; }
    // Refreshes which commands are available.
    void UpdateControls();
    // Snap controls enabled by "Active", "Snap To Layer" and "Snap To XY Coordinate".
    void UpdateSnapControls();
    QCheckBox *SnapBox(const QString &AKey) const { return FSnapBoxes.at(AKey); }
    QDoubleSpinBox *WellLayerDistance() const { return seWellDist; }

    // The insertion at a position (mouse or space bar), with the 500 ms guard.
    // True when a point was inserted.
    // Inserts a point at the set's insert marker (the mouse needs the marker
    // locked by Ctrl; the space bar does not); at most one per 500 ms.
    bool InsertPointAtMarker(bool AMouse);
    // The insert tool's marker follows the mouse to a world position (the
    // viewer's position under the mouse).
    void MarkerFollowsMouse(TShiftState Shift, TGLBaseSceneObject *APickedObject, double AEasting, double ANorthing,
                            double AElevation);
    void ViewerKeyDown(int AKey, TShiftState AShift) override;
    void ViewerKeyUp(int AKey, TShiftState AShift) override;
    // The attributes window closed: "Attributes Table" is unticked without reacting.
    void AttributesClosed();

    // "Point Properties Quick Menu": ten point types and ten qualities chosen
    // by click or by the digit keys (with Q held: the quality) while it is
    // expanded and this window is the session's editor window.
    void SetQuickMenuExpanded(bool AValue);
    bool QuickMenuExpanded() const;
    QRadioButton *QuickItem(bool AQuality, int AIndex) const;
    // A key pressed anywhere in the program; true when it chose an item.
    // The key is never consumed.
    bool QuickMenuKey(int AKey, bool AQHeld);
    // Reads the texts of the items from a ";"-separated file (type text,
    // quality text on each of ten lines). False, with a message, at the first
    // line that lacks a field; the items before it keep their new texts.
    bool LoadPointDefinitions(const QString &AFileName);
    QComboBox *TypeCombo() const { return cbType; }
    QComboBox *QualityCombo() const { return cbQuality; }

    // IekXYZPointEditor
    void XYZPointAdded(TekKvXYZPoints *, const QString &) override {}
    void XYZPointChanged(TekKvXYZPoints *, const QString &) override { UpdateControls(); }
    void XYZPointDeleted(TekKvXYZPoints *, const QString &) override { UpdateControls(); }
    void XYZSelectionChanged(TekKvXYZPoints *, const QStringList &) override { UpdateControls(); }
    void XYZPreviewChanged(QObject *, TekKvXYZPoints *, double, double, double) override {}
    // A move was logged (from any window): undo follows.
    void XYZPointMoved(TekKvXYZPoints *, const QString &) override { UpdateControls(); }
    void XYZEditingLeft(TekKvXYZPoints *AXYZPoints) override;

    // IekKvMouseEditorEvents
    void ViewerMouseMove(TShiftState Shift, int X, int Y, TGLBaseSceneObject *APickedObject) override;
    void ViewerMouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y, double AEasting, double ANorthing,
                       double AElevation, TGLBaseSceneObject *APickedObject) override;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void changeEvent(QEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void keyReleaseEvent(QKeyEvent *AEvent) override;

private:
    // Each disabled command's reason in its tool tip (after each state update).
    void ShowStateReasons();
    QAction *AddAction(const QString &AName, const QString &ACaption, const QKeySequence &AKey,
                       std::function<void()> AOnExecute);
    void Disable(const QString &AName, const QStringList &ANeeds);
    void BuildPages();
    QWidget *BuildQuickMenu();
    void QuickItemClicked(bool AQuality, int AIndex);
    void ShowQuickItemOfCombo(bool AQuality);
    void BuildMenu();
    void Move(TekXYZPointTranslateDir ADir, bool AVertical);
    void StoreMapSettings();
    bool IsOwnPoint(TGLBaseSceneObject *APicked) const;

    TekKvXYZPoints *FKvXYZPoints = nullptr;
    // The water level theme's controller, made on first use.
    std::shared_ptr<IWaterLevelInterface> FWaterLevelCrtl;
    // The smart interpretation and locate layer controllers, made on first use.
    std::shared_ptr<IThemeInterface> FLSICrtl, FLLCrtl;
    // The handlers through which the themes change this editor's point set.
    TOnInsertAllPoints ThemeInsertHandler();
    TOnDeleteLSIPoints ThemeDeleteHandler();
    TOnAccept ThemeAcceptHandler();
    // The controller of the theme kind (made on first use), nil without the themes.
    IThemeInterface *ThemeController(TThemeType AType);
    bool FInitializing = false;
    qint64 FLastInsertTick = -1000000;
    QString FBaseCaption;
    bool FCtrlIsDown = false, FSpaceIsDown = false;
    TGLBaseSceneObject *FPickedObject = nullptr;
    std::map<QString, QAction *> FActions;
    QMenu *FPopup = nullptr;
    QTabWidget *FPages = nullptr;
    QComboBox *cbType = nullptr, *cbQuality = nullptr, *cbSurface = nullptr;
    QDoubleSpinBox *seElevSTD = nullptr, *seValue = nullptr, *seValueSTD = nullptr;
    QDoubleSpinBox *seMapElevation = nullptr, *seOffset = nullptr, *seIncXY = nullptr, *seIncZ = nullptr;
    QDoubleSpinBox *seWellDist = nullptr, *seODVDist = nullptr;
    QLineEdit *edAuthor = nullptr;
    QTimer *FBlink = nullptr;
    QLabel *lbState = nullptr, *lbWellDist = nullptr, *lbODVDist = nullptr;
    QCheckBox *cbAttributes = nullptr, *cbShowLog = nullptr, *cbAutoInterp = nullptr;
    QRadioButton *rbFixed = nullptr, *rbSurface = nullptr;
    std::map<QString, QCheckBox *> FSnapBoxes;
    std::vector<QPushButton *> FMoveButtons;
    QPushButton *bQuickMenu = nullptr;
    QWidget *FQuickPanel = nullptr;
    QRadioButton *FQuickItems[2][10] = {};
    bool FQIsDown = false;
};

// Installs the point editing windows and dialogs (the point sets' editing
// services) and links point edits to the session's log.
void InstallXYZPointsEditing();

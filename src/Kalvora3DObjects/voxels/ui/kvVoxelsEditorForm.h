#pragma once
// The "Voxel Editor" tool window of a voxel edit session: the mouse tools
// (pointer, move mesh, polygons, eye droppers, insert, delete, split), the
// settings of the eight selectors and of voxelation, and the selection and
// editing commands of the session's voxel model. The model makes it when the
// session starts and frees it when the session ends.
#include "kvGLWrappers.h"
#include "kvToolBase.h"
#include "kvVoxels.h"
#include "kvVoxelsDataForms.h"

#include <QDialog>
#include <QFrame>
#include <QPointer>

#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QToolBar;
class QVBoxLayout;
class TqmRecentFiles;

// One row of the "Coords", "Regions" or "Surfaces" tab.
class TfrKvVoxelsEditorFormRow : public QFrame
{
public:
    enum TKind { rkCoord, rkRegion, rkSurface };
    TfrKvVoxelsEditorFormRow(TKind AKind, QWidget *AParent);
    TKind Kind() const { return FKind; }
    bool Active() const;
    void SetActive(bool AValue);
    // Fills the row from a parameter of its kind, and writes it back.
    void InitFrom(const TekVoxelSelectorParam &AParam);
    void WriteTo(TekVoxelSelectorParam &AParam) const;
    // Runs on every change of the row.
    std::function<void()> OnChange;
    // The row's remove button.
    QPushButton *bRemove = nullptr;
    QCheckBox *cbActive = nullptr;
    // Coordinate rows.
    QDoubleSpinBox *seValue = nullptr;
    QRadioButton *rbMin = nullptr, *rbMax = nullptr, *rbX = nullptr, *rbY = nullptr, *rbZ = nullptr;
    // Region and surface rows: inside / outside (/ no limit).
    QRadioButton *rbIn = nullptr, *rbOut = nullptr, *rbHNo = nullptr;
    // Surface rows: maximum / minimum / no vertical limit.
    QRadioButton *rbVMax = nullptr, *rbVMin = nullptr, *rbVNo = nullptr;
    QComboBox *cbName = nullptr;

private:
    void EnableDisable();
    void SetName(const QString &AName);
    TKind FKind;
};

class TfKvVoxelsEditorForm : public QDialog,
                             public IekVoxelsEditorWindow,
                             public IekKvVoxelsEditor,
                             public IekKvMouseEditorEvents,
                             public IekKvKeyEditorEvents
{
public:
    explicit TfKvVoxelsEditorForm(QWidget *AParent = nullptr);
    ~TfKvVoxelsEditorForm() override;

    TekKvVoxels *KvVoxels() const { return FKvVoxels; }
    void SetKvVoxels(TekKvVoxels *AValue);
    void InitControls(TekKvVoxelEditParams &AEditParams);
    void UpdateControls();
    void ToolChanged(TekKvToolType ATool);
    // The checks run before the commands; false with the reason shown.
    bool CheckHorizontalLimits();
    bool CheckLodLimits();
    bool CheckLimitExtent();
    // Makes the file the one in use and puts it at the top of the recent files.
    void InitFreeformFileList(const QString &AFileName);
    QString FreeformFileName() const { return FFreeformFileName; }
    TfrKvVoxelsEditorFormRow *AddRow(TfrKvVoxelsEditorFormRow::TKind AKind);
    std::vector<TfrKvVoxelsEditorFormRow *> Rows(TfrKvVoxelsEditorFormRow::TKind AKind) const;
    // The insert, delete and split tools on a voxel of the edited model.
    void RunVoxelTool(Qt::MouseButton AButton, TShiftState AShift, double AEasting, double ANorthing,
                      double AElevation);
    // The LOD spin buttons: up doubles both values, down halves them.
    void LodStep(bool AUp);
    void SaveSettingsToFile(const QString &AFileName);
    void LoadSettingsFromFile(const QString &AFileName);

    // IekVoxelsEditorWindow
    void ReadControls(TekKvVoxelEditParams &AEditParams) override;
    void InitFreeformFilePosition(double AEasting, double ANorthing, double AElevation) override;
    void InitGrid3DsStatusText(const QStringList &ALines) override;
    void InitVoxelsStatusText(const QStringList &ALines) override;
    void ReadNewVoxelFieldValues(TqmVoxelFieldValues &AFieldValues) override;
    QObject *WindowObject() override { return this; }

    // IekKvVoxelsEditor
    void VoxelAdded(TqmVoxel *) override {}
    void VoxelChanged(TqmVoxel *) override {}
    void VoxelDeleted(TekKvVoxels *, std::uint32_t) override {}
    void VoxelSelectionChanged(TekKvVoxels *) override { UpdateControls(); }
    void VoxelPreviewChanged() override {}

    // IekKvMouseEditorEvents, IekKvKeyEditorEvents
    // Keeps the object under the mouse for the Space key.
    void ViewerMouseMove(TShiftState, int, int, TGLBaseSceneObject *APickedObject) override
    {
        FPickedObject = APickedObject;
    }
    void ViewerMouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y, double AEasting, double ANorthing,
                       double AElevation, TGLBaseSceneObject *APickedObject) override;
    void ViewerKeyDown(int AKey, TShiftState Shift) override;
    void ViewerKeyUp(int AKey, TShiftState Shift) override;

    // ---- actions ----
    QAction *aToolNone = nullptr, *aToolDefault = nullptr, *aToolVoxelsMoveFreeform = nullptr,
            *aToolVoxelsPolyVert = nullptr, *aToolVoxelsPolyHori = nullptr, *aToolVoxelsEyeDropperGrid = nullptr,
            *aToolVoxelsEyeDropperVoxels = nullptr, *aToolVoxelsInsert = nullptr, *aToolVoxelsDelete = nullptr,
            *aToolVoxelsSplit = nullptr;
    QAction *aSelectWithinC = nullptr, *aSelectWithinV = nullptr, *aSelectAll = nullptr, *aSelectUnSelect = nullptr,
            *aSelectInverse = nullptr, *aSelectDelete = nullptr;
    QAction *aEditVoxelateAdd = nullptr, *aEditVoxelateCutOut = nullptr, *aEditJoin = nullptr;
    QAction *aSettings = nullptr, *aSettingsSave = nullptr, *aSettingsLoad = nullptr, *aSettingsShortcuts = nullptr;
    QAction *aFileImportFromCSVSelector = nullptr, *aFileImportFromCSVAll = nullptr, *aFileSaveEdits = nullptr;
    QMenu *pmActions = nullptr;

    // ---- controls ----
    QTabWidget *pcSelectors = nullptr;
    QCheckBox *cbFreeformActive = nullptr;
    QComboBox *cbFreeformFile = nullptr;
    QPushButton *bFreeformFile = nullptr;
    QRadioButton *rbFreeformInside = nullptr, *rbFreeformOutside = nullptr;
    QDoubleSpinBox *seIncXY = nullptr, *seCenterX = nullptr, *seCenterY = nullptr, *seCenterZ = nullptr,
                   *seIncZ = nullptr;
    QPushButton *bNorth = nullptr, *bWest = nullptr, *bSouth = nullptr, *bEast = nullptr, *bUp = nullptr,
                *bDown = nullptr;
    QDoubleSpinBox *seSizeX = nullptr, *seSizeY = nullptr, *seSizeZ = nullptr;
    QDoubleSpinBox *seRotateX = nullptr, *seRotateY = nullptr, *seRotateZ = nullptr;
    QWidget *gbPosition = nullptr, *gbSize = nullptr, *gbRotate = nullptr;
    QCheckBox *cbHoriActive = nullptr;
    QRadioButton *rbHoriInside = nullptr, *rbHoriOutside = nullptr;
    QDoubleSpinBox *seMaxZ = nullptr, *seMinZ = nullptr;
    QCheckBox *cbVertActive = nullptr;
    QRadioButton *rbVertInside = nullptr, *rbVertOutside = nullptr;
    QDoubleSpinBox *seBuffer = nullptr;
    QPushButton *bAddCoord = nullptr, *bAddRegion = nullptr, *bAddSurface = nullptr;
    QCheckBox *cbGrid3DActive = nullptr;
    QPlainTextEdit *mGrid3DStatus = nullptr;
    QCheckBox *cbVoxelsActive = nullptr;
    QPlainTextEdit *mVoxelsStatus = nullptr;
    QPushButton *bSelectVoxels = nullptr;
    QComboBox *cbJoinField = nullptr;
    QPushButton *bJoin = nullptr;
    QDoubleSpinBox *seLodHori = nullptr, *seLodVert = nullptr;
    QRadioButton *rbFill = nullptr, *rbSplit = nullptr;
    QCheckBox *cbJoinVoxels = nullptr, *cbJoinNodes = nullptr;
    QPushButton *bAddVoxels = nullptr, *bCutVoxels = nullptr, *bUpdateExtent = nullptr;
    QCheckBox *cbDataset = nullptr, *cbAttributes = nullptr, *cbStatus = nullptr;
    // The "Voxel Editor Status" and "Attributes Editor" forms while shown.
    TfKvVoxelsEditorFormDataset *DatasetForm() const { return FDatasetForm; }
    // Opens the data forms that were open when the model's last session ended.
    void ReopenDataForms();
    TfKvVoxelsEditorFormStatus *StatusForm() const { return FStatusForm; }
    TfKvVoxelsEditorFormParams *ParamsForm() const { return FParamsForm; }
    QPushButton *bActions = nullptr;
    QToolBar *tbTools = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void keyReleaseEvent(QKeyEvent *AEvent) override;

private:
    void BuildActions();
    void BuildControls();
    QWidget *BuildRowsTab(TfrKvVoxelsEditorFormRow::TKind AKind, QPushButton *&AAddButton, const QString &AHint);
    void LayoutRows(TfrKvVoxelsEditorFormRow::TKind AKind);
    void ApplyIncrements();
    void Move(QDoubleSpinBox *AField, double ASign);
    void CenterChanged();
    void SizeChanged();
    void FreeformFileChosen(int AIndex);
    void BrowseFreeformFile();
    void LimitChanged(QTimer *ATimer);
    void SelectWithin(bool AVolume);
    void Voxelate(bool ACut);
    void Import(bool AUseSelectors);
    void SelectVoxelsOfPick();
    void SaveSettingsDialog();
    void LoadSettingsDialog();
    void ShowSettingsDialog();
    bool SomeSelectorActive() const;
    // The recent freeform files that still exist, the latest first.
    QStringList RecentFiles() const;

    TekKvVoxels *FKvVoxels = nullptr;
    QPointer<TfKvVoxelsEditorFormDataset> FDatasetForm;
    QPointer<TfKvVoxelsEditorFormStatus> FStatusForm;
    QPointer<TfKvVoxelsEditorFormParams> FParamsForm;
    template <typename TForm> void ShowDataForm(QPointer<TForm> &AForm, bool AShow);
    TekKvVoxelEditParams *FEditParams = nullptr;
    bool FInitializing = false;
    QStringList FTabCaptions;
    QString FBaseCaption;
    QString FFreeformFileName;
    // The recent freeform files, under the window's settings key
    // ("RecentFiles"); none without the program's settings.
    std::unique_ptr<TqmRecentFiles> FRecentFiles;
    int FLastFileIndex = 0;
    int FFrameCounter = 0;
    TGLBaseSceneObject *FPickedObject = nullptr;
    osg::Vec3d FPickedNormal;
    bool FSpaceDown = false;
    QTimer *FHoriTimer = nullptr;
    QTimer *FVertTimer = nullptr;
    QVBoxLayout *FRowLayouts[3] = {nullptr, nullptr, nullptr};
};

// Makes this window the one voxel edit sessions open, with the notices to the
// session's editor windows and the digitised points of the polygon selectors.
void InstallVoxelsEditorForm();

#pragma once
// The "Voxels" form of a voxel model: its name and remark, its voxel dataset,
// the voxel points, voxel cubes and octree node cubes with their materials,
// the slices of the three orientations and the profile look. Apply writes them
// into the model and rebuilds what changed; "Refresh Data..." also reads the
// voxels of the dataset. "Advanced..." opens "Voxels Advanced" (the octree's
// centre and geometry).
#include "kvColor.h"

#include <QDialog>
#include <QFrame>
#include <QGroupBox>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class TekKvVoxelMaterial;
class TekKvVoxelSlice;
class TekKvVoxelSlices;
class TekKvVoxels;
class TfrKalvoraDataset;

// The "Material" group of one voxel material.
class TfrKvVoxelsMaterialFrame : public QGroupBox
{
public:
    explicit TfrKvVoxelsMaterialFrame(QWidget *AParent = nullptr);
    void Bind(TekKvVoxels *AModel, TekKvVoxelMaterial *AMaterial, const QStringList *AFieldNames);
    void InitControls();
    void ReadControls();
    void EnableDisable();
    void SetAlphaEnabled(bool AValue);
    TColor PanelColor() const { return FColor; }
    void SetPanelColor(TColor AColor);

    QRadioButton *rbSingleColor = nullptr, *rbColorScale = nullptr, *rbSymbols = nullptr;
    QFrame *pColor = nullptr;
    QPushButton *bColor = nullptr, *bColorScale = nullptr, *bSymbols = nullptr, *bLegend = nullptr;
    QComboBox *cboColorScaleField = nullptr, *cboSymbolsField = nullptr;
    QLabel *lAlpha = nullptr;
    QDoubleSpinBox *seAlpha = nullptr;

private:
    void FillField(QComboBox *ACombo, const QString &AName);
    TekKvVoxels *FModel = nullptr;
    TekKvVoxelMaterial *FMaterial = nullptr;
    const QStringList *FFieldNames = nullptr;
    TColor FColor = clBlack;
};

// One slice: "Active", "Pos:", "Inc:", settings and remove.
class TfrVoxelSliceFrame : public QFrame
{
public:
    explicit TfrVoxelSliceFrame(QWidget *AParent = nullptr);
    TekKvVoxelSlice *VoxelSlice() const { return FSlice; }
    void SetVoxelSlice(TekKvVoxelSlice *ASlice) { FSlice = ASlice; }
    void InitControls();
    void ReadControls();
    std::function<void(TfrVoxelSliceFrame *)> OnBeforeFree;
    void Remove();

    QCheckBox *cbActive = nullptr;
    QDoubleSpinBox *sePosition = nullptr, *seIncrement = nullptr;
    QPushButton *bSettings = nullptr, *iRemove = nullptr;

private:
    void Changed();
    TekKvVoxelSlice *FSlice = nullptr;
    bool FInitializing = false;
};

// The slices of one orientation with "Add".
class TfrVoxelSlicesFrame : public QFrame
{
public:
    explicit TfrVoxelSlicesFrame(QWidget *AParent = nullptr);
    void SetVoxelSlices(TekKvVoxelSlices *ASlices) { FSlices = ASlices; }
    void InitControls();
    void ReadControls();
    void AddSlice();
    const std::vector<TfrVoxelSliceFrame *> &Rows() const { return FRows; }
    QPushButton *bAddSlice = nullptr;

private:
    TekKvVoxelSlices *FSlices = nullptr;
    QVBoxLayout *FRowsLayout = nullptr;
    std::vector<TfrVoxelSliceFrame *> FRows;
};

// "Voxels Advanced": the octree's centre, voxels per node and root ratio.
class TfKvVoxelsEditorAdvanced : public QDialog
{
public:
    TfKvVoxelsEditorAdvanced(TekKvVoxels *AModel, QWidget *AParent = nullptr);
    ~TfKvVoxelsEditorAdvanced() override;
    void InitControls();
    void Apply();
    std::function<void()> OnApply;

    QDoubleSpinBox *seCenterX = nullptr, *seCenterY = nullptr, *seCenterZ = nullptr;
    QSpinBox *seMaxVoxelCount = nullptr, *seRootRatio = nullptr;
    QPushButton *bOK = nullptr, *bApply = nullptr, *bClose = nullptr;

private:
    TekKvVoxels *FModel;
};

class TfKvVoxelsEditor : public QDialog
{
public:
    explicit TfKvVoxelsEditor(QWidget *AParent = nullptr);
    ~TfKvVoxelsEditor() override;
    void SetKvVoxels(TekKvVoxels *AValue);
    TekKvVoxels *KvVoxels() const { return FKvVoxels; }
    void InitControls();
    void ReadControls();
    // Checks the controls and writes them into the model; false (with the
    // reason shown) when a name or dataset is missing.
    bool Apply();
    void RefreshData();
    void EnableDisable();
    void ShowAdvanced();
    bool MustUpdateTree() const { return FMustUpdateTree; }
    bool MustUpdateVoxelCubes() const { return FMustUpdateVoxelCubes; }
    bool MustUpdateNodeCubes() const { return FMustUpdateNodeCubes; }

    QTabWidget *pcMain = nullptr;
    QWidget *tsGeneral = nullptr, *tsData = nullptr, *tsVoxelPoints = nullptr, *tsVoxelCubes = nullptr,
            *tsOctree = nullptr, *tsSlices = nullptr, *tsProfile = nullptr;
    // General
    QLineEdit *leName = nullptr;
    QCheckBox *cbVisible = nullptr, *cbEditorBlocked = nullptr;
    QPlainTextEdit *mRemark = nullptr;
    // Data
    TfrKalvoraDataset *frDataset = nullptr;
    QPushButton *bExport = nullptr;
    // Voxel points
    QCheckBox *cbPoints = nullptr;
    QSpinBox *sePointSize = nullptr;
    TfrKvVoxelsMaterialFrame *frPointMaterial = nullptr;
    // Voxel cubes
    QCheckBox *cbCubes = nullptr, *cbCubesHideBehind = nullptr;
    QDoubleSpinBox *seCubeScale[3] = {}, *seCubeMargin[3] = {};
    QDoubleSpinBox *seCubeMaxDist = nullptr;
    TfrKvVoxelsMaterialFrame *frCubeMaterial = nullptr;
    // Octree
    QCheckBox *cbNodeCubes = nullptr, *cbNodeCubesHideBehind = nullptr, *cbShowEmpty = nullptr;
    QSpinBox *seVisiFactor = nullptr;
    QDoubleSpinBox *seLodMin = nullptr, *seNodeMinDist = nullptr, *seNodeMargin[3] = {};
    QRadioButton *rbLines = nullptr, *rbSolids = nullptr;
    QPushButton *bAdvanced = nullptr;
    TfrKvVoxelsMaterialFrame *frNodeMaterial = nullptr;
    // Slices
    TfrVoxelSlicesFrame *frSlicesXY = nullptr, *frSlicesZX = nullptr, *frSlicesZY = nullptr;
    // Profile
    QSpinBox *seProPercentFill = nullptr, *seProOutlineWidth = nullptr;
    QDoubleSpinBox *seProOpacity = nullptr;
    QCheckBox *cbProOutline = nullptr;
    QFrame *pProOutlineColor = nullptr;
    QPushButton *bProOutlineColor = nullptr;
    // Buttons
    QPushButton *bRefresh = nullptr;
    QPushButton *bApply = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bClose = nullptr;

private:
    void BuildPages();
    void DatasetChanged();
    void ExportClick();
    TekKvVoxels *FKvVoxels = nullptr; // closes this form when it goes
    QStringList FFieldNamesAll, FFieldNamesNum;
    bool FInitializing = false;
    bool FMustUpdateTree = false, FMustUpdateVoxelCubes = false, FMustUpdateNodeCubes = false;
    TColor FProOutlineColor = clBlack;
};

// Makes this form the one voxel models open.
void RegisterVoxelsEditor();

#pragma once
// "XYZ Points": the property form of point sets. In single mode it edits one
// set and is shown modeless; in multi-edit mode it is shown modally for the
// sets selected in the object tree, is filled from the first of them and
// applies the page shown to all of them. Nothing reaches a set before
// "Apply", "OK" or "Refresh Data...", except what the colour-scale, symbol
// and material editors change in place.
#include "kvColor.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QTabWidget;
class TekKvXYZPoints;
class TfrInterpretationSettings;
class TfrKalvoraDataset;
class TfrKalvoraLabelTop;
class TfrSubObjectsFrame;
class IekKvSnappable;

class TfKvXYZPointsEditor : public QDialog
{
public:
    explicit TfKvXYZPointsEditor(QWidget *AOwner = nullptr, bool AMultiEditMode = false);
    ~TfKvXYZPointsEditor() override;

    bool MultiEditMode() const { return FMultiEditMode; }
    TekKvXYZPoints *KvXYZPoints() const { return FSet; }
    // Keeps the set and fills the controls from it.
    void SetKvXYZPoints(TekKvXYZPoints *ASet);
    const std::vector<TekKvXYZPoints *> &KvXYZPointsList() const { return FList; }
    // Keeps the sets (the first fills the controls) and sets the caption.
    void SetKvXYZPointsList(const std::vector<TekKvXYZPoints *> &AList);

    void InitControls();
    // Single mode: every control into the set.
    void ReadControls();
    // Single mode: ReadControls; multi-edit: the page shown, to every set.
    void ApplyToObjects();
    void Apply();
    // Checks the dataset, writes back and reads the data again.
    void RefreshData();
    bool CheckDataset();
    void EnableDisable();
    // Refills the field lists from the dataset chosen in the Data page.
    void UpdateFieldNames();
    // The presets of the Geometry page (controls only).
    void VisualDetails();
    void Performance();
    void HideIn3D();
    // Node grid commands.
    void NodesAdd();
    void NodesInsert();
    void NodesDelete();
    bool ImportNodes(const QString &AFileName);
    bool ExportNodes(const QString &AFileName) const;
    // The "Limit by ID" track bar: the unique IDs and the ID at a position.
    const QStringList &UniqueIDs() const { return FUniqueIDs; }
    void SetIDIndex(int APosition);

    bool FieldChanged() const { return FFieldChanged; }
    bool GeometryChanged() const { return FGeometryChanged; }
    bool MustUpdatePoints() const { return FMustUpdatePoints; }

    QTabWidget *pcMain = nullptr;
    QWidget *tsGeneral = nullptr, *tsData = nullptr, *tsGeometry = nullptr, *tsFit = nullptr, *tsScale = nullptr,
            *tsMaterial = nullptr, *tsLine = nullptr, *tsLabels = nullptr, *tsProfile = nullptr,
            *tsInterpretation = nullptr;
    // General
    QLineEdit *leName = nullptr;
    QCheckBox *cbVisible = nullptr;
    QPlainTextEdit *mRemark = nullptr;
    QCheckBox *cbEditorBlocked = nullptr;
    QLabel *lSimplifyRadius = nullptr;
    QDoubleSpinBox *seSimplifyRadius = nullptr;
    QPushButton *bStatistics = nullptr;
    TfrSubObjectsFrame *frSubObjects = nullptr;
    // Data
    TfrKalvoraDataset *frDataset = nullptr;
    QPushButton *bExportNbFile = nullptr;
    // Geometry
    QComboBox *cboPointType = nullptr;
    QStackedWidget *pcShapes = nullptr;
    QCheckBox *cbPointsVisible = nullptr;
    QDoubleSpinBox *sePointMaxDist = nullptr;
    QSpinBox *seSphereSlices = nullptr, *seCylinderSlices = nullptr, *seConeSlices = nullptr, *seDiskSlices = nullptr;
    QTableWidget *sgNodes = nullptr;
    QPushButton *bNodesAdd = nullptr, *bNodesInsert = nullptr, *bNodesDelete = nullptr, *bNodesImport = nullptr,
                *bNodesExport = nullptr;
    TfrKalvoraDataset *frFreeform = nullptr;
    QCheckBox *cbPointsSimpleVisible = nullptr;
    QSpinBox *sePointsSimpleSize = nullptr;
    QPushButton *bVisualDetails = nullptr, *bPerformance = nullptr, *bHideIn3D = nullptr;
    // Fit
    QRadioButton *rbFit[7] = {};
    QLabel *lFitSurfaces = nullptr, *lFitElevation = nullptr;
    QComboBox *cboFitSurfaces = nullptr;
    QDoubleSpinBox *seFitElevation = nullptr;
    QRadioButton *rbOffsetZModeFixed = nullptr, *rbOffsetZModeParameter = nullptr;
    QDoubleSpinBox *seFitOffsetZ = nullptr;
    QComboBox *cboOffsetZField = nullptr;
    // Scale
    QRadioButton *rbScaleAbsolute = nullptr, *rbScaleRelative = nullptr;
    QLabel *lScaleZ = nullptr, *lScaleField = nullptr;
    QDoubleSpinBox *seScaleX = nullptr, *seScaleY = nullptr, *seScaleZ = nullptr;
    QComboBox *cboScaleFieldX = nullptr, *cboScaleFieldY = nullptr, *cboScaleFieldZ = nullptr;
    // Material
    QLabel *lAlpha = nullptr;
    QDoubleSpinBox *seAlpha = nullptr;
    QFrame *pColor = nullptr;
    QPushButton *bColor = nullptr;
    QRadioButton *rbColorScale = nullptr, *rbSingleColor = nullptr, *rbSymbols = nullptr;
    QLabel *lColorField = nullptr;
    QComboBox *cboColorField = nullptr;
    QPushButton *bColorScale = nullptr, *bSymbols = nullptr, *bLegend = nullptr, *bMaterial = nullptr;
    // Line
    QCheckBox *cbLineVisible = nullptr;
    QFrame *pLineColor = nullptr;
    QPushButton *bLineColor = nullptr;
    QRadioButton *rbLineColorScale = nullptr, *rbLineSingleColor = nullptr;
    QDoubleSpinBox *seLineWidth = nullptr;
    QComboBox *cboLineType = nullptr;
    QCheckBox *cbLineAntialised = nullptr;
    QCheckBox *cbLinesSeparate = nullptr;
    QLabel *lLinesPathID = nullptr;
    QComboBox *cboLinesPathID = nullptr;
    QCheckBox *cbLimitByID = nullptr;
    QSlider *tbIDIndex = nullptr;
    QPushButton *bIDPrev = nullptr, *bIDNext = nullptr;
    QLabel *lIDRange = nullptr, *lIDValueCaption = nullptr, *lIDValue = nullptr;
    // Labels
    TfrKalvoraLabelTop *frLabels = nullptr;
    QLabel *lLabelField = nullptr;
    QComboBox *cboLabelField = nullptr;
    // Profile
    QSpinBox *seProHSize = nullptr, *seProVSize = nullptr;
    QComboBox *cboProStyle = nullptr;
    QCheckBox *cbSTDVisible = nullptr, *cbProOutline = nullptr;
    QCheckBox *cbProLineVisible = nullptr;
    QSpinBox *seProLineWidth = nullptr;
    QComboBox *cboProLineStyle = nullptr;
    QCheckBox *cbProLabel = nullptr;
    QFrame *pProLabelColor = nullptr;
    QPushButton *bProLabelColor = nullptr;
    QSpinBox *seProLabelHeight = nullptr, *seProLabelOffset = nullptr;
    QRadioButton *rbProLabelOffsetDir[4] = {};
    QCheckBox *cbProLabelbackVisible = nullptr;
    QRadioButton *rbProLabelHorizontal = nullptr, *rbProLabelVertical = nullptr;
    QCheckBox *cbProLabelProj = nullptr;
    QSpinBox *seProLabelProjHeight = nullptr, *seProLabelProjOffset = nullptr;
    QCheckBox *cbIsTopPlot = nullptr;
    QRadioButton *rbTopPlotLeft = nullptr, *rbTopPlotRight = nullptr;
    // Interpretation
    TfrInterpretationSettings *frInterpretation = nullptr;
    // Buttons
    QPushButton *bOK = nullptr, *bApply = nullptr, *bClose = nullptr, *bRefresh = nullptr;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void BuildControls();
    void BuildGeneral();
    void BuildData();
    void BuildGeometry();
    void BuildFit();
    void BuildScale();
    void BuildMaterial();
    void BuildLine();
    void BuildLabels();
    void BuildProfile();
    void FieldPicked();
    void PointTypeChanged();
    void ColorModeChanged();
    void SeparateChanged();
    void LimitByIDChanged();
    void ChooseColor();
    void ColorScaleClick();
    void SymbolsClick();
    void MaterialClick();
    void ExportNbFile();
    void RenumberNodes();
    void ReadNodes(TekKvXYZPoints &ASet) const;
    // Whether the shape kind or the shapes' visibility would change.
    bool ShapesChange(const TekKvXYZPoints &ASet) const;
    // The controls of one group into ASet; the whole form and the multi-set
    // pages share them. Visibility: the shapes' and the simple points' boxes
    // and the simple points' size. Shapes: kind, slices, free-form dataset
    // and the visibility. Colour: the swatch and the alpha.
    void ReadPointsVisibility(TekKvXYZPoints &ASet) const;
    void ReadShapeControls(TekKvXYZPoints &ASet) const;
    void ReadColorControls(TekKvXYZPoints &ASet) const;
    void ReadScaleControls(TekKvXYZPoints &ASet) const;
    void ReadProfileControls(TekKvXYZPoints &ASet) const;
    void UpdateApplyCaption();
    void ChangedInManager(TekKvXYZPoints *ASet);
    void ApplyPage(TekKvXYZPoints &ASet, QWidget *APage);
    void SetSwatch(QFrame *AFrame, TColor AColor);
    TColor Swatch(QFrame *AFrame) const;

    bool FMultiEditMode;
    TekKvXYZPoints *FSet = nullptr;
    std::vector<TekKvXYZPoints *> FList;
    bool FInitializing = false;
    bool FFieldChanged = false;
    bool FGeometryChanged = false;
    bool FMustUpdatePoints = false;
    bool FColorChanged = false;
    QStringList FUniqueIDs;
    std::unique_ptr<IekKvSnappable> FSnappable;
};

// Installs the form as the point sets' property form.
// The colour-scale and material editors of a point set's form, shared by the
// forms of the point-set kinds: each Apply updates the set (colours from the
// colour scale; the common material) and then runs AAfterApply. The colour
// scale editor's folder is kept under ARegistryKey.
void RunXYZPointsColorScaleEditor(QWidget *AParent, TekKvXYZPoints *ASet, const QString &ARegistryKey,
                                  const std::function<void()> &AAfterApply);
void RunXYZPointsMaterialEditor(QWidget *AParent, TekKvXYZPoints *ASet, const std::function<void()> &AAfterApply);

void InstallXYZPointsPropertyForm();
// The pointer over a document picture (the sub-item window of a plane
// document) moves the insert position of the point set being edited.
void InstallPlaneDocPointInsert();

#pragma once
// "Vector Theme": the property dialog of a vector theme. Its pages show the
// theme's settings and those of its point set (General, Data, Geometry for
// point layers or for line and polygon layers, Fit, Scale, Material, Line,
// Labels, Profile); "Apply" and "OK" write them back and rebuild the shapes,
// "Refresh Data..." reads the dataset again. The node grid of the extrusion
// shape reads and writes CSV files ("X;Y").
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QTabWidget;
class QWidget;
class TekKvVectorTheme;
class TfrKalvoraDataset;
class TfrKalvoraLabelTop;

class TfKvVectorThemeEditor : public QDialog
{
public:
    explicit TfKvVectorThemeEditor(QWidget *AOwner = nullptr);
    ~TfKvVectorThemeEditor() override;

    TekKvVectorTheme *KvVectorTheme() const { return FTheme; }
    void SetKvVectorTheme(TekKvVectorTheme *ATheme);

    void InitControls();
    void ReadControls();
    void UpdateControls();
    void UpdateFieldLists();
    void ApplyClick();
    void OKClick();
    void RefreshDataClick();
    // Node grid.
    void NodesAdd();
    void NodesInsert();
    void NodesDelete();
    // Reads X and Y of every record of the file into the grid; false (the
    // grid as far as it was filled) when the file cannot be read.
    bool ImportNodes(const QString &AFileName);
    // "X;Y", then one line per row that parses, "." as decimal separator.
    bool ExportNodes(const QString &AFileName) const;

    QTabWidget *pcMain = nullptr;
    // General
    QLineEdit *leName = nullptr;
    QDoubleSpinBox *sePointMaxDist = nullptr;
    QCheckBox *cbVisible = nullptr;
    // Data
    TfrKalvoraDataset *frDataset = nullptr;
    // Geometry of point layers
    QWidget *tsGeometryPoints = nullptr;
    QComboBox *cboPointType = nullptr;
    QCheckBox *cbPointsVisible = nullptr;
    QStackedWidget *pcPointType = nullptr;
    QSpinBox *seSlices = nullptr;
    QTableWidget *sgNodes = nullptr;
    QPushButton *bNodesAdd = nullptr, *bNodesInsert = nullptr, *bNodesDelete = nullptr, *bNodesImport = nullptr,
                *bNodesExport = nullptr;
    TfrKalvoraDataset *frFreeform = nullptr;
    QCheckBox *cbPointsSimpleVisible = nullptr;
    QSpinBox *sePointsSimpleSize = nullptr;
    // Geometry of line and polygon layers
    QWidget *tsGeometryLines = nullptr;
    QGroupBox *gbPolygons = nullptr, *gbLines = nullptr;
    QCheckBox *cbPolygonsAsLines = nullptr, *cbPolygonTop = nullptr, *cbPolygonBottom = nullptr;
    QLabel *lUnitsWarning = nullptr;
    QRadioButton *rbLineFence = nullptr, *rbLinePipe = nullptr, *rbLineBox = nullptr;
    QWidget *pnPipe = nullptr, *pnBox = nullptr;
    QDoubleSpinBox *sePipeRadius = nullptr;
    QComboBox *cboPipeRadiusField = nullptr;
    QSpinBox *sePipeSlices = nullptr;
    QDoubleSpinBox *seFactorUp = nullptr, *seFactorDown = nullptr, *seFactorHorizontal = nullptr;
    QComboBox *cbUp = nullptr, *cbDown = nullptr, *cbHorizontal = nullptr;
    // Fit
    QRadioButton *rbOffsetFixed = nullptr, *rbOffsetParameter = nullptr;
    QDoubleSpinBox *seFitOffsetZ = nullptr;
    QComboBox *cboOffsetZField = nullptr;
    QRadioButton *rbNoFit = nullptr, *rbBottomFit = nullptr, *rbCenterFit = nullptr, *rbTopFit = nullptr;
    QGroupBox *gbFitTo = nullptr;
    QRadioButton *rbFitSurface = nullptr, *rbFitElevation = nullptr, *rbFitField = nullptr;
    QComboBox *cboFitSurfaces = nullptr, *cboFitField = nullptr;
    QDoubleSpinBox *seFitElevation = nullptr;
    QRadioButton *rbCenterPointOnly = nullptr, *rbAllPoints = nullptr;
    // Scale
    QDoubleSpinBox *seScaleX = nullptr, *seScaleY = nullptr, *seScaleZ = nullptr;
    QComboBox *cboScaleFieldX = nullptr, *cboScaleFieldY = nullptr, *cboScaleFieldZ = nullptr;
    QRadioButton *rbScaleAbsolute = nullptr, *rbScaleRelative = nullptr;
    // "Factor:" for an absolute scale, "Max Size:" for a relative one.
    QLabel *lScaleFactorX = nullptr, *lScaleFactorY = nullptr, *lScaleFactorZ = nullptr;
    // Material
    QDoubleSpinBox *seAlpha = nullptr;
    QRadioButton *rbColorScale = nullptr, *rbSingleColor = nullptr, *rbSymbol = nullptr;
    QPushButton *bColor = nullptr, *bColorScale = nullptr, *bSymbols = nullptr, *bAdvanced = nullptr,
                *bShowLegend = nullptr;
    QLabel *lColorField = nullptr;
    QComboBox *cboColorField = nullptr;
    // Line
    QCheckBox *cbLineVisible = nullptr, *cbLineAntialised = nullptr;
    QDoubleSpinBox *seLineWidth = nullptr;
    QComboBox *cboLineType = nullptr;
    // Labels
    TfrKalvoraLabelTop *frLabels = nullptr;
    QComboBox *cboLabelField = nullptr;
    // Profile
    QCheckBox *cbVisibleOnProfile = nullptr;
    // Buttons
    QPushButton *bApply = nullptr, *bClose = nullptr, *bOK = nullptr, *bRefreshData = nullptr;

    bool MustUpdatePoints() const { return FMustUpdatePoints; }

private:
    void BuildControls();
    void RenumberNodes();
    void FieldPicked();
    void ColorModeChanged();
    void ColorScaleClick();
    void SymbolsClick();
    void AdvancedClick();
    QList<QComboBox *> NumericLists() const;

    TekKvVectorTheme *FTheme = nullptr;
    bool FInitializing = false;
    bool FFieldChanged = false;
    bool FMustUpdatePoints = false;
    bool FPolygonsAsLinesClicked = false;
    unsigned FColor = 0;
};

// Installs the dialog as the vector themes' property form.
void InstallVectorThemeUi();

#pragma once
// "Graphs": the property form of a graphs object (name, visibility, fit to a
// surface, the tabular dataset, the geometry of the pictures, the opacity and
// the profile settings), and "Graph Editor", opened from it by "3D Chart Data
// Setup...", where the X field is chosen, marked as a date, the Y fields are
// added to and removed from the chart as series, and one graph is previewed.
// The object changes only on "Apply", "OK" or "Refresh Data...", and when a
// series is added or removed.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class TekKvGraph;
class TekKvGraphs;
class TfrKalvoraDataset;

class TfKvGraphsEditor : public QDialog
{
public:
    explicit TfKvGraphsEditor(QWidget *AOwner = nullptr);
    ~TfKvGraphsEditor() override;

    TekKvGraphs *KvGraphs() const { return FGraphs; }
    void SetKvGraphs(TekKvGraphs *AGraphs);

    void InitControls();
    // The controls' values into the object, then the object tree again.
    void ApplyControls();
    void Apply();
    // The chosen dataset must exist and be tabular; else the page "Data" and why.
    bool ValidateDataset();
    void RefreshData();
    void ChartDataSetup();
    void MaterialClick();

    QTabWidget *pcMain = nullptr;
    QWidget *tsGeneral = nullptr, *tsData = nullptr, *tsGeometry = nullptr, *tsMaterial = nullptr, *tsProfile = nullptr;
    // General
    QLineEdit *eName = nullptr;
    QCheckBox *cbVisible = nullptr;
    QCheckBox *cbFitActive = nullptr;
    QComboBox *cbFitSurface = nullptr;
    // Data
    TfrKalvoraDataset *frDataset = nullptr;
    // Geometry
    QDoubleSpinBox *seCenterOffset = nullptr, *seMaxDist = nullptr, *seMinTurnDist = nullptr;
    QDoubleSpinBox *seWidth = nullptr, *seHeight = nullptr;
    QSpinBox *seResolution = nullptr;
    QPushButton *bChartSetup = nullptr;
    // Material
    QLabel *lOpacity = nullptr;
    QDoubleSpinBox *seOpacity = nullptr;
    QPushButton *bMaterial = nullptr;
    // Profile
    QCheckBox *cbProVisible = nullptr, *cbProTransparent = nullptr;
    QDoubleSpinBox *seProWidth = nullptr, *seProHeight = nullptr, *seProOffset = nullptr;
    QRadioButton *rbProScaleScene = nullptr, *rbProScalePixels = nullptr;
    QRadioButton *rbProPosScene = nullptr, *rbProPosPixels = nullptr;
    QRadioButton *rbRight = nullptr, *rbCenter = nullptr, *rbLeft = nullptr;
    // Buttons
    QPushButton *bRefreshData = nullptr, *bApply = nullptr, *bOK = nullptr, *bClose = nullptr;

private:
    void BuildControls();
    void Changed();
    void DatasetChanged();

    TekKvGraphs *FGraphs = nullptr;
    bool FInitializing = false;
};

class TfKvGraphsChartsEditor : public QDialog
{
public:
    explicit TfKvGraphsChartsEditor(QWidget *AOwner = nullptr);
    ~TfKvGraphsChartsEditor() override;

    TekKvGraphs *KvGraphs() const { return FGraphs; }
    void SetKvGraphs(TekKvGraphs *AGraphs);
    TekKvGraph *PreviewGraph() const { return FPreview; }

    void InitControls();
    void FillGrid();
    void FillPreviewList();
    void PreviewChanged();
    // The preview picture of the previewed graph (empty without one).
    void UpdatePreview();
    // A click on the "+/-" cell of a row: adds or removes that series.
    void ToggleSeries(int ARow);
    bool ValidateX();
    void RefreshData();
    void Apply();
    void ClearChart();
    // The chart settings editor on the chart as it shows the previewed graph;
    // what it changes goes into the chart of every graph.
    void AdvancedChartSettings();
    // The print preview of the chart as it shows the previewed graph.
    void PrintChart();

    QComboBox *cbXValue = nullptr;
    QCheckBox *cbDate = nullptr;
    QTableWidget *sgSeries = nullptr;
    QComboBox *cbPreviewID = nullptr;
    QLabel *lPreview = nullptr;
    QMenu *pmChart = nullptr;
    QAction *aAdvancedSettings = nullptr, *aClearChart = nullptr, *aPrintChart = nullptr;
    QPushButton *bRefreshData = nullptr, *bApply = nullptr, *bOK = nullptr, *bClose = nullptr;

protected:
    // A double click on the chart opens the chart settings editor.
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void EnableChartActions();
    // The program's chart showing the previewed graph, at the preview's size.
    void BuildChart(class TqmCustomChart &AChart);
    void WriteX();
    void RepaintAll();

    TekKvGraphs *FGraphs = nullptr;
    TekKvGraph *FPreview = nullptr;
    bool FInitializing = false;
};

void InstallGraphsEditor();

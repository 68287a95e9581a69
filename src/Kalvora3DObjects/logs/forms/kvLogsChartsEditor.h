#pragma once
// "Log Charts Editor": edits one list of log charts of a well-logs object,
// the charts of the 3D pictures or those of the printed report, shown side by
// side with the values of one previewed log. In print mode it also edits the
// report's page caption, header table and footer lines, and prints the
// previewed log's report.
#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TekKvLog;
class TekKvLogChartDef;
class TekKvLogCharts;
class TekKvLogs;

enum class TekKvLogChartType { lct3D, lctPrint };

class TfKvLogsChartsEditor : public QDialog
{
public:
    explicit TfKvLogsChartsEditor(QWidget *AOwner = nullptr);
    ~TfKvLogsChartsEditor() override;

    // Set before showing; Setup fills the controls from them.
    TekKvLogs *KvLogs = nullptr;
    TekKvLogCharts *LogCharts = nullptr;
    TekKvLogChartType LogChartType = TekKvLogChartType::lct3D;
    void Setup();

    TekKvLog *PreviewLog() const { return FPreviewLog; }
    TekKvLogChartDef *SelectedChart() const { return FSelected; }
    void SelectChart(int AIndex);
    int SelectedIndex() const;

    // The actions of the chart panel's pop-up menu.
    void AddChart();
    void RemoveSelectedChart();
    void ClearSelectedChart();
    void MoveSelectedChart(int ADelta);
    void PrintReport();
    // "Advanced Chart Settings...": the chart settings editor on the selected chart.
    void AdvancedChartSettings();
    void PrintSelectedChart();
    // A click in column "+/-" of the series grid.
    void ToggleSeries(int ARow);
    // A text column of the header or footer grid as a file of strings
    // (section "STRINGS", "Count", "String1" ...), and back.
    bool SaveColumn(QTableWidget *AGrid, int AColumn, const QString &AFileName) const;
    void LoadColumn(QTableWidget *AGrid, int AColumn, const QString &AFileName);
    // The header captions (column 1) or texts (column 2) into every other log.
    void UseInAllLogs(int AColumn);
    void UseHeaderInAllLogs();
    QMenu *pmHeader = nullptr, *pmFooter = nullptr, *pmCaption = nullptr;
    QAction *aSaveCaptions = nullptr, *aLoadCaptions = nullptr, *aCaptionsAll = nullptr, *aSaveTexts = nullptr,
            *aLoadTexts = nullptr, *aTextsAll = nullptr, *aSaveFooter = nullptr, *aLoadFooter = nullptr,
            *aHeaderAll = nullptr;

    // The controls into the object (Apply, OK, Print Report..., Refresh Data...).
    void WriteBack();
    void UpdateActions();

    QTabWidget *pcPages = nullptr;
    QWidget *tsCharts = nullptr, *tsHeader = nullptr, *tsFooter = nullptr, *tsLogo = nullptr;
    QDoubleSpinBox *seLogoLeft = nullptr, *seLogoTop = nullptr, *seLogoWidth = nullptr, *seLogoHeight = nullptr;
    QCheckBox *cbLogoStretch = nullptr;
    QLabel *imLogo = nullptr;
    QPushButton *bLoadLogo = nullptr;
    // "Load Logo...": the logo picture from a file, shown at once.
    void LoadLogoClick();
    void ShowLogo();
    QWidget *pCharts = nullptr;
    QLabel *lChartsHint = nullptr;
    QTableWidget *sgSeries = nullptr;
    QCheckBox *cbVerticalLine = nullptr;
    QLabel *lVerticalLineValue = nullptr;
    QDoubleSpinBox *seVerticalLineValue = nullptr;
    QCheckBox *cbFill = nullptr;
    QPushButton *bColorScale = nullptr;
    QTableWidget *GridHeader = nullptr;
    QLineEdit *eHeader = nullptr;
    QTableWidget *GridFooter = nullptr;
    QComboBox *cbPreviewID = nullptr;
    QPushButton *bClose = nullptr, *bOK = nullptr, *bApply = nullptr, *bRefreshData = nullptr, *bPrintReport = nullptr;
    QMenu *pmCharts = nullptr;
    QAction *aAdvancedSettings = nullptr, *aMoveLeft = nullptr, *aMoveRight = nullptr, *aClearChart = nullptr,
            *aAddChart = nullptr, *aRemoveChart = nullptr, *aPrintChart = nullptr, *aPrintReport = nullptr;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void BuildControls();
    void AttachCharts();
    void PaintCharts();
    void ShowChartSettings();
    void WriteChartSettings();
    void FillPreviewList();
    void PreviewChanged();
    void RefreshPreviewCharts();
    void ShowHeaderTexts();
    void WriteHeaderTexts();
    void ColorScaleClick();
    void RefreshDataClick();
    void Repaint();

    QStringList FFieldNames;
    TekKvLog *FPreviewLog = nullptr;
    TekKvLogChartDef *FSelected = nullptr;
    bool FInitializing = false;
    QHBoxLayout *FChartsLayout = nullptr;
    std::vector<QLabel *> FChartLabels;
};

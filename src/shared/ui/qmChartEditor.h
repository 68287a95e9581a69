#pragma once
// Restricted chart editor: lets the user restyle the series, axes, title,
// legend and panel of an existing chart, but not add, delete, rename, clone
// or retype its series.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QCPAxis;
class QCustomPlot;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TqmRegistry;

class TfChartEditor : public QDialog
{
    Q_OBJECT
public:
    // AKvReg: the store that keeps the placement (may be null; not owned).
    explicit TfChartEditor(QWidget *AOwner = nullptr, TqmRegistry *AKvReg = nullptr);
    ~TfChartEditor() override;

    QCustomPlot *Chart() const { return FChart; }
    void SetChart(QCustomPlot *AChart);

    QTabWidget *ChartEditorPanel = nullptr;
    QPushButton *bClose = nullptr;

    // Series page: choose a series, edit visibility, colour and pen width.
    QComboBox *cbSeries = nullptr;
    QCheckBox *cbSeriesVisible = nullptr;
    QToolButton *bSeriesColor = nullptr;
    QDoubleSpinBox *seSeriesWidth = nullptr;
    // Axis page.
    QComboBox *cbAxis = nullptr;
    QCheckBox *cbAxisVisible = nullptr;
    QLineEdit *eAxisTitle = nullptr;
    QCheckBox *cbAxisAutomatic = nullptr;
    QDoubleSpinBox *seAxisMinimum = nullptr;
    QDoubleSpinBox *seAxisMaximum = nullptr;
    QCheckBox *cbAxisLogarithmic = nullptr;
    QCheckBox *cbAxisGrid = nullptr;
    // Titles page.
    QCheckBox *cbTitleVisible = nullptr;
    QLineEdit *eTitle = nullptr;
    // Legend page.
    QCheckBox *cbLegendVisible = nullptr;
    // Panel page.
    QToolButton *bPanelColor = nullptr;

    // The pages the editor offers, in order.
    QStringList PageNames() const;

    void ShowSeries();
    void ShowAxis();
    void ApplySeries();
    void ApplyAxis();
    void ApplyChart();

private:
    QCPAxis *currentAxis() const;
    void refresh();

    TqmRegistry *FKvReg = nullptr;
    QCustomPlot *FChart = nullptr;
    bool FUpdating = false;
};

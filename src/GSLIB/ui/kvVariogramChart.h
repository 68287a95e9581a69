#pragma once
// Every variogram is drawn the same way: the experimental variogram as black
// points, the model as red points joined by a red line, lag across and
// variance up. The axis ranges of a chart are kept in the registry; the
// "Variogram Chart Editor" sets them.
#include "kvGSLibSession.h"
#include "qmCustomChart.h"

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class TqmRegistry;

// Removes every series, then adds "Experimental" (black points), "Model"
// (red points) and "Model" (red line of width 2).
void UpdateVariogramChart(TqmCustomChart *AChart, TekGSLibSession *ASession);
// "LeftAuto", "LeftMin", "LeftMax", "BottomAuto", "BottomMin", "BottomMax".
void SaveChartAxes(TqmCustomChart *AChart, TqmRegistry *ARegistry, const QString &AKey);
void LoadChartAxes(TqmCustomChart *AChart, TqmRegistry *ARegistry, const QString &AKey);
// Whether the chart's axis scales itself (kept on the axis).
bool VariogramAxisAuto(const QCPAxis *AAxis);
void SetVariogramAxisAuto(QCPAxis *AAxis, bool AAuto);
// A chart with the variogram look: white, no legend, no zoom or panning.
TqmCustomChart *NewVariogramChart(QWidget *AParent, const QString &AObjectName);
// Enables or disables a field of a form row together with the row's label.
void SetFormRowEnabled(QWidget *AField, bool AEnabled);

class TfGSLibVariogramChartEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfGSLibVariogramChartEditor(QWidget *AParent = nullptr);
    ~TfGSLibVariogramChartEditor() override;
    void SetChart(TqmCustomChart *AChart);
    void ApplySettings();

private:
    void UpdateEnabled();
    TqmCustomChart *FChart = nullptr;
    QCheckBox *cbLeftAuto, *cbBottomAuto;
    QDoubleSpinBox *seLeftMin, *seLeftMax, *seBottomMin, *seBottomMax;
};

class TfGSLibVariogramChart : public QDialog
{
    Q_OBJECT
public:
    explicit TfGSLibVariogramChart(QWidget *AParent = nullptr);
    ~TfGSLibVariogramChart() override;
    TqmCustomChart *Chart() const { return FChart; }

private:
    TqmCustomChart *FChart;
};

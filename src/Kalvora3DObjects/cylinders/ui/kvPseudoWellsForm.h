#pragma once
// The chart window of a pseudo well: one column of coloured blocks per chosen
// 3D grid and one dashed line per chosen surface, against elevation. The chart
// is built at every showing from what the well gave it just before; it does
// not follow later changes until the well shows it again.
#include "kvPseudoWell.h"

#include <QWidget>

class QAction;
class QCPCurve;
class QCPGraph;
class QMenu;
class TqmCustomChart;

class TekKvPseudoWellsForm : public QWidget, public IekKvPseudoWellChartWindow
{
public:
    explicit TekKvPseudoWellsForm(QWidget *AOwner = nullptr);
    ~TekKvPseudoWellsForm() override;

    void SetChartInput(const TekKvPseudoWellChartInput &AInput) override { FInput = AInput; }
    const TekKvPseudoWellChartInput &Input() const { return FInput; }
    double MinZ() const { return FInput.MinZ; }
    double MaxZ() const { return FInput.MaxZ; }
    double Easting() const { return FInput.Easting; }
    double Northing() const { return FInput.Northing; }
    int BarWidth() const { return FInput.BarWidth; }

    // Builds the chart from the input; the object lists are then let go.
    void FormShow();
    void Export1Click();

    // What the last build drew: the blocks of each column (titled with the
    // column's object) and the surface lines.
    const TekKvPseudoWellChartContent &Content() const { return FContent; }
    const std::vector<QCPCurve *> &BlockSeries() const { return FBlockSeries; }
    const std::vector<QCPGraph *> &LineSeries() const { return FLineSeries; }

    TqmCustomChart *cGrid = nullptr;
    QMenu *pmChart = nullptr;
    QAction *Export1 = nullptr;
    QAction *Close1 = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    TekKvPseudoWellChartInput FInput;
    TekKvPseudoWellChartContent FContent;
    std::vector<QCPCurve *> FBlockSeries;
    std::vector<QCPGraph *> FLineSeries;
};

// Installs the chart window and the property forms of vertical cylinders and
// pseudo wells.
void InstallCylinderForms();

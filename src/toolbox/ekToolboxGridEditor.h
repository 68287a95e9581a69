#pragma once
// "Grid File": the editor of a toolbox grid item: the node layer of a 3D grid
// the map shows, its colour scale or symbols, its description and the value
// distribution of its nodes.
#include <QDialog>

class QDoubleSpinBox;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class TekToolboxItemGrid;
class TqmColorBar;

class TfToolboxGridEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfToolboxGridEditor(TekToolboxItemGrid *AItem, QWidget *AParent = nullptr);
    ~TfToolboxGridEditor() override;

    QSlider *tbIndex = nullptr;
    QSpinBox *seIndex = nullptr;
    QDoubleSpinBox *seElevation = nullptr;
    QPushButton *bColorScale = nullptr, *bSymbols = nullptr, *bStatistics = nullptr;
    QPlainTextEdit *mInfo = nullptr;
    TqmColorBar *ColorBar = nullptr;

    void UpdateControls();
    // "Statistics": the value distribution of the nodes, shown as a message.
    void StatisticsClick();

private:
    void IndexChanged(int AValue);
    void ColorScaleClick();
    void SymbolsClick();

    TekToolboxItemGrid *FItem;
    bool FFilling = false;
    bool FFromTrackBar = false;
};

#pragma once
// The dialog "Grid Difference Calculation": the area, volume and mean
// thickness between two surfaces of the scene, optionally inside a region.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class TekKalvoraGridDifferenceController;

class TfKalvoraGridDifferenceView : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraGridDifferenceView(QWidget *AParent = nullptr);
    ~TfKalvoraGridDifferenceView() override;

    TekKalvoraGridDifferenceController *KvGridDifference = nullptr;
    // Fills the lists from the scene and selects the tool's choices; called
    // before the dialog is shown.
    void FormShow();
    void bCalculateClick();

private:
    void UpdateControls();

    QComboBox *cbTop = nullptr;
    QComboBox *cbBot = nullptr;
    QCheckBox *cbRegion = nullptr;
    QComboBox *cbRegionName = nullptr;
    QPlainTextEdit *mValues = nullptr;
    QPushButton *bCalculate = nullptr;
    QPushButton *bClose = nullptr;
    bool FInitializing = false;
};

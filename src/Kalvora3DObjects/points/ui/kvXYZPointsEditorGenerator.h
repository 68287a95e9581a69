#pragma once
// The dialog "XYZ Points Generator": one interpretation point per well at the
// top or bottom of the first layer of a chosen lithology, searched down or up
// the well, each inserted into the edited point set as a point inserted by hand.
#include <QDialog>

class QComboBox;
class QPushButton;
class QRadioButton;
class TekKvWells;
class TekKvXYZPoints;
class TqmSymbolsCombo;

class TfKvXYZPointsEditorGenerator : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvXYZPointsEditorGenerator(QWidget *AParent = nullptr);
    ~TfKvXYZPointsEditorGenerator() override;

    TekKvXYZPoints *KvXYZPoints() const { return FKvXYZPoints; }
    void SetKvXYZPoints(TekKvXYZPoints *AValue) { FKvXYZPoints = AValue; }

    // Fills the wells list and the symbols of the first wells object.
    void FormShow();
    // Adds the points; the number added.
    int Generate();
    void bOKClick();

private:
    TekKvWells *SelectedWells() const;
    void RefreshSymbols();

    TekKvXYZPoints *FKvXYZPoints = nullptr;
    QRadioButton *rbWells = nullptr;
    QComboBox *cboWells = nullptr;
    TqmSymbolsCombo *cboSymbols = nullptr;
    QRadioButton *rbUp = nullptr;
    QRadioButton *rbDown = nullptr;
    QRadioButton *rbTop = nullptr;
    QRadioButton *rbBottom = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bCancel = nullptr;
};

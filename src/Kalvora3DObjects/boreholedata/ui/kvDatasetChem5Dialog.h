/*
 * Declares a dialog that edits a water chemistry dataset it does not own, so the dataset must stay
 * alive as long as the dialog uses it. The caller sets the dataset after construction and then
 * runs the dialog; the settings reach the dataset through bOKClick.
 */
#pragma once
// "Chem5 Dataset": the parameter, time period, extent and conditions of a
// water chemistry dataset.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TfrKalvoraExtent;
class TekKvDatasetChem5;
class TqmExtent;

class TfKalvoraDatasetChem5Editor : public QDialog
{
public:
    explicit TfKalvoraDatasetChem5Editor(QWidget *AParent = nullptr);
    ~TfKalvoraDatasetChem5Editor() override;

    // Stores the dataset (not owned) and fills the controls.
    void SetDatasetChem5(TekKvDatasetChem5 *AValue);
    TekKvDatasetChem5 *DatasetChem5() const { return FDatasetChem5; }
    // Parameter codes in the order of the combo box entries, refilled by UpdateParameterCombo.
    const QStringList &ParameterList() const { return FParameterList; }

    QComboBox *cboParameter;
    QPushButton *bUpdateList;
    QCheckBox *cbUseDates;
    QLabel *lBeginDate, *lEndDate;
    QDateEdit *dtpBeginDate, *dtpEndDate;
    TfrKalvoraExtent *frExtent;
    QCheckBox *cbExtentFixed;
    QPlainTextEdit *mSQL;
    QPushButton *bPreviewData, *bPreviewSQL, *bOK, *bCancel;

    void UpdateParameterCombo(const QString &AParameter);
    void bPreviewSQLClick();
    void bPreviewDataClick();
    void bOKClick();

private:
    void InitControls();
    bool ValidateControls();
    void ReadControls();
    void UpdateDateControls();
    QString SelectedCode() const;
    TqmExtent PreviewExtent() const;

    TekKvDatasetChem5 *FDatasetChem5 = nullptr;
    // Codes and descriptions run in parallel: entry i of both belongs to entry i of cboParameter.
    QStringList FParameterList, FDescriptionList;
};

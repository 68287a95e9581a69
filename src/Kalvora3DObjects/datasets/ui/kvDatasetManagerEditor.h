#pragma once
// The "Dataset Manager" (the list of the project's datasets, also the chooser
// of one dataset) and the "Dataset Editor" (name, source and extent of one
// dataset).
#include "kvDataset.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TfKalvoraDatasetManagerEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraDatasetManagerEditor(QWidget *AParent = nullptr);

    // Selects the dataset of that name when the list is filled.
    void SetPreSelectDataset(const QString &AName);
    // Setting it sets the type filter; reading it gives dstNone while the
    // filter shows all types, else the selected dataset's type.
    TekKvDatasetType DatasetType() const;
    void SetDatasetType(TekKvDatasetType AType);
    // The types the filter offers (empty: all).
    void SetDatasetTypeSet(const TekKvDatasetTypeSet &ATypes);
    void SetAllowChangeSorting(bool AValue);
    void SetShowCloseButton(bool AValue);
    // The selected dataset's name; empty when none.
    QString DatasetName() const;
    TekKvDataset *SelectedDataset() const;

    // Fills the list from the dataset manager (never the attribute-well datasets).
    void FillList();
    void EditClick();
    void ConfigClick();
    void DeleteClick();
    void DeleteUnusedClick();
    void SortByNameClick();
    void SortByTypeClick();

    QComboBox *cbType;
    QTableWidget *lvDatasets;
    QLabel *imgPreview;
    QLabel *lInfo;
    QPushButton *bEdit;
    QPushButton *bConfig;
    QPushButton *bDelete;
    QPushButton *bDeleteUnused;
    QPushButton *bSortName;
    QPushButton *bSortType;
    QPushButton *bOK;
    QPushButton *bCancel;
    QPushButton *bClose;

private:
    void SelectionChanged();
    // A dataset whose source or configuration changed: offer to refresh the
    // objects that use it.
    void AfterEdit(TekKvDataset *ADataset);
    QString FPreSelect;
    TekKvDatasetTypeSet FTypeSet;
};

class TfDatasetEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfDatasetEditor(QWidget *AParent = nullptr);

    TekKvDataset *Dataset() const { return FDataset; }
    // Fills the controls from the dataset.
    void SetDataset(TekKvDataset *ADataset);
    // Checks the controls (a name, unique ignoring case); False after the message.
    bool Validate();
    // Writes the controls into the dataset and renames the dataset in the
    // objects that used the old name.
    void Apply();
    void OKClick();
    void ConfigClick();

    QLineEdit *eName;
    QComboBox *cbSource;
    QCheckBox *cbExtentFixed;
    QDoubleSpinBox *eMinX;
    QDoubleSpinBox *eMaxX;
    QDoubleSpinBox *eMinY;
    QDoubleSpinBox *eMaxY;
    QDoubleSpinBox *eBuffer;
    QLabel *lInfo;
    QPushButton *bConfig;
    QPushButton *bOK;
    QPushButton *bCancel;

private:
    TekKvDataset *FDataset = nullptr;
};

// The dialogs as the dataset layer asks for them (installed at start-up).
bool ShowDatasetEditorDialog(TekKvDataset *ADataset);
bool SelectDatasetDialog(TekKvDatasetType &AType, const TekKvDatasetTypeSet &ATypes, const QString &APreSelect,
                         QString &ADatasetName);
void ShowDatasetManagerDialog();
// Installs the dialogs above and the grid datasets' configuration dialogs.
void InstallDatasetDialogs();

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
class QMenu;
class QAction;
class QPushButton;
class QSplitter;
class QTableWidget;

class TfKalvoraDatasetManagerEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraDatasetManagerEditor(QWidget *AParent = nullptr);
    ~TfKalvoraDatasetManagerEditor() override;

    // Selects the dataset of that name (any case) when the list is filled.
    void SetPreSelectDataset(const QString &AName);
    // Setting it sets the type filter; reading it gives dstNone while the
    // filter shows all types, else the selected dataset's type.
    TekKvDatasetType DatasetType() const;
    void SetDatasetType(TekKvDatasetType AType);
    // The types the filter offers (empty: all).
    void SetDatasetTypeSet(const TekKvDatasetTypeSet &ATypes);
    // Whether the type filter can be changed (off in select mode for one type).
    void SetAllowChangeSorting(bool AValue);
    void SetShowCloseButton(bool AValue);
    // The selected dataset's name; empty when none.
    QString DatasetName() const;
    TekKvDataset *SelectedDataset() const;
    // Makes the row of the dataset of that name (any case) current.
    void LocateDatasetName(const QString &AName);

    // Fills the list from the dataset manager (never the attribute-well datasets).
    void FillList();
    void EnableActions();
    void UpdatePreview();
    void AddClick();
    void EditClick();
    void ConfigClick();
    void DeleteClick();
    void DeleteUnusedClick();
    void RenameClick();
    void CloneClick();
    void UsedByClick();
    void ReloadClick();
    void ReloadAllClick();
    void RefreshClick();
    void MoveClick(int AStep);
    void SortByNameClick();
    void SortByTypeClick();
    void SourceManagerClick();
    void UpdateNowClick();
    void OKClick();

    QComboBox *cbType;
    QTableWidget *lvDatasets;
    QLabel *imgPreview;
    QLabel *lInfo;
    QLabel *lSource;
    QWidget *pPreviewBar;
    // The list's panel (its width kept) and its border with the preview.
    QWidget *pDataFiles;
    QSplitter *spPreview;
    QPushButton *bUpdateNow;
    QPushButton *bAdd;
    QPushButton *bActions;
    QPushButton *bOK;
    QPushButton *bCancel;
    QPushButton *bClose;
    QMenu *pmDatasets;
    QAction *aRefresh, *aAdd, *aEdit, *aConfig, *aDelete, *aRename, *aClone, *aDeleteUnused, *aMoveUp, *aMoveDown,
        *aSortByName, *aSortByNameAndType, *aReload, *aReloadAll, *aUsedBy, *aSourceManager;

    enum Column { colName, colType, colSource, colUsed, colOnline, colInfo, colCount };

private:
    void SelectionChanged();
    // After an edit: offer to refresh the objects that use a changed dataset.
    void AfterEdit(TekKvDataset *ADataset);
    // Asks for a new name (rename or clone); empty when the user gave up.
    QString AskNewName(TekKvDataset *ADataset, bool AClone);
    void FocusCloseButton();
    TekKvDatasetType FilterType() const;
    QString FPreSelect;
    TekKvDatasetTypeSet FTypeSet;
};

class TfDatasetEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfDatasetEditor(QWidget *AParent = nullptr);

    TekKvDataset *Dataset() const { return FDataset; }
    // Fills the controls from the dataset and clears its changed flag.
    void SetDataset(TekKvDataset *ADataset);
    // The name rules; False after the message, with the name edit focused.
    bool Validate();
    // Writes the controls into the dataset and renames the dataset in the
    // objects that used the old name.
    void Apply();
    void OKClick();
    void ConfigClick();
    // "...": chooses the dataset's source in the Source Manager.
    void SourceClick();

    QLineEdit *eName;
    QLineEdit *eInfo;
    QLineEdit *eType;
    QLineEdit *eUsed;
    QLineEdit *eLocation;
    QLineEdit *eSourceType;
    QLineEdit *eOnline;
    QPushButton *bSource;
    QCheckBox *cbExtentFixed;
    QDoubleSpinBox *eMinX;
    QDoubleSpinBox *eMaxX;
    QDoubleSpinBox *eMinY;
    QDoubleSpinBox *eMaxY;
    QDoubleSpinBox *eBuffer;
    QPushButton *bConfig;
    QPushButton *bOK;
    QPushButton *bCancel;

protected:
    // Each time the dialog becomes active again the focus goes to "Cancel",
    // except right after a name rule sent it to the name edit.
    bool event(QEvent *AEvent) override;

private:
    void FillControls();
    void ProposeDatasetName();
    void UpdateButtons();
    TekKvDataset *FDataset = nullptr;
    QString FOldName;
    bool FKeepFocus = false;
};

// The dialogs as the dataset layer asks for them (installed at start-up).
bool ShowDatasetEditorDialog(TekKvDataset *ADataset);
bool SelectDatasetDialog(TekKvDatasetType &AType, const TekKvDatasetTypeSet &ATypes, const QString &APreSelect,
                         QString &ADatasetName);
void ShowDatasetManagerDialog();
// Installs the dialogs above and the grid datasets' configuration dialogs.
void InstallDatasetDialogs();

#pragma once
// The data forms of a voxel edit session, opened from the "Voxel Editor"
// window: "Voxel Dataset Editor" (the voxel table in a grid, with a filter,
// a choice of visible fields and its row selection in step with the 3D
// selection), "Voxel Editor Status" (count and volume of the selected voxels
// and the session's status lines) and "Attributes Editor" (one row per
// attribute with a symbol list: tick a row, choose a symbol or type a value,
// and Apply writes the values into every selected voxel).
#include "kvVoxels.h"

#include "dataset/kvDataSetFilter.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QFrame>

#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QTableView;
class QToolButton;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class TekKvDatasetSymbol;
class TqmSymbolsCombo;
struct TqmVoxelFieldValue;

class TfKvVoxelsEditorFormStatus : public QDialog, public IekKvVoxelsEditor
{
public:
    explicit TfKvVoxelsEditorFormStatus(QWidget *AParent = nullptr);
    ~TfKvVoxelsEditorFormStatus() override;
    void SetKvVoxels(TekKvVoxels *AValue);
    TekKvVoxels *KvVoxels() const { return FKvVoxels; }
    void ShowStatusText(const QString &AText);
    void UpdateSelection();
    std::function<void(QObject *)> OnBeforeClose;

    void VoxelAdded(TqmVoxel *) override {}
    void VoxelChanged(TqmVoxel *) override {}
    void VoxelDeleted(TekKvVoxels *, std::uint32_t) override {}
    void VoxelSelectionChanged(TekKvVoxels *AKvVoxels) override;
    void VoxelPreviewChanged() override {}
    void VoxelStatusText(TekKvVoxels *AKvVoxels, const QString &AText) override;

    QLabel *lCount = nullptr, *lVolume = nullptr;
    QPlainTextEdit *mLog = nullptr;

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    TekKvVoxels *FKvVoxels = nullptr;
};

// One attribute row: use it, its name, the value and its symbol.
class TfrKvVoxelsEditorFormAttribuFrame : public QFrame
{
public:
    explicit TfrKvVoxelsEditorFormAttribuFrame(QWidget *AParent = nullptr);
    TekKvDatasetSymbol *FieldSymbols() const { return FEntry; }
    void SetFieldSymbols(TekKvDatasetSymbol *AEntry, TDataSet *ADataSet);
    void InitControls();
    // The row's field name and value (false when the row is not ticked).
    bool ReadControls(QString &AFieldName, QString &AValue) const;
    // Stores the chosen symbol's value in the entry.
    void ReadSettings();
    std::function<void()> OnChange;

    QCheckBox *cbUse = nullptr;
    QLineEdit *eName = nullptr, *eValue = nullptr;
    TqmSymbolsCombo *cboSymbols = nullptr;
    QPushButton *bSymbols = nullptr;

private:
    void EnableDisable();
    void SymbolChosen();
    TekKvDatasetSymbol *FEntry = nullptr;
    TDataSet *FDataSet = nullptr;
};

class TfKvVoxelsEditorFormParams : public QDialog, public IekKvVoxelsEditor
{
public:
    explicit TfKvVoxelsEditorFormParams(QWidget *AParent = nullptr);
    ~TfKvVoxelsEditorFormParams() override;
    void SetKvVoxels(TekKvVoxels *AValue);
    // One value per ticked row (nothing for a null list).
    void ReadControls(TqmVoxelFieldValues *AFieldValues) const;
    void DoApply();
    void UpdateApply();
    const std::vector<TfrKvVoxelsEditorFormAttribuFrame *> &Rows() const { return FRows; }
    std::function<void(QObject *)> OnBeforeClose;

    void VoxelAdded(TqmVoxel *) override {}
    void VoxelChanged(TqmVoxel *) override {}
    void VoxelDeleted(TekKvVoxels *, std::uint32_t) override {}
    void VoxelSelectionChanged(TekKvVoxels *AKvVoxels) override;
    void VoxelPreviewChanged() override {}

    QPushButton *bApply = nullptr, *bClose = nullptr;

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    TekKvVoxels *FKvVoxels = nullptr;
    QVBoxLayout *FRowsLayout = nullptr;
    std::vector<TfrKvVoxelsEditorFormAttribuFrame *> FRows;
};

// The voxel table of a model as grid rows: every record, or those a filter
// takes. Float fields show with two decimals; cells write the record.
class TKvVoxelsDatasetModel : public QAbstractTableModel
{
public:
    explicit TKvVoxelsDatasetModel(QObject *AParent = nullptr) : QAbstractTableModel(AParent) {}
    void SetDataSet(TClientDataSet *ADataSet);
    TClientDataSet *DataSet() const { return FDataSet; }
    // Only the records the filter takes (the empty filter: all of them).
    void SetFilter(const TDataSetFilter *AFilter);
    bool Filtered() const { return FFiltered; }
    // The record of a grid row; -1 when there is none.
    qint64 RecordOfRow(int ARow) const;
    // The grid row of a record; -1 when the filter hides it.
    int RowOfRecord(qint64 ARecNo) const;
    void Refresh();
    bool AllowEdit = false;
    // A cell was written (row, field).
    std::function<void(int, int)> OnFieldChanged;

    int rowCount(const QModelIndex &AParent = {}) const override;
    int columnCount(const QModelIndex &AParent = {}) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &AIndex) const override;
    bool setData(const QModelIndex &AIndex, const QVariant &AValue, int ARole = Qt::EditRole) override;

private:
    bool MoveTo(int ARow) const;
    void BuildRows();
    TClientDataSet *FDataSet = nullptr;
    const TDataSetFilter *FFilter = nullptr;
    bool FFiltered = false;
    std::vector<qint64> FRows; // records of the rows while filtered
};

class TfKvVoxelsEditorFormDataset : public QDialog, public IekKvVoxelsEditor
{
public:
    explicit TfKvVoxelsEditorFormDataset(QWidget *AParent = nullptr);
    ~TfKvVoxelsEditorFormDataset() override;
    void SetKvVoxels(TekKvVoxels *AValue);
    TekKvVoxels *KvVoxels() const { return FKvVoxels; }
    bool AllowEdit() const { return FModel->AllowEdit; }
    void SetAllowEdit(bool AValue);
    std::function<void(QObject *)> OnBeforeClose;

    // Switches the filter of the filter box on or off (refused expressions
    // leave it off).
    void SetFiltered(bool AOn);
    bool Filtered() const { return FModel->Filtered(); }
    // The grid's selected rows (the current row without any) become the 3D selection.
    void SelectFromGrid();
    // "Select All Filtered Leafs": every row of the grid, then SelectFromGrid.
    void SelectAllFiltered();
    // Opens "Visible Fields..." (modal); the chosen visibility is applied on OK.
    void EditVisibleFields();
    // The grid's popup menu: the edit session's flagged actions, then
    // "Select All Filtered Leafs". Rebuilt each time it opens.
    QMenu *GridMenu();
    void ReadColumnWidths();
    void WriteColumnWidths();

    void VoxelAdded(TqmVoxel *) override { RefreshLater(); }
    void VoxelChanged(TqmVoxel *) override { RefreshLater(); }
    void VoxelDeleted(TekKvVoxels *, std::uint32_t) override { RefreshLater(); }
    void VoxelSelectionChanged(TekKvVoxels *AKvVoxels) override;
    void VoxelPreviewChanged() override {}

    QTableView *gDataset = nullptr;
    TKvVoxelsDatasetModel *Model() const { return FModel; }
    QLineEdit *eFilter = nullptr;
    QCheckBox *cbFilter = nullptr;
    QToolButton *bFirst = nullptr, *bPrior = nullptr, *bNext = nullptr, *bLast = nullptr;
    QPushButton *bClose = nullptr;
    QAction *aVisibleFields = nullptr, *aSelectAllFiltered = nullptr;

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    void FieldChanged(int ARow, int AField);
    void RefreshLater();
    void Navigate(int ARow);
    void ReadFieldVisibility();
    TekKvVoxels *FKvVoxels = nullptr;
    TKvVoxelsDatasetModel *FModel = nullptr;
    TDataSetFilter FFilter;
    QString FBaseCaption;
    QStringList FAlwaysHidden;
    QMenu *FGridMenu = nullptr;
    QMenu *FTitleMenu = nullptr;
    bool FInitializing = false;
    bool FSyncing = false;
    bool FRefreshPending = false;
    bool FClosed = false;
};

// Provides the capabilities of the three forms.
void InstallVoxelsDataForms();

#pragma once
// The data forms of a voxel edit session, opened from the "Voxel Editor"
// window: "Voxel Editor Status" (count and volume of the selected voxels and
// the session's status lines) and "Attributes Editor" (one row per attribute
// with a symbol list: tick a row, choose a symbol or type a value, and Apply
// writes the values into every selected voxel).
#include "kvVoxels.h"

#include <QDialog>
#include <QFrame>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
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

// Provides the capabilities of the two forms.
void InstallVoxelsDataForms();

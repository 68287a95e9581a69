/*
 * Declares a modeless-agnostic dialog state around one grid item: the caller sets the item and the
 * callbacks before showing it, showEvent fills the controls from that item, and bExecuteClick
 * reads both to produce the result file.
 */
#pragma once
// The toolbox's "Grid Value Operations" dialog: one grid's node values changed
// by a rule applied node by node, written to a new grid file.
#include "ekToolboxItems.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TqmSymbols;
class TqmSymbolsCombo;

class TfToolBoxGridValueOperations : public QDialog
{
    Q_OBJECT
public:
    explicit TfToolBoxGridValueOperations(QWidget *AParent = nullptr);
    ~TfToolBoxGridValueOperations() override;

    // Held as a plain pointer that this class never deletes, so the item must outlive its use
    // here. Without an item or a loaded grid, bExecuteClick does nothing.
    TekToolboxItemGrid *ItemGrid = nullptr;
    TOnToolboxFileEvent OnFileSaved;
    TOnToolboxFileEvent OnFileHide;

    void bExecuteClick();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    int OperationCode() const;
    void RefreshControls();
    void RefreshNodeCount();
    void FillUsedSymbols(const TGrid &AGrid);

    // The type is only forward declared here, so the destructor has to be defined where TqmSymbols
    // is complete.
    std::unique_ptr<TqmSymbols> FUsedSymbols;
    // True only while showEvent rebuilds the operation list.
    bool FFilling = false;
    QLineEdit *leFileName = nullptr;
    QComboBox *cboOperation = nullptr;
    QLabel *lValue = nullptr;
    QDoubleSpinBox *seValue = nullptr;
    QPushButton *bGetBlankValue = nullptr;
    QCheckBox *cbApplyToBlanks = nullptr;
    QGroupBox *gbSmooth = nullptr;
    QSpinBox *seSmoothBoxSize = nullptr;
    QLabel *lSmoothNodes = nullptr;
    QGroupBox *gbReplace = nullptr;
    TqmSymbolsCombo *cboReplaceOld = nullptr;
    TqmSymbolsCombo *cboReplaceNew = nullptr;
    QCheckBox *cbReplaceNewBlank = nullptr;
    QPushButton *bExecute = nullptr;
    QPushButton *bClose = nullptr;
};

#pragma once
// "Grid Operations": the modal dialog the grid editor window opens for 3D
// grids. Its operation "Fill From Wells" writes the lithology symbols of the
// nearest well of a wells object into the edited symbol grid.
#include "kvGrid3DFillFromWells.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;
class TGrid;
class TekKvWells;
class TqmSymbols;

class TfKvGridEditorFormOperation : public QDialog
{
public:
    explicit TfKvGridEditorFormOperation(QWidget *AParent = nullptr);
    ~TfKvGridEditorFormOperation() override;

    // Set by the opener (not owned): the edited grid, the 3D grid's symbols
    // and what runs after an operation.
    TGrid *Grid = nullptr;
    TqmSymbols *Symbols = nullptr;
    std::function<void()> OnAfterExecute;

    // "Execute": checks the choice, runs the fill, then OnAfterExecute.
    // False when a check stopped it.
    bool Execute();
    // The wells object chosen in the list, or none.
    TekKvWells *ChosenWells() const;
    TekFillFromWellsSettings Settings() const;
    const TekFillFromWellsResult &LastResult() const { return FLastResult; }

    QRadioButton *rbOperationWells = nullptr;
    QComboBox *cboWells = nullptr;
    QDoubleSpinBox *seWellsSearchRad = nullptr, *seWellsMinDepth = nullptr, *seWellsMinThick = nullptr;
    QCheckBox *cbWellsClear = nullptr;
    QPushButton *bExecute = nullptr, *bClose = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    TekFillFromWellsResult FLastResult;
};

// Lets the grid editor window open the dialog for 3D grid sessions.
void InstallGridOperationDialog();

#include "kvGrid3DEditWindows.h"

#include "kvFenceProfile.h"
#include "kvGrid3DEyeDropEditor.h"
#include "kvGridEditorForm.h"
#include "kvGridEditorFormOperation.h"
#include "kvGridEditorLinkedForm.h"
#include "kvObjectEditors.h"
#include "qmSymbols.h"

namespace {

TfKvGridEditorLinkedForm *MakeLinkedForm(TekKvGrid3D *AGrid)
{
    auto *form = new TfKvGridEditorLinkedForm(nullptr);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->SetEditedObject(AGrid);
    // A symbol chosen for the edited grid becomes its set value.
    form->OnEditedSymbolChosen = [AGrid](int AValue) {
        if (const TqmSymbol *s = AGrid->Symbols()->GetSymbol(AValue))
            AGrid->EditPickSymbol(s);
    };
    // Closed with its close box: "Show Linked Grids" of the grid editor
    // window goes off.
    form->OnBeforeClose = [AGrid] {
        if (IekGridEditorWindow *w = AGrid->EditorWindow())
            w->SetShowLinkedGrids(false);
    };
    return form;
}

} // namespace

TGrid3DLinkedWindow::TGrid3DLinkedWindow(TekKvGrid3D *AGrid) : FForm(MakeLinkedForm(AGrid))
{
    // Freed with the window.
    setParent(FForm);
}

void TGrid3DLinkedWindow::ApplyLinked()
{
    FForm->EditApply();
}

void TGrid3DLinkedWindow::SelectSymbol(int AValue)
{
    FForm->SelectSymbol(AValue);
}

bool TGrid3DLinkedWindow::WindowVisible()
{
    return FForm->isVisible();
}

void TGrid3DLinkedWindow::SetWindowVisible(bool AVisible)
{
    FForm->setVisible(AVisible);
}

QObject *TGrid3DLinkedWindow::WindowObject()
{
    return FForm;
}

void InstallGrid3DEditWindows()
{
    KvObjectEditors().RegisterOf<TekKvGrid3D>(
        TekKvGrid3D::LinkedWindowKey(), [](TekKvGrid3D *AGrid) -> QObject * { return new TGrid3DLinkedWindow(AGrid); });
    // The "Pick Grid Nodes Tool" dialog of the grid edits and of the voxel
    // editor's 3D-grid eye dropper.
    KvObjectEditors().RegisterPartOf<TekKvGrid3DPickRequest>(
        TekKvGrid3DPickRequest::Key(), [](TekKvGrid3DPickRequest *APick, const TekKvApplyEvent &AOnApply) -> QObject * {
            auto *grid = dynamic_cast<TekKvGrid3D *>(APick->Grid3D);
            if (!grid)
                return nullptr;
            auto *dialog = new TfKvGrid3DEyeDropEditor;
            // Apply shows the owner what the settings pick while the dialog stays open.
            if (AOnApply)
                dialog->OnApply = [AOnApply](TfKvGrid3DEyeDropEditor *) { AOnApply(); };
            dialog->Initialize(APick->Settings, grid, dynamic_cast<TekKvFenceProfile *>(APick->Profile), APick->Easting,
                               APick->Northing, APick->Elevation);
            return dialog;
        });
    // The linked-grids window follows the symbol chosen in the grid editor.
    GridEditorSymbolListener() = [](TekKvObject *AEditedObject, int ASymbol) {
        if (auto *grid = dynamic_cast<TekKvGrid3D *>(AEditedObject))
            if (IekGrid3DLinkedWindow *w = grid->LinkedWindow())
                w->SelectSymbol(ASymbol);
    };
    InstallGridOperationDialog();
    // 3D grids serve as the source of the "3D Grid" selection.
    GridEditorSelectionFills().Grid3D = true;
}

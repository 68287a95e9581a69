// Installs, in every program that links this library, the wells dataset
// class with its "Well Dataset" dialog and row viewer, and the "Multiple
// Objects Color" dialog.
#include "kvAssociatedObjects.h"
#include "kvDatasetEditors.h"
#include "kvDatasetTabularViewer.h"
#include "kvDatasetWells.h"
#include "kvMaterialEditor.h"
#include "kvWellDatasetDialog.h"

#include <QApplication>

namespace {
const bool installed = [] {
    RegisterBoreholeDatasetClasses();
    RegisterDatasetEditor(QStringLiteral("TekKvDatasetWells"), [](TekKvDataset *ADataset) {
        auto *ds = dynamic_cast<TekKvDatasetWells *>(ADataset);
        if (!ds)
            return false;
        TfKalvoraDatasetWells editor(QApplication::activeWindow());
        editor.SetDatasetWells(ds);
        return editor.exec() == QDialog::Accepted;
    });
    TekKvDatasetWells::SetDataPreview(
        [](TDataSet &ARows) { ShowDatasetTabularViewer(ARows, QApplication::activeWindow()); });
    SetAssociatedColorEditor([](TekKvObject *ASource, bool AAllowChange) {
        TfKalvoraMaterialAssociatedEditor editor(QApplication::activeWindow());
        editor.SourceObject = ASource;
        editor.SetAllowChange(AAllowChange);
        editor.exec();
    });
    return true;
}();
} // namespace

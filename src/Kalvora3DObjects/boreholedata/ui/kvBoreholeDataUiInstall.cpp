// Installs, in every program that links this library, the wells dataset
// class with its "Well Dataset" dialog, and the "Multiple Objects Color"
// dialog. Rows go to the "Dataset Viewer" the dataset dialogs install.
#include "kvAssociatedObjects.h"
#include "kvDatasetEditors.h"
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
    SetAssociatedColorEditor([](TekKvObject *ASource, bool AAllowChange) {
        TfKalvoraMaterialAssociatedEditor editor(QApplication::activeWindow());
        editor.SourceObject = ASource;
        editor.SetAllowChange(AAllowChange);
        editor.exec();
    });
    return true;
}();
} // namespace

// Installs the configuration dialogs of the logs, 2D model and water
// chemistry datasets in every program that links this library.
#include "kvDatasetChem5.h"
#include "kvDatasetChem5Dialog.h"
#include "kvDatasetDialogs.h"
#include "kvDatasetEditors.h"
#include "kvDatasetLogs.h"
#include "kvDatasetLogsDialogs.h"
#include "kvDatasetODV.h"
#include "kvDatasetODVDialogs.h"
#include "kvDatasetODVGenDialogs.h"
#include "kvDatasetTDV.h"
#include "kvDatasetTDVDialogs.h"

#include <QApplication>

namespace {
const bool installed = [] {
    // The logs dataset is a table dataset: its configuration goes through
    // the table datasets' editor list.
    RegisterDatasetEditor(QStringLiteral("TekKvDatasetLogs"), [](TekKvDataset *ADataset) {
        return ShowDatasetLogsConfigEditor(dynamic_cast<TekKvDatasetLogs *>(ADataset));
    });
    RegisterDatasetConfigEditor(QStringLiteral("TekKvDatasetChem5"), [](TekKvDataset *ADataset) {
        auto *ds = dynamic_cast<TekKvDatasetChem5 *>(ADataset);
        if (!ds)
            return false;
        TfKalvoraDatasetChem5Editor dlg(QApplication::activeWindow());
        dlg.SetDatasetChem5(ds);
        return dlg.exec() == QDialog::Accepted;
    });
    RegisterDatasetConfigEditor(QStringLiteral("TekKvDatasetTDV"), [](TekKvDataset *ADataset) {
        auto *ds = dynamic_cast<TekKvDatasetTDV *>(ADataset);
        if (!ds)
            return false;
        TfKalvoraDatasetTDVEditor dlg(QApplication::activeWindow());
        dlg.SetDatasetTDV(ds);
        return dlg.exec() == QDialog::Accepted;
    });
    RegisterDatasetConfigEditor(QStringLiteral("TekKvDatasetODV"), [](TekKvDataset *ADataset) {
        auto *ds = dynamic_cast<TekKvDatasetODV *>(ADataset);
        if (!ds)
            return false;
        if (ds->SourceMode() != TekKvSourceModeODV::smoGerda) {
            // Layer tables, CSV and text files of layer models.
            TfKalvoraDatasetODVGenEditor dlg(QApplication::activeWindow());
            dlg.SetDatasetODV(ds);
            return dlg.exec() == QDialog::Accepted;
        }
        TfKalvoraDatasetODVEditor dlg(QApplication::activeWindow());
        dlg.SetDatasetODV(ds);
        return dlg.exec() == QDialog::Accepted;
    });
    return true;
}();
} // namespace

/*
 * Connects the dataset code to its dialogs: one call of InstallDatasetDialogs fills the shared
 * hook object returned by DatasetDialogs() and registers an editor under the class name of each of
 * three grid dataset types.
 */
#include "kvDatasetDialogs.h"
#include "kvDatasetGrid.h"
#include "kvDatasetGrid3D.h"
#include "kvDatasetGridEditors.h"
#include "kvDatasetGridTS.h"
#include "kvDatasetManagerEditor.h"
#include "kvDatasetTabularViewer.h"

#include <QApplication>

void InstallDatasetDialogs()
{
    TekDatasetDialogs &d = DatasetDialogs();
    d.ShowEditor = ShowDatasetEditorDialog;
    d.SelectDataset = SelectDatasetDialog;
    d.ShowManager = ShowDatasetManagerDialog;
    // The parent is looked up at the time of each call, so the viewer opens over whichever window
    // is active then.
    d.ShowViewer = [](TDataSet &AData) { ShowDatasetTabularViewer(AData, QApplication::activeWindow()); };
    RegisterDatasetConfigEditor(QStringLiteral("TekKvDatasetGrid"), [](TekKvDataset *ADataset) {
        // The editor receives the base type, so the cast decides: a null or differently typed
        // dataset returns false without a dialog.
        auto *grid = dynamic_cast<TekKvDatasetGrid *>(ADataset);
        if (!grid)
            return false;
        TfKalvoraDatasetGridEditor dlg;
        dlg.SetDataset(grid);
        return dlg.exec() == QDialog::Accepted;
    });
    RegisterDatasetConfigEditor(QStringLiteral("TekKvDatasetGrid3D"), [](TekKvDataset *ADataset) {
        auto *grid = dynamic_cast<TekKvDatasetGrid3D *>(ADataset);
        if (!grid)
            return false;
        TfKalvoraDatasetGrid3DEditor dlg;
        dlg.SetDataset(grid);
        return dlg.exec() == QDialog::Accepted;
    });
    RegisterDatasetConfigEditor(QStringLiteral("TekKvDatasetGridTS"), [](TekKvDataset *ADataset) {
        auto *series = dynamic_cast<TekKvDatasetGridTS *>(ADataset);
        if (!series)
            return false;
        TfKalvoraDatasetGridTSEditor dlg;
        dlg.SetKvDatasetGridTS(series);
        return dlg.exec() == QDialog::Accepted;
    });
}

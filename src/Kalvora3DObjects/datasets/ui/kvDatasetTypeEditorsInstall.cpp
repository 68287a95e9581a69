// Installs the configuration dialogs of the table, voxel, vector-theme,
// picture and SEG-Y datasets in every program that links the dataset
// user-interface library.
#include "kvDatasetEditors.h"
#include "kvDatasetFiles.h"
#include "kvDatasetSegy.h"
#include "kvDatasetTabular.h"
#include "kvDatasetTypeEditors.h"
#include "kvDatasetVectorTheme.h"
#include "kvDatasetVoxels.h"

#include <QApplication>

namespace {
QWidget *DialogParent()
{
    // Null while no window of the application is active; the dialog then opens without a parent.
    return QApplication::activeWindow();
}

// Registers a callback under the class name. Each call builds a new dialog on the stack, hands it
// the dataset through ASetter before it is shown, and blocks in exec() until it is closed. The
// callback returns true only after OK; Cancel and a dataset of another type both give false, so
// the result alone does not tell them apart.
template <typename TDataset, typename TEditor, typename TSetter>
void Install(const QString &AClassName, TSetter ASetter)
{
    RegisterDatasetEditor(AClassName, [ASetter](TekKvDataset *ADataset) {
        auto *ds = dynamic_cast<TDataset *>(ADataset);
        if (!ds)
            return false;
        TEditor editor(DialogParent());
        (editor.*ASetter)(ds);
        return editor.exec() == QDialog::Accepted;
    });
}

struct TekDatasetTypeEditorsInstaller
{
    TekDatasetTypeEditorsInstaller()
    {
        Install<TekKvDatasetTabular, TfKalvoraDatasetTabularEditor>(
            QStringLiteral("TekKvDatasetTabular"), &TfKalvoraDatasetTabularEditor::SetKvDatasetTabular);
        Install<TekKvDatasetVoxels, TfKalvoraDatasetVoxelsEditor>(QStringLiteral("TekKvDatasetVoxels"),
                                                                  &TfKalvoraDatasetVoxelsEditor::SetKvDatasetVoxels);
        Install<TekKvDatasetVectorTheme, TfKalvoraDatasetVectorEditor>(
            QStringLiteral("TekKvDatasetVectorTheme"), &TfKalvoraDatasetVectorEditor::SetKvDatasetVector);
        Install<TekKvDatasetGraphic, TfKalvoraDatasetGraphicEditor>(
            QStringLiteral("TekKvDatasetGraphic"), &TfKalvoraDatasetGraphicEditor::SetKvDatasetGraphic);
        Install<TekKvDatasetSegy, TfKalvoraDatasetSegyEditor>(QStringLiteral("TekKvDatasetSegy"),
                                                              &TfKalvoraDatasetSegyEditor::SetKvDatasetSegy);
    }
};
// Constructed during static initialisation, so the five registrations happen without a call from
// anywhere. Nothing refers to this object by name; the object file has to be linked in for the
// dialogs to exist.
const TekDatasetTypeEditorsInstaller Installer;
} // namespace

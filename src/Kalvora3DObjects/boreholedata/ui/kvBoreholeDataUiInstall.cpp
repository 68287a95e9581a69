// Installs, in every program that links this library, the wells dataset
// class with its "Well Dataset" dialog, the "Multiple Objects Color" dialog
// and the material editors of one material (its general page; all pages). Rows go to the
// "Dataset Viewer" the dataset dialogs install.
#include "kvAssociatedObjects.h"
#include "kvCapabilities.h"
#include "kvDatasetEditors.h"
#include "kvDatasetWells.h"
#include "kvMaterialEditor.h"
#include "kvObjectEditors.h"
#include "scene/kvGLMaterial.h"
#include "kvWellDatasetDialog.h"

#include <QApplication>

namespace {
// The lambda runs while the program's static variables are initialised; the constant only gives it
// something to initialise. No widget is created at that point: the registered callbacks ask for
// the active window when an editor is really opened.
const bool installed = [] {
    RegisterBoreholeDatasetClasses();
    RegisterDatasetEditor(QStringLiteral("TekKvDatasetWells"), [](TekKvDataset *ADataset) {
        // A null pointer and a dataset of another class both give null here and answer false, the
        // same as a cancelled dialog.
        auto *ds = dynamic_cast<TekKvDatasetWells *>(ADataset);
        if (!ds)
            return false;
        TfKalvoraDatasetMardoc editor(QApplication::activeWindow());
        editor.SetDatasetWells(ds);
        return editor.exec() == QDialog::Accepted;
    });
    KvObjectEditors().RegisterPartOf<TGLMaterial>(
        KvMaterialGeneralPageKey(), [](TGLMaterial *AMaterial, const TekKvApplyEvent &AOnApply) -> QObject * {
            // Unlike the wells dialog, this editor is made on the heap and handed back without
            // being run, so it outlives the callback. The active window, if there is one, becomes
            // its parent and deletes it with itself.
            auto *editor = new TfKalvoraMaterialEditor(QApplication::activeWindow());
            editor->Materials().Add(AMaterial);
            TMaterialPageSet pages;
            pages.insert(TMaterialPages::mpGeneral);
            editor->SetPages(pages);
            editor->SetAllowColor(false);
            editor->SetAllowAlpha(false);
            // AOnApply is captured by copy because the reference parameter may be gone by the time
            // the editor applies.
            editor->OnApply = [AOnApply](TfKalvoraMaterialEditor *) {
                if (AOnApply)
                    AOnApply();
            };
            return editor;
        });
    KvObjectEditors().RegisterPartOf<TGLMaterial>(
        KvMaterialEditorKey(), [](TGLMaterial *AMaterial, const TekKvApplyEvent &AOnApply) -> QObject * {
            auto *editor = new TfKalvoraMaterialEditor(QApplication::activeWindow());
            editor->Materials().Add(AMaterial);
            editor->SetPages(AllMaterialPages());
            editor->OnApply = [AOnApply](TfKalvoraMaterialEditor *) {
                if (AOnApply)
                    AOnApply();
            };
            return editor;
        });
    // The probe looks the key up whenever it is asked, so its answer follows the registry rather
    // than a value fixed here.
    KvCapabilities().SetProbe(kvcap::MaterialEditor, [] { return KvObjectEditors().Has(KvMaterialEditorKey()); });
    KvObjectEditors().RegisterPartOf<TekAssociatedColorRequest>(
        TekAssociatedColorRequest::Key(),
        [](TekAssociatedColorRequest *ARequest, const TekKvApplyEvent &) -> QObject * {
            auto *editor = new TfKalvoraMaterialAssociatedEditor(QApplication::activeWindow());
            editor->SourceObject = ARequest->Source;
            editor->SetAllowChange(ARequest->AllowChange);
            return editor;
        });
    return true;
}();
} // namespace

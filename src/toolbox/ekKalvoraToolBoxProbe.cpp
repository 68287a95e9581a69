// The toolbox window's item forms: the grid editor and the well editors of
// the INF and NFO items (in the editor registry by the items' class names),
// and the launch of the probe-log import.
#include "ekKalvoraToolBox.h"
#include "ekToolboxGridEditor.h"
#include "ekToolboxProbeForms.h"

#include "kvCapabilities.h"
#include "kvObjectEditors.h"

#include <QAction>
#include <QListWidget>

// The registered callbacks capture this window, so they may run only while it lives;
// UninstallProbeForms puts empty ones under the same three names.
void TfKalvoraToolBox::InstallProbeForms()
{
    // One callback serves both well items: the dynamic type of the item picks the form, and an
    // item of neither type opens nothing.
    const auto editor = [this](TekToolboxItemProbe *AItem, const TekKvApplyEvent &) -> QObject * {
        std::unique_ptr<TfToolboxProbeEditor> form;
        if (auto *inf = dynamic_cast<TekToolboxItemINF *>(AItem))
            form = std::make_unique<TfToolboxINFEditor>(inf, this);
        else if (auto *nfo = dynamic_cast<TekToolboxItemNFO *>(AItem))
            form = std::make_unique<TfToolboxNFOEditor>(nfo, this);
        if (!form)
            return nullptr;
        form->exec();
        // The list row may be missing (index -1 or past the end), hence the range test. The hint
        // is rewritten after Cancel too, as the result of exec is not looked at.
        if (FListBox && AItem->ListBoxIndex() >= 0 && AItem->ListBoxIndex() < FListBox->count())
            FListBox->item(AItem->ListBoxIndex())->setToolTip(AItem->Description());
        FGIS->InvalidateWholeMap();
        return nullptr;
    };
    KvObjectEditors().RegisterPartOf<TekToolboxItemGrid>(
        QStringLiteral("TekToolboxItemGrid"), [this](TekToolboxItemGrid *AItem, const TekKvApplyEvent &) -> QObject * {
            TfToolboxGridEditor form(AItem, this);
            form.exec();
            FMapPane->update();
            return nullptr;
        });
    KvObjectEditors().RegisterPartOf<TekToolboxItemProbe>(QStringLiteral("TekToolboxItemINF"), editor);
    KvObjectEditors().RegisterPartOf<TekToolboxItemProbe>(QStringLiteral("TekToolboxItemNFO"), editor);
    // Each tool name yields its own capability string, such as "ToolboxTool:aImportINFToGerda",
    // which is both provided and required by the action.
    for (const char *tool : {"aImportINFToGerda", "aImportNFOToGerda"}) {
        const QString need = QStringLiteral("ToolboxTool:") + QString::fromLatin1(tool);
        KvCapabilities().Provide(need);
        QAction *a = Action(QString::fromLatin1(tool));
        KvBindCommand(a, {need});
        // The flag is worked out here and captured by value, so each action keeps its own: true
        // for aImportNFOToGerda, false for aImportINFToGerda.
        const bool nfo = QByteArray(tool).contains("NFO");
        connect(a, &QAction::triggered, this, [this, nfo] { RunProbeImport(nfo); });
    }
}

void TfKalvoraToolBox::UninstallProbeForms()
{
    KvObjectEditors().RegisterPartOf<TekToolboxItemGrid>(QStringLiteral("TekToolboxItemGrid"), {});
    KvObjectEditors().RegisterPartOf<TekToolboxItemProbe>(QStringLiteral("TekToolboxItemINF"), {});
    KvObjectEditors().RegisterPartOf<TekToolboxItemProbe>(QStringLiteral("TekToolboxItemNFO"), {});
}

// Builds the form for the wanted kind and hands it the selected items of that kind before it
// opens.
void TfKalvoraToolBox::RunProbeImport(bool ANfo)
{
    std::unique_ptr<TfKalvoraToolBoxProbeImport> form;
    if (ANfo)
        form = std::make_unique<TfKalvoraToolBoxNFOImport>(this);
    else
        form = std::make_unique<TfKalvoraToolBoxINFImport>(this);
    // Selected items of other types are skipped, so with a mixed selection of two INF and one NFO
    // item the INF import gets two. The form opens even when none match.
    for (int i = 0; i < FSelectedItems->Count(); ++i) {
        TekToolboxItem *item = FSelectedItems->Items(i);
        if (ANfo ? dynamic_cast<TekToolboxItemNFO *>(item) != nullptr
                 : dynamic_cast<TekToolboxItemINF *>(item) != nullptr)
            form->Items.Add(item);
    }
    form->exec();
    UpdateActions();
}

/*
 * Connects the toolbox actions to their dialogs and holds the helpers for running grid operations
 * and storing their results. A table gives each action a test on the selection, a hint text and a
 * function that builds the dialog, fills it from the context and runs it. The run functions take
 * items out of the selection without testing again, so an action may be run only on a selection
 * its test has accepted. Around an operation, one helper asks for the target file, a scoped object
 * hides layers and loads grids until it is destroyed, and another writes the result in the format
 * that fits its dimension.
 */
#include "ekToolboxToolDialogs.h"

#include "ekKalvoraToolBoxGridBlankGeometry.h"
#include "ekKalvoraToolBoxGridBlankGrid.h"
#include "ekKalvoraToolBoxGridConsistency.h"
#include "ekKalvoraToolBoxGridExport.h"
#include "ekKalvoraToolBoxGridExportType.h"
#include "ekKalvoraToolBoxGridResample.h"
#include "ekKalvoraToolBoxGridStack.h"
#include "ekKalvoraToolBoxGridValueOperations.h"
#include "ekKalvoraToolBoxImportCsvToGrid.h"
#include "ekKalvoraToolBoxIsoline.h"
#include "ekKalvoraToolBoxReprojectGrid.h"
#include "ekKalvoraToolBoxSimplifyPolyline.h"
#include "ekTatukUtils.h"
#include "kvKalvoraGlobal.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmGrid.h"
#include "qmRegistry.h"

#include <QFileInfo>

namespace {

// Keeps the selection order and leaves out other items as well as grid items without a grid.
// Callers compare the size with Count() to find out whether something was left out. The pointers
// still belong to the selection.
std::vector<TekToolboxItemGrid *> toolDlgGrids(const TekToolboxItems &ASel)
{
    std::vector<TekToolboxItemGrid *> g;
    for (int i = 0; i < ASel.Count(); ++i)
        if (auto *item = dynamic_cast<TekToolboxItemGrid *>(ASel.Items(i)); item && item->Grid())
            g.push_back(item);
    return g;
}

// Works like toolDlgGrids, but tests the item type alone.
std::vector<TekToolboxItemCSV *> toolDlgTexts(const TekToolboxItems &ASel)
{
    std::vector<TekToolboxItemCSV *> t;
    for (int i = 0; i < ASel.Count(); ++i)
        if (auto *item = dynamic_cast<TekToolboxItemCSV *>(ASel.Items(i)))
            t.push_back(item);
    return t;
}

// True when the selection holds nothing but grids of one dimension and at least AMin of them.
// Callers that accept either dimension call it twice, once per value of A2D, which still refuses a
// mix of 2D and 3D.
bool toolDlgOnlyGrids(const TekToolboxItems &ASel, bool A2D, int AMin)
{
    const std::vector<TekToolboxItemGrid *> g = toolDlgGrids(ASel);
    // Equal sizes prove that no item was filtered out, so each entry in g has a grid and Grid()
    // can be used below.
    if (static_cast<int>(g.size()) != ASel.Count() || ASel.Count() < AMin)
        return false;
    for (TekToolboxItemGrid *i : g)
        if (i->Grid()->Is2D() != A2D)
            return false;
    return true;
}

} // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<TekToolboxToolEntry> &ToolboxToolEntries()
{
    // Each entry holds the action name, the selection test, the hint that words this test for the
    // user, and the run function. Test, hint and run function have to be changed together.
    static const std::vector<TekToolboxToolEntry> entries = {
        {"aGridValueOperations", [](const TekToolboxItems &s) { return s.Count() == 1 && toolDlgGrids(s).size() == 1; },
         QStringLiteral("Select one 2D or 3D grid"),
         [](const TekToolboxToolContext &c) {
             TfToolBoxGridValueOperations dlg(c.Owner);
             // front() needs a non-empty list, which the test of this entry ensures by asking for
             // exactly one grid.
             dlg.ItemGrid = toolDlgGrids(*c.Selected).front();
             dlg.OnFileSaved = c.OnFileSaved;
             dlg.OnFileHide = c.OnFileHide;
             dlg.exec();
         }},
        {"aGridResample",
         [](const TekToolboxItems &s) { return toolDlgOnlyGrids(s, true, 1) || toolDlgOnlyGrids(s, false, 1); },
         QStringLiteral("Select only 2D grids or only 3D grids"),
         [](const TekToolboxToolContext &c) {
             // The dialog lives on the stack and exec() blocks, so items and handlers have to be
             // in place before that call.
             TfKalvoraToolBoxGridResample dlg(c.Owner);
             for (TekToolboxItemGrid *g : toolDlgGrids(*c.Selected))
                 dlg.ItemsGrid()->Add(g);
             dlg.OnFileSaved = c.OnFileSaved;
             dlg.OnFileHide = c.OnFileHide;
             dlg.exec();
         }},
        {"aFileUtilSimplifyPolyLine",
         [](const TekToolboxItems &s) {
             // The count is tested as well because an empty selection would pass the comparison
             // with 0 == 0.
             return s.Count() >= 1 && static_cast<int>(toolDlgTexts(s).size()) == s.Count();
         },
         QStringLiteral("Select only text files"),
         [](const TekToolboxToolContext &c) {
             TfKalvoraToolBoxSimplifyPolyline dlg(c.Owner);
             for (TekToolboxItemCSV *t : toolDlgTexts(*c.Selected))
                 dlg.ItemsCSV()->Add(t);
             dlg.OnFileSaved = c.OnFileSaved;
             dlg.exec();
         }},
        {"aImportCSVToGrid",
         [](const TekToolboxItems &s) {
             // Same rule as for the simplification: one item of another kind refuses the whole
             // selection.
             return s.Count() >= 1 && static_cast<int>(toolDlgTexts(s).size()) == s.Count();
         },
         QStringLiteral("Select only text files"),
         [](const TekToolboxToolContext &c) {
             TfKalvoraToolBoxImportCsvToGrid dlg(c.Owner);
             for (TekToolboxItemCSV *t : toolDlgTexts(*c.Selected))
                 dlg.ItemsCSV()->Add(t);
             dlg.OnFileSaved = c.OnFileSaved;
             dlg.exec();
         }},
        {"aGridIsoline", [](const TekToolboxItems &s) { return toolDlgOnlyGrids(s, true, 1) && s.Count() == 1; },
         QStringLiteral("Select one 2D grid"),
         [](const TekToolboxToolContext &c) {
             // The item is kept, not just its grid, because its viewer is needed after the dialog
             // has closed.
             TekToolboxItemGrid *item = toolDlgGrids(*c.Selected).front();
             TfKalvoraToolBoxIsoline dlg(c.Owner);
             dlg.Grid = item->Grid();
             // Accepting the dialog is not enough; without Success() there is no contour file to
             // add and the stored folder stays unchanged.
             if (dlg.exec() != QDialog::Accepted || !dlg.Success())
                 return;
             // Quotation marks would become part of the path, both for the layer and for the
             // folder taken from it.
             const QString shp = QString(dlg.OutputFilename()).remove(u'"');
             // No and Cancel act alike: only Yes adds the layer, and an item without a viewer is
             // passed over silently.
             if (AskUser(QStringLiteral("Would you like to add the contour line to the viewer? It can be removed from "
                                        "the Layer Manager."),
                         TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel})
                 == TModalResult::mrYes)
                 if (TGIS_Viewer *viewer = item->GIS())
                     Tatuk_AddLayerFile(*viewer, shp);
             // The folder of the contours is the next "Add Map Layer..." folder, whatever the answer.
             if (TqmRegistry *reg = ProgramRegistry())
                 reg->SetValue(TekKalvoraGlobal::GeneralSettingsKey(), QStringLiteral("LastDirAddLayer"),
                               QFileInfo(shp).absolutePath());
         }},
        {"aGridReproject",
         [](const TekToolboxItems &s) { return s.Count() == 1 && dynamic_cast<TekToolboxItemTatukGrid *>(s.Items(0)); },
         QStringLiteral("Select one misc grid file"),
         [](const TekToolboxToolContext &c) {
             TfKalvoraToolBoxReprojectGrid dlg(c.Owner);
             // The test has checked the type of this single item, so it is handed over without a
             // cast.
             dlg.ItemGridTatuk = c.Selected->Items(0);
             dlg.OnFileSaved = c.OnFileSaved;
             dlg.OnFileHide = c.OnFileHide;
             // This is the only entry that passes on the SelectCS callback.
             dlg.SelectCS = c.SelectCS;
             dlg.exec();
         }},
        {"aGridBlankGrid", [](const TekToolboxItems &s) { return s.Count() == 2 && toolDlgGrids(s).size() == 2; },
         QStringLiteral("Select two grids"),
         [](const TekToolboxToolContext &c) {
             // The selection order decides which grid becomes ItemGrid1 and which ItemGrid2. The
             // test asks for two grids but does not compare their dimensions.
             const std::vector<TekToolboxItemGrid *> g = toolDlgGrids(*c.Selected);
             TfKalvoraToolBoxGridBlankGrid dlg(c.Owner);
             dlg.ItemGrid1 = g[0];
             dlg.ItemGrid2 = g[1];
             dlg.OnFileSaved = c.OnFileSaved;
             dlg.OnFileHide = c.OnFileHide;
             dlg.exec();
         }},
        {"aGridConsistency",
         [](const TekToolboxItems &s) { return toolDlgOnlyGrids(s, true, 2) || toolDlgOnlyGrids(s, false, 2); },
         QStringLiteral("Select two or more 2D grids or two or more 3D grids"),
         [](const TekToolboxToolContext &c) {
             TfKalvoraToolBoxGridConsistency dlg(c.Owner);
             // The test lets through 2D grids only or 3D grids only, so the list never mixes the
             // two.
             for (TekToolboxItemGrid *g : toolDlgGrids(*c.Selected))
                 dlg.ItemsGrid()->Add(g);
             dlg.OnFileSaved = c.OnFileSaved;
             dlg.OnFileHide = c.OnFileHide;
             dlg.exec();
         }},
        {"aGridStack2Dto3D", [](const TekToolboxItems &s) { return toolDlgOnlyGrids(s, true, 2); },
         QStringLiteral("Select two or more 2D grids"),
         [](const TekToolboxToolContext &c) {
             TfKalvoraToolBoxGridStack2D3D dlg(c.Owner);
             // The grids enter the list in selection order.
             for (TekToolboxItemGrid *g : toolDlgGrids(*c.Selected))
                 dlg.ItemsGrid()->Add(g);
             dlg.OnFileSaved = c.OnFileSaved;
             dlg.exec();
         }},
        {"aGridStack3Dto2D", [](const TekToolboxItems &s) { return toolDlgOnlyGrids(s, false, 1) && s.Count() == 1; },
         QStringLiteral("Select one 3D grid"),
         [](const TekToolboxToolContext &c) {
             TfKalvoraToolBoxGridStack3D2D dlg(c.Owner);
             // The test guarantees exactly one 3D grid, so front() is valid.
             dlg.ItemGrid = toolDlgGrids(*c.Selected).front();
             dlg.OnFileSaved = c.OnFileSaved;
             dlg.exec();
         }},
        {"aGridBlankGeometry",
         [](const TekToolboxItems &s) {
             // Each comparison adds 0 or 1. Three grids with one geometry item pass, while two
             // geometry items fail. Items of any other kind are not counted and do not refuse the
             // selection.
             int geometries = 0;
             for (int i = 0; i < s.Count(); ++i)
                 geometries += dynamic_cast<TekToolboxItemGeometry *>(s.Items(i)) != nullptr;
             return geometries == 1 && !toolDlgGrids(s).empty();
         },
         QStringLiteral("Select grids and one text file, region or profile"),
         [](const TekToolboxToolContext &c) {
             TfKalvoraToolBoxGridBlankGeometry dlg(c.Owner);
             // The cast gives null for other items, so the loop runs on until the first geometry
             // item is found, wherever it stands in the selection.
             for (int i = 0; i < c.Selected->Count() && !dlg.ItemGeometry; ++i)
                 dlg.ItemGeometry = dynamic_cast<TekToolboxItemGeometry *>(c.Selected->Items(i));
             for (TekToolboxItemGrid *g : toolDlgGrids(*c.Selected))
                 dlg.ItemsGrid()->Add(g);
             dlg.OnFileSaved = c.OnFileSaved;
             dlg.OnFileHide = c.OnFileHide;
             dlg.exec();
         }},
        {"aExportGrids",
         [](const TekToolboxItems &s) { return toolDlgOnlyGrids(s, true, 2) || toolDlgOnlyGrids(s, false, 2); },
         QStringLiteral("Select two or more 2D grids or two or more 3D grids"),
         [](const TekToolboxToolContext &c) {
             TfKalvoraToolBoxGridExport dlg(c.Owner);
             // This dialog gets only the grids; neither file handler is passed on.
             for (TekToolboxItemGrid *g : toolDlgGrids(*c.Selected))
                 dlg.ItemsGrid()->Add(g);
             dlg.exec();
         }},
        {"aGridExportType", [](const TekToolboxItems &s) { return toolDlgOnlyGrids(s, false, 1) && s.Count() == 1; },
         QStringLiteral("Select one 3D grid"),
         [](const TekToolboxToolContext &c) {
             TfKalvoraToolBoxGridExportType dlg(c.Owner);
             dlg.ItemGrid = toolDlgGrids(*c.Selected).front();
             // The dialog has no handler of its own here, so the saved file is reported after it
             // closes, provided it was accepted, a file name is set and the context has a handler.
             if (dlg.exec() == QDialog::Accepted && !dlg.FileName.isEmpty() && c.OnFileSaved)
                 c.OnFileSaved(dlg.ItemGrid, dlg.FileName);
         }},
    };
    return entries;
}

// An empty result means that the user cancelled or declined to replace an input grid; callers must
// not write then. The suffix follows A2D and matches the format ToolboxWriteResultGrid picks for
// that dimension.
QString ToolboxAskResultFile(QWidget *AOwner, bool A2D, const std::vector<TekToolboxItemGrid *> &AInputs)
{
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("Save Grid");
    q.NameFilters = {A2D ? QStringLiteral("Surfer Grid File (*.grd)") : QStringLiteral("Kalvora3D Grid File (*.grd3)")};
    q.DefaultSuffix = A2D ? QStringLiteral("grd") : QStringLiteral("grd3");
    q.ConfirmOverwrite = true;
    q.Owner = AOwner;
    if (!AskFileName(q))
        return {};
    // QFileInfo compares the files, not the spelling of the paths, so a relative and an absolute
    // path to the same existing file count as equal.
    const QFileInfo chosen(q.FileName);
    // This question comes on top of the overwrite prompt, because replacing an input changes the
    // data the operation started from. Null inputs are skipped.
    for (TekToolboxItemGrid *i : AInputs)
        if (i && QFileInfo(i->FileName()) == chosen
            && AskUser(QStringLiteral("The file is an input grid of this operation and will be replaced:\n")
                           + q.FileName + QStringLiteral("\n\nDo you want to continue?"),
                       TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
                   != TModalResult::mrYes)
            return {};
    return q.FileName;
}

// Prepares the inputs for the lifetime of this object. The items are not owned and must outlive
// it, since the destructor uses them again. List an item once only: a second pass would record the
// state after hiding as its old one.
TekToolboxRunItems::TekToolboxRunItems(std::vector<TekToolboxItemGrid *> AItems) : FItems(std::move(AItems))
{
    for (TekToolboxItemGrid *i : FItems) {
        // Stored for all items, also those that are not hidden, because the destructor compares
        // every one with its old state.
        i->SetVisibleOld(i->GISLayerVisible());
        if (i->Grid() && i->Grid()->Is2D() && i->GISLayerVisible())
            i->SetGISLayerVisible(false);
    }
    // The wait cursor lasts to the end of the constructor and so covers the loading below.
    const kv::TWaitCursor busy;
    // Grids known only by their header are opened from their file here, before the operation asks
    // for node values.
    for (TekToolboxItemGrid *i : FItems)
        if (i->Grid() && i->Grid()->HeaderOnly())
            i->Grid()->Open(i->FileName(), false);
}

// Runs on every way out of the scope, exceptions included. Only layers whose visibility differs
// are switched, so untouched ones are not set again. Grids opened by the constructor stay open.
TekToolboxRunItems::~TekToolboxRunItems()
{
    for (TekToolboxItemGrid *i : FItems)
        if (i->GISLayerVisible() != i->VisibleOld())
            i->SetGISLayerVisible(i->VisibleOld());
}

// The format follows the grid itself, not the extension of AFileName, so the caller has to supply
// a matching name.
void ToolboxWriteResultGrid(TGrid &AResult, const QString &AFileName, const TOnToolboxFileEvent &AOnFileHide)
{
    if (AResult.Is2D()) {
        // The handler runs before the file is written. It receives no item, so it has to find what
        // to hide by the file name. The 3D branch does not call it.
        if (AOnFileHide)
            AOnFileHide(nullptr, AFileName);
        AResult.SaveSurferBinary7(AFileName);
    } else {
        AResult.SaveGRD3(AFileName, true);
    }
}

void ToolboxInform(const QString &AText)
{
    // The answer is ignored, since OK is the only button.
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

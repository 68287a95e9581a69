/*
 * Converts between a set of 2D grids and one 3D grid, with a dialog for each direction. The
 * stacking dialog keeps an ordered item list whose first row becomes the top layer; its geometry
 * check decides whether execution is possible, and its elevation column is refilled when the
 * order, bottom elevation or spacing changes. The unstacking dialog takes a single 3D item, set
 * before it is shown, and writes one 2D file per layer into a chosen folder. Both report written
 * files through OnFileSaved and stay open when an EKvError is caught.
 */
#include "ekKalvoraToolBoxGridStack.h"
#include "qmHelp.h"

#include "ekToolboxGridEngines.h"
#include "ekToolboxToolDialogs.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmGrid.h"
#include "qmProgress.h"
#include "qmRegistry.h"

#include <QAction>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

// ---- Stack 2D grids ------------------------------------------------------------------

TfKalvoraToolBoxGridStack2D3D::TfKalvoraToolBoxGridStack2D3D(QWidget *AParent)
    : QDialog(AParent), FItemsGrid(std::make_unique<TekToolboxItems>(false))
{
    // The items arrive after construction, so the table is filled and the geometry checked in
    // showEvent.
    setObjectName(QStringLiteral("fKalvoraToolBoxGridStack2D3D"));
    setWindowTitle(QStringLiteral("Stack 2D Grids to 3D Grid"));
    SetHelpContext(this, 10314);
    sgGrids = new QTableWidget(0, 2);
    sgGrids->setObjectName(QStringLiteral("sgGrids"));
    sgGrids->setHorizontalHeaderLabels({QStringLiteral("Elevation"), QStringLiteral("2D Grid File")});
    sgGrids->setColumnWidth(0, 50);
    sgGrids->horizontalHeader()->setStretchLastSection(true);
    sgGrids->verticalHeader()->hide();
    sgGrids->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgGrids->setSelectionMode(QAbstractItemView::SingleSelection);
    sgGrids->setEditTriggers(QAbstractItemView::NoEditTriggers);
    aMoveUp = new QAction(QStringLiteral("Move Source Up"), this);
    aMoveUp->setObjectName(QStringLiteral("aMoveUp"));
    aMoveUp->setToolTip(QStringLiteral("Move source up in list"));
    aMoveDown = new QAction(QStringLiteral("Move Source Down"), this);
    aMoveDown->setObjectName(QStringLiteral("aMoveDown"));
    aMoveDown->setToolTip(QStringLiteral("Move source down in list"));
    auto *tools = new QHBoxLayout;
    for (QAction *a : {aMoveUp, aMoveDown}) {
        auto *b = new QToolButton;
        b->setDefaultAction(a);
        tools->addWidget(b);
    }
    tools->addStretch();
    seBottomElev = new QDoubleSpinBox;
    seBottomElev->setObjectName(QStringLiteral("seBottomElev"));
    // The default range of a QDoubleSpinBox starts at 0 and would clamp bottom elevations below
    // zero, so it is widened before any value is set.
    seBottomElev->setRange(-1e9, 1e9);
    seBottomElev->setDecimals(3);
    seSpacing = new QDoubleSpinBox;
    seSpacing->setObjectName(QStringLiteral("seSpacing"));
    // Zero can be entered here and is refused in bExecuteClick. With three decimals an entry such
    // as 0.0004 is rounded to 0 and refused as well.
    seSpacing->setRange(0, 1e9);
    seSpacing->setDecimals(3);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Bottom Grid Elevation:"), seBottomElev);
    form->addRow(QStringLiteral("Vertical Grid Spacing:"), seSpacing);
    auto *type = new QGroupBox(QStringLiteral("Grid Value Type"));
    type->setObjectName(QStringLiteral("rgGridValueType"));
    auto *tl = new QVBoxLayout(type);
    rbSingle = new QRadioButton(QStringLiteral("Single"));
    rbSingle->setObjectName(QStringLiteral("rbSingle"));
    rbDouble = new QRadioButton(QStringLiteral("Double"));
    rbDouble->setObjectName(QStringLiteral("rbDouble"));
    rbSingle->setChecked(true);
    tl->addWidget(rbSingle);
    tl->addWidget(rbDouble);
    bExecute = new QPushButton(QStringLiteral("Execute"));
    bExecute->setObjectName(QStringLiteral("bExecute"));
    bCancel = new QPushButton(QStringLiteral("Cancel"));
    bCancel->setObjectName(QStringLiteral("bCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bExecute);
    buttons->addWidget(bCancel);
    auto *top = new QVBoxLayout(this);
    top->addWidget(sgGrids);
    top->addLayout(tools);
    top->addLayout(form);
    top->addWidget(type);
    top->addLayout(buttons);
    connect(aMoveUp, &QAction::triggered, this, [this] { MoveSource(-1); });
    connect(aMoveDown, &QAction::triggered, this, [this] { MoveSource(1); });
    connect(sgGrids, &QTableWidget::itemSelectionChanged, this, &TfKalvoraToolBoxGridStack2D3D::RefreshControls);
    // Both values feed the elevation column, so a change of either refills the table.
    connect(seBottomElev, &QDoubleSpinBox::valueChanged, this, [this](double) { FillList(); });
    connect(seSpacing, &QDoubleSpinBox::valueChanged, this, [this](double) { FillList(); });
    connect(bExecute, &QPushButton::clicked, this, &TfKalvoraToolBoxGridStack2D3D::bExecuteClick);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
}

TfKalvoraToolBoxGridStack2D3D::~TfKalvoraToolBoxGridStack2D3D()
{
    // Bottom elevation and spacing get entries of their own, apart from the form's; showEvent
    // reads them back under the same names.
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
        reg->SetValue(this, QStringLiteral("BottomElev"), seBottomElev->value());
        reg->SetValue(this, QStringLiteral("Spacing"), seSpacing->value());
    }
}

void TfKalvoraToolBoxGridStack2D3D::showEvent(QShowEvent *AEvent)
{
    // These defaults, bottom 0 and spacing 10, apply when there is no registry or no stored value.
    double bottom = 0, spacing = 10;
    if (TqmRegistry *reg = ProgramRegistry()) {
        bottom = reg->GetValue(this, QStringLiteral("BottomElev"), 0.0);
        spacing = reg->GetValue(this, QStringLiteral("Spacing"), 10.0);
    }
    seBottomElev->setValue(bottom);
    seSpacing->setValue(spacing);
    // Called explicitly because setValue sends valueChanged only when the value differs. A bottom
    // elevation of 0 equals the box's initial value and would trigger no refill.
    FillList();
    RefreshControls();
    QDialog::showEvent(AEvent);
    CheckGeometry(true);
}

// Repeats the geometry check each time the window becomes active, until the warning has been given
// once.
void TfKalvoraToolBoxGridStack2D3D::changeEvent(QEvent *AEvent)
{
    QDialog::changeEvent(AEvent);
    if (AEvent->type() == QEvent::ActivationChange && isActiveWindow() && !FWarned)
        CheckGeometry(true);
}

// Compares every later item with the first one; an item that is no grid item or has no grid counts
// as different. As a side effect it enables or disables the Execute button. With a single item or
// none there is nothing to compare and the result is true. AWarn allows the message, which this
// function shows at most once per dialog.
bool TfKalvoraToolBoxGridStack2D3D::CheckGeometry(bool AWarn)
{
    bool same = true;
    auto *first = FItemsGrid->Count() > 0 ? dynamic_cast<TekToolboxItemGrid *>(FItemsGrid->Items(0)) : nullptr;
    for (int i = 1; first && i < FItemsGrid->Count(); ++i)
        if (auto *g = dynamic_cast<TekToolboxItemGrid *>(FItemsGrid->Items(i));
            !g || !g->Grid() || !g->Grid()->SameGeometryAs(*first->Grid()))
            same = false;
    bExecute->setEnabled(same);
    if (!same && AWarn && !FWarned) {
        // Set before the message appears: closing the message can activate the dialog again, and
        // changeEvent would then come back here and show it a second time.
        FWarned = true;
        ToolboxInform(QStringLiteral("Not all grid files have identical geometry. Operation is not possible"));
    }
    return same;
}

void TfKalvoraToolBoxGridStack2D3D::FillList()
{
    // The count goes into the elevation as well as the row index, because the first row is the top
    // layer and its height depends on how many layers lie below it.
    const int n = FItemsGrid->Count();
    sgGrids->setRowCount(n);
    for (int i = 0; i < n; ++i) {
        const double elev = StackLayerElevation(i, n, seBottomElev->value(), seSpacing->value());
        sgGrids->setItem(i, 0, new QTableWidgetItem(FloatToStrFixed(elev, 1)));
        sgGrids->setItem(i, 1, new QTableWidgetItem(FItemsGrid->Items(i)->FileName()));
    }
}

void TfKalvoraToolBoxGridStack2D3D::RefreshControls()
{
    // A current row can exist without a selection, so it counts only when something is selected.
    const int row = sgGrids->selectionModel()->hasSelection() ? sgGrids->currentRow() : -1;
    aMoveUp->setEnabled(row > 0);
    aMoveDown->setEnabled(row >= 0 && row < FItemsGrid->Count() - 1);
}

// Moves the current item one place, which also moves its layer in the stacked grid and gives it
// another elevation.
void TfKalvoraToolBoxGridStack2D3D::MoveSource(int ADelta)
{
    const int row = sgGrids->currentRow(), other = row + ADelta;
    // With no current row, moving down would give -1 + 1 = 0, a valid neighbour, so the row is
    // tested separately.
    if (row < 0 || other < 0 || other >= FItemsGrid->Count())
        return;
    std::vector<TekToolboxItem *> items;
    for (int i = 0; i < FItemsGrid->Count(); ++i)
        items.push_back(FItemsGrid->Items(i));
    // The swap is done on a copy of the pointers, and the list is then emptied and filled in the
    // new order. Clear must not delete the items, or the copies would dangle.
    std::swap(items[static_cast<std::size_t>(row)], items[static_cast<std::size_t>(other)]);
    FItemsGrid->Clear();
    for (TekToolboxItem *i : items)
        FItemsGrid->Add(i);
    FillList();
    sgGrids->selectRow(other);
    RefreshControls();
}

void TfKalvoraToolBoxGridStack2D3D::bExecuteClick()
{
    // Called without its own warning, which may already be used up; the message here is shown on
    // every failed attempt.
    if (!CheckGeometry(false)) {
        ToolboxInform(QStringLiteral("Not all grid files have identical geometry. Operation is not possible"));
        return;
    }
    // A spacing of zero would put all layers at the same elevation.
    if (!(seSpacing->value() > 0)) {
        seSpacing->setFocus();
        ToolboxInform(QStringLiteral("Vertical grid spacing must be higher than zero!"));
        return;
    }
    std::vector<TekToolboxItemGrid *> items;
    // Items without a grid are left out, and the layer count below is taken from this filtered
    // list.
    for (int i = 0; i < FItemsGrid->Count(); ++i)
        if (auto *g = dynamic_cast<TekToolboxItemGrid *>(FItemsGrid->Items(i)); g && g->Grid())
            items.push_back(g);
    if (items.empty())
        return;
    const QString file = ToolboxAskResultFile(this, false, items);
    if (file.isEmpty())
        return;
    const int n = static_cast<int>(items.size());
    const double bottom = seBottomElev->value(), spacing = seSpacing->value();
    const TGridValueType type = rbDouble->isChecked() ? TGridValueType::gvtDouble : TGridValueType::gvtSingle;
    try {
        const kv::TWaitCursor busy;
        // The visibility of each map layer is stored in its item before the visible ones are
        // switched off; the loop after the stacking needs the stored value to switch them back on.
        for (TekToolboxItemGrid *i : items) {
            i->SetVisibleOld(i->GISLayerVisible());
            if (i->GISLayerVisible())
                i->SetGISLayerVisible(false);
        }
        {
            // Supplies the horizontal extent and node counts for the result. The block ends before
            // the visibility is restored, so the grids and the progress object are gone by then.
            const TGrid head(items.front()->FileName(), true);
            TGrid cube(type);
            // n layers have n - 1 gaps between them. Three grids with bottom 100 and spacing 10
            // give a Z range of 100 to 120, with layers at 100, 110 and 120.
            cube.InitGrid(head.MinX(), head.MinY(), bottom, head.MaxX(), head.MaxY(), bottom + (n - 1) * spacing,
                          head.NumNodesX(), head.NumNodesY(), n, true, type);
            TfProgress progress(this);
            progress.Initialize(QStringLiteral("Stacking 2D Grids to 3D Grid"), n, 1, true, true);
            for (int k = 0; k < n; ++k) {
                // Each source is read from its file and released at the end of the pass, so only
                // one 2D layer is held next to the result.
                const TGrid layer(items[static_cast<std::size_t>(k)]->FileName());
                // The loops run over the result's node counts and use the same indexes in the
                // layer, which is valid because CheckGeometry demanded identical geometry. Z index
                // 0 is the bottom while list row 0 is the top, hence n - 1 - k: with three grids,
                // row 0 goes to index 2 and row 2 to index 0.
                for (std::int32_t y = 0; y < cube.NumNodesY(); ++y)
                    for (std::int32_t x = 0; x < cube.NumNodesX(); ++x)
                        cube.SetValue(x, y, n - 1 - k, layer.GetValue(x, y));
                progress.UpdateStatus();
                if (progress.Stopped())
                    break;
            }
            progress.Hide();
            cube.SaveGRD3Binary(file, true);
        }
        // Only layers whose state differs from the stored one are touched, so those that were
        // hidden before stay hidden.
        for (TekToolboxItemGrid *i : items)
            if (i->GISLayerVisible() != i->VisibleOld())
                i->SetGISLayerVisible(i->VisibleOld());
        // The name is published and the callback called only if the file is really on disk. The
        // first item, the top layer, stands as the source of the whole stack.
        if (QFileInfo::exists(file)) {
            FileName = file;
            if (OnFileSaved)
                OnFileSaved(items.front(), file);
        }
        // Not reached when an EKvError was thrown, so after an error the user can correct the
        // input and try again.
        accept();
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfKalvoraToolBoxGridStack2D3D"), QStringLiteral("bExecuteClick"));
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

// ---- Unstack a 3D grid -----------------------------------------------------------------

TfKalvoraToolBoxGridStack3D2D::TfKalvoraToolBoxGridStack3D2D(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKalvoraToolBoxGridStack3D2D"));
    setWindowTitle(QStringLiteral("Unstack 3D Grid to 2D Grids"));
    SetHelpContext(this, 10339);
    leSource = new QLineEdit;
    leSource->setObjectName(QStringLiteral("leSource"));
    // Both paths are read-only; the destination is changed through the folder dialog.
    leSource->setReadOnly(true);
    eDestination = new QLineEdit;
    eDestination->setObjectName(QStringLiteral("eDestination"));
    eDestination->setReadOnly(true);
    bDestination = new QPushButton(QStringLiteral("..."));
    bDestination->setObjectName(QStringLiteral("bDestination"));
    auto *dest = new QHBoxLayout;
    dest->addWidget(eDestination, 1);
    dest->addWidget(bDestination);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("3D Grid File:"), leSource);
    form->addRow(QStringLiteral("Destination Directory:"), dest);
    bExecute = new QPushButton(QStringLiteral("Execute"));
    bExecute->setObjectName(QStringLiteral("bExecute"));
    bCancel = new QPushButton(QStringLiteral("Cancel"));
    bCancel->setObjectName(QStringLiteral("bCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bExecute);
    buttons->addWidget(bCancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    connect(bDestination, &QPushButton::clicked, this, [this] {
        const QString d =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Destination Directory"), eDestination->text());
        // Cancelling the folder dialog returns an empty string, and the former folder is then
        // kept.
        if (!d.isEmpty())
            eDestination->setText(d);
    });
    connect(bExecute, &QPushButton::clicked, this, &TfKalvoraToolBoxGridStack3D2D::bExecuteClick);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Without a registry the dialog starts with an empty destination.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
}

TfKalvoraToolBoxGridStack3D2D::~TfKalvoraToolBoxGridStack3D2D()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
}

void TfKalvoraToolBoxGridStack3D2D::showEvent(QShowEvent *AEvent)
{
    // ItemGrid has to be set before the dialog is shown; if it is null the source stays blank and
    // bExecuteClick returns at once.
    leSource->setText(ItemGrid ? ItemGrid->FileName() : QString());
    QDialog::showEvent(AEvent);
}

// Writes the layers in two passes: the first only collects the target files that already exist,
// the second extracts and saves, after the user has agreed to overwriting.
void TfKalvoraToolBoxGridStack3D2D::bExecuteClick()
{
    if (!ItemGrid || !ItemGrid->Grid())
        return;
    const QString folder = eDestination->text();
    // A folder name can be filled in and still be stale, so it is checked on disk; isDir is also
    // false for a path that does not exist.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        eDestination->setFocus();
        ToolboxInform(QStringLiteral("Select output directory!"));
        return;
    }
    TGrid *grid = ItemGrid->Grid();
    try {
        // Slices need the node values, so a grid with only its header in memory is opened in full
        // first. This works on the item's own grid object, not on a copy. The wait cursor ends
        // with the block, before any question is asked.
        if (grid->HeaderOnly()) {
            const kv::TWaitCursor busy;
            grid->Open(ItemGrid->FileName(), false);
        }
        QString existing;
        // Names come from the same call with the same arguments as in the writing loop, so the
        // list shown to the user matches the files that would be replaced.
        for (std::int32_t z = grid->NumNodesZ() - 1; z >= 0; --z)
            if (const QString f = UnstackLayerFileName(folder, ItemGrid->FileName(), *grid, z); QFileInfo::exists(f))
                existing += f + u'\n';
        // The second question is asked only after a Yes to the first. Any other answer to either
        // one returns before a file has been written.
        if (!existing.isEmpty()
            && (AskUser(QStringLiteral("These files already exist and will be overwritten!\n\n") + existing
                            + QStringLiteral("\nProceed and overwrite Files?"),
                        TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
                    != TModalResult::mrYes
                || AskUser(QStringLiteral("Absolutely sure you want to overwrite these files?\n\n") + existing,
                           TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
                       != TModalResult::mrYes))
            return;
        TfProgress progress(this);
        progress.Initialize(QStringLiteral("Unstacking 3D grid"), grid->NumNodesZ(), 1, true, true);
        // Runs from the top layer down, for example 2, 1, 0 for three layers. The index must stay
        // signed, because an unsigned one would never fall below 0 and the loop would not end.
        for (std::int32_t z = grid->NumNodesZ() - 1; z >= 0; --z) {
            const QString f = UnstackLayerFileName(folder, ItemGrid->FileName(), *grid, z);
            // The slice is owned by this pass and freed at its end, so the layers do not add up in
            // memory.
            std::unique_ptr<TGrid> layer = grid->ExtractGridSlice(z);
            layer->SaveSurferBinary7(f);
            // Called once per layer, straight after its file is saved, with the 3D item as the
            // source each time.
            if (OnFileSaved)
                OnFileSaved(ItemGrid, f);
            progress.UpdateStatus();
            // A stop takes effect between layers, after the current file has been saved; files
            // written up to then remain in the folder.
            if (progress.Stopped())
                break;
        }
        progress.Hide();
        ToolboxInform(QStringLiteral("Operation complete!"));
        accept();
    } catch (const kv::EKvError &e) {
        // Files saved before the error stay on disk, and the dialog remains open because accept is
        // skipped.
        LogCaught(QStringLiteral("TfKalvoraToolBoxGridStack3D2D"), QStringLiteral("bExecuteClick"));
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

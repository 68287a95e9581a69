/*
 * Lets the user pick a target geometry and a combining method for the listed grids, then samples
 * them into one result grid file. The caller fills the item list before showing the dialog.
 * showEvent takes the 2D or 3D mode from the first item and seeds the geometry frame from the
 * selected row. The list, the mode flag and the frame are the shared state: list actions reorder
 * the items or refill the frame, and RefreshControls must follow any change of selection, method
 * or mode. bExecuteClick reads everything back from the widgets, runs the engine and reports the
 * saved file through the callbacks.
 */
#include "ekKalvoraToolBoxGridResample.h"
#include "qmHelp.h"

#include "ekToolboxGridEngines.h"
#include "ekToolboxToolDialogs.h"
#include "kvGridGeometryFrame.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmProgress.h"
#include "qmRegistry.h"
#include "qmTypes.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QShowEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Builds the widgets by hand without parents; the layouts set on the dialog and on the group box
// take them over, so Qt deletes them with the dialog. The item list is still empty here, so
// everything that depends on the grids waits for showEvent.
TfKalvoraToolBoxGridResample::TfKalvoraToolBoxGridResample(QWidget *AParent)
    : QDialog(AParent), FItemsGrid(std::make_unique<TekToolboxItems>(false))
{
    setObjectName(QStringLiteral("fKalvoraToolBoxGridResample"));
    setWindowTitle(QStringLiteral("Resample and Mosaic Grids"));
    SetHelpContext(this, 10322);
    sgGrids = new QTableWidget(0, 2);
    sgGrids->setObjectName(QStringLiteral("sgGrids"));
    sgGrids->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Grid File")});
    sgGrids->setColumnWidth(0, 30);
    sgGrids->horizontalHeader()->setStretchLastSection(true);
    sgGrids->verticalHeader()->hide();
    sgGrids->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgGrids->setSelectionMode(QAbstractItemView::SingleSelection);
    sgGrids->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With this policy the context menu consists of the actions added to the table itself, so it
    // offers just the one passed to addAction below.
    sgGrids->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The dialog is the parent of each action, so the actions outlive the tool buttons' use of
    // them and need no delete.
    auto action = [this](const char *AName, const QString &AText, const QString &AHint) {
        auto *a = new QAction(AText, this);
        a->setObjectName(QString::fromLatin1(AName));
        a->setToolTip(AHint);
        a->setStatusTip(AHint);
        return a;
    };
    aMoveUp = action("aMoveUp", QStringLiteral("Move Source Up"), QStringLiteral("Move source up in list"));
    aMoveDown = action("aMoveDown", QStringLiteral("Move Source Down"), QStringLiteral("Move source down in list"));
    aSelectedGeometry = action("aSelectedGeometry", QStringLiteral("Set Output Geometry From Selected Grid"),
                               QStringLiteral("Set output geometry from selected grid"));
    aBoundingBox = action("aBoundingBox", QStringLiteral("All Grids Bounding Box"),
                          QStringLiteral("Set extent to bounding box for all grids"));
    sgGrids->addAction(aSelectedGeometry);
    // setDefaultAction copies the action's text to the button, so a shorter caption has to be set
    // after it. The button's name swaps the leading letter of the action's name: aMoveUp gives
    // bMoveUp.
    auto tool = [](QAction *A, const QString &AText) {
        auto *b = new QToolButton;
        b->setDefaultAction(A);
        if (!AText.isEmpty())
            b->setText(AText);
        b->setObjectName(QStringLiteral("b") + A->objectName().mid(1));
        return b;
    };
    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(tool(aMoveUp, QString()));
    listButtons->addWidget(tool(aMoveDown, QString()));
    listButtons->addWidget(tool(aSelectedGeometry, QStringLiteral("Selected Grid")));
    listButtons->addWidget(tool(aBoundingBox, QString()));
    listButtons->addStretch();

    frGridGeometry = new TfrKalvoraGridGeometry;
    frGridGeometry->setObjectName(QStringLiteral("frGridGeometry"));
    frGridGeometry->SetLockSpacingXY(false);
    rgMethod = new QGroupBox(QStringLiteral("Sample Method"));
    rgMethod->setObjectName(QStringLiteral("rgMethod"));
    auto *ml = new QVBoxLayout(rgMethod);
    FMethods = new QButtonGroup(this);
    // The position in this array becomes the button id, and bExecuteClick casts that id to
    // TekResampleMethod. The order must therefore stay the same as in the enum; a new method needs
    // its place in both, and the loop bound raised.
    const char *methods[] = {"Mean", "Sum", "Min", "Max", "Top"};
    for (int i = 0; i < 5; ++i) {
        auto *rb = new QRadioButton(QString::fromLatin1(methods[i]));
        rb->setObjectName(QStringLiteral("rbMethod") + QString::fromLatin1(methods[i]));
        FMethods->addButton(rb, i);
        ml->addWidget(rb);
    }
    FMethods->button(0)->setChecked(true);
    cbResampling = new QCheckBox(QStringLiteral("Resampling"));
    cbResampling->setObjectName(QStringLiteral("cbResampling"));
    cbResampling->setToolTip(QStringLiteral("Interpolate the 3D grids values from the closest nodes."));
    bExecute = new QPushButton(QStringLiteral("Execute"));
    bExecute->setObjectName(QStringLiteral("bExecute"));
    bClose = new QPushButton(QStringLiteral("Close"));
    bClose->setObjectName(QStringLiteral("bClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cbResampling);
    buttons->addStretch();
    buttons->addWidget(bExecute);
    buttons->addWidget(bClose);
    auto *middle = new QHBoxLayout;
    middle->addWidget(frGridGeometry, 1);
    middle->addWidget(rgMethod);
    auto *top = new QVBoxLayout(this);
    top->addWidget(sgGrids);
    top->addLayout(listButtons);
    top->addLayout(middle);
    top->addLayout(buttons);

    connect(aMoveUp, &QAction::triggered, this, [this] { MoveSource(-1); });
    connect(aMoveDown, &QAction::triggered, this, [this] { MoveSource(1); });
    connect(aSelectedGeometry, &QAction::triggered, this, &TfKalvoraToolBoxGridResample::UseSelectedGeometry);
    connect(aBoundingBox, &QAction::triggered, this, &TfKalvoraToolBoxGridResample::AllGridsBoundingBox);
    connect(sgGrids, &QTableWidget::itemSelectionChanged, this, &TfKalvoraToolBoxGridResample::RefreshControls);
    // The row is selected first because UseSelectedGeometry reads the table's current row and
    // takes no argument.
    connect(sgGrids, &QTableWidget::cellDoubleClicked, this, [this](int ARow, int) {
        sgGrids->selectRow(ARow);
        UseSelectedGeometry();
    });
    // idClicked is sent for user clicks and not for setChecked, so a method that is set by code
    // needs its own RefreshControls call, as showEvent makes.
    connect(FMethods, &QButtonGroup::idClicked, this, [this](int) { RefreshControls(); });
    connect(bExecute, &QPushButton::clicked, this, &TfKalvoraToolBoxGridResample::bExecuteClick);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    // Without a registry the defaults set above stay in place.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
    // These stored values are a starting point: when the dialog is shown with a usable grid
    // selected, showEvent replaces the extent and the node counts.
    frGridGeometry->LoadSettings(this, QStringLiteral("GridGeo"));
}

// Child widgets are deleted later, by the base class destructor, so the frame can still be read
// here.
TfKalvoraToolBoxGridResample::~TfKalvoraToolBoxGridResample()
{
    frGridGeometry->SaveSettings(this, QStringLiteral("GridGeo"));
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
}

void TfKalvoraToolBoxGridResample::showEvent(QShowEvent *AEvent)
{
    // An empty list, a first item of another type or one without a grid counts as 2D. The mode
    // must be known before the frame type is set and before RefreshControls runs, as both depend
    // on it.
    auto *first = FItemsGrid->Count() > 0 ? dynamic_cast<TekToolboxItemGrid *>(FItemsGrid->Items(0)) : nullptr;
    FIs2D = !first || !first->Grid() || first->Grid()->Is2D();
    FillList();
    frGridGeometry->SetGridGeometryType(FIs2D ? TGridGeometryType::ggt2D : TGridGeometryType::ggt3D);
    // The output starts as the geometry of the first listed grid (the first
    // selected one of the toolbox), its row selected: what the user resamples
    // from, not the geometry of a former run on other grids.
    if (!AEvent->spontaneous() && FItemsGrid->Count() > 0) {
        // A row that is already selected is kept. Spontaneous show events come from the window
        // system, for example on restoring a minimized window, and are left out so that a geometry
        // edited by the user is not overwritten.
        if (!sgGrids->selectionModel()->hasSelection())
            sgGrids->selectRow(0);
        UseSelectedGeometry();
    }
    RefreshControls();
    QDialog::showEvent(AEvent);
}

void TfKalvoraToolBoxGridResample::FillList()
{
    // Read before setRowCount, since removing rows can move the current row. setItem deletes the
    // cell item it replaces, so refilling the table does not pile up items.
    const int keep = sgGrids->currentRow();
    sgGrids->setRowCount(FItemsGrid->Count());
    for (int i = 0; i < FItemsGrid->Count(); ++i) {
        sgGrids->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        sgGrids->setItem(i, 1, new QTableWidgetItem(FItemsGrid->Items(i)->FileName()));
    }
    if (keep >= 0 && keep < sgGrids->rowCount())
        sgGrids->selectRow(keep);
}

void TfKalvoraToolBoxGridResample::RefreshControls()
{
    // The current row can remain set while nothing is selected, so the selection is asked first;
    // -1 then disables every action that needs a row.
    const int row = sgGrids->selectionModel()->hasSelection() ? sgGrids->currentRow() : -1;
    // The order of the sources can be changed only for the Top method. With three grids, row 0 can
    // move down only, row 2 up only and row 1 both ways.
    const bool top = FMethods->checkedId() == static_cast<int>(TekResampleMethod::rsmTop);
    aMoveUp->setEnabled(top && row > 0);
    aMoveDown->setEnabled(top && row >= 0 && row < FItemsGrid->Count() - 1);
    aSelectedGeometry->setEnabled(row >= 0);
    rgMethod->setEnabled(FItemsGrid->Count() > 1);
    cbResampling->setEnabled(!FIs2D);
}

// Swaps the current item with its neighbour, -1 for up and 1 for down, and keeps the moved item
// selected.
void TfKalvoraToolBoxGridResample::MoveSource(int ADelta)
{
    const int row = sgGrids->currentRow();
    const int other = row + ADelta;
    // The row needs its own test: with no current row, -1 + 1 gives 0, which the tests on the
    // neighbour would accept.
    if (row < 0 || other < 0 || other >= FItemsGrid->Count())
        return;
    // The list is rebuilt from copied pointers, which relies on Clear leaving the items themselves
    // alive.
    std::vector<TekToolboxItem *> items;
    for (int i = 0; i < FItemsGrid->Count(); ++i)
        items.push_back(FItemsGrid->Items(i));
    std::swap(items[static_cast<std::size_t>(row)], items[static_cast<std::size_t>(other)]);
    FItemsGrid->Clear();
    for (TekToolboxItem *i : items)
        FItemsGrid->Add(i);
    FillList();
    sgGrids->selectRow(other);
    RefreshControls();
}

// Copies extent and node counts of the current row's grid to the frame. Without a valid row or a
// loaded grid the frame keeps what it shows.
void TfKalvoraToolBoxGridResample::UseSelectedGeometry()
{
    const int row = sgGrids->currentRow();
    if (row < 0 || row >= FItemsGrid->Count())
        return;
    auto *g = dynamic_cast<TekToolboxItemGrid *>(FItemsGrid->Items(row));
    if (!g || !g->Grid())
        return;
    const TGrid &grid = *g->Grid();
    frGridGeometry->InitControls(
        TqmExtent(grid.MinX(), grid.MaxX(), grid.MinY(), grid.MaxY(), grid.MinZ(), grid.MaxZ()), grid.NumNodesX(),
        grid.NumNodesY(), grid.NumNodesZ());
}

void TfKalvoraToolBoxGridResample::AllGridsBoundingBox()
{
    // The range starts inverted so that the first grid sets both ends. X ranges 0 to 100 and 50 to
    // 200 give 0 to 200. If no item has a grid, the minimum stays above the maximum and the frame
    // is left alone.
    double minX = 1e100, minY = 1e100, minZ = 1e100, maxX = -1e100, maxY = -1e100, maxZ = -1e100;
    for (int i = 0; i < FItemsGrid->Count(); ++i)
        if (auto *g = dynamic_cast<TekToolboxItemGrid *>(FItemsGrid->Items(i)); g && g->Grid()) {
            const TGrid &grid = *g->Grid();
            minX = std::min(minX, grid.MinX());
            maxX = std::max(maxX, grid.MaxX());
            minY = std::min(minY, grid.MinY());
            maxY = std::max(maxY, grid.MaxY());
            minZ = std::min(minZ, grid.MinZ());
            maxZ = std::max(maxZ, grid.MaxZ());
        }
    if (minX > maxX)
        return;
    if (FIs2D)
        minZ = maxZ = 0;
    // Node counts are kept, so a larger extent means a wider spacing: 101 nodes are 1 apart over 0
    // to 100, but 2 apart over 0 to 200.
    frGridGeometry->InitControls(TqmExtent(minX, maxX, minY, maxY, minZ, maxZ), frGridGeometry->GetNodesX(),
                                 frGridGeometry->GetNodesY(), frGridGeometry->GetNodesZ());
}

void TfKalvoraToolBoxGridResample::bExecuteClick()
{
    std::vector<TekToolboxItemGrid *> items;
    for (int i = 0; i < FItemsGrid->Count(); ++i)
        if (auto *g = dynamic_cast<TekToolboxItemGrid *>(FItemsGrid->Items(i)); g && g->Grid())
            items.push_back(g);
    if (items.empty())
        return;
    // An empty name ends the run before anything has been changed.
    const QString file = ToolboxAskResultFile(this, FIs2D, items);
    if (file.isEmpty())
        return;
    TekResampleGeometry geo;
    geo.Is3D = !FIs2D;
    geo.MinX = frGridGeometry->eMinX->value();
    geo.MaxX = frGridGeometry->eMaxX->value();
    geo.MinY = frGridGeometry->eMinY->value();
    geo.MaxY = frGridGeometry->eMaxY->value();
    // For 2D grids the frame's Z values are ignored: the result is one layer at elevation 0.
    geo.MinZ = FIs2D ? 0 : frGridGeometry->eMinZ->value();
    geo.MaxZ = FIs2D ? 0 : frGridGeometry->eMaxZ->value();
    geo.NumX = frGridGeometry->GetNodesX();
    geo.NumY = frGridGeometry->GetNodesY();
    geo.NumZ = FIs2D ? 1 : frGridGeometry->GetNodesZ();
    const auto method = static_cast<TekResampleMethod>(FMethods->checkedId());
    try {
        {
            // Lives until the end of this block, so its destructor has run before OnFileSaved is
            // called or an error is shown.
            TekToolboxRunItems run(items);
            std::vector<const TGrid *> grids;
            for (TekToolboxItemGrid *g : items)
                grids.push_back(g->Grid());
            TGrid result;
            {
                TfProgress progress(this);
                // Hides the progress on normal exit and on an exception alike. It is declared
                // after the progress object and so destroyed before it, which keeps the reference
                // valid.
                struct THide
                {
                    TfProgress &P;
                    ~THide() { P.Hide(); }
                } hide{progress};
                // The isEnabled test makes a tick in the greyed-out box of 2D mode count as off.
                ToolboxResampleGrids(grids, geo, method, cbResampling->isEnabled() && cbResampling->isChecked(), result,
                                     &progress);
            }
            // The working values of the run stay on the items.
            for (TekToolboxItemGrid *g : items)
                ToolboxResampleSearch(result.NodeSpacingX(), *g->Grid(), g->MeanSearchRad, g->MeanSearchDist);
            ToolboxWriteResultGrid(result, file, OnFileHide);
        }
        if (QFileInfo::exists(file)) {
            // A source item is passed on only when there is exactly one; a mosaic of several grids
            // reports nullptr. The dialog stays open afterwards for another run.
            if (OnFileSaved)
                OnFileSaved(items.size() == 1 ? items.front() : nullptr, file);
            ToolboxInform(QStringLiteral("Operation complete!"));
        }
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfKalvoraToolBoxGridResample"), QStringLiteral("bExecuteClick"));
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

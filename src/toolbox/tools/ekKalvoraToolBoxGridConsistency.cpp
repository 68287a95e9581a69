/*
 * Runs ToolboxConsistencyAddPair over each two neighbouring grids of an ordered list, gathers the
 * outcome in one count grid and writes that grid to a chosen file. The order in FItemsGrid decides
 * the pairs, and the move actions rewrite that list and then redraw the table from it. The output
 * box keeps the order of the last showing, so its index is looked up in FOutputChoices and not in
 * the list. The caller fills ItemsGrid() before showing the dialog, as showEvent builds both the
 * table and the output box from it.
 */
#include "ekKalvoraToolBoxGridConsistency.h"
#include "qmHelp.h"

#include "ekToolboxGridEngines.h"
#include "ekToolboxToolDialogs.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmGrid.h"
#include "qmProgress.h"
#include "qmRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfKalvoraToolBoxGridConsistency::TfKalvoraToolBoxGridConsistency(QWidget *AParent)
    : QDialog(AParent), FItemsGrid(std::make_unique<TekToolboxItems>(false))
{
    setObjectName(QStringLiteral("fKalvoraToolBoxGridConsistency"));
    setWindowTitle(QStringLiteral("Grid Order Consistency"));
    SetHelpContext(this, 10320);
    sgGrids = new QTableWidget(0, 2);
    sgGrids->setObjectName(QStringLiteral("sgGrids"));
    sgGrids->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Grid File")});
    sgGrids->setColumnWidth(0, 30);
    sgGrids->horizontalHeader()->setStretchLastSection(true);
    sgGrids->verticalHeader()->hide();
    sgGrids->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgGrids->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgGrids->setContextMenuPolicy(Qt::ActionsContextMenu);
    aMoveUp = new QAction(QStringLiteral("Move Source Up"), this);
    aMoveUp->setObjectName(QStringLiteral("aMoveUp"));
    aMoveUp->setToolTip(QStringLiteral("Move source up in list"));
    aMoveDown = new QAction(QStringLiteral("Move Source Down"), this);
    aMoveDown->setObjectName(QStringLiteral("aMoveDown"));
    aMoveDown->setToolTip(QStringLiteral("Move source down in list"));
    sgGrids->addAction(aMoveUp);
    sgGrids->addAction(aMoveDown);
    auto *tools = new QHBoxLayout;
    // The buttons share the two actions with the table's context menu, so RefreshControls enables
    // or greys both places by setting the action alone.
    for (QAction *a : {aMoveUp, aMoveDown}) {
        auto *b = new QToolButton;
        b->setDefaultAction(a);
        tools->addWidget(b);
    }
    tools->addStretch();
    cboOutputGrid = new QComboBox;
    cboOutputGrid->setObjectName(QStringLiteral("cboOutputGrid"));
    cbMin = new QCheckBox(QStringLiteral("Min Difference:"));
    cbMin->setObjectName(QStringLiteral("cbMin"));
    cbMin->setChecked(true);
    cbMax = new QCheckBox(QStringLiteral("Max Difference:"));
    cbMax->setObjectName(QStringLiteral("cbMax"));
    auto spin = [](const char *AName) {
        auto *s = new QDoubleSpinBox;
        s->setObjectName(QString::fromLatin1(AName));
        s->setRange(-1e12, 1e12);
        s->setDecimals(4);
        return s;
    };
    seMin = spin("seMin");
    seMax = spin("seMax");
    auto *settings = new QGridLayout;
    settings->addWidget(new QLabel(QStringLiteral("Output Grid Same Size As:")), 0, 0);
    settings->addWidget(cboOutputGrid, 0, 1);
    settings->addWidget(cbMin, 1, 0);
    settings->addWidget(seMin, 1, 1);
    settings->addWidget(cbMax, 2, 0);
    settings->addWidget(seMax, 2, 1);
    bExecute = new QPushButton(QStringLiteral("Execute"));
    bExecute->setObjectName(QStringLiteral("bExecute"));
    bClose = new QPushButton(QStringLiteral("Close"));
    bClose->setObjectName(QStringLiteral("bClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bExecute);
    buttons->addWidget(bClose);
    auto *top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("Grid Files:")));
    top->addWidget(sgGrids);
    top->addLayout(tools);
    top->addLayout(settings);
    top->addLayout(buttons);
    connect(aMoveUp, &QAction::triggered, this, [this] { MoveSource(-1); });
    connect(aMoveDown, &QAction::triggered, this, [this] { MoveSource(1); });
    connect(sgGrids, &QTableWidget::itemSelectionChanged, this, &TfKalvoraToolBoxGridConsistency::RefreshControls);
    connect(cbMin, &QCheckBox::toggled, this, &TfKalvoraToolBoxGridConsistency::RefreshControls);
    connect(cbMax, &QCheckBox::toggled, this, &TfKalvoraToolBoxGridConsistency::RefreshControls);
    connect(cboOutputGrid, &QComboBox::currentIndexChanged, this,
            [this](int) { cboOutputGrid->setToolTip(cboOutputGrid->currentText()); });
    connect(bExecute, &QPushButton::clicked, this, &TfKalvoraToolBoxGridConsistency::bExecuteClick);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
}

TfKalvoraToolBoxGridConsistency::~TfKalvoraToolBoxGridConsistency()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
}

// Gives null for a list item of another type; bExecuteClick leaves such items out.
TekToolboxItemGrid *TfKalvoraToolBoxGridConsistency::GridItem(int AIndex) const
{
    return dynamic_cast<TekToolboxItemGrid *>(FItemsGrid->Items(AIndex));
}

void TfKalvoraToolBoxGridConsistency::showEvent(QShowEvent *AEvent)
{
    cboOutputGrid->clear();
    FOutputChoices.clear();
    for (int i = 0; i < FItemsGrid->Count(); ++i) {
        // One entry goes in for each line added to the box, even a null one, so that a box index
        // is also an index here.
        FOutputChoices.push_back(GridItem(i));
        cboOutputGrid->addItem(FItemsGrid->Items(i)->FileName());
    }
    // With an empty list the box has no line to select and its index stays at -1, which
    // bExecuteClick turns away.
    cboOutputGrid->setCurrentIndex(0);
    FillList();
    RefreshControls();
    QDialog::showEvent(AEvent);
}

void TfKalvoraToolBoxGridConsistency::FillList()
{
    sgGrids->setRowCount(FItemsGrid->Count());
    for (int i = 0; i < FItemsGrid->Count(); ++i) {
        // The table owns its cells and deletes the old ones as new ones are set, so refilling
        // needs no clearing first.
        sgGrids->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        sgGrids->setItem(i, 1, new QTableWidgetItem(FItemsGrid->Items(i)->FileName()));
    }
}

void TfKalvoraToolBoxGridConsistency::RefreshControls()
{
    // The current row can outlast the selection, so it counts only while something is selected; -1
    // greys both actions. Of three grids, row 0 can only go down, row 1 both ways and row 2 only
    // up.
    const int row = sgGrids->selectionModel()->hasSelection() ? sgGrids->currentRow() : -1;
    aMoveUp->setEnabled(row > 0);
    aMoveDown->setEnabled(row >= 0 && row < FItemsGrid->Count() - 1);
    seMin->setEnabled(cbMin->isChecked());
    seMax->setEnabled(cbMax->isChecked());
}

void TfKalvoraToolBoxGridConsistency::MoveSource(int ADelta)
{
    const int row = sgGrids->currentRow(), other = row + ADelta;
    if (row < 0 || other < 0 || other >= FItemsGrid->Count())
        return;
    // The list is rebuilt from a copy: A, B, C with row 2 and a delta of -1 gives A, C, B and
    // selects row 1. Clear has to leave the items alive, because the same pointers are added
    // again.
    std::vector<TekToolboxItem *> items;
    for (int i = 0; i < FItemsGrid->Count(); ++i)
        items.push_back(FItemsGrid->Items(i));
    std::swap(items[static_cast<std::size_t>(row)], items[static_cast<std::size_t>(other)]);
    FItemsGrid->Clear();
    for (TekToolboxItem *i : items)
        FItemsGrid->Add(i);
    FillList();
    // Selects the row where the moved grid now stands, so repeated presses carry the same grid
    // further.
    sgGrids->selectRow(other);
    RefreshControls();
}

void TfKalvoraToolBoxGridConsistency::bExecuteClick()
{
    if (!cbMin->isChecked() && !cbMax->isChecked()) {
        ToolboxInform(QStringLiteral("Min or max difference condition has not been set"));
        return;
    }
    // Compared only when both limits are on, since a switched-off one still holds a number; two
    // equal limits pass.
    if (cbMin->isChecked() && cbMax->isChecked() && seMax->value() < seMin->value()) {
        ToolboxInform(QStringLiteral("Max difference must be larger than min difference"));
        return;
    }
    std::vector<TekToolboxItemGrid *> items;
    // Items without a loaded grid drop out here, so their neighbours on either side become a pair.
    for (int i = 0; i < FItemsGrid->Count(); ++i)
        if (TekToolboxItemGrid *g = GridItem(i); g && g->Grid())
            items.push_back(g);
    const int outIndex = cboOutputGrid->currentIndex();
    if (items.empty() || outIndex < 0 || outIndex >= static_cast<int>(FOutputChoices.size()))
        return;
    TekToolboxItemGrid *outItem = FOutputChoices[static_cast<std::size_t>(outIndex)];
    const QString file = ToolboxAskResultFile(this, items.front()->Grid()->Is2D(), items);
    if (file.isEmpty())
        return;
    TekConsistencyLimits limits;
    limits.UseMin = cbMin->isChecked();
    limits.Min = seMin->value();
    limits.UseMax = cbMax->isChecked();
    limits.Max = seMax->value();
    try {
        {
            TekToolboxRunItems run(items);
            // Holds only if every grid has the geometry of the first one; it is worked out once
            // and passed to each pair.
            bool same = true;
            for (TekToolboxItemGrid *g : items)
                same = same && g->Grid()->SameGeometryAs(*items.front()->Grid());
            TGrid count(TGridValueType::gvtDouble);
            // The count takes its nodes from the grid chosen in the output box, which need not
            // belong to the pair being compared. It starts at 0 because the same grid is handed on
            // from pair to pair.
            count.InitGrid(*outItem->Grid(), TGridValueType::gvtDouble);
            count.Fill(0);
            // Four grids give the pairs 0-1, 1-2 and 2-3. A single grid forms no pair, and the
            // count is then written as zeros.
            for (std::size_t i = 0; i + 1 < items.size(); ++i) {
                sgGrids->clearSelection();
                // Select does not clear what is already marked, so rows i and i + 1 end up marked
                // together; the old marks have to be removed first.
                sgGrids->selectionModel()->select(sgGrids->model()->index(static_cast<int>(i), 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
                sgGrids->selectionModel()->select(sgGrids->model()->index(static_cast<int>(i + 1), 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
                // Stop ends this pair only; the next one starts with a fresh progress form.
                TfProgress progress(this);
                struct THide
                {
                    TfProgress &P;
                    ~THide() { P.Hide(); }
                } hide{progress};
                ToolboxConsistencyAddPair(*items[i]->Grid(), *items[i + 1]->Grid(), same, limits, count, &progress);
            }
            ToolboxWriteResultGrid(count, file, OnFileHide);
        }
        // No item goes with the file, because it comes from the whole list and not from one source
        // grid.
        if (QFileInfo::exists(file) && OnFileSaved)
            OnFileSaved(nullptr, file);
        ToolboxInform(QStringLiteral("Operation complete!"));
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfKalvoraToolBoxGridConsistency"), QStringLiteral("bExecuteClick"));
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

/*
 * Shows a collection of sub-objects as a checkable list in which line i stands for item i of the
 * collection, so both must keep the same order. The buttons and a double click go through shared
 * actions, whose handlers change the collection or open an editor and then report through
 * OnChange. UpdateList rebuilds the lines from the collection with the list's signals silenced, so
 * that filling it is not taken for a user's tick. Adding needs both the collection and the host to
 * be set.
 */
#include "kvSubObjectsFrame.h"

#include "kvCommandReasons.h"
#include "kvSubObjects.h"

#include "qmWidgetUtils.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TfrSubObjectsFrame::TfrSubObjectsFrame(QWidget *AParent) : QWidget(AParent)
{
    gbSubObjects = new QGroupBox(QStringLiteral("Sub Objects"), this);
    clbSubObjects = new QListWidget(gbSubObjects);
    bAdd = new QPushButton(QStringLiteral("Add"), gbSubObjects);
    bDelete = new QPushButton(gbSubObjects);
    bEdit = new QPushButton(gbSubObjects);
    aAddPlaneDoc = new QAction(QStringLiteral("Add Document With Position"), this);
    aDelete = new QAction(QStringLiteral("Delete..."), this);
    aEdit = new QAction(QStringLiteral("Edit..."), this);
    pumAdd = new QMenu(this);
    pumAdd->addAction(aAddPlaneDoc);
    pumMain = new QMenu(this);
    pumMain->addAction(aAddPlaneDoc);
    bDelete->setText(aDelete->text());
    bEdit->setText(aEdit->text());

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bAdd);
    buttons->addWidget(bDelete);
    buttons->addWidget(bEdit);
    buttons->addStretch();
    auto *inner = new QVBoxLayout(gbSubObjects);
    inner->addWidget(clbSubObjects);
    inner->addLayout(buttons);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(gbSubObjects);

    clbSubObjects->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, as in other Qt scroll areas, so it is mapped
    // from the viewport and not from the list widget.
    connect(clbSubObjects, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pumMain->popup(clbSubObjects->viewport()->mapToGlobal(p)); });
    connect(clbSubObjects, &QListWidget::currentRowChanged, this, [this](int) { UpdateActions(); });
    connect(clbSubObjects, &QListWidget::itemChanged, this,
            [this](QListWidgetItem *item) { CheckChanged(clbSubObjects->row(item)); });
    connect(clbSubObjects, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *) { aEdit->trigger(); });
    connect(bAdd, &QPushButton::clicked, this, [this] { PopupMenuBelowControl(bAdd, pumAdd); });
    // The buttons trigger the actions instead of calling the handlers, so a disabled action also
    // stops its button and the double click above.
    connect(bDelete, &QPushButton::clicked, aDelete, &QAction::trigger);
    connect(bEdit, &QPushButton::clicked, aEdit, &QAction::trigger);
    connect(aAddPlaneDoc, &QAction::triggered, this, [this] { AddPlaneDoc(); });
    connect(aDelete, &QAction::triggered, this, [this] { DeleteSelected(); });
    connect(aEdit, &QAction::triggered, this, [this] { EditSelected(); });
    connect(aDelete, &QAction::changed, this, [this] { bDelete->setEnabled(aDelete->isEnabled()); });
    connect(aEdit, &QAction::changed, this, [this] { bEdit->setEnabled(aEdit->isEnabled()); });
    UpdateActions();
}

void TfrSubObjectsFrame::SetSubObjects(TekSubObjects *Value)
{
    FSubObjects = Value;
    UpdateList();
}

// Rebuilds all lines and keeps the selection by row number, not by object. With row 1 of 4
// deleted, row 1 stays selected and now shows the former row 2; with row 3 of 4 deleted, 3 is out
// of range and no line is reselected. A null collection gives an empty list.
void TfrSubObjectsFrame::UpdateList()
{
    const int selected = clbSubObjects->currentRow();
    {
        // Setting flags and check states emits itemChanged, which would run CheckChanged and fire
        // OnChange for each line built.
        QSignalBlocker block(clbSubObjects);
        clbSubObjects->clear();
        if (FSubObjects) {
            for (int i = 0; i < FSubObjects->Count(); ++i) {
                TekSubObject *s = FSubObjects->Items(i);
                auto *item = new QListWidgetItem(s->DisplayName(), clbSubObjects);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(s->Active() ? Qt::Checked : Qt::Unchecked);
            }
        }
        if (selected >= 0 && selected < clbSubObjects->count())
            clbSubObjects->setCurrentRow(selected);
    }
    // The block above also swallowed currentRowChanged, so the actions have to be refreshed by
    // hand.
    UpdateActions();
}

void TfrSubObjectsFrame::UpdateActions()
{
    const bool lineSelected = clbSubObjects->currentRow() >= 0;
    aDelete->setEnabled(lineSelected);
    aEdit->setEnabled(lineSelected);
    // While disabled, the buttons say what they wait for.
    const QString reason = QStringLiteral("Select a sub object in the list first");
    KvShowStateReason(aDelete, reason);
    KvShowStateReason(aEdit, reason);
    bDelete->setEnabled(lineSelected);
    bEdit->setEnabled(lineSelected);
    // Copied after the reason calls, so that the buttons show the tooltips the actions have by
    // then.
    bDelete->setToolTip(aDelete->toolTip());
    bEdit->setToolTip(aEdit->toolTip());
}

// Carries a tick over to the sub-object with the same index. The bounds are tested against the
// collection, because that is what gets indexed.
void TfrSubObjectsFrame::CheckChanged(int ARow)
{
    if (!FSubObjects || ARow < 0 || ARow >= FSubObjects->Count() || clbSubObjects->currentRow() < 0)
        return;
    FSubObjects->Items(ARow)->SetActive(clbSubObjects->item(ARow)->checkState() == Qt::Checked);
    Changed();
}

void TfrSubObjectsFrame::Changed()
{
    if (OnChange)
        OnChange();
}

void TfrSubObjectsFrame::AddPlaneDoc()
{
    if (!FSubObjects || !FSubObjectsHost)
        return;
    std::unique_ptr<TekSubObject> s(
        TekSubObjectFactory::CreateSubObject(QStringLiteral("TekSubObjectPlaneDoc"), FSubObjectsHost));
    if (!s)
        return;
    // The ID comes from the host and is set before the collection takes ownership; after the move,
    // s is null.
    s->SetSubObjectID(FSubObjectsHost->SubO_GetNewObjectID());
    FSubObjects->Add(std::move(s));
    UpdateList();
    // The new line is the last one: with 3 sub-objects before, the count is now 4 and row 3 is
    // selected. This must come before the trigger, since EditSelected works on the current row and
    // a disabled action ignores trigger().
    clbSubObjects->setCurrentRow(clbSubObjects->count() - 1);
    UpdateActions();
    // Opens the editor at once; EditSelected also reports the addition through Changed.
    aEdit->trigger();
}

void TfrSubObjectsFrame::DeleteSelected()
{
    const int row = clbSubObjects->currentRow();
    if (!FSubObjects || row < 0 || row >= FSubObjects->Count())
        return;
    if (MessageDlgOwnerCentered(window(), QStringLiteral("Delete selected sub object?"), TMsgDlgType::mtConfirmation,
                                TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, TMsgDlgBtn::mbNo)
        != TModalResult::mrYes)
        return;
    TekSubObject *s = FSubObjects->Items(row);
    // The host is told while the sub-object still exists and its ID can be read; after Remove, s
    // must not be used.
    if (FSubObjectsHost)
        FSubObjectsHost->SubO_DeletingObject(s->SubObjectID());
    FSubObjects->Remove(s);
    UpdateList();
    Changed();
}

void TfrSubObjectsFrame::EditSelected()
{
    const int row = clbSubObjects->currentRow();
    if (!FSubObjects || row < 0 || row >= FSubObjects->Count())
        return;
    // The editor gets a callback that refills the list, for instance after a new display name. It
    // captures this frame, so it must not be called once the frame is gone.
    FSubObjects->Items(row)->ShowEditor([this] { UpdateList(); });
    Changed();
}

/*
 * Moves rows between an input and an output list widget by copying them into new items, each with
 * its text and an attached object pointer. The buttons, AddSelected and ImportFromFile select rows
 * first and then go through MoveSelected, which appends the copies, deletes the sources and
 * notifies the observer. UpClick and DownClick reorder the output list in place and notify the
 * observer themselves. Names are matched without regard to case. Initialize has to run before use
 * to fill the input list and to set the least count and the observer.
 */
#include "ekFrameSelectOrderedList.h"

#include "kvUserQuestion.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

constexpr int OrderedListObjectRole = Qt::UserRole + 1;

// Gives null for an item that carries no object, since an unset or null variant converts to a null
// pointer.
void *OrderedObjectOf(const QListWidgetItem *AItem)
{
    return AItem->data(OrderedListObjectRole).value<void *>();
}

// The item stores the bare pointer and takes no ownership of the object behind it. The text
// doubles as the tooltip, so a name cut off by a narrow list can still be read.
QListWidgetItem *OrderedItem(const QString &AText, void *AObject)
{
    auto *i = new QListWidgetItem(AText);
    i->setData(OrderedListObjectRole, QVariant::fromValue(AObject));
    i->setToolTip(AText);
    return i;
}

// Returns the first match, or -1. As case is ignored, "Sand" and "SAND" count as the same item,
// here and in each lookup built on this one.
int OrderedFind(const QListWidget *AList, const QString &AText)
{
    for (int i = 0; i < AList->count(); ++i)
        if (AList->item(i)->text().compare(AText, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

TFrameSelectOrderedList::TFrameSelectOrderedList(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("FrameSelectOrderedList"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *lists = new QHBoxLayout;
    lbInput = new QListWidget;
    lbOutput = new QListWidget;
    lbInput->setObjectName(QStringLiteral("lbInput"));
    lbOutput->setObjectName(QStringLiteral("lbOutput"));
    // Both lists allow several rows to be selected, which MoveSelected and the up and down
    // commands rely on to handle a group in one click.
    for (QListWidget *l : {lbInput, lbOutput})
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *middle = new QVBoxLayout;
    bAdd = new QPushButton(QStringLiteral(">"));
    bRemove = new QPushButton(QStringLiteral("<"));
    middle->addStretch(1);
    middle->addWidget(bAdd);
    middle->addWidget(bRemove);
    middle->addStretch(1);
    auto *right = new QVBoxLayout;
    bUp = new QPushButton(QString::fromUtf8("\u02c4"));
    bDown = new QPushButton(QString::fromUtf8("\u02c5"));
    right->addStretch(1);
    right->addWidget(bUp);
    right->addWidget(bDown);
    right->addStretch(1);
    lists->addWidget(lbInput, 1);
    lists->addLayout(middle);
    lists->addWidget(lbOutput, 1);
    lists->addLayout(right);
    root->addLayout(lists, 1);
    auto *buttons = new QHBoxLayout;
    bImport = new QPushButton(QStringLiteral("Import..."));
    bSave = new QPushButton(QStringLiteral("Save..."));
    bClear = new QPushButton(QStringLiteral("Clear"));
    buttons->addWidget(bImport);
    buttons->addWidget(bSave);
    buttons->addWidget(bClear);
    buttons->addStretch(1);
    root->addLayout(buttons);
    connect(bAdd, &QPushButton::clicked, this, &TFrameSelectOrderedList::AddClick);
    connect(bRemove, &QPushButton::clicked, this, &TFrameSelectOrderedList::RemoveClick);
    connect(bUp, &QPushButton::clicked, this, &TFrameSelectOrderedList::UpClick);
    connect(bDown, &QPushButton::clicked, this, &TFrameSelectOrderedList::DownClick);
    connect(bClear, &QPushButton::clicked, this, &TFrameSelectOrderedList::ClearClick);
    connect(bSave, &QPushButton::clicked, this, [this] {
        QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save current grouping parameters"),
                                                    QDir::currentPath(), QStringLiteral("Text file (*.txt)"));
        // An empty name means the user cancelled the dialog.
        if (file.isEmpty())
            return;
        // "groups" becomes "groups.txt", while "GROUPS.TXT" is kept as typed.
        if (!file.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            file += QStringLiteral(".txt");
        if (SaveToFile(file))
            AskUser(QStringLiteral("File saved : ") + file, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    });
    connect(bImport, &QPushButton::clicked, this, [this] {
        const QString file =
            QFileDialog::getOpenFileName(this, QString(), QDir::currentPath(), QStringLiteral("Text file (*.txt)"));
        if (!file.isEmpty())
            ImportFromFile(file);
    });
}

// Clearing and filling do not notify the observer. Objects may be shorter than Names: with three
// names and two objects, the third line gets a null object. The observer is not owned, so it must
// outlive the frame or be replaced through setObserver.
void TFrameSelectOrderedList::Initialize(const TOrderedItems *AInput, int AMinValidateNo,
                                         ISelectOrderObserver *AObserver, bool ASortMode, bool ASortInput)
{
    lbInput->clear();
    lbOutput->clear();
    // Sorting is switched on before the items go in, so the input list is
    // sorted from the start and stays sorted as items come back.
    lbInput->setSortingEnabled(ASortInput);
    if (AInput)
        for (int i = 0; i < AInput->Names.size(); ++i)
            lbInput->addItem(OrderedItem(AInput->Names[i],
                                         size_t(i) < AInput->Objects.size() ? AInput->Objects[size_t(i)] : nullptr));
    FMinValidateNo = AMinValidateNo;
    FSortMode = ASortMode;
    bUp->setVisible(ASortMode);
    bDown->setVisible(ASortMode);
    FObserver = AObserver;
}

// Copies the selected rows in their row order, then removes the sources. The observer is notified
// even when nothing was selected.
void TFrameSelectOrderedList::MoveSelected(QListWidget *AFrom, QListWidget *ATo)
{
    std::vector<int> rows;
    for (int i = 0; i < AFrom->count(); ++i)
        if (AFrom->item(i)->isSelected())
            rows.push_back(i);
    for (int r : rows)
        ATo->addItem(OrderedItem(AFrom->item(r)->text(), OrderedObjectOf(AFrom->item(r))));
    // Deleting from the bottom keeps the remaining row numbers valid. With rows 1 and 3, taking 1
    // first would shift old row 3 to 2, and the wrong item would go. takeItem gives up ownership,
    // hence the delete.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        delete AFrom->takeItem(*it);
    NotifyObserver();
}

void TFrameSelectOrderedList::AddSelected(const QStringList &AItems)
{
    // Each name gets its own MoveSelected call, so the output follows the order of AItems and not
    // the row order of the input list. Names already chosen are skipped.
    for (const QString &t : AItems) {
        if (OrderedFind(lbOutput, t) >= 0)
            continue;
        // Without this, rows the user had selected would move along with the named one.
        lbInput->clearSelection();
        const int i = OrderedFind(lbInput, t);
        if (i >= 0)
            lbInput->item(i)->setSelected(true);
        MoveSelected(lbInput, lbOutput);
    }
}

// With the default minimum of 0 an empty output list passes.
bool TFrameSelectOrderedList::Validate() const
{
    return lbOutput->count() >= FMinValidateNo;
}

bool TFrameSelectOrderedList::GetOutputList(TOrderedItems &AList) const
{
    if (!Validate())
        return false;
    AList.Names.clear();
    AList.Objects.clear();
    for (int i = 0; i < lbOutput->count(); ++i) {
        AList.Names << lbOutput->item(i)->text();
        AList.Objects.push_back(OrderedObjectOf(lbOutput->item(i)));
    }
    return true;
}

QStringList TFrameSelectOrderedList::OutputItems() const
{
    QStringList r;
    for (int i = 0; i < lbOutput->count(); ++i)
        r << lbOutput->item(i)->text();
    return r;
}

void TFrameSelectOrderedList::SetFrameEnabled(bool AValue)
{
    // The element type is spelled out because the list mixes buttons and list widgets, from which
    // no common type can be deduced.
    for (QWidget *w :
         std::initializer_list<QWidget *>{bAdd, bRemove, bUp, bDown, bImport, bSave, bClear, lbInput, lbOutput})
        w->setEnabled(AValue);
}

void TFrameSelectOrderedList::NotifyObserver()
{
    if (FObserver)
        FObserver->Update(OutputItems());
}

void TFrameSelectOrderedList::AddClick()
{
    MoveSelected(lbInput, lbOutput);
}

void TFrameSelectOrderedList::RemoveClick()
{
    MoveSelected(lbOutput, lbInput);
}

void TFrameSelectOrderedList::ClearClick()
{
    // Going through the move puts the items and their objects back into the input list instead of
    // dropping them.
    lbOutput->selectAll();
    MoveSelected(lbOutput, lbInput);
}

void TFrameSelectOrderedList::UpClick()
{
    if (lbOutput->currentRow() <= 0)
        return;
    // Scanning from the top moves a selected block by one step and keeps its order. With B and C
    // selected in A B C D, B passes A, then C passes A, giving B C A D. A block already at the top
    // stays put, because each row above it is selected.
    for (int i = 1; i < lbOutput->count(); ++i)
        if (lbOutput->item(i)->isSelected() && !lbOutput->item(i - 1)->isSelected()) {
            QListWidgetItem *item = lbOutput->takeItem(i);
            lbOutput->insertItem(i - 1, item);
            // Taking an item out drops its selection, so it is set again to let repeated clicks
            // move the same rows.
            item->setSelected(true);
        }
    NotifyObserver();
}

void TFrameSelectOrderedList::DownClick()
{
    if (lbOutput->currentRow() < 0 || lbOutput->currentRow() >= lbOutput->count() - 1)
        return;
    // The scan runs upwards here: with B and C selected in A B C D, C passes D, then B passes D,
    // giving A D B C. Scanning downwards would meet a moved item again and carry it to the end.
    for (int i = lbOutput->count() - 2; i >= 0; --i)
        if (lbOutput->item(i)->isSelected() && !lbOutput->item(i + 1)->isSelected()) {
            QListWidgetItem *item = lbOutput->takeItem(i);
            lbOutput->insertItem(i + 1, item);
            item->setSelected(true);
        }
    NotifyObserver();
}

bool TFrameSelectOrderedList::SaveToFile(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        AskUser(QStringLiteral("The list could not be saved: ") + f.errorString(), TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
        return false;
    }
    // The stream is declared after the file, so it is destroyed first and flushes its buffer while
    // the file is still open. The file is opened without the text flag, so the line ends are
    // written as given on any platform.
    QTextStream out(&f);
    for (const QString &s : OutputItems())
        out << s << "\r\n";
    return true;
}

bool TFrameSelectOrderedList::ImportFromFile(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        AskUser(QStringLiteral("The list could not be read: ") + f.errorString(), TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
        return false;
    }
    // Drops the user's own selection, so that the move below takes just the lines named in the
    // file.
    lbInput->clearSelection();
    QStringList notFound;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString raw = in.readLine();
        // The trimmed text is used for matching and the raw line for the report. A line that is
        // already in the output list counts as found.
        const QString line = raw.trimmed();
        const int i = OrderedFind(lbInput, line);
        if (i >= 0)
            lbInput->item(i)->setSelected(true);
        else if (OrderedFind(lbOutput, line) < 0)
            notFound << raw;
    }
    MoveSelected(lbInput, lbOutput);
    if (!notFound.isEmpty())
        AskUser(QStringLiteral("The following items were not found!\n") + notFound.join(QLatin1Char('\n')),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return true;
}

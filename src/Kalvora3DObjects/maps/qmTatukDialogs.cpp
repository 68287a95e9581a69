/*
 * Lets the user pick an EPSG code from a list or type it, and applies the choice to a viewer. The
 * spin box holds the value that counts: list clicks write into it, typing into it moves the list,
 * and Code reads it. FSyncing keeps these two directions from triggering each other. The viewer
 * function runs the dialog, stores the code in the viewer and then offers it to layers whose code
 * is still 0.
 */
#include "qmTatukDialogs.h"

#include "kvUserQuestion.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

TfEpsgSelectDialog::TfEpsgSelectDialog(QWidget *AParent, int AInitial) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fEpsgSelect"));
    setWindowTitle(QStringLiteral("Coordinate System"));
    auto *l = new QVBoxLayout(this);
    auto *top = new QFormLayout;
    eFilter = new QLineEdit(this);
    eFilter->setObjectName(QStringLiteral("eFilter"));
    eFilter->setPlaceholderText(QStringLiteral("Code or words of the name, e.g. UTM 32N"));
    eFilter->setClearButtonEnabled(true);
    top->addRow(QStringLiteral("Filter:"), eFilter);
    l->addLayout(top);
    lvCodes = new QTreeWidget(this);
    lvCodes->setObjectName(QStringLiteral("lvCodes"));
    lvCodes->setColumnCount(2);
    lvCodes->setHeaderLabels({QStringLiteral("EPSG"), QStringLiteral("Name")});
    lvCodes->setRootIsDecorated(false);
    lvCodes->setUniformRowHeights(true);
    lvCodes->setSelectionMode(QAbstractItemView::SingleSelection);
    lvCodes->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    const std::vector<TkvGisCS::TEntry> &list = TkvGisCS::EpsgList();
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(list.size()));
    for (const TkvGisCS::TEntry &e : list) {
        auto *it = new QTreeWidgetItem(QStringList{QString::number(e.Code), e.Name});
        // The number is kept beside its text, so the selection handler reads an int and needs no
        // parsing.
        it->setData(0, Qt::UserRole, e.Code);
        items << it;
    }
    lvCodes->addTopLevelItems(items);
    l->addWidget(lvCodes, 1);
    auto *bottom = new QFormLayout;
    seCode = new QSpinBox(this);
    seCode->setObjectName(QStringLiteral("seCode"));
    // 0 stands for no choice. The spin box clamps, so SetCode(1000000) gives 999999.
    seCode->setRange(0, 999999);
    lName = new QLabel(this);
    lName->setObjectName(QStringLiteral("lName"));
    lName->setWordWrap(true);
    bottom->addRow(QStringLiteral("EPSG code:"), seCode);
    bottom->addRow(QString(), lName);
    l->addLayout(bottom);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    l->addWidget(buttons);
    connect(eFilter, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    connect(seCode, &QSpinBox::valueChanged, this, [this] { CodeChanged(); });
    // The item is null when CodeChanged clears the selection. While FSyncing is set, setValue
    // reaches CodeChanged only for the name label; the explicit call afterwards does the full
    // update, which also covers a value that did not change.
    connect(lvCodes, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *AItem) {
        if (FSyncing || !AItem)
            return;
        FSyncing = true;
        seCode->setValue(AItem->data(0, Qt::UserRole).toInt());
        FSyncing = false;
        CodeChanged();
    });
    // The first click of the pair has already made the row current and copied its code.
    connect(lvCodes, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
    resize(560, 480);
    SetCode(AInitial);
}

int TfEpsgSelectDialog::Code() const
{
    return seCode->value();
}

void TfEpsgSelectDialog::SetCode(int ACode)
{
    // setValue emits nothing when the value stays the same, as with an initial 0, so the label and
    // the row are refreshed explicitly.
    seCode->setValue(ACode);
    CodeChanged();
}

void TfEpsgSelectDialog::SetFilter(const QString &AText)
{
    eFilter->setText(AText);
}

int TfEpsgSelectDialog::VisibleCount() const
{
    int n = 0;
    for (int i = 0; i < lvCodes->topLevelItemCount(); ++i)
        if (!lvCodes->topLevelItem(i)->isHidden())
            ++n;
    return n;
}

// Hides each row that fails any one word; an empty filter shows all rows. A word must start the
// code or occur anywhere in the name, in any case: "326" finds 32632 by its code but not 4326.
// Rows are hidden rather than removed, so CodeChanged can still find them.
void TfEpsgSelectDialog::ApplyFilter()
{
    const QStringList words = eFilter->text().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i < lvCodes->topLevelItemCount(); ++i) {
        QTreeWidgetItem *it = lvCodes->topLevelItem(i);
        bool shown = true;
        for (const QString &w : words)
            if (!it->text(0).startsWith(w) && !it->text(1).contains(w, Qt::CaseInsensitive)) {
                shown = false;
                break;
            }
        it->setHidden(!shown);
    }
    if (QTreeWidgetItem *cur = lvCodes->currentItem(); cur && !cur->isHidden())
        lvCodes->scrollToItem(cur);
}

// Brings the label and the list in line with the spin box. A typed code that is not in the list
// stays valid as the dialog's result.
void TfEpsgSelectDialog::CodeChanged()
{
    const int code = seCode->value();
    const QString name = TkvGisCS::Name(code);
    lName->setText(code <= 0        ? QString()
                   : name.isEmpty() ? QStringLiteral("PROJ does not know EPSG:%1").arg(code)
                                    : name);
    if (FSyncing)
        return;
    FSyncing = true;
    // The whole text must match, so typing 326 on the way to 32632 does not select 32632.
    const QList<QTreeWidgetItem *> found = lvCodes->findItems(QString::number(code), Qt::MatchExactly, 0);
    if (!found.isEmpty()) {
        lvCodes->setCurrentItem(found.first());
        lvCodes->scrollToItem(found.first());
    } else {
        // Without this the list would keep highlighting a row whose code is no longer the chosen
        // one.
        lvCodes->setCurrentItem(nullptr);
    }
    FSyncing = false;
}

int TTatukUtils::Tatuk_SelectCS_Epsg(QWidget *AParent, int AInitial)
{
    TfEpsgSelectDialog dialog(AParent, AInitial);
    return dialog.exec() == QDialog::Accepted ? dialog.Code() : 0;
}

int Tatuk_SelectCS_Viewer(TkvGisViewer *AViewer, QWidget *AParent)
{
    if (!AViewer)
        return 0;
    const int epsg = TTatukUtils::Tatuk_SelectCS_Epsg(AParent, AViewer->Epsg());
    // Covers both Cancel and OK with the code left at 0; the viewer stays untouched.
    if (epsg <= 0)
        return 0;
    // The viewer changes before the layers are asked about, so answering No only leaves the layers
    // as they are.
    AViewer->SetEpsg(epsg);
    QStringList names;
    for (int i = 0; i < AViewer->ItemCount(); ++i)
        if (AViewer->Item(i)->Epsg == 0)
            names << AViewer->Item(i)->Name;
    if (!names.isEmpty()
        && AskUser(QStringLiteral("Do you want to change the coordinate system for the layers:\r")
                       + names.join(QLatin1Char('\r')),
                   TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               == TModalResult::mrYes) {
        // Repeats the test used for the list of names, so a layer with its own code keeps it.
        for (int i = 0; i < AViewer->ItemCount(); ++i)
            if (AViewer->Item(i)->Epsg == 0)
                AViewer->Item(i)->Epsg = epsg;
    }
    // Tested first so that an unknown code is not reported as projected: 4326 gives 2, 32632 gives
    // 1, and a code PROJ cannot resolve gives 3.
    if (!TkvGisCS::IsKnown(epsg))
        return 3;
    return TkvGisCS::IsGeographic(epsg) ? 2 : 1;
}

/*
 * Lets the user tick which fields of a caller-owned list are visible. The setters and every show
 * rebuild the list from the fields, one row per field in the same order, and OK writes the ticks
 * back by row number before the dialog closes. Until then edits live only in the list items, so
 * Cancel leaves the fields as they were. Names in the always-hidden list get disabled rows, and an
 * event filter turns a click on such a row into an explanation.
 */
#include "kvAttributesFieldsEditor.h"

#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

TfKalvoraAttributesFieldsEditor::TfKalvoraAttributesFieldsEditor(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKalvoraAttributesFieldsEditor"));
    setWindowTitle(QStringLiteral("Fields"));
    setMinimumSize(200, 300);
    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    // An item view receives its mouse events on the viewport, so the filter goes there and not on
    // the list itself.
    ListBox->viewport()->installEventFilter(this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(ListBox, 1);
    main->addLayout(buttons);
    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->GetValue(this);
    } catch (const kv::EKvError &) {
        LogCaught(QStringLiteral("TfKalvoraAttributesFieldsEditor"), QStringLiteral("RestorePlacement"));
    }
}

TfKalvoraAttributesFieldsEditor::~TfKalvoraAttributesFieldsEditor()
{
    SavePlacement();
}

void TfKalvoraAttributesFieldsEditor::SavePlacement()
{
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
    } catch (const kv::EKvError &) {
        LogCaught(QStringLiteral("TfKalvoraAttributesFieldsEditor"), QStringLiteral("SavePlacement"));
    }
}

void TfKalvoraAttributesFieldsEditor::done(int AResult)
{
    // accept() and reject() both end here, so the placement is saved for OK and Cancel alike,
    // before the base class hides the window.
    SavePlacement();
    QDialog::done(AResult);
}

void TfKalvoraAttributesFieldsEditor::SetFields(TKvAttributeFields *AFields)
{
    FFields = AFields;
    FormShow();
}

void TfKalvoraAttributesFieldsEditor::SetAllwaysHidden(const QStringList *ANames)
{
    FAllwaysHidden = ANames;
    FormShow();
}

bool TfKalvoraAttributesFieldsEditor::IsAllwaysHidden(const QString &AName) const
{
    return FAllwaysHidden && FAllwaysHidden->contains(AName);
}

void TfKalvoraAttributesFieldsEditor::showEvent(QShowEvent *AEvent)
{
    // Refilling on show drops ticks left over from an earlier, cancelled showing.
    FormShow();
    QDialog::showEvent(AEvent);
}

void TfKalvoraAttributesFieldsEditor::FormShow()
{
    // Rows are added in vector order and must stay unsorted, because WriteFields matches row i to
    // field i. Without fields the list is just emptied.
    ListBox->clear();
    if (!FFields)
        return;
    for (const TKvAttributeField &f : *FFields) {
        auto *item = new QListWidgetItem(f.Name, ListBox);
        // A disabled item keeps its tick: the field's state is written back as it is.
        item->setFlags(IsAllwaysHidden(f.Name) ? Qt::ItemIsSelectable
                                               : Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(f.Visible ? Qt::Checked : Qt::Unchecked);
    }
}

bool TfKalvoraAttributesFieldsEditor::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // A disabled item sends no click of its own.
    if (AWatched == ListBox->viewport() && AEvent->type() == QEvent::MouseButtonRelease) {
        QListWidgetItem *item = ListBox->itemAt(static_cast<QMouseEvent *>(AEvent)->position().toPoint());
        if (item && !(item->flags() & Qt::ItemIsEnabled))
            ListBoxClick(item);
    }
    // The event is passed on, so the list still handles the click itself.
    return QDialog::eventFilter(AWatched, AEvent);
}

void TfKalvoraAttributesFieldsEditor::ListBoxClick(QListWidgetItem *AItem)
{
    if (!AItem || (AItem->flags() & Qt::ItemIsEnabled) || !FAllwaysHidden)
        return;
    // With hidden names A and B the message has three lines: "A", "B" and "cannot be selected".
    QString text;
    for (const QString &name : *FAllwaysHidden)
        text += name + QLatin1Char('\n');
    AskUser(text + QStringLiteral("cannot be selected"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

void TfKalvoraAttributesFieldsEditor::WriteFields()
{
    // Row i belongs to field i. Both counts bound the loop, so a vector resized since the last
    // fill is not indexed past its end.
    if (FFields)
        for (int i = 0; i < ListBox->count() && i < int(FFields->size()); ++i)
            (*FFields)[size_t(i)].Visible = ListBox->item(i)->checkState() == Qt::Checked;
}

void TfKalvoraAttributesFieldsEditor::OKClick()
{
    WriteFields();
    accept();
}

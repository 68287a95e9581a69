/*
 * Shows a profile's notes in a checkable list and carries the user's changes back to the profile.
 * FillList builds the rows from the profile and stores each note's ID in its item, and the other
 * methods find their notes through that ID. Deleting acts on the profile at once, while check
 * marks are written only when OK runs Accept.
 */
#include "ekKvFenceProfileAnnotationManager.h"

#include "ekKvFenceProfileAnnotations.h"
#include "kvCacheManager.h"
#include "kvFenceProfile.h"
#include "kvKalvoraGlobal.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The item data slot that holds the note's ID; the visible text is only the name.
constexpr int kIDRole = Qt::UserRole + 1;
}

// The profile is not owned and must outlive the dialog. A null profile gives an empty list.
TfKvFenceProfileAnnotationManager::TfKvFenceProfileAnnotationManager(QWidget *AParent, TekKvFenceProfile *AProfile)
    : QDialog(AParent), FProfile(AProfile)
{
    setObjectName(QStringLiteral("fKvFenceProfileAnnotationManager"));
    setWindowTitle(QStringLiteral("Profile Notes Manager"));
    auto *main = new QVBoxLayout(this);
    FList = new QListWidget(this);
    FList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    main->addWidget(FList);
    auto *buttons = new QHBoxLayout;
    FDelete = new QPushButton(QStringLiteral("Delete Highlighted Notes"), this);
    FOK = new QPushButton(QStringLiteral("&OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(FDelete);
    buttons->addStretch();
    buttons->addWidget(FOK);
    buttons->addWidget(cancel);
    main->addLayout(buttons);
    connect(FDelete, &QPushButton::clicked, this, [this] { DeleteHighlighted(); });
    connect(FOK, &QPushButton::clicked, this, [this] { Accept(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    FOK->setDefault(true);
    // The counterpart of SetValue in the destructor; the program may have no registry.
    if (TqmRegistry *r = ProgramRegistry()) {
        r->GetValue(this);
    }
    FillList();
}

// Runs however the dialog was closed, so Cancel stores these values as well.
TfKvFenceProfileAnnotationManager::~TfKvFenceProfileAnnotationManager()
{
    if (TqmRegistry *r = ProgramRegistry())
        r->SetValue(this);
}

// Rebuilds the whole list, so check marks not yet confirmed with OK return to the stored
// visibility. This also happens after a deletion.
void TfKvFenceProfileAnnotationManager::FillList()
{
    FList->clear();
    if (!FProfile || !FProfile->Annotations())
        return;
    std::vector<std::pair<QString, TekKvFenceProfileAnnotation *>> notes;
    FProfile->Annotations()->GetAnnotationObjectSL(notes);
    for (const auto &[name, note] : notes) {
        auto *item = new QListWidgetItem(name, FList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(note->Visible ? Qt::Checked : Qt::Unchecked);
        item->setData(kIDRole, note->ID);
    }
}

// Cancel does not bring deleted notes back. With a null profile the list is empty, so the method
// leaves at the message before it touches FProfile.
void TfKvFenceProfileAnnotationManager::DeleteHighlighted()
{
    std::vector<int> rows;
    for (int i = 0; i < FList->count(); ++i)
        if (FList->item(i)->isSelected())
            rows.push_back(i);
    if (rows.empty()) {
        AskUser(QStringLiteral("Please, highlight one or more notes to delete"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        return;
    }
    // From the bottom of the list up.
    std::reverse(rows.begin(), rows.end());
    for (int row : rows) {
        // The rows stay in the list until FillList runs below, so the collected row numbers remain
        // valid throughout the loop.
        const QString id = FList->item(row)->data(kIDRole).toString();
        FProfile->Annotations()->DeleteAnnotation(id);
        // The note's cache entry is removed along with the note itself.
        TekKvFenceProfileAnnotations::RemoveCache(*FProfile->CacheManager(), id);
    }
    FillList();
}

// Writes the state of each row, changed or not. With a null profile there are no rows, so FProfile
// is not used.
void TfKvFenceProfileAnnotationManager::Accept()
{
    for (int i = 0; i < FList->count(); ++i) {
        const QListWidgetItem *item = FList->item(i);
        FProfile->Annotations()->SetVisible(item->data(kIDRole).toString(), item->checkState() == Qt::Checked);
    }
    accept();
}

bool ShowProfileNotesManager(QWidget *AParent, TekKvFenceProfile *AProfile)
{
    if (!AProfile)
        return false;
    TfKvFenceProfileAnnotationManager dialog(AParent, AProfile);
    return dialog.exec() == QDialog::Accepted;
}

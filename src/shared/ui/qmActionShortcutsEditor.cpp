/*
 * Shows the flagged actions of a caller's list in a two-column grid and writes the edited shortcut
 * texts back to them on OK. Showing the dialog filters the list into FRowActions and fills the
 * grid from it, so the action list has to be set before the dialog is shown. OK parses every row
 * first and touches the actions after all texts have passed, while Cancel leaves them as they
 * were. Dialog settings are read from the registry at construction and written in the destructor
 * under a key built from the object name.
 */
#include "qmActionShortcutsEditor.h"

#include "qmRegistry.h"
#include "qmStringGrid.h"
#include "qmTextEditor.h"
#include "qmWidgetUtils.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr std::uint8_t kShortcutFlag = 8;

// The shortcut a text names, or an empty sequence when it names no key.
QKeySequence TextToShortCut(const QString &AText)
{
    // Portable text is the form FormShow writes into the cells, so an untouched cell parses
    // whatever the user's language. Surrounding blanks are dropped.
    const QKeySequence seq = QKeySequence::fromString(AText.trimmed(), QKeySequence::PortableText);
    if (seq.isEmpty() || seq[0].key() == Qt::Key_unknown || seq[0].toCombined() == 0)
        return QKeySequence();
    // A sequence can hold several key presses, as in "Ctrl+K, Ctrl+C"; one unknown key among them
    // rejects the whole text.
    for (int i = 0; i < seq.count(); ++i)
        if (seq[i].key() == Qt::Key_unknown)
            return QKeySequence();
    return seq;
}
} // namespace

TfActionShortcutsEditor::TfActionShortcutsEditor(QWidget *AOwner)
    : QDialog(AOwner), FRegistry(std::make_unique<TqmRegistry>(QStringLiteral("Software\\Ekor\\Shared")))
{
    setObjectName(QStringLiteral("fActionShortcutsEditor"));
    setWindowTitle(QStringLiteral("Shortcuts Editor"));
    setMinimumSize(400, 300);
    resize(420, 360);

    Label1 = new QLabel(QStringLiteral("WARNING: Check for shortcut conflict has not been implemented!"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    sgShortcuts = new TqmStringGrid(this);
    sgShortcuts->setObjectName(QStringLiteral("sgShortcuts"));
    sgShortcuts->SetColCount(2);
    sgShortcuts->SetRowCount(2);
    sgShortcuts->SetFixedCols(1);
    sgShortcuts->SetFixedRows(1);
    sgShortcuts->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sgShortcuts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(Label1);
    main->addWidget(sgShortcuts, 1);
    main->addLayout(buttons);

    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The key uses the object name, so this must follow setObjectName; it also follows resize, so
    // the default size cannot overwrite what is read here.
    FRegistry->GetValue(SharedDialogKeyName(objectName()), this);
}

TfActionShortcutsEditor::~TfActionShortcutsEditor()
{
    // Runs before the members and child widgets are destroyed, so the registry object and the
    // dialog are still usable.
    FRegistry->SetValue(SharedDialogKeyName(objectName()), this);
}

QAction *TfActionShortcutsEditor::RowAction(int ARow) const
{
    // Row 0 is the header, so row 1 maps to index 0. With three actions, rows 1 to 3 give an
    // action and row 4 gives nullptr, as does the blank row shown when no action is flagged.
    return ARow >= 1 && ARow <= FRowActions.size() ? FRowActions[ARow - 1] : nullptr;
}

void TfActionShortcutsEditor::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    FormShow();
}

void TfActionShortcutsEditor::resizeEvent(QResizeEvent *AEvent)
{
    QDialog::resizeEvent(AEvent);
    FormResize();
}

void TfActionShortcutsEditor::FormShow()
{
    bCancel->setFocus();
    if (FActionList.isEmpty())
        return;
    // Rebuilt on each show, since rows and actions are matched by position alone. Null entries are
    // skipped before their tag is read.
    FRowActions.clear();
    for (QAction *a : FActionList)
        if (a && (GetActionTag(a) & kShortcutFlag) != 0)
            FRowActions.append(a);
    sgShortcuts->clearContents();
    // At least one row stays below the fixed header even when no action is flagged: 0 actions give
    // 2 rows, 5 actions give 6.
    sgShortcuts->SetRowCount(1 + std::max<int>(1, static_cast<int>(FRowActions.size())));
    sgShortcuts->SetFixedRows(1);
    sgShortcuts->SetCells(0, 0, QStringLiteral("Action"));
    sgShortcuts->SetCells(1, 0, QStringLiteral("Shortcut"));
    for (int i = 0; i < FRowActions.size(); ++i) {
        QAction *a = FRowActions[i];
        sgShortcuts->SetCells(0, i + 1, a->text());
        sgShortcuts->SetCells(1, i + 1, a->shortcut().toString(QKeySequence::PortableText));
    }
    sgShortcuts->SetRow(sgShortcuts->RowCount() - 1);
}

void TfActionShortcutsEditor::FormResize()
{
    // Holds back 20 pixels beside the always visible vertical scroll bar. A grid 420 wide leaves
    // 400, split into 320 and 80; the second column takes the remainder, so rounding never changes
    // the total.
    const int width = sgShortcuts->width() - 20;
    const int first = static_cast<int>(std::nearbyint(width * 0.8));
    sgShortcuts->SetColWidths(0, first);
    sgShortcuts->SetColWidths(1, width - first);
}

void TfActionShortcutsEditor::bOKClick()
{
    // Keys are collected first and assigned in a second loop, so an invalid text in a later row
    // leaves every action unchanged and the dialog open.
    QList<QKeySequence> keys;
    for (int i = 0; i < FRowActions.size(); ++i) {
        const QString text = sgShortcuts->Cells(1, i + 1);
        QKeySequence key;
        // A blank cell is valid and removes the shortcut. It is tested here because TextToShortCut
        // returns an empty sequence for bad text too.
        if (!text.trimmed().isEmpty()) {
            key = TextToShortCut(text);
            if (key.isEmpty()) {
                MessageDlgOwnerCentered(this, QStringLiteral("Invalid shortcut for: ") + FRowActions[i]->text(),
                                        TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
                return;
            }
        }
        keys.append(key);
    }
    for (int i = 0; i < FRowActions.size(); ++i)
        FRowActions[i]->setShortcut(keys[i]);
    accept();
}

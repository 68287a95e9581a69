/*
 * Lets the user pick one dataset by name and shows its source, online state and type. The name in
 * cbDataset is the record of the choice: Dataset() looks it up in the dataset manager on each
 * call, so the frame keeps no pointer to an object that may be deleted. Selecting, editing,
 * clearing and changing the type go through FillList, which rebuilds the list with signals
 * blocked, selects a name and redraws through ShowDataset and EnableDisable. OnChange informs the
 * owner, and one user action may emit it twice.
 */
#include "kvDatasetFrames.h"
#include "qmWidgetUtils.h"

#include "kvSourceRemote.h"

#include "kvDatasetFiles.h"
#include "kvDatasetManager.h"
#include "kvKalvoraSettings.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"
#include "qmTypes.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>
#include <iterator>

// ---- Dataset picker -----------------------------------------------------------------------

TfrKalvoraDataset::TfrKalvoraDataset(QWidget *AParent) : QFrame(AParent)
{
    setObjectName(QStringLiteral("frKalvoraDataset"));
    auto *box = new QGroupBox(QStringLiteral("Dataset"), this);
    cbDataset = new QComboBox(box);
    auto readOnly = [box](const char *AName) {
        auto *e = new QLineEdit(box);
        e->setObjectName(QString::fromLatin1(AName));
        e->setReadOnly(true);
        e->setBackgroundRole(QPalette::Button);
        return e;
    };
    eOnline = readOnly("eOnline");
    eOnline->setMaximumWidth(60);
    eInfo = readOnly("eInfo");
    eSource = readOnly("eSource");
    bSelect = new QPushButton(QStringLiteral("Select..."), box);
    bSelect->setObjectName(QStringLiteral("bSelect"));
    bSelect->setToolTip(QStringLiteral("Select or create dataset in Dataset Manager"));
    bClear = new QPushButton(QStringLiteral("Clear"), box);
    bClear->setObjectName(QStringLiteral("bClear"));
    bClear->setToolTip(QStringLiteral("Remove selected dataset"));
    bEdit = new QPushButton(QStringLiteral("Edit..."), box);
    bEdit->setObjectName(QStringLiteral("bEdit"));
    bEdit->setToolTip(QStringLiteral("Edit selected dataset"));
    auto *g = new QGridLayout(box);
    g->addWidget(new QLabel(QStringLiteral("Name:"), box), 0, 0);
    g->addWidget(cbDataset, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Online:"), box), 0, 2);
    g->addWidget(eOnline, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Info:"), box), 1, 0);
    g->addWidget(eInfo, 1, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Source:"), box), 2, 0);
    g->addWidget(eSource, 2, 1, 1, 3);
    imgDataset = new QLabel(box);
    imgDataset->setObjectName(QStringLiteral("imgDataset"));
    imgDataset->setFixedSize(16, 16);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(imgDataset);
    buttons->addStretch();
    buttons->addWidget(bSelect);
    buttons->addWidget(bClear);
    buttons->addWidget(bEdit);
    g->addLayout(buttons, 3, 0, 1, 4);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(box);
    connect(cbDataset, &QComboBox::currentIndexChanged, this, [this] {
        // A picture chosen here must have its place as one chosen through "Select...".
        if (!HasRequiredGeoreference()) {
            // The blocker keeps the reset to -1 from entering this handler again; ShowDataset and
            // OnChange below then run once, for the final choice.
            const QSignalBlocker block(cbDataset);
            cbDataset->setCurrentIndex(-1);
        }
        ShowDataset();
        emit OnChange();
    });
    connect(bSelect, &QPushButton::clicked, this, [this] { SelectClick(); });
    connect(bClear, &QPushButton::clicked, this, [this] { ClearClick(); });
    connect(bEdit, &QPushButton::clicked, this, [this] { EditClick(); });
    // No signal has run a handler yet, so the buttons and the icon get their state for an empty
    // choice here.
    EnableDisable();
}

void TfrKalvoraDataset::SetDatasetType(TekKvDatasetType AType)
{
    // The type must be set before FillList, whose filter reads it. The current name survives when
    // the new list still holds it; otherwise the choice becomes empty and OnChange is emitted.
    FDatasetType = AType;
    FillList(GetDatasetName());
}

void TfrKalvoraDataset::FillList(const QString &ASelect)
{
    // The old name is taken before the list is cleared, so that OnChange can be limited to a real
    // change. Refilling with the current name therefore refreshes the list silently while that
    // dataset is still listed.
    const QString before = GetDatasetName();
    {
        // A combo box selects its first entry by itself when an empty list gets one. With signals
        // on, the handler would report a dataset that nobody chose.
        const QSignalBlocker block(cbDataset);
        cbDataset->clear();
        if (TekKalvoraDatasetManager *m = KalvoraDatasetManager())
            for (int i = 0; i < m->Count(); ++i) {
                const TekKvDataset *d = m->GetItem(i);
                if (d->DatasetSubType() == TekKvDatasetSubType::dsstAttributeWell)
                    continue;
                // In type-set mode the types of the set, whichever was picked last.
                const bool offered =
                    FUseDatasetTypeSet ? FDatasetTypeSet.contains(d->DatasetType())
                                       : FDatasetType == TekKvDatasetType::dstNone || d->DatasetType() == FDatasetType;
                if (offered)
                    cbDataset->addItem(d->DatasetName());
            }
        // findText gives -1 for a name that is not listed, which leaves nothing chosen.
        cbDataset->setCurrentIndex(cbDataset->findText(ASelect));
    }
    // The index handler did not run while signals were blocked, so the display is refreshed here.
    ShowDataset();
    if (GetDatasetName() != before)
        emit OnChange();
}

void TfrKalvoraDataset::ShowDataset()
{
    eOnline->clear();
    eInfo->clear();
    eSource->clear();
    if (TekKvDataset *d = Dataset()) {
        eInfo->setText(d->GetInfoString());
        if (TekKvSource *s = d->GetSource()) {
            // The colour holds red in its lowest byte and blue in its third: 0x0000FF becomes
            // QColor(255, 0, 0) and the style "color: #ff0000".
            const TColor c = s->PathColor();
            const QString style =
                QStringLiteral("color: ") + QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF).name();
            eSource->setText(s->SourceDisplay());
            eOnline->setText(d->OnlineAsString());
            eSource->setStyleSheet(style);
            eOnline->setStyleSheet(style);
            eSource->setToolTip(QString());
            // A cloud portal dataset: the portal's data and the dataset's part of it.
            if (IsPortalDataset()) {
                // If the cast fails, the dataset's own part is still shown, after an empty data
                // name.
                const auto *nb = dynamic_cast<const TekKvSourceNimbora *>(s);
                eSource->setText((nb ? nb->DataName() : QString()) + QStringLiteral(": ") + d->NbSettings().DataType
                                 + QStringLiteral(", ") + d->NbSettings().Name);
                eSource->setToolTip(QStringLiteral("Desc: ") + d->NbSettings().Description);
            }
        } else {
            eSource->setText(QStringLiteral("No source"));
            eOnline->setText(QStringLiteral("N/A"));
            eSource->setStyleSheet(QStringLiteral("color: red"));
            eOnline->setStyleSheet(QStringLiteral("color: red"));
        }
    }
    EnableDisable();
}

bool TfrKalvoraDataset::IsPortalDataset() const
{
    const TekKvDataset *d = Dataset();
    const TekKvSource *s = d ? d->GetSource() : nullptr;
    return s && s->SourceType() == TekKvSourceType::stNbPostGreSQL;
}

QPixmap DatasetTypeIcon(TekKvDatasetType AType)
{
    // Letter and colour by type ordinal (dstNone to dstVoxels).
    static const struct
    {
        char Letter;
        QRgb Colour;
    } look[] = {{'?', 0x808080}, {'P', 0xC08040}, {'G', 0x3070C0}, {'F', 0x8060A0}, {'W', 0x806040}, {'T', 0x40A060},
                {'O', 0xA04060}, {'S', 0x2090A0}, {'C', 0x20A0C0}, {'D', 0x705030}, {'3', 0x4050B0}, {'L', 0xB07020},
                {'V', 0x609030}, {'2', 0xA05080}, {'Y', 0x505050}, {'X', 0x3080A0}};
    const auto i = size_t(AType);
    // The table must stay in the order of the enum. It has 16 entries, so ordinal 15 takes the
    // last one and an ordinal of 16 or more falls back to entry 0, the grey '?'.
    const auto &l = look[i < std::size(look) ? i : 0];
    return LetterIcon(l.Colour, l.Letter);
}

void TfrKalvoraDataset::changeEvent(QEvent *AEvent)
{
    QFrame::changeEvent(AEvent);
    // Qt also sends this event when the change comes from a parent widget, so the icon follows a
    // disabled dialog too.
    if (AEvent->type() == QEvent::EnabledChange)
        EnableDisable();
}

// With no dataset only "Select..." is usable, with an ordinary one all three buttons, with a cloud
// portal dataset only "Edit...", and with an attribute-well dataset none. The tooltips give the
// reason for a disabled button and must follow the same conditions.
void TfrKalvoraDataset::EnableDisable()
{
    const TekKvDataset *d = Dataset();
    const TekKvDatasetType type = d ? d->DatasetType() : FDatasetType;
    imgDataset->setPixmap(DatasetTypeIcon(type));
    imgDataset->setToolTip(DatasetTypeToString(type));
    imgDataset->setVisible(isEnabled());
    const bool attribute = d && d->DatasetSubType() == TekKvDatasetSubType::dsstAttributeWell;
    const bool portal = IsPortalDataset();
    bEdit->setEnabled(d && !attribute);
    bClear->setEnabled(d && !attribute && !portal);
    bSelect->setEnabled(!attribute && !portal);
    const QString none = QStringLiteral("No dataset is chosen");
    // This text is used only where attribute or portal holds, so the second wording needs no test
    // of its own; attribute wins when both hold.
    const QString fixed = attribute ? QStringLiteral("The attribute-well dataset belongs to its well dataset")
                                    : QStringLiteral("A cloud portal dataset stays with its object");
    bEdit->setToolTip(d ? (attribute ? fixed : QStringLiteral("Edit selected dataset")) : none);
    bClear->setToolTip(!d ? none : (attribute || portal) ? fixed : QStringLiteral("Remove selected dataset"));
    bSelect->setToolTip(attribute || portal ? fixed : QStringLiteral("Select or create dataset in Dataset Manager"));
}

void TfrKalvoraDataset::InitControls(const QString &ADatasetName, TekKvDatasetType ADatasetType)
{
    FDatasetType = ADatasetType;
    FillList(ADatasetName);
}

QString TfrKalvoraDataset::GetDatasetName() const
{
    return cbDataset->currentIndex() >= 0 ? cbDataset->currentText() : QString();
}

TekKvDataset *TfrKalvoraDataset::Dataset() const
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    const QString name = GetDatasetName();
    return m && !name.isEmpty() ? m->GetDataset(name) : nullptr;
}

void TfrKalvoraDataset::SelectClick()
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    if (!m)
        return;
    // Kept as a name and not as a pointer, because the dataset may be gone when the dialog closes.
    const QString previous = GetDatasetName();
    QString name;
    if (FUseDatasetTypeSet) {
        TekKvDatasetType type = FDatasetType;
        const bool ok = m->SelectDataset(type, FDatasetTypeSet, previous, name);
        FDatasetType = type; // dstNone after a cancel or with "(All Types)"
        // The list is filtered by the type set in this mode, so a type reset to dstNone does not
        // change which names are offered.
        FillList(ok ? name : previous);
    } else if (m->SelectDataset(FDatasetType, previous, name)) {
        // The dialog offers only the type asked for; a name that is still not
        // one of this list keeps the previous choice, and the user hears why.
        FillList(name);
        // FillList leaves the choice empty for a name it does not list, so a difference here means
        // the filter refused it. An empty name from the dialog clears the choice without a
        // message.
        if (!name.isEmpty() && GetDatasetName() != name) {
            AskUser(QStringLiteral("The dataset ") + name + QStringLiteral(" is not of the type ")
                        + DatasetTypeToString(FDatasetType) + QStringLiteral("; the choice stays as it was."),
                    TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            FillList(previous);
        }
    } else {
        // The dialog may have deleted or renamed datasets.
        FillList(previous);
    }
    // Runs after both branches, so a restored previous choice is tested as well as a new one.
    if (!HasRequiredGeoreference())
        FillList(QString());
    // Emitted even when the name is the same as before, for example after a cancel, so listeners
    // must accept a repeat.
    emit OnChange();
    EnableDisable();
}

bool TfrKalvoraDataset::HasRequiredGeoreference()
{
    if (!FRequireGeoreference)
        return true;
    // The cast gives null for an empty choice and for datasets that are not pictures; both pass.
    // Only a picture with an unpopulated extent reaches UpdateExtent, and reading the extent again
    // afterwards decides the result.
    auto *picture = dynamic_cast<TekKvDatasetGraphic *>(Dataset());
    if (!picture || picture->GetExtent().Populated2D())
        return true;
    // Reads the world file or .tab file, else offers to georeference it now.
    picture->UpdateExtent(true);
    return picture->GetExtent().Populated2D();
}

void TfrKalvoraDataset::EditClick()
{
    TekKvDataset *d = Dataset();
    if (!d)
        return;
    // The new name is read from the dataset object afterwards, since the name box still holds the
    // old one, under which a renamed dataset could no longer be looked up.
    d->ShowEditor();
    // Picks up a rename made in the dialog.
    FillList(d->DatasetName());
    emit OnChange();
    EnableDisable();
}

void TfrKalvoraDataset::ClearClick()
{
    // Only the choice in this frame is emptied; the dataset itself stays in the manager.
    FillList(QString());
    emit OnChange();
    EnableDisable();
}

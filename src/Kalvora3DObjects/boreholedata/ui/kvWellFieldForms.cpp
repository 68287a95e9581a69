/*
 * Dialogs that let the user pick which column of a table plays which role for well layers,
 * screens, water levels, inclinations and attribute wells. A shared base builds the button row,
 * reads the column names of a source and remembers choices in the program registry, while each
 * form supplies its own controls and its own steps. A form's constructor creates the controls and
 * then calls Load, which fills the lists, preselects columns and sets the enabled states. OK runs
 * the checks, writes the combos into the form's field map, hands over through the callback, stores
 * the choices for next time and closes. The form's field map takes precedence over remembered
 * choices, which serve only where the map gives none.
 */
#include "kvWellFieldForms.h"

#include "kvBoreholeDialogHelpers.h"

#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvSource.h"
#include "kvSourceASCII.h"
#include "kvSourceRemote.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using ST = TekKvSourceType;

// Decides by the source's type whether its tables are served by the cloud data service; the four
// kinds listed are the ones that count. A missing source answers false, so callers may pass
// nullptr.
bool IsCloudTable(const TekKvSource *ASource)
{
    if (!ASource)
        return false;
    const ST t = ASource->SourceType();
    return t == ST::stNbAccess || t == ST::stNbFirebird || t == ST::stNbMSSQL || t == ST::stNbOracle;
}

// A label and a combo box in a grid row.
void AddRow(QGridLayout *AGrid, int ARow, QWidget *ALabel, QComboBox *ACombo)
{
    AGrid->addWidget(ALabel, ARow, 0);
    AGrid->addWidget(ACombo, ARow, 1);
}

// The text is read as Latin-1, so a caption with characters outside that range needs another way
// in. The parent owns the label.
QLabel *Label(const char *AText, QWidget *AParent)
{
    return new QLabel(QString::fromLatin1(AText), AParent);
}

// Same rule for the caption as in Label. The box starts unchecked, and a form that finds no map
// and no remembered value leaves it so.
QCheckBox *Check(const char *AText, QWidget *AParent)
{
    return new QCheckBox(QString::fromLatin1(AText), AParent);
}

// Section names handed to the registry together with a value name. The screens form and the water
// levels form share the second one; their column values stay apart through the prefixes
// WellFilter_ and WellWaterLevel_ in the value names.
const QString kLayerSection = QStringLiteral("\\LayerFieldNames");
const QString kWaterLevelSection = QStringLiteral("\\WaterlevelFieldNames");
const QString kInclinationSection = QStringLiteral("\\InclinationFieldNames");
// Value name under which RestorePosition looks up the state of a form's "Enable" box; the Store
// methods must write the same name.
const QString kChkPosition = QStringLiteral("WellWaterLevel_ChkPosition");

} // namespace

// ===================================================================== family

TfKvWellFieldsForm::TfKvWellFieldsForm(QWidget *AOwner, const QString &AObjectName, const QString &ACaption,
                                       const QString &ASection)
    : QDialog(AOwner), FSection(ASection)
{
    // The object name also identifies the form in log entries about columns that could not be
    // read, so it should stay distinct for each form.
    setObjectName(AObjectName);
    setWindowTitle(ACaption);
    setModal(true);
}

// Saves the placement however the form was closed, by OK or by Close. The counterpart is
// RestorePlacement in Load.
TfKvWellFieldsForm::~TfKvWellFieldsForm()
{
    kvbhdlg::SavePlacement(this);
}

// Field types offered where a column is used as text, such as a well key or a description. Numbers
// and dates are included on purpose of use: a key column holding 1001, 1002 must be selectable as
// well as one holding names.
TFieldTypeSet TfKvWellFieldsForm::TextTypes()
{
    using F = TFieldType;
    return {F::ftString,     F::ftSmallint, F::ftInteger,  F::ftWord,     F::ftFloat,
            F::ftBCD,        F::ftDate,     F::ftTime,     F::ftDateTime, F::ftAutoInc,
            F::ftWideString, F::ftLongWord, F::ftShortint, F::ftByte,     F::ftSingle};
}

// Field types offered where a value is calculated with or sorted as a number: coordinates, depths,
// indexes, angles. Text columns are left out, so a depth kept in a string column does not appear
// in these combos when the source reports types.
TFieldTypeSet TfKvWellFieldsForm::NumberTypes()
{
    using F = TFieldType;
    return {F::ftSmallint, F::ftInteger,  F::ftWord,     F::ftFloat, F::ftBCD,
            F::ftLargeint, F::ftLongWord, F::ftShortint, F::ftByte,  F::ftSingle};
}

// Field types offered for the time of measurement. A column with only a date or only a time of day
// qualifies too.
TFieldTypeSet TfKvWellFieldsForm::TimeTypes()
{
    using F = TFieldType;
    return {F::ftDate, F::ftTime, F::ftDateTime, F::ftTimeStamp};
}

// Puts the form's content above the button row and wires the buttons. It creates bOK and bClose
// and sets the dialog's layout, so a constructor calls it once, after its group boxes exist.
// AExtra, when given, lands at the left edge because the stretch follows it.
void TfKvWellFieldsForm::FinishLayout(QLayout *AContent, bool AResizable, QPushButton *AExtra)
{
    auto *main = new QVBoxLayout(this);
    main->addLayout(AContent);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    // Enter then triggers OK, unless another button that can become the default has the focus.
    bOK->setDefault(true);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    auto *buttons = new QHBoxLayout;
    if (AExtra)
        buttons->addWidget(AExtra);
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bClose);
    main->addLayout(buttons);
    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    // Close goes straight to reject: no check runs, nothing is written to the map or the registry,
    // and the callback is not called.
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    // The fixed size constraint ties the window to the layout's size hint, so the user cannot
    // resize it. Forms with lists that profit from more room pass true and skip it.
    if (!AResizable)
        main->setSizeConstraint(QLayout::SetFixedSize);
}

// The common last step of construction. The steps are virtual and implemented in the derived
// forms, so it has to be called from the derived constructor once all controls exist: during the
// base constructor the derived versions would not be reached yet. The order matters too, since
// SelectColumns can only select names that FillLists has read, and UpdateEnabled looks at the
// check boxes SelectColumns has set.
void TfKvWellFieldsForm::Load()
{
    kvbhdlg::RestorePlacement(this);
    FillLists();
    SelectColumns();
    UpdateEnabled();
}

// A combo box for one column role. It is not editable, so its text is either a listed column or
// empty when nothing is selected; HasChoice, Chosen and BothShown rely on that. The minimum length
// keeps it about twenty characters wide even while its list is empty.
QComboBox *TfKvWellFieldsForm::NewCombo(QWidget *AParent)
{
    auto *c = new QComboBox(AParent);
    c->setEditable(false);
    c->setMinimumContentsLength(20);
    return c;
}

// Replaces the items and leaves nothing selected. Qt selects the first item when an empty,
// non-editable combo gets items; without the reset to -1 the first column would look like a
// deliberate choice and pass ValidateRoles.
void TfKvWellFieldsForm::Fill(QComboBox *ACombo, const QStringList &AItems)
{
    ACombo->clear();
    ACombo->addItems(AItems);
    ACombo->setCurrentIndex(-1);
}

// Selects a column by name, ignoring case: a map holding "WELL_ID" finds the column "Well_Id". A
// name the table lacks makes findText return -1, which clears the selection, as an empty name
// does.
void TfKvWellFieldsForm::SelectColumn(QComboBox *ACombo, const QString &AColumn)
{
    ACombo->setCurrentIndex(AColumn.isEmpty() ? -1 : ACombo->findText(AColumn, Qt::MatchFixedString));
}

bool TfKvWellFieldsForm::HasChoice(const QComboBox *ACombo)
{
    return ACombo->currentIndex() >= 0;
}

// The selected column's name, or an empty string without a selection, which is how the maps
// express that a role has no column.
QString TfKvWellFieldsForm::Chosen(const QComboBox *ACombo)
{
    return HasChoice(ACombo) ? ACombo->currentText() : QString();
}

// Fills a combo from the registry only when it has no selection yet. Calling it after SelectColumn
// therefore lets the map win, and the remembered name closes the gaps. A remembered column that
// this table does not have leaves the combo without a selection.
void TfKvWellFieldsForm::SelectRemembered(QComboBox *ACombo, const QString &AValueName)
{
    if (HasChoice(ACombo))
        return;
    TqmRegistry *reg = ProgramRegistry();
    const QString column = reg ? reg->GetValue(FSection, AValueName, QString()) : QString();
    if (!column.isEmpty())
        SelectColumn(ACombo, column);
}

// ADefault comes back when there is no program registry, and it is also the default handed to the
// registry lookup.
bool TfKvWellFieldsForm::RememberedBool(const QString &AValueName, bool ADefault) const
{
    TqmRegistry *reg = ProgramRegistry();
    return reg ? reg->GetValue(FSection, AValueName, ADefault) : ADefault;
}

// Without a program registry the value is simply not remembered. Storing an empty string is
// meaningful: SelectRemembered skips empty names, so it forgets the earlier choice.
void TfKvWellFieldsForm::Remember(const QString &AValueName, const QString &AValue)
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(FSection, AValueName, AValue);
}

void TfKvWellFieldsForm::RememberBool(const QString &AValueName, bool AValue)
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(FSection, AValueName, AValue);
}

// Restores the optional X and Y position. The box comes first because the columns are restored
// only when it is on; the state it has now is the default, so a form sets it from its map
// beforehand. Combos that already have a selection keep it.
void TfKvWellFieldsForm::RestorePosition(QCheckBox *ACheck, QComboBox *AX, QComboBox *AY, const QString &AXName,
                                         const QString &AYName)
{
    ACheck->setChecked(RememberedBool(kChkPosition, ACheck->isChecked()));
    if (ACheck->isChecked()) {
        SelectRemembered(AX, AXName);
        SelectRemembered(AY, AYName);
    }
}

// True when both combos show a column. With X chosen and Y empty it is false, so half a position
// does not switch the "Enable" box on.
bool TfKvWellFieldsForm::BothShown(const QComboBox *AX, const QComboBox *AY)
{
    return !AX->currentText().isEmpty() && !AY->currentText().isEmpty();
}

// Makes the combos follow their check box. The selection stays in a disabled combo, so switching
// the box off and on again brings the same column back.
void TfKvWellFieldsForm::EnableWith(const QCheckBox *ACheck, std::initializer_list<QComboBox *> ACombos)
{
    for (QComboBox *c : ACombos)
        c->setEnabled(ACheck->isChecked());
}

// Checks the roles in the order given and stops at the first one without a column, giving its
// combo the focus and naming it in a message. A role with a check box counts only while the box is
// on; one whose Check is nullptr is required. For example {cboLayerBottom, chUseLayerBottom,
// "Bottom Layer"} is skipped with the box off, and with it on and no selection reports "Fieldname
// for Bottom Layer is missing".
bool TfKvWellFieldsForm::ValidateRoles(std::initializer_list<TRole> ARoles)
{
    for (const TRole &r : ARoles) {
        if (r.Check && !r.Check->isChecked())
            continue;
        // A selected item with an empty text is treated as missing as well, since an empty name in
        // the map means no column.
        if (HasChoice(r.Combo) && !r.Combo->currentText().isEmpty())
            continue;
        r.Combo->setFocus();
        kvbhdlg::Inform(QStringLiteral("Fieldname for ") + QString::fromLatin1(r.Label)
                        + QStringLiteral(" is missing"));
        return false;
    }
    return true;
}

// Reads a table's columns into the lists for text, number and, when ATime is given, time roles.
// The lists are emptied first, so without a source, or with a source of a kind not handled below,
// they come back empty and the combos offer nothing. Errors do not leave the method: they are
// logged and shown, and the form opens with empty lists.
void TfKvWellFieldsForm::ReadSourceLists(TekKvSource *ASource, const QString &ATableName, QStringList &AText,
                                         QStringList &ANumber, QStringList *ATime)
{
    AText.clear();
    ANumber.clear();
    if (ATime)
        ATime->clear();
    if (!ASource)
        return;
    try {
        if (IsCloudTable(ASource) || dynamic_cast<TekKvSourceNimbora *>(ASource)) {
            // The columns of a served table come from the cloud data service
            // (also of a cloud source not opened yet, whose database kind is
            // not known before it opens).
            if (auto *cloud = dynamic_cast<TekKvSourceNimbora *>(ASource))
                cloud->GetServedNames(AText, ATableName);
            else if (auto *db = dynamic_cast<TekKvSourceDatabase *>(ASource))
                db->GetFieldNames(AText, ATableName);
            // No field types come with the served names, so each column is offered for every role
            // and the user has to pick a fitting one.
            ANumber = AText;
            if (ATime)
                *ATime = AText;
        } else if (auto *ascii = dynamic_cast<TekKvSourceASCII *>(ASource)) {
            // This call takes no table name; ATableName plays no part for a text file. The number
            // roles get the same columns as the text roles, and only the time list is narrowed by
            // type.
            ascii->GetFieldNames(AText, TextTypes());
            ANumber = AText;
            if (ATime)
                ascii->GetFieldNames(*ATime, TimeTypes());
        } else if (auto *db = dynamic_cast<TekKvSourceDatabase *>(ASource)) {
            // A database reports types per table, so each list is asked for with its own type set.
            // A column may appear in more than one: an integer column is in the text list and in
            // the number list.
            db->GetFieldNames(AText, TextTypes(), ATableName);
            db->GetFieldNames(ANumber, NumberTypes(), ATableName);
            if (ATime)
                db->GetFieldNames(*ATime, TimeTypes(), ATableName);
        }
    } catch (const std::exception &e) {
        LogCaught(objectName(), QStringLiteral("reading the columns of ") + ATableName + QStringLiteral(": ")
                                    + QString::fromUtf8(e.what()));
        // A failure may come after the first list was read. Clearing all of them avoids a form
        // that offers text columns but no number columns.
        AText.clear();
        ANumber.clear();
        if (ATime)
            ATime->clear();
        kvbhdlg::Inform(QString::fromUtf8(e.what()));
    }
}

// The OK sequence, where each step relies on the one before. Validate comes first so that WriteMap
// can read the combos without testing them again. Confirm runs on the written map and can still
// keep the form open. Only then is the result handed over by CallBack, and Store remembers the
// choices before accept closes the form. When Validate or Confirm says no, neither the callback
// nor the registry is touched.
void TfKvWellFieldsForm::bOKClick()
{
    if (!Validate())
        return;
    WriteMap();
    if (!Confirm())
        return;
    CallBack();
    Store();
    accept();
}

// ===================================================================== layers

TfrmKalvoraWellDatasetLayerFieldsForm::TfrmKalvoraWellDatasetLayerFieldsForm(
    QWidget *AOwner, TekKvDatasetWells *ADatasetWells, const QString &ATableName,
    TLayerFieldsUpdatedEvent ALayerFieldsUpdatedEvent)
    : TfKvFieldMapForm(AOwner, QStringLiteral("frmKalvoraWellDatasetLayerFieldsForm"),
                       QStringLiteral("Fieldnames for Well Layers"), kLayerSection, nullptr,
                       std::move(ALayerFieldsUpdatedEvent))
{
    // The dataset may be nullptr here, unlike in the forms for screens, water levels and
    // inclinations. The field map then stays as it was created and the column lists stay empty. No
    // source is passed to the base because the columns are read through the dataset.
    FDatasetWells = ADatasetWells;
    FTableName = ATableName;
    if (FDatasetWells)
        FFieldNameInfo->Assign(FDatasetWells->FieldInfoLayers());

    auto *sorting = new QGroupBox(QStringLiteral("Database Sorting"), this);
    auto *position = new QGroupBox(QStringLiteral("Well Position"), this);
    auto *layers = new QGroupBox(QStringLiteral("Layers"), this);
    cboWellKey = NewCombo(sorting);
    chUseLayerIndex = Check("Layer Index:", sorting);
    cboLayerIndex = NewCombo(sorting);
    cboElevation = NewCombo(position);
    cboXPosition = NewCombo(position);
    cboYPosition = NewCombo(position);
    cboRockSymbol = NewCombo(layers);
    cboLayerTop = NewCombo(layers);
    chUseLayerBottom = Check("Bottom Depth:", layers);
    cboLayerBottom = NewCombo(layers);
    chUseDescription = Check("Description:", layers);
    cboDescription = NewCombo(layers);
    auto *g1 = new QGridLayout(sorting);
    AddRow(g1, 0, Label("Well Key:", sorting), cboWellKey);
    AddRow(g1, 1, chUseLayerIndex, cboLayerIndex);
    auto *g2 = new QGridLayout(position);
    AddRow(g2, 0, Label("Elevation:", position), cboElevation);
    AddRow(g2, 1, Label("X Position:", position), cboXPosition);
    AddRow(g2, 2, Label("Y Position:", position), cboYPosition);
    auto *g3 = new QGridLayout(layers);
    AddRow(g3, 0, Label("Symbol:", layers), cboRockSymbol);
    AddRow(g3, 1, Label("Top Depth:", layers), cboLayerTop);
    AddRow(g3, 2, chUseLayerBottom, cboLayerBottom);
    AddRow(g3, 3, chUseDescription, cboDescription);
    auto *content = new QVBoxLayout;
    content->addWidget(sorting);
    content->addWidget(position);
    content->addWidget(layers);
    FinishLayout(content, false);
    // Connected before Load, so a box that Load switches on already goes through the same handler
    // as a click by the user.
    for (QCheckBox *c : {chUseLayerIndex, chUseLayerBottom, chUseDescription})
        connect(c, &QCheckBox::toggled, this, [this] { chOnChkClick(); });
    Load();
}

TfrmKalvoraWellDatasetLayerFieldsForm::~TfrmKalvoraWellDatasetLayerFieldsForm() = default;

namespace {

// The text and number columns of a layers table of the dataset: the dataset
// lists the columns of its layers reference, so it borrows the table name
// while it reads. A read error is shown; the lists stay empty.
void ReadWellLayerColumns(TekKvDatasetWells *ADataset, const QString &ATableName, QStringList &AText,
                          QStringList &ANumber, const QString &AWho)
{
    AText.clear();
    ANumber.clear();
    if (!ADataset)
        return;
    // The reference belongs to the dataset, not to this form, so the borrowed table name has to be
    // put back on every way out. Leaving it changed would point the dataset's layers at the table
    // being edited even if the user closes the form without OK.
    TekKvSubSourceInfo *ref = ADataset->SourceInfoLayers();
    const QString saved = ref->TableName;
    ref->TableName = ATableName;
    try {
        TekKvSource *source = ADataset->GetSource();
        if (auto *cloud = dynamic_cast<TekKvSourceNimbora *>(source)) {
            // A served table's columns, by name only, from the cloud data
            // service (it checks every name again when the rows are read).
            cloud->GetServedNames(AText, ATableName);
            // Names only, no types: the same columns serve as text and as number candidates.
            ANumber = AText;
        } else if (auto *ascii = dynamic_cast<TekKvSourceASCII *>(source)) {
            // A text file's columns are filtered by type for both lists here, whereas
            // ReadSourceLists offers all its text candidates for the number roles too.
            ascii->GetFieldNames(AText, TfKvWellFieldsForm::TextTypes());
            ascii->GetFieldNames(ANumber, TfKvWellFieldsForm::NumberTypes());
        } else {
            // Here the dataset itself lists the columns, using the table name set in its layers
            // reference above.
            ADataset->GetFieldNames(AText, TfKvWellFieldsForm::TextTypes());
            ADataset->GetFieldNames(ANumber, TfKvWellFieldsForm::NumberTypes());
        }
    } catch (const std::exception &e) {
        LogCaught(AWho, QStringLiteral("reading the layer columns: ") + QString::fromUtf8(e.what()));
        AText.clear();
        ANumber.clear();
        // Restored before the message is shown, because a message box runs its own event loop and
        // other code could look at the dataset meanwhile.
        ref->TableName = saved;
        kvbhdlg::Inform(QString::fromUtf8(e.what()));
        return;
    }
    ref->TableName = saved;
}

} // namespace

// Both lists are refilled from the dataset for FTableName, the table given to the constructor,
// which need not be the one the dataset currently names.
void TfrmKalvoraWellDatasetLayerFieldsForm::FillLists()
{
    ReadWellLayerColumns(FDatasetWells, FTableName, FTextList, FNumberList, objectName());
}

// Fills the combos, then preselects from one of two origins: a map with values is used alone, and
// only an empty map falls back to the registry. The two are not mixed, so a role the map leaves
// open stays open instead of being filled with a column from an earlier table.
void TfrmKalvoraWellDatasetLayerFieldsForm::SelectColumns()
{
    for (QComboBox *c : {cboWellKey, cboRockSymbol, cboDescription})
        Fill(c, FTextList);
    for (QComboBox *c : {cboLayerIndex, cboElevation, cboXPosition, cboYPosition, cboLayerTop, cboLayerBottom})
        Fill(c, FNumberList);
    const auto &m = *FFieldNameInfo;
    if (m.HasValues()) {
        SelectColumn(cboWellKey, m.FieldNameWellKey);
        SelectColumn(cboElevation, m.FieldNameElevation);
        SelectColumn(cboXPosition, m.FieldNameXPosition);
        SelectColumn(cboYPosition, m.FieldNameYPosition);
        SelectColumn(cboRockSymbol, m.FieldNameRockSymbol);
        SelectColumn(cboLayerTop, m.FieldNameLayerTop);
        // The optional roles and their check boxes are two parallel arrays joined by index, so an
        // added role needs an entry at the same position in both, and the loop's bound has to
        // follow.
        const std::pair<QComboBox *, const QString *> optional[] = {{cboLayerIndex, &m.FieldNameLayerIndex},
                                                                    {cboLayerBottom, &m.FieldNameLayerBottom},
                                                                    {cboDescription, &m.FieldNameDescription}};
        QCheckBox *const checks[] = {chUseLayerIndex, chUseLayerBottom, chUseDescription};
        for (int i = 0; i < 3; ++i) {
            if (!optional[i].second->isEmpty())
                SelectColumn(optional[i].first, *optional[i].second);
            // The box goes on only when the map names a column and the table has it. If the map
            // says "BOTTOM" and the table has no such column, the combo stays at -1 and the box
            // stays off; OK then writes an empty name for that role.
            checks[i]->setChecked(HasChoice(optional[i].first) && !optional[i].second->isEmpty());
        }
        return;
    }
    SelectRemembered(cboWellKey, QStringLiteral("FieldNameWellKey"));
    SelectRemembered(cboXPosition, QStringLiteral("FieldNameXPosition"));
    SelectRemembered(cboYPosition, QStringLiteral("FieldNameYPosition"));
    SelectRemembered(cboElevation, QStringLiteral("FieldNameElevation"));
    SelectRemembered(cboLayerTop, QStringLiteral("FieldNameLayerTop"));
    SelectRemembered(cboRockSymbol, QStringLiteral("FieldNameRockSymbol"));
    SelectRemembered(cboLayerIndex, QStringLiteral("FieldNameLayerIndex"));
    SelectRemembered(cboLayerBottom, QStringLiteral("FieldNameLayerBottom"));
    SelectRemembered(cboDescription, QStringLiteral("FieldNameDescription"));
    // Without a map, an optional role is on exactly when its remembered column was found in this
    // table. Store writes an empty name for a role that was off, so such a role starts off again.
    chUseLayerIndex->setChecked(HasChoice(cboLayerIndex));
    chUseLayerBottom->setChecked(HasChoice(cboLayerBottom));
    chUseDescription->setChecked(HasChoice(cboDescription));
}

// Besides guiding the user, the enabled state is read by Store to tell which optional columns were
// in use.
void TfrmKalvoraWellDatasetLayerFieldsForm::UpdateEnabled()
{
    EnableWith(chUseLayerIndex, {cboLayerIndex});
    EnableWith(chUseLayerBottom, {cboLayerBottom});
    EnableWith(chUseDescription, {cboDescription});
}

// The order is the order in which missing roles are reported: the required ones first, then the
// optional ones whose box is on.
bool TfrmKalvoraWellDatasetLayerFieldsForm::Validate()
{
    return ValidateRoles({{cboWellKey, nullptr, "Well Key"},
                          {cboXPosition, nullptr, "X Position"},
                          {cboYPosition, nullptr, "Y Position"},
                          {cboElevation, nullptr, "Elevation"},
                          {cboLayerTop, nullptr, "Top Layer"},
                          {cboRockSymbol, nullptr, "Rock Symbol"},
                          {cboLayerIndex, chUseLayerIndex, "Layer Index"},
                          {cboLayerBottom, chUseLayerBottom, "Bottom Layer"},
                          {cboDescription, chUseDescription, "Description"}});
}

// Runs after Validate, so the required combos have a selection. An optional role with its box off
// is written as an empty name, even if its disabled combo still shows a column.
void TfrmKalvoraWellDatasetLayerFieldsForm::WriteMap()
{
    auto &m = *FFieldNameInfo;
    m.FieldNameWellKey = cboWellKey->currentText();
    m.FieldNameXPosition = cboXPosition->currentText();
    m.FieldNameYPosition = cboYPosition->currentText();
    m.FieldNameElevation = cboElevation->currentText();
    m.FieldNameLayerTop = cboLayerTop->currentText();
    m.FieldNameRockSymbol = cboRockSymbol->currentText();
    m.FieldNameLayerIndex = chUseLayerIndex->isChecked() ? cboLayerIndex->currentText() : QString();
    m.FieldNameLayerBottom = chUseLayerBottom->isChecked() ? cboLayerBottom->currentText() : QString();
    m.FieldNameDescription = chUseDescription->isChecked() ? cboDescription->currentText() : QString();
}

void TfrmKalvoraWellDatasetLayerFieldsForm::Store()
{
    const std::pair<QComboBox *, const char *> values[] = {
        {cboWellKey, "FieldNameWellKey"},        {cboXPosition, "FieldNameXPosition"},
        {cboYPosition, "FieldNameYPosition"},    {cboElevation, "FieldNameElevation"},
        {cboLayerTop, "FieldNameLayerTop"},      {cboRockSymbol, "FieldNameRockSymbol"},
        {cboLayerIndex, "FieldNameLayerIndex"},  {cboLayerBottom, "FieldNameLayerBottom"},
        {cboDescription, "FieldNameDescription"}};
    // Each role is written, with an empty name for one that has no selection or is switched off.
    // That overwrites what an earlier session remembered, so an unused optional column does not
    // come back the next time.
    for (const auto &[combo, name] : values)
        Remember(QString::fromLatin1(name), HasChoice(combo) && combo->isEnabled() ? combo->currentText() : QString());
}

// ===================================================================== screens

TfrmKalvoraWellDatasetFilterFieldsFrame::TfrmKalvoraWellDatasetFilterFieldsFrame(
    QWidget *AOwner, TekKvDatasetWells *ADatasetWells, TekKvSource *AFilterSource, const QString &ATableName,
    TFilterFieldsUpdatedEvent AFilterFieldsUpdatedEvent)
    : TfKvFieldMapForm(AOwner, QStringLiteral("frmKalvoraWellDatasetFilterFieldsFrame"),
                       QStringLiteral("Fieldnames for Well Screens"), kWaterLevelSection, AFilterSource,
                       std::move(AFilterFieldsUpdatedEvent))
{
    // The checks stand before the first use: the dataset is dereferenced a few lines below, and
    // without a callback the chosen columns would reach nobody. A caller gets an exception instead
    // of a form.
    if (!ADatasetWells)
        throw kv::EKvError(QStringLiteral("Well dataset is unassigned"));
    if (!FFieldNamesUpdatedEvent)
        throw kv::EKvError(QStringLiteral("Layer fields update event is unassigned"));
    FDatasetWells = ADatasetWells;
    FTableName = ATableName;
    FFieldNameInfo->Assign(FDatasetWells->FieldInfoFilters());

    auto *sorting = new QGroupBox(QStringLiteral("Database Sorting"), this);
    auto *layers = new QGroupBox(QStringLiteral("Layers"), this);
    auto *position = new QGroupBox(QStringLiteral("Optional Position Information for Filtering on Extent"), this);
    const QString hint = QStringLiteral("Position is only used to filter on extent");
    position->setToolTip(hint);
    // cboLayerIndex, cboLayerTop and cboLayerBottom hold the screen's index, top and bottom here;
    // WriteMap puts them into the FieldNameFilter fields of the map.
    cboWellKey = NewCombo(sorting);
    cboLayerIndex = NewCombo(sorting);
    cboLayerTop = NewCombo(layers);
    cboLayerBottom = NewCombo(layers);
    cboXPos = NewCombo(position);
    cboYPos = NewCombo(position);
    cboXPos->setToolTip(hint);
    cboYPos->setToolTip(hint);
    chkPosition = Check("Enable", position);
    auto *g1 = new QGridLayout(sorting);
    AddRow(g1, 0, Label("Well Key:", sorting), cboWellKey);
    AddRow(g1, 1, Label("Screen Index:", sorting), cboLayerIndex);
    auto *g2 = new QGridLayout(layers);
    AddRow(g2, 0, Label("Top Depth:", layers), cboLayerTop);
    AddRow(g2, 1, Label("Bottom Depth:", layers), cboLayerBottom);
    auto *g3 = new QGridLayout(position);
    AddRow(g3, 0, Label("X Coordinate:", position), cboXPos);
    AddRow(g3, 1, Label("Y Coordinate:", position), cboYPos);
    g3->addWidget(chkPosition, 2, 1);
    auto *content = new QVBoxLayout;
    content->addWidget(sorting);
    content->addWidget(layers);
    content->addWidget(position);
    FinishLayout(content, false);
    // Set up before Load, which may switch the box on while it preselects the columns.
    connect(chkPosition, &QCheckBox::toggled, this, [this] { chkPositionClick(); });
    Load();
}

TfrmKalvoraWellDatasetFilterFieldsFrame::~TfrmKalvoraWellDatasetFilterFieldsFrame() = default;

// No time list is asked for, since no screen role holds a time.
void TfrmKalvoraWellDatasetFilterFieldsFrame::FillLists()
{
    ReadSourceLists(FSource, FTableName, FTextList, FNumberList, nullptr);
}

// Combines both origins role by role, unlike the layers form. The map is applied first and
// SelectRemembered then fills what is still open: with a map that names the well key and the top
// but no index, the index comes from the registry and the other two stay as mapped.
void TfrmKalvoraWellDatasetFilterFieldsFrame::SelectColumns()
{
    Fill(cboWellKey, FTextList);
    for (QComboBox *c : {cboLayerIndex, cboLayerTop, cboLayerBottom, cboXPos, cboYPos})
        Fill(c, FNumberList);
    const auto &m = *FFieldNameInfo;
    SelectColumn(cboWellKey, m.FieldNameWellKey);
    SelectColumn(cboLayerIndex, m.FieldNameFilterIndex);
    SelectColumn(cboLayerTop, m.FieldNameFilterTop);
    SelectColumn(cboLayerBottom, m.FieldNameFilterBottom);
    SelectColumn(cboXPos, m.FieldNameXPosition);
    SelectColumn(cboYPos, m.FieldNameYPosition);
    // Set from the map's columns before RestorePosition is called, because that method takes the
    // box's present state as its default.
    chkPosition->setChecked(BothShown(cboXPos, cboYPos));
    SelectRemembered(cboWellKey, QStringLiteral("WellFilter_FieldNameWellKey"));
    SelectRemembered(cboLayerIndex, QStringLiteral("WellFilter_FieldNameFilterIndex"));
    SelectRemembered(cboLayerTop, QStringLiteral("WellFilter_FieldNameFilterTop"));
    SelectRemembered(cboLayerBottom, QStringLiteral("WellFilter_FieldNameFilterBottom"));
    RestorePosition(chkPosition, cboXPos, cboYPos, QStringLiteral("WellFilter_FieldNameXPosition"),
                    QStringLiteral("WellFilter_FieldNameYPosition"));
}

void TfrmKalvoraWellDatasetFilterFieldsFrame::UpdateEnabled()
{
    EnableWith(chkPosition, {cboXPos, cboYPos});
}

// The well key, index, top and bottom are all required for screens. The two coordinates count only
// while "Enable" is on, and then both are needed.
bool TfrmKalvoraWellDatasetFilterFieldsFrame::Validate()
{
    return ValidateRoles({{cboWellKey, nullptr, "Well Key"},
                          {cboLayerIndex, nullptr, "Filter Index"},
                          {cboLayerTop, nullptr, "Top Filter"},
                          {cboLayerBottom, nullptr, "Bottom Filter"},
                          {cboXPos, chkPosition, "X Position"},
                          {cboYPos, chkPosition, "Y Position"}});
}

void TfrmKalvoraWellDatasetFilterFieldsFrame::WriteMap()
{
    auto &m = *FFieldNameInfo;
    m.FieldNameWellKey = cboWellKey->currentText();
    m.FieldNameFilterIndex = cboLayerIndex->currentText();
    m.FieldNameFilterTop = cboLayerTop->currentText();
    m.FieldNameFilterBottom = cboLayerBottom->currentText();
    // Without "Enable" the map keeps the position columns it had.
    if (chkPosition->isChecked()) {
        m.FieldNameXPosition = cboXPos->currentText();
        m.FieldNameYPosition = cboYPos->currentText();
    }
}

void TfrmKalvoraWellDatasetFilterFieldsFrame::Store()
{
    const std::pair<QComboBox *, const char *> values[] = {
        {cboWellKey, "WellFilter_FieldNameWellKey"},    {cboLayerIndex, "WellFilter_FieldNameFilterIndex"},
        {cboLayerTop, "WellFilter_FieldNameFilterTop"}, {cboLayerBottom, "WellFilter_FieldNameFilterBottom"},
        {cboXPos, "WellFilter_FieldNameXPosition"},     {cboYPos, "WellFilter_FieldNameYPosition"}};
    // Only selected columns are written, so a role left empty keeps the name remembered earlier.
    // This differs from the layers form, which overwrites it with an empty name. A position column
    // still selected under a switched-off box is remembered as well.
    for (const auto &[combo, name] : values)
        if (HasChoice(combo))
            Remember(QString::fromLatin1(name), combo->currentText());
    // Decides at the next opening whether RestorePosition looks at the remembered position columns
    // at all.
    RememberBool(kChkPosition, chkPosition->isChecked());
}

// ===================================================================== water levels

TfrmKalvoraWellDatasetWaterLevelFieldsFrame::TfrmKalvoraWellDatasetWaterLevelFieldsFrame(
    QWidget *AOwner, TekKvDatasetWells *ADatasetWells, TekKvSource *ASource, const QString &ATableName,
    TWaterLevelFieldsUpdatedEvent AFieldsUpdatedEvent)
    : TfKvFieldMapForm(AOwner, QStringLiteral("frmKalvoraWellDatasetWaterLevelFieldsFrame"),
                       QStringLiteral("Fieldnames for Water Levels"), kWaterLevelSection, ASource,
                       std::move(AFieldsUpdatedEvent))
{
    // Both preconditions are tested before any control is created, since the dataset's map is read
    // right after them.
    if (!ADatasetWells)
        throw kv::EKvError(QStringLiteral("Dataset is unassigned"));
    if (!FFieldNamesUpdatedEvent)
        throw kv::EKvError(QStringLiteral("Update event is unassigned"));
    FDatasetWells = ADatasetWells;
    FTableName = ATableName;
    FFieldNameInfo->Assign(FDatasetWells->FieldInfoWaterLevels());

    auto *levels = new QGroupBox(QStringLiteral("Water Levels"), this);
    auto *sorting = new QGroupBox(QStringLiteral("Database Sorting"), this);
    auto *position = new QGroupBox(QStringLiteral("Optional Extra Position Information for Filtering on Extent"), this);
    position->setToolTip(QStringLiteral("Position is only used to filter on extent"));
    cboWaterLevel = NewCombo(levels);
    // The two buttons share the group box as their parent, which makes them exclude each other; in
    // different parents both could be on.
    rbElevation = new QRadioButton(QStringLiteral("Elevation"), levels);
    rbDepth = new QRadioButton(QStringLiteral("Depth"), levels);
    chkTimeOfMeasurement = Check("Time of Measurement:", levels);
    cboTimeOfMeasurement = NewCombo(levels);
    cboWellKey = NewCombo(sorting);
    chkWaterLevelIndex = Check("Water Level Index:", sorting);
    cboLevelIndex = NewCombo(sorting);
    chkFilterID = Check("Screen Index:", sorting);
    cboFilterIndex = NewCombo(sorting);
    cboXPos = NewCombo(position);
    cboYPos = NewCombo(position);
    chkPosition = Check("Enable", position);
    auto *g1 = new QGridLayout(levels);
    AddRow(g1, 0, Label("Value for Water Level in:", levels), cboWaterLevel);
    auto *kind = new QHBoxLayout;
    kind->addWidget(rbElevation);
    kind->addWidget(rbDepth);
    g1->addLayout(kind, 1, 1);
    AddRow(g1, 2, chkTimeOfMeasurement, cboTimeOfMeasurement);
    auto *g2 = new QGridLayout(sorting);
    AddRow(g2, 0, Label("Well Key:", sorting), cboWellKey);
    AddRow(g2, 1, chkWaterLevelIndex, cboLevelIndex);
    AddRow(g2, 2, chkFilterID, cboFilterIndex);
    // The note spans both columns of the grid. In a single column its length would widen the
    // labels above it.
    g2->addWidget(Label("(Only used in Water Level Theme, to Couple Screens and Water Levels)", sorting), 3, 0, 1, 2);
    auto *g3 = new QGridLayout(position);
    AddRow(g3, 0, Label("X Coordinate:", position), cboXPos);
    AddRow(g3, 1, Label("Y Coordinate:", position), cboYPos);
    g3->addWidget(chkPosition, 2, 1);
    auto *content = new QVBoxLayout;
    content->addWidget(levels);
    content->addWidget(sorting);
    content->addWidget(position);
    FinishLayout(content, false);
    // The four boxes share one handler, which refreshes all dependent combos instead of only the
    // one that belongs to the box clicked.
    for (QCheckBox *c : {chkTimeOfMeasurement, chkWaterLevelIndex, chkFilterID, chkPosition})
        connect(c, &QCheckBox::toggled, this, [this] { CallEnableDisableEvent(); });
    Load();
}

TfrmKalvoraWellDatasetWaterLevelFieldsFrame::~TfrmKalvoraWellDatasetWaterLevelFieldsFrame() = default;

void TfrmKalvoraWellDatasetWaterLevelFieldsFrame::FillLists()
{
    // The only form that also asks for the time list, for the time of measurement.
    ReadSourceLists(FSource, FTableName, FTextList, FNumberList, &FTimeList);
}

// A map with values is used alone; otherwise the registry supplies the boxes first and then the
// columns. The level is taken as an elevation unless the map or the registry says depth.
void TfrmKalvoraWellDatasetWaterLevelFieldsFrame::SelectColumns()
{
    Fill(cboWellKey, FTextList);
    for (QComboBox *c : {cboWaterLevel, cboLevelIndex, cboFilterIndex, cboXPos, cboYPos})
        Fill(c, FNumberList);
    Fill(cboTimeOfMeasurement, FTimeList);
    rbElevation->setChecked(true);
    const auto &m = *FFieldNameInfo;
    if (m.HasValues()) {
        SelectColumn(cboWellKey, m.FieldNameWellKey);
        SelectColumn(cboWaterLevel, m.FieldNameWaterLevel);
        SelectColumn(cboLevelIndex, m.FieldNameIntakeIndex);
        SelectColumn(cboTimeOfMeasurement, m.FieldNameTimeOfMeasurement);
        SelectColumn(cboFilterIndex, m.FieldNameFilterIndex);
        SelectColumn(cboXPos, m.FieldNameXPosition);
        SelectColumn(cboYPos, m.FieldNameYPosition);
        // These boxes follow the map's text, not what was found in the table. If the map names the
        // screen index "FILTER_NO" and the table lacks it, the box is on with an empty combo, and
        // Validate asks for the column instead of dropping it silently.
        chkWaterLevelIndex->setChecked(!m.FieldNameIntakeIndex.isEmpty());
        chkTimeOfMeasurement->setChecked(!m.FieldNameTimeOfMeasurement.isEmpty());
        chkFilterID->setChecked(!m.FieldNameFilterIndex.isEmpty());
        // The position box follows the combos: it goes on only when both mapped columns exist in
        // this table.
        chkPosition->setChecked(BothShown(cboXPos, cboYPos));
        rbElevation->setChecked(m.IsElevation);
        // Needed in addition to the call before it. Qt does not let the checked button of an
        // exclusive pair be switched off directly, so for a depth map the first call has no
        // effect, and checking this button is what moves the mark.
        rbDepth->setChecked(!m.IsElevation);
        return;
    }
    // The boxes are restored before the columns because each optional column below is looked up
    // only when its box is on. Without a stored state a box keeps the one it has.
    chkWaterLevelIndex->setChecked(
        RememberedBool(QStringLiteral("WellWaterLevel_ChkLevelIndex"), chkWaterLevelIndex->isChecked()));
    chkTimeOfMeasurement->setChecked(
        RememberedBool(QStringLiteral("WellWaterLevel_ChkTimeOfMeasurement"), chkTimeOfMeasurement->isChecked()));
    chkFilterID->setChecked(RememberedBool(QStringLiteral("WellWaterLevel_ChkFilterIndex"), chkFilterID->isChecked()));
    if (chkWaterLevelIndex->isChecked())
        SelectRemembered(cboLevelIndex, QStringLiteral("WellWaterLevel_FieldNameLevelIndex"));
    if (chkFilterID->isChecked())
        SelectRemembered(cboFilterIndex, QStringLiteral("WellWaterLevel_FieldNameFilterIndex"));
    if (chkTimeOfMeasurement->isChecked())
        SelectRemembered(cboTimeOfMeasurement, QStringLiteral("WellWaterLevel_FieldNameTimeOfMeasurement"));
    // The well key and the water level are required roles without a box, so they are looked up
    // unconditionally.
    SelectRemembered(cboWellKey, QStringLiteral("WellWaterLevel_FieldNameWellKey"));
    SelectRemembered(cboWaterLevel, QStringLiteral("WellWaterLevel_FieldNameWaterLevel"));
    RestorePosition(chkPosition, cboXPos, cboYPos, QStringLiteral("WellWaterLevel_FieldNameXPos"),
                    QStringLiteral("WellWaterLevel_FieldNameYPos"));
    const bool elevation = RememberedBool(QStringLiteral("WellWaterLevel_IsElevation"), true);
    // Works as a pair like the one for the map above: for depth, it is the second call that
    // changes the selection.
    rbElevation->setChecked(elevation);
    rbDepth->setChecked(!elevation);
}

// Covers all four boxes at once, so it can be called after any change and gives the same result
// however often it runs.
void TfrmKalvoraWellDatasetWaterLevelFieldsFrame::UpdateEnabled()
{
    EnableWith(chkTimeOfMeasurement, {cboTimeOfMeasurement});
    EnableWith(chkWaterLevelIndex, {cboLevelIndex});
    EnableWith(chkFilterID, {cboFilterIndex});
    EnableWith(chkPosition, {cboXPos, cboYPos});
}

bool TfrmKalvoraWellDatasetWaterLevelFieldsFrame::Validate()
{
    return ValidateRoles({{cboWellKey, nullptr, "Well Key"},
                          {cboLevelIndex, chkWaterLevelIndex, "Waterlevel Index"},
                          {cboWaterLevel, nullptr, "Water Level"},
                          {cboTimeOfMeasurement, chkTimeOfMeasurement, "Time of Measurement"},
                          {cboFilterIndex, chkFilterID, "Filter Index"}});
}

// Optional roles with their box off become empty names, the position included; the screens form
// instead keeps the position its map had. The map thus carries exactly the roles that are switched
// on.
void TfrmKalvoraWellDatasetWaterLevelFieldsFrame::WriteMap()
{
    auto &m = *FFieldNameInfo;
    m.FieldNameWellKey = cboWellKey->currentText();
    m.FieldNameWaterLevel = cboWaterLevel->currentText();
    m.FieldNameIntakeIndex = chkWaterLevelIndex->isChecked() ? cboLevelIndex->currentText() : QString();
    m.FieldNameFilterIndex = chkFilterID->isChecked() ? cboFilterIndex->currentText() : QString();
    m.FieldNameTimeOfMeasurement = chkTimeOfMeasurement->isChecked() ? cboTimeOfMeasurement->currentText() : QString();
    m.FieldNameXPosition = chkPosition->isChecked() ? cboXPos->currentText() : QString();
    m.FieldNameYPosition = chkPosition->isChecked() ? cboYPos->currentText() : QString();
    // Read from one button only, as the pair excludes each other: anything but depth counts as
    // elevation.
    m.IsElevation = !rbDepth->isChecked();
}

void TfrmKalvoraWellDatasetWaterLevelFieldsFrame::Store()
{
    const std::pair<QComboBox *, const char *> values[] = {
        {cboWellKey, "WellWaterLevel_FieldNameWellKey"},
        {cboLevelIndex, "WellWaterLevel_FieldNameLevelIndex"},
        {cboTimeOfMeasurement, "WellWaterLevel_FieldNameTimeOfMeasurement"},
        {cboWaterLevel, "WellWaterLevel_FieldNameWaterLevel"},
        {cboFilterIndex, "WellWaterLevel_FieldNameFilterIndex"}};
    // A role without a selection keeps its remembered name. The boxes are stored separately below,
    // so a switched-off role can keep its column in the registry without being preselected.
    for (const auto &[combo, name] : values)
        if (HasChoice(combo))
            Remember(QString::fromLatin1(name), combo->currentText());
    RememberBool(QStringLiteral("WellWaterLevel_IsElevation"), rbElevation->isChecked());
    RememberBool(QStringLiteral("WellWaterLevel_ChkFilterIndex"), chkFilterID->isChecked());
    RememberBool(QStringLiteral("WellWaterLevel_ChkLevelIndex"), chkWaterLevelIndex->isChecked());
    RememberBool(QStringLiteral("WellWaterLevel_ChkTimeOfMeasurement"), chkTimeOfMeasurement->isChecked());
    RememberBool(kChkPosition, chkPosition->isChecked());
    // The position is written even when nothing is selected, so an empty choice erases the
    // remembered coordinates, in contrast to the columns in the loop above.
    Remember(QStringLiteral("WellWaterLevel_FieldNameXPos"), Chosen(cboXPos));
    Remember(QStringLiteral("WellWaterLevel_FieldNameYPos"), Chosen(cboYPos));
}

// ===================================================================== inclinations

TfrmKalvoraWellDatasetInclinationFieldsForm::TfrmKalvoraWellDatasetInclinationFieldsForm(
    QWidget *AOwner, TekKvDatasetWells *ADatasetWells, TekKvSource *ASource, const QString &ATableName,
    TInclinationFieldsUpdatedEvent AFieldsUpdatedEvent)
    : TfKvFieldMapForm(AOwner, QStringLiteral("frmKalvoraWellDatasetInclinationFieldsForm"),
                       QStringLiteral("frmKalvoraWellDatasetInclinationFieldsForm"), kInclinationSection, ASource,
                       std::move(AFieldsUpdatedEvent))
{
    // The dataset check also protects FillLists, which asks the dataset for its source without
    // testing the pointer again.
    if (!ADatasetWells)
        throw kv::EKvError(QStringLiteral("Dataset is unassigned"));
    if (!FFieldNamesUpdatedEvent)
        throw kv::EKvError(QStringLiteral("Update event is unassigned"));
    FDatasetWells = ADatasetWells;
    FTableName = ATableName;
    FFieldNameInfo->Assign(FDatasetWells->FieldInfoInclinations());

    auto *sorting = new QGroupBox(QStringLiteral("Database Sorting"), this);
    auto *inclination = new QGroupBox(QStringLiteral("Inclination"), this);
    auto *position = new QGroupBox(QStringLiteral("Optional Position Information for Filtering on Extent"), this);
    position->setToolTip(QStringLiteral("Position is only used to filter on extent"));
    cboWellKey = NewCombo(sorting);
    cboDirection = NewCombo(inclination);
    cboAngle = NewCombo(inclination);
    cboXPos = NewCombo(position);
    cboYPos = NewCombo(position);
    chkPosition = Check("Enable", position);
    auto *g1 = new QGridLayout(sorting);
    AddRow(g1, 0, Label("Well Key:", sorting), cboWellKey);
    auto *g2 = new QGridLayout(inclination);
    AddRow(g2, 0, Label("Direction:", inclination), cboDirection);
    AddRow(g2, 1, Label("Angle:", inclination), cboAngle);
    auto *g3 = new QGridLayout(position);
    AddRow(g3, 0, Label("X Coordinate:", position), cboXPos);
    AddRow(g3, 1, Label("Y Coordinate:", position), cboYPos);
    g3->addWidget(chkPosition, 2, 1);
    auto *content = new QVBoxLayout;
    content->addWidget(sorting);
    content->addWidget(inclination);
    content->addWidget(position);
    // Passes true, so this form can be resized, unlike the forms for layers, screens and water
    // levels.
    FinishLayout(content, true);
    connect(chkPosition, &QCheckBox::toggled, this, [this] { chkPositionClick(); });
    Load();
}

TfrmKalvoraWellDatasetInclinationFieldsForm::~TfrmKalvoraWellDatasetInclinationFieldsForm() = default;

// Chooses between two readers. ReadSourceLists serves the tab's own source; the direct way asks
// the dataset's cloud source, which also covers a cloud dataset whose tab has no source set.
void TfrmKalvoraWellDatasetInclinationFieldsForm::FillLists()
{
    // A cloud dataset's inclination table is a table of its own source: all
    // its columns, by name, from the service (which opens the source first;
    // the service checks every name again when the rows are read). A table
    // of another source the dataset's tab names is listed by that source.
    TekKvSource *own = FDatasetWells->GetSource();
    auto *cloud = dynamic_cast<TekKvSourceNimbora *>(own);
    // True when the dataset's source is not a cloud source, or when the tab names a different one.
    // A cloud dataset with FSource empty or equal to its own source goes past this test. A dataset
    // without a source also ends here, because the cast of a null pointer gives null.
    if (!cloud || (FSource && FSource != own)) {
        ReadSourceLists(FSource, FTableName, FTextList, FNumberList, nullptr);
        return;
    }
    FTextList.clear();
    FNumberList.clear();
    try {
        cloud->GetServedNames(FTextList, FTableName);
        // Names arrive without types, so direction, angle and coordinates can be picked from all
        // columns.
        FNumberList = FTextList;
    } catch (const std::exception &e) {
        LogCaught(objectName(), QStringLiteral("reading the columns of ") + FTableName + QStringLiteral(": ")
                                    + QString::fromUtf8(e.what()));
        // Same outcome as in ReadSourceLists: after an error the form has empty lists instead of
        // half-filled ones.
        FTextList.clear();
        FNumberList.clear();
        kvbhdlg::Inform(QString::fromUtf8(e.what()));
    }
}

// With a map that has values the registry is not consulted, so a mapped column this table lacks
// leaves its combo empty and has to be chosen anew.
void TfrmKalvoraWellDatasetInclinationFieldsForm::SelectColumns()
{
    Fill(cboWellKey, FTextList);
    for (QComboBox *c : {cboDirection, cboAngle, cboXPos, cboYPos})
        Fill(c, FNumberList);
    const auto &m = *FFieldNameInfo;
    if (m.HasValues()) {
        SelectColumn(cboWellKey, m.FieldNameWellKey);
        SelectColumn(cboDirection, m.FieldNameDirection);
        SelectColumn(cboAngle, m.FieldNameAngle);
        SelectColumn(cboXPos, m.FieldNameXPosition);
        SelectColumn(cboYPos, m.FieldNameYPosition);
        chkPosition->setChecked(BothShown(cboXPos, cboYPos));
        return;
    }
    SelectRemembered(cboWellKey, QStringLiteral("WellInclination_FieldNameWellKey"));
    SelectRemembered(cboDirection, QStringLiteral("WellInclination_FieldNameDirection"));
    // The value name must match the text used in Store letter by letter, otherwise the remembered
    // angle column is not found.
    SelectRemembered(cboAngle, QStringLiteral("WellInclination_FieldNameAngel"));
    RestorePosition(chkPosition, cboXPos, cboYPos, QStringLiteral("WellInclination_FieldNameXPos"),
                    QStringLiteral("WellInclination_FieldNameYPos"));
}

void TfrmKalvoraWellDatasetInclinationFieldsForm::UpdateEnabled()
{
    EnableWith(chkPosition, {cboXPos, cboYPos});
}

// The well key, direction and angle are required; the coordinates only while "Enable" is on.
bool TfrmKalvoraWellDatasetInclinationFieldsForm::Validate()
{
    return ValidateRoles({{cboWellKey, nullptr, "Well Key"},
                          {cboDirection, nullptr, "Direction"},
                          {cboAngle, nullptr, "Angle"},
                          {cboXPos, chkPosition, "X Coordinate"},
                          {cboYPos, chkPosition, "Y Coordinate"}});
}

void TfrmKalvoraWellDatasetInclinationFieldsForm::WriteMap()
{
    auto &m = *FFieldNameInfo;
    m.FieldNameWellKey = Chosen(cboWellKey);
    m.FieldNameDirection = Chosen(cboDirection);
    m.FieldNameAngle = Chosen(cboAngle);
    m.FieldNameXPosition = Chosen(cboXPos);
    m.FieldNameYPosition = Chosen(cboYPos);
}

void TfrmKalvoraWellDatasetInclinationFieldsForm::Store()
{
    const std::pair<QComboBox *, const char *> values[] = {{cboWellKey, "WellInclination_FieldNameWellKey"},
                                                           {cboDirection, "WellInclination_FieldNameDirection"},
                                                           {cboAngle, "WellInclination_FieldNameAngel"},
                                                           {cboXPos, "WellInclination_FieldNameXPos"},
                                                           {cboYPos, "WellInclination_FieldNameYPos"}};
    // Roles without a selection are passed over, so their earlier remembered columns remain
    // available for another table.
    for (const auto &[combo, name] : values)
        if (HasChoice(combo))
            Remember(QString::fromLatin1(name), combo->currentText());
    RememberBool(kChkPosition, chkPosition->isChecked());
}

// ===================================================================== attribute wells

namespace {

// A section of its own, because the attribute editor uses the same value names as the layers form,
// such as FieldNameWellKey, and would overwrite that form's choices in a common section.
const QString kAttribWellSection = QStringLiteral("\\AttribWellFieldNames");

// Extended selection lets the user mark several columns with Shift or Ctrl and move them in one
// click.
QListWidget *AttribList(QWidget *AParent)
{
    auto *l = new QListWidget(AParent);
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return l;
}

// Push buttons in a dialog are auto-default, so one that has the focus would take Enter away from
// OK. Switching that off keeps the arrows to clicks and the space bar.
QPushButton *ArrowButton(const char *AText, QWidget *AParent)
{
    auto *b = new QPushButton(QString::fromLatin1(AText), AParent);
    b->setAutoDefault(false);
    b->setMaximumWidth(40);
    return b;
}

} // namespace

TDatasetAttribWellGroupEditor::TDatasetAttribWellGroupEditor(QWidget *AOwner, TekKvDatasetWells *ADatasetWells,
                                                             const QString &ATableName,
                                                             TLayerFieldsUpdatedEvent ALayerFieldsUpdatedEvent)
    : TfKvFieldMapForm(AOwner, QStringLiteral("DatasetAttribWellGroupEditor"),
                       QStringLiteral("Attribute Well Group Editor"), kAttribWellSection, nullptr,
                       std::move(ALayerFieldsUpdatedEvent))
{
    // As in the layers form, the dataset may be nullptr and the columns come through it, not
    // through a source passed to the base.
    FDatasetWells = ADatasetWells;
    FTableName = ATableName;
    if (FDatasetWells)
        FFieldNameInfo->Assign(FDatasetWells->FieldInfoLayers());

    auto *sorting = new QGroupBox(QStringLiteral("Database Sorting"), this);
    auto *position = new QGroupBox(QStringLiteral("Well Position"), this);
    auto *layers = new QGroupBox(QStringLiteral("Layer Top and Bottom"), this);
    auto *values = new QGroupBox(QStringLiteral("Layer Values"), this);
    cboWellKey = NewCombo(sorting);
    chkUseLayerIndex = Check("Layer Index:", sorting);
    cboLayerIndex = NewCombo(sorting);
    cboXPosition = NewCombo(position);
    cboYPosition = NewCombo(position);
    chkUseElevation = Check("Elevation:", position);
    // The elevation is optional here, with a check box of its own, while the layers form requires
    // it.
    cboElevation = NewCombo(position);
    cboLayerTop = NewCombo(layers);
    chkUseLayerBottom = Check("Bottom Depth:", layers);
    cboLayerBottom = NewCombo(layers);
    auto *g1 = new QGridLayout(sorting);
    AddRow(g1, 0, Label("Well Key:", sorting), cboWellKey);
    AddRow(g1, 1, chkUseLayerIndex, cboLayerIndex);
    auto *g2 = new QGridLayout(position);
    AddRow(g2, 0, Label("X Position:", position), cboXPosition);
    AddRow(g2, 1, Label("Y Position:", position), cboYPosition);
    AddRow(g2, 2, chkUseElevation, cboElevation);
    auto *g3 = new QGridLayout(layers);
    AddRow(g3, 0, Label("Top Depth:", layers), cboLayerTop);
    AddRow(g3, 1, chkUseLayerBottom, cboLayerBottom);

    lstInput = AttribList(values);
    lstNumber = AttribList(values);
    lstCategory = AttribList(values);
    lstInput->setObjectName(QStringLiteral("lstInput"));
    lstNumber->setObjectName(QStringLiteral("lstNumber"));
    lstCategory->setObjectName(QStringLiteral("lstCategory"));
    btnAddNumber = ArrowButton(">", values);
    btnDelNumber = ArrowButton("<", values);
    btnAddCategory = ArrowButton(">", values);
    btnDelCategory = ArrowButton("<", values);
    btnAddNumber->setObjectName(QStringLiteral("btnAddNumber"));
    btnDelNumber->setObjectName(QStringLiteral("btnDelNumber"));
    btnAddCategory->setObjectName(QStringLiteral("btnAddCategory"));
    btnDelCategory->setObjectName(QStringLiteral("btnDelCategory"));
    auto *g4 = new QGridLayout(values);
    // The list of available columns spans all four rows, so both target lists and their arrow
    // buttons stand beside it.
    g4->addWidget(lstInput, 0, 0, 4, 1);
    auto *numberButtons = new QVBoxLayout;
    numberButtons->addWidget(btnAddNumber);
    numberButtons->addWidget(btnDelNumber);
    auto *categoryButtons = new QVBoxLayout;
    categoryButtons->addWidget(btnAddCategory);
    categoryButtons->addWidget(btnDelCategory);
    g4->addLayout(numberButtons, 1, 1);
    g4->addLayout(categoryButtons, 3, 1);
    g4->addWidget(Label("Number values (e.g. Resistivity):", values), 0, 2);
    g4->addWidget(lstNumber, 1, 2);
    g4->addWidget(Label("Category Values (e.g. Lithology):", values), 2, 2);
    g4->addWidget(lstCategory, 3, 2);

    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(sorting);
    left->addWidget(position);
    left->addWidget(layers);
    left->addStretch();
    top->addLayout(left);
    // The stretch factor gives extra width to the value lists when the window grows; the combos on
    // the left keep theirs.
    top->addWidget(values, 1);
    FinishLayout(top, true);
    // Connected to UpdateEnabled directly and before Load, so boxes set during preselection take
    // effect at once.
    for (QCheckBox *c : {chkUseLayerIndex, chkUseElevation, chkUseLayerBottom})
        connect(c, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(btnAddNumber, &QPushButton::clicked, this, [this] { btnAddNumberClick(); });
    connect(btnDelNumber, &QPushButton::clicked, this, [this] { btnDelNumberClick(); });
    connect(btnAddCategory, &QPushButton::clicked, this, [this] { btnAddCategoryClick(); });
    connect(btnDelCategory, &QPushButton::clicked, this, [this] { btnDelCategoryClick(); });
    Load();
}

TDatasetAttribWellGroupEditor::~TDatasetAttribWellGroupEditor() = default;

void TDatasetAttribWellGroupEditor::FillLists()
{
    ReadWellLayerColumns(FDatasetWells, FTableName, FTextList, FNumberList, objectName());
    // Kept for Validate, which checks the chosen number attributes against it: the list of
    // available columns is filled from the text candidates and so also holds columns that are not
    // numeric.
    FNumberFields = FNumberList;
}

// Rebuilds the combos and the three lists. The lists share out the columns: each starts in
// lstInput, and choosing it as an attribute takes it out of there, so it can be a number or a
// category but not both.
void TDatasetAttribWellGroupEditor::SelectColumns()
{
    Fill(cboWellKey, FTextList);
    for (QComboBox *c : {cboLayerIndex, cboXPosition, cboYPosition, cboElevation, cboLayerTop, cboLayerBottom})
        Fill(c, FNumberList);
    lstInput->clear();
    lstInput->addItems(FTextList);
    lstNumber->clear();
    lstCategory->clear();
    const auto &m = *FFieldNameInfo;
    if (m.HasAttribValues()) {
        SelectColumn(cboWellKey, m.FieldNameWellKey);
        SelectColumn(cboXPosition, m.FieldNameXPosition);
        SelectColumn(cboYPosition, m.FieldNameYPosition);
        SelectColumn(cboLayerTop, m.FieldNameLayerTop);
        const std::pair<QComboBox *, const QString *> optional[] = {{cboElevation, &m.FieldNameElevation},
                                                                    {cboLayerIndex, &m.FieldNameLayerIndex},
                                                                    {cboLayerBottom, &m.FieldNameLayerBottom}};
        QCheckBox *const checks[] = {chkUseElevation, chkUseLayerIndex, chkUseLayerBottom};
        for (int i = 0; i < 3; ++i) {
            if (!optional[i].second->isEmpty())
                SelectColumn(optional[i].first, *optional[i].second);
            // On only when the mapped column exists in the table; a mapped bottom depth the table
            // lacks leaves the box off, and OK clears it in the map.
            checks[i]->setChecked(HasChoice(optional[i].first) && !optional[i].second->isEmpty());
        }
        // The attributes in their order; one the table lacks is left out.
        auto take = [this](const QStringList &ANames, QListWidget *ATarget) {
            for (const QString &name : ANames) {
                // Finds the column regardless of case; the item then added carries the table's
                // spelling, not the map's.
                const QList<QListWidgetItem *> found = lstInput->findItems(name, Qt::MatchFixedString);
                if (found.isEmpty())
                    continue;
                // takeItem removes the item without deleting it and addItem gives it to the target
                // list, so no copy is made and none is leaked.
                ATarget->addItem(lstInput->takeItem(lstInput->row(found.first())));
            }
        };
        // Categories go first. A name that stands in both lists of the map is no longer in
        // lstInput when the numbers are taken, so it ends up as a category only.
        take(m.CategoriAttributes(), lstCategory);
        take(m.NumberAttributes(), lstNumber);
        return;
    }
    const std::pair<QComboBox *, const char *> remembered[] = {
        {cboWellKey, "FieldNameWellKey"},        {cboLayerIndex, "FieldNameLayerIndex"},
        {cboXPosition, "FieldNameXPosition"},    {cboYPosition, "FieldNameYPosition"},
        {cboElevation, "FieldNameElevation"},    {cboLayerTop, "FieldNameLayerTop"},
        {cboLayerBottom, "FieldNameLayerBottom"}};
    // Only the combos have remembered values. The attribute lists are not stored, so without a map
    // lstNumber and lstCategory start empty.
    for (const auto &[combo, name] : remembered)
        SelectRemembered(combo, QString::fromLatin1(name));
    chkUseLayerIndex->setChecked(HasChoice(cboLayerIndex));
    chkUseLayerBottom->setChecked(HasChoice(cboLayerBottom));
    chkUseElevation->setChecked(HasChoice(cboElevation));
}

void TDatasetAttribWellGroupEditor::UpdateEnabled()
{
    EnableWith(chkUseLayerIndex, {cboLayerIndex});
    EnableWith(chkUseElevation, {cboElevation});
    EnableWith(chkUseLayerBottom, {cboLayerBottom});
}

// The texts in their order on screen, which becomes the order of the attributes in the map.
QStringList TDatasetAttribWellGroupEditor::Items(const QListWidget *AList)
{
    QStringList r;
    for (int i = 0; i < AList->count(); ++i)
        r << AList->item(i)->text();
    return r;
}

// Moves the selected columns to the end of the other list, keeping their relative order. Without a
// selection it only shows a message and changes nothing.
void TDatasetAttribWellGroupEditor::MoveSelected(QListWidget *ASource, QListWidget *ATarget)
{
    std::vector<int> rows;
    for (int i = 0; i < ASource->count(); ++i)
        if (ASource->item(i)->isSelected())
            rows.push_back(i);
    if (rows.empty()) {
        kvbhdlg::Inform(QStringLiteral("Please select an object"));
        return;
    }
    // All copies are made before anything is removed, while the row numbers still fit the source
    // list.
    for (int row : rows)
        ATarget->addItem(ASource->item(row)->clone());
    // Removal runs from the last row up, because each removal shifts the rows below it. With rows
    // 1 and 3 selected, taking 3 first leaves 1 in place; taking 1 first would move the other item
    // to row 2 and the wrong one would go. takeItem passes ownership to the caller, hence the
    // delete.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        delete ASource->takeItem(*it);
    ATarget->clearSelection();
}

// Checks the attributes before the column roles. At least one category and at least two attributes
// in total are needed: one category alone fails the second test, three numbers without a category
// fail the first, and two categories without a number pass.
bool TDatasetAttribWellGroupEditor::Validate()
{
    if (lstCategory->count() < 1) {
        kvbhdlg::Inform(QStringLiteral("Please select at least one category layer value"));
        return false;
    }
    if (lstCategory->count() + lstNumber->count() < 2) {
        kvbhdlg::Inform(QStringLiteral("Please select at least two layer values"));
        return false;
    }
    // The lists can hold any available column, so the type is tested here. The first column that
    // is not among the number candidates is named in the message, and the form stays open.
    for (const QString &item : Items(lstNumber))
        if (!FNumberFields.contains(item, Qt::CaseInsensitive)) {
            kvbhdlg::Inform(item + QStringLiteral(" is not a number fields"));
            return false;
        }
    return ValidateRoles({{cboWellKey, nullptr, "Well Key"},
                          {cboXPosition, nullptr, "X Position"},
                          {cboYPosition, nullptr, "Y Position"},
                          {cboLayerTop, nullptr, "Top Layer"},
                          {cboLayerIndex, chkUseLayerIndex, "Layer Index"},
                          {cboLayerBottom, chkUseLayerBottom, "Bottom Layer"},
                          {cboElevation, chkUseElevation, "Elevation"}});
}

// Writes the roles and both attribute lists into the map. The optional roles become empty names
// when their box is off, whatever their combo shows.
void TDatasetAttribWellGroupEditor::WriteMap()
{
    auto &m = *FFieldNameInfo;
    m.FieldNameWellKey = cboWellKey->currentText();
    m.FieldNameXPosition = cboXPosition->currentText();
    m.FieldNameYPosition = cboYPosition->currentText();
    m.FieldNameLayerTop = cboLayerTop->currentText();
    m.SetNumberAttributes(Items(lstNumber));
    m.SetCategoriAttributes(Items(lstCategory));
    m.FieldNameElevation = chkUseElevation->isChecked() ? cboElevation->currentText() : QString();
    m.FieldNameLayerIndex = chkUseLayerIndex->isChecked() ? cboLayerIndex->currentText() : QString();
    m.FieldNameLayerBottom = chkUseLayerBottom->isChecked() ? cboLayerBottom->currentText() : QString();
}

// Writes each combo role, using an empty name for one that is unselected or switched off, so the
// next opening without a map starts with that box off.
void TDatasetAttribWellGroupEditor::Store()
{
    const std::pair<QComboBox *, const char *> values[] = {
        {cboWellKey, "FieldNameWellKey"},        {cboLayerIndex, "FieldNameLayerIndex"},
        {cboXPosition, "FieldNameXPosition"},    {cboYPosition, "FieldNameYPosition"},
        {cboElevation, "FieldNameElevation"},    {cboLayerTop, "FieldNameLayerTop"},
        {cboLayerBottom, "FieldNameLayerBottom"}};
    for (const auto &[combo, name] : values)
        Remember(QString::fromLatin1(name), HasChoice(combo) && combo->isEnabled() ? combo->currentText() : QString());
}

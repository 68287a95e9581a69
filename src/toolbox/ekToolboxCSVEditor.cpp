/*
 * Edits the columns, format and geometry of a text-file item in a modal dialog. The first show
 * detects the format of an item not configured yet and then fills the boxes from its file. Refresh
 * stores the two format characters and fills the boxes again, while OK copies all choices into the
 * item and updates its layer. The item comes in through the public pointer ToolboxItemCSV, which
 * has to be set before the dialog is shown; while it is null, the methods leave without touching
 * an item. Detection and Refresh write to the item at once, so Cancel does not take their changes
 * back.
 */
#include "ekToolboxCSVEditor.h"

#include "ekToolboxItems.h"
#include "dataset/kvCsvDataSet.h"
#include "kvLog.h"
#include "kvKalvoraGlobal.h"
#include "qmRegistry.h"
#include "qmUtilsCSV.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Columns offered for X, Y, Z and the value.
const TFieldTypeSet kCsvEditorNumericTypes{TFieldType::ftSmallint, TFieldType::ftInteger,  TFieldType::ftWord,
                                           TFieldType::ftFloat,    TFieldType::ftBCD,      TFieldType::ftLargeint,
                                           TFieldType::ftLongWord, TFieldType::ftShortint, TFieldType::ftByte,
                                           TFieldType::ftExtended, TFieldType::ftSingle};
// Columns offered for the ID.
const TFieldTypeSet kCsvEditorIdTypes{TFieldType::ftString,   TFieldType::ftSmallint,   TFieldType::ftInteger,
                                      TFieldType::ftWord,     TFieldType::ftWideString, TFieldType::ftLargeint,
                                      TFieldType::ftLongWord, TFieldType::ftShortint,   TFieldType::ftByte};

// The first character of an edit; an empty edit keeps the item's character.
QChar CsvEditorFirstChar(const QLineEdit *AEdit, QChar AKeep)
{
    const QString t = AEdit->text();
    return t.isEmpty() ? AKeep : t.at(0);
}

} // namespace

TfToolboxCSVEditor::TfToolboxCSVEditor(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fToolboxCSVEditor"));
    setWindowTitle(QStringLiteral("CSV File"));
    setModal(true);
    auto *main = new QVBoxLayout(this);

    auto *columns = new QGroupBox(QStringLiteral("Coordinate Columns"), this);
    auto *cl = new QFormLayout(columns);
    const auto combo = [this](const char *AName) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(AName));
        c->setEditable(false);
        c->setMinimumContentsLength(16);
        return c;
    };
    cbX = combo("cbX");
    cbY = combo("cbY");
    cbZ = combo("cbZ");
    cbValue = combo("cbValue");
    cbID = combo("cbID");
    cl->addRow(QStringLiteral("X:"), cbX);
    cl->addRow(QStringLiteral("Y:"), cbY);
    cl->addRow(QStringLiteral("Z:"), cbZ);
    cl->addRow(QStringLiteral("Value:"), cbValue);
    cl->addRow(QStringLiteral("ID:"), cbID);
    main->addWidget(columns);

    auto *format = new QGroupBox(QStringLiteral("Format"), this);
    auto *fl = new QFormLayout(format);
    eDelimiter = new QLineEdit(QStringLiteral(";"), this);
    eDelimiter->setObjectName(QStringLiteral("eDelimiter"));
    eDelimiter->setMaxLength(1);
    eDecimalSeparator = new QLineEdit(QStringLiteral("."), this);
    eDecimalSeparator->setObjectName(QStringLiteral("eDecimalSeparator"));
    eDecimalSeparator->setMaxLength(1);
    fl->addRow(QStringLiteral("Delimiter"), eDelimiter);
    fl->addRow(QStringLiteral("Decimal Separator:"), eDecimalSeparator);
    main->addWidget(format);

    auto *geometry = new QGroupBox(QStringLiteral("Geometry"), this);
    geometry->setObjectName(QStringLiteral("rgGeometry"));
    auto *gl = new QHBoxLayout(geometry);
    rgGeometry = new QButtonGroup(this);
    // The ids run 0, 1, 2 for Point, Line, Polygon. UpdateControls and UpdateItem cast them from
    // and to TekGeometryType, so the captions must stay in the order of that enumeration.
    int id = 0;
    for (const char *caption : {"Point", "Line", "Polygon"}) {
        auto *rb = new QRadioButton(QString::fromLatin1(caption), geometry);
        rb->setObjectName(QStringLiteral("rb") + QString::fromLatin1(caption));
        rgGeometry->addButton(rb, id++);
        gl->addWidget(rb);
    }
    rgGeometry->button(0)->setChecked(true);
    main->addWidget(geometry);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton *refresh = buttons->addButton(QStringLiteral("Refresh"), QDialogButtonBox::ActionRole);
    cancel->setObjectName(QStringLiteral("bCancel"));
    ok->setObjectName(QStringLiteral("bOK"));
    refresh->setObjectName(QStringLiteral("bRefresh"));
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The item is filled in before accept() closes the dialog, so whoever waits for the result
    // finds the new settings in place.
    connect(ok, &QPushButton::clicked, this, [this] {
        UpdateItem();
        accept();
    });
    connect(refresh, &QPushButton::clicked, this, &TfToolboxCSVEditor::RefreshClick);
    main->addWidget(buttons);

    // Read once all widgets exist; the destructor writes under the same key. Without a registry
    // both steps are left out.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
}

TfToolboxCSVEditor::~TfToolboxCSVEditor()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
}

void TfToolboxCSVEditor::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // A dialog can be shown more than once. The flag limits the filling to the first time, so
    // choices made meanwhile are not overwritten. UpdateControls sets it too, so calling that
    // before the first show also leaves out the detection. Detection comes first because the
    // columns are read with the item's delimiter and decimal separator.
    if (!FFilled) {
        DetectFormat();
        UpdateControls();
    }
}

void TfToolboxCSVEditor::DetectFormat()
{
    // A file not set up yet is read as it was written (the detection of the
    // Add Data wizard), so that its columns are offered at once.
    TekToolboxItemCSV *item = ToolboxItemCSV;
    if (!item || item->Configured())
        return;
    // A file that cannot be examined is only logged. The item keeps its format and the dialog goes
    // on to fill its boxes with it.
    try {
        const kv::TCsvDetectedFormat detected = kv::detectCsvFormat(item->FileName());
        // A null character is taken as not detected and leaves the item's own in place; the two
        // characters are judged separately.
        if (!detected.Delimiter.isNull())
            item->Delimiter = detected.Delimiter;
        if (!detected.DecimalSymbol.isNull())
            item->DecimalSeperator = detected.DecimalSymbol;
    } catch (const kv::EKvError &) {
        LogCaught(QStringLiteral("TfToolboxCSVEditor"), QStringLiteral("detecting the format of ") + item->FileName());
    }
}

void TfToolboxCSVEditor::SelectFieldName(QComboBox *ABox, const QString &AName)
{
    // The first match wins, so of two columns "x" and "X" the earlier one is selected whichever is
    // asked for. Without a match the first entry is taken, which is the blank one in boxes that
    // have it; an empty box gets -1, no selection.
    for (int i = 0; i < ABox->count(); ++i)
        if (ABox->itemText(i).compare(AName, Qt::CaseInsensitive) == 0) {
            ABox->setCurrentIndex(i);
            return;
        }
    ABox->setCurrentIndex(ABox->count() > 0 ? 0 : -1);
}

void TfToolboxCSVEditor::FillFieldCombo(QComboBox *ABox, const QStringList &ANames, bool AEmptyFirst,
                                        const QString &ACurrent, const QString &ADefault)
{
    ABox->clear();
    // The blank entry lets a column stay unassigned: while it is selected, UpdateItem stores an
    // empty field name.
    if (AEmptyFirst)
        ABox->addItem(QString());
    ABox->addItems(ANames);
    if (!ACurrent.isEmpty())
        SelectFieldName(ABox, ACurrent);
    if (ABox->currentText().isEmpty())
        SelectFieldName(ABox, ADefault);
}

void TfToolboxCSVEditor::UpdateControls()
{
    FFilled = true;
    TekToolboxItemCSV *item = ToolboxItemCSV;
    if (!item)
        return;
    // One call sorts the columns by the two type sets. A text column is offered only for the ID, a
    // floating-point column only for the coordinates and the value, and an integer column for
    // both.
    QStringList numeric, ids;
    if (GetCSVFieldNames(item->FileName(), item->Delimiter, item->DecimalSeperator, numeric, kCsvEditorNumericTypes,
                         ids, kCsvEditorIdTypes)) {
        FillFieldCombo(cbID, ids, true, item->FieldNameID, QStringLiteral("ID"));
        FillFieldCombo(cbX, numeric, false, item->FieldNameX, QStringLiteral("X"));
        FillFieldCombo(cbY, numeric, false, item->FieldNameY, QStringLiteral("Y"));
        FillFieldCombo(cbZ, numeric, true, item->FieldNameZ, QStringLiteral("Z"));
        FillFieldCombo(cbValue, numeric, true, item->FieldNameV, QStringLiteral("Value"));
    } else {
        // Without field names the boxes are emptied, so that columns from an earlier reading
        // cannot be chosen.
        for (QComboBox *c : {cbID, cbX, cbY, cbZ, cbValue})
            c->clear();
    }
    eDelimiter->setText(QString(item->Delimiter));
    eDecimalSeparator->setText(QString(item->DecimalSeperator));
    // button() gives null for an id outside the group, so a geometry type without a button leaves
    // the present choice as it is.
    if (QAbstractButton *b = rgGeometry->button(int(item->GeometryType())))
        b->setChecked(true);
}

void TfToolboxCSVEditor::RefreshClick()
{
    if (!ToolboxItemCSV)
        return;
    // UpdateControls reads the format from the item and not from the edits, so both characters
    // have to be stored first. The boxes are then selected anew from the item's field names, and
    // column choices not yet confirmed with OK are lost.
    ToolboxItemCSV->Delimiter = CsvEditorFirstChar(eDelimiter, ToolboxItemCSV->Delimiter);
    ToolboxItemCSV->DecimalSeperator = CsvEditorFirstChar(eDecimalSeparator, ToolboxItemCSV->DecimalSeperator);
    UpdateControls();
}

void TfToolboxCSVEditor::UpdateItem()
{
    TekToolboxItemCSV *item = ToolboxItemCSV;
    if (!item)
        return;
    // From here on DetectFormat leaves the item alone, so the characters chosen by the user are
    // not replaced when the item is edited again.
    item->SetConfigured(true);
    item->FieldNameID = cbID->currentText();
    item->FieldNameX = cbX->currentText();
    item->FieldNameY = cbY->currentText();
    item->FieldNameZ = cbZ->currentText();
    item->FieldNameV = cbValue->currentText();
    item->Delimiter = CsvEditorFirstChar(eDelimiter, item->Delimiter);
    item->DecimalSeperator = CsvEditorFirstChar(eDecimalSeparator, item->DecimalSeperator);
    // checkedId() is -1 when no button is checked; max() turns that into 0, the id of Point.
    item->SetGeometryType(static_cast<TekGeometryType>(std::max(0, rgGeometry->checkedId())));
    // This comes last so that the layer is updated with all the settings stored above. An item
    // without a layer has nothing to update.
    if (item->GISLayer())
        item->UpdateGISLayer(false);
}

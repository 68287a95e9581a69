/*
 * Turns a list of delimited text files into grid files, one grid per input, with one set of
 * columns, separators and spacings shared by the whole list. Showing the dialog reads the column
 * names from the first file and fills the column boxes. Choosing a value column makes the output
 * 3D, and this one choice drives the enabled controls, the checks, the output names and the save
 * format. Execute validates everything first, including files about to be overwritten, then copies
 * the controls into a settings record and imports file by file. Spacings, override value and value
 * type are kept in the registry between dialogs.
 */
#include "ekKalvoraToolBoxImportCsvToGrid.h"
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
#include "qmTypes.h"
#include "qmUtilsCSV.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// Passed to the header reader as the accepted field types when the column boxes are filled.
const TFieldTypeSet kCsvToGridNumericTypes{TFieldType::ftSmallint, TFieldType::ftInteger,  TFieldType::ftWord,
                                           TFieldType::ftFloat,    TFieldType::ftBCD,      TFieldType::ftLargeint,
                                           TFieldType::ftLongWord, TFieldType::ftShortint, TFieldType::ftByte,
                                           TFieldType::ftExtended, TFieldType::ftSingle};
// Marks an unselected column. The boxes, Is3D and Validate all compare with this exact text, so it
// must stay the same in each place.
const QString kCsvToGridNone = QStringLiteral("(none)");

// Focus moves to the control first, so the user is back at the entry to correct once the message
// is closed. Null is passed for messages that concern no single control.
void csvToGridInform(QWidget *AFocus, const QString &AText)
{
    if (AFocus)
        AFocus->setFocus();
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// Refills a column box: a shown text stays when still listed, else the first
// entry; an empty box takes the preferred name when listed.
void csvToGridFillBox(QComboBox *ABox, const QStringList &ANames, bool AWithNone, const QString &APreferred)
{
    // The shown text has to be read before the box is cleared, or the user's choice would be lost.
    const QString shown = ABox->currentText();
    QStringList entries = ANames;
    if (AWithNone)
        entries.prepend(kCsvToGridNone);
    ABox->clear();
    ABox->addItems(entries);
    // The preferred name is tried only when the box was empty. If it showed "East" and the new
    // names are X, Y and Z, the search gives -1 and entry 0 is taken, which is "(none)" in a box
    // that offers it.
    const QString want = shown.isEmpty() ? APreferred : shown;
    const int at = entries.indexOf(want);
    ABox->setCurrentIndex(at >= 0 ? at : 0);
}

// The range is set here so that later setValue calls are not clamped to the default one. Four
// decimals are kept: 12.34567 becomes 12.3457, and 0.00004 becomes 0, which Validate then rejects
// as a spacing.
QDoubleSpinBox *csvToGridSpin(const char *AName, double AMin)
{
    auto *s = new QDoubleSpinBox;
    s->setObjectName(QString::fromLatin1(AName));
    s->setRange(AMin, 1e12);
    s->setDecimals(4);
    return s;
}

} // namespace

TfKalvoraToolBoxImportCsvToGrid::TfKalvoraToolBoxImportCsvToGrid(QWidget *AParent)
    : QDialog(AParent), FItemsCSV(std::make_unique<TekToolboxItems>(false))
{
    setObjectName(QStringLiteral("fKalvoraToolBoxImportCsvToGrid"));
    setWindowTitle(QStringLiteral("Import CSV File To Grid"));
    SetHelpContext(this, 10338);
    auto named = [](auto *AWidget, const char *AName) {
        AWidget->setObjectName(QString::fromLatin1(AName));
        return AWidget;
    };
    auto *input = new QGroupBox(QStringLiteral("Input Text Files (all files must have the same format)"));
    auto *il = new QFormLayout(input);
    eDelimiter = named(new QLineEdit(QStringLiteral(";")), "eDelimiter");
    // One character at most, since only the character at position 0 is used when the files are
    // read.
    eDelimiter->setMaxLength(1);
    eDecimalSeparator = named(new QLineEdit(QStringLiteral(".")), "eDecimalSeparator");
    eDecimalSeparator->setMaxLength(1);
    cboFieldX = named(new QComboBox, "cboFieldX");
    cboFieldY = named(new QComboBox, "cboFieldY");
    cboFieldZ = named(new QComboBox, "cboFieldZ");
    cboFieldV = named(new QComboBox, "cboFieldV");
    lbFiles = named(new QListWidget, "lbFiles");
    il->addRow(QStringLiteral("Delimiter"), eDelimiter);
    il->addRow(QStringLiteral("Decimal Separator:"), eDecimalSeparator);
    il->addRow(QStringLiteral("X Field:"), cboFieldX);
    il->addRow(QStringLiteral("Y Field:"), cboFieldY);
    il->addRow(QStringLiteral("Z Field:"), cboFieldZ);
    il->addRow(QStringLiteral("Value Field (3D grids):"), cboFieldV);
    il->addRow(lbFiles);

    auto *dest = new QGroupBox(QStringLiteral("Destination Grid Files (auto named *.grd, *.grd3)"));
    auto *dl = new QVBoxLayout(dest);
    gbFormat = named(new QGroupBox(QStringLiteral("3D Grid Format")), "gbFormat");
    auto *fl = new QVBoxLayout(gbFormat);
    FValueTypes = new QButtonGroup(this);
    // The position in this list becomes the button id. That id is stored in the registry and picks
    // the entry of the type array in bExecuteClick, so both lists must keep the same order.
    const char *types[] = {"Single Floating Point (4 bytes, 7-8 significant digits)",
                           "Double Floating Point (8 bytes, 15-16 significant digits)",
                           "Byte Discrete Value (1 byte, range: 0 to 254)",
                           "Word Discrete Value (2 bytes, range: 0 to 65534)"};
    for (int i = 0; i < 4; ++i) {
        auto *rb = new QRadioButton(QString::fromLatin1(types[i]));
        rb->setObjectName(QStringLiteral("rbValueType%1").arg(i));
        FValueTypes->addButton(rb, i);
        fl->addWidget(rb);
    }
    auto *geo = new QGroupBox(QStringLiteral("Grid Geometry"));
    auto *gl = new QFormLayout(geo);
    seSpacingX = csvToGridSpin("seSpacingX", 0);
    seSpacingY = csvToGridSpin("seSpacingY", 0);
    seSpacingZ = csvToGridSpin("seSpacingZ", 0);
    lSpacingZ = new QLabel(QStringLiteral("Z Spacing:"));
    gl->addRow(QStringLiteral("X Spacing:"), seSpacingX);
    gl->addRow(QStringLiteral("Y Spacing:"), seSpacingY);
    gl->addRow(lSpacingZ, seSpacingZ);
    gbOverride = named(new QGroupBox(QStringLiteral("3D Grid Value Override")), "gbOverride");
    auto *ol = new QHBoxLayout(gbOverride);
    cbOverride = named(new QCheckBox(QStringLiteral("Override Value From File With This Value: ")), "cbOverride");
    seOverride = csvToGridSpin("seOverride", -1e12);
    ol->addWidget(cbOverride);
    ol->addWidget(seOverride);
    dl->addWidget(gbFormat);
    dl->addWidget(geo);
    dl->addWidget(gbOverride);

    StatusBar = named(new QStatusBar, "StatusBar");
    bExecute = named(new QPushButton(QStringLiteral("Execute")), "bExecute");
    bClose = named(new QPushButton(QStringLiteral("Close")), "bClose");
    auto *body = new QHBoxLayout;
    body->addWidget(input);
    body->addWidget(dest);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bExecute);
    buttons->addWidget(bClose);
    auto *top = new QVBoxLayout(this);
    top->addLayout(body);
    top->addLayout(buttons);
    top->addWidget(StatusBar);
    // A change of the value column switches between 2D and 3D output, so the controls that matter
    // only for 3D follow it at once.
    connect(cboFieldV, &QComboBox::currentIndexChanged, this, [this](int) { Refresh3D(); });
    connect(cbOverride, &QCheckBox::clicked, this, [this] { Refresh3D(); });
    connect(bExecute, &QPushButton::clicked, this, &TfKalvoraToolBoxImportCsvToGrid::bExecuteClick);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);

    // These defaults apply when there is no registry object, and the reads below use the same
    // numbers for their fallback values.
    double sx = 50, sy = 50, sz = 10, ov = 0;
    int vt = 0;
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
        sx = reg->GetValue(this, QStringLiteral("SpacingX"), 50.0);
        sy = reg->GetValue(this, QStringLiteral("SpacingY"), 50.0);
        sz = reg->GetValue(this, QStringLiteral("SpacingZ"), 10.0);
        ov = reg->GetValue(this, QStringLiteral("ValueOverride"), 0.0);
        vt = reg->GetValue(this, QStringLiteral("ValueType"), 0);
    }
    seSpacingX->setValue(sx);
    seSpacingY->setValue(sy);
    seSpacingZ->setValue(sz);
    seOverride->setValue(ov);
    // A stored id outside 0 to 3, such as 7 or -1, falls back to button 0, so one value type is
    // checked from the start.
    if (QAbstractButton *b = FValueTypes->button(vt >= 0 && vt < 4 ? vt : 0))
        b->setChecked(true);
}

TfKalvoraToolBoxImportCsvToGrid::~TfKalvoraToolBoxImportCsvToGrid()
{
    // Saving here covers every way of closing the dialog, whether by import, Close or the window
    // frame. The controls can still be read, because Qt deletes child widgets later, in the base
    // class destructor.
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
        reg->SetValue(this, QStringLiteral("SpacingX"), seSpacingX->value());
        reg->SetValue(this, QStringLiteral("SpacingY"), seSpacingY->value());
        reg->SetValue(this, QStringLiteral("SpacingZ"), seSpacingZ->value());
        reg->SetValue(this, QStringLiteral("ValueOverride"), seOverride->value());
        reg->SetValue(this, QStringLiteral("ValueType"), FValueTypes->checkedId());
    }
}

bool TfKalvoraToolBoxImportCsvToGrid::Is3D() const
{
    // The output is 3D exactly when a value column is chosen. An empty box, as before the first
    // fill, counts as 2D.
    return !cboFieldV->currentText().isEmpty() && cboFieldV->currentText() != kCsvToGridNone;
}

void TfKalvoraToolBoxImportCsvToGrid::Refresh3D()
{
    const bool is3D = Is3D();
    gbFormat->setEnabled(is3D);
    seSpacingZ->setEnabled(is3D);
    lSpacingZ->setEnabled(is3D);
    gbOverride->setEnabled(is3D);
    cbOverride->setEnabled(is3D);
    // The override number needs both a 3D output and a ticked box, while the tick box itself needs
    // only the former.
    seOverride->setEnabled(is3D && cbOverride->isChecked());
}

void TfKalvoraToolBoxImportCsvToGrid::showEvent(QShowEvent *AEvent)
{
    // The list is rebuilt on each show, so it follows the current items and gets no duplicate
    // rows.
    lbFiles->clear();
    for (int i = 0; i < FItemsCSV->Count(); ++i)
        lbFiles->addItem(FItemsCSV->Items(i)->FileName());
    // Only the first file supplies the separators and column names, as all files must share one
    // format. The pointer is null when the list is empty or the first item is of another type.
    auto *first = FItemsCSV->Count() > 0 ? dynamic_cast<TekToolboxItemCSV *>(FItemsCSV->Items(0)) : nullptr;
    QString px = QStringLiteral("X"), py = QStringLiteral("Y"), pz = QStringLiteral("Z");
    // A configured item replaces the separators in the edit boxes before the header is read with
    // them below. Its field names serve only as preferences, and a column box that already shows a
    // listed name keeps it.
    if (first && first->Configured()) {
        eDelimiter->setText(QString(first->Delimiter));
        eDecimalSeparator->setText(QString(first->DecimalSeperator));
        px = first->FieldNameX;
        py = first->FieldNameY;
        pz = first->FieldNameZ;
    }
    QStringList names;
    // The emptiness tests come first because at(0) needs at least one character. When a separator
    // is missing or the header cannot be read, the column boxes keep their former content.
    if (first && !eDelimiter->text().isEmpty() && !eDecimalSeparator->text().isEmpty()
        && GetCSVFieldNames(first->FileName(), eDelimiter->text().at(0), eDecimalSeparator->text().at(0), names,
                            kCsvToGridNumericTypes)) {
        // Blanks around a name would defeat the exact text match: " X" has to become "X" to meet
        // the preferred name.
        for (QString &n : names)
            n = n.trimmed();
        csvToGridFillBox(cboFieldX, names, false, px);
        csvToGridFillBox(cboFieldY, names, false, py);
        // The Z and value boxes start with "(none)". On a first fill, a file without a column
        // called "Value" therefore starts as a 2D import.
        csvToGridFillBox(cboFieldZ, names, true, pz);
        csvToGridFillBox(cboFieldV, names, true, QStringLiteral("Value"));
    }
    Refresh3D();
    QDialog::showEvent(AEvent);
}

// The checks stop at the first failure, which shows its message, moves the focus and returns false
// through the comma expression. The overwrite questions come last, so they are asked only for
// settings that are otherwise complete.
bool TfKalvoraToolBoxImportCsvToGrid::Validate()
{
    auto none = [](QComboBox *ABox) { return ABox->currentText().isEmpty() || ABox->currentText() == kCsvToGridNone; };
    if (none(cboFieldX))
        return csvToGridInform(cboFieldX, QStringLiteral("Select X field")), false;
    if (none(cboFieldY))
        return csvToGridInform(cboFieldY, QStringLiteral("Select Y field")), false;
    // The Z column is required for 2D and 3D output alike, even though its box offers "(none)".
    if (none(cboFieldZ))
        return csvToGridInform(cboFieldZ, QStringLiteral("Select Z field")), false;
    if (eDelimiter->text().isEmpty())
        return csvToGridInform(eDelimiter, QStringLiteral("Select delimiter")), false;
    if (eDecimalSeparator->text().isEmpty())
        return csvToGridInform(eDecimalSeparator, QStringLiteral("Select decimal separator")), false;
    if (seSpacingX->value() == 0)
        return csvToGridInform(seSpacingX, QStringLiteral("Set destination grid X spacing")), false;
    if (seSpacingY->value() == 0)
        return csvToGridInform(seSpacingY, QStringLiteral("Set destination grid Y spacing")), false;
    if (Is3D() && seSpacingZ->value() == 0)
        return csvToGridInform(seSpacingZ, QStringLiteral("Set destination grid Z spacing")), false;
    // Comparing doubles exactly works here because both boxes round to four decimals. 50 and 50
    // pass, while 50 and 50.0001 are refused.
    if (seSpacingX->value() != seSpacingY->value())
        return csvToGridInform(seSpacingX, QStringLiteral("Spacing for X and Y must be identical")), false;
    // Every output name is derived as the import will derive it, and those already on disk are
    // collected so that one question covers them all.
    QString existing;
    for (int i = 0; i < FItemsCSV->Count(); ++i) {
        const QString out = TextToGridOutputName(FItemsCSV->Items(i)->FileName(), Is3D());
        if (QFileInfo::exists(out))
            existing += out + u'\n';
    }
    if (existing.isEmpty())
        return true;
    // Replacing files takes two separate confirmations, OK here and Yes below. Any other answer
    // returns false before a file has been touched.
    if (AskUser(QStringLiteral("These destination files already exist and will be overwritten!\n\n") + existing,
                TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
        != TModalResult::mrOk)
        return false;
    return AskUser(QStringLiteral("These files will be lost! Do you still want to continue?\n\n") + existing,
                   TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
           == TModalResult::mrYes;
}

void TfKalvoraToolBoxImportCsvToGrid::bExecuteClick()
{
    if (!Validate())
        return;
    // The settings are copied once before the loop, so all files of a run are imported with the
    // same values.
    TekTextToGridSettings s;
    s.Delimiter = eDelimiter->text().at(0);
    s.DecimalSeparator = eDecimalSeparator->text().at(0);
    s.FieldX = cboFieldX->currentText();
    s.FieldY = cboFieldY->currentText();
    s.FieldZ = cboFieldZ->currentText();
    // An empty value field stands for a 2D import, and the output name below is chosen by that
    // same test.
    s.FieldValue = Is3D() ? cboFieldV->currentText() : QString();
    s.SpacingX = seSpacingX->value();
    s.SpacingY = seSpacingY->value();
    s.SpacingZ = seSpacingZ->value();
    // The order follows the radio button ids: 0 single, 1 double, 2 byte, 3 word. With no button
    // checked the id is -1, which the clamp turns into 0.
    const TGridValueType types[] = {TGridValueType::gvtSingle, TGridValueType::gvtDouble, TGridValueType::gvtByte,
                                    TGridValueType::gvtWord};
    s.ValueType = types[std::clamp(FValueTypes->checkedId(), 0, 3)];
    // A tick left from an earlier 3D choice has no effect on a 2D import.
    s.OverrideValue = Is3D() && cbOverride->isChecked();
    s.OverrideWith = seOverride->value();
    const int n = FItemsCSV->Count();
    for (int i = 0; i < n; ++i) {
        TekToolboxItem *item = FItemsCSV->Items(i);
        const QString text = QStringLiteral("Importing file (%1 of %2): ").arg(i + 1).arg(n) + item->FileName();
        StatusBar->showMessage(text);
        // Uses the same naming function as Validate, so the names checked for overwriting are the
        // names written.
        const QString out = TextToGridOutputName(item->FileName(), s.FieldValue.size() > 0);
        QString message;
        bool written = false;
        try {
            const kv::TWaitCursor busy;
            TGrid grid;
            bool made = false;
            {
                TfProgress progress(this);
                // Hides the progress window when the block is left, be it by success, an exception
                // or the return for a stopped run. It is therefore gone before the grid is saved
                // or a message appears.
                struct THide
                {
                    TfProgress &P;
                    ~THide() { P.Hide(); }
                } hide{progress};
                made = ToolboxTextFileToGrid(item->FileName(), s, grid, message, &progress, text);
                // A failed import with a message concerns this file alone. A failure without one
                // means the user stopped: files written so far remain, and the dialog stays open
                // because accept is not reached.
                if (!made && message.isEmpty()) {
                    // Stopped: the run ends here, without a message.
                    StatusBar->clearMessage();
                    return;
                }
            }
            if (made) {
                if (grid.Is2D())
                    grid.SaveSurferBinary7(out);
                else
                    grid.SaveGRD3(out, true);
                // Set only after the save has returned, so an exception while saving also counts
                // as not written and its text becomes the message shown below.
                written = true;
            }
        } catch (const kv::EKvError &e) {
            LogCaught(QStringLiteral("TfKalvoraToolBoxImportCsvToGrid"), QStringLiteral("bExecuteClick"));
            message = e.Message();
        }
        if (!written) {
            // A file without a readable point is skipped with a message; the others go on.
            csvToGridInform(nullptr, message);
            continue;
        }
        // Called once for each file that was written, with its source item, before the next file
        // starts.
        if (OnFileSaved)
            OnFileSaved(item, out);
    }
    StatusBar->clearMessage();
    // Reached after the last file even when some were skipped, and the dialog then closes as
    // accepted.
    csvToGridInform(nullptr, QStringLiteral("Operation complete!"));
    accept();
}

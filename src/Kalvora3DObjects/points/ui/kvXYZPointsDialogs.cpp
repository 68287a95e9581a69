/*
 * Builds the dialogs that import points, change a property of many points, edit the editing
 * settings, select points by criteria and pick which point value a caller takes. Each follows one
 * pattern: the constructor builds the controls, a setter or Prepare loads the current values, and
 * a button handler writes the result back or leaves it for a getter to read. The point set and the
 * settings are held as plain pointers that the dialogs never delete, so they must outlive their
 * use here. Except for the import dialog, placement is restored at the end of the constructor and
 * stored in the destructor.
 */
#include "kvXYZPointsDialogs.h"
#include "qmHelp.h"

#include "kvColor.h"
#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvSceneLookups.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"
#include "qmUtilsCSV.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The dialogs open where the user left them (the program's settings, under
// the form's key).
void XYZDialogRestorePlacement(QWidget *AForm)
{
    // Without a settings store nothing is restored and the dialog keeps Qt's default placement;
    // the store function below skips in the same way.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(AForm);
}

// Called from the destructors of the dialogs. At that point the QDialog base is still whole, so
// the form's properties can still be read.
void XYZDialogStorePlacement(const QWidget *AForm)
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(AForm);
}

// The field types that UpdateColumns hands to the CSV reader for the coordinate lists. The set is
// built on the first call and shared afterwards, so callers get a reference that stays valid.
const TFieldTypeSet &NumericTypes()
{
    static const TFieldTypeSet t{TFieldType::ftSmallint, TFieldType::ftInteger,  TFieldType::ftWord,
                                 TFieldType::ftFloat,    TFieldType::ftBCD,      TFieldType::ftLargeint,
                                 TFieldType::ftLongWord, TFieldType::ftShortint, TFieldType::ftByte,
                                 TFieldType::ftExtended, TFieldType::ftSingle};
    return t;
}

// The edits using this hold at most one character. A cleared edit gives a null QChar rather than
// an out-of-range access, and that null character is what goes on to the CSV functions.
QChar FirstChar(const QLineEdit *AEdit)
{
    const QString t = AEdit->text();
    return t.isEmpty() ? QChar() : t.at(0);
}

// Refills a column list and preselects the column whose name equals APreferred, ignoring case;
// with several matches the last one wins. For the names id, x, y and the preferred name X, index 1
// is chosen. If nothing matches, the first entry is taken: "(none)" for an optional column, but
// simply the first column of the file for a required one.
void Fill(QComboBox *ABox, const QStringList &ANames, bool ANone, const QString &APreferred)
{
    ABox->clear();
    if (ANone)
        ABox->addItem(QStringLiteral("(none)"));
    ABox->addItems(ANames);
    int i = -1;
    for (int k = 0; k < ABox->count(); ++k)
        if (ABox->itemText(k).compare(APreferred, Qt::CaseInsensitive) == 0)
            i = k;
    // On an empty box index 0 selects nothing, so currentText stays empty; Import relies on that
    // to notice a missing X or Y column.
    ABox->setCurrentIndex(i >= 0 ? i : 0);
}

} // namespace

TfKvXYZPointsImport::TfKvXYZPointsImport(QWidget *AParent) : QDialog(AParent)
{
    SetHelpContext(this, 10325);
    setWindowTitle(QStringLiteral("Import XYZ Points"));
    // The controls are created without a parent. Adding them to the layout makes them children of
    // the dialog, which then deletes them.
    auto *form = new QFormLayout(this);
    edFile = new QLineEdit;
    auto *browse = new QPushButton(QStringLiteral("..."));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(edFile, 1);
    fileRow->addWidget(browse);
    form->addRow(QStringLiteral("Delimited File (*.csv;*.txt)"), fileRow);
    edDelimiter = new QLineEdit(QStringLiteral(";"));
    edDelimiter->setMaxLength(1);
    edDecimal = new QLineEdit(QStringLiteral("."));
    edDecimal->setMaxLength(1);
    form->addRow(QStringLiteral("Delimiter"), edDelimiter);
    form->addRow(QStringLiteral("Decimal Separator:"), edDecimal);
    cbX = new QComboBox;
    cbY = new QComboBox;
    cbZ = new QComboBox;
    cbZSTD = new QComboBox;
    form->addRow(QStringLiteral("X:"), cbX);
    form->addRow(QStringLiteral("Y:"), cbY);
    form->addRow(QStringLiteral("Z:"), cbZ);
    form->addRow(QStringLiteral("Z STD:"), cbZSTD);
    auto *buttons = new QDialogButtonBox;
    QPushButton *import = buttons->addButton(QStringLiteral("Import"), QDialogButtonBox::AcceptRole);
    import->setDefault(true);
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The dialog closes only after a successful import. The button box's accepted signal is left
    // unconnected on purpose of this: connecting it to accept would close the dialog even when
    // Import returned false.
    connect(import, &QPushButton::clicked, this, [this] {
        if (Import())
            accept();
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        TFileNameQuestion q;
        q.Title = QStringLiteral("Select Text Table");
        q.NameFilters = {QStringLiteral("Delimited File (*.csv)")};
        if (AskFileName(q))
            edFile->setText(q.FileName);
    });
    // A change of the file or of either separator can change how the header and the values are
    // read, so each of them rebuilds the column lists. Columns picked by hand are replaced by the
    // preselection when that happens.
    for (QLineEdit *e : {edFile, edDelimiter, edDecimal})
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateColumns(); });
}

// Setting the text also fills the column lists, through textChanged and UpdateColumns. Passing the
// name already shown emits no signal, so the lists are not read again.
void TfKvXYZPointsImport::SetFileName(const QString &AFileName)
{
    edFile->setText(AFileName);
}

// Runs on every keystroke in the three edits, so a half-typed path or an unreadable file is normal
// here and ends quietly. The four boxes are touched only once the names have been read, which
// keeps the earlier choices through a failed attempt.
void TfKvXYZPointsImport::UpdateColumns()
{
    const QString file = edFile->text();
    if (!QFileInfo(file).isFile())
        return;
    QStringList names;
    try {
        if (!GetCSVFieldNames(file, FirstChar(edDelimiter), FirstChar(edDecimal), names, NumericTypes()))
            return;
    } catch (const kv::EKvError &) {
        return; // the lists stay as they were
    }
    // X and Y are required and get no "(none)" entry; Z and Z STD may be left out.
    Fill(cbX, names, false, QStringLiteral("X"));
    Fill(cbY, names, false, QStringLiteral("Y"));
    Fill(cbZ, names, true, QStringLiteral("Z"));
    Fill(cbZSTD, names, true, QStringLiteral("ZSTD"));
}

// Checks the input in the order of the form and stops at the first problem, with the focus on the
// control to correct. A false result keeps the dialog open for another try.
bool TfKvXYZPointsImport::Import()
{
    auto refuse = [](QWidget *AControl, const QString &AText) {
        AControl->setFocus();
        AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    };
    if (!QFileInfo(edFile->text()).isFile())
        return refuse(edFile, QStringLiteral("Filename is missing"));
    if (cbX->currentText().isEmpty())
        return refuse(cbX, QStringLiteral("X coordinate column is missing"));
    if (cbY->currentText().isEmpty())
        return refuse(cbY, QStringLiteral("Y coordinate column is missing"));
    // With no point set assigned the import ends without a message; SetKvXYZPoints has to be
    // called before the dialog is used.
    if (!FKvXYZPoints)
        return false;
    // Z and Z STD are passed as shown, so a column left out arrives as the text "(none)". Only
    // EKvError is turned into a message; any other exception passes through to the caller.
    try {
        FKvXYZPoints->ImportCSVFile(edFile->text(), FirstChar(edDelimiter), FirstChar(edDecimal), cbX->currentText(),
                                    cbY->currentText(), cbZ->currentText(), cbZSTD->currentText());
    } catch (const kv::EKvError &e) {
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    return true;
}

TfrmKvXYZPointsValueChangeForm::TfrmKvXYZPointsValueChangeForm(TekKvXYZPoints *AOwner, QWidget *AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmKvXYZPointsValueChangeForm"));
    Q_UNUSED(AOwner);
    setWindowTitle(QStringLiteral("Change Point Properties"));
    auto *root = new QVBoxLayout(this);
    auto *value = new QGroupBox(QStringLiteral("Property Name and New Value"));
    auto *vf = new QFormLayout(value);
    cbProperty = new QComboBox;
    // The order matters: EnableControls switches on these indexes and GetSettings passes the index
    // on as ItemIndex. A new property inserted in the middle would shift the meaning of those
    // after it.
    cbProperty->addItems({QStringLiteral("Type"), QStringLiteral("Quality"), QStringLiteral("Remark"),
                          QStringLiteral("Elevation STD"), QStringLiteral("Value"), QStringLiteral("Value STD")});
    // Set before the signals are connected, so EnableControls does not run while the later
    // controls are still null. The explicit call at the end of the constructor does the first
    // setup.
    cbProperty->setCurrentIndex(3);
    seNumber = new QDoubleSpinBox;
    edText = new QLineEdit;
    vf->addRow(cbProperty);
    vf->addRow(seNumber);
    vf->addRow(edText);
    root->addWidget(value);
    auto *cons = new QGroupBox(QStringLiteral("Constraints (if None, All Points are Changed)"));
    auto *cf = new QFormLayout(cons);
    ckProfile = new QCheckBox(QStringLiteral("Within Buffer Zone of Profile:"));
    ckRegion = new QCheckBox(QStringLiteral("Within Region:"));
    cbProfile = new QComboBox;
    cbRegion = new QComboBox;
    const TekXYZPointEditServices &s = TekKvXYZPoints::EditServices();
    // The profile list comes from an optional service. Without it the box stays empty, and
    // EnableControls then disables the profile constraint.
    if (s.ProfileNames)
        cbProfile->addItems(s.ProfileNames());
    cbRegion->addItems(KvRegionNames());
    cf->addRow(ckProfile, cbProfile);
    cf->addRow(ckRegion, cbRegion);
    root->addWidget(cons);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    root->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cbProperty, &QComboBox::currentIndexChanged, this, [this] { EnableControls(); });
    connect(ckProfile, &QCheckBox::toggled, this, [this] { EnableControls(); });
    connect(ckRegion, &QCheckBox::toggled, this, [this] { EnableControls(); });
    EnableControls();
    XYZDialogRestorePlacement(this);
}

TfrmKvXYZPointsValueChangeForm::~TfrmKvXYZPointsValueChangeForm()
{
    XYZDialogStorePlacement(this);
}

// Matches the value editor to the chosen property and the constraint boxes to their check marks.
// It runs after every change of these controls, and sets all states anew instead of tracking what
// changed. A constraint with no names to choose from cannot be ticked.
void TfrmKvXYZPointsValueChangeForm::EnableControls()
{
    ckProfile->setEnabled(cbProfile->count() > 0);
    ckRegion->setEnabled(cbRegion->count() > 0);
    cbProfile->setEnabled(ckProfile->isChecked());
    cbRegion->setEnabled(ckRegion->isChecked());
    // Both editors are switched off first, so each case only has to enable the one it uses.
    seNumber->setEnabled(false);
    edText->setEnabled(false);
    switch (cbProperty->currentIndex()) {
    case 0:
    case 1:
        // Decimals come before the range in each numeric case, because the spin box rounds its
        // limits to the current decimals: with 0 decimals still in force, the lower limit 0.01 of
        // the STD cases would become 0. A value outside the new range is moved to the nearest
        // limit, so 25 becomes 10 here.
        seNumber->setDecimals(0);
        seNumber->setRange(0, 10);
        seNumber->setEnabled(true);
        seNumber->setFocus();
        break;
    case 2:
        edText->setEnabled(true);
        edText->setFocus();
        break;
    case 3:
    case 5:
        // Both STD properties must be positive, hence the lower limit 0.01: going from Value with
        // -5 to Elevation STD leaves 0.01 in the editor.
        seNumber->setDecimals(4);
        seNumber->setRange(0.01, 100000000);
        seNumber->setEnabled(true);
        seNumber->setFocus();
        break;
    default:
        seNumber->setDecimals(4);
        seNumber->setRange(-1e12, 1e12);
        seNumber->setEnabled(true);
        seNumber->setFocus();
        break;
    }
}

// Copies every control whatever the property, so the caller must use ItemIndex to decide which of
// StrVal, IntVal and FloatVal applies. An unticked constraint is returned as an empty name,
// meaning that it does not limit the points.
void TfrmKvXYZPointsValueChangeForm::GetSettings(TekXYZMultiProps &AProps) const
{
    AProps.ItemIndex = cbProperty->currentIndex();
    AProps.StrVal = edText->text();
    // For Type and Quality the editor holds a whole number from 0 to 10, so rounding changes
    // nothing but guards against a floating-point value just below the integer.
    AProps.IntVal = int(std::lround(seNumber->value()));
    AProps.FloatVal = seNumber->value();
    AProps.Profile = ckProfile->isChecked() ? cbProfile->currentText() : QString();
    AProps.Region = ckRegion->isChecked() ? cbRegion->currentText() : QString();
}

// ---------------------------------------------------------------- editing settings

TfKvXYZPointsEditingSettingsEditor::TfKvXYZPointsEditingSettingsEditor(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKvXYZPointsEditingSettingsEditor"));
    SetHelpContext(this, 10259);
    setWindowTitle(QStringLiteral("XYZ Points Editing Settings"));
    auto *root = new QVBoxLayout(this);
    auto *fast = new QGroupBox(QStringLiteral("Insert New Points Using Space Bar"));
    auto *fl = new QVBoxLayout(fast);
    ckFastProfile = new QCheckBox(QStringLiteral("Allow In Profile Windows"));
    ckFastMap = new QCheckBox(QStringLiteral("Allow In Map Windows"));
    ckFast3D = new QCheckBox(QStringLiteral("Allow In Map 3D Viewers"));
    for (QCheckBox *c : {ckFastProfile, ckFastMap, ckFast3D})
        fl->addWidget(c);
    root->addWidget(fast);
    auto *settings = new QGroupBox(QStringLiteral("Settings"));
    auto *sf = new QFormLayout(settings);
    seMinDistance = new QDoubleSpinBox;
    seMinDistance->setRange(0, 1e9);
    seMinDistance->setSingleStep(0.1);
    seMinDistance->setDecimals(3);
    sf->addRow(QStringLiteral("Minimum Allowed Distance To Existing Selected Points:"), seMinDistance);
    ckLayerSymbol = new QCheckBox(QStringLiteral("Point Type From Well Layer Symbol"));
    sf->addRow(ckLayerSymbol);
    root->addWidget(settings);
    auto *colors = new QGroupBox(QStringLiteral("XYZ Point Colors"));
    auto *cl = new QHBoxLayout(colors);
    btColor = new QPushButton(QStringLiteral("Selected Color"));
    cl->addWidget(btColor);
    root->addWidget(colors);
    // A cancelled colour dialog returns an invalid colour, and the swatch then stays as it was. A
    // chosen colour reaches the settings only through Apply.
    connect(btColor, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(kv::toQColor(FColor), this);
        if (c.isValid())
            SetSwatchColor(kv::rgbColor(c.red(), c.green(), c.blue()));
    });
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton *apply = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::ApplyRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    root->addWidget(buttons);
    // OK stores the controls and closes. Cancel only closes, so values stored earlier with the
    // Apply button remain in force.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A button with ApplyRole does not trigger the box's accepted signal, so it needs its own
    // connection; the dialog stays open.
    connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
    XYZDialogRestorePlacement(this);
}

TfKvXYZPointsEditingSettingsEditor::~TfKvXYZPointsEditingSettingsEditor()
{
    XYZDialogStorePlacement(this);
}

// Keeps the colour in FColor, since the button's style sheet is only for display and is never read
// back.
void TfKvXYZPointsEditingSettingsEditor::SetSwatchColor(TColor AColor)
{
    FColor = AColor;
    btColor->setStyleSheet(QStringLiteral("background-color: %1").arg(kv::toQColor(AColor).name()));
}

// Loads the controls and keeps the pointer, because Apply later writes into the same object. With
// null the controls keep their state and Apply does nothing.
void TfKvXYZPointsEditingSettingsEditor::SetXYZEditSettings(TekXYZEditSettings *AValue)
{
    FXYZEditSettings = AValue;
    if (!AValue)
        return;
    ckFastProfile->setChecked(AValue->NewPointFastProfile);
    ckFastMap->setChecked(AValue->NewPointFastMap);
    ckFast3D->setChecked(AValue->NewPointFast3D);
    // The spin box rounds to its three decimals and limits to 0 to 1e9, so 0.12345 is shown, and
    // later stored by Apply, as 0.123.
    seMinDistance->setValue(AValue->NewPointMinDistance);
    ckLayerSymbol->setChecked(AValue->NewPointLayerSymbol);
    SetSwatchColor(AValue->SelectedColor);
}

void TfKvXYZPointsEditingSettingsEditor::Apply()
{
    if (!FXYZEditSettings)
        return;
    FXYZEditSettings->NewPointFastProfile = ckFastProfile->isChecked();
    FXYZEditSettings->NewPointFastMap = ckFastMap->isChecked();
    FXYZEditSettings->NewPointFast3D = ckFast3D->isChecked();
    FXYZEditSettings->NewPointMinDistance = seMinDistance->value();
    FXYZEditSettings->NewPointLayerSymbol = ckLayerSymbol->isChecked();
    FXYZEditSettings->SelectedColor = FColor;
}

// ---------------------------------------------------------------- point selection

TfKvXYZPointsEditorSelect::TfKvXYZPointsEditorSelect(const QStringList &ARegionList, QWidget *AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKvXYZPointsEditorSelect"));
    SetHelpContext(this, 10266);
    setWindowTitle(QStringLiteral("Select XYZ Points"));
    auto *grid = new QGridLayout(this);
    // Shared by the two helpers below, which place their controls in the current row. They do not
    // advance it; the code that calls them does so once the row is complete.
    int row = 0;
    // The caption doubles as the key in FChecks. Changing a caption here therefore also requires
    // changing the names used by EnableControls, SetKvXYZPoints and Select, which use the
    // looked-up pointer without testing it.
    auto check = [&](const QString &AName) {
        auto *c = new QCheckBox(AName);
        FChecks[AName] = c;
        grid->addWidget(c, row, 0);
        connect(c, &QCheckBox::toggled, this, [this] { EnableControls(); });
        return c;
    };
    // Number editors have their own keys, because a range needs two of them for one check box:
    // "Easting" has "EastingMin" and "EastingMax".
    auto number = [&](const QString &AKey, int AColumn, int ADecimals, const QString &ALabel = {}) {
        auto *n = new QDoubleSpinBox;
        n->setRange(-1e12, 1e12);
        n->setDecimals(ADecimals);
        FNumbers[AKey] = n;
        if (!ALabel.isEmpty()) {
            auto *h = new QHBoxLayout;
            h->addWidget(new QLabel(ALabel));
            h->addWidget(n);
            grid->addLayout(h, row, AColumn);
        } else {
            grid->addWidget(n, row, AColumn);
        }
        return n;
    };
    for (const char *n : {"Point Type", "Quality"}) {
        check(QString::fromLatin1(n));
        number(QString::fromLatin1(n), 1, 0);
        ++row;
    }
    for (const char *n : {"Easting", "Northing", "Elevation"}) {
        check(QString::fromLatin1(n));
        number(QString::fromLatin1(n) + QStringLiteral("Min"), 1, 2, QStringLiteral("Min:"));
        number(QString::fromLatin1(n) + QStringLiteral("Max"), 2, 2, QStringLiteral("Max:"));
        ++row;
    }
    check(QStringLiteral("Remark"));
    edRemark = new QLineEdit;
    grid->addWidget(edRemark, row++, 1, 1, 2);
    check(QStringLiteral("Origin Type"));
    number(QStringLiteral("Origin Type"), 1, 0);
    ++row;
    check(QStringLiteral("Import Desc."));
    edImport = new QLineEdit;
    grid->addWidget(edImport, row++, 1, 1, 2);
    check(QStringLiteral("Accepted"));
    rbAccepted = new QRadioButton(QStringLiteral("Accepted"));
    rbNotAccepted = new QRadioButton(QStringLiteral("Not Accepted"));
    rbAccepted->setChecked(true);
    // All four radio buttons end up with the dialog as their parent, where Qt would treat them as
    // one exclusive set. A button group for each pair lets Accepted and Snapped be chosen
    // independently.
    auto *ga = new QButtonGroup(this);
    ga->addButton(rbAccepted);
    ga->addButton(rbNotAccepted);
    grid->addWidget(rbAccepted, row, 1);
    grid->addWidget(rbNotAccepted, row++, 2);
    check(QStringLiteral("Snapped"));
    rbSnapped = new QRadioButton(QStringLiteral("Snapped"));
    rbNotSnapped = new QRadioButton(QStringLiteral("Not Snapped"));
    rbSnapped->setChecked(true);
    auto *gs = new QButtonGroup(this);
    gs->addButton(rbSnapped);
    gs->addButton(rbNotSnapped);
    grid->addWidget(rbSnapped, row, 1);
    grid->addWidget(rbNotSnapped, row++, 2);
    check(QStringLiteral("Within Region"));
    cbRegion = new QComboBox;
    // Index 0 stands for no region; Select and SetKvXYZPoints both count on it being the first
    // entry.
    cbRegion->addItem(QStringLiteral("(none)"));
    cbRegion->addItems(ARegionList);
    grid->addWidget(cbRegion, row++, 1, 1, 2);
    auto *buttons = new QDialogButtonBox;
    // ActionRole keeps the button from accepting the dialog, so the user can select repeatedly
    // with changed criteria.
    QPushButton *select = buttons->addButton(QStringLiteral("Select"), QDialogButtonBox::ActionRole);
    select->setDefault(true);
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    grid->addWidget(buttons, row, 0, 1, 3);
    connect(select, &QPushButton::clicked, this, [this] { Select(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    EnableControls();
    XYZDialogRestorePlacement(this);
}

TfKvXYZPointsEditorSelect::~TfKvXYZPointsEditorSelect()
{
    XYZDialogStorePlacement(this);
}

// Returns null for an unknown name instead of adding an entry, as operator[] on the map would.
QCheckBox *TfKvXYZPointsEditorSelect::Check(const QString &AName) const
{
    const auto it = FChecks.find(AName);
    return it == FChecks.end() ? nullptr : it->second;
}

QDoubleSpinBox *TfKvXYZPointsEditorSelect::Number(const QString &AName) const
{
    const auto it = FNumbers.find(AName);
    return it == FNumbers.end() ? nullptr : it->second;
}

// Enables the editors of the ticked criteria. Disabled editors keep their values, and Select
// stores those too, so unticking a criterion does not lose its numbers. All controls must exist
// before the first call.
void TfKvXYZPointsEditorSelect::EnableControls()
{
    auto on = [this](const char *AName) { return Check(QString::fromLatin1(AName))->isChecked(); };
    Number("Point Type")->setEnabled(on("Point Type"));
    Number("Quality")->setEnabled(on("Quality"));
    for (const char *n : {"Easting", "Northing", "Elevation"}) {
        Number(QString::fromLatin1(n) + QStringLiteral("Min"))->setEnabled(on(n));
        Number(QString::fromLatin1(n) + QStringLiteral("Max"))->setEnabled(on(n));
    }
    edRemark->setEnabled(on("Remark"));
    Number("Origin Type")->setEnabled(on("Origin Type"));
    edImport->setEnabled(on("Import Desc."));
    rbAccepted->setEnabled(on("Accepted"));
    rbNotAccepted->setEnabled(on("Accepted"));
    rbSnapped->setEnabled(on("Snapped"));
    rbNotSnapped->setEnabled(on("Snapped"));
    cbRegion->setEnabled(on("Within Region"));
}

// Shows the criteria stored in the point set, so they carry over from one use of the dialog to the
// next. With null the controls stay unchanged and Select does nothing.
void TfKvXYZPointsEditorSelect::SetKvXYZPoints(TekKvXYZPoints *AValue)
{
    FKvXYZPoints = AValue;
    if (!AValue)
        return;
    const TekXYZSelectSettings &s = AValue->SelectSettings();
    Check("Point Type")->setChecked(s.PointTypeUse);
    Number("Point Type")->setValue(s.PointType);
    Check("Quality")->setChecked(s.QualityUse);
    Number("Quality")->setValue(s.Quality);
    Check("Easting")->setChecked(s.EastingUse);
    Number("EastingMin")->setValue(s.EastingMin);
    Number("EastingMax")->setValue(s.EastingMax);
    Check("Northing")->setChecked(s.NorthingUse);
    Number("NorthingMin")->setValue(s.NorthingMin);
    Number("NorthingMax")->setValue(s.NorthingMax);
    Check("Elevation")->setChecked(s.ElevationUse);
    Number("ElevationMin")->setValue(s.ElevationMin);
    Number("ElevationMax")->setValue(s.ElevationMax);
    Check("Remark")->setChecked(s.RemarkUse);
    edRemark->setText(s.Remark);
    Check("Origin Type")->setChecked(s.OriginTypeUse);
    Number("Origin Type")->setValue(int(s.OriginType));
    Check("Import Desc.")->setChecked(s.ImportDescUse);
    edImport->setText(s.ImportDescription);
    // The button to be on is checked, rather than the other one unchecked: an exclusive group does
    // not let its checked button be switched off directly.
    Check("Accepted")->setChecked(s.AcceptedUse);
    (s.Accepted ? rbAccepted : rbNotAccepted)->setChecked(true);
    Check("Snapped")->setChecked(s.SnappedUse);
    (s.Snapped ? rbSnapped : rbNotSnapped)->setChecked(true);
    // The region has no separate use flag; a non-empty name means that the criterion is on.
    Check("Within Region")->setChecked(!s.Region.isEmpty());
    // findText gives -1 for a region that is not in the list. The box then shows "(none)" while
    // the check mark stays set, and the next Select stores an empty region.
    const int i = cbRegion->findText(s.Region);
    cbRegion->setCurrentIndex(i > 0 ? i : 0);
    // setChecked signals only real changes, so this call brings the editors into line even when no
    // check mark changed.
    EnableControls();
}

// Writes the controls straight into the point set's own settings through the reference, then
// selects. All criteria have to be stored before SelectPoints is called, as it gets none of them
// as arguments.
void TfKvXYZPointsEditorSelect::Select()
{
    if (!FKvXYZPoints)
        return;
    TekXYZSelectSettings &s = FKvXYZPoints->SelectSettings();
    auto on = [this](const char *AName) { return Check(QString::fromLatin1(AName))->isChecked(); };
    auto num = [this](const char *AName) { return Number(QString::fromLatin1(AName))->value(); };
    s.PointTypeUse = on("Point Type");
    s.PointType = int(std::lround(num("Point Type")));
    s.QualityUse = on("Quality");
    s.Quality = int(std::lround(num("Quality")));
    s.EastingUse = on("Easting");
    s.EastingMin = num("EastingMin");
    s.EastingMax = num("EastingMax");
    s.NorthingUse = on("Northing");
    s.NorthingMin = num("NorthingMin");
    s.NorthingMax = num("NorthingMax");
    s.ElevationUse = on("Elevation");
    s.ElevationMin = num("ElevationMin");
    s.ElevationMax = num("ElevationMax");
    s.RemarkUse = on("Remark");
    s.Remark = edRemark->text();
    s.OriginTypeUse = on("Origin Type");
    // The limits keep the number within 0 and the last origin type used here before the cast, so
    // an entry of -3 becomes 0.
    s.OriginType =
        TThemeOrigin(std::clamp(int(std::lround(num("Origin Type"))), 0, int(TThemeOrigin::porExternalSampled)));
    s.ImportDescUse = on("Import Desc.");
    s.ImportDescription = edImport->text();
    s.AcceptedUse = on("Accepted");
    s.Accepted = rbAccepted->isChecked();
    s.SnappedUse = on("Snapped");
    s.Snapped = rbSnapped->isChecked();
    // Both the check mark and a real entry are needed; a ticked box on "(none)" counts as no
    // region.
    s.Region = on("Within Region") && cbRegion->currentIndex() > 0 ? cbRegion->currentText() : QString();
    // Clearing first makes the result replace the earlier selection instead of adding to it.
    FKvXYZPoints->UnselectAll(false);
    FKvXYZPoints->SelectPoints();
}

// ------------------------------------------------------------ point data

namespace {

// The mode names written to and recognised in the choice text. The position is the radio index,
// one less than the value of ValueMode, so this order must match the captions in the constructor.
const char *const kValueModeNames[6] = {"Elevation", "ColorValue", "ScaleX", "ScaleY", "ScaleZ", "PointValue"};

} // namespace

TfKvXYZPointsGetPointDataEditor::TfKvXYZPointsGetPointDataEditor(QWidget *AParent) : QDialog(AParent)
{
    SetHelpContext(this, 10200);
    setObjectName(QStringLiteral("fKvXYZPointsGetPointDataEditor"));
    setWindowTitle(QStringLiteral("Select XYZ Point Data"));
    auto *root = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Value Type:")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Value Name:")), 0, 1);
    const char *const captions[6] = {"Point Elevation", "Color Value", "Scale X", "Scale Y", "Scale Z", "Point Value"};
    for (int i = 0; i < 6; ++i) {
        FRadios[i] = new QRadioButton(QString::fromLatin1(captions[i]));
        FNames[i] = new QLabel;
        grid->addWidget(FRadios[i], i + 1, 0);
        grid->addWidget(FNames[i], i + 1, 1);
    }
    // Only these two names are fixed. The four between them depend on the point set and are filled
    // in by Prepare.
    FNames[0]->setText(QStringLiteral("Elevation"));
    FNames[5]->setText(QStringLiteral("Point Value"));
    root->addLayout(grid);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Confirm(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(buttons);
    XYZDialogRestorePlacement(this);
}

TfKvXYZPointsGetPointDataEditor::~TfKvXYZPointsGetPointDataEditor()
{
    XYZDialogStorePlacement(this);
}

// Preparing on each show picks up a set, field names or a previous choice assigned since the last
// time. Code that uses the radios without showing the dialog has to call Prepare itself.
void TfKvXYZPointsGetPointDataEditor::showEvent(QShowEvent *AEvent)
{
    Prepare();
    QDialog::showEvent(AEvent);
}

void TfKvXYZPointsGetPointDataEditor::Prepare()
{
    const QString none = QStringLiteral("(none)");
    // The order colour, X, Y, Z matches radios 1 to 4. With no point set all four are "(none)",
    // which leaves the elevation and the point value to choose from.
    const QString fields[4] = {
        FKvXYZPoints ? FKvXYZPoints->PointColorField : none, FKvXYZPoints ? FKvXYZPoints->PointScaleFieldX : none,
        FKvXYZPoints ? FKvXYZPoints->PointScaleFieldY : none, FKvXYZPoints ? FKvXYZPoints->PointScaleFieldZ : none};
    FRadios[0]->setEnabled(true);
    FRadios[5]->setEnabled(true);
    for (int i = 0; i < 4; ++i) {
        FNames[i + 1]->setText(fields[i]);
        FRadios[i + 1]->setEnabled(fields[i] != none);
    }
    // Radios are exclusive only among checked ones: clear all first.
    for (QRadioButton *r : FRadios)
        r->setAutoExclusive(false), r->setChecked(false), r->setAutoExclusive(true);
    // Takes the part before the first semicolon and drops the ten characters of "ValueMode=". From
    // "ValueMode=ScaleY;ValueName=Width" this leaves "ScaleY", which is radio 3. An empty text
    // gives an empty mode that matches no name.
    const QString mode = FPointDataInfo.section(QLatin1Char(';'), 0, 0).mid(10);
    for (int i = 0; i < 6; ++i)
        if (mode.compare(QLatin1String(kValueModeNames[i]), Qt::CaseInsensitive) == 0 && FRadios[i]->isEnabled())
            FRadios[i]->setChecked(true);
    // Nothing is checked yet if the mode was empty or unknown, or if its field is now "(none)".
    // The first enabled radio in the order below is then taken; the elevation leads it and was
    // enabled above.
    bool chosen = false;
    for (QRadioButton *r : FRadios)
        chosen = chosen || r->isChecked();
    if (!chosen)
        for (int i : {0, 5, 1, 2, 3, 4})
            if (FRadios[i]->isEnabled()) {
                FRadios[i]->setChecked(true);
                break;
            }
}

// Turns the checked radio into both results. With the colour radio on and a field named Grade,
// ValueMode becomes 2 and the text "ValueMode=ColorValue;ValueName=Grade". If no radio is on,
// ValueMode is 0 and the previous text stays. Cancel does not come through here and leaves both as
// they were.
void TfKvXYZPointsGetPointDataEditor::Confirm()
{
    FValueMode = 0;
    for (int i = 0; i < 6; ++i)
        if (FRadios[i]->isChecked()) {
            FValueMode = i + 1;
            // The fixed choices use constant names, as the label of the last one reads "Point
            // Value" with a space; the others take the field name that Prepare put in the label.
            const QString name = i == 0   ? QStringLiteral("Elevation")
                                 : i == 5 ? QStringLiteral("PointValue")
                                          : FNames[i]->text();
            FPointDataInfo =
                QStringLiteral("ValueMode=") + QLatin1String(kValueModeNames[i]) + QStringLiteral(";ValueName=") + name;
        }
    accept();
}

/*
 * Builds the dialog that edits a 2D model dataset, and the two small dialogs that map the fields
 * of its data table and of its optional sections table. The mapping dialogs write straight into
 * the dataset's field maps on OK, while the source frame keeps its own copy of the sections
 * reference and writes it, with the table names, only in DoValidate. The editor takes a copy of
 * the dataset before any control is filled, and its done() puts that copy back unless the dialog
 * was accepted. A sections source picked from a file may be registered with the project while the
 * dialog is still open, so the frame remembers whether it added that source and deletes only its
 * own. Initialize has to run before DoValidate or the mapping dialogs can do anything, because
 * they work through the dataset pointer it stores.
 */
#include "kvDatasetTDVDialogs.h"
#include "qmHelp.h"

#include "kvBoreholeDialogHelpers.h"

#include "dataset/kvDataSet.h"
#include "kvASCIISourceSettingsForm.h"
#include "kvDatasetInfo.h"
#include "kvDatasetTDV.h"
#include "kvExtentFrame.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvSource.h"
#include "kvSourceADO.h"
#include "kvSourceASCII.h"
#include "kvSourceDBX.h"
#include "kvSourceGeoSoft.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"
#include "qmTypes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The box is not editable, so its current text is empty exactly when no listed field is selected
// or the selected name is empty. MissingField relies on that.
QComboBox *DropDown(QWidget *AParent)
{
    auto *c = new QComboBox(AParent);
    c->setEditable(false);
    return c;
}

// Selects the name when listed; the selection stays otherwise.
void InitCombo(const QString &AValue, QComboBox *ABox, QCheckBox *ACheck)
{
    // Matches the whole name with its case: a stored "Depth" does not select a listed "DEPTH". The
    // callers have set the index to -1 before, so a name that is not found leaves the box without
    // a selection.
    const int i = ABox->findText(AValue, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (i >= 0)
        ABox->setCurrentIndex(i);
    // The check follows the stored name and not the search result. A mapped field that the table
    // no longer has leaves the box checked but empty, and ReadControls then asks for it instead of
    // dropping the mapping silently.
    if (ACheck)
        ACheck->setChecked(!AValue.isEmpty());
}

// True means the field is missing and the user has been told. Callers chain the calls with ||, so
// the first gap stops the chain and only one message appears.
bool MissingField(QComboBox *ABox, const QString &ARole)
{
    if (!ABox->currentText().isEmpty())
        return false;
    kvbhdlg::Inform(QStringLiteral("A field name for ") + ARole + QStringLiteral(" is missing"));
    ABox->setFocus();
    return true;
}

// Accepts a null source and answers false for it, so callers need no check of their own.
bool IsType(const TekKvSource *ASource, TekKvSourceType AType)
{
    return ASource && ASource->SourceType() == AType;
}

// Answers an empty list for a null source or one that is not a database. The mapping dialog then
// opens with empty drop-downs.
QStringList TableFields(TekKvSource *ASource, const QString &ATable)
{
    QStringList names;
    auto *db = dynamic_cast<TekKvSourceDatabase *>(ASource);
    if (!db)
        return names;
    // This runs inside button clicks, and an exception must not travel on through Qt's event loop.
    // It is logged and shown here, and the caller carries on with the names it has.
    try {
        db->GetFieldNames(names, ATable);
    } catch (const std::exception &ex) {
        LogCaught(QStringLiteral("TfrmTDVDatasetSourceFrame"), QStringLiteral("GetFieldNames"));
        AskUser(QString::fromUtf8(ex.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    return names;
}

// The field names of a source for the mapping dialogs; false (after the
// message) when the table name it needs is missing.
bool ListFields(TekKvSource *ASource, QComboBox *ATableBox, bool AAllowERT, QStringList &ANames, QString &ATable)
{
    ANames.clear();
    ATable.clear();
    // No source is not an error here: the result is true with no names, so the dialog still opens.
    if (!ASource)
        return true;
    const TekKvSourceType t = ASource->SourceType();
    // A CSV source needs no table name from the user. Its own source string serves as the table
    // for the query, and ATable stays empty.
    if (t == TekKvSourceType::stCSV) {
        ANames = TableFields(ASource, ASource->Source());
        return true;
    }
    // These kinds need a table name from the box. The ERT kind counts only when the caller allows
    // it, which the data table does and the sections table does not. A kind that matches neither
    // branch ends with true and empty lists.
    if (t == TekKvSourceType::stAccess || t == TekKvSourceType::stFirebird || t == TekKvSourceType::stASCIIFile
        || (AAllowERT && t == TekKvSourceType::stERTXYZ)) {
        const QString table = ATableBox->currentText().trimmed();
        if (table.isEmpty()) {
            kvbhdlg::Inform(QStringLiteral("Please enter a table name"));
            ATableBox->setFocus();
            return false;
        }
        ATable = table;
        ANames = TableFields(ASource, table);
    }
    return true;
}
} // namespace

// ================================================================ cell table frame

TTDVDatasetFrame::TTDVDatasetFrame(QWidget *AParent) : QWidget(AParent)
{
    // Three check boxes decide which optional drop-downs take part: the section number, the X and
    // Y pair, and the elevation. Value, distance and depth have no check box because ReadControls
    // requires them.
    auto *main = new QVBoxLayout(this);
    auto *gbSort = new QGroupBox(QStringLiteral("Database Sorting"), this);
    auto *lSort = new QGridLayout(gbSort);
    chkID = new QCheckBox(QStringLiteral("Number defining Model Sections"), gbSort);
    cbbID = DropDown(gbSort);
    lSort->addWidget(chkID, 0, 0);
    lSort->addWidget(cbbID, 0, 1);
    main->addWidget(gbSort);
    auto *gbPos = new QGroupBox(QStringLiteral("Positions"), this);
    auto *lPos = new QGridLayout(gbPos);
    chUTMs = new QCheckBox(QStringLiteral("UTM's from Data Source (Alternatively from Sections Source)"), gbPos);
    lX = new QLabel(QStringLiteral("X"), gbPos);
    lY = new QLabel(QStringLiteral("Y"), gbPos);
    cbbX = DropDown(gbPos);
    cbbY = DropDown(gbPos);
    chkElevation = new QCheckBox(QStringLiteral("Elevation of the Terrain (not the Individual Data!) "), gbPos);
    cbbElevation = DropDown(gbPos);
    lPos->addWidget(chUTMs, 0, 0, 1, 2);
    lPos->addWidget(lX, 1, 0);
    lPos->addWidget(cbbX, 1, 1);
    lPos->addWidget(lY, 2, 0);
    lPos->addWidget(cbbY, 2, 1);
    lPos->addWidget(chkElevation, 3, 0);
    lPos->addWidget(cbbElevation, 3, 1);
    main->addWidget(gbPos);
    auto *gbValues = new QGroupBox(QStringLiteral("2D Data Values and Section Positioning"), this);
    auto *lValues = new QGridLayout(gbValues);
    cbbValue = DropDown(gbValues);
    cbbDistance = DropDown(gbValues);
    cbbDepth = DropDown(gbValues);
    lValues->addWidget(new QLabel(QStringLiteral("Value (e.g. Resistivity)"), gbValues), 0, 0);
    lValues->addWidget(cbbValue, 0, 1);
    lValues->addWidget(new QLabel(QStringLiteral("Distance along Model Section"), gbValues), 1, 0);
    lValues->addWidget(cbbDistance, 1, 1);
    lValues->addWidget(new QLabel(QStringLiteral("Depth below Terrain"), gbValues), 2, 0);
    lValues->addWidget(cbbDepth, 2, 1);
    main->addWidget(gbValues);
    for (QCheckBox *c : {chkID, chUTMs, chkElevation})
        connect(c, &QCheckBox::toggled, this, [this] { UpdateStates(); });
    // toggled fires only on a change and the boxes start unchecked, so the first state has to be
    // set by hand.
    UpdateStates();
}

// Fills the drop-downs from the field list and then selects what the map already holds. The map is
// kept by pointer and not owned, so it has to outlive the frame's use of it. With a null map the
// lists stay as they are and ReadControls answers false.
void TTDVDatasetFrame::Initialize(TekKvDatasetTDVFieldInfo *ADatasetTDVFieldInfo, const QStringList &AFieldNames)
{
    FDatasetTDVFieldInfo = ADatasetTDVFieldInfo;
    FFieldNames = AFieldNames;
    if (FDatasetTDVFieldInfo) {
        for (QComboBox *c : {cbbID, cbbX, cbbY, cbbElevation, cbbValue, cbbDistance, cbbDepth}) {
            c->clear();
            c->addItems(FFieldNames);
            // Adding items to an empty combo box selects the first one. Without this reset an
            // unmapped role would look as if the first field had been chosen, and ReadControls
            // would store it.
            c->setCurrentIndex(-1);
        }
        const TekKvDatasetTDVFieldInfo *m = FDatasetTDVFieldInfo;
        // A map without values leaves the drop-downs unselected and the check boxes untouched.
        if (m->HasValues()) {
            InitCombo(m->FieldNameX, cbbX, nullptr);
            InitCombo(m->FieldNameY, cbbY, nullptr);
            InitCombo(m->FieldNameValue, cbbValue, nullptr);
            InitCombo(m->FieldNameDistance, cbbDistance, nullptr);
            InitCombo(m->FieldNameDepth, cbbDepth, nullptr);
            InitCombo(m->FieldNameZ, cbbElevation, chkElevation);
            InitCombo(m->FieldNameID, cbbID, chkID);
            // The check box is the inverse of the stored flag: UseProfileCoords false means that X
            // and Y come from this table, so the box is checked.
            chUTMs->setChecked(!m->UseProfileCoords);
        }
    }
    UpdateStates();
}

// Sets each drop-down from its check box. It can be called at any time because it reads only the
// check boxes and changes none of them.
void TTDVDatasetFrame::UpdateStates()
{
    cbbElevation->setEnabled(chkElevation->isChecked() && chkElevation->isEnabled());
    cbbID->setEnabled(chkID->isChecked() && chkID->isEnabled());
    for (QWidget *w : {static_cast<QWidget *>(cbbX), static_cast<QWidget *>(cbbY), static_cast<QWidget *>(lX),
                       static_cast<QWidget *>(lY)})
        w->setEnabled(chUTMs->isChecked());
}

// Leaves only value, distance and depth to be mapped. With chUTMs cleared, ReadControls stores
// UseProfileCoords as true, so the coordinates have to come from the sections source. Call it
// after Initialize, which may check these boxes again from the stored map.
void TTDVDatasetFrame::DisableAdditionalFields()
{
    for (QCheckBox *c : {chkID, chUTMs, chkElevation}) {
        c->setChecked(false);
        c->setEnabled(false);
    }
    cbbID->setEnabled(false);
    cbbElevation->setEnabled(false);
    UpdateStates();
}

// Makes every check before the first write, so a missing field leaves the map as it was. It does
// not touch FieldNameTable, which the source frame stores in DoValidate.
bool TTDVDatasetFrame::ReadControls()
{
    if (!FDatasetTDVFieldInfo)
        return false;
    if (MissingField(cbbDistance, QStringLiteral("Distance")) || MissingField(cbbDepth, QStringLiteral("Depth"))
        || MissingField(cbbValue, QStringLiteral("Value")))
        return false;
    if (chkID->isChecked() && MissingField(cbbID, QStringLiteral("ID")))
        return false;
    // X, Y and the elevation are checked and stored only when the coordinates come from this
    // table. With chUTMs off, a checked elevation is neither asked for nor stored.
    if (chUTMs->isChecked()) {
        if (MissingField(cbbX, QStringLiteral("UTMX")) || MissingField(cbbY, QStringLiteral("UTMY")))
            return false;
        if (chkElevation->isChecked() && MissingField(cbbElevation, QStringLiteral("Elevation")))
            return false;
    }
    TekKvDatasetTDVFieldInfo *m = FDatasetTDVFieldInfo;
    // The optional names are emptied first, so an option that is now off leaves no old name
    // behind. Example: with chkID on and "LINE" chosen but chUTMs off, the map ends with ID
    // "LINE", empty X, Y and Z, and UseProfileCoords true.
    m->FieldNameZ.clear();
    m->FieldNameID.clear();
    m->FieldNameX.clear();
    m->FieldNameY.clear();
    m->FieldNameDistance = cbbDistance->currentText();
    m->FieldNameDepth = cbbDepth->currentText();
    m->FieldNameValue = cbbValue->currentText();
    if (chkID->isChecked())
        m->FieldNameID = cbbID->currentText();
    if (chUTMs->isChecked()) {
        m->UseProfileCoords = false;
        m->FieldNameX = cbbX->currentText();
        m->FieldNameY = cbbY->currentText();
        if (chkElevation->isChecked())
            m->FieldNameZ = cbbElevation->currentText();
    } else {
        m->UseProfileCoords = true;
    }
    return true;
}

// ================================================================ sections table frame

TTDVProfileUTMsFrame::TTDVProfileUTMsFrame(QWidget *AParent) : QWidget(AParent)
{
    // The sections table needs X and Y. The section number is optional and has the only check box.
    auto *main = new QVBoxLayout(this);
    auto *gb = new QGroupBox(QStringLiteral("Assign Fields"), this);
    auto *l = new QGridLayout(gb);
    chkID = new QCheckBox(QStringLiteral("Number Defining Model Sections"), gb);
    cbbID = DropDown(gb);
    cbbX = DropDown(gb);
    cbbY = DropDown(gb);
    l->addWidget(chkID, 0, 0);
    l->addWidget(cbbID, 0, 1);
    l->addWidget(new QLabel(QStringLiteral("X"), gb), 1, 0);
    l->addWidget(cbbX, 1, 1);
    l->addWidget(new QLabel(QStringLiteral("Y"), gb), 2, 0);
    l->addWidget(cbbY, 2, 1);
    main->addWidget(gb);
    connect(chkID, &QCheckBox::toggled, this, [this](bool AOn) { cbbID->setEnabled(AOn); });
    // The check box starts unchecked and has sent no signal yet, so the drop-down is disabled here
    // to match.
    cbbID->setEnabled(false);
}

// Works like the data table's Initialize: the lists are refilled, nothing is selected, and the
// stored names are then looked up. The map is not owned.
void TTDVProfileUTMsFrame::Initialize(TekKvDatasetTDVProfileFieldInfo *AInfo, const QStringList &AFieldNames)
{
    FProfileUTMFieldInfo = AInfo;
    FFieldNames = AFieldNames;
    if (FProfileUTMFieldInfo) {
        for (QComboBox *c : {cbbID, cbbX, cbbY}) {
            c->clear();
            c->addItems(FFieldNames);
            c->setCurrentIndex(-1);
        }
        if (FProfileUTMFieldInfo->HasValues()) {
            InitCombo(FProfileUTMFieldInfo->FieldNameX, cbbX, nullptr);
            InitCombo(FProfileUTMFieldInfo->FieldNameY, cbbY, nullptr);
            InitCombo(FProfileUTMFieldInfo->FieldNameID, cbbID, chkID);
        }
    }
    // Needed because toggled stays silent when InitCombo leaves the check box in the state it
    // already had.
    cbbID->setEnabled(chkID->isChecked());
}

// Checks first and writes afterwards, so False leaves the map unchanged. The table name is not set
// here: bSetFieldsProfilesClick stores it before the dialog opens.
bool TTDVProfileUTMsFrame::ReadControls()
{
    if (!FProfileUTMFieldInfo)
        return false;
    if (chkID->isChecked() && MissingField(cbbID, QStringLiteral("ID")))
        return false;
    if (MissingField(cbbX, QStringLiteral("UTMX")) || MissingField(cbbY, QStringLiteral("UTMY")))
        return false;
    // An unchecked box stores an empty name, and an empty name is what leaves the box unchecked
    // when the map is loaded again.
    FProfileUTMFieldInfo->FieldNameID = chkID->isChecked() ? cbbID->currentText() : QString();
    FProfileUTMFieldInfo->FieldNameX = cbbX->currentText();
    FProfileUTMFieldInfo->FieldNameY = cbbY->currentText();
    return true;
}

// ================================================================ the two mapping dialogs

namespace {
// Builds the part both mapping dialogs share. TFrame needs a constructor that takes the parent
// widget and a ReadControls() that answers bool. The buttons come back through the reference
// parameters, and the frame belongs to the dialog as its Qt child.
template <typename TFrame>
TFrame *MappingDialog(QDialog *ADialog, const QString &AName, const QString &ACaption, QPushButton *&AOK,
                      QPushButton *&ACancel)
{
    ADialog->setObjectName(AName);
    ADialog->setWindowTitle(ACaption);
    auto *main = new QVBoxLayout(ADialog);
    auto *frame = new TFrame(ADialog);
    main->addWidget(frame);
    auto *buttons = new QHBoxLayout;
    AOK = new QPushButton(QStringLiteral("OK"), ADialog);
    AOK->setDefault(true);
    ACancel = new QPushButton(QStringLiteral("Cancel"), ADialog);
    buttons->addStretch();
    buttons->addWidget(AOK);
    buttons->addWidget(ACancel);
    main->addLayout(buttons);
    QObject::connect(ACancel, &QPushButton::clicked, ADialog, &QDialog::reject);
    // OK closes the dialog only when ReadControls has stored the map; after a missing field it
    // stays open for correction. Cancel goes to reject without calling ReadControls, so it leaves
    // the map alone.
    QObject::connect(AOK, &QPushButton::clicked, ADialog, [ADialog, frame] {
        if (frame->ReadControls())
            ADialog->accept();
    });
    kvbhdlg::RestorePlacement(ADialog);
    return frame;
}
} // namespace

// Edits the map inside the dataset directly, so an accepted change is in the dataset at once,
// before the outer editor is confirmed.
TfKalvoraDatasetTDVTabularEditor::TfKalvoraDatasetTDVTabularEditor(QWidget *AParent, TekKvDatasetTDV *ADatasetTDV,
                                                                   const QStringList &AFieldNames)
    : QDialog(AParent)
{
    Frame = MappingDialog<TTDVDatasetFrame>(this, QStringLiteral("fKalvoraDatasetTDVTabularEditor"),
                                            QStringLiteral("TDV Tabular Editor"), bOK, bCancel);
    // Without a dataset the frame has no map, its ReadControls answers false, and so OK does not
    // close the dialog.
    if (!ADatasetTDV)
        return;
    Frame->Initialize(ADatasetTDV->DatasetTDVFieldInfo(), AFieldNames);
    // Has to follow Initialize, which could otherwise check the boxes again from the stored map.
    if (IsType(ADatasetTDV->GetSource(), TekKvSourceType::stERTXYZ))
        Frame->DisableAdditionalFields();
}

// The destructor runs for every way of closing, and the child widgets still exist at this point.
TfKalvoraDatasetTDVTabularEditor::~TfKalvoraDatasetTDVTabularEditor()
{
    kvbhdlg::SavePlacement(this);
}

// Like the tabular editor, but for the dataset's sections map. A null dataset again leaves a frame
// whose OK does nothing.
TfKalvoraDatasetTDVProfileUTMsEditor::TfKalvoraDatasetTDVProfileUTMsEditor(QWidget *AParent,
                                                                           TekKvDatasetTDV *ADatasetTDV,
                                                                           const QStringList &AFieldNames)
    : QDialog(AParent)
{
    Frame = MappingDialog<TTDVProfileUTMsFrame>(this, QStringLiteral("fKalvoraDatasetTDVProfileUTMsEditor"),
                                                QStringLiteral("TDV Tabular UTM's Editor"), bOK, bCancel);
    if (ADatasetTDV)
        Frame->Initialize(ADatasetTDV->DatasetTDVProfileFieldInfo(), AFieldNames);
}

TfKalvoraDatasetTDVProfileUTMsEditor::~TfKalvoraDatasetTDVProfileUTMsEditor()
{
    kvbhdlg::SavePlacement(this);
}

// ================================================================ source frame

TfrmTDVDatasetSourceFrame::TfrmTDVDatasetSourceFrame(QWidget *AParent)
    : QWidget(AParent), FSourceInfoProfiles(std::make_unique<TekKvSubSourceInfo>())
{
    // Two pages: the data source, whose file is only shown here, and the optional sections source,
    // which can be picked and removed here.
    auto *main = new QVBoxLayout(this);
    pcSources = new QTabWidget(this);
    main->addWidget(pcSources);

    tsData = new QWidget(pcSources);
    auto *lData = new QGridLayout(tsData);
    lLayers = new QLabel(QStringLiteral("Source (change in Dataset Editor):"), tsData);
    eLayers = new QLineEdit(tsData);
    eLayers->setReadOnly(true);
    eLayers->setEnabled(false);
    eLayers->setToolTip(QStringLiteral("Path to source file "));
    lLayersTableName = new QLabel(QStringLiteral("Name of table or view:"), tsData);
    cboLayersTableName = new QComboBox(tsData);
    // Editable, so that a name can be set as text without being in the list. Initialize depends on
    // this, as it fills the box through setEditText.
    cboLayersTableName->setEditable(true);
    bSetFieldsLayers = new QPushButton(QStringLiteral("Assign Fields"), tsData);
    lData->addWidget(lLayers, 0, 0);
    lData->addWidget(eLayers, 0, 1);
    lData->addWidget(lLayersTableName, 1, 0);
    lData->addWidget(cboLayersTableName, 1, 1);
    lData->addWidget(bSetFieldsLayers, 2, 1);
    pcSources->addTab(tsData, QStringLiteral("Data Source"));

    tsProfiles = new QWidget(pcSources);
    auto *lProf = new QGridLayout(tsProfiles);
    eProfiles = new QLineEdit(tsProfiles);
    eProfiles->setReadOnly(true);
    eProfiles->setToolTip(QStringLiteral("Path to source file with profile coordinates"));
    bProfilesLocal = new QPushButton(QStringLiteral("..."), tsProfiles);
    bProfilesLocal->setToolTip(QStringLiteral("Select profiles local file"));
    bProfilesRemove = new QPushButton(QStringLiteral("Remove"), tsProfiles);
    bProfilesRemove->setToolTip(QStringLiteral("Remove source"));
    lProfilesTableName = new QLabel(QStringLiteral("Name of table or view:"), tsProfiles);
    cboProfilesTableName = new QComboBox(tsProfiles);
    cboProfilesTableName->setEditable(true);
    cboProfilesTableName->setToolTip(QStringLiteral("Path to source file "));
    bSetFieldsProfiles = new QPushButton(QStringLiteral("Assign Fields"), tsProfiles);
    lProf->addWidget(new QLabel(QStringLiteral("Source (optional):"), tsProfiles), 0, 0);
    lProf->addWidget(eProfiles, 0, 1);
    lProf->addWidget(bProfilesLocal, 0, 2);
    lProf->addWidget(bProfilesRemove, 0, 3);
    lProf->addWidget(lProfilesTableName, 1, 0);
    lProf->addWidget(cboProfilesTableName, 1, 1);
    lProf->addWidget(bSetFieldsProfiles, 2, 1);
    pcSources->addTab(tsProfiles, QStringLiteral("Coordinates from Sections Source"));

    connect(bSetFieldsLayers, &QPushButton::clicked, this, [this] { bSetFieldsLayersClick(); });
    connect(bSetFieldsProfiles, &QPushButton::clicked, this, [this] { bSetFieldsProfilesClick(); });
    connect(bProfilesLocal, &QPushButton::clicked, this, [this] { bProfilesLocalClick(); });
    connect(bProfilesRemove, &QPushButton::clicked, this, [this] { bProfilesRemoveClick(); });
    // Each change of the table name decides anew whether the fields can be assigned. Code that
    // fills this box blocks its signals and calls UpdateProfiles itself when it is done.
    connect(cboProfilesTableName, &QComboBox::currentTextChanged, this, [this] { UpdateProfiles(); });
}

TfrmTDVDatasetSourceFrame::~TfrmTDVDatasetSourceFrame() = default;

// Stores both pointers without owning them and fills the pages by source mode. With a null dataset
// it stops early, and DoValidate and the field buttons then do nothing.
void TfrmTDVDatasetSourceFrame::Initialize(TekKvDatasetTDV *ADatasetTDV, TekKvSource *ASource)
{
    FDatasetTDV = ADatasetTDV;
    FSource = ASource;
    if (!FDatasetTDV)
        return;
    switch (FDatasetTDV->SourceMode()) {
    // In this mode there is no table or field to choose, so the data controls are disabled and the
    // sections page is hidden. DoValidate likewise returns before its field checks.
    case TekKvSourceModeTDV::smtGerda:
        for (QWidget *w : {static_cast<QWidget *>(lLayers), static_cast<QWidget *>(lLayersTableName),
                           static_cast<QWidget *>(cboLayersTableName), static_cast<QWidget *>(bSetFieldsLayers)})
            w->setEnabled(false);
        pcSources->setTabVisible(pcSources->indexOf(tsProfiles), false);
        break;
    case TekKvSourceModeTDV::smtTabular: {
        eLayers->setText(FDatasetTDV->SourceName());
        const TekKvSourceSubType sub = FSource ? FSource->SourceSubType() : TekKvSourceSubType::sstNone;
        // For CSV, ERT and text file sources the table name follows from the source, so the box
        // shows it and is locked. In the remaining case, which includes a null source, the user
        // may type a name and the box starts with the one in the field map.
        if (sub == TekKvSourceSubType::sstCSVCSV || sub == TekKvSourceSubType::sstCSVTXT) {
            cboLayersTableName->setEditText(FDatasetTDV->SourceName());
            cboLayersTableName->setEnabled(false);
        } else if (auto *ert = dynamic_cast<TekKvSourceERTXYZ *>(FSource)) {
            cboLayersTableName->setEditText(ert->TableName());
            cboLayersTableName->setEnabled(false);
        } else if (auto *ascii = dynamic_cast<TekKvSourceASCII *>(FSource)) {
            ascii->SetOpen(true);
            cboLayersTableName->setEditText(ascii->TableName());
            cboLayersTableName->setEnabled(false);
        } else {
            cboLayersTableName->setEditText(FDatasetTDV->DatasetTDVFieldInfo()->FieldNameTable);
        }
        // The frame edits this copy, so picking or removing a sections source does not reach the
        // dataset until DoValidate.
        FSourceInfoProfiles->Assign(FDatasetTDV->SourceInfoProfiles());
        FProfilesSource = nullptr;
        FillProfiles(nullptr);
        // FillProfiles(nullptr) looks the source up by its stored name, so what it finds was
        // registered before this frame changed anything. Marking it as existing keeps
        // DropProfilesSource from deleting it.
        FProfilesSourceUsingExisting = FProfilesSource != nullptr;
        break;
    }
    case TekKvSourceModeTDV::smtNone: break;
    }
    pcSources->setCurrentWidget(tsData);
    // FillProfiles blocks the signals of the table box, so the button and label states have to be
    // brought up to date here.
    UpdateProfiles();
}

// Shows the given source, or for nullptr the one FSourceInfoProfiles names. It also sets
// FProfilesSource, which becomes null when the name is empty or unknown.
void TfrmTDVDatasetSourceFrame::FillProfiles(TekKvSource *ASource)
{
    // Clearing and refilling would send currentTextChanged several times and run UpdateProfiles on
    // a half-filled box.
    cboProfilesTableName->blockSignals(true);
    cboProfilesTableName->clear();
    cboProfilesTableName->setEditable(true);
    cboProfilesTableName->setEditText(QString());
    eProfiles->clear();
    TekKvSource *s = ASource;
    if (!s) {
        TekKalvoraSourceManager *sources = KalvoraSourceManager();
        s = sources && !FSourceInfoProfiles->SourceName.isEmpty()
                ? sources->GetSource_Name(FSourceInfoProfiles->SourceName)
                : nullptr;
    }
    FProfilesSource = s;
    if (s) {
        eProfiles->setText(s->SourceDisplay());
        // A text file source lists the table its settings make of the file.
        if (auto *db = dynamic_cast<TekKvSourceDatabase *>(s); db && !IsType(s, TekKvSourceType::stCSV)) {
            QStringList tables;
            try {
                db->GetTableNames(tables);
            } catch (const std::exception &) {
                // A failed listing is only logged. The box then offers what was listed, possibly
                // nothing, and the rest of the page stays usable.
                LogCaught(QStringLiteral("TfrmTDVDatasetSourceFrame"), QStringLiteral("GetTableNames"));
            }
            // A database offers its tables as a fixed choice. A stored name that is not among them
            // gives index -1: nothing is selected, and DoValidate reports the missing table.
            cboProfilesTableName->setEditable(false);
            cboProfilesTableName->addItems(tables);
            cboProfilesTableName->setCurrentIndex(int(tables.indexOf(FSourceInfoProfiles->TableName)));
        } else {
            // With no table list to offer, the stored name becomes the only entry, and it may be
            // empty.
            cboProfilesTableName->addItem(FSourceInfoProfiles->TableName);
            cboProfilesTableName->setCurrentIndex(0);
        }
    }
    cboProfilesTableName->blockSignals(false);
}

// Sets the table box and the field button to suit the sections source. It looks the source up by
// the stored name, so FSourceInfoProfiles must be current before the call.
void TfrmTDVDatasetSourceFrame::UpdateProfiles()
{
    TekKalvoraSourceManager *sources = KalvoraSourceManager();
    TekKvSource *known = sources && !FSourceInfoProfiles->SourceName.isEmpty()
                             ? sources->GetSource_Name(FSourceInfoProfiles->SourceName)
                             : nullptr;
    if (known) {
        const bool on = !IsType(known, TekKvSourceType::stCSV) && !IsType(known, TekKvSourceType::stGeoSoft);
        lProfilesTableName->setEnabled(on);
        cboProfilesTableName->setEnabled(on);
        if (!on) {
            // This method is connected to the box's text change, so clearing it with signals on
            // would call the method again from within itself.
            cboProfilesTableName->blockSignals(true);
            cboProfilesTableName->clear();
            cboProfilesTableName->setEditText(QString());
            cboProfilesTableName->blockSignals(false);
        }
    }
    // These kinds enable the field button without a table name; others need one. Example: an
    // Access source with an empty table box keeps the button off, and choosing a table turns it
    // on. For a text file, ListFields still asks for the name when the button is pressed.
    const bool tableless =
        FProfilesSource
        && (IsType(FProfilesSource, TekKvSourceType::stCSV) || IsType(FProfilesSource, TekKvSourceType::stGeoSoft)
            || IsType(FProfilesSource, TekKvSourceType::stERTXYZ)
            || IsType(FProfilesSource, TekKvSourceType::stASCIIFile));
    bSetFieldsProfiles->setEnabled(!eProfiles->text().isEmpty() && FProfilesSource
                                   && (tableless || !cboProfilesTableName->currentText().isEmpty()));
}

// Forgets the sections source and deletes it from the project only if this frame added it. It
// changes the frame's copy and not the controls, so callers follow it with FillProfiles and
// UpdateProfiles.
void TfrmTDVDatasetSourceFrame::DropProfilesSource()
{
    if (FProfilesSource && !FProfilesSourceUsingExisting)
        if (TekKalvoraSourceManager *sources = KalvoraSourceManager())
            sources->DeleteSource(FProfilesSource);
    // Cleared together with the names: the pointer must not be used after DeleteSource, and a name
    // left behind would make FillProfiles search for the source again.
    FProfilesSource = nullptr;
    FProfilesSourceUsingExisting = false;
    FSourceInfoProfiles->SourceName.clear();
    FSourceInfoProfiles->TableName.clear();
}

// For closing without OK. A source the project already had is left alone, together with the
// reference to it.
void TfrmTDVDatasetSourceFrame::DropOwnSource()
{
    if (FProfilesSource && !FProfilesSourceUsingExisting)
        DropProfilesSource();
}

// The order matters: FillProfiles(nullptr) searches by the stored name, so a name that was not yet
// cleared would bring the removed source back.
void TfrmTDVDatasetSourceFrame::bProfilesRemoveClick()
{
    DropProfilesSource();
    FillProfiles(nullptr);
    UpdateProfiles();
}

// Replaces the sections source with one for a chosen file. A source already registered for that
// file is reused; otherwise a new one is added and counts as the frame's own until the dialog
// closes.
void TfrmTDVDatasetSourceFrame::bProfilesLocalClick()
{
    DropProfilesSource();
    // The old source is gone: show that at once, also when the file dialog is cancelled.
    FillProfiles(nullptr);
    UpdateProfiles();
    TqmRegistry *reg = ProgramRegistry();
    TFileNameQuestion q;
    q.Title = QStringLiteral("Open");
    q.NameFilters = {QStringLiteral("CSV File (*.csv *.txt)"), QStringLiteral("Access Database (*.mdb *.accdb)"),
                     QStringLiteral("SQLite Database (*.sqlite *.db)"),
                     QStringLiteral("Firebird Database (*.gdb *.fdb)"),
                     QStringLiteral("All Supported Files (*.mdb *.accdb *.sqlite *.db *.gdb *.fdb *.csv *.txt)")};
    q.FilterIndex = 5;
    q.Directory =
        reg ? reg->GetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("LastDirSource"), QDir::currentPath())
            : QDir::currentPath();
    if (!AskFileName(q))
        return;
    const QString file = q.FileName.trimmed();
    if (file.isEmpty())
        return;
    // The folder is remembered only once a file has been chosen, so cancelling keeps the earlier
    // one.
    if (reg)
        reg->SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("LastDirSource"),
                      QFileInfo(file).absolutePath());
    // Lower case makes the comparison independent of how the file is spelled: "LINES.MDB" becomes
    // "mdb" and gives an Access source. Any extension not listed below, csv and txt included, is
    // taken as a text file.
    const QString ext = QFileInfo(file).suffix().toLower();
    TekKvSourceType type = TekKvSourceType::stASCIIFile;
    TekKvSourceSubType sub = TekKvSourceSubType::sstASCIIFile;
    if (ext == QLatin1String("mdb") || ext == QLatin1String("accdb") || ext == QLatin1String("sqlite")
        || ext == QLatin1String("db")) {
        // SQLite files share the Access source type, so the rest of the program sees the same type
        // for both.
        type = TekKvSourceType::stAccess;
        sub = TekKvSourceSubType::sstAccess;
    } else if (ext == QLatin1String("fdb") || ext == QLatin1String("gdb")) {
        type = TekKvSourceType::stFirebird;
        sub = TekKvSourceSubType::sstFirebird;
    }
    TekKalvoraSourceManager *sources = KalvoraSourceManager();
    if (!sources)
        return;
    TekKvSource *found = nullptr;
    if (type == TekKvSourceType::stFirebird) {
        found = sources->GetSource_SourceSubType(QStringLiteral("localhost:") + file, TekKvSourceSubType::sstFirebird);
        if (!found)
            found =
                sources->GetSource_SourceSubType(QStringLiteral("127.0.0.1:") + file, TekKvSourceSubType::sstFirebird);
    } else {
        found = sources->GetSource_Source(file);
    }
    if (found) {
        FProfilesSource = found;
        // A reused source belongs to the project, so neither Remove nor Cancel may delete it.
        FProfilesSourceUsingExisting = true;
    } else {
        TekKvSource *s = sources->AddNewSource(type);
        if (!s)
            return;
        // The sections reference holds a source by name, so the name has to be unique for
        // GetSource_Name to find this one again.
        s->SetSourceName(sources->GetUniqueName(QFileInfo(file).fileName()));
        s->SetSourceType(type);
        s->SetSourceSubType(sub);
        // Firebird takes host and database separately; the other kinds take the file path as their
        // source string.
        if (auto *fb = dynamic_cast<TekKvSourceFirebird *>(s)) {
            fb->SetHostName(QStringLiteral("127.0.0.1"));
            fb->SetDatabase(file);
        } else {
            s->SetSource(file);
        }
        if (auto *ascii = dynamic_cast<TekKvSourceASCII *>(s)) {
            // The form gets the address of the source's own settings, so it edits them in place.
            // The source is kept however the form is closed.
            TfrmASCIISourceSettingsForm form(this, file, &ascii->SourceASCIISettings());
            form.exec();
        }
        FProfilesSource = s;
        // From here on the source counts as the frame's own, and Remove, another pick or closing
        // without OK deletes it.
        FProfilesSourceUsingExisting = false;
    }
    // Has to come before the two calls below, because UpdateProfiles finds the source by this
    // name.
    FSourceInfoProfiles->SourceName = FProfilesSource->SourceName();
    FillProfiles(FProfilesSource);
    UpdateProfiles();
}

// Brings the page with the problem to the front before the message, so the user sees the control
// concerned. It answers false so that checks can return its result directly.
bool TfrmTDVDatasetSourceFrame::Fail(QWidget *APage, QWidget *AFocus, const QString &AText)
{
    pcSources->setCurrentWidget(APage);
    AFocus->setFocus();
    kvbhdlg::Inform(AText);
    return false;
}

// Writes the table names and the sections reference into the dataset first and checks them
// afterwards. A failed check therefore leaves the dataset changed, and the editor's done() undoes
// this if the dialog is then cancelled.
bool TfrmTDVDatasetSourceFrame::DoValidate()
{
    if (!FDatasetTDV)
        return false;
    // The name is taken from the source itself, so the reference matches what the source is called
    // now.
    if (FProfilesSource)
        FSourceInfoProfiles->SourceName = FProfilesSource->SourceName();
    TekKvDatasetTDVFieldInfo *map = FDatasetTDV->DatasetTDVFieldInfo();
    map->FieldNameTable = cboLayersTableName->currentText();
    FSourceInfoProfiles->TableName = cboProfilesTableName->currentText();
    FDatasetTDV->SourceInfoProfiles()->Assign(FSourceInfoProfiles.get());
    if (FDatasetTDV->SourceMode() == TekKvSourceModeTDV::smtGerda)
        return true;
    TekKalvoraSourceManager *sources = KalvoraSourceManager();
    TekKvSource *known = sources && !FSourceInfoProfiles->SourceName.isEmpty()
                             ? sources->GetSource_Name(FSourceInfoProfiles->SourceName)
                             : nullptr;
    // Only a sections source that is still registered is checked. CSV is exempt because
    // UpdateProfiles empties and disables its table box.
    if (known && !IsType(known, TekKvSourceType::stCSV) && FSourceInfoProfiles->TableName.isEmpty())
        return Fail(tsProfiles, cboProfilesTableName, QStringLiteral("Table or view name is missing"));
    const QString noUTM = QStringLiteral("Please choose UmtX and UtmY fields from either data or sections source");
    if (!map->HasValues())
        return Fail(tsData, bSetFieldsLayers, QStringLiteral("Field definitions for data are missing"));
    // Coordinates must come from exactly one place. With UseProfileCoords set, both a sections
    // source and its field map are needed.
    if (map->UseProfileCoords) {
        if (!FProfilesSource || !FDatasetTDV->DatasetTDVProfileFieldInfo()->HasValues())
            return Fail(tsProfiles, bProfilesLocal, noUTM);
        return true;
    }
    // With X and Y mapped in the data table, a sections source would be a second origin for the
    // same coordinates, so it has to be removed first.
    if (map->HasUTMs()) {
        if (!FProfilesSource)
            return true;
        return Fail(tsProfiles, bProfilesRemove,
                    QStringLiteral("If choosing UmtX and UtmY fields from data source, sections source cannot be "
                                   "used. Please remove sections source"));
    }
    // Reached when the map asks for coordinates from the data table but names no X and Y fields.
    return Fail(tsProfiles, bProfilesLocal, noUTM);
}

// The table name from ListFields only serves to read the field names. DoValidate stores the name
// from the box later.
void TfrmTDVDatasetSourceFrame::bSetFieldsLayersClick()
{
    if (!FDatasetTDV)
        return;
    QStringList names;
    QString table;
    if (!ListFields(FSource, cboLayersTableName, true, names, table))
        return;
    TfKalvoraDatasetTDVTabularEditor dlg(this, FDatasetTDV, names);
    dlg.exec();
}

void TfrmTDVDatasetSourceFrame::bSetFieldsProfilesClick()
{
    if (!FDatasetTDV)
        return;
    QStringList names;
    QString table;
    if (!ListFields(FProfilesSource, cboProfilesTableName, false, names, table))
        return;
    // The mapping frame writes only the three field names, so the table name is stored here. It is
    // empty for a CSV source.
    FDatasetTDV->DatasetTDVProfileFieldInfo()->FieldNameTable = table;
    TfKalvoraDatasetTDVProfileUTMsEditor dlg(this, FDatasetTDV, names);
    dlg.exec();
}

// ================================================================ the dialog

TfKalvoraDatasetTDVEditor::TfKalvoraDatasetTDVEditor(QWidget *AParent) : QDialog(AParent)
{
    SetHelpContext(this, 10249);
    setObjectName(QStringLiteral("fKalvoraDatasetTDVEditor"));
    setWindowTitle(QStringLiteral("TDV Models Dataset (2D Geophysics)"));
    auto *main = new QVBoxLayout(this);
    Frame = new TfrmTDVDatasetSourceFrame(this);
    main->addWidget(Frame);
    frExtent = new TfrKalvoraExtent(this);
    frExtent->gbMapping->setTitle(QStringLiteral("Extent"));
    cbExtentFixed = new QCheckBox(QStringLiteral("Fixed Extent"), this);
    mSQLWhere = new QPlainTextEdit(this);
    mSQLWhere->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    main->addWidget(frExtent);
    main->addWidget(cbExtentFixed);
    main->addWidget(new QLabel(QStringLiteral("Additional \"WHERE\" conditions (optional)"), this));
    main->addWidget(mSQLWhere);
    auto *buttons = new QHBoxLayout;
    bPreviewData = new QPushButton(QStringLiteral("Preview Data..."), this);
    bPreviewSQL = new QPushButton(QStringLiteral("Preview SQL..."), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(bPreviewData);
    buttons->addWidget(bPreviewSQL);
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    main->addLayout(buttons);
    // Follows only later changes of the check box. SetDatasetTDV sets the first state itself,
    // because toggled is silent when the value stays the same.
    connect(cbExtentFixed, &QCheckBox::toggled, this, [this](bool AOn) { frExtent->SetEnabled(AOn); });
    connect(bPreviewData, &QPushButton::clicked, this, [this] { bPreviewDataClick(); });
    connect(bPreviewSQL, &QPushButton::clicked, this, [this] { bPreviewSQLClick(); });
    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    kvbhdlg::RestorePlacement(this);
}

TfKalvoraDatasetTDVEditor::~TfKalvoraDatasetTDVEditor()
{
    kvbhdlg::SavePlacement(this);
}

// Takes the dataset, not owned, and saves what done() needs for putting it back. A null value only
// clears the pointer, after which OK and the previews do nothing.
void TfKalvoraDatasetTDVEditor::SetDatasetTDV(TekKvDatasetTDV *AValue)
{
    FDatasetTDV = AValue;
    if (!FDatasetTDV)
        return;
    // The copy is taken before the frame is filled, so it holds the state from before any edit.
    // The metadata flag and the stored extent are kept beside it because done() sets them
    // separately after Assign.
    FOriginal = std::make_unique<TekKvDatasetTDV>();
    FOriginal->Assign(FDatasetTDV);
    FOriginalMetaDataMustUpdate = FDatasetTDV->MetaDataMustUpdate();
    FOriginalExtent.Assign(&FDatasetTDV->ExtentFixed());
    cbExtentFixed->setChecked(FDatasetTDV->ExtentIsFixed());
    frExtent->InitControls(FDatasetTDV->GetExtent());
    kvbhdlg::DelimitedToMemo(mSQLWhere, FDatasetTDV->SQLWhere);
    frExtent->SetEnabled(cbExtentFixed->isChecked());
    Frame->Initialize(FDatasetTDV, FDatasetTDV->GetSource());
}

// The extent the previews use: the values in the controls when the extent is fixed, even if not
// yet confirmed, else the scene extent of the project. The dataset itself is not changed.
TqmExtent TfKalvoraDatasetTDVEditor::PreviewExtent() const
{
    TqmExtent extent;
    if (cbExtentFixed->isChecked())
        frExtent->ReadControls(extent);
    else
        extent.Assign(&ProjectSettings()->SceneExtent());
    return extent;
}

// Previews with the extent and conditions now in the controls. Field maps accepted in the mapping
// dialogs are already in the dataset, but a table name typed in the frame gets there only through
// DoValidate.
void TfKalvoraDatasetTDVEditor::bPreviewSQLClick()
{
    if (!FDatasetTDV)
        return;
    const QString where = kvbhdlg::MemoToDelimited(mSQLWhere);
    try {
        // Building the SQL and showing it are both inside the try, so a failure in either ends in
        // a message and the editor stays open with its entries.
        kvbhdlg::ShowPreviewSQL(FDatasetTDV->PreviewSQLLines(PreviewExtent(), where));
    } catch (const std::exception &ex) {
        LogCaught(QStringLiteral("TfKalvoraDatasetTDVEditor"), QStringLiteral("PreviewSQL"));
        AskUser(QString::fromUtf8(ex.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

// Passes the same extent and conditions as the SQL preview, but fetches the data. An error is
// reported and leaves the editor open.
void TfKalvoraDatasetTDVEditor::bPreviewDataClick()
{
    if (!FDatasetTDV)
        return;
    const QString where = kvbhdlg::MemoToDelimited(mSQLWhere);
    try {
        kvbhdlg::ShowPreviewData(FDatasetTDV->GetData(PreviewExtent(), where));
    } catch (const std::exception &ex) {
        LogCaught(QStringLiteral("TfKalvoraDatasetTDVEditor"), QStringLiteral("PreviewData"));
        AskUser(QString::fromUtf8(ex.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

// Each failed check returns before accept(), so the dialog stays open. The extent, its flag and
// the conditions are written only after all checks have passed.
void TfKalvoraDatasetTDVEditor::bOKClick()
{
    if (!FDatasetTDV)
        return;
    // Minimum and maximum are checked only for a fixed extent with values in its controls;
    // otherwise this check is skipped.
    if (cbExtentFixed->isChecked() && frExtent->Populated() && !frExtent->ValidateMinMax())
        return;
    if (!Frame->DoValidate())
        return;
    FDatasetTDV->SetExtentIsFixed(cbExtentFixed->isChecked());
    // The extent is stored even when it is not fixed; the flag set above records whether it is.
    frExtent->ReadControls(FDatasetTDV->ExtentFixed());
    FDatasetTDV->SQLWhere = kvbhdlg::MemoToDelimited(mSQLWhere);
    FDatasetTDV->SetMetaDataMustUpdate(true);
    accept();
}

// Accept, Cancel, Escape and the window's close button all end here, which makes it the one place
// for undoing. Only the Accepted result skips the undoing.
void TfKalvoraDatasetTDVEditor::done(int AResult)
{
    if (AResult != QDialog::Accepted && FDatasetTDV && FOriginal) {
        // Deletes the source the frame added. The references restored by the next step were saved
        // before that source was added, so they do not name it.
        Frame->DropOwnSource();
        // Takes back what the mapping dialogs and a failed DoValidate have written into the
        // dataset.
        FDatasetTDV->Assign(FOriginal.get());
        FDatasetTDV->SetMetaDataMustUpdate(FOriginalMetaDataMustUpdate);
        // Assign takes the effective extent; the stored one is put back as it was.
        FDatasetTDV->ExtentFixed().Assign(&FOriginalExtent);
    }
    QDialog::done(AResult);
}

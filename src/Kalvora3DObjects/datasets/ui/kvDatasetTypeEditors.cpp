/*
 * Dialogs that edit the settings peculiar to one kind of dataset: tables, voxels, vector themes,
 * pictures and seismic files. A shared base class supplies the form, a row for extra buttons and
 * OK/Cancel; a derived class adds its controls, takes its dataset through a setter and supplies
 * the check and the write-back. On OK the base runs Validate, then WriteDataset, then closes, so a
 * failed check leaves the dialog open. The setters fill the controls at once, except for vector
 * themes, which wait for the first show because their source must be opened first. The previews
 * are handed the present contents of the controls, so a query can be tried before OK. Helpers in
 * the unnamed namespaces hold the rules for extents, field combos and WHERE conditions that
 * several dialogs need.
 */
#include "kvDatasetTypeEditors.h"
#include "qmHelp.h"

#include "kvDatasetFiles.h"
#include "kvDatasetSegy.h"
#include "kvDatasetTabular.h"
#include "kvDatasetVectorTheme.h"
#include "kvDatasetVoxels.h"
#include "kvExtentFrame.h"
#include "kvKalvoraSettings.h"
#include "kvModelDB.h"
#include "kvModelDBWidgets.h"
#include "kvSourceASCII.h"
#include "kvSourceRemote.h"

#include "dataset/kvDataSet.h"
#include "kvKalvoraGlobal.h"
#include "qmWorldFile.h"
#include "qmWorldFileEditor.h"
#include "kvSQLDialects.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {
// "Fixed Extent" and its extent frame (group ACaption); the frame takes
// input only while the box is checked.
void TeMakeExtent(QWidget *AParent, const QString &ACaption, QCheckBox *&AFixed, TfrKalvoraExtent *&AFrame)
{
    // Both widgets are handed back through the reference parameters and are not put in a layout
    // here; the caller decides where they go. AParent owns them until a layout moves them to
    // another parent.
    AFixed = new QCheckBox(QStringLiteral("Fixed Extent"), AParent);
    AFixed->setObjectName(QStringLiteral("cbExtentFixed"));
    AFrame = new TfrKalvoraExtent(AParent);
    AFrame->gbMapping->setTitle(ACaption);
    // The lambda keeps a copy of the pointer, not the reference parameter, which is gone once this
    // function returns. The frame is also the connection's context object, so the connection ends
    // with the frame.
    TfrKalvoraExtent *frame = AFrame;
    QObject::connect(AFixed, &QCheckBox::toggled, AFrame, [frame](bool AOn) { frame->SetEnabled(AOn); });
}

// The dataset's current extent: the fixed one, else the scene extent.
void TeFillExtent(QCheckBox *AFixed, TfrKalvoraExtent *AFrame, const TekKvDataset *ADataset)
{
    // ExtentIsFixed decides both the box and the numbers, so an unfixed dataset shows the scene
    // extent as a starting point when the user checks the box.
    AFixed->setChecked(ADataset->ExtentIsFixed());
    AFrame->InitControls(ADataset->ExtentIsFixed() ? ADataset->ExtentFixed() : ProjectSettings()->SceneExtent());
    // Needed besides the toggled connection: setChecked emits nothing when the state stays the
    // same, so a new, unchecked box set to unchecked would leave the frame as it was built.
    AFrame->SetEnabled(AFixed->isChecked());
}

// A fixed, populated extent must pass the frame's own check (it says why).
bool TeValidateExtent(const QCheckBox *AFixed, TfrKalvoraExtent *AFrame)
{
    // The three parts are tried from left to right, so the frame's own check, which may show a
    // message, runs only for a checked box with a populated frame. An unchecked box or an
    // unpopulated frame passes.
    return !AFixed->isChecked() || !AFrame->Populated() || AFrame->ValidateMinMax();
}

void TeWriteExtent(const QCheckBox *AFixed, const TfrKalvoraExtent *AFrame, TekKvDataset *ADataset)
{
    // The flag and the numbers are stored independently: the frame's coordinates go into
    // ExtentFixed even with the box off, so the flag alone tells whether they count.
    ADataset->SetExtentIsFixed(AFixed->isChecked());
    AFrame->ReadControls(ADataset->ExtentFixed());
}

// The extent previews filter on: the frame's while fixed, else the scene's.
TqmExtent TePreviewExtent(const QCheckBox *AFixed, const TfrKalvoraExtent *AFrame)
{
    // Returned by value, so a preview works on its own extent and the scene extent in the project
    // settings is not touched.
    TqmExtent e;
    if (AFixed->isChecked())
        AFrame->ReadControls(e);
    else
        e = ProjectSettings()->SceneExtent();
    return e;
}
// The memo's lines that are not empty, in the stored form of a condition.
QString MemoWhere(const QPlainTextEdit *AMemo)
{
    // Each line is trimmed before it is kept. A memo with "area>200", a blank line and "
    // perimeter>100 " gives the two conditions "area>200" and "perimeter>100"; an empty memo gives
    // an empty list.
    QStringList lines;
    for (const QString &l : AMemo->toPlainText().split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            lines << l.trimmed();
    // The counterpart of SQLWhereTextToLines, which the dialogs use to fill the memo. Both
    // directions have to go through this pair, or a stored condition would not come back as the
    // lines the user typed.
    return SQLWhereLinesToText(lines);
}

} // namespace

// ---------------------------------------------------------------- base

TfKalvoraDatasetTypeEditor::TfKalvoraDatasetTypeEditor(QWidget *AParent, const QString &AName, const QString &ACaption)
    : QDialog(AParent)
{
    // AName becomes the object name before the registry is asked for this dialog's values below,
    // so that call already sees a named dialog.
    setObjectName(AName);
    setWindowTitle(ACaption);
    auto *main = new QVBoxLayout(this);
    // The form and the button row stay empty here. Derived constructors fill them through Form()
    // and ExtraButtons(), and OK/Cancel stay at the bottom because they are added last.
    FForm = new QFormLayout;
    main->addLayout(FForm);
    FExtraButtons = new QHBoxLayout;
    main->addLayout(FExtraButtons);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    main->addWidget(buttons);
    // Goes to bOKClick and not straight to accept, so that the derived class can refuse to close.
    // Cancel goes to reject and bypasses both the check and the write-back.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { bOKClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // This runs inside the base constructor, when the controls of the derived class do not exist
    // yet; only the dialog itself and the buttons made above can be affected. A null registry is
    // tolerated.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfKalvoraDatasetTypeEditor::~TfKalvoraDatasetTypeEditor()
{
    // The derived part is already destroyed here, but the child widgets still exist, since Qt
    // deletes them in the destructors of the base classes that follow.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

void TfKalvoraDatasetTypeEditor::bOKClick()
{
    // Validate comes first and tells the user what is wrong, so the return needs no message of its
    // own. The dataset is written before accept, so whoever waits for exec() finds the new
    // settings in place when it returns.
    if (!Validate())
        return;
    WriteDataset();
    accept();
}

// ---------------------------------------------------------------- table

namespace {
// Field types a coordinate can have, and those an identifier can have.
const TFieldTypeSet TabNumericTypes{TFieldType::ftSmallint, TFieldType::ftInteger, TFieldType::ftWord,
                                    TFieldType::ftFloat};
// Text is allowed here and ftFloat is not, the reverse of the numeric set. An ftInteger column is
// thus offered for coordinates and identifiers, an ftFloat column only for coordinates and an
// ftString column only for identifiers.
const TFieldTypeSet TabIdTypes{TFieldType::ftString, TFieldType::ftWideString, TFieldType::ftSmallint,
                               TFieldType::ftInteger, TFieldType::ftWord};

// Decides which page the tabular dialog shows. A subtype not listed, sstNone for a missing source
// included, gives false and so leads to the page with field and table names.
bool TabIsModelDatabase(TekKvSourceSubType ASub)
{
    switch (ASub) {
    case TekKvSourceSubType::sstAccessModel:
    case TekKvSourceSubType::sstFirebirdModel:
    case TekKvSourceSubType::sstMSSQLModel:
    case TekKvSourceSubType::sstNbAccessModel:
    case TekKvSourceSubType::sstNbFirebirdModel:
    case TekKvSourceSubType::sstNbMSSQLModel: return true;
    default: return false;
    }
}

// Appends the names not yet in AInto (letter case ignored).
void TabMerge(QStringList &AInto, const QStringList &ANames)
{
    // The spelling that came first is kept: merging "x" and "Depth" into a list with "X" gives
    // "X", "Depth". As AInto is asked again for each name, duplicates within ANames are dropped as
    // well.
    for (const QString &n : ANames)
        if (!AInto.contains(n, Qt::CaseInsensitive))
            AInto << n;
}

// One field combo: the names (an empty first entry for Z and ID), the stored
// name selected (or the first entry), else the default name tried so.
void TabFillFieldCombo(QComboBox *ACombo, const QStringList &ANames, bool AOptional, const QString &AStored,
                       const QString &ADefault)
{
    ACombo->clear();
    // The constructor makes these combos editable. Once the real field names are known, the user
    // may only pick from them.
    ACombo->setEditable(false);
    if (AOptional)
        ACombo->addItem(QString());
    ACombo->addItems(ANames);
    // Qt makes the first item current when a list is filled, which would look like a choice and
    // keep the default name below from being tried.
    ACombo->setCurrentIndex(-1); // nothing chosen until a name is
    const auto select = [ACombo](const QString &AName) {
        if (AName.isEmpty() || ACombo->count() == 0)
            return;
        const int i = ACombo->findText(AName, Qt::MatchFixedString);
        // A name that is not listed falls to entry 0. With AOptional that is the empty entry;
        // without it, it is the first field, so X and Y show some field whenever a name was stored
        // and the list is not empty.
        ACombo->setCurrentIndex(i >= 0 ? i : 0);
    };
    select(AStored);
    // The default counts only while the text is still empty. With fields "A" and "Z" and a stored
    // "C", an optional combo lands on its empty entry and then takes the default "Z"; a mandatory
    // one lands on "A" and its default is not tried. With no stored name the default goes through
    // the same steps.
    if (ACombo->currentText().isEmpty())
        select(ADefault);
}

// An editable box holding only the stored name.
// A cloud source serving a database: its tables and their fields come from
// the cloud data service.
TekKvSourceNimbora *TabCloudDatabase(TekKvSource *ASource)
{
    // Null is the answer for a null source, for a source of another class and for a cloud source
    // that serves something other than a database, so callers need to test just the one pointer.
    auto *cloud = dynamic_cast<TekKvSourceNimbora *>(ASource);
    if (!cloud)
        return nullptr;
    switch (cloud->SourceType()) {
    case TekKvSourceType::stNbAccess:
    case TekKvSourceType::stNbFirebird:
    case TekKvSourceType::stNbMSSQL:
    case TekKvSourceType::stNbOracle: return cloud;
    default: return nullptr;
    }
}

// Used where no field list can be had, for example a database with no table named yet. The combo
// gets no entries and takes free text, which WriteDataset later accepts as typed.
void TabTypedFieldCombo(QComboBox *ACombo, const QString &AStored)
{
    ACombo->clear();
    ACombo->setEditable(true);
    ACombo->setCurrentText(AStored);
}

// A model database listing; a failure is logged and shown, the list stays empty.
void TabList(TekKvSource *ASource, const std::function<void(TModelDBQuery)> &AList, TekModelDBIDs &AIDs)
{
    // Cleared before anything can go wrong, so a source that is closed, not a database or without
    // a query leaves an empty list and not the entries of an earlier call.
    AIDs.Clear();
    try {
        // A source that is no open database is passed over silently; it counts as nothing to list.
        // The query is moved into AList, which owns it from then on.
        if (auto *db = dynamic_cast<TekKvSourceDatabase *>(ASource); db && db->GetOpen())
            if (std::unique_ptr<TSqlQuery> q = db->GetQuery())
                AList(std::move(q));
    } catch (const kv::EKvError &e) {
        // Only EKvError is caught. It is written to the source log and also shown, and the dialog
        // goes on working with what it has.
        SourceLog(QStringLiteral("Tabular Dataset: reading the model database failed: ") + e.Message());
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

int TabSelectedID(const QComboBox *ACombo, const TekModelDBIDs &AIDs)
{
    // The combo's entries must be in the same order as AIDs, since the row number is the only link
    // between them. No selection, or a row beyond the list, gives -1.
    const int i = ACombo->currentIndex();
    return i >= 0 && i < AIDs.Count() ? AIDs.Items(i)->ID : -1;
}

// Returns false in every case, so that a check can write "return TabInform(...)" and be done.
// AFocus may be null when no control is to blame.
bool TabInform(QWidget *AFocus, const QString &AText)
{
    // The focus is moved before the message is shown, so the user is at the control to correct as
    // soon as the box closes.
    if (AFocus)
        AFocus->setFocus();
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return false;
}
} // namespace

QStringList TabularSplitFrom(const QString &AFrom)
{
    // Names end at a comma or at a blank outside quotes, and the quote marks themselves are
    // dropped. From wells, "my table" the comma ends wells, the blank after it adds nothing, and
    // the blank between the quotes is kept, which gives the two names wells and my table.
    QStringList names;
    QString current;
    bool quoted = false;
    // Skips empty pieces, so a comma followed by a blank, or two commas in a row, add no empty
    // table name.
    const auto flush = [&] {
        if (!current.trimmed().isEmpty())
            names << current.trimmed();
        current.clear();
    };
    for (const QChar c : AFrom) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u',' || (!quoted && c.isSpace()))
            flush();
        else
            current += c;
    }
    // The last name has no separator behind it and would be lost without this call.
    flush();
    return names;
}

QString TabularJoinFrom(const QStringList &ANames)
{
    // Quotes are added only where a name contains a blank, a comma or a quote mark, so plain names
    // stay as they are: wells and my table become wells,"my table". A quote mark inside a name is
    // doubled, as SQL wants it in a quoted identifier.
    QStringList parts;
    for (const QString &n : ANames) {
        const bool quote = n.contains(u' ') || n.contains(u',') || n.contains(u'"');
        parts << (quote ? QLatin1Char('"') + QString(n).replace(QStringLiteral("\""), QStringLiteral("\"\""))
                              + QLatin1Char('"')
                        : n);
    }
    return parts.join(QLatin1Char(','));
}

TfKalvoraDatasetTabularEditor::TfKalvoraDatasetTabularEditor(QWidget *AParent)
    : TfKalvoraDatasetTypeEditor(AParent, QStringLiteral("fKalvoraDatasetTabularEditor"),
                                 QStringLiteral("Tabular Dataset"))
{
    SetHelpContext(this, 10086);
    // Both lists must exist before the dialog is filled, because the model handlers dereference
    // them without a test.
    FModelIDs = std::make_unique<TekModelDBIDs>();
    FDigiModelIDs = std::make_unique<TekModelDBIDs>();
    // The field combos start out editable and empty. InitControls later turns them into plain pick
    // lists where the source can name its fields.
    const auto combo = [this](const char *AName) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(AName));
        c->setEditable(true);
        return c;
    };
    cbX = combo("cboFieldX");
    cbY = combo("cboFieldY");
    cbZ = combo("cboFieldZ");
    cbID = combo("cboFieldID");
    cbUID = combo("cboFieldUID");
    edFields = new QLineEdit(this);
    edFields->setObjectName(QStringLiteral("eFields"));
    rbZIsElevation = new QRadioButton(QStringLiteral("Z = Elevation"), this);
    rbZIsDepth = new QRadioButton(QStringLiteral("Z = Depth"), this);
    rbZIsElevation->setChecked(true);
    edFrom = new QLineEdit(this);
    edFrom->setObjectName(QStringLiteral("eFrom"));
    cboTableNames = combo("cboTableNames");
    bAppendTableName = new QPushButton(QStringLiteral("Add"), this);
    bAppendTableName->setObjectName(QStringLiteral("bAppendTableName"));
    bResetTableNames = new QPushButton(QStringLiteral("Reset"), this);
    bResetTableNames->setObjectName(QStringLiteral("bResetTableNames"));
    cboModelID = new QComboBox(this);
    cboModelID->setObjectName(QStringLiteral("cboModelID"));
    cboDigiModelID = new QComboBox(this);
    cboDigiModelID->setObjectName(QStringLiteral("cboDigiModelID"));
    cbExtentFixed = new QCheckBox(QStringLiteral("Fixed Extent"), this);
    cbExtentFixed->setObjectName(QStringLiteral("cbExtentFixed"));
    frExtent = new TfrKalvoraExtent(this);
    frExtent->gbMapping->setTitle(QStringLiteral("Horizontal Extent (uses X and Y fields)"));
    mSQL = new QPlainTextEdit(this);
    mSQL->setObjectName(QStringLiteral("mSQL"));
    mSQL->setMaximumHeight(80);
    seEPSG = new QSpinBox(this);
    // A spin box clamps what it is given, so a stored EPSG number outside 0 to 999999 would be
    // changed when it is shown and written back so on OK.
    seEPSG->setRange(0, 999999);

    pcPages = new QStackedWidget(this);
    tsGeneric = new QWidget(pcPages);
    {
        auto *select = new QGroupBox(QStringLiteral("SELECT (names of fields to be included in dataset)"), tsGeneric);
        auto *fs = new QFormLayout(select);
        fs->addRow(QStringLiteral("X:"), cbX);
        fs->addRow(QStringLiteral("Y:"), cbY);
        fs->addRow(QStringLiteral("Z:"), cbZ);
        fs->addRow(QStringLiteral("ID:"), cbID);
        fs->addRow(QStringLiteral("Unique ID:"), cbUID);
        fs->addRow(new QLabel(QStringLiteral("Additional fields (optional, separate with commas)"), select));
        fs->addRow(edFields);
        auto *z = new QHBoxLayout;
        z->addWidget(rbZIsElevation);
        z->addWidget(rbZIsDepth);
        z->addStretch();
        fs->addRow(z);
        auto *from = new QGroupBox(QStringLiteral("FROM (tables containing fields)"), tsGeneric);
        auto *ff = new QFormLayout(from);
        ff->addRow(QStringLiteral("From Table Names "), edFrom);
        auto *tables = new QHBoxLayout;
        tables->addWidget(cboTableNames, 1);
        tables->addWidget(bAppendTableName);
        tables->addWidget(bResetTableNames);
        ff->addRow(QStringLiteral("Tables Available"), tables);
        auto *l = new QVBoxLayout(tsGeneric);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(select);
        l->addWidget(from);
    }
    tsModelDB = new QWidget(pcPages);
    {
        auto *f = new QFormLayout(tsModelDB);
        f->addRow(QStringLiteral("Model ID:"), cboModelID);
        f->addRow(QStringLiteral("Digi Model ID:"), cboDigiModelID);
    }
    // The first page added to a QStackedWidget becomes the current one, so until a dataset is set
    // the dialog counts as being on the generic page.
    pcPages->addWidget(tsGeneric);
    pcPages->addWidget(tsModelDB);
    Form()->addRow(pcPages);
    auto *where = new QGroupBox(QStringLiteral("WHERE (conditions)"), this);
    {
        auto *fw = new QVBoxLayout(where);
        fw->addWidget(cbExtentFixed);
        fw->addWidget(frExtent);
        fw->addWidget(new QLabel(QStringLiteral("Additional conditions (optional)"), where));
        fw->addWidget(mSQL);
    }
    Form()->addRow(where);
    Form()->addRow(QStringLiteral("EPSG:"), seEPSG);
    bPreviewSQL = new QPushButton(QStringLiteral("Preview SQL..."), this);
    bPreviewSQL->setObjectName(QStringLiteral("bPreviewSQL"));
    bPreviewData = new QPushButton(QStringLiteral("Preview Data..."), this);
    bPreviewData->setObjectName(QStringLiteral("bPreviewData"));
    ExtraButtons()->addWidget(bPreviewSQL);
    ExtraButtons()->addWidget(bPreviewData);
    ExtraButtons()->addStretch();
    connect(bPreviewSQL, &QPushButton::clicked, this, [this] { bPreviewSQLClick(); });
    connect(bPreviewData, &QPushButton::clicked, this, [this] { bPreviewDataClick(); });
    connect(bAppendTableName, &QPushButton::clicked, this, [this] { bAppendTableNameClick(); });
    connect(bResetTableNames, &QPushButton::clicked, this, [this] { bResetTableNamesClick(); });
    connect(cbExtentFixed, &QCheckBox::toggled, this, [this](bool AOn) { frExtent->SetEnabled(AOn); });
    // The choice between elevation and depth means nothing without a Z field, so both buttons
    // follow the Z text. Neither button's checked state is altered, so the choice is back when a Z
    // field is picked again.
    connect(cbZ, &QComboBox::currentTextChanged, this, [this](const QString &AText) {
        rbZIsElevation->setEnabled(!AText.isEmpty());
        rbZIsDepth->setEnabled(!AText.isEmpty());
    });
    // Another model means another list of digitised models. FillModels sets FFilling while it
    // changes this combo itself, or the second list would be read from the database for every step
    // of the filling.
    connect(cboModelID, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling)
            FillDigiModels();
    });
}

// Defined here and not in the class, since deleting the two ID lists held by unique_ptr needs
// their full type.
TfKalvoraDatasetTabularEditor::~TfKalvoraDatasetTabularEditor() = default;

void TfKalvoraDatasetTabularEditor::SetKvDatasetTabular(TekKvDatasetTabular *ADataset)
{
    // A null dataset is stored but leaves the controls alone; the write-back and the previews test
    // for it and then do nothing.
    FDataset = ADataset;
    if (FDataset)
        InitControls();
}

bool TfKalvoraDatasetTabularEditor::IsModelDatabasePage() const
{
    // The page is chosen once from the kind of source in InitControls. Validate and WriteDataset
    // ask here, so what is checked and stored matches what the user sees.
    return pcPages->currentWidget() == tsModelDB;
}

void TfKalvoraDatasetTabularEditor::InitControls()
{
    if (!FDataset)
        return;
    TekKvSource *s = FDataset->GetSource();
    // Opened before anything else, because the table, field and model lists below are read from
    // the source. A dataset without a source goes on with sstNone and gets the generic page.
    if (s)
        s->SetOpen(true);
    const TekKvSourceSubType sub = s ? s->SourceSubType() : TekKvSourceSubType::sstNone;
    const bool modelDB = TabIsModelDatabase(sub);
    pcPages->setCurrentWidget(modelDB ? tsModelDB : tsGeneric);
    // The previews work from the X, Y, Z, ID, field and table texts, which the model database page
    // does not show.
    bPreviewSQL->setVisible(!modelDB);
    bPreviewData->setVisible(!modelDB);
    if (modelDB) {
        FillModels();
    } else {
        // The tables a database (or the database a cloud source serves)
        // offers, and those FROM already names.
        auto *db = dynamic_cast<TekKvSourceDatabase *>(s);
        TekKvSourceNimbora *cloud = TabCloudDatabase(s);
        cboTableNames->clear();
        if (db || cloud) {
            cboTableNames->setEditable(false);
            QStringList tables;
            try {
                // A real database is asked directly, a cloud source through its data service. A
                // failure is logged and shown, and the tables already named in FROM are still
                // taken over below.
                if (db)
                    db->GetTableNames(tables);
                else
                    cloud->GetServedNames(tables);
            } catch (const kv::EKvError &e) {
                SourceLog(QStringLiteral("Tabular Dataset: the table names could not be read: ") + e.Message());
                AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            }
            // FTableNames is the dialog's own record of the chosen tables and is taken from the
            // stored FROM text. The adding of tables and the field lists both work from it.
            FTableNames = TabularSplitFrom(FDataset->From);
            // Offers only tables not chosen yet: with FROM holding wells and a database with Wells
            // and Logs, the combo lists just Logs.
            for (const QString &t : tables)
                if (!FTableNames.contains(t, Qt::CaseInsensitive))
                    cboTableNames->addItem(t);
            // No table is preselected, so pressing "Add" without a choice finds an empty name and
            // does nothing.
            cboTableNames->setCurrentIndex(-1);
        } else {
            cboTableNames->setEditable(true);
        }
        cboTableNames->setEnabled(db || cloud);
        bAppendTableName->setEnabled(db || cloud);
        // These sources hold a single set of columns that the dataset or the source can list
        // itself, so no table has to be chosen before the field combos are filled.
        const bool fromDataset = sub == TekKvSourceSubType::sstCSVCSV || sub == TekKvSourceSubType::sstCSVTXT
                                 || sub == TekKvSourceSubType::sstASCIIFile || sub == TekKvSourceSubType::sstTmpDB_GDB;
        if (fromDataset) {
            QStringList numeric, ids;
            auto *ascii = dynamic_cast<TekKvSourceASCII *>(s);
            if (sub == TekKvSourceSubType::sstASCIIFile && ascii) {
                // Here only names are used, without field types, so the same columns are offered
                // as coordinates and as identifiers.
                numeric = ids = ascii->ColumNames();
            } else {
                FDataset->GetFieldNames(numeric, TabNumericTypes);
                FDataset->GetFieldNames(ids, TabIdTypes);
            }
            TabFillFieldCombo(cbX, numeric, false, FDataset->FieldNameX, QStringLiteral("X"));
            TabFillFieldCombo(cbY, numeric, false, FDataset->FieldNameY, QStringLiteral("Y"));
            TabFillFieldCombo(cbZ, numeric, true, FDataset->FieldNameZ, QStringLiteral("Z"));
            // The identifier combos get an empty first entry and may stay empty. The unique ID
            // below has no default name, so it stays blank unless one was stored.
            TabFillFieldCombo(cbID, ids, true, FDataset->FieldNameID, QStringLiteral("ID"));
            TabFillFieldCombo(cbUID, ids, true, FDataset->FieldNameUID, QString());
        } else {
            FillFieldCombos();
        }
        edFields->setText(FDataset->Fields);
        (FDataset->ZIsDepth ? rbZIsDepth : rbZIsElevation)->setChecked(true);
        const bool csv = s && s->SourceType() == TekKvSourceType::stCSV;
        // For a CSV source the table is the file itself: its name is shown without the folder,
        // cannot be edited, and is what WriteDataset then stores as FROM.
        edFrom->setText(csv ? QFileInfo(s->Source()).fileName() : FDataset->From);
        edFrom->setEnabled(!csv);
    }
    seEPSG->setValue(FDataset->EPSG);
    cbExtentFixed->setChecked(FDataset->ExtentIsFixed());
    frExtent->InitControls(FDataset->ExtentIsFixed() ? FDataset->ExtentFixed() : ProjectSettings()->SceneExtent());
    // Set explicitly because the box's toggled signal is not sent when its state does not change.
    frExtent->SetEnabled(cbExtentFixed->isChecked());
    mSQL->setPlainText(SQLWhereTextToLines(FDataset->SQLWhere).join(QLatin1Char('\n')));
    // Repeats the rule of the cbZ handler, which does not run when the Z text was empty before the
    // filling and still is.
    rbZIsElevation->setEnabled(!cbZ->currentText().isEmpty());
    rbZIsDepth->setEnabled(!cbZ->currentText().isEmpty());
}

void TfKalvoraDatasetTabularEditor::FillFieldCombos()
{
    // The database and cloud branches need no test of FDataset: both depend on a source, and that
    // comes from the dataset. Only the last branch can be reached without one.
    TekKvSource *source = FDataset ? FDataset->GetSource() : nullptr;
    auto *db = dynamic_cast<TekKvSourceDatabase *>(source);
    // The names typed so far win over the stored ones.
    const auto keep = [](const QComboBox *ACombo, const QString &AStored) {
        // Keeps the choices made so far when "Add" brings in a further table and the combos are
        // filled anew. Only an empty combo falls back to the stored name.
        return ACombo->currentText().isEmpty() ? AStored : ACombo->currentText();
    };
    if (TekKvSourceNimbora *cloud = TabCloudDatabase(source); cloud && cboTableNames->count() > 0) {
        // The service tells no field types: every field of the chosen tables
        // is offered for every role.
        QStringList all;
        for (const QString &t : FTableNames) {
            QStringList names;
            // The try stands inside the loop, so one unreadable table costs only its own fields
            // and the other tables are still offered. It is logged without a message box.
            try {
                cloud->GetServedNames(names, t);
            } catch (const kv::EKvError &e) {
                SourceLog(QStringLiteral("Tabular Dataset: the fields of ") + t + QStringLiteral(" could not be read: ")
                          + e.Message());
            }
            TabMerge(all, names);
        }
        // All five texts must be taken before the first combo is filled, because filling clears a
        // combo and with it the user's choice.
        const QString x = keep(cbX, FDataset->FieldNameX), y = keep(cbY, FDataset->FieldNameY),
                      z = keep(cbZ, FDataset->FieldNameZ), id = keep(cbID, FDataset->FieldNameID),
                      uid = keep(cbUID, FDataset->FieldNameUID);
        TabFillFieldCombo(cbX, all, false, x, QStringLiteral("X"));
        TabFillFieldCombo(cbY, all, false, y, QStringLiteral("Y"));
        TabFillFieldCombo(cbZ, all, true, z, QStringLiteral("Z"));
        TabFillFieldCombo(cbID, all, true, id, QStringLiteral("ID"));
        TabFillFieldCombo(cbUID, all, true, uid, QString());
        return;
    }
    // Types are known here, so the fields of all chosen tables are sorted into numeric ones for X,
    // Y and Z and identifier ones for the two IDs. A field such as an integer can be in both
    // lists.
    if (db && !FTableNames.isEmpty()) {
        QStringList numeric, ids;
        for (const QString &t : FTableNames) {
            QStringList n, i;
            try {
                db->GetFieldNames(n, TabNumericTypes, t);
                db->GetFieldNames(i, TabIdTypes, t);
            } catch (const kv::EKvError &e) {
                SourceLog(QStringLiteral("Tabular Dataset: the fields of ") + t + QStringLiteral(" could not be read: ")
                          + e.Message());
            }
            TabMerge(numeric, n);
            TabMerge(ids, i);
        }
        // As in the cloud branch, the present choices are read before the combos are cleared.
        const QString x = keep(cbX, FDataset->FieldNameX), y = keep(cbY, FDataset->FieldNameY),
                      z = keep(cbZ, FDataset->FieldNameZ), id = keep(cbID, FDataset->FieldNameID),
                      uid = keep(cbUID, FDataset->FieldNameUID);
        TabFillFieldCombo(cbX, numeric, false, x, QStringLiteral("X"));
        TabFillFieldCombo(cbY, numeric, false, y, QStringLiteral("Y"));
        TabFillFieldCombo(cbZ, numeric, true, z, QStringLiteral("Z"));
        TabFillFieldCombo(cbID, ids, true, id, QStringLiteral("ID"));
        TabFillFieldCombo(cbUID, ids, true, uid, QString());
        return;
    }
    // No field list can be had, so the user types the names; the combos start with the stored
    // ones, or empty without a dataset.
    TabTypedFieldCombo(cbX, FDataset ? FDataset->FieldNameX : QString());
    TabTypedFieldCombo(cbY, FDataset ? FDataset->FieldNameY : QString());
    TabTypedFieldCombo(cbZ, FDataset ? FDataset->FieldNameZ : QString());
    TabTypedFieldCombo(cbID, FDataset ? FDataset->FieldNameID : QString());
    TabTypedFieldCombo(cbUID, FDataset ? FDataset->FieldNameUID : QString());
}

void TfKalvoraDatasetTabularEditor::bAppendTableNameClick()
{
    const QString name = cboTableNames->currentText().trimmed();
    // Also rejects a table that differs from a chosen one only in letter case, so a table is
    // joined into FROM once.
    if (name.isEmpty() || FTableNames.contains(name, Qt::CaseInsensitive))
        return;
    FTableNames << name;
    const int at = cboTableNames->findText(name, Qt::MatchFixedString);
    // A chosen table leaves the list of available ones, which keeps the two disjoint, as
    // InitControls sets them up. Removing an entry can make its neighbour current, so the
    // selection is cleared next.
    if (at >= 0)
        cboTableNames->removeItem(at);
    cboTableNames->setCurrentIndex(-1);
    // The FROM text is rebuilt as a whole from FTableNames, with quotes where a name needs them,
    // and the field combos then offer the new table's fields too.
    edFrom->setText(TabularJoinFrom(FTableNames));
    FillFieldCombos();
}

void TfKalvoraDatasetTabularEditor::bResetTableNamesClick()
{
    // Reset goes back to the dataset's stored settings, not to an empty dialog: InitControls reads
    // FROM again and also refills the additional fields, EPSG, extent and conditions.
    FTableNames.clear();
    edFrom->clear();
    for (QComboBox *c : {cbX, cbY, cbZ, cbID, cbUID})
        c->setCurrentText(QString());
    InitControls();
}

void TfKalvoraDatasetTabularEditor::FillModels()
{
    TekKvSource *s = FDataset->GetSource();
    // While this is set, filling the model combo does not trigger the handler that reads the
    // digitised models; that is done once below, when the model is in place.
    FFilling = true;
    TabList(
        s, [this](TModelDBQuery q) { ModelDBGetModels(std::move(q), *FModelIDs); }, *FModelIDs);
    ModelDBIDsToComboBox(cboModelID, *FModelIDs, FDataset->ModDBModelID);
    // The row is looked up now and used again further down; it is -1 when the stored model is no
    // longer in the list.
    const int model = FModelIDs->IndexOfID(FDataset->ModDBModelID);
    FFilling = false;
    // Must come after the model combo is filled, since it asks that combo which model to list.
    FillDigiModels();
    // The stored IDs once more: a list whose ID is absent shows no selection.
    FFilling = true;
    // The flag is set again because changing the row here would otherwise reload the second list.
    // The digitised model's row is looked up only now, in the list just read.
    cboModelID->setCurrentIndex(model);
    cboDigiModelID->setCurrentIndex(FDigiModelIDs->IndexOfID(FDataset->ModDBDigiModelID));
    FFilling = false;
}

void TfKalvoraDatasetTabularEditor::FillDigiModels()
{
    // The model comes from the combo and not from the dataset, so the same code serves the first
    // filling and a change by the user. With no model selected, -1 is passed on.
    const int model = TabSelectedID(cboModelID, *FModelIDs);
    TabList(
        FDataset->GetSource(),
        [this, model](TModelDBQuery q) { ModelDBGetDigiModels(std::move(q), *FDigiModelIDs, model); }, *FDigiModelIDs);
    ModelDBIDsToComboBox(cboDigiModelID, *FDigiModelIDs, FDataset->ModDBDigiModelID);
}

QString TfKalvoraDatasetTabularEditor::StoredWhere() const
{
    return MemoWhere(mSQL);
}

bool TfKalvoraDatasetTabularEditor::Validate()
{
    if (IsModelDatabasePage()) {
        // Both IDs are needed to read the digitised points.
        if (cboModelID->currentIndex() < 0)
            return TabInform(cboModelID, QStringLiteral("Select a model!"));
        // The model is checked first because the digitised models depend on it; the user gets one
        // message at a time.
        if (cboDigiModelID->currentIndex() < 0)
            return TabInform(cboDigiModelID, QStringLiteral("Select a digitised model!"));
        return true;
    }
    // X, Y and FROM are the only texts a query cannot do without here; Z, the two IDs, the
    // additional fields and the conditions may stay empty. The texts are trimmed, so blanks alone
    // count as missing.
    if (cbX->currentText().trimmed().isEmpty())
        return TabInform(cbX, QStringLiteral("X field name is missing"));
    if (cbY->currentText().trimmed().isEmpty())
        return TabInform(cbY, QStringLiteral("Y field name is missing"));
    if (edFrom->text().trimmed().isEmpty())
        return TabInform(edFrom, QStringLiteral("Table name(s) is missing"));
    return true;
}

void TfKalvoraDatasetTabularEditor::WriteDataset()
{
    if (!FDataset)
        return;
    // A model database has columns with known names, so they are set here and not asked for. FROM
    // and the additional fields are emptied so that nothing is left from a source used earlier;
    // the two IDs alone select the points.
    if (IsModelDatabasePage()) {
        FDataset->FieldNameX = QStringLiteral("X");
        FDataset->FieldNameY = QStringLiteral("Y");
        FDataset->FieldNameZ = QStringLiteral("Z");
        FDataset->FieldNameID = QStringLiteral("DigiPointID");
        FDataset->Fields.clear();
        FDataset->ZIsDepth = false;
        FDataset->From.clear();
        FDataset->ModDBModelID = TabSelectedID(cboModelID, *FModelIDs);
        FDataset->ModDBDigiModelID = TabSelectedID(cboDigiModelID, *FDigiModelIDs);
    } else {
        FDataset->FieldNameX = cbX->currentText().trimmed();
        FDataset->FieldNameY = cbY->currentText().trimmed();
        FDataset->FieldNameZ = cbZ->currentText().trimmed();
        FDataset->FieldNameID = cbID->currentText().trimmed();
        FDataset->FieldNameUID = cbUID->currentText().trimmed();
        FDataset->Fields = edFields->text().trimmed();
        FDataset->ZIsDepth = rbZIsDepth->isChecked();
        FDataset->From = edFrom->text().trimmed();
    }
    // From here on the settings are common to both pages, as the controls for them stand below the
    // pages.
    FDataset->EPSG = seEPSG->value();
    FDataset->SetExtentIsFixed(cbExtentFixed->isChecked());
    frExtent->ReadControls(FDataset->ExtentFixed());
    FDataset->SQLWhere = StoredWhere();
    // Both marks are set after all values are in place, whether or not a value differs from
    // before: OK counts as a change.
    FDataset->SetMetaDataMustUpdate(true);
    FDataset->SetHasBeenChanged(true);
}

void TfKalvoraDatasetTabularEditor::PreviewExtent(TqmExtent &AExtent) const
{
    // The same rule as TePreviewExtent: the frame's numbers while the box is checked, even if they
    // are not stored yet, else the scene extent.
    if (cbExtentFixed->isChecked())
        frExtent->ReadControls(AExtent);
    else
        AExtent = ProjectSettings()->SceneExtent();
}

void TfKalvoraDatasetTabularEditor::bPreviewSQLClick()
{
    if (!FDataset)
        return;
    TqmExtent e;
    PreviewExtent(e);
    // The names are taken from the controls and trimmed just as WriteDataset does, so the preview
    // shows the query the settings would give after OK.
    FDataset->PreviewSQL(&e, nullptr, cbX->currentText().trimmed(), cbY->currentText().trimmed(),
                         cbZ->currentText().trimmed(), cbID->currentText().trimmed(), edFields->text().trimmed(),
                         edFrom->text().trimmed(), StoredWhere());
}

void TfKalvoraDatasetTabularEditor::bPreviewDataClick()
{
    if (!FDataset)
        return;
    TqmExtent e;
    PreviewExtent(e);
    // Takes the same inputs as the SQL preview; the two must be changed together, or the data
    // shown would not belong to the SQL shown.
    FDataset->PreviewData(&e, nullptr, cbX->currentText().trimmed(), cbY->currentText().trimmed(),
                          cbZ->currentText().trimmed(), cbID->currentText().trimmed(), edFields->text().trimmed(),
                          edFrom->text().trimmed(), StoredWhere());
}

// ---------------------------------------------------------------- voxels

namespace {
// An editable combo holding only the stored name (after an empty entry
// where the column may be left out).
void VoxFillFieldCombo(QComboBox *ACombo, const QString &AName, bool AOptional)
{
    // For a stored "Depth" and AOptional the list is an empty entry and "Depth"; for no name and
    // no option it is empty. The list is only a convenience, as the combos are editable and take
    // other names.
    ACombo->clear();
    if (AOptional)
        ACombo->addItem(QString());
    if (!AName.isEmpty())
        ACombo->addItem(AName);
    // Needed because with an empty first entry Qt would otherwise leave that entry current and the
    // stored name would not show.
    ACombo->setCurrentText(AName);
}
} // namespace

TfKalvoraDatasetVoxelsEditor::TfKalvoraDatasetVoxelsEditor(QWidget *AParent)
    : TfKalvoraDatasetTypeEditor(AParent, QStringLiteral("TfKalvoraDatasetVoxelsEditor"),
                                 QStringLiteral("Voxel Dataset"))
{
    // The three arrays run in step: entry i is the member to set, its object name and its label. A
    // further column needs an entry in all three, a higher loop limit, and its lines in the setter
    // and in ReadControls.
    QComboBox **combos[] = {&cbID, &cbX, &cbY, &cbZ, &cbDX, &cbDY, &cbDZ};
    const char *names[] = {"cbID", "cbX", "cbY", "cbZ", "cbDX", "cbDY", "cbDZ"};
    const char *labels[] = {"ID:", "X:", "Y:", "Z:", "DX:", "DY:", "DZ:"};
    pcPages = new QStackedWidget(this);
    tsGeneric = new QWidget(pcPages);
    tsGeneric->setObjectName(QStringLiteral("tsGeneric"));
    ts3DGrids = new QWidget(pcPages);
    ts3DGrids->setObjectName(QStringLiteral("ts3DGrids"));
    {
        auto *select = new QGroupBox(QStringLiteral("SELECT (names of fields to be included in dataset)"), tsGeneric);
        auto *fs = new QFormLayout(select);
        for (int i = 0; i < 7; ++i) {
            *combos[i] = new QComboBox(select);
            (*combos[i])->setObjectName(QString::fromLatin1(names[i]));
            (*combos[i])->setEditable(true);
            fs->addRow(QString::fromLatin1(labels[i]), *combos[i]);
        }
        eFields = new QLineEdit(select);
        eFields->setObjectName(QStringLiteral("eFields"));
        fs->addRow(new QLabel(QStringLiteral("Additional fields (optional, separate with commas)"), select));
        fs->addRow(eFields);
        auto *from = new QGroupBox(QStringLiteral("FROM (tables containing fields)"), tsGeneric);
        auto *ff = new QVBoxLayout(from);
        eFrom = new QLineEdit(from);
        eFrom->setObjectName(QStringLiteral("eFrom"));
        ff->addWidget(new QLabel(QStringLiteral("Table Names (separate with commas)"), from));
        ff->addWidget(eFrom);
        auto *l = new QVBoxLayout(tsGeneric);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(select);
        l->addWidget(from);
    }
    pcPages->addWidget(tsGeneric);
    pcPages->addWidget(ts3DGrids);
    Form()->addRow(pcPages);
    auto *where = new QGroupBox(QStringLiteral("WHERE (conditions)"), this);
    {
        // The box and the frame are created before the group's layout but added to it below, with
        // the frame above the box.
        TeMakeExtent(where, QStringLiteral("Horizontal Extent (uses X and Y fields)"), cbExtentFixed, frExtent);
        mSQL = new QPlainTextEdit(where);
        mSQL->setObjectName(QStringLiteral("mSQL"));
        mSQL->setMaximumHeight(80);
        auto *fw = new QVBoxLayout(where);
        fw->addWidget(frExtent);
        fw->addWidget(cbExtentFixed);
        fw->addWidget(new QLabel(QStringLiteral("Additional conditions (optional)"), where));
        fw->addWidget(mSQL);
    }
    Form()->addRow(where);
    bPreviewSQL = new QPushButton(QStringLiteral("Preview SQL..."), this);
    bPreviewSQL->setObjectName(QStringLiteral("bPreviewSQL"));
    bPreviewData = new QPushButton(QStringLiteral("Preview Data..."), this);
    bPreviewData->setObjectName(QStringLiteral("bPreviewData"));
    ExtraButtons()->addWidget(bPreviewSQL);
    ExtraButtons()->addWidget(bPreviewData);
    ExtraButtons()->addStretch();
    connect(bPreviewSQL, &QPushButton::clicked, this, [this] { bPreviewSQLClick(); });
    connect(bPreviewData, &QPushButton::clicked, this, [this] { bPreviewDataClick(); });
}

bool TfKalvoraDatasetVoxelsEditor::IsGrid3D() const
{
    // Without a dataset this is false, so the dialog then follows the rules of the column page.
    return FDataset && FDataset->SourceMode() == TekKvSourceModeVoxels::smvGrid3D;
}

void TfKalvoraDatasetVoxelsEditor::SetKvDatasetVoxels(TekKvDatasetVoxels *ADataset)
{
    FDataset = ADataset;
    if (!FDataset)
        return;
    // A 3D grid file has no columns to name.
    const bool grid = IsGrid3D();
    // On the grid page the column controls are hidden and are neither filled nor checked nor read.
    // The extent below the pages applies to both kinds.
    pcPages->setCurrentWidget(grid ? ts3DGrids : tsGeneric);
    bPreviewSQL->setVisible(!grid);
    bPreviewData->setVisible(!grid);
    if (!grid) {
        const TekDSSetTabular &s = FDataset->DSSetTabular();
        VoxFillFieldCombo(cbID, s.FieldNameID, true);
        VoxFillFieldCombo(cbX, s.FieldNameX, false);
        VoxFillFieldCombo(cbY, s.FieldNameY, false);
        VoxFillFieldCombo(cbZ, s.FieldNameZ, true);
        VoxFillFieldCombo(cbDX, s.FieldNameDX, false);
        VoxFillFieldCombo(cbDY, s.FieldNameDY, false);
        VoxFillFieldCombo(cbDZ, s.FieldNameDZ, true);
        eFields->setText(s.Fields);
        eFrom->setText(s.From);
        mSQL->setPlainText(SQLWhereTextToLines(s.SQLWhere).join(QLatin1Char('\n')));
    }
    TeFillExtent(cbExtentFixed, frExtent, FDataset);
}

bool TfKalvoraDatasetVoxelsEditor::Validate()
{
    if (!IsGrid3D()) {
        // The order of this table is the order of the messages, and only the first missing entry
        // is reported. cbDX, cbDY and cbDZ are not in it, so they may stay empty.
        const std::pair<QWidget *, const char *> required[] = {{cbID, "ID field name is missing"},
                                                               {cbX, "X field name is missing"},
                                                               {cbY, "Y field name is missing"},
                                                               {cbZ, "Z field name is missing"},
                                                               {eFrom, "Table name(s) is missing"}};
        for (const auto &[control, message] : required) {
            // The table mixes combos and line edits. Whatever is not a combo is cast to a line
            // edit without a check, so no other kind of control may be added to it.
            const auto *combo = qobject_cast<QComboBox *>(control);
            const QString text = combo ? combo->currentText() : static_cast<QLineEdit *>(control)->text();
            if (text.trimmed().isEmpty()) {
                control->setFocus();
                AskUser(QString::fromLatin1(message), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
                return false;
            }
        }
    }
    return TeValidateExtent(cbExtentFixed, frExtent);
}

void TfKalvoraDatasetVoxelsEditor::ReadControls(TekDSSetTabular &ASet)
{
    // ASet is the dataset's own set when saving and a local one for the previews; for a 3D grid it
    // stays as it was. FDataset must not be null, which the callers check first.
    if (!IsGrid3D()) {
        ASet.FieldNameID = cbID->currentText().trimmed();
        ASet.FieldNameX = cbX->currentText().trimmed();
        ASet.FieldNameY = cbY->currentText().trimmed();
        ASet.FieldNameZ = cbZ->currentText().trimmed();
        ASet.FieldNameDX = cbDX->currentText().trimmed();
        ASet.FieldNameDY = cbDY->currentText().trimmed();
        ASet.FieldNameDZ = cbDZ->currentText().trimmed();
        ASet.Fields = eFields->text().trimmed();
        ASet.From = eFrom->text().trimmed();
        ASet.SQLWhere = MemoWhere(mSQL);
    }
    TeWriteExtent(cbExtentFixed, frExtent, FDataset);
}

void TfKalvoraDatasetVoxelsEditor::WriteDataset()
{
    if (!FDataset)
        return;
    ReadControls(FDataset->DSSetTabular());
    // Done after the new column names are in the set, and only for tabular sources, since a grid
    // file has no columns that could change.
    if (!IsGrid3D())
        FDataset->UpdateEditable();
    FDataset->SetMetaDataMustUpdate(true);
    FDataset->SetHasBeenChanged(true);
}

void TfKalvoraDatasetVoxelsEditor::bPreviewSQLClick()
{
    if (!FDataset)
        return;
    // A column set of its own receives the controls.
    TekDSSetTabular s;
    ReadControls(s);
    // The extent is passed separately from the columns: it is the frame's while the box is
    // checked, else that of the scene.
    FDataset->PreviewSQL(TePreviewExtent(cbExtentFixed, frExtent), s);
}

void TfKalvoraDatasetVoxelsEditor::bPreviewDataClick()
{
    if (!FDataset)
        return;
    TekDSSetTabular s;
    ReadControls(s);
    FDataset->PreviewData(TePreviewExtent(cbExtentFixed, frExtent), s);
}

// ---------------------------------------------------------------- vector theme

namespace {
// The entry of the list equal to AName (letter case ignored), else -1.
int VecFindName(const QComboBox *ACombo, const QString &AName)
{
    // The test for an empty name matters: the lists start with an empty entry, so a search for ""
    // would find row 0 and the caller would take it for a hit and not try the default name.
    return AName.isEmpty() ? -1 : ACombo->findText(AName, Qt::MatchFixedString);
}

// An empty first entry and the names; the stored name when listed, else the
// default name when listed, else the empty entry.
void VecFillFieldCombo(QComboBox *ACombo, const QStringList &ANames, const QString &AStored, const QString &ADefault)
{
    ACombo->clear();
    ACombo->addItem(QString());
    ACombo->addItems(ANames);
    // With the list "", "Code", "ID" and a stored "Area", the first search gives -1 and the
    // default "ID" gives row 2. If that is missing too, -1 is raised to 0, the empty entry. Unlike
    // in the tabular dialog, a name that is not listed does not select the first field.
    int i = VecFindName(ACombo, AStored);
    if (i < 0)
        i = VecFindName(ACombo, ADefault);
    ACombo->setCurrentIndex(std::max(i, 0));
}
} // namespace

TfKalvoraDatasetVectorEditor::TfKalvoraDatasetVectorEditor(QWidget *AParent)
    : TfKalvoraDatasetTypeEditor(AParent, QStringLiteral("TfKalvoraDatasetVectorEditor"),
                                 QStringLiteral("Vector Theme Dataset"))
{
    SetHelpContext(this, 10229);
    const auto combo = [this](const char *AName) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(AName));
        return c;
    };
    cboFieldID = combo("cboFieldID");
    cboFieldZ = combo("cboFieldZ");
    cboFieldZ->setToolTip(QStringLiteral("This functionality will be removed in the future. Use Fit tab instead"));
    eFields = new QLineEdit(this);
    eFields->setObjectName(QStringLiteral("eFields"));
    rbZIsElevation = new QRadioButton(QStringLiteral("Z = Elevation"), this);
    rbZIsElevation->setObjectName(QStringLiteral("rbZIsElevation"));
    rbZIsDepth = new QRadioButton(QStringLiteral("Z = Depth"), this);
    rbZIsDepth->setObjectName(QStringLiteral("rbZIsDepth"));
    rbZIsElevation->setChecked(true);
    eFrom = new QLineEdit(this);
    eFrom->setObjectName(QStringLiteral("eFrom"));
    // The table name follows from the source's file and is filled in by InitControls, so the user
    // can read but not change it.
    eFrom->setReadOnly(true);
    TeMakeExtent(this, QStringLiteral("Horizontal Extent"), cbExtentFixed, frExtent);
    mSQL = new QPlainTextEdit(this);
    mSQL->setObjectName(QStringLiteral("mSQL"));
    mSQL->setMaximumHeight(80);

    // The "Tab" page is kept for tab files' own settings; the pages show no tabs.
    pcPages = new QStackedWidget(this);
    tsShape = new QWidget(pcPages);
    tsShape->setObjectName(QStringLiteral("tsShape"));
    tsTab = new QWidget(pcPages);
    tsTab->setObjectName(QStringLiteral("tsTab"));
    {
        auto *select = new QGroupBox(QStringLiteral("SELECT (names of fields to be included in dataset)"), tsShape);
        auto *fs = new QFormLayout(select);
        fs->addRow(QStringLiteral("ID (optional):"), cboFieldID);
        auto *lZ = new QLabel(QStringLiteral("Z (obsolete):"), select);
        lZ->setToolTip(cboFieldZ->toolTip());
        fs->addRow(lZ, cboFieldZ);
        fs->addRow(new QLabel(QStringLiteral("Additional fields (optional, separate with commas)"), select));
        fs->addRow(eFields);
        auto *z = new QHBoxLayout;
        z->addWidget(rbZIsElevation);
        z->addWidget(rbZIsDepth);
        z->addStretch();
        fs->addRow(z);
        auto *from = new QGroupBox(QStringLiteral("FROM (tables containing fields)"), tsShape);
        auto *ff = new QVBoxLayout(from);
        ff->addWidget(new QLabel(QStringLiteral("Table Names (separate with commas)"), from));
        ff->addWidget(eFrom);
        auto *l = new QVBoxLayout(tsShape);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(select);
        l->addWidget(from);
    }
    pcPages->addWidget(tsShape);
    pcPages->addWidget(tsTab);
    Form()->addRow(pcPages);
    auto *where = new QGroupBox(QStringLiteral("WHERE (conditions)"), this);
    {
        auto *fw = new QVBoxLayout(where);
        fw->addWidget(frExtent);
        fw->addWidget(cbExtentFixed);
        fw->addWidget(new QLabel(QStringLiteral("Additional Condition (optional):"), where));
        fw->addWidget(mSQL);
        fw->addWidget(
            new QLabel(QStringLiteral("Note: No spaces in expressions, e.g.: area>200 and perimeter>100"), where));
    }
    Form()->addRow(where);
    bPreviewSQL = new QPushButton(QStringLiteral("Preview SQL..."), this);
    bPreviewSQL->setObjectName(QStringLiteral("bPreviewSQL"));
    bPreviewData = new QPushButton(QStringLiteral("Preview Data..."), this);
    bPreviewData->setObjectName(QStringLiteral("bPreviewData"));
    ExtraButtons()->addWidget(bPreviewSQL);
    ExtraButtons()->addWidget(bPreviewData);
    ExtraButtons()->addStretch();
    connect(bPreviewSQL, &QPushButton::clicked, this, [this] { bPreviewSQLClick(); });
    connect(bPreviewData, &QPushButton::clicked, this, [this] { bPreviewDataClick(); });
}

void TfKalvoraDatasetVectorEditor::SetKvDatasetVector(TekKvDatasetVectorTheme *ADataset)
{
    // Only remembers the dataset. The controls are filled in showEvent, after the source has been
    // opened.
    FDataset = ADataset;
}

bool TfKalvoraDatasetVectorEditor::IsShapeOrTab() const
{
    // Only shape and tab files have the settings of this dialog. For another source, or none, the
    // controls are not filled, the check passes and WriteDataset stores no settings.
    const TekKvSource *s = FDataset ? FDataset->GetSource() : nullptr;
    return s
           && (s->SourceSubType() == TekKvSourceSubType::sstFileSHP
               || s->SourceSubType() == TekKvSourceSubType::sstFileTAB);
}

void TfKalvoraDatasetVectorEditor::showEvent(QShowEvent *AEvent)
{
    TfKalvoraDatasetTypeEditor::showEvent(AEvent);
    // A dialog can get more than one show event, for example when it is restored after being
    // minimised; filling the controls again would throw away what the user has entered.
    if (FShown)
        return;
    FShown = true;
    if (FDataset)
        if (TekKvSource *s = FDataset->GetSource()) {
            s->SetOpen(true);
            // Remembered so that done closes the source only when this dialog has opened it.
            FSourceOpened = true;
        }
    // Comes after the opening, as the field names are read through the dataset from its source.
    InitControls();
}

void TfKalvoraDatasetVectorEditor::done(int AResult)
{
    // QDialog ends here on OK, on Cancel and on closing the window, so the source is closed on all
    // three ways. On OK, WriteDataset has already run by then.
    if (FSourceOpened && FDataset)
        if (TekKvSource *s = FDataset->GetSource())
            s->SetOpen(false);
    // Cleared so that a second call does not close a source that someone else may have opened in
    // the meantime.
    FSourceOpened = false;
    TfKalvoraDatasetTypeEditor::done(AResult);
}

void TfKalvoraDatasetVectorEditor::InitControls()
{
    if (FDataset && IsShapeOrTab()) {
        // A local object, so the wait cursor lasts as long as this block, in which the field names
        // are read from the file.
        kv::TWaitCursor wait;
        pcPages->setCurrentWidget(tsShape);
        using F = TFieldType;
        QStringList ids, numbers;
        // Whole numbers and text can serve as an identifier, while Z below takes any numeric type.
        // Whole-number fields therefore appear in both combos.
        FDataset->GetFieldNames(ids, TFieldTypeSet{F::ftString, F::ftSmallint, F::ftInteger, F::ftWord});
        FDataset->GetFieldNames(numbers, TFieldTypeSet{F::ftSmallint, F::ftInteger, F::ftWord, F::ftFloat});
        VecFillFieldCombo(cboFieldID, ids, FDataset->FieldNameID, QStringLiteral("ID"));
        VecFillFieldCombo(cboFieldZ, numbers, FDataset->FieldNameZ, QStringLiteral("Z"));
        if (FDataset->Fields.trimmed().isEmpty())
            FDataset->Fields = QStringLiteral("*");
        eFields->setText(FDataset->Fields);
        // Drops the folder and only the last extension: roads.v2.shp gives roads.v2.
        eFrom->setText(QFileInfo(FDataset->GetSource()->Source()).completeBaseName());
        (FDataset->ZIsDepth ? rbZIsDepth : rbZIsElevation)->setChecked(true);
        TeFillExtent(cbExtentFixed, frExtent, FDataset);
        mSQL->setPlainText(SQLWhereTextToLines(FDataset->SQLWhere).join(QLatin1Char('\n')));
    }
    // Stands outside the branch, so the additional fields are locked for every kind of source.
    // WriteDataset and the previews pass on the text that was set here, not something typed.
    eFields->setEnabled(false);
}

QString TfKalvoraDatasetVectorEditor::StoredWhere() const
{
    return MemoWhere(mSQL);
}

bool TfKalvoraDatasetVectorEditor::Validate()
{
    // An inverted fixed extent would select nothing.
    return !IsShapeOrTab() || TeValidateExtent(cbExtentFixed, frExtent);
}

void TfKalvoraDatasetVectorEditor::WriteDataset()
{
    if (!FDataset)
        return;
    // The same test that decided whether the controls were filled. Without it, the empty controls
    // of another kind of source would overwrite the dataset's settings; that source only gets the
    // metadata mark below.
    if (IsShapeOrTab()) {
        FDataset->FieldNameID = cboFieldID->currentText().trimmed();
        FDataset->FieldNameZ = cboFieldZ->currentText().trimmed();
        FDataset->Fields = eFields->text().trimmed();
        FDataset->From = eFrom->text().trimmed();
        FDataset->ZIsDepth = rbZIsDepth->isChecked();
        TeWriteExtent(cbExtentFixed, frExtent, FDataset);
        FDataset->SQLWhere = StoredWhere();
        FDataset->SetHasBeenChanged(true);
    }
    FDataset->SetMetaDataMustUpdate(true);
}

void TfKalvoraDatasetVectorEditor::bPreviewSQLClick()
{
    // ID and Z are not passed on: for this kind of dataset the preview takes the additional
    // fields, the file's table name, the extent and the conditions.
    if (FDataset)
        FDataset->PreviewSQL(TePreviewExtent(cbExtentFixed, frExtent), eFields->text().trimmed(),
                             eFrom->text().trimmed(), StoredWhere());
}

void TfKalvoraDatasetVectorEditor::bPreviewDataClick()
{
    if (FDataset)
        FDataset->PreviewData(TePreviewExtent(cbExtentFixed, frExtent), eFields->text().trimmed(),
                              eFrom->text().trimmed(), StoredWhere());
}

// ---------------------------------------------------------------- picture

TfKalvoraDatasetGraphicEditor::TfKalvoraDatasetGraphicEditor(QWidget *AParent)
    : TfKalvoraDatasetTypeEditor(AParent, QStringLiteral("TfKalvoraDatasetGraphicEditor"),
                                 QStringLiteral("Graphic Dataset"))
{
    SetHelpContext(this, 10113);
    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAlignment(Qt::AlignCenter);
    Image->setMinimumSize(200, 150);
    // The picture takes whatever room the dialog gives it; ShowPicture scales to the label's size,
    // so the minimum above also sets the smallest picture area.
    Image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    lExplain1 = new QLabel(
        QStringLiteral("When used as a map graphic datasets are automatically cropped to fit the current scene "
                       "extent. However, the dataset needs to know the mapping coordinates (georeference) of the "
                       "source bitmap to do this."),
        this);
    lExplain2 = new QLabel(
        QStringLiteral("By default the bitmap extent is read from a worldfile or tabfile if it exists. Because "
                       "worldfiles are required in maps it is recommended always to use worldfiles for bitmap "
                       "georeferencing. When a worldfile exists the coordinates can not be edited manually."),
        this);
    for (QLabel *l : {lExplain1, lExplain2})
        l->setWordWrap(true);
    frExtent = new TfrKalvoraExtent(this);
    frExtent->gbMapping->setTitle(QStringLiteral("Bitmap Source File Extent (full extent of bitmap)"));
    Form()->addRow(Image);
    Form()->addRow(lExplain1);
    Form()->addRow(lExplain2);
    Form()->addRow(frExtent);
    bWorldFileEditor = new QPushButton(QStringLiteral("Worldfile Editor..."), this);
    bWorldFileEditor->setObjectName(QStringLiteral("bWorldFileEditor"));
    ExtraButtons()->addWidget(bWorldFileEditor);
    ExtraButtons()->addStretch();
    connect(bWorldFileEditor, &QPushButton::clicked, this, [this] { WorldFileEditorClick(); });
}

void TfKalvoraDatasetGraphicEditor::SetKvDatasetGraphic(TekKvDatasetGraphic *ADataset)
{
    FDataset = ADataset;
    InitControls();
}

void TfKalvoraDatasetGraphicEditor::InitControls()
{
    if (!FDataset)
        return;
    FDataset->SetMetaDataMustUpdate(true);
    frExtent->InitControls(FDataset->GetExtent());
    const QString picture = PictureFile();
    // The picture is kept at full size and only scaled for display. A missing or unreadable file
    // gives a null image, which ShowPicture shows as an empty label.
    FPicture = !picture.isEmpty() && QFileInfo::exists(picture) ? QImage(picture) : QImage();
    ShowPicture();
    // Comes after the extent is filled in and decides whether those numbers may be edited.
    UpdateExtentEditing();
}

void TfKalvoraDatasetGraphicEditor::ShowPicture()
{
    // Stretched proportionally into the picture's place, centred.
    if (FPicture.isNull()) {
        Image->clear();
        return;
    }
    // The smaller of the two ratios counts: a 400 by 100 picture in a 200 by 150 label is halved
    // to 200 by 50, and the label centres it.
    Image->setPixmap(QPixmap::fromImage(FPicture.scaled(Image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TfKalvoraDatasetGraphicEditor::resizeEvent(QResizeEvent *AEvent)
{
    TfKalvoraDatasetTypeEditor::resizeEvent(AEvent);
    // Scales from the full-size picture again, so repeated resizing does not blur it. This can
    // also run before a dataset is set; the picture is then null and the label is just cleared.
    ShowPicture();
}

bool TfKalvoraDatasetGraphicEditor::Validate()
{
    // An inverted extent would place the bitmap mirrored.
    return frExtent->ValidateMinMax();
}

void TfKalvoraDatasetGraphicEditor::WriteDataset()
{
    if (!FDataset)
        return;
    // Only the coordinates are stored. There is no "Fixed Extent" box in this dialog, so that flag
    // is left as it is.
    frExtent->ReadControls(FDataset->ExtentFixed());
    FDataset->SetMetaDataMustUpdate(true);
    FDataset->SetHasBeenChanged(true);
}

QString TfKalvoraDatasetGraphicEditor::PictureFile() const
{
    TekKvSource *s = FDataset ? FDataset->GetSource() : nullptr;
    // An empty name stands for no dataset, no source or a source without a name; the callers treat
    // the three alike.
    return s ? s->Source() : QString();
}

void TfKalvoraDatasetGraphicEditor::UpdateExtentEditing()
{
    const QString picture = PictureFile();
    // The extent is locked only if the dataset is online, has a picture and a world file for that
    // picture exists on disk. The file would otherwise compete with numbers typed here.
    const bool world =
        FDataset && FDataset->GetOnLine() && !picture.isEmpty() && QFileInfo::exists(GetWorldFileName(picture));
    frExtent->SetAllowChange(!world);
    frExtent->gbMapping->setToolTip(world ? QStringLiteral("The extent comes from the picture's world file")
                                          : QString());
    // The editor needs just the picture's name, whether or not a world file exists yet.
    bWorldFileEditor->setEnabled(!picture.isEmpty());
    bWorldFileEditor->setToolTip(picture.isEmpty() ? QStringLiteral("The dataset has no picture file") : QString());
}

void TfKalvoraDatasetGraphicEditor::WorldFileEditorClick()
{
    const QString picture = PictureFile();
    if (!FDataset || picture.isEmpty())
        return;
    TfWorldFileEditor editor(this);
    editor.SetGraphicFileName(picture);
    // Cancel in the world file editor leaves the frame's numbers alone.
    if (editor.exec() == QDialog::Accepted) {
        // The picture's size with the new world file gives the extent.
        FDataset->SetMetaDataMustUpdate(true);
        // The order matters: the metadata is read anew, the extent is derived from it, and only
        // then is the frame filled. Without that last step OK would write the old numbers from the
        // frame back over the new extent.
        FDataset->UpdateMetaData();
        FDataset->UpdateExtent(false);
        frExtent->InitControls(FDataset->GetExtent());
    }
    // Called after Cancel too: it looks at the disk again, so a world file that has appeared or
    // gone locks or frees the extent accordingly.
    UpdateExtentEditing();
}

// ---------------------------------------------------------------- SEG-Y

TfKalvoraDatasetSegyEditor::TfKalvoraDatasetSegyEditor(QWidget *AParent)
    : TfKalvoraDatasetTypeEditor(AParent, QStringLiteral("TfKalvoraDatasetSegyEditor"), QStringLiteral("Segy Dataset"))
{
    // The byte order and the trace-position columns are the source's
    // settings ("Seismic Data File Source"); the dataset keeps its extent.
    TeMakeExtent(this, QStringLiteral("Extent"), cbExtentFixed, frExtent);
    Form()->addRow(cbExtentFixed);
    Form()->addRow(frExtent);
}

bool TfKalvoraDatasetSegyEditor::Validate()
{
    // The extent is the only thing to check here, by the same rule as for voxels and vector
    // themes: an unchecked box or an unpopulated frame passes.
    return TeValidateExtent(cbExtentFixed, frExtent);
}

void TfKalvoraDatasetSegyEditor::SetKvDatasetSegy(TekKvDatasetSegy *ADataset)
{
    FDataset = ADataset;
    if (!FDataset)
        return;
    // Shows the stored extent if it is fixed, else the scene extent, and enables the frame to
    // match.
    TeFillExtent(cbExtentFixed, frExtent, FDataset);
}

void TfKalvoraDatasetSegyEditor::WriteDataset()
{
    if (!FDataset)
        return;
    // Stores the box and the frame's numbers first and then sets the two marks, as the other
    // dialogs do.
    TeWriteExtent(cbExtentFixed, frExtent, FDataset);
    FDataset->SetMetaDataMustUpdate(true);
    FDataset->SetHasBeenChanged(true);
}

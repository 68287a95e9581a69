/*
 * Builds a dialog that has points in chosen tables of one SpatiaLite file overwritten from
 * another, within chosen areas. ReadTables fills one side's list of "name=srid" pairs,
 * UpdateMatchingTables shows the pairs found on both sides as tickable rows, and Overwrite puts
 * the ticked rows, the paths and the areas into the caller's parameter object and passes it to the
 * callback, which does the copying. Reading either side empties the rows, so the matching has to
 * be run again before Overwrite finds a table. The backup is a plain file copy made here.
 */
#include "ekThemesInterpretDBsToolView.h"
#include "qmHelp.h"

#include "ekThemeFacade.h"
#include "ekThemeNeeds.h"
#include "kvErrors.h"
#include "kvFenceRegion.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvSpatiaLiteDB.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSizePolicy>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

void DBsToolInform(const QString &AText, QWidget *AFocus = nullptr)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    if (AFocus)
        AFocus->setFocus();
}

// "name (srid)" for "name=srid"; unchanged without "=".
QString DBsToolItemText(const QString &APair)
{
    // For "top=25832" eq is 3, so left(3) gives "top" and mid(4) gives "25832", shown as "top
    // (25832)". Both parts go into a single arg call, so a "%2" inside a table name is not taken
    // for a placeholder.
    const int eq = APair.indexOf(QLatin1Char('='));
    return eq < 0 ? APair : QStringLiteral("%1 (%2)").arg(APair.left(eq), APair.mid(eq + 1));
}

} // namespace

// Builds the controls, fills the area lists, connects the signals and reads the stored settings,
// in that order. ACalcParams is kept as a pointer and written by Overwrite, so it must outlive the
// dialog's use.
TfrmInterpretDBsToolWiev::TfrmInterpretDBsToolWiev(QWidget *AOwner, InterpretDBsTool::TCalcParams *ACalcParams,
                                                   TOnExecuteInterpretDBsTool AOnExecute)
    : QDialog(AOwner), FCalcParams(ACalcParams), FOnExecute(std::move(AOnExecute))
{
    SetHelpContext(this, 20035);
    setObjectName(QStringLiteral("frmInterpretDBsToolWiev"));
    setWindowTitle(QStringLiteral("Interpretation Databases Tool"));
    auto *root = new QVBoxLayout(this);
    root->addWidget(ThemeNeedLabel(TThemeNeed::InterpretationDatabases));
    auto *files = new QGroupBox(QStringLiteral("Source and Destination SpatiaLite Databases and Tables  "));
    auto *fl = new QVBoxLayout(files);
    // The source and destination panels side by side, each half of the width.
    auto *panels = new QHBoxLayout;
    // Makes one file panel. The edit and the button come in as references to the member pointers,
    // so the call itself sets ledSourceDB and bSourceDB, or their destination counterparts; they
    // are null before it.
    auto fileRow = [&](QLineEdit *&AEdit, QPushButton *&AButton, const char *AName, const char *ACaption) {
        auto *panel = new QWidget;
        panel->setObjectName(QString::fromLatin1(AName) + QStringLiteral("Panel"));
        auto *pl = new QVBoxLayout(panel);
        pl->setContentsMargins(0, 0, 0, 0);
        pl->addWidget(new QLabel(QString::fromLatin1(ACaption)));
        AEdit = new QLineEdit;
        AEdit->setObjectName(QString::fromLatin1(AName));
        AButton = new QPushButton(QStringLiteral("..."));
        auto *row = new QHBoxLayout;
        row->addWidget(AEdit);
        row->addWidget(AButton);
        pl->addLayout(row);
        // With the Ignored policy the width hint of a long caption has no say, so the equal
        // stretch of 1 gives both panels the same width.
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        panels->addWidget(panel, 1);
    };
    fileRow(ledSourceDB, bSourceDB, "ledSourceDB", "Source Database to Copy Points From");
    fileRow(ledDestinationDB, bDestinationDB, "ledDestinationDB", "Destination Database where Points are Overwritten");
    fl->addLayout(panels);
    cbbTables = new QListWidget;
    cbbTables->setObjectName(QStringLiteral("cbbTables"));
    fl->addWidget(cbbTables);
    bUpdateTables = new QPushButton(QStringLiteral("Update Matching Tables"));
    chkSelectAll = new QCheckBox(QStringLiteral("Select/Deselect All"));
    fl->addWidget(chkSelectAll);
    fl->addWidget(bUpdateTables, 0, Qt::AlignHCenter);
    root->addWidget(files);

    auto *area = new QGroupBox(QStringLiteral("Overwrite Area Definition"));
    auto *al = new QFormLayout(area);
    cbFromArea = new QComboBox;
    cbToArea = new QComboBox;
    cbExcludeArea = new QComboBox;
    cbFromArea->setObjectName(QStringLiteral("cbFromArea"));
    cbToArea->setObjectName(QStringLiteral("cbToArea"));
    cbExcludeArea->setObjectName(QStringLiteral("cbExcludeArea"));
    rbOverlap = new QRadioButton(QStringLiteral("Overlap: Overwrite in the Overlap of Area 1 and Area 2"));
    RadioButton1 = new QRadioButton(QStringLiteral("All: Overwrite in Area 1 "));
    chkUseExcludeArea = new QCheckBox(QStringLiteral("Exclude Area"));
    al->addRow(QStringLiteral("Area 1    "), cbFromArea);
    al->addRow(QStringLiteral("Area 2"), cbToArea);
    al->addRow(rbOverlap);
    al->addRow(RadioButton1);
    al->addRow(chkUseExcludeArea, cbExcludeArea);
    root->addWidget(area);

    auto *buttons = new QHBoxLayout;
    bExecute = new QPushButton(QStringLiteral("Overwrite in Destination"));
    bBackupDestDB = new QPushButton(QStringLiteral("Backup Destination"));
    bBackupAndReplace = new QPushButton(QStringLiteral("Backup and Overwrite in Destination"));
    bHelp = new QPushButton(QStringLiteral("Help"));
    bCancel = new QPushButton(QStringLiteral("Close"));
    for (QPushButton *b : {bExecute, bBackupDestDB, bBackupAndReplace, bHelp, bCancel})
        buttons->addWidget(b);
    root->addLayout(buttons);
    // The tool's help page, as F1 opens it.
    connect(bHelp, &QPushButton::clicked, this, [this] { ShowHelp(HelpContextOf(this)); });

    // The area lists are filled here from the regions present when the dialog is built. Each entry
    // carries its object as a void pointer, which AreaOf turns back into a region.
    TObjectList regions;
    TObjHandlingUtils::FillRegionList(regions);
    for (QComboBox *c : {cbFromArea, cbToArea, cbExcludeArea}) {
        for (std::size_t i = 0; i < regions.Objects.size(); ++i)
            c->addItem(regions.Names[qsizetype(i)], QVariant::fromValue(static_cast<void *>(regions.Objects[i])));
        // Without regions the index is -1, the state that Overwrite tests for before it uses an
        // area.
        c->setCurrentIndex(c->count() ? 0 : -1);
    }
    rbOverlap->setChecked(true);

    // Returns false when the question is cancelled and then leaves the edit's text as it was.
    auto chooseFile = [this](QLineEdit *AEdit) {
        TFileNameQuestion fq;
        fq.Title = QStringLiteral("Select SpatiaLite Database");
        fq.NameFilters << QStringLiteral("SQLite database (*.sqlite)");
        fq.Owner = this;
        if (!AskFileName(fq))
            return false;
        // setText also clears the edit's modified flag, so the editingFinished handler below does
        // not read the same file a second time.
        AEdit->setText(fq.FileName);
        return true;
    };
    connect(bSourceDB, &QPushButton::clicked, this, [this, chooseFile] {
        chooseFile(ledSourceDB);
        ReadTables(true);
    });
    connect(bDestinationDB, &QPushButton::clicked, this, [this, chooseFile] {
        if (chooseFile(ledDestinationDB))
            ReadTables(false);
    });
    // A typed path is read when it was changed (not at every loss of focus).
    for (QLineEdit *e : {ledSourceDB, ledDestinationDB})
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            // editingFinished comes with Return as well as with a loss of focus; the modified flag
            // is set only by the user's typing, not by setText.
            if (!e->isModified())
                return;
            e->setModified(false);
            ReadTables(e == ledSourceDB);
        });
    connect(bUpdateTables, &QPushButton::clicked, this, &TfrmInterpretDBsToolWiev::UpdateMatchingTables);
    // Sets the rows now in the list. Rows made later take their first state from this box in
    // UpdateMatchingTables.
    connect(chkSelectAll, &QCheckBox::toggled, this, [this](bool AOn) {
        for (int i = 0; i < cbbTables->count(); ++i)
            cbbTables->item(i)->setCheckState(AOn ? Qt::Checked : Qt::Unchecked);
    });
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{rbOverlap, RadioButton1, chkUseExcludeArea})
        connect(b, &QAbstractButton::toggled, this, [this] { UpdateEnabled(); });
    connect(bExecute, &QPushButton::clicked, this, [this] { Overwrite(); });
    connect(bBackupDestDB, &QPushButton::clicked, this, [this] { Backup(); });
    connect(bBackupAndReplace, &QPushButton::clicked, this, [this] {
        Backup();
        Overwrite();
    });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    // rbOverlap was checked before its toggled signal was connected, so the first enabling of the
    // area lists needs this direct call.
    UpdateEnabled();
    // Comes last, when the controls exist and the handlers are connected, so a button toggled by
    // this read goes through UpdateEnabled too.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

// The child controls are deleted by the base class after this body has run, so their values can
// still be read and stored here.
TfrmInterpretDBsToolWiev::~TfrmInterpretDBsToolWiev()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

// Mirrors the checks in Overwrite: Area 2 is required just for the overlap mode and the exclude
// area just when its box is ticked. Disabling a list keeps its selection.
void TfrmInterpretDBsToolWiev::UpdateEnabled()
{
    cbToArea->setEnabled(rbOverlap->isChecked());
    cbExcludeArea->setEnabled(chkUseExcludeArea->isChecked());
}

void TfrmInterpretDBsToolWiev::ReadTables(bool ASource)
{
    // The rows and the common tables were worked out from both files, so a change on one side
    // makes them stale. The side's own list is emptied as well, so an empty path or a missing file
    // leaves it empty, and UpdateMatchingTables then asks for two databases.
    cbbTables->clear();
    FCommenTables.clear();
    QStringList &list = ASource ? FSourceDBTables : FDestinationDBTables;
    list.clear();
    const QString file = (ASource ? ledSourceDB : ledDestinationDB)->text().trimmed();
    // Reading never makes a file that is not there.
    if (!file.isEmpty() && QFileInfo(file).isFile())
        TdmSpatiaLite().GetInterpretationTableNamesAndEpsg(file, list, false);
}

// Compares whole "name=srid" pairs, so a table must agree in name and srid: "top=25832" in the
// source does not match "top=25833" in the destination.
void TfrmInterpretDBsToolWiev::UpdateMatchingTables()
{
    if (FSourceDBTables.isEmpty() || FDestinationDBTables.isEmpty()) {
        DBsToolInform(QStringLiteral("Please select two SpatiaLite databases with interpretation tables."));
        return;
    }
    FCommenTables.clear();
    for (const QString &p : FSourceDBTables)
        if (FDestinationDBTables.contains(p))
            FCommenTables << p;
    // The copy is sorted for display; FCommenTables keeps the order of the source list.
    QStringList sorted = FCommenTables;
    sorted.sort();
    cbbTables->clear();
    for (const QString &p : sorted) {
        auto *item = new QListWidgetItem(DBsToolItemText(p), cbbTables);
        // The untouched pair is kept beside the display text, because Overwrite splits it at "="
        // again.
        item->setData(Qt::UserRole, p);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(chkSelectAll->isChecked() ? Qt::Checked : Qt::Unchecked);
    }
    if (sorted.isEmpty())
        DBsToolInform(
            QStringLiteral("The source and destination databases does not have any matching interpretation tables."));
}

// Gives null when nothing is selected or when the selected region is not a fence. The void pointer
// is first cast to TekKvObject, since dynamic_cast cannot start from a void pointer.
TekKvFence *TfrmInterpretDBsToolWiev::AreaOf(const QComboBox *ACombo) const
{
    if (ACombo->currentIndex() < 0)
        return nullptr;
    return dynamic_cast<TekKvFence *>(static_cast<TekKvObject *>(ACombo->currentData().value<void *>()));
}

// Makes its checks first and writes to the shared parameters only after the last one has passed,
// so a refused run leaves them as they were. The result is also false when no callback is set,
// when the callback returns false, or when it throws an EKvError.
bool TfrmInterpretDBsToolWiev::Overwrite()
{
    if (cbFromArea->currentIndex() < 0) {
        DBsToolInform(QStringLiteral("Please select an area to copy points from."), cbFromArea);
        return false;
    }
    if (rbOverlap->isChecked() && cbToArea->currentIndex() < 0) {
        DBsToolInform(QStringLiteral("Please select an area to copy points to."), cbToArea);
        return false;
    }
    if (chkUseExcludeArea->isChecked() && cbExcludeArea->currentIndex() < 0) {
        DBsToolInform(QStringLiteral("Please select an exclude area."), cbExcludeArea);
        return false;
    }
    const QString source = ledSourceDB->text().trimmed();
    const QString destination = ledDestinationDB->text().trimmed();
    if (source.isEmpty()) {
        DBsToolInform(QStringLiteral("Please select a source database."), ledSourceDB);
        return false;
    }
    if (destination.isEmpty()) {
        DBsToolInform(QStringLiteral("Please select a destination database."), ledDestinationDB);
        return false;
    }
    // Absolute paths are compared so that two spellings of one file meet: with "/data" as the
    // working folder, "db.sqlite" equals "/data/db.sqlite".
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(destination).absoluteFilePath()) {
        DBsToolInform(QStringLiteral("Source and destination cannot be the same database. Please select different "
                                     "databases."),
                      ledDestinationDB);
        return false;
    }
    QStringList tables;
    QString epsg;
    for (int i = 0; i < cbbTables->count(); ++i) {
        const QListWidgetItem *item = cbbTables->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        const QString pair = item->data(Qt::UserRole).toString();
        const int eq = pair.indexOf(QLatin1Char('='));
        const QString srid = eq < 0 ? QString() : pair.mid(eq + 1);
        // The first ticked table sets the srid and the later ones must agree, because the area
        // geometries are requested for one srid. With "a=25832" and "b=25833" ticked, the second
        // row stops the run. A pair without "=" counts as an empty srid.
        if (!tables.isEmpty() && srid != epsg) {
            DBsToolInform(QStringLiteral("Only tables with the same epsg can selected."));
            return false;
        }
        epsg = srid;
        tables << (eq < 0 ? pair : pair.left(eq));
    }
    if (tables.isEmpty()) {
        DBsToolInform(QStringLiteral("Please select at least one table"), cbbTables);
        return false;
    }
    InterpretDBsTool::TCalcParams &p = *FCalcParams;
    p.FOverlapCalc = rbOverlap->isChecked();
    p.FSourceDBName = source;
    p.FDestinationDBName = destination;
    p.FTableList = tables;
    FEpsg = epsg;
    // An empty srid becomes 0 here, as toInt gives 0 for text that is not a number.
    const int srid = epsg.toInt();
    TekKvFence *area1 = AreaOf(cbFromArea);
    TekKvFence *area2 = AreaOf(cbToArea);
    p.FSourceGeometry = area1 ? area1->GetGeometrySQL(true, srid) : QString();
    p.FDestinationGeometry = area2 ? area2->GetGeometrySQL(true, srid) : QString();
    // The parameter object is reused by each run of this dialog, so an exclude area from an
    // earlier run has to be removed when the box is no longer ticked.
    p.FExcludeGeometry.clear();
    if (chkUseExcludeArea->isChecked())
        if (TekKvFence *ex = AreaOf(cbExcludeArea))
            p.FExcludeGeometry = ex->GetGeometrySQL(true, srid);
    // Called after the mode and the three geometries are set, since it gets no arguments and has
    // to work from the object's own fields.
    p.FWhereGeometrySQL = p.GetWhereGeometrySQL();
    // The dialog is disabled during the run so that a second click cannot start another one on the
    // same parameters.
    setEnabled(false);
    setCursor(Qt::WaitCursor);
    bool ok = false;
    try {
        ok = FOnExecute && FOnExecute(p);
    } catch (const kv::EKvError &e) {
        // The error is logged and shown here, and ok stays false. Control then goes on to the
        // lines that restore the cursor and enable the dialog.
        LogCaught(QStringLiteral("TfrmInterpretDBsToolWiev"), QStringLiteral("Overwrite"));
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    unsetCursor();
    setEnabled(true);
    return ok;
}

// Copies the destination file to a name formed from its path and the current time. Each way of
// failing shows its own message and returns an empty string.
QString TfrmInterpretDBsToolWiev::Backup()
{
    const QString destination = ledDestinationDB->text().trimmed();
    if (destination.isEmpty()) {
        DBsToolInform(QStringLiteral("Please select a destination database to backup."), ledDestinationDB);
        return {};
    }
    // The path may have been typed, so a name that is not empty can still point to nothing or to a
    // folder; isFile refuses both.
    if (!QFileInfo(destination).isFile()) {
        AskUser(QStringLiteral("Destination database file does not exist."), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        ledDestinationDB->setFocus();
        return {};
    }
    const QString target = InterpretDBsTool::BackupFileName(destination, QDateTime::currentDateTime());
    // Never over an existing file.
    if (QFileInfo::exists(target) || !QFile::copy(destination, target)) {
        AskUser(QStringLiteral("The backup could not be created: ") + target, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return {};
    }
    DBsToolInform(QStringLiteral("Backup created:\n") + target);
    return target;
}

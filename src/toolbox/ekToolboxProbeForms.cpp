/*
 * Builds and runs two dialogs over GeoProbe probe logs: one edits the well data of a single log,
 * the other imports a list of logs into two databases. The editor copies the item's values into
 * its fields when built and writes them back only on OK. The import form works on Items, which the
 * caller fills before exec(), and grid row i stands for item i throughout. Its database paths live
 * in the edit fields: lookups open a short connection of their own, while an import checks the
 * input, opens the member connections, asks about existing wells, runs, and closes them again.
 */
#include "ekToolboxProbeForms.h"

#include "ekToolboxProbeImport.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmRegistry.h"
#include "qmUtils.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QDoubleSpinBox *ProbeFormNumber(QWidget *AParent, const char *AName)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setObjectName(QString::fromLatin1(AName));
    e->setRange(-1e12, 1e12);
    e->setDecimals(3);
    return e;
}

// An empty name and a file that cannot be opened both give an empty text, so a probe log without
// one of its companion files still gets its pane, only blank.
QString ProbeFormFileText(const QString &AFile)
{
    QFile f(AFile);
    if (AFile.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    // The bytes are read in the system's local 8-bit encoding, not by any mark in the file.
    return QString::fromLocal8Bit(f.readAll());
}

} // namespace

// The kind of log is found from the item's own class, not from the class of the dialog. The item
// is not owned and must outlive the dialog, since OKClick writes to it.
TfToolboxProbeEditor::TfToolboxProbeEditor(TekToolboxItemProbe *AItem, QWidget *AParent)
    : QDialog(AParent), FItem(AItem)
{
    auto *inf = dynamic_cast<TekToolboxItemINF *>(AItem);
    auto *nfo = dynamic_cast<TekToolboxItemNFO *>(AItem);
    setObjectName(inf ? QStringLiteral("fToolboxINFEditor") : QStringLiteral("fToolboxNFOEditor"));
    setWindowTitle(inf ? QStringLiteral("GeoProbe INF File") : QStringLiteral("GeoProbe NFO File"));
    auto *l = new QVBoxLayout(this);
    auto *top = new QFormLayout();
    eFileName = new QLineEdit(this);
    eFileName->setObjectName(QStringLiteral("eFileName"));
    eFileName->setReadOnly(true);
    top->addRow(QStringLiteral("Filename:"), eFileName);
    l->addLayout(top);
    auto *tabs = new QTabWidget(this);
    // The two lists run in parallel: entry i of titles names the tab for entry i of files, so a
    // file added to one needs its title in the other at the same place.
    QStringList files{AItem->FileName()};
    QStringList titles{inf ? QStringLiteral(".inf") : QStringLiteral(".nfo")};
    if (inf) {
        files << inf->FileNameDAT << inf->FileNameGAS;
        titles << QStringLiteral(".dat") << QStringLiteral(".gas");
    } else if (nfo) {
        files << nfo->FileNameMIP;
        titles << QStringLiteral(".mip");
    }
    for (int i = 0; i < files.size(); ++i) {
        auto *pane = new QPlainTextEdit(tabs);
        // The title without its dot, in capitals, ends the object name: ".dat" gives "memoDAT".
        pane->setObjectName(QStringLiteral("memo") + titles[i].mid(1).toUpper());
        pane->setReadOnly(true);
        pane->setLineWrapMode(QPlainTextEdit::NoWrap);
        pane->setPlainText(ProbeFormFileText(files[i]));
        tabs->addTab(pane, titles[i]);
        Panes << pane;
    }
    l->addWidget(tabs, 1);
    auto *group = new QGroupBox(QStringLiteral("Settings"), this);
    auto *f = new QFormLayout(group);
    eBoreholeID = new QLineEdit(group);
    eBoreholeID->setObjectName(QStringLiteral("eBoreholeID"));
    eBoreholeName = new QLineEdit(group);
    eBoreholeName->setObjectName(QStringLiteral("eBoreholeName"));
    eX = ProbeFormNumber(group, "eX");
    eY = ProbeFormNumber(group, "eY");
    eElevation = ProbeFormNumber(group, "eElevation");
    f->addRow(QStringLiteral("Borehole ID:"), eBoreholeID);
    f->addRow(QStringLiteral("Borehole Name:"), eBoreholeName);
    f->addRow(QStringLiteral("X:"), eX);
    f->addRow(QStringLiteral("Y:"), eY);
    f->addRow(QStringLiteral("Elevation:"), eElevation);
    l->addWidget(group);
    auto *buttons = new QHBoxLayout();
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("bOK"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("bCancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    l->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfToolboxProbeEditor::OKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The fields are filled from the item once all of them exist. From here until OK the dialog
    // works on its own copies, so Cancel leaves the item as it was.
    eFileName->setText(AItem->FileName());
    eBoreholeID->setText(AItem->BoreHoleNo);
    eBoreholeName->setText(AItem->BoreHoleName);
    eX->setValue(AItem->Easting);
    eY->setValue(AItem->Northing);
    eElevation->setValue(AItem->Elevation);
    resize(640, 520);
    // Stored form settings are read after resize, so that the default size does not overwrite
    // them. Without a program registry the defaults stand.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
}

TfToolboxProbeEditor::~TfToolboxProbeEditor()
{
    // Done in the destructor so that the form's settings are stored however the dialog was closed,
    // by OK, Cancel or the window frame.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
}

// Takes the fields over as they stand, with no check or trimming. Saving and the map layer's
// update come after the assignments, because both are to work with the new values, and accept()
// comes last.
void TfToolboxProbeEditor::OKClick()
{
    FItem->SetConfigured(true);
    FItem->BoreHoleNo = eBoreholeID->text();
    FItem->BoreHoleName = eBoreholeName->text();
    FItem->Easting = eX->value();
    FItem->Northing = eY->value();
    FItem->Elevation = eElevation->value();
    FItem->SaveIni();
    FItem->UpdateGISLayer(false);
    accept();
}

// ---------------------------------------------------------------------------

TfKalvoraToolBoxProbeImport::TfKalvoraToolBoxProbeImport(bool ANfo, QWidget *AParent) : QDialog(AParent), FNfo(ANfo)
{
    setObjectName(ANfo ? QStringLiteral("fKalvoraToolBoxNFOImport") : QStringLiteral("fKalvoraToolBoxINFImport"));
    setWindowTitle(QStringLiteral("Import GeoProbe Data"));
    auto *l = new QVBoxLayout(this);
    l->addWidget(new QLabel(ANfo ? QStringLiteral("NFO Files:") : QStringLiteral("INF Files:"), this));
    sgItems = new QTableWidget(0, 3, this);
    sgItems->setObjectName(QStringLiteral("sgItems"));
    sgItems->setHorizontalHeaderLabels({QStringLiteral("#"),
                                        ANfo ? QStringLiteral("NFO File") : QStringLiteral("INF File"),
                                        QStringLiteral("BoreHoleNo")});
    sgItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgItems->setSelectionMode(QAbstractItemView::SingleSelection);
    sgItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgItems->setColumnWidth(0, 30);
    sgItems->horizontalHeader()->setStretchLastSection(true);
    sgItems->setContextMenuPolicy(Qt::ActionsContextMenu);
    aEdit = new QAction(QStringLiteral("Edit..."), this);
    aEdit->setObjectName(QStringLiteral("aEdit"));
    sgItems->addAction(aEdit);
    l->addWidget(sgItems, 1);

    // Builds an edit field with its browse button and returns the layout and the field, as the
    // caller needs both. The button's handler runs long after this call has ended, so it holds the
    // filter and the title by value.
    const auto pathRow = [this](QWidget *AParent, const char *AName, const QString &AFilter, const QString &ATitle) {
        auto *row = new QHBoxLayout();
        auto *e = new QLineEdit(AParent);
        e->setObjectName(QString::fromLatin1(AName));
        e->setToolTip(QStringLiteral("A database file, or a server address such as "
                                     "postgresql://user@host:port/database"));
        auto *b = new QToolButton(AParent);
        b->setText(QStringLiteral("..."));
        b->setObjectName(QString::fromLatin1(AName) + QStringLiteral("Browse"));
        connect(b, &QToolButton::clicked, this, [this, e, AFilter, ATitle] {
            // A cancelled file dialog returns an empty name, and the path already entered is then
            // kept.
            const QString f = QFileDialog::getOpenFileName(this, ATitle, e->text(), AFilter);
            if (!f.isEmpty())
                e->setText(f);
        });
        row->addWidget(e, 1);
        row->addWidget(b);
        return std::pair{row, e};
    };
    auto *gj = new QGroupBox(QStringLiteral("Jupiter Database (wells)"), this);
    auto *fj = new QFormLayout(gj);
    auto [rj, ej] = pathRow(gj, "eJupiterPath", QStringLiteral("Jupiter Database (*.mdb *.sqlite *.db);;All (*)"),
                            QStringLiteral("Select Jupiter Database"));
    eJupiterPath = ej;
    fj->addRow(QStringLiteral("Jupiter Database Path:"), rj);
    l->addWidget(gj);
    auto *gg = new QGroupBox(QStringLiteral("Gerda Database (log data)"), this);
    auto *fg = new QFormLayout(gg);
    auto [rg, eg] = pathRow(gg, "eGerdaPath", QStringLiteral("GERDA Database (*.mdb *.sqlite *.db);;All (*)"),
                            QStringLiteral("Select Gerda Database"));
    eGerdaPath = eg;
    fg->addRow(QStringLiteral("Gerda Database Path:"), rg);
    cbProjectIdent = new QComboBox(gg);
    cbProjectIdent->setObjectName(QStringLiteral("cbProjectIdent"));
    cbProjectIdent->setEditable(true);
    eProjectName = new QLineEdit(gg);
    eProjectName->setObjectName(QStringLiteral("eProjectName"));
    eProjectNote = new QLineEdit(gg);
    eProjectNote->setObjectName(QStringLiteral("eProjectNote"));
    fg->addRow(QStringLiteral("Project Ident:"), cbProjectIdent);
    fg->addRow(QStringLiteral("Project Name:"), eProjectName);
    fg->addRow(QStringLiteral("Project Note:"), eProjectNote);
    l->addWidget(gg);
    auto *buttons = new QHBoxLayout();
    bImport = new QPushButton(QStringLiteral("Import"), this);
    bImport->setObjectName(QStringLiteral("bImport"));
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    buttons->addStretch();
    buttons->addWidget(bImport);
    buttons->addWidget(bCancel);
    l->addLayout(buttons);
    // Delays the project lookup while the user types, since each lookup opens the database. Every
    // change restarts the 100 ms: with keys 50 ms apart, three keystrokes lead to one lookup, 100
    // ms after the last.
    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    FTimer->setInterval(100);
    connect(FTimer, &QTimer::timeout, this, &TfKalvoraToolBoxProbeImport::RefreshProjectText);
    connect(cbProjectIdent, &QComboBox::currentTextChanged, this, [this] { FTimer->start(); });
    connect(bImport, &QPushButton::clicked, this, &TfKalvoraToolBoxProbeImport::ImportClick);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(sgItems, &QTableWidget::itemSelectionChanged, this, &TfKalvoraToolBoxProbeImport::UpdateEdit);
    // A double click goes through the action, so it does nothing while the action is disabled,
    // just like the menu entry.
    connect(sgItems, &QTableWidget::cellDoubleClicked, aEdit, &QAction::trigger);
    connect(aEdit, &QAction::triggered, this, [this] {
        const int r = sgItems->currentRow();
        // The row is checked again before it is used as an index into Items, as the current row is
        // -1 when there is none.
        if (r < 0 || r >= Items.Count() || !aEdit->isEnabled())
            return;
        Items.Items(r)->ShowEditor();
        // The editor may have changed the borehole number, which the third column shows.
        RefillGrid();
    });
    connect(eGerdaPath, &QLineEdit::editingFinished, this, &TfKalvoraToolBoxProbeImport::RefreshProjects);
    resize(620, 520);
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
        reg->GetColWidths(this, QStringLiteral("Grid"), sgItems);
        // A stored path is put back only if its database still exists; otherwise the field starts
        // empty and Validate will ask for a choice.
        for (auto [edit, name] : {std::pair{eGerdaPath, "Gerda"}, std::pair{eJupiterPath, "Jupiter"}}) {
            const QString p = reg->GetValue(this, QString::fromLatin1(name), QString());
            edit->setText(ToolboxDatabaseExists(p) ? p : QString());
        }
    }
}

TfKalvoraToolBoxProbeImport::~TfKalvoraToolBoxProbeImport()
{
    // The connections go first; what follows needs only the widgets, which are still alive because
    // Qt deletes child widgets after this body.
    CloseDatabases();
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
        reg->SetColWidths(this, QStringLiteral("Grid"), sgItems);
        // Addresses are kept without their passwords.
        reg->SetValue(this, QStringLiteral("Gerda"), ToolboxDatabaseDisplayName(eGerdaPath->text()));
        reg->SetValue(this, QStringLiteral("Jupiter"), ToolboxDatabaseDisplayName(eJupiterPath->text()));
    }
}

// The grid and the project list are filled here rather than in the constructor, because the caller
// adds the items in between. Opening the form by show() or open() would leave both unfilled.
int TfKalvoraToolBoxProbeImport::exec()
{
    RefillGrid();
    RefreshProjects();
    return QDialog::exec();
}

// Shows Items again from the start, row i for item i, numbered from 1. It must be called after
// Items or a borehole number changes.
void TfKalvoraToolBoxProbeImport::RefillGrid()
{
    sgItems->setRowCount(Items.Count());
    for (int i = 0; i < Items.Count(); ++i) {
        // An item that is not a probe log still gets its row, with an empty borehole cell, so that
        // rows and item indexes stay in step.
        const auto *p = dynamic_cast<const TekToolboxItemProbe *>(Items.Items(i));
        const QString cells[] = {QString::number(i + 1), Items.Items(i)->FileName(), p ? p->BoreHoleNo : QString()};
        // The table owns the cells and deletes the one it replaces.
        for (int c = 0; c < 3; ++c)
            sgItems->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    UpdateEdit();
}

// Enables editing only for a selected row whose item has an editor, and otherwise lets the tooltip
// tell which of the two is lacking.
void TfKalvoraToolBoxProbeImport::UpdateEdit()
{
    const int r = sgItems->currentRow();
    // A table can keep a current row after its selection was cleared, so both are tested.
    const bool row = Items.Count() > 0 && r >= 0 && r < Items.Count() && !sgItems->selectedItems().isEmpty();
    aEdit->setEnabled(row && Items.Items(r)->EditorEnabled());
    aEdit->setToolTip(aEdit->isEnabled() ? QString()
                      : row              ? QStringLiteral("This probe log has no editor")
                                         : QStringLiteral("Select a probe log"));
}

// Opens the connections for one import. A failed open is logged and shown, and its pointer is left
// null, which is how ImportClick learns of it; the other database is still tried.
void TfKalvoraToolBoxProbeImport::OpenDatabases()
{
    CloseDatabases();
    const QString g = eGerdaPath->text().trimmed(), j = eJupiterPath->text().trimmed();
    if (ToolboxDatabaseExists(g)) {
        FGerda = std::make_unique<TSqlConnection>();
        try {
            ToolboxOpenDatabase(*FGerda, g);
        } catch (const kv::EKvError &e) {
            LogCaught(QStringLiteral("Probe-log import"), QStringLiteral("opening ") + ToolboxDatabaseDisplayName(g));
            AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            FGerda.reset();
        }
    }
    // One database may serve as both. With equal paths no second connection is opened, FJupiter
    // stays null and ImportClick uses the Gerda connection for both roles.
    if (ToolboxDatabaseExists(j) && j != g) {
        FJupiter = std::make_unique<TSqlConnection>();
        try {
            ToolboxOpenDatabase(*FJupiter, j);
        } catch (const kv::EKvError &e) {
            LogCaught(QStringLiteral("Probe-log import"), QStringLiteral("opening ") + ToolboxDatabaseDisplayName(j));
            AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            FJupiter.reset();
        }
    }
}

void TfKalvoraToolBoxProbeImport::CloseDatabases()
{
    FJupiter.reset();
    FGerda.reset();
}

// Reads the project list anew from the Gerda database while keeping the ident the user had chosen
// or typed.
void TfKalvoraToolBoxProbeImport::RefreshProjects()
{
    const QString keep = cbProjectIdent->currentText();
    // Clearing and filling the list would each report a text change and start the timer; the one
    // lookup needed is made directly at the end.
    cbProjectIdent->blockSignals(true);
    cbProjectIdent->clear();
    if (ToolboxDatabaseExists(eGerdaPath->text().trimmed())) {
        // A connection of its own, closed on return, so that no database stays open between
        // lookups.
        TSqlConnection conn;
        try {
            ToolboxOpenDatabase(conn, eGerdaPath->text().trimmed());
            TekProbeLogImport im(FNfo);
            im.Gerda = &conn;
            cbProjectIdent->addItems(im.ProjectIdents());
        } catch (const kv::EKvError &) {
            // A failure here is only logged, with no message box, because this also runs while the
            // form is opening. The list is then empty, but an ident can still be typed.
            LogCaught(QStringLiteral("Probe-log import"),
                      QStringLiteral("reading the projects of ") + eGerdaPath->text());
        }
    }
    // With the idents P1 and P2 in the list, a kept P2 selects index 1, while a kept P9 is put
    // back as typed text, so a new project is not lost by a refresh.
    const int at = cbProjectIdent->findText(keep);
    if (at >= 0)
        cbProjectIdent->setCurrentIndex(at);
    else if (!keep.isEmpty())
        cbProjectIdent->setEditText(keep);
    cbProjectIdent->blockSignals(false);
    RefreshProjectText();
}

void TfKalvoraToolBoxProbeImport::RefreshProjectText()
{
    // A pending tick would only repeat this lookup.
    FTimer->stop();
    // Name and note are emptied before the lookup, so the texts of the previous ident cannot
    // remain beside a new one. They stay empty when the ident is empty or ProjectText finds
    // nothing.
    eProjectName->clear();
    eProjectNote->clear();
    const QString ident = cbProjectIdent->currentText();
    if (ident.isEmpty() || !ToolboxDatabaseExists(eGerdaPath->text().trimmed()))
        return;
    TSqlConnection conn;
    try {
        ToolboxOpenDatabase(conn, eGerdaPath->text().trimmed());
        TekProbeLogImport im(FNfo);
        im.Gerda = &conn;
        QString name, note;
        if (im.ProjectText(ident, name, note)) {
            eProjectName->setText(name);
            eProjectNote->setText(note);
        }
    } catch (const kv::EKvError &) {
        LogCaught(QStringLiteral("Probe-log import"), QStringLiteral("reading the project ") + ident);
    }
}

// Stops at the first problem, puts the focus on it, tells the user and returns false. It checks
// only that files and databases exist; whether a database opens is found out later by
// OpenDatabases.
bool TfKalvoraToolBoxProbeImport::Validate()
{
    for (int i = 0; i < Items.Count(); ++i) {
        auto *p = dynamic_cast<TekToolboxItemProbe *>(Items.Items(i));
        if (!p)
            continue;
        QString second;
        if (auto *inf = dynamic_cast<TekToolboxItemINF *>(p))
            second = inf->FileNameDAT;
        else if (auto *nfo = dynamic_cast<TekToolboxItemNFO *>(p))
            second = nfo->FileNameMIP;
        // A companion the item did not find is named by the path it would have.
        if (second.isEmpty()) {
            // Only the last suffix is exchanged: /data/B1.v2.inf gives /data/B1.v2.dat. This path
            // serves the check and its message and is not stored in the item.
            const QFileInfo fi(p->FileName());
            second = fi.absolutePath() + u'/' + fi.completeBaseName()
                     + (FNfo ? QStringLiteral(".mip") : QStringLiteral(".dat"));
        }
        for (const QString &f : {p->FileName(), second})
            if (f.isEmpty() || !QFileInfo::exists(f)) {
                // Works because row i shows item i.
                sgItems->selectRow(i);
                sgItems->setFocus();
                AskUser(QStringLiteral("File does not exist: ") + f, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
                return false;
            }
    }
    if (!ToolboxDatabaseExists(eGerdaPath->text().trimmed())) {
        eGerdaPath->setFocus();
        AskUser(QStringLiteral("Select destination Gerda database"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    if (!ToolboxDatabaseExists(eJupiterPath->text().trimmed())) {
        eJupiterPath->setFocus();
        AskUser(QStringLiteral("Select destination Jupiter database"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    return true;
}

// Each early return leaves the form open with its input kept, and those after OpenDatabases close
// the connections first.
void TfKalvoraToolBoxProbeImport::ImportClick()
{
    if (Items.Count() == 0)
        return;
    if (!Validate())
        return;
    OpenDatabases();
    TSqlConnection *gerda = FGerda.get();
    // Three cases: a connection of its own, the shared one when both paths are equal, or null when
    // the paths differ and Jupiter failed to open. Without the comparison, a failed open would
    // send the wells into the Gerda database.
    TSqlConnection *jupiter =
        FJupiter ? FJupiter.get() : (eJupiterPath->text().trimmed() == eGerdaPath->text().trimmed() ? gerda : nullptr);
    // The user has already been told why by OpenDatabases, so no second message follows.
    if (!gerda || !jupiter) {
        CloseDatabases();
        return;
    }
    TekProbeLogImport im(FNfo);
    im.Jupiter = jupiter;
    im.Gerda = gerda;
    im.ProjectIdent = cbProjectIdent->currentText();
    im.ProjectName = eProjectName->text();
    im.ProjectNote = eProjectNote->text();
    // Asked before Run, so that the user can still turn back with nothing imported. Any answer but
    // Yes ends the import.
    const QStringList existing = im.ExistingBoreholes(Items);
    if (!existing.isEmpty()
        && AskUser(QStringLiteral("These wells already exist. Existing log data for these wells will not be updated "
                                  "by the import\n\n")
                       + existing.join(u'\n') + QStringLiteral("\n\nContinue anyway?"),
                   TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               != TModalResult::mrYes) {
        CloseDatabases();
        return;
    }
    // Neither button can start a second import or close the form should events be handled during
    // Run.
    bImport->setEnabled(false);
    bCancel->setEnabled(false);
    bool ok = false;
    {
        // The inner block ends the wait cursor before a message box appears.
        kv::TWaitCursor wait;
        ok = im.Run(Items);
    }
    bImport->setEnabled(true);
    bCancel->setEnabled(true);
    // The importer holds plain pointers to these connections, so after this it must do no more
    // database work; only its error list is read.
    CloseDatabases();
    if (ok) {
        AskUser(QStringLiteral("Import complete!"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        accept();
        return;
    }
    // The form is not accepted here, so the user can correct the input and import again.
    AskUser(QStringLiteral("Import not complete. These steps failed (their probe logs were not written):\n")
                + im.Errors().join(u'\n'),
            TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
}

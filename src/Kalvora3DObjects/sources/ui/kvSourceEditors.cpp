/*
 * Builds the modal dialogs in which a user edits a data source: grid, mesh and image files,
 * delimited text, ODBC, database servers, DHI files and seismic data. A dialog works on a raw
 * source pointer: it copies the values into its controls and writes them back only when OK goes
 * through, so closing it another way leaves the source as it was. Two shared bases do most of the
 * work, one for a file name with a subtype choice and one for server logins; subclasses supply
 * texts, filters and source classes. With a null source the controls are not filled and OK writes
 * nothing.
 */
#include "kvSourceEditors.h"

#include "kvColor.h"
#include "kvKalvoraGlobal.h"
#include "kvSourceADO.h"
#include "kvSourceDBX.h"
#include "kvSourceDHI.h"
#include "kvSourceSegy.h"
#include "kvSourceMappings.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"
#include "qmUtils.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Changes a copy of the palette and sets it back, as palette() is read-only. setColor without a
// colour group covers the active, inactive and disabled groups alike, so the colour also holds in
// an edit that is disabled, as the seismic dialog does in import mode.
void setTextColor(QLineEdit *AEdit, TColor AColor)
{
    QPalette p = AEdit->palette();
    p.setColor(QPalette::Text, kv::toQColor(AColor));
    AEdit->setPalette(p);
}

// Tells the user something and waits for OK. The callers set the focus only afterwards, so that it
// lands in the faulty field once the message is gone.
void info(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// Builds a group box of radio buttons and pairs each button with its subtype. The buttons belong
// to the box and the box to AParent; Items holds plain pointers that are valid only as long as the
// box lives. AColumns must be at least 1, since it is a divisor.
TKvSubTypeChoices makeChoices(QWidget *AParent, const QString &ACaption,
                              const std::vector<std::pair<QString, TekKvSourceSubType>> &AChoices, int AColumns = 1)
{
    TKvSubTypeChoices c;
    c.Group = new QGroupBox(ACaption, AParent);
    auto *grid = new QGridLayout(c.Group);
    // Rounds up, so that a last, shorter column still fits. The grid fills column by column: 17
    // choices in 2 columns give (17 + 2 - 1) / 2 = 9 rows, so item 8 is at row 8 of column 0, item
    // 9 at row 0 of column 1 and item 16 at row 7 of column 1. With no choices rows may be 0, but
    // then the loop that divides by it does not run.
    const int rows = int((AChoices.size() + size_t(AColumns) - 1) / size_t(AColumns));
    for (size_t i = 0; i < AChoices.size(); ++i) {
        auto *rb = new QRadioButton(AChoices[i].first, c.Group);
        grid->addWidget(rb, int(i) % rows, int(i) / rows);
        c.Items.emplace_back(rb, AChoices[i].second);
    }
    // Radio buttons under one parent exclude each other, so one checked at the start means that
    // one stays checked whatever the user clicks.
    if (!c.Items.empty())
        c.Items.front().first->setChecked(true);
    return c;
}

// The default button is the one that Enter presses from an edit field, so Enter there runs the OK
// handler of the dialog with its checks.
QPushButton *okButton(QDialog *ADialog)
{
    auto *b = new QPushButton(QStringLiteral("OK"), ADialog);
    b->setDefault(true);
    b->setAutoDefault(true);
    return b;
}

// The stretch comes first and pushes the buttons to the right edge. The row is made without a
// parent; the caller must pass it to addLayout, which takes ownership. The buttons already belong
// to the dialog.
QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> AButtons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : AButtons)
        row->addWidget(b);
    return row;
}

// A file-name row: the edit and its browse button.
QHBoxLayout *fileRow(QLineEdit *AEdit, QPushButton *ABrowse)
{
    auto *row = new QHBoxLayout;
    row->addWidget(AEdit, 1);
    row->addWidget(ABrowse);
    return row;
}

// An empty path is answered here because QFileInfo does not define an absolute path for an empty
// file name. A relative name is resolved against the current folder of the program.
QString folderOf(const QString &APath)
{
    return APath.isEmpty() ? QString() : QFileInfo(APath).absolutePath();
}

} // namespace

namespace kv::sources {

// Turns a filter text of the form "description|patterns|description|patterns" into the list of
// name filters that Qt expects. For example "DHI File System (*.dfs2, *.dfs3)|*.dfs2;*.dfs3"
// splits into two parts, the description is cut to "DHI File System", the patterns are joined with
// a blank, and the result is the single entry "DHI File System (*.dfs2 *.dfs3)".
QStringList NameFiltersOf(const QString &AFilter)
{
    QStringList result;
    const QStringList parts = AFilter.split(QLatin1Char('|'));
    // Takes the parts in pairs. The bound i + 1 leaves out a last part without a partner; an empty
    // filter text splits into one empty part and so gives an empty list.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        const QString patterns = parts[i + 1].trimmed();
        if (desc.isEmpty() || patterns.isEmpty())
            continue;
        // The description names its patterns in parentheses; Qt reads the
        // patterns from the last parentheses, separated by blanks.
        const qsizetype open = desc.lastIndexOf(QLatin1Char('('));
        // Requires open > 0 rather than >= 0, so a description that is nothing but a parenthesis
        // is kept and does not become empty. Text after the closing parenthesis also keeps the
        // description whole.
        if (open > 0 && desc.endsWith(QLatin1Char(')')))
            desc = desc.left(open).trimmed();
        QStringList list = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &p : list)
            p = p.trimmed();
        result << desc + QStringLiteral(" (") + list.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

} // namespace kv::sources

// ================================================================ base

TfKvSourceDialog::TfKvSourceDialog(const QString &AFormName, const QString &ACaption, QWidget *parent) : QDialog(parent)
{
    // The object name must be set before the registry call, which gets nothing but the dialog
    // itself to work from. This constructor runs before those of the subclasses, so none of their
    // controls exist yet when GetValue is called.
    setObjectName(AFormName);
    setWindowTitle(ACaption);
    setModal(true);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

// At this point the subclass part is already destroyed, but the child widgets are not: QWidget
// deletes them after this body. SetValue may thus look at the dialog and its children, while
// virtual calls no longer reach a subclass.
TfKvSourceDialog::~TfKvSourceDialog()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

// Checks the button of the subtype, which unchecks the others in the box. A subtype that is not
// among the choices selects the first one, so the group does not keep the choice of an earlier
// source.
void TKvSubTypeChoices::Check(TekKvSourceSubType ASubType) const
{
    for (const auto &[rb, st] : Items)
        if (st == ASubType) {
            rb->setChecked(true);
            return;
        }
    if (!Items.empty())
        Items.front().first->setChecked(true);
}

// Changes only whether the buttons can be clicked. A checked button that becomes disabled stays
// checked, and Checked still returns its subtype.
void TKvSubTypeChoices::Enable(const TekKvSourceSubTypeSet &ASet) const
{
    for (const auto &[rb, st] : Items)
        rb->setEnabled(ASet.contains(st));
}

// Returns the subtype of the checked button. AIfNone comes back only if no button is checked,
// which after makeChoices means an empty list; the callers pass the present subtype of the source,
// so that writing it back changes nothing.
TekKvSourceSubType TKvSubTypeChoices::Checked(TekKvSourceSubType AIfNone) const
{
    for (const auto &[rb, st] : Items)
        if (rb->isChecked())
            return st;
    return AIfNone;
}

// ================================================================ one file

TfKvFileSourceDialog::TfKvFileSourceDialog(const TTexts &ATexts, QWidget *parent)
    : TfKvSourceDialog(ATexts.FormName, ATexts.Caption, parent), FBrowseTitle(ATexts.BrowseTitle)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(ATexts.Label, this));
    eFileName = new QLineEdit(this);
    eFileName->setReadOnly(true);
    bBrowse = new QPushButton(QStringLiteral("..."), this);
    bBrowse->setToolTip(ATexts.BrowseTitle);
    layout->addLayout(fileRow(eFileName, bBrowse));
    rgFileType = makeChoices(this, ATexts.ChoicesCaption, ATexts.Choices, ATexts.ChoiceColumns);
    layout->addWidget(rgFileType.Group);
    bOK = okButton(this);
    layout->addLayout(buttonRow({bOK}));
    connect(bBrowse, &QPushButton::clicked, this, &TfKvFileSourceDialog::bBrowseClick);
    connect(bOK, &QPushButton::clicked, this, &TfKvFileSourceDialog::bOKClick);
    rgFileType.Enable(FSubTypes);
}

// Shows the path, its colour and the subtype of the source. FFileSource is set before the null
// test, so passing null detaches the former source and OK can no longer write to it; the controls
// keep their last contents.
void TfKvFileSourceDialog::setFileSource(TekKvSource *ASource)
{
    FFileSource = ASource;
    if (!FFileSource)
        return;
    eFileName->setText(FFileSource->Source());
    setTextColor(eFileName, FFileSource->PathColor());
    rgFileType.Check(FFileSource->SourceSubType());
}

// May be called before or after the source is set: this touches only the enabled state of the
// buttons and Check only the checked state, so neither undoes the other.
void TfKvFileSourceDialog::SetSourceSubTypeSet(const TekKvSourceSubTypeSet &ASet)
{
    FSubTypes = ASet;
    rgFileType.Enable(FSubTypes);
}

// Called after the user has picked a file, not when setFileSource fills the edit. A subclass can
// thus derive the subtype from the extension without overriding the one stored in the source.
void TfKvFileSourceDialog::FileNameChanged(const QString &) {}

// Asks for a file, starting in the folder of the present one. Cancelling returns before anything
// changes. The new name goes only into the edit; the source gets it in bOKClick.
void TfKvFileSourceDialog::bBrowseClick()
{
    TFileNameQuestion q;
    q.Title = FBrowseTitle;
    q.NameFilters = BrowseFilters();
    q.Directory = folderOf(eFileName->text());
    q.Owner = this;
    if (!AskFileName(q))
        return;
    eFileName->setText(q.FileName);
    // The former colour described the path of the source. The path just picked has not been looked
    // at through a source, so it gets the normal text colour.
    setTextColor(eFileName, clWindowText);
    FileNameChanged(q.FileName);
}

void TfKvFileSourceDialog::WriteSubType(TekKvSource *ASource) const
{
    ASource->SetSourceSubType(rgFileType.Checked(ASource->SourceSubType()));
}

// Writes the path first and the subtype second, then closes. WriteSubType is virtual, so a
// subclass can restrict which subtypes reach the source. Without a source the dialog still closes
// as accepted.
void TfKvFileSourceDialog::bOKClick()
{
    if (FFileSource) {
        FFileSource->SetSource(eFileName->text());
        WriteSubType(FFileSource);
    }
    accept();
}

// ================================================================ file

TfKalvoraSourceFileEditor::TfKalvoraSourceFileEditor(QWidget *parent)
    : TfKvFileSourceDialog({QStringLiteral("fKalvoraSourceFileEditor"),
                            QStringLiteral("File Source"),
                            QStringLiteral("Filename:"),
                            QStringLiteral("Select Source File"),
                            QStringLiteral("File Type"),
                            {{QStringLiteral("Surfer Grid (*.grd)"), TekKvSourceSubType::sstFileGRD},
                             {QStringLiteral("ArcINFO ASCII Grid (*.asc)"), TekKvSourceSubType::sstFileASC},
                             {QStringLiteral("3D Grid file (*.grd3)"), TekKvSourceSubType::sstFileGRD3},
                             {QStringLiteral("Windows Bitmap (*.bmp)"), TekKvSourceSubType::sstFileBMP},
                             {QStringLiteral("JPEG Image (*.jpg)"), TekKvSourceSubType::sstFileJPG},
                             {QStringLiteral("3D Studio Max (*.3ds)"), TekKvSourceSubType::sstFile3DS},
                             {QStringLiteral("GNU Triangulated Surface (*.gts)"), TekKvSourceSubType::sstFileGTS},
                             {QStringLiteral("Lightwave (*.lwo)"), TekKvSourceSubType::sstFileLWO},
                             {QStringLiteral("Milkshape (*.ms3d)"), TekKvSourceSubType::sstFileMS3D},
                             {QStringLiteral("Normal Mapper (*.nmf)"), TekKvSourceSubType::sstFileNMF},
                             {QStringLiteral("NURBS (*.nurbs)"), TekKvSourceSubType::sstFileNURBS},
                             {QStringLiteral("Wavefront (*.obj)"), TekKvSourceSubType::sstFileOBJ},
                             {QStringLiteral("Triangular Irregular Network (*.tin)"), TekKvSourceSubType::sstFileTIN},
                             {QStringLiteral("Virtual Reality Model (*.vrml)"), TekKvSourceSubType::sstFileVRML},
                             {QStringLiteral("Shape File (*.shp)"), TekKvSourceSubType::sstFileSHP},
                             {QStringLiteral("Tab File (*.tab)"), TekKvSourceSubType::sstFileTAB},
                             {QStringLiteral("GLScene Mesh (*.glsm)"), TekKvSourceSubType::sstFileGLSM}},
                            2},
                           parent)
{
}

// Sets two pointers to the same object: FSource with the exact type and, through setFileSource,
// the one of the base class. Filling and OK use the latter, so setting FSource alone would leave
// both without effect.
void TfKalvoraSourceFileEditor::SetKvSourceFile(TekKvSourceFile *ASource)
{
    FSource = ASource;
    setFileSource(ASource);
}

QStringList TfKalvoraSourceFileEditor::BrowseFilters() const
{
    return kv::sources::NameFiltersOf(SourceTypeFileFilter(TekKvSourceType::stFile, SourceSubTypeSet(), true));
}

// ================================================================ CSV

TfKalvoraSourceCSVEditor::TfKalvoraSourceCSVEditor(QWidget *parent)
    : TfKvSourceDialog(QStringLiteral("fKalvoraSourceCSVEditor"), QStringLiteral("CSV File"), parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Delimited File (*.csv;*.txt)"), this));
    eFileName = new QLineEdit(this);
    eFileName->setReadOnly(true);
    bBrowse = new QPushButton(QStringLiteral("..."), this);
    bBrowse->setToolTip(QStringLiteral("Select Text Table"));
    layout->addLayout(fileRow(eFileName, bBrowse));
    auto *form = new QFormLayout;
    eDelimiter = new QLineEdit(QStringLiteral(";"), this);
    // One character at most: bOKClick takes at(0) and would otherwise drop the rest without a
    // word. The texts given here are what shows until a source is set.
    eDelimiter->setMaxLength(1);
    eDecimalSep = new QLineEdit(QStringLiteral(","), this);
    eDecimalSep->setMaxLength(1);
    form->addRow(QStringLiteral("Delimiter"), eDelimiter);
    form->addRow(QStringLiteral("Decimal Separator:"), eDecimalSep);
    layout->addLayout(form);
    bOK = okButton(this);
    layout->addLayout(buttonRow({bOK}));
    connect(bBrowse, &QPushButton::clicked, this, &TfKalvoraSourceCSVEditor::bBrowseClick);
    connect(bOK, &QPushButton::clicked, this, &TfKalvoraSourceCSVEditor::bOKClick);
}

void TfKalvoraSourceCSVEditor::SetKvSourceCSV(TekKvSourceCSV *ASource)
{
    FSource = ASource;
    if (!FSource)
        return;
    eFileName->setText(FSource->Source());
    setTextColor(eFileName, FSource->PathColor());
    eDelimiter->setText(QString(FSource->GetDelimiter()));
    eDecimalSep->setText(QString(FSource->GetDecimalSymbol()));
}

// Only the edit changes here. A name that the text driver cannot use can still be picked; it is
// refused in bOKClick.
void TfKalvoraSourceCSVEditor::bBrowseClick()
{
    TFileNameQuestion q;
    q.Title = QStringLiteral("Select Text Table");
    q.NameFilters = {QStringLiteral("Delimited File (*.csv)"), QStringLiteral("Text File (*.txt)")};
    q.Directory = folderOf(eFileName->text());
    q.Owner = this;
    if (!AskFileName(q))
        return;
    eFileName->setText(q.FileName);
    setTextColor(eFileName, clWindowText);
}

// Checks everything before the first write, so a refused entry leaves the source wholly unchanged
// and the dialog open. The checks also run without a source. The tests for empty text are what
// makes the later at(0) calls valid.
void TfKalvoraSourceCSVEditor::bOKClick()
{
    if (eDelimiter->text().isEmpty()) {
        info(QStringLiteral("Invalid delimiter"));
        eDelimiter->setFocus();
        return;
    }
    if (eDecimalSep->text().isEmpty()) {
        info(QStringLiteral("Invalid decimal separator"));
        eDecimalSep->setFocus();
        return;
    }
    // The text driver cannot name a table whose file name has a dash or a
    // blank: such a file is refused here, before the source changes.
    const QString name = kv::sources::FileNamePart(eFileName->text());
    // "well data.csv" and "well-data.csv" are refused, "well_data.csv" passes. The test looks at
    // what FileNamePart returns, while the message shows the whole path.
    if (name.contains(QLatin1Char('-')) || name.contains(QLatin1Char(' '))) {
        AskUser(QStringLiteral("CSV filename can not contain dash (\"-\") and space (\" \")\n") + eFileName->text(),
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    if (FSource) {
        FSource->SetSource(eFileName->text());
        FSource->SetDelimiter(eDelimiter->text().at(0));
        FSource->SetDecimalSymbol(eDecimalSep->text().at(0));
    }
    accept();
}

// ================================================================ Access

TfKalvoraSourceAccessEditor::TfKalvoraSourceAccessEditor(QWidget *parent)
    : TfKvFileSourceDialog({QStringLiteral("fKalvoraSourceAccessEditor"),
                            QStringLiteral("Access Source"),
                            QStringLiteral("Access Database (*.mdb; *.accdb)"),
                            QStringLiteral("Select Access Database"),
                            QStringLiteral("Access Database Type"),
                            {{QStringLiteral("Unspecified"), TekKvSourceSubType::sstAccess},
                             {QStringLiteral("Jupiter"), TekKvSourceSubType::sstAccessJupiter},
                             {QStringLiteral("Gerda"), TekKvSourceSubType::sstAccessGerda},
                             {QStringLiteral("Model Database"), TekKvSourceSubType::sstAccessModel},
                             {QStringLiteral("Chem5"), TekKvSourceSubType::sstAccessChem5}}},
                           parent)
{
}

void TfKalvoraSourceAccessEditor::SetKvSourceAccess(TekKvSourceAccess *ASource)
{
    FSource = ASource;
    setFileSource(ASource);
}

// Written directly in the form Qt reads, with a blank between the patterns, so NameFiltersOf is
// not needed.
QStringList TfKalvoraSourceAccessEditor::BrowseFilters() const
{
    return {QStringLiteral("Access Database (*.mdb *.accdb)")};
}

// ================================================================ ODBC

TfKalvoraSourceODBCEditor::TfKalvoraSourceODBCEditor(QWidget *parent)
    : TfKvSourceDialog(QStringLiteral("fKalvoraSourceODBCEditor"), QStringLiteral("ODBC Source"), parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Available ODBC Sources"), this));
    cboSources = new QComboBox(this);
    cboSources->setEditable(false);
    cboSources->addItems(GetODBCDataSources(1 | 2, QString()));
    // Adding items to an empty combo box selects the first one. Clearing the selection keeps OK
    // from writing a data source that the user never chose.
    cboSources->setCurrentIndex(-1);
    layout->addWidget(cboSources);
    bOK = okButton(this);
    layout->addLayout(buttonRow({bOK}));
    connect(bOK, &QPushButton::clicked, this, &TfKalvoraSourceODBCEditor::bOKClick);
}

// findText compares the whole name, including case, and returns -1 for a name that is not in the
// list. The box then shows no selection instead of a wrong one.
void TfKalvoraSourceODBCEditor::SetKvSourceODBC(TekKvSourceODBC *ASource)
{
    FSource = ASource;
    if (FSource)
        cboSources->setCurrentIndex(cboSources->findText(FSource->Source()));
}

void TfKalvoraSourceODBCEditor::bOKClick()
{
    // No selection is written as an empty source name; currentIndex tells this apart from a
    // selected entry.
    if (FSource)
        FSource->SetSource(cboSources->currentIndex() >= 0 ? cboSources->currentText() : QString());
    accept();
}

// ================================================================ servers

TfKalvoraSourceServerEditor::TfKalvoraSourceServerEditor(const QString &AFormName, const QString &ACaption,
                                                         TFields AFields,
                                                         std::vector<std::pair<QString, TekKvSourceSubType>> AChoices,
                                                         QWidget *parent)
    : TfKvSourceDialog(AFormName, ACaption, parent), FFields(AFields)
{
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Database Properties and Login"), this);
    auto *form = new QFormLayout(group);
    eHostName = new QLineEdit(group);
    form->addRow(QStringLiteral("Host Name:"), eHostName);
    sePort = new QSpinBox(group);
    // 0 is allowed in the box and stands for a port not entered; bOKClick refuses it where the
    // port is shown. setValue limits other values to this range.
    sePort->setRange(0, 65535);
    // A field that the subclass does not want is still created and only hidden. FillControls and
    // WriteTo can therefore use all the edits without null tests. The same holds for the browse
    // button, the schema and the decimal separator below.
    if (FFields.Port)
        form->addRow(QStringLiteral("Port:"), sePort);
    else
        sePort->hide();
    eDatabase = new QLineEdit(group);
    bBrowseDatabase = new QPushButton(QStringLiteral("..."), group);
    bBrowseDatabase->setToolTip(QStringLiteral("Select Firebird Database"));
    if (FFields.BrowseDatabase) {
        form->addRow(QStringLiteral("Database:"), fileRow(eDatabase, bBrowseDatabase));
    } else {
        form->addRow(QStringLiteral("Database:"), eDatabase);
        bBrowseDatabase->hide();
    }
    eSchema = new QLineEdit(group);
    eDecimalSep = new QLineEdit(QStringLiteral(","), group);
    eDecimalSep->setMaxLength(1);
    if (FFields.Schema)
        form->addRow(QStringLiteral("Schema:"), eSchema);
    else
        eSchema->hide();
    if (FFields.DecimalSep)
        form->addRow(QStringLiteral("Decimal Separator:"), eDecimalSep);
    else
        eDecimalSep->hide();
    eUserName = new QLineEdit(group);
    form->addRow(QStringLiteral("User Name:"), eUserName);
    ePassword = new QLineEdit(group);
    ePassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Password:"), ePassword);
    eSource = new QLineEdit(group);
    eSource->setReadOnly(true);
    form->addRow(QStringLiteral("Source:"), eSource);
    layout->addWidget(group);
    rgDatabaseType = makeChoices(this, QStringLiteral("Database Type"), AChoices);
    layout->addWidget(rgDatabaseType.Group);
    bOK = okButton(this);
    bTestLogin = new QPushButton(QStringLiteral("Test Login..."), this);
    // A push button in a dialog otherwise becomes the default one while it has the focus. With
    // this off, Enter keeps meaning OK.
    bTestLogin->setAutoDefault(false);
    layout->addLayout(buttonRow({bTestLogin, bOK}));
    connect(bOK, &QPushButton::clicked, this, &TfKalvoraSourceServerEditor::bOKClick);
    connect(bTestLogin, &QPushButton::clicked, this, &TfKalvoraSourceServerEditor::bTestLoginClick);
    connect(bBrowseDatabase, &QPushButton::clicked, this, &TfKalvoraSourceServerEditor::bBrowseDatabaseClick);
    // Only host, database and port make up the source text, so only these refresh it. textChanged
    // and valueChanged also fire when the program sets a value, which is why FillControls raises
    // FInitializing.
    for (QLineEdit *e : {eHostName, eDatabase})
        connect(e, &QLineEdit::textChanged, this, [this] { EntriesChanged(); });
    connect(sePort, &QSpinBox::valueChanged, this, [this] { EntriesChanged(); });
    rgDatabaseType.Enable(FSubTypes);
}

void TfKalvoraSourceServerEditor::setSource(TekKvSourceDBX *ASource)
{
    FSource = ASource;
    FillControls();
}

void TfKalvoraSourceServerEditor::SetSourceSubTypeSet(const TekKvSourceSubTypeSet &ASet)
{
    FSubTypes = ASet;
    rgDatabaseType.Enable(FSubTypes);
}

// Copies the source into the controls. A null source leaves them as they are.
void TfKalvoraSourceServerEditor::FillControls()
{
    if (!FSource)
        return;
    // Without this flag the first setText below would run EntriesChanged, which replaces the
    // display text and path colour of the source with a text built from half-filled fields.
    FInitializing = true;
    eSource->setText(FSource->SourceDisplay());
    setTextColor(eSource, FSource->PathColor());
    rgDatabaseType.Check(FSource->SourceSubType());
    eHostName->setText(FSource->HostName());
    eDatabase->setText(FSource->Database());
    // The schema is taken only from an Oracle source; for the others the cast gives null and the
    // edit is left alone.
    if (auto *ora = dynamic_cast<TekKvSourceOracle *>(FSource))
        eSchema->setText(ora->Schema());
    eDecimalSep->setText(QString(FSource->DecimalSep()));
    sePort->setValue(FSource->Port());
    eUserName->setText(FSource->UserName());
    ePassword->setText(FSource->Password());
    // A password the project file held in a form that cannot be read here
    // must be entered again.
    ePassword->setPlaceholderText(FSource->PasswordNeedsEntry() ? QStringLiteral("Enter the password again")
                                                                : QString());
    rgDatabaseType.Enable(FSubTypes);
    FInitializing = false;
    // Needed although EntriesChanged does this too: setText sends no signal when the text stays
    // the same, as with an empty host in a new dialog, and the button would then keep its former
    // state.
    UpdateBrowseButton();
    eHostName->setFocus();
}

// The port field, not the class of the source, decides the form of the text. It therefore also
// works when no source is set.
QString TfKalvoraSourceServerEditor::SourceStringOfEntries() const
{
    if (FFields.Port)
        return TekKvSourceOracle::BuildSourceStringWithPort(eHostName->text(), sePort->value(), eDatabase->text());
    return TekKvSourceDBX::BuildSourceString(eHostName->text(), eDatabase->text());
}

// Runs on each change of host, database or port. The browse button is updated even while filling,
// as it depends on the host alone; the source text is rebuilt only for changes made afterwards,
// and loses its colour because the new entries have not been tested.
void TfKalvoraSourceServerEditor::EntriesChanged()
{
    UpdateBrowseButton();
    if (FInitializing)
        return;
    eSource->setText(SourceStringOfEntries());
    setTextColor(eSource, clWindowText);
}

void TfKalvoraSourceServerEditor::UpdateBrowseButton()
{
    if (!FFields.BrowseDatabase)
        return;
    const QString host = eHostName->text().trimmed();
    bBrowseDatabase->setVisible(host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
                                || host == QLatin1String("127.0.0.1"));
}

void TfKalvoraSourceServerEditor::bBrowseDatabaseClick()
{
    TFileNameQuestion q;
    q.Title = QStringLiteral("Select Firebird Database");
    q.NameFilters = {QStringLiteral("Firebird Database (*.fdb *.gdb)")};
    q.Directory = folderOf(eDatabase->text());
    q.Owner = this;
    // setText triggers EntriesChanged, which brings the source text up to date.
    if (AskFileName(q))
        eDatabase->setText(q.FileName);
}

// Used both by OK, on the real source, and by the login test, on a temporary one, so a test sees
// the same values that OK would store. It does not check the entries; bOKClick does that
// beforehand.
void TfKalvoraSourceServerEditor::WriteTo(TekKvSourceDBX *ASource) const
{
    ASource->SetSourceSubType(rgDatabaseType.Checked(ASource->SourceSubType()));
    ASource->SetHostName(eHostName->text());
    ASource->SetDatabase(eDatabase->text());
    // The setters for schema and port are reached through the Oracle class, so for other sources
    // the hidden fields are not written.
    if (auto *ora = dynamic_cast<TekKvSourceOracle *>(ASource)) {
        ora->SetSchema(eSchema->text());
        ora->SetPort(sePort->value());
    }
    ASource->SetUserName(eUserName->text());
    ASource->SetPassword(ePassword->text());
    // The empty test matters for the login test, which calls this without the checks of bOKClick:
    // at(0) is not valid on an empty string. An empty field leaves the separator of the source
    // unchanged.
    if (FFields.DecimalSep && !eDecimalSep->text().isEmpty())
        ASource->SetDecimalSep(eDecimalSep->text().at(0));
}

// Stops at the first entry that is missing, with one message per press, and writes only when all
// checks have passed. Schema, decimal separator and port are required only where they are shown,
// since the user could not fill in a hidden field.
void TfKalvoraSourceServerEditor::bOKClick()
{
    if (eHostName->text().isEmpty()) {
        info(QStringLiteral("Select host name!"));
        eHostName->setFocus();
        return;
    }
    if (eDatabase->text().isEmpty()) {
        info(QStringLiteral("Specify database name!"));
        eDatabase->setFocus();
        return;
    }
    if (FFields.Schema && eSchema->text().isEmpty()) {
        info(QStringLiteral("Specify database schema!"));
        eSchema->setFocus();
        return;
    }
    if (FFields.DecimalSep && eDecimalSep->text().isEmpty()) {
        info(QStringLiteral("Specify decimal separator!"));
        eDecimalSep->setFocus();
        return;
    }
    if (FFields.Port && sePort->value() == 0) {
        info(QStringLiteral("Specify port (default: 1521)!"));
        sePort->setFocus();
        return;
    }
    if (eUserName->text().isEmpty()) {
        info(QStringLiteral("Specify user login!"));
        return;
    }
    if (FSource)
        WriteTo(FSource);
    accept();
}

// Tests the entries on a temporary source that is destroyed at the end, so the edited source stays
// untouched even if the login works. Entries may be incomplete; the test then reports whatever
// error GetOnline gives.
void TfKalvoraSourceServerEditor::bTestLoginClick()
{
    std::unique_ptr<TekKvSourceDBX> temp = NewSource();
    WriteTo(temp.get());
    // The check connects on a thread of its own; this waits at most the
    // online time-out while the program's events are processed.
    QString error;
    const bool ok = temp->GetOnline(error);
    if (ok)
        info(QStringLiteral("Login succeeded"));
    else
        AskUser(QStringLiteral("Login failed!\n\n") + error, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    // The result of this check colours the text (no second check).
    eSource->setText(temp->Source());
    // Red for a failed login, blue for a source found by a relative path, otherwise the normal
    // colour. The next change of host, database or port brings back the untested text and colour.
    setTextColor(eSource, !ok ? clRed : temp->SourceFoundRelative() ? clBlue : clWindowText);
}

TfKalvoraSourceFirebirdEditor::TfKalvoraSourceFirebirdEditor(QWidget *parent)
    : TfKalvoraSourceServerEditor(QStringLiteral("fKalvoraSourceFirebirdEditor"), QStringLiteral("Firebird Source"),
                                  TFields{false, false, false, true},
                                  {{QStringLiteral("Unspecified"), TekKvSourceSubType::sstFirebird},
                                   {QStringLiteral("Jupiter"), TekKvSourceSubType::sstFirebirdJupiter},
                                   {QStringLiteral("Gerda"), TekKvSourceSubType::sstFirebirdGerda},
                                   {QStringLiteral("Model Database"), TekKvSourceSubType::sstFirebirdModel}},
                                  parent)
{
}

// The typed parameter ties the dialog to one source class, the same one that NewSource creates,
// although the base stores the source as TekKvSourceDBX.
void TfKalvoraSourceFirebirdEditor::SetKvSource(TekKvSourceFirebird *ASource)
{
    setSource(ASource);
}

// Makes a fresh object for each login test and hands it to the caller. What the form does not
// show, here the decimal separator, keeps the default of the new object during the test.
std::unique_ptr<TekKvSourceDBX> TfKalvoraSourceFirebirdEditor::NewSource() const
{
    return std::make_unique<TekKvSourceFirebird>();
}

TfKalvoraSourceMSSQLEditor::TfKalvoraSourceMSSQLEditor(QWidget *parent)
    : TfKalvoraSourceServerEditor(QStringLiteral("fKalvoraSourceMSSQLEditor"), QStringLiteral("MSSQL Source"),
                                  TFields{},
                                  {{QStringLiteral("Unspecified"), TekKvSourceSubType::sstMSSQL},
                                   {QStringLiteral("Jupiter"), TekKvSourceSubType::sstMSSQLJupiter},
                                   {QStringLiteral("Gerda"), TekKvSourceSubType::sstMSSQLGerda},
                                   {QStringLiteral("Model Database"), TekKvSourceSubType::sstMSSQLModel}},
                                  parent)
{
}

void TfKalvoraSourceMSSQLEditor::SetKvSource(TekKvSourceMSSQL *ASource)
{
    setSource(ASource);
}

std::unique_ptr<TekKvSourceDBX> TfKalvoraSourceMSSQLEditor::NewSource() const
{
    return std::make_unique<TekKvSourceMSSQL>();
}

TfKalvoraSourceOracleEditor::TfKalvoraSourceOracleEditor(QWidget *parent)
    : TfKalvoraSourceServerEditor(QStringLiteral("fKalvoraSourceOracleEditor"), QStringLiteral("Oracle Source"),
                                  TFields{true, true, true, false},
                                  {{QStringLiteral("Unspecified"), TekKvSourceSubType::sstOracle},
                                   {QStringLiteral("Jupiter"), TekKvSourceSubType::sstOracleJupiter},
                                   {QStringLiteral("Gerda"), TekKvSourceSubType::sstOracleGerda}},
                                  parent)
{
}

// The Oracle type is what lets the casts in FillControls and WriteTo succeed; through them the
// schema is loaded and schema and port are written.
void TfKalvoraSourceOracleEditor::SetKvSource(TekKvSourceOracle *ASource)
{
    setSource(ASource);
}

std::unique_ptr<TekKvSourceDBX> TfKalvoraSourceOracleEditor::NewSource() const
{
    // Must be the Oracle class itself: with another one WriteTo would skip schema and port, and
    // the test would run without them.
    return std::make_unique<TekKvSourceOracle>();
}

// ================================================================ DHI dfs

TfKalvoraSourceDFSEditor::TfKalvoraSourceDFSEditor(QWidget *parent)
    : TfKvFileSourceDialog({QStringLiteral("fKalvoraSourceDFSEditor"),
                            QStringLiteral("DHI File System Source"),
                            QStringLiteral("DHI File System File (*.dfs2, *.dfs3)"),
                            QStringLiteral("Select DHI File System File"),
                            QStringLiteral("File Type"),
                            {{QStringLiteral("Dfs2"), TekKvSourceSubType::sstDFS2},
                             {QStringLiteral("Dfs3"), TekKvSourceSubType::sstDFS3}}},
                           parent)
{
}

void TfKalvoraSourceDFSEditor::SetKvSourceDFS(TekKvSourceDFS *ASource)
{
    FSource = ASource;
    setFileSource(ASource);
}

// Sets the type from the extension of the picked file, ignoring case: "flow.DFS3" has the suffix
// "DFS3" and selects Dfs3. Another extension leaves the choice alone. The user can still change it
// afterwards, and OK writes the button, not the extension.
void TfKalvoraSourceDFSEditor::FileNameChanged(const QString &AFileName)
{
    const QString ext = QFileInfo(AFileName).suffix();
    if (ext.compare(QLatin1String("dfs2"), Qt::CaseInsensitive) == 0)
        rgFileType.Check(TekKvSourceSubType::sstDFS2);
    else if (ext.compare(QLatin1String("dfs3"), Qt::CaseInsensitive) == 0)
        rgFileType.Check(TekKvSourceSubType::sstDFS3);
}

QStringList TfKalvoraSourceDFSEditor::BrowseFilters() const
{
    return kv::sources::NameFiltersOf(QStringLiteral("DHI File System (*.dfs2, *.dfs3)|*.dfs2;*.dfs3"));
}

// ================================================================ DHI pfs

TfKalvoraSourcePFSEditor::TfKalvoraSourcePFSEditor(QWidget *parent)
    : TfKvFileSourceDialog({QStringLiteral("fKalvoraSourcePFSEditor"),
                            QStringLiteral("DHI File System Source"),
                            QStringLiteral("File Name"),
                            QStringLiteral("Select DHI PFS File"),
                            QStringLiteral("File Type"),
                            {{QStringLiteral("Well File (*.wel)"), TekKvSourceSubType::sstPFSWEL}}},
                           parent)
{
}

void TfKalvoraSourcePFSEditor::SetKvSourcePFS(TekKvSourcePFS *ASource)
{
    FSource = ASource;
    setFileSource(ASource);
}

void TfKalvoraSourcePFSEditor::FileNameChanged(const QString &AFileName)
{
    // suffix() gives the text after the last dot, without the dot, so "field.north.WEL" is
    // compared as "WEL" and matches.
    if (QFileInfo(AFileName).suffix().compare(QLatin1String("wel"), Qt::CaseInsensitive) == 0)
        rgFileType.Check(TekKvSourceSubType::sstPFSWEL);
}

QStringList TfKalvoraSourcePFSEditor::BrowseFilters() const
{
    return kv::sources::NameFiltersOf(SourceTypeFileFilter(TekKvSourceType::stPFS, SourceSubTypeSet(), true));
}

// Only the well-file type is written; a source of another type keeps it.
void TfKalvoraSourcePFSEditor::WriteSubType(TekKvSource *ASource) const
{
    if (rgFileType.Checked(TekKvSourceSubType::sstNone) == TekKvSourceSubType::sstPFSWEL)
        ASource->SetSourceSubType(TekKvSourceSubType::sstPFSWEL);
}

// ================================================================ SEG-Y

TfKalvoraSourceFileSGYEditor::TfKalvoraSourceFileSGYEditor(QWidget *parent)
    : TfKvSourceDialog(QStringLiteral("fKalvoraSourceFileSGYEditor"), QStringLiteral("Seismic Data File Source"),
                       parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Filename:"), this));
    eFileName = new QLineEdit(this);
    eFileName->setReadOnly(true);
    bBrowse = new QPushButton(QStringLiteral("..."), this);
    bBrowse->setToolTip(QStringLiteral("Select Segy File"));
    layout->addLayout(fileRow(eFileName, bBrowse));
    // Each pair of radio buttons has a group box of its own as parent. Buttons exclude each other
    // only under the same parent, so byte order and coordinate columns can be chosen
    // independently. Neither pair has a choice until FillControls runs with a source.
    auto *bytes = new QGroupBox(QStringLiteral("Byte Format"), this);
    auto *bytesLayout = new QVBoxLayout(bytes);
    rbLittleEndian = new QRadioButton(QStringLiteral("Little Endian"), bytes);
    rbBigEndian = new QRadioButton(QStringLiteral("Big Endian"), bytes);
    bytesLayout->addWidget(rbLittleEndian);
    bytesLayout->addWidget(rbBigEndian);
    layout->addWidget(bytes);
    auto *coords = new QGroupBox(QStringLiteral("Coordinate Columns"), this);
    auto *coordsLayout = new QVBoxLayout(coords);
    rbGroupXY = new QRadioButton(QStringLiteral("Group X and Group Y"), coords);
    rbSourceXY = new QRadioButton(QStringLiteral("Source X and Source Y"), coords);
    coordsLayout->addWidget(rbGroupXY);
    coordsLayout->addWidget(rbSourceXY);
    layout->addWidget(coords);
    bOK = okButton(this);
    layout->addLayout(buttonRow({bOK}));
    connect(bBrowse, &QPushButton::clicked, this, &TfKalvoraSourceFileSGYEditor::bBrowseClick);
    connect(bOK, &QPushButton::clicked, this, &TfKalvoraSourceFileSGYEditor::bOKClick);
}

void TfKalvoraSourceFileSGYEditor::showEvent(QShowEvent *AEvent)
{
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. Filling then would throw away what the user has already changed, so only a show by
    // the program loads the source. The source must therefore be set before the dialog is shown.
    if (!AEvent->spontaneous())
        FillControls();
    TfKvSourceDialog::showEvent(AEvent);
}

void TfKalvoraSourceFileSGYEditor::FillControls()
{
    if (!FSource)
        return;
    eFileName->setText(FSource->Source());
    setTextColor(eFileName, FSource->PathColor());
    (FSource->IsBigEndian() ? rbBigEndian : rbLittleEndian)->setChecked(true);
    (FSource->UseGroupXYCoords() ? rbGroupXY : rbSourceXY)->setChecked(true);
    // In import mode the file is fixed and only byte order and coordinate columns can be edited.
    // OK still writes the path, which is then the one read from the source.
    eFileName->setEnabled(!FSource->EditorInImportMode());
    bBrowse->setEnabled(!FSource->EditorInImportMode());
}

void TfKalvoraSourceFileSGYEditor::bBrowseClick()
{
    using S = TekKvSourceSubType;
    TFileNameQuestion q;
    q.Title = QStringLiteral("Select Segy File");
    // The three seismic subtypes are named here, so the filters do not depend on a set given to
    // the dialog.
    q.NameFilters = kv::sources::NameFiltersOf(SourceTypeFileFilter(
        TekKvSourceType::stFileSegy, {S::sstFileSegy_SEGY, S::sstFileSegy_SGY, S::sstFileSegy_SEG}, true));
    q.Directory = folderOf(eFileName->text());
    q.Owner = this;
    if (!AskFileName(q))
        return;
    eFileName->setText(q.FileName);
    setTextColor(eFileName, clWindowText);
}

void TfKalvoraSourceFileSGYEditor::bOKClick()
{
    if (FSource) {
        FSource->SetSource(eFileName->text());
        // With neither button checked, isChecked() of the big endian button alone would read as
        // little endian. The test leaves the byte order of the source unchanged in that case.
        if (rbBigEndian->isChecked() || rbLittleEndian->isChecked())
            FSource->SetIsBigEndian(rbBigEndian->isChecked());
        FSource->SetUseGroupXYCoords(rbGroupXY->isChecked());
    }
    accept();
}

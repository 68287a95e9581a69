/*
 * Edits a logs dataset through one of two dialogs, picked by ShowDatasetLogsConfigEditor from the
 * kind of source. The first lists log types and names from the source, positioned through a
 * borehole database, and writes to the dataset on OK. The second wraps a frame and a form for
 * choosing fields, which write to the dataset while they are in use; that dialog therefore takes a
 * copy beforehand and puts it back unless it is accepted. Both treat the extent and the condition
 * memo alike.
 */
#include "kvDatasetLogsDialogs.h"
#include "qmHelp.h"

#include "kvBoreholeDialogHelpers.h"

#include "dataset/kvDataSet.h"
#include "kvColor.h"
#include "kvDatasetLogs.h"
#include "kvExtentFrame.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvSource.h"
#include "kvSourceLAS.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "qmTypes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
using T = TFieldType;
// Field types offered for the X, Y and elevation or depth boxes.
const TFieldTypeSet NumericTypes{T::ftSmallint, T::ftInteger,  T::ftWord, T::ftFloat,    T::ftBCD,   T::ftLargeint,
                                 T::ftLongWord, T::ftShortint, T::ftByte, T::ftExtended, T::ftSingle};
// Field types offered for the ID box: text and whole numbers, no fractional types.
const TFieldTypeSet IdentifierTypes{T::ftString,   T::ftWideString, T::ftSmallint, T::ftInteger, T::ftWord,
                                    T::ftLargeint, T::ftLongWord,   T::ftShortint, T::ftByte};
// The union of the two sets above, used for the list of possible log values.
const TFieldTypeSet AllTypes{T::ftSmallint, T::ftInteger,  T::ftWord,      T::ftFloat, T::ftBCD,
                             T::ftLargeint, T::ftLongWord, T::ftShortint,  T::ftByte,  T::ftExtended,
                             T::ftSingle,   T::ftString,   T::ftWideString};

// Compares whole entries without regard to letter case: "gamma" is found in a list with "Gamma",
// but "Gamma ray" is not a match for either.
bool ContainsNoCase(const QListWidget *AList, const QString &AText)
{
    for (int i = 0; i < AList->count(); ++i)
        if (AList->item(i)->text().compare(AText, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Dereferences ASource, so it needs a source. SetDatasetLogs meets this because a missing source
// counts as stNone and never reaches the file cases.
QString FileNameOf(TekKvSource *ASource)
{
    return QFileInfo(ASource->Source()).fileName();
}

// Answers the dataset's field names of the given types. A failure is logged and shown, and the
// caller goes on with the names gathered so far, possibly none.
QStringList FieldNames(TekKvDatasetLogs *ADataset, const TFieldTypeSet &ATypes)
{
    QStringList names;
    try {
        // Naming the class bypasses virtual dispatch: the tabular implementation runs even if the
        // logs class has its own.
        ADataset->TekKvDatasetTabular::GetFieldNames(names, ATypes);
    } catch (const std::exception &ex) {
        LogCaught(QStringLiteral("TekKvDatasetLogs"), QStringLiteral("listing the fields of a logs dataset"));
        kvbhdlg::Inform(QString::fromUtf8(ex.what()));
    }
    return names;
}

// Selects the entry equal to AName (letter case ignored), if listed.
void SelectName(QComboBox *ABox, const QString &AName)
{
    // MatchFixedString compares the full text without regard to case. An unlisted name leaves the
    // current entry selected, which is why callers choose a default first.
    const int i = ABox->findText(AName, Qt::MatchFixedString);
    if (i >= 0)
        ABox->setCurrentIndex(i);
}
} // namespace

// ================================================================ "Logs Dataset"

TfKalvoraDatasetLogsEditor::TfKalvoraDatasetLogsEditor(QWidget *AParent) : QDialog(AParent)
{
    SetHelpContext(this, 10169);
    setObjectName(QStringLiteral("fKalvoraDatasetLogsEditor"));
    setWindowTitle(QStringLiteral("Logs Dataset"));
    auto *main = new QVBoxLayout(this);

    auto *gbWhere = new QGroupBox(QStringLiteral("WHERE (conditions)"), this);
    auto *lWhere = new QVBoxLayout(gbWhere);
    frExtentGerda = new TfrKalvoraExtent(gbWhere);
    frExtentGerda->gbMapping->setTitle(QStringLiteral("Horizontal Extent (uses X and Y fields)"));
    cbExtentFixedGerda = new QCheckBox(QStringLiteral("Fixed Extent"), gbWhere);
    mSQLGerda = new QPlainTextEdit(gbWhere);
    mSQLGerda->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lWhere->addWidget(frExtentGerda);
    lWhere->addWidget(cbExtentFixedGerda);
    lWhere->addWidget(new QLabel(QStringLiteral("Additional conditions (optional)"), gbWhere));
    lWhere->addWidget(mSQLGerda);
    main->addWidget(gbWhere);

    auto *gbJupiter = new QGroupBox(QStringLiteral("Jupiter Wells Source (XYZ coordinates)"), this);
    auto *lJupiter = new QHBoxLayout(gbJupiter);
    // The text is only a display of FSourceJupiter; the source itself is changed through the
    // button.
    eJupiterSourceGerda = new QLineEdit(gbJupiter);
    eJupiterSourceGerda->setReadOnly(true);
    eJupiterSourceGerda->setToolTip(QStringLiteral("Path to source file "));
    bSource = new QPushButton(QStringLiteral("..."), gbJupiter);
    bSource->setToolTip(QStringLiteral("Locate source using Source Manager"));
    lJupiter->addWidget(eJupiterSourceGerda);
    lJupiter->addWidget(bSource);
    main->addWidget(gbJupiter);

    auto *lists = new QHBoxLayout;
    auto *gbAvailable = new QGroupBox(QStringLiteral("Available Logs"), this);
    auto *lAvailable = new QGridLayout(gbAvailable);
    lbLogType = new QListWidget(gbAvailable);
    lbLogType->setSelectionMode(QAbstractItemView::SingleSelection);
    lbLogType->setToolTip(QStringLiteral("Available log types"));
    lbLogName = new QListWidget(gbAvailable);
    // Several names may be selected and added in one go, while the type list allows one type,
    // since the names shown belong to a single type.
    lbLogName->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbLogName->setToolTip(QStringLiteral("Available log names for selected log type"));
    bRefreshList = new QPushButton(QStringLiteral("Refresh"), gbAvailable);
    bRefreshList->setToolTip(QStringLiteral("Refresh log types and log names from source"));
    bAdd = new QPushButton(QStringLiteral("Add"), gbAvailable);
    bAdd->setToolTip(QStringLiteral("Add selected log"));
    lAvailable->addWidget(lbLogType, 0, 0);
    lAvailable->addWidget(lbLogName, 0, 1);
    lAvailable->addWidget(bRefreshList, 1, 0);
    lAvailable->addWidget(bAdd, 1, 1);
    auto *gbSelected = new QGroupBox(QStringLiteral("Selected Logs"), this);
    auto *lSelected = new QVBoxLayout(gbSelected);
    lbLogInfos = new QListWidget(gbSelected);
    lbLogInfos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbLogInfos->setToolTip(QStringLiteral("Selected logs added from available logs"));
    bRemove = new QPushButton(QStringLiteral("Remove"), gbSelected);
    bRemove->setToolTip(QStringLiteral("Remove selected log"));
    lSelected->addWidget(lbLogInfos);
    lSelected->addWidget(bRemove);
    lists->addWidget(gbAvailable);
    lists->addWidget(gbSelected);
    main->addLayout(lists);

    auto *buttons = new QHBoxLayout;
    bPreviewSQL = new QPushButton(QStringLiteral("Preview SQL..."), this);
    bPreviewData = new QPushButton(QStringLiteral("Preview Data..."), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(bPreviewSQL);
    buttons->addWidget(bPreviewData);
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    main->addLayout(buttons);

    connect(bSource, &QPushButton::clicked, this, [this] { bJupiterSourceGerdaClick(); });
    connect(bRefreshList, &QPushButton::clicked, this, [this] { bRefreshListClick(); });
    // Rebuilding the type list changes its selection too. The flag keeps those changes from
    // reading the names from the source again; only a change made outside a rebuild does that.
    connect(lbLogType, &QListWidget::itemSelectionChanged, this, [this] {
        if (!FInitializing)
            lbLogTypeClick();
    });
    connect(lbLogName, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(lbLogInfos, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(bAdd, &QPushButton::clicked, this, [this] { bAddClick(); });
    connect(bRemove, &QPushButton::clicked, this, [this] { bRemoveClick(); });
    connect(cbExtentFixedGerda, &QCheckBox::toggled, this, [this](bool AOn) { frExtentGerda->SetEnabled(AOn); });
    connect(bPreviewSQL, &QPushButton::clicked, this, [this] { bPreviewSQLClick(); });
    connect(bPreviewData, &QPushButton::clicked, this, [this] { bPreviewDataClick(); });
    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Last, because the placement is looked up by the object name set at the top.
    kvbhdlg::RestorePlacement(this);
}

TfKalvoraDatasetLogsEditor::~TfKalvoraDatasetLogsEditor()
{
    kvbhdlg::SavePlacement(this);
}

// Takes the dataset, opens its source and fills the controls. The source stays open for the life
// of the dialog, as the lists are read from it on demand, and done closes it. A null dataset is
// stored but nothing is filled.
void TfKalvoraDatasetLogsEditor::SetKvDatasetLogs(TekKvDatasetLogs *AValue)
{
    FKvDatasetLogs = AValue;
    if (!FKvDatasetLogs)
        return;
    // Opened ahead of Fill, which already queries the log types and names.
    if (TekKvSource *s = FKvDatasetLogs->GetSource())
        s->SetOpen(true);
    Fill();
    UpdateButtons();
}

// Accepting, rejecting and closing the window all end here, so the source opened by
// SetKvDatasetLogs is closed on each of those paths.
void TfKalvoraDatasetLogsEditor::done(int AResult)
{
    if (FKvDatasetLogs)
        if (TekKvSource *s = FKvDatasetLogs->GetSource())
            s->SetOpen(false);
    QDialog::done(AResult);
}

// Copies the dataset's settings into the controls. FInitializing is on throughout: it holds back
// the reload of names on a type selection and the messages about a missing source or an empty
// list, which would otherwise pop up before the dialog is shown.
void TfKalvoraDatasetLogsEditor::Fill()
{
    FInitializing = true;
    TekKvDatasetLogs *ds = FKvDatasetLogs;
    FSource = ds->GetSource();
    TekKalvoraSourceManager *sources = KalvoraSourceManager();
    // Without a source manager there is no borehole database either; the dialog still opens, with
    // empty log lists and the prompt to select one.
    FSourceJupiter = sources ? sources->GetSource_Name(ds->JupiterSourceName) : nullptr;
    ShowJupiterSource();
    cbExtentFixedGerda->setChecked(ds->ExtentIsFixed());
    frExtentGerda->InitControls(ds->GetExtent());
    kvbhdlg::DelimitedToMemo(mSQLGerda, ds->SQLWhere);
    // Set by hand because the toggled signal does not come when the tick already had the right
    // state.
    frExtentGerda->SetEnabled(cbExtentFixedGerda->isChecked());
    LoadLogTypes(ds->GerdaLogType);
    // Must follow LoadLogTypes: CurrentLogType reads the selection that call has just made. A
    // stored type no longer listed gives an empty type, and then no names are read.
    LoadLogNames(ds->GerdaLogName, CurrentLogType());
    lbLogInfos->clear();
    for (int i = 0; i < ds->GerdaLogInfos().Count(); ++i) {
        const TekGerdaLogInfo *info = ds->GerdaLogInfos().Items(i);
        // Entries have the form type;name. bOKClick splits them at the semicolon, so the two
        // places must keep the same form.
        lbLogInfos->addItem(info->LogType + QLatin1Char(';') + info->LogName);
    }
    FInitializing = false;
}

void TfKalvoraDatasetLogsEditor::UpdateButtons()
{
    const bool hasType = !CurrentLogType().isEmpty();
    // A type without any names can be added by itself. As soon as names are listed, at least one
    // must be selected, matching the two branches of bAddClick.
    bAdd->setEnabled(hasType && (lbLogName->count() == 0 || !lbLogName->selectedItems().isEmpty()));
    bRemove->setEnabled(!lbLogInfos->selectedItems().isEmpty());
    bPreviewSQL->setEnabled(hasType);
    bPreviewData->setEnabled(hasType);
}

void TfKalvoraDatasetLogsEditor::ShowJupiterSource()
{
    // The palette is a copy, so the changed colour takes effect only through setPalette at the
    // end.
    QPalette p = eJupiterSourceGerda->palette();
    if (FSourceJupiter) {
        eJupiterSourceGerda->setText(FSourceJupiter->SourceDisplay());
        p.setColor(QPalette::Text, kv::toQColor(FSourceJupiter->PathColor()));
    } else {
        eJupiterSourceGerda->setText(QStringLiteral("(Select Jupiter database)"));
        p.setColor(QPalette::Text, Qt::black);
    }
    eJupiterSourceGerda->setPalette(p);
}

// Tells whether a borehole database is chosen and online; methods that dereference FSourceJupiter
// call this first. The message appears only with AMessages on and outside Fill, but the answer is
// the same either way.
bool TfKalvoraDatasetLogsEditor::CheckJupiterSource(bool AMessages)
{
    if (FSourceJupiter && FSourceJupiter->OnLine())
        return true;
    QString msg;
    if (!FSourceJupiter) {
        eJupiterSourceGerda->setFocus();
        msg = QStringLiteral("Select Jupiter database source");
    } else {
        msg = QStringLiteral("Jupiter database source is not online");
    }
    if (AMessages && !FInitializing)
        kvbhdlg::Inform(msg);
    return false;
}

QString TfKalvoraDatasetLogsEditor::CurrentLogType() const
{
    // Goes by the selection, not the current row, so it is empty when no type is highlighted.
    const QList<QListWidgetItem *> sel = lbLogType->selectedItems();
    return sel.isEmpty() ? QString() : sel.first()->text();
}

QString TfKalvoraDatasetLogsEditor::CurrentLogName() const
{
    // Goes by the current row, not the selection. LoadLogNames can make a row current without
    // highlighting it, and the stored log name is still answered then.
    const QListWidgetItem *item = lbLogName->currentItem();
    return item ? item->text() : QString();
}

// Reads the log types again and selects ASelect where the text matches exactly. Without a usable
// borehole database the old list stays as it is.
void TfKalvoraDatasetLogsEditor::LoadLogTypes(const QString &ASelect)
{
    if (!CheckJupiterSource(true))
        return;
    // The former value is put back instead of false, because Fill calls this with the flag already
    // on. Clearing it here would let the rest of Fill show messages and reload names.
    const bool was = FInitializing;
    FInitializing = true; // no name reload while the list is rebuilt
    lbLogType->clear();
    // Paints the emptied list at once; an ordinary update would wait until the query below has
    // finished.
    lbLogType->repaint();
    // The lists are limited to the extent shown in the frame, whether the box is ticked or not.
    TqmExtent extent;
    frExtentGerda->ReadControls(extent);
    QStringList types;
    FKvDatasetLogs->GetLogTypeList(types, FSourceJupiter->SourceName(), extent);
    lbLogType->addItems(types);
    for (int i = 0; i < lbLogType->count(); ++i)
        if (lbLogType->item(i)->text() == ASelect)
            lbLogType->item(i)->setSelected(true);
    FInitializing = was;
    // Tested after the flag is restored: a user's refresh reports an empty result, the first fill
    // stays silent.
    if (types.isEmpty() && !FInitializing)
        kvbhdlg::Inform(QStringLiteral("No logs found within current extent!"));
}

// Reads the names of one log type and makes AName the current row. An empty type just empties the
// list, and without a usable borehole database the list is left alone.
void TfKalvoraDatasetLogsEditor::LoadLogNames(const QString &AName, const QString &ALogType)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (CheckJupiterSource(true)) {
        lbLogName->clear();
        lbLogName->repaint();
        lbLogName->setCurrentRow(-1);
        if (!ALogType.isEmpty()) {
            TqmExtent extent;
            frExtentGerda->ReadControls(extent);
            QStringList names;
            FKvDatasetLogs->GetLogNameList(names, FSourceJupiter->SourceName(), extent, ALogType);
            lbLogName->addItems(names);
            // NoUpdate moves the current row without selecting it. The name is then known to
            // CurrentLogName and the previews, while Add stays disabled until a name is really
            // selected.
            for (int i = 0; i < lbLogName->count(); ++i)
                if (lbLogName->item(i)->text() == AName)
                    lbLogName->setCurrentRow(i, QItemSelectionModel::NoUpdate);
        }
    }
    QApplication::restoreOverrideCursor();
}

void TfKalvoraDatasetLogsEditor::bJupiterSourceGerdaClick()
{
    TekKalvoraSourceManager *sources = KalvoraSourceManager();
    if (!sources)
        return;
    using ST = TekKvSourceType;
    using SST = TekKvSourceSubType;
    // The types and subtypes go together: each of the four database types has its Jupiter subtype
    // in the second set.
    TekKvSourceTypeSet types;
    for (ST t : {ST::stAccess, ST::stFirebird, ST::stNbAccess, ST::stNbFirebird})
        types.insert(t);
    const TekKvSourceSubTypeSet subTypes{SST::sstAccessJupiter, SST::sstFirebirdJupiter, SST::sstNbAccessJupiter,
                                         SST::sstNbFirebirdJupiter};
    TekKvSource *chosen = FSourceJupiter;
    if (!sources->SelectSource(types, subTypes, chosen))
        chosen = nullptr;
    FSourceJupiter = chosen;
    // Choosing a source changes the display only; the log types are read from it on Refresh.
    ShowJupiterSource();
    UpdateButtons();
}

void TfKalvoraDatasetLogsEditor::lbLogTypeClick()
{
    // The current name is read before the list is cleared, so it stays current if the new type has
    // a log of the same name.
    LoadLogNames(CurrentLogName(), CurrentLogType());
    UpdateButtons();
}

void TfKalvoraDatasetLogsEditor::bRefreshListClick()
{
    // The selected type is passed along so that it is selected again in the fresh list.
    LoadLogTypes(CurrentLogType());
    UpdateButtons();
}

void TfKalvoraDatasetLogsEditor::bAddClick()
{
    const QString type = CurrentLogType();
    if (type.isEmpty())
        return;
    // Skips entries already chosen, ignoring letter case, so adding the same selection twice
    // changes nothing.
    auto add = [this](const QString &ALine) {
        if (!ContainsNoCase(lbLogInfos, ALine))
            lbLogInfos->addItem(ALine);
    };
    // With type Gamma and no names listed, the entry is "Gamma;". With names A, B and C listed and
    // A and C selected, the entries are "Gamma;A" and "Gamma;C".
    if (lbLogName->count() == 0) {
        add(type + QLatin1Char(';'));
    } else {
        for (int i = 0; i < lbLogName->count(); ++i)
            if (lbLogName->item(i)->isSelected())
                add(type + QLatin1Char(';') + lbLogName->item(i)->text());
    }
    UpdateButtons();
}

void TfKalvoraDatasetLogsEditor::bRemoveClick()
{
    // Runs from the end because taking an item moves the later ones up. With rows 1 and 2
    // selected, a forward loop would remove row 1, find the old row 2 at index 1 and step past it.
    for (int i = lbLogInfos->count() - 1; i >= 0; --i)
        if (lbLogInfos->item(i)->isSelected())
            delete lbLogInfos->takeItem(i);
    UpdateButtons();
}

// The extent for the previews: the frame's numbers when the box is ticked, else the project's
// scene extent. It fills a local value, so the dataset's own extent does not change.
TqmExtent TfKalvoraDatasetLogsEditor::PreviewExtent() const
{
    TqmExtent extent;
    if (cbExtentFixedGerda->isChecked())
        frExtentGerda->ReadControls(extent);
    else
        extent.Assign(&ProjectSettings()->SceneExtent());
    return extent;
}

void TfKalvoraDatasetLogsEditor::bPreviewSQLClick()
{
    // Positions come from the borehole database: without it there is no statement.
    if (!CheckJupiterSource(true))
        return;
    const QString where = kvbhdlg::MemoToDelimited(mSQLGerda);
    try {
        // The preview is built for the highlighted type and the current name, not for the entries
        // under "Selected Logs".
        kvbhdlg::ShowPreviewSQL(FKvDatasetLogs->PreviewSQLLines_Gerda(
            PreviewExtent(), CurrentLogType(), CurrentLogName(), FSourceJupiter->SourceName(), where));
    } catch (const std::exception &ex) {
        LogCaught(QStringLiteral("TekKvDatasetLogs"), QStringLiteral("previewing the logs statement"));
        AskUser(QString::fromUtf8(ex.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

void TfKalvoraDatasetLogsEditor::bPreviewDataClick()
{
    if (!CheckJupiterSource(true))
        return;
    const QString where = kvbhdlg::MemoToDelimited(mSQLGerda);
    kvbhdlg::ShowPreviewData(FKvDatasetLogs->GetData_Gerda(PreviewExtent(), CurrentLogType(), CurrentLogName(),
                                                           FSourceJupiter->SourceName(), where));
}

// Validates and then writes the controls to the dataset. Until this point the dialog has left the
// dataset's settings alone, so Cancel needs no undo; the checks come before the first assignment
// for the same reason.
void TfKalvoraDatasetLogsEditor::bOKClick()
{
    if (!FKvDatasetLogs || !CheckJupiterSource(true))
        return;
    // An empty selection is allowed once confirmed. Any answer but Yes returns to the dialog with
    // nothing written.
    if (lbLogInfos->count() == 0) {
        lbLogInfos->setFocus();
        if (AskUser(QStringLiteral("Log data has not been selected!") + QLatin1Char('\r')
                        + QStringLiteral("Continue anyway?"),
                    TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
            != TModalResult::mrYes)
            return;
    }
    TekKvDatasetLogs *ds = FKvDatasetLogs;
    // This dialog offers no choice of columns, so the names are fixed and replace whatever the
    // dataset held, including its list of value fields.
    ds->FieldNameX = QStringLiteral("X");
    ds->FieldNameY = QStringLiteral("Y");
    ds->FieldNameZ = QStringLiteral("Z");
    ds->FieldNameID = QStringLiteral("BOREHOLENO");
    ds->Fields.clear();
    ds->ZIsDepth = false;
    ds->JupiterSourceName = FSourceJupiter ? FSourceJupiter->SourceName() : QString();
    ds->GerdaLogType = CurrentLogType();
    ds->GerdaLogName = CurrentLogName();
    ds->SetExtentIsFixed(cbExtentFixedGerda->isChecked());
    // Cleared first, so the dataset ends up with exactly the entries of the list box, in their
    // order.
    ds->GerdaLogInfos().Clear();
    for (int i = 0; i < lbLogInfos->count(); ++i) {
        // "Gamma;A" gives type Gamma and name A. "Gamma;" gives the type with an empty name, the
        // form bAddClick uses for a type without names.
        const QStringList parts = lbLogInfos->item(i)->text().split(QLatin1Char(';'));
        ds->GerdaLogInfos().AddNew(parts.value(0), parts.value(1));
    }
    frExtentGerda->ReadControls(ds->ExtentFixed());
    ds->SQLWhere = kvbhdlg::MemoToDelimited(mSQLGerda);
    ds->SetMetaDataMustUpdate(true);
    // Leads to done, which closes the source after the settings are stored.
    accept();
}

// ================================================================ tabular frame

TfekKalvoraLogsDatasetFrame::TfekKalvoraLogsDatasetFrame(QWidget *AParent) : QWidget(AParent)
{
    // The frame has no OK, Cancel or preview buttons of its own. Its host calls DoValidate,
    // DatasetLogs and the two preview events, in that order of need.
    auto *main = new QVBoxLayout(this);
    auto *gb = new QGroupBox(QStringLiteral("Logs Selection"), this);
    auto *lgb = new QVBoxLayout(gb);
    frExtentTabular = new TfrKalvoraExtent(gb);
    frExtentTabular->gbMapping->setTitle(QStringLiteral("Extent"));
    cbExtentFixedTabular = new QCheckBox(QStringLiteral("Fixed Extent"), gb);
    mSQLTabular = new QPlainTextEdit(gb);
    mSQLTabular->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lgb->addWidget(frExtentTabular);
    lgb->addWidget(cbExtentFixedTabular);
    lgb->addWidget(new QLabel(QStringLiteral("Additional \"WHERE\" conditions (optional)"), gb));
    lgb->addWidget(mSQLTabular);
    main->addWidget(gb);
    auto *pages = new QTabWidget(this);
    auto *tsLogs = new QWidget(pages);
    auto *lLogs = new QGridLayout(tsLogs);
    eFrom = new QLineEdit(tsLogs);
    eFrom->setReadOnly(true);
    eFrom->setToolTip(QStringLiteral("Path to source file "));
    cboTableName = new QComboBox(tsLogs);
    cboTableName->setEditable(true);
    bSetFieldsLayers = new QPushButton(QStringLiteral("Assign Fields"), tsLogs);
    lLogs->addWidget(new QLabel(QStringLiteral("Source (change in Dataset Editor):"), tsLogs), 0, 0);
    lLogs->addWidget(eFrom, 0, 1);
    lLogs->addWidget(new QLabel(QStringLiteral("Name of table or view:"), tsLogs), 1, 0);
    lLogs->addWidget(cboTableName, 1, 1);
    lLogs->addWidget(bSetFieldsLayers, 2, 1);
    pages->addTab(tsLogs, QStringLiteral("Logs"));
    main->addWidget(pages);
    // Only a change of the tick arrives here; SetDatasetLogs sets the first state itself.
    connect(cbExtentFixedTabular, &QCheckBox::toggled, this, [this](bool AOn) { frExtentTabular->SetEnabled(AOn); });
    connect(bSetFieldsLayers, &QPushButton::clicked, this, [this] { bSetFieldsLayersClick(); });
}

// Shows the dataset's settings, and for LAS sources also changes the dataset at once. A host that
// wants to undo on cancel has to take its copy before calling this.
void TfekKalvoraLogsDatasetFrame::SetDatasetLogs(TekKvDatasetLogs *AValue)
{
    FKvDatasetLogs = AValue;
    if (!FKvDatasetLogs)
        return;
    TekKvDatasetLogs *ds = FKvDatasetLogs;
    FSource = ds->GetSource();
    cboTableName->setEnabled(false);
    // A missing source is treated as stNone and takes the default branch, which does not touch
    // FSource.
    const TekKvSourceType type = FSource ? FSource->SourceType() : TekKvSourceType::stNone;
    switch (type) {
    case TekKvSourceType::stLasFile:
        if (auto *las = dynamic_cast<TekKvSourceLAS *>(FSource)) {
            // LAS columns have set names, with the depth column supplied by the source, so they
            // are assigned here without asking.
            ds->FieldNameX = QStringLiteral("X");
            ds->FieldNameY = QStringLiteral("Y");
            ds->FieldNameID = QStringLiteral("Well");
            ds->FieldNameZ = las->DepthCol();
        }
        // Intended: a LAS source is then displayed like the other file sources.
        [[fallthrough]];
    case TekKvSourceType::stCSV:
    case TekKvSourceType::stGeoSoft:
    case TekKvSourceType::stASCIIFile:
        // For a file the table to read is the file's own name, so it is shown but cannot be
        // edited. Other sources show the stored From text.
        eFrom->setText(FileNameOf(FSource));
        eFrom->setEnabled(false);
        break;
    default:
        eFrom->setText(ds->From);
        eFrom->setEnabled(true);
        break;
    }
    cbExtentFixedTabular->setChecked(ds->ExtentIsFixed());
    frExtentTabular->InitControls(ds->GetExtent());
    kvbhdlg::DelimitedToMemo(mSQLTabular, ds->SQLWhere);
    frExtentTabular->SetEnabled(cbExtentFixedTabular->isChecked());
}

// Writes the controls to the dataset, which must not be null; both callers test that. It can run
// repeatedly, as the LAS name is worked out afresh from eFrom, whose text is not changed.
void TfekKalvoraLogsDatasetFrame::ReadBack()
{
    TekKvDatasetLogs *ds = FKvDatasetLogs;
    QString from = eFrom->text();
    if (FSource && FSource->SourceType() == TekKvSourceType::stLasFile) {
        const QFileInfo fi(from);
        // Swaps the extension for .csv. For "well.las" QFileInfo gives the path ".", which is
        // dropped, so the result is "well.csv". For "logs/w.1.las" it is "logs/w.1.csv", as
        // completeBaseName cuts at the last dot only.
        from = (fi.path() == QLatin1String(".") ? QString() : fi.path() + QLatin1Char('/')) + fi.completeBaseName()
               + QStringLiteral(".csv");
    }
    ds->From = from;
    ds->SetExtentIsFixed(cbExtentFixedTabular->isChecked());
    frExtentTabular->ReadControls(ds->ExtentFixed());
    ds->SQLWhere = kvbhdlg::MemoToDelimited(mSQLTabular);
}

// More than a getter: it stores the control values in the dataset and flags the metadata for an
// update. Use FKvDatasetLogs where neither is wanted.
TekKvDatasetLogs *TfekKalvoraLogsDatasetFrame::DatasetLogs()
{
    if (!FKvDatasetLogs)
        return nullptr;
    ReadBack();
    FKvDatasetLogs->SetMetaDataMustUpdate(true);
    return FKvDatasetLogs;
}

bool TfekKalvoraLogsDatasetFrame::DoValidate()
{
    if (!FKvDatasetLogs)
        return false;
    // Stored before the check, so the dataset has the new values even when the answer is false.
    // The tabular dialog takes them back if it is cancelled.
    ReadBack();
    // Only a fixed extent that has been filled in is checked for its limits.
    if (cbExtentFixedTabular->isChecked() && frExtentTabular->Populated() && !frExtentTabular->ValidateMinMax())
        return false;
    return true;
}

// Works like the method of the same name in the dialog above, on this frame's controls.
TqmExtent TfekKalvoraLogsDatasetFrame::PreviewExtent() const
{
    TqmExtent extent;
    if (cbExtentFixedTabular->isChecked())
        frExtentTabular->ReadControls(extent);
    else
        extent.Assign(&ProjectSettings()->SceneExtent());
    return extent;
}

// The field names and From are taken from the dataset, not from the controls, so DoValidate has to
// run first to bring From up to date. Extent and conditions are read from the controls here.
void TfekKalvoraLogsDatasetFrame::PreviewSQLEvent()
{
    if (!FKvDatasetLogs)
        return;
    TekKvDatasetLogs *ds = FKvDatasetLogs;
    const TqmExtent extent = PreviewExtent();
    const QString where = kvbhdlg::MemoToDelimited(mSQLTabular);
    try {
        kvbhdlg::ShowPreviewSQL(ds->PreviewSQLLines(&extent, nullptr, ds->FieldNameX, ds->FieldNameY, ds->FieldNameZ,
                                                    ds->FieldNameID, ds->Fields, ds->From, where));
    } catch (const std::exception &ex) {
        LogCaught(QStringLiteral("TekKvDatasetLogs"), QStringLiteral("previewing the logs statement"));
        AskUser(QString::fromUtf8(ex.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

void TfekKalvoraLogsDatasetFrame::PreviewDataEvent()
{
    if (!FKvDatasetLogs)
        return;
    TekKvDatasetLogs *ds = FKvDatasetLogs;
    const TqmExtent extent = PreviewExtent();
    const QString where = kvbhdlg::MemoToDelimited(mSQLTabular);
    try {
        // The class name selects the tabular read explicitly, without virtual dispatch, in keeping
        // with how FieldNames lists the fields.
        kvbhdlg::ShowPreviewData(ds->TekKvDatasetTabular::GetData(false, &extent, nullptr, ds->FieldNameX,
                                                                  ds->FieldNameY, ds->FieldNameZ, ds->FieldNameID,
                                                                  ds->Fields, ds->From, where));
    } catch (const std::exception &ex) {
        LogCaught(QStringLiteral("TekKvDatasetLogs"), QStringLiteral("previewing the logs rows"));
        AskUser(QString::fromUtf8(ex.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

void TfekKalvoraLogsDatasetFrame::bSetFieldsLayersClick()
{
    // Storing the controls first matters: the form lists the fields of the dataset as it stands,
    // including the From text just written.
    TekKvDatasetLogs *ds = DatasetLogs();
    if (!ds)
        return;
    // The form edits the same dataset object, so after OK the new field names are already there
    // for the previews.
    TfKalvoraDatasetLogsTabularFieldsEditor form(this, ds, FEnableValueSelect);
    if (form.exec() != QDialog::Accepted)
        return;
    // Both callbacks are optional and are skipped when the host has not set them. They tell the
    // host that fields are assigned and previews make sense.
    if (PreviewDataEnabled)
        PreviewDataEnabled(true);
    if (PreviewSQLEnabled)
        PreviewSQLEnabled(true);
}

// ================================================================ fields form

TfKalvoraDatasetLogsTabularFieldsEditor::TfKalvoraDatasetLogsTabularFieldsEditor(QWidget *AParent,
                                                                                 TekKvDatasetLogs *ADatasetLogs,
                                                                                 bool AEnableValueSelect)
    : QDialog(AParent), FKvDatasetLogs(ADatasetLogs), FEnableValueSelect(AEnableValueSelect)
{
    setObjectName(QStringLiteral("fKalvoraDatasetLogsTabularFieldsEditor"));
    setWindowTitle(QStringLiteral("Logs Dataset"));
    auto *main = new QVBoxLayout(this);
    auto *gbPos = new QGroupBox(QStringLiteral("Logs Positions and ID"), this);
    auto *lPos = new QGridLayout(gbPos);
    cbX = new QComboBox(gbPos);
    cbY = new QComboBox(gbPos);
    cbElev = new QComboBox(gbPos);
    cbID = new QComboBox(gbPos);
    // The two radio buttons share a parent, so Qt keeps them exclusive: ticking one clears the
    // other.
    rbElevation = new QRadioButton(QStringLiteral("Elevation"), gbPos);
    rbDepth = new QRadioButton(QStringLiteral("Depth"), gbPos);
    chUseID = new QCheckBox(QStringLiteral("ID"), gbPos);
    lPos->addWidget(new QLabel(QStringLiteral("X"), gbPos), 0, 0);
    lPos->addWidget(cbX, 0, 1);
    lPos->addWidget(new QLabel(QStringLiteral("Y"), gbPos), 1, 0);
    lPos->addWidget(cbY, 1, 1);
    lPos->addWidget(rbElevation, 2, 0);
    lPos->addWidget(rbDepth, 3, 0);
    lPos->addWidget(cbElev, 2, 1);
    lPos->addWidget(chUseID, 4, 0);
    lPos->addWidget(cbID, 4, 1);
    main->addWidget(gbPos);
    auto *gbValues = new QGroupBox(QStringLiteral("Logs Values e.g. Resistivity, Gamma, Flow etc."), this);
    auto *lValues = new QGridLayout(gbValues);
    lbAvailable = new QListWidget(gbValues);
    lbAvailable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbValues = new QListWidget(gbValues);
    lbValues->setSelectionMode(QAbstractItemView::ExtendedSelection);
    bAdd = new QPushButton(QStringLiteral(">>"), gbValues);
    bRemove = new QPushButton(QStringLiteral("<<"), gbValues);
    auto *mid = new QVBoxLayout;
    mid->addWidget(bAdd);
    mid->addWidget(bRemove);
    lValues->addWidget(new QLabel(QStringLiteral("Available Fields"), gbValues), 0, 0);
    lValues->addWidget(new QLabel(QStringLiteral("Selected Log Value Fields"), gbValues), 0, 2);
    lValues->addWidget(lbAvailable, 1, 0);
    lValues->addLayout(mid, 1, 1);
    lValues->addWidget(lbValues, 1, 2);
    main->addWidget(gbValues);
    auto *buttons = new QHBoxLayout;
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    main->addLayout(buttons);
    connect(bAdd, &QPushButton::clicked, this, [this] { bAddClick(); });
    connect(bRemove, &QPushButton::clicked, this, [this] { bRemoveClick(); });
    // The ID box needs the tick and an enabled check box. Fill makes an exception for one source
    // type after this has run.
    connect(chUseID, &QCheckBox::toggled, this,
            [this] { cbID->setEnabled(chUseID->isChecked() && chUseID->isEnabled()); });
    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    kvbhdlg::RestorePlacement(this);
    // Comes last because Fill uses the controls built above and relies on the chUseID connection.
    if (FKvDatasetLogs)
        Fill();
}

TfKalvoraDatasetLogsTabularFieldsEditor::~TfKalvoraDatasetLogsTabularFieldsEditor()
{
    kvbhdlg::SavePlacement(this);
}

// Lists the dataset's fields and selects the stored ones. For some source types it first puts
// fixed names into the dataset, so the dataset can change before OK is pressed.
void TfKalvoraDatasetLogsTabularFieldsEditor::Fill()
{
    TekKvDatasetLogs *ds = FKvDatasetLogs;
    FSource = ds->GetSource();
    const TekKvSourceType type = FSource ? FSource->SourceType() : TekKvSourceType::stNone;
    const QStringList numeric = FieldNames(ds, NumericTypes);
    const QStringList identifiers = FieldNames(ds, IdentifierTypes);
    const QStringList all = FieldNames(ds, AllTypes);
    if (type == TekKvSourceType::stLasFile) {
        ds->FieldNameX = QStringLiteral("X");
        ds->FieldNameY = QStringLiteral("Y");
        ds->FieldNameID = QStringLiteral("Well");
        if (auto *las = dynamic_cast<TekKvSourceLAS *>(FSource))
            ds->FieldNameZ = las->DepthCol();
        // These columns are fixed for LAS files, so the boxes only show them. The ID is ticked and
        // locked for the same reason.
        for (QWidget *w : {static_cast<QWidget *>(cbX), static_cast<QWidget *>(cbY), static_cast<QWidget *>(cbElev),
                           static_cast<QWidget *>(cbID)})
            w->setEnabled(false);
        chUseID->setChecked(true);
        chUseID->setEnabled(false);
    } else if (type == TekKvSourceType::stGeoSoft) {
        // Replaces any stored ID name; since it is not empty, the ID box is ticked further down.
        ds->FieldNameID = QStringLiteral("LINE");
    }
    // The pairs point at the dataset's own strings, so the fixed names assigned above are the ones
    // looked up in the loop.
    const std::pair<QComboBox *, const QString *> boxes[] = {
        {cbX, &ds->FieldNameX}, {cbY, &ds->FieldNameY}, {cbElev, &ds->FieldNameZ}, {cbID, &ds->FieldNameID}};
    for (const auto &[box, name] : boxes) {
        box->clear();
        box->addItems(box == cbID ? identifiers : numeric);
        // The first entry is a default for a stored name that is empty or unlisted; SelectName
        // moves away from it only when it finds a match.
        if (box->count() > 0)
            box->setCurrentIndex(0);
        SelectName(box, *name);
    }
    lbAvailable->addItems(all);
    if (FEnableValueSelect && !ds->TmpLogValues().isEmpty())
        lbValues->addItems(ds->TmpLogValues());
    rbElevation->setChecked(!ds->ZIsDepth);
    rbDepth->setChecked(ds->ZIsDepth);
    // LAS is left out because its tick was set and locked above.
    if (type != TekKvSourceType::stLasFile)
        chUseID->setChecked(!ds->FieldNameID.isEmpty());
    if (!FEnableValueSelect) {
        // The hint is placed in the list as ordinary items. It is not taken for field names,
        // because bOKClick stores the list only while it is enabled, and having entries also
        // satisfies the check for at least one value.
        lbValues->addItems({QStringLiteral("Use \"3D Chart Data Setup\""), QStringLiteral("on the \"Geometry\" tab"),
                            QStringLiteral("to edit chart values")});
        QPalette p = lbValues->palette();
        p.setColor(QPalette::Text, Qt::red);
        lbValues->setPalette(p);
        lbValues->setEnabled(false);
        bAdd->setEnabled(false);
        bRemove->setEnabled(false);
    }
    // A text file source always uses an ID column: the tick is forced, but which column it is
    // stays open.
    if (type == TekKvSourceType::stASCIIFile) {
        chUseID->setChecked(true);
        chUseID->setEnabled(false);
    }
    cbID->setEnabled(chUseID->isChecked() && chUseID->isEnabled());
    // The line above needs chUseID to be enabled, and for both of these types it is locked, so it
    // disables cbID. This corrects the result: LAS stays disabled, a text file gets its box back
    // so that the column can be picked.
    if (type == TekKvSourceType::stLasFile || type == TekKvSourceType::stASCIIFile)
        cbID->setEnabled(type != TekKvSourceType::stLasFile);
}

// Copies the selected fields and leaves them under "Available Fields". A name already chosen, in
// whatever letter case, is not added again.
void TfKalvoraDatasetLogsTabularFieldsEditor::bAddClick()
{
    for (int i = 0; i < lbAvailable->count(); ++i)
        if (lbAvailable->item(i)->isSelected() && !ContainsNoCase(lbValues, lbAvailable->item(i)->text()))
            lbValues->addItem(lbAvailable->item(i)->text());
}

void TfKalvoraDatasetLogsTabularFieldsEditor::bRemoveClick()
{
    // From the end, since removing a row shifts the rows after it. takeItem hands the item over,
    // so it is deleted here.
    for (int i = lbValues->count() - 1; i >= 0; --i)
        if (lbValues->item(i)->isSelected())
            delete lbValues->takeItem(i);
}

void TfKalvoraDatasetLogsTabularFieldsEditor::bOKClick()
{
    // Checked before anything is assigned, so a refused OK leaves the dataset as it was.
    if (lbValues->count() == 0) {
        kvbhdlg::Inform(QStringLiteral("Please add at least one log value field"));
        bAdd->setFocus();
        return;
    }
    TekKvDatasetLogs *ds = FKvDatasetLogs;
    // "ID" unticked: the logs have no ID column, whatever the box shows.
    ds->FieldNameID = chUseID->isChecked() ? cbID->currentText() : QString();
    // The boxes are not editable, so the text is a listed field, or empty when the source has no
    // field of a suitable type.
    ds->FieldNameX = cbX->currentText();
    ds->FieldNameY = cbY->currentText();
    ds->FieldNameZ = cbElev->currentText();
    ds->ZIsDepth = rbDepth->isChecked();
    // A disabled list holds the hint from Fill; the dataset's earlier values are then kept.
    if (lbValues->isEnabled()) {
        QStringList values;
        for (int i = 0; i < lbValues->count(); ++i)
            values << lbValues->item(i)->text();
        ds->SetTmpLogValues(values);
    }
    accept();
}

// ================================================================ "Dataset Logs Tabular"

TfKalvoraDatasetLogsTabularEditor::TfKalvoraDatasetLogsTabularEditor(QWidget *AParent, TekKvDatasetLogs *ADatasetLogs)
    : QDialog(AParent), FDatasetLogs(ADatasetLogs)
{
    setObjectName(QStringLiteral("fKalvoraDatasetLogsTabularEditor"));
    setWindowTitle(QStringLiteral("Dataset Logs Tabular"));
    auto *main = new QVBoxLayout(this);
    Frame = new TfekKalvoraLogsDatasetFrame(this);
    main->addWidget(Frame);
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
    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bPreviewSQL, &QPushButton::clicked, this, [this] {
        // DoValidate is needed for more than the check: it stores the controls in the dataset,
        // from which the preview takes the table name.
        if (Frame->DoValidate())
            Frame->PreviewSQLEvent();
    });
    connect(bPreviewData, &QPushButton::clicked, this, [this] {
        if (Frame->DoValidate())
            Frame->PreviewDataEvent();
    });
    kvbhdlg::RestorePlacement(this);
    if (FDatasetLogs) {
        // The copy is made before the frame gets the dataset, as SetDatasetLogs may already write
        // LAS field names into it. Taken later, it would hold those names as the original ones.
        FOriginal = std::make_unique<TekKvDatasetLogs>();
        FOriginal->Assign(FDatasetLogs);
        // The log values, the metadata flag and the stored extent are saved separately, and done
        // puts each of them back after Assign.
        FOriginal->SetTmpLogValues(FDatasetLogs->TmpLogValues());
        FOriginalMetaDataMustUpdate = FDatasetLogs->MetaDataMustUpdate();
        FOriginalExtent.Assign(&FDatasetLogs->ExtentFixed());
    }
    Frame->SetDatasetLogs(FDatasetLogs);
}

TfKalvoraDatasetLogsTabularEditor::~TfKalvoraDatasetLogsTabularEditor()
{
    kvbhdlg::SavePlacement(this);
}

void TfKalvoraDatasetLogsTabularEditor::bOKClick()
{
    // On failure the dialog stays open. Values the check has already stored are undone only if the
    // user then cancels.
    if (!Frame->DoValidate())
        return;
    // Called for its effect, not its result: it stores the controls and flags the metadata for an
    // update.
    Frame->DatasetLogs();
    accept();
}

// Cancel, Escape and closing the window all pass through here, so each of them undoes what the
// frame, the previews and the fields form wrote. After OK the dataset keeps its new state.
void TfKalvoraDatasetLogsTabularEditor::done(int AResult)
{
    if (AResult != QDialog::Accepted && FDatasetLogs && FOriginal) {
        FDatasetLogs->Assign(FOriginal.get());
        // These follow Assign so that they have the last word over anything it sets.
        FDatasetLogs->SetTmpLogValues(FOriginal->TmpLogValues());
        FDatasetLogs->SetMetaDataMustUpdate(FOriginalMetaDataMustUpdate);
        // Assign takes the effective extent; the stored one is put back as it was.
        FDatasetLogs->ExtentFixed().Assign(&FOriginalExtent);
    }
    QDialog::done(AResult);
}

// Opens the dialog that suits the dataset's source and waits for it. True means the user accepted;
// Cancel and a null dataset both give false, so a caller may pass the result of a failed cast.
bool ShowDatasetLogsConfigEditor(TekKvDatasetLogs *ADataset)
{
    if (!ADataset)
        return false;
    if (ADataset->IsSourceGERDA()) {
        TfKalvoraDatasetLogsEditor dlg(QApplication::activeWindow());
        dlg.SetKvDatasetLogs(ADataset);
        return dlg.exec() == QDialog::Accepted;
    }
    // The dataset goes to the constructor, where the copy for undoing is made before the controls
    // are filled.
    TfKalvoraDatasetLogsTabularEditor dlg(QApplication::activeWindow(), ADataset);
    return dlg.exec() == QDialog::Accepted;
}

/*
 * Lets the user edit an ODV models dataset in a dialog: extent, WHERE conditions, layer table,
 * field mapping and raw-data file. The frame fills its controls from the dataset and keeps working
 * copies of most mappings; validating or accepting writes them back through ReadControls. The
 * dialog takes a snapshot before the frame touches the dataset, because previews and the column
 * form already change it. Leaving the dialog without OK restores that snapshot and deletes a
 * raw-data source the frame added to the shared source manager.
 */
#include "kvDatasetODVGenDialogs.h"

#include "kvBoreholeDialogHelpers.h"
#include "kvODVFieldForms.h"

#include "dataset/kvDataSet.h"
#include "kvExtentFrame.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvSource.h"
#include "kvSourceGeoSoft.h"
#include "kvSourceRemote.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"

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
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

using ST = TekKvSourceType;

namespace {

// Shown as the tooltip of both preview buttons while SetDatasetODV has them disabled. It is
// converted with fromLatin1, so the text has to stay within Latin-1.
const char *const PortalPreviewReason =
    "Models of the portal come through its web API, which gives no table or query to preview.";

bool TypeIn(ST AType, std::initializer_list<ST> ASet)
{
    for (ST t : ASet)
        if (t == AType)
            return true;
    return false;
}

// Looks up a source by its name in the source manager, not by its file path. Null stands for a
// missing manager or an empty name too, so callers treat all of these as having no source.
TekKvSource *LayerSourceNamed(const QString &AName)
{
    TekKalvoraSourceManager *m = KalvoraSourceManager();
    if (!m || AName.isEmpty())
        return nullptr;
    return m->GetSource_Name(AName);
}

// The whole number in front of the first comma, 0 when there is none.
int NumberBeforeComma(const QString &AText)
{
    bool ok = false;
    // Text without a comma is taken whole, so "12, Smooth" and "12" both give 12, while "Smooth,
    // 12" fails the conversion and gives 0. The trim allows blanks around the number.
    const int n = AText.section(QLatin1Char(','), 0, 0).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Writes the log entry before the message box opens, so the error is on record while the box still
// waits for an answer.
void ReportError(const QString &AWhere, const std::exception &AError)
{
    LogCaught(QStringLiteral("TfekKalvoraODVDatasetFrame"),
              AWhere + QStringLiteral(": ") + QString::fromUtf8(AError.what()));
    AskUser(QString::fromUtf8(AError.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

} // namespace

// ===================================================================== frame

TfekKalvoraODVDatasetFrame::TfekKalvoraODVDatasetFrame(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("fekKalvoraODVDatasetFrame"));
    FRawDataSourceInfo.SourceTypeSet = TekKvSourceTypeSet{ST::stGeoSoft};

    auto *selection = new QGroupBox(QStringLiteral("Model Selection"), this);
    frExtent = new TfrKalvoraExtent(selection);
    frExtent->gbMapping->setTitle(QStringLiteral("Extent"));
    mSQLWhere = new QPlainTextEdit(selection);
    mSQLWhere->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cbExtentFixed = new QCheckBox(QStringLiteral("Fixed Extent"), selection);
    seLoadEvery = new QSpinBox(selection);
    // The lower limit of 1 keeps a step of zero out of LoadEvery; InitControls raises smaller
    // stored values to match.
    seLoadEvery->setRange(1, 1000000000);
    seLoadEvery->setValue(1);
    auto *every = new QHBoxLayout;
    every->addWidget(new QLabel(QStringLiteral("Load Every"), selection));
    every->addWidget(seLoadEvery);
    every->addWidget(new QLabel(QStringLiteral("Model"), selection));
    every->addStretch();
    auto *sl = new QGridLayout(selection);
    sl->addWidget(frExtent, 0, 0, 3, 1);
    sl->addWidget(new QLabel(QStringLiteral("Additional \"WHERE\" conditions (optional)"), selection), 0, 1);
    sl->addWidget(mSQLWhere, 1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(cbExtentFixed);
    bottom->addLayout(every);
    sl->addLayout(bottom, 3, 0, 1, 2);

    pcPages = new QTabWidget(this);
    tsLayerData = new QWidget(pcPages);
    eLayers = new QLineEdit(tsLayerData);
    eLayers->setReadOnly(true);
    eLayers->setEnabled(false);
    eLayers->setToolTip(QStringLiteral("Path to source file "));
    lLayersTableName = new QLabel(QStringLiteral("Name of table or view:"), tsLayerData);
    cboLayersTableName = new QComboBox(tsLayerData);
    cboLayersTableName->setEditable(true);
    bSetFieldsLayers = new QPushButton(QStringLiteral("Assign Fields"), tsLayerData);
    auto *ll = new QGridLayout(tsLayerData);
    ll->addWidget(new QLabel(QStringLiteral("Source (change in Dataset Editor):"), tsLayerData), 0, 0, 1, 2);
    ll->addWidget(eLayers, 1, 0, 1, 2);
    ll->addWidget(lLayersTableName, 2, 0, 1, 2);
    ll->addWidget(cboLayersTableName, 3, 0);
    ll->addWidget(bSetFieldsLayers, 3, 1);
    ll->setRowStretch(4, 1);
    pcPages->addTab(tsLayerData, QStringLiteral("Model Layer Data"));

    tsSelection = new QWidget(pcPages);
    cboEdition = new QComboBox(tsSelection);
    cboType = new QComboBox(tsSelection);
    cboSubType = new QComboBox(tsSelection);
    auto *ls = new QGridLayout(tsSelection);
    ls->addWidget(new QLabel(QStringLiteral("Edition:"), tsSelection), 0, 0);
    ls->addWidget(cboEdition, 0, 1);
    ls->addWidget(new QLabel(QStringLiteral("Type:"), tsSelection), 1, 0);
    ls->addWidget(cboType, 1, 1);
    ls->addWidget(new QLabel(QStringLiteral("Sub Type:"), tsSelection), 2, 0);
    ls->addWidget(cboSubType, 2, 1);
    ls->setRowStretch(3, 1);
    pcPages->addTab(tsSelection, QStringLiteral("Model Selection"));

    tsFilters = new QWidget(pcPages);
    chkMoreThan = new QCheckBox(QStringLiteral("More Than:"), tsFilters);
    seMoreThan = new QSpinBox(tsFilters);
    seMoreThan->setRange(0, 1000000);
    seMoreThan->setValue(0);
    chkLessThan = new QCheckBox(QStringLiteral("Less Than:"), tsFilters);
    seLessThan = new QSpinBox(tsFilters);
    seLessThan->setRange(2, 1000000);
    seLessThan->setValue(10);
    auto *lf = new QGridLayout(tsFilters);
    lf->addWidget(chkMoreThan, 0, 0);
    lf->addWidget(seMoreThan, 0, 1);
    lf->addWidget(chkLessThan, 1, 0);
    lf->addWidget(seLessThan, 1, 1);
    lf->setRowStretch(2, 1);
    pcPages->addTab(tsFilters, QStringLiteral("Model Layer Filters"));

    tsRawData = new QWidget(pcPages);
    eRawData = new QLineEdit(tsRawData);
    eRawData->setReadOnly(true);
    eRawData->setToolTip(QStringLiteral("Path to source file "));
    bSelectRawDataFile = new QPushButton(QStringLiteral("..."), tsRawData);
    bSelectRawDataFile->setToolTip(QStringLiteral("Select raw data local file"));
    bSetColumnsRawData = new QPushButton(QStringLiteral("Assign Fields"), tsRawData);
    bRawDataRemove = new QPushButton(QStringLiteral("Remove"), tsRawData);
    bRawDataRemove->setToolTip(QStringLiteral("Remove source"));
    auto *lr = new QGridLayout(tsRawData);
    lr->addWidget(new QLabel(QStringLiteral("Source "), tsRawData), 0, 0, 1, 3);
    lr->addWidget(eRawData, 1, 0);
    lr->addWidget(bSelectRawDataFile, 1, 1);
    lr->addWidget(bRawDataRemove, 1, 2);
    lr->addWidget(bSetColumnsRawData, 2, 0);
    lr->setRowStretch(3, 1);
    pcPages->addTab(tsRawData, QStringLiteral("Model Raw Data (Optional)"));
    pcPages->setCurrentWidget(tsLayerData);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(selection);
    main->addWidget(pcPages, 1);

    connect(cbExtentFixed, &QCheckBox::toggled, this, [this] { cbExtentFixedClick(); });
    connect(bSetFieldsLayers, &QPushButton::clicked, this, [this] { bSetFieldsLayersClick(); });
    connect(cboLayersTableName, &QComboBox::currentTextChanged, this, [this] { cboLayersTableNameChange(); });
    // A table the user picks opens its mapping form (not every typed letter).
    connect(cboLayersTableName, &QComboBox::activated, this, [this] {
        // A CSV or TXT source opens the form even without a table name; other sources need one.
        // The name tested here was stored by cboLayersTableNameChange, since the combo signals the
        // changed text before the activation.
        const TekKvSource *own = FDatasetODV ? FDatasetODV->GetSource() : nullptr;
        const bool csv = own
                         && (own->SourceSubType() == TekKvSourceSubType::sstCSVCSV
                             || own->SourceSubType() == TekKvSourceSubType::sstCSVTXT);
        if (csv || !FSourceInfoLayers.TableName.trimmed().isEmpty())
            bSetFieldsLayersClick();
    });
    connect(bSelectRawDataFile, &QPushButton::clicked, this, [this] { bSelectRawDataFileClick(); });
    connect(bSetColumnsRawData, &QPushButton::clicked, this, [this] { bSetColumnsRawDataClick(); });
    connect(bRawDataRemove, &QPushButton::clicked, this, [this] { bRawDataRemoveClick(); });
}

TfekKalvoraODVDatasetFrame::~TfekKalvoraODVDatasetFrame() = default;

// Resolves the name anew at each call instead of keeping a pointer, so a source that is removed
// from the manager or renamed there comes back as null rather than as a stale pointer.
TekKvSource *TfekKalvoraODVDatasetFrame::ReferencedSource() const
{
    return LayerSourceNamed(FSourceInfoLayers.SourceName);
}

// The dataset is not copied; the frame keeps the pointer and writes through it, so it has to
// outlive its use here. The source mode is read once at this point, and a dataset whose source
// changes must be set again for the frame to follow.
void TfekKalvoraODVDatasetFrame::SetDatasetODV(TekKvDatasetODV *AValue)
{
    FDatasetODV = AValue;
    FSourceMode = FDatasetODV ? FDatasetODV->SourceMode() : TekKvSourceModeODV::smoNone;
    if (FDatasetODV)
        InitControls();
}

// Fills the controls and the working copies from the dataset. The order matters: the layer source
// name has to be in place before the table list is built, and the field mapping has to be copied
// before Refresh decides on the previews.
void TfekKalvoraODVDatasetFrame::InitControls()
{
    TekKvDatasetODV *ds = FDatasetODV;
    // A raw-data source of an earlier dataset is no longer the frame's.
    FRawDataSource = nullptr;
    // Only the frame's pointer and flag are reset here; the source itself stays in the manager.
    FRawSourceExisted = false;
    eRawData->clear();
    if (FSourceMode == TekKvSourceModeODV::smoGerda)
        return;
    // Stays set until the end, so that text changes in the table combo do not run
    // cboLayersTableNameChange and Refresh on half-filled data.
    FFilling = true;
    cbExtentFixed->setChecked(ds->ExtentIsFixed());
    frExtent->InitControls(ds->GetExtent());
    kvbhdlg::DelimitedToMemo(mSQLWhere, ds->SQLWhere);
    // Called directly because the check box signals only a change: if it already had the stored
    // state, setChecked emits nothing and the extent fields would keep their old enabling.
    frExtent->SetEnabled(cbExtentFixed->isChecked());
    // The layer table always lives in the dataset's own source.
    if (TekKvSource *own = ds->GetSource())
        ds->SourceInfoLayers()->SourceName = own->SourceName();
    // From here on the frame works on copies. Edits to them reach the dataset when ReadControls
    // runs, not while the user is typing.
    FSourceInfoLayers.Assign(ds->SourceInfoLayers());
    FillTableControls();
    FFieldInfoLayers.Assign(ds->FieldInfoLayers());
    FRawDataSourceInfo.Assign(ds->RawDataSourceInfo());
    FDataColumnInfo.Assign(ds->DataColumnInfo());
    // Edition, type, sub type and the layer limits are read back only in smoGerda mode, which has
    // returned above, so their two pages are hidden for the modes that get here.
    pcPages->setTabVisible(pcPages->indexOf(tsSelection), false);
    pcPages->setTabVisible(pcPages->indexOf(tsFilters), false);
    // The raw data of the models belong to GeoSoft layer files; for other
    // sources the page stays hidden.
    pcPages->setTabVisible(pcPages->indexOf(tsRawData), FSourceMode == TekKvSourceModeODV::smoGeoSoft);
    pcPages->setCurrentWidget(tsLayerData);
    // A stored 0 is shown as 1. ReadControls then sees 1 != 0, stores the 1 and marks the metadata
    // for update.
    seLoadEvery->setValue(std::max(1, ds->LoadEvery));
    Refresh();
    if (FSourceMode == TekKvSourceModeODV::smoGeoSoft) {
        if (!FRawDataSourceInfo.SourceName.isEmpty()) {
            eRawData->setText(FRawDataSourceInfo.SourceName);
            // The stored SourceName of raw data is a file path. Opening the dialog can therefore
            // already add a source to the manager, which RollbackAddedDataSources takes out again
            // on Cancel.
            FRawDataSource = FindOrAddRawDataSource(FRawDataSourceInfo.SourceName);
        }
        cboLayersTableName->setEnabled(false);
        // Refresh has just emptied the combo for a GeoSoft source, so this stores an empty table
        // name in the working copy.
        FSourceInfoLayers.TableName = cboLayersTableName->currentText();
        Refresh();
    }
    FFilling = false;
}

// Rebuilds the table list for the source named in FSourceInfoLayers, so that copy must be assigned
// first. With no such source the combo and the path are left empty and FLayerSource is null.
void TfekKalvoraODVDatasetFrame::FillTableControls()
{
    // Clearing and refilling would otherwise emit a text change for each intermediate state.
    const QSignalBlocker block(cboLayersTableName);
    cboLayersTableName->clear();
    cboLayersTableName->setEditable(true);
    cboLayersTableName->setEditText(QString());
    eLayers->clear();
    FLayerSource = nullptr;
    TekKvSource *src = ReferencedSource();
    if (!src)
        return;
    eLayers->setText(src->SourceDisplay());
    auto *db = dynamic_cast<TekKvSourceDatabase *>(src);
    auto *cloud = dynamic_cast<TekKvSourceNimbora *>(src);
    if (db || cloud) {
        QStringList tables;
        try {
            // A served database lists its tables through the cloud data service.
            if (cloud)
                cloud->GetServedNames(tables);
            else
                db->GetTableNames(tables);
        } catch (const std::exception &e) {
            // An unreachable database lists no tables; the stored name stays.
            LogCaught(objectName(), QStringLiteral("table names: ") + QString::fromUtf8(e.what()));
            tables.clear();
        }
        cboLayersTableName->setEditable(false);
        cboLayersTableName->addItems(tables);
        // A stored table that is missing from the list gives index -1, which leaves the combo
        // without a selection instead of picking the first table.
        cboLayersTableName->setCurrentIndex(int(tables.indexOf(FSourceInfoLayers.TableName)));
        // Set for database and cloud sources alone. While it is null, Refresh keeps the Assign
        // Fields button disabled and bSetFieldsLayersClick does not open the field form.
        FLayerSource = src;
    } else {
        cboLayersTableName->addItem(FSourceInfoLayers.TableName);
        cboLayersTableName->setCurrentIndex(0);
    }
}

// Brings the enabling of the table combo, the field button and the previews in line with the
// source and the mapping. It also copies the combo text into FSourceInfoLayers, so it is run again
// after a change of table or of fields.
void TfekKalvoraODVDatasetFrame::Refresh()
{
    TekKvSource *src = ReferencedSource();
    if (src) {
        const ST t = src->GetSourceType();
        // The clear below would otherwise signal a text change, and cboLayersTableNameChange would
        // call Refresh again from inside itself.
        const QSignalBlocker block(cboLayersTableName);
        if (t == ST::stCSV || t == ST::stGeoSoft) {
            cboLayersTableName->clear();
            cboLayersTableName->setEditText(QString());
        } else if (t == ST::stASCIIFile && cboLayersTableName->count() > 0) {
            cboLayersTableName->setCurrentIndex(0);
        }
        FSourceInfoLayers.TableName = cboLayersTableName->currentText();
        const bool tableless = TypeIn(t, {ST::stCSV, ST::stGeoSoft, ST::stASCIIFile, ST::stNbPostGreSQL});
        lLayersTableName->setEnabled(!tableless);
        cboLayersTableName->setEnabled(!tableless);
    }
    bool fields = !eLayers->text().isEmpty() && FLayerSource;
    // The listed source types may open the field form before a table is chosen; any other type
    // needs a table name first.
    if (fields)
        fields = TypeIn(FLayerSource->GetSourceType(), {ST::stCSV, ST::stNbAccess, ST::stNbFirebird, ST::stNbMSSQL,
                                                        ST::stNbOracle, ST::stGeoSoft, ST::stASCIIFile})
                 || !cboLayersTableName->currentText().isEmpty();
    bSetFieldsLayers->setEnabled(fields);
    // A preview needs a source, a mapping with values and, except for CSV, GeoSoft and ASCII
    // sources, a table name. A name of blanks counts as missing because of the trim.
    const bool preview = src
                         && (TypeIn(src->GetSourceType(), {ST::stCSV, ST::stGeoSoft, ST::stASCIIFile})
                             || !cboLayersTableName->currentText().trimmed().isEmpty())
                         && FFieldInfoLayers.HasValues();
    // Both callbacks are optional. A host that leaves them unset decides on its preview buttons
    // itself.
    if (PreviewDataEnabled)
        PreviewDataEnabled(preview);
    if (PreviewSQLEnabled)
        PreviewSQLEnabled(preview);
    const TekKvSource *own = FDatasetODV ? FDatasetODV->GetSource() : nullptr;
    if (own && own->GetSourceType() == ST::stNbPostGreSQL) {
        cbExtentFixed->setEnabled(false);
        mSQLWhere->setEnabled(false);
    }
}

void TfekKalvoraODVDatasetFrame::cboLayersTableNameChange()
{
    if (FFilling)
        return;
    FSourceInfoLayers.TableName = cboLayersTableName->currentText();
    Refresh();
}

void TfekKalvoraODVDatasetFrame::cbExtentFixedClick()
{
    frExtent->SetEnabled(cbExtentFixed->isChecked());
}

// Opens one of two mapping forms. The field form hands its result to a callback that fills the
// frame's copy, whereas the column form is given the dataset itself; that is why the dialog's
// snapshot includes LayerColumnInfo.
void TfekKalvoraODVDatasetFrame::bSetFieldsLayersClick()
{
    if (!FDatasetODV)
        return;
    const TekKvSource *own = FDatasetODV->GetSource();
    // The layers of a GeoSoft file are always mapped by columns.
    const bool byColumns = !FDatasetODV->UseLayerFieldInfo || (own && own->GetSourceType() == ST::stGeoSoft);
    try {
        if (!byColumns) {
            if (!FLayerSource)
                return;
            TfekKalvoraODVDatasetLayerFieldsForm form(
                this, FLayerSource, FSourceInfoLayers.TableName, &FFieldInfoLayers,
                [this](const TekKvDatasetODVLayerFieldInfo &AMap) { FFieldInfoLayers.Assign(&AMap); });
            form.exec();
        } else {
            TfrmKalvoraODVDatasetGeoSoftLayerFieldForm form(this, FDatasetODV, UseDOI);
            form.exec();
        }
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Assign Fields"), e);
    }
    // The previews follow the assigned fields.
    Refresh();
}

// Returns the GeoSoft source for a path, adding one when the manager has none. FRawSourceExisted
// records which of the two happened, and RollbackAddedDataSources relies on it to leave alone a
// source that was there before.
TekKvSource *TfekKalvoraODVDatasetFrame::FindOrAddRawDataSource(const QString &APath)
{
    TekKalvoraSourceManager *m = KalvoraSourceManager();
    FRawSourceExisted = false;
    if (!m || APath.trimmed().isEmpty())
        return nullptr;
    // Only a GeoSoft source of the file has the header the column form lists.
    for (int i = 0; i < m->Count(); ++i) {
        TekKvSource *s = m->Items(i);
        // The comparison ignores case, so "D:/data/Line1.XYZ" finds a source stored as
        // "d:/data/line1.xyz" and no second source is added for the same file.
        if (dynamic_cast<TekKvSourceGeoSoft *>(s) && s->GetSource().compare(APath, Qt::CaseInsensitive) == 0) {
            FRawSourceExisted = true;
            return s;
        }
    }
    const QFileInfo fi(APath);
    // The extension is tested after the search, so a GeoSoft source already in the manager is
    // accepted whatever its file is called; only a newly added one must end in xyz, in upper or
    // lower case.
    if (fi.suffix().compare(QLatin1String("xyz"), Qt::CaseInsensitive) != 0)
        return nullptr;
    TekKvSource *s = m->AddNewSource(ST::stGeoSoft);
    if (!s)
        return nullptr;
    s->SetSourceSubType(TekKvSourceSubType::sstGeoSoft_RawData);
    // Two files of the same name in different folders would clash in the manager, where sources
    // are looked up by name, hence the unique name.
    s->SetSourceName(m->GetUniqueName(fi.fileName()));
    s->SetSource(APath);
    return s;
}

// Takes back the raw-data choice. The source is deleted only when the frame added it and the
// manager still lists it, which avoids deleting one that has been removed elsewhere. The cleared
// names reach the dataset at the next ReadControls; the dataset itself is not changed here.
void TfekKalvoraODVDatasetFrame::RollbackAddedDataSources()
{
    if (FRawDataSource && !FRawSourceExisted)
        if (TekKalvoraSourceManager *m = KalvoraSourceManager())
            if (m->IndexOf(FRawDataSource) >= 0)
                m->DeleteSource(FRawDataSource);
    FRawDataSource = nullptr;
    FRawSourceExisted = false;
    FRawDataSourceInfo.SourceName.clear();
    FRawDataSourceInfo.TableName.clear();
}

void TfekKalvoraODVDatasetFrame::bSelectRawDataFileClick()
{
    // Done before the new file is known, so that trying several files in a row leaves at most the
    // last added source in the manager.
    RollbackAddedDataSources();
    // The old source is gone: the edit says so at once, also when the file
    // dialog is then cancelled.
    eRawData->clear();
    TqmRegistry *reg = ProgramRegistry();
    TFileNameQuestion q;
    q.Title = QStringLiteral("Open");
    q.NameFilters = {QStringLiteral("GeoSoft XYZ File (*.XYZ *.xyz)")};
    q.FilterIndex = 1;
    q.Owner = this;
    q.Directory =
        reg ? reg->GetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("LastDirSource"), QDir::currentPath())
            : QDir::currentPath();
    if (!AskFileName(q))
        return;
    const QString file = q.FileName.trimmed();
    if (file.isEmpty())
        return;
    // The folder is remembered before the file is checked, so the next question opens there even
    // if this file is refused.
    if (reg)
        reg->SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("LastDirSource"),
                      QFileInfo(file).absolutePath());
    FRawDataSource = FindOrAddRawDataSource(file);
    if (!FRawDataSource) {
        FRawDataSourceInfo.SourceName.clear();
        kvbhdlg::Inform(QStringLiteral("Not a GeoSoft XYZ file: ") + file);
        return;
    }
    // Holds the file path, unlike the SourceName of the layers, which is a name in the manager.
    // InitControls passes it to FindOrAddRawDataSource as a path when the dataset is opened again.
    FRawDataSourceInfo.SourceName = FRawDataSource->GetSource();
    FRawDataSourceInfo.SourceTypeSet = TekKvSourceTypeSet{ST::stGeoSoft};
    eRawData->setText(FRawDataSource->SourceDisplay());
    try {
        // A failure to open is reported, but the chosen file stays selected.
        FRawDataSource->SetOpen(true);
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("raw data"), e);
    }
}

void TfekKalvoraODVDatasetFrame::bSetColumnsRawDataClick()
{
    if (!FRawDataSource) {
        kvbhdlg::Inform(QStringLiteral("Select a source before assigning fields"));
        return;
    }
    try {
        // The form edits the frame's copy of the column mapping; ReadControls carries it into the
        // dataset.
        TfrmekKalvoraODVDatasetGeoSoftDataColForm form(this, FDatasetODV, &FDataColumnInfo, FRawDataSource);
        form.exec();
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Assign Fields"), e);
    }
}

void TfekKalvoraODVDatasetFrame::bRawDataRemoveClick()
{
    RollbackAddedDataSources();
    eRawData->clear();
}

int TfekKalvoraODVDatasetFrame::EditionNumber() const
{
    // The first entry and an empty selection both count as no particular edition and give 0.
    if (cboEdition->currentIndex() <= 0)
        return 0;
    return NumberBeforeComma(cboEdition->currentText());
}

// Writes the controls and working copies into the dataset. DoValidate calls it too, so the dataset
// changes even when validation then fails or only a preview was asked for; the dialog's snapshot
// is what undoes this.
void TfekKalvoraODVDatasetFrame::ReadControls()
{
    TekKvDatasetODV *ds = FDatasetODV;
    if (!ds)
        return;
    ds->SetExtentIsFixed(cbExtentFixed->isChecked());
    frExtent->ReadControls(ds->ExtentFixed());
    if (FSourceMode == TekKvSourceModeODV::smoGerda) {
        ds->DataType = cboType->currentText();
        ds->DataSubType = cboSubType->currentText();
        ds->Edition = EditionNumber();
        ds->LayersMoreThanUse = chkMoreThan->isChecked();
        ds->LayersMoreThan = seMoreThan->value();
        ds->LayersLessThanUse = chkLessThan->isChecked();
        ds->LayersLessThan = seLessThan->value();
        ds->SQLWhere = kvbhdlg::MemoToDelimited(mSQLWhere);
        // Models of this mode are chosen by type, sub type and edition, so no layer table is kept,
        // and the field mappings are left as they were.
        ds->SourceInfoLayers()->TableName.clear();
        return;
    }
    ds->SQLWhere = kvbhdlg::MemoToDelimited(mSQLWhere);
    FSourceInfoLayers.TableName = cboLayersTableName->currentText();
    ds->SourceInfoLayers()->Assign(&FSourceInfoLayers);
    ds->FieldInfoLayers()->Assign(&FFieldInfoLayers);
    ds->RawDataSourceInfo()->Assign(&FRawDataSourceInfo);
    ds->DataColumnInfo()->Assign(&FDataColumnInfo);
    // Marks the metadata only on a real change, since this also runs for previews; DatasetODV
    // marks it in every case.
    if (seLoadEvery->value() != ds->LoadEvery) {
        ds->LoadEvery = seLoadEvery->value();
        ds->SetMetaDataMustUpdate(true);
    }
    // DoValidate reads UseLayerFieldInfo right after this call and must find false for GeoSoft, so
    // that it checks the column mapping and not the field names.
    if (const TekKvSource *own = ds->GetSource(); own && own->GetSourceType() == ST::stGeoSoft)
        ds->UseLayerFieldInfo = false;
}

TekKvDatasetODV *TfekKalvoraODVDatasetFrame::DatasetODV()
{
    if (!FDatasetODV)
        return nullptr;
    ReadControls();
    FDatasetODV->SetMetaDataMustUpdate(true);
    return FDatasetODV;
}

// Reads the controls first and then checks the result, so a false return leaves the rejected
// values in the dataset. The checks stop at the first failure, and for a missing table name or
// mapping they bring the layer page to the front and tell the user why.
bool TfekKalvoraODVDatasetFrame::DoValidate()
{
    if (!FDatasetODV)
        return false;
    ReadControls();
    // The extent matters only when it is fixed; with the box unchecked, whatever stands in its
    // fields is not checked.
    if (cbExtentFixed->isChecked() && frExtent->Populated() && !frExtent->ValidateMinMax())
        return false;
    if (TekKvSource *src = ReferencedSource()) {
        const bool tableless = TypeIn(src->GetSourceType(), {ST::stCSV, ST::stGeoSoft, ST::stNbPostGreSQL});
        if (!tableless && FSourceInfoLayers.TableName.trimmed().isEmpty()) {
            pcPages->setCurrentWidget(tsLayerData);
            if (cboLayersTableName->isEnabled())
                cboLayersTableName->setFocus();
            kvbhdlg::Inform(QStringLiteral("Table or view name is missing"));
            return false;
        }
    }
    // The mapping is required only where the user can assign it. With the button disabled, the
    // check would ask for something the page offers no way to enter.
    if (bSetFieldsLayers->isEnabled()) {
        bool ok = false;
        if (FDatasetODV->UseLayerFieldInfo) {
            const auto &M = FFieldInfoLayers;
            ok = true;
            // One blank name among these five is enough to fail; the other fields of the mapping
            // may stay empty.
            for (const QString *n : {&M.FieldNamePrimaryKey, &M.FieldNameXPosition, &M.FieldNameYPosition,
                                     &M.FieldNameLayerTop, &M.FieldNameLayerValue})
                ok = ok && !n->trimmed().isEmpty();
        } else {
            ok = FDatasetODV->LayerColumnInfo()->HasValues();
        }
        if (!ok) {
            pcPages->setCurrentWidget(tsLayerData);
            bSetFieldsLayers->setFocus();
            kvbhdlg::Inform(QStringLiteral("Field definitions for model layers are missing"));
            return false;
        }
    }
    return true;
}

// Uses the fixed extent as it stands in the controls, or else the current scene extent of the
// project, so a preview shows what would be loaded for the present view.
TqmExtent TfekKalvoraODVDatasetFrame::PreviewExtent() const
{
    TqmExtent extent;
    if (cbExtentFixed->isChecked())
        frExtent->ReadControls(extent);
    else
        extent.Assign(&ProjectSettings()->SceneExtent());
    return extent;
}

void TfekKalvoraODVDatasetFrame::PreviewDataEvent()
{
    if (!FDatasetODV || FSourceMode == TekKvSourceModeODV::smoNbPortal)
        return;
    TekKvDatasetODV *ds = FDatasetODV;
    const TqmExtent extent = PreviewExtent();
    FSourceInfoLayers.TableName = cboLayersTableName->currentText();
    const QString where = kvbhdlg::MemoToDelimited(mSQLWhere);
    try {
        // The three queries follow how the models are stored: Gerda tables, any table mapped by
        // field names, or a GeoSoft file mapped by columns. An exception from any of them is
        // reported and leaves the dialog open.
        if (FSourceMode == TekKvSourceModeODV::smoGerda)
            kvbhdlg::ShowPreviewData(ds->GetData_GerdaModels(
                extent, cboType->currentText(), cboSubType->currentText(), where, EditionNumber(), seMoreThan->value(),
                seLessThan->value(), chkMoreThan->isChecked(), chkLessThan->isChecked(), false));
        else if (ds->UseLayerFieldInfo)
            kvbhdlg::ShowPreviewData(ds->GetData_TabularModels(&FSourceInfoLayers, &FFieldInfoLayers, extent, where));
        else
            kvbhdlg::ShowPreviewData(ds->GetData_GeoSoftModels(ds->LayerColumnInfo(), &extent, where, true));
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Preview Data"), e);
    }
}

void TfekKalvoraODVDatasetFrame::PreviewSQLEvent()
{
    if (!FDatasetODV || FSourceMode == TekKvSourceModeODV::smoNbPortal)
        return;
    TekKvDatasetODV *ds = FDatasetODV;
    const TqmExtent extent = PreviewExtent();
    FSourceInfoLayers.TableName = cboLayersTableName->currentText();
    const QString where = kvbhdlg::MemoToDelimited(mSQLWhere);
    try {
        if (FSourceMode == TekKvSourceModeODV::smoGerda)
            kvbhdlg::ShowPreviewSQL(ds->PreviewSQLLines(
                extent, cboType->currentText(), cboSubType->currentText(), where, EditionNumber(), seMoreThan->value(),
                seLessThan->value(), chkMoreThan->isChecked(), chkLessThan->isChecked()));
        else
            kvbhdlg::ShowPreviewSQL(ds->PreviewSQLLines(&FSourceInfoLayers, &FFieldInfoLayers, extent, where));
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("Preview SQL"), e);
    }
}

// ===================================================================== dialog

// What the frame, its previews and its forms can write into the dataset.
struct TfKalvoraDatasetODVGenEditor::TSnapshot
{
    bool ExtentIsFixed = false;
    TqmExtent ExtentFixed;
    QString SQLWhere;
    // Held by value, because the dataset's own objects are edited in place while the dialog is
    // open and pointers to them would follow those edits.
    TekKvSubSourceInfo SourceInfoLayers, RawDataSourceInfo;
    TekKvDatasetODVLayerFieldInfo FieldInfoLayers;
    TekKvDatasetODVLayerColumnInfo LayerColumnInfo;
    TekKvDatasetODVDataColumnInfo DataColumnInfo;
    int LoadEvery = 1;
    bool UseLayerFieldInfo = true;
    bool MetaDataMustUpdate = false;
};

TfKalvoraDatasetODVGenEditor::TfKalvoraDatasetODVGenEditor(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fKalvoraDatasetODVGenEditor"));
    setWindowTitle(QStringLiteral("ODV Models Dataset (1D Geophysics)"));
    Frame = new TfekKalvoraODVDatasetFrame(this);
    bPreviewSQL = new QPushButton(QStringLiteral("Preview SQL..."), this);
    bPreviewData = new QPushButton(QStringLiteral("Preview Data..."), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bPreviewSQL);
    buttons->addWidget(bPreviewData);
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(Frame, 1);
    main->addLayout(buttons);
    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bPreviewData, &QPushButton::clicked, this, [this] { bPreviewDataClick(); });
    connect(bPreviewSQL, &QPushButton::clicked, this, [this] { bPreviewSQLClick(); });
    kvbhdlg::RestorePlacement(this);
    // bSetFieldsLayersClick passes this flag on to the GeoSoft layer form.
    Frame->UseDOI = false;
}

// Runs however the dialog was closed, so the placement is kept after Cancel as well. It is defined
// below TSnapshot because deleting the snapshot needs the complete type.
TfKalvoraDatasetODVGenEditor::~TfKalvoraDatasetODVGenEditor()
{
    kvbhdlg::SavePlacement(this);
}

void TfKalvoraDatasetODVGenEditor::SetDatasetODV(TekKvDatasetODV *AValue)
{
    FDatasetODV = AValue;
    // Without a dataset there is no snapshot either, and done tests for both before it restores
    // anything.
    FSnapshot.reset();
    if (FDatasetODV) {
        auto s = std::make_unique<TSnapshot>();
        s->ExtentIsFixed = FDatasetODV->ExtentIsFixed();
        s->ExtentFixed.Assign(&FDatasetODV->ExtentFixed());
        s->SQLWhere = FDatasetODV->SQLWhere;
        s->SourceInfoLayers.Assign(FDatasetODV->SourceInfoLayers());
        s->RawDataSourceInfo.Assign(FDatasetODV->RawDataSourceInfo());
        s->FieldInfoLayers.Assign(FDatasetODV->FieldInfoLayers());
        s->LayerColumnInfo = *FDatasetODV->LayerColumnInfo();
        s->DataColumnInfo.Assign(FDatasetODV->DataColumnInfo());
        s->LoadEvery = FDatasetODV->LoadEvery;
        s->UseLayerFieldInfo = FDatasetODV->UseLayerFieldInfo;
        s->MetaDataMustUpdate = FDatasetODV->MetaDataMustUpdate();
        FSnapshot = std::move(s);
        // The value at opening, kept for the comparison in bOKClick, because validation and
        // previews overwrite the one in the dataset.
        FLoadEvery = FDatasetODV->LoadEvery;
    }
    // Must come after the snapshot: filling the frame already sets the layer source name in the
    // dataset and may add a raw-data source.
    Frame->SetDatasetODV(FDatasetODV);
    const bool portal = FDatasetODV && FDatasetODV->SourceMode() == TekKvSourceModeODV::smoNbPortal;
    for (QPushButton *b : {bPreviewData, bPreviewSQL}) {
        b->setEnabled(!portal);
        // The empty text removes the reason left by an earlier portal dataset.
        b->setToolTip(portal ? QString::fromLatin1(PortalPreviewReason) : QString());
    }
}

// Gives the updated dataset, or null when validation fails or none is set. The caller gets the
// same object that was passed in, not a copy.
TekKvDatasetODV *TfKalvoraDatasetODVGenEditor::DatasetODV()
{
    return Frame->DoValidate() ? Frame->DatasetODV() : nullptr;
}

void TfKalvoraDatasetODVGenEditor::bOKClick()
{
    if (!FDatasetODV || !Frame->DoValidate())
        return;
    // DoValidate has stored the values already; this call is needed because it also marks the
    // metadata for update.
    Frame->DatasetODV();
    // Opened with 1 and set to 5, the dataset now holds 5 while FLoadEvery is still 1, so the user
    // is told to refresh. Setting it back to 1 before OK gives no message.
    if (FDatasetODV->LoadEvery != FLoadEvery)
        kvbhdlg::Inform(QStringLiteral("After changing load every, please refresh the data on the ODV Models window"));
    accept();
}

void TfKalvoraDatasetODVGenEditor::bPreviewDataClick()
{
    if (Frame->DoValidate())
        Frame->PreviewDataEvent();
}

void TfKalvoraDatasetODVGenEditor::bPreviewSQLClick()
{
    if (Frame->DoValidate())
        Frame->PreviewSQLEvent();
}

// accept, reject, Escape and the window's close button all end here, so the restore is written
// once for every way of leaving without OK.
void TfKalvoraDatasetODVGenEditor::done(int AResult)
{
    if (AResult != QDialog::Accepted && FDatasetODV && FSnapshot) {
        const TSnapshot &s = *FSnapshot;
        FDatasetODV->SetExtentIsFixed(s.ExtentIsFixed);
        FDatasetODV->ExtentFixed().Assign(&s.ExtentFixed);
        FDatasetODV->SQLWhere = s.SQLWhere;
        FDatasetODV->SourceInfoLayers()->Assign(&s.SourceInfoLayers);
        FDatasetODV->RawDataSourceInfo()->Assign(&s.RawDataSourceInfo);
        FDatasetODV->FieldInfoLayers()->Assign(&s.FieldInfoLayers);
        *FDatasetODV->LayerColumnInfo() = s.LayerColumnInfo;
        FDatasetODV->DataColumnInfo()->Assign(&s.DataColumnInfo);
        FDatasetODV->LoadEvery = s.LoadEvery;
        FDatasetODV->UseLayerFieldInfo = s.UseLayerFieldInfo;
        // Comes after the restored values, so that the flag ends as it was at opening even if a
        // preview had set it through ReadControls.
        FDatasetODV->SetMetaDataMustUpdate(s.MetaDataMustUpdate);
        // Skipped after OK, when the added raw-data source has to remain in the manager for the
        // dataset that now refers to it.
        Frame->RollbackAddedDataSources();
    }
    // Called last, because it hides the dialog and emits its finished signals; whoever reacts to
    // them finds the dataset already restored.
    QDialog::done(AResult);
}

/*
 * Edits a well dataset: its extent, its WHERE conditions and, on four tabs, the source, table and
 * column map of the layers, screens, water levels and inclinations. The frame works on copies:
 * InitControls loads the references into FRefs and the column maps into four map members, the tabs
 * and mapping forms change those, and ReadControls writes them back for OK or a preview.
 * DoValidate has to pass before DatasetWells is called on the frame; the dialog at the end keeps
 * that order. Sources are held by name and looked up when needed. Those created from a picked file
 * are also remembered in FAdded, so that leaving the dialog without OK can delete them again.
 */
#include "kvWellDatasetDialog.h"

#include "kvSourceRemote.h"

#include "kvBoreholeDialogHelpers.h"
#include "kvWellFieldForms.h"

#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvSource.h"
#include "kvSourceADO.h"
#include "kvSourceDBX.h"
#include "kvUserQuestion.h"
#include "qmCSVFileFormatDialog.h"
#include "qmRegistry.h"
#include "dataset/kvCsvDataSet.h"
#include "kvKalvoraGlobal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using ST = TekKvSourceType;
using SM = TekKvSourceModeWells;

namespace {

// The position in these arrays is the tab number, which also indexes the control arrays, FRefs and
// FAdded and is cast to TWellTable in ActiveTable. A changed tab order has to be carried through
// all of them.
const char *const TabCaptions[4] = {"Layers", "Screens", "Water Levels", "Inclinations"};
const char *const FileHints[4] = {"", "Select screens local file", "Select water levels source", "Select tilt source"};
const char *const SourceHints[4] = {"", "Select screens source", "Select filters source", "Select filters source"};

// True for the source types whose columns are mapped without a table name, so TableCheck lets them
// pass with none.
bool FieldMapped(ST t)
{
    return t == ST::stCSV || t == ST::stGeoSoft;
}
// True for the types where the user has no table to pick. A stASCIIFile source belongs here but
// not in FieldMapped: its table name still has to be set, which FillSourceControls does from the
// one table it finds.
bool Tableless(ST t)
{
    return FieldMapped(t) || t == ST::stASCIIFile;
}
// Gives null for an empty name and while there is no source manager, so callers test the result
// instead of the name.
TekKvSource *SourceNamed(const QString &AName)
{
    if (AName.isEmpty() || !KalvoraSourceManager())
        return nullptr;
    return KalvoraSourceManager()->GetSource_Name(AName);
}

} // namespace

// Drops blank lines before joining: "A = 1", "" and "B = 2" are joined as two conditions. A kept
// line goes in untrimmed, since trimming serves the test alone.
QString WellsWhereLinesToText(const QStringList &ALines)
{
    QStringList kept;
    for (const QString &l : ALines)
        if (!l.trimmed().isEmpty())
            kept << l;
    return kvbhdlg::LinesToDelimited(kept);
}

// The reverse of WellsWhereLinesToText, used to show the stored conditions one per line. Blank
// lines dropped on the way in do not come back.
QStringList WellsWhereTextToLines(const QString &AText)
{
    return kvbhdlg::DelimitedToLines(AText);
}

// Builds the controls and their connections with no dataset yet; SetDatasetWells fills them
// afterwards.
TfekKalvoraWellDatasetFrame::TfekKalvoraWellDatasetFrame(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("frmWellDataset"));

    auto *selectionBox = new QGroupBox(QStringLiteral("Well Selection"), this);
    auto *extentBox = new QGroupBox(QStringLiteral("Extent"), selectionBox);
    cbExtentFixed = new QCheckBox(QStringLiteral("Fixed Extent"), extentBox);
    auto spin = [extentBox] {
        auto *s = new QDoubleSpinBox(extentBox);
        // The default range of a QDoubleSpinBox ends at 99.99 and would clamp map coordinates to
        // it.
        s->setRange(-1e12, 1e12);
        // The box rounds the value it is given, so a bound of 550123.456 reads back as 550123.46,
        // and ReadControls writes that rounded value to the dataset.
        s->setDecimals(2);
        return s;
    };
    seMinX = spin();
    seMaxX = spin();
    seMinY = spin();
    seMaxY = spin();
    auto *extent = new QGridLayout(extentBox);
    extent->addWidget(cbExtentFixed, 0, 0, 1, 4);
    extent->addWidget(new QLabel(QStringLiteral("Min X:"), extentBox), 1, 0);
    extent->addWidget(seMinX, 1, 1);
    extent->addWidget(new QLabel(QStringLiteral("Max X:"), extentBox), 1, 2);
    extent->addWidget(seMaxX, 1, 3);
    extent->addWidget(new QLabel(QStringLiteral("Min Y:"), extentBox), 2, 0);
    extent->addWidget(seMinY, 2, 1);
    extent->addWidget(new QLabel(QStringLiteral("Max Y:"), extentBox), 2, 2);
    extent->addWidget(seMaxY, 2, 3);
    // toggled fires on a change of state alone. InitControls therefore sets the enabled state of
    // the four boxes itself, for the case where the check box already has the dataset's value.
    connect(cbExtentFixed, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget *w : std::initializer_list<QWidget *>{seMinX, seMaxX, seMinY, seMaxY})
            w->setEnabled(on);
    });

    mSQLWhere = new QPlainTextEdit(selectionBox);
    mSQLWhere->setObjectName(QStringLiteral("mSQLWhere"));
    auto *selection = new QVBoxLayout(selectionBox);
    selection->addWidget(extentBox);
    selection->addWidget(new QLabel(QStringLiteral("Additional \"WHERE\" conditions (optional)"), selectionBox));
    selection->addWidget(mSQLWhere);

    pcTables = new QTabWidget(this);
    for (int t = 0; t < 4; ++t) {
        FTabs[t] = new QWidget(pcTables);
        ePath[t] = new QLineEdit(FTabs[t]);
        ePath[t]->setReadOnly(true);
        ePath[t]->setToolTip(QStringLiteral("Path to source file "));
        cboTableName[t] = new QComboBox(FTabs[t]);
        cboTableName[t]->setEditable(true);
        bSelectSource[t] = new QPushButton(QStringLiteral("Select Source..."), FTabs[t]);
        bRemoveSource[t] = new QPushButton(QStringLiteral("Remove"), FTabs[t]);
        bRemoveSource[t]->setToolTip(QStringLiteral("Remove source"));
        bSelectFile[t] = new QPushButton(QStringLiteral("..."), FTabs[t]);
        bSelectFile[t]->setToolTip(QString::fromLatin1(FileHints[t]));
        bAssignFields[t] = new QPushButton(QStringLiteral("Assign Fields"), FTabs[t]);
        bAssignFields[t]->setEnabled(false);
        auto *grid = new QGridLayout(FTabs[t]);
        grid->addWidget(new QLabel(t == 0 ? QStringLiteral("Source (change in Dataset Editor):")
                                          : QStringLiteral("Source (optional):"),
                                   FTabs[t]),
                        0, 0);
        grid->addWidget(ePath[t], 0, 1);
        grid->addWidget(bSelectSource[t], 0, 2);
        grid->addWidget(bRemoveSource[t], 0, 3);
        grid->addWidget(bSelectFile[t], 0, 4);
        grid->addWidget(new QLabel(QStringLiteral("Name of table or view:"), FTabs[t]), 1, 0);
        grid->addWidget(cboTableName[t], 1, 1);
        grid->addWidget(bAssignFields[t], 1, 2);
        grid->setRowStretch(2, 1);
        pcTables->addTab(FTabs[t], QString::fromLatin1(TabCaptions[t]));
        // The tab number is captured by value, because the loop variable is gone by the time a
        // button is clicked.
        connect(bSelectSource[t], &QPushButton::clicked, this, [this, t] { ChooseSource(t); });
        connect(bRemoveSource[t], &QPushButton::clicked, this, [this, t] { RemoveSource(t); });
        connect(bSelectFile[t], &QPushButton::clicked, this, [this, t] { SelectFile(t); });
        connect(bAssignFields[t], &QPushButton::clicked, this, [this, t] { AssignFields(t); });
        // A table the user picks opens its mapping form (a CSV source has one
        // table: its form opens whatever is picked).
        connect(cboTableName[t], &QComboBox::activated, this, [this, t] {
            TekKvSource *src = TabSource(t);
            if (!src)
                return;
            // activated comes from a pick by the user, not from setCurrentIndex, so filling the
            // box from code opens no form.
            const TekKvSourceSubType st = src->SourceSubType();
            if (st == TekKvSourceSubType::sstCSVCSV || st == TekKvSourceSubType::sstCSVTXT
                || !FRefs[t].TableName.trimmed().isEmpty())
                AssignFields(t);
        });
        // Keeps FRefs in step with the box for typed and picked text alike. Qt sends this signal
        // before activated, so the handler above already finds the newly picked table in FRefs.
        connect(cboTableName[t], &QComboBox::currentTextChanged, this, [this, t](const QString &AText) {
            FRefs[t].TableName = AText;
            UpdateControlStates();
        });
    }
    // The layers always come from the dataset's own source.
    bSelectSource[0]->setVisible(false);
    bRemoveSource[0]->setVisible(false);
    bSelectFile[0]->setVisible(false);
    ePath[0]->setEnabled(false);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(selectionBox);
    main->addWidget(pcTables, 1);
}

// Hands out the frame's working copy, not the dataset's own reference. A change made through it
// reaches the dataset in ReadControls, and the next InitControls overwrites it. ATab must be 0 to
// 3, as it is not checked.
TekKvSubSourceInfo &TfekKalvoraWellDatasetFrame::Ref(int ATab)
{
    return FRefs[ATab];
}

// The frame keeps the pointer without owning it. With null the controls stay as they were, and
// DatasetWells, DoValidate and Preview then give up early.
void TfekKalvoraWellDatasetFrame::SetDatasetWells(TekKvDatasetWells *ADataset)
{
    FDataset = ADataset;
    InitControls();
}

// Writes the controls into the dataset and returns it, or null when none is set. It checks nothing
// itself, so call DoValidate first. The metadata is marked for update because sources, tables or
// maps may have changed.
TekKvDatasetWells *TfekKalvoraWellDatasetFrame::DatasetWells()
{
    if (!FDataset)
        return nullptr;
    ReadControls();
    FDataset->SetMetaDataMustUpdate(true);
    return FDataset;
}

// Loads the dataset into the controls and working copies. The order matters: FRefs has to be
// filled before FillSourceControls reads it, and the maps before UpdateControlStates, which looks
// at the layer map to enable the previews.
void TfekKalvoraWellDatasetFrame::InitControls()
{
    if (!FDataset)
        return;
    const SM mode = FDataset->SourceMode();
    TekKvSource *own = FDataset->GetSource();
    // False without a source as well, which then hides the Layers tab in generic mode.
    const bool tableSource = own && !Tableless(own->GetSourceType());
    cbExtentFixed->setChecked(FDataset->ExtentIsFixed());
    const TqmExtent &e = FDataset->GetExtent();
    seMinX->setValue(e.MinX());
    seMaxX->setValue(e.MaxX());
    seMinY->setValue(e.MinY());
    seMaxY->setValue(e.MaxY());
    for (QWidget *w : std::initializer_list<QWidget *>{seMinX, seMaxX, seMinY, seMaxY})
        w->setEnabled(cbExtentFixed->isChecked());
    mSQLWhere->setPlainText(WellsWhereTextToLines(FDataset->SQLWhere).join(QLatin1Char('\n')));
    // The layers share the dataset's own source, so its name is put into the layer reference
    // before that is copied. This writes to the dataset already on loading.
    FDataset->SourceInfoLayers()->SourceName = FDataset->SourceName();
    FRefs[0].Assign(FDataset->SourceInfoLayers());
    FRefs[1].Assign(FDataset->SourceInfoFilters());
    FRefs[2].Assign(FDataset->SourceInfoWaterLevels());
    FRefs[3].Assign(FDataset->SourceInfoInclinations());
    for (int t = 0; t < 4; ++t)
        FillSourceControls(t);
    // The mapping forms assign to these copies, so accepting a form changes the dataset no earlier
    // than the next ReadControls.
    FLayerMap.Assign(FDataset->FieldInfoLayers());
    FFilterMap.Assign(FDataset->FieldInfoFilters());
    FWaterLevelMap.Assign(FDataset->FieldInfoWaterLevels());
    FInclinationMap.Assign(FDataset->FieldInfoInclinations());
    const bool attribute = FLayerMap.IsAttributeWell;
    const bool generic = mode == SM::smwGeneric;
    // For example, smwGeneric with a database source shows all four tabs, and with a CSV source
    // all but Layers; smwPFS shows Water Levels and Inclinations. For attribute wells the last
    // three tabs are hidden in every mode.
    const bool visible[4] = {mode == SM::smwJupiter || (generic && tableSource), generic && !attribute,
                             (mode == SM::smwPFS || generic) && !attribute, !attribute};
    for (int t = 0; t < 4; ++t)
        pcTables->setTabVisible(t, visible[t]);
    // In smwJupiter mode the Layers tab is shown but cannot be edited.
    FTabs[0]->setEnabled(mode != SM::smwJupiter);
    int active = 1;
    if (mode == SM::smwNone || mode == SM::smwJupiter)
        active = 0;
    else if (mode == SM::smwPFS)
        active = 2;
    else if (generic)
        active = tableSource ? 0 : 1;
    // Set after the visibility loop, since hiding the current tab makes Qt move to another one.
    pcTables->setCurrentIndex(active);
    UpdateControlStates();
}

// Rebuilds the path and table box of one tab from FRefs. With no name, or a name the manager does
// not know, both end up empty. It leaves the enabled states alone, so callers follow it with
// UpdateControlStates.
void TfekKalvoraWellDatasetFrame::FillSourceControls(int ATab)
{
    QComboBox *box = cboTableName[ATab];
    // Without the blocker, clear and setEditText would send currentTextChanged, whose handler
    // would overwrite the table name in FRefs before it is looked up below.
    const QSignalBlocker block(box);
    box->clear();
    box->setEditable(true);
    box->setEditText(QString());
    ePath[ATab]->clear();
    TekKvSource *src = SourceNamed(FRefs[ATab].SourceName);
    if (!src)
        return;
    ePath[ATab]->setText(src->SourceDisplay());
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
        } catch (...) {
            // An unreachable database shows no tables; the name stays as stored.
            LogCaught(QStringLiteral("TfekKalvoraWellDatasetFrame"), QStringLiteral("FillSourceControls"));
            tables.clear();
        }
        // A database's table can be picked from the list but not typed; other sources keep the
        // editable box.
        box->setEditable(false);
        box->addItems(tables);
        if (src->GetSourceType() == ST::stASCIIFile && !tables.isEmpty()) {
            // A converted text file is its one table (its part tables joined).
            box->setCurrentIndex(0);
            // Set by hand because the blocked signal does not carry the name over.
            FRefs[ATab].TableName = tables.first();
        } else {
            // A stored name that is not in the list gives -1, which leaves the box without a
            // selection.
            box->setCurrentIndex(int(tables.indexOf(FRefs[ATab].TableName)));
        }
    } else {
        // Other sources have no table list to ask for, so the box holds just the stored name.
        box->addItem(FRefs[ATab].TableName);
        box->setCurrentIndex(0);
    }
}

// Derives the enabled states on all tabs from FRefs, the box texts and the layer map. It changes
// none of those, so it can be called after any edit, and has to be where signals were blocked.
void TfekKalvoraWellDatasetFrame::UpdateControlStates()
{
    for (int t = 0; t < 4; ++t) {
        TekKvSource *src = SourceNamed(FRefs[t].SourceName);
        const bool tableless = src && Tableless(src->GetSourceType());
        cboTableName[t]->setEnabled(src && !tableless);
        bRemoveSource[t]->setEnabled(src != nullptr);
        const bool canSelect = TekKalvoraSourceManager::HasSourceManagerDialog();
        bSelectSource[t]->setEnabled(canSelect);
        bSelectSource[t]->setToolTip(canSelect ? QString::fromLatin1(SourceHints[t])
                                               : QStringLiteral("This program has no source manager dialog."));
        // "Assign Fields": a source and, unless the source maps its own
        // fields, a table.
        TekKvSource *tabSource = TabSource(t);
        // The path is empty when FillSourceControls found no source. A field-mapped source needs
        // no table here, while a stASCIIFile source does, though its box is disabled.
        bool fields = tabSource && !ePath[t]->text().isEmpty()
                      && (FieldMapped(tabSource->GetSourceType()) || !cboTableName[t]->currentText().isEmpty());
        bAssignFields[t]->setEnabled(fields);
    }
    UpdatePreviewEnabled();
}

// Tab 0 takes the source object straight from the dataset; the other tabs go by the name in FRefs.
// Null means there is no dataset or no such source.
TekKvSource *TfekKalvoraWellDatasetFrame::TabSource(int ATab) const
{
    if (ATab == 0)
        return FDataset ? FDataset->GetSource() : nullptr;
    return SourceNamed(FRefs[ATab].SourceName);
}

// Opens the modal mapping form that fits the tab. Each form gets a callback that copies its map
// into the frame's working copy, so the dataset's own map is not what the callback changes. A
// standard exception from a form is logged and shown, and the frame stays usable.
void TfekKalvoraWellDatasetFrame::AssignFields(int ATab)
{
    if (!FDataset)
        return;
    TekKvSource *src = TabSource(ATab);
    if (!src)
        return;
    const QString table = FRefs[ATab].TableName;
    try {
        switch (ATab) {
        case 0: {
            if (FDataset->FieldInfoLayers()->IsAttributeWell) {
                // The layers of attribute wells: the key, position and
                // depth columns and the lists of attribute columns.
                TDatasetAttribWellGroupEditor editor(
                    this, FDataset, table,
                    [this](const TekKvDatasetWellsLayerFieldInfo &AMap) { FLayerMap.Assign(&AMap); });
                editor.exec();
                // The layer map decides whether the previews are enabled, so the states are
                // refreshed after a layer form. The maps of the other tabs have no part in that.
                UpdateControlStates();
                break;
            }
            TfrmKalvoraWellDatasetLayerFieldsForm form(
                this, FDataset, table,
                [this](const TekKvDatasetWellsLayerFieldInfo &AMap) { FLayerMap.Assign(&AMap); });
            form.exec();
            UpdateControlStates();
            break;
        }
        case 1: {
            // Unlike the layer forms, which get the dataset alone, the forms of the other tabs are
            // handed the tab's source, as it can differ from the dataset's.
            TfrmKalvoraWellDatasetFilterFieldsFrame form(
                this, FDataset, src, table,
                [this](const TekKvDatasetWellsFilterFieldInfo &AMap) { FFilterMap.Assign(&AMap); });
            form.exec();
            break;
        }
        case 2: {
            TfrmKalvoraWellDatasetWaterLevelFieldsFrame form(
                this, FDataset, src, table,
                [this](const TekKvDatasetWellsWaterLevelsFieldInfo &AMap) { FWaterLevelMap.Assign(&AMap); });
            form.exec();
            break;
        }
        default: {
            TfrmKalvoraWellDatasetInclinationFieldsForm form(
                this, FDataset, src, table,
                [this](const TekKvDatasetWellsInclinationsFieldInfo &AMap) { FInclinationMap.Assign(&AMap); });
            form.exec();
            break;
        }
        }
    } catch (const std::exception &e) {
        LogCaught(QStringLiteral("TfekKalvoraWellDatasetFrame"),
                  QStringLiteral("AssignFields: ") + QString::fromUtf8(e.what()));
        kvbhdlg::Inform(QString::fromUtf8(e.what()));
    }
}

// Lets the user pick a source from the manager. Leaving the selection without a choice changes
// nothing, since Release runs after it.
void TfekKalvoraWellDatasetFrame::ChooseSource(int ATab)
{
    TekKalvoraSourceManager *m = KalvoraSourceManager();
    if (!m || !TekKalvoraSourceManager::HasSourceManagerDialog())
        return;
    TekKvSource *chosen = nullptr;
    // Every subtype of the tab's source types (an empty set lists none).
    if (!m->SelectSource(FRefs[ATab].SourceTypeSet, DefaultSourceSubTypeSet(), chosen, TekKvDatasetType::dstWells))
        return;
    // A source the dialog added earlier goes unless it is the one chosen.
    if (chosen && chosen == FAdded[ATab])
        FAdded[ATab] = nullptr;
    Release(ATab);
    // Has to follow Release, which clears both names. The table is cleared too, because a name
    // from the former source means nothing in the new one.
    FRefs[ATab].SourceName = chosen ? chosen->SourceName() : QString();
    FRefs[ATab].TableName.clear();
    FillSourceControls(ATab);
    UpdateControlStates();
}

void TfekKalvoraWellDatasetFrame::RemoveSource(int ATab)
{
    // A source the project had is only let go; one added here is deleted.
    Release(ATab);
    FillSourceControls(ATab);
    UpdateControlStates();
}

// Lets go of the tab's source and deletes it if it was added here. The controls keep showing the
// old source until the caller runs FillSourceControls and UpdateControlStates.
void TfekKalvoraWellDatasetFrame::Release(int ATab)
{
    if (TekKvSource *added = FAdded[ATab]) {
        TekKalvoraSourceManager *m = KalvoraSourceManager();
        // The Source Manager dialog may have deleted it already.
        if (m && m->IndexOf(added) >= 0)
            m->DeleteSource(added);
    }
    FAdded[ATab] = nullptr;
    FRefs[ATab].SourceName.clear();
    FRefs[ATab].TableName.clear();
}

// Deletes the sources this frame created and empties their tabs; tabs that use a project source
// are left alone. It starts at 1 because SelectFile refuses tab 0, so no layer source is ever
// added.
void TfekKalvoraWellDatasetFrame::RollbackAddedDataSources()
{
    for (int t = 1; t < 4; ++t)
        if (FAdded[t]) {
            Release(t);
            FillSourceControls(t);
        }
    UpdateControlStates();
}

// Asks for a file and makes it the tab's source, reusing a registered source for the same file
// where there is one.
void TfekKalvoraWellDatasetFrame::SelectFile(int ATab)
{
    if (ATab <= 0 || ATab > 3)
        return;
    // The former source is released before the question is asked, so cancelling the question
    // leaves the tab without a source.
    Release(ATab);
    FillSourceControls(ATab);
    UpdateControlStates();
    TqmRegistry *reg = ProgramRegistry();
    TFileNameQuestion q;
    q.Title = QStringLiteral("Open");
    q.NameFilters = {QStringLiteral("CSV File (*.csv *.txt)"), QStringLiteral("Access Database (*.mdb *.accdb)"),
                     QStringLiteral("SQLite Database (*.sqlite *.db)"),
                     QStringLiteral("Firebird Database (*.gdb *.fdb)"),
                     QStringLiteral("All Supported Files (*.mdb *.accdb *.sqlite *.db *.gdb *.fdb *.csv *.txt)")};
    q.FilterIndex = 5;
    q.Owner = this;
    q.Directory =
        reg ? reg->GetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("LastDirSource"), QDir::currentPath())
            : QDir::currentPath();
    if (!AskFileName(q))
        return;
    const QString file = q.FileName.trimmed();
    if (file.isEmpty())
        return;
    if (reg)
        reg->SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("LastDirSource"),
                      QFileInfo(file).absolutePath());
    bool existing = false;
    TekKvSource *src = AddSourceFromFile(file, existing);
    if (!src) {
        kvbhdlg::Inform(QStringLiteral("Not a database or CSV file: ") + file);
        return;
    }
    // A source that was registered before is not remembered as added, so neither Release nor a
    // rollback deletes it.
    FAdded[ATab] = existing ? nullptr : src;
    FRefs[ATab].SourceName = src->SourceName();
    FRefs[ATab].TableName.clear();
    if (!existing && src->GetSourceType() == ST::stASCIIFile && !src->ShowEditor()) {
        // The text file's settings were not confirmed: the new source goes again.
        Release(ATab);
    }
    FillSourceControls(ATab);
    UpdateControlStates();
}

// Returns the registered source for the file, with AExisting true, or creates one. Null means an
// extension not handled here, no source manager, or a source that could not be created. The caller
// decides whether a new source is kept.
TekKvSource *TfekKalvoraWellDatasetFrame::AddSourceFromFile(const QString &APath, bool &AExisting)
{
    AExisting = false;
    TekKalvoraSourceManager *m = KalvoraSourceManager();
    if (!m)
        return nullptr;
    using SST = TekKvSourceSubType;
    // Lower case makes "WELLS.MDB" match as "mdb". The suffix is what follows the last dot, so
    // "wells.2.csv" counts as csv.
    const QString ext = QFileInfo(APath).suffix().toLower();
    ST type = ST::stNone;
    SST sub = SST::sstNone;
    if (ext == QLatin1String("mdb") || ext == QLatin1String("accdb") || ext == QLatin1String("sqlite")
        || ext == QLatin1String("db")) {
        type = ST::stAccess;
        sub = SST::sstAccess;
    } else if (ext == QLatin1String("fdb") || ext == QLatin1String("gdb")) {
        type = ST::stFirebird;
        sub = SST::sstFirebird;
    } else if (ext == QLatin1String("csv")) {
        type = ST::stCSV;
        sub = SST::sstCSVCSV;
    } else if (ext == QLatin1String("txt")) {
        type = ST::stCSV;
        sub = SST::sstCSVTXT;
    }
    // Beside a text-file dataset, text files are read as text files too.
    const TekKvSource *own = FDataset ? FDataset->GetSource() : nullptr;
    if (type == ST::stCSV && own && own->GetSourceType() == ST::stASCIIFile) {
        type = ST::stASCIIFile;
        sub = SST::sstASCIIFile;
    }
    if (type == ST::stNone)
        return nullptr;
    TekKvSource *found = nullptr;
    if (type == ST::stFirebird) {
        found = m->GetSource_SourceSubType(QStringLiteral("localhost:") + APath, sub);
        if (!found)
            found = m->GetSource_SourceSubType(QStringLiteral("127.0.0.1:") + APath, sub);
    } else {
        found = m->GetSource_Source(APath);
    }
    if (found) {
        AExisting = true;
        return found;
    }
    TekKvSource *s = m->AddNewSource(type);
    if (!s)
        return nullptr;
    // Two files of the same name in different folders need different source names, because the
    // tabs find their source by name.
    s->SetSourceName(m->GetUniqueName(QFileInfo(APath).fileName()));
    s->SetSourceType(type);
    s->SetSourceSubType(sub);
    if (auto *fb = dynamic_cast<TekKvSourceFirebird *>(s)) {
        fb->SetHostName(QStringLiteral("127.0.0.1"));
        fb->SetDatabase(APath);
    } else {
        s->SetSource(APath);
    }
    if (auto *csv = dynamic_cast<TekKvSourceCSV *>(s)) {
        TfCSVFileFormatDialog format(this);
        format.SetDelimiter(QLatin1Char(';'));
        format.SetDecimalSeperator(QLatin1Char('.'));
        // Cancelling the format dialog does not cancel the source: these values then stand and are
        // written like chosen ones.
        QChar delimiter = QLatin1Char(';'), decimal = QLatin1Char('.');
        if (format.exec() == QDialog::Accepted) {
            delimiter = format.Delimiter();
            decimal = format.DecimalSeperator();
        }
        try {
            // The format goes into the schema file before the source object gets it, so a failed
            // write leaves the object's settings unchanged. With the initial values the file's
            // section gets Format=Delimited(;) and DecimalSymbol=. as its entries.
            kv::setIniSectionValues(
                kv::csvSchemaIniPath(csv->GetSource()), csv->FileTableName(),
                {{QStringLiteral("Format"), QStringLiteral("Delimited(") + delimiter + QLatin1Char(')')},
                 {QStringLiteral("DecimalSymbol"), QString(decimal)}});
            csv->SetDelimiter(delimiter);
            csv->SetDecimalSymbol(decimal);
        } catch (const std::exception &e) {
            // The source stays; its file is read with the default format.
            LogCaught(QStringLiteral("TfekKalvoraWellDatasetFrame"),
                      QStringLiteral("schema.ini: ") + QString::fromUtf8(e.what()));
            kvbhdlg::Inform(QStringLiteral("Hov!\n") + QString::fromUtf8(e.what()));
        }
    }
    return s;
}

// True when nothing is missing: there is no known source, the source maps its own fields, or a
// table is named. Otherwise it brings the tab forward, puts the focus in the table box and tells
// the user.
bool TfekKalvoraWellDatasetFrame::TableCheck(int ATab)
{
    TekKvSource *src = SourceNamed(FRefs[ATab].SourceName);
    if (!src || FieldMapped(src->GetSourceType()) || !FRefs[ATab].TableName.trimmed().isEmpty())
        return true;
    pcTables->setCurrentIndex(ATab);
    cboTableName[ATab]->setFocus();
    AskUser(QStringLiteral("Table or view name is missing"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return false;
}

// Passes AOk through and, when it is false, shows the tab and the message first. That lets
// DoValidate chain its checks and stop at the first failure, so the user sees one message at a
// time.
bool TfekKalvoraWellDatasetFrame::FieldCheck(int ATab, bool AOk, const QString &AMessage)
{
    if (AOk)
        return true;
    pcTables->setCurrentIndex(ATab);
    AskUser(AMessage, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return false;
}

// Checks the working copies, not the dataset, and writes nothing to it. False means the user has
// been told what is missing, or that there is no dataset.
bool TfekKalvoraWellDatasetFrame::DoValidate()
{
    if (!FDataset)
        return false;
    if (cbExtentFixed->isChecked() && seMaxX->value() - seMinX->value() >= 0.001
        && seMaxY->value() - seMinY->value() >= 0.001) {
        if (seMinX->value() >= seMaxX->value() || seMinY->value() >= seMaxY->value()) {
            AskUser(QStringLiteral("The minimum of the extent must be less than its maximum"),
                    TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            return false;
        }
    }
    auto named = [](std::initializer_list<const QString *> ANames) {
        for (const QString *n : ANames)
            if (n->trimmed().isEmpty())
                return false;
        return true;
    };
    const SM mode = FDataset->SourceMode();
    // The layer, screen and water level checks apply to these two modes; the other modes skip them
    // and go on to the inclinations.
    if (mode == SM::smwNone || mode == SM::smwGeneric) {
        for (int t = 0; t < 3; ++t)
            if (!TableCheck(t))
                return false;
        const auto &L = FLayerMap;
        const bool keys =
            named({&L.FieldNameWellKey, &L.FieldNameXPosition, &L.FieldNameYPosition, &L.FieldNameLayerTop});
        // Attribute wells need at least one category attribute and two attributes in total: one
        // category and one number column pass, as do two categories, but a single category or
        // three number columns fail. Other wells need the rock symbol column.
        const bool values = L.IsAttributeWell ? !L.CategoriAttributes().isEmpty()
                                                    && L.CategoriAttributes().size() + L.NumberAttributes().size() >= 2
                                              : !L.FieldNameRockSymbol.trimmed().isEmpty();
        if (!FieldCheck(0, keys && values, QStringLiteral("Field definitions for layers are missing")))
            return false;
        const auto &F = FFilterMap;
        // Screens are optional, so their map is checked once a known source and a table are given.
        // The water levels below follow the same rule.
        if (SourceNamed(FRefs[1].SourceName) && !cboTableName[1]->currentText().isEmpty()
            && !FieldCheck(
                1,
                named({&F.FieldNameWellKey, &F.FieldNameFilterIndex, &F.FieldNameFilterTop, &F.FieldNameFilterBottom}),
                QStringLiteral("Field definitions for screens are missing")))
            return false;
        const auto &W = FWaterLevelMap;
        if (SourceNamed(FRefs[2].SourceName) && !cboTableName[2]->currentText().isEmpty()
            && !FieldCheck(2, named({&W.FieldNameWellKey, &W.FieldNameWaterLevel}),
                           QStringLiteral("Field definitions for Waterlevels are missing")))
            return false;
    }
    // Inclinations have their own source in every mode, so this check stands outside the mode
    // test.
    if (!FRefs[3].SourceName.isEmpty()) {
        if (!TableCheck(3))
            return false;
        const auto &I = FInclinationMap;
        if (SourceNamed(FRefs[3].SourceName) && !cboTableName[3]->currentText().isEmpty()
            && !FieldCheck(3, named({&I.FieldNameWellKey, &I.FieldNameDirection, &I.FieldNameAngle}),
                           QStringLiteral("Field definitions for inclinations are missing")))
            return false;
    }
    return true;
}

// Copies controls and working copies into the dataset without checking them. FDataset must not be
// null, which both callers test beforehand.
void TfekKalvoraWellDatasetFrame::ReadControls()
{
    FDataset->SetExtentIsFixed(cbExtentFixed->isChecked());
    // The bounds are stored even when the extent is not fixed, so they are not lost if the box is
    // ticked later.
    TqmExtent &e = FDataset->ExtentFixed();
    e.SetMinX(seMinX->value());
    e.SetMaxX(seMaxX->value());
    e.SetMinY(seMinY->value());
    e.SetMaxY(seMaxY->value());
    FDataset->SQLWhere = WellsWhereLinesToText(mSQLWhere->toPlainText().split(QLatin1Char('\n')));
    for (int t = 0; t < 4; ++t)
        FRefs[t].TableName = cboTableName[t]->currentText();
    FDataset->SourceInfoLayers()->Assign(&FRefs[0]);
    FDataset->FieldInfoLayers()->Assign(&FLayerMap);
    FDataset->SourceInfoFilters()->Assign(&FRefs[1]);
    FDataset->FieldInfoFilters()->Assign(&FFilterMap);
    FDataset->SourceInfoWaterLevels()->Assign(&FRefs[2]);
    FDataset->FieldInfoWaterLevels()->Assign(&FWaterLevelMap);
    FDataset->SourceInfoInclinations()->Assign(&FRefs[3]);
    FDataset->FieldInfoInclinations()->Assign(&FInclinationMap);
}

// Relies on TWellTable having the order of the tabs. The clamp turns the -1 of a tab widget
// without a current tab into 0.
TWellTable TfekKalvoraWellDatasetFrame::ActiveTable() const
{
    return TWellTable(std::clamp(pcTables->currentIndex(), 0, 3));
}

void TfekKalvoraWellDatasetFrame::PreviewSQLEvent()
{
    Preview(false);
}

void TfekKalvoraWellDatasetFrame::PreviewDataEvent()
{
    Preview(true);
}

// A preview needs a known layer source, a table unless the source is tableless, and a layer map
// with values, whichever tab is in front.
void TfekKalvoraWellDatasetFrame::UpdatePreviewEnabled()
{
    TekKvSource *src = SourceNamed(FRefs[0].SourceName);
    const bool on = src && (Tableless(src->GetSourceType()) || !cboTableName[0]->currentText().trimmed().isEmpty())
                    && FLayerMap.HasValues();
    // Both callbacks are optional; the dialog below leaves them unset.
    if (PreviewDataEnabled)
        PreviewDataEnabled(on);
    if (PreviewSQLEnabled)
        PreviewSQLEnabled(on);
}

// Shows the rows or the SQL of the tab in front. The preview takes its conditions and layer map
// from the dataset, so the checked controls are written into it first, even if the dialog is
// cancelled afterwards.
void TfekKalvoraWellDatasetFrame::Preview(bool AData)
{
    if (!FDataset || !DoValidate())
        return;
    ReadControls();
    const TWellTable table = ActiveTable();
    if (AData)
        FDataset->PreviewData(table, FDataset->GetExtent(), FDataset->SQLWhere, FDataset->SourceInfoLayers(),
                              FDataset->FieldInfoLayers());
    else
        FDataset->PreviewSQL(table, FDataset->GetExtent(), FDataset->SQLWhere, FDataset->SourceInfoLayers(),
                             FDataset->FieldInfoLayers());
}

TfKalvoraDatasetMardoc::TfKalvoraDatasetMardoc(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fKalvoraDatasetMardoc"));
    setWindowTitle(QStringLiteral("Well Dataset"));
    frmWellDataset = new TfekKalvoraWellDatasetFrame(this);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bPreviewData = new QPushButton(QStringLiteral("Preview Data..."), this);
    bPreviewSQL = new QPushButton(QStringLiteral("Preview SQL..."), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bPreviewData);
    buttons->addWidget(bPreviewSQL);
    buttons->addStretch();
    buttons->addWidget(bCancel);
    buttons->addWidget(bOK);
    auto *main = new QVBoxLayout(this);
    main->addWidget(frmWellDataset, 1);
    main->addLayout(buttons);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    // DatasetWells gives null when a check fails, and the dialog then stays open on the tab with
    // the problem.
    connect(bOK, &QPushButton::clicked, this, [this] {
        if (DatasetWells())
            accept();
    });
    // The previews stay enabled; the frame runs its checks first.
    connect(bPreviewData, &QPushButton::clicked, frmWellDataset, &TfekKalvoraWellDatasetFrame::PreviewDataEvent);
    connect(bPreviewSQL, &QPushButton::clicked, frmWellDataset, &TfekKalvoraWellDatasetFrame::PreviewSQLEvent);
    // Counterpart of the SetValue call in the destructor; it comes last so that the controls and
    // layout exist when the stored state is applied.
    TqmRegistry().GetValue(this);
}

TfKalvoraDatasetMardoc::~TfKalvoraDatasetMardoc()
{
    TqmRegistry().SetValue(static_cast<const QWidget *>(this));
}

void TfKalvoraDatasetMardoc::SetDatasetWells(TekKvDatasetWells *ADataset)
{
    frmWellDataset->SetDatasetWells(ADataset);
}

// Validates before writing, so a failed check leaves the dataset as it was.
TekKvDatasetWells *TfKalvoraDatasetMardoc::DatasetWells()
{
    return frmWellDataset->DoValidate() ? frmWellDataset->DatasetWells() : nullptr;
}

// Cancel, Escape and closing the window all arrive here through reject, so the rollback belongs
// here and not in the Cancel button's handler. After OK the added sources stay, since the dataset
// now refers to them by name.
void TfKalvoraDatasetMardoc::done(int AResult)
{
    if (AResult != QDialog::Accepted)
        frmWellDataset->RollbackAddedDataSources();
    QDialog::done(AResult);
}

/*
 * Implements the configuration dialogs for grid, 3D grid and grid time series datasets, and the
 * helpers they share for extents, time steps and DFS lists. Each dialog is built first and then
 * given a dataset, from which it fills its controls; OK validates, writes the controls back and
 * accepts. In the grid dialog "Update Preview" writes them back too, so a later Cancel does not
 * undo those values. Step numbers and dates drive each other through change handlers, and the
 * flags FFilling, FShowingStep and FSettingStep stop one change from echoing back.
 */
#include "kvDatasetGridEditors.h"

#include "kvSourceRemote.h"
#include "kvWebServiceDialogs.h"

#include "kvDatasetGrid.h"
#include "kvDatasetGrid3D.h"
#include "kvDatasetGridTS.h"
#include "kvExtentFrame.h"
#include "kvFormatSettings.h"
#include "kvKalvoraSettings.h"
#include "kvModelDB.h"
#include "kvModelDBWidgets.h"
#include "kvUserQuestion.h"
#include "qmDFS.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

namespace {
QSpinBox *IntEdit(QWidget *AParent, int AMin)
{
    auto *e = new QSpinBox(AParent);
    // A QSpinBox starts with a maximum of 99, which would clamp larger step numbers, so the range
    // is always set here.
    e->setRange(AMin, 1000000000);
    return e;
}

QHBoxLayout *OkCancel(QPushButton *AOK, QPushButton *ACancel, QPushButton *AExtra = nullptr)
{
    // The layout has no parent yet; the caller's addLayout takes ownership of it. AExtra stands
    // left of the stretch, apart from OK and Cancel.
    auto *l = new QHBoxLayout;
    if (AExtra)
        l->addWidget(AExtra);
    l->addStretch();
    l->addWidget(AOK);
    l->addWidget(ACancel);
    AOK->setDefault(true);
    return l;
}

// "Fixed Extent" and its frame: the dataset's fixed extent, or the scene
// extent while it is not fixed; the frame takes input only while ticked.
void GdeFillExtent(QCheckBox *AFixed, TfrKalvoraExtent *AFrame, const TekKvDataset *ADataset)
{
    AFixed->setChecked(ADataset->ExtentIsFixed());
    AFrame->InitControls(ADataset->ExtentIsFixed() ? ADataset->ExtentFixed() : ProjectSettings()->SceneExtent());
    // Set by hand because toggled is emitted only when the tick really changes; a dataset in the
    // same state as the box would otherwise leave the frame as it was.
    AFrame->SetEnabled(AFixed->isChecked());
}

bool GdeValidateExtent(const QCheckBox *AFixed, TfrKalvoraExtent *AFrame)
{
    // The limits are checked only for a ticked extent that the frame reports as populated. An
    // unticked or unpopulated one passes, so OK is not held up by it.
    return !AFixed->isChecked() || !AFrame->Populated() || AFrame->ValidateMinMax();
}

void GdeWriteExtent(const QCheckBox *AFixed, const TfrKalvoraExtent *AFrame, TekKvDataset *ADataset)
{
    const bool fixed = AFixed->isChecked();
    // The old limits are kept apart because ReadControls writes straight into the dataset's own
    // extent, which would leave nothing to compare with. While the box is unticked the stored
    // limits stay as they are, and only the flag is switched off.
    TqmExtent before(&ADataset->ExtentFixed());
    if (fixed)
        AFrame->ReadControls(ADataset->ExtentFixed());
    if (fixed != ADataset->ExtentIsFixed() || before.MinX() != ADataset->ExtentFixed().MinX()
        || before.MaxX() != ADataset->ExtentFixed().MaxX() || before.MinY() != ADataset->ExtentFixed().MinY()
        || before.MaxY() != ADataset->ExtentFixed().MaxY())
        ADataset->SetHasBeenChanged(true);
    // Must follow the comparison above, which still needs the old flag.
    ADataset->SetExtentIsFixed(fixed);
}

TekKvSourceType GdeSourceType(const TekKvDataset *ADataset)
{
    // A missing dataset and a dataset without a source both give stNone, so the source tests built
    // on this need no null check of their own.
    const TekKvSource *s = ADataset ? ADataset->GetSource() : nullptr;
    return s ? s->SourceType() : TekKvSourceType::stNone;
}

bool GdeIsDfs(const TekKvDataset *ADataset)
{
    return GdeSourceType(ADataset) == TekKvSourceType::stDFS;
}

QString SourceText(const TekKvDataset *ADataset)
{
    const TekKvSource *s = ADataset ? ADataset->GetSource() : nullptr;
    return s ? s->SourceName() + QStringLiteral(" (") + s->TypeAsString() + QStringLiteral("): ") + s->Source()
             : QStringLiteral("No Source");
}
} // namespace

// ---- Grid Dataset -------------------------------------------------------------------------

TfKalvoraDatasetGridEditor::TfKalvoraDatasetGridEditor(QWidget *AParent) : QDialog(AParent)
{
    // Builds the pages for all kinds of source at once in a stack; SetDataset later shows the one
    // that fits. Until then the labels hold placeholder text.
    setWindowTitle(QStringLiteral("Grid Dataset"));
    setObjectName(QStringLiteral("fKalvoraDatasetGridEditor"));
    cbExtentFixed = new QCheckBox(QStringLiteral("Fixed Extent"), this);
    frExtent = new TfrKalvoraExtent(this);
    frExtent->gbMapping->setTitle(QStringLiteral("Extent"));
    chExtentBuffer = new QCheckBox(QStringLiteral("Add Extent Buffer (Used when Fitting Vector Theme):"), this);
    seExtentBuffer = new QDoubleSpinBox(this);
    // The smallest value is 0.01, so this box cannot express "no buffer"; the tick box beside it
    // does that.
    seExtentBuffer->setRange(0.01, 1e12);
    seExtentBuffer->setDecimals(2);
    seExtentBuffer->setValue(0.01);
    lSource = new QLabel(this);
    lSource->setWordWrap(true);
    // The combo boxes show the texts while these lists hold the IDs in the same order. A combo
    // index is used directly as an index into its list, so the two must be refilled together.
    FModels = std::make_unique<TekModelDBIDs>();
    FGrids = std::make_unique<TekModelDBIDs>();
    FBands = std::make_unique<TekModelDBIDs>();
    cboModelID = new QComboBox(this);
    cboGridID = new QComboBox(this);
    cboBandID = new QComboBox(this);
    cboModelID->setObjectName(QStringLiteral("cboModelID"));
    cboGridID->setObjectName(QStringLiteral("cboGridID"));
    cboBandID->setObjectName(QStringLiteral("cboBandID"));
    seStep = IntEdit(this, 0);
    seStep->setObjectName(QStringLiteral("seStep"));
    // Only step 0 can be entered until FillTimeSteps sets the range from the steps it reads.
    seStep->setMaximum(0);
    dtpDate = new QDateEdit(this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    dtpTime = new QTimeEdit(this);
    dtpTime->setObjectName(QStringLiteral("dtpTime"));
    dtpTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    lTimeSteps = new QLabel(QStringLiteral("XXX"), this);
    lFirstTime = new QLabel(QStringLiteral("XXX"), this);
    lLastTime = new QLabel(QStringLiteral("XXX"), this);
    lItem = new QLabel(QStringLiteral("Item:"), this);
    lLayer = new QLabel(QStringLiteral("Layer:"), this);
    cboItem = new QComboBox(this);
    cboItem->setObjectName(QStringLiteral("cboItem"));
    cboLayer = new QComboBox(this);
    cboLayer->setObjectName(QStringLiteral("cboLayer"));
    eWSGridName = new QLineEdit(this);
    eWSGridName->setReadOnly(true);
    eWSGuid = new QLineEdit(this);
    eWSGuid->setReadOnly(true);
    bWSSelect = new QPushButton(QStringLiteral("Select Grid From Web Service Source..."), this);
    bWSSelect->setObjectName(QStringLiteral("bWSSelect"));
    eWSGridName->setObjectName(QStringLiteral("eWSGridName"));
    eWSGuid->setObjectName(QStringLiteral("eWSGuid"));
    lInfo = new QLabel(this);
    imgPreview = new QLabel(this);
    imgPreview->setFixedSize(300, 300);
    bUpdate = new QPushButton(QStringLiteral("Update Preview"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);

    pcSource = new QStackedWidget(this);
    tsModelDB = new QWidget(pcSource);
    {
        auto *box = new QGroupBox(QStringLiteral("Grid Selection"), tsModelDB);
        auto *f = new QFormLayout(box);
        f->addRow(QStringLiteral("Model ID:"), cboModelID);
        f->addRow(QStringLiteral("Grid ID:"), cboGridID);
        f->addRow(QStringLiteral("Band Number:"), cboBandID);
        (new QVBoxLayout(tsModelDB))->addWidget(box);
    }
    tsTimeSeries = new QWidget(pcSource);
    {
        auto *info = new QGroupBox(QStringLiteral("Time Series Information"), tsTimeSeries);
        auto *fi = new QFormLayout(info);
        fi->addRow(QStringLiteral("Time Steps:"), lTimeSteps);
        fi->addRow(QStringLiteral("First Time:"), lFirstTime);
        fi->addRow(QStringLiteral("Last Time:"), lLastTime);
        auto *step = new QGroupBox(QStringLiteral("Step"), tsTimeSeries);
        auto *fs = new QFormLayout(step);
        fs->addRow(QStringLiteral("Date:"), dtpDate);
        fs->addRow(QStringLiteral("Time:"), dtpTime);
        fs->addRow(QStringLiteral("Step Index:"), seStep);
        auto *dfs = new QGroupBox(QStringLiteral("DFS Source Only"), tsTimeSeries);
        auto *fd = new QFormLayout(dfs);
        fd->addRow(lItem, cboItem);
        fd->addRow(lLayer, cboLayer);
        auto *l = new QVBoxLayout(tsTimeSeries);
        l->addWidget(info);
        l->addWidget(step);
        l->addWidget(dfs);
    }
    tsWebService = new QWidget(pcSource);
    {
        auto *box = new QGroupBox(QStringLiteral("Grid Selection"), tsWebService);
        auto *f = new QFormLayout(box);
        f->addRow(QStringLiteral("Grid Name:"), eWSGridName);
        f->addRow(QStringLiteral("Grid GUID:"), eWSGuid);
        f->addRow(bWSSelect);
        (new QVBoxLayout(tsWebService))->addWidget(box);
    }
    tsFile = new QWidget(pcSource);
    {
        auto *l = new QHBoxLayout(tsFile);
        l->addWidget(chExtentBuffer);
        l->addWidget(seExtentBuffer);
    }
    for (QWidget *w : {tsModelDB, tsTimeSeries, tsWebService, tsFile})
        pcSource->addWidget(w);
    pcSource->setCurrentWidget(tsFile);
    auto *form = new QFormLayout;
    form->addRow(cbExtentFixed);
    form->addRow(frExtent);
    form->addRow(QStringLiteral("Source:"), lSource);
    form->addRow(pcSource);
    form->addRow(lInfo);
    form->addRow(imgPreview);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(OkCancel(bOK, bCancel, bUpdate));
    // The signals are connected after the controls have their initial values, so building the
    // dialog runs none of the handlers.
    connect(seStep, &QSpinBox::valueChanged, this, [this] { ShowStepTime(); });
    // Only the date picks a step; the time alone does not.
    connect(dtpDate, &QDateEdit::dateChanged, this, [this] { UpdateStepFromDate(); });
    connect(bUpdate, &QPushButton::clicked, this, [this] { UpdateClick(); });
    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bWSSelect, &QPushButton::clicked, this, [this] { bWSSelectClick(); });
    connect(cbExtentFixed, &QCheckBox::toggled, this, [this](bool AOn) { frExtent->SetEnabled(AOn); });
    connect(chExtentBuffer, &QCheckBox::toggled, seExtentBuffer, &QWidget::setEnabled);
    // Choosing a model reloads the grids, and choosing a grid reloads the bands. FFilling marks
    // index changes made by the filling code itself, which must not start another reload.
    connect(cboModelID, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling)
            FillGrids();
    });
    connect(cboGridID, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling)
            FillBands();
    });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A null dataset leaves the controls as they are. Filling the model lists or the time steps may
// show a message box, which then appears before a dialog that is run only after this call.
void TfKalvoraDatasetGridEditor::SetDataset(TekKvDatasetGrid *ADataset)
{
    FDataset = ADataset;
    if (!FDataset)
        return;
    lSource->setText(SourceText(FDataset));
    const bool modelDB = IsModelDatabase();
    for (QWidget *w : std::initializer_list<QWidget *>{cboModelID, cboGridID, cboBandID})
        w->setEnabled(modelDB);
    if (modelDB)
        FillModels();
    // Steps of a dataset set earlier must not remain when the new one is no time series.
    FSteps.clear();
    if (IsTimeSeries())
        FillTimeSteps();
    eWSGridName->setText(FDataset->WSGridName);
    eWSGuid->setText(FDataset->WSGuid);
    // The tests exclude each other, and a source that fits none of them gets the file page, whose
    // buffer controls stay disabled unless IsFile() holds.
    pcSource->setCurrentWidget(modelDB          ? tsModelDB
                               : IsTimeSeries() ? tsTimeSeries
                               : IsWebService() ? tsWebService
                                                : tsFile);
    GdeFillExtent(cbExtentFixed, frExtent, FDataset);
    const bool file = IsFile();
    chExtentBuffer->setEnabled(file);
    chExtentBuffer->setChecked(FDataset->ExtentBuffer() > 0);
    // A stored buffer of 25 shows as 25 with the box ticked. A stored 0 shows as 0.01 with the box
    // unticked, and Apply turns that back into 0.
    seExtentBuffer->setValue(FDataset->ExtentBuffer() > 0 ? FDataset->ExtentBuffer() : 0.01);
    // Comes after setChecked, whose toggled signal may just have enabled the value box for a
    // source that is not a file.
    seExtentBuffer->setEnabled(file && chExtentBuffer->isChecked());
    ShowInfo();
}

bool TfKalvoraDatasetGridEditor::ValidateExtent()
{
    return GdeValidateExtent(cbExtentFixed, frExtent);
}

void TfKalvoraDatasetGridEditor::OKClick()
{
    if (!ValidateExtent())
        return;
    // A model-database grid needs all three IDs.
    if (IsModelDatabase()) {
        // Checked in the order in which the lists depend on each other: the grids belong to a
        // model and the bands to a grid. The first missing choice gets the focus and keeps the
        // dialog open, before this click has written anything.
        const std::pair<QComboBox *, const char *> lists[] = {
            {cboModelID, "Select a model!"}, {cboGridID, "Select a grid!"}, {cboBandID, "Select a band!"}};
        for (const auto &[combo, message] : lists)
            if (combo->currentIndex() < 0) {
                combo->setFocus();
                AskUser(QString::fromLatin1(message), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
                return;
            }
    }
    Apply();
    // Requested on each OK, even when Apply found no difference.
    if (FDataset)
        FDataset->SetMetaDataMustUpdate(true);
    accept();
}

// Defined here, where TekModelDBIDs is a complete type, as deleting the lists through their
// unique_ptr members requires.
TfKalvoraDatasetGridEditor::~TfKalvoraDatasetGridEditor() = default;

// Lets the user choose a grid of the web service the dataset already points to. The user name and
// password go into the source as soon as the selection is accepted, while the grid's name and GUID
// wait in the read-only fields until Apply. Cancelling this editor afterwards therefore keeps the
// new login, and the cache file stays deleted.
void TfKalvoraDatasetGridEditor::bWSSelectClick()
{
    auto *source = FDataset ? dynamic_cast<TekKvSourceWebService *>(FDataset->GetSource()) : nullptr;
    if (!source)
        return;
    TfWebServiceSelect select(this);
    select.SetSelectMode(TekWSSelectMode::wsmDataSurface);
    select.SetService(source->GetSource());
    select.SetUserName(source->UserName());
    select.SetPwd(source->Password());
    select.SetAllowSelectService(false);
    if (select.exec() != QDialog::Accepted)
        return;
    source->SetUserName(select.UserName());
    source->SetPassword(select.Pwd());
    eWSGridName->setText(select.SelectedName());
    eWSGuid->setText(select.SelectedID());
    // The chosen grid is downloaded again.
    FDataset->DeleteCacheFile();
}

// The four source tests cover separate source types, so at most one of them holds for a dataset.
bool TfKalvoraDatasetGridEditor::IsModelDatabase() const
{
    const TekKvSourceType t = GdeSourceType(FDataset);
    return t == TekKvSourceType::stAccess || t == TekKvSourceType::stFirebird;
}

bool TfKalvoraDatasetGridEditor::IsTimeSeries() const
{
    const TekKvSourceType t = GdeSourceType(FDataset);
    return t == TekKvSourceType::stCSV || t == TekKvSourceType::stDFS;
}

bool TfKalvoraDatasetGridEditor::IsWebService() const
{
    return GdeSourceType(FDataset) == TekKvSourceType::stWebService;
}

bool TfKalvoraDatasetGridEditor::IsFile() const
{
    const TekKvSourceType t = GdeSourceType(FDataset);
    return t == TekKvSourceType::stFile || t == TekKvSourceType::stNbFile;
}

void TfKalvoraDatasetGridEditor::FillTimeSteps()
{
    // Setting the range, the value and the date limits can each fire a change signal. While
    // FFilling is on the handlers return at once, so step and date do not move each other before
    // both are ready.
    FFilling = true;
    FSteps.clear();
    FDataset->GetData(FSteps);
    // Ten steps give the range 0 to 9, and an empty list gives 0 to 0. The spin box clamps the
    // stored index to this range, so a stored 15 would show as 9.
    seStep->setRange(0, std::max(int(FSteps.size()) - 1, 0));
    seStep->setValue(FDataset->DFSStepIndex);
    if (FSteps.size() > 1)
        dtpDate->setDateRange(FSteps.front()->DateTime.date(), FSteps.back()->DateTime.date().addDays(1));
    GridShowStepInfo(FSteps, lTimeSteps, lFirstTime, lLastTime);
    const bool dfs = GdeIsDfs(FDataset);
    if (dfs && !FSteps.empty())
        GridFillDfsLists(FDataset->GetSource()->Source(), FDataset->DFSItemName, FDataset->DFSItemIndex,
                         FDataset->DFSLayerIndex, cboItem, cboLayer);
    for (QWidget *w : std::initializer_list<QWidget *>{lItem, lLayer, cboItem, cboLayer})
        w->setEnabled(dfs);
    // Must be off before ShowStepTime below, which does nothing while it is on.
    FFilling = false;
    if (FSteps.empty())
        AskUser(
            QStringLiteral("The source does not contain any time steps. Only dynamic timesteps can be used for grid "
                           "datasets"),
            TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
    else
        ShowStepTime();
}

// Carries the step number over to the date and time. It does nothing while FSettingStep is on,
// because the step was then just derived from the user's date. A number that no step has leaves
// date and time as they are.
void TfKalvoraDatasetGridEditor::ShowStepTime()
{
    if (FFilling || FSettingStep)
        return;
    const QDateTime t = GridTimeOfStep(FSteps, seStep->value());
    if (!t.isValid())
        return;
    // setDate fires dateChanged while the old time is still shown. Without the flag, moving to a
    // step at 06:00 while 18:00 is displayed would look up the new date at 18:00 and could jump to
    // a neighbouring step.
    FShowingStep = true;
    dtpDate->setDate(t.date());
    dtpTime->setTime(t.time());
    FShowingStep = false;
}

// Carries the date over to the step number, using the time currently shown beside it. With fewer
// than two steps there is nothing to choose from, and the step is 0.
void TfKalvoraDatasetGridEditor::UpdateStepFromDate()
{
    if (FFilling || FShowingStep)
        return;
    if (FSteps.size() < 2) {
        seStep->setValue(0);
        return;
    }
    QDateTime t = FSteps.front()->DateTime; // in the steps' time spec
    t.setDate(dtpDate->date());
    t.setTime(dtpTime->time());
    // The step's change signal calls ShowStepTime, which would replace the date just entered with
    // that of the step found.
    FSettingStep = true;
    seStep->setValue(GridStepAtTime(FSteps, t, seStep->value()));
    FSettingStep = false;
}

namespace {
// Lists the IDs in the combo and selects the stored one (none when absent).
int GdeSelectedID(const QComboBox *ACombo, const TekModelDBIDs &AIDs)
{
    // The result is -1 when nothing is selected or the index lies outside the list. FillGrids and
    // FillBands pass it on as the parent ID, and Apply stores it.
    const int i = ACombo->currentIndex();
    return i >= 0 && i < AIDs.Count() ? AIDs.Items(i)->ID : -1;
}

// A listing of the model database; a failure is logged and shown, the list stays empty.
void GdeList(TekKvSource *ASource, const std::function<void(TModelDBQuery)> &AList, TekModelDBIDs &AIDs)
{
    // Cleared first, so that a source that is not an open database, or gives no query, ends with
    // an empty list and not with the entries of the previous parent.
    AIDs.Clear();
    try {
        if (auto *db = dynamic_cast<TekKvSourceDatabase *>(ASource); db && db->GetOpen())
            if (std::unique_ptr<TSqlQuery> q = db->GetQuery())
                AList(std::move(q));
    } catch (const kv::EKvError &e) {
        // The error stops here, so the dialog stays usable and the remaining lists are still
        // filled.
        SourceLog(QStringLiteral("Grid Dataset: reading the model database failed: ") + e.Message());
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}
} // namespace

void TfKalvoraDatasetGridEditor::FillModels()
{
    TekKvSource *s = FDataset->GetSource();
    // GdeList queries only a database that is already open, so the source is opened before the
    // first list.
    s->SetOpen(true);
    FFilling = true;
    GdeList(
        s, [this](TModelDBQuery q) { ModelDBGetModels(std::move(q), *FModels); }, *FModels);
    ModelDBIDsToComboBox(cboModelID, *FModels, FDataset->ModDBModelID);
    FFilling = false;
    // FillGrids reads the model just selected and in turn calls FillBands, so this one call fills
    // the rest of the chain.
    FillGrids();
    // The stored IDs once more: a list whose ID is absent shows no selection.
    cboModelID->blockSignals(true);
    // With signals on, a changed index would start a reload of the very lists that the next lines
    // search.
    cboModelID->setCurrentIndex(FModels->IndexOfID(FDataset->ModDBModelID));
    cboModelID->blockSignals(false);
    cboGridID->blockSignals(true);
    cboGridID->setCurrentIndex(FGrids->IndexOfID(FDataset->ModDBGridID));
    cboGridID->blockSignals(false);
    cboBandID->setCurrentIndex(FBands->IndexOfID(FDataset->ModDBBandID));
}

void TfKalvoraDatasetGridEditor::FillGrids()
{
    const int model = GdeSelectedID(cboModelID, *FModels);
    // Keeps the combo box's index changes from starting FillBands while the list is being built;
    // it is called once at the end instead.
    FFilling = true;
    GdeList(
        FDataset->GetSource(), [this, model](TModelDBQuery q) { ModelDBGetGrids(std::move(q), *FGrids, model); },
        *FGrids);
    ModelDBIDsToComboBox(cboGridID, *FGrids, FDataset->ModDBGridID);
    FFilling = false;
    FillBands();
}

void TfKalvoraDatasetGridEditor::FillBands()
{
    // Last link of the chain. No handler hangs on the band box, so it is filled without setting
    // FFilling.
    const int grid = GdeSelectedID(cboGridID, *FGrids);
    GdeList(
        FDataset->GetSource(), [this, grid](TModelDBQuery q) { ModelDBGetGridBands(std::move(q), *FBands, grid); },
        *FBands);
    ModelDBIDsToComboBox(cboBandID, *FBands, FDataset->ModDBBandID);
}

// Shows the state of the dataset, not of the controls, so an edit becomes visible here only after
// Apply.
void TfKalvoraDatasetGridEditor::ShowInfo()
{
    lInfo->setText(FDataset ? FDataset->GetInfoString() : QString());
    imgPreview->setPixmap(FDataset ? QPixmap::fromImage(FDataset->PreviewBitmap()) : QPixmap());
}

// Writes the controls into the dataset. A value is taken from its control only when it applies to
// the kind of source; otherwise the dataset's own value is read and written back. For a web
// service source, for example, step is DFSStepIndex itself, so it stays as it was and does not
// count as a change.
void TfKalvoraDatasetGridEditor::Apply()
{
    if (!FDataset)
        return;
    const bool series = IsTimeSeries();
    const bool dfs = series && GdeIsDfs(FDataset);
    const int step = series ? seStep->value() : FDataset->DFSStepIndex;
    // An empty list has the index -1, which is stored as 0 here; the same holds for the layer.
    const int item = dfs ? std::max(cboItem->currentIndex(), 0) : FDataset->DFSItemIndex;
    const QString itemName = dfs ? cboItem->currentText() : FDataset->DFSItemName;
    const int layer = dfs ? std::max(cboLayer->currentIndex(), 0) : FDataset->DFSLayerIndex;
    const bool modelDB = IsModelDatabase();
    const int model = modelDB ? GdeSelectedID(cboModelID, *FModels) : FDataset->ModDBModelID;
    const int grid = modelDB ? GdeSelectedID(cboGridID, *FGrids) : FDataset->ModDBGridID;
    const int band = modelDB ? GdeSelectedID(cboBandID, *FBands) : FDataset->ModDBBandID;
    // Compared before the assignments below, after which both sides would be equal.
    const bool changed = FDataset->ModDBModelID != model || FDataset->ModDBGridID != grid
                         || FDataset->ModDBBandID != band || FDataset->DFSStepIndex != step
                         || FDataset->DFSItemIndex != item || FDataset->DFSItemName != itemName
                         || FDataset->DFSLayerIndex != layer;
    FDataset->ModDBModelID = model;
    FDataset->ModDBGridID = grid;
    FDataset->ModDBBandID = band;
    FDataset->DFSStepIndex = step;
    FDataset->DFSItemIndex = item;
    FDataset->DFSItemName = itemName;
    FDataset->DFSLayerIndex = layer;
    if (IsWebService()) {
        if (FDataset->WSGuid != eWSGuid->text() || FDataset->WSGridName != eWSGridName->text())
            FDataset->SetHasBeenChanged(true);
        FDataset->WSGridName = eWSGridName->text();
        FDataset->WSGuid = eWSGuid->text();
    }
    GdeWriteExtent(cbExtentFixed, frExtent, FDataset);
    // SetDataset enables this box for file sources only, so its enabled state serves as the test
    // for the kind of source. For other sources the stored buffer is left alone.
    if (chExtentBuffer->isEnabled()) {
        const double buffer = chExtentBuffer->isChecked() ? seExtentBuffer->value() : 0.0;
        if (buffer != FDataset->ExtentBuffer())
            FDataset->SetHasBeenChanged(true);
        FDataset->SetExtentBuffer(buffer);
    }
    // A changed ID, step, item or layer selects other data, so the metadata is requested again as
    // well. A changed web grid, extent or buffer only marks the dataset as changed here; OKClick
    // and UpdateClick see to the metadata.
    if (changed) {
        FDataset->SetMetaDataMustUpdate(true);
        FDataset->SetHasBeenChanged(true);
    }
}

void TfKalvoraDatasetGridEditor::UpdateClick()
{
    // The controls are written first, because both the metadata and the preview are made from the
    // dataset.
    Apply();
    if (FDataset)
        FDataset->UpdateMetaData();
    ShowInfo();
}

// ---- 3D Grid Dataset ----------------------------------------------------------------------

TfKalvoraDatasetGrid3DEditor::TfKalvoraDatasetGrid3DEditor(QWidget *AParent) : QDialog(AParent)
{
    // Of the dataset's settings this dialog offers only the extent; the source, the information
    // and the preview are for display.
    setWindowTitle(QStringLiteral("3D Grid Dataset"));
    setObjectName(QStringLiteral("fKalvoraDatasetGrid3DEditor"));
    cbExtentFixed = new QCheckBox(QStringLiteral("Fixed Extent"), this);
    frExtent = new TfrKalvoraExtent(this);
    frExtent->gbMapping->setTitle(QStringLiteral("Extent"));
    lSource = new QLabel(this);
    lSource->setWordWrap(true);
    lInfo = new QLabel(this);
    imgPreview = new QLabel(this);
    imgPreview->setFixedSize(300, 300);
    bUpdate = new QPushButton(QStringLiteral("Update Preview"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *form = new QFormLayout;
    form->addRow(cbExtentFixed);
    form->addRow(frExtent);
    form->addRow(QStringLiteral("Source:"), lSource);
    form->addRow(lInfo);
    form->addRow(imgPreview);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(OkCancel(bOK, bCancel, bUpdate));
    connect(bUpdate, &QPushButton::clicked, this, [this] { UpdateClick(); });
    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(cbExtentFixed, &QCheckBox::toggled, this, [this](bool AOn) { frExtent->SetEnabled(AOn); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfKalvoraDatasetGrid3DEditor::SetDataset(TekKvDatasetGrid3D *ADataset)
{
    FDataset = ADataset;
    // A null dataset is accepted: the label then reads "No Source", and ShowInfo empties the
    // information and the preview.
    lSource->setText(SourceText(FDataset));
    if (FDataset)
        GdeFillExtent(cbExtentFixed, frExtent, FDataset);
    ShowInfo();
}

bool TfKalvoraDatasetGrid3DEditor::ValidateExtent()
{
    return GdeValidateExtent(cbExtentFixed, frExtent);
}

void TfKalvoraDatasetGrid3DEditor::OKClick()
{
    if (!ValidateExtent())
        return;
    if (FDataset) {
        // The extent is compared and stored first, then the metadata update is requested whether
        // or not it differed.
        GdeWriteExtent(cbExtentFixed, frExtent, FDataset);
        FDataset->SetMetaDataMustUpdate(true);
    }
    accept();
}

void TfKalvoraDatasetGrid3DEditor::ShowInfo()
{
    lInfo->setText(FDataset ? FDataset->GetInfoString() : QString());
    imgPreview->setPixmap(FDataset ? QPixmap::fromImage(FDataset->PreviewBitmap()) : QPixmap());
}

void TfKalvoraDatasetGrid3DEditor::UpdateClick()
{
    // Works on the dataset as stored; an extent edited in the frame reaches it only through OK.
    if (FDataset)
        FDataset->UpdateMetaData();
    ShowInfo();
}

// ---- Grid Time Series Dataset -------------------------------------------------------------

QDateTime GridTimeOfStep(const TekGridTimeStepList &ASteps, int AStepIndex)
{
    // Searches by StepIndex and not by list position, so the numbers need not start at 0 or be
    // contiguous. An unknown number gives an invalid QDateTime, which the callers test before they
    // touch the date controls.
    for (const auto &s : ASteps)
        if (s->StepIndex == AStepIndex)
            return s->DateTime;
    return QDateTime();
}

// Finds the step nearest to a time by walking through neighbouring pairs, so the steps must be in
// ascending order of time. An exact hit wins; between two steps the nearer one is taken, and the
// earlier one at equal distance. With step 0 at 00:00 and step 1 at 06:00, 02:00 gives 0, 03:00
// gives 0 and 04:00 gives 1. A time before the first or after the last step returns ACurrent,
// which leaves the caller's step as it was.
int GridStepAtTime(const TekGridTimeStepList &ASteps, const QDateTime &ATime, int ACurrent)
{
    if (ASteps.size() < 2)
        return 0;
    for (size_t i = 0; i + 1 < ASteps.size(); ++i) {
        const TekGridTimeStepInfo &a = *ASteps[i];
        const TekGridTimeStepInfo &b = *ASteps[i + 1];
        if (ATime == a.DateTime)
            return a.StepIndex;
        if (ATime == b.DateTime)
            return b.StepIndex;
        if (ATime > a.DateTime && ATime < b.DateTime)
            return a.DateTime.msecsTo(ATime) <= ATime.msecsTo(b.DateTime) ? a.StepIndex : b.StepIndex;
    }
    return ACurrent;
}

// A stored name takes precedence over the stored index. With the items A, B and C, the name B with
// index 2 gives 1, and the name X gives 0 without a look at the index. Without a name, index 2
// gives 2 and index 5 gives 0. An empty list gives -1, which means no selection in a combo box.
int GridDfsItemChoice(const QStringList &AItems, const QString &AStoredName, int AStoredIndex)
{
    if (AItems.isEmpty())
        return -1;
    if (!AStoredName.isEmpty())
        return std::max(int(AItems.indexOf(AStoredName)), 0);
    return AStoredIndex >= 0 && AStoredIndex < AItems.size() ? AStoredIndex : 0;
}

// Layer indexes start at 0: of 5 layers a stored 4 is kept, while 5 or -1 becomes 0. Without
// layers the result is -1, no selection.
int GridDfsLayerChoice(int ALayers, int AStored)
{
    if (ALayers <= 0)
        return -1;
    return AStored >= 0 && AStored < ALayers ? AStored : 0;
}

// Reads the item names and, for a valid 0-based AItem, the number of its layers. An AItem of -1
// asks for the names alone and leaves ALayers at 0. A failure is only logged, without a message
// box, and the outputs keep what was read until then.
void GridDfsItemsAndLayers(const QString &AFileName, int AItem, QStringList &AItems, int &ALayers)
{
    AItems.clear();
    ALayers = 0;
    try {
        TDFSFile dfs(AFileName);
        if (!dfs.Open()) {
            SourceLog(QStringLiteral("The DFS file could not be opened for its items: ") + AFileName);
            return;
        }
        for (const TItemInfo &i : dfs.ItemInfos())
            AItems << i.ItemName;
        if (AItem >= 0 && AItem < AItems.size()) {
            // The file's item numbers start at 1, the list's at 0, so list entry 0 is item 1.
            dfs.InitItemProperties(AItem + 1);
            // An item that reports no cells in the vertical still counts as one layer, so the
            // layer list gets an entry.
            ALayers = std::max(dfs.ItemNCellsZ(), 1);
        }
    } catch (const std::exception &e) {
        SourceLog(QStringLiteral("The DFS file's items could not be read: ") + QString::fromLocal8Bit(e.what()));
    }
}

void GridFillDfsLists(const QString &AFileName, const QString &AStoredName, int AStoredItem, int AStoredLayer,
                      QComboBox *AItems, QComboBox *ALayers)
{
    QStringList items;
    int layers = 0;
    // The file is read twice: the stored name can be matched only once the names are known, and
    // the number of layers depends on the item that this match selects.
    GridDfsItemsAndLayers(AFileName, -1, items, layers);
    const int item = GridDfsItemChoice(items, AStoredName, AStoredItem);
    if (item >= 0)
        GridDfsItemsAndLayers(AFileName, item, items, layers);
    AItems->clear();
    AItems->addItems(items);
    AItems->setCurrentIndex(item);
    ALayers->clear();
    // The entries read 1, 2, 3 and so on, while the datasets store the 0-based index: a stored
    // layer 0 selects the entry "1".
    for (int l = 1; l <= layers; ++l)
        ALayers->addItem(QString::number(l));
    ALayers->setCurrentIndex(GridDfsLayerChoice(layers, AStoredLayer));
}

void GridShowStepInfo(const TekGridTimeStepList &ASteps, QLabel *ACount, QLabel *AFirst, QLabel *ALast)
{
    // The first and last times are simply those of the first and last entries, so the list has to
    // be in time order.
    if (ASteps.empty()) {
        for (QLabel *l : {ACount, AFirst, ALast})
            l->setText(QStringLiteral("N/A"));
        return;
    }
    ACount->setText(QString::number(ASteps.size()));
    AFirst->setText(DateTimeToStr(ASteps.front()->DateTime));
    ALast->setText(DateTimeToStr(ASteps.back()->DateTime));
}

// Builds the range of steps as two rows of number, date and time that drive each other. This
// dialog has no preview and no extent.
TfKalvoraDatasetGridTSEditor::TfKalvoraDatasetGridTSEditor(QWidget *AParent) : QDialog(AParent)
{
    setWindowTitle(QStringLiteral("Grid Time Series Dataset"));
    setObjectName(QStringLiteral("fKalvoraDatasetGridTSEditor"));
    lSource = new QLabel(this);
    lSource->setWordWrap(true);
    cbUseAllSteps = new QCheckBox(QStringLiteral("Use All Time Steps"), this);
    cbUseAllSteps->setObjectName(QStringLiteral("cbUseAllSteps"));
    eFirstStep = IntEdit(this, 0);
    eLastStep = IntEdit(this, 0);
    dtpFirstDate = new QDateEdit(this);
    dtpLastDate = new QDateEdit(this);
    dtpFirstTime = new QTimeEdit(this);
    dtpLastTime = new QTimeEdit(this);
    for (QDateEdit *d : {dtpFirstDate, dtpLastDate})
        d->setCalendarPopup(true);
    for (QTimeEdit *t : {dtpFirstTime, dtpLastTime})
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    lTimeSteps = new QLabel(QStringLiteral("XXX"), this);
    lFirstTime = new QLabel(QStringLiteral("XXX"), this);
    lLastTime = new QLabel(QStringLiteral("XXX"), this);
    lItem = new QLabel(QStringLiteral("Item:"), this);
    lLayer = new QLabel(QStringLiteral("Layer:"), this);
    cboItem = new QComboBox(this);
    cboItem->setObjectName(QStringLiteral("cboItem"));
    cboLayer = new QComboBox(this);
    cboLayer->setObjectName(QStringLiteral("cboLayer"));
    lvSteps = new QTableWidget(0, 3, this);
    lvSteps->setHorizontalHeaderLabels({QStringLiteral("Step"), QStringLiteral("Date/Time"), QStringLiteral("Text")});
    lvSteps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvSteps->horizontalHeader()->setStretchLastSection(true);
    lvSteps->verticalHeader()->hide();
    lInfo = new QLabel(this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Source:"), lSource);
    auto *info = new QGroupBox(QStringLiteral("Time Series Information"), this);
    {
        auto *fi = new QFormLayout(info);
        fi->addRow(QStringLiteral("Time Steps:"), lTimeSteps);
        fi->addRow(QStringLiteral("First Time:"), lFirstTime);
        fi->addRow(QStringLiteral("Last Time:"), lLastTime);
    }
    form->addRow(info);
    form->addRow(cbUseAllSteps);
    // The returned row layout has no parent; adding it to the form hands over its ownership.
    auto stepRow = [this](QSpinBox *AStep, QDateEdit *ADate, QTimeEdit *ATime) {
        auto *l = new QHBoxLayout;
        l->addWidget(AStep);
        l->addWidget(new QLabel(QStringLiteral("Date:"), this));
        l->addWidget(ADate);
        l->addWidget(new QLabel(QStringLiteral("Time:"), this));
        l->addWidget(ATime);
        return l;
    };
    form->addRow(QStringLiteral("First Time Step:"), stepRow(eFirstStep, dtpFirstDate, dtpFirstTime));
    form->addRow(QStringLiteral("Last Time Step:"), stepRow(eLastStep, dtpLastDate, dtpLastTime));
    auto *dfsBox = new QGroupBox(QStringLiteral("DFS Source Only"), this);
    {
        auto *fd = new QFormLayout(dfsBox);
        fd->addRow(lItem, cboItem);
        fd->addRow(lLayer, cboLayer);
    }
    form->addRow(dfsBox);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(lvSteps, 1);
    main->addWidget(lInfo);
    main->addLayout(OkCancel(bOK, bCancel));
    auto enable = [this] {
        for (QWidget *w : std::initializer_list<QWidget *>{eFirstStep, eLastStep, dtpFirstDate, dtpLastDate,
                                                           dtpFirstTime, dtpLastTime})
            w->setEnabled(!cbUseAllSteps->isChecked());
    };
    // In the handlers 0 stands for the first step and 1 for the last. Both the date and the time
    // pick a step here, whereas the grid dialog reacts to the date alone.
    connect(eFirstStep, &QSpinBox::valueChanged, this, [this] { ShowStepTime(0); });
    connect(eLastStep, &QSpinBox::valueChanged, this, [this] { ShowStepTime(1); });
    connect(dtpFirstDate, &QDateEdit::dateChanged, this, [this] { UpdateStepFromDate(0); });
    connect(dtpFirstTime, &QTimeEdit::timeChanged, this, [this] { UpdateStepFromDate(0); });
    connect(dtpLastDate, &QDateEdit::dateChanged, this, [this] { UpdateStepFromDate(1); });
    connect(dtpLastTime, &QTimeEdit::timeChanged, this, [this] { UpdateStepFromDate(1); });
    connect(cbUseAllSteps, &QCheckBox::toggled, this, enable);
    // Called once by hand, since toggled has not fired yet and will not fire for a dataset whose
    // setting matches the unticked box.
    enable();
    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfKalvoraDatasetGridTSEditor::SetKvDatasetGridTS(TekKvDatasetGridTS *ADataset)
{
    FDataset = ADataset;
    if (!FDataset)
        return;
    lSource->setText(SourceText(FDataset));
    cbUseAllSteps->setChecked(FDataset->UseAllSteps);
    // Both numbers must be set before FillSteps, which fits their maxima to them and derives the
    // dates from them. On a first fill FSteps is still empty, so ShowStepTime finds no time for
    // these changes and leaves the dates alone.
    eFirstStep->setValue(FDataset->FirstStep);
    eLastStep->setValue(FDataset->LastStep);
    FillSteps();
    const bool dfs = GdeIsDfs(FDataset);
    if (dfs)
        GridFillDfsLists(FDataset->GetSource()->Source(), FDataset->ItemName, FDataset->ItemIndex, FDataset->LayerIndex,
                         cboItem, cboLayer);
    for (QWidget *w : std::initializer_list<QWidget *>{lItem, lLayer, cboItem, cboLayer})
        w->setEnabled(dfs);
}

void TfKalvoraDatasetGridTSEditor::ShowStepTime(int AWhich)
{
    if (FShowingStep || FSettingStep)
        return;
    const QDateTime t = GridTimeOfStep(FSteps, (AWhich == 0 ? eFirstStep : eLastStep)->value());
    if (!t.isValid())
        return;
    // Date and time are set one after the other, and each fires a signal. The flag keeps the pair
    // of new date and old time from being taken for a user's entry that picks another step.
    FShowingStep = true;
    (AWhich == 0 ? dtpFirstDate : dtpLastDate)->setDate(t.date());
    (AWhich == 0 ? dtpFirstTime : dtpLastTime)->setTime(t.time());
    FShowingStep = false;
}

void TfKalvoraDatasetGridTSEditor::UpdateStepFromDate(int AWhich)
{
    if (FShowingStep || FSettingStep)
        return;
    // An empty step list leaves the number unchanged. A single step always gives 0, and a time
    // outside the steps keeps the current number.
    QSpinBox *step = AWhich == 0 ? eFirstStep : eLastStep;
    if (FSteps.empty())
        return;
    QDateTime t = FSteps.front()->DateTime; // in the steps' time spec
    t.setDate((AWhich == 0 ? dtpFirstDate : dtpLastDate)->date());
    t.setTime((AWhich == 0 ? dtpFirstTime : dtpLastTime)->time());
    // Keeps the entry as typed: 05:00 may pick the step at 06:00, and the picker still shows 05:00
    // because ShowStepTime returns while this is on.
    FSettingStep = true;
    step->setValue(GridStepAtTime(FSteps, t, step->value()));
    FSettingStep = false;
}

void TfKalvoraDatasetGridTSEditor::FillSteps()
{
    lvSteps->setRowCount(0);
    if (!FDataset)
        return;
    TekGridTimeStepList &list = FSteps;
    list.clear();
    FDataset->GetData(list, true, 0, 0);
    if (!list.empty()) {
        // The step edits and the date pickers span the steps.
        FShowingStep = true;
        const int last = int(list.size()) - 1;
        // The maximum does not go below the number already shown, as the spin box would otherwise
        // clamp it and OK would store the altered value. With 10 steps a shown 5 gives the limit
        // 9, while a shown 20 gives 20.
        for (QSpinBox *e : {eFirstStep, eLastStep})
            e->setMaximum(std::max(last, e->value()));
        const QDate from = list.front()->DateTime.date();
        const QDate to = list.back()->DateTime.date().addDays(1);
        // Setting the range can move the dates and fire their signals, which the flag renders
        // harmless; the dates of the two steps are put in afterwards.
        for (QDateEdit *d : {dtpFirstDate, dtpLastDate})
            d->setDateRange(from, to);
        // Released before the two calls below, which would return at once while it is on.
        FShowingStep = false;
        ShowStepTime(0);
        ShowStepTime(1);
    }
    for (const auto &step : list) {
        const int row = lvSteps->rowCount();
        lvSteps->insertRow(row);
        lvSteps->setItem(row, 0, new QTableWidgetItem(QString::number(step->StepIndex)));
        lvSteps->setItem(row, 1, new QTableWidgetItem(step->DateTime.toString(Qt::ISODate)));
        // A step without a text of its own is labelled with its file name.
        lvSteps->setItem(row, 2, new QTableWidgetItem(step->Text.isEmpty() ? step->Filename : step->Text));
    }
    GridShowStepInfo(list, lTimeSteps, lFirstTime, lLastTime);
    lInfo->setText(FDataset->GetInfoString());
}

bool TfKalvoraDatasetGridTSEditor::Validate()
{
    // Equal numbers pass and mean a range of one step, for example 4 to 4. With all steps in use
    // the two numbers are not compared, as their controls are disabled.
    if (!cbUseAllSteps->isChecked() && eFirstStep->value() > eLastStep->value()) {
        AskUser(QStringLiteral("Last step index must be larger than first step index!"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        eFirstStep->setFocus();
        return false;
    }
    return true;
}

void TfKalvoraDatasetGridTSEditor::Apply()
{
    if (!FDataset)
        return;
    // The DFS item and layer: the lists' choices (-1 when none), for a DFS source only.
    const bool dfs = GdeIsDfs(FDataset);
    // For other sources the dataset's own values are read and written back, so they cannot count
    // as a change.
    const int item = dfs ? cboItem->currentIndex() : FDataset->ItemIndex;
    const QString itemName = dfs ? cboItem->currentText() : FDataset->ItemName;
    const int layer = dfs ? cboLayer->currentIndex() : FDataset->LayerIndex;
    const bool changed = FDataset->UseAllSteps != cbUseAllSteps->isChecked()
                         || FDataset->FirstStep != eFirstStep->value() || FDataset->LastStep != eLastStep->value()
                         || FDataset->ItemIndex != item || FDataset->ItemName != itemName
                         || FDataset->LayerIndex != layer;
    FDataset->UseAllSteps = cbUseAllSteps->isChecked();
    FDataset->FirstStep = eFirstStep->value();
    FDataset->LastStep = eLastStep->value();
    FDataset->ItemIndex = item;
    FDataset->ItemName = itemName;
    FDataset->LayerIndex = layer;
    // Both flags depend on a real difference, so OK without any edit requests no new metadata and
    // does not mark the dataset as changed.
    if (changed) {
        FDataset->SetMetaDataMustUpdate(true);
        FDataset->SetHasBeenChanged(true);
    }
}

void TfKalvoraDatasetGridTSEditor::OKClick()
{
    if (!Validate())
        return;
    // The only call of Apply in this dialog, so Cancel drops the edits. A failed validation
    // returns earlier and keeps the dialog open with the entries in place.
    Apply();
    accept();
}

/*
 * Edits a water chemistry dataset through a modal dialog that works on its controls alone until
 * OK. SetDatasetChem5 stores the dataset and copies its settings into the controls; OK validates
 * them, writes them back and flags the metadata for an update. The two previews pass the current
 * control values as arguments instead of storing them, so cancelling after a preview leaves the
 * dataset's settings as they were. The combo box and the two lists behind it share one index and
 * are refilled together.
 */
#include "kvDatasetChem5Dialog.h"

#include "kvBoreholeDialogHelpers.h"

#include "dataset/kvDataSet.h"
#include "kvDatasetChem5.h"
#include "kvExtentFrame.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvSource.h"
#include "kvUserQuestion.h"
#include "qmHelp.h"
#include "qmTypes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfKalvoraDatasetChem5Editor::TfKalvoraDatasetChem5Editor(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKalvoraDatasetChem5Editor"));
    setWindowTitle(QStringLiteral("Chem5 Dataset"));
    SetHelpContext(this, 10116);
    auto *main = new QVBoxLayout(this);
    auto *param = new QHBoxLayout;
    cboParameter = new QComboBox(this);
    bUpdateList = new QPushButton(QStringLiteral("Update List From Extent"), this);
    param->addWidget(new QLabel(QStringLiteral("Parameter:"), this));
    param->addWidget(cboParameter, 1);
    param->addWidget(bUpdateList);
    main->addLayout(param);
    auto *gbTime = new QGroupBox(QStringLiteral("Time Period"), this);
    auto *lTime = new QGridLayout(gbTime);
    cbUseDates = new QCheckBox(QStringLiteral("Limit Time Period"), gbTime);
    lBeginDate = new QLabel(QStringLiteral("Begin Date:"), gbTime);
    lEndDate = new QLabel(QStringLiteral("End Date:"), gbTime);
    dtpBeginDate = new QDateEdit(gbTime);
    dtpEndDate = new QDateEdit(gbTime);
    for (QDateEdit *d : {dtpBeginDate, dtpEndDate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    lTime->addWidget(cbUseDates, 0, 0, 1, 2);
    lTime->addWidget(lBeginDate, 1, 0);
    lTime->addWidget(dtpBeginDate, 1, 1);
    lTime->addWidget(lEndDate, 2, 0);
    lTime->addWidget(dtpEndDate, 2, 1);
    main->addWidget(gbTime);
    frExtent = new TfrKalvoraExtent(this);
    frExtent->gbMapping->setTitle(QStringLiteral("Extent"));
    cbExtentFixed = new QCheckBox(QStringLiteral("Fixed Extent"), this);
    main->addWidget(frExtent);
    main->addWidget(cbExtentFixed);
    main->addWidget(new QLabel(QStringLiteral("Additional \"WHERE\" conditions (optional)"), this));
    mSQL = new QPlainTextEdit(this);
    main->addWidget(mSQL);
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
    // The current code is handed over so that the selection survives the refill when the new list
    // still holds it.
    connect(bUpdateList, &QPushButton::clicked, this, [this] { UpdateParameterCombo(SelectedCode()); });
    connect(cbUseDates, &QCheckBox::toggled, this, [this] { UpdateDateControls(); });
    connect(cbExtentFixed, &QCheckBox::toggled, this, [this](bool AOn) { frExtent->SetEnabled(AOn); });
    connect(bPreviewData, &QPushButton::clicked, this, [this] { bPreviewDataClick(); });
    connect(bPreviewSQL, &QPushButton::clicked, this, [this] { bPreviewSQLClick(); });
    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Placement is kept under the object name, so this has to come after setObjectName.
    kvbhdlg::RestorePlacement(this);
}

// Runs after OK and Cancel alike, so the window position is remembered even when the settings are
// discarded.
TfKalvoraDatasetChem5Editor::~TfKalvoraDatasetChem5Editor()
{
    kvbhdlg::SavePlacement(this);
}

void TfKalvoraDatasetChem5Editor::SetDatasetChem5(TekKvDatasetChem5 *AValue)
{
    // A null dataset is stored too, but the controls then keep what they show; OK and the previews
    // do nothing without a dataset.
    FDatasetChem5 = AValue;
    if (FDatasetChem5)
        InitControls();
}

void TfKalvoraDatasetChem5Editor::InitControls()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TekKvDatasetChem5 *ds = FDatasetChem5;
    cbExtentFixed->setChecked(ds->ExtentIsFixed());
    frExtent->InitControls(ds->GetExtent());
    cbUseDates->setChecked(ds->UseDates);
    dtpBeginDate->setDate(ds->BeginDate.date());
    dtpEndDate->setDate(ds->EndDate.date());
    kvbhdlg::DelimitedToMemo(mSQL, ds->SQLWhere);
    UpdateParameterCombo(ds->Parameter);
    // The toggled signal comes only when a tick changes. A box that was unticked and stays
    // unticked would leave its date or extent controls enabled, so both states are set here
    // explicitly.
    UpdateDateControls();
    frExtent->SetEnabled(cbExtentFixed->isChecked());
    QApplication::restoreOverrideCursor();
}

void TfKalvoraDatasetChem5Editor::UpdateDateControls()
{
    const bool on = cbUseDates->isChecked();
    // The casts give the braced list one element type; labels and date editors would not deduce to
    // a common pointer.
    for (QWidget *w : {static_cast<QWidget *>(lBeginDate), static_cast<QWidget *>(lEndDate),
                       static_cast<QWidget *>(dtpBeginDate), static_cast<QWidget *>(dtpEndDate)})
        w->setEnabled(on);
}

// Refills the combo box from the dataset's source and selects AParameter. When reading fails, the
// codes gathered up to that point are still listed, and the message appears after the list is
// complete.
void TfKalvoraDatasetChem5Editor::UpdateParameterCombo(const QString &AParameter)
{
    // The lists and the combo box are emptied together, because an index in one must mean the same
    // parameter in the others.
    FParameterList.clear();
    FDescriptionList.clear();
    cboParameter->clear();
    if (!FDatasetChem5)
        return;
    QStringList codes, descriptions;
    bool failed = false;
    try {
        FDatasetChem5->GetData_Params(codes, descriptions);
    } catch (const std::exception &) {
        LogCaught(QStringLiteral("TfKalvoraDatasetChem5Editor"), QStringLiteral("UpdateParameterCombo"));
        failed = true;
    }
    for (int i = 0; i < codes.size(); ++i) {
        FParameterList << codes[i];
        // A description list shorter than the codes gives empty strings here instead of an access
        // out of range, so a code NO3 without description is shown as "NO3, ".
        FDescriptionList << descriptions.value(i);
        cboParameter->addItem(codes[i] + QStringLiteral(", ") + descriptions.value(i));
    }
    // A code that is not listed gives -1, which leaves the combo box without a selection.
    // ValidateControls then refuses OK until a parameter is picked.
    cboParameter->setCurrentIndex(int(FParameterList.indexOf(AParameter)));
    if (failed)
        AskUser(QStringLiteral("Could not initialize parameter list from source: ") + FDatasetChem5->SourceName(),
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

QString TfKalvoraDatasetChem5Editor::SelectedCode() const
{
    // The index is -1 while nothing is selected; the answer is then an empty string.
    const int i = cboParameter->currentIndex();
    return i >= 0 && i < FParameterList.size() ? FParameterList[i] : QString();
}

bool TfKalvoraDatasetChem5Editor::ValidateControls()
{
    // The limits are checked only for a fixed extent that has been filled in; an unticked box lets
    // OK through whatever the frame shows.
    if (cbExtentFixed->isChecked() && frExtent->Populated() && !frExtent->ValidateMinMax())
        return false;
    if (cboParameter->currentIndex() < 0) {
        cboParameter->setFocus();
        AskUser(QStringLiteral("Select Parameter!"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    return true;
}

// Needs a dataset; bOKClick tests for one and validates first. The extent frame is written to the
// dataset's stored fixed extent whether or not the box is ticked.
void TfKalvoraDatasetChem5Editor::ReadControls()
{
    TekKvDatasetChem5 *ds = FDatasetChem5;
    ds->SetExtentIsFixed(cbExtentFixed->isChecked());
    frExtent->ReadControls(ds->ExtentFixed());
    ds->UseDates = cbUseDates->isChecked();
    ds->BeginDate = dtpBeginDate->date().startOfDay();
    ds->EndDate = dtpEndDate->date().startOfDay();
    const int i = cboParameter->currentIndex();
    ds->Parameter = SelectedCode();
    ds->Description = i >= 0 ? FDescriptionList.value(i) : QString();
    // This also rewrites the memo without its empty lines.
    ds->SQLWhere = kvbhdlg::MemoToDelimited(mSQL);
}

void TfKalvoraDatasetChem5Editor::bOKClick()
{
    if (!FDatasetChem5 || !ValidateControls())
        return;
    ReadControls();
    // The flag follows the new settings and precedes accept, so whoever waits on the dialog finds
    // both in place.
    FDatasetChem5->SetMetaDataMustUpdate(true);
    accept();
}

TqmExtent TfKalvoraDatasetChem5Editor::PreviewExtent() const
{
    // The frame is read into a local extent, which keeps the dataset's stored one untouched.
    // Without the tick the preview covers the project's scene extent, not the numbers still
    // visible in the disabled frame.
    TqmExtent extent;
    if (cbExtentFixed->isChecked())
        frExtent->ReadControls(extent);
    else
        extent.Assign(&ProjectSettings()->SceneExtent());
    return extent;
}

void TfKalvoraDatasetChem5Editor::bPreviewSQLClick()
{
    if (!FDatasetChem5)
        return;
    const QString where = kvbhdlg::MemoToDelimited(mSQL);
    try {
        // The control values go in as arguments, so settings not yet confirmed can be tried. No
        // parameter check is made here: without a selection the code passed is empty.
        kvbhdlg::ShowPreviewSQL(
            FDatasetChem5->PreviewSQLLines(PreviewExtent(), SelectedCode(), dtpBeginDate->date().startOfDay(),
                                           dtpEndDate->date().startOfDay(), cbUseDates->isChecked(), true, where));
    } catch (const std::exception &ex) {
        LogCaught(QStringLiteral("TfKalvoraDatasetChem5Editor"), QStringLiteral("PreviewSQL"));
        AskUser(QString::fromUtf8(ex.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

void TfKalvoraDatasetChem5Editor::bPreviewDataClick()
{
    if (!FDatasetChem5)
        return;
    const QString where = kvbhdlg::MemoToDelimited(mSQL);
    try {
        // The rows are handed on as a temporary, so ownership passes to the helper and nothing is
        // left to free here. A failed read is logged and shown, and the dialog stays open.
        kvbhdlg::ShowPreviewData(
            FDatasetChem5->GetData(PreviewExtent(), SelectedCode(), dtpBeginDate->date().startOfDay(),
                                   dtpEndDate->date().startOfDay(), cbUseDates->isChecked(), true, where));
    } catch (const std::exception &ex) {
        LogCaught(QStringLiteral("TfKalvoraDatasetChem5Editor"), QStringLiteral("PreviewData"));
        AskUser(QString::fromUtf8(ex.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

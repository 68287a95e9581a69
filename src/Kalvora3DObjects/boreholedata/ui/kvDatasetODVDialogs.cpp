/*
 * Lets the user choose which geophysical models an ODV dataset reads: data type, sub type, edition
 * or editions, extent and extra WHERE conditions. The dialog works directly on the dataset it is
 * given, so it takes a copy first and puts that copy back unless it closes as accepted. With
 * MultiEditionImport set, the edition frame replaces the combo boxes and keeps a tick for each row
 * it has loaded; otherwise the combos are filled in a chain, where each list depends on the choice
 * before it. OK validates, then writes the controls to the dataset; the previews run on the
 * current controls without waiting for OK.
 */
#include "kvDatasetODVDialogs.h"
#include "qmHelp.h"

#include "kvBoreholeDialogHelpers.h"

#include "dataset/kvDataSet.h"
#include "kvDatasetInfo.h"
#include "kvDatasetODV.h"
#include "kvExtentFrame.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvSource.h"
#include "kvUserQuestion.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Doubles as the first entry of the sub type lists and of the edition combo, and is recognised by
// comparing text, so a change of wording has to go through this constant.
const QString SubTypeAll = QStringLiteral("(all)");
// Placeholder at index 0 of the type combo; ValidateControls refuses OK while it is still the
// current text.
const QString TypeSelect = QStringLiteral("(select)");

QStringList SortedDistinct(QStringList AValues)
{
    // Values that differ only in case count as one, and the one that comes first after sorting is
    // kept. {"b", "A", "b"} gives "A", "b". The sort treats "A" and "a" as equal, so which of
    // those two spellings survives is not defined.
    QStringList out;
    std::sort(AValues.begin(), AValues.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString &v : AValues)
        if (!out.contains(v, Qt::CaseInsensitive))
            out << v;
    return out;
}

// The whole number in front of the first separator, 0 when there is none.
int NumberBefore(const QString &AText, QChar ASeparator)
{
    bool ok = false;
    // "12, abc" with a comma gives 12. If the separator is missing, section returns the whole
    // text, so "12" also gives 12, while "(all)" fails to convert and gives 0.
    const int n = AText.section(ASeparator, 0, 0).trimmed().toInt(&ok);
    return ok ? n : 0;
}
} // namespace

// ================================================================ edition frame

TODVEditionFrame::TODVEditionFrame(QWidget *AParent) : QWidget(AParent)
{
    auto *main = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    cboType = new QComboBox(this);
    cboSubType = new QComboBox(this);
    top->addWidget(new QLabel(QStringLiteral("Type:"), this), 0, 0);
    top->addWidget(cboType, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Sub Type:"), this), 1, 0);
    top->addWidget(cboSubType, 1, 1);
    main->addLayout(top);
    auto *gb = new QGroupBox(QStringLiteral("Model Edition Selection"), this);
    auto *l = new QGridLayout(gb);
    // Radio buttons exclude each other within one parent widget. The inversion buttons and the
    // edition buttons therefore sit on two separate widgets; on a shared parent, choosing an
    // inversion type would clear the extent choice.
    auto *inversions = new QWidget(gb);
    auto *li = new QVBoxLayout(inversions);
    rbAllInversions = new QRadioButton(QStringLiteral("All Inversion Types"), inversions);
    rbSmooth = new QRadioButton(QStringLiteral("Smooth Inversion"), inversions);
    rbDiscrete = new QRadioButton(QStringLiteral("Discrete Inversion"), inversions);
    li->addWidget(rbAllInversions);
    li->addWidget(rbSmooth);
    li->addWidget(rbDiscrete);
    auto *editions = new QWidget(gb);
    auto *le = new QVBoxLayout(editions);
    rbAllEditions = new QRadioButton(QStringLiteral("All Database Editions"), editions);
    rbInSceneExtent = new QRadioButton(QStringLiteral("Editions in Scene Extent"), editions);
    le->addWidget(rbAllEditions);
    le->addWidget(rbInSceneExtent);
    // The defaults are set before the signals are connected, so no list is rebuilt while the frame
    // is still under construction.
    rbAllInversions->setChecked(true);
    rbAllEditions->setChecked(true);
    eFilter = new QLineEdit(gb);
    bSearch = new QPushButton(QStringLiteral("Search"), gb);
    cbbEditions = new QListWidget(gb);
    l->addWidget(inversions, 0, 0);
    l->addWidget(editions, 0, 1);
    l->addWidget(new QLabel(QStringLiteral("Filter"), gb), 1, 0);
    l->addWidget(eFilter, 1, 1);
    l->addWidget(bSearch, 1, 2);
    l->addWidget(cbbEditions, 2, 0, 1, 3);
    main->addWidget(gb);
    // The sub types are rebuilt before the edition list because the list is filtered by the
    // current sub type. FInitializing silences this handler while code, not the user, changes the
    // combo.
    connect(cboType, &QComboBox::currentIndexChanged, this, [this] {
        if (FInitializing)
            return;
        UpdateSubTypes();
        UpdateEditionList();
    });
    connect(cboSubType, &QComboBox::currentIndexChanged, this, [this] {
        if (!FInitializing)
            UpdateEditionList();
    });
    for (QRadioButton *r : {rbAllInversions, rbSmooth, rbDiscrete, rbAllEditions, rbInSceneExtent})
        connect(r, &QRadioButton::toggled, this, [this](bool AOn) {
            // A switch between two radio buttons emits toggled twice, once for the button going
            // off and once for the one going on. Acting on the second alone rebuilds the list
            // once.
            if (AOn && !FInitializing)
                UpdateEditionList();
        });
    connect(bSearch, &QPushButton::clicked, this, [this] { UpdateEditionList(); });
    // A tick is copied to its row at once, since the list items are destroyed on every rebuild.
    // That is how a tick survives a change of filter or type.
    connect(cbbEditions, &QListWidget::itemChanged, this, [this](QListWidgetItem *AItem) {
        if (FInitializing)
            return;
        if (TRow *row = RowOf(AItem->text()))
            row->Checked = AItem->checkState() == Qt::Checked;
    });
}

// Gives the first row with exactly this identifier, or nullptr. The pointer leads into FRows, so
// it must not be kept across a call to Initialize, which clears and refills that vector.
TODVEditionFrame::TRow *TODVEditionFrame::RowOf(const QString &AIdent)
{
    for (TRow &r : FRows)
        if (r.Ident == AIdent)
            return &r;
    return nullptr;
}

const TODVEditionFrame::TRow *TODVEditionFrame::RowOf(const QString &AIdent) const
{
    for (const TRow &r : FRows)
        if (r.Ident == AIdent)
            return &r;
    return nullptr;
}

// Replaces all rows with those of the dataset and rebuilds the three lists. Without a dataset the
// frame ends up with no types and no editions. AInitFromData decides whether the stored type and
// editions are preselected or the frame starts with nothing ticked.
void TODVEditionFrame::Initialize(bool AInitFromData, const QString &ADataType, const TArrayOfInteger &AEditionList,
                                  TDataSet *AEditionDataset, const TqmExtent &ASceneExtent)
{
    // Held until the lists are complete, so that filling the combos does not start rebuilds from
    // half-loaded data.
    FInitializing = true;
    FRows.clear();
    if (AEditionDataset) {
        for (AEditionDataset->First(); !AEditionDataset->Eof(); AEditionDataset->Next()) {
            TRow r;
            r.Ident = AEditionDataset->AsString(QStringLiteral("IDENT"));
            r.DataType = AEditionDataset->AsString(QStringLiteral("DATATYPE"));
            r.DataSubType = AEditionDataset->AsString(QStringLiteral("DATSUBTYPE"));
            r.Edition = AEditionDataset->AsInteger(QStringLiteral("Edition"));
            const double minX = AEditionDataset->AsFloat(QStringLiteral("MinX"));
            const double maxX = AEditionDataset->AsFloat(QStringLiteral("MaxX"));
            const double minY = AEditionDataset->AsFloat(QStringLiteral("MinY"));
            const double maxY = AEditionDataset->AsFloat(QStringLiteral("MaxY"));
            // Two rectangles overlap when each starts no later than the other ends, on both axes.
            // Touching edges count: an edition spanning X 100 to 200 passes against a scene of 200
            // to 300, because 100 <= 300 and 200 >= 200.
            r.InSceneExtent = minX <= ASceneExtent.MaxX() && maxX >= ASceneExtent.MinX() && minY <= ASceneExtent.MaxY()
                              && maxY >= ASceneExtent.MinY();
            r.Checked =
                AInitFromData && std::find(AEditionList.begin(), AEditionList.end(), r.Edition) != AEditionList.end();
            FRows.push_back(r);
        }
    }
    // The order matters: the sub types depend on the selected type, and the edition list on both.
    UpdateDataTypes(AInitFromData, ADataType);
    UpdateSubTypes();
    UpdateEditionList();
    FInitializing = false;
}

void TODVEditionFrame::UpdateDataTypes(bool AInitFromData, const QString &ADataType)
{
    QStringList types;
    for (const TRow &r : FRows)
        if (!r.DataType.isEmpty())
            types << r.DataType;
    // The earlier value is saved and restored rather than set to false, because Initialize calls
    // this with the flag already on and still needs it afterwards.
    const bool was = FInitializing;
    FInitializing = true;
    cboType->clear();
    cboType->addItems(SortedDistinct(types));
    // MatchFixedString ignores case, which suits a list where spellings differing in case were
    // merged. If the stored type is not found the first entry is taken, and -1 when there are no
    // types.
    const int i = AInitFromData ? cboType->findText(ADataType, Qt::MatchFixedString) : -1;
    cboType->setCurrentIndex(i >= 0 ? i : (cboType->count() > 0 ? 0 : -1));
    FInitializing = was;
}

// Offers the sub types that occur with the current type. The selection goes back to "(all)" each
// time, so a sub type chosen under another type is not carried over.
void TODVEditionFrame::UpdateSubTypes()
{
    QStringList subs;
    for (const TRow &r : FRows)
        if (r.DataType.compare(cboType->currentText(), Qt::CaseInsensitive) == 0 && !r.DataSubType.isEmpty())
            subs << r.DataSubType;
    const bool was = FInitializing;
    FInitializing = true;
    cboSubType->clear();
    cboSubType->addItem(SubTypeAll);
    cboSubType->addItems(SortedDistinct(subs));
    cboSubType->setCurrentIndex(0);
    FInitializing = was;
}

// Shows the rows that pass every active filter: type, sub type, text, extent and inversion kind. A
// row that is filtered out keeps its tick in FRows and shows it again once it is listed, but
// ValidateEditions and ReadEditions look only at the items listed now.
void TODVEditionFrame::UpdateEditionList()
{
    const QString type = cboType->currentText();
    const QString sub = cboSubType->currentText();
    const QString filter = eFilter->text().trimmed();
    QStringList idents;
    for (const TRow &r : FRows) {
        if (r.DataType.compare(type, Qt::CaseInsensitive) != 0)
            continue;
        if (sub != SubTypeAll && r.DataSubType.compare(sub, Qt::CaseInsensitive) != 0)
            continue;
        if (!filter.isEmpty() && !r.Ident.contains(filter, Qt::CaseInsensitive))
            continue;
        if (rbInSceneExtent->isChecked() && !r.InSceneExtent)
            continue;
        // The inversion kind is not a column of its own here; it is recognised by a marker inside
        // the identifier, in any case.
        if (rbSmooth->isChecked() && !r.Ident.contains(QStringLiteral(".smooth."), Qt::CaseInsensitive))
            continue;
        if (rbDiscrete->isChecked() && !r.Ident.contains(QStringLiteral(".discrete."), Qt::CaseInsensitive))
            continue;
        idents << r.Ident;
    }
    idents.sort();
    // An identifier shared by several rows appears once, and its tick is that of the row RowOf
    // finds.
    idents.removeDuplicates();
    const bool was = FInitializing;
    // Setting flags and check states emits itemChanged; the flag keeps the handler from writing
    // back to the rows during the rebuild.
    FInitializing = true;
    cbbEditions->setUpdatesEnabled(false);
    cbbEditions->clear();
    for (const QString &ident : idents) {
        auto *item = new QListWidgetItem(ident, cbbEditions);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const TRow *row = RowOf(ident);
        item->setCheckState(row && row->Checked ? Qt::Checked : Qt::Unchecked);
    }
    cbbEditions->setUpdatesEnabled(true);
    FInitializing = was;
}

bool TODVEditionFrame::ValidateEditions() const
{
    for (int i = 0; i < cbbEditions->count(); ++i)
        if (cbbEditions->item(i)->checkState() == Qt::Checked)
            return true;
    return false;
}

// Collects the edition numbers of the ticked items and the current type. "(all)" is handed out as
// an empty sub type, so the caller does not have to know the label. The result is false when
// nothing is ticked, with the array left empty.
bool TODVEditionFrame::ReadEditions(TArrayOfInteger &AEditionArray, QString &ADataType, QString &ADataSubtype) const
{
    AEditionArray.clear();
    for (int i = 0; i < cbbEditions->count(); ++i)
        if (cbbEditions->item(i)->checkState() == Qt::Checked)
            if (const TRow *row = RowOf(cbbEditions->item(i)->text()))
                AEditionArray.push_back(row->Edition);
    ADataType = cboType->currentText();
    ADataSubtype = cboSubType->currentText() == SubTypeAll ? QString() : cboSubType->currentText();
    return !AEditionArray.empty();
}

// ================================================================ the dialog

TfKalvoraDatasetODVEditor::TfKalvoraDatasetODVEditor(QWidget *AParent) : QDialog(AParent)
{
    SetHelpContext(this, 10092);
    setObjectName(QStringLiteral("fKalvoraDatasetODVEditor"));
    setWindowTitle(QStringLiteral("ODV Models Dataset (1D Geophysics)"));
    auto *main = new QVBoxLayout(this);
    gbModelSelection = new QGroupBox(QStringLiteral("Model Selection"), this);
    auto *l = new QGridLayout(gbModelSelection);
    cboDataType = new QComboBox(gbModelSelection);
    cboDataSubType = new QComboBox(gbModelSelection);
    cboEdition = new QComboBox(gbModelSelection);
    l2DType = new QLabel(QStringLiteral("2D Type:"), gbModelSelection);
    cbWB2DLayer = new QComboBox(gbModelSelection);
    lLayersTableName = new QLabel(QStringLiteral("Name of table or view:"), gbModelSelection);
    eLayersTableName = new QLineEdit(gbModelSelection);
    bRefresh = new QPushButton(QStringLiteral("Refresh"), gbModelSelection);
    l->addWidget(new QLabel(QStringLiteral("Type:"), gbModelSelection), 0, 0);
    l->addWidget(cboDataType, 0, 1);
    l->addWidget(new QLabel(QStringLiteral("Sub Type:"), gbModelSelection), 1, 0);
    l->addWidget(cboDataSubType, 1, 1);
    l->addWidget(new QLabel(QStringLiteral("Edition:"), gbModelSelection), 2, 0);
    l->addWidget(cboEdition, 2, 1);
    l->addWidget(l2DType, 3, 0);
    l->addWidget(cbWB2DLayer, 3, 1);
    l->addWidget(lLayersTableName, 4, 0);
    l->addWidget(eLayersTableName, 4, 1);
    l->addWidget(bRefresh, 4, 2);
    // The 2D type stays hidden unless the dataset is a supplementary model, in which case
    // Fill2DTypes shows it.
    l2DType->hide();
    cbWB2DLayer->hide();
    main->addWidget(gbModelSelection);
    frExtent = new TfrKalvoraExtent(this);
    frExtent->gbMapping->setTitle(QStringLiteral("Extent"));
    cbExtentFixed = new QCheckBox(QStringLiteral("Fixed Extent"), this);
    main->addWidget(frExtent);
    main->addWidget(cbExtentFixed);
    main->addWidget(new QLabel(QStringLiteral("Additional \"WHERE\" conditions (optional)"), this));
    mSQL = new QPlainTextEdit(this);
    main->addWidget(mSQL);
    EditionFrame = new TODVEditionFrame(this);
    EditionFrame->hide();
    main->addWidget(EditionFrame);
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
    // Activated fires only on a choice by the user, so the index changes made while the dialog is
    // being filled do not run the edition query again.
    connect(cboDataType, &QComboBox::activated, this, [this] { cboDataTypeClick(); });
    connect(cboDataSubType, &QComboBox::activated, this, [this] { FillEditions(); });
    // This one uses currentIndexChanged, so the tool tip also follows changes made by code and
    // shows entries too long for the combo.
    connect(cboEdition, &QComboBox::currentIndexChanged, this,
            [this] { cboEdition->setToolTip(cboEdition->currentText()); });
    connect(cbExtentFixed, &QCheckBox::toggled, this, [this](bool AOn) { frExtent->SetEnabled(AOn); });
    connect(bPreviewData, &QPushButton::clicked, this, [this] { bPreviewDataClick(); });
    connect(bPreviewSQL, &QPushButton::clicked, this, [this] { bPreviewSQLClick(); });
    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    kvbhdlg::RestorePlacement(this);
}

TfKalvoraDatasetODVEditor::~TfKalvoraDatasetODVEditor()
{
    kvbhdlg::SavePlacement(this);
}

// Takes the dataset to edit, which must outlive the dialog because done may still write to it. A
// null dataset leaves the controls unfilled, and OK and the previews then do nothing.
void TfKalvoraDatasetODVEditor::SetDatasetODV(TekKvDatasetODV *AValue)
{
    FDatasetODV = AValue;
    if (!FDatasetODV)
        return;
    // The copy has to be made before InitControls and before any preview, since both can change
    // the dataset.
    FOriginal = std::make_unique<TekKvDatasetODV>();
    FOriginal->Assign(FDatasetODV);
    FOriginalExtent.Assign(&FDatasetODV->ExtentFixed());
    FOriginalMetaDataMustUpdate = FDatasetODV->MetaDataMustUpdate();
    InitControls();
}

// Cancel, Escape and closing the window all arrive here with a result other than Accepted.
// Restoring is needed even though OK was never pressed, because a preview with several editions
// stores the selection in the dataset through GetEdition.
void TfKalvoraDatasetODVEditor::done(int AResult)
{
    if (AResult != QDialog::Accepted && FDatasetODV && FOriginal) {
        FDatasetODV->Assign(FOriginal.get());
        // Assign takes the effective extent; the stored one is put back as it was.
        FDatasetODV->ExtentFixed().Assign(&FOriginalExtent);
        FDatasetODV->SetMetaDataMustUpdate(FOriginalMetaDataMustUpdate);
    }
    QDialog::done(AResult);
}

// Fills the controls from the dataset. The extent comes first because FillEditions reads it back
// from the frame to limit its query.
void TfKalvoraDatasetODVEditor::InitControls()
{
    TekKvDatasetODV *ds = FDatasetODV;
    ds->UpdateSupportsEdition();
    cbExtentFixed->setChecked(ds->ExtentIsFixed());
    frExtent->InitControls(ds->GetExtent());
    if (ds->MultiEditionImport) {
        FillEditions();
    } else {
        // Each step reads the selection made by the one before: FillSubTypes needs the chosen
        // type, and FillEditions needs both type and sub type. A stored value that is not in its
        // list leaves the first entry selected.
        FillDataTypes();
        int i = cboDataType->findText(ds->DataType);
        if (i >= 0)
            cboDataType->setCurrentIndex(i);
        FillSubTypes();
        i = cboDataSubType->findText(ds->DataSubType);
        if (i >= 0)
            cboDataSubType->setCurrentIndex(i);
        FillEditions();
        // Entry 0 is "(all)", so the search starts at 1, and a stored edition of 0 means no
        // particular edition. The number leading each entry is compared: "12, ..." is selected
        // when the dataset holds 12.
        if (cboEdition->count() > 1 && ds->Edition != 0)
            for (int e = 1; e < cboEdition->count(); ++e)
                if (NumberBefore(cboEdition->itemText(e), QLatin1Char(',')) == ds->Edition)
                    cboEdition->setCurrentIndex(e);
        // Remembered so that bOKClick can tell whether the edition was changed. It is set after
        // the stored edition has been selected, otherwise that selection would itself count as a
        // change.
        FInitialEditionIndex = cboEdition->currentIndex();
        cboEdition->setToolTip(cboEdition->currentText());
    }
    kvbhdlg::DelimitedToMemo(mSQL, ds->SQLWhere);
    lLayersTableName->setEnabled(false);
    eLayersTableName->setEnabled(false);
    eLayersTableName->clear();
    bRefresh->setEnabled(false);
    const TekKvSource *src = ds->GetSource();
    // For this kind of source the conditions cannot be edited or previewed here. The memo has
    // already been filled and is still read back on OK.
    if (src && src->SourceSubType() == TekKvSourceSubType::sstNbFirebirdGerda) {
        mSQL->setEnabled(false);
        bPreviewData->setEnabled(false);
        bPreviewSQL->setEnabled(false);
    }
    if (ds->IsGerdaSupModel)
        Fill2DTypes();
    // Needed besides the toggled handler, because a check box emits nothing when it is set to the
    // state it already has. A dataset without a fixed extent would otherwise not switch the frame
    // off.
    frExtent->SetEnabled(cbExtentFixed->isChecked());
}

void TfKalvoraDatasetODVEditor::FillDataTypes()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cboDataType->clear();
    cboDataType->addItem(TypeSelect);
    // The result is kept in a member so that FillSubTypes can go through the same rows again on
    // each change of type without another query.
    FDatasetTypes = FDatasetODV->GetData_Types();
    if (FDatasetTypes) {
        QStringList types;
        for (FDatasetTypes->First(); !FDatasetTypes->Eof(); FDatasetTypes->Next()) {
            // Types are compared and listed in upper case, so "abc" and "ABC" become one entry.
            // FillSubTypes has to convert the same way to find its rows.
            const QString t = FDatasetTypes->AsString(QStringLiteral("DATATYPE")).toUpper();
            if (!FDatasetTypes->IsNull(QStringLiteral("DATATYPE")) && !types.contains(t))
                types << t;
        }
        cboDataType->addItems(types);
    }
    cboDataType->setCurrentIndex(0);
    QApplication::restoreOverrideCursor();
}

// Lists the sub types of the current type, in upper case and without repeats. While "(select)" is
// current no row matches, and "(all)" is the only entry.
void TfKalvoraDatasetODVEditor::FillSubTypes()
{
    cboDataSubType->clear();
    cboDataSubType->addItem(SubTypeAll);
    if (FDatasetTypes) {
        QStringList subs;
        const QString type = cboDataType->currentText();
        for (FDatasetTypes->First(); !FDatasetTypes->Eof(); FDatasetTypes->Next()) {
            if (FDatasetTypes->AsString(QStringLiteral("DATATYPE")).toUpper() != type)
                continue;
            const QString s = FDatasetTypes->AsString(QStringLiteral("DATSUBTYPE")).toUpper();
            if (!subs.contains(s))
                subs << s;
        }
        cboDataSubType->addItems(subs);
    }
    cboDataSubType->setCurrentIndex(0);
}

// Loads the editions for the extent in the frame, whether or not it is marked as fixed. With
// several editions the list goes to EditionFrame, with the stored editions ticked; otherwise it
// goes to the combo, limited by the current type and sub type.
void TfKalvoraDatasetODVEditor::FillEditions()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TqmExtent extent;
    frExtent->ReadControls(extent);
    TekKvDatasetODV *ds = FDatasetODV;
    QWidget *inputs[] = {cboDataType, cboDataSubType, cboEdition, cbWB2DLayer};
    try {
        if (ds->SupportsEdition() && ds->MultiEditionImport) {
            EditionFrame->show();
            // The combos are switched off because the edition frame has its own type and sub type;
            // the other branch switches them on again.
            for (QWidget *w : inputs)
                w->setEnabled(false);
            FDatasetEditions = ds->GetData_Extented_Editions(extent);
            if (FDatasetEditions)
                EditionFrame->Initialize(true, ds->DataType, ds->EditionIDs, FDatasetEditions.get(), extent);
        } else {
            EditionFrame->hide();
            for (QWidget *w : inputs)
                w->setEnabled(true);
            cboEdition->clear();
            cboEdition->addItem(SubTypeAll);
            FDatasetEditions = ds->GetData_Editions(extent, cboDataType->currentText(), cboDataSubType->currentText());
            if (FDatasetEditions) {
                QStringList entries;
                for (FDatasetEditions->First(); !FDatasetEditions->Eof(); FDatasetEditions->Next()) {
                    // An entry must start with an edition number to be read back later, so rows
                    // without one are left out.
                    if (FDatasetEditions->IsNull(QStringLiteral("EDITION")))
                        continue;
                    // The number stands first and is followed by a comma because InitControls and
                    // GetEdition recover it with NumberBefore. A change to this format has to be
                    // made there too.
                    const QString e = QString::number(FDatasetEditions->AsInteger(QStringLiteral("EDITION")))
                                      + QStringLiteral(", ") + FDatasetEditions->AsString(QStringLiteral("MODSUBTYPE"))
                                      + QStringLiteral(", ") + FDatasetEditions->AsString(QStringLiteral("IDENT"));
                    if (!entries.contains(e))
                        entries << e;
                }
                cboEdition->addItems(entries);
            }
        }
    } catch (const std::exception &ex) {
        // The error is reported and not passed on, so the wait cursor below is restored and the
        // dialog stays open with whatever was filled so far.
        LogCaught(QStringLiteral("TfKalvoraDatasetODVEditor"), QStringLiteral("FillEditions"));
        AskUser(QString::fromUtf8(ex.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    // An earlier edition choice is dropped here: the combo returns to "(all)", or to -1 if it is
    // empty. InitControls therefore selects the stored edition only after this method has run.
    cboEdition->setCurrentIndex(cboEdition->count() > 0 ? 0 : -1);
    QApplication::restoreOverrideCursor();
}

void TfKalvoraDatasetODVEditor::Fill2DTypes()
{
    l2DType->show();
    cbWB2DLayer->show();
    QStringList layers;
    FDatasetODV->GetData_GerdaSubLayers(layers);
    cbWB2DLayer->clear();
    cbWB2DLayer->addItems(layers);
    // Starting from no selection means that an unknown stored code stays visible as a missing
    // choice, which ValidateControls then rejects.
    cbWB2DLayer->setCurrentIndex(-1);
    // The code is the text in front of the colon: "3: abc" is selected when GerdaSupLayerParam is
    // 3.
    for (int i = 0; i < layers.size(); ++i)
        if (layers[i].section(QLatin1Char(':'), 0, 0).trimmed() == QString::number(FDatasetODV->GerdaSupLayerParam))
            cbWB2DLayer->setCurrentIndex(i);
    setWindowTitle(QStringLiteral("TDV Models Dataset (ERT)"));
}

void TfKalvoraDatasetODVEditor::cboDataTypeClick()
{
    // Sub types first, since the edition query takes the current sub type.
    FillSubTypes();
    FillEditions();
}

// Answers the edition number chosen in the combo, or 0 for "(all)" and for no selection. With
// several editions it behaves differently: it stores the ticked editions, type and sub type in the
// dataset and answers 0. The previews call it as well, so this writing can happen before OK.
int TfKalvoraDatasetODVEditor::GetEdition()
{
    if (FDatasetODV->MultiEditionImport) {
        TArrayOfInteger editions;
        QString type, sub;
        EditionFrame->ReadEditions(editions, type, sub);
        FDatasetODV->EditionIDs = editions;
        FDatasetODV->DataType = type;
        FDatasetODV->DataSubType = sub;
        return 0;
    }
    if (cboEdition->currentIndex() <= 0)
        return 0;
    return NumberBefore(cboEdition->currentText(), QLatin1Char(','));
}

// Stops at the first problem, tells the user about most of them, and moves the focus to the combo
// concerned. The extent is tested in both modes, but only if it is fixed and the frame reports it
// as populated.
bool TfKalvoraDatasetODVEditor::ValidateControls()
{
    if (cbExtentFixed->isChecked() && frExtent->Populated() && !frExtent->ValidateMinMax())
        return false;
    if (FDatasetODV->MultiEditionImport) {
        if (!EditionFrame->ValidateEditions()) {
            kvbhdlg::Inform(QStringLiteral("Select at least one edition!"));
            return false;
        }
        return true;
    }
    if (cboDataType->currentText() == TypeSelect) {
        cboDataType->setFocus();
        kvbhdlg::Inform(QStringLiteral("Select data type!"));
        return false;
    }
    // "(all)" is accepted only when it is the sole entry; once the list offers a real sub type,
    // one has to be chosen.
    if (cboDataSubType->currentText() == SubTypeAll && cboDataSubType->count() >= 2) {
        cboDataSubType->setFocus();
        kvbhdlg::Inform(QStringLiteral("Select data sub type!"));
        return false;
    }
    // A supplementary model needs its 2D type.
    if (FDatasetODV->IsGerdaSupModel && cbWB2DLayer->currentIndex() < 0) {
        cbWB2DLayer->setFocus();
        kvbhdlg::Inform(QStringLiteral("Select 2D type!"));
        return false;
    }
    return true;
}

// Writes the controls to the dataset and relies on ValidateControls having passed. The extent is
// stored even when it is not fixed, so its numbers are there if the box is ticked later.
void TfKalvoraDatasetODVEditor::ReadControls()
{
    TekKvDatasetODV *ds = FDatasetODV;
    ds->SetExtentIsFixed(cbExtentFixed->isChecked());
    frExtent->ReadControls(ds->ExtentFixed());
    if (ds->MultiEditionImport) {
        // The result is ignored because this call has already stored the editions, type and sub
        // type; Edition itself is left as it was.
        GetEdition();
    } else {
        ds->DataType = cboDataType->currentText();
        ds->DataSubType = cboDataSubType->currentText();
        ds->Edition = GetEdition();
    }
    ds->SQLWhere = kvbhdlg::MemoToDelimited(mSQL);
    ds->SourceInfoLayers()->TableName.clear();
    if (ds->IsGerdaSupModel && cbWB2DLayer->currentIndex() >= 0) {
        const int code = NumberBefore(cbWB2DLayer->currentText(), QLatin1Char(':'));
        // UpdateMetaData runs only when the code differs: going from 2 to "3: abc" stores 3 and
        // updates, while choosing 3 again does nothing.
        if (code != ds->GerdaSupLayerParam) {
            ds->GerdaSupLayerParam = code;
            ds->UpdateMetaData();
        }
    }
}

void TfKalvoraDatasetODVEditor::bOKClick()
{
    // Returning without accept keeps the dialog open so that the input can be corrected.
    if (!FDatasetODV || !ValidateControls())
        return;
    ReadControls();
    FDatasetODV->SetMetaDataMustUpdate(true);
    // FInitialEditionIndex is set only in the single edition mode, so the comparison has to be
    // limited to that mode.
    if (!FDatasetODV->MultiEditionImport && cboEdition->currentIndex() != FInitialEditionIndex)
        kvbhdlg::Inform(QStringLiteral("After changing the edition, please refresh the data on the ODV Models window"));
    accept();
}

// The extent a preview uses: the one typed in the frame if it is fixed, otherwise the scene extent
// of the project.
TqmExtent TfKalvoraDatasetODVEditor::PreviewExtent() const
{
    TqmExtent extent;
    if (cbExtentFixed->isChecked())
        frExtent->ReadControls(extent);
    else
        extent.Assign(&ProjectSettings()->SceneExtent());
    return extent;
}

void TfKalvoraDatasetODVEditor::bPreviewSQLClick()
{
    if (!FDatasetODV)
        return;
    // The conditions come from the memo and not from the dataset, so the preview reflects text
    // that has not been confirmed with OK.
    const QString where = kvbhdlg::MemoToDelimited(mSQL);
    try {
        // With several editions this call is what brings the ticked ones into the dataset; the
        // number passed on is then 0. It belongs before the preview call for that reason.
        const int edition = GetEdition();
        kvbhdlg::ShowPreviewSQL(FDatasetODV->PreviewSQLLines(PreviewExtent(), cboDataType->currentText(),
                                                             cboDataSubType->currentText(), where, edition, 0, 0, false,
                                                             false));
    } catch (const std::exception &ex) {
        LogCaught(QStringLiteral("TfKalvoraDatasetODVEditor"), QStringLiteral("PreviewSQL"));
        AskUser(QString::fromUtf8(ex.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

void TfKalvoraDatasetODVEditor::bPreviewDataClick()
{
    if (!FDatasetODV)
        return;
    TekKvDatasetODV *ds = FDatasetODV;
    const QString where = kvbhdlg::MemoToDelimited(mSQL);
    try {
        const int edition = GetEdition();
        // The layer limits are taken from the dataset because this dialog has no controls for
        // them; everything else comes from the current input.
        kvbhdlg::ShowPreviewData(ds->GetData_GerdaModels(
            PreviewExtent(), cboDataType->currentText(), cboDataSubType->currentText(), where, edition,
            ds->LayersMoreThan, ds->LayersLessThan, ds->LayersMoreThanUse, ds->LayersLessThanUse, false));
    } catch (const std::exception &ex) {
        LogCaught(QStringLiteral("TfKalvoraDatasetODVEditor"), QStringLiteral("PreviewData"));
        AskUser(QString::fromUtf8(ex.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

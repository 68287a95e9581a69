#include "kvDatasetManagerEditor.h"

#include "kvDatasetManager.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvUserQuestion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <limits>

namespace {
constexpr TekKvDatasetType AllTypes[] = {
    TekKvDatasetType::dstGraphic, TekKvDatasetType::dstGrid,        TekKvDatasetType::dstFreeformFile,
    TekKvDatasetType::dstWells,   TekKvDatasetType::dstTabular,     TekKvDatasetType::dstODV,
    TekKvDatasetType::dstGridTS,  TekKvDatasetType::dstChem5,       TekKvDatasetType::dstGrid3D,
    TekKvDatasetType::dstLogs,    TekKvDatasetType::dstVectorTheme, TekKvDatasetType::dstTDV,
    TekKvDatasetType::dstSegy,    TekKvDatasetType::dstVoxels};

QString ColorName(TColor AColor)
{
    if (AColor == clNone)
        return QString();
    return QColor(AColor & 0xFF, (AColor >> 8) & 0xFF, (AColor >> 16) & 0xFF).name();
}
} // namespace

// ---- Dataset Manager ----------------------------------------------------------------------

TfKalvoraDatasetManagerEditor::TfKalvoraDatasetManagerEditor(QWidget *AParent) : QDialog(AParent)
{
    setWindowTitle(QStringLiteral("Dataset Manager"));
    setObjectName(QStringLiteral("fKalvoraDatasetManagerEditor"));
    resize(820, 480);
    cbType = new QComboBox(this);
    lvDatasets = new QTableWidget(0, 5, this);
    lvDatasets->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Source"),
                                           QStringLiteral("In Use"), QStringLiteral("Info")});
    lvDatasets->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDatasets->setSelectionMode(QAbstractItemView::SingleSelection);
    lvDatasets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvDatasets->horizontalHeader()->setStretchLastSection(true);
    lvDatasets->verticalHeader()->hide();
    imgPreview = new QLabel(this);
    imgPreview->setFixedSize(300, 300);
    imgPreview->setAlignment(Qt::AlignCenter);
    lInfo = new QLabel(this);
    lInfo->setWordWrap(true);
    bEdit = new QPushButton(QStringLiteral("Edit..."), this);
    bConfig = new QPushButton(QStringLiteral("Configure..."), this);
    bDelete = new QPushButton(QStringLiteral("Delete"), this);
    bDeleteUnused = new QPushButton(QStringLiteral("Delete Unused"), this);
    bSortName = new QPushButton(QStringLiteral("Sort by Name"), this);
    bSortType = new QPushButton(QStringLiteral("Sort by Type"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    bClose->setVisible(false);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Dataset type:"), this));
    top->addWidget(cbType);
    top->addStretch();
    auto *side = new QVBoxLayout;
    side->addWidget(imgPreview);
    side->addWidget(lInfo);
    side->addStretch();
    auto *mid = new QHBoxLayout;
    mid->addWidget(lvDatasets, 1);
    mid->addLayout(side);
    auto *tools = new QHBoxLayout;
    for (QPushButton *b : {bEdit, bConfig, bDelete, bDeleteUnused, bSortName, bSortType})
        tools->addWidget(b);
    tools->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    buttons->addWidget(bClose);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(mid, 1);
    main->addLayout(tools);
    main->addLayout(buttons);

    SetDatasetTypeSet({});
    connect(cbType, &QComboBox::currentIndexChanged, this, [this] { FillList(); });
    connect(lvDatasets, &QTableWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    connect(lvDatasets, &QTableWidget::cellDoubleClicked, this, [this] {
        if (bOK->isVisible())
            accept();
    });
    connect(bEdit, &QPushButton::clicked, this, [this] { EditClick(); });
    connect(bConfig, &QPushButton::clicked, this, [this] { ConfigClick(); });
    connect(bDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(bDeleteUnused, &QPushButton::clicked, this, [this] { DeleteUnusedClick(); });
    connect(bSortName, &QPushButton::clicked, this, [this] { SortByNameClick(); });
    connect(bSortType, &QPushButton::clicked, this, [this] { SortByTypeClick(); });
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfKalvoraDatasetManagerEditor::SetPreSelectDataset(const QString &AName)
{
    FPreSelect = AName;
    lvDatasets->setCurrentCell(-1, -1);
    FillList();
}

void TfKalvoraDatasetManagerEditor::SetDatasetTypeSet(const TekKvDatasetTypeSet &ATypes)
{
    FTypeSet = ATypes;
    const QSignalBlocker block(cbType);
    cbType->clear();
    cbType->addItem(DatasetTypeToString(TekKvDatasetType::dstNone), int(TekKvDatasetType::dstNone));
    for (TekKvDatasetType t : AllTypes)
        if (ATypes.isEmpty() || ATypes.contains(t))
            cbType->addItem(DatasetTypeToString(t), int(t));
    cbType->setCurrentIndex(0);
    FillList();
}

void TfKalvoraDatasetManagerEditor::SetDatasetType(TekKvDatasetType AType)
{
    const int i = cbType->findData(int(AType));
    if (i < 0 && AType != TekKvDatasetType::dstNone) {
        const QSignalBlocker block(cbType);
        cbType->addItem(DatasetTypeToString(AType), int(AType));
    }
    cbType->setCurrentIndex(std::max(cbType->findData(int(AType)), 0));
    FillList();
}

TekKvDatasetType TfKalvoraDatasetManagerEditor::DatasetType() const
{
    if (TekKvDatasetType(cbType->currentData().toInt()) == TekKvDatasetType::dstNone)
        return TekKvDatasetType::dstNone;
    const TekKvDataset *d = SelectedDataset();
    return d ? d->DatasetType() : TekKvDatasetType(cbType->currentData().toInt());
}

void TfKalvoraDatasetManagerEditor::SetAllowChangeSorting(bool AValue)
{
    bSortName->setVisible(AValue);
    bSortType->setVisible(AValue);
}

void TfKalvoraDatasetManagerEditor::SetShowCloseButton(bool AValue)
{
    bClose->setVisible(AValue);
    bOK->setVisible(!AValue);
    bCancel->setVisible(!AValue);
}

TekKvDataset *TfKalvoraDatasetManagerEditor::SelectedDataset() const
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    const int row = lvDatasets->currentRow();
    if (!m || row < 0 || !lvDatasets->item(row, 0))
        return nullptr;
    const QString name = lvDatasets->item(row, 0)->text();
    for (int i = 0; i < m->Count(); ++i)
        if (m->GetItem(i)->DatasetName() == name)
            return m->GetItem(i);
    return nullptr;
}

QString TfKalvoraDatasetManagerEditor::DatasetName() const
{
    const TekKvDataset *d = SelectedDataset();
    return d ? d->DatasetName() : QString();
}

void TfKalvoraDatasetManagerEditor::FillList()
{
    const QString keep = lvDatasets->currentRow() >= 0 && lvDatasets->item(lvDatasets->currentRow(), 0)
                             ? lvDatasets->item(lvDatasets->currentRow(), 0)->text()
                             : FPreSelect;
    const QSignalBlocker block(lvDatasets);
    lvDatasets->setRowCount(0);
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    const auto filter = TekKvDatasetType(cbType->currentData().toInt());
    int select = -1;
    for (int i = 0; m && i < m->Count(); ++i) {
        TekKvDataset *d = m->GetItem(i);
        if (d->DatasetSubType() == TekKvDatasetSubType::dsstAttributeWell)
            continue;
        if (filter != TekKvDatasetType::dstNone && d->DatasetType() != filter)
            continue;
        if (filter == TekKvDatasetType::dstNone && !FTypeSet.isEmpty() && !FTypeSet.contains(d->DatasetType()))
            continue;
        const int row = lvDatasets->rowCount();
        lvDatasets->insertRow(row);
        lvDatasets->setItem(row, 0, new QTableWidgetItem(d->DatasetName()));
        lvDatasets->setItem(row, 1, new QTableWidgetItem(d->TypeAsString()));
        auto *source = new QTableWidgetItem(d->SourceName());
        if (const QString c = ColorName(d->GetOnLineColor()); !c.isEmpty())
            source->setForeground(QColor(c));
        lvDatasets->setItem(row, 2, source);
        lvDatasets->setItem(row, 3, new QTableWidgetItem(d->InUseAsString()));
        lvDatasets->setItem(row, 4, new QTableWidgetItem(d->GetInfoString()));
        if (!keep.isEmpty() && d->DatasetName() == keep)
            select = row;
    }
    if (select < 0 && lvDatasets->rowCount() > 0)
        select = 0;
    if (select >= 0)
        lvDatasets->selectRow(select);
    SelectionChanged();
}

void TfKalvoraDatasetManagerEditor::SelectionChanged()
{
    TekKvDataset *d = SelectedDataset();
    bEdit->setEnabled(d);
    bConfig->setEnabled(d && d->GetConfigEditorEnabled());
    bDelete->setEnabled(d);
    bOK->setEnabled(d);
    imgPreview->setPixmap(d ? QPixmap::fromImage(d->PreviewBitmap()) : QPixmap());
    lInfo->setText(d ? d->GetInfoString() : QString());
}

void TfKalvoraDatasetManagerEditor::AfterEdit(TekKvDataset *ADataset)
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    if (!ADataset || !m || !ADataset->HasBeenChanged())
        return;
    ADataset->SetHasBeenChanged(false);
    if (ADataset->InUse()
        && AskUser(QStringLiteral("Dataset has been changed.\nRefresh the objects that use it?"),
                   TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               == TModalResult::mrYes)
        m->ReloadDataset(ADataset);
}

void TfKalvoraDatasetManagerEditor::EditClick()
{
    TekKvDataset *d = SelectedDataset();
    if (!d)
        return;
    if (d->ShowEditor()) {
        FPreSelect = d->DatasetName();
        lvDatasets->clearSelection();
        lvDatasets->setCurrentCell(-1, -1);
        FillList();
        AfterEdit(d);
    }
}

void TfKalvoraDatasetManagerEditor::ConfigClick()
{
    TekKvDataset *d = SelectedDataset();
    if (!d || !d->GetConfigEditorEnabled())
        return;
    if (d->ShowConfigEditor()) {
        FillList();
        AfterEdit(d);
    }
}

void TfKalvoraDatasetManagerEditor::DeleteClick()
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    TekKvDataset *d = SelectedDataset();
    if (!m || !d)
        return;
    if (d->InUse()) {
        AskUser(QStringLiteral("The dataset is in use and cannot be deleted!"), TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
        return;
    }
    if (AskUser(QStringLiteral("Delete dataset ") + d->DatasetName() + QStringLiteral("?"), TMsgDlgType::mtConfirmation,
                {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
        != TModalResult::mrYes)
        return;
    // Map layers that show the dataset go with it.
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->KalvoraManager())
        g->KalvoraManager()->DeleteMapLayers({d->DatasetName()});
    m->DeleteDataset(d);
    FPreSelect.clear();
    lvDatasets->setCurrentCell(-1, -1);
    FillList();
}

void TfKalvoraDatasetManagerEditor::DeleteUnusedClick()
{
    if (TekKalvoraDatasetManager *m = KalvoraDatasetManager()) {
        m->DeleteAllUnused(true);
        lvDatasets->setCurrentCell(-1, -1);
        FillList();
    }
}

void TfKalvoraDatasetManagerEditor::SortByNameClick()
{
    if (TekKalvoraDatasetManager *m = KalvoraDatasetManager()) {
        m->SortByName();
        FillList();
    }
}

void TfKalvoraDatasetManagerEditor::SortByTypeClick()
{
    if (TekKalvoraDatasetManager *m = KalvoraDatasetManager()) {
        m->SortByNameAndType();
        FillList();
    }
}

// ---- Dataset Editor -----------------------------------------------------------------------

namespace {
QDoubleSpinBox *CoordEdit(QWidget *AParent)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setRange(-1e12, 1e12);
    e->setDecimals(3);
    return e;
}
} // namespace

TfDatasetEditor::TfDatasetEditor(QWidget *AParent) : QDialog(AParent)
{
    setWindowTitle(QStringLiteral("Dataset Editor"));
    setObjectName(QStringLiteral("fDatasetEditor"));
    eName = new QLineEdit(this);
    cbSource = new QComboBox(this);
    cbExtentFixed = new QCheckBox(QStringLiteral("Fixed extent (else the scene extent)"), this);
    eMinX = CoordEdit(this);
    eMaxX = CoordEdit(this);
    eMinY = CoordEdit(this);
    eMaxY = CoordEdit(this);
    eBuffer = CoordEdit(this);
    eBuffer->setMinimum(0);
    lInfo = new QLabel(this);
    lInfo->setWordWrap(true);
    bConfig = new QPushButton(QStringLiteral("Configure..."), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), eName);
    form->addRow(QStringLiteral("Source:"), cbSource);
    form->addRow(cbExtentFixed);
    auto *extent = new QGridLayout;
    extent->addWidget(new QLabel(QStringLiteral("Min X:"), this), 0, 0);
    extent->addWidget(eMinX, 0, 1);
    extent->addWidget(new QLabel(QStringLiteral("Max X:"), this), 0, 2);
    extent->addWidget(eMaxX, 0, 3);
    extent->addWidget(new QLabel(QStringLiteral("Min Y:"), this), 1, 0);
    extent->addWidget(eMinY, 1, 1);
    extent->addWidget(new QLabel(QStringLiteral("Max Y:"), this), 1, 2);
    extent->addWidget(eMaxY, 1, 3);
    form->addRow(extent);
    form->addRow(QStringLiteral("Extent buffer (m):"), eBuffer);
    form->addRow(lInfo);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bConfig);
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);

    auto enableExtent = [this] {
        for (QDoubleSpinBox *e : {eMinX, eMaxX, eMinY, eMaxY})
            e->setEnabled(cbExtentFixed->isChecked());
    };
    connect(cbExtentFixed, &QCheckBox::toggled, this, enableExtent);
    enableExtent();
    connect(bConfig, &QPushButton::clicked, this, [this] { ConfigClick(); });
    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfDatasetEditor::SetDataset(TekKvDataset *ADataset)
{
    FDataset = ADataset;
    if (!FDataset)
        return;
    eName->setText(FDataset->DatasetName());
    cbSource->clear();
    cbSource->addItem(QString());
    if (TekKalvoraSourceManager *sources = KalvoraSourceManager())
        for (int i = 0; i < sources->Count(); ++i) {
            TekKvSource *s = sources->Items(i);
            if (FDataset->SourceTypeSet().contains(s->SourceType())
                && (FDataset->SourceSubTypeSet().isEmpty()
                    || FDataset->SourceSubTypeSet().contains(s->SourceSubType())))
                cbSource->addItem(s->SourceName());
        }
    int at = cbSource->findText(FDataset->SourceName(), Qt::MatchFixedString);
    if (at < 0 && !FDataset->SourceName().isEmpty()) {
        cbSource->addItem(FDataset->SourceName());
        at = cbSource->count() - 1;
    }
    cbSource->setCurrentIndex(std::max(at, 0));
    cbExtentFixed->setChecked(FDataset->ExtentIsFixed());
    const TqmExtent &e = FDataset->GetExtent();
    eMinX->setValue(e.MinX());
    eMaxX->setValue(e.MaxX());
    eMinY->setValue(e.MinY());
    eMaxY->setValue(e.MaxY());
    eBuffer->setValue(FDataset->ExtentBuffer());
    lInfo->setText(FDataset->TypeAsString() + QStringLiteral(": ") + FDataset->GetInfoString());
    bConfig->setEnabled(FDataset->GetConfigEditorEnabled());
}

bool TfDatasetEditor::Validate()
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    const QString typed = eName->text().trimmed();
    // The name is kept without slashes (Apply drops them).
    const QString name = QString(typed).remove(u'/');
    if (name.isEmpty()) {
        AskUser(QStringLiteral("Enter a dataset name!"), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        eName->setFocus();
        return false;
    }
    if (m && m->DatasetNameExists(name, FDataset)) {
        AskUser(QStringLiteral("A dataset named ") + name + QStringLiteral(" already exists!"), TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
        eName->setFocus();
        return false;
    }
    if (name.contains(u'\\')) {
        AskUser(QStringLiteral("Dataset name can not contain the character '\\'"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        eName->setFocus();
        return false;
    }
    if (cbExtentFixed->isChecked() && (eMinX->value() >= eMaxX->value() || eMinY->value() >= eMaxY->value())) {
        AskUser(QStringLiteral("The extent minimum must be less than its maximum!"), TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
        eMinX->setFocus();
        return false;
    }
    return true;
}

void TfDatasetEditor::Apply()
{
    if (!FDataset)
        return;
    const QString oldName = FDataset->DatasetName();
    const QString newName = eName->text().trimmed().remove(u'\\').remove(u'/');
    if (FDataset->SourceName() != cbSource->currentText()) {
        FDataset->SetSourceName(cbSource->currentText());
        FDataset->SetMetaDataMustUpdate(true);
        FDataset->SetHasBeenChanged(true);
    }
    const bool fixed = cbExtentFixed->isChecked();
    TqmExtent &e = FDataset->ExtentFixed();
    if (fixed != FDataset->ExtentIsFixed()
        || (fixed
            && (e.MinX() != eMinX->value() || e.MaxX() != eMaxX->value() || e.MinY() != eMinY->value()
                || e.MaxY() != eMaxY->value()))
        || FDataset->ExtentBuffer() != eBuffer->value())
        FDataset->SetHasBeenChanged(true);
    FDataset->SetExtentIsFixed(fixed);
    if (fixed) {
        e.SetMinX(eMinX->value());
        e.SetMaxX(eMaxX->value());
        e.SetMinY(eMinY->value());
        e.SetMaxY(eMaxY->value());
    }
    FDataset->SetExtentBuffer(eBuffer->value());
    if (newName != oldName) {
        if (TekKalvoraDatasetManager *m = KalvoraDatasetManager(); m && !oldName.isEmpty()) {
            std::vector<IekKvDatasetClient *> clients;
            m->GetDatasetClients(oldName, clients);
            for (IekKvDatasetClient *c : clients)
                c->RenameDataset(oldName, newName);
        }
        FDataset->SetDatasetName(newName);
    }
}

void TfDatasetEditor::OKClick()
{
    if (!Validate())
        return;
    Apply();
    accept();
}

void TfDatasetEditor::ConfigClick()
{
    if (!FDataset)
        return;
    // The configuration reads the chosen source.
    if (FDataset->SourceName() != cbSource->currentText()) {
        FDataset->SetSourceName(cbSource->currentText());
        FDataset->SetMetaDataMustUpdate(true);
        FDataset->SetHasBeenChanged(true);
    }
    if (FDataset->ShowConfigEditor())
        SetDataset(FDataset);
}

// ---- Installation -------------------------------------------------------------------------

bool ShowDatasetEditorDialog(TekKvDataset *ADataset)
{
    TfDatasetEditor dlg;
    dlg.SetDataset(ADataset);
    return dlg.exec() == QDialog::Accepted;
}

bool SelectDatasetDialog(TekKvDatasetType &AType, const TekKvDatasetTypeSet &ATypes, const QString &APreSelect,
                         QString &ADatasetName)
{
    TfKalvoraDatasetManagerEditor dlg;
    dlg.SetAllowChangeSorting(false);
    dlg.SetDatasetTypeSet(ATypes);
    if (AType != TekKvDatasetType::dstNone)
        dlg.SetDatasetType(AType);
    dlg.SetPreSelectDataset(APreSelect);
    if (dlg.exec() != QDialog::Accepted || dlg.DatasetName().isEmpty())
        return false;
    ADatasetName = dlg.DatasetName();
    if (const TekKvDataset *d = dlg.SelectedDataset())
        AType = d->DatasetType();
    return true;
}

void ShowDatasetManagerDialog()
{
    TfKalvoraDatasetManagerEditor dlg;
    dlg.SetAllowChangeSorting(true);
    dlg.SetShowCloseButton(true);
    dlg.exec();
}

#include "kvDatasetGridEditors.h"

#include "kvDatasetGrid.h"
#include "kvDatasetGrid3D.h"
#include "kvDatasetGridTS.h"
#include "kvUserQuestion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
QSpinBox *IntEdit(QWidget *AParent, int AMin)
{
    auto *e = new QSpinBox(AParent);
    e->setRange(AMin, 1000000000);
    return e;
}

QHBoxLayout *OkCancel(QPushButton *AOK, QPushButton *ACancel, QPushButton *AExtra = nullptr)
{
    auto *l = new QHBoxLayout;
    if (AExtra)
        l->addWidget(AExtra);
    l->addStretch();
    l->addWidget(AOK);
    l->addWidget(ACancel);
    AOK->setDefault(true);
    return l;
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
    setWindowTitle(QStringLiteral("Grid Dataset"));
    setObjectName(QStringLiteral("fKalvoraDatasetGridEditor"));
    lSource = new QLabel(this);
    lSource->setWordWrap(true);
    eModelID = IntEdit(this, -1);
    eGridID = IntEdit(this, -1);
    eBandID = IntEdit(this, -1);
    cbStep = new QComboBox(this);
    eItem = IntEdit(this, 0);
    eLayer = IntEdit(this, 0);
    lInfo = new QLabel(this);
    imgPreview = new QLabel(this);
    imgPreview->setFixedSize(300, 300);
    bUpdate = new QPushButton(QStringLiteral("Update Preview"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Source:"), lSource);
    form->addRow(QStringLiteral("Model ID:"), eModelID);
    form->addRow(QStringLiteral("Grid ID:"), eGridID);
    form->addRow(QStringLiteral("Band ID:"), eBandID);
    form->addRow(QStringLiteral("Time step:"), cbStep);
    form->addRow(QStringLiteral("Item:"), eItem);
    form->addRow(QStringLiteral("Layer:"), eLayer);
    form->addRow(lInfo);
    form->addRow(imgPreview);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(OkCancel(bOK, bCancel, bUpdate));
    connect(bUpdate, &QPushButton::clicked, this, [this] { UpdateClick(); });
    connect(bOK, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfKalvoraDatasetGridEditor::SetDataset(TekKvDatasetGrid *ADataset)
{
    FDataset = ADataset;
    if (!FDataset)
        return;
    lSource->setText(SourceText(FDataset));
    const TekKvSource *s = FDataset->GetSource();
    const TekKvSourceType t = s ? s->SourceType() : TekKvSourceType::stNone;
    const bool modelDB =
        t == TekKvSourceType::stAccess || t == TekKvSourceType::stFirebird || t == TekKvSourceType::stMSSQL;
    const bool steps = t == TekKvSourceType::stCSV || t == TekKvSourceType::stDFS;
    eModelID->setValue(FDataset->ModDBModelID);
    eGridID->setValue(FDataset->ModDBGridID);
    eBandID->setValue(FDataset->ModDBBandID);
    for (QWidget *w : std::initializer_list<QWidget *>{eModelID, eGridID, eBandID})
        w->setEnabled(modelDB);
    cbStep->clear();
    if (steps) {
        TekGridTimeStepList list;
        FDataset->GetData(list);
        for (const auto &step : list)
            cbStep->addItem(step->Text.isEmpty() ? step->Filename : step->Text, step->StepIndex);
    }
    cbStep->setCurrentIndex(cbStep->findData(FDataset->DFSStepIndex));
    cbStep->setEnabled(steps);
    eItem->setValue(FDataset->DFSItemIndex);
    eLayer->setValue(FDataset->DFSLayerIndex);
    eItem->setEnabled(t == TekKvSourceType::stDFS);
    eLayer->setEnabled(t == TekKvSourceType::stDFS);
    ShowInfo();
}

void TfKalvoraDatasetGridEditor::ShowInfo()
{
    lInfo->setText(FDataset ? FDataset->GetInfoString() : QString());
    imgPreview->setPixmap(FDataset ? QPixmap::fromImage(FDataset->PreviewBitmap()) : QPixmap());
}

void TfKalvoraDatasetGridEditor::Apply()
{
    if (!FDataset)
        return;
    const int step = cbStep->currentIndex() >= 0 ? cbStep->currentData().toInt() : FDataset->DFSStepIndex;
    const bool changed = FDataset->ModDBModelID != eModelID->value() || FDataset->ModDBGridID != eGridID->value()
                         || FDataset->ModDBBandID != eBandID->value() || FDataset->DFSStepIndex != step
                         || FDataset->DFSItemIndex != eItem->value() || FDataset->DFSLayerIndex != eLayer->value();
    FDataset->ModDBModelID = eModelID->value();
    FDataset->ModDBGridID = eGridID->value();
    FDataset->ModDBBandID = eBandID->value();
    FDataset->DFSStepIndex = step;
    FDataset->DFSItemIndex = eItem->value();
    FDataset->DFSLayerIndex = eLayer->value();
    if (changed) {
        FDataset->SetMetaDataMustUpdate(true);
        FDataset->SetHasBeenChanged(true);
    }
}

void TfKalvoraDatasetGridEditor::UpdateClick()
{
    Apply();
    if (FDataset)
        FDataset->UpdateMetaData();
    ShowInfo();
}

// ---- 3D Grid Dataset ----------------------------------------------------------------------

TfKalvoraDatasetGrid3DEditor::TfKalvoraDatasetGrid3DEditor(QWidget *AParent) : QDialog(AParent)
{
    setWindowTitle(QStringLiteral("3D Grid Dataset"));
    setObjectName(QStringLiteral("fKalvoraDatasetGrid3DEditor"));
    lSource = new QLabel(this);
    lSource->setWordWrap(true);
    lInfo = new QLabel(this);
    imgPreview = new QLabel(this);
    imgPreview->setFixedSize(300, 300);
    bUpdate = new QPushButton(QStringLiteral("Update Preview"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Source:"), lSource);
    form->addRow(lInfo);
    form->addRow(imgPreview);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(OkCancel(bOK, bCancel, bUpdate));
    connect(bUpdate, &QPushButton::clicked, this, [this] { UpdateClick(); });
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfKalvoraDatasetGrid3DEditor::SetDataset(TekKvDatasetGrid3D *ADataset)
{
    FDataset = ADataset;
    lSource->setText(SourceText(FDataset));
    ShowInfo();
}

void TfKalvoraDatasetGrid3DEditor::ShowInfo()
{
    lInfo->setText(FDataset ? FDataset->GetInfoString() : QString());
    imgPreview->setPixmap(FDataset ? QPixmap::fromImage(FDataset->PreviewBitmap()) : QPixmap());
}

void TfKalvoraDatasetGrid3DEditor::UpdateClick()
{
    if (FDataset)
        FDataset->UpdateMetaData();
    ShowInfo();
}

// ---- Grid Time Series Dataset -------------------------------------------------------------

TfKalvoraDatasetGridTSEditor::TfKalvoraDatasetGridTSEditor(QWidget *AParent) : QDialog(AParent)
{
    setWindowTitle(QStringLiteral("Grid Time Series Dataset"));
    setObjectName(QStringLiteral("fKalvoraDatasetGridTSEditor"));
    lSource = new QLabel(this);
    lSource->setWordWrap(true);
    cbUseAllSteps = new QCheckBox(QStringLiteral("Use all time steps"), this);
    eFirstStep = IntEdit(this, 0);
    eLastStep = IntEdit(this, 0);
    eItem = IntEdit(this, 0);
    eLayer = IntEdit(this, 0);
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
    form->addRow(cbUseAllSteps);
    form->addRow(QStringLiteral("First step:"), eFirstStep);
    form->addRow(QStringLiteral("Last step:"), eLastStep);
    form->addRow(QStringLiteral("Item:"), eItem);
    form->addRow(QStringLiteral("Layer:"), eLayer);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(lvSteps, 1);
    main->addWidget(lInfo);
    main->addLayout(OkCancel(bOK, bCancel));
    auto enable = [this] {
        eFirstStep->setEnabled(!cbUseAllSteps->isChecked());
        eLastStep->setEnabled(!cbUseAllSteps->isChecked());
    };
    connect(cbUseAllSteps, &QCheckBox::toggled, this, enable);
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
    eFirstStep->setValue(FDataset->FirstStep);
    eLastStep->setValue(FDataset->LastStep);
    eItem->setValue(FDataset->ItemIndex);
    eLayer->setValue(FDataset->LayerIndex);
    const TekKvSource *s = FDataset->GetSource();
    const bool dfs = s && s->SourceType() == TekKvSourceType::stDFS;
    eItem->setEnabled(dfs);
    eLayer->setEnabled(dfs);
    FillSteps();
}

void TfKalvoraDatasetGridTSEditor::FillSteps()
{
    lvSteps->setRowCount(0);
    if (!FDataset)
        return;
    TekGridTimeStepList list;
    FDataset->GetData(list, true, 0, 0);
    for (const auto &step : list) {
        const int row = lvSteps->rowCount();
        lvSteps->insertRow(row);
        lvSteps->setItem(row, 0, new QTableWidgetItem(QString::number(step->StepIndex)));
        lvSteps->setItem(row, 1, new QTableWidgetItem(step->DateTime.toString(Qt::ISODate)));
        lvSteps->setItem(row, 2, new QTableWidgetItem(step->Text.isEmpty() ? step->Filename : step->Text));
    }
    lInfo->setText(FDataset->GetInfoString());
}

bool TfKalvoraDatasetGridTSEditor::Validate()
{
    if (!cbUseAllSteps->isChecked() && eFirstStep->value() > eLastStep->value()) {
        AskUser(QStringLiteral("The first step must not be after the last step!"), TMsgDlgType::mtError,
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
    const bool changed = FDataset->UseAllSteps != cbUseAllSteps->isChecked()
                         || FDataset->FirstStep != eFirstStep->value() || FDataset->LastStep != eLastStep->value()
                         || FDataset->ItemIndex != eItem->value() || FDataset->LayerIndex != eLayer->value();
    FDataset->UseAllSteps = cbUseAllSteps->isChecked();
    FDataset->FirstStep = eFirstStep->value();
    FDataset->LastStep = eLastStep->value();
    FDataset->ItemIndex = eItem->value();
    FDataset->LayerIndex = eLayer->value();
    if (changed) {
        FDataset->SetMetaDataMustUpdate(true);
        FDataset->SetHasBeenChanged(true);
    }
}

void TfKalvoraDatasetGridTSEditor::OKClick()
{
    if (!Validate())
        return;
    Apply();
    accept();
}

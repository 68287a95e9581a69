#include "kvVoxelsDataForms.h"

#include "kvCapabilities.h"
#include "kvLog.h"
#include "qmRegistry.h"
#include "qmSymbolsEditor.h"
#include "qmVoxels.h"
#include "dataset/kvClientDataSet.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const QString kVoxelsFormsGeneralKey = QStringLiteral("\\GeneralSettings");
}

// ---------------------------------------------------------------- status

TfKvVoxelsEditorFormStatus::TfKvVoxelsEditorFormStatus(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKvVoxelsEditorFormStatus"));
    setWindowTitle(QStringLiteral("Voxel Editor Status"));
    setWindowFlag(Qt::Tool);
    setMinimumSize(400, 240);
    setMaximumWidth(640);
    auto *v = new QVBoxLayout(this);
    lCount = new QLabel(QStringLiteral("Count:"), this);
    lVolume = new QLabel(QStringLiteral("Volume:"), this);
    v->addWidget(lCount);
    v->addWidget(lVolume);
    mLog = new QPlainTextEdit(this);
    mLog->setReadOnly(true);
    mLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    v->addWidget(mLog, 1);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfKvVoxelsEditorFormStatus::~TfKvVoxelsEditorFormStatus()
{
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvVoxelsEditorFormStatus"), QStringLiteral("Destroy"));
    }
}

void TfKvVoxelsEditorFormStatus::SetKvVoxels(TekKvVoxels *AValue)
{
    FKvVoxels = AValue;
    UpdateSelection();
}

void TfKvVoxelsEditorFormStatus::UpdateSelection()
{
    std::int64_t count = 0;
    double volume = 0;
    if (FKvVoxels) {
        const TqmVoxelDict &selected = FKvVoxels->Voxels().VoxelDictSelected();
        selected.ForEach([&](TqmVoxel *AVoxel) {
            ++count;
            volume += AVoxel->DX() * AVoxel->DY() * AVoxel->DZ();
        });
    }
    lCount->setText(QStringLiteral("Count: ") + QString::number(count));
    lVolume->setText(QStringLiteral("Volume: ") + QString::number(volume, 'g', 15));
}

void TfKvVoxelsEditorFormStatus::ShowStatusText(const QString &AText)
{
    mLog->appendPlainText(AText);
}

void TfKvVoxelsEditorFormStatus::VoxelSelectionChanged(TekKvVoxels *AKvVoxels)
{
    if (AKvVoxels == FKvVoxels)
        UpdateSelection();
}

void TfKvVoxelsEditorFormStatus::VoxelStatusText(TekKvVoxels *AKvVoxels, const QString &AText)
{
    if (AKvVoxels == FKvVoxels)
        ShowStatusText(AText);
}

void TfKvVoxelsEditorFormStatus::closeEvent(QCloseEvent *AEvent)
{
    if (OnBeforeClose)
        OnBeforeClose(this);
    QDialog::closeEvent(AEvent);
}

// ---------------------------------------------------------------- attribute rows

TfrKvVoxelsEditorFormAttribuFrame::TfrKvVoxelsEditorFormAttribuFrame(QWidget *AParent) : QFrame(AParent)
{
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(2, 2, 2, 2);
    cbUse = new QCheckBox(this);
    eName = new QLineEdit(this);
    eName->setReadOnly(true);
    eValue = new QLineEdit(this);
    cboSymbols = new TqmSymbolsCombo(this);
    cboSymbols->setMaxVisibleItems(20);
    bSymbols = new QPushButton(QStringLiteral("Symbols..."), this);
    h->addWidget(cbUse);
    h->addWidget(eName);
    h->addWidget(eValue);
    h->addWidget(cboSymbols, 1);
    h->addWidget(bSymbols);
    connect(cbUse, &QCheckBox::toggled, this, [this] {
        EnableDisable();
        if (OnChange)
            OnChange();
    });
    connect(cboSymbols, &QComboBox::activated, this, [this] { SymbolChosen(); });
    connect(bSymbols, &QPushButton::clicked, this, [this] {
        if (!FEntry)
            return;
        TqmRegistry *reg = ProgramRegistry();
        TfSymbolsEditor editor(this);
        editor.setWindowTitle(QStringLiteral("Symbol List Editor"));
        editor.SetLastDir(
            reg ? reg->GetValue(kVoxelsFormsGeneralKey, QStringLiteral("LastDirSymbols"), QDir::currentPath())
                : QDir::currentPath());
        editor.SetSymbols(&FEntry->Symbols());
        if (editor.exec() == QDialog::Accepted)
            cboSymbols->SetSymbols(&FEntry->Symbols());
        if (reg)
            reg->SetValue(kVoxelsFormsGeneralKey, QStringLiteral("LastDirSymbols"), editor.LastDir());
    });
    EnableDisable();
}

void TfrKvVoxelsEditorFormAttribuFrame::SetFieldSymbols(TekKvDatasetSymbol *AEntry, TDataSet *ADataSet)
{
    FEntry = AEntry;
    FDataSet = ADataSet;
    InitControls();
}

void TfrKvVoxelsEditorFormAttribuFrame::InitControls()
{
    if (!FEntry)
        return;
    cbUse->setChecked(false);
    eName->setText(FEntry->FieldName());
    cboSymbols->SetSymbols(&FEntry->Symbols());
    cboSymbols->SelectSymbol(FEntry->SymbolValue());
    eValue->clear();
    if (cboSymbols->Symbol())
        SymbolChosen();
    EnableDisable();
}

void TfrKvVoxelsEditorFormAttribuFrame::EnableDisable()
{
    for (QWidget *w : std::initializer_list<QWidget *>{eValue, cboSymbols, bSymbols})
        w->setEnabled(cbUse->isChecked());
}

void TfrKvVoxelsEditorFormAttribuFrame::SymbolChosen()
{
    const TqmSymbol *s = cboSymbols->Symbol();
    if (!s || !FEntry)
        return;
    using F = TFieldType;
    const int field = FDataSet ? FDataSet->FindFieldIndex(FEntry->FieldName()) : -1;
    const TFieldType type = field >= 0 ? FDataSet->FieldType(field) : F::ftInteger;
    if (kv::fieldtypes::Integers.contains(type))
        eValue->setText(QString::number(s->Value()));
    else if (kv::fieldtypes::Floats.contains(type))
        eValue->setText(QString::number(double(s->Value()), 'g', 15));
    else if (type == F::ftString || type == F::ftWideString)
        eValue->setText(s->Text());
    else
        eValue->clear();
}

bool TfrKvVoxelsEditorFormAttribuFrame::ReadControls(QString &AFieldName, QString &AValue) const
{
    if (!FEntry || !cbUse->isChecked())
        return false;
    AFieldName = FEntry->FieldName();
    AValue = eValue->text();
    return true;
}

void TfrKvVoxelsEditorFormAttribuFrame::ReadSettings()
{
    if (FEntry)
        if (const TqmSymbol *s = cboSymbols->Symbol())
            FEntry->SetSymbolValue(s->Value());
}

// ---------------------------------------------------------------- attributes form

TfKvVoxelsEditorFormParams::TfKvVoxelsEditorFormParams(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKvVoxelsEditorFormParams"));
    setWindowTitle(QStringLiteral("Attributes Editor"));
    setWindowFlag(Qt::Tool);
    auto *v = new QVBoxLayout(this);
    auto *titles = new QHBoxLayout;
    for (const char *t : {"Name", "Value", "Symbols (value)"})
        titles->addWidget(new QLabel(QString::fromLatin1(t), this));
    v->addLayout(titles);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget(scroll);
    FRowsLayout = new QVBoxLayout(inner);
    FRowsLayout->addStretch();
    scroll->setWidget(inner);
    v->addWidget(scroll, 1);
    auto *buttons = new QHBoxLayout;
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bApply->setDefault(true);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addStretch();
    buttons->addWidget(bApply);
    buttons->addWidget(bClose);
    v->addLayout(buttons);
    connect(bApply, &QPushButton::clicked, this, [this] { DoApply(); });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfKvVoxelsEditorFormParams::~TfKvVoxelsEditorFormParams()
{
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvVoxelsEditorFormParams"), QStringLiteral("Destroy"));
    }
}

void TfKvVoxelsEditorFormParams::SetKvVoxels(TekKvVoxels *AValue)
{
    FKvVoxels = AValue;
    if (FKvVoxels && FRows.empty()) {
        TekKvDatasetSymbols &entries = FKvVoxels->Edit_DatasetSymbols();
        for (int i = 0; i < entries.Count(); ++i) {
            auto *row = new TfrKvVoxelsEditorFormAttribuFrame(this);
            row->setObjectName(QStringLiteral("Frame") + QString::number(i));
            row->SetFieldSymbols(entries.Items(i), FKvVoxels->Voxels().ClientDataset());
            row->OnChange = [this] { UpdateApply(); };
            FRowsLayout->insertWidget(i, row);
            FRows.push_back(row);
        }
    }
    UpdateApply();
}

void TfKvVoxelsEditorFormParams::ReadControls(TqmVoxelFieldValues *AFieldValues) const
{
    if (!AFieldValues)
        return;
    for (const TfrKvVoxelsEditorFormAttribuFrame *row : FRows) {
        QString name, value;
        if (row->ReadControls(name, value))
            AFieldValues->Add(name, value);
    }
}

void TfKvVoxelsEditorFormParams::UpdateApply()
{
    bool ticked = false;
    for (const TfrKvVoxelsEditorFormAttribuFrame *row : FRows)
        ticked = ticked || row->cbUse->isChecked();
    const bool selected = FKvVoxels && FKvVoxels->Voxels().VoxelDictSelected().Count() > 0;
    bApply->setEnabled(ticked && selected);
    bApply->setToolTip(!ticked     ? QStringLiteral("Tick the attributes to write")
                       : !selected ? QStringLiteral("Select the voxels to write them into")
                                   : QString());
}

void TfKvVoxelsEditorFormParams::DoApply()
{
    if (!FKvVoxels)
        return;
    TqmVoxelFieldValues values;
    ReadControls(&values);
    if (values.Count() > 0)
        FKvVoxels->Edit_UpdateVoxelData(values);
}

void TfKvVoxelsEditorFormParams::VoxelSelectionChanged(TekKvVoxels *AKvVoxels)
{
    if (AKvVoxels == FKvVoxels)
        UpdateApply();
}

void TfKvVoxelsEditorFormParams::closeEvent(QCloseEvent *AEvent)
{
    if (OnBeforeClose)
        OnBeforeClose(this);
    for (TfrKvVoxelsEditorFormAttribuFrame *row : FRows)
        row->ReadSettings();
    QDialog::closeEvent(AEvent);
}

void InstallVoxelsDataForms()
{
    KvCapabilities().Provide(QString::fromLatin1(kvcap::VoxelAttributesForm));
    KvCapabilities().Provide(QString::fromLatin1(kvcap::VoxelStatusForm));
}

/*
 * Turns one clicked point of a voxel dataset into eye dropper settings: an attribute, an accepted
 * value range and a pick mode. Initialize binds the dialog to the caller's settings and looks up
 * the voxel at the point, FieldChosen reads the attribute there and shows the symbol page or the
 * range page, and Apply copies the controls into the settings and notifies the owner through
 * OnApply. FInitializing mutes the change handlers while code fills the controls, and FMustUpdate
 * holds OnApply back when nothing changed since the last apply. Initialize has to run first,
 * because without settings Apply returns at once.
 */
#include "kvVoxelsEyeDropEditor.h"
#include "qmHelp.h"

#include "kvObjectEditors.h"

#include "dataset/kvClientDataSet.h"
#include "kvKalvoraGlobal.h"
#include "kvVoxels.h"
#include "qmRegistry.h"
#include "qmSymbolsChart.h"
#include "qmVoxels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cfloat>
#include <cmath>

namespace {
// Added first, so index 0 of the attribute box means that no field is chosen; the tests below use
// the index, not this text.
const QString kVoxelsEyeDropNoField = QStringLiteral("(select field)");
}

TfKvVoxelsEyeDropEditor::TfKvVoxelsEyeDropEditor(QWidget *AParent) : QDialog(AParent)
{
    SetHelpContext(this, 10353);
    setObjectName(QStringLiteral("fKvVoxelsEyeDropEditor"));
    setWindowTitle(QStringLiteral("Pick Voxels Tool"));
    auto *main = new QVBoxLayout(this);
    auto *settings = new QGroupBox(QStringLiteral("Settings"), this);
    auto *sl = new QVBoxLayout(settings);
    cbUseProfile = new QCheckBox(QStringLiteral("Use Profile Buffer"), settings);
    sl->addWidget(cbUseProfile);
    auto *mode = new QGroupBox(QStringLiteral("Mode"), settings);
    auto *ml = new QHBoxLayout(mode);
    rbAll = new QRadioButton(QStringLiteral("All"), mode);
    rbGrow = new QRadioButton(QStringLiteral("Region Grow"), mode);
    ml->addWidget(rbAll);
    ml->addWidget(rbGrow);
    sl->addWidget(mode);
    main->addWidget(settings);

    auto *values = new QGroupBox(QStringLiteral("Value Selection"), this);
    auto *vl = new QVBoxLayout(values);
    auto *fl = new QFormLayout;
    cbField = new QComboBox(values);
    fl->addRow(QStringLiteral("Parameter"), cbField);
    vl->addLayout(fl);
    pcValues = new QStackedWidget(values);
    tsDiscrete = new QWidget(pcValues);
    auto *dl = new QVBoxLayout(tsDiscrete);
    dl->addWidget(new QLabel(QStringLiteral("Picked Symbol:"), tsDiscrete));
    auto *scroll = new QScrollArea(tsDiscrete);
    SymbolsChart = new TqmSymbolsChart(scroll);
    // The chart gets the address of FSymbols once; FieldChosen changes that list in place and
    // calls UpdateLegend to show the change.
    SymbolsChart->SetSymbols(&FSymbols);
    scroll->setWidget(SymbolsChart);
    scroll->setWidgetResizable(true);
    dl->addWidget(scroll);
    tsFloat = new QWidget(pcValues);
    auto *ff = new QFormLayout(tsFloat);
    ePickedValue = new QLineEdit(tsFloat);
    ePickedValue->setReadOnly(true);
    seValueMin = new QDoubleSpinBox(tsFloat);
    seValueMax = new QDoubleSpinBox(tsFloat);
    for (QDoubleSpinBox *s : {seValueMin, seValueMax}) {
        s->setDecimals(4);
        // Both limits are fully open here; FieldChosen narrows them so that the picked value lies
        // between them.
        s->setRange(-DBL_MAX, DBL_MAX);
    }
    ff->addRow(QStringLiteral("Picked Value:"), ePickedValue);
    ff->addRow(QStringLiteral("Min Value Limit:"), seValueMin);
    ff->addRow(QStringLiteral("Max Value Limit:"), seValueMax);
    pcValues->addWidget(tsDiscrete);
    pcValues->addWidget(tsFloat);
    pcValues->setCurrentWidget(tsFloat);
    vl->addWidget(pcValues);
    main->addWidget(values);

    auto *buttons = new QHBoxLayout;
    bUpdatePreview = new QPushButton(QStringLiteral("Update Preview"), this);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    buttons->addWidget(bUpdatePreview);
    buttons->addStretch();
    buttons->addWidget(bCancel);
    buttons->addWidget(bOK);
    main->addLayout(buttons);

    // toggled and valueChanged also fire when code sets a control, which is why Changed tests
    // FInitializing before it counts a change.
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(cbUseProfile), static_cast<QAbstractButton *>(rbAll),
                               static_cast<QAbstractButton *>(rbGrow)})
        connect(b, &QAbstractButton::toggled, this, [this] { Changed(); });
    for (QDoubleSpinBox *s : {seValueMin, seValueMax})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] { Changed(); });
    // Clearing and refilling the box in Initialize moves the current index too; the flag keeps
    // those moves from reading fields of a half-filled list.
    connect(cbField, &QComboBox::currentIndexChanged, this, [this] {
        if (!FInitializing)
            FieldChosen();
    });
    connect(bUpdatePreview, &QPushButton::clicked, this, [this] { Apply(); });
    connect(bOK, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    // Earlier previews have already written into the caller's settings, so the whole copy taken in
    // Initialize is put back.
    connect(bCancel, &QPushButton::clicked, this, [this] {
        if (FSettings)
            *FSettings = FBackup;
        reject();
    });
    // The dialog opens where the user left it.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfKvVoxelsEyeDropEditor::~TfKvVoxelsEyeDropEditor()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

void TfKvVoxelsEyeDropEditor::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // Enter confirms the pick when it can be confirmed, else closes.
    (bOK->isEnabled() ? bOK : bCancel)->setFocus();
}

void TfKvVoxelsEyeDropEditor::Initialize(TekKvVoxelsEyeDropSettings *ASettings, TekKvVoxels *ASrcVoxels,
                                         TekKvFenceProfile *AFenceProfile, double AEasting, double ANorthing,
                                         double AElevation)
{
    FInitializing = true;
    FSettings = ASettings;
    FSrcVoxels = ASrcVoxels;
    FFenceProfile = AFenceProfile;
    FEasting = AEasting;
    FNorthing = ANorthing;
    FElevation = AElevation;
    // Null when there is no dataset or no voxel at the point; FieldChosen then leaves the picked
    // value at 0.
    FSeed = ASrcVoxels ? ASrcVoxels->Voxels().GetVoxel(AEasting, ANorthing, AElevation) : nullptr;
    if (FSettings) {
        // The copy is taken before the controls can be applied, so it holds the settings as the
        // caller passed them.
        FBackup = *FSettings;
        cbUseProfile->setChecked(FSettings->UseProfile);
        (FSettings->EyeDropMode == TekVoxelsEyeDropMode::vedmGrow ? rbGrow : rbAll)->setChecked(true);
    }
    cbField->clear();
    cbField->addItem(kVoxelsEyeDropNoField);
    if (FSrcVoxels) {
        const TqmVoxels &v = FSrcVoxels->Voxels();
        // The columns the dataset uses for ID, X, Y, Z, DX, DY and DZ are left out of the list,
        // compared without regard to case.
        QStringList geometry;
        for (const QString &n : {v.FieldNameID(), v.FieldNameX(), v.FieldNameY(), v.FieldNameZ(), v.FieldNameDX(),
                                 v.FieldNameDY(), v.FieldNameDZ()})
            if (!n.isEmpty())
                geometry << n;
        for (const QString &name : FSrcVoxels->FieldNamesNum())
            if (!geometry.contains(name, Qt::CaseInsensitive))
                cbField->addItem(name);
    }
    cbField->setCurrentIndex(0);
    FInitializing = false;
    // Called by hand because the index handler was muted; at index 0 it clears what an earlier
    // pick left behind.
    FieldChosen();
    // Makes the first apply fire OnApply even when the user changes nothing.
    FMustUpdate = true;
}

// Reads the seed voxel's value of the chosen field and sets up the matching page. A field with a
// symbol list counts as discrete, another one gets the range page.
void TfKvVoxelsEyeDropEditor::FieldChosen()
{
    FInitializing = true;
    FSymbols.Clear();
    FValue = 0;
    FDiscrete = false;
    FFieldName = cbField->currentIndex() > 0 ? cbField->currentText() : QString();
    const TekKvDatasetSymbol *entry = nullptr;
    if (FSrcVoxels && !FFieldName.isEmpty()) {
        entry = FSrcVoxels->Edit_DatasetSymbols().GetDatasetSymbol(FFieldName);
        FDiscrete = entry != nullptr;
        TqmVoxels &v = FSrcVoxels->Voxels();
        // Makes the seed's record the current one of the dataset, so that the field read below
        // belongs to the clicked voxel.
        if (FSeed && v.ActivateVoxelRecord(FSeed->ID())) {
            TClientDataSet *ds = v.ClientDataset();
            const int field = ds->FindFieldIndex(FFieldName);
            // An unknown column or a null value leaves 0 as the picked value.
            if (field >= 0 && !ds->Fields(field).IsNull())
                FValue = ds->Fields(field).AsFloat();
        }
    }
    if (FDiscrete) {
        // The value is rounded to the nearest whole number before the lookup, so 2.9999 finds
        // symbol 3. Without a match FSymbols stays empty and UpdateEnabled blocks OK.
        if (const TqmSymbol *s = entry->Symbols().GetSymbol(std::int32_t(std::lround(FValue))))
            FSymbols.AddNew(s->Value(), s->Code(), s->Text(), s->Color());
        pcValues->setCurrentWidget(tsDiscrete);
        SymbolsChart->UpdateLegend();
    } else {
        pcValues->setCurrentWidget(tsFloat);
        ePickedValue->setText(FFieldName.isEmpty() ? QString() : QLocale().toString(FValue, 'f', 4));
        // The ranges come before the values because a spin box clamps: with 12.5 picked, a stored
        // minimum of 20 becomes 12.5, and the range still contains the pick.
        seValueMin->setRange(-DBL_MAX, FValue);
        seValueMax->setRange(FValue, DBL_MAX);
        if (FSettings) {
            seValueMin->setValue(FSettings->ValueMin);
            seValueMax->setValue(FSettings->ValueMax);
        }
    }
    FMustUpdate = true;
    FInitializing = false;
    UpdateEnabled();
}

void TfKvVoxelsEyeDropEditor::Changed()
{
    if (!FInitializing)
        FMustUpdate = true;
}

// OK needs a chosen field and, for a discrete one, a symbol found at the point. Without a dataset
// there is nothing to choose and OK stays enabled.
void TfKvVoxelsEyeDropEditor::UpdateEnabled()
{
    cbUseProfile->setEnabled(FFenceProfile != nullptr);
    bool ok = true;
    if (FSrcVoxels)
        ok = cbField->currentIndex() > 0 && !(FDiscrete && FSymbols.Count() == 0);
    bOK->setEnabled(ok);
    bCancel->setText(ok ? QStringLiteral("Cancel") : QStringLiteral("Close"));
    bOK->setToolTip(ok ? QString()
                       : (cbField->currentIndex() <= 0 ? QStringLiteral("Choose the attribute to pick by")
                                                       : QStringLiteral("No symbol was picked at this point")));
}

// Writes the settings on each call, but calls the owner back just when something has changed since
// the last time.
void TfKvVoxelsEyeDropEditor::Apply()
{
    if (!FSettings)
        return;
    TekKvVoxelsEyeDropSettings &s = *FSettings;
    s.SrcVoxels = FSrcVoxels;
    s.UseProfile = cbUseProfile->isChecked();
    s.EyeDropMode = rbGrow->isChecked() ? TekVoxelsEyeDropMode::vedmGrow : TekVoxelsEyeDropMode::vedmAll;
    s.FieldName = FFieldName;
    s.Value = FValue;
    if (FDiscrete) {
        // A discrete pick accepts the one symbol, so both limits equal its value.
        s.ValueMin = s.ValueMax = FValue;
    } else {
        s.ValueMin = seValueMin->value();
        s.ValueMax = seValueMax->value();
    }
    s.SeedEasting = FEasting;
    s.SeedNorthing = FNorthing;
    s.SeedElevation = FElevation;
    // Lowered before the callback, so an Apply reached from inside OnApply does not fire it again.
    if (FMustUpdate) {
        FMustUpdate = false;
        if (OnApply)
            OnApply(this);
    }
}

void InstallVoxelsEyeDropEditor()
{
    KvObjectEditors().RegisterPartOf<TekKvVoxelsPickRequest>(
        TekKvVoxelsPickRequest::Key(), [](TekKvVoxelsPickRequest *APick, const TekKvApplyEvent &AOnApply) -> QObject * {
            auto *dialog = new TfKvVoxelsEyeDropEditor;
            // Apply shows the owner what the settings pick while the dialog stays open.
            if (AOnApply)
                dialog->OnApply = [AOnApply](TfKvVoxelsEyeDropEditor *) { AOnApply(); };
            // No fence profile is passed, so UpdateEnabled disables the profile box for dialogs
            // opened this way.
            dialog->Initialize(APick->Settings, APick->Voxels, nullptr, APick->Easting, APick->Northing,
                               APick->Elevation);
            return dialog;
        });
}

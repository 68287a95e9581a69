/*
 * Turns a clicked point on a 3D grid into eye-dropper settings. Initialize comes first: it looks
 * up the node at the point, loads the controls from the settings and keeps a copy of them, and
 * Apply later writes through the pointer taken there. Changes of the controls end in Changed,
 * which marks the choice as new; Apply fires OnApply when that mark is set and then clears it. OK
 * applies and accepts, while Cancel copies the backup back into the settings and rejects.
 * UpdateEnabled derives the state of the buttons from the mode, the profile and the picked symbol.
 */
#include "kvGrid3DEyeDropEditor.h"
#include "qmHelp.h"

#include "kvGrid3D.h"
#include "kvKalvoraGlobal.h"
#include "qmGrid.h"
#include "qmRegistry.h"
#include "qmSymbolsChart.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cfloat>
#include <cmath>

TfKvGrid3DEyeDropEditor::TfKvGrid3DEyeDropEditor(QWidget *AParent) : QDialog(AParent)
{
    SetHelpContext(this, 10353);
    setObjectName(QStringLiteral("fKvGrid3DEyeDropEditor"));
    setWindowTitle(QStringLiteral("Pick Grid Nodes Tool"));
    auto *main = new QVBoxLayout(this);

    auto *settings = new QGroupBox(QStringLiteral("Settings"), this);
    auto *settingsLayout = new QVBoxLayout(settings);
    cbUseProfile = new QCheckBox(QStringLiteral("Use Profile Buffer"), settings);
    settingsLayout->addWidget(cbUseProfile);
    main->addWidget(settings);

    // Radio buttons exclude each other among the children of one parent. The separate group boxes
    // therefore keep the choice of the mode independent of the choice of the region grow mode
    // below.
    auto *mode = new QGroupBox(QStringLiteral("Mode"), this);
    auto *modeLayout = new QHBoxLayout(mode);
    rbAll = new QRadioButton(QStringLiteral("All"), mode);
    rbGrow = new QRadioButton(QStringLiteral("Region Grow"), mode);
    modeLayout->addWidget(rbAll);
    modeLayout->addWidget(rbGrow);
    main->addWidget(mode);

    gbGrowMode = new QGroupBox(QStringLiteral("Region Grow Mode"), this);
    auto *growLayout = new QVBoxLayout(gbGrowMode);
    rbFace = new QRadioButton(QStringLiteral("Face"), gbGrowMode);
    rbFaceEdge = new QRadioButton(QStringLiteral("Face, Edge"), gbGrowMode);
    rbFaceEdgeCorner = new QRadioButton(QStringLiteral("Face, Edge, Corner"), gbGrowMode);
    growLayout->addWidget(rbFace);
    growLayout->addWidget(rbFaceEdge);
    growLayout->addWidget(rbFaceEdgeCorner);
    main->addWidget(gbGrowMode);

    auto *values = new QGroupBox(QStringLiteral("Value Selection"), this);
    auto *valuesLayout = new QVBoxLayout(values);
    pcValues = new QStackedWidget(values);
    tsDiscrete = new QWidget(pcValues);
    auto *discreteLayout = new QVBoxLayout(tsDiscrete);
    discreteLayout->addWidget(new QLabel(QStringLiteral("Picked Symbol:"), tsDiscrete));
    auto *scroll = new QScrollArea(tsDiscrete);
    SymbolsChart = new TqmSymbolsChart(scroll);
    // The chart gets the address of the member, so Initialize can clear and refill FSymbols and
    // needs no more than UpdateLegend to show the new symbol.
    SymbolsChart->SetSymbols(&FSymbols);
    scroll->setWidget(SymbolsChart);
    scroll->setWidgetResizable(true);
    discreteLayout->addWidget(scroll);
    tsFloat = new QWidget(pcValues);
    auto *floatLayout = new QFormLayout(tsFloat);
    ePickedValue = new QLineEdit(tsFloat);
    ePickedValue->setReadOnly(true);
    seValueMin = new QDoubleSpinBox(tsFloat);
    seValueMax = new QDoubleSpinBox(tsFloat);
    // The range stays open here because no value has been picked yet; Initialize narrows it around
    // the picked value.
    for (QDoubleSpinBox *s : {seValueMin, seValueMax}) {
        s->setDecimals(4);
        s->setRange(-DBL_MAX, DBL_MAX);
    }
    floatLayout->addRow(QStringLiteral("Picked Value:"), ePickedValue);
    floatLayout->addRow(QStringLiteral("Min Value Limit:"), seValueMin);
    floatLayout->addRow(QStringLiteral("Max Value Limit:"), seValueMax);
    pcValues->addWidget(tsDiscrete);
    pcValues->addWidget(tsFloat);
    valuesLayout->addWidget(pcValues);
    main->addWidget(values);

    auto *buttons = new QHBoxLayout;
    auto *warning = new QLabel(QStringLiteral("If value boundaries been set. Unwanted results may occur"), this);
    warning->setStyleSheet(QStringLiteral("color: red"));
    buttons->addWidget(warning);
    buttons->addStretch();
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    buttons->addWidget(bCancel);
    buttons->addWidget(bOK);
    main->addLayout(buttons);

    for (QAbstractButton *b :
         {static_cast<QAbstractButton *>(cbUseProfile), static_cast<QAbstractButton *>(rbFace),
          static_cast<QAbstractButton *>(rbFaceEdge), static_cast<QAbstractButton *>(rbFaceEdgeCorner)})
        connect(b, &QAbstractButton::toggled, this, [this] { Changed(); });
    // The mode also decides whether the face, edge and corner choices can be used, so these two
    // buttons refresh the enabled states as well as marking the change.
    for (QRadioButton *b : {rbAll, rbGrow})
        connect(b, &QAbstractButton::toggled, this, [this] {
            Changed();
            UpdateEnabled();
        });
    for (QDoubleSpinBox *s : {seValueMin, seValueMax})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] { Changed(); });
    connect(bOK, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { CancelClicked(); });
    // The dialog opens where the user left it.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfKvGrid3DEyeDropEditor::~TfKvGrid3DEyeDropEditor()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

void TfKvGrid3DEyeDropEditor::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // Enter confirms the pick when it can be confirmed, else closes.
    (bOK->isEnabled() ? bOK : bCancel)->setFocus();
}

// Can be called again for another point: the picked value, the symbol list and the node flag are
// reset before the new node is looked up. The grid, the profile and the settings are kept as plain
// pointers and must outlive their use by the dialog.
void TfKvGrid3DEyeDropEditor::Initialize(TekKvGrid3DEyeDropSettings *ASettings, TekKvGrid3D *ASrcGrid,
                                         TekKvFenceProfile *AFenceProfile, double AEasting, double ANorthing,
                                         double AElevation)
{
    // While this is set, the signals sent by the setters below pass through Changed without
    // effect.
    FInitializing = true;
    FSettings = ASettings;
    FSrcGrid = ASrcGrid;
    FFenceProfile = AFenceProfile;
    FEasting = AEasting;
    FNorthing = ANorthing;
    FElevation = AElevation;
    FValue = 0;
    FNodeValid = false;
    FSymbols.Clear();
    // A fresh pick counts as a change, so the first Apply fires OnApply even when the user touches
    // no control.
    FMustUpdate = true;
    // Stored numbers without a button of their own fall back: a mode other than gedmGrow selects
    // "All", and a grow mode other than 1 or 2 selects "Face".
    if (FSettings) {
        cbUseProfile->setChecked(FSettings->UseProfile);
        (FSettings->EyeDropMode == int(TekGrid3DEyeDropMode::gedmGrow) ? rbGrow : rbAll)->setChecked(true);
        const int grow = FSettings->GrowMode;
        (grow == 2 ? rbFaceEdgeCorner : grow == 1 ? rbFaceEdge : rbFace)->setChecked(true);
    }
    if (FSrcGrid && FSrcGrid->Grid()) {
        const TGrid &g = *FSrcGrid->Grid();
        const bool discrete = g.Discrete();
        pcValues->setCurrentWidget(discrete ? tsDiscrete : tsFloat);
        FIndexX = g.GetValueColumn(AEasting);
        FIndexY = g.GetValueRow(ANorthing);
        // A grid with one layer uses layer 0 whatever the clicked elevation is, so a point above
        // or below it still finds its node.
        FIndexZ = g.NumNodesZ() == 1 ? 0 : g.GetValueLayer(AElevation);
        // The indexes may lie outside the grid, so they are checked before GetValue. When the
        // check fails, FValue stays 0 and FNodeValid stays false.
        if (!g.Empty() && g.HasValues() && g.NodeIndexValid(FIndexX, FIndexY, FIndexZ)) {
            FNodeValid = true;
            FValue = g.GetValue(FIndexX, FIndexY, FIndexZ);
            // Symbol numbers are held as doubles and rounded before the lookup, so 2.9999 finds
            // symbol 3. An unknown number leaves FSymbols empty, which disables OK.
            if (discrete) {
                if (const TqmSymbol *s = FSrcGrid->Symbols()->GetSymbol(std::int32_t(std::nearbyint(FValue))))
                    FSymbols.AddNew(s->Value(), s->Code(), s->Text(), s->Color());
            } else {
                ePickedValue->setText(QLocale().toString(FValue, 'f', 4));
                // The ranges are set before the stored limits, so the spin boxes clamp those
                // limits to the picked value. With 12.5 picked, a stored maximum of 10 becomes
                // 12.5 and a stored minimum of 20 also becomes 12.5.
                seValueMax->setMinimum(FValue);
                seValueMax->setMaximum(DBL_MAX);
                seValueMin->setMaximum(FValue);
                seValueMin->setMinimum(-DBL_MAX);
                if (FSettings) {
                    seValueMax->setValue(FSettings->ValueMax);
                    seValueMin->setValue(FSettings->ValueMin);
                }
            }
        }
    }
    SymbolsChart->UpdateLegend();
    // Needs the grid and FSymbols in their final state, because both decide whether OK is enabled.
    UpdateEnabled();
    // Nothing above writes to the settings, so this copy still holds what the caller passed in.
    if (FSettings)
        FBackup.Assign(*FSettings);
    FInitializing = false;
}

void TfKvGrid3DEyeDropEditor::Changed()
{
    if (!FInitializing)
        FMustUpdate = true;
}

void TfKvGrid3DEyeDropEditor::UpdateEnabled()
{
    cbUseProfile->setEnabled(FFenceProfile != nullptr);
    const bool grow = rbGrow->isChecked();
    gbGrowMode->setEnabled(grow);
    for (QRadioButton *b : {rbFace, rbFaceEdge, rbFaceEdgeCorner})
        b->setEnabled(grow);
    const bool discrete = FSrcGrid && FSrcGrid->Grid() && FSrcGrid->Grid()->Discrete();
    // A discrete grid needs a picked symbol to match against. Without one there is nothing to
    // confirm, and the remaining button reads "Close" instead of "Cancel".
    const bool ok = !(discrete && FSymbols.Count() == 0);
    bOK->setEnabled(ok);
    bCancel->setText(ok ? QStringLiteral("Cancel") : QStringLiteral("Close"));
}

// The settings are written on each call, but OnApply fires only after a change. It runs last, so
// the callback reads settings that are already complete.
void TfKvGrid3DEyeDropEditor::Apply()
{
    if (!FSettings)
        return;
    TekKvGrid3DEyeDropSettings &s = *FSettings;
    s.UseProfile = cbUseProfile->isChecked();
    s.EyeDropMode = int(rbGrow->isChecked() ? TekGrid3DEyeDropMode::gedmGrow : TekGrid3DEyeDropMode::gedmAll);
    s.GrowMode = rbFaceEdgeCorner->isChecked() ? 2 : rbFaceEdge->isChecked() ? 1 : 0;
    s.Value = FValue;
    const bool discrete = FSrcGrid && FSrcGrid->Grid() && FSrcGrid->Grid()->Discrete();
    if (discrete) {
        // Symbols have no value range, so both limits collapse to the picked number.
        s.ValueMin = s.ValueMax = FValue;
    } else {
        s.ValueMin = seValueMin->value();
        s.ValueMax = seValueMax->value();
    }
    // The seed is the point and node found by Initialize; no control changes it.
    s.SeedEasting = FEasting;
    s.SeedNorthing = FNorthing;
    s.SeedElevation = FElevation;
    s.SeedIndexX = FIndexX;
    s.SeedIndexY = FIndexY;
    s.SeedIndexZ = FIndexZ;
    if (FMustUpdate) {
        if (OnApply)
            OnApply(this);
        // Cleared even when no OnApply is set, so a second Apply without a change does nothing
        // more than write the same settings.
        FMustUpdate = false;
    }
}

void TfKvGrid3DEyeDropEditor::OkClicked()
{
    Apply();
    accept();
}

// Takes back what earlier calls of Apply wrote. OnApply is not fired for the restored settings.
void TfKvGrid3DEyeDropEditor::CancelClicked()
{
    if (FSettings)
        FSettings->Assign(FBackup);
    reject();
}

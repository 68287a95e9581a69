/*
 * Turns the lithology layers of a wells object into points of the edited point set, from a dialog
 * that remembers its choices. The point set must be given through SetKvXYZPoints before Generate
 * runs. FormShow fills the wells list, the selected wells decide which symbols are offered, and
 * Generate reads both together with the radio buttons. The constructor and destructor exchange the
 * dialog's state with the program registry, while the symbol is stored apart because its list
 * depends on the wells.
 */
#include "kvXYZPointsEditorGenerator.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvWaitCursor.h"
#include "kvWells.h"
#include "kvXYZPoints.h"
#include "qmRegistry.h"
#include "qmSymbolsEditor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Adding the button to the layout of a group box makes that box its parent. Qt keeps radio buttons
// exclusive within one parent, so Up/Down and Top/Bottom work as two separate pairs.
QRadioButton *generatorRadio(const QString &AText, const char *AName, QLayout *ALayout)
{
    auto *rb = new QRadioButton(AText);
    rb->setObjectName(QString::fromLatin1(AName));
    ALayout->addWidget(rb);
    return rb;
}

} // namespace

TfKvXYZPointsEditorGenerator::TfKvXYZPointsEditorGenerator(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKvXYZPointsEditorGenerator"));
    setWindowTitle(QStringLiteral("XYZ Points Generator"));
    auto *target = new QGroupBox(QStringLiteral("Target Object"));
    target->setObjectName(QStringLiteral("gbTargetObject"));
    auto *tl = new QFormLayout(target);
    rbWells = new QRadioButton(QStringLiteral("Wells"));
    rbWells->setObjectName(QStringLiteral("rbWells"));
    rbWells->setChecked(true);
    cboWells = new QComboBox;
    cboWells->setObjectName(QStringLiteral("cboWells"));
    tl->addRow(rbWells, cboWells);
    cboSymbols = new TqmSymbolsCombo;
    cboSymbols->setObjectName(QStringLiteral("cboSymbols"));
    tl->addRow(QStringLiteral("Symbol:"), cboSymbols);
    auto *direction = new QGroupBox(QStringLiteral("Direction"));
    direction->setObjectName(QStringLiteral("rgDirection"));
    auto *dl = new QVBoxLayout(direction);
    rbUp = generatorRadio(QStringLiteral("Up"), "rbUp", dl);
    rbDown = generatorRadio(QStringLiteral("Down"), "rbDown", dl);
    rbDown->setChecked(true);
    auto *layer = new QGroupBox(QStringLiteral("Layer"));
    layer->setObjectName(QStringLiteral("rgLayer"));
    auto *ll = new QVBoxLayout(layer);
    rbTop = generatorRadio(QStringLiteral("Top"), "rbTop", ll);
    rbBottom = generatorRadio(QStringLiteral("Bottom"), "rbBottom", ll);
    rbBottom->setChecked(true);
    bOK = new QPushButton(QStringLiteral("OK"));
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"));
    bCancel->setObjectName(QStringLiteral("bCancel"));
    auto *choices = new QHBoxLayout;
    choices->addWidget(direction);
    choices->addWidget(layer);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    auto *top = new QVBoxLayout(this);
    top->addWidget(target);
    top->addLayout(choices);
    top->addLayout(buttons);
    connect(cboWells, &QComboBox::currentIndexChanged, this, [this] { RefreshSymbols(); });
    connect(bOK, &QPushButton::clicked, this, &TfKvXYZPointsEditorGenerator::bOKClick);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Called last, when the child widgets and their defaults exist. The symbol list is still empty
    // here, so the stored symbol is handled in FormShow.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
}

// The child widgets are still alive here, as QWidget deletes them after this body. Without a
// selected symbol the stored value and code stay as they were.
TfKvXYZPointsEditorGenerator::~TfKvXYZPointsEditorGenerator()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        const QString key = TqmRegistry::GetFormKeyName(this);
        reg->SetValue(key, this);
        if (const TqmSymbol *s = cboSymbols->Symbol()) {
            reg->SetValue(key, QStringLiteral("SymbolValue"), static_cast<int>(s->Value()));
            reg->SetValue(key, QStringLiteral("SymbolCode"), s->Code());
        }
    }
}

// The item data is a void pointer made from a TekKvObject pointer, so it must be cast back to
// exactly that type before the dynamic_cast; going straight to TekKvWells could give a wrong
// address. Null when nothing is selected.
TekKvWells *TfKvXYZPointsEditorGenerator::SelectedWells() const
{
    return cboWells->currentIndex() < 0
               ? nullptr
               : dynamic_cast<TekKvWells *>(static_cast<TekKvObject *>(cboWells->currentData().value<void *>()));
}

void TfKvXYZPointsEditorGenerator::FormShow()
{
    // Clearing and filling the list would run RefreshSymbols through the index signal on the way;
    // it is called once below instead.
    const QSignalBlocker block(cboWells);
    cboWells->clear();
    for (TekKvWells *w : TekKalvoraManager::GetKvObjectsOf<TekKvWells>())
        cboWells->addItem(w->DisplayName(), QVariant::fromValue(static_cast<void *>(static_cast<TekKvObject *>(w))));
    if (cboWells->count() > 0)
        cboWells->setCurrentIndex(0);
    RefreshSymbols();
    // The symbol chosen last time, when the list offers the same value with the same code.
    if (TqmRegistry *reg = ProgramRegistry()) {
        const QString key = TqmRegistry::GetFormKeyName(this);
        // -1 stands for "nothing stored", so a symbol with that value would not be restored.
        const int value = reg->GetValue(key, QStringLiteral("SymbolValue"), -1);
        const QString code = reg->GetValue(key, QStringLiteral("SymbolCode"), QString());
        if (value != -1 && !code.isEmpty())
            if (const TqmSymbol *s = cboSymbols->Symbols()->GetSymbol(value); s && s->Code() == code)
                cboSymbols->SelectSymbol(value);
    }
}

// Runs on each change of the wells selection and once from FormShow. The used symbols are updated
// first, so the list reflects the wells' present layers.
void TfKvXYZPointsEditorGenerator::RefreshSymbols()
{
    TekKvWells *wells = SelectedWells();
    if (wells) {
        wells->UpdateSymbolsUsed();
        cboSymbols->SetSymbols(wells->SymbolsUsed());
    } else {
        TqmSymbols none;
        cboSymbols->SetSymbols(&none);
    }
}

// Returns 0 without touching anything when no wells are selected or no point set was given.
int TfKvXYZPointsEditorGenerator::Generate()
{
    TekKvWells *wells = SelectedWells();
    if (!wells || !FKvXYZPoints)
        return 0;
    const kv::TWaitCursor busy;
    TekXYZEditSettings &settings = FKvXYZPoints->EditSettings();
    const bool interpAuto = settings.InterpAuto;
    // With automatic interpolation left on, inserting could interpolate for single points; it is
    // done once at the end instead.
    settings.InterpAuto = false;
    // Automatic interpolation is on again however this ends (a refused
    // insert raises).
    struct TRestore
    {
        TekXYZEditSettings &Settings;
        bool Value;
        ~TRestore() { Settings.InterpAuto = Value; }
    } restore{settings, interpAuto};
    int added = 0;
    if (const TqmSymbol *symbol = cboSymbols->Symbol()) {
        const QString code = symbol->Code();
        const bool down = rbDown->isChecked(), atTop = rbTop->isChecked();
        for (int s = 0; s < wells->StackCount(); ++s) {
            const TekKvCylinderStack *well = wells->Stacks(s);
            const TekKvCylinderLayerInfos *layers = well->CylinderLayerInfos();
            const int n = layers ? layers->Count() : 0;
            for (int k = 0; k < n; ++k) {
                // Down reads the layers by rising index, up by falling index: with n = 3 the order
                // is 0, 1, 2 or 2, 1, 0. The first match therefore differs when a lithology occurs
                // twice in a well.
                const auto *layer =
                    dynamic_cast<const TekKvCylinderLayerWellInfo *>(layers->Items(down ? k : n - 1 - k));
                if (!layer || layer->Code() != code)
                    continue;
                // Top and Bottom are depths below the well's elevation: at elevation 42 with a
                // layer from 5 to 8, z is 37 for the top and 34 for the bottom.
                const double z = well->Elevation() - (atTop ? layer->Top : layer->Bottom);
                if (FKvXYZPoints->EditInsertPointAt(well->Easting(), well->Northing(), z) >= 0)
                    ++added;
                // The search ends at the first matching layer even when the insert returned a
                // negative index, so a well gives at most one point.
                break;
            }
        }
    }
    // Restored before the interpolation below, which would otherwise still find the switch off;
    // the destructor of restore runs only at the return and then writes the same value again.
    settings.InterpAuto = interpAuto;
    if (interpAuto && added > 0)
        FKvXYZPoints->InterpShowWizardFast();
    return added;
}

// The dialog closes even when no point was added. An exception from Generate skips accept.
void TfKvXYZPointsEditorGenerator::bOKClick()
{
    Generate();
    accept();
}

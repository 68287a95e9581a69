/*
 * Edits the camera flight settings of one animation in a modal dialog.
 * ShowAnimationCameraSettingsEditor creates the dialog, SetKvAnimation binds the animation and
 * fills the controls, and Apply writes them back. Movement path, surface and target object are
 * kept as names, so the combo boxes list the objects that exist now and Apply stores the selected
 * text. UpdateEnabled makes pointing at an object and aligning to the direction exclude each other
 * in the controls.
 */
#include "kvAnimationCameraSettingsEditor.h"
#include "qmHelp.h"

#include "kvAnimation.h"
#include "kvDialogButtons.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvCameraServices.h"
#include "kvMovement.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPalette>
#include <QVBoxLayout>

TfKvAnimationCameraSettingsEditor::TfKvAnimationCameraSettingsEditor(QWidget *AParent) : QDialog(AParent)
{
    SetHelpContext(this, 10154);
    setObjectName(QStringLiteral("fKvAnimationCameraSettingsEditor"));
    setWindowTitle(QStringLiteral("Animation Camera Settings"));
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *movement = new QGroupBox(QStringLiteral("Camera Movement"), this);
    auto *mf = new QFormLayout(movement);
    cbCamMovUse = new QCheckBox(QStringLiteral("Use Movement Path"), movement);
    mf->addRow(cbCamMovUse);
    cboMovement = new QComboBox(movement);
    cboMovement->setObjectName(QStringLiteral("cboMovement"));
    mf->addRow(QStringLiteral("Available Movement Paths:"), cboMovement);
    seSpeedFactor = new QDoubleSpinBox(movement);
    seSpeedFactor->setRange(0, 1e6);
    seSpeedFactor->setDecimals(2);
    seSpeedFactor->setSingleStep(0.1);
    mf->addRow(QStringLiteral("SpeedFactor:"), seSpeedFactor);
    layout->addWidget(movement);

    auto *surface = new QGroupBox(QStringLiteral("Surface"), this);
    auto *sf = new QFormLayout(surface);
    cbUseTerrain = new QCheckBox(QStringLiteral("Use Surface"), surface);
    sf->addRow(cbUseTerrain);
    cboTerrain = new QComboBox(surface);
    cboTerrain->setObjectName(QStringLiteral("cboTerrain"));
    sf->addRow(QStringLiteral("Available Surfaces:"), cboTerrain);
    seHeight = new QDoubleSpinBox(surface);
    seHeight->setRange(-1e9, 1e9);
    seHeight->setDecimals(2);
    sf->addRow(QStringLiteral("Height:"), seHeight);
    layout->addWidget(surface);

    auto *camera = new QGroupBox(QStringLiteral("Camera"), this);
    auto *cf = new QFormLayout(camera);
    cbMoveXYOnly = new QCheckBox(QStringLiteral("Move XY Only"), camera);
    cf->addRow(cbMoveXYOnly);
    cbAlignDirection = new QCheckBox(QStringLiteral("Align Direction"), camera);
    cf->addRow(cbAlignDirection);
    cbAlignDirectionXYOnly = new QCheckBox(QStringLiteral("Align Direction XY Only"), camera);
    cf->addRow(cbAlignDirectionXYOnly);
    cbPointTo = new QCheckBox(QStringLiteral("Point Camera Towards Object"), camera);
    cf->addRow(cbPointTo);
    cboPointTo = new QComboBox(camera);
    cboPointTo->setObjectName(QStringLiteral("cboPointTo"));
    cf->addRow(QStringLiteral("Available Objects:"), cboPointTo);
    cbPointToHorizOnly = new QCheckBox(QStringLiteral("Point to horizontal only"), camera);
    cf->addRow(cbPointToHorizOnly);
    layout->addWidget(camera);

    const TOkApplyCloseButtons buttons = CreateOkApplyCloseButtons(this);
    bOK = buttons.OK;
    bApply = buttons.Apply;
    bClose = buttons.Close;
    layout->addLayout(buttons.Layout);
    // OK writes and then ends exec(); Close goes through reject, so changes made since the last
    // Apply are dropped.
    connect(bOK, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(bApply, &QPushButton::clicked, this, &TfKvAnimationCameraSettingsEditor::Apply);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    // clicked is not emitted by setChecked, so SetKvAnimation has to call UpdateEnabled itself
    // after filling the boxes.
    connect(cbPointTo, &QCheckBox::clicked, this, &TfKvAnimationCameraSettingsEditor::UpdateEnabled);
    connect(cbAlignDirection, &QCheckBox::clicked, this, &TfKvAnimationCameraSettingsEditor::UpdateEnabled);

    // Runs before an animation is bound, so the values SetKvAnimation sets later replace anything
    // restored here.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfKvAnimationCameraSettingsEditor::~TfKvAnimationCameraSettingsEditor()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

void TfKvAnimationCameraSettingsEditor::SetKvAnimation(TekKvAnimation *AValue)
{
    // Stored before the check, so passing null unbinds the dialog: the controls keep their
    // contents and Apply does nothing.
    FKvAnimation = AValue;
    if (!FKvAnimation)
        return;
    TekKvAnimation *a = FKvAnimation;
    cbCamMovUse->setChecked(a->CamMovUse());
    // Binding a second time must start from an empty list, or old entries would stay among the new
    // ones.
    cboMovement->clear();
    TekKalvoraManager::GetKvObjects(
        cboMovement, [](TekKvObject *o) { return dynamic_cast<TekKvMovement *>(o) != nullptr; }, a->CamMovName());
    // A combo box selects the first item added to it when it was empty. Without this reset, an
    // animation with no path would show the first one, and Apply would store that name as if it
    // had been chosen.
    if (a->CamMovName().isEmpty())
        cboMovement->setCurrentIndex(-1);
    seSpeedFactor->setValue(a->CamMovSpeedFactor());
    cbUseTerrain->setChecked(a->CamMovUseTerrain());
    cboTerrain->clear();
    TekKalvoraManager::GetKvObjects(
        cboTerrain, [](TekKvObject *o) { return TekKvCameraServices::IsSurface(o); }, a->CamMovTerrainName());
    // As for the paths: no stored surface means no selection, which Apply reads back as an empty
    // name.
    if (a->CamMovTerrainName().isEmpty())
        cboTerrain->setCurrentIndex(-1);
    seHeight->setValue(a->CamMovHeight());
    cbMoveXYOnly->setChecked(a->CamMovMoveXYOnly());
    cbAlignDirection->setChecked(a->CamMovAlignDirection());
    cbAlignDirectionXYOnly->setChecked(a->CamMovAlignDirectionXYOnly());
    cbPointTo->setChecked(a->CamPointTo());
    // The simple objects first, then cylinders, freeform files and planes.
    cboPointTo->clear();
    TekKalvoraManager::GetKvObjects(
        cboPointTo, [](TekKvObject *o) { return o->OwnObjectType() == TekKvObjectType::otSimpleObjects; });
    TekKalvoraManager::GetKvObjects(cboPointTo, [](TekKvObject *o) {
        const TekKvObjectType t = o->OwnObjectType();
        return t == TekKvObjectType::otCylinderZ || t == TekKvObjectType::otFreeFormFile
               || t == TekKvObjectType::otPlaneVertical || t == TekKvObjectType::otPlaneXY;
    });
    // MatchFixedString compares the whole text but ignores case: a stored "tower" selects an entry
    // "Tower", and Apply then stores "Tower". A name not in the list gives index -1, so nothing is
    // selected and Apply writes an empty name.
    cboPointTo->setCurrentIndex(cboPointTo->findText(a->CamPointToName(), Qt::MatchFixedString));
    cbPointToHorizOnly->setChecked(a->CamPointToHorizOnly());
    // Has to follow the setChecked calls, because it reads two of those boxes.
    UpdateEnabled();
}

void TfKvAnimationCameraSettingsEditor::UpdateEnabled()
{
    const bool pointing = cbPointTo->isChecked();
    cbAlignDirection->setEnabled(!pointing);
    // Needs both conditions: with alignment ticked and pointing off it is enabled, and ticking
    // pointing disables it again. Disabling leaves the tick marks alone, so the alignment choice
    // is back when pointing is switched off.
    cbAlignDirectionXYOnly->setEnabled(!pointing && cbAlignDirection->isChecked());
    cbPointToHorizOnly->setEnabled(pointing);
    cboPointTo->setEnabled(pointing);
    QPalette p = cboPointTo->palette();
    // Gives the combo box a button-coloured background while it is disabled. The colour comes from
    // the dialog's palette, not the combo box's own, which this code has already changed; that way
    // the normal background can be restored.
    p.setColor(QPalette::Base, palette().color(pointing ? QPalette::Base : QPalette::Button));
    cboPointTo->setPalette(p);
}

void TfKvAnimationCameraSettingsEditor::Apply()
{
    if (!FKvAnimation)
        return;
    // Takes over numbers still being typed before value() is read below.
    for (QDoubleSpinBox *e : {seSpeedFactor, seHeight})
        e->interpretText();
    TekKvAnimation *a = FKvAnimation;
    a->SetCamMovUse(cbCamMovUse->isChecked());
    // With nothing selected currentText() is empty, so the stored name is cleared.
    a->SetCamMovName(cboMovement->currentText());
    a->SetCamMovSpeedFactor(seSpeedFactor->value());
    a->SetCamMovUseTerrain(cbUseTerrain->isChecked());
    a->SetCamMovTerrainName(cboTerrain->currentText());
    a->SetCamMovHeight(seHeight->value());
    a->SetCamMovMoveXYOnly(cbMoveXYOnly->isChecked());
    // Disabled boxes are written too: with pointing and alignment both ticked, both settings are
    // stored as true.
    a->SetCamMovAlignDirection(cbAlignDirection->isChecked());
    a->SetCamMovAlignDirectionXYOnly(cbAlignDirectionXYOnly->isChecked());
    a->SetCamPointTo(cbPointTo->isChecked());
    a->SetCamPointToName(cboPointTo->currentText());
    a->SetCamPointToHorizOnly(cbPointToHorizOnly->isChecked());
    // The settings are already written at this point; without a global object or manager only the
    // tree refresh is left out.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
}

void ShowAnimationCameraSettingsEditor(TekKvAnimation *AAnimation, QWidget *AParent)
{
    if (!AAnimation)
        return;
    // The dialog lives on the stack and is gone on return, so no pointer to it may be kept. It is
    // filled before exec() shows it, and exec() returns only once the dialog is closed.
    TfKvAnimationCameraSettingsEditor editor(AParent);
    editor.SetKvAnimation(AAnimation);
    editor.exec();
}

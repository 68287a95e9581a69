/*
 * Lets the user edit a SkyTEM animation, its loop, its helicopter and its rotor disk in one
 * dialog. Fill copies the animation into the fields with FInitializing set; the loop, helicopter
 * and rotor fields then write back through ApplyLoop and ApplyHelicopter as they change, while
 * Apply writes everything. Both partial methods return at once while FInitializing is set, so the
 * flag must be down before they are called. In the scene Y points up, so the Y and Z fields trade
 * places on the way in and out, except for the helicopter's scale.
 */
#include "kvAnimationSkyTEMEditor.h"
#include "qmHelp.h"

#include "kvAnimationCameraSettingsEditor.h"
#include "kvAnimationSkyTEM.h"
#include "kvCamera.h"
#include "kvDataset.h"
#include "kvDatasetFrames.h"
#include "kvDialogButtons.h"
#include "kvGLWrappers.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraViewer.h"
#include "kvLog.h"
#include "kvMovement.h"
#include "kvSurface.h"
#include "qmRegistry.h"
#include "scene/kvGLPrimitives.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Builds a number field owned by AParent. Callers that give no limits get -1e9 to 1e9; a value
// outside the limits is clamped by setValue, not refused.
QDoubleSpinBox *SkyTEMSpin(QWidget *AParent, int ADecimals, double AStep, double AMin = -1e9, double AMax = 1e9)
{
    auto *s = new QDoubleSpinBox(AParent);
    // The decimals come before the range because QDoubleSpinBox rounds its limits to the decimals
    // in force. They also round each value put in: with 3 decimals, 0.12345 is held as 0.123.
    s->setDecimals(ADecimals);
    s->setSingleStep(AStep);
    s->setRange(AMin, AMax);
    return s;
}

// Refills the list from scratch, so it can be called again without doubling the entries. The
// filter keeps only objects that are surfaces.
void SkyTEMFillSurfaces(QComboBox *ACombo, const QString &AName)
{
    ACombo->clear();
    TekKalvoraManager::GetKvObjects(
        ACombo, [](TekKvObject *o) { return dynamic_cast<TekKvSurface *>(o) != nullptr; }, AName);
    // A combo box selects its first entry by itself when it is filled. Index -1 undoes that, so
    // currentText stays empty and Apply does not assign a surface the user never chose.
    if (AName.isEmpty())
        ACombo->setCurrentIndex(-1);
}

// Skips the refresh when the global object or the manager is missing.
void SkyTEMRefreshTree()
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
}

} // namespace

// AAnimation must not be null: Fill, called at the end, reads it without a test, and so do the
// button handlers. The order matters too: the widgets have to exist before they are connected, and
// Fill needs all of them.
TfKvAnimationSkyTEMEditor::TfKvAnimationSkyTEMEditor(TekKvAnimationSkyTEM *AAnimation)
    : QDialog(nullptr), FKvAnimationSkyTEM(AAnimation)
{
    SetHelpContext(this, 10081);
    setObjectName(QStringLiteral("fKvAnimationSkyTEMEditor"));
    setWindowTitle(QStringLiteral("SkyTEM Animation"));
    // Closing deletes the dialog, so it must live on the heap and nobody may keep using its
    // pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    pcPages = new QTabWidget(this);
    layout->addWidget(pcPages);

    // ---- General
    auto *general = new QWidget(pcPages);
    auto *gl = new QVBoxLayout(general);
    auto *top = new QFormLayout;
    leName = new QLineEdit(general);
    top->addRow(QStringLiteral("Name:"), leName);
    gl->addLayout(top);
    auto *terrain = new QGroupBox(QStringLiteral("Terrain"), general);
    auto *tf = new QFormLayout(terrain);
    seHeight = SkyTEMSpin(terrain, 2, 1);
    tf->addRow(QStringLiteral("Flying Height:"), seHeight);
    cbUseTerrain = new QCheckBox(QStringLiteral("Use Surface"), terrain);
    tf->addRow(cbUseTerrain);
    cboTerrain = new QComboBox(terrain);
    tf->addRow(QStringLiteral("Surface:"), cboTerrain);
    gl->addWidget(terrain);
    auto *movement = new QGroupBox(QStringLiteral("Animation Movement"), general);
    auto *mf = new QFormLayout(movement);
    cboMovement = new QComboBox(movement);
    mf->addRow(QStringLiteral("Movement:"), cboMovement);
    cbMoveXYOnly = new QCheckBox(QStringLiteral("Move XY Only"), movement);
    mf->addRow(cbMoveXYOnly);
    cbAlignDirection = new QCheckBox(QStringLiteral("Align Direction"), movement);
    mf->addRow(cbAlignDirection);
    // Only the lower limit is given, so the factor can be 0 but not negative, and the upper limit
    // stays at 1e9.
    seSpeedFactor = SkyTEMSpin(movement, 2, 0.1, 0);
    mf->addRow(QStringLiteral("SpeedFactor:"), seSpeedFactor);
    gl->addWidget(movement);
    auto *conductor = new QGroupBox(QStringLiteral("Good Conductor Terrain"), general);
    auto *cf = new QFormLayout(conductor);
    cboKGLTerrain = new QComboBox(conductor);
    cf->addRow(QStringLiteral("Surface:"), cboKGLTerrain);
    seExtraFootprint = SkyTEMSpin(conductor, 2, 1, 0, 1000);
    cf->addRow(QStringLiteral("Extra Footprint:"), seExtraFootprint);
    gl->addWidget(conductor);
    auto *flags = new QHBoxLayout;
    cbVisible = new QCheckBox(QStringLiteral("Visible"), general);
    cbRepeat = new QCheckBox(QStringLiteral("Repeat"), general);
    flags->addWidget(cbVisible);
    flags->addWidget(cbRepeat);
    bStart = new QPushButton(QStringLiteral("Start"), general);
    bStop = new QPushButton(QStringLiteral("Stop"), general);
    bReset = new QPushButton(QStringLiteral("Reset"), general);
    flags->addWidget(bStart);
    flags->addWidget(bStop);
    flags->addWidget(bReset);
    gl->addLayout(flags);
    auto *camera = new QGroupBox(QStringLiteral("Camera"), general);
    auto *cl = new QVBoxLayout(camera);
    bConfigureCamera = new QPushButton(QStringLiteral("Configure Camera"), camera);
    cl->addWidget(bConfigureCamera);
    gl->addWidget(camera);
    pcPages->addTab(general, QStringLiteral("General"));

    // ---- Position and Scale
    auto *posPage = new QWidget(pcPages);
    auto *pl = new QVBoxLayout(posPage);
    auto *position = new QGroupBox(QStringLiteral("Position"), posPage);
    auto *pf = new QFormLayout(position);
    // Map coordinates get a wider range than the other fields, -1e12 to 1e12, and step by 10.
    seEasting = SkyTEMSpin(position, 2, 10, -1e12, 1e12);
    seNorthing = SkyTEMSpin(position, 2, 10, -1e12, 1e12);
    seElevation = SkyTEMSpin(position, 2, 10, -1e12, 1e12);
    pf->addRow(QStringLiteral("Easting:"), seEasting);
    pf->addRow(QStringLiteral("Northing:"), seNorthing);
    pf->addRow(QStringLiteral("Elevation:"), seElevation);
    bMoveTo = new QPushButton(QStringLiteral("Move to"), position);
    bGetFromCamera = new QPushButton(QStringLiteral("Get From Camera"), position);
    // This addRow overload takes two widgets, so the first button sits in the label column and the
    // second beside it.
    pf->addRow(bMoveTo, bGetFromCamera);
    pl->addWidget(position);
    auto *scale = new QGroupBox(QStringLiteral("Overall Scale"), posPage);
    auto *sf = new QFormLayout(scale);
    // The overall field is a shortcut for the three below it. Apply reads only the X, Y and Z
    // fields, so this one matters only through its valueChanged handler.
    seScale = SkyTEMSpin(scale, 3, 0.1, 0);
    seScaleX = SkyTEMSpin(scale, 3, 0.1, 0);
    seScaleY = SkyTEMSpin(scale, 3, 0.1, 0);
    seScaleZ = SkyTEMSpin(scale, 3, 0.1, 0);
    sf->addRow(QStringLiteral("Scale"), seScale);
    sf->addRow(QStringLiteral("Scale X:"), seScaleX);
    sf->addRow(QStringLiteral("Scale Y:"), seScaleY);
    sf->addRow(QStringLiteral("Scale Z:"), seScaleZ);
    pl->addWidget(scale);
    pcPages->addTab(posPage, QStringLiteral("Position and Scale"));

    // ---- TEM Loop
    auto *loopPage = new QWidget(pcPages);
    auto *ll = new QVBoxLayout(loopPage);
    auto *loopGeneral = new QGroupBox(QStringLiteral("General"), loopPage);
    auto *lf = new QFormLayout(loopGeneral);
    cbLoopVisible = new QCheckBox(QStringLiteral("Visible"), loopGeneral);
    lf->addRow(cbLoopVisible);
    // Unlike the scales below, positions may be negative, so these keep the default limits.
    seLoopX = SkyTEMSpin(loopGeneral, 3, 1);
    seLoopY = SkyTEMSpin(loopGeneral, 3, 1);
    seLoopZ = SkyTEMSpin(loopGeneral, 3, 1);
    lf->addRow(QStringLiteral("Loop X:"), seLoopX);
    lf->addRow(QStringLiteral("Loop Y:"), seLoopY);
    lf->addRow(QStringLiteral("Loop Z:"), seLoopZ);
    seLoopScale = SkyTEMSpin(loopGeneral, 3, 0.1, 0);
    seLoopScaleX = SkyTEMSpin(loopGeneral, 3, 0.1, 0);
    seLoopScaleY = SkyTEMSpin(loopGeneral, 3, 0.1, 0);
    seLoopScaleZ = SkyTEMSpin(loopGeneral, 3, 0.1, 0);
    lf->addRow(QStringLiteral("Scale"), seLoopScale);
    lf->addRow(QStringLiteral("Scale X:"), seLoopScaleX);
    lf->addRow(QStringLiteral("Scale Y:"), seLoopScaleY);
    lf->addRow(QStringLiteral("Scale Z:"), seLoopScaleZ);
    ll->addWidget(loopGeneral);
    auto *rings = new QGroupBox(QStringLiteral("Rings"), loopPage);
    auto *rf = new QFormLayout(rings);
    // Slope and speed may go below zero; the distance, the count and the minor size may not.
    seRingSlope = SkyTEMSpin(rings, 2, 0.1);
    seRingMaxDist = SkyTEMSpin(rings, 2, 10, 0);
    seRingSpeed = SkyTEMSpin(rings, 2, 10);
    // The field accepts one decimal, but the fraction is cut off when it is applied: 4.7 gives 4
    // rings, and 0.9 gives none.
    seRingCount = SkyTEMSpin(rings, 1, 1, 0, 1000);
    seRingMinor = SkyTEMSpin(rings, 2, 0.1, 0);
    rf->addRow(QStringLiteral("Slope:"), seRingSlope);
    rf->addRow(QStringLiteral("Max Dist:"), seRingMaxDist);
    rf->addRow(QStringLiteral("Speed:"), seRingSpeed);
    rf->addRow(QStringLiteral("Count:"), seRingCount);
    rf->addRow(QStringLiteral("Minor Diameter:"), seRingMinor);
    ll->addWidget(rings);
    auto *test = new QGroupBox(QStringLiteral("Loop Animation (Test)"), loopPage);
    auto *tl = new QHBoxLayout(test);
    bLoopStart = new QPushButton(QStringLiteral("Start"), test);
    bLoopStop = new QPushButton(QStringLiteral("Stop"), test);
    tl->addWidget(bLoopStart);
    tl->addWidget(bLoopStop);
    ll->addWidget(test);
    pcPages->addTab(loopPage, QStringLiteral("TEM Loop"));

    // ---- Helicopter
    auto *heliPage = new QWidget(pcPages);
    auto *hl = new QVBoxLayout(heliPage);
    auto *heli = new QGroupBox(QStringLiteral("Helicopter"), heliPage);
    auto *hf = new QFormLayout(heli);
    // These three go to the scene axes in the same order, without the swap used by the position
    // fields below.
    seHeliScaleX = SkyTEMSpin(heli, 3, 0.1, 0);
    seHeliScaleY = SkyTEMSpin(heli, 3, 0.1, 0);
    seHeliScaleZ = SkyTEMSpin(heli, 3, 0.1, 0);
    seHeliScale = SkyTEMSpin(heli, 3, 0.1, 0);
    hf->addRow(QStringLiteral("Scale X:"), seHeliScaleX);
    hf->addRow(QStringLiteral("Scale Y:"), seHeliScaleY);
    hf->addRow(QStringLiteral("Scale Z:"), seHeliScaleZ);
    hf->addRow(QStringLiteral("Scale"), seHeliScale);
    seHeliX = SkyTEMSpin(heli, 3, 1);
    seHeliY = SkyTEMSpin(heli, 3, 1);
    seHeliZ = SkyTEMSpin(heli, 3, 1);
    hf->addRow(QStringLiteral("Position X:"), seHeliX);
    hf->addRow(QStringLiteral("Position Y:"), seHeliY);
    hf->addRow(QStringLiteral("Position Z:"), seHeliZ);
    cbHeliVisible = new QCheckBox(QStringLiteral("Visible"), heli);
    hf->addRow(cbHeliVisible);
    hl->addWidget(heli);
    auto *dataset = new QGroupBox(QStringLiteral("3DS Dataset"), heliPage);
    SetHelpContext(dataset, 10061);
    auto *df = new QVBoxLayout(dataset);
    // Edits the dataset name. Its OnChange signal is connected further down, and ApplyHelicopter
    // asks it for the name.
    frHeliDataset = new TfrKalvoraDataset(dataset);
    df->addWidget(frHeliDataset);
    hl->addWidget(dataset);
    pcPages->addTab(heliPage, QStringLiteral("Helicopter"));

    // ---- Rotor
    auto *rotorPage = new QWidget(pcPages);
    auto *rl = new QVBoxLayout(rotorPage);
    auto *rotor = new QGroupBox(QStringLiteral("Rotor Disk"), rotorPage);
    auto *rof = new QFormLayout(rotor);
    cbRotorVisible = new QCheckBox(QStringLiteral("Visible"), rotor);
    rof->addRow(cbRotorVisible);
    seRotorX = SkyTEMSpin(rotor, 3, 1);
    seRotorY = SkyTEMSpin(rotor, 3, 1);
    seRotorZ = SkyTEMSpin(rotor, 3, 1);
    rof->addRow(QStringLiteral("Rotor X:"), seRotorX);
    rof->addRow(QStringLiteral("Rotor Y:"), seRotorY);
    rof->addRow(QStringLiteral("Rotor Z:"), seRotorZ);
    seRotorOuter = SkyTEMSpin(rotor, 3, 1, 0);
    seRotorInner = SkyTEMSpin(rotor, 3, 1, 0);
    rof->addRow(QStringLiteral("Outer Radius"), seRotorOuter);
    rof->addRow(QStringLiteral("Inner Radius"), seRotorInner);
    // Limited to 0 to 1 because the value is used directly as the alpha of the disk's material.
    seRotorOpacity = SkyTEMSpin(rotor, 3, 0.1, 0, 1);
    rof->addRow(QStringLiteral("Opacity:"), seRotorOpacity);
    rl->addWidget(rotor);
    pcPages->addTab(rotorPage, QStringLiteral("Rotor"));

    auto *bottom = new QHBoxLayout;
    bRefreshData = new QPushButton(QStringLiteral("Refresh Data..."), this);
    bottom->addWidget(bRefreshData);
    // The helper supplies the three buttons and their layout; what they do is connected below.
    const TOkApplyCloseButtons buttons = CreateOkApplyCloseButtons(this);
    bOK = buttons.OK;
    bApply = buttons.Apply;
    bClose = buttons.Close;
    bottom->addLayout(buttons.Layout);
    layout->addLayout(bottom);

    // ---- behaviour
    connect(bStart, &QPushButton::clicked, this, [this] {
        // Applied first, so the animation starts with what the fields show, including edits on the
        // pages that otherwise wait for Apply.
        Apply();
        FKvAnimationSkyTEM->Start();
    });
    connect(bStop, &QPushButton::clicked, this, [this] { FKvAnimationSkyTEM->Stop(); });
    connect(bReset, &QPushButton::clicked, this, [this] { FKvAnimationSkyTEM->Reset(); });
    connect(bConfigureCamera, &QPushButton::clicked, this,
            [this] { ShowAnimationCameraSettingsEditor(FKvAnimationSkyTEM, this); });
    // Writes only the three coordinates. Other pending edits on this page, such as the scale,
    // still wait for Apply.
    connect(bMoveTo, &QPushButton::clicked, this, [this] {
        FKvAnimationSkyTEM->SetEasting(seEasting->value());
        FKvAnimationSkyTEM->SetNorthing(seNorthing->value());
        FKvAnimationSkyTEM->SetElevation(seElevation->value());
    });
    // Copies the camera's place into the fields only; the animation moves on Move to or Apply. If
    // the global object, the viewer or the camera is missing, the fields keep their values.
    connect(bGetFromCamera, &QPushButton::clicked, this, [this] {
        TekKalvoraGlobal *g = KalvoraGlobal();
        TekKalvoraViewer *viewer = g ? g->KalvoraViewer() : nullptr;
        if (TekKvCamera *c = viewer ? viewer->KvCamera() : nullptr) {
            seEasting->setValue(c->Easting());
            seNorthing->setValue(c->Northing());
            seElevation->setValue(c->Elevation());
        }
    });
    // Copies the value to X, Y and Z. No flag is needed around the loop, because those three
    // fields have no handler of their own and take effect with Apply. Entering 2 gives 2, 2, 2,
    // after which a single axis can still be changed.
    connect(seScale, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        if (FInitializing)
            return;
        for (QDoubleSpinBox *s : {seScaleX, seScaleY, seScaleZ})
            s->setValue(AValue);
    });
    connect(seLoopScale, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        if (FInitializing)
            return;
        const bool was = FInitializing;
        // Each setValue below would otherwise run ApplyLoop, the first time with the new X scale
        // beside the old Y and Z, and rebuild the rings again and again.
        FInitializing = true;
        for (QDoubleSpinBox *s : {seLoopScaleX, seLoopScaleY, seLoopScaleZ})
            s->setValue(AValue);
        // Restored before the call below, which would return without doing anything while the flag
        // is set. One change of the overall scale thus leads to a single ApplyLoop.
        FInitializing = was;
        ApplyLoop();
    });
    connect(seHeliScale, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        if (FInitializing)
            return;
        // Same pattern as for the loop: hold back the handlers of the three fields, lower the
        // flag, then apply once with all three axes set.
        FInitializing = true;
        for (QDoubleSpinBox *s : {seHeliScaleX, seHeliScaleY, seHeliScaleZ})
            s->setValue(AValue);
        FInitializing = false;
        ApplyHelicopter();
    });
    // seLoopScale is missing from this list on purpose: its own handler above already ends in
    // ApplyLoop.
    for (QDoubleSpinBox *s : {seLoopX, seLoopY, seLoopZ, seLoopScaleX, seLoopScaleY, seLoopScaleZ, seRingSlope,
                              seRingMaxDist, seRingSpeed, seRingCount, seRingMinor})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] { ApplyLoop(); });
    connect(cbLoopVisible, &QCheckBox::toggled, this, [this] { ApplyLoop(); });
    // The rotor fields share this handler with the helicopter fields, since the disk is reached
    // through the helicopter object. seHeliScale has its own handler above.
    for (QDoubleSpinBox *s : {seHeliScaleX, seHeliScaleY, seHeliScaleZ, seHeliX, seHeliY, seHeliZ, seRotorX, seRotorY,
                              seRotorZ, seRotorOuter, seRotorInner, seRotorOpacity})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] { ApplyHelicopter(); });
    for (QCheckBox *c : {cbHeliVisible, cbRotorVisible})
        connect(c, &QCheckBox::toggled, this, [this] { ApplyHelicopter(); });
    connect(frHeliDataset, &TfrKalvoraDataset::OnChange, this, [this] { ApplyHelicopter(); });
    // Runs the loop by itself, without the animation. No Apply is needed first, because the loop
    // fields are already in effect.
    connect(bLoopStart, &QPushButton::clicked, this, [this] { FKvAnimationSkyTEM->SkyTEMLoop()->Start(); });
    connect(bLoopStop, &QPushButton::clicked, this, [this] { FKvAnimationSkyTEM->SkyTEMLoop()->Stop(); });
    // Applies first, so the refresh works with the surfaces, movement and dataset shown in the
    // fields.
    connect(bRefreshData, &QPushButton::clicked, this, [this] {
        Apply();
        FKvAnimationSkyTEM->RefreshData();
    });
    connect(bOK, &QPushButton::clicked, this, [this] {
        Apply();
        close();
    });
    connect(bApply, &QPushButton::clicked, this, &TfKvAnimationSkyTEMEditor::Apply);
    // Close drops pending edits of the first two pages, but what the other pages have already
    // changed stays, since nothing restores it.
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);

    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    // Set after the registry has been read, so the dialog opens on the first page in any case.
    pcPages->setCurrentIndex(0);
    // Comes last so that the fields end up with the animation's values.
    Fill();
}

// Keeps the dialog's state in the registry while the widgets still exist, then tells the animation
// that its editor is going away.
TfKvAnimationSkyTEMEditor::~TfKvAnimationSkyTEMEditor()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
    if (FKvAnimationSkyTEM)
        FKvAnimationSkyTEM->OnBeforeEditorClose(this);
}

void TfKvAnimationSkyTEMEditor::Fill()
{
    TekKvAnimationSkyTEM *a = FKvAnimationSkyTEM;
    // The setters below emit change signals. Without the flag the first changed loop field would
    // run ApplyLoop and write fields that are not filled yet over the loop's real values.
    FInitializing = true;
    leName->setText(a->DisplayName());
    cbVisible->setChecked(a->Visible());
    seHeight->setValue(a->Height());
    cbUseTerrain->setChecked(a->UseTerrain());
    cbMoveXYOnly->setChecked(a->MoveXYOnly());
    seSpeedFactor->setValue(a->AnimSpeedFactor());
    cbAlignDirection->setChecked(a->AlignDirection());
    seExtraFootprint->setValue(a->ExtraFootprint());
    cbRepeat->setChecked(a->RepeatMode());
    SkyTEMFillSurfaces(cboKGLTerrain, a->KGLTerrainName());
    SkyTEMFillSurfaces(cboTerrain, a->TerrainName());
    // Same treatment as the surface lists: cleared, filled with the movements only, and left
    // without a selection when the animation names none.
    cboMovement->clear();
    TekKalvoraManager::GetKvObjects(
        cboMovement, [](TekKvObject *o) { return dynamic_cast<TekKvMovement *>(o) != nullptr; }, a->AnimMovementName());
    if (a->AnimMovementName().isEmpty())
        cboMovement->setCurrentIndex(-1);
    // The loop: scene X, Z (north-south) and Y (up) as X, Y and Z.
    TekSkyTEMLoop *loop = a->SkyTEMLoop();
    cbLoopVisible->setChecked(loop->Visible());
    // A loop at scene position (10, 5, 20) is shown as X 10, Y 20 and Z 5; ApplyLoop passes the
    // values back in scene order.
    seLoopX->setValue(loop->Position().x());
    seLoopY->setValue(loop->Position().z());
    seLoopZ->setValue(loop->Position().y());
    // The overall field can show only one number and takes the X scale. With unequal axes it says
    // nothing about the other two, which follow in their own fields.
    seLoopScale->setValue(loop->Scale().x());
    seLoopScaleX->setValue(loop->Scale().x());
    seLoopScaleY->setValue(loop->Scale().z());
    seLoopScaleZ->setValue(loop->Scale().y());
    seRingCount->setValue(loop->RingCount());
    seRingSpeed->setValue(loop->RingSpeed());
    seRingSlope->setValue(loop->RingSlope());
    seRingMaxDist->setValue(loop->RingMaxDist());
    seRingMinor->setValue(loop->RingMinorRadius());
    // The helicopter: its scale fields are scene X, Y (up), Z.
    TekSkyTEMHelicopter *h = a->Helicopter();
    cbHeliVisible->setChecked(h->GLHelicopter()->Visible());
    // As with the loop, the overall field shows the X scale only.
    seHeliScale->setValue(h->GLHelicopter()->Scale().x());
    seHeliScaleX->setValue(h->GLHelicopter()->Scale().x());
    seHeliScaleY->setValue(h->GLHelicopter()->Scale().y());
    seHeliScaleZ->setValue(h->GLHelicopter()->Scale().z());
    // The position does swap: field Y is scene Z and field Z is the height, in contrast to the
    // scale just above.
    seHeliX->setValue(h->GLHelicopter()->Position().x());
    seHeliY->setValue(h->GLHelicopter()->Position().z());
    seHeliZ->setValue(h->GLHelicopter()->Position().y());
    // Offers the frame the current name and restricts it to freeform file datasets. Should this
    // raise OnChange, the flag keeps ApplyHelicopter from running.
    frHeliDataset->InitControls(h->DatasetName(), TekKvDatasetType::dstFreeformFile);
    cbRotorVisible->setChecked(h->GLDisk()->Visible());
    seRotorX->setValue(h->GLDisk()->Position().x());
    seRotorY->setValue(h->GLDisk()->Position().z());
    seRotorZ->setValue(h->GLDisk()->Position().y());
    seRotorOuter->setValue(h->GLDisk()->OuterRadius());
    seRotorInner->setValue(h->GLDisk()->InnerRadius());
    // The disk's opacity is the alpha of its front diffuse colour, which ApplyHelicopter sets
    // again.
    seRotorOpacity->setValue(h->GLDisk()->Material().FrontProperties().Diffuse().a());
    seEasting->setValue(a->GetEasting());
    seNorthing->setValue(a->GetNorthing());
    seElevation->setValue(a->GetElevation());
    // Again the overall field shows the X scale, and fields Y and Z come from scene Z and Y.
    seScale->setValue(a->Scale().x());
    seScaleX->setValue(a->Scale().x());
    seScaleY->setValue(a->Scale().z());
    seScaleZ->setValue(a->Scale().y());
    // Lowered only after the last field is filled. From here on, changes by the user reach the
    // loop and the helicopter.
    FInitializing = false;
}

// Writes all pages to the animation, whether or not a field was changed. Used by Start, Refresh
// Data, OK and Apply.
void TfKvAnimationSkyTEMEditor::Apply()
{
    TekKvAnimationSkyTEM *a = FKvAnimationSkyTEM;
    // The search goes through all pages, so a number still being typed counts wherever it is. A
    // loop or helicopter value changed by this already goes out through its handler.
    for (QDoubleSpinBox *s : findChildren<QDoubleSpinBox *>())
        s->interpretText();
    a->SetDisplayName(leName->text());
    a->SetVisible(cbVisible->isChecked());
    a->SetHeight(seHeight->value());
    a->SetAnimSpeedFactor(seSpeedFactor->value());
    a->SetUseTerrain(cbUseTerrain->isChecked());
    a->SetMoveXYOnly(cbMoveXYOnly->isChecked());
    a->SetAlignDirection(cbAlignDirection->isChecked());
    // The links are stored by name. With nothing selected currentText is empty, so the name is
    // cleared.
    a->SetTerrainName(cboTerrain->currentText());
    a->SetKGLTerrainName(cboKGLTerrain->currentText());
    a->SetAnimMovementName(cboMovement->currentText());
    a->SetExtraFootprint(seExtraFootprint->value());
    a->SetRepeatMode(cbRepeat->isChecked());
    a->SetEasting(seEasting->value());
    a->SetNorthing(seNorthing->value());
    a->SetElevation(seElevation->value());
    // The scene's up axis is the second argument: fields X 1, Y 2, Z 3 become SetScale(1, 3, 2).
    a->SetScale(seScaleX->value(), seScaleZ->value(), seScaleY->value());
    // Repeats what the change handlers have already done, so that Apply leaves the whole dialog in
    // effect and does not depend on them.
    ApplyLoop();
    ApplyHelicopter();
    // Done last, when the name and the visibility the tree may show are already set.
    SkyTEMRefreshTree();
}

// Writes all loop fields at once, not just the changed one, so the fields have to be completely
// filled before it may run.
void TfKvAnimationSkyTEMEditor::ApplyLoop()
{
    if (FInitializing)
        return;
    TekSkyTEMLoop *loop = FKvAnimationSkyTEM->SkyTEMLoop();
    loop->SetVisible(cbLoopVisible->isChecked());
    // Field Z is the height and goes second: X 10, Y 20, Z 5 is passed as (10, 5, 20). The scale
    // below swaps in the same way.
    loop->SetPosition(seLoopX->value(), seLoopZ->value(), seLoopY->value());
    loop->SetScale(seLoopScaleX->value(), seLoopScaleZ->value(), seLoopScaleY->value());
    // Each setter re-creates the rings; the count drops its fraction.
    loop->SetRingCount(int(std::trunc(seRingCount->value())));
    loop->SetRingSpeed(seRingSpeed->value());
    loop->SetRingSlope(seRingSlope->value());
    loop->SetRingMaxDist(seRingMaxDist->value());
    loop->SetRingMinorRadius(seRingMinor->value());
}

// Passes on the helicopter and the rotor disk together, since both belong to the same helicopter
// object.
void TfKvAnimationSkyTEMEditor::ApplyHelicopter()
{
    if (FInitializing)
        return;
    // This runs from signal handlers, and Qt does not support exceptions leaving a slot. A failure
    // is logged instead; the settings made before it stay in effect.
    try {
        TekSkyTEMHelicopter *h = FKvAnimationSkyTEM->Helicopter();
        h->GLHelicopter()->SetVisible(cbHeliVisible->isChecked());
        // Passed in field order, matching Fill. Swapping here alone would exchange the Y and Z
        // scale on each round trip.
        h->GLHelicopter()->SetScale(seHeliScaleX->value(), seHeliScaleY->value(), seHeliScaleZ->value());
        h->GLHelicopter()->SetPosition(seHeliX->value(), seHeliZ->value(), seHeliY->value());
        h->SetDatasetName(frHeliDataset->GetDatasetName());
        h->GLDisk()->SetVisible(cbRotorVisible->isChecked());
        h->GLDisk()->SetPosition(seRotorX->value(), seRotorZ->value(), seRotorY->value());
        h->GLDisk()->SetOuterRadius(seRotorOuter->value());
        h->GLDisk()->SetInnerRadius(seRotorInner->value());
        // Only the alpha is passed, as a float; the red, green and blue parts are not part of this
        // dialog.
        h->GLDisk()->Material().FrontProperties().SetDiffuseAlpha(float(seRotorOpacity->value()));
    } catch (...) {
        LogCaught(QStringLiteral("TfKvAnimationSkyTEMEditor"), QStringLiteral("ApplyHelicopter"));
    }
}

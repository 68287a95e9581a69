/*
 * Builds the camera windows: a colour swatch, a property window with tabs, a dialog that flies the
 * camera to a point, and a dialog for orthogonal views. Each window borrows a raw camera pointer
 * that its owner sets after construction, and its handlers do nothing to a camera while that
 * pointer is null. The property window copies camera, lens and viewer values into its controls and
 * writes them back on OK or Apply, after a check. The two dialogs instead take their start values
 * from the registry, with project settings as the fallback, and store them again on destruction.
 * Viewer size is changed indirectly, by resizing the window around the view.
 */
#include "kvCameraDialogs.h"
#include "kvDialogButtons.h"

#include "kvCamera.h"
#include "kvCameraServices.h"
#include "kvCameraViewerLink.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvVisibleCamera.h"

#include "qmRegistry.h"
#include "qmWidgetUtils.h"
#include "scene/kvGLCamera.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Serves as a practically open limit. QDoubleSpinBox clamps to its range, and its default of 0 to
// 99.99 would cut off coordinates.
constexpr double kBig = 1e12;

QDoubleSpinBox *CameraFloatEdit(QWidget *AParent, const QString &AName, double AMin, double AMax, int ADecimals,
                                double AStep = 1)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setObjectName(AName);
    // Range and decimals must be in place before a value is set, because setValue clamps to the
    // range and rounds to the decimals. With 2 decimals, 12.346 becomes 12.35.
    e->setRange(AMin, AMax);
    e->setDecimals(ADecimals);
    e->setSingleStep(AStep);
    return e;
}

QSlider *Slider(QWidget *AParent, const QString &AName, int AMin, int AMax)
{
    auto *s = new QSlider(Qt::Horizontal, AParent);
    s->setObjectName(AName);
    // QSlider clamps too, so the range has to cover what the viewer link may hold. With 1 to 200,
    // a stored 250 shows as 200, and Apply then writes 200.
    s->setRange(AMin, AMax);
    return s;
}

QWidget *ViewerWindow(TekKalvoraViewer *AViewer)
{
    if (!AViewer)
        return nullptr;
    // The parent of a viewer need not be a widget; the cast then gives null, and callers treat
    // that as having no window to resize.
    auto *w = qobject_cast<QWidget *>(AViewer->parent());
    return w ? w->window() : nullptr;
}

TekKvObject *ObjectByUid(const QUuid &AUid)
{
    std::vector<TekKvObject *> all;
    // Goes through the manager's objects with the uid as filter. An unknown uid, such as that of
    // an object deleted since the combo box was filled, gives null.
    TekKalvoraManager::GetKvObjects(all, [&](TekKvObject *o) { return o->Uid() == AUid; });
    return all.empty() ? nullptr : all.front();
}

TqmRegistry *Registry()
{
    return ProgramRegistry();
}
} // namespace

// ---------------------------------------------------------------------------
// TekColorPanel

TekColorPanel::TekColorPanel(QWidget *AParent) : QFrame(AParent)
{
    setFrameShape(QFrame::Box);
    // Without this the frame would not paint the Window colour of its palette, and SetColor would
    // have no visible effect.
    setAutoFillBackground(true);
    setMinimumSize(40, 20);
    SetColor(clBlack);
}

// Updates the stored value and the painted background together. It does not call OnChanged, so
// filling a window from code is not taken for a choice by the user.
void TekColorPanel::SetColor(TColor Value)
{
    FColor = Value;
    QPalette p = palette();
    p.setColor(QPalette::Window, kv::toQColor(Value));
    setPalette(p);
}

void TekColorPanel::ChooseColor()
{
    const QColor c = QColorDialog::getColor(kv::toQColor(FColor), this);
    // An invalid colour is how QColorDialog reports Cancel; the old colour stays and nobody is
    // notified.
    if (!c.isValid())
        return;
    SetColor(kv::fromQColor(c));
    // The callback is optional. It runs after SetColor, so a handler that reads Color() gets the
    // new value.
    if (OnChanged)
        OnChanged();
}

void TekColorPanel::mousePressEvent(QMouseEvent *AEvent)
{
    // The button is not examined, so a press of any mouse button opens the colour dialog.
    QFrame::mousePressEvent(AEvent);
    ChooseColor();
}

// ---------------------------------------------------------------------------
// TfKvCameraEditor

TfKvCameraEditor::TfKvCameraEditor(QWidget *AParent) : QWidget(AParent, Qt::Window)
{
    setObjectName(QStringLiteral("fKvCameraEditor"));
    setWindowTitle(QStringLiteral("Camera"));
    setProperty("HelpContext", 10036);
    // Closing the window also deletes it. It must therefore be created with new, and a pointer to
    // it must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);

    Pages = new QTabWidget(this);

    // General
    auto *general = new QWidget;
    general->setObjectName(QStringLiteral("tsGeneral"));
    leName = new QLineEdit(general);
    leName->setObjectName(QStringLiteral("leName"));
    cbPointToObject = new QCheckBox(QStringLiteral("Point Camera Towards Object"), general);
    cbPointToObject->setObjectName(QStringLiteral("cbPointToObject"));
    cboPointToObject = new QComboBox(general);
    cboPointToObject->setObjectName(QStringLiteral("cboPointToObject"));
    cbPointToHorizOnly = new QCheckBox(QStringLiteral("Point horizontal only"), general);
    cbPointToHorizOnly->setObjectName(QStringLiteral("cbPointToHorizOnly"));
    // The angle boxes accept any number; neither wraps at 360 nor stops at 90, so a value outside
    // the usual range goes to the camera as typed.
    seCompasAngle = CameraFloatEdit(general, QStringLiteral("seCompasAngle"), -kBig, kBig, 2);
    seVerticalAngle = CameraFloatEdit(general, QStringLiteral("seVerticalAngle"), -kBig, kBig, 2);
    pColor = new TekColorPanel(general);
    pColor->setObjectName(QStringLiteral("pColor"));
    // This button takes the place of the row's label and opens the same dialog as a click on the
    // swatch beside it.
    auto *bColor = new QPushButton(QStringLiteral("Display Color:"), general);
    cbVisible = new QCheckBox(QStringLiteral("Visible"), general);
    cbVisible->setObjectName(QStringLiteral("cbVisible"));
    bActivateCamera = new QPushButton(QStringLiteral("Activate Camera"), general);
    bActivateCamera->setObjectName(QStringLiteral("bActivateCamera"));
    {
        auto *l = new QFormLayout(general);
        l->addRow(QStringLiteral("Name:"), leName);
        l->addRow(cbPointToObject);
        l->addRow(QStringLiteral("Available Objects:"), cboPointToObject);
        l->addRow(cbPointToHorizOnly);
        l->addRow(QStringLiteral("Compass Angle:"), seCompasAngle);
        l->addRow(QStringLiteral("Vertical Angle:"), seVerticalAngle);
        l->addRow(bColor, pColor);
        l->addRow(cbVisible);
        l->addRow(bActivateCamera);
    }
    Pages->addTab(general, QStringLiteral("General"));

    // Viewer
    auto *viewer = new QWidget;
    viewer->setObjectName(QStringLiteral("tsViewer"));
    auto *fogBox = new QGroupBox(QStringLiteral("Fog"), viewer);
    cbFog = new QCheckBox(QStringLiteral("Enable"), fogBox);
    cbFog->setObjectName(QStringLiteral("cbFog"));
    seFogStart = CameraFloatEdit(fogBox, QStringLiteral("seFogStart"), 0, kBig, 2, 100);
    seFogEnd = CameraFloatEdit(fogBox, QStringLiteral("seFogEnd"), 0, kBig, 2, 100);
    {
        auto *l = new QFormLayout(fogBox);
        l->addRow(cbFog);
        l->addRow(QStringLiteral("Fog Start:"), seFogStart);
        l->addRow(QStringLiteral("Fog End:"), seFogEnd);
    }
    // The sliders hold whole numbers. Each slow and fast pair is independent: nothing here keeps
    // the fast value above the slow one.
    slMovementSlow = Slider(viewer, QStringLiteral("slMovementSlow"), 1, 200);
    slMovementFast = Slider(viewer, QStringLiteral("slMovementFast"), 10, 600);
    slRotateSlow = Slider(viewer, QStringLiteral("slRotateSlow"), 1, 100);
    slRotateFast = Slider(viewer, QStringLiteral("slRotateFast"), 10, 300);
    slScrollWeelSlow = Slider(viewer, QStringLiteral("slScrollWeelSlow"), 1, 600);
    slScrollWeelFast = Slider(viewer, QStringLiteral("slScrollWeelFast"), 1, 1800);
    pBackColor = new TekColorPanel(viewer);
    pBackColor->setObjectName(QStringLiteral("pBackColor"));
    auto *bBackColor = new QPushButton(QStringLiteral("Back Color..."), viewer);
    cboAntialiasing = new QComboBox(viewer);
    cboAntialiasing->setObjectName(QStringLiteral("cboAntialiasing"));
    // The order matters, because the index is converted to TGLAntiAliasing by adding 1: "None" at
    // index 0 is value 1 and "4xHQ" at index 4 is value 5. A new entry must fit the enum in the
    // same way.
    cboAntialiasing->addItems({QStringLiteral("None"), QStringLiteral("2x"), QStringLiteral("2xHQ"),
                               QStringLiteral("4x"), QStringLiteral("4xHQ")});
    auto *sizeBox = new QGroupBox(QStringLiteral("Size"), viewer);
    seWidth = new QSpinBox(sizeBox);
    seWidth->setObjectName(QStringLiteral("seWidth"));
    // QSpinBox stops at 99 by default, which is too small for a view size in pixels.
    seWidth->setRange(0, std::numeric_limits<int>::max());
    seHeight = new QSpinBox(sizeBox);
    seHeight->setObjectName(QStringLiteral("seHeight"));
    seHeight->setRange(0, std::numeric_limits<int>::max());
    {
        auto *l = new QFormLayout(sizeBox);
        l->addRow(QStringLiteral("Width:"), seWidth);
        l->addRow(QStringLiteral("Height:"), seHeight);
    }
    {
        auto *l = new QGridLayout(viewer);
        // The row counter goes up with the last widget of each row, so a row can be added or moved
        // without renumbering the others.
        int r = 0;
        l->addWidget(fogBox, r++, 0, 1, 3);
        l->addWidget(new QLabel(QStringLiteral("Movement Speed:")), r, 0);
        l->addWidget(new QLabel(QStringLiteral("Normal")), r, 1);
        l->addWidget(slMovementSlow, r++, 2);
        l->addWidget(new QLabel(QStringLiteral("Fast")), r, 1);
        l->addWidget(slMovementFast, r++, 2);
        l->addWidget(new QLabel(QStringLiteral("Rotate Speed:")), r, 0);
        l->addWidget(new QLabel(QStringLiteral("Normal")), r, 1);
        l->addWidget(slRotateSlow, r++, 2);
        l->addWidget(new QLabel(QStringLiteral("Fast")), r, 1);
        l->addWidget(slRotateFast, r++, 2);
        l->addWidget(new QLabel(QStringLiteral("Scroll Wheel Speed:")), r, 0);
        l->addWidget(new QLabel(QStringLiteral("Normal")), r, 1);
        l->addWidget(slScrollWeelSlow, r++, 2);
        l->addWidget(new QLabel(QStringLiteral("Fast")), r, 1);
        l->addWidget(slScrollWeelFast, r++, 2);
        l->addWidget(bBackColor, r, 0);
        l->addWidget(pBackColor, r++, 1);
        l->addWidget(new QLabel(QStringLiteral("Antialiasing:")), r, 0);
        l->addWidget(cboAntialiasing, r++, 1, 1, 2);
        l->addWidget(sizeBox, r++, 0, 1, 3);
    }
    Pages->addTab(viewer, QStringLiteral("Viewer"));

    // Lens
    auto *lens = new QWidget;
    lens->setObjectName(QStringLiteral("tsLens"));
    seFocalLength = CameraFloatEdit(lens, QStringLiteral("seFocalLength"), 0, kBig, 4);
    auto *nearBox = new QGroupBox(QStringLiteral("Near Plane Cut Off"), lens);
    seNearPlaneBias = CameraFloatEdit(nearBox, QStringLiteral("seNearPlaneBias"), -kBig, kBig, 2);
    // The lower limit of 0.1 also holds for the near plane, since ApplyDialog raises the bias to
    // this minimum.
    seMinNearPlaneBias = CameraFloatEdit(nearBox, QStringLiteral("seMinNearPlaneBias"), 0.1, kBig, 2);
    seNearPlaneBiasIncrement = CameraFloatEdit(nearBox, QStringLiteral("seNearPlaneBiasIncrement"), 1, kBig, 2);
    {
        auto *l = new QFormLayout(nearBox);
        l->addRow(QStringLiteral("Near Plane Bias:"), seNearPlaneBias);
        l->addRow(QStringLiteral("Min Near Plane Bias:"), seMinNearPlaneBias);
        l->addRow(QStringLiteral("Shortcut Increment:"), seNearPlaneBiasIncrement);
    }
    auto *perspBox = new QGroupBox(QStringLiteral("Perspective"), lens);
    auto *bNewOrtho = new QPushButton(QStringLiteral("New Orthogonal View..."), perspBox);
    auto *bPerspective = new QPushButton(QStringLiteral("Perspective"), perspBox);
    auto *bOrthogonal = new QPushButton(QStringLiteral("Orthogonal"), perspBox);
    {
        auto *l = new QHBoxLayout(perspBox);
        l->addWidget(bNewOrtho);
        l->addWidget(bPerspective);
        l->addWidget(bOrthogonal);
    }
    auto *farBox = new QGroupBox(QStringLiteral("Far Plane Cut Off"), lens);
    // The upper limit is 200000, so a camera with a deeper view shows that number and gets it back
    // on Apply.
    seDepthOfView = CameraFloatEdit(farBox, QStringLiteral("seDepthOfView"), 0, 200000, 2, 100);
    {
        auto *l = new QFormLayout(farBox);
        l->addRow(QStringLiteral("Depth of View:"), seDepthOfView);
        auto *note = new QLabel(QStringLiteral(
            "Note: Depth of View is measured from Near Plane Bias. This means that the total distance to far "
            "plane is the sum of Near Plane Bias and Depth of View"));
        note->setWordWrap(true);
        l->addRow(note);
    }
    {
        auto *l = new QVBoxLayout(lens);
        auto *f = new QFormLayout;
        f->addRow(QStringLiteral("Focal Length:"), seFocalLength);
        l->addLayout(f);
        l->addWidget(nearBox);
        l->addWidget(perspBox);
        l->addWidget(farBox);
    }
    Pages->addTab(lens, QStringLiteral("Lens"));

    // 3D
    auto *page3D = new QWidget;
    page3D->setObjectName(QStringLiteral("ts3D"));
    // A minimum of 0.01 keeps the scale above zero, so the camera body cannot collapse or be
    // mirrored.
    se3DScale = CameraFloatEdit(page3D, QStringLiteral("se3DScale"), 0.01, kBig, 2);
    {
        auto *l = new QFormLayout(page3D);
        l->addRow(QStringLiteral("3D Scale:"), se3DScale);
    }
    Pages->addTab(page3D, QStringLiteral("3D"));

    // The helper returns the three buttons with their layout. The layout has to be added below,
    // and the clicks are connected here.
    const TOkApplyCloseButtons okApplyClose = CreateOkApplyCloseButtons(this);
    bOK = okApplyClose.OK;
    bApply = okApplyClose.Apply;
    bClose = okApplyClose.Close;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pages);
    layout->addLayout(okApplyClose.Layout);

    connect(bOK, &QPushButton::clicked, this, &TfKvCameraEditor::OKClick);
    connect(bApply, &QPushButton::clicked, this, &TfKvCameraEditor::ApplyClick);
    connect(bClose, &QPushButton::clicked, this, &TfKvCameraEditor::CloseClick);
    connect(bActivateCamera, &QPushButton::clicked, this, &TfKvCameraEditor::ActivateCameraClick);
    connect(bPerspective, &QPushButton::clicked, this, &TfKvCameraEditor::PerspectiveClick);
    connect(bOrthogonal, &QPushButton::clicked, this, &TfKvCameraEditor::OrthogonalClick);
    connect(bNewOrtho, &QPushButton::clicked, this, &TfKvCameraEditor::NewOrthogonalViewClick);
    connect(bColor, &QPushButton::clicked, pColor, &TekColorPanel::ChooseColor);
    connect(bBackColor, &QPushButton::clicked, pBackColor, &TekColorPanel::ChooseColor);
    // clicked is sent for user actions but not for setChecked, so FillDialog has to set the
    // enabled state of the combo box itself.
    connect(cbPointToObject, &QCheckBox::clicked, this,
            [this] { cboPointToObject->setEnabled(cbPointToObject->isChecked()); });

    // A single-shot timer starts its 200 ms again when start() is called while it runs, so changes
    // in quick succession share one refresh.
    FTerrainUpdateTimer.setInterval(200);
    FTerrainUpdateTimer.setSingleShot(true);
    connect(&FTerrainUpdateTimer, &QTimer::timeout, this, [] {
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->RefreshCurrentViewer();
    });

    // The cast selects the overload for widgets. It comes after the controls are built, so the
    // stored state meets a complete window.
    if (TqmRegistry *r = Registry())
        r->GetValue(static_cast<QWidget *>(this));
}

TfKvCameraEditor::~TfKvCameraEditor()
{
    if (TqmRegistry *r = Registry())
        r->SetValue(static_cast<const QWidget *>(this));
    // Tells the camera that its editor is going away. The pointer is not owned, so the camera has
    // to live as long as this window or be replaced through SetKvCamera first.
    if (FKvCamera)
        FKvCamera->OnBeforeEditorClose(this);
}

// Attaches the window to a camera and loads its values. Null detaches it: FillDialog returns at
// once, the controls keep their last contents, and the handlers find no camera to change.
void TfKvCameraEditor::SetKvCamera(TekKvCamera *Value)
{
    FKvCamera = Value;
    FillDialog();
}

void TfKvCameraEditor::FillDialog()
{
    TekKvCamera *c = FKvCamera;
    if (!c)
        return;
    // Lens and viewer link are separate parts of the camera and either may be null, so each group
    // of controls is filled only when its source exists.
    TGLCamera *gl = c->GLCamera();
    TekCameraViewerLink *link = c->CameraViewerLink();

    leName->setText(c->DisplayName());
    seCompasAngle->setValue(c->CompasAngle());
    seVerticalAngle->setValue(c->VerticalAngle());
    cbVisible->setChecked(c->Visible());
    pColor->SetColor(c->Color());
    cbPointToObject->setChecked(c->PointToObjectActive());

    // Objects the camera can point at, last collected first.
    cboPointToObject->clear();
    std::vector<TekKvObject *> objects;
    // Only the five kinds listed here are offered as targets. A new object type stays out of the
    // list until it gets a case.
    TekKalvoraManager::GetKvObjects(objects, [](TekKvObject *o) {
        switch (o->ObjectType()) {
        case TekKvObjectType::otCylinderZ:
        case TekKvObjectType::otFreeFormFile:
        case TekKvObjectType::otPlaneVertical:
        case TekKvObjectType::otPlaneXY:
        case TekKvObjectType::otSimpleObjects: return true;
        default: return false;
        }
    });
    std::reverse(objects.begin(), objects.end());
    // The uid travels as item data, so ApplyDialog can find the chosen object even when several
    // share a display name.
    for (TekKvObject *o : objects)
        cboPointToObject->addItem(o->DisplayName(), o->Uid());
    if (!objects.empty())
        cboPointToObject->setCurrentIndex(0);
    if (c->PointToObjectActive()) {
        // With -1 the combo box shows no selection. That happens when the camera points at
        // something that is not in the list, and ApplyDialog then leaves the target alone.
        int index = -1;
        if (auto *target = dynamic_cast<TekKvObject *>(c->PointToObject()))
            index = cboPointToObject->findText(target->DisplayName());
        cboPointToObject->setCurrentIndex(index);
    }

    cbPointToHorizOnly->setChecked(c->PointToHorizOnly());
    // A camera that is already active cannot be activated again from here.
    bActivateCamera->setEnabled(!c->Active());

    // Without a link these controls keep their previous contents, which does no harm because
    // ApplyDialog skips the same group.
    if (link) {
        cbFog->setChecked(link->FogEnable);
        seFogStart->setValue(link->FogStart);
        seFogEnd->setValue(link->FogEnd);
        slMovementSlow->setValue(link->SpeedSlow);
        slMovementFast->setValue(link->SpeedFast);
        slRotateSlow->setValue(link->RotateSpeedSlow);
        slRotateFast->setValue(link->RotateSpeedFast);
        slScrollWeelSlow->setValue(link->ScrollWeelSlow);
        slScrollWeelFast->setValue(link->ScrollWeelFast);
        pBackColor->SetColor(link->BackgroundColor);
        // Reverses the offset used in ApplyDialog: value 3 selects index 2, "2xHQ".
        cboAntialiasing->setCurrentIndex(int(link->AntiAliasing) - 1);
    }

    // Viewer and window are looked up on each fill, since the camera may have been linked to
    // another viewer in the meantime.
    FKalvoraViewer = link ? link->KalvoraViewer() : nullptr;
    if (FKalvoraViewer) {
        FForm = ViewerWindow(FKalvoraViewer);
        seWidth->setEnabled(true);
        seHeight->setEnabled(true);
        seWidth->setValue(FKalvoraViewer->Width());
        seHeight->setValue(FKalvoraViewer->Height());
    } else {
        FForm = nullptr;
        // Without a viewer there is no size to change, so the boxes are disabled and ApplyDialog
        // skips the resize.
        seWidth->setEnabled(false);
        seHeight->setEnabled(false);
    }

    if (gl) {
        seFocalLength->setValue(gl->FocalLength());
        seNearPlaneBias->setValue(gl->NearPlaneBias());
        seDepthOfView->setValue(gl->DepthOfView());
    }
    // These two limits belong to the camera itself, not to its lens, and are shown even when there
    // is no lens object.
    seMinNearPlaneBias->setValue(c->MinNearPlaneBias());
    seNearPlaneBiasIncrement->setValue(c->NearPlaneBiasIncrement());
    if (c->VisibleCamera())
        se3DScale->setValue(c->VisibleCamera()->ScaleValue());

    // Needed after setChecked above, which does not send the clicked signal that normally does
    // this.
    cboPointToObject->setEnabled(cbPointToObject->isChecked());
}

bool TfKvCameraEditor::ValidateDialog()
{
    // Equal distances fail as well: 500 and 500 is refused, 499 and 500 passes. The test does not
    // depend on the Enable box, so the two values must be in order even with fog off.
    if (seFogStart->value() >= seFogEnd->value()) {
        seFogStart->setFocus();
        MessageDlgOwnerCentered(this, QStringLiteral("Fog start must be less than fog end!"), TMsgDlgType::mtError,
                                TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return false;
    }
    return true;
}

void TfKvCameraEditor::ApplyDialog()
{
    // Writes in a fixed order: general values, target, viewer settings, window size, lens, tree.
    // It assumes that ValidateDialog has passed, because the fog distances are not tested again
    // here.
    TekKvCamera *c = FKvCamera;
    if (!c)
        return;
    TekCameraViewerLink *link = c->CameraViewerLink();

    // 1. General values.
    c->SetDisplayName(leName->text());
    c->SetCompasAngle(seCompasAngle->value());
    c->SetVerticalAngle(seVerticalAngle->value());
    c->SetVisible(cbVisible->isChecked());
    c->SetColor(pColor->Color());

    // 2. Pointing.
    if (cbPointToObject->isChecked()) {
        // An empty selection does not mean "no target"; the present one is kept. Only clearing the
        // check box removes the target.
        if (!cboPointToObject->currentText().isEmpty() && cboPointToObject->currentIndex() >= 0)
            c->SetPointToObject(ObjectByUid(cboPointToObject->currentData().toUuid()));
    } else {
        c->SetPointToObject(nullptr);
    }
    c->SetPointToHorizOnly(cbPointToHorizOnly->isChecked());

    if (link) {
        // 3. Anti-aliasing: terrains are rebuilt for a new mode.
        const auto aa = TGLAntiAliasing(cboAntialiasing->currentIndex() + 1);
        // Compared before it is overwritten, so surfaces are marked for a rebuild only when the
        // mode has really changed.
        if (aa != link->AntiAliasing) {
            link->AntiAliasing = aa;
            const auto &surfaces = TekKvCameraServices::Surfaces();
            // The service is a replaceable function and may be unset; then no surface is marked,
            // but the refresh timer still starts.
            if (surfaces.MarkHeightDataDirty) {
                std::vector<TekKvObject *> all;
                TekKalvoraManager::GetKvObjects(all, [](TekKvObject *o) { return TekKvCameraServices::IsSurface(o); });
                for (TekKvObject *s : all)
                    surfaces.MarkHeightDataDirty(s);
            }
            FTerrainUpdateTimer.start();
        }
        // 4. View settings.
        link->FogEnable = cbFog->isChecked();
        link->FogStart = seFogStart->value();
        link->FogEnd = seFogEnd->value();
        link->BackgroundColor = pBackColor->Color();
        link->SpeedSlow = slMovementSlow->value();
        link->SpeedFast = slMovementFast->value();
        link->RotateSpeedSlow = slRotateSlow->value();
        link->RotateSpeedFast = slRotateFast->value();
        link->ScrollWeelSlow = slScrollWeelSlow->value();
        link->ScrollWeelFast = slScrollWeelFast->value();
        // The lines above only store values in the link. This call passes them on to the viewer,
        // so it has to come after the last of them.
        link->ApplyViewerSettings();
    }

    // 5. View size, through the viewer window.
    if (FKalvoraViewer && FForm) {
        // The window is larger than the view by its borders and panels, so the difference is
        // applied and not the size itself. A view of 800 x 600 in a window of 1000 x 700, asked to
        // be 1024 x 768, gives 224 and 168 and a window of 1224 x 868.
        const int dw = seWidth->value() - FKalvoraViewer->Width();
        const int dh = seHeight->value() - FKalvoraViewer->Height();
        if (dw != 0 || dh != 0)
            FForm->resize(FForm->width() + dw, FForm->height() + dh);
    }

    // 6. and 7. Lens and body.
    if (seNearPlaneBias->value() < seMinNearPlaneBias->value())
        seNearPlaneBias->setValue(seMinNearPlaneBias->value());
    // The near plane was raised to the minimum in the control first, so screen and lens agree: a
    // bias of 2 with a minimum of 5 shows 5 and stores 5.
    if (TGLCamera *gl = c->GLCamera()) {
        gl->SetFocalLength(seFocalLength->value());
        gl->SetDepthOfView(seDepthOfView->value());
        gl->SetNearPlaneBias(seNearPlaneBias->value());
    }
    c->SetMinNearPlaneBias(seMinNearPlaneBias->value());
    c->SetNearPlaneBiasIncrement(seNearPlaneBiasIncrement->value());
    // The visible body is optional; without one the 3D scale has nothing to act on.
    if (c->VisibleCamera())
        c->VisibleCamera()->SetScale(se3DScale->value());

    // 8. The tree shows the new name and colour.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
}

void TfKvCameraEditor::OKClick()
{
    // A failed check leaves the window open with the entries intact, so the user can correct them.
    if (!ValidateDialog())
        return;
    // The values must be written before close(), which starts the deletion of this window and its
    // controls.
    ApplyDialog();
    close();
}

void TfKvCameraEditor::ApplyClick()
{
    if (ValidateDialog())
        ApplyDialog();
}

void TfKvCameraEditor::CloseClick()
{
    close();
}

void TfKvCameraEditor::ActivateCameraClick()
{
    // The message carries the address as an integer. The cast fixes it as a TekKvObject address,
    // which can differ from the TekKvCamera one, so a receiver must turn it back into TekKvObject
    // first.
    if (FKvCamera)
        PostMessageToMainForm(KvMsg::ActivateCamera, quintptr(static_cast<TekKvObject *>(FKvCamera)), 0);
    // Prevents a second request while the first is pending. FillDialog sets the button again from
    // the camera's state.
    bActivateCamera->setEnabled(false);
}

void TfKvCameraEditor::PerspectiveClick()
{
    if (!FKvCamera)
        return;
    // Takes effect at once, without Apply. The refill that follows shows the lens values that come
    // with the new view, and it replaces entries in the other fields that were not applied yet.
    FKvCamera->SetPerspectiveView();
    FillDialog();
}

void TfKvCameraEditor::OrthogonalClick()
{
    if (!FKvCamera)
        return;
    // Called without a zoom value, unlike in the orthogonal dialog, which passes its own. The
    // window is refilled for the same reason as after a switch to perspective.
    FKvCamera->SetOrthogonalView();
    FillDialog();
}

void TfKvCameraEditor::NewOrthogonalViewClick()
{
    if (!FKvCamera)
        return;
    // The outcome of that dialog is not reported here, so the controls are read again in either
    // case.
    FKvCamera->SetOrthogonalViewDialog();
    FillDialog();
}

// ---------------------------------------------------------------------------
// TfKvCameraGotoEditor

TfKvCameraGotoEditor::TfKvCameraGotoEditor(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKvCameraGotoEditor"));
    setWindowTitle(QStringLiteral("Camera Go To"));
    setProperty("HelpContext", 10105);

    auto *posBox = new QGroupBox(QStringLiteral("Go To Position"), this);
    seX = CameraFloatEdit(posBox, QStringLiteral("seX"), -kBig, kBig, 2);
    seY = CameraFloatEdit(posBox, QStringLiteral("seY"), -kBig, kBig, 2);
    seZ = CameraFloatEdit(posBox, QStringLiteral("seZ"), -kBig, kBig, 2);
    bGetCurrentPosition = new QPushButton(QStringLiteral("Get Current Position"), posBox);
    {
        auto *l = new QFormLayout(posBox);
        l->addRow(QStringLiteral("X:"), seX);
        l->addRow(QStringLiteral("Y:"), seY);
        l->addRow(QStringLiteral("Z:"), seZ);
        l->addRow(bGetCurrentPosition);
    }
    // A step of 100 suits the usual scale of stop distances. Unlike the coordinates, the distance
    // has a lower ceiling, 10000000.
    seDistance = CameraFloatEdit(this, QStringLiteral("seDistance"), -kBig, 10000000, 2, 100);
    const TOkApplyCloseButtons okApplyClose = CreateOkApplyCloseButtons(this);
    bOK = okApplyClose.OK;
    bApply = okApplyClose.Apply;
    bClose = okApplyClose.Close;
    auto *distance = new QFormLayout;
    distance->addRow(QStringLiteral("Stop Distance:"), seDistance);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(posBox);
    layout->addLayout(distance);
    layout->addLayout(okApplyClose.Layout);

    connect(bOK, &QPushButton::clicked, this, &TfKvCameraGotoEditor::OKClick);
    connect(bApply, &QPushButton::clicked, this, &TfKvCameraGotoEditor::ApplyClick);
    connect(bClose, &QPushButton::clicked, this, &TfKvCameraGotoEditor::CloseClick);
    connect(bGetCurrentPosition, &QPushButton::clicked, this, &TfKvCameraGotoEditor::GetCurrentPositionClick);

    // The settings are used without a null test, so a project settings object must exist before
    // this dialog is created.
    const TekKalvoraSettings *s = ProjectSettings();
    // These are the values for a first use: the false origin of the project as X and Y, 200 as
    // height and 500 as stop distance.
    double x = s->FalseEasting(), y = s->FalseNorthing(), z = 200, d = 500;
    if (TqmRegistry *r = Registry()) {
        r->GetValue(static_cast<QWidget *>(this));
        // The current value is passed as the default, so an entry missing from the registry leaves
        // it unchanged.
        x = r->GetValue(this, QStringLiteral("GotoX"), x);
        y = r->GetValue(this, QStringLiteral("GotoY"), y);
        z = r->GetValue(this, QStringLiteral("GotoZ"), z);
        d = r->GetValue(this, QStringLiteral("Distance"), d);
    }
    seX->setValue(x);
    seY->setValue(y);
    seZ->setValue(z);
    seDistance->setValue(d);
}

TfKvCameraGotoEditor::~TfKvCameraGotoEditor()
{
    // Saves on every destruction, whichever button closed the dialog. Coordinates typed and then
    // abandoned with Close come back next time.
    if (TqmRegistry *r = Registry()) {
        r->SetValue(static_cast<const QWidget *>(this));
        r->SetValue(this, QStringLiteral("GotoX"), seX->value());
        r->SetValue(this, QStringLiteral("GotoY"), seY->value());
        r->SetValue(this, QStringLiteral("GotoZ"), seZ->value());
        r->SetValue(this, QStringLiteral("Distance"), seDistance->value());
    }
}

bool TfKvCameraGotoEditor::ValidateDialog()
{
    const TekKalvoraSettings *s = ProjectSettings();
    // Without a fly extent in use there are no limits, and any position is accepted.
    if (!s->UseFlyExtent())
        return true;
    const TqmExtent &e = s->FlyExtent();
    QString message;
    // X is tested before Y and the first failure decides the message. The limits themselves are
    // allowed: with X from 1000 to 5000, 1000 passes and 999.99 is too small. Height and stop
    // distance are not tested.
    if (seX->value() < e.MinX())
        message = QStringLiteral("X is smaller than allowed!");
    else if (seX->value() > e.MaxX())
        message = QStringLiteral("X is larger than allowed!");
    else if (seY->value() < e.MinY())
        message = QStringLiteral("Y is smaller than allowed!");
    else if (seY->value() > e.MaxY())
        message = QStringLiteral("Y is larger than allowed!");
    // An empty message stands for a passed check, so a further test only has to set a text.
    if (message.isEmpty())
        return true;
    // The bounds and what moves them.
    message += QStringLiteral("\r\rThe camera goes within X %1 - %2 and Y %3 - %4 (the scene extent and a margin).\r")
                   .arg(e.MinX(), 0, 'f', 0)
                   .arg(e.MaxX(), 0, 'f', 0)
                   .arg(e.MinY(), 0, 'f', 0)
                   .arg(e.MaxY(), 0, 'f', 0)
               + SceneExtentMoveAdvice();
    MessageDlgOwnerCentered(this, message, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    return false;
}

void TfKvCameraGotoEditor::Fly()
{
    if (!FKvCamera)
        return;
    // Posted before the flight is requested, so the request to wake the renderer is already queued
    // when the camera starts.
    PostMessageToMainForm(KvMsg::WakeRenderer, 0, 0);
    // Target and stop distance are passed as entered. The limits are the caller's concern, and
    // both callers run ValidateDialog first.
    FKvCamera->FlyToTarget(seX->value(), seY->value(), seZ->value(), seDistance->value(), true, 2, true);
}

void TfKvCameraGotoEditor::OKClick()
{
    // A refused position keeps the dialog open; otherwise it closes as soon as the flight has been
    // requested.
    if (!ValidateDialog())
        return;
    Fly();
    done(QDialog::Accepted);
}

void TfKvCameraGotoEditor::ApplyClick()
{
    if (ValidateDialog())
        Fly();
}

void TfKvCameraGotoEditor::CloseClick()
{
    done(QDialog::Rejected);
}

void TfKvCameraGotoEditor::GetCurrentPositionClick()
{
    if (!FKvCamera)
        return;
    // Fills in the position only and leaves the stop distance alone. The boxes round to two
    // decimals, so the target can differ from the true position by up to half a hundredth.
    seX->setValue(FKvCamera->Easting());
    seY->setValue(FKvCamera->Northing());
    seZ->setValue(FKvCamera->Elevation());
}

// ---------------------------------------------------------------------------
// TfKvCameraOrthogonalEditor

TfKvCameraOrthogonalEditor::TfKvCameraOrthogonalEditor(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKvCameraOrthogonalEditor"));
    setWindowTitle(QStringLiteral("Orthogonal View"));
    setProperty("HelpContext", 10103);

    auto *customBox = new QGroupBox(QStringLiteral("Custom"), this);
    cbCustom = new QCheckBox(QStringLiteral("Set Custom View"), customBox);
    cbCustom->setObjectName(QStringLiteral("cbCustom"));
    lZoomLevel = new QLabel(QStringLiteral("Zoom Level:"), customBox);
    // The zoom must stay above zero, as it is handed to SetOrthogonalView as the extent to show.
    seZoomLevel = CameraFloatEdit(customBox, QStringLiteral("seZoomLevel"), 0.01, kBig, 2, 100);
    auto *posBox = new QGroupBox(QStringLiteral("Camera Position"), customBox);
    cbPosition = new QCheckBox(QStringLiteral("Move Camera to:"), posBox);
    cbPosition->setObjectName(QStringLiteral("cbPosition"));
    seEasting = CameraFloatEdit(posBox, QStringLiteral("seEasting"), -kBig, kBig, 2);
    seNorthing = CameraFloatEdit(posBox, QStringLiteral("seNorthing"), -kBig, kBig, 2);
    seElevation = CameraFloatEdit(posBox, QStringLiteral("seElevation"), -kBig, kBig, 2);
    bGetSceneCenter = new QPushButton(QStringLiteral("Get Scene Center X, Y"), posBox);
    {
        auto *l = new QFormLayout(posBox);
        l->addRow(cbPosition);
        l->addRow(QStringLiteral("Easting:"), seEasting);
        l->addRow(QStringLiteral("Northing:"), seNorthing);
        l->addRow(QStringLiteral("Elevation:"), seElevation);
        l->addRow(bGetSceneCenter);
    }
    auto *dirBox = new QGroupBox(QStringLiteral("Camera Direction"), customBox);
    cbDirection = new QCheckBox(QStringLiteral("Set Camera Direction"), dirBox);
    cbDirection->setObjectName(QStringLiteral("cbDirection"));
    // The six buttons share dirBox as parent, and Qt makes radio buttons with one parent
    // exclusive, so no button group is needed.
    rbDown = new QRadioButton(QStringLiteral("Down"), dirBox);
    rbUp = new QRadioButton(QStringLiteral("Up"), dirBox);
    rbEast = new QRadioButton(QStringLiteral("East"), dirBox);
    rbWest = new QRadioButton(QStringLiteral("West"), dirBox);
    rbNorth = new QRadioButton(QStringLiteral("North"), dirBox);
    rbSouth = new QRadioButton(QStringLiteral("South"), dirBox);
    {
        auto *l = new QGridLayout(dirBox);
        l->addWidget(cbDirection, 0, 0, 1, 2);
        l->addWidget(rbDown, 1, 0);
        l->addWidget(rbUp, 1, 1);
        l->addWidget(rbEast, 2, 0);
        l->addWidget(rbWest, 2, 1);
        l->addWidget(rbNorth, 3, 0);
        l->addWidget(rbSouth, 3, 1);
    }
    {
        auto *l = new QGridLayout(customBox);
        l->addWidget(cbCustom, 0, 0, 1, 2);
        l->addWidget(lZoomLevel, 1, 0);
        l->addWidget(seZoomLevel, 1, 1);
        l->addWidget(posBox, 2, 0, 1, 2);
        l->addWidget(dirBox, 3, 0, 1, 2);
    }
    auto *topBox = new QGroupBox(QStringLiteral("Top Down View"), this);
    cbTopDown = new QCheckBox(QStringLiteral("Set Top Down View"), topBox);
    cbTopDown->setObjectName(QStringLiteral("cbTopDown"));
    lSurface = new QLabel(QStringLiteral("Surface:"), topBox);
    cboTerrains = new QComboBox(topBox);
    cboTerrains->setObjectName(QStringLiteral("cboTerrains"));
    lTopDownElevation = new QLabel(QStringLiteral("Elevation:"), topBox);
    seTopDownElevation = CameraFloatEdit(topBox, QStringLiteral("seTopDownElevation"), -kBig, kBig, 2);
    {
        auto *l = new QGridLayout(topBox);
        l->addWidget(cbTopDown, 0, 0, 1, 2);
        l->addWidget(lSurface, 1, 0);
        l->addWidget(cboTerrains, 1, 1);
        l->addWidget(lTopDownElevation, 2, 0);
        l->addWidget(seTopDownElevation, 2, 1);
    }
    const TOkApplyCloseButtons okApplyClose = CreateOkApplyCloseButtons(this);
    bOK = okApplyClose.OK;
    bApply = okApplyClose.Apply;
    bClose = okApplyClose.Close;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(customBox);
    layout->addWidget(topBox);
    layout->addLayout(okApplyClose.Layout);

    connect(bOK, &QPushButton::clicked, this, &TfKvCameraOrthogonalEditor::OKClick);
    connect(bApply, &QPushButton::clicked, this, &TfKvCameraOrthogonalEditor::ApplyClick);
    connect(bClose, &QPushButton::clicked, this, &TfKvCameraOrthogonalEditor::CloseClick);
    connect(bGetSceneCenter, &QPushButton::clicked, this, &TfKvCameraOrthogonalEditor::GetSceneCenterClick);
    // clicked is used on purpose of order: setChecked does not send it, so the two handlers can
    // change each other's box without calling each other.
    connect(cbCustom, &QCheckBox::clicked, this, &TfKvCameraOrthogonalEditor::CustomClick);
    connect(cbTopDown, &QCheckBox::clicked, this, &TfKvCameraOrthogonalEditor::TopDownClick);
    connect(cbPosition, &QCheckBox::clicked, this, &TfKvCameraOrthogonalEditor::UpdateEnabledStates);
    connect(cbDirection, &QCheckBox::clicked, this, &TfKvCameraOrthogonalEditor::UpdateEnabledStates);

    // The scene extent supplies the first-use values: its larger side as zoom and its middle as
    // position, so the whole scene is in reach without typing.
    const TqmExtent &scene = ProjectSettings()->SceneExtent();
    double zoom = scene.MaxExtentXY();
    bool movePos = true;
    double easting = scene.MidX(), northing = scene.MidY(), elevation = 200;
    bool setDirection = true;
    bool down = true, up = false, east = false, west = false, north = false, south = false;
    double topDownElevation = 200;
    bool custom = true, topDown = false;
    if (TqmRegistry *r = Registry()) {
        r->GetValue(static_cast<QWidget *>(this));
        zoom = r->GetValue(this, QStringLiteral("ZoomLevel"), zoom);
        movePos = r->GetValue(this, QStringLiteral("MoveCamera"), movePos);
        easting = r->GetValue(this, QStringLiteral("Easting"), easting);
        northing = r->GetValue(this, QStringLiteral("Northing"), northing);
        elevation = r->GetValue(this, QStringLiteral("Elevation"), elevation);
        setDirection = r->GetValue(this, QStringLiteral("SetDirection"), setDirection);
        down = r->GetValue(this, QStringLiteral("Down"), down);
        up = r->GetValue(this, QStringLiteral("Up"), up);
        east = r->GetValue(this, QStringLiteral("East"), east);
        west = r->GetValue(this, QStringLiteral("West"), west);
        north = r->GetValue(this, QStringLiteral("North"), north);
        south = r->GetValue(this, QStringLiteral("South"), south);
        // Kept as a name for now, because the combo box is still empty; SetKvCamera fills it and
        // looks the name up.
        FLastTerrainName = r->GetValue(this, QStringLiteral("LastTerrainName"), QString());
        topDownElevation = r->GetValue(this, QStringLiteral("TopDownElevation"), topDownElevation);
        custom = r->GetValue(this, QStringLiteral("CustomChecked"), custom);
        topDown = r->GetValue(this, QStringLiteral("TopDownChecked"), topDown);
    }
    seZoomLevel->setValue(zoom);
    cbPosition->setChecked(movePos);
    seEasting->setValue(easting);
    seNorthing->setValue(northing);
    seElevation->setValue(elevation);
    cbDirection->setChecked(setDirection);
    // Radio buttons of one group: the last one set true wins, as when set one by one.
    rbDown->setChecked(down);
    // Passing false cannot clear the checked button of an exclusive group. With the defaults, Down
    // is set true and the five calls with false leave it checked.
    rbUp->setChecked(up);
    rbEast->setChecked(east);
    rbWest->setChecked(west);
    rbNorth->setChecked(north);
    rbSouth->setChecked(south);
    seTopDownElevation->setValue(topDownElevation);
    cbCustom->setChecked(custom);
    cbTopDown->setChecked(topDown);
    // setChecked sends no clicked signal, so the dependent controls have to be brought into line
    // here.
    UpdateEnabledStates();
}

TfKvCameraOrthogonalEditor::~TfKvCameraOrthogonalEditor()
{
    // Stores all inputs whichever button ended the dialog. The keys must match those read in the
    // constructor, or a value would silently fall back to its default.
    if (TqmRegistry *r = Registry()) {
        r->SetValue(static_cast<const QWidget *>(this));
        r->SetValue(this, QStringLiteral("ZoomLevel"), seZoomLevel->value());
        r->SetValue(this, QStringLiteral("MoveCamera"), cbPosition->isChecked());
        r->SetValue(this, QStringLiteral("Easting"), seEasting->value());
        r->SetValue(this, QStringLiteral("Northing"), seNorthing->value());
        r->SetValue(this, QStringLiteral("Elevation"), seElevation->value());
        r->SetValue(this, QStringLiteral("SetDirection"), cbDirection->isChecked());
        r->SetValue(this, QStringLiteral("Down"), rbDown->isChecked());
        r->SetValue(this, QStringLiteral("Up"), rbUp->isChecked());
        r->SetValue(this, QStringLiteral("East"), rbEast->isChecked());
        r->SetValue(this, QStringLiteral("West"), rbWest->isChecked());
        r->SetValue(this, QStringLiteral("North"), rbNorth->isChecked());
        r->SetValue(this, QStringLiteral("South"), rbSouth->isChecked());
        // Stored as a name, not as a uid, so it can be matched by text when the combo box is
        // filled again.
        r->SetValue(this, QStringLiteral("LastTerrainName"), cboTerrains->currentText());
        r->SetValue(this, QStringLiteral("TopDownElevation"), seTopDownElevation->value());
        r->SetValue(this, QStringLiteral("CustomChecked"), cbCustom->isChecked());
        r->SetValue(this, QStringLiteral("TopDownChecked"), cbTopDown->isChecked());
    }
}

// Connects the dialog to a camera, its viewer and window, and collects the surfaces. It must run
// before a top-down view is applied, as that needs all of them. With null, viewer and window
// become null too.
void TfKvCameraOrthogonalEditor::SetKvCamera(TekKvCamera *Value)
{
    FKvCamera = Value;
    TekCameraViewerLink *link = Value ? Value->CameraViewerLink() : nullptr;
    FKalvoraViewer = link ? link->KalvoraViewer() : nullptr;
    FForm = ViewerWindow(FKalvoraViewer);
    cboTerrains->clear();
    std::vector<TekKvObject *> surfaces;
    TekKalvoraManager::GetKvObjects(surfaces, [](TekKvObject *o) { return TekKvCameraServices::IsSurface(o); });
    for (TekKvObject *s : surfaces)
        cboTerrains->addItem(s->DisplayName(), s->Uid());
    // The search gives -1 when the remembered surface no longer exists or was renamed; the first
    // surface is then chosen, if there is one.
    const int index = cboTerrains->findText(FLastTerrainName);
    if (index >= 0)
        cboTerrains->setCurrentIndex(index);
    else if (cboTerrains->count() > 0)
        cboTerrains->setCurrentIndex(0);
}

void TfKvCameraOrthogonalEditor::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // Brings the controls into line with the check boxes once more, as these can be changed from
    // code between construction and display.
    UpdateEnabledStates();
}

void TfKvCameraOrthogonalEditor::UpdateEnabledStates()
{
    const bool custom = cbCustom->isChecked();
    lZoomLevel->setEnabled(custom);
    seZoomLevel->setEnabled(custom);
    cbPosition->setEnabled(custom);
    cbDirection->setEnabled(custom);
    // A nested control needs both its own box and the outer one. Switching Custom off disables the
    // coordinates but keeps the inner check mark, so they return when Custom comes back.
    const bool position = custom && cbPosition->isChecked();
    seEasting->setEnabled(position);
    seNorthing->setEnabled(position);
    seElevation->setEnabled(position);
    bGetSceneCenter->setEnabled(position);
    const bool direction = custom && cbDirection->isChecked();
    for (QRadioButton *rb : {rbDown, rbUp, rbEast, rbWest, rbNorth, rbSouth})
        rb->setEnabled(direction);
    const bool topDown = cbTopDown->isChecked();
    lSurface->setEnabled(topDown);
    cboTerrains->setEnabled(topDown);
    lTopDownElevation->setEnabled(topDown);
    seTopDownElevation->setEnabled(topDown);
}

void TfKvCameraOrthogonalEditor::CustomClick()
{
    // The two modes exclude each other. Clearing one box sets the other, so after a click exactly
    // one of them is checked.
    cbTopDown->setChecked(!cbCustom->isChecked());
    UpdateEnabledStates();
}

void TfKvCameraOrthogonalEditor::TopDownClick()
{
    // The mirror image of CustomClick; both have to change together if a third mode is added.
    cbCustom->setChecked(!cbTopDown->isChecked());
    UpdateEnabledStates();
}

void TfKvCameraOrthogonalEditor::GetSceneCenterClick()
{
    const TqmExtent &scene = ProjectSettings()->SceneExtent();
    // Sets only the plan position. The elevation stays as entered, since the middle is taken in X
    // and Y.
    seEasting->setValue(scene.MidX());
    seNorthing->setValue(scene.MidY());
}

void TfKvCameraOrthogonalEditor::ApplyDialog()
{
    TekKvCamera *c = FKvCamera;
    if (!c)
        return;
    // The Custom box alone decides: when it is clear, the top-down path runs without looking at
    // the other box.
    if (!cbCustom->isChecked()) {
        ApplyTopDownView();
        return;
    }
    c->SetOrthogonalView(seZoomLevel->value());
    if (cbPosition->isChecked()) {
        c->SetEasting(seEasting->value());
        c->SetNorthing(seNorthing->value());
        c->SetElevation(seElevation->value());
        // One notification after all three coordinates, so listeners do not see a half-moved
        // camera.
        c->NotifyMoveXY();
    }
    if (cbDirection->isChecked()) {
        struct Pose
        {
            QRadioButton *Button;
            double Heading;
            double Tilt;
        };
        // Heading and tilt in degrees for each button: East is 90 and 0, South is 180 and 0. Down
        // and Up stop 0.1 degree short of vertical, where the view direction still has a
        // horizontal part and the heading keeps its meaning.
        const Pose poses[] = {{rbDown, 0, -89.9}, {rbUp, 0, 89.9}, {rbEast, 90, 0},
                              {rbWest, 270, 0},   {rbNorth, 0, 0}, {rbSouth, 180, 0}};
        // The first checked button decides. If none is checked the angles stay as they are, and
        // the notification below is sent all the same.
        for (const Pose &p : poses) {
            if (p.Button->isChecked()) {
                c->SetCompasAngle(p.Heading);
                c->SetVerticalAngle(p.Tilt);
                break;
            }
        }
        c->NotifyRotate();
    }
}

// Looks straight down on a surface and gives the window the proportions of its grid. The camera is
// not tested here, so the caller must have checked it. The other conditions are checked before the
// camera is touched, so a failure leaves the view unchanged.
void TfKvCameraOrthogonalEditor::ApplyTopDownView()
{
    TekKvCamera *c = FKvCamera;
    if (!FForm || !FKalvoraViewer)
        return;
    // The surface is looked up by its displayed name among surfaces only, so another kind of
    // object with that name is not taken.
    TekKvObject *surface = TekKalvoraManager::GetKvObject(
        cboTerrains->currentText(), [](TekKvObject *o) { return TekKvCameraServices::IsSurface(o); });
    if (!surface)
        return;
    TqmExtent grid;
    const auto &services = TekKvCameraServices::Surfaces();
    // The grid extent comes from an optional service. If it is unset or reports failure, grid
    // holds nothing usable and the view cannot be centred.
    if (!services.GridExtent || !services.GridExtent(surface, grid))
        return;
    // Straight down on the middle of the surface's grid, from the elevation
    // the box gives (above the surface, or the view cuts it).
    c->SetCompasAngle(0);
    c->SetVerticalAngle(-89.9);
    // The middle is the lower edge plus half the size: a grid from 1000 with a width of 500 gives
    // 1250.
    c->SetEasting(grid.MinX() + grid.Width() / 2);
    c->SetNorthing(grid.MinY() + grid.Height() / 2);
    c->SetElevation(seTopDownElevation->value());

    const int viewW = FKalvoraViewer->Width();
    const int viewH = FKalvoraViewer->Height();
    const double gw = grid.Width(), gh = grid.Height();
    int newW = viewW, newH = viewH;
    // The longer side sets the zoom and keeps its view size, while the other is scaled to match. A
    // grid of 2000 x 1000 in a view of 800 x 600 gives zoom 2000 and height 800 * 1000 / 2000 =
    // 400.
    if (gw > gh) {
        c->SetOrthogonalView(gw);
        newH = int(std::lround(viewW * gh / gw));
    } else if (gh > gw) {
        c->SetOrthogonalView(gh);
        // The tall case: a grid of 1000 x 2000 in a view of 800 x 600 keeps the height and gets a
        // width of 600 * 1000 / 2000 = 300.
        newW = int(std::lround(viewH * gw / gh));
    } else {
        c->SetOrthogonalView(gw);
        // A square grid gets a square view with the larger of the two sides, so 800 x 600 becomes
        // 800 x 800. An empty grid with both sides zero also comes here, which avoids a division
        // by zero.
        newW = newH = std::max(viewW, viewH);
    }
    // As in the property window, only the difference goes to the window: going from 800 x 600 to
    // 800 x 400 makes it 200 lower and leaves its width alone.
    if (newW != viewW || newH != viewH)
        FForm->resize(FForm->width() + newW - viewW, FForm->height() + newH - viewH);
}

void TfKvCameraOrthogonalEditor::OKClick()
{
    // There is no check to pass, so the dialog closes even when ApplyDialog found nothing it could
    // apply.
    ApplyDialog();
    done(QDialog::Accepted);
}

void TfKvCameraOrthogonalEditor::ApplyClick()
{
    ApplyDialog();
}

void TfKvCameraOrthogonalEditor::CloseClick()
{
    // Closes without touching the camera, but views already set with Apply stay in force.
    done(QDialog::Rejected);
}

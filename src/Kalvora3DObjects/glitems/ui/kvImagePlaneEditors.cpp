/*
 * Builds one settings dialog that serves three kinds of image plane: the constructor creates only
 * the geometry fields of the requested TPlaneKind and leaves the others null. SetKvPlane attaches
 * a plane and InitControls copies its state into the controls. Apply validates and then has
 * ReadControls copy the controls back; OK and Refresh Data both go through Apply. The dialog
 * doesn't own the plane, and its destructor reports to the plane only while the plane still names
 * this dialog as its editor. FInitializing keeps the live elevation field from applying a
 * half-loaded dialog.
 */
#include "kvImagePlaneEditors.h"

#include "kvDecorationWidgets.h"

#include "kvDatasetFrames.h"
#include "kvExtentFrame.h"
#include "kvImagePlanes.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMaterialEditor.h"
#include "kvSource.h"
#include "qmRegistry.h"
#include "kvSceneUi.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The range has to be set because a new QDoubleSpinBox stops at 99.99, far below map coordinates.
// Values are rounded to two decimals, so 12.346 passes through the dialog as 12.35.
QDoubleSpinBox *PlaneEdFloat(QWidget *AParent, double AMin = -1e12, double AMax = 1e12)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setRange(AMin, AMax);
    e->setDecimals(2);
    return e;
}

} // namespace

TfKvPlaneEditor::TfKvPlaneEditor(TPlaneKind AKind, QWidget *AOwner) : QDialog(AOwner), FKind(AKind)
{
    // Both arrays are indexed by the enum value, so their order must follow TPlaneKind: pkXY is 1
    // and gives "Horizontal Plane" and fKvPlaneXYEditor.
    const char *captions[] = {"Plane", "Horizontal Plane", "Vertical Plane"};
    const char *names[] = {"fKvPlaneEditor", "fKvPlaneXYEditor", "fKvPlaneVerticalEditor"};
    setObjectName(QString::fromLatin1(names[int(AKind)]));
    setWindowTitle(QString::fromLatin1(captions[int(AKind)]));
    // Closing destroys the dialog, so it must be created with new, and nothing may rely on it
    // after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    auto *layout = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    layout->addWidget(pcMain);

    auto *general = new QWidget(pcMain);
    general->setObjectName(QStringLiteral("tsGeneral"));
    pcMain->addTab(general, QStringLiteral("General"));
    auto *f = new QFormLayout(general);
    eName = new QLineEdit(general);
    f->addRow(QStringLiteral("Name:"), eName);
    cbVisible = new QCheckBox(QStringLiteral("Visible"), general);
    f->addRow(cbVisible);
    // Takes the addresses of the member pointers, so one call creates the spin boxes and also
    // stores them in the right members.
    auto group = [&](const QString &ACaption,
                     std::initializer_list<std::pair<const char *, QDoubleSpinBox **>> AEdits) {
        auto *g = new QGroupBox(ACaption, general);
        auto *gf = new QFormLayout(g);
        for (const auto &[label, edit] : AEdits) {
            *edit = PlaneEdFloat(g);
            gf->addRow(QString::fromLatin1(label), *edit);
        }
        f->addRow(g);
    };
    // Fields of the other kinds stay null. InitControls and ReadControls test frExtent, seBeginX
    // and seX to learn which set exists.
    switch (AKind) {
    case TPlaneKind::pkPlane:
        group(QStringLiteral("Position"), {{"X:", &seX}, {"Y:", &seY}, {"Z:", &seZ}});
        group(QStringLiteral("Rotation"),
              {{"Rotate X:", &seRotateX}, {"Rotate Y:", &seRotateY}, {"Rotate Z:", &seRotateZ}});
        group(QStringLiteral("Size"), {{"Width:", &seWidth}, {"Height:", &seHeight}});
        break;
    case TPlaneKind::pkXY: {
        auto *g = new QGroupBox(QStringLiteral("Plane Extent"), general);
        auto *v = new QVBoxLayout(g);
        frExtent = new TfrKalvoraExtent(g);
        v->addWidget(frExtent);
        f->addRow(g);
        seElevation = PlaneEdFloat(general);
        f->addRow(QStringLiteral("Elevation (Z):"), seElevation);
        // Typing an elevation applies the whole dialog, validation included, not just this value.
        // InitControls also fires this signal through setValue, hence the test of FInitializing.
        connect(seElevation, &QDoubleSpinBox::valueChanged, this, [this] {
            if (!FInitializing)
                Apply();
        });
        break;
    }
    case TPlaneKind::pkVertical:
        group(QStringLiteral("Plane Begin"), {{"X:", &seBeginX}, {"Y:", &seBeginY}});
        group(QStringLiteral("Plane End"), {{"X:", &seEndX}, {"Y:", &seEndY}});
        group(QStringLiteral("Elevation"), {{"Top:", &seTop}, {"Bottom:", &seBottom}});
        break;
    }

    auto *material = new QWidget(pcMain);
    material->setObjectName(QStringLiteral("tsMaterial"));
    pcMain->addTab(material, QStringLiteral("Material"));
    {
        auto *v = new QVBoxLayout(material);
        auto *gd = new QGroupBox(QStringLiteral("Bitmap Dataset"), material);
        auto *gdl = new QVBoxLayout(gd);
        frDataset = new TfrKalvoraDataset(gd);
        gdl->addWidget(frDataset);
        v->addWidget(gd);
        auto *g = new QGroupBox(QStringLiteral("Properties"), material);
        auto *gf = new QFormLayout(g);
        auto *row = new QHBoxLayout;
        pColor = new TekDecorationColorPanel(g, [this] { SelectColor(); });
        bColor = new QPushButton(QStringLiteral("Color"), g);
        row->addWidget(pColor);
        row->addWidget(bColor);
        gf->addRow(row);
        seOpacity = PlaneEdFloat(g, 0, 1);
        seOpacity->setSingleStep(0.1);
        gf->addRow(QStringLiteral("Opacity:"), seOpacity);
        bAdvanced = new QPushButton(QStringLiteral("Advanced..."), g);
        gf->addRow(bAdvanced);
        v->addWidget(g);
        v->addStretch();
        connect(bColor, &QPushButton::clicked, this, [this] { SelectColor(); });
        connect(bAdvanced, &QPushButton::clicked, this, [this] { AdvancedClick(); });
    }

    auto *buttons = new QHBoxLayout;
    bRefreshData = new QPushButton(QStringLiteral("Refresh Data..."), this);
    buttons->addWidget(bRefreshData);
    buttons->addStretch();
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    for (QPushButton *b : {bApply, bClose, bOK})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(bRefreshData, &QPushButton::clicked, this, [this] { RefreshDataClick(); });
    connect(bApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    // Runs once the controls exist; the first page is selected afterwards, whatever page GetValue
    // leaves open.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    pcMain->setCurrentIndex(0);
}

// An exception leaving a destructor would end the program, so it is caught and logged. The plane
// is told only if its Editor() is this dialog, so one that has moved on to another editor is left
// alone.
TfKvPlaneEditor::~TfKvPlaneEditor()
{
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
        if (FKvPlane && FKvPlane->Editor() == this)
            FKvPlane->OnBeforeEditorClose(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvPlaneEditor"), QStringLiteral("Destroy"));
    }
}

// Gives null when no plane is set or the plane is of another class.
TekKvPlaneXY *TfKvPlaneXYEditor::KvPlaneXY() const
{
    return dynamic_cast<TekKvPlaneXY *>(KvPlane());
}

TekKvPlaneVertical *TfKvPlaneVerticalEditor::KvPlaneVertical() const
{
    return dynamic_cast<TekKvPlaneVertical *>(KvPlane());
}

void TfKvPlaneEditor::SetKvPlane(TekKvPlane *AValue)
{
    FKvPlane = AValue;
    InitControls();
}

// Copies the plane into the controls and does nothing without a plane. The geometry branch needs
// both the matching plane class and the matching fields: a TekKvPlaneXY shown in a pkPlane editor
// has no frExtent here, so it falls through to the position, rotation and size fields.
void TfKvPlaneEditor::InitControls()
{
    TekKvPlane *p = FKvPlane;
    if (!p)
        return;
    // Must be set before the first setValue: otherwise loading the elevation of a horizontal plane
    // would call Apply while the material page still holds old values, and write those into the
    // plane.
    FInitializing = true;
    eName->setText(p->DisplayName());
    cbVisible->setChecked(p->Visible());
    if (auto *xy = dynamic_cast<TekKvPlaneXY *>(p); xy && frExtent) {
        frExtent->InitControls(TqmExtent(xy->MinX(), xy->MaxX(), xy->MinY(), xy->MaxY()));
        seElevation->setValue(xy->Elevation());
    } else if (auto *v = dynamic_cast<TekKvPlaneVertical *>(p); v && seBeginX) {
        seBeginX->setValue(v->BeginX());
        seBeginY->setValue(v->BeginY());
        seEndX->setValue(v->EndX());
        seEndY->setValue(v->EndY());
        seBottom->setValue(v->BottomElevation());
        seTop->setValue(v->TopElevation());
    } else if (seX) {
        seX->setValue(p->Easting());
        seY->setValue(p->Northing());
        seZ->setValue(p->Elevation());
        seRotateX->setValue(p->KvRotateX());
        seRotateY->setValue(p->KvRotateY());
        seRotateZ->setValue(p->KvRotateZ());
        seWidth->setValue(p->Width());
        seHeight->setValue(p->Height());
    }
    const TGLMaterial &m = p->GLPlane()->Material();
    SetDecorationPanelColor(pColor, DecorationColorOf(m.FrontProperties().Diffuse()));
    seOpacity->setValue(m.FrontProperties().DiffuseAlpha());
    // Opacity can be edited only while the material blends by transparency; the blending mode
    // itself is chosen through Advanced.
    seOpacity->setEnabled(m.BlendingMode() == TBlendingMode::bmTransparency);
    frDataset->InitControls(p->GraphicDatasetName(), TekKvDatasetType::dstGraphic);
    FInitializing = false;
}

// Only the horizontal plane has something to check: its minimum and maximum must be valid and its
// extent must overlap the scene. Without project settings there is no scene extent to compare
// with, and the overlap test is skipped.
bool TfKvPlaneEditor::ValidateControls()
{
    if (FKind != TPlaneKind::pkXY)
        return true;
    if (!frExtent->ValidateMinMax())
        return false;
    const TekKalvoraSettings *s = ProjectSettings();
    return !s
           || frExtent->ValidateOverlap(s->SceneExtent(),
                                        QStringLiteral("Plane extent does not overlap scene extent!"));
}

// Writes without checking, so callers go through Apply, which validates first. The branches mirror
// those of InitControls and must change together with them.
void TfKvPlaneEditor::ReadControls()
{
    TekKvPlane *p = FKvPlane;
    if (!p)
        return;
    p->SetDisplayName(eName->text());
    p->SetVisible(cbVisible->isChecked());
    if (auto *xy = dynamic_cast<TekKvPlaneXY *>(p); xy && frExtent) {
        xy->SetMinMaxX(frExtent->MinX(), frExtent->MaxX());
        xy->SetMinMaxY(frExtent->MinY(), frExtent->MaxY());
        xy->SetElevation(seElevation->value());
    } else if (auto *v = dynamic_cast<TekKvPlaneVertical *>(p); v && seBeginX) {
        v->SetBegin(seBeginX->value(), seBeginY->value());
        v->SetEnd(seEndX->value(), seEndY->value());
        // The bottom goes first here, although the page lists Top above Bottom.
        v->SetElevation(seBottom->value(), seTop->value());
    } else if (seX) {
        p->SetEasting(seX->value());
        p->SetNorthing(seY->value());
        p->SetElevation(seZ->value());
        p->SetKvRotateX(seRotateX->value());
        p->SetKvRotateY(seRotateY->value());
        p->SetKvRotateZ(seRotateZ->value());
        p->SetWidth(seWidth->value());
        p->SetHeight(seHeight->value());
    }
    TGLMaterial &m = p->GLPlane()->Material();
    m.FrontProperties().SetDiffuse(DecorationPanelColor(pColor));
    // The alpha is set after the diffuse colour, so the opacity field has the last word.
    m.FrontProperties().SetDiffuseAlpha(float(std::min(1.0, seOpacity->value())));
    p->SetGraphicDatasetName(frDataset->GetDatasetName());
    p->ClearExtents();
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *mgr = g->KalvoraManager()) {
            mgr->RefreshTree();
            if (FKind != TPlaneKind::pkXY)
                mgr->ObjectChanged(p);
        }
}

// False means nothing was written: either no plane is attached or validation failed. OKClick and
// RefreshDataClick go on only when this returns true.
bool TfKvPlaneEditor::Apply()
{
    if (!FKvPlane || !ValidateControls())
        return false;
    ReadControls();
    return true;
}

// A failed validation keeps the dialog open with the user's input intact.
void TfKvPlaneEditor::OKClick()
{
    if (Apply())
        close();
}

// The dataset name must reach the plane before RefreshData runs, hence Apply first. Apply also
// returns false without a plane, which covers the pointer used here.
void TfKvPlaneEditor::RefreshDataClick()
{
    if (Apply())
        FKvPlane->RefreshData();
}

// Changes only the panel; ReadControls carries the colour to the plane later. AskColor receives
// the current colour and changes it in place.
void TfKvPlaneEditor::SelectColor()
{
    TColor c = DecorationPanelColor(pColor);
    if ((SceneUi() && SceneUi()->AskColor(c)))
        SetDecorationPanelColor(pColor, c);
}

// The material editor works directly on the plane's material, not on a copy. InitControls then
// reads the dialog back from the plane, so the panel, the opacity and its enabled state follow the
// material.
void TfKvPlaneEditor::AdvancedClick()
{
    if (!FKvPlane)
        return;
    ShowMaterialEditor(&FKvPlane->GLPlane()->Material());
    InitControls();
}

/*
 * Lets the user set how a pending grid edit looks in the 3D view, and passes the values on while
 * the dialog is open. A surface receives marker and dot values in its own Preview3D record, while
 * the other grids share one global preview material that is assigned from the dialog's FMaterial.
 * The control handlers end in PreviewChanged, which hands the values over and then asks the edited
 * object to redraw. FInitializing blocks these handlers while code sets the controls. Values are
 * read from the registry in the constructor and written back in the destructor.
 */
#include "kvGridEditorSettingsForm.h"

#include "kvCapabilities.h"
#include "kvObjectEditors.h"
#include "kvCameraDialogs.h"
#include "kvGridEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvMaterialSettings.h"
#include "kvSurface.h"
#include "qmRegistry.h"
#include "scene/kvGLMaterial.h"

#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The value goes in last because a spin box clamps it to the current range. A new QDoubleSpinBox
// ends at 99.99, so the cylinder height of 200 would be cut if it were set before the range.
QDoubleSpinBox *Spin(QWidget *AParent, double AMin, double AMax, double AStep, int ADecimals, double AValue)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setRange(AMin, AMax);
    e->setSingleStep(AStep);
    e->setDecimals(ADecimals);
    e->setValue(AValue);
    return e;
}

} // namespace

TfKvGridEditorFormSettings::TfKvGridEditorFormSettings(QWidget *AParent)
    : QDialog(AParent), FMaterial(std::make_unique<TGLMaterial>())
{
    setObjectName(QStringLiteral("TfKvGridEditorFormSettings"));
    setWindowTitle(QStringLiteral("3D Preview Settings"));
    // A callback that can be replaced, so the swatches do not depend on the colour dialog. It
    // returns false on cancel and then leaves AColor as it was.
    AskColor = [this](TColor &AColor) {
        const QColor c = QColorDialog::getColor(kv::toQColor(AColor), this);
        if (!c.isValid())
            return false;
        AColor = kv::fromQColor(c);
        return true;
    };
    auto *layout = new QVBoxLayout(this);
    pgPages = new QStackedWidget(this);
    layout->addWidget(pgPages);

    // Surfaces: the centre marker and the preview dots.
    auto *surface = new QWidget(pgPages);
    auto *sl = new QVBoxLayout(surface);
    auto *marker = new QGroupBox(QStringLiteral("Center Marker"), surface);
    auto *ml = new QFormLayout(marker);
    seCylinderHeight = Spin(marker, 0, 1e9, 10, 1, 200);
    seCylinderRadius = Spin(marker, 0, 1e9, 1, 1, 5);
    seSphereRadius = Spin(marker, 0, 1e9, 1, 1, 20);
    ml->addRow(QStringLiteral("Cylinder Height:"), seCylinderHeight);
    ml->addRow(QStringLiteral("Cylinder Radius:"), seCylinderRadius);
    ml->addRow(QStringLiteral("Sphere Radius:"), seSphereRadius);
    auto *preview = new QGroupBox(QStringLiteral("Preview"), surface);
    auto *pl = new QFormLayout(preview);
    sePreviewDotSize = Spin(preview, 1, 1000, 1, 0, 5);
    pl->addRow(QStringLiteral("Dot Size:"), sePreviewDotSize);
    auto *dotRow = new QHBoxLayout;
    bDotColor = new QPushButton(QStringLiteral("Dot Color"), preview);
    pDotColor = new TekColorPanel(preview);
    pDotColor->SetColor(clWhite);
    dotRow->addWidget(bDotColor);
    dotRow->addWidget(pDotColor);
    pl->addRow(dotRow);
    sl->addWidget(marker);
    sl->addWidget(preview);
    sl->addStretch();
    pgPages->addWidget(surface);

    // 3D grids: the preview material.
    auto *grid = new QWidget(pgPages);
    auto *gl = new QVBoxLayout(grid);
    auto *material = new QGroupBox(QStringLiteral("Preview Material"), grid);
    auto *matl = new QFormLayout(material);
    seAlpha = Spin(material, 0, 1, 0.1, 2, 0.7);
    matl->addRow(QStringLiteral("Opacity:"), seAlpha);
    auto *colorRow = new QHBoxLayout;
    bColor = new QPushButton(QStringLiteral("Color"), material);
    pColor = new TekColorPanel(material);
    pColor->SetColor(clAqua);
    colorRow->addWidget(bColor);
    colorRow->addWidget(pColor);
    matl->addRow(colorRow);
    bMaterial = new QPushButton(QStringLiteral("Advanced..."), material);
    matl->addRow(bMaterial);
    gl->addWidget(material);
    gl->addStretch();
    pgPages->addWidget(grid);

    bClose = new QPushButton(QStringLiteral("Close"), this);
    bClose->setDefault(true);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(bClose);
    layout->addLayout(bottom);

    // Defaults, then what the user had last.
    FMaterial->SetBlendingMode(TBlendingMode::bmTransparency);
    FMaterial->FrontProperties().SetDiffuse(clAqua);
    FMaterial->FrontProperties().SetDiffuseAlpha(0.7f);
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(this);
        // The control's present value is passed as the default, so an entry that is not stored
        // leaves the value set above in place.
        seCylinderHeight->setValue(reg->GetValue(this, QStringLiteral("CylinderHeight"), seCylinderHeight->value()));
        seCylinderRadius->setValue(reg->GetValue(this, QStringLiteral("CylinderRadius"), seCylinderRadius->value()));
        seSphereRadius->setValue(reg->GetValue(this, QStringLiteral("SphereRadius"), seSphereRadius->value()));
        sePreviewDotSize->setValue(reg->GetValue(this, QStringLiteral("PreviewDotSize"), sePreviewDotSize->value()));
        pDotColor->SetColor(TColor(reg->GetValue(this, QStringLiteral("PreviewDotColor"), int(pDotColor->Color()))));
        // Reading a material sets its opacity to 1 where none is stored: a
        // user who never closed the dialog keeps the defaults above.
        if (TqmRegistry().GetValue(RegistryKey(), QStringLiteral("FrontDiffuseAlpha"), -1.0) >= 0)
            RegistryReadMaterial(*FMaterial, RegistryKey());
    }
    // The two controls are filled from the material, whether it was read or kept its defaults, so
    // they agree with it from the start. The handlers are connected further down and do not run
    // for this.
    const osg::Vec4 d = FMaterial->FrontProperties().Diffuse();
    pColor->SetColor(kv::fromQColor(QColor::fromRgbF(d.r(), d.g(), d.b())));
    seAlpha->setValue(d.a());
    // The 3D grids' preview shapes take the material last used from the start
    // of the session, not only once the dialog changes it.
    GridPreviewMaterial().Assign(*FMaterial);

    for (QDoubleSpinBox *e : {seCylinderHeight, seCylinderRadius, seSphereRadius, sePreviewDotSize})
        connect(e, &QDoubleSpinBox::valueChanged, this, [this] { PreviewChanged(); });
    connect(seAlpha, &QDoubleSpinBox::valueChanged, this, [this] { AlphaChanged(); });
    connect(bDotColor, &QPushButton::clicked, this, [this] { ChooseDotColor(); });
    pDotColor->OnChanged = [this] { PreviewChanged(); };
    connect(bColor, &QPushButton::clicked, this, [this] { ChooseColor(); });
    pColor->OnChanged = [this] { AlphaChanged(); };
    connect(bMaterial, &QPushButton::clicked, this, [this] { EditMaterial(); });
    connect(bClose, &QPushButton::clicked, this, &QDialog::close);
    KvBindCommand(bMaterial, {kvcap::MaterialEditor});
    FInitializing = false;
}

// The child controls can still be read here, because Qt deletes them in the base class destructor,
// after this body. Settings reach the registry at this point and not at each change.
TfKvGridEditorFormSettings::~TfKvGridEditorFormSettings()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(this);
        reg->SetValue(this, QStringLiteral("CylinderHeight"), seCylinderHeight->value());
        reg->SetValue(this, QStringLiteral("CylinderRadius"), seCylinderRadius->value());
        reg->SetValue(this, QStringLiteral("SphereRadius"), seSphereRadius->value());
        reg->SetValue(this, QStringLiteral("PreviewDotSize"), sePreviewDotSize->value());
        reg->SetValue(this, QStringLiteral("PreviewDotColor"), int(pDotColor->Color()));
        RegistryWriteMaterial(*FMaterial, RegistryKey());
    }
}

QString TfKvGridEditorFormSettings::RegistryKey()
{
    return QStringLiteral("\\TfKvGridEditorFormSettings\\Material\\");
}

void TfKvGridEditorFormSettings::SetEditedObject(TekKvObject *AObject)
{
    FEditedObject = AObject;
    FGridObject = dynamic_cast<IekKvGridObject *>(AObject);
    // The index follows the order of the addWidget calls in the constructor: 0 is the surface
    // page, 1 the material page. A null object gives page 1 and a null FGridObject, and
    // ApplyToSurface then returns at once.
    pgPages->setCurrentIndex(dynamic_cast<TekKvSurface *>(AObject) ? 0 : 1);
    ApplyToSurface();
}

// A surface draws its marker and dots with the dialog's values.
void TfKvGridEditorFormSettings::ApplyToSurface()
{
    auto *surface = dynamic_cast<TekKvSurface *>(FEditedObject);
    if (!surface)
        return;
    TekGridEditPreview3DSettings &p = surface->Preview3D;
    p.CylinderHeight = seCylinderHeight->value();
    p.CylinderTopRadius = p.CylinderBottomRadius = seCylinderRadius->value();
    p.SphereRadius = seSphereRadius->value();
    p.DotSize = sePreviewDotSize->value();
    p.DotColor = pDotColor->Color();
}

// The new values are handed over before the redraw is requested, so that the redraw can use them.
// For a surface the material assignment is harmless extra work; for another grid ApplyToSurface
// does nothing.
void TfKvGridEditorFormSettings::PreviewChanged()
{
    if (FInitializing)
        return;
    ApplyToSurface();
    GridPreviewMaterial().Assign(*FMaterial);
    if (FGridObject)
        FGridObject->EditUpdatePreview();
}

// Colour and opacity share the diffuse value of the material, so a change of either control writes
// both.
void TfKvGridEditorFormSettings::AlphaChanged()
{
    if (FInitializing)
        return;
    FMaterial->FrontProperties().SetDiffuse(pColor->Color());
    FMaterial->FrontProperties().SetDiffuseAlpha(float(seAlpha->value()));
    PreviewChanged();
}

void TfKvGridEditorFormSettings::ChooseDotColor()
{
    TColor c = pDotColor->Color();
    if (!AskColor || !AskColor(c))
        return;
    pDotColor->SetColor(c);
    PreviewChanged();
}

void TfKvGridEditorFormSettings::ChooseColor()
{
    TColor c = pColor->Color();
    if (!AskColor || !AskColor(c))
        return;
    pColor->SetColor(c);
    AlphaChanged();
}

void TfKvGridEditorFormSettings::EditMaterial()
{
    // The editor's colour and opacity come back into the two controls.
    KvObjectEditors().RunPart<TGLMaterial>(KvMaterialEditorKey(), FMaterial.get(), [this] {
        const osg::Vec4 d = FMaterial->FrontProperties().Diffuse();
        const bool was = FInitializing;
        // Without the flag, setting seAlpha would run AlphaChanged and write the rounded control
        // value over the material. An opacity of 0.333 shows as 0.33 in the two-decimal field, but
        // the material keeps 0.333. The former flag value is put back, and one PreviewChanged then
        // covers both controls.
        FInitializing = true;
        pColor->SetColor(kv::fromQColor(QColor::fromRgbF(d.r(), d.g(), d.b())));
        seAlpha->setValue(d.a());
        FInitializing = was;
        PreviewChanged();
    });
}

/*
 * Implements two modal dialogs on top of the scene's materials and associated objects. In the
 * first, each show event copies the first material into the controls. Edits stay in the controls
 * and in FColors until Apply writes them into every listed material and then calls OnApply. In the
 * second, FillList builds a checkable list and a parallel FEntries vector, and ApplyColor walks
 * both by row number to colour the checked entries. Both dialogs pass themselves to TqmRegistry at
 * the end of construction and again in the destructor. The free functions at the middle wrap the
 * first dialog for a single material.
 */
#include "kvMaterialEditor.h"

#include "kvAssociatedObjects.h"
#include "kvClassRegistry.h"
#include "kvObject.h"
#include "qmRegistry.h"
#include "scene/kvGLMaterial.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The order must match the colour slots of one face: 0 ambient, 1 diffuse, 2 emission. Front and
// back share these captions.
const char *const ColorCaptions[3] = {"Ambient Color...", "Diffuse Color...", "Emission Color..."};

// The item order is part of the contract: ReadControls casts currentIndex() straight to the
// matching enum, so moving or inserting a caption changes which setting is written.
QComboBox *Combo(QWidget *AParent, std::initializer_list<const char *> AItems)
{
    auto *c = new QComboBox(AParent);
    for (const char *i : AItems)
        c->addItem(QString::fromLatin1(i));
    return c;
}

// Sets the list to an ordinal; one beyond the list's items shows no item and
// leaves the setting unchanged on write-back.
void SetOrdinal(QComboBox *ACombo, int AOrdinal)
{
    // With the six blending items, ordinal 5 selects the last one, while 6 or a negative value
    // gives index -1, which the >= 0 tests in ReadControls then skip.
    ACombo->setCurrentIndex(AOrdinal >= 0 && AOrdinal < ACombo->count() ? AOrdinal : -1);
}

// Only displays the colour; the value itself is kept by the caller, in FColors or FColor.
void ShowPanelColor(QFrame *APanel, TColor AColor)
{
    QPalette p = APanel->palette();
    p.setColor(QPalette::Window, kv::toQColor(AColor));
    APanel->setPalette(p);
    // A plain child widget does not paint its own Window colour unless this is on, so the palette
    // change alone would not show.
    APanel->setAutoFillBackground(true);
}

// A QFrame has no clicked signal, so the dialog that uses the panel must install itself as event
// filter to make it react to the mouse.
QFrame *NewPanel(QWidget *AParent)
{
    auto *f = new QFrame(AParent);
    f->setFrameShape(QFrame::Box);
    f->setMinimumSize(40, 20);
    f->setCursor(Qt::PointingHandCursor);
    return f;
}

// Returns false and leaves AColor untouched when the user cancels, because getColor then returns
// an invalid colour.
bool PickColor(QWidget *AParent, TColor &AColor)
{
    const QColor c = QColorDialog::getColor(kv::toQColor(AColor), AParent, QString());
    if (!c.isValid())
        return false;
    AColor = kv::fromQColor(c);
    return true;
}

} // namespace

TMaterialPageSet AllMaterialPages()
{
    return {TMaterialPages::mpGeneral, TMaterialPages::mpFront, TMaterialPages::mpBack, TMaterialPages::mpTexture};
}

// ---------------------------------------------------------------- material editor

TfKalvoraMaterialEditor::TfKalvoraMaterialEditor(QWidget *AOwner) : QDialog(AOwner), FPages(AllMaterialPages())
{
    setObjectName(QStringLiteral("fKalvoraMaterialEditor"));
    setWindowTitle(QStringLiteral("Advanced Material Properties"));
    FPagesWidget = new QTabWidget(this);
    // All four pages are built whatever FPages holds, so every control pointer is valid even for a
    // page that is not shown. They become tabs only in InitControls.
    for (QWidget *&p : FPage)
        p = new QWidget(FPagesWidget);

    // General
    cbBlending = Combo(FPage[0], {"Opaque", "Transparency", "Additive", "Alpha Test 50", "Alpha Test 100", "Modulate"});
    cbLighting = new QCheckBox(QStringLiteral("Lighting"), FPage[0]);
    cbIgnoreFog = new QCheckBox(QStringLiteral("Ignore Fog"), FPage[0]);
    auto *general = new QFormLayout(FPage[0]);
    general->addRow(QStringLiteral("Blending Mode:"), cbBlending);
    general->addRow(cbLighting);
    general->addRow(cbIgnoreFog);

    // Front and back
    auto face = [this](int APage, int AFirst, QComboBox *&APolygon, QDoubleSpinBox *&AAlpha, QLabel *&AAlphaLabel) {
        auto *grid = new QGridLayout(FPage[APage]);
        for (int k = 0; k < 3; ++k) {
            // AFirst is 0 for the front and 3 for the back, so the back's diffuse colour (k = 1)
            // lands in slot 4. InitControls and ReadControls rely on the same numbering.
            const int i = AFirst + k;
            FColorButtons[i] = new QPushButton(QString::fromLatin1(ColorCaptions[k]), FPage[APage]);
            FColorPanels[i] = NewPanel(FPage[APage]);
            FColorPanels[i]->installEventFilter(this);
            grid->addWidget(FColorButtons[i], k, 0);
            grid->addWidget(FColorPanels[i], k, 1);
            // The index is captured by value because i is gone once this loop pass ends, long
            // before the click arrives.
            connect(FColorButtons[i], &QPushButton::clicked, this, [this, i] { ChooseColor(i); });
        }
        APolygon = Combo(FPage[APage], {"Fill", "Lines", "Points"});
        grid->addWidget(new QLabel(QStringLiteral("Polygon Mode"), FPage[APage]), 3, 0);
        grid->addWidget(APolygon, 3, 1);
        AAlphaLabel = new QLabel(QStringLiteral("Opacity:"), FPage[APage]);
        AAlpha = new QDoubleSpinBox(FPage[APage]);
        AAlpha->setRange(0, 1);
        AAlpha->setSingleStep(0.05);
        // The spin box rounds to two decimals, so an opacity of 0.333 is shown as 0.33 and written
        // back as 0.33 on Apply.
        AAlpha->setDecimals(2);
        grid->addWidget(AAlphaLabel, 4, 0);
        grid->addWidget(AAlpha, 4, 1);
    };
    face(1, 0, cbFrontPolygonMode, seFrontAlpha, FAlphaLabels[0]);
    face(2, 3, cbBackPolygonMode, seBackAlpha, FAlphaLabels[1]);

    // Texture
    cbTextureMode = Combo(FPage[3], {"Decal", "Modulate", "Blend", "Replace"});
    cbImageAlpha =
        Combo(FPage[3], {"Default", "Alpha From Intensity", "Super Black Transparent", "Luminance", "Luminance Sqrt",
                         "Opaque", "Top Left Point Color Transparent", "Inverse Luminance", "Inverse Luminance Sqrt"});
    cbMagFilter = Combo(FPage[3], {"Nearest", "Linear"});
    cbTextureEnabled = new QCheckBox(QStringLiteral("Enabled"), FPage[3]);
    auto *texture = new QFormLayout(FPage[3]);
    texture->addRow(QStringLiteral("Texture Mode:"), cbTextureMode);
    texture->addRow(QStringLiteral("Image Alpha:"), cbImageAlpha);
    texture->addRow(QStringLiteral("Magfilter:"), cbMagFilter);
    texture->addRow(cbTextureEnabled);

    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bApply);
    buttons->addWidget(bClose);
    auto *main = new QVBoxLayout(this);
    main->addWidget(FPagesWidget);
    main->addLayout(buttons);
    // Values are written before accept(), so they are already in the materials when exec()
    // returns.
    connect(bOK, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(bApply, &QPushButton::clicked, this, [this] { Apply(); });
    // Close discards only what was not applied; anything an earlier Apply wrote stays in the
    // materials.
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last so that all the controls exist when the registry is handed the dialog.
    TqmRegistry().GetValue(this);
}

TfKalvoraMaterialEditor::~TfKalvoraMaterialEditor()
{
    // The child controls are still alive here; the QWidget base destructor deletes them only after
    // this body has run.
    TqmRegistry().SetValue(static_cast<const QWidget *>(this));
}

void TfKalvoraMaterialEditor::SetAllowColor(bool AValue)
{
    // The flag is kept as well as applied, because showEvent applies it again. It governs the
    // buttons and panels alone; ReadControls does not consult it.
    FAllowColor = AValue;
    for (int i = 0; i < 6; ++i) {
        FColorButtons[i]->setEnabled(AValue);
        FColorPanels[i]->setEnabled(AValue);
    }
}

void TfKalvoraMaterialEditor::SetAllowAlpha(bool AValue)
{
    FAllowAlpha = AValue;
    // The list type is spelled out because labels and spin boxes are different pointer types, from
    // which no common element type could be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{FAlphaLabels[0], FAlphaLabels[1], seFrontAlpha, seBackAlpha})
        w->setEnabled(AValue);
}

// Keeps the stored colour and the visible panel in step. ReadControls takes FColors, not the
// palette, so recolouring a panel directly would have no effect on the material. AIndex is not
// checked and must be 0 to 5.
void TfKalvoraMaterialEditor::SetPanelColor(int AIndex, TColor AColor)
{
    FColors[AIndex] = AColor;
    ShowPanelColor(FColorPanels[AIndex], AColor);
}

void TfKalvoraMaterialEditor::InitControls()
{
    // Without a first material the method leaves before any tab is added, and the controls keep
    // their values.
    const TGLMaterial *m = FMaterials.First();
    if (!m)
        return;
    static const char *const titles[4] = {"General", "Front", "Back", "Texture"};
    QWidget *current = FPagesWidget->currentWidget();
    // clear() removes the tabs but does not delete the page widgets, so the same pages can be
    // added again on the next show.
    FPagesWidget->clear();
    QWidget *first = nullptr;
    for (int p = 0; p < 4; ++p) {
        // The cast relies on the enum order general, front, back, texture, which titles and FPage
        // follow too.
        if (!FPages.contains(TMaterialPages(p)))
            continue;
        FPagesWidget->addTab(FPage[p], QString::fromLatin1(titles[p]));
        if (!first)
            first = FPage[p];
    }
    for (int p = 0; p < 4; ++p)
        FPage[p]->setVisible(FPages.contains(TMaterialPages(p)));
    SetOrdinal(cbBlending, int(m->BlendingMode()));
    // The material stores the negative, "no lighting", so the box is inverted here and inverted
    // back in ReadControls. The texture's "Enabled" box works the same way.
    cbLighting->setChecked(!m->NoLighting());
    cbIgnoreFog->setChecked(m->IgnoreFog());
    const TGLFaceProperties *faces[2] = {&m->FrontProperties(), &m->BackProperties()};
    for (int f = 0; f < 2; ++f) {
        // Turns 0..1 components into 0..255 by rounding: 0.5 * 255 = 127.5 becomes 128, where
        // truncation would give 127. The fourth component is dropped here, as opacity has its own
        // spin box.
        auto rgb = [](const osg::Vec4 &c) {
            return kv::rgbColor(int(std::lround(c.r() * 255)), int(std::lround(c.g() * 255)),
                                int(std::lround(c.b() * 255)));
        };
        SetPanelColor(3 * f + 0, rgb(faces[f]->Ambient()));
        SetPanelColor(3 * f + 1, rgb(faces[f]->Diffuse()));
        SetPanelColor(3 * f + 2, rgb(faces[f]->Emission()));
    }
    SetOrdinal(cbFrontPolygonMode, int(m->PolygonMode()));
    SetOrdinal(cbBackPolygonMode, int(m->PolygonMode()));
    seFrontAlpha->setValue(m->FrontProperties().DiffuseAlpha());
    seBackAlpha->setValue(m->BackProperties().DiffuseAlpha());
    SetOrdinal(cbTextureMode, int(m->Texture().TextureMode()));
    SetOrdinal(cbImageAlpha, int(m->Texture().ImageAlpha()));
    SetOrdinal(cbMagFilter, int(m->Texture().MagFilter()));
    cbTextureEnabled->setChecked(!m->Texture().Disabled());
    if (first)
        FPagesWidget->setCurrentWidget(first);
    else if (current)
        FPagesWidget->setCurrentWidget(current);
}

void TfKalvoraMaterialEditor::ReadControls()
{
    for (int i = 0; i < FMaterials.Count(); ++i) {
        TGLMaterial *m = FMaterials.GetItem(i);
        if (!m)
            continue;
        // Pages outside FPages are skipped, so with only mpFront set, several materials get the
        // same front look but keep their own blending, back and texture settings.
        if (FPages.contains(TMaterialPages::mpGeneral)) {
            if (cbBlending->currentIndex() >= 0)
                m->SetBlendingMode(TBlendingMode(cbBlending->currentIndex()));
            // The set starts empty and is filled from the two check boxes alone; the material's
            // former options are not read.
            TMaterialOptions o;
            if (!cbLighting->isChecked())
                o.insert(TMaterialOption::moNoLighting);
            if (cbIgnoreFog->isChecked())
                o.insert(TMaterialOption::moIgnoreFog);
            m->SetMaterialOptions(o);
        }
        if (FPages.contains(TMaterialPages::mpFront)) {
            m->FrontProperties().SetAmbient(FColors[0]);
            m->FrontProperties().SetDiffuse(FColors[1]);
            m->FrontProperties().SetEmission(FColors[2]);
            // Only the front list is written: the material has one polygon mode.
            if (cbFrontPolygonMode->currentIndex() >= 0)
                m->SetPolygonMode(TPolygonMode(cbFrontPolygonMode->currentIndex()));
            // Written after SetDiffuse, so the spin box has the last word on the opacity of the
            // diffuse colour.
            m->FrontProperties().SetDiffuseAlpha(float(seFrontAlpha->value()));
        }
        if (FPages.contains(TMaterialPages::mpBack)) {
            m->BackProperties().SetAmbient(FColors[3]);
            m->BackProperties().SetDiffuse(FColors[4]);
            m->BackProperties().SetEmission(FColors[5]);
            m->BackProperties().SetDiffuseAlpha(float(seBackAlpha->value()));
        }
        if (FPages.contains(TMaterialPages::mpTexture)) {
            if (cbTextureMode->currentIndex() >= 0)
                m->Texture().SetTextureMode(TGLTextureMode(cbTextureMode->currentIndex()));
            if (cbImageAlpha->currentIndex() >= 0)
                m->Texture().SetImageAlpha(TGLTextureImageAlpha(cbImageAlpha->currentIndex()));
            if (cbMagFilter->currentIndex() >= 0)
                m->Texture().SetMagFilter(TGLMagFilter(cbMagFilter->currentIndex()));
            m->Texture().SetDisabled(!cbTextureEnabled->isChecked());
        }
    }
}

void TfKalvoraMaterialEditor::Apply()
{
    // Must come before the callback, so that OnApply finds the new values in the materials.
    ReadControls();
    // The callback is optional, and calling an empty std::function would throw.
    if (OnApply)
        OnApply(this);
}

void TfKalvoraMaterialEditor::ChooseColor(int AIndex)
{
    // Works on a copy, so a cancelled dialog changes nothing. A confirmed colour reaches the
    // materials only on the next Apply.
    TColor c = FColors[AIndex];
    if (PickColor(this, c))
        SetPanelColor(AIndex, c);
}

void TfKalvoraMaterialEditor::showEvent(QShowEvent *AEvent)
{
    // The controls are refilled here, so materials and pages have to be set before the dialog is
    // shown. Values put into the controls earlier are overwritten.
    InitControls();
    SetAllowColor(FAllowColor);
    SetAllowAlpha(FAllowAlpha);
    QDialog::showEvent(AEvent);
}

bool TfKalvoraMaterialEditor::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // Gives the colour panels the behaviour of their buttons. The isEnabled test makes
    // SetAllowColor(false) cover the panels too, and returning true consumes the handled click.
    if (AEvent->type() == QEvent::MouseButtonRelease)
        for (int i = 0; i < 6; ++i)
            if (AObject == FColorPanels[i] && FColorPanels[i]->isEnabled()) {
                ChooseColor(i);
                return true;
            }
    return QDialog::eventFilter(AObject, AEvent);
}

namespace {
bool ShowOn(TGLMaterial *AMaterial, const TMaterialPageSet &APages, bool AAllowColor,
            std::function<void(TfKalvoraMaterialEditor *)> AOnApply)
{
    // With no material no dialog appears, and the result is the same as for a dialog that was
    // closed without OK.
    if (!AMaterial)
        return false;
    TfKalvoraMaterialEditor editor(QApplication::activeWindow());
    editor.Materials().Add(AMaterial);
    editor.SetPages(APages);
    editor.SetAllowColor(AAllowColor);
    editor.OnApply = std::move(AOnApply);
    // False does not mean that the material is unchanged: Apply followed by Close also ends here
    // with false.
    return editor.exec() == QDialog::Accepted;
}
} // namespace

bool ShowMaterialEditor(TGLMaterial *AMaterial)
{
    return ShowOn(AMaterial, AllMaterialPages(), true, nullptr);
}

bool ShowMaterialEditor(TGLMaterial *AMaterial, const TMaterialPageSet &APages)
{
    return ShowOn(AMaterial, APages, true, nullptr);
}

// With AAllowColor false the opacity can still be edited, since ShowOn leaves AllowAlpha at its
// default of true.
bool ShowMaterialEditor(TGLMaterial *AMaterial, const TMaterialPageSet &APages, bool AAllowColor)
{
    return ShowOn(AMaterial, APages, AAllowColor, nullptr);
}

bool ShowMaterialEditor(TGLMaterial *AMaterial, const TMaterialPageSet &APages,
                        std::function<void(TfKalvoraMaterialEditor *)> AOnApply)
{
    return ShowOn(AMaterial, APages, true, std::move(AOnApply));
}

// ---------------------------------------------------------------- multiple objects colour

TfKalvoraMaterialAssociatedEditor::TfKalvoraMaterialAssociatedEditor(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fKalvoraMaterialAssociatedEditor"));
    setWindowTitle(QStringLiteral("Multiple Objects Color"));
    rbAssociated = new QRadioButton(QStringLiteral("Associated Objects"), this);
    rbAll = new QRadioButton(QStringLiteral("All Objects"), this);
    lbObjects = new QListWidget(this);
    bColor = new QPushButton(QStringLiteral("Color..."), this);
    pColor = NewPanel(this);
    pColor->installEventFilter(this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    auto *radios = new QHBoxLayout;
    radios->addWidget(rbAssociated);
    radios->addWidget(rbAll);
    radios->addStretch();
    auto *colour = new QHBoxLayout;
    colour->addWidget(bColor);
    colour->addWidget(pColor);
    colour->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bApply);
    buttons->addWidget(bClose);
    auto *main = new QVBoxLayout(this);
    main->addLayout(radios);
    main->addWidget(lbObjects, 1);
    main->addLayout(colour);
    main->addLayout(buttons);
    // clicked fires for user clicks but not for setChecked, which is why showEvent calls FillList
    // itself after switching a radio button. Passing false keeps the colour chosen so far.
    connect(rbAssociated, &QRadioButton::clicked, this, [this] { FillList(false); });
    connect(rbAll, &QRadioButton::clicked, this, [this] { FillList(false); });
    connect(bColor, &QPushButton::clicked, this, [this] { ChooseColor(); });
    connect(bOK, &QPushButton::clicked, this, [this] {
        ApplyColor();
        accept();
    });
    connect(bApply, &QPushButton::clicked, this, [this] { ApplyColor(); });
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    TqmRegistry().GetValue(this);
    // The colour controls start locked, and the owner has to call SetAllowChange(true) to let the
    // user pick another colour. It needs bColor and pColor to exist already.
    SetAllowChange(false);
}

TfKalvoraMaterialAssociatedEditor::~TfKalvoraMaterialAssociatedEditor()
{
    TqmRegistry().SetValue(static_cast<const QWidget *>(this));
}

void TfKalvoraMaterialAssociatedEditor::SetAllowChange(bool AValue)
{
    FAllowChange = AValue;
    bColor->setEnabled(AValue);
    pColor->setEnabled(AValue);
}

void TfKalvoraMaterialAssociatedEditor::SetColor(TColor AColor)
{
    FColor = AColor;
    // clNone cannot be displayed, so the panel shows white while FColor stays clNone, and
    // ApplyColor then does nothing.
    ShowPanelColor(pColor, AColor == clNone ? clWhite : AColor);
}

void TfKalvoraMaterialAssociatedEditor::FillList(bool ATakeColor)
{
    TekKvAssociableList list;
    // Associated mode without a source object leaves the list empty. If neither radio button is
    // checked yet, the other branch lists all associable objects.
    if (rbAssociated->isChecked()) {
        if (SourceObject)
            GetAssociatedObjects(SourceObject, list);
    } else
        GetAssociableObjects(list);
    lbObjects->clear();
    // Cleared together with the list widget, because row i and FEntries[i] must describe the same
    // thing.
    FEntries.clear();
    auto add = [this](const QString &AText, IekKvAssociable *APart, TekKvObject *AObject) {
        auto *item = new QListWidgetItem(AText, lbObjects);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // The pointer type is lost here, so the UserRole value records it: 1 for an
        // IekKvAssociable, 0 for a TekKvObject. ApplyColor must cast back to exactly that type.
        FEntries.push_back(APart ? static_cast<void *>(APart) : static_cast<void *>(AObject));
        item->setData(Qt::UserRole, APart ? 1 : 0);
    };
    auto objectText = [](TekKvObject *AObject) {
        return AObject->DisplayName() + QStringLiteral(" (") + GetKvObjectTypeName(AObject->ClassName())
               + QStringLiteral(") ");
    };
    // Entries are compared by their visible text, ignoring case, so of two objects whose name and
    // type read the same only the first is listed.
    auto present = [this](const QString &AText) {
        for (int i = 0; i < lbObjects->count(); ++i)
            if (lbObjects->item(i)->text().compare(AText, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // The source goes in first, which puts it in row 0, the row checked by default below. The text
    // comparison then keeps it from appearing again if the list holds it too.
    if (SourceObject)
        add(objectText(SourceObject), nullptr, SourceObject);
    for (IekKvAssociable *a : list) {
        if (!a)
            continue;
        // Parts backed by a scene object are listed as that object. Of the rest only map point
        // layers are listed, without a duplicate check, and other kinds are left out.
        if (TekKvObject *o = a->AssociableObject()) {
            const QString text = objectText(o);
            if (!present(text))
                add(text, nullptr, o);
        } else if (a->AssociableKind() == TekKvAssociableKind::akMapPointLayer) {
            add(a->AssociableName() + QStringLiteral(" (Map layer) "), a, nullptr);
        }
    }
    const bool all = rbAssociated->isChecked();
    // In associated mode every row starts checked. In the other mode, with five rows, only row 0
    // is checked and rows 1 to 4 are not. Each refill discards the checks the user made.
    for (int i = 0; i < lbObjects->count(); ++i)
        lbObjects->item(i)->setCheckState(all || i == 0 ? Qt::Checked : Qt::Unchecked);
    // Without a source the colour becomes clNone, so nothing can be applied until the user picks
    // one.
    if (ATakeColor)
        SetColor(SourceObject ? GetAssociatedObjectColor(SourceObject) : clNone);
}

void TfKalvoraMaterialAssociatedEditor::ApplyColor()
{
    if (FColor == clNone)
        return; // no colour to give
    for (int i = 0; i < lbObjects->count() && i < int(FEntries.size()); ++i) {
        if (lbObjects->item(i)->checkState() != Qt::Checked)
            continue;
        // The tag set in FillList decides both the cast and the overload that receives the colour.
        if (lbObjects->item(i)->data(Qt::UserRole).toInt() == 1)
            SetAssociatedObjectColor(static_cast<IekKvAssociable *>(FEntries[size_t(i)]), FColor);
        else
            SetAssociatedObjectColor(static_cast<TekKvObject *>(FEntries[size_t(i)]), FColor);
    }
}

void TfKalvoraMaterialAssociatedEditor::ChooseColor()
{
    // The picker starts at white when there is no colour yet. Cancelling it leaves FColor at
    // clNone, since SetColor runs only after a confirmed choice.
    TColor c = FColor == clNone ? clWhite : FColor;
    if (PickColor(this, c))
        SetColor(c);
}

void TfKalvoraMaterialAssociatedEditor::showEvent(QShowEvent *AEvent)
{
    // The first fill takes the source's colour under whichever radio button is set at that moment.
    // A second fill follows only if the mode has to change, and it leaves the colour alone.
    FillList(true);
    if (SourceObject && HasAssociatedObjects(SourceObject)) {
        rbAssociated->setEnabled(true);
        if (!rbAssociated->isChecked()) {
            rbAssociated->setChecked(true);
            FillList(false);
        }
    } else {
        // With nothing associated, the choice is disabled and the dialog falls back to all
        // objects.
        rbAssociated->setEnabled(false);
        if (!rbAll->isChecked()) {
            rbAll->setChecked(true);
            FillList(false);
        }
    }
    QDialog::showEvent(AEvent);
}

bool TfKalvoraMaterialAssociatedEditor::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // Same role as the bColor button; a panel locked by SetAllowChange(false) ignores the click.
    if (AObject == pColor && AEvent->type() == QEvent::MouseButtonRelease && pColor->isEnabled()) {
        ChooseColor();
        return true;
    }
    return QDialog::eventFilter(AObject, AEvent);
}

/*
 * Builds the property dialogs of the vertical cylinder and of the pseudo well, which extends the
 * cylinder's dialog with pages for the handle, the offered data and the chart. Data runs in a
 * loop: binding an object fills the controls from it, edits stay in the controls, and applying
 * validates them, writes them back and tells the manager. The picked colour and the check boxes
 * keep their pending state in members of the form until they are stored. The last function
 * registers a factory per class, which creates the dialog and binds its object.
 */
#include "kvCylinderForms.h"
#include "kvObjectEditors.h"

#include "kvCapabilities.h"
#include "kvCylinders.h"
#include "kvFormHost.h"
#include "kvGrid3D.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvSceneUi.h"
#include "kvMaterialEditor.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The range matters as much as the look: a spin box clamps setValue to its range and rounds to
// ADecimals. With two decimals, 1234.567 is held as 1234.57, and that is the value a later Apply
// writes to the object.
QDoubleSpinBox *FloatEdit(QWidget *AParent, double AMin, double AMax, double AStep, int ADecimals = 2)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setRange(AMin, AMax);
    e->setSingleStep(AStep);
    e->setDecimals(ADecimals);
    return e;
}

// Converts float channels of 0 to 1 to bytes, dropping alpha. Each channel is clamped before
// scaling, so 1.2 gives 255 and -0.1 gives 0; 0.5 becomes 127.5 and rounds to 128.
TColor ColorOf(const osg::Vec4 &AColor)
{
    auto byte = [](float AValue) { return int(std::lround(std::clamp(AValue, 0.0f, 1.0f) * 255)); };
    return kv::rgbColor(byte(AColor.r()), byte(AColor.g()), byte(AColor.b()));
}

// Clicks on the colour panel open the colour dialog.
class TColorPanel : public QFrame
{
public:
    // The callback is passed in as a function, so the class needs no signal of its own. An empty
    // function is allowed and makes the panel a plain colour swatch.
    TColorPanel(QWidget *AParent, std::function<void()> AOnClick) : QFrame(AParent), FOnClick(std::move(AOnClick))
    {
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Sunken);
        setMinimumSize(48, 22);
        // Without this the frame would not paint its own background, and the Window colour that
        // SetPanelColor puts in the palette would not show.
        setAutoFillBackground(true);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *AEvent) override
    {
        QFrame::mouseReleaseEvent(AEvent);
        if (FOnClick)
            FOnClick();
    }

private:
    std::function<void()> FOnClick;
};

// Called after an object has been written, so that the tree shows a changed name and the manager
// learns of the change. Does nothing while there is no global object or no manager.
void ManagerRefreshAndChanged(TekKvObject *AObject)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager()) {
            m->RefreshTree();
            m->ObjectChanged(AObject);
        }
}

} // namespace

// ================================================================= TfKvCylinderZEditor

TfKvCylinderZEditor::TfKvCylinderZEditor(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fKvCylinderZEditor"));
    // close() also destroys the form, so it has to be created with new, and a pointer to it must
    // not be used once it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Vertical Cylinder"));
    setWindowFlag(Qt::Window);
    auto *layout = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    layout->addWidget(pcMain);

    tsGeneral = new QWidget(pcMain);
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    pcMain->addTab(tsGeneral, QStringLiteral("General"));
    {
        auto *f = new QFormLayout(tsGeneral);
        eName = new QLineEdit(tsGeneral);
        f->addRow(QStringLiteral("Name:"), eName);
        cbVisible = new QCheckBox(QStringLiteral("Visible"), tsGeneral);
        f->addRow(cbVisible);
        // The edits are taken by reference to the member pointers, so each call creates two spin
        // boxes and stores them in the form's own fields.
        auto group = [this, f](const QString &ACaption, const QString &A, QDoubleSpinBox *&AEdit, const QString &B,
                               QDoubleSpinBox *&BEdit) {
            auto *g = new QGroupBox(ACaption, tsGeneral);
            auto *gf = new QFormLayout(g);
            AEdit = FloatEdit(g, -1e12, 1e12, 1);
            BEdit = FloatEdit(g, -1e12, 1e12, 1);
            gf->addRow(A, AEdit);
            gf->addRow(B, BEdit);
            f->addRow(g);
        };
        group(QStringLiteral("Position"), QStringLiteral("X:"), seX, QStringLiteral("Y:"), seY);
        group(QStringLiteral("Height"), QStringLiteral("Min Z:"), seMinZ, QStringLiteral("Max Z:"), seMaxZ);
        group(QStringLiteral("Radius"), QStringLiteral("Top:"), seTopRadius, QStringLiteral("Bottom:"), seBottomRadius);
        // The shared helper allows negative numbers, which suit coordinates and heights; a radius
        // must not go below 0, so the minimum is raised once the boxes exist.
        seTopRadius->setMinimum(0);
        seBottomRadius->setMinimum(0);
        seSlices = new QSpinBox(tsGeneral);
        // Three slices are the fewest that still enclose a volume. A cylinder with a count outside
        // 3 to 360 is shown clamped, and Apply then stores the clamped count.
        seSlices->setRange(3, 360);
        f->addRow(QStringLiteral("Slices:"), seSlices);
    }

    tsMaterial = new QWidget(pcMain);
    tsMaterial->setObjectName(QStringLiteral("tsMaterial"));
    pcMain->addTab(tsMaterial, QStringLiteral("Material"));
    {
        auto *v = new QVBoxLayout(tsMaterial);
        auto *g = new QGroupBox(QStringLiteral("Properties"), tsMaterial);
        auto *f = new QFormLayout(g);
        auto *row = new QHBoxLayout;
        pColor = new TColorPanel(g, [this] { ColorClick(); });
        bColor = new QPushButton(QStringLiteral("Color..."), g);
        row->addWidget(pColor);
        row->addWidget(bColor);
        f->addRow(row);
        lOpacity = new QLabel(QStringLiteral("Opacity:"), g);
        seOpacity = FloatEdit(g, 0, 1, 0.1);
        f->addRow(lOpacity, seOpacity);
        bMaterial = new QPushButton(QStringLiteral("Advanced..."), g);
        f->addRow(bMaterial);
        v->addWidget(g);
        v->addStretch();
        connect(bColor, &QPushButton::clicked, this, [this] { ColorClick(); });
        connect(bMaterial, &QPushButton::clicked, this, [this] { MaterialClick(); });
    }

    auto *buttons = new QHBoxLayout;
    ButtonsRow = new QVBoxLayout;
    buttons->addLayout(ButtonsRow);
    buttons->addStretch();
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    for (QPushButton *b : {bApply, bClose, bOK})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(bApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    // Read only now, when all controls of this form exist. The destructor writes the counterpart
    // with SetValue.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    // Comes after the registry read, so the dialog opens on the General page whatever was read.
    pcMain->setCurrentIndex(0);
}

TfKvCylinderZEditor::~TfKvCylinderZEditor()
{
    // An exception leaving a destructor would end the program, so it is logged instead. For a
    // pseudo well the derived part is already gone here, while the child widgets still exist
    // because QWidget deletes them later.
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
        if (FCylinder)
            FCylinder->OnBeforeEditorClose(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvCylinderZEditor"), QStringLiteral("Destroy"));
    }
}

// Binds the form and fills it at once. With null, InitControls returns early and the controls keep
// what they showed.
void TfKvCylinderZEditor::SetKvCylinderZ(TekKvCylinderZ *AValue)
{
    FCylinder = AValue;
    InitControls();
}

// FPanelColor is the value ApplyControls writes to the material; the palette only displays it.
// Both are set here together, so the swatch shows what Apply will store.
void TfKvCylinderZEditor::SetPanelColor(TColor AValue)
{
    FPanelColor = AValue;
    QPalette p = pColor->palette();
    p.setColor(QPalette::Window, kv::toQColor(AValue));
    pColor->setPalette(p);
}

// Overwrites the cylinder controls from the object, so entries not yet applied are lost. It
// therefore belongs after binding or after a change made outside these controls.
void TfKvCylinderZEditor::InitControls()
{
    if (!FCylinder)
        return;
    TekKvCylinderZ &c = *FCylinder;
    TekGLCylinder *gl = c.GLCylinder();
    eName->setText(c.DisplayName());
    cbVisible->setChecked(c.Visible());
    seX->setValue(c.Easting());
    seY->setValue(c.Northing());
    seMinZ->setValue(c.MinZ());
    seMaxZ->setValue(c.MaxZ());
    seTopRadius->setValue(gl->TopRadius());
    seBottomRadius->setValue(gl->BottomRadius());
    seSlices->setValue(gl->Slices());
    SetPanelColor(ColorOf(gl->Material().FrontProperties().Diffuse()));
    seOpacity->setValue(gl->Material().FrontProperties().DiffuseAlpha());
    // Opacity is the alpha of the front diffuse colour and can be edited only in transparency
    // mode. When disabled, the field still holds the current alpha, and ApplyControls writes that
    // value back.
    const bool blend = gl->Material().BlendingMode() == TBlendingMode::bmTransparency;
    seOpacity->setEnabled(blend);
    lOpacity->setEnabled(blend);
}

// Only a maximum below the minimum is refused: 10 and 9.99 fails, 10 and 10 passes. Nothing has
// been written to the cylinder at this point, so a refusal leaves it as it was.
bool TfKvCylinderZEditor::ValidateControls()
{
    if (seMaxZ->value() < seMinZ->value()) {
        seMinZ->setFocus();
        AskUser(QStringLiteral("MaxZ must be greater than MinZ"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    return true;
}

void TfKvCylinderZEditor::ApplyControls()
{
    if (!FCylinder)
        return;
    TekKvCylinderZ &c = *FCylinder;
    TekGLCylinder *gl = c.GLCylinder();
    c.SetDisplayName(eName->text());
    c.SetVisible(cbVisible->isChecked());
    // Both heights go in with one call, so the cylinder never holds a new minimum beside an old
    // maximum. The call is virtual: a pseudo well runs its own version.
    c.SetMinMaxZ(seMinZ->value(), seMaxZ->value());
    gl->SetTopRadius(seTopRadius->value());
    gl->SetBottomRadius(seBottomRadius->value());
    c.SetEasting(seX->value());
    c.SetNorthing(seY->value());
    gl->SetSlices(seSlices->value());
    gl->Material().FrontProperties().SetDiffuse(FPanelColor);
    gl->Material().FrontProperties().SetAmbient(FPanelColor);
    // Set after the diffuse colour, so that the opacity field has the last word on alpha; a TColor
    // from the panel carries none.
    gl->Material().FrontProperties().SetDiffuseAlpha(float(seOpacity->value()));
    c.SetProfileColor(FPanelColor);
}

void TfKvCylinderZEditor::Changed()
{
    ManagerRefreshAndChanged(FCylinder);
}

// The order is fixed: validate, write, notify. False means the values were refused and neither the
// object nor the manager was touched, which OKClick uses to keep the cylinder form open.
bool TfKvCylinderZEditor::Apply()
{
    if (!ValidateControls())
        return false;
    ApplyControls();
    Changed();
    return true;
}

void TfKvCylinderZEditor::OKClick()
{
    if (Apply())
        close();
}

void TfKvCylinderZEditor::ColorClick()
{
    // The dialog works on a copy, so a cancelled choice leaves FPanelColor alone. An accepted
    // colour changes only the panel; the material waits for Apply.
    TColor color = FPanelColor;
    if (IekKvSceneUi *ui = SceneUi(); ui && ui->AskColor(color))
        SetPanelColor(color);
}

void TfKvCylinderZEditor::MaterialClick()
{
    if (!FCylinder)
        return;
    TMaterialPageSet pages;
    pages.insert(TMaterialPages::mpGeneral);
    pages.insert(TMaterialPages::mpFront);
    pages.insert(TMaterialPages::mpBack);
    // The material editor gets the cylinder's own material, not a copy, so its changes do not wait
    // for this form's Apply.
    ShowMaterialEditor(&FCylinder->GLCylinder()->Material(), pages);
    // Without this refill FPanelColor would still hold the old colour, and the next Apply would
    // put it back over the one chosen in the material editor. The opacity field also follows a
    // changed blending mode.
    InitControls();
}

// ================================================================= TfKvPseudoWellEditor

TfKvPseudoWellEditor::TfKvPseudoWellEditor(QWidget *AOwner) : TfKvCylinderZEditor(AOwner)
{
    setObjectName(QStringLiteral("fKvPseudoWellEditor"));
    setWindowTitle(QStringLiteral("Pseudo Well"));
    // Stores the new page in the member and returns it, so one expression can create the page and
    // give it a layout; the lines after it can already use the member as parent.
    auto page = [this](QWidget *&APage, const QString &ACaption, const QString &AName) {
        APage = new QWidget(pcMain);
        APage->setObjectName(AName);
        pcMain->addTab(APage, ACaption);
        return APage;
    };
    {
        auto *f = new QFormLayout(page(tsHandle, QStringLiteral("Handle"), QStringLiteral("tsHandle")));
        cbHandleVisible = new QCheckBox(QStringLiteral("Visible"), tsHandle);
        f->addRow(cbHandleVisible);
        seHandleSize = FloatEdit(tsHandle, 0, 1e9, 5, 1);
        f->addRow(QStringLiteral("Size:"), seHandleSize);
    }
    {
        auto *v = new QVBoxLayout(page(tsData, QStringLiteral("Data"), QStringLiteral("tsData")));
        btShowChart = new QPushButton(QStringLiteral("Show/Update Chart"), tsData);
        v->addWidget(btShowChart, 0, Qt::AlignLeft);
        pcData = new QTabWidget(tsData);
        v->addWidget(pcData);
        // Each list starts with a stretch as its last item, which keeps the check boxes at the
        // top. InitControls relies on it when it inserts rows.
        auto sub = [this](QWidget *&APage, const QString &ACaption) {
            APage = new QWidget(pcData);
            pcData->addTab(APage, ACaption);
            auto *l = new QVBoxLayout(APage);
            l->addStretch();
            return l;
        };
        l3DGrids = sub(ts3DGrids, QStringLiteral("3D Grids"));
        l2DGrids = sub(ts2DGrids, QStringLiteral("2D Grids"));
        lSLayers = sub(tsSLayers, QStringLiteral("Solid Layers"));
        const int layers = pcData->indexOf(tsSLayers);
        // The page stays visible but cannot be opened when the program lacks the solid layer
        // capability; the tooltip carries the reason.
        pcData->setTabEnabled(layers, KvCapabilities().Has(kvcap::SolidLayers));
        pcData->setTabToolTip(layers, KvCapabilities().Reason({kvcap::SolidLayers}));
        connect(btShowChart, &QPushButton::clicked, this, [this] { ShowChartClick(); });
    }
    {
        auto *f = new QFormLayout(page(tsChart, QStringLiteral("Chart"), QStringLiteral("tsChart")));
        seBarWidth = new QSpinBox(tsChart);
        seBarWidth->setRange(1, 100);
        f->addRow(QStringLiteral("Bar Width:"), seBarWidth);
    }
    bSaveDefault = new QPushButton(QStringLiteral("Save As Default"), this);
    ButtonsRow->addWidget(bSaveDefault);
    connect(bSaveDefault, &QPushButton::clicked, this, [this] { SaveDefaultClick(); });
    // The base constructor did its read before these pages existed and under the cylinder form's
    // object name, so the form is read again.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    pcMain->setCurrentIndex(0);
}

TfKvPseudoWellEditor::~TfKvPseudoWellEditor() = default;

void TfKvPseudoWellEditor::SetKvPseudoWell(TekKvPseudoWell *AValue)
{
    // Must be set before SetKvCylinderZ, which fills the controls: the well's InitControls stops
    // after the cylinder part while FWell is null.
    FWell = AValue;
    SetKvCylinderZ(AValue);
}

// Empties what InitControls built, so it can run again without doubled rows. The widgets go before
// the check vectors, so no toggled handler can reach an index that no longer exists. The 3D check
// boxes and legend buttons are children of their rows; their lists are only cleared, as deleting
// them again would free them twice.
void TfKvPseudoWellEditor::ClearOffered()
{
    for (QWidget *row : F3DRows)
        delete row; // with its check box and legend button
    F3DRows.clear();
    for (QCheckBox *b : cb2DGrids)
        delete b;
    for (QCheckBox *b : cbSLayers)
        delete b;
    cbSLayers.clear();
    FSLayersUID.clear();
    SLayersChecked.clear();
    cb3DGrids.clear();
    btnShowLegend3DGrids.clear();
    cb2DGrids.clear();
    FGrids3DUID.clear();
    FGrids2DUID.clear();
    Grids3DChecked.clear();
    Grids2DChecked.clear();
}

void TfKvPseudoWellEditor::InitControls()
{
    TfKvCylinderZEditor::InitControls();
    if (!FWell)
        return;
    cbHandleVisible->setChecked(FWell->HandlesVisible());
    seHandleSize->setValue(FWell->HandlesSize());
    seBarWidth->setValue(FWell->BarWidth);

    ClearOffered();
    std::vector<TekKvObject *> objects;
    TekKalvoraManager::GetKvObjects(objects);
    // Walks from the last scene object to the first, the order the chart uses too. Numbering is
    // separate per list: for grid A, surface B, grid C in the scene, C gets 3D index 0, B gets 2D
    // index 0 and A gets 3D index 1.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        TekKvObject *o = *it;
        if (!o->Enabled())
            continue;
        if (auto *g = dynamic_cast<TekKvGrid3D *>(o)) {
            const int index = int(FGrids3DUID.size());
            // An object whose UID the well has not stored yet comes up unchecked.
            const bool checked =
                TekKvPseudoWell::LookupCheck(g->UidString(), FWell->List3DGridsUID, FWell->ListChecked3DGrids);
            FGrids3DUID << g->UidString();
            Grids3DChecked.push_back(checked);
            auto *row = new QWidget(ts3DGrids);
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            auto *cb = new QCheckBox(g->DisplayName(), row);
            cb->setChecked(checked);
            cb->setToolTip(QString::number(index));
            auto *legend = new QPushButton(QStringLiteral("Show legend"), row);
            h->addWidget(cb);
            h->addStretch();
            h->addWidget(legend);
            // Inserts just before the closing stretch: with the stretch alone count is 1 and the
            // row goes to 0, the next one to 1, so rows keep the order of the loop.
            l3DGrids->insertWidget(l3DGrids->count() - 1, row);
            // Connected after setChecked, so filling the form does not fire it. The index is
            // captured by value and stays valid because the lists only grow until ClearOffered
            // removes the box as well. A click changes the form's copy; the well gets it from
            // StoreChecks.
            connect(cb, &QCheckBox::toggled, this,
                    [this, index](bool AOn) { Grids3DChecked[std::size_t(index)] = AOn; });
            connect(legend, &QPushButton::clicked, this, [this, index] { ShowLegend3DGridClick(index); });
            F3DRows.push_back(row);
            cb3DGrids.push_back(cb);
            btnShowLegend3DGrids.push_back(legend);
        } else if (auto *s = dynamic_cast<TekKvSurface *>(o)) {
            const int index = int(FGrids2DUID.size());
            const bool checked =
                TekKvPseudoWell::LookupCheck(s->UidString(), FWell->List2DGridsUID, FWell->ListChecked2DGrids);
            FGrids2DUID << s->UidString();
            Grids2DChecked.push_back(checked);
            auto *cb = new QCheckBox(s->DisplayName(), ts2DGrids);
            cb->setChecked(checked);
            cb->setToolTip(QString::number(index));
            l2DGrids->insertWidget(l2DGrids->count() - 1, cb);
            connect(cb, &QCheckBox::toggled, this,
                    [this, index](bool AOn) { Grids2DChecked[std::size_t(index)] = AOn; });
            cb2DGrids.push_back(cb);
        } else if (IsSolidLayerModel(o)) {
            const int index = int(FSLayersUID.size());
            const bool checked =
                TekKvPseudoWell::LookupCheck(o->UidString(), FWell->ListSLayersUID, FWell->ListCheckedSLayers);
            FSLayersUID << o->UidString();
            SLayersChecked.push_back(checked);
            auto *cb = new QCheckBox(o->DisplayName(), tsSLayers);
            cb->setChecked(checked);
            cb->setToolTip(QString::number(index));
            lSLayers->insertWidget(lSLayers->count() - 1, cb);
            connect(cb, &QCheckBox::toggled, this,
                    [this, index](bool AOn) { SLayersChecked[std::size_t(index)] = AOn; });
            cbSLayers.push_back(cb);
        }
    }
}

// Replaces UIDs and checks together, because LookupCheck pairs them by position. The lists are not
// merged: an object that was disabled or absent when the form was last filled drops out of the
// well's lists.
void TfKvPseudoWellEditor::StoreChecks()
{
    if (!FWell)
        return;
    FWell->List3DGridsUID = FGrids3DUID;
    FWell->ListChecked3DGrids = Grids3DChecked;
    FWell->List2DGridsUID = FGrids2DUID;
    FWell->ListChecked2DGrids = Grids2DChecked;
    FWell->ListSLayersUID = FSLayersUID;
    FWell->ListCheckedSLayers = SLayersChecked;
}

void TfKvPseudoWellEditor::ApplyControls()
{
    if (!FWell)
        return;
    TfKvCylinderZEditor::ApplyControls();
    FWell->SetHandlesVisible(cbHandleVisible->isChecked());
    FWell->SetHandlesSize(seHandleSize->value());
    StoreChecks();
    FWell->BarWidth = seBarWidth->value();
}

bool TfKvPseudoWellEditor::Apply()
{
    const bool ok = TfKvCylinderZEditor::Apply();
    // Refreshes a chart that is on screen; one that is closed or was never made stays that way.
    if (FWell && FWell->WellsChart() && FormHost()->IsVisible(FWell->WellsChart()))
        FWell->ShowOrUpdateChart();
    return ok;
}

void TfKvPseudoWellEditor::OKClick()
{
    Apply();
    close();
}

void TfKvPseudoWellEditor::ShowChartClick()
{
    Apply();
    // Apply leaves a hidden chart hidden, so this call is what opens it.
    if (FWell)
        FWell->ShowOrUpdateChart();
}

// Takes the well as it stands. Entries in the form that were not applied are not part of the
// default.
void TfKvPseudoWellEditor::SaveDefaultClick()
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->SetDefaultPseudoWell(FWell);
}

void TfKvPseudoWellEditor::ShowLegend3DGridClick(int AIndex)
{
    if (AIndex < 0 || AIndex >= FGrids3DUID.size())
        return;
    // The grid is found again by UID instead of through a kept pointer, because it may have been
    // deleted since the list was filled. In that case no grid matches and nothing happens.
    const QString uid = FGrids3DUID[AIndex];
    const std::vector<TekKvGrid3D *> grids = TekKalvoraManager::GetKvObjectsOf<TekKvGrid3D>();
    for (TekKvGrid3D *g : grids)
        if (g->UidString() == uid) {
            // Discrete grids show their symbols of the values in use, others their colour scale.
            g->SetLegendVisible(true);
            return;
        }
}

void TfKvPseudoWellEditor::closeEvent(QCloseEvent *AEvent)
{
    try {
        if (TqmRegistry *reg = ProgramRegistry()) {
            const QString key = QStringLiteral("\\PseudoWell");
            // Saves the heights as they stand in the fields, applied or not.
            reg->SetValue(key, QStringLiteral("PseudoWellMinZ"), seMinZ->value());
            reg->SetValue(key, QStringLiteral("PseudoWellMaxZ"), seMaxZ->value());
        }
        // The checks reach the well on every close, also through the Close button, while the other
        // controls are dropped unless applied.
        StoreChecks();
    } catch (...) {
        LogCaught(QStringLiteral("TfKvPseudoWellEditor"), QStringLiteral("FormClose"));
    }
    // Outside the try block, so the base handling runs even when saving failed.
    TfKvCylinderZEditor::closeEvent(AEvent);
}

void InstallCylinderEditors()
{
    KvObjectEditors().RegisterOf<TekKvCylinderZ>(QStringLiteral("TekKvCylinderZ"),
                                                 [](TekKvCylinderZ *ACylinder) -> QObject * {
                                                     // Created without an owner; the form frees itself on
                                                     // closing.
                                                     auto *form = new TfKvCylinderZEditor;
                                                     form->SetKvCylinderZ(ACylinder);
                                                     return form;
                                                 });
    KvObjectEditors().RegisterOf<TekKvPseudoWell>(QStringLiteral("TekKvPseudoWell"),
                                                  [](TekKvPseudoWell *AWell) -> QObject * {
                                                      auto *form = new TfKvPseudoWellEditor;
                                                      // Binding through SetKvCylinderZ alone would leave
                                                      // FWell null: the well's pages would stay unfilled
                                                      // and its ApplyControls would write nothing.
                                                      form->SetKvPseudoWell(AWell);
                                                      return form;
                                                  });
}

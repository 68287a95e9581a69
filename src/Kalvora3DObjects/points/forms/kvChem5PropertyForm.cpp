/*
 * Builds a tabbed dialog that edits one water-chemistry point set. SetKvChem5 keeps the set and
 * InitControls copies its values into the widgets; ReadControls copies them back, and ApplyUpdates
 * then makes the set follow. Flags raised in between decide whether the data is read again, the
 * shapes are renewed or a new colour is passed on to associated objects. The colour scale and
 * material editors come from the XYZ points form and work on the set directly. A registered
 * factory creates the form for a given set.
 */
#include "kvChem5PropertyForm.h"

#include "dataset/kvDataSet.h"
#include "kvAssociatedObjects.h"
#include "kvChem5.h"
#include "kvDatasetChem5.h"
#include "kvDatasetFrames.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvMaterialEditor.h"
#include "kvMessages.h"
#include "kvObjectEditors.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "kvXYZPointsPropertyForm.h"
#include "qmColorScaleEditor.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// First entry of each field combo, standing for no field. ReadControls stores the combo text as it
// is, so this literal also ends up in the set's field names.
const QString Chem5None = QStringLiteral("(none)");
// Registry key below which the colour scale editor keeps its last directory. The XYZ points form
// uses the same text, so both forms share that directory.
const QString Chem5GeneralKey = QStringLiteral("\\GeneralSettings");

QDoubleSpinBox *Chem5FloatEdit(QWidget *AParent, double AMin, double AMax, double AStep, int ADecimals)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setRange(AMin, AMax);
    e->setSingleStep(AStep);
    e->setDecimals(ADecimals);
    return e;
}

QSpinBox *Chem5IntEdit(QWidget *AParent, int AMin, int AMax)
{
    auto *e = new QSpinBox(AParent);
    e->setRange(AMin, AMax);
    return e;
}

// An unknown text falls back to entry 0, and an empty combo gets -1. With the entries "(none)",
// "Cl" and "Na", the text "Na" selects 2 and "K" selects 0, so a field that has left the dataset
// shows as "(none)".
void Chem5SelectOrFirst(QComboBox *ACombo, const QString &AText)
{
    const int i = ACombo->findText(AText);
    ACombo->setCurrentIndex(i >= 0 ? i : (ACombo->count() > 0 ? 0 : -1));
}

// The manager is told only when the global object and its manager both exist; the message to the
// main form is posted either way.
void Chem5ChangedInManager(TekKvObject *AObject)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (g->KalvoraManager())
            g->KalvoraManager()->ObjectChanged(AObject);
    PostMessageToMainForm(2025, 1, 0);
}

} // namespace

TfKvChem5Editor::TfKvChem5Editor(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fKvChem5Editor"));
    setWindowTitle(QStringLiteral("Chem5 Water Chemistry"));
    setProperty("HelpContext", 10108);
    // Closing deletes the form, so it has to be created with new and its pointer must not be used
    // after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    BuildControls();
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    pcMain->setCurrentWidget(tsGeneral);
}

// The set is called from here, so it has to be alive when the form goes. Everything is caught and
// logged, because an exception that leaves a destructor ends the program.
TfKvChem5Editor::~TfKvChem5Editor()
{
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
        if (FSet)
            FSet->OnBeforeEditorClose(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvChem5Editor"), QStringLiteral("Destroy"));
    }
}

// Creates the pages first, since the later blocks parent their widgets to them, then fills them in
// tab order and connects the handlers. No value comes from the set here; InitControls does that
// and relies on all of these widgets existing.
void TfKvChem5Editor::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    layout->addWidget(pcMain);
    auto page = [this](QWidget *&APage, const char *ACaption, const char *AName) {
        APage = new QWidget(pcMain);
        APage->setObjectName(QString::fromLatin1(AName));
        pcMain->addTab(APage, QString::fromLatin1(ACaption));
    };
    page(tsGeneral, "General", "tsGeneral");
    page(tsData, "Data", "tsData");
    page(tsGeometry, "Geometry", "tsGeometry");
    page(tsScale, "Scale", "tsScale");
    page(tsMaterial, "Material", "tsMaterial");
    page(tsProfile, "Profile", "tsProfile");

    // General.
    {
        auto *f = new QFormLayout(tsGeneral);
        leName = new QLineEdit(tsGeneral);
        f->addRow(QStringLiteral("Name:"), leName);
        cbVisible = new QCheckBox(QStringLiteral("Visible"), tsGeneral);
        f->addRow(cbVisible);
        sePointMaxDist = Chem5FloatEdit(tsGeneral, 0, 1e12, 100, 2);
        f->addRow(QStringLiteral("Visible Distance:"), sePointMaxDist);
        auto *g = new QGroupBox(QStringLiteral("Multi Samples Mode (for same well and filter)"), tsGeneral);
        g->setObjectName(QStringLiteral("rgMultiSamplesMode"));
        auto *gv = new QVBoxLayout(g);
        // The button index is cast to and from TekMultiSamplesMode, so the order here has to
        // follow the values of that enum.
        const char *items[] = {"All Samples", "Newest Sample", "Oldest Sample"};
        for (int i = 0; i < 3; ++i) {
            rgMultiSamplesMode[i] = new QRadioButton(QString::fromLatin1(items[i]), g);
            gv->addWidget(rgMultiSamplesMode[i]);
        }
        f->addRow(g);
    }
    // Data.
    {
        auto *v = new QVBoxLayout(tsData);
        auto *g = new QGroupBox(QStringLiteral("Chem5 Dataset"), tsData);
        auto *gv = new QVBoxLayout(g);
        frDataset = new TfrKalvoraDataset(g);
        gv->addWidget(frDataset);
        v->addWidget(g);
        v->addStretch();
        // The guard ignores changes raised while InitControls sets up the frame, because that
        // method fills the field combos itself.
        connect(frDataset, &TfrKalvoraDataset::OnChange, this, [this] {
            if (!FInitializing)
                UpdateFieldNames();
        });
    }
    // Geometry.
    {
        auto *v = new QVBoxLayout(tsGeometry);
        auto *f = new QFormLayout;
        cboPointType = new QComboBox(tsGeometry);
        // The index is stored as PointType and also picks the page of pcShapes, so entries and
        // pages must keep the same order: index 4, Dodecahedron, belongs to the fifth page, which
        // has no slices.
        cboPointType->addItems({"Cube", "Sphere", "Cylinder", "Cone", "Dodecahedron", "Icosahedron", "Plane", "Disk"});
        f->addRow(QStringLiteral("Point Type:"), cboPointType);
        cbPointsVisible = new QCheckBox(QStringLiteral("Points Visible"), tsGeometry);
        f->addRow(cbPointsVisible);
        v->addLayout(f);
        pcShapes = new QStackedWidget(tsGeometry);
        auto slicesPage = [this](QSpinBox **ASpin) {
            auto *w = new QWidget(pcShapes);
            if (ASpin) {
                auto *pf = new QFormLayout(w);
                *ASpin = Chem5IntEdit(w, 3, 128);
                pf->addRow(QStringLiteral("Slices:"), *ASpin);
            }
            pcShapes->addWidget(w);
        };
        slicesPage(nullptr);           // cube
        slicesPage(&seSphereSlices);   // sphere
        slicesPage(&seCylinderSlices); // cylinder
        slicesPage(&seConeSlices);     // cone
        slicesPage(nullptr);           // dodecahedron
        slicesPage(nullptr);           // icosahedron
        slicesPage(nullptr);           // plane
        slicesPage(&seDiskSlices);     // disk
        v->addWidget(pcShapes);
        v->addStretch();
        // This signal also fires when code changes the index, unlike clicked and activated, which
        // report the user's choice.
        connect(cboPointType, &QComboBox::currentIndexChanged, this, [this] { PointTypeChanged(); });
    }
    // Scale.
    {
        auto *v = new QVBoxLayout(tsScale);
        auto *g = new QGroupBox(QStringLiteral("Scale Mode"), tsScale);
        g->setObjectName(QStringLiteral("rgScaleMode"));
        auto *gv = new QVBoxLayout(g);
        rbScaleAbsolute = new QRadioButton(QStringLiteral("Absolute (multiply value with scale factor)"), g);
        rbScaleRelative = new QRadioButton(QStringLiteral("Relative (set size relative to max size)"), g);
        gv->addWidget(rbScaleAbsolute);
        gv->addWidget(rbScaleRelative);
        v->addWidget(g);
        lScaleFactor = new QLabel(QStringLiteral("Factor"), tsScale);
        v->addWidget(lScaleFactor);
        auto *grid = new QFormLayout;
        // Builds the factor and field rows of one axis. The labels are handed out through optional
        // pointers, and Z alone asks for them, because PointTypeChanged disables them for flat
        // shapes.
        auto row = [this, grid](const char *ACaption, QDoubleSpinBox *&ASpin, QComboBox *&ACombo, QLabel **ALabel,
                                QLabel **AFieldLabel) {
            ASpin = Chem5FloatEdit(tsScale, 0, 1e9, 5, 5);
            auto *label = new QLabel(QString::fromLatin1(ACaption), tsScale);
            grid->addRow(label, ASpin);
            ACombo = new QComboBox(tsScale);
            ACombo->addItem(Chem5None);
            auto *fieldLabel = new QLabel(QStringLiteral("Dataset Field:"), tsScale);
            grid->addRow(fieldLabel, ACombo);
            if (ALabel)
                *ALabel = label;
            if (AFieldLabel)
                *AFieldLabel = fieldLabel;
            connect(ACombo, &QComboBox::activated, this, [this, ACombo] { FieldClicked(ACombo); });
        };
        row("Scale X:", seScaleX, cboScaleFieldX, nullptr, nullptr);
        row("Scale Y:", seScaleY, cboScaleFieldY, nullptr, nullptr);
        row("Scale Z:", seScaleZ, cboScaleFieldZ, &lScaleZ, &lScaleFieldZ);
        v->addLayout(grid);
        v->addStretch();
        connect(rbScaleAbsolute, &QRadioButton::clicked, this, [this] { ScaleModeChanged(); });
        connect(rbScaleRelative, &QRadioButton::clicked, this, [this] { ScaleModeChanged(); });
    }
    // Material.
    {
        auto *v = new QVBoxLayout(tsMaterial);
        auto *f = new QFormLayout;
        lAlpha = new QLabel(QStringLiteral("Opacity:"), tsMaterial);
        seAlpha = Chem5FloatEdit(tsMaterial, 0, 1, 0.1, 2);
        f->addRow(lAlpha, seAlpha);
        v->addLayout(f);
        auto *h = new QHBoxLayout;
        pColor = new QFrame(tsMaterial);
        pColor->setObjectName(QStringLiteral("pColor"));
        pColor->setFixedSize(40, 20);
        pColor->setFrameShape(QFrame::Box);
        pColor->setAutoFillBackground(true);
        // A QFrame has no click signal, so eventFilter watches the swatch and treats a mouse
        // release on it like the colour button.
        pColor->installEventFilter(this);
        bColor = new QPushButton(QStringLiteral("Color..."), tsMaterial);
        h->addWidget(pColor);
        h->addWidget(bColor);
        h->addStretch();
        v->addLayout(h);
        rbColorScale = new QRadioButton(QStringLiteral("Color Scale"), tsMaterial);
        rbSingleColor = new QRadioButton(QStringLiteral("Single Color"), tsMaterial);
        v->addWidget(rbSingleColor);
        v->addWidget(rbColorScale);
        auto *cf = new QFormLayout;
        lColorField = new QLabel(QStringLiteral("Dataset Field:"), tsMaterial);
        cboColorField = new QComboBox(tsMaterial);
        cboColorField->addItem(Chem5None);
        cf->addRow(lColorField, cboColorField);
        v->addLayout(cf);
        auto *hb = new QHBoxLayout;
        bColorScale = new QPushButton(QStringLiteral("Color Scale..."), tsMaterial);
        bLegend = new QPushButton(QStringLiteral("Show Legend"), tsMaterial);
        bMaterial = new QPushButton(QStringLiteral("Advanced..."), tsMaterial);
        hb->addWidget(bColorScale);
        hb->addWidget(bLegend);
        hb->addWidget(bMaterial);
        v->addLayout(hb);
        v->addStretch();
        connect(bColor, &QPushButton::clicked, this, [this] { ChooseColor(); });
        // The two colour buttons share a parent and exclude each other, so toggled on this one
        // reports a switch in either direction.
        connect(rbColorScale, &QRadioButton::toggled, this, [this] { ColorModeChanged(); });
        connect(cboColorField, &QComboBox::activated, this, [this] { FieldClicked(cboColorField); });
        connect(bColorScale, &QPushButton::clicked, this, [this] { ColorScaleClick(); });
        connect(bLegend, &QPushButton::clicked, this, [this] {
            if (FSet)
                FSet->SetLegendVisible(true);
        });
        connect(bMaterial, &QPushButton::clicked, this, [this] { MaterialClick(); });
    }
    // Profile.
    {
        auto *f = new QFormLayout(tsProfile);
        seProHSize = Chem5IntEdit(tsProfile, 1, 20);
        seProVSize = Chem5IntEdit(tsProfile, 1, 20);
        cboProStyle = new QComboBox(tsProfile);
        cboProStyle->addItems({"Square", "Circle", "Triangle", "Down Triangle", "Cross", "Diagonal Cross", "Star",
                               "Diamond", "Small Dot", "Nothing", "Left Triangle", "Right Triangle"});
        f->addRow(QStringLiteral("Horizontal Size:"), seProHSize);
        f->addRow(QStringLiteral("Vertical Size:"), seProVSize);
        f->addRow(QStringLiteral("Style:"), cboProStyle);
    }
    // Buttons.
    auto *buttons = new QHBoxLayout;
    bRefresh = new QPushButton(QStringLiteral("Refresh Data..."), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    bOK->setDefault(true);
    buttons->addWidget(bRefresh);
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bApply);
    buttons->addWidget(bClose);
    layout->addLayout(buttons);
    connect(bOK, &QPushButton::clicked, this, [this] { OK(); });
    connect(bApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(bClose, &QPushButton::clicked, this, [this] { close(); });
    connect(bRefresh, &QPushButton::clicked, this, [this] { RefreshData(); });
}

// ---------------------------------------------------------------- filling

void TfKvChem5Editor::SetKvChem5(TekKvChem5 *ASet)
{
    FSet = ASet;
    InitControls();
}

// Clearing a combo loses its selection, so the text is saved first and looked up again in the new
// list. The four combos get the same names, which lets ReadControls take the list from one of
// them.
void TfKvChem5Editor::FillFieldCombos(const QStringList &ANames)
{
    for (QComboBox *c : {cboScaleFieldX, cboScaleFieldY, cboScaleFieldZ, cboColorField}) {
        const QString current = c->currentText();
        c->clear();
        c->addItem(Chem5None);
        c->addItems(ANames);
        Chem5SelectOrFirst(c, current);
    }
}

// The order counts: the dataset frame is set up before UpdateFieldNames may ask it for fields, and
// the combos are filled before the stored names are selected. Clearing FFieldChanged at the end
// means that a refill also drops a pending request to read the data again.
void TfKvChem5Editor::InitControls()
{
    if (!FSet)
        return;
    kv::TWaitCursor wait;
    FInitializing = true;
    // Scope guard that resets the flag on each way out, exceptions included. If it stayed true,
    // the dataset handler would ignore later changes and FieldClicked would show no hint.
    struct TEndInit
    {
        bool &Flag;
        ~TEndInit() { Flag = false; }
    } endInit{FInitializing};
    TekKvChem5 &s = *FSet;
    leName->setText(s.DisplayName());
    cbVisible->setChecked(s.Visible());
    sePointMaxDist->setValue(s.PointMaxDist);
    // The clamp keeps a stored value from indexing past the three buttons: 5 picks the last one,
    // 2.
    rgMultiSamplesMode[std::clamp(int(s.MultiSamplesMode), 0, 2)]->setChecked(true);
    frDataset->InitControls(s.DatasetName(), TekKvDatasetType::dstChem5);
    cboPointType->setCurrentIndex(std::clamp(s.PointType, 0, 7));
    cbPointsVisible->setChecked(s.GLPoints() && s.PointVisible);
    seSphereSlices->setValue(s.SphereSlices);
    seCylinderSlices->setValue(s.CylinderSlices);
    seConeSlices->setValue(s.ConeSlices);
    seDiskSlices->setValue(s.DiskSlices);
    (s.PointScaleMode == TekXYZPointScaleMode::psmRelative ? rbScaleRelative : rbScaleAbsolute)->setChecked(true);
    seScaleX->setValue(s.PointScaleX);
    seScaleY->setValue(s.PointScaleY);
    seScaleZ->setValue(s.PointScaleZ);
    // Names saved with the set are used as they are; the dataset is asked only when there are
    // none.
    if (s.FieldNamesNum.isEmpty()) {
        UpdateFieldNames();
    } else {
        FillFieldCombos(s.FieldNamesNum);
    }
    Chem5SelectOrFirst(cboScaleFieldX, s.PointScaleFieldX);
    Chem5SelectOrFirst(cboScaleFieldY, s.PointScaleFieldY);
    Chem5SelectOrFirst(cboScaleFieldZ, s.PointScaleFieldZ);
    Chem5SelectOrFirst(cboColorField, s.PointColorField);
    seAlpha->setValue(s.Material().FrontProperties().DiffuseAlpha());
    const bool blend = s.Material().BlendingMode() == TBlendingMode::bmTransparency;
    seAlpha->setEnabled(blend);
    lAlpha->setEnabled(blend);
    (s.PointColorMode != 0 ? rbSingleColor : rbColorScale)->setChecked(true);
    SetSwatch(s.PointColor);
    seProHSize->setValue(s.ProHSize);
    seProVSize->setValue(s.ProVSize);
    cboProStyle->setCurrentIndex(std::clamp(s.ProStyle, 0, cboProStyle->count() - 1));
    // Run by hand, because setChecked does not raise clicked, and the other signals stay quiet
    // when nothing changes. In a new form the type combo already stands at 0, so a set of cubes
    // would raise no signal.
    ScaleModeChanged();
    ColorModeChanged();
    PointTypeChanged();
    FFieldChanged = false;
}

// Offers number fields only, as they feed sizes and colours. No dataset, or one of another type,
// leaves the combos as they are.
void TfKvChem5Editor::UpdateFieldNames()
{
    auto *ds = dynamic_cast<TekKvDatasetChem5 *>(frDataset->Dataset());
    if (!ds)
        return;
    QStringList names;
    using F = TFieldType;
    ds->GetFieldNames(names, TFieldTypeSet{F::ftSmallint, F::ftInteger, F::ftFloat});
    FillFieldCombos(names);
}

// ---------------------------------------------------------------- handlers

void TfKvChem5Editor::PointTypeChanged()
{
    const int kind = cboPointType->currentIndex();
    if (kind >= 0 && kind < pcShapes->count())
        pcShapes->setCurrentIndex(kind);
    // Plane and disk have no thickness, so the Z factor and its field are disabled. Their values
    // stay in the controls and are still stored on apply.
    const bool flat = kind == pskPlane || kind == pskDisk;
    for (QWidget *w : std::initializer_list<QWidget *>{lScaleZ, seScaleZ, lScaleFieldZ, cboScaleFieldZ})
        w->setEnabled(!flat);
}

// Enables the controls of the chosen mode and disables those of the other. A visible legend is
// hidden on the set at once when a single colour is chosen, without waiting for "Apply".
void TfKvChem5Editor::ColorModeChanged()
{
    const bool single = rbSingleColor->isChecked();
    bColor->setEnabled(single);
    pColor->setEnabled(single);
    for (QWidget *w : std::initializer_list<QWidget *>{bColorScale, bLegend, lColorField, cboColorField})
        w->setEnabled(!single);
    if (single && FSet && FSet->LegendVisible())
        FSet->SetLegendVisible(false);
}

void TfKvChem5Editor::ScaleModeChanged()
{
    lScaleFactor->setText(rbScaleRelative->isChecked() ? QStringLiteral("Max Size") : QStringLiteral("Factor"));
}

void TfKvChem5Editor::FieldClicked(QComboBox *ACombo)
{
    // Only notes that the data is out of date; ApplyUpdates or RefreshData reads it again.
    FFieldChanged = true;
    if (ACombo == cboColorField && !FInitializing)
        AskUser(QStringLiteral("When changing the colorscale field you may have to refresh data to initialize the "
                               "colorscale editor correctly with min and max values"),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// The colour is kept twice: the palette paints the frame, while the kvColor property holds the
// exact value that Swatch returns.
void TfKvChem5Editor::SetSwatch(TColor AColor)
{
    QPalette p = pColor->palette();
    p.setColor(QPalette::Window, kv::toQColor(AColor));
    pColor->setPalette(p);
    pColor->setProperty("kvColor", QVariant::fromValue<qint64>(qint64(AColor)));
}

TColor TfKvChem5Editor::Swatch() const
{
    return TColor(pColor->property("kvColor").value<qint64>());
}

// Changes the swatch and raises FColorChanged, but leaves the set alone until ReadControls.
// Cancelling changes neither.
void TfKvChem5Editor::ChooseColor()
{
    QColorDialog dialog(kv::toQColor(Swatch()), this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SetSwatch(kv::fromQColor(dialog.selectedColor()));
    FColorChanged = true;
}

bool TfKvChem5Editor::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == pColor && AEvent->type() == QEvent::MouseButtonRelease && pColor->isEnabled()) {
        ChooseColor();
        return true;
    }
    return QDialog::eventFilter(AObject, AEvent);
}

// The callback runs on each apply inside the editor. InitControls then shows the new colour mode,
// and it also replaces entries in this form that were not applied yet.
void TfKvChem5Editor::ColorScaleClick()
{
    if (!FSet)
        return;
    RunXYZPointsColorScaleEditor(this, FSet, Chem5GeneralKey, [this] {
        InitControls();
        Chem5ChangedInManager(FSet);
    });
}

void TfKvChem5Editor::MaterialClick()
{
    if (FSet)
        RunXYZPointsMaterialEditor(this, FSet, [this] { InitControls(); });
}

// ---------------------------------------------------------------- applying

void TfKvChem5Editor::ReadControls()
{
    if (!FSet)
        return;
    TekKvChem5 &s = *FSet;
    s.SetDisplayName(leName->text());
    s.SetVisible(cbVisible->isChecked());
    s.PointMaxDist = sePointMaxDist->value();
    for (int i = 0; i < 3; ++i)
        if (rgMultiSamplesMode[i]->isChecked())
            s.MultiSamplesMode = TekMultiSamplesMode(i);
    s.SetDatasetName(frDataset->GetDatasetName());
    // Compared before the next line overwrites PointType; afterwards both would be equal and
    // ApplyUpdates would never see a new type.
    FPointTypeChanged = cboPointType->currentIndex() != s.PointType;
    s.PointType = cboPointType->currentIndex();
    s.PointVisible = cbPointsVisible->isChecked();
    if (s.GLPoints())
        s.GLPoints()->SetVisible(s.PointVisible);
    s.SphereSlices = seSphereSlices->value();
    s.CylinderSlices = seCylinderSlices->value();
    s.ConeSlices = seConeSlices->value();
    s.DiskSlices = seDiskSlices->value();
    s.PointScaleMode =
        rbScaleRelative->isChecked() ? TekXYZPointScaleMode::psmRelative : TekXYZPointScaleMode::psmAbsolute;
    s.PointScaleX = seScaleX->value();
    s.PointScaleY = seScaleY->value();
    s.PointScaleZ = seScaleZ->value();
    s.PointScaleFieldX = cboScaleFieldX->currentText();
    s.PointScaleFieldY = cboScaleFieldY->currentText();
    s.PointScaleFieldZ = cboScaleFieldZ->currentText();
    // Entry 0 is left out: "(none)", "Ca", "Mg" gives "Ca" and "Mg". InitControls can fill the
    // combos from this list later without the dataset.
    s.FieldNamesNum.clear();
    for (int i = 1; i < cboScaleFieldX->count(); ++i)
        s.FieldNamesNum << cboScaleFieldX->itemText(i);
    s.Material().FrontProperties().SetDiffuseAlpha(float(seAlpha->value()));
    s.PointColor = Swatch();
    s.Material().FrontProperties().SetDiffuse(s.PointColor);
    s.Material().FrontProperties().SetDiffuseAlpha(float(seAlpha->value()));
    s.PointColorMode = rbColorScale->isChecked() ? 0 : 1;
    s.PointColorField = cboColorField->currentText();
    s.ProHSize = seProHSize->value();
    s.ProVSize = seProVSize->value();
    s.ProStyle = cboProStyle->currentIndex();
    // The new colour is already in the set when the associated colour editor is called. The swatch
    // is loaded from the set afterwards so that both agree.
    if (FColorChanged) {
        ShowAssociatedColorEditor(&s, false, true);
        SetSwatch(s.PointColor);
        FColorChanged = false;
    }
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
}

// Casting null gives null, so the first test covers a missing dataset as well as one of another
// type, and GetOnLine is reached with a non-null pointer only. A failure brings up the Data page
// before the message.
bool TfKvChem5Editor::CheckDataset()
{
    auto fail = [this](const QString &AText) {
        pcMain->setCurrentWidget(tsData);
        frDataset->bSelect->setFocus();
        AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    };
    TekKvDataset *ds = frDataset->Dataset();
    if (!dynamic_cast<TekKvDatasetChem5 *>(ds))
        return fail(QStringLiteral("Could not find Chem5 dataset!"));
    if (!ds->GetOnLine())
        return fail(QStringLiteral("Selected Chem5 dataset is not available!"));
    return true;
}

// Expects ReadControls to have run and FSet to be non-null, which Apply and OK check. Data is read
// before settings, colours and fit are updated, so that these work on the new points. Each flag is
// cleared once served, so a second "Apply" without changes skips those steps.
void TfKvChem5Editor::ApplyUpdates(bool AClosing)
{
    TekKvChem5 &s = *FSet;
    if (FFieldChanged) {
        s.RefreshData();
        FFieldChanged = false;
    }
    if (FPointTypeChanged) {
        s.SetVisible_Detail_Off();
        FPointTypeChanged = false;
    }
    s.UpdateCommonSettings();
    s.UpdateColors();
    s.UpdateCommonMaterial();
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->RefreshCurrentViewer();
    if (AClosing) {
        s.UpdateFit();
        Chem5ChangedInManager(&s);
    } else {
        Chem5ChangedInManager(&s);
        s.UpdateFit();
    }
}

void TfKvChem5Editor::Apply()
{
    if (!FSet)
        return;
    ReadControls();
    ApplyUpdates(false);
}

// close() stays last, since it gives the form up for deletion.
void TfKvChem5Editor::OK()
{
    if (!FSet) {
        close();
        return;
    }
    ReadControls();
    ApplyUpdates(true);
    close();
}

// The dataset is checked before anything is written, so a failed check leaves the set as it was.
// ReadControls comes before the refresh because the data is to be read with the dataset and fields
// just chosen.
void TfKvChem5Editor::RefreshData()
{
    if (!FSet || !CheckDataset())
        return;
    ReadControls();
    FSet->RefreshData();
    FFieldChanged = false;
    Chem5ChangedInManager(FSet);
}

// The factory creates the form on the heap without a parent and fills it before returning it;
// showing it is left to the caller.
void InstallChem5PropertyForm()
{
    KvObjectEditors().RegisterOf<TekKvChem5>(QStringLiteral("TekKvChem5"), [](TekKvChem5 *ASet) -> QObject * {
        auto *form = new TfKvChem5Editor;
        form->SetKvChem5(ASet);
        return form;
    });
}

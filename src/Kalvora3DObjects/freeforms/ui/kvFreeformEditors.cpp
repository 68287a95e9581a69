#include "kvFreeformEditors.h"

#include "kvDatasetFrames.h"
#include "kvDecorationWidgets.h"
#include "kvFreeform.h"
#include "kvFreeformLayer.h"
#include "kvFreeformViewModel.h"
#include "kvSurface.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvMaterialEditor.h"
#include "kvObjectEditors.h"
#include "kvSceneUi.h"
#include "kvSource.h"
#include "kvUserQuestion.h"
#include "qmColorScale.h"
#include "qmColorScaleEditor.h"
#include "qmGrid.h"
#include "qmRegistry.h"
#include "qmStringGrid.h"
#include "qmSymbols.h"
#include "qmSymbolsEditor.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QDoubleSpinBox *FreeformEdFloat(QWidget *AParent, double AMin = -1e12, double AMax = 1e12, int ADecimals = 2)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setRange(AMin, AMax);
    e->setDecimals(ADecimals);
    return e;
}

} // namespace

TfKvFreeformFileEditor::TfKvFreeformFileEditor(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fKvFreeformFileEditor"));
    setWindowTitle(QStringLiteral("Freeform File"));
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
    auto group = [&](const QString &ACaption, std::initializer_list<std::pair<const char *, QDoubleSpinBox **>> AEdits,
                     int ADecimals) {
        auto *g = new QGroupBox(ACaption, general);
        auto *gf = new QFormLayout(g);
        for (const auto &[label, edit] : AEdits) {
            *edit = FreeformEdFloat(g, -1e12, 1e12, ADecimals);
            gf->addRow(QString::fromLatin1(label), *edit);
        }
        f->addRow(g);
        return gf;
    };
    group(QStringLiteral("Position"),
          {{"Easting:", &seEasting}, {"Northing:", &seNorthing}, {"Elevation:", &seElevation}}, 2);
    group(QStringLiteral("Rotation"), {{"Rotate X:", &seRotateX}, {"Rotate Y:", &seRotateY}, {"Rotate Z:", &seRotateZ}},
          2);
    QFormLayout *scale =
        group(QStringLiteral("Scale"),
              {{"Scale", &seScale}, {"Scale X:", &seScaleX}, {"Scale Y:", &seScaleY}, {"Scale Z:", &seScaleZ}}, 3);
    cbUseGlobalVerticalScale = new QCheckBox(QStringLiteral("Use Global Vertical Scale"), general);
    scale->addRow(cbUseGlobalVerticalScale);
    connect(seScale, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        for (QDoubleSpinBox *e : {seScaleX, seScaleY, seScaleZ})
            e->setValue(AValue);
    });
    connect(cbUseGlobalVerticalScale, &QCheckBox::clicked, this, [this] { UpdateEnabling(); });

    tsData = new QWidget(pcMain);
    tsData->setObjectName(QStringLiteral("tsData"));
    pcMain->addTab(tsData, QStringLiteral("Data"));
    {
        auto *v = new QVBoxLayout(tsData);
        auto *g = new QGroupBox(QStringLiteral("Freeform Dataset"), tsData);
        auto *gl = new QVBoxLayout(g);
        frDataset = new TfrKalvoraDataset(g);
        gl->addWidget(frDataset);
        v->addWidget(g);
        v->addStretch();
    }

    auto *material = new QWidget(pcMain);
    material->setObjectName(QStringLiteral("tsMaterial"));
    pcMain->addTab(material, QStringLiteral("Material"));
    {
        auto *v = new QVBoxLayout(material);
        auto *g = new QGroupBox(QStringLiteral("Properties"), material);
        auto *gf = new QFormLayout(g);
        seOpacity = FreeformEdFloat(g, 0, 1);
        seOpacity->setSingleStep(0.1);
        gf->addRow(QStringLiteral("Opacity:"), seOpacity);
        auto *row = new QHBoxLayout;
        bColor = new QPushButton(QStringLiteral("Color"), g);
        pColor = new TekDecorationColorPanel(g, [this] { SelectColor(); });
        row->addWidget(bColor);
        row->addWidget(pColor);
        gf->addRow(row);
        bAdvanced = new QPushButton(QStringLiteral("Advanced..."), g);
        gf->addRow(bAdvanced);
        v->addWidget(g);
        v->addStretch();
        connect(bColor, &QPushButton::clicked, this, [this] { SelectColor(); });
        connect(bAdvanced, &QPushButton::clicked, this, [this] { AdvancedClick(); });
    }

    auto *profile = new QWidget(pcMain);
    profile->setObjectName(QStringLiteral("tsProfile"));
    pcMain->addTab(profile, QStringLiteral("Profile"));
    {
        auto *v = new QVBoxLayout(profile);
        for (const char *note :
             {"NB: Limits of the vector theme on profiles are controlled by the individual profile settings. ",
              "Min. and max. elevation of the profile sets the vertical limit. While the max. buffer value of any "
              "object sets the horizontal limit."}) {
            auto *l = new QLabel(QString::fromLatin1(note), profile);
            l->setWordWrap(true);
            v->addWidget(l);
        }
        cbProfileVisible = new QCheckBox(QStringLiteral("Visible"), profile);
        v->addWidget(cbProfileVisible);
        v->addStretch();
    }

    auto *buttons = new QHBoxLayout;
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    bRefreshData = new QPushButton(QStringLiteral("Refresh Data..."), this);
    bOK->setDefault(true);
    for (QPushButton *b : {bOK, bApply, bClose, bRefreshData})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bApply, &QPushButton::clicked, this, [this] { ReadControls(); });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    connect(bRefreshData, &QPushButton::clicked, this, [this] { RefreshDataClick(); });
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    pcMain->setCurrentIndex(0);
}

TfKvFreeformFileEditor::~TfKvFreeformFileEditor()
{
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
        if (FKvFreeform && FKvFreeform->Editor() == this)
            FKvFreeform->OnBeforeEditorClose(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvFreeformFileEditor"), QStringLiteral("Destroy"));
    }
}

TekKvFreeformFile *TfKvFreeformFileEditor::KvFreeformFile() const
{
    return dynamic_cast<TekKvFreeformFile *>(FKvFreeform);
}

void TfKvFreeformFileEditor::SetKvFreeform(TekKvFreeform *AValue)
{
    FKvFreeform = AValue;
    InitControls();
}

void TfKvFreeformFileEditor::UpdateEnabling()
{
    const TGLMaterial &m = FKvFreeform->GLFreeform()->Material();
    seOpacity->setEnabled(m.BlendingMode() == TBlendingMode::bmTransparency);
    seScaleZ->setEnabled(!cbUseGlobalVerticalScale->isChecked());
}

void TfKvFreeformFileEditor::InitControls()
{
    TekKvFreeform *o = FKvFreeform;
    if (!o)
        return;
    TekKvFreeformFile *file = KvFreeformFile();
    pcMain->setTabVisible(pcMain->indexOf(tsData), file != nullptr);
    frDataset->InitControls(file ? file->DatasetName() : QString(), TekKvDatasetType::dstFreeformFile);
    eName->setText(o->DisplayName());
    cbVisible->setChecked(o->Visible());
    seEasting->setValue(o->Easting());
    seNorthing->setValue(o->Northing());
    seElevation->setValue(file ? file->OrigElevation : o->Elevation());
    seRotateX->setValue(o->KvRotateX());
    seRotateY->setValue(o->KvRotateY());
    seRotateZ->setValue(o->KvRotateZ());
    const QSignalBlocker block(seScale);
    seScale->setValue(o->CommonScale);
    // The mesh's own axes: X east, Y north, Z up.
    const osg::Vec3d s = o->GLFreeform()->Scale();
    seScaleX->setValue(s.x());
    seScaleY->setValue(s.y());
    seScaleZ->setValue(s.z());
    cbUseGlobalVerticalScale->setVisible(file != nullptr);
    cbUseGlobalVerticalScale->setChecked(file && file->UseGlobalVerticalScale());
    SetDecorationPanelColor(pColor, o->Color());
    seOpacity->setValue(o->Alpha());
    cbProfileVisible->setChecked(o->VisibleOnProfile());
    UpdateEnabling();
}

void TfKvFreeformFileEditor::ReadControls()
{
    TekKvFreeform *o = FKvFreeform;
    if (!o)
        return;
    TekKvFreeformFile *file = KvFreeformFile();
    if (file)
        file->SetDatasetName(frDataset->GetDatasetName());
    o->SetDisplayName(eName->text());
    o->SetVisible(cbVisible->isChecked());
    o->SetEasting(seEasting->value());
    o->SetNorthing(seNorthing->value());
    o->SetElevation(seElevation->value());
    if (file)
        file->OrigElevation = seElevation->value();
    o->SetKvRotateX(seRotateX->value());
    o->SetKvRotateY(seRotateY->value());
    o->SetKvRotateZ(seRotateZ->value());
    o->CommonScale = seScale->value();
    o->GLFreeform()->SetScale(seScaleX->value(), seScaleY->value(), seScaleZ->value());
    if (file)
        file->SetUseGlobalVerticalScale(cbUseGlobalVerticalScale->isChecked());
    o->SetColor(DecorationPanelColor(pColor));
    o->SetAlpha(std::clamp(seOpacity->value(), 0.0, 1.0));
    o->ClearExtents();
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *mgr = g->KalvoraManager())
            mgr->RefreshTree();
    o->SetVisibleOnProfile(cbProfileVisible->isChecked());
}

void TfKvFreeformFileEditor::OKClick()
{
    ReadControls();
    close();
}

void TfKvFreeformFileEditor::RefreshDataClick()
{
    ReadControls();
    if (FKvFreeform)
        FKvFreeform->RefreshData();
}

void TfKvFreeformFileEditor::SelectColor()
{
    TColor c = DecorationPanelColor(pColor);
    if (SceneUi() && SceneUi()->AskColor(c))
        SetDecorationPanelColor(pColor, c);
}

void TfKvFreeformFileEditor::AdvancedClick()
{
    if (!FKvFreeform)
        return;
    ShowMaterialEditor(&FKvFreeform->GLFreeform()->Material());
    InitControls();
}

// ================================================================= solid layer

namespace {
const QString kLayerNoBottom = QStringLiteral("(none)");
}

TfKvFreeformLayerEditor::TfKvFreeformLayerEditor(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fKvFreeformLayerEditor"));
    setWindowTitle(QStringLiteral("Solid Layer"));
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
    mRemark = new QPlainTextEdit(general);
    mRemark->setObjectName(QStringLiteral("mRemark"));
    mRemark->setFixedHeight(60);
    f->addRow(QStringLiteral("Remark:"), mRemark);
    mInfo = new QPlainTextEdit(general);
    mInfo->setObjectName(QStringLiteral("mInfo"));
    mInfo->setReadOnly(true);
    mInfo->setFixedHeight(60);
    f->addRow(QStringLiteral("Info:"), mInfo);
    auto *surfaces = new QGroupBox(QStringLiteral("Top and Bottom Surfaces"), general);
    auto *sf = new QFormLayout(surfaces);
    cboTopSurface = new QComboBox(surfaces);
    cboTopSurface->setObjectName(QStringLiteral("cboTopSurface"));
    cboBottomSurface = new QComboBox(surfaces);
    cboBottomSurface->setObjectName(QStringLiteral("cboBottomSurface"));
    seInfiniteBottom = FreeformEdFloat(surfaces);
    sf->addRow(QStringLiteral("Top Surface:"), cboTopSurface);
    sf->addRow(QStringLiteral("Bottom Surface:"), cboBottomSurface);
    sf->addRow(QStringLiteral("Infinite Bottom:"), seInfiniteBottom);
    f->addRow(surfaces);
    connect(cboBottomSurface, &QComboBox::currentTextChanged, this, [this] {
        if (FInitializing)
            return;
        UpdateInfo();
        UpdateEnabling();
    });
    connect(cboTopSurface, &QComboBox::currentTextChanged, this, [this] {
        if (FInitializing)
            return;
        UpdateInfo();
        cboTopSurface->setToolTip(cboTopSurface->currentText());
    });
    connect(seInfiniteBottom, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!FInitializing)
            UpdateInfo();
    });

    auto *geometry = new QWidget(pcMain);
    geometry->setObjectName(QStringLiteral("tsGeometry"));
    pcMain->addTab(geometry, QStringLiteral("Geometry"));
    {
        auto *v = new QVBoxLayout(geometry);
        auto *g = new QGroupBox(QStringLiteral("Grid Boundaries"), geometry);
        auto *gl = new QVBoxLayout(g);
        cbEast = new QCheckBox(QStringLiteral("East"), g);
        cbWest = new QCheckBox(QStringLiteral("West"), g);
        cbNorth = new QCheckBox(QStringLiteral("North"), g);
        cbSouth = new QCheckBox(QStringLiteral("South"), g);
        for (QCheckBox *c : {cbEast, cbWest, cbNorth, cbSouth}) {
            gl->addWidget(c);
            connect(c, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
        }
        auto *row = new QHBoxLayout;
        bAllOn = new QPushButton(QStringLiteral("All On"), g);
        bAllOff = new QPushButton(QStringLiteral("All Off"), g);
        row->addWidget(bAllOn);
        row->addWidget(bAllOff);
        gl->addLayout(row);
        connect(bAllOn, &QPushButton::clicked, this, [this] {
            for (QCheckBox *c : {cbEast, cbWest, cbNorth, cbSouth})
                c->setChecked(true);
            UpdateEnabling();
        });
        connect(bAllOff, &QPushButton::clicked, this, [this] {
            for (QCheckBox *c : {cbEast, cbWest, cbNorth, cbSouth})
                c->setChecked(false);
            UpdateEnabling();
        });
        v->addWidget(g);
        auto *n = new QGroupBox(QStringLiteral("Nodata Area Boundaries"), geometry);
        auto *nl = new QVBoxLayout(n);
        cbBlankTop = new QCheckBox(QStringLiteral("From Top Surface"), n);
        cbBlankBottom = new QCheckBox(QStringLiteral("From Bottom Surface"), n);
        nl->addWidget(cbBlankTop);
        nl->addWidget(cbBlankBottom);
        v->addWidget(n);
        v->addStretch();
    }

    auto *material = new QWidget(pcMain);
    material->setObjectName(QStringLiteral("tsMaterial"));
    pcMain->addTab(material, QStringLiteral("Material"));
    {
        auto *v = new QVBoxLayout(material);
        auto *mode = new QGroupBox(QStringLiteral("Color Mode"), material);
        auto *mf = new QFormLayout(mode);
        cboColorMode = new QComboBox(mode);
        cboColorMode->setObjectName(QStringLiteral("cboColorMode"));
        cboColorMode->addItems({QStringLiteral("Single Color"), QStringLiteral("Attribute Grid")});
        mf->addRow(QStringLiteral("Color Mode:"), cboColorMode);
        v->addWidget(mode);
        pcColorMode = new QStackedWidget(material);
        auto *colorPage = new QLabel(QStringLiteral("(set color in the Properties box above)"), pcColorMode);
        colorPage->setObjectName(QStringLiteral("tsColor"));
        pcColorMode->addWidget(colorPage);
        auto *scalePage = new QGroupBox(QStringLiteral("Attribute Grid Color"), pcColorMode);
        scalePage->setObjectName(QStringLiteral("tsColorScale"));
        auto *sl = new QVBoxLayout(scalePage);
        sl->addWidget(new QLabel(QStringLiteral("Attribute Grid (add in Attribute Grids tab):"), scalePage));
        cboActiveAttribute = new QComboBox(scalePage);
        cboActiveAttribute->setObjectName(QStringLiteral("cboActiveAttribute"));
        sl->addWidget(cboActiveAttribute);
        auto *r1 = new QHBoxLayout;
        rbColorScale = new QRadioButton(QStringLiteral("Color Scale"), scalePage);
        bColorScale = new QPushButton(QStringLiteral("Color Scale..."), scalePage);
        r1->addWidget(rbColorScale);
        r1->addWidget(bColorScale);
        sl->addLayout(r1);
        auto *r2 = new QHBoxLayout;
        rbSymbols = new QRadioButton(QStringLiteral("Symbols"), scalePage);
        bSymbols = new QPushButton(QStringLiteral("Symbols..."), scalePage);
        r2->addWidget(rbSymbols);
        r2->addWidget(bSymbols);
        sl->addLayout(r2);
        pcColorMode->addWidget(scalePage);
        v->addWidget(pcColorMode);
        connect(cboColorMode, &QComboBox::currentIndexChanged, this,
                [this](int AIndex) { pcColorMode->setCurrentIndex(std::max(AIndex, 0)); });
        connect(cboActiveAttribute, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabling(); });
        for (QRadioButton *r : {rbColorScale, rbSymbols})
            connect(r, &QRadioButton::toggled, this, [this] { UpdateEnabling(); });
        connect(bColorScale, &QPushButton::clicked, this, [this] { ColorScaleClick(); });
        connect(bSymbols, &QPushButton::clicked, this, [this] { SymbolsClick(); });
        auto *g = new QGroupBox(QStringLiteral("Properties"), material);
        auto *gf = new QFormLayout(g);
        auto *row = new QHBoxLayout;
        bColor = new QPushButton(QStringLiteral("Color..."), g);
        pColor = new TekDecorationColorPanel(g, [this] { LayerColorClick(); });
        row->addWidget(bColor);
        row->addWidget(pColor);
        gf->addRow(row);
        seOpacity = FreeformEdFloat(g, 0, 1);
        seOpacity->setSingleStep(0.1);
        gf->addRow(QStringLiteral("Opacity:"), seOpacity);
        bAdvanced = new QPushButton(QStringLiteral("Advanced..."), g);
        gf->addRow(bAdvanced);
        v->addWidget(g);
        connect(bAdvanced, &QPushButton::clicked, this, [this] {
            if (!FViewModel)
                return;
            FViewModel->MaterialEditor();
            InitControls();
        });
        v->addStretch();
        connect(bColor, &QPushButton::clicked, this, [this] { LayerColorClick(); });
    }

    auto *attributes = new QWidget(pcMain);
    attributes->setObjectName(QStringLiteral("tsAttributeGrids"));
    pcMain->addTab(attributes, QStringLiteral("Attribute Grids"));
    {
        auto *v = new QVBoxLayout(attributes);
        auto *g = new QGroupBox(QStringLiteral("Attribute Grids"), attributes);
        auto *gl = new QVBoxLayout(g);
        gl->addWidget(new QLabel(QStringLiteral("Available Surfaces (grids):"), g));
        sgAttributes = new TqmStringGrid(g);
        sgAttributes->setObjectName(QStringLiteral("sgAttributes"));
        sgAttributes->SetColCount(2);
        sgAttributes->setSelectionBehavior(QAbstractItemView::SelectRows);
        sgAttributes->setEditTriggers(QAbstractItemView::NoEditTriggers);
        gl->addWidget(sgAttributes);
        auto *row = new QHBoxLayout;
        cboAvailableSurfaces = new QComboBox(g);
        cboAvailableSurfaces->setObjectName(QStringLiteral("cboAvailableSurfaces"));
        bAddAttribute = new QPushButton(QStringLiteral("Add"), g);
        bRemoveAttribute = new QPushButton(QStringLiteral("Remove"), g);
        row->addWidget(cboAvailableSurfaces, 1);
        row->addWidget(bAddAttribute);
        row->addWidget(bRemoveAttribute);
        gl->addLayout(row);
        v->addWidget(g);
        connect(sgAttributes, &QTableWidget::cellClicked, this, [this] { UpdateEnabling(); });
        connect(bAddAttribute, &QPushButton::clicked, this, [this] {
            const QString name = cboAvailableSurfaces->currentText();
            if (!FViewModel || name.isEmpty())
                return;
            FViewModel->AddAttributeSurfaceName(name);
            InitControls();
        });
        connect(bRemoveAttribute, &QPushButton::clicked, this, [this] {
            const int r = sgAttributes->Row();
            if (!FViewModel || r < 1)
                return;
            FViewModel->RemoveAttributeSurfaceName(sgAttributes->Cells(1, r));
            InitControls();
        });
    }

    auto *profile = new QWidget(pcMain);
    profile->setObjectName(QStringLiteral("tsProfile"));
    pcMain->addTab(profile, QStringLiteral("Profile"));
    {
        auto *pf = new QFormLayout(profile);
        seProfileOpacity = FreeformEdFloat(profile, 0, 1);
        seProfileOpacity->setSingleStep(0.1);
        pf->addRow(QStringLiteral("Opacity:"), seProfileOpacity);
        cbOnTopODM = new QCheckBox(QStringLiteral("Move to front (Check if used for DOI blinding)"), profile);
        pf->addRow(cbOnTopODM);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    bOK->setDefault(true);
    for (QPushButton *b : {bOK, bApply, bClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(bOK, &QPushButton::clicked, this, [this] {
        ApplyChanges();
        close();
    });
    connect(bApply, &QPushButton::clicked, this, [this] { ApplyChanges(); });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    pcMain->setCurrentIndex(0);
}

TfKvFreeformLayerEditor::~TfKvFreeformLayerEditor()
{
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
        // The view model tells the layer that its editor closes.
        FViewModel.reset();
    } catch (...) {
        LogCaught(QStringLiteral("TfKvFreeformLayerEditor"), QStringLiteral("Destroy"));
    }
}

void TfKvFreeformLayerEditor::LayerColorClick()
{
    TColor c = DecorationPanelColor(pColor);
    // The colour dialog offers the panel's colour as its first custom colour too.
    QColorDialog::setCustomColor(0, kv::toQColor(c));
    if (SceneUi() && SceneUi()->AskColor(c))
        SetDecorationPanelColor(pColor, c);
}

void TfKvFreeformLayerEditor::SetKvFreeformLayer(TekKvFreeformLayer *AValue)
{
    FLayer = AValue;
    FViewModel = std::make_unique<TFreeFormViewModel>(AValue, this);
    pcMain->setCurrentIndex(0);
    InitControls();
}

void TfKvFreeformLayerEditor::UpdateEnabling()
{
    seInfiniteBottom->setEnabled(cboBottomSurface->currentText().compare(kLayerNoBottom, Qt::CaseInsensitive) == 0);
    const bool all = cbEast->isChecked() && cbWest->isChecked() && cbNorth->isChecked() && cbSouth->isChecked();
    const bool any = cbEast->isChecked() || cbWest->isChecked() || cbNorth->isChecked() || cbSouth->isChecked();
    bAllOn->setEnabled(!all);
    bAllOff->setEnabled(any);
    const bool active = cboActiveAttribute->currentIndex() >= 0;
    bColorScale->setEnabled(active && rbColorScale->isChecked());
    bSymbols->setEnabled(active && rbSymbols->isChecked());
    bAddAttribute->setEnabled(cboAvailableSurfaces->count() > 0);
    bRemoveAttribute->setEnabled(sgAttributes->RowCount() > 1 && sgAttributes->Row() >= 1);
    cboTopSurface->setToolTip(cboTopSurface->currentText());
    cboBottomSurface->setToolTip(cboBottomSurface->currentText());
}

namespace {
struct TPartBox
{
    QCheckBox *Box;
    TekLayerPart Part;
};
} // namespace

void TfKvFreeformLayerEditor::InitControls()
{
    TFreeFormViewModel *vm = FViewModel.get();
    if (!FLayer || !vm)
        return;
    FInitializing = true;
    eName->setText(vm->DisplayName);
    cbVisible->setChecked(vm->Visible);
    QStringList names;
    for (TekKvSurface *s : TekKalvoraManager::GetKvObjectsOf<TekKvSurface>())
        names << s->DisplayName();
    cboTopSurface->clear();
    cboTopSurface->addItems(names);
    cboTopSurface->setCurrentIndex(int(names.indexOf(vm->TopSurfaceName)));
    cboBottomSurface->clear();
    cboBottomSurface->addItem(kLayerNoBottom);
    cboBottomSurface->addItems(names);
    const qsizetype bottom = vm->BotSurfaceName.isEmpty() ? -1 : names.indexOf(vm->BotSurfaceName);
    cboBottomSurface->setCurrentIndex(bottom < 0 ? 0 : int(bottom) + 1);
    seInfiniteBottom->setValue(vm->InifiniteBottom);
    mRemark->setPlainText(vm->Remark);
    const TPartBox parts[] = {{cbEast, TekLayerPart::lpEast},         {cbWest, TekLayerPart::lpWest},
                              {cbNorth, TekLayerPart::lpNorth},       {cbSouth, TekLayerPart::lpSouth},
                              {cbBlankTop, TekLayerPart::lpBlankTop}, {cbBlankBottom, TekLayerPart::lpBlankBottom}};
    for (const TPartBox &p : parts)
        p.Box->setChecked(vm->LayerParts.contains(p.Part));
    SetDecorationPanelColor(pColor, vm->Color);
    seOpacity->setValue(vm->Alpha);
    seOpacity->setEnabled(vm->AlphaEnabled());
    cboColorMode->setCurrentIndex(int(vm->ColorMode));
    pcColorMode->setCurrentIndex(int(vm->ColorMode));
    FillAttributeControls();
    (vm->AttributeMode == TekKvSurfaceAttributeMode::samSymbols ? rbSymbols : rbColorScale)->setChecked(true);
    seProfileOpacity->setValue(vm->ProfileOpacity);
    cbOnTopODM->setChecked(FLayer->ProfileOnTopODM);
    FInitializing = false;
    UpdateInfo();
    UpdateEnabling();
}

void TfKvFreeformLayerEditor::FillAttributeControls()
{
    const TFreeFormViewModel *vm = FViewModel.get();
    if (!vm)
        return;
    const QStringList &listed = vm->AttributeSurfaceNames;
    const bool was = FInitializing;
    FInitializing = true;
    cboAvailableSurfaces->clear();
    for (TekKvSurface *s : TekKalvoraManager::GetKvObjectsOf<TekKvSurface>())
        if (!listed.contains(s->DisplayName(), Qt::CaseInsensitive))
            cboAvailableSurfaces->addItem(s->DisplayName());
    cboAvailableSurfaces->setCurrentIndex(cboAvailableSurfaces->count() > 0 ? 0 : -1);
    sgAttributes->SetRowCount(int(listed.size()) + 1);
    sgAttributes->SetCells(0, 0, QStringLiteral("#"));
    sgAttributes->SetCells(1, 0, QStringLiteral("Name"));
    for (int i = 0; i < listed.size(); ++i) {
        sgAttributes->SetCells(0, i + 1, QString::number(i + 1));
        sgAttributes->SetCells(1, i + 1, listed[i]);
    }
    cboActiveAttribute->clear();
    cboActiveAttribute->addItems(listed);
    qsizetype active = -1;
    for (qsizetype i = 0; i < listed.size() && active < 0; ++i)
        if (listed[i].compare(vm->AttributeSurfaceName, Qt::CaseInsensitive) == 0)
            active = i;
    cboActiveAttribute->setCurrentIndex(int(active));
    FInitializing = was;
}

void TfKvFreeformLayerEditor::UpdateInfo()
{
    auto grid = [](QComboBox *ABox) -> const TGrid * {
        if (ABox->currentText().compare(kLayerNoBottom, Qt::CaseInsensitive) == 0)
            return nullptr;
        const TekKvSurface *s = TekKvFreeformLayer::GetSurface(ABox->currentText());
        return s ? s->Grid() : nullptr;
    };
    double area = 0, volume = 0, thickness = 0;
    TGrid::GetDifferenceVolume(grid(cboTopSurface), grid(cboBottomSurface), nullptr, area, volume, thickness);
    auto f = [](double AValue) { return QString::number(AValue, 'f', 2); };
    mInfo->setPlainText(QStringLiteral("Area:      ") + f(area) + QStringLiteral("\nVolume:    ") + f(volume)
                        + QStringLiteral("\nThickness: ") + f(thickness));
}

void TfKvFreeformLayerEditor::ColorScaleClick()
{
    TFreeFormViewModel *vm = FViewModel.get();
    if (!vm)
        return;
    const QString surface = cboActiveAttribute->currentText();
    TqmRegistry *reg = ProgramRegistry();
    const QString key = QStringLiteral("\\GeneralSettings");
    TfColorScaleEditor editor(this);
    editor.setWindowTitle(QStringLiteral("Color Scale Editor"));
    editor.SetLastDir(reg ? reg->GetValue(key, QStringLiteral("LastDirColorScale"), QDir::currentPath())
                          : QDir::currentPath());
    editor.SetColorScale(vm->AttributeColorScale());
    editor.SetMinValue(TFreeFormViewModel::GetMinValue(surface));
    editor.SetMaxValue(TFreeFormViewModel::GetMaxValue(surface));
    editor.SetOnApply([vm](QObject *ASender) { vm->OnApplyAttributeColorscaleHandler(ASender); });
    editor.exec();
    if (reg)
        reg->SetValue(key, QStringLiteral("LastDirColorScale"), editor.LastDir());
}

void TfKvFreeformLayerEditor::SymbolsClick()
{
    TFreeFormViewModel *vm = FViewModel.get();
    if (!vm)
        return;
    TqmRegistry *reg = ProgramRegistry();
    const QString key = QStringLiteral("\\GeneralSettings");
    TfSymbolsEditor editor(this);
    editor.setWindowTitle(QStringLiteral("Symbol List Editor"));
    editor.SetLastDir(reg ? reg->GetValue(key, QStringLiteral("LastDirSymbols"), QDir::currentPath())
                          : QDir::currentPath());
    editor.SetSymbols(vm->AttributeSymbols());
    editor.SetOnApply([vm](QObject *ASender) { vm->OnApplyAttributeSymbolsHandler(ASender); });
    editor.exec();
    if (reg)
        reg->SetValue(key, QStringLiteral("LastDirSymbols"), editor.LastDir());
}

bool TfKvFreeformLayerEditor::Validate()
{
    if (cboTopSurface->currentText().isEmpty()) {
        cboTopSurface->setFocus();
        AskUser(QStringLiteral("Top surface has not been selected!"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    const QString bottom = cboBottomSurface->currentText();
    if (cbBlankBottom->isChecked() && (bottom.isEmpty() || bottom == kLayerNoBottom)) {
        cboBottomSurface->setFocus();
        AskUser(QStringLiteral("Blanking from bottom surface selected, but no bottom surface has been selected!"),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    return true;
}

void TfKvFreeformLayerEditor::ReadControls()
{
    TFreeFormViewModel *vm = FViewModel.get();
    vm->DisplayName = eName->text();
    vm->Visible = cbVisible->isChecked();
    vm->TopSurfaceName = cboTopSurface->currentText();
    const QString bottom = cboBottomSurface->currentText();
    vm->BotSurfaceName = bottom.compare(kLayerNoBottom, Qt::CaseInsensitive) == 0 ? QString() : bottom;
    vm->InifiniteBottom = seInfiniteBottom->value();
    vm->Remark = mRemark->toPlainText();
    TekLayerParts parts;
    const TPartBox boxes[] = {{cbEast, TekLayerPart::lpEast},         {cbWest, TekLayerPart::lpWest},
                              {cbNorth, TekLayerPart::lpNorth},       {cbSouth, TekLayerPart::lpSouth},
                              {cbBlankTop, TekLayerPart::lpBlankTop}, {cbBlankBottom, TekLayerPart::lpBlankBottom}};
    for (const TPartBox &b : boxes)
        if (b.Box->isChecked())
            parts.insert(b.Part);
    vm->LayerParts = parts;
    vm->ColorMode =
        cboColorMode->currentIndex() == 1 ? TekKvFreeformColorMode::fcmAttribute : TekKvFreeformColorMode::fcmColor;
    vm->Color = DecorationPanelColor(pColor);
    vm->Alpha = seOpacity->value();
    if (vm->ColorMode == TekKvFreeformColorMode::fcmAttribute) {
        vm->AttributeMode =
            rbSymbols->isChecked() ? TekKvSurfaceAttributeMode::samSymbols : TekKvSurfaceAttributeMode::samColorScale;
        vm->AttributeSurfaceName = cboActiveAttribute->currentText();
    } else {
        vm->AttributeSurfaceName.clear();
    }
    vm->ProfileOpacity = seProfileOpacity->value();
    FLayer->ProfileOnTopODM = cbOnTopODM->isChecked();
}

bool TfKvFreeformLayerEditor::ApplyChanges()
{
    if (!FLayer || !FViewModel || !Validate())
        return false;
    // The visibility written below must not rebuild the walls a second time.
    struct TBlock
    {
        bool Was = LayerVisibilityUpdateBlocked;
        TBlock() { LayerVisibilityUpdateBlocked = true; }
        ~TBlock() { LayerVisibilityUpdateBlocked = Was; }
        TBlock(const TBlock &) = delete;
        TBlock &operator=(const TBlock &) = delete;
    };
    const bool onTop = FLayer->ProfileOnTopODM;
    bool written = false;
    {
        const TBlock block;
        ReadControls();
        written = FViewModel->ApplyChanges();
    }
    // "Move to front" reaches the layer without the view model: the profile
    // windows are told of it when nothing else was written.
    if (!written && onTop != FLayer->ProfileOnTopODM)
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            if (TekKalvoraManager *mgr = g->KalvoraManager())
                mgr->ObjectChanged(FLayer);
    // The view model may have taken back a colour or dropped the attribute grid.
    InitControls();
    return true;
}

void InstallFreeformUi()
{
    KvObjectEditors().RegisterOf<TekKvFreeformLayer>(QStringLiteral("TekKvFreeformLayer"),
                                                     [](TekKvFreeformLayer *AObject) -> QObject * {
                                                         auto *e = new TfKvFreeformLayerEditor;
                                                         e->SetKvFreeformLayer(AObject);
                                                         return e;
                                                     });
    for (const char *cls : {"TekKvFreeform", "TekKvFreeformFile"})
        KvObjectEditors().RegisterOf<TekKvFreeform>(QString::fromLatin1(cls), [](TekKvFreeform *AObject) -> QObject * {
            auto *e = new TfKvFreeformFileEditor;
            e->SetKvFreeform(AObject);
            return e;
        });
}

#include "kvFreeformEditors.h"

#include "kvDatasetFrames.h"
#include "kvDecorationWidgets.h"
#include "kvFreeform.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvMaterialEditor.h"
#include "kvObjectEditors.h"
#include "kvSceneUi.h"
#include "kvSource.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
             {"NB: Limits of the vector theme on profiles is cotrolled by the individual profile settings. ",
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

void InstallFreeformUi()
{
    for (const char *cls : {"TekKvFreeform", "TekKvFreeformFile"})
        KvObjectEditors().RegisterOf<TekKvFreeform>(QString::fromLatin1(cls), [](TekKvFreeform *AObject) -> QObject * {
            auto *e = new TfKvFreeformFileEditor;
            e->SetKvFreeform(AObject);
            return e;
        });
}

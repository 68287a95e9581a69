/*
 * Shows six level-of-detail and occlusion settings in a modal-style form and exchanges them with a
 * target interface. Binding a target copies its values into the controls; Apply and OK copy them
 * back, so edits and restored defaults stay in the form until then. The form also loads and stores
 * its own state in the program registry when it is created and destroyed.
 */
#include "kvSurfaceAdvPerfEditor.h"
#include "qmHelp.h"

#include "kvKalvoraGlobal.h"
#include "kvSurfaceAdvPerf.h"
#include "qmRegistry.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace {

QSpinBox *advPerfSpin(const char *AName, int AStep)
{
    auto *s = new QSpinBox;
    s->setObjectName(QString::fromLatin1(AName));
    // A new QSpinBox accepts 0 to 99 only and would clamp larger values on load, so the range is
    // opened to the whole of int.
    s->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    s->setSingleStep(AStep);
    return s;
}

QComboBox *advPerfCombo(const char *AName)
{
    auto *c = new QComboBox;
    c->setObjectName(QString::fromLatin1(AName));
    // The item order is part of the contract: the index is cast directly to and from the enum
    // values of both settings that use this list. Inserting or reordering items would change what
    // is written to the target.
    c->addItems({QStringLiteral("Full Geometry"), QStringLiteral("Tessellated")});
    return c;
}

QPushButton *advPerfButton(const QString &AText, const char *AName)
{
    auto *b = new QPushButton(AText);
    b->setObjectName(QString::fromLatin1(AName));
    return b;
}

} // namespace

TfKvSurfaceAdvPerfEditor::TfKvSurfaceAdvPerfEditor(QWidget *AParent) : QDialog(AParent)
{
    SetHelpContext(this, 10211);
    setObjectName(QStringLiteral("fKvSurfaceAdvPerfEditor"));
    setWindowTitle(QStringLiteral("Surface Performance"));
    seMaxCameraDistance = new QDoubleSpinBox;
    seMaxCameraDistance->setObjectName(QStringLiteral("seMaxCameraDistance"));
    // The range must be widened before a value is loaded, as the default upper limit of 99.99
    // would cut a distance such as 500000.
    seMaxCameraDistance->setRange(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    seMaxCameraDistance->setDecimals(2);
    seMaxCameraDistance->setSingleStep(1000);
    cbQualityStyle = advPerfCombo("cbQualityStyle");
    seMaxCLODTriangles = advPerfSpin("seMaxCLODTriangles", 1000);
    seCLODPrecision = advPerfSpin("seCLODPrecision", 10);
    seOcclusionFrameSkip = advPerfSpin("seOcclusionFrameSkip", 1);
    cbOcclusionTesselate = advPerfCombo("cbOcclusionTesselate");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Max Camera Distance"), seMaxCameraDistance);
    form->addRow(QStringLiteral("Quality Style:"), cbQualityStyle);
    form->addRow(QStringLiteral("Max LOD Triangles:"), seMaxCLODTriangles);
    form->addRow(QStringLiteral("LOD Precision:"), seCLODPrecision);
    form->addRow(QStringLiteral("Occlusion Frame Skip:"), seOcclusionFrameSkip);
    form->addRow(QStringLiteral("Occlusion Tessellate:"), cbOcclusionTesselate);
    bRestoreDefaults = advPerfButton(QStringLiteral("Restore Defaults"), "bRestoreDefaults");
    bOK = advPerfButton(QStringLiteral("OK"), "bOK");
    bOK->setDefault(true);
    bApply = advPerfButton(QStringLiteral("Apply"), "bApply");
    bClose = advPerfButton(QStringLiteral("Close"), "bClose");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bRestoreDefaults);
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bApply);
    buttons->addWidget(bClose);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    connect(bRestoreDefaults, &QPushButton::clicked, this, &TfKvSurfaceAdvPerfEditor::RestoreDefaults);
    // OK writes the values before it closes the dialog. Close only rejects, so it drops pending
    // edits but does not take back what an earlier Apply wrote.
    connect(bOK, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(bApply, &QPushButton::clicked, this, &TfKvSurfaceAdvPerfEditor::Apply);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    // The registry may be absent, and then the form keeps its initial state. The destructor stores
    // under the same key.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
}

TfKvSurfaceAdvPerfEditor::~TfKvSurfaceAdvPerfEditor()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
}

void TfKvSurfaceAdvPerfEditor::SetAdvancedPerformanceIntf(IekKvSurfaceAdvPerfEditor *AValue)
{
    // The target is not owned and must stay alive as long as Apply can be called. Null leaves the
    // controls as they are and turns Apply into a no-op.
    FIntf = AValue;
    if (!FIntf)
        return;
    seMaxCameraDistance->setValue(FIntf->GetMaxCameraDistance());
    cbQualityStyle->setCurrentIndex(static_cast<int>(FIntf->GetQualityStyle()));
    seMaxCLODTriangles->setValue(FIntf->GetMaxCLODTriangles());
    seCLODPrecision->setValue(FIntf->GetCLODPrecision());
    seOcclusionFrameSkip->setValue(FIntf->GetOcclusionFrameSkip());
    cbOcclusionTesselate->setCurrentIndex(static_cast<int>(FIntf->GetOcclusionTesselate()));
}

void TfKvSurfaceAdvPerfEditor::Apply()
{
    if (!FIntf)
        return;
    FIntf->SetMaxCameraDistance(seMaxCameraDistance->value());
    FIntf->SetQualityStyle(static_cast<TekTerrainQualityStyle>(cbQualityStyle->currentIndex()));
    FIntf->SetMaxCLODTriangles(seMaxCLODTriangles->value());
    FIntf->SetCLODPrecision(seCLODPrecision->value());
    FIntf->SetOcclusionFrameSkip(seOcclusionFrameSkip->value());
    FIntf->SetOcclusionTesselate(static_cast<TekTerrainOcclusionTesselate>(cbOcclusionTesselate->currentIndex()));
}

void TfKvSurfaceAdvPerfEditor::RestoreDefaults()
{
    // These values go to the controls alone; the target gets them with the next Apply or OK. Index
    // 1 selects "Tessellated" in both lists.
    seMaxCameraDistance->setValue(500000);
    cbQualityStyle->setCurrentIndex(1);
    seMaxCLODTriangles->setValue(300000);
    seCLODPrecision->setValue(50);
    seOcclusionFrameSkip->setValue(0);
    cbOcclusionTesselate->setCurrentIndex(1);
}

#include "kvLogsEditor.h"

#include "kvCapabilities.h"
#include "kvDatasetFrames.h"
#include "kvDatasetLogs.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvLogs.h"
#include "kvLogsChartsEditor.h"
#include "kvMaterialEditor.h"
#include "kvObjectEditors.h"
#include "kvSource.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

QDoubleSpinBox *LogsFormFloat(QWidget *AParent, double AMin, double AMax, double AStep, int ADecimals = 2)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setRange(AMin, AMax);
    e->setSingleStep(AStep);
    e->setDecimals(ADecimals);
    return e;
}

void LogsFormFillSurfaces(QComboBox *ACombo)
{
    ACombo->clear();
    try {
        std::vector<TekKvObject *> objects;
        TekKalvoraManager::GetKvObjects(objects, [](TekKvObject *o) {
            return o->ClassName().compare(QStringLiteral("TekKvSurface"), Qt::CaseInsensitive) == 0;
        });
        for (TekKvObject *o : objects)
            ACombo->addItem(o->DisplayName());
    } catch (...) {
        LogCaught(QStringLiteral("TfKvLogsEditor"), QStringLiteral("FillSurfaces"));
        ACombo->clear();
    }
}

// An edit takes the window colour while enabled, the button-face colour when not.
void LogsFormEnable(QWidget *ALabel, QWidget *AEdit, bool AEnabled)
{
    ALabel->setEnabled(AEnabled);
    AEdit->setEnabled(AEnabled);
    QPalette p = AEdit->palette();
    p.setColor(QPalette::Base, AEnabled ? QPalette().color(QPalette::Base) : QPalette().color(QPalette::Button));
    AEdit->setPalette(p);
}

} // namespace

TfKvLogsEditor::TfKvLogsEditor(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fKvLogsEditor"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Logs"));
    setWindowFlag(Qt::Window);
    BuildControls();
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->SetNavigationBlocked(true);
    LogsFormFillSurfaces(cboSurfaces);
    pcMain->setCurrentIndex(0);
}

TfKvLogsEditor::~TfKvLogsEditor()
{
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->SetNavigationBlocked(false);
        if (FLogs)
            FLogs->OnBeforeEditorClose(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvLogsEditor"), QStringLiteral("Destroy"));
    }
}

void TfKvLogsEditor::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    pcMain->setUsesScrollButtons(false);
    layout->addWidget(pcMain);
    auto page = [this](QWidget *&APage, const QString &ACaption, const QString &AName) {
        APage = new QWidget(pcMain);
        APage->setObjectName(AName);
        pcMain->addTab(APage, ACaption);
        return APage;
    };
    // General
    {
        auto *f = new QFormLayout(page(tsGeneral, QStringLiteral("General"), QStringLiteral("tsGeneral")));
        leName = new QLineEdit(tsGeneral);
        f->addRow(QStringLiteral("Name:"), leName);
        cbVisible = new QCheckBox(QStringLiteral("Visible"), tsGeneral);
        f->addRow(cbVisible);
        auto *fit = new QGroupBox(QStringLiteral("Fit To Surface"), tsGeneral);
        auto *ff = new QFormLayout(fit);
        cboSurfaces = new QComboBox(fit);
        cbFitToSurface = new QCheckBox(QStringLiteral("Active"), fit);
        ff->addRow(QStringLiteral("Surface:"), cboSurfaces);
        ff->addRow(cbFitToSurface);
        f->addRow(fit);
        auto *rs = new QGroupBox(QStringLiteral("Resampling and Smoothing"), tsGeneral);
        auto *rf = new QFormLayout(rs);
        cbResample = new QCheckBox(QStringLiteral("Resample"), rs);
        lResampleInterval = new QLabel(QStringLiteral("Interval:"), rs);
        seResampleInterval = LogsFormFloat(rs, 0, 1e6, 0.1);
        cbSmooth = new QCheckBox(QStringLiteral("Smooth"), rs);
        lSmoothInterval = new QLabel(QStringLiteral("Interval:"), rs);
        seSmoothInterval = LogsFormFloat(rs, 0, 1e6, 0.1);
        rf->addRow(cbResample);
        rf->addRow(lResampleInterval, seResampleInterval);
        rf->addRow(cbSmooth);
        rf->addRow(lSmoothInterval, seSmoothInterval);
        f->addRow(rs);
        rgZScaleMode = new QGroupBox(QStringLiteral("Vertical Scale Mode"), tsGeneral);
        auto *zv = new QHBoxLayout(rgZScaleMode);
        rbZDepth = new QRadioButton(QStringLiteral("Depth"), rgZScaleMode);
        rbZElevation = new QRadioButton(QStringLiteral("Elevation"), rgZScaleMode);
        zv->addWidget(rbZDepth);
        zv->addWidget(rbZElevation);
        f->addRow(rgZScaleMode);
        auto *axis = new QGroupBox(QStringLiteral("Vertical Axis Options:"), tsGeneral);
        auto *af = new QFormLayout(axis);
        lVertTitleDepth = new QLabel(QStringLiteral("Depth Axis Title:"), axis);
        eVertTitleDepth = new QLineEdit(axis);
        lVertTitleElev = new QLabel(QStringLiteral("Elevation Axis Title:"), axis);
        eVertTitleElev = new QLineEdit(axis);
        cbShowRightAxis = new QCheckBox(QStringLiteral("Show Secondary Axis"), axis);
        af->addRow(lVertTitleDepth, eVertTitleDepth);
        af->addRow(lVertTitleElev, eVertTitleElev);
        af->addRow(cbShowRightAxis);
        f->addRow(axis);
        for (QCheckBox *c : {cbResample, cbSmooth})
            connect(c, &QCheckBox::clicked, this, [this] {
                if (FInitializing)
                    return;
                UpdateControls();
                FMustRefresh = true;
            });
        for (QDoubleSpinBox *e : {seResampleInterval, seSmoothInterval})
            connect(e, &QDoubleSpinBox::valueChanged, this, [this] {
                if (!FInitializing)
                    FMustRefresh = true;
            });
        for (QRadioButton *r : {rbZDepth, rbZElevation})
            connect(r, &QRadioButton::clicked, this, [this] {
                if (!FInitializing)
                    UpdateControls();
            });
    }
    // Data
    {
        auto *v = new QVBoxLayout(page(tsData, QStringLiteral("Data"), QStringLiteral("tsData")));
        frDataset = new TfrKalvoraDataset(tsData);
        v->addWidget(frDataset);
        bExportNbFile = new QPushButton(QStringLiteral("Export Nimbora File..."), tsData);
        v->addWidget(bExportNbFile);
        v->addStretch();
        // The export runs at once, without checks or writing the controls back.
        connect(bExportNbFile, &QPushButton::clicked, this, [this] {
            if (FLogs)
                FLogs->ExportNimboraFile();
        });
        connect(frDataset, &TfrKalvoraDataset::OnChange, this, [this] {
            if (!FInitializing)
                UpdateControls();
        });
    }
    // Geometry
    {
        auto *v = new QVBoxLayout(page(tsGeometry, QStringLiteral("Geometry"), QStringLiteral("tsGeometry")));
        bChartSetup = new QPushButton(QStringLiteral("3D Chart Data Setup..."), tsGeometry);
        lChartSetup = new QLabel(QStringLiteral("(Select dataset and \"Apply\" before chart setup)"), tsGeometry);
        v->addWidget(bChartSetup);
        v->addWidget(lChartSetup);
        auto *g = new QGroupBox(QStringLiteral("3D Chart Settings"), tsGeometry);
        auto *f = new QFormLayout(g);
        seCenterOffset = LogsFormFloat(g, -1e6, 1e6, 1);
        seLogWidth = LogsFormFloat(g, 0, 1e6, 1);
        seResolution = new QSpinBox(g);
        seResolution->setRange(100, 2048);
        seResolution->setSingleStep(100);
        seCameraDist = LogsFormFloat(g, 0, 1e9, 100);
        seMinTurnDist = LogsFormFloat(g, 0, 1e9, 10);
        f->addRow(QStringLiteral("Center Offset:"), seCenterOffset);
        f->addRow(QStringLiteral("Width (scene units):"), seLogWidth);
        f->addRow(QStringLiteral("Horiz. Bitmap Resolution (pixels):"), seResolution);
        f->addRow(QStringLiteral("Visible Distance:"), seCameraDist);
        f->addRow(QStringLiteral("Min Turn Distance:"), seMinTurnDist);
        v->addWidget(g);
        v->addStretch();
        connect(bChartSetup, &QPushButton::clicked, this, [this] { ChartSetupClick(false); });
    }
    // Material
    {
        auto *v = new QVBoxLayout(page(tsMaterial, QStringLiteral("Material"), QStringLiteral("tsMaterial")));
        auto *g = new QGroupBox(QStringLiteral("Properties"), tsMaterial);
        auto *h = new QHBoxLayout(g);
        lAlpha = new QLabel(QStringLiteral("Opacity:"), g);
        seAlpha = LogsFormFloat(g, 0, 1, 0.1);
        bMaterial = new QPushButton(QStringLiteral("Advanced..."), g);
        h->addWidget(lAlpha);
        h->addWidget(seAlpha);
        h->addWidget(bMaterial);
        v->addWidget(g);
        v->addStretch();
        connect(bMaterial, &QPushButton::clicked, this, [this] { MaterialClick(); });
    }
    // Print
    {
        auto *v = new QVBoxLayout(page(tsPrint, QStringLiteral("Print"), QStringLiteral("tsPrint")));
        bPrintSetup = new QPushButton(QStringLiteral("Report Setup And Print..."), tsPrint);
        lPrintSetup = new QLabel(QStringLiteral("(Select dataset and \"Apply\" before chart setup)"), tsPrint);
        v->addWidget(bPrintSetup);
        v->addWidget(lPrintSetup);
        auto *g = new QGroupBox(QStringLiteral("Same Maximum Depth For All Logs"), tsPrint);
        auto *f = new QFormLayout(g);
        cbPrintSameDepthUse = new QCheckBox(QStringLiteral("Active"), g);
        lPrintSameDepth = new QLabel(QStringLiteral("Common Depth:"), g);
        sePrintSameDepth = LogsFormFloat(g, 0, 1e6, 1);
        f->addRow(cbPrintSameDepthUse);
        f->addRow(lPrintSameDepth, sePrintSameDepth);
        v->addWidget(g);
        v->addStretch();
        connect(bPrintSetup, &QPushButton::clicked, this, [this] { ChartSetupClick(true); });
        connect(cbPrintSameDepthUse, &QCheckBox::clicked, this, [this] {
            if (!FInitializing)
                UpdateControls();
        });
    }
    // Profile
    {
        auto *v = new QVBoxLayout(page(tsProfile, QStringLiteral("Profile"), QStringLiteral("tsProfile")));
        auto *pos = new QGroupBox(QStringLiteral("Horizontal Position"), tsProfile);
        auto *pf = new QFormLayout(pos);
        seProfileCenterOffset = LogsFormFloat(pos, -1e6, 1e6, 1);
        seProfileCenterOffset->setToolTip(QStringLiteral("Additional offset when positioned left or right of center"));
        pf->addRow(QStringLiteral("Additional Offset:"), seProfileCenterOffset);
        auto *posUnits = new QWidget(pos);
        auto *puh = new QHBoxLayout(posUnits);
        rbPosUseSceneUnits = new QRadioButton(QStringLiteral("Use Scene Units"), posUnits);
        rbPosUsePix = new QRadioButton(QStringLiteral("Use Pixels"), posUnits);
        puh->addWidget(rbPosUseSceneUnits);
        puh->addWidget(rbPosUsePix);
        pf->addRow(posUnits);
        auto *align = new QGroupBox(QStringLiteral("Alignment"), pos);
        auto *ah = new QHBoxLayout(align);
        rbProfilePositionHLeft = new QRadioButton(QStringLiteral("Left"), align);
        rbProfilePositionHCenter = new QRadioButton(QStringLiteral("Center"), align);
        rbProfilePositionHRight = new QRadioButton(QStringLiteral("Right"), align);
        for (QRadioButton *r : {rbProfilePositionHLeft, rbProfilePositionHCenter, rbProfilePositionHRight})
            ah->addWidget(r);
        pf->addRow(align);
        v->addWidget(pos);
        auto *app = new QGroupBox(QStringLiteral("Appearance"), tsProfile);
        auto *af = new QFormLayout(app);
        chkProfileVisible = new QCheckBox(QStringLiteral("Visible"), app);
        chkProfileTransparent = new QCheckBox(QStringLiteral("Transparent"), app);
        seProfileWidth = LogsFormFloat(app, 0, 1e6, 1);
        af->addRow(chkProfileVisible);
        af->addRow(chkProfileTransparent);
        af->addRow(QStringLiteral("Width:"), seProfileWidth);
        auto *units = new QWidget(app);
        auto *uh = new QHBoxLayout(units);
        rbUseSceneUnits = new QRadioButton(QStringLiteral("Use Scene Units"), units);
        rbUsePixels = new QRadioButton(QStringLiteral("Use Pixels"), units);
        uh->addWidget(rbUseSceneUnits);
        uh->addWidget(rbUsePixels);
        af->addRow(units);
        v->addWidget(app);
        v->addStretch();
        for (QRadioButton *r : {rbPosUseSceneUnits, rbPosUsePix, rbUseSceneUnits, rbUsePixels})
            connect(r, &QRadioButton::clicked, this, [this] {
                if (!FInitializing)
                    UpdateControls();
            });
    }
    connect(pcMain, &QTabWidget::currentChanged, this, [this] {
        if (pcMain->currentWidget() == tsGeometry)
            UpdateControls();
    });

    auto *buttons = new QHBoxLayout;
    bRefreshData = new QPushButton(QStringLiteral("Refresh Data..."), this);
    buttons->addWidget(bRefreshData);
    buttons->addStretch();
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton *b : {bOK, bApply, bClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(bOK, &QPushButton::clicked, this, [this] {
        if (ApplyClick())
            close();
    });
    connect(bApply, &QPushButton::clicked, this, [this] {
        if (ApplyClick())
            UpdateControls();
    });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    connect(bRefreshData, &QPushButton::clicked, this, [this] { RefreshDataClick(); });
}

void TfKvLogsEditor::SetKvLogs(TekKvLogs *ALogs)
{
    FLogs = ALogs;
    ObjectToControls();
}

void TfKvLogsEditor::ObjectToControls()
{
    if (!FLogs)
        return;
    FInitializing = true;
    TekKvLogs &l = *FLogs;
    leName->setText(l.DisplayName());
    cbVisible->setChecked(FLogs->Visible());
    cboSurfaces->setCurrentIndex(
        cboSurfaces->findText(l.FitToSurfaceName, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    cbFitToSurface->setChecked(l.FitToSurface);
    cbResample->setChecked(l.Resample);
    seResampleInterval->setValue(l.ResampleInterval);
    cbSmooth->setChecked(l.Smooth);
    seSmoothInterval->setValue(l.SmoothInterval);
    (l.ZScaleMode == TekKvZScaleMode::zsmElevation ? rbZElevation : rbZDepth)->setChecked(true);
    eVertTitleDepth->setText(l.VertTitleDepth);
    eVertTitleElev->setText(l.VertTitleElev);
    cbShowRightAxis->setChecked(l.ShowRightAxis);
    frDataset->InitControls(l.GetDatasetName(), TekKvDatasetType::dstLogs);
    seCenterOffset->setValue(l.LogCenterOffset);
    seLogWidth->setValue(l.LogWidth);
    seResolution->setValue(l.LogResolution);
    seCameraDist->setValue(l.LogMaxDist);
    seMinTurnDist->setValue(l.LogMinTurnDist);
    seAlpha->setValue(FLogs->Material().FrontProperties().DiffuseAlpha());
    const bool blend = FLogs->Material().BlendingMode() == TBlendingMode::bmTransparency;
    seAlpha->setEnabled(blend);
    lAlpha->setEnabled(blend);
    cbPrintSameDepthUse->setChecked(l.PrintSameDepthUse);
    sePrintSameDepth->setValue(l.PrintSameDepth);
    seProfileCenterOffset->setValue(l.ProfileCenterOffset);
    (l.ProfilePosInSceneUnits ? rbPosUseSceneUnits : rbPosUsePix)->setChecked(true);
    switch (l.ProfilePosition) {
    case TekLogProPosH::lppLeft: rbProfilePositionHLeft->setChecked(true); break;
    case TekLogProPosH::lppRight: rbProfilePositionHRight->setChecked(true); break;
    default: rbProfilePositionHCenter->setChecked(true); break;
    }
    chkProfileVisible->setChecked(l.ProfileVisible);
    chkProfileTransparent->setChecked(l.ProfileTransparent);
    seProfileWidth->setValue(l.ProfileWidth);
    (l.ProfileScaleInSceneUnits ? rbUseSceneUnits : rbUsePixels)->setChecked(true);
    UpdateControls();
    FMustRefresh = false;
    FInitializing = false;
}

void TfKvLogsEditor::ControlsToObject()
{
    if (!FLogs)
        return;
    TekKvLogs &l = *FLogs;
    l.SetDisplayName(leName->text());
    l.SetVisible(cbVisible->isChecked());
    l.ZScaleMode = rbZElevation->isChecked() ? TekKvZScaleMode::zsmElevation : TekKvZScaleMode::zsmDepth;
    l.VertTitleDepth = eVertTitleDepth->text();
    l.VertTitleElev = eVertTitleElev->text();
    l.ShowRightAxis = cbShowRightAxis->isChecked();
    l.Resample = cbResample->isChecked();
    l.ResampleInterval = seResampleInterval->value();
    l.Smooth = cbSmooth->isChecked();
    l.SmoothInterval = seSmoothInterval->value();
    l.FitToSurface = cbFitToSurface->isChecked();
    l.FitToSurfaceName = cboSurfaces->currentText();
    l.SetDatasetName(frDataset->GetDatasetName());
    l.LogMaxDist = seCameraDist->value();
    l.LogMinTurnDist = seMinTurnDist->value();
    l.LogCenterOffset = seCenterOffset->value();
    l.LogWidth = seLogWidth->value();
    l.LogResolution = seResolution->value();
    l.Material().FrontProperties().SetDiffuseAlpha(float(seAlpha->value()));
    l.ProfileVisible = chkProfileVisible->isChecked();
    l.ProfileTransparent = chkProfileTransparent->isChecked();
    l.ProfileWidth = seProfileWidth->value();
    if (rbProfilePositionHLeft->isChecked())
        l.ProfilePosition = TekLogProPosH::lppLeft;
    else if (rbProfilePositionHCenter->isChecked())
        l.ProfilePosition = TekLogProPosH::lppCenter;
    else if (rbProfilePositionHRight->isChecked())
        l.ProfilePosition = TekLogProPosH::lppRight;
    l.ProfileCenterOffset = seProfileCenterOffset->value();
    l.ProfileScaleInSceneUnits = rbUseSceneUnits->isChecked();
    l.ProfilePosInSceneUnits = rbPosUseSceneUnits->isChecked();
    l.PrintSameDepthUse = cbPrintSameDepthUse->isChecked();
    l.PrintSameDepth = sePrintSameDepth->value();
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (g->KalvoraManager())
            g->KalvoraManager()->RefreshTree();
}

void TfKvLogsEditor::UpdateControls()
{
    LogsFormEnable(lResampleInterval, seResampleInterval, cbResample->isChecked());
    LogsFormEnable(lSmoothInterval, seSmoothInterval, cbSmooth->isChecked());
    LogsFormEnable(lPrintSameDepth, sePrintSameDepth, cbPrintSameDepthUse->isChecked());
    // The chart setup waits for the log chart editor; while the dataset is
    // not applied the hint says what is missing first.
    const bool applied = DatasetIsApplied();
    for (QPushButton *b : {bChartSetup, bPrintSetup}) {
        b->setEnabled(applied);
        if (!applied)
            b->setToolTip(QStringLiteral("Select dataset and \"Apply\" before chart setup"));
        KvBindCommand(b, {kvcap::LogChartsEditor});
    }
    lChartSetup->setVisible(!bChartSetup->isEnabled());
    lPrintSetup->setVisible(!bPrintSetup->isEnabled());
    LogsFormEnable(lVertTitleDepth, eVertTitleDepth, rbZDepth->isChecked());
    LogsFormEnable(lVertTitleElev, eVertTitleElev, rbZElevation->isChecked());
    seProfileWidth->setDecimals(rbUseSceneUnits->isChecked() ? 2 : 0);
    seProfileCenterOffset->setDecimals(rbPosUseSceneUnits->isChecked() ? 2 : 0);
}

bool TfKvLogsEditor::DatasetIsApplied() const
{
    return FLogs && !frDataset->GetDatasetName().isEmpty() && FLogs->Dataset() != nullptr;
}

bool TfKvLogsEditor::ValidateSettings()
{
    auto fail = [](QWidget *AControl, const QString &AText) {
        AControl->setFocus();
        AskUser(AText, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return false;
    };
    if (cbResample->isChecked() && seResampleInterval->value() <= 0) {
        pcMain->setCurrentWidget(tsGeneral);
        return fail(seResampleInterval, QStringLiteral("Resample interval must be larger than zero!"));
    }
    if (cbSmooth->isChecked() && seSmoothInterval->value() <= 0) {
        pcMain->setCurrentWidget(tsGeneral);
        return fail(seSmoothInterval, QStringLiteral("Smooth interval must be larger than zero!"));
    }
    if (cbPrintSameDepthUse->isChecked() && sePrintSameDepth->value() <= 0) {
        pcMain->setCurrentWidget(tsPrint);
        return fail(sePrintSameDepth, QStringLiteral("Common log depth must be larger than zero!"));
    }
    return true;
}

bool TfKvLogsEditor::ValidateDataset()
{
    auto fail = [this](const QString &AText) {
        pcMain->setCurrentWidget(tsData);
        AskUser(AText, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return false;
    };
    if (frDataset->GetDatasetName().isEmpty())
        return fail(QStringLiteral("Dataset is not selected"));
    if (!dynamic_cast<TekKvDatasetLogs *>(frDataset->Dataset()))
        return fail(QStringLiteral("Dataset is not valid"));
    return true;
}

void TfKvLogsEditor::AskRefresh()
{
    if (!FMustRefresh)
        return;
    if (AskUser(QStringLiteral("Refresh data is required to apply the resample and smooth settings\rRefresh data now?"),
                TMsgDlgType::mtConfirmation, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
        != TModalResult::mrYes)
        return;
    RefreshDataClick();
    FHasRefreshed = true;
}

void TfKvLogsEditor::RefreshDataClick()
{
    if (!FLogs || !ValidateDataset())
        return;
    ControlsToObject();
    FLogs->RefreshData();
    UpdateControls();
    FMustRefresh = false;
}

void TfKvLogsEditor::Changed()
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (g->KalvoraManager())
            g->KalvoraManager()->ObjectChanged(FLogs);
}

bool TfKvLogsEditor::ApplyClick()
{
    if (!FLogs || !ValidateSettings())
        return false;
    FHasRefreshed = false;
    AskRefresh();
    if (!FHasRefreshed) {
        ControlsToObject();
        FLogs->UpdateCharts3D();
    }
    Changed();
    return true;
}

void TfKvLogsEditor::MaterialClick()
{
    if (!FLogs)
        return;
    TMaterialPageSet pages;
    pages.insert(TMaterialPages::mpGeneral);
    pages.insert(TMaterialPages::mpTexture);
    TfKalvoraMaterialEditor editor(this);
    editor.Materials().Add(&FLogs->Material());
    editor.SetPages(pages);
    editor.SetAllowColor(false);
    editor.cbLighting->setEnabled(true);
    editor.cbTextureEnabled->setEnabled(false);
    editor.OnApply = [this](TfKalvoraMaterialEditor *) {
        FLogs->UpdateCommonMaterial();
        seAlpha->setValue(FLogs->Material().FrontProperties().DiffuseAlpha());
        const bool blend = FLogs->Material().BlendingMode() == TBlendingMode::bmTransparency;
        seAlpha->setEnabled(blend);
        lAlpha->setEnabled(blend);
    };
    editor.exec();
}

void TfKvLogsEditor::ChartSetupClick(bool APrint)
{
    if (!FLogs || !DatasetIsApplied())
        return;
    TfKvLogsChartsEditor editor(this);
    editor.KvLogs = FLogs;
    editor.LogCharts = APrint ? &FLogs->ChartsPrint() : &FLogs->Charts3D();
    editor.LogChartType = APrint ? TekKvLogChartType::lctPrint : TekKvLogChartType::lct3D;
    editor.Setup();
    editor.exec();
}

TfKvLogsGetPointDataEditor::TfKvLogsGetPointDataEditor(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fKvLogsGetPointDataEditor"));
    setWindowTitle(QStringLiteral("Select Log XYZ Point Data"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Available Log Values"), this));
    lbLogs = new QListWidget(this);
    lbLogs->setObjectName(QStringLiteral("lbLogs"));
    layout->addWidget(lbLogs);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);
    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(QStringLiteral("\\") + objectName(), this);
}

TfKvLogsGetPointDataEditor::~TfKvLogsGetPointDataEditor()
{
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(QStringLiteral("\\") + objectName(), this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvLogsGetPointDataEditor"), QStringLiteral("Destroy"));
    }
}

void TfKvLogsGetPointDataEditor::FillLogs()
{
    lbLogs->clear();
    if (!FLogs || FLogs->LogCount() == 0)
        return;
    for (const TekKvLogValues &series : FLogs->Logs(0)->LogValuesList)
        lbLogs->addItem(series.SeriesName);
}

void TfKvLogsGetPointDataEditor::showEvent(QShowEvent *AEvent)
{
    FillLogs();
    QDialog::showEvent(AEvent);
}

void TfKvLogsGetPointDataEditor::bOKClick()
{
    QListWidgetItem *chosen = lbLogs->currentItem();
    if (!chosen || !chosen->isSelected()) {
        lbLogs->setFocus();
        AskUser(QStringLiteral("Select log value"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    FSeriesName = chosen->text();
    accept();
}

void InstallLogsEditor()
{
    KvCapabilities().Provide(kvcap::LogChartsEditor);
    KvCapabilities().Provide(kvcap::LogChartSettingsEditor);
    KvObjectEditors().RegisterOf<TekKvLogs>(TekKvLogs::PointDataDialogKey(), [](TekKvLogs *ALogs) -> QObject * {
        auto *dialog = new TfKvLogsGetPointDataEditor;
        dialog->SetKvLogs(ALogs);
        return dialog;
    });
    KvObjectEditors().RegisterOf<TekKvLogs>(QStringLiteral("TekKvLogs"), [](TekKvLogs *ALogs) -> QObject * {
        auto *form = new TfKvLogsEditor;
        form->SetKvLogs(ALogs);
        return form;
    });
}

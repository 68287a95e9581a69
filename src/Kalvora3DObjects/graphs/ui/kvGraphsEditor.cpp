#include "kvGraphsEditor.h"
#include "qmWidgetUtils.h"
#include "kvObjectEditors.h"

#include "kvCapabilities.h"
#include "kvDatasetFrames.h"
#include "kvDatasetTabular.h"
#include "kvGraphs.h"
#include "kvGraphsUi.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvMaterialEditor.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmChartEditor.h"
#include "qmCustomChart.h"
#include "qmRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QDoubleSpinBox *FloatEdit(QWidget *AParent, double AMin, double AMax, double AStep)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setRange(AMin, AMax);
    e->setSingleStep(AStep);
    e->setDecimals(2);
    e->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    return e;
}

void FillSurfaces(QComboBox *ACombo)
{
    QStringList names;
    try {
        std::vector<TekKvObject *> objects;
        TekKalvoraManager::GetKvObjects(objects, [](TekKvObject *o) {
            return o->ClassName().compare(QStringLiteral("TekKvSurface"), Qt::CaseInsensitive) == 0;
        });
        for (TekKvObject *o : objects)
            names << o->DisplayName();
    } catch (...) {
        LogCaught(QStringLiteral("TfKvGraphsEditor"), QStringLiteral("FillSurfaces"));
        return;
    }
    ACombo->clear();
    ACombo->addItems(names);
}

void TellChanged(TekKvGraphs *AGraphs)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (g->KalvoraManager())
            g->KalvoraManager()->ObjectChanged(AGraphs);
}

} // namespace

// ================================================================= property form

TfKvGraphsEditor::TfKvGraphsEditor(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fKvGraphsEditor"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Graphs"));
    setWindowFlag(Qt::Window);
    BuildControls();
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    pcMain->setCurrentIndex(0);
}

TfKvGraphsEditor::~TfKvGraphsEditor()
{
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
        if (FGraphs)
            FGraphs->OnBeforeEditorClose(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvGraphsEditor"), QStringLiteral("Destroy"));
    }
}

void TfKvGraphsEditor::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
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
        eName = new QLineEdit(tsGeneral);
        f->addRow(QStringLiteral("Name:"), eName);
        cbVisible = new QCheckBox(QStringLiteral("Visible"), tsGeneral);
        f->addRow(cbVisible);
        auto *g = new QGroupBox(QStringLiteral("Fit To Surface"), tsGeneral);
        auto *gf = new QFormLayout(g);
        cbFitActive = new QCheckBox(QStringLiteral("Active"), g);
        cbFitSurface = new QComboBox(g);
        gf->addRow(cbFitActive);
        gf->addRow(QStringLiteral("Surface:"), cbFitSurface);
        f->addRow(g);
    }
    // Data
    {
        auto *v = new QVBoxLayout(page(tsData, QStringLiteral("Data"), QStringLiteral("tsData")));
        frDataset = new TfrKalvoraDataset(tsData);
        v->addWidget(frDataset);
        v->addStretch();
        connect(frDataset, &TfrKalvoraDataset::OnChange, this, [this] { DatasetChanged(); });
    }
    // Geometry
    {
        auto *v = new QVBoxLayout(page(tsGeometry, QStringLiteral("Geometry"), QStringLiteral("tsGeometry")));
        auto *g = new QGroupBox(QStringLiteral("3D Chart Settings"), tsGeometry);
        auto *f = new QFormLayout(g);
        seCenterOffset = FloatEdit(g, -1e9, 1e9, 1);
        f->addRow(QStringLiteral("Center Offset:"), seCenterOffset);
        seMaxDist = FloatEdit(g, 0, 1e12, 100);
        f->addRow(QStringLiteral("Visible Distance:"), seMaxDist);
        seMinTurnDist = FloatEdit(g, 0, 1e12, 10);
        f->addRow(QStringLiteral("Min Turn Distance:"), seMinTurnDist);
        seWidth = FloatEdit(g, 1, 1e9, 1);
        f->addRow(QStringLiteral("Width (scene units):"), seWidth);
        seHeight = FloatEdit(g, 1, 1e9, 1);
        f->addRow(QStringLiteral("Height (scene units):"), seHeight);
        seResolution = new QSpinBox(g);
        seResolution->setRange(128, 2048);
        seResolution->setSingleStep(100);
        seResolution->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        f->addRow(QStringLiteral("Horiz. Bitmap Resolution (pixels):"), seResolution);
        bChartSetup = new QPushButton(QStringLiteral("3D Chart Data Setup..."), g);
        f->addRow(bChartSetup);
        v->addWidget(g);
        v->addStretch();
        connect(bChartSetup, &QPushButton::clicked, this, [this] { ChartDataSetup(); });
    }
    // Material
    {
        auto *v = new QVBoxLayout(page(tsMaterial, QStringLiteral("Material"), QStringLiteral("tsMaterial")));
        auto *g = new QGroupBox(QStringLiteral("Properties"), tsMaterial);
        auto *f = new QFormLayout(g);
        lOpacity = new QLabel(QStringLiteral("Opacity:"), g);
        seOpacity = FloatEdit(g, 0, 1, 0.1);
        f->addRow(lOpacity, seOpacity);
        bMaterial = new QPushButton(QStringLiteral("Advanced..."), g);
        f->addRow(bMaterial);
        v->addWidget(g);
        v->addStretch();
        connect(bMaterial, &QPushButton::clicked, this, [this] { MaterialClick(); });
    }
    // Profile
    {
        auto *v = new QVBoxLayout(page(tsProfile, QStringLiteral("Profile"), QStringLiteral("tsProfile")));
        auto *a = new QGroupBox(QStringLiteral("Appearance"), tsProfile);
        auto *af = new QFormLayout(a);
        cbProVisible = new QCheckBox(QStringLiteral("Visible"), a);
        cbProTransparent = new QCheckBox(QStringLiteral("Transparent"), a);
        af->addRow(cbProVisible);
        af->addRow(cbProTransparent);
        seProWidth = FloatEdit(a, 0, 1e9, 1);
        af->addRow(QStringLiteral("Width:"), seProWidth);
        seProHeight = FloatEdit(a, 0, 1e9, 1);
        af->addRow(QStringLiteral("Height:"), seProHeight);
        auto *scaleUnits = new QWidget(a);
        auto *sh = new QHBoxLayout(scaleUnits);
        sh->setContentsMargins(0, 0, 0, 0);
        rbProScaleScene = new QRadioButton(QStringLiteral("Use Scene Units"), scaleUnits);
        rbProScalePixels = new QRadioButton(QStringLiteral("Use Pixels"), scaleUnits);
        sh->addWidget(rbProScaleScene);
        sh->addWidget(rbProScalePixels);
        af->addRow(scaleUnits);
        v->addWidget(a);
        auto *p = new QGroupBox(QStringLiteral("Horizontal Position"), tsProfile);
        auto *pf = new QFormLayout(p);
        seProOffset = FloatEdit(p, -1e9, 1e9, 1);
        seProOffset->setToolTip(QStringLiteral("Additional offset when positioned left or right of center"));
        pf->addRow(QStringLiteral("Additional Offset:"), seProOffset);
        auto *posUnits = new QWidget(p);
        auto *ph = new QHBoxLayout(posUnits);
        ph->setContentsMargins(0, 0, 0, 0);
        rbProPosScene = new QRadioButton(QStringLiteral("Use Scene Units"), posUnits);
        rbProPosPixels = new QRadioButton(QStringLiteral("Use Pixels"), posUnits);
        ph->addWidget(rbProPosScene);
        ph->addWidget(rbProPosPixels);
        pf->addRow(posUnits);
        auto *al = new QGroupBox(QStringLiteral("Alignment"), p);
        auto *alh = new QHBoxLayout(al);
        rbRight = new QRadioButton(QStringLiteral("Right"), al);
        rbCenter = new QRadioButton(QStringLiteral("Center"), al);
        rbLeft = new QRadioButton(QStringLiteral("Left"), al);
        alh->addWidget(rbRight);
        alh->addWidget(rbCenter);
        alh->addWidget(rbLeft);
        pf->addRow(al);
        v->addWidget(p);
        v->addStretch();
    }
    auto *buttons = new QHBoxLayout;
    bRefreshData = new QPushButton(QStringLiteral("Refresh Data..."), this);
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(bRefreshData);
    buttons->addStretch();
    buttons->addWidget(bApply);
    buttons->addWidget(bOK);
    buttons->addWidget(bClose);
    layout->addLayout(buttons);
    connect(bApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(bOK, &QPushButton::clicked, this, [this] {
        Apply();
        close();
    });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    connect(bRefreshData, &QPushButton::clicked, this, [this] { RefreshData(); });
}

void TfKvGraphsEditor::SetKvGraphs(TekKvGraphs *AGraphs)
{
    FGraphs = AGraphs;
    InitControls();
}

void TfKvGraphsEditor::InitControls()
{
    if (!FGraphs)
        return;
    FInitializing = true;
    TekKvGraphs &g = *FGraphs;
    FillSurfaces(cbFitSurface);
    eName->setText(g.DisplayName());
    cbVisible->setChecked(g.Visible());
    cbFitActive->setChecked(g.FitToSurface);
    cbFitSurface->setCurrentIndex(cbFitSurface->findText(g.FitToSurfaceName, Qt::MatchFixedString));
    frDataset->InitControls(g.DatasetName(), TekKvDatasetType::dstTabular);
    seCenterOffset->setValue(g.GraphCenterOffset);
    seMaxDist->setValue(g.GraphMaxDist);
    seMinTurnDist->setValue(g.GraphMinTurnDist);
    seWidth->setValue(g.GraphWidth);
    seHeight->setValue(g.GraphHeight);
    seResolution->setValue(g.GraphResolution);
    seOpacity->setValue(g.Material().FrontProperties().DiffuseAlpha());
    const bool blend = g.Material().BlendingMode() == TBlendingMode::bmTransparency;
    seOpacity->setEnabled(blend);
    lOpacity->setEnabled(blend);
    cbProVisible->setChecked(g.ProfileVisible);
    cbProTransparent->setChecked(g.ProfileTransparent);
    seProWidth->setValue(g.ProfileWidth);
    seProHeight->setValue(g.ProfileHeight);
    (g.ProfileScaleInSceneUnits ? rbProScaleScene : rbProScalePixels)->setChecked(true);
    seProOffset->setValue(g.ProfileCenterOffset);
    (g.ProfilePosInSceneUnits ? rbProPosScene : rbProPosPixels)->setChecked(true);
    switch (g.ProfilePosition) {
    case TekGraphProPosH::gppLeft: rbLeft->setChecked(true); break;
    case TekGraphProPosH::gppRight: rbRight->setChecked(true); break;
    default: rbCenter->setChecked(true); break;
    }
    FInitializing = false;
}

void TfKvGraphsEditor::ApplyControls()
{
    if (!FGraphs)
        return;
    TekKvGraphs &g = *FGraphs;
    g.SetDisplayName(eName->text());
    g.SetVisible(cbVisible->isChecked());
    g.FitToSurface = cbFitActive->isChecked();
    g.FitToSurfaceName = cbFitSurface->currentText();
    if (g.DatasetName() != frDataset->GetDatasetName()) {
        g.SetDatasetName(frDataset->GetDatasetName());
        g.UpdateOnline();
    }
    g.GraphCenterOffset = seCenterOffset->value();
    g.GraphMaxDist = seMaxDist->value();
    g.GraphMinTurnDist = seMinTurnDist->value();
    g.GraphWidth = seWidth->value();
    g.GraphHeight = seHeight->value();
    g.GraphResolution = seResolution->value();
    g.Material().FrontProperties().SetDiffuseAlpha(float(seOpacity->value()));
    g.ProfileVisible = cbProVisible->isChecked();
    g.ProfileTransparent = cbProTransparent->isChecked();
    g.ProfileWidth = seProWidth->value();
    g.ProfileHeight = seProHeight->value();
    g.ProfileScaleInSceneUnits = rbProScaleScene->isChecked();
    g.ProfileCenterOffset = seProOffset->value();
    g.ProfilePosInSceneUnits = rbProPosScene->isChecked();
    if (rbRight->isChecked())
        g.ProfilePosition = TekGraphProPosH::gppRight;
    else if (rbLeft->isChecked())
        g.ProfilePosition = TekGraphProPosH::gppLeft;
    else if (rbCenter->isChecked())
        g.ProfilePosition = TekGraphProPosH::gppCenter;
    if (TekKalvoraGlobal *gl = KalvoraGlobal())
        if (gl->KalvoraManager())
            gl->KalvoraManager()->RefreshTree();
}

void TfKvGraphsEditor::Changed()
{
    TellChanged(FGraphs);
}

void TfKvGraphsEditor::Apply()
{
    if (!FGraphs)
        return;
    ApplyControls();
    FGraphs->UpdateCommonMaterial();
    for (int i = 0; i < FGraphs->GraphCount(); ++i)
        FGraphs->Graphs(i)->UpdateElevationFit();
    FGraphs->UpdateCommonSettings();
    FGraphs->UpdateCharts3D();
    Changed();
}

bool TfKvGraphsEditor::ValidateDataset()
{
    auto fail = [this](const QString &AText) {
        pcMain->setCurrentWidget(tsData);
        AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    };
    if (frDataset->GetDatasetName().isEmpty())
        return fail(QStringLiteral("Dataset is not selected"));
    if (!dynamic_cast<TekKvDatasetTabular *>(frDataset->Dataset()))
        return fail(QStringLiteral("Dataset is not valid"));
    return true;
}

void TfKvGraphsEditor::RefreshData()
{
    if (!FGraphs || !ValidateDataset())
        return;
    ApplyControls();
    FGraphs->RefreshData();
    Changed();
}

void TfKvGraphsEditor::DatasetChanged()
{
    // The field list is of the object's dataset: a newly picked one counts
    // after "Apply".
    if (FInitializing || !FGraphs)
        return;
    FGraphs->GetFieldNames(FGraphs->FieldNames);
}

void TfKvGraphsEditor::ChartDataSetup()
{
    if (!FGraphs || !dynamic_cast<TekKvDatasetTabular *>(frDataset->Dataset()))
        return;
    FGraphs->GetFieldNames(FGraphs->FieldNames);
    TfKvGraphsChartsEditor editor(this);
    editor.SetKvGraphs(FGraphs);
    editor.exec();
}

void TfKvGraphsEditor::MaterialClick()
{
    if (!FGraphs)
        return;
    TMaterialPageSet pages;
    pages.insert(TMaterialPages::mpGeneral);
    pages.insert(TMaterialPages::mpTexture);
    TfKalvoraMaterialEditor editor(this);
    editor.Materials().Add(&FGraphs->Material());
    editor.SetPages(pages);
    editor.SetAllowColor(false);
    if (editor.cbTextureEnabled)
        editor.cbTextureEnabled->setEnabled(false);
    editor.OnApply = [this](TfKalvoraMaterialEditor *) {
        FGraphs->UpdateCommonMaterial();
        seOpacity->setValue(FGraphs->Material().FrontProperties().DiffuseAlpha());
        const bool blend = FGraphs->Material().BlendingMode() == TBlendingMode::bmTransparency;
        seOpacity->setEnabled(blend);
        lOpacity->setEnabled(blend);
        Changed();
    };
    editor.exec();
}

// ================================================================= chart editor

TfKvGraphsChartsEditor::TfKvGraphsChartsEditor(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fKvGraphsChartsEditor"));
    setWindowTitle(QStringLiteral("Graph Editor"));
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *f = new QFormLayout;
    cbXValue = new QComboBox(this);
    f->addRow(QStringLiteral("X Value:"), cbXValue);
    cbDate = new QCheckBox(QStringLiteral("Date"), this);
    f->addRow(cbDate);
    left->addLayout(f);
    left->addWidget(new QLabel(QStringLiteral("Y Values:"), this));
    sgSeries = new QTableWidget(this);
    sgSeries->setObjectName(QStringLiteral("SeriesGrid"));
    sgSeries->setColumnCount(2);
    sgSeries->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("+/-")});
    sgSeries->verticalHeader()->setVisible(false);
    sgSeries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ShowHandOverTextCells(sgSeries, 1);
    left->addWidget(sgSeries);
    auto *preview = new QGroupBox(QStringLiteral("Preview"), this);
    auto *pf = new QFormLayout(preview);
    cbPreviewID = new QComboBox(preview);
    pf->addRow(QStringLiteral("ID:"), cbPreviewID);
    left->addWidget(preview);
    auto *buttons = new QHBoxLayout;
    bRefreshData = new QPushButton(QStringLiteral("Refresh Data..."), this);
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton *b : {bRefreshData, bApply, bOK, bClose})
        buttons->addWidget(b);
    left->addLayout(buttons);
    layout->addLayout(left);
    lPreview = new QLabel(this);
    lPreview->setMinimumSize(400, 250);
    lPreview->setAlignment(Qt::AlignCenter);
    lPreview->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(lPreview, 1);
    pmChart = new QMenu(this);
    aAdvancedSettings = pmChart->addAction(QStringLiteral("Advanced Chart Settings..."));
    KvBindCommand(aAdvancedSettings, {kvcap::ChartSettingsEditor});
    aClearChart = pmChart->addAction(QStringLiteral("Clear Chart..."));
    aPrintChart = pmChart->addAction(QStringLiteral("Print Chart..."));
    connect(lPreview, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &APos) { pmChart->popup(lPreview->mapToGlobal(APos)); });
    lPreview->installEventFilter(this);
    connect(aAdvancedSettings, &QAction::triggered, this, [this] { AdvancedChartSettings(); });
    connect(aClearChart, &QAction::triggered, this, [this] { ClearChart(); });
    connect(aPrintChart, &QAction::triggered, this, [this] { PrintChart(); });
    EnableChartActions();
    connect(cbPreviewID, &QComboBox::currentIndexChanged, this, [this] {
        if (!FInitializing)
            PreviewChanged();
    });
    connect(sgSeries, &QTableWidget::cellClicked, this, [this](int ARow, int AColumn) {
        if (AColumn == 1)
            ToggleSeries(ARow);
    });
    connect(bRefreshData, &QPushButton::clicked, this, [this] { RefreshData(); });
    connect(bApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(bOK, &QPushButton::clicked, this, [this] {
        if (!ValidateX())
            return;
        WriteX();
        RepaintAll();
        if (FGraphs)
            FGraphs->SaveCache();
        accept();
    });
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(this);
        reg->GetColWidths(this, QStringLiteral("SeriesGrid"), sgSeries);
    }
}

TfKvGraphsChartsEditor::~TfKvGraphsChartsEditor()
{
    try {
        if (TqmRegistry *reg = ProgramRegistry()) {
            reg->SetValue(this);
            reg->SetColWidths(this, QStringLiteral("SeriesGrid"), sgSeries);
        }
    } catch (...) {
        LogCaught(QStringLiteral("TfKvGraphsChartsEditor"), QStringLiteral("Destroy"));
    }
}

void TfKvGraphsChartsEditor::SetKvGraphs(TekKvGraphs *AGraphs)
{
    FGraphs = AGraphs;
    EnableChartActions();
    InitControls();
}

void TfKvGraphsChartsEditor::EnableChartActions()
{
    for (QAction *a : {aClearChart, aPrintChart})
        a->setEnabled(FGraphs != nullptr);
    if (KvBindCommand(aAdvancedSettings, {kvcap::ChartSettingsEditor}))
        aAdvancedSettings->setEnabled(FGraphs != nullptr);
}

bool TfKvGraphsChartsEditor::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == lPreview && AEvent->type() == QEvent::MouseButtonDblClick && aAdvancedSettings->isEnabled()) {
        AdvancedChartSettings();
        return true;
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

void TfKvGraphsChartsEditor::BuildChart(TqmCustomChart &AChart)
{
    if (FPreview)
        FPreview->UpdateChart();
    AChart.resize(std::max(256, lPreview->width()), std::max(160, lPreview->height()));
    BuildGraphChart(FGraphs->KvGraphChart(), AChart);
    AChart.replot(QCustomPlot::rpImmediateRefresh);
}

void TfKvGraphsChartsEditor::AdvancedChartSettings()
{
    if (!FGraphs)
        return;
    TqmCustomChart chart;
    chart.setAttribute(Qt::WA_DontShowOnScreen);
    BuildChart(chart);
    TfChartEditor editor(this, ProgramRegistry());
    editor.SetChart(&chart);
    editor.exec();
    ReadBackGraphChart(chart, FGraphs->KvGraphChart());
    RepaintAll();
    FillGrid();
    UpdatePreview();
}

void TfKvGraphsChartsEditor::PrintChart()
{
    if (!FGraphs)
        return;
    TqmCustomChart chart;
    chart.setAttribute(Qt::WA_DontShowOnScreen);
    BuildChart(chart);
    chart.PrintPreview();
}

void TfKvGraphsChartsEditor::InitControls()
{
    if (!FGraphs)
        return;
    FInitializing = true;
    cbDate->setChecked(FGraphs->XIsDate);
    cbXValue->clear();
    cbXValue->addItem(TekKvGraphs::NoneFieldName());
    cbXValue->addItems(FGraphs->FieldNames);
    const int x = cbXValue->findText(FGraphs->FieldNameX, Qt::MatchExactly);
    cbXValue->setCurrentIndex(x < 0 ? 0 : x);
    FillGrid();
    FillPreviewList();
    FInitializing = false;
    PreviewChanged();
}

void TfKvGraphsChartsEditor::FillGrid()
{
    kv::TWaitCursor wait;
    const QStringList &names = FGraphs->FieldNames;
    sgSeries->setRowCount(std::max<int>(1, int(names.size())));
    for (int r = 0; r < sgSeries->rowCount(); ++r) {
        const QString name = r < names.size() ? names[r] : QString();
        sgSeries->setItem(r, 0, new QTableWidgetItem(name));
        auto *toggle = new QTableWidgetItem;
        if (!name.isEmpty()) {
            toggle->setText(FGraphs->KvGraphChart().SeriesExists(name) ? QStringLiteral("Remove")
                                                                       : QStringLiteral("Add"));
            QFont f = toggle->font();
            f.setUnderline(true);
            toggle->setFont(f);
            toggle->setForeground(sgSeries->isEnabled() ? QColor(Qt::blue) : QColor(Qt::black));
        }
        sgSeries->setItem(r, 1, toggle);
    }
}

void TfKvGraphsChartsEditor::FillPreviewList()
{
    const QString shown = cbPreviewID->count() > 0 ? cbPreviewID->currentText() : FGraphs->PreviewID;
    const bool was = FInitializing;
    FInitializing = true;
    cbPreviewID->clear();
    for (int i = 0; i < FGraphs->GraphCount(); ++i)
        cbPreviewID->addItem(FGraphs->Graphs(i)->IDStr);
    const int at = cbPreviewID->findText(shown, Qt::MatchExactly);
    cbPreviewID->setCurrentIndex(at >= 0 ? at : (cbPreviewID->count() > 0 ? 0 : -1));
    FInitializing = was;
    FPreview = cbPreviewID->currentIndex() >= 0 ? FGraphs->GetGraph(cbPreviewID->currentText()) : nullptr;
}

void TfKvGraphsChartsEditor::PreviewChanged()
{
    if (!FGraphs)
        return;
    FPreview = cbPreviewID->currentIndex() >= 0 ? FGraphs->GetGraph(cbPreviewID->currentText()) : nullptr;
    if (FPreview) {
        FPreview->UpdateCharts3D(false);
        FGraphs->PreviewID = FPreview->IDStr;
    }
    UpdatePreview();
}

void TfKvGraphsChartsEditor::UpdatePreview()
{
    if (!FPreview) {
        lPreview->setPixmap(QPixmap());
        return;
    }
    QImage picture;
    int mt = 0, mb = 0;
    const int w = std::max(256, lPreview->width()), h = std::max(160, lPreview->height());
    FPreview->PaintBitmap(w, h, picture, mt, mb);
    lPreview->setPixmap(QPixmap::fromImage(picture));
}

bool TfKvGraphsChartsEditor::ValidateX()
{
    if (cbXValue->currentIndex() <= 0) {
        AskUser(QStringLiteral("Select X value first"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    return true;
}

void TfKvGraphsChartsEditor::WriteX()
{
    FGraphs->FieldNameX = cbXValue->currentText();
    FGraphs->XIsDate = cbDate->isChecked();
}

void TfKvGraphsChartsEditor::RepaintAll()
{
    FGraphs->UpdateCharts3D();
}

void TfKvGraphsChartsEditor::ToggleSeries(int ARow)
{
    if (!FGraphs || ARow < 0 || ARow >= FGraphs->FieldNames.size())
        return;
    const QString name = FGraphs->FieldNames[ARow];
    if (FGraphs->KvGraphChart().SeriesExists(name)) {
        FGraphs->RemoveSeries(name);
        if (FPreview)
            FPreview->UpdateCharts3D(false);
    } else {
        if (!ValidateX())
            return;
        WriteX();
        FGraphs->AddSeries(name);
        RefreshData();
    }
    FillGrid();
    UpdatePreview();
}

void TfKvGraphsChartsEditor::RefreshData()
{
    if (!FGraphs || !ValidateX())
        return;
    lPreview->setVisible(false);
    bRefreshData->setEnabled(false);
    struct TRestore
    {
        TfKvGraphsChartsEditor *F;
        ~TRestore()
        {
            F->lPreview->setVisible(true);
            F->bRefreshData->setEnabled(true);
        }
    } restore{this};
    WriteX();
    FGraphs->RefreshData();
    RepaintAll();
    FillPreviewList();
    FillGrid();
    PreviewChanged();
    TellChanged(FGraphs);
}

void TfKvGraphsChartsEditor::Apply()
{
    if (!FGraphs || !ValidateX())
        return;
    WriteX();
    RepaintAll();
    FillPreviewList();
    PreviewChanged();
    FGraphs->SaveCache();
}

void TfKvGraphsChartsEditor::ClearChart()
{
    if (!FGraphs)
        return;
    if (AskUser(QStringLiteral("Clear chart?"), TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbCancel})
        != TModalResult::mrYes)
        return;
    FGraphs->KvGraphChart().Series.clear();
    FGraphs->DummySeriesAdd();
    if (FPreview)
        FPreview->UpdateCharts3D(false);
    FillGrid();
    UpdatePreview();
}

void InstallGraphsEditor()
{
    KvObjectEditors().RegisterOf<TekKvGraphs>(QStringLiteral("TekKvGraphs"), [](TekKvGraphs *AGraphs) -> QObject * {
        auto *form = new TfKvGraphsEditor;
        form->SetKvGraphs(AGraphs);
        return form;
    });
}

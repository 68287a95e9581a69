/*
 * Builds a tabbed settings form for one TekKvODVModels object and moves values between the object
 * and the controls. Construction creates and wires the controls, SetKvODVModels then loads them
 * through InitControls, and edits stay in the form until ReadControls copies them back, which
 * Apply and RefreshData do before asking the object to recompute. UpdateEnabled derives which
 * controls are usable from the check boxes, the object's dataset and the FIsAttribWell flag that
 * InitControls sets. The exports, the legend button and the colour scale and material editors work
 * on the object directly, so they do not pick up edits still waiting in the form.
 */
#include "kvODVModelsEditor.h"
#include "qmHelp.h"
#include "kvObjectEditors.h"

#include "kvCapabilities.h"
#include "kvDatasetFrames.h"
#include "kvDatasetODV.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLabelFrames.h"
#include "kvLog.h"
#include "kvMaterialEditor.h"
#include "kvODVModels.h"
#include "kvSmallForms.h"
#include "kvSource.h"
#include "kvUserQuestion.h"
#include "qmColorScaleEditor.h"
#include "qmRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

QDoubleSpinBox *FloatEdit(QWidget *AParent, double AMin = -1e9, double AMax = 1e9, double AStep = 1, int ADecimals = 2)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setRange(AMin, AMax);
    e->setSingleStep(AStep);
    e->setDecimals(ADecimals);
    return e;
}

// Values outside the range are clamped silently: a stored 0 loaded into a control with a minimum
// of 1 shows as 1, and 1 is what the next ReadControls writes.
QSpinBox *IntEdit(QWidget *AParent, int AMin = -1000000, int AMax = 1000000)
{
    auto *e = new QSpinBox(AParent);
    e->setRange(AMin, AMax);
    return e;
}

// Display names of every surface object of the scene.
void FillSurfaces(QComboBox *ACombo)
{
    ACombo->clear();
    try {
        std::vector<TekKvObject *> objects;
        // The class is matched by name without regard to case, so only objects reporting exactly
        // this class are listed, not those of derived classes with a name of their own.
        TekKalvoraManager::GetKvObjects(objects, [](TekKvObject *o) {
            return o->ClassName().compare(QStringLiteral("TekKvSurface"), Qt::CaseInsensitive) == 0;
        });
        for (TekKvObject *o : objects)
            ACombo->addItem(o->DisplayName());
    } catch (...) {
        // A failure part way through leaves an empty list rather than a partial one, and the
        // exception goes no further than the log, so InitControls can carry on loading the other
        // controls.
        LogCaught(QStringLiteral("TfKvODVModelsEditor"), QStringLiteral("FillSurfaces"));
        ACombo->clear();
    }
}

// Matches the whole text, case included. A name that is not in the list gives index -1 and clears
// the selection; without this the combo would keep the first surface, which Qt makes current when
// items are added to an empty list. If two surfaces share a name, the first one is selected.
void SelectText(QComboBox *ACombo, const QString &AText)
{
    ACombo->setCurrentIndex(ACombo->findText(AText, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

} // namespace

TfKvODVModelsEditor::TfKvODVModelsEditor(QWidget *AOwner) : QDialog(AOwner)
{
    SetHelpContext(this, 10096);
    setObjectName(QStringLiteral("fKvODVModelsEditor"));
    // Closing the form also destroys it, so a caller must not use its pointer after that. The
    // destructor relies on this to save the form's state and notify the models object.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("ODV Models (1D Geophysics)"));
    setWindowFlag(Qt::Window);
    BuildControls();
    // The registry can be absent, in which case the form keeps its defaults. The controls and the
    // object name are already in place when the form is handed over.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    // Set after the registry call so that the form starts on the General tab whatever was
    // restored. For an attribute well, UpdateEnabled moves on to the Material tab later.
    pcMain->setCurrentIndex(0);
}

TfKvODVModelsEditor::~TfKvODVModelsEditor()
{
    // An exception leaving a destructor would end the program, so failures are logged and dropped
    // here. The child controls still exist at this point, because QWidget deletes them only after
    // this body has run.
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
        // The form does not own the models object; it only tells it that the editor is going away.
        if (FModels)
            FModels->OnBeforeEditorClose(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvODVModelsEditor"), QStringLiteral("Destroy"));
    }
}

// Creates the pages one by one and connects the handlers. The handlers read FModels when they run,
// not when they are connected, which lets this run before an object is assigned; each use of the
// object is therefore guarded against null.
void TfKvODVModelsEditor::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    pcMain->setUsesScrollButtons(false);
    layout->addWidget(pcMain);
    // Stores the new page in the member passed by reference and also returns it, so a caller can
    // create the page and its layout in one expression. Tabs appear in the order of these calls.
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
        mRemark = new QPlainTextEdit(tsGeneral);
        f->addRow(QStringLiteral("Remark:"), mRemark);
        // Cuts the remark to 255 UTF-16 units, so pasting 300 keeps the first 255. Setting the
        // text emits textChanged again, but the second pass finds 255, which is not above the
        // limit, and the recursion stops there.
        connect(mRemark, &QPlainTextEdit::textChanged, this, [this] {
            if (mRemark->toPlainText().size() > 255) {
                QString t = mRemark->toPlainText();
                t.truncate(255);
                mRemark->setPlainText(t);
            }
        });
        auto *g = new QGroupBox(QStringLiteral("Fit To Surface"), tsGeneral);
        auto *gf = new QFormLayout(g);
        cbFitActive = new QCheckBox(QStringLiteral("Active"), g);
        cbFitSurface = new QComboBox(g);
        cbFitOnlyNull = new QCheckBox(QStringLiteral("Only Models With Null Elevation"), g);
        gf->addRow(cbFitActive);
        gf->addRow(QStringLiteral("Surface:"), cbFitSurface);
        gf->addRow(cbFitOnlyNull);
        f->addRow(g);
        // The toggled signal also fires when code changes the box, so InitControls can trigger
        // UpdateEnabled in the middle of loading. That is harmless to the result because
        // InitControls calls it again at the end.
        connect(cbFitActive, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    }
    // Data
    {
        auto *v = new QVBoxLayout(page(tsData, QStringLiteral("Data"), QStringLiteral("tsData")));
        gbDataset = new QGroupBox(QStringLiteral("ODV Models Dataset"), tsData);
        auto *gv = new QVBoxLayout(gbDataset);
        frDataset = new TfrKalvoraDataset(gbDataset);
        gv->addWidget(frDataset);
        v->addWidget(gbDataset);
        auto *mode = new QGroupBox(QStringLiteral("Layer Top and Bottom Data Mode"), tsData);
        auto *mv = new QVBoxLayout(mode);
        rbUseThicknesses = new QRadioButton(QStringLiteral("Use Thicknesses"), mode);
        rbUseDepths = new QRadioButton(QStringLiteral("Use Depths"), mode);
        mv->addWidget(rbUseThicknesses);
        mv->addWidget(rbUseDepths);
        v->addWidget(mode);
        auto *h = new QHBoxLayout;
        bExportReport = new QPushButton(QStringLiteral("Export Report..."), tsData);
        bExportCSV = new QPushButton(QStringLiteral("Export to CSV..."), tsData);
        bExportNimbora = new QPushButton(QStringLiteral("Export Nimbora Files..."), tsData);
        for (QPushButton *b : {bExportReport, bExportCSV, bExportNimbora})
            h->addWidget(b);
        v->addLayout(h);
        v->addStretch();
        // Export handlers work from the object as it stands, without calling ReadControls first,
        // so settings must be applied before they can show up in the output.
        connect(bExportReport, &QPushButton::clicked, this, [this] {
            if (FModels)
                FModels->ExportReportDialog();
        });
        connect(frDataset, &TfrKalvoraDataset::OnChange, this, [this] { UpdateEnabled(); });
        connect(bExportCSV, &QPushButton::clicked, this, [this] {
            if (FModels)
                FModels->ExportModelsToCSV();
        });
        connect(bExportNimbora, &QPushButton::clicked, this, [this] {
            if (FModels)
                FModels->ExportNimboraFile();
        });
    }
    // Geometry
    {
        auto *v = new QVBoxLayout(page(tsGeometry, QStringLiteral("Geometry"), QStringLiteral("tsGeometry")));
        gbCylinders = new QGroupBox(QStringLiteral("Single Model Cylinders (slower)"), tsGeometry);
        auto *cf = new QFormLayout(gbCylinders);
        cbCylindersVisible = new QCheckBox(QStringLiteral("Visible"), gbCylinders);
        cf->addRow(cbCylindersVisible);
        seRadius = FloatEdit(gbCylinders, 0, 1e6);
        cf->addRow(QStringLiteral("Top Radius:"), seRadius);
        // Three is the fewest sides that can enclose an area, hence the lower bound.
        seSlices = IntEdit(gbCylinders, 3, 64);
        cf->addRow(QStringLiteral("Slices:"), seSlices);
        // The slope is the one value here with three decimals; the default of two would round
        // 0.125 away when the form is loaded and applied.
        seSlope = FloatEdit(gbCylinders, -1e3, 1e3, 0.1, 3);
        cf->addRow(QStringLiteral("Slope:"), seSlope);
        seMaxDist = FloatEdit(gbCylinders, 0, 1e9);
        cf->addRow(QStringLiteral("Max Visible Distance:"), seMaxDist);
        seLayersDist = FloatEdit(gbCylinders, 0, 1e9);
        cf->addRow(QStringLiteral("Layers Visible Distance:"), seLayersDist);
        auto *ch = new QHBoxLayout;
        bIndicatorColor = new QPushButton(QStringLiteral("Indicator Color"), gbCylinders);
        pIndicatorColor = new QFrame(gbCylinders);
        pIndicatorColor->setFrameShape(QFrame::Box);
        pIndicatorColor->setMinimumSize(40, 20);
        // A QFrame has no clicked signal, so mouse releases on the colour panel are caught in
        // eventFilter.
        pIndicatorColor->installEventFilter(this);
        ch->addWidget(bIndicatorColor);
        ch->addWidget(pIndicatorColor);
        cf->addRow(ch);
        // The minimum of 1 keeps a zero or negative step from reaching the object; the upper end
        // is the default of IntEdit.
        seShowEvery = IntEdit(gbCylinders, 1);
        cf->addRow(QStringLiteral("Show Every: "), seShowEvery);
        cbShowAllClose = new QCheckBox(QStringLiteral("All Close To Camera"), gbCylinders);
        cf->addRow(cbShowAllClose);
        v->addWidget(gbCylinders);
        gbFence = new QGroupBox(QStringLiteral("Multi Model Fence (faster)"), tsGeometry);
        auto *ff = new QFormLayout(gbFence);
        cbFenceVisible = new QCheckBox(QStringLiteral("Visible"), gbFence);
        ff->addRow(cbFenceVisible);
        seMeshesSearchRad = FloatEdit(gbFence, 0, 1e9, 10);
        ff->addRow(QStringLiteral("Model Search Radius:"), seMeshesSearchRad);
        seMeshesMaxDist = FloatEdit(gbFence, 0, 1e9);
        ff->addRow(QStringLiteral("Max Visible Distance:"), seMeshesMaxDist);
        seMeshesShowEvery = IntEdit(gbFence, 1);
        ff->addRow(QStringLiteral("Show Every: "), seMeshesShowEvery);
        v->addWidget(gbFence);
        auto *common = new QGroupBox(QStringLiteral("Common"), tsGeometry);
        auto *cmf = new QFormLayout(common);
        seInfiniteThickness = FloatEdit(common, 0, 1e9);
        cmf->addRow(QStringLiteral("Infinite Bottom Layer Thickness:"), seInfiniteThickness);
        v->addWidget(common);
        v->addWidget(
            new QLabel(QStringLiteral("Standard Settings (From High Performance to Many 3D Details)"), tsGeometry));
        auto *ph = new QHBoxLayout;
        bHideIn3D = new QPushButton(QStringLiteral("Hide in 3D "), tsGeometry);
        bPerformance = new QPushButton(QStringLiteral("Performance"), tsGeometry);
        bBalanced = new QPushButton(QStringLiteral("Balanced"), tsGeometry);
        bVisualDetails = new QPushButton(QStringLiteral("Visual Details "), tsGeometry);
        for (QPushButton *b : {bHideIn3D, bPerformance, bBalanced, bVisualDetails})
            ph->addWidget(b);
        v->addLayout(ph);
        // The clicked signal fires for user actions only. Code that changes these two boxes with
        // setChecked, such as the presets, has to call UpdateEnabled itself.
        connect(cbCylindersVisible, &QCheckBox::clicked, this, [this] { UpdateEnabled(); });
        connect(cbFenceVisible, &QCheckBox::clicked, this, [this] { UpdateEnabled(); });
        connect(bIndicatorColor, &QPushButton::clicked, this, [this] { ChooseIndicatorColor(); });
        connect(bHideIn3D, &QPushButton::clicked, this, [this] { HideIn3D(); });
        connect(bPerformance, &QPushButton::clicked, this, [this] { Performance(); });
        connect(bBalanced, &QPushButton::clicked, this, [this] { Balanced(); });
        connect(bVisualDetails, &QPushButton::clicked, this, [this] { VisualDetails(); });
    }
    // Material
    {
        auto *v = new QVBoxLayout(page(tsMaterial, QStringLiteral("Material"), QStringLiteral("tsMaterial")));
        // Builds one opacity row and hands its three controls back through the pointer references,
        // so that the cylinders and the fence get identical rows held in separate members.
        auto group = [this, v](const QString &ACaption, QLabel *&ALabel, QDoubleSpinBox *&AOpacity,
                               QPushButton *&AAdvanced) {
            auto *g = new QGroupBox(ACaption, tsMaterial);
            auto *h = new QHBoxLayout(g);
            ALabel = new QLabel(QStringLiteral("Opacity:"), g);
            // Opacity is an alpha value from 0, fully transparent, to 1, fully opaque.
            AOpacity = FloatEdit(g, 0, 1, 0.1);
            AAdvanced = new QPushButton(QStringLiteral("Advanced..."), g);
            h->addWidget(ALabel);
            h->addWidget(AOpacity);
            h->addWidget(AAdvanced);
            v->addWidget(g);
        };
        group(QStringLiteral("Single Model Cylinders"), lStacksOpacity, seStacksOpacity, bStacksAdvanced);
        group(QStringLiteral("Multi Model Fence"), lMeshesOpacity, seMeshesOpacity, bMeshesAdvanced);
        auto *h = new QHBoxLayout;
        bColorScale = new QPushButton(QStringLiteral("Color Scale..."), tsMaterial);
        bShowLegend = new QPushButton(QStringLiteral("Show Legend"), tsMaterial);
        h->addWidget(bColorScale);
        h->addWidget(bShowLegend);
        v->addLayout(h);
        v->addStretch();
        // The flag picks the material: false edits that of the cylinders, true that of the fence.
        connect(bStacksAdvanced, &QPushButton::clicked, this, [this] { MaterialClick(false); });
        connect(bMeshesAdvanced, &QPushButton::clicked, this, [this] { MaterialClick(true); });
        connect(bColorScale, &QPushButton::clicked, this, [this] { ColorScaleClick(); });
        connect(bShowLegend, &QPushButton::clicked, this, [this] {
            if (FModels)
                FModels->SetLegendVisible(true);
        });
    }
    // Labels
    {
        auto *v = new QVBoxLayout(page(tsIDLabels, QStringLiteral("ID Labels"), QStringLiteral("tsIDLabels")));
        frLabelTop = new TfrKalvoraLabelTop(tsIDLabels);
        v->addWidget(frLabelTop);
        auto *w = new QVBoxLayout(page(tsLayerLabels, QStringLiteral("Layer Labels"), QStringLiteral("tsLayerLabels")));
        frLabelDepth = new TfrKalvoraLabelDepth(tsLayerLabels);
        w->addWidget(frLabelDepth);
    }
    // Inclination
    {
        auto *v = new QVBoxLayout(page(tsInclination, QStringLiteral("Inclination"), QStringLiteral("tsInclination")));
        auto *g = new QGroupBox(QStringLiteral("Inclinate Models Normal To Surface"), tsInclination);
        auto *f = new QFormLayout(g);
        cbIncActive = new QCheckBox(QStringLiteral("Active"), g);
        cbIncSurface = new QComboBox(g);
        seIncRadius = FloatEdit(g, 0, 1e9, 0.1);
        f->addRow(cbIncActive);
        f->addRow(QStringLiteral("Available Surfaces:"), cbIncSurface);
        f->addRow(QStringLiteral("Average Normal Direction Within This Radius:"), seIncRadius);
        v->addWidget(g);
        v->addStretch();
    }
    // Profile
    {
        auto *v = new QVBoxLayout(page(tsProfile, QStringLiteral("Profile"), QStringLiteral("tsProfile")));
        auto *f = new QFormLayout;
        seProWidth = IntEdit(tsProfile, 2, 20);
        seProShowEvery = IntEdit(tsProfile, 1);
        f->addRow(QStringLiteral("Width:"), seProWidth);
        f->addRow(QStringLiteral("Show Every:"), seProShowEvery);
        v->addLayout(f);
        auto *outline = new QGroupBox(QStringLiteral("Outline"), tsProfile);
        auto *oh = new QHBoxLayout(outline);
        cbProLayersOutline = new QCheckBox(QStringLiteral("Layer Outline"), outline);
        cbProModelsOutline = new QCheckBox(QStringLiteral("Model Outline"), outline);
        oh->addWidget(cbProLayersOutline);
        oh->addWidget(cbProModelsOutline);
        v->addWidget(outline);
        // Builds one label group and returns its controls through the references. The inner
        // connect makes height and offset follow the Visible box through UpdateEnabled, which
        // names each of these controls, so a further label group needs its own lines there as well
        // as in InitControls and ReadControls.
        auto label = [this, v](const QString &ACaption, QCheckBox *&AVisible, QSpinBox *&AHeight, QSpinBox *&AOffset) {
            auto *g = new QGroupBox(ACaption, tsProfile);
            auto *lf = new QFormLayout(g);
            AVisible = new QCheckBox(QStringLiteral("Visible"), g);
            AHeight = IntEdit(g, 1, 1000);
            AOffset = IntEdit(g, 0, 100000);
            lf->addRow(AVisible);
            lf->addRow(QStringLiteral("Height:"), AHeight);
            lf->addRow(QStringLiteral("Offset:"), AOffset);
            v->addWidget(g);
            connect(AVisible, &QCheckBox::clicked, this, [this] { UpdateEnabled(); });
        };
        label(QStringLiteral("ID Label"), cbProLabelID, seProLabelIDHeight, seProLabelIDOffset);
        label(QStringLiteral("Layer Label"), cbProLabelLayer, seProLabelLayerHeight, seProLabelLayerOffset);
        label(QStringLiteral("Projection Distance Label"), cbProLabelProj, seProLabelProjHeight, seProLabelProjOffset);
        auto *opacity = new QGroupBox(QStringLiteral("Opacity"), tsProfile);
        auto *ol = new QHBoxLayout(opacity);
        seProOpacity = FloatEdit(opacity, 0, 1, 0.1);
        ol->addWidget(seProOpacity);
        v->addWidget(opacity);
    }
    // Interpretation
    {
        auto *v = new QVBoxLayout(
            page(tsInterpretation, QStringLiteral("Interpretation"), QStringLiteral("tsInterpretation")));
        frInterpretation = new TfrInterpretationSettings(tsInterpretation);
        v->addWidget(frInterpretation);
        v->addStretch();
    }

    auto *buttons = new QHBoxLayout;
    bRefresh = new QPushButton(QStringLiteral("Refresh Data..."), this);
    buttons->addWidget(bRefresh);
    buttons->addStretch();
    bOK = new QPushButton(QStringLiteral("OK"), this);
    // Makes the Enter key trigger OK.
    bOK->setDefault(true);
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton *b : {bOK, bApply, bClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // The controls must be read before close, since closing leads to the form's deletion.
    connect(bOK, &QPushButton::clicked, this, [this] {
        Apply();
        close();
    });
    connect(bApply, &QPushButton::clicked, this, [this] { Apply(); });
    // Closes without ReadControls, so edits not yet applied are dropped. Changes made directly on
    // the object by the sub-editors stay.
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    connect(bRefresh, &QPushButton::clicked, this, [this] { RefreshData(); });
}

// FIndicatorColor is the value that ReadControls stores; the panel merely displays it. Setting
// both here keeps them in step, so the colour should not be changed by any other route.
void TfKvODVModelsEditor::SetIndicatorPanel(TColor AColor)
{
    FIndicatorColor = AColor;
    QPalette p = pIndicatorColor->palette();
    p.setColor(QPalette::Window, kv::toQColor(AColor));
    pIndicatorColor->setPalette(p);
    // Without automatic background filling, a child widget does not paint its palette's window
    // colour and the panel would not show the choice.
    pIndicatorColor->setAutoFillBackground(true);
}

void TfKvODVModelsEditor::ChooseIndicatorColor()
{
    // Cancelling the dialog returns an invalid colour, and the current one is then kept. A new
    // choice reaches the models object only with the next ReadControls.
    const QColor c = QColorDialog::getColor(kv::toQColor(FIndicatorColor), this, QString());
    if (c.isValid())
        SetIndicatorPanel(kv::fromQColor(c));
}

bool TfKvODVModelsEditor::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // The enabled state is tested explicitly because an event filter runs before the widget
    // discards mouse input for being disabled. Otherwise the panel would still open the dialog
    // while the cylinders are switched off.
    if (AObject == pIndicatorColor && AEvent->type() == QEvent::MouseButtonRelease && pIndicatorColor->isEnabled()) {
        ChooseIndicatorColor();
        // Returning true consumes the release; every other event goes on to the base class.
        return true;
    }
    return QDialog::eventFilter(AObject, AEvent);
}

// Keeps the pointer without taking ownership. Null is accepted: InitControls then returns at once
// and the handlers do nothing with the object.
void TfKvODVModelsEditor::SetKvODVModels(TekKvODVModels *AModels)
{
    FModels = AModels;
    InitControls();
}

// Loads every page from the object. It can run repeatedly, as it does after a material change, and
// each run replaces whatever is in the controls, including edits that have not been applied.
void TfKvODVModelsEditor::InitControls()
{
    if (!FModels)
        return;
    FInitializing = true;
    TekKvODVModels &m = *FModels;
    // The lists must be filled before SelectText looks up the stored surface names, and they are
    // rebuilt each time so that they match the current scene.
    FillSurfaces(cbFitSurface);
    FillSurfaces(cbIncSurface);
    eName->setText(m.DisplayName());
    cbVisible->setChecked(m.Visible());
    cbFitActive->setChecked(m.FitToSurface);
    SelectText(cbFitSurface, m.FitToSurfaceName);
    cbFitOnlyNull->setChecked(m.FitToSurfaceOnlyNull);
    mRemark->setPlainText(m.Remark().left(255));

    // The dataset frame has to be loaded first, because the checks below ask it for the dataset it
    // has resolved.
    frDataset->InitControls(m.GetDatasetName(), TekKvDatasetType::dstODV);
    // Reset on each load, then set if either the picked dataset or the object itself reports an
    // attribute well.
    FIsAttribWell = false;
    // The cast gives null when nothing is selected or the dataset is of another type; the title
    // and the flag are then left alone.
    if (auto *ds = dynamic_cast<TekKvDatasetODV *>(frDataset->Dataset())) {
        if (ds->IsGerdaSupModel) {
            setWindowTitle(QStringLiteral("TDV Models(ERT)"));
            gbDataset->setTitle(QStringLiteral("TDV Models Dataset"));
        }
        FIsAttribWell = ds->FieldInfoLayers() && ds->FieldInfoLayers()->IsAttributeWell;
    }
    // The dataset picker does not list the datasets made for attribute
    // wells, so the object's own dataset says as well.
    if (m.IsAttributeWell())
        FIsAttribWell = true;
    // Comes after the dataset checks so that this title wins when both conditions hold.
    if (FIsAttribWell)
        setWindowTitle(QStringLiteral("Attribute Well:"));
    (m.UseDepths ? rbUseDepths : rbUseThicknesses)->setChecked(true);

    cbCylindersVisible->setChecked(m.GLStacks()->Visible());
    seRadius->setValue(m.Radius);
    seSlices->setValue(m.Slices);
    seSlope->setValue(m.Slope);
    seMaxDist->setValue(m.MaxDist);
    seLayersDist->setValue(m.LayersDist);
    SetIndicatorPanel(m.IndicatorColor);
    seShowEvery->setValue(m.ShowEvery);
    cbShowAllClose->setChecked(m.ShowAllClose);
    cbFenceVisible->setChecked(m.GLMeshes()->Visible());
    seMeshesSearchRad->setValue(m.MeshesSearchRad);
    seMeshesMaxDist->setValue(m.MeshesMaxDist);
    seMeshesShowEvery->setValue(m.MeshesShowEvery);
    seInfiniteThickness->setValue(m.InifiniteThickness());

    seStacksOpacity->setValue(m.StacksMaterial().FrontProperties().DiffuseAlpha());
    seMeshesOpacity->setValue(m.MeshesMaterial().FrontProperties().DiffuseAlpha());
    // The opacity fields are usable only with transparency blending. This is decided here and not
    // in UpdateEnabled, which only forces the fence pair off for an attribute well, so these lines
    // must run before that call.
    const bool stacksBlend = m.StacksMaterial().BlendingMode() == TBlendingMode::bmTransparency;
    const bool meshesBlend = m.MeshesMaterial().BlendingMode() == TBlendingMode::bmTransparency;
    seStacksOpacity->setEnabled(stacksBlend);
    lStacksOpacity->setEnabled(stacksBlend);
    seMeshesOpacity->setEnabled(meshesBlend);
    lMeshesOpacity->setEnabled(meshesBlend);

    // Each label frame is given its settings before its InitControls, which takes no argument and
    // so has nothing else to load from.
    frLabelTop->Settings = m.LabelTopSettings();
    frLabelTop->InitControls();
    frLabelDepth->Settings = m.LabelLayerSettings();
    frLabelDepth->InitControls();

    cbIncActive->setChecked(m.IncActive);
    SelectText(cbIncSurface, m.IncNormSurfaceName);
    seIncRadius->setValue(m.IncNormSurfaceRad);

    seProWidth->setValue(m.ProWidth);
    seProShowEvery->setValue(m.ProShowEvery);
    cbProLayersOutline->setChecked(m.ProLayersOutline);
    cbProModelsOutline->setChecked(m.ProModelsOutline);
    cbProLabelID->setChecked(m.ProLabelID);
    // Label heights pass through ShownHeight on loading and StoredHeight on reading back. The two
    // belong together: using just one of them for a field would change the stored height with each
    // apply.
    seProLabelIDHeight->setValue(ShownHeight(m.ProLabelIDHeight));
    seProLabelIDOffset->setValue(m.ProLabelIDOffset);
    cbProLabelLayer->setChecked(m.ProLabelLayer);
    seProLabelLayerHeight->setValue(ShownHeight(m.ProLabelLayerHeight));
    seProLabelLayerOffset->setValue(m.ProLabelLayerOffset);
    cbProLabelProj->setChecked(m.ProLabelProj);
    seProLabelProjHeight->setValue(ShownHeight(m.ProLabelProjHeight));
    seProLabelProjOffset->setValue(m.ProLabelProjOffset);
    seProOpacity->setValue(m.ProOpacity);

    frInterpretation->InitControls(FModels);
    // Runs last because it depends on the check boxes and on FIsAttribWell, all of which are
    // settled only now.
    UpdateEnabled();
    FInitializing = false;
}

// Works purely from the current state, so it can be called at any time and repeatedly, even with
// no object assigned; the exports are then disabled.
void TfKvODVModelsEditor::UpdateEnabled()
{
    // The exports need the object's dataset, on a source other than SpatiaLite.
    TekKvDataset *dataset = FModels ? FModels->Dataset() : nullptr;
    // This looks at the object's own dataset rather than the one picked in the dataset frame, so a
    // pick that has not been applied does not count.
    TekKvSource *source = dataset ? dataset->GetSource() : nullptr;
    const bool exports = source && source->SourceType() != TekKvSourceType::stSpatiaLite;
    for (QPushButton *b : {bExportCSV, bExportNimbora}) {
        b->setEnabled(exports);
        b->setToolTip(exports
                          ? QString()
                          : QStringLiteral("Needs the models' dataset, applied, on a source other than SpatiaLite"));
    }
    // The loop above has just cleared both tooltips, so the description is added afterwards and
    // only when the button can be used. Otherwise the reason for its being disabled stays visible.
    if (exports)
        bExportNimbora->setToolTip(QStringLiteral("Export csv file with models and ini file with settings"));
    bExportNimbora->setStatusTip(QStringLiteral("Export csv file with models and ini file with settings"));

    cbFitOnlyNull->setEnabled(cbFitActive->isChecked());
    const bool cylinders = cbCylindersVisible->isChecked();
    // The search is recursive and finds labels, buttons and fields alike, so controls added to the
    // group later are covered without a change here. The Visible box is skipped; if it were
    // disabled too, the group could not be switched on again.
    for (QWidget *w : gbCylinders->findChildren<QWidget *>())
        if (w != cbCylindersVisible)
            w->setEnabled(cylinders);
    const bool fence = cbFenceVisible->isChecked();
    for (QWidget *w : gbFence->findChildren<QWidget *>())
        if (w != cbFenceVisible)
            w->setEnabled(fence);
    seProLabelIDHeight->setEnabled(cbProLabelID->isChecked());
    seProLabelIDOffset->setEnabled(cbProLabelID->isChecked());
    seProLabelLayerHeight->setEnabled(cbProLabelLayer->isChecked());
    seProLabelLayerOffset->setEnabled(cbProLabelLayer->isChecked());
    seProLabelProjHeight->setEnabled(cbProLabelProj->isChecked());
    seProLabelProjOffset->setEnabled(cbProLabelProj->isChecked());

    // Leaves one of the nine tabs visible. On it the colour scale, the legend and the cylinder
    // opacity are not touched here, the last keeping the state InitControls gave it from the
    // blending mode.
    if (FIsAttribWell) {
        for (int i = 0; i < pcMain->count(); ++i)
            pcMain->setTabVisible(i, pcMain->widget(i) == tsMaterial);
        pcMain->setCurrentWidget(tsMaterial);
        seMeshesOpacity->setEnabled(false);
        lMeshesOpacity->setEnabled(false);
        bStacksAdvanced->setEnabled(false);
        bMeshesAdvanced->setEnabled(false);
    }
    // An attribute well's cylinders and fence are coloured by its attribute
    // values; their material is only edited on 1D models of their own.
    const QString notForAttributeWell =
        FIsAttribWell ? QStringLiteral("Needs 1D models that are not an attribute well: an attribute well is coloured "
                                       "by its attribute values")
                      : QString();
    // The element type is spelled out because the list mixes buttons, a spin box and a label, from
    // which no common type can be deduced. An empty text removes the tooltip for ordinary models.
    for (QWidget *w :
         std::initializer_list<QWidget *>{bStacksAdvanced, bMeshesAdvanced, seMeshesOpacity, lMeshesOpacity})
        w->setToolTip(notForAttributeWell);
}

// Like the other presets, this only changes controls; the scene follows once the user applies.
// UpdateEnabled is called by hand because setChecked does not emit clicked.
void TfKvODVModelsEditor::HideIn3D()
{
    cbCylindersVisible->setChecked(false);
    cbFenceVisible->setChecked(false);
    UpdateEnabled();
}

// Shows the fence alone, thinned to every fifth model within 5000.
void TfKvODVModelsEditor::Performance()
{
    cbCylindersVisible->setChecked(false);
    cbFenceVisible->setChecked(true);
    seMeshesMaxDist->setValue(5000);
    seMeshesShowEvery->setValue(5);
    // The radius is calculated for the same step of 5 that was just set. The two numbers have to
    // be changed together, or the search radius would belong to a different spacing of models.
    if (FModels)
        seMeshesSearchRad->setValue(FModels->CalcMeshSearchRadius(5));
    UpdateEnabled();
}

// Shows the fence alone with a step of 1, so no model is skipped, and a visible distance of 20000,
// four times that of Performance. The search radius is calculated for the same step.
void TfKvODVModelsEditor::Balanced()
{
    cbCylindersVisible->setChecked(false);
    cbFenceVisible->setChecked(true);
    seMeshesMaxDist->setValue(20000);
    seMeshesShowEvery->setValue(1);
    if (FModels)
        seMeshesSearchRad->setValue(FModels->CalcMeshSearchRadius(1));
    UpdateEnabled();
}

// Switches from the fence to the cylinders. The radius, the slope and the fence's search radius
// keep their values.
void TfKvODVModelsEditor::VisualDetails()
{
    cbCylindersVisible->setChecked(true);
    cbFenceVisible->setChecked(false);
    // Three is the lowest number of slices the control accepts.
    seSlices->setValue(3);
    seMeshesMaxDist->setValue(5000);
    seLayersDist->setValue(2000);
    seShowEvery->setValue(3);
    cbShowAllClose->setChecked(true);
    UpdateEnabled();
}

// Copies the controls into the object without recomputing anything; the callers do that
// afterwards. A setting added to the form needs a line here and its counterpart in InitControls.
void TfKvODVModelsEditor::ReadControls()
{
    if (!FModels)
        return;
    TekKvODVModels &m = *FModels;
    m.SetDisplayName(eName->text());
    m.SetVisible(cbVisible->isChecked());
    m.FitToSurface = cbFitActive->isChecked();
    // An index of -1, from an empty list or a name that SelectText did not find, is stored as an
    // empty name.
    m.FitToSurfaceName = cbFitSurface->currentIndex() >= 0 ? cbFitSurface->currentText() : QString();
    m.FitToSurfaceOnlyNull = cbFitOnlyNull->isChecked();
    m.SetRemark(mRemark->toPlainText().left(255));
    m.SetDatasetName(frDataset->GetDatasetName());
    m.UseDepths = rbUseDepths->isChecked();
    m.GLStacks()->SetVisible(cbCylindersVisible->isChecked());
    m.Radius = seRadius->value();
    m.Slices = seSlices->value();
    m.Slope = seSlope->value();
    m.SetInifiniteThickness(seInfiniteThickness->value());
    m.MaxDist = seMaxDist->value();
    m.LayersDist = seLayersDist->value();
    m.IndicatorColor = FIndicatorColor;
    m.ShowEvery = seShowEvery->value();
    m.ShowAllClose = cbShowAllClose->isChecked();
    m.GLMeshes()->SetVisible(cbFenceVisible->isChecked());
    m.MeshesSearchRad = seMeshesSearchRad->value();
    m.MeshesMaxDist = seMeshesMaxDist->value();
    m.MeshesShowEvery = seMeshesShowEvery->value();
    // Written even while the field is disabled. The alpha is rounded by the control first, so
    // 0.333 loaded from the material comes back as 0.33.
    m.StacksMaterial().FrontProperties().SetDiffuseAlpha(float(seStacksOpacity->value()));
    m.MeshesMaterial().FrontProperties().SetDiffuseAlpha(float(seMeshesOpacity->value()));
    frLabelTop->ReadControls();
    frLabelDepth->ReadControls();
    m.IncActive = cbIncActive->isChecked();
    m.IncNormSurfaceName = cbIncSurface->currentIndex() >= 0 ? cbIncSurface->currentText() : QString();
    m.IncNormSurfaceRad = seIncRadius->value();
    m.ProWidth = seProWidth->value();
    m.ProShowEvery = seProShowEvery->value();
    m.ProLayersOutline = cbProLayersOutline->isChecked();
    m.ProModelsOutline = cbProModelsOutline->isChecked();
    m.ProLabelID = cbProLabelID->isChecked();
    m.ProLabelIDHeight = StoredHeight(seProLabelIDHeight->value());
    m.ProLabelIDOffset = seProLabelIDOffset->value();
    m.ProLabelLayer = cbProLabelLayer->isChecked();
    m.ProLabelLayerHeight = StoredHeight(seProLabelLayerHeight->value());
    m.ProLabelLayerOffset = seProLabelLayerOffset->value();
    m.ProLabelProj = cbProLabelProj->isChecked();
    m.ProLabelProjHeight = StoredHeight(seProLabelProjHeight->value());
    m.ProLabelProjOffset = seProLabelProjOffset->value();
    m.ProOpacity = seProOpacity->value();
    frInterpretation->ReadControls();
    // The manager's tree is refreshed because the display name and visibility may just have
    // changed. Either the global object or its manager can be absent, and the refresh is then
    // skipped.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (g->KalvoraManager())
            g->KalvoraManager()->RefreshTree();
}

// Tells the manager that the object has changed; does nothing when there is no manager.
void TfKvODVModelsEditor::ChangedInManager()
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (g->KalvoraManager())
            g->KalvoraManager()->ObjectChanged(FModels);
}

void TfKvODVModelsEditor::Apply()
{
    if (!FModels)
        return;
    // Must come first: the update calls below take no arguments and work from what is stored in
    // the object.
    ReadControls();
    FModels->UpdateInfiniteLayer();
    FModels->UpdateSettings();
    FModels->UpdateFit();
    FModels->UpdateIndicators();
    FModels->UpdateInclination();
    FModels->UpdateVerticalScale();
    FModels->UpdateMeshes();
    // The manager is notified last, when the updates have finished, so it does not react to a
    // half-updated object.
    ChangedInManager();
}

// Checks the picked dataset in three steps and reloads the models from it. When a check fails the
// user gets a message and the object is left as it was, since nothing is written before all three
// have passed.
void TfKvODVModelsEditor::RefreshData()
{
    if (!FModels)
        return;
    // Takes the user to the Data tab and puts the focus on the button for choosing a dataset. It
    // returns nothing, which allows the checks to report and leave in a single return statement.
    auto fail = [this](const QString &AText) {
        AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        pcMain->setCurrentWidget(tsData);
        frDataset->bSelect->setFocus();
    };
    const QString name = frDataset->GetDatasetName();
    if (name.isEmpty())
        return fail(QStringLiteral("Select ODV dataset!"));
    // Null covers both a name that leads to no dataset and a dataset of another type.
    auto *ds = dynamic_cast<TekKvDatasetODV *>(frDataset->Dataset());
    if (!ds)
        return fail(QStringLiteral("Could not find ODV dataset!"));
    if (!ds->GetOnLine())
        return fail(QStringLiteral("Selected ODV dataset is not available!"));
    // Stores the picked dataset's name before the reload that depends on it. All other pending
    // edits in the form are stored along with it.
    ReadControls();
    FModels->RefreshData();
    ChangedInManager();
}

void TfKvODVModelsEditor::ColorScaleClick()
{
    if (!FModels)
        return;
    TqmRegistry *reg = ProgramRegistry();
    const QString key = QStringLiteral("\\GeneralSettings");
    TfColorScaleEditor editor(this);
    // Starts in the folder used last time, or in the current directory when there is no registry
    // or no saved entry.
    editor.SetLastDir(reg ? reg->GetValue(key, QStringLiteral("LastDirColorScale"), QDir::currentPath())
                          : QDir::currentPath());
    editor.SetColorScale(FModels->ColorScale());
    editor.SetMinValue(FModels->MinRho());
    editor.SetMaxValue(FModels->MaxRho());
    TekKvODVModels *models = FModels;
    // Runs on each apply inside the editor, so the models can be recoloured several times before
    // it closes.
    editor.SetOnApply([this, models](QObject *) {
        models->UpdateColors();
        ChangedInManager();
    });
    // Blocks until the editor is closed. Its result is not checked, so the folder is remembered
    // after a cancel as well.
    editor.exec();
    if (reg)
        reg->SetValue(key, QStringLiteral("LastDirColorScale"), editor.LastDir());
}

void TfKvODVModelsEditor::MaterialClick(bool AMeshes)
{
    if (!FModels)
        return;
    // Points at the object's own material rather than a copy, so the editor works on the live
    // settings.
    TGLMaterial *material = AMeshes ? &FModels->MeshesMaterial() : &FModels->StacksMaterial();
    TMaterialPageSet pages;
    pages.insert(TMaterialPages::mpGeneral);
    pages.insert(TMaterialPages::mpFront);
    pages.insert(TMaterialPages::mpBack);
    TfKalvoraMaterialEditor editor(this);
    editor.Materials().Add(material);
    editor.SetPages(pages);
    editor.SetAllowColor(false);
    // After each apply the controls are reloaded, because the blending mode and alpha may have
    // changed and the opacity fields depend on both. Edits elsewhere in the form that have not
    // been applied return to the object's values at the same time.
    editor.OnApply = [this](TfKalvoraMaterialEditor *) {
        FModels->UpdateCommonMaterial();
        InitControls();
    };
    editor.exec();
}

// Registers a factory under the class name, so that an editor can be created for a models object
// without the caller knowing this form's type. It has to run before the first such request.
void InstallODVModelsEditor()
{
    KvObjectEditors().RegisterOf<TekKvODVModels>(QStringLiteral("TekKvODVModels"),
                                                 [](TekKvODVModels *AModels) -> QObject * {
                                                     // Created without an owner; the form deletes itself
                                                     // when closed, so the receiver of the pointer should
                                                     // not delete it after that.
                                                     auto *form = new TfKvODVModelsEditor;
                                                     form->SetKvODVModels(AModels);
                                                     return form;
                                                 });
}

/*
 * Builds a tabbed dialog that edits the settings of one wells object, or of an attribute group
 * whose wells share one set of settings. SetKvWells binds the object and InitControls copies its
 * values into the controls. Edits stay in the controls until Apply, which asks about costly
 * changes in ConfirmRefresh, writes the values back in ReadControls, and then either updates the
 * object in place or reloads its data. For a group, FWells is the primary wells object and
 * ReadControlsAttributeWells repeats its settings on the listed objects, so the group flag, list
 * and group must be set before SetKvWells. The install function at the end registers the forms
 * with the program's object editors.
 */
#include "kvWellsEditor.h"

#include "kvCapabilities.h"
#include "kvDatasetFrames.h"
#include "kvDatasetInfo.h"
#include "kvDatasetWells.h"
#include "kvDatasetWellsFieldInfo.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLabelFrames.h"
#include "kvLog.h"
#include "kvMaterialEditor.h"
#include "kvAttributeGroup.h"
#include "kvObjectEditors.h"
#include "kvSmallForms.h"
#include "kvSource.h"
#include "kvSubObjectsFrame.h"
#include "kvUserQuestion.h"
#include "kvWellFieldForms.h"
#include "kvWells.h"
#include "qmRegistry.h"
#include "qmSymbolsEditor.h"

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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

QDoubleSpinBox *WellsFormFloat(QWidget *AParent, double AMin = -1e9, double AMax = 1e9, double AStep = 1,
                               int ADecimals = 2)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setRange(AMin, AMax);
    e->setSingleStep(AStep);
    e->setDecimals(ADecimals);
    return e;
}

// Integer counterpart of WellsFormFloat, for settings stored as whole numbers that need no
// rounding on the way back. Its range clamps values set by code as well.
QSpinBox *WellsFormInt(QWidget *AParent, int AMin, int AMax)
{
    auto *e = new QSpinBox(AParent);
    e->setRange(AMin, AMax);
    return e;
}

// Display names of every surface object of the scene.
void WellsFormFillSurfaces(QComboBox *ACombo)
{
    // Clearing first lets InitControls run repeatedly without duplicate entries. It also drops the
    // current selection, so the caller must select the fitted surface again afterwards.
    ACombo->clear();
    try {
        std::vector<TekKvObject *> objects;
        // The filter compares the class name, ignoring case, rather than casting, so an object of
        // a derived class that reports another name is not listed.
        TekKalvoraManager::GetKvObjects(objects, [](TekKvObject *o) {
            return o->ClassName().compare(QStringLiteral("TekKvSurface"), Qt::CaseInsensitive) == 0;
        });
        for (TekKvObject *o : objects)
            ACombo->addItem(o->DisplayName());
    } catch (...) {
        // A failure is logged and leaves an empty list instead of a partial one, and the rest of
        // the form still fills. With an empty list the combo's index is -1, which ReadControls
        // writes as an empty surface name.
        LogCaught(QStringLiteral("TfKvWellsEditor"), QStringLiteral("FillSurfaces"));
        ACombo->clear();
    }
}

// The truncation of a whole-number setting typed into a float field.
int WellsFormTrunc(double AValue)
{
    // Cuts toward zero: 7.9 gives 7 and -7.9 gives -7. The callers here pass the "Slices" field,
    // which has no decimals, so its value is already whole and nothing is lost.
    return int(std::trunc(AValue));
}
// Rounds to the nearest whole number, halves away from zero: 7.5 gives 8 and -7.5 gives -8. It
// differs from WellsFormTrunc only for values with a fraction.
int WellsFormRound(double AValue)
{
    return int(std::lround(AValue));
}

// Shared by the questions of ConfirmRefresh. The three answers differ there: Yes requests a
// refresh, No goes on without one for that change, and Cancel stops the whole Apply.
constexpr TMsgDlgButtons WellsFormYesNoCancel{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel};

} // namespace

// The form is usable only after SetKvWells; until then FWells is unset and the button handlers do
// nothing or return early. The controls are built before the registry is handed the form, so it
// meets a complete widget tree.
TfKvWellsEditor::TfKvWellsEditor(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fKvWellsEditor"));
    // Closing the form deletes it, which lets the registered factories hand out a form made with
    // new and keep no pointer. Code must not touch the form after a successful close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Wells"));
    setWindowFlag(Qt::Window);
    BuildControls();
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    // Set after the registry call, so the form opens on its first page whatever that call did to
    // the tabs.
    pcMain->setCurrentIndex(0);
}

TfKvWellsEditor::~TfKvWellsEditor()
{
    // A destructor is noexcept by default, so an exception leaving it would end the program; it is
    // logged here instead. The registry gets the form while its widgets still exist, because Qt
    // deletes the children only after this body has finished.
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
        if (FWells)
            FWells->OnBeforeEditorClose(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvWellsEditor"), QStringLiteral("Destroy"));
    }
}

// Creates the widgets, layouts and connections, and puts no object values in them. It runs once,
// from the constructor, and later methods rely on each control pointer being set here. The
// connected handlers look at FWells when they run, so it may still be unset at this point.
void TfKvWellsEditor::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    pcMain->setUsesScrollButtons(false);
    layout->addWidget(pcMain);
    // Stores the new page in the member passed by reference and also returns it. That allows a
    // layout to be created on the page in one expression, after which the member, such as
    // tsGeneral, is valid as the parent of the controls that follow.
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
        cbFitSurface = new QComboBox(g);
        cbFitActive = new QCheckBox(QStringLiteral("Active"), g);
        cbFitOnlyNull = new QCheckBox(QStringLiteral("Only Wells With Null Elevation"), g);
        gf->addRow(QStringLiteral("Surface:"), cbFitSurface);
        gf->addRow(cbFitActive);
        gf->addRow(cbFitOnlyNull);
        f->addRow(g);
        mRemark = new QPlainTextEdit(tsGeneral);
        f->addRow(QStringLiteral("Remark:"), mRemark);
        frSubObjects = new TfrSubObjectsFrame(tsGeneral);
        f->addRow(frSubObjects);
        // toggled also fires when code changes the box, so this runs while InitControls is still
        // filling the form. UpdateEnabled therefore may only read the state of controls, and
        // InitControls calls it once more at the end.
        connect(cbFitActive, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    }
    // Data
    {
        auto *v = new QVBoxLayout(page(tsData, QStringLiteral("Data"), QStringLiteral("tsData")));
        auto *g = new QGroupBox(QStringLiteral("Well Dataset"), tsData);
        auto *gv = new QVBoxLayout(g);
        frDataset = new TfrKalvoraDataset(g);
        gv->addWidget(frDataset);
        v->addWidget(g);
        bExportReport = new QPushButton(QStringLiteral("Export Report..."), tsData);
        cbMergeLayers = new QCheckBox(QStringLiteral("Merge Adjacent Identical Layers"), tsData);
        bExportNimbora = new QPushButton(QStringLiteral("Export Nimbora File..."), tsData);
        v->addWidget(bExportReport);
        v->addWidget(cbMergeLayers);
        v->addWidget(bExportNimbora);
        v->addStretch();
        // The exports work on the wells object directly, without an Apply first, so edits still
        // pending in the controls are not part of what FWells holds at that moment.
        connect(bExportReport, &QPushButton::clicked, this, [this] {
            if (FWells)
                FWells->ExportReportDialog();
        });
        connect(bExportNimbora, &QPushButton::clicked, this, [this] {
            if (FWells)
                FWells->ExportNimboraFile();
        });
    }
    // Geometry
    {
        auto *v = new QVBoxLayout(page(tsGeometry, QStringLiteral("Geometry"), QStringLiteral("tsGeometry")));
        v->addWidget(
            new QLabel(QStringLiteral("Standard Settings (From High Performance to Many 3D Details)"), tsGeometry));
        auto *ph = new QHBoxLayout;
        bHideIn3D = new QPushButton(QStringLiteral("Hide in 3D "), tsGeometry);
        bPerformance = new QPushButton(QStringLiteral("Performance"), tsGeometry);
        bVisualDetails = new QPushButton(QStringLiteral("Visual Details "), tsGeometry);
        for (QPushButton *b : {bHideIn3D, bPerformance, bVisualDetails})
            ph->addWidget(b);
        v->addLayout(ph);
        auto *ind = new QGroupBox(QStringLiteral("Well Indicators (wells far from camera)"), tsGeometry);
        auto *indf = new QFormLayout(ind);
        seLayersDist = WellsFormFloat(ind, 0, 1e9, 100);
        indf->addRow(QStringLiteral("Layers Visible Distance:"), seLayersDist);
        auto *ch = new QHBoxLayout;
        bIndicatorColor = new QPushButton(QStringLiteral("Color"), ind);
        pIndicatorColor = new QFrame(ind);
        pIndicatorColor->setFrameShape(QFrame::Box);
        pIndicatorColor->setMinimumSize(40, 20);
        // A QFrame has no clicked signal, so the form watches the panel's events itself;
        // eventFilter opens the colour dialog for it, just as the button beside it does.
        pIndicatorColor->installEventFilter(this);
        ch->addWidget(bIndicatorColor);
        ch->addWidget(pIndicatorColor);
        indf->addRow(ch);
        v->addWidget(ind);
        auto *inc = new QGroupBox(QStringLiteral("Inclination"), tsGeometry);
        auto *incl = new QVBoxLayout(inc);
        cbIncActive = new QCheckBox(QStringLiteral("Active"), inc);
        incl->addWidget(cbIncActive);
        v->addWidget(inc);
        auto *vis = new QGroupBox(QStringLiteral("3D Visualization"), tsGeometry);
        auto *visf = new QFormLayout(vis);
        cb3DVisible = new QCheckBox(QStringLiteral("Visible"), vis);
        seRadius = WellsFormFloat(vis, 0, 1e6, 0.5);
        seMaxDist = WellsFormFloat(vis, 0, 1e9, 100);
        // No decimals and a minimum of 3: an object stored with 2 slices is shown as 3, and the
        // next Apply writes 3 back.
        seSlices = WellsFormFloat(vis, 3, 64, 1, 0);
        visf->addRow(cb3DVisible);
        visf->addRow(QStringLiteral("Top Radius:"), seRadius);
        visf->addRow(QStringLiteral("Visible Distance:"), seMaxDist);
        visf->addRow(QStringLiteral("Slices:"), seSlices);
        v->addWidget(vis);
        auto *bottom = new QGroupBox(QStringLiteral("Bottom Layer"), tsGeometry);
        auto *bf = new QFormLayout(bottom);
        seInfiniteThickness = WellsFormFloat(bottom, 0, 1e9);
        bf->addRow(QStringLiteral("Infinite Bottom Layer Thickness:"), seInfiniteThickness);
        v->addWidget(bottom);
        v->addStretch();
        // The three preset buttons only change controls on this page. The object follows at the
        // next Apply, so a preset can still be adjusted, or dropped with Close.
        connect(bHideIn3D, &QPushButton::clicked, this, [this] { HideIn3D(); });
        connect(bPerformance, &QPushButton::clicked, this, [this] { Performance(); });
        connect(bVisualDetails, &QPushButton::clicked, this, [this] { VisualDetails(); });
        connect(bIndicatorColor, &QPushButton::clicked, this,
                [this] { ChooseColor(pIndicatorColor, FIndicatorColor); });
    }
    // Material
    {
        auto *v = new QVBoxLayout(page(tsMaterial, QStringLiteral("Material"), QStringLiteral("tsMaterial")));
        auto *layers = new QGroupBox(QStringLiteral("Layers"), tsMaterial);
        auto *lh = new QHBoxLayout(layers);
        lLayersOpacity = new QLabel(QStringLiteral("Opacity:"), layers);
        seLayersOpacity = WellsFormFloat(layers, 0, 1, 0.1);
        bLayersAdvanced = new QPushButton(QStringLiteral("Advanced..."), layers);
        bSymbols = new QPushButton(QStringLiteral("Symbols..."), layers);
        bShowLegend = new QPushButton(QStringLiteral("Show Legend"), layers);
        for (QWidget *w :
             std::initializer_list<QWidget *>{lLayersOpacity, seLayersOpacity, bLayersAdvanced, bSymbols, bShowLegend})
            lh->addWidget(w);
        v->addWidget(layers);
        auto *screens = new QGroupBox(QStringLiteral("Screens"), tsMaterial);
        auto *sh = new QHBoxLayout(screens);
        lScreensOpacity = new QLabel(QStringLiteral("Opacity:"), screens);
        seScreensOpacity = WellsFormFloat(screens, 0, 1, 0.1);
        bScreensAdvanced = new QPushButton(QStringLiteral("Advanced..."), screens);
        bScreensColor = new QPushButton(QStringLiteral("Color"), screens);
        pScreensColor = new QFrame(screens);
        pScreensColor->setFrameShape(QFrame::Box);
        pScreensColor->setMinimumSize(40, 20);
        pScreensColor->installEventFilter(this);
        for (QWidget *w : std::initializer_list<QWidget *>{lScreensOpacity, seScreensOpacity, bScreensAdvanced,
                                                           bScreensColor, pScreensColor})
            sh->addWidget(w);
        v->addWidget(screens);
        v->addStretch();
        connect(bLayersAdvanced, &QPushButton::clicked, this, [this] { MaterialClick(false); });
        connect(bScreensAdvanced, &QPushButton::clicked, this, [this] { MaterialClick(true); });
        connect(bSymbols, &QPushButton::clicked, this, [this] { SymbolsClick(); });
        // Acts on the object at once and does not wait for Apply, unlike the opacity and colour
        // settings on this page.
        connect(bShowLegend, &QPushButton::clicked, this, [this] {
            if (FWells)
                FWells->SetLegendVisible(true);
        });
        connect(bScreensColor, &QPushButton::clicked, this, [this] { ChooseColor(pScreensColor, FScreensColor); });
    }
    // Screens and water levels share the wedge settings
    auto wedge = [](QWidget *APage, QFormLayout *AForm, QCheckBox *&AVisible, QDoubleSpinBox *&ASlices,
                    QDoubleSpinBox *&ADistance, QDoubleSpinBox *&ARadiusDiff, QDoubleSpinBox *&AThickness,
                    QDoubleSpinBox *&AStart, QDoubleSpinBox *&AStop) {
        // The controls are returned through the reference parameters, so one builder serves two
        // sets of members. The radius difference may be negative while the thickness may not, and
        // the angles accept a full turn in either direction.
        AVisible = new QCheckBox(QStringLiteral("Visible"), APage);
        ASlices = WellsFormFloat(APage, 1, 64, 1, 0);
        ADistance = WellsFormFloat(APage, 0, 1e9, 100);
        ARadiusDiff = WellsFormFloat(APage, -1e6, 1e6, 0.5);
        AThickness = WellsFormFloat(APage, 0, 1e6, 0.5);
        AStart = WellsFormFloat(APage, -360, 360, 10);
        AStop = WellsFormFloat(APage, -360, 360, 10);
        AForm->addRow(AVisible);
        AForm->addRow(QStringLiteral("Slices:"), ASlices);
        AForm->addRow(QStringLiteral("Visible Distance:"), ADistance);
        AForm->addRow(QStringLiteral("Radius Diff.:"), ARadiusDiff);
        AForm->addRow(QStringLiteral("Thickness:"), AThickness);
        AForm->addRow(QStringLiteral("Start Angle:"), AStart);
        AForm->addRow(QStringLiteral("Stop Angle:"), AStop);
    };
    {
        auto *f = new QFormLayout(page(tsScreens, QStringLiteral("Screens"), QStringLiteral("tsScreens")));
        wedge(tsScreens, f, cbScreensVisible, seScreenSlices, seScreenDistance, seScreenRadiusDiff, seScreenThickness,
              seScreenStartAngle, seScreenStopAngle);
        cbScreenDefaults =
            new QCheckBox(QStringLiteral("Show Screens Using Defaults if Top and/or Bottom are Missing."), tsScreens);
        f->addRow(cbScreenDefaults);
        lScreenDefaultOffset = new QLabel(QStringLiteral("Filter Bottom Offset from Well Depth"), tsScreens);
        seScreenDefaultOffset = WellsFormFloat(tsScreens, 0, 1e6, 0.5);
        f->addRow(lScreenDefaultOffset, seScreenDefaultOffset);
        lScreenDefaultLength = new QLabel(QStringLiteral("Filter Length from Existing Top or Bottom"), tsScreens);
        seScreenDefaultLength = WellsFormFloat(tsScreens, 0, 1e6, 0.5);
        f->addRow(lScreenDefaultLength, seScreenDefaultLength);
        // The offset and length fields have a meaning only while this box is checked, and
        // UpdateEnabled follows it.
        connect(cbScreenDefaults, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    }
    {
        auto *f = new QFormLayout(page(tsWaterLevels, QStringLiteral("Water Levels"), QStringLiteral("tsWaterLevels")));
        wedge(tsWaterLevels, f, cbWaterVisible, seWaterSlices, seWaterDistance, seWaterRadiusDiff, seWaterThickness,
              seWaterStartAngle, seWaterStopAngle);
        seWaterHeight = WellsFormFloat(tsWaterLevels, 0, 1e6, 0.5);
        f->addRow(QStringLiteral("Height:"), seWaterHeight);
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
    // Profile
    {
        auto *v = new QVBoxLayout(page(tsProfile, QStringLiteral("Profile"), QStringLiteral("tsProfile")));
        auto *f = new QFormLayout;
        seProWidth = WellsFormFloat(tsProfile, 1, 100, 1, 0);
        f->addRow(QStringLiteral("Width:"), seProWidth);
        v->addLayout(f);
        auto *screens = new QGroupBox(QStringLiteral("Screens"), tsProfile);
        auto *sv = new QVBoxLayout(screens);
        cbProScreens = new QCheckBox(QStringLiteral("Visible"), screens);
        // The two styles exclude each other because radio buttons with the same parent form a
        // group in Qt. InitControls checks just one of them and the other clears itself, so they
        // must keep this common parent.
        rbProSolidLine = new QRadioButton(QStringLiteral("Solid Black Line"), screens);
        rbProCrossHatch = new QRadioButton(QStringLiteral("Cross Hatch"), screens);
        sv->addWidget(cbProScreens);
        sv->addWidget(rbProSolidLine);
        sv->addWidget(rbProCrossHatch);
        v->addWidget(screens);
        auto *water = new QGroupBox(QStringLiteral("Water Level"), tsProfile);
        auto *wv = new QVBoxLayout(water);
        cbProWaterLevel = new QCheckBox(QStringLiteral("Visible"), water);
        cbProWaterLevelLabel = new QCheckBox(QStringLiteral("Label Visible"), water);
        wv->addWidget(cbProWaterLevel);
        wv->addWidget(cbProWaterLevelLabel);
        v->addWidget(water);
        connect(cbProWaterLevel, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
        auto *layers = new QGroupBox(QStringLiteral("Layers"), tsProfile);
        auto *lv = new QVBoxLayout(layers);
        cbProLayersOutline = new QCheckBox(QStringLiteral("Outline"), layers);
        lv->addWidget(cbProLayersOutline);
        v->addWidget(layers);
        // Builds the same visible, height and offset group for three labels and hands the controls
        // back through references. The page layout v is captured by value as a pointer, so it is
        // the same layout in each call.
        auto label = [this, v](const QString &ACaption, QCheckBox *&AVisible, QDoubleSpinBox *&AHeight,
                               QSpinBox *&AOffset) {
            auto *g = new QGroupBox(ACaption, tsProfile);
            auto *lf = new QFormLayout(g);
            AVisible = new QCheckBox(QStringLiteral("Visible"), g);
            AHeight = WellsFormFloat(g, 1, 1000, 1, 0);
            AOffset = WellsFormInt(g, -100000, 100000);
            lf->addRow(AVisible);
            lf->addRow(QStringLiteral("Height:"), AHeight);
            lf->addRow(QStringLiteral("Offset:"), AOffset);
            v->addWidget(g);
            // clicked is sent for user clicks only, not when setChecked is called from code. After
            // filling these boxes, InitControls must therefore call UpdateEnabled itself, or the
            // height and offset fields would keep a stale state.
            connect(AVisible, &QCheckBox::clicked, this, [this] { UpdateEnabled(); });
        };
        label(QStringLiteral("ID Label"), cbProLabelID, seProLabelIDHeight, seProLabelIDOffset);
        label(QStringLiteral("Layer Label"), cbProLabelLayer, seProLabelLayerHeight, seProLabelLayerOffset);
        label(QStringLiteral("Projection Distance Label"), cbProLabelProj, seProLabelProjHeight, seProLabelProjOffset);
        auto *opacity = new QGroupBox(QStringLiteral("Opacity"), tsProfile);
        auto *ol = new QHBoxLayout(opacity);
        seProOpacity = WellsFormFloat(opacity, 0, 1, 0.1);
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
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    // As the default button, OK also answers the Enter key, so Enter applies the form and closes
    // it.
    bOK->setDefault(true);
    for (QPushButton *b : {bApply, bClose, bOK})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // "OK" closes only when every question was answered: a cancelled
    // question keeps the form open, so no edit is silently dropped.
    connect(bOK, &QPushButton::clicked, this, [this] {
        if (Apply())
            close();
    });
    connect(bApply, &QPushButton::clicked, this, [this] { Apply(); });
    // Close does not call Apply, so edits made since the last Apply are dropped without a
    // question.
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    connect(bRefresh, &QPushButton::clicked, this, [this] { RefreshDataClick(); });
}

// Shows a colour on a panel through its palette. Without the auto-fill flag a child widget does
// not paint its own Window colour, and the panel would go on showing its parent's background.
void TfKvWellsEditor::SetPanel(QFrame *APanel, TColor AColor)
{
    QPalette p = APanel->palette();
    p.setColor(QPalette::Window, kv::toQColor(AColor));
    APanel->setPalette(p);
    APanel->setAutoFillBackground(true);
}

// Changes the colour field of the form and its panel together, so what is shown stays equal to
// what ReadControls will write. The wells object itself is not changed here.
void TfKvWellsEditor::ChooseColor(QFrame *APanel, TColor &AColor)
{
    const QColor c = QColorDialog::getColor(kv::toQColor(AColor), this, QString());
    // A cancelled colour dialog returns an invalid colour; leaving here keeps both the field and
    // the panel as they were.
    if (!c.isValid())
        return;
    AColor = kv::fromQColor(c);
    SetPanel(APanel, AColor);
}

bool TfKvWellsEditor::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonRelease) {
        // An event filter sees mouse events before the widget does, and Qt discards them for a
        // disabled widget only later. The enabled test is thus what keeps a disabled panel, such
        // as the screens colour of an attribute well, from opening the dialog.
        if (AObject == pIndicatorColor && pIndicatorColor->isEnabled()) {
            ChooseColor(pIndicatorColor, FIndicatorColor);
            // True marks the event as handled, so the panel gets no further processing of it.
            // Other events go on to the base class.
            return true;
        }
        if (AObject == pScreensColor && pScreensColor->isEnabled()) {
            ChooseColor(pScreensColor, FScreensColor);
            return true;
        }
    }
    return QDialog::eventFilter(AObject, AEvent);
}

// Binds the object and fits the form to its kind. SetIsAttribWellGroup must come before this call:
// for a group, both tests below leave FIsAttribWell false, so the two flags are not both set. The
// object is kept as a plain pointer and must outlive the form's use of it.
void TfKvWellsEditor::SetKvWells(TekKvWells *AWells)
{
    FWells = AWells;
    InitControls();
    FIsAttribWell = false;
    if (auto *ds = dynamic_cast<TekKvDatasetWells *>(frDataset->Dataset()))
        FIsAttribWell = ds->FieldInfoLayers() && ds->FieldInfoLayers()->IsAttributeWell && !FIsAttribWellGroup;
    // The dataset picker does not list the datasets made for attribute
    // wells, so the object's own dataset says as well.
    if (AWells && AWells->IsAttributeWell() && !FIsAttribWellGroup)
        FIsAttribWell = true;
    // Must follow InitControls, which enables the screens opacity field from the blending mode;
    // run earlier, the disabling done for an attribute well would be undone. The step only hides
    // and disables and does not restore anything, so a form should stay with one kind of object.
    AdjustForAttributeWells();
    UpdateCaption();
}

// Copies the object's values into the controls and overwrites whatever they held. It runs at
// binding and again after the material editor applies. Values pass through the range and decimals
// of each field, so a control may show a slightly different number from the stored one.
void TfKvWellsEditor::InitControls()
{
    if (!FWells)
        return;
    TekKvWells &w = *FWells;
    WellsFormFillSurfaces(cbFitSurface);
    eName->setText(w.DisplayName());
    cbVisible->setChecked(w.Visible());
    // The flags ask for a whole-text, case-sensitive match. A name that is not in the list gives
    // -1, which clears the selection instead of leaving the first surface chosen; of equal names,
    // the first is taken.
    cbFitSurface->setCurrentIndex(
        cbFitSurface->findText(w.FitToSurfaceName, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    cbFitActive->setChecked(w.FitToSurface);
    cbFitOnlyNull->setChecked(w.FitToSurfaceOnlyNull);
    mRemark->setPlainText(w.Remark());
    frSubObjects->SetSubObjectsHost(&w);
    frSubObjects->SetSubObjects(w.SubObjects());

    frDataset->InitControls(w.GetDatasetName(), TekKvDatasetType::dstWells);
    cbMergeLayers->setChecked(w.MergeWellLayers);

    seLayersDist->setValue(w.LayersDist);
    FIndicatorColor = w.IndicatorColor;
    SetPanel(pIndicatorColor, FIndicatorColor);
    cbIncActive->setChecked(w.IncActive);
    // This is the visibility of the 3D stacks, kept apart from the object's own Visible on the
    // General page. Either can be off while the other is on.
    cb3DVisible->setChecked(w.GLStacks()->Visible());
    seRadius->setValue(w.Radius);
    seMaxDist->setValue(w.MaxDist);
    seSlices->setValue(w.Slices);
    seInfiniteThickness->setValue(w.InifiniteThickness());

    // Opacity can be edited only while the material blends by transparency. The value is shown in
    // either case and ReadControls writes it back either way, so disabling the field does not lose
    // the alpha.
    const bool layersBlend = w.StacksMaterial().BlendingMode() == TBlendingMode::bmTransparency;
    seLayersOpacity->setValue(w.StacksMaterial().FrontProperties().DiffuseAlpha());
    seLayersOpacity->setEnabled(layersBlend);
    lLayersOpacity->setEnabled(layersBlend);
    const bool screensBlend = w.FilterMaterial().BlendingMode() == TBlendingMode::bmTransparency;
    seScreensOpacity->setValue(w.FilterMaterial().FrontProperties().DiffuseAlpha());
    seScreensOpacity->setEnabled(screensBlend);
    lScreensOpacity->setEnabled(screensBlend);
    // The diffuse colour is split in two: red, green and blue go to FScreensColor and alpha to the
    // opacity field. ReadControls joins them again, so both parts must be loaded here before
    // anything is applied.
    FScreensColor = kv::fromQColor(QColor::fromRgbF(w.FilterMaterial().FrontProperties().Diffuse().r(),
                                                    w.FilterMaterial().FrontProperties().Diffuse().g(),
                                                    w.FilterMaterial().FrontProperties().Diffuse().b()));
    SetPanel(pScreensColor, FScreensColor);

    cbScreensVisible->setChecked(w.FilterVisible);
    seScreenSlices->setValue(w.FilterSlices);
    seScreenDistance->setValue(w.FilterDistance);
    seScreenRadiusDiff->setValue(w.FilterRadiusDiff);
    seScreenThickness->setValue(w.FilterThickness);
    seScreenStartAngle->setValue(w.FilterStartAngle);
    seScreenStopAngle->setValue(w.FilterStopAngle);
    cbScreenDefaults->setChecked(w.FilterUseDefaults);
    seScreenDefaultOffset->setValue(w.FilterDefaultOffset);
    seScreenDefaultLength->setValue(w.FilterDefalutLength);

    cbWaterVisible->setChecked(w.WaterLevelVisible);
    seWaterSlices->setValue(w.WaterLevelSlices);
    seWaterDistance->setValue(w.WaterLevelDistance);
    seWaterRadiusDiff->setValue(w.WaterLevelRadiusDiff);
    seWaterThickness->setValue(w.WaterLevelThickness);
    seWaterStartAngle->setValue(w.WaterLevelStartAngle);
    seWaterStopAngle->setValue(w.WaterLevelStopAngle);
    seWaterHeight->setValue(w.WaterLevelHeight);

    // The label frames receive the object's own settings, not copies. The pointer must be set
    // before the frame's InitControls, and set again whenever another object is bound.
    frLabelTop->Settings = w.LabelTopSettings();
    frLabelTop->InitControls();
    frLabelDepth->Settings = w.LabelLayerSettings();
    frLabelDepth->InitControls();

    seProWidth->setValue(w.ProWidth);
    cbProScreens->setChecked(w.ProFilterVisible);
    (w.ProFilterStyle == TekKvFilterProStyle::pfsCrossHatch ? rbProCrossHatch : rbProSolidLine)->setChecked(true);
    cbProWaterLevel->setChecked(w.WaterLevelProVisible);
    cbProWaterLevelLabel->setChecked(w.ProWaterLevelLabelVisible);
    cbProLayersOutline->setChecked(w.ProLayersOutline);
    cbProLabelID->setChecked(w.ProLabelID);
    // ShownHeight converts for display and StoredHeight converts back in ReadControls. The two
    // must stay paired for each of the three label heights, or opening and applying the form would
    // change them.
    seProLabelIDHeight->setValue(ShownHeight(w.ProLabelIDHeight));
    seProLabelIDOffset->setValue(w.ProLabelIDOffset);
    cbProLabelLayer->setChecked(w.ProLabelLayer);
    seProLabelLayerHeight->setValue(ShownHeight(w.ProLabelLayerHeight));
    seProLabelLayerOffset->setValue(w.ProLabelLayerOffset);
    cbProLabelProj->setChecked(w.ProLabelProj);
    seProLabelProjHeight->setValue(ShownHeight(w.ProLabelProjHeight));
    seProLabelProjOffset->setValue(w.ProLabelProjOffset);
    seProOpacity->setValue(w.ProOpacity);

    frInterpretation->InitControls(FWells);
    // Comes after the last control is filled, since the baseline is read from the controls. Taken
    // earlier, it would hold the previous values and the next Apply would ask about changes nobody
    // made.
    RememberApplied();
    UpdateEnabled();
}

// Keeps the state ConfirmRefresh compares with. It reads the controls rather than the object
// because of rounding: a stored offset of 1.234 shows as 1.23, the baseline is also 1.23, and an
// untouched form asks nothing. Compared with the object, 1.23 against 1.234 would look like an
// edit.
void TfKvWellsEditor::RememberApplied()
{
    FAppliedScreens = cbScreensVisible->isChecked();
    FAppliedDefaults = cbScreenDefaults->isChecked();
    FAppliedDefaultOffset = seScreenDefaultOffset->value();
    FAppliedDefaultLength = seScreenDefaultLength->value();
    FAppliedWater = cbWaterVisible->isChecked();
}

// Derives the enabled state of dependent controls from their check boxes. It changes no values, so
// it can be called at any time, even from signals sent while the form is half filled.
void TfKvWellsEditor::UpdateEnabled()
{
    cbFitOnlyNull->setEnabled(cbFitActive->isChecked());
    const bool defaults = cbScreenDefaults->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{lScreenDefaultOffset, seScreenDefaultOffset,
                                                       lScreenDefaultLength, seScreenDefaultLength})
        w->setEnabled(defaults);
    // For a group, AdjustForAttributeWells has disabled this box and given it its own tooltip.
    // This method also runs on later clicks, so without the test it would enable the box again and
    // replace that text.
    if (!FIsAttribWellGroup) {
        cbProWaterLevelLabel->setEnabled(cbProWaterLevel->isChecked());
        cbProWaterLevelLabel->setToolTip(
            cbProWaterLevel->isChecked() ? QString() : QStringLiteral("Turn on \"Visible\" of the water level first"));
    }
    seProLabelIDHeight->setEnabled(cbProLabelID->isChecked());
    seProLabelIDOffset->setEnabled(cbProLabelID->isChecked());
    seProLabelLayerHeight->setEnabled(cbProLabelLayer->isChecked());
    seProLabelLayerOffset->setEnabled(cbProLabelLayer->isChecked());
    seProLabelProjHeight->setEnabled(cbProLabelProj->isChecked());
    seProLabelProjOffset->setEnabled(cbProLabelProj->isChecked());
}

// Reduces the form to what applies to attribute wells and explains each disabled control in its
// tooltip. Pages are hidden rather than removed, so the tab indexes and the page pointers stay
// valid for the rest of the code.
void TfKvWellsEditor::AdjustForAttributeWells()
{
    if (FIsAttribWellGroup) {
        for (QWidget *p : {tsMaterial, tsScreens, tsWaterLevels})
            pcMain->setTabVisible(pcMain->indexOf(p), false);
        for (QWidget *w : std::initializer_list<QWidget *>{frSubObjects, cbMergeLayers, cbIncActive, cbProWaterLevel,
                                                           cbProWaterLevelLabel, cbProScreens, rbProSolidLine,
                                                           rbProCrossHatch, cbVisible})
            w->setEnabled(false);
        // Set on each well of the group, not on the group as a whole.
        const QString perWell = QStringLiteral("Needs a single wells object: not set for a whole attribute group");
        for (QWidget *w : std::initializer_list<QWidget *>{frSubObjects, cbMergeLayers, cbIncActive, cbProWaterLevel,
                                                           cbProWaterLevelLabel, cbProScreens, rbProSolidLine,
                                                           rbProCrossHatch, cbVisible})
            w->setToolTip(perWell);
    }
    if (FIsAttribWell) {
        // An attribute well keeps the Material page alone. That page must also be made current,
        // since the constructor chose the first tab, which is hidden by this loop.
        for (int i = 0; i < pcMain->count(); ++i)
            pcMain->setTabVisible(i, pcMain->widget(i) == tsMaterial);
        pcMain->setCurrentWidget(tsMaterial);
        for (QWidget *w :
             std::initializer_list<QWidget *>{bScreensAdvanced, bScreensColor, pScreensColor, seScreensOpacity,
                                              lScreensOpacity, bLayersAdvanced, frDataset})
            w->setEnabled(false);
        const QString noScreens = QStringLiteral("Needs wells with screens: an attribute well has none");
        for (QWidget *w : std::initializer_list<QWidget *>{bScreensAdvanced, bScreensColor, pScreensColor,
                                                           seScreensOpacity, lScreensOpacity})
            w->setToolTip(noScreens);
        bLayersAdvanced->setToolTip(QStringLiteral(
            "Needs wells that are not an attribute well: an attribute well is coloured by its attribute values"));
        frDataset->setToolTip(QStringLiteral(
            "Needs wells that are not an attribute well: an attribute well keeps the dataset its group was "
            "made from"));
    }
}

void TfKvWellsEditor::UpdateCaption()
{
    if (FIsAttribWell)
        setWindowTitle(QStringLiteral("Attribute Well"));
    else if (FIsAttribWellGroup)
        setWindowTitle(QStringLiteral("Attribute Group"));
    else
        setWindowTitle(QStringLiteral("Wells"));
}

// Leaves the slices and distances alone, so checking "Visible" again brings back the previous
// display.
void TfKvWellsEditor::HideIn3D()
{
    cb3DVisible->setChecked(false);
}

// Shows few slices and short distances. As in VisualDetails, the layers distance is half the
// maximum distance, here 2500 of 5000, so the layers give way to the indicators well before the
// wells disappear. The radius is not part of either preset.
void TfKvWellsEditor::Performance()
{
    cb3DVisible->setChecked(true);
    seSlices->setValue(3);
    seLayersDist->setValue(2500);
    seMaxDist->setValue(5000);
}

// More than twice the slices of Performance, 7 against 3, and both distances doubled to 5000 and
// 10000.
void TfKvWellsEditor::VisualDetails()
{
    cb3DVisible->setChecked(true);
    seSlices->setValue(7);
    seLayersDist->setValue(5000);
    seMaxDist->setValue(10000);
}

// Writes the controls into the object but starts no update or reload; the caller must do that, as
// Apply and RefreshDataClick do. A setting added to InitControls needs its counterpart here, and
// in ReadControlsAttributeWells too if it applies to groups.
void TfKvWellsEditor::ReadControls()
{
    if (!FWells)
        return;
    TekKvWells &w = *FWells;
    if (FIsAttribWellGroup) {
        // The label frames must be read first: ReadControlsAttributeWells copies the label
        // settings of FWells to the other objects, and would otherwise spread the old ones. The
        // return below keeps the name, visibility and screen settings of the primary object
        // untouched for a group.
        frLabelTop->ReadControls();
        frLabelDepth->ReadControls();
        ReadControlsAttributeWells();
        return;
    }
    w.SetDisplayName(eName->text());
    w.SetVisible(cbVisible->isChecked());
    w.FitToSurfaceName = cbFitSurface->currentIndex() >= 0 ? cbFitSurface->currentText() : QString();
    w.FitToSurface = cbFitActive->isChecked();
    w.FitToSurfaceOnlyNull = cbFitOnlyNull->isChecked();
    w.SetRemark(mRemark->toPlainText());
    w.GLStacks()->SetVisible(cb3DVisible->isChecked());
    w.Radius = seRadius->value();
    w.MaxDist = seMaxDist->value();
    w.Slices = WellsFormTrunc(seSlices->value());
    w.LayersDist = seLayersDist->value();
    w.IndicatorColor = FIndicatorColor;
    w.SetInifiniteThickness(seInfiniteThickness->value());
    w.IncActive = cbIncActive->isChecked();
    w.FilterVisible = cbScreensVisible->isChecked();
    w.FilterSlices = WellsFormRound(seScreenSlices->value());
    w.FilterDistance = seScreenDistance->value();
    w.FilterRadiusDiff = seScreenRadiusDiff->value();
    w.FilterThickness = seScreenThickness->value();
    w.FilterStartAngle = seScreenStartAngle->value();
    w.FilterStopAngle = seScreenStopAngle->value();
    w.FilterUseDefaults = cbScreenDefaults->isChecked();
    w.FilterDefaultOffset = seScreenDefaultOffset->value();
    w.FilterDefalutLength = seScreenDefaultLength->value();
    w.WaterLevelVisible = cbWaterVisible->isChecked();
    w.WaterLevelSlices = WellsFormRound(seWaterSlices->value());
    w.WaterLevelDistance = seWaterDistance->value();
    w.WaterLevelRadiusDiff = seWaterRadiusDiff->value();
    w.WaterLevelThickness = seWaterThickness->value();
    w.WaterLevelStartAngle = seWaterStartAngle->value();
    w.WaterLevelStopAngle = seWaterStopAngle->value();
    w.WaterLevelHeight = seWaterHeight->value();
    frLabelTop->ReadControls();
    frLabelDepth->ReadControls();
    w.SetDatasetName(frDataset->GetDatasetName());
    w.MergeWellLayers = cbMergeLayers->isChecked();
    w.StacksMaterial().FrontProperties().SetDiffuseAlpha(float(seLayersOpacity->value()));
    // The screens colour goes to both faces of the material, each with the opacity as alpha, so
    // the inside and outside of a screen match. For the layers above, only the alpha of the front
    // face is written and the colour is left as it is.
    const QColor screens = kv::toQColor(FScreensColor);
    for (TGLFaceProperties *face : {&w.FilterMaterial().FrontProperties(), &w.FilterMaterial().BackProperties()})
        face->SetDiffuse(osg::Vec4(float(screens.redF()), float(screens.greenF()), float(screens.blueF()),
                                   float(seScreensOpacity->value())));
    w.ProWidth = WellsFormRound(seProWidth->value());
    w.ProFilterVisible = cbProScreens->isChecked();
    w.ProFilterStyle =
        rbProCrossHatch->isChecked() ? TekKvFilterProStyle::pfsCrossHatch : TekKvFilterProStyle::pfsSolidLine;
    w.WaterLevelProVisible = cbProWaterLevel->isChecked();
    w.ProWaterLevelLabelVisible = cbProWaterLevelLabel->isChecked();
    w.ProLayersOutline = cbProLayersOutline->isChecked();
    w.ProLabelID = cbProLabelID->isChecked();
    w.ProLabelIDHeight = StoredHeight(WellsFormRound(seProLabelIDHeight->value()));
    w.ProLabelIDOffset = seProLabelIDOffset->value();
    w.ProLabelLayer = cbProLabelLayer->isChecked();
    w.ProLabelLayerHeight = StoredHeight(WellsFormRound(seProLabelLayerHeight->value()));
    w.ProLabelLayerOffset = seProLabelLayerOffset->value();
    w.ProLabelProj = cbProLabelProj->isChecked();
    w.ProLabelProjHeight = StoredHeight(WellsFormRound(seProLabelProjHeight->value()));
    w.ProLabelProjOffset = seProLabelProjOffset->value();
    w.ProOpacity = seProOpacity->value();
    frInterpretation->ReadControls();
    // The tree displays names and visibility that may just have changed. Both pointers are tested
    // because a program may run without the global object or its manager.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (g->KalvoraManager())
            g->KalvoraManager()->RefreshTree();
}

// Writes the shared settings to each listed object. The controls disabled for groups, such as
// visibility, layer merging and inclination, are not written, so each well keeps its own values.
// It is also called directly by EditAttributeWells, on a form that is not shown.
void TfKvWellsEditor::ReadControlsAttributeWells()
{
    double snapSTD = 0;
    QString snapPrefix;
    // The snap values are read once, before the loop, into locals, so each object gets the same
    // pair.
    frInterpretation->ReadSettings(snapSTD, snapPrefix);
    for (TekKvObject *o : FAttributeWellList) {
        auto *s = dynamic_cast<TekKvCylinderStacks *>(o);
        // The list holds general objects; one that is not a cylinder stack is skipped without an
        // error, and the rest are still written.
        if (!s)
            continue;
        s->FitToSurface = cbFitActive->isChecked();
        s->FitToSurfaceOnlyNull = cbFitOnlyNull->isChecked();
        s->FitToSurfaceName = cbFitSurface->currentIndex() >= 0 ? cbFitSurface->currentText() : QString();
        s->SetRemark(mRemark->toPlainText());
        s->Slices = WellsFormTrunc(seSlices->value());
        s->MaxDist = seMaxDist->value();
        s->Radius = seRadius->value();
        s->LayersDist = seLayersDist->value();
        s->IndicatorColor = FIndicatorColor;
        s->SetInifiniteThickness(seInfiniteThickness->value());
        // The primary object may be in the list itself and already has these settings. For the
        // others the whole label settings are copied by value, so the wells do not share one
        // settings object.
        if (FWells && s != FWells) {
            // EndNodesOnly belongs to the single well. The assignment overwrites it along with the
            // rest, so it is saved before and put back after.
            const bool endNodes = s->LabelTopSettings()->EndNodesOnly;
            *s->LabelTopSettings() = *FWells->LabelTopSettings();
            s->LabelTopSettings()->EndNodesOnly = endNodes;
            *s->LabelLayerSettings() = *FWells->LabelLayerSettings();
        }
        s->StacksMaterial().FrontProperties().SetDiffuseAlpha(float(seLayersOpacity->value()));
        s->ProLayersOutline = cbProLayersOutline->isChecked();
        s->ProWidth = WellsFormRound(seProWidth->value());
        s->ProLabelID = cbProLabelID->isChecked();
        s->ProLabelIDHeight = StoredHeight(WellsFormRound(seProLabelIDHeight->value()));
        s->ProLabelIDOffset = seProLabelIDOffset->value();
        s->ProLabelLayer = cbProLabelLayer->isChecked();
        s->ProLabelLayerHeight = StoredHeight(WellsFormRound(seProLabelLayerHeight->value()));
        s->ProLabelLayerOffset = seProLabelLayerOffset->value();
        s->ProLabelProj = cbProLabelProj->isChecked();
        s->ProLabelProjHeight = StoredHeight(WellsFormRound(seProLabelProjHeight->value()));
        s->ProLabelProjOffset = seProLabelProjOffset->value();
        s->ProOpacity = seProOpacity->value();
        // Snapping is an optional interface, so it is asked of the object itself, and objects
        // without it are passed over.
        if (auto *snap = dynamic_cast<IekKvSnappable *>(o)) {
            snap->SetSnapSTD(snapSTD);
            snap->SetSnapPrefix(snapPrefix);
        }
    }
}

// Decides whether the pending edits need a data reload, leaving the answer in FMustRefresh, and
// returns false only when the user cancels. It must run before ReadControls, while the object
// still holds the old values. The questions add up: Yes for screens and No for water levels
// refreshes the data, with the water box unchecked again.
bool TfKvWellsEditor::ConfirmRefresh(bool AAsk)
{
    // Reset on each call, so a Yes from an earlier Apply cannot cause another reload.
    FMustRefresh = false;
    if (!AAsk || !FWells)
        return true;
    // Brings the page and control in question to the front before asking, so the user sees which
    // setting is meant.
    auto ask = [this](QWidget *APage, QWidget *AControl, const QString &AText) {
        pcMain->setCurrentWidget(APage);
        AControl->setFocus();
        return AskUser(AText, TMsgDlgType::mtConfirmation, WellsFormYesNoCancel);
    };
    // Asks only when screens are switched on since the last applied state. Switching them off
    // needs no new data and passes without a question.
    if (cbScreensVisible->isChecked() && !FAppliedScreens) {
        const TModalResult r = ask(tsScreens, cbScreensVisible,
                                   QStringLiteral("Data must be refreshed when adding screens\rThis may be very slow "
                                                  "for certain data sources.\r\rDo you still want to add screens?"));
        if (r == TModalResult::mrCancel)
            return false;
        if (r == TModalResult::mrYes)
            FMustRefresh = true;
        else
            cbScreensVisible->setChecked(false);
    }
    // The box is tested again because a No above has just cleared it, and the defaults do not
    // matter while screens are hidden. The exact comparison of floats works here since both sides
    // come from the same rounded spin boxes.
    if (cbScreensVisible->isChecked()
        && (cbScreenDefaults->isChecked() != FAppliedDefaults || seScreenDefaultOffset->value() != FAppliedDefaultOffset
            || seScreenDefaultLength->value() != FAppliedDefaultLength)) {
        const TModalResult r =
            ask(tsScreens, cbScreenDefaults,
                QStringLiteral("Data must be refreshed when changing the filter default settings!\rThis may be very "
                               "slow for certain data sources.\r\rDo you still want to change settings?"));
        if (r == TModalResult::mrCancel)
            return false;
        if (r == TModalResult::mrYes)
            FMustRefresh = true;
    }
    // Like the screens, water levels are asked about only when switched on. Any answer other than
    // Yes or Cancel clears the box, so the later ReadControls does not turn on a display without
    // its data.
    if (cbWaterVisible->isChecked() && !FAppliedWater) {
        const TModalResult r =
            ask(tsWaterLevels, cbWaterVisible,
                QStringLiteral("Data must be refreshed when adding water level!\rThis may be very slow for certain "
                               "data sources.\r\rDo you still want to add water levels?"));
        if (r == TModalResult::mrCancel)
            return false;
        if (r == TModalResult::mrYes)
            FMustRefresh = true;
        else
            cbWaterVisible->setChecked(false);
    }
    // Compared with the object rather than a remembered value, and in both directions, because
    // merging and splitting layers each need the data read again. A No puts the box back to the
    // object's setting.
    if (cbMergeLayers->isChecked() != FWells->MergeWellLayers) {
        const TModalResult r =
            ask(tsData, cbMergeLayers,
                QStringLiteral("Data must be refreshed when changing layer merge strategy!\rWould you like to refresh "
                               "now?"));
        if (r == TModalResult::mrCancel)
            return false;
        if (r == TModalResult::mrYes)
            FMustRefresh = true;
        else
            cbMergeLayers->setChecked(FWells->MergeWellLayers);
    }
    return true;
}

// Checks that a refresh can work: a dataset is named, it exists as a wells dataset, and it is
// online. The order matters, as each test relies on the one before; the first failure is reported
// and ends the check.
bool TfKvWellsEditor::ValidateDataset()
{
    // Returns false itself so that each test can report and leave in one statement. The Data page
    // is shown first, since focus cannot go to a button on a hidden page.
    auto fail = [this](const QString &AText) {
        pcMain->setCurrentWidget(tsData);
        frDataset->bSelect->setFocus();
        AskUser(AText, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return false;
    };
    if (frDataset->GetDatasetName().isEmpty())
        return fail(QStringLiteral("Select well dataset!"));
    auto *ds = dynamic_cast<TekKvDatasetWells *>(frDataset->Dataset());
    if (!ds)
        return fail(QStringLiteral("Could not find well dataset!"));
    if (!ds->GetOnLine())
        return fail(QStringLiteral("Selected well dataset is not available!"));
    return true;
}

// Tells the manager that an object changed. It does nothing in a program without a global object
// or manager, so callers need no test of their own.
void TfKvWellsEditor::ChangedInManager(TekKvObject *AObject)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (g->KalvoraManager())
            g->KalvoraManager()->ObjectChanged(AObject);
}

// True means the form may close, which is also the case when no object is bound. False means a
// question was cancelled or the dataset cannot be refreshed, and the OK button then leaves the
// form open.
bool TfKvWellsEditor::Apply()
{
    if (!FWells)
        return true;
    if (!ConfirmRefresh(true))
        return false;
    ReadControls();
    // Without a refresh the object is brought up to date from the data it already has. A refresh
    // first needs a usable dataset. The new baseline is remembered only on the two paths that
    // succeed.
    if (!FMustRefresh) {
        FWells->UpdateInfiniteLayer();
        FWells->UpdateSettings();
        FWells->UpdateFit();
        FWells->UpdateInclination();
        FWells->UpdateVerticalScale();
        ChangedInManager(FWells);
        RememberApplied();
    } else if (ValidateDataset()) {
        FWells->RefreshData();
        ChangedInManager(FWells);
        RememberApplied();
    } else {
        // The message is shown; the form stays open for another dataset.
        return false;
    }
    // The primary object was handled above; the same updates now follow for the listed objects,
    // whose settings ReadControls wrote through ReadControlsAttributeWells.
    if (FIsAttribWellGroup)
        for (TekKvObject *o : FAttributeWellList) {
            auto *s = dynamic_cast<TekKvCylinderStacks *>(o);
            if (!s)
                continue;
            s->UpdateInfiniteLayer();
            s->UpdateSettings();
            s->UpdateFit();
            s->UpdateVerticalScale();
            ChangedInManager(s);
        }
    return true;
}

// Reloads on request and asks no questions, since the refresh they warn about is what the user
// chose. The dataset is checked before ReadControls, so after a failed check the object still has
// its old settings. RememberApplied then keeps the next Apply from asking about changes this
// reload already covered.
void TfKvWellsEditor::RefreshDataClick()
{
    if (!FWells || !ValidateDataset())
        return;
    ReadControls();
    FWells->RefreshData();
    ChangedInManager(FWells);
    RememberApplied();
}

void TfKvWellsEditor::SymbolsClick()
{
    if (!FWells)
        return;
    TqmRegistry *reg = ProgramRegistry();
    const QString key = QStringLiteral("\\GeneralSettings");
    // Called before SymbolsSource() is read below, so the editor starts from the current source.
    FWells->UpdateSymbolsSource();
    TfSymbolsEditor editor(this);
    editor.setWindowTitle(QStringLiteral("Symbol List Editor"));
    // Without a registry the current directory is used. With one, the current directory is the
    // default passed for the remembered path.
    editor.SetLastDir(reg ? reg->GetValue(key, QStringLiteral("LastDirSymbols"), QDir::currentPath())
                          : QDir::currentPath());
    editor.SetSymbols(FWells->Symbols());
    editor.SetSymbolsSource(FWells->SymbolsSource());
    TekKvWells *wells = FWells;
    // Runs at each Apply in the symbol editor, while that dialog is still open. The lambda holds
    // its own copy of the wells pointer, so it works on the object the editor was opened for.
    editor.SetOnApply([this, wells](QObject *) {
        wells->UpdateColors();
        wells->UpdateCommonMaterial();
        wells->UpdateSymbolsSource();
        ChangedInManager(wells);
    });
    editor.exec();
    // The directory is stored however the dialog was closed, so a folder visited before a Cancel
    // is remembered too.
    if (reg)
        reg->SetValue(key, QStringLiteral("LastDirSymbols"), editor.LastDir());
}

// Opens the material editor for the screens (true) or the layers (false). The editor is given the
// address of the object's own material, not a copy, and colour editing is allowed for the screens
// alone.
void TfKvWellsEditor::MaterialClick(bool AScreens)
{
    if (!FWells)
        return;
    TGLMaterial *material = AScreens ? &FWells->FilterMaterial() : &FWells->StacksMaterial();
    TMaterialPageSet pages;
    pages.insert(TMaterialPages::mpGeneral);
    pages.insert(TMaterialPages::mpFront);
    pages.insert(TMaterialPages::mpBack);
    TfKalvoraMaterialEditor editor(this);
    editor.setWindowTitle(QStringLiteral("Advanced Material Properties"));
    editor.Materials().Add(material);
    editor.SetPages(pages);
    editor.SetAllowColor(AScreens);
    editor.OnApply = [this](TfKalvoraMaterialEditor *) {
        FWells->UpdateCommonMaterial();
        // The editor may have changed the blending mode, opacity or colour. The controls are
        // loaded again because ReadControls would otherwise write their old opacity and colour
        // back over the new material at the next Apply.
        InitControls();
    };
    editor.exec();
}

// The base constructor has already built the controls. What is special to a group is set later
// through the setters and SetKvWells.
TfKvAttributeWellsEditor::TfKvAttributeWellsEditor(QWidget *AOwner) : TfKvWellsEditor(AOwner)
{
    setObjectName(QStringLiteral("fKvAttributeWellsEditor"));
    pcMain->setCurrentIndex(0);
}

// Tells the group that its editor is closing. This body runs before the base destructor, so the
// group is told before the primary wells object, and errors are logged for the same reason as
// there.
TfKvAttributeWellsEditor::~TfKvAttributeWellsEditor()
{
    try {
        if (FAttributeGroup)
            FAttributeGroup->OnBeforeEditorClose(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvAttributeWellsEditor"), QStringLiteral("Destroy"));
    }
}

// SetAttributeGroup must come first, because the base call fills the name field with the primary
// object's name and this one replaces it with the group's. The field is only for display:
// ReadControls does not write a name for a group.
void TfKvAttributeWellsEditor::SetKvWells(TekKvWells *AWells)
{
    TfKvWellsEditor::SetKvWells(AWells);
    if (FAttributeGroup)
        eName->setText(FAttributeGroup->DisplayName());
    eName->setEnabled(false);
}

// Lets the user edit the field mapping of the group's wells dataset, then applies it and writes
// the primary object's settings to the group's objects. It returns true only after an accepted
// dialog; a null group or a Cancel gives false.
bool EditAttributeWells(TekKvAttributeGroup *AGroup, QWidget *AOwner)
{
    if (!AGroup)
        return false;
    TekKvDatasetWells *wells = AGroup->BeginEditAttributeWells();
    TDatasetAttribWellGroupEditor editor(
        AOwner, wells, wells->SourceInfoLayers()->TableName,
        [AGroup](const TekKvDatasetWellsLayerFieldInfo &AMap) { AGroup->LayerFieldsUpdated(AMap); });
    if (editor.exec() != QDialog::Accepted)
        return false;
    // The group supplies the primary object and the object list to the callback. Going through the
    // form reuses its copying rules, including the per-well EndNodesOnly, so the two ways of
    // editing a group cannot drift apart.
    AGroup->ApplyAttributeChanges([AGroup](TekKvWells *APrimary, const std::vector<TekKvObject *> &AObjects) {
        // The group's form, never shown, writes the primary's settings to all.
        TfKvAttributeWellsEditor form;
        // The flag, list and group come before SetKvWells, which reads the flag and the group, and
        // the list must be in place for the write at the end. The form lives on the stack despite
        // its delete-on-close attribute, so it must not be shown or closed here.
        form.SetIsAttribWellGroup(true);
        form.SetAttributeWellList(AObjects);
        form.SetAttributeGroup(AGroup);
        form.SetKvWells(APrimary);
        form.ReadControlsAttributeWells();
    });
    AGroup->AfterAttributeChanges();
    return true;
}

// Makes attribute wells available as a capability and registers a form factory for each of the two
// classes. It has to run before a program asks for these editors.
void InstallWellsEditor()
{
    KvCapabilities().Provide(QString::fromLatin1(kvcap::AttributeWells));
    // The group's form: the primary wells object's settings, written to all.
    KvObjectEditors().RegisterOf<TekKvAttributeGroup>(QStringLiteral("TekKvAttributeGroup"),
                                                      [](TekKvAttributeGroup *AGroup) -> QObject * {
                                                          TekKvWells *primary = AGroup->GetPrimaryWells();
                                                          std::vector<TekKvObject *> list;
                                                          AGroup->GetAttributeWellsInGroup(list, false);
                                                          // The form is made without an owner and returned to
                                                          // the caller; its delete-on-close attribute frees it
                                                          // when the user closes it. The setters follow the
                                                          // same order as in EditAttributeWells.
                                                          auto *form = new TfKvAttributeWellsEditor;
                                                          form->SetIsAttribWellGroup(true);
                                                          form->SetAttributeWellList(list);
                                                          form->SetAttributeGroup(AGroup);
                                                          form->SetKvWells(primary);
                                                          return form;
                                                      });
    // A wells object, including a single attribute well, gets the plain form. SetKvWells
    // recognises the attribute well by itself, so no flag is set here.
    KvObjectEditors().RegisterOf<TekKvWells>(QStringLiteral("TekKvWells"), [](TekKvWells *AWells) -> QObject * {
        auto *form = new TfKvWellsEditor;
        form->SetKvWells(AWells);
        return form;
    });
}

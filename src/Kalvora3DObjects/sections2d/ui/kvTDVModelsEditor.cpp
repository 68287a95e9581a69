/*
 * Moves values both ways between one sections object and a tabbed dialog: InitControls copies the
 * object into the widgets and ApplyControls copies them back. Apply and RefreshData wrap that copy
 * with the updates the object needs afterwards and end in Changed, which notifies the manager.
 * UpdateEnabledControls greys out fields according to the chosen mesh mode and the dataset's
 * source mode. The widgets must be built before anything else runs, because they are used without
 * null checks, whereas the methods that read or write the object return early when none is set.
 */
#include "kvTDVModelsEditor.h"
#include "kvObjectEditors.h"

#include "kvDatasetFrames.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvMaterialEditor.h"
#include "kvSmallForms.h"
#include "kvTDVModels.h"
#include "kvUserQuestion.h"
#include "qmColorScaleEditor.h"
#include "qmRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The limits apply to stored values as well as typed ones: setValue clamps to the range and rounds
// to ADecimals places, and ApplyControls writes back what the box then holds. With the default two
// places a stored 0.333 is shown, and applied, as 0.33.
QDoubleSpinBox *FloatEdit(QWidget *AParent, double AMin, double AMax, double AStep, int ADecimals = 2)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setRange(AMin, AMax);
    e->setSingleStep(AStep);
    e->setDecimals(ADecimals);
    return e;
}

// Display names of every surface object of the scene; the list stays as it
// was when they cannot be gathered.
void FillSurfaces(QComboBox *ACombo)
{
    // Names are collected in a local list, so the combo box is not touched until the whole query
    // has succeeded.
    QStringList names;
    try {
        std::vector<TekKvObject *> objects;
        TekKalvoraManager::GetKvObjects(objects, [](TekKvObject *o) {
            return o->ClassName().compare(QStringLiteral("TekKvSurface"), Qt::CaseInsensitive) == 0;
        });
        for (TekKvObject *o : objects)
            names << o->DisplayName();
    } catch (...) {
        LogCaught(QStringLiteral("TfKvTDVModelsEditor"), QStringLiteral("FillSurfaces"));
        return;
    }
    // Clearing drops the current selection, so the caller has to choose the index again
    // afterwards, as InitControls does.
    ACombo->clear();
    ACombo->addItems(names);
}

} // namespace

TfKvTDVModelsEditor::TfKvTDVModelsEditor(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fKvTDVModelsEditor"));
    // Closing destroys the form, so it has to be created with new. The OK handler therefore
    // applies the values first and closes last.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("TDV Models (2D Geophysics)"));
    setWindowFlag(Qt::Window);
    BuildControls();
    // Restoring the stored form state needs the widgets, so it follows BuildControls. The first
    // page is selected after it, so the form opens there whatever the restore did.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    pcMain->setCurrentIndex(0);
}

TfKvTDVModelsEditor::~TfKvTDVModelsEditor()
{
    // The child widgets still exist here, because QWidget's destructor deletes them later, so the
    // form's state can still be saved. The catch-all is needed because an exception leaving a
    // destructor would end the program.
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
        if (FModels)
            FModels->OnBeforeEditorClose(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvTDVModelsEditor"), QStringLiteral("Destroy"));
    }
}

void TfKvTDVModelsEditor::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    layout->addWidget(pcMain);
    // Stores the new page in the member passed by reference before returning it. The blocks below
    // rely on this: once the layout line has run, tsGeneral and its siblings are valid parents for
    // the controls that follow.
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
        seMaxDist = FloatEdit(tsGeneral, 0, 1e9, 100);
        f->addRow(QStringLiteral("Visible Distance:"), seMaxDist);
        auto *g = new QGroupBox(QStringLiteral("Fit To Surface"), tsGeneral);
        auto *gf = new QFormLayout(g);
        cbFitSurface = new QComboBox(g);
        cbFitActive = new QCheckBox(QStringLiteral("Active"), g);
        gf->addRow(QStringLiteral("Surface:"), cbFitSurface);
        gf->addRow(cbFitActive);
        f->addRow(g);
    }
    // Data
    {
        auto *v = new QVBoxLayout(page(tsData, QStringLiteral("Data"), QStringLiteral("tsData")));
        gbDataset = new QGroupBox(QStringLiteral("TDV Models Dataset"), tsData);
        auto *gv = new QVBoxLayout(gbDataset);
        frDataset = new TfrKalvoraDataset(gbDataset);
        gv->addWidget(frDataset);
        v->addWidget(gbDataset);
        v->addStretch();
    }
    // Geometry
    {
        auto *f = new QFormLayout(page(tsGeometry, QStringLiteral("Geometry"), QStringLiteral("tsGeometry")));
        rbMeshCells = new QRadioButton(QStringLiteral("Fence Mode Cells."), tsGeometry);
        rbMeshTriangles = new QRadioButton(QStringLiteral("Fence Mode Smooth."), tsGeometry);
        // The group makes the two modes exclude each other and is owned by the page.
        // UpdateEnabledControls and ApplyControls depend on at most one of them being checked.
        auto *modes = new QButtonGroup(tsGeometry);
        modes->addButton(rbMeshCells);
        modes->addButton(rbMeshTriangles);
        f->addRow(rbMeshCells);
        f->addRow(rbMeshTriangles);
        lSmoothFactor = new QLabel(QStringLiteral("Smooth Factor"), tsGeometry);
        seSmoothFactor = FloatEdit(tsGeometry, 0, 1e6, 0.5);
        f->addRow(lSmoothFactor, seSmoothFactor);
        lCellWidth = new QLabel(QStringLiteral("Cell Width"), tsGeometry);
        seCellWidth = FloatEdit(tsGeometry, 0.01, 1e9, 1);
        f->addRow(lCellWidth, seCellWidth);
        lCellHeigth = new QLabel(QStringLiteral("Cell Height"), tsGeometry);
        seCellHeigth = FloatEdit(tsGeometry, 0.01, 1e9, 1);
        f->addRow(lCellHeigth, seCellHeigth);
        // The clicked signal fires for user action but not for setChecked, so InitControls has to
        // call UpdateEnabledControls itself after setting the buttons.
        connect(rbMeshCells, &QRadioButton::clicked, this, [this] { UpdateEnabledControls(); });
        connect(rbMeshTriangles, &QRadioButton::clicked, this, [this] { UpdateEnabledControls(); });
    }
    // Material
    {
        auto *v = new QVBoxLayout(page(tsMaterial, QStringLiteral("Material"), QStringLiteral("tsMaterial")));
        auto *g = new QGroupBox(QStringLiteral("Properties"), tsMaterial);
        auto *h = new QHBoxLayout(g);
        lOpacity = new QLabel(QStringLiteral("Opacity:"), g);
        seOpacity = FloatEdit(g, 0, 1, 0.1);
        bMaterial = new QPushButton(QStringLiteral("Advanced..."), g);
        h->addWidget(lOpacity);
        h->addWidget(seOpacity);
        h->addWidget(bMaterial);
        v->addWidget(g);
        auto *b = new QHBoxLayout;
        bColorScale = new QPushButton(QStringLiteral("Color Scale..."), tsMaterial);
        bLegend = new QPushButton(QStringLiteral("Show Legend"), tsMaterial);
        b->addWidget(bColorScale);
        b->addWidget(bLegend);
        v->addLayout(b);
        v->addStretch();
        connect(bMaterial, &QPushButton::clicked, this, [this] { MaterialClick(); });
        connect(bColorScale, &QPushButton::clicked, this, [this] { ColorScaleClick(); });
        // The button exists as soon as the form is built, possibly before an object has been set,
        // hence the test.
        connect(bLegend, &QPushButton::clicked, this, [this] {
            if (FModels)
                FModels->SetLegendVisible(true);
        });
    }
    // Profile
    {
        auto *f = new QFormLayout(page(tsProfile, QStringLiteral("Profile"), QStringLiteral("tsProfile")));
        lProPercentFill = new QLabel(QStringLiteral("Percent Fill:"), tsProfile);
        // Whole numbers from 10 to 150 in steps of 10; a stored value outside that range is shown,
        // and later applied, as the nearest limit.
        seProPercentFill = FloatEdit(tsProfile, 10, 150, 10, 0);
        f->addRow(lProPercentFill, seProPercentFill);
        lProOpacity = new QLabel(QStringLiteral("Opacity:"), tsProfile);
        seProOpacity = FloatEdit(tsProfile, 0, 1, 0.1);
        f->addRow(lProOpacity, seProOpacity);
    }

    auto *buttons = new QHBoxLayout;
    bRefreshData = new QPushButton(QStringLiteral("Refresh Data..."), this);
    buttons->addWidget(bRefreshData);
    buttons->addStretch();
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    for (QPushButton *b : {bApply, bClose, bOK})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(bOK, &QPushButton::clicked, this, [this] {
        Apply();
        close();
    });
    connect(bApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    connect(bRefreshData, &QPushButton::clicked, this, [this] { RefreshData(); });
}

void TfKvTDVModelsEditor::SetKvTDVModels(TekKvTDVModels *AModels)
{
    // The source mode must be known before InitControls runs, because that ends in
    // UpdateEnabledControls, which tests it. Without an object or a dataset it is smtNone, which
    // keeps the cell size fields disabled.
    FModels = AModels;
    TekKvDatasetTDV *ds = FModels ? FModels->Dataset() : nullptr;
    FSourceMode = ds ? ds->SourceMode() : TekKvSourceModeTDV::smtNone;
    InitControls();
}

void TfKvTDVModelsEditor::InitControls()
{
    if (!FModels)
        return;
    TekKvTDVModels &m = *FModels;
    // The list has to be filled before the stored surface name is looked up in it below.
    FillSurfaces(cbFitSurface);
    eName->setText(m.DisplayName());
    cbVisible->setChecked(m.Visible());
    seMaxDist->setValue(m.MaxDist);
    // MatchFixedString compares without regard to case. A name that is not in the list gives -1,
    // which leaves the box without a selection; ApplyControls turns that into an empty name.
    cbFitSurface->setCurrentIndex(cbFitSurface->findText(m.FitToSurfaceName, Qt::MatchFixedString));
    cbFitActive->setChecked(m.FitToSurface);
    frDataset->InitControls(m.DatasetName(), TekKvDatasetType::dstTDV);
    // A stored geometry other than cells (also the old 0) is the smooth mesh.
    (m.Geometry == TekKvTDVGeometry::tgmMeshCells ? rbMeshCells : rbMeshTriangles)->setChecked(true);
    seSmoothFactor->setValue(m.SmoothFactor);
    seCellWidth->setValue(m.FixedCellWidth);
    seCellHeigth->setValue(m.FixedCellHeigth);
    seOpacity->setValue(m.Material().FrontProperties().DiffuseAlpha());
    // The opacity box can be edited only while the material blends by transparency. The mode can
    // change in the material window, which is why MaterialClick calls InitControls again after an
    // apply.
    const bool blend = m.Material().BlendingMode() == TBlendingMode::bmTransparency;
    seOpacity->setEnabled(blend);
    lOpacity->setEnabled(blend);
    seProPercentFill->setValue(m.ProPercentFill);
    seProOpacity->setValue(m.ProOpacity);
    UpdateEnabledControls();
}

void TfKvTDVModelsEditor::UpdateEnabledControls()
{
    // Three cases result. Cells with a tabular source enable the cell size and the profile fields;
    // cells with another source enable the profile fields alone; the smooth mesh enables just the
    // smooth factor. Disabled fields keep their values, and ApplyControls still writes them.
    const bool cells = rbMeshCells->isChecked();
    lSmoothFactor->setEnabled(rbMeshTriangles->isChecked());
    seSmoothFactor->setEnabled(rbMeshTriangles->isChecked());
    const bool fixed = cells && FSourceMode == TekKvSourceModeTDV::smtTabular;
    // Labels and spin boxes are cast to QWidget because a braced list in a range-for needs one
    // common element type.
    for (QWidget *w : {static_cast<QWidget *>(lCellWidth), static_cast<QWidget *>(seCellWidth),
                       static_cast<QWidget *>(lCellHeigth), static_cast<QWidget *>(seCellHeigth)})
        w->setEnabled(fixed);
    for (QWidget *w : {static_cast<QWidget *>(lProPercentFill), static_cast<QWidget *>(seProPercentFill),
                       static_cast<QWidget *>(lProOpacity), static_cast<QWidget *>(seProOpacity)})
        w->setEnabled(cells);
}

void TfKvTDVModelsEditor::ApplyControls()
{
    if (!FModels)
        return;
    TekKvTDVModels &m = *FModels;
    m.SetDisplayName(eName->text());
    m.SetVisible(cbVisible->isChecked());
    m.MaxDist = seMaxDist->value();
    // An index of -1 means that no surface is selected, and it is stored as an empty name.
    m.FitToSurfaceName = cbFitSurface->currentIndex() >= 0 ? cbFitSurface->currentText() : QString();
    m.FitToSurface = cbFitActive->isChecked();
    m.SetDatasetName(frDataset->GetDatasetName());
    // With neither button checked the stored geometry stays as it is. InitControls checks one of
    // the two, so this matters only before the controls have been filled.
    if (rbMeshCells->isChecked())
        m.Geometry = TekKvTDVGeometry::tgmMeshCells;
    else if (rbMeshTriangles->isChecked())
        m.Geometry = TekKvTDVGeometry::tgmMeshTriangles;
    m.SmoothFactor = seSmoothFactor->value();
    m.FixedCellWidth = seCellWidth->value();
    m.FixedCellHeigth = seCellHeigth->value();
    m.Material().FrontProperties().SetDiffuseAlpha(float(seOpacity->value()));
    m.ProPercentFill = seProPercentFill->value();
    m.ProOpacity = seProOpacity->value();
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (g->KalvoraManager())
            g->KalvoraManager()->RefreshTree();
}

void TfKvTDVModelsEditor::Changed()
{
    // Both the global object and its manager may be absent, in which case the change goes
    // unannounced.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (g->KalvoraManager())
            g->KalvoraManager()->ObjectChanged(FModels);
}

void TfKvTDVModelsEditor::Apply()
{
    if (!FModels)
        return;
    // The name must be copied before ApplyControls overwrites it, otherwise a change of dataset
    // could not be detected. UpdateOnline is called only for such a change, and before the fit,
    // scale, geometry and material updates.
    const QString oldDataset = FModels->DatasetName();
    ApplyControls();
    const bool datasetChanged = FModels->DatasetName() != oldDataset;
    if (datasetChanged)
        FModels->UpdateOnline();
    FModels->UpdateFit();
    FModels->UpdateVerticalScale();
    FModels->UpdateGeometry();
    FModels->UpdateMaterial();
    // Sections already shown stay until "Refresh Data...". An object that
    // shows none yet (a new one) reads the dataset just chosen.
    if (datasetChanged && FModels->ModelCount() == 0 && !FModels->DatasetName().isEmpty())
        FModels->RefreshData();
    Changed();
}

bool TfKvTDVModelsEditor::ValidateDataset()
{
    // Shows the data page before focusing its select button, so that the user sees the control to
    // correct behind the message. It returns false so that each check can report and leave in one
    // statement.
    auto fail = [this](const QString &AText) {
        pcMain->setCurrentWidget(tsData);
        frDataset->bSelect->setFocus();
        AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    };
    // The checks run from name to type to availability, each needing the one before. They look at
    // the choice in the dataset frame and not at the object, so they can run before anything is
    // applied.
    if (frDataset->GetDatasetName().isEmpty())
        return fail(QStringLiteral("Select TDV dataset!"));
    auto *ds = dynamic_cast<TekKvDatasetTDV *>(frDataset->Dataset());
    if (!ds)
        return fail(QStringLiteral("Could not find TDV dataset!"));
    if (!ds->GetOnLine())
        return fail(QStringLiteral("Selected TDV dataset is not available!"));
    return true;
}

void TfKvTDVModelsEditor::RefreshData()
{
    // Validation comes before ApplyControls, so a rejected dataset leaves the object unchanged.
    if (!FModels || !ValidateDataset())
        return;
    const QString oldDataset = FModels->DatasetName();
    ApplyControls();
    // A newly chosen dataset goes through UpdateOnline before its data is read.
    if (FModels->DatasetName() != oldDataset)
        FModels->UpdateOnline();
    FModels->RefreshData();
    Changed();
}

void TfKvTDVModelsEditor::MaterialClick()
{
    if (!FModels)
        return;
    TMaterialPageSet pages;
    pages.insert(TMaterialPages::mpGeneral);
    pages.insert(TMaterialPages::mpFront);
    pages.insert(TMaterialPages::mpBack);
    TfKalvoraMaterialEditor editor(this);
    // The editor receives a pointer to the object's own material, so the object must outlive the
    // modal exec below.
    editor.Materials().Add(&FModels->Material());
    editor.SetPages(pages);
    editor.SetAllowColor(false);
    // Runs on each apply while the window is still open. InitControls then reloads the opacity and
    // its enabled state from the material; it refills the other controls too, so entries not yet
    // applied give way to the object's values.
    editor.OnApply = [this](TfKalvoraMaterialEditor *) {
        FModels->UpdateGeometry();
        FModels->UpdateMaterial();
        Changed();
        InitControls();
    };
    editor.exec();
}

void TfKvTDVModelsEditor::ColorScaleClick()
{
    if (!FModels)
        return;
    TqmRegistry *reg = ProgramRegistry();
    const QString key = QStringLiteral("\\GeneralSettings");
    TfColorScaleEditor editor(this);
    // The folder last used for colour scales is kept in the registry under a general key, with the
    // current directory as the fallback.
    editor.SetLastDir(reg ? reg->GetValue(key, QStringLiteral("LastDirColorScale"), QDir::currentPath())
                          : QDir::currentPath());
    editor.SetColorScale(FModels->ColorScale());
    editor.SetMinValue(FModels->MinRho);
    editor.SetMaxValue(FModels->MaxRho);
    TekKvTDVModels *models = FModels;
    // An applied scale rebuilds the geometry and announces the change; UpdateMaterial is not
    // called here, unlike in MaterialClick.
    editor.SetOnApply([this, models](QObject *) {
        models->UpdateGeometry();
        Changed();
    });
    editor.exec();
    // The folder is saved after exec returns, however the window was closed.
    if (reg)
        reg->SetValue(key, QStringLiteral("LastDirColorScale"), editor.LastDir());
}

void InstallTDVModelsEditor()
{
    // The factory creates the form without a parent and returns it without showing it. Its
    // lifetime rests on the delete-on-close attribute set in the constructor.
    KvObjectEditors().RegisterOf<TekKvTDVModels>(QStringLiteral("TekKvTDVModels"),
                                                 [](TekKvTDVModels *AModels) -> QObject * {
                                                     auto *form = new TfKvTDVModelsEditor;
                                                     form->SetKvTDVModels(AModels);
                                                     return form;
                                                 });
}

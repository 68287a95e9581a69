/*
 * Gathers the input for a theme that sums the thickness of chosen layers or lithologies along
 * particle traces, then runs it through a callback. The constructor builds the pages, restores the
 * grid folder, fills the combo boxes and attaches the page events, which check the input on Next
 * and prepare the layers and finish pages on Enter. CollectParams turns the widgets into a
 * TCCTParams, for the summary on the last page and again for the run, and Description makes the
 * readable text from it. Finish disables the dialog during the run and enables it again when a
 * kv::EKvError is caught.
 */
#include "ekThemesCCTWizard.h"

#include "ekFrameSelectOrderedList.h"
#include "ekThemeFacade.h"
#include "ekThemeNeeds.h"
#include "ekThemesQCColorScale.h"
#include "ekThemesWizardFrames.h"
#include "kvErrors.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvWizardControl.h"
#include "qmColorBar.h"
#include "qmColorScale.h"
#include "qmHelp.h"
#include "qmRegistry.h"
#include "qmSymbols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A label with a name of its own, for the enabled states.
QLabel *CCTLabel(const QString &AText, const char *AName)
{
    auto *l = new QLabel(AText);
    l->setObjectName(QString::fromLatin1(AName));
    return l;
}

// "(none)" first when asked, then the names; the first line chosen; an empty box is disabled.
void CCTFill(QComboBox *ACombo, const QStringList &ANames, bool ANone)
{
    ACombo->clear();
    if (ANone)
        ACombo->addItem(QStringLiteral("(none)"));
    ACombo->addItems(ANames);
    ACombo->setCurrentIndex(ACombo->count() > 0 ? 0 : -1);
    ACombo->setEnabled(ACombo->count() > 0);
}

QString CCTNamed(const QComboBox *ACombo)
{
    return ACombo->currentIndex() > 0 ? ACombo->currentText() : QString();
}

// The range comes before the value because setValue clamps to the current range. The default range
// of a QDoubleSpinBox ends at 99.99, so the cell size of 100 would otherwise start as 99.99.
QDoubleSpinBox *CCTSpin(double AMin, double AValue)
{
    auto *s = new QDoubleSpinBox;
    s->setRange(AMin, 1e9);
    s->setDecimals(2);
    s->setValue(AValue);
    return s;
}

} // namespace

// ATerrainName may be empty; taking Z from the terrain is then switched off further down. The
// colour scale and the symbols are owned by the dialog and live until it is destroyed.
TfrmCCTWizard::TfrmCCTWizard(QWidget *AOwner, const QString &ATerrainName, TOnExecuteCCT AOnExecuteCCT)
    : QDialog(AOwner),
      FOnExecuteCCT(std::move(AOnExecuteCCT)),
      FTerrainName(ATerrainName),
      FColorScale(std::make_unique<TqmColorScale>()),
      FSymbols(std::make_unique<TqmSymbols>())
{
    setObjectName(QStringLiteral("frmCCTWizard"));
    setWindowTitle(QStringLiteral("Cumulative Layer Thickness Theme"));
    auto *root = new QVBoxLayout(this);
    SetHelpContext(this, 20039);
    Wizard = new TekWizardControl(this);
    Wizard->SetJumpButtonsVisible(true);
    Wizard->SetHelpButtonVisible(true);
    root->addWidget(Wizard);

    auto *welcome = new QLabel(QStringLiteral(
        "The theme computes the cumulative thickness of particle traces through chosen layers (for example the "
        "clay a water particle passes between the terrain and a well screen). While a trace stays inside the "
        "layers the full 3D distance between its points counts; where it enters or leaves, half of it. All points "
        "of a trace are used, so their spacing must be small against the thickness of the layers."));
    welcome->setWordWrap(true);
    auto *need = new TThemeNeedPanel(TThemeNeed::CumulativeThickness, welcome);
    const int pNeed = Wizard->AddPage(need, QStringLiteral("Welcome"), QString());

    auto *particles = new QWidget;
    auto *pf = new QFormLayout(particles);
    cbPoints = new QComboBox;
    cbPoints->setObjectName(QStringLiteral("cbPoints"));
    pf->addRow(QStringLiteral("Particle Trace Points"), cbPoints);
    auto *placeBox = new QGroupBox(QStringLiteral("The Result will be Placed in the Starting Point of the Trace"));
    auto *place = new QFormLayout(placeBox);
    rbZFirst = new QRadioButton(QStringLiteral("Use Z Coordinate from the Trace"));
    rbZFirst->setObjectName(QStringLiteral("rbZFirst"));
    rbZFirst->setChecked(true);
    rbZTerrain = new QRadioButton(QStringLiteral("Use Z Coordinate from Terrain"));
    rbZTerrain->setObjectName(QStringLiteral("rbZTerrain"));
    // The offset needs a negative lower limit since points may be placed below the terrain as well
    // as above it.
    seOffset = CCTSpin(-1e9, 0);
    seOffset->setObjectName(QStringLiteral("seOffset"));
    place->addRow(rbZFirst);
    place->addRow(rbZTerrain);
    lOffset = CCTLabel(QStringLiteral("Offset From Terrain (Positive is Upwards)"), "lOffset");
    place->addRow(lOffset, seOffset);
    pf->addRow(placeBox);
    const int pParticles = Wizard->AddPage(particles, QStringLiteral("Particles"), QString());

    auto *mode = new QWidget;
    auto *mf = new QFormLayout(mode);
    // Unlike the Z choice above, neither of these two is checked here, so the user makes a
    // deliberate choice; the Next handler of this page holds until one is set.
    rbLayers = new QRadioButton(QStringLiteral("Calculate Thickness from Layers"));
    rbLayers->setObjectName(QStringLiteral("rbLayers"));
    rb3DGrid = new QRadioButton(QStringLiteral("Calculate Thickness from Lithology 3D Grid"));
    rb3DGrid->setObjectName(QStringLiteral("rb3DGrid"));
    cb3DGrid = new QComboBox;
    cb3DGrid->setObjectName(QStringLiteral("cb3DGrid"));
    mf->addRow(rbLayers);
    mf->addRow(rb3DGrid);
    mf->addRow(QStringLiteral("3D Grid"), cb3DGrid);
    const int pMode = Wizard->AddPage(mode, QStringLiteral("Grid or Layers"), QString());

    SelectFrame = new TFrameSelectOrderedList;
    SelectFrame->setObjectName(QStringLiteral("SelectFrame"));
    // This index is a member, not a local, because EnterLayers needs it later to change the title
    // and subtitle of the page.
    FLayersPage = Wizard->AddPage(SelectFrame, QStringLiteral("Layers"), QString());

    auto *constraints = new QWidget;
    auto *cf = new QFormLayout(constraints);
    cbGridUpper = new QComboBox;
    cbGridUpper->setObjectName(QStringLiteral("cbGridUpper"));
    cbGridLower = new QComboBox;
    cbGridLower->setObjectName(QStringLiteral("cbGridLower"));
    cf->addRow(new QLabel(QStringLiteral("Skip Points Above Surface. (In Case of Clay Thickness a Redox Surface)")));
    cf->addRow(cbGridUpper);
    cf->addRow(new QLabel(QStringLiteral("Skip Points Below Surface ")));
    cf->addRow(cbGridLower);
    Wizard->AddPage(constraints, QStringLiteral("Constraints"), QString());

    auto *pointPage = new QWidget;
    auto *ppl = new QFormLayout(pointPage);
    PointFrame = new TFrame2;
    PointFrame->setObjectName(QStringLiteral("PointFrame"));
    ppl->addRow(PointFrame);
    bColorScale = new QPushButton(QStringLiteral("Colorscale..."));
    bColorScale->setObjectName(QStringLiteral("bColorScale"));
    ColorBar = new TqmColorBar;
    ColorBar->setMinimumHeight(40);
    ppl->addRow(bColorScale, ColorBar);
    const int pPoint = Wizard->AddPage(pointPage, QStringLiteral("Point Result"), QString());

    auto *gridPage = new QWidget;
    auto *gf = new QFormLayout(gridPage);
    chSurface = new QCheckBox(QStringLiteral("Interpolate Resulting Points to Surface"));
    chSurface->setObjectName(QStringLiteral("chSurface"));
    gf->addRow(chSurface);
    GridFrame = new TFrame2;
    GridFrame->setObjectName(QStringLiteral("GridFrame"));
    gf->addRow(GridFrame);
    eGridDirectory = new QLineEdit;
    eGridDirectory->setObjectName(QStringLiteral("eGridDirectory"));
    // The labels are kept as members so that UpdateEnabledStates can grey them out together with
    // their fields.
    lGridFileName = CCTLabel(QStringLiteral("Grid File Directory:"), "lGridFileName");
    gf->addRow(lGridFileName, eGridDirectory);
    cbMap = new QComboBox;
    cbMap->setObjectName(QStringLiteral("cbMap"));
    lMap = CCTLabel(QStringLiteral("Add Grid to Map:"), "lMap");
    gf->addRow(lMap, cbMap);
    seRadius = CCTSpin(0, 75);
    seRadius->setObjectName(QStringLiteral("seRadius"));
    lRadius = CCTLabel(QStringLiteral("Search Radius:"), "lRadius");
    gf->addRow(lRadius, seRadius);
    seCellSize = CCTSpin(0.01, 100);
    seCellSize->setObjectName(QStringLiteral("seCellSize"));
    lCellSize = CCTLabel(QStringLiteral("Grid Cell Size:"), "lCellSize");
    gf->addRow(lCellSize, seCellSize);
    const int pGrid = Wizard->AddPage(gridPage, QStringLiteral("Grid Result"), QString());

    reFinish = new QPlainTextEdit;
    reFinish->setObjectName(QStringLiteral("reFinish"));
    reFinish->setReadOnly(true);
    const int pFinish = Wizard->AddPage(reFinish, QStringLiteral("Finish"), QString());

    // Opening.
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(this);
        const QString dir = reg->GetValue(this, QStringLiteral("eGridDirectory"), QString());
        // A stored folder is taken over if it still exists; otherwise the field stays empty and
        // the grid page asks for one.
        if (!dir.isEmpty() && QFileInfo(dir).isDir())
            eGridDirectory->setText(dir);
    }
    TObjectList list;
    // One list object is refilled for each kind of object, so its names are copied to the boxes
    // before the next fill. The optional inputs get a "(none)" line; the trace points and the 3D
    // grid do not, as there is no meaning in running without the chosen one.
    TObjHandlingUtils::FillXYZPointList(list);
    CCTFill(cbPoints, list.Names, false);
    TObjHandlingUtils::FillGridList(list);
    CCTFill(cbGridUpper, list.Names, true);
    CCTFill(cbGridLower, list.Names, true);
    TObjHandlingUtils::FillMapList(list);
    CCTFill(cbMap, list.Names, true);
    TObjHandlingUtils::FillGrid3DList(list);
    CCTFill(cb3DGrid, list.Names, false);
    // With no 3D grid to choose, the layers are the one mode left.
    rb3DGrid->setEnabled(cb3DGrid->count() > 0);
    FColorScale->InitPredefined(QStringLiteral("Depth Of Good Conductor"));
    ColorBar->SetColorScale(FColorScale.get());
    PointFrame->Initialize(TekKvObjectType::otXYZPoints);
    PointFrame->SetObjectName(QStringLiteral("MyObject"));
    GridFrame->Initialize(TekKvObjectType::otAttributeGridGroup);
    // Without a terrain there is nothing to take Z from; rbZFirst, checked above, remains the
    // choice.
    if (FTerrainName.isEmpty()) {
        rbZTerrain->setChecked(false);
        rbZTerrain->setEnabled(false);
    }

    // The list type is spelled out because the braces mix radio buttons and a check box, from
    // which no common pointer type would be deduced.
    for (QAbstractButton *b :
         std::initializer_list<QAbstractButton *>{rbZFirst, rbZTerrain, rbLayers, rb3DGrid, chSurface})
        connect(b, &QAbstractButton::toggled, this, [this] { UpdateEnabledStates(); });
    connect(bColorScale, &QPushButton::clicked, this, &TfrmCCTWizard::EditColorScale);
    Wizard->Events(pParticles).Next = [this] {
        if (cbPoints->currentIndex() >= 0 && !cbPoints->currentText().isEmpty())
            return true;
        AskUser(QStringLiteral("Please select XYZ points representing particle trace"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        return false;
    };
    // Next does nothing, without a message, until one of the two modes is chosen.
    Wizard->Events(pMode).Next = [this] { return rbLayers->isChecked() || rb3DGrid->isChecked(); };
    Wizard->Events(FLayersPage).Enter = [this] { EnterLayers(); };
    Wizard->Events(FLayersPage).Next = [this] {
        if (!SelectFrame->OutputItems().isEmpty())
            return true;
        AskUser(QStringLiteral("Please select at least one item."), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    };
    Wizard->Events(pPoint).Next = [this] {
        if (!PointFrame->Validate())
            return false;
        // The surface name is derived from the point name each time this page is left: "MyObject"
        // becomes "MyObject_S". A surface name the user typed before is overwritten when this page
        // is passed again.
        GridFrame->SetObjectName(PointFrame->ObjectName() + QStringLiteral("_S"));
        return true;
    };
    // The checks apply to the surface output, so they are skipped when no surface is wanted. The
    // name is validated before the file test because it is part of the path.
    Wizard->Events(pGrid).Next = [this] {
        if (!chSurface->isChecked())
            return true;
        if (!GridFrame->Validate())
            return false;
        if (eGridDirectory->text().trimmed().isEmpty()) {
            AskUser(QStringLiteral("Grid file output directory is missing"), TMsgDlgType::mtInformation,
                    {TMsgDlgBtn::mbOK});
            eGridDirectory->setFocus();
            return false;
        }
        // For the name "MyObject_S" this looks for "MyObject_S.grd" in the chosen folder. The
        // folder is trimmed here as in CollectParams, so the test and the run use the same path.
        if (QFileInfo::exists(
                QDir(eGridDirectory->text().trimmed()).filePath(GridFrame->ObjectName() + QStringLiteral(".grd")))) {
            AskUser(QStringLiteral("The grid file already exists, please change the name or destination folder."),
                    TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            return false;
        }
        return true;
    };
    // The summary is rebuilt on each entry, so it follows changes made after going back.
    Wizard->Events(pFinish).Enter = [this] { reFinish->setPlainText(Description(CollectParams())); };
    connect(Wizard, &TekWizardControl::FinishClicked, this, &TfrmCCTWizard::Finish);
    connect(Wizard, &TekWizardControl::CancelClicked, this, &QDialog::reject);
    // The signals were connected after the first setChecked, so the initial states are set by one
    // direct call. It also has to follow CCTFill, which enables filled boxes without regard to the
    // chosen mode.
    UpdateEnabledStates();
    Wizard->SetActivePage(0);
    // Nothing starts without the objects the theme needs.
    need->GuardNext(*Wizard, pNeed, {cbPoints});
}

// The folder is stored after a cancel too, and as typed; whether it exists is tested when the next
// wizard opens.
TfrmCCTWizard::~TfrmCCTWizard()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(this);
        reg->SetValue(this, QStringLiteral("eGridDirectory"), eGridDirectory->text());
    }
}

// Derives the states from the buttons alone and changes none of them, so it can be called from any
// toggled signal without triggering another. The grid box also needs an entry, since the mode
// alone doesn't guarantee one.
void TfrmCCTWizard::UpdateEnabledStates()
{
    seOffset->setEnabled(rbZTerrain->isChecked());
    lOffset->setEnabled(rbZTerrain->isChecked());
    cb3DGrid->setEnabled(rb3DGrid->isChecked() && cb3DGrid->count() > 0);
    const bool surface = chSurface->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{lRadius, seRadius, lCellSize, seCellSize, GridFrame,
                                                       lGridFileName, eGridDirectory, cbMap, lMap})
        w->setEnabled(surface);
}

// Runs each time the layers page is entered, because the items to offer depend on the mode and the
// grid chosen on the page before. Title and subtitle are set in both branches, so switching the
// mode leaves no text of the other one behind.
void TfrmCCTWizard::EnterLayers()
{
    TOrderedItems items;
    if (rbLayers->isChecked()) {
        TObjectList layers;
        TObjHandlingUtils::FillLayerList(layers);
        items.Names = layers.Names;
        Wizard->SetTitle(FLayersPage, QStringLiteral("Layers"));
        Wizard->SetSubtitle(FLayersPage, QStringLiteral("Select one or more target layers. In case Clay thickness: "
                                                        "Select the clay layers."));
    } else {
        // The symbols are a member that survives between visits, so those of a grid chosen earlier
        // are cleared first.
        FSymbols->Clear();
        TObjHandlingUtils::FillSymbols3DGrid(cb3DGrid->currentText(), *FSymbols);
        // An entry is the value and the upper-case code: value 3 with code "c" gives "3_C". The
        // chosen strings reach the run in this form through ALayerList.
        for (int i = 0; i < FSymbols->Count(); ++i)
            items.Names << QString::number(FSymbols->Items(i)->Value()) + QLatin1Char('_')
                               + FSymbols->Items(i)->Code().toUpper();
        Wizard->SetTitle(FLayersPage, QStringLiteral("Lithologies"));
        Wizard->SetSubtitle(FLayersPage, QStringLiteral("Select one or more target lithologies. In case clay "
                                                        "thickness: Select the clay lithologies."));
    }
    // Keeps one object slot per name, so three names get three null pointers; the entries here are
    // plain names with no object behind them.
    items.Objects.assign(size_t(items.Names.size()), nullptr);
    SelectFrame->Initialize(&items, 1, nullptr, true, false);
}

void TfrmCCTWizard::EditColorScale()
{
    EditQCThemeColorScale(this, FColorScale.get());
    ColorBar->SetColorScale(FColorScale.get());
}

// Reads the widgets without checking them; the checks belong to the Next handlers. Fields of an
// option not chosen can still hold a value, such as the 3D grid name in layer mode or the offset
// with Z from the trace, so a reader must look at A3DGridMode and AZFromTerrain first.
TCCTParams TfrmCCTWizard::CollectParams() const
{
    TCCTParams p;
    p.A3DGridMode = rb3DGrid->isChecked();
    p.AInput3DGrid = cb3DGrid->currentText();
    // This is the dialog's own object, not a copy, so the parameters must not be used for colours
    // after the dialog is gone.
    p.AColorScale = FColorScale.get();
    p.ATracePointsName = cbPoints->currentText();
    p.ALayerList = SelectFrame->OutputItems();
    p.AUpperGridName = CCTNamed(cbGridUpper);
    p.ALowerGridName = CCTNamed(cbGridLower);
    p.AResultName = PointFrame->ObjectName();
    p.AResultGroup = PointFrame->GroupName();
    p.AZFromTerrain = rbZTerrain->isChecked();
    p.ATerrainName = FTerrainName;
    p.AZOffset = seOffset->value();
    const bool surface = chSurface->isChecked();
    // Empty names tell the run that no surface is wanted. Radius and cell size are passed
    // regardless and mean nothing in that case.
    p.AGridName = surface ? GridFrame->ObjectName() : QString();
    p.AGridGroup = surface ? GridFrame->GroupName() : QString();
    p.AGridRadius = seRadius->value();
    p.ACellSize = seCellSize->value();
    p.AMapName = surface ? CCTNamed(cbMap) : QString();
    p.AGridFileDir = surface ? eGridDirectory->text().trimmed() : QString();
    // Must stay last: Description reads the fields set above, and one assigned later would be
    // missing from the remark.
    p.ARemark = Description(p);
    return p;
}

// Builds a line of parts closed by " | ", for example "points: P1 | Layers: Clay1, Clay2 | " after
// the time and heading. Constraints and terrain appear when they are used; the settings of the
// surface are left out. The time is taken at the call, so the remark of the run carries a later
// time than the summary shown on the last page.
QString TfrmCCTWizard::Description(const TCCTParams &AParams) const
{
    QString s = DateTimeToStr(QDateTime::currentDateTime()) + QStringLiteral(" Cumulative thickness from ")
                + QStringLiteral("points: ") + AParams.ATracePointsName + QStringLiteral(" | ");
    s += AParams.A3DGridMode
             ? QStringLiteral("3D Grid: ") + AParams.AInput3DGrid + QStringLiteral(" using Lithologies: ")
             : QStringLiteral("Layers: ");
    s += AParams.ALayerList.join(QStringLiteral(", ")) + QStringLiteral(" | ");
    if (!AParams.AUpperGridName.isEmpty())
        s += QStringLiteral("Upper grid constraint: ") + AParams.AUpperGridName + QStringLiteral(" | ");
    if (!AParams.ALowerGridName.isEmpty())
        s += QStringLiteral("Lower grid constraint: ") + AParams.ALowerGridName + QStringLiteral(" | ");
    if (AParams.AZFromTerrain)
        s += QStringLiteral("Z from ") + AParams.ATerrainName + QLatin1Char(' ') + QStringLiteral("with offset ")
             + FloatToStrGeneral(AParams.AZOffset) + QStringLiteral(" | ");
    return s;
}

// The dialog is disabled first so that a second click can't start another run while this one
// works. Reading values from disabled widgets is unaffected, so the parameters can be collected
// afterwards.
void TfrmCCTWizard::Finish()
{
    setEnabled(false);
    const TCCTParams p = CollectParams();
    try {
        if (FOnExecuteCCT)
            FOnExecuteCCT(p);
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfrmCCTWizard"), QStringLiteral("Finish"));
        setEnabled(true);
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    accept();
}

/*
 * Leads the user through terrain source, scene extent, data and units, then builds a starter
 * project from the answers. The mode decides which pages are enabled, and UpdateTerrainGrid turns
 * the terrain choice into FGrid and, in simple mode, into the extent held by frExtent.
 * CreateNewProject reads both at Finish, so frExtent counts even when its page is disabled. Pages
 * change the project settings while the user moves on; the constructor therefore keeps copies,
 * which closeEvent puts back when the wizard closes without Finish.
 */
#include "kvNewProjectWizard.h"

#include "kvBaseProject.h"
#include "kvCamera.h"
#include "kvCapabilities.h"
#include "kvDataset.h"
#include "kvDatasetFrames.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvExtentFrame.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMap.h"
#include "kvMapLayer.h"
#include "kvSource.h"
#include "kvSourceRemote.h"
#include "kvSurface.h"
#include "kvUnitHandling.h"
#include "kvUnitHandlingForms.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "kvWizardControl.h"
#include "qmGrid.h"
#include "qmRegistry.h"
#include "qmTatukDialogs.h"
#include "qmTypes.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// The static inside the function is made on first use and shared by all wizards, so a query can be
// set before any wizard exists.
TfKalvoraNewProjectWizard::TEpsgQuery &NewProjEpsgQuery()
{
    static TfKalvoraNewProjectWizard::TEpsgQuery query;
    return query;
}

// A square of 10000 by 10000 units. It is the fallback when no extent is remembered, and
// UpdateTerrainGrid also gives it to the default cloud terrains.
constexpr double kNewProjDefaultMinX = 567000, kNewProjDefaultMaxX = 577000;
constexpr double kNewProjDefaultMinY = 6210000, kNewProjDefaultMaxY = 6220000;

// The default terrains of the cloud data service: a new project starts on
// them at the default extent, whatever their own extent.
bool NewProjDefaultCloudTerrain(const TekKvSourceNimbora &ASource)
{
    static const char *const names[] = {"DK_Terrain_NASA", "DK_Terrain_12m", "DK_Terrain_15m incl. Bornholm",
                                        "DK_Terrain_50m incl. Bornholm"};
    // Type and version must fit as well as the name. A Grid2D called "dk_terrain_nasa" with
    // version 1 counts, since case is ignored; the same name with version 2 doesn't and gets its
    // own extent window.
    if (ASource.DataType() != QLatin1String("Grid2D") || ASource.DataVersion() != 1)
        return false;
    for (const char *n : names)
        if (ASource.DataName().compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void NewProjInfo(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

void NewProjError(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

QRadioButton *NewProjRadio(const QString &AName, const QString &ACaption, const QString &AText, QVBoxLayout *ALayout)
{
    auto *rb = new QRadioButton(ACaption);
    rb->setObjectName(AName);
    ALayout->addWidget(rb);
    if (!AText.isEmpty()) {
        auto *l = new QLabel(AText);
        l->setWordWrap(true);
        l->setIndent(20);
        ALayout->addWidget(l);
        // The descriptive text chooses its radio button too.
        l->setTextInteractionFlags(Qt::NoTextInteraction);
        l->installEventFilter(rb);
    }
    return rb;
}

} // namespace

// Replaces the function that SelectEpsg asks and hands back the previous one, so a caller can put
// it back afterwards. An empty query makes SelectEpsg use the Tatuk dialog.
TfKalvoraNewProjectWizard::TEpsgQuery TfKalvoraNewProjectWizard::SetEpsgQuery(TEpsgQuery AQuery)
{
    TEpsgQuery old = std::move(NewProjEpsgQuery());
    NewProjEpsgQuery() = std::move(AQuery);
    return old;
}

TfKalvoraNewProjectWizard::TfKalvoraNewProjectWizard(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKalvoraNewProjectWizard"));
    setWindowTitle(QStringLiteral("New Project Wizard"));
    setModal(false);
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->SetNewProjectWizardActive(true);
    if (const TekKalvoraSettings *s = ProjectSettings()) {
        // These copies are taken before a page can change the project. FSavedUnits also serves as
        // the sign that they were taken: RestoreSettings does nothing while it is null.
        FSavedUnits = std::make_unique<TekKvUnitHandling>(s->UnitHandling());
        const TqmExtent &e = s->SceneExtent();
        // RestoreSettings reads the six values back by index, so the order minimum, maximum for X,
        // then Y, then Z must be the same in both places.
        const double values[6] = {e.MinX(), e.MaxX(), e.MinY(), e.MaxY(), e.MinZ(), e.MaxZ()};
        std::copy(std::begin(values), std::end(values), std::begin(FSavedExtent));
        FSavedFalseEasting = s->FalseEasting();
        FSavedFalseNorthing = s->FalseNorthing();
    }
    // The cloud grid offered first: the default terrain on the default server.
    FTmpSourceGRD = std::make_unique<TekKvSourceNimbora>();
    // The source must exist before the pages are built, because BuildSimpleTerrainPage fills its
    // read-only fields from it. This name, type and version also satisfy
    // NewProjDefaultCloudTerrain, so an unchanged choice starts at the default extent.
    FTmpSourceGRD->SetSourceType(TekKvSourceType::stNbFile);
    FTmpSourceGRD->SetSourceSubType(TekKvSourceSubType::sstNbFileGRD);
    FTmpSourceGRD->SetDataType(QStringLiteral("Grid2D"));
    FTmpSourceGRD->SetDataName(QStringLiteral("DK_Terrain_15m incl. Bornholm"));
    FTmpSourceGRD->SetDataVersion(1);
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        FTmpSourceGRD->SetSource(g->URL_Ekor_Nimbora());
    auto *layout = new QVBoxLayout(this);
    FWizard = new TekWizardControl(this);
    layout->addWidget(FWizard);

    // 1 Welcome
    auto *welcome = new QPlainTextEdit(
        QStringLiteral("This wizard makes a starter project with the basic settings and objects.\n\n"
                       "A terrain model needs a grid prepared in advance, or a grid of the cloud service.\n\n"
                       "Everything can be changed and extended afterwards."));
    welcome->setReadOnly(true);
    FWizard->AddPage(welcome, QStringLiteral("Welcome"), QString());
    // 2 Terrain source
    FWizard->AddPage(BuildModePage(), QStringLiteral("Terrain Source"), QString());
    // 3 Scene extent
    frExtent = new TfrKalvoraExtent;
    frExtent->gbMapping->setTitle(QStringLiteral("Initial Scene Extent (Required)"));
    frExtent->bGetDefault->hide();
    FWizard->AddPage(frExtent, QStringLiteral("Scene Extent"), QString());
    // 4 Terrain model (advanced)
    frDataset = new TfrKalvoraDataset;
    frDataset->SetDatasetType(TekKvDatasetType::dstGrid);
    auto *dsPage = new QGroupBox(QStringLiteral("Terrain Grid Dataset (Optional)"));
    (new QVBoxLayout(dsPage))->addWidget(frDataset);
    FWizard->AddPage(dsPage, QStringLiteral("Terrain Model"), QString());
    // Each dataset change loads FGrid anew. The Next handler of this page checks only the dataset
    // name, so this connection is what supplies the grid in advanced mode.
    connect(frDataset, &TfrKalvoraDataset::OnChange, this, [this] { UpdateTerrainGrid(true); });
    // 5 Terrain model (simple)
    FWizard->AddPage(BuildSimpleTerrainPage(), QStringLiteral("Terrain Model"), QString());
    // 6 Data
    FWizard->AddPage(BuildDataPage(), QStringLiteral("Data"), QString());
    // 7 Units
    frUnits = new TfrKalvoraUnitFrame;
    FWizard->AddPage(frUnits, QStringLiteral("Units "), QString());
    // 8 Finish
    auto *finish = new QLabel(QStringLiteral("Press Finish to create the new project."));
    FWizard->AddPage(finish, QStringLiteral("Finish"), QString());

    FWizard->Events(wpAdvancedExtent).Next = [this] { return ExtentNext(); };
    // A handler that returns false refuses the step to the next page; each of them tells the user
    // why before it does so.
    FWizard->Events(wpAdvancedTerrain).Next = [this] {
        if (frDataset->GetDatasetName().isEmpty()) {
            NewProjInfo(QStringLiteral("Select dataset for terrain model!"));
            return false;
        }
        return true;
    };
    // The fields are filled on each entry, so they show the present state of FTmpSourceGRD, and
    // the enabling follows the radio buttons even if none of them was toggled.
    FWizard->Events(wpSimpleTerrain).Enter = [this] {
        FillCloudFields();
        ApplyTerrainSourceEnabling();
    };
    FWizard->Events(wpSimpleTerrain).Next = [this] { return SimpleTerrainNext(); };
    FWizard->Events(wpData).Next = [this] { return DataNext(); };
    FWizard->Events(wpUnits).Enter = [this] {
        if (TekKalvoraSettings *s = ProjectSettings()) {
            // The frame gets the address of the project's own unit handling and not of a copy.
            // What it saves there is already in the project before Finish, which is why a
            // cancelled wizard needs FSavedUnits.
            frUnits->SetUnitHandling(&s->UnitHandling());
            TekKvUnitHandling *units = &s->UnitHandling();
            frUnits->OnExecuteAddUnit = [units](TekKvUnitType AType, const QString &AName, const QString &ALabel,
                                                double AFactor) {
                units->ExecuteAddUnit(AType, AName, ALabel, AFactor);
            };
        }
        frUnits->nextInFocusChain()->setFocus();
    };
    // Without project settings the frame has no unit handling, so there is nothing to validate and
    // the page lets the user pass.
    FWizard->Events(wpUnits).Next = [this] { return frUnits->UnitHandling() == nullptr || frUnits->ValidateAndSave(); };
    connect(FWizard, &TekWizardControl::FinishClicked, this, &TfKalvoraNewProjectWizard::FinishClick);
    connect(FWizard, &TekWizardControl::CancelClicked, this, [this] { close(); });

    // The remembered extent.
    double minX = kNewProjDefaultMinX, maxX = kNewProjDefaultMaxX, minY = kNewProjDefaultMinY,
           maxY = kNewProjDefaultMaxY;
    // CreateNewProject writes these four values at Finish. Each falls back to its own default, and
    // without a registry the whole default square is used.
    if (TqmRegistry *reg = ProgramRegistry()) {
        minX = reg->GetValue(KeyName(), QStringLiteral("ExtentMinX"), minX);
        maxX = reg->GetValue(KeyName(), QStringLiteral("ExtentMaxX"), maxX);
        minY = reg->GetValue(KeyName(), QStringLiteral("ExtentMinY"), minY);
        maxY = reg->GetValue(KeyName(), QStringLiteral("ExtentMaxY"), maxY);
    }
    frExtent->InitControls(TqmExtent(minX, maxX, minY, maxY));
    // Comes after the last AddPage, since it switches pages of FWizard on and off.
    ApplyMode();
    FWizard->SetActivePage(wpWelcome);
    // The standard size is set first, so that a placement read from the registry has the last
    // word.
    resize(720, 520);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfKalvoraNewProjectWizard::~TfKalvoraNewProjectWizard()
{
    // closeEvent clears this flag too. Doing it here covers a wizard that is destroyed without
    // having been closed.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->SetNewProjectWizardActive(false);
}

QString TfKalvoraNewProjectWizard::KeyName() const
{
    // The key the base project reads its default extent from.
    return TekKalvoraGlobal::GeneralSettingsKey() + QStringLiteral("\\NewProj\\");
}

QWidget *TfKalvoraNewProjectWizard::BuildModePage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    rbModeSimple = NewProjRadio(QStringLiteral("rbModeSimple"), QStringLiteral("Simple"),
                                QStringLiteral("Terrain from a local grid file or a grid of the cloud service."), l);
    rbModeAdvanced = NewProjRadio(QStringLiteral("rbModeAdvanced"), QStringLiteral("Advanced"),
                                  QStringLiteral("Terrain through the dataset and source managers."), l);
    rbModeEmpty = NewProjRadio(QStringLiteral("rbModeEmpty"), QStringLiteral("Empty Project With No Terrain Model"),
                               QString(), l);
    l->addStretch();
    // The button is checked before toggled is connected. ApplyMode would otherwise run while the
    // constructor has added only the welcome page and two of the three button members might be all
    // it could rely on.
    rbModeSimple->setChecked(true);
    for (QRadioButton *rb : {rbModeSimple, rbModeAdvanced, rbModeEmpty})
        connect(rb, &QRadioButton::toggled, this, [this](bool AOn) {
            // A change of mode toggles two buttons, one off and one on. Reacting only to the one
            // switched on runs ApplyMode once, when the new choice stands.
            if (AOn)
                ApplyMode();
        });
    return page;
}

QWidget *TfKalvoraNewProjectWizard::BuildSimpleTerrainPage()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    rbLocalFile = new QRadioButton(QStringLiteral("Local Grid File"));
    rbLocalFile->setObjectName(QStringLiteral("rbLocalFile"));
    eFileName = new QLineEdit;
    eFileName->setObjectName(QStringLiteral("eFileName"));
    bBrowseFile = new QPushButton(QStringLiteral("..."));
    g->addWidget(rbLocalFile, 0, 0, 1, 3);
    g->addWidget(eFileName, 1, 0, 1, 2);
    g->addWidget(bBrowseFile, 1, 2);
    rbCloud = new QRadioButton(QStringLiteral("Nimbora Web Service (select grid manually)"));
    rbCloud->setObjectName(QStringLiteral("rbCloud"));
    eCloudServer = new QLineEdit;
    eCloudServer->setObjectName(QStringLiteral("eCloudServer"));
    eCloudServer->setReadOnly(true);
    bCloud = new QPushButton(QStringLiteral("..."));
    bCloud->setObjectName(QStringLiteral("bCloud"));
    eCloudName = new QLineEdit;
    eCloudName->setObjectName(QStringLiteral("eCloudName"));
    eCloudName->setReadOnly(true);
    eCloudVersion = new QLineEdit;
    eCloudVersion->setObjectName(QStringLiteral("eCloudVersion"));
    eCloudVersion->setReadOnly(true);
    g->addWidget(rbCloud, 2, 0, 1, 3);
    g->addWidget(eCloudServer, 3, 0, 1, 2);
    g->addWidget(bCloud, 3, 2);
    lCloudName = new QLabel(QStringLiteral("Name:"));
    lCloudVersion = new QLabel(QStringLiteral("Version:"));
    g->addWidget(lCloudName, 4, 0);
    g->addWidget(eCloudName, 4, 1);
    g->addWidget(lCloudVersion, 5, 0);
    g->addWidget(eCloudVersion, 5, 1);
    g->setRowStretch(6, 1);
    // The cloud grid needs the cloud data service's client; without it the
    // choice says so and the local file is the default.
    const QString cloudReason =
        KvCapabilities().Reason({QString::fromLatin1(kvcap::CloudClient), QString::fromLatin1(kvcap::CloudTerrain)});
    // An empty reason means that both capabilities are present. One of the two radio buttons is
    // checked in either case, so the rest of the code can treat "not local" as "cloud".
    if (cloudReason.isEmpty()) {
        rbCloud->setChecked(true);
    } else {
        rbCloud->setEnabled(false);
        rbCloud->setToolTip(cloudReason);
        rbLocalFile->setChecked(true);
    }
    connect(rbLocalFile, &QRadioButton::toggled, this, [this] { ApplyTerrainSourceEnabling(); });
    connect(rbCloud, &QRadioButton::toggled, this, [this](bool AOn) {
        ApplyTerrainSourceEnabling();
        if (AOn)
            bCloud->setFocus();
    });
    connect(bBrowseFile, &QPushButton::clicked, this, &TfKalvoraNewProjectWizard::BrowseFile);
    connect(bCloud, &QPushButton::clicked, this, &TfKalvoraNewProjectWizard::CloudClick);
    FillCloudFields();
    // Each edit of the path tries the file without messages. A half-typed path fails as a matter
    // of course, and a message box at every key would make typing impossible.
    connect(eFileName, &QLineEdit::textChanged, this, [this] { UpdateTerrainGrid(false); });
    return page;
}

QWidget *TfKalvoraNewProjectWizard::BuildDataPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral("Open Street Map"));
    auto *gl = new QVBoxLayout(group);
    cbOpenStreetMap = new QComboBox;
    cbOpenStreetMap->setObjectName(QStringLiteral("cbOpenStreetMap"));
    cbOpenStreetMap->setEditable(true);
    cbOpenStreetMap->addItem(QStringLiteral("-NONE-"));
    TekKalvoraGlobal *g = KalvoraGlobal();
    cbOpenStreetMap->addItem(g ? g->NAME_OpenStreetMap_World() : QStringLiteral("OpenStreetMap"));
    // No item is selected at first; only the text reads as none. DataNext and CreateNewProject go
    // by the index, where -1 and 0 both mean no street map and 1 means Open Street Map.
    cbOpenStreetMap->setCurrentIndex(-1);
    cbOpenStreetMap->setEditText(QStringLiteral("- NONE -"));
    gl->addWidget(cbOpenStreetMap);
    l->addWidget(group);
    bEPSG = new QPushButton(QStringLiteral("Map and Data EPSG..."));
    bEPSG->setObjectName(QStringLiteral("bEPSG"));
    l->addWidget(bEPSG);
    l->addStretch();
    // The system is asked for as soon as an entry is picked, but only while none is chosen. A
    // later change goes through the button.
    connect(cbOpenStreetMap, qOverload<int>(&QComboBox::activated), this, [this] {
        if (FEPSG == 0)
            SelectEpsg();
    });
    connect(bEPSG, &QPushButton::clicked, this, &TfKalvoraNewProjectWizard::SelectEpsg);
    return page;
}

void TfKalvoraNewProjectWizard::SelectEpsg()
{
    // The present code is passed in as the starting choice. A negative answer is stored as 0, the
    // value that DataNext and the combo box handler take as "none chosen".
    FEPSG = NewProjEpsgQuery() ? NewProjEpsgQuery()(this, FEPSG) : TTatukUtils::Tatuk_SelectCS_Epsg(this, FEPSG);
    if (FEPSG < 0)
        FEPSG = 0;
}

void TfKalvoraNewProjectWizard::ApplyMode()
{
    const bool simple = rbModeSimple->isChecked();
    const bool advanced = rbModeAdvanced->isChecked();
    const bool empty = rbModeEmpty->isChecked();
    // Simple mode uses only the simple terrain page, advanced mode uses the extent and dataset
    // pages, and the empty project uses the extent page alone. In simple mode nobody types an
    // extent, so UpdateTerrainGrid has to set it.
    FWizard->SetPageEnabled(wpAdvancedExtent, advanced || empty);
    FWizard->SetPageEnabled(wpAdvancedTerrain, advanced);
    FWizard->SetPageEnabled(wpSimpleTerrain, simple);
    FWizard->UpdateState();
}

void TfKalvoraNewProjectWizard::ApplyTerrainSourceEnabling()
{
    const bool local = rbLocalFile->isChecked();
    eFileName->setEnabled(local);
    bBrowseFile->setEnabled(local);
    for (QWidget *w :
         std::initializer_list<QWidget *>{eCloudServer, bCloud, lCloudName, eCloudName, lCloudVersion, eCloudVersion})
        w->setEnabled(!local);
    // The server field is read-only and gets its background by hand: button colour while the local
    // file is chosen, the normal base colour otherwise. Both colours come from the wizard's own
    // palette, so the normal one can be restored after any number of switches.
    QPalette pal = eCloudServer->palette();
    pal.setColor(QPalette::Base, palette().color(local ? QPalette::Button : QPalette::Base));
    eCloudServer->setPalette(pal);
}

void TfKalvoraNewProjectWizard::FillCloudFields()
{
    eCloudServer->setText(FTmpSourceGRD->Source());
    eCloudName->setText(FTmpSourceGRD->DataName());
    eCloudVersion->setText(QString::number(FTmpSourceGRD->DataVersion()));
}

void TfKalvoraNewProjectWizard::CloudClick()
{
    // A false result from the editor leaves the source and the fields as they are.
    if (!FTmpSourceGRD->ShowEditor())
        return;
    // Another server or grid: the next Next logs in and reads it afresh.
    if (FTmpSourceGRD->GetOpen())
        FTmpSourceGRD->SetOpen(false);
    FillCloudFields();
}

// The chosen cloud grid's extent from its catalogue record and its node
// counts from the record's info text ("NodesX=..;NodesY=..;...").
void TfKalvoraNewProjectWizard::ReadCloudGridInfo()
{
    const TekNbTOCRecord &rec = FTmpSourceGRD->TOCRecord();
    // Called by SimpleTerrainNext only after the source reports itself open. The extent is taken
    // over first and doesn't depend on whether the node counts below can be read.
    FNbMinX = rec.MinX;
    FNbMaxX = rec.MaxX;
    FNbMinY = rec.MinY;
    FNbMaxY = rec.MaxY;
    QString nodesX, nodesY;
    bool hasX = false, hasY = false;
    for (const QString &pair : rec.Info.split(QLatin1Char(';'))) {
        const int eq = pair.indexOf(QLatin1Char('='));
        // A piece without an equals sign is passed over, such as the empty one after a closing
        // semicolon. From "NodesX=1200;NodesY=800;" the loop takes "1200" and "800"; the case of
        // the keys and blanks around keys and values don't matter.
        if (eq < 0)
            continue;
        const QString key = pair.left(eq).trimmed();
        if (key.compare(QLatin1String("NodesX"), Qt::CaseInsensitive) == 0) {
            nodesX = pair.mid(eq + 1).trimmed();
            hasX = true;
        } else if (key.compare(QLatin1String("NodesY"), Qt::CaseInsensitive) == 0) {
            nodesY = pair.mid(eq + 1).trimmed();
            hasY = true;
        }
    }
    if (!hasX || !hasY)
        return;
    bool okX = false, okY = false;
    const int nx = nodesX.toInt(&okX), ny = nodesY.toInt(&okY);
    if (!okX || !okY) {
        // The message names one value only. If both are bad it is the X count, because okX is
        // looked at first.
        const QString bad = okX ? nodesY : nodesX;
        WriteLogLine(QStringLiteral("New project wizard: node counts of ") + FTmpSourceGRD->DataName()
                     + QStringLiteral(": ") + rec.Info);
        NewProjError(QStringLiteral("'%1' is not a valid integer value").arg(bad));
        return;
    }
    // Both counts are stored together and only after both were parsed, so one new count is never
    // paired with an old one.
    FNbNodesX = nx;
    FNbNodesY = ny;
}

void TfKalvoraNewProjectWizard::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    ApplyMode();
}

void TfKalvoraNewProjectWizard::BrowseFile()
{
    TqmRegistry *reg = ProgramRegistry();
    const QString key = TekKalvoraGlobal::GeneralSettingsKey();
    // The folder is kept under the general settings key and not under the wizard's own. Without a
    // registry, or without a stored folder, the dialog starts in the current directory.
    const QString start =
        reg ? reg->GetValue(key, QStringLiteral("LastDirSource"), QDir::currentPath()) : QDir::currentPath();
    const QString name = QFileDialog::getOpenFileName(
        this, QStringLiteral("Select Grid File"), start,
        QStringLiteral("Surfer Grid (*.grd);;ArcInfo ASCII Grid (*.asc);;Vertical Mapper Grid (*.grd);;All Supported "
                       "Files (*.grd *.asc)"));
    if (name.isEmpty())
        return;
    if (reg && QFileInfo(name).absoluteDir().exists())
        reg->SetValue(key, QStringLiteral("LastDirSource"), QFileInfo(name).absolutePath());
    eFileName->setText(name);
    // Setting the text may already have tried the file without messages through textChanged. This
    // second call is the one that reports a file that can't be read.
    UpdateTerrainGrid(true);
}

// Limits one axis to the middle 401 nodes, which is 400 cells. With 1001 nodes from 0 to 10000 the
// spacing is 10 and the centre 5000, so the result is 3000 to 7000. An axis with 401 nodes or
// fewer keeps its full range, and that branch also takes a count of 0 or 1, so the division never
// sees a zero.
void TfKalvoraNewProjectWizard::ExtentWindow(double AMin, double AMax, int ANodes, double &AFrom, double &ATo)
{
    if (ANodes > 401) {
        const double spacing = (AMax - AMin) / (ANodes - 1);
        const double centre = (AMin + AMax) / 2;
        AFrom = centre - 200 * spacing;
        ATo = centre + 200 * spacing;
    } else {
        AFrom = AMin;
        ATo = AMax;
    }
}

bool TfKalvoraNewProjectWizard::UpdateTerrainGrid(bool AShowMessages)
{
    // FGrid is what CreateNewProject looks at to decide on a terrain surface, so it is dropped
    // before the new choice is examined. The return value is not the same thing: a local file that
    // can't be read returns false and still leaves a grid object behind.
    FGrid.reset();
    if (rbModeSimple->isChecked()) {
        if (rbLocalFile->isChecked()) {
            const QString file = eFileName->text().trimmed();
            if (file.isEmpty())
                return false;
            kv::TWaitCursor wait;
            // The object is made before Open is tried, so that it survives a failure in the catch
            // block below.
            FGrid = std::make_unique<TGrid>();
            try {
                FGrid->Open(file, true);
                double minX, maxX, minY, maxY;
                // The axes are cut independently. A grid of 1001 by 301 nodes is narrowed in X and
                // kept whole in Y.
                ExtentWindow(FGrid->MinX(), FGrid->MaxX(), FGrid->NumNodesX(), minX, maxX);
                ExtentWindow(FGrid->MinY(), FGrid->MaxY(), FGrid->NumNodesY(), minY, maxY);
                frExtent->InitControls(TqmExtent(minX, maxX, minY, maxY));
                return true;
            } catch (const std::exception &e) {
                // The grid object stays: Finish still makes the terrain for the file.
                WriteLogLine(QStringLiteral("New project wizard: grid header of ") + file + QStringLiteral(": ")
                             + QString::fromUtf8(e.what()));
                if (AShowMessages)
                    NewProjError(QStringLiteral("Could not read grid file: ") + file);
                return false;
            }
        }
        // The cloud grid (an empty grid marks it): the default terrains start
        // at the default extent, any other grid at its extent window.
        FGrid = std::make_unique<TGrid>();
        if (NewProjDefaultCloudTerrain(*FTmpSourceGRD)) {
            frExtent->InitControls(
                TqmExtent(kNewProjDefaultMinX, kNewProjDefaultMaxX, kNewProjDefaultMinY, kNewProjDefaultMaxY));
        } else {
            double minX, maxX, minY, maxY;
            // The extent and node counts are those that ReadCloudGridInfo stored, so it has to run
            // before this method for a newly opened grid.
            ExtentWindow(FNbMinX, FNbMaxX, FNbNodesX, minX, maxX);
            ExtentWindow(FNbMinY, FNbMaxY, FNbNodesY, minY, maxY);
            frExtent->InitControls(TqmExtent(minX, maxX, minY, maxY));
        }
        return true;
    }
    if (rbModeAdvanced->isChecked()) {
        if (frDataset->GetDatasetName().isEmpty()) {
            if (AShowMessages)
                NewProjInfo(QStringLiteral("Grid dataset is not set"));
            return false;
        }
        // The cast gives null for no dataset and for one of another kind. Both end in the same
        // message as a grid that failed to load.
        auto *grid = dynamic_cast<TekKvDatasetGrid *>(frDataset->Dataset());
        if (grid)
            try {
                // FGrid takes over what GetData returns. An exception is logged here and then
                // handled as a missing grid, so it doesn't reach the frame that sent the change.
                FGrid = grid->GetData();
            } catch (const std::exception &e) {
                WriteLogLine(QStringLiteral("New project wizard: grid of dataset ") + frDataset->GetDatasetName()
                             + QStringLiteral(": ") + QString::fromUtf8(e.what()));
                FGrid.reset();
            }
        if (!FGrid) {
            if (AShowMessages)
                NewProjError(QStringLiteral("Could not get grid from grid dataset"));
            return false;
        }
        return true;
    }
    return false;
}

bool TfKalvoraNewProjectWizard::ExtentNext()
{
    if (!frExtent->ValidateMinMax())
        return false;
    if (TekKalvoraSettings *s = ProjectSettings()) {
        // The extent goes straight into the project settings, and its lower left corner becomes
        // the false origin. For the default extent that is an easting of 567000 and a northing of
        // 6210000. RestoreSettings undoes all of this on a cancel.
        frExtent->ReadControls(s->SceneExtent());
        s->SetFalseEasting(frExtent->MinX());
        s->SetFalseNorthing(frExtent->MinY());
    }
    if (TekKalvoraDatasetManager *dm = KalvoraDatasetManager())
        dm->ResetMetaData();
    return true;
}

bool TfKalvoraNewProjectWizard::SimpleTerrainNext()
{
    if (rbLocalFile->isChecked()) {
        const QString file = eFileName->text().trimmed();
        if (file.isEmpty()) {
            NewProjInfo(QStringLiteral("Select grid file for terrain model!"));
            return false;
        }
        if (!QFileInfo::exists(file)) {
            NewProjInfo(QStringLiteral("File does not exist!"));
            return false;
        }
        // The result is ignored on purpose of the flow: a file that exists but can't be read is
        // reported, and the user may still go on, since FGrid stays set.
        UpdateTerrainGrid(true);
        return true;
    }
    if (eCloudServer->text().trimmed().isEmpty()) {
        NewProjInfo(QStringLiteral("Select grid from Nimbora service!"));
        return false;
    }
    {
        // The inner block ends the wait cursor before ReadCloudGridInfo can put up a message box.
        kv::TWaitCursor wait;
        FTmpSourceGRD->SetOpen(true);
    }
    if (FTmpSourceGRD->GetOpen()) {
        ReadCloudGridInfo();
        UpdateTerrainGrid(true);
    } else {
        WriteLogLine(QStringLiteral("New project wizard: cloud grid ") + FTmpSourceGRD->GetSourceDisplay()
                     + QStringLiteral(" not opened: ") + FTmpSourceGRD->LastError());
    }
    // This call is also reached when the source did not open. It sets FGrid in that case too, so
    // the user can go on and Finish still sets up the cloud terrain.
    UpdateTerrainGrid(false);
    return true;
}

bool TfKalvoraNewProjectWizard::DataNext()
{
    // Index 0 is the "none" entry and -1 the untouched box, so only a real map entry asks for a
    // system.
    if (cbOpenStreetMap->currentIndex() > 0 && FEPSG == 0) {
        NewProjInfo(QStringLiteral("Please select an EPSG when adding Open Street Map"));
        return false;
    }
    return true;
}

void TfKalvoraNewProjectWizard::FinishClick()
{
    // Set before anything else, because closeEvent goes by it: with the flag set it neither asks
    // the question nor puts the old settings back.
    FFinishing = true;
    // With the buttons disabled, a second click can't start another project or cancel this one
    // while it is being built.
    for (QPushButton *b :
         {FWizard->BackButton(), FWizard->NextButton(), FWizard->FinishButton(), FWizard->CancelButton()})
        b->setEnabled(false);
    try {
        // A failure is logged and shown, and the wizard closes all the same. The steps completed
        // before the exception stay in the project, since none of them is rolled back.
        CreateNewProject();
    } catch (const std::exception &e) {
        WriteLogLine(QStringLiteral("New project wizard: ") + QString::fromUtf8(e.what()));
        NewProjError(QStringLiteral("The new project could not be completed: ") + QString::fromUtf8(e.what()));
    }
    setResult(QDialog::Accepted);
    close();
}

void TfKalvoraNewProjectWizard::CreateNewProject()
{
    // 1 The remembered extent.
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(KeyName(), QStringLiteral("ExtentMinX"), frExtent->MinX());
        reg->SetValue(KeyName(), QStringLiteral("ExtentMaxX"), frExtent->MaxX());
        reg->SetValue(KeyName(), QStringLiteral("ExtentMinY"), frExtent->MinY());
        reg->SetValue(KeyName(), QStringLiteral("ExtentMaxY"), frExtent->MaxY());
    }
    // 2 The base project at that extent.
    TekKalvora *scene = TekKalvoraManager::Scene();
    if (!scene)
        return;
    CreateBaseProject(scene, true, true, true, true, true, true,
                      TqmExtent(frExtent->MinX(), frExtent->MaxX(), frExtent->MinY(), frExtent->MaxY()));
    // Read only after the base project is made, because the surfaces, profiles and cameras used
    // below are looked up under this root.
    TekKvObject *root = scene->KvRootObject();
    // 3 Simple mode: the terrain's source and dataset.
    QString datasetName = frDataset->GetDatasetName();
    if (rbModeSimple->isChecked() && FGrid && !rbLocalFile->isChecked()) {
        TekKalvoraSourceManager *sm = KalvoraSourceManager();
        TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
        if (!sm || !dm)
            throw kv::EKvError(QStringLiteral("The program has no source or dataset manager"));
        // A cloud source like the chosen one; the terrain is read from the
        // service for the scene extent.
        auto *source = dynamic_cast<TekKvSourceNimbora *>(sm->AddNewSource(TekKvSourceType::stNbFile));
        if (!source)
            throw kv::EKvError(QStringLiteral("No cloud source could be made for ") + FTmpSourceGRD->DataName());
        source->Assign(FTmpSourceGRD.get());
        // Type, subtype and name are set after Assign, so they hold over whatever it brought
        // along. The name has to be made unique, as the dataset refers to its source by name.
        source->SetSourceType(TekKvSourceType::stNbFile);
        source->SetSourceSubType(FTmpSourceGRD->SourceSubType());
        source->SetSourceName(sm->GetUniqueName(FTmpSourceGRD->DataName()));
        TekKvDataset *d = dm->AddNewDataset(TekKvDatasetType::dstGrid);
        if (!d)
            throw kv::EKvError(QStringLiteral("No grid dataset could be made for ") + FTmpSourceGRD->DataName());
        d->SetDatasetName(dm->GetUniqueName(QStringLiteral("Terrain")));
        d->SetSourceName(source->SourceName());
        datasetName = d->DatasetName();
        // The dataset frame is brought in line with the new dataset, as it would be had the user
        // picked it there.
        frDataset->InitControls(datasetName, TekKvDatasetType::dstGrid);
    }
    if (rbModeSimple->isChecked() && FGrid && rbLocalFile->isChecked()) {
        TekKalvoraSourceManager *sm = KalvoraSourceManager();
        TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
        if (!sm || !dm)
            throw kv::EKvError(QStringLiteral("The program has no source or dataset manager"));
        {
            const QString file = eFileName->text().trimmed();
            TekKvSource *source = sm->AddNewSource(TekKvSourceType::stFile);
            if (!source)
                throw kv::EKvError(QStringLiteral("No file source could be made for ") + file);
            source->SetSourceName(sm->GetUniqueName(QFileInfo(file).fileName()));
            // Only the suffix decides on the format: "dem.ASC" is taken as an ASCII grid, and any
            // other ending as a GRD file.
            source->SetSourceSubType(QFileInfo(file).suffix().compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0
                                         ? TekKvSourceSubType::sstFileASC
                                         : TekKvSourceSubType::sstFileGRD);
            source->SetSource(file);
            TekKvDataset *d = dm->AddNewDataset(TekKvDatasetType::dstGrid);
            if (!d)
                throw kv::EKvError(QStringLiteral("No grid dataset could be made for ") + file);
            d->SetDatasetName(dm->GetUniqueName(QStringLiteral("Terrain")));
            d->SetSourceName(source->SourceName());
            // The whole grid: its extent from the file's header.
            if (auto *grid = dynamic_cast<TekKvDatasetGrid *>(d); grid && !FGrid->Empty()) {
                // Skipped when FGrid reports itself empty. The dataset then keeps the extent
                // settings it was created with.
                TqmExtent cells;
                FGrid->GetExtentCells(&cells);
                grid->ExtentFixed().Assign(&cells);
                grid->SetExtentIsFixed(true);
            }
            datasetName = d->DatasetName();
            frDataset->InitControls(datasetName, TekKvDatasetType::dstGrid);
        }
    }
    // 4 The terrain surface.
    TekKvSurface *surface = nullptr;
    TekKvObject *surfaces = root ? TekKalvoraManager::GetKvObject(QStringLiteral("Surfaces"), {}, root) : nullptr;
    // The surface needs both a grid object and the "Surfaces" group of the base project. If either
    // is missing, surface stays null and the later steps go on without a terrain.
    if (FGrid && surfaces) {
        surface = new TekKvSurface(surfaces);
        surfaces->AddChild(surface);
        surface->SetSilentDisplayName(QStringLiteral("Terrain"));
        surface->SetGridDatasetName(datasetName);
        surface->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmColorScale;
        surface->MaterialSurface().FrontProperties().SetDiffuseAlpha(0.7f);
        surface->SetShading(TekKvSurface::TextureUnits() >= 4);
        // The data must be loaded before the colour scale is fitted, because the minimum and
        // maximum come from the surface's own grid and not from FGrid, which may be just an empty
        // marker.
        surface->UpdateOnline();
        surface->RefreshData();
        if (surface->Grid() && !surface->Grid()->Empty()) {
            surface->ColorScale()->FitToMinMax(surface->Grid()->MinValue(), surface->Grid()->MaxValue());
            // The picture follows the fitted scale (it was made with the default one).
            surface->UpdateSurfaceBitmap(false);
        }
        if (TekKalvoraSettings *s = ProjectSettings())
            s->SetTerrainModelName(surface->DisplayName());
        surfaces->SetTreeNodeExpanded(true);
        // 5 The cameras above the terrain.
        if (TGrid *g = surface->Grid(); g && !g->Empty() && !g->IsBlankValue(g->MaxValue()))
            for (TekKvCamera *c : TekKalvoraManager::GetKvObjectsOf<TekKvCamera>(root)) {
                // Each camera under the root is raised to the highest terrain value and hidden. A
                // blank maximum is excluded by the test above, as it is no height.
                c->SetElevation(g->MaxValue());
                c->SetVisible(false);
            }
    }
    // 6 The map.
    TekKvMap *map = nullptr;
    // The map is made after the surface, because it may need a layer of it.
    if (TekKvRootMap *rootMap = scene->KvRootMap()) {
        map = new TekKvMap(rootMap);
        map->SetIsNewObject(true);
        map->SetEPSG(FEPSG);
        rootMap->AddChild(map);
        map->SetVisible(true);
        TekKalvoraGlobal *g = KalvoraGlobal();
        // Open Street Map takes the place of the terrain layer; otherwise the surface gets a layer
        // with a copy of its colour scale. That copy relies on FitToMinMax having run in step 4.
        // The profiles layer below is added in both cases.
        if (cbOpenStreetMap->currentIndex() == 1 && g)
            map->CreateLayerWeb(g->URL_OpenStreetMap_World(), TekKvMapWebType::mwtWMS, g->NAME_OpenStreetMap_World());
        else if (surface)
            if (TekKvMapLayer *layer = map->CreateLayerObject(surface))
                layer->ColorScale()->Assign(surface->ColorScale());
        if (TekKvObject *profiles = TekKalvoraManager::GetKvObject(QStringLiteral("Profiles"), {}, root))
            map->CreateLayerObject(profiles);
        if (TekKalvoraManager *m = g ? g->KalvoraManager() : nullptr)
            m->UpdateMapObjectsList();
    }
    // 7 The terrain textured from the map.
    if (surface && map) {
        // Done last of the drawing steps, when the map has its layers: the surface finds the map
        // by display name, and its picture is then made from it. Until here it used the colour
        // scale.
        surface->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmMap;
        surface->FromMapName = map->DisplayName();
        surface->UpdateSurfaceBitmap(true);
    }
    // 8 The tree, with both roots open, and the scene drawn anew.
    if (root)
        root->SetTreeNodeExpanded(true);
    if (TekKvRootMap *rootMap = scene->KvRootMap())
        rootMap->SetTreeNodeExpanded(true);
    if (TekKalvoraGlobal *g = KalvoraGlobal()) {
        if (TekKalvoraManager *m = g->KalvoraManager()) {
            // The manager is updated and the tree rebuilt before the viewer is redrawn, so the
            // redraw comes after all changes.
            m->UpdateOnline();
            m->RefreshTree();
        }
        g->RefreshCurrentViewer();
    }
}

void TfKalvoraNewProjectWizard::RestoreSettings()
{
    TekKalvoraSettings *s = ProjectSettings();
    // Nothing was saved if the project had no settings when the wizard was made, and then nothing
    // is written back.
    if (!s || !FSavedUnits)
        return;
    s->UnitHandling() = *FSavedUnits;
    s->SceneExtent() =
        TqmExtent(FSavedExtent[0], FSavedExtent[1], FSavedExtent[2], FSavedExtent[3], FSavedExtent[4], FSavedExtent[5]);
    s->SetFalseEasting(FSavedFalseEasting);
    s->SetFalseNorthing(FSavedFalseNorthing);
}

void TfKalvoraNewProjectWizard::CloseWithoutQuestion()
{
    // Skips only the question. FFinishing stays false, so closeEvent still restores the settings
    // as it does on a cancel.
    FNoQuestion = true;
    close();
}

void TfKalvoraNewProjectWizard::closeEvent(QCloseEvent *AEvent)
{
    // The flags are tested first, so the question appears only for a plain cancel. Any answer but
    // Yes ignores the event and returns before anything is restored, stored or freed, and the
    // wizard goes on as it was.
    if (!FFinishing && !FNoQuestion
        && AskUser(QStringLiteral("Cancel new project wizard?"), TMsgDlgType::mtConfirmation,
                   {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               != TModalResult::mrYes) {
        AEvent->ignore();
        return;
    }
    AEvent->accept();
    QDialog::closeEvent(AEvent);
    // After Finish the new settings belong to the project and must stay. In all other cases the
    // units, extent and false origin go back to the values from the constructor.
    if (!FFinishing)
        RestoreSettings();
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(static_cast<const QWidget *>(this));
    FGrid.reset();
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->SetNewProjectWizardActive(false);
    // A closed wizard can get another close event while the object lives. The flag makes sure that
    // listeners receive the signal once.
    if (!FClosed) {
        FClosed = true;
        emit WizardClosed();
    }
}

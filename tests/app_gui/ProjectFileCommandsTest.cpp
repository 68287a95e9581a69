// The project file commands of the main window keep what a project holds
// beside its objects: the project's interpolation settings survive "Save
// Project As..." and "Open Project...", and a container's startup document
// turns its profiles into profile objects when the project is opened.
#include "AppFixture.h"

#include "kvFenceProfile.h"
#include "kvGrid3D.h"
#include "kvEditor.h"
#include "kvGridEditorForm.h"
#include "kvGridEditorSettings.h"
#include "kvCamera.h"
#include "kvGridToolsProject.h"
#include "kvGis.h"
#include "kvInterpolation.h"
#include "kvKalvora.h"
#include "kvKalvoraSettings.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvNewProjectWizard.h"
#include "kvProgramManagers.h"
#include "kvSourceManagerEditor.h"
#include "kvWizardControl.h"
#include "kvSurface.h"
#include "kvDatasetsInProgram.h"
#include "kvSourcesInProgram.h"
#include "kvWelcome.h"
#include "qmGrid.h"
#include "qmTypes.h"

#include "TestUtils.h"
#include "kvFileDialogSteps.h"
#include "kvModalSteps.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/file.h>

namespace {

// The File menu's command of that object name.
QAction *FileMenuCommandNamed(QMainWindow &AWindow, const QString &AName)
{
    for (QAction *m : AWindow.menuBar()->actions())
        if (m->text() == QLatin1String("File") && m->menu())
            for (QAction *a : m->menu()->actions())
                if (a->objectName() == AName)
                    return a;
    return nullptr;
}

QAction *FileMenuCommand(QMainWindow &AWindow, const QString &ACaption)
{
    for (QAction *m : AWindow.menuBar()->actions())
        if (m->text() == QLatin1String("File") && m->menu())
            for (QAction *a : m->menu()->actions())
                if (a->text() == ACaption)
                    return a;
    return nullptr;
}

using ProjectFileManagers = kvtest::TProgramManagers;

class ProjectFileCommands : public AppFixture
{
protected:
    // The objects selected in the object manager, its commands updated.
    void Select(TfMain &AMain, std::initializer_list<TekKvObject *> AObjects)
    {
        TekKalvoraManagerTree *tree = AMain.KalvoraManager();
        tree->ClearObjectSelection();
        bool add = false;
        for (TekKvObject *o : AObjects) {
            tree->SelectNode(tree->NodeOfObject(o), add);
            add = true;
        }
        tree->Menus()->UpdateManagerActions();
    }
    // "Save Project As..." to AFileName, then "Open Project..." of it
    // (unsaved changes are not saved first).
    void SaveAsAndOpen(TfMain &AMain, const QString &AFileName, const std::function<void()> &ABetween)
    {
        QAction *saveAs = FileMenuCommand(AMain, QStringLiteral("Save Project As..."));
        QAction *open = FileMenuCommand(AMain, QStringLiteral("Open Project..."));
        ASSERT_NE(saveAs, nullptr);
        ASSERT_NE(open, nullptr);
        answer = TModalResult::mrOk;
        kvtest::ChooseInNextFileDialog(AFileName);
        saveAs->trigger();
        pump();
        ASSERT_TRUE(QFile::exists(AFileName)) << asked.join(u'\n').toStdString();
        ABetween();
        answer = TModalResult::mrNo;
        kvtest::ChooseInNextFileDialog(AFileName);
        open->trigger();
        pump();
    }
};

} // namespace

TEST_F(ProjectFileCommands, InterpolationSettingsSurviveSaveAndOpen)
{
    const ProjectFileManagers managers;
    auto main = StartWithNewProject();
    TekKalvoraInterpolation *settings = KalvoraGlobal()->KalvoraInterpolation();
    settings->InterpolationType = TekInterpolationType::it2DNN;
    settings->IDWExponent = 3.25;
    settings->SearchRadX = 1234.5;
    settings->SearchMaxData = 42;
    settings->GridNumNodesX = 57;
    settings->GridSpacingY = 12.5;
    settings->DestinationMode = TekInterpolationDest::idReplace;
    settings->ReplaceName = QStringLiteral("Heads");
    const QString file = tmp.filePath(QStringLiteral("settings.kvmod"));
    SaveAsAndOpen(*main, file, [&] {
        // Changed after the save: the open brings the saved settings back.
        const TekKalvoraInterpolation defaults(settings->Directory());
        settings->Assign(&defaults);
        ASSERT_EQ(settings->IDWExponent, 2.0);
    });
    EXPECT_EQ(settings, KalvoraGlobal()->KalvoraInterpolation());
    EXPECT_EQ(settings->InterpolationType, TekInterpolationType::it2DNN);
    EXPECT_DOUBLE_EQ(settings->IDWExponent, 3.25);
    EXPECT_DOUBLE_EQ(settings->SearchRadX, 1234.5);
    EXPECT_EQ(settings->SearchMaxData, 42);
    EXPECT_EQ(settings->GridNumNodesX, 57);
    EXPECT_DOUBLE_EQ(settings->GridSpacingY, 12.5);
    EXPECT_EQ(settings->DestinationMode, TekInterpolationDest::idReplace);
    EXPECT_EQ(settings->ReplaceName, QStringLiteral("Heads"));
}

TEST_F(ProjectFileCommands, StartupDocumentProfilesBecomeProfileObjectsOnOpening)
{
    const ProjectFileManagers managers;
    auto main = StartWithNewProject();
    const QString file = tmp.filePath(QStringLiteral("startup.kvmod"));
    SaveAsAndOpen(*main, file, [&] {
        // A startup document follows the container's last file.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("<Startup><Extent/><Profiles>"
                "<P><Name>North</Name><Buffer>350</Buffer><Nodes>"
                "<N><X>570100</X><Y>6215100</Y></N><N><X>570900</X><Y>6215800</Y></N><N><X>0</X><Y>6215900</Y></N>"
                "</Nodes></P></Profiles></Startup>");
    });
    const auto profiles = TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>();
    ASSERT_EQ(profiles.size(), 1u) << asked.join(u'\n').toStdString();
    TekKvFenceProfile *p = profiles.front();
    EXPECT_EQ(p->DisplayName(), QStringLiteral("North"));
    ASSERT_EQ(p->FenceNodes()->Count(), 2) << "the node at X = 0 is dropped";
    EXPECT_DOUBLE_EQ((*p->FenceNodes())[1]->Easting(), 570900);
    EXPECT_DOUBLE_EQ((*p->FenceNodes())[1]->Northing(), 6215800);
    auto *parent = dynamic_cast<TekKvObject *>(p->Parent());
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->DisplayName(), QStringLiteral("Profiles"));
}

// The terrain surface of the project (a real Surfer grid): the profile nodes
// of the startup document take its elevation, the cameras stand 200 above its
// highest value, and the visible map shows the scene extent again.
TEST_F(ProjectFileCommands, StartupDocumentPutsProfilesOnTheTerrainAndCamerasAboveIt)
{
    const ProjectFileManagers managers;
    auto main = StartWithNewProject();
    const QString real = QStringLiteral("/work/shared/testdata/real/surfer/surfdem.grd");
    TGrid dem(real);
    ASSERT_EQ(dem.NumNodesX(), 376);
    const QString gridFile = tmp.filePath(QStringLiteral("dem.grd"));
    ASSERT_TRUE(QFile::copy(real, gridFile));
    QString error;
    TekKvSurface *terrain = CreateSurfaceFromGridFile(gridFile, QStringLiteral("Terrain"), nullptr, &error);
    ASSERT_NE(terrain, nullptr) << error.toStdString();
    ProjectSettings()->SetTerrainModelName(QStringLiteral("Terrain"));
    double highest = -1e300;
    for (int j = 0; j < dem.NumNodesY(); ++j)
        for (int i = 0; i < dem.NumNodesX(); ++i)
            if (!dem.NodeIsBlank(i, j))
                highest = std::max(highest, dem.GetValue(i, j));
    // Two nodes of the grid away from its edges, and one off the grid.
    const std::vector<std::pair<int, int>> nodes{{40, 30}, {300, 200}};
    for (const auto &[i, j] : nodes)
        ASSERT_FALSE(dem.NodeIsBlank(i, j));
    const auto x = [&](int i) { return dem.MinX() + i * (dem.MaxX() - dem.MinX()) / (dem.NumNodesX() - 1); };
    const auto y = [&](int j) { return dem.MinY() + j * (dem.MaxY() - dem.MinY()) / (dem.NumNodesY() - 1); };

    TekKvRootMap *maps = TekKalvoraManager::Scene()->KvRootMap();
    auto *map = new TekKvMap(maps);
    maps->AddChild(map);
    map->SetDisplayName(QStringLiteral("Overview"));
    if (TekKalvoraManager::GetKvObjectsOf<TekKvCamera>().empty()) {
        Select(*main, {main->Kalvora()->KvRootObject()});
        main->Action(QStringLiteral("aKvObjectsNewCamera"))->trigger();
    }
    const TqmExtent &scene = ProjectSettings()->SceneExtent();
    ASSERT_GT(scene.Width(), 0);

    const QString file = tmp.filePath(QStringLiteral("terrain-startup.kvmod"));
    SaveAsAndOpen(*main, file, [&] {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        QString doc = QStringLiteral("<Startup><Extent/><Profiles><P><Name>Across</Name><Nodes>");
        for (const auto &[i, j] : nodes)
            doc += QStringLiteral("<N><X>%1</X><Y>%2</Y></N>").arg(x(i), 0, 'f', 6).arg(y(j), 0, 'f', 6);
        doc += QStringLiteral("<N><X>%1</X><Y>%2</Y></N>").arg(dem.MaxX() + 5000, 0, 'f', 3).arg(y(10), 0, 'f', 3);
        doc += QStringLiteral("</Nodes></P></Profiles></Startup>");
        f.write(doc.toUtf8());
    });
    const auto profiles = TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>();
    ASSERT_EQ(profiles.size(), 1u) << asked.join(u'\n').toStdString();
    TekKvFenceProfile *p = profiles.front();
    ASSERT_EQ(p->FenceNodes()->Count(), 3);
    for (int n = 0; n < 2; ++n)
        EXPECT_NEAR((*p->FenceNodes())[n]->Elevation(), dem.GetValue(nodes[n].first, nodes[n].second), 1e-3) << n;
    EXPECT_EQ((*p->FenceNodes())[2]->Elevation(), 0) << "off the terrain the node stays at 0";

    const auto cameras = TekKalvoraManager::GetKvObjectsOf<TekKvCamera>();
    ASSERT_FALSE(cameras.empty());
    const TqmExtent &opened = ProjectSettings()->SceneExtent();
    for (TekKvCamera *c : cameras) {
        EXPECT_NEAR(c->Elevation(), highest + 200, 1e-6);
        EXPECT_NEAR(c->Easting(), opened.MinX() + opened.Width() / 2, 1e-6);
        EXPECT_NEAR(c->Northing(), opened.MinY(), 1e-6);
    }

    // The map that was opened shows the scene extent with its margin.
    // The opening made a new scene: its own root of maps.
    const auto opentMaps = TekKalvoraManager::GetKvObjectsOf<TekKvMap>(TekKalvoraManager::Scene()->KvRootMap());
    ASSERT_EQ(opentMaps.size(), 1u);
    ASSERT_NE(opentMaps.front()->GIS(), nullptr);
    const TkvGisExtent shown = opentMaps.front()->GIS()->VisibleExtent();
    EXPECT_LE(shown.XMin, opened.MinX());
    EXPECT_GE(shown.XMax, opened.MaxX());
    EXPECT_LE(shown.YMin, opened.MinY());
    EXPECT_GE(shown.YMax, opened.MaxY());
}

TEST_F(ProjectFileCommands, GridToolSettingsSurviveSaveAndOpen)
{
    const ProjectFileManagers managers;
    auto main = StartWithNewProject();
    TekKalvoraGridAdjustmentController *adjust = KvGridAdjustmentController();
    TekKalvoraGridDifferenceController *diff = KvGridDifferenceController();
    TekGTGridInfoAdjustList infos;
    for (const char *n : {"Top", "Middle", "Base"})
        infos.Add()->DisplayName = QString::fromLatin1(n);
    TekGTAdjustSettings *matrix = adjust->GTAdjustController()->AdjustSettings();
    matrix->InitDefault(infos);
    matrix->ClearAdjustGridInfos();
    matrix->Items(2)->Items(1)->MinDiff = 4.5;
    matrix->FillBlanks = true;
    adjust->PostfixAdjust = QStringLiteral("_Fitted");
    adjust->IsActiveIsopach = false;
    diff->SurfaceNameTop = QStringLiteral("Terrain");
    diff->SurfaceNameBot = QStringLiteral("Clay base");
    diff->RegionActive = true;
    diff->RegionName = QStringLiteral("Field");
    const QString file = tmp.filePath(QStringLiteral("gridtools.kvmod"));
    SaveAsAndOpen(*main, file, [&] {
        // Changed after the save: the open brings the saved settings back.
        matrix->Clear();
        adjust->PostfixAdjust = QStringLiteral("_Other");
        adjust->IsActiveIsopach = true;
        diff->SurfaceNameTop.clear();
        diff->RegionActive = false;
        diff->RegionName.clear();
    });
    ASSERT_EQ(matrix->Count(), 3);
    EXPECT_EQ(matrix->Items(1)->DisplayName(), QStringLiteral("Middle"));
    EXPECT_DOUBLE_EQ(matrix->Items(2)->Items(1)->MinDiff, 4.5);
    EXPECT_DOUBLE_EQ(matrix->Items(2)->Items(0)->MaxMoveDown, 0) << "the band of the matrix is kept";
    EXPECT_TRUE(matrix->FillBlanks);
    EXPECT_EQ(adjust->PostfixAdjust, QStringLiteral("_Fitted"));
    EXPECT_FALSE(adjust->IsActiveIsopach);
    EXPECT_EQ(diff->SurfaceNameTop, QStringLiteral("Terrain"));
    EXPECT_EQ(diff->SurfaceNameBot, QStringLiteral("Clay base"));
    EXPECT_TRUE(diff->RegionActive);
    EXPECT_EQ(diff->RegionName, QStringLiteral("Field"));
}

// A save killed part-way leaves its temporary file of the project's size
// beside the project; "Save Project" removes those that no save is writing
// (a save holds a lock on its file; one just started may not have it yet).
TEST_F(ProjectFileCommands, SaveRemovesTheTemporaryFilesOfEarlierSavesThatDidNotFinish)
{
    const ProjectFileManagers managers;
    auto main = StartWithNewProject();
    const QString file = tmp.filePath(QStringLiteral("stale.kvmod"));
    QAction *saveAs = FileMenuCommand(*main, QStringLiteral("Save Project As..."));
    QAction *save = FileMenuCommand(*main, QStringLiteral("Save Project"));
    ASSERT_NE(saveAs, nullptr);
    ASSERT_NE(save, nullptr);
    answer = TModalResult::mrOk;
    kvtest::ChooseInNextFileDialog(file);
    saveAs->trigger();
    pump();
    ASSERT_TRUE(QFile::exists(file)) << asked.join(u'\n').toStdString();

    const QByteArray bytes = kvtest::readFile(file);
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    const struct
    {
        const char *Name;
        bool Old, Locked, Kept;
    } cases[] = {
        {".~kvmod.stale.kvmod.a1B2c3", true, false, false}, // killed save
        {".~kvmodQ7xY2z", true, false, false},              // killed save of an earlier version
        {".~kvmod.stale.kvmod.busy01", true, true, true},   // a save still writing
        {".~kvmod.stale.kvmod.new001", false, false, true}, // a save just begun
        {"stale.~kvmod.txt", true, false, true},            // not a save's temporary file
    };
    std::vector<std::unique_ptr<QFile>> held;
    for (const auto &c : cases) {
        const QString path = tmp.filePath(QString::fromLatin1(c.Name));
        ASSERT_TRUE(kvtest::writeFile(path, bytes.left(bytes.size() / 2)));
        auto f = std::make_unique<QFile>(path);
        ASSERT_TRUE(f->open(QIODevice::ReadWrite));
        if (c.Old)
            ASSERT_TRUE(f->setFileTime(hourAgo, QFileDevice::FileModificationTime));
        if (c.Locked)
            ASSERT_EQ(::flock(f->handle(), LOCK_EX | LOCK_NB), 0);
        else
            f->close();
        held.push_back(std::move(f));
    }
    asked.clear();
    save->trigger();
    pump();
    EXPECT_EQ(kvtest::readFile(file).left(5), QByteArray("KvMOD")) << asked.join(u'\n').toStdString();
    for (const auto &c : cases)
        EXPECT_EQ(QFile::exists(tmp.filePath(QString::fromLatin1(c.Name))), c.Kept) << c.Name;
    // The save left no temporary file of its own.
    QStringList left = QDir(tmp.path()).entryList({QStringLiteral(".~kvmod*")}, QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left.join(u' ').toStdString(), ".~kvmod.stale.kvmod.busy01 .~kvmod.stale.kvmod.new001");
}

// A 3D grid edited in a session, the project saved meanwhile, then the session
// stopped with "No" to saving the edits: the project file holds the grid as it
// was before the edits, so that opening it again shows no declined value.
TEST_F(ProjectFileCommands, DeclinedEditsOfA3DGridStayOutOfTheProjectSavedDuringTheSession)
{
    const ProjectFileManagers managers;
    auto main = StartWithNewProject();
    // Nodes from (1000, 2000, -100), spacings 10, 10, 2, valued 1000 + 100 i + 10 j + k.
    TGrid grid(TGridValueType::gvtSingle);
    grid.InitGrid(1000, 2000, -100, 1110, 2090, -94, 12, 10, 4, TGridValueType::gvtSingle);
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 12; ++i)
                grid.SetValue(i, j, k, 1000 + 100 * i + 10 * j + k);
    const QString gridFile = tmp.filePath(QStringLiteral("field.grd3"));
    grid.SaveGRD3Binary(gridFile);
    QString error;
    TekKvGrid3D *g = CreateGrid3DFromGridFile(gridFile, QStringLiteral("Field"), nullptr, &error);
    ASSERT_NE(g, nullptr) << error.toStdString();

    // "Start Edit Session" of the object manager.
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    tree->RefreshTree();
    tree->SelectNode(tree->NodeOfObject(g));
    tree->Menus()->UpdateManagerActions();
    main->EnableDisable(true);
    QAction *start = main->Action(QStringLiteral("aManagerStartEditSession"));
    QAction *stop = main->Action(QStringLiteral("aManagerStopEditSession"));
    ASSERT_TRUE(start && stop);
    ASSERT_TRUE(start->isEnabled()) << start->toolTip().toStdString();
    answer = TModalResult::mrOk;
    start->trigger();
    pump();
    ASSERT_TRUE(g->Editing()) << asked.join(u'\n').toStdString();
    // The editor window's controls: a box of set value 2 around node (3, 2, 1).
    auto *form = dynamic_cast<TfKvGridEditorForm *>(KalvoraEditor()->ActiveEditorForm());
    ASSERT_NE(form, nullptr);
    TekGridEditorSettings s;
    s.Assign(g->EditSettings());
    s.Geometry = TekGridEditGeometry::gegBox;
    s.Algorithm = TekGridEditAlgorithm::geaSetValue;
    s.SetValue = 2;
    s.SetBlank = s.SetBlanksOnly = false;
    s.BoxRadiusX = s.BoxRadiusY = 4;
    s.BoxRadiusZ = 0.5;
    form->InitControls(s);
    g->EditMoveTo(1030, 2020, -98);
    g->EditApply();
    ASSERT_DOUBLE_EQ(g->Grid()->GetValue(3, 2, 1), 2);
    ASSERT_DOUBLE_EQ(g->Grid()->GetValue(4, 2, 1), 1421);
    ASSERT_TRUE(g->Edited());

    const QString file = tmp.filePath(QStringLiteral("declined.kvmod"));
    SaveAsAndOpen(*main, file, [&] {
        // "Stop Edit Session", and "No" to saving the edits.
        main->EnableDisable(true);
        ASSERT_TRUE(stop->isEnabled());
        asked.clear();
        answer = TModalResult::mrNo;
        stop->trigger();
        pump();
        EXPECT_TRUE(asked.contains(QStringLiteral("Save possible edits in: Field source?")))
            << asked.join(u'\n').toStdString();
        EXPECT_FALSE(g->Editing());
        EXPECT_DOUBLE_EQ(g->Grid()->GetValue(3, 2, 1), 1321);
    });
    auto *opened = dynamic_cast<TekKvGrid3D *>(TekKalvoraManager::GetKvObject(QStringLiteral("Field")));
    ASSERT_NE(opened, nullptr) << asked.join(u'\n').toStdString();
    ASSERT_FALSE(opened->Grid()->Empty());
    for (const auto &[i, j, k] : {std::tuple{0, 0, 0}, std::tuple{3, 2, 1}, std::tuple{11, 9, 3}})
        EXPECT_DOUBLE_EQ(opened->Grid()->GetValue(i, j, k), 1000 + 100 * i + 10 * j + k) << i << " " << j << " " << k;
    EXPECT_DOUBLE_EQ(TGrid(gridFile).GetValue(3, 2, 1), 1321) << "the grid file is left as it was";
}

// Right after "Save Project As..." or "Save Project" closing the window asks
// nothing; a change made after the save brings "Save possible project
// changes?" back.
TEST_F(ProjectFileCommands, NoSaveQuestionRightAfterASave)
{
    struct Case
    {
        const char *Name;
        std::function<void(TfMain &)> Change; // empty: none
    };
    const Case cases[] = {
        {"unchanged", {}},
        {"rename", [](TfMain &m) { m.Kalvora()->KvRootObject()->SetDisplayName(QStringLiteral("Model objects")); }},
        {"interpolation", [](TfMain &) { KalvoraGlobal()->KalvoraInterpolation()->IDWExponent = 3.5; }},
        {"group",
         [](TfMain &m) {
             auto *g = new TekKvObject;
             m.Kalvora()->KvRootObject()->AddChild(g);
             g->SetDisplayName(QStringLiteral("Wells of 1998"));
         }},
    };
    // Closing the window as the user does; true when it closed.
    auto close = [](TfMain &AMain) {
        QCloseEvent e;
        e.setAccepted(false);
        QCoreApplication::sendEvent(&AMain, &e);
        return e.isAccepted();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const ProjectFileManagers managers;
        auto main = StartWithNewProject();
        const QString file = tmp.filePath(QStringLiteral("%1.kvmod").arg(QString::fromLatin1(c.Name)));
        QAction *saveAs = FileMenuCommand(*main, QStringLiteral("Save Project As..."));
        QAction *save = FileMenuCommand(*main, QStringLiteral("Save Project"));
        ASSERT_NE(saveAs, nullptr);
        ASSERT_NE(save, nullptr);
        answer = TModalResult::mrOk;
        kvtest::ChooseInNextFileDialog(file);
        saveAs->trigger();
        pump();
        ASSERT_TRUE(QFile::exists(file)) << asked.join(u'\n').toStdString();
        asked.clear();
        answer = TModalResult::mrCancel; // a question would keep the window open
        if (c.Change) {
            c.Change(*main);
            EXPECT_FALSE(close(*main));
            EXPECT_EQ(asked, QStringList{QStringLiteral("Save possible project changes?")});
            KalvoraGlobal()->SetIsShuttingDown(false);
            // "Save Project" of the changed project: nothing to ask again.
            answer = TModalResult::mrOk;
            save->trigger();
            pump();
            asked.clear();
            answer = TModalResult::mrCancel;
        }
        EXPECT_TRUE(close(*main));
        EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
        KalvoraGlobal()->SetIsShuttingDown(false);
    }
}

// A new user's project (the New Project Wizard's terrain from a grid file)
// saved, the program closed, started again and the project opened: looking
// at it (the object tree's nodes opened and closed, the Source Manager of the
// File tool bar shown and closed) and then "Exit" asks nothing; a change
// still asks.
// The File menu's commands read as their dialogs are named, and the one that
// starts a new project opens the New Project wizard.
TEST_F(ProjectFileCommands, FileMenuCaptionsNameTheDialogsTheyOpen)
{
    const ProjectFileManagers managers;
    auto main = StartWithNewProject();
    for (const char *caption :
         {"New Project Wizard...", "Open Project From Web Service...", "Save Project", "Save Project As...",
          "Save Edits...", "Set Main Window Size...", "Project Unit Settings...", "General Settings...",
          "Project Settings...", "Vertical Scale...", "Exit"}) {
        SCOPED_TRACE(caption);
        EXPECT_NE(FileMenuCommand(*main, QLatin1String(caption)), nullptr);
    }
    EXPECT_EQ(FileMenuCommandNamed(*main, QStringLiteral("aFileNewProject"))->text(),
              QStringLiteral("New Project Wizard..."));
    TfKalvoraNewProjectWizard *wizard = nullptr;
    onModeless = [&wizard](QDialog &d) {
        wizard = qobject_cast<TfKalvoraNewProjectWizard *>(&d);
        return int(QDialog::Rejected);
    };
    answer = TModalResult::mrNo;
    QAction *newProject = FileMenuCommand(*main, QStringLiteral("New Project Wizard..."));
    ASSERT_NE(newProject, nullptr);
    newProject->trigger();
    pump();
    onModeless = nullptr;
    EXPECT_NE(wizard, nullptr);
}

TEST_F(ProjectFileCommands, NoSaveQuestionAfterAReopenThatChangedNothing)
{
    const QString grd = tmp.filePath(QStringLiteral("terrain.grd"));
    {
        TGrid grid(TGridValueType::gvtDouble);
        grid.InitGrid(570000, 6212000, 574000, 6215000, 41, 31);
        for (int j = 0; j < 31; ++j)
            for (int i = 0; i < 41; ++i)
                grid.SetValue(i, j, 20 + i + 0.5 * j);
        grid.SaveSurferBinary7(grd);
    }
    // "Exit" of the File menu; true when the program goes (the window closed).
    auto exitProgram = [](TfMain &AMain) {
        QAction *exitCommand = FileMenuCommand(AMain, QStringLiteral("Exit"));
        EXPECT_NE(exitCommand, nullptr);
        if (!exitCommand)
            return false;
        exitCommand->trigger();
        pump();
        return KalvoraGlobal()->IsShuttingDown();
    };
    const QString file = tmp.filePath(QStringLiteral("newuser.kvmod"));
    {
        const ProjectFileManagers managers;
        auto main = StartWithNewProject();
        // File > New Project: Simple, "Local Grid File", no background map.
        TfKalvoraNewProjectWizard *wizard = nullptr;
        onModeless = [&wizard](QDialog &d) {
            wizard = qobject_cast<TfKalvoraNewProjectWizard *>(&d);
            return -1;
        };
        answer = TModalResult::mrNo;
        QAction *newProject = FileMenuCommandNamed(*main, QStringLiteral("aFileNewProject"));
        ASSERT_NE(newProject, nullptr);
        newProject->trigger();
        onModeless = nullptr;
        ASSERT_NE(wizard, nullptr);
        ASSERT_TRUE(wizard->Wizard()->GoNext());
        ASSERT_TRUE(wizard->Wizard()->GoNext());
        wizard->rbLocalFile->click();
        wizard->eFileName->setText(grd);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(wizard->Wizard()->GoNext());
        wizard->Wizard()->FinishButton()->click();
        pump();
        ASSERT_EQ(TekKalvoraManager::GetKvObjectsOf<TekKvSurface>().size(), 1u);
        answer = TModalResult::mrOk;
        kvtest::ChooseInNextFileDialog(file);
        FileMenuCommand(*main, QStringLiteral("Save Project As..."))->trigger();
        pump();
        ASSERT_TRUE(QFile::exists(file)) << asked.join(u'\n').toStdString();
        answer = TModalResult::mrNo;
        EXPECT_TRUE(exitProgram(*main));
        KalvoraGlobal()->SetIsShuttingDown(false);
    }
    InstallSourceDialogs(); // as the program's start-up does
    struct Case
    {
        const char *Name;
        std::function<void(TfMain &)> Look;
        bool Changes;
    };
    const Case cases[] = {
        {"nothing", {}, false},
        {"tree nodes",
         [](TfMain &m) {
             TekKalvoraManagerTree *tree = m.KalvoraManager();
             // Every node opened, then every one closed, as clicks on their arrows do.
             tree->expandAll();
             QCoreApplication::processEvents();
             tree->collapseAll();
             QCoreApplication::processEvents();
             tree->expandAll();
             QCoreApplication::processEvents();
         },
         false},
        {"source manager",
         [](TfMain &m) {
             // The dialog shows, then "Close".
             kvtest::TModalSteps user({[](QWidget *w) {
                 auto *dlg = qobject_cast<TfKalvoraSourceManagerEditor *>(w);
                 if (!dlg)
                     return false;
                 kvtest::TModalSteps::Post(dlg->bCancel);
                 return true;
             }});
             // "Source Manager..." of the File tool bar.
             QAction *sources = nullptr;
             if (auto *bar = m.findChild<QToolBar *>(QStringLiteral("tbFile")))
                 for (QAction *a : bar->actions())
                     if (a->text() == QLatin1String("Source Manager..."))
                         sources = a;
             ASSERT_NE(sources, nullptr);
             ASSERT_TRUE(sources->isEnabled()) << sources->toolTip().toStdString();
             sources->trigger();
             pump();
             EXPECT_TRUE(user.Done()) << user.Seen.join('|').toStdString();
         },
         false},
        {"tree nodes, then a rename",
         [](TfMain &m) {
             m.KalvoraManager()->expandAll();
             QCoreApplication::processEvents();
             m.Kalvora()->KvRootObject()->SetDisplayName(QStringLiteral("My objects"));
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const ProjectFileManagers managers;
        // Started again, the project opened from the File menu.
        auto main = StartWithNewProject();
        answer = TModalResult::mrNo;
        kvtest::ChooseInNextFileDialog(file);
        FileMenuCommand(*main, QStringLiteral("Open Project..."))->trigger();
        pump();
        ASSERT_EQ(KalvoraFilerEditor()->FileName(), file) << asked.join(u'\n').toStdString();
        ASSERT_EQ(TekKalvoraManager::GetKvObjectsOf<TekKvSurface>().size(), 1u);
        if (c.Look)
            c.Look(*main);
        asked.clear();
        answer = TModalResult::mrCancel; // a question keeps the window open
        EXPECT_EQ(exitProgram(*main), !c.Changes);
        if (c.Changes)
            EXPECT_EQ(asked, QStringList{QStringLiteral("Save possible project changes?")});
        else
            EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
        KalvoraGlobal()->SetIsShuttingDown(false);
        answer = TModalResult::mrNo;
        main.reset();
    }
}

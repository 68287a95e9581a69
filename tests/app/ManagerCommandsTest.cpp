// The object manager's commands in the program, driven through the tree's
// actions and the dialogs they open: locating a well, new maps, zooming the
// maps to an object, cloning an object with its dataset, a profile's window
// by Ctrl+double-click, deleting a blanking region, fitting points to a
// surface picked in "Select Objects".
#include "XYZPointsEditFixture.h"
#include "kvAppDialogs.h"
#include "kvCamera.h"
#include "kvClassRegistry.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvDatasetManagerEditor.h"
#include "kvDatasetsInProgram.h"
#include "kvFormatSettings.h"
#include "kvEditor.h"
#include "kvFenceProfile.h"
#include "kvFenceProfilesEditor.h"
#include "kvFence.h"
#include "kvFenceRegion.h"
#include "kvGis.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvKalvoraViewer.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvMessages.h"
#include "kvMapLayer.h"
#include "kvMovement.h"
#include "kvProgramClasses.h"
#include "kvSelectObjects.h"
#include "kvSource.h"
#include "kvSourcesInProgram.h"
#include "kvSurface.h"
#include "kvSurfaceEditor.h"
#include "kvUserQuestion.h"
#include "kvWells.h"
#include "kvXYZPoints.h"
#include "kvXYZPointsEditorForm.h"
#include "kvXYZPointsPropertyForm.h"
#include "qmGrid.h"
#include "qmStringGrid.h"
#include "qmSymbolsLegend.h"
#include "TestUtils.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTableWidget>
#include <QTimer>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Types each text into the next input dialog and accepts it; with no text
// left the dialog is cancelled. The labels of the dialogs are noted.
class TMgrInputAnswers
{
public:
    explicit TMgrInputAnswers(QStringList ATexts) : FTexts(std::move(ATexts))
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto *d = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            Labels << d->windowTitle() + QLatin1Char('|') + d->labelText() + QLatin1Char('|') + d->textValue();
            if (FTexts.isEmpty()) {
                d->reject();
                return;
            }
            d->setTextValue(FTexts.takeFirst());
            d->accept();
        });
        FTimer.start();
    }
    QStringList Labels;

private:
    QStringList FTexts;
    QTimer FTimer;
};

// Plays the user's part on the next modal window that AWork accepts (it
// returns true once it has answered that window).
class TMgrWhenModal
{
public:
    explicit TMgrWhenModal(std::function<bool(QWidget *)> AWork) : FWork(std::move(AWork))
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (w && w->isVisible() && FWork(w))
                FTimer.stop();
        });
        FTimer.start();
    }

private:
    std::function<bool(QWidget *)> FWork;
    QTimer FTimer;
};

class ManagerCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterProgramClasses();
        oldModal = SetModalHandler([this](QDialog &d) {
            dialogs << d.metaObject()->className();
            return onDialog ? onDialog(d) : int(QDialog::Rejected);
        });
        oldDlg = SetMessageDlgHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            asked << text;
            return answer;
        });
        // The program's dataset and source managers, as its start-up makes them.
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
        datasetsPtr = KalvoraDatasetManager();
        sourcesPtr = KalvoraSourceManager();
        datasetsPtr->CacheManager()->SetCacheFolder(tempRoot.path());
        main = std::make_unique<TfMain>();
        main->LoadTimerTimer(); // its start, at once: not at a random moment of a slow run
        dialogs.clear();
        asked.clear();
        main->NewProject(false);
        QCoreApplication::processEvents(); // the viewer window of the first camera
        tree = main->KalvoraManager();
    }
    void TearDown() override
    {
        main.reset();
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
        SetMessageDlgHandler(oldDlg);
        SetModalHandler(oldModal);
    }
    QAction *A(const char *AName) const { return main->Action(QString::fromLatin1(AName)); }
    // Selects the objects in the tree as a click would and updates the commands.
    void Select(std::initializer_list<TekKvObject *> AObjects)
    {
        tree->RefreshTree();
        tree->ClearObjectSelection();
        bool add = false;
        for (TekKvObject *o : AObjects) {
            tree->SelectNode(tree->NodeOfObject(o), add);
            add = true;
        }
        main->EnableDisable(false);
    }
    // Triggers a command as its menu item would, after checking that it can.
    void Run(const char *AName)
    {
        QAction *a = A(AName);
        ASSERT_NE(a, nullptr) << AName;
        ASSERT_TRUE(a->isEnabled()) << AName << ": " << a->toolTip().toStdString();
        ASSERT_TRUE(a->isVisible()) << AName;
        a->trigger();
        QCoreApplication::processEvents();
    }
    TekKvObject *Objects() const { return main->Kalvora()->KvRootObject(); }
    // Buttons without an image show their text; plain 16 px images keep the
    // tool bars' two rows within the test screen.
    void GiveToolBarButtonsImages()
    {
        QPixmap image(16, 16);
        image.fill(Qt::darkCyan);
        for (QToolBar *t : main->ToolBars())
            for (QAction *a : t->actions())
                if (a->icon().isNull() && !a->isSeparator())
                    a->setIcon(QIcon(image));
        main->ArrangeToolbars();
    }
    static void pump()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // A flat 11 x 11 grid of 10 written to AFileName in the test's folder.
    QString FlatGridFile(const QString &AFileName)
    {
        TGrid grid(TGridValueType::gvtDouble);
        grid.InitGrid(1000, 2000, 1100, 2100, 11, 11);
        grid.Fill(10);
        const QString file = tempRoot.filePath(AFileName);
        grid.SaveSurferBinary7(file);
        return file;
    }
    // The main window shown with the edit session's bar, its commands up to date.
    void ShowMainWithEditBar()
    {
        global.SetEditActionsMain(true);
        GiveToolBarButtonsImages();
        main->resize(1200, 800);
        main->show();
        main->EnableDisable(true);
        pump();
    }
    const TqmExtent &SceneExtent() const { return ProjectSettings()->SceneExtent(); }
    double MidX() const { return SceneExtent().MinX() + SceneExtent().Width() / 2; }
    double MidY() const { return SceneExtent().MinY() + SceneExtent().Height() / 2; }
    // A wells object under "Objects" with wells of the given keys at the offsets
    // from the middle of the scene.
    TekKvWells *MakeWells(const std::vector<std::tuple<QString, double, double>> &AWells)
    {
        auto *wells = new TekKvWells(Objects());
        Objects()->AddChild(wells);
        wells->SetSilentDisplayName(QStringLiteral("Boreholes"));
        for (const auto &[key, dx, dy] : AWells) {
            auto s = wells->CreateStack();
            s->SetIDStr(key);
            s->SetTopLabelText(key);
            s->SetEasting(MidX() + dx);
            s->SetNorthing(MidY() + dy);
            s->SetElevation(10);
            s->SetOrigElevation(10);
            wells->AddStack(std::move(s));
        }
        tree->RefreshTree();
        return wells;
    }

    // The five picks of the SpatiaLite table (made by sqlite3) as a point set.
    TekKvXYZPoints *MakePickSet()
    {
        // The session edits the points inside the scene.
        ProjectSettings()->SceneExtent() = TqmExtent(499000, 501000, 6099000, 6101000, -100, 100);
        const QString db = tempRoot.filePath(QStringLiteral("picks.sqlite"));
        if (!xyzedittest::MakePicks(db, *sourcesPtr, *datasetsPtr))
            return nullptr;
        auto *set = new TekKvXYZPoints(Objects());
        Objects()->AddChild(set);
        set->SetDatasetName(QStringLiteral("Picks"));
        set->RefreshData();
        tree->RefreshTree();
        return set;
    }

    QTemporaryDir tempRoot;
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), tempRoot.path()};
    TekKalvoraSourceManager *sourcesPtr = nullptr;
    TekKalvoraDatasetManager *datasetsPtr = nullptr;
    std::unique_ptr<TfMain> main;
    TekKalvoraManagerTree *tree = nullptr;
    QStringList asked;
    QStringList dialogs;
    TModalResult answer = TModalResult::mrNo;
    std::function<int(QDialog &)> onDialog;
    TMessageDlgHandler oldDlg;
    TModalHandler oldModal;
};

} // namespace

TEST_F(ManagerCommands, LocateAsksForAWellKeyAndTheCameraFliesToThatWell)
{
    TekKvWells *wells = MakeWells({{QStringLiteral("B 101"), -300, -200}, {QStringLiteral("B 202"), 250, 300}});
    TekKvCamera *camera = global.KalvoraViewer() ? global.KalvoraViewer()->KvCamera() : nullptr;
    ASSERT_NE(camera, nullptr);
    camera->SetEasting(SceneExtent().MinX());
    camera->SetNorthing(SceneExtent().MinY());
    camera->SetElevation(500);
    Select({wells});
    // An empty key asks again; the key is found after trimming its blanks.
    TMgrInputAnswers answers({QString(), QStringLiteral("B202")});
    Run("aManagerLocate");
    ASSERT_EQ(answers.Labels.size(), 2);
    EXPECT_TRUE(answers.Labels[0].startsWith(QStringLiteral("ID|Enter ID (top label text)|")))
        << answers.Labels[0].toStdString();
    ASSERT_TRUE(camera->MovementActive());
    // The flight ends 100 short of the well.
    TekKvMovement *path = camera->KvMovement();
    ASSERT_GE(path->WaypointCount(), 2);
    TekWaypoint *end = path->Waypoint(path->WaypointCount() - 1);
    const double d = std::hypot(std::hypot(end->Easting() - (MidX() + 250), end->Northing() - (MidY() + 300)),
                                end->Elevation() - 10);
    EXPECT_NEAR(d, 100, 1e-6);
    path->Stop();

    // The command is offered for wells only.
    Select({Objects()});
    EXPECT_FALSE(A("aManagerLocate")->isVisible());
}

// "Show Legend" on wells shows their symbols in a legend window named after
// the wells object (the program's answer to what the wells ask).
TEST_F(ManagerCommands, ShowLegendOfWellsShowsTheirSymbols)
{
    TekKvWells *wells = MakeWells({{QStringLiteral("B 101"), -300, -200}});
    Select({wells});
    Run("aManagerObjectLegend");
    auto *window = qobject_cast<TfSymbolsLegend *>(wells->LegendForm());
    ASSERT_NE(window, nullptr) << "no symbols legend";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Boreholes"));
    window->close();
    QCoreApplication::processEvents();
}

TEST_F(ManagerCommands, NewMapInTheMapsPopupMakesAMapUnderMaps)
{
    TekKvObject *maps = main->Kalvora()->KvRootMap();
    ASSERT_NE(maps, nullptr);
    const int before = maps->Count();
    Select({maps});
    ASSERT_TRUE(tree->PopupMenu()->actions().contains(A("aKvObjectsNewMap")));
    Run("aKvObjectsNewMap");
    ASSERT_EQ(maps->Count(), before + 1);
    TekKvMap *map = nullptr;
    for (int i = 0; i < maps->Count(); ++i)
        if (auto *m = dynamic_cast<TekKvMap *>(maps->Children(i)))
            map = m;
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->DisplayName(), QStringLiteral("New Map"));
    EXPECT_NE(tree->NodeOfObject(map), nullptr);
}

TEST_F(ManagerCommands, ZoomMapsToTheObjectExtentOrTellWhyNot)
{
    TekKvObject *maps = main->Kalvora()->KvRootMap();
    Select({maps});
    Run("aKvObjectsNewMap");
    TekKvMap *map = dynamic_cast<TekKvMap *>(maps->Children(maps->Count() - 1));
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->GIS(), nullptr);
    TekKvWells *wells = MakeWells({{QStringLiteral("A"), -400, -100}, {QStringLiteral("B"), -200, 100}});

    struct Case
    {
        const char *Command;
        bool Zooms;
    };
    // The wells' extent is the box round the wells; they have no source data.
    const Case cases[] = {{"aManagerObjectZoomMapExtentObject", true}, {"aManagerObjectZoomMapExtentSource", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Command);
        asked.clear();
        Select({wells});
        Run(c.Command);
        const TkvGisExtent e = map->GIS()->VisibleExtent();
        if (c.Zooms) {
            EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
            EXPECT_NEAR((e.XMin + e.XMax) / 2, MidX() - 300, 1e-3);
            EXPECT_NEAR((e.YMin + e.YMax) / 2, MidY(), 1e-3);
            // The box widened by 2.5 % on each side fills 95 % of the map's width.
            EXPECT_NEAR(e.XMax - e.XMin, 200 * 1.05 / 0.95, 1e-3);
            EXPECT_LE(e.YMin, MidY() - 110);
            EXPECT_GE(e.YMax, MidY() + 110);
        } else {
            EXPECT_EQ(asked,
                      QStringList{QStringLiteral("Extent is not updated or may not be supported for this object type")})
                << asked.join('|').toStdString();
        }
    }
}

TEST_F(ManagerCommands, CloneDatasetAndObjectPutsTheCloneOnACopyOfTheDataset)
{
    for (const char *name : {"Terrain", "Heads"}) {
        auto grid = std::make_unique<TekKvDatasetGrid>();
        grid->SetDatasetName(QString::fromLatin1(name));
        datasetsPtr->Add(std::move(grid));
    }
    TekKvObject *surfaces = Objects();
    auto *surface = new TekKvSurface(surfaces);
    surfaces->AddChild(surface);
    surface->SetSilentDisplayName(QStringLiteral("Ground"));
    surface->SetGridDatasetName(QStringLiteral("Terrain"));
    const int children = surfaces->Count();
    Select({surface});

    // The proposed name unchanged asks again; another dataset's name in other
    // letters is refused (OK asks again); a new name is taken.
    answer = TModalResult::mrOk;
    {
        TMgrInputAnswers answers({QStringLiteral("Terrain"), QStringLiteral("HEADS"), QStringLiteral("Terrain copy")});
        Run("aManagerDatasetClone");
        ASSERT_EQ(answers.Labels.size(), 3) << answers.Labels.join('\n').toStdString();
        EXPECT_EQ(answers.Labels[0], QStringLiteral("Clone Dataset|Enter name for new dataset|Terrain"));
    }
    EXPECT_EQ(asked, QStringList{QStringLiteral("The name: \"HEADS\" is used by other dataset")});
    ASSERT_EQ(surfaces->Count(), children + 1);
    TekKvSurface *clone = nullptr;
    for (int i = 0; i < surfaces->Count(); ++i)
        if (auto *s = dynamic_cast<TekKvSurface *>(surfaces->Children(i)); s && s != surface)
            clone = s;
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GridDatasetName(), QStringLiteral("Terrain copy"));
    EXPECT_EQ(surface->GridDatasetName(), QStringLiteral("Terrain"));
    ASSERT_EQ(datasetsPtr->Count(), 3);
    TekKvDataset *copy = datasetsPtr->GetDataset(QStringLiteral("Terrain copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->DatasetType(), datasetsPtr->GetDataset(QStringLiteral("Terrain"))->DatasetType());
    // The selection stays on the source object.
    EXPECT_EQ(tree->SelectedKvObject(), surface);

    // Cancelled at the name, the clone stays on the source's dataset.
    Select({surface});
    TMgrInputAnswers cancel({});
    Run("aManagerDatasetClone");
    EXPECT_EQ(cancel.Labels.size(), 1);
    EXPECT_EQ(surfaces->Count(), children + 2);
    EXPECT_EQ(datasetsPtr->Count(), 3);
}

TEST_F(ManagerCommands, CtrlDoubleClickOnAProfileOpensItsWindowAPlainOneDoesNot)
{
    TqmCoords nodes;
    nodes.AddNew(MidX() - 200, MidY(), 0);
    nodes.AddNew(MidX() + 200, MidY(), 0);
    TekKvFenceProfile *profile =
        CreateProfile(QStringLiteral("Section"), nodes, false, 100, -100, 100, -100, 100, -100);
    ASSERT_NE(profile, nullptr);
    main->resize(1000, 800);
    main->show();
    struct Case
    {
        Qt::KeyboardModifiers Keys;
        bool Opens;
    };
    const Case cases[] = {{Qt::NoModifier, false}, {Qt::ControlModifier, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.Keys));
        tree->RefreshTree();
        tree->expandAll();
        tree->ClearObjectSelection();
        const QModelIndex index = tree->Model()->IndexOf(tree->NodeOfObject(profile));
        tree->scrollTo(index);
        QCoreApplication::processEvents(); // the tree lays its rows out
        const QPoint at = tree->visualRect(index).center();
        ASSERT_FALSE(tree->visualRect(index).isEmpty());
        // As the system sends a double click: press, release, double click, release.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, c.Keys, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, c.Keys, at);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, c.Keys, at);
        // The double click finishes after 200 ms: with Ctrl in the profile
        // window, without it in the profile's editor.
        (void)QTest::qWaitFor([&] { return profile->GetProfileWindowVisible() || profile->Editor() != nullptr; },
                              10000 * kvtest::timeFactor());
        EXPECT_EQ(profile->GetProfileWindowVisible(), c.Opens);
        // The window, or the editor a plain double click opens, goes again.
        profile->SetProfileWindowVisible(false);
        profile->CloseEditor();
    }
}

TEST_F(ManagerCommands, DeletingABlankingRegionOrProfileUnblanksTheObjects)
{
    struct Case
    {
        const char *Kind;
        std::function<TekKvObject *(const TqmCoords &)> Make;
        std::vector<std::pair<double, double>> Nodes;
    };
    const Case cases[] = {
        {"region",
         [](const TqmCoords &ANodes) { return CreateRegion(QStringLiteral("Pit"), ANodes, false, 100, -100); },
         {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}}},
        {"profile",
         [](const TqmCoords &ANodes) {
             return CreateProfile(QStringLiteral("Cut"), ANodes, false, 100, -100, 100, -100, 100, -100);
         },
         {{-100, 0}, {100, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Kind);
        TekKvWells *wells = MakeWells({{QStringLiteral("In"), 0, 0}, {QStringLiteral("Out"), 2000, 2000}});
        TqmCoords nodes;
        for (const auto &[dx, dy] : c.Nodes)
            nodes.AddNew(MidX() + dx, MidY() + dy, 0);
        TekKvObject *fenceObject = c.Make(nodes);
        auto *fence = dynamic_cast<IekKvFence *>(fenceObject);
        ASSERT_NE(fence, nullptr);
        Select({fenceObject});
        EXPECT_EQ(A("aBlankingActive")->text(), QStringLiteral("Activate Blanking"));
        Run("aBlankingActive");
        ASSERT_TRUE(fence->BlankingActive());
        EXPECT_EQ(A("aBlankingActive")->text(), QStringLiteral("Deactivate Blanking"));
        ASSERT_TRUE(wells->ObjectBlanked());
        bool anyBlanked = false;
        for (int i = 0; i < wells->StackCount(); ++i)
            anyBlanked = anyBlanked || wells->Stacks(i)->Blanked();
        ASSERT_TRUE(anyBlanked);

        answer = TModalResult::mrYes;
        Select({fenceObject});
        Run("aManagerObjectDelete");
        ASSERT_TRUE(TekKalvoraManager::GetKvObjectsOf<TekKvFence>().empty());
        EXPECT_FALSE(wells->ObjectBlanked());
        for (int i = 0; i < wells->StackCount(); ++i) {
            EXPECT_FALSE(wells->Stacks(i)->Blanked()) << i;
            EXPECT_TRUE(wells->Stacks(i)->Visible()) << i;
        }
        Select({wells});
        Run("aManagerObjectDelete");
    }
}

TEST_F(ManagerCommands, MultipleObjectPropertiesEditsTheSelectedPointSetsTogether)
{
    std::vector<TekKvXYZPoints *> sets;
    for (const char *name : {"North", "South"}) {
        auto *set = new TekKvXYZPoints(Objects());
        Objects()->AddChild(set);
        set->SetSilentDisplayName(QString::fromLatin1(name));
        sets.push_back(set);
    }
    QString title;
    bool multi = false;
    std::vector<TekKvXYZPoints *> edited;
    onDialog = [&](QDialog &d) {
        if (auto *form = dynamic_cast<TfKvXYZPointsEditor *>(&d)) {
            title = form->windowTitle();
            multi = form->MultiEditMode();
            edited = form->KvXYZPointsList();
        }
        return int(QDialog::Rejected);
    };
    Select({sets[0], sets[1]});
    Run("aManagerProfilesEditor");
    EXPECT_EQ(dialogs.size(), 1);
    EXPECT_EQ(title, QStringLiteral("Multiple XYZ Points (2)"));
    EXPECT_TRUE(multi);
    EXPECT_EQ(edited.size(), 2u);
}

TEST_F(ManagerCommands, MultipleObjectPropertiesAppliesOneTabToTheSelectedSurfaces)
{
    std::vector<TekKvSurface *> surfaces;
    for (const char *name : {"Top", "Base", "Other"}) {
        auto *s = new TekKvSurface(Objects());
        Objects()->AddChild(s);
        s->SetSilentDisplayName(QString::fromLatin1(name));
        s->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmColorScale;
        s->ProLineWidth = 1;
        surfaces.push_back(s);
    }
    surfaces[1]->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmColor;
    struct TSeen
    {
        QString Title, ApplyCaption;
        bool DataTab = true, OK = true, Name = true;
        int Modes = 0;
    } seen;
    onDialog = [&](QDialog &d) {
        auto *host = dynamic_cast<TfKvSurfacesMultiEditor *>(&d);
        if (!host)
            return int(QDialog::Rejected);
        TfKvSurfaceEditor *form = host->Editor();
        seen.Title = d.windowTitle();
        seen.DataTab = form->pcMain->isTabVisible(1);
        seen.OK = form->bOK->isVisibleTo(form);
        seen.Name = form->leName->isEnabled();
        seen.Modes = form->cboBitmapMode->count();
        // The profile tab: its settings go to both surfaces, nothing else does.
        form->pcMain->setCurrentIndex(form->pcMain->count() - 1);
        seen.ApplyCaption = form->bApply->text();
        form->seProLineWidth->setValue(5);
        form->cbVisible->setChecked(false); // on the General tab, not applied now
        form->bApply->click();
        return int(QDialog::Rejected);
    };
    Select({surfaces[0], surfaces[1]});
    Run("aManagerProfilesEditor");
    EXPECT_EQ(dialogs.size(), 1);
    EXPECT_EQ(seen.Title, QStringLiteral("Multiple Surfaces (2)"));
    EXPECT_EQ(seen.ApplyCaption, QStringLiteral("Apply Prop. for this Tab: Profile"));
    EXPECT_FALSE(seen.DataTab);
    EXPECT_FALSE(seen.OK);
    EXPECT_FALSE(seen.Name);
    EXPECT_EQ(seen.Modes, 2) << "colour and colour scale only";
    for (TekKvSurface *s : {surfaces[0], surfaces[1]}) {
        EXPECT_EQ(s->ProLineWidth, 5) << s->DisplayName().toStdString();
        EXPECT_TRUE(s->Visible()) << s->DisplayName().toStdString();
    }
    EXPECT_EQ(surfaces[2]->ProLineWidth, 1) << "not selected";
}

// A group holding two profiles, two point sets and two surfaces: the command
// opens one form per kind, profiles first, then the point sets, then the
// surfaces, each on the objects of its kind.
TEST_F(ManagerCommands, MultipleObjectPropertiesOnAGroupOfSeveralKindsOpensOneFormPerKind)
{
    std::vector<TekKvFenceProfile *> madeProfiles;
    for (double dy : {-100.0, 100.0}) {
        TqmCoords nodes;
        nodes.AddNew(MidX() - 200, MidY() + dy, 0);
        nodes.AddNew(MidX() + 200, MidY() + dy, 0);
        TekKvFenceProfile *profile =
            CreateProfile(QStringLiteral("Section %1").arg(dy), nodes, false, 100, -100, 100, -100, 100, -100);
        ASSERT_NE(profile, nullptr);
        madeProfiles.push_back(profile);
    }
    // The plain group "Profiles" the profiles went into takes the others too.
    auto *group = dynamic_cast<TekKvObject *>(madeProfiles[0]->Parent());
    ASSERT_TRUE(group && group->ClassName() == QLatin1String("TekKvObject"));
    ASSERT_EQ(madeProfiles[1]->Parent(), group);
    std::vector<TekKvXYZPoints *> madeSets;
    std::vector<TekKvSurface *> madeSurfaces;
    for (const char *name : {"North", "South"}) {
        auto *set = new TekKvXYZPoints(group);
        group->AddChild(set);
        set->SetSilentDisplayName(QString::fromLatin1(name));
        madeSets.push_back(set);
        auto *surface = new TekKvSurface(group);
        group->AddChild(surface);
        surface->SetSilentDisplayName(QString::fromLatin1(name) + QStringLiteral(" top"));
        madeSurfaces.push_back(surface);
    }

    std::vector<TekKvFenceProfile *> profiles;
    std::vector<TekKvXYZPoints *> sets;
    std::vector<TekKvSurface *> surfaces;
    QStringList titles;
    onDialog = [&](QDialog &d) {
        if (auto *form = dynamic_cast<TfKvFenceProfilesEditor *>(&d))
            profiles = form->Profiles();
        if (auto *form = dynamic_cast<TfKvXYZPointsEditor *>(&d))
            sets = form->KvXYZPointsList();
        if (auto *host = dynamic_cast<TfKvSurfacesMultiEditor *>(&d))
            surfaces = host->Editor()->KvSurfaceList();
        titles << d.windowTitle();
        return int(QDialog::Rejected);
    };
    Select({group});
    Run("aManagerProfilesEditor");
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Multiple Profiles (2)"), QStringLiteral("Multiple XYZ Points (2)"),
                                   QStringLiteral("Multiple Surfaces (2)")}));
    const auto same = [](auto AGot, auto AMade) {
        std::sort(AGot.begin(), AGot.end());
        std::sort(AMade.begin(), AMade.end());
        return AGot == AMade;
    };
    EXPECT_TRUE(same(profiles, madeProfiles));
    EXPECT_TRUE(same(sets, madeSets));
    EXPECT_TRUE(same(surfaces, madeSurfaces));
}

TEST_F(ManagerCommands, FitSelectedPointsToTheSurfacePickedInSelectObjects)
{
    NEED_SQLITE();
    TekKvXYZPoints *set = MakePickSet();
    ASSERT_NE(set, nullptr);
    // Two flat surfaces over the points; the second is picked.
    std::vector<TekKvSurface *> surfaces;
    for (double z : {77.0, 5.0}) {
        auto *s = new TekKvSurface(Objects());
        Objects()->AddChild(s);
        s->SetSilentDisplayName(QStringLiteral("Flat %1").arg(z));
        auto grid = std::make_unique<TGrid>(TGridValueType::gvtDouble);
        grid->InitGrid(499900, 6099900, 500100, 6100100, 3, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                grid->SetValue(x, y, z);
        grid->UpdateValueProperties(false);
        s->SetGrid(std::move(grid));
        surfaces.push_back(s);
    }
    answer = TModalResult::mrYes;
    Select({set});
    Run("aManagerStartEditSession");
    auto *form = qobject_cast<TfKvYZPointsEditorForm *>(KalvoraEditor()->ActiveEditorForm());
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(set->PointCount(), 5);
    form->Action("aSelectAll")->trigger();

    // Answers the "Select Objects" dialog when it shows: picks the second
    // surface and confirms, or cancels.
    QStringList offered;
    int shown = 0;
    const auto answerSelect = [&](bool APick) {
        QTimer::singleShot(0, qApp, [&, APick] {
            auto *select = qobject_cast<TfKvSelectObjectsEditor *>(QApplication::activeModalWidget());
            if (!select)
                return;
            ++shown;
            if (!APick) {
                select->reject();
                return;
            }
            select->FillGrid();
            for (int row = 1; row < select->sgObjects->rowCount(); ++row) {
                offered << select->RowObject(row)->DisplayName();
                if (select->RowObject(row) == surfaces[1])
                    select->sgObjects->setCurrentCell(row, 1);
            }
            select->bOKClick();
        });
    };
    QAction *fit = form->Action("aSelectFitToSurface");
    ASSERT_TRUE(fit->isEnabled());
    answerSelect(true);
    fit->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(offered, QStringList({QStringLiteral("Flat 77"), QStringLiteral("Flat 5")}));
    // Snapped points keep their elevation; the others take the surface's.
    for (int i = 0; i < set->PointCount(); ++i) {
        const TekXYZPoint &p = set->Point(i);
        EXPECT_DOUBLE_EQ(p.Elevation, p.SnapType == 0 ? 5.0 : 11.5) << i;
    }

    // Cancelled, nothing moves.
    form->Action("aSelectAll")->trigger();
    const double before = set->Point(0).Elevation;
    surfaces[1]->Grid()->Fill(9);
    answerSelect(false);
    fit->trigger();
    EXPECT_EQ(shown, 2);
    EXPECT_DOUBLE_EQ(set->Point(0).Elevation, before);
    answer = TModalResult::mrNo;
    KalvoraEditor()->StopAllSessions();
}

// "Set Point Value For Selected Points..." and "Set Elevation For Selected
// Points..." of the point editor read and offer the number in the program's
// number format, whichever decimal separator it has.
TEST_F(ManagerCommands, PointValueAndElevationDialogsTakeTheProgramsNumberFormat)
{
    NEED_SQLITE();
    TekKvXYZPoints *set = MakePickSet();
    ASSERT_NE(set, nullptr);
    answer = TModalResult::mrYes;
    Select({set});
    Run("aManagerStartEditSession");
    auto *form = qobject_cast<TfKvYZPointsEditorForm *>(KalvoraEditor()->ActiveEditorForm());
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(set->PointCount(), 5);
    const struct
    {
        QChar Separator;
        const char *Value, *Elevation, *Initial;
    } cases[] = {{QLatin1Char(','), "12,5", "7,25", "0,0"}, {QLatin1Char('.'), "-3.5", "8.75", "0.0"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(1, char(c.Separator.unicode())));
        const TScopedDecimalSeparator separator(c.Separator);
        form->Action("aSelectAll")->trigger();
        asked.clear();
        {
            TMgrInputAnswers type({QString::fromLatin1(c.Value)});
            form->Action("aSelectSetPointValue")->trigger();
            ASSERT_EQ(type.Labels.size(), 1);
            EXPECT_TRUE(type.Labels[0].endsWith(QLatin1Char('|') + QString::fromLatin1(c.Initial)))
                << type.Labels[0].toStdString();
        }
        EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
        const double value = StrToFloat(QString::fromLatin1(c.Value), c.Separator);
        for (int i = 0; i < set->PointCount(); ++i)
            EXPECT_DOUBLE_EQ(set->Point(i).PointValue, value) << i;
        {
            TMgrInputAnswers type({QString::fromLatin1(c.Elevation)});
            form->Action("aSelectSetElevation")->trigger();
        }
        EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
        const double elevation = StrToFloat(QString::fromLatin1(c.Elevation), c.Separator);
        for (int i = 0; i < set->PointCount(); ++i)
            if (set->Point(i).SnapType == 0)
                EXPECT_DOUBLE_EQ(set->Point(i).Elevation, elevation) << i;
    }
    answer = TModalResult::mrNo;
    KalvoraEditor()->StopAllSessions();
}

TEST_F(ManagerCommands, EditSessionsShowTheirActionsOnTheEditorToolBarAndTakeThemAway)
{
    NEED_SQLITE();
    TekKvXYZPoints *set = MakePickSet();
    ASSERT_NE(set, nullptr);
    QToolBar *bar = main->ToolBar(QStringLiteral("tbEditor"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isHidden());
    answer = TModalResult::mrYes;
    Select({set});
    Run("aManagerStartEditSession");
    QCoreApplication::processEvents();
    auto *form = qobject_cast<TfKvYZPointsEditorForm *>(KalvoraEditor()->ActiveEditorForm());
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(bar->isHidden());
    QStringList names;
    for (QAction *a : bar->actions())
        names << a->objectName();
    EXPECT_TRUE(bar->actions().contains(form->Action("aEditUndo"))) << names.join(',').toStdString();
    answer = TModalResult::mrNo;
    Select({set});
    Run("aManagerStopEditSession");
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(bar->actions().isEmpty());

    // With the "Main Window" edit actions off, the bar stays away.
    global.SetEditActionsMain(false);
    Select({set});
    answer = TModalResult::mrYes;
    Run("aManagerStartEditSession");
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->isHidden());
    answer = TModalResult::mrNo;
    KalvoraEditor()->StopAllSessions();
}

TEST_F(ManagerCommands, DatasetManagerKeepsADatasetAMapShowsAndObjectsLearnTheirOnlineState)
{
    NEED_SQLITE();
    ASSERT_NE(xyzedittest::MakePicks(tempRoot.filePath(QStringLiteral("layer.sqlite")), *sourcesPtr, *datasetsPtr),
              nullptr);
    TekKvObject *maps = main->Kalvora()->KvRootMap();
    Select({maps});
    Run("aKvObjectsNewMap");
    auto *map = dynamic_cast<TekKvMap *>(maps->Children(maps->Count() - 1));
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->CreateLayerDataset(QStringLiteral("Picks")), nullptr);
    ASSERT_EQ(map->Layers()->Count(), 1);

    // A point set whose dataset comes while the dialog is open is online after it.
    auto *late = new TekKvXYZPoints(Objects());
    Objects()->AddChild(late);
    late->SetDatasetName(QStringLiteral("Picks 2"));
    tree->RefreshTree();
    ASSERT_FALSE(late->Online());

    answer = TModalResult::mrYes;
    bool deleted = false;
    TMgrWhenModal user([&](QWidget *w) {
        auto *dialog = qobject_cast<TfKalvoraDatasetManagerEditor *>(w);
        if (!dialog)
            return false;
        TekKvDataset *copy =
            datasetsPtr->AddNewDataset(datasetsPtr->GetDataset(QStringLiteral("Picks"))->DatasetType());
        copy->Assign(datasetsPtr->GetDataset(QStringLiteral("Picks")));
        copy->SetDatasetName(QStringLiteral("Picks 2"));
        for (int row = 0; row < dialog->lvDatasets->rowCount(); ++row)
            if (dialog->lvDatasets->item(row, 0) && dialog->lvDatasets->item(row, 0)->text() == QLatin1String("Picks"))
                dialog->lvDatasets->setCurrentCell(row, 0);
        deleted = dialog->SelectedDataset() != nullptr;
        dialog->DeleteClick();
        dialog->reject();
        return true;
    });
    Select({});
    Run("aFileDatasetManager");
    ASSERT_TRUE(deleted);
    // The map's layer uses the dataset: it is in use and stays, and so does the layer.
    EXPECT_TRUE(asked.contains(QStringLiteral("The dataset is in use and cannot be deleted!")));
    EXPECT_NE(datasetsPtr->GetDataset(QStringLiteral("Picks")), nullptr);
    EXPECT_EQ(map->Layers()->Count(), 1);
    EXPECT_TRUE(late->Online());
}

TEST_F(ManagerCommands, RefreshingAllDataRefusesWhileAnEditSessionIsOpen)
{
    NEED_SQLITE();
    TekKvXYZPoints *set = MakePickSet();
    ASSERT_NE(set, nullptr);
    answer = TModalResult::mrYes;
    Select({set});
    Run("aManagerStartEditSession");
    ASSERT_TRUE(set->Editing());
    const int before = set->PointCount();
    asked.clear();
    Select({});
    Run("aManagerRefreshAll");
    EXPECT_EQ(asked, QStringList{QStringLiteral("Stop edit session before refreshing project data!")});
    EXPECT_TRUE(set->Editing());
    EXPECT_EQ(set->PointCount(), before);
    answer = TModalResult::mrNo;
    KalvoraEditor()->StopAllSessions();
    // Without a session it refreshes without a word.
    asked.clear();
    Select({});
    Run("aManagerRefreshAll");
    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
}

TEST_F(ManagerCommands, RefreshingAllDataGivesSurfacesTheirMapsPictureAnew)
{
    TekKvObject *maps = main->Kalvora()->KvRootMap();
    Select({maps});
    Run("aKvObjectsNewMap");
    auto *map = dynamic_cast<TekKvMap *>(maps->Children(maps->Count() - 1));
    ASSERT_NE(map, nullptr);
    auto *draped = new TekKvSurface(Objects());
    Objects()->AddChild(draped);
    draped->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmMap;
    draped->FromMapName = map->DisplayName();
    auto *plain = new TekKvSurface(Objects());
    Objects()->AddChild(plain);
    // A stale picture's extent on both.
    draped->GraphicMapExtent() = TqmExtent(0, 1, 0, 1);
    plain->GraphicMapExtent() = TqmExtent(0, 1, 0, 1);

    answer = TModalResult::mrOk; // surfaces without data report their failure
    Select({});
    Run("aManagerRefreshAll");
    // The draped one took the map's picture over the scene; the other kept its own.
    EXPECT_LE(draped->GraphicMapExtent().MinX(), SceneExtent().MinX());
    EXPECT_GE(draped->GraphicMapExtent().MaxX(), SceneExtent().MaxX());
    EXPECT_LE(draped->GraphicMapExtent().MinY(), SceneExtent().MinY());
    EXPECT_GE(draped->GraphicMapExtent().MaxY(), SceneExtent().MaxY());
    EXPECT_EQ(plain->GraphicMapExtent().MaxX(), 1);
}

TEST_F(ManagerCommands, DeletingAnObjectTakesItsMapLayerAway)
{
    TekKvObject *maps = main->Kalvora()->KvRootMap();
    Select({maps});
    Run("aKvObjectsNewMap");
    auto *map = dynamic_cast<TekKvMap *>(maps->Children(maps->Count() - 1));
    ASSERT_NE(map, nullptr);
    TekKvWells *wells = MakeWells({{QStringLiteral("A"), 0, 0}});
    TekKvWells *other = MakeWells({{QStringLiteral("B"), 50, 0}});
    other->SetSilentDisplayName(QStringLiteral("Others"));
    ASSERT_NE(map->CreateLayerObject(wells), nullptr);
    ASSERT_NE(map->CreateLayerObject(other), nullptr);
    ASSERT_EQ(map->Layers()->Count(), 2);
    answer = TModalResult::mrYes;
    Select({wells});
    Run("aManagerObjectDelete");
    ASSERT_EQ(map->Layers()->Count(), 1);
    EXPECT_EQ(map->Layers()->Items(0)->ObjectDisplayName(), QStringLiteral("Others"));
}

TEST_F(ManagerCommands, PointSessionsRefuseSimplifiedSetsAndWarnOnceAboutSolidLayers)
{
    NEED_SQLITE();
    TekKvXYZPoints *set = MakePickSet();
    ASSERT_NE(set, nullptr);
    main->show(); // the first activation arms the solid-layer question
    QCoreApplication::processEvents();
    const QString refusal = QStringLiteral(
        "You cannot start an edit session when the simplify radius is bigger than zero. Please open the point "
        "object properties, and change it to zero. Then start the edit session.");
    const QString performance = QStringLiteral(
        "Showing solid layer on polyline or buffers on profiles or regions, can have bad influence on performance! "
        "Press NO if you do not want to see the warning again.");
    answer = TModalResult::mrYes;

    // Thinned points are refused by the command and by the message that the
    // viewer and profile windows post; the limit itself still edits.
    set->SimplifyRadius = 5;
    Select({set});
    Run("aManagerStartEditSession");
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last(), refusal);
    EXPECT_FALSE(KalvoraEditor()->Editing());
    asked.clear();
    PostMessageToMainForm(KvMsgStartEditSession, quintptr(set), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, QStringList{refusal});
    EXPECT_FALSE(KalvoraEditor()->Editing());
    set->SimplifyRadius = 0.0001;
    PostMessageToMainForm(KvMsgStartEditSession, quintptr(set), 0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(KalvoraEditor()->Editing());
    EXPECT_EQ(KalvoraEditor()->EditedObject(), set);
    answer = TModalResult::mrNo;
    Select({set});
    Run("aManagerStopEditSession");
    ASSERT_FALSE(KalvoraEditor()->Editing());

    // A region with solid layers at its polyline: asked until answered No.
    TqmCoords nodes;
    const std::pair<double, double> corners[] = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
    for (const auto &[dx, dy] : corners)
        nodes.AddNew(MidX() + dx, MidY() + dy, 0);
    TekKvFenceRegion *region = CreateRegion(QStringLiteral("Pit"), nodes, false, 100, -100);
    ASSERT_NE(region, nullptr);
    region->SetSolidLayersShown(false, true);
    ASSERT_TRUE(TekKalvoraManager::IsSolidLayersOn());
    const std::pair<TModalResult, int> replies[] = {
        {TModalResult::mrYes, 1}, {TModalResult::mrNo, 2}, {TModalResult::mrYes, 2}};
    for (const auto &[reply, timesAsked] : replies) {
        answer = reply;
        Select({set});
        Run("aManagerStartEditSession");
        EXPECT_EQ(asked.count(performance), timesAsked);
        EXPECT_TRUE(KalvoraEditor()->Editing()) << "the question only warns";
        answer = TModalResult::mrNo;
        Select({set});
        Run("aManagerStopEditSession");
    }
}

TEST_F(ManagerCommands, ThePointEditorsGridAdjustmentRunsTheAdjustmentEditorOnTheProjectsSurfaces)
{
    NEED_SQLITE();
    TekKvXYZPoints *set = MakePickSet();
    ASSERT_NE(set, nullptr);
    // Two layer boundaries 0.05 apart in a group, drawn from grid files;
    // the graphics offer two texture units only.
    TekKvObject *layers = CreateKvObjectByClassName(QStringLiteral("TekKvObject"), Objects());
    ASSERT_NE(layers, nullptr);
    Objects()->AddChild(layers);
    layers->SetDisplayName(QStringLiteral("Layers"));
    for (const auto &[name, z] : {std::pair{"Base", 99.95}, std::pair{"Top", 100.0}}) {
        TGrid g(TGridValueType::gvtDouble);
        g.InitGrid(499900, 6099900, 500100, 6100100, 5, 5);
        g.Fill(z);
        const QString file = tempRoot.filePath(QString::fromLatin1(name) + QStringLiteral(".grd"));
        g.SaveSurferBinary7(file);
        QString error;
        TekKvSurface *s = CreateSurfaceFromGridFile(file, QString::fromLatin1(name), layers, &error);
        ASSERT_NE(s, nullptr) << error.toStdString();
        s->SetShading(true);
    }
    global.SetTextureUnits(2);
    tree->RefreshTree();

    Select({set});
    Run("aManagerStartEditSession");
    ASSERT_TRUE(KalvoraEditor()->Editing());
    TfKvYZPointsEditorForm *form = nullptr;
    for (const QPointer<QWidget> &w : KalvoraEditor()->EditorInterfaces())
        if (auto *f = qobject_cast<TfKvYZPointsEditorForm *>(w.data()))
            form = f;
    ASSERT_NE(form, nullptr);
    QAction *adjust = form->Action("aGridAdjust");
    ASSERT_NE(adjust, nullptr);
    ASSERT_TRUE(adjust->isEnabled()) << adjust->toolTip().toStdString();

    // The adjustment editor itself opens (not the evaluation dialog of the
    // main window) and runs the adjustment.
    QString opened;
    QTimer::singleShot(0, [&] {
        QWidget *w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        opened = w->windowTitle();
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Execute")) {
                b->click();
                return;
            }
    });
    adjust->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, QStringLiteral("Grid Adjustment"));
    EXPECT_NEAR(TGrid(tempRoot.filePath(QStringLiteral("Base_Adjusted.grd"))).GetValue(2, 2), 99.9, 1e-9);
    TekKvObject *result = TekKalvoraManager::GetKvObject(QStringLiteral("Layers_Adjusted"));
    ASSERT_NE(result, nullptr);
    QStringList names;
    for (int i = 0; i < result->Count(); ++i)
        if (auto *s = dynamic_cast<TekKvSurface *>(result->Children(i))) {
            names << s->DisplayName();
            EXPECT_FALSE(s->Shading()) << "two texture units: " << s->DisplayName().toStdString();
            EXPECT_TRUE(s->EditorBlocked()) << s->DisplayName().toStdString();
        }
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Base_Adjusted"), QStringLiteral("Top_Adjusted")}));
    answer = TModalResult::mrNo;
    Select({set});
    Run("aManagerStopEditSession");
}

TEST_F(ManagerCommands, ArrangedToolBarsSitSideBySideAndAHiddenOneTakesNoRoom)
{
    GiveToolBarButtonsImages();
    main->resize(1200, 800);
    main->show();
    pump();
    auto bar = [this](const char *AName) { return main->ToolBar(QString::fromLatin1(AName)); };
    auto followsOn = [](QToolBar *APrevious, QToolBar *ANext) {
        return ANext->y() == APrevious->y() && ANext->x() == APrevious->geometry().right() + 1;
    };
    EXPECT_TRUE(followsOn(bar("tbFile"), bar("tbTools")));
    EXPECT_TRUE(followsOn(bar("tbTools"), bar("tbBlanking")));
    EXPECT_TRUE(followsOn(bar("tbBlanking"), bar("tbVerticalScale")));
    EXPECT_EQ(bar("tbManager")->x(), bar("tbFile")->x());
    EXPECT_EQ(bar("tbManager")->y(), bar("tbFile")->geometry().bottom() + 1);
    EXPECT_TRUE(followsOn(bar("tbManager"), bar("tbEditSession")));
    EXPECT_TRUE(followsOn(bar("tbEditSession"), bar("tbHelp")));
    // Every bar is wide enough for all its buttons and boxes.
    for (QToolBar *t : main->ToolBars())
        for (QAction *a : t->actions())
            if (QWidget *w = a->isVisible() ? t->widgetForAction(a) : nullptr; w && !t->isHidden())
                EXPECT_TRUE(w->isVisible() && t->rect().contains(w->geometry()))
                    << t->objectName().toStdString() << ": " << a->objectName().toStdString();

    // A hidden bar: the next one of its row starts where the previous ends.
    bar("tbBlanking")->hide();
    main->ArrangeToolbars();
    pump();
    EXPECT_TRUE(followsOn(bar("tbTools"), bar("tbVerticalScale")));
    EXPECT_TRUE(main->toolBarBreak(bar("tbManager")));
    EXPECT_FALSE(main->toolBarBreak(bar("tbVerticalScale")));
    bar("tbBlanking")->show();
    main->ArrangeToolbars();
    pump();
    EXPECT_TRUE(followsOn(bar("tbTools"), bar("tbBlanking")));
    EXPECT_TRUE(followsOn(bar("tbBlanking"), bar("tbVerticalScale")));
}

TEST_F(ManagerCommands, TheEditableObjectBoxFramesTheEditedAndPausedSurfacesWithTheirImageAndColour)
{
    const QString file = FlatGridFile(QStringLiteral("top.grd"));
    QString error;
    TekKvSurface *top = CreateSurfaceFromGridFile(file, QStringLiteral("Top"), Objects(), &error);
    ASSERT_NE(top, nullptr) << error.toStdString();
    TekKvSurface *base = CreateSurfaceFromGridFile(file, QStringLiteral("Base"), Objects(), &error);
    ASSERT_NE(base, nullptr) << error.toStdString();
    top->Color = 0x00C800;  // RGB 0, 200, 0
    base->Color = 0xC80000; // RGB 0, 0, 200
    ShowMainWithEditBar();
    QComboBox *box = main->cboEditorObjects();
    ASSERT_NE(box, nullptr);
    const int iTop = box->findText(QStringLiteral("Top")), iBase = box->findText(QStringLiteral("Base"));
    ASSERT_GE(iTop, 0);
    ASSERT_GE(iBase, 0);

    // Start Edit Session of the tool bar on the box's object.
    box->setCurrentIndex(iTop);
    main->EnableDisable(false);
    QAction *start = main->Action(QStringLiteral("aEditorStart"));
    ASSERT_TRUE(start->isEnabled()) << start->toolTip().toStdString();
    start->trigger();
    pump();
    ASSERT_TRUE(top->Editing());

    // The editor's bar shows at the end of the second row.
    QToolBar *editorBar = main->ToolBar(QStringLiteral("tbEditor"));
    QToolBar *help = main->ToolBar(QStringLiteral("tbHelp"));
    ASSERT_FALSE(editorBar->isHidden());
    EXPECT_EQ(editorBar->y(), main->ToolBar(QStringLiteral("tbManager"))->y());
    EXPECT_GT(editorBar->y(), main->ToolBar(QStringLiteral("tbFile"))->y());
    EXPECT_EQ(editorBar->x(), help->geometry().right() + 1);
    // Inside the window: a button that does not fit waits behind the bar's
    // extension button.
    EXPECT_LE(editorBar->geometry().right(), main->centralWidget()->geometry().right() + 1);
    const auto *extension = editorBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    for (QAction *a : editorBar->actions())
        if (QWidget *w = editorBar->widgetForAction(a))
            EXPECT_TRUE(w->isVisible() || (extension && extension->isVisible()))
                << "every button is on the bar or behind its extension: " << a->objectName().toStdString();

    // Choosing the other surface in the box switches the session: the first
    // is paused and the bar stays.
    box->setCurrentIndex(iBase);
    emit box->activated(iBase);
    pump();
    ASSERT_TRUE(base->Editing());
    EXPECT_TRUE(top->EditingPaused());
    EXPECT_FALSE(editorBar->isHidden());

    // The drop-down list: a solid red frame round the edited surface, a dotted
    // one round the paused one; the surfaces' image and each one's colour.
    box->showPopup();
    pump();
    QAbstractItemView *view = box->view();
    const QImage list = view->viewport()->grab().toImage();
    const auto &images = TekKalvoraManagerTree::ObjectImages();
    const QImage surfaceImage = images[2].toImage();
    auto check = [&](int AIndex, const QColor &AColor, bool ASolid) {
        const QRect r = view->visualRect(box->model()->index(AIndex, 0));
        int red = 0, other = 0;
        for (int x = r.left() + 2; x < r.right() - 2; ++x)
            (QColor(list.pixel(x, r.top())) == QColor(Qt::red) ? red : other)++;
        if (ASolid)
            EXPECT_EQ(other, 0) << AIndex;
        else
            EXPECT_TRUE(red > 0 && other > 0) << AIndex << ": " << red << " red, " << other << " other";
        // The image at the item's left.
        int same = 0;
        for (int y = 0; y < surfaceImage.height() && r.top() + y <= r.bottom(); ++y)
            for (int x = 0; x < surfaceImage.width(); ++x)
                if (QColor(surfaceImage.pixel(x, y)).alpha() == 255
                    && list.pixel(r.left() + 2 + x, r.top() + y) == surfaceImage.pixel(x, y))
                    ++same;
        EXPECT_GT(same, 20) << AIndex;
        // The swatch behind the name.
        const int w = QFontMetrics(view->font()).horizontalAdvance(box->itemText(AIndex));
        const int m = r.top() + (r.bottom() - r.top()) / 2;
        EXPECT_EQ(QColor(list.pixel(r.left() + w + 34, m)), AColor) << AIndex;
    };
    check(iBase, QColor(0, 0, 200), true);
    check(iTop, QColor(0, 200, 0), false);
    box->hidePopup();

    answer = TModalResult::mrNo;
    main->Action(QStringLiteral("aManagerStopAllEditSessions"))->trigger();
    pump();
    EXPECT_FALSE(base->Editing());
    EXPECT_FALSE(top->Editing());
}

// "Apply" and "Refresh Data..." of the surface form tell the main window, which
// refills the edit-session bar's list of editable objects: a surface renamed
// in the form is offered under its new name.
TEST_F(ManagerCommands, TheSurfaceFormsApplyAndRefreshRefillTheEditableObjectBox)
{
    const QString file = FlatGridFile(QStringLiteral("terrain.grd"));
    QString error;
    TekKvSurface *surface = CreateSurfaceFromGridFile(file, QStringLiteral("Top"), Objects(), &error);
    ASSERT_NE(surface, nullptr) << error.toStdString();
    ShowMainWithEditBar();
    QComboBox *box = main->cboEditorObjects();
    ASSERT_NE(box, nullptr);
    ASSERT_GE(box->findText(QStringLiteral("Top")), 0);

    Select({surface});
    Run("aManagerObjectProperties");
    pump();
    QPointer<TfKvSurfaceEditor> form = qobject_cast<TfKvSurfaceEditor *>(surface->Editor());
    ASSERT_NE(form, nullptr);
    struct TCase
    {
        const char *Name;
        QPushButton *Button;
    };
    QString before = QStringLiteral("Top");
    for (const TCase &c : {TCase{"Terrain", form->bApply}, TCase{"Ground", form->bRefreshData}}) {
        form->leName->setText(QString::fromLatin1(c.Name));
        c.Button->click();
        pump();
        EXPECT_GE(box->findText(QString::fromLatin1(c.Name)), 0) << c.Name;
        EXPECT_LT(box->findText(before), 0) << c.Name << ": the old name is gone";
        before = QString::fromLatin1(c.Name);
    }
    form->close();
    pump();
}

// An open surface form follows an edit session of its surface: while the
// session runs, the name, the grid dataset, the bitmap type and "Refresh
// Data..." cannot be changed; when it ends they can again.
TEST_F(ManagerCommands, TheSurfaceFormLocksItsDataWhileTheSurfaceIsEdited)
{
    const QString file = FlatGridFile(QStringLiteral("edited.grd"));
    QString error;
    TekKvSurface *surface = CreateSurfaceFromGridFile(file, QStringLiteral("Edited"), Objects(), &error);
    ASSERT_NE(surface, nullptr) << error.toStdString();
    ShowMainWithEditBar();
    Select({surface});
    Run("aManagerObjectProperties");
    pump();
    QPointer<TfKvSurfaceEditor> form = qobject_cast<TfKvSurfaceEditor *>(surface->Editor());
    ASSERT_NE(form, nullptr);
    const auto locked = [&form] {
        return std::vector<bool>{form->leName->isEnabled(), form->bRefreshData->isEnabled(),
                                 form->cboBitmapMode->isEnabled()};
    };
    EXPECT_EQ(locked(), (std::vector<bool>{true, true, true}));

    QComboBox *box = main->cboEditorObjects();
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(box->findText(QStringLiteral("Edited")));
    main->EnableDisable(false);
    QAction *start = main->Action(QStringLiteral("aEditorStart"));
    ASSERT_TRUE(start->isEnabled()) << start->toolTip().toStdString();
    start->trigger();
    pump();
    ASSERT_TRUE(surface->Editing());
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(locked(), (std::vector<bool>{false, false, false}));

    answer = TModalResult::mrNo;
    main->Action(QStringLiteral("aManagerStopAllEditSessions"))->trigger();
    pump();
    ASSERT_FALSE(surface->Editing());
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(locked(), (std::vector<bool>{true, true, true}));
    form->close();
    pump();
}

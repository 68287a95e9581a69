// The property forms and dialogs of profiles, regions, profile notes,
// surfaces and surface time series keep their place the way every form of the
// program keeps it ("FormLeft", "FormTop", "FormWidth" and "FormHeight" under
// the form's key) and come back there when opened again through the program;
// their grids keep their column widths in the shared "Col n" values below the
// form's key.
#include "AppFixture.h"
#include "TestUtils.h"

#include "ekKvFenceProfileAnnotationManager.h"
#include "kvDatasetsInProgram.h"
#include "kvFenceProfile.h"
#include "kvFenceProfileEditor.h"
#include "kvFenceProfileGenerator.h"
#include "kvFenceProfileWindow.h"
#include "kvFenceProfilesEditor.h"
#include "kvFenceRegion.h"
#include "kvFenceRegionEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvProgramManagers.h"
#include "kvSourcesInProgram.h"
#include "kvSurface.h"
#include "kvSurfaceEditor.h"
#include "kvSurfaceTimeSeries.h"
#include "kvSurfaceTimeSeriesEditor.h"
#include "qmGrid.h"
#include "qmRegistry.h"
#include "qmStringGrid.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using PlacementManagers = kvtest::TProgramManagers;

// A grid of a form whose column widths are kept, under its name.
struct TKeptGrid
{
    // The last part of the key the widths are read from: the form's key, a backslash, then this
    // name.
    QString Name;
    // Belongs to the form and is valid only while the form is open, so the test copies the widths
    // out of it as numbers.
    TqmStringGrid *Grid;
};

// Each test starts with its own managers and a main window holding a new project. Objects are
// added to that project directly, and the forms are opened through the window's actions.
class FormPlacement : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        managers = std::make_unique<PlacementManagers>();
        main = std::make_unique<TfMain>();
        finishStart(*main);
        main->NewProject(false);
        pump();
    }
    // Takes down in the reverse order of SetUp, so the main window goes while the managers it was
    // made after are still there.
    void TearDown() override
    {
        main.reset();
        managers.reset();
        AppFixture::TearDown();
    }
    TekKvObject *Objects() const { return main->Kalvora()->KvRootObject(); }
    // Makes AObject the only selected object and brings the commands' enabled state up to date.
    // The tree is refreshed before the node is looked up, because the test adds objects without
    // going through the tree.
    void Select(TekKvObject *AObject)
    {
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->RefreshTree();
        tree->ClearObjectSelection();
        tree->SelectNode(tree->NodeOfObject(AObject));
        tree->Menus()->UpdateManagerActions();
        main->EnableDisable(false);
    }
    QAction *Command(const char *AName) const
    {
        // EXPECT_NE is used because ASSERT_NE needs a function that returns void.
        QAction *a = main->Action(QString::fromLatin1(AName));
        EXPECT_NE(a, nullptr) << AName;
        return a;
    }
    // Writes a small grid to a file in the test's folder and makes the surface from it. The grid
    // has 4 by 3 nodes, with values from 5 (i = 0, j = 0) to 5 + 3 + 6 = 14 (i = 3, j = 2).
    TekKvSurface *AddSurface(const QString &AName)
    {
        TGrid g(TGridValueType::gvtDouble);
        g.InitGrid(1000, 2000, 1030, 2040, 4, 3);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i)
                g.SetValue(i, j, 5.0 + i + 3 * j);
        const QString file = tmp.filePath(AName + QStringLiteral(".grd"));
        g.SaveSurferASCII(file);
        QString error;
        TekKvSurface *s = CreateSurfaceFromGridFile(file, AName, nullptr, &error);
        EXPECT_NE(s, nullptr) << error.toStdString();
        return s;
    }

    std::unique_ptr<PlacementManagers> managers;
    std::unique_ptr<TfMain> main;
};

TEST_F(FormPlacement, FormsKeepTheirPlacementAndColumnWidthsAsEveryForm)
{
    // The objects the forms are opened for.
    auto *group = new TekKvObject(TekKalvoraManager::Scene());
    Objects()->AddChild(group);
    group->SetDisplayName(QStringLiteral("Lines"));
    TqmCoords line;
    line.AddNew(1000, 2010, 0);
    line.AddNew(1030, 2020, 0);
    TekKvFenceProfile *profile = CreateProfile(QStringLiteral("P1"), line, false, 0, -100, 0, 0, 0, 0);
    ASSERT_NE(profile, nullptr);
    // A group of two profiles for "Multiple Object Properties...".
    for (int i = 0; i < 2; ++i) {
        // L1 runs along y = 2030 and L2 along y = 2035. The nodes come first, as the segments are
        // updated from them.
        auto *lined = new TekKvFenceProfile(group);
        group->AddChild(lined);
        lined->SetSilentDisplayName(QStringLiteral("L%1").arg(i + 1));
        lined->FenceNodes()->AddNew(1000, 2030 + 5 * i, 0);
        lined->FenceNodes()->AddNew(1030, 2030 + 5 * i, 0);
        lined->UpdateSegments();
        lined->UpdateSettings();
    }
    auto *region = new TekKvFenceRegion(TekKalvoraManager::Scene());
    Objects()->AddChild(region);
    region->SetDisplayName(QStringLiteral("Pit"));
    for (const auto &[x, y] : {std::pair{1000.0, 2000.0}, std::pair{1020.0, 2000.0}, std::pair{1020.0, 2030.0}})
        region->FenceNodes()->AddNew(x, y, 0);
    region->UpdateSegments();
    TekKvSurface *surface = AddSurface(QStringLiteral("Top Layer"));
    ASSERT_NE(surface, nullptr);
    auto *series = new TekKvSurfaceTimeSeries(TekKalvoraManager::Scene());
    Objects()->AddChild(series);
    series->SetDisplayName(QStringLiteral("Heads"));

    // Opens the object's property form through "Object Properties...".
    const auto properties = [this](TekKvObject *AObject) {
        Select(AObject);
        QAction *command = Command("aManagerObjectProperties");
        EXPECT_TRUE(command->isEnabled()) << command->toolTip().toStdString();
        command->trigger();
        pump();
        // If there is no editor, or it is not a widget, this gives nullptr. The loop below then
        // takes the form for a modal one, no visit happens, and the check on the number of visits
        // fails.
        return qobject_cast<QWidget *>(AObject->Editor());
    };
    // Runs a main-window command that shows its form modally.
    const auto modal = [this](TekKvObject *ASelected, const char *AName) {
        Select(ASelected);
        QAction *command = Command(AName);
        EXPECT_TRUE(command->isEnabled()) << command->toolTip().toStdString();
        // For a modal form this returns after the form has closed, so onDialog has already visited
        // it. The nullptr below keeps the loop from visiting it again.
        command->trigger();
        return static_cast<QWidget *>(nullptr);
    };

    const struct
    {
        // Serves as the expected object name, as the form's key in the registry and as the trace
        // label.
        const char *Form;
        // Differs from case to case, so a place stored under another form's key would not match.
        QPoint Place;
        // Opens the form through the program: the modeless form, or nullptr
        // for a modal one (visited while it is shown).
        std::function<QWidget *()> Open;
        // Left as nullptr where no column widths are checked; visit() then works with an empty
        // list. Otherwise it must give the grids in the same order on both visits, because the
        // widths are compared by position.
        std::function<std::vector<TKeptGrid>(QWidget &)> Grids;
    } cases[] = {
        {"fKvFenceProfilesEditor", QPoint(121, 63), [&] { return modal(group, "aManagerProfilesEditor"); },
         [](QWidget &w) {
             return std::vector<TKeptGrid>{
                 {QStringLiteral("BuffersGrid"), static_cast<TfKvFenceProfilesEditor &>(w).sgBuffers}};
         }},
        {"fKvFenceProfileGenerator", QPoint(133, 71), [&] { return modal(group, "aManagerProfilesGenerate"); },
         nullptr},
        {"fKvFenceProfileEditor", QPoint(147, 83), [&] { return properties(profile); },
         [](QWidget &w) {
             auto &e = static_cast<TfKvFenceProfileEditor &>(w);
             return std::vector<TKeptGrid>{{QStringLiteral("NodesGrid"), e.sgNodes},
                                           {QStringLiteral("BuffersGrid"), e.sgBuffers}};
         }},
        {"fKvFenceRegionEditor", QPoint(159, 91), [&] { return properties(region); },
         [](QWidget &w) {
             return std::vector<TKeptGrid>{
                 {QStringLiteral("NodesGrid"), static_cast<TfKvFenceRegionEditor &>(w).sgNodes}};
         }},
        {"fKvFenceProfileAnnotationManager", QPoint(163, 97),
         [&] {
             // The profile window's "Annotation Delete".
             profile->SetProfileWindowVisible(true);
             pump();
             auto *window = dynamic_cast<TfKvFenceProfileWindow *>(profile->ProfileWindow());
             EXPECT_NE(window, nullptr);
             if (!window)
                 return static_cast<QWidget *>(nullptr);
             QAction *command = window->findChild<QAction *>(QStringLiteral("aAnnotationDelete"));
             EXPECT_NE(command, nullptr);
             if (!command)
                 return static_cast<QWidget *>(nullptr);
             // The manager runs its own loop: visited once it is the modal window.
             auto *timer = new QTimer;
             timer->setInterval(10);
             QObject::connect(timer, &QTimer::timeout, [this, timer] {
                 // Ticks that find no modal window, or one of another class, do nothing, and the
                 // timer tries again 10 ms later.
                 if (auto *d = qobject_cast<TfKvFenceProfileAnnotationManager *>(QApplication::activeModalWidget())) {
                     // Stopped before the visit, so that events handled during it cannot start a
                     // second one. The timer is deleted later because this code runs from its own
                     // signal.
                     timer->stop();
                     timer->deleteLater();
                     onDialog(*d);
                     // The value onDialog returns is not used here, so the manager has to be
                     // closed by hand. This ends its loop and lets the trigger() below return.
                     d->reject();
                 }
             });
             timer->start();
             command->trigger();
             // Closed in each round, so the second round starts from a newly shown profile window.
             profile->CloseProfileWindow();
             pump();
             return static_cast<QWidget *>(nullptr);
         },
         nullptr},
        {"fKvSurfaceEditor", QPoint(171, 103), [&] { return properties(surface); }, nullptr},
        {"fKvSurfaceTimeSeriesEditor", QPoint(177, 109), [&] { return properties(series); }, nullptr},
    };

    answer = TModalResult::mrNo; // a closing question
    TqmRegistry *reg = ProgramRegistry();
    ASSERT_NE(reg, nullptr);
    for (const auto &c : cases) {
        // For example "\fKvSurfaceEditor".
        const QString key = QLatin1Char('\\') + QString::fromLatin1(c.Form);
        SCOPED_TRACE(c.Form);
        // Counts the visits: the first changes the form and the second only reads it. Exactly two
        // are expected for each case.
        int opened = 0;
        QPoint shown, place;
        QSize size;
        std::vector<int> widths, widthsShown;
        std::vector<QString> gridNames;
        // The user moves the form and widens the second column of each grid
        // the first time, and looks where it is the second time.
        const auto visit = [&](QWidget &AForm) {
            EXPECT_EQ(AForm.objectName(), QString::fromLatin1(c.Form));
            const std::vector<TKeptGrid> grids = c.Grids ? c.Grids(AForm) : std::vector<TKeptGrid>{};
            if (++opened == 1) {
                // Inside the screen, as the restored placement is kept there.
                const QRect screen = QGuiApplication::primaryScreen()->geometry();
                // bottom() is the last row inside the screen, hence the + 1. On a screen 600 high,
                // a form 560 high gets at most y = 40, so a wanted 63 becomes 40. A form taller
                // than the screen would give a negative y and is put at 0.
                place = QPoint(c.Place.x(), std::max(0, std::min(c.Place.y(), screen.bottom() + 1 - AForm.height())));
                AForm.move(place);
                size = AForm.size();
                for (const TKeptGrid &g : grids) {
                    gridNames.push_back(g.Name);
                    // A column 80 wide becomes 103. The new width differs from the one the form
                    // opened with, so finding it again shows that it was stored.
                    widths.push_back(g.Grid->columnWidth(1) + 23);
                    g.Grid->setColumnWidth(1, widths.back());
                }
            } else {
                shown = AForm.pos();
                for (const TKeptGrid &g : grids)
                    widthsShown.push_back(g.Grid->columnWidth(1));
            }
        };
        onDialog = [&](QDialog &d) {
            // A dialog with another name is turned away without a visit, so it cannot be counted
            // as the form of this case.
            if (d.objectName() == QLatin1String(c.Form))
                visit(d);
            return int(QDialog::Rejected);
        };
        for (int round = 0; round < 2; ++round) {
            // The QPointer becomes null when the form is destroyed, which is how the check after
            // close() sees that it was freed.
            QPointer<QWidget> form = c.Open();
            if (form) {
                visit(*form);
                form->close();
                pump();
                EXPECT_TRUE(form.isNull()) << "the form is freed when closed";
                // Does nothing when the form is already gone. Otherwise it removes the leftover,
                // so that the second round opens a new form and not the one already moved.
                delete form.data();
            }
            if (round == 0) {
                // Must stop here without a visit: size would still be QSize(), whose width and
                // height are -1. That equals the fallback used below for a missing value, so the
                // size checks would pass with nothing stored.
                ASSERT_EQ(opened, 1);
                EXPECT_EQ(reg->GetValue(key, QStringLiteral("FormLeft"), -1), place.x());
                EXPECT_EQ(reg->GetValue(key, QStringLiteral("FormTop"), -1), place.y());
                EXPECT_EQ(reg->GetValue(key, QStringLiteral("FormWidth"), -1), size.width());
                EXPECT_EQ(reg->GetValue(key, QStringLiteral("FormHeight"), -1), size.height());
                // The fallback comes back only when no "Placement" value is kept, so the place is
                // stored in the four values above alone.
                EXPECT_EQ(reg->GetValue(key, QStringLiteral("Placement"), QStringLiteral("none")),
                          QStringLiteral("none"));
            }
        }
        EXPECT_EQ(opened, 2);
        EXPECT_EQ(shown, place);
        // Comparing the vectors also compares their lengths, so a grid missing on the second visit
        // fails too.
        EXPECT_EQ(widthsShown, widths);
        ASSERT_EQ(gridNames.size(), widths.size());
        // Columns count from 0, so "Col 1" is the second column, the one widened in visit(). A
        // full key is, for example, "\fKvFenceRegionEditor\NodesGrid".
        for (std::size_t g = 0; g < gridNames.size(); ++g)
            EXPECT_EQ(reg->GetValue(key + QLatin1Char('\\') + gridNames[g], QStringLiteral("Col 1"), -1), widths[g])
                << gridNames[g].toStdString();
    }
    // The handler refers to variables of the loop body that no longer exist, so it must not stay
    // set for TearDown.
    onDialog = nullptr;
}

} // namespace

// The "Editing" page of "General Settings..." at work in the program:
// "Automatically Open Attributes Table" opens the point set's attributes
// table with its edit session, and "Map Windows" of "Show Editor Toolbars in
// Windows" puts the session's buttons on the map windows.
#include "XYZPointsEditFixture.h"
#include "kvDatasetsInProgram.h"
#include "kvEditor.h"
#include "kvGlobalEditor.h"
#include "kvInterpolation.h"
#include "kvInterpolationSources.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraTools.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvMapWindow.h"
#include "kvProgramClasses.h"
#include "kvSourcesInProgram.h"
#include "kvKalvoraSettings.h"
#include "kvXYZPoints.h"
#include "kvXYZPointsAttributesEditor.h"
#include "kvXYZPointsEditorForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

void EditingSettingsPump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class EditingSettingsProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterProgramClasses();
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
        OldModal = SetModalHandler([](QDialog &) { return int(QDialog::Rejected); });
        OldDlg = SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrNo; });
        Global = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), Root.path());
        Main = std::make_unique<TfMain>();
        Main->NewProject(false);
        EditingSettingsPump();
    }
    void TearDown() override
    {
        // The settings go back to their defaults for the tests after this one.
        Global->SetAutoOpenAttribOnEdit(false);
        Global->SetEditActionsMap(false);
        Main.reset();
        Global.reset();
        SetMessageDlgHandler(OldDlg);
        SetModalHandler(OldModal);
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
    }
    // "General Settings..." of the File menu; AEdit sets the "Editing" page's
    // boxes, then OK.
    void GeneralSettings(const std::function<void(TfKalvoraGlobalEditor &)> &AEdit)
    {
        QAction *settings = nullptr;
        for (QAction *m : Main->menuBar()->actions())
            if (m->menu() && m->text() == QLatin1String("File"))
                for (QAction *c : m->menu()->actions())
                    if (c->text() == QLatin1String("General Settings..."))
                        settings = c;
        ASSERT_NE(settings, nullptr);
        bool answered = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto *d = qobject_cast<TfKalvoraGlobalEditor *>(QApplication::activeModalWidget());
            if (!d || answered)
                return;
            answered = true;
            d->pcPages->setCurrentIndex(TfKalvoraGlobalEditor::pgEditing);
            AEdit(*d);
            d->bOK->click();
        });
        timer.start();
        settings->trigger();
        timer.stop();
        ASSERT_TRUE(answered);
    }
    // A point set of the interpretation picks, in the object manager.
    TekKvXYZPoints *MakePointSet()
    {
        const QString db = Root.filePath(QStringLiteral("picks.sqlite"));
        if (!xyzedittest::MakePicks(db, *KalvoraSourceManager(), *KalvoraDatasetManager()))
            return nullptr;
        auto *set = new TekKvXYZPoints(TekKalvoraManager::Scene());
        TekKalvoraManager::Scene()->KvRootObject()->AddChild(set);
        set->SetDatasetName(QStringLiteral("Picks"));
        return set;
    }
    // "Start Edit Session" or "Stop Edit Session" of the object manager on the object.
    void Session(TekKvObject *AObject, bool AStart)
    {
        TekKalvoraManagerTree *tree = Main->KalvoraManager();
        tree->RefreshTree();
        tree->SelectNode(tree->NodeOfObject(AObject));
        Main->EnableDisable(true);
        QAction *a = Main->Action(AStart ? QStringLiteral("aManagerStartEditSession")
                                         : QStringLiteral("aManagerStopEditSession"));
        ASSERT_TRUE(a && a->isEnabled()) << a->toolTip().toStdString();
        a->trigger();
        EditingSettingsPump();
        ASSERT_EQ(AObject->Editing(), AStart);
    }
    template <typename T> static T *Shown(TekKvXYZPoints *ASet)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<T *>(w); f && f->isVisible() && f->KvXYZPoints() == ASet)
                return f;
        return nullptr;
    }

    QTemporaryDir Root;
    std::unique_ptr<TekKalvoraGlobal> Global;
    std::unique_ptr<TfMain> Main;
    TModalHandler OldModal;
    TMessageDlgHandler OldDlg;
};

} // namespace

TEST_F(EditingSettingsProgram, AutomaticallyOpenAttributesTableOpensTheTableWithTheSession)
{
    NEED_SQLITE();
    TekKvXYZPoints *set = MakePointSet();
    ASSERT_NE(set, nullptr);
    for (const bool on : {false, true}) {
        GeneralSettings([on](TfKalvoraGlobalEditor &ADialog) {
            EXPECT_EQ(ADialog.chOpenAttributes->text(), QStringLiteral("Automatically Open Attributes Table"));
            ADialog.chOpenAttributes->setChecked(on);
        });
        ASSERT_EQ(Global->AutoOpenAttribOnEdit(), on);
        Session(set, true);
        auto *editor = Shown<TfKvYZPointsEditorForm>(set);
        ASSERT_NE(editor, nullptr) << on;
        QCheckBox *box = nullptr;
        for (QCheckBox *c : editor->findChildren<QCheckBox *>())
            if (c->text() == QLatin1String("Attributes Table"))
                box = c;
        ASSERT_NE(box, nullptr);
        auto *table = Shown<TfKvXYZPointsAttributesEditor>(set);
        EXPECT_EQ(table != nullptr, on) << "the attributes table with the setting " << on;
        EXPECT_EQ(box->isChecked(), on);
        // The table closed by the user unticks its box; the session goes on.
        if (table) {
            table->close();
            EditingSettingsPump();
            EXPECT_FALSE(box->isChecked());
        }
        Session(set, false);
    }
}

TEST_F(EditingSettingsProgram, MapWindowsGetTheSessionsToolBarWhenTheSettingAsks)
{
    NEED_SQLITE();
    TekKvXYZPoints *set = MakePointSet();
    ASSERT_NE(set, nullptr);
    TekKvRootMap *maps = TekKalvoraManager::Scene()->KvRootMap();
    for (const bool on : {false, true}) {
        GeneralSettings([on](TfKalvoraGlobalEditor &ADialog) {
            EXPECT_EQ(ADialog.cbEditActionsMap->text(), QStringLiteral("Map Windows"));
            ADialog.cbEditActionsMap->setChecked(on);
        });
        ASSERT_EQ(Global->EditActionsMap(), on);
        Session(set, true);
        auto *editor = Shown<TfKvYZPointsEditorForm>(set);
        ASSERT_NE(editor, nullptr);
        // A map window opened while the session runs.
        auto *map = new TekKvMap(maps);
        maps->AddChild(map);
        map->SetDisplayName(on ? QStringLiteral("With Buttons") : QStringLiteral("Without Buttons"));
        map->SetVisible(true);
        auto *window = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
        ASSERT_NE(window, nullptr);
        window->show();
        EditingSettingsPump();
        QToolBar *bar = window->findChild<QToolBar *>(QStringLiteral("tbEditor"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->isVisible(), on);
        QStringList names;
        for (QAction *a : bar->actions())
            if (!a->isSeparator())
                names << a->objectName();
        if (!on) {
            EXPECT_TRUE(names.isEmpty()) << names.join(u',').toStdString();
        } else {
            // The point editor's commands meant for tool bars of map windows.
            for (const char *n : {"aToolXYZInsert", "aToolXYZMove", "aSelectDelete", "aEditUndo", "aEditRedo"})
                EXPECT_TRUE(names.contains(QString::fromLatin1(n))) << n << " in " << names.join(u',').toStdString();
            // Not those for menus only.
            EXPECT_FALSE(names.contains(QStringLiteral("aSelectAll")));
            EXPECT_FALSE(names.contains(QStringLiteral("aSettings")));
            // The button is the editor's own command: it switches the tool.
            for (QAction *a : bar->actions())
                if (a->objectName() == QLatin1String("aToolXYZInsert"))
                    a->trigger();
            EditingSettingsPump();
            EXPECT_EQ(Global->ActiveToolType(), TekKvToolType::ttXYZInsert);
        }
        // The session's end takes the buttons off.
        Session(set, false);
        EXPECT_FALSE(bar->isVisible());
        EXPECT_TRUE(bar->actions().isEmpty());
        window->close();
    }
}

// The point editor of a new session says why its commands on the selection
// wait; "Select All" lets them work, and each shows its own hint again;
// "Unselect All Selected Points" brings the reasons back.
TEST_F(EditingSettingsProgram, DisabledPointEditorCommandsSayWhatTheyWaitFor)
{
    NEED_SQLITE();
    // The session edits the points inside the scene.
    ProjectSettings()->SceneExtent() = TqmExtent(499000, 501000, 6099000, 6101000, -100, 100);
    TekKvXYZPoints *set = MakePointSet();
    ASSERT_NE(set, nullptr);
    set->RefreshData();
    ASSERT_GT(set->PointCount(), 0);
    Session(set, true);
    auto *editor = Shown<TfKvYZPointsEditorForm>(set);
    ASSERT_NE(editor, nullptr);
    const QString select = QStringLiteral("Select points first (in the table or with a selection tool)");
    const char *const onSelection[] = {"aSelectDelete", "aSelectSetElevation", "aFileExportToCSV"};
    // Inverting an empty selection selects every point: it waits for nothing.
    EXPECT_TRUE(editor->Action(QStringLiteral("aSelectInverse"))->isEnabled());
    for (const char *n : onSelection) {
        QAction *a = editor->Action(QString::fromLatin1(n));
        ASSERT_NE(a, nullptr) << n;
        EXPECT_FALSE(a->isEnabled()) << n;
        EXPECT_EQ(a->toolTip(), select) << n;
    }
    EXPECT_EQ(editor->Action(QStringLiteral("aEditUndo"))->toolTip(), QStringLiteral("There is no edit to undo"));
    QAction *all = editor->Action(QStringLiteral("aSelectAll"));
    ASSERT_TRUE(all && all->isEnabled());
    all->trigger();
    EditingSettingsPump();
    for (const char *n : onSelection) {
        QAction *a = editor->Action(QString::fromLatin1(n));
        EXPECT_TRUE(a->isEnabled()) << n;
        EXPECT_NE(a->toolTip(), select) << n;
    }
    editor->Action(QStringLiteral("aSelectUnSelect"))->trigger();
    EditingSettingsPump();
    EXPECT_FALSE(editor->Action(QStringLiteral("aSelectDelete"))->isEnabled());
    EXPECT_EQ(editor->Action(QStringLiteral("aSelectDelete"))->toolTip(), select);
    Session(set, false);
}

// 2D kriging has no local run: "Auto Interpolation" of the point editor is
// disabled and unticked with it, which turns the set's automatic
// interpolation off; with inverse distance it stays as the set has it.
TEST_F(EditingSettingsProgram, AutoInterpolationGoesOffWithTwoDimensionalKriging)
{
    NEED_SQLITE();
    TekKvXYZPoints *set = MakePointSet();
    ASSERT_NE(set, nullptr);
    for (TekInterpolationType type : {TekInterpolationType::it2DIDW, TekInterpolationType::it2DKriging}) {
        SCOPED_TRACE(int(type));
        const bool kriging = type == TekInterpolationType::it2DKriging;
        IekKvInterpolation *source = InterpolationSourceOf(set);
        ASSERT_NE(source, nullptr);
        source->InterpInterpolation()->InterpolationType = type;
        set->EditSettings().InterpAuto = true;
        Session(set, true);
        auto *editor = Shown<TfKvYZPointsEditorForm>(set);
        ASSERT_NE(editor, nullptr);
        auto *box = editor->findChild<QCheckBox *>(QStringLiteral("cbAutoInterp"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isChecked(), !kriging);
        EXPECT_EQ(box->isEnabled(), !kriging);
        EXPECT_EQ(set->EditSettings().InterpAuto, !kriging);
        Session(set, false);
    }
}

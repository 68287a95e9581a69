// The main window's tool bars, navigation panel, vertical-scale box, window
// placement and the viewer's texture-unit warning, and a walk over every menu
// and tool-bar command of the main window and the viewer.
#include "AppFixture.h"
#include "CommandWalk.h"

#include "kvCamera.h"
#include "kvFormatSettings.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvKalvoraSettingsForms.h"
#include "kvKalvoraTools.h"
#include "kvKalvoraViewer.h"
#include "kvMainForm.h"
#include "kvViewerForm.h"
#include "kvWelcome.h"
#include "qmRegistry.h"

#include <QSplitter>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QToolBar>
#include <QWidgetAction>

namespace {

// Whether the action runs a handler of ours (not only the menus' own plumbing).
bool Connected(QAction *AAction)
{
    return WalkHasOwnHandler(AAction);
}

// Flattens a menu into its commands by calling itself for each submenu. The list is passed on from
// call to call, so one list can gather several menus.
void CollectMenu(QMenu *AMenu, QList<QAction *> &AList)
{
    for (QAction *a : AMenu->actions()) {
        if (a->isSeparator() || qobject_cast<QWidgetAction *>(a))
            continue;
        if (a->menu()) {
            // Only the submenu's contents are taken; the entry that opens it is no command and is
            // left out.
            CollectMenu(a->menu(), AList);
            continue;
        }
        // The same action may hang in more than one menu; it is listed once, at its first place.
        if (!AList.contains(a))
            AList << a;
    }
}

class MainToolbars : public AppFixture
{
protected:
    // Separators come out as "-", so a comparison with the result checks the grouping of the
    // buttons as well as their order.
    QStringList ActionNames(QToolBar *ABar)
    {
        QStringList r;
        for (QAction *a : ABar->actions())
            r << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        return r;
    }
};

} // namespace

TEST_F(MainToolbars, ToolBarsInTwoRowsWithTheirCommands)
{
    auto main = StartWithNewProject();
    QStringList names;
    for (QToolBar *t : main->ToolBars())
        names << t->objectName();
    EXPECT_EQ(names, (QStringList{"tbFile", "tbManager", "tbTools", "tbBlanking", "tbEditSession", "tbVerticalScale",
                                  "tbEditor", "tbHelp"}));
    EXPECT_EQ(ActionNames(main->ToolBar(QStringLiteral("tbTools"))),
              (QStringList{"aToolDefault", "aToolMeasure", "-", "aToolDigitizerProfile", "aToolDigitizerRegion",
                           "aToolDigitizerMovement", "aToolDigitizerClear", "-", "aToolInfo"}));
    EXPECT_EQ(ActionNames(main->ToolBar(QStringLiteral("tbBlanking"))),
              (QStringList{"aBlankingActive", "-", "aBlankingActivateAll", "aBlankingDeActivateAll",
                           "aBlankingRefreshBlanking", "-", "aBlankingShowFences", "aBlankingHideFences", "-",
                           "aBlankingInversed"}));
    // Only the first command of this bar is fixed here; the rest may change without failing the
    // test.
    EXPECT_TRUE(ActionNames(main->ToolBar(QStringLiteral("tbFile"))).startsWith(QStringLiteral("aFileSave")));
    EXPECT_EQ(ActionNames(main->ToolBar(QStringLiteral("tbHelp"))), QStringList{"aHelpDesktop"});
    // The second row starts with the manager's bar.
    EXPECT_TRUE(main->toolBarBreak(main->ToolBar(QStringLiteral("tbManager"))));
    // The editor's bar is empty and hidden until an edit session needs it.
    EXPECT_TRUE(main->ToolBar(QStringLiteral("tbEditor"))->isHidden());
    EXPECT_TRUE(main->ToolBar(QStringLiteral("tbEditor"))->actions().isEmpty());
    // The boxes.
    QComboBox *scale = main->cboVerticalScale();
    ASSERT_NE(scale, nullptr);
    // The items run from 1 to 10, so the item at index i stands for the scale i + 1.
    ASSERT_EQ(scale->count(), 10);
    EXPECT_EQ(scale->itemText(0), QStringLiteral("1"));
    EXPECT_EQ(scale->itemText(9), QStringLiteral("10"));
    ASSERT_NE(main->cboEditorObjects(), nullptr);
    EXPECT_EQ(main->cboEditorObjects()->width(), 220);
    EXPECT_EQ(main->cboEditorObjects()->toolTip(), QStringLiteral("Editable Object"));
    // No session: nothing to save or stop.
    EXPECT_FALSE(main->Action(QStringLiteral("aFileSaveEdits"))->isEnabled());
    EXPECT_FALSE(main->Action(QStringLiteral("aEditorStop"))->isEnabled());
}

// The "Tools" menu: the six tools, the two settings dialogs, the info tool,
// in this order; the tool and edit-session commands show their hints.
TEST_F(MainToolbars, ToolsMenuInItsOrderAndTheCommandsHints)
{
    auto main = StartWithNewProject();
    QMenu *tools = nullptr;
    // The menu is found by its visible text, so renaming it in the menu bar makes the assertion
    // below fail.
    for (QAction *m : main->menuBar()->actions())
        if (m->menu() && m->text() == QStringLiteral("Tools"))
            tools = m->menu();
    ASSERT_NE(tools, nullptr);
    QStringList items;
    // Hidden entries are passed over: the list is what a user sees, not all that the menu holds.
    for (QAction *a : tools->actions())
        if (a->isVisible())
            items << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(items, (QStringList{"aToolDefault", "aToolMeasure", "aToolDigitizer", "aToolDigitizerProfile",
                                  "aToolDigitizerRegion", "aToolDigitizerMovement", "-", "aToolDigitizerSettings",
                                  "aToolMeasureSettings", "-", "aToolInfo"}));
    const std::pair<const char *, const char *> hints[] = {
        {"aToolDefault", "Default pointer tool"},
        {"aToolMeasure", "Measure tool"},
        {"aToolDigitizer", "Digitizer tool"},
        {"aToolDigitizerProfile", "Profile digitizer tool"},
        {"aToolDigitizerRegion", "Region digitizer tool"},
        {"aToolDigitizerMovement", "Movement path digitizer tool"},
        {"aToolInfo", "Click objects for information"},
        {"aToolMeasureSettings", "Measure tool settings"},
        {"aToolDigitizerClear", "Clear digitized points"},
        {"aManagerStartEditSession", "Start edit session"},
        {"aManagerStopEditSession", "Stop edit session"},
        {"aManagerStopAllEditSessions", "Stop all edit sessions"},
    };
    // "Clear Digitized Points..." once there are points (until then its tip
    // says there are none).
    SharedDigiCoords().AddNew(1000, 2000, 0, TekKvDigiType::gdt3D);
    // Refreshes the commands after the point was added; the tip of the clear command depends on
    // whether there are points.
    main->EnableDisable(false);
    for (const auto &[name, hint] : hints) {
        QAction *a = main->Action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->toolTip(), QString::fromLatin1(hint)) << name;
    }
    // The digitized points are shared and not owned by this window, so the one added here is taken
    // out again.
    SharedDigiCoords().Clear();
}

TEST_F(MainToolbars, FlightButtonsSteerTheActiveViewer)
{
    auto main = StartWithNewProject();
    const QList<TekKalvoraFlightControl *> buttons = main->FlightButtons();
    // The checks below address buttons by fixed index, up to 13, so a different number has to stop
    // the test here.
    ASSERT_EQ(buttons.size(), 14);
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("Move forward (UP)"));
    EXPECT_EQ(buttons[6]->FlyDirection, TekFlyDirection::ekFlyRotateUp);
    EXPECT_EQ(buttons[6]->toolTip(), QStringLiteral("Rotate nose down (CTRL + UP)"));
    EXPECT_EQ(buttons[13]->toolTip(), QStringLiteral("Zoom Out (NUMPAD -)"));
    QList<TfViewer *> viewers = ViewerWindows(main->MdiArea());
    ASSERT_EQ(viewers.size(), 1);
    // Deactivated first, so that activating the viewer is a real change even if it was active
    // already, and the buttons are told of it.
    main->MdiArea()->setActiveSubWindow(nullptr);
    main->MdiArea()->setActiveSubWindow(viewers[0]);
    pump();
    TekKalvoraViewer *viewer = viewers[0]->KalvoraViewer();
    for (TekKalvoraFlightControl *b : buttons)
        EXPECT_EQ(b->KalvoraViewer(), viewer);
    // Pressing sets the viewer's flag and releasing clears it, so the movement lasts as long as
    // the button is held.
    buttons[10]->Press();
    EXPECT_TRUE(viewer->FlyElevUp);
    buttons[10]->Release();
    EXPECT_FALSE(viewer->FlyElevUp);
    main->cbSpeed()->setChecked(true);
    EXPECT_TRUE(viewer->FlyFast);
    EXPECT_EQ(main->cbSpeed()->toolTip(), QStringLiteral("Move faster (SHIFT)"));
    // Closing the viewers leaves the buttons without a view.
    main->CloseAllViewers();
    pump();
    for (TekKalvoraFlightControl *b : buttons)
        EXPECT_EQ(b->KalvoraViewer(), nullptr);
}

// The settings hold the scale multiplied by the unit's factor, while the box shows it without.
// With 0.3048, a scale shown as 3 is stored as 0.9144. The test goes both ways: from the settings
// to the box, and from typed text, a chosen item and the dialog back to the settings.
TEST_F(MainToolbars, VerticalScaleBoxRoundTrip)
{
    auto main = StartWithNewProject();
    TekKalvoraSettings *settings = ProjectSettings();
    ASSERT_NE(settings, nullptr);
    // Elevations in feet: the box shows the scale in that unit.
    const double factor = 0.3048;
    settings->UnitHandling().SetZFactor(factor);
    settings->SetVerticalScale(3 * factor);
    QComboBox *box = main->cboVerticalScale();
    EXPECT_EQ(box->currentText(), QStringLiteral("3"));
    settings->SetVerticalScale(2.5 * factor);
    EXPECT_EQ(box->currentText(), FloatToStrFixed(2.5, 1));

    const struct
    {
        const char *Typed;
        double Scale; // in the vertical unit; 0: unchanged
        // The box's text after the entry. Accepted text stays exactly as typed, spaces and comma
        // included, so that the box does not rewrite what the user is still typing.
        const char *Shown;
    } cases[] = {
        {"4", 4, "4"},
        {"2,", 0, "2,"},     // a decimal point on its way: nothing yet
        {"2,5", 2.5, "2,5"}, // a comma reads as the decimal point
        {" 7.25 ", 7.25, " 7.25 "},
        {"0.5", 1, "0.5"}, // below 1 counts as 1
        {"abc", 0, "1"},   // not a number: the current scale comes back
        {"", 0, "1"},
    };
    // The rows build on each other and their order matters: "0.5" leaves the scale at 1, which is
    // why "abc" and the empty text after it come back as "1".
    for (const auto &c : cases) {
        // Taken anew for each row, since "unchanged" means the scale that the row before left
        // behind.
        const double before = settings->VerticalScale();
        box->setEditText(QString::fromLatin1(c.Typed));
        if (c.Scale > 0)
            EXPECT_NEAR(settings->VerticalScale(), c.Scale * factor, 1e-12) << c.Typed;
        else
            EXPECT_DOUBLE_EQ(settings->VerticalScale(), before) << c.Typed;
        EXPECT_EQ(box->currentText(), QString::fromLatin1(c.Shown)) << c.Typed;
    }
    // Choosing an item of the list sets it.
    box->setCurrentIndex(5);
    // Index 5 is the item "6", so the stored scale becomes 6 * 0.3048 = 1.8288.
    EXPECT_NEAR(settings->VerticalScale(), 6 * factor, 1e-12);

    // "Vertical Scale..." (File menu and manager popup): the box shows what the dialog set.
    for (QAction *command :
         {main->aFileVerticalScale, main->KalvoraManager()->Menus()->Action(QStringLiteral("aFileVerticalScale"))}) {
        // Each command sets another value, so the second cannot pass on what the first left in the
        // box.
        const double wanted = command == main->aFileVerticalScale ? 8 : 9;
        // Counts the dialogs to show that one trigger opens the scale dialog exactly once.
        int shown = 0;
        onDialog = [&](QDialog &d) {
            auto *editor = qobject_cast<TfKalvoraProjectSettingsEditorVScale *>(&d);
            if (!editor)
                return int(QDialog::Rejected);
            ++shown;
            // The dialog takes the scale as stored, not as the box shows it: for 8 that is 8 *
            // 0.3048 = 2.4384.
            editor->seVerticalScale->setValue(wanted * factor);
            editor->bOK->click();
            return int(QDialog::Accepted);
        };
        command->trigger();
        EXPECT_EQ(shown, 1);
        EXPECT_NEAR(settings->VerticalScale(), wanted * factor, 1e-6);
        EXPECT_EQ(box->currentText(), QString::number(wanted));
    }
}

// Each block is the life of one window. It ends before the next begins, because the placement is
// stored when a window goes and read when the next one starts.
TEST_F(MainToolbars, PlacementIsRestoredAndKeptOnAScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        auto main = StartWithNewProject();
        main->move(screen.left() + 40, screen.top() + 50);
        main->resize(560, 420);
        // Hidden here and shown again in the next block, so both values have to survive a restart
        // and neither can pass merely as the default.
        main->SetNavigationVisible(false);
        pump();
    } // the window stores its placement as it goes
    {
        auto main = StartWithNewProject();
        EXPECT_EQ(main->pos(), QPoint(screen.left() + 40, screen.top() + 50));
        EXPECT_EQ(main->size(), QSize(560, 420));
        EXPECT_FALSE(main->NavigationVisible());
        main->SetNavigationVisible(true);
    }
    {
        auto main = StartWithNewProject();
        EXPECT_TRUE(main->NavigationVisible());
    }
    // A position far off every screen (a monitor that is gone).
    TqmRegistry *reg = ProgramRegistry();
    ASSERT_NE(reg, nullptr);
    // Written after the last window has gone, as a closing window would store its own position
    // over these values.
    reg->SetValue(QStringLiteral("\\fMain"), QStringLiteral("FormLeft"), 9000);
    reg->SetValue(QStringLiteral("\\fMain"), QStringLiteral("FormTop"), -7000);
    auto main = StartWithNewProject();
    // A strip 10 pixels high along the top of the frame, where a window is grabbed to move it. It
    // has to touch the screen; a visible lower part alone would not let the user pull the window
    // back.
    const QRect top(main->frameGeometry().topLeft(), QSize(main->frameGeometry().width(), 10));
    EXPECT_TRUE(screen.intersects(top)) << main->x() << "," << main->y();
    EXPECT_LE(main->width(), screen.width());
}

TEST_F(MainToolbars, SetMainWindowSizeAppliesTheBoxes)
{
    auto main = StartWithNewProject();
    onDialog = [](QDialog &d) {
        if (d.objectName() != QLatin1String("fSetMainFormSize"))
            return int(QDialog::Rejected);
        // The boxes are told apart only by their order among the dialog's children: the first is
        // the width, the second the height.
        const QList<QSpinBox *> boxes = d.findChildren<QSpinBox *>();
        boxes.value(0)->setValue(640);
        boxes.value(1)->setValue(480);
        for (QPushButton *b : d.findChildren<QPushButton *>())
            if (b->text() == QLatin1String("OK"))
                b->click();
        // Passes on the result that the click on OK left in the dialog, instead of claiming one of
        // its own.
        return d.result();
    };
    main->Action(QStringLiteral("aFileSetMainFormSize"))->trigger();
    EXPECT_EQ(main->size(), QSize(640, 480));
}

// "Set Main Window Size..." stands in the middle of the screen, wherever the
// main window is.
TEST_F(MainToolbars, SetMainWindowSizeStandsInTheMiddleOfTheScreen)
{
    auto main = StartWithNewProject();
    // The window's state and place are stored for the next start: put back after.
    const Qt::WindowStates state = main->windowState();
    const QRect place = main->geometry();
    // Leaves a maximised or full-screen state first, so that the geometry set next takes effect.
    main->showNormal();
    // Small and near the corner: its middle lies at about (210, 160), so a dialog centred on the
    // main window would miss the middle of a usual screen clearly.
    main->setGeometry(10, 10, 400, 300);
    QPoint centre, screenCentre;
    onDialog = [&](QDialog &d) {
        if (d.objectName() == QLatin1String("fSetMainFormSize")) {
            // Measured inside the handler, while the dialog is open; its position cannot be asked
            // for afterwards.
            centre = d.frameGeometry().center();
            screenCentre = d.screen()->availableGeometry().center();
        }
        return int(QDialog::Rejected);
    };
    main->Action(QStringLiteral("aFileSetMainFormSize"))->trigger();
    // Geometry before state, so that a maximised window gets its normal place back underneath the
    // restored state.
    main->setGeometry(place);
    main->setWindowState(state);
    // Still null if the dialog never came to the handler; without this check two untouched points
    // would count as a perfect match.
    ASSERT_FALSE(screenCentre.isNull());
    // The distance is the X and Y differences added together, so 2 allows one pixel of rounding on
    // each axis.
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2) << centre.x() << "," << centre.y();
}

// Replaces the function that asks for the number of texture units, so the result does not depend
// on the graphics driver. A negative answer means that it is not known yet; only a real answer is
// kept, and it is judged once.
TEST_F(MainToolbars, FewTextureUnitsAreReportedOncePerRun)
{
    auto main = StartWithNewProject();
    QList<TfViewer *> viewers = ViewerWindows(main->MdiArea());
    ASSERT_FALSE(viewers.isEmpty());
    // No context to ask yet: nothing is said, the question stays open.
    TTextureUnitQuery old = SetTextureUnitQuery([](TekKalvoraViewer *) { return -1; });
    // Puts the stored number back to unknown, as a viewer activated earlier may already have
    // filled it in.
    global.SetTextureUnits(-1);
    // Drops the messages collected so far, so that the count below covers only the activations
    // made here.
    asked.clear();
    viewers[0]->DoFormActivate();
    EXPECT_EQ(global.TextureUnits(), -1);
    SetTextureUnitQuery([](TekKalvoraViewer *) { return 2; });
    // Activated twice on purpose: the first time stores 2 and warns, the second finds the number
    // known and has to stay silent.
    viewers[0]->DoFormActivate();
    viewers[0]->DoFormActivate();
    // The former query goes back before the checks, so later viewers ask in the usual way again.
    SetTextureUnitQuery(old);
    EXPECT_EQ(global.TextureUnits(), 2);
    int warnings = 0;
    for (const QString &t : asked)
        if (t.startsWith(QStringLiteral("Your version of OpenGL supports less than 4 texture units")))
            ++warnings;
    EXPECT_EQ(warnings, 1);
}

// Gathers each command once and looks at its state under several selections. Nothing is triggered:
// an enabled command needs a handler of its own, and a disabled one without a handler needs a tip
// that says why.
TEST_F(MainToolbars, EveryMenuAndToolBarCommandWorksOrSaysWhyNot)
{
    auto main = StartWithNewProject();
    QList<TfViewer *> viewers = ViewerWindows(main->MdiArea());
    ASSERT_FALSE(viewers.isEmpty());
    QList<QAction *> all;
    for (QAction *m : main->menuBar()->actions())
        if (m->menu())
            CollectMenu(m->menu(), all);
    for (QToolBar *t : main->ToolBars())
        for (QAction *a : t->actions())
            if (!a->isSeparator() && !qobject_cast<QWidgetAction *>(a) && !all.contains(a))
                all << a;
    CollectMenu(viewers[0]->pumViewer(), all);
    CollectMenu(viewers[0]->ViewerMenu(), all);
    // Guards against a walk that passes because it found hardly any commands to look at.
    ASSERT_GT(all.size(), 80);

    TekKvObject *objects = main->Kalvora()->KvRootObject();
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    // What is enabled depends on the selection, so the walk is repeated with nothing selected (the
    // null entry), with the two root nodes and with a camera. The last relies on a new project
    // having at least one camera, since front() needs an entry.
    const std::vector<TekKvObject *> selections = {nullptr, objects, main->Kalvora()->KvRootMap(),
                                                   TekKalvoraManager::GetKvObjectsOf<TekKvCamera>().front()};
    for (TekKvObject *s : selections) {
        tree->ClearObjectSelection();
        if (s)
            tree->SelectNode(tree->NodeOfObject(s), false);
        // Both the main window and the viewer are brought up to date after each change of
        // selection; otherwise the states would still be those of the selection before.
        main->EnableDisable(true);
        viewers[0]->UpdateActions();
        for (QAction *a : all) {
            // The object name is preferred for messages; a command without one is reported by its
            // text.
            const std::string name = (a->objectName().isEmpty() ? a->text() : a->objectName()).toStdString();
            // A disabled command that has a handler meets neither branch and passes: it works
            // under some other selection or state.
            if (a->isEnabled())
                EXPECT_TRUE(Connected(a)) << name << " is enabled and does nothing";
            else if (!Connected(a))
                EXPECT_TRUE(a->toolTip().startsWith(QStringLiteral("Not available")))
                    << name << " has no work and gives no reason: " << a->toolTip().toStdString();
        }
    }
}

TEST_F(MainToolbars, FlightPanelTakesItsHeightAgainAfterTheSplitterMoved)
{
    auto main = StartWithNewProject();
    main->resize(560, 600);
    pump();
    auto *splitter = main->findChild<QSplitter *>(QStringLiteral("SplitterNavigation"));
    ASSERT_NE(splitter, nullptr);
    // The main window is not shown in these tests: lay the splitter out alone.
    splitter->setParent(nullptr);
    splitter->resize(200, 600);
    splitter->show();
    pump();
    // The heights of the two parts without the handle between them, which is what setSizes shares
    // out.
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    // The panel can only get its 81 pixels back if there are more than that to share.
    ASSERT_GT(total, 81);
    splitter->setSizes({total - 200, 200}); // dragged up
    // The panel goes from 200 back to 81, and the tree above it gains the 119 pixels that are
    // freed.
    main->SplitterNavigationRestore();
    EXPECT_EQ(splitter->sizes().value(1), 81);
    // With the tree at 0 the panel fills everything; restoring must not open the tree again,
    // although the panel is far from its 81 pixels.
    splitter->setSizes({0, total}); // the tree collapsed: left as it is
    main->SplitterNavigationRestore();
    EXPECT_EQ(splitter->sizes().value(0), 0);
}

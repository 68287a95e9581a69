// The texts a new user reads on the way through the program's wizards, each
// form opened through the main window's menus: spelled right, and shown
// whole (no title of a wizard's route and no note cut off).
#include "AppFixture.h"

#include "../Kalvora3DObjects/points/XYZPointsTestSupport.h"
#include "kvAddDataWizard.h"
#include "kvClassRegistry.h"
#include "kvDatasetsInProgram.h"
#include "kvGSLibPrograms.h"
#include "kvGrid3D.h"
#include "kvInterpolationWizard.h"
#include "kvKalvora.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvMapAddLayerWizard.h"
#include "kvMapWindow.h"
#include "kvModalSteps.h"
#include "kvNewProjectWizard.h"
#include "kvProgramManagers.h"
#include "kvSGSIMWizard.h"
#include "kvSourcesInProgram.h"
#include "kvVariogramEditor.h"
#include "kvWizardControl.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"

#include "TestUtils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTimer>

#include <functional>

namespace {

// Finds the first direct child with this display name; grandchildren are not searched. A null
// parent gives nullptr, as does a name that is not there.
TekKvObject *TextsChild(TGLBaseSceneObject *AParent, const QString &AName)
{
    for (int i = 0; AParent && i < AParent->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(AParent->Children(i)); o && o->DisplayName() == AName)
            return o;
    return nullptr;
}

// What a form shows while it is open: its texts, and those that do not fit
// the room they are given.
struct TShown
{
    // Holds all texts that were read, including those also listed in CutOff.
    QStringList Texts;
    QStringList CutOff;
    // Stays false when ReadForm() did not run, which tells a form that failed to open from one
    // without texts.
    bool Opened = false;
};

// The texts of the visible labels, group boxes, buttons and route items.
void ReadForm(QWidget *AForm, TShown &AShown)
{
    AShown.Opened = true;
    // Lets pending layout work finish, since the sizes measured below would otherwise be those
    // from before it.
    QCoreApplication::processEvents();
    for (QLabel *l : AForm->findChildren<QLabel *>()) {
        // Visibility is asked relative to the form, so labels on a wizard's hidden pages are left
        // out.
        if (!l->isVisibleTo(AForm) || l->text().isEmpty())
            continue;
        AShown.Texts << l->text();
        // A wrapped text needs its height at its width; a plain one its width.
        const QRect room = l->contentsRect();
        // One pixel of tolerance is allowed. A wrapped text that needs 45 in a label 30 high is
        // cut (45 > 31), and so is a plain text 120 wide in a room of 100 (120 > 101). One that is
        // 101 wide still passes.
        const bool cut = l->wordWrap() ? l->heightForWidth(l->width()) > l->height() + 1
                                       : l->fontMetrics().horizontalAdvance(l->text()) > room.width() + 1;
        // The text() of a rich text label contains its markup, which horizontalAdvance() would
        // measure as if it were shown.
        if (cut && l->textFormat() != Qt::RichText)
            AShown.CutOff << l->text();
    }
    // Titles of group boxes and captions of buttons are collected for the spelling checks but not
    // measured.
    for (QGroupBox *g : AForm->findChildren<QGroupBox *>())
        if (g->isVisibleTo(AForm))
            AShown.Texts << g->title();
    for (QAbstractButton *b : AForm->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(AForm))
            AShown.Texts << b->text();
    for (QListWidget *route : AForm->findChildren<QListWidget *>(QStringLiteral("RouteMap"))) {
        if (!route->isVisibleTo(AForm))
            continue;
        // The viewport leaves out the list's frame and a visible scroll bar, so this is the width
        // the items really have.
        const int room = route->viewport()->width();
        for (int i = 0; i < route->count(); ++i) {
            QListWidgetItem *item = route->item(i);
            AShown.Texts << item->text();
            QFont f = item->font();
            // Measured in bold whatever the item's present weight, so the result does not depend
            // on which step of the route is emphasised at the moment.
            f.setBold(true);
            if (QFontMetrics(f).horizontalAdvance(item->text()) > room)
                AShown.CutOff << item->text();
        }
    }
}

using TextsManagers = kvtest::TProgramManagers;

// The methods that open a form share one pattern: bring the program to the wanted page, let
// ReadForm() fill a TShown, close the form and return what was read. They are public because the
// test's table takes their addresses as &FormTexts::..., which a class derived from the fixture
// may not do with protected members.
class FormTexts : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        managers = std::make_unique<TextsManagers>();
        // A static setting that outlives the fixture, so TearDown sets it again once the main
        // window is gone.
        TekGSLibProgram::SetProgramFolder(kvtest::binDir());
        main = std::make_unique<TfMain>();
        main->NewProject(false);
        pump();
    }
    void TearDown() override
    {
        main.reset();
        TekGSLibProgram::SetProgramFolder(QString());
        managers.reset();
        AppFixture::TearDown();
    }
    void Select(TekKvObject *AObject)
    {
        // The new objects were added without the tree, so it is refreshed before the node is
        // looked up.
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->RefreshTree();
        tree->ClearObjectSelection();
        tree->SelectNode(tree->NodeOfObject(AObject));
        tree->Menus()->UpdateManagerActions();
        main->EnableDisable(false);
    }
    QAction *Command(const char *AName)
    {
        QAction *a = main->Action(QString::fromLatin1(AName));
        EXPECT_NE(a, nullptr) << AName;
        // A disabled command is reported with its tool tip but still returned. Triggering it then
        // has no effect, so the caller ends up with Opened still false.
        if (a)
            EXPECT_TRUE(a->isEnabled()) << AName << ": " << a->toolTip().toStdString();
        return a;
    }

public:
    // "Add Data Wizard..." with a CSV file: its source settings page.
    TShown AddDataCsvPage()
    {
        TShown shown;
        const QString csv = tmp.filePath(QStringLiteral("levels.csv"));
        // Four columns separated by semicolons, with a header and one row.
        kvtest::writeFile(csv, "Well;East;North;Top\nB1;570000;6215000;12\n");
        Select(TextsChild(main->Kalvora()->KvRootObject(), QStringLiteral("Data")));
        main->EnableDisable(true);
        onDialog = [&](QDialog &d) {
            // Dialogs other than the wizard are rejected unread, so shown.Opened stays false if
            // only those appear.
            auto *w = dynamic_cast<TfKalvoraAddDataWizard *>(&d);
            if (!w)
                return int(QDialog::Rejected);
            // Shown while it is read, so that the labels are measured with the sizes the layout
            // gives them on screen, and hidden again before the handler returns.
            d.show();
            w->NextClick();
            w->NextClick();
            // Hands the file to the wizard directly, so no file dialog has to be answered.
            w->SourceFilesChosen({csv});
            w->NextClick(); // the CSV file's settings
            ReadForm(&d, shown);
            d.hide();
            return int(QDialog::Rejected);
        };
        if (QAction *a = Command("aKvObjectsAddDataWizard"))
            a->trigger();
        // The handler refers to local variables of this method, so it must not stay set after the
        // return.
        onDialog = nullptr;
        return shown;
    }
    // File > New Project: the Units page.
    TShown NewProjectUnitsPage()
    {
        TShown shown;
        TfKalvoraNewProjectWizard *wizard = nullptr;
        // The hook only keeps the pointer while the menu command runs; the wizard is worked on
        // afterwards. If no such wizard appears, the pointer stays null and the method returns
        // with Opened false.
        onModeless = [&wizard](QDialog &d) {
            wizard = qobject_cast<TfKalvoraNewProjectWizard *>(&d);
            return -1;
        };
        answer = TModalResult::mrNo;
        for (QAction *m : main->menuBar()->actions())
            if (m->menu() && m->text().remove(QLatin1Char('&')) == QLatin1String("File"))
                for (QAction *a : m->menu()->actions())
                    if (a->objectName() == QLatin1String("aFileNewProject"))
                        a->trigger();
        onModeless = nullptr;
        if (!wizard)
            return shown;
        wizard->show();
        wizard->rbModeEmpty->click();
        TekWizardControl *wiz = wizard->Wizard();
        // Stops at the Units page or at the first page that refuses to go on. In the second case
        // the wrong page is read, and the caller misses the expected text.
        while (wiz->ActivePage() != int(TfKalvoraNewProjectWizard::wpUnits) && wiz->GoNext()) {}
        ReadForm(wizard, shown);
        wizard->CloseWithoutQuestion();
        return shown;
    }
    // "Interpolate..." on a point set: the Search page.
    TShown InterpolationSearchPage()
    {
        TShown shown;
        TekKvObject *group = TextsChild(main->Kalvora()->KvRootObject(), QStringLiteral("Points"));
        auto *set = dynamic_cast<TekKvXYZPoints *>(CreateKvObjectByClassName(QStringLiteral("TekKvXYZPoints"), group));
        if (!set)
            return shown;
        // The set was created with the group as its parent object, but becomes one of its children
        // only here.
        group->AddChild(set);
        set->SetSilentDisplayName(QStringLiteral("Picks"));
        // Three points that do not lie on one line, each as x, y and value.
        xyztest::SetPoints(*set, {{100, 200, 5}, {150, 260, 7}, {400, 300, 6}});
        Select(set);
        // The handler is set before the command is triggered, because trigger() does not return
        // until the modal wizard has closed.
        kvtest::OnNextModal<TfKalvoraInterpolationWizard>([&](TfKalvoraInterpolationWizard *w) {
            w->rb2DIDW->click();
            while (w->CurrentPage() < TfKalvoraInterpolationWizard::pgSearch && w->Next()) {}
            ReadForm(w, shown);
            // Called through QDialog, where reject() is public; being virtual, it still runs the
            // wizard's own version.
            static_cast<QDialog *>(w)->reject();
        });
        if (QAction *a = Command("aManagerInterpolate"))
            a->trigger();
        pump();
        return shown;
    }
    // "Simulate Grid Values..." (SGSIM) on a 3D grid: the output page.
    TShown SimulationOutputPage()
    {
        TShown shown;
        TGrid g(TGridValueType::gvtSingle);
        // 9 by 7 by 4 nodes, filled below with x + y + z, so the values run from 0 to 8 + 6 + 3 =
        // 17.
        g.InitGrid(1000, 2000, -30, 1080, 2060, 0, 9, 7, 4, true, TGridValueType::gvtSingle);
        for (int z = 0; z < 4; ++z)
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 9; ++x)
                    g.SetValue(x, y, z, x + y + z);
        const QString file = tmp.filePath(QStringLiteral("target.grd3"));
        g.SaveGRD3Binary(file);
        QString error;
        TekKvGrid3D *target = CreateGrid3DFromGridFile(file, QStringLiteral("Target"), nullptr, &error);
        EXPECT_NE(target, nullptr) << error.toStdString();
        if (!target)
            return shown;
        Select(target);
        kvtest::OnNextModal<TfrmSGSIMWizardView>([&](TfrmSGSIMWizardView *w) {
            TekWizardControl *wiz = w->Wizard();
            // Walks to the page by its title, and stops at the last page if no title matches.
            while (wiz->ActivePage() < wiz->PageCount() - 1
                   && wiz->Title(wiz->ActivePage()) != QLatin1String("Output 3D Grids")) {
                // When the step succeeds, the title is checked again. When it is refused, the
                // variogram is supplied and the step tried once more; a second refusal ends the
                // loop, so it cannot go round forever on one page.
                if (wiz->GoNext())
                    continue;
                // The variogram page waits for a model: the editor's default one.
                kvtest::OnNextModal<TTfGSLibVariogramEditorView>([](TTfGSLibVariogramEditorView *e) {
                    if (auto *ok = e->findChild<QAbstractButton *>(QStringLiteral("btnOK")))
                        ok->click();
                });
                // The handler for the editor is set above, before this click, because the click
                // opens the editor modally and comes back only after it has closed.
                if (auto *edit = w->findChild<QAbstractButton *>(QStringLiteral("bEditVariogram")))
                    edit->click();
                if (!wiz->GoNext())
                    break;
            }
            ReadForm(w, shown);
            wiz->CancelButton()->click();
        });
        // Also set before the trigger: this choice of the simulation type has to be answered on
        // the way to the wizard.
        kvtest::OnNextModal<TfrmGeneralSimTypeSelection>([](TfrmGeneralSimTypeSelection *d) {
            for (QRadioButton *r : d->findChildren<QRadioButton *>())
                if (r->text() == QLatin1String("Unconditional Sequential Gaussian Simulation (SGSIM)"))
                    r->setChecked(true);
            d->accept();
        });
        if (QAction *a = Command("aManagerSimulate3DGrid"))
            a->trigger();
        pump();
        return shown;
    }
    // A new map's window, "Add Layer...": the layer types with their notes.
    TShown AddMapLayerWizard()
    {
        TShown shown;
        TekKvObject *maps = main->Kalvora()->KvRootMap();
        Select(maps);
        if (QAction *a = Command("aKvObjectsNewMap"))
            a->trigger();
        pump();
        TekKvMap *map = nullptr;
        // Goes through all children without stopping, so the last map in the list is taken. With
        // no map at all, window becomes null and the method returns unopened.
        for (int i = 0; maps && i < maps->Count(); ++i)
            if (auto *m = dynamic_cast<TekKvMap *>(maps->Children(i)))
                map = m;
        auto *window = map ? dynamic_cast<TfKvMapWindow *>(map->MapWindow()) : nullptr;
        EXPECT_NE(window, nullptr);
        if (!window)
            return shown;
        window->Show();
        pump();
        kvtest::OnNextModal<TfKvMapAddLayerWizard>([&](TfKvMapAddLayerWizard *w) {
            ReadForm(w, shown);
            w->reject();
        });
        window->Action(QStringLiteral("aAddLayer"))->trigger();
        pump();
        window->close();
        return shown;
    }

protected:
    std::unique_ptr<TextsManagers> managers;
    std::unique_ptr<TfMain> main;
};

} // namespace

TEST_F(FormTexts, TheWizardsOfTheFirstStepsSpellTheirTextsAndShowThemWhole)
{
    struct Case
    {
        // Only a label for the trace, not the form's object name.
        const char *Form;
        TShown (FormTexts::*Open)();
        const char *Shown;  // part of a text the form shows
        const char *Mended; // the misspelt or cut text it showed before (none: only cut off)
    };
    // A page with two rows is opened twice in the same project, and its method adds its objects
    // again. The second row of Interpolation, for example, works on a second "Picks" set.
    const Case cases[] = {
        {"Add Data, CSV file", &FormTexts::AddDataCsvPage, "Delimiter:", "Delimiter;"},
        {"Add Data, CSV file", &FormTexts::AddDataCsvPage, "Local Source", nullptr},
        {"New Project, Units", &FormTexts::NewProjectUnitsPage, "Parameter input for Calculation Units",
         "Pameter input"},
        {"Interpolation, Search", &FormTexts::InterpolationSearchPage, "2D algorithms search in XY only", "searc in"},
        {"Interpolation, Search", &FormTexts::InterpolationSearchPage, "The search options define what data points",
         "options defines"},
        {"Simulation, output", &FormTexts::SimulationOutputPage,
         "The simulation creates a series of 3D grid files that are saved to disk.", "3D grid file that"},
        {"Add Map Layer", &FormTexts::AddMapLayerWizard, "Recommended for surfaces.", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Form);
        const TShown shown = (this->*c.Open)();
        // Without a form there are no texts, and the checks for misspelt and cut texts would pass
        // on nothing.
        ASSERT_TRUE(shown.Opened) << asked.join(u'|').toStdString();
        // Joined with line breaks, so that the end of one text and the start of the next cannot
        // together look like a searched phrase.
        const QString all = shown.Texts.join(u'\n');
        EXPECT_TRUE(all.contains(QString::fromLatin1(c.Shown))) << all.toStdString();
        if (c.Mended)
            EXPECT_FALSE(all.contains(QString::fromLatin1(c.Mended))) << all.toStdString();
        // Applies to everything measured on the form, not just to the text named in the row, so
        // rows without a misspelt text test something as well.
        EXPECT_TRUE(shown.CutOff.isEmpty()) << "cut off: " << shown.CutOff.join(u'|').toStdString();
    }
}

// The Add Data wizard of the Manager menu spells the texts of all its pages,
// those a route shows only for some sources included.
TEST_F(FormTexts, TheAddDataWizardSpellsTheTextsOfAllItsPages)
{
    QStringList texts;
    onDialog = [&texts](QDialog &d) {
        if (!dynamic_cast<TfKalvoraAddDataWizard *>(&d))
            return int(QDialog::Rejected);
        // No visibility is asked here, unlike in ReadForm(), and the wizard is not stepped
        // through: findChildren() also reaches the widgets of hidden pages.
        for (QGroupBox *g : d.findChildren<QGroupBox *>())
            texts << g->title();
        for (QAbstractButton *b : d.findChildren<QAbstractButton *>())
            texts << b->text();
        for (QLabel *l : d.findChildren<QLabel *>())
            texts << l->text();
        return int(QDialog::Rejected);
    };
    QAction *command = Command("aKvObjectsAddDataWizard");
    ASSERT_TRUE(command && command->isEnabled());
    command->trigger();
    onDialog = nullptr;
    // An empty list means the handler did not see the wizard, and no misspelling could then be
    // found.
    ASSERT_FALSE(texts.isEmpty());
    const QString all = texts.join(u'\n');
    struct Case
    {
        const char *Shown, *Misspelt;
    };
    for (const Case &c :
         {Case{"GERDA Add DOI (Firebird Database only)", "Firebrid"}, Case{"2D Geophysical Models (ERT)", "Modlels"}}) {
        // The list's contains() wants one text equal to the whole phrase, while contains() on the
        // joined string below finds the misspelt word anywhere inside a text.
        EXPECT_TRUE(texts.contains(QString::fromLatin1(c.Shown))) << c.Shown;
        EXPECT_FALSE(all.contains(QString::fromLatin1(c.Misspelt))) << c.Misspelt;
    }
}

// A new map's window: the zoom synchronisation commands in plain English,
// and the one that waits for the other says so by its shown name.
TEST_F(FormTexts, TheMapWindowNamesItsSynchronisationInPlainEnglish)
{
    TekKvObject *maps = main->Kalvora()->KvRootMap();
    Select(maps);
    QAction *newMap = Command("aKvObjectsNewMap");
    ASSERT_NE(newMap, nullptr);
    newMap->trigger();
    pump();
    TekKvMap *map = nullptr;
    // Takes the last map among the children.
    for (int i = 0; maps && i < maps->Count(); ++i)
        if (auto *m = dynamic_cast<TekKvMap *>(maps->Children(i)))
            map = m;
    auto *window = map ? dynamic_cast<TfKvMapWindow *>(map->MapWindow()) : nullptr;
    ASSERT_NE(window, nullptr);
    window->Show();
    pump();
    QAction *join = window->Action(QStringLiteral("aZoomSyncJoin"));
    QAction *sync = window->Action(QStringLiteral("aZoomSyncMaps"));
    ASSERT_TRUE(join && sync);
    EXPECT_EQ(join->text(), QStringLiteral("Join Synchronized Maps"));
    EXPECT_EQ(join->toolTip(), QStringLiteral("Add this map to the synchronized map group"));
    // Sets the state explicitly, so the test does not depend on whether a new map starts joined.
    join->setChecked(false);
    pump();
    EXPECT_FALSE(sync->isEnabled());
    // The tool tip quotes the shown name of the join command, so the two texts have to change
    // together.
    EXPECT_EQ(sync->toolTip(), QStringLiteral("Turn on \"Join Synchronized Maps\" first"));
    // The opposite state, showing that the command follows the switch and is not simply always
    // disabled.
    join->setChecked(true);
    pump();
    EXPECT_TRUE(sync->isEnabled());
    window->close();
}

// "Interpolate..." on a point set: the names the wizard fills in from the
// grid file's name are replaced by what the user types into them, whether
// the box is clicked or reached by Tab.
TEST_F(FormTexts, NamesFilledFromTheFileNameAreReplacedByTyping)
{
    TekKvObject *group = TextsChild(main->Kalvora()->KvRootObject(), QStringLiteral("Points"));
    auto *set = dynamic_cast<TekKvXYZPoints *>(CreateKvObjectByClassName(QStringLiteral("TekKvXYZPoints"), group));
    ASSERT_NE(set, nullptr);
    group->AddChild(set);
    set->SetSilentDisplayName(QStringLiteral("Picks"));
    xyztest::SetPoints(*set, {{100, 200, 5}, {150, 260, 7}, {400, 300, 6}});
    Select(set);
    const QString grid = tmp.filePath(QStringLiteral("gstop_idw.grd"));
    // The texts are copied out while the wizard is open and checked after it has closed, when its
    // fields can no longer be relied on.
    QString filledObject, filledDataset, typedObject, typedDataset;
    bool reached = false;
    kvtest::OnNextModal<TfKalvoraInterpolationWizard>([&](TfKalvoraInterpolationWizard *w) {
        w->rb2DIDW->click();
        // Ends early if a page refuses to go on; reached then stays false and the test stops
        // before comparing names.
        while (w->CurrentPage() < TfKalvoraInterpolationWizard::pgDestination && w->Next()) {}
        reached = w->CurrentPage() == TfKalvoraInterpolationWizard::pgDestination;
        // Keyboard focus goes only to fields of an active window, and the behaviour tested here
        // depends on gaining focus. The result of the wait is dropped, so a timeout alone does not
        // fail the test.
        w->activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(w));
        w->eFileName->setFocus();
        w->eFileName->clear();
        // Typed key by key, as a user would, so the fields that follow the file name react to real
        // edits.
        QTest::keyClicks(w->eFileName, grid);
        filledObject = w->eObjectName->text();
        filledDataset = w->eDatasetName->text();
        // The object's name clicked into, the dataset's reached by Tab from it.
        QTest::mouseClick(w->eObjectName, Qt::LeftButton, {}, QPoint(w->eObjectName->width() - 4, 5));
        // Gives a selection that is made after the click a chance to happen before the first key
        // arrives.
        QCoreApplication::processEvents();
        QTest::keyClicks(w->eObjectName, QStringLiteral("GS top IDW"));
        typedObject = w->eObjectName->text();
        // The focus reason matters: a line edit selects its whole text when it is reached by Tab,
        // and the typed text then replaces it.
        w->eDatasetName->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QTest::keyClicks(w->eDatasetName, QStringLiteral("GS top"));
        typedDataset = w->eDatasetName->text();
        static_cast<QDialog *>(w)->reject();
    });
    QAction *interpolate = Command("aManagerInterpolate");
    ASSERT_NE(interpolate, nullptr);
    interpolate->trigger();
    pump();
    ASSERT_TRUE(reached);
    EXPECT_EQ(filledObject, QStringLiteral("gstop_idw"));
    // Only the start is compared, so the filled dataset name may carry an addition after the
    // file's name.
    EXPECT_TRUE(filledDataset.startsWith(QStringLiteral("gstop_idw"))) << filledDataset.toStdString();
    EXPECT_EQ(typedObject, QStringLiteral("GS top IDW"));
    EXPECT_EQ(typedDataset, QStringLiteral("GS top"));
}

// The fields say what they take and look as they work: the Add Data
// wizard's file kind of an SQLite database names the SQLite files; the new
// shape file's name of the map's "Add Layer..." comes from its save dialog,
// so the field looks read-only, and the summary shows the file with this
// platform's separator.
TEST_F(FormTexts, TheFieldsSayWhatTheyTakeAndLookAsTheyWork)
{
    const QString sqlite = tmp.filePath(QStringLiteral("wells.sqlite"));
    kvtest::writeFile(sqlite, "");
    QString kindText;
    // Starts as false, so the check also fails when the wizard or its button is not found.
    bool kindChecked = false;
    Select(TextsChild(main->Kalvora()->KvRootObject(), QStringLiteral("Data")));
    main->EnableDisable(true);
    onDialog = [&](QDialog &d) {
        auto *w = dynamic_cast<TfKalvoraAddDataWizard *>(&d);
        if (!w)
            return int(QDialog::Rejected);
        // The wizard is not shown here, because only a caption and a checked state are read and
        // nothing is measured.
        w->NextClick();
        w->NextClick();
        w->SourceFilesChosen({sqlite});
        if (auto *rb = w->findChild<QRadioButton *>(QStringLiteral("rbAccessDatabase"))) {
            kindText = rb->text();
            kindChecked = rb->isChecked();
        }
        return int(QDialog::Rejected);
    };
    if (QAction *a = Command("aKvObjectsAddDataWizard"))
        a->trigger();
    onDialog = nullptr;
    EXPECT_TRUE(kindChecked) << "an SQLite file is read where an Access database is";
    for (const char *pattern : {"*.sqlite", "*.db", "*.mdb", "*.accdb"})
        EXPECT_TRUE(kindText.contains(QString::fromLatin1(pattern))) << kindText.toStdString() << " lacks " << pattern;

    TekKvObject *maps = main->Kalvora()->KvRootMap();
    Select(maps);
    if (QAction *a = Command("aKvObjectsNewMap"))
        a->trigger();
    pump();
    TekKvMap *map = nullptr;
    for (int i = 0; maps && i < maps->Count(); ++i)
        if (auto *m = dynamic_cast<TekKvMap *>(maps->Children(i)))
            map = m;
    auto *window = map ? dynamic_cast<TfKvMapWindow *>(map->MapWindow()) : nullptr;
    ASSERT_NE(window, nullptr);
    window->Show();
    pump();
    // Given without an extension, so that the check for ".shp" below shows the program adding it.
    const QString shp = tmp.filePath(QStringLiteral("digitized"));
    // Answers the save dialog with the path above. The previous handler is kept and put back after
    // the wizard closes, because this one refers to a local variable of the test.
    const TFileNameHandler oldFile = SetFileNameUi([&](TFileNameQuestion &AQuestion) {
        AQuestion.FileName = shp;
        return true;
    });
    // Each starts with the value its check rejects, so a wizard that does not open fails all
    // three.
    bool readOnly = false, looksReadOnly = false, takesFocus = true;
    QString shown, summary;
    kvtest::OnNextModal<TfKvMapAddLayerWizard>([&](TfKvMapAddLayerWizard *w) {
        w->rbTypeExternal->setChecked(true);
        w->rbExternalNew->setChecked(true);
        readOnly = w->eExternalNew->isReadOnly();
        // An editable field normally has the Base colour of an edit; here it must equal the
        // window's background colour.
        looksReadOnly = w->eExternalNew->palette().color(QPalette::Base) == w->palette().color(QPalette::Window);
        takesFocus = w->eExternalNew->focusPolicy() != Qt::NoFocus;
        // The click asks for the file name through the handler set above, so the field is filled
        // by the time it is read.
        if (auto *b = w->findChild<QToolButton *>(QStringLiteral("bExternalNew")))
            b->click();
        shown = w->eExternalNew->text();
        // Called directly to fill the summary, without stepping through the pages up to the last
        // one.
        w->UpdateFinish();
        summary = w->mFinish->toPlainText();
        w->reject();
    });
    window->Action(QStringLiteral("aAddLayer"))->trigger();
    pump();
    SetFileNameUi(oldFile);
    window->close();
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(looksReadOnly) << "the field has the window's colour, not an edit's";
    EXPECT_FALSE(takesFocus);
    EXPECT_EQ(shown, shp + QStringLiteral(".shp"));
    // The summary shortens the folder to two dots. Where the separator is a slash, it has to
    // contain "../digitized.shp".
    EXPECT_TRUE(summary.contains(QStringLiteral("..") + QDir::separator() + QStringLiteral("digitized.shp")))
        << summary.toStdString();
    EXPECT_FALSE(summary.contains(QStringLiteral("..\\"))) << summary.toStdString();
}

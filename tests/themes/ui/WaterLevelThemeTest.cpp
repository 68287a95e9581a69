// The water level theme from the point editor's "Calculate Water Levels":
// the wizard on 2,000 wells in a borehole database, the levels per well equal
// to a plain SQL aggregation of the same rows, the points saved with the
// point set's edits and read again; the model's grouping and prioritising
// on hand-made rows; the settings file written and read back.
#include "XYZPointsEditFixture.h"

#include "ekThemeControllerFactory.h"
#include "ekThemesWLWizardView.h"
#include "kvDatasetWells.h"
#include "kvEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvModalSteps.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "kvWells.h"
#include "kvWizardControl.h"
#include "qmHelp.h"
#include "kvXYZPointsEditorForm.h"

#include <QAction>
#include <QCheckBox>
#include "qmProgress.h"
#include <QFile>
#include <functional>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <map>

using namespace xyzedittest;

namespace {

// One hand-made measurement. A double has no null of its own, so NaN stands for it and is turned
// into a database null on insert.
struct WLRow
{
    const char *No;
    int Screen;
    double Level; // NaN: null
    int Situation;
};

// A borehole database in the national layout: BOREHOLE, SCREEN, WATLEVEL
// (and an empty LITHSAMP) with AWells wells: every 10th has two screens,
// every 97th no water level, every 23rd a null first level, every 5th a
// second measurement while pumping.
bool WLMakeDatabase(const QString &AFile, int AWells, QString &AError)
{
    // Makes a new database file and reports the first failure through AError and a false result,
    // so that the calling test can print the text in its own ASSERT.
    TSqlConnection conn;
    conn.SetDatabaseName(AFile);
    conn.Open();
    QSqlDatabase db = conn.Database();
    QSqlQuery q(db);
    for (const char *s :
         {"CREATE TABLE BOREHOLE (BOREHOLENO VARCHAR(20) NOT NULL PRIMARY KEY, XUTM REAL, YUTM REAL, ELEVATION REAL, "
          "PURPOSE VARCHAR(2), DRILENDATE DATETIME)",
          "CREATE TABLE LITHSAMP (BOREHOLENO VARCHAR(20) NOT NULL, SAMPLENO INTEGER NOT NULL, TOP REAL, BOTTOM REAL, "
          "ROCKSYMBOL VARCHAR(10))",
          "CREATE TABLE SCREEN (BOREHOLENO VARCHAR(20) NOT NULL, SCREENNO INTEGER NOT NULL, INTAKENO INTEGER, TOP "
          "REAL, BOTTOM REAL)",
          "CREATE TABLE WATLEVEL (BOREHOLENO VARCHAR(20) NOT NULL, INTAKENO INTEGER, TIMEOFMEAS DATETIME, WATLEVMSL "
          "REAL, SITUATION INTEGER)"})
        if (!q.exec(QString::fromLatin1(s))) {
            AError = q.lastError().text();
            return false;
        }
    // All rows go in as one transaction. SQLite would otherwise commit each of the thousands of
    // inserts by itself, which is very slow. After an early return nothing is committed.
    db.transaction();
    QSqlQuery b(db), s(db), w(db);
    // The values are bound by position, so the addBindValue calls below must follow the column
    // order of each table, and each row needs a full set before it is executed.
    b.prepare(QStringLiteral("INSERT INTO BOREHOLE VALUES (?, ?, ?, ?, 'V', '2001-01-01 00:00:00')"));
    s.prepare(QStringLiteral("INSERT INTO SCREEN VALUES (?, ?, ?, ?, ?)"));
    w.prepare(QStringLiteral("INSERT INTO WATLEVEL VALUES (?, ?, ?, ?, ?)"));
    auto exec = [&AError](QSqlQuery &AQuery) {
        if (AQuery.exec())
            return true;
        AError = AQuery.lastError().text();
        return false;
    };
    for (int i = 0; i < AWells; ++i) {
        // The number is padded to four digits, so well 7 is WL0007.
        const QString no = QStringLiteral("WL%1").arg(i, 4, 10, QLatin1Char('0'));
        b.addBindValue(no);
        // Wells stand 100 m apart in rows of 50. Well 123 is at 500000 + 23 * 100 = 502300 east
        // and 6100000 + 2 * 100 = 6100200 north. The second division is an integer one and gives
        // the row.
        b.addBindValue(500000 + (i % 50) * 100.0);
        b.addBindValue(6100000 + (i / 50) * 100.0);
        b.addBindValue(20.0 + i % 7);
        if (!exec(b))
            return false;
        // Two-screen wells are 0, 10, 20 and so on. Screen 1 spans 5 to 9 and screen 2 spans 10 to
        // 14, so the two do not overlap.
        const int screens = i % 10 == 0 ? 2 : 1;
        for (int k = 1; k <= screens; ++k) {
            s.addBindValue(no);
            s.addBindValue(k);
            s.addBindValue(k);
            s.addBindValue(5.0 * k);
            s.addBindValue(5.0 * k + 4);
            if (!exec(s))
                return false;
        }
        // 0 to 4 measurements; some levels are null; every 5th well pumped once.
        const int levels = i % 97 == 0 ? 0 : 1 + i % 4;
        for (int j = 0; j < levels; ++j) {
            w.addBindValue(no);
            // The measurements take turns between the screens: well 10 has three, on intakes 1, 2
            // and 1.
            w.addBindValue(1 + j % screens);
            // Thirty days apart within a well, with a start that shifts from well to well: well 31
            // is measured first on 3 January and then on 2 February.
            w.addBindValue(QDateTime(QDate(2010, 1, 1).addDays(30 * j + i % 29), QTime(10, 0)));
            // The sine keeps the levels between 8 and 12 and makes them differ between wells and
            // measurements, yet gives the same numbers on every run. An empty QVariant is stored
            // as null.
            w.addBindValue(i % 23 == 0 && j == 0 ? QVariant() : QVariant(10 + 2 * std::sin(i * 0.7 + j)));
            // Situation 1 marks the measurement taken while pumping. It is the second one, so a
            // well with a single measurement never has it.
            w.addBindValue(i % 5 == 0 && j == 1 ? 1 : 0);
            if (!exec(w))
                return false;
        }
    }
    // The rows are there only if the commit succeeds, so its result is the result of the function.
    return db.commit();
}

class WaterLevelTheme : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skips instead of failing where the sqlite3 program is absent. GTEST_SKIP returns from
        // SetUp at once, so nothing below is installed and the test body does not run.
        if (!kvtest::haveProgram("sqlite3"))
            GTEST_SKIP() << "sqlite3 is not installed";
        InstallXYZPointsEditing();
        CreateThemeFactories(*KalvoraGlobal());
        // Holds the 2,000 wells of the first test, which reach 504900 east and 6103900 north. A
        // test with more wells has to widen it.
        ProjectSettings()->SceneExtent() = TqmExtent(499000, 506000, 6099000, 6105000, -100, 100);
    }
    // Runs after a skipped SetUp too, when no theme factories were made, so it must work without
    // them.
    void TearDown() override
    {
        if (TekKalvoraGlobal *g = KalvoraGlobal()) {
            g->SetWaterLevelFactory(nullptr);
            g->SetThemeFactory(nullptr);
        }
        ResetProjectSettings();
    }
    // The wells source, dataset and object on the database file.
    TekKvWells *AddWells(const QString &AFile)
    {
        // The three parts are linked by name only: the object names the dataset "Wells", which
        // names the source "Boreholes". Source and dataset are handed over to the fixture's
        // managers; the object goes to the scene's root.
        auto access = std::make_unique<TekKvSourceAccess>();
        access->SetSourceName(QStringLiteral("Boreholes"));
        access->SetSourceSubType(TekKvSourceSubType::sstAccessJupiter);
        access->SetSource(AFile);
        f.Sources.Add(std::move(access));
        auto ds = std::make_unique<TekKvDatasetWells>();
        ds->SetDatasetName(QStringLiteral("Wells"));
        ds->SetSourceName(QStringLiteral("Boreholes"));
        f.Datasets.Add(std::move(ds));
        auto *wells = new TekKvWells(f.Fx.RootObject);
        f.Fx.RootObject->AddChild(wells);
        wells->SetDisplayName(QStringLiteral("Wells"));
        wells->SetDatasetName(QStringLiteral("Wells"));
        // Comes after the names are set, since the object can only go online through a dataset and
        // source that it can find.
        wells->UpdateOnline();
        EXPECT_TRUE(wells->Online());
        return wells;
    }
    TEditFixture f{false};
};

} // namespace

TEST_F(WaterLevelTheme, LevelsOf2000WellsFromTheEditorEqualSqlAndAreSavedWithTheEdits)
{
    const QString file = f.Dir.filePath(QStringLiteral("boreholes.sqlite"));
    QString error;
    ASSERT_TRUE(WLMakeDatabase(file, 2000, error)) << error.toStdString();
    AddWells(file);
    ASSERT_TRUE(f.Make());
    TekKalvoraEditor *editor = KalvoraEditor();
    ASSERT_TRUE(editor->StartSession(f.Set)) << f.Answers.Texts.join('|').toStdString();
    auto *form = qobject_cast<TfKvYZPointsEditorForm *>(editor->ActiveEditorForm());
    ASSERT_TRUE(form);
    QAction *command = form->Action(QStringLiteral("aThemeWaterLevelCalc"));
    ASSERT_TRUE(command);
    EXPECT_EQ(command->text(), QStringLiteral("Calculate Water Levels"));
    ASSERT_TRUE(command->isEnabled()) << command->toolTip().toStdString();
    // The editor's other theme commands: those of smart interpretation and
    // locate layer are here; the import from vector themes waits for them.
    EXPECT_TRUE(form->Action(QStringLiteral("aThemeLocateLayer"))->isEnabled());
    EXPECT_TRUE(form->Action(QStringLiteral("aThemeDBImportVectorTheme"))->toolTip().contains("Vector Theme"));
    for (QAction *a : form->findChildren<QAction *>())
        if (a->text().startsWith(QLatin1String("Smart Interpretation ")) || a->text() == QLatin1String("Delete Points"))
            EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    // The calculated points are added behind the existing ones, so the new ones start at this
    // index.
    const int before = f.Set->PointCount();

    bool firstUse = false;
    bool reachedRun = false;
    // The help pages as the program finds them in its folder, the browser a recorder.
    QObject helpOwner;
    TqmHelpIds ids;
    ids.Load(kvtest::binDir());
    InstallHelpKey(&helpOwner, [&ids](int AContext) { OpenHelpAddress(ids.Address(AContext)); });
    QStringList helpOpened;
    // Keeps the help address in a list instead of starting a browser. The recorder refers to a
    // local list, so the old opener is put back as soon as the wizard has closed.
    const TWebOpener oldOpener = SetWebOpener([&helpOpened](const QUrl &AUrl) {
        helpOpened << AUrl.toString();
        return true;
    });
    // Only registered here; it runs when the command below opens the wizard. The trigger does not
    // return until the wizard closes, so everything the wizard needs must be set up before it, and
    // the results are handed out through the captured flags.
    kvtest::OnNextModal<TfrmThemesWLWizardView>([&](TfrmThemesWLWizardView *w) {
        w->Wizard->HelpButton()->click();
        // First use: fixed STD 0.01, default 1, centre percentages, February to March, 0.15.
        firstUse = w->rbFixedSTD->isChecked() && w->seFixedSTD->value() == 0.01 && w->seDefaultSTD->value() == 1
                   && w->rbCenterBelow->isChecked() && w->rbCenterAbove->isChecked()
                   && w->cbMonthFrom->currentIndex() == 1 && w->cbMonthTo->currentIndex() == 2
                   && w->seMinLayerThick->value() == 0.15 && !w->chPrioritize->isChecked();
        w->cbWells->setCurrentText(QStringLiteral("Wells"));
        // Entry 2 is a theme without screens and gives one point per well; entry 0 is the one that
        // works per screen.
        w->rgThemeType->setCurrentIndex(2);
        w->rbNoTimeFilter->setChecked(true);
        w->rbMean->setChecked(true);
        w->rbCalcSTD->setChecked(true);
        // The default STD replaces a calculated one that is too small to use, such as the 0 of a
        // well with a single level. The expected values below repeat this with the same 0.5.
        w->seDefaultSTD->setValue(0.5);
        // "To &Last Page" passes the pages' checks up to the last page.
        EXPECT_FALSE(w->Wizard->HelpButton()->isHidden());
        w->Wizard->ToLastButton()->click();
        EXPECT_EQ(w->Wizard->Title(w->Wizard->ActivePage()), QStringLiteral("Save Settings"));
        reachedRun = w->Wizard->FinishButton()->isEnabled();
        // One of the two has to close the wizard, or the trigger below would never return.
        if (reachedRun)
            w->Wizard->FinishButton()->click();
        else
            w->reject();
    });
    f.Answers.SetAnswer(TModalResult::mrOk);
    command->trigger();
    QApplication::processEvents();
    SetWebOpener(oldOpener);
    EXPECT_EQ(helpOpened, QStringList{QStringLiteral("https://www.kalvora3d.example/wiki/Water_Level_Wizard")});
    EXPECT_TRUE(firstUse);
    ASSERT_TRUE(reachedRun) << f.Answers.Texts.join('|').toStdString();

    // One point per well with a level, at the well, with the level and STD the rows give.
    TSqlConnection conn;
    conn.SetDatabaseName(file);
    conn.Open();
    QSqlQuery q(conn.Database());
    // The mean of the squares is fetched as well, because the STD follows from it. Levels measured
    // while pumping are included, as this theme does not look at the situation. Wells without a
    // level, or with only a null one, drop out.
    ASSERT_TRUE(q.exec(QStringLiteral(
        "SELECT b.BOREHOLENO, b.XUTM, b.YUTM, AVG(w.WATLEVMSL), AVG(w.WATLEVMSL * w.WATLEVMSL) FROM BOREHOLE b JOIN "
        "WATLEVEL w ON w.BOREHOLENO = b.BOREHOLENO WHERE w.WATLEVMSL IS NOT NULL GROUP BY b.BOREHOLENO")));
    struct TExpected
    {
        double X, Y, Mean, Std;
    };
    std::map<QString, TExpected> expected;
    while (q.next()) {
        const double mean = q.value(3).toDouble();
        // The mean of the squares less the square of the mean: levels 4 and 6 give 26 - 25 = 1.
        // For equal or single levels rounding can push it just below 0, and the square root would
        // then be NaN.
        const double var = std::max(0.0, q.value(4).toDouble() - mean * mean);
        const double sd = std::sqrt(var);
        expected[q.value(0).toString()] = {q.value(1).toDouble(), q.value(2).toDouble(), mean, sd < 0.01 ? 0.5 : sd};
    }
    // Of the 2,000 wells, 21 have no measurement and 22 have a null as their only one. Well 0 is
    // in both groups, so 42 drop out and 1958 remain. The bound guards against a comparison of two
    // nearly empty sets.
    ASSERT_GT(expected.size(), 1900u);
    // Keyed by the borehole number that the theme puts in SnapID. The pointers lead into the point
    // set and hold only as long as it is not changed, so they are not used after the session is
    // stopped.
    std::map<QString, const TekXYZPoint *> got;
    for (int i = before; i < f.Set->PointCount(); ++i) {
        const TekXYZPoint &p = f.Set->Point(i);
        EXPECT_EQ(p.OriginType, TThemeOrigin::porWellWaterLevel);
        EXPECT_FALSE(p.Accepted);
        got[p.SnapID] = &p;
    }
    ASSERT_EQ(got.size(), expected.size());
    for (const auto &[no, e] : expected) {
        // A missing well would be added here with a null pointer, which the next line catches.
        const TekXYZPoint *p = got[no];
        ASSERT_TRUE(p) << no.toStdString();
        EXPECT_DOUBLE_EQ(p->Easting, e.X);
        EXPECT_DOUBLE_EQ(p->Northing, e.Y);
        EXPECT_NEAR(p->Elevation, e.Mean, 1e-9) << no.toStdString();
        // Looser than the level's tolerance: the STD comes from the small difference of two large,
        // nearly equal numbers, which costs digits.
        EXPECT_NEAR(p->ElevationSTD, e.Std, 1e-6) << no.toStdString();
    }

    // Saved with the edits: the table holds the points of that origin.
    f.Answers.SetAnswer(TModalResult::mrYes);
    ASSERT_TRUE(editor->StopSession(f.Set));
    QApplication::processEvents();
    const QString saved = Sqlite(f.Db, "SELECT count(*) FROM points WHERE origintype = 4 AND accepted = 0;");
    // The count is the last line of the output that is not empty.
    EXPECT_EQ(saved.split('\n', Qt::SkipEmptyParts).last().toInt(), int(expected.size())) << saved.toStdString();
    // Reads the points from the table again, so the count that follows is of saved points and not
    // of those still in memory.
    ASSERT_TRUE(f.Set->RefreshData());
    int reread = 0;
    for (int i = 0; i < f.Set->PointCount(); ++i)
        reread += f.Set->Point(i).OriginType == TThemeOrigin::porWellWaterLevel ? 1 : 0;
    EXPECT_EQ(reread, int(expected.size()));
}

// More than 10,000 measurements: the run counts them on the progress form
// "Water Level" and hides it when done.
TEST_F(WaterLevelTheme, ManyMeasurementsShowTheProgressForm)
{
    const QString file = f.Dir.filePath(QStringLiteral("boreholes.sqlite"));
    QString error;
    // Four wells in a row have 1 + 2 + 3 + 4 = 10 measurements, so 4,600 wells would give 11,500.
    // The 48 wells without any would have had 120 of them, which leaves 11,380, enough to pass the
    // 10,000 at which the progress form is used.
    ASSERT_TRUE(WLMakeDatabase(file, 4600, error)) << error.toStdString();
    const int records = Sqlite(file, "SELECT count(*) FROM WATLEVEL;").split('\n', Qt::SkipEmptyParts).last().toInt();
    ASSERT_GT(records, 11000);
    // A scene that holds every well (they lie in rows 100 m apart northward).
    ProjectSettings()->SceneExtent() = TqmExtent(499000, 506000, 6099000, 6110000, -100, 100);
    AddWells(file);
    ASSERT_TRUE(f.Make());
    TekKalvoraEditor *editor = KalvoraEditor();
    ASSERT_TRUE(editor->StartSession(f.Set)) << f.Answers.Texts.join('|').toStdString();
    auto *form = qobject_cast<TfKvYZPointsEditorForm *>(editor->ActiveEditorForm());
    ASSERT_TRUE(form);
    QAction *command = form->Action(QStringLiteral("aThemeWaterLevelCalc"));
    ASSERT_TRUE(command && command->isEnabled());
    bool ran = false;
    // What the progress form shows while the run lets events through.
    bool shown = false, stopEnabled = true;
    int counter = 0, total = 0, interval = 0;
    // A timer with interval 0 fires whenever events are processed, so it gets its turn in the
    // middle of the calculation, each time the run lets events through.
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // Skips the moments when the form is hidden or shows the progress of something else.
        if (!fProgress->IsShowing() || fProgress->Text() != QLatin1String("Water Level"))
            return;
        shown = true;
        // The highest count is kept, as the form may be reset before the last look at it; the
        // other values are simply those seen last.
        counter = std::max(counter, fProgress->Counter());
        total = fProgress->TotalCount();
        interval = fProgress->UpdateInterval();
        stopEnabled = fProgress->StopEnabled();
    });
    kvtest::OnNextModal<TfrmThemesWLWizardView>([&](TfrmThemesWLWizardView *w) {
        w->cbWells->setCurrentText(QStringLiteral("Wells"));
        w->rgThemeType->setCurrentIndex(2);
        w->rbNoTimeFilter->setChecked(true);
        w->chSeasonTimeFilter->setChecked(false);
        w->Wizard->ToLastButton()->click();
        ran = w->Wizard->FinishButton()->isEnabled();
        if (ran) {
            // The click returns only when the calculation is over, so starting and stopping the
            // probe around it covers exactly the run.
            probe.start();
            w->Wizard->FinishButton()->click();
            probe.stop();
        } else {
            w->reject();
        }
    });
    f.Answers.SetAnswer(TModalResult::mrOk);
    command->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(ran) << f.Answers.Texts.join('|').toStdString();
    EXPECT_TRUE(shown);
    EXPECT_GT(counter, 0);
    EXPECT_LE(counter, records);
    EXPECT_GT(total, 10000);
    EXPECT_TRUE(total <= records || total == 10000000) << total;
    EXPECT_EQ(interval, 1000);
    // The flag started as true, so false can only have been read from the form during the run.
    EXPECT_FALSE(stopEnabled);
    // No to saving: this test is only about the progress form, and its points are dropped with the
    // session.
    f.Answers.SetAnswer(TModalResult::mrNo);
    editor->StopSession(f.Set);
    QApplication::processEvents();
}

// The wizard's enabled states: the surface groups and the quick buttons
// only for water levels with screens, the labels of the time and season
// windows with their filters, and a surface box's hint its text.
TEST_F(WaterLevelTheme, WizardControlsFollowTheirChoices)
{
    const QString file = f.Dir.filePath(QStringLiteral("boreholes.sqlite"));
    QString error;
    ASSERT_TRUE(WLMakeDatabase(file, 20, error)) << error.toStdString();
    AddWells(file);
    ASSERT_TRUE(f.Make());
    TekKalvoraEditor *editor = KalvoraEditor();
    ASSERT_TRUE(editor->StartSession(f.Set)) << f.Answers.Texts.join('|').toStdString();
    auto *form = qobject_cast<TfKvYZPointsEditorForm *>(editor->ActiveEditorForm());
    ASSERT_TRUE(form);
    QAction *command = form->Action(QStringLiteral("aThemeWaterLevelCalc"));
    ASSERT_TRUE(command && command->isEnabled());
    // Set switches the choice on or off in the wizard. Followers are the object names of the
    // controls that must be enabled exactly when it is on, so renaming a control in the wizard has
    // to be repeated here.
    struct TCase
    {
        const char *Choice;
        std::function<void(TfrmThemesWLWizardView *, bool)> Set;
        std::vector<const char *> Followers;
    };
    const std::vector<TCase> cases = {
        {"screens theme",
         [](TfrmThemesWLWizardView *w, bool AOn) { w->rgThemeType->setCurrentIndex(AOn ? 0 : 2); },
         {"gbTopSurface", "gbBottomSurface", "cbTopSurface", "cbBottomSurface", "bEntire", "bCenter", "bPart"}},
        {"absolute time",
         [](TfrmThemesWLWizardView *w, bool AOn) { (AOn ? w->rbAbsTimeFilter : w->rbNoTimeFilter)->setChecked(true); },
         {"lFrom", "lTo", "dtFrom", "dtTo"}},
        {"season",
         [](TfrmThemesWLWizardView *w, bool AOn) { w->chSeasonTimeFilter->setChecked(AOn); },
         {"lBetween", "lAnd"}},
    };
    bool seen = false, refused = false;
    QString hint, text, timeMessage;
    kvtest::OnNextModal<TfrmThemesWLWizardView>([&](TfrmThemesWLWizardView *w) {
        seen = true;
        // Each choice goes on, off and on again, which shows that the controls follow in both
        // directions and do not just keep their first state. All choices are left on at the end.
        for (const TCase &c : cases)
            for (bool on : {true, false, true}) {
                c.Set(w, on);
                for (const char *name : c.Followers) {
                    auto *wdg = w->findChild<QWidget *>(QString::fromLatin1(name));
                    ASSERT_NE(wdg, nullptr) << name;
                    EXPECT_EQ(wdg->isEnabled(), on) << c.Choice << " " << on << " " << name;
                }
            }
        hint = w->cbTopSurface->toolTip();
        text = w->cbTopSurface->currentText();
        // An absolute time window whose end is before its start stays on its page.
        w->cbWells->setCurrentText(QStringLiteral("Wells"));
        w->rgThemeType->setCurrentIndex(2);
        // Walks page by page, as a user would, because each step runs the check of the page being
        // left. A refused step ends the walk and prints the messages so far.
        while (w->Wizard->Title(w->Wizard->ActivePage()) != QLatin1String("Temporal Filtering"))
            ASSERT_TRUE(w->Wizard->GoNext()) << f.Answers.Texts.join('|').toStdString();
        w->rbAbsTimeFilter->setChecked(true);
        w->dtFrom->setDateTime(QDateTime(QDate(2020, 2, 1), QTime(0, 0)));
        w->dtTo->setDateTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        // Messages may have come up earlier, so only those after this mark are compared.
        const int before = int(f.Answers.Texts.size());
        // The end, 1 January, is a month before the start, 1 February. The step must be refused
        // with one message and nothing else.
        refused = !w->Wizard->GoNext();
        timeMessage = f.Answers.Texts.mid(before).join('|');
        // Leaves without calculating; only the states of the controls were of interest.
        w->reject();
    });
    command->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(seen);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(hint, text);
    EXPECT_TRUE(refused);
    EXPECT_EQ(timeMessage, QStringLiteral("To date cannot be before from date"));
    f.Answers.SetAnswer(TModalResult::mrNo);
    editor->StopSession(f.Set);
    QApplication::processEvents();
}

TEST_F(WaterLevelTheme, ScreensGroupsPrioritisingAndNullLevels)
{
    const double null = std::nan("");
    // W0 screen 1: 4, null, 6; screen 2: 9. W1: situations 0, 1, 0 -> 2 and 8 kept.
    // W2: all pumped (situation 1): every value stays.
    const std::vector<WLRow> rows = {{"WL0000", 1, 4, 0}, {"WL0000", 1, null, 0}, {"WL0000", 1, 6, 0},
                                     {"WL0000", 2, 9, 0}, {"WL0001", 1, 2, 0},    {"WL0001", 1, 100, 1},
                                     {"WL0001", 1, 8, 0}, {"WL0002", 1, 3, 1},    {"WL0002", 1, 5, 1}};
    const QString file = f.Dir.filePath(QStringLiteral("rows.sqlite"));
    QString error;
    // Makes wells WL0000 to WL0002 with their screens, two for the first and one for each of the
    // others. The measurements it adds are deleted next, and only the rows above remain.
    ASSERT_TRUE(WLMakeDatabase(file, 3, error)) << error.toStdString();
    {
        // Only the hand-made rows.
        TSqlConnection conn;
        conn.SetDatabaseName(file);
        conn.Open();
        QSqlQuery q(conn.Database());
        ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM WATLEVEL")));
    }
    {
        // The block ends the connection before the wells object opens the same file.
        TSqlConnection conn;
        conn.SetDatabaseName(file);
        conn.Open();
        QSqlQuery w(conn.Database());
        w.prepare(QStringLiteral("INSERT INTO WATLEVEL VALUES (?, ?, ?, ?, ?)"));
        int n = 0;
        for (const WLRow &r : rows) {
            w.addBindValue(QString::fromLatin1(r.No));
            w.addBindValue(r.Screen);
            // Every row is one day later than the one before, so the order of the rows is the
            // order in time that the earliest and latest calculations go by.
            w.addBindValue(QDateTime(QDate(2015, 1, 1).addDays(n++), QTime(0, 0)));
            w.addBindValue(std::isnan(r.Level) ? QVariant() : QVariant(r.Level));
            w.addBindValue(r.Situation);
            ASSERT_TRUE(w.exec()) << w.lastError().text().toStdString();
        }
    }
    AddWells(file);
    // One run of the model and the levels it must give, listed per well with screen 1 before
    // screen 2.
    struct TCase
    {
        TWLThemeType Theme;
        TWLCalcType Calc;
        bool Prio;
        std::map<QString, std::vector<double>> Levels; // per borehole, in point order
    } cases[] = {
        // Only the screen theme reads the measuring situation.
        {TWLThemeType::ttScreenWL, TWLCalcType::ctMean, true, {{"WL0000", {5, 9}}, {"WL0001", {5}}, {"WL0002", {4}}}},
        {TWLThemeType::ttScreenWL, TWLCalcType::ctEarly, true, {{"WL0000", {4, 9}}, {"WL0001", {2}}, {"WL0002", {3}}}},
        {TWLThemeType::ttScreenWL, TWLCalcType::ctLate, true, {{"WL0000", {6, 9}}, {"WL0001", {8}}, {"WL0002", {5}}}},
        {TWLThemeType::ttScreenWL,
         TWLCalcType::ctMean,
         false,
         {{"WL0000", {5, 9}}, {"WL0001", {110.0 / 3}}, {"WL0002", {4}}}},
        {TWLThemeType::ttWL,
         TWLCalcType::ctMean,
         false,
         {{"WL0000", {19.0 / 3}}, {"WL0001", {110.0 / 3}}, {"WL0002", {4}}}},
        {TWLThemeType::ttWL, TWLCalcType::ctMax, false, {{"WL0000", {9}}, {"WL0001", {100}}, {"WL0002", {5}}}},
    };
    // By screen, the mean of WL0000 is (4 + 6) / 2 = 5 without the null, and 9. Prioritising keeps
    // 2 and 8 of WL0001, so 5; without it the pumped 100 counts and gives 110 / 3. WL0002 has no
    // row with situation 0, so all its rows are used: 4. The theme without screens pools both
    // screens of WL0000: (4 + 6 + 9) / 3 = 19 / 3.
    for (const TCase &c : cases) {
        TWaterLevelParams p;
        p.AThemeType = c.Theme;
        p.AWells = QStringLiteral("Wells");
        p.ACalcType = c.Calc;
        p.APrioSitu0 = c.Prio;
        p.APercentageBelow = p.APercentegeAbove = 50;
        std::map<QString, std::vector<double>> got;
        int calls = 0;
        // The model hands its points to this callback and writes nothing itself, so it can run
        // here without an editor or a wizard. The lists run in parallel: entry i of the elevations
        // belongs to entry i of the snap names.
        TWaterLevelModel().ExecuteWaterLevelCalc(p, [&](const TArrayOfDouble &, const TArrayOfDouble &,
                                                        const TArrayOfDouble &AElevations, const TArrayOfDouble &,
                                                        const QStringList *ASnapID, TThemeOrigin AOrigin,
                                                        bool AAccepted, const QString &, const QString &) {
            ++calls;
            EXPECT_EQ(AOrigin, TThemeOrigin::porWellWaterLevel);
            EXPECT_FALSE(AAccepted);
            for (size_t i = 0; i < AElevations.size(); ++i)
                got[ASnapID->at(qsizetype(i))].push_back(AElevations[i]);
        });
        // All points of a run arrive in a single call.
        EXPECT_EQ(calls, 1);
        // Compared before the loop below, because looking up a missing well in the map would add
        // it and hide the difference.
        EXPECT_EQ(got.size(), c.Levels.size()) << int(c.Theme) << "/" << int(c.Calc);
        for (const auto &[no, levels] : c.Levels) {
            ASSERT_EQ(got[no].size(), levels.size()) << no.toStdString();
            for (size_t i = 0; i < levels.size(); ++i)
                EXPECT_NEAR(got[no][i], levels[i], 1e-9) << no.toStdString() << " " << int(c.Calc);
        }
    }
}

TEST_F(WaterLevelTheme, SettingsFileHasAFixedRootAndReadsBack)
{
    TWaterLevelParams p;
    p.AThemeType = TWLThemeType::ttWL;
    p.AWells = QStringLiteral("Wells");
    p.ASeasonFilter = true;
    p.DayFrom = 15;
    p.MonthFrom = 7;
    p.DayTo = 1;
    p.MonthTo = 9;
    p.ACalcType = TWLCalcType::ctLate;
    p.ACalcSTD = true;
    p.ADefaultSTD = 0.75;
    p.AMinLayerThick = 0.3;
    // A file name that is no valid element name.
    const QString file = f.Dir.filePath(QStringLiteral("2 wells.settings.xml"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The false says that the time filter is off, which is not a field of the parameters but
    // passed beside them. The 2 is the indent of the written text.
    out.write(WaterLevelSettingsXml(p, false).toByteArray(2));
    out.close();
    const QString text = QString::fromUtf8(kvtest::readFile(file));
    EXPECT_TRUE(text.contains(QStringLiteral("<From_month>7</From_month>"))) << text.toStdString();
    // The closing bracket matters: without it the search would also hit From_month, which is there
    // because the season filter is on.
    EXPECT_FALSE(text.contains(QStringLiteral("<From>"))) << "no dates without the time filter";
    // The fixed STD is written although the STD is set to be calculated.
    EXPECT_TRUE(text.contains(QStringLiteral("<Fixed_STD>")));
    TWaterLevelParams back;
    // Starts as true, so the false checked below must come from the file.
    bool time = true;
    QString error;
    ASSERT_TRUE(ReadWaterLevelSettingsXml(file, back, time, error)) << error.toStdString();
    EXPECT_FALSE(time);
    EXPECT_EQ(back.AThemeType, TWLThemeType::ttWL);
    EXPECT_EQ(back.AWells, p.AWells);
    EXPECT_TRUE(back.ASeasonFilter);
    EXPECT_EQ(back.DayFrom, 15);
    EXPECT_EQ(back.MonthFrom, 7);
    EXPECT_EQ(back.MonthTo, 9);
    EXPECT_EQ(back.ACalcType, TWLCalcType::ctLate);
    EXPECT_TRUE(back.ACalcSTD);
    EXPECT_DOUBLE_EQ(back.ADefaultSTD, 0.75);
    EXPECT_DOUBLE_EQ(back.AMinLayerThick, 0.3);
    EXPECT_TRUE(WaterLevelDescription(p, false).startsWith(QStringLiteral("Stand-alone water levels calculated ")));
    // Day and month are padded to two digits and the day comes first: day 1 of month 9 becomes
    // 01-09.
    EXPECT_TRUE(WaterLevelDescription(p, false).contains(QStringLiteral("Season limits: 15-07 to 01-09 | ")));
    EXPECT_TRUE(WaterLevelDescription(p, false).contains(QStringLiteral("Water level: Latest | ")));
}

// The first steps of a new user in real windows under the virtual display:
// 2,000 boreholes of a well database (SQLite, the national borehole layout)
// added through "Add Data Wizard..." show in the 3D view without any input,
// and seen from 2 km above every well within the indicator distance in front
// of the camera is drawn.
#include "AppFixture.h"

#include "kvAddDataWizard.h"
#include "kvBaseProject.h"
#include "kvDatasetManager.h"
#include "kvSource.h"
#include "qmProgress.h"
#include "kvCamera.h"
#include "kvDatasetSegy.h"
#include "kvDatasetsInProgram.h"
#include "kvFenceProfileSegy.h"
#include "kvFence.h"
#include "kvFormatSettings.h"
#include "kvFenceProfile.h"
#include "kvFenceProfileChart.h"
#include "kvFenceProfileWindow.h"
#include "kvKalvoraTools.h"
#include "kvGis.h"
#include "kvMap.h"
#include "kvMapAddLayerWizard.h"
#include "kvMapLayer.h"
#include "kvMapWindow.h"
#include "qmTatukPrintMapEditor.h"
#include "kvProfileSeriesStacks.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvKalvoraViewer.h"
#include "kvLightSource.h"
#include "kvLightSourceEditor.h"
#include "kvExtentFrame.h"
#include "kvExtentMove.h"
#include "kvFilerEditor.h"
#include "kvProjectSettingsDialog.h"
#include "kvMainForm.h"
#include "kvNewProjectWizard.h"
#include "kvSurface.h"
#include "kvWizardControl.h"
#include "kvSourceManagerEditor.h"
#include "kvSourceEditors.h"
#include "kvModalSteps.h"
#include "kvSourcesInProgram.h"
#include "kvViewerForm.h"
#include "kvWells.h"
#include "kvWelcome.h"
#include "kvColor.h"
#include "qmMath.h"
#include "qmRegistry.h"
#include "qmSymbols.h"

#include "TestUtils.h"
#include "kvFileDialogSteps.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QSlider>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QOpenGLContext>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QComboBox>
#include <QListWidget>
#include <QPrintDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVariant>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace {

// The program's data managers as its start-up makes them.
struct NewUserManagers
{
    NewUserManagers()
    {
        InstallDatasetsInProgram();
        RegisterGeoDatasetClasses();
        InstallSourcesInProgram();
        InstallSourceDialogs();
    }
    ~NewUserManagers()
    {
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
    }
    NewUserManagers(const NewUserManagers &) = delete;
    NewUserManagers &operator=(const NewUserManagers &) = delete;
};

struct NewUserWell
{
    QString No;
    double X, Y, Elevation, Depth;
};

// 2,000 boreholes in the wells layout (BOREHOLE, LITHSAMP, SCREEN, WATLEVEL)
// on a jittered grid of 8 x 8 km around the centre, two or three layers each.
std::vector<NewUserWell> MakeNewUserWells(const QString &AFile, double ACentreX, double ACentreY)
{
    std::vector<NewUserWell> wells;
    const QString connection = QStringLiteral("newuser-wells");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(AFile);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        for (const char *sql :
             {"CREATE TABLE BOREHOLE (BOREHOLENO VARCHAR(20) NOT NULL PRIMARY KEY, XUTM REAL, YUTM REAL, ELEVATION "
              "REAL, PURPOSE VARCHAR(2), DRILENDATE DATETIME)",
              "CREATE TABLE LITHSAMP (BOREHOLENO VARCHAR(20) NOT NULL, SAMPLENO INTEGER NOT NULL, TOP REAL, BOTTOM "
              "REAL, ROCKSYMBOL VARCHAR(10))",
              "CREATE TABLE SCREEN (BOREHOLENO VARCHAR(20) NOT NULL, SCREENNO INTEGER NOT NULL, INTAKENO INTEGER, TOP "
              "REAL, BOTTOM REAL)",
              "CREATE TABLE WATLEVEL (BOREHOLENO VARCHAR(20) NOT NULL, INTAKENO INTEGER, TIMEOFMEAS DATETIME, "
              "WATLEVMSL "
              "REAL, SITUATION INTEGER)"})
            EXPECT_TRUE(q.exec(QString::fromLatin1(sql))) << q.lastError().text().toStdString();
        EXPECT_TRUE(db.transaction());
        quint32 seed = 4242;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return double(seed >> 8) / double(1u << 24);
        };
        const char *rocks[4] = {"ML", "DS", "G", "S"};
        QSqlQuery well(db), layer(db);
        well.prepare(QStringLiteral("INSERT INTO BOREHOLE VALUES (?, ?, ?, ?, 'V', '2001-05-01 00:00:00')"));
        layer.prepare(QStringLiteral("INSERT INTO LITHSAMP VALUES (?, ?, ?, ?, ?)"));
        for (int i = 0; i < 2000; ++i) {
            const int row = i / 50, col = i % 50;
            NewUserWell w;
            w.No = QStringLiteral("%1. %2").arg(200 + i / 100).arg(i + 1);
            w.X = std::round((ACentreX - 4000 + col * 160 + 20 + next() * 120) * 100) / 100;
            w.Y = std::round((ACentreY - 4000 + row * 200 + 20 + next() * 160) * 100) / 100;
            w.Elevation = std::round((15 + next() * 30) * 100) / 100;
            const int layers = 2 + i % 2;
            double top = 0;
            for (int l = 0; l < layers; ++l) {
                const double bottom = top + std::round((5 + next() * 15) * 10) / 10;
                layer.addBindValue(w.No);
                layer.addBindValue(l + 1);
                layer.addBindValue(top);
                layer.addBindValue(bottom);
                layer.addBindValue(QString::fromLatin1(rocks[(i + l) % 4]));
                EXPECT_TRUE(layer.exec()) << layer.lastError().text().toStdString();
                top = bottom;
            }
            w.Depth = top;
            well.addBindValue(w.No);
            well.addBindValue(w.X);
            well.addBindValue(w.Y);
            well.addBindValue(w.Elevation);
            EXPECT_TRUE(well.exec()) << well.lastError().text().toStdString();
            wells.push_back(w);
        }
        EXPECT_TRUE(db.commit());
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return wells;
}

// A borehole database made as the national one holds its rows (its screen
// and water level tables empty): ABoreholes
// boreholes 40 m apart on a square around the centre, 19 lithology layers
// each and 20 for every fifth, the numbers in NUMERIC columns (whole values
// stored as integers), the drilling date as DATE without a time of day (none
// for every fiftieth). Made by SQL alone, so it takes little time.
// ASpacing: the distance of the boreholes (40 m as in the national
// database; a larger one spreads fewer boreholes as widely).
std::vector<NewUserWell> MakeNationalWells(const QString &AFile, int ABoreholes, double ACentreX, double ACentreY,
                                           double ASpacing = 40.0)
{
    const int side = int(std::ceil(std::sqrt(double(ABoreholes))));
    const double x0 = ACentreX - side * ASpacing / 2, y0 = ACentreY - side * ASpacing / 2;
    std::vector<NewUserWell> wells;
    for (int i = 0; i < ABoreholes; ++i)
        wells.push_back({QStringLiteral("%1. %2").arg(100 + i / 1000).arg(i), x0 + (i % side) * ASpacing + 0.25,
                         y0 + (i / side) * ASpacing + 0.75, (i % 900) / 10.0, (i % 5 == 0 ? 20 : 19) * 2.5});
    const QString connection = QStringLiteral("national-wells");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(AFile);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i "
                                               "< %1) ")
                                    .arg(ABoreholes - 1);
        for (const QString &sql :
             {QStringLiteral("CREATE TABLE BOREHOLE (BOREHOLENO VARCHAR(20) NOT NULL PRIMARY KEY, XUTM NUMERIC(12,2), "
                             "YUTM NUMERIC(12,2), ELEVATION NUMERIC(8,2), PURPOSE VARCHAR(2), DRILENDATE DATE)"),
              QStringLiteral("CREATE TABLE LITHSAMP (BOREHOLENO VARCHAR(20) NOT NULL, SAMPLENO INTEGER NOT NULL, TOP "
                             "NUMERIC(8,2), BOTTOM NUMERIC(8,2), ROCKSYMBOL VARCHAR(10))"),
              QStringLiteral("CREATE TABLE SCREEN (BOREHOLENO VARCHAR(20) NOT NULL, SCREENNO INTEGER NOT NULL, "
                             "INTAKENO INTEGER, TOP NUMERIC(8,2), BOTTOM NUMERIC(8,2))"),
              QStringLiteral("CREATE TABLE WATLEVEL (BOREHOLENO VARCHAR(20) NOT NULL, INTAKENO INTEGER, TIMEOFMEAS "
                             "DATE, WATLEVMSL NUMERIC(8,2), SITUATION INTEGER)"),
              numbers
                  + QStringLiteral("INSERT INTO BOREHOLE SELECT printf('%d. %d', 100 + i / 1000, i), %1 + (i % %3) * "
                                   "%4 + 0.25, %2 + (i / %3) * %4 + 0.75, (i % 900) / 10.0, 'V', CASE WHEN i % 50 "
                                   "= 0 THEN NULL ELSE date('1950-01-01', '+' || ((i * 7919) % 25567) || ' days') END "
                                   "FROM n")
                        .arg(x0, 0, 'f', 2)
                        .arg(y0, 0, 'f', 2)
                        .arg(side)
                        .arg(ASpacing, 0, 'f', 2),
              numbers
                  + QStringLiteral(", k(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM k WHERE j < 20) INSERT INTO "
                                   "LITHSAMP SELECT printf('%d. %d', 100 + i / 1000, i), j, (j - 1) * 2.5, j * 2.5, "
                                   "substr('MLDSGSPLKSZK', 1 + 2 * ((i + j / 3) % 6), 2) FROM n, k WHERE j <= CASE "
                                   "WHEN i % 5 = 0 THEN 20 ELSE 19 END ORDER BY i, j"),
              QStringLiteral("CREATE INDEX LITHSAMP_NO ON LITHSAMP (BOREHOLENO, SAMPLENO)"), QStringLiteral("ANALYZE")})
            EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return wells;
}

// The program's progress window, which presses its own STOP button when it
// is first shown with a text that holds the given step.
class TStoppingWindow final : public IqmProgressWindow
{
public:
    TStoppingWindow(std::unique_ptr<IqmProgressWindow> AWindow, QString AStep, QStringList &ASeen)
        : FWindow(std::move(AWindow)), FStep(std::move(AStep)), FSeen(ASeen)
    {
    }
    void Start(const QString &AText, bool AStopEnabled, bool AShowBar) override
    {
        FSeen << AText;
        FWindow->Start(AText, AStopEnabled, AShowBar);
        if (!FStep.isEmpty() && AText.contains(FStep) && AStopEnabled)
            if (auto *stop = qobject_cast<QAbstractButton *>(FWindow->StopButton())) {
                FStep.clear();
                QTest::mouseClick(stop, Qt::LeftButton);
            }
    }
    void ShowStatus(const QString &AStatusText) override { FWindow->ShowStatus(AStatusText); }
    void ShowPosition(int APosition, const QString &AStatusText) override
    {
        FWindow->ShowPosition(APosition, AStatusText);
    }
    void Hide() override { FWindow->Hide(); }
    bool IsVisible() const override { return FWindow->IsVisible(); }
    QObject *Window() const override { return FWindow->Window(); }
    QObject *StopButton() const override { return FWindow->StopButton(); }

private:
    std::unique_ptr<IqmProgressWindow> FWindow;
    QString FStep;
    QStringList &FSeen;
};

double MeanPictureDifference(const QImage &A, const QImage &B)
{
    if (A.size() != B.size() || A.isNull())
        return -1;
    double sum = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x) {
            const QRgb a = A.pixel(x, y), b = B.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    return sum / (3.0 * A.width() * A.height());
}

// How far a pixel stands out from the same pixel of another frame (sum of the
// channel differences): a well a user can see, not a faint trace of one.
int PixelContrast(QRgb A, QRgb B)
{
    return std::abs(qRed(A) - qRed(B)) + std::abs(qGreen(A) - qGreen(B)) + std::abs(qBlue(A) - qBlue(B));
}

class NewUserScene : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        rememberedExtent = NewProjectDefaultExtent();
        managers = std::make_unique<NewUserManagers>();
        // The welcome dialog answers with its default choice: a new project.
        onDialog = [](QDialog &d) {
            if (auto *w = qobject_cast<TfWelcome *>(&d))
                return w->AcceptChoice() ? int(QDialog::Accepted) : int(QDialog::Rejected);
            return int(QDialog::Rejected);
        };
        main = std::make_unique<TfMain>();
        main->resize(1000, 760);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        main->LoadTimerTimer();
        pump();
        viewer = ViewerWindows(main->MdiArea()).value(0);
        ASSERT_NE(viewer, nullptr);
        viewer->showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer->KalvoraViewer()));
        const TqmExtent &e = ProjectSettings()->SceneExtent();
        centreX = (e.MinX() + e.MaxX()) / 2;
        centreY = (e.MinY() + e.MaxY()) / 2;
        wells = MakeNewUserWells(tmp.filePath(QStringLiteral("boreholes.sqlite")), centreX, centreY);
    }
    void TearDown() override
    {
        main.reset();
        managers.reset();
        // The New Project wizard remembers the extent of its project as the
        // one of the next new projects, in the settings every test of the
        // process shares: the tests after this one start from the extent it
        // found.
        if (TqmRegistry *reg = ProgramRegistry()) {
            const QString key = TekKalvoraGlobal::GeneralSettingsKey() + QStringLiteral("\\NewProj\\");
            reg->SetValue(key, QStringLiteral("ExtentMinX"), rememberedExtent.MinX());
            reg->SetValue(key, QStringLiteral("ExtentMaxX"), rememberedExtent.MaxX());
            reg->SetValue(key, QStringLiteral("ExtentMinY"), rememberedExtent.MinY());
            reg->SetValue(key, QStringLiteral("ExtentMaxY"), rememberedExtent.MaxY());
        }
        AppFixture::TearDown();
    }
    // The camera of the view at a place, looking north and down.
    // Waits until the view has drawn ACount frames by itself from now on: in
    // the first after the camera jumped the wells decide what they show, in
    // the next that is drawn (false when they did not come).
    bool ViewDrawsFrames(int ACount = 4)
    {
        TekKalvoraViewer *view = viewer->KalvoraViewer();
        int drawn = 0;
        const QMetaObject::Connection counting =
            QObject::connect(view, &TekKalvoraViewer::KvCameraChanged, view, [&](TekKalvoraViewer *) {
                if (QOpenGLContext::currentContext() == view->context())
                    ++drawn;
            });
        const bool came = QTest::qWaitFor([&] { return drawn >= ACount; }, 60000 * kvtest::timeFactor());
        QObject::disconnect(counting);
        return came;
    }
    // Waits until no frame has come for a fifth of a second (the frames the
    // view was already asked for are drawn) and AFrames has stopped growing.
    static void UntilFramesRest(const int &AFrames)
    {
        int last = -1;
        (void)QTest::qWaitFor(
            [&] {
                if (AFrames == last)
                    return true;
                last = AFrames;
                QTest::qWait(200);
                return false;
            },
            60000 * kvtest::timeFactor());
    }
    void PlaceCamera(double AEasting, double ANorthing, double AElevation, double ATilt)
    {
        TekKvCamera *cam = viewer->KvCamera();
        ASSERT_NE(cam, nullptr);
        cam->SetEasting(AEasting);
        cam->SetNorthing(ANorthing);
        cam->SetElevation(AElevation);
        cam->SetCompasAngle(0);
        cam->SetVerticalAngle(ATilt);
    }
    // "Add Data Wizard..." with the borehole file as wells (Local Source,
    // the Access-kind database, the wells layout, Finish).
    // Returns the wizard's last message; AMustFinish: Finish must make the wells object.
    QString AddWellsThroughTheWizard(const QString &AFile = QStringLiteral("boreholes.sqlite"), bool AMustFinish = true)
    {
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->ClearObjectSelection();
        for (int i = 0; i < main->Kalvora()->KvRootObject()->Count(); ++i)
            if (auto *o = dynamic_cast<TekKvObject *>(main->Kalvora()->KvRootObject()->Children(i));
                o && o->DisplayName() == QLatin1String("Data"))
                tree->SelectNode(tree->NodeOfObject(o), false);
        tree->Menus()->UpdateManagerActions();
        main->EnableDisable(true);
        QAction *add = main->Action(QStringLiteral("aKvObjectsAddDataWizard"));
        EXPECT_TRUE(add->isEnabled()) << add->toolTip().toStdString();
        QString message = QStringLiteral("the wizard did not open");
        const QString file = tmp.filePath(AFile);
        onDialog = [&](QDialog &d) {
            auto *w = dynamic_cast<TfKalvoraAddDataWizard *>(&d);
            if (!w)
                return int(QDialog::Rejected);
            w->NextClick();
            w->NextClick();
            w->SourceFilesChosen({file});
            auto click = [w](const char *AName) {
                if (auto *b = w->findChild<QAbstractButton *>(QString::fromLatin1(AName)); b && b->isEnabled())
                    b->click();
            };
            click("rbAccessDatabase");
            w->NextClick();
            click("rbAccessJupiter");
            w->NextClick();
            w->findChild<QLineEdit *>(QStringLiteral("leObjectName"))->setText(QStringLiteral("Boreholes"));
            finishClock.start();
            const bool ok = w->FinishClick();
            message = w->LastMessage();
            return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        add->trigger();
        const auto made = TekKalvoraManager::GetKvObjectsOf<TekKvWells>();
        if (AMustFinish) {
            EXPECT_EQ(made.size(), 1u) << message.toStdString() << asked.join('\n').toStdString();
            added = made.empty() ? nullptr : made[0];
        }
        return message;
    }

    // A real SEG-Y line (in the project's extent) through the wizard, its
    // profile window opened with "Show Profile Window" of the manager.
    QWidget *OpenLineProfileWindow()
    {
        const QString file = kvtest::sharedTestDataDir() + QStringLiteral("/real/segy/lineE.sgy");
        EXPECT_TRUE(QFileInfo::exists(file));
        ProjectSettings()->SceneExtent() = TqmExtent(795000, 810000, 950000, 965000);
        QString message;
        onDialog = [&](QDialog &d) {
            auto *w = dynamic_cast<TfKalvoraAddDataWizard *>(&d);
            if (!w)
                return int(QDialog::Rejected);
            w->NextClick();
            w->NextClick();
            w->SourceFilesChosen({file});
            w->NextClick();
            // This line's traces carry their positions in the source columns:
            // the user picks those in the source's settings.
            kvtest::OnNextModal<TfKalvoraSourceFileSGYEditor>([](TfKalvoraSourceFileSGYEditor *segy) {
                segy->rbSourceXY->setChecked(true);
                segy->bOK->click();
            });
            w->findChild<QAbstractButton *>(QStringLiteral("bSegySourceSetup"))->click();
            w->NextClick();
            w->findChild<QLineEdit *>(QStringLiteral("leObjectName"))->setText(QStringLiteral("Line E"));
            const bool ok = w->FinishClick();
            message = w->LastMessage();
            return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        main->EnableDisable(true);
        main->Action(QStringLiteral("aKvObjectsAddDataWizard"))->trigger();
        const auto profiles = TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfileSegy>();
        EXPECT_EQ(profiles.size(), 1u) << message.toStdString() << asked.join('\n').toStdString();
        if (profiles.empty())
            return nullptr;
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->ClearObjectSelection();
        tree->SelectNode(tree->NodeOfObject(profiles[0]), false);
        tree->Menus()->UpdateManagerActions();
        QAction *show = main->Action(QStringLiteral("aManagerShowProfileWindow"));
        EXPECT_TRUE(show->isEnabled()) << show->toolTip().toStdString();
        show->trigger();
        pump();
        QWidget *window = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == QLatin1String("fKvFenceProfileWindow"))
                window = w;
        if (window)
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }

    // "Project Settings..." of the File menu with a new scene extent, applied
    // with OK (the move runs in its progress dialog).
    void MoveSceneExtentThroughProjectSettings(const TqmExtent &moved)
    {
        QString moveError = QStringLiteral("no move");
        onDialog = [&](QDialog &d) {
            if (auto *m = qobject_cast<TfKalvoraExtentMoveEditor *>(&d)) {
                m->MoveSceneExtent(moved.MinX(), moved.MaxX(), moved.MinY(), moved.MaxY());
                moveError = m->MoveError();
                return int(QDialog::Accepted);
            }
            if (auto *p = qobject_cast<TfKalvoraProjectSettingsEditor *>(&d)) {
                p->frSceneExtent->InitControls(moved);
                for (QPushButton *b : p->findChildren<QPushButton *>())
                    if (b->text() == QLatin1String("OK"))
                        b->click();
                return p->result();
            }
            return int(QDialog::Rejected);
        };
        answer = TModalResult::mrYes;
        QAction *settings = main->Action(QStringLiteral("aFileProjectSettings"));
        ASSERT_NE(settings, nullptr);
        settings->trigger();
        ASSERT_TRUE(moveError.isEmpty()) << moveError.toStdString() << asked.join('\n').toStdString();
        ASSERT_EQ(ProjectSettings()->SceneExtent().MinX(), moved.MinX());
    }

    // The camera 2 km (AElevation) above a point looking north and steeply
    // down (from that height times the vertical scale the view reaches from a
    // few hundred metres to beyond MaxDist); what the wells object shows of
    // the wells of the fixture (matched by position) within MaxDist
    // horizontally in front of the camera, and what the frame shows of them.
    struct TSeenFromAbove
    {
        int Expected = 0, Shown = 0, InView = 0, Drawn = 0;
    };
    TSeenFromAbove LookFromAbove(double AEasting, double ANorthing, double AElevation, const QString &APictureName,
                                 double ATilt = -70, int AContrast = 60)
    {
        PlaceCamera(AEasting, ANorthing, AElevation, ATilt);
        return LookFromTheCamera(APictureName, AContrast);
    }
    // The same from where the camera stands (looking north).
    TSeenFromAbove LookFromTheCamera(const QString &APictureName, int AContrast = 60)
    {
        TSeenFromAbove r;
        TekKalvoraViewer *view = viewer->KalvoraViewer();
        const double AEasting = viewer->KvCamera()->Easting(), ANorthing = viewer->KvCamera()->Northing();
        EXPECT_TRUE(ViewDrawsFrames()) << "the view drew no frames from the camera's place";
        std::map<std::pair<qint64, qint64>, int> byPosition;
        for (int i = 0; i < added->StackCount(); ++i)
            byPosition[{qRound64(added->Well(i)->Easting() * 100), qRound64(added->Well(i)->Northing() * 100)}] = i;
        std::vector<std::pair<const NewUserWell *, int>> expected;
        for (const NewUserWell &w : wells) {
            const double dx = w.X - AEasting, dy = w.Y - ANorthing;
            const auto it = byPosition.find({qRound64(w.X * 100), qRound64(w.Y * 100)});
            if (std::sqrt(dx * dx + dy * dy) < added->MaxDist && dy > 1 && it != byPosition.end())
                expected.push_back({&w, it->second});
        }
        r.Expected = int(expected.size());
        // Each of them shows its indicator or its layers.
        for (const auto &e : expected) {
            const TekStackDisplayState &st = added->Well(e.second)->DisplayState();
            r.Shown += st.Indicator || st.Layers;
        }
        // From the rendered frame: where each of them lies in the view, the
        // frame with the wells stands out from the frame without them.
        const QImage with = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        added->SetVisible(false);
        const QImage without = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        added->SetVisible(true);
        if (with.size() != without.size() || with.isNull())
            return r;
        if (qEnvironmentVariableIsSet("KV_KEEP_PICTURES"))
            with.save(QStringLiteral("/tmp/newuser-%1.png").arg(APictureName));
        const osg::Matrixd toWindow = view->ViewMatrix() * view->ProjectionMatrix();
        const TekKalvoraSettings *p = ProjectSettings();
        const int radius = int(std::ceil(2 * with.width() / double(view->width())));
        for (const auto &e : expected) {
            const NewUserWell &w = *e.first;
            const osg::Vec3d top(p->EastingToSceneX(w.X), p->ElevationToSceneY(w.Elevation), p->NorthingToSceneZ(w.Y));
            const osg::Vec3d clip = top * toWindow;
            if (std::fabs(clip.x()) > 0.97 || std::fabs(clip.y()) > 0.97 || clip.z() < -1 || clip.z() > 1)
                continue;
            ++r.InView;
            const int px = int((clip.x() + 1) / 2 * with.width()), py = int((1 - clip.y()) / 2 * with.height());
            bool seen = false;
            for (int y = py - radius; y <= py + radius && !seen; ++y)
                for (int x = px - radius; x <= px + radius && !seen; ++x)
                    seen = with.valid(x, y) && PixelContrast(with.pixel(x, y), without.pixel(x, y)) >= AContrast;
            r.Drawn += seen;
        }
        return r;
    }

    // File > New Project: the "New Project Wizard" with a terrain from a
    // local grid file (Simple, "Local Grid File", no background map), Finish.
    // The new project's viewer is the one the test looks through.
    TekKvSurface *NewProjectWithTerrain(const QString &AGridFile)
    {
        TfKalvoraNewProjectWizard *shown = nullptr;
        onModeless = [&shown](QDialog &d) {
            shown = qobject_cast<TfKalvoraNewProjectWizard *>(&d);
            return -1; // left open for the test
        };
        QAction *item = nullptr;
        for (QAction *m : main->menuBar()->actions())
            if (m->menu() && m->text().remove(QLatin1Char('&')) == QLatin1String("File"))
                for (QAction *a : m->menu()->actions())
                    if (a->objectName() == QLatin1String("aFileNewProject"))
                        item = a;
        EXPECT_NE(item, nullptr);
        if (!item)
            return nullptr;
        answer = TModalResult::mrNo; // do not save the base project
        item->trigger();
        onModeless = nullptr;
        EXPECT_NE(shown, nullptr);
        if (!shown)
            return nullptr;
        TekWizardControl *wiz = shown->Wizard();
        EXPECT_TRUE(wiz->GoNext());
        EXPECT_TRUE(wiz->GoNext());
        shown->rbLocalFile->click();
        shown->eFileName->setText(AGridFile);
        EXPECT_TRUE(wiz->GoNext());
        EXPECT_TRUE(wiz->GoNext()); // no background map
        EXPECT_TRUE(wiz->GoNext());
        wiz->FinishButton()->click();
        pump();
        const auto surfaces = TekKalvoraManager::GetKvObjectsOf<TekKvSurface>();
        EXPECT_EQ(surfaces.size(), 1u);
        viewer = ViewerWindows(main->MdiArea()).value(0);
        EXPECT_NE(viewer, nullptr);
        if (!viewer || surfaces.size() != 1)
            return nullptr;
        viewer->showMaximized();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(viewer->KalvoraViewer()));
        const TqmExtent &e = ProjectSettings()->SceneExtent();
        centreX = (e.MinX() + e.MaxX()) / 2;
        centreY = (e.MinY() + e.MaxY()) / 2;
        return surfaces[0];
    }

    // Events run until the view has drawn a frame with the added wells'
    // geometry in it; the seconds from Finish to that frame (-1: none within ALimit s).
    double SecondsToFrameWithWells(double ALimit)
    {
        TekKalvoraViewer *view = viewer->KalvoraViewer();
        double at = -1;
        const QMetaObject::Connection c = QObject::connect(view, &QOpenGLWidget::frameSwapped, view, [&] {
            if (at < 0 && added && added->StackCount() > 0 && added->MeshVertexCount() > 0)
                at = double(finishClock.nsecsElapsed()) / 1e9;
        });
        QElapsedTimer waited;
        waited.start();
        while (at < 0 && waited.elapsed() < ALimit * 1000) {
            view->update();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        QObject::disconnect(c);
        return at;
    }
    // What the project holds: its objects, datasets and sources by name.
    static QStringList ProjectContents()
    {
        QStringList names;
        for (TekKvObject *o : TekKalvoraManager::GetKvObjectsOf<TekKvObject>())
            names << QStringLiteral("object ") + o->ClassName() + QLatin1Char(' ') + o->DisplayName();
        if (TekKalvoraDatasetManager *dm = KalvoraDatasetManager())
            for (int i = 0; i < dm->Count(); ++i)
                names << QStringLiteral("dataset ") + dm->GetItem(i)->DatasetName();
        if (TekKalvoraSourceManager *sm = KalvoraSourceManager())
            for (int i = 0; i < sm->Count(); ++i)
                names << QStringLiteral("source ") + sm->Items(i)->SourceName();
        return names;
    }

    TqmExtent rememberedExtent;
    std::unique_ptr<NewUserManagers> managers;
    std::unique_ptr<TfMain> main;
    QElapsedTimer finishClock;
    TfViewer *viewer = nullptr;
    TekKvWells *added = nullptr;
    std::vector<NewUserWell> wells;
    double centreX = 0, centreY = 0;
};

} // namespace

TEST_F(NewUserScene, AfterFinishTheViewShowsTheNewWellsWithoutAnyInput)
{
    TekKalvoraViewer *view = viewer->KalvoraViewer();
    // The frames the program draws by itself.
    int frames = 0;
    QObject::connect(view, &TekKalvoraViewer::KvCameraChanged, view, [&](TekKalvoraViewer *) {
        if (QOpenGLContext::currentContext() == view->context())
            ++frames;
    });
    PlaceCamera(centreX, centreY - 1500, 400, -30);
    ASSERT_TRUE(ViewDrawsFrames());
    // The rendering rests, as it does after ten seconds without input.
    global.SetStopCadencerOnDeactivate(true);
    main->SleepRendering();
    ASSERT_FALSE(main->RenderingAwake());
    UntilFramesRest(frames);
    const QImage empty = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    int before = frames;
    AddWellsThroughTheWizard();
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->StackCount(), int(wells.size()));
    // No mouse or key event from here on: the change alone brings the frames.
    (void)QTest::qWaitFor([&] { return frames >= before + 4; }, 60000 * kvtest::timeFactor());
    EXPECT_TRUE(main->RenderingAwake());
    EXPECT_GT(frames, before) << "no frame was drawn after Finish";
    const QImage shown = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIsSet("KV_KEEP_PICTURES")) {
        empty.save(QStringLiteral("/tmp/newuser-empty.png"));
        shown.save(QStringLiteral("/tmp/newuser-shown.png"));
    }
    EXPECT_GT(MeanPictureDifference(shown, empty), 0.5) << "the view still shows the empty scene";
    // Hidden again, the view follows as well.
    main->SleepRendering();
    UntilFramesRest(frames);
    before = frames;
    added->SetVisible(false);
    (void)QTest::qWaitFor([&] { return frames >= before + 4; }, 60000 * kvtest::timeFactor());
    EXPECT_GT(frames, before) << "no frame was drawn after hiding";
    EXPECT_LT(MeanPictureDifference(view->grabFramebuffer().convertToFormat(QImage::Format_RGB32), empty), 0.5);
}

// "Move Camera To Object Position" from the tree's shortcut menu draws the
// view from the new place at once, also when the rendering rests.
TEST_F(NewUserScene, MoveCameraToObjectPositionRedrawsTheViewWithoutAnyInput)
{
    AddWellsThroughTheWizard();
    ASSERT_NE(added, nullptr);
    TekKalvoraViewer *view = viewer->KalvoraViewer();
    int frames = 0;
    QObject::connect(view, &TekKalvoraViewer::KvCameraChanged, view, [&](TekKalvoraViewer *) {
        if (QOpenGLContext::currentContext() == view->context())
            ++frames;
    });
    PlaceCamera(centreX + 3000, centreY - 3000, 400, -30);
    ASSERT_TRUE(ViewDrawsFrames());
    global.SetStopCadencerOnDeactivate(true);
    main->SleepRendering();
    ASSERT_FALSE(main->RenderingAwake());
    UntilFramesRest(frames);
    const QImage before = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    tree->RefreshTree();
    tree->SelectNode(tree->NodeOfObject(added));
    // The shortcut menu opens on the selection.
    tree->Menus()->UpdateManagerActions();
    QCoreApplication::processEvents();
    QAction *move = main->Action(QStringLiteral("aManagerObjectZoomCamera"));
    ASSERT_NE(move, nullptr);
    ASSERT_TRUE(move->isEnabled()) << move->toolTip().toStdString();
    const int framesBefore = frames;
    move->trigger();
    (void)QTest::qWaitFor([&] { return frames >= framesBefore + 4; }, 60000 * kvtest::timeFactor());
    TekKvCamera *cam = viewer->KvCamera();
    ASSERT_NE(cam, nullptr);
    EXPECT_NEAR(cam->Easting(), added->ExtentObject()->MinX() + added->ExtentObject()->Width() / 2, 1.0);
    EXPECT_TRUE(main->RenderingAwake());
    EXPECT_GT(frames, framesBefore) << "no frame was drawn after the camera moved";
    EXPECT_GT(MeanPictureDifference(view->grabFramebuffer().convertToFormat(QImage::Format_RGB32), before), 0.5)
        << "the view still shows the old place";
}

TEST_F(NewUserScene, FromTwoKilometresAboveEveryWellWithinTheIndicatorDistanceInFrontIsDrawn)
{
    AddWellsThroughTheWizard();
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->StackCount(), int(wells.size()));
    ASSERT_EQ(added->MaxDist, 5000.0);
    ASSERT_EQ(added->LayersDist, 2000.0);
    const TSeenFromAbove seen = LookFromAbove(centreX, centreY, 2000, QStringLiteral("above"));
    EXPECT_GT(seen.Expected, 500);
    EXPECT_EQ(seen.Shown, seen.Expected);
    EXPECT_GT(seen.InView, 100);
    EXPECT_EQ(seen.Drawn, seen.InView) << "of " << seen.Expected << " wells within 5000 m in front";
}

// A suite of its own: ctest runs it as a process of its own beside the
// others. How fast the wells come is bench_wells_on_screen's to show.
class NationalBoreholesScene : public NewUserScene
{
};

TEST_F(NationalBoreholesScene, TwentyThousandBoreholesOfTheNationalSchemaAreOnScreenAfterFinish)
{
    constexpr int kBoreholes = 20000;
    wells = MakeNationalWells(tmp.filePath(QStringLiteral("national.sqlite")), kBoreholes, centreX, centreY);
    PlaceCamera(centreX, centreY - 1500, 2000, -70);
    asked.clear();
    AddWellsThroughTheWizard(QStringLiteral("national.sqlite"));
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->StackCount(), kBoreholes);
    EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
    const double seconds = SecondsToFrameWithWells(120 * kvtest::timeFactor());
    ASSERT_GT(seconds, 0) << "no frame with the wells was drawn";
    RecordProperty("SecondsFromFinishToWellsOnScreen", QString::number(seconds, 'f', 3).toStdString());
    // Every borehole has its layers, and its drilling day (a DATE without a
    // time of day) as the database holds it.
    const QDate dayZero(1899, 12, 30);
    int layers = 0, dated = 0, wrong = 0;
    QString firstWrong;
    for (int i = 0; i < added->StackCount(); ++i) {
        const TekKvWell *w = added->Well(i);
        const int no = w->IDStr().section(QLatin1Char(' '), 1).toInt();
        const int count = w->CylinderLayerInfos()->Count();
        layers += count;
        const bool undated = no % 50 == 0;
        dated += undated ? 0 : 1;
        const int day = undated ? 0 : int(dayZero.daysTo(QDate(1950, 1, 1).addDays((qint64(no) * 7919) % 25567)));
        if (count != (no % 5 == 0 ? 20 : 19) || w->DrillDate() != day) {
            if (wrong++ == 0)
                firstWrong = QStringLiteral("%1: %2 layers, drilled on day %3 (%4 expected)")
                                 .arg(w->IDStr())
                                 .arg(count)
                                 .arg(w->DrillDate())
                                 .arg(day);
        }
    }
    EXPECT_EQ(wrong, 0) << "first: " << firstWrong.toStdString();
    EXPECT_EQ(layers, kBoreholes / 5 * 20 + (kBoreholes - kBoreholes / 5) * 19);
    EXPECT_EQ(dated, kBoreholes - kBoreholes / 50);
    const TSeenFromAbove seen = LookFromAbove(centreX, centreY, 2000, QStringLiteral("national"));
    EXPECT_GT(seen.Expected, 1000);
    EXPECT_EQ(seen.Shown, seen.Expected);
    EXPECT_GT(seen.InView, 100);
    EXPECT_EQ(seen.Drawn, seen.InView);
}

TEST_F(NewUserScene, FinishNamesEachStepAndStopAtAnyStepLeavesTheProjectAsItWas)
{
    // The steps a Finish of wells shows, in order.
    const QStringList steps = {
        QStringLiteral("Boreholes: opening the source"),     QStringLiteral("Boreholes: reading the data"),
        QStringLiteral("Boreholes: reading the well rows"),  QStringLiteral("Refreshing Boreholes wells"),
        QStringLiteral("Boreholes: reading the screens"),    QStringLiteral("Boreholes: fitting the wells"),
        QStringLiteral("Boreholes: writing the wells cache")};
    const QStringList before = ProjectContents();
    for (const QString &step : steps) {
        SCOPED_TRACE(step.toStdString());
        QStringList seen;
        TqmProgressWindowFactory real = SetProgressWindowFactory({});
        SetProgressWindowFactory([&](TfProgress *AForm, QObject *AOwner) -> std::unique_ptr<IqmProgressWindow> {
            return std::make_unique<TStoppingWindow>(real(AForm, AOwner), step, seen);
        });
        asked.clear();
        const QString message = AddWellsThroughTheWizard(QStringLiteral("boreholes.sqlite"), false);
        SetProgressWindowFactory(real);
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_TRUE(seen.last().contains(step)) << seen.join('\n').toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("stopped"))) << message.toStdString();
        EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
        EXPECT_EQ(ProjectContents(), before);
        EXPECT_TRUE(TekKalvoraManager::GetKvObjectsOf<TekKvWells>().empty());
    }
    // Without STOP every step shows, in order, and the wells come.
    QStringList seen;
    TqmProgressWindowFactory real = SetProgressWindowFactory({});
    SetProgressWindowFactory([&](TfProgress *AForm, QObject *AOwner) -> std::unique_ptr<IqmProgressWindow> {
        return std::make_unique<TStoppingWindow>(real(AForm, AOwner), QString(), seen);
    });
    AddWellsThroughTheWizard();
    SetProgressWindowFactory(real);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->StackCount(), int(wells.size()));
    int next = 0;
    for (const QString &text : seen)
        if (next < steps.size() && text.contains(steps[next]))
            ++next;
    EXPECT_EQ(next, steps.size()) << seen.join('\n').toStdString();
}

TEST_F(NewUserScene, WellsOutsideTheSceneNameTheExtentMoveAndShowOnceTheExtentIsMovedOverThem)
{
    // The same boreholes 20 km east of the new project's extent: the wizard
    // says so and names the command that moves the extent.
    wells = MakeNewUserWells(tmp.filePath(QStringLiteral("east.sqlite")), centreX + 20000, centreY);
    const QString message = AddWellsThroughTheWizard(QStringLiteral("east.sqlite"), false);
    EXPECT_TRUE(message.contains(QStringLiteral("inside the scene extent"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("\"Move Scene Extent\""))) << message.toStdString();
    EXPECT_TRUE(TekKalvoraManager::GetKvObjectsOf<TekKvWells>().empty());
    // Moved over them, the wells come, all of them, and are drawn.
    ASSERT_TRUE(KalvoraFilerEditor()->Save(tmp.filePath(QStringLiteral("project.kvmod")), false))
        << KalvoraFilerEditor()->LastError().toStdString();
    const TqmExtent old = ProjectSettings()->SceneExtent();
    MoveSceneExtentThroughProjectSettings(TqmExtent(old.MinX() + 20000, old.MaxX() + 20000, old.MinY(), old.MaxY()));
    AddWellsThroughTheWizard(QStringLiteral("east.sqlite"));
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->StackCount(), int(wells.size()));
    const TSeenFromAbove seen = LookFromAbove(centreX + 20000, centreY, 2000, QStringLiteral("east"));
    EXPECT_GT(seen.Expected, 500);
    EXPECT_EQ(seen.Shown, seen.Expected);
    EXPECT_EQ(seen.Drawn, seen.InView);
}

TEST_F(NewUserScene, AfterASceneExtentMoveEveryWellInsideShowsAgain)
{
    AddWellsThroughTheWizard();
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->StackCount(), int(wells.size()));
    ASSERT_TRUE(KalvoraFilerEditor()->Save(tmp.filePath(QStringLiteral("project.kvmod")), false))
        << KalvoraFilerEditor()->LastError().toStdString();
    // "Project Settings...": a scene extent 2 km further east, applied with OK.
    const TqmExtent old = ProjectSettings()->SceneExtent();
    const TqmExtent moved(old.MinX() + 2000, old.MaxX() + 2000, old.MinY(), old.MaxY());
    MoveSceneExtentThroughProjectSettings(moved);
    // Every well inside the new extent is read again and drawn.
    int inside = 0;
    for (const NewUserWell &w : wells)
        inside += w.X >= moved.MinX() && w.X <= moved.MaxX() && w.Y >= moved.MinY() && w.Y <= moved.MaxY();
    ASSERT_EQ(added->StackCount(), inside);
    const TSeenFromAbove seen = LookFromAbove(centreX, centreY, 2000, QStringLiteral("moved"));
    EXPECT_GT(seen.Expected, 400);
    EXPECT_EQ(seen.Shown, seen.Expected);
    EXPECT_GT(seen.InView, 100);
    EXPECT_EQ(seen.Drawn, seen.InView);
}

TEST_F(NewUserScene, ExitWithAProfileWindowOpenEndsTheProgram)
{
    QWidget *window = OpenLineProfileWindow();
    ASSERT_NE(window, nullptr);
    // File > Exit inside the program's event loop: every window goes and the
    // loop ends by itself (the safety timer would end it otherwise).
    answer = TModalResult::mrNo; // do not save
    QAction *exit = nullptr;
    for (QAction *m : main->menuBar()->actions())
        if (m->menu() && m->text() == QLatin1String("File"))
            for (QAction *a : m->menu()->actions())
                if (a->text() == QLatin1String("Exit"))
                    exit = a;
    ASSERT_NE(exit, nullptr);
    bool timedOut = false;
    QTimer::singleShot(0, exit, &QAction::trigger);
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, qApp, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    safety.start(10000);
    const int result = QApplication::exec();
    safety.stop();
    EXPECT_FALSE(timedOut) << "the program kept running after File > Exit";
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(main->isVisible());
    QStringList open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            open << w->objectName() + QLatin1Char(' ') + QString::fromLatin1(w->metaObject()->className());
    EXPECT_TRUE(open.isEmpty()) << open.join(", ").toStdString();
}

TEST_F(NewUserScene, TheMainWindowOpensInsideTheScreenAndAtItsLastPlace)
{
    const QRect area = main->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(main->frameGeometry())) << main->frameGeometry().x() << "," << main->frameGeometry().y();
    // Moved, closed and opened again: the same place.
    main->move(area.left() + 30, area.top() + 40);
    main->resize(700, 500);
    pump();
    const QPoint placed = main->pos();
    main.reset();
    onDialog = [](QDialog &d) {
        if (auto *w = qobject_cast<TfWelcome *>(&d))
            return w->AcceptChoice() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        return int(QDialog::Rejected);
    };
    main = std::make_unique<TfMain>();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    EXPECT_EQ(main->pos(), placed);
    EXPECT_EQ(main->size(), QSize(700, 500));
    // A stored size larger than the screen still opens inside it.
    main->resize(area.width() + 400, area.height() + 300);
    main.reset();
    main = std::make_unique<TfMain>();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    EXPECT_TRUE(area.contains(main->frameGeometry()))
        << main->frameGeometry().width() << "x" << main->frameGeometry().height();
}

// The Add Data Wizard is taller than most of the screen: opened from a main
// window low on the screen it still shows its buttons.
TEST_F(NewUserScene, ATallDialogOpensInsideTheScreenWhereverTheMainWindowStands)
{
    const QRect area = main->screen()->availableGeometry();
    main->resize(600, 400);
    main->move(area.left() + 20, area.bottom() - 420);
    pump();
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    tree->ClearObjectSelection();
    tree->Menus()->UpdateManagerActions();
    main->EnableDisable(true);
    QAction *add = main->Action(QStringLiteral("aKvObjectsAddDataWizard"));
    ASSERT_TRUE(add->isEnabled()) << add->toolTip().toStdString();
    QRect shown;
    onDialog = [&](QDialog &d) {
        if (!dynamic_cast<TfKalvoraAddDataWizard *>(&d))
            return int(QDialog::Rejected);
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        pump();
        shown = d.frameGeometry();
        d.hide();
        return int(QDialog::Rejected);
    };
    add->trigger();
    ASSERT_FALSE(shown.isNull()) << "the wizard did not open";
    EXPECT_TRUE(area.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
}

TEST_F(NewUserScene, TheProfileWindowOpensInsideTheScreenAndAtItsLastPlace)
{
    QWidget *window = OpenLineProfileWindow();
    ASSERT_NE(window, nullptr);
    const QRect area = window->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window->frameGeometry()));
    window->move(area.left() + 60, area.top() + 70);
    window->resize(800, 450);
    pump();
    const QPoint placed = window->pos();
    window->close();
    pump();
    QAction *show = main->Action(QStringLiteral("aManagerShowProfileWindow"));
    // Opened again: where it was closed.
    show->trigger();
    pump();
    QWidget *again = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String("fKvFenceProfileWindow"))
            again = w;
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(again));
    EXPECT_EQ(again->pos(), placed);
    EXPECT_EQ(again->size(), QSize(800, 450));
    // Closed far off the screen and larger than it: opened inside it.
    again->move(area.right() + 2000, area.bottom() + 1500);
    again->resize(area.width() + 300, area.height() + 200);
    again->close();
    pump();
    show->trigger();
    pump();
    QWidget *third = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String("fKvFenceProfileWindow"))
            third = w;
    ASSERT_NE(third, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(third));
    EXPECT_TRUE(area.contains(third->frameGeometry()))
        << third->frameGeometry().x() << "," << third->frameGeometry().y() << " " << third->frameGeometry().width()
        << "x" << third->frameGeometry().height();
}

// A new user's first project: the New Project Wizard with the real terrain
// (surfdem.grd, up to 1,600 m high here), then 2,000 boreholes whose tops lie
// 15 to 45 m above sea level, so every well stands under the terrain. The
// terrain is see-through (its opacity 0.7), and from every height and tilt
// each well in view shows through it.
TEST_F(NewUserScene, WellsUnderTheNewProjectTerrainShowThroughIt)
{
    const QString dem = kvtest::sharedTestDataDir() + QStringLiteral("/real/surfer/surfdem.grd");
    ASSERT_TRUE(QFileInfo::exists(dem));
    TekKvSurface *terrain = NewProjectWithTerrain(dem);
    ASSERT_NE(terrain, nullptr);
    EXPECT_FLOAT_EQ(terrain->MaterialSurface().FrontProperties().DiffuseAlpha(), 0.7f);
    wells = MakeNewUserWells(tmp.filePath(QStringLiteral("underterrain.sqlite")), centreX, centreY);
    AddWellsThroughTheWizard(QStringLiteral("underterrain.sqlite"));
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->StackCount(), int(wells.size()));
    // The fault this shows: every well top lies under the terrain.
    int under = 0;
    for (const NewUserWell &w : wells) {
        double ground = 0;
        under += terrain->ElevationAt(w.X, w.Y, ground) && ground > w.Elevation + 50;
    }
    ASSERT_EQ(under, int(wells.size()));
    // Added far from the camera the New Project placed (beyond the distance
    // the wells are drawn at), the wells are seen at once: the camera went to
    // show them, and the wells in view show through the terrain.
    {
        SCOPED_TRACE("where the camera stands after Finish");
        const TSeenFromAbove seen = LookFromTheCamera(QStringLiteral("after-finish"), 40);
        EXPECT_GT(seen.Expected, 300);
        EXPECT_EQ(seen.Shown, seen.Expected);
        EXPECT_GT(seen.InView, 300);
        // Seen from higher up than below, through the terrain's brightest
        // colours as well: nearly all stand out by the difference of 40.
        EXPECT_GE(seen.Drawn * 100, seen.InView * 95)
            << seen.Drawn << " of " << seen.InView << " wells in view under the terrain";
    }
    struct Case
    {
        const char *Name;
        double SouthOfCentre, Elevation, Tilt;
    };
    const Case cases[] = {
        {"terrain-above", 0, 3000, -70},
        {"terrain-lower", 800, 2500, -60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Through the terrain a well stands out less than in the open (the
        // terrain in front keeps 70 % of each pixel): a difference of 40.
        const TSeenFromAbove seen =
            LookFromAbove(centreX, centreY - c.SouthOfCentre, c.Elevation, QString::fromLatin1(c.Name), c.Tilt, 40);
        EXPECT_GT(seen.Expected, 300);
        EXPECT_EQ(seen.Shown, seen.Expected);
        EXPECT_GT(seen.InView, 300);
        EXPECT_GE(seen.Drawn * 100, seen.InView * 99)
            << seen.Drawn << " of " << seen.InView << " wells in view under the terrain";
    }
}

// A well seen from 57 m: each of its layers is drawn in the colour that the
// wells' legend gives its lithology code (lit by the project's lights, not
// left in the ambient light alone).
TEST_F(NewUserScene, ANearWellIsDrawnInTheColoursOfItsLithologyLegend)
{
    AddWellsThroughTheWizard();
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->StackCount(), int(wells.size()));
    // The well nearest the centre, with three layers.
    const TekKvWell *well = nullptr;
    double best = 1e300;
    for (int i = 0; i < added->StackCount(); ++i) {
        const TekKvWell *w = added->Well(i);
        const double d = std::hypot(w->Easting() - centreX, w->Northing() - centreY);
        if (w->CylinderLayerInfos()->Count() == 3 && d < best) {
            best = d;
            well = w;
        }
    }
    ASSERT_NE(well, nullptr);
    TekKalvoraViewer *view = viewer->KalvoraViewer();
    const TekKalvoraSettings *p = ProjectSettings();
    const TqmSymbols *legend = added->Symbols();
    QStringList codes;
    for (int l = 0; l < well->CylinderLayerInfos()->Count(); ++l) {
        const auto *info = dynamic_cast<const TekKvCylinderLayerWellInfo *>(well->CylinderLayerInfos()->Items(l));
        ASSERT_NE(info, nullptr);
        SCOPED_TRACE(info->Code().toStdString());
        codes << info->Code();
        const TColor expected = legend->GetColor(info->Code(), clWhite);
        // From 57 m south of the well, level with the middle of the layer,
        // looking north: the middle of the layer on the axis, and the pixels
        // around it.
        const double z = well->Elevation() - (info->Top + info->Bottom) / 2;
        PlaceCamera(well->Easting(), well->Northing() - 57, z, 0);
        EXPECT_TRUE(ViewDrawsFrames()) << "the view drew no frames from the camera's place";
        const QImage frame = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        if (qEnvironmentVariableIsSet("KV_KEEP_PICTURES"))
            frame.save(QStringLiteral("/tmp/newuser-near-well-%1.png").arg(l));
        const osg::Matrixd toWindow = view->ViewMatrix() * view->ProjectionMatrix();
        const osg::Vec3d at(p->EastingToSceneX(well->Easting()), p->ElevationToSceneY(z),
                            p->NorthingToSceneZ(well->Northing()));
        const osg::Vec3d clip = at * toWindow;
        ASSERT_LT(std::fabs(clip.x()), 1.0);
        ASSERT_LT(std::fabs(clip.y()), 1.0);
        const int px = int((clip.x() + 1) / 2 * frame.width()), py = int((1 - clip.y()) / 2 * frame.height());
        int r = 0, g = 0, b = 0, n = 0;
        for (int y = py - 2; y <= py + 2; ++y)
            for (int x = px - 2; x <= px + 2; ++x)
                if (frame.valid(x, y)) {
                    r += qRed(frame.pixel(x, y));
                    g += qGreen(frame.pixel(x, y));
                    b += qBlue(frame.pixel(x, y));
                    ++n;
                }
        ASSERT_GT(n, 0);
        const TColor rgb = kv::colorToRGB(expected);
        EXPECT_NEAR(r / n, kv::redOf(rgb), 40) << "drawn " << r / n << "," << g / n << "," << b / n;
        EXPECT_NEAR(g / n, kv::greenOf(rgb), 40) << "drawn " << r / n << "," << g / n << "," << b / n;
        EXPECT_NEAR(b / n, kv::blueOf(rgb), 40) << "drawn " << r / n << "," << g / n << "," << b / n;
    }
    // The layers differ in colour, so each one was told apart.
    EXPECT_EQ(codes.size(), 3);
    EXPECT_NE(legend->GetColor(codes.value(0), clWhite), legend->GetColor(codes.value(1), clWhite));
}

namespace {

// The mean colour of the 5 x 5 pixels around a scene point in a frame.
QColor MeanColourAround(TekKalvoraViewer *AView, const QImage &AFrame, const osg::Vec3d &AAt)
{
    const osg::Vec3d clip = AAt * (AView->ViewMatrix() * AView->ProjectionMatrix());
    const int px = int((clip.x() + 1) / 2 * AFrame.width()), py = int((1 - clip.y()) / 2 * AFrame.height());
    int r = 0, g = 0, b = 0, n = 0;
    for (int y = py - 2; y <= py + 2; ++y)
        for (int x = px - 2; x <= px + 2; ++x)
            if (AFrame.valid(x, y)) {
                r += qRed(AFrame.pixel(x, y));
                g += qGreen(AFrame.pixel(x, y));
                b += qBlue(AFrame.pixel(x, y));
                ++n;
            }
    return n ? QColor(r / n, g / n, b / n) : QColor();
}

} // namespace

// The project's lights light the scene: the new project's light "South",
// switched off in its editor (opened with "Object Properties..." of the
// object manager), leaves the south side of a well in the ambient light
// alone; tinted red, it draws the well's side redder and without green.
TEST_F(NewUserScene, TheProjectsSouthLightSwitchedOffOrTintedInItsEditorChangesTheLitWell)
{
    AddWellsThroughTheWizard();
    ASSERT_NE(added, nullptr);
    const TekKvWell *well = nullptr;
    double best = 1e300;
    for (int i = 0; i < added->StackCount(); ++i) {
        const TekKvWell *w = added->Well(i);
        const double d = std::hypot(w->Easting() - centreX, w->Northing() - centreY);
        if (d < best) {
            best = d;
            well = w;
        }
    }
    ASSERT_NE(well, nullptr);
    TekKvLightSource *south = nullptr;
    for (TekKvLightSource *l : TekKalvoraManager::GetKvObjectsOf<TekKvLightSource>())
        if (l->DisplayName() == QLatin1String("South"))
            south = l;
    ASSERT_NE(south, nullptr);
    TekKalvoraViewer *view = viewer->KalvoraViewer();
    const TekKalvoraSettings *p = ProjectSettings();
    const auto *info = dynamic_cast<const TekKvCylinderLayerWellInfo *>(well->CylinderLayerInfos()->Items(0));
    ASSERT_NE(info, nullptr);
    const double z = well->Elevation() - (info->Top + info->Bottom) / 2;
    // From 57 m south of the well, level with its first layer, looking north.
    PlaceCamera(well->Easting(), well->Northing() - 57, z, 0);
    const osg::Vec3d at(p->EastingToSceneX(well->Easting()), p->ElevationToSceneY(z),
                        p->NorthingToSceneZ(well->Northing()));
    auto look = [&](const char *AName) {
        QTest::qWait(1000);
        const QImage frame = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        if (qEnvironmentVariableIsSet("KV_KEEP_PICTURES"))
            frame.save(QStringLiteral("/tmp/newuser-south-light-%1.png").arg(QString::fromLatin1(AName)));
        return MeanColourAround(view, frame, at);
    };
    const QColor lit = look("lit");
    ASSERT_TRUE(lit.isValid());

    // The editor through the object manager.
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    tree->ClearObjectSelection();
    tree->SelectNode(tree->NodeOfObject(south), false);
    tree->Menus()->UpdateManagerActions();
    main->EnableDisable(true);
    QAction *properties = main->Action(QStringLiteral("aManagerObjectProperties"));
    ASSERT_TRUE(properties->isEnabled()) << properties->toolTip().toStdString();
    properties->trigger();
    pump();
    auto *editor = dynamic_cast<TfKvLightSourceEditor *>(south->Editor());
    ASSERT_NE(editor, nullptr);

    editor->cbShining->setChecked(false);
    editor->bApply->click();
    EXPECT_FALSE(south->Shining());
    const QColor dark = look("off");
    const int litSum = lit.red() + lit.green() + lit.blue(), darkSum = dark.red() + dark.green() + dark.blue();
    EXPECT_LT(darkSum + 60, litSum) << "lit " << lit.name().toStdString() << ", off " << dark.name().toStdString();

    editor->cbShining->setChecked(true);
    editor->tbRed->setValue(100);
    editor->tbGreen->setValue(0);
    editor->tbBlue->setValue(0);
    editor->bApply->click();
    const QColor red = look("red");
    EXPECT_GE(red.red(), lit.red()) << "lit " << lit.name().toStdString() << ", red " << red.name().toStdString();
    EXPECT_NE(red, lit);
    // A red light gives no green and no blue: those stay as in the dark.
    EXPECT_NEAR(red.green(), dark.green(), 10)
        << "off " << dark.name().toStdString() << ", red " << red.name().toStdString();
    EXPECT_NEAR(red.blue(), dark.blue(), 10)
        << "off " << dark.name().toStdString() << ", red " << red.name().toStdString();
    editor->bOK->click();
}

// ---- a first model: a profile over the terrain and the wells -----------------------------

namespace {

// The real terrain (surfdem.grd, which makes a scene extent of some 450 km
// across) with the 2,000 boreholes, and a profile of 7.9 km through their
// middle made as a new user makes it: two digitized points and "Create
// Object From Digitized Points" with "Profile" and the vertical extent
// "Automatic".
class NewUserModel : public NewUserScene
{
protected:
    void BuildFirstModel()
    {
        const QString dem = kvtest::sharedTestDataDir() + QStringLiteral("/real/surfer/surfdem.grd");
        ASSERT_TRUE(QFileInfo::exists(dem));
        terrain = NewProjectWithTerrain(dem);
        ASSERT_NE(terrain, nullptr);
        wells = MakeNewUserWells(tmp.filePath(QStringLiteral("model.sqlite")), centreX, centreY);
        AddWellsThroughTheWizard(QStringLiteral("model.sqlite"));
        ASSERT_NE(added, nullptr);
        lineX1 = centreX - 3950;
        lineX2 = centreX + 3950;
        lineY = centreY + 10;
        TekKvDigiCoords &coords = SharedDigiCoords();
        coords.Clear();
        for (const double x : {lineX1, lineX2}) {
            double z = 0;
            ASSERT_TRUE(terrain->ElevationAt(x, lineY, z));
            coords.AddNew(x, lineY, z, TekKvDigiType::gdt3D);
        }
        pump();
        onDialog = [](QDialog &d) {
            if (d.objectName() != QLatin1String("fKalvoraToolsDigitizerCreate"))
                return int(QDialog::Rejected);
            for (QRadioButton *b : d.findChildren<QRadioButton *>())
                if (b->text() == QLatin1String("Profile") || b->text() == QLatin1String("Automatic"))
                    b->click();
            for (QPushButton *b : d.findChildren<QPushButton *>())
                if (b->text() == QLatin1String("OK"))
                    b->click();
            return d.result();
        };
        QAction *create = viewer->Action(QStringLiteral("aDigiCreate"));
        ASSERT_TRUE(create->isEnabled()) << create->toolTip().toStdString();
        create->trigger();
        pump();
        const auto profiles = TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>();
        ASSERT_EQ(profiles.size(), 1u) << asked.join('\n').toStdString();
        profile = profiles[0];
        ASSERT_EQ(profile->HandleCount(), 2);
    }
    // "Show Profile Window" of the manager on the profile.
    TfKvFenceProfileWindow *ShowProfileWindow()
    {
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->ClearObjectSelection();
        tree->SelectNode(tree->NodeOfObject(profile), false);
        tree->Menus()->UpdateManagerActions();
        QAction *show = main->Action(QStringLiteral("aManagerShowProfileWindow"));
        EXPECT_TRUE(show->isEnabled()) << show->toolTip().toStdString();
        show->trigger();
        pump();
        auto *window = dynamic_cast<TfKvFenceProfileWindow *>(profile->ProfileWindow());
        EXPECT_NE(window, nullptr);
        if (window) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            QTest::qWait(600); // the window's resize timer lays the charts out
            pump();
        }
        return window;
    }
    // The widest run of pixels in one row that the profile's end handles
    // add to the frame near each end (the handles against a frame without
    // them), largest of the two ends.
    int HandleWidthOnScreen(const QString &APictureName, int &endsInView)
    {
        endsInView = 0;
        TekKalvoraViewer *view = viewer->KalvoraViewer();
        EXPECT_TRUE(ViewDrawsFrames());
        const QImage with = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        profile->SetHandlesVisible(false);
        const QImage without = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        profile->SetHandlesVisible(true);
        if (qEnvironmentVariableIsSet("KV_KEEP_PICTURES"))
            with.save(QStringLiteral("/tmp/newuser-%1.png").arg(APictureName));
        const osg::Matrixd toWindow = view->ViewMatrix() * view->ProjectionMatrix();
        const TekKalvoraSettings *p = ProjectSettings();
        const int reach = 80;
        int widest = 0;
        for (const double x : {lineX1, lineX2}) {
            const osg::Vec3d top(p->EastingToSceneX(x), p->ElevationToSceneY(profile->Top()),
                                 p->NorthingToSceneZ(lineY));
            const osg::Vec3d clip = top * toWindow;
            if (std::fabs(clip.x()) > 0.8 || std::fabs(clip.y()) > 0.8 || clip.z() < -1 || clip.z() > 1)
                continue;
            ++endsInView;
            const int px = int((clip.x() + 1) / 2 * with.width()), py = int((1 - clip.y()) / 2 * with.height());
            for (int y = py - reach; y <= py + reach; ++y) {
                int run = 0;
                for (int x2 = px - reach; x2 <= px + reach; ++x2) {
                    const bool changed =
                        with.valid(x2, y) && PixelContrast(with.pixel(x2, y), without.pixel(x2, y)) >= 30;
                    run = changed ? run + 1 : 0;
                    widest = std::max(widest, run);
                }
            }
        }
        return widest;
    }

    TekKvSurface *terrain = nullptr;
    TekKvFenceProfile *profile = nullptr;
    double lineX1 = 0, lineX2 = 0, lineY = 0;
};

} // namespace

// The profile's end handles are sized for the whole scene extent (here a
// radius of 2 km); seen from 3 km up they covered half the view. On screen
// they keep a few pixels whatever the height.
TEST_F(NewUserModel, TheNewProfilesEndHandlesKeepAFewPixelsOnScreenAtEveryHeight)
{
    BuildFirstModel();
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(profile->HandlesVisible());
    ASSERT_GE(profile->HandlesSize(), 1000.0) << "the fixture no longer shows the fault";
    const int smallest = int(2 * TekKvFenceHandle::MinScreenRadius) - 2;
    const int largest = int(2 * TekKvFenceHandle::MaxScreenRadius) + 3;
    struct Case
    {
        const char *Name;
        double AboveGround, SouthOfLine;
    };
    // In the scene's heights (the project's vertical scale stretches them),
    // south of the first end, looking down at it.
    const double vs = ProjectSettings()->VerticalScale();
    const Case cases[] = {{"handles-3km", 3000, 3000}, {"handles-12km", 12000, 12000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        PlaceCamera(lineX1, lineY - c.SouthOfLine, profile->Top() + c.AboveGround / vs, -45);
        int endsInView = 0;
        const int width = HandleWidthOnScreen(QString::fromLatin1(c.Name), endsInView);
        EXPECT_GE(endsInView, 1);
        EXPECT_GE(width, smallest);
        EXPECT_LE(width, largest);
    }
}

// The profile window of the new profile: its automatic vertical extent
// holds the deepest well of the profile's buffer (the digitized points lie
// on the terrain far above the wells), the scale text stands apart from
// everything the plot draws, and the orthogonal chart says where it stands
// and its real scale.
TEST_F(NewUserModel, TheNewProfilesWindowHoldsItsWellsAndShowsItsTextsApart)
{
    BuildFirstModel();
    ASSERT_NE(profile, nullptr);
    const double buffer = profile->GetDefaultBuffer();
    double deepest = 1e9, highest = -1e9;
    int inBuffer = 0;
    for (const NewUserWell &w : wells)
        if (std::fabs(w.Y - lineY) <= buffer && w.X >= lineX1 && w.X <= lineX2) {
            ++inBuffer;
            deepest = std::min(deepest, w.Elevation - w.Depth);
            highest = std::max(highest, w.Elevation);
        }
    ASSERT_GT(inBuffer, 40);
    TfKvFenceProfileWindow *window = ShowProfileWindow();
    ASSERT_NE(window, nullptr);
    TekKvFenceProfileChart *chart = nullptr, *ortho = nullptr;
    for (TekKvFenceProfileChart *c : window->findChildren<TekKvFenceProfileChart *>())
        (c->Orthogonal() ? ortho : chart) = c;
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(ortho, nullptr);
    double lo = 0, hi = 0;
    chart->GetLeftRange(lo, hi);
    EXPECT_LE(lo, deepest) << "the deepest well of the buffer reaches below the window's extent";
    EXPECT_GE(hi, highest);
    EXPECT_LE(profile->Bottom(), deepest);
    int wellSeries = 0;
    for (TekChartSeries *s : chart->Series())
        wellSeries += dynamic_cast<TekChartSeriesWell *>(s) != nullptr;
    EXPECT_EQ(wellSeries, inBuffer);
    // The scale text: shown, beside the plot where the well labels are drawn.
    for (TekKvFenceProfileChart *c : {chart, ortho}) {
        SCOPED_TRACE(c->Orthogonal() ? "orthogonal chart" : "main chart");
        const QRect scale = c->ScaleTextRect();
        ASSERT_FALSE(scale.isEmpty());
        EXPECT_FALSE(scale.intersects(c->PlotRect()));
        EXPECT_TRUE(c->rect().contains(scale));
        EXPECT_GT(c->GetVerticalScale(), 0);
        EXPECT_EQ(c->ScaleText(), QStringLiteral("Scale: ") + FloatToStrFixed(c->GetVerticalScale(), 1));
    }
    // The orthogonal chart tells where it crosses the profile.
    EXPECT_EQ(ortho->TitleText(), QStringLiteral("Position: %1").arg(std::round(profile->OrthoPos()), 0, 'f', 0));
    EXPECT_NE(ortho->ScaleText(), QStringLiteral("Scale: 0.0"));
}

namespace {

// Runs AStep on the next modal window of type T once it is shown.
template <class T> void NewUserOnModal(std::function<void(T *)> AStep, int ATries = 500)
{
    QTimer::singleShot(20, qApp, [AStep = std::move(AStep), ATries]() mutable {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            AStep(w);
            return;
        }
        if (ATries > 0)
            NewUserOnModal<T>(std::move(AStep), ATries - 1);
    });
}

class NewUserMap : public NewUserModel
{
protected:
    // "New Map" on the maps node; its window shown without camera and light symbols.
    TfKvMapWindow *NewMapWindow()
    {
        TekKvObject *maps = main->Kalvora()->KvRootMap();
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->RefreshTree();
        tree->ClearObjectSelection();
        tree->SelectNode(tree->NodeOfObject(maps));
        main->EnableDisable(false);
        QAction *newMap = main->Action(QStringLiteral("aKvObjectsNewMap"));
        EXPECT_TRUE(newMap && newMap->isEnabled());
        if (!newMap)
            return nullptr;
        newMap->trigger();
        pump();
        for (int i = 0; maps && i < maps->Count(); ++i)
            if (auto *m = dynamic_cast<TekKvMap *>(maps->Children(i)))
                map = m;
        auto *window = map ? dynamic_cast<TfKvMapWindow *>(map->MapWindow()) : nullptr;
        if (!window)
            return nullptr;
        window->resize(800, 600);
        window->Show();
        map->SetCamerasVisible(false);
        map->SetLightSourcesVisible(false);
        map->UpdateMapControls();
        pump();
        return window;
    }
    // "Add Layer..." of the window, object based, with the objects of those
    // display names ticked.
    void AddObjectLayers(TfKvMapWindow *AWindow, const QStringList &ANames)
    {
        NewUserOnModal<TfKvMapAddLayerWizard>([ANames](TfKvMapAddLayerWizard *wiz) {
            wiz->rbTypeObjectBased->click();
            wiz->Wizard->NextButton()->click();
            for (int i = 0; i < wiz->clbObjects->count(); ++i)
                for (const QString &name : ANames)
                    if (wiz->clbObjects->item(i)->text().startsWith(name + QStringLiteral(" (")))
                        wiz->clbObjects->item(i)->setCheckState(Qt::Checked);
            wiz->Wizard->NextButton()->click();
            wiz->Wizard->FinishButton()->click();
            if (wiz->isVisible())
                wiz->reject();
        });
        QAction *add = AWindow->Action(QStringLiteral("aAddLayer"));
        ASSERT_TRUE(add && add->isEnabled());
        add->trigger();
        pump();
    }
    TkvGisLayer *LayerOf(TekKvObject *AObject) const
    {
        for (int i = 0; i < map->Layers()->Count(); ++i)
            if (map->Layers()->Items(i)->ObjectDisplayName() == AObject->DisplayName())
                return map->Layers()->Items(i)->GISLayer();
        return nullptr;
    }
    // Pixels of the map picture that the wells layer changes.
    int WellPixelsSeen(TkvGisLayer *AWells) const
    {
        TkvGisViewer *gis = map->GIS();
        const TkvGisExtent e = gis->VisibleExtent();
        const QImage with = gis->PaintExtent(e, 400, 300, Qt::white).convertToFormat(QImage::Format_RGB32);
        AWells->Active = false;
        const QImage without = gis->PaintExtent(e, 400, 300, Qt::white).convertToFormat(QImage::Format_RGB32);
        AWells->Active = true;
        int seen = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                seen += PixelContrast(with.pixel(x, y), without.pixel(x, y)) >= 30;
        return seen;
    }
    // The layer captions of the legend, group by group, as listed.
    static QStringList LegendLayers(TfKvMapWindow *AWindow)
    {
        QStringList captions;
        QTreeWidget *legend = AWindow->Legend();
        for (int g = 0; g < legend->topLevelItemCount(); ++g)
            for (int i = 0; i < legend->topLevelItem(g)->childCount(); ++i)
                captions << legend->topLevelItem(g)->child(i)->text(0);
        return captions;
    }

    TekKvMap *map = nullptr;
};

} // namespace

// The wells put on a new map, then the terrain: the terrain goes under the
// wells (it hid them before), the legend lists the layers in drawing order
// and its "Move Up" draws the terrain over the wells.
TEST_F(NewUserMap, ASurfaceAddedToTheMapGoesUnderTheWellsAndTheLegendOrderIsTheDrawingOrder)
{
    BuildFirstModel();
    ASSERT_NE(profile, nullptr);
    TfKvMapWindow *window = NewMapWindow();
    ASSERT_NE(window, nullptr);
    AddObjectLayers(window, {added->DisplayName()});
    AddObjectLayers(window, {terrain->DisplayName()});
    TkvGisLayer *wellsLayer = LayerOf(added), *terrainLayer = LayerOf(terrain);
    ASSERT_NE(wellsLayer, nullptr);
    ASSERT_NE(terrainLayer, nullptr);
    ASSERT_TRUE(terrainLayer->IsPixel());
    TkvGisViewer *gis = map->GIS();
    EXPECT_LT(gis->IndexOf(terrainLayer), gis->IndexOf(wellsLayer)) << "the terrain is drawn over the wells";
    for (int i = 0; i < map->Layers()->Count(); ++i)
        EXPECT_EQ(gis->IndexOf(map->Layers()->Items(i)->GISLayer()), i) << "the layer list keeps the drawing order";
    gis->SetVisibleExtent({lineX1 - 500, lineY - 500, lineX2 + 500, lineY + 500});
    pump();
    EXPECT_GT(WellPixelsSeen(wellsLayer), 50);
    // The legend: the layer drawn on top first.
    QStringList listed = LegendLayers(window);
    ASSERT_TRUE(listed.contains(wellsLayer->Caption) && listed.contains(terrainLayer->Caption))
        << listed.join(", ").toStdString();
    EXPECT_LT(listed.indexOf(wellsLayer->Caption), listed.indexOf(terrainLayer->Caption));

    // The terrain chosen in the legend and moved up: drawn over the wells.
    QTreeWidget *legend = window->Legend();
    QTreeWidgetItem *terrainItem = nullptr;
    for (QTreeWidgetItemIterator it(legend); *it; ++it)
        if ((*it)->text(0) == terrainLayer->Caption)
            terrainItem = *it;
    ASSERT_NE(terrainItem, nullptr);
    QAction *up = window->Action(QStringLiteral("aLegendMoveUp"));
    QAction *down = window->Action(QStringLiteral("aLegendMoveDown"));
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    EXPECT_TRUE(legend->actions().contains(up));
    legend->setCurrentItem(terrainItem);
    ASSERT_TRUE(up->isEnabled()) << up->toolTip().toStdString();
    up->trigger();
    pump();
    EXPECT_GT(gis->IndexOf(terrainLayer), gis->IndexOf(wellsLayer));
    EXPECT_EQ(WellPixelsSeen(wellsLayer), 0) << "the opaque terrain over the wells hides them";
    listed = LegendLayers(window);
    EXPECT_LT(listed.indexOf(terrainLayer->Caption), listed.indexOf(wellsLayer->Caption));
    EXPECT_EQ(legend->currentItem() ? legend->currentItem()->text(0) : QString(), terrainLayer->Caption);
    // On top now: it cannot go further up, and the command says why.
    EXPECT_FALSE(up->isEnabled());
    EXPECT_FALSE(up->toolTip().isEmpty());
    EXPECT_NE(up->toolTip(), up->text());
    ASSERT_TRUE(down->isEnabled());
    down->trigger();
    pump();
    EXPECT_LT(gis->IndexOf(terrainLayer), gis->IndexOf(wellsLayer));
    EXPECT_GT(WellPixelsSeen(wellsLayer), 50);
}

// The map of the new model printed to a PDF file ("Print..." with "Print
// Setup..." on the PDF printer): the map on the page is the map of the
// window, only larger: the profile's line and its label "Profile" are there
// at their size against the map, the label no taller than a few times the
// title (it spread half a page wide before and the line was missing).
TEST_F(NewUserMap, ThePrintedMapHoldsTheProfileAtItsScreenSizeAgainstTheTitle)
{
    BuildFirstModel();
    ASSERT_NE(profile, nullptr);
    TfKvMapWindow *window = NewMapWindow();
    ASSERT_NE(window, nullptr);
    // The new profile stands in the group "Profiles", which the map shows as
    // one layer of lines with their names.
    auto *group = dynamic_cast<TekKvObject *>(profile->Parent());
    ASSERT_NE(group, nullptr);
    AddObjectLayers(window, {terrain->DisplayName(), group->DisplayName()});
    TkvGisLayer *profileLayer = LayerOf(group);
    ASSERT_NE(profileLayer, nullptr);
    TkvGisViewer *gis = map->GIS();
    gis->SetVisibleExtent({lineX1 - 2000, lineY - 1500, lineX2 + 2000, lineY + 1500});
    pump();
    // What the window shows, and what of it is the profile's (line and label).
    const TkvGisExtent shown = gis->VisibleExtent();
    const int w = gis->Width(), h = gis->Height();
    const QImage screen = gis->PaintExtent(shown, w, h, gis->Color).convertToFormat(QImage::Format_RGB32);
    profileLayer->Active = false;
    const QImage screenWithout = gis->PaintExtent(shown, w, h, gis->Color).convertToFormat(QImage::Format_RGB32);
    profileLayer->Active = true;
    std::vector<QPoint> profilePixels;
    int top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (PixelContrast(screen.pixel(x, y), screenWithout.pixel(x, y)) >= 60) {
                profilePixels.push_back({x, y});
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GT(profilePixels.size(), 100u) << "the window shows no profile";

    const QString pdf = tmp.filePath(QStringLiteral("model-map.pdf"));
    bool printed = false;
    NewUserOnModal<TfTatukMapPrintEditor>([&](TfTatukMapPrintEditor *d) {
        d->eTitleText->setText(QStringLiteral("Kalvstrup model"));
        if (!d->cbTitleVisible->isChecked())
            d->cbTitleVisible->click();
        NewUserOnModal<QPrintDialog>([&](QPrintDialog *p) {
            auto *printers = p->findChild<QComboBox *>(QStringLiteral("printers"));
            auto *file = p->findChild<QLineEdit *>(QStringLiteral("filename"));
            ASSERT_TRUE(printers && file);
            for (int i = 0; i < printers->count(); ++i)
                if (printers->itemText(i).contains(QStringLiteral("PDF")))
                    printers->setCurrentIndex(i);
            file->setText(pdf);
            p->accept();
        });
        d->bPrintSetup->click();
        d->bPrint->click();
        printed = true;
        d->bClose->click();
    });
    QAction *print = window->Action(QStringLiteral("aPrint"));
    ASSERT_TRUE(print && print->isEnabled()) << (print ? print->toolTip().toStdString() : std::string());
    print->trigger();
    pump();
    ASSERT_TRUE(printed);
    ASSERT_TRUE(QFileInfo::exists(pdf));

    const auto run = [](const QString &AProgram, const QStringList &AArguments) {
        QProcess p;
        p.start(AProgram, AArguments);
        EXPECT_TRUE(p.waitForFinished(60000)) << AProgram.toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // The title's height on the page, in points, from the words pdftotext finds.
    const QString words = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QRegularExpression titleWord(
        QStringLiteral("yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">Kalvstrup</word>"));
    const QRegularExpressionMatch m = titleWord.match(words);
    ASSERT_TRUE(m.hasMatch()) << words.toStdString();
    const double titleHeight = m.captured(2).toDouble() - m.captured(1).toDouble();
    ASSERT_GT(titleHeight, 2.0);
    // The page at 72 pixels per inch: a pixel is a point.
    const QString prefix = tmp.filePath(QStringLiteral("model-page"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                     QStringLiteral("-singlefile"), pdf, prefix});
    const QImage page = QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    if (qEnvironmentVariableIsSet("KV_KEEP_PICTURES")) {
        page.save(QStringLiteral("/tmp/newuser-printed-page.png"));
        screen.save(QStringLiteral("/tmp/newuser-printed-screen.png"));
    }
    // The map's place on the page: the view's shape, as wide or as high as
    // the room below the title allows, centred (the terrain fills it).
    QRect mapArea;
    for (int y = int(m.captured(2).toDouble()) + 2; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (PixelContrast(page.pixel(x, y), qRgb(255, 255, 255)) > 30)
                mapArea |= QRect(x, y, 1, 1);
    ASSERT_GT(mapArea.width(), 100);
    const double scale = double(mapArea.width()) / w;
    EXPECT_NEAR(mapArea.height(), h * scale, 3 + 0.02 * mapArea.height()) << "the map keeps the view's shape";
    // The profile's pixels of the window, where they fall on the page, show
    // the profile as the window does (not the terrain under it).
    int onPage = 0;
    for (const QPoint &p : profilePixels) {
        const QPoint at(mapArea.left() + int((p.x() + 0.5) * scale), mapArea.top() + int((p.y() + 0.5) * scale));
        const QRgb printed = page.pixel(at), drawn = screen.pixel(p), under = screenWithout.pixel(p);
        onPage += PixelContrast(printed, drawn) < PixelContrast(printed, under);
    }
    EXPECT_GE(onPage * 100, int(profilePixels.size()) * 70)
        << onPage << " of " << profilePixels.size() << " pixels of the profile on the page";
    // What the page draws that the window without the profile does not: the
    // profile's line and label, as high against the map as in the window,
    // of the order of the title, not half the page.
    int pageTop = page.height(), pageBottom = -1;
    for (int y = mapArea.top() + 2; y < mapArea.bottom() - 2; ++y) {
        int inRow = 0;
        for (int x = mapArea.left() + 2; x < mapArea.right() - 2; ++x) {
            const int sx = std::clamp(int((x - mapArea.left()) / scale), 0, w - 1);
            const int sy = std::clamp(int((y - mapArea.top()) / scale), 0, h - 1);
            // Unlike every pixel around it in the window without the
            // profile (so the terrain's cell edges, placed a pixel apart on
            // the page, do not count).
            int least = 1000;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (screenWithout.valid(sx + dx, sy + dy))
                        least = std::min(least, PixelContrast(page.pixel(x, y), screenWithout.pixel(sx + dx, sy + dy)));
            inRow += least >= 120;
        }
        // A row the profile crosses (a lone pixel is a cell edge's).
        if (inRow >= 3) {
            pageTop = std::min(pageTop, y);
            pageBottom = std::max(pageBottom, y);
        }
    }
    ASSERT_GE(pageBottom, pageTop) << "nothing of the profile on the page";
    const double onScreen = (bottom - top + 1) * scale, printedHeight = pageBottom - pageTop + 1;
    EXPECT_LT(printedHeight, onScreen * 1.3 + 4) << "the window draws the profile " << onScreen << " points high";
    EXPECT_LT(printedHeight, 6 * titleHeight + 10)
        << "the profile's drawing stands " << printedHeight << " points high, the title " << titleHeight;
}

namespace {

// A wide borehole set of the national layout under the New Project's real
// terrain: a suite of its own (a process of its own beside the others).
class WideBoreholesScene : public NewUserScene
{
protected:
    // As many boreholes as a test can make quickly, spread as widely as the
    // national database's 250,000 (20 km square around the scene's centre).
    static constexpr int kBoreholes = 20000;
    static constexpr double kSpacing = 142.0;

    QAction *FileCommand(const QString &AText)
    {
        for (QAction *m : main->menuBar()->actions())
            if (m->menu() && m->text().remove(QLatin1Char('&')) == QLatin1String("File"))
                for (QAction *a : m->menu()->actions())
                    if (a->text() == AText)
                        return a;
        return nullptr;
    }
    // "Save Project As..." and "Open Project..." of the File menu; the view
    // and the wells of the opened project are the test's from then on.
    void SaveAndReopen(const QString &AFileName)
    {
        QAction *saveAs = FileCommand(QStringLiteral("Save Project As..."));
        QAction *open = FileCommand(QStringLiteral("Open Project..."));
        ASSERT_NE(saveAs, nullptr);
        ASSERT_NE(open, nullptr);
        answer = TModalResult::mrOk;
        kvtest::ChooseInNextFileDialog(AFileName);
        saveAs->trigger();
        pump();
        ASSERT_TRUE(QFileInfo::exists(AFileName)) << asked.join('\n').toStdString();
        answer = TModalResult::mrNo;
        kvtest::ChooseInNextFileDialog(AFileName);
        const QPointer<TfViewer> before = viewer;
        open->trigger();
        pump();
        const auto reopened = TekKalvoraManager::GetKvObjectsOf<TekKvWells>();
        ASSERT_EQ(reopened.size(), 1u) << asked.join('\n').toStdString();
        added = reopened[0];
        // The opened project's view, not the one of the project before (it
        // closes after the open).
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                TfViewer *v = ViewerWindows(main->MdiArea()).value(0);
                return v != nullptr && v != before.data();
            },
            30000 * kvtest::timeFactor()));
        viewer = ViewerWindows(main->MdiArea()).value(0);
        viewer->showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer->KalvoraViewer()));
    }
    static double GroundAt(TekKvSurface *ATerrain, double AEasting, double ANorthing)
    {
        double z = 0;
        return ATerrain && ATerrain->ElevationAt(AEasting, ANorthing, z) ? z : 0.0;
    }
    // The camera 110 m above the wells' ground (the top of the well nearest
    // the place) looking north and down as the New Project's camera does. Of
    // the wells within the layers' distance in front of it and in the view:
    // how many show their layers, and how many the frame draws in the colour
    // of one of their layers as the lights make it (standing out from the
    // frame without the wells), not as the indicator's grey line. Only layers
    // of a coloured legend entry count (a grey one would match the indicator).
    struct TLayersSeen
    {
        int Near = 0, WithLayers = 0, Checked = 0, Coloured = 0;
        QStringList Missed;
    };
    TLayersSeen LayersSeenFrom(double AEasting, double ANorthing, const QString &APictureName)
    {
        TLayersSeen r;
        const TekKvWell *nearest = nullptr;
        double best = 1e300;
        for (int i = 0; i < added->StackCount(); ++i) {
            const TekKvWell *w = added->Well(i);
            const double d = std::hypot(w->Easting() - AEasting, w->Northing() - ANorthing);
            if (d < best) {
                best = d;
                nearest = w;
            }
        }
        if (!nearest)
            return r;
        PlaceCamera(AEasting, ANorthing, nearest->Elevation() + 110, -20);
        EXPECT_TRUE(ViewDrawsFrames());
        TekKalvoraViewer *view = viewer->KalvoraViewer();
        const TekKalvoraSettings *p = ProjectSettings();
        const osg::Matrixd toWindow = view->ViewMatrix() * view->ProjectionMatrix();
        auto inView = [&](const osg::Vec3d &AAt) {
            const osg::Vec3d clip = AAt * toWindow;
            return std::fabs(clip.x()) < 0.95 && std::fabs(clip.y()) < 0.95 && clip.z() > -1 && clip.z() < 1;
        };
        auto axisAt = [&](const TekKvWell *AWell, double ADepth) {
            return osg::Vec3d(p->EastingToSceneX(AWell->Easting()), p->ElevationToSceneY(AWell->Elevation() - ADepth),
                              p->NorthingToSceneZ(AWell->Northing()));
        };
        std::vector<const TekKvWell *> near;
        for (int i = 0; i < added->StackCount(); ++i) {
            const TekKvWell *w = added->Well(i);
            const double dx = w->Easting() - AEasting, dy = w->Northing() - ANorthing;
            if (dy > 1 && std::hypot(dx, dy) < added->LayersDist && inView(axisAt(w, 12.5)))
                near.push_back(w);
        }
        r.Near = int(near.size());
        // The frames that give the waiting wells their layers.
        auto withLayers = [&] {
            int n = 0;
            for (const TekKvWell *w : near)
                n += w->DisplayState().Layers;
            return n;
        };
        (void)QTest::qWaitFor(
            [&] {
                viewer->KalvoraViewer()->update();
                return withLayers() == r.Near;
            },
            30000 * kvtest::timeFactor());
        r.WithLayers = withLayers();
        EXPECT_TRUE(ViewDrawsFrames());
        const QImage with = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        added->SetVisible(false);
        const QImage without = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        added->SetVisible(true);
        if (qEnvironmentVariableIsSet("KV_KEEP_PICTURES"))
            with.save(QStringLiteral("/tmp/newuser-%1.png").arg(APictureName));
        for (const TekKvWell *w : near) {
            bool coloured = false, checked = false;
            QStringList seen;
            for (int l = 0; l < w->CylinderLayerInfos()->Count() && !coloured; ++l) {
                const auto *info = dynamic_cast<const TekKvCylinderLayerWellInfo *>(w->CylinderLayerInfos()->Items(l));
                if (!info)
                    continue;
                const TColor rgb = kv::colorToRGB(added->Symbols()->GetColor(info->Code(), clWhite));
                const int lr = kv::redOf(rgb), lg = kv::greenOf(rgb), lb = kv::blueOf(rgb);
                if (std::max({lr, lg, lb}) - std::min({lr, lg, lb}) < 60)
                    continue;
                const osg::Vec3d at = axisAt(w, (info->Top + info->Bottom) / 2);
                if (!inView(at))
                    continue;
                checked = true;
                const osg::Vec3d clip = at * toWindow;
                const QPoint px(int((clip.x() + 1) / 2 * with.width()), int((1 - clip.y()) / 2 * with.height()));
                for (int y = px.y() - 1; y <= px.y() + 1 && !coloured; ++y)
                    for (int x = px.x() - 1; x <= px.x() + 1 && !coloured; ++x) {
                        if (!with.valid(x, y))
                            continue;
                        const QRgb c = with.pixel(x, y);
                        const double k = double(qRed(c) + qGreen(c) + qBlue(c)) / (lr + lg + lb);
                        coloured = PixelContrast(c, without.pixel(x, y)) >= 60 && k > 0.35 && k < 1.3
                                   && std::abs(qRed(c) - k * lr) <= 30 && std::abs(qGreen(c) - k * lg) <= 30
                                   && std::abs(qBlue(c) - k * lb) <= 30;
                        if (x == px.x() && y == px.y())
                            seen << QStringLiteral("%1 %2 for %3")
                                        .arg(info->Code(), QColor(c).name(), QColor(lr, lg, lb).name());
                    }
            }
            r.Checked += checked;
            r.Coloured += coloured;
            if (checked && !coloured && r.Missed.size() < 5)
                r.Missed << w->IDStr() + QStringLiteral(": ") + seen.join(QStringLiteral(", "));
        }
        return r;
    }
    static void ExpectLayersInColour(const TLayersSeen &ASeen)
    {
        EXPECT_GT(ASeen.Near, 30);
        EXPECT_EQ(ASeen.WithLayers, ASeen.Near) << "wells near the camera without their layers";
        EXPECT_GT(ASeen.Checked, 10);
        EXPECT_GE(ASeen.Coloured * 100, ASeen.Checked * 70)
            << ASeen.Coloured << " of " << ASeen.Checked << " near wells in their layers' colours; missed "
            << ASeen.Missed.join(QStringLiteral("; ")).toStdString();
    }
};

} // namespace

// The boreholes lie around the camera the New Project placed and far north
// of it: those near it stand below its picture (deep under the terrain).
// After Finish the camera goes to show them; the camera put back, the project
// saved and opened again, the wells where the camera then moves are drawn,
// the near ones with their layers, and "Move Camera To Object Position" ends
// where they show.
TEST_F(WideBoreholesScene, WellsAddedFromTheNewProjectCameraAreDrawnAfterFinishAndAfterAReopen)
{
    const QString dem = kvtest::sharedTestDataDir() + QStringLiteral("/real/surfer/surfdem.grd");
    ASSERT_TRUE(QFileInfo::exists(dem));
    TekKvSurface *terrain = NewProjectWithTerrain(dem);
    ASSERT_NE(terrain, nullptr);
    TekKvCamera *cam = viewer->KvCamera();
    ASSERT_NE(cam, nullptr);
    const double startE = cam->Easting(), startN = cam->Northing(), startZ = cam->Elevation(),
                 startTilt = cam->VerticalAngle();
    const double middleE = startE, middleN = startN + 8000;
    wells = MakeNationalWells(tmp.filePath(QStringLiteral("wide.sqlite")), kBoreholes, middleE, middleN, kSpacing);
    AddWellsThroughTheWizard(QStringLiteral("wide.sqlite"));
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->StackCount(), kBoreholes);
    {
        SCOPED_TRACE("where the camera stands after Finish");
        const TSeenFromAbove seen = LookFromTheCamera(QStringLiteral("wide-after-finish"), 40);
        EXPECT_GT(seen.Expected, 300);
        EXPECT_EQ(seen.Shown, seen.Expected);
        EXPECT_GT(seen.InView, 300);
        EXPECT_GE(seen.Drawn * 100, seen.InView * 95) << seen.Drawn << " of " << seen.InView;
    }
    const double nearE = middleE + 1000, nearN = middleN + 2000;
    {
        SCOPED_TRACE("110 m above the wells' ground among them, before the reopen");
        ExpectLayersInColour(LayersSeenFrom(nearE, nearN - 500, QStringLiteral("wide-layers-after-finish")));
    }
    // Back where the New Project put the camera, saved and opened again.
    PlaceCamera(startE, startN, startZ, startTilt);
    ASSERT_TRUE(ViewDrawsFrames());
    SaveAndReopen(tmp.filePath(QStringLiteral("wide.kvmod")));
    ASSERT_EQ(added->StackCount(), kBoreholes);
    const auto surfaces = TekKalvoraManager::GetKvObjectsOf<TekKvSurface>();
    ASSERT_EQ(surfaces.size(), 1u);
    terrain = surfaces[0];
    // The open's file dialog and progress windows gone, the main window is
    // the active one again and the opened view draws without any input (no
    // window manager here gives the activation back).
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return QApplication::activeWindow() == main.get(); }, 30000 * kvtest::timeFactor()))
        << "active window: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
    pump();
    EXPECT_TRUE(main->RenderingAwake()) << "the program's rendering sleeps after the open";
    ASSERT_TRUE(ViewDrawsFrames()) << "the opened view draws no frame";
    // The view from the opened camera a step aside.
    PlaceCamera(startE + 1, startN, startZ, startTilt);
    ASSERT_TRUE(ViewDrawsFrames());
    {
        SCOPED_TRACE("reopened, 110 m above the wells' ground among them");
        ExpectLayersInColour(LayersSeenFrom(nearE, nearN - 500, QStringLiteral("wide-layers-reopened")));
    }
    {
        SCOPED_TRACE("reopened, 100 m above the ground among the wells");
        PlaceCamera(nearE, nearN - 500, GroundAt(terrain, nearE, nearN - 500) + 100, -60);
        const TSeenFromAbove seen = LookFromTheCamera(QStringLiteral("wide-reopened"), 40);
        EXPECT_GT(seen.Expected, 300);
        EXPECT_EQ(seen.Shown, seen.Expected);
        EXPECT_GT(seen.InView, 100);
        EXPECT_GE(seen.Drawn * 100, seen.InView * 95) << seen.Drawn << " of " << seen.InView;
    }
    {
        SCOPED_TRACE("a near well in the colours of its layers");
        // The well nearest the camera's place, seen from 57 m south of it,
        // level with the middle of its first layers, looking north.
        const TekKvWell *well = nullptr;
        double best = 1e300;
        for (int i = 0; i < added->StackCount(); ++i) {
            const TekKvWell *w = added->Well(i);
            const double d = std::hypot(w->Easting() - nearE, w->Northing() - nearN);
            if (d < best) {
                best = d;
                well = w;
            }
        }
        ASSERT_NE(well, nullptr);
        TekKalvoraViewer *view = viewer->KalvoraViewer();
        const TekKalvoraSettings *p = ProjectSettings();
        int matched = 0;
        QStringList drawn;
        for (int l = 0; l < 3; ++l) {
            const auto *info = dynamic_cast<const TekKvCylinderLayerWellInfo *>(well->CylinderLayerInfos()->Items(l));
            ASSERT_NE(info, nullptr);
            const double z = well->Elevation() - (info->Top + info->Bottom) / 2;
            PlaceCamera(well->Easting(), well->Northing() - 57, z, 0);
            EXPECT_TRUE(ViewDrawsFrames());
            const QImage frame = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
            if (qEnvironmentVariableIsSet("KV_KEEP_PICTURES"))
                frame.save(QStringLiteral("/tmp/newuser-wide-near-well-%1.png").arg(l));
            const QColor c = MeanColourAround(view, frame,
                                              osg::Vec3d(p->EastingToSceneX(well->Easting()), p->ElevationToSceneY(z),
                                                         p->NorthingToSceneZ(well->Northing())));
            const TColor rgb = kv::colorToRGB(added->Symbols()->GetColor(info->Code(), clWhite));
            drawn << QStringLiteral("%1: %2 for %3").arg(info->Code(), c.name(), kv::toQColor(rgb).name());
            // The legend's colour as the lights there make it: a share of it
            // (the south light stands high above this part of the scene).
            const double legendSum = kv::redOf(rgb) + kv::greenOf(rgb) + kv::blueOf(rgb);
            const double k = legendSum > 0 ? (c.red() + c.green() + c.blue()) / legendSum : 0;
            matched += k > 0.5 && k < 1.2 && std::abs(c.red() - k * kv::redOf(rgb)) <= 25
                       && std::abs(c.green() - k * kv::greenOf(rgb)) <= 25
                       && std::abs(c.blue() - k * kv::blueOf(rgb)) <= 25;
        }
        EXPECT_TRUE(well->DisplayState().Layers);
        EXPECT_EQ(matched, 3) << drawn.join(", ").toStdString();
    }
    {
        SCOPED_TRACE("Move Camera To Object Position");
        PlaceCamera(middleE - 3000, middleN - 3000, GroundAt(terrain, middleE, middleN) + 3200, -20);
        ASSERT_TRUE(ViewDrawsFrames());
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->RefreshTree();
        tree->ClearObjectSelection();
        tree->SelectNode(tree->NodeOfObject(added));
        tree->Menus()->UpdateManagerActions();
        QAction *move = main->Action(QStringLiteral("aManagerObjectZoomCamera"));
        ASSERT_NE(move, nullptr);
        ASSERT_TRUE(move->isEnabled()) << move->toolTip().toStdString();
        move->trigger();
        TekKvCamera *cam = viewer->KvCamera();
        EXPECT_NEAR(cam->Easting(), added->ExtentObject()->MinX() + added->ExtentObject()->Width() / 2, 1.0);
        EXPECT_NEAR(cam->Northing(), added->ExtentObject()->MinY() + added->ExtentObject()->Height() / 2, 1.0);
        const double above = cam->Elevation() - GroundAt(terrain, cam->Easting(), cam->Northing());
        EXPECT_LE(above, added->LayersDist / 2 + 100) << above << " m above the ground";
        const TSeenFromAbove seen = LookFromTheCamera(QStringLiteral("wide-moved-to"), 40);
        EXPECT_GT(seen.InView, 100);
        EXPECT_GE(seen.Drawn * 100, seen.InView * 95) << seen.Drawn << " of " << seen.InView;
    }
}

namespace {

// What the screen shows of the main window (the X server's picture, not the
// window's own buffer), the program's other windows above it left out: the
// share of its pixels that are black.
double BlackShareOfTheMainWindowOnScreen(QWidget *AMain)
{
    QScreen *screen = AMain->screen();
    if (!screen)
        return -1;
    const QRect frame = AMain->frameGeometry();
    const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    QList<QRect> above;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != AMain && w->isVisible() && w->isWindow())
            above << w->frameGeometry();
    qint64 black = 0, all = 0;
    for (int y = frame.top(); y <= frame.bottom(); y += 2)
        for (int x = frame.left(); x <= frame.right(); x += 2) {
            if (!shot.valid(x, y))
                continue;
            bool covered = false;
            for (const QRect &r : above)
                covered = covered || r.contains(x, y);
            if (covered)
                continue;
            const QRgb c = shot.pixel(x, y);
            ++all;
            black += qRed(c) + qGreen(c) + qBlue(c) < 12;
        }
    return all ? double(black) / double(all) : -1;
}

// The program's progress window, noting the main window on screen whenever
// it shows a step or a position.
class TScreenNotingWindow final : public IqmProgressWindow
{
public:
    TScreenNotingWindow(std::unique_ptr<IqmProgressWindow> AWindow, std::function<void(const QString &)> ANote)
        : FWindow(std::move(AWindow)), FNote(std::move(ANote))
    {
    }
    void Start(const QString &AText, bool AStopEnabled, bool AShowBar) override
    {
        FWindow->Start(AText, AStopEnabled, AShowBar);
        FText = AText;
        FNote(AText);
    }
    void ShowStatus(const QString &AStatusText) override { FWindow->ShowStatus(AStatusText); }
    void ShowPosition(int APosition, const QString &AStatusText) override
    {
        FWindow->ShowPosition(APosition, AStatusText);
        FNote(FText + QStringLiteral(" ") + AStatusText);
    }
    void Hide() override { FWindow->Hide(); }
    bool IsVisible() const override { return FWindow->IsVisible(); }
    QObject *Window() const override { return FWindow->Window(); }
    QObject *StopButton() const override { return FWindow->StopButton(); }

private:
    std::unique_ptr<IqmProgressWindow> FWindow;
    std::function<void(const QString &)> FNote;
    QString FText;
};

} // namespace

// While a project opens, the main window stays drawn on the screen at every
// step the open shows (its status texts and progress windows).
TEST_F(WideBoreholesScene, TheMainWindowStaysDrawnWhileAProjectOpens)
{
    wells = MakeNationalWells(tmp.filePath(QStringLiteral("open.sqlite")), 5000, centreX, centreY);
    PlaceCamera(centreX, centreY - 1500, 300, -30);
    AddWellsThroughTheWizard(QStringLiteral("open.sqlite"));
    ASSERT_NE(added, nullptr);
    ASSERT_TRUE(ViewDrawsFrames());
    pump();
    ASSERT_LT(BlackShareOfTheMainWindowOnScreen(main.get()), 0.05) << "black before the open";
    QStringList black;
    int notes = 0;
    auto note = [&](const QString &AStep) {
        ++notes;
        const double share = BlackShareOfTheMainWindowOnScreen(main.get());
        if (share > 0.05)
            black << QStringLiteral("%1: %2 % black").arg(AStep).arg(share * 100, 0, 'f', 0);
    };
    TqmProgressWindowFactory real = SetProgressWindowFactory({});
    SetProgressWindowFactory([&](TfProgress *AForm, QObject *AOwner) -> std::unique_ptr<IqmProgressWindow> {
        return std::make_unique<TScreenNotingWindow>(real(AForm, AOwner), note);
    });
    auto previous = global.OnShowStatusText;
    global.OnShowStatusText = [&](TekKalvoraGlobal *AGlobal) {
        if (previous)
            previous(AGlobal);
        note(AGlobal->StatusText());
    };
    SaveAndReopen(tmp.filePath(QStringLiteral("open.kvmod")));
    global.OnShowStatusText = previous;
    SetProgressWindowFactory(real);
    EXPECT_GT(notes, 3);
    EXPECT_TRUE(black.isEmpty()) << black.join('\n').toStdString();
    EXPECT_EQ(added->StackCount(), 5000);
}

// The project's lights light the terrain as they light the wells: the New
// Project's terrain seen from its camera changes its colour with the light
// "South" tinted red or switched off in its editor, and with every light off;
// the view draws each change without waiting for input.
TEST_F(NewUserScene, TheProjectsLightsLightTheTerrain)
{
    const QString dem = kvtest::sharedTestDataDir() + QStringLiteral("/real/surfer/surfdem.grd");
    ASSERT_TRUE(QFileInfo::exists(dem));
    ASSERT_NE(NewProjectWithTerrain(dem), nullptr);
    std::map<QString, TekKvLightSource *> lights;
    for (TekKvLightSource *l : TekKalvoraManager::GetKvObjectsOf<TekKvLightSource>())
        lights[l->DisplayName()] = l;
    ASSERT_EQ(lights.size(), 3u);
    ASSERT_NE(lights[QStringLiteral("South")], nullptr);
    TekKalvoraViewer *view = viewer->KalvoraViewer();
    // The terrain: the lower third of the view from the New Project's camera.
    auto look = [&](const QString &AName) {
        // The grab draws the view as it stands.
        QTest::qWait(300);
        const QImage frame = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        if (qEnvironmentVariableIsSet("KV_KEEP_PICTURES"))
            frame.save(QStringLiteral("/tmp/newuser-terrain-light-%1.png").arg(AName));
        double r = 0, g = 0, b = 0;
        int n = 0;
        for (int y = frame.height() * 2 / 3; y < frame.height(); y += 2)
            for (int x = 0; x < frame.width(); x += 2) {
                const QRgb c = frame.pixel(x, y);
                r += qRed(c);
                g += qGreen(c);
                b += qBlue(c);
                ++n;
            }
        return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
    };
    // A light's editor through "Object Properties..." of the object manager.
    auto edit = [&](TekKvLightSource *ALight, bool AShining, int ARed, int AGreen, int ABlue) {
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->ClearObjectSelection();
        tree->SelectNode(tree->NodeOfObject(ALight), false);
        tree->Menus()->UpdateManagerActions();
        main->EnableDisable(true);
        QAction *properties = main->Action(QStringLiteral("aManagerObjectProperties"));
        ASSERT_TRUE(properties->isEnabled()) << properties->toolTip().toStdString();
        properties->trigger();
        pump();
        auto *editor = dynamic_cast<TfKvLightSourceEditor *>(ALight->Editor());
        ASSERT_NE(editor, nullptr);
        editor->cbShining->setChecked(AShining);
        editor->tbRed->setValue(ARed);
        editor->tbGreen->setValue(AGreen);
        editor->tbBlue->setValue(ABlue);
        // The user takes longer than the rendering's rest without input: the
        // change itself brings the view to draw it.
        main->SleepRendering();
        ASSERT_FALSE(main->RenderingAwake());
        editor->bOK->click();
        pump();
        EXPECT_EQ(ALight->Shining(), AShining);
        EXPECT_TRUE(main->RenderingAwake()) << "the light's change is not drawn until the next input";
    };
    const QColor lit = look(QStringLiteral("lit"));
    ASSERT_TRUE(lit.isValid());
    const int litSum = lit.red() + lit.green() + lit.blue();
    ASSERT_GT(litSum, 60) << "the terrain is not in the view";

    edit(lights[QStringLiteral("South")], true, 100, 0, 0);
    const QColor red = look(QStringLiteral("south-red"));
    EXPECT_GE(red.red(), lit.red() - 2) << "lit " << lit.name().toStdString() << ", red " << red.name().toStdString();
    EXPECT_LT(red.green() + 10, lit.green())
        << "lit " << lit.name().toStdString() << ", red " << red.name().toStdString();
    EXPECT_LT(red.blue() + 10, lit.blue())
        << "lit " << lit.name().toStdString() << ", red " << red.name().toStdString();

    edit(lights[QStringLiteral("South")], false, 50, 50, 50);
    const QColor southOff = look(QStringLiteral("south-off"));
    const int southOffSum = southOff.red() + southOff.green() + southOff.blue();
    EXPECT_LT(southOffSum + 20, litSum) << "lit " << lit.name().toStdString() << ", off "
                                        << southOff.name().toStdString();

    for (const char *name : {"East", "West"})
        edit(lights[QString::fromLatin1(name)], false, 50, 50, 50);
    const QColor allOff = look(QStringLiteral("all-off"));
    EXPECT_LT(allOff.red() + allOff.green() + allOff.blue() + 10, southOffSum)
        << "south off " << southOff.name().toStdString() << ", all off " << allOff.name().toStdString();
    EXPECT_GT(allOff.red() + allOff.green() + allOff.blue(), 0) << "the ambient light still shows the terrain";

    // Switched on again, white: as lit at first.
    for (auto &[name, light] : lights)
        edit(light, true, 50, 50, 50);
    const QColor again = look(QStringLiteral("lit-again"));
    EXPECT_NEAR(again.red(), lit.red(), 3);
    EXPECT_NEAR(again.green(), lit.green(), 3);
    EXPECT_NEAR(again.blue(), lit.blue(), 3);
}

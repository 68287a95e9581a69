// The QC themes started from the main window's "QC and Statistics" menu:
// "3D Grid Thickness QC..." through its wizard (a thickness map of a 3D grid,
// confirmed before a grid file is replaced) and "Interpretation Database
// QC..." on a SpatiaLite file with planted overlaps (point sets of the
// overlaps); the results survive save and reload.
#include "AppFixture.h"

#include "kvMenuCommand.h"
#include "kvModalSteps.h"
#include "TestUtils.h"
#include "ekFrameSelectOrderedList.h"
#include "ekThemeFacade.h"
#include "ekThemesIntpQCWizardView.h"
#include "ekThemesThickQCWizardView.h"
#include "ekThemesWizardFrames.h"
#include "kvDataset.h"
#include "kvDatasetManager.h"
#include "kvDatasetsInProgram.h"
#include "kvGrid3D.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "ekThemesInterpretDBsToolView.h"
#include "ekThemesWellQCWizardView.h"
#include "kvClassRegistry.h"
#include "kvMainForm.h"
#include "kvProgramManagers.h"
#include "kvWells.h"
#include "qmSymbols.h"
#include "kvODVModels.h"
#include "kvFenceRegion.h"
#include "kvMap.h"
#include "kvMapLayer.h"
#include "kvSource.h"
#include "kvSourcesInProgram.h"
#include "kvSpatiaLiteDB.h"
#include "kvSurface.h"
#include "kvWizardControl.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"

#include <QAction>
#include <QLayout>
#include <array>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

using QCThemeManagers = kvtest::TProgramManagers;

// Gives the first T in the project with this display name, or nullptr when there is none; one test
// asserts that nullptr to show that a set was not made. Tests search by name again after a reload
// instead of keeping pointers from before it.
template <class T> T *QCThemeObjectNamed(const QString &AName)
{
    for (T *o : TekKalvoraManager::GetKvObjectsOf<T>())
        if (o->DisplayName() == AName)
            return o;
    return nullptr;
}

// Counted before and after a refused replacement, so that a surface added in spite of the "No"
// shows up as a changed number.
template <class T> int QCThemeCount()
{
    return int(TekKalvoraManager::GetKvObjectsOf<T>().size());
}

// Reads and writes a database through the sqlite3 program, apart from the application's own access
// code. The text returned has '|' between columns and a newline between rows, which is the form
// the expected strings use, such as "10.0|10.0|2\n20.0|20.0|2".
QString QCThemeSql(const QString &ADb, const QString &ASql)
{
    QString out;
    // The extension has to be loaded first and on each call, because every call is a new process
    // and MakePoint comes from mod_spatialite. Its SELECT yields NULL, printed as an empty line
    // ahead of the real answer; trimmed() below takes it away.
    kvtest::runProgram(QStringLiteral("sqlite3"),
                       {ADb, QStringLiteral("SELECT load_extension('mod_spatialite');"), ASql}, &out);
    return out.trimmed();
}

} // namespace

// Gives each test a started main window with a new project, and the steps the tests share:
// answering file name questions, adding regions, and saving and reopening the project.
class QCThemeCommands : public AppFixture
{
protected:
    // The base fixture comes first and the start is finished before the new project is made. The
    // scene extent is set last, on the project the test will use: -100 to 200 in x and y and -100
    // to 100 in z, which holds every coordinate planted below (the farthest point is at 160, 160).
    void SetUp() override
    {
        AppFixture::SetUp();
        main = std::make_unique<TfMain>();
        finishStart(*main);
        main->NewProject(false);
        pump();
        ProjectSettings()->SceneExtent() = TqmExtent(-100, 200, -100, 200, -100, 100);
    }
    // The main window is destroyed before the base fixture is taken down, the reverse of the order
    // in SetUp().
    void TearDown() override
    {
        SetFileNameUi(oldFiles);
        main.reset();
        AppFixture::TearDown();
    }
    // The new project between saving and opening empties the program, so what a test finds
    // afterwards was read from the file. Object pointers taken before the call must not be used
    // after it. An ASSERT that fails in here leaves only this helper, not the calling test.
    void SaveAndReload(const QString &AName)
    {
        const QString project = tmp.filePath(AName);
        ASSERT_TRUE(main->SaveProjectAs(false, project)) << asked.join('|').toStdString();
        main->NewProject(false);
        pump();
        ASSERT_TRUE(main->OpenProject(project)) << asked.join('|').toStdString();
    }
    // Installs the answer to file name questions, so it must be called before the step that asks.
    // The answer stays in force for later questions until another handler is set. An empty AFile
    // makes the handler return false, as if no file had been chosen.
    void AnswerSaveAs(const QString &AFile)
    {
        // AFile is captured by value because the handler runs after this function has returned,
        // when the caller's string may be gone.
        oldFiles = SetFileNameUi([AFile](TFileNameQuestion &q) {
            q.FileName = AFile;
            return !AFile.isEmpty();
        });
    }
    // Adds a polygon under the project's "Regions" object. Each corner is given once, without
    // repeating the first at the end, and gets z = 0. The tree is not refreshed here; callers do
    // that once after their last region.
    TekKvFenceRegion *AddRegion(const QString &AName, const std::vector<std::pair<double, double>> &ANodes)
    {
        TekKvObject *regions =
            TekKalvoraManager::GetKvObject(QStringLiteral("Regions"), {}, main->Kalvora()->KvRootObject());
        auto *r = new TekKvFenceRegion(regions);
        regions->AddChild(r);
        r->SetDisplayName(AName);
        TqmCoords nodes;
        for (const auto &[x, y] : ANodes)
            nodes.AddNew(x, y, 0);
        r->SetNodes(nodes);
        return r;
    }
    std::unique_ptr<TfMain> main;
    TFileNameHandler oldFiles;
};

// Follows one grid from file to source, dataset and 3D grid object, through the wizard, to a
// thickness file, a surface and a map layer. The expected thickness is computed from the grid in
// memory, so g must stay as it was when it was saved.
TEST_F(QCThemeCommands, ThicknessQCMapsTheGridConfirmsReplacingAndSurvivesReload)
{
    const QCThemeManagers managers;
    // A resistivity grid of 4 x 3 columns, 6 layers 2.5 m apart from -10 m.
    TGrid g(TGridValueType::gvtSingle);
    // The arguments are the minimum x, y, z, the maximum x, y, z and the node counts. The 2.5 is
    // therefore the top of the grid; it equals the layer distance because (2.5 - -10) / (6 - 1) =
    // 2.5. Columns are 10 m apart.
    g.InitGrid(0, 0, -10, 30, 20, 2.5, 4, 3, 6, TGridValueType::gvtSingle);
    // Values run from 0 to 100 in steps of 10, so some nodes lie exactly on the limits 20 and 50
    // used below and show which end of the range counts.
    for (int k = 0; k < 6; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i)
                g.SetValue(i, j, k, 10.0 * (i + j + k));
    // This node holds 10 * (3 + 2 + 0) = 50, the only value of its column within the limits; the
    // nodes above hold 60 to 100. Blanked, the column must give thickness 0 instead of 2.5, and 0
    // is not the same as the blank expected for a column without any values.
    g.SetValueBlank(3, 2, 0);
    for (int k = 0; k < 6; ++k)
        g.SetValueBlank(0, 2, k); // an all-blank column
    g.UpdateValueProperties();
    const QString gridFile = tmp.filePath(QStringLiteral("resistivity.grd3"));
    g.SaveGRD3Binary(gridFile);
    bool existing = false;
    // Each step needs the one before: the source is made from the file, the dataset from the
    // source, and the grid object refers to the dataset by its name.
    TekKvSource *source = TFacadeSourceFactory().GetLocalDataSource(gridFile, existing);
    ASSERT_NE(source, nullptr);
    TekKvDataset *ds = TFacadeDatasetFactory().GetDataset3DGrid(QStringLiteral("Resistivity"), source);
    ASSERT_NE(ds, nullptr);
    ASSERT_NE(TFacadeObjectFactory().Add3DGridObject(QString(), QStringLiteral("Resistivity"), ds->DatasetName(),
                                                     QString(), nullptr, nullptr, true),
              nullptr);
    // The wizard is told further down to add its result to this map, chosen by the name "Map 1",
    // so the map has to exist before the command runs.
    TekKvRootMap *maps = TekKalvoraManager::Scene()->KvRootMap();
    auto *map = new TekKvMap(maps);
    maps->AddChild(map);
    map->SetDisplayName(QStringLiteral("Map 1"));
    map->SetIsNewObject(true);
    main->KalvoraManager()->RefreshTree();
    const QString out = tmp.filePath(QStringLiteral("qc out"));
    ASSERT_TRUE(QDir().mkpath(out));

    QAction *command = kvtest::MenuCommand(*main, QStringLiteral("QC and Statistics"), QStringLiteral("aThickQC"));
    ASSERT_TRUE(command && command->isEnabled()) << (command ? command->toolTip().toStdString() : "missing");
    QStringList refusals;
    // One pass through the wizard, used twice with the same settings. With ACancelAtEnd the wizard
    // is closed by "Cancel" if "Finish" left it open; otherwise the modal call would not return
    // and the test would hang.
    auto runWizard = [&](bool ACancelAtEnd) {
        // Registered before the command is triggered, because trigger() comes back only after the
        // modal wizard has closed. That is also why the locals may be captured by reference.
        kvtest::OnNextModal<TfrmThickQCWizard>([&, ACancelAtEnd](TfrmThickQCWizard *w) {
            w->Wizard->GoNext();
            EXPECT_TRUE(w->rbFloating3DGrid->isChecked());
            EXPECT_EQ(w->cbFloatingGrid->currentText(), QStringLiteral("Resistivity"));
            // Minimum not below the maximum is refused.
            w->seMinRes->setValue(50);
            w->seMaxRes->setValue(50);
            EXPECT_FALSE(w->Wizard->GoNext());
            // The newest message is the refusal. value() gives an empty string when nothing was
            // asked, so a missing message fails the comparison later instead of reading outside
            // the list.
            refusals << asked.value(asked.size() - 1);
            w->seMinRes->setValue(20);
            w->seMaxRes->setValue(50);
            ASSERT_TRUE(w->Wizard->GoNext());
            ASSERT_TRUE(w->Wizard->GoNext());
            w->FNewObject->eName->setText(QStringLiteral("Thickness 20-50"));
            w->edtGridDirectory->setText(out);
            w->chkAddToMap->setChecked(true);
            w->cbMaps->setCurrentText(QStringLiteral("Map 1"));
            w->Wizard->FinishButton()->click();
            if (ACancelAtEnd && w->isVisible())
                w->Wizard->CancelButton()->click();
        });
        command->trigger();
        pump();
    };
    runWizard(false);
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_EQ(refusals[0], QStringLiteral("Minimum value must be lower than maximum value."));
    // The file name is the new object's name plus ".grd" in the folder entered on the wizard's
    // last page.
    const QString resultFile = QDir(out).filePath(QStringLiteral("Thickness 20-50.grd"));
    ASSERT_TRUE(QFileInfo::exists(resultFile)) << asked.join('|').toStdString();
    TekKvSurface *surface = QCThemeObjectNamed<TekKvSurface>(QStringLiteral("Thickness 20-50"));
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->IsTopPlot());
    // Every column: the nodes with 20 < value <= 50 times 2.5.
    const TGrid result(resultFile);
    // The result is read from the file on disk, not from the surface object, so this checks what
    // was written.
    ASSERT_EQ(result.NumNodesX(), 4);
    ASSERT_EQ(result.NumNodesY(), 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) {
            if (i == 0 && j == 2) {
                EXPECT_TRUE(result.NodeIsBlank(i, j));
                continue;
            }
            // The lower limit is excluded and the upper included. Column (1, 1) holds 20, 30, 40,
            // 50, 60, 70: 20 does not count, three nodes do, and 3 * 2.5 = 7.5 m is expected.
            // Column (3, 1) starts at 40 and gives 2 * 2.5 = 5 m.
            int n = 0;
            for (int k = 0; k < 6; ++k)
                if (!g.NodeIsBlank(i, j, k) && g.GetValue(i, j, k) > 20 && g.GetValue(i, j, k) <= 50)
                    ++n;
            EXPECT_NEAR(result.GetValue(i, j), 2.5 * n, 1e-6) << i << "," << j;
        }
    bool onMap = false;
    // Compares with contains(), so the layer's name may have more text around the surface's name.
    for (int i = 0; i < map->Layers()->Count(); ++i)
        onMap = onMap || map->Layers()->Items(i)->GetDisplayName().contains(QStringLiteral("Thickness 20-50"));
    EXPECT_TRUE(onMap);

    // Again with the same name: the existing grid file is replaced only when
    // the user agrees; "No" keeps the file and adds nothing.
    const QByteArray before = kvtest::readFile(resultFile);
    const int surfaces = QCThemeCount<TekKvSurface>();
    // Messages of the first run are dropped, so that the replace question found below must come
    // from the second run.
    asked.clear();
    answer = TModalResult::mrNo;
    runWizard(true);
    EXPECT_TRUE(asked.join('|').contains(QStringLiteral("exists already. Replace it?")))
        << asked.join('|').toStdString();
    EXPECT_EQ(kvtest::readFile(resultFile), before);
    EXPECT_EQ(QCThemeCount<TekKvSurface>(), surfaces);

    // Taken before the reload, since the surface belongs to the project that SaveAndReload()
    // clears. Column (2, 1) holds 30 to 80, so the value is 7.5.
    const double probe = surface->Grid()->GetValue(2, 1);
    SaveAndReload(QStringLiteral("thickness.kvmod"));
    TekKvSurface *again = QCThemeObjectNamed<TekKvSurface>(QStringLiteral("Thickness 20-50"));
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(again->Grid() && again->Grid()->NumNodesX() == 4);
    EXPECT_NEAR(again->Grid()->GetValue(2, 1), probe, 1e-6);
}

// Plants points that share positions, lets the wizard find them within each table and across both,
// and checks the results twice: as point sets in the project and as tables in the database it
// saved. The sets are checked again after a reload.
TEST_F(QCThemeCommands, InterpretationDatabaseQCAddsTheOverlapsAsPointSetsThatSurviveReload)
{
    const QCThemeManagers managers;
    TdmSpatiaLite::SetConnectRetryDelay(10);
    const QString db = tmp.filePath(QStringLiteral("interpretation.sqlite"));
    {
        // The inner block destroys dm before the sqlite3 program opens the same file.
        TdmSpatiaLite dm;
        ASSERT_TRUE(dm.CreateInterpretationDBAndTables(db, {"Top", "Base"}, 25832));
    }
    // Points 1 and 2 agree in x, y and z, an overlap within Top. Points 3 and 4 share x and y
    // across the tables but differ in z (6 and 1), so they overlap in the plane only. Point 5 is
    // alone. Changing a coordinate here changes the counts expected below.
    QCThemeSql(db, QStringLiteral("BEGIN;"
                                  "INSERT INTO Top (uid, z, xypoint) VALUES ('1', 5, MakePoint(10, 10, 25832));"
                                  "INSERT INTO Top (uid, z, xypoint) VALUES ('2', 5, MakePoint(10, 10, 25832));"
                                  "INSERT INTO Top (uid, z, xypoint) VALUES ('3', 6, MakePoint(20, 20, 25832));"
                                  "INSERT INTO Base (uid, z, xypoint) VALUES ('4', 1, MakePoint(20, 20, 25832));"
                                  "INSERT INTO Base (uid, z, xypoint) VALUES ('5', 1, MakePoint(30, 30, 25832));"
                                  "COMMIT;"));
    // The Base rows come last in the transaction, and another process reads them here, so a count
    // of 2 shows that the planted data was committed before the wizard runs.
    ASSERT_EQ(QCThemeSql(db, QStringLiteral("SELECT COUNT(*) FROM Base;")), QStringLiteral("2"));
    const QString saved = tmp.filePath(QStringLiteral("overlaps.sqlite"));
    AnswerSaveAs(saved);

    QAction *command = kvtest::MenuCommand(*main, QStringLiteral("QC and Statistics"), QStringLiteral("aIntpQC"));
    ASSERT_TRUE(command && command->isEnabled()) << (command ? command->toolTip().toStdString() : "missing");
    QStringList refusals;
    answer = TModalResult::mrOk;
    // The two refusals are collected in the order of the pages, which the comparison after the
    // command relies on. Each refused GoNext() must leave the wizard on its page, since the
    // missing entry is then filled in and GoNext() tried again.
    kvtest::OnNextModal<TfrmIntpQCWizard>([&](TfrmIntpQCWizard *w) {
        ASSERT_TRUE(w->Wizard->GoNext());
        // No file: refused.
        EXPECT_FALSE(w->Wizard->GoNext());
        refusals << asked.value(asked.size() - 1);
        w->edtSource->setText(db);
        ASSERT_TRUE(w->Wizard->GoNext());
        // Across tables with one table: refused.
        w->FTables->AddSelected({QStringLiteral("Top")});
        EXPECT_FALSE(w->Wizard->GoNext());
        refusals << asked.value(asked.size() - 1);
        // Joins "Top", which stays selected, so two tables are now chosen and the across check can
        // run.
        w->FTables->AddSelected({QStringLiteral("Base")});
        ASSERT_TRUE(w->Wizard->GoNext());
        w->FNewObject->eName->setText(QStringLiteral("QC"));
        w->Wizard->FinishButton()->click();
    });
    command->trigger();
    pump();
    EXPECT_EQ(refusals, (QStringList{QStringLiteral("Please select a Kalvora3D Access interpretation database"),
                                     QStringLiteral("Please select more than one table, when running across tables")}));
    ASSERT_TRUE(QFileInfo::exists(saved)) << asked.join('|').toStdString();
    // Top: one complete and planar overlap; Base: none; across: (20, 20) planar only.
    const struct
    {
        const char *Name;
        int Points;
    } expected[] = {{"Top_XYZ_QC", 1}, {"Top_XY_QC", 1}, {"Across_XYZ_QC", 1}, {"Across_XY_QC", 2}};
    // Across_XY has two positions because the planar check finds (10, 10) from points 1 and 2 as
    // well as (20, 20) from 3 and 4; Across_XYZ keeps only the first, where z agrees too.
    for (const auto &e : expected) {
        TekKvXYZPoints *p = QCThemeObjectNamed<TekKvXYZPoints>(QString::fromLatin1(e.Name));
        ASSERT_NE(p, nullptr) << e.Name;
        EXPECT_EQ(p->PointCount(), e.Points) << e.Name;
        EXPECT_EQ(p->PointColorField, QStringLiteral("OverlapCount")) << e.Name;
    }
    // A check without overlaps adds no object at all, rather than an empty point set.
    EXPECT_EQ(QCThemeObjectNamed<TekKvXYZPoints>(QStringLiteral("Base_XY_QC")), nullptr);
    // OverlapCount is the number of points at a position, 2 at both. Here the tables carry the
    // names without the "_QC" that the project objects have.
    EXPECT_EQ(QCThemeSql(saved, QStringLiteral("SELECT X, Y, OverlapCount FROM Across_XY ORDER BY ID;")),
              QStringLiteral("10.0|10.0|2\n20.0|20.0|2"));

    SaveAndReload(QStringLiteral("overlaps.kvmod"));
    for (const auto &e : expected) {
        TekKvXYZPoints *p = QCThemeObjectNamed<TekKvXYZPoints>(QString::fromLatin1(e.Name));
        ASSERT_NE(p, nullptr) << e.Name;
        // A reopened set may hold no points yet; RefreshData() is called then, before they are
        // counted.
        if (p->PointCount() == 0)
            p->RefreshData();
        EXPECT_EQ(p->PointCount(), e.Points) << e.Name;
        // chopped(3) removes "_QC", so "Top_XYZ_QC" must have the remark "Top_XYZ | ".
        EXPECT_EQ(p->Remark(), QString::fromLatin1(e.Name).chopped(3) + QStringLiteral(" | ")) << e.Name;
    }
}

// The upper surface at -2 m cuts the top off both models. M1 reaches 20 m down, leaving 18 m, of
// which the layer from 5 to 10 m counts: 5 / 18 = 27.777778 %. M2 keeps 10 - 2 = 8 m, but its 100
// ohm-m lies outside the range, so it gets a row with 0 instead of being left out.
TEST_F(QCThemeCommands, LayerModelQCWritesTheLayerQCTableBetweenTheSurfacesAndSurvivesReload)
{
    const QCThemeManagers managers;
    TekKvObject *root = TekKalvoraManager::Scene()->KvRootObject();
    // The class is created by name and comes back as a general object. The cast gives nullptr if
    // it is of another type, which the assertion stops before it is added to the project.
    auto *models = dynamic_cast<TekKvODVModels *>(CreateKvObjectByClassName(QStringLiteral("TekKvODVModels"), root));
    ASSERT_NE(models, nullptr);
    root->AddChild(models);
    models->SetDisplayName(QStringLiteral("Models"));
    // (top depth, bottom depth, resistivity) below the model's top at 0.
    const std::pair<const char *, std::vector<std::tuple<float, float, float>>> stacks[] = {
        {"M1", {{0, 5, 5}, {5, 10, 50}, {10, 20, 100}}}, {"M2", {{0, 10, 100}}}};
    double x = 10;
    for (const auto &[id, layers] : stacks) {
        // All properties of the stack are set before AddStack(), because std::move hands st over
        // there. Afterwards only the returned pointer may be used, and the layers are added
        // through it.
        auto st = models->CreateStack();
        st->SetIDStr(QString::fromLatin1(id));
        st->SetEasting(x);
        st->SetNorthing(x);
        st->SetElevation(0);
        x += 10;
        TekKvCylinderStack *stack = models->AddStack(std::move(st));
        for (const auto &[top, bottom, rho] : layers) {
            // static_cast does not check the type: it relies on a stack of TekKvODVModels making
            // ODV layers. The wells test below casts to the well type for the same reason.
            auto *info = static_cast<TekKvCylinderLayerODVInfo *>(stack->CylinderLayerInfos()->Add(stack));
            info->Top = top;
            info->Bottom = bottom;
            info->Rho = rho;
        }
    }
    // An upper surface at -2 m over the models.
    TGrid upper(TGridValueType::gvtSingle);
    // Nodes are 10 m apart from 0 to 50, so both models, at (10, 10) and (20, 20), stand on a node
    // inside the surface.
    upper.InitGrid(0, 0, 50, 50, 6, 6);
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i)
            upper.SetValue(i, j, -2);
    const QString upperFile = tmp.filePath(QStringLiteral("upper.grd"));
    upper.SaveSurferBinary7(upperFile);
    QString error;
    ASSERT_NE(CreateSurfaceFromGridFile(upperFile, QStringLiteral("Upper"), nullptr, &error), nullptr)
        << error.toStdString();
    main->KalvoraManager()->RefreshTree();
    const QString saved = tmp.filePath(QStringLiteral("layer qc.sqlite"));
    AnswerSaveAs(saved);

    QAction *command = kvtest::MenuCommand(*main, QStringLiteral("QC and Statistics"), QStringLiteral("aLayerModelQC"));
    ASSERT_TRUE(command && command->isEnabled()) << (command ? command->toolTip().toStdString() : "missing");
    QStringList refusals;
    answer = TModalResult::mrOk;
    kvtest::OnNextModal<TfrmWellQCWizard>([&](TfrmWellQCWizard *w) {
        ASSERT_TRUE(w->Wizard->GoNext());
        EXPECT_EQ(w->cbModels->currentText(), QStringLiteral("Models"));
        w->seMinRes->setValue(100);
        w->seMaxRes->setValue(50);
        EXPECT_FALSE(w->Wizard->GoNext());
        refusals << asked.value(asked.size() - 1);
        // 50 counts, 100 does not.
        w->seMinRes->setValue(50);
        w->seMaxRes->setValue(100);
        ASSERT_TRUE(w->Wizard->GoNext());
        w->chkUpper->setChecked(true);
        w->cbUpper->setCurrentText(QStringLiteral("Upper"));
        ASSERT_TRUE(w->Wizard->GoNext());
        w->Wizard->FinishButton()->click();
    });
    command->trigger();
    pump();
    EXPECT_EQ(refusals, QStringList{QStringLiteral("Minimum resistivity must be smaller than maximum resistivity.")});
    ASSERT_TRUE(QFileInfo::exists(saved)) << asked.join('|').toStdString();
    // M1: 18 m below the surface, its 5 m layer of 50 ohm-m counted; M2: 8 m, none.
    EXPECT_EQ(QCThemeSql(saved, QStringLiteral("SELECT PointID, ObjectID, X, Y, TotOverlap, round(PctOverlap, 6) FROM "
                                               "LayerQC ORDER BY PointID;")),
              QStringLiteral("1|M1|10.0|10.0|5.0|27.777778\n2|M2|20.0|20.0|0.0|0.0"));
    // The point set is named after the saved database without its suffix: "layer qc.sqlite" gives
    // "layer qc".
    TekKvXYZPoints *points = QCThemeObjectNamed<TekKvXYZPoints>(QStringLiteral("layer qc"));
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->PointCount(), 2);
    EXPECT_EQ(points->PointColorField, QStringLiteral("PctOverlap"));
    // Only the start of the remark and the surface's entry are compared; the text between them is
    // left open.
    EXPECT_TRUE(points->Remark().startsWith(QStringLiteral("Model QC from: Models | Resistivity min: 50 | ")))
        << points->Remark().toStdString();
    EXPECT_TRUE(points->Remark().contains(QStringLiteral("Upper Surface: Upper | ")));

    SaveAndReload(QStringLiteral("layerqc.kvmod"));
    TekKvXYZPoints *again = QCThemeObjectNamed<TekKvXYZPoints>(QStringLiteral("layer qc"));
    ASSERT_NE(again, nullptr);
    if (again->PointCount() == 0)
        again->RefreshData();
    EXPECT_EQ(again->PointCount(), 2);
}

// Both databases hold one point in each of three places: in the area, in the hole and outside.
// Replacing must remove d-in, bring in s-in and touch nothing else, while the backup still holds
// the three old points. The dialog's layout and its table list are checked on the way.
TEST_F(QCThemeCommands, InterpretationDatabasesToolOverwritesInsideTheAreaOnlyAfterABackup)
{
    TdmSpatiaLite::SetConnectRetryDelay(10);
    const QString src = tmp.filePath(QStringLiteral("source.sqlite"));
    const QString dst = tmp.filePath(QStringLiteral("destination.sqlite"));
    {
        TdmSpatiaLite dm;
        ASSERT_TRUE(dm.CreateInterpretationDBAndTables(src, {"Top", "Other"}, 25832));
    }
    {
        TdmSpatiaLite dm;
        ASSERT_TRUE(dm.CreateInterpretationDBAndTables(dst, {"Top"}, 25832));
        // The same name in another system is not offered.
        ASSERT_TRUE(dm.CreateInterpretationTable(dst, QStringLiteral("Other"), 4326, true));
    }
    // Source: new points inside the area, in the hole and outside; destination: old ones likewise.
    QCThemeSql(src, "BEGIN;"
                    "INSERT INTO Top (uid, z, xypoint) VALUES ('s-in', 1, MakePoint(15, 15, 25832));"
                    "INSERT INTO Top (uid, z, xypoint) VALUES ('s-hole', 1, MakePoint(52, 52, 25832));"
                    "INSERT INTO Top (uid, z, xypoint) VALUES ('s-out', 1, MakePoint(150, 150, 25832));"
                    "COMMIT;");
    QCThemeSql(dst, "BEGIN;"
                    "INSERT INTO Top (uid, z, xypoint) VALUES ('d-in', 2, MakePoint(20, 20, 25832));"
                    "INSERT INTO Top (uid, z, xypoint) VALUES ('d-hole', 2, MakePoint(51, 51, 25832));"
                    "INSERT INTO Top (uid, z, xypoint) VALUES ('d-out', 2, MakePoint(160, 160, 25832));"
                    "COMMIT;");
    // The hole lies within the area. Points at 15 and 20 are in the area only, those at 51 and 52
    // in both regions, and those at 150 and 160 in neither.
    AddRegion(QStringLiteral("Area"), {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    AddRegion(QStringLiteral("Hole"), {{45, 45}, {60, 45}, {60, 60}, {45, 60}});
    main->KalvoraManager()->RefreshTree();

    QAction *command = kvtest::MenuCommand(*main, QStringLiteral("DORMEK"), QStringLiteral("aInterpretDBsTool"));
    ASSERT_TRUE(command && command->isEnabled()) << (command ? command->toolTip().toStdString() : "missing");
    QStringList offered;
    QStringList refusals;
    answer = TModalResult::mrOk;
    std::vector<std::array<int, 4>> placements; // source, destination panel widths; button, group centres
    kvtest::OnNextModal<TfrmInterpretDBsToolWiev>([&](TfrmInterpretDBsToolWiev *d) {
        // Measured at two widths, so that panels of a fixed size cannot pass: the source panel has
        // to grow with the dialog.
        for (int width : {700, 1100}) {
            d->resize(width, d->height());
            // The new size reaches the child widgets only once the layout has been activated and
            // pending events handled; the positions read below would otherwise be the old ones.
            d->layout()->activate();
            QApplication::processEvents();
            const QWidget *source = d->findChild<QWidget *>(QStringLiteral("ledSourceDBPanel"));
            const QWidget *destination = d->findChild<QWidget *>(QStringLiteral("ledDestinationDBPanel"));
            ASSERT_TRUE(source && destination);
            // The button's geometry is given in its parent's coordinates, so it is compared with
            // the centre of the parent's own rect().
            const auto *group = qobject_cast<QWidget *>(d->bUpdateTables->parent());
            placements.push_back({source->width(), destination->width(), d->bUpdateTables->geometry().center().x(),
                                  group->rect().center().x()});
        }
        // One handler answers both file buttons, so it has to be set anew between the two clicks.
        AnswerSaveAs(src);
        d->bSourceDB->click();
        AnswerSaveAs(dst);
        d->bDestinationDB->click();
        d->chkSelectAll->setChecked(true);
        // Clicked after both files are chosen, because the list offers the tables that match
        // between them.
        d->bUpdateTables->click();
        for (int i = 0; i < d->cbbTables->count(); ++i)
            offered << d->cbbTables->item(i)->text();
        // The same file on both sides is refused.
        d->RadioButton1->setChecked(true);
        d->cbFromArea->setCurrentText(QStringLiteral("Area"));
        d->chkUseExcludeArea->setChecked(true);
        d->cbExcludeArea->setCurrentText(QStringLiteral("Hole"));
        // The destination's text is kept and put back after the refusal, so the replacement below
        // works on the right file.
        const QString dstText = d->ledDestinationDB->text();
        d->ledDestinationDB->setText(src);
        d->bExecute->click();
        refusals << asked.value(asked.size() - 1);
        d->ledDestinationDB->setText(dstText);
        // After this the first message is the backup's, which the checks after the command read as
        // asked[0].
        asked.clear();
        d->bBackupAndReplace->click();
        d->bCancel->click();
    });
    command->trigger();
    pump();
    // The two file panels share the width; "Update Matching Tables" stays centred.
    ASSERT_EQ(placements.size(), 2u);
    // The tolerance of 2 pixels leaves room for widths that do not divide evenly and for rounded
    // centres.
    for (const auto &p : placements) {
        EXPECT_LE(std::abs(p[0] - p[1]), 2) << p[0] << " " << p[1];
        EXPECT_LE(std::abs(p[2] - p[3]), 2) << p[2] << " " << p[3];
    }
    EXPECT_GT(placements[1][0], placements[0][0]);
    // SpatiaLite catalogues table names in lower case.
    EXPECT_EQ(offered, QStringList{QStringLiteral("top (25832)")});
    EXPECT_EQ(refusals, QStringList{QStringLiteral(
                            "Source and destination cannot be the same database. Please select different databases.")});
    ASSERT_GE(asked.size(), 2) << asked.join('|').toStdString();
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Backup created:\n"))) << asked[0].toStdString();
    // The message is the prefix followed by the backup's path, so everything after the prefix is
    // taken as the file name.
    const QString backup = asked[0].mid(QStringLiteral("Backup created:\n").size());
    EXPECT_TRUE(QFileInfo::exists(backup)) << backup.toStdString();
    // d-in is still in the backup, so the copy was made before the replacement. The inner ORDER BY
    // fixes the order in which the names are joined.
    EXPECT_EQ(QCThemeSql(backup, QStringLiteral("SELECT group_concat(uid) FROM (SELECT uid FROM Top ORDER BY uid);")),
              QStringLiteral("d-hole,d-in,d-out"));
    // Inside the area and outside the hole exactly the source's points; the rest untouched.
    EXPECT_EQ(QCThemeSql(dst, QStringLiteral("SELECT group_concat(uid) FROM (SELECT uid FROM Top ORDER BY uid);")),
              QStringLiteral("d-hole,d-out,s-in"))
        << asked.join('|').toStdString();
}

// W1 has sand from 0 to 2 and from 6 to 10 m, 6 of 10 m or 60 %. W2 has 4 of 8 m or 50 %, as its
// unknown code "XX" still counts towards the length. W3 is all sand but must be missing from the
// table.
TEST_F(QCThemeCommands, LayerModelQCOfWellsCountsTheChosenLithologiesInsideTheRegion)
{
    const QCThemeManagers managers;
    TekKvObject *root = TekKalvoraManager::Scene()->KvRootObject();
    auto *wells = dynamic_cast<TekKvWells *>(CreateKvObjectByClassName(QStringLiteral("TekKvWells"), root));
    ASSERT_NE(wells, nullptr);
    root->AddChild(wells);
    wells->SetDisplayName(QStringLiteral("Wells"));
    // The wizard lists a symbol as number, code and name joined by underscores, so this one is
    // picked below as "1_SAND_Sand".
    wells->Symbols()->AddNew(1, QStringLiteral("SAND"), QStringLiteral("Sand"), clYellow);
    wells->Symbols()->AddNew(2, QStringLiteral("CLAY"), QStringLiteral("Clay"), clGray);
    // (top depth, bottom depth, code): codes in any case; "XX" is in no symbol.
    const std::pair<const char *, std::vector<std::tuple<float, float, const char *>>> stacks[] = {
        {"W1", {{0, 2, "sand"}, {2, 6, "CLAY"}, {6, 10, "Sand"}}},
        {"W2", {{0, 4, "XX"}, {4, 8, "SAND"}}},
        {"W3", {{0, 10, "SAND"}}}};
    // The wells stand at x = 10, 20 and 30 with y = 10; the region ends at x = 25, between W2 and
    // W3.
    double x = 10;
    for (const auto &[id, layers] : stacks) {
        auto st = wells->CreateStack();
        st->SetIDStr(QString::fromLatin1(id));
        st->SetEasting(x);
        st->SetNorthing(10);
        st->SetElevation(5);
        x += 10;
        TekKvCylinderStack *stack = wells->AddStack(std::move(st));
        for (const auto &[top, bottom, code] : layers) {
            auto *info = static_cast<TekKvCylinderLayerWellInfo *>(stack->CylinderLayerInfos()->Add(stack));
            info->Top = top;
            info->Bottom = bottom;
            info->SetCode(QString::fromLatin1(code));
        }
    }
    // W3 lies outside the region.
    AddRegion(QStringLiteral("Two wells"), {{0, 0}, {25, 0}, {25, 20}, {0, 20}});
    main->KalvoraManager()->RefreshTree();
    const QString saved = tmp.filePath(QStringLiteral("wells qc.sqlite"));
    AnswerSaveAs(saved);

    QAction *command = kvtest::MenuCommand(*main, QStringLiteral("QC and Statistics"), QStringLiteral("aLayerModelQC"));
    ASSERT_TRUE(command && command->isEnabled());
    QStringList refusals;
    answer = TModalResult::mrOk;
    kvtest::OnNextModal<TfrmWellQCWizard>([&](TfrmWellQCWizard *w) {
        ASSERT_TRUE(w->Wizard->GoNext());
        // Wells and no 1D models in the project: wells are the choice offered.
        EXPECT_TRUE(w->rbWells->isChecked());
        w->cbWells->setCurrentText(QStringLiteral("Wells"));
        // Without a chosen lithology the page is refused and stays open, so the selection can be
        // made and GoNext() repeated.
        EXPECT_FALSE(w->Wizard->GoNext());
        refusals << asked.value(asked.size() - 1);
        w->FLithologies->AddSelected({QStringLiteral("1_SAND_Sand")});
        ASSERT_TRUE(w->Wizard->GoNext());
        w->chkRegion->setChecked(true);
        w->cbRegion->setCurrentText(QStringLiteral("Two wells"));
        ASSERT_TRUE(w->Wizard->GoNext());
        w->Wizard->FinishButton()->click();
    });
    command->trigger();
    pump();
    EXPECT_EQ(refusals, QStringList{QStringLiteral("Please select at least one lithology.")});
    ASSERT_TRUE(QFileInfo::exists(saved)) << asked.join('|').toStdString();
    EXPECT_EQ(
        QCThemeSql(saved, QStringLiteral("SELECT ObjectID, TotOverlap, PctOverlap FROM LayerQC ORDER BY PointID;")),
        QStringLiteral("W1|6.0|60.0\nW2|4.0|50.0"));
    TekKvXYZPoints *points = QCThemeObjectNamed<TekKvXYZPoints>(QStringLiteral("wells qc"));
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->LabelField, QStringLiteral("ObjectID"));
    EXPECT_TRUE(points->ProLabelVisible);
    // The whole remark is compared, so it also shows that no entry appears for the upper surface,
    // which was not chosen here.
    EXPECT_EQ(points->Remark(),
              QStringLiteral("Well QC from: Wells | Lithologies: 1_SAND_Sand | Region: Two wells | "));
}

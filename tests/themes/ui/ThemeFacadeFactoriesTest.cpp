// What a theme puts into the project through the facade factories: 3D grid
// datasets and objects read at once or left disabled, the source file picked
// by the user, and the pie-chart and coloured point layers of a map; each
// survives saving the project and loading it again.
#include "SceneObjectFixtures.h"

#include "TestAnswers.h"
#include "ekThemeFacade.h"
#include "ekThemePointPersister.h"
#include "kvBaseProject.h"
#include "kvCacheManager.h"
#include "kvDatasetInfo.h"
#include "kvDatasetManager.h"
#include "kvDatasetsInProgram.h"
#include "kvFilerEditor.h"
#include "kvGis.h"
#include "kvGrid3D.h"
#include "kvKalvoraSettings.h"
#include "kvMap.h"
#include "kvMapLayer.h"
#include "kvSource.h"
#include "kvSceneUiWidgets.h"
#include "kvSourcesInProgram.h"
#include "kvUserQuestion.h"
#include "kvXYZPoints.h"
#include "qmColorScale.h"
#include "qmGrid.h"
#include "qmSymbols.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The program's managers, classes and base project, as its start-up makes them.
class ThemeFacadeProject : public ::testing::Test
{
protected:
    // The managers are installed before anything else because later steps go through them: the
    // cache folder at the end is set on the dataset manager's own cache manager.
    void SetUp() override
    {
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
        RegisterBaseKvObjectClasses();
        RegisterGrid3DKvObjectClasses();
        RegisterXYZPointsKvObjectClasses();
        RegisterMapKvObjectClasses();
        // The extent runs 999000 to 1002000 east, 1999000 to 2002000 north and -200 to 100 in
        // elevation, so the grid and the points used below, all near (1000000, 2000000), lie well
        // inside it.
        CreateBaseProject(Fx.Scene.get(), true, false, false, false, false, true,
                          TqmExtent(999000, 1002000, 1999000, 2002000, -200, 100));
        // Cached data goes to the temporary folder, which is deleted with the fixture, and no test
        // finds the cache of another.
        KalvoraDatasetManager()->CacheManager()->SetCacheFolder(Dir.path());
    }
    // Takes down in the reverse order of SetUp: the scene objects go while the sources and
    // datasets they refer to by name still exist. The project settings are reset last because they
    // are shared by the whole program and would carry a changed extent into the next test.
    void TearDown() override
    {
        DeleteAllSceneObjects(Fx.Scene.get());
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
        ResetProjectSettings();
    }

    // A GRD3 file of 4 x 3 x 2 nodes from (1000000, 2000000, -100).
    QString WriteFacadeGrid3D(const QString &AName)
    {
        TGrid g(TGridValueType::gvtSingle);
        // Start corner, end corner, then node counts. The sizes fit a spacing of 10 each way: 30 /
        // (4 - 1), 20 / (3 - 1) and 10 / (2 - 1).
        g.InitGrid(1000000, 2000000, -100, 1000030, 2000020, -90, 4, 3, 2, TGridValueType::gvtSingle);
        // Each node gets its running number, i fastest and k slowest, so the values run without
        // repeats from 0 to 3 + 4 * 2 + 12 * 1 = 23.
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 4; ++i)
                    g.SetValue(i, j, k, i + 4 * j + 12 * k);
        g.UpdateValueProperties();
        const QString file = Dir.filePath(AName);
        g.SaveGRD3Binary(file);
        return file;
    }

    // Saves the project and loads it into an emptied scene.
    void SaveAndReload()
    {
        // An ASSERT in here ends only this helper and not the test that called it, so a caller
        // still has to check that the objects it looks up afterwards are there.
        TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
        const QString project = Dir.filePath(QStringLiteral("facade.kvmod"));
        ASSERT_TRUE(filer->Save(project, false)) << filer->LastError().toStdString();
        // Emptying the scene makes sure that what is found later came from the file. Pointers to
        // scene objects taken before this call must not be used after it; look the objects up by
        // name again.
        DeleteAllSceneObjects(Fx.Scene.get());
        ASSERT_TRUE(filer->Load(project)) << filer->LastError().toStdString();
    }

    // Puts a map under the scene's map root. The name is taken as given, even when it differs from
    // another map's only in case, which the layer test relies on. The parent keeps the map;
    // callers do not delete it.
    TekKvMap *AddFacadeMap(const QString &AName)
    {
        auto *maps = static_cast<TekKvObject *>(Fx.Scene->KvRootMap());
        auto *map = new TekKvMap(maps);
        maps->AddChild(map);
        map->SetSilentDisplayName(AName);
        return map;
    }

    // Answers message boxes with OK, so that no test waits for a user, and keeps their texts,
    // which the tests print when a reload goes wrong. Being the first member it is destroyed last,
    // after the scene.
    kvtest::TAnswers Answers{TModalResult::mrOk};
    scenetest::SceneFixture Fx;
    QTemporaryDir Dir;
};

// The scene's windows, counting the main window's command refreshes asked for.
class FacadeCountingSceneUi : public TekKvSceneWidgets
{
public:
    // Replaces the inherited behaviour with a plain count.
    void PostCommandStateUpdate() override { ++Posted; }
    int Posted = 0;
};

// Finds a grid object again after a reload, when older pointers are gone. The comparison is exact,
// case included; the first match wins and null means that there is none.
TekKvGrid3D *FacadeGrid3DNamed(const QString &AName)
{
    for (TekKvGrid3D *g : TekKalvoraManager::GetKvObjectsOf<TekKvGrid3D>())
        if (g->DisplayName() == AName)
            return g;
    return nullptr;
}

} // namespace

TEST_F(ThemeFacadeProject, Grid3DObjectsReadAtOnceOrLeftDisabledAndSurviveReload)
{
    const QString file = WriteFacadeGrid3D(QStringLiteral("result.grd3"));
    // Starts as true, so the false expected below must have been set by the factory.
    bool existing = true;
    TekKvSource *source = TFacadeSourceFactory().GetLocalDataSource(file, existing);
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(existing);
    // The factory was given only the path, so the sub type is its own finding.
    EXPECT_EQ(source->SourceSubType(), TekKvSourceSubType::sstFileGRD3);

    // Dataset names are made unique.
    TFacadeDatasetFactory datasets;
    TekKvDataset *first = datasets.GetDataset3DGrid(QStringLiteral("Result"), source);
    TekKvDataset *second = datasets.GetDataset3DGrid(QStringLiteral("Result"), source);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The factory adds "_3D Grid" to the name it gets, and a name already taken gets a number
    // behind that: "Result" gives "Result_3D Grid" and then "Result_3D Grid1". Objects must use
    // the name of the returned dataset and not the one passed in.
    EXPECT_EQ(first->DatasetName(), QStringLiteral("Result_3D Grid"));
    EXPECT_EQ(second->DatasetName(), QStringLiteral("Result_3D Grid1"));
    EXPECT_EQ(first->SourceName(), source->SourceName());
    // Without a source no dataset is returned.
    EXPECT_EQ(datasets.GetDataset3DGrid(QStringLiteral("None"), nullptr), nullptr);

    TqmSymbols symbols;
    symbols.AddNew(3, QStringLiteral("S"), QStringLiteral("Sand"), clRed);
    TqmColorScale scale;
    scale.InitPredefined(QStringLiteral("Terrain 0-175 (blue sea)"));
    FacadeCountingSceneUi ui;
    // The counting windows live on the stack of this test, so the previous ones are put back
    // before the first ASSERT that could leave the test early.
    IekKvSceneUi *previousUi = SetSceneUi(&ui);
    TFacadeObjectFactory objects;
    // The two calls take opposite paths. This one leaves the group name empty, passes symbols and
    // a scale and asks for the data at once; the next names a group that does not exist, passes
    // null for both and leaves the data unread.
    TekKvGrid3D *loaded = objects.Add3DGridObject(QString(), QStringLiteral("Result"), first->DatasetName(),
                                                  QStringLiteral("from the theme"), &symbols, &scale, true);
    TekKvGrid3D *later = objects.Add3DGridObject(QStringLiteral("Theme results"), QStringLiteral("Later"),
                                                 second->DatasetName(), QString(), nullptr, nullptr, false);
    SetSceneUi(previousUi);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(later, nullptr);
    // The main window is asked to refresh its commands for each new object.
    EXPECT_EQ(ui.Posted, 2);

    // The default group, appended last; a named group is made when missing.
    auto *group = dynamic_cast<TekKvObject *>(loaded->Parent());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->DisplayName(), QStringLiteral("3D Grids"));
    EXPECT_EQ(group->Children(group->Count() - 1), loaded);
    auto *made = dynamic_cast<TekKvObject *>(later->Parent());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->DisplayName(), QStringLiteral("Theme results"));
    EXPECT_EQ(made->Parent(), Fx.Scene->KvRootObject());

    EXPECT_TRUE(loaded->Enabled());
    ASSERT_NE(loaded->Grid(), nullptr);
    // 4 * 3 * 2 nodes, the whole file.
    EXPECT_EQ(loaded->Grid()->NumNodes(), 24);
    EXPECT_FALSE(loaded->NodePointsVisible());
    EXPECT_EQ(loaded->Remark(), QStringLiteral("from the theme"));
    EXPECT_EQ(loaded->Symbols()->Count(), 1);
    EXPECT_FALSE(later->Enabled());
    // Either no grid at all or one without nodes counts as not read.
    EXPECT_TRUE(later->Grid() == nullptr || later->Grid()->NumNodes() == 0);

    SaveAndReload();
    TekKvGrid3D *back = FacadeGrid3DNamed(QStringLiteral("Result"));
    TekKvGrid3D *backLater = FacadeGrid3DNamed(QStringLiteral("Later"));
    ASSERT_NE(back, nullptr) << Answers.Texts.join(QLatin1Char('|')).toStdString();
    ASSERT_NE(backLater, nullptr);
    EXPECT_EQ(back->GridDatasetName(), QStringLiteral("Result_3D Grid"));
    EXPECT_EQ(back->Remark(), QStringLiteral("from the theme"));
    EXPECT_FALSE(back->NodePointsVisible());
    ASSERT_NE(back->Grid(), nullptr);
    EXPECT_EQ(back->Grid()->NumNodes(), 24);
    EXPECT_FALSE(backLater->Enabled());
    // The disabled object keeps the link to its dataset through the reload although its grid was
    // never read.
    EXPECT_EQ(backLater->GridDatasetName(), QStringLiteral("Result_3D Grid1"));
    EXPECT_NE(KalvoraDatasetManager()->GetDataset(QStringLiteral("Result_3D Grid1")), nullptr);
}

TEST_F(ThemeFacadeProject, PickedSourceFileBecomesTheSubSource)
{
    const QString csv = Dir.filePath(QStringLiteral("picked.csv"));
    const QString other = Dir.filePath(QStringLiteral("picked.xyz"));
    // Both files hold the same text, so only the extension can make the difference between them.
    for (const QString &f : {csv, other}) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("X;Y;Z\r\n1;2;3\r\n");
    }
    struct PickCase
    {
        const char *What;
        QString Answer; // empty: the dialog is cancelled
        QString SourceName;
        bool SourceMade;
    };
    const PickCase cases[] = {
        {"cancelled", QString(), QStringLiteral("kept"), false},
        {"a CSV file", csv, QStringLiteral("picked.csv"), true},
        {"the same file again", csv, QStringLiteral("picked.csv"), true},
        {"a file that gives no source", other, QString(), false},
    };
    // Declared outside the loop: they keep what the last question offered, for the checks at the
    // end.
    QStringList filters;
    int filterIndex = 0;
    for (const PickCase &c : cases) {
        const QString answer = c.Answer;
        // Stands in for the file dialog. Returning false means cancelled, and the handler that was
        // set before comes back as the result, to be restored in the same round.
        TFileNameHandler previous = SetFileNameUi([&filters, &filterIndex, answer](TFileNameQuestion &AQuestion) {
            filters = AQuestion.NameFilters;
            filterIndex = AQuestion.FilterIndex;
            AQuestion.FileName = answer;
            return !answer.isEmpty();
        });
        TekKvSubSourceInfo info;
        // A name set beforehand tells the outcomes apart: cancelling leaves "kept", a usable file
        // replaces it and a file that gives no source empties it.
        info.SourceName = QStringLiteral("kept");
        TekKvSource *source = nullptr;
        bool existing = false;
        // The result is true in all four cases, also after a cancel, so a caller has to look at
        // the source pointer to learn whether there is one.
        EXPECT_TRUE(TFacadeSourceFactory().SelectSourceFile(info, source, existing)) << c.What;
        SetFileNameUi(previous);
        EXPECT_EQ(info.SourceName, c.SourceName) << c.What;
        EXPECT_EQ(source != nullptr, c.SourceMade) << c.What;
    }
    // Two of the four rounds picked picked.csv and share one source; the cancelled round and the
    // .xyz file added none.
    EXPECT_EQ(KalvoraSourceManager()->Count(), 1);
    ASSERT_EQ(filters.size(), 4);
    EXPECT_TRUE(filters[0].startsWith(QLatin1String("CSV File")));
    EXPECT_TRUE(filters[3].startsWith(QLatin1String("All Supported Files")));
    // The filter index counts from 1, so 4 is the last entry, filters[3].
    EXPECT_EQ(filterIndex, 4);
}

TEST_F(ThemeFacadeProject, PieChartAndValueColouredPointLayersSurviveReload)
{
    ProjectSettings()->SceneExtent() = TqmExtent(999000, 1002000, 1999000, 2002000, -200, 100);
    const QString file = Dir.filePath(QStringLiteral("levels.csv"));
    TCSVPointThemePersister out(file, QString(), QStringLiteral("Levels"), "X", "Y", "Z", "Z_STD", "V", "V_STD", false,
                                999999);
    // Initialize, the points, then Persist: the point object is asked for only after that. The
    // value 999999 marks an undefined number, here the Z_STD of the first point and the V_STD of
    // the second.
    out.Initialize();
    out.AddPoint(1000000, 2000000, -12.25, 999999, 3, 0.5);
    out.AddPoint(1000010, 2000020, 4, 1, 1, 999999);
    out.Persist();
    TekKvXYZPoints *points = out.PointObject();
    ASSERT_NE(points, nullptr);
    const QString dataset = points->DatasetName();

    // Two maps whose names differ only in case. "Result" is merely the start of the name and
    // "RESULT MAP" matches neither in case, so both calls with them must return null.
    TekKvMap *map = AddFacadeMap(QStringLiteral("Result Map"));
    AddFacadeMap(QStringLiteral("result map"));
    TFacadeMapFactory maps;
    // No map of that exact name: nothing is added anywhere.
    EXPECT_EQ(maps.AddXYZPointDatesetMapLayerPieChart(dataset, QStringLiteral("Result"), QStringLiteral("V;V_STD"),
                                                      QStringLiteral("Value;Spread"), QStringLiteral("Z"), 2),
              nullptr);
    EXPECT_EQ(maps.AddXYZPointObjectMapLayer(points, QStringLiteral("RESULT MAP"), 5, 0, 10), nullptr);
    for (TekKvMap *m : TekKalvoraManager::GetKvObjectsOf<TekKvMap>())
        EXPECT_EQ(m->Layers()->Count(), 0) << m->DisplayName().toStdString();

    TekKvMapLayer *pie =
        maps.AddXYZPointDatesetMapLayerPieChart(dataset, QStringLiteral("Result Map"), QStringLiteral("V;V_STD"),
                                                QStringLiteral("Value;Spread"), QStringLiteral("Z"), 2);
    TekKvMapLayer *coloured = maps.AddXYZPointObjectMapLayer(points, QStringLiteral("Result Map"), 5, 0.5, 9.5);
    ASSERT_NE(pie, nullptr);
    ASSERT_NE(coloured, nullptr);
    // Both layers are on the map of the exact spelling.
    ASSERT_EQ(map->Layers()->Count(), 2);
    ASSERT_NE(pie->GISLayer(), nullptr);
    ASSERT_NE(coloured->GISLayer(), nullptr);

    // The same checks run on the fresh layer and on the reloaded one, so a parameter lost in the
    // project file shows up as a difference between the two runs.
    auto checkPie = [](const TkvGisParams &p) {
        EXPECT_EQ(p.ChartRender, QStringLiteral("::V;V_STD"));
        EXPECT_EQ(p.ChartValues, QStringLiteral("::V;V_STD"));
        EXPECT_EQ(p.ChartLegend, QStringLiteral("::Value;Spread"));
        EXPECT_TRUE(p.ChartShowLegend);
        EXPECT_EQ(p.LabelField, QStringLiteral("Z"));
        EXPECT_EQ(p.LabelColor, QColor(Qt::white));
        // The position is stored as a bit: the 2 passed to the factory becomes 1 << 2 = 4.
        EXPECT_EQ(p.LabelPositions, 1u << 2);
    };
    auto checkColoured = [](const TkvGisParams &p) {
        EXPECT_EQ(p.RenderExpression, QStringLiteral("ValueColor"));
        EXPECT_EQ(p.RenderZones, 5);
        EXPECT_EQ(p.RenderDefaultColor, QColor(225, 225, 191));
        EXPECT_EQ(p.RenderStartColor, QColor(255, 255, 191));
        EXPECT_EQ(p.RenderEndColor, QColor(99, 52, 52));
        EXPECT_DOUBLE_EQ(p.RenderMin, 0.5);
        EXPECT_DOUBLE_EQ(p.RenderMax, 9.5);
    };
    checkPie(pie->GISLayer()->Params);
    checkColoured(coloured->GISLayer()->Params);
    // Only the pie layer has a chart expression, which is also how the two are told apart after
    // loading.
    EXPECT_TRUE(coloured->GISLayer()->Params.ChartRender.isEmpty());

    SaveAndReload();
    TekKvMap *back = TObjHandlingUtils::GetMap(QStringLiteral("Result Map"));
    ASSERT_NE(back, nullptr) << Answers.Texts.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(back->Layers()->Count(), 2);
    TkvGisLayer *backPie = back->Layers()->Items(0)->GISLayer();
    TkvGisLayer *backColoured = back->Layers()->Items(1)->GISLayer();
    ASSERT_NE(backPie, nullptr);
    ASSERT_NE(backColoured, nullptr);
    // The order of the layers in the loaded map is not part of what is tested, so they are swapped
    // when the coloured one comes first.
    if (backPie->Params.ChartRender.isEmpty())
        std::swap(backPie, backColoured);
    checkPie(backPie->Params);
    checkColoured(backColoured->Params);
}

// "Add Layer..." of the map window: the add-layer wizard makes a layer of a
// grid dataset (a Surfer grid written by gdal_translate) and layers of scene
// objects (a profile and a region), and says what is missing.
#include "../scene/SceneObjectFixtures.h"
#include "MapTestSupport.h"

#include "TestAnswers.h"
#include "kvBaseProject.h"
#include "kvCacheManager.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvFenceProfile.h"
#include "kvFenceRegion.h"
#include "kvMap.h"
#include "kvMapAddLayerWizard.h"
#include "kvMapLayer.h"
#include "kvMapWindow.h"
#include "kvSource.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <map>

using namespace maptest;

namespace {

// Plays the user's part on the add-layer wizard once it is shown.
void AnswerAddLayerWizard(std::function<void(TfKvMapAddLayerWizard &)> AAnswer, int ATries = 3000)
{
    QTimer::singleShot(10, qApp, [AAnswer = std::move(AAnswer), ATries]() mutable {
        if (auto *w = qobject_cast<TfKvMapAddLayerWizard *>(QApplication::activeModalWidget())) {
            AAnswer(*w);
            return;
        }
        if (ATries > 0)
            AnswerAddLayerWizard(std::move(AAnswer), ATries - 1);
    });
}

QStringList AddLayerWizardRows(const QListWidget *AList)
{
    QStringList r;
    for (int i = 0; i < AList->count(); ++i)
        r << AList->item(i)->text();
    return r;
}

class MapAddLayerWizard : public ::testing::Test
{
protected:
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    QTemporaryDir dir;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    TekKvMap *map = nullptr;
    TfKvMapWindow *window = nullptr;

    void SetUp() override
    {
        if (!haveGdalTools())
            GTEST_SKIP() << "GDAL command line tools are not installed";
        RegisterBaseKvObjectClasses();
        RegisterDatasetClasses();
        RegisterMapWindowFactory();
        CreateBaseProject(fx.Scene.get(), true, false, false, false, false, true,
                          TqmExtent(499000, 503000, 6199000, 6203000));
        datasets.CacheManager()->SetCacheFolder(dir.path());
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
        TekKvSource *s = sources.AddNewSource(TekKvSourceType::stFile);
        s->SetSourceName(QStringLiteral("Depth file"));
        s->SetSourceSubType(TekKvSourceSubType::sstFileGRD);
        s->SetSource(writeSurferGrid(dir.path(), 20, 10, 500000, 6200000, 25));
        auto ds = std::make_unique<TekKvDatasetGrid>();
        ds->SetDatasetName(QStringLiteral("Depth"));
        ds->SetSourceName(QStringLiteral("Depth file"));
        datasets.Add(std::move(ds));
        AddFence<TekKvFenceProfile>(QStringLiteral("Section"), {{500000, 6200000}, {501000, 6200500}});
        AddFence<TekKvFenceRegion>(QStringLiteral("Pit"), {{500100, 6200100}, {500400, 6200100}, {500400, 6200300}});
        TekKvRootMap *maps = fx.Scene->KvRootMap();
        map = new TekKvMap(maps);
        maps->AddChild(map);
        map->SetDisplayName(QStringLiteral("Map"));
        map->CacheManager()->SetCacheFolder(dir.path());
        map->SetIsNewObject(true);
        map->SetVisible(true);
        window = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        SetKvMapWindowFactory(nullptr);
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
    }
    template <class T>
    T *AddFence(const QString &AName, const std::vector<std::pair<double, double>> &ANodes,
                TekKvObject *AParent = nullptr)
    {
        auto *root = AParent ? AParent : static_cast<TekKvObject *>(fx.Scene->KvRootObject());
        auto *f = new T(root);
        root->AddChild(f);
        f->SetDisplayName(AName);
        TqmCoords c;
        for (const auto &[x, y] : ANodes)
            c.AddNew(x, y, 0);
        f->SetNodes(c);
        return f;
    }
    TekKvObject *Group(const QString &AName) const
    {
        TekKvObject *root = fx.Scene->KvRootObject();
        for (int i = 0; i < root->Count(); ++i)
            if (auto *o = dynamic_cast<TekKvObject *>(root->Children(i)); o && o->DisplayName() == AName)
                return o;
        return nullptr;
    }
    QAction *AddLayer() const { return window->Action(QStringLiteral("aAddLayer")); }
};

} // namespace

TEST_F(MapAddLayerWizard, DatasetAndObjectLayersThroughTheAddLayerCommand)
{
    ASSERT_TRUE(AddLayer()->isEnabled());
    // A dataset layer of the grid.
    QStringList offered;
    bool colorScaleOffered = false, sliceOffered = true;
    AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
        EXPECT_TRUE(w.rbTypeObjectBased->isChecked()) << "the wizard starts on object based layers";
        w.rbTypeDatasetBased->click();
        offered = AddLayerWizardRows(w.lbDatasets);
        EXPECT_FALSE(w.bColorScale->isEnabled()) << "no dataset chosen";
        w.lbDatasets->setCurrentRow(0);
        // A 2D grid: its colour scale may be chosen; no slice and no time step.
        colorScaleOffered = w.bColorScale->isEnabled();
        sliceOffered = w.se3DGridSlice->isEnabled() || w.seTimeStep->isEnabled();
        w.findChild<QPushButton *>(QStringLiteral("bFinish"))->click();
    });
    AddLayer()->trigger();
    EXPECT_EQ(offered, QStringList{QStringLiteral("Depth")});
    EXPECT_TRUE(colorScaleOffered);
    EXPECT_FALSE(sliceOffered);
    ASSERT_EQ(map->Layers()->Count(), 1) << answers.Texts.join(u'\n').toStdString();
    TekKvMapLayer *grid = map->Layers()->Items(0);
    EXPECT_EQ(grid->MapLayerBase(), TekKvMapLayerBase::mlbDataset);
    EXPECT_EQ(grid->DatasetName(), QStringLiteral("Depth"));
    ASSERT_NE(grid->GISLayer(), nullptr);
    // The layer covers the grid where gdalinfo puts its corners.
    const QString info = run(QStringLiteral("gdalinfo"), {sources.Items(0)->Source()});
    const QRegularExpressionMatch ll =
        QRegularExpression(QStringLiteral("Lower Left\\s*\\(\\s*([-0-9.]+),\\s*([-0-9.]+)\\)")).match(info);
    const QRegularExpressionMatch ur =
        QRegularExpression(QStringLiteral("Upper Right\\s*\\(\\s*([-0-9.]+),\\s*([-0-9.]+)\\)")).match(info);
    ASSERT_TRUE(ll.hasMatch() && ur.hasMatch()) << info.toStdString();
    const TkvGisExtent e = grid->GISLayer()->Extent();
    EXPECT_NEAR(e.XMin, ll.captured(1).toDouble(), 1e-6);
    EXPECT_NEAR(e.YMin, ll.captured(2).toDouble(), 1e-6);
    EXPECT_NEAR(e.XMax, ur.captured(1).toDouble(), 1e-6);
    EXPECT_NEAR(e.YMax, ur.captured(2).toDouble(), 1e-6);

    // Object layers of the profile and the region; a ticked object is made
    // once, and the objects that have a layer are no longer offered.
    QStringList objects;
    AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
        objects = AddLayerWizardRows(w.clbObjects);
        for (int i = 0; i < w.clbObjects->count(); ++i)
            w.clbObjects->item(i)->setCheckState(Qt::Checked);
        w.findChild<QPushButton *>(QStringLiteral("bFinish"))->click();
    });
    AddLayer()->trigger();
    EXPECT_EQ(objects, QStringList({"Pit (Region)", "Section (Single Profile)"}));
    ASSERT_EQ(map->Layers()->Count(), 3);
    std::map<QString, TkvGisShapeType> shapes;
    for (int i = 1; i < 3; ++i) {
        TekKvMapLayer *l = map->Layers()->Items(i);
        EXPECT_EQ(l->MapLayerBase(), TekKvMapLayerBase::mlbObject);
        auto *v = dynamic_cast<TkvGisLayerVector *>(l->GISLayer());
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->ShapeCount(), 1);
        shapes[l->ObjectDisplayName()] = v->Shape(0)->ShapeType;
    }
    EXPECT_EQ(shapes[QStringLiteral("Section")], TkvGisShapeType::stArc);
    EXPECT_EQ(shapes[QStringLiteral("Pit")], TkvGisShapeType::stPolygon);

    AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
        objects = AddLayerWizardRows(w.clbObjects);
        w.reject();
    });
    AddLayer()->trigger();
    EXPECT_EQ(objects, QStringList()) << "both objects are on the map already";
    EXPECT_EQ(map->Layers()->Count(), 3);
}

TEST_F(MapAddLayerWizard, FinishSaysWhatIsMissingAndMakesNothing)
{
    struct Case
    {
        const char *Type;
        QString Message;
    } cases[] = {
        {"rbTypeObjectBased", QStringLiteral("No object selected!")},
        {"rbTypeDatasetBased", QStringLiteral("No dataset selected!")},
        {"rbTypeExternal", QStringLiteral("Invalid file name!")},
        {"rbTypeWeb", QStringLiteral("Web service URL is missing!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Type);
        answers.Texts.clear();
        bool stayed = false;
        QString summary;
        AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
            w.findChild<QRadioButton *>(QString::fromLatin1(c.Type))->click();
            summary = w.mFinish->toPlainText();
            w.findChild<QPushButton *>(QStringLiteral("bFinish"))->click();
            stayed = w.isVisible();
            w.reject();
        });
        AddLayer()->trigger();
        EXPECT_TRUE(stayed);
        EXPECT_EQ(summary, c.Message);
        EXPECT_EQ(answers.Texts, QStringList{c.Message + u'\n'});
        EXPECT_EQ(map->Layers()->Count(), 0);
    }
    // A dataset whose name a layer has already cannot be added again.
    ASSERT_NE(map->CreateLayerDataset(QStringLiteral("Depth")), nullptr);
    answers.Texts.clear();
    AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
        w.rbTypeDatasetBased->click();
        w.lbDatasets->setCurrentRow(0);
        w.findChild<QPushButton *>(QStringLiteral("bFinish"))->click();
        w.reject();
    });
    AddLayer()->trigger();
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Layer already exists: Depth\n")});
    EXPECT_EQ(map->Layers()->Count(), 1);
}

TEST_F(MapAddLayerWizard, AProfileGroupIsOneLayerOfLabelledLinesThatFollowsItsProfiles)
{
    TekKvObject *group = Group(QStringLiteral("Profiles"));
    ASSERT_NE(group, nullptr);
    auto *north = AddFence<TekKvFenceProfile>(QStringLiteral("North"), {{500000, 6201000}, {501000, 6201000}}, group);
    AddFence<TekKvFenceProfile>(QStringLiteral("South"), {{500000, 6199500}, {500500, 6199800}, {501000, 6199500}},
                                group);
    AddFence<TekKvFenceRegion>(QStringLiteral("Not a profile"), {{500000, 6200000}, {500100, 6200000}}, group);
    // North shown alone first: the group's layer takes its place.
    ASSERT_NE(map->CreateLayerObject(north), nullptr);
    QStringList objects;
    AnswerAddLayerWizard([&](TfKvMapAddLayerWizard &w) {
        objects = AddLayerWizardRows(w.clbObjects);
        for (int i = 0; i < w.clbObjects->count(); ++i)
            if (w.clbObjects->item(i)->text() == QStringLiteral("Profiles (Profile Group)"))
                w.clbObjects->item(i)->setCheckState(Qt::Checked);
        w.findChild<QPushButton *>(QStringLiteral("bFinish"))->click();
    });
    AddLayer()->trigger();
    EXPECT_TRUE(objects.contains(QStringLiteral("Profiles (Profile Group)"))) << objects.join(u',').toStdString();
    EXPECT_FALSE(objects.contains(QStringLiteral("North (Single Profile)"))) << "group members come with the group";
    ASSERT_EQ(map->Layers()->Count(), 1) << "the single layer of North is replaced";
    TekKvMapLayer *layer = map->Layers()->Items(0);
    EXPECT_EQ(layer->ClassName(), QStringLiteral("TekKvMapLayerVectorProfiles"));
    const auto lines = [&] {
        std::map<QString, int> r;
        auto *v = dynamic_cast<TkvGisLayerVector *>(layer->GISLayer());
        if (!v)
            return r;
        for (int i = 0; i < v->ShapeCount(); ++i) {
            EXPECT_EQ(v->Shape(i)->ShapeType, TkvGisShapeType::stArc);
            r[v->GetField(v->Shape(i), QStringLiteral("ID")).toString()] = int(v->Shape(i)->Points.size());
        }
        return r;
    };
    EXPECT_EQ(lines(), (std::map<QString, int>{{"North", 2}, {"South", 3}}));
    EXPECT_TRUE(layer->Editable());
    // A new node of a profile of the group redraws its line.
    TqmCoords nodes;
    for (const auto &[x, y] :
         {std::pair{500000.0, 6201000.0}, std::pair{500500.0, 6201200.0}, std::pair{501000.0, 6201000.0}})
        nodes.AddNew(x, y, 0);
    north->SetNodes(nodes);
    map->ObjectChanged(north);
    EXPECT_EQ(lines(), (std::map<QString, int>{{"North", 3}, {"South", 3}}));
}

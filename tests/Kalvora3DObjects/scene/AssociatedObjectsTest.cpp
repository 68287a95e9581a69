// Surfaces, the point sets interpolated into them, the solid layers built on
// them and the map layers showing the point sets: which objects belong
// together, their colours, and the points an object gives to a chart.
#include "SceneObjectFixtures.h"
#include "TestAnswers.h"

#include "chart/kvChartSeries.h"
#include "kvAssociatedObjects.h"
#include "kvObjectEditors.h"

#include <gtest/gtest.h>

#include <map>

using namespace scenetest;

namespace {

// One object kind taking part in the relations, as the later kinds will.
class FakeAssociable : public TestObject, public IekKvAssociable
{
public:
    FakeAssociable(TComponent *AOwner, const QString &AName, TekKvAssociableKind AKind, const QString &ASurface = {},
                   const QString &ATopSurface = {})
        : TestObject(AOwner, AName), FKind(AKind), FSurface(ASurface), FTopSurface(ATopSurface)
    {
    }
    TekKvAssociableKind AssociableKind() const override { return FKind; }
    QString AssociableName() const override { return const_cast<FakeAssociable *>(this)->DisplayName(); }
    QString AssociableSurfaceName() const override { return FSurface; }
    QString AssociableTopSurfaceName() const override { return FTopSurface; }
    TColor AssociableColor() const override { return FColor; }
    void SetAssociableColor(TColor AColor) override { FColor = AColor; }
    TekKvObject *AssociableObject() override { return this; }

private:
    TekKvAssociableKind FKind;
    QString FSurface, FTopSurface;
    TColor FColor = clBlack;
};

// A map point layer: not a scene object, held by its map.
class FakeMapLayer : public IekKvAssociable
{
public:
    FakeMapLayer(const QString &AName, const QString &AClassName, const QString &AObjectName)
        : FName(AName), FClass(AClassName), FObject(AObjectName)
    {
    }
    virtual ~FakeMapLayer() = default;
    TekKvAssociableKind AssociableKind() const override { return TekKvAssociableKind::akMapPointLayer; }
    QString AssociableName() const override { return FName; }
    QString AssociableBaseClassName() const override { return FClass; }
    QString AssociableBaseObjectName() const override { return FObject; }
    TColor AssociableColor() const override { return FColor; }
    void SetAssociableColor(TColor AColor) override { FColor = AColor; }
    TekKvObject *AssociableObject() override { return nullptr; }

private:
    QString FName, FClass, FObject;
    TColor FColor = clBlack;
};

class FakeMap : public TestObject, public IekKvAssociableHost
{
public:
    using TestObject::TestObject;
    void GetAssociableParts(std::vector<IekKvAssociable *> &AList) override
    {
        for (auto &l : Layers)
            AList.push_back(l.get());
    }
    std::vector<std::unique_ptr<FakeMapLayer>> Layers;
};

class ChangeCountingManager : public RecordingManager
{
public:
    void ObjectChanged(TekKvObject *AObject) override { Changed << AObject->DisplayName(); }
    QStringList Changed;
};

// Points of its own, to a chart.
class PointObject : public TestObject
{
public:
    using TestObject::TestObject;
    TqmCoords *GetPointData(bool, QString &) override
    {
        if (Points.empty())
            return nullptr;
        auto *c = new TqmCoords;
        for (const auto &[e, n, z] : Points)
            c->AddNew(e, n, z);
        return c;
    }
    std::vector<std::tuple<double, double, double>> Points;
};

class AssociatedObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fx.Global->SetKalvoraManager(&manager);
        using K = TekKvAssociableKind;
        add(new FakeAssociable(fx.RootObject, QStringLiteral("Top"), K::akSurface));
        add(new FakeAssociable(fx.RootObject, QStringLiteral("Base"), K::akSurface));
        // P1 writes "top" (names of point sets and surfaces ignore case).
        add(new FakeAssociable(fx.RootObject, QStringLiteral("P1"), K::akPointSet, QStringLiteral("top")));
        add(new FakeAssociable(fx.RootObject, QStringLiteral("P2"), K::akPointSet, QStringLiteral("Base")));
        add(new FakeAssociable(fx.RootObject, QStringLiteral("P3"), K::akPointSet, QStringLiteral("BASE")));
        add(new FakeAssociable(fx.RootObject, QStringLiteral("P4"), K::akPointSet, QStringLiteral("Nothing")));
        // Layer surfaces are compared exactly: L2's "base" is no surface.
        add(new FakeAssociable(fx.RootObject, QStringLiteral("L1"), K::akSolidLayer, QStringLiteral("Top"),
                               QStringLiteral("Base")));
        add(new FakeAssociable(fx.RootObject, QStringLiteral("L2"), K::akSolidLayer, QStringLiteral("base")));
        auto *map = new FakeMap(fx.RootMap, QStringLiteral("Map"));
        fx.RootMap->AddChild(map);
        map->Layers.push_back(std::make_unique<FakeMapLayer>(QStringLiteral("ML1"), QStringLiteral("TekKvXYZPoints"),
                                                             QStringLiteral("p1")));
        map->Layers.push_back(std::make_unique<FakeMapLayer>(QStringLiteral("ML2"), QStringLiteral("TekKvXYZPoints"),
                                                             QStringLiteral("P2")));
        // Based on a surface object of the point set's name: not a point layer of it.
        map->Layers.push_back(std::make_unique<FakeMapLayer>(QStringLiteral("ML3"), QStringLiteral("TekKvSurface"),
                                                             QStringLiteral("P1")));
        for (auto &l : map->Layers)
            byName[l->AssociableName()] = l.get();
    }
    void TearDown() override { fx.Global->SetKalvoraManager(&fx.Manager); }
    void add(FakeAssociable *AObject)
    {
        fx.RootObject->AddChild(AObject);
        byName[AObject->DisplayName()] = AObject;
    }
    QStringList names(const TekKvAssociableList &AList) const
    {
        QStringList r;
        for (IekKvAssociable *a : AList)
            r << a->AssociableName();
        return r;
    }
    IekKvAssociable *at(const char *AName) { return byName.at(QString::fromLatin1(AName)); }

    SceneFixture fx;
    ChangeCountingManager manager;
    std::map<QString, IekKvAssociable *> byName;
};

} // namespace

TEST_F(AssociatedObjects, EachKindFindsItsRelatedObjects)
{
    const std::vector<std::pair<const char *, QStringList>> cases = {
        // A solid layer: its bottom surface, that surface's point sets, their map layers.
        {"L1", {"Top", "P1", "ML1"}},
        // A layer whose bottom name differs in case has no surface.
        {"L2", {}},
        // A point set: its surface, layers on that surface (bottom only), its map layers.
        {"P1", {"Top", "L1", "ML1"}},
        {"P2", {"Base", "ML2"}},
        {"P4", {}},
        // A surface: its point sets, layers built on it, the map layers of the point sets.
        {"Top", {"P1", "L1", "ML1"}},
        {"Base", {"P2", "P3", "ML2"}},
        // Map layers relate to nothing themselves.
        {"ML1", {}},
    };
    for (const auto &[name, expected] : cases) {
        TekKvAssociableList list;
        GetAssociatedObjects(at(name), list);
        EXPECT_EQ(names(list), expected) << name;
    }
    // Appending never doubles an entry already in the list.
    TekKvAssociableList list{at("P1")};
    GetAssociatedObjects(at("Top"), list);
    EXPECT_EQ(names(list), (QStringList{"P1", "L1", "ML1"}));

    EXPECT_TRUE(HasAssociatedObjects(dynamic_cast<TekKvObject *>(at("Base"))));
    EXPECT_FALSE(HasAssociatedObjects(dynamic_cast<TekKvObject *>(at("P4"))));
    EXPECT_FALSE(HasAssociatedObjects(fx.RootObject));
}

TEST_F(AssociatedObjects, NamesAndListsOfOneRelation)
{
    QString name;
    EXPECT_TRUE(GetReplacedSurfaceName(at("P1"), name));
    EXPECT_EQ(name, QStringLiteral("Top"));
    EXPECT_FALSE(GetReplacedSurfaceName(at("P4"), name));
    // Several point sets replace Base: the last one found.
    EXPECT_TRUE(GetAssociatedPointsName(at("Base"), name));
    EXPECT_EQ(name, QStringLiteral("P3"));

    TekKvAssociableList layers;
    GetLayersUsingSurface(at("Base"), layers, false);
    EXPECT_TRUE(layers.empty());
    GetLayersUsingSurface(at("Base"), layers, true);
    GetLayersUsingSurface(at("Base"), layers, true);
    EXPECT_EQ(names(layers), QStringList{"L1"});

    TekKvAssociableList all;
    GetAssociableObjects(all);
    EXPECT_EQ(names(all), (QStringList{"P1", "P2", "P3", "P4", "ML1", "ML2", "Top", "Base", "L1", "L2"}));
}

TEST_F(AssociatedObjects, ColoursAreSetAndAnnouncedForSceneObjects)
{
    SetAssociatedObjectColor(at("Top"), clRed);
    SetAssociatedObjectColor(at("ML1"), clGreen);
    EXPECT_EQ(GetAssociatedObjectColor(at("Top")), clRed);
    EXPECT_EQ(GetAssociatedObjectColor(at("ML1")), clGreen);
    // Only the scene object is announced to the object manager.
    EXPECT_EQ(manager.Changed, QStringList{"Top"});
    EXPECT_EQ(GetAssociatedObjectColor(static_cast<TekKvObject *>(fx.RootObject)), clNone);
    SetAssociatedObjectColor(static_cast<TekKvObject *>(fx.RootObject), clRed);
    EXPECT_EQ(manager.Changed, QStringList{"Top"});
}

TEST_F(AssociatedObjects, ColourDialogAsksFirstWhenToldTo)
{
    auto *top = dynamic_cast<TekKvObject *>(at("Top"));
    EXPECT_FALSE(ShowAssociatedColorEditor(top, true, false)) << "no dialog installed";
    std::vector<std::pair<TekKvObject *, bool>> shown;
    KvObjectEditors().RegisterPartOf<TekAssociatedColorRequest>(
        TekAssociatedColorRequest::Key(), [&](TekAssociatedColorRequest *r, const TekKvApplyEvent &) -> QObject * {
            shown.push_back({r->Source, r->AllowChange});
            return new QObject;
        });
    {
        kvtest::TAnswers answers(TModalResult::mrNo);
        EXPECT_FALSE(ShowAssociatedColorEditor(top, true, true));
        EXPECT_EQ(answers.Texts, QStringList{"Apply color in associated objects?"});
    }
    EXPECT_TRUE(shown.empty());
    {
        kvtest::TAnswers answers(TModalResult::mrYes);
        EXPECT_TRUE(ShowAssociatedColorEditor(top, false, true));
    }
    EXPECT_TRUE(ShowAssociatedColorEditor(top, true, false));
    KvObjectEditors().RegisterPartOf<TekAssociatedColorRequest>(TekAssociatedColorRequest::Key(), {});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], std::make_pair(top, false));
    EXPECT_EQ(shown[1], std::make_pair(top, true));
}

TEST(ObjectChartData, PointsGoToTheSeriesAsEastingAndNorthing)
{
    SceneFixture fx;
    auto *o = new PointObject(fx.RootObject, QStringLiteral("Points"));
    fx.RootObject->AddChild(o);
    TChartSeriesPoints series;
    series.AddXY(-1, -1, QStringLiteral("old"));
    o->GetXYData(&series);
    EXPECT_EQ(series.Count(), 0) << "an object without points empties the series";

    o->Points = {{500100.5, 6200200.25, 12}, {500110, 6200190, -3}, {-7, 0, 0}};
    o->GetXYData(&series);
    ASSERT_EQ(series.Count(), 3);
    EXPECT_DOUBLE_EQ(series.Points()[0].X, 500100.5);
    EXPECT_DOUBLE_EQ(series.Points()[0].Y, 6200200.25);
    EXPECT_DOUBLE_EQ(series.Points()[2].X, -7);
    for (const auto &p : series.Points()) {
        EXPECT_TRUE(p.Label.isEmpty());
        EXPECT_FALSE(p.Color.isValid()) << "the series' default colour";
    }
    // Filled again: cleared first, never appended to.
    o->GetXYData(&series);
    EXPECT_EQ(series.Count(), 3);
    o->GetXYData(nullptr);
}

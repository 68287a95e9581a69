// Interpolation settings against the objects of a project: region objects
// of region constraints, and the source found again by re-interpolation.
#include "../scene/SceneObjectFixtures.h"
#include "TestAnswers.h"
#include "kvInterpolation.h"

#include <gtest/gtest.h>

using namespace scenetest;

namespace {

// Scene object whose online state is fixed at construction. GetOnline returns the stored flag, so
// a test can have a region that stands in the project but does not count as available.
class SceneObject : public TestObject
{
public:
    SceneObject(TComponent *AOwner, const QString &AName, const QString &AClass, bool AOnline)
        : TestObject(AOwner, AName, TekKvObjectType::otObject, AClass), FIsOnline(AOnline)
    {
    }
    bool GetOnline() override { return FIsOnline; }

private:
    bool FIsOnline;
};

class InterpolationSceneTest : public ::testing::Test
{
protected:
    // Objects join the project in the order of the calls, under the root object, with the scene as
    // owner. Without AUid each gets a fresh GUID; passing one makes two objects share it.
    SceneObject *Add(const QString &AName, const QString &AClass, bool AOnline = true, const QUuid &AUid = {})
    {
        auto *o = new SceneObject(fx.Scene.get(), AName, AClass, AOnline);
        o->SetUid(AUid.isNull() ? QUuid::createUuid() : AUid);
        fx.RootObject->AddChild(o);
        return o;
    }
    SceneFixture fx;
};

const QString Region = QStringLiteral("TekKvFenceRegion");

} // namespace

TEST_F(InterpolationSceneTest, ConstraintsFollowTheirRegionObjects)
{
    SceneObject *north = Add(QStringLiteral("North"), Region);
    SceneObject *offline = Add(QStringLiteral("Offline"), Region, false);
    SceneObject *notRegion = Add(QStringLiteral("Not a region"), QStringLiteral("TekKvObject"));
    // Two regions with one GUID: the later one in the project is taken.
    SceneObject *first = Add(QStringLiteral("First"), Region);
    SceneObject *second = Add(QStringLiteral("Second"), Region, true, first->Uid());

    TekKalvoraInterpolation i(fx.TempRoot.path());
    i.AddRegionConstraint(north, RegionTypeLimit, -999);
    i.AddRegionConstraint(north, RegionTypeFixed, 5); // already there: ignored
    i.AddRegionConstraint(offline, RegionTypeBlank, -999);
    i.AddRegionConstraint(notRegion, RegionTypeBlank, -999);
    i.AddRegionConstraint(first, RegionTypeFixed, 7);
    // Five calls leave four entries, because the second one for north is dropped. The offline
    // object and the wrong class are still accepted here; they are sorted out when the region is
    // looked up.
    ASSERT_EQ(i.RegionList().size(), 4u);
    EXPECT_EQ(i.RegionList()[0]->RegionName, QStringLiteral("North"));
    EXPECT_EQ(i.RegionList()[0]->RegionType, RegionTypeLimit);

    struct Case
    {
        size_t Index;
        TekKvObject *Region;
    } cases[] = {{0, north}, {1, nullptr}, {2, nullptr}, {3, second}};
    // An offline region and an object of another class both resolve to null. Entry 3 was added
    // from first but yields second, since the lookup goes by GUID and not by the pointer passed
    // in.
    for (const Case &c : cases)
        EXPECT_EQ(TekKalvoraInterpolation::GetRegion(i.RegionList()[c.Index].get()), c.Region) << c.Index;

    north->SetSilentDisplayName(QStringLiteral("North (renamed)"));
    // Entries that resolve to no region are removed and the others take the current name of their
    // object. Old entry 3 moves to index 1 and is now called Second, while its value 7 stays.
    i.ResynchronizeRegionConstraint();
    ASSERT_EQ(i.RegionList().size(), 2u);
    EXPECT_EQ(i.RegionList()[0]->RegionName, QStringLiteral("North (renamed)"));
    EXPECT_EQ(i.RegionList()[1]->RegionName, QStringLiteral("Second"));
    EXPECT_EQ(i.RegionList()[1]->RegionValue, 7);
}

TEST_F(InterpolationSceneTest, ReInterpolateOpensTheWizardForTheRecordedSource)
{
    Add(QStringLiteral("Wells top"), QStringLiteral("TekKvLogs")); // same name, other class
    SceneObject *points = Add(QStringLiteral("Wells top"), QStringLiteral("TekKvXYZPoints"));
    const QString grid = fx.TempRoot.filePath(QStringLiteral("top.grd"));
    {
        TekKalvoraInterpolation saved(fx.TempRoot.path());
        saved.SourceClassName = QStringLiteral("TekKvXYZPoints");
        saved.SourceDisplayName = QStringLiteral("wells TOP"); // names compare without case
        saved.IDWExponent = 3;
        // Given the grid's name, this writes the side-car from which ReInterpolateGrid reads the
        // source and the exponent.
        saved.SaveXML(grid);
    }
    struct Seen
    {
        TekKvObject *Source;
        TekInterpolationMode Mode;
        double Exponent;
    };
    std::vector<Seen> seen;
    SetInterpolationWizard([&](TekKalvoraInterpolation &s, bool) {
        seen.push_back({s.SourceObject, s.InterpolationMode, s.IDWExponent});
        return 1;
    });
    kvtest::TAnswers ask(TModalResult::mrOk);
    ReInterpolateGrid(grid);
    // The installed function outlives this scope and refers to the local seen, so it must be
    // removed before the test returns.
    SetInterpolationWizard(nullptr);
    EXPECT_TRUE(ask.Texts.isEmpty()) << ask.Texts.join('\n').toStdString();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Source, points);
    EXPECT_EQ(seen[0].Mode, TekInterpolationMode::imObject);
    // The exponent 3 comes from the side-car; new settings have 2.
    EXPECT_EQ(seen[0].Exponent, 3);
}

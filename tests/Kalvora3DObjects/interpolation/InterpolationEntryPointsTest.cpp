// The entry points of an interpolation job: the wizard runs with the source
// set and leaves no points behind; without a wizard the user is told and the
// result is Cancel; the variogram editor only for kriging; the region objects
// of constraints found by GUID among the online regions, the list brought up
// to date by them.
#include "SceneObjectFixtures.h"
#include "TestAnswers.h"
#include "kvInterpolation.h"

#include <gtest/gtest.h>

namespace {

// A region of the given online state.
class TRegion : public scenetest::TestObject
{
public:
    TRegion(TComponent *AOwner, const QString &AName, bool AOnline)
        : TestObject(AOwner, AName, TekKvObjectType::otObject, QStringLiteral("TekKvFenceRegion")), FIsOnline(AOnline)
    {
        SetUid(QUuid::createUuid());
    }
    bool GetOnline() override { return FIsOnline; }

private:
    bool FIsOnline;
};

struct TRunnerGuard
{
    ~TRunnerGuard()
    {
        TekKalvoraInterpolation::SetWizardRunner({});
        TekKalvoraInterpolation::SetVariogramEditor({});
    }
};

} // namespace

TEST(InterpolationEntryPoints, WizardSeesTheSourceAndLeavesNoPoints)
{
    TRunnerGuard guard;
    scenetest::SceneFixture fx;
    scenetest::TestObject source(nullptr, QStringLiteral("Picks"), TekKvObjectType::otXYZPoints,
                                 QStringLiteral("TekKvXYZPoints"));
    TekKalvoraInterpolation s{QString()};
    s.SetPointReader([](bool, QString &) {
        auto c = std::make_unique<TqmCoords>();
        c->AddNew(1, 2, 3, 4);
        return c;
    });
    QString seen;
    bool finish = false;
    TekInterpolationMode mode = TekInterpolationMode::imToolbox;
    TekKalvoraInterpolation::SetWizardRunner([&](TekKalvoraInterpolation *ASettings, bool AFinish) {
        seen = ASettings->SourceDisplayName + QLatin1Char('|') + ASettings->SourceClassName;
        finish = AFinish;
        mode = ASettings->InterpolationMode;
        QString info;
        ASettings->UpdateCoords(false, info); // points only in object mode
        ASettings->CoordsMargin()->AddNew(5, 6, 7, 8);
        return 1;
    });
    int closed = 0;
    s.OnAfterWizardClose = [&](TekKalvoraInterpolation *) { ++closed; };
    s.InterpolationMode = TekInterpolationMode::imSettings;
    s.ShowEditor(&source, true);
    EXPECT_EQ(seen, QStringLiteral("Picks|TekKvXYZPoints"));
    EXPECT_TRUE(finish);
    EXPECT_EQ(mode, TekInterpolationMode::imObject);
    EXPECT_EQ(s.WizardModalResult, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(s.Coords()->Count(), 0);
    EXPECT_EQ(s.CoordsMargin()->Count(), 0);
    EXPECT_EQ(s.CoordsAll()->Count(), 0);

    // Settings only: no source, no destination.
    s.ShowEditorSettings();
    EXPECT_EQ(seen, QStringLiteral("|"));
    EXPECT_EQ(mode, TekInterpolationMode::imSettings);
    EXPECT_EQ(s.SourceObject, nullptr);
    EXPECT_EQ(s.InterpolationMode, TekInterpolationMode::imSettings);
    EXPECT_EQ(s.DestinationMode, TekInterpolationDest::idSettings);
    EXPECT_EQ(closed, 2);
}

TEST(InterpolationEntryPoints, WithoutWizardTheUserIsToldAndTheResultIsCancel)
{
    kvtest::TAnswers answers;
    TekKalvoraInterpolation s{QString()};
    int closed = 0;
    s.OnAfterWizardClose = [&](TekKalvoraInterpolation *) { ++closed; };
    s.ShowEditor(nullptr);
    EXPECT_EQ(s.WizardModalResult, 2);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(answers.Texts.join('|').contains(QStringLiteral("wizard is not available")));
}

TEST(InterpolationEntryPoints, VariogramEditorOnlyForKriging)
{
    TRunnerGuard guard;
    kvtest::TAnswers answers;
    TekKalvoraInterpolation s{QString()};
    std::vector<TekInterpolationType> opened;
    TekKalvoraInterpolation::SetVariogramEditor(
        [&](TekKalvoraInterpolation *, TekInterpolationType AType) { opened.push_back(AType); });
    for (auto t : {TekInterpolationType::it2DIDW, TekInterpolationType::it2DKriging, TekInterpolationType::it3DNN,
                   TekInterpolationType::it3DKriging})
        s.ShowVariogramEditor(t);
    EXPECT_EQ(opened, (std::vector<TekInterpolationType>{TekInterpolationType::it2DKriging,
                                                         TekInterpolationType::it3DKriging}));
    EXPECT_TRUE(answers.Texts.isEmpty());
}

TEST(InterpolationEntryPoints, RegionsFoundByGuidAmongOnlineRegions)
{
    scenetest::SceneFixture fx;
    auto *a = new TRegion(fx.RootObject, QStringLiteral("Region A"), true);
    fx.RootObject->AddChild(a);
    auto *off = new TRegion(fx.RootObject, QStringLiteral("Region Off"), false);
    fx.RootObject->AddChild(off);
    // Another object with the GUID of A that is no region is not taken.
    auto *other = new scenetest::TestObject(fx.RootObject, QStringLiteral("Other"));
    other->SetUid(a->Uid());
    fx.RootObject->AddChild(other);
    TekKalvoraInterpolation s{QString()};
    s.AddRegionConstraint(a->Uid(), QStringLiteral("old name"), RegionTypeFixed, 12.5);
    s.AddRegionConstraint(off->Uid(), QStringLiteral("Region Off"), RegionTypeBlank, -999);
    s.AddRegionConstraint(QUuid::createUuid(), QStringLiteral("gone"), RegionTypeLimit, -999);
    EXPECT_EQ(s.GetRegion(s.RegionList()[0].get()), a);
    EXPECT_EQ(s.GetRegion(s.RegionList()[1].get()), nullptr);
    EXPECT_EQ(s.GetRegion(s.RegionList()[2].get()), nullptr);
    s.ResynchronizeRegionConstraint();
    ASSERT_EQ(s.RegionList().size(), 1u);
    EXPECT_EQ(s.RegionList()[0]->RegionName, QStringLiteral("Region A"));
    EXPECT_EQ(s.RegionList()[0]->RegionValue, 12.5);
}

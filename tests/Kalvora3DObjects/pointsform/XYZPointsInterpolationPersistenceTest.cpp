// The interpolation settings of point sets go into the project and come back
// from it, whether they were changed in this run or only carried along.
#include "SceneObjectFixtures.h"
#include "ProjectTestSupport.h"

#include "TestAnswers.h"
#include "kvBaseProject.h"
#include "kvClassRegistry.h"
#include "kvFilerEditor.h"
#include "kvInterpolation.h"
#include "kvInterpolationSources.h"
#include "kvKalvoraManager.h"
#include "kvXYZPoints.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Saves a project with point sets to a file, loads it back and checks which interpolation settings
// return. TProject owns the scene, adds named sets under the objects group and does the round
// trip; the test reaches a set's settings through the role that InterpolationSourceOf gives. Sets
// are looked up again by name after a round trip, because the scene is emptied in between and
// pointers taken before it no longer count. The constructor registers the classes before it
// creates the base project, and AddSet builds on both.
struct TProject
{
    kvtest::TAnswers Answers;
    scenetest::SceneFixture Fx;
    TProject()
    {
        RegisterBaseKvObjectClasses();
        RegisterXYZPointsKvObjectClasses();
        CreateBaseProject(Fx.Scene.get(), true, false, false, false, false, true,
                          TqmExtent(500000, 520000, 6100000, 6120000));
    }
    TekKvXYZPoints *AddSet(const QString &AName)
    {
        TekKvObject *root = pointsformtest::ObjectsGroup(Fx.Scene.get());
        auto *set = dynamic_cast<TekKvXYZPoints *>(CreateKvObjectByClassName(QStringLiteral("TekKvXYZPoints"), root));
        root->AddChild(set);
        set->SetSilentDisplayName(AName);
        return set;
    }
    // Saves, empties the scene and loads again.
    bool RoundTrip(const QString &AFile)
    {
        TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
        if (!filer->Save(AFile, false)) {
            ADD_FAILURE() << filer->LastError().toStdString();
            return false;
        }
        // Emptying the scene first means that whatever Set finds afterwards came out of the file
        // and not from the objects that were saved.
        DeleteAllSceneObjects(Fx.Scene.get());
        if (!filer->Load(AFile)) {
            ADD_FAILURE() << filer->LastError().toStdString();
            return false;
        }
        return true;
    }
    static TekKvXYZPoints *Set(const QString &AName)
    {
        for (TekKvXYZPoints *s : TekKalvoraManager::GetKvObjectsOf<TekKvXYZPoints>())
            if (s->DisplayName() == AName)
                return s;
        return nullptr;
    }
    static TekKalvoraInterpolation *Settings(TekKvXYZPoints *ASet)
    {
        // A set without an interpolation role gives nullptr here, so callers assert the result
        // before they read from it.
        IekKvInterpolation *role = InterpolationSourceOf(ASet);
        return role ? role->InterpInterpolation() : nullptr;
    }
};

} // namespace

TEST(XYZPointsInterpolationPersistence, SettingsChangedInThisRunRoundTrip)
{
    TProject p;
    TekKvXYZPoints *a = p.AddSet(QStringLiteral("A"));
    p.AddSet(QStringLiteral("Untouched"));
    TekKalvoraInterpolation *ip = TProject::Settings(a);
    ASSERT_NE(ip, nullptr);
    ip->InterpolationType = TekInterpolationType::it2DNN;
    ip->IDWExponent = 3.5;
    ip->SearchRadX = 1234.5;
    ip->GridSpacingX = 12.25;
    // The angle brackets are part of the name and must come back as plain characters, not be taken
    // for markup.
    ip->ReplaceName = QStringLiteral("Surface <B>");
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("interp.kvmod"));
    ASSERT_TRUE(p.RoundTrip(file));

    TekKvXYZPoints *back = TProject::Set(QStringLiteral("A"));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->KeptInterpolationNode().isNull());
    TekKalvoraInterpolation *got = TProject::Settings(back);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->InterpolationType, TekInterpolationType::it2DNN);
    EXPECT_EQ(got->IDWExponent, 3.5);
    EXPECT_EQ(got->SearchRadX, 1234.5);
    EXPECT_EQ(got->GridSpacingX, 12.25);
    EXPECT_EQ(got->ReplaceName, QStringLiteral("Surface <B>"));
    // A set whose settings were never made has none in the project.
    TekKvXYZPoints *untouched = TProject::Set(QStringLiteral("Untouched"));
    ASSERT_NE(untouched, nullptr);
    EXPECT_TRUE(untouched->KeptInterpolationNode().isNull());

    // Settings read but not touched in the next run are carried along; a
    // later change wins over what was read.
    ASSERT_TRUE(p.RoundTrip(file));
    // The pointers in back and got belong to the scene that the second round trip emptied, so both
    // are fetched anew before use.
    back = TProject::Set(QStringLiteral("A"));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->KeptInterpolationNode().isNull());
    got = TProject::Settings(back);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->SearchRadX, 1234.5);
    got->SearchRadX = 50;
    ASSERT_TRUE(p.RoundTrip(file));
    got = TProject::Settings(TProject::Set(QStringLiteral("A")));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->SearchRadX, 50);
    // Only the radius was changed after the load. The exponent of 3.5 from the first run must
    // still be there, so a changed setting may not push out the others that were read with it.
    EXPECT_EQ(got->IDWExponent, 3.5);
}

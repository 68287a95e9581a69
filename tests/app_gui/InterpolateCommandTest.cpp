// "Interpolate...": enabled for one selected point set, it opens the
// interpolation wizard on that set's settings; other objects leave it off.
#include "AppFixture.h"

#include "../Kalvora3DObjects/points/XYZPointsTestSupport.h"
#include "kvClassRegistry.h"
#include "kvInterpolation.h"
#include "kvKalvora.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvXYZPoints.h"

#include <QAction>

namespace {

TekKvObject *ChildNamed(TGLBaseSceneObject *AParent, const QString &AName)
{
    for (int i = 0; i < AParent->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(AParent->Children(i)); o && o->DisplayName() == AName)
            return o;
    return nullptr;
}

class InterpolateCommand : public AppFixture
{
};

} // namespace

TEST_F(InterpolateCommand, OpensTheWizardOnTheSelectedPointSet)
{
    TfMain main;
    main.LoadTimerTimer();
    pump();
    TekKvObject *objects = main.Kalvora()->KvRootObject();
    TekKvObject *group = ChildNamed(objects, QStringLiteral("Points"));
    ASSERT_NE(group, nullptr);
    auto *set = dynamic_cast<TekKvXYZPoints *>(CreateKvObjectByClassName(QStringLiteral("TekKvXYZPoints"), group));
    ASSERT_NE(set, nullptr);
    group->AddChild(set);
    set->SetSilentDisplayName(QStringLiteral("Picks"));
    xyztest::SetPoints(*set, {{100, 200, 5}, {150, 260, 7}});
    main.KalvoraManager()->RefreshTree();
    QAction *interpolate = main.Action(QStringLiteral("aManagerInterpolate"));
    ASSERT_NE(interpolate, nullptr);
    TekKalvoraManagerTree *tree = main.KalvoraManager();

    // A group is no source.
    tree->ClearObjectSelection();
    tree->SelectNode(tree->NodeOfObject(group));
    main.EnableDisable(false);
    EXPECT_FALSE(interpolate->isEnabled());

    tree->ClearObjectSelection();
    tree->SelectNode(tree->NodeOfObject(set));
    main.EnableDisable(false);
    ASSERT_TRUE(interpolate->isEnabled());
    EXPECT_TRUE(main.UnavailableReason(QStringLiteral("aManagerInterpolate")).isEmpty());

    TekKvObject *source = nullptr;
    int points = -1;
    SetInterpolationWizard([&](TekKalvoraInterpolation &ASettings, bool) {
        source = ASettings.SourceObject;
        QString info;
        if (ASettings.UpdateCoords(false, info))
            points = ASettings.Coords()->Count();
        return 0;
    });
    interpolate->trigger();
    pump();
    EXPECT_EQ(source, set);
    EXPECT_EQ(points, 2);
    SetInterpolationWizard(nullptr);
}

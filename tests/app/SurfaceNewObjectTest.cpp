// Surfaces are made from the object manager's New Object menu: the command
// is enabled, makes an empty surface under the selected group and opens the
// surface's own property form for it (no other kind's editor).
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvProgramClasses.h"
#include "kvProgramWindow.h"
#include "kvSurface.h"
#include "kvSurfaceEditor.h"

#include <QAction>
#include <QDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Runs the New Object command the way a user would, by selecting a group in the manager tree,
// refreshing the action states and triggering the action. It then follows the new surface to its
// parent, its grid and its open editor. The selection must come before the refresh, and the
// refresh before the trigger.
TEST(SurfaceNewObject, NewObjectMenuMakesAnEmptySurfaceInTheSelectedGroup)
{
    kvtest::TProgramAnswers answers(TModalResult::mrNo);
    QStringList &asked = answers.Asked;
    QTemporaryDir tempRoot;
    {
        kvtest::TProgramWindow program(tempRoot.path());
        TfMain &main = program.Main;
        TekKvObject *group = TekKalvoraManager::GetKvObject(QStringLiteral("Surfaces"));
        ASSERT_NE(group, nullptr);
        auto *tree = dynamic_cast<TekKalvoraManagerTree *>(KalvoraGlobal()->KalvoraManager());
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(group->TreeNode(), nullptr);
        tree->SelectNode(group->TreeNode());
        QAction *a = main.findChild<QAction *>(QStringLiteral("aKvObjectsNewSurface"));
        ASSERT_NE(a, nullptr);
        // Brings the action's state up to date with the new selection; triggering a disabled
        // QAction does nothing, and no surface would appear.
        main.EnableDisable(true);
        EXPECT_TRUE(a->isEnabled()) << a->toolTip().toStdString();
        a->trigger();
        const auto surfaces = TekKalvoraManager::GetKvObjectsOf<TekKvSurface>();
        // Exactly one surface is required before surfaces[0] is used; questions asked on the way
        // are printed on failure.
        ASSERT_EQ(surfaces.size(), 1u) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(surfaces[0]->Parent(), group);
        EXPECT_EQ(surfaces[0]->DisplayName(), QStringLiteral("New Surface"));
        EXPECT_TRUE(surfaces[0]->Grid()->Empty());
        // The cast gives null both when no editor opened and when another kind's form did.
        auto *form = qobject_cast<TfKvSurfaceEditor *>(surfaces[0]->Editor());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->KvSurface(), surfaces[0]);
        EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();
    }
}

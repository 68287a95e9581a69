// The program opens a profile's window from the object manager's command.
#include "kvAppDialogs.h"
#include "kvFenceProfile.h"
#include "kvFenceProfileWindow.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvProgramClasses.h"
#include "kvUserQuestion.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ProfileWindowCommand, ShowProfileWindowOpensTheSelectedProfilesWindow)
{
    RegisterProgramClasses();
    const TModalHandler oldModal = SetModalHandler([](QDialog &) { return int(QDialog::Rejected); });
    const TMessageDlgHandler oldDlg =
        SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrNo; });
    QTemporaryDir tempRoot;
    {
        TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), tempRoot.path()};
        auto main = std::make_unique<TfMain>();
        main->LoadTimerTimer(); // its start, at once: not at a random moment of a slow run
        main->NewProject(false);
        QCoreApplication::processEvents();
        TqmCoords nodes;
        nodes.AddNew(0, 0, 0);
        nodes.AddNew(500, 0, 0);
        TekKvFenceProfile *profile =
            CreateProfile(QStringLiteral("Section"), nodes, false, 100, -100, 100, -100, 100, -100);
        ASSERT_NE(profile, nullptr);
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->RefreshTree();
        TekKvNode *node = tree->NodeOfObject(profile);
        ASSERT_NE(node, nullptr);
        tree->SelectNode(node);
        QAction *show = main->Action(QStringLiteral("aManagerShowProfileWindow"));
        ASSERT_NE(show, nullptr);
        EXPECT_FALSE(show->toolTip().contains(QStringLiteral("needs the profile window")));
        show->trigger();
        auto *w = dynamic_cast<TfKvFenceProfileWindow *>(profile->ProfileWindow());
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(profile->GetProfileWindowVisible());
        EXPECT_EQ(w->Chart1()->Profile(), profile);
        main.reset();
    }
    SetMessageDlgHandler(oldDlg);
    SetModalHandler(oldModal);
}

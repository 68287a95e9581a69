// The toolbox sets every hook it calls: started as its program starts its
// module (the installers of the module's libraries, the module's start and
// the tool window), every services structure and registry of hooks it holds
// is read; a hook left unset fails unless the one allowance list says the
// toolbox does not run that part.
#include "TestUtils.h"

#include "ekToolboxProgram.h"
#include "kvHookCheck.h"
#include "kvSceneHooks.h"
#include "kvUserQuestion.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace kvhooks;

TEST(ToolboxHookWiring, TheToolboxSetsEveryHookItHoldsAtStart)
{
    TMessageDlgHandler oldQuestions = SetUserQuestionUi({});
    const TToolboxProgram *program = kvToolboxProgram();
    ASSERT_NE(program, nullptr);
    QString error;
    ASSERT_TRUE(program->Start(&error)) << error.toStdString();
    const TToolboxWindowCalls window = program->Window();
    ASSERT_TRUE(window.IsSet());
    TfKalvoraToolBox *toolbox = window.Create(QString());
    ASSERT_NE(toolbox, nullptr);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    std::vector<TRuntimeHook> hooks = PlatformHooks();
    for (TRuntimeHook &h : SceneHooks())
        hooks.push_back(std::move(h));
    const TRuntimeFindings f = CheckRuntime(QStringLiteral("Kalvora3DToolbox"), hooks, AllowedUnsetHooks());
    EXPECT_TRUE(f.Unset.isEmpty()) << "unset after the start: " << f.Unset.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(f.Stale.isEmpty()) << f.Stale.join(QStringLiteral("; ")).toStdString();

    window.Free(toolbox);
    program->Stop();
    SetUserQuestionUi(std::move(oldQuestions));
}

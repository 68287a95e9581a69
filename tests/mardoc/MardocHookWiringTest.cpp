// Mardoc sets every hook it calls: started as its main starts it (its
// installers, the question box and its window), every registry of hooks it
// holds is read; a hook left unset fails unless the one allowance list says
// why.
#include "ekMardocMain.h"
#include "kvHookCheck.h"
#include "kvUserQuestion.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace kvhooks;

TEST(MardocHookWiring, MardocSetsEveryHookItHoldsAtStart)
{
    TMessageDlgHandler oldQuestions = SetUserQuestionUi({});
    mardoc::InstallProgramUi();
    {
        mardoc::TfMain main;
        main.show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const TRuntimeFindings f = CheckRuntime(QStringLiteral("Mardoc"), PlatformHooks(), AllowedUnsetHooks());
        EXPECT_TRUE(f.Unset.isEmpty()) << "unset after the start: " << f.Unset.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(f.Stale.isEmpty()) << f.Stale.join(QStringLiteral("; ")).toStdString();
    }
    SetUserQuestionUi(std::move(oldQuestions));
}

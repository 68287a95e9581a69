// Several files asked at once: the installed dialog answers; without one the
// one-file question is asked and gives a list of one; a cancelled dialog or an
// empty choice is no answer.
#include "kvFileNamesQuestion.h"
#include "kvUserQuestion.h"

#include <gtest/gtest.h>

TEST(FileNamesQuestion, DialogOrOneFileQuestionAnswers)
{
    const TFileNamesHandler oldNames = SetFileNamesUi({});
    QString oneAnswer;
    QString askedTitle;
    const TFileNameHandler oldOne = SetFileNameUi([&](TFileNameQuestion &AQuestion) {
        askedTitle = AQuestion.Title;
        AQuestion.FileName = oneAnswer;
        return !oneAnswer.isEmpty();
    });
    TFileNamesQuestion q;
    q.Title = QStringLiteral("Import Profiles");
    oneAnswer = QStringLiteral("/data/a.shp");
    EXPECT_TRUE(AskFileNames(q));
    EXPECT_EQ(askedTitle, QStringLiteral("Import Profiles"));
    EXPECT_EQ(q.FileNames, QStringList{QStringLiteral("/data/a.shp")});
    oneAnswer.clear();
    EXPECT_FALSE(AskFileNames(q));
    EXPECT_TRUE(q.FileNames.isEmpty());

    QStringList choice{QStringLiteral("/data/a.shp"), QStringLiteral("/data/b.csv")};
    SetFileNamesUi([&](TFileNamesQuestion &AQuestion) {
        AQuestion.FileNames = choice;
        return true;
    });
    EXPECT_TRUE(AskFileNames(q));
    EXPECT_EQ(q.FileNames, choice);
    choice.clear();
    EXPECT_FALSE(AskFileNames(q));

    SetFileNameUi(oldOne);
    SetFileNamesUi(oldNames);
}

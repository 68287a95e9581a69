// Model code asks for file names through the question interface: the dialog
// the user-interface library installs, or a test's answer.
#include "TestAnswers.h"

#include "qmColorScale.h"
#include "qmTypes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ModelQuestions, ExportAsksForTheFileAndWritesWhatWasChosen)
{
    QTemporaryDir dir;
    TqmCoords coords;
    coords.AddNew(1, 2, 3);
    kvtest::TAnswers answers;

    // Cancelled: nothing written, no name.
    EXPECT_TRUE(coords.ExportDialog().isEmpty());
    ASSERT_EQ(answers.FileQuestions.size(), 1);
    const TFileNameQuestion &q = answers.FileQuestions.first();
    EXPECT_TRUE(q.Save);
    EXPECT_EQ(q.Title, QStringLiteral("Export to CSV"));
    EXPECT_EQ(q.NameFilters, QStringList{QStringLiteral("CSV File (*.csv)")});
    EXPECT_EQ(q.DefaultSuffix, QStringLiteral("csv"));

    const QString path = dir.filePath(QStringLiteral("points.csv"));
    answers.SetFileName(path);
    EXPECT_EQ(coords.ExportDialog(), path);
    EXPECT_TRUE(QFile::exists(path));

    const QString clr = dir.filePath(QStringLiteral("scale.clr"));
    answers.SetFileName(clr);
    TqmColorScale scale;
    scale.SaveAsDialog();
    EXPECT_TRUE(QFile::exists(clr));
    EXPECT_EQ(answers.FileQuestions.last().Title, QStringLiteral("Save Color Scale"));
    EXPECT_TRUE(answers.Texts.isEmpty()); // no message on the way
}

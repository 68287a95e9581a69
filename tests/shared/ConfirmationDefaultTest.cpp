// Questions that undo work or overwrite a file offer No as their default
// button: Enter (the default answer) leaves everything as it was.
#include "qmColorScale.h"
#include "qmColorScaleEditor.h"
#include "qmCustomChart.h"
#include "qmCustomChartExport.h"
#include "qmUtils.h"

#include "TestUtils.h"

#include <kvFormatSettings.h>
#include <kvUserHelp.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace kvtest;

namespace {

// Drives two dialogs to the point where they ask a yes/no question, answers it the way Enter
// would, and checks that the work is untouched. A table of cases supplies the expected text and a
// function that clicks the button. A message handler installed around that call stands in for the
// user: it records the question and returns the result of the default button. The case function
// leaves behind a check, which runs after its dialog is gone.
struct TQuestionAsked
{
    QString Text;
    TMsgDlgButtons Buttons;
    bool HasDefault = false;
    TMsgDlgBtn Default = TMsgDlgBtn::mbOK;
};

// A dialog's question, asked through its button; Check tells whether the
// work is still as it was after the question was answered with its default.
struct TConfirmationCase
{
    const char *Name;
    QString Text;
    // Hands the check back through ACheck instead of running it, so that the recorded question is
    // examined first.
    std::function<void(std::function<bool()> &ACheck)> Ask;
};

TEST(ConfirmationDefault, EnterAnswersNoAndKeepsTheWork)
{
    TScopedDecimalSeparator dot{QLatin1Char('.')};
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("old.bmp"));
    const std::vector<TConfirmationCase> cases{
        {"colour scale editor: Clear", QStringLiteral("Clear all colors?"),
         [](std::function<bool()> &ACheck) {
             // Shared ownership: the editor gets a raw pointer and dies with this lambda, while
             // the check still needs the scale and its two colours later.
             auto scale = std::make_shared<TqmColorScale>();
             scale->ColorNodes().AddNew(0, kv::rgbColor(0, 0, 0));
             scale->ColorNodes().AddNew(100, kv::rgbColor(255, 255, 255));
             TfColorScaleEditor editor;
             editor.SetColorScale(scale.get());
             editor.bClear->click();
             ACheck = [scale] { return scale->ColorNodes().Count() == 2; };
         }},
        {"chart export over an existing file", QStringLiteral("Overwrite existing file: ") + existing,
         [existing](std::function<bool()> &ACheck) {
             // A failing ASSERT leaves this lambda only, with ACheck still empty; the test of
             // unchanged further down catches that before an empty function is called.
             ASSERT_TRUE(writeFile(existing, "keep"));
             TqmCustomChart chart;
             chart.resize(300, 200);
             TfCustomChartExport dlg;
             dlg.SetChart(&chart);
             dlg.show();
             dlg.eFileName->setText(existing);
             dlg.bExport->click();
             ACheck = [existing] { return readFile(existing) == QByteArray("keep"); };
         }},
    };
    for (const TConfirmationCase &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TQuestionAsked> asked;
        TMessageDlgHandler previous =
            SetMessageDlgHandler([&](const QString &AText, TMsgDlgType, TMsgDlgButtons AButtons) {
                TQuestionAsked q{AText, AButtons};
                // Without a look HasDefault stays false, and the case fails on that expectation.
                if (const TUserQuestionLook *look = CurrentUserQuestionLook()) {
                    q.HasDefault = look->HasDefaultButton;
                    q.Default = look->DefaultButton;
                }
                asked.push_back(q);
                // Enter: the default button, else the message box's first.
                if (q.HasDefault)
                    return q.Default == TMsgDlgBtn::mbNo ? TModalResult::mrNo : TModalResult::mrYes;
                return AButtons.contains(TMsgDlgBtn::mbYes) ? TModalResult::mrYes : TModalResult::mrOk;
            });
        std::function<bool()> unchanged;
        c.Ask(unchanged);
        // Put back before the assertions: an ASSERT that returns early would otherwise leave a
        // handler behind that refers to the dead asked vector.
        SetMessageDlgHandler(previous);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].Text, c.Text);
        EXPECT_TRUE(asked[0].Buttons.contains(TMsgDlgBtn::mbYes));
        EXPECT_TRUE(asked[0].Buttons.contains(TMsgDlgBtn::mbNo));
        EXPECT_TRUE(asked[0].HasDefault);
        EXPECT_EQ(asked[0].Default, TMsgDlgBtn::mbNo);
        ASSERT_TRUE(unchanged);
        EXPECT_TRUE(unchanged());
    }
}

} // namespace

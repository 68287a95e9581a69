// The dialogs of the file sources: the text-file settings dialog and the
// tabular viewer.
#include "SourceFilesFixture.h"
#include "kvASCIISourceSettingsForm.h"
#include "kvModelDB.h"
#include "kvModelDBWidgets.h"
#include "kvSourceASCII.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using kvtest::SourceFilesTest;

TEST_F(SourceFilesTest, ASCIISettingsDialogGuessesChecksAndWrites)
{
    QByteArray text = "/ a\n/ b\n/ c\n/ d\n/ e\n/ X Y\n/=====\nLine 1\n";
    for (int i = 0; i < 200; ++i)
        text += QByteArray::number(i) + " 2\n";
    const QString file = write("s.xyz", text);
    TekKvSourceASCIISettings settings;
    TfrmASCIISourceSettingsForm form(nullptr, file, &settings);
    EXPECT_EQ(form.windowTitle(), "ASCII Source Settings");
    EXPECT_EQ(form.HeaderLineEdit()->text(), "6");
    EXPECT_EQ(form.CommentEdit()->text(), "/");
    EXPECT_EQ(form.NullEdit()->text(), "*");
    EXPECT_EQ(form.DataSepBox()->currentText(), TfrmASCIISourceSettingsForm::SpaceOrTabText());
    EXPECT_TRUE(form.IntersperceBox()->isChecked());
    EXPECT_EQ(form.Preview()->blockCount() - 1, 50);
    form.ReadMoreButton()->click();
    EXPECT_EQ(form.Preview()->blockCount() - 1, 100);

    struct Bad
    {
        const char *header, *comment, *null, *sep, *dec;
    };
    const Bad bad[] = {{"", "/", "*", ";", "."},
                       {"6", "/ x", "*", ";", "."},
                       {"6", "/", "* *", ";", "."},
                       {"6", "/", "*", ";;", "."},
                       {"6", "/", "*", ",", ","}};
    for (const Bad &b : bad) {
        form.HeaderLineEdit()->setText(b.header);
        form.CommentEdit()->setText(b.comment);
        form.NullEdit()->setText(b.null);
        form.DataSepBox()->setCurrentText(b.sep);
        form.DecimalSepBox()->setCurrentText(b.dec);
        kvtest::TAnswers answers;
        form.OKButton()->click();
        EXPECT_EQ(answers.Texts.size(), 1) << b.header << b.comment << b.null << b.sep;
        EXPECT_FALSE(settings.HasValues());
    }
    form.HeaderLineEdit()->setText("6");
    form.CommentEdit()->setText("/");
    form.NullEdit()->setText("*");
    form.DataSepBox()->setCurrentText(TfrmASCIISourceSettingsForm::SpaceOrTabText());
    form.DecimalSepBox()->setCurrentText(",");
    form.OKButton()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(settings.HasValues());
    EXPECT_EQ(settings.HeaderLineNumber, 6);
    EXPECT_EQ(settings.DataDelimiter, "");
    EXPECT_EQ(settings.DecimalDelimiter, ",");
    EXPECT_TRUE(settings.IsLineIntersperced);

    // Stored values win over the guess.
    settings.HeaderLineNumber = 3;
    settings.DataDelimiter = "|";
    TfrmASCIISourceSettingsForm again(nullptr, file, &settings);
    EXPECT_EQ(again.HeaderLineEdit()->text(), "3");
    EXPECT_EQ(again.DataSepBox()->currentText(), "|");
    EXPECT_EQ(again.DecimalSepBox()->currentText(), ",");
}

TEST(ModelDBWidgets, ComboAndListBoxes)
{
    TekModelDBIDs ids;
    ids.AddNew(4, "Four");
    ids.AddNew(9, {});
    QComboBox box;
    struct Case
    {
        int select;
        int index;
    };
    for (const Case c : {Case{9, 1}, Case{4, 0}, Case{77, 0}}) {
        ModelDBIDsToComboBox(&box, ids, c.select);
        EXPECT_EQ(box.currentIndex(), c.index) << c.select;
    }
    EXPECT_EQ(box.itemText(0), "4, Four");
    EXPECT_EQ(box.itemText(1), "9");
    ModelDBIDsToComboBox(&box, TekModelDBIDs(), 4);
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.currentIndex(), -1);
    QListWidget list;
    ModelDBIDsToListBox(&list, ids);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(0)->text(), "4, Four");
    EXPECT_EQ(list.currentRow(), -1);
}

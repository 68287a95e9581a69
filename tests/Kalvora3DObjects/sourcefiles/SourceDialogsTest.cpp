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
#include <QRadioButton>
#include <QSpinBox>

using kvtest::SourceFilesTest;

TEST_F(SourceFilesTest, ASCIISettingsDialogGuessesChecksAndWrites)
{
    QByteArray text = "/ a\n/ b\n/ c\n/ d\n/ e\n/ X Y\n/=====\nLine 1\n";
    for (int i = 0; i < 200; ++i)
        text += QByteArray::number(i) + " 2\n";
    const QString file = write("s.xyz", text);
    TekKvSourceASCIISettings settings;
    TfrmASCIISourceSettingsForm form(nullptr, file, &settings);
    TFrmASCIISourceSettingFrame *f = form.Frame();
    EXPECT_EQ(form.windowTitle(), "ASCII Source Settings");
    EXPECT_EQ(f->seColNamesLine->value(), 6);
    EXPECT_EQ(f->eColNameTxt->text(), "/ X Y");
    EXPECT_EQ(f->eComment->text(), "/");
    EXPECT_EQ(f->eNull->text(), "*");
    EXPECT_TRUE(f->rbSpace->isChecked());
    EXPECT_FALSE(f->eChar->isEnabled());
    EXPECT_TRUE(f->rbDot->isChecked());
    EXPECT_TRUE(f->chLineIntersperced->isChecked());
    // 50 lines, then 100, then 200; a line past the preview shows nothing
    // until the preview reaches it.
    EXPECT_EQ(f->mmPreview->blockCount(), 50);
    f->seColNamesLine->setValue(80);
    EXPECT_TRUE(f->eColNameTxt->text().isEmpty());
    f->bMoreLines->click();
    EXPECT_EQ(f->mmPreview->blockCount(), 100);
    f->seColNamesLine->setValue(81);
    EXPECT_EQ(f->eColNameTxt->text(), "72 2");
    f->bMoreLines->click();
    EXPECT_EQ(f->mmPreview->blockCount(), 200);

    struct Bad
    {
        int header;
        const char *comment, *null;
        bool character;
        const char *sep;
        bool dot;
        const char *message;
    };
    const Bad bad[] = {{500, "/", "*", false, "", true, "Column names line is empty, please select the correct line!"},
                       {6, "/ x", "*", false, "", true, "Cannot contain a space!"},
                       {6, "/", "* *", false, "", true, "Cannot contain a space!"},
                       {6, "/", "*", true, ";;", true, "Data separator can only be one character!"},
                       {6, "/", "*", false, ";;", true, "Data separator can only be one character!"},
                       {6, "/", "*", true, ",", false, "Decimal and data separator can not be the same!"},
                       {6, "/", "*", true, ".", true, "Decimal and data separator can not be the same!"},
                       {6, "/", "*", true, "", true, "Please write the character data separator"}};
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.message);
        f->seColNamesLine->setValue(b.header);
        f->eComment->setText(b.comment);
        f->eNull->setText(b.null);
        (b.character ? f->rbChar : f->rbSpace)->setChecked(true);
        f->eChar->setText(b.sep);
        (b.dot ? f->rbDot : f->rbComma)->setChecked(true);
        kvtest::TAnswers answers;
        form.OKButton()->click();
        EXPECT_EQ(answers.Texts, QStringList({b.message}));
        EXPECT_FALSE(settings.HasValues());
    }
    // "Character" ";" with the comma as decimal separator passes.
    f->seColNamesLine->setValue(6);
    f->eComment->setText("/");
    f->eNull->setText("*");
    f->rbChar->setChecked(true);
    f->eChar->setText(";");
    f->rbComma->setChecked(true);
    form.OKButton()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(settings.HasValues());
    EXPECT_EQ(settings.HeaderLineNumber, 6);
    EXPECT_EQ(settings.DataDelimiter, ";");
    EXPECT_EQ(settings.DecimalDelimiter, ",");
    EXPECT_TRUE(settings.IsLineIntersperced);

    // Stored values win over the guess.
    settings.HeaderLineNumber = 3;
    settings.DataDelimiter = "|";
    TfrmASCIISourceSettingsForm again(nullptr, file, &settings);
    EXPECT_EQ(again.Frame()->seColNamesLine->value(), 3);
    EXPECT_TRUE(again.Frame()->rbChar->isChecked());
    EXPECT_EQ(again.Frame()->eChar->text(), "|");
    EXPECT_TRUE(again.Frame()->rbComma->isChecked());
}

// Without stored settings the extension leads the guess: ";" and "." for
// .csv, blanks for other files, where neither decimal separator is checked
// and OK stores ",".
TEST_F(SourceFilesTest, ASCIISettingsGuessFollowsTheExtension)
{
    const QString csv = write("a.csv", "X;Y\n1.5;2\n");
    TekKvSourceASCIISettings settings;
    {
        TfrmASCIISourceSettingsForm form(nullptr, csv, &settings);
        EXPECT_TRUE(form.Frame()->rbChar->isChecked());
        EXPECT_EQ(form.Frame()->eChar->text(), ";");
        EXPECT_TRUE(form.Frame()->rbDot->isChecked());
    }
    const QString dat = write("a.dat", "X Y\n1 2\n");
    TfrmASCIISourceSettingsForm form(nullptr, dat, &settings);
    EXPECT_TRUE(form.Frame()->rbSpace->isChecked());
    EXPECT_FALSE(form.Frame()->rbDot->isChecked());
    EXPECT_FALSE(form.Frame()->rbComma->isChecked());
    form.Frame()->seColNamesLine->setValue(1);
    kvtest::TAnswers answers;
    form.OKButton()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted) << answers.Texts.join('|').toStdString();
    EXPECT_EQ(settings.DecimalDelimiter, ",");
    EXPECT_EQ(settings.DataDelimiter, "");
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

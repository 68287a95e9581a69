// The text editor, the CSV format dialog and the shortcut editor.
#include "qmActionShortcutsEditor.h"
#include "qmCSVFileFormatDialog.h"
#include "qmStringGrid.h"
#include "qmTextEditor.h"
#include "qmWidgetUtils.h"

#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kvtest;

namespace {

// Operates three dialogs through their own widgets and checks what they show, what they refuse and
// what they store. DialogAnswers replaces the message handler for as long as it lives, answers OK
// and keeps the texts and types, so a block that expects a complaint creates one and reads the
// list before the block ends. The dialog tests first enter something invalid and press OK, check
// that nothing was taken over, then correct the input in the same open dialog and press OK again.
class DialogAnswers
{
public:
    DialogAnswers()
    {
        FPrev = SetMessageDlgHandler([this](const QString &t, TMsgDlgType type, TMsgDlgButtons) {
            Texts << t;
            Types.push_back(type);
            return TModalResult::mrOk;
        });
    }
    ~DialogAnswers() { SetMessageDlgHandler(FPrev); }
    QStringList Texts;
    std::vector<TMsgDlgType> Types;

private:
    TMessageDlgHandler FPrev;
};

} // namespace

TEST(DialogsTest, TextEditorLoadsSavesAnsiTextAndHonoursAllowEdit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    // The literal is split because a hex escape takes all hex digits that follow: the "e" of "en"
    // would become part of \xf8. The byte is the single-byte code of the letter U+00F8.
    ASSERT_TRUE(writeFile(path, QByteArray("S\xf8"
                                           "en\r\nline 2\r\n")));
    TfTextEditor editor;
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Text Editor"));
    EXPECT_TRUE(editor.AllowEdit());
    editor.SetFileName(path);
    EXPECT_EQ(editor.windowTitle(), path);
    EXPECT_EQ(editor.Memo->toPlainText(), QString::fromUtf8("S\u00f8en\nline 2\n"));
    editor.Memo->setPlainText(QString::fromUtf8("\u00e6bler\nto"));
    // The text has no line break at its end, yet the saved file must end with one, and "\n" must
    // become "\r\n".
    editor.aFileSave->trigger();
    EXPECT_EQ(readFile(path), QByteArray("\xe6"
                                         "bler\r\nto\r\n"));
    editor.SetAllowEdit(false);
    EXPECT_TRUE(editor.Memo->isReadOnly());
    // A failed load must keep the earlier name, so that a later save cannot go to the file that
    // was not read.
    EXPECT_ANY_THROW(editor.SetFileName(dir.filePath(QStringLiteral("missing.txt"))));
    EXPECT_EQ(editor.FileName(), path);
}

TEST(DialogsTest, TextEditorReopensWhereItWasClosed)
{
    QPoint closedAt;
    {
        // The first editor is destroyed with this block, so its place must have been kept outside
        // the object.
        TfTextEditor first;
        first.show();
        first.setGeometry(123, 145, 500, 350);
        // Lets pending window events take effect before the position is read. The position is
        // compared with what the window really got, not with the 123, 145 that was asked for.
        QApplication::processEvents();
        closedAt = first.pos();
        first.close();
    }
    TfTextEditor second;
    EXPECT_EQ(second.size(), QSize(500, 350));
    EXPECT_EQ(second.pos(), closedAt);
}

TEST(DialogsTest, CsvFormatDialogChecksBothEdits)
{
    TfCSVFileFormatDialog dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("CSV File Formatting"));
    EXPECT_EQ(dlg.bCancel->text(), QStringLiteral("Close"));
    dlg.SetDelimiter(QLatin1Char(','));
    dlg.SetDecimalSeperator(QLatin1Char('.'));
    dlg.show();
    EXPECT_EQ(dlg.eSourceTypeCSVDelimiter->text(), QStringLiteral(","));
    EXPECT_EQ(dlg.eSourceTypeCSVDecimalSeparator->text(), QStringLiteral("."));
    {
        DialogAnswers a;
        // A blank is refused as a delimiter. The dialog stays open and Delimiter still returns the
        // old comma.
        dlg.eSourceTypeCSVDelimiter->setText(QStringLiteral(" "));
        dlg.bOK->click();
        EXPECT_EQ(a.Texts, QStringList{QStringLiteral("Enter a valid delimiter character")});
        EXPECT_EQ(dlg.Delimiter(), QLatin1Char(','));
        EXPECT_TRUE(dlg.isVisible());
        // Now the delimiter is fine and the separator is empty. The semicolon must not be taken
        // over yet: both edits have to pass before either is stored.
        dlg.eSourceTypeCSVDelimiter->setText(QStringLiteral(";"));
        dlg.eSourceTypeCSVDecimalSeparator->setText(QString());
        dlg.bOK->click();
        EXPECT_EQ(a.Texts.last(), QStringLiteral("Enter a valid decimal separator character"));
        EXPECT_EQ(dlg.Delimiter(), QLatin1Char(','));
    }
    dlg.eSourceTypeCSVDecimalSeparator->setText(QStringLiteral(","));
    dlg.bOK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Delimiter(), QLatin1Char(';'));
    EXPECT_EQ(dlg.DecimalSeperator(), QLatin1Char(','));
}

TEST(DialogsTest, ShortcutEditorListsFlaggedActionsAndChecksTexts)
{
    QWidget owner;
    QAction open(QStringLiteral("Open"), &owner), hidden(QStringLiteral("Hidden"), &owner),
        save(QStringLiteral("Save"), &owner), quit(QStringLiteral("Quit"), &owner);
    // The value 8 is tested as a bit, not for equality: 9 = 8 + 1 is listed, 1 is not.
    SetActionTag(&open, 8);
    SetActionTag(&hidden, 1);
    SetActionTag(&save, 9);
    SetActionTag(&quit, 8);
    open.setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    save.setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));

    TfActionShortcutsEditor dlg(&owner);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Shortcuts Editor"));
    dlg.SetActionList({&open, &hidden, &save, &quit});
    dlg.show();
    TqmStringGrid *g = dlg.sgShortcuts;
    // The heading and three actions; the hidden one gets no row, so rows and list positions do not
    // run in step.
    ASSERT_EQ(g->RowCount(), 4);
    EXPECT_EQ(g->Cells(0, 0), QStringLiteral("Action"));
    EXPECT_EQ(g->Cells(1, 0), QStringLiteral("Shortcut"));
    EXPECT_EQ(g->Cells(0, 1), QStringLiteral("Open"));
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("Ctrl+O"));
    EXPECT_EQ(g->Cells(0, 2), QStringLiteral("Save"));
    EXPECT_EQ(g->Cells(0, 3), QStringLiteral("Quit"));
    EXPECT_EQ(g->Cells(1, 3), QString());
    EXPECT_EQ(g->Row(), 3);
    EXPECT_EQ(dlg.RowAction(3), &quit);

    // The two columns share the width of the grid less 20 pixels.
    const int w = g->width() - 20;
    EXPECT_EQ(g->ColWidths(0) + g->ColWidths(1), w);

    {
        DialogAnswers a;
        // One bad text next to a good one: OK must change no action, not even Quit, whose text is
        // valid.
        g->SetCells(1, 2, QStringLiteral("NoSuchKey"));
        g->SetCells(1, 3, QStringLiteral("Ctrl+Q"));
        dlg.bOK->click();
        EXPECT_EQ(a.Texts, QStringList{QStringLiteral("Invalid shortcut for: Save")});
        EXPECT_EQ(a.Types[0], TMsgDlgType::mtError);
        EXPECT_EQ(save.shortcut(), QKeySequence(QStringLiteral("Ctrl+S"))); // nothing changed
        EXPECT_TRUE(quit.shortcut().isEmpty());
    }
    // An empty cell is no error; it removes the shortcut. Quit's cell is not set again, since
    // Ctrl+Q is still there from the refused attempt.
    g->SetCells(1, 1, QString());
    g->SetCells(1, 2, QStringLiteral("Ctrl+Shift+S"));
    dlg.bOK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(open.shortcut().isEmpty());
    EXPECT_EQ(save.shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    EXPECT_EQ(quit.shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(hidden.shortcut(), QKeySequence());
}

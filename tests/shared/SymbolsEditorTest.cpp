// Symbol editors: grid validation and copying, edit actions, Cancel restoring
// the list, imports (CSV, source, predefined, Access table through
// mdb-export) and exports to the user folder; the one-symbol dialog, the
// colour factor dialog and the symbols combo.
#include "qmRegistry.h"
#include "qmSymbolsEditor.h"
#include "qmUtils.h"

#include "TestUtils.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kvtest;

namespace {

// Drives the symbol editors without a user: click handlers are called directly, while message
// boxes, text prompts and the factor dialog are answered by callbacks. The fixture gives the
// editor a list of three symbols with values 1, 2 and 3. Tests change grid cells through setCell;
// ApplyClick then checks the grid, copies it to the list and notifies the owner, which raises
// applied. Texts shown to the user gather in messages. SetUp empties the user folder setting
// because the store outlives a single test. The last tests cover the smaller dialogs and the combo
// without this fixture.
class SymbolsEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handler reads answer when a message appears, so a test can change the reply between
        // two calls. It holds a pointer to the fixture, which is why TearDown must put the
        // previous handler back.
        FPrevious = SetMessageDlgHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            return answer;
        });
        list.AddNew(1, QStringLiteral("SA"), QStringLiteral("Sand"), kv::rgbColor(255, 255, 0));
        list.AddNew(2, QStringLiteral("LE"), QStringLiteral("Clay"), kv::rgbColor(120, 60, 0));
        list.AddNew(3, QStringLiteral("GR"), QStringLiteral("Gravel"), kv::rgbColor(200, 0, 0));
        editor.SetSymbols(&list);
        editor.SetOnApply([this](QObject *) { ++applied; });
        TqmRegistry(QStringLiteral("Software\\Ekor\\Shared"))
            .SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("UserSymbolDir"), QString());
    }
    void TearDown() override { SetMessageDlgHandler(FPrevious); }
    // Changes the grid item only; the list keeps its old content until the grid is copied to it.
    void setCell(int row, int col, const QString &text) { editor.sgSymbols->item(row, col)->setText(text); }
    QString cell(int row, int col) const { return editor.sgSymbols->item(row, col)->text(); }
    // The values in list order serve as a short picture of the list, enough to follow inserts,
    // moves and sorting.
    QList<int> values() const
    {
        QList<int> v;
        for (int i = 0; i < list.Count(); ++i)
            v << list[i]->Value();
        return v;
    }
    QString makeStandIn()
    {
        // Stands in for mdb-export: prints the "database" (a CSV file) when
        // asked for the table RCKSYMCO.
        const QString path = dir.filePath(QStringLiteral("mdb-export-standin"));
        // The script insists on exactly two arguments, file and table, and otherwise writes to the
        // error output and ends with code 1. A file name broken up at its blanks would therefore
        // make the import fail.
        writeFile(path, "#!/bin/sh\n[ \"$#\" = 2 ] && [ \"$2\" = RCKSYMCO ] || { echo \"no table\" >&2; exit 1; }\n"
                        "cat \"$1\"\n");
        // Without the execute permission the script could not be started as a program.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QTemporaryDir dir;
    // Declared before the editor, so it is destroyed after it and the editor's pointer to the list
    // stays valid for the editor's whole life.
    TqmSymbols list;
    TfSymbolsEditor editor;
    QStringList messages;
    TModalResult answer = TModalResult::mrYes;
    int applied = 0;
    TMessageDlgHandler FPrevious;
};

} // namespace

TEST_F(SymbolsEditorTest, GridShowsTheList)
{
    ASSERT_EQ(editor.sgSymbols->rowCount(), 3);
    ASSERT_EQ(editor.sgSymbols->columnCount(), 7);
    EXPECT_EQ(editor.sgSymbols->horizontalHeaderItem(0)->text(), QStringLiteral("Value"));
    EXPECT_EQ(editor.sgSymbols->horizontalHeaderItem(6)->text(), QStringLiteral("Text"));
    // Column 5 is the colour swatch: its text is empty and the colour is in the cell background,
    // checked separately below.
    const QStringList row1{"2", "LE", "120", "60", "0", "", "Clay"};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(cell(1, c), row1[c]) << c;
    EXPECT_EQ(editor.sgSymbols->item(1, 5)->background().color(), QColor(120, 60, 0));
    EXPECT_EQ(editor.bImport->text(), QStringLiteral("Import From.."));
}

TEST_F(SymbolsEditorTest, ValidationRefusesBadCellsAndDuplicates)
{
    setCell(2, 0, QStringLiteral("1"));
    setCell(0, 0, QStringLiteral("3"));
    setCell(2, 0, QStringLiteral("3")); // values 3, 2, 3
    // A refused OK gives one message, makes the first of the two equal rows current, leaves the
    // list alone and does not accept the dialog.
    editor.OKClick();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Duplicate Value: 3")});
    EXPECT_EQ(editor.CurrentSymbolRow(), 0);
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(values(), (QList<int>{1, 2, 3}));
    EXPECT_NE(editor.result(), QDialog::Accepted);

    messages.clear();
    setCell(0, 0, QStringLiteral("07"));
    setCell(2, 0, QStringLiteral("7")); // equal only as numbers: no duplicate
    setCell(1, 3, QStringLiteral("x"));
    editor.ApplyClick();
    // The message names the code of the faulty row, here LE in row 1, whose green cell holds a
    // letter.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Error in grid (LE)")});
    EXPECT_EQ(editor.CurrentSymbolRow(), 1);
    EXPECT_EQ(applied, 0);
}

TEST_F(SymbolsEditorTest, ApplyCopiesGridAndCutsComponents)
{
    setCell(0, 2, QStringLiteral("256"));
    setCell(0, 1, QStringLiteral("SA2"));
    editor.ApplyClick();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(applied, 1);
    // Only the low 8 bits of a colour part are kept: 256 becomes 0. The surplus bit does not spill
    // over into green, which stays at 255.
    EXPECT_EQ(list[0]->Red(), 0);
    EXPECT_EQ(list[0]->Green(), 255);
    EXPECT_EQ(list[0]->Code(), QStringLiteral("SA2"));
}

TEST_F(SymbolsEditorTest, CancelAfterApplyRestoresTheStartingList)
{
    setCell(1, 6, QStringLiteral("Silt"));
    editor.ApplyClick();
    EXPECT_EQ(list[1]->Text(), QStringLiteral("Silt"));
    // Cancel goes back to the list as it was before the first Apply. It also notifies the owner
    // again, so applied reaches 2.
    editor.CancelClick();
    EXPECT_EQ(list[1]->Text(), QStringLiteral("Clay"));
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(editor.result(), QDialog::Rejected);
}

TEST_F(SymbolsEditorTest, EditActions)
{
    editor.SetCurrentSymbolRow(1);
    // The new symbol goes in before the current row, with value 0 and the colour white. AddSymbol
    // below appends the same kind of symbol at the end.
    editor.InsertSymbol();
    EXPECT_EQ(values(), (QList<int>{1, 0, 2, 3}));
    EXPECT_EQ(list[1]->Color(), clWhite);
    editor.AddSymbol();
    EXPECT_EQ(values(), (QList<int>{1, 0, 2, 3, 0}));
    editor.SetCurrentSymbolRow(4);
    // Removes the symbol just appended, which leaves 1, 0, 2, 3 for the moves that follow.
    editor.DeleteSymbol();
    editor.SetCurrentSymbolRow(3);
    // Swaps the current row 3 with row 2. The current row follows the moved symbol, so a repeated
    // call would move the same symbol on.
    editor.MoveUp();
    EXPECT_EQ(values(), (QList<int>{1, 0, 3, 2}));
    EXPECT_EQ(editor.CurrentSymbolRow(), 2);
    editor.SetCurrentSymbolRow(0);
    // Swaps 1 and 0 at the top, and the current row becomes 1. There is then a row above it, which
    // is why the button for moving up is enabled.
    editor.MoveDown();
    EXPECT_EQ(values(), (QList<int>{0, 1, 3, 2}));
    EXPECT_EQ(editor.CurrentSymbolRow(), 1);
    EXPECT_TRUE(editor.bMoveUp->isEnabled());
    editor.SortSymbols();
    EXPECT_EQ(values(), (QList<int>{0, 1, 2, 3}));
    // Reaches the list and the grid's colour cells in one step, without Apply.
    editor.SetSymbolColor(2, kv::rgbColor(1, 2, 3));
    EXPECT_EQ(list[2]->Blue(), 3);
    EXPECT_EQ(cell(2, 4), QStringLiteral("3"));
    // Clearing asks first; with No the four symbols stay.
    answer = TModalResult::mrNo;
    editor.ClearSymbols();
    EXPECT_EQ(list.Count(), 4);
    answer = TModalResult::mrYes;
    editor.ClearSymbols();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(editor.sgSymbols->rowCount(), 0);
    // With an empty list there is no row to act on, and these calls leave things as they are.
    editor.DeleteSymbol(); // nothing to delete
    editor.MoveUp();
    EXPECT_FALSE(editor.bMoveDown->isEnabled());
}

TEST_F(SymbolsEditorTest, SourceImport)
{
    // No source has been set yet, so the import ends with a message.
    editor.ImportSource();
    EXPECT_EQ(messages, QStringList{QStringLiteral("No symbols were found, try refreshing your dataset.")});
    TqmSymbols source;
    source.AddNew(1, QStringLiteral("sa"), QStringLiteral("Sand"), clWhite);   // known: skipped
    source.AddNew(9, QStringLiteral("LE"), QStringLiteral("Clay 9"), clWhite); // other value: appended
    source.AddNew(0, QStringLiteral("MU"), QStringLiteral("Mud"), clWhite);    // value 0, new code: appended
    editor.SetSymbolsSource(&source);
    // The three symbols already in the list keep their places, and the new ones follow in source
    // order, 9 and then 0.
    editor.ImportSource();
    EXPECT_EQ(values(), (QList<int>{1, 2, 3, 9, 0}));
    EXPECT_EQ(list[4]->Code(), QStringLiteral("MU"));
    EXPECT_EQ(editor.sgSymbols->rowCount(), 5);
}

TEST_F(SymbolsEditorTest, PredefinedAndCsvImport)
{
    editor.ImportPredefined(QStringLiteral("Jupiter Standard"));
    EXPECT_EQ(list.Count(), 179);
    EXPECT_EQ(editor.sgSymbols->rowCount(), 179);

    TqmSymbols small;
    // The Danish letters check that the text survives being written to the file and read back.
    small.AddNew(5, QStringLiteral("K"), QStringLiteral("Kalk æøå"), kv::rgbColor(1, 2, 3));
    const QString csv = dir.filePath(QStringLiteral("small.csv"));
    small.SaveCSV(csv);
    // The file replaces the 179 symbols instead of adding to them, and its folder is remembered as
    // the last one used.
    EXPECT_TRUE(editor.ImportCSVFile(csv));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0]->Text(), QStringLiteral("Kalk æøå"));
    EXPECT_EQ(editor.LastDir(), QFileInfo(csv).absolutePath());
    // A file that cannot be found gives false and leaves the list from the previous import in
    // place.
    EXPECT_FALSE(editor.ImportCSVFile(dir.filePath(QStringLiteral("missing.csv"))));
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(SymbolsEditorTest, ImportFromUserFolderNamesTheMissingColumns)
{
    TqmRegistry reg(QStringLiteral("Software\\Ekor\\Shared"));
    // Has to be stored before the Import button is clicked, as the files of this folder are to
    // appear in its menu.
    reg.SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("UserSymbolDir"), dir.path());
    struct Case
    {
        const char *File;
        QByteArray Content;
        QString Missing; // what the message lists after the file name; empty: imported
    };
    // The first file lacks a column. The second lacks one and also has a letter in a number
    // column, and both are reported. The good file must stay last: its import replaces the list,
    // while the cases before it expect the three starting symbols.
    const std::vector<Case> cases{
        {"no blue.csv", "VALUE;CODE;RED;GREEN;TEXT\r\n1;\"a\";1;2;\"t\"\r\n",
         QStringLiteral("\r\"Blue\" of type Integer (whole number)")},
        {"no code.csv", "VALUE;RED;GREEN;BLUE;TEXT\r\n1;x;2;3;\"t\"\r\n",
         QStringLiteral("\r\"Code\" of type Text\r\"Red\" of type Integer (whole number)")},
        {"glacial clay.csv", "VALUE;CODE;RED;GREEN;BLUE;TEXT\r\n7;\"ml\";1;2;3;\"Clay\"\r\n", QString()},
    };
    for (const Case &c : cases)
        ASSERT_TRUE(writeFile(dir.filePath(QLatin1String(c.File)), c.Content));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.File);
        messages.clear();
        // Import > User Defined > the file.
        editor.bImport->click();
        QAction *item = nullptr;
        // The entry sits in a submenu, so all menus below the editor are searched for an action
        // with the file name as its text.
        for (QMenu *menu : editor.findChildren<QMenu *>())
            for (QAction *a : menu->actions())
                if (a->text() == QLatin1String(c.File))
                    item = a;
        ASSERT_NE(item, nullptr);
        item->trigger();
        // Triggering an action from code does not close its menu, so this is done here before the
        // next case opens one.
        for (QMenu *menu : editor.findChildren<QMenu *>())
            menu->close();
        // The message shows the path with the separators of the platform, so the expected text
        // needs the same form.
        const QString path = QDir::toNativeSeparators(dir.filePath(QLatin1String(c.File)));
        if (c.Missing.isEmpty()) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
            ASSERT_EQ(list.Count(), 1);
            EXPECT_EQ(list[0]->Text(), QStringLiteral("Clay"));
        } else {
            EXPECT_EQ(messages, QStringList{QStringLiteral("Required fields not found in csv file: ") + path
                                            + QLatin1Char('\r') + c.Missing});
            EXPECT_EQ(list.Count(), 3); // the list as it was
        }
    }
    reg.SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("UserSymbolDir"), QString());
}

TEST_F(SymbolsEditorTest, ExportToUserFolder)
{
    // SetUp left the user folder empty, so the export stops with a request to select one and
    // returns false.
    EXPECT_FALSE(editor.ExportUserDefined(false));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Please, Select a folder")));
    messages.clear();

    TqmRegistry reg(QStringLiteral("Software\\Ekor\\Shared"));
    reg.SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("UserSymbolDir"), dir.path());
    // The first reply is an empty name, which is not accepted, so the question comes a second time
    // and asked ends at 2. The second reply has no extension; the file is saved as clay.csv.
    QStringList answers{QString(), QStringLiteral("clay")};
    int asked = 0;
    editor.SetAskText([&](const QString &caption, const QString &prompt, QString &value) {
        EXPECT_EQ(caption, QStringLiteral("Save to User Defined as default"));
        EXPECT_EQ(prompt, QStringLiteral("Please enter filename for lithology"));
        value = answers.value(asked++);
        return true;
    });
    // With true the file is also recorded as the default, by its name without the folder.
    EXPECT_TRUE(editor.ExportUserDefined(true));
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("clay.csv"))));
    EXPECT_EQ(reg.GetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("UserSymbolDefault"), QString()),
              QStringLiteral("clay.csv"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("File saved in user defined as default")});
    // Reading the file into a fresh list shows that it holds all three symbols.
    TqmSymbols back;
    ASSERT_TRUE(back.OpenCSV(dir.filePath(QStringLiteral("clay.csv"))));
    EXPECT_EQ(back.Count(), 3);

    // Invalid grid: nothing written.
    messages.clear();
    // Row 1 already has the value 2. The grid is checked before anything is written, so no file
    // may appear.
    setCell(0, 0, QStringLiteral("2"));
    EXPECT_FALSE(editor.ExportCSVFile(dir.filePath(QStringLiteral("x.csv"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x.csv"))));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Duplicate Value: 2")});
    reg.SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("UserSymbolDir"), QString());
}

TEST_F(SymbolsEditorTest, JupiterImportThroughMdbExport)
{
    const QString program = makeStandIn();
    // A file name with blanks and a semicolon reaches the reader as one argument.
    const QString db = dir.filePath(QStringLiteral("jupiter base;x.mdb"));
    // The rows are out of order and hold the awkward cases: a comma and doubled quotes inside a
    // quoted text, an empty text, an empty code and numbers with decimals.
    writeFile(db, "\"SORTNO\",\"CODE\",\"LONGTEXT\",\"RED\",\"GREEN\",\"BLUE\"\n"
                  "3,\"gr\",\"Gravel, \"\"coarse\"\"\",100,0,50\n"
                  "2.5,\"ml\",,40,40,40.2\n"
                  "1,,\"Sand\",100.2,100,0\n");
    editor.SetMdbExportProgram(program);
    double offered = 0;
    // The callback stands for the factor dialog: it receives the proposed factor and returns true
    // to go on. The proposal of 2.55 takes a colour part of 100 to 255.
    editor.SetAskColorFactor([&](double &factor) {
        offered = factor;
        return true;
    });
    ASSERT_TRUE(editor.ImportJupiterDatabase(db)) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(offered, 2.55);
    // Three rows give four symbols, as the import adds a white one with value 0. The starting list
    // is replaced, and the rows come out in order of value although the file has 3 first.
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(values(), (QList<int>{0, 1, 2, 3})); // 2.5 rounds to even
    EXPECT_EQ(list[0]->Text(), QStringLiteral("Ukendt"));
    EXPECT_EQ(list[0]->Color(), clWhite);
    EXPECT_EQ(list[1]->Code(), QString());
    EXPECT_EQ(list[1]->Red(), 0); // 100.2 x 2.55 = 255.5 -> 256, cut to 8 bits
    EXPECT_EQ(list[1]->Green(), 255);
    EXPECT_EQ(list[2]->Blue(), 103); // 40.2 x 2.55 = 102.51
    EXPECT_EQ(list[3]->Text(), QStringLiteral("Gravel, \"coarse\""));
    EXPECT_EQ(list[3]->Blue(), 127); // 50 x 2.55 is 127.4999... in binary
    EXPECT_EQ(editor.sgSymbols->rowCount(), 4);
}

TEST_F(SymbolsEditorTest, JupiterImportErrorsLeaveTheListAlone)
{
    const QString program = makeStandIn();
    const QString db = dir.filePath(QStringLiteral("bad.mdb"));
    // The red field is empty. One unusable number is enough to refuse the whole import, with a
    // single message and the list unchanged.
    writeFile(db, "\"SORTNO\",\"CODE\",\"LONGTEXT\",\"RED\",\"GREEN\",\"BLUE\"\n1,\"a\",\"A\",,0,0\n");
    editor.SetMdbExportProgram(program);
    editor.SetAskColorFactor([](double &) { return true; });
    EXPECT_FALSE(editor.ImportJupiterDatabase(db));
    EXPECT_EQ(values(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(messages.size(), 1);

    // Cancel in the factor dialog: nothing happens.
    messages.clear();
    // The file is the same bad one, yet no message comes: a cancelled factor dialog ends the
    // import before the file's content is reported on.
    editor.SetAskColorFactor([](double &) { return false; });
    EXPECT_FALSE(editor.ImportJupiterDatabase(db));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SymbolsEditorTest, JupiterImportFromAnAccessFileWithoutTheTable)
{
    // This test uses the real program and a real database, so it is skipped where either is
    // absent. The macro returns from the test at once.
    if (!haveProgram(QStringLiteral("mdb-export")))
        GTEST_SKIP() << "mdb-export not installed";
    const QString nwind = sharedTestDataDir() + QStringLiteral("/access/nwind.mdb");
    if (!QFileInfo::exists(nwind))
        GTEST_SKIP() << "no Access fixture";
    editor.SetAskColorFactor([](double &) { return true; });
    // The database has no table of the expected name, so the import has to fail just as with a bad
    // row: one message and an unchanged list.
    EXPECT_FALSE(editor.ImportJupiterDatabase(nwind));
    EXPECT_EQ(values(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(SymbolsEditorTest, ModesChangeButtons)
{
    editor.SetStandAlone(true);
    // The editor is never shown here, so a visibility test would be false for any button; isHidden
    // tells whether the button itself was hidden.
    EXPECT_TRUE(editor.bOK->isHidden());
    EXPECT_EQ(editor.bCancel->text(), QStringLiteral("Close"));
    EXPECT_EQ(editor.bImport->text(), QStringLiteral("Load..."));
    EXPECT_EQ(editor.bExport->text(), QStringLiteral("Save As..."));
    editor.SetStandAlone(false);
    editor.SetAllowChange(false);
    EXPECT_FALSE(editor.sgSymbols->isEnabled());
    EXPECT_EQ(editor.bCancel->text(), QStringLiteral("Close"));
    setCell(0, 6, QStringLiteral("changed"));
    // Copies the grid without going through Apply, so applied would only rise if the Cancel below
    // sent a notification.
    editor.GridToSymbols();
    editor.CancelClick(); // read-only: nothing restored, no notification
    EXPECT_EQ(applied, 0);
}

TEST(SymbolEditorTest, OkStoresCloseKeeps)
{
    TqmSymbol s;
    s.SetValue(4);
    s.SetCode(QStringLiteral("A"));
    {
        TfSymbolEditor dlg;
        dlg.SetSymbol(&s);
        // Loads the controls from the symbol, so it comes after SetSymbol and before the edits.
        dlg.ShowSymbol();
        EXPECT_EQ(dlg.eValue->value(), 4);
        dlg.eCode->setText(QStringLiteral("B"));
        // Edits live in the controls alone until OK, so closing drops the B and the symbol keeps
        // its A.
        dlg.bCloseClick();
    }
    EXPECT_EQ(s.Code(), QStringLiteral("A"));
    TfSymbolEditor dlg;
    dlg.SetSymbol(&s);
    dlg.ShowSymbol();
    dlg.eValue->setValue(7);
    dlg.eText->setText(QStringLiteral("Chalk"));
    // The colour is held in the dialog like the other edits and reaches the symbol with OK.
    dlg.SetSwatchColor(kv::rgbColor(9, 8, 7));
    dlg.bOKClick();
    EXPECT_EQ(s.Value(), 7);
    EXPECT_EQ(s.Text(), QStringLiteral("Chalk"));
    EXPECT_EQ(s.Color(), kv::rgbColor(9, 8, 7));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(SymbolEditorTest, JupiterFactorIsCutTo255Hundredths)
{
    TfSymbolsJupiterEditor dlg;
    EXPECT_DOUBLE_EQ(dlg.ColorFactor(), 2.55);
    dlg.SetColorFactor(1.0);
    EXPECT_DOUBLE_EQ(dlg.ColorFactor(), 1.0);
    // The starting factor is also the largest: with 3.0 a part of 100 would become 300, beyond the
    // 255 a colour part can hold.
    dlg.SetColorFactor(3.0);
    EXPECT_DOUBLE_EQ(dlg.ColorFactor(), 2.55);
}

TEST(SymbolsComboTest, ItemsSelectionAndCopy)
{
    TqmSymbols list;
    list.AddNew(1, QStringLiteral("a"), QStringLiteral("A"), clWhite);
    list.AddNew(5, QString(), QStringLiteral("E"), clWhite);
    list.AddNew(7, QStringLiteral("c"), QStringLiteral("C"), clWhite);
    TqmSymbolsCombo combo;
    EXPECT_EQ(combo.maxVisibleItems(), 20);
    combo.SetSymbols(&list);
    ASSERT_EQ(combo.count(), 3);
    // Setting a list selects its first item, so a symbol is available at once.
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemText(1), list[1]->GetLegendText({TqmSymbolFieldType::sftValue, TqmSymbolFieldType::sftCode,
                                                         TqmSymbolFieldType::sftText}));
    ASSERT_NE(combo.Symbol(), nullptr);
    EXPECT_NE(combo.Symbol(), list[0]); // the combo's own copy
    // Emptying the source list must not affect the combo, which still finds all its symbols in its
    // own copy.
    list.Clear();
    // Selects by symbol value, not by position: 7 is the third item. A value that is not there,
    // such as 99 below, clears the selection and Symbol gives null.
    combo.SelectSymbol(7);
    ASSERT_NE(combo.Symbol(), nullptr);
    EXPECT_EQ(combo.Symbol()->Code(), QStringLiteral("c"));
    combo.SelectSymbol(99);
    EXPECT_EQ(combo.Symbol(), nullptr);
    // Valid positions are 0 to 2, so 3 leaves nothing selected.
    combo.SetItemIndex(3);
    EXPECT_EQ(combo.currentIndex(), -1);
    combo.SetItemIndex(1);
    EXPECT_EQ(combo.Symbol()->Value(), 5);
    // A null list is allowed and empties the combo, after which there is no symbol to return.
    combo.SetSymbols(nullptr);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.Symbol(), nullptr);
}

// The dataset dialogs, shown through the editor each dataset class has
// registered: captions, validation messages, and OK writing the controls
// into the dataset while Cancel leaves it as it was.
#include "kvDatasetEditors.h"
#include "kvDatasetFiles.h"
#include "kvDatasetSegy.h"
#include "kvDatasetTabular.h"
#include "kvDatasetTypeEditors.h"
#include "kvDatasetVectorTheme.h"
#include "kvDatasetVoxels.h"

#include "kvDatasetTabularViewer.h"
#include "qmWorldFile.h"
#include "qmWorldFileEditor.h"
#include "kvExtentFrame.h"
#include "kvKalvoraSettings.h"
#include "kvSQLDialects.h"
#include "kvSource.h"
#include "kvSqlConnection.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QImage>
#include <QGroupBox>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs AAct on the modal dialog as soon as it is shown.
template <typename TDialog> void OnDialog(std::function<void(TDialog *)> AAct)
{
    // The editor blocks in its own event loop, so this must be queued before the dialog is opened;
    // the zero-delay timer then fires inside that loop, when the dialog is the active modal
    // widget. AAct is captured by value because the parameter is gone by the time the timer fires.
    QTimer::singleShot(0, [AAct] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        // Another dialog may have come up instead, a message box for example; the failure then
        // prints its title.
        auto *typed = dynamic_cast<TDialog *>(d);
        ASSERT_TRUE(typed) << d->windowTitle().toStdString();
        AAct(typed);
    });
}

// Clicks a standard button the way a user would. click() runs the connected slots before it
// returns, so callers can check messages and results on the next line. The dialog must have a
// button box that holds AButton, as both lookups are used at once.
void Press(QDialog *ADialog, QDialogButtonBox::StandardButton AButton)
{
    ADialog->findChild<QDialogButtonBox *>()->button(AButton)->click();
}

TEST(DatasetTypeEditors, EveryTypeHasItsDialogWithItsCaption)
{
    struct TCase
    {
        // A factory rather than an object, so each dataset is made fresh in its own turn of the
        // loop and owned there as the base class.
        std::function<std::unique_ptr<TekKvDataset>()> Make;
        const char *Caption;
    } cases[] = {{[] { return std::make_unique<TekKvDatasetTabular>(); }, "Tabular Dataset"},
                 {[] { return std::make_unique<TekKvDatasetVoxels>(); }, "Voxel Dataset"},
                 {[] { return std::make_unique<TekKvDatasetVectorTheme>(); }, "Vector Theme Dataset"},
                 {[] { return std::make_unique<TekKvDatasetGraphic>(); }, "Graphic Dataset"},
                 {[] { return std::make_unique<TekKvDatasetSegy>(); }, "Segy Dataset"}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Caption);
        auto ds = c.Make();
        EXPECT_TRUE(DatasetEditorRegistered(ds->ClassName()));
        QString caption;
        // OnDialog needs the dialog's class, which differs from case to case here, so the timer is
        // set by hand and looks at QDialog only. caption can be captured by reference because the
        // call below returns only after the dialog is closed.
        QTimer::singleShot(0, [&caption] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            caption = d->windowTitle();
            Press(d, QDialogButtonBox::Cancel);
        });
        // The editor is looked up from the dataset object alone; Cancel makes it report false.
        EXPECT_FALSE(ShowDatasetEditor(ds.get()));
        EXPECT_EQ(caption, c.Caption);
    }
}

TEST(DatasetTypeEditors, GraphicDialogChecksTheExtentAndWritesIt)
{
    kvtest::TAnswers answers;
    TekKvDatasetGraphic ds;
    OnDialog<TfKalvoraDatasetGraphicEditor>([&answers](TfKalvoraDatasetGraphicEditor *d) {
        // The frame is shared by several dialogs, so its group box title shows that this one has
        // set its own wording.
        EXPECT_EQ(d->frExtent->gbMapping->title(), "Bitmap Source File Extent (full extent of bitmap)");
        // Min X 2000 against max X 1000 is the wrong way round, which OK has to refuse.
        d->frExtent->seMinX->setValue(2000);
        d->frExtent->seMaxX->setValue(1000);
        Press(d, QDialogButtonBox::Ok); // refused: stays open
        // value(0) gives an empty string when no message came, so a missing message shows as a
        // failed comparison and not as an index out of range.
        EXPECT_EQ(answers.Texts.value(0), "Min X must be less than Max X!");
        d->frExtent->seMinX->setValue(1000);
        d->frExtent->seMaxX->setValue(2000);
        d->frExtent->seMinY->setValue(2500);
        d->frExtent->seMaxY->setValue(3000);
        Press(d, QDialogButtonBox::Ok);
    });
    // True comes from the second OK; the refused one only left a message and kept the dialog open.
    EXPECT_TRUE(ds.ShowConfigEditor());
    EXPECT_EQ(ds.GetExtent().MinX(), 1000);
    EXPECT_EQ(ds.GetExtent().MaxY(), 3000);
    EXPECT_TRUE(ds.MetaDataMustUpdate());
}

TEST(DatasetTypeEditors, VoxelDialogNeedsTheKeyColumnsAndCancelKeepsTheDataset)
{
    kvtest::TAnswers answers;
    TekKvDatasetVoxels ds;
    OnDialog<TfKalvoraDatasetVoxelsEditor>([&answers](TfKalvoraDatasetVoxelsEditor *d) {
        // A new voxel dataset already has a table name and column names, so clearing one column
        // below is enough to get exactly one message.
        EXPECT_EQ(d->eFrom->text(), "Voxels");
        d->cbID->setCurrentText(QString());
        Press(d, QDialogButtonBox::Ok);
        // The count is checked before the second OK, so the message can only come from the empty
        // ID column.
        EXPECT_EQ(answers.Texts.size(), 1);
        d->cbID->setCurrentText("VOXELID");
        d->mSQL->setPlainText("LITH = 2");
        Press(d, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(ds.ShowConfigEditor());
    EXPECT_EQ(ds.DSSetTabular().FieldNameID, "VOXELID");
    EXPECT_EQ(ds.DSSetTabular().SQLWhere, "\"LITH = 2\""); // stored in the delimited form
    // The same dataset is opened again, now with a changed table name that Cancel has to drop:
    // FROM must still read Voxels afterwards, not Other.
    OnDialog<TfKalvoraDatasetVoxelsEditor>([](TfKalvoraDatasetVoxelsEditor *d) {
        d->eFrom->setText("Other");
        Press(d, QDialogButtonBox::Cancel);
    });
    EXPECT_FALSE(ds.ShowConfigEditor());
    EXPECT_EQ(ds.DSSetTabular().From, "Voxels");
}

// A picture's extent is typed only while it has no world file; a world file
// saved in the "Worldfile Editor..." becomes its extent, which then stays
// read-only.
TEST(DatasetTypeEditors, GraphicDialogTakesTheExtentFromASavedWorldFile)
{
    kvtest::TAnswers answers(TModalResult::mrNo); // not georeferenced before the dialog
    QTemporaryDir dir;
    const QString picture = dir.filePath("photo.jpg");
    // A real image is written because its pixel size counts: 40 by 20 pixels stretched over 400 by
    // 200 units gives 10 units a pixel.
    ASSERT_TRUE(QImage(40, 20, QImage::Format_RGB32).save(picture));
    TekKalvoraSourceManager sources;
    // The manager is reached through a global pointer to this local object, so the pointer is
    // cleared at the end of the test, before the object goes.
    SetKalvoraSourceManager(&sources);
    TekKvSource *src = sources.AddNewSource(TekKvSourceType::stFile);
    src->SetSourceName("Photo file");
    src->SetSourceSubType(TekKvSourceSubType::sstFileJPG);
    src->SetSource(picture);
    TekKvDatasetGraphic ds;
    // The dataset refers to its source by name, so this text must match the one given to the
    // source above.
    ds.SetSourceName("Photo file");
    bool editable = false, readOnlyAfter = false;
    OnDialog<TfKalvoraDatasetGraphicEditor>([&](TfKalvoraDatasetGraphicEditor *d) {
        // Read before the world file editor is opened, while the picture has no world file yet.
        editable = !d->frExtent->seMinX->isReadOnly();
        // The world file editor is a second modal dialog on top of the first. Its timer has to be
        // set before the click below, since that click returns only when the inner dialog has
        // closed.
        QTimer::singleShot(0, [] {
            auto *w = qobject_cast<TfWorldFileEditor *>(QApplication::activeModalWidget());
            ASSERT_TRUE(w);
            w->seWidth->setValue(400);
            w->seHeight->setValue(200);
            w->seEasting->setValue(1000);
            w->seNorthing->setValue(5200);
            w->bSave->click();
        });
        d->bWorldFileEditor->click();
        // By now the inner dialog has saved and closed. Both the spin box and the frame's own
        // switch have to say that the extent is locked.
        readOnlyAfter = d->frExtent->seMinX->isReadOnly() && !d->frExtent->AllowChange();
        Press(d, QDialogButtonBox::Ok);
        // A refused OK leaves the dialog and its event loop running. Without the reject,
        // ShowConfigEditor would not return and the test would hang instead of failing.
        if (d->result() != QDialog::Accepted)
            d->reject(); // refused: the expectations below say why
    });
    EXPECT_TRUE(ds.ShowConfigEditor()) << answers.Texts.join('|').toStdString();
    EXPECT_TRUE(editable);
    EXPECT_TRUE(readOnlyAfter);
    EXPECT_TRUE(QFile::exists(GetWorldFileName(picture)));
    // The tolerance of 10 is one pixel and the 20 for the width is two, so the check doesn't
    // depend on whether the extent runs to pixel centres or to pixel edges.
    EXPECT_NEAR(ds.GetExtent().MinX(), 1000, 10);
    EXPECT_NEAR(ds.GetExtent().MaxY(), 5200, 10);
    EXPECT_NEAR(ds.GetExtent().Width(), 400, 20);
    SetKalvoraSourceManager(nullptr);
}

// A condition typed with commas and blanks is stored in the delimited form
// that every reader splits, so the query receives it whole and the dialog
// shows it again as typed.
TEST(DatasetTypeEditors, WhereTextWithCommasReachesTheQueryWhole)
{
    kvtest::TAnswers answers;
    // The vector theme dialog writes its controls for a shape file only.
    TekKalvoraSourceManager sources;
    // The pointer goes to a local object and is set back to null at the end of the test.
    SetKalvoraSourceManager(&sources);
    auto src = std::make_unique<TekKvSourceFile>();
    src->SetSourceName("Wild");
    src->SetSourceSubType(TekKvSourceSubType::sstFileSHP);
    src->SetSource(kvtest::sharedTestDataDir() + "/real/shapefile/coutwildrnp.shp");
    // The manager takes over the source; src is empty after the move.
    sources.Add(std::move(src));
    // The text holds everything that could break it apart: a comma in a list, blanks, and a quoted
    // value with a comma of its own.
    const QString typed = QStringLiteral("ID IN (1,2) AND NAME <> \"a,b\"");
    struct TCase
    {
        // Each row adapts one dialog and dataset pair to the same steps, because the three dialogs
        // share no base class here beyond QDialog and the stored condition sits in a different
        // place in each dataset.
        const char *Name;
        std::function<std::unique_ptr<TekKvDataset>()> Make;
        std::function<void(QDialog *)> Fill; // the other required entries and the condition
        // The condition's edit: its text written, then read back.
        std::function<void(QDialog *, const QString &)> SetWhere;
        std::function<QString(QDialog *)> Where;
        // Reads the stored text straight from the dataset; the voxel dataset keeps it in its inner
        // tabular part, the other two in a field of their own.
        std::function<QString(TekKvDataset *)> Stored;
    } cases[] = {
        {"tabular", [] { return std::make_unique<TekKvDatasetTabular>(); },
         [](QDialog *d) {
             // A new tabular dataset lacks what OK insists on, so X, Y and the table name are
             // filled in. The voxel dataset brings defaults and the vector theme asks for nothing
             // more, so their Fill is empty.
             auto *t = dynamic_cast<TfKalvoraDatasetTabularEditor *>(d);
             t->edFrom->setText("Points");
             t->cbX->setCurrentText("X");
             t->cbY->setCurrentText("Y");
         },
         [](QDialog *d, const QString &t) { dynamic_cast<TfKalvoraDatasetTabularEditor *>(d)->mSQL->setPlainText(t); },
         [](QDialog *d) { return dynamic_cast<TfKalvoraDatasetTabularEditor *>(d)->mSQL->toPlainText(); },
         [](TekKvDataset *ds) { return static_cast<TekKvDatasetTabular *>(ds)->SQLWhere; }},
        {"voxels", [] { return std::make_unique<TekKvDatasetVoxels>(); }, [](QDialog *) {},
         [](QDialog *d, const QString &t) { dynamic_cast<TfKalvoraDatasetVoxelsEditor *>(d)->mSQL->setPlainText(t); },
         [](QDialog *d) { return dynamic_cast<TfKalvoraDatasetVoxelsEditor *>(d)->mSQL->toPlainText(); },
         [](TekKvDataset *ds) { return static_cast<TekKvDatasetVoxels *>(ds)->DSSetTabular().SQLWhere; }},
        {"vector theme",
         [] {
             // The theme needs the shape file source registered above, or its dialog would not
             // write the condition.
             auto ds = std::make_unique<TekKvDatasetVectorTheme>();
             ds->SetSourceName("Wild");
             return ds;
         },
         [](QDialog *) {},
         [](QDialog *d, const QString &t) { dynamic_cast<TfKalvoraDatasetVectorEditor *>(d)->mSQL->setPlainText(t); },
         [](QDialog *d) { return dynamic_cast<TfKalvoraDatasetVectorEditor *>(d)->mSQL->toPlainText(); },
         [](TekKvDataset *ds) { return static_cast<TekKvDatasetVectorTheme *>(ds)->SQLWhere; }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        auto ds = c.Make();
        // Everything is captured by reference, which holds because the dialog is opened and closed
        // within this turn of the loop.
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            c.Fill(d);
            c.SetWhere(d, typed);
            Press(d, QDialogButtonBox::Ok);
        });
        ASSERT_TRUE(ds->ShowConfigEditor()) << answers.Texts.join('\n').toStdString();
        const QString stored = c.Stored(ds.get());
        // The whole condition becomes one quoted item: a quote is put at each end and each quote
        // inside is doubled, so "a,b" turns into ""a,b"" and its comma no longer separates
        // anything.
        EXPECT_EQ(stored, "\"ID IN (1,2) AND NAME <> \"\"a,b\"\"\"");
        QStringList sql;
        SQLAddWhereText(sql, stored, false);
        // One item gives one line between the brackets, indented by three blanks. Had the text
        // been split at its commas or blanks, there would be more lines here.
        EXPECT_EQ(sql, QStringList({"  (", "   " + typed, "  )"}));
        // The way back: the outer quotes go and the doubled ones become single again, which gives
        // the typed text exactly.
        EXPECT_EQ(SQLWhereCondition(stored), typed);
        QString shown;
        // A second visit reads the memo as filled from the dataset. It ends with Cancel, so it
        // can't alter what was stored.
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            shown = c.Where(d);
            Press(d, QDialogButtonBox::Cancel);
        });
        EXPECT_FALSE(ds->ShowConfigEditor());
        EXPECT_EQ(shown, typed);
    }
    SetKalvoraSourceManager(nullptr);
}

// "Preview Data..." of the vector-theme dialog shows the selected shapes'
// attribute rows in the "Dataset Viewer", with the dialog's condition.
TEST(DatasetTypeEditors, VectorDialogPreviewsItsRowsInTheViewer)
{
    kvtest::TAnswers answers;
    // This changes settings shared by the whole test program, so they are reset at the end.
    ProjectSettings()->SceneExtent() = TqmExtent(-110, -106, 37, 40);
    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    auto src = std::make_unique<TekKvSourceFile>();
    src->SetSourceName("Wild");
    src->SetSourceSubType(TekKvSourceSubType::sstFileSHP);
    src->SetSource(kvtest::sharedTestDataDir() + "/real/shapefile/coutwildrnp.shp");
    sources.Add(std::move(src));
    TekKvDatasetVectorTheme ds;
    ds.SetSourceName("Wild");
    QString caption;
    // With -1 as the start value, a viewer that never opened can be told from one that opened with
    // no rows.
    int columns = -1, rows = -1;
    OnDialog<TfKalvoraDatasetVectorEditor>([&](TfKalvoraDatasetVectorEditor *d) {
        d->mSQL->setPlainText("STATE = 'CO'");
        // The viewer opens modally over the dataset dialog, so its steps are queued first and run
        // inside the click on the preview button.
        QTimer::singleShot(0, [&] {
            auto *v = qobject_cast<TfDatasetTabularViewer *>(QApplication::activeModalWidget());
            ASSERT_TRUE(v);
            caption = v->windowTitle();
            columns = v->Model()->columnCount();
            // All rows are fetched before they are counted, so the number doesn't depend on how
            // far the view has loaded them.
            v->Model()->FetchAll();
            rows = v->Model()->rowCount();
            v->CloseButton()->click();
        });
        // The button is found by its object name, which therefore has to stay "bPreviewData".
        auto *b = d->findChild<QPushButton *>("bPreviewData");
        ASSERT_TRUE(b);
        b->click();
        // The dialog is cancelled, so the preview has to work from the condition in the memo,
        // which never reaches the dataset.
        Press(d, QDialogButtonBox::Cancel);
    });
    EXPECT_FALSE(ds.ShowConfigEditor());
    EXPECT_EQ(caption, "Dataset Viewer");
    EXPECT_EQ(columns, 10);
    EXPECT_GT(rows, 0);
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
    SetKalvoraSourceManager(nullptr);
    ResetProjectSettings();
}

// A source that is neither a shape nor a tab file opens with empty
// controls, and OK changes nothing but the metadata flag.
TEST(DatasetTypeEditors, VectorDialogOnAnotherSourceOpensEmptyAndWritesNothing)
{
    kvtest::TAnswers answers;
    QTemporaryDir dir;
    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    auto src = std::make_unique<TekKvSourceFile>();
    src->SetSourceName("Mesh");
    src->SetSourceSubType(TekKvSourceSubType::sstFileOBJ);
    // Only the path is set and no such file is written; the source's sub-type is what sends the
    // dialog down this branch.
    src->SetSource(dir.filePath("mesh.obj"));
    sources.Add(std::move(src));
    TekKvDatasetVectorTheme ds;
    ds.SetSourceName("Mesh");
    // Known values go in first, so that any write by the dialog would show. The metadata flag is
    // cleared for the same reason: if it were already set, finding it set after OK would prove
    // nothing.
    ds.FieldNameID = "KEEP";
    ds.SQLWhere = "\"A > 1\"";
    ds.SetMetaDataMustUpdate(false);
    QStringList shown;
    OnDialog<TfKalvoraDatasetVectorEditor>([&](TfKalvoraDatasetVectorEditor *d) {
        // Five values in one list: three texts, the number of fields offered and whether the field
        // edit is enabled. The expected "0", "0" at the end mean no fields and a disabled edit.
        shown << d->cboFieldID->currentText() << d->eFrom->text() << d->mSQL->toPlainText()
              << QString::number(d->cboFieldID->count()) << QString::number(int(d->eFields->isEnabled()));
        // These two changes are made only to be ignored: the old condition must survive OK, and
        // the extent must not become fixed.
        d->mSQL->setPlainText("B > 2");
        d->cbExtentFixed->setChecked(true);
        Press(d, QDialogButtonBox::Ok);
    });
    // OK is still accepted and reports true, although the fields and the condition are left alone.
    EXPECT_TRUE(ds.ShowConfigEditor());
    EXPECT_EQ(shown, QStringList({"", "", "", "0", "0"}));
    EXPECT_EQ(ds.FieldNameID, "KEEP");
    EXPECT_EQ(ds.SQLWhere, "\"A > 1\"");
    EXPECT_FALSE(ds.ExtentIsFixed());
    EXPECT_TRUE(ds.MetaDataMustUpdate());
    SetKalvoraSourceManager(nullptr);
}

// The tabular dialog on a database: its tables offered, FROM built with
// "Add" (a table once), the field lists following the chosen tables, the
// checks in order, the WHERE memo's non-empty lines stored; on a model
// database the model page with fixed field names; on a CSV file its name
// as FROM.
class TabularDialog : public ::testing::Test
{
protected:
    // Holds the databases and CSV files of one test; the folder is deleted together with the
    // fixture.
    QTemporaryDir dir;
    TekKalvoraSourceManager sources;
    void SetUp() override
    {
        // Settings are reset before and after each test, so nothing set elsewhere leaks in and
        // nothing set here leaks out.
        ResetProjectSettings();
        SetKalvoraSourceManager(&sources);
    }
    // GoogleTest calls this even after a failed ASSERT, so the global pointer is cleared before
    // the fixture and its sources are destroyed.
    void TearDown() override
    {
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // Makes an SQLite file by running ASql in order, then registers it as a source called AName,
    // the name a dataset must use to find it. ASub decides which page the dialog opens: sstAccess
    // the generic one, sstAccessModel the model one.
    TekKvSource *Database(const char *AName, TekKvSourceSubType ASub, std::initializer_list<const char *> ASql)
    {
        const QString db = dir.filePath(QString::fromLatin1(AName) + QStringLiteral(".sqlite"));
        {
            // The connection lives only in this block, so it is gone before the file is handed to
            // the source.
            TSqlConnection c;
            c.SetDatabaseName(db);
            c.Open();
            for (const char *sql : ASql)
                c.ExecSQL(QString::fromLatin1(sql));
        }
        TekKvSource *s = sources.AddNewSource(TekKvSourceType::stAccess);
        s->SetSource(db);
        s->SetSourceSubType(ASub);
        s->SetSourceName(QString::fromLatin1(AName));
        return s;
    }
    // Lists the entries in their order, so a comparison also catches repeats and a changed order.
    static QStringList Items(const QComboBox *ACombo)
    {
        QStringList r;
        for (int i = 0; i < ACombo->count(); ++i)
            r << ACombo->itemText(i);
        return r;
    }
};

TEST_F(TabularDialog, AddBuildsFromAndTheFieldListsFollowTheTables)
{
    Database("Points", TekKvSourceSubType::sstAccess,
             {"CREATE TABLE WELLS (EAST REAL, NORTH REAL, LEVEL REAL, NAME TEXT)",
              "CREATE TABLE SAMPLES (EAST REAL, DEPTH REAL, LABEL TEXT)"});
    TekKvDatasetTabular ds;
    ds.SetSourceName(QStringLiteral("Points"));
    // Only X is stored and the field list is emptied, so Y and the table name are still missing
    // when OK is pressed.
    ds.FieldNameX = QStringLiteral("EAST");
    ds.Fields.clear();
    kvtest::TAnswers answers;
    // The dialog is never run modally in this test: it is filled, pressed and read directly, so no
    // timers are needed.
    TfKalvoraDatasetTabularEditor dlg;
    dlg.SetKvDatasetTabular(&ds);
    EXPECT_EQ(dlg.pcPages->currentWidget(), dlg.tsGeneric);
    // The dialog is not on screen, so isVisible() would be false for every child. isVisibleTo asks
    // whether the button would show if the dialog did.
    EXPECT_TRUE(dlg.bPreviewSQL->isVisibleTo(&dlg));
    EXPECT_EQ(Items(dlg.cboTableNames), QStringList({"WELLS", "SAMPLES"}));
    // No table chosen: the stored names in boxes to type in.
    EXPECT_TRUE(dlg.cbX->isEditable());
    EXPECT_EQ(dlg.cbX->currentText(), QStringLiteral("EAST"));
    // The checks, in order.
    struct TCheck
    {
        // Each row fills one entry more than the row before, so the next check in line is the one
        // that fails: X, then Y, then the table.
        const char *X, *Y, *From, *Message;
    } checks[] = {{"", "", "", "X field name is missing"},
                  {"EAST", "", "", "Y field name is missing"},
                  {"EAST", "NORTH", "", "Table name(s) is missing"}};
    for (const TCheck &c : checks) {
        dlg.cbX->setCurrentText(QString::fromLatin1(c.X));
        dlg.cbY->setCurrentText(QString::fromLatin1(c.Y));
        dlg.edFrom->setText(QString::fromLatin1(c.From));
        // Emptied for each row, so that the comparison below also proves that only one message was
        // shown.
        answers.Texts.clear();
        Press(&dlg, QDialogButtonBox::Ok);
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(answers.Texts, QStringList({QString::fromLatin1(c.Message)}));
    }
    // "Add": the table joins FROM and leaves the list; the fields become its lists.
    dlg.cboTableNames->setCurrentIndex(0);
    // The first entry is selected, so WELLS is the table added.
    dlg.bAppendTableName->click();
    EXPECT_EQ(dlg.edFrom->text(), QStringLiteral("WELLS"));
    EXPECT_EQ(Items(dlg.cboTableNames), QStringList({"SAMPLES"}));
    EXPECT_EQ(dlg.cboTableNames->currentIndex(), -1);
    EXPECT_FALSE(dlg.cbX->isEditable());
    // NAME is missing here because it is a text column; the coordinate boxes offer numeric ones
    // only, while the ID box below does offer it.
    EXPECT_EQ(Items(dlg.cbX), QStringList({"EAST", "NORTH", "LEVEL"}));
    EXPECT_EQ(Items(dlg.cbZ), QStringList({"", "EAST", "NORTH", "LEVEL"})); // Z may be none
    EXPECT_EQ(dlg.cbX->currentText(), QStringLiteral("EAST"));
    EXPECT_TRUE(Items(dlg.cbID).contains(QStringLiteral("NAME")));
    // A second table merges its fields without repeats; adding it again changes nothing.
    dlg.cboTableNames->setCurrentIndex(0);
    dlg.bAppendTableName->click();
    // SAMPLES has left the list, so the box is made editable to type it once more. The lower case
    // spelling shows that tables are compared without regard to case.
    dlg.cboTableNames->setEditable(true);
    dlg.cboTableNames->setCurrentText(QStringLiteral("samples"));
    dlg.bAppendTableName->click();
    EXPECT_EQ(dlg.edFrom->text(), QStringLiteral("WELLS,SAMPLES"));
    // EAST is in both tables but listed once, DEPTH is added at the end, and LABEL is left out as
    // text.
    EXPECT_EQ(Items(dlg.cbX), QStringList({"EAST", "NORTH", "LEVEL", "DEPTH"}));
    dlg.cbY->setCurrentText(QStringLiteral("NORTH"));
    dlg.cbZ->setCurrentText(QStringLiteral("LEVEL"));
    dlg.rbZIsDepth->setChecked(true);
    // The memo holds an empty line, leading blanks and a comma inside quotes. The first two
    // disappear when stored; the comma must not split its line, so two conditions come back.
    dlg.mSQL->setPlainText(QStringLiteral("LEVEL > 0\n\n  NAME <> 'a, b'\n"));
    answers.Texts.clear();
    Press(&dlg, QDialogButtonBox::Ok);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('|').toStdString();
    EXPECT_EQ(ds.From, QStringLiteral("WELLS,SAMPLES"));
    EXPECT_EQ(ds.FieldNameY, QStringLiteral("NORTH"));
    EXPECT_EQ(ds.FieldNameZ, QStringLiteral("LEVEL"));
    EXPECT_TRUE(ds.ZIsDepth);
    EXPECT_EQ(SQLWhereTextToLines(ds.SQLWhere), QStringList({"LEVEL > 0", "NAME <> 'a, b'"}));
    // Reopened: the tables of FROM are chosen already and the memo shows the lines.
    TfKalvoraDatasetTabularEditor again;
    again.SetKvDatasetTabular(&ds);
    // Both tables are already named in FROM, so none is left to add.
    EXPECT_TRUE(Items(again.cboTableNames).isEmpty());
    EXPECT_EQ(again.cbZ->currentText(), QStringLiteral("LEVEL"));
    EXPECT_EQ(again.mSQL->toPlainText(), QStringLiteral("LEVEL > 0\nNAME <> 'a, b'"));
    // "Reset" returns to what the dataset stores.
    again.edFrom->setText(QStringLiteral("OTHER"));
    // The typed OTHER was never confirmed with OK, so the stored table names come back.
    again.bResetTableNames->click();
    EXPECT_EQ(again.edFrom->text(), QStringLiteral("WELLS,SAMPLES"));
}

TEST_F(TabularDialog, ModelDatabaseReadsTheDigitisedPointsOfTheChosenModel)
{
    // Model 1 has the digitised model 5 and model 2 has 7 and 8, linked through MODEL_DIGIMODEL.
    // The names come from the two other tables.
    Database("Models", TekKvSourceSubType::sstAccessModel,
             {"CREATE TABLE MODEL (MODELID INTEGER, MODELNAME TEXT)",
              "INSERT INTO MODEL VALUES (1, 'North'), (2, 'South')",
              "CREATE TABLE MODEL_DIGIMODEL (MODELID INTEGER, DIGIMODELID INTEGER)",
              "INSERT INTO MODEL_DIGIMODEL VALUES (1, 5), (2, 7), (2, 8)",
              "CREATE TABLE DIGIMODEL (DIGIMODELID INTEGER, DESCRIPTION TEXT)",
              "INSERT INTO DIGIMODEL VALUES (5, 'Top'), (7, 'Base'), (8, 'Fault')"});
    TekKvDatasetTabular ds;
    ds.SetSourceName(QStringLiteral("Models"));
    ds.ModDBModelID = 1;
    ds.ModDBDigiModelID = 8; // not a digitised model of model 1
    // These belong to an ordinary table. OK has to replace them: FROM ends up empty and the X
    // field gets its fixed name.
    ds.From = QStringLiteral("SOMETHING");
    ds.FieldNameX = QStringLiteral("EAST");
    kvtest::TAnswers answers;
    TfKalvoraDatasetTabularEditor dlg;
    dlg.SetKvDatasetTabular(&ds);
    EXPECT_EQ(dlg.pcPages->currentWidget(), dlg.tsModelDB);
    EXPECT_FALSE(dlg.bPreviewSQL->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.bPreviewData->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.cboModelID->currentText(), QStringLiteral("1, North"));
    EXPECT_EQ(Items(dlg.cboDigiModelID), QStringList({"5, Top"}));
    // The stored 8 is not among the entries of model 1, so nothing is selected, and that is why
    // the OK below is refused.
    EXPECT_EQ(dlg.cboDigiModelID->currentIndex(), -1);
    Press(&dlg, QDialogButtonBox::Ok);
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(answers.Texts, QStringList({"Select a digitised model!"}));
    // Another model: its digitised models, the stored one selected.
    dlg.cboModelID->setCurrentIndex(1);
    // Switching to model 2 refills the list. The refused OK left the stored 8 alone, so it is
    // found now and selected without a further click.
    EXPECT_EQ(Items(dlg.cboDigiModelID), QStringList({"7, Base", "8, Fault"}));
    EXPECT_EQ(dlg.cboDigiModelID->currentText(), QStringLiteral("8, Fault"));
    Press(&dlg, QDialogButtonBox::Ok);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(ds.ModDBModelID, 2);
    EXPECT_EQ(ds.ModDBDigiModelID, 8);
    EXPECT_EQ(ds.FieldNameX, QStringLiteral("X"));
    EXPECT_EQ(ds.FieldNameID, QStringLiteral("DigiPointID"));
    EXPECT_TRUE(ds.From.isEmpty());
    EXPECT_TRUE(ds.Fields.isEmpty());
}

TEST_F(TabularDialog, CsvFileIsTheFromTableAndItsFieldsAreListed)
{
    const QString file = dir.filePath(QStringLiteral("pts.csv"));
    ASSERT_TRUE(kvtest::writeFile(file, "X,Y,Z,ID\n1.5,2.5,3.5,7\n"));
    // A schema.ini beside the data describes it to the text driver; the section is named after the
    // file and declares it as comma separated.
    ASSERT_TRUE(kvtest::writeFile(dir.filePath(QStringLiteral("schema.ini")), "[pts.csv]\nFormat=CSVDelimited\n"));
    TekKvSource *s = sources.AddNewSource(TekKvSourceType::stCSV);
    s->SetSourceName(QStringLiteral("Csv"));
    s->SetSourceSubType(TekKvSourceSubType::sstCSVCSV);
    s->SetSource(file);
    TekKvDatasetTabular ds;
    ds.SetSourceName(QStringLiteral("Csv"));
    kvtest::TAnswers answers;
    TfKalvoraDatasetTabularEditor dlg;
    dlg.SetKvDatasetTabular(&ds);
    EXPECT_EQ(dlg.edFrom->text(), QStringLiteral("pts.csv"));
    // The file is its own single table, so there is nothing to type.
    EXPECT_FALSE(dlg.edFrom->isEnabled());
    // Taken from the header line in its order. ID is offered as a coordinate too, since its value
    // 7 is a number.
    EXPECT_EQ(Items(dlg.cbX), QStringList({"X", "Y", "Z", "ID"}));
    // The default names are chosen when nothing is stored.
    EXPECT_EQ(dlg.cbX->currentText(), QStringLiteral("X"));
    EXPECT_EQ(dlg.cbY->currentText(), QStringLiteral("Y"));
    EXPECT_EQ(dlg.cbZ->currentText(), QStringLiteral("Z"));
    // Without a fixed extent the frame takes no input.
    EXPECT_FALSE(dlg.cbExtentFixed->isChecked());
    Press(&dlg, QDialogButtonBox::Ok);
    EXPECT_EQ(dlg.result(), QDialog::Accepted) << answers.Texts.join('|').toStdString();
    EXPECT_EQ(ds.From, QStringLiteral("pts.csv"));
}

TEST(TabularFrom, SplitsAtCommasAndBlanksOutsideQuotesAndJoinsBack)
{
    // A comma followed by a blank counts as one break, so no empty name appears between A and B. A
    // blank alone also separates, as in B C, unless it is inside quotes.
    EXPECT_EQ(TabularSplitFrom(QStringLiteral("A, B C,\"My table\"")), QStringList({"A", "B", "C", "My table"}));
    // Only names with a blank or a comma get quotes, so the result splits into the same three
    // names again.
    EXPECT_EQ(TabularJoinFrom({QStringLiteral("A"), QStringLiteral("My table"), QStringLiteral("x,y")}),
              QStringLiteral("A,\"My table\",\"x,y\""));
    EXPECT_TRUE(TabularSplitFrom(QString()).isEmpty());
}

// The voxel dialog names the first missing column of a table (DZ may stay
// empty); on a 3D grid file it asks for no column and keeps only the extent.
// A fixed extent with min X not below max X is refused by the frame's
// message (the SEG-Y dialog too); cleared, any values pass.
TEST(DatasetTypeEditors, VoxelAndSegyDialogsCheckColumnsAndTheFixedExtent)
{
    ResetProjectSettings();
    struct TCase
    {
        // Cleared names the one control left empty; an empty Message means that OK must be
        // accepted.
        const char *Cleared;
        const char *Message;
    } cases[] = {{"ID", "ID field name is missing"},   {"X", "X field name is missing"},
                 {"Y", "Y field name is missing"},     {"Z", "Z field name is missing"},
                 {"From", "Table name(s) is missing"}, {"DZ", ""}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Cleared);
        TekKvDatasetVoxels ds;
        kvtest::TAnswers answers;
        TfKalvoraDatasetVoxelsEditor d;
        d.SetKvDatasetVoxels(&ds);
        const std::pair<const char *, QComboBox *> combos[] = {
            {"ID", d.cbID}, {"X", d.cbX}, {"Y", d.cbY}, {"Z", d.cbZ}, {"DZ", d.cbDZ}};
        // Every column gets a name except the one under test, so no other check can answer first.
        for (const auto &[name, combo] : combos)
            combo->setCurrentText(qstrcmp(name, c.Cleared) == 0 ? QString() : QStringLiteral("COL"));
        d.eFrom->setText(qstrcmp("From", c.Cleared) == 0 ? QString() : QStringLiteral("COL"));
        Press(&d, QDialogButtonBox::Ok);
        // The first character of an empty message is the terminating zero, so this expects
        // acceptance exactly when no message is due.
        EXPECT_EQ(d.result() == QDialog::Accepted, *c.Message == 0);
        EXPECT_EQ(answers.Texts.value(0), QString::fromLatin1(c.Message));
    }
    {
        TekKalvoraSourceManager sources;
        SetKalvoraSourceManager(&sources);
        TekKvSource *grid = sources.AddNewSource(TekKvSourceType::stFile);
        grid->SetSourceName(QStringLiteral("Cube"));
        // No file is given; the sub-type alone makes the dialog treat the source as a 3D grid.
        grid->SetSourceSubType(TekKvSourceSubType::sstFileGRD3);
        TekKvDatasetVoxels ds;
        ds.SetSourceName(QStringLiteral("Cube"));
        const QString from = ds.DSSetTabular().From;
        kvtest::TAnswers answers;
        TfKalvoraDatasetVoxelsEditor d;
        d.SetKvDatasetVoxels(&ds);
        EXPECT_TRUE(d.IsGrid3D());
        EXPECT_FALSE(d.bPreviewSQL->isVisibleTo(&d));
        EXPECT_EQ(d.pcPages->currentWidget(), d.ts3DGrids);
        // On a table this would be refused. Here OK passes, and the checks below show that the
        // stored ID name was not overwritten with the empty text.
        d.cbID->setCurrentText(QString());
        d.cbExtentFixed->setChecked(true);
        d.frExtent->seMinX->setValue(10);
        d.frExtent->seMaxX->setValue(20);
        d.frExtent->seMinY->setValue(30);
        d.frExtent->seMaxY->setValue(40);
        Press(&d, QDialogButtonBox::Ok);
        EXPECT_EQ(d.result(), QDialog::Accepted) << answers.Texts.join('|').toStdString();
        EXPECT_TRUE(ds.ExtentIsFixed());
        EXPECT_DOUBLE_EQ(ds.ExtentFixed().MaxY(), 40);
        EXPECT_EQ(ds.DSSetTabular().From, from);
        EXPECT_FALSE(ds.DSSetTabular().FieldNameID.isEmpty());
        SetKalvoraSourceManager(nullptr);
    }
    for (const bool fixed : {true, false}) {
        SCOPED_TRACE(fixed ? "fixed" : "not fixed");
        TekKvDatasetSegy ds;
        kvtest::TAnswers answers;
        TfKalvoraDatasetSegyEditor d;
        d.SetKvDatasetSegy(&ds);
        d.cbExtentFixed->setChecked(fixed);
        d.frExtent->seMinX->setValue(500);
        d.frExtent->seMaxX->setValue(100);
        // Y is put in order, 10 apart, so that only the X pair of 500 and 100 can be refused.
        d.frExtent->seMaxY->setValue(d.frExtent->seMinY->value() + 10);
        Press(&d, QDialogButtonBox::Ok);
        EXPECT_EQ(d.result() == QDialog::Accepted, !fixed);
        EXPECT_EQ(answers.Texts, fixed ? QStringList({"Min X must be less than Max X!"}) : QStringList());
        // False both times: the refused OK wrote nothing, and the accepted one stored a cleared
        // box.
        EXPECT_EQ(ds.ExtentIsFixed(), false);
    }
    ResetProjectSettings();
}

} // namespace

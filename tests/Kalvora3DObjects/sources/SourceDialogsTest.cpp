// The source dialogs: the Source Manager and the edit dialogs of the sources.
#include "TestAnswers.h"
#include "TestUtils.h"
#include "kvSource.h"
#include "kvSourceADO.h"
#include "kvSourceDBX.h"
#include "kvSourceDHI.h"
#include "kvSourceRemote.h"
#include "kvSourceSegy.h"
#include "kvSourceCreateWizard.h"
#include "kvSourceEditors.h"
#include "kvSourceManagerEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvNbClient.h"
#include "kvNbDialogs.h"
#include "kvObjectEditors.h"
#include "kvXmlNode.h"
#include "qmRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDomDocument>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Overrides two hooks of the one shared SourceContext() for the length of a test. The member
// initializer copies the context before the constructor body changes it, so the destructor can put
// the earlier state back, whatever a test has replaced in between.
class ContextGuard
{
public:
    ContextGuard() : saved(SourceContext())
    {
        // A low fixed value in place of the configured one, which keeps the online check of the
        // unreachable host in the fixture short.
        SourceContext().OnlineTimeout = [] { return 400; };
        // The baseline has to be true: the Source Manager is expected to turn it to false while it
        // is open, and the return to true afterwards would otherwise not show.
        SourceContext().CheckOnline = [] { return true; };
    }
    // Assigns the whole context, so a hook set by a single test, such as SourceInUse, is undone as
    // well.
    ~ContextGuard() { SourceContext() = saved; }

private:
    TekSourceContext saved;
};

// Runs AWork on the next modal dialog of type T once it shows.
template <typename T> void OnModal(std::function<void(T *)> AWork, bool *ASeen = nullptr)
{
    // A modal dialog blocks its caller in a nested event loop, and this zero timer fires inside
    // that loop. OnModal must therefore be called before the click or call that opens the dialog,
    // and AWork has to close the dialog for the blocked call to return. The timer is single-shot,
    // so each dialog needs its own call.
    QTimer::singleShot(0, [AWork, ASeen] {
        // Null both when no modal widget is up and when the one on top has another type; ASeen
        // reports the two cases alike.
        auto *dlg = qobject_cast<T *>(QApplication::activeModalWidget());
        // The pointer is captured by value and written later, so the bool must live until the
        // event loop has run. If the timer never fires it keeps its initial false, which is why
        // the callers check it after the blocking call.
        if (ASeen)
            *ASeen = dlg != nullptr;
        // A dialog of an unexpected type is rejected, because nobody else would close it and the
        // test would hang in its event loop instead of failing.
        if (!dlg) {
            if (QWidget *w = QApplication::activeModalWidget())
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
            return;
        }
        AWork(dlg);
    });
}

// Fixture with five sources in one manager: a grid file, a CSV file, an Access database, a
// Firebird server and a second Access source with an obsolete subtype. The dialog lists four rows
// in the order they were added (0 top, 1 wells, 2 jupiter, 3 fb), while manager.Count() gives 5.
// The row numbers and counts in the tests rest on this.
class SourceDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its directory.
        ASSERT_TRUE(dir.isValid());
        kvtest::writeFile(dir.filePath("top.grd"), "DSAA\n");
        kvtest::writeFile(dir.filePath("wells.csv"), "ID;X\n1;2\n");
        // Returns the manager's own object. The fixture keeps it as a plain pointer and never
        // deletes it.
        auto add = [&](TekKvSourceType t, const char *name, TekKvSourceSubType st, const QString &src) {
            TekKvSource *s = manager.AddNewSource(t);
            s->SetSourceName(name);
            s->SetSourceSubType(st);
            s->SetSource(src);
            return s;
        };
        grid = add(TekKvSourceType::stFile, "top", TekKvSourceSubType::sstFileGRD, dir.filePath("top.grd"));
        csv = add(TekKvSourceType::stCSV, "wells", TekKvSourceSubType::sstCSVCSV, dir.filePath("wells.csv"));
        // missing.mdb is never written to disk, which makes this the file source that is offline
        // in the online check.
        access = add(TekKvSourceType::stAccess, "jupiter", TekKvSourceSubType::sstAccessJupiter,
                     dir.filePath("missing.mdb"));
        // Built by hand because a server source is described by host and database; the pair later
        // reads as "host:database" in its source text.
        auto *fb = static_cast<TekKvSourceFirebird *>(manager.AddNewSource(TekKvSourceType::stFirebird));
        fb->SetSourceName("fb");
        fb->SetSourceSubType(TekKvSourceSubType::sstFirebird);
        // The .invalid top-level domain is reserved and never resolves, so the server stays
        // unreachable on any network.
        fb->SetHostName("kv-no-such-host.invalid");
        fb->SetDatabase("/data/x.fdb");
        firebird = fb;
        // An obsolete subtype is never offered.
        add(TekKvSourceType::stAccess, "temp", TekKvSourceSubType::sstTmpDB_GDB, dir.filePath("t.mdb"));
    }

    // Collects one column from top to bottom, so comparing the list checks the number of rows and
    // their order along with the texts. Each row needs an item in that column, since item() gives
    // null for a cell that was never set.
    static QStringList column(const TfKalvoraSourceManagerEditor &ADlg, int AColumn)
    {
        QStringList texts;
        for (int r = 0; r < ADlg.sgSources->rowCount(); ++r)
            texts << ADlg.sgSources->item(r, AColumn)->text();
        return texts;
    }

    // Declared first, so it is built before the manager and destroyed after it: the replaced hooks
    // are in place for the manager's whole life. The directory outlives the manager in the same
    // way.
    ContextGuard context;
    QTemporaryDir dir;
    TekKalvoraSourceManager manager;
    // Borrowed from the manager. After a test deletes a source through the dialog, its pointer
    // here must not be used again; the delete test looks the name up instead.
    TekKvSource *grid = nullptr, *csv = nullptr, *access = nullptr, *firebird = nullptr;
};

TEST_F(SourceDialogs, ManagerListsFiltersAndPreselects)
{
    {
        // Lives in a block of its own because the check after the block needs the dialog
        // destroyed.
        TfKalvoraSourceManagerEditor dlg(&manager);
        EXPECT_FALSE(SourceContext().CheckOnline()) << "sources answer from their last check while it is open";
        // The source is named "wells", so the capitals show that the match ignores case. The name
        // is set before show(), like the other settings of the dialog in these tests.
        dlg.SetPreSelectName("WELLS");
        dlg.show();
        // Four rows for five sources: the one with the obsolete subtype is left out, though its
        // type is Access like that of the third row.
        EXPECT_EQ(column(dlg, TfKalvoraSourceManagerEditor::colType),
                  QStringList({"File", "CSV File", "Access", "Firebird"}));
        EXPECT_EQ(column(dlg, TfKalvoraSourceManagerEditor::colNo), QStringList({"1", "2", "3", "4"}));
        EXPECT_EQ(column(dlg, TfKalvoraSourceManagerEditor::colSubType),
                  QStringList({"grd", "csv", "Jupiter", "Generic"}));
        EXPECT_EQ(dlg.Source(), csv);
        EXPECT_EQ(dlg.SourceName(), "wells");
        // Only the types this program has are offered as filters.
        QStringList filters;
        for (int i = 0; i < dlg.cboSourceType->count(); ++i)
            filters << dlg.cboSourceType->itemText(i);
        EXPECT_EQ(filters,
                  QStringList({"(All Types)", "File", "CSV File", "Access Database", "Firebird Database", "SQL Server",
                               "Oracle Database", "Nimbora", "Web Service", "ODBC", "DHI File System", "DHI PFS File",
                               "Segy File", "GeoSoft File", "LAS ASCII File", "ASCII File", "SpatiaLite Database"}));
        // The filter stands at "(All Types)" here, and locating needs one definite type to create.
        EXPECT_FALSE(dlg.bLocate->isEnabled()) << "a type must be chosen before locating";
        // Leaves a single row, jupiter, which thereby becomes the current one. The check of the
        // current source further down builds on that.
        dlg.SetFilter(TekKvSourceType::stAccess);
        EXPECT_EQ(column(dlg, TfKalvoraSourceManagerEditor::colSource), QStringList{dir.filePath("missing.mdb")});
        EXPECT_TRUE(dlg.bLocate->isEnabled());
        // stNone stands for no filter and brings the four rows back.
        dlg.SetFilter(TekKvSourceType::stNone);
        // Update Online: the missing file and the unreachable server go red.
        dlg.bUpdateOnline->click();
        // The two files written in SetUp are found; missing.mdb does not exist and the Firebird
        // host does not resolve.
        EXPECT_EQ(column(dlg, TfKalvoraSourceManagerEditor::colOnline), QStringList({"Yes", "Yes", "No", "No"}));
        EXPECT_EQ(dlg.sgSources->item(2, TfKalvoraSourceManagerEditor::colSource)->foreground().color(),
                  QColor(Qt::red));
        // The current source was wells, became jupiter when the filter left just that row, and is
        // still jupiter at row 2 of the full list. The dialog follows the source and not the row
        // number, which was 0 under the filter.
        EXPECT_EQ(dlg.Source(), access) << "the current row stays on its source through filters and refills";
    }
    EXPECT_TRUE(SourceContext().CheckOnline()) << "the setting is back after the dialog";

    // The caller's types and subtypes restrict the list and the filters.
    TfKalvoraSourceManagerEditor dlg(&manager);
    dlg.SetSourceTypeSet(TekKvSourceTypeSet{TekKvSourceType::stFile, TekKvSourceType::stAccess});
    // Both sets must admit a source. The CSV subtype is allowed here but the CSV type is not, so
    // wells stays out of the list.
    dlg.SetSourceSubTypeSet(
        {TekKvSourceSubType::sstFileGRD, TekKvSourceSubType::sstAccessJupiter, TekKvSourceSubType::sstCSVCSV});
    dlg.SetPreSelectName("nothing by this name");
    dlg.show();
    EXPECT_EQ(column(dlg, TfKalvoraSourceManagerEditor::colType), QStringList({"File", "Access"}));
    EXPECT_EQ(dlg.Source(), grid) << "an unknown name leaves the first row current";
    // "(All Types)" and the two types of the set.
    EXPECT_EQ(dlg.cboSourceType->count(), 3);
}

TEST_F(SourceDialogs, ManagerOkReturnsTheChosenSourceOrAsks)
{
    // Stands in for the user in message boxes: it gives the set answer and records each text, so a
    // message does not stop the test.
    kvtest::TAnswers answers(TModalResult::mrCancel);
    TfKalvoraSourceManagerEditor dlg(&manager);
    dlg.show();
    // isVisibleTo() asks whether the button would show along with its dialog, so the result does
    // not depend on the dialog being on screen.
    EXPECT_TRUE(dlg.bOK->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.bCancel->text(), "Cancel");
    // Row 2 is jupiter; the column does not matter for the choice.
    dlg.sgSources->setCurrentCell(2, 1);
    dlg.bOK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Source(), access);
    // With a row selected, OK closes without a question.
    EXPECT_TRUE(answers.Texts.isEmpty());

    // Nothing selected: asked; Cancel keeps it open, OK closes without a source.
    TekKalvoraSourceManager empty;
    // An empty manager gives a dialog with no row to select, which is the way to reach the
    // question.
    TfKalvoraSourceManagerEditor none(&empty);
    none.show();
    none.bOK->click();
    EXPECT_EQ(answers.Texts, QStringList{"No source is selected!"});
    // The scripted Cancel answers the question, not the dialog, so the dialog goes on.
    EXPECT_TRUE(none.isVisible());
    answers.SetAnswer(TModalResult::mrOk);
    none.bOK->click();
    EXPECT_EQ(none.result(), QDialog::Accepted);
    // Accepted does not imply a source. A caller has to test Source() for null even after OK.
    EXPECT_EQ(none.Source(), nullptr);

    TfKalvoraSourceManagerEditor browse(&manager);
    // Browsing mode: there is nothing to choose, so OK is hidden and the cancel button closes the
    // dialog under another text.
    browse.SetShowCloseButton(true);
    browse.show();
    EXPECT_FALSE(browse.bOK->isVisibleTo(&browse));
    EXPECT_EQ(browse.bCancel->text(), "Close");
}

TEST_F(SourceDialogs, SelectAndBrowseThroughTheInstalledDialog)
{
    // SelectSource and ShowEditor reach the dialog through what is installed here, so this comes
    // before both.
    InstallSourceDialogs();
    ASSERT_TRUE(TekKalvoraSourceManager::HasSourceManagerDialog());
    bool seen = false;
    // Queued before SelectSource, which blocks until this work has clicked OK.
    OnModal<TfKalvoraSourceManagerEditor>(
        [this](TfKalvoraSourceManagerEditor *dlg) {
            EXPECT_EQ(dlg->Source(), grid) << "the caller's source is preselected";
            // The type set of the call below admits the file and the CSV source, so row 1 is
            // wells.
            EXPECT_EQ(dlg->sgSources->rowCount(), 2);
            dlg->sgSources->setCurrentCell(1, 1);
            dlg->bOK->click();
        },
        &seen);
    // Used in both directions: it goes in as the source to preselect and comes back as the choice.
    TekKvSource *chosen = grid;
    EXPECT_TRUE(manager.SelectSource(TekKvSourceTypeSet{TekKvSourceType::stFile, TekKvSourceType::stCSV},
                                     DefaultSourceSubTypeSet(), chosen));
    EXPECT_TRUE(seen);
    EXPECT_EQ(chosen, csv);

    OnModal<TfKalvoraSourceManagerEditor>([](TfKalvoraSourceManagerEditor *dlg) { dlg->bCancel->click(); });
    chosen = grid;
    EXPECT_FALSE(manager.SelectSource(AllSourceTypeSet(), DefaultSourceSubTypeSet(), chosen));
    // Cancel clears the variable instead of leaving the source that was passed in. A caller that
    // wants to keep its old source must hold a copy.
    EXPECT_EQ(chosen, nullptr);

    // Reset, because the first dialog left it true and would hide a dialog that never opened.
    seen = false;
    OnModal<TfKalvoraSourceManagerEditor>(
        [](TfKalvoraSourceManagerEditor *dlg) {
            EXPECT_TRUE(dlg->ShowCloseButton());
            // ShowEditor sets no restriction, so all the listed sources appear.
            EXPECT_EQ(dlg->sgSources->rowCount(), 4);
            dlg->bCancel->click();
        },
        &seen);
    manager.ShowEditor();
    EXPECT_TRUE(seen);
}

TEST_F(SourceDialogs, ManagerDeletesOnlyUnusedSourcesAfterAYes)
{
    // Set before the dialog is built, since the Used column and the state of the delete actions
    // come from it. The fixture's guard takes it out again.
    SourceContext().SourceInUse = [](const QString &AName) { return AName == "wells"; };
    kvtest::TAnswers answers(TModalResult::mrNo);
    TfKalvoraSourceManagerEditor dlg(&manager);
    dlg.SetPreSelectName("wells");
    dlg.show();
    EXPECT_EQ(column(dlg, TfKalvoraSourceManagerEditor::colUsed), QStringList({"No", "Yes", "No", "No"}));
    // The preselected source is the used one, so the action is off from the start.
    EXPECT_FALSE(dlg.aDelete->isEnabled());
    dlg.sgSources->setCurrentCell(2, 1);
    ASSERT_TRUE(dlg.aDelete->isEnabled());
    dlg.aDelete->trigger();
    // The question names the file and not the source name, here the path of missing.mdb.
    EXPECT_EQ(answers.Texts, QStringList{"Delete source: \"" + dir.filePath("missing.mdb") + "\""});
    // Answered with No: still the four listed sources and the unlisted one.
    EXPECT_EQ(manager.Count(), 5);
    answers.SetAnswer(TModalResult::mrYes);
    dlg.aDelete->trigger();
    // Looked up by name, as the fixture's pointer may no longer be valid.
    EXPECT_EQ(manager.GetSource_Name("jupiter"), nullptr);
    EXPECT_EQ(dlg.sgSources->rowCount(), 3);
    // Row 2 was deleted and fb moved up from row 3 to row 2, which is both the old number and the
    // last row.
    EXPECT_EQ(dlg.sgSources->currentRow(), 2) << "the old row number, or the last row";
    // All unused ones: everything but "wells".
    dlg.aDeleteAllUnused->trigger();
    // The count was 4 after the first deletion, with three rows shown. Since 1 is left, the
    // unlisted source with the obsolete subtype went too: this action covers the manager's unused
    // sources and not just the visible rows.
    EXPECT_EQ(manager.Count(), 1);
    EXPECT_EQ(column(dlg, TfKalvoraSourceManagerEditor::colType), QStringList{"CSV File"});
    // What remains is in use, so there is nothing left for the action.
    EXPECT_FALSE(dlg.aDeleteAllUnused->isEnabled());
}

TEST_F(SourceDialogs, LocateAddsAFileOnceThroughItsDialog)
{
    InstallSourceDialogs();
    kvtest::writeFile(dir.filePath("levels.csv"), "ID;L\n1;2\n");
    kvtest::TAnswers answers(TModalResult::mrOk);
    TfKalvoraSourceManagerEditor dlg(&manager);
    dlg.show();
    // The action is triggered directly and answers with a message, whereas the Locate button is
    // disabled while no type is chosen.
    dlg.aLocateSource->trigger();
    EXPECT_EQ(answers.Texts, QStringList{"Select source type first"});
    dlg.SetFilter(TekKvSourceType::stCSV);

    // The file dialog is cancelled: nothing is added.
    dlg.bLocate->click();
    // No file name has been set in the answers yet, which counts as a cancelled file dialog. The
    // size is asserted first because the next line indexes the list.
    ASSERT_EQ(answers.FileQuestions.size(), 1);
    EXPECT_EQ(answers.FileQuestions[0].Title, "Select CSV File");
    EXPECT_EQ(manager.Count(), 5);

    // A file, confirmed in the CSV dialog with its own delimiter.
    answers.SetFileName(dir.filePath("levels.csv"));
    bool seen = false;
    OnModal<TfKalvoraSourceCSVEditor>(
        [](TfKalvoraSourceCSVEditor *e) {
            // Any value other than the preset delimiter would do; it proves that the entry of this
            // dialog reaches the new source.
            e->eDelimiter->setText("|");
            e->bOK->click();
        },
        &seen);
    // Runs the whole chain before it returns: file question, creation of the source, its edit
    // dialog, refill of the list.
    dlg.bLocate->click();
    EXPECT_TRUE(seen);
    ASSERT_EQ(manager.Count(), 6);
    // The new source is appended, so it is the last one. The cast checks that the object has the
    // CSV class and not just the CSV type value.
    auto *added = dynamic_cast<TekKvSourceCSV *>(manager.Last());
    ASSERT_NE(added, nullptr);
    // The name is taken from the file name, extension included.
    EXPECT_EQ(added->SourceName(), "levels.csv");
    EXPECT_EQ(added->SourceSubType(), TekKvSourceSubType::sstCSVCSV);
    EXPECT_EQ(added->GetDelimiter(), '|');
    EXPECT_EQ(dlg.Source(), added);

    // The same file again: the existing source, no second one.
    answers.Texts.clear();
    // No OnModal is queued here, because the known path must be found before an edit dialog opens.
    // The answers still hold the same file name.
    dlg.bLocate->click();
    EXPECT_EQ(manager.Count(), 6);
    EXPECT_EQ(answers.Texts, QStringList{"Source already exist: " + dir.filePath("levels.csv")});

    // Its dialog cancelled: the new source is discarded again.
    kvtest::writeFile(dir.filePath("more.csv"), "A\n1\n");
    answers.SetFileName(dir.filePath("more.csv"));
    // The source exists by the time its edit dialog shows, so rejecting that dialog has to take it
    // out of the manager again.
    OnModal<TfKalvoraSourceCSVEditor>([](TfKalvoraSourceCSVEditor *e) { e->reject(); });
    dlg.bLocate->click();
    EXPECT_EQ(manager.Count(), 6);
}

// A GeoSoft file is located with the kind of data it holds, asked after the
// file; the selector insists on a choice.
TEST_F(SourceDialogs, LocateAsksWhatAGeoSoftFileHolds)
{
    InstallSourceDialogs();
    kvtest::writeFile(dir.filePath("wells.xyz"), "/ X Y\n1 2\n");
    kvtest::TAnswers answers(TModalResult::mrOk);
    answers.SetFileName(dir.filePath("wells.xyz"));
    TfKalvoraSourceManagerEditor dlg(&manager);
    dlg.show();
    dlg.SetFilter(TekKvSourceType::stGeoSoft);
    ASSERT_TRUE(dlg.bLocate->isEnabled()) << dlg.bLocate->toolTip().toStdString();
    bool seen = false;
    OnModal<TfrmKalvoraSourceSubTypeSelectorForm>(
        [](TfrmKalvoraSourceSubTypeSelectorForm *f) {
            // With no radio button checked the form gives its message, which the answers confirm,
            // and stays open for the second OK.
            f->bOK->click(); // no choice yet: asked again
            f->rbLogs->setChecked(true);
            f->bOK->click();
        },
        &seen);
    // Taken just before the click, so the check reads as one source more whatever the fixture
    // holds.
    const int before = manager.Count();
    dlg.bLocate->click();
    EXPECT_TRUE(seen);
    // value(0) yields an empty entry if no question came, so a failure shows as a wrong title
    // instead of an index out of range.
    EXPECT_EQ(answers.FileQuestions.value(0).Title, "Select GeoSoft File");
    EXPECT_TRUE(answers.Texts.contains("Please, select a file type"));
    ASSERT_EQ(manager.Count(), before + 1);
    EXPECT_EQ(manager.Last()->SourceType(), TekKvSourceType::stGeoSoft);
    EXPECT_EQ(manager.Last()->SourceSubType(), TekKvSourceSubType::sstGeoSoft_Logs);
    EXPECT_EQ(dlg.Source(), manager.Last());
}

TEST_F(SourceDialogs, CsvEditorWritesOnOkOnly)
{
    kvtest::TAnswers answers(TModalResult::mrOk);
    auto *s = static_cast<TekKvSourceCSV *>(csv);
    {
        // First pass: both entries are changed and the dialog is cancelled. The second pass starts
        // from the untouched source with a new dialog.
        TfKalvoraSourceCSVEditor e;
        e.SetKvSourceCSV(s);
        EXPECT_EQ(e.eFileName->text(), dir.filePath("wells.csv"));
        EXPECT_EQ(e.eDelimiter->text(), ";");
        e.eDelimiter->setText("|");
        e.eDecimalSep->setText(",");
        e.reject();
    }
    EXPECT_EQ(s->GetDelimiter(), ';') << "a cancelled dialog changes nothing";
    {
        TfKalvoraSourceCSVEditor e;
        e.SetKvSourceCSV(s);
        e.eDelimiter->clear();
        // OK checks the delimiter first. A failed check gives its message and leaves the dialog
        // open, so the next entry can be corrected in the same dialog.
        e.bOK->click();
        EXPECT_EQ(answers.Texts, QStringList{"Invalid delimiter"});
        EXPECT_NE(e.result(), QDialog::Accepted);
        e.eDelimiter->setText("|");
        e.eDecimalSep->clear();
        e.bOK->click();
        EXPECT_EQ(answers.Texts.last(), "Invalid decimal separator");
        // A file name the text driver cannot name is refused before anything changes.
        kvtest::writeFile(dir.filePath("my-wells.csv"), "A\n1\n");
        answers.SetFileName(dir.filePath("my-wells.csv"));
        e.bBrowse->click();
        // The separator has to be valid again, or OK would stop at that check and never come to
        // the file name.
        e.eDecimalSep->setText(",");
        e.bOK->click();
        EXPECT_TRUE(answers.Texts.last().startsWith("CSV filename can not contain dash"));
        // The dialog held a valid "|" when the file name was refused, yet the source still has its
        // old delimiter and path. All the checks are made before the first value is written.
        EXPECT_EQ(s->SourceOrig(), dir.filePath("wells.csv"));
        EXPECT_EQ(s->GetDelimiter(), ';');
        answers.SetFileName(dir.filePath("wells.csv"));
        e.bBrowse->click();
        e.bOK->click();
        EXPECT_EQ(e.result(), QDialog::Accepted);
    }
    EXPECT_EQ(s->GetDelimiter(), '|');
    EXPECT_EQ(s->GetDecimalSymbol(), ',');
    // OK also describes the format in a schema.ini beside the CSV file, which is where the text
    // driver reads the delimiter.
    EXPECT_TRUE(QString::fromUtf8(kvtest::readFile(dir.filePath("schema.ini"))).contains("Format=Delimited(|)"));
}

TEST_F(SourceDialogs, FileAndAccessEditorsOfferTheAllowedSubtypes)
{
    kvtest::TAnswers answers(TModalResult::mrOk);
    // Deliberately outside the set allowed below, so that the source's own subtype and the allowed
    // ones can be told apart.
    grid->SetSourceSubType(TekKvSourceSubType::sstFileOBJ);
    {
        TfKalvoraSourceFileEditor e;
        // The allowed set is given before the source, as in the other editors with a restriction.
        e.SetSourceSubTypeSet({TekKvSourceSubType::sstFileGRD, TekKvSourceSubType::sstFileASC});
        e.SetKvSourceFile(static_cast<TekKvSourceFile *>(grid));
        // Remains -1 if no button is checked, which the comparison after the loop would report.
        int checked = -1;
        for (size_t i = 0; i < e.rgFileType.Items.size(); ++i) {
            const auto &[rb, st] = e.rgFileType.Items[i];
            if (rb->isChecked())
                checked = int(i);
            // Enabling follows the allowed set alone. The button of the source's own subtype is
            // checked and disabled at the same time.
            EXPECT_EQ(rb->isEnabled(), st == TekKvSourceSubType::sstFileGRD || st == TekKvSourceSubType::sstFileASC)
                << rb->text().toStdString();
        }
        EXPECT_EQ(e.rgFileType.Items.size(), 17u);
        EXPECT_EQ(checked, 11) << "Wavefront (*.obj)";
        answers.SetFileName(dir.filePath("other.asc"));
        e.bBrowse->click();
        ASSERT_EQ(answers.FileQuestions.size(), 1);
        // The file filters are built from the allowed subtypes as well, with a combined entry in
        // front; the current OBJ subtype does not appear.
        EXPECT_EQ(answers.FileQuestions[0].NameFilters,
                  QStringList({"All formats (*.grd *.asc)", "Surfer Grid (*.grd)", "ArcInfo ASCII Grid (*.asc)"}));
        e.rgFileType.Items[1].first->setChecked(true);
        e.reject();
    }
    EXPECT_EQ(grid->SourceOrig(), dir.filePath("top.grd"));
    EXPECT_EQ(grid->SourceSubType(), TekKvSourceSubType::sstFileOBJ);
    {
        TfKalvoraSourceFileEditor e;
        // Without a subtype set no restriction is in force, and the source still has its OBJ
        // subtype from the start of the test.
        e.SetKvSourceFile(static_cast<TekKvSourceFile *>(grid));
        // The answers still give other.asc. That file is never written, so OK accepts a path
        // without looking for the file.
        e.bBrowse->click();
        // Item 1 is the ArcInfo ASCII grid, matching the sstFileASC expected after OK.
        e.rgFileType.Items[1].first->setChecked(true);
        e.bOK->click();
    }
    EXPECT_EQ(grid->SourceOrig(), dir.filePath("other.asc"));
    EXPECT_EQ(grid->SourceSubType(), TekKvSourceSubType::sstFileASC);

    TfKalvoraSourceAccessEditor a;
    a.SetKvSourceAccess(static_cast<TekKvSourceAccess *>(access));
    EXPECT_TRUE(a.rgDatabaseType.Items[1].first->isChecked()) << "Jupiter";
    // The path cannot be typed, so the file comes from the browse button.
    EXPECT_TRUE(a.eFileName->isReadOnly());
    // Item 2 is the Gerda database type, as the subtype after OK shows.
    a.rgDatabaseType.Items[2].first->setChecked(true);
    answers.SetFileName(dir.filePath("gerda.accdb"));
    a.bBrowse->click();
    a.bOK->click();
    EXPECT_EQ(access->SourceSubType(), TekKvSourceSubType::sstAccessGerda);
    EXPECT_EQ(access->SourceOrig(), dir.filePath("gerda.accdb"));
}

TEST_F(SourceDialogs, ServerEditorRoundTripKeepsThePasswordProtected)
{
    kvtest::TAnswers answers(TModalResult::mrOk);
    auto *fb = static_cast<TekKvSourceFirebird *>(firebird);
    fb->SetUserName("reader");
    fb->SetPassword("old secret");
    {
        TfKalvoraSourceFirebirdEditor e;
        e.SetKvSource(fb);
        e.show();
        EXPECT_EQ(e.ePassword->echoMode(), QLineEdit::Password);
        EXPECT_EQ(e.eHostName->text(), "kv-no-such-host.invalid");
        EXPECT_TRUE(e.bBrowseDatabase->isHidden()) << "a remote host has no file to browse";
        // Written in capitals: the comparison with the local host ignores case, while the text is
        // kept as typed in the source line.
        e.eHostName->setText("LOCALHOST");
        EXPECT_FALSE(e.bBrowseDatabase->isHidden());
        // The source line is put together from the entries as they change, before any OK.
        EXPECT_EQ(e.eSource->text(), "LOCALHOST:/data/x.fdb");
        e.eDatabase->setText("/data/y.fdb");
        e.ePassword->setText("new secret");
        e.reject();
    }
    EXPECT_EQ(fb->HostName(), "kv-no-such-host.invalid");
    EXPECT_EQ(fb->Password(), "old secret");
    {
        TfKalvoraSourceFirebirdEditor e;
        // The source has the generic Firebird subtype, so its own choice, item 0, is outside the
        // set and item 2 is the allowed one.
        e.SetSourceSubTypeSet({TekKvSourceSubType::sstFirebirdGerda});
        e.SetKvSource(fb);
        e.show();
        // A choice the caller does not allow is disabled, the source's own still checked.
        EXPECT_TRUE(e.rgDatabaseType.Items[0].first->isChecked());
        EXPECT_FALSE(e.rgDatabaseType.Items[0].first->isEnabled());
        EXPECT_TRUE(e.rgDatabaseType.Items[2].first->isEnabled());
        // Test Login checks with the entries and never touches the source.
        e.eUserName->setText("someone");
        // The host does not resolve, so the login must fail; the message box is answered by the
        // scripted OK.
        e.bTestLogin->click();
        ASSERT_EQ(answers.Texts.size(), 1);
        EXPECT_TRUE(answers.Texts[0].startsWith("Login failed!\n\n"));
        // The entry was "someone" during the check, but the source still has its own user name. It
        // changes later, with OK.
        EXPECT_EQ(fb->UserName(), "reader");
        e.rgDatabaseType.Items[2].first->setChecked(true);
        e.eDatabase->setText("/data/y.fdb");
        e.ePassword->setText("new secret");
        e.bOK->click();
        EXPECT_EQ(e.result(), QDialog::Accepted);
    }
    EXPECT_EQ(fb->Database(), "/data/y.fdb");
    EXPECT_EQ(fb->UserName(), "someone");
    EXPECT_EQ(fb->Password(), "new secret");
    EXPECT_EQ(fb->SourceSubType(), TekKvSourceSubType::sstFirebirdGerda);
    // The host was not edited, so just the part after the colon differs from before.
    EXPECT_EQ(fb->SourceOrig(), "kv-no-such-host.invalid:/data/y.fdb");
    QDomDocument doc;
    QDomElement node = doc.createElement("Source");
    fb->SaveXML(doc, node);
    // Together with the next check this means that the password is written to the node, but in a
    // protected form.
    EXPECT_FALSE(doc.toString().contains("new secret")) << "no password in clear text in the project";
    EXPECT_FALSE(kv::xml::text(kv::xml::findChild(node, "Password")).isEmpty());
}

TEST_F(SourceDialogs, ServerEditorsCheckTheirFieldsInOrder)
{
    kvtest::TAnswers answers(TModalResult::mrOk);
    TekKvSourceOracle ora;
    TfKalvoraSourceOracleEditor e;
    e.SetKvSource(&ora);
    e.show();
    EXPECT_FALSE(e.sePort->isHidden());
    EXPECT_FALSE(e.eSchema->isHidden());
    // One stage of filling in the form: fill changes the entries, and message is what OK must
    // answer right after it.
    struct Step
    {
        std::function<void()> fill;
        const char *message;
    };
    // The steps build on each other. Each one satisfies the check that failed before and leaves or
    // makes the next one fail: the third enters the database and so uncovers the missing schema,
    // the fourth enters the schema and clears the separator. Reordering them would change the
    // expected messages.
    const Step steps[] = {
        {[&] { e.eHostName->clear(); }, "Select host name!"},
        {[&] { e.eHostName->setText("srv"); }, "Specify database name!"},
        {[&] { e.eDatabase->setText("gis"); }, "Specify database schema!"},
        {[&] {
             e.eSchema->setText("JUP");
             e.eDecimalSep->clear();
         },
         "Specify decimal separator!"},
        {[&] {
             e.eDecimalSep->setText(",");
             e.sePort->setValue(0);
         },
         "Specify port (default: 1521)!"},
        {[&] { e.sePort->setValue(1521); }, "Specify user login!"},
    };
    for (const Step &s : steps) {
        s.fill();
        e.bOK->click();
        // last() needs a non-empty list, and a missing message would make the remaining steps
        // meaningless.
        ASSERT_FALSE(answers.Texts.isEmpty());
        EXPECT_EQ(answers.Texts.last(), s.message);
        EXPECT_NE(e.result(), QDialog::Accepted) << s.message;
    }
    // Oracle puts the port between host and database; the final user login step is not part of
    // this text.
    EXPECT_EQ(e.eSource->text(), "srv:1521/gis");
    e.eUserName->setText("gis");
    e.bOK->click();
    EXPECT_EQ(e.result(), QDialog::Accepted);
    EXPECT_EQ(ora.Source(), "srv:1521/gis");
    EXPECT_EQ(ora.Schema(), "JUP");
    EXPECT_EQ(ora.DecimalSep(), ',');

    TekKvSourceMSSQL ms;
    TfKalvoraSourceMSSQLEditor m;
    m.SetKvSource(&ms);
    m.show();
    // The SQL Server editor has no port entry, and its source text is plain "host:database".
    EXPECT_TRUE(m.sePort->isHidden());
    m.eHostName->setText("srv");
    m.eDatabase->setText("gis");
    EXPECT_EQ(m.eSource->text(), "srv:gis");
}

TEST(SourceEditors, OdbcEditorStoresTheChosenNameOrNothing)
{
    TekKvSourceODBC o;
    // A name that no data source on the machine carries, as after a DSN has been removed.
    o.SetSource("kv_removed_dsn");
    TfKalvoraSourceODBCEditor e;
    e.SetKvSourceODBC(&o);
    // -1 is how a combo box says that no entry is current; the removed name is not added to the
    // list to keep it selectable.
    EXPECT_EQ(e.cboSources->currentIndex(), -1);
    e.bOK->click();
    EXPECT_EQ(o.SourceOrig(), "");
}

TEST(SourceEditors, OpenDialogFiltersBecomeNameFilters)
{
    // The input is a row of "description|patterns|" pairs. Qt wants the patterns in parentheses,
    // separated by spaces: "*.grd;*.asc" with the text "All formats (*.grd, *.asc)" becomes "All
    // formats (*.grd *.asc)", and a description without parentheses gets its pattern appended,
    // giving "No parentheses (*.x)".
    const std::pair<QString, QStringList> cases[] = {
        {"Surfer Grid (*.grd)|*.grd|", {"Surfer Grid (*.grd)"}},
        {"All formats (*.grd, *.asc)|*.grd;*.asc|Surfer Grid (*.grd)|*.grd|",
         {"All formats (*.grd *.asc)", "Surfer Grid (*.grd)"}},
        {"Access Database (*.mdb; *.accdb)|*.mdb;*.accdb|", {"Access Database (*.mdb *.accdb)"}},
        {"No parentheses|*.x|", {"No parentheses (*.x)"}},
        {"", {}},
    };
    for (const auto &[filter, expected] : cases)
        EXPECT_EQ(kv::sources::NameFiltersOf(filter), expected) << filter.toStdString();
}

} // namespace

TEST_F(SourceDialogs, DhiEditorsOfferTheAllowedTypesAndFollowThePickedFile)
{
    kvtest::TAnswers answers(TModalResult::mrOk);
    // Created outside the manager: an edit dialog works on the source it is given and needs no
    // manager.
    TekKvSourceDFS dfs;
    dfs.SetSource(dir.filePath("old.dfs2"));
    dfs.SetSourceSubType(TekKvSourceSubType::sstDFS2);
    {
        TfKalvoraSourceDFSEditor e;
        EXPECT_EQ(e.windowTitle(), "DHI File System Source");
        // Only the 2D type is allowed, so item 0 is enabled and item 1, the 3D type, is not.
        e.SetSourceSubTypeSet({TekKvSourceSubType::sstDFS2});
        e.SetKvSourceDFS(&dfs);
        ASSERT_EQ(e.rgFileType.Items.size(), 2u);
        EXPECT_TRUE(e.rgFileType.Items[0].first->isChecked());
        EXPECT_TRUE(e.rgFileType.Items[0].first->isEnabled());
        EXPECT_FALSE(e.rgFileType.Items[1].first->isEnabled());
        // An extension in capitals checks its type; closing keeps the source.
        answers.SetFileName(dir.filePath("heads.DFS3"));
        e.bBrowse->click();
        EXPECT_EQ(answers.FileQuestions.back().Title, "Select DHI File System File");
        // The picked extension checks the matching type even though that button is disabled for
        // the user.
        EXPECT_TRUE(e.rgFileType.Items[1].first->isChecked());
        e.reject();
    }
    EXPECT_EQ(dfs.SourceOrig(), dir.filePath("old.dfs2"));
    {
        TfKalvoraSourceDFSEditor e;
        e.SetKvSourceDFS(&dfs);
        answers.SetFileName(dir.filePath("heads.dfs3"));
        e.bBrowse->click();
        // No type was clicked here: the subtype checked below comes from the .dfs3 extension
        // alone.
        e.bOK->click();
        EXPECT_EQ(e.result(), QDialog::Accepted);
    }
    EXPECT_EQ(dfs.SourceOrig(), dir.filePath("heads.dfs3"));
    EXPECT_EQ(dfs.SourceSubType(), TekKvSourceSubType::sstDFS3);

    TekKvSourcePFS pfs;
    TfKalvoraSourcePFSEditor p;
    p.SetKvSourcePFS(&pfs);
    // The PFS source starts without a file; the extension in capitals again decides the subtype,
    // WEL in this case.
    answers.SetFileName(dir.filePath("model.WEL"));
    p.bBrowse->click();
    EXPECT_EQ(answers.FileQuestions.back().Title, "Select DHI PFS File");
    p.bOK->click();
    EXPECT_EQ(pfs.SourceOrig(), dir.filePath("model.WEL"));
    EXPECT_EQ(pfs.SourceSubType(), TekKvSourceSubType::sstPFSWEL);
}

TEST_F(SourceDialogs, SegyEditorFillsOnShowAndKeepsTheFileInImportMode)
{
    kvtest::TAnswers answers(TModalResult::mrOk);
    TekKvSourceFileSegy s;
    s.SetSource(dir.filePath("line.sgy"));
    s.SetIsBigEndian(false);
    s.SetUseGroupXYCoords(false);
    // In import mode the file is already settled, so the path and the browse button are disabled
    // while the byte order and coordinate choices can still be made.
    s.SetEditorInImportMode(true);
    {
        TfKalvoraSourceFileSGYEditor e;
        EXPECT_EQ(e.windowTitle(), "Seismic Data File Source");
        e.SetKvSourceFileSegy(&s);
        // The entries are filled when the dialog shows, so they are compared after this call and
        // not after the source is set.
        e.show();
        EXPECT_EQ(e.eFileName->text(), dir.filePath("line.sgy"));
        EXPECT_TRUE(e.rbLittleEndian->isChecked());
        // The counterpart of UseGroupXYCoords being false: the coordinates are read from the
        // source and not from the group.
        EXPECT_TRUE(e.rbSourceXY->isChecked());
        EXPECT_FALSE(e.eFileName->isEnabled());
        EXPECT_FALSE(e.bBrowse->isEnabled());
        // Closing leaves the source as it was.
        e.rbBigEndian->setChecked(true);
        e.reject();
    }
    EXPECT_FALSE(s.IsBigEndian());
    // The mode is a property of the source, so it is changed there before the second dialog shows.
    s.SetEditorInImportMode(false);
    TfKalvoraSourceFileSGYEditor e;
    e.SetKvSourceFileSegy(&s);
    e.show();
    EXPECT_TRUE(e.bBrowse->isEnabled());
    answers.SetFileName(dir.filePath("other.segy"));
    e.bBrowse->click();
    EXPECT_EQ(answers.FileQuestions.back().Title, "Select Segy File");
    e.rbBigEndian->setChecked(true);
    e.rbGroupXY->setChecked(true);
    e.bOK->click();
    EXPECT_EQ(s.SourceOrig(), dir.filePath("other.segy"));
    EXPECT_TRUE(s.IsBigEndian());
    EXPECT_TRUE(s.UseGroupXYCoords());
}

TEST_F(SourceDialogs, LocateAddsSegyFilesAndExplainsTheServiceSources)
{
    InstallSourceDialogs();
    kvtest::writeFile(dir.filePath("line.sgy"), QByteArray(3600, '\0'));
    kvtest::TAnswers answers(TModalResult::mrOk);
    TfKalvoraSourceManagerEditor dlg(&manager);
    dlg.show();
    const int before = manager.Count();

    dlg.SetFilter(TekKvSourceType::stFileSegy);
    // Confirms that the type is among the filters and was chosen; otherwise Locate would run for
    // another type and the later failures would mislead.
    ASSERT_EQ(dlg.cboSourceType->currentData().toInt(), int(TekKvSourceType::stFileSegy));
    answers.SetFileName(dir.filePath("line.sgy"));
    bool seen = false;
    OnModal<TfKalvoraSourceFileSGYEditor>(
        [](TfKalvoraSourceFileSGYEditor *e) {
            // The choice is checked on the new source below, which shows that the edit dialog
            // worked on the object that was added.
            e->rbLittleEndian->setChecked(true);
            e->bOK->click();
        },
        &seen);
    dlg.bLocate->click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(answers.FileQuestions.back().Title, "Select Segy File");
    // Asserted before Last() is used, so that the checks below cannot run on a source of the
    // fixture.
    ASSERT_EQ(manager.Count(), before + 1);
    auto *added = dynamic_cast<TekKvSourceFileSegy *>(manager.Last());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->SourceSubType(), TekKvSourceSubType::sstFileSegy_SGY);
    EXPECT_EQ(added->SourceName(), "line.sgy");
    EXPECT_FALSE(added->IsBigEndian());

    // A cloud source opens the cloud source dialog; cancelled, nothing is made.
    answers.Texts.clear();
    dlg.SetFilter(TekKvSourceType::stNb);
    ASSERT_EQ(dlg.cboSourceType->currentData().toInt(), int(TekKvSourceType::stNb));
    bool cloudSeen = false;
    OnModal<TfKalvoraSourceNimboraEditor>(
        [](TfKalvoraSourceNimboraEditor *e) {
            EXPECT_EQ(e->windowTitle(), QStringLiteral("Nimbora"));
            // The dialog is open at this point, so isVisible() is false because the password box
            // itself is hidden.
            EXPECT_FALSE(e->ePassword->isVisible());
            e->reject();
        },
        &cloudSeen);
    dlg.bLocate->click();
    EXPECT_TRUE(cloudSeen);
    // Still just the Segy file more than at the start.
    EXPECT_EQ(manager.Count(), before + 1);
    // The web-service source says why it cannot be made.
    answers.Texts.clear();
    dlg.SetFilter(TekKvSourceType::stWebService);
    ASSERT_EQ(dlg.cboSourceType->currentData().toInt(), int(TekKvSourceType::stWebService));
    dlg.bLocate->click();
    // The list holds this one text and nothing else, so the type ends with the explanation and no
    // further question.
    EXPECT_EQ(answers.Texts, QStringList{WebServiceSourceUnavailableReason()});
    EXPECT_EQ(manager.Count(), before + 1);
}

#include "kvSourcePassword.h"

// A password the project file holds in a form this machine cannot read: the
// server editor asks for it again, and OK without a new entry keeps the
// stored form for the next save.
TEST_F(SourceDialogs, ServerEditorKeepsAnUnreadablePasswordUntilOneIsTyped)
{
    kvtest::TAnswers answers(TModalResult::mrOk);
    QTemporaryDir keys, otherKeys;
    // The protected form depends on a key in this directory. Pointing to another directory later
    // has the effect of opening the project on a different machine.
    kv::sources::SetPasswordKeyDir(keys.path());
    auto *fb = static_cast<TekKvSourceFirebird *>(firebird);
    fb->SetUserName("reader");
    fb->SetPassword("s3cret");
    QDomDocument doc;
    QDomElement node = doc.createElement("Source");
    fb->SaveXML(doc, node);
    // Written while the first key directory is in force. This text is the reference for what must
    // survive an OK without a new password.
    const QString stored = kv::xml::text(kv::xml::findChild(node, "Password"));
    ASSERT_TRUE(stored.startsWith("KVPW1:"));

    // The new directory is empty, so the key that protected the stored form cannot be found from
    // here on.
    kv::sources::SetPasswordKeyDir(otherKeys.path());
    TekKvSourceFirebird other;
    other.LoadXML(doc, node, '.');
    // Loading does not fail on the unreadable password; the source marks that an entry is needed.
    // Without the mark the loop below would check nothing of interest.
    ASSERT_TRUE(other.PasswordNeedsEntry());
    // Saves into a fresh document on each call and returns the password text as a project file
    // would hold it now.
    const auto savedPassword = [&] {
        QDomDocument d;
        QDomElement n = d.createElement("Source");
        other.SaveXML(d, n);
        return kv::xml::text(kv::xml::findChild(n, "Password"));
    };
    // The order matters. The pass without an entry must come first, while the stored form is still
    // unreadable; the typed password of the second pass replaces it for good.
    for (const char *typed : {"", "typed"}) {
        SCOPED_TRACE(typed);
        TfKalvoraSourceFirebirdEditor e;
        e.SetKvSource(&other);
        e.show();
        // The hint depends on the state of the source, so it disappears once the password can be
        // read.
        EXPECT_EQ(e.ePassword->placeholderText(), other.PasswordNeedsEntry() ? "Enter the password again" : "");
        e.ePassword->setText(typed);
        e.bOK->click();
        EXPECT_EQ(e.result(), QDialog::Accepted) << answers.Texts.join('|').toStdString();
        if (*typed == 0) {
            // Compared character for character: the old text is passed through and not protected
            // anew, so it can still be read where its key exists.
            EXPECT_EQ(savedPassword(), stored) << "the stored form stays";
        } else {
            QString pwd;
            // The new password is protected with the key now in force, so it reads back at once,
            // unlike the old form.
            EXPECT_EQ(kv::sources::UnprotectPassword(savedPassword(), pwd), kv::sources::TPasswordRead::prProtected);
            EXPECT_EQ(pwd, "typed");
        }
    }
    kv::sources::SetPasswordKeyDir(keys.path());
}

// The cloud client's login dialog, run by the client through the editor
// registry: its boxes and texts, the user name it starts with, the password
// focused, Cancel changing nothing and the user name typed kept under the
// form's key (with a registry only).
TEST_F(SourceDialogs, CloudLoginDialogShowsTheHostAndKeepsTheUserTyped)
{
    // The client reaches the dialog through a registration. Without one, Login below would have no
    // dialog to show.
    ASSERT_TRUE(TekNbClient::HasLogInDlg());
    struct TCase
    {
        const char *What;
        const char *UserName; // handed to the dialog
        const char *Shown;    // in the user box when shown
        bool WithRegistry;
    };
    const TCase cases[] = {
        {"a user name fills the box", "alice", "alice", true},
        {"an empty user name leaves the box as it is", "", "", true},
        {"without a registry nothing is kept", "bob", "bob", false},
    };
    TqmRegistry registry(QStringLiteral("Software\\Ekor\\Kalvora3DLoginTest"));
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        // Written anew for each case, since a case with a registry leaves "typed-user" behind. In
        // the case without one, finding "before" at the end proves that nothing was stored.
        registry.SetValue(QStringLiteral("\\fNbClientLogin"), QStringLiteral("UserName"), QStringLiteral("before"));
        // Carries the values into the dialog and, after OK, the entries back out. It is filled
        // once per case and used for both runs below.
        TekNbLoginRequest ask;
        ask.Registry = c.WithRegistry ? &registry : nullptr;
        ask.HostName = QStringLiteral("nimbora.example.invalid");
        ask.UserName = QString::fromLatin1(c.UserName);
        ask.Password = QStringLiteral("Pw-in-2");
        bool seen = false;
        // Captures by reference, which works because the dialog runs inside the Login call below,
        // while the request and the case are still alive.
        OnModal<TfNbClientLogin>(
            [&](TfNbClientLogin *d) {
                EXPECT_EQ(d->objectName(), QStringLiteral("fNbClientLogin"));
                EXPECT_EQ(d->windowTitle(), QStringLiteral("Nimbora Source Login"));
                EXPECT_EQ(d->eHostName->text(), ask.HostName);
                EXPECT_EQ(d->HostName(), ask.HostName);
                EXPECT_TRUE(d->eHostName->isReadOnly());
                EXPECT_EQ(d->eUserName->text(), QString::fromLatin1(c.Shown));
                EXPECT_EQ(d->ePassword->echoMode(), QLineEdit::Password);
                EXPECT_EQ(d->Password(), QStringLiteral("Pw-in-2"));
                // The host is fixed and the user name is handed over, so the password is the entry
                // that is left to type.
                EXPECT_EQ(d->focusWidget(), d->ePassword);
                EXPECT_TRUE(d->bOK->isDefault());
                EXPECT_EQ(d->bOK->text(), QStringLiteral("OK"));
                EXPECT_EQ(d->bCancel->text(), QStringLiteral("Cancel"));
                QStringList texts;
                for (const QLabel *l : d->findChildren<QLabel *>())
                    texts << l->text();
                for (const char *t : {"Nimbora Server URL:", "User Name:", "Password:", "Leave blank for \"KvPublic\"",
                                      "Default free user: \"KvPublic\""})
                    EXPECT_TRUE(texts.contains(QString::fromLatin1(t))) << t;
                // An empty user name set later leaves the box too.
                d->SetUserName(QString());
                // Setting an empty name does not clear the box, so the user name handed to the
                // dialog is still there.
                EXPECT_EQ(d->UserName(), QString::fromLatin1(c.Shown));
                d->eUserName->setText(QStringLiteral("typed-user"));
                d->ePassword->setText(QStringLiteral("typed-pw"));
                // "typed-pw" has eight characters, hence eight stars.
                EXPECT_EQ(d->ePassword->displayText(), QStringLiteral("********"));
                // Cancelled after both boxes were changed, so the checks after Login show that the
                // entries are dropped and not merely that none were made.
                d->bCancel->click();
            },
            &seen);
        TekNbClient client(400);
        // Copies, because Login takes them as in-out parameters and the request must keep the
        // values to compare with.
        QString user = ask.UserName, password = ask.Password;
        // Cancel: False, the var parameters and the client as they were.
        EXPECT_FALSE(client.Login(ask.HostName, 50567, user, password, true));
        EXPECT_TRUE(seen);
        EXPECT_EQ(user, ask.UserName);
        EXPECT_EQ(password, ask.Password);
        EXPECT_FALSE(client.LoggedIn());
        // The client handed the dialog the program's registry; the dialog itself keeps the user typed in its own.
        seen = false;
        // Second run, now ending with OK. It goes through the editor registry with the request
        // itself, so the dialog gets the registry of this case.
        OnModal<TfNbClientLogin>(
            [&](TfNbClientLogin *d) {
                d->eUserName->setText(QStringLiteral("typed-user"));
                d->ePassword->setText(QStringLiteral("typed-pw"));
                d->bOK->click();
            },
            &seen);
        // Blocks until the dialog closes and is true for OK. It is asserted because the request
        // holds the typed values just in that case.
        ASSERT_TRUE(KvObjectEditors().RunRequest(TekNbLoginRequest::Key(), &ask));
        EXPECT_TRUE(seen);
        EXPECT_EQ(ask.UserName, QStringLiteral("typed-user"));
        EXPECT_EQ(ask.Password, QStringLiteral("typed-pw"));
        // The key is the object name of the form, the one checked in the first run.
        EXPECT_EQ(registry.GetValue(QStringLiteral("\\fNbClientLogin"), QStringLiteral("UserName"), QString()),
                  c.WithRegistry ? QStringLiteral("typed-user") : QStringLiteral("before"));
    }
}

// A cloud source logs in with the connect time-out of the general settings
// ("Nimbora service timeout") and knows the survey's host from them: a
// service that takes the connection and never answers ends the login after
// that time, with it in the message.
TEST_F(SourceDialogs, CloudSourceLogsInWithTheServiceTimeoutAndTheSurveysHostOfTheSettings)
{
    QTemporaryDir home;
    TekKalvoraGlobal own{QStringLiteral("Kalvora3DLoginTest"), home.path()};
    TekKalvoraGlobal *global = KalvoraGlobal();
    ASSERT_NE(global, nullptr);
    // Both settings are noted before the loop changes them and are put back at its end, whichever
    // settings object KalvoraGlobal() returns.
    const int keptTimeout = global->OnlineTimeoutNb();
    const QString keptHost = global->URL_GEUS_Nimbora();
    QTcpServer silent;
    // Port 0 lets the system pick a free port. The system completes connections to a listening
    // socket by itself, and since nothing here reads or answers, the login gets a connection and
    // then silence.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // Two values, both different from the 400 of the fixture: a fixed time-out, or one read once
    // and kept, would fail in at least one pass.
    for (const int timeout : {1200, 2500}) {
        SCOPED_TRACE(timeout);
        global->SetOnlineTimeoutNb(timeout);
        // The time-out is part of the host name, as in "survey-1200.example.invalid", so a host
        // left from the previous pass would be noticed.
        global->SetURL_GEUS_Nimbora(QStringLiteral("survey-%1.example.invalid").arg(timeout));
        TekKvSourceNimbora source;
        source.SetSourceName(QStringLiteral("cloud"));
        source.SetSource(QStringLiteral("127.0.0.1"));
        source.SetPort(silent.serverPort());
        // Returns after the wait with no exception; the failure is read from GetOpen() and
        // LastError().
        source.SetOpen(true);
        EXPECT_FALSE(source.GetOpen());
        EXPECT_TRUE(source.LastError().contains(QStringLiteral("within %1 ms").arg(timeout)))
            << source.LastError().toStdString();
        // The client exists even though the login failed, and it is asserted because the next
        // check goes through it.
        ASSERT_NE(source.NimboraClient(), nullptr);
        EXPECT_EQ(source.NimboraClient()->GeusURL(), QStringLiteral("survey-%1.example.invalid").arg(timeout));
    }
    global->SetOnlineTimeoutNb(keptTimeout);
    global->SetURL_GEUS_Nimbora(keptHost);
}

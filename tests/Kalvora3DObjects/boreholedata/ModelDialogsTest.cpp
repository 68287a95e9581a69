// The 2D model and water chemistry dataset dialogs on fixtures in SQLite
// (Access-type sources) and CSV files. 2D model: the cell-table frame checks
// its columns in order and writes the map only when they pass; the source
// frame's check names what is missing (cell map, sections source, sections
// table, both position kinds); the dialog fills from the dataset, writes
// extent and conditions on OK, and Cancel takes back what the mapping dialog
// wrote and deletes a sections source it created; the previews read the rows.
// Water chemistry: the parameter list of the analyses, OK writing parameter,
// dates and conditions, a stored parameter no longer present refused, Cancel
// leaving the dataset as it was.
#include "TDVFixture.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include "dataset/kvDataSet.h"
#include "kvBoreholeDialogHelpers.h"
#include "kvDatasetDialogs.h"
#include "kvDatasetChem5.h"
#include "kvDatasetChem5Dialog.h"
#include "kvDatasetInfo.h"
#include "kvDatasetTDV.h"
#include "kvDatasetTDVDialogs.h"
#include "kvDatasetLogs.h"
#include "kvDatasetLogsDialogs.h"
#include "kvExtentFrame.h"
#include "kvASCIISourceSettingsForm.h"
#include "kvKalvoraSettings.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "qmTypes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace modeldialogstest {

// Turns the dataset into its saved XML as one string, so two states can be compared with a single
// check. Only what SaveXML writes takes part in the comparison.
std::string Fingerprint(TekKvDataset &ADataset)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Dataset"));
    doc.appendChild(root);
    ADataset.SaveXML(doc, root);
    return doc.toString().toStdString();
}

// Gives each test a fresh database file, three registered sources and a dataset on the source
// "Tables". Tests that count sources start from these three.
class ModelDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProjectSettings()->SceneExtent() =
            TqmExtent(tdvfixture::MinX, tdvfixture::MaxX, tdvfixture::MinY, tdvfixture::MaxY);
        file = dir.filePath("tdv.sqlite");
        conn.SetDatabaseName(file);
        conn.Open();
        QString err;
        ASSERT_TRUE(tdvfixture::Load(conn.Database(), tdvfixture::Engine::SQLite, &err)) << err.toStdString();
        // The global manager now points at a member of this fixture, so TearDown has to reset it
        // before the fixture is destroyed.
        SetKalvoraSourceManager(&sources);
        // Both sources open the same SQLite file and differ only in name and sub type, so
        // differences between them in the dialogs come from the sub type and not from the data.
        for (const auto &[name, sub] : {std::pair{"Gerda", TekKvSourceSubType::sstAccessGerda},
                                        std::pair{"Tables", TekKvSourceSubType::sstAccess}}) {
            auto access = std::make_unique<TekKvSourceAccess>();
            access->SetSourceName(name);
            access->SetSourceSubType(sub);
            access->SetSource(file);
            sources.Add(std::move(access));
        }
        // Two sections, 50 apart in PX, with columns named unlike those of the cell table, so a
        // mapping taken from the wrong source is noticed.
        kvtest::writeFile(dir.filePath("prof.csv"), "MID;PX;PY\nA;1000;2000\nB;1050;2000\n");
        auto csv = std::make_unique<TekKvSourceCSV>();
        csv->SetSourceName("ProfCsv");
        csv->SetSourceSubType(TekKvSourceSubType::sstCSVCSV);
        csv->SetSource(dir.filePath("prof.csv"));
        sources.Add(std::move(csv));
        ds.SetDatasetName("Sections");
        ds.SetSourceName("Tables");
        savedViewer = DatasetDialogs().ShowViewer;
        // Records the row count in place of showing a viewer. The lambda holds this, so the saved
        // viewer must be put back before the fixture ends.
        DatasetDialogs().ShowViewer = [this](TDataSet &ARows) { previewRows = ARows.RecordCount(); };
    }
    // Undoes the three pieces of global state set above: the viewer, the source manager and the
    // project settings. Left in place, the first two would refer to a destroyed fixture in the
    // next test.
    void TearDown() override
    {
        DatasetDialogs().ShowViewer = savedViewer;
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // The user table mapped with positions from its own X and Y.
    void MapTable() { MapTable(ds); }
    // Static, so it can also map datasets a test makes itself. It leaves FieldNameZ alone, which
    // is why the elevation box starts unchecked, and it turns UseProfileCoords off because X and Y
    // come from the table.
    static void MapTable(TekKvDatasetTDV &ADataset)
    {
        auto &M = *ADataset.DatasetTDVFieldInfo();
        M.FieldNameTable = "TDVTAB";
        M.FieldNameID = "MID";
        M.FieldNameDistance = "DIST";
        M.FieldNameX = "X";
        M.FieldNameY = "Y";
        M.FieldNameValue = "RHO";
        M.FieldNameDepth = "DEPTH";
        M.UseProfileCoords = false;
    }
    // Declared first and therefore destroyed last: the connection and the sources are gone before
    // the directory removes the files they use.
    QTemporaryDir dir;
    QString file;
    TSqlConnection conn;
    TekKalvoraSourceManager sources;
    TekKvDatasetTDV ds;
    // Takes the user's part: messages are collected in Texts, and SetFileName sets the file that
    // the local file buttons receive.
    kvtest::TAnswers answers;
    // Stays at -1 until the viewer is called, so a preview of no rows (0) can be told from no
    // preview at all.
    qint64 previewRows = -1;
    std::function<void(TDataSet &)> savedViewer;
};

TEST_F(ModelDialogs, CellFrameChecksColumnsInOrderAndWritesOnlyWhenValid)
{
    const QStringList names{"MID", "DIST", "X", "Y", "Z", "RHO", "DEPTH"};
    // One filling of the frame, from the column choices and check boxes to the expected message.
    // The checks are meant to run in the order the messages appear in the table.
    struct Case
    {
        const char *Dist, *Depth, *Value;
        bool UseID;
        const char *ID;
        bool UTMs;
        const char *X, *Y;
        bool Elev;
        const char *Z;
        const char *Message; // empty: accepted
    };
    // The first row lacks distance, depth and value together, yet the message must name Distance.
    // The next two rows fill one column more each, which moves the message on to Depth and then
    // Value.
    const Case cases[] = {
        {"", "", "", false, "", false, "", "", false, "", "A field name for Distance is missing"},
        {"DIST", "", "", false, "", false, "", "", false, "", "A field name for Depth is missing"},
        {"DIST", "DEPTH", "", false, "", false, "", "", false, "", "A field name for Value is missing"},
        {"DIST", "DEPTH", "RHO", true, "", false, "", "", false, "", "A field name for ID is missing"},
        {"DIST", "DEPTH", "RHO", false, "", true, "", "Y", false, "", "A field name for UTMX is missing"},
        {"DIST", "DEPTH", "RHO", false, "", true, "X", "", false, "", "A field name for UTMY is missing"},
        {"DIST", "DEPTH", "RHO", false, "", true, "X", "Y", true, "", "A field name for Elevation is missing"},
        {"DIST", "DEPTH", "RHO", true, "MID", true, "X", "Y", true, "Z", ""},
        // Elevation checked without UTMs: nothing required, positions from sections.
        {"DIST", "DEPTH", "RHO", false, "", false, "", "", true, "", ""},
    };
    for (const Case &c : cases) {
        // A fresh map for each row, with old names in it: after a refusal they must still be
        // there, and after an accepted read they must be replaced or cleared.
        TekKvDatasetTDVFieldInfo map;
        map.FieldNameID = "OLD";
        map.FieldNameX = "OLDX";
        TTDVDatasetFrame frame;
        frame.Initialize(&map, names);
        // findText gives -1 for a name the box does not hold, and setCurrentIndex(-1) then leaves
        // the box without a selection.
        auto pick = [](QComboBox *ABox, const char *AName) { ABox->setCurrentIndex(ABox->findText(AName)); };
        pick(frame.cbbDistance, c.Dist);
        pick(frame.cbbDepth, c.Depth);
        pick(frame.cbbValue, c.Value);
        frame.chkID->setChecked(c.UseID);
        pick(frame.cbbID, c.ID);
        frame.chUTMs->setChecked(c.UTMs);
        pick(frame.cbbX, c.X);
        pick(frame.cbbY, c.Y);
        frame.chkElevation->setChecked(c.Elev);
        pick(frame.cbbElevation, c.Z);
        // Without this, value(0) would return the message of an earlier row. On an empty list it
        // returns an empty string, so the check needs no size test first.
        answers.Texts.clear();
        const bool ok = frame.ReadControls();
        EXPECT_EQ(ok, QString(c.Message).isEmpty()) << c.Message;
        if (!ok) {
            EXPECT_EQ(answers.Texts.value(0), c.Message);
            EXPECT_EQ(map.FieldNameID, "OLD") << "nothing written: " << c.Message;
            EXPECT_EQ(map.FieldNameX, "OLDX");
            continue;
        }
        EXPECT_EQ(map.FieldNameDistance, "DIST");
        EXPECT_EQ(map.FieldNameID, c.ID);
        EXPECT_EQ(map.FieldNameX, c.UTMs ? c.X : "");
        // Elevation counts only together with UTMs. In the last row UTMs is off and Elev is on, so
        // Z is written empty and UseProfileCoords becomes true.
        EXPECT_EQ(map.FieldNameZ, c.UTMs && c.Elev ? c.Z : "");
        EXPECT_EQ(map.UseProfileCoords, !c.UTMs);
    }
}

// Covers the way from a stored map to the controls and back. A check box starts checked when its
// name is stored: ID and X are mapped here, Z is not.
TEST_F(ModelDialogs, SectionsFrameAndStoredMapsFillTheBoxes)
{
    MapTable();
    TTDVDatasetFrame frame;
    frame.Initialize(ds.DatasetTDVFieldInfo(), {"MID", "DIST", "X", "Y", "RHO", "DEPTH"});
    EXPECT_TRUE(frame.chUTMs->isChecked());
    EXPECT_TRUE(frame.cbbX->isEnabled());
    EXPECT_EQ(frame.cbbX->currentText(), "X");
    EXPECT_TRUE(frame.chkID->isChecked());
    EXPECT_FALSE(frame.chkElevation->isChecked());
    EXPECT_FALSE(frame.cbbElevation->isEnabled());
    // Takes away the optional columns as well as the positions. The read that follows therefore
    // clears the stored ID and switches to positions from the sections.
    frame.DisableAdditionalFields();
    EXPECT_FALSE(frame.chUTMs->isChecked());
    EXPECT_FALSE(frame.cbbX->isEnabled());
    ASSERT_TRUE(frame.ReadControls());
    EXPECT_TRUE(ds.DatasetTDVFieldInfo()->UseProfileCoords);
    EXPECT_TRUE(ds.DatasetTDVFieldInfo()->FieldNameID.isEmpty());

    TekKvDatasetTDVProfileFieldInfo prof;
    prof.FieldNameID = "MID";
    prof.FieldNameX = "PX";
    prof.FieldNameY = "PY";
    TTDVProfileUTMsFrame sections;
    sections.Initialize(&prof, {"MID", "PX", "PY"});
    EXPECT_TRUE(sections.chkID->isChecked());
    EXPECT_EQ(sections.cbbY->currentText(), "PY");
    sections.chkID->setChecked(false);
    ASSERT_TRUE(sections.ReadControls());
    EXPECT_TRUE(prof.FieldNameID.isEmpty()) << "an unchecked ID clears the stored one";
    // The frame now has no X column, so the read is refused and the stored PX has to stay as it
    // was.
    sections.cbbX->setCurrentIndex(-1);
    EXPECT_FALSE(sections.ReadControls());
    EXPECT_EQ(answers.Texts.value(0), "A field name for UTMX is missing");
    EXPECT_EQ(prof.FieldNameX, "PX");
}

TEST_F(ModelDialogs, SourceFrameNamesWhatIsMissing)
{
    struct Case
    {
        const char *Name;
        // Runs after MapTable, so each step only changes what sets its case apart from a fully
        // mapped table. The case "no cell map" skips MapTable instead.
        std::function<void(TekKvDatasetTDV &)> Setup;
        const char *Message; // empty: valid
    };
    // Positions have to come from exactly one place: the table's own X and Y with no sections
    // source, or a sections source with X and Y mapped. Both at once and neither are refused, each
    // with its own message.
    const Case cases[] = {
        {"no cell map", [](TekKvDatasetTDV &) {}, "Field definitions for data are missing"},
        {"UTMs in the table", [](TekKvDatasetTDV &) {}, ""},
        {"UTMs in the table and a sections source",
         [](TekKvDatasetTDV &d) { d.SourceInfoProfiles()->SourceName = "ProfCsv"; },
         "If choosing UmtX and UtmY fields from data source, sections source cannot be used. Please remove "
         "sections source"},
        {"positions from sections, no sections source",
         [](TekKvDatasetTDV &d) { d.DatasetTDVFieldInfo()->UseProfileCoords = true; },
         "Please choose UmtX and UtmY fields from either data or sections source"},
        {"positions from a mapped CSV sections source",
         [](TekKvDatasetTDV &d) {
             // A CSV source is accepted without a table name, since the file itself is the table.
             d.DatasetTDVFieldInfo()->UseProfileCoords = true;
             d.SourceInfoProfiles()->SourceName = "ProfCsv";
             d.DatasetTDVProfileFieldInfo()->FieldNameX = "PX";
             d.DatasetTDVProfileFieldInfo()->FieldNameY = "PY";
         },
         ""},
        {"a database sections source without table",
         [](TekKvDatasetTDV &d) {
             // The same setup as the CSV case but on a database source, so the unset table name is
             // the only thing left to complain about.
             d.DatasetTDVFieldInfo()->UseProfileCoords = true;
             d.SourceInfoProfiles()->SourceName = "Tables";
             d.DatasetTDVProfileFieldInfo()->FieldNameX = "X";
             d.DatasetTDVProfileFieldInfo()->FieldNameY = "Y";
         },
         "Table or view name is missing"},
    };
    for (const Case &c : cases) {
        TekKvDatasetTDV d;
        d.SetSourceName("Tables");
        // The QString makes this a comparison of text; comparing the two plain char pointers would
        // compare addresses.
        if (QString(c.Name) != "no cell map")
            MapTable(d);
        c.Setup(d);
        TfrmTDVDatasetSourceFrame frame;
        frame.Initialize(&d, d.GetSource());
        EXPECT_EQ(frame.cboLayersTableName->currentText(), d.DatasetTDVFieldInfo()->FieldNameTable) << c.Name;
        answers.Texts.clear();
        EXPECT_EQ(frame.DoValidate(), QString(c.Message).isEmpty()) << c.Name;
        EXPECT_EQ(answers.Texts.value(0), c.Message) << c.Name;
    }
}

// The first block changes the map and adds a source, then cancels; the second starts again on the
// restored dataset and ends with OK. Both use the same dataset and source list, so the second also
// relies on the first having cleaned up.
TEST_F(ModelDialogs, DialogWritesOnOkAndCancelUndoesTheMappingAndTheNewSource)
{
    MapTable();
    // Conditions are stored as quoted items separated by commas, and the memo shows each item as a
    // plain line without its quotes.
    ds.SQLWhere = "\"RHO > 0\"";
    const std::string before = Fingerprint(ds);
    {
        TfKalvoraDatasetTDVEditor dlg;
        dlg.SetDatasetTDV(&ds);
        EXPECT_EQ(dlg.Frame->cboLayersTableName->currentText(), "TDVTAB");
        EXPECT_EQ(dlg.mSQLWhere->toPlainText(), "RHO > 0");
        // "Assign Fields" lists the table's columns and writes the map on OK.
        QStringList offered;
        // Has to be queued before the click below: that call does not return until the mapping
        // dialog closes, and the timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, [&offered] {
            auto *form = dynamic_cast<TfKalvoraDatasetTDVTabularEditor *>(QApplication::activeModalWidget());
            ASSERT_TRUE(form);
            for (int i = 0; i < form->Frame->cbbValue->count(); ++i)
                offered << form->Frame->cbbValue->itemText(i);
            form->Frame->cbbValue->setCurrentIndex(form->Frame->cbbValue->findText("Z"));
            form->bOK->click();
        });
        dlg.Frame->bSetFieldsLayersClick();
        EXPECT_EQ(offered.join(',').toUpper(), "MID,DIST,X,Y,Z,RHO,DEPTH");
        // The mapping dialog writes straight into the dataset, before the outer dialog is
        // confirmed. That is why Cancel has something to undo.
        EXPECT_EQ(ds.DatasetTDVFieldInfo()->FieldNameValue, "Z");
        // A new sections source from a local file, then Cancel.
        answers.SetFileName(dir.filePath("sections.mdb"));
        dlg.Frame->bProfilesLocalClick();
        ASSERT_TRUE(dlg.Frame->ProfilesSource());
        // The three sources of the fixture and the one just made for sections.mdb.
        EXPECT_EQ(sources.Count(), 4);
        EXPECT_EQ(dlg.Frame->eProfiles->text(), dlg.Frame->ProfilesSource()->SourceDisplay());
        dlg.reject();
        EXPECT_EQ(Fingerprint(ds), before);
        EXPECT_EQ(sources.Count(), 3) << "the source made for the dialog goes with Cancel";
    }
    {
        // A file already a source is reused, and Remove only forgets it.
        answers.SetFileName(dir.filePath("prof.csv"));
        TfKalvoraDatasetTDVEditor dlg;
        dlg.SetDatasetTDV(&ds);
        dlg.Frame->bProfilesLocalClick();
        // The same object and not a second source on the same file, so Remove must leave it in the
        // list: the count stays at 3.
        EXPECT_EQ(dlg.Frame->ProfilesSource(), sources.GetSource_Name("ProfCsv"));
        EXPECT_FALSE(dlg.Frame->cboProfilesTableName->isEnabled()) << "a CSV source has no table";
        EXPECT_TRUE(dlg.Frame->bSetFieldsProfiles->isEnabled());
        dlg.Frame->bProfilesRemoveClick();
        EXPECT_EQ(dlg.Frame->ProfilesSource(), nullptr);
        EXPECT_EQ(sources.Count(), 3);
        // A reversed fixed extent keeps the dialog open.
        dlg.cbExtentFixed->setChecked(true);
        dlg.frExtent->seMinX->setValue(1100);
        dlg.frExtent->seMaxX->setValue(1000);
        answers.Texts.clear();
        // Minimum 1100 lies above maximum 1000, so OK has to give a message and leave the result
        // unaccepted. The same dialog is then corrected to 1150 and confirmed, which shows that a
        // refusal does not spoil it.
        dlg.bOKClick();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_FALSE(answers.Texts.isEmpty());
        dlg.frExtent->seMaxX->setValue(1150);
        // The blank line in the middle is dropped on saving: three lines in the memo become two
        // quoted items.
        dlg.mSQLWhere->setPlainText("RHO > 1\n\nAND DIST >= 0");
        dlg.bOKClick();
        ASSERT_EQ(dlg.result(), QDialog::Accepted) << answers.Texts.join('\n').toStdString();
        EXPECT_TRUE(ds.ExtentIsFixed());
        EXPECT_DOUBLE_EQ(ds.ExtentFixed().MinX(), 1100);
        EXPECT_DOUBLE_EQ(ds.ExtentFixed().MaxX(), 1150);
        EXPECT_EQ(ds.SQLWhere, "\"RHO > 1\",\"AND DIST >= 0\"");
        EXPECT_TRUE(ds.SourceInfoProfiles()->SourceName.isEmpty());
    }
}

// Runs AStep on the dialog of type T once it shows: the command may pump
// events (reading a file) before its dialog opens, so the step looks again
// at the next turns of the event loop.
template <typename T> void OnNextDialog(std::function<void(T *)> AStep, int ATurns = 1000)
{
    // The lambda copies AStep and ATurns, because this function returns long before the timer
    // fires. The default of 1000 allows 1001 looks; the last one, with ATurns at 0, reports a
    // failure instead of queueing another.
    QTimer::singleShot(0, [AStep, ATurns] {
        T *dlg = nullptr;
        // Searches all top level windows and not just the active modal one, and skips hidden ones,
        // so a dialog that exists but is not yet shown is waited for.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = dynamic_cast<T *>(w); d && d->isVisible())
                dlg = d;
        if (dlg)
            AStep(dlg);
        else if (ATurns > 0)
            OnNextDialog<T>(AStep, ATurns - 1);
        else
            ADD_FAILURE() << "no dialog opened";
    });
}

TEST_F(ModelDialogs, TextFileAsSectionsSourceOffersItsTableAndItsColumns)
{
    // Cells from the user table, positions from a blank-separated text file of
    // section coordinates chosen on the sections page.
    MapTable();
    // The table's own positions are removed because they rule out a sections source; the dataset
    // then depends on the text file for X and Y.
    ds.DatasetTDVFieldInfo()->FieldNameX.clear();
    ds.DatasetTDVFieldInfo()->FieldNameY.clear();
    ds.DatasetTDVFieldInfo()->UseProfileCoords = true;
    const QString text = dir.filePath("sections.txt");
    kvtest::writeFile(text, "MID PX PY\n1 1000 2000\n2 1050 2000\n");
    answers.SetFileName(text);
    QStringList tables, columns;
    // Start values opposite to the expected ones, so the checks at the end fail if the step below
    // never ran.
    bool editable = true, accepted = false;
    // Runs inside the dialog that ShowConfigEditor opens further down. Capturing locals by
    // reference works because that call does not return until this step has closed the dialog.
    QTimer::singleShot(0, [&] {
        auto *dlg = dynamic_cast<TfKalvoraDatasetTDVEditor *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dlg);
        dlg->Frame->pcSources->setCurrentWidget(dlg->Frame->tsProfiles);
        // Each step for an inner dialog is queued before the click that opens it, because the
        // click only returns once that dialog has closed.
        OnNextDialog<TfrmASCIISourceSettingsForm>([](TfrmASCIISourceSettingsForm *f) {
            f->Frame()->seColNamesLine->setValue(1);
            f->Frame()->rbSpace->setChecked(true);
            f->Frame()->rbDot->setChecked(true);
            f->OKButton()->click();
            // A form that refused OK would stay open and keep the click from returning. Rejecting
            // it lets the test run on and fail in the checks below.
            if (f->isVisible())
                f->reject();
        });
        dlg->Frame->bProfilesLocal->click();
        QComboBox *box = dlg->Frame->cboProfilesTableName;
        editable = box->isEditable();
        for (int i = 0; i < box->count(); ++i)
            tables << box->itemText(i);
        // The user picks the file's table from the list.
        if (!tables.isEmpty())
            box->setCurrentIndex(0);
        EXPECT_TRUE(dlg->Frame->bSetFieldsProfiles->isEnabled());
        OnNextDialog<TfKalvoraDatasetTDVProfileUTMsEditor>([&columns](TfKalvoraDatasetTDVProfileUTMsEditor *f) {
            // The text source names its columns after the file's header.
            auto pick = [](QComboBox *ABox, const QString &AStart) {
                // Matches on the start of the name, ignoring case, so a column passes even if the
                // source adds something after the header's text.
                for (int i = 0; i < ABox->count(); ++i)
                    if (ABox->itemText(i).startsWith(AStart, Qt::CaseInsensitive))
                        ABox->setCurrentIndex(i);
            };
            for (int i = 0; i < f->Frame->cbbX->count(); ++i)
                columns << f->Frame->cbbX->itemText(i).toUpper();
            pick(f->Frame->cbbX, QStringLiteral("PX"));
            pick(f->Frame->cbbY, QStringLiteral("PY"));
            f->bOK->click();
            if (f->isVisible())
                f->reject();
        });
        // Drops earlier messages, so the failure texts below show only what the mapping and OK
        // said.
        answers.Texts.clear();
        dlg->Frame->bSetFieldsProfiles->click();
        dlg->bOK->click();
        // The result is noted before the dialog is closed by force; without the reject, a refused
        // OK would leave ShowConfigEditor waiting.
        accepted = dlg->result() == QDialog::Accepted;
        if (!accepted)
            dlg->reject();
    });
    ds.ShowConfigEditor();
    EXPECT_FALSE(editable) << "the table of a text source is picked from its list";
    ASSERT_EQ(tables.size(), 1) << tables.join('|').toStdString();
    EXPECT_FALSE(tables[0].isEmpty());
    // Each header name has to start exactly one offered column, so a missing column fails as well
    // as a doubled one.
    for (const char *column : {"MID", "PX", "PY"})
        EXPECT_EQ(columns.filter(QRegularExpression(QStringLiteral("^%1").arg(QLatin1String(column)))).size(), 1)
            << column << ": " << columns.join(',').toStdString() << " " << answers.Texts.join('|').toStdString();
    ASSERT_TRUE(accepted) << answers.Texts.join('|').toStdString();
    EXPECT_EQ(ds.SourceInfoProfiles()->TableName, tables[0]);
    EXPECT_TRUE(ds.DatasetTDVProfileFieldInfo()->FieldNameX.startsWith("PX", Qt::CaseInsensitive));
    EXPECT_TRUE(ds.DatasetTDVProfileFieldInfo()->FieldNameY.startsWith("PY", Qt::CaseInsensitive));
}

// The memos of additional WHERE conditions keep their vertical scroll bar
// in view, also while they hold no line.
TEST(WhereMemos, ShowTheirVerticalScrollBar)
{
    TfKalvoraDatasetTDVEditor sections;
    TfKalvoraDatasetLogsEditor logs;
    // Declared before the dialog that receives its address, so it is destroyed after it.
    TekKvDatasetLogs logsDataset;
    TfKalvoraDatasetLogsTabularEditor tabular(nullptr, &logsDataset);
    const struct
    {
        const char *Name;
        QDialog *Dialog;
        QPlainTextEdit *Memo;
    } cases[] = {{"2D models", &sections, sections.mSQLWhere},
                 {"GERDA logs", &logs, logs.mSQLGerda},
                 {"tabular logs", &tabular, tabular.Frame->mSQLTabular}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // isVisible() is true only when the parent windows are shown too, so the dialog really has
        // to be on screen for the check.
        c.Dialog->show();
        QCoreApplication::processEvents();
        // An empty memo is the telling case: with the default policy Qt shows the bar only when
        // the text is longer than the view.
        EXPECT_TRUE(c.Memo->toPlainText().isEmpty());
        EXPECT_TRUE(c.Memo->verticalScrollBar()->isVisible());
        c.Dialog->hide();
    }
}

// The dataset has no mapping here, as MapTable is not called, yet OK is accepted. With this source
// type the table choice and the field button are disabled and the sections page is hidden.
TEST_F(ModelDialogs, GerdaSourceNeedsOnlyTheExtentAndPreviewsReadTheRows)
{
    ds.SetSourceName("Gerda");
    TfKalvoraDatasetTDVEditor dlg;
    dlg.SetDatasetTDV(&ds);
    EXPECT_FALSE(dlg.Frame->cboLayersTableName->isEnabled());
    EXPECT_FALSE(dlg.Frame->bSetFieldsLayers->isEnabled());
    EXPECT_FALSE(dlg.Frame->pcSources->isTabVisible(dlg.Frame->pcSources->indexOf(dlg.Frame->tsProfiles)));
    dlg.bPreviewData->click();
    std::unique_ptr<TDataSet> rows = ds.GetData(ProjectSettings()->SceneExtent(), "");
    ASSERT_TRUE(rows);
    EXPECT_GT(rows->RecordCount(), 0);
    // The viewer must have received as many rows as a direct query with the scene extent gives;
    // the check above rules out that both are zero.
    EXPECT_EQ(previewRows, rows->RecordCount());
    answers.Texts.clear();
    // The statement arrives as one message, its lines joined by line breaks, so Texts is cleared
    // first and must then hold exactly one entry.
    dlg.bPreviewSQL->click();
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_EQ(answers.Texts.first(), ds.PreviewSQLLines(ProjectSettings()->SceneExtent(), "").join('\n'));
    dlg.bOKClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted) << answers.Texts.join('\n').toStdString();
    EXPECT_TRUE(ds.GetConfigEditorEnabled());
}

// ---------------------------------------------------------------- water chemistry

class Chem5Dialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Holds both wells, W1 at 1000, 2000 and W2 at 1100, 2100, so the parameter list made from
        // the extent sees all analyses.
        ProjectSettings()->SceneExtent() = TqmExtent(500.5, 1500.5, 1500.5, 2500.5);
        file = dir.filePath("chem.sqlite");
        conn.SetDatabaseName(file);
        conn.Open();
        // NO3 is analysed for both samples, with values 1.5 and 3.0, and Fe once for W1. SO4 has a
        // description but no analysis, which makes it the parameter that must not be offered.
        const QStringList sql = {
            "CREATE TABLE WELLS (WELLID VARCHAR(10), X REAL, Y REAL, Z REAL)",
            "CREATE TABLE SCREENS (SCREENID INTEGER, WELLID VARCHAR(10), TOP REAL, BOTTOM REAL)",
            "CREATE TABLE WATERSAMPLES (SAMPLEID INTEGER, SCREENID INTEGER, WELLID VARCHAR(10), DATE DATETIME)",
            "CREATE TABLE WATERANALYSES (WELLID VARCHAR(10), SCREENID INTEGER, SAMPLEID INTEGER, PARAMETER "
            "VARCHAR(10), METHOD VARCHAR(10), ID INTEGER, VALUE REAL, UNIT VARCHAR(10))",
            "CREATE TABLE PARAMETERCODE (PARAMETER VARCHAR(10), DESCRIPTION VARCHAR(40))",
            "INSERT INTO WELLS VALUES ('W1', 1000, 2000, 10), ('W2', 1100, 2100, 5)",
            "INSERT INTO SCREENS VALUES (1, 'W1', 5, 6), (1, 'W2', 3, 4)",
            "INSERT INTO WATERSAMPLES VALUES (1, 1, 'W1', '2020-03-01 10:00:00'), (2, 1, 'W2', '2020-03-05 "
            "14:30:00')",
            "INSERT INTO WATERANALYSES SELECT WELLID, SCREENID, SAMPLEID, 'NO3', 'M1', SAMPLEID, SAMPLEID * 1.5, "
            "'mg/l' FROM WATERSAMPLES",
            "INSERT INTO WATERANALYSES VALUES ('W1', 1, 1, 'Fe', 'M3', 99, 0.1, 'mg/l')",
            "INSERT INTO PARAMETERCODE VALUES ('SO4', 'Sulphate'), ('NO3', 'Nitrate'), ('Fe', 'Iron')",
        };
        QSqlQuery q(conn.Database());
        for (const QString &s : sql)
            ASSERT_TRUE(q.exec(s)) << s.toStdString();
        SetKalvoraSourceManager(&sources);
        auto access = std::make_unique<TekKvSourceAccess>();
        access->SetSourceName("Chem");
        access->SetSource(file);
        sources.Add(std::move(access));
        ds.SetDatasetName("Nitrate");
        ds.SetSourceName("Chem");
        ds.Parameter = "NO3";
        ds.Description = "Nitrate";
        ds.UseDates = true;
        ds.BeginDate = QDateTime(QDate(2020, 3, 1), QTime(0, 0));
        ds.EndDate = QDateTime(QDate(2020, 3, 5), QTime(0, 0));
        // True for both wells, whose Z is 10 and 5, so this condition alone removes no row from
        // the previews.
        ds.SQLWhere = "\"WELLS.Z > 0\"";
        savedViewer = DatasetDialogs().ShowViewer;
        DatasetDialogs().ShowViewer = [this](TDataSet &ARows) { previewRows = ARows.RecordCount(); };
    }
    // Resets the viewer and the source manager, which refer to this fixture, and then the project
    // settings with the extent set above.
    void TearDown() override
    {
        DatasetDialogs().ShowViewer = savedViewer;
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    QTemporaryDir dir;
    QString file;
    TSqlConnection conn;
    TekKalvoraSourceManager sources;
    TekKvDatasetChem5 ds;
    kvtest::TAnswers answers;
    qint64 previewRows = -1;
    std::function<void(TDataSet &)> savedViewer;
};

TEST_F(Chem5Dialog, FillsFromTheDatasetAndWritesOnOk)
{
    TfKalvoraDatasetChem5Editor dlg;
    dlg.SetDatasetChem5(&ds);
    QStringList items;
    for (int i = 0; i < dlg.cboParameter->count(); ++i)
        items << dlg.cboParameter->itemText(i);
    // Sorted so that the check does not depend on the order in which the box lists the codes.
    items.sort();
    EXPECT_EQ(items.join('|'), "Fe, Iron|NO3, Nitrate");
    EXPECT_EQ(dlg.cboParameter->currentText(), "NO3, Nitrate");
    EXPECT_TRUE(dlg.cbUseDates->isChecked());
    EXPECT_TRUE(dlg.dtpEndDate->isEnabled());
    EXPECT_EQ(dlg.dtpEndDate->date(), QDate(2020, 3, 5));
    EXPECT_EQ(dlg.mSQL->toPlainText(), "WELLS.Z > 0");
    // Pressing "Update List From Extent" twice lists every code once.
    dlg.bUpdateList->click();
    dlg.bUpdateList->click();
    EXPECT_EQ(dlg.cboParameter->count(), 2);
    EXPECT_EQ(dlg.cboParameter->currentText(), "NO3, Nitrate");
    struct Case
    {
        const char *Code, *Description;
        bool UseDates;
        QDate Begin, End;
    };
    // Both rows edit the same dataset. The second one opens on Fe without dates, as the first left
    // it, and has to switch the parameter and the dates back on.
    const Case cases[] = {{"Fe", "Iron", false, QDate(2019, 1, 1), QDate(2019, 12, 31)},
                          {"NO3", "Nitrate", true, QDate(2020, 3, 2), QDate(2020, 3, 2)}};
    for (const Case &c : cases) {
        TfKalvoraDatasetChem5Editor edit;
        edit.SetDatasetChem5(&ds);
        // Entry n of the parameter list belongs to item n of the box, so the position of a bare
        // code selects an item shown as "Fe, Iron".
        edit.cboParameter->setCurrentIndex(int(edit.ParameterList().indexOf(c.Code)));
        edit.cbUseDates->setChecked(c.UseDates);
        EXPECT_EQ(edit.dtpBeginDate->isEnabled(), c.UseDates);
        // The dates are set even where the check box has disabled the fields: OK writes both in
        // either case, at midnight, and UseDates alone tells whether they count.
        edit.dtpBeginDate->setDate(c.Begin);
        edit.dtpEndDate->setDate(c.End);
        edit.mSQL->setPlainText("WATERANALYSES.VALUE > 0\n\nAND WATERANALYSES.VALUE < 100");
        edit.bOKClick();
        ASSERT_EQ(edit.result(), QDialog::Accepted) << c.Code;
        EXPECT_EQ(ds.Parameter, c.Code);
        EXPECT_EQ(ds.Description, c.Description);
        EXPECT_EQ(ds.UseDates, c.UseDates);
        EXPECT_EQ(ds.BeginDate, QDateTime(c.Begin, QTime(0, 0)));
        EXPECT_EQ(ds.EndDate, QDateTime(c.End, QTime(0, 0)));
        EXPECT_EQ(ds.SQLWhere, "\"WATERANALYSES.VALUE > 0\",\"AND WATERANALYSES.VALUE < 100\"");
    }
}

TEST_F(Chem5Dialog, RefusesAMissingParameterAndCancelKeepsTheDataset)
{
    ds.Parameter = "SO4"; // listed in the codes, used by no analysis
    const std::string before = Fingerprint(ds);
    TfKalvoraDatasetChem5Editor dlg;
    dlg.SetDatasetChem5(&ds);
    // The stored code is not among the items, so nothing is selected. The dialog must not fall
    // back on the first entry, as OK would then change the parameter unnoticed.
    EXPECT_EQ(dlg.cboParameter->currentIndex(), -1);
    dlg.bOKClick();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(answers.Texts.value(0), "Select Parameter!");
    EXPECT_EQ(Fingerprint(ds), before);
    // Changes a parameter and an option, then cancels. Controls reach the dataset only through OK,
    // so the fingerprint has to stay the same.
    dlg.cboParameter->setCurrentIndex(0);
    dlg.cbUseDates->setChecked(false);
    dlg.reject();
    EXPECT_EQ(Fingerprint(ds), before);
    EXPECT_TRUE(ds.GetConfigEditorEnabled());
}

TEST_F(Chem5Dialog, PreviewsUseTheControls)
{
    TfKalvoraDatasetChem5Editor dlg;
    dlg.SetDatasetChem5(&ds);
    // The dataset itself keeps UseDates on, so a preview that read the dataset instead of the
    // controls would differ from the query below, which passes false.
    dlg.cbUseDates->setChecked(false);
    dlg.bPreviewData->click();
    std::unique_ptr<TDataSet> rows =
        ds.GetData(ProjectSettings()->SceneExtent(), "NO3", ds.BeginDate, ds.EndDate, false, true, ds.SQLWhere);
    ASSERT_TRUE(rows);
    // One NO3 row for each of the two wells; the Fe analysis of W1 is left out by the parameter.
    EXPECT_EQ(rows->RecordCount(), 2);
    EXPECT_EQ(previewRows, 2);
    dlg.bPreviewSQL->click();
    // Texts is not cleared before this, so the count of one also shows that the data preview gave
    // no message.
    ASSERT_EQ(answers.Texts.size(), 1) << answers.Texts.join("\n----\n").toStdString();
    EXPECT_EQ(answers.Texts.first(), ds.PreviewSQLLines(ProjectSettings()->SceneExtent(), "NO3", ds.BeginDate,
                                                        ds.EndDate, false, true, ds.SQLWhere)
                                         .join('\n'));
}

// The datasets open their dialogs through the editors the dialog library
// installs at start-up.
template <typename TDialog> bool ShownAndClosed(TekKvDataset &ADataset, bool AOk, bool &AShown)
{
    AShown = false;
    // Queued first, because ShowConfigEditor returns only after the dialog has closed. AShown
    // belongs to the caller and is still alive when the step runs.
    QTimer::singleShot(0, [&AShown, AOk] {
        QWidget *w = QApplication::activeModalWidget();
        AShown = dynamic_cast<TDialog *>(w) != nullptr;
        // Closes whatever dialog came up, even one of another type. A wrong dialog then shows as
        // AShown being false and does not hold up the test.
        if (auto *d = qobject_cast<QDialog *>(w))
            AOk ? d->accept() : d->reject();
    });
    return ADataset.ShowConfigEditor();
}

TEST_F(Chem5Dialog, ConfigEditorOpensTheDialog)
{
    // Runs through Cancel and OK on the same dataset; the return value has to follow the way the
    // dialog was closed.
    for (bool ok : {false, true}) {
        bool shown = false;
        EXPECT_EQ(ShownAndClosed<TfKalvoraDatasetChem5Editor>(ds, ok, shown), ok);
        EXPECT_TRUE(shown);
    }
}

TEST_F(ModelDialogs, ConfigEditorOpensTheDialog)
{
    MapTable();
    for (bool ok : {false, true}) {
        bool shown = false;
        EXPECT_EQ(ShownAndClosed<TfKalvoraDatasetTDVEditor>(ds, ok, shown), ok);
        EXPECT_TRUE(shown);
    }
    EXPECT_TRUE(ds.GetConfigEditorEnabled());
    // The manager holds no source of this name, and without a source the editor must not be
    // offered, even though the map is still filled.
    ds.SetSourceName("Missing");
    EXPECT_FALSE(ds.GetConfigEditorEnabled());
}

} // namespace modeldialogstest

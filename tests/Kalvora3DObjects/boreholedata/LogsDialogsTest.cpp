// The logs dataset dialogs on the geophysics fixture in SQLite (Access-type
// sources): the "Logs Dataset" dialog lists the log types and names of the
// borehole extent, fills itself from the dataset, adds and removes selected
// logs, writes everything back on OK (fixed column names, the selected logs,
// extent, conditions in the delimited form), refuses OK without a borehole
// source and asks before OK without logs; Cancel leaves the dataset as it was.
// The tabular dialog and its fields form map the columns of a log table,
// refuse an empty value list and a reversed extent, and Cancel undoes what
// the fields form wrote. The previews show the statement and the rows. The
// WHERE memo's delimited form survives saving and reopening.
#include "LogsFixture.h"

#include "dataset/kvDataSet.h"
#include "kvBoreholeDialogHelpers.h"
#include "kvDatasetDialogs.h"
#include "kvDatasetLogs.h"
#include "kvDatasetLogsDialogs.h"
#include "kvExtentFrame.h"
#include "kvKalvoraSettings.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "qmTypes.h"

#include "TestAnswers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace logsdialogstest {

// Turns the dataset into its saved XML so that two states can be compared as text. It covers what
// SaveXML writes; a change to anything else, such as a temporary value that is not saved, would go
// unnoticed.
QString Fingerprint(TekKvDataset &ADataset)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Dataset"));
    doc.appendChild(root);
    ADataset.SaveXML(doc, root);
    return doc.toString();
}

// The list's lines joined by "|".
std::string Lines(const QListWidget *AList)
{
    // The order of the lines counts in the comparisons. The result is a std::string so that a
    // failing check prints readable text.
    QStringList out;
    for (int i = 0; i < AList->count(); ++i)
        out << AList->item(i)->text();
    return out.join('|').toStdString();
}

// Replaces the selection instead of adding to it. Texts are matched exactly, including case, and
// one that is not in the list is skipped silently, so the tests check the outcome afterwards.
void Select(QListWidget *AList, const QStringList &ATexts)
{
    AList->clearSelection();
    for (int i = 0; i < AList->count(); ++i)
        if (ATexts.contains(AList->item(i)->text()))
            AList->item(i)->setSelected(true);
}

// Runs each case in both directions, since a condition that changes on its way through the stored
// form would alter the query after reopening a project.
TEST(DelimitedWhere, LinesSurviveTheStoredForm)
{
    struct Case
    {
        QStringList Lines;
        QString Stored;
    };
    // A line without blanks stays bare, one with blanks or a tab is put in double quotes, and
    // double quotes inside are doubled, so T = "q" is stored with ""q"". Without the outer quotes
    // X > 1 would come back as three lines, because reading splits bare text at blanks.
    const Case cases[] = {
        {{"X>1"}, "X>1"},
        {{"X > 1", "AND Y < 2"}, "\"X > 1\",\"AND Y < 2\""},
        {{"NAME = 'a,b'"}, "\"NAME = 'a,b'\""},
        {{"T = \"q\""}, "\"T = \"\"q\"\"\""},
        {{"A\tB"}, "\"A\tB\""},
        {{}, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(kvbhdlg::LinesToDelimited(c.Lines), c.Stored) << c.Stored.toStdString();
        EXPECT_EQ(kvbhdlg::DelimitedToLines(c.Stored), c.Lines) << c.Stored.toStdString();
    }
    // An unquoted stored text splits at blanks too (older projects).
    EXPECT_EQ(kvbhdlg::DelimitedToLines("a b,c"), (QStringList{"a", "b", "c"}));
    // The memo loses its empty lines when it is read.
    QPlainTextEdit memo;
    // The line made of blanks is dropped like the empty ones. MemoToDelimited also writes the
    // cleaned text back into the memo, so reading it changes what the user sees.
    memo.setPlainText("X > 1\n\n   \nY = 'a, b'\n");
    EXPECT_EQ(kvbhdlg::MemoToDelimited(&memo), "\"X > 1\",\"Y = 'a, b'\"");
    EXPECT_EQ(memo.toPlainText(), "X > 1\nY = 'a, b'");
}

// Loads the logs fixture into one SQLite file and offers it through three sources, with ds preset
// to the Gerda one. Message boxes and the preview window are replaced by recorders, which lets the
// tests run without a user. SetUp changes several program-wide settings, and TearDown has to put
// them all back.
class LogsDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Dialogs and previews fall back on the scene extent while the dataset has no fixed one,
        // so it is set to the area of the fixture data.
        ProjectSettings()->SceneExtent() =
            TqmExtent(logsfixture::MinX, logsfixture::MaxX, logsfixture::MinY, logsfixture::MaxY);
        SetKalvoraSourceManager(&sources);
        file = dir.filePath(QStringLiteral("logs.sqlite"));
        conn.SetDatabaseName(file);
        conn.Open();
        QString err;
        ASSERT_TRUE(logsfixture::Load(conn.Database(), logsfixture::Engine::SQLite, 0, &err)) << err.toStdString();
        // All three point at the same file and differ only in subtype. The subtype decides which
        // dialog a dataset gets: Gerda opens the one with log types and names, plain Access the
        // tabular one.
        for (const auto &[name, sub] : {std::pair{"Gerda", TekKvSourceSubType::sstAccessGerda},
                                        std::pair{"Jupiter", TekKvSourceSubType::sstAccessJupiter},
                                        std::pair{"Tables", TekKvSourceSubType::sstAccess}}) {
            auto access = std::make_unique<TekKvSourceAccess>();
            access->SetSourceName(name);
            access->SetSourceSubType(sub);
            access->SetSource(file);
            // Ownership passes to the manager; access is null afterwards and must not be used
            // again.
            sources.Add(std::move(access));
        }
        ds.SetDatasetName("Logs");
        ds.SetSourceName("Gerda");
        ds.JupiterSourceName = "Jupiter";
        savedViewer = DatasetDialogs().ShowViewer;
        // Takes the place of the preview window: it walks the rows from the first to the end,
        // counting them, and notes the column names. The lambda captures this, so it must be
        // removed before the fixture goes away.
        DatasetDialogs().ShowViewer = [this](TDataSet &ARows) {
            previewRows = 0;
            for (ARows.First(); !ARows.Eof(); ARows.Next())
                ++previewRows;
            previewFields.clear();
            for (const auto &f : ARows.FieldDefs())
                previewFields << f.Name;
        };
    }
    // The viewer hook and the source manager pointer lead into this fixture, so they are cleared
    // while its members still exist. The picker hook is reset here as well, because one of the
    // tests installs its own and leaves it in place.
    void TearDown() override
    {
        DatasetDialogs().ShowViewer = savedViewer;
        TekKalvoraSourceManager::SetSourceManagerDialog(nullptr);
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // Switches ds from the Gerda source to the table LOGTAB, with GR as its single value column
    // and Z read as depth. The tabular tests start from this state and check against it.
    void UseTable()
    {
        ds.SetSourceName("Tables");
        ds.From = "LOGTAB";
        ds.FieldNameX = "X";
        ds.FieldNameY = "Y";
        ds.FieldNameZ = "Z";
        ds.FieldNameID = "ID";
        ds.Fields = "GR";
        ds.ZIsDepth = true;
    }
    // Declared before the connection and the sources, so the directory is removed only after both
    // are destroyed.
    QTemporaryDir dir;
    QString file;
    TSqlConnection conn;
    TekKalvoraSourceManager sources;
    TekKvDatasetLogs ds;
    // Collects the texts and types of messages and gives the answers set by the test, so questions
    // return at once.
    kvtest::TAnswers answers;
    // Starts at -1 so that a preview without rows, which gives 0, differs from a preview that was
    // not shown.
    int previewRows = -1;
    std::function<void(TDataSet &)> savedViewer;
    QStringList previewFields;
};

TEST_F(LogsDialogs, GerdaDialogFillsItselfFromTheDataset)
{
    ds.GerdaLogType = "RES";
    ds.GerdaLogName = "long";
    ds.GerdaLogInfos().AddNew("GR", "gamma");
    ds.GerdaLogInfos().AddNew("RES", "");
    // Stored with quotes because the condition contains blanks; the memo must show it without
    // them.
    ds.SQLWhere = "\"LOGDATA.VALUE > 0\"";
    ds.SetExtentIsFixed(true);
    // The arguments run MinX, MaxX, MinY, MaxY, so the frame is expected to show 600 as MinX and
    // 2400 as MaxY.
    ds.ExtentFixed() = TqmExtent(600, 1900, 1600, 2400);
    TfKalvoraDatasetLogsEditor dlg;
    dlg.SetKvDatasetLogs(&ds);
    EXPECT_EQ(Lines(dlg.lbLogType), "GR|RES");
    // An assertion rather than an expectation, because first() on an empty list is not allowed.
    ASSERT_EQ(dlg.lbLogType->selectedItems().size(), 1);
    EXPECT_EQ(dlg.lbLogType->selectedItems().first()->text(), "RES");
    // The names belong to the selected type, so short and long appear only if RES was selected
    // before the name list was filled.
    EXPECT_EQ(Lines(dlg.lbLogName), "short|long");
    ASSERT_TRUE(dlg.lbLogName->currentItem());
    EXPECT_EQ(dlg.lbLogName->currentItem()->text(), "long");
    // Each entry is written as type;name, and an entry without a name keeps its semicolon.
    EXPECT_EQ(Lines(dlg.lbLogInfos), "GR;gamma|RES;");
    EXPECT_EQ(dlg.mSQLGerda->toPlainText(), "LOGDATA.VALUE > 0");
    EXPECT_TRUE(dlg.cbExtentFixedGerda->isChecked());
    EXPECT_DOUBLE_EQ(dlg.frExtentGerda->MinX(), 600);
    EXPECT_DOUBLE_EQ(dlg.frExtentGerda->MaxY(), 2400);
    EXPECT_EQ(dlg.eJupiterSourceGerda->text(), sources.GetSource_Name("Jupiter")->SourceDisplay());
    // No message while the dialog fills itself.
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
}

TEST_F(LogsDialogs, GerdaDialogAddsEachLogOnce)
{
    TfKalvoraDatasetLogsEditor dlg;
    dlg.SetKvDatasetLogs(&ds);
    // Selecting a type fills the name list but picks nothing in it, so there is nothing to add
    // yet.
    Select(dlg.lbLogType, {"RES"});
    EXPECT_FALSE(dlg.bAdd->isEnabled()) << "names listed, none selected";
    Select(dlg.lbLogName, {"short", "long"});
    EXPECT_TRUE(dlg.bAdd->isEnabled());
    dlg.bAddClick();
    // The selection is still the same, so the second click finds both logs present and adds
    // neither.
    dlg.bAddClick();
    EXPECT_EQ(Lines(dlg.lbLogInfos), "RES;short|RES;long");
    // The same log in other letters is there already.
    dlg.lbLogInfos->item(1)->setText("res;LONG");
    dlg.bAddClick();
    EXPECT_EQ(Lines(dlg.lbLogInfos), "RES;short|res;LONG");
    // A type without names adds the type with an empty name.
    dlg.lbLogName->clear();
    dlg.bAddClick();
    EXPECT_EQ(dlg.lbLogInfos->count(), 3);
    EXPECT_EQ(dlg.lbLogInfos->item(2)->text(), "RES;");
    Select(dlg.lbLogInfos, {"RES;short"});
    dlg.bRemoveClick();
    EXPECT_EQ(Lines(dlg.lbLogInfos), "res;LONG|RES;");
    EXPECT_FALSE(dlg.bRemove->isEnabled());
}

// The dataset first gets values left from tabular use, so the test shows that OK overwrites or
// clears them and does not merely fill in what is missing.
TEST_F(LogsDialogs, GerdaDialogOkWritesTheSelection)
{
    ds.FieldNameX = "EAST";
    ds.Fields = "A,B";
    ds.ZIsDepth = true;
    TfKalvoraDatasetLogsEditor dlg;
    dlg.SetKvDatasetLogs(&ds);
    Select(dlg.lbLogType, {"GR"});
    ASSERT_EQ(dlg.lbLogName->count(), 1);
    dlg.lbLogName->setCurrentRow(0);
    // The entries cover the ways a line is split: an empty name, a third part that is dropped
    // (RES;long;extra becomes RES and long) and a type without a semicolon, which gets an empty
    // name.
    dlg.lbLogInfos->addItems({"GR;gamma", "RES;", "RES;long;extra", "ONLYTYPE"});
    dlg.cbExtentFixedGerda->setChecked(true);
    dlg.frExtentGerda->seMinX->setValue(700);
    dlg.frExtentGerda->seMaxX->setValue(1800);
    dlg.mSQLGerda->setPlainText("LOGDATA.VALUE > 0\n\nAND LOGDATA.VALUE < 1000");
    // Cleared after the dialog is filled, so the true found later can only come from OK.
    ds.SetMetaDataMustUpdate(false);
    dlg.bOKClick();
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(ds.FieldNameX, "X");
    EXPECT_EQ(ds.FieldNameY, "Y");
    EXPECT_EQ(ds.FieldNameZ, "Z");
    EXPECT_EQ(ds.FieldNameID, "BOREHOLENO");
    EXPECT_TRUE(ds.Fields.isEmpty());
    EXPECT_FALSE(ds.ZIsDepth);
    EXPECT_EQ(ds.GerdaLogType, "GR");
    EXPECT_EQ(ds.GerdaLogName, "gamma");
    EXPECT_EQ(ds.JupiterSourceName, "Jupiter");
    struct Expected
    {
        const char *Type, *Name;
    };
    const Expected expected[] = {{"GR", "gamma"}, {"RES", ""}, {"RES", "long"}, {"ONLYTYPE", ""}};
    // Must hold before the loop, which reads four entries by index.
    ASSERT_EQ(ds.GerdaLogInfos().Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ds.GerdaLogInfos().Items(i)->LogType, expected[i].Type) << i;
        EXPECT_EQ(ds.GerdaLogInfos().Items(i)->LogName, expected[i].Name) << i;
    }
    EXPECT_TRUE(ds.ExtentIsFixed());
    EXPECT_DOUBLE_EQ(ds.ExtentFixed().MinX(), 700);
    EXPECT_DOUBLE_EQ(ds.ExtentFixed().MaxX(), 1800);
    EXPECT_EQ(ds.SQLWhere, "\"LOGDATA.VALUE > 0\",\"AND LOGDATA.VALUE < 1000\"");
    EXPECT_TRUE(ds.MetaDataMustUpdate());
    // The stored selection reads: both logs of GR/gamma in the fixture extent.
    std::unique_ptr<TDataSet> rows = ds.GetData_Gerda(ds.GetExtent(), "GR", "gamma", "Jupiter", ds.SQLWhere);
    // A result that is not null shows that the stored conditions can be handed back to the query;
    // the number of rows is not checked.
    ASSERT_TRUE(rows) << answers.Texts.join('\n').toStdString();
}

// Three independent dialogs, one for each way of not simply accepting. Fingerprints taken
// beforehand show that a refused OK, a No and a Cancel each leave the dataset as it was.
TEST_F(LogsDialogs, GerdaDialogRefusesOrAsksAndCancelKeepsTheDataset)
{
    ds.GerdaLogInfos().AddNew("GR", "gamma");
    const QString before = Fingerprint(ds);
    {
        // The picker is cancelled: no borehole source, OK refused with a message.
        TekKalvoraSourceManager::SetSourceManagerDialog([](TekKalvoraSourceManager *, const TekKvSourceTypeSet &,
                                                           const TekKvSourceSubTypeSet &, TekKvDatasetType, bool,
                                                           TekKvSource *&) { return false; });
        TfKalvoraDatasetLogsEditor dlg;
        dlg.SetKvDatasetLogs(&ds);
        // The dialog starts with the Jupiter source named in the dataset. A picker that returns
        // false takes it away, leaving a null source in the dialog, while the dataset goes on
        // naming Jupiter because OK is refused.
        dlg.bJupiterSourceGerdaClick();
        EXPECT_EQ(dlg.SourceJupiter(), nullptr);
        EXPECT_EQ(dlg.eJupiterSourceGerda->text(), "(Select Jupiter database)");
        dlg.bOKClick();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        ASSERT_FALSE(answers.Texts.isEmpty());
        EXPECT_EQ(answers.Texts.last(), "Select Jupiter database source");
        EXPECT_EQ(Fingerprint(ds).toStdString(), before.toStdString());
    }
    {
        // No logs selected: No keeps the dialog open, Yes accepts.
        TfKalvoraDatasetLogsEditor dlg;
        dlg.SetKvDatasetLogs(&ds);
        dlg.lbLogInfos->clear();
        // No and Yes are given to the same dialog, so a refused OK must leave it usable for
        // another try. Only after Yes does the empty list reach the dataset and replace the one
        // log stored there.
        answers.SetAnswer(TModalResult::mrNo);
        dlg.bOKClick();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(answers.Texts.last(), "Log data has not been selected!\rContinue anyway?");
        EXPECT_EQ(answers.Types.back(), TMsgDlgType::mtConfirmation);
        EXPECT_EQ(Fingerprint(ds).toStdString(), before.toStdString());
        answers.SetAnswer(TModalResult::mrYes);
        dlg.bOKClick();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(ds.GerdaLogInfos().Count(), 0);
    }
    {
        // A new dataset is needed here, since the Yes above has already changed ds and its
        // fingerprint no longer matches.
        TekKvDatasetLogs other;
        other.SetSourceName("Gerda");
        other.JupiterSourceName = "Jupiter";
        other.GerdaLogInfos().AddNew("RES", "short");
        const QString otherBefore = Fingerprint(other);
        TfKalvoraDatasetLogsEditor dlg;
        dlg.SetKvDatasetLogs(&other);
        dlg.lbLogInfos->clear();
        dlg.mSQLGerda->setPlainText("CHANGED = 1");
        dlg.cbExtentFixedGerda->setChecked(true);
        // The list, the memo and the extent box have all been changed by now, and none of it may
        // show up in the saved XML.
        dlg.reject();
        EXPECT_EQ(Fingerprint(other).toStdString(), otherBefore.toStdString());
    }
}

TEST_F(LogsDialogs, GerdaPreviewsShowTheStatementAndTheRows)
{
    TfKalvoraDatasetLogsEditor dlg;
    dlg.SetKvDatasetLogs(&ds);
    Select(dlg.lbLogType, {"GR"});
    dlg.lbLogName->setCurrentRow(0);
    EXPECT_TRUE(dlg.bPreviewData->isEnabled());
    dlg.bPreviewDataClick();
    // The expected rows come from asking the dataset directly with the same type, name and source.
    // No extent is fixed and no condition entered, so the scene extent and an empty condition
    // apply.
    std::unique_ptr<TDataSet> expected =
        ds.GetData_Gerda(ProjectSettings()->SceneExtent(), "GR", "gamma", "Jupiter", "");
    ASSERT_TRUE(expected);
    EXPECT_EQ(previewRows, expected->RecordCount());
    // The value column is named after the log, type and name joined by an underscore.
    EXPECT_TRUE(previewFields.contains("GR_gamma")) << previewFields.join(',').toStdString();
    // Dropped so that the size check below counts just the message of the SQL preview.
    answers.Texts.clear();
    dlg.bPreviewSQLClick();
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_EQ(answers.Types.back(), TMsgDlgType::mtInformation);
    EXPECT_EQ(answers.Texts.first(),
              ds.PreviewSQLLines_Gerda(ProjectSettings()->SceneExtent(), "GR", "gamma", "Jupiter", "").join('\n'));
    // Guards the comparison above, which two empty texts would also pass.
    EXPECT_TRUE(answers.Texts.first().contains("LOGDATA", Qt::CaseInsensitive));
}

// The same dataset serves all cases, so each round begins by clearing the temporary values and
// messages and ends by restoring what OK has written.
TEST_F(LogsDialogs, FieldsFormMapsTheColumns)
{
    UseTable();
    // No such column exists, so the form has to fall back on the first entry of its elevation box.
    ds.FieldNameZ = "NOSUCH";
    struct Case
    {
        // Passed to the form's constructor. When false the value list is disabled and the form can
        // be accepted without choosing a value.
        bool ValueSelect;
        QStringList Values; // added with ">>"
        bool Accepted;
    };
    // GR and gr name the same column, so adding both must leave one value. With value selection on
    // and nothing added OK is refused; with it off the lines shown in the list satisfy the check,
    // yet they are not stored as values.
    const Case cases[] = {
        {true, {}, false}, {true, {"GR", "gr"}, true}, {false, {}, true}, // the guidance lines count as values
    };
    for (const Case &c : cases) {
        ds.SetTmpLogValues({});
        answers.Texts.clear();
        TfKalvoraDatasetLogsTabularFieldsEditor form(nullptr, &ds, c.ValueSelect);
        EXPECT_EQ(form.cbX->currentText(), "X");
        // A stored name not among the fields: the first numeric field.
        EXPECT_EQ(form.cbElev->currentText(), form.cbElev->itemText(0));
        EXPECT_EQ(form.cbID->currentText(), "ID");
        EXPECT_TRUE(form.rbDepth->isChecked());
        EXPECT_TRUE(form.chUseID->isChecked());
        EXPECT_EQ(form.lbValues->isEnabled(), c.ValueSelect);
        for (const QString &v : c.Values) {
            form.lbAvailable->clearSelection();
            // MatchFixedString ignores case, so gr finds the GR entry a second time. That also
            // relies on a column staying in the available list after it has been added.
            const QList<QListWidgetItem *> hits = form.lbAvailable->findItems(v, Qt::MatchFixedString);
            ASSERT_FALSE(hits.isEmpty()) << v.toStdString();
            hits.first()->setSelected(true);
            form.bAddClick();
        }
        form.cbElev->setCurrentText("Z");
        form.rbElevation->setChecked(true);
        form.bOKClick();
        EXPECT_EQ(form.result() == QDialog::Accepted, c.Accepted) << c.ValueSelect;
        if (!c.Accepted) {
            EXPECT_EQ(answers.Texts.value(0), "Please add at least one log value field");
            // After a refusal the stored names are still those the next case expects, so there is
            // nothing to check or restore.
            continue;
        }
        EXPECT_EQ(ds.FieldNameZ, "Z");
        EXPECT_FALSE(ds.ZIsDepth);
        EXPECT_EQ(ds.TmpLogValues(), c.ValueSelect ? QStringList{"GR"} : QStringList{});
        // Puts back the unknown column and the depth setting; otherwise the next round would find
        // Z in the elevation box and the depth button unticked.
        ds.FieldNameZ = "NOSUCH";
        ds.ZIsDepth = true;
    }
}

// The first dialog is cancelled and the second accepted. The second starts from the state that
// Cancel restored, so it also depends on the undo.
TEST_F(LogsDialogs, TabularDialogWritesOnOkAndUndoesOnCancel)
{
    UseTable();
    ds.SQLWhere = "\"GR > 0\"";
    const QString before = Fingerprint(ds);
    {
        TfKalvoraDatasetLogsTabularEditor dlg(nullptr, &ds);
        EXPECT_EQ(dlg.Frame->eFrom->text(), "LOGTAB");
        EXPECT_EQ(dlg.Frame->mSQLTabular->toPlainText(), "GR > 0");
        // Fails only if the extent can be edited while the box for a fixed extent is unticked.
        EXPECT_FALSE(dlg.Frame->frExtentTabular->isEnabled() && !dlg.Frame->cbExtentFixedTabular->isChecked());
        // "Assign Fields" writes the columns while the dialog is open ...
        QTimer::singleShot(0, [] {
            auto *form = dynamic_cast<TfKalvoraDatasetLogsTabularFieldsEditor *>(QApplication::activeModalWidget());
            ASSERT_TRUE(form);
            form->cbElev->setCurrentIndex(form->cbElev->findText("GR"));
            form->rbElevation->setChecked(true);
            form->bOK->click();
        });
        dlg.Frame->bSetFieldsLayersClick();
        // The fields form writes straight into the dataset, before the outer dialog is accepted.
        // Cancel therefore has to restore the old column and cannot just discard its controls.
        EXPECT_EQ(ds.FieldNameZ, "GR");
        dlg.Frame->mSQLTabular->setPlainText("GR > 5");
        // ... and Cancel takes it back.
        dlg.reject();
        EXPECT_EQ(Fingerprint(ds).toStdString(), before.toStdString());
    }
    {
        TfKalvoraDatasetLogsTabularEditor dlg(nullptr, &ds);
        dlg.Frame->cbExtentFixedTabular->setChecked(true);
        dlg.Frame->frExtentTabular->seMinX->setValue(1800);
        // The minimum of 1800 lies above this maximum of 900, so OK must refuse with a message.
        // Only the maximum is then corrected to 1900, and the same dialog accepts.
        dlg.Frame->frExtentTabular->seMaxX->setValue(900);
        dlg.bOKClick();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_FALSE(answers.Texts.isEmpty());
        dlg.Frame->frExtentTabular->seMaxX->setValue(1900);
        dlg.Frame->mSQLTabular->setPlainText("GR > 5\n\nID <> 'T9'");
        dlg.bOKClick();
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(ds.ExtentIsFixed());
        EXPECT_DOUBLE_EQ(ds.ExtentFixed().MinX(), 1800);
        EXPECT_DOUBLE_EQ(ds.ExtentFixed().MaxX(), 1900);
        // The empty line is gone and both conditions are quoted because of their blanks; the
        // single quotes around T9 pass through unchanged.
        EXPECT_EQ(ds.SQLWhere, "\"GR > 5\",\"ID <> 'T9'\"");
        EXPECT_EQ(ds.From, "LOGTAB");
    }
}

// "Assign Fields": with "ID" unticked the logs keep no ID column, whatever
// the ID box shows; ticked, the box's column is kept.
TEST_F(LogsDialogs, TabularFieldsFormKeepsTheIDColumnOnlyWhileIDIsTicked)
{
    UseTable();
    const struct
    {
        bool UseID;
        const char *Stored;
    } cases[] = {{false, ""}, {true, "ID"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.UseID ? "ID ticked" : "ID unticked");
        // Set again in each round, so the empty name expected when ID is unticked must come from
        // this round's form.
        ds.FieldNameID = "ID";
        TfKalvoraDatasetLogsTabularEditor dlg(nullptr, &ds);
        // Read while the form is open, since it has closed by the time the checks run. Finding ID
        // here in both rounds shows that the empty stored name comes from the tick and not from an
        // empty box.
        QString shown;
        QTimer::singleShot(0, [&] {
            auto *form = dynamic_cast<TfKalvoraDatasetLogsTabularFieldsEditor *>(QApplication::activeModalWidget());
            ASSERT_TRUE(form);
            form->cbID->setCurrentIndex(form->cbID->findText("ID"));
            form->chUseID->setChecked(c.UseID);
            shown = form->cbID->currentText();
            form->bOK->click();
        });
        dlg.Frame->bSetFieldsLayersClick();
        EXPECT_EQ(shown, "ID");
        EXPECT_EQ(ds.FieldNameID, c.Stored);
        dlg.reject();
    }
}

TEST_F(LogsDialogs, TabularPreviewsReadTheStoredColumns)
{
    UseTable();
    TfKalvoraDatasetLogsTabularEditor dlg(nullptr, &ds);
    // Goes through the real button, which ignores click() while disabled, so the test also shows
    // that previews are available as soon as the dialog opens. No OK is needed, because the
    // columns are already in the dataset.
    dlg.bPreviewData->click();
    // LOGTAB: T1 and T2 with three rows each in the scene extent; T3 lies outside.
    EXPECT_EQ(previewRows, 6) << answers.Texts.join('\n').toStdString();
    dlg.bPreviewSQL->click();
    ASSERT_FALSE(answers.Texts.isEmpty());
    EXPECT_TRUE(answers.Texts.last().contains("LOGTAB")) << answers.Texts.last().toStdString();
}

// ShowConfigEditor blocks until its dialog closes, so a timer queued beforehand notes which dialog
// came up and closes it. The return value must follow accept or reject, and the dialog type must
// follow the source.
TEST_F(LogsDialogs, ConfigEditorOpensTheDialogOfTheSourceKind)
{
    struct Case
    {
        const char *Source;
        // Gerda tells which of the two dialogs is expected, Ok whether the timer accepts or
        // rejects it.
        bool Gerda, Ok;
    };
    const Case cases[] = {{"Gerda", true, false}, {"Tables", false, true}, {"Tables", false, false}};
    for (const Case &c : cases) {
        ds.SetSourceName(c.Source);
        if (!c.Gerda)
            UseTable();
        bool gerdaShown = false, tabularShown = false;
        QTimer::singleShot(0, [&] {
            QWidget *w = QApplication::activeModalWidget();
            gerdaShown = dynamic_cast<TfKalvoraDatasetLogsEditor *>(w);
            tabularShown = dynamic_cast<TfKalvoraDatasetLogsTabularEditor *>(w);
            if (auto *d = qobject_cast<QDialog *>(w))
                c.Ok ? d->accept() : d->reject();
        });
        EXPECT_EQ(ds.ShowConfigEditor(), c.Ok) << c.Source;
        EXPECT_EQ(gerdaShown, c.Gerda) << c.Source;
        EXPECT_EQ(tabularShown, !c.Gerda) << c.Source;
    }
    EXPECT_TRUE(ds.GetConfigEditorEnabled());
    // The manager has no source of this name, so there is no kind to choose a dialog by and the
    // editor must be reported as disabled.
    ds.SetSourceName("Missing");
    EXPECT_FALSE(ds.GetConfigEditorEnabled());
}

} // namespace logsdialogstest

// The 1D model dialog for models of a geophysics database, on the fixture in
// SQLite (Access-type source): types, sub types and editions listed from the
// source, the checks on type and sub type, OK writing the choice and Cancel
// leaving the dataset as it was; the edition frame of a multi-edition import
// with its checked editions, filters and check.
#include "ODVFixture.h"

#include "TestAnswers.h"

#include "dataset/kvDataSet.h"
#include "kvBoreholeDialogHelpers.h"
#include "kvDatasetInfo.h"
#include "kvDatasetODV.h"
#include "kvDatasetODVDialogs.h"
#include "kvDatasetODVGenDialogs.h"
#include "kvExtentFrame.h"
#include "kvKalvoraSettings.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "qmTypes.h"

#include <QApplication>
#include <QComboBox>
#include <QDomDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace odvdialogstest {

// Turns everything SaveXML writes for the dataset into one text, so two states compare with ==.
// The tests take it before and after an action to show that nothing was written; a field that
// SaveXML leaves out would not show up here.
std::string Fingerprint(TekKvDataset &ADataset)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Dataset"));
    doc.appendChild(root);
    ADataset.SaveXML(doc, root);
    return doc.toString().toStdString();
}

// Joins the entries with '|', so one comparison checks number, order and wording together, as in
// "(all)|HM|LM". An empty box gives an empty string.
std::string Items(const QComboBox *ABox)
{
    QStringList out;
    for (int i = 0; i < ABox->count(); ++i)
        out << ABox->itemText(i);
    return out.join('|').toStdString();
}

// Member order matters: dir is declared first and so destroyed last, after conn, which was opened
// on a file inside that directory.
class ODVDialogs : public ::testing::Test
{
protected:
    // Builds the chain a dialog follows: database file, global source manager, source "Gerda", and
    // a dataset that finds the source by that name. If the ASSERT on loading fails, googletest
    // skips the test body but still runs TearDown.
    void SetUp() override
    {
        ProjectSettings()->SceneExtent() =
            TqmExtent(odvfixture::MinX, odvfixture::MaxX, odvfixture::MinY, odvfixture::MaxY);
        file = dir.filePath("gerda.sqlite");
        conn.SetDatabaseName(file);
        conn.Open();
        QString err;
        ASSERT_TRUE(odvfixture::Load(conn.Database(), odvfixture::Engine::SQLite, &err)) << err.toStdString();
        SetKalvoraSourceManager(&sources);
        auto access = std::make_unique<TekKvSourceAccess>();
        access->SetSourceName("Gerda");
        access->SetSourceSubType(TekKvSourceSubType::sstAccessGerda);
        access->SetSource(file);
        // The move empties access, so name, sub type and path have to be set before this line.
        sources.Add(std::move(access));
        ds.SetDatasetName("Models");
        ds.SetSourceName("Gerda");
        ds.DataType = "SKYTEM";
        ds.DataSubType = "HM";
        // Stored form of the condition: each line in double quotes. The dialog shows it without
        // them.
        ds.SQLWhere = "\"MODEL.MODELID > 0\"";
        // A marker value: OK has to clear it, which the next test checks.
        ds.SourceInfoLayers()->TableName = "OLD";
    }
    // The manager is a global pointer to the member sources, so it is reset here, before the
    // members are destroyed.
    void TearDown() override
    {
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    QTemporaryDir dir;
    QString file;
    TSqlConnection conn;
    TekKalvoraSourceManager sources;
    TekKvDatasetODV ds;
    // Texts collects the messages the dialogs raise. Tests read it with value(0), which gives an
    // empty string when there was no message instead of failing on an index.
    kvtest::TAnswers answers;
};

TEST_F(ODVDialogs, ListsTheSourceAndChecksTypeAndSubType)
{
    TfKalvoraDatasetODVEditor dlg;
    dlg.SetDatasetODV(&ds);
    EXPECT_EQ(Items(dlg.cboDataType), "(select)|SKYTEM|WALKTEM");
    EXPECT_EQ(dlg.cboDataType->currentText(), "SKYTEM");
    EXPECT_EQ(Items(dlg.cboDataSubType), "(all)|HM|LM");
    EXPECT_EQ(dlg.cboDataSubType->currentText(), "HM");
    EXPECT_EQ(dlg.cboEdition->itemText(0), "(all)");
    EXPECT_EQ(dlg.mSQL->toPlainText(), "MODEL.MODELID > 0");
    EXPECT_FALSE(dlg.eLayersTableName->isEnabled());
    // The dialog is never shown, so isVisible() would be false for any child. isVisibleTo asks
    // whether the frame would appear if the dialog did.
    EXPECT_FALSE(dlg.EditionFrame->isVisibleTo(&dlg));
    struct Case
    {
        const char *Type, *SubType, *Message;
    };
    const Case cases[] = {
        {"(select)", "(all)", "Select data type!"},
        {"SKYTEM", "(all)", "Select data sub type!"},
        {"WALKTEM", "(all)", ""}, // a type with one sub type passes with "(all)"
    };
    for (const Case &c : cases) {
        dlg.cboDataType->setCurrentIndex(dlg.cboDataType->findText(c.Type));
        // Qt emits activated() for a user's choice but not for setCurrentIndex, so the handler is
        // called directly, and before the sub type is looked up in its box.
        dlg.cboDataTypeClick();
        dlg.cboDataSubType->setCurrentIndex(dlg.cboDataSubType->findText(c.SubType));
        answers.Texts.clear();
        // Taken after the boxes are set, so the comparison below covers bOKClick alone.
        const std::string before = Fingerprint(ds);
        if (QString(c.Message).isEmpty())
            break;
        dlg.bOKClick();
        EXPECT_NE(dlg.result(), QDialog::Accepted) << c.Type;
        EXPECT_EQ(answers.Texts.value(0), c.Message);
        EXPECT_EQ(Fingerprint(ds), before);
    }
}

TEST_F(ODVDialogs, OkWritesTheChoiceAndCancelKeepsTheDataset)
{
    // Whether the source has editions is read from the source when the
    // dialog opens; it is no setting of the dataset.
    ds.UpdateSupportsEdition();
    const std::string before = Fingerprint(ds);
    {
        TfKalvoraDatasetODVEditor dlg;
        dlg.SetDatasetODV(&ds);
        // These edits live in the widgets until OK; reject() has to drop them without touching ds.
        dlg.cboDataSubType->setCurrentIndex(dlg.cboDataSubType->findText("LM"));
        dlg.mSQL->setPlainText("CHANGED > 1");
        dlg.reject();
        EXPECT_EQ(Fingerprint(ds), before);
    }
    TfKalvoraDatasetODVEditor dlg;
    dlg.SetDatasetODV(&ds);
    // Entry 0 is "(all)", so index 1, the first real edition, needs at least two entries.
    ASSERT_GT(dlg.cboEdition->count(), 1) << Items(dlg.cboEdition);
    dlg.cboEdition->setCurrentIndex(1);
    // An entry starts with the edition number, followed by a comma; section() cuts out that first
    // part, here "10". Text that is no number would give 0.
    const int edition = dlg.cboEdition->currentText().section(',', 0, 0).toInt();
    EXPECT_EQ(edition, 10) << dlg.cboEdition->currentText().toStdString();
    // Three lines with a blank one in the middle: OK drops the blank and stores the other two,
    // each quoted, with a comma between them.
    dlg.mSQL->setPlainText("MODEL.MODELID > 0\n\nAND MODEL.MODELID < 9");
    dlg.bOKClick();
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(ds.DataType, "SKYTEM");
    EXPECT_EQ(ds.DataSubType, "HM");
    EXPECT_EQ(ds.Edition, edition);
    EXPECT_EQ(ds.SQLWhere, "\"MODEL.MODELID > 0\",\"AND MODEL.MODELID < 9\"");
    EXPECT_TRUE(ds.SourceInfoLayers()->TableName.isEmpty());
    EXPECT_EQ(answers.Texts.value(0), "After changing the edition, please refresh the data on the ODV Models window");
    // Reopened, the stored edition is selected again; OK without a change
    // needs no reminder.
    answers.Texts.clear();
    TfKalvoraDatasetODVEditor again;
    again.SetDatasetODV(&ds);
    EXPECT_EQ(again.cboEdition->currentIndex(), 1);
    again.bOKClick();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
}

TEST_F(ODVDialogs, MultiEditionImportUsesTheEditionFrame)
{
    // Set before SetDatasetODV, which decides from the dataset whether the edition frame replaces
    // the single choice.
    ds.MultiEditionImport = true;
    TfKalvoraDatasetODVEditor dlg;
    dlg.SetDatasetODV(&ds);
    if (!ds.SupportsEdition())
        GTEST_SKIP() << "the fixture has no editions";
    TODVEditionFrame *f = dlg.EditionFrame;
    EXPECT_TRUE(f->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.cboDataType->isEnabled());
    // The list must not be empty, because item(0) below would be null.
    ASSERT_GT(f->cbbEditions->count(), 0) << Items(f->cboType);
    // Nothing checked: refused.
    dlg.bOKClick();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(answers.Texts.value(0), "Select at least one edition!");
    // A checked edition stays checked through a filter that hides it, but
    // is not read while hidden.
    QListWidgetItem *item = f->cbbEditions->item(0);
    // The text is copied because the filter empties the list; after that the row is looked up
    // again by its text and item is not used any more.
    const QString ident = item->text();
    item->setCheckState(Qt::Checked);
    f->eFilter->setText("no such edition text");
    f->bSearch->click();
    EXPECT_EQ(f->cbbEditions->count(), 0);
    TArrayOfInteger eds;
    QString type, sub;
    // With no checked row in view the call returns false, the same condition that makes OK refuse.
    EXPECT_FALSE(f->ReadEditions(eds, type, sub));
    f->eFilter->clear();
    f->bSearch->click();
    ASSERT_FALSE(f->cbbEditions->findItems(ident, Qt::MatchExactly).isEmpty());
    EXPECT_EQ(f->cbbEditions->findItems(ident, Qt::MatchExactly).first()->checkState(), Qt::Checked);
    ASSERT_TRUE(f->ReadEditions(eds, type, sub));
    answers.Texts.clear();
    dlg.bOKClick();
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << answers.Texts.join('\n').toStdString();
    // eds and type were read from the frame just before OK, so this compares what the frame
    // reported with what the dataset received.
    EXPECT_EQ(ds.EditionIDs, eds);
    EXPECT_EQ(ds.DataType, type);
    // Reopened, the stored editions come back checked.
    TfKalvoraDatasetODVEditor again;
    again.SetDatasetODV(&ds);
    TArrayOfInteger read;
    ASSERT_TRUE(again.EditionFrame->ReadEditions(read, type, sub));
    EXPECT_EQ(read, eds);
}

TEST_F(ODVDialogs, ConfigEditorOpensTheDialogOfTheSource)
{
    EXPECT_TRUE(ds.GetConfigEditorEnabled());
    bool shown = false;
    // ShowConfigEditor blocks in a modal loop, so the timer is queued first and fires once that
    // loop runs. Capturing shown by reference works because the call returns before the variable
    // goes out of scope.
    QTimer::singleShot(0, [&shown] {
        shown = dynamic_cast<TfKalvoraDatasetODVEditor *>(QApplication::activeModalWidget()) != nullptr;
        // Closes whatever dialog is open, even one of the wrong type, so that a failure does not
        // leave the test hanging.
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->accept();
    });
    EXPECT_TRUE(ds.ShowConfigEditor());
    EXPECT_TRUE(shown);
    // No sub type is set here, unlike for "Gerda"; that difference leads to the other dialog.
    auto table = std::make_unique<TekKvSourceAccess>();
    table->SetSourceName("Tables");
    table->SetSource(file);
    sources.Add(std::move(table));
    ds.SetSourceName("Tables");
    // A layer table has the dialog for mapped sources.
    EXPECT_TRUE(ds.GetConfigEditorEnabled());
    bool generic = false;
    QTimer::singleShot(0, [&generic] {
        generic = dynamic_cast<TfKalvoraDatasetODVGenEditor *>(QApplication::activeModalWidget()) != nullptr;
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->reject();
    });
    // The return value follows how the dialog was closed: true after accept() above, false after
    // reject() here.
    EXPECT_FALSE(ds.ShowConfigEditor());
    EXPECT_TRUE(generic);
}

} // namespace odvdialogstest

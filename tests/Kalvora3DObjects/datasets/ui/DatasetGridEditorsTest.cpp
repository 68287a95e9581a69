// The "Grid Dataset" dialog on a model database: the models, the grids of the
// chosen model and the bands of the chosen grid as the database lists them,
// the stored IDs selected (none when absent), and OK writing the IDs and the
// fixed extent only when every list has a choice.
#include "TestAnswers.h"
#include "TestUtils.h"
#include "kvDatasetGrid.h"
#include "kvDatasetGridEditors.h"
#include "kvExtentFrame.h"
#include "kvKalvoraSettings.h"
#include "kvSource.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class GridDatasetDialog : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TekKalvoraSourceManager sources;
    TekKvDatasetGrid dataset;
    void SetUp() override
    {
        ResetProjectSettings();
        const QString db = dir.filePath(QStringLiteral("model.sqlite"));
        {
            TSqlConnection c;
            c.SetDatabaseName(db);
            c.Open();
            for (const char *sql :
                 {"CREATE TABLE MODEL (MODELID INTEGER, MODELNAME TEXT)",
                  "INSERT INTO MODEL VALUES (1, 'North'), (2, 'South')",
                  "CREATE TABLE MODEL_GRID (MODELID INTEGER, GRIDID INTEGER)",
                  "INSERT INTO MODEL_GRID VALUES (1, 10), (1, 11), (2, 20)",
                  "CREATE TABLE GRID (GRIDID INTEGER, DESCRIPTION TEXT)",
                  "INSERT INTO GRID VALUES (10, 'Top'), (11, 'Base'), (20, 'South top')",
                  "CREATE TABLE GRIDBAND (GRIDID INTEGER, GRIDBANDNO INTEGER, DESCRIPTION TEXT)",
                  "INSERT INTO GRIDBAND VALUES (10, 1, NULL), (11, 1, NULL), (11, 2, 'second'), (20, 1, NULL)"})
                c.ExecSQL(QString::fromLatin1(sql));
        }
        TekKvSource *s = sources.AddNewSource(TekKvSourceType::stAccess);
        s->SetSource(db);
        s->SetSourceSubType(TekKvSourceSubType::sstAccessModel);
        s->SetSourceName(QStringLiteral("Model DB"));
        SetKalvoraSourceManager(&sources);
        dataset.SetSourceName(QStringLiteral("Model DB"));
    }
    void TearDown() override
    {
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    static QStringList Items(const QComboBox *ACombo)
    {
        QStringList r;
        for (int i = 0; i < ACombo->count(); ++i)
            r << ACombo->itemText(i);
        return r;
    }
};

TEST_F(GridDatasetDialog, ListsFollowTheChosenModelAndGrid)
{
    dataset.ModDBModelID = 1;
    dataset.ModDBGridID = 11;
    dataset.ModDBBandID = 2;
    TfKalvoraDatasetGridEditor dlg;
    dlg.SetDataset(&dataset);
    EXPECT_EQ(Items(dlg.cboModelID), QStringList({"1, North", "2, South"}));
    EXPECT_EQ(Items(dlg.cboGridID), QStringList({"10, Top", "11, Base"}));
    EXPECT_EQ(dlg.cboGridID->currentText(), QStringLiteral("11, Base"));
    EXPECT_EQ(Items(dlg.cboBandID), QStringList({"1", "2, second"}));
    EXPECT_EQ(dlg.cboBandID->currentText(), QStringLiteral("2, second"));
    // Another model lists its own grids and their bands.
    dlg.cboModelID->setCurrentIndex(1);
    EXPECT_EQ(Items(dlg.cboGridID), QStringList({"20, South top"}));
    EXPECT_EQ(Items(dlg.cboBandID), QStringList({"1"}));
    dlg.cbExtentFixed->setChecked(true);
    dlg.frExtent->seMinX->setValue(100);
    dlg.frExtent->seMaxX->setValue(200);
    dlg.frExtent->seMinY->setValue(300);
    dlg.frExtent->seMaxY->setValue(400);
    kvtest::TAnswers answers;
    dlg.bOK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dataset.ModDBModelID, 2);
    EXPECT_EQ(dataset.ModDBGridID, 20);
    EXPECT_EQ(dataset.ModDBBandID, 1);
    EXPECT_TRUE(dataset.ExtentIsFixed());
    EXPECT_DOUBLE_EQ(dataset.ExtentFixed().MaxY(), 400);
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('|').toStdString();
}

TEST_F(GridDatasetDialog, AStoredGridOutsideTheModelShowsNoneAndOkAsksForOne)
{
    dataset.ModDBModelID = 2;
    dataset.ModDBGridID = 11; // a grid of model 1
    dataset.ModDBBandID = 1;
    TfKalvoraDatasetGridEditor dlg;
    dlg.SetDataset(&dataset);
    EXPECT_EQ(dlg.cboModelID->currentText(), QStringLiteral("2, South"));
    EXPECT_EQ(dlg.cboGridID->currentIndex(), -1);
    kvtest::TAnswers answers;
    dlg.bOK->click();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(answers.Texts.value(0), QStringLiteral("Select a grid!"));
    EXPECT_EQ(dataset.ModDBGridID, 11); // nothing written
    // A reversed fixed extent is refused by the extent frame.
    dlg.cboGridID->setCurrentIndex(0);
    dlg.cbExtentFixed->setChecked(true);
    dlg.frExtent->seMinX->setValue(500);
    dlg.frExtent->seMaxX->setValue(100);
    dlg.frExtent->seMaxY->setValue(dlg.frExtent->seMinY->value() + 10);
    answers.Texts.clear();
    dlg.bOK->click();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(answers.Texts.value(0), QStringLiteral("Min X must be less than Max X!"));
    EXPECT_FALSE(dataset.ExtentIsFixed());
}

// A picked date and time stands for the step it equals or the nearer one
// between two (the earlier at equal distance); outside the steps the step
// stays.
TEST(GridTimeSteps, APickedTimeChoosesTheNearerStep)
{
    TekGridTimeStepList steps;
    for (int d : {1, 2}) {
        auto s = std::make_unique<TekGridTimeStepInfo>();
        s->DateTime = QDateTime(QDate(2024, 1, d), QTime(0, 0));
        s->StepIndex = d - 1;
        steps.push_back(std::move(s));
    }
    struct TCase
    {
        QDateTime Picked;
        int Current, Step;
    } cases[] = {
        {QDateTime(QDate(2024, 1, 1), QTime(18, 0)), 0, 1},  {QDateTime(QDate(2024, 1, 1), QTime(6, 0)), 1, 0},
        {QDateTime(QDate(2024, 1, 1), QTime(12, 0)), 1, 0},  {QDateTime(QDate(2024, 1, 2), QTime(0, 0)), 0, 1},
        {QDateTime(QDate(2023, 12, 31), QTime(0, 0)), 1, 1}, {QDateTime(QDate(2024, 1, 3), QTime(0, 0)), 0, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Picked.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(GridStepAtTime(steps, c.Picked, c.Current), c.Step);
    }
    EXPECT_EQ(GridTimeOfStep(steps, 1), QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    EXPECT_FALSE(GridTimeOfStep(steps, 5).isValid());
    steps.pop_back();
    EXPECT_EQ(GridStepAtTime(steps, QDateTime(QDate(2024, 1, 1), QTime(0, 0)), 3), 0);
}

// A grid dataset on a table of step files: the time-series page shows the
// steps, the stored step's date and time; a picked date chooses the step it
// stands for, the time alone does not; OK writes the step. A table without
// steps shows N/A and says so.
TEST(GridDatasetDialogSteps, TheDatePickerChoosesTheStepAndOkWritesIt)
{
    ResetProjectSettings();
    QTemporaryDir dir;
    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    ASSERT_TRUE(kvtest::writeFile(dir.filePath(QStringLiteral("schema.ini")),
                                  "[steps.csv]\nFormat=CSVDelimited\n[none.csv]\nFormat=CSVDelimited\n"));
    ASSERT_TRUE(kvtest::writeFile(dir.filePath(QStringLiteral("steps.csv")),
                                  "FileName,Year,Month,Day,Hour,Minute,Second,MilliSecond,Text\n"
                                  "a.grd,2024,1,1,0,0,0,0,first\n"
                                  "b.grd,2024,1,2,0,0,0,0,second\n"
                                  "c.grd,2024,1,3,0,0,0,0,third\n"));
    ASSERT_TRUE(kvtest::writeFile(dir.filePath(QStringLiteral("none.csv")),
                                  "FileName,Year,Month,Day,Hour,Minute,Second,MilliSecond,Text\n"));
    for (const char *name : {"Steps", "None"}) {
        TekKvSource *s = sources.AddNewSource(TekKvSourceType::stCSV);
        s->SetSourceName(QString::fromLatin1(name));
        s->SetSourceSubType(TekKvSourceSubType::sstCSVCSV);
        s->SetSource(dir.filePath(QString::fromLatin1(name).toLower() + QStringLiteral(".csv")));
    }
    TekKvDatasetGrid dataset;
    dataset.SetSourceName(QStringLiteral("Steps"));
    dataset.DFSStepIndex = 1;
    {
        kvtest::TAnswers answers;
        TfKalvoraDatasetGridEditor dlg;
        dlg.SetDataset(&dataset);
        EXPECT_EQ(dlg.pcSource->currentWidget(), dlg.tsTimeSeries);
        EXPECT_EQ(dlg.lTimeSteps->text(), QStringLiteral("3"));
        EXPECT_EQ(dlg.seStep->maximum(), 2);
        EXPECT_EQ(dlg.seStep->value(), 1);
        EXPECT_EQ(dlg.dtpDate->date(), QDate(2024, 1, 2));
        EXPECT_FALSE(dlg.cboItem->isEnabled()); // DFS only
        // The time alone does not choose a step; the date does, the nearer one.
        dlg.dtpTime->setTime(QTime(18, 0));
        EXPECT_EQ(dlg.seStep->value(), 1);
        dlg.dtpDate->setDate(QDate(2024, 1, 1));
        EXPECT_EQ(dlg.seStep->value(), 1); // 1 January 18:00 is nearer the second step
        // After the last step the step stays.
        dlg.dtpTime->setTime(QTime(6, 0));
        dlg.dtpDate->setDate(QDate(2024, 1, 3));
        EXPECT_EQ(dlg.seStep->value(), 1);
        dlg.dtpTime->setTime(QTime(0, 0));
        dlg.dtpDate->setDate(QDate(2024, 1, 2));
        dlg.dtpDate->setDate(QDate(2024, 1, 3));
        EXPECT_EQ(dlg.seStep->value(), 2);
        dlg.seStep->setValue(0);
        EXPECT_EQ(dlg.dtpDate->date(), QDate(2024, 1, 1));
        EXPECT_EQ(dlg.dtpTime->time(), QTime(0, 0));
        dlg.bOK->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dataset.DFSStepIndex, 0);
        EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('|').toStdString();
    }
    {
        dataset.SetSourceName(QStringLiteral("None"));
        kvtest::TAnswers answers;
        TfKalvoraDatasetGridEditor dlg;
        dlg.SetDataset(&dataset);
        EXPECT_EQ(dlg.lTimeSteps->text(), QStringLiteral("N/A"));
        EXPECT_EQ(dlg.lLastTime->text(), QStringLiteral("N/A"));
        EXPECT_EQ(answers.Texts,
                  QStringList({"The source does not contain any time steps. Only dynamic timesteps can be used for "
                               "grid datasets"}));
    }
    SetKalvoraSourceManager(nullptr);
    ResetProjectSettings();
}

// The page follows the source: a web service shows the stored grid name and
// GUID; a file source stores no buffer while its check box is clear.
TEST(GridDatasetDialogPages, WebServiceShowsTheGridAndAFileKeepsNoBufferWhenCleared)
{
    ResetProjectSettings();
    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    TekKvSource *ws = sources.AddNewSource(TekKvSourceType::stWebService);
    ws->SetSourceName(QStringLiteral("Service"));
    TekKvSource *file = sources.AddNewSource(TekKvSourceType::stFile);
    file->SetSourceName(QStringLiteral("File"));
    TekKvDatasetGrid dataset;
    dataset.SetSourceName(QStringLiteral("Service"));
    dataset.WSGridName = QStringLiteral("Heads 2024");
    dataset.WSGuid = QStringLiteral("{1234}");
    {
        TfKalvoraDatasetGridEditor dlg;
        dlg.SetDataset(&dataset);
        EXPECT_EQ(dlg.pcSource->currentWidget(), dlg.tsWebService);
        EXPECT_EQ(dlg.eWSGridName->text(), QStringLiteral("Heads 2024"));
        EXPECT_EQ(dlg.eWSGuid->text(), QStringLiteral("{1234}"));
        // The grid is chosen from the service's list (the names themselves are not typed).
        EXPECT_TRUE(dlg.bWSSelect->isEnabled());
        EXPECT_TRUE(dlg.eWSGuid->isReadOnly());
    }
    dataset.SetSourceName(QStringLiteral("File"));
    dataset.SetExtentBuffer(25);
    {
        TfKalvoraDatasetGridEditor dlg;
        dlg.SetDataset(&dataset);
        EXPECT_EQ(dlg.pcSource->currentWidget(), dlg.tsFile);
        EXPECT_TRUE(dlg.chExtentBuffer->isChecked());
        EXPECT_DOUBLE_EQ(dlg.seExtentBuffer->value(), 25);
        dlg.chExtentBuffer->setChecked(false);
        kvtest::TAnswers answers;
        dlg.bOK->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(dataset.ExtentBuffer(), 0);
    }
    SetKalvoraSourceManager(nullptr);
    ResetProjectSettings();
}

// The DFS item is found by its stored name, else by its stored index, else
// the first; the layer is the stored one while the item has it.
TEST(GridDfsLists, StoredItemAndLayerAreChosenOrTheFirst)
{
    const QStringList items{QStringLiteral("Head"), QStringLiteral("Depth"), QStringLiteral("Flux")};
    struct TCase
    {
        QStringList Items;
        const char *Name;
        int Index, Chosen;
    } cases[] = {
        {items, "Depth", 0, 1}, {items, "Gone", 2, 0}, {items, "", 2, 2},
        {items, "", 3, 0},      {items, "", -1, 0},    {{}, "Head", 0, -1},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(c.Index));
        EXPECT_EQ(GridDfsItemChoice(c.Items, QString::fromLatin1(c.Name), c.Index), c.Chosen);
    }
    EXPECT_EQ(GridDfsLayerChoice(3, 2), 2);
    EXPECT_EQ(GridDfsLayerChoice(3, 3), 0);
    EXPECT_EQ(GridDfsLayerChoice(0, 0), -1);
    // An unreadable file lists nothing and is logged, not thrown.
    QStringList names{QStringLiteral("stale")};
    int layers = 5;
    GridDfsItemsAndLayers(QStringLiteral("/nonexistent/x.dfs2"), 0, names, layers);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(layers, 0);
}

} // namespace

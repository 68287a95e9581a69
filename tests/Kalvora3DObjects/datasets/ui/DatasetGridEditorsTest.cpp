// The "Grid Dataset" dialog on a model database: the models, the grids of the
// chosen model and the bands of the chosen grid as the database lists them,
// the stored IDs selected (none when absent), and OK writing the IDs and the
// fixed extent only when every list has a choice.
#include "TestAnswers.h"
#include "kvDatasetGrid.h"
#include "kvDatasetGridEditors.h"
#include "kvExtentFrame.h"
#include "kvKalvoraSettings.h"
#include "kvSource.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"

#include <QCheckBox>
#include <QComboBox>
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
    EXPECT_EQ(answers.Texts.value(0), QStringLiteral("Min X must be less that Max X!"));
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

} // namespace

// The column-mapping forms of a wells dataset's tables, on a database written
// here: the column lists by type, the map or the remembered columns, the
// checks, what OK hands back and remembers, and the dataset dialog opening
// them.
#include "kvWellDatasetDialog.h"
#include "kvWellFieldForms.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "qmRegistry.h"

#include "TestAnswers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

QStringList Items(const QComboBox *ACombo)
{
    QStringList items;
    for (int i = 0; i < ACombo->count(); ++i)
        items << ACombo->itemText(i);
    return items;
}

void Pick(QComboBox *ACombo, const QString &AColumn)
{
    const int i = ACombo->findText(AColumn);
    ASSERT_GE(i, 0) << AColumn.toStdString();
    ACombo->setCurrentIndex(i);
}

// A database with the four tables, a source on it, a wells dataset on the
// source, and a program instance for the remembered columns.
class WellFieldFormsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Global.emplace(QStringLiteral("Kalvora3DTest"), Dir.path() + "/global");
        const QString file = Dir.filePath("wells.sqlite");
        {
            TSqlConnection c;
            c.SetDatabaseName(file);
            c.Open();
            c.ExecSQL("CREATE TABLE layers (id VARCHAR(10), nr BIGINT, x REAL, y REAL, z REAL, top REAL, "
                      "bottom REAL, rock VARCHAR(5), note VARCHAR(40), pic BLOB)");
            c.ExecSQL("CREATE TABLE screens (id VARCHAR(10), no INTEGER, top REAL, bottom REAL, x REAL, y REAL)");
            c.ExecSQL("CREATE TABLE levels (id VARCHAR(10), level REAL, intake INTEGER, screen INTEGER, "
                      "measured DATETIME, x REAL, y REAL)");
            c.ExecSQL("INSERT INTO layers VALUES ('B1', 1, 1, 2, 3, 0, 4, 'ml', 'clay', NULL)");
            c.ExecSQL("INSERT INTO screens VALUES ('B1', 1, 3, 4, 1, 2)");
            c.ExecSQL("INSERT INTO levels VALUES ('B1', 2.5, 1, 1, '2020-01-02 00:00:00', 1, 2)");
        }
        SetKalvoraSourceManager(&Sources);
        auto access = std::make_unique<TekKvSourceAccess>();
        access->SetSourceName("Tables");
        access->SetSourceSubType(TekKvSourceSubType::sstAccess);
        access->SetSource(file);
        Source = access.get();
        Sources.Add(std::move(access));
        Dataset.SetDatasetName("Wells");
        Dataset.SetSourceName("Tables");
        Dataset.SourceInfoLayers()->SourceName = "Tables";
    }
    void TearDown() override
    {
        SetKalvoraSourceManager(nullptr);
        Global.reset();
    }
    QString Remembered(const QString &ASection, const QString &AName)
    {
        return ProgramRegistry()->GetValue(ASection, AName, QStringLiteral("<none>"));
    }

    QTemporaryDir Dir;
    std::optional<TekKalvoraGlobal> Global;
    TekKalvoraSourceManager Sources;
    TekKvSource *Source = nullptr;
    TekKvDatasetWells Dataset;
    kvtest::TAnswers Answers;
};

TEST_F(WellFieldFormsTest, LayerColumnsAreListedByTypeAndOkHandsBackAndRemembersTheMap)
{
    std::optional<TekKvDatasetWellsLayerFieldInfo> got;
    {
        TfrmKalvoraWellDatasetLayerFieldsForm form(nullptr, &Dataset, "layers",
                                                   [&](const TekKvDatasetWellsLayerFieldInfo &AMap) { got = AMap; });
        // Text roles list text and number columns, number roles only
        // numbers; a picture column is no role's.
        EXPECT_TRUE(Items(form.cboWellKey).contains("id"));
        EXPECT_TRUE(Items(form.cboWellKey).contains("nr"));
        EXPECT_TRUE(Items(form.cboLayerIndex).contains("nr"));
        EXPECT_FALSE(Items(form.cboLayerTop).contains("rock"));
        EXPECT_FALSE(Items(form.cboWellKey).contains("pic"));
        EXPECT_FALSE(Items(form.cboLayerTop).contains("pic"));
        // The table's name is only borrowed while the columns are read.
        EXPECT_TRUE(Dataset.SourceInfoLayers()->TableName.isEmpty());
        // Nothing remembered, nothing mapped: no choices, optional boxes off.
        EXPECT_EQ(form.cboWellKey->currentIndex(), -1);
        EXPECT_FALSE(form.chUseLayerBottom->isChecked());
        EXPECT_FALSE(form.cboLayerBottom->isEnabled());

        // The roles are checked in order; the first missing one is named.
        Pick(form.cboWellKey, "id");
        form.bOK->click();
        ASSERT_FALSE(Answers.Texts.isEmpty());
        EXPECT_EQ(Answers.Texts.last(), "Fieldname for X Position is missing");
        EXPECT_FALSE(got.has_value());
        Pick(form.cboXPosition, "x");
        Pick(form.cboYPosition, "y");
        Pick(form.cboElevation, "z");
        Pick(form.cboLayerTop, "top");
        Pick(form.cboRockSymbol, "rock");
        form.chUseLayerBottom->setChecked(true);
        EXPECT_TRUE(form.cboLayerBottom->isEnabled());
        form.bOK->click();
        EXPECT_EQ(Answers.Texts.last(), "Fieldname for Bottom Layer is missing");
        Pick(form.cboLayerBottom, "bottom");
        form.bOK->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->FieldNameWellKey, "id");
    EXPECT_EQ(got->FieldNameElevation, "z");
    EXPECT_EQ(got->FieldNameLayerBottom, "bottom");
    EXPECT_TRUE(got->FieldNameLayerIndex.isEmpty());
    // The dataset itself is not touched by the form.
    EXPECT_FALSE(Dataset.FieldInfoLayers()->HasValues());
    EXPECT_EQ(Remembered("\\LayerFieldNames", "FieldNameRockSymbol"), "rock");
    EXPECT_EQ(Remembered("\\LayerFieldNames", "FieldNameLayerIndex"), "");

    // A new dataset opens with the columns chosen last time; unticking
    // "Bottom Depth:" clears the bottom and forgets it.
    got.reset();
    {
        TfrmKalvoraWellDatasetLayerFieldsForm form(nullptr, &Dataset, "layers",
                                                   [&](const TekKvDatasetWellsLayerFieldInfo &AMap) { got = AMap; });
        EXPECT_EQ(form.cboRockSymbol->currentText(), "rock");
        EXPECT_TRUE(form.chUseLayerBottom->isChecked());
        EXPECT_FALSE(form.chUseLayerIndex->isChecked());
        form.chUseLayerBottom->setChecked(false);
        form.bOK->click();
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->FieldNameLayerBottom.isEmpty());
    EXPECT_EQ(Remembered("\\LayerFieldNames", "FieldNameLayerBottom"), "");

    // A dataset with a map shows its map, not the remembered columns; Close
    // hands back nothing.
    Dataset.FieldInfoLayers()->Assign(&*got);
    Dataset.FieldInfoLayers()->FieldNameRockSymbol = "NOTE"; // letter case ignored
    got.reset();
    {
        TfrmKalvoraWellDatasetLayerFieldsForm form(nullptr, &Dataset, "layers",
                                                   [&](const TekKvDatasetWellsLayerFieldInfo &AMap) { got = AMap; });
        EXPECT_EQ(form.cboRockSymbol->currentText(), "note");
        form.bClose->click();
    }
    EXPECT_FALSE(got.has_value());
    EXPECT_EQ(Remembered("\\LayerFieldNames", "FieldNameRockSymbol"), "rock");
}

TEST_F(WellFieldFormsTest, PositionRulesDifferPerForm)
{
    // Screens: without "Enable" the map keeps the position columns it had.
    Dataset.FieldInfoFilters()->FieldNameXPosition = "oldx";
    Dataset.FieldInfoFilters()->FieldNameYPosition = "oldy";
    std::optional<TekKvDatasetWellsFilterFieldInfo> screens;
    {
        TfrmKalvoraWellDatasetFilterFieldsFrame form(
            nullptr, &Dataset, Source, "screens",
            [&](const TekKvDatasetWellsFilterFieldInfo &AMap) { screens = AMap; });
        Pick(form.cboWellKey, "id");
        Pick(form.cboLayerIndex, "no");
        Pick(form.cboLayerTop, "top");
        Pick(form.cboLayerBottom, "bottom");
        EXPECT_FALSE(form.chkPosition->isChecked());
        form.bOK->click();
    }
    ASSERT_TRUE(screens.has_value());
    EXPECT_EQ(screens->FieldNameFilterIndex, "no");
    EXPECT_EQ(screens->FieldNameXPosition, "oldx");
    EXPECT_EQ(Remembered("\\WaterlevelFieldNames", "WellFilter_FieldNameWellKey"), "id");

    // Water levels: "Depth" makes the levels depths, an unticked time box
    // and "Enable" empty their columns; the screens' key is not the levels'.
    std::optional<TekKvDatasetWellsWaterLevelsFieldInfo> levels;
    {
        TfrmKalvoraWellDatasetWaterLevelFieldsFrame form(
            nullptr, &Dataset, Source, "levels",
            [&](const TekKvDatasetWellsWaterLevelsFieldInfo &AMap) { levels = AMap; });
        EXPECT_EQ(form.cboWellKey->currentIndex(), -1);
        EXPECT_TRUE(form.rbElevation->isChecked());
        EXPECT_TRUE(Items(form.cboTimeOfMeasurement).contains("measured"));
        EXPECT_FALSE(Items(form.cboTimeOfMeasurement).contains("level"));
        Pick(form.cboWellKey, "id");
        Pick(form.cboWaterLevel, "level");
        form.chkTimeOfMeasurement->setChecked(true);
        form.bOK->click();
        EXPECT_EQ(Answers.Texts.last(), "Fieldname for Time of Measurement is missing");
        form.chkTimeOfMeasurement->setChecked(false);
        form.rbDepth->setChecked(true);
        form.chkPosition->setChecked(true);
        Pick(form.cboXPos, "x");
        form.chkPosition->setChecked(false);
        form.bOK->click();
    }
    ASSERT_TRUE(levels.has_value());
    EXPECT_FALSE(levels->IsElevation);
    EXPECT_TRUE(levels->FieldNameTimeOfMeasurement.isEmpty());
    EXPECT_TRUE(levels->FieldNameXPosition.isEmpty());
    EXPECT_EQ(Remembered("\\WaterlevelFieldNames", "WellWaterLevel_FieldNameWellKey"), "id");
    EXPECT_EQ(Remembered("\\WaterlevelFieldNames", "WellWaterLevel_FieldNameXPos"), "x");

    // The shared position box: the screens form opens with it unticked even
    // though the dataset's map names both position columns.
    Dataset.FieldInfoFilters()->FieldNameXPosition = "x";
    Dataset.FieldInfoFilters()->FieldNameYPosition = "y";
    {
        TfrmKalvoraWellDatasetFilterFieldsFrame form(nullptr, &Dataset, Source, "screens",
                                                     [](const TekKvDatasetWellsFilterFieldInfo &) {});
        EXPECT_EQ(form.cboXPos->currentText(), "x");
        EXPECT_FALSE(form.chkPosition->isChecked());
        EXPECT_FALSE(form.cboXPos->isEnabled());
    }

    // Inclinations: the columns still selected in the disabled boxes go
    // into the map and are remembered.
    std::optional<TekKvDatasetWellsInclinationsFieldInfo> tilt;
    {
        TfrmKalvoraWellDatasetInclinationFieldsForm form(
            nullptr, &Dataset, Source, "screens",
            [&](const TekKvDatasetWellsInclinationsFieldInfo &AMap) { tilt = AMap; });
        Pick(form.cboWellKey, "id");
        Pick(form.cboDirection, "top");
        Pick(form.cboAngle, "bottom");
        form.chkPosition->setChecked(true);
        Pick(form.cboXPos, "x");
        Pick(form.cboYPos, "y");
        form.chkPosition->setChecked(false);
        form.bOK->click();
    }
    ASSERT_TRUE(tilt.has_value());
    EXPECT_EQ(tilt->FieldNameXPosition, "x");
    EXPECT_EQ(Remembered("\\InclinationFieldNames", "WellInclination_FieldNameYPos"), "y");
}

TEST_F(WellFieldFormsTest, FormsRefuseToOpenWithoutDatasetOrCallback)
{
    EXPECT_THROW(TfrmKalvoraWellDatasetFilterFieldsFrame(nullptr, nullptr, Source, "screens",
                                                         [](const TekKvDatasetWellsFilterFieldInfo &) {}),
                 kv::EKvError);
    EXPECT_THROW(TfrmKalvoraWellDatasetWaterLevelFieldsFrame(nullptr, &Dataset, Source, "levels", nullptr),
                 kv::EKvError);
    EXPECT_THROW(TfrmKalvoraWellDatasetInclinationFieldsForm(nullptr, &Dataset, Source, "levels", nullptr),
                 kv::EKvError);
}

TEST_F(WellFieldFormsTest, TheDatasetDialogOpensTheFormsAndKeepsTheirMaps)
{
    TfKalvoraDatasetMardoc dialog;
    dialog.SetDatasetWells(&Dataset);
    EXPECT_FALSE(dialog.frmWellDataset->bAssignFields[0]->isEnabled()) << "no table yet";
    // Picking a table opens its form; OK there makes its map the dialog's.
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TfrmKalvoraWellDatasetLayerFieldsForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        opened = true;
        Pick(form->cboWellKey, "id");
        Pick(form->cboXPosition, "x");
        Pick(form->cboYPosition, "y");
        Pick(form->cboElevation, "z");
        Pick(form->cboLayerTop, "top");
        Pick(form->cboRockSymbol, "rock");
        form->bOK->click();
    });
    const int layers = dialog.frmWellDataset->cboTableName[0]->findText("layers");
    ASSERT_GE(layers, 0);
    dialog.frmWellDataset->cboTableName[0]->setCurrentIndex(layers);
    emit dialog.frmWellDataset->cboTableName[0]->activated(layers);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(dialog.frmWellDataset->bAssignFields[0]->isEnabled());
    ASSERT_EQ(dialog.DatasetWells(), &Dataset);
    EXPECT_EQ(Dataset.FieldInfoLayers()->FieldNameRockSymbol, "rock");
    EXPECT_EQ(Dataset.SourceInfoLayers()->TableName, "layers");
}

} // namespace

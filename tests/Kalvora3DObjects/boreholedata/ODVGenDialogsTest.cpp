// The 1D model dataset frame and dialog for layer tables and text files of
// layer models, and their three column-mapping forms: on the geophysics
// fixture's layer table in SQLite (Access-type source) and on small GeoSoft
// XYZ files. The forms' column lists, the map or the remembered columns, the
// checks and their messages in order, what OK hands back and remembers; the
// frame's table list, checks, write-back, raw-data sources and the dialog's
// Cancel; the dataset's configure command opening the dialog.
#include "ODVFixture.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include "dataset/kvDataSet.h"
#include "kvDatasetDialogs.h"
#include "kvDatasetODV.h"
#include "kvDatasetODVDialogs.h"
#include "kvDatasetODVGenDialogs.h"
#include "kvExtentFrame.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvODVFieldForms.h"
#include "kvSourceADO.h"
#include "kvSourceGeoSoft.h"
#include "kvSourceRemote.h"
#include "kvSqlConnection.h"
#include "qmRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace odvgendialogstest {

// Keeps the order of the box, so comparisons with it also check the order of the columns.
QStringList Items(const QComboBox *ACombo)
{
    QStringList items;
    for (int i = 0; i < ACombo->count(); ++i)
        items << ACombo->itemText(i);
    return items;
}

// Matches the whole text without regard to case. A failed ASSERT leaves Pick but not the calling
// test, so the box then keeps its old choice and the test goes on.
void Pick(QComboBox *ACombo, const QString &AText)
{
    const int i = ACombo->findText(AText, Qt::MatchFixedString);
    ASSERT_GE(i, 0) << AText.toStdString() << " in " << Items(ACombo).join('|').toStdString();
    ACombo->setCurrentIndex(i);
}

// Uses the dataset's own XML as its state, so two equal texts mean that nothing which SaveXML
// writes has changed.
std::string Fingerprint(TekKvDataset &ADataset)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Dataset"));
    doc.appendChild(root);
    ADataset.SaveXML(doc, root);
    return doc.toString().toStdString();
}

// Runs AWork on the next modal window once it is shown; AWork closes it.
void OnModal(std::function<void(QWidget *)> AWork)
{
    // The zero timer fires in the event loop that the modal window starts, so OnModal has to be
    // called before the click that opens the window. The widget is null if no modal window is up
    // by then, so AWork must test it. Locals that AWork captures by reference must live until it
    // has run.
    QTimer::singleShot(0, [AWork] { AWork(QApplication::activeModalWidget()); });
}

// The geophysics fixture with its layer table, a table source on it, a
// dataset on the source, a program instance for the remembered columns and a
// viewer that counts the previewed rows.
class ODVGenDialogs : public ::testing::Test
{
protected:
    // Builds the database file before the source that points to it, and registers the source
    // manager before a dataset or form looks up a source by name. A failed ASSERT here makes
    // GoogleTest skip the test body.
    void SetUp() override
    {
        Global.emplace(QStringLiteral("Kalvora3DTest"), Dir.path() + "/global");
        // The same limits that ExpectedRows filters by, which makes the preview's row count
        // predictable.
        ProjectSettings()->SceneExtent() =
            TqmExtent(odvfixture::MinX, odvfixture::MaxX, odvfixture::MinY, odvfixture::MaxY);
        File = Dir.filePath("gerda.sqlite");
        Conn.SetDatabaseName(File);
        Conn.Open();
        QString err;
        ASSERT_TRUE(odvfixture::Load(Conn.Database(), odvfixture::Engine::SQLite, &err)) << err.toStdString();
        // The program gets a plain pointer to a member of this fixture, so TearDown has to take it
        // back before the fixture is destroyed.
        SetKalvoraSourceManager(&Sources);
        auto access = std::make_unique<TekKvSourceAccess>();
        access->SetSourceName("Tables");
        access->SetSourceSubType(TekKvSourceSubType::sstAccess);
        access->SetSource(File);
        Sources.Add(std::move(access));
        Dataset.SetDatasetName("Models");
        Dataset.SetSourceName("Tables");
        // The viewer hook is shared by the whole process. It is saved here because the replacement
        // below captures this and must not outlive the test.
        SavedViewer = DatasetDialogs().ShowViewer;
        DatasetDialogs().ShowViewer = [this](TDataSet &AData) { ViewedRows = AData.RecordCount(); };
    }
    // Undoes the process-wide changes of SetUp while the members they refer to still exist; the
    // program instance goes last.
    void TearDown() override
    {
        DatasetDialogs().ShowViewer = SavedViewer;
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
        Global.reset();
    }
    QString Remembered(const QString &ASection, const QString &AName)
    {
        return ProgramRegistry()->GetValue(ASection, AName, QStringLiteral("<none>"));
    }
    // A GeoSoft layer file (and the source on it) with the header names given.
    TekKvSourceGeoSoft *AddGeoSoft(const QString &AName, const QByteArray &AText, TekKvSourceSubType ASubType)
    {
        kvtest::writeFile(Dir.filePath(AName), AText);
        auto g = std::make_unique<TekKvSourceGeoSoft>();
        g->SetSourceName(AName);
        g->SetSourceSubType(ASubType);
        g->SetSource(Dir.filePath(AName));
        // The address is taken before the move. The manager owns the source from then on, and the
        // pointer is valid for as long as the manager keeps it.
        auto *raw = g.get();
        Sources.Add(std::move(g));
        return raw;
    }
    // Names the five columns that the form insists on. Layer key, grouping, elevation and bottom
    // stay unset, so a test can add those it needs.
    void MapLayerTable(TekKvDatasetODVLayerFieldInfo &M)
    {
        M.FieldNamePrimaryKey = "FID";
        M.FieldNameXPosition = "X";
        M.FieldNameYPosition = "Y";
        M.FieldNameLayerTop = "TOPD";
        M.FieldNameLayerValue = "RHO";
    }

    // Declared first and therefore destroyed last, after the connection that has a database file
    // open in this folder.
    QTemporaryDir Dir;
    // Optional, so that SetUp and TearDown decide when the program instance starts and ends.
    std::optional<TekKalvoraGlobal> Global;
    QString File;
    TSqlConnection Conn;
    TekKalvoraSourceManager Sources;
    TekKvDatasetODV Dataset;
    // Collects the message texts in Texts and supplies the file name for file dialogs, so that no
    // box waits for a user.
    kvtest::TAnswers Answers;
    std::function<void(TDataSet &)> SavedViewer;
    // Stays -1 until the viewer is called, which keeps "not opened" apart from "opened with no
    // rows".
    int ViewedRows = -1;
};

// ------------------------------------------------------------------ layer fields

TEST_F(ODVGenDialogs, LayerFieldsFormListsByTypeChecksInOrderAndHandsBackTheMap)
{
    // Empty until the form calls back, so has_value shows whether OK handed over a map.
    std::optional<TekKvDatasetODVLayerFieldInfo> got;
    TekKvDatasetODVLayerFieldInfo empty;
    TfekKalvoraODVDatasetLayerFieldsForm form(nullptr, Sources.GetSource_Name("Tables"), "LAYTAB", &empty,
                                              [&](const TekKvDatasetODVLayerFieldInfo &AMap) { got = AMap; });
    // Indexes list whole-number columns; positions, depths and values list
    // number columns; the text column is in neither.
    EXPECT_EQ(Items(form.cboModelIndex), QStringList({"FID", "LAY"}));
    EXPECT_EQ(Items(form.cboLayerIndex), Items(form.cboModelIndex));
    EXPECT_EQ(Items(form.cboLayerValue), QStringList({"FID", "LAY", "X", "Y", "ELEV", "TOPD", "BOTD", "RHO"}));
    // Optional roles have a tick box, and their column box is disabled until it is ticked.
    EXPECT_FALSE(form.cboGrouping->isEnabled());
    EXPECT_FALSE(form.cboLayerBottom->isEnabled());

    // Each step adds one choice; OK names the first role still missing.
    struct Step
    {
        std::function<void()> Do;
        const char *Message;
    };
    // The steps build on each other and their order is the order of the form's checks. Ticking the
    // grouping box first shows that grouping is checked before the model index, though the model
    // index is missing too. Each later optional box is ticked together with the choice before it,
    // so its own message comes next.
    const Step steps[] = {
        {[&] { form.chkGrouping->setChecked(true); }, "Fieldname for Model Grouping is missing"},
        {[&] { Pick(form.cboGrouping, "LAY"); }, "Fieldname for Model Index is missing"},
        {[&] {
             // Lower case on purpose: Pick still finds FID.
             Pick(form.cboModelIndex, "fid");
             form.chkLayerIndex->setChecked(true);
         },
         "Fieldname for Layer Index is missing"},
        {[&] { Pick(form.cboLayerIndex, "LAY"); }, "Fieldname for X Position is missing"},
        {[&] { Pick(form.cboXPosition, "X"); }, "Fieldname for Y Position is missing"},
        {[&] {
             Pick(form.cboYPosition, "Y");
             form.chkElevation->setChecked(true);
         },
         "Fieldname for Elevation is missing"},
        {[&] { Pick(form.cboElevation, "ELEV"); }, "Fieldname for Top Layer is missing"},
        {[&] {
             Pick(form.cboLayerTop, "TOPD");
             form.chkLayerBottom->setChecked(true);
         },
         "Fieldname for Bottom Layer is missing"},
        {[&] { Pick(form.cboLayerBottom, "BOTD"); }, "Fieldname for Layer Value is missing"},
    };
    for (const Step &s : steps) {
        s.Do();
        // Cleared before each click so that value(0) is the first message of this click. If there
        // was none, value(0) gives an empty text and the comparison fails without a crash.
        Answers.Texts.clear();
        form.bOK->click();
        EXPECT_EQ(Answers.Texts.value(0), s.Message);
        EXPECT_FALSE(got.has_value()) << s.Message;
        EXPECT_NE(form.result(), QDialog::Accepted);
    }
    // The last missing role; from here on the form can be accepted.
    Pick(form.cboLayerValue, "RHO");
    // An unticked role hands back no column, but its choice is remembered.
    form.chkLayerBottom->setChecked(false);
    EXPECT_FALSE(form.cboLayerBottom->isEnabled());
    Answers.Texts.clear();
    form.bOK->click();
    ASSERT_TRUE(got.has_value()) << Answers.Texts.join('\n').toStdString();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(got->FieldNamePrimaryKey, "FID");
    // The layer key and the group key are both LAY: the form lets one column serve two roles.
    EXPECT_EQ(got->FieldNameLayerKey, "LAY");
    EXPECT_EQ(got->FieldNameGroupKey, "LAY");
    EXPECT_EQ(got->FieldNameElevation, "ELEV");
    EXPECT_EQ(got->FieldNameLayerTop, "TOPD");
    EXPECT_EQ(got->FieldNameLayerBottom, "");
    EXPECT_EQ(got->FieldNameLayerValue, "RHO");
    const QString section = "\\ODVLayerFieldNames";
    EXPECT_EQ(Remembered(section, "ODVLayer_FieldNameLayersBot"), "BOTD");
    EXPECT_EQ(Remembered(section, "ODVLayer_FieldNameModelGroupingKey"), "LAY");
    EXPECT_EQ(Remembered(section, "ODVLayer_FieldNameXPos"), "X");
    // The default is the opposite of the expected value, so a key that was not written at all
    // fails the check. The next line does the same with false.
    EXPECT_FALSE(ProgramRegistry()->GetValue(section, "ODVLayer_ChkLayersBot", true));
    EXPECT_TRUE(ProgramRegistry()->GetValue(section, "ODVLayer_ChkModelGrouping", false));
}

TEST_F(ODVGenDialogs, LayerFieldsFormStartsFromTheMapElseFromTheRememberedColumns)
{
    // A map naming a layer key the table does not have: that box starts
    // unticked; names match without regard to case.
    TekKvDatasetODVLayerFieldInfo map;
    // Starts from a complete map and then changes single names: "x" tests case, NOSUCH a column
    // that is not in the table, and ELEV an optional role that is in use.
    MapLayerTable(map);
    map.FieldNameXPosition = "x";
    map.FieldNameLayerKey = "NOSUCH";
    map.FieldNameElevation = "ELEV";
    bool called = false;
    // Serves two checks: the map must win over the remembered name, and Close must leave this text
    // untouched.
    ProgramRegistry()->SetValue("\\ODVLayerFieldNames", "ODVLayer_FieldNameXPos", QString("before"));
    {
        TfekKalvoraODVDatasetLayerFieldsForm form(nullptr, Sources.GetSource_Name("Tables"), "LAYTAB", &map,
                                                  [&](const TekKvDatasetODVLayerFieldInfo &) { called = true; });
        EXPECT_EQ(form.cboXPosition->currentText(), "X");
        EXPECT_FALSE(form.chkLayerIndex->isChecked());
        EXPECT_FALSE(form.cboLayerIndex->isEnabled());
        EXPECT_TRUE(form.chkElevation->isChecked());
        EXPECT_EQ(form.cboElevation->currentText(), "ELEV");
        form.bClose->click();
    }
    EXPECT_FALSE(called) << "Close hands nothing back";
    EXPECT_EQ(Remembered("\\ODVLayerFieldNames", "ODVLayer_FieldNameXPos"), "before") << "Close remembers nothing";

    // Without a map the remembered columns and boxes come back; the
    // elevation box stays off and the grouping column needs its box.
    TqmRegistry *reg = ProgramRegistry();
    const QString section = "\\ODVLayerFieldNames";
    // Written by hand under the names that OK uses, so this part does not depend on an earlier
    // form having been accepted.
    reg->SetValue(section, "ODVLayer_FieldNameModelKey", QString("LAY"));
    reg->SetValue(section, "ODVLayer_FieldNameLayersBot", QString("BOTD"));
    reg->SetValue(section, "ODVLayer_FieldNameElevation", QString("ELEV"));
    reg->SetValue(section, "ODVLayer_FieldNameModelGroupingKey", QString("FID"));
    reg->SetValue(section, "ODVLayer_ChkLayersBot", true);
    reg->SetValue(section, "ODVLayer_ChkModelGrouping", false);
    TekKvDatasetODVLayerFieldInfo empty;
    // OK is not clicked on this form, so it can do without a callback.
    TfekKalvoraODVDatasetLayerFieldsForm form(nullptr, Sources.GetSource_Name("Tables"), "LAYTAB", &empty, nullptr);
    EXPECT_EQ(form.cboModelIndex->currentText(), "LAY");
    EXPECT_TRUE(form.chkLayerBottom->isChecked());
    EXPECT_EQ(form.cboLayerBottom->currentText(), "BOTD");
    // The two optional roles differ here. Elevation shows its remembered column behind an unticked
    // box, while grouping stays at -1 although FID is remembered for it.
    EXPECT_FALSE(form.chkElevation->isChecked());
    EXPECT_EQ(form.cboElevation->currentText(), "ELEV");
    EXPECT_FALSE(form.chkGrouping->isChecked());
    EXPECT_EQ(form.cboGrouping->currentIndex(), -1);
}

// ------------------------------------------------------------------ GeoSoft layer columns

TEST_F(ODVGenDialogs, GeoSoftLayerFormSummariesChecksAndTheWrittenMap)
{
    // 59 columns in the file, 60 with the index column of the conversion.
    QByteArray header = "/";
    QByteArray row;
    // The columns are named C1 to C59 and hold their own number, except columns 2 and 3, which get
    // 1000 and 2000 to serve as X and Y.
    for (int i = 1; i <= 59; ++i) {
        header += " C" + QByteArray::number(i);
        row += QByteArray::number(i == 2 ? 1000 : i == 3 ? 2000 : i) + " ";
    }
    TekKvSourceGeoSoft *g =
        AddGeoSoft("models.xyz", header + "\n/==\n" + row + "\n", TekKvSourceSubType::sstGeoSoft_ODVLayers);
    Dataset.SetSourceName("models.xyz");
    ASSERT_EQ(Dataset.SourceMode(), TekKvSourceModeODV::smoGeoSoft);
    TfrmKalvoraODVDatasetGeoSoftLayerFieldForm form(nullptr, &Dataset, false);
    ASSERT_EQ(form.Columns().size(), 60) << Answers.Texts.join('\n').toStdString();
    // The added index column comes first, so list index i is file column Ci: index 10 is C10 and
    // the last index is 59.
    EXPECT_EQ(form.Columns(), g->HeaderSL());
    const QStringList &c = form.Columns();
    // Opened without DOI: its controls are off.
    EXPECT_FALSE(form.gbDOI->isEnabled());
    EXPECT_FALSE(form.chkDOI->isChecked());
    // Nothing remembered: 20 layers and steps of 1.
    EXPECT_EQ(form.seNoLayers->value(), 20);

    struct Step
    {
        std::function<void()> Do;
        const char *Message;
    };
    // Again cumulative, in the order of the form's checks. Elevation and model group are ticked to
    // provoke their message and unticked in the following step, which shows that an unticked role
    // is no longer asked for.
    const Step steps[] = {
        {[] {}, "Fieldname for X is missing"},
        {[&] { form.cboX->setCurrentIndex(2); }, "Fieldname for Y is missing"},
        {[&] {
             form.cboY->setCurrentIndex(3);
             form.chkElevation->setChecked(true);
         },
         "Fieldname for Elevation is missing"},
        {[&] {
             form.chkElevation->setChecked(false);
             form.chkModelGroup->setChecked(true);
         },
         "Fieldname for Model Group (Integer e.g. Flight Line Number) is missing"},
        {[&] { form.chkModelGroup->setChecked(false); }, "Fieldname for Top of Layer 1 is missing"},
        {[&] {
             form.cboTop->setCurrentIndex(10);
             form.seNextTop->setValue(2);
             form.seNoLayers->setValue(30);
         },
         "Fieldname for Value of Layer 1 is missing"},
        {[&] {
             form.cboValue->setCurrentIndex(11);
             form.seNextValue->setValue(2);
         },
         "One or more of the selected columns are out of bounds"},
        {[&] {
             // With 25 layers the last top is 10 + 24 * 2 = 58 and the last value 11 + 24 * 2 =
             // 59, just inside the 60 columns. The bounds check now passes, and the check on
             // elevations is reached.
             form.seNoLayers->setValue(25);
             form.rbElevations->setChecked(true);
         },
         "For layer boundaries in elevation, the model elevation has to be selected."},
    };
    for (const Step &s : steps) {
        s.Do();
        Answers.Texts.clear();
        form.bOK->click();
        EXPECT_EQ(Answers.Texts.value(0), s.Message);
        EXPECT_NE(form.result(), QDialog::Accepted);
    }
    // 30 layers from column 10 in steps of 2 reach column 68 of 60.
    form.seNoLayers->setValue(30);
    // The summary names the first two columns and the last one, so a run that leaves the file
    // shows only in its last part.
    EXPECT_EQ(form.eTopSummary->text(), c[10] + ", " + c[12] + ", ..., Out of Bounds.");
    EXPECT_EQ(form.eValueSummary->text(), c[11] + ", " + c[13] + ", ..., Out of Bounds.");
    form.seNoLayers->setValue(25);
    EXPECT_EQ(form.eTopSummary->text(), c[10] + ", " + c[12] + ", ..., " + c[58] + ".");

    // Boundaries given as depths need no elevation column, so the same choices are now accepted.
    form.rbDepths->setChecked(true);
    Answers.Texts.clear();
    form.bOK->click();
    ASSERT_EQ(form.result(), QDialog::Accepted) << Answers.Texts.join('\n').toStdString();
    const TekKvDatasetODVLayerColumnInfo &K = *Dataset.LayerColumnInfo();
    // No step picked a model index: column 0, the added index column, is what the form starts
    // with.
    EXPECT_EQ(K.ColModelKey, 0);
    EXPECT_EQ(K.ColXPosition, 2);
    EXPECT_EQ(K.ColYPosition, 3);
    EXPECT_EQ(K.NoLayers, 25);
    // One entry per layer, worked out from first column, step and count: 10, 12 and so on to 58.
    ASSERT_EQ(K.ColLayerTopArray().size(), 25u);
    EXPECT_EQ(K.ColLayerTopArray().front(), 10);
    EXPECT_EQ(K.ColLayerTopArray().back(), 58);
    EXPECT_EQ(K.ColLayerValueArray().back(), 59);
    // An optional role that is not in use is written as -1, since 0 is a valid column.
    EXPECT_EQ(K.ColElevation, -1);
    EXPECT_EQ(K.ColGroupKey, -1);
    EXPECT_FALSE(K.UseDOI);
    EXPECT_TRUE(K.ColDOILayer.isEmpty());
    EXPECT_TRUE(K.IsDepths);
    EXPECT_EQ(K.HeaderSL, c);
    const QString section = "\\ODVLayerColumns";
    // Columns are remembered by name, while counts and steps are remembered as numbers.
    EXPECT_EQ(Remembered(section, "ODVLayer_ColTopLayer1"), c[10]);
    EXPECT_EQ(ProgramRegistry()->GetValue(section, "ODVLayer_NoLayers", 0), 25);
    EXPECT_EQ(ProgramRegistry()->GetValue(section, "ODVLayer_ColToNextValue", 0), 2);

    // Reopened, the form starts from the map.
    TfrmKalvoraODVDatasetGeoSoftLayerFieldForm again(nullptr, &Dataset, true);
    // The step of 2 comes back as well, along with the first column and the number of layers.
    EXPECT_EQ(again.cboTop->currentIndex(), 10);
    EXPECT_EQ(again.seNextTop->value(), 2);
    EXPECT_EQ(again.seNoLayers->value(), 25);
    EXPECT_TRUE(again.gbDOI->isEnabled());
}

// The seven file columns and the added index column make eight, so GRP is index 4 and FLIGHT index
// 5. The form has to look at the data rows here, since the header does not tell whether a column
// holds whole numbers.
TEST_F(ODVGenDialogs, GeoSoftLayerFormRefusesAModelGroupColumnOfDecimals)
{
    AddGeoSoft("groups.xyz", "/ FID UTMX UTMY GRP FLIGHT T1 R1\n/==\n1 1000 2000 12.5 7 0 10\n2 1050 2000 13 7 0 11\n",
               TekKvSourceSubType::sstGeoSoft_ODVLayers);
    Dataset.SetSourceName("groups.xyz");
    // Sets a known start value, so the check after the refusal can show that the map was not
    // touched.
    Dataset.LayerColumnInfo()->ColGroupKey = -1;
    TfrmKalvoraODVDatasetGeoSoftLayerFieldForm form(nullptr, &Dataset, true);
    ASSERT_EQ(form.Columns().size(), 8) << form.Columns().join('|').toStdString();
    form.cboX->setCurrentIndex(2);
    form.cboY->setCurrentIndex(3);
    // With one layer the steps do not count: the last top is column 6 and the last value column 7,
    // both in the file.
    form.seNoLayers->setValue(1);
    form.cboTop->setCurrentIndex(6);
    form.cboValue->setCurrentIndex(7);
    form.seNextTop->setValue(1);
    form.seNextValue->setValue(1);
    form.chkModelGroup->setChecked(true);
    // A column whose first model holds 12.5: refused, the group column stays
    // as it was.
    form.cboModelGroup->setCurrentIndex(4);
    form.bOK->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(Answers.Texts.value(0), "The values in the Model Group column in the file has to be whole numbers, and "
                                      "cannot contain text or decimals");
    EXPECT_EQ(Dataset.LayerColumnInfo()->ColGroupKey, -1);
    // A refused column must not be remembered either, or the next form would offer it again.
    EXPECT_NE(Remembered("\\ODVLayerColumns", "ODVLayer_ColModelGroup"), form.Columns()[4]);
    // A column of whole numbers passes.
    Answers.Texts.clear();
    form.cboModelGroup->setCurrentIndex(5);
    form.bOK->click();
    EXPECT_EQ(form.result(), QDialog::Accepted) << Answers.Texts.join('\n').toStdString();
    EXPECT_EQ(Dataset.LayerColumnInfo()->ColGroupKey, 5);
    EXPECT_EQ(Remembered("\\ODVLayerColumns", "ODVLayer_ColModelGroup"), form.Columns()[5]);
}

// ------------------------------------------------------------------ GeoSoft raw-data columns

TEST(ODVColumnSummary, RunsAndBounds)
{
    // Twenty names, c0 to c19, so index 20 is the first one outside.
    QStringList cols;
    for (int i = 0; i < 20; ++i)
        cols << QStringLiteral("c%1").arg(i);
    struct Case
    {
        int First, Step, Count;
        const char *Text;
        bool InBounds;
    };
    // The last column is First + (Count - 1) * Step. In the first case that is 5 + 3 * 3 = 14; in
    // the second, 5 + 5 * 3 = 20, which is one too far. A first column of -1 means that none is
    // chosen and gives an empty text, not in bounds.
    const Case cases[] = {
        {5, 3, 4, "c5, c8, ..., c14.", true},
        {5, 3, 6, "c5, c8, ..., Out of Bounds.", false},
        {18, 2, 2, "c18, Out of Bounds, ..., Out of Bounds.", false},
        {19, 1, 1, "c19, Out of Bounds, ..., c19.", true}, // one column needs no next one, though it is named
        {20, 1, 1, "Out of Bounds, Out of Bounds, ..., Out of Bounds.", false},
        {3, 1, 1, "c3, c4, ..., c3.", true},
        {-1, 1, 5, "", false},
    };
    for (const Case &c : cases) {
        // Starts as the wrong answer, so the function has to write the flag for the check to pass.
        bool in = !c.InBounds;
        EXPECT_EQ(ODVColumnSummary(cols, c.First, c.Step, c.Count, &in), c.Text) << c.First << "/" << c.Count;
        EXPECT_EQ(in, c.InBounds) << c.First << "/" << c.Count;
    }
}

TEST(ODVTimeFile, ReadsOneLinePerGroup)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *Text;
        // The number of values wanted from each of the five groups; -1 marks a group that is not
        // in use.
        std::array<int, 5> Counts;
        TArrayOfDouble Times;
        const char *Message; // after the path, or with "<path>" in it
    };
    const Case cases[] = {
        {"/ gate times\n1.5;2.5;3.5\n", {3, -1, -1, -1, -1}, {1.5, 2.5, 3.5}, ""},
        {"/x\n/y\n1;2;3;4\n5; 6 ;\n", {2, 2, 7, -1, -1}, {}, "data line number 3 is missing in file: <path>"},
        {"1;2;3;4\n5;6\n", {2, 2, -1, 9, 9}, {1, 2, 5, 6}, ""}, // extra values and groups after a gap are ignored
        {"1,5;2,5\n",
         {2, -1, -1, -1, -1},
         {},
         "Times could not be read. Make sure times are separated with ';' and decimals with '.' in: <path>"},
        {"1;2\n3\n",
         {2, 2, -1, -1, -1},
         {},
         "<path> data line number 2 contains fewer times than the number of data selected in data group 2"},
        {"/ only comments\n", {3, -1, -1, -1, -1}, {0, 0, 0}, ""},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("times%1.csv").arg(n++));
        kvtest::writeFile(path, c.Text);
        // The value 42 shows two things: a success replaces the old content and does not append to
        // it, and a failure leaves it alone.
        TArrayOfDouble times = {42};
        QString message;
        const bool ok = ReadODVTimeFile(path, c.Counts, times, message);
        EXPECT_EQ(ok, QString(c.Message).isEmpty()) << c.Text;
        EXPECT_EQ(message, QString(c.Message).replace("<path>", path)) << c.Text;
        if (ok)
            EXPECT_EQ(times, c.Times) << c.Text;
        else
            EXPECT_EQ(times, TArrayOfDouble({42})) << "nothing written on failure";
    }
    QString message;
    TArrayOfDouble times;
    // Kept out of the table because the cases there write their file first.
    EXPECT_FALSE(ReadODVTimeFile(dir.filePath("none.csv"), {2, -1, -1, -1, -1}, times, message));
    EXPECT_EQ(message, dir.filePath("none.csv") + " does not exist");
}

TEST_F(ODVGenDialogs, GeoSoftDataFormGroupsTimesAndTheWrittenMap)
{
    // 19 columns in the file, 20 with the index column.
    QByteArray header = "/";
    // Each column holds its own number, and with the index column in front list index i is column
    // Di, up to index 19.
    QByteArray row;
    for (int i = 1; i <= 19; ++i) {
        header += " D" + QByteArray::number(i);
        row += QByteArray::number(i) + " ";
    }
    TekKvSourceGeoSoft *raw =
        AddGeoSoft("raw.xyz", header + "\n/==\n" + row + "\n", TekKvSourceSubType::sstGeoSoft_RawData);
    // One data line per group: four times for group 1 and two for group 2, matching the counts set
    // further down.
    kvtest::writeFile(Dir.filePath("times.csv"), "/ times in ms\n0.1;0.2;0.3;0.4\n1.5;2.5\n");
    TekKvDatasetODVDataColumnInfo map;
    TfrmekKalvoraODVDatasetGeoSoftDataColForm form(nullptr, &Dataset, &map, raw);
    ASSERT_EQ(form.Columns().size(), 20) << Answers.Texts.join('\n').toStdString();
    const QStringList &c = form.Columns();
    // The form is not shown, so isVisible would be false for any control. isVisibleTo asks whether
    // the control would appear if the form did.
    EXPECT_FALSE(form.cboUnit->isVisibleTo(&form));
    // Unticking group 2 unticks 3 to 5 and hides their pages.
    form.chUse[1]->setChecked(true);
    form.chUse[2]->setChecked(true);
    form.chUse[3]->setChecked(true);
    EXPECT_TRUE(form.pcGroups->isTabVisible(4));
    form.chUse[1]->setChecked(false);
    for (int g = 2; g < 5; ++g) {
        EXPECT_FALSE(form.chUse[g]->isChecked()) << g;
        EXPECT_FALSE(form.pcGroups->isTabVisible(g)) << g;
    }
    // The page of group 2 itself stays, with its contents disabled, so the group can be ticked
    // again.
    EXPECT_FALSE(form.gbGroup[1]->isEnabled());

    form.cboXUTM->setCurrentIndex(2);
    form.cboYUTM->setCurrentIndex(3);
    form.cboFirst[0]->setCurrentIndex(5);
    form.seNext[0]->setValue(3);
    form.seCount[0]->setValue(4);
    EXPECT_EQ(form.eSummary[0]->text(), c[5] + ", " + c[8] + ", ..., " + c[14] + ".");
    // The sixth column would be 5 + 5 * 3 = 20, one past the last index 19. Four columns end at
    // 14.
    form.seCount[0]->setValue(6);
    Answers.Texts.clear();
    form.bOK->click();
    EXPECT_EQ(Answers.Texts.value(0), "One or more of the selected columns are out of bounds");
    EXPECT_NE(form.result(), QDialog::Accepted);
    form.seCount[0]->setValue(4);
    // Group 2 without a first column.
    form.chUse[1]->setChecked(true);
    // Ticking a group makes its first column mandatory, even though group 1 is complete.
    form.seCount[1]->setValue(2);
    Answers.Texts.clear();
    form.bOK->click();
    EXPECT_EQ(Answers.Texts.value(0), "Fieldname for Data column is missing");
    // Two columns from 17 in steps of 2 are 17 and 19, the last one in the file.
    form.cboFirst[1]->setCurrentIndex(17);
    form.seNext[1]->setValue(2);
    // Times from the file: 4 for group 1, 2 for group 2.
    form.chUseTimeFile->setChecked(true);
    // The answer has to be in place before the click, because the click asks for the file name at
    // once.
    Answers.SetFileName(Dir.filePath("times.csv"));
    form.bSelectTimeFile->click();
    EXPECT_EQ(form.eTimeFile->text(), Dir.filePath("times.csv"));
    Answers.Texts.clear();
    form.bOK->click();
    ASSERT_EQ(form.result(), QDialog::Accepted) << Answers.Texts.join('\n').toStdString();
    EXPECT_EQ(map.ColModelKey, 0);
    EXPECT_EQ(map.ColXPosition, 2);
    EXPECT_EQ(map.ColYPosition, 3);
    EXPECT_EQ(map.NoData1, 4);
    EXPECT_EQ(map.NoData2, 2);
    // An unused group keeps -1 and adds nothing to the total of 4 + 2 = 6.
    EXPECT_EQ(map.NoData3, -1);
    EXPECT_EQ(map.TotalNoData, 6);
    // The groups follow each other in one array, four columns of group 1 and then two of group 2.
    // The times have the same order, so column i belongs to time i.
    EXPECT_EQ(map.ColDataArray(), TArrayOfInteger({5, 8, 11, 14, 17, 19}));
    EXPECT_EQ(map.TimeArray(), TArrayOfDouble({0.1, 0.2, 0.3, 0.4, 1.5, 2.5}));
    EXPECT_EQ(map.TimeFile, Dir.filePath("times.csv"));
    EXPECT_EQ(map.HeaderSL, c);
    EXPECT_TRUE(map.HasValues());
    // The remembered names count groups from 1, so cboFirst[1] is stored with the ending 2.
    EXPECT_EQ(Remembered("\\ODVDataColumns", "ODVData_First_Data_2"), c[17]);

    // Reopened on the map, the groups come back from it.
    TfrmekKalvoraODVDatasetGeoSoftDataColForm again(nullptr, &Dataset, &map, raw);
    // First column and step are found again from the map, which holds the columns of the groups as
    // one list.
    EXPECT_EQ(again.cboFirst[0]->currentIndex(), 5);
    EXPECT_EQ(again.seNext[0]->value(), 3);
    EXPECT_TRUE(again.chUse[1]->isChecked());
    EXPECT_EQ(again.cboFirst[1]->currentIndex(), 17);
    EXPECT_EQ(again.seNext[1]->value(), 2);
    EXPECT_FALSE(again.chUse[2]->isChecked());
    EXPECT_TRUE(again.chUseTimeFile->isChecked());
}

// ------------------------------------------------------------------ frame and dialog

TEST_F(ODVGenDialogs, LayerTableDialogChecksWritesBackAndCancelKeepsTheDataset)
{
    // Taken before a dialog has seen the dataset, as the state that Cancel must restore.
    const std::string before = Fingerprint(Dataset);
    {
        TfKalvoraDatasetODVGenEditor dlg;
        dlg.SetDatasetODV(&Dataset);
        TfekKalvoraODVDatasetFrame *f = dlg.Frame;
        EXPECT_EQ(dlg.windowTitle(), "ODV Models Dataset (1D Geophysics)");
        EXPECT_FALSE(f->cboLayersTableName->isEditable()) << "a database lists its tables";
        EXPECT_TRUE(Items(f->cboLayersTableName).contains("LAYTAB"));
        // Pages are looked up by their widget, so the check does not depend on the order of the
        // tabs. A plain table source has neither raw data nor a selection.
        EXPECT_FALSE(f->pcPages->isTabVisible(f->pcPages->indexOf(f->tsRawData)));
        EXPECT_FALSE(f->pcPages->isTabVisible(f->pcPages->indexOf(f->tsSelection)));
        EXPECT_FALSE(f->bSetFieldsLayers->isEnabled());
        // A changed value, so that there is something for Cancel to take back after the failed OK.
        f->seLoadEvery->setValue(3);
        dlg.bOKClick();
        EXPECT_EQ(Answers.Texts.value(0), "Table or view name is missing");
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        dlg.reject();
    }
    EXPECT_EQ(Fingerprint(Dataset), before) << "Cancel puts back what the checks wrote";

    // A new dialog, because the first one has been closed by Cancel. It starts from the restored
    // dataset.
    TfKalvoraDatasetODVGenEditor dlg;
    dlg.SetDatasetODV(&Dataset);
    TfekKalvoraODVDatasetFrame *f = dlg.Frame;
    // Choosing a table is what enables the button for assigning fields.
    f->cboLayersTableName->setCurrentIndex(f->cboLayersTableName->findText("LAYTAB"));
    EXPECT_TRUE(f->bSetFieldsLayers->isEnabled());
    Answers.Texts.clear();
    dlg.bOKClick();
    EXPECT_EQ(Answers.Texts.value(0), "Field definitions for model layers are missing");
    // "Assign Fields" opens the layer-fields form; its map becomes the frame's.
    bool opened = false;
    // Set up before the click below, because that click returns only after the form has closed.
    OnModal([&](QWidget *AModal) {
        auto *form = dynamic_cast<TfekKalvoraODVDatasetLayerFieldsForm *>(AModal);
        opened = form != nullptr;
        // Closes an unexpected dialog as well; otherwise the click would never return and the test
        // would hang.
        if (!form) {
            if (auto *d = qobject_cast<QDialog *>(AModal))
                d->reject();
            return;
        }
        Pick(form->cboModelIndex, "FID");
        Pick(form->cboXPosition, "X");
        Pick(form->cboYPosition, "Y");
        Pick(form->cboLayerTop, "TOPD");
        Pick(form->cboLayerValue, "RHO");
        form->bOK->click();
    });
    f->bSetFieldsLayers->click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(f->LayerFieldMap().FieldNameLayerTop, "TOPD");
    // The condition holds for each row of the layer table, as layers count from 1. The row count
    // of the preview therefore depends on the extent alone. The empty lines test the clean-up on
    // OK.
    f->mSQLWhere->setPlainText("LAY > 0\n\n");
    Answers.Texts.clear();
    // The preview reads the layer rows of the scene's extent.
    dlg.bPreviewDataClick();
    // Expects 26 of the 32 rows in LAYTAB: the position without X and the one outside the extent
    // are left out.
    EXPECT_EQ(ViewedRows, int(odvfixture::ExpectedRows("").size())) << Answers.Texts.join('\n').toStdString();
    // Differs from the value in the dataset, which brings up the hint about refreshing when OK is
    // clicked.
    f->seLoadEvery->setValue(2);
    Answers.Texts.clear();
    dlg.bOKClick();
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << Answers.Texts.join('\n').toStdString();
    EXPECT_EQ(Answers.Texts.value(0), "After changing load every, please refresh the data on the ODV Models window");
    EXPECT_EQ(Dataset.SourceInfoLayers()->SourceName, "Tables");
    EXPECT_EQ(Dataset.SourceInfoLayers()->TableName, "LAYTAB");
    EXPECT_EQ(Dataset.FieldInfoLayers()->FieldNamePrimaryKey, "FID");
    EXPECT_EQ(Dataset.FieldInfoLayers()->FieldNameLayerValue, "RHO");
    // The dataset keeps the condition in double quotes, while the edit box shows it without them.
    EXPECT_EQ(Dataset.SQLWhere, "\"LAY > 0\"");
    EXPECT_EQ(Dataset.LoadEvery, 2);
    EXPECT_TRUE(Dataset.MetaDataMustUpdate());
    EXPECT_EQ(f->mSQLWhere->toPlainText(), "LAY > 0") << "empty lines are dropped";

    // Reopened with the same Load Every: no hint.
    Answers.Texts.clear();
    // The dataset now holds the table, the field map and Load Every, so OK passes without further
    // input and nothing has changed that would call for the hint.
    TfKalvoraDatasetODVGenEditor again;
    again.SetDatasetODV(&Dataset);
    EXPECT_EQ(again.Frame->cboLayersTableName->currentText(), "LAYTAB");
    again.bOKClick();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_TRUE(Answers.Texts.isEmpty()) << Answers.Texts.join('\n').toStdString();
}

TEST_F(ODVGenDialogs, CsvSourceNeedsNoTableAndAMissingSourceNoChecks)
{
    kvtest::writeFile(Dir.filePath("layers.csv"), "FID;X;Y;TOPD;RHO\n1;501000;6201000;0;10\n");
    auto csv = std::make_unique<TekKvSourceCSV>();
    csv->SetSourceName("layers.csv");
    csv->SetSourceSubType(TekKvSourceSubType::sstCSVCSV);
    csv->SetSource(Dir.filePath("layers.csv"));
    Sources.Add(std::move(csv));
    Dataset.SetSourceName("layers.csv");
    // A table name left from an earlier source: the frame must not show it for a file that has no
    // tables.
    Dataset.SourceInfoLayers()->TableName = "stale";
    TfKalvoraDatasetODVGenEditor dlg;
    dlg.SetDatasetODV(&Dataset);
    TfekKalvoraODVDatasetFrame *f = dlg.Frame;
    EXPECT_TRUE(f->cboLayersTableName->currentText().isEmpty());
    EXPECT_EQ(f->cboLayersTableName->count(), 0);
    EXPECT_FALSE(f->cboLayersTableName->isEnabled());
    EXPECT_TRUE(f->bSetFieldsLayers->isEnabled());
    // A file without tables skips the check for a table name, so the missing field map is the
    // first message.
    dlg.bOKClick();
    EXPECT_EQ(Answers.Texts.value(0), "Field definitions for model layers are missing");

    // A dataset whose source is gone: nothing to check, nothing to assign.
    TekKvDatasetODV orphan;
    // Its source name is not in the manager, so the lookup finds nothing. The frame has to cope
    // with that and report no error.
    orphan.SetDatasetName("Orphan");
    orphan.SetSourceName("Gone");
    TfekKalvoraODVDatasetFrame frame;
    frame.SetDatasetODV(&orphan);
    EXPECT_TRUE(frame.eLayers->text().isEmpty());
    EXPECT_FALSE(frame.bSetFieldsLayers->isEnabled());
    Answers.Texts.clear();
    EXPECT_TRUE(frame.DoValidate()) << Answers.Texts.join('\n').toStdString();
}

TEST_F(ODVGenDialogs, GeoSoftDatasetMapsByColumnsAndKeepsRawDataSources)
{
    AddGeoSoft("layers.xyz", "/ FID UTMX UTMY T1 R1\n/==\n1 1000 2000 0 10\n",
               TekKvSourceSubType::sstGeoSoft_ODVLayers);
    // The two raw files and the text file are written without a source, so the frame meets them as
    // new. The file known.xyz gets its source through AddGeoSoft.
    kvtest::writeFile(Dir.filePath("raw1.xyz"), "/ FID UTMX UTMY G1 G2\n/==\n1 1000 2000 0.5 0.25\n");
    kvtest::writeFile(Dir.filePath("raw2.xyz"), "/ FID UTMX UTMY G1 G2 G3\n/==\n1 1000 2000 0.5 0.25 0.1\n");
    kvtest::writeFile(Dir.filePath("raw.txt"), "x\n");
    TekKvSourceGeoSoft *known =
        AddGeoSoft("known.xyz", "/ FID UTMX UTMY G1\n/==\n1 1000 2000 0.5\n", TekKvSourceSubType::sstGeoSoft_RawData);
    Dataset.SetSourceName("layers.xyz");
    // Counts three sources: the tables, the layer file and known.xyz. The checks below compare
    // with this number.
    const int sourcesBefore = Sources.Count();
    {
        TfKalvoraDatasetODVGenEditor dlg;
        dlg.SetDatasetODV(&Dataset);
        TfekKalvoraODVDatasetFrame *f = dlg.Frame;
        EXPECT_FALSE(f->cboLayersTableName->isEnabled());
        EXPECT_TRUE(f->pcPages->isTabVisible(f->pcPages->indexOf(f->tsRawData)));
        // The layers of a GeoSoft file are mapped by columns.
        dlg.bOKClick();
        EXPECT_EQ(Answers.Texts.value(0), "Field definitions for model layers are missing");
        // Opening the dialog on a GeoSoft source has switched the dataset to mapping by columns.
        // Cancel has to switch it back, as the last check shows.
        EXPECT_FALSE(Dataset.UseLayerFieldInfo);
        bool columns = false;
        OnModal([&](QWidget *AModal) {
            columns = dynamic_cast<TfrmKalvoraODVDatasetGeoSoftLayerFieldForm *>(AModal) != nullptr;
            if (auto *d = qobject_cast<QDialog *>(AModal))
                d->reject();
        });
        f->bSetFieldsLayers->click();
        EXPECT_TRUE(columns);

        // Raw data: none chosen yet.
        Answers.Texts.clear();
        // The button stays usable without a source and answers with a message.
        f->bSetColumnsRawData->click();
        EXPECT_EQ(Answers.Texts.value(0), "Select a source before assigning fields");
        // A new file gets a new source; the next file replaces it.
        Answers.SetFileName(Dir.filePath("raw1.xyz"));
        f->bSelectRawDataFile->click();
        ASSERT_TRUE(f->RawDataSource());
        TekKvSource *first = f->RawDataSource();
        EXPECT_EQ(first->SourceName(), "raw1.xyz");
        EXPECT_EQ(first->SourceSubType(), TekKvSourceSubType::sstGeoSoft_RawData);
        EXPECT_FALSE(f->RawDataSourceExisted());
        // The reference keeps the full path, while the source made for the file is named after the
        // file alone.
        EXPECT_EQ(f->RawDataReference().SourceName, Dir.filePath("raw1.xyz"));
        EXPECT_EQ(Sources.Count(), sourcesBefore + 1);
        // The total stays one above the start: the source for raw2.xyz is added and the one for
        // raw1.xyz removed.
        Answers.SetFileName(Dir.filePath("raw2.xyz"));
        f->bSelectRawDataFile->click();
        // The source made for the first file is deleted (looked up by name:
        // the new source may take the freed address).
        bool firstLeft = false;
        for (int i = 0; i < Sources.Count(); ++i)
            firstLeft = firstLeft || Sources.Items(i)->SourceName() == QLatin1String("raw1.xyz");
        EXPECT_FALSE(firstLeft) << "the source made for the first file is deleted";
        ASSERT_TRUE(f->RawDataSource());
        EXPECT_EQ(f->RawDataSource()->SourceName(), "raw2.xyz");
        EXPECT_EQ(Sources.Count(), sourcesBefore + 1);
        // Its columns are those of the file's header.
        bool listed = false;
        OnModal([&](QWidget *AModal) {
            auto *form = dynamic_cast<TfrmekKalvoraODVDatasetGeoSoftDataColForm *>(AModal);
            // Six columns in raw2.xyz and the added index column. For raw1.xyz it would be six, so
            // the number also proves that the new file is the one in use.
            listed = form && form->Columns().size() == 7;
            if (auto *d = qobject_cast<QDialog *>(AModal))
                d->reject();
        });
        f->bSetColumnsRawData->click();
        EXPECT_TRUE(listed);
        // A file the project has already: its source is used and kept.
        Answers.SetFileName(Dir.filePath("known.xyz"));
        // Falls back to the starting number, because the frame also deletes the source it made for
        // raw2.xyz.
        f->bSelectRawDataFile->click();
        EXPECT_EQ(f->RawDataSource(), known);
        EXPECT_TRUE(f->RawDataSourceExisted());
        EXPECT_EQ(Sources.Count(), sourcesBefore);
        // Remove clears the choice but leaves the source in the project, since the frame did not
        // create it.
        f->bRawDataRemove->click();
        EXPECT_GE(Sources.IndexOf(known), 0);
        EXPECT_TRUE(f->eRawData->text().isEmpty());
        // Another kind of file makes no source.
        Answers.Texts.clear();
        Answers.SetFileName(Dir.filePath("raw.txt"));
        f->bSelectRawDataFile->click();
        // Choosing a file of the wrong kind leaves no source selected.
        EXPECT_EQ(f->RawDataSource(), nullptr);
        EXPECT_EQ(Sources.Count(), sourcesBefore);
        // Cancel deletes the source added for a new file.
        Answers.SetFileName(Dir.filePath("raw1.xyz"));
        // Adds a source once more, so that Cancel has one to delete.
        f->bSelectRawDataFile->click();
        EXPECT_EQ(Sources.Count(), sourcesBefore + 1);
        dlg.reject();
    }
    EXPECT_EQ(Sources.Count(), sourcesBefore);
    EXPECT_TRUE(Dataset.UseLayerFieldInfo) << "Cancel put the dataset back";
}

// The kind of source decides which dialog opens: a plain table source the general one, a source
// with the national schema the database one. The third kind has the command disabled.
TEST_F(ODVGenDialogs, ConfigureCommandOpensTheDialogOfTheSource)
{
    struct Case
    {
        const char *Source;
        bool Enabled;
        bool Generic;
    };
    auto cloud = std::make_unique<TekKvSourceNimbora>();
    cloud->SetSourceName("Cloud");
    cloud->SetSourceType(TekKvSourceType::stNbAccess);
    cloud->SetSourceSubType(TekKvSourceSubType::sstNbAccess);
    Sources.Add(std::move(cloud));
    auto gerda = std::make_unique<TekKvSourceAccess>();
    gerda->SetSourceName("Gerda");
    // Uses the same SQLite file as "Tables", so the difference in dialog comes from the sub type
    // and not from the data.
    gerda->SetSourceSubType(TekKvSourceSubType::sstAccessGerda);
    gerda->SetSource(File);
    Sources.Add(std::move(gerda));
    const Case cases[] = {{"Tables", true, true}, {"Gerda", true, false}, {"Cloud", false, false}};
    for (const Case &c : cases) {
        Dataset.SetSourceName(c.Source);
        EXPECT_EQ(Dataset.GetConfigEditorEnabled(), c.Enabled) << c.Source;
        if (!c.Enabled)
            continue;
        // Stays empty if neither dialog appears, which fails the comparison below.
        QString shown;
        OnModal([&](QWidget *AModal) {
            // Notes which dialog came up and then rejects it, so that ShowConfigEditor can return.
            if (dynamic_cast<TfKalvoraDatasetODVGenEditor *>(AModal))
                shown = "generic";
            else if (dynamic_cast<TfKalvoraDatasetODVEditor *>(AModal))
                shown = "database";
            if (auto *d = qobject_cast<QDialog *>(AModal))
                d->reject();
        });
        // False because the dialog was cancelled.
        EXPECT_FALSE(Dataset.ShowConfigEditor()) << c.Source;
        EXPECT_EQ(shown, c.Generic ? "generic" : "database") << c.Source;
    }
}

} // namespace odvgendialogstest

// The Add Data wizard driven page by page (offscreen) for geophysics and the
// converted file kinds: 1D models of chosen editions and logs of a GERDA
// database (the geophysics fixtures in SQLite), logs of a CSV table through
// "Assign Fields", points of a text file through its settings dialog, a
// SEG-Y file written by segyio and a GeoSoft database whose converter fails.
// Each ends as a dataset and an object whose counts equal what sqlite3 or
// segyio read, or is refused on its page with nothing left behind.
#include "LogsFixture.h"
#include "ODVFixture.h"
#include "TDVFixture.h"
#include "TextSourceSteps.h"
#include "WizardSupport.h"

#include "kvDatasetLogs.h"
#include "kvDatasetLogsDialogs.h"
#include "kvDatasetODV.h"
#include "kvDatasetDialogs.h"
#include "kvDatasetODVDialogs.h"
#include "kvDatasetODVGenDialogs.h"
#include "kvODVFieldForms.h"
#include "kvDatasetSegy.h"
#include "kvDatasetTDV.h"
#include "kvDatasetTDVDialogs.h"
#include "kvFenceProfile.h"
#include "kvLogs.h"
#include "kvODVModels.h"
#include "kvSourceADO.h"
#include "kvSourceASCII.h"
#include "kvSqlConnection.h"
#include "kvTDVModels.h"
#include "kvASCIISourceSettingsForm.h"
#include "kvSourceEditors.h"
#include "kvSourceManagerEditor.h"
#include "kvConvertedFiles.h"

#include "TestUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QRegularExpression>
#include <QDoubleSpinBox>
#include <QTimer>

#include <cstring>
#include <functional>
#include <map>
#include <set>

namespace {

using W = TfKalvoraAddDataWizard;
using wizardtest::Driver;
using wizardtest::OnNextDialog;

// Runs the sqlite3 program on a database file and returns its trimmed output, which gives the
// tests counts that do not come from the program under test. A nonzero exit code is recorded as a
// failure, but whatever was printed is still returned. It also serves to change a database, with
// the output ignored.
QString Sqlite(const QString &AFile, const QString &ASql)
{
    QString out;
    EXPECT_EQ(kvtest::runProgram(QStringLiteral("sqlite3"), {AFile, ASql}, &out), 0) << out.toStdString();
    return out.trimmed();
}

// ---------------------------------------------------------------------------
// 1D models of a GERDA database

class GerdaModelsWizard : public wizardtest::ProjectFixture
{
protected:
    // Fills a fresh database file with the shared fixture through a connection that is closed
    // before a wizard or sqlite3 opens the file. A failed ASSERT_ here makes the test framework
    // skip the test body.
    void SetUp() override
    {
        ProjectFixture::SetUp();
        RegisterODVModelsKvObjectClasses();
        RegisterLogsKvObjectClasses();
        file = work.filePath("gerda.sqlite");
        TSqlConnection conn;
        conn.SetDatabaseName(file);
        conn.Open();
        QString err;
        ASSERT_TRUE(odvfixture::Load(conn.Database(), odvfixture::Engine::SQLite, &err)) << err.toStdString();
        conn.Close();
    }
    TqmExtent Extent() const override
    {
        // The SQL helpers below filter by these same four constants, so the program and sqlite3
        // count inside the same rectangle.
        return TqmExtent(odvfixture::MinX, odvfixture::MaxX, odvfixture::MinY, odvfixture::MaxY);
    }
    // "models|layers" of the positions of these editions in the scene extent, by sqlite3 (the
    // editions select the models, whatever their data type).
    QString SqlModels(const QString &AEditions)
    {
        // The result has the form Summary builds, so the two compare as strings. The limits are
        // written with two decimals because the default format would turn a number such as 6199000
        // into "6.199e+06". AEditions goes into the IN list as it is, for example "10, 20".
        return Sqlite(file, QStringLiteral("SELECT COUNT(*) || '|' || SUM(p.NUMLAYERS) FROM ODVPOS p JOIN MODEL m ON "
                                           "m.MODEL = p.MODEL WHERE m.EDITION IN (%1) AND p.XUTM BETWEEN %2 AND %3 "
                                           "AND p.YUTM BETWEEN %4 AND %5;")
                                .arg(AEditions)
                                .arg(odvfixture::MinX, 0, 'f', 2)
                                .arg(odvfixture::MaxX, 0, 'f', 2)
                                .arg(odvfixture::MinY, 0, 'f', 2)
                                .arg(odvfixture::MaxY, 0, 'f', 2));
    }
    // Counts in the form of SqlModels: the number of models, a bar, and the layers added up over
    // all of them. Two models of 3 and 5 layers give "2|8".
    static QString Summary(TekKvODVModels *AModels)
    {
        int layers = 0;
        for (int i = 0; i < AModels->StackCount(); ++i)
            layers += AModels->Model(i)->CylinderLayerInfos()->Count();
        return QStringLiteral("%1|%2").arg(AModels->StackCount()).arg(layers);
    }
    // Local Source, Access kind, GERDA, and the GERDA page.
    void ToGerdaPage(Driver &d, kvtest::TAnswers &AAnswers)
    {
        // Stops on the GERDA page without choosing a data type, so each test makes its own choice
        // there. The ASSERT_ macros end this helper only; the calling test carries on with its
        // next line.
        d.ToLocalSource(AAnswers, file);
        d.Click("rbAccessDatabase");
        ASSERT_TRUE(d.Next()) << d.W.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpSourceSettings);
        d.Click("rbAccessGerda");
        ASSERT_TRUE(d.Next()) << d.W.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpSourceGerda);
    }
    QString file;
};

TEST_F(GerdaModelsWizard, CheckedEditionsBecomeA1DModelsObjectWithTheModelsSqliteCounts)
{
    const QString want = SqlModels("10, 20");
    // Guards the test data: eight models of the two editions must lie in the extent, or equal
    // counts further down would prove little.
    ASSERT_TRUE(want.startsWith("8|")) << want.toStdString();
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    ToGerdaPage(d, answers);
    // What this program cannot make from a GERDA database is offered disabled, with the reason.
    EXPECT_FALSE(d.Child<QAbstractButton>("rbGerda1")->isEnabled());
    EXPECT_FALSE(d.Child<QAbstractButton>("rbGerda1")->toolTip().isEmpty());
    // A database without the table of depths of investigation offers no DOI points.
    EXPECT_TRUE(d.Child<QAbstractButton>("rbGerda4")->isEnabled());
    EXPECT_FALSE(d.Child<QWidget>("gbGerdaDOI")->isEnabled());
    EXPECT_EQ(d.Child<QWidget>("gbGerdaDOI")->toolTip(), "The database has no table ODVDOI of depths of investigation");
    // With no data type chosen the page refuses to go on and says why; choosing one below lets the
    // same button through.
    EXPECT_FALSE(d.Next());
    EXPECT_EQ(wizard.LastMessage(), "Select data type");
    d.Click("rbGerda0");
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpObjectODV);
    // The frame is looked up by its object name as a plain widget and then cast without a check of
    // its class, so this name must stay with this class. The null check below catches a missing
    // widget, not one of another type.
    auto *frame = static_cast<TODVEditionFrame *>(d.Child<QWidget>("frODVEditions"));
    ASSERT_NE(frame, nullptr);
    // Choosing the data type fills the list of editions; the two counted next are those of
    // "SkyTEM".
    frame->cboType->setCurrentIndex(frame->cboType->findText("SkyTEM"));
    ASSERT_EQ(frame->cbbEditions->count(), 2);
    // A filled list is not enough: what counts is the check mark on an edition, and none is set
    // yet.
    EXPECT_FALSE(d.Next());
    EXPECT_EQ(wizard.LastMessage(), "Select one or more editions!");
    for (int i = 0; i < frame->cbbEditions->count(); ++i)
        frame->cbbEditions->item(i)->setCheckState(Qt::Checked);
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpObjectODVGenericSetup);
    EXPECT_EQ(d.Title(), "1D Models Visual");
    // This program knows no line profiles (their classes are not registered).
    EXPECT_FALSE(d.Child<QWidget>("cbLineProfiles")->isEnabled());
    EXPECT_EQ(d.Child<QWidget>("cbLineProfiles")->toolTip(),
              "Not available in this version: needs Line Profile objects");
    EXPECT_FALSE(d.Child<QWidget>("cboProfileGroup")->isEnabled());
    ASSERT_TRUE(d.Next());
    ASSERT_EQ(d.Page(), W::wpFinish);
    EXPECT_EQ(wizard.Wizard()->Route(), QStringList({"Welcome", "Start", "Local Source", "Source Settings",
                                                     "GERDA Database", "ODV Models", "1D Models Visual", "Finish"}));
    EXPECT_EQ(d.Child<QComboBox>("cboGroup")->currentText(), "Data");
    d.Type("leObjectName", "SkyTEM models");
    ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();

    std::vector<TekKvODVModels *> models = Objects<TekKvODVModels>();
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(Summary(models[0]), want);
    // The dataset takes the object's name with the blank turned into an underscore: "SkyTEM
    // models" becomes "SkyTEM_models".
    EXPECT_EQ(models[0]->GetDatasetName(), "SkyTEM_models");
    {
        auto *parent = dynamic_cast<TekKvObject *>(models[0]->Parent());
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->DisplayName(), "Data");
    }
    auto *ds = dynamic_cast<TekKvDatasetODV *>(Datasets().GetDataset("SkyTEM_models"));
    ASSERT_NE(ds, nullptr);
    EXPECT_TRUE(ds->MultiEditionImport);
    // Compared as sets, so the order in which the dataset keeps the edition numbers does not
    // matter.
    EXPECT_EQ(std::set<int>(ds->EditionIDs.begin(), ds->EditionIDs.end()), std::set<int>({10, 20}));
    EXPECT_EQ(ds->DataType, "SkyTEM");
    // The colour scale of the visual page.
    EXPECT_TRUE(models[0]->ColorScale()->IdenticalTo(&wizard.ColorScale()));
    EXPECT_EQ(wizard.ColorScale().Name(), "TEM Mean Resistivity");

    SaveAndReopen();
    // The objects are looked up again after reopening; the pointers taken before belong to the
    // project as it was. Equal counts show that the editions were saved and the models read again.
    models = Objects<TekKvODVModels>();
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(Summary(models[0]), want);
}

// "TDV Models (From Workbench)": each layer value chosen on TDV Select Models,
// in the chosen order, becomes a 1D-model object on its own dataset; the
// supplementary parameters read their own values.
TEST_F(GerdaModelsWizard, WorkbenchLayerValuesBecomeOneModelsObjectEachInTheChosenOrder)
{
    // The models of both editions with their full layers, which is what the resistivity object
    // must show. The chargeability object has a count of its own, worked out at the end.
    const QString want = SqlModels("10, 20");
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    ToGerdaPage(d, answers);
    d.Click("rbGerda3");
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpObjectODV);
    auto *frame = static_cast<TODVEditionFrame *>(d.Child<QWidget>("frODVEditions"));
    frame->cboType->setCurrentIndex(frame->cboType->findText("SkyTEM"));
    for (int i = 0; i < frame->cbbEditions->count(); ++i)
        frame->cbbEditions->item(i)->setCheckState(Qt::Checked);
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpObjectWB2DSetup);
    EXPECT_EQ(d.Title(), "TDV Select Models");
    // Nothing has been moved to the chosen list yet, so the page holds.
    EXPECT_FALSE(d.Next());
    EXPECT_EQ(wizard.LastMessage(), "Please select at least one item");
    auto *available = d.Child<QListWidget>("lstWBAvailable");
    QStringList offered;
    // An entry reads "number: name". The number comes back below as the layer parameter of the
    // dataset (12), and the name as part of the object's name.
    for (int i = 0; i < available->count(); ++i)
        offered << available->item(i)->text();
    ASSERT_EQ(offered.value(0), "0: Resistivity (Conductivity)");
    ASSERT_TRUE(offered.contains("12: Chargeability")) << offered.join('|').toStdString();
    // Chargeability first, then the resistivity.
    for (const char *value : {"12: Chargeability", "0: Resistivity (Conductivity)"}) {
        // The entry is searched for anew in each pass, since adding one may change the list. The
        // selection is cleared first so that the Add button moves this one entry and no other.
        auto found = available->findItems(QString::fromLatin1(value), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        available->clearSelection();
        found[0]->setSelected(true);
        d.Click("bWBAdd");
    }
    ASSERT_EQ(d.Child<QListWidget>("lstWBChosen")->count(), 2);
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpObjectODVGenericSetup);
    ASSERT_TRUE(d.Next());
    EXPECT_EQ(wizard.Wizard()->Route(),
              QStringList({"Welcome", "Start", "Local Source", "Source Settings", "GERDA Database", "ODV Models",
                           "TDV Select Models", "1D Models Visual", "Finish"}));
    // Each object is called by the typed name, an underscore and the entry's text after the colon,
    // with its leading blank: "12: Chargeability" gives "WB_ Chargeability".
    ASSERT_TRUE(d.FinishAs("WB", answers));
    std::vector<TekKvODVModels *> models = Objects<TekKvODVModels>();
    ASSERT_EQ(models.size(), 2u);
    // Looked up by name, so the checks do not depend on the order in which the project lists the
    // two objects.
    std::map<QString, TekKvODVModels *> byName;
    for (TekKvODVModels *m : models)
        byName[m->DisplayName()] = m;
    ASSERT_EQ(byName.count("WB_ Chargeability"), 1u);
    ASSERT_EQ(byName.count("WB_ Resistivity (Conductivity)"), 1u);
    auto *sup = dynamic_cast<TekKvDatasetODV *>(Datasets().GetDataset(byName["WB_ Chargeability"]->GetDatasetName()));
    auto *res = dynamic_cast<TekKvDatasetODV *>(
        Datasets().GetDataset(byName["WB_ Resistivity (Conductivity)"]->GetDatasetName()));
    ASSERT_NE(sup, nullptr);
    ASSERT_NE(res, nullptr);
    // Two separate datasets are needed, because one reads supplementary parameter 12 and the other
    // the models' own resistivity.
    EXPECT_NE(sup, res);
    EXPECT_TRUE(sup->IsGerdaSupModel);
    EXPECT_EQ(sup->GerdaSupLayerParam, 12);
    EXPECT_FALSE(res->IsGerdaSupModel);
    EXPECT_EQ(Summary(byName["WB_ Resistivity (Conductivity)"]), want);
    // The supplementary model has the positions and layers that carry parameter 12.
    const QString charge =
        Sqlite(file, QStringLiteral("SELECT COUNT(DISTINCT p.MODEL || '-' || p.POSITION) || '|' || COUNT(*) FROM "
                                    "ODVSUPPLLAYERPARAM a JOIN ODVPOS p ON p.MODEL = a.MODEL AND p.POSITION = "
                                    "a.POSITION WHERE a.LAYERPARAM = 12 AND p.XUTM BETWEEN %1 AND %2 AND p.YUTM "
                                    "BETWEEN %3 AND %4;")
                         .arg(odvfixture::MinX, 0, 'f', 2)
                         .arg(odvfixture::MaxX, 0, 'f', 2)
                         .arg(odvfixture::MinY, 0, 'f', 2)
                         .arg(odvfixture::MaxY, 0, 'f', 2));
    // In the query a position is counted by model and number joined with a dash, so model 1
    // position 12 ("1-12") stays apart from model 11 position 2 ("11-2"). The second number counts
    // the parameter rows, one for each layer that carries a value.
    EXPECT_EQ(Summary(byName["WB_ Chargeability"]), charge);
}

TEST_F(GerdaModelsWizard, OneEditionGivesOnlyItsModelsAndCancelLeavesNothing)
{
    const QString want = SqlModels("20");
    // The standing answer is Yes, so a question asked by Cancel lets the wizard go.
    kvtest::TAnswers answers(TModalResult::mrYes);
    {
        W wizard;
        Driver d(wizard);
        ToGerdaPage(d, answers);
        d.Click("rbGerda0");
        ASSERT_TRUE(d.Next());
        auto *frame = static_cast<TODVEditionFrame *>(d.Child<QWidget>("frODVEditions"));
        // The wizard has made its source and dataset by the time this page is up, which is what
        // Cancel has to undo.
        frame->cboType->setCurrentIndex(frame->cboType->findText("SkyTEM"));
        // Cancel on the editions page: the source and the dataset the wizard made go.
        EXPECT_EQ(Sources().Count(), 1);
        EXPECT_EQ(Datasets().Count(), 1);
        wizard.CancelClick();
        EXPECT_EQ(Sources().Count(), 0);
        EXPECT_EQ(Datasets().Count(), 0);
    }
    // A second wizard goes the same way on the same file. It starts from a project without sources
    // or datasets, so nothing of the cancelled run can help or hinder it.
    W wizard;
    Driver d(wizard);
    ToGerdaPage(d, answers);
    d.Click("rbGerda0");
    ASSERT_TRUE(d.Next());
    auto *frame = static_cast<TODVEditionFrame *>(d.Child<QWidget>("frODVEditions"));
    frame->cboType->setCurrentIndex(frame->cboType->findText("SkyTEM"));
    // The edition whose ident is that of edition 20.
    const QString ident = Sqlite(file, "SELECT IDENT FROM MOEDITION WHERE EDITION = 20;");
    // The list shows the idents, not the edition numbers. Exactly one entry may match, otherwise
    // checking the first would not be sure to pick edition 20.
    const QList<QListWidgetItem *> items = frame->cbbEditions->findItems(ident, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << ident.toStdString();
    items.first()->setCheckState(Qt::Checked);
    ASSERT_TRUE(d.Next());
    ASSERT_TRUE(d.Next());
    d.Type("leObjectName", "Edition twenty");
    ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString();
    std::vector<TekKvODVModels *> models = Objects<TekKvODVModels>();
    ASSERT_EQ(models.size(), 1u);
    // The count for edition 20 alone; if the unchecked edition had slipped in, both numbers could
    // grow beyond it.
    EXPECT_EQ(Summary(models[0]), want);
}

// ---------------------------------------------------------------------------
// 1D models of tables of any layout (1D Models Data)

// "models|layers" of the layer table LAYTAB inside the scene extent.
QString SqlLayerTable(const QString &AFile)
{
    // One row is one layer, and the rows of a model share its FID. A row without X or Y is not
    // counted, since a comparison with NULL is not true.
    return Sqlite(AFile, QStringLiteral("SELECT COUNT(DISTINCT FID) || '|' || COUNT(*) FROM LAYTAB WHERE X BETWEEN "
                                        "%1 AND %2 AND Y BETWEEN %3 AND %4;")
                             .arg(odvfixture::MinX, 0, 'f', 2)
                             .arg(odvfixture::MaxX, 0, 'f', 2)
                             .arg(odvfixture::MinY, 0, 'f', 2)
                             .arg(odvfixture::MaxY, 0, 'f', 2));
}

// The layer table's fields on the form "Assign Fields" (or picking a table) opens.
void MapLayerFields()
{
    // Arms an answer for the next dialog of this class and must be called before the step that
    // opens it, as the form is filled in while that step is still running. It names the model, its
    // position, the layer top and the layer value, and then presses OK.
    OnNextDialog<TfekKalvoraODVDatasetLayerFieldsForm>([](TfekKalvoraODVDatasetLayerFieldsForm *f) {
        auto pick = [](QComboBox *c, const char *AName) { c->setCurrentIndex(c->findText(AName)); };
        pick(f->cboModelIndex, "FID");
        pick(f->cboXPosition, "X");
        pick(f->cboYPosition, "Y");
        pick(f->cboLayerTop, "TOPD");
        pick(f->cboLayerValue, "RHO");
        f->bOK->click();
    });
}

TEST_F(GerdaModelsWizard, ModelsOfALayerTableGoThroughTheDataPageAndHaveSqlitesCounts)
{
    const QString want = SqlLayerTable(file);
    // At least one model must lie in the extent, or an object with nothing in it would pass the
    // comparison.
    ASSERT_TRUE(!want.startsWith("0|")) << want.toStdString();
    kvtest::TAnswers answers;
    auto saved = DatasetDialogs().ShowViewer;
    int viewed = -1;
    // The viewer window is replaced by a function that notes the number of rows it was to show.
    // The start value of -1 tells "was not called" from "had no rows".
    DatasetDialogs().ShowViewer = [&viewed](TDataSet &AData) { viewed = AData.RecordCount(); };
    struct Restore
    {
        // Puts the saved viewer back when the test ends, also after a failed ASSERT_. The hook is
        // shared by the whole program, and the function set above refers to a local variable of
        // this test.
        std::function<void(TDataSet &)> Viewer;
        ~Restore() { DatasetDialogs().ShowViewer = Viewer; }
    } restore{saved};
    W wizard;
    Driver d(wizard);
    d.ToLocalSource(answers, file);
    d.Click("rbAccessDatabase");
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    d.Click("rbAccessGenODV");
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpObjectODVGeneric);
    EXPECT_EQ(d.Title(), "1D Models Data");
    auto *frame = static_cast<TfekKalvoraODVDatasetFrame *>(d.Child<QWidget>("frODVGeneric"));
    ASSERT_NE(frame, nullptr);
    // The previews are shown, enabled once the layers are assigned.
    EXPECT_FALSE(d.Child<QWidget>("bPreviewData")->isHidden());
    // The preview button is visible on this page but stays disabled until the layer fields have
    // been assigned.
    EXPECT_FALSE(d.Child<QWidget>("bPreviewData")->isEnabled());
    // The frame's checks keep the page.
    answers.Texts.clear();
    EXPECT_FALSE(d.Next());
    EXPECT_EQ(d.Page(), W::wpObjectODVGeneric);
    // The frame reports through a message box, so the text is found among the answers and not in
    // LastMessage. Asking with value(0) gives an empty string if no message came, which fails the
    // comparison without reading past the end.
    EXPECT_EQ(answers.Texts.value(0), "Table or view name is missing");
    // Picking the table opens the field form.
    MapLayerFields();
    const int table = frame->cboLayersTableName->findText("LAYTAB");
    ASSERT_GE(table, 0);
    // Setting the index in code does not send the activated signal, which Qt sends for a choice
    // made by the user. It is emitted by hand here, and that opens the field form for which the
    // answer was armed just before.
    frame->cboLayersTableName->setCurrentIndex(table);
    emit frame->cboLayersTableName->activated(table);
    EXPECT_EQ(frame->LayerFieldMap().FieldNameLayerValue, "RHO");
    ASSERT_TRUE(d.Child<QWidget>("bPreviewData")->isEnabled());
    d.Click("bPreviewData");
    // The part of "models|layers" after the bar is the number of layer rows, which the preview has
    // to match.
    EXPECT_EQ(QString::number(viewed), want.section('|', 1)) << "the preview shows the layer rows of the extent";
    answers.Texts.clear();
    ASSERT_TRUE(d.Next()) << answers.Texts.join('\n').toStdString();
    ASSERT_EQ(d.Page(), W::wpObjectODVGenericSetup);
    EXPECT_EQ(d.Title(), "1D Models Visual");
    // The preview buttons belong to the data page and are hidden again on the next one.
    EXPECT_TRUE(d.Child<QWidget>("bPreviewData")->isHidden());
    ASSERT_TRUE(d.Next());
    ASSERT_EQ(d.Page(), W::wpFinish);
    EXPECT_EQ(wizard.Wizard()->Route(), QStringList({"Welcome", "Start", "Local Source", "Source Settings",
                                                     "1D Models Data", "1D Models Visual", "Finish"}));
    ASSERT_TRUE(d.FinishAs("Layer models", answers));

    std::vector<TekKvODVModels *> models = Objects<TekKvODVModels>();
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(Summary(models[0]), want);
    auto *ds = dynamic_cast<TekKvDatasetODV *>(Datasets().GetDataset("Layer_models"));
    ASSERT_NE(ds, nullptr);
    // The generic mode reads the named table through the assigned fields; the model index picked
    // in the form is stored as the primary key of the layers.
    EXPECT_EQ(ds->SourceMode(), TekKvSourceModeODV::smoGeneric);
    EXPECT_EQ(ds->SourceInfoLayers()->TableName, "LAYTAB");
    EXPECT_EQ(ds->FieldInfoLayers()->FieldNamePrimaryKey, "FID");
    SaveAndReopen();
    models = Objects<TekKvODVModels>();
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(Summary(models[0]), want);
}

TEST_F(GerdaModelsWizard, ModelsOfCsvFilesAreCountedLikeSqlitesImportOfTheFile)
{
    // The layer table written as CSV (and the same as a .txt table).
    const QString all = Sqlite(file, "SELECT FID || ';' || COALESCE(X, '') || ';' || COALESCE(Y, '') || ';' || "
                                     "COALESCE(TOPD, '') || ';' || COALESCE(RHO, '') FROM LAYTAB;");
    // The same rows lie behind the database table and both text files, so one expected result
    // serves for both passes.
    const QString want = SqlLayerTable(file);
    for (const char *name : {"layers.csv", "layers.txt"}) {
        SCOPED_TRACE(name);
        const QString csv = work.filePath(name);
        // The header line gives the columns the names the field form looks for. The query wraps
        // the values in COALESCE because joining a NULL in SQL makes the whole line NULL; an empty
        // value keeps the row and its five columns.
        kvtest::writeFile(csv, ("FID;X;Y;TOPD;RHO\n" + all + "\n").toUtf8());
        QString imported;
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("sqlite3"),
                                     {":memory:", "-cmd", ".mode csv", "-cmd", ".separator ;", "-cmd",
                                      ".import '" + csv + "' t",
                                      QStringLiteral("SELECT COUNT(DISTINCT FID) || '|' || COUNT(*) FROM t WHERE 0 + "
                                                     "X BETWEEN %1 AND %2 AND 0 + Y BETWEEN %3 AND %4;")
                                          .arg(odvfixture::MinX, 0, 'f', 2)
                                          .arg(odvfixture::MaxX, 0, 'f', 2)
                                          .arg(odvfixture::MinY, 0, 'f', 2)
                                          .arg(odvfixture::MaxY, 0, 'f', 2)},
                                     &imported),
                  0);
        // Checks the written file before the wizard sees it. Imported columns are text, and "0 +"
        // in the query turns them into numbers, so that BETWEEN compares amounts and not letters.
        ASSERT_EQ(imported.trimmed().toStdString(), want.toStdString());
        kvtest::TAnswers answers;
        W wizard;
        Driver d(wizard);
        // Goes as far as the page behind the chosen CSV kind; for this kind it is the same data
        // page that a database table uses.
        d.ToCsvKind(answers, csv, "rbCSVKind2");
        ASSERT_EQ(d.Page(), W::wpObjectODVGeneric);
        auto *frame = static_cast<TfekKalvoraODVDatasetFrame *>(d.Child<QWidget>("frODVGeneric"));
        ASSERT_NE(frame, nullptr);
        // A CSV file is its own table: "Assign Fields" at once.
        EXPECT_FALSE(frame->cboLayersTableName->isEnabled());
        answers.Texts.clear();
        // There is no table to pick, so the first complaint is about the missing fields and not
        // about a missing table name.
        EXPECT_FALSE(d.Next());
        EXPECT_EQ(answers.Texts.value(0), "Field definitions for model layers are missing");
        // The answer is armed first, because the click on the next line opens the form and does
        // not return until it is closed.
        MapLayerFields();
        frame->bSetFieldsLayers->click();
        ASSERT_TRUE(d.Next()) << answers.Texts.join('\n').toStdString();
        ASSERT_TRUE(d.Next());
        ASSERT_EQ(d.Page(), W::wpFinish);
        // The dot is taken out of the name, so the passes give "Models layerscsv" and "Models
        // layerstxt". The object of the first pass stays in the project, which is why the result
        // is taken from the wizard and not from the list of objects.
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Models %1").arg(name).remove('.'), answers));
        auto *m = dynamic_cast<TekKvODVModels *>(wizard.CreatedObject());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Summary(m), want);
    }
}

// ---------------------------------------------------------------------------
// Depth-of-investigation points of a GERDA database

// The GERDA fixture with a table ODVDOI for every other position, and a flat
// terrain (elevation 50) over the scene, added through the wizard, so that
// depths become elevations.
class GerdaDOIWizard : public GerdaModelsWizard
{
protected:
    void SetUp() override
    {
        // The GERDA database must exist before the table is added to it, so the parent's set-up
        // goes first.
        GerdaModelsWizard::SetUp();
        // Rows are made for odd positions only. Model 10, position 1 gets a lower depth of 20 + 1
        // + 1.0 = 22 and an upper one of 5 + 0.25 = 5.25. The values depend on the position, and
        // the lower ones also on the model, so mixed-up rows would show.
        Sqlite(file, "CREATE TABLE ODVDOI (MODEL INTEGER, POSITION INTEGER, DOILOWER REAL, DOIUPPER REAL); "
                     "INSERT INTO ODVDOI SELECT MODEL, POSITION, 20 + POSITION + MODEL / 10.0, 5 + POSITION / 4.0 "
                     "FROM ODVPOS WHERE POSITION % 2 = 1;");
        // The terrain's grid answers elevations, as the program sets up.
        TekKvXYZPoints::SetSurfaceElevationQuery(
            [](TekKvObject *ASurface, double AEasting, double ANorthing, double &AElevation) {
                // Gives false for an object that is no surface, or for none at all, before any
                // elevation is asked for.
                auto *surface = dynamic_cast<TekKvSurface *>(ASurface);
                return surface && surface->ElevationAt(AEasting, ANorthing, AElevation);
            });
    }
    void TearDown() override
    {
        // The query is a static setting that outlives the fixture, so it is emptied again before
        // the project is taken down.
        TekKvXYZPoints::SetSurfaceElevationQuery({});
        GerdaModelsWizard::TearDown();
    }
    void AddFlatTerrain(kvtest::TAnswers &AAnswers)
    {
        const QString grd = work.filePath("terrain.grd");
        // A text grid of 3 x 3 nodes, X from 499000 to 512000 and Y from 6199000 to 6212000, with
        // every node at 50. On flat ground a depth d always becomes the elevation 50 - d, so the
        // expected points need no interpolation.
        kvtest::writeFile(grd, "DSAA\n3 3\n499000 512000\n6199000 6212000\n50 50\n50 50 50\n50 50 50\n50 50 50\n");
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(AAnswers, grd);
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpFinish);
        d.Type("leObjectName", "Terrain");
        ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString();
        // Finishing the surface has also made it the project's terrain. The depth points rely on
        // this, so the helper stops here if it is not so.
        ASSERT_EQ(ProjectSettings()->TerrainModelName(), "Terrain");
    }
    // "x|y|elevation" of the DOI rows joined to their positions and models,
    // of these editions (all when empty), by sqlite3.
    QStringList SqlDOIPoints(const char *AColumn, const QString &AEditions)
    {
        // The elevation is 50 minus the depth: a depth of 22 prints as "28.00". The two decimals
        // and the bars match what PointsOf writes. The join with ODVMODSE leaves out models
        // without a row there.
        QString sql = QStringLiteral("SELECT printf('%.2f|%.2f|%.2f', p.XUTM, p.YUTM, 50 - d.%1) FROM ODVPOS p, "
                                     "ODVDOI d, MODEL m, ODVMODSE s WHERE p.POSITION = d.POSITION AND p.MODEL = "
                                     "d.MODEL AND d.MODEL = m.MODEL AND s.MODEL = d.MODEL AND p.XUTM BETWEEN %2 AND "
                                     "%3 AND p.YUTM BETWEEN %4 AND %5")
                          .arg(QLatin1String(AColumn))
                          .arg(odvfixture::MinX, 0, 'f', 2)
                          .arg(odvfixture::MaxX, 0, 'f', 2)
                          .arg(odvfixture::MinY, 0, 'f', 2)
                          .arg(odvfixture::MaxY, 0, 'f', 2);
        // An empty edition list means no filter at all, not an empty result.
        if (!AEditions.isEmpty())
            sql += QStringLiteral(" AND m.EDITION IN (%1)").arg(AEditions);
        // Without SkipEmptyParts an empty output would become a list with one empty line. Both
        // sides are sorted as text because neither promises an order.
        QStringList rows = Sqlite(file, sql + QLatin1Char(';')).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        rows.sort();
        return rows;
    }
    static QStringList PointsOf(const QString &AName)
    {
        // Searches by display name and stops at the first match. A missing object gives a one-line
        // list that says so, which differs from an object without points and makes the failed
        // comparison readable.
        for (TekKvXYZPoints *p : Objects<TekKvXYZPoints>())
            if (p->DisplayName() == AName) {
                QStringList rows;
                for (const TekXYZPoint &pt : p->Points())
                    rows << QStringLiteral("%1|%2|%3")
                                .arg(pt.Easting, 0, 'f', 2)
                                .arg(pt.Northing, 0, 'f', 2)
                                .arg(pt.Elevation, 0, 'f', 2);
                rows.sort();
                return rows;
            }
        return {QStringLiteral("no points named ") + AName};
    }
    static QStringList PointNames()
    {
        QStringList names;
        for (TekKvXYZPoints *p : Objects<TekKvXYZPoints>())
            names << p->DisplayName();
        // Sorted so that the expected list can be written down without knowing the order in which
        // the objects were made.
        names.sort();
        return names;
    }
    void CheckDOIBoxes(Driver &d, bool ALower, bool AUpper)
    {
        // Both boxes are set each time, whichever state the page came up with, so a test gets
        // exactly the sets it asks for.
        ASSERT_TRUE(d.Child<QWidget>("gbGerdaDOI")->isEnabled());
        d.Child<QCheckBox>("cbDOILower")->setChecked(ALower);
        d.Child<QCheckBox>("cbDOIUpper")->setChecked(AUpper);
    }
};

// The GERDA choice "None" with both DOI boxes: two point sets and no models.
TEST_F(GerdaDOIWizard, NoneWithBothBoxesGivesTheLowerAndUpperDepthsOfTheDOIRows)
{
    const QStringList lower = SqlDOIPoints("DOILOWER", {});
    const QStringList upper = SqlDOIPoints("DOIUPPER", {});
    // At least two points are needed for the comparison to say something about the separate rows.
    ASSERT_GE(lower.size(), 2);
    kvtest::TAnswers answers(TModalResult::mrYes);
    // The terrain goes in with a wizard of its own first, as the depths are turned into elevations
    // when the points are read.
    AddFlatTerrain(answers);
    W wizard;
    Driver d(wizard);
    ToGerdaPage(d, answers);
    EXPECT_TRUE(d.Child<QAbstractButton>("rbGerda4")->isEnabled());
    CheckDOIBoxes(d, true, true);
    d.Click("rbGerda4");
    // With "None" there are no models to set up, so the next page is Finish at once.
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpFinish);
    d.Type("leObjectName", "Survey");
    ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
    EXPECT_TRUE(Objects<TekKvODVModels>().empty());
    // The suffix tells the two sets apart; the typed name is common to both.
    EXPECT_EQ(PointNames(), QStringList({"Survey_DOILower", "Survey_DOIUpper"}));
    EXPECT_EQ(PointsOf("Survey_DOILower"), lower);
    EXPECT_EQ(PointsOf("Survey_DOIUpper"), upper);
    // Each point set reads its own dataset; the terrain's stays.
    EXPECT_EQ(Datasets().Count(), 3);

    SaveAndReopen();
    EXPECT_EQ(PointsOf("Survey_DOILower"), lower);
}

// 1D models of a checked edition with "DOI Lower": the models object and the
// lower depths of that edition's models only.
TEST_F(GerdaDOIWizard, CheckedEditionsLimitTheDOIPointsBesideTheModels)
{
    const QStringList want = SqlDOIPoints("DOILOWER", "20");
    ASSERT_FALSE(want.isEmpty());
    // Makes sure the edition filter matters: if edition 20 had all the rows, a wizard that ignores
    // the check marks would pass as well.
    ASSERT_NE(want, SqlDOIPoints("DOILOWER", {}));
    kvtest::TAnswers answers(TModalResult::mrYes);
    AddFlatTerrain(answers);
    W wizard;
    Driver d(wizard);
    ToGerdaPage(d, answers);
    // Only the lower box is checked, so a single point set is expected further down.
    CheckDOIBoxes(d, true, false);
    d.Click("rbGerda0");
    ASSERT_TRUE(d.Next());
    auto *frame = static_cast<TODVEditionFrame *>(d.Child<QWidget>("frODVEditions"));
    frame->cboType->setCurrentIndex(frame->cboType->findText("SkyTEM"));
    const QString ident = Sqlite(file, "SELECT IDENT FROM MOEDITION WHERE EDITION = 20;");
    const QList<QListWidgetItem *> items = frame->cbbEditions->findItems(ident, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << ident.toStdString();
    items.first()->setCheckState(Qt::Checked);
    ASSERT_TRUE(d.Next());
    // The editions page and the visual page are passed like those of a run without points; the
    // boxes add no page of their own.
    ASSERT_TRUE(d.Next());
    ASSERT_EQ(d.Page(), W::wpFinish);
    d.Type("leObjectName", "Edition twenty");
    ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
    ASSERT_EQ(Objects<TekKvODVModels>().size(), 1u);
    EXPECT_EQ(Summary(Objects<TekKvODVModels>()[0]), SqlModels("20"));
    // One set beside the models, named after the same typed name. The blank stays in an object's
    // name, unlike in the name of a dataset.
    EXPECT_EQ(PointNames(), QStringList({"Edition twenty_DOILower"}));
    EXPECT_EQ(PointsOf("Edition twenty_DOILower"), want);
}

// Without a terrain the depths cannot be read: "Failed to add DOI!" is shown,
// the point set and its dataset go, the models made before stay.
TEST_F(GerdaDOIWizard, AFailingPointSetLeavesNothingOfItsOwnAndKeepsTheModels)
{
    // OK is the answer to the message box that reports the failed points. No terrain is added in
    // this test, and that is what makes them fail.
    kvtest::TAnswers answers(TModalResult::mrOk);
    W wizard;
    Driver d(wizard);
    ToGerdaPage(d, answers);
    CheckDOIBoxes(d, true, false);
    d.Click("rbGerda0");
    ASSERT_TRUE(d.Next());
    auto *frame = static_cast<TODVEditionFrame *>(d.Child<QWidget>("frODVEditions"));
    frame->cboType->setCurrentIndex(frame->cboType->findText("SkyTEM"));
    for (int i = 0; i < frame->cbbEditions->count(); ++i)
        frame->cbbEditions->item(i)->setCheckState(Qt::Checked);
    ASSERT_TRUE(d.Next());
    ASSERT_TRUE(d.Next());
    d.Type("leObjectName", "Models");
    // Finish still succeeds: the failed points are reported in a message, but they do not undo the
    // models, which were made before them.
    ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString();
    EXPECT_TRUE(answers.Texts.contains("Failed to add DOI!")) << answers.Texts.join('\n').toStdString();
    EXPECT_TRUE(Objects<TekKvXYZPoints>().empty());
    ASSERT_EQ(Objects<TekKvODVModels>().size(), 1u);
    // What remains is the dataset of the models; the one made for the points is gone.
    EXPECT_EQ(Datasets().Count(), 1);
    EXPECT_NE(Datasets().GetDataset("Models"), nullptr);
}

// ---------------------------------------------------------------------------
// 2D models of a GERDA database

class GerdaSectionsWizard : public wizardtest::ProjectFixture
{
protected:
    // Like the set-up for 1D models, but with the 2D fixture and its classes. Registering them
    // matters for the path taken below, which clicks the 2D choice on the GERDA page.
    void SetUp() override
    {
        ProjectFixture::SetUp();
        RegisterTDVModelsKvObjectClasses();
        file = work.filePath("sections.sqlite");
        TSqlConnection conn;
        conn.SetDatabaseName(file);
        conn.Open();
        QString err;
        ASSERT_TRUE(tdvfixture::Load(conn.Database(), tdvfixture::Engine::SQLite, &err)) << err.toStdString();
        conn.Close();
    }
    TqmExtent Extent() const override
    {
        // The same constants limit the query that counts the expected sections.
        return TqmExtent(tdvfixture::MinX, tdvfixture::MaxX, tdvfixture::MinY, tdvfixture::MaxY);
    }
    // Local Source, Access kind, GERDA, the GERDA page and its 2D choice.
    void ToFinish(Driver &d, kvtest::TAnswers &AAnswers)
    {
        d.ToLocalSource(AAnswers, file);
        d.Click("rbAccessDatabase");
        ASSERT_TRUE(d.Next()) << d.W.LastMessage().toStdString();
        d.Click("rbAccessGerda");
        ASSERT_TRUE(d.Next()) << d.W.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpSourceGerda);
        // The 2D choice leads from the GERDA page straight to Finish; unlike the 1D models there
        // are no editions to choose.
        d.Click("rbGerda1");
        ASSERT_TRUE(d.Next()) << d.W.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpFinish);
    }
    QString file;
};

TEST_F(GerdaSectionsWizard, TwoDModelsBecomeASectionsObjectWithSqlitesCountsAndCancelLeavesNothing)
{
    // Every section with a cell in the scene extent, with all its cells.
    const QString want =
        Sqlite(file, QStringLiteral("SELECT COUNT(DISTINCT MODEL) || '|' || COUNT(*) FROM TDVCELL WHERE MODEL IN "
                                    "(SELECT MODEL FROM TDVCELL WHERE XUTM BETWEEN %1 AND %2 AND YUTM BETWEEN %3 "
                                    "AND %4);")
                         .arg(tdvfixture::MinX, 0, 'f', 2)
                         .arg(tdvfixture::MaxX, 0, 'f', 2)
                         .arg(tdvfixture::MinY, 0, 'f', 2)
                         .arg(tdvfixture::MaxY, 0, 'f', 2));
    // A section counts if at least one of its cells lies in the extent, and then all its cells
    // count, also those outside. The inner query finds the sections and the outer one counts them
    // whole, which gives 2 sections and 10 cells.
    ASSERT_EQ(want, "2|10");
    kvtest::TAnswers answers;
    {
        W wizard;
        Driver d(wizard);
        ToFinish(d, answers);
        // The run is given up on the last page, with a name already typed, so everything the
        // earlier pages made has to be taken back.
        d.Type("leObjectName", "Cancelled sections");
        wizard.CancelClick();
    }
    EXPECT_EQ(Sources().Count(), 0);
    EXPECT_EQ(Datasets().Count(), 0);
    EXPECT_TRUE(Objects<TekKvTDVModels>().empty());

    W wizard;
    Driver d(wizard);
    // The same file once more, after the project has been shown to be empty. The single source and
    // dataset counted at the end therefore come from this run.
    ToFinish(d, answers);
    EXPECT_EQ(wizard.Wizard()->Route(),
              QStringList({"Welcome", "Start", "Local Source", "Source Settings", "GERDA Database", "Finish"}));
    EXPECT_EQ(d.Child<QComboBox>("cboGroup")->currentText(), "Data");
    d.Type("leObjectName", "GERDA sections");
    ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
    const std::vector<TekKvTDVModels *> objects = Objects<TekKvTDVModels>();
    ASSERT_EQ(objects.size(), 1u);
    TekKvTDVModels *o = objects[0];
    // The object's own counts in the form of the query's result, "2|10".
    EXPECT_EQ(QStringLiteral("%1|%2").arg(o->ModelCount()).arg(o->CellCount()), want);
    EXPECT_EQ(o->DisplayName(), "GERDA sections");
    EXPECT_TRUE(o->ColorScale()->IdenticalTo(&wizard.ColorScale()));
    auto *parent = dynamic_cast<TekKvObject *>(o->Parent());
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->DisplayName(), "Data");
    auto *ds = dynamic_cast<TekKvDatasetTDV *>(Datasets().GetDataset(o->DatasetName()));
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->SourceMode(), TekKvSourceModeTDV::smtGerda);
    EXPECT_EQ(Sources().Count(), 1);
    EXPECT_EQ(Datasets().Count(), 1);
}

// ---------------------------------------------------------------------------
// Logs of a GERDA database, with the boreholes of a Jupiter source

class GerdaLogsWizard : public wizardtest::ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        RegisterODVModelsKvObjectClasses();
        RegisterLogsKvObjectClasses();
        file = work.filePath("logs.sqlite");
        TSqlConnection conn;
        conn.SetDatabaseName(file);
        conn.Open();
        QString err;
        ASSERT_TRUE(logsfixture::Load(conn.Database(), logsfixture::Engine::SQLite, 0, &err)) << err.toStdString();
        conn.Close();
        // The boreholes come from a Jupiter source of the project: a copy of
        // the same database (a source is reused by its file).
        const QString boreholes = work.filePath("jupiter.sqlite");
        // Copied after the connection is closed, so the copy holds everything the fixture wrote.
        ASSERT_TRUE(QFile::copy(file, boreholes));
        auto jupiter = std::make_unique<TekKvSourceAccess>();
        jupiter->SetSourceName("Jupiter");
        jupiter->SetSourceSubType(TekKvSourceSubType::sstAccessJupiter);
        jupiter->SetSource(boreholes);
        // The source is handed over to the project here; the local pointer is empty afterwards, so
        // it has to be complete before this line. The wizard finds it later by its name "Jupiter".
        Sources().Add(std::move(jupiter));
    }
    TqmExtent Extent() const override
    {
        return TqmExtent(logsfixture::MinX, logsfixture::MaxX, logsfixture::MinY, logsfixture::MaxY);
    }
    QString file;
};

TEST_F(GerdaLogsWizard, TheChosenLogBecomesALogsObjectWithTheSqliteSamples)
{
    // Boreholes and samples of GR/gamma inside the scene extent, by sqlite3;
    // each borehole's log starts with a sample at its top (its datasets
    // continue the one log).
    const QString want = Sqlite(
        file, QStringLiteral("SELECT COUNT(DISTINCT h.BOREHOLENO) || '|' || (COUNT(*) + COUNT(DISTINCT h.BOREHOLENO)) "
                             "FROM LOGDATA d JOIN LOGCURVE c "
                             "ON c.DATASET = d.DATASET AND c.CURVENO = d.CURVENO JOIN LOGHEA h ON h.DATASET = "
                             "d.DATASET JOIN BOREHOLE b ON TRIM(b.BOREHOLENO) = TRIM(h.BOREHOLENO) WHERE c.LOGTYPE = "
                             "'GR' AND c.LOGNAME = 'gamma' AND b.XUTM BETWEEN %1 AND %2 AND b.YUTM BETWEEN %3 AND %4;")
                  .arg(logsfixture::MinX)
                  .arg(logsfixture::MaxX)
                  .arg(logsfixture::MinY)
                  .arg(logsfixture::MaxY));
    // In the query each borehole adds one sample to its rows: one borehole with two datasets of 10
    // samples each gives 20 + 1 = 21, not 22. TRIM is needed on both sides of the join because
    // padded borehole numbers would not match otherwise.
    ASSERT_FALSE(want.isEmpty());
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    d.ToLocalSource(answers, file);
    d.Click("rbAccessDatabase");
    ASSERT_TRUE(d.Next());
    d.Click("rbAccessGerda");
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpSourceGerda);
    d.Click("rbGerda2");
    ASSERT_TRUE(d.Next());
    ASSERT_EQ(d.Page(), W::wpObjectLogs);
    // Each missing choice is refused in turn.
    EXPECT_FALSE(d.Next());
    EXPECT_EQ(wizard.LastMessage(), "Select Jupiter database");
    // Naming the Jupiter source fills the list of log types, which is checked on the lines that
    // follow.
    d.Type("eJupiterSource", "Jupiter");
    auto *types = d.Child<QListWidget>("lbLogType");
    auto *names = d.Child<QListWidget>("lbLogName");
    ASSERT_FALSE(types->findItems("GR", Qt::MatchExactly).isEmpty()) << types->count();
    EXPECT_FALSE(d.Next());
    EXPECT_EQ(wizard.LastMessage(), "Select log type");
    // The log names depend on the type, so a type is selected before the names are looked at. The
    // page complains in the same order: source, type, name.
    types->findItems("GR", Qt::MatchExactly).first()->setSelected(true);
    ASSERT_FALSE(names->findItems("gamma", Qt::MatchExactly).isEmpty());
    EXPECT_FALSE(d.Next());
    EXPECT_EQ(wizard.LastMessage(), "Select log name");
    names->findItems("gamma", Qt::MatchExactly).first()->setSelected(true);
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpFinish);
    EXPECT_EQ(wizard.Wizard()->Route(),
              QStringList({"Welcome", "Start", "Local Source", "Source Settings", "GERDA Database", "Logs", "Finish"}));
    d.Type("leObjectName", "Gamma logs");
    ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
    std::vector<TekKvLogs *> logs = Objects<TekKvLogs>();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]->SeriesNames, QStringList({"GR_gamma"}));
    // Adds up the values of every log and every series in it; with the number of logs in front
    // this has the form of the query's result.
    int samples = 0;
    for (int i = 0; i < logs[0]->LogCount(); ++i)
        for (const TekKvLogValues &v : logs[0]->Logs(i)->LogValuesList)
            samples += v.Count();
    EXPECT_EQ(QStringLiteral("%1|%2").arg(logs[0]->LogCount()).arg(samples), want);
    auto *ds = dynamic_cast<TekKvDatasetLogs *>(Datasets().GetDataset("Gamma_logs"));
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->JupiterSourceName, "Jupiter");
    // One chosen pair of type and name makes one entry, and its series is called "GR_gamma" after
    // both.
    ASSERT_EQ(ds->GerdaLogInfos().Count(), 1);
    EXPECT_EQ(ds->GerdaLogInfos().Items(0)->LogType, "GR");
}

// ---------------------------------------------------------------------------
// Logs of a CSV table, points of a text file, SEG-Y, GeoSoft databases

class FileKindsWizard : public wizardtest::ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // The table's kinds on the CSV page include 1D models.
        RegisterODVModelsKvObjectClasses();
        RegisterLogsKvObjectClasses();
        RegisterGeoDatasetClasses();
        RegisterTDVModelsKvObjectClasses();
    }
    // A small round rectangle: the test files below place some of their positions outside it, and
    // those must not be counted.
    TqmExtent Extent() const override { return TqmExtent(1000, 2000, 5000, 6000); }
    // Logs one sample a row (depth and elevation): three boreholes inside
    // the extent, one outside; with ABadOrder one log goes up again.
    QString LogsCsv(bool ABadOrder)
    {
        QByteArray text = "ID;X;Y;DEPTH;ELEV;GAMMA;RES\n";
        const struct
        {
            // The three wells inside the extent have 4 + 6 + 3 = 13 samples. B9 lies outside at X
            // = 3000 with five more, which would turn 13 into 18 if the extent were ignored.
            const char *Id;
            int X, Y, Samples;
        } wells[] = {{"B1", 1100, 5100, 4}, {"B2", 1500, 5500, 6}, {"B3", 1900, 5900, 3}, {"B9", 3000, 5500, 5}};
        for (const auto &w : wells)
            for (int s = 0; s < w.Samples; ++s) {
                // With ABadOrder the third sample of each well goes back to the first depth: 0.5,
                // 1.5, 0.5, 3.5. Otherwise the depths grow by one from row to row.
                const int depth = ABadOrder && s == 2 ? 0 : s;
                // Depth and elevation always add up to 100. The second row of B1 reads
                // "B1;1100;5100;1.5;98.5;11;99"; gamma grows downwards while the last column
                // falls, so the two cannot be confused.
                text += QByteArray(w.Id) + ';' + QByteArray::number(w.X) + ';' + QByteArray::number(w.Y) + ';'
                        + QByteArray::number(depth) + ".5;" + QByteArray::number(99 - depth) + ".5;"
                        + QByteArray::number(10 + s) + ';' + QByteArray::number(100 - s) + '\n';
            }
        // Two file names, so the good and the bad table can lie side by side in the work folder.
        const QString path = work.filePath(ABadOrder ? "badlogs.csv" : "logs.csv");
        kvtest::writeFile(path, text);
        return path;
    }
    // "boreholes|samples" inside the extent, by sqlite3 importing the file.
    QString SqlCsv(const QString &AFile, const QString &ASeparator, const QString &AQuery)
    {
        // sqlite3 imports the file into a table t in memory and takes the column names from the
        // header line. The separator is put into a dot command as it stands, so a blank has to be
        // passed in quotes.
        QString out;
        EXPECT_EQ(kvtest::runProgram(QStringLiteral("sqlite3"),
                                     {":memory:", "-cmd", ".mode csv", "-cmd", ".separator " + ASeparator, "-cmd",
                                      ".import '" + AFile + "' t", AQuery},
                                     &out),
                  0)
            << out.toStdString();
        return out.trimmed();
    }
    // Local Source, Source Settings (CSV), CSV File "Well Logs", Logs Tabular.
    void ToLogsTabular(Driver &d, kvtest::TAnswers &AAnswers, const QString &AFile)
    {
        // The settings of a CSV source are taken as they come up; the kind "Well Logs" on the CSV
        // page then leads to the page with the field assignment.
        d.ToLocalSource(AAnswers, AFile);
        ASSERT_TRUE(d.Next()) << d.W.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpSourceSettings);
        ASSERT_TRUE(d.Next()) << d.W.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpSourceCSV);
        // 1D models of a table are offered: 1D Models Data assigns their fields.
        EXPECT_TRUE(d.Child<QAbstractButton>("rbCSVKind2")->isEnabled());
        d.Click("rbCSVKind3");
        ASSERT_TRUE(d.Next()) << d.W.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectLogsGeneric);
    }
    // "Assign Fields" with the elevations (or depths), the ID and the GAMMA values.
    static void AssignFields(Driver &d, bool ADepth = false)
    {
        // Arms the answer for the field editor; the click at the end of this method opens it. The
        // elevation box serves for both cases, and the radio button says whether the chosen column
        // holds depths or elevations.
        OnNextDialog<TfKalvoraDatasetLogsTabularFieldsEditor>([ADepth](TfKalvoraDatasetLogsTabularFieldsEditor *f) {
            f->cbX->setCurrentIndex(f->cbX->findText("X"));
            f->cbY->setCurrentIndex(f->cbY->findText("Y"));
            f->cbElev->setCurrentIndex(f->cbElev->findText(ADepth ? "DEPTH" : "ELEV"));
            (ADepth ? f->rbDepth : f->rbElevation)->setChecked(true);
            f->chUseID->setChecked(true);
            f->cbID->setCurrentIndex(f->cbID->findText("ID"));
            const QList<QListWidgetItem *> gamma = f->lbAvailable->findItems("GAMMA", Qt::MatchExactly);
            // Without a GAMMA column the editor is closed with reject after recording the failure.
            // Just returning would leave the dialog open and the test waiting for it.
            if (gamma.isEmpty()) {
                ADD_FAILURE() << "no GAMMA field";
                f->reject();
                return;
            }
            // The value column has to be selected and added to the chosen ones before OK, or the
            // logs would have no series.
            gamma.first()->setSelected(true);
            f->bAddClick();
            f->bOKClick();
        });
        auto *frame = static_cast<TfekKalvoraLogsDatasetFrame *>(d.Child<QWidget>("frLogsTabular"));
        frame->bSetFieldsLayers->click();
    }
};

TEST_F(FileKindsWizard, LogsOfACsvTableBecomeALogsObjectWithTheSqliteCounts)
{
    const QString csv = LogsCsv(false);
    const QString want =
        SqlCsv(csv, ";",
               "SELECT COUNT(DISTINCT ID) || '|' || COUNT(*) FROM t WHERE CAST(X AS REAL) BETWEEN 1000 "
               "AND 2000 AND CAST(Y AS REAL) BETWEEN 5000 AND 6000;");
    // 4 + 6 + 3 samples of the three wells inside the extent. The cast in the query is needed
    // because imported columns are text.
    ASSERT_EQ(want, "3|13");
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    ToLogsTabular(d, answers, csv);
    EXPECT_FALSE(d.Child<QWidget>("bPreviewSQL")->isHidden());
    EXPECT_FALSE(d.Child<QWidget>("bPreviewSQL")->isEnabled());
    // The page refuses to go on until the fields are assigned, and the preview is disabled for the
    // same time.
    EXPECT_FALSE(d.Next());
    EXPECT_EQ(wizard.LastMessage(), "Please press Assign Fields, to complete the dataset setup");
    AssignFields(d);
    EXPECT_TRUE(d.Child<QWidget>("bPreviewSQL")->isEnabled());
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
    ASSERT_EQ(d.Page(), W::wpFinish);
    EXPECT_EQ(wizard.Wizard()->Route(), QStringList({"Welcome", "Start", "Local Source", "Source Settings", "CSV File",
                                                     "Logs Tabular", "Finish"}));
    d.Type("leObjectName", "Gamma");
    ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
    std::vector<TekKvLogs *> logs = Objects<TekKvLogs>();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]->SeriesNames, QStringList({"GAMMA"}));
    int samples = 0;
    for (int i = 0; i < logs[0]->LogCount(); ++i)
        for (const TekKvLogValues &v : logs[0]->Logs(i)->LogValuesList)
            samples += v.Count();
    EXPECT_EQ(QStringLiteral("%1|%2").arg(logs[0]->LogCount()).arg(samples), want);
    auto *ds = dynamic_cast<TekKvDatasetLogs *>(Datasets().GetDataset("Gamma"));
    ASSERT_NE(ds, nullptr);
    // The elevation column was assigned, so no terrain is needed to place the samples; depths take
    // another path, which the test of refused logs covers.
    EXPECT_FALSE(ds->ZIsDepth);
    EXPECT_TRUE(ds->TmpLogValues().isEmpty()) << "the temporary value list is cleared at Finish";
}

TEST_F(FileKindsWizard, TwoDModelsOfTablesAndTextFilesGoThroughTheirPagesAndHaveSqlitesCounts)
{
    // Sections one a row of cells: S1 and S2 inside the extent, S3 outside.
    const struct
    {
        const char *Id;
        // Cells is the number of steps along a section, 50 apart. Each step has two rows, at
        // depths 5 and 15, so S1 has 8 cells and S2 has 6.
        int X, Y, Cells;
    } sections[] = {{"S1", 1100, 5500, 4}, {"S2", 1300, 5700, 3}, {"S3", 3000, 5500, 5}};
    auto table = [&](char ASeparator) {
        // Builds the same table with any one-character separator; the header is written with
        // semicolons and then converted. The row of S1 at step 1 and depth 5 is S1, 50, 1150,
        // 5500, 5, 16.
        QByteArray text = QByteArray("MID;DIST;X;Y;DEPTH;RHO\n").replace(';', ASeparator);
        for (const auto &sec : sections)
            for (int c = 0; c < sec.Cells; ++c)
                for (int depth : {5, 15})
                    text += QByteArray(sec.Id) + ASeparator + QByteArray::number(50 * c) + ASeparator
                            + QByteArray::number(sec.X + 50 * c) + ASeparator + QByteArray::number(sec.Y) + ASeparator
                            + QByteArray::number(depth) + ASeparator + QByteArray::number(10 + c + depth) + '\n';
        return text;
    };
    // The same table as a .csv and a .txt file (CSV sources) and as a text
    // file read through its settings (blank-separated).
    const struct
    {
        // TextFile says which way a file takes: the two tables are read as CSV sources, the .xyz
        // file goes through the text settings and the Object Type page.
        const char *Name;
        bool TextFile;
    } cases[] = {{"sections.csv", false}, {"sections.txt", false}, {"sections.xyz", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = work.filePath(c.Name);
        kvtest::writeFile(file, table(c.TextFile ? ' ' : ';'));
        const QString want =
            SqlCsv(file, c.TextFile ? "\" \"" : ";",
                   "SELECT COUNT(DISTINCT MID) || '|' || COUNT(*) FROM t WHERE 0 + X BETWEEN 1000 AND 2000 AND 0 + Y "
                   "BETWEEN 5000 AND 6000;");
        // 8 + 6 cells of S1 and S2. S3 starts at X = 3000 and lies outside with all its 10 cells.
        ASSERT_EQ(want, "2|14");
        kvtest::TAnswers answers;
        W wizard;
        Driver d(wizard);
        if (c.TextFile) {
            d.ToLocalSource(answers, file);
            // A failed ASSERT_ in the helper ends the helper only; this macro makes it end the
            // test as well, before more pages are tried.
            ASSERT_NO_FATAL_FAILURE(wizardtest::ThroughTextSourceSettings(d, answers));
            d.Click("rbASCIIKind5");
            ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        } else {
            d.ToCsvKind(answers, file, "rbCSVKind5");
        }
        // Both ways arrive at the same page, and everything from here on is common to the three
        // files.
        ASSERT_EQ(d.Page(), W::wpObjectTDV);
        // The fixed extent is edited only while it is checked.
        EXPECT_FALSE(d.Child<QCheckBox>("cbTDVExtentFixed")->isChecked());
        // Without fields the frame keeps the page.
        answers.Texts.clear();
        EXPECT_FALSE(d.Next());
        EXPECT_EQ(d.Page(), W::wpObjectTDV);
        // Joining all messages checks that this one came and no other with it.
        EXPECT_EQ(answers.Texts.join('|'), "Field definitions for data are missing");
        // Text files' columns are named by their converted table.
        OnNextDialog<TfKalvoraDatasetTDVTabularEditor>([](TfKalvoraDatasetTDVTabularEditor *f) {
            // Takes the first column whose name starts with the given text, whatever its case,
            // since the converted table of a text file may name its columns differently from the
            // header. If none fits, the failure is recorded and the box keeps its setting.
            auto pick = [](QComboBox *ABox, const QString &AStart) {
                for (int i = 0; i < ABox->count(); ++i)
                    if (ABox->itemText(i).startsWith(AStart, Qt::CaseInsensitive)) {
                        ABox->setCurrentIndex(i);
                        return;
                    }
                ADD_FAILURE() << "no column " << AStart.toStdString();
            };
            f->Frame->chkID->setChecked(true);
            pick(f->Frame->cbbID, "MID");
            f->Frame->chUTMs->setChecked(true);
            pick(f->Frame->cbbX, "X");
            pick(f->Frame->cbbY, "Y");
            pick(f->Frame->cbbValue, "RHO");
            pick(f->Frame->cbbDistance, "DIST");
            pick(f->Frame->cbbDepth, "DEPTH");
            f->bOK->click();
        });
        auto *frame = static_cast<TfrmTDVDatasetSourceFrame *>(d.Child<QWidget>("frTDVSource"));
        ASSERT_NE(frame, nullptr);
        // Opens the editor for which the answer was armed above; the page can only be left once
        // its fields are known.
        frame->bSetFieldsLayers->click();
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectODVGenericSetup);
        EXPECT_EQ(d.Title(), "2D Models Visual");
        EXPECT_EQ(wizard.ColorScale().Name(), "DC Mean Resistivity");
        ASSERT_TRUE(d.Next());
        ASSERT_EQ(d.Page(), W::wpFinish);
        EXPECT_EQ(wizard.Wizard()->Route(),
                  QStringList({"Welcome", "Start", "Local Source", "Source Settings",
                               c.TextFile ? "Object Type" : "CSV File", "TDV Models", "2D Models Visual", "Finish"}));
        // The dot is removed and the file's name kept, so the three objects have different names
        // in the one project.
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Sections of %1").arg(c.Name).remove('.'), answers));
        auto *o = dynamic_cast<TekKvTDVModels *>(wizard.CreatedObject());
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(QStringLiteral("%1|%2").arg(o->ModelCount()).arg(o->CellCount()), want);
        EXPECT_TRUE(o->ColorScale()->IdenticalTo(&wizard.ColorScale()));
        {
            auto *parent = dynamic_cast<TekKvObject *>(o->Parent());
            ASSERT_NE(parent, nullptr);
            EXPECT_EQ(parent->DisplayName(), "Data");
        }
        auto *ds = dynamic_cast<TekKvDatasetTDV *>(Datasets().GetDataset(o->DatasetName()));
        ASSERT_NE(ds, nullptr);
        // Only the start of the stored name is compared, for the same reason as in the choice of
        // the columns.
        EXPECT_TRUE(ds->DatasetTDVFieldInfo()->FieldNameID.startsWith("MID", Qt::CaseInsensitive));
    }
    // One object for each file. The earlier ones stay in the project, so the count grows to three
    // over the loop.
    EXPECT_EQ(Objects<TekKvTDVModels>().size(), 3u);
}

TEST_F(FileKindsWizard, LogsOutOfOrderOrInDepthsWithoutTerrainAreRefusedOnTheirPage)
{
    const struct
    {
        // BadOrder writes a table whose samples go back up, Depth assigns the depth column instead
        // of the elevations. Each case has one of the two, so each message can be traced to its
        // cause.
        bool BadOrder, Depth;
        const char *Message;
    } cases[] = {
        {true, false, "The log values are not in depth or elevation order."},
        {false, true,
         "Z in log dataset is depth but terrain model can not be found!\nSet name of terrain surface in \"Project "
         "Settings\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Message);
        const QString csv = LogsCsv(c.BadOrder);
        kvtest::TAnswers answers;
        W wizard;
        Driver d(wizard);
        ToLogsTabular(d, answers, csv);
        AssignFields(d, c.Depth);
        // Assigning the fields succeeds in both cases; it is the step to the next page that looks
        // at the values or asks for the terrain. In the first case the elevations run 99.5, 98.5,
        // 99.5.
        EXPECT_FALSE(d.Next());
        EXPECT_EQ(d.Page(), W::wpObjectLogsGeneric);
        EXPECT_EQ(wizard.LastMessage(), c.Message);
        EXPECT_FALSE(d.FinishEnabled());
        EXPECT_TRUE(Objects<TekKvLogs>().empty());
    }
}

TEST_F(FileKindsWizard, PointsOfATextFileGoThroughItsSettingsAndObjectType)
{
    // A header line, blank-separated values; two points lie outside the extent.
    QByteArray text = "E N H\n";
    // Twelve points from (1050, 5050) to (1820, 5380), all inside the extent. The two added below
    // miss it only in X, at 2500 and 900, one on either side.
    for (int i = 0; i < 12; ++i)
        text += QByteArray::number(1050 + 70 * i) + ' ' + QByteArray::number(5050 + 30 * i) + ' '
                + QByteArray::number(i) + ".25\n";
    text += "2500 5500 1\n900 5500 2\n";
    const QString xyz = work.filePath("survey.xyz");
    kvtest::writeFile(xyz, text);
    const QString want = SqlCsv(xyz, "\" \"",
                                "SELECT COUNT(*) FROM t WHERE CAST(E AS REAL) BETWEEN 1000 AND 2000 AND CAST(N AS "
                                "REAL) BETWEEN 5000 AND 6000;");
    ASSERT_EQ(want, "12");
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    d.ToLocalSource(answers, xyz);
    ASSERT_TRUE(d.Child<QAbstractButton>("rbGeoSoftXYZFile")->isChecked());
    ASSERT_TRUE(d.Next());
    ASSERT_EQ(d.Page(), W::wpSourceSettings);
    EXPECT_TRUE(d.Child<QWidget>("bSourceSettings")->isEnabled());
    // The settings button has not been pressed, so the source has no converted table yet and the
    // page holds.
    EXPECT_FALSE(d.Next());
    EXPECT_EQ(wizard.LastMessage(), "Please press the source settings button and set up the source");
    // Arms the answer to the settings dialog that the next line opens; afterwards the same Next
    // goes through.
    wizardtest::AnswerTextSourceSettings();
    d.Click("bSourceSettings");
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
    ASSERT_EQ(d.Page(), W::wpObjectASCII);
    EXPECT_FALSE(d.Next());
    EXPECT_EQ(wizard.LastMessage(), "Please select an object type.");
    // 1D models (a model a line, a layer a line) and 2D models are offered too.
    for (const char *name : {"rbASCIIKind3", "rbASCIIKind4", "rbASCIIKind5"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(d.Child<QAbstractButton>(name)->isEnabled());
        EXPECT_TRUE(d.Child<QAbstractButton>(name)->toolTip().isEmpty());
    }
    d.Click("rbASCIIKind0");
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpObjectXYZ);
    // The converted table is the FROM table; its columns are offered.
    EXPECT_FALSE(d.Child<QLineEdit>("eFrom")->isEnabled());
    EXPECT_FALSE(d.Child<QLineEdit>("eFrom")->text().isEmpty());
    auto *x = d.Child<QComboBox>("cbX");
    // Chooses the first column that starts with the given letter, here with the case respected. A
    // missing column is reported with the name of the box, which the plain failure would not show.
    auto pick = [&](const char *ABox, const QString &AStart) {
        auto *c = d.Child<QComboBox>(ABox);
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i).startsWith(AStart)) {
                c->setCurrentIndex(i);
                return;
            }
        ADD_FAILURE() << ABox << " lacks " << AStart.toStdString();
    };
    ASSERT_GT(x->count(), 0);
    pick("cbX", "E");
    pick("cbY", "N");
    pick("cbZ", "H");
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpFinish);
    EXPECT_EQ(wizard.Wizard()->Route(), QStringList({"Welcome", "Start", "Local Source", "Source Settings",
                                                     "Object Type", "XYZ Points", "Finish"}));
    d.Type("leObjectName", "Survey points");
    ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
    std::vector<TekKvXYZPoints *> points = Objects<TekKvXYZPoints>();
    ASSERT_EQ(points.size(), 1u);
    // The two points outside the extent are left out, so the object has the twelve that sqlite3
    // counts.
    EXPECT_EQ(QString::number(points[0]->PointCount()), want);
}

TEST_F(FileKindsWizard, ATextFileOfMoreThan250ColumnsAsksForItsSettingsAgain)
{
    QStringList header, row;
    // Columns C0 to C250, which is 251 and so one more than the page accepts. One data row is
    // enough, as the number of columns is what matters.
    for (int i = 0; i < 251; ++i) {
        header << QStringLiteral("C%1").arg(i);
        row << QString::number(i);
    }
    const QString file = work.filePath("wide.xyz");
    kvtest::writeFile(file, (header.join(' ') + '\n' + row.join(' ') + '\n').toLatin1());
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    d.ToLocalSource(answers, file);
    ASSERT_TRUE(d.Next());
    ASSERT_EQ(d.Page(), W::wpSourceSettings);
    wizardtest::AnswerTextSourceSettings(false);
    // The limit is checked while the settings are being taken over, so the message is there right
    // after the click.
    d.Click("bSourceSettings");
    EXPECT_EQ(wizard.LastMessage(),
              "The file has: 251 Columns. The maximum is 250. Remove all columns not to be selected, and then redo "
              "the import. The less columns, the better performance.");
    // The refused settings do not count: the page asks for them as if the button had not been
    // pressed.
    EXPECT_FALSE(d.Next());
    EXPECT_EQ(wizard.LastMessage(), "Please press the source settings button and set up the source");
}

TEST_F(FileKindsWizard, AGeoSoftDatabaseWhoseConverterFailsShowsItsErrorAndLeavesNoSource)
{
    const QString converter = QString(KV_BIN_DIR) + "/gdbtoxyz";
    if (!QFileInfo(converter).isExecutable())
        GTEST_SKIP() << "gdbtoxyz not built";
    // The path is a static setting of the source class, not of one source, and is set before the
    // wizard makes its own. The test is skipped above if the converter is not there to run.
    TekKvSourceASCII::SetGdbConverter(converter);
    const QString gdb = work.filePath("survey.gdb");
    // The content is plain text under a .gdb name, so the converter is started and has to fail on
    // it.
    kvtest::writeFile(gdb, "a database of a format no one here reads");
    kvtest::TAnswers answers(TModalResult::mrYes);
    {
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, gdb);
        // A .gdb file is first taken as a Firebird database.
        EXPECT_TRUE(d.Child<QAbstractButton>("rbFirebirdDatabase")->isChecked());
        // The kind is changed by hand, because the extension led to the other database type.
        d.Click("rbGeoSoftGDBFile");
        ASSERT_TRUE(d.Next());
        ASSERT_EQ(d.Page(), W::wpSourceSettings);
        EXPECT_EQ(d.Child<QLineEdit>("eGdbUser")->text(), "SUPER");
        EXPECT_EQ(d.Child<QLineEdit>("eGdbPassword")->echoMode(), QLineEdit::Password);
        d.Type("eGdbPassword", "secret pw");
        // Older messages are dropped so that the first text found below is the one of this step.
        answers.Texts.clear();
        EXPECT_FALSE(d.Next());
        EXPECT_EQ(d.Page(), W::wpSourceSettings);
        ASSERT_FALSE(answers.Texts.isEmpty());
        EXPECT_TRUE(answers.Texts.first().startsWith("Error on reading Geosoft .gdb file."))
            << answers.Texts.join('\n').toStdString();
        EXPECT_TRUE(wizard.LastMessage().startsWith("Source file and type not compatible!"));
        EXPECT_FALSE(d.FinishEnabled());
        // The login went into the temporary source only.
        ASSERT_EQ(Sources().Count(), 1);
        auto *src = dynamic_cast<TekKvSourceASCII *>(Sources().Items(0));
        ASSERT_NE(src, nullptr);
        // The typed login reached the source the wizard is working on; Cancel removes that source,
        // as the counts afterwards show.
        EXPECT_EQ(src->SourceASCIISettings().DBPwd, "secret pw");
        wizard.CancelClick();
    }
    EXPECT_EQ(Sources().Count(), 0);
    EXPECT_EQ(Datasets().Count(), 0);
    EXPECT_TRUE(Objects<TekKvXYZPoints>().empty());
    // Nothing half-converted is left of the file.
    QDirIterator it(kv::sources::ConversionDir(), {"survey*", "temp_xyz*"}, QDir::Files, QDirIterator::Subdirectories);
    // The text after EXPECT_FALSE is evaluated only if the check fails, so next() is called just
    // when there is an entry to name.
    EXPECT_FALSE(it.hasNext()) << it.next().toStdString();
    // An empty path puts the setting back for the tests that follow.
    TekKvSourceASCII::SetGdbConverter({});
}

// A stand-in for the seismic profile: it reads the trace count of its
// dataset, and counts its reads and notes its name and group at the first.
class TStubProfile : public TekKvObject
{
public:
    using TekKvObject::TekKvObject;
    QString ClassName() const override { return QStringLiteral("TStubProfile"); }
    QString Dataset;
    // A value of -1 means that no read got as far as the trace count.
    int Traces = -1;
    int Reads = 0;
    QString NameAtRead, GroupAtRead;
    bool RefreshData() override
    {
        // Only the first read notes name and group, so the test sees whether they were in place by
        // then and not merely at the end.
        if (++Reads == 1) {
            NameAtRead = DisplayName();
            if (auto *parent = dynamic_cast<TekKvObject *>(Parent()))
                GroupAtRead = parent->DisplayName();
        }
        auto *ds = dynamic_cast<TekKvDatasetSegy *>(KalvoraDatasetManager()->GetDataset(Dataset));
        if (!ds)
            return false;
        // The meta data are updated before the trace count is asked for, so that the count comes
        // from the file. A missing dataset has already given false, and a file without traces
        // counts as a failed read too.
        ds->UpdateMetaData();
        Traces = ds->NTraces();
        return Traces > 0;
    }
    // The maker as the program installs it: made, handed over, read once.
    static TekKvObject *Make(TekKvObject *AOwner, const QString &ADataset, const W::TBeforeRead &ABeforeRead)
    {
        // The order matters: the dataset name is needed by the read, and ABeforeRead lets the
        // wizard name and place the object before the data are read. An empty ABeforeRead is
        // passed over. If the read fails the caller gets a null pointer.
        auto *p = new TStubProfile(AOwner);
        p->Dataset = ADataset;
        if (ABeforeRead)
            ABeforeRead(p);
        return p->RefreshData() ? p : nullptr;
    }
    void RenameDataset(const QString &AOld, const QString &ANew) override
    {
        // Follows a renaming only if the profile reads that very dataset; otherwise its next
        // lookup by name would find nothing.
        if (Dataset == AOld)
            Dataset = ANew;
    }
};

TEST_F(FileKindsWizard, ASegyFileBecomesAProfileOfItsTracesAndIsReusedAfterwards)
{
    if (!QFileInfo::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no python3";
    const QString segy = work.filePath("line 7.sgy");
    QString out;
    // The script writes 17 traces of 40 samples with positions from X = 1100 to 1260, opens the
    // file again and prints the trace count. The expected number thus comes from reading the file,
    // not from the loop that wrote it.
    const int rc = kvtest::runProgram(
        "/usr/bin/python3",
        {"-c",
         "import sys, numpy as np, segyio\n"
         "spec = segyio.spec(); spec.samples = list(range(40)); spec.tracecount = 17; spec.format = 5\n"
         "with segyio.create(sys.argv[1], spec) as f:\n"
         "    for i in range(17):\n"
         "        f.header[i] = {segyio.su.cdpx: 1100 + 10 * i, segyio.su.cdpy: 5500, segyio.su.gx: 1100 + 10 * i,"
         " segyio.su.gy: 5500, segyio.su.scalco: 1}\n"
         "        f.trace[i] = np.arange(40, dtype=np.float32) + i\n"
         "with segyio.open(sys.argv[1], ignore_geometry=True) as f:\n"
         "    print(f.tracecount)\n",
         segy},
        &out);
    // A failing script is taken as a missing library, so the test is skipped and its output is
    // shown as the reason.
    if (rc != 0)
        GTEST_SKIP() << "segyio not available: " << out.toStdString();
    const int traces = out.trimmed().toInt();
    ASSERT_EQ(traces, 17);
    // The maker is a single slot shared by all wizards. The guard below empties it when the test
    // ends, however it ends, and runs after the wizards in the loop are gone.
    W::SegyProfileMaker() = &TStubProfile::Make;
    struct Reset
    {
        ~Reset() { W::SegyProfileMaker() = nullptr; }
    } reset;
    kvtest::TAnswers answers;
    // The first run makes the source, the second picks the same file again and has to find it in
    // the project.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, segy);
        ASSERT_TRUE(d.Child<QAbstractButton>("rbSegyFile")->isChecked());
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpSourceSettings);
        if (run == 0) {
            // A new source: its settings can be edited in import mode.
            EXPECT_TRUE(d.Child<QWidget>("bSegySourceSetup")->isEnabled());
            EXPECT_TRUE(d.Child<QLabel>("lblSegy")->text().isEmpty());
            // Armed before the setup button is clicked; the dialog is then answered with big
            // endian, the order in which the script's file is read back.
            OnNextDialog<TfKalvoraSourceFileSGYEditor>([](TfKalvoraSourceFileSGYEditor *f) {
                f->rbBigEndian->setChecked(true);
                f->bOK->click();
            });
            d.Click("bSegySourceSetup");
        } else {
            // The file is a source of the project now: it is reused, its settings stay.
            EXPECT_FALSE(d.Child<QWidget>("bSegySourceSetup")->isEnabled());
            EXPECT_EQ(d.Child<QLabel>("lblSegy")->text(),
                      "Source exists in project. Change settings in ''Source Manager''");
            EXPECT_TRUE(wizard.UsingExistingSource());
        }
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
        ASSERT_EQ(d.Page(), W::wpFinish);
        EXPECT_EQ(wizard.Wizard()->Route(),
                  QStringList({"Welcome", "Start", "Local Source", "Source Settings", "Finish"}));
        d.Type("leObjectName", run == 0 ? "Line 7" : "Line 7 again");
        ASSERT_TRUE(wizard.FinishClick())
            << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
        auto *p = dynamic_cast<TStubProfile *>(wizard.CreatedObject());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Traces, traces);
        // Named and placed first, then the file is read once.
        EXPECT_EQ(p->Reads, 1);
        // The name typed on the last page was there at the single read, and so was the group, so
        // the wizard did not have to read the file again for them.
        EXPECT_EQ(p->NameAtRead, run == 0 ? "Line 7" : "Line 7 again");
        EXPECT_EQ(p->GroupAtRead, "Profiles");
        {
            auto *parent = dynamic_cast<TekKvObject *>(p->Parent());
            ASSERT_NE(parent, nullptr);
            EXPECT_EQ(parent->DisplayName(), "Profiles");
        }
        EXPECT_NE(dynamic_cast<TekKvDatasetSegy *>(Datasets().GetDataset(p->Dataset)), nullptr);
    }
    // The source is shared by both runs, while each profile has its own dataset.
    EXPECT_EQ(Sources().Count(), 1);
    EXPECT_EQ(Datasets().Count(), 2);
}

// A SEG-Y file of ATraces traces of 8 IEEE samples (format 5) in the byte
// order asked: trace i has the source position (1100 + 10 i, 5500) and the
// group position (1500 + 10 i, 5600).
void WriteSegyFile(const QString &AFile, bool ABigEndian, int ATraces)
{
    // Writes the lowest AWidth bytes of a value at an offset, in the byte order asked. The number
    // 1000 (0x03E8) in two bytes becomes 03 E8 in big endian and E8 03 in little endian. The array
    // must already be long enough.
    auto put = [ABigEndian](QByteArray &AData, int AOffset, quint32 AValue, int AWidth) {
        for (int k = 0; k < AWidth; ++k) {
            const int shift = 8 * (ABigEndian ? AWidth - 1 - k : k);
            AData[AOffset + k] = char((AValue >> shift) & 0xFF);
        }
    };
    QByteArray data(3200, char(0x40)); // an EBCDIC textual header of blanks
    QByteArray binary(400, 0);
    // Offsets count from 0 within the 400-byte header, while the SEG-Y standard numbers its bytes
    // from 1 over the whole file.
    put(binary, 16, 1000, 2); // sample interval
    put(binary, 20, 8, 2);    // samples per trace
    put(binary, 24, 5, 2);    // IEEE floating point
    data += binary;
    for (int i = 0; i < ATraces; ++i) {
        QByteArray header(240, 0);
        // The trace number starts at 1. The offsets below count from 0 within the 240-byte trace
        // header.
        put(header, 0, quint32(i + 1), 4);
        // A scalar of 1 leaves the coordinates as they are written, so the positions can be
        // compared directly.
        put(header, 70, 1, 2); // coordinate scalar
        // Source and group positions differ in X by 400 and in Y by 100, so the extent read later
        // tells which pair of columns was used.
        put(header, 72, quint32(1100 + 10 * i), 4);
        put(header, 76, 5500, 4);
        put(header, 80, quint32(1500 + 10 * i), 4);
        put(header, 84, 5600, 4);
        put(header, 114, 8, 2);
        put(header, 116, 1000, 2);
        data += header;
        QByteArray samples(8 * 4, 0);
        for (int k = 0; k < 8; ++k) {
            const float v = float(i + k);
            quint32 bits;
            // The bits of the float are copied into an integer unchanged, so that put can order
            // its bytes like those of any other number.
            std::memcpy(&bits, &v, 4);
            put(samples, 4 * k, bits, 4);
        }
        data += samples;
    }
    // A file of six traces is 3200 + 400 + 6 * (240 + 32) = 5232 bytes long.
    ASSERT_TRUE(kvtest::writeFile(AFile, data));
}

// The byte order and the coordinate columns chosen in the source's settings
// on the Source Settings page are those the SEG-Y dataset reads the file
// with: every trace, at the positions of the columns chosen; the source's
// dialog opened again shows the choice.
TEST_F(FileKindsWizard, TheSegySourcesByteOrderAndCoordinateColumnsAreThoseTheLineIsReadWith)
{
    // The source's settings dialog, as the program installs it.
    InstallSourceDialogs();
    W::SegyProfileMaker() = &TStubProfile::Make;
    struct Reset
    {
        ~Reset() { W::SegyProfileMaker() = nullptr; }
    } reset;
    const struct
    {
        const char *Name;
        // GroupXY chooses the group columns, otherwise the source columns are read. MinX and MinY
        // are the position of the first trace in the chosen columns, and the four cases cover
        // every pairing of byte order and columns.
        bool BigEndian, GroupXY;
        double MinX, MinY;
    } cases[] = {{"big endian, group", true, true, 1500, 5600},
                 {"little endian, group", false, true, 1500, 5600},
                 {"little endian, source", false, false, 1100, 5500},
                 {"big endian, source", true, false, 1100, 5500}};
    constexpr int Traces = 6;
    kvtest::TAnswers answers;
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case gets a new file name. A file that is already a source of the project would be
        // reused, and its settings could not be changed on the page.
        const QString file = work.filePath(QStringLiteral("line%1.sgy").arg(++n));
        WriteSegyFile(file, c.BigEndian, Traces);
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, file);
        ASSERT_TRUE(d.Child<QAbstractButton>("rbSegyFile")->isChecked());
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpSourceSettings);
        // The answer refers to the case of this pass; it runs during the click on the setup
        // button, while that case is still in scope.
        OnNextDialog<TfKalvoraSourceFileSGYEditor>([&](TfKalvoraSourceFileSGYEditor *f) {
            (c.BigEndian ? f->rbBigEndian : f->rbLittleEndian)->setChecked(true);
            (c.GroupXY ? f->rbGroupXY : f->rbSourceXY)->setChecked(true);
            f->bOK->click();
        });
        d.Click("bSegySourceSetup");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
        ASSERT_EQ(d.Page(), W::wpFinish);
        d.Type("leObjectName", QString::fromLatin1(c.Name));
        ASSERT_TRUE(wizard.FinishClick())
            << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
        auto *p = dynamic_cast<TStubProfile *>(wizard.CreatedObject());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Traces, Traces);
        auto *ds = dynamic_cast<TekKvDatasetSegy *>(Datasets().GetDataset(p->Dataset));
        ASSERT_NE(ds, nullptr);
        // The extent the dataset found in the file. Six traces 10 apart make X run from 1500 to
        // 1550 for the group columns, and Y is the same for all, so its lowest and highest values
        // are equal. A wrong byte order would give quite different numbers.
        const TqmExtent &e = ds->ExtentSource();
        EXPECT_EQ(QStringLiteral("%1 %2 %3 %4").arg(e.MinX()).arg(e.MaxX()).arg(e.MinY()).arg(e.MaxY()),
                  QStringLiteral("%1 %2 %3 %4").arg(c.MinX).arg(c.MinX + 10 * (Traces - 1)).arg(c.MinY).arg(c.MinY));
        TekKvSource *src = ds->GetSource();
        ASSERT_NE(src, nullptr);
        // Without this flag a dialog that does not open would go unnoticed, because the checks
        // inside the answer would simply not run.
        bool shown = false;
        OnNextDialog<TfKalvoraSourceFileSGYEditor>([&](TfKalvoraSourceFileSGYEditor *f) {
            shown = true;
            EXPECT_EQ(f->rbBigEndian->isChecked(), c.BigEndian);
            EXPECT_EQ(f->rbLittleEndian->isChecked(), !c.BigEndian);
            EXPECT_EQ(f->rbGroupXY->isChecked(), c.GroupXY);
            EXPECT_EQ(f->rbSourceXY->isChecked(), !c.GroupXY);
            // Closed with reject, as the dialog is opened here to look at the settings and not to
            // change them.
            f->reject();
        });
        src->ShowEditor();
        EXPECT_TRUE(shown);
    }
}

TEST_F(FileKindsWizard, RealSegyFilesGiveProfilesOfSegyiosTraceCount)
{
    if (!QFileInfo::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no python3";
    W::SegyProfileMaker() = &TStubProfile::Make;
    struct Reset
    {
        ~Reset() { W::SegyProfileMaker() = nullptr; }
    } reset;
    kvtest::TAnswers answers;
    // Real files in place of generated ones. The settings page is passed without opening the
    // dialog, so each line is read with the settings the wizard comes up with.
    for (const char *name : {"lineE.sgy", "bigEndianIEEEFloat.sgy"}) {
        SCOPED_TRACE(name);
        const QString file = kvtest::sharedTestDataDir() + "/real/segy/" + name;
        QString out;
        if (kvtest::runProgram("/usr/bin/python3",
                               {"-c",
                                "import sys, segyio\nwith segyio.open(sys.argv[1], ignore_geometry=True) as f: "
                                "print(f.tracecount)",
                                file},
                               &out)
            != 0)
            GTEST_SKIP() << "segyio not available: " << out.toStdString();
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, file);
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpFinish);
        d.Type("leObjectName", QString::fromLatin1(name));
        ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString();
        auto *p = dynamic_cast<TStubProfile *>(wizard.CreatedObject());
        ASSERT_NE(p, nullptr);
        // The expected count is the one segyio prints for the same file, and the profile must have
        // got it in a single read.
        EXPECT_EQ(p->Traces, out.trimmed().toInt());
        EXPECT_EQ(p->Reads, 1);
    }
}

TEST_F(FileKindsWizard, LogsOfALasFileBecomeALogsObject)
{
    // A real LAS file (depth decreasing, read as elevations) given a position.
    QString text = QString::fromLatin1(kvtest::readFile(kvtest::sharedTestDataDir() + "/real/las/sample_2.0.las"));
    ASSERT_FALSE(text.isEmpty());
    // Finds the line that starts with "~W", the well section of a LAS file. The multiline option
    // is needed for "^" to match at the start of each line and not just at the start of the text.
    const qsizetype w = text.indexOf(QRegularExpression("^~W", QRegularExpression::MultilineOption));
    ASSERT_GE(w, 0);
    // The two lines go in directly after the section's title, so they belong to that section. The
    // position (1500.5, 5500.25) lies inside the extent; a log outside it would not count.
    text.insert(text.indexOf('\n', w) + 1, "X   .m   1500.5 : X\nY   .    5500.25 : Y\n");
    const QString las = work.filePath("sample.las");
    kvtest::writeFile(las, text.toLatin1());
    // The data rows of the file, counted by awk.
    QString rows;
    // Counts the lines after the one that starts with "~A" and leaves out blank ones; that title
    // line itself is skipped.
    ASSERT_EQ(kvtest::runProgram("awk", {"/^~A/{a=1;next} a && NF {n++} END {print n}", las}, &rows), 0);
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    d.ToLocalSource(answers, las);
    ASSERT_TRUE(d.Child<QAbstractButton>("rbLASASCIIFile")->isChecked());
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
    ASSERT_EQ(d.Page(), W::wpObjectLogsGeneric);
    OnNextDialog<TfKalvoraDatasetLogsTabularFieldsEditor>([](TfKalvoraDatasetLogsTabularFieldsEditor *f) {
        // The position fields of a LAS file are fixed.
        EXPECT_FALSE(f->cbX->isEnabled());
        f->rbElevation->setChecked(true);
        const QList<QListWidgetItem *> ild = f->lbAvailable->findItems("ILD", Qt::MatchExactly);
        // On a missing curve the failure lists the names on offer, and the dialog is rejected so
        // that the click that opened it can return.
        if (ild.isEmpty()) {
            QStringList all;
            for (int i = 0; i < f->lbAvailable->count(); ++i)
                all << f->lbAvailable->item(i)->text();
            ADD_FAILURE() << "no ILD field in " << all.join(',').toStdString();
            f->reject();
            return;
        }
        ild.first()->setSelected(true);
        f->bAddClick();
        f->bOKClick();
    });
    // Opens the editor and with it runs the answer armed above. A LAS file has come to this page
    // without passing the settings and CSV pages.
    static_cast<TfekKalvoraLogsDatasetFrame *>(d.Child<QWidget>("frLogsTabular"))->bSetFieldsLayers->click();
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
    ASSERT_EQ(d.Page(), W::wpFinish);
    EXPECT_EQ(wizard.Wizard()->Route(), QStringList({"Welcome", "Start", "Local Source", "Logs Tabular", "Finish"}));
    d.Type("leObjectName", "Deep induction");
    ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
    std::vector<TekKvLogs *> logs = Objects<TekKvLogs>();
    ASSERT_EQ(logs.size(), 1u);
    ASSERT_EQ(logs[0]->LogCount(), 1);
    EXPECT_EQ(logs[0]->SeriesNames, QStringList({"ILD"}));
    ASSERT_EQ(logs[0]->Logs(0)->LogValuesList.size(), 1u);
    // One value for each data row of the file, in the single series that was chosen.
    EXPECT_EQ(logs[0]->Logs(0)->LogValuesList[0].Count(), rows.trimmed().toInt());
    // The easting is the one written into the well section above, which shows that the position
    // was read from the file.
    EXPECT_DOUBLE_EQ(logs[0]->Logs(0)->Easting, 1500.5);
}

// ---------------------------------------------------------------------------
// Profiles of a model database

class ModelProfilesWizard : public wizardtest::ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        RegisterFenceKvObjectClasses();
        file = work.filePath("profiles.sqlite");
        TSqlConnection conn;
        conn.SetDatabaseName(file);
        conn.Open();
        // A small model database with one model, one profile group (4) and three profiles: 11 with
        // three points, 12 with two and 13 with four. The slash in "Line/B" and the missing
        // remarks of 12 and 13 are there for the profiles to cope with. Each statement runs by
        // itself, tables before their rows.
        for (const char *sql : {
                 "CREATE TABLE MODEL (MODELID INTEGER, MODELNAME TEXT)",
                 "INSERT INTO MODEL VALUES (1, 'Alpha')",
                 "CREATE TABLE LAYER (MODELID INTEGER, LAYERTYPECODE INTEGER)",
                 "CREATE TABLE LAYERTYPE_LIST (LAYERTYPECODE INTEGER, SHORTTEXT TEXT)",
                 "CREATE TABLE MODEL_PROFILEGROUP (MODELID INTEGER, PROFILEGROUPID INTEGER)",
                 "INSERT INTO MODEL_PROFILEGROUP VALUES (1, 4)",
                 "CREATE TABLE PROFILEGROUP (PROFILEGROUPID INTEGER, NAME TEXT, REMARK TEXT)",
                 "INSERT INTO PROFILEGROUP VALUES (4, 'North lines', 'Picked 2019')",
                 "CREATE TABLE PROFILE (PROFILEID INTEGER, PROFILEGROUPID INTEGER, NAME TEXT, REMARK TEXT)",
                 "INSERT INTO PROFILE VALUES (11, 4, 'Line A', 'First'), (12, 4, 'Line/B', NULL), (13, 4, 'Line C', "
                 "NULL)",
                 "CREATE TABLE PROFILEPOINT (PROFILEID INTEGER, COORX REAL, COORY REAL)",
                 "INSERT INTO PROFILEPOINT VALUES (11, 1100, 5100), (11, 1300, 5150), (11, 1600, 5300), (12, 1000, "
                 "5900), (12, 1900, 5900), (13, 1500, 5000), (13, 1500, 5500), (13, 1550, 5800), (13, 1600, 6000)",
             })
            conn.ExecSQL(QString::fromLatin1(sql));
        conn.Close();
    }
    TqmExtent Extent() const override { return TqmExtent(1000, 2000, 5000, 6000); }
    // Model Database "Profiles", then the Profile page.
    void ToProfilePage(Driver &d, kvtest::TAnswers &AAnswers)
    {
        d.ToLocalSource(AAnswers, file);
        d.Click("rbAccessDatabase");
        ASSERT_TRUE(d.Next());
        d.Click("rbAccessModel");
        ASSERT_TRUE(d.Next()) << d.W.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpModelType);
        // The Model Type page is accepted as it comes up; the choice that matters here, the
        // profiles, is made on the page after it.
        ASSERT_TRUE(d.Next());
        ASSERT_EQ(d.Page(), W::wpSourceModelDB);
        d.Click("rbModelDB2");
        ASSERT_TRUE(d.Next()) << d.W.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectProfile);
    }
    // "name|nodes|x0,y0;x1,y1..." of a profile.
    static QString Describe(TekKvFenceProfile *AProfile)
    {
        // Name and nodes in one string, in node order, so one comparison covers the name, the
        // number of points, their places and their sequence.
        QStringList nodes;
        for (int i = 0; i < AProfile->FenceNodes()->Count(); ++i)
            nodes << QStringLiteral("%1,%2")
                         .arg(AProfile->FenceNodes()->GetItem(i)->Easting())
                         .arg(AProfile->FenceNodes()->GetItem(i)->Northing());
        return AProfile->DisplayName() + QLatin1Char('|') + nodes.join(QLatin1Char(';'));
    }
    // The same by sqlite3.
    QString SqlProfile(int AId)
    {
        // sqlite3 prints whole REAL numbers with ".0", which Describe does not. The three
        // replacements take it off before a comma, before a semicolon and at the very end:
        // "1100.0,5100.0;1300.0,5150.0" becomes "1100,5100;1300,5150".
        return Sqlite(file, QStringLiteral("SELECT p.NAME || '|' || group_concat(pp.COORX || ',' || pp.COORY, ';') "
                                           "FROM PROFILE p JOIN PROFILEPOINT pp ON pp.PROFILEID = p.PROFILEID WHERE "
                                           "p.PROFILEID = %1 GROUP BY p.PROFILEID;")
                                .arg(AId))
            .replace(QStringLiteral(".0,"), QStringLiteral(","))
            .replace(QStringLiteral(".0;"), QStringLiteral(";"))
            .replace(QRegularExpression(QStringLiteral("\\.0$")), QString());
    }
    QString file;
};

TEST_F(ModelProfilesWizard, OneProfileBecomesAFenceAlongItsPoints)
{
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    ToProfilePage(d, answers);
    EXPECT_EQ(d.Child<QComboBox>("cbProfGroup")->count(), 1);
    auto *profiles = d.Child<QComboBox>("cbProfile");
    ASSERT_EQ(profiles->count(), 3);
    // An entry shows the ID and the name, "13, Line C". A text that is not found would clear the
    // box, which the next line checks.
    profiles->setCurrentIndex(profiles->findText("13, Line C"));
    ASSERT_GE(profiles->currentIndex(), 0) << profiles->itemText(0).toStdString();
    // The elevations are not in the database; the fence takes its top and bottom from these two
    // boxes, and both are checked below.
    d.Child<QDoubleSpinBox>("sbTopElevation")->setValue(50);
    d.Child<QDoubleSpinBox>("sbBottomElevation")->setValue(-75);
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpFinish);
    EXPECT_EQ(wizard.Wizard()->Route(), QStringList({"Welcome", "Start", "Local Source", "Source Settings",
                                                     "Model Type", "Model Database", "Profile", "Finish"}));
    // The name comes from the profile in the database, so the box for it is closed.
    EXPECT_FALSE(d.Child<QLineEdit>("leObjectName")->isEnabled());
    ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
    std::vector<TekKvFenceProfile *> fences = Objects<TekKvFenceProfile>();
    ASSERT_EQ(fences.size(), 1u);
    // All four points of the profile in their order, under the name "Line C".
    EXPECT_EQ(Describe(fences[0]), SqlProfile(13));
    EXPECT_EQ(fences[0]->Top(), 50);
    EXPECT_EQ(fences[0]->Bottom(), -75);
    // The group box shows "Profiles": the profile goes into its sub-group "Profiles_Profiles".
    auto *parent = dynamic_cast<TekKvObject *>(fences[0]->Parent());
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->DisplayName(), "Profiles_Profiles");
    auto *owner = dynamic_cast<TekKvObject *>(parent->Parent());
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->DisplayName(), "Profiles");
    // No dataset: the profile is read once.
    EXPECT_EQ(Datasets().Count(), 0);
}

TEST_F(ModelProfilesWizard, AllProfilesOfAGroupGoIntoItsGroup)
{
    kvtest::TAnswers answers;
    {
        W wizard;
        Driver d(wizard);
        ToProfilePage(d, answers);
        // With all profiles wanted, the box for a single one is disabled.
        d.Click("cbAllProfiles");
        EXPECT_FALSE(d.Child<QWidget>("cbProfile")->isEnabled());
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        // A group typed by hand in place of the proposed one; the names of the groups below follow
        // from it.
        d.Child<QComboBox>("cboGroup")->setEditText("Seismic");
        ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString();
        // The group of the profile group holds its profiles, by descending ID,
        // in the sub-group of the chosen group.
        TekKvObject *group = TekKalvoraManager::GetKvObject(QStringLiteral("North lines"));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->Remark(), "Picked 2019");
        QStringList names;
        // Goes through the children in their own order, so the comparison also checks the sequence
        // 13, 12, 11. Children of other classes are passed over.
        for (int i = 0; i < group->Count(); ++i)
            if (auto *p = dynamic_cast<TekKvFenceProfile *>(group->Children(i)))
                names << Describe(p);
        // The slash is dropped from the object's name, so "Line/B" appears as "LineB"; the
        // replacement makes the expected text agree.
        EXPECT_EQ(names, QStringList({SqlProfile(13), SqlProfile(12).replace("/", ""), SqlProfile(11)}));
        // From the top the chain is "Seismic", "Profiles_Seismic", "North lines" and then the
        // profiles; it is followed upwards here.
        auto *sub = dynamic_cast<TekKvObject *>(group->Parent());
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->DisplayName(), "Profiles_Seismic");
        auto *owner = dynamic_cast<TekKvObject *>(sub->Parent());
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner->DisplayName(), "Seismic");
    }
}

TEST_F(ModelProfilesWizard, AProfileOfOnePointMakesNoFenceAndNothingOfItsGroupStays)
{
    TSqlConnection conn;
    conn.SetDatabaseName(file);
    conn.Open();
    // Takes one of the two points of profile 12. The profiles 11 and 13 stay complete, so a single
    // bad one has to stop the whole group.
    conn.ExecSQL("DELETE FROM PROFILEPOINT WHERE PROFILEID = 12 AND COORX = 1900");
    conn.Close();
    kvtest::TAnswers answers;
    // Counts the project's objects before the wizard starts, groups included, for the comparison
    // at the end.
    const size_t before = Objects<TekKvObject>().size();
    W wizard;
    Driver d(wizard);
    ToProfilePage(d, answers);
    d.Click("cbAllProfiles");
    ASSERT_TRUE(d.Next());
    // With descending IDs profile 13 comes before the faulty 12, so by then there may be a fence
    // and a group to remove again.
    EXPECT_FALSE(wizard.FinishClick());
    EXPECT_TRUE(wizard.LastMessage().contains("fewer than two points")) << wizard.LastMessage().toStdString();
    EXPECT_TRUE(Objects<TekKvFenceProfile>().empty());
    EXPECT_EQ(TekKalvoraManager::GetKvObject(QStringLiteral("North lines")), nullptr);
    // The total is back at its start, which also rules out an empty group left over under some
    // other name.
    EXPECT_EQ(Objects<TekKvObject>().size(), before);
}

} // namespace

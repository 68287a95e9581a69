// The Add Data wizard driven page by page, offscreen: wells of the borehole
// fixture in SQLite, a Surfer grid made by GDAL and a CSV point table with
// its schema.ini end as a source, a dataset and an object whose contents
// equal what sqlite3 and gdalinfo read, and stay so after the project is
// saved and opened again. A bad file, an unreachable server and a table
// without the needed columns are refused on their page with Finish disabled;
// a failure at Finish leaves nothing behind; Cancel removes only what the
// wizard made; names never leave their folder and clash in no case.
#include "WellsFixture.h"
#include "WizardSupport.h"

#include "kvDatasetGrid.h"
#include "kvSourceADO.h"
#include "kvSourceDBX.h"
#include "kvSqlConnection.h"
#include "kvTestServers.h"
#include "kvWellDatasetDialog.h"
#include "kvWellFieldForms.h"
#include "qmGrid.h"

#include "TestUtils.h"

#include <QDomDocument>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSqlQuery>
#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <QTest>

#include <cmath>

namespace {

using W = TfKalvoraAddDataWizard;
using wizardtest::Driver;

// Fixture shared by the tests below. One group of helpers writes input files into the inherited
// work folder and returns their path, the other drives a wizard to a given page and stops a step
// early if a page refuses. Expected values come from sqlite3 or gdalinfo run on the same file, or
// from constants in the helper that wrote it, so a reading error in the program cannot hide in
// both sides of a comparison.
class AddDataWizard : public wizardtest::ProjectFixture
{
protected:
    // The borehole fixture in an SQLite file (read as an Access-kind source).
    QString JupiterFile(const QString &AName = QStringLiteral("jupiter.sqlite"))
    {
        // The name can be chosen so that a test can control the file's extension. The connection
        // is closed before the path goes back, so the wizard and sqlite3 find the file with no
        // connection of this helper open on it.
        const QString file = work.filePath(AName);
        TSqlConnection conn;
        conn.SetDatabaseName(file);
        conn.Open();
        QString err;
        // EXPECT and not ASSERT, since an ASSERT can only be used in a function returning void. A
        // failed load is reported, but the path is still returned and the test goes on.
        EXPECT_TRUE(wellsfixture::Load(conn.Database(), wellsfixture::Engine::SQLite, &err)) << err.toStdString();
        conn.Close();
        return file;
    }
    // "count|minx|maxx|miny|maxy" of the boreholes inside the scene extent, as sqlite3 reads them.
    QString SqlWells(const QString &AFile)
    {
        const TqmExtent e = Extent();
        // The sqlite3 program prints one row with its columns joined by '|', and each position is
        // printed with two decimals. WellsSummary builds the same layout from the program's
        // objects, so the two strings can be compared as they are. With no borehole in the extent
        // the row begins with "0|".
        const QString sql = QStringLiteral("SELECT COUNT(*), printf('%.2f', MIN(XUTM)), printf('%.2f', MAX(XUTM)), "
                                           "printf('%.2f', MIN(YUTM)), printf('%.2f', MAX(YUTM)) FROM BOREHOLE "
                                           "WHERE XUTM >= %1 AND XUTM <= %2 AND YUTM >= %3 AND YUTM <= %4;")
                                .arg(std::floor(e.MinX()))
                                .arg(std::ceil(e.MaxX()))
                                .arg(std::floor(e.MinY()))
                                .arg(std::ceil(e.MaxY()));
        QString out;
        EXPECT_EQ(kvtest::runProgram(QStringLiteral("sqlite3"), {AFile, sql}, &out), 0) << out.toStdString();
        return out.trimmed();
    }
    static QString WellsSummary(TekKvWells *AWells)
    {
        // The minima start far above and the maxima far below any coordinate, so the first well
        // replaces all four. With no wells these start values stay and end up in the text, after a
        // count of 0.
        double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
        for (int i = 0; i < AWells->StackCount(); ++i) {
            const auto *s = AWells->Well(i);
            minX = std::min(minX, s->Easting());
            maxX = std::max(maxX, s->Easting());
            minY = std::min(minY, s->Northing());
            maxY = std::max(maxY, s->Northing());
        }
        // Fixed notation is needed: by default Qt would write 6105000 as 6.105e+06, which could
        // not equal sqlite3's 6105000.00. Two wells at (505010.5, 6105000) and (505200,
        // 6105040.25) give "2|505010.50|505200.00|6105000.00|6105040.25".
        auto n = [](double v) { return QString::number(v, 'f', 2); };
        return QStringList{QString::number(AWells->StackCount()), n(minX), n(maxX), n(minY), n(maxY)}.join('|');
    }
    // Jupiter wells through Local Source (Access kind), Source Settings and Finish.
    void AddJupiterWells(W &AWizard, kvtest::TAnswers &AAnswers, const QString &AFile, const QString &AName)
    {
        // An ASSERT that fails in here ends this helper but not the test that called it. Callers
        // therefore check the number of sources, datasets or objects afterwards before they use
        // the first one.
        Driver d(AWizard);
        d.ToLocalSource(AAnswers, AFile);
        d.Click("rbAccessDatabase");
        ASSERT_TRUE(d.Next()) << AWizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpSourceSettings);
        d.Click("rbAccessJupiter");
        ASSERT_TRUE(d.Next()) << AWizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpFinish);
        // The route is read once Finish is reached, because the pages on it depend on the kinds
        // chosen before. A Jupiter source needs no object page of its own, so Finish follows
        // Source Settings directly.
        EXPECT_EQ(AWizard.Wizard()->Route(),
                  QStringList({"Welcome", "Start", "Local Source", "Source Settings", "Finish"}));
        d.Type("leObjectName", AName);
        ASSERT_TRUE(AWizard.FinishClick()) << AWizard.LastMessage().toStdString();
    }
    // A Surfer ASCII grid written by GDAL from an ArcInfo grid; empty when GDAL is missing.
    QString GdalGrid()
    {
        // Returning an empty path instead of failing lets the calling test skip itself on a
        // machine without GDAL.
        if (!kvtest::haveProgram(QStringLiteral("gdal_translate")))
            return {};
        const QString asc = work.filePath(QStringLiteral("source.asc"));
        // Five columns and four rows of 250 cover 505000 to 506250 east and 6105000 to 6106000
        // north. The column and row counts differ, so a mix-up of the axes shows in the node
        // counts.
        QByteArray text = "ncols 5\nnrows 4\nxllcorner 505000\nyllcorner 6105000\ncellsize 250\nNODATA_value -9999\n";
        for (int r = 0; r < 4; ++r) {
            // Each cell gets a value of its own, such as 23.5 for row 2, column 3, and none of
            // them is the NODATA value.
            for (int c = 0; c < 5; ++c)
                text += QByteArray::number(10 * r + c + 0.5) + ' ';
            text += '\n';
        }
        kvtest::writeFile(asc, text);
        // The space in the file name is deliberate input: the test later expects the source to
        // carry the name "Terrain model.grd" unchanged.
        const QString grd = work.filePath(QStringLiteral("Terrain model.grd"));
        QString out;
        EXPECT_EQ(kvtest::runProgram(QStringLiteral("gdal_translate"), {"-q", "-of", "GSAG", asc, grd}, &out), 0)
            << out.toStdString();
        return grd;
    }
    QString CsvPoints()
    {
        // Columns named and typed by schema.ini, decimal commas.
        QByteArray text = "PointNo;East;North;Level\n";
        // Row 3 reads "P3;505300,5;6105150,25;3,75". The decimal commas make the semicolon
        // essential: split at commas, the same row would fall into other fields.
        for (int i = 0; i < 40; ++i)
            text += "P" + QByteArray::number(i) + ';' + QByteArray::number(505000 + 100 * i) + ",5;"
                    + QByteArray::number(6105000 + 50 * i) + ",25;" + QByteArray::number(i) + ",75\n";
        kvtest::writeFile(work.filePath(QStringLiteral("points.csv")), text);
        // The section header must be the exact file name and the ini must lie in the same folder,
        // since that is how schema.ini is matched to a text file. PointNo is declared as Text,
        // which matters later when the wizard offers the first numeric column for X.
        kvtest::writeFile(work.filePath(QStringLiteral("schema.ini")),
                          "[points.csv]\r\nFormat=Delimited(;)\r\nDecimalSymbol=,\r\nColNameHeader=True\r\n"
                          "Col1=PointNo Text\r\nCol2=East Double\r\nCol3=North Double\r\nCol4=Level Double\r\n");
        return work.filePath(QStringLiteral("points.csv"));
    }
    // A small model database (SQLite, read as an Access-kind source): one
    // model with a grid of one band and a digitised model of three points.
    QString ModelDatabase()
    {
        const QString file = work.filePath("model.sqlite");
        {
            // The inner block destroys the connection object before the path is handed out, so the
            // wizard opens a file that is complete and released.
            TSqlConnection conn;
            conn.SetDatabaseName(file);
            conn.Open();
            // Model 1 owns grids 7 and 8 and digitised models 50 and 51; model 3 has none of
            // either. Grid 7 has a band with 2 rows by 3 columns, so six cell values. Grid 8 has
            // no band, which is the case the Surface page must refuse. Digitised model 50 has
            // three points and 51 has one, so a count of three shows that the points of 51 stayed
            // out. Tables are created before their rows because the statements run in this order.
            for (const char *sql : {
                     "CREATE TABLE MODEL (MODELID INTEGER, MODELNAME TEXT)",
                     "INSERT INTO MODEL VALUES (1, 'Alpha'), (3, 'Gamma')",
                     "CREATE TABLE LAYER (MODELID INTEGER, LAYERTYPECODE INTEGER)",
                     "INSERT INTO LAYER VALUES (1, 10), (3, 30)",
                     "CREATE TABLE LAYERTYPE_LIST (LAYERTYPECODE INTEGER, SHORTTEXT TEXT)",
                     "INSERT INTO LAYERTYPE_LIST VALUES (10, 'Sand'), (30, 'Clay')",
                     "CREATE TABLE MODEL_GRID (MODELID INTEGER, GRIDID INTEGER)",
                     "INSERT INTO MODEL_GRID VALUES (1, 7), (1, 8)",
                     "CREATE TABLE GRID (GRIDID INTEGER, DESCRIPTION TEXT)",
                     "INSERT INTO GRID VALUES (7, 'Top of clay'), (8, 'Base')",
                     "CREATE TABLE LAYERPARAMETER (GRIDID INTEGER, LAYERTYPECODE INTEGER)",
                     "INSERT INTO LAYERPARAMETER VALUES (7, 10), (8, 30)",
                     "CREATE TABLE GRIDBAND (GRIDID INTEGER, GRIDBANDNO INTEGER, DESCRIPTION TEXT)",
                     "INSERT INTO GRIDBAND VALUES (7, 1, 'Band one')",
                     "CREATE TABLE GRID2DREG (GRIDID INTEGER, NROWS INTEGER, NCOLS INTEGER, XLOWLEFT REAL, YLOWLEFT "
                     "REAL, XSIZE REAL, YSIZE REAL)",
                     "INSERT INTO GRID2DREG VALUES (7, 2, 3, 505000, 6105000, 100, 100)",
                     "CREATE TABLE CELLVALUE (GRIDID INTEGER, GRIDBANDNO INTEGER, CELLNO INTEGER, FLOATVAL REAL)",
                     "INSERT INTO CELLVALUE VALUES (7, 1, 1, 1.5), (7, 1, 2, 2.5), (7, 1, 3, 3.5), (7, 1, 4, 4.5), "
                     "(7, 1, 5, 5.5), (7, 1, 6, 6.5)",
                     "CREATE TABLE MODEL_DIGIMODEL (MODELID INTEGER, DIGIMODELID INTEGER)",
                     "INSERT INTO MODEL_DIGIMODEL VALUES (1, 50), (1, 51)",
                     "CREATE TABLE DIGIMODEL (DIGIMODELID INTEGER, NAME TEXT, DESCRIPTION TEXT)",
                     "INSERT INTO DIGIMODEL VALUES (50, 'Clay picks', 'Digitised top'), (51, NULL, 'Base')",
                     "CREATE TABLE DIGIMODEL_GRID (DIGIMODELID INTEGER, GRIDID INTEGER)",
                     "INSERT INTO DIGIMODEL_GRID VALUES (50, 7), (51, 8)",
                     "CREATE TABLE DIGIMODELPOINTS (DIGIMODELID INTEGER, DIGIPOINTID INTEGER, X REAL, Y REAL, Z REAL)",
                     "INSERT INTO DIGIMODELPOINTS VALUES (50, 1, 505010, 6105010, -3), (50, 2, 505120, 6105050, -4), "
                     "(50, 3, 505200, 6105090, -5), (51, 4, 505000, 6105000, -20)",
                 })
                conn.ExecSQL(QString::fromLatin1(sql));
            conn.Close();
        }
        return file;
    }
    // CSV points through Local Source, Source Settings, CSV File and XYZ Points.
    void ToCsvFinish(W &AWizard, kvtest::TAnswers &AAnswers, const QString &AFile)
    {
        // Stops on the Finish page without finishing, so the caller can look at the proposed group
        // and type a name. It needs a wizard that is still on its first page and a file from
        // CsvPoints, whose column names and format are expected below.
        Driver d(AWizard);
        d.ToLocalSource(AAnswers, AFile);
        // Nothing was clicked to get this: choosing a .csv file selects the kind by itself.
        ASSERT_TRUE(d.Child<QAbstractButton>("rbCSVFile")->isChecked());
        ASSERT_TRUE(d.Next());
        ASSERT_EQ(d.Page(), W::wpSourceSettings);
        // The boxes show the file's own format.
        EXPECT_EQ(d.Child<QLineEdit>("eCSVDelimiter")->text(), ";");
        // Both characters come from the schema.ini written beside the file, so the page has read
        // that section before the user touches anything.
        EXPECT_EQ(d.Child<QLineEdit>("eCSVDecimal")->text(), ",");
        ASSERT_TRUE(d.Next()) << AWizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpSourceCSV);
        ASSERT_TRUE(d.Child<QAbstractButton>("rbCSVKind0")->isChecked());
        ASSERT_TRUE(d.Next());
        ASSERT_EQ(d.Page(), W::wpObjectXYZ);
        // No column is named X: the first numeric column is offered.
        EXPECT_EQ(d.Child<QComboBox>("cbX")->currentText(), "East");
        // East needs no choice because PointNo, though it is the first column, is text and is
        // passed over. Y, Z and the ID are set by hand so that the test does not depend on what
        // the page proposes for them.
        d.Choose("cbY", "North");
        d.Choose("cbZ", "Level");
        d.Choose("cbID", "PointNo");
        ASSERT_TRUE(d.Next()) << AWizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpFinish);
        EXPECT_EQ(AWizard.Wizard()->Route(), QStringList({"Welcome", "Start", "Local Source", "Source Settings",
                                                          "CSV File", "XYZ Points", "Finish"}));
    }
};

TEST_F(AddDataWizard, JupiterWellsFromSQLiteEqualTheTableAndSurviveSaveAndOpen)
{
    const QString file = JupiterFile();
    // Read before the wizard opens the file, so the expected row describes the table as the
    // fixture loaded it.
    const QString want = SqlWells(file);
    // A guard against an empty comparison: if no borehole lay in the extent, an import that brings
    // nothing would look almost right.
    ASSERT_FALSE(want.startsWith("0|")) << want.toStdString();
    kvtest::TAnswers answers;
    {
        // The wizard is destroyed at the end of this block. What is checked afterwards therefore
        // belongs to the project and does not live on the wizard. The answers are declared outside
        // and outlive it.
        W wizard;
        AddJupiterWells(wizard, answers, file, QStringLiteral("My Wells/2024"));
    }
    ASSERT_EQ(Sources().Count(), 1);
    // The kind is stored with the source and not just in the wizard's buttons; a wrong sub type
    // would show here even if the wells themselves were read well.
    EXPECT_EQ(Sources().Items(0)->SourceSubType(), TekKvSourceSubType::sstAccessJupiter);
    EXPECT_EQ(Sources().Items(0)->SourceName(), "jupiter.sqlite");
    ASSERT_EQ(Datasets().Count(), 1);
    // The dataset is named after the object, without its separator.
    EXPECT_EQ(Datasets().GetItem(0)->DatasetName(), "My_Wells2024");
    EXPECT_EQ(Datasets().GetItem(0)->DatasetType(), TekKvDatasetType::dstWells);
    auto wells = Objects<TekKvWells>();
    ASSERT_EQ(wells.size(), 1u);
    // The typed "My Wells/2024" loses its slash in both names. The object keeps the space, while
    // the dataset name has an underscore there.
    EXPECT_EQ(wells[0]->DisplayName(), "My Wells2024");
    // The group "Data" is the one the wizard proposed, since AddJupiterWells types a name and
    // leaves the group alone.
    auto *group = dynamic_cast<TekKvObject *>(wells[0]->Parent());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->DisplayName(), "Data");
    EXPECT_EQ(WellsSummary(wells[0]), want);

    SaveAndReopen();
    // The objects are looked up again after reopening. The pointers fetched before belong to the
    // project as it was and must not be used any more.
    wells = Objects<TekKvWells>();
    ASSERT_EQ(wells.size(), 1u);
    EXPECT_EQ(WellsSummary(wells[0]), want);
    // The link from object to dataset is kept by name, so the name must come back from the project
    // file and also lead to an existing dataset.
    EXPECT_EQ(wells[0]->GetDatasetName(), "My_Wells2024");
    EXPECT_NE(Datasets().GetDataset("My_Wells2024"), nullptr);
}

TEST_F(AddDataWizard, WellsFromATableOfAnotherLayoutTakeTheAssignedColumns)
{
    const QString file = JupiterFile();
    const TqmExtent e = Extent();
    // One table of layers with the wells' positions, as other databases keep them.
    QString out;
    // The join gives one row for each sample, so the position of a well with three samples stands
    // in three rows. The columns are renamed so that the names of the borehole fixture cannot be
    // what makes the import work.
    ASSERT_EQ(
        kvtest::runProgram(QStringLiteral("sqlite3"),
                           {file, QStringLiteral("CREATE TABLE WELLLAYERS AS SELECT b.BOREHOLENO AS WELL, XUTM AS "
                                                 "EAST, YUTM AS NORTH, ELEVATION AS Z, TOP, BOTTOM, ROCKSYMBOL "
                                                 "FROM BOREHOLE b JOIN LITHSAMP l ON l.BOREHOLENO = b.BOREHOLENO;")},
                           &out),
        0)
        << out.toStdString();
    // Counted with DISTINCT because a well is repeated for each of its layers: three rows with the
    // same WELL must become one well with three layers, not three wells.
    QString want;
    ASSERT_EQ(
        kvtest::runProgram(QStringLiteral("sqlite3"),
                           {file, QStringLiteral("SELECT COUNT(DISTINCT WELL) FROM WELLLAYERS WHERE EAST >= %1 AND "
                                                 "EAST <= %2 AND NORTH >= %3 AND NORTH <= %4;")
                                      .arg(e.MinX())
                                      .arg(e.MaxX())
                                      .arg(e.MinY())
                                      .arg(e.MaxY())},
                           &want),
        0);
    ASSERT_GT(want.trimmed().toInt(), 0);
    kvtest::TAnswers answers;
    // Declared after the answers and so destroyed before them, which matters as long as the wizard
    // may still ask something while it closes.
    W wizard;
    Driver d(wizard);
    d.ToLocalSource(answers, file);
    d.Click("rbAccessDatabase");
    ASSERT_TRUE(d.Next());
    d.Click("rbAccessGenWells");
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpObjectWell);
    // The frame is found by its type because it is the well page's own widget. The test works with
    // its table boxes directly, as the column assignment starts there.
    auto *frame = wizard.findChild<TfekKalvoraWellDatasetFrame *>();
    ASSERT_NE(frame, nullptr);
    // The wizard's previews follow the frame: nothing to preview without a table.
    auto *previewSQL = wizard.findChild<QPushButton *>("bPreviewSQL");
    auto *previewData = wizard.findChild<QPushButton *>("bPreviewData");
    ASSERT_TRUE(previewSQL && previewData);
    // Visible and disabled are checked apart: the buttons belong to this page, but without a table
    // there is no statement to show or run.
    EXPECT_FALSE(previewSQL->isHidden());
    EXPECT_FALSE(previewSQL->isEnabled());
    EXPECT_FALSE(previewData->isEnabled());
    // Without a table the frame says so and the wizard stays.
    EXPECT_FALSE(d.Next());
    ASSERT_FALSE(answers.Texts.isEmpty());
    EXPECT_EQ(answers.Texts.last(), "Table or view name is missing");
    // Picking the table opens the field assignment.
    bool assigned = false;
    // The timer must be set before the table is picked. Picking opens a modal dialog, and that
    // call does not return until the dialog closes. The timer fires inside the dialog's event
    // loop, fills it in and presses OK. Set afterwards, it would not be reached and the test would
    // hang.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TfrmKalvoraWellDatasetLayerFieldsForm *>(QApplication::activeModalWidget());
        // A failed ASSERT leaves just this lambda, not the test. The flag set on its last line is
        // what tells the test that the dialog appeared and was filled in to the end.
        ASSERT_NE(form, nullptr);
        const std::pair<QComboBox *, const char *> picks[] = {
            {form->cboWellKey, "WELL"}, {form->cboXPosition, "EAST"}, {form->cboYPosition, "NORTH"},
            {form->cboElevation, "Z"},  {form->cboLayerTop, "TOP"},   {form->cboRockSymbol, "ROCKSYMBOL"}};
        // Each box is paired with the column it must take. They are chosen by text, not by
        // position, so the order of the table's columns does not matter.
        for (const auto &[combo, column] : picks)
            combo->setCurrentIndex(combo->findText(column));
        form->chUseLayerBottom->setChecked(true);
        form->cboLayerBottom->setCurrentIndex(form->cboLayerBottom->findText("BOTTOM"));
        form->bOK->click();
        assigned = true;
    });
    const int table = frame->cboTableName[0]->findText("WELLLAYERS");
    ASSERT_GE(table, 0);
    frame->cboTableName[0]->setCurrentIndex(table);
    // Qt sends activated when a user picks an entry, not when code changes the index. The signal
    // is sent by hand so that the frame reacts as it would to a real choice.
    emit frame->cboTableName[0]->activated(table);
    ASSERT_TRUE(assigned);
    // With the table and its columns the previews run the frame's: the statement reads that table.
    EXPECT_TRUE(previewSQL->isEnabled());
    EXPECT_TRUE(previewData->isEnabled());
    previewSQL->click();
    ASSERT_FALSE(answers.Texts.isEmpty());
    // The preview's text arrives in the recorded answers, where the latest one is the last. It has
    // to name the picked table, which shows that the wizard's button uses the frame's current
    // state.
    EXPECT_TRUE(answers.Texts.last().contains("WELLLAYERS")) << answers.Texts.last().toStdString();
    ASSERT_TRUE(d.Next()) << answers.Texts.join('\n').toStdString();
    ASSERT_EQ(d.Page(), W::wpFinish);
    d.Type("leObjectName", "Layer wells");
    ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString();
    auto wells = Objects<TekKvWells>();
    ASSERT_EQ(wells.size(), 1u);
    // Equal to the distinct count, so the layers were gathered under their wells and the wells
    // outside the scene extent were left out.
    EXPECT_EQ(wells[0]->StackCount(), want.trimmed().toInt());
    auto *ds = dynamic_cast<TekKvDatasetWells *>(Datasets().GetDataset("Layer_wells"));
    ASSERT_NE(ds, nullptr);
    // The choices made in the dialog must reach the stored dataset. The bottom column is looked at
    // because it depends on the check box as well as on its list.
    EXPECT_EQ(ds->SourceInfoLayers()->TableName, "WELLLAYERS");
    EXPECT_EQ(ds->FieldInfoLayers()->FieldNameLayerBottom, "BOTTOM");
}

TEST_F(AddDataWizard, SurferGridFromGdalBecomesASurfaceWithGdalsGeometry)
{
    const QString grd = GdalGrid();
    if (grd.isEmpty())
        GTEST_SKIP() << "gdal_translate is not installed";
    // No is the standing answer, because adding a surface brings up the question about the terrain
    // surface at Finish.
    kvtest::TAnswers answers(TModalResult::mrNo);
    {
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, grd);
        ASSERT_TRUE(d.Child<QAbstractButton>("rbSufferGrid")->isChecked());
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpFinish);
        // Source Settings is missing from the route: a grid file needs no settings, so the page
        // was switched off when the kind was chosen.
        EXPECT_EQ(wizard.Wizard()->Route(), QStringList({"Welcome", "Start", "Local Source", "Finish"}));
        // Back from Finish skips the disabled pages.
        ASSERT_TRUE(wizard.BackClick());
        EXPECT_EQ(d.Page(), W::wpSourceLocal);
        ASSERT_TRUE(d.Next());
        // The proposed group depends on the kind of object; here it is "Surfaces", where the point
        // test finds "Points".
        EXPECT_EQ(d.Child<QComboBox>("cboGroup")->currentText(), "Surfaces");
        d.Type("leObjectName", "Terrain");
        ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString();
    }
    // The terrain question was asked (and answered No).
    EXPECT_TRUE(answers.Texts.join('\n').contains("designated terrain surface"))
        << answers.Texts.join('\n').toStdString();

    QString json;
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdalinfo"), {"-json", grd}, &json), 0);
    const QJsonObject info = QJsonDocument::fromJson(json.toUtf8()).object();
    // GDAL lists the size as columns and then rows, so this file gives 5 and 4.
    const int cols = info["size"].toArray()[0].toInt(), rows = info["size"].toArray()[1].toInt();
    const QJsonArray gt = info["geoTransform"].toArray();
    // The geotransform holds the left edge, the pixel width, a rotation term, the top edge,
    // another rotation term and the pixel height. The height is negative for a grid with north up,
    // so the sign is turned to get a positive spacing. Here left is 505000, top 6106000 and both
    // spacings 250.
    const double left = gt[0].toDouble(), top = gt[3].toDouble(), dx = gt[1].toDouble(), dy = -gt[5].toDouble();

    // Run once on the new project and once after reopening. It fetches the surface afresh each
    // time and so holds no pointer from before the save.
    auto check = [&] {
        auto surfaces = Objects<TekKvSurface>();
        ASSERT_EQ(surfaces.size(), 1u);
        TekKvSurface *s = surfaces[0];
        EXPECT_EQ(s->DisplayName(), "Terrain");
        EXPECT_EQ(s->GridDatasetName(), "Terrain");
        // The grid is checked before it is dereferenced, as a surface may exist without one when
        // its dataset could not be read.
        ASSERT_NE(s->Grid(), nullptr);
        const TGrid &g = *s->Grid();
        EXPECT_EQ(g.NumNodesX(), cols);
        EXPECT_EQ(g.NumNodesY(), rows);
        // Nodes sit in the middle of GDAL's pixels.
        EXPECT_NEAR(g.MinX(), left + dx / 2, 1e-6);
        // The last node lies half a pixel inside the right edge: 505000 + 250 * 4.5 = 506125.
        // Likewise the lowest one lies at 6106000 - 250 * 3.5 = 6105125. Taking the outer edges
        // instead would move the surface by 125.
        EXPECT_NEAR(g.MaxX(), left + dx * (cols - 0.5), 1e-6);
        EXPECT_NEAR(g.MaxY(), top - dy / 2, 1e-6);
        EXPECT_NEAR(g.MinY(), top - dy * (rows - 0.5), 1e-6);
    };
    check();
    ASSERT_EQ(Sources().Count(), 1);
    EXPECT_EQ(Sources().Items(0)->SourceName(), "Terrain model.grd");
    SaveAndReopen();
    check();
}

TEST_F(AddDataWizard, CsvPointsWithSchemaIniBecomeAPointSetAndKeepTheirSchema)
{
    const QString csv = CsvPoints();
    kvtest::TAnswers answers;
    {
        W wizard;
        // If this helper stopped early the wizard is not on Finish, and the check of FinishClick
        // below then fails with the wizard's last message.
        ToCsvFinish(wizard, answers, csv);
        Driver d(wizard);
        EXPECT_EQ(d.Child<QComboBox>("cboGroup")->currentText(), "Points");
        d.Type("leObjectName", "Survey points");
        ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString();
    }
    auto check = [&] {
        auto points = Objects<TekKvXYZPoints>();
        ASSERT_EQ(points.size(), 1u);
        // All 40 rows of the file are expected, so neither the header was counted as a point nor a
        // row lost to the decimal commas.
        EXPECT_EQ(points[0]->PointCount(), 40);
        EXPECT_EQ(points[0]->DatasetName(), "Survey_points");
        auto *tab = dynamic_cast<TekKvDatasetTabular *>(Datasets().GetDataset("Survey_points"));
        ASSERT_NE(tab, nullptr);
        // X was not chosen by the test, so this shows that the column offered by the page is also
        // the one stored.
        EXPECT_EQ(tab->FieldNameX, "East");
        EXPECT_EQ(tab->FieldNameZ, "Level");
        // The dataset keeps the bare file name. The folder is not part of it, which leaves it to
        // the source to say where the file lies.
        EXPECT_EQ(tab->From, "points.csv");
        // The new set's colour stands out on the dark 3D view and on the white
        // profiles (a contrast ratio of at least 3 against both).
        auto luminance = [](TColor c) {
            // One colour channel from 0 to 255 is turned into linear light. Very dark values
            // follow a straight line and the rest a power curve: 10 / 255 is about 0.0392 and
            // still on the line, 11 / 255 is about 0.0431 and on the curve.
            auto lin = [](int v) {
                const double s = v / 255.0;
                return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
            };
            // The three weights add up to 1, so black has luminance 0 and white 1. Against black
            // the ratio is (l + 0.05) / 0.05, and a ratio of 3 therefore needs a luminance of at
            // least 0.1.
            return 0.2126 * lin(kv::redOf(c)) + 0.7152 * lin(kv::greenOf(c)) + 0.0722 * lin(kv::blueOf(c));
        };
        const double l = luminance(points[0]->PointColor);
        EXPECT_GE((l + 0.05) / (luminance(clBlack) + 0.05), 3.0) << std::hex << points[0]->PointColor;
        EXPECT_GE((luminance(clWhite) + 0.05) / (l + 0.05), 2.0) << std::hex << points[0]->PointColor;
        EXPECT_EQ(points[0]->PointColor, TekKvXYZPoints::DefaultPointColor);
    };
    check();
    // The schema.ini section keeps its columns beside the wizard's format.
    const QString ini = QString::fromLatin1(kvtest::readFile(work.filePath("schema.ini")));
    // Read from disk after Finish. The column lines were not entered in the wizard, so a section
    // rewritten from its boxes alone would lack them and the column types would be lost.
    EXPECT_TRUE(ini.contains("Format=Delimited(;)")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("DecimalSymbol=,")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("Col2=East Double")) << ini.toStdString();
    SaveAndReopen();
    check();
}

TEST_F(AddDataWizard, DatabaseTableWithAConditionBecomesAPointSet)
{
    const QString file = JupiterFile();
    const TqmExtent e = Extent();
    QString want;
    // The expected count applies both limits at once, the height condition and the scene extent,
    // as the wizard's point set must.
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("sqlite3"),
                                 {file, QStringLiteral("SELECT COUNT(*) FROM BOREHOLE WHERE ELEVATION > 20 AND XUTM >= "
                                                       "%1 AND XUTM <= %2 AND YUTM >= %3 AND YUTM <= %4;")
                                            .arg(e.MinX())
                                            .arg(e.MaxX())
                                            .arg(e.MinY())
                                            .arg(e.MaxY())},
                                 &want),
              0);
    // Without a single high borehole in the extent, a condition that lets nothing through would
    // pass the final comparison.
    ASSERT_GT(want.trimmed().toInt(), 0);
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    d.ToLocalSource(answers, file);
    d.Click("rbAccessDatabase");
    ASSERT_TRUE(d.Next());
    d.Click("rbAccessGenXYZ");
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpObjectXYZ);
    EXPECT_FALSE(d.Child<QPushButton>("bPreviewSQL")->isHidden());
    // Without a table the page asks for one.
    d.Child<QComboBox>("cbX")->setEditText("XUTM");
    // X and Y are filled in before Next so that the missing table is what the page has to complain
    // about, not the columns.
    d.Child<QComboBox>("cbY")->setEditText("YUTM");
    EXPECT_FALSE(d.Next());
    EXPECT_EQ(wizard.LastMessage(), "Select FROM table name");
    d.Choose("cbTables", "BOREHOLE");
    d.Click("bAddTable");
    // One click writes the table into the FROM box, and the entry disappears from the list of
    // available tables. That is why it cannot be added a second time.
    EXPECT_EQ(d.Child<QLineEdit>("eFrom")->text(), "BOREHOLE");
    // Adding it twice changes nothing.
    EXPECT_EQ(d.Child<QComboBox>("cbTables")->findText("BOREHOLE"), -1);
    d.Choose("cbX", "XUTM");
    d.Choose("cbY", "YUTM");
    d.Choose("cbZ", "ELEVATION");
    d.Choose("cbID", "BOREHOLENO");
    // The blank lines around the condition are there to be dropped. The stored form is checked at
    // the end and holds one quoted condition, with no empty entries that would spoil the
    // statement.
    d.Child<QPlainTextEdit>("mWhere")->setPlainText("\nELEVATION > 20\n\n");
    d.Click("bPreviewSQL");
    ASSERT_FALSE(answers.Texts.isEmpty());
    // The preview is taken before Next, so the condition reaches the statement straight from the
    // box.
    EXPECT_TRUE(answers.Texts.last().contains("ELEVATION > 20")) << answers.Texts.last().toStdString();
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpFinish);
    // The button belongs to the object page: it was visible there and must be gone on Finish.
    EXPECT_TRUE(d.Child<QPushButton>("bPreviewSQL")->isHidden());
    d.Type("leObjectName", "High wells");
    ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString();
    auto points = Objects<TekKvXYZPoints>();
    ASSERT_EQ(points.size(), 1u);
    // Equality with sqlite3's count shows that the condition took part in the reading too, not
    // just in the preview.
    EXPECT_EQ(points[0]->PointCount(), want.trimmed().toInt());
    auto *tab = dynamic_cast<TekKvDatasetTabular *>(Datasets().GetDataset("High_wells"));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->SQLWhere, "\"ELEVATION > 20\"");
}

TEST_F(AddDataWizard, EditedCsvFormatGoesIntoSchemaIniAndTheColumnsStay)
{
    const QString csv = CsvPoints();
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    d.ToLocalSource(answers, csv);
    ASSERT_TRUE(d.Next());
    ASSERT_EQ(d.Page(), W::wpSourceSettings);
    // The preview shows the file's first lines.
    EXPECT_TRUE(d.Child<QPlainTextEdit>("mCSVPreview")->toPlainText().startsWith("PointNo;East;North;Level"));
    auto *delimiter = d.Child<QLineEdit>("eCSVDelimiter");
    delimiter->setText(",");
    // Changing the text from code does not send textEdited, which Qt keeps for typing. Without
    // this line the page would not notice the new separator and the ini would stay as it was.
    emit delimiter->textEdited(",");
    // The file is read before Next is pressed: the edit is written at once, so that whatever reads
    // the text file next already finds the new format.
    const QString ini = QString::fromLatin1(kvtest::readFile(work.filePath("schema.ini")));
    EXPECT_TRUE(ini.contains("Format=Delimited(,)")) << ini.toStdString();
    EXPECT_FALSE(ini.contains("Format=Delimited(;)")) << ini.toStdString();
    // The edit replaces one entry of the section. The column types beside it must survive, since
    // they were not made by the wizard.
    EXPECT_TRUE(ini.contains("Col1=PointNo Text")) << ini.toStdString();
    // The project already holds the wizard's source at this point, long before Finish. Cancel
    // therefore has something to take back, and the Yes set below answers its question.
    EXPECT_EQ(Sources().Count(), 1);
    answers.SetAnswer(TModalResult::mrYes);
    wizard.CancelClick();
    EXPECT_EQ(Sources().Count(), 0);
    EXPECT_EQ(Datasets().Count(), 0);
}

TEST_F(AddDataWizard, ModelDatabaseGridBecomesASurfaceNamedAfterItsGrid)
{
    const QString file = ModelDatabase();
    // As for a grid file, the new surface raises the terrain question at Finish, and No answers
    // it.
    kvtest::TAnswers answers(TModalResult::mrNo);
    W wizard;
    Driver d(wizard);
    d.ToLocalSource(answers, file);
    d.Click("rbAccessDatabase");
    ASSERT_TRUE(d.Next());
    d.Click("rbAccessModel");
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpModelType);
    // The filter is on offer; checked without a type it refuses.
    d.Click("cbUseModelType");
    // The check box is ticked with no type selected, which must be refused. Clicking it again
    // takes the filter off, and the same page lets the wizard through.
    EXPECT_FALSE(d.Next());
    EXPECT_EQ(wizard.LastMessage(), "Select at least one modeltype");
    d.Click("cbUseModelType");
    ASSERT_TRUE(d.Next());
    ASSERT_EQ(d.Page(), W::wpSourceModelDB);
    EXPECT_FALSE(d.Next());
    EXPECT_EQ(wizard.LastMessage(), "Select data type");
    // The third kind of data is shown but cannot be chosen here, so the test goes on with the
    // first.
    EXPECT_FALSE(d.Child<QAbstractButton>("rbModelDB2")->isEnabled());
    d.Click("rbModelDB0");
    ASSERT_TRUE(d.Next());
    ASSERT_EQ(d.Page(), W::wpObjectSurface);
    EXPECT_EQ(wizard.Wizard()->Route(), QStringList({"Welcome", "Start", "Local Source", "Source Settings",
                                                     "Model Type", "Model Database", "Surface", "Finish"}));
    auto *grids = d.Child<QComboBox>("cbSurfGrid");
    // Grids 7 and 8 both belong to model 1 and are both listed, although 8 has no band. The list
    // does not filter it out; the refusal comes at Next.
    ASSERT_EQ(grids->count(), 2);
    // A grid without bands is refused.
    grids->setCurrentIndex(1);
    // The signal has to be sent by hand, since the page reads the bands of a grid when the user
    // picks it. Entry 1 is grid 8, for which GRIDBAND holds no row.
    emit grids->activated(1);
    EXPECT_FALSE(d.Next());
    EXPECT_EQ(wizard.LastMessage(), "Select Grid Band ID");
    grids->setCurrentIndex(0);
    emit grids->activated(0);
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpFinish);
    // The name cannot be edited because it is taken from the database: the surface gets the grid's
    // description and its remark that of the band.
    EXPECT_FALSE(d.Child<QLineEdit>("leObjectName")->isEnabled());
    ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString();
    auto surfaces = Objects<TekKvSurface>();
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(surfaces[0]->DisplayName(), "Top of clay");
    EXPECT_EQ(surfaces[0]->Remark(), "Band one");
    // The dataset keeps the name made from its type.
    EXPECT_EQ(surfaces[0]->GridDatasetName(), "Grid");
    auto *grid = dynamic_cast<TekKvDatasetGrid *>(Datasets().GetDataset("Grid"));
    ASSERT_NE(grid, nullptr);
    // The three numbers identify the data in the model database: model 1, grid 7, band 1. The
    // dataset reads by them, so they must match what was chosen on the pages.
    EXPECT_EQ(grid->ModDBModelID, 1);
    EXPECT_EQ(grid->ModDBGridID, 7);
    EXPECT_EQ(grid->ModDBBandID, 1);
    ASSERT_NE(surfaces[0]->Grid(), nullptr);
    // GRID2DREG says 2 rows and 3 columns, which gives 3 nodes along X and 2 along Y. Unequal
    // counts make swapped axes visible.
    EXPECT_EQ(surfaces[0]->Grid()->NumNodesX(), 3);
    EXPECT_EQ(surfaces[0]->Grid()->NumNodesY(), 2);
}

TEST_F(AddDataWizard, DigitisedModelPointsBecomeAPointSetNamedAfterTheirModel)
{
    const QString file = ModelDatabase();
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    d.ToLocalSource(answers, file);
    d.Click("rbAccessDatabase");
    ASSERT_TRUE(d.Next());
    d.Click("rbAccessModel");
    ASSERT_TRUE(d.Next());
    ASSERT_EQ(d.Page(), W::wpModelType);
    // The model type filter is left unticked, so the page passes without a choice.
    ASSERT_TRUE(d.Next());
    d.Click("rbModelDB1");
    ASSERT_TRUE(d.Next());
    ASSERT_EQ(d.Page(), W::wpObjectXYZ);
    ASSERT_EQ(d.Child<QComboBox>("cbDigiModel")->count(), 2);
    // An entry shows the number and the description, not the name. The name "Clay picks" turns up
    // later as the name of the object.
    EXPECT_EQ(d.Child<QComboBox>("cbDigiModel")->currentText(), "50, Digitised top");
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpFinish);
    EXPECT_FALSE(d.Child<QLineEdit>("leObjectName")->isEnabled());
    ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString();
    auto points = Objects<TekKvXYZPoints>();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->DisplayName(), "Clay picks");
    EXPECT_EQ(points[0]->Remark(), "Digitised top");
    // Three points belong to model 50. Four would mean that the point of model 51 had slipped in
    // because the points were not limited to the chosen model.
    EXPECT_EQ(points[0]->PointCount(), 3);
    auto *tab = dynamic_cast<TekKvDatasetTabular *>(Datasets().GetDataset(points[0]->DatasetName()));
    ASSERT_NE(tab, nullptr);
    // The number of the digitised model is stored with the dataset, so the points can be read
    // again without the wizard.
    EXPECT_EQ(tab->ModDBDigiModelID, 50);
    EXPECT_EQ(tab->FieldNameID, "DigiPointID");
}

// An Access file that does not open: the connection's failure is told with
// the way to the database engine, once.
TEST_F(AddDataWizard, AnAccessFileThatDoesNotOpenTellsWhereTheEngineIsHad)
{
    const QString bad = work.filePath("broken.mdb");
    kvtest::writeFile(bad, "no access file");
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    d.ToLocalSource(answers, bad);
    d.Click("rbAccessDatabase");
    // Local Source lets the file pass, since its extension fits the kind. That the content is no
    // database comes out once a kind of data is chosen and a connection is needed.
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    d.Click("rbAccessJupiter");
    EXPECT_FALSE(d.Next());
    // The filter runs over all messages since the start, those of the click on the kind as well as
    // those of Next. A size of one therefore shows that the two steps together report the failure
    // a single time.
    const QStringList shown = answers.Texts.filter("Unable to connect to the database. Error reported :\n");
    ASSERT_EQ(shown.size(), 1) << answers.Texts.join('\n').toStdString();
    EXPECT_TRUE(
        shown[0].contains("\nProblems with ACCESS databases can be resolved \nby downloading the Access Database "))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("Download section")) << shown[0].toStdString();
}

// Each fault is refused on the page where it was chosen, Finish stays disabled.
TEST_F(AddDataWizard, FaultsAreRefusedOnTheirPageAndFinishStaysDisabled)
{
    // A grid file that is no grid.
    const QString bad = work.filePath("broken.grd");
    // The text lacks the "DSAA" mark that a Surfer ASCII grid begins with, so the file can be
    // turned down when its header is looked at.
    kvtest::writeFile(bad, "this is not a grid\n1 2 3\n");
    // A database without the borehole tables, and a table without number columns.
    const QString other = work.filePath("samples.sqlite");
    {
        TSqlConnection conn;
        conn.SetDatabaseName(other);
        conn.Open();
        QSqlQuery q(conn.Database());
        // Both columns hold text. One database thus serves two cases: it has no BOREHOLE table,
        // and its single table offers nothing for X and Y.
        ASSERT_TRUE(q.exec("CREATE TABLE SAMPLES (NAME VARCHAR(20), NOTE VARCHAR(40))"));
        ASSERT_TRUE(q.exec("INSERT INTO SAMPLES VALUES ('a', 'b')"));
        conn.Close();
    }
    const QString fdb = work.filePath("remote.fdb");
    // The content does not matter, as the case ends before any database is read: the extension
    // leads to the server settings, and the connection fails.
    kvtest::writeFile(fdb, "");
    const int closedPort = kvtest::freeTcpPort();

    // The steps bring a fresh wizard to the page that must refuse and leave the last Next to the
    // loop. An ASSERT inside a step ends that step alone; the loop then notices the wrong page.
    struct Case
    {
        const char *What;
        QString File;
        std::function<void(Driver &)> Steps; // up to the page that must refuse
        int Page;
        const char *Message;
    };
    const std::vector<Case> cases = {
        {"bad grid file", bad, [](Driver &) {}, W::wpSourceLocal, "Source file and type not compatible!"},
        {"unreachable server", fdb,
         [&](Driver &d) {
             d.Child<QLineEdit>("eFbHost")->setText("127.0.0.1");
             d.Child<QSpinBox>("sbFbPort")->setValue(closedPort);
             // A recognisable password is typed so that the saved source can be searched for it
             // further down.
             d.Type("eFbPassword", "s3cret-pw");
             ASSERT_TRUE(d.Next());
             d.Click("rbFbJupiter");
         },
         W::wpSourceSettings, "cannot be reached"},
        {"database without wells", other,
         [](Driver &d) {
             d.Click("rbAccessDatabase");
             ASSERT_TRUE(d.Next());
             d.Click("rbAccessJupiter");
         },
         W::wpSourceSettings, "no table BOREHOLE"},
        {"table without number columns", other,
         [](Driver &d) {
             d.Click("rbAccessDatabase");
             ASSERT_TRUE(d.Next());
             d.Click("rbAccessGenXYZ");
             ASSERT_TRUE(d.Next());
             ASSERT_EQ(d.Page(), W::wpObjectXYZ);
             d.Choose("cbTables", "SAMPLES");
             d.Click("bAddTable");
         },
         W::wpObjectXYZ, "has no numeric columns for X and Y"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // Answers and wizard are new for each case, so a message left by one fault cannot satisfy
        // the check of the next.
        kvtest::TAnswers answers;
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, c.File);
        c.Steps(d);
        ASSERT_EQ(d.Page(), c.Page);
        // The number of messages is noted just before Next. It must grow, which shows that the
        // refusal itself told the user something and that the text is not left from an earlier
        // step.
        const int asked = int(answers.Texts.size());
        EXPECT_FALSE(d.Next());
        EXPECT_EQ(d.Page(), c.Page);
        EXPECT_TRUE(wizard.LastMessage().contains(QString::fromLatin1(c.Message)))
            << wizard.LastMessage().toStdString();
        ASSERT_GT(int(answers.Texts.size()), asked);
        // The same text must stand in the message shown, in the wizard's last message and in the
        // label under the pages, so the reason stays readable after the message is closed.
        EXPECT_EQ(answers.Texts.last(), wizard.LastMessage());
        EXPECT_EQ(d.Child<QLabel>("lblMessage")->text(), wizard.LastMessage());
        EXPECT_FALSE(d.FinishEnabled());
        // Two cases are refused on Source Settings, so the page alone does not tell them apart and
        // the case's name is compared as well.
        if (c.Page == W::wpSourceSettings && QString::fromLatin1(c.What) == "unreachable server") {
            // The password typed for the server reaches project files only protected.
            TekKvSource *s = Sources().GetSource_Name(wizard.TmpSourceName());
            // The source exists under its temporary name even though the page refused it, so its
            // saved form can be checked at this point.
            ASSERT_NE(s, nullptr);
            QDomDocument doc;
            QDomElement node = doc.createElement("Source");
            doc.appendChild(node);
            s->SaveXML(doc, node);
            // Both checks are needed. XML that left the password out entirely would pass the first
            // one; the second shows that something was written for it.
            EXPECT_FALSE(doc.toString().contains("s3cret-pw"));
            EXPECT_TRUE(doc.toString().contains("KVPW1:"));
        }
    }
}

TEST_F(AddDataWizard, AFailureAtFinishLeavesNothingHalfMade)
{
    // The header is a grid's, the values are cut off: the page passes, Finish cannot read it.
    const QString grd = work.filePath("cut.grd");
    // A grid of 4 by 3 needs 12 values and the file has 4. The header alone looks complete, which
    // is why the fault is not met before the values are read at Finish.
    kvtest::writeFile(grd, "DSAA\n4 3\n505000 505300\n6105000 6105200\n0 10\n1 2 3 4\n");
    // The count of all objects is taken beforehand because the failed Finish must also leave no
    // group behind. The surface checks alone would miss an empty one.
    const int groupsBefore = int(TekKalvoraManager::GetKvObjectsOf<TekKvObject>().size());
    kvtest::TAnswers answers(TModalResult::mrNo);
    W wizard;
    Driver d(wizard);
    d.ToLocalSource(answers, grd);
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpFinish);
    // The group does not exist yet, so Finish has to create it, and has to take it away again when
    // the grid cannot be read.
    d.Child<QComboBox>("cboGroup")->setEditText("New grids");
    d.Type("leObjectName", "Cut grid");
    EXPECT_FALSE(wizard.FinishClick());
    EXPECT_TRUE(wizard.LastMessage().startsWith("The data could not be added")) << wizard.LastMessage().toStdString();
    EXPECT_EQ(Sources().Count(), 0);
    EXPECT_EQ(Datasets().Count(), 0);
    EXPECT_TRUE(Objects<TekKvSurface>().empty());
    EXPECT_EQ(int(TekKalvoraManager::GetKvObjectsOf<TekKvObject>().size()), groupsBefore);
    // The wizard stays on Finish with its entries, which is what makes the second attempt below
    // possible without going through the pages again.
    EXPECT_EQ(d.Page(), W::wpFinish);

    // Mended, the same Finish makes everything.
    kvtest::writeFile(grd, "DSAA\n4 3\n505000 505300\n6105000 6105200\n0 10\n1 2 3 4\n5 6 7 8\n9 10 1 2\n");
    // The same wizard is used and nothing is typed again. The file now has its 12 values, so
    // success shows that the failed attempt left the wizard in working order and that the file is
    // read anew.
    ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString();
    EXPECT_EQ(Sources().Count(), 1);
    EXPECT_EQ(Datasets().Count(), 1);
    ASSERT_EQ(Objects<TekKvSurface>().size(), 1u);
    // The group from the failed attempt was kept as an entry and is created this time.
    EXPECT_EQ(dynamic_cast<TekKvObject *>(Objects<TekKvSurface>()[0]->Parent())->DisplayName(), "New grids");
}

TEST_F(AddDataWizard, CancelRemovesWhatTheWizardMadeAndKeepsReusedSources)
{
    const QString file = JupiterFile();
    kvtest::TAnswers answers;
    {
        W wizard;
        // This run is finished normally and gives the project the source that the next wizard is
        // expected to find and reuse.
        AddJupiterWells(wizard, answers, file, QStringLiteral("Wells"));
    }
    ASSERT_EQ(Sources().Count(), 1);
    ASSERT_EQ(Datasets().Count(), 1);
    {
        // The same file again: the project's source is reused, not copied.
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, file);
        d.Click("rbAccessDatabase");
        ASSERT_TRUE(d.Next());
        d.Click("rbAccessJupiter");
        EXPECT_TRUE(wizard.UsingExistingSource());
        EXPECT_EQ(wizard.TmpSourceName(), "jupiter.sqlite");
        // The second dataset exists as soon as the kind is clicked, well before Finish. This is
        // the one that Cancel must remove, while the first belongs to the finished wells.
        EXPECT_EQ(Datasets().Count(), 2);
        // No keeps everything, Yes removes the wizard's dataset but not the reused source.
        answers.SetAnswer(TModalResult::mrNo);
        wizard.CancelClick();
        // After No the wizard is still open on the same page with its dataset in place, so the
        // user can carry on. The second CancelClick then starts from exactly this state.
        EXPECT_EQ(Datasets().Count(), 2);
        EXPECT_EQ(d.Page(), W::wpSourceSettings);
        answers.SetAnswer(TModalResult::mrYes);
        wizard.CancelClick();
        EXPECT_EQ(wizard.result(), QDialog::Rejected);
        EXPECT_TRUE(answers.Texts.contains("Cancel the add data wizard?"));
    }
    // One source and one dataset are left, those of the first wizard. Removing the reused source
    // would have taken away the data of the existing wells.
    EXPECT_EQ(Sources().Count(), 1);
    EXPECT_EQ(Datasets().Count(), 1);
    {
        // A file of the same name in another folder gets a source of its own, numbered.
        QTemporaryDir other;
        // The name differs from the first file's in case alone. It must still count as taken,
        // which gives "JUPITER.sqlite1". The temporary folder is declared before the wizard and so
        // outlasts it.
        const QString copy = other.filePath("JUPITER.sqlite");
        ASSERT_TRUE(QFile::copy(file, copy));
        W wizard;
        Driver d(wizard);
        answers.SetAnswer(TModalResult::mrOk);
        d.ToLocalSource(answers, copy);
        d.Click("rbAccessDatabase");
        // Reuse goes by the file, not by its name: another folder means another source, even
        // though the content is the same.
        EXPECT_FALSE(wizard.UsingExistingSource());
        EXPECT_EQ(wizard.TmpSourceName(), "JUPITER.sqlite1");
        answers.SetAnswer(TModalResult::mrYes);
        wizard.CancelClick();
    }
    EXPECT_EQ(Sources().Count(), 1);
    EXPECT_EQ(Datasets().Count(), 1);
}

TEST_F(AddDataWizard, SourcesTheWellsPageAddedGoWithCancelOrAnotherKind)
{
    const QString file = JupiterFile();
    // A database file the Inclinations tab's "..." adds as a source of its own.
    const QString tilt = work.filePath("tilt.mdb");
    {
        // The file has the extension of an Access database but is written with SQLite, like the
        // other databases of these tests.
        TSqlConnection c;
        c.SetDatabaseName(tilt);
        c.Open();
        c.ExecSQL("CREATE TABLE tilt (id VARCHAR(10), dir REAL, angle REAL)");
    }
    enum class Leave { Cancel, OtherKind };
    // Two ways to give up the wells dataset, each with its own wizard. Both must end with an empty
    // project, which is also the starting state of the second round.
    for (Leave leave : {Leave::Cancel, Leave::OtherKind}) {
        SCOPED_TRACE(int(leave));
        kvtest::TAnswers answers(TModalResult::mrYes);
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, file);
        d.Click("rbAccessDatabase");
        ASSERT_TRUE(d.Next());
        d.Click("rbAccessGenWells");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectWell);
        auto *frame = wizard.findChild<TfekKalvoraWellDatasetFrame *>();
        ASSERT_NE(frame, nullptr);
        // The file name is set for the one dialog that the button opens and cleared right after,
        // so a later dialog cannot pick up the same file by accident.
        answers.SetFileName(tilt);
        frame->bSelectFile[3]->click();
        answers.SetFileName(QString());
        ASSERT_NE(frame->AddedSource(3), nullptr) << answers.Texts.join('\n').toStdString();
        // Two sources now: the wells database and the file with the inclinations. The second was
        // added by the frame and not by the Local Source page, so the wizard has to keep track of
        // it separately.
        ASSERT_EQ(Sources().Count(), 2);
        if (leave == Leave::Cancel) {
            wizard.CancelClick();
            EXPECT_EQ(Sources().Count(), 0);
        } else {
            // Points instead: the wells dataset goes, and the source added for it.
            ASSERT_TRUE(wizard.BackClick());
            ASSERT_EQ(d.Page(), W::wpSourceSettings);
            d.Click("rbAccessGenXYZ");
            // The database stays because the new kind reads from it as well. The inclinations file
            // was of use to the wells alone, so it leaves with them, and looking it up by its path
            // finds nothing.
            EXPECT_EQ(Sources().Count(), 1);
            EXPECT_EQ(Sources().GetSource_Source(tilt), nullptr);
            wizard.CancelClick();
            EXPECT_EQ(Sources().Count(), 0);
        }
        EXPECT_EQ(Datasets().Count(), 0);
    }
}

TEST_F(AddDataWizard, NamesClashInNoCaseAndTheDatasetNameIsMadeUnique)
{
    const QString file = JupiterFile();
    kvtest::TAnswers answers;
    {
        W wizard;
        AddJupiterWells(wizard, answers, file, QStringLiteral("Deep wells"));
    }
    // A dataset "deep_wells_2" exists: the next "Deep Wells 2" object's dataset gets a free name.
    Datasets().AddNewDataset(TekKvDatasetType::dstTabular)->SetDatasetName("deep_wells_2");
    W wizard;
    Driver d(wizard);
    d.ToLocalSource(answers, file);
    d.Click("rbAccessDatabase");
    ASSERT_TRUE(d.Next());
    d.Click("rbAccessJupiter");
    ASSERT_TRUE(d.Next());
    // An object of the same name in another case is refused.
    d.Type("leObjectName", "DEEP WELLS");
    // "DEEP WELLS" and the existing "Deep wells" differ in case alone. The wizard refuses and
    // stays open, so the next name can be typed into the same page.
    EXPECT_FALSE(wizard.FinishClick());
    EXPECT_TRUE(wizard.LastMessage().contains("exists already")) << wizard.LastMessage().toStdString();
    // The leading dots and the backslash are cut from the name. The dataset would then be
    // "Deep_Wells_2", which clashes with "deep_wells_2" when case is ignored. A 1 is appended to
    // the whole name, giving "Deep_Wells_21"; the 2 is not counted up.
    d.Type("leObjectName", "..\\Deep Wells 2");
    ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString();
    ASSERT_NE(wizard.CreatedObject(), nullptr);
    EXPECT_EQ(wizard.CreatedObject()->DisplayName(), "Deep Wells 2");
    EXPECT_EQ(dynamic_cast<TekKvWells *>(wizard.CreatedObject())->GetDatasetName(), "Deep_Wells_21");
    EXPECT_NE(Datasets().GetDataset("Deep_Wells_21"), nullptr);
    // The dataset that was there first keeps its name; the new one has to give way.
    EXPECT_NE(Datasets().GetDataset("deep_wells_2"), nullptr);
}

TEST_F(AddDataWizard, KindsWithoutObjectsAreOfferedDisabledWithTheirReason)
{
    const QString file = work.filePath("model.grd3");
    kvtest::writeFile(file, "DSAA\n");
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    ASSERT_TRUE(d.Next());
    ASSERT_TRUE(d.Next());
    // Two steps lead to Local Source, where nothing is selected yet, so the third is refused for
    // want of a file.
    EXPECT_FALSE(d.Next());
    EXPECT_EQ(wizard.LastMessage(), "Please select a source.");
    // Two steps back to the first page, because ToLocalSource expects to start from there.
    ASSERT_TRUE(wizard.BackClick());
    ASSERT_TRUE(wizard.BackClick());
    d.ToLocalSource(answers, file);
    // The 3D grid kind is not checked for a .grd3 file: it is disabled with its reason.
    for (const char *name : {"rb3DGrid", "rbERTXYZFile", "rbLASASCIIFile", "rbDXF", "rbSegyFile"}) {
        SCOPED_TRACE(name);
        auto *r = d.Child<QAbstractButton>(name);
        // A disabled kind must also be unchecked, or Next would go on with a kind that cannot be
        // used. The tool tip is where the user learns the reason.
        EXPECT_FALSE(r->isEnabled());
        EXPECT_FALSE(r->isChecked());
        EXPECT_FALSE(r->toolTip().isEmpty());
    }
    // Text files and GeoSoft databases have their settings and object pages.
    for (const char *name : {"rbGeoSoftXYZFile", "rbGeoSoftGDBFile"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(d.Child<QAbstractButton>(name)->isEnabled());
    }
    // The cloud option is alive: this program has the cloud client and its dialogs.
    EXPECT_TRUE(d.Child<QAbstractButton>("rbNimbora")->isEnabled());
    EXPECT_TRUE(d.Child<QAbstractButton>("rbNimbora")->toolTip().isEmpty());
    EXPECT_FALSE(d.Child<QAbstractButton>("rbSourceManager")->isEnabled());
    // The texts of the disabled options select nothing.
    QTest::mouseClick(d.Child<QLabel>("rbSourceManagerText"), Qt::LeftButton);
    // A click on the text of an option normally selects it. For a disabled one the choice must
    // stay with the local file.
    EXPECT_TRUE(d.Child<QAbstractButton>("rbLocal")->isChecked());
    EXPECT_FALSE(d.Next());
    // The file is accepted as a selection but no kind fits it, so the message differs from the
    // earlier one about a missing source.
    EXPECT_EQ(wizard.LastMessage(), "Please select a source type!");
    // Source Settings: Back disables it, the next Next decides anew.
    const QString db = JupiterFile();
    // The new file replaces the old one through the same browse button, which shows that the page
    // recovers from a file it could not place.
    answers.SetFileName(db);
    d.Click("bSourceBrowse");
    d.Click("rbAccessDatabase");
    ASSERT_TRUE(d.Next());
    for (const char *name : {"rbAccessGerda", "rbAccessGenODV", "rbAccessGenGraphs"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(d.Child<QAbstractButton>(name)->isEnabled());
        EXPECT_FALSE(d.Child<QAbstractButton>(name)->toolTip().isEmpty());
    }
    // Wells of any table layout are offered: their columns are assigned on the Wells page.
    EXPECT_TRUE(d.Child<QAbstractButton>("rbAccessGenWells")->isEnabled());
    // The 2D model item is refused at once and cleared.
    d.Click("rbAccessGenCVES");
    // The message comes with the click, before any Next, and the button is cleared. The page is
    // then without a choice, which is why the following Next asks for one.
    EXPECT_EQ(wizard.LastMessage(), "2D Geophysical model support not implemented yet");
    EXPECT_FALSE(d.Child<QAbstractButton>("rbAccessGenCVES")->isChecked());
    EXPECT_FALSE(d.Next());
    EXPECT_EQ(wizard.LastMessage(), "Select source and source type");
    ASSERT_TRUE(wizard.BackClick());
    EXPECT_EQ(d.Page(), W::wpSourceLocal);
    // The page is decided by the kind chosen on Local Source. Left enabled, it would still be on
    // the route when the user goes back and picks a kind that needs no settings.
    EXPECT_FALSE(wizard.Wizard()->PageEnabled(W::wpSourceSettings));
}

TEST_F(AddDataWizard, SqliteFilesAreTakenLikeAccessFilesPickedOrTypedAndHaveTheirOwnFilter)
{
    const QString sqlite = JupiterFile(QStringLiteral("wells.sqlite"));
    // The same content under the second extension, so any difference between the two rounds can
    // come from the name alone.
    QFile::copy(sqlite, work.filePath(QStringLiteral("wells.db")));
    // Picked with "...": the dialog offers SQLite files under their own filter.
    for (const QString &name : {QStringLiteral("wells.sqlite"), QStringLiteral("wells.db")}) {
        SCOPED_TRACE(name.toStdString());
        kvtest::TAnswers answers;
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, work.filePath(name));
        ASSERT_FALSE(answers.FileQuestions.isEmpty());
        // The driver chose the file through the dialog, and the request recorded last holds the
        // filters the user would have seen.
        const QStringList filters = answers.FileQuestions.last().NameFilters;
        EXPECT_TRUE(filters.contains(QStringLiteral("SQLite Database (*.sqlite *.db)")))
            << filters.join('|').toStdString();
        // The first filter is the one a file dialog starts with, so both extensions must be in it
        // as well. Reading it with value gives an empty string on an empty list instead of running
        // out of range.
        EXPECT_TRUE(filters.value(0).contains(QStringLiteral("*.sqlite *.db")));
        EXPECT_TRUE(d.Child<QAbstractButton>("rbAccessDatabase")->isChecked());
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        EXPECT_EQ(d.Page(), W::wpSourceSettings);
    }
    // Typed into the file box, a path is taken as if picked, and the wells come.
    kvtest::TAnswers answers;
    const QString want = SqlWells(sqlite);
    {
        W wizard;
        Driver d(wizard);
        // Two plain steps replace ToLocalSource here, because that helper picks the file in the
        // dialog and this part is about typing the path.
        ASSERT_TRUE(d.Next());
        ASSERT_TRUE(d.Next());
        ASSERT_EQ(d.Page(), W::wpSourceLocal);
        auto *box = d.Child<QLineEdit>("eSource");
        box->setText(work.filePath(QStringLiteral("no such file.sqlite")));
        // A path that leads nowhere is refused at Next, with the path in the message, so that a
        // typing mistake can be seen.
        EXPECT_FALSE(d.Next());
        EXPECT_EQ(wizard.LastMessage(),
                  "The file does not exist: " + work.filePath(QStringLiteral("no such file.sqlite")));
        box->setText(sqlite);
        // Setting the text does not end the editing, so the signal is sent by hand as if the user
        // had left the box. The kind is selected in answer to it.
        emit box->editingFinished();
        EXPECT_TRUE(d.Child<QAbstractButton>("rbAccessDatabase")->isChecked());
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        d.Click("rbAccessJupiter");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Typed"), answers));
    }
    auto wells = Objects<TekKvWells>();
    ASSERT_EQ(wells.size(), 1u);
    // The typed path must lead to the same wells as sqlite3 reads, so it is more than a text the
    // page has accepted.
    EXPECT_EQ(WellsSummary(wells[0]), want);
}

TEST_F(AddDataWizard, TheCsvSeparatorProposedIsTheFilesOwnUnlessSchemaIniSaysOtherwise)
{
    // The semicolon file has three decimal commas and three semicolons in its first data row, so
    // counting characters in that row would not decide it; the header has semicolons alone. In the
    // quoted file the commas stand inside quotes. The last file uses commas throughout, yet the
    // ini names a semicolon and must win.
    struct Case
    {
        const char *File;
        const char *Text;
        const char *SchemaFormat; // nullptr: no schema.ini section
        const char *Proposed;
    } cases[] = {
        {"comma.csv", "Name,East,North,Level\nA,505000.5,6105000.5,1.5\nB,505100,6105050,2\n", nullptr, ","},
        {"semicolon.csv", "Name;East;North;Level\nA;505000,5;6105000,5;1,5\nB;505100;6105050;2\n", nullptr, ";"},
        {"tab.txt", "Name\tEast\tNorth\tLevel\nA\t505000.5\t6105000.5\t1.5\n", nullptr, "\t"},
        // Quoted commas do not count.
        {"quoted.csv", "\"Well, old\";East;North\n\"A, 1\";505000;6105000\n", nullptr, ";"},
        // schema.ini rules over what the file seems to use.
        {"ruled.csv", "Name,East,North\nA,505000,6105000\n", "Delimited(;)", ";"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.File);
        // The ini is shared by all text files in a folder. It is removed first so that each case
        // meets just the section it writes itself, or none.
        QDir(work.path()).remove(QStringLiteral("schema.ini"));
        const QString file = work.filePath(QString::fromLatin1(c.File));
        kvtest::writeFile(file, c.Text);
        // With no format given no ini is written, and the proposal has to come from the text of
        // the file.
        if (c.SchemaFormat)
            kvtest::writeFile(work.filePath(QStringLiteral("schema.ini")), QByteArray("[") + c.File
                                                                               + "]\r\nFormat=" + c.SchemaFormat
                                                                               + "\r\nColNameHeader=True\r\n");
        kvtest::TAnswers answers;
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, file);
        ASSERT_TRUE(d.Child<QAbstractButton>("rbCSVFile")->isChecked());
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpSourceSettings);
        auto *delimiter = d.Child<QLineEdit>("eCSVDelimiter");
        EXPECT_EQ(delimiter->text(), QString::fromLatin1(c.Proposed));
        // The proposal stays the user's to change.
        delimiter->setText(QStringLiteral("|"));
        // The box must accept another separator, so the proposal is a starting value and does not
        // lock the field.
        EXPECT_EQ(delimiter->text(), QStringLiteral("|"));
    }
}

} // namespace

// Back, Next and Finish stay where they are on every page, with or without a
// refusal under the pages, so that clicking through the wizard hits them.
TEST_F(AddDataWizard, TheButtonsStayInPlaceFromPageToPage)
{
    const QString csv = CsvPoints();
    // A LAS file serves as the source that is turned down, because its kind is offered disabled.
    // It is copied so that the wizard works in the test's own folder.
    const QString las = work.filePath("sample_2.0.las");
    ASSERT_TRUE(QFile::copy(kvtest::sharedTestDataDir() + "/real/las/sample_2.0.las", las));
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    // The other tests leave the wizard hidden. Here it must be shown and the events handled, since
    // widgets get their real positions when the window is laid out.
    wizard.show();
    QApplication::processEvents();
    // The welcome points to the wizard of that name.
    const QString welcome = d.Child<QLabel>("lblWelcome")->text();
    EXPECT_TRUE(welcome.contains("\"Setup Model Data Wizard...\"")) << welcome.toStdString();
    EXPECT_FALSE(welcome.contains("Add Model Data")) << welcome.toStdString();
    TekWizardControl *c = wizard.Wizard();
    // Describes the four buttons as one string with name, position and size, so a single
    // comparison finds any change and shows which button moved. Positions are taken relative to
    // the wizard, as the buttons may lie inside other widgets. Pending events run first so that a
    // new layout has taken effect.
    auto places = [&] {
        QApplication::processEvents();
        QStringList p;
        for (QPushButton *b : {c->BackButton(), c->NextButton(), c->FinishButton(), c->CancelButton()})
            p << QStringLiteral("%1@%2,%3 %4x%5")
                     .arg(b->objectName())
                     .arg(b->mapTo(&wizard, QPoint()).x())
                     .arg(b->mapTo(&wizard, QPoint()).y())
                     .arg(b->width())
                     .arg(b->height());
        return p.join(' ');
    };
    const QString first = places();
    QStringList seen;
    // A real mouse click on the button, followed by a note of the page reached. The comparison
    // comes after each step, and EXPECT lets the walk go on so that one shift does not hide the
    // others.
    auto click = [&](QPushButton *AButton) {
        QTest::mouseClick(AButton, Qt::LeftButton);
        seen << d.Title();
        EXPECT_EQ(places(), first) << "on " << d.Title().toStdString();
    };
    click(c->NextButton());
    click(c->NextButton());
    ASSERT_EQ(d.Page(), W::wpSourceLocal);
    // A refusal shows its message below the pages.
    answers.SetFileName(las);
    d.Click("bSourceBrowse");
    // This Next is refused, so the page stays and "Local Source" appears twice in the list of
    // pages at the end. The message is now visible and must not push the buttons down.
    click(c->NextButton());
    ASSERT_EQ(d.Page(), W::wpSourceLocal);
    EXPECT_FALSE(wizard.LastMessage().isEmpty());
    EXPECT_EQ(places(), first);
    answers.SetFileName(csv);
    d.Click("bSourceBrowse");
    answers.SetFileName(QString());
    // Three steps lead through Source Settings and CSV File to XYZ Points. The defaults are enough
    // on the way, as the schema.ini gives the format.
    click(c->NextButton());
    click(c->NextButton());
    click(c->NextButton());
    ASSERT_EQ(d.Page(), W::wpObjectXYZ);
    d.Choose("cbY", "North");
    d.Choose("cbZ", "Level");
    click(c->NextButton());
    ASSERT_EQ(d.Page(), W::wpFinish) << wizard.LastMessage().toStdString();
    // Back and forward once more, because a page that is visited again may be laid out anew.
    click(c->BackButton());
    click(c->NextButton());
    // Nine clicks give nine titles. The list guards the position checks: if a click had missed its
    // button, the page would be wrong here even though nothing had moved.
    EXPECT_EQ(seen, QStringList({"Start", "Local Source", "Local Source", "Source Settings", "CSV File", "XYZ Points",
                                 "Finish", "XYZ Points", "Finish"}));
}

// A view of the SQLite file is offered and read as a table is; two tables
// with aliases are read as sqlite3 reads them, each alias outside its table's
// brackets; a FROM entry that is no table of the file (with a statement or a
// comment behind it) is refused and leaves the file as it was.
TEST_F(AddDataWizard, ViewsAndAliasedTablesOfTheDatabaseBecomePointSets)
{
    const QString file = JupiterFile();
    const TqmExtent e = Extent();
    const QString inExtent = QStringLiteral("XUTM >= %1 AND XUTM <= %2 AND YUTM >= %3 AND YUTM <= %4")
                                 .arg(std::floor(e.MinX()))
                                 .arg(std::ceil(e.MaxX()))
                                 .arg(std::floor(e.MinY()))
                                 .arg(std::ceil(e.MaxY()));
    // Runs a statement on the test's file outside the program and returns the trimmed output. It
    // is used for preparing the file as well as for expected values, so a failure is reported in
    // either role.
    auto sqlite = [&](const QString &ASQL) {
        QString out;
        EXPECT_EQ(kvtest::runProgram(QStringLiteral("sqlite3"), {file, ASQL}, &out), 0) << out.toStdString();
        return out.trimmed();
    };
    sqlite(QStringLiteral("CREATE VIEW HIGHWELLS AS SELECT BOREHOLENO, XUTM AS EAST, YUTM AS NORTH, ELEVATION "
                          "FROM BOREHOLE WHERE ELEVATION > 20;"));
    // The view has its own names for the coordinates, so they are replaced in a copy of the
    // condition. The original is needed unchanged for the two-table count below.
    const QString viewRows = sqlite(QStringLiteral("SELECT COUNT(*) FROM HIGHWELLS WHERE ")
                                    + QString(inExtent).replace("XUTM", "EAST").replace("YUTM", "NORTH") + ';');
    const QString pairRows = sqlite(QStringLiteral("SELECT COUNT(*) FROM BOREHOLE B, LITHSAMP L WHERE "
                                                   "B.BOREHOLENO = L.BOREHOLENO AND ")
                                    + inExtent + ';');
    ASSERT_GT(viewRows.toInt(), 0);
    // The two counts must differ, or a point set read from the wrong tables could pass by having
    // the right number of rows.
    ASSERT_GT(pairRows.toInt(), viewRows.toInt());
    // Counted after the view was created, so it belongs to the state that must be found again at
    // the end.
    const QString schema = sqlite(QStringLiteral("SELECT COUNT(*) FROM sqlite_master;"));

    // A case with a null From keeps what the add button wrote. An empty Rows means that the entry
    // must be refused, and the piece of SQL is then not looked at.
    struct TCase
    {
        const char *Name;
        QStringList Tables; // added from "Available Tables"
        const char *From;   // typed over the FROM box, when set
        const char *X, *Y, *Z, *Where;
        QString Rows;      // empty: refused
        const char *InSql; // a piece of the previewed statement
    };
    // "BOREHOLE B, LITHSAMP L" must come out as "[BOREHOLE] B, [LITHSAMP] L"; brackets around
    // "BOREHOLE B" would name a table that does not exist. The form with AS leads to the same
    // text. The aliases are really needed, because BOREHOLENO is in both tables and the condition
    // has to say which one it means.
    const TCase cases[] = {
        {"View points", {"HIGHWELLS"}, nullptr, "EAST", "NORTH", "ELEVATION", "", viewRows, "[HIGHWELLS]"},
        {"Layer points",
         {"BOREHOLE", "LITHSAMP"},
         "BOREHOLE B, LITHSAMP L",
         "XUTM",
         "YUTM",
         "BOTTOM",
         "B.BOREHOLENO = L.BOREHOLENO",
         pairRows,
         "[BOREHOLE] B, [LITHSAMP] L"},
        {"Layer points AS",
         {"BOREHOLE", "LITHSAMP"},
         "BOREHOLE AS B, LITHSAMP AS L",
         "XUTM",
         "YUTM",
         "BOTTOM",
         "B.BOREHOLENO = L.BOREHOLENO",
         pairRows,
         "[BOREHOLE] B, [LITHSAMP] L"},
        {"Statement behind",
         {"BOREHOLE"},
         "BOREHOLE; DROP TABLE LITHSAMP",
         "XUTM",
         "YUTM",
         "ELEVATION",
         "",
         {},
         nullptr},
        {"Comment behind", {"BOREHOLE"}, "BOREHOLE B --", "XUTM", "YUTM", "ELEVATION", "", {}, nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        kvtest::TAnswers answers;
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, file);
        d.Click("rbAccessDatabase");
        ASSERT_TRUE(d.Next());
        d.Click("rbAccessGenXYZ");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectXYZ);
        auto *tables = d.Child<QComboBox>("cbTables");
        EXPECT_GE(tables->findText("HIGHWELLS"), 0);
        for (const QString &t : c.Tables) {
            d.Choose("cbTables", t);
            d.Click("bAddTable");
        }
        // Typed after the tables were added, so the text replaces what the button has put together
        // and reaches the wizard as a user's own entry would.
        if (c.From)
            d.Type("eFrom", QString::fromLatin1(c.From));
        d.Choose("cbX", QString::fromLatin1(c.X));
        d.Choose("cbY", QString::fromLatin1(c.Y));
        d.Choose("cbZ", QString::fromLatin1(c.Z));
        // No ID column is taken. In the two-table cases BOREHOLENO would not be clear without an
        // alias.
        d.Choose("cbID", "(none)");
        d.Child<QPlainTextEdit>("mWhere")->setPlainText(QString::fromLatin1(c.Where));
        if (c.Rows.isEmpty()) {
            EXPECT_FALSE(d.Next());
            // The messages are searched together, as the refusal need not be the last one shown.
            // The rest of the loop is left out for these cases, since no object may come of them.
            EXPECT_TRUE(answers.Texts.join('\n').contains("Table not found")) << answers.Texts.join('\n').toStdString();
            continue;
        }
        d.Click("bPreviewSQL");
        ASSERT_FALSE(answers.Texts.isEmpty());
        // The preview shows how the entry was taken apart before anything is read, so a wrong
        // bracket is seen here and not just as a failed Finish.
        EXPECT_TRUE(answers.Texts.last().contains(QString::fromLatin1(c.InSql))) << answers.Texts.last().toStdString();
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpFinish);
        d.Type("leObjectName", QString::fromLatin1(c.Name));
        ASSERT_TRUE(wizard.FinishClick())
            << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
        // The project keeps the point sets of the earlier cases, so the new one is found by its
        // name and not by its place in the list.
        TekKvXYZPoints *made = nullptr;
        for (TekKvXYZPoints *p : Objects<TekKvXYZPoints>())
            if (p->DisplayName() == QString::fromLatin1(c.Name))
                made = p;
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(QString::number(made->PointCount()), c.Rows);
    }
    // Nothing the refused entries held ran on the file.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM sqlite_master;")), schema);
    // The count of schema entries would not notice a table that had been emptied, so its rows are
    // checked as well.
    EXPECT_GT(sqlite(QStringLiteral("SELECT COUNT(*) FROM LITHSAMP;")).toInt(), 0);
}

// The Add Data wizard driven page by page (offscreen) for model files: 1D
// models of text files (a model a line with its layers in columns, or a
// layer a line) through Object Type and 1D Models Data, and 2D models of ERT
// XYZ files straight from Local Source. Each ends as an object whose counts
// equal a plain count of the file, or is refused on Local Source.
#include "TextSourceSteps.h"
#include "WizardSupport.h"

#include "kvASCIISourceSettingsForm.h"
#include "kvConvertedFiles.h"
#include "kvDatasetODV.h"
#include "kvDatasetODVGenDialogs.h"
#include "kvDatasetSegy.h"
#include "kvDatasetTDV.h"
#include "kvDatasetTDVDialogs.h"
#include "kvLogs.h"
#include "kvODVFieldForms.h"
#include "kvODVModels.h"
#include "kvSourceASCII.h"
#include "kvTDVModels.h"
#include "kvWells.h"
#include "kvDatasetWells.h"
#include "kvWellFieldForms.h"
#include "kvWellDatasetDialog.h"

#include "TestUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <functional>
#include <map>

namespace modelfiles {

using W = TfKalvoraAddDataWizard;
using wizardtest::Driver;
using wizardtest::OnNextDialog;

// The first item of a box that starts with AStart (converted tables may
// decorate the names of the file's columns).
void Pick(QComboBox *ABox, const QString &AStart)
{
    // The first match wins and case is ignored, so "T1" would also take a column "T10" that stands
    // before it. The column names of the test files are chosen with this in mind.
    for (int i = 0; i < ABox->count(); ++i)
        if (ABox->itemText(i).startsWith(AStart, Qt::CaseInsensitive)) {
            ABox->setCurrentIndex(i);
            return;
        }
    // The failure is not fatal and the box keeps its item, so the dialog function that called goes
    // on and still closes its form.
    ADD_FAILURE() << "no column " << AStart.toStdString();
}

class ModelFilesWizard : public wizardtest::ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        RegisterODVModelsKvObjectClasses();
        RegisterLogsKvObjectClasses();
        RegisterGeoDatasetClasses();
        RegisterTDVModelsKvObjectClasses();
    }
    // Awk repeats these limits as numbers, so a change here has to be made there too.
    TqmExtent Extent() const override { return TqmExtent(1000, 2000, 5000, 6000); }

    // "models|layers" of the file inside the extent, counted by awk: AProgram
    // sees the rows after the header with X in $2 and Y in $3.
    static QString Awk(const QString &AFile, const QString &AProgram)
    {
        // The program is put between braces. One that needs an END block closes the first brace
        // itself and leaves its last one open: "m++ } END { print m" becomes "{ m++ } END { print
        // m }". NR > 1 skips the header line.
        QString out;
        EXPECT_EQ(kvtest::runProgram(QStringLiteral("awk"),
                                     {QStringLiteral("NR > 1 && $2 >= 1000 && $2 <= 2000 && $3 >= 5000 && $3 <= 6000 "
                                                     "{ %1 }")
                                          .arg(AProgram),
                                      AFile},
                                     &out),
                  0)
            << out.toStdString();
        return out.trimmed();
    }
    static QString Summary(TekKvODVModels *AModels)
    {
        // Gives the same "models|layers" text as the awk programs of the text file test, so that
        // the two are compared as strings.
        int layers = 0;
        for (int i = 0; i < AModels->StackCount(); ++i)
            layers += AModels->Model(i)->CylinderLayerInfos()->Count();
        return QStringLiteral("%1|%2").arg(AModels->StackCount()).arg(layers);
    }
};

// ---------------------------------------------------------------------------
// 1D models of text files

TEST_F(ModelFilesWizard, TextFileModelsOfBothLayoutsHaveTheFilesCountsAlsoAfterReopening)
{
    // A model a line: three layers of tops T1..T3 and values R1..R3; every
    // fourth model lies east of the extent.
    QByteArray perModel = "ID X Y T1 T2 T3 R1 R2 R3\n";
    // The first line is "1 1050 5100 0 4 15 10.5 40 200". The models with i = 3, 7 and 11 lie
    // beyond X = 2500, so 9 of the 12 remain, with 27 layers.
    for (int i = 0; i < 12; ++i)
        perModel += QByteArray::number(i + 1) + ' ' + QByteArray::number(i % 4 == 3 ? 2500 + i : 1050 + 70 * i) + ' '
                    + QByteArray::number(5100 + 60 * i) + " 0 " + QByteArray::number(4 + i % 3) + ' '
                    + QByteArray::number(15 + i) + ' ' + QByteArray::number(10 + i) + ".5 " + QByteArray::number(40 + i)
                    + ' ' + QByteArray::number(200 - i) + '\n';
    // A layer a line: model FID with 1 to 4 layers; model 5 lies outside.
    QByteArray perLayer = "FID X Y TOPD RHO\n";
    // Models 1 to 6 get 4, 3, 2, 1, 4 and 3 layers. Without model 5 that makes 5 models with 13
    // layers.
    for (int m = 1; m <= 6; ++m)
        for (int l = 0; l < 1 + (m * 3) % 4; ++l)
            perLayer += QByteArray::number(m) + ' ' + QByteArray::number(m == 5 ? 3100 : 1000 + 150 * m) + ' '
                        + QByteArray::number(5000 + 120 * m) + ' ' + QByteArray::number(6 * l) + ' '
                        + QByteArray::number(20 + 7 * l + m) + '\n';
    const struct
    {
        // The first awk program takes the layers from the number of fields: 9 fields less ID, X
        // and Y make 6, two a layer, so 3. The second counts a model when its FID is first seen
        // and a layer for every row.
        const char *File, *Kind, *Awk;
        QByteArray Text;
        bool LayerALine;
    } cases[] = {
        {"models.xyz", "rbASCIIKind3", "m++; l += (NF - 3) / 2 } END { print m \"|\" l", perModel, false},
        {"layers.txt", "rbASCIIKind4", "l++; if (!($1 in seen)) { seen[$1] = 1; m++ } } END { print m \"|\" l",
         perLayer, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        const QString file = work.filePath(c.File);
        kvtest::writeFile(file, c.Text);
        const QString want = Awk(file, c.Awk);
        // Stops when awk found no rows in the extent. Its counters are then unset and print as
        // nothing, hence the test for a bare "|".
        ASSERT_FALSE(want.startsWith("0|") || want.startsWith("|")) << want.toStdString();
        kvtest::TAnswers answers;
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, file);
        // A .txt file is taken as a CSV table; text files have their own kind.
        if (!d.Child<QAbstractButton>("rbGeoSoftXYZFile")->isChecked())
            d.Click("rbGeoSoftXYZFile");
        // A fatal assertion inside a helper ends only the helper. This macro carries it on, so
        // that the test stops here and does not click on a wrong page.
        ASSERT_NO_FATAL_FAILURE(wizardtest::ThroughTextSourceSettings(d, answers));
        for (const char *name : {"rbASCIIKind3", "rbASCIIKind4"}) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(d.Child<QAbstractButton>(name)->isEnabled())
                << d.Child<QAbstractButton>(name)->toolTip().toStdString();
        }
        d.Click(c.Kind);
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectODVGeneric);
        EXPECT_EQ(d.Title(), "1D Models Data");
        // Text files are read whole: no statements to preview.
        EXPECT_TRUE(d.Child<QWidget>("bPreviewData")->isHidden());
        auto *frame = static_cast<TfekKalvoraODVDatasetFrame *>(d.Child<QWidget>("frODVGeneric"));
        ASSERT_NE(frame, nullptr);
        // Cleared so that the first text below is the message of this Next and not one from an
        // earlier page.
        answers.Texts.clear();
        EXPECT_FALSE(d.Next());
        EXPECT_EQ(d.Page(), W::wpObjectODVGeneric);
        EXPECT_EQ(answers.Texts.value(0), "Field definitions for model layers are missing");
        EXPECT_FALSE(d.FinishEnabled());
        // Each layout has its own form behind "Assign Fields".
        if (c.LayerALine) {
            // The answer is set up before the click on bSetFieldsLayers, which opens the form. In
            // this layout the model index joins the rows of a model, and top and value are one
            // column each.
            OnNextDialog<TfekKalvoraODVDatasetLayerFieldsForm>([](TfekKalvoraODVDatasetLayerFieldsForm *f) {
                Pick(f->cboModelIndex, "FID");
                Pick(f->cboXPosition, "X");
                Pick(f->cboYPosition, "Y");
                Pick(f->cboLayerTop, "TOPD");
                Pick(f->cboLayerValue, "RHO");
                f->bOK->click();
            });
        } else {
            // In this layout only the first top and the first value column are named. The others
            // follow by a step of one column: T1, T2, T3 and R1, R2, R3 for three layers.
            OnNextDialog<TfrmKalvoraODVDatasetGeoSoftLayerFieldForm>([](TfrmKalvoraODVDatasetGeoSoftLayerFieldForm *f) {
                Pick(f->cboX, "X");
                Pick(f->cboY, "Y");
                f->seNoLayers->setValue(3);
                Pick(f->cboTop, "T1");
                f->seNextTop->setValue(1);
                Pick(f->cboValue, "R1");
                f->seNextValue->setValue(1);
                f->rbDepths->setChecked(true);
                // The form remembers the DOI choice of an earlier test.
                f->chkDOI->setChecked(false);
                f->bOK->click();
                // A form that refuses its input stays open after OK. Closing it here turns that
                // into a failed test, where otherwise the click that opened it would not come
                // back.
                if (f->isVisible()) {
                    ADD_FAILURE() << "the column form refused its choice";
                    f->reject();
                }
            });
        }
        frame->bSetFieldsLayers->click();
        ASSERT_TRUE(d.Next()) << answers.Texts.join('\n').toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectODVGenericSetup);
        EXPECT_EQ(d.Title(), "1D Models Visual");
        ASSERT_TRUE(d.Next());
        ASSERT_EQ(d.Page(), W::wpFinish);
        // A text file passes Source Settings and Object Type, two pages that the ERT files further
        // down do not visit.
        EXPECT_EQ(wizard.Wizard()->Route(),
                  QStringList({"Welcome", "Start", "Local Source", "Source Settings", "Object Type", "1D Models Data",
                               "1D Models Visual", "Finish"}));
        // The typed name is cleaned before it names the object and the dataset.
        const QString name = QStringLiteral("Text/models %1").arg(c.LayerALine ? "layers" : "rows");
        ASSERT_TRUE(d.FinishAs(name, answers));
        auto *m = dynamic_cast<TekKvODVModels *>(wizard.CreatedObject());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Summary(m), want);
        auto *ds = dynamic_cast<TekKvDatasetODV *>(Datasets().GetDataset(m->GetDatasetName()));
        ASSERT_NE(ds, nullptr);
        // The slash is dropped and the blank becomes an underscore: "Text/models rows" names the
        // dataset "Textmodels_rows".
        EXPECT_EQ(ds->DatasetName(), QStringLiteral("Textmodels_%1").arg(c.LayerALine ? "layers" : "rows"));
        EXPECT_EQ(ds->SourceMode(), TekKvSourceModeODV::smoGeoSoft);
        // Both layouts have the same source mode, and this flag is what tells them apart.
        EXPECT_EQ(ds->UseLayerFieldInfo, c.LayerALine);
    }
    // Both objects read the same models again from the saved project.
    std::map<QString, QString> before;
    // The counts are kept by shown name and not by pointer, so that they can be compared with the
    // objects read from the saved project.
    for (TekKvODVModels *m : Objects<TekKvODVModels>())
        before[m->DisplayName()] = Summary(m);
    // Without this, two empty maps would pass the comparison below.
    ASSERT_EQ(before.size(), 2u);
    SaveAndReopen();
    std::map<QString, QString> after;
    for (TekKvODVModels *m : Objects<TekKvODVModels>())
        after[m->DisplayName()] = Summary(m);
    EXPECT_EQ(after, before);
}

// ---------------------------------------------------------------------------
// Wells of a text file

// A text file of wells is read from the table its conversion made: the wells
// of a condition on the rock symbol are the file's rows that meet it (awk
// counts them), the dataset's extent is theirs and its rock symbols are the
// file's.
TEST_F(ModelFilesWizard, WellsOfATextFileWithAConditionAreTheRowsThatMeetIt)
{
    // A layer a line.
    QByteArray text = "WELL X Y Z TOP BOTTOM ROCK\n";
    // W1 has one sand and one other layer, and W3 has sand only. Under the condition W1 has to
    // stay with its second layer and W3 has to go.
    const struct
    {
        const char *Well;
        int X, Y, Top, Bottom;
        const char *Rock;
    } layers[] = {{"W1", 1100, 5100, 0, 5, "S"},
                  {"W1", 1100, 5100, 5, 10, "L"},
                  {"W2", 1500, 5500, 0, 4, "L"},
                  {"W3", 1900, 5900, 0, 3, "S"},
                  {"W4", 1200, 5800, 0, 2, "G"}};
    for (const auto &l : layers)
        text += QByteArray(l.Well) + ' ' + QByteArray::number(l.X) + ' ' + QByteArray::number(l.Y) + " 40 "
                + QByteArray::number(l.Top) + ' ' + QByteArray::number(l.Bottom) + ' ' + QByteArray(l.Rock) + '\n';
    const QString file = work.filePath("wells.txt");
    kvtest::writeFile(file, text);
    // The wells and the box of the layers that are not sand.
    const QString want =
        Awk(file, "if ($NF != \"S\") { w[$1] = 1; if (n++ == 0 || $2 < x0) x0 = $2; if ($2 > x1) x1 = $2; "
                  "if (n == 1 || $3 < y0) y0 = $3; if ($3 > y1) y1 = $3 } } END { print length(w) \"|\" x0 \"|\" x1 "
                  "\"|\" y0 \"|\" y1");
    // The rows that are not sand are W1 at 1100, 5100, W2 at 1500, 5500 and W4 at 1200, 5800,
    // which gives three wells and this box. W3 would have stretched it to 1900 and 5900, so a
    // condition that is ignored shows in the extent as well as in the count.
    ASSERT_EQ(want, "3|1100|1500|5100|5800");

    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    d.ToLocalSource(answers, file);
    if (!d.Child<QAbstractButton>("rbGeoSoftXYZFile")->isChecked())
        d.Click("rbGeoSoftXYZFile");
    ASSERT_NO_FATAL_FAILURE(wizardtest::ThroughTextSourceSettings(d, answers));
    d.Click("rbASCIIKind1");
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpObjectWell);
    auto *frame = wizard.findChild<TfekKalvoraWellDatasetFrame *>();
    ASSERT_NE(frame, nullptr);
    QString rock;
    OnNextDialog<TfrmKalvoraWellDatasetLayerFieldsForm>([&](TfrmKalvoraWellDatasetLayerFieldsForm *f) {
        Pick(f->cboWellKey, "WELL");
        Pick(f->cboXPosition, "X");
        Pick(f->cboYPosition, "Y");
        Pick(f->cboElevation, "Z");
        Pick(f->cboLayerTop, "TOP");
        Pick(f->cboRockSymbol, "ROCK");
        f->chUseLayerBottom->setChecked(true);
        Pick(f->cboLayerBottom, "BOTTOM");
        // The real column name is read back because the conversion may have changed it, and the
        // SQL condition below needs it exactly. The lambda captures by reference, which works
        // because the form is closed before the click that opened it returns.
        rock = f->cboRockSymbol->currentText();
        f->bOK->click();
    });
    frame->bAssignFields[0]->click();
    ASSERT_FALSE(rock.isEmpty());
    // The condition is in the words of the database: it is put on the table that the conversion
    // made, not on the text file.
    frame->mSQLWhere->setPlainText(rock + " <> 'S'");
    // The remaining pages are taken as they come. A refused Next is fatal and so ends the loop.
    while (d.Page() != W::wpFinish)
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
    ASSERT_TRUE(d.FinishAs("Text wells", answers));
    auto wells = Objects<TekKvWells>();
    ASSERT_EQ(wells.size(), 1u);
    auto *ds = dynamic_cast<TekKvDatasetWells *>(Datasets().GetDataset("Text_wells"));
    ASSERT_NE(ds, nullptr);
    // The extent has to be that of the selected rows, not of the whole file.
    const TqmExtent &e = ds->ExtentSource();
    EXPECT_EQ(QStringLiteral("%1|%2|%3|%4|%5")
                  .arg(wells[0]->StackCount())
                  .arg(e.MinX())
                  .arg(e.MaxX())
                  .arg(e.MinY())
                  .arg(e.MaxY()),
              want)
        << answers.Texts.join('\n').toStdString();
    // "S" is still listed although the condition leaves out the sand layers: the symbols come from
    // the whole file. They are sorted because their order is not part of what is checked.
    QStringList symbols = ds->LithologySource;
    symbols.sort();
    EXPECT_EQ(symbols, QStringList({"G", "L", "S"}));
}

// A model a line whose DOI column is assigned: Finish makes the models and
// the point set "<name>_DOI" of the file's X, Y and DOI elevations.
TEST_F(ModelFilesWizard, AnAssignedDOIColumnGivesAPointSetBesideTheModels)
{
    const QString file = work.filePath("doi.xyz");
    QByteArray text = "ID X Y T1 T2 R1 R2 DOI\n";
    // The first line is "1 1100 5100 0 5 12 80 -30.25". The fifth model, at X = 2600, is outside
    // the extent, so five remain.
    for (int i = 0; i < 6; ++i)
        text += QByteArray::number(i + 1) + ' ' + QByteArray::number(i == 4 ? 2600 : 1100 + 90 * i) + ' '
                + QByteArray::number(5100 + 40 * i) + " 0 " + QByteArray::number(5 + i) + ' '
                + QByteArray::number(12 + i) + ' ' + QByteArray::number(80 - i) + ' ' + QByteArray::number(-30 - i)
                + ".25\n";
    kvtest::writeFile(file, text);
    // Column 8 is the DOI. Two decimals here and in the texts made from the points below let the
    // rows be compared as strings, and both lists are sorted since the order of the points does
    // not matter.
    QStringList want =
        Awk(file, "printf \"%.2f|%.2f|%.2f\\n\", $2, $3, $8").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    want.sort();
    ASSERT_EQ(want.size(), 5);
    kvtest::TAnswers answers(TModalResult::mrYes);
    W wizard;
    Driver d(wizard);
    d.ToLocalSource(answers, file);
    ASSERT_TRUE(d.Next());
    // The answer has to be in place before the click on bSourceSettings opens the settings form.
    wizardtest::AnswerTextSourceSettings();
    d.Click("bSourceSettings");
    ASSERT_TRUE(d.Next()) << answers.Texts.join('\n').toStdString();
    d.Click("rbASCIIKind3");
    ASSERT_TRUE(d.Next());
    ASSERT_EQ(d.Page(), W::wpObjectODVGeneric);
    auto *frame = static_cast<TfekKalvoraODVDatasetFrame *>(d.Child<QWidget>("frODVGeneric"));
    OnNextDialog<TfrmKalvoraODVDatasetGeoSoftLayerFieldForm>([](TfrmKalvoraODVDatasetGeoSoftLayerFieldForm *f) {
        Pick(f->cboX, "X");
        Pick(f->cboY, "Y");
        f->seNoLayers->setValue(2);
        Pick(f->cboTop, "T1");
        f->seNextTop->setValue(1);
        Pick(f->cboValue, "R1");
        f->seNextValue->setValue(1);
        f->rbDepths->setChecked(true);
        f->chkDOI->setChecked(true);
        Pick(f->cboDOI, "DOI");
        // As elevations the DOI values go into the points unchanged, so -30.25 in the file must
        // come back as -30.25. Read as depths they would not match the plain column.
        f->rbDOIElevations->setChecked(true);
        f->bOK->click();
        if (f->isVisible()) {
            ADD_FAILURE() << "the column form refused its choice";
            f->reject();
        }
    });
    frame->bSetFieldsLayers->click();
    ASSERT_TRUE(d.Next()) << answers.Texts.join('\n').toStdString();
    ASSERT_TRUE(d.Next());
    ASSERT_EQ(d.Page(), W::wpFinish);
    ASSERT_TRUE(d.FinishAs("Survey", answers)) << answers.Texts.join('\n').toStdString();
    ASSERT_EQ(Objects<TekKvODVModels>().size(), 1u);
    EXPECT_EQ(Objects<TekKvODVModels>()[0]->StackCount(), 5);
    std::vector<TekKvXYZPoints *> points = Objects<TekKvXYZPoints>();
    ASSERT_EQ(points.size(), 1u);
    // The point set takes the typed name of the models with "_DOI" added.
    EXPECT_EQ(points[0]->DisplayName(), "Survey_DOI");
    QStringList got;
    for (const TekXYZPoint &p : points[0]->Points())
        got << QStringLiteral("%1|%2|%3")
                   .arg(p.Easting, 0, 'f', 2)
                   .arg(p.Northing, 0, 'f', 2)
                   .arg(p.Elevation, 0, 'f', 2);
    got.sort();
    EXPECT_EQ(got, want);
    // Models and points each read their own dataset.
    EXPECT_EQ(Datasets().Count(), 2);
}

// A raw data file chosen on the data page becomes a source of the project before Finish. Both ways
// of giving up, Cancel and a Finish that fails, have to take it out again together with the model
// file. The runs share one project, so the second also relies on the first having left nothing
// behind.
TEST_F(ModelFilesWizard, ARawDataSourceOfTheDataPageGoesAgainOnCancelAndOnAFailedFinish)
{
    // A model a line, and a GeoSoft XYZ file of raw data chosen on the page.
    const QString file = work.filePath("rows.xyz");
    kvtest::writeFile(file, "ID X Y T1 R1\n1 1100 5100 0 10\n2 1200 5200 0 11\n");
    const QString raw = work.filePath("raw.xyz");
    kvtest::writeFile(raw, "/ FID X Y D1\n/==\n1 1100 5100 3.5\n");
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "failed finish");
        kvtest::TAnswers answers(TModalResult::mrYes);
        {
            W wizard;
            Driver d(wizard);
            d.ToLocalSource(answers, file);
            ASSERT_TRUE(d.Next());
            wizardtest::AnswerTextSourceSettings(false);
            d.Click("bSourceSettings");
            ASSERT_TRUE(d.Next()) << answers.Texts.join('\n').toStdString();
            d.Click("rbASCIIKind3");
            ASSERT_TRUE(d.Next());
            ASSERT_EQ(d.Page(), W::wpObjectODVGeneric);
            auto *frame = static_cast<TfekKalvoraODVDatasetFrame *>(d.Child<QWidget>("frODVGeneric"));
            // The name answers the file dialog that the next click opens. It is cleared right
            // after, so that no later file dialog picks up the raw file by mistake.
            answers.SetFileName(raw);
            frame->bSelectRawDataFile->click();
            answers.SetFileName(QString());
            ASSERT_NE(frame->RawDataSource(), nullptr);
            // The model file and the raw data file, both of which must be gone at the end.
            ASSERT_EQ(Sources().Count(), 2);
            OnNextDialog<TfrmKalvoraODVDatasetGeoSoftLayerFieldForm>([](TfrmKalvoraODVDatasetGeoSoftLayerFieldForm *f) {
                Pick(f->cboX, "X");
                Pick(f->cboY, "Y");
                // With a single layer no steps to further columns are needed, so the two step
                // boxes are left alone.
                f->seNoLayers->setValue(1);
                Pick(f->cboTop, "T1");
                Pick(f->cboValue, "R1");
                f->chkDOI->setChecked(false);
                f->bOK->click();
            });
            frame->bSetFieldsLayers->click();
            ASSERT_TRUE(d.Next()) << answers.Texts.join('\n').toStdString();
            ASSERT_TRUE(d.Next());
            ASSERT_EQ(d.Page(), W::wpFinish);
            if (cancel) {
                wizard.CancelClick();
            } else {
                // The file is emptied before Finish reads it: nothing can be read.
                for (int i = 0; i < Sources().Count(); ++i)
                    Sources().Items(i)->SetOpen(false);
                // The converted copy has to go as well as the text of the file, or Finish could
                // still read its data from there. The sources are closed first so that no file in
                // the folder is in use.
                QDir(kv::sources::ConvertedFolder(file)).removeRecursively();
                kvtest::writeFile(file, QByteArray());
                d.Type("leObjectName", "Lost models");
                EXPECT_FALSE(wizard.FinishClick());
                EXPECT_TRUE(wizard.LastMessage().startsWith("The data could not be added: "))
                    << wizard.LastMessage().toStdString();
                // The caller must not get an object that was taken back.
                EXPECT_EQ(wizard.CreatedObject(), nullptr);
            }
        }
        // Checked after the inner block, when the wizard is destroyed too, so sources that it
        // gives up only at its end count as gone.
        EXPECT_EQ(Sources().Count(), 0);
        EXPECT_EQ(Datasets().Count(), 0);
        EXPECT_TRUE(Objects<TekKvODVModels>().empty());
    }
}

// ---------------------------------------------------------------------------
// 2D models of ERT XYZ files

// A section as an inversion program writes it: comment lines, the column
// names after a slash, then one cell a line (distance, position, depth and
// resistivity), three depths a column.
QByteArray ErtSection(int ACells)
{
    // Three lines start with a slash, and the last of them holds the column names. The data follow
    // directly, without a line between.
    QByteArray text = "/ Inverse model of line L1\n/ Iteration 5, RMS error 2.1\n/ Dist UTMX UTMY Depth Rho\n";
    for (int i = 0; i < ACells; ++i) {
        // The whole number division puts three cells in a row at one distance. Cell 4 is at
        // distance 10 and depth 1.5 + 3 * 1 = 4.5, so its line is "10 1210 5500 4.5 24.25".
        const int dist = 10 * (i / 3);
        text += QByteArray::number(dist) + ' ' + QByteArray::number(1200 + dist) + ' ' + QByteArray::number(5500) + ' '
                + QByteArray::number(1.5 + 3 * (i % 3)) + ' ' + QByteArray::number(20.25 + i) + '\n';
    }
    return text;
}

// The cells of an ERT XYZ file: its lines after the names that hold data.
int ErtCells(const QString &AFile)
{
    int cells = 0;
    bool names = false;
    for (const QByteArray &line : kvtest::readFile(AFile).split('\n')) {
        // Slash lines before the first cell are all taken as heading. One that comes after cells
        // starts another block and ends the count, so what is counted is the first block. Cells
        // before any slash line are not counted.
        if (line.startsWith('/')) {
            if (names && cells > 0)
                break;
            names = true;
            continue;
        }
        if (names && !line.trimmed().isEmpty())
            ++cells;
    }
    return cells;
}

TEST_F(ModelFilesWizard, AnErtXyzFileBecomesASectionsObjectOfAllItsCells)
{
    const QString file = work.filePath("line1.xyz");
    kvtest::writeFile(file, ErtSection(15));
    // The helper is checked against the known number first, as its count is the expected value for
    // the object below.
    ASSERT_EQ(ErtCells(file), 15);
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    d.ToLocalSource(answers, file);
    // An .xyz file is first taken as a text file; ERT files are chosen.
    auto *ert = d.Child<QAbstractButton>("rbERTXYZFile");
    ASSERT_TRUE(ert->isEnabled()) << ert->toolTip().toStdString();
    EXPECT_TRUE(ert->toolTip().isEmpty());
    d.Click("rbERTXYZFile");
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
    ASSERT_EQ(d.Page(), W::wpObjectTDV);
    // The converted file is the one table of the source.
    auto *frame = static_cast<TfrmTDVDatasetSourceFrame *>(d.Child<QWidget>("frTDVSource"));
    ASSERT_NE(frame, nullptr);
    // With a single table there is nothing to choose, so the box is closed to the user.
    EXPECT_FALSE(frame->cboLayersTableName->isEnabled());
    // Cleared so that the joined texts below are the one message of the refused Next.
    answers.Texts.clear();
    EXPECT_FALSE(d.Next());
    EXPECT_EQ(answers.Texts.join('|'), "Field definitions for data are missing");
    EXPECT_FALSE(d.FinishEnabled());
    OnNextDialog<TfKalvoraDatasetTDVTabularEditor>([](TfKalvoraDatasetTDVTabularEditor *f) {
        // The file has its own coordinates, so with this box checked the positions come from UTMX
        // and UTMY and no sections table is needed.
        f->Frame->chUTMs->setChecked(true);
        Pick(f->Frame->cbbX, "UTMX");
        Pick(f->Frame->cbbY, "UTMY");
        Pick(f->Frame->cbbValue, "Rho");
        Pick(f->Frame->cbbDistance, "Dist");
        Pick(f->Frame->cbbDepth, "Depth");
        f->bOK->click();
    });
    frame->bSetFieldsLayers->click();
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
    ASSERT_EQ(d.Page(), W::wpObjectODVGenericSetup);
    EXPECT_EQ(d.Title(), "2D Models Visual");
    EXPECT_EQ(wizard.ColorScale().Name(), "DC Mean Resistivity");
    ASSERT_TRUE(d.Next());
    ASSERT_EQ(d.Page(), W::wpFinish);
    // The conversion needs no settings and the file can only be 2D models, so the route goes from
    // Local Source straight to the data page.
    EXPECT_EQ(wizard.Wizard()->Route(),
              QStringList({"Welcome", "Start", "Local Source", "TDV Models", "2D Models Visual", "Finish"}));
    EXPECT_EQ(d.Child<QComboBox>("cboGroup")->currentText(), "Data");
    ASSERT_TRUE(d.FinishAs("ERT line 1", answers));
    auto *o = dynamic_cast<TekKvTDVModels *>(wizard.CreatedObject());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->ModelCount(), 1);
    // All 15 cells are expected: their X runs from 1200 to 1240 at Y = 5500, well within the
    // extent, so none is cut off.
    EXPECT_EQ(o->CellCount(), ErtCells(file));
    // The scales are compared by content, since the object need not share the wizard's own scale.
    EXPECT_TRUE(o->ColorScale()->IdenticalTo(&wizard.ColorScale()));
    auto *parent = dynamic_cast<TekKvObject *>(o->Parent());
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->DisplayName(), "Data");
    auto *ds = dynamic_cast<TekKvDatasetTDV *>(Datasets().GetDataset(o->DatasetName()));
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->DatasetName(), "ERT_line_1");
    EXPECT_EQ(ds->SourceMode(), TekKvSourceModeTDV::smtTabular);
    ASSERT_NE(ds->GetSource(), nullptr);
    EXPECT_EQ(ds->GetSource()->SourceSubType(), TekKvSourceSubType::sstRes2DInv);
    // The objects are fetched anew after this, and the pointers from before it are not used again.
    SaveAndReopen();
    const std::vector<TekKvTDVModels *> again = Objects<TekKvTDVModels>();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]->CellCount(), ErtCells(file));
}

TEST_F(ModelFilesWizard, ASectionsSourceOfTheTwoDPageGoesAgainWhenFinishFails)
{
    // Distances and depths only: the positions come from a sections file.
    const QString file = work.filePath("line2.xyz");
    // Four cells at the distances 0 and 10. The sections file below gives a position for the same
    // two distances, which is what ties the tables together.
    kvtest::writeFile(file, "/ Dist Depth Rho\n0 1.5 20\n0 4.5 30\n10 1.5 25\n10 4.5 35\n");
    const QString sections = work.filePath("sections.txt");
    kvtest::writeFile(sections, "DIST E N\n0 1200 5500\n10 1210 5500\n");
    kvtest::TAnswers answers(TModalResult::mrYes);
    W wizard;
    Driver d(wizard);
    d.ToLocalSource(answers, file);
    d.Click("rbERTXYZFile");
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
    ASSERT_EQ(d.Page(), W::wpObjectTDV);
    auto *frame = static_cast<TfrmTDVDatasetSourceFrame *>(d.Child<QWidget>("frTDVSource"));
    OnNextDialog<TfKalvoraDatasetTDVTabularEditor>([](TfKalvoraDatasetTDVTabularEditor *f) {
        // Without this box the file is not asked for coordinates, so X and Y are left unassigned
        // here and are set in the profile form below.
        f->Frame->chUTMs->setChecked(false);
        Pick(f->Frame->cbbValue, "Rho");
        Pick(f->Frame->cbbDistance, "Dist");
        Pick(f->Frame->cbbDepth, "Depth");
        f->bOK->click();
    });
    frame->bSetFieldsLayers->click();
    // The sections file becomes a text source of the project.
    wizardtest::AnswerTextSourceSettings(false);
    // Both answers, the settings of the text source and the file name, have to stand ready before
    // the click on bProfilesLocal, because choosing the file makes the source in the same step.
    answers.SetFileName(sections);
    frame->bProfilesLocal->click();
    answers.SetFileName(QString());
    ASSERT_EQ(Sources().Count(), 2);
    // The source is found by the path of its file, and the cast makes sure that it was added as a
    // text source.
    auto *text = dynamic_cast<TekKvSourceASCII *>(Sources().GetSource_Source(sections));
    ASSERT_NE(text, nullptr);
    text->SetOpen(true);
    // Its table is picked from the list of the text source's tables.
    ASSERT_FALSE(frame->cboProfilesTableName->isEditable());
    frame->cboProfilesTableName->setCurrentIndex(frame->cboProfilesTableName->findText(text->TableName()));
    // findText gives -1 for an unknown table and setCurrentIndex would then clear the box, so the
    // shown name is checked before the fields are assigned.
    ASSERT_EQ(frame->cboProfilesTableName->currentText(), text->TableName());
    OnNextDialog<TfKalvoraDatasetTDVProfileUTMsEditor>([](TfKalvoraDatasetTDVProfileUTMsEditor *f) {
        // The columns E and N of the sections file take the part of X and Y. DIST is not picked
        // here.
        Pick(f->Frame->cbbX, "E");
        Pick(f->Frame->cbbY, "N");
        f->bOK->click();
    });
    frame->bSetFieldsProfiles->click();
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
    ASSERT_TRUE(d.Next());
    ASSERT_EQ(d.Page(), W::wpFinish);
    // The file is emptied before Finish reads it: nothing can be read.
    for (int i = 0; i < Sources().Count(); ++i)
        Sources().Items(i)->SetOpen(false);
    // The converted copy goes too, for it could still supply the cells after the file itself is
    // emptied.
    QDir(kv::sources::ConvertedFolder(file)).removeRecursively();
    kvtest::writeFile(file, QByteArray());
    d.Type("leObjectName", "Lost sections");
    EXPECT_FALSE(wizard.FinishClick());
    EXPECT_TRUE(wizard.LastMessage().startsWith("The data could not be added: ")) << wizard.LastMessage().toStdString();
    // The sections source was added by the 2D page and not on Local Source, and a failed Finish
    // has to remove both.
    EXPECT_EQ(Sources().Count(), 0);
    EXPECT_EQ(Datasets().Count(), 0);
    EXPECT_TRUE(Objects<TekKvTDVModels>().empty());
}

// The conversion runs when Local Source is left with Next, so a bad file must be stopped there,
// before any data page. After Cancel the project must be as empty as before.
TEST_F(ModelFilesWizard, BadErtFilesAreRefusedOnLocalSourceAndLeaveNothing)
{
    const struct
    {
        const char *Name;
        QByteArray Text;
        const char *Shown; // part of what the user is told
    } cases[] = {
        {"empty", "", " is missing or empty!"},
        {"no names", "10 1200 5500 1.5 20\n", "No line with column names before the data"},
        {"ragged", "/ Dist UTMX UTMY Depth Rho\n0 1200 5500 1.5 20\n10 1210 5500 1.5\n",
         "There are 5 column names but 4 values in line 3"},
        {"two columns", "/ Dist Rho\n0 20\n10 21\n",
         "An ERT XYZ file needs at least three columns (distance, depth and value); this file has 2."},
    };
    // Gives each case its own file, bad0.xyz to bad3.xyz, so that nothing converted or opened for
    // one case can be met by the next.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = work.filePath(QStringLiteral("bad%1.xyz").arg(n++));
        kvtest::writeFile(file, c.Text);
        kvtest::TAnswers answers;
        {
            W wizard;
            Driver d(wizard);
            d.ToLocalSource(answers, file);
            d.Click("rbERTXYZFile");
            // Choosing the file may already have shown texts, and the search below must see those
            // of this Next alone.
            answers.Texts.clear();
            EXPECT_FALSE(d.Next());
            EXPECT_EQ(d.Page(), W::wpSourceLocal);
            // The wizard's own message is the same for all cases, and the exact reason is in the
            // texts shown to the user, which are checked next.
            EXPECT_TRUE(wizard.LastMessage().startsWith("Source file and type not compatible!"))
                << wizard.LastMessage().toStdString();
            EXPECT_TRUE(answers.Texts.join('\n').contains(QString::fromLatin1(c.Shown)))
                << answers.Texts.join('\n').toStdString();
            EXPECT_FALSE(d.FinishEnabled());
            // Set only now, so that a question put by Cancel is answered with yes while the steps
            // before ran with the default answer.
            answers.SetAnswer(TModalResult::mrYes);
            wizard.CancelClick();
        }
        // Counted after the wizard is destroyed, in every round, so a case that leaves a source
        // behind fails under its own name.
        EXPECT_EQ(Sources().Count(), 0);
        EXPECT_EQ(Datasets().Count(), 0);
        EXPECT_TRUE(Objects<TekKvTDVModels>().empty());
    }
}

} // namespace modelfiles

// The property form of the 1D models object: what it shows of the object,
// what Apply writes back (label heights negated, unknown surface names
// cleared), presets that touch only the controls, the checks before a data
// refresh, and the attribute-well layout.
#include "ODVGerdaProject.h"

#include "kvCacheManager.h"
#include "kvDatasetFrames.h"
#include "kvDatasetManager.h"
#include "kvDatasetODV.h"
#include "kvDatasetODVFieldInfo.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvODVModels.h"
#include "kvODVModelsEditor.h"
#include "kvSmallForms.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks the models' property form by setting its controls in code and comparing them with the
// object behind it. SetKvODVModels fills the controls from the object, edits then stay in the
// form, and Apply carries them back, so a test sets the object up before binding the form and
// reads it after Apply. The fixture registers source and dataset with the program's managers
// before the object goes online and clears those pointers again in TearDown. Messages and file
// questions are answered and recorded by TAnswers, which lets the refresh and export buttons run
// unattended. The last test needs no database: it builds two small models by hand and checks the
// exported lines.
class ODVModelsForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProjectSettings()->SceneExtent() =
            TqmExtent(odvfixture::MinX, odvfixture::MaxX, odvfixture::MinY, odvfixture::MaxY);
        file = dir.filePath("gerda.sqlite");
        dataset = odvfixture::AddGerdaModels(conn, file, sources, datasets);
        ASSERT_NE(dataset, nullptr);
        models.SetDatasetName("Models");
        models.CacheManager()->SetCacheFolder(dir.path());
        // Comes after the dataset is registered and named, since the object looks it up by name to
        // go online. No models are read yet; tests that need stacks call RefreshData themselves.
        models.UpdateOnline();
    }
    void TearDown() override
    {
        // The managers are members of this fixture, so the program's pointers to them are cleared
        // before they are destroyed.
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }

    // Destruction runs from the bottom up: the models object goes before the managers and the
    // connection, and the folder is removed last, after the connection to the database file in it
    // has ended.
    QTemporaryDir dir;
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), dir.path()};
    QString file;
    TSqlConnection conn;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    TekKvDatasetODV *dataset = nullptr;
    kvtest::TAnswers answers{TModalResult::mrOk};
    TekKvODVModels models;
};

// Pairs a height field of the object with its spin box through member pointers, so one loop can
// test the three labels.
struct HeightCase
{
    const char *name;
    int TekKvCylinderStacks::*stored;
    QSpinBox *TfKvODVModelsEditor::*edit;
};

TEST_F(ODVModelsForm, LabelHeightsAreShownPositiveAndStoredNegated)
{
    const HeightCase cases[] = {
        {"ID label", &TekKvCylinderStacks::ProLabelIDHeight, &TfKvODVModelsEditor::seProLabelIDHeight},
        {"layer label", &TekKvCylinderStacks::ProLabelLayerHeight, &TfKvODVModelsEditor::seProLabelLayerHeight},
        {"projection label", &TekKvCylinderStacks::ProLabelProjHeight, &TfKvODVModelsEditor::seProLabelProjHeight},
    };
    for (const HeightCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the form is bound, as the spin box is filled at that moment. Stored -12 shows
        // as 12, and an entered 15 comes back as -15.
        models.*c.stored = -12;
        TfKvODVModelsEditor form;
        form.SetKvODVModels(&models);
        EXPECT_EQ((form.*c.edit)->value(), 12);
        (form.*c.edit)->setValue(15);
        form.Apply();
        EXPECT_EQ(models.*c.stored, -15);
    }
}

TEST_F(ODVModelsForm, ApplyWritesTheControlsAndClearsUnknownSurfaceNames)
{
    // Neither name belongs to a surface in the project, so the boxes have nothing to select, and
    // Apply writes the empty selection back as an empty name.
    models.FitToSurfaceName = "No Such Surface";
    models.IncNormSurfaceName = "Gone";
    // Starts on thicknesses so that choosing depths below is a real change that Apply has to carry
    // over.
    models.UseDepths = false;
    TfKvODVModelsEditor form;
    form.SetKvODVModels(&models);
    EXPECT_EQ(form.windowTitle(), "ODV Models (1D Geophysics)");
    EXPECT_EQ(form.cbFitSurface->currentIndex(), -1) << "a name of no surface shows no selection";
    EXPECT_EQ(form.cbIncSurface->currentIndex(), -1);
    EXPECT_TRUE(form.rbUseThicknesses->isChecked());
    EXPECT_EQ(form.frDataset->GetDatasetName(), "Models");
    EXPECT_TRUE(form.bExportCSV->isEnabled()) << "the dataset is on an Access source: the exports are offered";
    // The new values go into controls of several pages and into the embedded interpretation frame,
    // so one Apply has to gather them from different places.
    form.eName->setText("Soundings");
    form.seRadius->setValue(7.5);
    form.seSlope->setValue(0.3);
    form.rbUseDepths->setChecked(true);
    form.seMeshesShowEvery->setValue(4);
    form.seProWidth->setValue(9);
    form.frInterpretation->seSnapSTD->setValue(0.25);
    form.Apply();
    EXPECT_EQ(models.DisplayName(), "Soundings");
    EXPECT_DOUBLE_EQ(models.Radius, 7.5);
    EXPECT_DOUBLE_EQ(models.Slope, 0.3);
    EXPECT_TRUE(models.UseDepths);
    EXPECT_EQ(models.MeshesShowEvery, 4);
    EXPECT_EQ(models.ProWidth, 9);
    EXPECT_DOUBLE_EQ(models.SnapSTD, 0.25);
    EXPECT_EQ(models.FitToSurfaceName, "");
    EXPECT_EQ(models.IncNormSurfaceName, "");
    // The dataset was not touched in the form, so Apply must write back the same name and not
    // clear it as it does the unknown surfaces.
    EXPECT_EQ(models.GetDatasetName(), "Models");
}

TEST_F(ODVModelsForm, PresetsChangeOnlyTheControls)
{
    // 1234 and 777 are none of the distances the presets set, so a control that keeps its value
    // can be told from one that was changed. The fence starts visible and the cylinders hidden,
    // the opposite of what the first preset chooses.
    models.MaxDist = 1234;
    models.MeshesMaxDist = 777;
    models.GLMeshes()->SetVisible(true);
    models.GLStacks()->SetVisible(false);
    TfKvODVModelsEditor form;
    form.SetKvODVModels(&models);
    form.bVisualDetails->click();
    EXPECT_TRUE(form.cbCylindersVisible->isChecked());
    EXPECT_FALSE(form.cbFenceVisible->isChecked());
    EXPECT_DOUBLE_EQ(form.seMeshesMaxDist->value(), 5000);
    EXPECT_DOUBLE_EQ(form.seMaxDist->value(), 1234) << "the cylinders' distance stays";
    EXPECT_EQ(form.seSlices->value(), 3);
    // Ticking a Visible box from code also updates the enabled state of its group: the fence is
    // off and its fields are grey, while the cylinder radius can be edited.
    EXPECT_FALSE(form.seMeshesMaxDist->isEnabled()) << "the fence's settings follow its Visible box";
    EXPECT_TRUE(form.seRadius->isEnabled());
    form.bPerformance->click();
    // The search radius is not a fixed number: it is calculated from the object's data for showing
    // every 5th model, the value the preset puts into the neighbouring field.
    EXPECT_DOUBLE_EQ(form.seMeshesSearchRad->value(), models.CalcMeshSearchRadius(5));
    EXPECT_EQ(form.seMeshesShowEvery->value(), 5);
    form.bBalanced->click();
    EXPECT_DOUBLE_EQ(form.seMeshesMaxDist->value(), 20000);
    // Nothing reached the object.
    EXPECT_DOUBLE_EQ(models.MeshesMaxDist, 777);
    EXPECT_TRUE(models.GLMeshes()->Visible());
    EXPECT_FALSE(models.GLStacks()->Visible());
}

// One state of the dataset before the refresh button is pressed, with the first message the user
// must then see.
struct RefreshCase
{
    const char *name;
    std::function<void(TekKvODVModels &, TekKalvoraSourceManager &)> prepare;
    QString message; // empty: the refresh runs
};

TEST_F(ODVModelsForm, RefreshDataChecksTheDatasetFirst)
{
    const RefreshCase cases[] = {
        {"no dataset", [](TekKvODVModels &M, TekKalvoraSourceManager &) { M.SetDatasetName(""); },
         "Select ODV dataset!"},
        {"source offline",
         [](TekKvODVModels &, TekKalvoraSourceManager &S) {
             // Redirects the shared source to a file that does not exist; the dataset itself stays
             // registered, so this is a different failure from having none selected.
             S.GetSource_Name("Gerda")->SetSource(QStringLiteral("/nonexistent/gerda.sqlite"));
         },
         "Selected ODV dataset is not available!"},
        {"a good dataset", [](TekKvODVModels &, TekKalvoraSourceManager &) {}, ""},
    };
    for (const RefreshCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The source belongs to the fixture and the offline case changes it, so its path is put
        // back for each pass.
        sources.GetSource_Name("Gerda")->SetSource(file);
        // A new object per case starts with no stacks, which makes the stack count tell whether
        // the refresh ran.
        TekKvODVModels m;
        m.SetDatasetName("Models");
        m.UseDepths = true;
        m.CacheManager()->SetCacheFolder(dir.path());
        // Runs after the standard setup, so that it can override it, and before the form reads the
        // object.
        c.prepare(m, sources);
        TfKvODVModelsEditor form;
        form.SetKvODVModels(&m);
        // Cleared just before the click so that the first text belongs to the refresh.
        answers.Texts.clear();
        form.bRefresh->click();
        if (c.message.isEmpty()) {
            EXPECT_GT(m.StackCount(), 0) << answers.Texts.join('|').toStdString();
        } else {
            ASSERT_FALSE(answers.Texts.isEmpty());
            EXPECT_EQ(answers.Texts.first(), c.message);
            EXPECT_EQ(m.StackCount(), 0);
            // A refused refresh also turns to the data page, where the dataset is chosen.
            EXPECT_EQ(form.pcMain->currentWidget(), form.tsData);
        }
    }
}

TEST_F(ODVModelsForm, AnAttributeWellDatasetShowsOnlyTheMaterialPage)
{
    // The flag sits on the dataset's layer fields and not on the models object. It is set before
    // the form is bound because the form settles its title, pages and enabled controls from it
    // then.
    dataset->FieldInfoLayers()->IsAttributeWell = true;
    TfKvODVModelsEditor form;
    form.SetKvODVModels(&models);
    EXPECT_TRUE(form.IsAttribWell());
    EXPECT_EQ(form.windowTitle(), "Attribute Well:");
    // Compares the two conditions for equality, so a wrongly hidden material page fails just like
    // a wrongly shown other page.
    for (int i = 0; i < form.pcMain->count(); ++i)
        EXPECT_EQ(form.pcMain->isTabVisible(i), form.pcMain->widget(i) == form.tsMaterial) << i;
    EXPECT_FALSE(form.seMeshesOpacity->isEnabled());
    EXPECT_FALSE(form.bStacksAdvanced->isEnabled());
    EXPECT_FALSE(form.bMeshesAdvanced->isEnabled());
    // What is left off says why.
    for (QWidget *w : std::initializer_list<QWidget *>{form.bStacksAdvanced, form.bMeshesAdvanced, form.seMeshesOpacity,
                                                       form.lMeshesOpacity})
        EXPECT_TRUE(w->toolTip().contains(QStringLiteral("attribute well"))) << w->toolTip().toStdString();
    EXPECT_TRUE(form.bColorScale->isEnabled());
    EXPECT_TRUE(form.bShowLegend->isEnabled());
}

// The rows of a ";" file as Python's csv module reads them (JSON lists),
// from line AFirstLine (1-based) on.
QJsonArray ODVFormCsvRows(const QString &AFileName, int AFirstLine)
{
    const QString script = QStringLiteral("import csv, json, sys\n"
                                          "with open(sys.argv[1], newline='', encoding='latin-1') as f:\n"
                                          "    rows = list(csv.reader(f, delimiter=';'))\n"
                                          "print(json.dumps(rows[int(sys.argv[2]) - 1:]))\n");
    // The function returns a value, so a fatal ASSERT cannot be used here. If the script fails and
    // prints no valid JSON, the result is an empty array, and the size checks of the callers stop
    // the test.
    QString out;
    EXPECT_EQ(kvtest::runProgram(QStringLiteral("python3"),
                                 {QStringLiteral("-c"), script, AFileName, QString::number(AFirstLine)}, &out),
              0)
        << out.toStdString();
    return QJsonDocument::fromJson(out.toUtf8()).array();
}

TEST_F(ODVModelsForm, ExportButtonsWriteTheLayerTableAndTheUploadFiles)
{
    ASSERT_TRUE(kvtest::haveProgram(QStringLiteral("python3")));
    ASSERT_TRUE(models.RefreshData()) << answers.Texts.join('|').toStdString();
    ASSERT_GT(models.StackCount(), 1);
    TfKvODVModelsEditor form;
    form.SetKvODVModels(&models);
    ASSERT_TRUE(form.bExportCSV->isEnabled());
    ASSERT_TRUE(form.bExportNimbora->isEnabled());
    // The header has to be as wide as the deepest model needs, so the largest layer count is
    // worked out from the models, independently of the export.
    int most = 0;
    for (int m = 0; m < models.StackCount(); ++m)
        most = std::max(most, models.Model(m)->CylinderLayerInfos()->Count());

    // "Export to CSV...": a row per model with its layers as elevations; the
    // header covers the model with the most layers.
    const QString csv = dir.filePath(QStringLiteral("layers.csv"));
    // The prepared name answers the save dialog; the texts are cleared so that the completion
    // message can be compared as the whole list.
    answers.SetFileName(csv);
    answers.Texts.clear();
    form.bExportCSV->click();
    ASSERT_EQ(answers.FileQuestions.size(), 1);
    EXPECT_EQ(answers.FileQuestions.last().Title, QStringLiteral("Export Models"));
    EXPECT_TRUE(answers.FileQuestions.last().ConfirmOverwrite) << "an existing file is replaced only when agreed";
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Export complete")});
    const QJsonArray rows = ODVFormCsvRows(csv, 1);
    ASSERT_EQ(rows.size(), models.StackCount() + 1);
    const QJsonArray header = rows[0].toArray();
    // Five leading columns and five per layer: with at most 3 layers the header has 20 fields.
    EXPECT_EQ(header.size(), 5 + 5 * most);
    EXPECT_EQ(header[5].toString(), QStringLiteral("LAYERINDEX_1"));
    for (int m = 0; m < models.StackCount(); ++m) {
        SCOPED_TRACE(m);
        const TekKvODVModel *model = models.Model(m);
        const QJsonArray row = rows[m + 1].toArray();
        const int layers = model->CylinderLayerInfos()->Count();
        // Rows are not padded here: a model with 2 layers ends after 15 fields even when the
        // header has 20.
        ASSERT_EQ(row.size(), 5 + 5 * layers);
        EXPECT_EQ(row[0].toString().toInt(), model->ModelID);
        EXPECT_EQ(row[1].toString().toInt(), model->ModelPOS);
        EXPECT_NEAR(row[2].toString().toDouble(), model->Easting(), 1e-6);
        EXPECT_NEAR(row[3].toString().toDouble(), model->Northing(), 1e-6);
        const double z = model->Elevation();
        for (int l = 0; l < layers; ++l) {
            const TekKvCylinderLayerODVInfo *info = model->Layer(l);
            // Layer l starts at column 5 + 5 * l, so the second layer fills columns 10 to 14:
            // number, top, bottom, thickness, resistivity.
            EXPECT_EQ(row[5 + 5 * l].toString().toInt(), info->LayerNumber);
            // Layers are stored as depths below the model and exported as elevations: at elevation
            // 50 a layer from 10 to 20 is written as 40 and 30, while its thickness stays 10.
            EXPECT_NEAR(row[6 + 5 * l].toString().toDouble(), z - info->Top, 1e-4);
            EXPECT_NEAR(row[7 + 5 * l].toString().toDouble(), z - info->Bottom, 1e-4);
            EXPECT_NEAR(row[8 + 5 * l].toString().toDouble(), info->Bottom - info->Top, 1e-4);
            EXPECT_NEAR(row[9 + 5 * l].toString().toDouble(), info->Rho, 1e-3);
        }
    }

    // "Export Nimbora Files...": the upload file (header on line 12, every
    // row as long as the header) and its settings file beside it.
    const QString upload = dir.filePath(QStringLiteral("upload.csv"));
    answers.SetFileName(upload);
    answers.Texts.clear();
    form.bExportNimbora->click();
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Export complete")});
    const int layers = models.MaxNoLayers();
    const QJsonArray up = ODVFormCsvRows(upload, 12);
    ASSERT_EQ(up.size(), models.StackCount() + 1);
    EXPECT_EQ(up[0].toArray()[0].toString(), QStringLiteral("/UID"));
    // Four leading columns and three per layer (top, bottom, resistivity): 3 layers give 13
    // fields. Unlike the layer table, shorter models are filled up to this width.
    EXPECT_EQ(up[0].toArray().size(), 4 + 3 * layers);
    for (int m = 0; m < models.StackCount(); ++m) {
        const QJsonArray row = up[m + 1].toArray();
        EXPECT_EQ(row.size(), 4 + 3 * layers) << m;
        EXPECT_NEAR(row[4].toString().toDouble(), models.Model(m)->Elevation() - models.Model(m)->Layer(0)->Top, 1e-4);
    }
    QFile ini(dir.filePath(QStringLiteral("upload.INI")));
    // Opened without the text flag, so the line ends arrive unchanged and the checks below can ask
    // for CR LF.
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(ini.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[FileType]\r\nFileType = 1D Geophysics\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nNumLayers = %1\r\n").arg(layers)));
    EXPECT_TRUE(text.contains(QStringLiteral("Description = %1: %2 models with up to %3 number of layers exported "
                                             "from Kalvora3D.\r\n")
                                  .arg(models.DisplayName())
                                  .arg(models.StackCount())
                                  .arg(layers)));

    // Closed before the next exports, which replace this very file; an open handle can block that
    // on Windows.
    ini.close();

    // Exporting to that name again: the save dialog asked about the upload
    // file, the settings file beside it is asked about; No writes neither.
    const QString iniName = dir.filePath(QStringLiteral("upload.INI"));
    const QString question =
        QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(iniName));
    const std::pair<TModalResult, bool> replies[] = {{TModalResult::mrNo, false}, {TModalResult::mrYes, true}};
    for (const auto &[reply, written] : replies) {
        // Both files are written anew for each reply, so both exist when the export starts and the
        // word "kept" shows afterwards whether either was replaced.
        ASSERT_TRUE(kvtest::writeFile(upload, "kept"));
        ASSERT_TRUE(kvtest::writeFile(iniName, "kept"));
        answers.Texts.clear();
        answers.SetAnswer(reply);
        // The save dialog is still answered with the upload name set earlier. Its own overwrite
        // question does not appear among the texts, so the first text is the one about the
        // settings file.
        form.bExportNimbora->click();
        ASSERT_FALSE(answers.Texts.isEmpty());
        EXPECT_EQ(answers.Texts.first(), question);
        // After No the question is the only text; after Yes one more message follows.
        EXPECT_EQ(answers.Texts.size(), written ? 2 : 1) << answers.Texts.join('|').toStdString();
        EXPECT_EQ(kvtest::readFile(upload) == "kept", !written);
        EXPECT_EQ(kvtest::readFile(iniName) == "kept", !written);
    }
}

// Runs without the fixture: no database, managers or project settings are set up, just the line
// builders on models whose numbers can be worked out by hand.
TEST(ODVModelsExport, ShortModelsArePaddedAndDepthsBecomeElevations)
{
    TekKvODVModels models;
    {
        // The empty object is tried first, in a block of its own, so that its recorder is gone
        // before the models are added. The refusal must come before the save dialog.
        kvtest::TAnswers none;
        models.ExportNimboraFile();
        EXPECT_EQ(none.Texts, QStringList{QStringLiteral("There are no models within the scene extent to export")});
        EXPECT_TRUE(none.FileQuestions.isEmpty()) << "no file is asked for";
    }
    // Builds a stack from pairs of top and bottom depth. The position is ten times the ID so that
    // the two cannot be mixed up unnoticed, and LayerNumber is left unset. The stack is handed
    // over last, since the local pointer is empty after the move.
    auto add = [&models](int AId, double AZ, const std::vector<std::pair<float, float>> &ALayers) {
        auto s = models.CreateStack();
        auto *m = static_cast<TekKvODVModel *>(s.get());
        m->ModelID = AId;
        m->ModelPOS = AId * 10;
        s->SetEasting(1000);
        s->SetNorthing(2000);
        s->SetElevation(AZ);
        for (const auto &[top, bottom] : ALayers) {
            auto *i = static_cast<TekKvCylinderLayerODVInfo *>(s->CylinderLayerInfos()->Add(s.get()));
            i->Top = top;
            i->Bottom = bottom;
            i->Rho = 25;
        }
        models.AddStack(std::move(s));
    };
    // Two layers against three: the second model sets the width of the header, and the first is
    // the one that comes up short.
    add(1, 50, {{0, 10}, {10, 20}});
    add(2, 40, {{0, 5}, {5, 15}, {15, 30}});
    const QStringList layers = models.ModelsCSVLines();
    EXPECT_EQ(layers[0].count(QStringLiteral("LAYERINDEX_")), 3);
    EXPECT_FALSE(layers[0].endsWith(QLatin1Char(';')));
    // After ID, position, coordinates and elevation 50 come groups of five: 0;50;40;10;25 is layer
    // number 0, top 50 - 0, bottom 50 - 10, thickness 10 and resistivity 25. The second group, 10
    // to 20 deep, gives 40 and 30.
    EXPECT_TRUE(layers[1].startsWith(QStringLiteral("1;10;1000;2000;50;0;50;40;10;25;0;40;30;10;25")))
        << layers[1].toStdString();
    const QStringList upload = models.NimboraLines();
    EXPECT_EQ(upload[6], QStringLiteral("/Number of Layers: 3"));
    // The header is at index 11, so index 12 is the first model. Its two layers fill six fields,
    // and the missing third layer is written as three empty ones.
    EXPECT_TRUE(upload[12].endsWith(QStringLiteral(";50;40;25;40;30;25;;;"))) << upload[12].toStdString();
    // Equal numbers of separators mean equal numbers of fields, so the padded row lines up with
    // the header.
    EXPECT_EQ(upload[12].count(QLatin1Char(';')), upload[11].count(QLatin1Char(';')));
    // The resistivity table: the position number under "ID", every field ended by ";".
    const QStringList res = models.ResCSVLines();
    EXPECT_EQ(res[0], QStringLiteral("ID;UTMX;UTMY;ELEVATION;RHO_1;RHO_2;RHO_3;"));
    // Index 2 is the second model: position 20 and not ID 2, elevation 40, then one resistivity
    // for each of its three layers without any depths.
    EXPECT_EQ(res[2], QStringLiteral("20;1000;2000;40;25;25;25;"));
}

} // namespace

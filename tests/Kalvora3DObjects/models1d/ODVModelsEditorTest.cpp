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

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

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
        models.UpdateOnline();
    }
    void TearDown() override
    {
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }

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
    models.FitToSurfaceName = "No Such Surface";
    models.IncNormSurfaceName = "Gone";
    models.UseDepths = false;
    TfKvODVModelsEditor form;
    form.SetKvODVModels(&models);
    EXPECT_EQ(form.windowTitle(), "ODV Models (1D Geophysics)");
    EXPECT_EQ(form.cbFitSurface->currentIndex(), -1) << "a name of no surface shows no selection";
    EXPECT_EQ(form.cbIncSurface->currentIndex(), -1);
    EXPECT_TRUE(form.rbUseThicknesses->isChecked());
    EXPECT_EQ(form.frDataset->GetDatasetName(), "Models");
    EXPECT_FALSE(form.bExportCSV->isEnabled()) << "the exports are not built";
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
    EXPECT_EQ(models.GetDatasetName(), "Models");
}

TEST_F(ODVModelsForm, PresetsChangeOnlyTheControls)
{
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
    EXPECT_FALSE(form.seMeshesMaxDist->isEnabled()) << "the fence's settings follow its Visible box";
    EXPECT_TRUE(form.seRadius->isEnabled());
    form.bPerformance->click();
    EXPECT_DOUBLE_EQ(form.seMeshesSearchRad->value(), models.CalcMeshSearchRadius(5));
    EXPECT_EQ(form.seMeshesShowEvery->value(), 5);
    form.bBalanced->click();
    EXPECT_DOUBLE_EQ(form.seMeshesMaxDist->value(), 20000);
    // Nothing reached the object.
    EXPECT_DOUBLE_EQ(models.MeshesMaxDist, 777);
    EXPECT_TRUE(models.GLMeshes()->Visible());
    EXPECT_FALSE(models.GLStacks()->Visible());
}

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
             S.GetSource_Name("Gerda")->SetSource(QStringLiteral("/nonexistent/gerda.sqlite"));
         },
         "Selected ODV dataset is not available!"},
        {"a good dataset", [](TekKvODVModels &, TekKalvoraSourceManager &) {}, ""},
    };
    for (const RefreshCase &c : cases) {
        SCOPED_TRACE(c.name);
        sources.GetSource_Name("Gerda")->SetSource(file);
        TekKvODVModels m;
        m.SetDatasetName("Models");
        m.UseDepths = true;
        m.CacheManager()->SetCacheFolder(dir.path());
        c.prepare(m, sources);
        TfKvODVModelsEditor form;
        form.SetKvODVModels(&m);
        answers.Texts.clear();
        form.bRefresh->click();
        if (c.message.isEmpty()) {
            EXPECT_GT(m.StackCount(), 0) << answers.Texts.join('|').toStdString();
        } else {
            ASSERT_FALSE(answers.Texts.isEmpty());
            EXPECT_EQ(answers.Texts.first(), c.message);
            EXPECT_EQ(m.StackCount(), 0);
            EXPECT_EQ(form.pcMain->currentWidget(), form.tsData);
        }
    }
}

TEST_F(ODVModelsForm, AnAttributeWellDatasetShowsOnlyTheMaterialPage)
{
    dataset->FieldInfoLayers()->IsAttributeWell = true;
    TfKvODVModelsEditor form;
    form.SetKvODVModels(&models);
    EXPECT_TRUE(form.IsAttribWell());
    EXPECT_EQ(form.windowTitle(), "Attribute Well:");
    for (int i = 0; i < form.pcMain->count(); ++i)
        EXPECT_EQ(form.pcMain->isTabVisible(i), form.pcMain->widget(i) == form.tsMaterial) << i;
    EXPECT_FALSE(form.seMeshesOpacity->isEnabled());
    EXPECT_FALSE(form.bStacksAdvanced->isEnabled());
    EXPECT_FALSE(form.bMeshesAdvanced->isEnabled());
    EXPECT_TRUE(form.bColorScale->isEnabled());
    EXPECT_TRUE(form.bShowLegend->isEnabled());
}

} // namespace

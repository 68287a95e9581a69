// The surface property form: a surface made from the menu gets its grid
// dataset in the form and reads its grid (a Surfer 7 file written by GDAL);
// validation keeps the surface unchanged; the texture settings, the shading
// bars and the attribute grids reach the surface.
#include "SceneObjectFixtures.h"
#include "TestAnswers.h"
#include "TestUtils.h"
#include "kvBaseProject.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvDatasetFrames.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvInterpolation.h"
#include "kvSource.h"
#include "kvSurface.h"
#include "kvSurfaceEditor.h"
#include "qmGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SurfaceEditorForm : public ::testing::Test
{
protected:
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    QTemporaryDir dir;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;

    void SetUp() override
    {
        if (!kvtest::haveProgram(QStringLiteral("gdal_translate")))
            GTEST_SKIP() << "GDAL tools are not installed";
        RegisterSurfaceKvObjectClasses();
        RegisterDatasetClasses();
        CreateBaseProject(fx.Scene.get(), true, false, false, false, false, true,
                          TqmExtent(-200000, 200000, -130000, 130000));
        datasets.CacheManager()->SetCacheFolder(dir.path());
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
    }
    void TearDown() override
    {
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
    }
    // A grid dataset over a Surfer 7 grid written by GDAL; its name.
    QString GridDataset()
    {
        const QString file = dir.filePath(QStringLiteral("dem.grd"));
        QString log;
        EXPECT_EQ(kvtest::runProgram(QStringLiteral("gdal_translate"),
                                     {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("GS7BG"),
                                      QStringLiteral("/work/shared/testdata/real/surfer/surfdem.grd"), file},
                                     &log),
                  0)
            << log.toStdString();
        TekKvSource *source = sources.AddNewSource(TekKvSourceType::stFile);
        source->SetSourceName(QStringLiteral("DEM file"));
        source->SetSourceSubType(TekKvSourceSubType::sstFileGRD);
        source->SetSource(file);
        auto *ds = dynamic_cast<TekKvDatasetGrid *>(datasets.AddNewDataset(TekKvDatasetType::dstGrid));
        ds->SetDatasetName(QStringLiteral("DEM"));
        ds->SetSourceName(source->SourceName());
        return ds->DatasetName();
    }
};

} // namespace

TEST_F(SurfaceEditorForm, NewSurfaceGetsItsDatasetAndReadsTheGrid)
{
    const QString name = GridDataset();
    auto *s = new TekKvSurface(fx.Scene->KvRootObject());
    fx.Scene->KvRootObject()->AddChild(s);
    TfKvSurfaceEditor form;
    form.SetKvSurface(s);
    EXPECT_EQ(form.leName->text(), QStringLiteral("New Surface"));
    EXPECT_EQ(form.cboBitmapMode->currentText(), QStringLiteral("Color"));
    EXPECT_EQ(form.cboBitmapResolution->currentText(), QStringLiteral("512"));

    // Without a dataset nothing is applied.
    form.leName->setText(QStringLiteral("Terrain"));
    form.RefreshDataClick();
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_EQ(answers.Texts[0], QStringLiteral("Grid dataset is not selected!"));
    EXPECT_EQ(s->DisplayName(), QStringLiteral("New Surface"));
    // An empty name is refused first.
    form.leName->setText(QString());
    form.ApplyClick();
    EXPECT_EQ(answers.Texts.last(), QStringLiteral("Enter object name"));

    // The dataset chosen in the form, then Refresh Data: the grid is read.
    form.leName->setText(QStringLiteral("Terrain"));
    form.frDatasetGrid->InitControls(name, TekKvDatasetType::dstGrid);
    ASSERT_EQ(form.frDatasetGrid->GetDatasetName(), name);
    form.cboBitmapMode->setCurrentIndex(form.cboBitmapMode->findText(QStringLiteral("Color Scale")));
    form.RefreshDataClick();
    EXPECT_EQ(s->DisplayName(), QStringLiteral("Terrain"));
    EXPECT_EQ(s->GridDatasetName(), name);
    ASSERT_EQ(s->Grid()->NumNodesX(), 376);
    EXPECT_EQ(s->SurfaceBitmapMode, TekKvSurfaceBitmapMode::sbmColorScale);
    EXPECT_FALSE(form.mGridInfo->toPlainText().isEmpty());
    double e = 0;
    EXPECT_TRUE(s->ElevationAt(s->Grid()->CellMidX(100), s->Grid()->CellMidY(100), e));
}

TEST_F(SurfaceEditorForm, TextureShadingAndAttributeSettingsReachTheSurface)
{
    const QString name = GridDataset();
    auto *s = new TekKvSurface(fx.Scene->KvRootObject());
    fx.Scene->KvRootObject()->AddChild(s);
    s->SetGridDatasetName(name);
    s->RefreshData();
    auto *other = new TekKvSurface(fx.Scene->KvRootObject());
    fx.Scene->KvRootObject()->AddChild(other);
    other->SetSilentDisplayName(QStringLiteral("Thickness"));
    s->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmAttribute;
    s->ResolColorScale = 256;
    TfKvSurfaceEditor form;
    form.SetKvSurface(s);
    // Attribute textures show the colour-scale resolution.
    EXPECT_EQ(form.cboBitmapResolution->currentText(), QStringLiteral("256"));

    // The shading bars act at once: brightness is 100 minus the position,
    // sub-sampling the exponent.
    form.tbShadingBrightness->setValue(100);
    EXPECT_EQ(s->ShadingBrightness(), 0);
    form.tbSubSampling->setValue(3);
    EXPECT_EQ(s->ShadingSubSampling(), 3);

    // An attribute grid added in the form becomes the active one on Apply.
    ASSERT_GE(form.cboAttributeSurfaces->findText(QStringLiteral("Thickness")), 0);
    form.cboAttributeSurfaces->setCurrentIndex(form.cboAttributeSurfaces->findText(QStringLiteral("Thickness")));
    form.bAddAttributeSurface->click();
    EXPECT_EQ(form.sgAttributeSurfaces->rowCount(), 1);
    EXPECT_TRUE(s->AttributeSurfaceNames().isEmpty()); // not before Apply
    form.cboAttributeSurface->setCurrentIndex(0);
    form.rbAttributeSymbols->setChecked(true);
    form.ApplyClick();
    EXPECT_EQ(s->AttributeSurfaceNames(), QStringList{QStringLiteral("Thickness")});
    EXPECT_EQ(s->AttributeSurfaceName(), QStringLiteral("Thickness"));
    EXPECT_EQ(s->AttributeMode, TekKvSurfaceAttributeMode::samSymbols);

    // A new colour clears the active attribute grid: the texture falls back
    // to the single colour.
    form.cboBitmapMode->setCurrentIndex(form.cboBitmapMode->findText(QStringLiteral("Color")));
    form.cboBitmapResolution->setCurrentIndex(form.cboBitmapResolution->findText(QStringLiteral("2048")));
    s->Color = 0x123456; // the form still holds the old colour: applying changes it back
    form.ApplyClick();
    EXPECT_EQ(s->SurfaceBitmapMode, TekKvSurfaceBitmapMode::sbmColor);
    EXPECT_EQ(s->ResolColor, 2048);
    EXPECT_TRUE(s->AttributeSurfaceName().isEmpty());
    EXPECT_EQ(s->CurrentTexture().width(), 2048);
}

TEST_F(SurfaceEditorForm, InterpolationTabListsTheSettingsBesideTheGrid)
{
    const QString name = GridDataset();
    auto *s = new TekKvSurface(fx.Scene->KvRootObject());
    fx.Scene->KvRootObject()->AddChild(s);
    s->SetGridDatasetName(name);
    {
        TfKvSurfaceEditor form;
        form.SetKvSurface(s);
        EXPECT_FALSE(form.bInterpolate->isEnabled());
        EXPECT_TRUE(form.bVariogram->isHidden());
    }
    // Settings written beside the grid file ("demgrd.xml").
    const QString file = dir.filePath(QStringLiteral("dem.grd"));
    TekKalvoraInterpolation settings(dir.path());
    settings.SaveXML(file);
    ASSERT_TRUE(QFileInfo::exists(GetInterpolationSettingsFileName(file)));
    QStringList expected;
    GetGridInterpolationSettings(file, expected);
    TfKvSurfaceEditor form;
    form.SetKvSurface(s);
    EXPECT_EQ(form.mInterpolation->toPlainText(), expected.join(QLatin1Char('\n')));
    EXPECT_FALSE(form.bVariogram->isHidden());
    EXPECT_FALSE(form.bVariogram->isEnabled()); // its chart window is not in this version
    // Running again needs the interpolation wizard.
    EXPECT_EQ(form.bInterpolate->isEnabled(), InterpolationWizardInstalled());
    EXPECT_FALSE(form.bInterpolate->toolTip().isEmpty() && !InterpolationWizardInstalled());
}

// The time-series animation over a surface time series of twelve steps,
// rendered off screen through the scene graph: the frames differ step by step
// and equal the pictures of the steps shown one by one.
#include "SceneObjectFixtures.h"
#include "TestAnswers.h"
#include "TestUtils.h"

#include "kvAnimationTimeSeries.h"
#include "kvBaseProject.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvDatasetGrid.h"
#include "kvDatasetGridTS.h"
#include "kvDatasetManager.h"
#include "kvFormatSettings.h"
#include "kvKalvoraSettings.h"
#include "kvSource.h"
#include "kvSurface.h"
#include "kvSurfaceTimeSeries.h"
#include "scene/kvGLCadencer.h"
#include "scene/kvGLCamera.h"
#include "scene/kvGLMemoryViewer.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives the files written, the ticks and the comparisons. The month column is s + 1 and the
// highest value is 8 * 11 + 7 = 95, so a larger count would run past December and towards the end
// of the 0 to 100 scale.
constexpr int kFramesSteps = 12;

// Holds one scene, camera, viewer and cadencer for both ways of showing the steps, so that their
// pictures can be compared pixel by pixel.
class TimeSeriesFrames : public ::testing::Test
{
protected:
    // Writes the grids and their table to disk, joins source, dataset and surface series by name,
    // and then sets up the view and the clock. A failed ASSERT returns from here and the test body
    // does not run.
    void SetUp() override
    {
        // GTEST_SKIP leaves SetUp at once, but TearDown still runs, so TearDown may only do what
        // also works on a half-built fixture.
        if (!TGLMemoryViewer::Available())
            GTEST_SKIP() << "no OpenGL context here";
        RegisterBaseKvObjectClasses();
        RegisterSurfaceKvObjectClasses();
        RegisterSurfaceTimeSeriesKvObjectClasses();
        RegisterDatasetClasses();
        CreateBaseProject(fx.Scene.get(), true, false, false, false, false, true, TqmExtent(-1000, 1000, -1000, 1000));
        datasets.CacheManager()->SetCacheFolder(dir.path());
        // The global managers are members of this fixture from here on; TearDown must take them
        // out again before the members are destroyed.
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        // Twelve monthly steps of a 17 x 17 grid; each step lies 8 higher, so
        // that the colour scale (0 to 100) paints each differently.
        QByteArray table = "FileName,Year,Month,Day,Hour,Minute,Second,MilliSecond,Text\n";
        for (int s = 0; s < kFramesSteps; ++s) {
            // Surfer ASCII grid header: columns and rows, x range, y range, then the value range.
            // 17 nodes over 40 units put the nodes 2.5 apart.
            QByteArray grid = "DSAA\n17 17\n100 140\n200 240\n";
            grid += QByteArray::number(8 * s) + " " + QByteArray::number(8 * s + 7) + "\n";
            for (int y = 0; y < 17; ++y) {
                // (x + y) % 8 gives diagonal stripes that take on all values 0 to 7, so the
                // minimum and maximum in the header are exact: 0 and 7 for step 0, 88 and 95 for
                // step 11.
                for (int x = 0; x < 17; ++x)
                    grid += QByteArray::number(8 * s + (x + y) % 8) + " ";
                grid += "\n";
            }
            ASSERT_TRUE(kvtest::writeFile(dir.filePath(QStringLiteral("data/s%1.grd").arg(s)), grid));
            // The row for step 0 reads s0.grd,2024,1,1,0,0,0,0,M0. The grid is named without a
            // folder and lies beside the table in "data".
            table += "s" + QByteArray::number(s) + ".grd,2024," + QByteArray::number(s + 1) + ",1,0,0,0,0,M"
                     + QByteArray::number(s) + "\n";
        }
        // The section bears the table's file name; renaming series.csv means renaming it here too.
        ASSERT_TRUE(
            kvtest::writeFile(dir.filePath(QStringLiteral("data/schema.ini")), "[series.csv]\nFormat=CSVDelimited\n"));
        ASSERT_TRUE(kvtest::writeFile(dir.filePath(QStringLiteral("data/series.csv")), table));
        TekKvSource *src = sources.AddNewSource(TekKvSourceType::stCSV);
        src->SetSourceName(QStringLiteral("Series"));
        src->SetSourceSubType(TekKvSourceSubType::sstCSVCSV);
        src->SetSource(dir.filePath(QStringLiteral("data/series.csv")));
        auto *ds = dynamic_cast<TekKvDatasetGridTS *>(datasets.AddNewDataset(TekKvDatasetType::dstGridTS));
        ASSERT_NE(ds, nullptr);
        // The links go by name: the dataset names the source "Series", and the surface series
        // below names the dataset "Heads". A name changed in one place must be changed in the
        // other.
        ds->SetDatasetName(QStringLiteral("Heads"));
        ds->SetSourceName(QStringLiteral("Series"));

        TekKvObject *root = fx.Scene->KvRootObject();
        series = new TekKvSurfaceTimeSeries(root);
        root->AddChild(series);
        series->SetSilentDisplayName(QStringLiteral("Heads"));
        series->SetGridTSDatasetName(QStringLiteral("Heads"));
        series->ColorScale()->InitPredefined(QStringLiteral("Terrain"));
        series->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmColorScale;
        series->ResolColorScale = 64;
        // All steps built once and shown in turn (the off-screen viewer keeps
        // the GL objects of the steps it drew).
        series->PreProcessedMode = true;

        // Looking straight down on the grid (x 100..140, y 200..240).
        camera = new TGLCamera(fx.Scene.get());
        fx.Scene->RootTemp()->AddChild(camera);
        camera->SetCameraStyle(TGLCameraStyle::csOrthogonal);
        camera->SetNearPlaneBias(-1);
        camera->SetDepthOfView(10000);
        const TekKalvoraSettings *settings = ProjectSettings();
        // Easting 120 and northing 220 are the middle of the grid, seen from scene height 2000.
        camera->SetAbsolutePosition(osg::Vec3d(settings->EastingToSceneX(120), 2000, settings->NorthingToSceneZ(220)));
        // The up vector lies along z because the view runs down the y axis; an up vector along y
        // would be parallel to it and leave the picture's rotation undefined.
        camera->SetUp(osg::Vec3d(0, 0, -1));
        camera->SetDirection(osg::Vec3d(0, -1, 0));
        camera->SetFocalLength(100.0 / 50);
        viewer.SetCamera(camera);
        viewer.SetSize(96, 72);
        viewer.BackgroundColor = clBlack;

        // Time stands still unless the test changes now, so the frames do not depend on how fast
        // the machine is.
        cadencer.SetClock([this] { return now; });
        cadencer.SetScene(fx.Scene.get());
        fx.Global->SetCadencer(&cadencer);
    }
    // Runs before the members are destroyed and clears the global pointers to them. The cadencer
    // is the last member and so the first to go, while fx, which was given it, lives longest of
    // the scene members.
    void TearDown() override
    {
        fx.Global->SetCadencer(nullptr);
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
    }
    // Uses EXPECT since ASSERT cannot return from a function with a result. RGB32 leaves alpha
    // out, so two pictures are equal when their colours are.
    QImage Picture()
    {
        EXPECT_TRUE(viewer.Render());
        return viewer.Snapshot().convertToFormat(QImage::Format_RGB32);
    }

    kvtest::TAnswers answers;
    TScopedDecimalSeparator decimal{QLatin1Char('.')};
    scenetest::SceneFixture fx;
    // Declared before the managers, so the folder is removed only after the datasets that read
    // from it are gone.
    QTemporaryDir dir;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    TekKvSurfaceTimeSeries *series = nullptr;
    TGLCamera *camera = nullptr;
    TGLMemoryViewer viewer;
    TGLCadencer cadencer;
    double now = 0;
};

} // namespace

TEST_F(TimeSeriesFrames, FramesDifferStepByStepAndEqualTheStepsShownOneByOne)
{
    TekKvObject *root = fx.Scene->KvRootObject();
    auto *animation = new TekKvAnimationTimeSeries(root);
    root->AddChild(animation);
    animation->TimeSeriesNames() << QStringLiteral("Heads");
    std::vector<int> steps;
    // Notes the step number at each showing; the count is checked after the run.
    animation->OnAnimationStepShowed = [&](TekKvAnimationTimeSeries *, int, int AStep) { steps.push_back(AStep); };
    ASSERT_TRUE(animation->Start()) << answers.Texts.join(u'|').toStdString();
    EXPECT_EQ(animation->NumberOfSteps(), kFramesSteps);
    // The time scale spans the monthly dates: 1 January .. twelve months and one interval later.
    double start = 0, stop = 0;
    animation->TimeScaleRange(start, stop);
    // Dates count in days from 30 December 1899.
    EXPECT_DOUBLE_EQ(start, 45292); // 2024-01-01
    // The interval is 31 days, so the range is 31 * 13 = 403 days and not the 366 days of the
    // calendar year 2024.
    EXPECT_NEAR(stop - start, 31.0 * (kFramesSteps + 1), 1e-9);

    std::vector<QImage> frames;
    for (int i = 0; i < kFramesSteps; ++i) {
        // The order matters: the clock moves, Progress lets the animation show its next step, and
        // only then is the picture taken.
        now += 0.1;
        cadencer.Progress();
        frames.push_back(Picture());
    }
    // One step per tick of 0.1; a skipped or doubled step changes the count. The order of the
    // steps is checked by the picture comparison further down.
    EXPECT_EQ(steps.size(), std::size_t(kFramesSteps));
    animation->Stop();
    ASSERT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join(u'|').toStdString();

    // The steps one by one, as a user steps through them.
    series->Initialize();
    // The ShowStep calls and their pictures all lie between BeforeAnimation and AfterAnimation.
    series->BeforeAnimation();
    std::vector<QImage> pictures;
    for (int i = 0; i < kFramesSteps; ++i) {
        series->ShowStep(i, true);
        pictures.push_back(Picture());
    }
    series->AfterAnimation();
    for (int i = 0; i < kFramesSteps; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[std::size_t(i)], pictures[std::size_t(i)]) << "frame equals the step's picture";
        // Step 0 has no predecessor. Only neighbours are compared, not all pairs.
        if (i > 0)
            EXPECT_NE(frames[std::size_t(i)], frames[std::size_t(i - 1)]) << "each step shows something new";
    }
    // Something of the grid is on the frames (not the bare background).
    int drawn = 0;
    // The background is black, so a pixel with any red or green was drawn. The sum is compared
    // with 0 first, and the result adds 0 or 1 to the count.
    for (int y = 0; y < frames.front().height(); ++y)
        for (int x = 0; x < frames.front().width(); ++x)
            drawn += qRed(frames.front().pixel(x, y)) + qGreen(frames.front().pixel(x, y)) > 0;
    EXPECT_GT(drawn, 0);
}

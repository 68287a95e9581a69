/*
 * Puts a small, fully known time series on disk and makes it reachable through the program's
 * global managers for the length of one test. NodeValue and NodeBlank supply both the numbers
 * written to the grid files and the numbers expected from a loaded step, so the two sides cannot
 * drift apart. SetUp writes the files first, then links table, source and dataset by name;
 * NewSeries relies on that and binds a new series to the dataset. WriteStepGrid and
 * ExpectStepValues are static, so a test without this fixture can use them too.
 */
#pragma once
// A table of four Surfer ASCII step grids (5 x 4 nodes, one blank node in
// step 2) as a CSV grid time-series dataset "Heads", with a project around it.
#include "SceneObjectFixtures.h"
#include "TestAnswers.h"
#include "TestUtils.h"
#include "kvBaseProject.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvDatasetGrid.h"
#include "kvDatasetGridTS.h"
#include "kvDatasetManager.h"
#include "kvSource.h"
#include "kvSurface.h"
#include "kvSurfaceTimeSeries.h"
#include "qmGrid.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tstest {

constexpr int kNx = 5, kNy = 4, kSteps = 4;

// Value of node (x, y) of step s; node (1, 2) of step 2 is blank.
inline double NodeValue(int AStep, int AX, int AY)
{
    // Step, column and row fall into different decimal places, so a wrong step or swapped axes
    // shows in the value: step 2, node (3, 1) gives 200 + 3 + 10 + 0.25 = 213.25.
    return 100.0 * AStep + AX + 10.0 * AY + 0.25;
}
inline bool NodeBlank(int AStep, int AX, int AY)
{
    return AStep == 2 && AX == 1 && AY == 2;
}

class SurfaceTimeSeriesTest : public ::testing::Test
{
public:
    // Members are destroyed in reverse order: the managers go before the temporary folder, and the
    // recorded answers go last.
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    QTemporaryDir dir;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    TekKvDatasetGridTS *dataset = nullptr;
    QString table;

    void SetUp() override
    {
        RegisterBaseKvObjectClasses();
        RegisterSurfaceKvObjectClasses();
        RegisterSurfaceTimeSeriesKvObjectClasses();
        RegisterDatasetClasses();
        CreateBaseProject(fx.Scene.get(), true, false, false, false, false, true, TqmExtent(-1000, 1000, -1000, 1000));
        // Cache files land in the temporary folder and disappear with it.
        datasets.CacheManager()->SetCacheFolder(dir.path());
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        for (int s = 0; s < kSteps; ++s)
            WriteStepGrid(GridFile(s), s);
        table = dir.filePath(QStringLiteral("data/series.csv"));
        // The section name has to match the table's file name for the format to apply to it.
        ASSERT_TRUE(
            kvtest::writeFile(dir.filePath(QStringLiteral("data/schema.ini")), "[series.csv]\nFormat=CSVDelimited\n"));
        // The grids are named without a folder because they lie beside the table. The times are
        // six hours apart, which is the interval of 0.25 day the tests expect.
        ASSERT_TRUE(kvtest::writeFile(table, "FileName,Year,Month,Day,Hour,Minute,Second,MilliSecond,Text\n"
                                             "step0.grd,2024,5,1,0,0,0,0,May 1\n"
                                             "step1.grd,2024,5,1,6,0,0,0,May 1 6h\n"
                                             "step2.grd,2024,5,1,12,0,0,0,May 1 12h\n"
                                             "step3.grd,2024,5,1,18,0,0,0,May 1 18h\n"));
        TekKvSource *src = sources.AddNewSource(TekKvSourceType::stCSV);
        src->SetSourceName(QStringLiteral("Series"));
        src->SetSourceSubType(TekKvSourceSubType::sstCSVCSV);
        src->SetSource(table);
        dataset = dynamic_cast<TekKvDatasetGridTS *>(datasets.AddNewDataset(TekKvDatasetType::dstGridTS));
        ASSERT_NE(dataset, nullptr);
        dataset->SetDatasetName(QStringLiteral("Heads"));
        dataset->SetSourceName(QStringLiteral("Series"));
    }
    void TearDown() override
    {
        // The globals point at members of this fixture, so they are cleared while those members
        // still exist.
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
    }
    QString GridFile(int AStep) const { return dir.filePath(QStringLiteral("data/step%1.grd").arg(AStep)); }
    // Surfer ASCII, rows from the south: x 100..140, y 200..230.
    static void WriteStepGrid(const QString &AFile, int AStep)
    {
        // NodeValue grows with x and y, so the two corners give the value range of the header:
        // 100.25 and 134.25 for step 1. The blank node is not a corner and leaves the range true.
        QString t = QStringLiteral("DSAA\n%1 %2\n100 140\n200 230\n%3 %4\n")
                        .arg(kNx)
                        .arg(kNy)
                        .arg(NodeValue(AStep, 0, 0))
                        .arg(NodeValue(AStep, kNx - 1, kNy - 1));
        for (int y = 0; y < kNy; ++y) {
            // QString::number keeps six significant digits; the largest value, 334.25 in step 3,
            // needs five, so the text is exact.
            for (int x = 0; x < kNx; ++x)
                t += (NodeBlank(AStep, x, y) ? QStringLiteral("1.70141e+38") : QString::number(NodeValue(AStep, x, y)))
                     + QLatin1Char(' ');
            t += QLatin1Char('\n');
        }
        ASSERT_TRUE(kvtest::writeFile(AFile, t.toUtf8()));
    }
    TekKvSurfaceTimeSeries *NewSeries()
    {
        TekKalvora *scene = TekKalvoraManager::Scene();
        TekKvObject *root = scene->KvRootObject();
        auto *s = new TekKvSurfaceTimeSeries(root);
        root->AddChild(s);
        s->SetGridTSDatasetName(QStringLiteral("Heads"));
        return s;
    }
    // The grid of a step equals the file's nodes of that dataset step.
    static void ExpectStepValues(const TGrid *AGrid, int ADatasetStep)
    {
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_NE(AGrid, nullptr);
        ASSERT_EQ(AGrid->NumNodesX(), kNx);
        ASSERT_EQ(AGrid->NumNodesY(), kNy);
        for (int y = 0; y < kNy; ++y)
            for (int x = 0; x < kNx; ++x) {
                if (NodeBlank(ADatasetStep, x, y))
                    EXPECT_TRUE(AGrid->NodeIsBlank(x, y)) << x << "," << y;
                else
                    EXPECT_NEAR(AGrid->GetValue(x, y), NodeValue(ADatasetStep, x, y), 1e-4)
                        << "step " << ADatasetStep << " node " << x << "," << y;
            }
    }
    void SetOffline()
    {
        // The table is renamed, so a test can put it back, while the grids are deleted and can no
        // longer be read from their files.
        ASSERT_TRUE(QFile::rename(table, table + QStringLiteral(".away")));
        for (int s = 0; s < kSteps; ++s)
            QFile::remove(GridFile(s));
        ASSERT_FALSE(dataset->GetOnLine());
    }
};

} // namespace tstest

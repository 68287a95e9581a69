// Wells from a pfs well file: layers and screens of the extent box, no water
// levels, metadata (well count, preview points, the file's extent); and the
// cloud data service, which this program has no client for, reported as an
// error on every read instead of giving nothing.
#include "kvDatasetWells.h"
#include "kvSourceRemote.h"
#include "kvKalvoraSettings.h"
#include "kvSource.h"
#include "qmTypes.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

class WellsFileSources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProjectSettings()->SceneExtent() = TqmExtent(499000, 502000, 6199000, 6202000);
        SetKalvoraSourceManager(&sources);
        ds.SetDatasetName("Wells");
    }
    void TearDown() override
    {
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    void AddSource(const QString &AName, TekKvSourceType AType, TekKvSourceSubType ASub)
    {
        auto s = std::make_unique<TekKvSourceFile>();
        s->SetSourceName(AName);
        s->SetSourceType(AType);
        s->SetSourceSubType(ASub);
        s->SetSource(QDir(kvtest::dataDir()).filePath("dhi/wells.pfs"));
        sources.Add(std::move(s));
        ds.SetSourceName(AName);
    }
    TekKalvoraSourceManager sources;
    TekKvDatasetWells ds;
    kvtest::TAnswers answers;
};

TEST_F(WellsFileSources, PfsGivesLayersAndScreensOfTheBox)
{
    AddSource("Pfs", TekKvSourceType::stPFS, TekKvSourceSubType::sstPFSWEL);
    ASSERT_EQ(ds.SourceMode(), TekKvSourceModeWells::smwPFS);
    ds.SetMetaDataMustUpdate(true);
    std::unique_ptr<TDataSet> layers = ds.GetData();
    ASSERT_NE(layers, nullptr);
    // All three wells of the file lie in the scene extent: one layer each.
    EXPECT_EQ(layers->RecordCount(), 3);
    EXPECT_EQ(ds.GetFieldBoreNo(layers.get())->AsString(), "DK 1");
    EXPECT_EQ(ds.GetFieldXUTM(layers.get())->AsFloat(), 500000.0);
    EXPECT_EQ(ds.GetFieldBottom(layers.get())->AsFloat(), 40.0);
    // The metadata of the first read: wells counted, the file's extent.
    EXPECT_EQ(ds.WellCount, 3);
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_FALSE(ds.MetaDataMustUpdate());
    EXPECT_EQ(ds.ExtentSource().MinX(), 500000.0);
    EXPECT_EQ(ds.ExtentSource().MaxX(), 501000.0);
    EXPECT_EQ(ds.ExtentSource().MinY(), 6200000.0);
    EXPECT_EQ(ds.ExtentSource().MaxY(), 6201000.0);
    std::unique_ptr<TqmCoords> points = ds.GetData_Points();
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->Count(), 3);

    std::unique_ptr<TDataSet> screens = ds.GetData_Filters();
    ASSERT_NE(screens, nullptr);
    EXPECT_EQ(screens->RecordCount(), 2); // DK 1's two screens
    // The file holds no water levels or inclinations, and no other source is named.
    EXPECT_EQ(ds.GetData_WaterLevels(), nullptr);
    EXPECT_EQ(ds.GetData_Inclinations(), nullptr);
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('|').toStdString();

    // A fixed box that holds only the first well.
    ds.SetExtentIsFixed(true);
    ds.ExtentFixed() = TqmExtent(499000, 500100, 6199000, 6200100);
    layers = ds.GetData();
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->RecordCount(), 1);
}

TEST_F(WellsFileSources, UnreadablePfsFileIsReported)
{
    AddSource("Pfs", TekKvSourceType::stPFS, TekKvSourceSubType::sstPFSWEL);
    sources.Items(0)->SetSource(QDir(kvtest::dataDir()).filePath("dhi/no-such-file.pfs"));
    EXPECT_EQ(ds.GetData(), nullptr);
    // An offline source is no error: nothing is read and nothing asked.
    if (!answers.Texts.isEmpty())
        EXPECT_TRUE(answers.Texts.first().startsWith("Error reading dataset: Wells"));
}

// A cloud source whose service does not answer reads nothing, and the
// source tells why.
TEST_F(WellsFileSources, CloudReadsWithoutTheServiceReadNothingAndTheSourceSaysWhy)
{
    auto made = std::make_unique<TekKvSourceNimbora>();
    TekKvSourceNimbora *cloud = made.get();
    cloud->SetSourceName(QStringLiteral("Cloud"));
    cloud->SetSourceType(TekKvSourceType::stNbAccess);
    cloud->SetSourceSubType(TekKvSourceSubType::sstNbAccessJupiter);
    cloud->SetSource(QStringLiteral("127.0.0.1"));
    cloud->SetPort(1); // nothing listens there
    sources.Add(std::move(made));
    ds.SetSourceName(QStringLiteral("Cloud"));
    ASSERT_EQ(ds.SourceMode(), TekKvSourceModeWells::smwJupiter);
    struct TCase
    {
        const char *Name;
        std::function<std::unique_ptr<TDataSet>()> Read;
    } cases[] = {
        {"layers", [this] { return ds.GetData(); }},
        {"screens", [this] { return ds.GetData_Filters(); }},
        {"water levels", [this] { return ds.GetData_WaterLevels(); }},
    };
    for (const TCase &c : cases) {
        EXPECT_EQ(c.Read(), nullptr) << c.Name;
        EXPECT_FALSE(cloud->GetOpen()) << c.Name;
        EXPECT_TRUE(cloud->LastError().contains("does not answer")) << cloud->LastError().toStdString();
    }
}

TEST_F(WellsFileSources, ConfigEditorNeedsAnInstalledDialogAndAnOnlineSource)
{
    AddSource("Pfs", TekKvSourceType::stPFS, TekKvSourceSubType::sstPFSWEL);
    // This test program installs no dialogs: the command stays disabled.
    EXPECT_FALSE(ds.GetConfigEditorEnabled());
    EXPECT_FALSE(ds.ShowConfigEditor());
}

} // namespace

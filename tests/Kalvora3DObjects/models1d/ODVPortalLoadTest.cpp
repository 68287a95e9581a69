// A 1D models object on a dataset of the cloud portal refreshes its models
// through the portal's web API client: here against a loopback stub of the
// API, which serves the model group's models as the portal writes them.
#include "../portal/StubPortal.h"
#include "TestAnswers.h"
#include "kvCacheManager.h"
#include "kvDatasetManager.h"
#include "kvDatasetODV.h"
#include "kvODVModels.h"
#include "kvRestResources.h"
#include "kvSettings.h"
#include "kvSource.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The portal's database source as the program sees it when it is reachable.
class PortalDatabaseSourceOfTest : public TekKvSource
{
public:
    // The type and subtype are set here rather than looked up, so the source counts as a
    // PostgreSQL one without a database behind it.
    PortalDatabaseSourceOfTest()
    {
        FSourceType = TekKvSourceType::stNbPostGreSQL;
        SetSourceSubType(TekKvSourceSubType::sstNbPostGreSQL);
    }
    // Answers with another class's name, so code that chooses by class name takes this source for
    // a TekKvSourceDBX.
    QString ClassName() const override { return QStringLiteral("TekKvSourceDBX"); }
    bool GetOnLine() override { return true; }
};

// Opens the key below the REST settings key, creating it if needed. A failed ASSERT_TRUE leaves
// only this helper: the test is marked as failed, but SetUp goes on with its next line.
void WritePortalSettingOfTest(const QString &AKey, const QString &AName, const QString &AValue)
{
    kv::SettingsStore reg;
    ASSERT_TRUE(reg.OpenKey(TfRestResources::SettingsKey + AKey, true));
    reg.WriteString(AName, AValue);
    reg.Flush();
}

// Puts a model's layers in one string as number:top-bottom@rho, with an "i" after the bottom of an
// infinite layer, so that one comparison checks them all. A layer 1 from 0 to 4 with rho 35 gives
// "1:0-4@35".
QString PortalLayersText(const TekKvODVModel *AModel)
{
    QStringList out;
    for (int i = 0; i < AModel->CylinderLayerInfos()->Count(); ++i) {
        const TekKvCylinderLayerODVInfo *l = AModel->Layer(i);
        out << QStringLiteral("%1:%2-%3%4@%5")
                   .arg(l->LayerNumber)
                   .arg(double(l->Top))
                   .arg(double(l->Bottom))
                   .arg(l->Infinite ? "i" : "")
                   .arg(double(l->Rho));
    }
    return out.join(u' ');
}

// Each test gets its own stub, settings folder, managers and models object. The dataset finds its
// source, and the models object its dataset, by name, so the names given in SetUp must match.
class ODVPortalLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The stub has to run first, since its base address goes into the ini file below.
        ASSERT_TRUE(stub.Start());
        QSettings ini(dir.filePath(QStringLiteral("NimboraServer.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("NIMBORA_ENDPOINT/URL"), stub.Base());
        // The ini object lives until SetUp returns, so without this the file might not be on disk
        // yet when the endpoint folder is switched to it.
        ini.sync();
        oldFolder = TfRestResources::SetEndpointFolder(dir.path());
        const QString role = QStringLiteral("0b6f3c1e-5a2d-4f70-9c11-2a7d8e4b9f01");
        WritePortalSettingOfTest(QStringLiteral("Roles"), QStringLiteral("Basic"), role);
        WritePortalSettingOfTest(QStringLiteral("Guest"), QStringLiteral("User"), QStringLiteral("guest@example.org"));
        WritePortalSettingOfTest(QStringLiteral("Guest"), QStringLiteral("Pwd"), QStringLiteral("Gu3st!pw"));
        // The same role, user and password as in the settings above; a change on one side needs
        // the same change on the other.
        stub.RoleId = role;
        stub.AcceptedUser = QStringLiteral("guest@example.org");
        stub.AcceptedPassword = QStringLiteral("Gu3st!pw");
        // The third model lies east of the dataset's extent.
        stub.LayersJson = R"({"result":{"count":3,"minX":570000,"maxX":590000,"minY":6210000,"maxY":6210300,"mdls":[
            {"x":570000,"y":6210000,"e":12.5,"lyrs":[{"t":0,"b":4,"v":35},{"t":4,"b":null,"v":120}]},
            {"x":570400,"y":6210300,"e":null,"lyrs":[{"t":0,"b":2.5,"v":8},{"t":2.5,"b":null,"v":null},
                                                     {"t":9,"b":null,"v":60}]},
            {"x":590000,"y":6210100,"e":3,"lyrs":[{"t":0,"b":null,"v":99}]}]}})";
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
        auto source = std::make_unique<PortalDatabaseSourceOfTest>();
        source->SetSourceName(QStringLiteral("Portal"));
        sources.Add(std::move(source));
        auto ds = std::make_unique<TekKvDatasetODV>();
        ds->SetDatasetName(QStringLiteral("Portal models"));
        ds->SetSourceName(QStringLiteral("Portal"));
        ds->NbSettings().PortalID = 12;
        // Of these two ids the test expects the first in the download request.
        ds->NbSettings().SetIDList({QStringLiteral("grp-7"), QStringLiteral("grp-8")});
        ds->NbSettings().CoordMode = TNbCoordMode::cmPortal;
        ds->LoadEvery = 3;
        ds->SetExtentIsFixed(true);
        // The order is min x, max x, min y, max y. The fractions are exact in binary and fit four
        // decimals, so the query texts can be compared literally.
        ds->ExtentFixed() = TqmExtent(569999.25, 570500.125, 6209000, 6210300.5);
        // Taken before the move empties ds; the pointer stays valid as long as the manager holds
        // the dataset.
        dataset = ds.get();
        datasets.Add(std::move(ds));
        models.SetDatasetName(QStringLiteral("Portal models"));
        models.CacheManager()->SetCacheFolder(dir.path());
    }
    void TearDown() override
    {
        // The global managers are unset before the members they point to are destroyed.
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        TfRestResources::SetEndpointFolder(oldFolder);
    }

    // Declared first and so destroyed last: the cache folder of models lies in it.
    QTemporaryDir dir;
    TStubPortal stub;
    QString oldFolder;
    kvtest::TAnswers answers;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    TekKvDatasetODV *dataset = nullptr;
    TekKvODVModels models;
};

} // namespace

TEST_F(ODVPortalLoad, RefreshReadsTheModelGroupThroughThePortalsWebApi)
{
    ASSERT_TRUE(models.RefreshData()) << answers.Texts.join(u'\n').toStdString();
    // The models of the group inside the dataset's extent, not the group's profiles.
    EXPECT_EQ(stub.Find(QStringLiteral("ModelGroup/ModelsProfile")), nullptr);
    const TStubPortal::TRequest *download = stub.Find(QStringLiteral("ModelGroup/ModelsLayers"));
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(TStubPortal::QueryValue(*download, QStringLiteral("modelGroupId")), QStringLiteral("grp-7"));
    EXPECT_EQ(TStubPortal::QueryValue(*download, QStringLiteral("xMin")), QStringLiteral("569999.2500"));
    EXPECT_EQ(TStubPortal::QueryValue(*download, QStringLiteral("xMax")), QStringLiteral("570500.1250"));
    EXPECT_EQ(TStubPortal::QueryValue(*download, QStringLiteral("yMin")), QStringLiteral("6209000.0000"));
    EXPECT_EQ(TStubPortal::QueryValue(*download, QStringLiteral("yMax")), QStringLiteral("6210300.5000"));
    EXPECT_EQ(TStubPortal::QueryValue(*download, QStringLiteral("isPortalCoords")), QStringLiteral("True"));
    EXPECT_EQ(TStubPortal::QueryValue(*download, QStringLiteral("loadEvery")), QStringLiteral("3"));
    EXPECT_EQ(stub.Requests.front().Query, QStringLiteral("portalId=12"));
    // Three models are served, but the one at x 590000 is beyond the maximum of 570500.125.
    ASSERT_EQ(models.StackCount(), 2);
    EXPECT_EQ(dataset->ModelCount, 2);
    EXPECT_DOUBLE_EQ(models.Model(0)->Easting(), 570000);
    EXPECT_DOUBLE_EQ(models.Model(0)->Elevation(), 12.5);
    EXPECT_DOUBLE_EQ(models.Model(1)->Elevation(), 0) << "a null elevation";
    const double inf = models.InifiniteThickness();
    // An infinite layer ends at its top plus the infinite thickness, here 4 + inf. Both texts
    // format the sum with the same arg(double), so they round alike.
    EXPECT_EQ(PortalLayersText(models.Model(0)), QStringLiteral("1:0-4@35 2:4-%1i@120").arg(4 + inf));
    EXPECT_EQ(PortalLayersText(models.Model(1)), QStringLiteral("1:0-2.5@8 3:9-%1i@60").arg(9 + inf));
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join(u'\n').toStdString();
}

TEST_F(ODVPortalLoad, AFailedDownloadIsReportedAndLoadsNothing)
{
    stub.DownloadStatus = 500;
    EXPECT_FALSE(models.RefreshData());
    EXPECT_EQ(models.StackCount(), 0);
    // Exactly one message is expected, and the check must stop the test before Texts[0] is read
    // from an empty list.
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_TRUE(answers.Texts[0].contains(QStringLiteral("status code: 500"))) << answers.Texts[0].toStdString();
}

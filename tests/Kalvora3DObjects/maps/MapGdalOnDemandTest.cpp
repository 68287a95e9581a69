// GDAL and PROJ come into a program of the suite only when it first reads or
// converts through them: a fresh process of this test program (which links
// the map and coordinate libraries, not GDAL) starts without them, and a real
// shape file read by a map and a coordinate transform load them and give the
// file's and PROJ's figures. The project archives' library, loaded at its
// first use too, and GDAL's own zip library then work side by side.
#include "kvCoordUtils.h"
#include "kvMap.h"
#include "kvObjectArchive.h"
#include "kvCacheManager.h"
#include "kvGis.h"
#include "kvMapLayer.h"
#include "kvUserQuestion.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gdal.h>
#include <ogr_api.h>

#include <link.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char *const ChildVariable = "KV_GDAL_ON_DEMAND_CHILD";

// The loaded shared objects whose file name starts with APrefix ("libgdal.so").
std::vector<std::string> loadedObjects(const char *APrefix)
{
    struct TSearch
    {
        const char *Prefix;
        std::vector<std::string> Found;
    } search{APrefix, {}};
    dl_iterate_phdr(
        [](dl_phdr_info *AInfo, size_t, void *AData) {
            auto *s = static_cast<TSearch *>(AData);
            const char *name = AInfo->dlpi_name ? AInfo->dlpi_name : "";
            const char *slash = std::strrchr(name, '/');
            const char *file = slash ? slash + 1 : name;
            if (std::strncmp(file, s->Prefix, std::strlen(s->Prefix)) == 0)
                s->Found.emplace_back(name);
            return 0;
        },
        &search);
    return search.Found;
}

bool loaded(const char *APrefix)
{
    return !loadedObjects(APrefix).empty();
}

// Runs in a process of its own (started by the test below), so that nothing
// an earlier test did has loaded GDAL yet.
TEST(GdalOnDemandChild, LoadsGdalAndProjOnFirstUse)
{
    if (qEnvironmentVariableIsEmpty(ChildVariable))
        GTEST_SKIP() << "runs in the process GdalOnDemand.NotLoadedUntilFirstUse starts";
    for (const char *library : {"libgdal.so", "libproj.so", "libkv_toolbox_gdal.so"})
        EXPECT_FALSE(loaded(library)) << library << " is loaded at start";

    // A coordinate transform through PROJ (the figures are PROJ's own for
    // 10 E, 55 N in ETRS89 / UTM zone 32N).
    double x = 10, y = 55;
    TKalvoraCoordUtils::TransformCoords(x, y, 4326, 25832);
    EXPECT_NEAR(x, 563967.4231, 1e-3);
    EXPECT_NEAR(y, 6095248.7081, 1e-3);
    EXPECT_TRUE(loaded("libproj.so"));

    // A real shape file as a map layer, through OGR: its extent is the one
    // in the file's header.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TMessageDlgHandler old =
        SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrNo; });
    {
        auto map = std::make_unique<TekKvMap>();
        map->CacheManager()->SetCacheFolder(dir.path());
        map->GIS()->SetEpsg(26910);
        TekKvMapLayer *layer = map->CreateLayerExternal(kvtest::sharedTestDataDir()
                                                        + QStringLiteral("/real/shapefile/MethowSubBasin.shp"));
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(layer->GISLayer(), nullptr);
        const TkvGisExtent e = layer->GISLayer()->Extent();
        EXPECT_NEAR(e.XMin, 719638.8041732056, 1e-6);
        EXPECT_NEAR(e.YMin, 5368254.120443446, 1e-6);
        EXPECT_NEAR(e.XMax, 731798.7157216743, 1e-6);
        EXPECT_NEAR(e.YMax, 5378796.552183387, 1e-6);
    }
    SetMessageDlgHandler(old);
    EXPECT_TRUE(loaded("libgdal.so"));

    // GDAL has brought minizip; the project archives' library, which exports
    // a copy of minizip under the same names with another meaning, comes
    // now and must use its own copy: an archive is written and read back.
    EXPECT_TRUE(loaded("libminizip.so"));
    EXPECT_FALSE(loaded("libquazip")) << "the archives' library is loaded before the first archive";
    const QString member = dir.filePath(QStringLiteral("member.txt"));
    kvtest::writeFile(member, "abc");
    const QString archive = dir.filePath(QStringLiteral("objects.kvpro"));
    ZipArchiveAddFiles(archive, {member});
    EXPECT_EQ(ZipArchiveEntryNames(archive), QStringList{QStringLiteral("member.txt")});
    EXPECT_TRUE(loaded("libquazip"));

    // And GDAL's KML driver, a user of minizip, still writes and reads a KMZ
    // file through minizip itself, not through the archives' library.
    GDALDriverH kml = GDALGetDriverByName("LIBKML");
    ASSERT_NE(kml, nullptr);
    const QByteArray kmz = dir.filePath(QStringLiteral("points.kmz")).toUtf8();
    {
        GDALDatasetH ds = GDALCreate(kml, kmz.constData(), 0, 0, 0, GDT_Unknown, nullptr);
        ASSERT_NE(ds, nullptr);
        OGRLayerH points = GDALDatasetCreateLayer(ds, "points", nullptr, wkbPoint, nullptr);
        ASSERT_NE(points, nullptr);
        OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(points));
        OGRGeometryH point = OGR_G_CreateGeometry(wkbPoint);
        OGR_G_SetPoint_2D(point, 0, 10.5, 55.25);
        OGR_F_SetGeometryDirectly(feature, point);
        EXPECT_EQ(OGR_L_CreateFeature(points, feature), OGRERR_NONE);
        OGR_F_Destroy(feature);
        GDALClose(ds);
    }
    GDALDatasetH back = GDALOpenEx(kmz.constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    ASSERT_NE(back, nullptr) << "the KMZ file cannot be read back";
    ASSERT_GE(GDALDatasetGetLayerCount(back), 1);
    OGRLayerH layer = GDALDatasetGetLayer(back, 0);
    EXPECT_EQ(OGR_L_GetFeatureCount(layer, 1), 1);
    OGR_L_ResetReading(layer);
    OGRFeatureH first = OGR_L_GetNextFeature(layer);
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(OGR_G_GetX(OGR_F_GetGeometryRef(first), 0), 10.5, 1e-9);
    EXPECT_NEAR(OGR_G_GetY(OGR_F_GetGeometryRef(first), 0), 55.25, 1e-9);
    OGR_F_Destroy(first);
    GDALClose(back);
}

TEST(GdalOnDemand, NotLoadedUntilFirstUse)
{
#ifndef KV_GDAL_ON_DEMAND
    GTEST_SKIP() << "this build links GDAL and PROJ themselves";
#endif
    ASSERT_TRUE(loaded("libkv_gdal_on_demand.so"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=GdalOnDemandChild.LoadsGdalAndProjOnFirstUse")});
    ASSERT_TRUE(child.waitForStarted(60000 * kvtest::timeFactor()));
    ASSERT_TRUE(child.waitForFinished(600000 * kvtest::timeFactor())) << "the child process hangs";
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

} // namespace

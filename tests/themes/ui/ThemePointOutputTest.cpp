// A theme's result points written by the CSV point output and shown as a
// point set through the facade: the file's lines, the undefined marker, the
// source, dataset and point set it makes, and a second output over the same
// file replacing the first.
#include "SceneObjectFixtures.h"

#include "TestUtils.h"
#include "ekThemePointPersister.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvDatasetsInProgram.h"
#include "kvKalvoraSettings.h"
#include "kvSource.h"
#include "kvSourcesInProgram.h"
#include "kvXYZPoints.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ThemeOutputScene
{
    // The program's managers and source classes, as its start-up makes them.
    ThemeOutputScene()
    {
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
    }
    ~ThemeOutputScene()
    {
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
    }
    ThemeOutputScene(const ThemeOutputScene &) = delete;
    ThemeOutputScene &operator=(const ThemeOutputScene &) = delete;
    scenetest::SceneFixture Fx;
};

} // namespace

TEST(ThemePointOutput, WritesTheLinesAndMakesAPointSetUnderPoints)
{
    ThemeOutputScene scene;
    ProjectSettings()->SceneExtent() = TqmExtent(0, 700000, 0, 6300000, -100, 100);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("levels.csv"));
    std::shared_ptr<IPointPersister> out = TCSVPointThemePersister::GetCSVPointThemePersister(
        file, QString(), QStringLiteral("Levels"), "X", "Y", "Z", "Z_STD", "V", "V_STD");
    out->Initialize();
    out->AddPoint(600000.5, 6200000, -12.25, 999999, 3, 0.5);
    out->AddPoint(600010, 6200020, 4, 999999.0001, 1, 999999);
    out->AddPoint("600020", "6200040", "5", "", "2", "");
    out->Persist();
    EXPECT_EQ(QString::fromLatin1(kvtest::readFile(file)),
              QStringLiteral("X;Y;Z;Z_STD;V;V_STD\r\n600000.5;6200000;-12.25;;3;0.5\r\n"
                             "600010;6200020;4;999999.0001;1;\r\n600020;6200040;5;;2;\r\n"));
    auto *persister = static_cast<TCSVPointThemePersister *>(out.get());
    TekKvXYZPoints *points = persister->PointObject();
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->DisplayName(), QStringLiteral("Levels"));
    auto *group = dynamic_cast<TekKvObject *>(points->Parent());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->DisplayName(), QStringLiteral("Points"));
    EXPECT_EQ(group->Children(0), points);
    auto *ds = dynamic_cast<TekKvDatasetTabular *>(KalvoraDatasetManager()->GetDataset(points->DatasetName()));
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->FieldNameX, QStringLiteral("X"));
    EXPECT_EQ(ds->FieldNameZ, QStringLiteral("Z"));
    TekKvSource *source = KalvoraSourceManager()->GetSource_Name(ds->SourceName());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->SourceType(), TekKvSourceType::stCSV);
    ASSERT_EQ(points->PointCount(), 3);
    EXPECT_DOUBLE_EQ(points->Point(0).Easting, 600000.5);
    EXPECT_DOUBLE_EQ(points->Point(0).Elevation, -12.25);

    // A second output over the same file: the file holds only its points and
    // the source is found again, with a new dataset and point set.
    TCSVPointThemePersister again(file, QString(), QStringLiteral("Levels 2"), "X", "Y", "Z", "Z_STD", "V", "V_STD",
                                  false, 999999);
    again.Initialize();
    again.AddPoint(1, 2, 3, 999999, 4, 999999);
    again.Persist();
    EXPECT_EQ(QString::fromLatin1(kvtest::readFile(file)), QStringLiteral("X;Y;Z;Z_STD;V;V_STD\r\n1;2;3;;4;\r\n"));
    ASSERT_NE(again.PointObject(), nullptr);
    EXPECT_NE(again.PointObject()->DatasetName(), points->DatasetName());
    EXPECT_EQ(KalvoraSourceManager()->Count(), 1);
    ResetProjectSettings();
}

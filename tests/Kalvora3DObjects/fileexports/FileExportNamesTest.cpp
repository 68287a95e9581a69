// The file export's names and folders: an object's file never replaces an
// existing one, and a kind's sub-folder is made fresh only when it is empty.
#include "TestUtils.h"

#include "kvErrors.h"
#include "kvFileExportModel.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FileExportNames, BlanksBecomeUnderscoresAndTakenNamesGetACounter)
{
    QTemporaryDir dir;
    // The function only proposes a name and creates no file, so asking again gives the same answer
    // until someone writes it.
    EXPECT_EQ(QFileInfo(FreeExportFileName(dir.path(), QStringLiteral("Top Layer"), QStringLiteral(".grd"))).fileName(),
              QStringLiteral("Top_Layer.grd"));
    // Each turn takes the name that is free now and then expects the next one. The first writes
    // Top_Layer.grd and expects (1), the second writes (1) and expects (2), and so on.
    for (const char *expected : {"Top_Layer(1).grd", "Top_Layer(2).grd", "Top_Layer(3).grd"}) {
        const QString taken =
            QDir(dir.path())
                .filePath(QFileInfo(FreeExportFileName(dir.path(), QStringLiteral("Top Layer"), QStringLiteral(".grd")))
                              .fileName());
        ASSERT_TRUE(kvtest::writeFile(taken, "x"));
        EXPECT_EQ(
            QFileInfo(FreeExportFileName(dir.path(), QStringLiteral("Top Layer"), QStringLiteral(".grd"))).fileName(),
            QString::fromLatin1(expected));
    }
    // Another extension is another name.
    EXPECT_EQ(QFileInfo(FreeExportFileName(dir.path(), QStringLiteral("Top Layer"), QStringLiteral(".asc"))).fileName(),
              QStringLiteral("Top_Layer.asc"));
}

TEST(FileExportNames, EachFormatHasItsExtension)
{
    // Several formats share .grd, so the extension alone doesn't tell which format a file has.
    const std::pair<TGridExportFileFormat, const char *> grids[] = {
        {TGridExportFileFormat::expSurferBin7, ".grd"}, {TGridExportFileFormat::expSurferASCII, ".grd"},
        {TGridExportFileFormat::expArcASCII, ".asc"},   {TGridExportFileFormat::expCSV, ".csv"},
        {TGridExportFileFormat::expSpace, ".txt"},      {TGridExportFileFormat::expVerticalMapper, ".grd"},
        {TGridExportFileFormat::expTriplet, ".trp"},    {TGridExportFileFormat::expGRD3Binary, ".grd3"}};
    for (const auto &[format, ext] : grids)
        EXPECT_EQ(GridExportExtension(format), QString::fromLatin1(ext));
    const std::pair<TPointExportFileFormat, const char *> points[] = {{TPointExportFileFormat::pExpCSV, ".csv"},
                                                                      {TPointExportFileFormat::pExpSpace, ".txt"},
                                                                      {TPointExportFileFormat::pExpPoint, ".pnt"},
                                                                      {TPointExportFileFormat::pExpTriplet, ".trp"}};
    for (const auto &[format, ext] : points)
        EXPECT_EQ(PointExportExtension(format), QString::fromLatin1(ext));
}

TEST(FileExportNames, AnEmptySubFolderIsMadeAgainAndOneWithFilesStays)
{
    QTemporaryDir dir;
    // The returned path is the sub-folder itself, its blank kept, unlike in file names, where
    // blanks become underscores.
    const QString made = PrepareExportFolder(dir.path(), QStringLiteral("2D Grids"));
    EXPECT_TRUE(QDir(made).exists());
    EXPECT_EQ(QFileInfo(made).fileName(), QStringLiteral("2D Grids"));
    // With this file the folder is no longer empty, so the second call must leave it and its
    // content in place.
    ASSERT_TRUE(kvtest::writeFile(QDir(made).filePath(QStringLiteral("keep.grd")), "k"));
    PrepareExportFolder(dir.path(), QStringLiteral("2D Grids"));
    EXPECT_TRUE(QFileInfo::exists(QDir(made).filePath(QStringLiteral("keep.grd"))));
    // A file in the way of the folder is an error.
    ASSERT_TRUE(kvtest::writeFile(QDir(dir.path()).filePath(QStringLiteral("Points")), "f"));
    // A plain file already has the name Points, so no folder can be made there and the call throws
    // instead of removing the file.
    EXPECT_THROW(PrepareExportFolder(dir.path(), QStringLiteral("Points")), kv::EKvError);
}

TEST(FileExportNames, TheModelNeedsAnObjectManager)
{
    // Written as try and catch because the message is checked too, which EXPECT_THROW alone would
    // not do.
    try {
        TFileExportModel model(nullptr);
        // Reached only when the constructor accepts the null manager, which has to count as a
        // failure.
        ADD_FAILURE() << "no error";
    } catch (const kv::EKvError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("KalvoraManager not assigned"));
    }
}

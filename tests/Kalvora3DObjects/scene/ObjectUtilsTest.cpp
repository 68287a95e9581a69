// Object utilities: backups, files in the project folder, slices, textures.
#include "kvObjectUtils.h"
#include "kvSceneWidgets.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "qmGrid.h"
#include "qmTypes.h"
#include "qmUtils.h"

#include "TestUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

TEST(ObjectUtils, NextPowerOfTwo)
{
    // The result is rounded up and held between 1 and 2048: 3 gives 4, 1025 gives 2048, while -5
    // is raised to 1 and 5000 is cut down to 2048.
    for (const auto &[in, out] : std::vector<std::pair<int, int>>{
             {-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {1024, 1024}, {1025, 2048}, {2048, 2048}, {5000, 2048}})
        EXPECT_EQ(NextPowerOfTwo(in), out) << in;
}

TEST(ObjectUtils, ResizeGraphicToPowerOfTwo)
{
    // The sides are rounded separately: 300 goes up to 512, and 64 is a power of two already and
    // stays.
    QImage img(300, 64, QImage::Format_RGB32);
    img.fill(Qt::red);
    ResizeGraphicToPowerOfTwo(img);
    EXPECT_EQ(img.size(), QSize(512, 64));
    EXPECT_EQ(img.pixelColor(100, 10), QColor(Qt::red));
    QImage same(128, 32, QImage::Format_RGB32);
    // The cache key of a QImage changes when its pixels are modified or replaced, so an equal key
    // shows that more than the size was left alone.
    const qint64 key = same.cacheKey();
    ResizeGraphicToPowerOfTwo(same);
    EXPECT_EQ(same.cacheKey(), key); // untouched
}

TEST(ObjectUtils, ArchiveCounter)
{
    // The counter is shared by the whole process. Without this reset the first number would depend
    // on what ran earlier.
    ResetObjectFileCounter();
    EXPECT_EQ(NextObjectFileNumber(), 1);
    EXPECT_EQ(NextObjectFileNumber(), 2);
    ResetObjectFileCounter();
    EXPECT_EQ(NextObjectFileNumber(), 1);
}

TEST(ObjectUtils, MemoDeleteEmptyLines)
{
    QPlainTextEdit memo;
    // Five lines, three of them empty. The one after the last line break goes as well, so the
    // result ends in b without a break.
    memo.setPlainText(QStringLiteral("a\n\n\nb\n"));
    MemoDeleteEmptyLines(&memo);
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("a\nb"));
}

// --- backups ------------------------------------------------------------------------

class BackupTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString project;
    // The value of XDG_DATA_HOME before the test, put back in TearDown because the environment is
    // shared with the tests that follow.
    QByteArray savedDataHome;
    void SetUp() override
    {
        // This is just a path. The file is not made here, so a test that needs the project to
        // exist writes it first.
        project = dir.filePath(QStringLiteral("Model.kvmod"));
        // The trash used by the tests lives beside the files, never the user's.
        savedDataHome = qgetenv("XDG_DATA_HOME");
        QDir().mkpath(dir.filePath(QStringLiteral("data/Trash")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    }
    void TearDown() override
    {
        // qgetenv gives an empty array for a variable that is not set, so empty is taken as unset
        // and the variable is removed again.
        if (savedDataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", savedDataHome);
    }
    // The content of a copy is its own suffix, which lets a test tell the copies apart.
    void makeCopy(const QString &suffix)
    {
        kvtest::writeFile(project + QStringLiteral(".Backup_") + suffix, suffix.toLatin1());
    }
};

TEST_F(BackupTest, ListingIsByNumber)
{
    // A null list asks for the next free number alone. With no backups that number is 1.
    int next = 0;
    ListBackupFiles(project, nullptr, next);
    EXPECT_EQ(next, 1);
    // Made out of order, and with 10 beside 2, because sorting by text would put 10 before 2. The
    // suffix x1 is no number and has to be left out.
    for (const char *n : {"10", "2", "1", "x1"})
        makeCopy(QString::fromLatin1(n));
    kvtest::writeFile(dir.filePath(QStringLiteral("Other.kvmod.Backup_99")), "other");
    std::vector<TekBackupFileInfo> list;
    ListBackupFiles(project, &list, next);
    // One above the highest number of this project, 10 + 1. The 99 belongs to another project and
    // does not count.
    EXPECT_EQ(next, 11);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Number, 1);
    EXPECT_EQ(list[1].Number, 2);
    EXPECT_EQ(list[2].Number, 10);
    EXPECT_EQ(list[2].FileName, project + QStringLiteral(".Backup_10"));
}

TEST_F(BackupTest, CreateBackupFile)
{
    // The project file does not exist yet. That counts as success, and no file appears.
    EXPECT_TRUE(CreateBackupFile(project)); // nothing to keep
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());

    kvtest::writeFile(project, "v1");
    makeCopy(QStringLiteral("1"));
    makeCopy(QStringLiteral("2"));
    makeCopy(QStringLiteral("10"));
    // Numbering goes on from the highest copy, so the gap between 2 and 10 is not filled and the
    // new one is 11.
    EXPECT_TRUE(CreateBackupFile(project));
    EXPECT_EQ(kvtest::readFile(project + QStringLiteral(".Backup_11")), QByteArray("v1"));
}

// A backup of a file that is replaced whole keeps the earlier bytes after the
// replacement, whether it was made as a copy or as a second name.
TEST_F(BackupTest, BackupKeepsTheEarlierBytesWhenTheFileIsReplaced)
{
    for (const bool replacedWhole : {false, true}) {
        const QByteArray earlier = replacedWhole ? "earlier, second name" : "earlier, copy";
        ASSERT_TRUE(kvtest::writeFile(project, earlier));
        int next = 0;
        // The number is read before the backup is made, as that is how the test learns the name
        // the new file will get. It is 1 in the first round and 2 in the second.
        ListBackupFiles(project, nullptr, next);
        ASSERT_TRUE(CreateBackupFile(project, replacedWhole));
        const QString backup = project + QStringLiteral(".Backup_") + QString::number(next);
        EXPECT_EQ(kvtest::readFile(backup), earlier) << replacedWhole;
        // Replaced as the project save does it: a new file renamed over it.
        const QString fresh = dir.filePath(QStringLiteral("fresh.tmp"));
        ASSERT_TRUE(kvtest::writeFile(fresh, "the new project"));
        // The rename gives the project name to another file and leaves the old bytes where they
        // are. Writing into the old file instead would change a backup that is a second name for
        // it.
        ASSERT_EQ(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(project).constData()), 0);
        EXPECT_EQ(kvtest::readFile(project), QByteArray("the new project"));
        EXPECT_EQ(kvtest::readFile(backup), earlier) << replacedWhole;
    }
}

TEST_F(BackupTest, FailedCopyAsksWhetherToGoOn)
{
    // Something of the project's name that cannot be copied.
    QDir().mkpath(project);
    QString asked;
    // The handler captures this by reference, so setting it to mrYes further down changes the
    // reply without a new handler.
    TModalResult answer = TModalResult::mrNo;
    // The handler is global and refers to locals of this test, so the earlier one is kept and put
    // back before they go out of scope.
    const TMessageDlgHandler old = SetMessageDlgHandler([&](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        asked = text;
        return answer;
    });
    EXPECT_FALSE(CreateBackupFile(project));
    EXPECT_TRUE(
        asked.startsWith(QStringLiteral("Could not create backup file: ") + project + QStringLiteral(".Backup_1\n")))
        << asked.toStdString();
    EXPECT_TRUE(asked.endsWith(QStringLiteral("\nProceed anyway?")));
    answer = TModalResult::mrYes;
    // Yes turns the failed copy into a success for the caller, although no backup exists, as the
    // last check shows.
    EXPECT_TRUE(CreateBackupFile(project));
    SetMessageDlgHandler(old);
    EXPECT_FALSE(QFileInfo::exists(project + QStringLiteral(".Backup_1")));
}

TEST_F(BackupTest, DeleteOldBackupFilesKeepsTheNewest)
{
    QTemporaryDir root;
    // DeleteOldBackupFiles gets nothing but the project path. How many copies to keep, and whether
    // to delete at all, comes from this object.
    TekKalvoraGlobal global(QStringLiteral("Kalvora3D"), root.path());
    global.SetBackupKeep(3);
    for (int i = 1; i <= 5; ++i)
        makeCopy(QString::number(i));

    // With deletion switched off the call still succeeds, and all five copies stay although three
    // is the number to keep.
    global.SetBackupDelete(false);
    EXPECT_TRUE(DeleteOldBackupFiles(project));
    std::vector<TekBackupFileInfo> list;
    int next = 0;
    ListBackupFiles(project, &list, next);
    EXPECT_EQ(list.size(), 5u);

    global.SetBackupDelete(true);
    EXPECT_TRUE(DeleteOldBackupFiles(project));
    list.clear();
    ListBackupFiles(project, &list, next);
    // Five copies with three to keep: numbers 1 and 2 go, and 3, 4 and 5 remain.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Number, 3);
    EXPECT_EQ(list[2].Number, 5);
    // The two oldest went to the trash, not away.
    const QStringList trashed = QDir(dir.filePath(QStringLiteral("data/Trash/files"))).entryList(QDir::Files);
    EXPECT_EQ(trashed, (QStringList{QStringLiteral("Model.kvmod.Backup_1"), QStringLiteral("Model.kvmod.Backup_2")}));
}

// --- files in the project folder -----------------------------------------------------------

TEST(ObjectUtils, FindFileInProjectDir)
{
    QTemporaryDir project;
    QDir(project.path()).mkpath(QStringLiteral("wells"));
    QDir(project.path()).mkpath(QStringLiteral("data/grids"));
    // The stored paths below point into folders of another machine. What is found is the end of
    // such a path, here wells/boreholes.csv, that also exists under the project.
    kvtest::writeFile(project.filePath(QStringLiteral("wells/boreholes.csv")), "x");
    kvtest::writeFile(project.filePath(QStringLiteral("data/grids/top.grd")), "x");
    kvtest::writeFile(project.filePath(QStringLiteral("plain.csv")), "x");

    struct Case
    {
        const char *stored;
        QString found;
    };
    for (const Case &c :
         {Case{"C:\\old\\project\\wells\\boreholes.csv", project.filePath(QStringLiteral("wells/boreholes.csv"))},
          Case{"D:\\x\\data\\grids\\top.grd", project.filePath(QStringLiteral("data/grids/top.grd"))},
          Case{"/home/u/old/data/grids/top.grd", project.filePath(QStringLiteral("data/grids/top.grd"))},
          Case{"C:\\plain.csv", QString()},            // a single separator
          Case{"C:\\somewhere\\plain.csv", QString()}, // the bare name is the caller's to try
          Case{"C:\\old\\wells\\missing.csv", QString()}}) {
        // A path without a match gives an empty string. That includes plain.csv, which does lie in
        // the project folder but matches by its bare name alone.
        EXPECT_EQ(FindFileInProjectDir(QString::fromLatin1(c.stored), project.path()), c.found) << c.stored;
    }
}

// --- slices -----------------------------------------------------------------------------------

TEST(ObjectUtils, ExtentSliceCorners)
{
    ResetProjectSettings();
    ProjectSettings()->SetFalseEasting(1000);
    ProjectSettings()->SetFalseNorthing(2000);
    // Scene x is the easting minus 1000, and scene z is 2000 minus the northing, so north runs
    // towards smaller z: 1800 becomes 200 and 2000 becomes 0.
    const TqmExtent e(1000, 1100, 1800, 2000, -50, 50); // scene x 0..100, z 0..200, y -50..50
    osg::Vec3f p[6];
    // A level slice at height 10. The insets 1, 2 and 3 belong to x, z and y; here the first two
    // apply, giving x 1 to 99 and z 2 to 198.
    GetExtentSliceCorners(e, 1, 10, 1, 2, 3, p[0], p[1], p[2], p[3], p[4], p[5]);
    EXPECT_EQ(p[0], osg::Vec3f(1, 10, 198));
    EXPECT_EQ(p[1], osg::Vec3f(1, 10, 2));
    EXPECT_EQ(p[2], osg::Vec3f(99, 10, 2));
    EXPECT_EQ(p[5], osg::Vec3f(99, 10, 198));

    // A slice at northing 1900, which is z 2000 - 1900 = 100. The x inset gives 1 to 99 and the y
    // inset gives -47 to 47.
    GetExtentSliceCorners(e, 2, 1900, 1, 2, 3, p[0], p[1], p[2], p[3], p[4], p[5]);
    EXPECT_EQ(p[0], osg::Vec3f(1, -47, 100));
    EXPECT_EQ(p[1], osg::Vec3f(99, 47, 100));
    EXPECT_EQ(p[4], osg::Vec3f(99, -47, 100));

    // A slice at easting 1040, so x is 40 throughout, with y from -47 to 47 and z from 2 to 198.
    GetExtentSliceCorners(e, 3, 1040, 1, 2, 3, p[0], p[1], p[2], p[3], p[4], p[5]);
    EXPECT_EQ(p[0], osg::Vec3f(40, -47, 2));
    EXPECT_EQ(p[1], osg::Vec3f(40, 47, 198));

    // The corners get a marker value first. A direction of 4 is none of the three, and the marker
    // still being there shows that the outputs are not written.
    for (auto &v : p)
        v.set(7, 7, 7);
    GetExtentSliceCorners(e, 4, 0, 0, 0, 0, p[0], p[1], p[2], p[3], p[4], p[5]);
    EXPECT_EQ(p[3], osg::Vec3f(7, 7, 7));
    ResetProjectSettings();
}

TEST(ObjectUtils, GridCellSliceCorners)
{
    ResetProjectSettings();
    ProjectSettings()->SetFalseEasting(1000);
    ProjectSettings()->SetFalseNorthing(2000);
    TGrid grid(TGridValueType::gvtSingle);
    // Nodes every 10 in X, 20 in Y, 4 in Z.
    grid.InitGrid(1000, 1800, -8, 1040, 1880, 8, 5, 5, 5, TGridValueType::gvtSingle);
    osg::Vec3f p[6];
    // Node (2, 1, 3): x 1020, y 1820, z 4 -> scene x 20, z 180, y 4.
    GetGridCellSliceCorners(grid, 1, 2, 1, 3, 0, 0, 0, p[0], p[1], p[2], p[3], p[4], p[5]);
    EXPECT_EQ(p[0], osg::Vec3f(15, 4, 190));
    EXPECT_EQ(p[2], osg::Vec3f(25, 4, 170));
    // Insets of 1 in x and 0.5 in y: x 15 to 25 shrinks to 16 to 24, and y 2 to 6 shrinks to 2.5
    // to 5.5.
    GetGridCellSliceCorners(grid, 2, 2, 1, 3, 1, 0, 0.5, p[0], p[1], p[2], p[3], p[4], p[5]);
    EXPECT_EQ(p[0], osg::Vec3f(16, 2.5f, 180));
    EXPECT_EQ(p[1], osg::Vec3f(24, 5.5f, 180));
    GetGridCellSliceCorners(grid, 3, 2, 1, 3, 0, 0, 0, p[0], p[1], p[2], p[3], p[4], p[5]);
    EXPECT_EQ(p[0], osg::Vec3f(20, 2, 170));
    EXPECT_EQ(p[1], osg::Vec3f(20, 6, 190));
    ResetProjectSettings();
}

TEST(ScreenPlanes, PointerRaysGoThroughTheViewersIntersector)
{
    osg::Vec3d p(5, 5, 5);
    // An empty function stands for no viewer. The call then fails and also sets the point to zero,
    // so a caller cannot go on with its old value.
    SetScreenPlaneIntersector({});
    EXPECT_FALSE(ScreenPointToPlaneXZ(10, 20, 3, p)); // no viewer
    EXPECT_EQ(p, osg::Vec3d(0, 0, 0));

    SetScreenPlaneIntersector([](int x, int y, bool horizontal, double coord, osg::Vec3d &out) {
        if (x < 0)
            return false;
        out = horizontal ? osg::Vec3d(x, coord, y) : osg::Vec3d(x, y, coord);
        return true;
    });
    EXPECT_TRUE(ScreenPointToPlaneXZ(10, 20, 3, p));
    EXPECT_EQ(p, osg::Vec3d(10, 3, 20));
    EXPECT_TRUE(ScreenPointToPlaneXY(10, 20, -4, p));
    EXPECT_EQ(p, osg::Vec3d(10, 20, -4));
    p = osg::Vec3d(1, 1, 1);
    EXPECT_FALSE(ScreenPointToPlaneXY(-1, 20, -4, p)); // the ray misses the plane
    EXPECT_EQ(p, osg::Vec3d(0, 0, 0));
    SetScreenPlaneIntersector({});
}

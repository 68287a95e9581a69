// dfs2/dfs3 reading through the library wrapper, against the stand-in library
// that the tests build into the program folder (tests/fakes/fakeufs.c).
#include "qmDFS.h"
#include "qmGrid.h"
#include "qmUtils.h"

#include "TestUtils.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

struct FakeDfs
{
    QString title = QStringLiteral("Heads");
    QString deleteValue = QStringLiteral("-1e-35");
    int fileType = 1;
    int timeAxis = 3;
    int nx = 3, ny = 2, nz = 0;
    double x0 = 500000, y0 = 6200000, dx = 100, dy = 50;
    int steps = 2;
    QStringList items{QStringLiteral("Head"), QStringLiteral("Flux")};
    // steps x items records of nx*ny*max(nz,1) values
    QString data;

    QByteArray text() const
    {
        QString t = QStringLiteral("KVFAKEDFS\ntitle %1\ndelete %2\nfiletype %3\ntimeaxis %4\n")
                        .arg(title, deleteValue)
                        .arg(fileType)
                        .arg(timeAxis);
        t += QStringLiteral("start 2020-01-02 03:04:05\ntimeunit 1400 sec\n");
        t += QStringLiteral("time 0 3600 %1 0\n").arg(steps);
        // Fixed notation with one decimal keeps large coordinates out of exponent form: 6200000 is
        // written as 6200000.0.
        t += QStringLiteral("proj UTM-32 %1 %2 0\n").arg(x0, 0, 'f', 1).arg(y0, 0, 'f', 1);
        t += QStringLiteral("axis 1000 meter %1 %2 %3 0 0 0 %4 %5 1\n").arg(nx).arg(ny).arg(nz).arg(dx).arg(dy);
        t += QStringLiteral("items %1\n").arg(items.size());
        for (const QString &name : items)
            t += QStringLiteral("item 100000 Water_Level %1 1000 m 1\n").arg(name);
        // The data is not matched against the sizes in the header, so a test can promise more
        // values than the file holds.
        t += QStringLiteral("data\n") + data + QLatin1Char('\n');
        return t.toLatin1();
    }
};

// Common ground of the tests: a temporary folder, the collected error texts and the handler to put
// back.
class DFSFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Undoes a folder that an earlier test may have set, so that the library is looked up in
        // its default place.
        TdllWrapper::SetLibraryFolder(QString());
        FPrevious = SetMessageDlgHandler([this](const QString &text, TMsgDlgType type, TMsgDlgButtons) {
            // Only errors are kept; other messages are answered with OK and leave no trace, so an
            // empty list means no error was shown.
            if (type == TMsgDlgType::mtError)
                messages << text;
            return TModalResult::mrOk;
        });
    }
    void TearDown() override
    {
        TdllWrapper::SetLibraryFolder(QString());
        SetMessageDlgHandler(FPrevious);
    }
    QString write(const FakeDfs &f, const QString &name = QStringLiteral("model.dfs2"))
    {
        const QString path = dir.filePath(name);
        kvtest::writeFile(path, f.text());
        return path;
    }
    static int openFilesInLibrary()
    {
        QLibrary lib(TdllWrapper::LibraryFilePath(QStringLiteral("ufs.dll")));
        auto fn = reinterpret_cast<int (*)()>(lib.resolve("fakeufsOpenFiles"));
        return fn ? fn() : -1;
    }

    QTemporaryDir dir;
    QStringList messages;
    TMessageDlgHandler FPrevious;
};

} // namespace

TEST_F(DFSFileTest, LibraryIsLoadedByFullPathFromTheProgramFolder)
{
    EXPECT_EQ(TdllWrapper::LibraryFilePath(QStringLiteral("ufs.dll")),
              QDir(kvtest::binDir()).absoluteFilePath(QStringLiteral("libufs.so")));
    // The decorated name loses its leading underscore and the @48 suffix.
    EXPECT_EQ(TdllWrapper::PlatformSymbolName("_dfsGetItemAxisEqD3@48"), "dfsGetItemAxisEqD3");
    TDFSdllWrapper wrapper;
    EXPECT_TRUE(wrapper.OK());
    EXPECT_TRUE(messages.isEmpty());

    // A folder given relative to the current folder is not the program folder.
    const QString current = QDir::currentPath();
    // The current folder is made the program folder, so "." would lead to the right library if it
    // were resolved against the current folder. The wrapper must fail all the same.
    QDir::setCurrent(kvtest::binDir());
    TdllWrapper::SetLibraryFolder(QStringLiteral("."));
    TDFSdllWrapper relative;
    // Restored before the expectations, because the current folder belongs to the whole process.
    QDir::setCurrent(current);
    EXPECT_FALSE(relative.OK());
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(DFSFileTest, MissingLibraryIsReportedForEveryFileAndReadsNothing)
{
    QTemporaryDir empty;
    TdllWrapper::SetLibraryFolder(empty.path());
    FakeDfs f;
    // 24 values: 3 x 2 cells, counted as one layer since nz is 0, for 2 items and 2 steps.
    f.data = QStringLiteral("1 2 3 4 5 6  1 1 1 1 1 1  1 2 3 4 5 6  1 1 1 1 1 1");
    const QString path = write(f);

    // Two objects must give two messages; a report made once per process would leave the list at
    // one.
    TDFSFile first;
    TDFSFile second;
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], QStringLiteral("Error loading ufs.dll and/or pfs2004.dll\n"
                                          "Cannot access dfs2, dfs3, and pfs formattet files from "
                                          "Danish Hydraulic Institute (DHI) without these files"));
    // The file itself is valid, so it stays closed because of the library alone. Opening must not
    // throw, and both forms of GetGrid return null.
    first.OpenFile(path);
    EXPECT_FALSE(first.Open());
    double t = -1;
    EXPECT_EQ(first.GetGrid(t, 0), nullptr);
    EXPECT_EQ(first.GetGrid(t, 0, 0, 0), nullptr);
}

TEST_F(DFSFileTest, HeaderIsReadAndTextsAreCopies)
{
    FakeDfs f;
    f.data = QStringLiteral("1 2 3 4 5 6  1 1 1 1 1 1  1 2 3 4 5 6  1 1 1 1 1 1");
    TDFSFile dfs(write(f));
    ASSERT_TRUE(dfs.Open());
    EXPECT_EQ(dfs.Title(), QStringLiteral("Heads"));
    // Compared as float, since -1e-35 has no exact binary form and would differ between single and
    // double precision.
    EXPECT_FLOAT_EQ(float(dfs.DeleteValue()), -1e-35f);
    ASSERT_EQ(dfs.NItems(), 2);
    EXPECT_EQ(dfs.ItemInfos()[1].ItemName, QStringLiteral("Flux"));
    EXPECT_EQ(dfs.ItemInfos()[1].ItemType, QStringLiteral("Water_Level"));
    EXPECT_EQ(dfs.ItemInfos()[1].ItemUnit, QStringLiteral("m"));
    EXPECT_EQ(dfs.StartDate(), QStringLiteral("2020-01-02"));
    EXPECT_EQ(dfs.StartTime(), QStringLiteral("03:04:05"));
    EXPECT_EQ(dfs.TimeStepLength(), 3600.0);
    EXPECT_EQ(dfs.NTimeSteps(), 2);
    EXPECT_EQ(dfs.ProjectionID(), QStringLiteral("UTM-32"));
    EXPECT_EQ(dfs.XMin(), 500000.0);
    EXPECT_EQ(dfs.YMin(), 6200000.0);
    // The spatial axis of the first item overwrites the time axis unit.
    EXPECT_EQ(dfs.EumUnit(), 1000);
    EXPECT_EQ(dfs.EumUnitDesc(), QStringLiteral("meter"));
    EXPECT_EQ(dfs.ItemNCellsX(), 3);
    EXPECT_EQ(dfs.ItemNCellsY(), 2);
    EXPECT_EQ(dfs.ItemNCellsZ(), 0);
    EXPECT_EQ(dfs.ItemName(), QStringLiteral("Head"));
    EXPECT_EQ(dfs.FileType(), FileType::F_EQTIME_FIXEDSPACE_ALLITEMS);
    EXPECT_EQ(dfs.TimeAxisType(), TimeAxisType::F_CAL_EQ_AXIS);

    // The count of 1 shows that reading the header leaves the file open for later grids; closing
    // must bring it back to 0.
    EXPECT_EQ(openFilesInLibrary(), 1);
    dfs.CloseFile();
    EXPECT_EQ(openFilesInLibrary(), 0);
    EXPECT_FALSE(dfs.Open());
    EXPECT_TRUE(dfs.FileName().isEmpty());
    // The library freed its texts; ours stay valid.
    EXPECT_EQ(dfs.Title(), QStringLiteral("Heads"));
    EXPECT_EQ(dfs.ItemInfos()[0].ItemName, QStringLiteral("Head"));
}

TEST_F(DFSFileTest, WrongFileOrTimeAxisTypeIsRefused)
{
    // Each row spoils one type and keeps the other at its accepted value, so the message shows
    // which check refused the file.
    struct Case
    {
        int fileType, timeAxis;
        const char *message;
    } cases[] = {
        {4, 3, "DHI files (dfs2 and dfs3) must be of type F_EQTIME_FIXEDSPACE_ALLITEMS"},
        {1, 1, "DHI files (dfs2 and dfs3) calendar axis must be of type F_CAL_EQ_AXIS"},
    };
    for (const Case &c : cases) {
        FakeDfs f;
        f.fileType = c.fileType;
        f.timeAxis = c.timeAxis;
        const QString path = write(f);
        TDFSFile dfs;
        // Caught by hand rather than with EXPECT_THROW, because the text of the exception is
        // compared too.
        try {
            dfs.OpenFile(path);
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_FALSE(dfs.Open());
        // Closing after a refusal must be harmless and must leave no file open in the library.
        dfs.CloseFile();
        EXPECT_EQ(openFilesInLibrary(), 0);
        // The constructor with a name passes the exception on.
        EXPECT_THROW(TDFSFile{path}, std::runtime_error);
    }
}

TEST_F(DFSFileTest, UnreadableFileStaysClosedSilently)
{
    const QString path = dir.filePath(QStringLiteral("broken.dfs2"));
    kvtest::writeFile(path, "not a dfs file");
    TDFSFile dfs;
    // In contrast to a wrong type, a file the library cannot read gives neither an exception nor a
    // message; the caller has to ask Open.
    EXPECT_NO_THROW(dfs.OpenFile(path));
    EXPECT_FALSE(dfs.Open());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DFSFileTest, ItemSizesLargerThanTheFileAreRefused)
{
    FakeDfs f;
    // 100000 x 100000 is 10,000,000,000 cells, more than a 32-bit int can count (2,147,483,647),
    // while the file holds no values at all.
    f.nx = 100000;
    f.ny = 100000;
    f.steps = 0;
    TDFSFile dfs;
    EXPECT_THROW(dfs.OpenFile(write(f)), std::runtime_error);
    EXPECT_FALSE(dfs.Open());
}

TEST_F(DFSFileTest, FileWithoutItemsOpens)
{
    FakeDfs f;
    f.items.clear();
    TDFSFile dfs(write(f));
    EXPECT_TRUE(dfs.Open());
    EXPECT_EQ(dfs.NItems(), 0);
    EXPECT_TRUE(dfs.ItemInfos().empty());
}

TEST_F(DFSFileTest, GridOfALayerWithBlanksAndGeometry)
{
    FakeDfs f;
    // step 0: Head, Flux; step 1: Head, Flux. Delete value -1e-35; a value one
    // bit away from it is an ordinary value.
    f.data = QStringLiteral("1 2 -1e-35 4 5 6  10 20 30 40 50 60  "
                            "7 8 9 -1.0000001e-35 11 12  70 80 90 100 110 120");
    TDFSFile dfs(write(f));
    ASSERT_TRUE(dfs.Open());

    double t = -1;
    // The arguments after the time are layer, step and item: layer 0 of Head at step 1, the record
    // that starts with 7. The time comes back as 1 x 3600.
    std::unique_ptr<TGrid> g = dfs.GetGrid(t, 0, 1, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(t, 3600.0);
    EXPECT_EQ(g->NumNodesX(), 3);
    EXPECT_EQ(g->NumNodesY(), 2);
    // 3 cells of 100 from 500000: nodes 100 apart, not stretched.
    EXPECT_DOUBLE_EQ(g->MinX(), 500000.0);
    // The last node lies (3 - 1) x 100 after the first, not 3 x 100; in Y it is (2 - 1) x 50.
    EXPECT_DOUBLE_EQ(g->MaxX(), 500200.0);
    EXPECT_DOUBLE_EQ(g->MaxY(), 6200050.0);
    EXPECT_DOUBLE_EQ(g->NodeSpacingX(), 100.0);
    EXPECT_DOUBLE_EQ(g->NodeSpacingY(), 50.0);
    EXPECT_EQ(g->GetValue(0, 0), 7.0);
    EXPECT_EQ(g->GetValue(2, 0), 9.0);
    // Node (0, 1) is value 1 x 3 + 0 = 3 counted from zero, the -1.0000001e-35 that must not pass
    // for the delete value.
    EXPECT_FALSE(g->NodeIsBlank(0, 1));
    EXPECT_EQ(g->GetValue(2, 1), 12.0);

    // Sequential form: the next record is Flux of step 1.
    g = dfs.GetGrid(t, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetValue(1, 1), 110.0);

    // A negative layer is read as layer 0: the delete value at (2, 0) becomes blank and (0, 1)
    // holds 4.
    g = dfs.GetGrid(t, -3, 0, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(t, 0.0);
    EXPECT_TRUE(g->NodeIsBlank(2, 0));
    EXPECT_EQ(g->GetValue(0, 1), 4.0);

    // A layer beyond a two-dimensional item gives zeros.
    g = dfs.GetGrid(t, 1, 0, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetValue(0, 0), 0.0);
    // In layer 0 this node is the delete value, so a zero here shows that layer 0 was not returned
    // instead.
    EXPECT_EQ(g->GetValue(2, 0), 0.0);
}

TEST_F(DFSFileTest, LayersOfAThreeDimensionalItem)
{
    FakeDfs f;
    f.nx = 2;
    f.ny = 2;
    f.nz = 3;
    f.steps = 1;
    f.items = QStringList{QStringLiteral("Head")};
    // X runs fastest, then Y, then the layer: 2 x 2 values for each of 3 layers.
    f.data = QStringLiteral("1 2 3 4  5 6 7 8  9 10 11 12");
    TDFSFile dfs(write(f, QStringLiteral("model.dfs3")));
    ASSERT_TRUE(dfs.Open());
    EXPECT_EQ(dfs.ItemNCellsZ(), 3);
    double t = 0;
    for (int layer = 0; layer < 3; ++layer) {
        std::unique_ptr<TGrid> g = dfs.GetGrid(t, layer, 0, 0);
        ASSERT_NE(g, nullptr);
        EXPECT_FALSE(g->Is3D());
        // For layer 2 the corners are 1 + 8 = 9 and 4 + 8 = 12, the ends of the third group of
        // data.
        EXPECT_EQ(g->GetValue(0, 0), 1.0 + 4 * layer);
        EXPECT_EQ(g->GetValue(1, 1), 4.0 + 4 * layer);
    }
}

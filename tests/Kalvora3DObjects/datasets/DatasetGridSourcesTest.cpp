// The other sources of grid datasets: grids of the model database, tables of
// grid files, writing edited grids back, and header-only reads of a large
// file. Extents and extracts are compared with what GDAL makes of the same
// grid.
#include "DatasetFilesSupport.h"
#include "kvDatasetGrid.h"
#include "kvModelDB.h"
#include "kvKalvoraSettings.h"
#include "kvSqlConnection.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QPair>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using TSourceNodes = QMap<QPair<qint64, qint64>, double>; // (x*1000, y*1000) -> value

// Parses one "x y value" triple per line. Coordinates become whole thousandths because doubles
// printed as text and doubles computed from a grid may differ in their last bits and would then
// not match as map keys: "105 245 0" is stored under (105000, 245000). Lines with fewer than three
// fields are skipped, and points that round to the same key overwrite each other.
TSourceNodes ReadSourceXyz(const QString &AText)
{
    TSourceNodes r;
    for (const QString &line : AText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList p = line.simplified().split(QLatin1Char(' '));
        if (p.size() < 3)
            continue;
        r.insert({std::llround(p[0].toDouble() * 1000), std::llround(p[1].toDouble() * 1000)}, p[2].toDouble());
    }
    return r;
}

// Uses the same key rounding as ReadSourceXyz, so the two maps can be compared key by key. The
// coordinates are the node positions (CellMidX, CellMidY), which is also where GDAL's XYZ listing
// places its values.
TSourceNodes SourceGridNodes(const TGrid &AGrid)
{
    TSourceNodes r;
    for (int j = 0; j < AGrid.NumNodesY(); ++j)
        for (int i = 0; i < AGrid.NumNodesX(); ++i)
            r.insert({std::llround(AGrid.CellMidX(i) * 1000), std::llround(AGrid.CellMidY(j) * 1000)},
                     AGrid.GetValue(i, j));
    return r;
}

class GridSources : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TekKalvoraSourceManager sources;
    // A skip returns from here at once, before the settings and the source manager are set.
    // TearDown still runs then, so it must not depend on the rest of this method.
    void SetUp() override
    {
        if (!kvtest::haveProgram(QStringLiteral("gdal_translate")))
            GTEST_SKIP() << "gdal_translate is not installed";
        ResetProjectSettings();
        ProjectSettings()->SceneExtent() = TqmExtent(0, 1000, 0, 1000);
        SetKalvoraSourceManager(&sources);
        // 7 x 5 nodes, spacing 10, node centres from 105 to 165 and 205 to 245.
        QString text = QStringLiteral("ncols 7\nnrows 5\nxllcorner 100\nyllcorner 200\ncellsize 10\n");
        // The first row written is the northern one, at y = 245. The value is 10 r + c + 0.25 c r,
        // so the south-east node (165, 205) with r = 4 and c = 6 gets 40 + 6 + 6 = 52. No two of
        // the 35 nodes share a value, so a shifted or flipped row or column shows up in the
        // comparisons.
        for (int r = 0; r < 5; ++r) {
            QStringList row;
            for (int c = 0; c < 7; ++c)
                row << QString::number(r * 10 + c + 0.25 * c * r);
            text += row.join(QLatin1Char(' ')) + QLatin1Char('\n');
        }
        ASSERT_TRUE(kvtest::writeFile(dir.filePath(QStringLiteral("src.asc")), text.toLatin1()));
    }
    // The registered manager is a member of this fixture, so the global pointer has to be cleared
    // before the fixture is destroyed.
    void TearDown() override
    {
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // AOut is only handed back to the caller and is not added to the command line, so AArgs must
    // already end with the output file. A failed run is recorded with GDAL's log but does not stop
    // the test, and the path is returned all the same.
    QString Gdal(const QStringList &AArgs, const QString &AOut)
    {
        QString log;
        EXPECT_EQ(kvtest::runProgram(QStringLiteral("gdal_translate"), QStringList{QStringLiteral("-q")} + AArgs, &log),
                  0)
            << log.toStdString();
        return AOut;
    }
    // AName and ASource are relative to the temporary directory. A subdirectory in AName must
    // exist before the call.
    QString Convert(const QString &AFormat, const QString &AName, const QString &ASource = QStringLiteral("src.asc"))
    {
        const QString out = dir.filePath(AName);
        return Gdal({QStringLiteral("-of"), AFormat, dir.filePath(ASource), out}, out);
    }
    // Lists the nodes of AFile as GDAL sees them. AProjWin is in GDAL's order: left, top, right,
    // bottom, that is minX, maxY, maxX, minY. An empty list means the whole raster.
    TSourceNodes GdalNodes(const QString &AFile, const QStringList &AProjWin)
    {
        const QString out = dir.filePath(QStringLiteral("gdal.xyz"));
        // The output name is the same on each call. Without the removal, a failed run could leave
        // the listing of an earlier call to be read as this one's.
        QFile::remove(out);
        QStringList args{QStringLiteral("-of"), QStringLiteral("XYZ")};
        if (!AProjWin.isEmpty())
            args << QStringLiteral("-projwin") << AProjWin;
        Gdal(args << AFile << out, out);
        return ReadSourceXyz(QString::fromUtf8(kvtest::readFile(out)));
    }
    TekKvSource *AddSource(TekKvSourceType AType, TekKvSourceSubType ASub, const QString &AName, const QString &AFile)
    {
        TekKvSource *s = sources.AddNewSource(AType);
        s->SetSourceName(AName);
        s->SetSourceSubType(ASub);
        s->SetSource(AFile);
        return s;
    }
};

// The model database holds the grid of src.asc as GRID2DREG and CELLVALUE rows
// (from GDAL's XYZ listing); an Access source on that SQLite file reads it.
TEST_F(GridSources, ModelDatabaseGridIsCutExactlyAtTheExtentAsGdalCutsIt)
{
    const TSourceNodes whole = GdalNodes(dir.filePath(QStringLiteral("src.asc")), {});
    ASSERT_EQ(whole.size(), 35);
    const QString db = dir.filePath(QStringLiteral("model.mdb"));
    {
        // The block ends the connection before the dataset opens the same file, with the rows
        // committed and the connection closed.
        TSqlConnection c;
        c.SetDatabaseName(db);
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE GRID2DREG (GRIDID INTEGER, NROWS INTEGER, NCOLS INTEGER, XLOWLEFT "
                                 "DOUBLE, YLOWLEFT DOUBLE, XSIZE DOUBLE, YSIZE DOUBLE)"));
        c.ExecSQL(QStringLiteral("CREATE TABLE CELLVALUE (GRIDID INTEGER, GRIDBANDNO INTEGER, CELLNO INTEGER, "
                                 "FLOATVAL DOUBLE)"));
        // Grid 3 has 5 rows and 7 columns. The origin 105, 205 is the centre of the lower-left
        // cell, not its corner at 100, 200.
        c.ExecSQL(QStringLiteral("INSERT INTO GRID2DREG VALUES (3, 5, 7, 105, 205, 10, 10)"));
        c.StartTransaction();
        for (auto it = whole.cbegin(); it != whole.cend(); ++it) {
            // Turns a key back into a column and a row counted from the lower-left node. CELLNO
            // runs along the rows from the bottom and starts at 1: node (125, 215) gives column 2
            // and row 1, hence cell 1 * 7 + 2 + 1 = 10.
            const int col = int(std::lround((it.key().first / 1000.0 - 105) / 10));
            const int row = int(std::lround((it.key().second / 1000.0 - 205) / 10));
            c.ExecSQL(QStringLiteral("INSERT INTO CELLVALUE VALUES (3, 1, :c, :v)"),
                      {{QStringLiteral("c"), row * 7 + col + 1}, {QStringLiteral("v"), it.value()}});
            // A second band that must not be read.
            c.ExecSQL(QStringLiteral("INSERT INTO CELLVALUE VALUES (3, 2, :c, -1)"),
                      {{QStringLiteral("c"), row * 7 + col + 1}});
        }
        c.Commit();
        c.Close();
    }
    AddSource(TekKvSourceType::stAccess, TekKvSourceSubType::sstAccessModel, QStringLiteral("ModelDB"), db);
    struct Box
    {
        double minX, maxX, minY, maxY;
    };
    // Edges 2 m inside a cell edge (no ties between nearest node and GDAL's window).
    const Box boxes[] = {{122, 148, 212, 238}, {92, 128, 192, 258}, {142, 178, 232, 258}};
    // The first box takes the nodes 125 to 145 by 215 to 235, 9 in all. The second reaches past
    // the left, lower and upper edges and takes 3 columns by 5 rows. The third passes the upper
    // right corner and takes 3 columns by 2 rows.
    for (const Box &b : boxes) {
        SCOPED_TRACE(b.minX);
        TekKvDatasetGrid g;
        g.SetSourceName(QStringLiteral("ModelDB"));
        g.ModDBGridID = 3;
        g.ModDBBandID = 1;
        g.SetExtentIsFixed(true);
        g.ExtentFixed() = TqmExtent(b.minX, b.maxX, b.minY, b.maxY);
        g.SetExtentBuffer(100); // no buffer for database grids
        // Has to exist before GetData, so that messages raised by the read land in Texts and can
        // explain a missing grid.
        kvtest::TAnswers answers;
        std::unique_ptr<TGrid> grid = g.GetData();
        ASSERT_TRUE(grid) << answers.Texts.join(QLatin1Char('\n')).toStdString();
        // The box is clipped to the cell outline, 100 to 170 by 200 to 250, which lies half a cell
        // outside the outermost nodes. The second box thus becomes the window 100, 250, 128, 200.
        const TSourceNodes expected =
            GdalNodes(dir.filePath(QStringLiteral("src.asc")),
                      {QString::number(std::max(b.minX, 100.0)), QString::number(std::min(b.maxY, 250.0)),
                       QString::number(std::min(b.maxX, 170.0)), QString::number(std::max(b.minY, 200.0))});
        const TSourceNodes ours = SourceGridNodes(*grid);
        // The key lists must agree before the values are compared: value() returns 0 for a missing
        // key, which could pass for a real node value.
        ASSERT_EQ(ours.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_NEAR(ours.value(it.key()), it.value(), 1e-9);
        // The source extent is the whole band's node extent.
        EXPECT_NEAR(g.ExtentSource().MinX(), 105, 1e-9);
        EXPECT_NEAR(g.ExtentSource().MaxX(), 165, 1e-9);
        EXPECT_NEAR(g.ExtentSource().MaxY(), 245, 1e-9);
    }
}

// Calls ModelDBReadGrid directly, without a dataset or a source, on a grid of 2 rows by 3 columns.
// Cells 1, 3, 4 and 6 lie in the grid, cells 2 and 5 have no row, and cell 7 lies beyond the last
// cell.
TEST_F(GridSources, ModelDatabaseCellNumberingAndCellsOutsideTheGrid)
{
    TSqlConnection c;
    c.SetDatabaseName(dir.filePath(QStringLiteral("m.sqlite")));
    c.Open();
    c.ExecSQL(QStringLiteral("CREATE TABLE GRID2DREG (GRIDID INTEGER, NROWS INTEGER, NCOLS INTEGER, XLOWLEFT DOUBLE, "
                             "YLOWLEFT DOUBLE, XSIZE DOUBLE, YSIZE DOUBLE)"));
    c.ExecSQL(QStringLiteral("CREATE TABLE CELLVALUE (GRIDID INTEGER, GRIDBANDNO INTEGER, CELLNO INTEGER, "
                             "FLOATVAL DOUBLE)"));
    c.ExecSQL(QStringLiteral("INSERT INTO GRID2DREG VALUES (1, 2, 3, 1000, 2000, 100, 100)"));
    for (int cell : {1, 3, 4, 6, 7})
        c.ExecSQL(QStringLiteral("INSERT INTO CELLVALUE VALUES (1, 1, :c, :v)"),
                  {{QStringLiteral("c"), cell}, {QStringLiteral("v"), cell * 1.5}});
    kvtest::TAnswers answers;
    std::unique_ptr<TGrid> g = ModelDBReadGrid(c.NewQuery(), 0, 1, 1, TGridValueType::gvtDouble);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->NumNodesX(), 3);
    EXPECT_EQ(g->NumNodesY(), 2);
    // The maximum is the last node and not the cell edge: 1000 + 2 * 100 = 1200 in x, and 2000 + 1
    // * 100 = 2100 in y.
    EXPECT_DOUBLE_EQ(g->MaxX(), 1200);
    EXPECT_DOUBLE_EQ(g->MaxY(), 2100);
    EXPECT_DOUBLE_EQ(g->GetValue(0, 0), 1.5);
    EXPECT_DOUBLE_EQ(g->GetValue(2, 0), 4.5);
    // Cell 4 is the first of the second row, so it is found at (0, 1) with the value 4 * 1.5 = 6.
    EXPECT_DOUBLE_EQ(g->GetValue(0, 1), 6);
    EXPECT_DOUBLE_EQ(g->GetValue(2, 1), 9);
    EXPECT_TRUE(g->IsBlankValue(g->GetValue(1, 0))); // no row: blank
    // Only cell 7 is reported: (7 - 1) mod 3 = 0 and (7 - 1) / 3 = 2 give X=0 Y=2. The stray row
    // does not spoil the read, since the grid is still returned, and the gaps at cells 2 and 5
    // raise no message.
    ASSERT_EQ(answers.Texts.size(), 1) << answers.Texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(answers.Texts[0], QStringLiteral("Grid index error: X=0 Y=2"));
    // A grid id without geometry is an error for the caller.
    EXPECT_THROW(ModelDBReadGrid(c.NewQuery(), 0, 9, 1, TGridValueType::gvtDouble), kv::EKvError);
}

// A table of grid files names one file per step; bare names are found beside
// the table, a step beyond the table gives no grid.
TEST_F(GridSources, TableOfGridFilesReadsTheStepFileBesideTheTable)
{
    QDir(dir.path()).mkpath(QStringLiteral("series"));
    Convert(QStringLiteral("GS7BG"), QStringLiteral("series/a.grd"));
    // Writes the same 35 values with new corners, upper left 300, 450 and lower right 370, 400.
    // The nodes of b.grd therefore run from 305 to 365 and from 405 to 445, so its extent tells it
    // apart from a.grd.
    Gdal({QStringLiteral("-of"), QStringLiteral("GS7BG"), QStringLiteral("-a_ullr"), QStringLiteral("300"),
          QStringLiteral("450"), QStringLiteral("370"), QStringLiteral("400"), dir.filePath(QStringLiteral("src.asc")),
          dir.filePath(QStringLiteral("series/b.grd"))},
         QString());
    const QString table = dir.filePath(QStringLiteral("series/steps.csv"));
    // The text driver reads comma-separated files as its schema.ini says.
    ASSERT_TRUE(
        kvtest::writeFile(dir.filePath(QStringLiteral("series/schema.ini")), "[steps.csv]\nFormat=CSVDelimited\n"));
    ASSERT_TRUE(kvtest::writeFile(table, "FileName,Year,Month,Day,Hour,Minute,Second,MilliSecond,Text\n"
                                         "a.grd,2020,1,1,0,0,0,0,first\n"
                                         "b.grd,2020,1,2,12,,,,second\n"));
    AddSource(TekKvSourceType::stCSV, TekKvSourceSubType::sstCSVCSV, QStringLiteral("Steps"), table);
    TekKvDatasetGrid g;
    g.SetSourceName(QStringLiteral("Steps"));
    kvtest::TAnswers answers;
    // Step indexes start at 0, so 1 is the second row of the table. The name comes back as the
    // table has it, without a directory, and an index past the last row gives an empty string.
    EXPECT_EQ(g.GetStepFileName(1), QStringLiteral("b.grd"));
    EXPECT_EQ(g.GetStepFileName(2), QString());
    g.DFSStepIndex = 1;
    std::unique_ptr<TGrid> grid = g.GetData();
    ASSERT_TRUE(grid) << answers.Texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(grid->NumNodesX(), 7);
    EXPECT_EQ(grid->NumNodesY(), 5);
    // The value 305 proves that the file of step 1 was read; a.grd would give 105.
    EXPECT_NEAR(g.ExtentSource().MinX(), 305, 1e-9);
    EXPECT_NEAR(g.ExtentSource().MaxY(), 445, 1e-9);
    // Step 5 of a table with two rows gives a null grid without raising a message.
    g.DFSStepIndex = 5;
    EXPECT_FALSE(g.GetData());
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join(QLatin1Char('\n')).toStdString();
}

// Writing back: Surfer 7 binary and Surfer ASCII files take the edited
// nodes (GDAL reads the new values); Surfer 6 files are left as they are.
TEST_F(GridSources, SetDataWritesSurfer7AndAsciiAndLeavesSurfer6)
{
    // The flags editable and written are separate: Surfer ASCII reports itself as not editable,
    // yet SetData writes it. For Surfer 6 both are false.
    struct Case
    {
        const char *gdal, *name;
        bool editable, written;
    };
    const Case cases[] = {
        {"GS7BG", "e7.grd", true, true}, {"GSAG", "ea.grd", false, true}, {"GSBG", "e6.grd", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gdal);
        const QString file = Convert(QString::fromLatin1(c.gdal), QString::fromLatin1(c.name));
        const QByteArray before = kvtest::readFile(file);
        // Each format uses the source name G again, so the source of the previous round must go
        // first, or the name would stand for two files.
        sources.Clear();
        AddSource(TekKvSourceType::stFile, TekKvSourceSubType::sstFileGRD, QStringLiteral("G"), file);
        TekKvDatasetGrid g;
        g.SetSourceName(QStringLiteral("G"));
        g.SetExtentIsFixed(true);
        g.ExtentFixed() = TqmExtent(122, 148, 212, 238);
        EXPECT_EQ(g.Editable(), c.editable);
        std::unique_ptr<TGrid> part = g.GetData();
        ASSERT_TRUE(part);
        // The extract has 3 x 3 nodes, so the new values run from 1000 to 1022. They are far above
        // the largest original value, 52, and cannot be mistaken for untouched nodes.
        for (int j = 0; j < part->NumNodesY(); ++j)
            for (int i = 0; i < part->NumNodesX(); ++i)
                part->SetValue(i, j, 1000.0 + i + 10 * j);
        kvtest::TAnswers answers;
        EXPECT_TRUE(g.SetData(part.get()));
        EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join(QLatin1Char('\n')).toStdString();
        // For Surfer 6 SetData still returns true and raises no message, so its result does not
        // tell whether the file changed. Only the comparison of the bytes shows that.
        if (!c.written) {
            EXPECT_EQ(kvtest::readFile(file), before);
            continue;
        }
        const TSourceNodes after = GdalNodes(file, {});
        const TSourceNodes original = GdalNodes(dir.filePath(QStringLiteral("src.asc")), {});
        const TSourceNodes edited = SourceGridNodes(*part);
        // All 35 nodes must still be there: the extract is merged into the file and does not
        // replace it. Nine nodes then carry the edited values and the other 26 those of src.asc.
        ASSERT_EQ(after.size(), 35);
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            EXPECT_NEAR(it.value(), edited.contains(it.key()) ? edited.value(it.key()) : original.value(it.key()),
                        1e-4);
    }
    // A dataset without a source, given no grid, reports failure through its return value.
    TekKvDatasetGrid none;
    EXPECT_FALSE(none.SetData(nullptr));
}

// A 25-million-node grid file (200 MB, a sparse hole) opens header-only: a
// 500 x 500 window reads about its own size, never the file.
TEST_F(GridSources, LargeSurfer7FileReadsOnlyTheWindow)
{
    const QString file = dir.filePath(QStringLiteral("big.grd"));
    ASSERT_TRUE(dstest::WriteSparseSurfer7(file, 5000, 5000, 0, 0, 1));
    // The nodes alone take 5000 * 5000 * 8 = 200,000,000 bytes and the header comes on top. This
    // makes sure that the limit on the bytes read below means something.
    ASSERT_GT(QFileInfo(file).size(), 200'000'000);
    AddSource(TekKvSourceType::stFile, TekKvSourceSubType::sstFileGRD, QStringLiteral("Big"), file);
    TekKvDatasetGrid g;
    g.SetSourceName(QStringLiteral("Big"));
    g.SetExtentIsFixed(true);
    // Both ends count: with nodes at whole metres, 1000 to 1499 is 500 nodes in each direction.
    g.ExtentFixed() = TqmExtent(1000, 1499, 2000, 2499);
    // BytesRead is a running count, so only the difference around GetData matters. Keep other file
    // access out from between the two calls.
    const qint64 before = dstest::BytesRead();
    std::unique_ptr<TGrid> grid = g.GetData();
    const qint64 read = dstest::BytesRead() - before;
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->NumNodesX(), 500);
    EXPECT_EQ(grid->NumNodesY(), 500);
    // The window holds 500 * 500 * 8 = 2 MB. The limit leaves ten times that for overhead and is
    // still a tenth of the file.
    EXPECT_LT(read, 20'000'000) << "bytes read: " << read;
    EXPECT_NEAR(g.ExtentSource().MaxX(), 4999, 1e-9);
}

} // namespace

// Point-list text exports of grids and the grid export dialogs.
#include "qmGrid.h"
#include "qmUtils.h"

#include "GridGdal.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace kvtest;

namespace {

// Exports small grids as text or through the export dialogs and compares the written files line by
// line. Lines reads a file back and insists on "\r\n" at its end, and MakeSmall2D gives several
// tests the same grid with one blank node. DialogAnswer plays the user of the save dialog: it
// keeps what the grid offered, fills in a file name and a filter index, and records the messages.
// It must exist before the export is called, and it puts both earlier handlers back when its block
// ends.
QStringList Lines(const QString &APath)
{
    const QByteArray bytes = readFile(APath);
    EXPECT_TRUE(bytes.endsWith("\r\n")) << APath.toStdString();
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    // The closing "\r\n" leaves an empty piece after the split; without dropping it each count
    // would be one too high.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// 2 x 2 grid at (100, 200) with spacing 0.5 / 1.25; node (1, 0) blank.
void MakeSmall2D(TGrid &g)
{
    g.InitGrid(100, 200, 100.5, 201.25, 2, 2);
    // Small enough to need exponent form in the CSV, where it must appear as 1E-5.
    g.SetValue(0, 0, 0.00001);
    g.SetValueBlank(1, 0, 0);
    g.SetValue(0, 1, 612345.25);
    g.SetValue(1, 1, -3);
}

// Replaces the save dialog and the message handler for its lifetime, so that no window waits for
// input. An empty file name stands for Cancel.
class DialogAnswer
{
public:
    DialogAnswer(const QString &AFileName, int AFilterIndex)
    {
        // The name and the index are captured by copy, because the handler is called long after
        // the constructor's parameters are gone.
        FPrevious = TGrid::SetExportSaveDialogHandler([=, this](TGrid::TExportSaveDialog &d) {
            // Copied before the answer is filled in, so Seen holds the grid's own proposal.
            Seen = d;
            ++Calls;
            if (AFileName.isEmpty())
                return false;
            d.FileName = AFileName;
            d.FilterIndex = AFilterIndex;
            return true;
        });
        FPreviousMsg = SetMessageDlgHandler([this](const QString &text, TMsgDlgType type, TMsgDlgButtons) {
            Messages << text;
            Types.push_back(type);
            return TModalResult::mrOk;
        });
    }
    ~DialogAnswer()
    {
        TGrid::SetExportSaveDialogHandler(FPrevious);
        SetMessageDlgHandler(FPreviousMsg);
    }
    TGrid::TExportSaveDialog Seen;
    int Calls = 0;
    QStringList Messages;
    std::vector<TMsgDlgType> Types;

private:
    TGrid::TExportSaveDialogHandler FPrevious;
    TMessageDlgHandler FPreviousMsg;
};

} // namespace

TEST(GridExportTest, CsvOf2DGridSkipsBlanksInNodeOrder)
{
    QTemporaryDir dir;
    TGrid g;
    MakeSmall2D(g);
    const QString path = dir.filePath(QStringLiteral("a.csv"));
    g.SaveCSV(path);
    EXPECT_EQ(Lines(path), (QStringList{QStringLiteral("X;Y;Z"), QStringLiteral("100;200;1E-5"),
                                        QStringLiteral("100;201.25;612345.25"), QStringLiteral("100.5;201.25;-3")}));
    // With these arguments the heading is left out and the three nodes that are not blank remain.
    g.SaveCSV(path, false, false);
    EXPECT_EQ(Lines(path).size(), 3);
    EXPECT_EQ(Lines(path).first(), QStringLiteral("100;200;1E-5"));
}

TEST(GridExportTest, CsvOf3DGridHasLayerZAndValueColumn)
{
    QTemporaryDir dir;
    TGrid g;
    // Minima, maxima, then node counts: 3 layers from -10 to 10 lie at -10, 0 and 10.
    g.InitGrid(0, 0, -10, 1, 1, 10, 2, 2, 3, TGridValueType::gvtSingle);
    for (int z = 0; z < 3; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                g.SetValue(x, y, z, z * 100 + y * 10 + x + 0.5);
    g.SetValueBlank(0, 0, 1);
    const QString path = dir.filePath(QStringLiteral("b.csv"));
    g.SaveCSV(path);
    const QStringList lines = Lines(path);
    // 2 x 2 x 3 = 12 nodes less the blank one, plus the heading.
    ASSERT_EQ(lines.size(), 1 + 11);
    EXPECT_EQ(lines[0], QStringLiteral("X;Y;Z;Value"));
    EXPECT_EQ(lines[1], QStringLiteral("0;0;-10;0.5"));
    // The last node of layer 0; X runs fastest, then Y, then the layer.
    EXPECT_EQ(lines[4], QStringLiteral("1;1;-10;11.5"));
    EXPECT_EQ(lines[5], QStringLiteral("1;0;0;101.5")); // first node of layer 1 is blank
    EXPECT_EQ(lines[11], QStringLiteral("1;1;10;211.5"));
}

TEST(GridExportTest, SpaceColumnsAreTwentyWideWithIntegerCodesIn3D)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.txt"));
    // Right-aligns a text in a field of 20 characters.
    auto col = [](const QString &t) { return QStringLiteral("%1").arg(t, 20); };

    TGrid g2(TGridValueType::gvtByte);
    g2.InitGrid(0, 0, 1, 1, 2, 2);
    g2.SetValue(0, 0, 7);
    // Blanks the other three nodes: 1, 2 and 3 become (1, 0), (0, 1) and (1, 1).
    for (int i = 1; i < 4; ++i)
        g2.SetValueBlank(i % 2, i / 2, 0);
    g2.SaveSpace(path, false);
    // In 2D even a byte grid writes its value with five decimals.
    EXPECT_EQ(Lines(path),
              (QStringList{col("X") + col("Y") + col("Z"), col("0.00000") + col("0.00000") + col("7.00000")}));

    TGrid g3;
    g3.InitGrid(0, 0, 5, 1, 1, 6, 2, 2, 2, TGridValueType::gvtByte);
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                g3.SetValueBlank(x, y, z);
    // Setting a value makes the node count again, so exactly one of the eight is written, with Z =
    // 6 from layer 1.
    g3.SetValue(1, 0, 1, 7);
    g3.SaveSpace(path, false);
    const QStringList lines = Lines(path);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], col("X") + col("Y") + col("Z") + col("Value"));
    // In 3D the value of a byte grid is a whole number: 19 blanks and "7" still fill the 20
    // characters.
    EXPECT_EQ(lines[1],
              col("1.00000") + col("0.00000") + col("6.00000") + QString(19, QLatin1Char(' ')) + QStringLiteral("7"));
}

TEST(GridExportTest, TrpPutsValueBeforeZAndEndsWithEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.trp"));
    auto col = [](const QString &t) { return QStringLiteral("%1").arg(t, 18); };
    TGrid g;
    g.InitGrid(10, 20, -1, 11, 21, 1, 2, 2, 2, TGridValueType::gvtDouble);
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                g.SetValueBlank(x, y, z);
    g.SetValue(0, 1, 1, 2.5);
    g.SaveTRP(path, false);
    // Node (0, 1, 1) has X 10, Y 21 and Z 1; its value 2.5 stands third, ahead of Z.
    EXPECT_EQ(Lines(path), (QStringList{col("10.000000") + col("21.000000") + col("2.500000") + col("1.000000"),
                                        QStringLiteral("END")}));

    // With no node left the closing line is still written, so the file is not empty.
    g.SetValueBlank(0, 1, 1);
    g.SaveTRP(path, false);
    EXPECT_EQ(Lines(path), QStringList{QStringLiteral("END")});
}

TEST(GridExportTest, NumbersUseDotWhateverTheProgramSeparator)
{
    QTemporaryDir dir;
    // The comma applies to the whole program until the test ends; the exports must not pick it up.
    // None of the three formats uses a comma between columns either, so a single one in a file is
    // an error.
    TScopedDecimalSeparator comma(QLatin1Char(','));
    TGrid g;
    MakeSmall2D(g);
    g.SaveCSV(dir.filePath(QStringLiteral("c.csv")));
    g.SaveSpace(dir.filePath(QStringLiteral("c.txt")), false);
    g.SaveTRP(dir.filePath(QStringLiteral("c.trp")), false);
    for (const char *name : {"c.csv", "c.txt", "c.trp"})
        EXPECT_FALSE(readFile(dir.filePath(QString::fromLatin1(name))).contains(',')) << name;
}

TEST(GridExportTest, UnwritableTargetRaisesAndKeepsNothing)
{
    QTemporaryDir dir;
    TGrid g;
    MakeSmall2D(g);
    // The folders missing/sub do not exist, so the file cannot be created.
    const QString path = dir.filePath(QStringLiteral("missing/sub/a.csv"));
    EXPECT_ANY_THROW(g.SaveCSV(path));
    EXPECT_FALSE(QFileInfo::exists(path));
    // Hidden files are counted too, so a leftover working file would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(), 0);
}

// GDAL's XYZ driver reads the CSV and the space-separated exports of a 2D
// grid without blanks back into the same raster.
TEST(GridExportTest, GdalXyzReadsCsvAndSpaceExports)
{
    QTemporaryDir dir;
    TGrid g;
    // Node spacing is 40 / (5 - 1) = 10 in X and 25 / (6 - 1) = 5 in Y.
    g.InitGrid(500000, 6200000, 500040, 6200025, 5, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 5; ++x)
            g.SetValue(x, y, x * 1.25 - y * 100.5 + 0.125);
    for (const char *name : {"g.csv", "g.xyz"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        if (QString::fromLatin1(name).endsWith(QStringLiteral(".csv")))
            g.SaveCSV(path);
        else
            g.SaveSpace(path, false);
        const gridgdal::TRaster r = gridgdal::Read(path);
        ASSERT_EQ(r.NX, 5) << name;
        ASSERT_EQ(r.NY, 6) << name;
        // The raster starts at the outer edge of its first cell, half a spacing of 10 before the
        // first node: 499995.
        EXPECT_NEAR(r.GT[0], 500000 - 5, 1e-6) << name;
        EXPECT_NEAR(r.GT[1], 10, 1e-9) << name;
        EXPECT_NEAR(std::abs(r.GT[5]), 5, 1e-9) << name;
        // A negative row step means that the first row is the northern one, while the grid counts
        // Y from the south. Row 0 then belongs to y = 5.
        const bool northUp = r.GT[5] < 0;
        for (int row = 0; row < 6; ++row)
            for (int col = 0; col < 5; ++col) {
                const int y = northUp ? 5 - row : row;
                EXPECT_NEAR(r.At(col, row), g.GetValue(col, y), 1e-5) << name << " " << col << "," << row;
            }
    }
}

TEST(GridExportTest, Dialog2DOffersFormatsAndWritesTheChosenOne)
{
    QTemporaryDir dir;
    TGrid g;
    MakeSmall2D(g);
    g.SetFileName(QStringLiteral("/somewhere/original.grd"));
    const QString target = dir.filePath(QStringLiteral("out.grd"));
    {
        // Filter indexes start at 1, and the index decides the format, not the extension: 4 is
        // CSV.
        DialogAnswer answer(target, 4); // CSV into a .grd name
        EXPECT_EQ(g.ExportDialog2D(), target);
        EXPECT_EQ(answer.Seen.Title, QStringLiteral("Export Grid"));
        EXPECT_EQ(answer.Seen.DefaultExt, QStringLiteral("grd"));
        EXPECT_EQ(answer.Seen.Filter,
                  QStringLiteral("Surfer Binary Grid (*.grd)|*.grd|Surfer ASCII Grid (*.grd)|*.grd|"
                                 "ArcInfo ASCII Grid (*.asc)|*.asc|CSV File (*.csv)|*.csv|"
                                 "Space Separated (*.txt)|*.txt|Vertical Mapper Grid (*.grd)|*.grd|"));
    }
    EXPECT_TRUE(readFile(target).startsWith("X;Y;Z\r\n"));
    // Exporting writes a copy; the grid keeps the name it had.
    EXPECT_EQ(g.FileName(), QStringLiteral("/somewhere/original.grd"));

    {
        DialogAnswer answer(target, 2);
        EXPECT_EQ(g.ExportDialog2D(QStringLiteral("Snapshot")), target);
        EXPECT_EQ(answer.Seen.Title, QStringLiteral("Snapshot"));
    }
    // "DSAA" opens a Surfer ASCII grid, which is filter 2. The CSV written before under the same
    // name has been replaced.
    EXPECT_TRUE(readFile(target).startsWith("DSAA"));
    EXPECT_EQ(g.FileName(), QStringLiteral("/somewhere/original.grd"));

    {
        // A cancelled dialog gives an empty name back.
        DialogAnswer cancel(QString(), 1);
        EXPECT_EQ(g.ExportDialog2D(), QString());
    }
}

// The blocked file is refused under any name of it (here a ".." step); a
// file whose name differs only in case is another file on this platform.
TEST(GridExportTest, DialogRefusesTheBlockedFileUnderAnyOfItsNames)
{
    QTemporaryDir dir;
    TGrid g;
    MakeSmall2D(g);
    const QString existing = dir.filePath(QStringLiteral("Edited.grd"));
    ASSERT_TRUE(writeFile(existing, "keep"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString chosen = dir.filePath(QStringLiteral("sub/../Edited.grd"));
    // The missing file comes first, so the search has to go on past it to reach the one that
    // blocks.
    const QStringList blocks{dir.filePath(QStringLiteral("gone.grd")), existing};
    {
        DialogAnswer answer(chosen, 4);
        // A refusal shows the given text as information and returns an empty name, as a cancel
        // does.
        EXPECT_EQ(g.ExportDialog2D(QString(), QStringLiteral("File is being edited"), &blocks), QString());
        EXPECT_EQ(answer.Messages, QStringList{QStringLiteral("File is being edited")});
        ASSERT_EQ(answer.Types.size(), 1u);
        EXPECT_EQ(answer.Types[0], TMsgDlgType::mtInformation);
    }
    EXPECT_EQ(readFile(existing), QByteArray("keep"));
    const QString otherCase = dir.filePath(QStringLiteral("EDITED.GRD"));
    // Created as a second file. If the file system ignored case this would overwrite the first
    // one, and its "keep" would be gone.
    ASSERT_TRUE(writeFile(otherCase, "other"));
    {
        DialogAnswer answer(otherCase, 4);
        EXPECT_EQ(g.ExportDialog2D(QString(), QStringLiteral("File is being edited"), &blocks), otherCase);
        EXPECT_FALSE(answer.Messages.contains(QStringLiteral("File is being edited")));
    }
    EXPECT_EQ(readFile(existing), QByteArray("keep"));

    // A block entry for a file that does not exist blocks nothing.
    const QString gone = dir.filePath(QStringLiteral("gone.grd"));
    {
        // The same list is used again, with the entry that has no file behind it as the target.
        DialogAnswer answer(gone, 4);
        EXPECT_EQ(g.ExportDialog2D(QString(), QStringLiteral("blocked"), &blocks), gone);
        EXPECT_TRUE(answer.Messages.isEmpty());
    }
    EXPECT_TRUE(QFileInfo::exists(gone));
}

TEST(GridExportTest, Dialog3DLoadsHeaderOnlyGridAndWritesGrd3)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("src.grd3"));
    {
        // The grid lives in this block only; the rest of the test works from the saved file.
        TGrid g;
        g.InitGrid(0, 0, 0, 1, 1, 2, 2, 2, 3, TGridValueType::gvtSingle);
        g.SetValue(1, 1, 2, 42);
        g.SaveGRD3Binary(source);
    }
    // Only the header is read here, so the export has to fetch the values before it can write
    // them.
    TGrid h(source, true);
    ASSERT_TRUE(h.HeaderOnly());
    const QString target = dir.filePath(QStringLiteral("copy.csv"));
    {
        DialogAnswer answer(target, 2);
        EXPECT_EQ(h.ExportDialog3D(), target);
        EXPECT_EQ(answer.Seen.DefaultExt, QStringLiteral("grd3"));
        EXPECT_EQ(answer.Seen.Filter, QStringLiteral("Kalvora3D Grid File (*.grd3)|*.grd3|CSV File (*.csv)|*.csv|"
                                                     "Space Separated (*.txt)|*.txt|"));
    }
    // The export loaded the values into this same grid, which keeps them and its source name.
    EXPECT_FALSE(h.HeaderOnly());
    EXPECT_EQ(h.FileName(), source);
    const QStringList lines = Lines(target);
    // The heading and 2 x 2 x 3 = 12 nodes, none of them blank although only one was set. That
    // one, (1, 1, 2), is the last line.
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[12], QStringLiteral("1;1;2;42"));

    const QString grd3 = dir.filePath(QStringLiteral("copy.grd3"));
    {
        DialogAnswer answer(grd3, 1);
        EXPECT_EQ(h.ExportDialog3D(), grd3);
    }
    // Read back in full to show that the binary export carries the value too, not just the header.
    TGrid back(grd3);
    EXPECT_EQ(back.GetValue(1, 1, 2), 42);
    EXPECT_EQ(h.FileName(), source);
}

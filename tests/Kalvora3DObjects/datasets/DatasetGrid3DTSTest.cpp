// 3D grid datasets (header-only reads of binary 3D grid files, the offer to
// convert ASCII files) and grid time series (steps from a table of grid
// files, the series extent from the files' headers).
#include "DatasetFilesSupport.h"
#include "kvDatasetGrid3D.h"
#include "kvDatasetGridTS.h"
#include "kvKalvoraSettings.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class GridFileDatasets : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TekKalvoraSourceManager sources;
    void SetUp() override
    {
        ResetProjectSettings();
        ProjectSettings()->SceneExtent() = TqmExtent(0, 10000, 0, 10000);
        SetKalvoraSourceManager(&sources);
    }
    void TearDown() override
    {
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    TekKvSource *AddSource(TekKvSourceType AType, TekKvSourceSubType ASub, const QString &AName, const QString &AFile)
    {
        TekKvSource *s = sources.AddNewSource(AType);
        s->SetSourceName(AName);
        s->SetSourceSubType(ASub);
        s->SetSource(AFile);
        return s;
    }
    // A small 3D grid: 6 x 4 x 5 nodes, spacing 10, value x + 10 y + 100 z.
    void WriteSmall3D(const QString &AFile, bool AAscii)
    {
        TGrid g(TGridValueType::gvtSingle);
        g.InitGrid(0, 0, 0, 50, 30, 4, 6, 4, 5, true, TGridValueType::gvtSingle);
        for (int z = 0; z < 5; ++z)
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 6; ++x)
                    g.SetValue(x, y, z, x + 10.0 * y + 100.0 * z);
        if (AAscii)
            g.SaveGRD3ASCII(AFile);
        else
            g.SaveGRD3Binary(AFile, false);
    }
};

// A 400 MB binary 3D grid (a sparse hole) opens header-only: a small window
// reads about its own size.
TEST_F(GridFileDatasets, Large3DGridReadsOnlyTheWindow)
{
    const QString file = dir.filePath(QStringLiteral("big.grd3"));
    ASSERT_TRUE(dstest::WriteSparseGrd3(file, 2000, 2000, 25, 0, 0, 1));
    ASSERT_GT(QFileInfo(file).size(), 400'000'000);
    AddSource(TekKvSourceType::stFile, TekKvSourceSubType::sstFileGRD3, QStringLiteral("Big"), file);
    TekKvDatasetGrid3D d;
    d.SetSourceName(QStringLiteral("Big"));
    d.SetExtentIsFixed(true);
    d.ExtentFixed() = TqmExtent(100, 149, 200, 249);
    d.SetExtentBuffer(500); // a file 3D grid is cut exactly at the extent
    const qint64 before = dstest::BytesRead();
    std::unique_ptr<TGrid> g = d.GetData();
    const qint64 read = dstest::BytesRead() - before;
    ASSERT_TRUE(g);
    EXPECT_EQ(g->NumNodesX(), 50);
    EXPECT_EQ(g->NumNodesY(), 50);
    EXPECT_EQ(g->NumNodesZ(), 25);
    EXPECT_LT(read, 40'000'000) << "bytes read: " << read;
    EXPECT_EQ(d.NodesX(), 50);
    EXPECT_EQ(d.NodesZ(), 25);
    EXPECT_NEAR(d.ExtentSource().MaxX(), 1999, 1e-9);
    EXPECT_TRUE(d.Editable());
    EXPECT_EQ(d.GetInfoString(), QStringLiteral("NX=50;NY=50;NZ=25;Type=") + g->GridValueTypeString()
                                     + QStringLiteral("; MinX=100.0 "
                                                      "MaxX=149.0 "
                                                      "MinY=200.0 "
                                                      "MaxY=249.0"));
}

// The ASCII format is offered for conversion: No gives nothing and no report,
// closing the question reads the file as it is, Yes replaces the file by its
// binary form and the next read does not ask again.
TEST_F(GridFileDatasets, AsciiFileConversionAnswers)
{
    const QString file = dir.filePath(QStringLiteral("a.grd3"));
    AddSource(TekKvSourceType::stFile, TekKvSourceSubType::sstFileGRD3, QStringLiteral("A"), file);
    struct Case
    {
        TModalResult answer;
        bool grid, binaryAfter;
    };
    const Case cases[] = {
        {TModalResult::mrNo, false, false}, {TModalResult::mrCancel, true, false}, {TModalResult::mrYes, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.answer));
        WriteSmall3D(file, true);
        TekKvDatasetGrid3D d;
        d.SetSourceName(QStringLiteral("A"));
        kvtest::TAnswers answers(c.answer);
        std::unique_ptr<TGrid> g = d.GetData();
        ASSERT_EQ(answers.Texts.size(), 1);
        EXPECT_TRUE(answers.Texts[0].startsWith(
            QStringLiteral("The 3D Grid source file is in ASCII format which is no longer supported in Kalvora3D\n")));
        EXPECT_TRUE(answers.Texts[0].endsWith(QStringLiteral("Convert the file to binary format now?")));
        EXPECT_EQ(bool(g), c.grid);
        if (g) {
            EXPECT_EQ(g->NumNodesZ(), 5);
            EXPECT_DOUBLE_EQ(g->GetValue(5, 3, 4), 5 + 30 + 400);
        }
        EXPECT_EQ(TGrid(file, true).GridFileFormat() == TGridFileFormat::gffGRD3Binary, c.binaryAfter);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("~a.grd3"))));
        if (c.binaryAfter) {
            answers.Texts.clear();
            EXPECT_TRUE(d.GetData());
            EXPECT_TRUE(answers.Texts.isEmpty());
        }
    }
}

TEST_F(GridFileDatasets, SetDataWritesTheBinary3DFileInPlace)
{
    const QString file = dir.filePath(QStringLiteral("b.grd3"));
    WriteSmall3D(file, false);
    AddSource(TekKvSourceType::stFile, TekKvSourceSubType::sstFileGRD3, QStringLiteral("B"), file);
    TekKvDatasetGrid3D d;
    d.SetSourceName(QStringLiteral("B"));
    d.SetExtentIsFixed(true);
    d.ExtentFixed() = TqmExtent(10, 20, 10, 20);
    std::unique_ptr<TGrid> part = d.GetData();
    ASSERT_TRUE(part);
    ASSERT_EQ(part->NumNodesX(), 2);
    part->SetValue(0, 0, 2, -7.0);
    EXPECT_TRUE(d.SetData(part.get()));
    TGrid back(file, false);
    EXPECT_DOUBLE_EQ(back.GetValue(1, 1, 2), -7.0);
    EXPECT_DOUBLE_EQ(back.GetValue(2, 1, 2), 2 + 10 + 200);
    // Another subtype: nothing is written.
    sources.Items(0)->SetSourceSubType(TekKvSourceSubType::sstNbFileGRD3);
    EXPECT_FALSE(d.SetData(part.get()));
}

// Steps of a table of grid files; the series extent is the union of the
// step grids' headers, read without reading the grids.
TEST_F(GridFileDatasets, TimeSeriesStepsAndExtentFromHeaders)
{
    QDir(dir.path()).mkpath(QStringLiteral("ts"));
    const QString a = dir.filePath(QStringLiteral("ts/a.grd"));
    const QString b = dir.filePath(QStringLiteral("ts/b.grd"));
    ASSERT_TRUE(dstest::WriteSparseSurfer7(a, 4000, 4000, 100, 200, 1)); // 128 MB each
    ASSERT_TRUE(dstest::WriteSparseSurfer7(b, 4000, 4000, 3000, -500, 1));
    const QString table = dir.filePath(QStringLiteral("ts/series.csv"));
    // The text driver reads comma-separated files as its schema.ini says.
    ASSERT_TRUE(
        kvtest::writeFile(dir.filePath(QStringLiteral("ts/schema.ini")), "[series.csv]\nFormat=CSVDelimited\n"));
    ASSERT_TRUE(kvtest::writeFile(table, QStringLiteral("FileName,Year,Month,Day,Hour,Minute,Second,MilliSecond,Text\n"
                                                        "a.grd,2021,3,1,6,30,,,one\n"
                                                        "missing.grd,2021,3,2,0,0,0,0,two\n"
                                                        "%1,2021,3,3,0,0,0,0,three\n"
                                                        "a.grd,2021,3,4,0,0,0,0,four\n"
                                                        "a.grd,2021,3,5,0,0,0,0,five\n")
                                             .arg(b)
                                             .toUtf8()));
    AddSource(TekKvSourceType::stCSV, TekKvSourceSubType::sstCSVCSV, QStringLiteral("Series"), table);
    TekKvDatasetGridTS d;
    d.SetSourceName(QStringLiteral("Series"));
    kvtest::TAnswers answers;
    TekGridTimeStepList steps;
    const qint64 before = dstest::BytesRead();
    d.GetData(steps);
    const qint64 read = dstest::BytesRead() - before;
    ASSERT_EQ(steps.size(), 5u) << answers.Texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(steps[0]->DateTime.time().minute(), 30);
    EXPECT_EQ(steps[0]->DateTime.time().second(), 0); // null counts as 0
    EXPECT_EQ(d.GridCount(), 5);
    EXPECT_LT(read, 5'000'000) << "bytes read: " << read;
    EXPECT_NEAR(d.ExtentSource().MinX(), 100, 1e-9);
    EXPECT_NEAR(d.ExtentSource().MaxX(), 6999, 1e-9);
    EXPECT_NEAR(d.ExtentSource().MinY(), -500, 1e-9);
    EXPECT_NEAR(d.ExtentSource().MaxY(), 4199, 1e-9);
    EXPECT_EQ(d.GetInfoString(), QStringLiteral("Grids=5"));

    // A range of steps; the grid of a step is cut to the extent.
    d.UseAllSteps = false;
    d.FirstStep = 2;
    d.LastStep = 4;
    d.GetData(steps);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0]->StepIndex, 2);
    EXPECT_EQ(steps[2]->StepIndex, 4);
    d.SetExtentIsFixed(true);
    d.ExtentFixed() = TqmExtent(3000, 3009, 0, 9);
    std::unique_ptr<TGrid> g = d.GetData(*steps[0]);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->NumNodesX(), 10);
    EXPECT_EQ(g->NumNodesY(), 10);
    TekGridTimeStepInfo missing;
    missing.Filename = QStringLiteral("missing.grd");
    EXPECT_FALSE(d.GetData(missing));
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join(QLatin1Char('\n')).toStdString();
}

TEST(GridTimeSeriesXml, KeysRoundTripAndInfoString)
{
    ResetProjectSettings();
    TekKvDatasetGridTS d;
    d.UseAllSteps = false;
    d.FirstStep = 2;
    d.LastStep = 4;
    d.ItemIndex = 3;
    d.ItemName = QStringLiteral("Head");
    d.LayerIndex = 7;
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Dataset"));
    doc.appendChild(node);
    d.SaveXML(doc, node);
    TekKvDatasetGridTS r;
    r.LoadXML(doc, node, QLatin1Char('.'));
    EXPECT_FALSE(r.UseAllSteps);
    EXPECT_EQ(r.LastStep, 4);
    EXPECT_EQ(r.ItemName, QStringLiteral("Head"));
    EXPECT_EQ(r.LayerIndex, 7);
    EXPECT_EQ(r.GetInfoString(), QStringLiteral("Grids=0;First=2;Last=4"));
    EXPECT_EQ(r.GetMapDataType(), TekKvMapDataType::mdtGridTS);
}

} // namespace

#include "kvDatasetGrid.h"

// The web-service and cloud grids are read only through a source of that
// service: a read through any other source gives the read error naming what
// is missing and no grid, for 2D and 3D grids alike.
TEST(GridDownloadSources, ReadsGiveAClearError)
{
    ResetProjectSettings();
    QTemporaryDir dir;
    const QString placeholder = dir.filePath(QStringLiteral("service.txt"));
    ASSERT_TRUE(kvtest::writeFile(placeholder, "x"));
    struct Case
    {
        const char *name;
        TekKvSourceType type;
        TekKvSourceSubType sub;
        bool grid3D;
        // The end of the message.
        const char *ending;
    } cases[] = {
        {"web service", TekKvSourceType::stWebService, TekKvSourceSubType::sstWebServiceEkor, false,
         "Error: The source Remote is no web-service source"},
        // A cloud grid needs a source of the cloud service (a file source of that type is none).
        {"cloud file", TekKvSourceType::stNbFile, TekKvSourceSubType::sstNbFileGRD, false,
         "Error: The source Remote is no cloud source"},
        // A portal grid is read through the cloud service as well.
        {"portal item", TekKvSourceType::stNbPostGreSQL, TekKvSourceSubType::sstNbPostGreSQL, false,
         "Error: The source Remote is no cloud source"},
        // A cloud 3D grid is read through the cloud service as well.
        {"cloud 3D file", TekKvSourceType::stNbFile, TekKvSourceSubType::sstNbFileGRD3, true,
         "Error: The source Remote is no cloud source"},
        {"portal 3D item", TekKvSourceType::stNbPostGreSQL, TekKvSourceSubType::sstNbPostGreSQL, true,
         "Error: The source Remote is no cloud source"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TekKalvoraSourceManager sources;
        SetKalvoraSourceManager(&sources);
        auto s = std::make_unique<TekKvSourceFile>();
        s->SetSourceName(QStringLiteral("Remote"));
        s->SetSourceType(c.type);
        s->SetSourceSubType(c.sub);
        s->SetSource(placeholder);
        const QString typeText = s->TypeAsString();
        sources.Add(std::move(s));
        kvtest::TAnswers answers;
        std::unique_ptr<TGrid> grid;
        if (c.grid3D) {
            TekKvDatasetGrid3D ds;
            ds.SetDatasetName(QStringLiteral("Terrain"));
            ds.SetSourceName(QStringLiteral("Remote"));
            grid = ds.GetData();
        } else {
            TekKvDatasetGrid ds;
            ds.SetDatasetName(QStringLiteral("Terrain"));
            ds.SetSourceName(QStringLiteral("Remote"));
            grid = ds.GetData();
        }
        EXPECT_FALSE(grid);
        ASSERT_EQ(answers.Texts.size(), 1);
        EXPECT_TRUE(answers.Texts[0].startsWith(QStringLiteral("Error reading dataset: Terrain, Source: ")))
            << answers.Texts[0].toStdString();
        // A web-service grid needs a source of the web service (a file source of that type is none).
        EXPECT_TRUE(answers.Texts[0].endsWith(QString::fromLatin1(c.ending))) << answers.Texts[0].toStdString();
        EXPECT_FALSE(answers.Texts[0].contains(typeText + QStringLiteral(" sources cannot be downloaded")));
        SetKalvoraSourceManager(nullptr);
    }
    ResetProjectSettings();
}

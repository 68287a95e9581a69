// Datasets on files, checked against independent readers of the same files:
// picture extents from world files against gdalinfo, mesh files against the
// triangle count of assimp, vector themes with their spatial and attribute
// filters against ogrinfo, SEG-Y lines against segyio.
#include "kvDatasetDialogs.h"
#include "kvDatasetFiles.h"
#include "kvDatasetSegy.h"
#include "kvDatasetVectorTheme.h"

#include "kvGis.h"
#include "kvConvertedFiles.h"
#include "kvSourceGeoSoft.h"
#include "kvKalvoraSettings.h"
#include "qmTypes.h"
#include "scene/kvGLFreeForm.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QMap>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

// Builds the full path of a file in the shared test data; the tests only read from there and write
// into their own temporary directory.
QString Real(const QString &ARelative)
{
    return kvtest::sharedTestDataDir() + QStringLiteral("/real/") + ARelative;
}

// A source manager with one file source, installed while the object lives.
struct TFileSource
{
    TekKalvoraSourceManager Sources;
    // Points into the object that Sources owns, so it is valid only as long as this struct.
    TekKvSource *Source = nullptr;
    TFileSource(const QString &APath, TekKvSourceType AType, TekKvSourceSubType ASub)
    {
        SetKalvoraSourceManager(&Sources);
        auto s = std::make_unique<TekKvSourceFile>();
        s->SetSourceName(QStringLiteral("Files"));
        s->SetSourceType(AType);
        s->SetSourceSubType(ASub);
        s->SetSource(APath);
        // The pointer is taken before the move, because s is null afterwards.
        Source = s.get();
        Sources.Add(std::move(s));
    }
    // The body of a destructor runs before the members are destroyed, so the installed pointer is
    // gone before Sources is.
    ~TFileSource() { SetKalvoraSourceManager(nullptr); }
};

// The scene runs from 0 to 10000 on both axes. Datasets in degrees or with other coordinates lie
// outside it, which is why many tests below fix an extent of their own.
class FileDatasets : public ::testing::Test
{
protected:
    void SetUp() override { ProjectSettings()->SceneExtent() = TqmExtent(0, 10000, 0, 10000); }
    void TearDown() override { ResetProjectSettings(); }
    QTemporaryDir dir;
    // Stands in for the message boxes: the tests read the shown messages from Texts and set the
    // reply beforehand, so no dialog waits for a user.
    kvtest::TAnswers answers;
};

// ---------------------------------------------------------------- pictures

TEST_F(FileDatasets, PictureExtentFromWorldFileEqualsGdal)
{
    if (!kvtest::haveProgram("gdalinfo"))
        GTEST_SKIP() << "gdalinfo is not installed";
    // C and F locate the centre of the upper left pixel, so the edge lies half a pixel further
    // out. For the photo MinX = 1001.25 - 1.25 = 1000 and MaxX = 1000 + 400 * 2.5 = 2000; MaxY =
    // 2998.75 + 1.25 = 3000 and MinY = 3000 - 200 * 2.5 = 2500. The scan has pixels of unequal
    // width and height, so mixing up A and E would show.
    struct TCase
    {
        const char *File, *World;
        int W, H;
        double A, E, C, F;
    } cases[] = {{"photo.JPG", "photo.jgw", 400, 200, 2.5, -2.5, 1001.25, 2998.75},
                 {"scan.bmp", "scan.bpw", 120, 90, 0.5, -0.25, 5000.25, 7000.125}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.File);
        const QString file = dir.filePath(c.File);
        QImage img(c.W, c.H, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        ASSERT_TRUE(img.save(file, QString(c.File).endsWith("bmp") ? "BMP" : "JPG"));
        // A world file has six lines in the order A, D, B, E, C, F. The two zeros are the rotation
        // terms, so the picture stays parallel to the axes.
        ASSERT_TRUE(kvtest::writeFile(
            dir.filePath(c.World), QString("%1\n0\n0\n%2\n%3\n%4\n").arg(c.A).arg(c.E).arg(c.C).arg(c.F).toLatin1()));
        // The bitmap is registered with the JPG subtype too, so both pictures take the same path
        // through the dataset.
        TFileSource fs(file, TekKvSourceType::stFile, TekKvSourceSubType::sstFileJPG);
        TekKvDatasetGraphic ds;
        ds.SetSourceName("Files");
        EXPECT_EQ(ds.GetExtent().Width(), 0); // no extent before it is georeferenced
        // Loading the picture is what fills the pixel counts and the extent, so the checks on them
        // have to follow this call.
        auto picture = ds.GetData();
        ASSERT_TRUE(picture);
        EXPECT_EQ(ds.PixelsX, c.W);
        EXPECT_EQ(ds.PixelsY, c.H);
        QString out;
        ASSERT_EQ(kvtest::runProgram("gdalinfo", {"-json", file}, &out), 0) << out.toStdString();
        const QJsonObject corners = QJsonDocument::fromJson(out.toUtf8()).object()["cornerCoordinates"].toObject();
        // Each corner is an [x, y] pair. With y upwards, the lower left corner holds both minima
        // and the upper right one both maxima.
        const QJsonArray ll = corners["lowerLeft"].toArray();
        const QJsonArray ur = corners["upperRight"].toArray();
        EXPECT_DOUBLE_EQ(ds.GetExtent().MinX(), ll[0].toDouble());
        EXPECT_DOUBLE_EQ(ds.GetExtent().MinY(), ll[1].toDouble());
        EXPECT_DOUBLE_EQ(ds.GetExtent().MaxX(), ur[0].toDouble());
        EXPECT_DOUBLE_EQ(ds.GetExtent().MaxY(), ur[1].toDouble());
        EXPECT_DOUBLE_EQ(ds.ExtentSource().MinX(), ll[0].toDouble());
    }
}

TEST_F(FileDatasets, PictureWithoutGeoreferenceAsksOnceAndOtherExtensionsGiveNothing)
{
    const QString file = dir.filePath("plain.jpg");
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(file, "JPG"));
    // The copy has the same bytes, so only the extension can make the second dataset return
    // nothing.
    ASSERT_TRUE(QFile::copy(file, dir.filePath("photo.jpeg")));
    {
        TFileSource fs(file, TekKvSourceType::stFile, TekKvSourceSubType::sstFileJPG);
        TekKvDatasetGraphic ds;
        ds.SetSourceName("Files");
        // The reply has to be in place before UpdateExtent, which asks while it runs. After "no"
        // the extent stays empty.
        answers.SetAnswer(TModalResult::mrNo);
        ds.UpdateExtent(true);
        ASSERT_EQ(answers.Texts.size(), 1);
        EXPECT_EQ(answers.Texts[0], "The dataset is not georeferenced! ()\n\nDo you want to georeference it now?");
        EXPECT_EQ(ds.GetExtent().Width(), 0);
    }
    // The first source ended with its block. Had it lived on, its destructor could have
    // uninstalled a manager that was not its own.
    TFileSource fs(dir.filePath("photo.jpeg"), TekKvSourceType::stFile, TekKvSourceSubType::sstFileJPG);
    TekKvDatasetGraphic ds;
    ds.SetSourceName("Files");
    EXPECT_FALSE(ds.GetData());
}

// ---------------------------------------------------------------- meshes

TEST_F(FileDatasets, MeshFileHasTheTrianglesAssimpReads)
{
    if (!kvtest::haveProgram("assimp"))
        GTEST_SKIP() << "assimp is not installed";
    for (const char *name : {"obj/cube.obj", "obj/cornell_box.obj"}) {
        SCOPED_TRACE(name);
        QString out;
        ASSERT_EQ(kvtest::runProgram("assimp", {"info", Real(name)}, &out), 0) << out.toStdString();
        // assimp prints one total for the file, while the loader may split it into several mesh
        // objects; the triangles are therefore summed over the objects before comparing.
        const QRegularExpressionMatch m = QRegularExpression("Faces:\\s+(\\d+)").match(out);
        ASSERT_TRUE(m.hasMatch()) << out.toStdString();
        TFileSource fs(Real(name), TekKvSourceType::stFile, TekKvSourceSubType::sstFileOBJ);
        TekKvDatasetFreeformFile ds;
        ds.SetSourceName("Files");
        TGLFreeForm ff;
        ds.GetData(ff);
        int triangles = 0;
        for (int i = 0; i < ff.MeshObjectCount(); ++i)
            triangles += ff.MeshObjects(i)->TriangleCount();
        EXPECT_EQ(triangles, m.captured(1).toInt());
        EXPECT_TRUE(answers.Texts.isEmpty());
    }
}

// A DXF drawing is read through the mesh its converter wrote: each face
// (a, b, c) becomes the triangle (a, c, b); comments, normals and other
// lines are skipped; a face of slashed numbers ends the reading with the
// read-error report and leaves what was read.
TEST_F(FileDatasets, DxfConversionMeshKeepsItsWindingAndRefusesSlashedFaces)
{
    const QString conv = dir.filePath(QStringLiteral("converted"));
    // The lambda holds its own copy of the path. The converted mesh is thereby looked up in the
    // temporary directory and not in the user's.
    kv::sources::SetConversionDirFn([conv] { return conv; });
    // The guard also runs when an ASSERT leaves the test early, so the conversion directory does
    // not stay redirected for later tests.
    struct TRestore
    {
        ~TRestore() { kv::sources::SetConversionDirFn({}); }
    } restore;
    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    // Declared after sources and so destroyed before it: the global pointer is cleared while the
    // manager still exists.
    struct TUninstall
    {
        ~TUninstall() { SetKalvoraSourceManager(nullptr); }
    } uninstall;
    const QString drawing = dir.filePath(QStringLiteral("pit.dxf"));
    // The drawing holds no entities. The geometry in each case comes from the OBJ text that the
    // test writes itself.
    ASSERT_TRUE(kvtest::writeFile(drawing, "0\nEOF\n"));
    auto src = std::make_unique<TekKvSourceDXF>();
    src->SetSourceName(QStringLiteral("Drawing"));
    src->SetSource(drawing);
    // The name has to be asked for before src is moved into the manager, and the name of the mesh
    // depends on the drawing set just above.
    const QString obj = src->OBJFileName();
    ASSERT_FALSE(obj.isEmpty());
    sources.Add(std::move(src));

    struct TCase
    {
        const char *Name;
        QByteArray Text;
        std::vector<osg::Vec3f> Corners; // of the triangles, in order
        bool Reported;
    };
    // In the plain case "f 1 2 3" names (0,0,0), (1,0,0), (0,1,0), and the last two change places.
    // The second case shows that commas and quotes count as separators, that V and F may be
    // capitals, and that CRLF and empty lines do no harm. In the third, the valid face "f 2 4 3"
    // after the slashed one must not appear, since reading has stopped. In the last, vertex 3 does
    // not exist, so no triangle remains.
    const TCase cases[] = {
        {"plain", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, false},
        {"comments, normals, commas and quotes",
         "# made by the converter\r\nv 0,0,0\r\nvn 0 0 1\r\n\r\nV \"1\" 0 0\r\nv 0 1 0\r\nF 1 2 3\r\n",
         {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
         false},
        {"slashed face after a good one",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2/2/2 4/4/4 3/3/3\nf 2 4 3\n",
         {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
         true},
        {"face of a vertex not read", "v 0 0 0\nv 1 0 0\nf 1 2 3\n", {}, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case overwrites the same mesh file, and a new dataset reads it, so nothing carries
        // over from the case before.
        ASSERT_TRUE(kvtest::writeFile(obj, c.Text));
        answers.Texts.clear();
        TekKvDatasetFreeformFile ds;
        ds.SetSourceName(QStringLiteral("Drawing"));
        TGLFreeForm ff;
        ds.GetData(ff);
        // There is one mesh object even when reading stopped at the first face; it then has no
        // indices.
        ASSERT_EQ(ff.MeshObjectCount(), 1);
        const TGLMeshObject *mesh = ff.MeshObjects(0);
        // This has to be an ASSERT, because the loop below indexes Indices by the expected length.
        ASSERT_EQ(mesh->Indices.size(), c.Corners.size());
        for (std::size_t k = 0; k < c.Corners.size(); ++k)
            EXPECT_EQ(mesh->Vertices[mesh->Indices[k]], c.Corners[k]) << k;
        // There is one normal per vertex whether or not the file has a vn line, and also after
        // reading was broken off.
        EXPECT_EQ(mesh->Normals.size(), mesh->Vertices.size());
        EXPECT_EQ(answers.Texts.size(), c.Reported ? 1 : 0) << answers.Texts.join('|').toStdString();
    }
}

// ---------------------------------------------------------------- vector themes

std::set<qint64> OgrFids(const QStringList &AArgs)
{
    QString out;
    // ASSERT returns without a value and so cannot be used in a function that returns a set. If
    // ogrinfo fails, the set is probably empty and the test is marked as failed here.
    EXPECT_EQ(kvtest::runProgram("ogrinfo", AArgs, &out), 0) << out.toStdString();
    std::set<qint64> fids;
    // Each feature starts with a line such as "OGRFeature(layer):12"; the number after the colon
    // is the feature id.
    const QRegularExpression re("OGRFeature\\([^)]*\\):(\\d+)");
    for (auto it = re.globalMatch(out); it.hasNext();)
        fids.insert(it.next().captured(1).toLongLong());
    return fids;
}

TEST_F(FileDatasets, VectorThemeFiltersEqualOgrinfo)
{
    if (!kvtest::haveProgram("ogrinfo"))
        GTEST_SKIP() << "ogrinfo is not installed";
    const QString shp = Real("shapefile/coutwildrnp.shp");
    struct TCase
    {
        const char *Name;
        TqmExtent Extent;
        QString Where;
    } cases[] = {{"window", TqmExtent(-110, -106, 37, 40), ""},
                 {"window and attribute filter", TqmExtent(-110, -106, 37, 40), "STATE = 'CO'"},
                 {"small window", TqmExtent(-108.5, -108, 37.5, 38), ""}};
    TFileSource fs(shp, TekKvSourceType::stFile, TekKvSourceSubType::sstFileSHP);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TekKvDatasetVectorTheme ds;
        ds.SetSourceName("Files");
        // Without a fixed extent the scene of SetUp would be the window, and longitudes around
        // -110 lie outside it.
        ds.SetExtentIsFixed(true);
        ds.ExtentFixed() = c.Extent;
        ds.SQLWhere = c.Where;
        auto layer = ds.GetData(true);
        ASSERT_TRUE(layer) << answers.Texts.join('\n').toStdString();
        std::set<qint64> ours;
        for (int i = 0; i < layer->ShapeCount(); ++i)
            ours.insert(layer->Shape(i)->Uid - 1);
        // The order differs: -spat wants xmin, ymin, xmax, ymax, while TqmExtent takes both x
        // values first.
        QStringList args{"-ro",
                         "-q",
                         "-al",
                         "-spat",
                         QString::number(c.Extent.MinX()),
                         QString::number(c.Extent.MinY()),
                         QString::number(c.Extent.MaxX()),
                         QString::number(c.Extent.MaxY())};
        if (!c.Where.isEmpty())
            args << "-where" << c.Where;
        args << shp;
        const std::set<qint64> theirs = OgrFids(args);
        EXPECT_EQ(ours, theirs);
        // Two empty sets would also be equal, so the window must be shown to select something.
        EXPECT_FALSE(ours.empty());
        EXPECT_EQ(ds.ShapeCount, int(ours.size()));
        EXPECT_EQ(ds.ShapeType, TekKvShapeType::stPolygon);
        // The source extent is the whole file's.
        EXPECT_NEAR(ds.ExtentSource().MinX(), -113.564247, 1e-5);
        EXPECT_NEAR(ds.ExtentSource().MaxY(), 41.996277, 1e-5);
    }
}

// "Preview Data" shows one row per selected shape with the layer's attribute
// fields: the same features and values as ogrinfo gives for the window and
// the condition of the dialog.
TEST_F(FileDatasets, VectorThemePreviewDataEqualsOgrinfo)
{
    if (!kvtest::haveProgram("ogrinfo"))
        GTEST_SKIP() << "ogrinfo is not installed";
    const QString shp = Real("shapefile/coutwildrnp.shp");
    TFileSource fs(shp, TekKvSourceType::stFile, TekKvSourceSubType::sstFileSHP);
    TekKvDatasetVectorTheme ds;
    ds.SetSourceName("Files");
    std::set<QString> shown;
    QStringList fields;
    int shows = 0;
    // Takes the place of the viewer window and turns each row into one text key. It captures
    // locals by reference, so it must be removed before the test ends. AREA is written with six
    // decimals on both sides to make the texts comparable.
    DatasetDialogs().ShowViewer = [&](TDataSet &AData) {
        ++shows;
        fields = AData.FieldNames();
        for (AData.First(); !AData.Eof(); AData.Next())
            shown.insert(AData.AsString("NAME") + "|" + AData.AsString("STATE") + "|"
                         + QString::number(AData.AsLargeInt("WILDRNP020")) + "|"
                         + QString::number(AData.AsFloat("AREA"), 'f', 6));
    };
    // The window and the condition are passed as arguments here; neither ExtentFixed nor SQLWhere
    // is set on the dataset.
    ds.PreviewData(TqmExtent(-110, -106, 37, 40), "*", "coutwildrnp", "STATE = 'CO'");

    QString out;
    ASSERT_EQ(
        kvtest::runProgram(
            "ogrinfo", {"-ro", "-q", "-al", "-spat", "-110", "37", "-106", "40", "-where", "STATE = 'CO'", shp}, &out),
        0);
    std::set<QString> expected;
    QMap<QString, QString> feature;
    // A feature is complete only when the next one begins, so it is stored at that point. The
    // empty map before the first header is skipped.
    auto flush = [&] {
        if (!feature.isEmpty())
            expected.insert(feature["NAME"] + "|" + feature["STATE"] + "|" + feature["WILDRNP020"] + "|"
                            + QString::number(feature["AREA"].toDouble(), 'f', 6));
        feature.clear();
    };
    // Matches attribute lines such as "  STATE (String) = CO". Geometry lines lack the " = " after
    // the bracket and are passed over.
    const QRegularExpression field("^  (\\w+) \\([^)]*\\) = (.*)$");
    for (const QString &line : out.split('\n')) {
        if (line.startsWith("OGRFeature"))
            flush();
        const QRegularExpressionMatch m = field.match(line);
        if (m.hasMatch())
            feature[m.captured(1)] = m.captured(2);
    }
    // No header follows the last feature, so it has to be stored here or it would be lost.
    flush();
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(fields.size(), 10);

    // A condition OGR refuses: the read error, no viewer.
    answers.Texts.clear();
    ds.PreviewData(TqmExtent(-110, -106, 37, 40), "*", "coutwildrnp", "NOSUCHFIELD = 1");
    // Still 1 from the first preview: the refused condition must not open the viewer a second
    // time.
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(answers.Texts.size(), 1);
    // The hook is global and refers to locals of this test, so a later preview would use dead
    // variables if it stayed.
    DatasetDialogs().ShowViewer = nullptr;
}

TEST_F(FileDatasets, MapInfoTabThemeEqualsOgrinfo)
{
    if (!kvtest::haveProgram("ogr2ogr") || !kvtest::haveProgram("ogrinfo"))
        GTEST_SKIP() << "ogr2ogr is not installed";
    const QString tab = dir.filePath("wild.tab");
    QString out;
    // The TAB file is made from the same shapefile, so no MapInfo file has to be kept with the
    // test data.
    ASSERT_EQ(kvtest::runProgram("ogr2ogr", {"-f", "MapInfo File", tab, Real("shapefile/coutwildrnp.shp")}, &out), 0)
        << out.toStdString();
    TFileSource fs(tab, TekKvSourceType::stFile, TekKvSourceSubType::sstFileTAB);
    TekKvDatasetVectorTheme ds;
    ds.SetSourceName("Files");
    ds.SetExtentIsFixed(true);
    ds.ExtentFixed() = TqmExtent(-110, -106, 37, 40);
    auto layer = ds.GetData(true);
    ASSERT_TRUE(layer) << answers.Texts.join('\n').toStdString();
    std::set<qint64> ours;
    for (int i = 0; i < layer->ShapeCount(); ++i)
        ours.insert(layer->Shape(i)->Uid - 1);
    // ogrinfo is asked about the TAB file and not the shapefile, because feature ids belong to the
    // file and its driver. Uid minus 1 has to equal the id here too.
    EXPECT_EQ(ours, OgrFids({"-ro", "-q", "-al", "-spat", "-110", "37", "-106", "40", tab}));
    EXPECT_FALSE(ours.empty());
    EXPECT_EQ(ds.ShapeType, TekKvShapeType::stPolygon);
}

TEST_F(FileDatasets, VectorThemeShapeTypesFieldsAndCentroids)
{
    struct TCase
    {
        const char *File;
        TekKvShapeType Type;
        const char *Text;
    } cases[] = {{"shapefile/a001_nodes_att.shp", TekKvShapeType::stPoint, "Point"},
                 {"shapefile/coutwildrnp.shp", TekKvShapeType::stPolygon, "Polygon"}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.File);
        TFileSource fs(Real(c.File), TekKvSourceType::stFile, TekKvSourceSubType::sstFileSHP);
        TekKvDatasetVectorTheme ds;
        ds.SetSourceName("Files");
        ds.SetExtentIsFixed(true);
        // An extent far larger than degrees need, so that the scene of SetUp does not shut the
        // shapes out.
        ds.ExtentFixed() = TqmExtent(-1e7, 1e7, -1e7, 1e8);
        auto points = ds.GetData_Points();
        ASSERT_TRUE(points);
        EXPECT_EQ(ds.ShapeType, c.Type);
        // The shape count in the text has to equal the number of points, so a polygon contributes
        // one point and not one per corner.
        EXPECT_TRUE(ds.GetInfoString().startsWith(QString("Shapes=%1;Type=%2;").arg(points->Count()).arg(c.Text)))
            << ds.GetInfoString().toStdString();
    }
    TFileSource fs(Real("shapefile/coutwildrnp.shp"), TekKvSourceType::stFile, TekKvSourceSubType::sstFileSHP);
    TekKvDatasetVectorTheme ds;
    ds.SetSourceName("Files");
    QStringList names;
    // The set limits the list to floating-point fields; text fields such as NAME and STATE must
    // not appear.
    ds.GetFieldNames(names, TFieldTypeSet{TFieldType::ftFloat});
    EXPECT_EQ(names, QStringList({"PERIMETER", "AREA"}));
    // A bad attribute filter is reported, not run.
    ds.SQLWhere = "STATE = ";
    // The comparison lacks its right side, so the filter cannot be parsed: no layer comes back and
    // a message is shown.
    EXPECT_FALSE(ds.GetData(true));
    EXPECT_FALSE(answers.Texts.isEmpty());
}

// ---------------------------------------------------------------- SEG-Y

TEST_F(FileDatasets, SegyHeadersEqualSegyio)
{
    if (!QFile::exists("/usr/bin/python3"))
        GTEST_SKIP() << "python3 is not installed";
    for (const char *name : {"segy/lineE.sgy", "segy/bigEndianIEEEFloat.sgy"}) {
        SCOPED_TRACE(name);
        const QString file = Real(name);
        // The script applies the coordinate scalar of each trace header: a positive one
        // multiplies, a negative one divides, and 0 leaves the value alone. With -100, a stored
        // 123456 becomes 1234.56. ignore_geometry lets segyio open a line that has no inline and
        // crossline structure.
        const QString script = "import segyio,sys\n"
                               "f=segyio.open(sys.argv[1],ignore_geometry=True)\n"
                               "T=segyio.TraceField\n"
                               "def s(v,k):\n"
                               "  return v*k if k>0 else (v/(-k) if k<0 else v)\n"
                               "xs=[s(h[T.SourceX],h[T.SourceGroupScalar]) for h in f.header]\n"
                               "ys=[s(h[T.SourceY],h[T.SourceGroupScalar]) for h in f.header]\n"
                               "print(f.tracecount,len(f.samples),int(f.format),min(xs),max(xs),min(ys),max(ys))\n";
        QString out;
        ASSERT_EQ(kvtest::runProgram("/usr/bin/python3", {"-c", script, file}, &out), 0) << out.toStdString();
        const QStringList v = out.trimmed().split(' ');
        // The seven values are trace count, samples per trace, sample format, then min and max of
        // x and of y. The count is asserted because the checks below index the list.
        ASSERT_EQ(v.size(), 7) << out.toStdString();
        TFileSource fs(file, TekKvSourceType::stFileSegy, TekKvSourceSubType::sstFileSegy_SGY);
        TekKvDatasetSegy ds;
        ds.SetSourceName("Files");
        ds.SetExtentIsFixed(true);
        // Wide enough that the extent filter should drop no trace, so the section can be compared
        // with the whole file.
        ds.ExtentFixed() = TqmExtent(-1e12, 1e12, -1e12, 1e12);
        TekSegySection section;
        ds.GetData(section, false);
        EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
        EXPECT_EQ(ds.NTraces(), v[0].toInt());
        EXPECT_EQ(ds.GetInfoString(), "Traces=" + v[0]);
        // Must hold before Traces[0] is read; an empty section would otherwise be indexed out of
        // range.
        ASSERT_EQ(section.TraceCount(), v[0].toInt());
        EXPECT_EQ(int(section.Traces[0].TraceData().size()), v[1].toInt());
        EXPECT_EQ(section.Header.DataSampleFormat(), v[2].toInt());
        EXPECT_DOUBLE_EQ(section.MinX, v[3].toDouble());
        EXPECT_DOUBLE_EQ(section.MaxX, v[4].toDouble());
        EXPECT_DOUBLE_EQ(section.MinY, v[5].toDouble());
        EXPECT_DOUBLE_EQ(section.MaxY, v[6].toDouble());

        // A dataset extent away from the line gives an empty section and no
        // points, while the source extent is still the line's.
        TekKvDatasetSegy away;
        away.SetSourceName("Files");
        away.SetExtentIsFixed(true);
        // Starts 10 units beyond the largest x and y of the line, so no trace can fall inside,
        // whatever coordinates the file uses.
        away.ExtentFixed() = TqmExtent(section.MaxX + 10, section.MaxX + 20, section.MaxY + 10, section.MaxY + 20);
        TekSegySection empty;
        away.GetData(empty, true);
        EXPECT_EQ(empty.TraceCount(), 0);
        // NTraces counts the traces of the file and TraceCount those kept in the section, so here
        // the first is unchanged while the second is 0.
        EXPECT_EQ(away.NTraces(), v[0].toInt());
        EXPECT_DOUBLE_EQ(away.ExtentSource().MinX(), v[3].toDouble());
        auto points = away.GetData_Points();
        // With no trace inside, the result is an empty list and not a null pointer, so callers can
        // tell it from a failure.
        ASSERT_TRUE(points);
        EXPECT_EQ(points->Count(), 0);
    }
}

} // namespace

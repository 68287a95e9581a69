// Image planes: where new planes stand, a picture draped over a horizontal
// plane at the corners gdalinfo gives for its GeoTIFF, the power-of-two
// texture and its cache (kept when the dataset is offline), the vertical
// plane's placement under the vertical scale, and the project XML.
#include "DecorationFixture.h"

#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvDatasetFiles.h"
#include "kvDatasetManager.h"
#include "kvImagePlanes.h"
#include "kvSource.h"
#include "qmXMLUtils.h"

#include "TestUtils.h"
#include "kvFormatSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <osg/Geometry>

#include <cmath>

using decorationfixture::TDecorationTest;

namespace {

class ImagePlanesTest : public TDecorationTest
{
protected:
    void SetUp() override
    {
        TDecorationTest::SetUp();
        ProjectSettings()->SceneExtent() = TqmExtent(567000, 577000, 6210000, 6220000);
        SetKalvoraSourceManager(&FSources);
        SetKalvoraDatasetManager(&FDatasets);
        FDatasets.CacheManager()->SetCacheFolder(FTempRoot.path());
    }
    void TearDown() override
    {
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        TDecorationTest::TearDown();
    }

    // A graphic dataset "Photo" on the picture file.
    TekKvDatasetGraphic *AddPicture(const QString &AFile)
    {
        auto s = std::make_unique<TekKvSourceFile>();
        s->SetSourceName(QStringLiteral("Files"));
        s->SetSourceType(TekKvSourceType::stFile);
        s->SetSourceSubType(TekKvSourceSubType::sstFileJPG);
        s->SetSource(AFile);
        FSources.Add(std::move(s));
        auto ds = std::make_unique<TekKvDatasetGraphic>();
        ds->SetDatasetName(QStringLiteral("Photo"));
        ds->SetSourceName(QStringLiteral("Files"));
        TekKvDatasetGraphic *r = ds.get();
        FDatasets.Add(std::move(ds));
        return r;
    }

    template <typename T> T *AddPlane()
    {
        T *p = Add<T>();
        p->CacheManager()->SetCacheFolder(FTempRoot.path());
        return p;
    }

    TekKalvoraSourceManager FSources;
    TekKalvoraDatasetManager FDatasets;
};

// The world position (easting, northing, elevation) of the rectangle's corner
// that shows the picture's corner at texture coordinate (AU, AV); AV 1 is the
// picture's top row.
osg::Vec3d PlaneCorner(TekKvPlane *APlane, float AU, float AV)
{
    osg::Geometry *g = APlane->GLPlane()->Geometry();
    const auto *v = dynamic_cast<const osg::Vec3Array *>(g->getVertexArray());
    const auto *t = dynamic_cast<const osg::Vec2Array *>(g->getTexCoordArray(0));
    const osg::Matrixd m = APlane->GLPlane()->AbsoluteMatrix();
    for (unsigned i = 0; v && t && i < v->size(); ++i)
        if (std::abs((*t)[i].x() - AU) < 1e-6 && std::abs((*t)[i].y() - AV) < 1e-6) {
            const osg::Vec3d s = osg::Vec3d((*v)[i]) * m;
            const TekKalvoraSettings *p = ProjectSettings();
            return {s.x() + p->FalseEasting(), p->FalseNorthing() - s.z(), s.y() / p->VerticalScale()};
        }
    ADD_FAILURE() << "no corner with that texture coordinate";
    return {};
}

} // namespace

// A new horizontal plane covers the scene extent at elevation 0; a new
// vertical plane runs west to east across the middle from 0 to 100.
TEST_F(ImagePlanesTest, NewPlanesStandWhereTheSceneIs)
{
    auto *xy = AddPlane<TekKvPlaneXY>();
    EXPECT_DOUBLE_EQ(xy->MinX(), 567000);
    EXPECT_DOUBLE_EQ(xy->MaxY(), 6220000);
    EXPECT_DOUBLE_EQ(xy->Elevation(), 0);
    const osg::Vec3d nw = PlaneCorner(xy, 0, 1);
    EXPECT_NEAR(nw.x(), 567000, 1e-3);
    EXPECT_NEAR(nw.y(), 6220000, 1e-3);

    auto *v = AddPlane<TekKvPlaneVertical>();
    EXPECT_DOUBLE_EQ(v->BeginX(), 567000);
    EXPECT_DOUBLE_EQ(v->EndX(), 577000);
    EXPECT_DOUBLE_EQ(v->BeginY(), 6215000);
    EXPECT_DOUBLE_EQ(v->Elevation(), 50);
    EXPECT_NEAR(v->Width(), 10000, 1e-3);
    // The picture stands upright: its top-left corner over the begin point at the top.
    const osg::Vec3d tl = PlaneCorner(v, 0, 1), br = PlaneCorner(v, 1, 0);
    EXPECT_NEAR(tl.x(), 567000, 1e-3);
    EXPECT_NEAR(tl.z(), 100, 1e-3);
    EXPECT_NEAR(br.x(), 577000, 1e-3);
    EXPECT_NEAR(br.z(), 0, 1e-3);

    // Vertical scale 2 doubles the drawn height, not the elevations.
    ProjectSettings()->SetVerticalScale(2);
    v->UpdateVerticalScale();
    EXPECT_NEAR(v->Height(), 200, 1e-3);
    EXPECT_NEAR(PlaneCorner(v, 0, 1).z(), 100, 1e-3);

    // Begin and end in one point: width 0, facing north.
    v->SetBegin(570000, 6212000);
    v->SetEnd(570000, 6212000);
    EXPECT_DOUBLE_EQ(v->Width(), 0);
    const QString info = v->InfoText();
    EXPECT_TRUE(info.contains(QStringLiteral("\rBottom Elev: 0.0\rTop Elev: 100.0"))) << info.toStdString();
}

// A GeoTIFF's picture (as a JPEG with its world file) on a horizontal plane
// over the picture's extent: the picture's corners land where gdalinfo puts
// the GeoTIFF's corners, north up.
TEST_F(ImagePlanesTest, DrapedGeoTiffLandsAtTheCornersGdalinfoGives)
{
    for (const char *tool : {"gdalinfo", "gdal_translate"})
        if (!kvtest::haveProgram(QString::fromLatin1(tool)))
            GTEST_SKIP() << tool << " is not installed";
    const QDir dir(FTempRoot.path());
    QImage src(300, 200, QImage::Format_RGB32);
    src.fill(Qt::blue);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            src.setPixel(x, y, qRgb(255, 0, 0)); // the north-west corner is red
    ASSERT_TRUE(src.save(dir.filePath(QStringLiteral("src.bmp")), "BMP"));
    QString out;
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdal_translate"),
                                 {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("GTiff"),
                                  QStringLiteral("-a_srs"), QStringLiteral("EPSG:25832"), QStringLiteral("-a_ullr"),
                                  QStringLiteral("568000.5"), QStringLiteral("6216000"), QStringLiteral("571000.5"),
                                  QStringLiteral("6214000"), dir.filePath(QStringLiteral("src.bmp")),
                                  dir.filePath(QStringLiteral("ortho.tif"))},
                                 &out),
              0)
        << out.toStdString();
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdal_translate"),
                                 {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("JPEG"),
                                  QStringLiteral("-co"), QStringLiteral("WORLDFILE=YES"),
                                  dir.filePath(QStringLiteral("ortho.tif")), dir.filePath(QStringLiteral("ortho.jpg"))},
                                 &out),
              0)
        << out.toStdString();
    ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("ortho.wld")), dir.filePath(QStringLiteral("ortho.jgw"))));
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdalinfo"),
                                 {QStringLiteral("-json"), dir.filePath(QStringLiteral("ortho.tif"))}, &out),
              0)
        << out.toStdString();
    const QJsonObject corners =
        QJsonDocument::fromJson(out.toUtf8()).object()[QStringLiteral("cornerCoordinates")].toObject();
    const QJsonArray ul = corners[QStringLiteral("upperLeft")].toArray(),
                     lr = corners[QStringLiteral("lowerRight")].toArray();
    ASSERT_EQ(ul.size(), 2);

    TekKvDatasetGraphic *ds = AddPicture(dir.filePath(QStringLiteral("ortho.jpg")));
    ASSERT_TRUE(ds->GetData()) << "the picture is read with its world file";
    const TqmExtent e = ds->GetExtent();
    auto *plane = AddPlane<TekKvPlaneXY>();
    plane->SetMinMaxX(e.MinX(), e.MaxX());
    plane->SetMinMaxY(e.MinY(), e.MaxY());
    plane->SetElevation(12);
    plane->SetGraphicDatasetName(QStringLiteral("Photo"));
    ASSERT_TRUE(plane->RefreshData()) << FMessages.join(QLatin1Char('|')).toStdString();

    const osg::Vec3d nw = PlaneCorner(plane, 0, 1), se = PlaneCorner(plane, 1, 0);
    EXPECT_NEAR(nw.x(), ul[0].toDouble(), 1e-3);
    EXPECT_NEAR(nw.y(), ul[1].toDouble(), 1e-3);
    EXPECT_NEAR(se.x(), lr[0].toDouble(), 1e-3);
    EXPECT_NEAR(se.y(), lr[1].toDouble(), 1e-3);
    EXPECT_NEAR(nw.z(), 12, 1e-6);
    // The texture: power-of-two sides, the red corner at its top-left.
    const QImage &t = plane->GLPlane()->Material().Texture().Image();
    EXPECT_EQ(t.size(), QSize(512, 256));
    EXPECT_FALSE(plane->GLPlane()->Material().Texture().Disabled());
    const QColor c = t.pixelColor(2, 2);
    EXPECT_GT(c.red(), 200);
    EXPECT_LT(c.blue(), 60);
}

struct TPowerCase
{
    int W, H, TW, TH;
};

// Each side becomes the next power of two up to 2048; a picture that already
// has such sides stays as it is. The cache keeps the texture, and an
// offline dataset or an unreadable picture neither drops it nor overwrites it.
TEST_F(ImagePlanesTest, TextureSidesAndTheCacheKeptWhenThePictureIsGone)
{
    const TPowerCase cases[] = {{1000, 600, 1024, 1024}, {512, 256, 512, 256}, {5000, 3000, 2048, 2048}, {1, 1, 1, 1}};
    const QString file = QDir(FTempRoot.path()).filePath(QStringLiteral("pic.bmp"));
    AddPicture(file);
    auto *plane = AddPlane<TekKvPlane>();
    plane->SetGraphicDatasetName(QStringLiteral("Photo"));
    for (const TPowerCase &c : cases) {
        QImage img(c.W, c.H, QImage::Format_RGB32);
        img.fill(Qt::green);
        ASSERT_TRUE(img.save(file, "BMP"));
        ASSERT_TRUE(plane->RefreshData()) << c.W << "x" << c.H;
        EXPECT_EQ(plane->GLPlane()->Material().Texture().Image().size(), QSize(c.TW, c.TH)) << c.W << "x" << c.H;
    }
    TekKvCacheFile *cache = plane->CacheManager()->GetCacheFile(TekKvPlane::CacheFileName(), false);
    ASSERT_NE(cache, nullptr);
    const QString cached = cache->FileNameFull();
    QImage stored(cached, "BMP");
    ASSERT_FALSE(stored.isNull());

    // The picture is gone: the texture and the cache stay.
    QImage img(64, 32, QImage::Format_RGB32);
    img.fill(Qt::green);
    ASSERT_TRUE(img.save(file, "BMP"));
    ASSERT_TRUE(plane->RefreshData());
    const QByteArray before = kvtest::readFile(cached);
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_FALSE(plane->RefreshData());
    EXPECT_EQ(plane->GLPlane()->Material().Texture().Image().size(), QSize(64, 32));
    EXPECT_EQ(kvtest::readFile(cached), before) << "the cache is not overwritten";

    // An unknown dataset keeps the texture; no dataset name removes it.
    plane->SetGraphicDatasetName(QStringLiteral("Nothing"));
    EXPECT_FALSE(plane->RefreshData());
    EXPECT_FALSE(plane->GLPlane()->Material().Texture().Image().isNull());
    plane->SetGraphicDatasetName(QString());
    EXPECT_TRUE(plane->RefreshData());
    EXPECT_TRUE(plane->GLPlane()->Material().Texture().Disabled());

    // A later load takes the texture from the cache without the dataset.
    plane->CacheManager()->SetVersionRead(1);
    plane->LoadCache();
    EXPECT_EQ(plane->GLPlane()->Material().Texture().Image().size(), QSize(64, 32));
}

// The three classes keep their settings through the project XML; a horizontal
// plane node without its extent reads as a plane of size 0 at 0, 0.
TEST_F(ImagePlanesTest, ProjectXmlOfTheThreePlanes)
{
    auto *p = AddPlane<TekKvPlane>();
    p->SetEasting(570000);
    p->SetKvRotateX(30);
    p->SetWidth(250);
    p->SetGraphicDatasetName(QStringLiteral("Photo"));
    auto *xy = AddPlane<TekKvPlaneXY>();
    xy->SetMinMaxX(568000, 569500);
    xy->SetMinMaxY(6211000, 6212000);
    xy->SetElevation(-40);
    xy->GLPlane()->Material().FrontProperties().SetDiffuseAlpha(0.5f);
    auto *v = AddPlane<TekKvPlaneVertical>();
    v->SetBegin(568000, 6211000);
    v->SetEnd(569000, 6212000);
    v->SetElevation(-50, 25);
    for (TekKvPlane *plane : std::initializer_list<TekKvPlane *>{p, xy, v}) {
        SCOPED_TRACE(plane->ClassName().toStdString());
        const QString before = XmlOf(plane);
        TekKvPlane *copy = nullptr;
        if (auto *a = dynamic_cast<TekKvPlaneXY *>(plane))
            copy = ReloadCopy(a);
        else if (auto *b = dynamic_cast<TekKvPlaneVertical *>(plane))
            copy = ReloadCopy(b);
        else
            copy = ReloadCopy(plane);
        EXPECT_EQ(XmlOf(copy), before);
    }
    QDomDocument doc;
    QDomElement n;
    XmlOf(xy, &doc, &n);
    for (const char *name : {"MinX", "MaxX", "MinY", "MaxY"})
        n.removeChild(XMLFindChildNode(n, QString::fromLatin1(name)));
    auto *bare = AddPlane<TekKvPlaneXY>();
    bare->LoadXML(doc, n);
    EXPECT_DOUBLE_EQ(bare->Width(), 0);
    EXPECT_DOUBLE_EQ(bare->Easting(), 0);
    EXPECT_DOUBLE_EQ(bare->Northing(), 0);
}

// A press on a plane selects it, a double click asks for the editor of the
// selected object, the information box tells each class's geometry.
TEST_F(ImagePlanesTest, MouseAndInformationOfTheThreePlanes)
{
    auto *p = AddPlane<TekKvPlane>();
    p->SetDisplayName(QStringLiteral("Free"));
    p->SetEasting(512.34);
    p->SetNorthing(987.61);
    p->SetWidth(20);
    p->SetHeight(10);
    auto *xy = AddPlane<TekKvPlaneXY>();
    xy->SetDisplayName(QStringLiteral("Flat"));
    xy->SetMinMaxX(100, 300);
    xy->SetMinMaxY(-50, 50);
    xy->SetElevation(7.25);
    auto *v = AddPlane<TekKvPlaneVertical>();
    v->SetDisplayName(QStringLiteral("Wall"));
    v->SetBegin(1, 2);
    v->SetEnd(3, 4);
    v->SetElevation(-5, 5);
    const std::pair<TekKvPlane *, QString> cases[] = {
        {p, QStringLiteral("Free\r\rX: 512.3\rY: 987.6\rZ: 0.0\rWidth: 20.0\rHeight: 10.0")},
        {xy, QStringLiteral("Flat\r\rMinX - MaxX: 100.0 - 300.0\rMinY - MaxY: -50.0 - 50.0\rElevation: 7.3")},
        {v, QStringLiteral("Wall\r\rBegin X, Y: 1.0, 2.0\rEnd X, Y: 3.0, 4.0\rBottom Elev: -5.0\rTop Elev: 5.0")},
    };
    for (const auto &[plane, text] : cases) {
        auto *shape = static_cast<IekKvMouseObjectEvents *>(plane->GLPlane());
        // The numbers "0.0" in the program's number format.
        for (const QChar separator : {QLatin1Char(','), QLatin1Char('.')}) {
            const TScopedDecimalSeparator format(separator);
            FMessages.clear();
            shape->MouseShowInfo();
            EXPECT_EQ(FMessages, QStringList({QString(text).replace(QLatin1Char('.'), separator)}));
        }
        FManager.Posted.clear();
        shape->MouseDblClick();
        EXPECT_EQ(FManager.Posted, QList<int>({KvMsgShowEditor}));
        EXPECT_FALSE(shape->MouseMovable());
    }
    // The vertical plane's points for profiles: begin and end at elevation 0.
    QString info;
    std::unique_ptr<TqmCoords> points(v->GetPointData(false, info));
    ASSERT_EQ(points->Count(), 2);
    EXPECT_DOUBLE_EQ(points->GetItem(1)->Easting(), 3);
    EXPECT_DOUBLE_EQ(points->GetItem(1)->Elevation(), 0);
}

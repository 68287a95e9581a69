// The vector theme object: its settings in the project XML, the points it
// builds from a vector layer (parts kept by the acceptance area, values and
// labels from the fields), its cache record, and the batched mesh of its
// line features.
#include "../freeforms/FreeformFixture.h"

#include "TestUtils.h"
#include "kvCacheFile.h"
#include "kvDatasetManager.h"
#include "kvProgramManagers.h"
#include "kvSource.h"
#include "kvCacheManager.h"
#include "kvGLWrappers.h"
#include "kvGis.h"
#include "kvMeshObject.h"
#include "kvSurface.h"
#include "qmGrid.h"
#include "kvVectorTheme.h"
#include "qmXMLUtils.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using freeformfixture::TFreeformTest;

namespace {

class VectorThemeObject : public TFreeformTest
{
protected:
    // Two line features: the first with one part inside the area and one far
    // outside, the second wholly outside; a float and a Boolean field.
    static std::unique_ptr<TkvGisLayerVector> Layer()
    {
        auto layer = std::make_unique<TkvGisLayerVector>();
        layer->AddField(QStringLiteral("ID"), TkvGisFieldType::ftString);
        layer->AddField(QStringLiteral("Depth"), TkvGisFieldType::ftFloat);
        layer->AddField(QStringLiteral("Flag"), TkvGisFieldType::ftBoolean);
        layer->AddField(QStringLiteral("Radius"), TkvGisFieldType::ftFloat);
        TkvGisShape *a = layer->CreateShape(TkvGisShapeType::stArc);
        a->AddPart();
        a->AddPoint(100, 100);
        a->AddPoint(200, 300);
        a->AddPart();
        a->AddPoint(5000, 5000);
        a->AddPoint(5100, 5100);
        layer->SetField(a, QStringLiteral("ID"), QStringLiteral("A"));
        layer->SetField(a, QStringLiteral("Depth"), 12.5);
        layer->SetField(a, QStringLiteral("Flag"), true);
        layer->SetField(a, QStringLiteral("Radius"), 3.0);
        TkvGisShape *b = layer->CreateShape(TkvGisShapeType::stArc);
        b->AddPart();
        b->AddPoint(9000, 9000);
        b->AddPoint(9100, 9000);
        layer->SetField(b, QStringLiteral("ID"), QStringLiteral("B"));
        return layer;
    }
    // The scene position of a plan point at elevation 0.
    static osg::Vec3d ScenePos(double AEasting, double ANorthing)
    {
        return osg::Vec3d(AEasting - FalseE, 0, FalseN - ANorthing);
    }
};

} // namespace

TEST_F(VectorThemeObject, ProjectXmlKeepsTheThemeSettings)
{
    auto *t = Add<TekKvVectorTheme>();
    EXPECT_EQ(t->DisplayName(), QStringLiteral("New Vector Theme"));
    EXPECT_EQ(t->LineGeometry, TekKvVectorLineGeometry::vlgFence);
    t->ThemeShapeType = TekKvShapeType::stPolylineBox;
    t->PolygonsAsLines = true;
    t->LineGeometry = TekKvVectorLineGeometry::vlgBox;
    t->ThemePipeRadius = 2.5;
    t->PipeRadiusField = QStringLiteral("Radius");
    t->PipeSlices = 9;
    t->BoxUp = 1.5;
    t->BoxUpField = QStringLiteral("Up");
    t->BoxDown = 0.25;
    t->BoxHorizontal = 4;
    t->BoxHorizontalField = QStringLiteral("Width");
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(node);
    t->SaveXML(doc, node);

    auto *back = Add<TekKvVectorTheme>();
    back->LoadXML(doc, node);
    EXPECT_EQ(back->ThemeShapeType, TekKvShapeType::stPolylineBox);
    EXPECT_TRUE(back->PolygonsAsLines);
    EXPECT_EQ(back->LineGeometry, TekKvVectorLineGeometry::vlgBox);
    EXPECT_DOUBLE_EQ(back->ThemePipeRadius, 2.5);
    EXPECT_EQ(back->PipeRadiusField, QStringLiteral("Radius"));
    EXPECT_EQ(back->PipeSlices, 9);
    EXPECT_DOUBLE_EQ(back->BoxUp, 1.5);
    EXPECT_EQ(back->BoxUpField, QStringLiteral("Up"));
    EXPECT_DOUBLE_EQ(back->BoxDown, 0.25);
    EXPECT_DOUBLE_EQ(back->BoxHorizontal, 4);
    EXPECT_EQ(back->BoxHorizontalField, QStringLiteral("Width"));

    // The radius field of older projects.
    node.removeChild(node.firstChildElement(QStringLiteral("PipeRadiusField")));
    XMLWriteString(node, QStringLiteral("PipeRadiusField"), QStringLiteral("(none = 1)"));
    auto *old = Add<TekKvVectorTheme>();
    old->LoadXML(doc, node);
    EXPECT_EQ(old->PipeRadiusField, QStringLiteral("(none)"));
}

TEST_F(VectorThemeObject, LayerBecomesPointsOfTheirAcceptedPartsWithValuesAndLabels)
{
    auto *t = Add<TekKvVectorTheme>();
    t->ThemeShapeType = TekKvShapeType::stPolyline;
    t->PipeRadiusField = QStringLiteral("Radius");
    std::vector<TekXYZPoint> points;
    std::vector<TekVectorThemePoint> features;
    const auto layer = Layer();
    const TqmExtent area(0, 1000, 0, 1000);
    struct TCase
    {
        const char *LabelField;
        QString Label;
    };
    const TCase cases[] = {{"Depth", QStringLiteral("12.50")}, {"Flag", QString()}, {"ID", QStringLiteral("A")}};
    for (const TCase &c : cases) {
        points.clear();
        features.clear();
        t->LabelField = QString::fromLatin1(c.LabelField);
        ASSERT_TRUE(t->BuildPointsFromLayer(*layer, area, QStringLiteral("ID"), QStringLiteral("Z"), nullptr, points,
                                            features));
        ASSERT_EQ(points.size(), 1u) << "the feature outside the area is dropped";
        EXPECT_EQ(points[0].LabelText, c.Label) << c.LabelField;
    }
    ASSERT_EQ(features.size(), 1u);
    const TekVectorThemePoint &f = features[0];
    // Only the part inside; the point at the centre of that part's extent.
    EXPECT_EQ(f.NumberOfParts(), 1);
    EXPECT_EQ(f.NumberOfCoords(), 2);
    EXPECT_EQ(f.Geometry.ZFitted.size(), 2u);
    EXPECT_DOUBLE_EQ(points[0].Easting, 150);
    EXPECT_DOUBLE_EQ(points[0].Northing, 200);
    EXPECT_DOUBLE_EQ(points[0].Elevation, 0) << "no Z field: elevation 0";
    EXPECT_EQ(points[0].IDStr, QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(f.Geometry.ValueRadius, 3);
    EXPECT_DOUBLE_EQ(f.ValueBoxUp, 1) << "no field: factor 1";
}

TEST_F(VectorThemeObject, CacheKeepsTheFeatureGeometry)
{
    auto *t = Add<TekKvVectorTheme>();
    t->ThemeShapeType = TekKvShapeType::stPolyline;
    t->Set().PointType = pskFreeform;
    std::vector<TekXYZPoint> points;
    std::vector<TekVectorThemePoint> features;
    ASSERT_TRUE(t->BuildPointsFromLayer(*Layer(), TqmExtent(0, 1e6, 0, 1e6), QStringLiteral("ID"), QString(), nullptr,
                                        points, features));
    ASSERT_EQ(features.size(), 2u);
    features[1].ValueBoxHorizontal = 7;
    t->SetFeatures(std::move(points), std::move(features));
    t->SaveCache();
    t->SetFeatures({}, {});
    ASSERT_EQ(t->FeatureCount(), 0);
    t->CacheManager()->SetVersionRead(std::uint16_t(t->CacheManager()->VersionWrite()));
    t->LoadCache();
    ASSERT_EQ(t->PointCount(), 2);
    ASSERT_EQ(t->FeatureCount(), 2);
    const TekVectorThemePoint &a = t->ThemePoint(0);
    EXPECT_EQ(a.NumberOfParts(), 2);
    EXPECT_EQ(a.Geometry.Parts, (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(a.Geometry.Coords, (std::vector<float>{100, 100, 200, 300, 5000, 5000, 5100, 5100}));
    EXPECT_FLOAT_EQ(a.Geometry.MaxX, 5100);
    EXPECT_DOUBLE_EQ(t->ThemePoint(1).ValueBoxHorizontal, 7);
    EXPECT_EQ(t->ThemePoint(1).GISUID, 2);

    // Disabling drops the features and their mesh; enabling reads them back.
    t->SetEnabled(false);
    EXPECT_EQ(t->FeatureCount(), 0);
    EXPECT_EQ(t->FeatureTriangleCount(), 0);
    t->SetEnabled(true);
    ASSERT_EQ(t->FeatureCount(), 2);
    EXPECT_EQ(t->ThemePoint(0).Geometry.Parts, (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(t->FeatureTriangleCount(), 3 * 2) << "the fences are built again";
}

TEST_F(VectorThemeObject, LineFeaturesAreOneBatchedMeshByLineGeometry)
{
    auto *t = Add<TekKvVectorTheme>();
    t->ThemeShapeType = TekKvShapeType::stPolyline;
    std::vector<TekXYZPoint> points;
    std::vector<TekVectorThemePoint> features;
    ASSERT_TRUE(t->BuildPointsFromLayer(*Layer(), TqmExtent(0, 1e6, 0, 1e6), QStringLiteral("ID"), QString(), nullptr,
                                        points, features));
    t->SetFeatures(std::move(points), std::move(features));
    struct TCase
    {
        const char *Name;
        int PointType;
        TekKvShapeType Shape;
        int Triangles; // three segments in all
    };
    const TCase cases[] = {
        {"fence", pskFreeform, TekKvShapeType::stPolyline, 3 * 2},
        {"box", pskFreeform, TekKvShapeType::stPolylineBox, 3 * 12},
        // First parts only (two segments), six slices of two triangles.
        {"pipe", pskPipe, TekKvShapeType::stPolyline, 2 * 6 * 2},
    };
    t->BoxHorizontal = 1;
    t->BoxUp = 1;
    for (const TCase &c : cases) {
        t->Set().PointType = c.PointType;
        t->ThemeShapeType = c.Shape;
        t->UpdateGeometry();
        EXPECT_EQ(t->FeatureTriangleCount(), c.Triangles) << c.Name;
        EXPECT_EQ(t->GLFeatures()->MeshObjectCount(), 1) << c.Name;
        EXPECT_FALSE(t->GLPoints()->Visible()) << "no shape per point for line features";
    }
    // Fence vertices in scene coordinates: first feature's first wall at the
    // false origin's offset, from -0.5 to 0.5 around elevation 0.
    t->Set().PointType = pskFreeform;
    t->ThemeShapeType = TekKvShapeType::stPolyline;
    t->UpdateGeometry();
    const TGLMeshObject *m = t->GLFeatures()->MeshObjects(0);
    ASSERT_GE(m->Vertices.size(), 3u);
    EXPECT_EQ(m->Vertices[0], osg::Vec3f(float(100 - FalseE), -0.5f, float(FalseN - 100)));
    EXPECT_EQ(m->Vertices[2], osg::Vec3f(float(200 - FalseE), 0.5f, float(FalseN - 300)));
    // Point layers draw the point set's own shapes, not the mesh.
    t->ThemeShapeType = TekKvShapeType::stPoint;
    t->UpdateGeometry();
    EXPECT_TRUE(t->GLPoints()->Visible());
    EXPECT_FALSE(t->GLFeatures()->Visible());
    EXPECT_EQ(t->FeatureTriangleCount(), 0);
    // The object's extent covers every coordinate, not only the points.
    t->UpdateExtentObject();
    EXPECT_DOUBLE_EQ(t->ExtentObject()->MaxX(), 9100);
    EXPECT_DOUBLE_EQ(t->ExtentObject()->MinY(), 100);
}

TEST_F(VectorThemeObject, CacheRecordsOfOlderVersionsReadWhatTheyHold)
{
    struct TCase
    {
        int Version;
        bool Wide;   // 64-bit coordinates and extent
        bool Radius; // the pipe factor
        bool Box;    // the three box factors
    };
    const TCase cases[] = {
        {3, false, false, false}, {7, true, false, false}, {8, true, true, false}, {13, true, true, true}};
    const QString file = FTempRoot.filePath(QStringLiteral("theme.kvdat"));
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Version);
        TekKvCacheFile cf(QStringLiteral("TekKvVectorTheme"));
        cf.SetFileNameFull(file);
        cf.StreamCreate();
        cf.WriteHeader();
        cf.WriteInt(42);
        cf.WriteInt(1); // one part from coordinate 0
        cf.WriteInt(0);
        cf.WriteInt(2);
        for (float v : {10.5f, 20.25f, 30.0f, 40.0f, 10.5f, 30.0f, 20.25f, 40.0f}) // coordinates, extent
            c.Wide ? cf.WriteDbl(v) : cf.WriteSin(v);
        if (c.Radius)
            cf.WriteSin(2.5f);
        if (c.Box)
            for (double v : {3.0, 4.0, 5.0})
                cf.WriteDbl(v);
        cf.StreamFree();
        cf.StreamOpen();
        cf.ReadHeader();
        cf.SetVersionRead(std::uint16_t(c.Version));
        TekVectorThemePoint t;
        t.LoadStream(&cf, true);
        cf.StreamFree();
        EXPECT_EQ(t.GISUID, 42);
        EXPECT_EQ(t.Geometry.Coords, (std::vector<float>{10.5f, 20.25f, 30, 40}));
        EXPECT_EQ(t.Geometry.ZFitted.size(), 2u);
        EXPECT_FLOAT_EQ(t.Geometry.MaxY, 40);
        EXPECT_DOUBLE_EQ(t.Geometry.ValueRadius, c.Radius ? 2.5 : 0.0);
        EXPECT_DOUBLE_EQ(t.ValueBoxUp, c.Box ? 3.0 : 0.0);
        EXPECT_DOUBLE_EQ(t.ValueBoxHorizontal, c.Box ? 5.0 : 0.0);
    }
    // A coordinate count beyond the bytes left is refused before anything is allocated.
    TekKvCacheFile cf(QStringLiteral("TekKvVectorTheme"));
    cf.SetFileNameFull(file);
    cf.StreamCreate();
    cf.WriteHeader();
    cf.WriteInt(1);
    cf.WriteInt(1);
    cf.WriteInt(0);
    cf.WriteInt(100000000);
    cf.StreamFree();
    cf.StreamOpen();
    cf.ReadHeader();
    TekVectorThemePoint t;
    EXPECT_THROW(t.LoadStream(&cf, true), ECacheFileException);
    cf.StreamFree();
}

TEST_F(VectorThemeObject, FenceFittedToASurfaceFollowsItAndLeavesOutStretchesNextToBlanks)
{
    // A plane z = x / 10 on nodes every 10 m, 11 x 3 of them.
    auto g = std::make_unique<TGrid>();
    g->InitGrid(0, 0, 100, 20, 11, 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 11; ++i)
            g->SetValue(i, j, i);
    TGrid *grid = g.get();
    auto *surface = Add<TekKvSurface>();
    surface->SetGrid(std::move(g));
    const std::vector<TCoordDblXY> part = {{0, 10}, {100, 10}};
    struct TCase
    {
        const char *Name;
        TekXYZPointFitMode Mode;
        bool Blank;
        int Triangles;
        float FirstBottom, FirstTop, SecondTop; // P1 bottom, P1 top and P2 top of the first stretch
    };
    using M = TekXYZPointFitMode;
    const TCase cases[] = {
        // Split at every node column: ten stretches from z - 1 to z + 1.
        {"centre", M::pfmCenterSurface, false, 20, -1, 1, 2},
        {"top: hangs below", M::pfmTopSurface, false, 20, -2, 0, 1},
        {"bottom: stands above", M::pfmBottomSurface, false, 20, 0, 2, 3},
        // A blank node at column 5 marks columns 4 to 6 of the fence's row:
        // the four stretches from x = 30 to 70 have a marked end.
        {"blank", M::pfmCenterSurface, true, 12, -1, 1, 2},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Blank)
            grid->SetValueBlank(5, 0, 0);
        const TekNextToBlankMask mask = GetNextToBlankMask(*grid);
        TekVectorThemeFenceFit fit;
        fit.Surface = surface;
        fit.Mask = &mask;
        fit.HalfHeight = 1;
        fit.FitMode = c.Mode;
        TekMeshObject m;
        AddVectorThemeFenceWalls(m, part, 50, 10, &fit);
        ASSERT_EQ(m.TriangleCount(), c.Triangles);
        EXPECT_EQ(m.Vertices[0], osg::Vec3f(-50, 0, c.FirstBottom));
        EXPECT_EQ(m.Vertices[1], osg::Vec3f(-50, 0, c.FirstTop));
        EXPECT_EQ(m.Vertices[2], osg::Vec3f(-40, 0, c.SecondTop));
    }
}

// A real shape file through its dataset: one point per feature, the object's
// extent that of every coordinate, as ogrinfo reports them.
TEST_F(VectorThemeObject, RefreshFromARealShapeFileEqualsOgrinfo)
{
    if (!kvtest::haveProgram("ogrinfo"))
        GTEST_SKIP() << "ogrinfo is not installed";
    const QString shp = kvtest::sharedTestDataDir() + QStringLiteral("/real/shapefile/coutwildrnp.shp");
    QString out;
    ASSERT_EQ(kvtest::runProgram("ogrinfo", {"-ro", "-so", "-al", shp}, &out), 0) << out.toStdString();
    const QRegularExpressionMatch count = QRegularExpression("Feature Count: (\\d+)").match(out);
    const QRegularExpressionMatch extent =
        QRegularExpression("Extent: \\(([-\\d.]+), ([-\\d.]+)\\) - \\(([-\\d.]+), ([-\\d.]+)\\)").match(out);
    ASSERT_TRUE(count.hasMatch() && extent.hasMatch()) << out.toStdString();

    kvtest::TOwnManagers managers(FTempRoot.path());
    TekKalvoraSourceManager &sources = managers.Sources;
    TekKalvoraDatasetManager &datasets = managers.Datasets;
    auto source = std::make_unique<TekKvSourceFile>();
    source->SetSourceName(QStringLiteral("Files"));
    source->SetSourceType(TekKvSourceType::stFile);
    source->SetSourceSubType(TekKvSourceSubType::sstFileSHP);
    source->SetSource(shp);
    sources.Add(std::move(source));
    auto ds = std::make_unique<TekKvDatasetVectorTheme>();
    ds->SetDatasetName(QStringLiteral("Wilderness"));
    ds->SetSourceName(QStringLiteral("Files"));
    ds->SetExtentIsFixed(true);
    ds->ExtentFixed() = TqmExtent(-180, 180, -90, 90);
    datasets.Add(std::move(ds));

    auto *t = Add<TekKvVectorTheme>();
    t->SetDatasetName(QStringLiteral("Wilderness"));
    t->Set().PointType = pskExtrusionSolid;
    ASSERT_TRUE(t->RefreshData()) << Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(t->ThemeShapeType, TekKvShapeType::stPolygon);
    EXPECT_EQ(t->PointCount(), count.captured(1).toInt());
    EXPECT_EQ(t->FeatureCount(), t->PointCount());
    t->UpdateExtentObject();
    const TqmExtent *e = t->ExtentObject();
    EXPECT_NEAR(e->MinX(), extent.captured(1).toDouble(), 1e-4);
    EXPECT_NEAR(e->MinY(), extent.captured(2).toDouble(), 1e-4);
    EXPECT_NEAR(e->MaxX(), extent.captured(3).toDouble(), 1e-4);
    EXPECT_NEAR(e->MaxY(), extent.captured(4).toDouble(), 1e-4);
    EXPECT_GT(t->FeatureTriangleCount(), 0) << "the polygons are extruded";
}

// Each line feature is drawn while a point of its plan extent (centre or a
// corner) lies in front of the camera nearer than the visible distance; the
// label goes with it, and the mesh draws that feature's triangles only.
TEST_F(VectorThemeObject, DetailPerFeatureByTheNearestReferencePointInFront)
{
    auto *t = Add<TekKvVectorTheme>();
    t->ThemeShapeType = TekKvShapeType::stPolyline;
    t->Set().PointType = pskFreeform;
    t->LabelField = QStringLiteral("ID");
    t->LabelSettings().Visible = true;
    std::vector<TekXYZPoint> points;
    std::vector<TekVectorThemePoint> features;
    ASSERT_TRUE(t->BuildPointsFromLayer(*Layer(), TqmExtent(0, 1e6, 0, 1e6), QStringLiteral("ID"), QString(), nullptr,
                                        points, features));
    t->SetFeatures(std::move(points), std::move(features));
    // A: parts (100,100)-(200,300) and (5000,5000)-(5100,5100), extent
    // 100..5100; B: (9000,9000)-(9100,9000). A has two walls, B one.
    ASSERT_EQ(t->FeatureCount(), 2);
    EXPECT_EQ(t->FeatureTriangleCount(), 6);
    EXPECT_EQ(t->DrawnFeatureTriangleCount(), 0) << "nothing is drawn before a frame decided";
    struct TCase
    {
        const char *Name;
        double CameraE, CameraN, Compass, MaxDist;
        bool A, B;
    };
    const TCase cases[] = {
        // A's corner (100, 100) lies 100 m north of the camera.
        {"near A looking north", 100, 0, 360, 1000, true, false},
        {"near A looking south: all of A behind", 100, 0, 180, 1000, false, false},
        // Only the corner (100, 100) is in front within 150 m (the centre is far).
        {"a corner within the distance", 100, 0, 360, 150, true, false},
        {"the corner just at the distance", 100, 0, 360, 100, false, false},
        // B's corners (9000, 9000) and (9100, 9000) lie east of the camera.
        {"near B looking east", 8900, 9000, 90, 500, false, true},
        {"near B looking west", 8900, 9000, 270, 500, false, false},
        {"both within a long distance", 5050, 4000, 360, 1e5, true, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        t->PointMaxDist = c.MaxDist;
        t->UpdateDetailVisibility(ScenePos(c.CameraE, c.CameraN), c.Compass);
        EXPECT_EQ(t->FeatureDetailVisible(0), c.A);
        EXPECT_EQ(t->FeatureDetailVisible(1), c.B);
        EXPECT_EQ(t->Label(0) != nullptr, c.A) << "the label goes with the detail";
        EXPECT_EQ(t->Label(1) != nullptr, c.B);
        EXPECT_EQ(t->DrawnFeatureTriangleCount(), (c.A ? 4 : 0) + (c.B ? 2 : 0));
    }
    // A refit rebuilds the mesh and keeps what each feature shows.
    t->UpdateGeometry();
    EXPECT_EQ(t->DrawnFeatureTriangleCount(), 6);
    // A hidden feature is never drawn.
    t->Point(1).Visible = false;
    t->UpdateDetailVisibility(ScenePos(5050, 4000), 360);
    EXPECT_TRUE(t->FeatureDetailVisible(0));
    EXPECT_FALSE(t->FeatureDetailVisible(1));
    EXPECT_EQ(t->DrawnFeatureTriangleCount(), 4);
}

// A point picked on the mesh belongs to the drawn feature whose triangle is
// there; a feature left out is never found.
TEST_F(VectorThemeObject, PickedPointFindsTheDrawnFeature)
{
    auto *t = Add<TekKvVectorTheme>();
    t->ThemeShapeType = TekKvShapeType::stPolylineBox;
    t->Set().PointType = pskFreeform;
    t->BoxHorizontal = 5;
    t->BoxUp = 2;
    t->BoxDown = 2;
    std::vector<TekXYZPoint> points;
    std::vector<TekVectorThemePoint> features;
    ASSERT_TRUE(t->BuildPointsFromLayer(*Layer(), TqmExtent(0, 1e6, 0, 1e6), QStringLiteral("ID"), QString(), nullptr,
                                        points, features));
    t->SetFeatures(std::move(points), std::move(features));
    t->PointMaxDist = 1e6;
    t->UpdateDetailVisibility(ScenePos(5050, -1000), 360);
    ASSERT_TRUE(t->FeatureDetailVisible(0) && t->FeatureDetailVisible(1));
    // The top faces of the two beams: the middle of B's beam, a point on A's
    // far part, and a point between them.
    const osg::Vec3d onB = ScenePos(9050, 9000) + osg::Vec3d(0, 2, 0);
    const osg::Vec3d onA = ScenePos(5050, 5050) + osg::Vec3d(0, 2, 0);
    EXPECT_EQ(t->FeatureAt(onB), 1);
    EXPECT_EQ(t->FeatureAt(onA), 0);
    EXPECT_EQ(t->FeatureAt(ScenePos(7000, 7000)), -1);
    EXPECT_EQ(t->FeatureAt(onB + osg::Vec3d(0, 10, 0)), -1) << "above the beam";
    // B left out of the drawing cannot be picked.
    t->PointMaxDist = 1000;
    t->UpdateDetailVisibility(ScenePos(5050, 4500), 360);
    ASSERT_TRUE(t->FeatureDetailVisible(0));
    ASSERT_FALSE(t->FeatureDetailVisible(1));
    EXPECT_EQ(t->FeatureAt(onB), -1);
    EXPECT_EQ(t->FeatureAt(onA), 0);
}

// The information of a feature: name, ID, position, height, the colour value
// in colour-scale mode only, and the scale values of the fields in use.
TEST_F(VectorThemeObject, InformationTextOfAFeature)
{
    auto *t = Add<TekKvVectorTheme>();
    t->SetDisplayName(QStringLiteral("Faults"));
    t->ThemeShapeType = TekKvShapeType::stPolyline;
    t->Set().PointType = pskFreeform;
    t->PointColorField = QStringLiteral("Depth");
    t->PointScaleFieldX = QStringLiteral("Radius");
    t->TekKvXYZPoints::PointScaleX = 2;
    t->TekKvXYZPoints::PointScaleZ = 4;
    std::vector<TekXYZPoint> points;
    std::vector<TekVectorThemePoint> features;
    ASSERT_TRUE(t->BuildPointsFromLayer(*Layer(), TqmExtent(0, 1000, 0, 1000), QStringLiteral("ID"), QString(), nullptr,
                                        points, features));
    points[0].ValueColor = 12.5;
    points[0].ValueScaleX = 3;
    t->SetFeatures(std::move(points), std::move(features));
    struct TCase
    {
        int ColorMode;
        QString Text;
    };
    const QString head = QStringLiteral("Faults\r\rID: A\rX: 150.0\rY: 200.0\rZ: 0.0\rHeight: 0.0");
    const TCase cases[] = {
        {0, head + QStringLiteral("\rColor Value (Depth): 12.5\rX Scale Value (Radius): 3.0")},
        {1, head + QStringLiteral("\rX Scale Value (Radius): 3.0")},
    };
    for (const TCase &c : cases) {
        t->PointColorMode = c.ColorMode;
        EXPECT_EQ(t->PointInfoText(0), c.Text) << c.ColorMode;
    }
}

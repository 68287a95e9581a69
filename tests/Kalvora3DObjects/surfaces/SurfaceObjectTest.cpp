// The surface scene object: its project XML keys, a surface made from a
// Surfer 7 grid written by GDAL (heights checked against gdallocationinfo),
// the caches and the project round trip.
#include "SceneObjectFixtures.h"
#include "TestAnswers.h"
#include "TestUtils.h"
#include "kvBaseProject.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvFilerEditor.h"
#include "kvSource.h"
#include "kvSurface.h"
#include "qmGrid.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The element is attached to ADoc before saving, and the returned QDomElement is a handle on that
// same node, not a copy. Pass a fresh document, since an XML document has a single root element.
QDomElement SavedNode(TekKvSurface &ASurface, QDomDocument &ADoc)
{
    QDomElement node = ADoc.createElement(QStringLiteral("Object"));
    ADoc.appendChild(node);
    ASurface.SaveXML(ADoc, node);
    return node;
}

// A missing child gives a null element whose text is empty, so an absent key and an empty one look
// the same here. Use isNull() on the element where the difference matters.
QString Key(const QDomElement &ANode, const QString &AName)
{
    return ANode.firstChildElement(AName).text();
}

} // namespace

TEST(SurfaceObject, NewSurfaceWritesItsDefaults)
{
    // Declared before the surface so that it is destroyed after it: the surface lives and dies
    // while the fixture still stands.
    scenetest::SceneFixture fx;
    TekKvSurface s;
    EXPECT_EQ(s.DisplayName(), QStringLiteral("New Surface"));
    EXPECT_EQ(s.OwnObjectType(), TekKvObjectType::otSurface);
    EXPECT_EQ(s.MaxCameraDistance(), 1000000);
    QDomDocument doc;
    const QDomElement n = SavedNode(s, doc);
    EXPECT_EQ(Key(n, QStringLiteral("TerrainBitmapMode")), QStringLiteral("2"));
    // Colours are saved as decimal numbers: 8421504 is 0x808080.
    EXPECT_EQ(Key(n, QStringLiteral("BackColor")), QStringLiteral("8421504"));
    EXPECT_EQ(Key(n, QStringLiteral("ResolDataset")), QStringLiteral("1024"));
    EXPECT_EQ(Key(n, QStringLiteral("ResolColorScale")), QStringLiteral("1024"));
    EXPECT_EQ(Key(n, QStringLiteral("ResolColor")), QStringLiteral("512"));
    EXPECT_EQ(Key(n, QStringLiteral("ResolMap")), QStringLiteral("1024"));
    EXPECT_EQ(Key(n, QStringLiteral("ResolSymbols")), QStringLiteral("1024"));
    // The keys are compared as text, so the number of decimals is part of the format: one for the
    // shading vector, two for QualityDistance.
    EXPECT_EQ(Key(n, QStringLiteral("ShadingVectorX")), QStringLiteral("70.0"));
    EXPECT_EQ(Key(n, QStringLiteral("ShadingVectorY")), QStringLiteral("-100.0"));
    EXPECT_EQ(Key(n, QStringLiteral("ShadingVectorZ")), QStringLiteral("-130.0"));
    EXPECT_EQ(Key(n, QStringLiteral("QualityDistance")), QStringLiteral("5000.00"));
    EXPECT_EQ(Key(n, QStringLiteral("MaxCLODTriangles")), QStringLiteral("300000"));
    EXPECT_EQ(Key(n, QStringLiteral("CLODPrecision")), QStringLiteral("50"));
    EXPECT_EQ(Key(n, QStringLiteral("ShadingBrightness")), QStringLiteral("10"));
    const QDomElement attributes = n.firstChildElement(QStringLiteral("Attributes"));
    // A null element also reports no children, so without this check a missing Attributes key
    // would pass the next line.
    ASSERT_FALSE(attributes.isNull());
    EXPECT_FALSE(attributes.hasChildNodes());
    // The keys come in their fixed order.
    QStringList order;
    for (QDomElement e = n.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        order << e.tagName();
    const QStringList expected{QStringLiteral("ColorScale"),        QStringLiteral("Symbols"),
                               QStringLiteral("ColorScaleSubSamp"), QStringLiteral("BackColor"),
                               QStringLiteral("TransparentColor"),  QStringLiteral("ApplyTransparent")};
    // indexOf gives -1 for a missing key, so the position is checked before it is used as the
    // start of the slice. The slice then demands that the six expected keys stand directly after
    // one another, not merely in the right order.
    const int first = int(order.indexOf(QStringLiteral("ColorScale")));
    ASSERT_GE(first, 0);
    EXPECT_EQ(order.mid(first, expected.size()), expected);
    EXPECT_EQ(order.last(), QStringLiteral("AttributeSymbols"));
    EXPECT_LT(order.indexOf(QStringLiteral("EditSettings")), order.indexOf(QStringLiteral("ProLineWidth")));
}

TEST(SurfaceObject, LoadingOlderAndOddProjectKeys)
{
    scenetest::SceneFixture fx;
    // The first two numbers are the input, the other five the resolutions expected after loading.
    // A new surface has 1024, 1024, 512, 1024, 1024, so each row differs from that in one place at
    // most. With mode 0 and size 256 only the dataset resolution becomes 256; with mode 4 the size
    // 2048 changes nothing; with mode 1 the size 0 is ignored and the colour scale stays at 1024.
    struct Case
    {
        int mode, size;
        int dataset, scale, color, map, symbols;
    };
    // "GroundBitmapSize" sets the resolution of the mode just read, none in attribute mode.
    for (const Case &c : {Case{2, 2048, 1024, 1024, 2048, 1024, 1024}, Case{0, 256, 256, 1024, 512, 1024, 1024},
                          Case{4, 2048, 1024, 1024, 512, 1024, 1024}, Case{5, 128, 1024, 1024, 512, 1024, 128},
                          Case{1, 0, 1024, 1024, 512, 1024, 1024}}) {
        SCOPED_TRACE(c.mode);
        QDomDocument doc;
        QDomElement n = doc.createElement(QStringLiteral("Object"));
        doc.appendChild(n);
        auto add = [&](const QString &k, const QString &v) {
            QDomElement e = doc.createElement(k);
            e.appendChild(doc.createTextNode(v));
            n.appendChild(e);
        };
        add(QStringLiteral("TerrainBitmapMode"), QString::number(c.mode));
        add(QStringLiteral("GroundBitmapSize"), QString::number(c.size));
        TekKvSurface s;
        s.LoadXML(doc, n);
        EXPECT_EQ(int(s.SurfaceBitmapMode), c.mode);
        EXPECT_EQ(s.ResolDataset, c.dataset);
        EXPECT_EQ(s.ResolColorScale, c.scale);
        EXPECT_EQ(s.ResolColor, c.color);
        EXPECT_EQ(s.ResolMap, c.map);
        EXPECT_EQ(s.ResolSymbols, c.symbols);
    }
    // Attribute names: an empty name is skipped, a duplicate (any case) kept once;
    // the active name is taken as it stands. Shading needs 4 texture units.
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QStringLiteral(
        "<Object><Shading>true</Shading><Attributes>"
        "<Attribute><SurfaceName>Top</SurfaceName></Attribute><Attribute><SurfaceName></SurfaceName></Attribute>"
        "<Attribute><SurfaceName>TOP</SurfaceName></Attribute><Attribute><SurfaceName>Base</SurfaceName></Attribute>"
        "</Attributes><ActiveAttributeSurfaceName>Gone</ActiveAttributeSurfaceName></Object>")));
    // The same document, which asks for shading, is loaded twice: with 3 units the surface reports
    // no shading, with 8 units further down it does. The unit count is set before each load.
    fx.Global->SetTextureUnits(3);
    TekKvSurface s;
    s.LoadXML(doc, doc.documentElement());
    // Of "Top" and "TOP" the first spelling read is the one kept.
    EXPECT_EQ(s.AttributeSurfaceNames(), QStringList({QStringLiteral("Top"), QStringLiteral("Base")}));
    EXPECT_EQ(s.AttributeSurfaceName(), QStringLiteral("Gone"));
    EXPECT_FALSE(s.Shading());
    // Unlike loading, the setter checks the name against the list: an unknown name clears the
    // active one. The match ignores case but stores the caller's spelling, so "base" is accepted
    // for "Base" and reads back as "base".
    s.SetAttributeSurfaceName(QStringLiteral("nothere"));
    EXPECT_EQ(s.AttributeSurfaceName(), QString());
    s.SetAttributeSurfaceName(QStringLiteral("base"));
    EXPECT_EQ(s.AttributeSurfaceName(), QStringLiteral("base"));
    // Removal ignores case as well, and removing the name in use also clears the active name, so
    // it cannot point at an entry that has left the list.
    s.RemoveAttributeSurfaceName(QStringLiteral("BASE"));
    EXPECT_EQ(s.AttributeSurfaceName(), QString());
    fx.Global->SetTextureUnits(8);
    TekKvSurface shaded;
    shaded.LoadXML(doc, doc.documentElement());
    EXPECT_TRUE(shaded.Shading());
    // Shading settings read back as set.
    shaded.SetShadingSubSampling(3);
    EXPECT_EQ(shaded.ShadingSubSampling(), 3);
    // Zero is a valid value and must not be raised to one.
    shaded.SetShadingSubSampling(0);
    EXPECT_EQ(shaded.ShadingSubSampling(), 0);
    shaded.SetShadingContrast(25.6);
    EXPECT_DOUBLE_EQ(shaded.ShadingContrast(), 25.6);
}

// Fixture for surfaces built from grid files. It sets up a base project and registers its own
// source and dataset managers as the global ones, with the caches in a temporary folder. Members
// are destroyed in reverse order, so both managers go before the folder and the scene they work
// with.
class SurfaceFromGrid : public ::testing::Test
{
protected:
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    QTemporaryDir dir;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;

    void SetUp() override
    {
        // The check comes first, so a machine without the tools skips the test before anything is
        // registered. TearDown still runs after a skip.
        if (!kvtest::haveProgram(QStringLiteral("gdal_translate"))
            || !kvtest::haveProgram(QStringLiteral("gdallocationinfo")))
            GTEST_SKIP() << "GDAL tools are not installed";
        RegisterBaseKvObjectClasses();
        RegisterSurfaceKvObjectClasses();
        RegisterDatasetClasses();
        CreateBaseProject(fx.Scene.get(), true, false, false, false, false, true,
                          TqmExtent(-200000, 200000, -130000, 130000));
        // Cache files go to the temporary folder, which is deleted with the fixture, so no test
        // finds the caches of another.
        datasets.CacheManager()->SetCacheFolder(dir.path());
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
    }
    // The global pointers refer to members of this fixture and must be cleared before those
    // members are destroyed, or they would dangle into the next test.
    void TearDown() override
    {
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
    }
    // A Surfer 7 grid written by GDAL from one of the real grids.
    QString Surfer7(const QString &ARealFile, const QString &AName)
    {
        const QString out = dir.filePath(AName);
        QString log;
        // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void. The
        // path is therefore returned even when the conversion failed, and the caller then meets a
        // file that cannot be read.
        EXPECT_EQ(kvtest::runProgram(QStringLiteral("gdal_translate"),
                                     {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("GS7BG"),
                                      QStringLiteral("/work/shared/testdata/real/") + ARealFile, out},
                                     &log),
                  0)
            << log.toStdString();
        return out;
    }
    // GDAL's value at a map position ("" where it has none).
    QString GdalValue(const QString &AFile, double AX, double AY)
    {
        QString out;
        // Positions are written in fixed notation: by default QString::number keeps six
        // significant digits, which would turn 6200123.5 into 6.20012e+06 and ask for another
        // place. With -geoloc they are map coordinates, not pixel numbers.
        kvtest::runProgram(QStringLiteral("gdallocationinfo"),
                           {QStringLiteral("-valonly"), QStringLiteral("-geoloc"), AFile, QString::number(AX, 'f', 6),
                            QString::number(AY, 'f', 6)},
                           &out);
        return out.trimmed();
    }
    // Every node as GDAL reads it (XYZ lines run from the north row down,
    // west to east), indexed [row from the south][column].
    std::vector<std::vector<double>> GdalNodes(const QString &AFile, int ANx, int ANy)
    {
        const QString out = dir.filePath(QStringLiteral("nodes.xyz"));
        QString log;
        EXPECT_EQ(kvtest::runProgram(QStringLiteral("gdal_translate"),
                                     {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("XYZ"), AFile, out},
                                     &log),
                  0)
            << log.toStdString();
        std::vector<std::vector<double>> v(std::size_t(ANy), std::vector<double>(std::size_t(ANx), 0));
        // Skipping empty parts drops the piece after the last line break, which would otherwise
        // make the count one too high.
        const QStringList lines = QString::fromUtf8(kvtest::readFile(out)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), ANx * ANy);
        for (int k = 0; k < lines.size() && k < ANx * ANy; ++k)
            v[std::size_t(ANy - 1 - k / ANx)][std::size_t(k % ANx)] =
                lines[k].simplified().split(QLatin1Char(' ')).value(2).toDouble();
        return v;
    }
};

TEST_F(SurfaceFromGrid, HeightsAtNodesEqualWhatGdalReads)
{
    const QString file = Surfer7(QStringLiteral("surfer/surfdem.grd"), QStringLiteral("dem.grd"));
    QString error;
    TekKvSurface *s = CreateSurfaceFromGridFile(file, QStringLiteral("DEM"), nullptr, &error);
    ASSERT_NE(s, nullptr) << error.toStdString();
    EXPECT_EQ(s->DisplayName(), QStringLiteral("DEM"));
    EXPECT_TRUE(KvObjectClasses().CanCreate(s->ClassName()));
    const TGrid *g = s->Grid();
    ASSERT_EQ(g->NumNodesX(), 376);
    ASSERT_EQ(g->NumNodesY(), 253);
    // Twenty nodes spread over the grid.
    int checked = 0;
    for (int k = 0; k < 20; ++k) {
        // The steps wrap around the grid and spread the samples: k = 0 gives node (5, 11), k = 10
        // gives (375, 241) in the last column, and k = 11 wraps to (36, 11).
        const int i = (k * 37 + 5) % 376, j = (k * 23 + 11) % 253;
        // A node is the middle of its cell, and GDAL returns the value of the cell holding the
        // position. The middle is the point farthest from the neighbouring cells, so rounding of
        // the coordinates cannot pick the wrong one.
        const double x = g->CellMidX(i), y = g->CellMidY(j);
        const QString gdal = GdalValue(file, x, y);
        // An empty answer would convert to 0 and be compared as if it were a height.
        ASSERT_FALSE(gdal.isEmpty()) << i << "," << j;
        double e = 0;
        ASSERT_TRUE(s->ElevationAt(x, y, e)) << i << "," << j;
        // The tolerance is relative with a small fixed part, which keeps it above zero for heights
        // near 0: a height of 1000 may differ by 0.001001.
        EXPECT_NEAR(e, gdal.toDouble(), std::abs(gdal.toDouble()) * 1e-6 + 1e-6) << i << "," << j;
        ++checked;
    }
    EXPECT_EQ(checked, 20);
    // The surface's extent is the grid's node extent and its terrain is visible.
    EXPECT_DOUBLE_EQ(s->ExtentObject()->MinX(), g->MinX());
    EXPECT_DOUBLE_EQ(s->ExtentObject()->MaxY(), g->MaxY());
    EXPECT_TRUE(s->GLTerrainRenderer()->Visible());
    // The virtual grid is larger than the real one: 512 is a power of two that covers the longer
    // side of 376 nodes, for which 256 would be too few.
    EXPECT_EQ(s->VirtualNodeCount(), 512);
}

TEST_F(SurfaceFromGrid, BlankNodesHaveNoElevationLikeGdalsNoData)
{
    const QString file = Surfer7(QStringLiteral("arcascii/hugo_site.asc"), QStringLiteral("hugo.grd"));
    TekKvSurface *s = CreateSurfaceFromGridFile(file, QString());
    ASSERT_NE(s, nullptr);
    const TGrid *g = s->Grid();
    int blanks = 0, values = 0;
    // One GDAL run reads all nodes here, where GdalValue would start a process for each of them.
    const auto nodes = GdalNodes(file, g->NumNodesX(), g->NumNodesY());
    for (int j = 0; j < g->NumNodesY(); ++j)
        for (int i = 0; i < g->NumNodesX(); ++i) {
            double e = 0;
            const bool has = s->ElevationAt(g->CellMidX(i), g->CellMidY(j), e, false);
            const double gdal = nodes[std::size_t(j)][std::size_t(i)];
            // In this text output a blank node is a number like the others, so it has to be
            // recognised by its value.
            if (TGrid::IsSurferBlankValue(gdal)) {
                EXPECT_FALSE(has) << i << "," << j;
                ++blanks;
            } else {
                EXPECT_TRUE(has) << i << "," << j;
                EXPECT_NEAR(e, gdal, 1e-3) << i << "," << j;
                ++values;
            }
        }
    // Both branches of the loop must have been taken; a grid without blanks, or with nothing else,
    // would otherwise pass without testing half of the rule.
    EXPECT_GT(blanks, 0);
    EXPECT_GT(values, 0);
}

TEST_F(SurfaceFromGrid, UnreadableFileLeavesNothingBehind)
{
    const QString bad = dir.filePath(QStringLiteral("bad.grd"));
    // The text opens with DSRB, the tag of a Surfer 7 grid, so it is the content after the tag
    // that cannot be read.
    ASSERT_TRUE(kvtest::writeFile(bad, "DSRB not really a grid"));
    QString error;
    // A failed creation returns null and fills in the error text, and the checks below demand that
    // neither a surface nor a source remains from the attempt.
    EXPECT_EQ(CreateSurfaceFromGridFile(bad, QStringLiteral("Bad"), nullptr, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(TekKalvoraManager::GetKvObjectsOf<TekKvSurface>().empty());
    EXPECT_EQ(sources.Count(), 0);
}

TEST_F(SurfaceFromGrid, ProjectRoundTripKeepsGridSettingsAndCaches)
{
    const QString file = Surfer7(QStringLiteral("surfer/surfdem.grd"), QStringLiteral("dem.grd"));
    TekKvSurface *s = CreateSurfaceFromGridFile(file, QStringLiteral("Terrain"));
    ASSERT_NE(s, nullptr);
    // Several of these values differ from the defaults of a new surface, such as 256 for 1024 or
    // 1234.5 for 5000, so a setting lost on the way comes back as its default and is noticed.
    s->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmColorScale;
    s->ColorScaleSubSamp = 2;
    // Three different bytes: if red and blue were swapped in the file, this would come back as
    // 0x563412.
    s->Color = 0x123456;
    s->BlankAreaMargin = 2;
    s->Adjustable = false;
    s->ResolColorScale = 256;
    s->ShadingVectorX = 12.5;
    s->SetShadingBrightness(35);
    s->TerrainSettings().QualityDistance = 1234.5;
    s->TerrainSettings().CLODPrecision = 20;
    // The name is added before it is made active, since the setter clears a name that is not in
    // the list.
    s->AddAttributeSurfaceName(QStringLiteral("Base"));
    s->SetAttributeSurfaceName(QStringLiteral("Base"));
    s->EditSettings()->SetValue = 42.25;
    s->UpdateSurfaceBitmap(false);
    const QImage texture = s->CurrentTexture();
    ASSERT_FALSE(texture.isNull());
    std::vector<double> values;
    // The samples are copied out because the surface and its grid are deleted before the
    // comparison.
    for (int k = 0; k < 50; ++k)
        values.push_back(s->Grid()->GetValue((k * 31) % 376, (k * 17) % 253));

    const QString project = dir.filePath(QStringLiteral("surface.kvmod"));
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    ASSERT_TRUE(filer->Save(project, false)) << filer->LastError().toStdString();
    // The scene is emptied after saving, so a surface found later can only come from the project
    // file.
    DeleteAllSceneObjects(fx.Scene.get());
    ASSERT_TRUE(TekKalvoraManager::GetKvObjectsOf<TekKvSurface>().empty());
    // The grid file itself is gone: the surface must come back from its cache.
    QFile::remove(file);
    ASSERT_TRUE(filer->Load(project)) << filer->LastError().toStdString();

    const auto loaded = TekKalvoraManager::GetKvObjectsOf<TekKvSurface>();
    // The next line takes the first element, so the count must hold. On failure the texts
    // collected in answers are printed with it.
    ASSERT_EQ(loaded.size(), 1u) << answers.Texts.join(QLatin1Char('|')).toStdString();
    TekKvSurface *r = loaded[0];
    EXPECT_EQ(r->DisplayName(), QStringLiteral("Terrain"));
    EXPECT_EQ(r->SurfaceBitmapMode, TekKvSurfaceBitmapMode::sbmColorScale);
    EXPECT_EQ(r->ColorScaleSubSamp, 2);
    EXPECT_EQ(r->Color, 0x123456);
    EXPECT_EQ(r->BlankAreaMargin, 2);
    EXPECT_FALSE(r->Adjustable);
    EXPECT_EQ(r->ResolColorScale, 256);
    EXPECT_DOUBLE_EQ(r->ShadingVectorX, 12.5);
    EXPECT_EQ(r->ShadingBrightness(), 35);
    EXPECT_DOUBLE_EQ(r->TerrainSettings().QualityDistance, 1234.5);
    EXPECT_EQ(r->TerrainSettings().CLODPrecision, 20);
    EXPECT_EQ(r->AttributeSurfaceNames(), QStringList({QStringLiteral("Base")}));
    EXPECT_EQ(r->AttributeSurfaceName(), QStringLiteral("Base"));
    EXPECT_DOUBLE_EQ(r->EditSettings()->SetValue, 42.25);
    EXPECT_FALSE(r->GridDatasetName().isEmpty());
    ASSERT_EQ(r->Grid()->NumNodesX(), 376);
    ASSERT_EQ(r->Grid()->NumNodesY(), 253);
    // Exact equality and no tolerance: the cache has to return the values of the grid unchanged.
    for (int k = 0; k < 50; ++k)
        EXPECT_EQ(r->Grid()->GetValue((k * 31) % 376, (k * 17) % 253), values[std::size_t(k)]) << k;
    EXPECT_EQ(r->VirtualNodeCount(), 512);
    // The texture size follows ResolColorScale, set to 256 above, because the surface is in colour
    // scale mode.
    EXPECT_EQ(r->CurrentTexture().size(), QSize(256, 256));
}

// A surface whose refresh found nothing (its source offline) holds an empty
// grid and writes no grid cache: the project still saves and reopens, the
// surface empty, the other objects with it.
TEST_F(SurfaceFromGrid, AnEmptySurfaceDoesNotStopTheProjectFromBeingSaved)
{
    const QString file = Surfer7(QStringLiteral("surfer/surfdem.grd"), QStringLiteral("dem.grd"));
    TekKvSurface *empty = CreateSurfaceFromGridFile(file, QStringLiteral("Offline"));
    TekKvSurface *full = CreateSurfaceFromGridFile(file, QStringLiteral("Terrain"));
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(full, nullptr);
    // Setting no grid does not leave a null pointer: after the reload below, Grid() is still
    // called on this surface and reports itself empty.
    empty->SetGrid(nullptr);
    empty->SaveCache();

    const QString project = dir.filePath(QStringLiteral("offline.kvmod"));
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    ASSERT_TRUE(filer->Save(project, false)) << filer->LastError().toStdString();
    DeleteAllSceneObjects(fx.Scene.get());
    // The grid file still exists at this point, yet the offline surface must come back empty.
    // Loading does not read the source again; RefreshData does, further down.
    ASSERT_TRUE(filer->Load(project)) << filer->LastError().toStdString();
    const auto loaded = TekKalvoraManager::GetKvObjectsOf<TekKvSurface>();
    ASSERT_EQ(loaded.size(), 2u) << answers.Texts.join(QLatin1Char('|')).toStdString();
    // The surfaces are told apart by name, so their order after loading does not matter.
    for (TekKvSurface *r : loaded) {
        if (r->DisplayName() == QStringLiteral("Offline"))
            EXPECT_TRUE(r->Grid()->Empty());
        else
            EXPECT_EQ(r->Grid()->NumNodesX(), 376);
    }
    // Saving again once the surface has its grid back stores the grid.
    for (TekKvSurface *r : loaded)
        if (r->DisplayName() == QStringLiteral("Offline")) {
            ASSERT_TRUE(r->RefreshData());
            EXPECT_EQ(r->Grid()->NumNodesX(), 376);
        }
    ASSERT_TRUE(filer->Save(project, false)) << filer->LastError().toStdString();
    DeleteAllSceneObjects(fx.Scene.get());
    // Removed only after RefreshData has read it. The last load must then take both grids from
    // what the second save stored.
    QFile::remove(file);
    ASSERT_TRUE(filer->Load(project)) << filer->LastError().toStdString();
    // The surfaces are fetched anew, since the pointers in loaded went with the deleted objects.
    for (TekKvSurface *r : TekKalvoraManager::GetKvObjectsOf<TekKvSurface>())
        EXPECT_EQ(r->Grid()->NumNodesX(), 376) << r->DisplayName().toStdString();
}

TEST_F(SurfaceFromGrid, DatasetPictureIsLaidOverTheGridAndKeepsBlackVisible)
{
    // 10 x 10 nodes from 0 to 90; the picture covers the cells (-5 .. 95):
    // its west half red, its east half pure black.
    QString text = QStringLiteral("DSAA\n10 10\n0 90\n0 90\n1 2\n");
    for (int j = 0; j < 10; ++j)
        text += QStringLiteral("1 2 1 2 1 2 1 2 1 2\n");
    const QString gridFile = dir.filePath(QStringLiteral("small.grd"));
    ASSERT_TRUE(kvtest::writeFile(gridFile, text.toLatin1()));
    // RGB32 saved as BMP loses nothing, so the colours can be compared exactly later on.
    QImage picture(100, 100, QImage::Format_RGB32);
    picture.fill(Qt::black);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 50; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    const QString pictureFile = dir.filePath(QStringLiteral("picture.bmp"));
    ASSERT_TRUE(picture.save(pictureFile, "BMP"));
    TekKvSource *src = sources.AddNewSource(TekKvSourceType::stFile);
    ASSERT_NE(src, nullptr);
    src->SetSourceName(QStringLiteral("Picture"));
    src->SetSourceSubType(TekKvSourceSubType::sstFileBMP);
    src->SetSource(pictureFile);
    TekKvDataset *ds = datasets.AddNewDataset(TekKvDatasetType::dstGraphic);
    ASSERT_NE(ds, nullptr);
    ds->SetDatasetName(QStringLiteral("Picture"));
    // The dataset finds its picture through the name of the source, so this must match the name
    // given to src above.
    ds->SetSourceName(QStringLiteral("Picture"));
    // A BMP has no map position of its own, so the dataset supplies it. Ten nodes from 0 to 90 are
    // 10 apart, and half a cell on each side gives -5 to 95; the 100 pixels are then one metre
    // each.
    ds->ExtentFixed() = TqmExtent(-5, 95, -5, 95);
    ds->SetExtentIsFixed(true);

    TekKvSurface *s = CreateSurfaceFromGridFile(gridFile, QStringLiteral("Small"));
    ASSERT_NE(s, nullptr);
    s->SetGraphicDatasetName(QStringLiteral("Picture"));
    s->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmDataset;
    // 128 nodes have 127 gaps of 10 m, which makes 1270 m.
    s->ResolDataset = 1270; // one pixel a metre over the 128-node virtual grid
    s->UpdateSurfaceBitmap(true);
    QImage t = s->CurrentTexture();
    ASSERT_EQ(t.size(), QSize(1270, 1270));
    EXPECT_DOUBLE_EQ(s->GraphicExtent().MinX(), -5);
    // Counts pixels from the south-west corner of the texture, not map coordinates. Image rows run
    // downwards, so y = 45 is row 1224. The mask drops the alpha byte.
    auto at = [&](double x, double y) { return t.pixel(int(x), 1270 - int(y) - 1) & 0xFFFFFF; };
    EXPECT_EQ(at(20, 45), 0xFF0000u); // red
    // Pure black stands for transparent in the texture, so black that belongs to the picture is
    // stored as 0x010000 instead.
    EXPECT_EQ(at(70, 45), 0x010000u); // black drawn visible
    EXPECT_EQ(at(300, 45), 0u);       // beyond the grid: transparent
    // Red made transparent.
    s->TransparentColor = 0x0000FF;
    // The surface keeps red in the low byte, so 0x0000FF is the colour that reads as 0xFF0000 in
    // the QImage.
    s->ApplyTransparent = true;
    s->UpdateSurfaceBitmap(true);
    t = s->CurrentTexture();
    EXPECT_EQ(at(20, 45), 0u);
    EXPECT_EQ(at(70, 45), 0x010000u);
    // A dataset that cannot deliver its picture keeps the texture shown.
    QFile::remove(pictureFile);
    // QImage copies on write, so t keeps the earlier pixels whatever this update does, and the
    // comparison below is a real one.
    s->UpdateSurfaceBitmap(true);
    EXPECT_EQ(s->CurrentTexture(), t);
}

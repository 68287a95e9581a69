// GIS utility routines: addresses, shape file sets, value zones, symbols.
#include "qmColorScale.h"
#include "qmSymbols.h"
#include "qmTatukUtils.h"
#include "qmTypes.h"

#include "kvFormatSettings.h"
#include "kvMapLayer.h"
#include "kvMapLayerGraphic.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>

// Runs the GIS helper routines on small layers, files and grids built inside each test and
// compares the results with values worked out by hand. The tests share no fixture. The program
// format settings are global, so the two zone tests reset them before building any text. Tests
// with a viewer hand it the address of a local layer, so the order in which both are destroyed
// matters. The painting test goes furthest: it draws into an image and reads single pixels back.
TEST(GisUtils, EpsgFromServiceAddress)
{
    // A result of 0 means no usable code: a system outside EPSG, letters instead of a number, or
    // no parameter at all. An empty SRS must not end the search, because the CRS after it still
    // gives 4326.
    const struct
    {
        const char *url;
        int epsg;
    } cases[] = {
        {"http://h/wms?SERVICE=WMS&SRS=EPSG:25832&BBOX=1,2,3,4", 25832},
        {"http://h/wms?service=WMS&crs=EPSG:3006", 3006},
        {"http://h/wms?SRS=CRS:84", 0},
        {"http://h/wms?LAYERS=a", 0},
        {"http://h/wms?SRS=&CRS=EPSG:4326", 4326},
        {"http://h/wms?SRS=EPSG:abc", 0},
        {"not an address", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tatuk_EPSGFromURL(QString::fromLatin1(c.url)), c.epsg) << c.url;
}

TEST(GisUtils, DeleteShapeFilesRemovesTheSetAndNothingElse)
{
    QTemporaryDir dir;
    const QStringList set = {"roads.shp", "roads.shx", "roads.dbf", "roads.prj", "roads.shp.rtree"};
    const QStringList others = {"roads.txt", "roads2.shp", "other.dbf"};
    // The set goes by base name, so naming the .dbf must clear it just as naming the .shp does.
    // The files are made anew each round because the first call deleted them; roads2.shp guards
    // against a match on the mere start of the name.
    for (const char *given : {"roads.shp", "roads.dbf"}) {
        for (const QString &f : set + others) {
            QFile file(dir.filePath(f));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        Tatuk_DeleteShapeFiles(dir.filePath(QString::fromLatin1(given)));
        for (const QString &f : set)
            EXPECT_FALSE(QFile::exists(dir.filePath(f))) << f.toStdString();
        for (const QString &f : others)
            EXPECT_TRUE(QFile::exists(dir.filePath(f))) << f.toStdString();
    }
    Tatuk_DeleteShapeFiles(dir.filePath(QStringLiteral("missing.shp"))); // no error
}

TEST(GisUtils, GreyScaleZonesRunFromBlackToWhiteHighestFirst)
{
    ResetProgramFormatSettings();
    // The expected zone texts contain "16.00", so the decimal separator is fixed here and not left
    // to the locale.
    ProgramFormatSettings().DecimalSeparator = QLatin1Char('.');
    TkvGisLayerPixel layer;
    Tatuk_ApplyGreyScale(&layer, 0, 15);
    const QStringList &z = layer.Params.AltitudeMapZones;
    // One zone per whole value from 0 to 15 gives 16. Grey is value * 255 / 15: 15 gives 255, or
    // 16777215 as a colour, and 1 gives 17, or 17 * 65793 = 1118481. The legend text shows the
    // upper bound of the zone.
    ASSERT_EQ(z.size(), 16);
    EXPECT_EQ(z.first(), QStringLiteral("15,16,16777215,16.00"));
    EXPECT_EQ(z.last(), QStringLiteral("0,1,0,1.00"));
    EXPECT_EQ(z[14], QStringLiteral("1,2,1118481,2.00")); // grey 17

    // Equal bounds leave no range to divide, and the earlier zones are cleared, not kept.
    Tatuk_ApplyGreyScale(&layer, 5, 5);
    EXPECT_TRUE(layer.Params.AltitudeMapZones.isEmpty());
}

TEST(GisUtils, ColorScaleZonesAreSteppedByTheLowerNode)
{
    ResetProgramFormatSettings();
    ProgramFormatSettings().DecimalSeparator = QLatin1Char('.');
    TqmColorScale scale;
    scale.ColorNodes().AddNew(10, 0x0000FF); // red as TColor
    scale.ColorNodes().AddNew(20, 0x00FF00);
    scale.ColorNodes().AddNew(30, 0xFF0000);
    TkvGisLayerPixel layer;
    Tatuk_ApplyColorScale(&layer, &scale);
    const QStringList &z = layer.Params.AltitudeMapZones;
    // Three nodes bound two intervals, and an empty string closes the list. Each interval has the
    // colour of its lower node, so 20 to 30 is 0x00FF00 = 65280 and the colour of node 30 shows up
    // nowhere.
    ASSERT_EQ(z.size(), 3);
    EXPECT_EQ(z[0], QStringLiteral("20,30,65280,20.00 to 30.00"));
    EXPECT_EQ(z[1], QStringLiteral("10,20,255,10.00 to 20.00"));
    EXPECT_EQ(z[2], QString());

    TqmColorScale one;
    one.ColorNodes().AddNew(1, 0);
    Tatuk_ApplyColorScale(&layer, &one);
    EXPECT_EQ(layer.Params.AltitudeMapZones.size(), 3); // unchanged
}

namespace {
TqmSymbol *Sym(const QString &code, int value, TColor color)
{
    // The symbol is not freed here; the callers pass it straight on to TqmSymbols::Add.
    auto *s = new TqmSymbol();
    s->SetCode(code);
    s->SetValue(value);
    s->SetColor(color);
    return s;
}
} // namespace

TEST(GisUtils, SymbolsMatchFieldValuesInCodeEvenWithQuotes)
{
    TkvGisLayerVector layer;
    layer.AddField(QStringLiteral("CODE"), TkvGisFieldType::ftString);
    const QStringList codes = {QStringLiteral("ML"), QStringLiteral("D'S"), QStringLiteral("x' OR '1'='1")};
    for (const QString &c : codes) {
        TkvGisShape *s = layer.CreateShape(TkvGisShapeType::stPolygon);
        s->AddPoint(0, 0);
        s->AddPoint(1, 0);
        s->AddPoint(0, 1);
        layer.SetField(s, QStringLiteral("CODE"), c);
    }
    TqmSymbols symbols;
    symbols.Add(Sym(QStringLiteral("D'S"), 1, 0x0000FF));
    symbols.Add(Sym(QStringLiteral("ML"), 2, 0x00FF00));
    symbols.Add(Sym(QStringLiteral("unused"), 3, 0xFF0000));
    Tatuk_ApplySymbols(&layer, &symbols, QStringLiteral("CODE"), true, false);
    // Sections follow the order of the symbols, not of the shapes: D'S comes first although the
    // first shape holds ML.
    ASSERT_EQ(layer.ParamsList.size(), 2u); // "unused" is left out
    EXPECT_EQ(layer.ParamsList[0].Match, QStringLiteral("D'S"));
    EXPECT_TRUE(layer.ParamsList[0].AreaLegend);
    // The quote-laden code matches only itself, never every shape.
    EXPECT_TRUE(SectionMatches(layer.ParamsList[0], QStringLiteral("D'S")));
    EXPECT_FALSE(SectionMatches(layer.ParamsList[0], QStringLiteral("ML")));
    EXPECT_FALSE(SectionMatches(layer.ParamsList[0], codes[2]));

    TqmSymbols single;
    single.Add(Sym(QStringLiteral("ML"), 2, 0));
    Tatuk_ApplySymbols(&layer, &single, QStringLiteral("CODE"), false, false);
    EXPECT_EQ(layer.ParamsList.size(), 2u); // a single symbol changes nothing

    // Styling survives the configuration text.
    TkvGisLayerVector copy;
    // The copy has no shapes or fields, so what it holds afterwards can only come from the text.
    copy.ApplyConfigText(layer.ConfigText());
    ASSERT_EQ(copy.ParamsList.size(), 2u);
    EXPECT_EQ(copy.ParamsList[0].Match, QStringLiteral("D'S"));
    EXPECT_EQ(copy.ParamsList[1].Color, layer.ParamsList[1].Color);
}

TEST(GisUtils, ShapeToCoordsListOneListPerPart)
{
    TkvGisShape s;
    s.ShapeType = TkvGisShapeType::stPolygon;
    s.AddPart();
    s.AddPoint(1, 2);
    s.AddPoint(3, 4);
    s.AddPart();
    s.AddPart();
    s.AddPoint(5, 6);
    TqmCoordsList list;
    Tatuk_ShapeToCoordsList(&s, list);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0]->Count(), 2);
    // The part without points keeps its own empty list, so the list index stays equal to the part
    // index.
    EXPECT_EQ(list[1]->Count(), 0);
    EXPECT_DOUBLE_EQ(list[2]->GetItem(0)->Easting(), 5);
    EXPECT_DOUBLE_EQ(list[2]->GetItem(0)->Northing(), 6);
}

TEST(GisUtils, SelectionInCircleAndExtentAddsAndNeverRemoves)
{
    TkvGisViewer viewer;
    TkvGisLayerVector layer;
    for (int i = 0; i < 5; ++i) {
        TkvGisShape *s = layer.CreateShape(TkvGisShapeType::stPoint);
        s->AddPoint(i * 10, 0);
    }
    layer.RecalcExtent();
    viewer.Add(&layer);
    layer.Shape(4)->IsSelected = true;
    // The points lie at x = 0, 10, 20, 30 and 40. A radius of 10.5 takes in 0 and 10 without
    // putting a point on the rim.
    Tatuk_SelectShapesInCircle(&viewer, &layer, {0, 0}, 10.5);
    EXPECT_EQ(Tatuk_SelectedShapeCount(&viewer, &layer), 3); // 0, 10 and the old 40
    Tatuk_SelectShapesInExtent(&viewer, &layer, {19, -1, 21, 1});
    EXPECT_EQ(Tatuk_SelectedShapeCount(&viewer, &layer), 4);
    // First means first in the layer: shape 4 was selected earlier, yet shape 0 is returned.
    EXPECT_EQ(Tatuk_FirstSelectedShape(&viewer, &layer), layer.Shape(0));
    EXPECT_EQ(Tatuk_FirstSelectedShape(nullptr, &layer), nullptr);
    // The layer is declared after the viewer and so is destroyed before it; taking it out here
    // keeps the viewer from holding a dead pointer.
    viewer.Remove(&layer);
}

TEST(GisUtils, LegendByShapeTypeAndFilter)
{
    TkvGisLayerVector empty;
    Tatuk_SetLegendByShapeType(&empty);
    EXPECT_FALSE(empty.Params.MarkerShowLegend || empty.Params.LineShowLegend || empty.Params.AreaShowLegend);
    TkvGisLayerVector lines;
    lines.CreateShape(TkvGisShapeType::stArc)->AddPoint(0, 0);
    Tatuk_SetLegendByShapeType(&lines);
    EXPECT_TRUE(lines.Params.LineShowLegend);
    EXPECT_FALSE(lines.Params.AreaShowLegend);

    EXPECT_TRUE(Tatuk_LayerFileFilter().startsWith(
        QStringLiteral("All Supported Formats|*.shp;*.tab;*.bmp;*.jpg;*.tif;*.ecw;*.grd;*.asc;*.dem;*.ddf|")));
    EXPECT_TRUE(Tatuk_LayerFileFilter().endsWith(QStringLiteral("Digital Elevation Model, STDS (*.ddf)|*.ddf")));
    EXPECT_TRUE(Tatuk_LayerFileFilterQt().contains(QStringLiteral("ESRI Shape File (*.shp)")));
}

TEST(GisUtils, LimitBitmapSizeKeepsTheRatio)
{
    const struct
    {
        int w, h, ew, eh;
    } cases[] = {
        {4096, 1024, 2048, 512}, {3000, 3000, 2048, 2048}, {2048, 100, 2048, 100}, {100, 5000, 41, 2048}, {1, 1, 1, 1},
    };
    // The sizes are changed in place, so each case works on copies. For 100 x 5000 the height
    // becomes 2048 and the width 100 * 2048 / 5000 = 40.96, rounded to 41.
    for (const auto &c : cases) {
        int w = c.w, h = c.h;
        TekKvMapLayer::LimitBitmapSize(w, h);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
    }
}

TEST(GisUtils, RasterTabImageIsConfinedToItsFolder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    // The file is closed when the lambda returns, so its text is on disk before it is read. The
    // image itself is not created: the path is judged by its text.
    auto tab = [&](const QString &name, const QString &file, bool raster = true) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("!table\n!version 300\nDefinition Table\n  File \"%1\"\n  Type \"%2\"\n")
                    .arg(file, raster ? QStringLiteral("RASTER") : QStringLiteral("NATIVE"))
                    .toLatin1());
        return path;
    };
    EXPECT_EQ(KvMapRasterTabImage(tab("a.tab", "a.jpg")), QDir(dir.path()).filePath(QStringLiteral("a.jpg")));
    for (const char *bad : {"../a.jpg", "/etc/passwd", "sub/../../x.jpg", "sub\\b.jpg", "C:\\x.jpg", ".."})
        EXPECT_TRUE(KvMapRasterTabImage(tab("b.tab", QString::fromLatin1(bad))).isEmpty()) << bad;
    EXPECT_TRUE(KvMapRasterTabImage(tab("c.tab", "c.jpg", false)).isEmpty());
}

TEST(GisUtils, MarkersAndShapesOfAFewPixelsArePaintedAsTheyLook)
{
    // The layers outlive the viewer that shows them.
    TkvGisLayerVector points, tiny;
    TkvGisViewer viewer;
    viewer.SetSize(200, 100);
    points.Params.MarkerSize = 7;
    points.Params.MarkerColor = QColor(255, 0, 0);
    for (const auto &[x, y] : {std::pair{1000.0, 1000.0}, std::pair{1100.0, 1000.0}}) {
        TkvGisShape *s = points.CreateShape(TkvGisShapeType::stPoint);
        s->AddPart();
        s->AddPoint(x, y);
    }
    points.Shape(1)->IsSelected = true;
    // A polygon of 2 map units: at a zoom of 1 pixel per unit it is a dot.
    tiny.Params.AreaOutlineColor = QColor(0, 0, 255);
    TkvGisShape *p = tiny.CreateShape(TkvGisShapeType::stPolygon);
    p->AddPart();
    for (const auto &[x, y] : {std::pair{1050.0, 1020.0}, std::pair{1052.0, 1020.0}, std::pair{1052.0, 1022.0}})
        p->AddPoint(x, y);
    points.RecalcExtent();
    tiny.RecalcExtent();
    viewer.Add(&points);
    viewer.Add(&tiny);
    // 200 x 100 map units on 200 x 100 pixels give a zoom of 1, on which the pixel offsets below
    // rely.
    viewer.SetVisibleExtent({950, 950, 1150, 1050});
    ASSERT_NEAR(viewer.Zoom(), 1, 1e-9);
    QImage img(200, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter painter(&img);
    viewer.Paint(painter);
    painter.end();
    const auto at = [&](double x, double y, double dx = 0, double dy = 0) {
        const QPointF c = viewer.MapToScreen({x, y});
        return QColor(img.pixel(int(std::floor(c.x() + dx)), int(std::floor(c.y() + dy))));
    };
    // The pixels are read while this table is built, so painting must be over by then. A marker of
    // 7 pixels reaches 3 to each side of its centre: -3 hits its border and -6 the white ground.
    struct Case
    {
        const char *What;
        QColor Seen;
        QColor Wanted;
    } cases[] = {
        {"marker inside", at(1000, 1000), QColor(255, 0, 0)},
        {"marker border", at(1000, 1000, -3, 0), QColor(0, 0, 0)},
        {"beside the marker", at(1000, 1000, -6, 0), QColor(255, 255, 255)},
        {"selected marker", at(1100, 1000), QColor(Qt::cyan)},
        {"tiny polygon", at(1051, 1021), QColor(0, 0, 255)},
        {"beside the polygon", at(1051, 1021, 5, 5), QColor(255, 255, 255)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.Seen.rgb(), c.Wanted.rgb()) << c.What;
}

// Map graticules: where the lines of a spacing fall in an extent (negative
// coordinates and extents without a multiple included), what a draw puts on
// the picture (lines at their pixels, labels on the chosen sides, outside or
// inside the extent, nothing while off), and the settings kept in the map's
// project node across decimal separators.
#include "kvFormatSettings.h"
#include "kvMap.h"
#include "kvMapGraticules.h"
#include "qmXMLUtils.h"
#include "kvCacheManager.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {
// A 600 x 600 picture whose extent of 400 x 400 map units starts 100 pixels in.
struct TGraticulePicture
{
    TqmExtent Extent{1000, 1400, 5000, 5400};
    TkvGraticuleMapping Mapping{900, 5500, 1.0};
    QImage Image{600, 600, QImage::Format_RGB32};

    void Draw(TekKvMapGraticules &AGraticules)
    {
        Image.fill(Qt::white);
        QPainter p(&Image);
        AGraticules.Draw(p, Mapping, Extent);
    }
    bool Dark(int x, int y) const { return qGray(Image.pixel(x, y)) < 128; }
    // Whether any pixel of the rectangle is dark.
    bool Ink(const QRect &ARect) const
    {
        for (int y = ARect.top(); y <= ARect.bottom(); ++y)
            for (int x = ARect.left(); x <= ARect.right(); ++x)
                if (Dark(x, y))
                    return true;
        return false;
    }
};
} // namespace

TEST(MapGraticules, LinesFallOnWholeMultiplesOfTheSpacingInsideTheExtent)
{
    struct TCase
    {
        TqmExtent Extent;
        double Spacing;
        double XMin;
        int XNoLines;
        double YMin;
        int YNoLines;
    };
    const TCase cases[] = {
        {{500000, 500400, 6200000, 6200400}, 100, 500000, 4, 6200000, 4},
        {{-250, 130, -1050, -20}, 100, -200, 3, -1000, 9}, // ceilings towards plus infinity
        {{10, 90, 0, 1000}, 100, 100, -1, 0, 10},          // no multiple in X
        {{1.5, 2.5, 1.5, 2.5}, 1000, 1000, -1, 1000, -1},
    };
    for (const TCase &c : cases) {
        TekKvMapGraticules g;
        g.GratuculeSettings()->Visible = true;
        g.GratuculeSettings()->LineSpacing = c.Spacing;
        QImage img(200, 200, QImage::Format_RGB32);
        QPainter p(&img);
        g.Draw(p, TkvGraticuleMapping{c.Extent.MinX(), c.Extent.MaxY(), 0.1}, c.Extent);
        EXPECT_DOUBLE_EQ(g.XMinCalculated(), c.XMin) << c.Extent.MinX();
        EXPECT_EQ(g.XNoLines(), c.XNoLines) << c.Extent.MinX();
        EXPECT_DOUBLE_EQ(g.YMinCalculated(), c.YMin) << c.Extent.MinY();
        EXPECT_EQ(g.YNoLines(), c.YNoLines) << c.Extent.MinY();
        if (c.XNoLines >= 0)
            EXPECT_DOUBLE_EQ(g.XMaxCalculated(), c.XMin + c.XNoLines * c.Spacing);
    }
}

TEST(MapGraticules, DrawsLinesAtTheirPixelsAndLabelsOnTheChosenSides)
{
    TGraticulePicture pic;
    TekKvMapGraticules g;
    TekKvMapGratuculeSettings &s = *g.GratuculeSettings();
    s.LineSpacing = 100;
    s.PenWidth = 1;

    // Off: nothing at all.
    pic.Draw(g);
    EXPECT_FALSE(pic.Ink(QRect(0, 0, 600, 600)));

    s.Visible = true;
    pic.Draw(g);
    // Easting 1100 at x 200 and northing 5200 at y 300, from edge to edge of the extent only.
    EXPECT_TRUE(pic.Dark(200, 250));
    EXPECT_TRUE(pic.Dark(250, 300));
    EXPECT_TRUE(pic.Dark(100, 150) && pic.Dark(500, 450)); // the extent's own edges are lines
    EXPECT_FALSE(pic.Dark(250, 250));                      // between lines

    // Outside labels stand in the margins of the sides switched on; inside
    // labels leave the margins empty.
    struct TCase
    {
        bool Outside, Left, Rigth, Top, Bottom;
    };
    const QRect left(0, 100, 95, 400), right(505, 100, 95, 400), top(100, 0, 400, 95), bottom(100, 505, 400, 95);
    for (const TCase c : {TCase{true, true, true, true, true}, TCase{true, true, false, false, true},
                          TCase{true, false, true, true, false}, TCase{false, true, true, true, true}}) {
        s.HasLabelPositionOutside = c.Outside;
        s.HasLeftLabels = c.Left;
        s.HasRigthLabels = c.Rigth;
        s.HasTopLabels = c.Top;
        s.HasBottomLabels = c.Bottom;
        pic.Draw(g);
        EXPECT_EQ(pic.Ink(left), c.Outside && c.Left) << c.Outside << c.Left;
        EXPECT_EQ(pic.Ink(right), c.Outside && c.Rigth) << c.Outside << c.Rigth;
        EXPECT_EQ(pic.Ink(top), c.Outside && c.Top) << c.Outside << c.Top;
        EXPECT_EQ(pic.Ink(bottom), c.Outside && c.Bottom) << c.Outside << c.Bottom;
    }
    // Inside labels: text between the lines near the west edge.
    EXPECT_TRUE(pic.Ink(QRect(103, 204, 40, 12)));

    // Lines a few pixels apart carry a label only every few lines.
    s.LineSpacing = 100;
    pic.Draw(g);
    EXPECT_EQ(g.YLabelForEach(), 1);
    s.LineSpacing = 5;
    pic.Draw(g);
    EXPECT_GT(g.YLabelForEach(), 2);
    EXPECT_GT(g.XLabelForEach(), g.YLabelForEach()) << "labels are wider than high";
}

TEST(MapGraticules, LabelTextIsTheValueInGeneralFormBetweenBlanks)
{
    const TScopedDecimalSeparator comma(QLatin1Char(','));
    EXPECT_EQ(TekKvMapGraticules::LabelText(6200000), QStringLiteral(" 6200000 "));
    EXPECT_EQ(TekKvMapGraticules::LabelText(-12.5), QStringLiteral(" -12,5 "));
}

TEST(MapGraticules, SettingsSurviveTheProjectNodeWrittenWithAnotherDecimalSeparator)
{
    QTemporaryDir dir;
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(node);
    {
        const TScopedDecimalSeparator comma(QLatin1Char(','));
        TekKvMap map;
        map.CacheManager()->SetCacheFolder(dir.path());
        TekKvMapGratuculeSettings &s = *map.MapGraticules()->GratuculeSettings();
        s.Visible = true;
        s.FPenColor = QColor(10, 20, 30);
        s.PenWidth = 3;
        s.FontName = QStringLiteral("DejaVu Sans");
        s.FontSize = 11;
        s.FontStyles = TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic};
        s.LineSpacing = 1234.5;
        s.HasWhiteBox = false;
        s.HasLabelPositionOutside = false;
        s.HasRigthLabels = false;
        s.HasTopLabels = false;
        map.SaveXML(doc, node);
    }
    EXPECT_EQ(XMLReadString(node, QStringLiteral("FLineSpacing"), QString()), QStringLiteral("1234,5"));
    // The settings are the map node's last children, in their order.
    QStringList last;
    for (QDomElement e = node.lastChildElement(); !e.isNull() && last.size() < 13; e = e.previousSiblingElement())
        last.prepend(e.tagName());
    EXPECT_EQ(last, (QStringList{"FVisible", "FPenColor", "FPenWidth", "FFontName", "FFontSize", "FFontStyles",
                                 "FLineSpacing", "FHasWhiteBox", "FHasLabelPositionOutside", "FHasRigthLabels",
                                 "FHasLeftLabels", "FHasTopLabels", "FHasBottomLabels"}));

    const TScopedDecimalSeparator dot(QLatin1Char('.'));
    TekKvMap loaded;
    loaded.CacheManager()->SetCacheFolder(dir.path());
    loaded.LoadXML(doc, node);
    const TekKvMapGratuculeSettings &r = *loaded.MapGraticules()->GratuculeSettings();
    EXPECT_TRUE(r.Visible);
    EXPECT_EQ(r.FPenColor, QColor(10, 20, 30));
    EXPECT_EQ(r.PenWidth, 3);
    EXPECT_EQ(r.FontName, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(r.FontSize, 11);
    EXPECT_TRUE(r.FontStyles.contains(TFontStyle::fsBold) && r.FontStyles.contains(TFontStyle::fsItalic));
    EXPECT_FALSE(r.FontStyles.contains(TFontStyle::fsUnderline));
    EXPECT_DOUBLE_EQ(r.LineSpacing, 1234.5);
    EXPECT_FALSE(r.HasWhiteBox);
    EXPECT_FALSE(r.HasLabelPositionOutside);
    EXPECT_FALSE(r.HasRigthLabels);
    EXPECT_TRUE(r.HasLeftLabels);
    EXPECT_FALSE(r.HasTopLabels);
    EXPECT_TRUE(r.HasBottomLabels);

    // A project of a version without graticules keeps the defaults.
    QDomDocument old;
    QDomElement bare = old.createElement(QStringLiteral("Object"));
    old.appendChild(bare);
    TekKvMap fresh;
    fresh.CacheManager()->SetCacheFolder(dir.path());
    fresh.LoadXML(old, bare);
    const TekKvMapGratuculeSettings &d = *fresh.MapGraticules()->GratuculeSettings();
    EXPECT_FALSE(d.Visible);
    EXPECT_DOUBLE_EQ(d.LineSpacing, 1000.0);
    EXPECT_EQ(d.FontName, QStringLiteral("Arial Narrow"));
    EXPECT_TRUE(d.HasWhiteBox && d.HasLabelPositionOutside);
}

TEST(MapExportSize, TheLongerSideGetsTheSizeAndTheOtherRoundsHalvesToEven)
{
    struct TCase
    {
        double Dx, Dy;
        int Size, W, H;
    };
    const TCase cases[] = {
        {2000, 1000, 1024, 1024, 512}, {1000, 3000, 1024, 341, 1024},
        {500, 500, 1024, 1024, 1024},  {1000, 125, 100, 100, 12}, // 12.5 rounds to 12
        {1000, 135, 100, 100, 14},                                // 13.5 rounds to 14
        {1, 1000, 100, 1, 100},                                   // never below one pixel
    };
    for (const TCase &c : cases) {
        int w = 0, h = 0;
        TekKvMap::ExportBitmapSize(c.Dx, c.Dy, c.Size, w, h);
        EXPECT_EQ(w, c.W) << c.Dx << "x" << c.Dy;
        EXPECT_EQ(h, c.H) << c.Dx << "x" << c.Dy;
    }
}

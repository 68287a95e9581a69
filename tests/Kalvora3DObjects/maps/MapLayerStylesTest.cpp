// What a vector layer's styling draws: points coloured by the value of a
// field in zones, points drawn as pie charts of fields, and labels of a field
// beside points and along lines, none covering another.
#include "kvGis.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// A picture of the layer on white at one pixel per map unit, map (0, 0) at
// the bottom left of a 200 x 200 canvas.
QImage StylesPaint(TkvGisLayerVector &ALayer)
{
    ALayer.RecalcExtent();
    TkvGisViewer viewer;
    viewer.SetSize(200, 200);
    viewer.Add(&ALayer);
    viewer.SetVisibleExtent({0, 0, 200, 200});
    QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter painter(&img);
    viewer.Paint(painter);
    painter.end();
    viewer.Remove(&ALayer);
    return img.convertToFormat(QImage::Format_RGB32);
}

TkvGisShape *StylesPoint(TkvGisLayerVector &ALayer, double AX, double AY)
{
    TkvGisShape *s = ALayer.CreateShape(TkvGisShapeType::stPoint);
    s->AddPart();
    s->AddPoint(AX, AY);
    return s;
}

// The pixel of map position (AX, AY) moved by (ADx, ADy) pixels.
QColor StylesPixel(const QImage &AImage, double AX, double AY, int ADx = 0, int ADy = 0)
{
    return AImage.pixelColor(int(std::floor(AX)) + ADx, int(std::floor(200 - AY)) + ADy);
}

// The box of the pixels that are mostly green: the labels of these tests
// (markers are red with black borders, the ground white).
QRect StylesGreenBox(const QImage &AImage, int *ACount = nullptr)
{
    QRect box;
    int n = 0;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x) {
            const QColor c = AImage.pixelColor(x, y);
            if (c.green() > 110 && c.red() < 110 && c.blue() < 110) {
                box |= QRect(x, y, 1, 1);
                ++n;
            }
        }
    if (ACount)
        *ACount = n;
    return box;
}

} // namespace

// The facade's value colours of a point set: five zones from 0.5 to 9.5
// between a light and a dark colour, the default colour outside.
TEST(MapLayerStyles, ValueColoursPaintEachPointInTheColourOfItsZone)
{
    TkvGisLayerVector layer;
    layer.AddField(QStringLiteral("ValueColor"), TkvGisFieldType::ftFloat);
    layer.Params.MarkerSize = 7;
    layer.Params.MarkerColor = QColor(0, 120, 215);
    layer.Params.RenderExpression = QStringLiteral("ValueColor");
    layer.Params.RenderZones = 5;
    layer.Params.RenderDefaultColor = QColor(225, 225, 191);
    layer.Params.RenderStartColor = QColor(255, 255, 191);
    layer.Params.RenderEndColor = QColor(99, 52, 52);
    layer.Params.RenderMin = 0.5;
    layer.Params.RenderMax = 9.5;
    struct Case
    {
        const char *What;
        QVariant Value;
        QColor Wanted;
    } cases[] = {
        {"the lowest value: the first zone", 0.5, QColor(255, 255, 191)},
        {"second zone", 2.5, QColor(216, 204, 156)},
        {"middle zone", 5.0, QColor(177, 154, 122)},
        {"the highest value: the last zone", 9.5, QColor(99, 52, 52)},
        {"below the range", 0.4, QColor(225, 225, 191)},
        {"above the range", 10.0, QColor(225, 225, 191)},
        {"no value", QVariant(), QColor(225, 225, 191)},
    };
    double x = 15;
    for (const Case &c : cases) {
        TkvGisShape *s = StylesPoint(layer, x, 100);
        if (c.Value.isValid())
            layer.SetField(s, QStringLiteral("ValueColor"), c.Value);
        x += 25;
    }
    const QImage img = StylesPaint(layer);
    x = 15;
    for (const Case &c : cases) {
        EXPECT_EQ(StylesPixel(img, x, 100).rgb(), c.Wanted.rgb())
            << c.What << ": " << StylesPixel(img, x, 100).name().toStdString();
        x += 25;
    }
    // Without the expression the points keep the marker colour.
    layer.Params.RenderExpression.clear();
    EXPECT_EQ(StylesPixel(StylesPaint(layer), 15, 100).rgb(), QColor(0, 120, 215).rgb());
}

// Pie charts of two fields ("::" and the fields, as the themes' facade sets
// them): each point a pie whose slices, clockwise from the top, take the
// share of each field; a point whose fields hold nothing keeps its marker.
TEST(MapLayerStyles, PieChartsShowTheShareOfEachField)
{
    TkvGisLayerVector layer;
    layer.AddField(QStringLiteral("N_AQUIFER"), TkvGisFieldType::ftNumber);
    layer.AddField(QStringLiteral("AQUIFER"), TkvGisFieldType::ftNumber);
    layer.Params.MarkerSize = 7;
    layer.Params.MarkerColor = QColor(255, 0, 0);
    layer.Params.ChartRender = QStringLiteral("::N_AQUIFER:AQUIFER");
    layer.Params.ChartValues = layer.Params.ChartRender;
    const QColor first = KvGisChartColor(0), second = KvGisChartColor(1);
    ASSERT_NE(first, second);
    const QColor white(Qt::white), red(255, 0, 0);
    struct Case
    {
        const char *What;
        int N, A;
        // Seen 5 pixels up right, down right, down left and up left of the point.
        QColor UpRight, DownRight, DownLeft, UpLeft;
    } cases[] = {
        {"one in four: the first quarter", 1, 3, first, second, second, second},
        {"half and half: the right half", 2, 2, first, first, second, second},
        {"three in four", 3, 1, first, first, first, second},
        {"one field only", 0, 2, second, second, second, second},
        {"nothing: the marker", 0, 0, white, white, white, white},
    };
    double x = 20;
    for (const Case &c : cases) {
        TkvGisShape *s = StylesPoint(layer, x, 100);
        layer.SetField(s, QStringLiteral("N_AQUIFER"), c.N);
        layer.SetField(s, QStringLiteral("AQUIFER"), c.A);
        x += 40;
    }
    const QImage img = StylesPaint(layer);
    x = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(StylesPixel(img, x, 100, 5, -5).rgb(), c.UpRight.rgb());
        EXPECT_EQ(StylesPixel(img, x, 100, 5, 5).rgb(), c.DownRight.rgb());
        EXPECT_EQ(StylesPixel(img, x, 100, -5, 5).rgb(), c.DownLeft.rgb());
        EXPECT_EQ(StylesPixel(img, x, 100, -5, -5).rgb(), c.UpLeft.rgb());
        // The pie is wider than the marker and ends at its rim.
        EXPECT_EQ(StylesPixel(img, x, 100, 0, -14).rgb(), white.rgb());
        if (c.N + c.A == 0)
            EXPECT_EQ(StylesPixel(img, x, 100).rgb(), red.rgb());
        x += 40;
    }
}

// A label stands where its position puts it against its point: above, beside
// or below, to the left, in the middle or to the right; without a position
// above to the right.
TEST(MapLayerStyles, PointLabelsStandWhereTheirPositionPutsThem)
{
    using P = TkvGisLabelPosition;
    struct Case
    {
        const char *What;
        unsigned Positions;
        // -1 wholly left of / above the point, 0 across it, 1 wholly right of / below it.
        int Across, Down;
    } cases[] = {
        {"up left", KvGisLabelPositionBit(P::lpUpLeft), -1, -1},
        {"up center", KvGisLabelPositionBit(P::lpUpCenter), 0, -1},
        {"up right", KvGisLabelPositionBit(P::lpUpRight), 1, -1},
        {"middle left", KvGisLabelPositionBit(P::lpMiddleLeft), -1, 0},
        {"middle center", KvGisLabelPositionBit(P::lpMiddleCenter), 0, 0},
        {"middle right", KvGisLabelPositionBit(P::lpMiddleRight), 1, 0},
        {"down left", KvGisLabelPositionBit(P::lpDownLeft), -1, 1},
        {"down center", KvGisLabelPositionBit(P::lpDownCenter), 0, 1},
        {"down right", KvGisLabelPositionBit(P::lpDownRight), 1, 1},
        {"no position", 0, 1, -1},
        {"the first of two", KvGisLabelPositionBit(P::lpMiddleLeft) | KvGisLabelPositionBit(P::lpDownRight), -1, 0},
    };
    const auto side = [](int ALow, int AHigh, int AAt) { return AHigh < AAt ? -1 : ALow > AAt ? 1 : 0; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        TkvGisLayerVector layer;
        layer.AddField(QStringLiteral("NAME"), TkvGisFieldType::ftString, 256);
        layer.Params.MarkerSize = 5;
        layer.Params.LabelField = QStringLiteral("NAME");
        layer.Params.LabelColor = QColor(0, 160, 0);
        layer.Params.LabelPositions = c.Positions;
        layer.SetField(StylesPoint(layer, 100, 100), QStringLiteral("NAME"), QStringLiteral("W12"));
        const QRect box = StylesGreenBox(StylesPaint(layer));
        ASSERT_FALSE(box.isEmpty()) << "no label";
        EXPECT_EQ(side(box.left(), box.right(), 100), c.Across) << box.left() << ".." << box.right();
        EXPECT_EQ(side(box.top(), box.bottom(), 100), c.Down) << box.top() << ".." << box.bottom();
    }
    // A layer without the label field draws no label.
    TkvGisLayerVector plain;
    plain.AddField(QStringLiteral("NAME"), TkvGisFieldType::ftString, 256);
    plain.Params.LabelColor = QColor(0, 160, 0);
    plain.SetField(StylesPoint(plain, 100, 100), QStringLiteral("NAME"), QStringLiteral("W12"));
    EXPECT_TRUE(StylesGreenBox(StylesPaint(plain)).isEmpty());
}

// A label that would cover one drawn before is left out; apart, both are drawn.
TEST(MapLayerStyles, ALabelThatWouldCoverAnotherIsLeftOut)
{
    const auto paint = [](double ASecondX, const QString &ASecondText) {
        TkvGisLayerVector layer;
        layer.AddField(QStringLiteral("NAME"), TkvGisFieldType::ftString, 256);
        layer.Params.MarkerSize = 3;
        layer.Params.LabelField = QStringLiteral("NAME");
        layer.Params.LabelColor = QColor(0, 160, 0);
        layer.SetField(StylesPoint(layer, 40, 100), QStringLiteral("NAME"), QStringLiteral("AAAA"));
        layer.SetField(StylesPoint(layer, ASecondX, 102), QStringLiteral("NAME"), ASecondText);
        return StylesPaint(layer);
    };
    int one = 0, both = 0;
    StylesGreenBox(paint(44, QString()), &one);
    ASSERT_GT(one, 0);
    EXPECT_EQ(paint(44, QStringLiteral("WWWW")), paint(44, QString())) << "the second label covers the first";
    StylesGreenBox(paint(140, QStringLiteral("AAAA")), &both);
    EXPECT_EQ(both, 2 * one);
}

// Following the line, a line's label is written along it at the middle of its
// length; lying flat, a long label on a slanting line stands off it.
TEST(MapLayerStyles, LineLabelsFollowTheirLine)
{
    for (const bool follow : {true, false}) {
        SCOPED_TRACE(follow ? "along the line" : "flat");
        TkvGisLayerVector layer;
        layer.AddField(QStringLiteral("ID"), TkvGisFieldType::ftString, 256);
        layer.Params.LineColor = QColor(0, 0, 160);
        layer.Params.LabelField = QStringLiteral("ID");
        layer.Params.LabelColor = QColor(0, 160, 0);
        layer.Params.LabelPositions = KvGisLabelPositionBit(TkvGisLabelPosition::lpMiddleCenter);
        layer.Params.LabelFollowLine = follow;
        TkvGisShape *s = layer.CreateShape(TkvGisShapeType::stArc);
        s->AddPart();
        // A bent line: its middle lies on the longer, slanting part.
        s->AddPoint(10, 30);
        s->AddPoint(30, 30);
        s->AddPoint(190, 190);
        layer.SetField(s, QStringLiteral("ID"), QStringLiteral("PROFILE NORTH EAST"));
        const QImage img = StylesPaint(layer);
        double length = 20 + std::hypot(160, 160), t = length / 2 - 20;
        const QPointF mid(30 + t / std::sqrt(2.0), 200 - (30 + t / std::sqrt(2.0)));
        const QPointF along(1 / std::sqrt(2.0), -1 / std::sqrt(2.0));
        double farOff = 0, lo = 1e9, hi = -1e9;
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (!(c.green() > 110 && c.red() < 110 && c.blue() < 110))
                    continue;
                ++n;
                const QPointF d = QPointF(x + 0.5, y + 0.5) - mid;
                const double a = d.x() * along.x() + d.y() * along.y();
                lo = std::min(lo, a);
                hi = std::max(hi, a);
                farOff = std::max(farOff, std::abs(d.x() * along.y() - d.y() * along.x()));
            }
        ASSERT_GT(n, 0);
        const double h = QFontMetricsF(QFont()).height();
        if (follow) {
            EXPECT_LE(farOff, h);
            EXPECT_LT(std::abs(hi + lo), h) << "in the middle of the line's length";
        } else {
            EXPECT_GT(farOff, 2 * h);
        }
    }
}

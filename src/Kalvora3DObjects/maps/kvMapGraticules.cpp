/*
 * Draws a square coordinate grid with edge labels onto a painter and keeps its settings in the
 * map's XML node. DrawOnGIS turns the viewer's visible extent and zoom into a mapping and hands it
 * to Draw, which works with whatever mapping it is given. Draw first sets up the font, then
 * derives line ranges and label strides from the font's measures, and only then paints. The
 * results stay in the member fields, so the accessors report the last draw that got past the
 * opening checks.
 */
#include "kvMapGraticules.h"

#include "kvColor.h"
#include "kvFormatSettings.h"
#include "kvGis.h"
#include "qmXMLUtils.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

TekKvMapGraticules::TekKvMapGraticules() : FGratuculeSettings(std::make_unique<TekKvMapGratuculeSettings>()) {}

TekKvMapGraticules::~TekKvMapGraticules() = default;

// The blanks count in every measured width, so they also give the white box its side margins.
QString TekKvMapGraticules::LabelText(double AValue)
{
    return QLatin1Char(' ') + FloatToStrGeneral(AValue) + QLatin1Char(' ');
}

// The child names must match those in LoadXML letter for letter, odd spellings included, or saved
// settings would silently fall back to the current values.
void TekKvMapGraticules::SaveXML(QDomDocument &, QDomElement MapNode) const
{
    const TekKvMapGratuculeSettings &s = *FGratuculeSettings;
    XMLWriteBool(MapNode, QStringLiteral("FVisible"), s.Visible);
    XMLWriteInteger(MapNode, QStringLiteral("FPenColor"), static_cast<int>(kv::fromQColor(s.FPenColor)));
    XMLWriteInteger(MapNode, QStringLiteral("FPenWidth"), s.PenWidth);
    XMLWriteString(MapNode, QStringLiteral("FFontName"), s.FontName);
    XMLWriteInteger(MapNode, QStringLiteral("FFontSize"), s.FontSize);
    XMLWriteFontStyle(MapNode, QStringLiteral("FFontStyles"), s.FontStyles);
    XMLWriteFloat(MapNode, QStringLiteral("FLineSpacing"), s.LineSpacing);
    XMLWriteBool(MapNode, QStringLiteral("FHasWhiteBox"), s.HasWhiteBox);
    XMLWriteBool(MapNode, QStringLiteral("FHasLabelPositionOutside"), s.HasLabelPositionOutside);
    XMLWriteBool(MapNode, QStringLiteral("FHasRigthLabels"), s.HasRigthLabels);
    XMLWriteBool(MapNode, QStringLiteral("FHasLeftLabels"), s.HasLeftLabels);
    XMLWriteBool(MapNode, QStringLiteral("FHasTopLabels"), s.HasTopLabels);
    XMLWriteBool(MapNode, QStringLiteral("FHasBottomLabels"), s.HasBottomLabels);
}

// Nothing is range-checked here. Draw copes with odd values itself: it raises pen width and font
// size to at least 1 and draws nothing for an unusable spacing.
void TekKvMapGraticules::LoadXML(const QDomDocument &, const QDomElement &MapNode, QChar AXMLDecimalSep)
{
    TekKvMapGratuculeSettings &s = *FGratuculeSettings;
    s.Visible = XMLReadBool(MapNode, QStringLiteral("FVisible"), s.Visible);
    s.FPenColor = kv::toQColor(static_cast<TColor>(
        XMLReadInteger(MapNode, QStringLiteral("FPenColor"), static_cast<int>(kv::fromQColor(s.FPenColor)))));
    s.PenWidth = XMLReadInteger(MapNode, QStringLiteral("FPenWidth"), s.PenWidth);
    s.FontName = XMLReadString(MapNode, QStringLiteral("FFontName"), s.FontName);
    s.FontSize = XMLReadInteger(MapNode, QStringLiteral("FFontSize"), s.FontSize);
    XMLReadFontStyle(MapNode, QStringLiteral("FFontStyles"), s.FontStyles);
    s.LineSpacing = XMLReadFloat(MapNode, QStringLiteral("FLineSpacing"), s.LineSpacing, AXMLDecimalSep);
    s.HasWhiteBox = XMLReadBool(MapNode, QStringLiteral("FHasWhiteBox"), s.HasWhiteBox);
    s.HasLabelPositionOutside =
        XMLReadBool(MapNode, QStringLiteral("FHasLabelPositionOutside"), s.HasLabelPositionOutside);
    s.HasRigthLabels = XMLReadBool(MapNode, QStringLiteral("FHasRigthLabels"), s.HasRigthLabels);
    s.HasLeftLabels = XMLReadBool(MapNode, QStringLiteral("FHasLeftLabels"), s.HasLeftLabels);
    s.HasTopLabels = XMLReadBool(MapNode, QStringLiteral("FHasTopLabels"), s.HasTopLabels);
    s.HasBottomLabels = XMLReadBool(MapNode, QStringLiteral("FHasBottomLabels"), s.HasBottomLabels);
}

void TekKvMapGraticules::DrawOnGIS(QPainter &APainter, const TkvGisViewer &AGIS, const TqmExtent &AExtent)
{
    // Zoom multiplies every coordinate difference, so zero would collapse the grid to a single
    // pixel and a negative value would mirror it.
    if (!FGratuculeSettings->Visible || AGIS.Zoom() <= 0)
        return;
    // The upper left corner of the visible extent becomes pixel (0, 0).
    const TkvGisExtent v = AGIS.VisibleExtent();
    Draw(APainter, TkvGraticuleMapping{v.XMin, v.YMax, AGIS.Zoom()}, AExtent);
}

void TekKvMapGraticules::Draw(QPainter &APainter, const TkvGraticuleMapping &Scr, const TqmExtent &AExtent)
{
    const TekKvMapGratuculeSettings &st = *FGratuculeSettings;
    const double s = st.LineSpacing;
    // Written as a negation so that NaN is refused too. The spacing is a divisor below, so zero
    // must not get past this line.
    if (!st.Visible || !(s > 0) || !std::isfinite(s))
        return;
    FGraticulesExtent = AExtent;
    const double minX = AExtent.MinX(), maxX = AExtent.MaxX(), minY = AExtent.MinY(), maxY = AExtent.MaxY();

    // 1. The canvas.
    APainter.save();
    // The default size of 8 points becomes 8 * 96 / 72 = 10.67, rounded to 11 pixels.
    QFont font(st.FontName);
    // Pixels at 96 per inch, so a page scaled to the viewer's pixels shows
    // the labels at the size they have on screen.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(st.FontSize * 96.0 / 72.0))));
    SetFontStyles(font, st.FontStyles);
    APainter.setFont(font);
    // The flat cap ends a thick line exactly at the extent's edge instead of half a pen width
    // beyond it.
    const QPen linePen(QBrush(st.FPenColor), std::max(1, st.PenWidth), Qt::SolidLine, Qt::FlatCap);
    const QPen textPen(st.FFontColor);
    APainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    APainter.setBrush(Qt::NoBrush);
    // Taken after setFont, because all label widths, heights and strides below rest on these
    // metrics.
    const QFontMetrics fm = APainter.fontMetrics();
    // The position is the upper left corner of the text box, not the baseline. The white box
    // covers whatever was painted there before.
    auto textOut = [&](int x, int y, const QString &AText) {
        const QRect box(x, y, fm.horizontalAdvance(AText), fm.height());
        if (st.HasWhiteBox)
            APainter.fillRect(box, Qt::white);
        APainter.setPen(textPen);
        APainter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, AText);
    };
    // The pen is set for each line because textOut leaves the text pen in the painter.
    auto drawLine = [&](const QPoint &a, const QPoint &b) {
        APainter.setPen(linePen);
        APainter.drawLine(a, b);
    };

    // 2. Northing lines.
    FLabelOffsetPixels = fm.horizontalAdvance(QStringLiteral("10"));
    // The first multiple of the spacing at or above the lower edge. With minY 1250, maxY 4800 and
    // spacing 1000 it is 2000; the next line gives trunc(2.8) = 2, so lines run at 2000, 3000 and
    // 4000.
    FYMinCalculated = std::ceil(minY / s) * s;
    // This is the index of the last line, not a count: 0 means one line, and -1 means that no
    // multiple falls inside the extent, so the drawing loop does not run.
    FYNoLines = FYMinCalculated > maxY ? -1 : static_cast<int>(std::trunc((maxY - FYMinCalculated) / s));
    FYMaxCalculated = FYMinCalculated + FYNoLines * s;
    // Pixel rows grow downwards, so the lower northing is the minuend to get a positive distance.
    FYLineDistancePixels = Scr(minX, minY).y() - Scr(minX, minY + s).y();

    // 3. Label measures.
    FLabelTextWidth = fm.horizontalAdvance(LabelText(FYMaxCalculated));
    FLabelTextHeigth = fm.height();
    FYLabelForEach = FYLineDistancePixels > 0 ? (FLabelTextHeigth + 10) / FYLineDistancePixels + 1 : 1;

    // 4. Easting lines.
    FXMinCalculated = std::ceil(minX / s) * s;
    FXNoLines = FXMinCalculated > maxX ? -1 : static_cast<int>(std::trunc((maxX - FXMinCalculated) / s));
    FXMaxCalculated = FXMinCalculated + FXNoLines * s;
    FXLineDistancePixels = Scr(minX + s, minY).x() - Scr(minX, minY).x();
    // Uses the width of the last northing label, so the label measures must come first.
    FXLabelForEach = FXLineDistancePixels > 0 ? (FLabelTextWidth + 10) / FXLineDistancePixels + 1 : 1;

    // 5. The extent's edges on screen.
    FExtentXMaxScreenPos = Scr(maxX, maxY).x();
    // The southern edge has the largest pixel row, hence minY for the maximum.
    FExtentYMaxScreenPos = Scr(maxX, minY).y();
    FExtentYMinScreenPos = Scr(minX, maxY).y();

    const int H = FLabelTextHeigth;
    const bool outside = st.HasLabelPositionOutside;
    // 6. Northing lines with their right and left labels.
    for (int i = 0; i <= FYNoLines; ++i) {
        // Computed from the index rather than by repeated addition, so rounding errors do not
        // build up.
        const double n = FYMinCalculated + i * s;
        const QPoint L = Scr(minX, n), R = Scr(maxX, n);
        drawLine(L, R);
        if (i % FYLabelForEach != 0)
            continue;
        const QString text = LabelText(n);
        const int w = fm.horizontalAdvance(text);
        // An inside label needs more than two text heights to both the upper and lower edge, which
        // keeps it clear of the corner labels.
        auto insideFits = [&](int y) { return 2 * H < FExtentYMaxScreenPos - y && y - FExtentYMinScreenPos > 2 * H; };
        if (st.HasRigthLabels) {
            if (outside)
                textOut(R.x() + FLabelOffsetPixels, R.y() - H / 2, text);
            else if (insideFits(R.y() + H / 4))
                textOut(R.x() - w - 3, R.y() + H / 4, text);
        }
        // Outside labels start at one common column, set by the shared label width. R.y() serves
        // here as well, since both ends of the line have the same northing.
        if (st.HasLeftLabels) {
            if (outside)
                textOut(L.x() - FLabelTextWidth - FLabelOffsetPixels, R.y() - H / 2, text);
            else if (insideFits(R.y() + H / 4))
                textOut(L.x() + 3, R.y() + H / 4, text);
        }
    }
    // 7. Easting lines with their bottom and top labels.
    for (int i = 0; i <= FXNoLines; ++i) {
        const double e = FXMinCalculated + i * s;
        const QPoint B = Scr(e, minY), T = Scr(e, maxY);
        drawLine(B, T);
        if (i % FXLabelForEach != 0)
            continue;
        const QString text = LabelText(e);
        const int w = fm.horizontalAdvance(text);
        // Outside, the text is centred on the line. Inside, it stands to the right of the line and
        // is dropped if it would reach past the extent's right edge.
        if (st.HasBottomLabels) {
            if (outside)
                textOut(B.x() - w / 2, B.y() + H / 2, text);
            else if (w < FExtentXMaxScreenPos - (B.x() + 3))
                textOut(B.x() + 3, B.y() - static_cast<int>(1.25 * H), text);
        }
        if (st.HasTopLabels) {
            if (outside)
                textOut(B.x() - w / 2, T.y() - static_cast<int>(1.5 * H), text);
            else if (w < FExtentXMaxScreenPos - (B.x() + 3))
                textOut(B.x() + 3, T.y() + H / 4, text);
        }
    }
    APainter.restore();
}

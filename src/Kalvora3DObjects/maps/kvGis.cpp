/*
 * Tests the geometry of shapes, converts coordinates between EPSG systems, writes and reads a
 * layer's styling as text, and names world files. The hit tests on shapes first compare extents,
 * then walk each part's segments through two small helpers and an even-odd polygon test, so a
 * shape's part starts, points and extent must agree. Coordinate systems are looked up through
 * GDAL's OGR classes and PROJ, and a transform between two of them is kept as an opaque handle
 * whose absence means that coordinates pass unchanged. The styling text is written and parsed with
 * the same keys, so a key changed on one side must change on the other.
 */
#include "kvGis.h"

#include <ogr_spatialref.h>
#include <proj.h>

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <mutex>

// ---- shapes -----------------------------------------------------------------

int TkvGisShape::PartSize(int part) const
{
    const int start = PartStarts[part];
    // A part ends where the next one starts, and the last part ends with the points. With
    // PartStarts {0, 4} and 7 points the sizes are 4 and 3.
    const int end = part + 1 < PartCount() ? PartStarts[part + 1] : static_cast<int>(Points.size());
    return end - start;
}

// Appends to the last part, opening the first one when there is none, so that no point lies
// outside a part. The extent grows along with the points and needs no recalculation here.
void TkvGisShape::AddPoint(double x, double y)
{
    if (PartStarts.empty())
        AddPart();
    Points.push_back({x, y});
    Extent.Include(x, y);
}

// Include can only widen an extent, so it restarts from the inverted empty one. Code that moves or
// removes entries of Points directly must call this, because the hit tests reject shapes by Extent
// before they look at any point.
void TkvGisShape::RecalcExtent()
{
    Extent = TkvGisExtent::Empty();
    for (const TkvGisPoint &p : Points)
        Extent.Include(p.X, p.Y);
}

namespace {

// Keeps the range t0..t1 of the segment still inside the rectangle and narrows it at each of the
// four sides; touching a side counts as a hit. For (-5,5) to (5,5) against 0..10 in both
// directions, the left side raises t0 to 0.5, the right side gives 1.5 and leaves t1 at 1, so the
// segment hits.
bool SegmentHitsRect(double x0, double y0, double x1, double y1, const TkvGisExtent &r)
{
    // Liang-Barsky clipping: does any part of the segment lie in the rectangle?
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - r.XMin, r.XMax - x0, y0 - r.YMin, r.YMax - y0};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side: it is either wholly beyond it or not limited by
        // it. This also keeps the division below from dividing by zero, and lets a segment of zero
        // length be tested as a point.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
        } else {
            const double t = q[i] / p[i];
            // A negative p means that the segment enters across this side, which can only raise
            // t0; a positive one means that it leaves, which can only lower t1. Once the entry
            // would lie after the exit, nothing is left inside.
            if (p[i] < 0) {
                if (t > t1)
                    return false;
                if (t > t0)
                    t0 = t;
            } else {
                if (t < t0)
                    return false;
                if (t < t1)
                    t1 = t;
            }
        }
    }
    return true;
}

double SegmentDistance(const TkvGisPoint &p, const TkvGisPoint &a, const TkvGisPoint &b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    // t is the foot of the perpendicular from p as a fraction of the segment. For p (3,4) and the
    // segment (0,0) to (10,0) it is 30/100 = 0.3, and the distance is 4. A segment of zero length
    // takes t = 0 and gives the distance to a.
    double t = len2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2 : 0;
    // Beyond either end the nearest point is the end itself, not a point on the extended line.
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.X + t * dx - p.X, ey = a.Y + t * dy - p.Y;
    return std::sqrt(ex * ex + ey * ey);
}

} // namespace

// Counts how often a ray from the point towards greater x crosses the edges of all parts together;
// an odd count is inside. Holes therefore need no marking: in a square 0..10 with a hole 4..6, the
// ray from (5,5) crosses at 6 and at 10, so the point is outside.
static bool PolygonContains(const TkvGisShape &s, double x, double y)
{
    bool inside = false;
    for (int part = 0; part < s.PartCount(); ++part) {
        const int n = s.PartSize(part);
        const TkvGisPoint *pts = &s.Points[s.PartStarts[part]];
        // j trails i by one and starts at the last point, so the closing edge is tested whether or
        // not the ring repeats its first point.
        for (int i = 0, j = n - 1; i < n; j = i++) {
            // Comparing with > on both ends counts a vertex at the height of the ray for one side
            // only, so it is not crossed twice. Horizontal edges fail this test, which keeps the
            // divisor below from being zero.
            if (((pts[i].Y > y) != (pts[j].Y > y))
                && (x < (pts[j].X - pts[i].X) * (y - pts[i].Y) / (pts[j].Y - pts[i].Y) + pts[i].X))
                inside = !inside;
        }
    }
    return inside;
}

bool TkvGisShape::IsInsideExtentPartial(const TkvGisExtent &e) const
{
    // The extent comparison spares most distant shapes the exact test. A shape without points
    // keeps the inverted empty extent, which intersects nothing.
    if (IsDeleted || !Extent.Intersects(e))
        return false;
    switch (ShapeType) {
    case TkvGisShapeType::stPoint:
    case TkvGisShapeType::stMultiPoint:
        for (const TkvGisPoint &p : Points)
            if (e.Contains(p.X, p.Y))
                return true;
        return false;
    case TkvGisShapeType::stArc:
    case TkvGisShapeType::stPolygon: {
        for (int part = 0; part < PartCount(); ++part) {
            const int n = PartSize(part);
            const TkvGisPoint *pts = &Points[PartStarts[part]];
            // A part of one point has no segment for the loop below to test.
            if (n == 1 && e.Contains(pts[0].X, pts[0].Y))
                return true;
            for (int i = 0; i + 1 < n; ++i)
                if (SegmentHitsRect(pts[i].X, pts[i].Y, pts[i + 1].X, pts[i + 1].Y, e))
                    return true;
            // The edge from the last point back to the first is implied for polygons; for lines it
            // does not exist.
            if (ShapeType == TkvGisShapeType::stPolygon && n > 2
                && SegmentHitsRect(pts[n - 1].X, pts[n - 1].Y, pts[0].X, pts[0].Y, e))
                return true;
        }
        // The rectangle may lie wholly inside the polygon.
        return ShapeType == TkvGisShapeType::stPolygon && PolygonContains(*this, e.XMin, e.YMin);
    }
    default: return false;
    }
}

// The smallest distance to any point or edge, in the units of the coordinates. A point in a
// polygon's hole is not inside, so it gets the distance to the nearest ring. A shape without
// points returns the starting value 1e308, and deleted shapes are measured like others, so callers
// must check IsDeleted themselves.
double TkvGisShape::Distance(const TkvGisPoint &p) const
{
    double best = 1e308;
    if (ShapeType == TkvGisShapeType::stPolygon && PolygonContains(*this, p.X, p.Y))
        return 0;
    for (int part = 0; part < PartCount(); ++part) {
        const int n = PartSize(part);
        const TkvGisPoint *pts = &Points[PartStarts[part]];
        // Points of a multipoint are not joined, so each is measured alone, as is a part with a
        // single point.
        if (n == 1 || ShapeType == TkvGisShapeType::stPoint || ShapeType == TkvGisShapeType::stMultiPoint) {
            for (int i = 0; i < n; ++i)
                best = std::min(best, std::hypot(pts[i].X - p.X, pts[i].Y - p.Y));
            continue;
        }
        for (int i = 0; i + 1 < n; ++i)
            best = std::min(best, SegmentDistance(p, pts[i], pts[i + 1]));
        if (ShapeType == TkvGisShapeType::stPolygon && n > 2)
            best = std::min(best, SegmentDistance(p, pts[n - 1], pts[0]));
    }
    return best;
}

bool TkvGisShape::IsInsideCirclePartial(const TkvGisPoint &center, double radius) const
{
    if (IsDeleted)
        return false;
    // The box around the circle is only a first sieve, since its corners lie outside the circle.
    // With radius 10, a point 9 right of and 9 above the centre passes the box but is about 12.7
    // away and fails the distance test.
    const TkvGisExtent box{center.X - radius, center.Y - radius, center.X + radius, center.Y + radius};
    if (!Extent.Intersects(box))
        return false;
    return Distance(center) <= radius;
}

// The plain mean of all vertices over all parts, not weighted by length or area. Without points it
// returns (0,0), which can't be told from a real centre there.
TkvGisPoint TkvGisShape::Centroid() const
{
    if (Points.empty())
        return {};
    double sx = 0, sy = 0;
    for (const TkvGisPoint &p : Points) {
        sx += p.X;
        sy += p.Y;
    }
    return {sx / Points.size(), sy / Points.size()};
}

// ---- coordinate systems -------------------------------------------------------

namespace {
// Returns null for a code of zero or less and for one that cannot be imported; callers must test
// for it.
std::unique_ptr<OGRSpatialReference> MakeSrs(int epsg)
{
    auto srs = std::make_unique<OGRSpatialReference>();
    if (epsg <= 0 || srs->importFromEPSG(epsg) != OGRERR_NONE)
        return nullptr;
    // Without this GDAL follows the axis order of the EPSG definition, which for systems such as
    // EPSG:4326 is latitude first, and x and y would change places in transforms.
    srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return srs;
}
} // namespace

const std::vector<TkvGisCS::TEntry> &TkvGisCS::EpsgList()
{
    // A static local is initialised once, even when several threads come here together. The result
    // is kept for the whole run, including an empty list after a failure.
    static const std::vector<TEntry> list = [] {
        std::vector<TEntry> l;
        PJ_CONTEXT *ctx = proj_context_create();
        int count = 0;
        PROJ_CRS_INFO **infos = proj_get_crs_info_list_from_database(ctx, "EPSG", nullptr, &count);
        if (infos) {
            l.reserve(size_t(count));
            for (int i = 0; i < count; ++i) {
                const PROJ_CRS_INFO *c = infos[i];
                bool ok = false;
                // Codes that are not plain positive numbers are left out, because the rest of the
                // code identifies systems by an int.
                const int code = QString::fromLatin1(c->code).toInt(&ok);
                if (ok && code > 0 && !c->deprecated)
                    l.push_back({code, QString::fromUtf8(c->name)});
            }
            proj_crs_info_list_destroy(infos);
        } else {
            qWarning("The coordinate systems of PROJ's database could not be listed: %s",
                     proj_context_errno_string(ctx, proj_context_errno(ctx)));
        }
        proj_context_destroy(ctx);
        // Name searches this list by halves and depends on the order by code.
        std::sort(l.begin(), l.end(), [](const TEntry &a, const TEntry &b) { return a.Code < b.Code; });
        return l;
    }();
    return list;
}

QString TkvGisCS::Name(int epsg)
{
    const std::vector<TEntry> &l = EpsgList();
    const auto it = std::lower_bound(l.begin(), l.end(), epsg, [](const TEntry &e, int code) { return e.Code < code; });
    // The search stops at the first code not below the one asked for, so it must still be
    // compared: in a list of 10 and 20, asking for 15 lands on 20.
    return it != l.end() && it->Code == epsg ? it->Name : QString();
}

// Asks OGR directly instead of EpsgList, so a deprecated code may be known here while Name returns
// an empty text for it.
bool TkvGisCS::IsKnown(int epsg)
{
    return MakeSrs(epsg) != nullptr;
}

bool TkvGisCS::IsGeographic(int epsg)
{
    auto srs = MakeSrs(epsg);
    return srs && srs->IsGeographic();
}

QString TkvGisCS::Wkt(int epsg)
{
    auto srs = MakeSrs(epsg);
    if (!srs)
        return {};
    char *wkt = nullptr;
    // The ESRI dialect of WKT is the one used in .prj files beside shape files.
    const char *opts[] = {"FORMAT=WKT1_ESRI", nullptr};
    srs->exportToWkt(&wkt, opts);
    QString r = QString::fromUtf8(wkt ? wkt : "");
    // exportToWkt allocates the text with GDAL's allocator, so it must go back through CPLFree
    // after it has been copied into the QString.
    CPLFree(wkt);
    return r;
}

// Tries the cheapest source first: the code written in the text, then OGR's own identification,
// then a search of PROJ's database. Empty or unreadable text and a failed search all give 0.
int TkvGisCS::EpsgFromWkt(const QString &wkt)
{
    if (wkt.trimmed().isEmpty())
        return 0;
    OGRSpatialReference srs;
    const QByteArray w = wkt.toUtf8();
    if (srs.SetFromUserInput(w.constData()) != OGRERR_NONE)
        return 0;
    if (const char *code = srs.GetAuthorityCode(nullptr))
        return QString::fromLatin1(code).toInt();
    if (srs.AutoIdentifyEPSG() == OGRERR_NONE)
        if (const char *code = srs.GetAuthorityCode(nullptr))
            return QString::fromLatin1(code).toInt();
    // Ask PROJ for the best match.
    int n = 0;
    int *confidence = nullptr;
    OGRSpatialReferenceH *matches = srs.FindMatches(nullptr, &n, &confidence);
    int result = 0;
    // Matches come with the best first, so only the first is considered, and only from a
    // confidence of 70 percent. Its code is turned into a number before the array that owns the
    // text is freed.
    if (n > 0 && confidence[0] >= 70)
        if (const char *code = OSRGetAuthorityCode(matches[0], nullptr))
            result = QString::fromLatin1(code).toInt();
    OSRFreeSRSArray(matches);
    CPLFree(confidence);
    return result;
}

TkvGisTransform::TkvGisTransform(int fromEpsg, int toEpsg)
{
    // With either code unset, or both the same, the handle stays null and the transform is the
    // identity. Equal codes are not checked for validity, so they do not throw.
    if (fromEpsg <= 0 || toEpsg <= 0 || fromEpsg == toEpsg)
        return;
    auto a = MakeSrs(fromEpsg), b = MakeSrs(toEpsg);
    if (!a || !b)
        throw EKvGisError(QStringLiteral("Unknown coordinate system EPSG:%1 or EPSG:%2").arg(fromEpsg).arg(toEpsg));
    FHandle = OGRCreateCoordinateTransformation(a.get(), b.get());
    if (!FHandle)
        throw EKvGisError(QStringLiteral("No transformation from EPSG:%1 to EPSG:%2").arg(fromEpsg).arg(toEpsg));
}

// Unlike an unknown target code, which throws, an empty or unreadable WKT leaves the identity;
// callers can tell by IsIdentity.
TkvGisTransform::TkvGisTransform(const QString &fromWkt, int toEpsg)
{
    if (fromWkt.trimmed().isEmpty() || toEpsg <= 0)
        return;
    OGRSpatialReference a;
    const QByteArray w = fromWkt.toUtf8();
    if (a.SetFromUserInput(w.constData()) != OGRERR_NONE)
        return;
    a.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    auto b = MakeSrs(toEpsg);
    if (!b)
        throw EKvGisError(QStringLiteral("Unknown coordinate system EPSG:%1").arg(toEpsg));
    // The two definitions may describe one system in different words; then no transformation is
    // needed.
    if (a.IsSame(b.get()))
        return;
    FHandle = OGRCreateCoordinateTransformation(&a, b.get());
    if (!FHandle)
        throw EKvGisError(QStringLiteral("No transformation to EPSG:%1").arg(toEpsg));
}

TkvGisTransform::~TkvGisTransform()
{
    if (FHandle)
        OGRCoordinateTransformation::DestroyCT(static_cast<OGRCoordinateTransformation *>(FHandle));
}

// Converts in place. The identity reports success and leaves the values alone.
bool TkvGisTransform::Transform(double &x, double &y) const
{
    if (!FHandle)
        return true;
    return static_cast<OGRCoordinateTransformation *>(FHandle)->Transform(1, &x, &y);
}

bool TkvGisTransform::Transform(std::vector<TkvGisPoint> &points) const
{
    if (!FHandle || points.empty())
        return true;
    // OGR takes x and y as separate arrays, so the points are split, converted in one call and
    // joined again.
    std::vector<double> xs(points.size()), ys(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        xs[i] = points[i].X;
        ys[i] = points[i].Y;
    }
    const bool ok = static_cast<OGRCoordinateTransformation *>(FHandle)->Transform(static_cast<int>(points.size()),
                                                                                   xs.data(), ys.data());
    // The results are copied back whatever the outcome, so after false the vector may no longer
    // hold the original coordinates.
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {xs[i], ys[i]};
    return ok;
}

// ---- configuration text ---------------------------------------------------------
//
// Our own written form of a layer's styling: a section "[Style]" with one
// "key=value" line each; colours as #rrggbb or #aarrggbb; zones as
// "Zone<n>=low,high,colour,legend". Old projects' texts are read for the
// "CS.EPSG" key only.

namespace {
// An invalid colour becomes an empty text, which TextColor turns into its default. Opaque
// QColor(0,0,160) gives #0000a0; red with alpha 128 gives #80ff0000.
QString ColorText(const QColor &c)
{
    return c.isValid() ? c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb) : QString();
}
QColor TextColor(const QString &s, const QColor &def)
{
    if (s.isEmpty())
        return def;
    QColor c(s);
    return c.isValid() ? c : def;
}
} // namespace

// Returns the value of the first line with this key, in any letter case, and pays no heed to
// section headings. A missing key and an empty value both give an empty text. Each call splits the
// whole text anew.
QString TkvGisLayer::ConfigValue(const QString &text, const QString &key)
{
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        // Only the first equals sign separates, so a value may contain more:
        // "Zone0=0,10,#ff0000,a=b" gives "0,10,#ff0000,a=b".
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

QString TkvGisLayer::ConfigText() const
{
    QStringList l;
    // ApplyConfigText recognises the text by this Format line; without it, only CS.EPSG would be
    // read back.
    l << QStringLiteral("[Style]") << QStringLiteral("Format=Kalvora3D layer style 1");
    l << QStringLiteral("Active=%1").arg(Active ? 1 : 0);
    l << QStringLiteral("Marker.Color=%1").arg(ColorText(Params.MarkerColor));
    l << QStringLiteral("Marker.Size=%1").arg(Params.MarkerSize);
    l << QStringLiteral("Marker.ShowLegend=%1").arg(Params.MarkerShowLegend ? 1 : 0);
    l << QStringLiteral("Line.Color=%1").arg(ColorText(Params.LineColor));
    l << QStringLiteral("Line.Width=%1").arg(Params.LineWidth);
    l << QStringLiteral("Line.ShowLegend=%1").arg(Params.LineShowLegend ? 1 : 0);
    l << QStringLiteral("Area.Color=%1").arg(ColorText(Params.AreaColor));
    l << QStringLiteral("Area.OutlineColor=%1").arg(ColorText(Params.AreaOutlineColor));
    l << QStringLiteral("Area.ShowLegend=%1").arg(Params.AreaShowLegend ? 1 : 0);
    l << QStringLiteral("Transparency=%1").arg(Params.Transparency);
    // Seventeen significant digits are enough to read back exactly the same double.
    l << QStringLiteral("MinScale=%1").arg(Params.MinScale, 0, 'g', 17);
    l << QStringLiteral("MaxScale=%1").arg(Params.MaxScale, 0, 'g', 17);
    l << QStringLiteral("Label.Field=%1").arg(Params.LabelField);
    // From here on several keys are written only when they are set. ApplyConfigText resets such
    // values when their key is missing, so leaving one out means "not set".
    if (Params.LabelColor.isValid())
        l << QStringLiteral("Label.Color=%1").arg(ColorText(Params.LabelColor));
    if (Params.LabelPositions != 0)
        l << QStringLiteral("Label.Positions=%1").arg(Params.LabelPositions);
    if (Params.LabelFollowLine)
        l << QStringLiteral("Label.FollowLine=1");
    // The chart keys go together: without ChartRender the values, legend and its switch are not
    // written either.
    if (!Params.ChartRender.isEmpty()) {
        // Percent encoding keeps line breaks and outer blanks, which ConfigValue would split at or
        // trim away. The encoded text is pure ASCII, so Latin-1 loses nothing.
        l << QStringLiteral("Chart.Render=%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(Params.ChartRender)));
        l << QStringLiteral("Chart.Values=%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(Params.ChartValues)));
        l << QStringLiteral("Chart.Legend=%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(Params.ChartLegend)));
        l << QStringLiteral("Chart.ShowLegend=%1").arg(Params.ChartShowLegend ? 1 : 0);
    }
    if (!Params.RenderExpression.isEmpty()) {
        l << QStringLiteral("Render.Expression=%1")
                 .arg(QString::fromLatin1(QUrl::toPercentEncoding(Params.RenderExpression)));
        l << QStringLiteral("Render.Zones=%1").arg(Params.RenderZones);
        l << QStringLiteral("Render.DefaultColor=%1").arg(ColorText(Params.RenderDefaultColor));
        l << QStringLiteral("Render.StartColor=%1").arg(ColorText(Params.RenderStartColor));
        l << QStringLiteral("Render.EndColor=%1").arg(ColorText(Params.RenderEndColor));
        l << QStringLiteral("Render.Min=%1").arg(Params.RenderMin, 0, 'g', 17);
        l << QStringLiteral("Render.Max=%1").arg(Params.RenderMax, 0, 'g', 17);
    }
    for (int i = 0; i < Params.AltitudeMapZones.size(); ++i)
        l << QStringLiteral("Zone%1=%2").arg(i).arg(Params.AltitudeMapZones[i]);
    for (std::size_t i = 0; i < ParamsList.size(); ++i) {
        const TkvGisParamSection &p = ParamsList[i];
        // Field and match text are percent-encoded so that any character survives.
        l << QStringLiteral("Section%1=%2|%3|%4|%5|%6|%7|%8")
                 .arg(i)
                 .arg(QString::fromLatin1(QUrl::toPercentEncoding(p.Field)),
                      QString::fromLatin1(QUrl::toPercentEncoding(p.Match)))
                 .arg(p.MatchByValue ? 1 : 0)
                 .arg(ColorText(p.Color), QString::fromLatin1(QUrl::toPercentEncoding(p.Legend)))
                 .arg(p.MarkerLegend ? 1 : 0)
                 .arg(p.AreaLegend ? 1 : 0);
    }
    if (Epsg > 0)
        l << QStringLiteral("CS.EPSG=%1").arg(Epsg);
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Changes the layer in place. Basic marker, line and area values keep their current setting when a
// key is missing or unreadable, while labels, charts, value colours, zones and sections are
// replaced, and so cleared when the text has none. A text without our Format line changes at most
// Epsg.
void TkvGisLayer::ApplyConfigText(const QString &text)
{
    // Only the start is compared, so the style number at the end of the Format line does not
    // matter.
    const bool ours = ConfigValue(text, QStringLiteral("Format")).startsWith(QLatin1String("Kalvora3D layer style"));
    if (ours) {
        auto v = [&](const char *k) { return ConfigValue(text, QLatin1String(k)); };
        auto b = [&](const char *k, bool def) {
            const QString s = v(k);
            // Anything but "0" counts as true; an empty or missing value takes the default.
            return s.isEmpty() ? def : s != QLatin1String("0");
        };
        auto n = [&](const char *k, int def) {
            bool ok;
            const int i = v(k).toInt(&ok);
            return ok ? i : def;
        };
        Active = b("Active", Active);
        Params.MarkerColor = TextColor(v("Marker.Color"), Params.MarkerColor);
        Params.MarkerSize = n("Marker.Size", Params.MarkerSize);
        Params.MarkerShowLegend = b("Marker.ShowLegend", Params.MarkerShowLegend);
        Params.LineColor = TextColor(v("Line.Color"), Params.LineColor);
        Params.LineWidth = n("Line.Width", Params.LineWidth);
        Params.LineShowLegend = b("Line.ShowLegend", Params.LineShowLegend);
        Params.AreaColor = TextColor(v("Area.Color"), Params.AreaColor);
        Params.AreaOutlineColor = TextColor(v("Area.OutlineColor"), Params.AreaOutlineColor);
        Params.AreaShowLegend = b("Area.ShowLegend", Params.AreaShowLegend);
        Params.Transparency = std::clamp(n("Transparency", Params.Transparency), 0, 100);
        // A missing key reads as 0, which means no limit.
        Params.MinScale = v("MinScale").toDouble();
        Params.MaxScale = v("MaxScale").toDouble();
        Params.LabelField = v("Label.Field");
        auto enc = [&](const char *k) { return QUrl::fromPercentEncoding(v(k).toLatin1()); };
        // The default here is an invalid colour and not the current one, so that a label colour
        // set earlier does not outlive a text that has none.
        Params.LabelColor = TextColor(v("Label.Color"), QColor());
        Params.LabelPositions = v("Label.Positions").toUInt();
        Params.LabelFollowLine = b("Label.FollowLine", false);
        Params.ChartRender = enc("Chart.Render");
        Params.ChartValues = enc("Chart.Values");
        Params.ChartLegend = enc("Chart.Legend");
        Params.ChartShowLegend = b("Chart.ShowLegend", false);
        Params.RenderExpression = enc("Render.Expression");
        Params.RenderZones = std::max(0, n("Render.Zones", 0));
        Params.RenderDefaultColor = TextColor(v("Render.DefaultColor"), QColor());
        Params.RenderStartColor = TextColor(v("Render.StartColor"), QColor());
        Params.RenderEndColor = TextColor(v("Render.EndColor"), QColor());
        Params.RenderMin = v("Render.Min").toDouble();
        Params.RenderMax = v("Render.Max").toDouble();
        QStringList zones;
        for (int i = 0;; ++i) {
            const QString z = ConfigValue(text, QStringLiteral("Zone%1").arg(i));
            // One empty zone between others is kept so that the following ones hold their
            // positions; two in a row end the list. With Zone0 and Zone2 filled and Zone1 empty,
            // the list gets three entries.
            if (z.isEmpty() && ConfigValue(text, QStringLiteral("Zone%1").arg(i + 1)).isEmpty())
                break;
            zones << z;
        }
        Params.AltitudeMapZones = zones;
        ParamsList.clear();
        for (int i = 0;; ++i) {
            const QString sec = ConfigValue(text, QStringLiteral("Section%1").arg(i));
            if (sec.isEmpty())
                break;
            const QStringList f = sec.split(QLatin1Char('|'));
            // A section needs all seven parts, as f[6] is read below. The first missing or short
            // section ends the reading, so later ones are not reached.
            if (f.size() < 7)
                break;
            TkvGisParamSection p;
            p.Field = QUrl::fromPercentEncoding(f[0].toLatin1());
            p.Match = QUrl::fromPercentEncoding(f[1].toLatin1());
            p.MatchByValue = f[2] == QLatin1String("1");
            p.Color = TextColor(f[3], QColor());
            p.Legend = QUrl::fromPercentEncoding(f[4].toLatin1());
            p.MarkerLegend = f[5] == QLatin1String("1");
            p.AreaLegend = f[6] == QLatin1String("1");
            ParamsList.push_back(p);
        }
    }
    // Both our texts and those of old projects name the coordinate system.
    const QString epsg = ConfigValue(text, QStringLiteral("CS.EPSG"));
    bool ok = false;
    const int code = epsg.toInt(&ok);
    // A missing, unreadable or non-positive code leaves the layer's current system as it was.
    if (ok && code > 0)
        Epsg = code;
}

QString KvGisWorldFileName(const QString &imageFileName)
{
    // The base keeps its dot and its letter case while the extension is compared in lower case:
    // "Plan.JPG" gives "Plan.jgw", and "plan.gif" falls through to "plan.gifw". A name without any
    // dot gets ".wld".
    const int dot = imageFileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return imageFileName + QStringLiteral(".wld");
    const QString ext = imageFileName.mid(dot + 1).toLower();
    const QString base = imageFileName.left(dot + 1);
    if (ext == QLatin1String("bmp"))
        return base + QStringLiteral("bpw");
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return base + QStringLiteral("jgw");
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff"))
        return base + QStringLiteral("tfw");
    if (ext == QLatin1String("png"))
        return base + QStringLiteral("pgw");
    return imageFileName + QLatin1Char('w');
}

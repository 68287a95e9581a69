// Vector layers: shapes in memory, read from and written to OGR data sources.
#include "kvGis.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPaintDevice>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <numbers>

namespace {

void EnsureDrivers()
{
    // The initialiser of a local static runs once, at the first call, so later calls cost next to
    // nothing.
    static const bool done = [] {
        GDALAllRegister();
        return true;
    }();
    (void)done;
}

// Types without a case of their own, lists and binary data among them, are handled as text.
TkvGisFieldType FieldTypeOf(OGRFieldType t)
{
    switch (t) {
    case OFTInteger:
    case OFTInteger64: return TkvGisFieldType::ftNumber;
    case OFTReal: return TkvGisFieldType::ftFloat;
    case OFTDate:
    case OFTDateTime:
    case OFTTime: return TkvGisFieldType::ftDate;
    default: return TkvGisFieldType::ftString;
    }
}

// Appends one curve as one part. The shape's type must be set beforehand, because it decides
// whether the closing point is dropped: a square ring of five points is stored as four in a
// polygon, while a closed line keeps its five. MakeGeometry closes the rings again on writing.
void AddRing(TkvGisShape &s, const OGRSimpleCurve *c)
{
    if (!c)
        return;
    s.AddPart();
    const int n = c->getNumPoints();
    // Closed rings keep their points without the repeated first one.
    const bool closed = n > 1 && c->getX(0) == c->getX(n - 1) && c->getY(0) == c->getY(n - 1)
                        && s.ShapeType == TkvGisShapeType::stPolygon;
    for (int i = 0; i < (closed ? n - 1 : n); ++i)
        s.Points.push_back({c->getX(i), c->getY(i)});
}

// Flattens a geometry into the parts of one shape, calling itself for the members of a collection.
// A multipolygon thus becomes a plain list of rings, and a multipoint gets one part per point.
void AddGeometry(TkvGisShape &s, const OGRGeometry *g)
{
    if (!g)
        return;
    // wkbFlatten strips the Z and M variants of a type, so a 3D line takes the same case as a flat
    // one; x and y are what is kept.
    switch (wkbFlatten(g->getGeometryType())) {
    case wkbPoint: {
        auto *p = g->toPoint();
        s.AddPart();
        s.Points.push_back({p->getX(), p->getY()});
        break;
    }
    case wkbLineString: AddRing(s, g->toLineString()); break;
    case wkbPolygon: {
        auto *poly = g->toPolygon();
        AddRing(s, poly->getExteriorRing());
        for (int i = 0; i < poly->getNumInteriorRings(); ++i)
            AddRing(s, poly->getInteriorRing(i));
        break;
    }
    case wkbMultiPoint:
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection: {
        auto *gc = g->toGeometryCollection();
        for (int i = 0; i < gc->getNumGeometries(); ++i)
            AddGeometry(s, gc->getGeometryRef(i));
        break;
    }
    default: break;
    }
}

// Single and multiple lines share one type, and so do polygons, since parts tell them apart.
// Points keep two types, because SaveShapeFile has to choose between a point and a multipoint
// layer.
TkvGisShapeType ShapeTypeOf(const OGRGeometry *g)
{
    if (!g)
        return TkvGisShapeType::stUnknown;
    switch (wkbFlatten(g->getGeometryType())) {
    case wkbPoint: return TkvGisShapeType::stPoint;
    case wkbMultiPoint: return TkvGisShapeType::stMultiPoint;
    case wkbLineString:
    case wkbMultiLineString: return TkvGisShapeType::stArc;
    case wkbPolygon:
    case wkbMultiPolygon: return TkvGisShapeType::stPolygon;
    default: return TkvGisShapeType::stUnknown;
    }
}

} // namespace

// Decides whether a field value falls into a section. An empty value matches nothing. By value,
// "5", "5.0" and the number 5 are equal; otherwise the texts must agree exactly, including case.
bool SectionMatches(const TkvGisParamSection &section, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (section.MatchByValue) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok && v == section.Match.toDouble();
    }
    return value.toString() == section.Match;
}

QColor KvGisChartColor(int AIndex)
{
    static const QRgb colours[] = {0xE6194B, 0x3CB44B, 0x4363D8, 0xFFE119, 0xF58231,
                                   0x911EB4, 0x42D4F4, 0xF032E6, 0x9A6324, 0x808000};
    constexpr int n = int(std::size(colours));
    // The double remainder keeps a negative index in range: -1 gives 9, the last colour. fromRgb
    // ignores the alpha byte, so the table entries come out opaque.
    return QColor::fromRgb(colours[((AIndex % n) + n) % n]);
}

// Splits a chart description into its values. "5:20:A:B" gives A and B, and "A:B" is kept whole
// because it has fewer than three entries. A plain list of three or more values therefore needs
// semicolons: "A;B;C" counts as a single entry here and is split further down.
QStringList KvGisChartValues(const QString &AChart)
{
    QStringList parts = AChart.split(QLatin1Char(':'));
    // "min:max:" and the values: the first two entries are the size range.
    if (parts.size() >= 3)
        parts = parts.mid(2);
    QStringList values;
    for (const QString &v : parts.join(QLatin1Char(':')).split(QRegularExpression(QStringLiteral("[:;]"))))
        if (!v.trimmed().isEmpty())
            values << v.trimmed();
    return values;
}

// Colours a number by its zone: the range from RenderMin to RenderMax is cut into equal zones,
// whose colours run from the start to the end colour. With 0 to 100 and five zones, 45 gives
// floor(2.25) = zone 2, then t = 2 / 4 = 0.5, the colour halfway between the two.
QColor KvGisRenderColor(const TkvGisParams &AParams, const QVariant &AValue)
{
    const QColor fallback = AParams.RenderDefaultColor.isValid() ? AParams.RenderDefaultColor : AParams.MarkerColor;
    bool ok = false;
    const double v = AValue.isValid() && !AValue.isNull() ? AValue.toDouble(&ok) : 0;
    const int zones = AParams.RenderZones;
    const double lo = AParams.RenderMin, hi = AParams.RenderMax;
    // Written as !(hi > lo) so that a NaN bound is turned away too, not just an empty or reversed
    // range. Both ends of the range belong to it.
    if (!ok || !std::isfinite(v) || zones < 1 || !(hi > lo) || v < lo || v > hi)
        return fallback;
    // The value at the very top, 100 of 0 to 100 in five zones, would give zone 5; min puts it
    // into the last one, 4.
    const int zone = std::min(zones - 1, int(std::floor((v - lo) / (hi - lo) * zones)));
    const QColor a = AParams.RenderStartColor.isValid() ? AParams.RenderStartColor : fallback;
    const QColor b = AParams.RenderEndColor.isValid() ? AParams.RenderEndColor : a;
    // Must come before the next step, which would divide by zones - 1 = 0.
    if (zones == 1)
        return a;
    const double t = double(zone) / (zones - 1);
    auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

namespace {
// A local static is built on first use, so a holder can register during static initialisation,
// whatever the order of the source files.
std::vector<IekGisShapeHolder *> &Holders()
{
    static std::vector<IekGisShapeHolder *> holders;
    return holders;
}
// Has to run while the shapes still exist: holders keep plain pointers to them and drop these when
// told.
void NotifyShapesFreed(const TkvGisLayerVector *ALayer)
{
    // A copy: a holder may unregister itself while it is told.
    const std::vector<IekGisShapeHolder *> holders = Holders();
    for (IekGisShapeHolder *h : holders)
        h->ShapesFreed(ALayer);
}
} // namespace

// Null and a holder already in the list are ignored, so a holder is told once per event however
// often it registers.
void RegisterGisShapeHolder(IekGisShapeHolder *AHolder)
{
    if (AHolder && std::find(Holders().begin(), Holders().end(), AHolder) == Holders().end())
        Holders().push_back(AHolder);
}

// A holder must unregister before it is destroyed, since the list keeps a plain pointer to it.
// Taking out one that is not in the list changes nothing.
void UnregisterGisShapeHolder(IekGisShapeHolder *AHolder)
{
    Holders().erase(std::remove(Holders().begin(), Holders().end(), AHolder), Holders().end());
}

TkvGisLayerVector::TkvGisLayerVector() = default;
TkvGisLayerVector::~TkvGisLayerVector()
{
    // The destructor body runs before FShapes is destroyed, so holders are told in time. A layer
    // without shapes has nothing a holder could point to.
    if (!FShapes.empty())
        NotifyShapesFreed(this);
}

// Field names compare without regard to case, and the first match wins; -1 means that there is no
// such field.
int TkvGisLayerVector::FieldIndex(const QString &name) const
{
    for (std::size_t i = 0; i < FFields.size(); ++i)
        if (FFields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// An existing field of that name stays as it is, with its own type and width. For a new one the
// shapes' Values are lengthened with empty entries, which keeps them parallel to FFields.
void TkvGisLayerVector::AddField(const QString &name, TkvGisFieldType type, int width)
{
    if (FieldIndex(name) >= 0)
        return;
    FFields.push_back({name, type, width});
    for (auto &s : FShapes)
        s->Values.resize(FFields.size());
}

// Values are addressed by field index, so they have to go together with the fields; left in place,
// they would turn up under whichever fields are added next.
void TkvGisLayerVector::ClearFields()
{
    FFields.clear();
    for (auto &s : FShapes)
        s->Values.clear();
}

// Adds the source's fields that this layer lacks; its shapes are not taken over.
void TkvGisLayerVector::ImportStructure(const TkvGisLayerVector &source)
{
    for (const TkvGisField &f : source.Fields()) {
        AddField(f.Name, f.Type, f.Width);
        // AddField takes no precision, so it is set afterwards. The type test leaves an existing
        // field of the same name but another type alone.
        if (const int i = FieldIndex(f.Name); i >= 0 && FFields[std::size_t(i)].Type == f.Type)
            FFields[std::size_t(i)].Precision = f.Precision;
    }
}

// A linear search that also finds shapes marked as deleted; a caller who does not want those must
// test IsDeleted.
TkvGisShape *TkvGisLayerVector::ShapeByUid(std::int64_t uid)
{
    for (auto &s : FShapes)
        if (s->Uid == uid)
            return s.get();
    return nullptr;
}

// Adds an empty shape and returns a pointer that the layer keeps owning. The shape lives on the
// heap, so the pointer survives growth of FShapes and ends with ClearShapes, Open or the layer.
// Its extent and the layer's are left to the caller, once the points are in.
TkvGisShape *TkvGisLayerVector::CreateShape(TkvGisShapeType type)
{
    auto s = std::make_unique<TkvGisShape>();
    s->ShapeType = type;
    s->Uid = FNextUid++;
    s->Values.resize(FFields.size());
    FShapes.push_back(std::move(s));
    FMustSave = true;
    return FShapes.back().get();
}

// Copies geometry and tag under a new Uid. Values are matched by field name, as the two layers may
// order their fields differently; those without a field here are left out, and without a source
// layer none are copied. Colour and selection stay behind.
TkvGisShape *TkvGisLayerVector::AddShapeCopy(const TkvGisShape &source, const TkvGisLayerVector *sourceLayer)
{
    TkvGisShape *s = CreateShape(source.ShapeType);
    s->PartStarts = source.PartStarts;
    s->Points = source.Points;
    s->Extent = source.Extent;
    s->Tag = source.Tag;
    if (sourceLayer) {
        for (std::size_t i = 0; i < sourceLayer->Fields().size() && i < source.Values.size(); ++i) {
            const int idx = FieldIndex(sourceLayer->Fields()[i].Name);
            if (idx >= 0)
                s->Values[idx] = source.Values[i];
        }
    }
    return s;
}

// Marks the shape and keeps it in FShapes, so pointers to it remain valid. The layer's extent
// still includes it until RecalcExtent is called.
void TkvGisLayerVector::DeleteShape(TkvGisShape *shape)
{
    if (shape && !shape->IsDeleted) {
        shape->IsDeleted = true;
        FMustSave = true;
    }
}

void TkvGisLayerVector::SetField(TkvGisShape *shape, const QString &field, const QVariant &value)
{
    const int idx = FieldIndex(field);
    if (!shape || idx < 0)
        return;
    // Makes room first, so the index is valid even for a shape whose Values are shorter than the
    // field list.
    shape->Values.resize(FFields.size());
    shape->Values[idx] = value;
    FMustSave = true;
}

// An unknown field, a null shape and a value list that ends before the field give the same invalid
// value as an entry that was not filled.
QVariant TkvGisLayerVector::GetField(const TkvGisShape *shape, const QString &field) const
{
    const int idx = FieldIndex(field);
    if (!shape || idx < 0 || idx >= static_cast<int>(shape->Values.size()))
        return {};
    return shape->Values[idx];
}

// Holders are told before the shapes go. FNextUid is not set back, so shapes created later do not
// repeat a number from before.
void TkvGisLayerVector::ClearShapes()
{
    if (!FShapes.empty())
        NotifyShapesFreed(this);
    FShapes.clear();
    FExtent = TkvGisExtent::Empty();
    FMustSave = true;
}

// Works from the stored extents of the shapes, so a shape whose points changed needs its own
// RecalcExtent first. Without live shapes the extent stays empty, and Paint then has nothing to
// draw.
void TkvGisLayerVector::RecalcExtent()
{
    FExtent = TkvGisExtent::Empty();
    for (const auto &s : FShapes)
        if (!s->IsDeleted)
            FExtent.Include(s->Extent);
}

// The pointers returned belong to the layer and must not be kept beyond ClearShapes or Open.
std::vector<TkvGisShape *> TkvGisLayerVector::FindInExtent(const TkvGisExtent &e)
{
    std::vector<TkvGisShape *> r;
    for (auto &s : FShapes)
        if (s->IsInsideExtentPartial(e))
            r.push_back(s.get());
    return r;
}

TkvGisShape *TkvGisLayerVector::Locate(const TkvGisPoint &p, double tolerance)
{
    TkvGisShape *best = nullptr;
    double bestDist = tolerance;
    // A cheap test before the exact distance: a shape whose extent misses this square cannot lie
    // within the tolerance.
    const TkvGisExtent box{p.X - tolerance, p.Y - tolerance, p.X + tolerance, p.Y + tolerance};
    for (auto &s : FShapes) {
        if (s->IsDeleted || !s->Extent.Intersects(box))
            continue;
        const double d = s->Distance(p);
        // Equal distances go to the later shape. The bound shrinks with each hit, so the result is
        // the nearest one, and a shape at exactly the tolerance still counts.
        if (d <= bestDist) {
            bestDist = d;
            best = s.get();
        }
    }
    return best;
}

// Replaces the layer's fields and shapes by those of the source. The fields of the source's layers
// are merged before a shape is read, because a later layer can still turn a field into text and
// the values must be stored by the final type. Coordinates are brought into the viewer's system on
// the way in; SaveData takes them back.
void TkvGisLayerVector::Open()
{
    EnsureDrivers();
    const QByteArray path = Path.toUtf8();
    // Text files of points: coordinates from the usual column names, or a WKT column.
    const char *csvOptions[] = {"X_POSSIBLE_NAMES=X,Easting,XUTM,Lon*,Long*",
                                "Y_POSSIBLE_NAMES=Y,Northing,YUTM,Lat*",
                                "GEOM_POSSIBLE_NAMES=WKT,Geometry",
                                "KEEP_GEOM_COLUMNS=YES",
                                "AUTODETECT_TYPE=YES",
                                nullptr};
    // The column options belong to the CSV driver, so other formats are opened without them.
    const bool csv = QFileInfo(Path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
    GDALDatasetUniquePtr ds(GDALDataset::Open(path.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr,
                                              csv ? csvOptions : nullptr, nullptr));
    if (!ds)
        throw EKvGisError(
            QStringLiteral("Cannot open vector data source %1: %2").arg(Path, QString::fromUtf8(CPLGetLastErrorMsg())));
    // Both checks come before fields and shapes are cleared: a source that cannot be opened leaves
    // the layer with its former content.
    if (ds->GetLayerCount() < 1)
        throw EKvGisError(QStringLiteral("The data source %1 holds no layer").arg(Path));
    // Every layer of the source is read (a KML file keeps its folders as
    // layers): the fields are the union of the layers' fields by name, and
    // the coordinate system is the first one a layer names.
    FFields.clear();
    if (!FShapes.empty())
        NotifyShapesFreed(this);
    FShapes.clear();
    const int layerCount = ds->GetLayerCount();
    // fieldMaps[l][i] is the place in FFields of field i of layer l. With layers (Name, Depth) and
    // (depth, Code) the fields are Name, Depth, Code and the maps {0, 1} and {1, 2}.
    std::vector<std::vector<int>> fieldMaps(static_cast<std::size_t>(layerCount));
    for (int l = 0; l < layerCount; ++l) {
        OGRFeatureDefn *defn = ds->GetLayer(l)->GetLayerDefn();
        for (int i = 0; i < defn->GetFieldCount(); ++i) {
            OGRFieldDefn *fd = defn->GetFieldDefn(i);
            const QString name = QString::fromUtf8(fd->GetNameRef());
            const TkvGisFieldType type = FieldTypeOf(fd->GetType());
            auto it = std::find_if(FFields.begin(), FFields.end(), [&](const auto &AField) {
                return AField.Name.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (it == FFields.end()) {
                FFields.push_back({name, type, fd->GetWidth(), fd->GetPrecision()});
                it = FFields.end() - 1;
            } else if (it->Type != type) {
                it->Type = TkvGisFieldType::ftString; // layers disagree: the text of each
            }
            fieldMaps[std::size_t(l)].push_back(int(it - FFields.begin()));
        }
    }
    SourceWkt.clear();
    int fileEpsg = 0;
    for (int l = 0; l < layerCount && SourceWkt.isEmpty(); ++l)
        if (const OGRSpatialReference *srs = ds->GetLayer(l)->GetSpatialRef()) {
            char *wkt = nullptr;
            srs->exportToWkt(&wkt);
            // The text is copied before CPLFree releases the buffer that GDAL allocated for it.
            SourceWkt = QString::fromUtf8(wkt ? wkt : "");
            CPLFree(wkt);
            fileEpsg = TkvGisCS::EpsgFromWkt(SourceWkt);
        }
    // An EPSG number set beforehand overrides the file's, for sources that name no system or the
    // wrong one.
    if (Epsg <= 0)
        Epsg = fileEpsg;
    const int target = Viewer ? Viewer->Epsg() : 0;
    std::unique_ptr<TkvGisTransform> ct;
    // An overriding number is used by its code; otherwise the file's own description is, which
    // also serves systems that have no EPSG number. With neither of them, or without a viewer that
    // has a system, ct stays null and the coordinates are taken as they are.
    if (target > 0) {
        if (Epsg > 0 && Epsg != fileEpsg)
            ct = std::make_unique<TkvGisTransform>(Epsg, target);
        else if (!SourceWkt.isEmpty())
            ct = std::make_unique<TkvGisTransform>(SourceWkt, target);
    }
    const bool filtered = !AttributeFilter.trimmed().isEmpty();
    int refused = 0;
    for (int l = 0; l < layerCount; ++l) {
        OGRLayer *layer = ds->GetLayer(l);
        const std::vector<int> &fieldMap = fieldMaps[std::size_t(l)];
        // The filter acts on the coordinates as stored in the source, before the transformation
        // below, so its bounds have to be in the file's system.
        if (UseSpatialFilter)
            layer->SetSpatialFilterRect(SpatialFilter.XMin, SpatialFilter.YMin, SpatialFilter.XMax, SpatialFilter.YMax);
        // A filter on fields that a layer lacks leaves that layer out; one
        // that no layer takes is an error.
        if (filtered && layer->SetAttributeFilter(AttributeFilter.toUtf8().constData()) != OGRERR_NONE) {
            // With three layers the third refusal raises the error; one or two merely leave their
            // layers out.
            if (++refused == layerCount)
                throw EKvGisError(QStringLiteral("Invalid attribute filter for %1: %2")
                                      .arg(Path, QString::fromUtf8(CPLGetLastErrorMsg())));
            continue;
        }
        layer->ResetReading();
        for (auto &f : *layer) {
            const OGRGeometry *g = f->GetGeometryRef();
            auto s = std::make_unique<TkvGisShape>();
            // Set before the geometry is added, because AddRing looks at it to treat closed rings.
            s->ShapeType = ShapeTypeOf(g);
            AddGeometry(*s, g);
            if (ct && !ct->Transform(s->Points))
                throw EKvGisError(QStringLiteral("Coordinates of %1 cannot be transformed").arg(Path));
            // After the transformation, so that the extent is in the same system as the points.
            s->RecalcExtent();
            // Numbers of the first layer follow its feature ids; later layers
            // number on after every number given.
            s->Uid = l == 0 && f->GetFID() >= 0 ? f->GetFID() + 1 : FNextUid;
            FNextUid = std::max(FNextUid, s->Uid + 1);
            s->Values.resize(FFields.size());
            for (int i = 0; i < static_cast<int>(fieldMap.size()); ++i) {
                // An unset or null field leaves its value invalid, which keeps it distinct from 0
                // or an empty text and lets SaveShapeFile write nothing for it.
                if (!f->IsFieldSetAndNotNull(i))
                    continue;
                const int to = fieldMap[std::size_t(i)];
                // Goes by the merged type, not the source's: a field that is a number in one layer
                // and text in another is read as text from both. Dates take the default case and
                // are kept as text too.
                switch (FFields[std::size_t(to)].Type) {
                case TkvGisFieldType::ftNumber:
                    s->Values[std::size_t(to)] = static_cast<qlonglong>(f->GetFieldAsInteger64(i));
                    break;
                case TkvGisFieldType::ftFloat: s->Values[std::size_t(to)] = f->GetFieldAsDouble(i); break;
                default: s->Values[std::size_t(to)] = QString::fromUtf8(f->GetFieldAsString(i)); break;
                }
            }
            FShapes.push_back(std::move(s));
        }
    }
    RecalcExtent();
    if (!FShapes.empty()) {
        // The first shape stands for the layer; a source of mixed geometry is not searched for
        // further types.
        SupportedShapes = {FShapes.front()->ShapeType};
        DefaultShapeType = FShapes.front()->ShapeType;
    } else if (layerCount > 0) {
        // An empty file: new features take the geometry type the file declares.
        TkvGisShapeType declared = TkvGisShapeType::stUnknown;
        switch (wkbFlatten(ds->GetLayer(0)->GetGeomType())) {
        case wkbPoint: declared = TkvGisShapeType::stPoint; break;
        case wkbMultiPoint: declared = TkvGisShapeType::stMultiPoint; break;
        case wkbLineString:
        case wkbMultiLineString: declared = TkvGisShapeType::stArc; break;
        case wkbPolygon:
        case wkbMultiPolygon: declared = TkvGisShapeType::stPolygon; break;
        default: break;
        }
        if (declared != TkvGisShapeType::stUnknown) {
            SupportedShapes = {declared};
            DefaultShapeType = declared;
        }
    }
    // Comes last, since reading is not an edit and the layer should not ask to be saved after it.
    FMustSave = false;
}

namespace {

OGRFieldType OgrTypeOf(TkvGisFieldType t)
{
    switch (t) {
    case TkvGisFieldType::ftNumber: return OFTInteger;
    case TkvGisFieldType::ftFloat: return OFTReal;
    case TkvGisFieldType::ftDate: return OFTDate;
    // A boolean is written as the integer 0 or 1, the same way SaveShapeFile stores its value.
    case TkvGisFieldType::ftBoolean: return OFTInteger;
    default: return OFTString;
    }
}

// Turns a shape into a geometry that fits the layer being written. The layer's type matters for
// points: a single one goes into a multipoint layer as a multipoint of one, so that the features
// agree with the declared type.
std::unique_ptr<OGRGeometry> MakeGeometry(const TkvGisShape &s, OGRwkbGeometryType layerType)
{
    const auto flat = wkbFlatten(layerType);
    if (s.ShapeType == TkvGisShapeType::stPoint && s.Points.size() == 1 && flat == wkbPoint)
        return std::make_unique<OGRPoint>(s.Points[0].X, s.Points[0].Y);
    if (s.ShapeType == TkvGisShapeType::stPoint || s.ShapeType == TkvGisShapeType::stMultiPoint) {
        auto mp = std::make_unique<OGRMultiPoint>();
        for (const auto &p : s.Points) {
            OGRPoint pt(p.X, p.Y);
            // addGeometry stores a copy, so the local point may go at the end of the step. The
            // same holds for the lines and rings below.
            mp->addGeometry(&pt);
        }
        return mp;
    }
    // Lines are written as a multi-line even with a single part, in keeping with the layer type
    // that SaveShapeFile declares for them.
    if (s.ShapeType == TkvGisShapeType::stArc) {
        auto ml = std::make_unique<OGRMultiLineString>();
        for (int part = 0; part < s.PartCount(); ++part) {
            OGRLineString ls;
            for (int i = 0; i < s.PartSize(part); ++i)
                ls.addPoint(s.PartPoint(part, i).X, s.PartPoint(part, i).Y);
            ml->addGeometry(&ls);
        }
        return ml;
    }
    auto poly = std::make_unique<OGRPolygon>();
    for (int part = 0; part < s.PartCount(); ++part) {
        OGRLinearRing ring;
        for (int i = 0; i < s.PartSize(part); ++i)
            ring.addPoint(s.PartPoint(part, i).X, s.PartPoint(part, i).Y);
        // Adds the first point again at the end, which AddRing dropped on reading: four stored
        // corners are written as five.
        ring.closeRings();
        poly->addRing(&ring);
    }
    return poly;
}

// The files of one shape file or MapInfo TAB set, by the main file's suffix.
std::initializer_list<const char *> VectorFileSet(bool ATab)
{
    // Both lists are static because an initializer_list merely refers to its array: returned from
    // a plain local, it would point to one that is gone.
    static const std::initializer_list<const char *> shp{".shp", ".shx", ".dbf", ".prj", ".cpg", ".shp.rtree"};
    static const std::initializer_list<const char *> tab{".tab", ".dat", ".map", ".id", ".ind"};
    return ATab ? tab : shp;
}

bool IsTabFile(const QString &AFileName)
{
    return QFileInfo(AFileName).suffix().compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0;
}

void DeleteShapeSet(const QString &fileName)
{
    // Cuts the suffix and its dot: "a/b.shp" has 7 characters, 7 - 3 - 1 = 3 leaves "a/b". The
    // name must have a suffix.
    const QString base = fileName.left(fileName.length() - QFileInfo(fileName).suffix().length() - 1);
    // Files of the set that do not exist are passed over, since the result of remove is not looked
    // at.
    for (const char *ext : VectorFileSet(IsTabFile(fileName)))
        QFile::remove(base + QLatin1String(ext));
}

} // namespace

// Writes the shapes that are not deleted and, with a clip, those it touches. The geometry type is
// settled first, then the set is written under a temporary name and moved over the target. An
// error up to that point leaves the old files as they were. The coordinates are written unchanged;
// epsg just labels them.
void TkvGisLayerVector::SaveShapeFile(const QString &fileName, const TkvGisExtent *clip, int epsg) const
{
    EnsureDrivers();
    const bool tab = IsTabFile(fileName);
    GDALDriver *drv = GetGDALDriverManager()->GetDriverByName(tab ? "MapInfo File" : "ESRI Shapefile");
    if (!drv)
        throw EKvGisError(tab ? QStringLiteral("No MapInfo TAB driver") : QStringLiteral("No shape file driver"));
    const QString mainSuffix = tab ? QStringLiteral(".tab") : QStringLiteral(".shp");
    // Write beside the target under a temporary name, then rename the set into place.
    const QFileInfo fi(fileName);
    // In the target's own directory, so the later rename stays within one file system and does not
    // have to copy.
    const QString tmpBase = fi.absolutePath() + QStringLiteral("/~tmp_") + fi.completeBaseName();
    // A shape file holds one kind of geometry: points (single ones, or
    // multipoints when there are any), lines or polygons. The kind of the
    // first shape written decides; shapes of another kind refuse the write.
    enum TKind { kPoints, kLines, kPolygons };
    // Types without a case, stUnknown included, count as polygons; MakeGeometry likewise ends in a
    // polygon for them.
    const auto kindOf = [](TkvGisShapeType AType) {
        switch (AType) {
        case TkvGisShapeType::stPoint:
        case TkvGisShapeType::stMultiPoint: return kPoints;
        case TkvGisShapeType::stArc: return kLines;
        default: return kPolygons;
        }
    };
    static const char *const kindNames[] = {"points", "lines", "polygons"};
    bool kinds[3] = {false, false, false}, multiPoints = false;
    int first = -1;
    for (const auto &s : FShapes) {
        // This test is repeated in the loop for the bounds and in the one that writes. The three
        // must agree, or a shape could be written that the geometry type or the bounds did not
        // take into account.
        if (s->IsDeleted || (clip && !s->IsInsideExtentPartial(*clip)))
            continue;
        const TKind k = kindOf(s->ShapeType);
        if (first < 0)
            first = k;
        kinds[k] = true;
        multiPoints = multiPoints || s->ShapeType == TkvGisShapeType::stMultiPoint;
    }
    if (first < 0) {
        // Nothing to write: the layer's own kind.
        TkvGisShapeType type = DefaultShapeType;
        // The clip is left out here: shapes outside it still tell which kind of layer this is, so
        // an empty cut-out of a line layer becomes an empty line file.
        for (const auto &s : FShapes)
            if (!s->IsDeleted) {
                type = s->ShapeType;
                break;
            }
        first = kindOf(type);
        multiPoints = type == TkvGisShapeType::stMultiPoint;
    }
    QStringList others;
    for (int k = kPoints; k <= kPolygons; ++k)
        if (kinds[k] && k != first)
            others << QString::fromLatin1(kindNames[k]);
    if (!others.isEmpty())
        throw EKvGisError(QStringLiteral("Cannot write %1: a %4 holds shapes of one geometry type, here %2, "
                                         "and cannot hold the %3 of the layer as well")
                              .arg(QDir::toNativeSeparators(fileName), QString::fromLatin1(kindNames[first]),
                                   others.join(QStringLiteral(" and ")),
                                   tab ? QStringLiteral("MapInfo TAB file") : QStringLiteral("shape file")));
    OGRwkbGeometryType gt = wkbPolygon;
    switch (first) {
    // One multipoint among the points makes the whole file a multipoint one, as a point layer
    // could not hold it.
    case kPoints: gt = multiPoints ? wkbMultiPoint : wkbPoint; break;
    case kLines: gt = wkbMultiLineString; break;
    default: gt = wkbPolygon; break;
    }
    // Clears what an interrupted write may have left under the temporary name.
    DeleteShapeSet(tmpBase + mainSuffix);
    // The temporary files go whatever ends the write.
    struct TTemporarySet
    {
        QString Path;
        // Runs on a normal return as well as on an exception. After a successful rename the files
        // have left this name and nothing is removed.
        ~TTemporarySet() { DeleteShapeSet(Path); }
    } temporary{tmpBase + mainSuffix};
    {
        // The data set lives in this inner block so that it is closed, and its files complete,
        // before they are renamed. On an exception it is closed before the temporary set is
        // deleted, too.
        const QByteArray tmpPath = (tmpBase + mainSuffix).toUtf8();
        GDALDatasetUniquePtr ds(drv->Create(tmpPath.constData(), 0, 0, 0, GDT_Unknown, nullptr));
        if (!ds)
            throw EKvGisError(QStringLiteral("Cannot write %1").arg(fileName));
        std::unique_ptr<OGRSpatialReference> srs;
        if (epsg > 0) {
            srs = std::make_unique<OGRSpatialReference>();
            // A number that cannot be resolved gives a file without a coordinate system; the
            // shapes are still written.
            if (srs->importFromEPSG(epsg) != OGRERR_NONE)
                srs.reset();
        }
        // A TAB file stores integer coordinates within its bounds: the bounds
        // are those of the shapes (with a margin), so no precision is lost to
        // the driver's default bounds.
        QByteArray bounds;
        if (tab) {
            TkvGisExtent all = TkvGisExtent::Empty();
            for (const auto &sh : FShapes)
                if (!sh->IsDeleted && (!clip || sh->IsInsideExtentPartial(*clip)))
                    all.Include(sh->Extent);
            // Without shapes there is no area to take the bounds from, so a unit square stands in.
            if (all.IsEmpty())
                all = {0, 0, 1, 1};
            // For shapes from 0 to 1000 in x and 0 to 200 in y the margin is 50 and the bounds are
            // -50,-50,1050,250. The lower limit of 1.0 gives a lone point a margin of 0.05, so the
            // bounds keep an area.
            const double margin = std::max({all.XMax - all.XMin, all.YMax - all.YMin, 1.0}) * 0.05;
            bounds = QStringLiteral("BOUNDS=%1,%2,%3,%4")
                         .arg(all.XMin - margin, 0, 'f', 3)
                         .arg(all.YMin - margin, 0, 'f', 3)
                         .arg(all.XMax + margin, 0, 'f', 3)
                         .arg(all.YMax + margin, 0, 'f', 3)
                         .toLatin1();
        }
        const char *shpOptions[] = {"ENCODING=UTF-8", nullptr};
        // The option points into bounds, which is therefore declared outside the branch and lives
        // until the layer is created.
        const char *tabOptions[] = {bounds.constData(), nullptr};
        // The layer carries the target's name, not the temporary one.
        OGRLayer *layer = ds->CreateLayer(fi.completeBaseName().toUtf8().constData(), srs.get(), gt,
                                          const_cast<char **>(tab ? tabOptions : shpOptions));
        if (!layer)
            throw EKvGisError(QStringLiteral("Cannot write %1").arg(fileName));
        for (const TkvGisField &f : FFields) {
            OGRFieldDefn fd(f.Name.toUtf8().constData(), OgrTypeOf(f.Type));
            // Text fields of a dBase table hold 254 characters at most, so larger and unstated
            // widths are brought to that.
            if (f.Type == TkvGisFieldType::ftString)
                fd.SetWidth(f.Width > 0 ? std::min(f.Width, 254) : 254);
            else if (f.Type == TkvGisFieldType::ftNumber)
                fd.SetWidth(f.Width > 0 ? f.Width : 10);
            else if (f.Type == TkvGisFieldType::ftFloat && f.Width > 0) {
                // A file's own real fields keep their width and decimals.
                fd.SetWidth(f.Width);
                fd.SetPrecision(f.Precision);
            }
            // Created in the order of FFields, because SetField below addresses a field by that
            // same index.
            layer->CreateField(&fd);
        }
        for (const auto &s : FShapes) {
            if (s->IsDeleted || (clip && !s->IsInsideExtentPartial(*clip)))
                continue;
            OGRFeature feat(layer->GetLayerDefn());
            auto g = MakeGeometry(*s, gt);
            // SetGeometry copies the geometry, so the unique_ptr keeps its own and frees it at the
            // end of the step.
            feat.SetGeometry(g.get());
            for (int i = 0; i < static_cast<int>(FFields.size()) && i < static_cast<int>(s->Values.size()); ++i) {
                const QVariant &v = s->Values[i];
                // An empty value is left unset in the feature and does not become 0 or an empty
                // text.
                if (!v.isValid() || v.isNull())
                    continue;
                switch (FFields[i].Type) {
                case TkvGisFieldType::ftNumber:
                case TkvGisFieldType::ftBoolean: feat.SetField(i, static_cast<GIntBig>(v.toLongLong())); break;
                case TkvGisFieldType::ftFloat: feat.SetField(i, v.toDouble()); break;
                case TkvGisFieldType::ftDate: {
                    const QDate d = v.toDate();
                    // A value that cannot be read as a date is left unset as well.
                    if (d.isValid())
                        feat.SetField(i, d.year(), d.month(), d.day());
                    break;
                }
                default: feat.SetField(i, v.toString().toUtf8().constData()); break;
                }
            }
            if (layer->CreateFeature(&feat) != OGRERR_NONE)
                throw EKvGisError(QStringLiteral("Cannot write a shape to %1").arg(fileName));
        }
    }
    // The old set goes once the new one is written and closed. Deleting it whole also removes side
    // files, such as an index, that the new set may lack.
    DeleteShapeSet(fileName);
    const QString targetBase = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName();
    for (const char *ext : VectorFileSet(tab)) {
        const QString from = tmpBase + QLatin1String(ext);
        // The driver does not write every file of the list, so missing ones are skipped.
        if (QFile::exists(from) && !QFile::rename(from, targetBase + QLatin1String(ext)))
            throw EKvGisError(QStringLiteral("Cannot write %1").arg(targetBase + QLatin1String(ext)));
    }
}

// Writes the layer back to its own shape file. A layer without a path returns early and keeps its
// unsaved mark; other formats are refused with an error.
void TkvGisLayerVector::SaveData()
{
    if (Path.isEmpty())
        return;
    const QString suffix = QFileInfo(Path).suffix().toLower();
    if (suffix != QLatin1String("shp"))
        throw EKvGisError(QStringLiteral("Edits can only be saved into shape files: %1").arg(Path));
    // The shapes are kept in the file's own coordinate system when known.
    const int epsg = Epsg > 0 ? Epsg : TkvGisCS::EpsgFromWkt(SourceWkt);
    // Open brought the shapes into the viewer's system, so they have to be turned back into the
    // file's. That happens on a copy, because the shapes in memory are still shown and may be held
    // by an editor.
    if (Viewer && Viewer->Epsg() > 0 && epsg > 0 && epsg != Viewer->Epsg()) {
        TkvGisLayerVector copy;
        copy.ImportStructure(*this);
        TkvGisTransform back(Viewer->Epsg(), epsg);
        for (const auto &s : FShapes) {
            if (s->IsDeleted)
                continue;
            // A new shape in the copy, so its points can be transformed without touching the
            // original. When the copy goes, holders are told about that layer and not this one.
            TkvGisShape *c = copy.AddShapeCopy(*s, this);
            back.Transform(c->Points);
            c->RecalcExtent();
        }
        copy.SaveShapeFile(Path, nullptr, epsg);
    } else {
        SaveShapeFile(Path, nullptr, epsg);
    }
    // Reached when the write succeeded; an exception leaves the mark set, so the edits still count
    // as unsaved.
    FMustSave = false;
}

namespace {
// One point symbol of size ASize (pixels) centred on AAt, in the painter's pen and brush.
void DrawMarker(QPainter &APainter, TkvGisMarkerShape AShape, const QPointF &AAt, double ASize)
{
    const double r = ASize / 2;
    switch (AShape) {
    case TkvGisMarkerShape::msCircle: APainter.drawEllipse(AAt, r, r); break;
    case TkvGisMarkerShape::msTriangle: {
        // Painter coordinates grow downwards, so -r is the tip at the top.
        const QPointF t[3] = {AAt + QPointF(0, -r), AAt + QPointF(r, r), AAt + QPointF(-r, r)};
        APainter.drawPolygon(t, 3);
        break;
    }
    case TkvGisMarkerShape::msDiamond: {
        const QPointF d[4] = {AAt + QPointF(0, -r), AAt + QPointF(r, 0), AAt + QPointF(0, r), AAt + QPointF(-r, 0)};
        APainter.drawPolygon(d, 4);
        break;
    }
    case TkvGisMarkerShape::msSquare: APainter.drawRect(QRectF(AAt.x() - r, AAt.y() - r, ASize, ASize)); break;
    }
}

// The diameter of a pie chart, in pixels.
constexpr double kChartDiameter = 20;

// The values a layer charts as pies: per entry a field index, or a number
// when the entry names no field.
struct TChartValues
{
    // Parallel lists. The entries "A;3", with A being field 2, give Fields {2, -1} and Constants
    // {0, 3}; -1 says that the constant is to be used.
    std::vector<int> Fields;
    std::vector<double> Constants;
    bool Empty() const { return Fields.empty(); }
    // The slice values of a shape (negative and missing values count 0);
    // false when they add up to nothing.
    bool Of(const TkvGisShape &AShape, std::vector<double> &AValues) const
    {
        AValues.assign(Fields.size(), 0);
        double sum = 0;
        for (std::size_t i = 0; i < Fields.size(); ++i) {
            double v = Constants[i];
            if (Fields[i] >= 0) {
                bool ok = false;
                // A shape with too few values leaves ok false and so counts 0, like a value that
                // is not a number.
                v = Fields[i] < int(AShape.Values.size()) ? AShape.Values[std::size_t(Fields[i])].toDouble(&ok) : 0;
                if (!ok)
                    v = 0;
            }
            // The values -4, 6 and 2 become 0, 6 and 2. The zero keeps its place, because DrawPie
            // picks the colour by position.
            AValues[i] = std::isfinite(v) && v > 0 ? v : 0;
            sum += AValues[i];
        }
        return sum > 0;
    }
};

// A pie of the values at AAt, clockwise from the top, outlined in black.
void DrawPie(QPainter &APainter, const QPointF &AAt, const std::vector<double> &AValues)
{
    // Needs a sum above zero, as it divides by it; TChartValues::Of returns false otherwise, and
    // Paint then draws a marker instead of a pie.
    double sum = 0;
    for (double v : AValues)
        sum += v;
    const double r = kChartDiameter / 2;
    const QRectF box(AAt.x() - r, AAt.y() - r, kChartDiameter, kChartDiameter);
    APainter.setPen(QPen(Qt::black, 1));
    double start = 90; // degrees, counter-clockwise from three o'clock
    for (std::size_t i = 0; i < AValues.size(); ++i) {
        if (AValues[i] <= 0)
            continue;
        // Negative spans run clockwise. The values 1 and 3 give -90 and -270 degrees: the first
        // slice goes from 90 to 0, the second from there round to the top again.
        const double span = -360.0 * AValues[i] / sum;
        APainter.setBrush(KvGisChartColor(int(i)));
        // A single slice fills the circle. As an ellipse it shows no radius line, which drawPie
        // would add; the small tolerance absorbs rounding in the division.
        if (span <= -360.0 + 1e-9)
            APainter.drawEllipse(box);
        else
            APainter.drawPie(box, int(std::lround(start * 16)), int(std::lround(span * 16)));
        start += span;
    }
}

// The labels of one paint of a layer. Each label is drawn only when its box
// covers no cell of the canvas that a label drawn before covers; the cells
// are 4 pixels on a side.
class TLabelPainter
{
public:
    TLabelPainter(QPainter &APainter, const TkvGisParams &AParams, int AField)
        : FPainter(APainter),
          FField(AField),
          FMetrics(APainter.fontMetrics()),
          FColor(AParams.LabelColor.isValid() ? AParams.LabelColor : QColor(Qt::black))
    {
        // The halo that keeps a label readable on any ground.
        FHalo = FColor.lightness() > 127 ? QColor(Qt::black) : QColor(Qt::white);
        // LabelPositions is a set of bits, one per position. The lowest bit set decides, so 0b110
        // gives position 1; with none set, Draw chooses by the kind of shape.
        for (int i = 0; i <= int(TkvGisLabelPosition::lpDownRight); ++i)
            if (AParams.LabelPositions & (1u << i)) {
                FPosition = static_cast<TkvGisLabelPosition>(i);
                FHasPosition = true;
                break;
            }
        const QRect device = APainter.device() ? QRect(0, 0, APainter.device()->width(), APainter.device()->height())
                                               : QRect(0, 0, 1, 1);
        // The canvas in the painter's own coordinates, the ones the anchors are given in. The
        // cells would not line up with the labels if a shifted painter were measured in device
        // pixels.
        FArea = APainter.transform().inverted().mapRect(device);
        // One cell more for the remainder of the division and one to spare: 401 pixels give 100 +
        // 2 cells.
        FCellsX = FArea.width() / kCell + 2;
        FCellsY = FArea.height() / kCell + 2;
        FCells.assign(std::size_t(FCellsX) * std::size_t(FCellsY), 0);
    }

    // The label of a shape whose anchor on the canvas is AAt (turned by
    // AAngle degrees); AGap keeps it that far from the anchor.
    void Draw(const TkvGisShape &AShape, const QPointF &AAt, double AAngle, double AGap, bool APoint)
    {
        if (FField < 0 || FField >= int(AShape.Values.size()))
            return;
        const TkvGisLabelPosition pos = FHasPosition ? FPosition
                                        : APoint     ? TkvGisLabelPosition::lpUpRight
                                                     : TkvGisLabelPosition::lpMiddleCenter;
        // The position number holds column and row: p % 3 is left, centre or right, p / 3 above,
        // middle or below. Position 5 thus stands to the right in the middle row.
        const int p = static_cast<int>(pos);
        const double gap = pos == TkvGisLabelPosition::lpMiddleCenter ? 0 : AGap;
        QTransform t;
        // Moves the origin to the anchor and then turns, so the box below is laid out around (0,
        // 0) as if the label were level.
        t.translate(AAt.x(), AAt.y());
        t.rotate(AAngle);
        // The corner of the label's box next to its anchor lies in the box:
        // when a label covers it already, this one cannot be drawn (tested
        // before the text is measured).
        const QPointF corner(p % 3 == 0   ? -gap - 1
                             : p % 3 == 1 ? 0
                                          : gap + 1,
                             p / 3 == 0   ? -gap - 1
                             : p / 3 == 1 ? 0
                                          : gap + 1);
        if (Covered(t.map(corner)))
            return;
        const QString text = Text(AShape.Values[std::size_t(FField)]);
        if (text.isEmpty())
            return;
        const double w = FMetrics.horizontalAdvance(text), h = FMetrics.height();
        const double x = p % 3 == 0 ? -gap - w : p % 3 == 1 ? -w / 2 : gap;
        const double y = p / 3 == 0 ? -gap - h : p / 3 == 1 ? -h / 2 : gap;
        const QRectF local(x, y, w, h);
        // The upright rectangle around the turned box, so a slanted label claims more cells than
        // its text covers. The extra pixel on each side makes room for the halo.
        const QRect box = t.mapRect(local).toAlignedRect().adjusted(-1, -1, 1, 1);
        // Claimed before drawing: labels offered earlier win, and one that finds no room is left
        // out and not moved.
        if (!Claim(box))
            return;
        FPainter.save();
        // With true the label's transform is combined with the painter's present one; replacing it
        // would lose a shift of the canvas.
        FPainter.setTransform(t, true);
        FPainter.setPen(FHalo);
        // drawText places the baseline, which lies one ascent below the top of the box.
        const QPointF base(x, y + FMetrics.ascent());
        // The halo is the text drawn four times, one pixel off in each direction, with the label
        // itself drawn over it.
        for (const QPointF d : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
            FPainter.drawText(base + d, text);
        FPainter.setPen(FColor);
        FPainter.drawText(base, text);
        FPainter.restore();
    }

private:
    static constexpr int kCell = 4;

    static QString Text(const QVariant &AValue)
    {
        if (!AValue.isValid() || AValue.isNull())
            return {};
        // Fifteen significant digits show 0.1 as "0.1"; the full precision of a double would bring
        // up its rounding error.
        if (AValue.typeId() == QMetaType::Double || AValue.typeId() == QMetaType::Float)
            return QString::number(AValue.toDouble(), 'g', 15);
        return AValue.toString();
    }
    bool CellOf(const QPointF &APoint, int &ACx, int &ACy) const
    {
        // floor and not a plain cast: a point one pixel left of the area gives -0.25, which must
        // become -1 and be refused, where a cast would make it cell 0.
        ACx = int(std::floor((APoint.x() - FArea.left()) / kCell));
        ACy = int(std::floor((APoint.y() - FArea.top()) / kCell));
        return ACx >= 0 && ACy >= 0 && ACx < FCellsX && ACy < FCellsY;
    }
    bool Covered(const QPointF &APoint) const
    {
        int cx = 0, cy = 0;
        return CellOf(APoint, cx, cy) && FCells[std::size_t(cy) * std::size_t(FCellsX) + std::size_t(cx)] != 0;
    }
    // Marks the box's cells; false (nothing marked) when one is taken.
    bool Claim(const QRect &ABox)
    {
        // Cut to the canvas, so a label partly outside claims the cells that are visible.
        const int x0 = std::max(0, (ABox.left() - FArea.left()) / kCell);
        const int y0 = std::max(0, (ABox.top() - FArea.top()) / kCell);
        const int x1 = std::min(FCellsX - 1, (ABox.right() - FArea.left()) / kCell);
        const int y1 = std::min(FCellsY - 1, (ABox.bottom() - FArea.top()) / kCell);
        if (x1 < x0 || y1 < y0)
            return false; // off the canvas
        for (int cy = y0; cy <= y1; ++cy)
            for (int cx = x0; cx <= x1; ++cx)
                if (FCells[std::size_t(cy) * std::size_t(FCellsX) + std::size_t(cx)])
                    return false;
        // A second pass, after the first has found the cells free; marking while testing would
        // leave cells taken by a label that is then not drawn.
        for (int cy = y0; cy <= y1; ++cy)
            std::fill_n(FCells.begin() + std::ptrdiff_t(std::size_t(cy) * std::size_t(FCellsX) + std::size_t(x0)),
                        x1 - x0 + 1, 1);
        return true;
    }

    QPainter &FPainter;
    int FField;
    QFontMetricsF FMetrics;
    QColor FColor, FHalo;
    TkvGisLabelPosition FPosition = TkvGisLabelPosition::lpUpRight;
    bool FHasPosition = false;
    QRect FArea;
    int FCellsX = 0, FCellsY = 0;
    std::vector<std::uint8_t> FCells;
};

// Where a line's label stands: the middle of the length of its longest part,
// with the direction of the line there (degrees on the canvas, turned so
// that the text reads from left to right).
template <class TToScreen>
bool LineLabelAnchor(const TkvGisShape &AShape, const TToScreen &AToScreen, QPointF &AAt, double &AAngle)
{
    // Lengths are measured in map units, which is enough to compare parts and to halve one,
    // provided AToScreen scales x and y alike. Of equally long parts the first is kept.
    int best = -1;
    double bestLength = 0;
    for (int part = 0; part < AShape.PartCount(); ++part) {
        double length = 0;
        for (int i = 1; i < AShape.PartSize(part); ++i) {
            const TkvGisPoint &a = AShape.PartPoint(part, i - 1), &b = AShape.PartPoint(part, i);
            length += std::hypot(b.X - a.X, b.Y - a.Y);
        }
        if (best < 0 || length > bestLength) {
            best = part;
            bestLength = length;
        }
    }
    if (best < 0 || AShape.PartSize(best) == 0)
        return false;
    // A single vertex or vertices that coincide have no direction; the label stands level at the
    // point.
    if (AShape.PartSize(best) == 1 || bestLength <= 0) {
        AAt = AToScreen(AShape.PartPoint(best, 0));
        AAngle = 0;
        return true;
    }
    // What remains to be walked to the middle. For (0,0), (3,0), (3,5) the length is 8 and left 4;
    // the first segment takes 3, and the second is entered by 1 of 5, which gives (3, 1).
    double left = bestLength / 2;
    for (int i = 1; i < AShape.PartSize(best); ++i) {
        const TkvGisPoint &a = AShape.PartPoint(best, i - 1), &b = AShape.PartPoint(best, i);
        const double l = std::hypot(b.X - a.X, b.Y - a.Y);
        // Skips repeated vertices, which would cause a division by zero and have no direction.
        if (l <= 0)
            continue;
        // The last segment is accepted in any case, as rounding in the subtractions may leave
        // slightly more than its length; the clamp then ends at its end point.
        if (left <= l || i == AShape.PartSize(best) - 1) {
            const double f = std::clamp(left / l, 0.0, 1.0);
            const QPointF sa = AToScreen(a), sb = AToScreen(b);
            AAt = sa + (sb - sa) * f;
            double angle = std::atan2(sb.y() - sa.y(), sb.x() - sa.x()) * 180 / std::numbers::pi;
            // Brings the angle into the range above -90 up to 90, so text does not stand on its
            // head: 135 becomes -45, the same line read the other way.
            if (angle > 90)
                angle -= 180;
            else if (angle <= -90)
                angle += 180;
            AAngle = angle;
            return true;
        }
        left -= l;
    }
    return false;
}
} // namespace

// Paints in three layers: pies and larger shapes go straight to the painter, stamped markers and
// tiny shapes are gathered in FStamp and laid over them, and the labels follow at the end. Within
// these the order is that of FShapes.
void TkvGisLayerVector::Paint(QPainter &painter, const TkvGisExtent &visible, double zoom, double originX,
                              double originY)
{
    if (!Active || FShapes.empty() || !FExtent.Intersects(visible))
        return;
    // A percentage of opacity, 100 being solid, as for pixel layers.
    const double opacity = Params.Transparency / 100.0;
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    QPen linePen(Params.LineColor, Params.LineWidth);
    QPen outlinePen(Params.AreaOutlineColor, 1);
    QBrush areaBrush(Params.AreaColor);
    std::vector<QPointF> buf;
    // Map y grows upwards and canvas y downwards, hence the exchanged subtraction for y.
    auto toScreen = [&](const TkvGisPoint &p) { return QPointF((p.X - originX) * zoom, (originY - p.Y) * zoom); };
    const double ms = Params.MarkerSize;
    // Sections: field index per section, compared in code.
    std::vector<int> sectionField(ParamsList.size(), -1);
    // Names are looked up once per paint and not once per shape. A section whose field is missing
    // keeps -1 and matches nothing.
    for (std::size_t i = 0; i < ParamsList.size(); ++i)
        sectionField[i] = FieldIndex(ParamsList[i].Field);
    // Value colours: the field the expression names.
    const int renderField = Params.RenderExpression.isEmpty() ? -1 : FieldIndex(Params.RenderExpression.trimmed());
    // Kept apart from renderField: an expression that names no field still counts as rendering,
    // and KvGisRenderColor then gets an invalid value and returns its fallback.
    const bool rendering = !Params.RenderExpression.isEmpty();
    // Pie charts of the chart fields.
    TChartValues chart;
    if (!Params.ChartRender.isEmpty())
        for (const QString &v :
             KvGisChartValues(Params.ChartValues.isEmpty() ? Params.ChartRender : Params.ChartValues)) {
            const int f = FieldIndex(v);
            bool number = false;
            const double c = v.toDouble(&number);
            // An entry that is neither a field nor a number is dropped, and the entries after it
            // move up by one colour. A field wins over a number, so a field named "5" is read as a
            // field.
            if (f < 0 && !number)
                continue;
            chart.Fields.push_back(f);
            chart.Constants.push_back(number ? c : 0);
        }
    std::vector<double> slices;
    // Labels, after the shapes they stand beside.
    const int labelField = Params.LabelField.isEmpty() ? -1 : FieldIndex(Params.LabelField);
    struct TLabelAt
    {
        const TkvGisShape *Shape;
        QPointF At;
        double Angle, Gap;
        bool Point;
    };
    std::vector<TLabelAt> labels;
    // Point markers and shapes smaller than a few pixels are stamped into one
    // picture of the canvas and drawn with a single call: a million markers
    // cost a million pixel fills rather than a million painter calls. Only
    // for painters that do not scale (the map canvas, exported pictures of
    // its size); others draw every shape.
    const QTransform &transform = painter.transform();
    const bool stamping = painter.device() && transform.type() <= QTransform::TxTranslate;
    QRect stampRect;
    bool stamped = false;
    // The canvas in painter coordinates, one pixel larger on each side to allow for rounding.
    // Without stamping the rectangle stays empty.
    if (stamping)
        stampRect = transform.inverted()
                        .mapRect(QRect(0, 0, painter.device()->width(), painter.device()->height()))
                        .adjusted(-1, -1, 1, 1);
    uchar *stampBits = nullptr;
    qsizetype stampLine = 0;
    const int stampW = stampRect.width(), stampH = stampRect.height();
    // A filled rectangle of screen pixels [x0, x1] x [y0, y1] with a border.
    const auto stamp = [&](int x0, int y0, int x1, int y1, QRgb AFill, QRgb ABorder) {
        // From here on the coordinates count from the picture's corner; what lies wholly outside
        // is dropped before a picture is needed.
        x0 -= stampRect.left(), x1 -= stampRect.left(), y0 -= stampRect.top(), y1 -= stampRect.top();
        if (x1 < 0 || y1 < 0 || x0 >= stampW || y0 >= stampH)
            return;
        // The picture is prepared at the first stamp, so a paint without stamps costs nothing for
        // it. FStamp stays with the layer and is reused while the canvas keeps its size, which is
        // why it must be cleared here.
        if (!stamped) {
            if (FStamp.size() != stampRect.size())
                FStamp = QImage(stampRect.size(), QImage::Format_ARGB32_Premultiplied);
            FStamp.fill(Qt::transparent);
            stampBits = FStamp.bits();
            stampLine = FStamp.bytesPerLine();
            stamped = true;
        }
        const int cx0 = std::max(x0, 0), cx1 = std::min(x1, stampW - 1);
        const int cy0 = std::max(y0, 0), cy1 = std::min(y1, stampH - 1);
        for (int y = cy0; y <= cy1; ++y) {
            auto *row = reinterpret_cast<QRgb *>(stampBits + y * stampLine);
            if (y == y0 || y == y1) {
                std::fill(row + cx0, row + cx1 + 1, ABorder);
                continue;
            }
            std::fill(row + cx0, row + cx1 + 1, AFill);
            // A border column is set when the true edge lies in the picture. A box from -2 to 3 is
            // cut to 0 to 3 and gets its border at 3 but none at 0, where it merely leaves the
            // canvas.
            if (x0 >= 0)
                row[x0] = ABorder;
            if (x1 < stampW)
                row[x1] = ABorder;
        }
    };
    // The picture holds premultiplied colours and its pixels are written directly, so the colours
    // have to be converted beforehand.
    const QRgb black = qPremultiply(qRgb(0, 0, 0)), cyan = qPremultiply(QColor(Qt::cyan).rgba());
    const QRgb outline = qPremultiply(Params.AreaOutlineColor.rgba());
    const QRgb lineColor = qPremultiply(Params.LineColor.rgba());
    const double half = ms / 2;
    const int markerSize = std::max(1, int(std::lround(ms)));
    for (const auto &sp : FShapes) {
        const TkvGisShape &s = *sp;
        if (s.IsDeleted || !s.Extent.Intersects(visible))
            continue;
        // The colour of the shape's class: its section, else its value colour.
        QColor classColor;
        // The first section that matches gives the colour, so the order of ParamsList matters.
        for (std::size_t i = 0; i < ParamsList.size(); ++i)
            if (sectionField[i] >= 0 && sectionField[i] < static_cast<int>(s.Values.size())
                && SectionMatches(ParamsList[i], s.Values[sectionField[i]])) {
                classColor = ParamsList[i].Color;
                break;
            }
        if (!classColor.isValid() && rendering)
            classColor = KvGisRenderColor(Params, renderField >= 0 && renderField < int(s.Values.size())
                                                      ? s.Values[std::size_t(renderField)]
                                                      : QVariant());
        const bool point = s.ShapeType == TkvGisShapeType::stPoint || s.ShapeType == TkvGisShapeType::stMultiPoint;
        // Fills slices for the pies below; a shape whose values add up to nothing falls back to
        // its marker.
        const bool pie = point && !chart.Empty() && chart.Of(s, slices);
        // Collected ahead of the branches below, several of which end in continue, so that pies,
        // stamps and tiny shapes are labelled too. The gap clears the symbol: 20 / 2 + 2 = 12 for
        // a pie, 6 for a marker of size 8.
        if (labelField >= 0) {
            if (point && !s.Points.empty())
                labels.push_back({&s, toScreen(s.Points.front()), 0, pie ? kChartDiameter / 2 + 2 : ms / 2 + 2, true});
            else if (s.ShapeType == TkvGisShapeType::stArc) {
                QPointF at;
                double angle = 0;
                if (LineLabelAnchor(s, toScreen, at, angle))
                    labels.push_back({&s, at, Params.LabelFollowLine ? angle : 0, Params.LineWidth / 2.0 + 2, false});
            } else if (s.ShapeType == TkvGisShapeType::stPolygon && !s.Points.empty()) {
                labels.push_back({&s, toScreen(s.Centroid()), 0, 2, false});
            }
        }
        if (pie) {
            for (const auto &p : s.Points)
                DrawPie(painter, toScreen(p), slices);
            continue;
        }
        // Selection goes before class colour, class colour before the shape's own colour, and the
        // layer's marker colour comes last.
        const QColor fill = s.IsSelected           ? QColor(Qt::cyan)
                            : classColor.isValid() ? classColor
                            : s.Color.isValid()    ? s.Color
                                                   : Params.MarkerColor;
        // Square markers are stamped; other shapes are drawn as they are.
        if (stamping && point && Params.MarkerShape == TkvGisMarkerShape::msSquare) {
            // Markers of no size (the placeholder layer of an empty map) show nothing.
            if (ms < 1)
                continue;
            const QRgb f = qPremultiply(fill.rgba());
            const auto mark = [&](const TkvGisPoint &p) {
                const QPointF c = toScreen(p);
                // Rounded to whole pixels. A marker of size 8 at x = 100 runs from 96 to 104
                // inclusive, nine pixels with its centre on the point.
                const int x0 = int(std::floor(c.x() - half + 0.5)), y0 = int(std::floor(c.y() - half + 0.5));
                stamp(x0, y0, x0 + markerSize, y0 + markerSize, f, black);
            };
            // A single point is its extent's corner (no look into its point list).
            if (s.ShapeType == TkvGisShapeType::stPoint && s.Points.size() == 1)
                mark({s.Extent.XMin, s.Extent.YMin});
            else
                for (const auto &p : s.Points)
                    mark(p);
            continue;
        }
        // A line or polygon of less than three pixels either way: its box.
        if (stamping && !point && s.Extent.Width() * zoom < 3 && s.Extent.Height() * zoom < 3) {
            // YMax belongs to the upper corner because y is turned round, so a is top left and b
            // bottom right. At a zoom of 0.01 a polygon of 200 x 100 units comes here as 2 x 1
            // pixels.
            const QPointF a = toScreen({s.Extent.XMin, s.Extent.YMax});
            const QPointF b = toScreen({s.Extent.XMax, s.Extent.YMin});
            const QRgb c = s.IsSelected                                ? cyan
                           : classColor.isValid()                      ? qPremultiply(classColor.rgba())
                           : s.ShapeType == TkvGisShapeType::stPolygon ? outline
                                                                       : lineColor;
            // Border and fill share one colour, since an outline of a box this small would hide
            // the fill.
            stamp(int(std::floor(a.x())), int(std::floor(a.y())), int(std::floor(b.x())), int(std::floor(b.y())), c, c);
            continue;
        }
        switch (s.ShapeType) {
        case TkvGisShapeType::stPoint:
        case TkvGisShapeType::stMultiPoint:
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(fill);
            for (const auto &p : s.Points)
                DrawMarker(painter, Params.MarkerShape, toScreen(p), ms);
            break;
        case TkvGisShapeType::stArc:
            painter.setPen(s.IsSelected           ? QPen(Qt::cyan, Params.LineWidth + 2)
                           : classColor.isValid() ? QPen(classColor, Params.LineWidth)
                                                  : linePen);
            for (int part = 0; part < s.PartCount(); ++part) {
                const int n = s.PartSize(part);
                // One buffer serves the whole paint, so not every part needs an allocation of its
                // own.
                buf.resize(n);
                for (int i = 0; i < n; ++i)
                    buf[i] = toScreen(s.PartPoint(part, i));
                painter.drawPolyline(buf.data(), n);
            }
            break;
        case TkvGisShapeType::stPolygon:
            painter.setPen(outlinePen);
            painter.setBrush(s.IsSelected ? QBrush(Qt::cyan) : classColor.isValid() ? QBrush(classColor) : areaBrush);
            // One ring can go directly to drawPolygon, and its points start at index 0. Several
            // rings must share one path: a point inside an inner ring is then enclosed twice, and
            // the odd-even rule leaves it unfilled as a hole.
            if (s.PartCount() == 1) {
                const int n = s.PartSize(0);
                buf.resize(n);
                for (int i = 0; i < n; ++i)
                    buf[i] = toScreen(s.Points[i]);
                painter.drawPolygon(buf.data(), n, Qt::OddEvenFill);
            } else {
                QPainterPath path;
                path.setFillRule(Qt::OddEvenFill);
                for (int part = 0; part < s.PartCount(); ++part) {
                    const int n = s.PartSize(part);
                    // An empty part has no first point to move to.
                    if (n == 0)
                        continue;
                    path.moveTo(toScreen(s.PartPoint(part, 0)));
                    for (int i = 1; i < n; ++i)
                        path.lineTo(toScreen(s.PartPoint(part, i)));
                    path.closeSubpath();
                }
                painter.drawPath(path);
            }
            break;
        default: break;
        }
    }
    // Drawn while the layer's opacity is still set. Stamps overwrite one another inside the
    // picture, so overlapping markers of a half-transparent layer do not add up to a darker spot.
    if (stamped)
        painter.drawImage(stampRect.topLeft(), FStamp);
    if (!labels.empty()) {
        // Built for this paint alone: it takes the painter's font, transform and canvas size as
        // they are now and starts with free cells. Labels of earlier shapes have the first claim
        // to the room.
        TLabelPainter labelPainter(painter, Params, labelField);
        for (const TLabelAt &l : labels)
            labelPainter.Draw(*l.Shape, l.At, l.Angle, l.Gap, l.Point);
    }
    painter.restore();
}
